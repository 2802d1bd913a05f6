/*
 * Turns mouse clicks into press and release events and shows the state by shifting the texture
 * origin. OnClickBegin sets pressed_ and starts the repeat timer, Update counts that timer down
 * while the button is held, and OnClickEnd clears the state. Both click handlers go through
 * SetPressed, which also moves the children, so pressed_ should not be written directly.
 */
#include "engine/ui/Button.h"

#include "engine/core/Context.h"
#include "engine/core/StringUtils.h"
#include "engine/input/InputEvents.h"
#include "engine/ui/UIAttributeValue.h"
#include "engine/ui/UIEvents.h"

namespace Urho3D
{

Button::Button(Context* context) :
    BorderImage(context)
{
    enabled_ = true;
    // Clicking a button ends text editing elsewhere instead of taking the focus.
    focusMode_ = FM_RESETFOCUS;
}

Button::~Button() = default;

void Button::RegisterObject(Context* context)
{
    context->RegisterFactory<Button>();
}

bool Button::SetAttribute(const String& name, const String& value)
{
    if (name == "Pressed Image Offset")
        SetPressedOffset(ToUIIntVector2(value));
    else if (name == "Disabled Image Offset")
        SetDisabledOffset(ToUIIntVector2(value));
    else if (name == "Pressed Child Offset")
        SetPressedChildOffset(ToUIIntVector2(value));
    else if (name == "Repeat Delay")
        SetRepeat(ToUIFloat(value), repeatRate_);
    else if (name == "Repeat Rate")
        SetRepeat(repeatDelay_, ToUIFloat(value));
    else
        return BorderImage::SetAttribute(name, value);
    return true;
}

void Button::SetRepeat(float delay, float rate)
{
    repeatDelay_ = std::max(delay, 0.0f);
    repeatRate_ = std::max(rate, 0.0f);
}

void Button::Update(float timeStep)
{
    // A zero rate means no repeating, and returning here also protects the division below.
    if (!pressed_ || repeatRate_ <= 0.0f)
        return;
    repeatTimer_ -= timeStep;
    if (repeatTimer_ <= 0.0f)
    {
        // Adding the interval instead of assigning it carries the overshoot forward. At 4 repeats
        // per second, a timer at -0.1 becomes 0.15. One update sends at most one repeat, however
        // long the step.
        repeatTimer_ += 1.0f / repeatRate_;
        SendElementEvent(E_PRESSED);
    }
}

void Button::GetBatches(std::vector<UIBatch>& batches, std::vector<float>& vertexData, const IntRect& currentScissor)
{
    IntVector2 offset;
    // The disabled offset replaces the others, while hover and pressed offsets add up: (16, 0) and
    // (0, 16) give (16, 16).
    if (!enabled_)
        offset = disabledOffset_;
    else
    {
        if (hovering_ || selected_ || HasFocus())
            offset += hoverOffset_;
        if (pressed_)
            offset += pressedOffset_;
    }
    BorderImage::GetBatches(batches, vertexData, currentScissor, offset);
}

void Button::OnClickBegin(const IntVector2&, const IntVector2&, int button, int, int, Cursor*)
{
    if (button != MOUSEB_LEFT || !editable_)
        return;
    SetPressed(true);
    // The first repeat waits for the full delay; later ones follow at the repeat rate.
    repeatTimer_ = repeatDelay_;
    hovering_ = true;
    SendElementEvent(E_PRESSED);
}

void Button::OnClickEnd(const IntVector2&, const IntVector2&, int button, int, int, Cursor*, UIElement* endElement)
{
    if (!pressed_ || button != MOUSEB_LEFT)
        return;
    SetPressed(false);
    // Letting go over another element still ends the press but sends no release event.
    if (endElement == this)
        SendElementEvent(E_RELEASED);
}

void Button::SetPressed(bool enable)
{
    // Without this check a repeated call would shift the children twice.
    if (pressed_ == enable)
        return;
    pressed_ = enable;
    if (pressedChildOffset_ == IntVector2::ZERO)
        return;
    const IntVector2 shift = enable ? pressedChildOffset_ : -pressedChildOffset_;
    for (const SharedPtr<UIElement>& child : children_)
        child->SetPosition(child->GetPosition() + shift);
}

}
