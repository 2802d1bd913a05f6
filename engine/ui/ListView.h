/*
 * Keeps the state of a list widget: a content element held by shared pointer, a scroll offset, and
 * the selection as a vector of item indices. Items can be addressed by index or by element
 * pointer, with M_MAX_UNSIGNED standing for no item. The option setters written inline only store
 * their value, so they do not touch the selection or the scroll offset. Input reaches the list
 * through the wheel, key and resize overrides and the two mouse click handlers.
 */
#pragma once

#include "engine/core/Timer.h"
#include "engine/ui/BorderImage.h"

#include <vector>

namespace Urho3D
{

// The values run 0, 1, 2 from the explicit zero. A new list starts with HM_FOCUS.
enum HighlightMode
{
    HM_NEVER = 0,
    HM_FOCUS,
    HM_ALWAYS
};

/// A vertical list of items (any elements) in a clipped, wheel-scrolled view; clicking an item selects it.
class ListView : public BorderImage
{
    URHO3D_OBJECT(ListView, BorderImage);

public:
    explicit ListView(Context* context);
    ~ListView() override;

    static void RegisterObject(Context* context);

    bool SetAttribute(const String& name, const String& value) override;
    void GetBatches(std::vector<UIBatch>& batches, std::vector<float>& vertexData, const IntRect& currentScissor) override;
    void OnWheel(int delta, int buttons, int qualifiers) override;
    void OnKey(int key, int buttons, int qualifiers) override;
    void OnResize(const IntVector2& newSize, const IntVector2& delta) override;

    void AddItem(UIElement* item);
    void InsertItem(unsigned index, UIElement* item);
    void RemoveItem(UIElement* item, unsigned index = 0);
    // A literal 0 is ambiguous here, since it converts equally well to a null pointer and to
    // unsigned; write 0u to remove the first item by index.
    void RemoveItem(unsigned index);
    void RemoveAllItems();
    /// Selects one item; an index past the end clears the selection.
    void SetSelection(unsigned index);
    void SetSelections(const std::vector<unsigned>& indices);
    void AddSelection(unsigned index);
    void RemoveSelection(unsigned index);
    void ToggleSelection(unsigned index);
    void ClearSelection();
    void SetHighlightMode(HighlightMode mode) { highlightMode_ = mode; }
    // Turning this off does not trim selections_, so indices selected earlier stay until a
    // selection call changes them.
    void SetMultiselect(bool enable) { multiselect_ = enable; }
    void SetClearSelectionOnDefocus(bool enable) { clearSelectionOnDefocus_ = enable; }
    void SetSelectOnClickEnd(bool enable) { selectOnClickEnd_ = enable; }
    /// Scroll offset of the items in pixels, kept inside the content.
    void SetViewPosition(const IntVector2& position);
    // Goes through the vector overload so that both forms obey the same limits.
    void SetViewPosition(int x, int y) { SetViewPosition(IntVector2(x, y)); }
    // A step of 0 or -5 is stored as 1, so the step stays positive.
    void SetScrollStep(int step) { scrollStep_ = std::max(step, 1); }
    void EnsureItemVisibility(unsigned index);
    void EnsureItemVisibility(UIElement* item);
    void SetSelectionColor(const Color& color) { selectionColor_ = color; }

    unsigned GetNumItems() const;
    UIElement* GetItem(unsigned index) const;
    std::vector<UIElement*> GetItems() const;
    unsigned FindItem(UIElement* item) const;
    /// The first selected index, M_MAX_UNSIGNED for none.
    unsigned GetSelection() const;
    // This is the list's own vector, not a copy. Copy it before changing the selection while
    // walking the indices.
    const std::vector<unsigned>& GetSelections() const { return selections_; }
    UIElement* GetSelectedItem() const;
    std::vector<UIElement*> GetSelectedItems() const;
    bool IsSelected(unsigned index) const;
    HighlightMode GetHighlightMode() const { return highlightMode_; }
    bool GetMultiselect() const { return multiselect_; }
    bool GetClearSelectionOnDefocus() const { return clearSelectionOnDefocus_; }
    bool GetSelectOnClickEnd() const { return selectOnClickEnd_; }
    const IntVector2& GetViewPosition() const { return viewPosition_; }
    UIElement* GetContentElement() const { return contentElement_; }
    const Color& GetSelectionColor() const { return selectionColor_; }

private:
    void HandleUIMouseClick(StringHash eventType, VariantMap& eventData);
    void HandleUIMouseClickEnd(StringHash eventType, VariantMap& eventData);
    /// The index of the item the element is or lies in; M_MAX_UNSIGNED when it is none of the items.
    unsigned FindItemOf(UIElement* element) const;
    void ItemClicked(unsigned index, int button, int buttons, int qualifiers);
    void UpdateContent();
    void UpdateSelectionEffect();
    void SendSelectionEvents(const std::vector<unsigned>& previous);

    SharedPtr<UIElement> contentElement_;
    std::vector<unsigned> selections_;
    IntVector2 viewPosition_;
    Color selectionColor_{0.3f, 0.45f, 0.7f, 0.8f};
    HighlightMode highlightMode_{HM_FOCUS};
    Timer doubleClickTimer_;
    // M_MAX_UNSIGNED until an item has been recorded, so it matches no real index at the start.
    unsigned lastClickedItem_{M_MAX_UNSIGNED};
    int scrollStep_{20};
    bool multiselect_{};
    bool clearSelectionOnDefocus_{};
    bool selectOnClickEnd_{};
};

}
