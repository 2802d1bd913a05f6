#pragma once

#include "engine/ui/Font.h"
#include "engine/ui/UIElement.h"

#include <vector>

namespace Urho3D
{

enum TextEffect
{
    TE_NONE = 0,
    TE_SHADOW,
    TE_STROKE
};

/// Unicode code points of UTF-8 text; bytes that are no valid UTF-8 are taken one by one.
std::vector<unsigned> DecodeUTF8(const String& text);
String EncodeUTF8(const std::vector<unsigned>& codepoints);

/// Static text in one or more rows, sized to the text unless word wrapping inside a given width.
class Text : public UIElement
{
    URHO3D_OBJECT(Text, UIElement);

public:
    explicit Text(Context* context);
    ~Text() override;

    static void RegisterObject(Context* context);

    bool SetAttribute(const String& name, const String& value) override;
    void GetBatches(std::vector<UIBatch>& batches, std::vector<float>& vertexData, const IntRect& currentScissor) override;
    void OnResize(const IntVector2& newSize, const IntVector2& delta) override;

    /// Font resource by name; a font that is not there falls back to the system's DejaVu font (logged).
    bool SetFont(const String& fontName, float size = DEFAULT_FONT_SIZE);
    bool SetFont(Font* font, float size = DEFAULT_FONT_SIZE);
    bool SetFontSize(float size);
    void SetText(const String& text);
    void SetTextAlignment(HorizontalAlignment align);
    void SetRowSpacing(float spacing);
    void SetWordwrap(bool enable);
    void SetTextEffect(TextEffect effect) { textEffect_ = effect; }
    void SetEffectColor(const Color& color) { effectColor_ = color; }

    Font* GetFont() const { return font_; }
    float GetFontSize() const { return fontSize_; }
    const String& GetText() const { return text_; }
    HorizontalAlignment GetTextAlignment() const { return textAlignment_; }
    float GetRowSpacing() const { return rowSpacing_; }
    bool GetWordwrap() const { return wordWrap_; }
    TextEffect GetTextEffect() const { return textEffect_; }
    const Color& GetEffectColor() const { return effectColor_; }
    int GetRowHeight() const { return rowHeight_; }
    unsigned GetNumRows() const { return static_cast<unsigned>(rowWidths_.size()); }
    unsigned GetNumChars() const { return static_cast<unsigned>(unicode_.size()); }
    int GetRowWidth(unsigned index) const { return index < rowWidths_.size() ? rowWidths_[index] : 0; }
    /// Top-left of a character cell in element coordinates; the index after the last gives the end.
    IntVector2 GetCharPosition(unsigned index);
    /// The face the text is drawn with, or null without a usable font.
    FontFace* GetFontFace();

private:
    void UpdateText();
    float Advance(FontFace* face, unsigned index) const;

    SharedPtr<Font> font_;
    float fontSize_{DEFAULT_FONT_SIZE};
    String text_;
    std::vector<unsigned> unicode_;
    HorizontalAlignment textAlignment_{HA_LEFT};
    float rowSpacing_{1.0f};
    bool wordWrap_{};
    TextEffect textEffect_{TE_NONE};
    Color effectColor_{Color::BLACK};
    int rowHeight_{};
    std::vector<std::vector<unsigned>> rows_;
    std::vector<int> rowWidths_;
    std::vector<Vector2> charPositions_;
    bool updating_{};
};

}
