#pragma once

#include "app/Brimlok.h"

#include "engine/engine/EngineDefs.h"

/// The game in a window of the given size, without a sound device or a log file.
class TestGame : public Brimlok
{
public:
    TestGame(Urho3D::Context* context, int width, int height) : Brimlok(context), width_(width), height_(height) {}

    void Setup() override
    {
        Brimlok::Setup();
        engineParameters_[Urho3D::EP_FULL_SCREEN] = false;
        engineParameters_[Urho3D::EP_WINDOW_WIDTH] = width_;
        engineParameters_[Urho3D::EP_WINDOW_HEIGHT] = height_;
        engineParameters_[Urho3D::EP_SOUND] = false;
        engineParameters_[Urho3D::EP_LOG_NAME] = "";
        engineParameters_[Urho3D::EP_LOG_QUIET] = true;
    }

private:
    int width_;
    int height_;
};
