/*
 * Keeps the tree of interface elements: loading it from XML, styling it, laying children out in
 * rows or columns, and answering questions of place, visibility and order. Parents own their
 * children through shared pointers while a child only points back, so the insert and remove
 * methods keep both sides in step. LoadXML applies the style first, then the element's own
 * attributes, then the children, with layout held back until the end. A size change runs through
 * SetSize, which clamps it, reports it and lays out the element and its parent again;
 * updatingLayout_ keeps the two from calling each other endlessly.
 */
#include "engine/ui/UIElement.h"

#include "engine/core/Context.h"
#include "engine/core/StringUtils.h"
#include "engine/io/Log.h"
#include "engine/resource/XMLFile.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIAttributeValue.h"
#include "engine/ui/UIEvents.h"

#include <algorithm>

namespace Urho3D
{

namespace
{

// Caps the recursion through base styles and internal children, so two styles that name each other
// as their base still come to an end.
const int MAX_STYLE_DEPTH = 16;

// Loading recurses once per level; no real layout comes near this, a hostile one would end the stack.
const int MAX_LAYOUT_DEPTH = 256;

// The largest size or position a layout gives a child: an element nested MAX_LAYOUT_DEPTH deep
// still has a screen position inside the int range.
const int MAX_LAYOUT_EXTENT = 1 << 22;

int DepthOf(const UIElement* element)
{
    int depth = 0;
    for (const UIElement* parent = element->GetParent(); parent; parent = parent->GetParent())
        ++depth;
    return depth;
}

// Looks only at the root's direct "element" entries and takes the first whose type matches. A
// missing file, an empty name or no match gives a null element, which callers test as false.
XMLElement FindStyle(XMLFile* file, const String& styleName)
{
    if (!file || styleName.Empty())
        return XMLElement();
    XMLElement root = file->GetRoot();
    for (XMLElement element = root.GetChild("element"); element; element = element.GetNext("element"))
    {
        if (element.GetAttribute("type") == styleName)
            return element;
    }
    return XMLElement();
}

// Applies the base style first so that the style's own attributes, set afterwards, override it.
// Attributes the target does not know are passed over without a message.
bool ApplyStyleElement(UIElement* target, const XMLElement& element, int depth)
{
    if (depth > MAX_STYLE_DEPTH)
        return false;
    if (element.HasAttribute("style"))
    {
        const String baseName = element.GetAttribute("style");
        // An "element" entry whose style equals its own type would look itself up, so it has no
        // base; the node comparison below stops any other lookup that ends at the same node.
        if (baseName != element.GetAttribute("type") || element.GetName() != "element")
        {
            XMLElement base = FindStyle(element.GetFile(), baseName);
            if (base && base.GetNode() != element.GetNode())
                ApplyStyleElement(target, base, depth + 1);
        }
    }
    for (XMLElement attribute = element.GetChild("attribute"); attribute; attribute = attribute.GetNext("attribute"))
        target->SetAttribute(attribute.GetAttribute("name"), attribute.GetAttribute("value"));

    // Styles of internal children, matched to them in order.
    unsigned internalIndex = 0;
    for (XMLElement child = element.GetChild("element"); child; child = child.GetNext("element"))
    {
        if (!child.GetBool("internal"))
            continue;
        UIElement* match = nullptr;
        unsigned seen = 0;
        for (const SharedPtr<UIElement>& existing : target->GetChildren())
        {
            if (!existing->IsInternal())
                continue;
            if (seen++ == internalIndex)
            {
                match = existing;
                break;
            }
        }
        ++internalIndex;
        if (match)
            ApplyStyleElement(match, child, depth + 1);
    }
    return true;
}

}

UIElement::UIElement(Context* context) :
    Object(context)
{
    for (Color& color : colors_)
        color = Color::WHITE;
}

// Children held by another shared pointer outlive this element, so their link back is cleared
// before it dangles.
UIElement::~UIElement()
{
    for (const SharedPtr<UIElement>& child : children_)
        child->parent_ = nullptr;
}

void UIElement::RegisterObject(Context* context)
{
    context->RegisterFactory<UIElement>();
}

// A null source fails, while an unknown attribute or a child that cannot be created is only logged
// and the rest still loads. New children join the tree before their own LoadXML runs, so the depth
// check can follow their parents.
bool UIElement::LoadXML(const XMLElement& source, XMLFile* styleFile)
{
    if (source.IsNull())
        return false;
    // Held until the children are loaded; otherwise each added child would lay the element out
    // again. SetStyle uses the same lock inside this hold, and since it is a count, its release
    // does not end this one.
    DisableLayoutUpdate();
    if (styleFile)
    {
        // Without a style attribute the type name serves as the style, and "none" turns styling
        // off.
        const String styleName = source.HasAttribute("style") ? source.GetAttribute("style") : GetTypeName();
        if (!styleName.Empty() && styleName != "none")
            SetStyle(styleName, styleFile);
    }
    for (XMLElement attribute = source.GetChild("attribute"); attribute; attribute = attribute.GetNext("attribute"))
    {
        const String name = attribute.GetAttribute("name");
        if (!SetAttribute(name, attribute.GetAttribute("value")))
            URHO3D_LOGDEBUG("Unknown UI attribute '" + name + "' on " + GetTypeName());
    }
    nextInternalChild_ = 0;
    for (XMLElement child = source.GetChild("element"); child; child = child.GetNext("element"))
        LoadChildXML(child, styleFile);
    EnableLayoutUpdate();
    UpdateLayout();
    return true;
}

// Gives an internal entry to an existing internal child and makes a new child for any other entry.
// The tree owns the child, so the returned pointer carries no ownership; null means the entry was
// left out.
UIElement* UIElement::LoadChildXML(const XMLElement& childElem, XMLFile* styleFile)
{
    if (childElem.GetBool("internal"))
    {
        unsigned seen = 0;
        for (const SharedPtr<UIElement>& child : children_)
        {
            if (!child->IsInternal())
                continue;
            // The count starts over on each call while nextInternalChild_ carries on, so the
            // second internal entry passes one internal child and loads into the second.
            if (seen++ == nextInternalChild_)
            {
                ++nextInternalChild_;
                // The parent's style may already have reached this child through
                // ApplyStyleElement, so a style is applied here only when the entry names one.
                child->LoadXML(childElem, childElem.HasAttribute("style") ? styleFile : nullptr);
                return child;
            }
        }
        URHO3D_LOGWARNING("No internal child element to load into in " + GetTypeName());
        return nullptr;
    }

    // An element at depth 256 is still created; its children, at 257, are not.
    if (DepthOf(this) + 1 > MAX_LAYOUT_DEPTH)
    {
        URHO3D_LOGWARNING("UI elements nested deeper than " + String(MAX_LAYOUT_DEPTH) + " levels in " + GetTypeName() +
            " are left out");
        return nullptr;
    }
    String typeName = childElem.GetAttribute("type");
    if (typeName.Empty())
        typeName = "UIElement";
    UIElement* child = CreateChild(StringHash(typeName));
    if (!child)
    {
        URHO3D_LOGERROR("Could not create unknown UI element type " + typeName);
        return nullptr;
    }
    child->LoadXML(childElem, styleFile);
    return child;
}

// Names are matched exactly, and an unknown one returns false. The setters apply their limits at
// once, so the order of attributes can matter: a size of 500 under a maximum of 300 becomes 300
// and stays so when a later attribute raises the maximum to 600.
bool UIElement::SetAttribute(const String& name, const String& value)
{
    if (name == "Name")
        SetName(value);
    else if (name == "Position")
        SetPosition(ToUIIntVector2(value));
    else if (name == "Size")
        SetSize(ToUIIntVector2(value));
    else if (name == "Min Size")
        SetMinSize(ToUIIntVector2(value));
    else if (name == "Max Size")
        SetMaxSize(ToUIIntVector2(value));
    else if (name == "Fixed Size")
        SetFixedSize(ToUIIntVector2(value));
    else if (name == "Horiz Alignment")
        SetHorizontalAlignment(ParseHorizontalAlignment(value));
    else if (name == "Vert Alignment")
        SetVerticalAlignment(ParseVerticalAlignment(value));
    else if (name == "Clip Border")
        SetClipBorder(ToUIIntRect(value));
    else if (name == "Priority")
        SetPriority(ToInt(value));
    else if (name == "Opacity")
        SetOpacity(ToUIFloat(value));
    else if (name == "Color")
        SetColor(ToColor(value));
    else if (name == "Top Left Color")
        SetColor(C_TOPLEFT, ToColor(value));
    else if (name == "Top Right Color")
        SetColor(C_TOPRIGHT, ToColor(value));
    else if (name == "Bottom Left Color")
        SetColor(C_BOTTOMLEFT, ToColor(value));
    else if (name == "Bottom Right Color")
        SetColor(C_BOTTOMRIGHT, ToColor(value));
    else if (name == "Is Enabled")
        SetEnabled(ToBool(value));
    else if (name == "Is Editable")
        SetEditable(ToBool(value));
    else if (name == "Is Selected")
        SetSelected(ToBool(value));
    else if (name == "Is Visible")
        SetVisible(ToBool(value));
    else if (name == "Bring To Front")
        SetBringToFront(ToBool(value));
    else if (name == "Bring To Back")
        SetBringToBack(ToBool(value));
    else if (name == "Clip Children")
        SetClipChildren(ToBool(value));
    else if (name == "Use Derived Opacity")
        SetUseDerivedOpacity(ToBool(value));
    else if (name == "Sort Children")
        SetSortChildren(ToBool(value));
    else if (name == "Focus Mode")
    {
        const String mode = value.ToLower();
        if (mode == "resetfocus")
            SetFocusMode(FM_RESETFOCUS);
        else if (mode == "focusable")
            SetFocusMode(FM_FOCUSABLE);
        else if (mode == "defocusable" || mode == "focusabledefocusable")
            SetFocusMode(FM_FOCUSABLE_DEFOCUSABLE);
        else
            SetFocusMode(FM_NOTFOCUSABLE);
    }
    else if (name == "Layout Mode")
    {
        const String mode = value.ToLower();
        SetLayoutMode(mode == "horizontal" ? LM_HORIZONTAL : mode == "vertical" ? LM_VERTICAL : LM_FREE);
    }
    else if (name == "Layout Spacing")
        SetLayoutSpacing(ToUIInt(value));
    else if (name == "Layout Border")
        SetLayoutBorder(ToUIIntRect(value));
    else
        return false;
    return true;
}

// Finds the style file in three steps: the argument, the nearest default style up the parents,
// then the UI root's. False means no file or no such entry, and then nothing on the element has
// changed.
bool UIElement::SetStyle(const String& styleName, XMLFile* file)
{
    if (!file)
        file = GetDefaultStyle();
    if (!file)
    {
        // Elements styled before they join the tree still find the UI's default style.
        if (UI* ui = GetSubsystem<UI>())
            file = ui->GetRoot()->GetDefaultStyle(false);
    }
    XMLElement element = FindStyle(file, styleName);
    if (!element)
        return false;
    appliedStyle_ = styleName;
    DisableLayoutUpdate();
    ApplyStyleElement(this, element, 0);
    EnableLayoutUpdate();
    UpdateLayout();
    return true;
}

bool UIElement::SetStyle(const XMLElement& element)
{
    if (element.IsNull())
        return false;
    appliedStyle_ = element.GetAttribute("type");
    DisableLayoutUpdate();
    ApplyStyleElement(this, element, 0);
    EnableLayoutUpdate();
    UpdateLayout();
    return true;
}

bool UIElement::SetStyleAuto(XMLFile* file)
{
    return SetStyle(GetTypeName(), file);
}

void UIElement::SetDefaultStyle(XMLFile* style)
{
    defaultStyle_ = style;
}

// With recursiveUp the search begins at this element and the nearest file wins, so a subtree can
// have a style of its own.
XMLFile* UIElement::GetDefaultStyle(bool recursiveUp) const
{
    if (!recursiveUp)
        return defaultStyle_;
    for (const UIElement* element = this; element; element = element->parent_)
    {
        if (element->defaultStyle_)
            return element->defaultStyle_;
    }
    return nullptr;
}

void UIElement::Update(float /*timeStep*/)
{
}

void UIElement::GetBatches(std::vector<UIBatch>& /*batches*/, std::vector<float>& /*vertexData*/,
    const IntRect& /*currentScissor*/)
{
}

void UIElement::OnHover(const IntVector2&, const IntVector2&, int, int, Cursor*)
{
    hovering_ = true;
}

void UIElement::OnClickBegin(const IntVector2&, const IntVector2&, int, int, int, Cursor*)
{
}

void UIElement::OnClickEnd(const IntVector2&, const IntVector2&, int, int, int, Cursor*, UIElement*)
{
}

void UIElement::OnDragBegin(const IntVector2&, const IntVector2&, int, int, Cursor*)
{
}

void UIElement::OnDragMove(const IntVector2&, const IntVector2&, const IntVector2&, int, int, Cursor*)
{
}

void UIElement::OnDragEnd(const IntVector2&, const IntVector2&, int, int, Cursor*)
{
}

void UIElement::OnWheel(int, int, int)
{
}

void UIElement::OnKey(int, int, int)
{
}

void UIElement::OnTextInput(const String&)
{
}

void UIElement::OnResize(const IntVector2&, const IntVector2&)
{
}

IntVector2 UIElement::ScreenToElement(const IntVector2& screenPosition)
{
    return screenPosition - GetScreenPosition();
}

IntVector2 UIElement::ElementToScreen(const IntVector2& position)
{
    return position + GetScreenPosition();
}

// Half-open on both axes: an element 10 wide covers x from 0 to 9, so a point on the border of two
// touching neighbours belongs to one of them, and an element of size zero contains no point.
bool UIElement::IsInside(IntVector2 position, bool isScreen)
{
    if (isScreen)
        position = ScreenToElement(position);
    return position.x_ >= 0 && position.y_ >= 0 && position.x_ < size_.x_ && position.y_ < size_.y_;
}

bool UIElement::IsInsideCombined(IntVector2 position, bool isScreen)
{
    if (!isScreen)
        position = ElementToScreen(position);
    const IntRect rect = GetCombinedScreenRect();
    return position.x_ >= rect.left_ && position.y_ >= rect.top_ && position.x_ < rect.right_ &&
        position.y_ < rect.bottom_;
}

// Joins the element's own rectangle with those of its visible children, which may hang over the
// edge. A clipping element stops at its own. The result is one bounding rectangle, so a point in a
// gap between parent and child counts as inside.
IntRect UIElement::GetCombinedScreenRect()
{
    const IntVector2 screen = GetScreenPosition();
    IntRect combined(screen.x_, screen.y_, screen.x_ + size_.x_, screen.y_ + size_.y_);
    if (!clipChildren_)
    {
        for (const SharedPtr<UIElement>& child : children_)
        {
            if (!child->IsVisible())
                continue;
            const IntRect childRect = child->GetCombinedScreenRect();
            combined.left_ = std::min(combined.left_, childRect.left_);
            combined.top_ = std::min(combined.top_, childRect.top_);
            combined.right_ = std::max(combined.right_, childRect.right_);
            combined.bottom_ = std::max(combined.bottom_, childRect.bottom_);
        }
    }
    return combined;
}

void UIElement::SetPosition(const IntVector2& position)
{
    if (position == position_)
        return;
    position_ = position;
    OnPositionSet();
    VariantMap& eventData = GetEventDataMap();
    eventData[Positioned::P_ELEMENT] = this;
    eventData[Positioned::P_X] = position.x_;
    eventData[Positioned::P_Y] = position.y_;
    SendEvent(E_POSITIONED, eventData);
}

// Setting the size an element already has does nothing. Otherwise size_ is already new when
// OnResize and the event handlers run, and delta is the new size less the old: 100 to 130 wide
// gives 30.
void UIElement::SetSize(const IntVector2& size)
{
    // The minimum wins over a smaller maximum: with minimum 100 and maximum 50 the range becomes
    // 100 to 100, which also keeps the lower bound from passing the upper.
    const IntVector2 minSize = GetEffectiveMinSize();
    IntVector2 validated(Clamp(size.x_, minSize.x_, std::max(maxSize_.x_, minSize.x_)),
        Clamp(size.y_, minSize.y_, std::max(maxSize_.y_, minSize.y_)));
    if (validated == size_)
        return;
    const IntVector2 delta = validated - size_;
    size_ = validated;

    OnResize(size_, delta);
    VariantMap& eventData = GetEventDataMap();
    eventData[Resized::P_ELEMENT] = this;
    eventData[Resized::P_WIDTH] = size_.x_;
    eventData[Resized::P_HEIGHT] = size_.y_;
    eventData[Resized::P_DX] = delta.x_;
    eventData[Resized::P_DY] = delta.y_;
    SendEvent(E_RESIZED, eventData);

    if (!updatingLayout_)
        UpdateLayout();
    // A child's new size shifts its siblings, so a parent with a layout places them again, unless
    // its layout is running just now and is setting this size itself.
    if (parent_ && parent_->layoutMode_ != LM_FREE && !parent_->updatingLayout_)
        parent_->UpdateLayout();
}

void UIElement::SetMinSize(const IntVector2& minSize)
{
    minSize_ = IntVector2(std::max(minSize.x_, 0), std::max(minSize.y_, 0));
    // Setting the current size again runs it through the new limit. The argument is a reference to
    // size_ itself, which works because SetSize has finished reading it before it writes size_.
    SetSize(size_);
}

void UIElement::SetMaxSize(const IntVector2& maxSize)
{
    maxSize_ = IntVector2(std::max(maxSize.x_, 0), std::max(maxSize.y_, 0));
    SetSize(size_);
}

void UIElement::SetFixedSize(const IntVector2& size)
{
    minSize_ = maxSize_ = IntVector2(std::max(size.x_, 0), std::max(size.y_, 0));
    SetSize(size);
}

void UIElement::SetFixedWidth(int width)
{
    minSize_.x_ = maxSize_.x_ = std::max(width, 0);
    SetSize(IntVector2(width, size_.y_));
}

void UIElement::SetFixedHeight(int height)
{
    minSize_.y_ = maxSize_.y_ = std::max(height, 0);
    SetSize(IntVector2(size_.x_, height));
}

// Taken for each axis by itself: a set minimum of 50 by 20 and a layout that needs 30 by 40 give
// 50 by 40.
IntVector2 UIElement::GetEffectiveMinSize() const
{
    return IntVector2(std::max(minSize_.x_, layoutMinSize_.x_), std::max(minSize_.y_, layoutMinSize_.y_));
}

void UIElement::SetAlignment(HorizontalAlignment hAlign, VerticalAlignment vAlign)
{
    horizontalAlignment_ = hAlign;
    verticalAlignment_ = vAlign;
}

void UIElement::SetHorizontalAlignment(HorizontalAlignment align)
{
    horizontalAlignment_ = align;
}

void UIElement::SetVerticalAlignment(VerticalAlignment align)
{
    verticalAlignment_ = align;
}

void UIElement::SetColor(const Color& color)
{
    for (Color& corner : colors_)
        corner = color;
    colorGradient_ = false;
}

// The flag is worked out again from all corners, so setting the last differing corner back to the
// common colour ends the gradient.
void UIElement::SetColor(Corner corner, const Color& color)
{
    colors_[corner] = color;
    colorGradient_ = false;
    for (unsigned i = 1; i < MAX_UIELEMENT_CORNERS; ++i)
    {
        if (colors_[i] != colors_[0])
            colorGradient_ = true;
    }
}

void UIElement::SetPriority(int priority)
{
    priority_ = priority;
}

void UIElement::SetEnabledRecursive(bool enable)
{
    enabled_ = enable;
    for (const SharedPtr<UIElement>& child : children_)
        child->SetEnabledRecursive(enable);
}

// Relies on the order of the focus modes, with those that accept focus from FM_FOCUSABLE up.
// Taking focus away acts only when this element holds it, so another element's focus is left
// alone.
void UIElement::SetFocus(bool enable)
{
    UI* ui = GetSubsystem<UI>();
    if (!ui)
        return;
    if (enable)
    {
        if (focusMode_ >= FM_FOCUSABLE)
            ui->SetFocusElement(this);
    }
    else if (HasFocus())
        ui->SetFocusElement(nullptr);
}

bool UIElement::HasFocus() const
{
    UI* ui = GetSubsystem<UI>();
    return ui && ui->GetFocusElement() == this;
}

void UIElement::SetVisible(bool enable)
{
    if (enable == visible_)
        return;
    visible_ = enable;
    if (!enable)
    {
        if (UI* ui = GetSubsystem<UI>())
        {
            UIElement* focus = ui->GetFocusElement();
            if (focus && (focus == this || focus->IsChildOf(this)))
                ui->SetFocusElement(nullptr);
        }
    }
    VariantMap& eventData = GetEventDataMap();
    eventData[VisibleChanged::P_ELEMENT] = this;
    eventData[VisibleChanged::P_VISIBLE] = enable;
    SendEvent(E_VISIBLECHANGED, eventData);
    // The layout skips hidden children, so the parent has to close the gap or make room again.
    if (parent_ && parent_->layoutMode_ != LM_FREE)
        parent_->UpdateLayout();
}

// Negative spacing and borders become 0. The layout runs even if nothing changed, and the three
// setters below come through here with the other two values as they are.
void UIElement::SetLayout(LayoutMode mode, int spacing, const IntRect& border)
{
    layoutMode_ = mode;
    layoutSpacing_ = std::max(spacing, 0);
    layoutBorder_ = IntRect(std::max(border.left_, 0), std::max(border.top_, 0), std::max(border.right_, 0),
        std::max(border.bottom_, 0));
    UpdateLayout();
}

void UIElement::SetLayoutMode(LayoutMode mode)
{
    SetLayout(mode, layoutSpacing_, layoutBorder_);
}

void UIElement::SetLayoutSpacing(int spacing)
{
    SetLayout(layoutMode_, spacing, layoutBorder_);
}

void UIElement::SetLayoutBorder(const IntRect& border)
{
    SetLayout(layoutMode_, layoutSpacing_, border);
}

// Surplus calls stop at 0. Nothing is laid out here, so callers follow it with UpdateLayout.
void UIElement::EnableLayoutUpdate()
{
    if (layoutUpdateLock_ > 0)
        --layoutUpdateLock_;
}

// Does nothing for free placement, while held, or while already running. The last case matters
// because CalculateLayout can resize this element, and SetSize leads back here. The event goes out
// after the flag is cleared, so a handler's change can start a new layout.
void UIElement::UpdateLayout()
{
    if (layoutMode_ == LM_FREE || layoutUpdateLock_ > 0 || updatingLayout_)
        return;
    updatingLayout_ = true;
    CalculateLayout(layoutMode_ == LM_HORIZONTAL);
    updatingLayout_ = false;

    VariantMap& eventData = GetEventDataMap();
    eventData[LayoutUpdated::P_ELEMENT] = this;
    SendEvent(E_LAYOUTUPDATED, eventData);
}

// Places the visible children one after another along the main axis. It sums their minimum sizes,
// grows the element to hold them, shares out the rest, then sets sizes and positions. A row 300
// wide with borders of 10, spacing 5 and three children of minimum 50 has 300 - 20 - 10 - 150 =
// 120 left, so each child gets 40 and becomes 90 wide, at x 10, 105 and 200.
void UIElement::CalculateLayout(bool horizontal)
{
    auto along = [horizontal](const IntVector2& v) { return horizontal ? v.x_ : v.y_; };
    auto across = [horizontal](const IntVector2& v) { return horizontal ? v.y_ : v.x_; };
    auto make = [horizontal](int a, int c) { return horizontal ? IntVector2(a, c) : IntVector2(c, a); };
    // Sizes and spacing of many children add up past the int range; sums are kept wide and the
    // results saturated to what an element can hold.
    auto narrow = [](long long value) {
        return static_cast<int>(std::clamp(value, -static_cast<long long>(MAX_LAYOUT_EXTENT),
            static_cast<long long>(MAX_LAYOUT_EXTENT)));
    };

    std::vector<UIElement*> items;
    for (const SharedPtr<UIElement>& child : children_)
    {
        if (child->IsVisible())
            items.push_back(child);
    }

    const long long borderStart = horizontal ? layoutBorder_.left_ : layoutBorder_.top_;
    const long long borderEnd = horizontal ? layoutBorder_.right_ : layoutBorder_.bottom_;
    const long long crossStart = horizontal ? layoutBorder_.top_ : layoutBorder_.left_;
    const long long crossEnd = horizontal ? layoutBorder_.bottom_ : layoutBorder_.right_;
    // Spacing lies between children, so three have two gaps. The empty case is kept apart because
    // size() - 1 would wrap around on an unsigned 0.
    const long long spacing = items.empty() ? 0 : static_cast<long long>(layoutSpacing_) * static_cast<long long>(items.size() - 1);

    std::vector<int> sizes;
    std::vector<int> maxSizes;
    long long minTotal = 0;
    int minCross = 0;
    for (UIElement* item : items)
    {
        const IntVector2 itemMin = item->GetEffectiveMinSize();
        sizes.push_back(along(itemMin));
        maxSizes.push_back(std::max(along(item->GetMaxSize()), along(itemMin)));
        minTotal += along(itemMin);
        minCross = std::max(minCross, across(itemMin));
    }

    // The element grows to hold its children's minimum sizes.
    const int required = narrow(minTotal + spacing + borderStart + borderEnd);
    const int requiredCross = narrow(minCross + crossStart + crossEnd);
    // Stored before the SetSize below, which reads it as its lower limit; the grown size therefore
    // holds even against a smaller maximum.
    layoutMinSize_ = make(required, requiredCross);
    const IntVector2 grown = make(std::max(along(size_), required), std::max(across(size_), requiredCross));
    if (grown != size_)
        SetSize(grown);

    // What is left over is shared evenly among the children that can still grow.
    long long remaining = along(size_) - borderStart - borderEnd - spacing - minTotal;
    while (remaining > 0)
    {
        std::vector<unsigned> growable;
        for (unsigned i = 0; i < sizes.size(); ++i)
        {
            if (sizes[i] < maxSizes[i])
                growable.push_back(i);
        }
        if (growable.empty())
            break;
        // At least 1, so leftovers too small to divide still go out: 2 pixels among 3 children
        // give the first two 1 each. A child that meets its maximum takes less and the next round
        // shares what it left. If the first child in the example above had a maximum of 60, it
        // would take 10 and the others 40, then 15 more each.
        const long long share = std::max(remaining / static_cast<long long>(growable.size()), 1ll);
        for (unsigned i : growable)
        {
            const long long add = std::min(std::min(share, static_cast<long long>(maxSizes[i]) - sizes[i]), remaining);
            sizes[i] = static_cast<int>(sizes[i] + add);
            remaining -= add;
            if (remaining <= 0)
                break;
        }
    }

    const long long innerCross = across(size_) - crossStart - crossEnd;
    long long position = borderStart;
    for (unsigned i = 0; i < items.size(); ++i)
    {
        UIElement* item = items[i];
        const IntVector2 itemMin = item->GetEffectiveMinSize();
        // A child fills the cross direction as far as its own limits allow; alignment then matters
        // for one whose maximum stops it short.
        const int crossSize =
            narrow(std::clamp(innerCross, static_cast<long long>(across(itemMin)),
                static_cast<long long>(std::max(across(item->GetMaxSize()), across(itemMin)))));
        item->SetSize(make(sizes[i], crossSize));
        const long long crossFree = innerCross - across(item->GetSize());
        long long crossPosition = crossStart;
        const int alignment = horizontal ? static_cast<int>(item->GetVerticalAlignment())
                                         : static_cast<int>(item->GetHorizontalAlignment());
        // Both alignment types are read as plain numbers here: 1 centres and 2 moves to the far
        // edge. With 40 left over, that is 20 or 40 past the border.
        if (alignment == 1)
            crossPosition += crossFree / 2;
        else if (alignment == 2)
            crossPosition += crossFree;
        item->SetPosition(make(narrow(position), narrow(crossPosition)));
        // Uses the size the child really took, since SetSize can clamp the one asked for.
        position += static_cast<long long>(along(item->GetSize())) + layoutSpacing_;
    }
}

// Raises the root's direct child that holds this element, since priorities compare only among
// siblings. Those above it step down by one and it takes the highest place: at 1 with others at 2
// and 3, they become 1 and 2 and it becomes 3. Only siblings with bringToBack_ set and a priority
// below M_MAX_INT take part.
void UIElement::BringToFront()
{
    UIElement* root = GetRoot();
    if (!root)
        return;
    UIElement* top = this;
    while (top->parent_ && top->parent_ != root)
        top = top->parent_;
    if (!top->bringToFront_ || top == root)
        return;

    int maxPriority = M_MIN_INT;
    for (const SharedPtr<UIElement>& other : root->children_)
    {
        if (other != top && other->bringToBack_ && other->priority_ < M_MAX_INT)
            maxPriority = std::max(maxPriority, other->priority_);
    }
    // M_MIN_INT here means no sibling takes part; a lower maximum means this element already
    // stands above them.
    if (maxPriority == M_MIN_INT || maxPriority < top->priority_)
        return;
    const int oldPriority = top->priority_;
    for (const SharedPtr<UIElement>& other : root->children_)
    {
        if (other != top && other->bringToBack_ && other->priority_ > oldPriority && other->priority_ < M_MAX_INT)
            --other->priority_;
    }
    top->priority_ = maxPriority;
}

// Null when the type yields no object or one that is not a UI element. The parent's list holds the
// reference that keeps the child alive after the return.
UIElement* UIElement::CreateChild(StringHash type, const String& name, unsigned index)
{
    SharedPtr<UIElement> child = DynamicCast<UIElement>(GetContext()->CreateObject(type));
    if (!child)
        return nullptr;
    if (!name.Empty())
        child->SetName(name);
    InsertChild(index, child);
    return child;
}

void UIElement::AddChild(UIElement* element)
{
    InsertChild(M_MAX_UNSIGNED, element);
}

// Moves the element here from a former parent, if it has one. Null, the element itself and its
// ancestors are refused without a message, as a loop in the tree would make the walks up the
// parents endless.
void UIElement::InsertChild(unsigned index, UIElement* element)
{
    if (!element || element == this)
        return;
    // An ancestor cannot become a child.
    for (UIElement* ancestor = parent_; ancestor; ancestor = ancestor->parent_)
    {
        if (ancestor == element)
            return;
    }
    // Removal from the old parent may drop the last reference, so one is held here.
    SharedPtr<UIElement> keep(element);
    if (element->parent_)
        element->parent_->RemoveChild(element);
    // Clamped after the removal, which may have shortened this very list: with three children,
    // moving one to index 3 puts it at 2, the end. AddChild passes the largest index to append.
    if (index > children_.size())
        index = static_cast<unsigned>(children_.size());
    children_.insert(children_.begin() + index, keep);
    element->parent_ = this;
    UpdateLayout();
}

// The index is where the search begins, not the child to remove; an element not found from there
// on changes nothing.
void UIElement::RemoveChild(UIElement* element, unsigned index)
{
    for (unsigned i = index; i < children_.size(); ++i)
    {
        if (children_[i] == element)
        {
            RemoveChildAtIndex(i);
            return;
        }
    }
}

void UIElement::RemoveChildAtIndex(unsigned index)
{
    if (index >= children_.size())
        return;
    // Keeps the child alive past the erase, which may drop the last reference, until the layout is
    // done.
    SharedPtr<UIElement> keep = children_[index];
    keep->parent_ = nullptr;
    children_.erase(children_.begin() + index);
    UpdateLayout();
}

void UIElement::RemoveAllChildren()
{
    // The swap empties the list first, so the layout below sees no children, and they are released
    // only when this local vector goes out of scope.
    std::vector<SharedPtr<UIElement>> removed;
    removed.swap(children_);
    for (const SharedPtr<UIElement>& child : removed)
        child->parent_ = nullptr;
    UpdateLayout();
}

void UIElement::Remove()
{
    if (parent_)
        parent_->RemoveChild(this);
}

unsigned UIElement::FindChild(UIElement* element) const
{
    for (unsigned i = 0; i < children_.size(); ++i)
    {
        if (children_[i] == element)
            return i;
    }
    return M_MAX_UNSIGNED;
}

void UIElement::SetParent(UIElement* parent, unsigned index)
{
    if (parent)
        parent->InsertChild(index, this);
    else
        Remove();
}

// Multiplies the element's opacity by that of each ancestor: 0.5 inside 0.5 gives 0.25. The
// ancestors' own useDerivedOpacity_ is not consulted.
float UIElement::GetDerivedOpacity() const
{
    if (!useDerivedOpacity_)
        return opacity_;
    float opacity = opacity_;
    for (const UIElement* element = parent_; element; element = element->parent_)
        opacity *= element->opacity_;
    return opacity;
}

Color UIElement::GetDerivedColor() const
{
    Color color = colors_[C_TOPLEFT];
    color.a_ *= GetDerivedOpacity();
    return color;
}

bool UIElement::IsVisibleEffective() const
{
    for (const UIElement* element = this; element; element = element->parent_)
    {
        if (!element->visible_)
            return false;
    }
    return true;
}

unsigned UIElement::GetNumChildren(bool recursive) const
{
    if (!recursive)
        return static_cast<unsigned>(children_.size());
    unsigned count = static_cast<unsigned>(children_.size());
    for (const SharedPtr<UIElement>& child : children_)
        count += child->GetNumChildren(true);
    return count;
}

UIElement* UIElement::GetChild(unsigned index) const
{
    return index < children_.size() ? children_[index].Get() : nullptr;
}

// Looks through all direct children before descending, so a near match beats a deeper one; after
// that, each child's subtree is searched in turn.
UIElement* UIElement::GetChild(const String& name, bool recursive) const
{
    for (const SharedPtr<UIElement>& child : children_)
    {
        if (child->name_ == name)
            return child;
    }
    if (recursive)
    {
        for (const SharedPtr<UIElement>& child : children_)
        {
            if (UIElement* found = child->GetChild(name, true))
                return found;
        }
    }
    return nullptr;
}

// Goes level by level, direct children before grandchildren, and discards what dest held. The
// pending list grows during the loop, which is why it is walked by index.
void UIElement::GetChildren(std::vector<UIElement*>& dest, bool recursive) const
{
    dest.clear();
    std::vector<const UIElement*> pending{this};
    for (size_t i = 0; i < pending.size(); ++i)
    {
        for (const SharedPtr<UIElement>& child : pending[i]->children_)
        {
            dest.push_back(child);
            if (recursive)
                pending.push_back(child);
        }
        if (!recursive)
            break;
    }
}

// Null for an element without a parent, so a root does not name itself.
UIElement* UIElement::GetRoot() const
{
    UIElement* root = parent_;
    if (!root)
        return nullptr;
    while (root->parent_)
        root = root->parent_;
    return root;
}

bool UIElement::IsChildOf(UIElement* element) const
{
    for (const UIElement* ancestor = parent_; ancestor; ancestor = ancestor->parent_)
    {
        if (ancestor == element)
            return true;
    }
    return false;
}

IntVector2 UIElement::GetParentSize() const
{
    return parent_ ? parent_->size_ : IntVector2::ZERO;
}

// Adds up positions through the parents, anew on each call. Alignment moves the origin and the
// position is an offset from there: in a parent 200 wide at x 100, a right-aligned child 50 wide
// with position -10 stands at 100 - 10 + 150 = 240, ending 10 short of the parent's edge.
IntVector2 UIElement::GetScreenPosition() const
{
    if (!parent_)
        return position_;
    IntVector2 result = parent_->GetScreenPosition() + position_;
    // Children of a layout are placed by it; alignment only applies in free placement.
    if (parent_->layoutMode_ != LM_FREE)
        return result;
    const IntVector2 parentSize = GetParentSize();
    if (horizontalAlignment_ == HA_CENTER)
        result.x_ += (parentSize.x_ - size_.x_) / 2;
    else if (horizontalAlignment_ == HA_RIGHT)
        result.x_ += parentSize.x_ - size_.x_;
    if (verticalAlignment_ == VA_CENTER)
        result.y_ += (parentSize.y_ - size_.y_) / 2;
    else if (verticalAlignment_ == VA_BOTTOM)
        result.y_ += parentSize.y_ - size_.y_;
    return result;
}

const Variant& UIElement::GetVar(StringHash key) const
{
    auto it = vars_.find(key);
    return it != vars_.end() ? it->second : Variant::EMPTY;
}

// Returns a copy in rising priority, while children_ keeps its own order for indices and for
// matching internal children. The stable sort leaves equal priorities in the order of children_.
std::vector<UIElement*> UIElement::GetSortedChildren() const
{
    std::vector<UIElement*> sorted;
    sorted.reserve(children_.size());
    for (const SharedPtr<UIElement>& child : children_)
        sorted.push_back(child);
    if (sortChildren_)
    {
        std::stable_sort(sorted.begin(), sorted.end(),
            [](const UIElement* lhs, const UIElement* rhs) { return lhs->priority_ < rhs->priority_; });
    }
    return sorted;
}

// Whatever the event type, the element goes under the key of Pressed, so this suits events that
// name their element by that key and carry nothing else.
void UIElement::SendElementEvent(StringHash eventType)
{
    VariantMap& eventData = GetEventDataMap();
    eventData[Pressed::P_ELEMENT] = this;
    SendEvent(eventType, eventData);
}

// Unknown or empty text falls back to left, and in the vertical counterpart below to top.
HorizontalAlignment ParseHorizontalAlignment(const String& value)
{
    const String lower = value.Trimmed().ToLower();
    if (lower == "center")
        return HA_CENTER;
    if (lower == "right")
        return HA_RIGHT;
    if (lower == "custom")
        return HA_CUSTOM;
    return HA_LEFT;
}

VerticalAlignment ParseVerticalAlignment(const String& value)
{
    const String lower = value.Trimmed().ToLower();
    if (lower == "center")
        return VA_CENTER;
    if (lower == "bottom")
        return VA_BOTTOM;
    if (lower == "custom")
        return VA_CUSTOM;
    return VA_TOP;
}

BlendMode ParseBlendMode(const String& value)
{
    // The position in this list becomes the enum value, so it must follow the order of BlendMode
    // and hold MAX_BLENDMODES names.
    static const char* names[] = {"replace", "add", "multiply", "alpha", "addalpha", "premulalpha", "invdestalpha",
        "subtract", "subtractalpha"};
    const String lower = value.Trimmed().ToLower();
    for (unsigned i = 0; i < MAX_BLENDMODES; ++i)
    {
        if (lower == names[i])
            return static_cast<BlendMode>(i);
    }
    return BLEND_ALPHA;
}

// Drops the type in front of the first semicolon: "Texture2D;Textures/UI.png" gives
// "Textures/UI.png". Text without a semicolon is taken whole as the name.
String ParseResourceRefName(const String& value)
{
    const unsigned separator = value.Find(';');
    return separator == String::NPOS ? value.Trimmed() : value.Substring(separator + 1).Trimmed();
}

}
