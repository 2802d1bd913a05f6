/*
 * Declares a BorderImage that the user can drag about and resize. Setters, or SetAttribute by
 * name, say what is allowed; the drag handlers then share dragMode_ and the dragBegin values,
 * which OnDragBegin has to fill before OnDragMove uses them.
 */
#pragma once

#include "engine/ui/BorderImage.h"

namespace Urho3D
{

// One value per edge and corner, because each moves a different set of sides; the resizing ones
// run clockwise from the top left.
enum WindowDragMode
{
    DRAG_NONE = 0,
    DRAG_MOVE,
    DRAG_RESIZE_TOPLEFT,
    DRAG_RESIZE_TOP,
    DRAG_RESIZE_TOPRIGHT,
    DRAG_RESIZE_RIGHT,
    DRAG_RESIZE_BOTTOMRIGHT,
    DRAG_RESIZE_BOTTOM,
    DRAG_RESIZE_BOTTOMLEFT,
    DRAG_RESIZE_LEFT
};

/// A panel that comes to the front when clicked and, when allowed, can be dragged and resized at its edges.
class Window : public BorderImage
{
    URHO3D_OBJECT(Window, BorderImage);

public:
    explicit Window(Context* context);
    ~Window() override;

    static void RegisterObject(Context* context);

    bool SetAttribute(const String& name, const String& value) override;
    void OnDragBegin(const IntVector2& position, const IntVector2& screenPosition, int buttons, int qualifiers,
        Cursor* cursor) override;
    void OnDragMove(const IntVector2& position, const IntVector2& screenPosition, const IntVector2& deltaPos,
        int buttons, int qualifiers, Cursor* cursor) override;
    void OnDragEnd(const IntVector2& position, const IntVector2& screenPosition, int buttons, int qualifiers,
        Cursor* cursor) override;

    void SetMovable(bool enable) { movable_ = enable; }
    void SetResizable(bool enable) { resizable_ = enable; }
    void SetFixedWidthResizing(bool enable) { fixedWidthResizing_ = enable; }
    void SetFixedHeightResizing(bool enable) { fixedHeightResizing_ = enable; }
    /// Widths of the edges that resize.
    void SetResizeBorder(const IntRect& rect) { resizeBorder_ = rect; }
    void SetModal(bool enable) { modal_ = enable; }

    bool IsMovable() const { return movable_; }
    bool IsResizable() const { return resizable_; }
    bool GetFixedWidthResizing() const { return fixedWidthResizing_; }
    bool GetFixedHeightResizing() const { return fixedHeightResizing_; }
    const IntRect& GetResizeBorder() const { return resizeBorder_; }
    bool IsModal() const { return modal_; }
    // The mode of the drag under way, DRAG_NONE between drags. The private overload works out the
    // mode for a point and changes nothing.
    WindowDragMode GetDragMode() const { return dragMode_; }

private:
    WindowDragMode GetDragMode(const IntVector2& position) const;

    IntRect resizeBorder_{4, 4, 4, 4};
    WindowDragMode dragMode_{DRAG_NONE};
    // In screen coordinates, so that moving the window under the cursor doesn't alter the distance
    // measured from it.
    IntVector2 dragBeginCursor_;
    IntVector2 dragBeginPosition_;
    IntVector2 dragBeginSize_;
    bool movable_{};
    bool resizable_{};
    // Keeps the width during a resize drag. The side edges still give a resize mode, and a corner
    // still changes the height.
    bool fixedWidthResizing_{};
    bool fixedHeightResizing_{};
    bool modal_{};
};

}
