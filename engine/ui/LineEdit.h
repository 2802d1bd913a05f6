#pragma once

#include "engine/ui/BorderImage.h"

#include <vector>

namespace Urho3D
{

class Text;

/// A single-line text field: typing ("TextInput") inserts at the cursor, Backspace/Delete remove, the arrow
/// keys, Home and End move the cursor, Enter sends "TextFinished". Edits while focused.
class LineEdit : public BorderImage
{
    URHO3D_OBJECT(LineEdit, BorderImage);

public:
    explicit LineEdit(Context* context);
    ~LineEdit() override;

    static void RegisterObject(Context* context);

    bool SetAttribute(const String& name, const String& value) override;
    void Update(float timeStep) override;
    void GetBatches(std::vector<UIBatch>& batches, std::vector<float>& vertexData, const IntRect& currentScissor) override;
    void OnClickBegin(const IntVector2& position, const IntVector2& screenPosition, int button, int buttons,
        int qualifiers, Cursor* cursor) override;
    void OnKey(int key, int buttons, int qualifiers) override;
    void OnTextInput(const String& text) override;
    void OnResize(const IntVector2& newSize, const IntVector2& delta) override;
    void OnFocusChanged(bool focused) override;

    void SetText(const String& text);
    /// In characters, 0 to the length.
    void SetCursorPosition(unsigned position);
    void SetCursorBlinkRate(float rate) { cursorBlinkRate_ = std::max(rate, 0.0f); }
    /// Maximum number of characters; 0 for no limit.
    void SetMaxLength(unsigned length);
    /// A character shown in place of every character (passwords); 0 shows the text.
    void SetEchoCharacter(unsigned c);
    void SetCursorMovable(bool enable) { cursorMovable_ = enable; }
    void SetTextSelectable(bool enable) { textSelectable_ = enable; }
    void SetTextCopyable(bool enable) { textCopyable_ = enable; }

    const String& GetText() const { return line_; }
    unsigned GetCursorPosition() const { return cursorPosition_; }
    float GetCursorBlinkRate() const { return cursorBlinkRate_; }
    unsigned GetMaxLength() const { return maxLength_; }
    unsigned GetEchoCharacter() const { return echoCharacter_; }
    bool IsCursorMovable() const { return cursorMovable_; }
    bool IsTextSelectable() const { return textSelectable_; }
    bool IsTextCopyable() const { return textCopyable_; }
    Text* GetTextElement() const { return text_; }
    BorderImage* GetCursor() const { return cursor_; }

private:
    void UpdateText();
    void UpdateCursor();
    void SetLine(const std::vector<unsigned>& codepoints);

    SharedPtr<Text> text_;
    SharedPtr<BorderImage> cursor_;
    String line_;
    std::vector<unsigned> codepoints_;
    unsigned cursorPosition_{};
    unsigned maxLength_{};
    unsigned echoCharacter_{};
    float cursorBlinkRate_{1.0f};
    float cursorBlinkTimer_{};
    int scroll_{};
    bool cursorMovable_{true};
    bool textSelectable_{true};
    bool textCopyable_{true};
};

}
