/*
 * Turns mouse drags on a panel into moves and resizes. OnDragBegin picks a mode from where in the
 * panel the drag began and stores the cursor, position and size of that moment. OnDragMove works
 * out the new geometry from these stored values and the current cursor, and OnDragEnd clears the
 * mode, after which further moves are ignored.
 */
#include "engine/ui/Window.h"

#include "engine/core/Context.h"
#include "engine/core/StringUtils.h"
#include "engine/ui/UIAttributeValue.h"

namespace Urho3D
{

// The three flags are inherited, so they are assigned in the body; a base class's members can't
// stand in the initializer list.
Window::Window(Context* context) :
    BorderImage(context)
{
    enabled_ = true;
    bringToFront_ = true;
    clipChildren_ = true;
}

Window::~Window() = default;

void Window::RegisterObject(Context* context)
{
    context->RegisterFactory<Window>();
}

// Names not matched here go on to BorderImage, whose result tells the caller whether the attribute
// was known.
bool Window::SetAttribute(const String& name, const String& value)
{
    if (name == "Is Movable")
        SetMovable(ToBool(value));
    else if (name == "Is Resizable")
        SetResizable(ToBool(value));
    else if (name == "Fixed Width Resizing")
        SetFixedWidthResizing(ToBool(value));
    else if (name == "Fixed Height Resizing")
        SetFixedHeightResizing(ToBool(value));
    else if (name == "Resize Border")
        SetResizeBorder(ToUIIntRect(value));
    else if (name == "Is Modal")
        SetModal(ToBool(value));
    else
        return BorderImage::SetAttribute(name, value);
    return true;
}

// The position counts from the window's own corner. With a size of 200 by 100 and borders of 4, x
// from 0 to 3 is the left edge and x from 196 the right, so (2, 50) resizes left and (2, 2) top
// left. Points inside the borders fall through to moving.
WindowDragMode Window::GetDragMode(const IntVector2& position) const
{
    if (resizable_)
    {
        const IntVector2& size = GetSize();
        const bool left = position.x_ < resizeBorder_.left_;
        const bool right = position.x_ >= size.x_ - resizeBorder_.right_;
        const bool top = position.y_ < resizeBorder_.top_;
        const bool bottom = position.y_ >= size.y_ - resizeBorder_.bottom_;
        // Corners come before edges, because a point in a corner passes both edge tests as well.
        if (top && left)
            return DRAG_RESIZE_TOPLEFT;
        if (top && right)
            return DRAG_RESIZE_TOPRIGHT;
        if (bottom && left)
            return DRAG_RESIZE_BOTTOMLEFT;
        if (bottom && right)
            return DRAG_RESIZE_BOTTOMRIGHT;
        if (top)
            return DRAG_RESIZE_TOP;
        if (bottom)
            return DRAG_RESIZE_BOTTOM;
        if (left)
            return DRAG_RESIZE_LEFT;
        if (right)
            return DRAG_RESIZE_RIGHT;
    }
    return movable_ ? DRAG_MOVE : DRAG_NONE;
}

void Window::OnDragBegin(const IntVector2& position, const IntVector2& screenPosition, int, int, Cursor*)
{
    dragMode_ = GetDragMode(position);
    dragBeginCursor_ = screenPosition;
    dragBeginPosition_ = GetPosition();
    dragBeginSize_ = GetSize();
}

void Window::OnDragMove(const IntVector2&, const IntVector2& screenPosition, const IntVector2&, int, int, Cursor*)
{
    if (dragMode_ == DRAG_NONE)
        return;
    // The distance since the drag began, not since the last move, so a size held at a limit leaves
    // no error behind when the cursor comes back.
    const IntVector2 delta = screenPosition - dragBeginCursor_;
    if (dragMode_ == DRAG_MOVE)
    {
        SetPosition(dragBeginPosition_ + delta);
        return;
    }

    IntVector2 position = dragBeginPosition_;
    IntVector2 size = dragBeginSize_;
    const bool moveLeft = dragMode_ == DRAG_RESIZE_TOPLEFT || dragMode_ == DRAG_RESIZE_LEFT ||
        dragMode_ == DRAG_RESIZE_BOTTOMLEFT;
    const bool moveTop = dragMode_ == DRAG_RESIZE_TOPLEFT || dragMode_ == DRAG_RESIZE_TOP ||
        dragMode_ == DRAG_RESIZE_TOPRIGHT;
    const bool growRight = dragMode_ == DRAG_RESIZE_TOPRIGHT || dragMode_ == DRAG_RESIZE_RIGHT ||
        dragMode_ == DRAG_RESIZE_BOTTOMRIGHT;
    const bool growBottom = dragMode_ == DRAG_RESIZE_BOTTOMLEFT || dragMode_ == DRAG_RESIZE_BOTTOM ||
        dragMode_ == DRAG_RESIZE_BOTTOMRIGHT;
    if (!fixedWidthResizing_)
    {
        if (moveLeft)
            size.x_ -= delta.x_;
        else if (growRight)
            size.x_ += delta.x_;
    }
    if (!fixedHeightResizing_)
    {
        if (moveTop)
            size.y_ -= delta.y_;
        else if (growBottom)
            size.y_ += delta.y_;
    }
    // Has to come before the position is worked out, since GetSize() then gives the size really
    // reached. Example: x 50, width 100, minimum 40, left edge dragged right by 80. The width
    // asked for is 20, the result 40, so x becomes 50 + 60 = 110 and the right edge stays at 150.
    SetSize(size);
    // The edge opposite to the dragged one stays where it was, also when the size hit a limit.
    if (moveLeft && !fixedWidthResizing_)
        position.x_ += dragBeginSize_.x_ - GetSize().x_;
    if (moveTop && !fixedHeightResizing_)
        position.y_ += dragBeginSize_.y_ - GetSize().y_;
    SetPosition(position);
}

void Window::OnDragEnd(const IntVector2&, const IntVector2&, int, int, Cursor*)
{
    dragMode_ = DRAG_NONE;
}

}
