#pragma once

#include "engine/scene/Component.h"

namespace Urho3D
{

/// Marks the node 3D sounds are heard from; hand it to Audio::SetListener.
class SoundListener : public Component
{
    URHO3D_OBJECT(SoundListener, Component);

public:
    explicit SoundListener(Context* context);
    ~SoundListener() override;

    static void RegisterObject(Context* context);
};

}
