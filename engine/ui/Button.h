/*
 * Adds a held state to the bordered image, along with the offsets that display it and the timing
 * that repeats it. The click handlers change the state, Update reads it to repeat the press event,
 * and GetBatches reads it to choose the part of the texture to draw. Image offsets are in texture
 * pixels, whereas the child offset moves child elements on screen.
 */
#pragma once

#include "engine/ui/BorderImage.h"

namespace Urho3D
{

/// A push button: "Pressed" when clicked, "Released" when the click ends, optionally repeating while held.
class Button : public BorderImage
{
    URHO3D_OBJECT(Button, BorderImage);

public:
    explicit Button(Context* context);
    ~Button() override;

    static void RegisterObject(Context* context);

    bool SetAttribute(const String& name, const String& value) override;
    void Update(float timeStep) override;
    void GetBatches(std::vector<UIBatch>& batches, std::vector<float>& vertexData, const IntRect& currentScissor) override;
    void OnClickBegin(const IntVector2& position, const IntVector2& screenPosition, int button, int buttons,
        int qualifiers, Cursor* cursor) override;
    void OnClickEnd(const IntVector2& position, const IntVector2& screenPosition, int button, int buttons,
        int qualifiers, Cursor* cursor, UIElement* endElement) override;

    void SetPressedOffset(const IntVector2& offset) { pressedOffset_ = offset; }
    void SetPressedOffset(int x, int y) { pressedOffset_ = IntVector2(x, y); }
    void SetDisabledOffset(const IntVector2& offset) { disabledOffset_ = offset; }
    void SetPressedChildOffset(const IntVector2& offset) { pressedChildOffset_ = offset; }
    /// Seconds before repeating and repeats per second while held; 0 rate for none.
    void SetRepeat(float delay, float rate);

    bool IsPressed() const { return pressed_; }
    const IntVector2& GetPressedOffset() const { return pressedOffset_; }
    const IntVector2& GetDisabledOffset() const { return disabledOffset_; }
    const IntVector2& GetPressedChildOffset() const { return pressedChildOffset_; }
    float GetRepeatDelay() const { return repeatDelay_; }
    float GetRepeatRate() const { return repeatRate_; }

protected:
    // Does nothing if the state is unchanged; otherwise shifts the children by the child offset,
    // or back again.
    void SetPressed(bool enable);

    IntVector2 pressedOffset_;
    IntVector2 disabledOffset_;
    // Added to child positions on press and subtracted on release, so it must keep its value in
    // between for the children to return to their places.
    IntVector2 pressedChildOffset_;
    float repeatDelay_{1.0f};
    float repeatRate_{};
    // Seconds until the next repeat; loaded with the delay at each press.
    float repeatTimer_{};
    bool pressed_{};
};

}
