#pragma once

#include "engine/core/Ptr.h"
#include "engine/math/Vector2.h"

#include <unordered_map>

namespace Urho3D
{

class Input;
class UIElement;

/// Turns touches and clicks on the controls of a shown screen joystick into that joystick's input. A
/// pointer is a touch id, or POINTER_MOUSE for the mouse; each holds at most one control until released.
class ScreenJoystickInput
{
public:
    static const int POINTER_MOUSE = -1;

    /// Starts holding the control `element` belongs to, if it belongs to one. False when it does not.
    bool Press(Input& input, int pointer, UIElement* element, const IntVector2& position);
    /// Hats and axes follow the pointer while it is held.
    void Move(Input& input, int pointer, const IntVector2& position);
    void Release(Input& input, int pointer);

private:
    enum ControlType
    {
        CONTROL_BUTTON,
        CONTROL_HAT,
        CONTROL_AXIS
    };

    struct Control
    {
        int joystickID_{};
        ControlType type_{CONTROL_BUTTON};
        /// Button or hat index, or the first of the axis pair.
        unsigned index_{};
        WeakPtr<UIElement> element_;
    };

    static bool FindControl(UIElement* element, Control& control);
    void Report(Input& input, const Control& control, const IntVector2* position);

    std::unordered_map<int, Control> held_;
    /// Set while Input handles a report: a bound mouse button comes back as a click that must not press again.
    bool reporting_{};
};

}
