#pragma once

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/MathDefs.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/resource/XMLElement.h"
#include "engine/ui/UIBatch.h"

#include <vector>

namespace Urho3D
{

class Cursor;
class XMLFile;

enum HorizontalAlignment
{
    HA_LEFT = 0,
    HA_CENTER,
    HA_RIGHT,
    HA_CUSTOM
};

enum VerticalAlignment
{
    VA_TOP = 0,
    VA_CENTER,
    VA_BOTTOM,
    VA_CUSTOM
};

enum Corner
{
    C_TOPLEFT = 0,
    C_TOPRIGHT,
    C_BOTTOMLEFT,
    C_BOTTOMRIGHT,
    MAX_UIELEMENT_CORNERS
};

enum Orientation
{
    O_HORIZONTAL = 0,
    O_VERTICAL
};

enum FocusMode
{
    /// Clicks pass focus on to the nearest ancestor that takes it.
    FM_NOTFOCUSABLE = 0,
    /// A click clears the focus.
    FM_RESETFOCUS,
    FM_FOCUSABLE,
    /// Focusable, and Escape gives the focus up.
    FM_FOCUSABLE_DEFOCUSABLE
};

enum LayoutMode
{
    LM_FREE = 0,
    LM_HORIZONTAL,
    LM_VERTICAL
};

/// Base of the UI elements: a rectangle in its parent with alignment, colour, opacity, visibility,
/// children and optional automatic layout of them. Draws nothing itself.
class UIElement : public Object
{
    URHO3D_OBJECT(UIElement, Object);

public:
    explicit UIElement(Context* context);
    ~UIElement() override;

    /// Registers the factories of every element type by name.
    static void RegisterObject(Context* context);

    /// Applies a style (when a style file is given), the "attribute" children and the "element" children of
    /// a layout element. Unknown attributes and child types are logged and skipped.
    virtual bool LoadXML(const XMLElement& source, XMLFile* styleFile = nullptr);
    /// Creates (or, for "internal" children, finds) and loads one child element.
    UIElement* LoadChildXML(const XMLElement& childElem, XMLFile* styleFile);
    /// Sets one attribute by its layout name ("Position", "Size", ...); false when the name is unknown.
    virtual bool SetAttribute(const String& name, const String& value);

    /// Style by name from a style file, or from the default style up the tree when none is given.
    bool SetStyle(const String& styleName, XMLFile* file = nullptr);
    /// Applies one style element, first its base style ("style" attribute).
    bool SetStyle(const XMLElement& element);
    /// The style named like the element's type.
    bool SetStyleAuto(XMLFile* file = nullptr);
    void SetDefaultStyle(XMLFile* style);
    /// The default style of this element or the nearest ancestor that has one.
    XMLFile* GetDefaultStyle(bool recursiveUp = true) const;
    const String& GetAppliedStyle() const { return appliedStyle_; }

    virtual void Update(float timeStep);
    virtual void GetBatches(std::vector<UIBatch>& batches, std::vector<float>& vertexData, const IntRect& currentScissor);
    /// Element under the cursor; `position` is in element coordinates.
    virtual void OnHover(const IntVector2& position, const IntVector2& screenPosition, int buttons, int qualifiers,
        Cursor* cursor);
    virtual void OnClickBegin(const IntVector2& position, const IntVector2& screenPosition, int button, int buttons,
        int qualifiers, Cursor* cursor);
    virtual void OnClickEnd(const IntVector2& position, const IntVector2& screenPosition, int button, int buttons,
        int qualifiers, Cursor* cursor, UIElement* endElement);
    virtual void OnDragBegin(const IntVector2& position, const IntVector2& screenPosition, int buttons, int qualifiers,
        Cursor* cursor);
    virtual void OnDragMove(const IntVector2& position, const IntVector2& screenPosition, const IntVector2& deltaPos,
        int buttons, int qualifiers, Cursor* cursor);
    virtual void OnDragEnd(const IntVector2& position, const IntVector2& screenPosition, int buttons, int qualifiers,
        Cursor* cursor);
    virtual void OnWheel(int delta, int buttons, int qualifiers);
    virtual void OnKey(int key, int buttons, int qualifiers);
    virtual void OnTextInput(const String& text);
    virtual void OnResize(const IntVector2& newSize, const IntVector2& delta);
    virtual void OnFocusChanged(bool /*focused*/) {}

    virtual IntVector2 ScreenToElement(const IntVector2& screenPosition);
    virtual IntVector2 ElementToScreen(const IntVector2& position);
    bool IsInside(IntVector2 position, bool isScreen);
    /// Inside the element or, for elements that do not clip, inside one of its children.
    bool IsInsideCombined(IntVector2 position, bool isScreen);
    IntRect GetCombinedScreenRect();

    void SetName(const String& name) { name_ = name; }
    void SetPosition(const IntVector2& position);
    void SetPosition(int x, int y) { SetPosition(IntVector2(x, y)); }
    void SetSize(const IntVector2& size);
    void SetSize(int width, int height) { SetSize(IntVector2(width, height)); }
    void SetWidth(int width) { SetSize(IntVector2(width, size_.y_)); }
    void SetHeight(int height) { SetSize(IntVector2(size_.x_, height)); }
    void SetMinSize(const IntVector2& minSize);
    void SetMinSize(int width, int height) { SetMinSize(IntVector2(width, height)); }
    void SetMinWidth(int width) { SetMinSize(IntVector2(width, minSize_.y_)); }
    void SetMinHeight(int height) { SetMinSize(IntVector2(minSize_.x_, height)); }
    void SetMaxSize(const IntVector2& maxSize);
    void SetMaxSize(int width, int height) { SetMaxSize(IntVector2(width, height)); }
    void SetMaxWidth(int width) { SetMaxSize(IntVector2(width, maxSize_.y_)); }
    void SetMaxHeight(int height) { SetMaxSize(IntVector2(maxSize_.x_, height)); }
    void SetFixedSize(const IntVector2& size);
    void SetFixedSize(int width, int height) { SetFixedSize(IntVector2(width, height)); }
    void SetFixedWidth(int width);
    void SetFixedHeight(int height);
    void SetAlignment(HorizontalAlignment hAlign, VerticalAlignment vAlign);
    void SetHorizontalAlignment(HorizontalAlignment align);
    void SetVerticalAlignment(VerticalAlignment align);
    void SetClipBorder(const IntRect& rect) { clipBorder_ = rect; }
    void SetColor(const Color& color);
    void SetColor(Corner corner, const Color& color);
    void SetPriority(int priority);
    void SetOpacity(float opacity) { opacity_ = Clamp(opacity, 0.0f, 1.0f); }
    void SetUseDerivedOpacity(bool enable) { useDerivedOpacity_ = enable; }
    void SetBringToFront(bool enable) { bringToFront_ = enable; }
    void SetBringToBack(bool enable) { bringToBack_ = enable; }
    void SetClipChildren(bool enable) { clipChildren_ = enable; }
    void SetSortChildren(bool enable) { sortChildren_ = enable; }
    void SetEnabled(bool enable) { enabled_ = enable; }
    void SetEnabledRecursive(bool enable);
    void SetEditable(bool enable) { editable_ = enable; }
    void SetFocusMode(FocusMode mode) { focusMode_ = mode; }
    /// Gives or takes the UI focus (needs a focusable element in the UI tree).
    void SetFocus(bool enable);
    void SetSelected(bool enable) { selected_ = enable; }
    void SetVisible(bool enable);
    void SetHovering(bool enable) { hovering_ = enable; }
    void SetInternal(bool enable) { internal_ = enable; }
    void SetLayout(LayoutMode mode, int spacing = 0, const IntRect& border = IntRect::ZERO);
    void SetLayoutMode(LayoutMode mode);
    void SetLayoutSpacing(int spacing);
    void SetLayoutBorder(const IntRect& border);
    void SetVar(StringHash key, const Variant& value) { vars_[key] = value; }
    /// Arranges the children along the layout axis; the element grows to fit their minimum sizes.
    void UpdateLayout();
    void DisableLayoutUpdate() { ++layoutUpdateLock_; }
    void EnableLayoutUpdate();
    /// Raises the element's top-level ancestor (or itself) above its siblings.
    void BringToFront();

    UIElement* CreateChild(StringHash type, const String& name = String::EMPTY, unsigned index = M_MAX_UNSIGNED);
    template <class T> T* CreateChild(const String& name = String::EMPTY, unsigned index = M_MAX_UNSIGNED)
    {
        return static_cast<T*>(CreateChild(T::GetTypeStatic(), name, index));
    }
    void AddChild(UIElement* element);
    void InsertChild(unsigned index, UIElement* element);
    void RemoveChild(UIElement* element, unsigned index = 0);
    void RemoveChildAtIndex(unsigned index);
    void RemoveAllChildren();
    /// Detaches from the parent (which may release the element).
    void Remove();
    unsigned FindChild(UIElement* element) const;
    void SetParent(UIElement* parent, unsigned index = M_MAX_UNSIGNED);

    const String& GetName() const { return name_; }
    const IntVector2& GetPosition() const { return position_; }
    const IntVector2& GetSize() const { return size_; }
    int GetWidth() const { return size_.x_; }
    int GetHeight() const { return size_.y_; }
    const IntVector2& GetMinSize() const { return minSize_; }
    int GetMinWidth() const { return minSize_.x_; }
    int GetMinHeight() const { return minSize_.y_; }
    const IntVector2& GetMaxSize() const { return maxSize_; }
    int GetMaxWidth() const { return maxSize_.x_; }
    int GetMaxHeight() const { return maxSize_.y_; }
    bool IsFixedSize() const { return minSize_ == maxSize_; }
    bool IsFixedWidth() const { return minSize_.x_ == maxSize_.x_; }
    bool IsFixedHeight() const { return minSize_.y_ == maxSize_.y_; }
    /// Minimum size including what the element's own layout needs.
    IntVector2 GetEffectiveMinSize() const;
    HorizontalAlignment GetHorizontalAlignment() const { return horizontalAlignment_; }
    VerticalAlignment GetVerticalAlignment() const { return verticalAlignment_; }
    const IntRect& GetClipBorder() const { return clipBorder_; }
    const Color& GetColor(Corner corner) const { return colors_[corner]; }
    const Color& GetColor() const { return colors_[C_TOPLEFT]; }
    bool HasColorGradient() const { return colorGradient_; }
    int GetPriority() const { return priority_; }
    float GetOpacity() const { return opacity_; }
    float GetDerivedOpacity() const;
    /// The top-left colour with the derived opacity applied.
    Color GetDerivedColor() const;
    bool GetBringToFront() const { return bringToFront_; }
    bool GetBringToBack() const { return bringToBack_; }
    bool GetClipChildren() const { return clipChildren_; }
    bool GetSortChildren() const { return sortChildren_; }
    bool IsEnabled() const { return enabled_; }
    bool IsEditable() const { return editable_; }
    bool IsSelected() const { return selected_; }
    bool HasFocus() const;
    bool IsVisible() const { return visible_; }
    /// Visible and every ancestor visible.
    bool IsVisibleEffective() const;
    bool IsHovering() const { return hovering_; }
    bool IsInternal() const { return internal_; }
    FocusMode GetFocusMode() const { return focusMode_; }
    LayoutMode GetLayoutMode() const { return layoutMode_; }
    int GetLayoutSpacing() const { return layoutSpacing_; }
    const IntRect& GetLayoutBorder() const { return layoutBorder_; }
    unsigned GetNumChildren(bool recursive = false) const;
    UIElement* GetChild(unsigned index) const;
    /// First child of that name; with recursive also deeper descendants, breadth by child order.
    UIElement* GetChild(const String& name, bool recursive = false) const;
    const std::vector<SharedPtr<UIElement>>& GetChildren() const { return children_; }
    void GetChildren(std::vector<UIElement*>& dest, bool recursive = false) const;
    UIElement* GetParent() const { return parent_; }
    UIElement* GetRoot() const;
    bool IsChildOf(UIElement* element) const;
    IntVector2 GetScreenPosition() const;
    const Variant& GetVar(StringHash key) const;
    const VariantMap& GetVars() const { return vars_; }
    /// Children in drawing order (stable by priority).
    std::vector<UIElement*> GetSortedChildren() const;

protected:
    virtual void OnPositionSet() {}
    /// Sends an event from this element with "Element" set to it.
    void SendElementEvent(StringHash eventType);

    String name_;
    std::vector<SharedPtr<UIElement>> children_;
    UIElement* parent_{};
    IntRect clipBorder_;
    Color colors_[MAX_UIELEMENT_CORNERS];
    VariantMap vars_;
    SharedPtr<XMLFile> defaultStyle_;
    String appliedStyle_;
    int priority_{};
    bool bringToFront_{};
    bool bringToBack_{true};
    bool clipChildren_{};
    bool sortChildren_{true};
    bool useDerivedOpacity_{true};
    bool enabled_{};
    bool editable_{true};
    bool selected_{};
    bool visible_{true};
    bool hovering_{};
    bool internal_{};
    bool colorGradient_{};
    FocusMode focusMode_{FM_NOTFOCUSABLE};

private:
    IntVector2 GetParentSize() const;
    void CalculateLayout(bool horizontal);

    IntVector2 position_;
    IntVector2 size_;
    IntVector2 minSize_;
    IntVector2 maxSize_{M_MAX_INT, M_MAX_INT};
    IntVector2 layoutMinSize_;
    HorizontalAlignment horizontalAlignment_{HA_LEFT};
    VerticalAlignment verticalAlignment_{VA_TOP};
    float opacity_{1.0f};
    LayoutMode layoutMode_{LM_FREE};
    int layoutSpacing_{};
    IntRect layoutBorder_;
    int layoutUpdateLock_{};
    unsigned nextInternalChild_{};
    bool updatingLayout_{};
};

/// Parses "Left"/"Center"/"Right"/"Custom" (any case); left for anything else.
HorizontalAlignment ParseHorizontalAlignment(const String& value);
VerticalAlignment ParseVerticalAlignment(const String& value);
/// Parses a blend mode name ("alpha", "add", ...).
BlendMode ParseBlendMode(const String& value);
/// The resource name of a "Type;Name" reference text, or the text itself without a ';'.
String ParseResourceRefName(const String& value);

}
