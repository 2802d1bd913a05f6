/*
 * Maps a pointer pressed on a child of a joystick's root to button, hat or axis calls on Input.
 * Press finds the control and records it per pointer in held_, Move sends fresh offsets for hats
 * and axes, and Release drops the record and sends the rest state. They share Report, which reads
 * a null position as released or centred. While Report is calling Input, reporting_ makes Press
 * and Release return without effect.
 */
#include "engine/ui/ScreenJoystickInput.h"

#include "engine/input/Input.h"
#include "engine/math/MathDefs.h"
#include "engine/ui/UIElement.h"

#include <algorithm>

namespace Urho3D
{

namespace
{

/// Within this fraction of its half size from the centre a hat reads as centred along that direction.
const float HAT_DEAD_ZONE = 1.0f / 3.0f;

/// The pointer's offset from the element's centre in half sizes, clamped to -1...1.
Vector2 OffsetFromCentre(const UIElement& element, const IntVector2& position)
{
    const IntVector2 screen = element.GetScreenPosition();
    // Sizes below 1 count as 1, which keeps the divisions below away from zero. For a width of 100
    // at screen x 40, a pointer at x 115 gives (75 - 50) / 50 = 0.5.
    const Vector2 half(std::max(element.GetWidth(), 1) * 0.5f, std::max(element.GetHeight(), 1) * 0.5f);
    const Vector2 offset((static_cast<float>(position.x_ - screen.x_) - half.x_) / half.x_,
        (static_cast<float>(position.y_ - screen.y_) - half.y_) / half.y_);
    return Vector2(Clamp(offset.x_, -1.0f, 1.0f), Clamp(offset.y_, -1.0f, 1.0f));
}

// The two directions are tested apart, so diagonals combine flags: (0.5, -0.6) gives HAT_RIGHT |
// HAT_UP, while (0.5, -0.2) gives HAT_RIGHT alone. Screen y grows downwards, hence positive y is
// down.
int HatPosition(const Vector2& offset)
{
    int position = HAT_CENTER;
    if (offset.x_ > HAT_DEAD_ZONE)
        position |= HAT_RIGHT;
    else if (offset.x_ < -HAT_DEAD_ZONE)
        position |= HAT_LEFT;
    if (offset.y_ > HAT_DEAD_ZONE)
        position |= HAT_DOWN;
    else if (offset.y_ < -HAT_DEAD_ZONE)
        position |= HAT_UP;
    return position;
}

}

bool ScreenJoystickInput::FindControl(UIElement* element, Control& control)
{
    // The controls are the direct children of the joystick's root, counted in layout order as Input counts them.
    for (UIElement* current = element; current; current = current->GetParent())
    {
        UIElement* root = current->GetParent();
        // Not yet a direct child of a joystick root, so climb on. This lets a press on something
        // nested in a control find that control.
        if (!root || root->GetVar(VAR_SCREEN_JOYSTICK_ID).IsEmpty())
            continue;
        const String& name = current->GetName();
        const char* prefix = nullptr;
        if (name.StartsWith("Button"))
        {
            control.type_ = CONTROL_BUTTON;
            prefix = "Button";
        }
        else if (name.StartsWith("Hat"))
        {
            control.type_ = CONTROL_HAT;
            prefix = "Hat";
        }
        else if (name.StartsWith("Axis"))
        {
            control.type_ = CONTROL_AXIS;
            prefix = "Axis";
        }
        else
            return false;
        // The index is the number of earlier siblings with the same prefix; digits in the name are
        // not read. With children Button, Hat, Button, the last one has index 1.
        unsigned index = 0;
        for (const SharedPtr<UIElement>& sibling : root->GetChildren())
        {
            if (sibling == current)
                break;
            if (sibling->GetName().StartsWith(prefix))
                ++index;
        }
        control.joystickID_ = root->GetVar(VAR_SCREEN_JOYSTICK_ID).GetInt();
        // An axis control drives two axes, so the second one (index 1) starts at axis 2 and also
        // owns axis 3.
        control.index_ = control.type_ == CONTROL_AXIS ? index * 2 : index;
        control.element_ = current;
        return true;
    }
    return false;
}

bool ScreenJoystickInput::Press(Input& input, int pointer, UIElement* element, const IntVector2& position)
{
    Control control;
    // A pointer that already holds a control keeps it; a second press is refused until Release.
    if (reporting_ || held_.count(pointer) || !FindControl(element, control))
        return false;
    held_[pointer] = control;
    Report(input, control, &position);
    return true;
}

void ScreenJoystickInput::Move(Input& input, int pointer, const IntVector2& position)
{
    auto found = held_.find(pointer);
    if (found != held_.end() && found->second.type_ != CONTROL_BUTTON)
        Report(input, found->second, &position);
}

void ScreenJoystickInput::Release(Input& input, int pointer)
{
    auto found = held_.find(pointer);
    if (reporting_ || found == held_.end())
        return;
    // Copied because erasing the entry would leave a reference to it dangling before the report is
    // sent.
    const Control control = found->second;
    held_.erase(found);
    Report(input, control, nullptr);
}

void ScreenJoystickInput::Report(Input& input, const Control& control, const IntVector2* position)
{
    UIElement* element = control.element_.Get();
    // Offsets need the element's geometry, but a release does not, so it is still reported after
    // the element has been destroyed.
    if (position && !element)
        return;
    reporting_ = true;
    switch (control.type_)
    {
    case CONTROL_BUTTON:
        input.SetScreenJoystickButton(control.joystickID_, control.index_, position != nullptr);
        break;
    case CONTROL_HAT:
        input.SetScreenJoystickHat(control.joystickID_, control.index_,
            position ? HatPosition(OffsetFromCentre(*element, *position)) : HAT_CENTER);
        break;
    case CONTROL_AXIS:
    {
        const Vector2 offset = position ? OffsetFromCentre(*element, *position) : Vector2::ZERO;
        input.SetScreenJoystickAxis(control.joystickID_, control.index_, offset.x_);
        input.SetScreenJoystickAxis(control.joystickID_, control.index_ + 1, offset.y_);
        break;
    }
    }
    reporting_ = false;
}

}
