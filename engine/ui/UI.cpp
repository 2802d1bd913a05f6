/*
 * Routes input to a tree of elements under one root and draws that tree as batches of coloured,
 * textured triangles. Subscribed events reach small handlers that unpack them and call the Process
 * methods, which hit-test the tree and pass clicks, drags, wheel steps, keys and text to the
 * element concerned. Hit-testing walks siblings front to back while drawing walks them back to
 * front, both narrowing the same clip rectangles, so what is seen is what is hit. The cursor is a
 * child of the root, but both walks skip it. Per frame, post-update refreshes size, elements and
 * hover state, and the end of rendering collects batches and draws them.
 */
#include "engine/ui/UI.h"

#include "engine/core/Context.h"
#include "engine/core/CoreEvents.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/GraphicsEvents.h"
#include "engine/graphics/ShaderVariation.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvents.h"
#include "engine/io/FileSystem.h"
#include "engine/io/Log.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"
#include "engine/ui/BorderImage.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/FileSelector.h"
#include "engine/ui/Font.h"
#include "engine/ui/LineEdit.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvents.h"
#include "engine/ui/Window.h"

namespace Urho3D
{

namespace
{

// Size of the root until an initialized Graphics reports a real one, so layouts have an area to
// work in without a window.
const IntVector2 HEADLESS_ROOT_SIZE(1024, 768);
// Indexed like RESOURCE_FONTS: 0 is the proportional face, 1 the monospaced one. GetFallbackFont
// uses one index for both tables, so their order must match.
const char* const SYSTEM_FONTS[2] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"};
const char* const RESOURCE_FONTS[2] = {"Fonts/DejaVuSans.ttf", "Fonts/DejaVuSansMono.ttf"};

// Overlap of two rectangles. Disjoint ones give an empty rectangle and not a negative size: spans
// 0..100 and 150..200 first give left 150 and right 100, then right is raised to 150 and the width
// is 0.
IntRect Intersect(const IntRect& a, const IntRect& b)
{
    IntRect result(std::max(a.left_, b.left_), std::max(a.top_, b.top_), std::min(a.right_, b.right_),
        std::min(a.bottom_, b.bottom_));
    if (result.right_ < result.left_)
        result.right_ = result.left_;
    if (result.bottom_ < result.top_)
        result.bottom_ = result.top_;
    return result;
}

// Screen area an element leaves to its children: its own rectangle shrunk by the clip border on
// each side. At x 100 with width 200 and a left and right border of 5, it spans 105 to 295.
// Drawing and hit-testing both use it, so a change here moves both.
IntRect ClipRectOf(UIElement* element)
{
    // Summed wide and saturated: a clip border may be as large as the element's position or size.
    auto edge = [](long long value) {
        return static_cast<int>(std::clamp(value, static_cast<long long>(M_MIN_INT), static_cast<long long>(M_MAX_INT)));
    };
    const IntVector2 screen = element->GetScreenPosition();
    const IntRect& border = element->GetClipBorder();
    const long long x = screen.x_;
    const long long y = screen.y_;
    return IntRect(edge(x + border.left_), edge(y + border.top_), edge(x + element->GetWidth() - border.right_),
        edge(y + element->GetHeight() - border.bottom_));
}

// Left and top edges belong to the rectangle, right and bottom do not, so a point on the seam of
// two adjoining rectangles is in just one, and an empty rectangle contains nothing.
bool Contains(const IntRect& rect, const IntVector2& position)
{
    return position.x_ >= rect.left_ && position.y_ >= rect.top_ && position.x_ < rect.right_ && position.y_ < rect.bottom_;
}

}

// Must run before layouts are loaded, since LoadLayout creates elements by type name through the
// context's factories.
void RegisterUILibrary(Context* context)
{
    UIElement::RegisterObject(context);
    BorderImage::RegisterObject(context);
    Sprite::RegisterObject(context);
    Text::RegisterObject(context);
    Button::RegisterObject(context);
    CheckBox::RegisterObject(context);
    LineEdit::RegisterObject(context);
    Window::RegisterObject(context);
    ListView::RegisterObject(context);
    Cursor::RegisterObject(context);
    Font::RegisterObject(context);
    FileSelector::RegisterObject(context);
}

UI::UI(Context* context) :
    Object(context)
{
    // The default size is set first and ResizeRoot replaces it only when graphics are up, so the
    // root has a usable size either way.
    rootElement_ = new UIElement(context);
    rootElement_->SetSize(HEADLESS_ROOT_SIZE);
    ResizeRoot();

    SubscribeToEvent(E_SCREENMODE, URHO3D_HANDLER(UI, HandleScreenMode));
    SubscribeToEvent(E_MOUSEBUTTONDOWN, URHO3D_HANDLER(UI, HandleMouseButtonDown));
    SubscribeToEvent(E_MOUSEBUTTONUP, URHO3D_HANDLER(UI, HandleMouseButtonUp));
    SubscribeToEvent(E_MOUSEMOVE, URHO3D_HANDLER(UI, HandleMouseMove));
    SubscribeToEvent(E_MOUSEWHEEL, URHO3D_HANDLER(UI, HandleMouseWheel));
    SubscribeToEvent(E_KEYDOWN, URHO3D_HANDLER(UI, HandleKeyDown));
    SubscribeToEvent(E_KEYUP, URHO3D_HANDLER(UI, HandleKeyUp));
    SubscribeToEvent(E_TEXTINPUT, URHO3D_HANDLER(UI, HandleTextInput));
    SubscribeToEvent(E_TOUCHBEGIN, URHO3D_HANDLER(UI, HandleTouchBegin));
    SubscribeToEvent(E_TOUCHMOVE, URHO3D_HANDLER(UI, HandleTouchMove));
    SubscribeToEvent(E_TOUCHEND, URHO3D_HANDLER(UI, HandleTouchEnd));
    SubscribeToEvent(E_POSTUPDATE, URHO3D_HANDLER(UI, HandlePostUpdate));
    SubscribeToEvent(E_ENDRENDERING, URHO3D_HANDLER(UI, HandleEndRendering));
}

UI::~UI() = default;

// Follows the graphics size when there is one and otherwise leaves the root as it is. Update and
// Render call it too, so a size change is picked up even without a screen mode event.
void UI::ResizeRoot()
{
    Graphics* graphics = GetSubsystem<Graphics>();
    if (graphics && graphics->IsInitialized() && graphics->GetWidth() > 0 && graphics->GetHeight() > 0)
        SetRootSize(IntVector2(graphics->GetWidth(), graphics->GetHeight()));
}

void UI::SetRootSize(const IntVector2& size)
{
    rootElement_->SetSize(size);
    // A screen joystick's controls are aligned to the screen's edges through its root.
    for (const SharedPtr<UIElement>& child : rootElement_->GetChildren())
    {
        if (!child->GetVar(VAR_SCREEN_JOYSTICK_ID).IsEmpty())
            child->SetSize(size);
    }
}

// The cursor lives in the tree as a child of the root, so the old one is taken out before the
// pointer is replaced. The new one starts at the last known mouse position instead of jumping
// there on the next move. Null just removes the cursor.
void UI::SetCursor(Cursor* cursor)
{
    if (cursor_)
        rootElement_->RemoveChild(cursor_);
    cursor_ = cursor;
    if (cursor_)
    {
        rootElement_->AddChild(cursor_);
        cursor_->SetPosition(mousePosition_);
    }
}

// Gives the focus to the nearest element, from the given one upwards, that is not FM_NOTFOCUSABLE.
// If that is an FM_RESETFOCUS element or the root, the focus is cleared. So a click on an
// unfocusable label inside a focusable button focuses the button, while one inside a FM_RESETFOCUS
// panel ends the current focus.
void UI::SetFocusElement(UIElement* element, bool byKey)
{
    // A focus set by anyone but the key's own handling is what everybody sees from now on.
    if (!processingKey_)
        keyEventData_ = nullptr;
    // Only elements of the UI tree can hold the focus.
    if (element && element->GetRoot() != rootElement_)
        element = nullptr;
    UIElement* target = element;
    while (target && target->GetFocusMode() == FM_NOTFOCUSABLE)
        target = target->GetParent();
    if (target && (target->GetFocusMode() == FM_RESETFOCUS || target == rootElement_))
        target = nullptr;

    // Strong references keep both elements alive through the callbacks and events below, whose
    // receivers may remove them from the tree.
    SharedPtr<UIElement> previous(focusElement_.Get());
    // Setting the same focus again is silent: no callbacks and no events, not even E_FOCUSCHANGED.
    if (previous == target)
        return;
    SharedPtr<UIElement> next(target);
    // Stored before anyone is told, so a handler of the defocus event that asks for the focus
    // already gets the new element.
    focusElement_ = target;

    if (previous)
    {
        previous->OnFocusChanged(false);
        VariantMap& eventData = GetEventDataMap();
        eventData[Defocused::P_ELEMENT] = previous.Get();
        previous->SendEvent(E_DEFOCUSED, eventData);
    }
    if (next)
    {
        next->OnFocusChanged(true);
        VariantMap& eventData = GetEventDataMap();
        eventData[Focused::P_ELEMENT] = next.Get();
        eventData[Focused::P_BYKEY] = byKey;
        next->SendEvent(E_FOCUSED, eventData);
    }
    VariantMap& eventData = GetEventDataMap();
    // The element asked for and the one that got the focus can differ: the first is where the
    // upward walk started, the second where it ended, or null.
    eventData[FocusChanged::P_CLICKEDELEMENT] = element;
    eventData[FocusChanged::P_ELEMENT] = next.Get();
    SendEvent(E_FOCUSCHANGED, eventData);
}

// Removing all children takes the cursor out as well, so it is put back.
void UI::Clear()
{
    rootElement_->RemoveAllChildren();
    if (cursor_)
        rootElement_->AddChild(cursor_);
}

bool UI::IsKeyFocusHeld() const
{
    // The pooled event data map of the key's dispatch still holding the key, from the same sender,
    // means its receivers are still being called.
    Context* context = GetContext();
    // The sender is compared before the stored map is read, because the pointer is kept after the
    // dispatch ends and the pooled map may then serve another event. The key comparison below
    // catches a map that has been reused.
    if (!keyEventData_ || !context || !keySender_ || context->GetEventSender() != keySender_)
        return false;
    auto it = keyEventData_->find(KeyDown::P_KEY);
    return it != keyEventData_->end() && it->second.GetInt() == key_;
}

// While a key press is being delivered this answers with the focus from before the key, so an
// application handler for Escape still sees the field that Escape has just defocused. An element
// that is detached or hidden, itself or through a parent, counts as no focus, but focusElement_ is
// not cleared: showing the element again brings its focus back.
UIElement* UI::GetFocusElement() const
{
    UIElement* element = IsKeyFocusHeld() ? keyFocus_.Get() : focusElement_.Get();
    if (!element || element->GetRoot() != rootElement_ || !element->IsVisibleEffective())
        return nullptr;
    return element;
}

// Looks at direct children of the root alone. On equal priority the later child wins: with
// priorities 5, 7 and 7 the third is returned. Null if no visible child may be brought to front.
UIElement* UI::GetFrontElement() const
{
    UIElement* front = nullptr;
    int priority = M_MIN_INT;
    for (const SharedPtr<UIElement>& child : rootElement_->GetChildren())
    {
        if (child == cursor_ || !child->IsVisible() || !child->GetBringToFront())
            continue;
        if (child->GetPriority() >= priority)
        {
            priority = child->GetPriority();
            front = child;
        }
    }
    return front;
}

// The cursor element's position takes precedence over the stored one, so code that moves the
// cursor directly also moves where clicks land.
IntVector2 UI::GetCursorPosition() const
{
    return cursor_ ? cursor_->GetPosition() : mousePosition_;
}

// Both copies are written, so the position stays right when a cursor is added or removed later.
void UI::SetCursorPosition(const IntVector2& position)
{
    mousePosition_ = position;
    if (cursor_)
        cursor_->SetPosition(position);
}

bool UI::IsCursorVisible() const
{
    // Without a cursor element the pointer counts as visible; otherwise clicks, wheel and hover
    // would find nothing in programs that use the system's pointer.
    return cursor_ ? cursor_->IsVisible() : true;
}

// The root itself is not a possible result: a point over no other element gives null, which
// callers take as a click on empty space.
UIElement* UI::GetElementAt(const IntVector2& position, bool enabledOnly)
{
    const IntRect screen(0, 0, rootElement_->GetWidth(), rootElement_->GetHeight());
    return GetElementAt(rootElement_, position, enabledOnly, screen);
}

// Depth-first search from front to back: a child's own descendants are tried before the child, as
// they are drawn over it. The clip rectangle is narrowed on the way down, so a part of an element
// that is scrolled out of its clipping parent cannot be hit.
UIElement* UI::GetElementAt(UIElement* element, const IntVector2& position, bool enabledOnly, const IntRect& clip)
{
    const std::vector<UIElement*> children = element->GetSortedChildren();
    // Reverse of the order CollectBatches draws in, so the topmost sibling is asked first.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        UIElement* child = *it;
        if (child == cursor_ || !child->IsVisible())
            continue;
        const bool inside = Contains(clip, position) && child->IsInside(position, true);
        // Descendants may stick out of a child that does not clip them, so such a child is
        // searched even when the point is outside it. For a clipping child that search would be
        // wasted.
        if (inside || !child->GetClipChildren())
        {
            const IntRect childClip = child->GetClipChildren() ? Intersect(clip, ClipRectOf(child)) : clip;
            if (UIElement* hit = GetElementAt(child, position, enabledOnly, childClip))
                return hit;
        }
        // With enabledOnly a disabled element lets the point through: the search goes on with the
        // siblings behind it and then with its parent.
        if (inside && (!enabledOnly || child->IsEnabled()))
            return child;
    }
    return nullptr;
}

// Builds an element tree from a layout's root node, whose missing type attribute means a plain
// UIElement. The result is not attached to the UI, so the caller must hold the returned pointer
// and add it somewhere. Bad input is logged and gives null.
SharedPtr<UIElement> UI::LoadLayout(XMLFile* file, XMLFile* styleFile)
{
    if (!file)
    {
        URHO3D_LOGERROR("Null UI layout file");
        return SharedPtr<UIElement>();
    }
    XMLElement rootElem = file->GetRoot("element");
    if (!rootElem)
    {
        URHO3D_LOGERROR("No root element in UI layout " + file->GetName());
        return SharedPtr<UIElement>();
    }
    String typeName = rootElem.GetAttribute("type");
    if (typeName.Empty())
        typeName = "UIElement";
    SharedPtr<UIElement> root = DynamicCast<UIElement>(GetContext()->CreateObject(StringHash(typeName)));
    if (!root)
    {
        URHO3D_LOGERROR("Unknown UI element type " + typeName + " in layout " + file->GetName());
        return SharedPtr<UIElement>();
    }
    // Without a style of its own the layout takes the root's default style, if there is one.
    if (!styleFile)
        styleFile = rootElement_->GetDefaultStyle(false);
    if (styleFile)
        root->SetDefaultStyle(styleFile);
    root->LoadXML(rootElem, styleFile);
    return root;
}

// The tree's root owns the returned element. It starts hidden, so whoever wants the joystick on
// screen must show it.
UIElement* UI::CreateScreenJoystick(int joystickID, XMLFile* layout, XMLFile* styleFile)
{
    SharedPtr<UIElement> element = LoadLayout(layout, styleFile);
    if (!element)
        return nullptr;
    // This variable marks the element as a screen joystick; SetRootSize finds it by that and keeps
    // it as large as the screen.
    element->SetVar(VAR_SCREEN_JOYSTICK_ID, joystickID);
    // A control's binding texts say which key or mouse button it stands for; they are not labels.
    for (const SharedPtr<UIElement>& control : element->GetChildren())
    {
        for (const char* binding : {"KeyBinding", "MouseButtonBinding"})
        {
            if (UIElement* text = control->GetChild(binding))
                text->SetVisible(false);
        }
    }
    element->SetVisible(false);
    element->SetSize(rootElement_->GetSize());
    rootElement_->AddChild(element);
    return element;
}

// Parses the source into a temporary XML file that is needed only while the elements are built
// from it.
SharedPtr<UIElement> UI::LoadLayout(Deserializer& source, XMLFile* styleFile)
{
    SharedPtr<XMLFile> file(new XMLFile(GetContext()));
    if (!file->Load(source))
    {
        URHO3D_LOGERROR("Could not read UI layout");
        return SharedPtr<UIElement>();
    }
    return LoadLayout(file, styleFile);
}

// Buttons and qualifiers are stored first because UpdateHover, which has no event of its own,
// passes them on to the hovered element.
void UI::ProcessMouseMove(const IntVector2& position, const IntVector2& delta, int buttons, int qualifiers)
{
    mouseButtons_ = buttons;
    qualifiers_ = qualifiers;
    SetCursorPosition(position);
    if (Input* input = GetSubsystem<Input>())
        screenJoystickInput_.Move(*input, ScreenJoystickInput::POINTER_MOUSE, position);

    // The reference keeps the dragged element alive even if a drag handler removes it.
    SharedPtr<UIElement> drag(dragElement_.Get());
    if (drag && (buttons & MOUSEB_LEFT))
    {
        // A drag starts with the first movement away from the pressed point, not with the press.
        // Pressed at (40, 40) and moved to (41, 40), it sends a drag begin at (40, 40) and, in the
        // same call, a drag move at (41, 40). A press and release on the spot sends no drag
        // events.
        if (!dragging_ && position != dragBeginPosition_)
        {
            dragging_ = true;
            drag->OnDragBegin(drag->ScreenToElement(dragBeginPosition_), dragBeginPosition_, buttons, qualifiers, cursor_);
            const IntVector2 local = drag->ScreenToElement(dragBeginPosition_);
            VariantMap& eventData = GetEventDataMap();
            eventData[DragBegin::P_ELEMENT] = drag.Get();
            eventData[DragBegin::P_X] = dragBeginPosition_.x_;
            eventData[DragBegin::P_Y] = dragBeginPosition_.y_;
            eventData[DragBegin::P_ELEMENTX] = local.x_;
            eventData[DragBegin::P_ELEMENTY] = local.y_;
            eventData[DragBegin::P_BUTTONS] = buttons;
            drag->SendEvent(E_DRAGBEGIN, eventData);
        }
        if (dragging_)
        {
            const IntVector2 local = drag->ScreenToElement(position);
            drag->OnDragMove(local, position, delta, buttons, qualifiers, cursor_);
            VariantMap& eventData = GetEventDataMap();
            eventData[DragMove::P_ELEMENT] = drag.Get();
            eventData[DragMove::P_X] = position.x_;
            eventData[DragMove::P_Y] = position.y_;
            eventData[DragMove::P_DX] = delta.x_;
            eventData[DragMove::P_DY] = delta.y_;
            eventData[DragMove::P_ELEMENTX] = local.x_;
            eventData[DragMove::P_ELEMENTY] = local.y_;
            eventData[DragMove::P_BUTTONS] = buttons;
            drag->SendEvent(E_DRAGMOVE, eventData);
        }
    }
    UpdateHover();
}

// A press sets the focus, raises the element, arms a possible drag and then reports the click. A
// release ends the click, then the drag, then reports both. The UI-wide event comes last in both
// cases and is sent even when no element was hit.
void UI::ProcessMouseButton(int button, bool down, int buttons, int qualifiers)
{
    mouseButtons_ = buttons;
    qualifiers_ = qualifiers;
    const IntVector2 position = GetCursorPosition();
    const bool visible = IsCursorVisible();
    // A hidden cursor hits nothing, though the UI-wide events below are still sent with a null
    // element.
    SharedPtr<UIElement> element(visible ? GetElementAt(position) : nullptr);

    Input* input = GetSubsystem<Input>();
    // Under touch emulation the same click also arrives as a touch.
    const bool joystickClicks = input && button == MOUSEB_LEFT && !input->GetTouchEmulation();

    if (down)
    {
        if (joystickClicks && element)
            screenJoystickInput_.Press(*input, ScreenJoystickInput::POINTER_MOUSE, element, position);
        // Done for a null element too, so a left click on empty space drops the focus. With the
        // cursor hidden the focus is left alone.
        if (visible && button == MOUSEB_LEFT)
            SetFocusElement(element);
        if (element)
        {
            if (button == MOUSEB_LEFT)
            {
                element->BringToFront();
                // Only remembers a candidate; ProcessMouseMove turns it into a drag once the
                // pointer leaves this position.
                dragElement_ = element;
                dragBeginPosition_ = position;
                dragging_ = false;
            }
            // Kept for any button, so the release can be reported to the element that was pressed,
            // wherever the pointer is by then.
            clickElement_ = element;
            element->OnClickBegin(element->ScreenToElement(position), position, button, buttons, qualifiers, cursor_);
            VariantMap& clickData = GetEventDataMap();
            clickData[Click::P_ELEMENT] = element.Get();
            clickData[Click::P_X] = position.x_;
            clickData[Click::P_Y] = position.y_;
            clickData[Click::P_BUTTON] = button;
            clickData[Click::P_BUTTONS] = buttons;
            clickData[Click::P_QUALIFIERS] = qualifiers;
            element->SendEvent(E_CLICK, clickData);
        }
        else
            clickElement_.Reset();

        VariantMap& eventData = GetEventDataMap();
        eventData[UIMouseClick::P_ELEMENT] = element.Get();
        eventData[UIMouseClick::P_X] = position.x_;
        eventData[UIMouseClick::P_Y] = position.y_;
        eventData[UIMouseClick::P_BUTTON] = button;
        eventData[UIMouseClick::P_BUTTONS] = buttons;
        eventData[UIMouseClick::P_QUALIFIERS] = qualifiers;
        SendEvent(E_UIMOUSECLICK, eventData);
        return;
    }

    if (joystickClicks)
        screenJoystickInput_.Release(*input, ScreenJoystickInput::POINTER_MOUSE);
    // Taken out of the member before the callback, so the callback finds no click pending.
    // OnClickEnd gets both the pressed element and the one now under the pointer, which tells a
    // real click from one dragged away.
    SharedPtr<UIElement> begin(clickElement_.Get());
    clickElement_.Reset();
    if (begin)
        begin->OnClickEnd(begin->ScreenToElement(position), position, button, buttons, qualifiers, cursor_, element);

    if (button == MOUSEB_LEFT)
    {
        SharedPtr<UIElement> drag(dragElement_.Get());
        // Without movement dragging_ is still false and no drag end is sent, so drag begin and end
        // events stay paired.
        if (drag && dragging_)
        {
            const IntVector2 local = drag->ScreenToElement(position);
            drag->OnDragEnd(local, position, buttons, qualifiers, cursor_);
            VariantMap& eventData = GetEventDataMap();
            eventData[DragEnd::P_ELEMENT] = drag.Get();
            eventData[DragEnd::P_X] = position.x_;
            eventData[DragEnd::P_Y] = position.y_;
            eventData[DragEnd::P_ELEMENTX] = local.x_;
            eventData[DragEnd::P_ELEMENTY] = local.y_;
            eventData[DragEnd::P_BUTTONS] = buttons;
            drag->SendEvent(E_DRAGEND, eventData);
        }
        dragElement_.Reset();
        dragging_ = false;
    }

    // Goes to the element under the pointer at release, with the pressed one as P_BEGINELEMENT;
    // the two differ after a press on one element and a release over another.
    if (element)
    {
        VariantMap& clickData = GetEventDataMap();
        clickData[ClickEnd::P_ELEMENT] = element.Get();
        clickData[ClickEnd::P_BEGINELEMENT] = begin.Get();
        clickData[ClickEnd::P_X] = position.x_;
        clickData[ClickEnd::P_Y] = position.y_;
        clickData[ClickEnd::P_BUTTON] = button;
        clickData[ClickEnd::P_BUTTONS] = buttons;
        clickData[ClickEnd::P_QUALIFIERS] = qualifiers;
        element->SendEvent(E_CLICKEND, clickData);
    }

    VariantMap& eventData = GetEventDataMap();
    eventData[UIMouseClickEnd::P_ELEMENT] = element.Get();
    eventData[UIMouseClickEnd::P_BEGINELEMENT] = begin.Get();
    eventData[UIMouseClickEnd::P_X] = position.x_;
    eventData[UIMouseClickEnd::P_Y] = position.y_;
    eventData[UIMouseClickEnd::P_BUTTON] = button;
    eventData[UIMouseClickEnd::P_BUTTONS] = buttons;
    eventData[UIMouseClickEnd::P_QUALIFIERS] = qualifiers;
    SendEvent(E_UIMOUSECLICKEND, eventData);
}

// The wheel step goes to the hit element and then to each of its ancestors below the root, so a
// list scrolls when the pointer is over one of its items. No element can stop it on the way up.
void UI::ProcessWheel(int delta, int buttons, int qualifiers)
{
    if (!IsCursorVisible() || delta == 0)
        return;
    SharedPtr<UIElement> element(GetElementAt(GetCursorPosition()));
    for (UIElement* current = element; current && current != rootElement_; current = current->GetParent())
        current->OnWheel(delta, buttons, qualifiers);
}

void UI::ProcessKey(int key, int buttons, int qualifiers)
{
    SharedPtr<UIElement> focus(GetFocusElement());
    if (!focus)
        return;
    // Tells SetFocusElement that a focus change now comes from the key itself, so it keeps the
    // record GetFocusElement uses to report the earlier focus.
    processingKey_ = true;
    // Resets the flag on both ways out, the early return for Escape included.
    struct Done
    {
        bool& flag_;
        ~Done() { flag_ = false; }
    } done{processingKey_};
    // Escape is used up here and does not reach the element's OnKey. Elements with another focus
    // mode get it like any other key.
    if (key == KEY_ESCAPE && focus->GetFocusMode() == FM_FOCUSABLE_DEFOCUSABLE)
    {
        SetFocusElement(nullptr);
        return;
    }
    focus->OnKey(key, buttons, qualifiers);
}

void UI::ProcessTextInput(const String& text)
{
    SharedPtr<UIElement> focus(GetFocusElement());
    if (focus)
        focus->OnTextInput(text);
}

// A size without area is ignored and the root keeps its last one.
void UI::HandleScreenMode(StringHash, VariantMap& eventData)
{
    const int width = eventData[ScreenMode::P_WIDTH].GetInt();
    const int height = eventData[ScreenMode::P_HEIGHT].GetInt();
    if (width > 0 && height > 0)
        SetRootSize(IntVector2(width, height));
}

void UI::HandleMouseButtonDown(StringHash, VariantMap& eventData)
{
    ProcessMouseButton(eventData[MouseButtonDown::P_BUTTON].GetInt(), true, eventData[MouseButtonDown::P_BUTTONS].GetInt(),
        eventData[MouseButtonDown::P_QUALIFIERS].GetInt());
}

void UI::HandleMouseButtonUp(StringHash, VariantMap& eventData)
{
    ProcessMouseButton(eventData[MouseButtonUp::P_BUTTON].GetInt(), false, eventData[MouseButtonUp::P_BUTTONS].GetInt(),
        eventData[MouseButtonUp::P_QUALIFIERS].GetInt());
}

void UI::HandleMouseMove(StringHash, VariantMap& eventData)
{
    const IntVector2 delta(eventData[MouseMove::P_DX].GetInt(), eventData[MouseMove::P_DY].GetInt());
    IntVector2 position(eventData[MouseMove::P_X].GetInt(), eventData[MouseMove::P_Y].GetInt());
    Input* input = GetSubsystem<Input>();
    // A relative (captured) mouse has no position of its own: the cursor follows the motion.
    if (input && input->GetMouseMode() == MM_RELATIVE)
    {
        const IntVector2 size = rootElement_->GetSize();
        const IntVector2 moved = GetCursorPosition() + delta;
        // Clamped to the last pixel inside the root: at x 1020 in a root 1024 wide, a motion of 10
        // gives 1023, not 1030. The inner maximum keeps the range valid for a root of size 0.
        position = IntVector2(Clamp(moved.x_, 0, std::max(size.x_ - 1, 0)), Clamp(moved.y_, 0, std::max(size.y_ - 1, 0)));
    }
    ProcessMouseMove(position, delta, eventData[MouseMove::P_BUTTONS].GetInt(), eventData[MouseMove::P_QUALIFIERS].GetInt());
}

void UI::HandleMouseWheel(StringHash, VariantMap& eventData)
{
    ProcessWheel(eventData[MouseWheel::P_WHEEL].GetInt(), eventData[MouseWheel::P_BUTTONS].GetInt(),
        eventData[MouseWheel::P_QUALIFIERS].GetInt());
}

void UI::HandleKeyDown(StringHash, VariantMap& eventData)
{
    // The UI hears keys before the application does; what the key does to the focus (Escape ends the
    // editing of a field) must not hide from the application's handlers that a field had the focus.
    keyEventData_ = nullptr;
    // Focus, sender and key must be recorded before ProcessKey runs, since it may change the
    // focus. IsKeyFocusHeld later checks all of this against the current event.
    keyFocus_ = focusElement_;
    keySender_ = GetContext() ? GetContext()->GetEventSender() : nullptr;
    key_ = eventData[KeyDown::P_KEY].GetInt();
    keyEventData_ = &eventData;
    ProcessKey(eventData[KeyDown::P_KEY].GetInt(), eventData[KeyDown::P_BUTTONS].GetInt(),
        eventData[KeyDown::P_QUALIFIERS].GetInt());
}

// A key release ends the special view of the focus; from here on GetFocusElement reports the
// current one.
void UI::HandleKeyUp(StringHash, VariantMap&)
{
    keyEventData_ = nullptr;
}

void UI::HandleTextInput(StringHash, VariantMap& eventData)
{
    keyEventData_ = nullptr;
    ProcessTextInput(eventData[TextInput::P_TEXT].GetString());
}

// A touch is noted on its touch state and offered to the screen joystick; it does not itself set
// the focus or send clicks.
void UI::HandleTouchBegin(StringHash, VariantMap& eventData)
{
    Input* input = GetSubsystem<Input>();
    const int touchID = eventData[TouchBegin::P_TOUCHID].GetInt();
    const IntVector2 position(eventData[TouchBegin::P_X].GetInt(), eventData[TouchBegin::P_Y].GetInt());
    SharedPtr<UIElement> element(GetElementAt(position));
    if (TouchState* touch = input ? input->GetTouchByID(touchID) : nullptr)
        touch->touchedElement_ = element;
    if (input && element)
        screenJoystickInput_.Press(*input, touchID, element, position);
}

void UI::HandleTouchMove(StringHash, VariantMap& eventData)
{
    if (Input* input = GetSubsystem<Input>())
        screenJoystickInput_.Move(*input, eventData[TouchMove::P_TOUCHID].GetInt(),
            IntVector2(eventData[TouchMove::P_X].GetInt(), eventData[TouchMove::P_Y].GetInt()));
}

void UI::HandleTouchEnd(StringHash, VariantMap& eventData)
{
    if (Input* input = GetSubsystem<Input>())
        screenJoystickInput_.Release(*input, eventData[TouchEnd::P_TOUCHID].GetInt());
}

void UI::HandlePostUpdate(StringHash, VariantMap& eventData)
{
    Update(eventData[PostUpdate::P_TIMESTEP].GetFloat());
}

// Draws after the scene's rendering, so the UI lies on top of it.
void UI::HandleEndRendering(StringHash, VariantMap&)
{
    Render(true);
}

// Hover is checked each frame after the elements have updated, because an element can move or
// appear under a pointer that stands still.
void UI::Update(float timeStep)
{
    ResizeRoot();
    UpdateElements(rootElement_, timeStep);
    UpdateHover();
}

// The copied list holds references, so a child removed during the pass stays alive and is still
// updated once. Its own children are read after its update, so ones it has just added are updated
// in the same pass. The root's own Update is not called.
void UI::UpdateElements(UIElement* element, float timeStep)
{
    // Elements may remove themselves or siblings while updating.
    std::vector<SharedPtr<UIElement>> children = element->GetChildren();
    for (const SharedPtr<UIElement>& child : children)
    {
        child->Update(timeStep);
        UpdateElements(child, timeStep);
    }
}

void UI::UpdateHover()
{
    const IntVector2 position = GetCursorPosition();
    UIElement* element = IsCursorVisible() ? GetElementAt(position) : nullptr;
    SharedPtr<UIElement> previous(hoverElement_.Get());
    // The old element hears that hovering ended before the new one hears that it began.
    if (previous && previous != element)
    {
        previous->SetHovering(false);
        VariantMap& eventData = GetEventDataMap();
        eventData[HoverEnd::P_ELEMENT] = previous.Get();
        previous->SendEvent(E_HOVEREND, eventData);
    }
    hoverElement_ = element;
    if (!element)
        return;
    SharedPtr<UIElement> current(element);
    const IntVector2 local = current->ScreenToElement(position);
    // Called on every pass while the pointer stays over the element; the event below is sent only
    // when the element changes.
    current->OnHover(local, position, mouseButtons_, qualifiers_, cursor_);
    if (previous != current)
    {
        VariantMap& eventData = GetEventDataMap();
        eventData[HoverBegin::P_ELEMENT] = current.Get();
        eventData[HoverBegin::P_X] = position.x_;
        eventData[HoverBegin::P_Y] = position.y_;
        eventData[HoverBegin::P_ELEMENTX] = local.x_;
        eventData[HoverBegin::P_ELEMENTY] = local.y_;
        current->SendEvent(E_HOVERBEGIN, eventData);
    }
}

// Appends to both vectors without clearing them. The cursor is collected last and against the
// whole screen, so it covers everything and is not clipped by an element.
void UI::GetBatches(std::vector<UIBatch>& batches, std::vector<float>& vertexData)
{
    const IntRect screen(0, 0, rootElement_->GetWidth(), rootElement_->GetHeight());
    if (!rootElement_->IsVisible())
        return;
    rootElement_->GetBatches(batches, vertexData, screen);
    CollectBatches(rootElement_, batches, vertexData, screen);
    if (cursor_ && cursor_->IsVisible())
        cursor_->GetBatches(batches, vertexData, screen);
}

// Appends an element's descendants in drawing order, each child before its own children.
void UI::CollectBatches(UIElement* element, std::vector<UIBatch>& batches, std::vector<float>& vertexData, IntRect scissor)
{
    for (UIElement* child : element->GetSortedChildren())
    {
        if (child == cursor_ || !child->IsVisible())
            continue;
        // A child's own batches use the scissor of its parent; its clip border narrows only what
        // is drawn for its children.
        child->GetBatches(batches, vertexData, scissor);
        const IntRect childScissor = child->GetClipChildren() ? Intersect(scissor, ClipRectOf(child)) : scissor;
        // Nothing below an empty scissor can show, so the whole subtree is skipped.
        if (childScissor.Width() > 0 && childScissor.Height() > 0)
            CollectBatches(child, batches, vertexData, childScissor);
    }
}

// Creates the GPU resources on the first frame that has something to draw. The caller must have
// checked that graphics are initialized. A failure is remembered, so it is logged once and not on
// every frame.
bool UI::InitializeRendering()
{
    if (renderingFailed_)
        return false;
    if (vertexBuffer_ && whiteTexture_ && vertexShader_ && pixelShader_)
        return true;
    Graphics* graphics = GetSubsystem<Graphics>();
    vertexShader_ = graphics->GetShader(VS, "UI");
    pixelShader_ = graphics->GetShader(PS, "UI");
    if (!vertexShader_ || !pixelShader_)
    {
        URHO3D_LOGERROR("UI shader Shaders/GLSL/UI.glsl is missing; the UI is not drawn");
        renderingFailed_ = true;
        return false;
    }
    vertexBuffer_ = new VertexBuffer(GetContext());
    // Bound by Render for batches without a texture, so plain coloured quads go through the same
    // shaders as textured ones.
    whiteTexture_ = new Texture2D(GetContext());
    whiteTexture_->SetNumLevels(1);
    whiteTexture_->SetFilterMode(FILTER_NEAREST);
    const unsigned char white[4] = {255, 255, 255, 255};
    if (!whiteTexture_->SetSize(1, 1, Graphics::GetRGBAFormat()) || !whiteTexture_->SetData(0, 0, 0, 1, 1, white))
    {
        URHO3D_LOGERROR("Could not make the UI's white texture; the UI is not drawn");
        renderingFailed_ = true;
        return false;
    }
    return true;
}

// Rebuilds all batches from the tree on every call and draws them in order. Element changes
// therefore need no invalidation here.
void UI::Render(bool resetRenderTargets)
{
    Graphics* graphics = GetSubsystem<Graphics>();
    if (!graphics || !graphics->IsInitialized())
        return;
    ResizeRoot();
    batches_.clear();
    vertexData_.clear();
    GetBatches(batches_, vertexData_);
    if (batches_.empty() || !InitializeRendering())
        return;

    // Vertex data is a flat list of floats, UI_VERTEX_SIZE of them per vertex. That layout must
    // match the element mask below.
    const unsigned vertexCount = static_cast<unsigned>(vertexData_.size() / UI_VERTEX_SIZE);
    const unsigned elementMask = MASK_POSITION | MASK_COLOR | MASK_TEXCOORD1;
    // The buffer grows but does not shrink: 300 vertices allocate 1024, a later 900 reuse them,
    // and 1500 make it 1500.
    if (vertexBuffer_->GetVertexCount() < vertexCount || vertexBuffer_->GetElementMask() != elementMask)
    {
        if (!vertexBuffer_->SetSize(std::max(vertexCount, 1024u), elementMask, true))
            return;
    }
    if (!vertexBuffer_->SetDataRange(vertexData_.data(), 0, vertexCount, true))
        return;

    if (resetRenderTargets)
        graphics->ResetRenderTargets();
    // Read after the possible reset of the render targets, so viewport and screen size belong to
    // the target that is really drawn to.
    const IntVector2 size = graphics->GetRenderTargetDimensions();
    graphics->SetViewport(IntRect(0, 0, size.x_, size.y_));
    graphics->SetColorWrite(true);
    graphics->SetCullMode(CULL_NONE);
    // Order alone decides what covers what, so depth is neither tested nor written and the scene's
    // depth values stay untouched.
    graphics->SetDepthTest(CMP_ALWAYS);
    graphics->SetDepthWrite(false);
    graphics->SetFillMode(FILL_SOLID);
    graphics->SetStencilTest(false);
    graphics->SetClipPlane(false);
    graphics->SetShaders(vertexShader_, pixelShader_);
    // Set after the shaders are bound, since parameters go to the shaders in use.
    graphics->SetShaderParameter(StringHash("UIScreenSize"), Vector2(static_cast<float>(size.x_), static_cast<float>(size.y_)));
    graphics->SetIndexBuffer(nullptr);
    graphics->SetVertexBuffer(vertexBuffer_);

    for (const UIBatch& batch : batches_)
    {
        if (batch.vertexEnd_ <= batch.vertexStart_)
            continue;
        graphics->SetBlendMode(batch.blendMode_);
        graphics->SetScissorTest(true, batch.scissor_);
        graphics->SetTexture(0, batch.texture_ ? batch.texture_ : whiteTexture_.Get());
        // Batch bounds count floats while Draw counts vertices, hence the divisions: a batch
        // starting at float 6 * UI_VERTEX_SIZE starts at vertex 6.
        graphics->Draw(TRIANGLE_LIST, batch.vertexStart_ / UI_VERTEX_SIZE,
            (batch.vertexEnd_ - batch.vertexStart_) / UI_VERTEX_SIZE);
    }
    // Scissor and texture are reset so that the last batch does not affect what is rendered next.
    graphics->SetScissorTest(false);
    graphics->SetTexture(0, nullptr);
}

// Looks for a resource font first and a system font second, and keeps the result for later calls.
// The attempt is made once per face: after a failure the answer stays null, so callers must handle
// null, and the error is logged only once.
Font* UI::GetFallbackFont(bool monospace)
{
    const int index = monospace ? 1 : 0;
    if (!fallbackTried_[index])
    {
        fallbackTried_[index] = true;
        ResourceCache* cache = GetSubsystem<ResourceCache>();
        if (cache && cache->Exists(RESOURCE_FONTS[index]))
            fallbackFonts_[index] = cache->GetResource<Font>(RESOURCE_FONTS[index]);
        if (!fallbackFonts_[index])
        {
            SharedPtr<Font> font(new Font(GetContext()));
            if (font->LoadFile(SYSTEM_FONTS[index]))
            {
                font->SetName(SYSTEM_FONTS[index]);
                fallbackFonts_[index] = font;
                URHO3D_LOGINFO(String("Using the system font ") + SYSTEM_FONTS[index] + " where a font is missing");
            }
            else
                URHO3D_LOGERROR(String("Could not load the fallback font ") + SYSTEM_FONTS[index]);
        }
    }
    return fallbackFonts_[index];
}

}
