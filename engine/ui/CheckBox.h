/*
 * Holds an on/off state, unchecked at first, and an offset on top of a border image. Clicks, keys,
 * attribute loading and drawing reach it through overrides of the base class, while SetChecked is
 * the entry point for code that sets the state directly.
 */
#pragma once

#include "engine/ui/BorderImage.h"

namespace Urho3D
{

/// A box toggled by clicking it; "Toggled" tells the new state.
class CheckBox : public BorderImage
{
    URHO3D_OBJECT(CheckBox, BorderImage);

public:
    explicit CheckBox(Context* context);
    ~CheckBox() override;

    static void RegisterObject(Context* context);

    bool SetAttribute(const String& name, const String& value) override;
    void GetBatches(std::vector<UIBatch>& batches, std::vector<float>& vertexData, const IntRect& currentScissor) override;
    void OnClickBegin(const IntVector2& position, const IntVector2& screenPosition, int button, int buttons,
        int qualifiers, Cursor* cursor) override;
    void OnKey(int key, int buttons, int qualifiers) override;

    void SetChecked(bool enable);
    // Both offset setters just store the value, leaving the checked state alone and sending no
    // event.
    void SetCheckedOffset(const IntVector2& offset) { checkedOffset_ = offset; }
    void SetCheckedOffset(int x, int y) { checkedOffset_ = IntVector2(x, y); }

    bool IsChecked() const { return checked_; }
    const IntVector2& GetCheckedOffset() const { return checkedOffset_; }

private:
    IntVector2 checkedOffset_;
    bool checked_{};
};

}
