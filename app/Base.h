#pragma once

#include "engine/core/Object.h"
#include "engine/core/Str.h"
#include "engine/core/StringHash.h"
#include "engine/core/Variant.h"
#include "engine/engine/Application.h"

/// The engine application with the parameters, key commands and mouse handling every scene of
/// the game shares.
class Base : public Urho3D::Application
{
    URHO3D_OBJECT(Base, Application);

public:
    explicit Base(Urho3D::Context* context);

    void Setup() override;
    void Stop() override;

    /// XML patch applied to the touch-screen joystick layout; empty leaves the layout as it is.
    virtual Urho3D::String GetTouchLayoutPatch();
    /// The key commands of both modes: console, debug HUD, render quality, screenshot, pause, exit.
    virtual void HandleKeyDown(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    virtual void HandleKeyUp(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);

    /// The engine mouse mode the application asks for (0 absolute, 1 relative, 3 free).
    int mouseMode = 0;
    /// Engine id of the touch-screen joystick; -1 none.
    int screenJoystickIndex = -1;
    /// Engine id of the settings screen joystick; -1 none.
    int screenJoystickSettingsIndex = -1;
    /// Only decides whether the settings screen joystick is shown; the game runs on.
    bool paused = false;

protected:
    /// Writes the current frame to "Data/Brimlok_<time stamp>.png" beside the executable.
    void TakeScreenShot();
    /// First press creates the settings screen joystick, later ones show or hide it.
    void TogglePause();
};
