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

    /// XML patch applied to the touch-screen joystick layout.
    virtual Urho3D::String GetTouchLayoutPatch();
    virtual void HandleKeyDown(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    virtual void HandleKeyUp(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);

    /// The engine mouse mode the application asks for (0 absolute, 1 relative, 3 free).
    int mouseMode = 0;
    /// Engine id of the touch-screen joystick; -1 none.
    int screenJoystickIndex = -1;
    /// Engine id of the settings screen joystick; -1 none.
    int screenJoystickSettingsIndex = -1;
    bool paused = false;
};
