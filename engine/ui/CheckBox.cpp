/*
 * Keeps an on/off state that a left click or the space key flips and that attributes or code can
 * set. All of these go through SetChecked, the one place that stores the state and sends the
 * toggled event. Drawing reuses the bordered image with an offset for the state, and adds a mark
 * of its own where the texture cannot show the difference.
 */
#include "engine/ui/CheckBox.h"

#include "engine/core/Context.h"
#include "engine/core/StringUtils.h"
#include "engine/input/InputEvents.h"
#include "engine/ui/UIAttributeValue.h"
#include "engine/ui/UIEvents.h"

namespace Urho3D
{

CheckBox::CheckBox(Context* context) :
    BorderImage(context)
{
    enabled_ = true;
    focusMode_ = FM_RESETFOCUS;
}

CheckBox::~CheckBox() = default;

void CheckBox::RegisterObject(Context* context)
{
    context->RegisterFactory<CheckBox>();
}

bool CheckBox::SetAttribute(const String& name, const String& value)
{
    if (name == "Is Checked")
        SetChecked(ToBool(value));
    else if (name == "Checked Image Offset")
        SetCheckedOffset(ToUIIntVector2(value));
    else
        return BorderImage::SetAttribute(name, value);
    return true;
}

void CheckBox::SetChecked(bool enable)
{
    // Listeners hear only of real changes, and a handler that sets the same state again does not
    // start another round of events.
    if (enable == checked_)
        return;
    // Stored before the event goes out, so handlers that query the box see the new state. Loading
    // "Is Checked" as true on an unchecked box sends the event too.
    checked_ = enable;
    VariantMap& eventData = GetEventDataMap();
    eventData[Toggled::P_ELEMENT] = this;
    eventData[Toggled::P_STATE] = checked_;
    SendEvent(E_TOGGLED, eventData);
}

void CheckBox::GetBatches(std::vector<UIBatch>& batches, std::vector<float>& vertexData, const IntRect& currentScissor)
{
    IntVector2 offset;
    if (hovering_ || selected_ || HasFocus())
        offset += hoverOffset_;
    if (checked_)
        offset += checkedOffset_;
    // Without a texture the checked state shows as an inner mark.
    BorderImage::GetBatches(batches, vertexData, currentScissor, offset);
    // With a zero checked offset both states would draw the same part of the texture, so the mark
    // is needed there as well.
    if (checked_ && (!texture_ || checkedOffset_ == IntVector2::ZERO))
    {
        UIBatch mark(this, BLEND_ALPHA, currentScissor, nullptr, &vertexData);
        const Color& base = GetColor();
        // Inverting the colour sets the mark off from the box: 0.2 becomes 0.8. Alpha is kept.
        mark.SetColor(Color(1.0f - base.r_, 1.0f - base.g_, 1.0f - base.b_, base.a_));
        const IntVector2& size = GetSize();
        // A quarter of the shorter side, but at least 2. A 20 by 20 box gets an inset of 5 and a
        // mark of 10 by 10.
        const float inset = std::max(2.0f, std::min(size.x_, size.y_) / 4.0f);
        mark.AddQuad(inset, inset, size.x_ - 2.0f * inset, size.y_ - 2.0f * inset, 0, 0, 1, 1);
        UIBatch::AddOrMerge(mark, batches);
    }
}

void CheckBox::OnClickBegin(const IntVector2&, const IntVector2&, int button, int, int, Cursor*)
{
    // Toggles as the button goes down, without waiting for the click to end.
    if (button == MOUSEB_LEFT && editable_)
        SetChecked(!checked_);
}

void CheckBox::OnKey(int key, int, int)
{
    if (HasFocus() && key == ' ' && editable_)
        SetChecked(!checked_);
}

}
