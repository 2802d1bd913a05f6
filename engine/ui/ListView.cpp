/*
 * Shows a vertical list of elements that can be scrolled and selected. The items are children of
 * an internal content element, and an item's index is its place among those children. Clicks
 * arrive as UI-wide events; the handlers climb from the element hit to the item holding it, and
 * ItemClicked changes the selection and reports single and double clicks. Selection changes by
 * click, key or call meet in SetSelections, which checks them, sends the events and scrolls the
 * first selected item into view. Scrolling moves the content element behind the clipped list area,
 * and inserting, removing or resizing goes through UpdateContent to keep the position in range.
 */
#include "engine/ui/ListView.h"

#include "engine/core/Context.h"
#include "engine/core/StringUtils.h"
#include "engine/input/InputEvents.h"
#include "engine/ui/UIAttributeValue.h"
#include "engine/ui/UIEvents.h"

#include <algorithm>

namespace Urho3D
{

namespace
{

// The second click has to come sooner than this many milliseconds after the first.
const unsigned DOUBLE_CLICK_MSEC = 500;

}

ListView::ListView(Context* context) :
    BorderImage(context)
{
    enabled_ = true;
    clipChildren_ = true;
    // Picking an item does not take the keyboard from the game.
    focusMode_ = FM_RESETFOCUS;
    contentElement_ = new UIElement(context);
    contentElement_->SetInternal(true);
    contentElement_->SetLayout(LM_VERTICAL);
    // Child order is the item numbering that selections_ relies on, so the children must not be
    // sorted.
    contentElement_->SetSortChildren(false);
    AddChild(contentElement_);

    // These events are not limited to this list's items, so the handlers look up whether the
    // element belongs to it.
    SubscribeToEvent(E_UIMOUSECLICK, URHO3D_HANDLER(ListView, HandleUIMouseClick));
    SubscribeToEvent(E_UIMOUSECLICKEND, URHO3D_HANDLER(ListView, HandleUIMouseClickEnd));
}

ListView::~ListView() = default;

void ListView::RegisterObject(Context* context)
{
    context->RegisterFactory<ListView>();
}

// Hierarchy mode, base indent and automatic scroll bars are accepted without effect, so that
// layouts naming them still load.
bool ListView::SetAttribute(const String& name, const String& value)
{
    if (name == "Highlight Mode")
    {
        const String mode = value.ToLower();
        // A value other than "never" or "always" gives HM_FOCUS.
        SetHighlightMode(mode == "never" ? HM_NEVER : mode == "always" ? HM_ALWAYS : HM_FOCUS);
    }
    else if (name == "Multiselect")
        SetMultiselect(ToBool(value));
    else if (name == "Clear Sel. On Defocus")
        SetClearSelectionOnDefocus(ToBool(value));
    else if (name == "Select On Click End")
        SetSelectOnClickEnd(ToBool(value));
    else if (name == "Selection Color")
        SetSelectionColor(ToColor(value));
    else if (name == "Scroll Step")
        SetScrollStep(ToUIInt(value));
    else if (name == "Hierarchy Mode" || name == "Base Indent" || name == "Scroll Bars Auto Visible")
        return true;
    else
        return BorderImage::SetAttribute(name, value);
    return true;
}

void ListView::AddItem(UIElement* item)
{
    // The largest index is cut to the item count, which appends the item.
    InsertItem(M_MAX_UNSIGNED, item);
}

void ListView::InsertItem(unsigned index, UIElement* item)
{
    if (!item || item->GetParent() == contentElement_)
        return;
    // Items take clicks so that the list can tell which one was hit.
    item->SetEnabled(true);
    // An item may arrive with the flag still set from elsewhere, while this list has not selected
    // it.
    item->SetSelected(false);
    const unsigned count = GetNumItems();
    if (index > count)
        index = count;
    contentElement_->InsertChild(index, item);
    // Selections at or after the new item move down by one.
    for (unsigned& selection : selections_)
    {
        // With 1 and 3 selected, inserting at 2 gives 1 and 4. The same items stay selected, so no
        // event is sent.
        if (selection >= index)
            ++selection;
    }
    UpdateContent();
}

// Removes the item if it sits at the given index or later; an item not in the list, or before that
// index, is left alone.
void ListView::RemoveItem(UIElement* item, unsigned index)
{
    const unsigned found = FindItem(item);
    if (found != M_MAX_UNSIGNED && found >= index)
        RemoveItem(found);
}

void ListView::RemoveItem(unsigned index)
{
    if (index >= GetNumItems())
        return;
    const std::vector<unsigned> previous = selections_;
    std::vector<unsigned> updated;
    for (unsigned selection : selections_)
    {
        // With 1, 3 and 5 selected, removing item 3 leaves 1 and 4: the removed index drops out
        // and later ones move up by one.
        if (selection < index)
            updated.push_back(selection);
        else if (selection > index)
            updated.push_back(selection - 1);
    }
    // Holds a reference so that the item outlives its removal from the content element within this
    // method.
    SharedPtr<UIElement> item(GetItem(index));
    item->SetSelected(false);
    contentElement_->RemoveChildAtIndex(index);
    selections_ = updated;
    UpdateContent();
    // The counts differ when the removed item was itself selected. If indices merely moved, no
    // event is sent.
    if (previous.size() != selections_.size())
        SendSelectionEvents(previous);
}

// Emptying the list sends one "SelectionChanged" if something was selected, and no deselection
// event for the single items.
void ListView::RemoveAllItems()
{
    const bool hadSelection = !selections_.empty();
    for (const SharedPtr<UIElement>& item : contentElement_->GetChildren())
        item->SetSelected(false);
    selections_.clear();
    contentElement_->RemoveAllChildren();
    viewPosition_ = IntVector2::ZERO;
    UpdateContent();
    if (hadSelection)
    {
        VariantMap& eventData = GetEventDataMap();
        eventData[SelectionChanged::P_ELEMENT] = this;
        SendEvent(E_SELECTIONCHANGED, eventData);
    }
}

// An index past the end clears the selection.
void ListView::SetSelection(unsigned index)
{
    std::vector<unsigned> indices;
    if (index < GetNumItems())
        indices.push_back(index);
    SetSelections(indices);
}

void ListView::SetSelections(const std::vector<unsigned>& indices)
{
    std::vector<unsigned> valid;
    for (unsigned index : indices)
    {
        // Indices out of range and repeats are dropped and the given order is kept: in a list of 5
        // items, 3, 9, 3, 1 becomes 3, 1.
        if (index < GetNumItems() && std::find(valid.begin(), valid.end(), index) == valid.end())
            valid.push_back(index);
        // Without multiselect the first valid index wins, so 9, 2, 4 in the same list selects 2.
        if (!multiselect_ && !valid.empty())
            break;
    }
    // An unchanged selection sends no events and does not scroll. Order counts here: 1, 2 and 2, 1
    // are different selections.
    if (valid == selections_)
        return;
    const std::vector<unsigned> previous = selections_;
    // Stored before the events go out, so handlers that ask the list see the new selection.
    selections_ = valid;
    SendSelectionEvents(previous);
    if (!selections_.empty())
        EnsureItemVisibility(selections_.front());
}

void ListView::AddSelection(unsigned index)
{
    // Without multiselect, adding replaces the current selection.
    if (!multiselect_)
    {
        SetSelection(index);
        return;
    }
    if (index >= GetNumItems() || IsSelected(index))
        return;
    std::vector<unsigned> indices = selections_;
    indices.push_back(index);
    SetSelections(indices);
}

void ListView::RemoveSelection(unsigned index)
{
    std::vector<unsigned> indices = selections_;
    indices.erase(std::remove(indices.begin(), indices.end(), index), indices.end());
    // If the index was not selected, the list is unchanged and SetSelections returns without
    // events.
    SetSelections(indices);
}

void ListView::ToggleSelection(unsigned index)
{
    if (IsSelected(index))
        RemoveSelection(index);
    else
        AddSelection(index);
}

void ListView::ClearSelection()
{
    SetSelections(std::vector<unsigned>());
}

// The items' selected flags are set first, then come the events for single items and last one
// "SelectionChanged". Going from 1, 2 to 2, 3 reports 1 as deselected and 3 as selected; 2 is not
// mentioned.
void ListView::SendSelectionEvents(const std::vector<unsigned>& previous)
{
    UpdateSelectionEffect();
    for (unsigned index : previous)
    {
        if (std::find(selections_.begin(), selections_.end(), index) == selections_.end())
        {
            VariantMap& eventData = GetEventDataMap();
            eventData[ItemDeselected::P_ELEMENT] = this;
            eventData[ItemDeselected::P_SELECTION] = index;
            SendEvent(E_ITEMDESELECTED, eventData);
        }
    }
    for (unsigned index : selections_)
    {
        if (std::find(previous.begin(), previous.end(), index) == previous.end())
        {
            VariantMap& eventData = GetEventDataMap();
            eventData[ItemSelected::P_ELEMENT] = this;
            eventData[ItemSelected::P_SELECTION] = index;
            SendEvent(E_ITEMSELECTED, eventData);
        }
    }
    VariantMap& eventData = GetEventDataMap();
    eventData[SelectionChanged::P_ELEMENT] = this;
    SendEvent(E_SELECTIONCHANGED, eventData);
}

void ListView::UpdateSelectionEffect()
{
    const unsigned count = GetNumItems();
    for (unsigned i = 0; i < count; ++i)
        GetItem(i)->SetSelected(IsSelected(i));
}

// Limits the scroll to the content. With content 300 high and 100 visible, a request for 250
// becomes 200; content shorter than the view stays at 0. The horizontal part is dropped.
void ListView::SetViewPosition(const IntVector2& position)
{
    const IntRect& border = GetLayoutBorder();
    const int innerHeight = std::max(GetHeight() - border.top_ - border.bottom_, 0);
    const int maxY = std::max(contentElement_->GetHeight() - innerHeight, 0);
    viewPosition_ = IntVector2(0, Clamp(position.y_, 0, maxY));
    contentElement_->SetPosition(border.left_ - viewPosition_.x_, border.top_ - viewPosition_.y_);
}

void ListView::EnsureItemVisibility(unsigned index)
{
    EnsureItemVisibility(GetItem(index));
}

void ListView::EnsureItemVisibility(UIElement* item)
{
    if (!item || item->GetParent() != contentElement_)
        return;
    const IntRect& border = GetLayoutBorder();
    const int innerHeight = std::max(GetHeight() - border.top_ - border.bottom_, 0);
    // Item positions are relative to the content element, as the view position is, so they compare
    // directly.
    const int top = item->GetPosition().y_;
    const int bottom = top + item->GetHeight();
    IntVector2 view = viewPosition_;
    // Scrolls as little as needed. With 100 pixels visible from 0, an item from 120 to 140 moves
    // the view to 40; an item above the view is brought to the top edge.
    if (top < view.y_)
        view.y_ = top;
    else if (bottom > view.y_ + innerHeight)
        view.y_ = bottom - innerHeight;
    SetViewPosition(view);
}

void ListView::UpdateContent()
{
    const IntRect& border = GetLayoutBorder();
    contentElement_->UpdateLayout();
    contentElement_->SetSize(std::max(GetWidth() - border.left_ - border.right_, 0), 0);
    SetClipBorder(border);
    // Content that has shrunk may leave the old position out of range. Setting it again limits it
    // and moves the content element.
    SetViewPosition(viewPosition_);
}

void ListView::OnResize(const IntVector2&, const IntVector2&)
{
    UpdateContent();
}

void ListView::OnWheel(int delta, int, int)
{
    // A positive delta scrolls towards the top: from 100, with a step of 20, delta 1 leads to 80.
    SetViewPosition(viewPosition_ - IntVector2(0, delta * scrollStep_));
}

void ListView::OnKey(int key, int, int)
{
    // The empty list has to stop here, because the count minus one below would wrap to the largest
    // unsigned value.
    if (!HasFocus() || GetNumItems() == 0)
        return;
    // With several items selected, the movement starts from the first in the selection, and one
    // item remains selected afterwards.
    const unsigned selection = GetSelection();
    // With nothing selected, Up and Down both choose the first item. At either end the selection
    // stays put instead of wrapping round.
    if (key == KEY_UP)
        SetSelection(selection == M_MAX_UNSIGNED || selection == 0 ? 0 : selection - 1);
    else if (key == KEY_DOWN)
        SetSelection(selection == M_MAX_UNSIGNED ? 0 : std::min(selection + 1, GetNumItems() - 1));
    else if (key == KEY_HOME)
        SetSelection(0);
    else if (key == KEY_END)
        SetSelection(GetNumItems() - 1);
}

void ListView::GetBatches(std::vector<UIBatch>& batches, std::vector<float>& vertexData, const IntRect& currentScissor)
{
    BorderImage::GetBatches(batches, vertexData, currentScissor);
    if (highlightMode_ == HM_NEVER || selections_.empty())
        return;
    // Added after the list's own background, so the highlight lies over it. The quads share one
    // batch without a texture.
    UIBatch highlight(this, BLEND_ALPHA, currentScissor, nullptr, &vertexData);
    highlight.SetColor(selectionColor_);
    const IntVector2 screen = GetScreenPosition();
    for (unsigned index : selections_)
    {
        UIElement* item = GetItem(index);
        if (!item || !item->IsVisible())
            continue;
        // The batch belongs to the list, so the quads are placed relative to the list's corner.
        // Taking the difference of screen positions includes the scroll.
        const IntVector2 itemScreen = item->GetScreenPosition() - screen;
        highlight.AddQuad(static_cast<float>(itemScreen.x_), static_cast<float>(itemScreen.y_),
            static_cast<float>(item->GetWidth()), static_cast<float>(item->GetHeight()), 0, 0, 1, 1);
    }
    UIBatch::AddOrMerge(highlight, batches);
}

unsigned ListView::GetNumItems() const
{
    return contentElement_->GetNumChildren();
}

UIElement* ListView::GetItem(unsigned index) const
{
    return contentElement_->GetChild(index);
}

std::vector<UIElement*> ListView::GetItems() const
{
    std::vector<UIElement*> items;
    contentElement_->GetChildren(items);
    return items;
}

unsigned ListView::FindItem(UIElement* item) const
{
    return contentElement_->FindChild(item);
}

unsigned ListView::GetSelection() const
{
    // M_MAX_UNSIGNED stands for "nothing selected", so callers have to test for it before using
    // the result as an index.
    return selections_.empty() ? M_MAX_UNSIGNED : selections_.front();
}

UIElement* ListView::GetSelectedItem() const
{
    return selections_.empty() ? nullptr : GetItem(selections_.front());
}

std::vector<UIElement*> ListView::GetSelectedItems() const
{
    std::vector<UIElement*> items;
    for (unsigned index : selections_)
        items.push_back(GetItem(index));
    return items;
}

bool ListView::IsSelected(unsigned index) const
{
    return std::find(selections_.begin(), selections_.end(), index) != selections_.end();
}

// A click may land on a part nested inside an item, such as a label in a row, so the search climbs
// until the parent is the content element. It gives M_MAX_UNSIGNED for null, for the list itself
// and for elements outside it.
unsigned ListView::FindItemOf(UIElement* element) const
{
    for (UIElement* current = element; current; current = current->GetParent())
    {
        if (current->GetParent() == contentElement_)
            return FindItem(current);
        if (current == this)
            break;
    }
    return M_MAX_UNSIGNED;
}

// The selection changes first, so a handler of the click event finds the item already selected.
// Other buttons leave the selection alone but still send "ItemClicked".
void ListView::ItemClicked(unsigned index, int button, int buttons, int qualifiers)
{
    if (button == MOUSEB_LEFT)
    {
        // With multiselect, Ctrl adds or removes the clicked item; a plain click makes it the sole
        // selection.
        if (multiselect_ && (qualifiers & QUAL_CTRL))
            ToggleSelection(index);
        else
            SetSelection(index);
    }

    VariantMap& eventData = GetEventDataMap();
    eventData[ItemClicked::P_ELEMENT] = this;
    eventData[ItemClicked::P_ITEM] = GetItem(index);
    eventData[ItemClicked::P_SELECTION] = index;
    eventData[ItemClicked::P_BUTTON] = button;
    eventData[ItemClicked::P_BUTTONS] = buttons;
    eventData[ItemClicked::P_QUALIFIERS] = qualifiers;
    SendEvent(E_ITEMCLICKED, eventData);

    if (button == MOUSEB_LEFT && lastClickedItem_ == index && doubleClickTimer_.GetMSec(false) < DOUBLE_CLICK_MSEC)
    {
        // Forgetting the item makes the next click start a new pair. Of three clicks on one item
        // 200 milliseconds apart, the second is a double click and the third is not.
        lastClickedItem_ = M_MAX_UNSIGNED;
        VariantMap& doubleData = GetEventDataMap();
        doubleData[ItemDoubleClicked::P_ELEMENT] = this;
        doubleData[ItemDoubleClicked::P_ITEM] = GetItem(index);
        doubleData[ItemDoubleClicked::P_SELECTION] = index;
        doubleData[ItemDoubleClicked::P_BUTTON] = button;
        SendEvent(E_ITEMDOUBLECLICKED, doubleData);
    }
    else
    {
        lastClickedItem_ = index;
        doubleClickTimer_.Reset();
    }
}

void ListView::HandleUIMouseClick(StringHash, VariantMap& eventData)
{
    // selectOnClickEnd_ decides which of the two mouse handlers acts, so one press and release
    // counts as one click.
    if (selectOnClickEnd_ || !IsVisibleEffective() || !IsEnabled())
        return;
    const unsigned index = FindItemOf(eventData[UIMouseClick::P_ELEMENT].GetPtr<UIElement>());
    if (index != M_MAX_UNSIGNED)
        ItemClicked(index, eventData[UIMouseClick::P_BUTTON].GetInt(), eventData[UIMouseClick::P_BUTTONS].GetInt(),
            eventData[UIMouseClick::P_QUALIFIERS].GetInt());
}

void ListView::HandleUIMouseClickEnd(StringHash, VariantMap& eventData)
{
    if (!selectOnClickEnd_ || !IsVisibleEffective() || !IsEnabled())
        return;
    UIElement* element = eventData[UIMouseClickEnd::P_ELEMENT].GetPtr<UIElement>();
    const unsigned index = FindItemOf(element);
    // The button must be released on the element where it was pressed; dragging away before
    // letting go cancels the click.
    if (index != M_MAX_UNSIGNED && element == eventData[UIMouseClickEnd::P_BEGINELEMENT].GetPtr<UIElement>())
        ItemClicked(index, eventData[UIMouseClickEnd::P_BUTTON].GetInt(), eventData[UIMouseClickEnd::P_BUTTONS].GetInt(),
            eventData[UIMouseClickEnd::P_QUALIFIERS].GetInt());
}

}
