/*
 * Decodes UTF-8 text to code points, lays them out in rows and emits one quad for each visible
 * glyph. Setters that affect layout end in UpdateText, which rebuilds rows_, rowWidths_ and
 * charPositions_ and resizes the element. Those arrays hold or follow indices into unicode_, so
 * the code points must be in place before the layout runs. GetCharPosition and GetBatches read the
 * finished positions, and GetFontFace supplies a fallback font when none is set.
 */
#include "engine/ui/Text.h"

#include "engine/core/Context.h"
#include "engine/core/StringUtils.h"
#include "engine/graphics/Texture2D.h"
#include "engine/io/Log.h"
#include "engine/resource/ResourceCache.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIAttributeValue.h"

#include <cmath>

namespace Urho3D
{

// Does not fail on malformed input: a byte that starts no complete sequence is returned as a code
// point of its own value.
std::vector<unsigned> DecodeUTF8(const String& text)
{
    std::vector<unsigned> result;
    const std::string& bytes = text.Std();
    for (size_t i = 0; i < bytes.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        unsigned length = 1;
        unsigned codepoint = lead;
        if (lead >= 0xf0 && lead < 0xf8)
        {
            length = 4;
            codepoint = lead & 0x07;
        }
        else if (lead >= 0xe0)
        {
            // Lead bytes 0xf8 and above also reach this branch; they start no sequence and get
            // length 1.
            length = lead < 0xf0 ? 3 : 1;
            codepoint = lead & 0x0f;
        }
        else if (lead >= 0xc0)
        {
            length = 2;
            codepoint = lead & 0x1f;
        }
        // Plain ASCII has length 1 and so counts as not valid here, but the fallback below gives
        // the same single byte. The size check keeps a sequence cut off at the end from being read
        // past the string.
        bool valid = length > 1 && i + length <= bytes.size();
        for (unsigned k = 1; valid && k < length; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xc0) != 0x80)
                valid = false;
            else
                codepoint = (codepoint << 6) | (next & 0x3f);
        }
        if (!valid)
        {
            // Only the lead byte is consumed, so the bytes after it are decoded afresh: E2 41
            // gives 0xE2 and then 0x41.
            length = 1;
            codepoint = lead;
        }
        result.push_back(codepoint);
        i += length;
    }
    return result;
}

// Chooses one to four bytes by the size of the code point: 0xE9 becomes C3 A9. A malformed byte
// that DecodeUTF8 passed through as 0xE9 therefore comes back as two bytes, not as the original
// one.
String EncodeUTF8(const std::vector<unsigned>& codepoints)
{
    std::string result;
    for (unsigned c : codepoints)
    {
        if (c < 0x80)
            result += static_cast<char>(c);
        else if (c < 0x800)
        {
            result += static_cast<char>(0xc0 | (c >> 6));
            result += static_cast<char>(0x80 | (c & 0x3f));
        }
        else if (c < 0x10000)
        {
            result += static_cast<char>(0xe0 | (c >> 12));
            result += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            result += static_cast<char>(0x80 | (c & 0x3f));
        }
        else
        {
            result += static_cast<char>(0xf0 | (c >> 18));
            result += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            result += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            result += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return String(result);
}

Text::Text(Context* context) :
    UIElement(context)
{
    // Gives even an empty text one row and an end position.
    UpdateText();
}

Text::~Text() = default;

void Text::RegisterObject(Context* context)
{
    context->RegisterFactory<Text>();
}

bool Text::SetAttribute(const String& name, const String& value)
{
    if (name == "Font")
        SetFont(ParseResourceRefName(value), fontSize_);
    else if (name == "Font Size")
        SetFontSize(ToUIFloat(value));
    else if (name == "Text")
        SetText(value);
    else if (name == "Text Alignment")
        SetTextAlignment(ParseHorizontalAlignment(value));
    else if (name == "Row Spacing")
        SetRowSpacing(ToUIFloat(value));
    else if (name == "Word Wrap")
        SetWordwrap(ToBool(value));
    else if (name == "Text Effect")
    {
        // Matching ignores case, and an unknown word turns the effect off.
        const String effect = value.ToLower();
        SetTextEffect(effect == "shadow" ? TE_SHADOW : effect == "stroke" ? TE_STROKE : TE_NONE);
    }
    else if (name == "Effect Color")
        SetEffectColor(ToColor(value));
    else
        return UIElement::SetAttribute(name, value);
    return true;
}

bool Text::SetFont(const String& fontName, float size)
{
    Font* font = nullptr;
    ResourceCache* cache = GetSubsystem<ResourceCache>();
    // Checking for existence first sends a missing font to the fallback below without asking the
    // cache to load it.
    if (cache && !fontName.Empty() && cache->Exists(fontName))
        font = cache->GetResource<Font>(fontName);
    if (!font)
    {
        UI* ui = GetSubsystem<UI>();
        const String lower = fontName.ToLower();
        const bool monospace = lower.Contains("mono") || lower.Contains("anonymous") || lower.Contains("courier");
        font = ui ? ui->GetFallbackFont(monospace) : nullptr;
        if (font && !fontName.Empty())
            URHO3D_LOGDEBUG("Font " + fontName + " not found, using " + font->GetName());
    }
    // The result is also true when a fallback was found, so it does not prove that the named font
    // was loaded.
    return SetFont(font, size);
}

// Sizes below 1 are raised to 1 here, whereas SetFontSize refuses zero and negative sizes and
// keeps the old one. A null font returns false, yet the layout may still put the fallback font in
// its place.
bool Text::SetFont(Font* font, float size)
{
    font_ = font;
    fontSize_ = std::max(size, 1.0f);
    UpdateText();
    return font != nullptr;
}

bool Text::SetFontSize(float size)
{
    if (size <= 0.0f)
        return false;
    fontSize_ = size;
    UpdateText();
    return true;
}

void Text::SetText(const String& text)
{
    text_ = text;
    // Must come before UpdateText, which lays out unicode_ and not text_.
    unicode_ = DecodeUTF8(text);
    UpdateText();
}

void Text::SetTextAlignment(HorizontalAlignment align)
{
    textAlignment_ = align;
    UpdateText();
}

void Text::SetRowSpacing(float spacing)
{
    rowSpacing_ = std::max(spacing, 0.5f);
    UpdateText();
}

void Text::SetWordwrap(bool enable)
{
    wordWrap_ = enable;
    UpdateText();
}

void Text::OnResize(const IntVector2& /*newSize*/, const IntVector2& delta)
{
    // A width change moves characters only when rows wrap or are centred or right-aligned; height
    // has no influence on the layout.
    if (delta.x_ != 0 && (wordWrap_ || textAlignment_ != HA_LEFT))
        UpdateText();
}

FontFace* Text::GetFontFace()
{
    if (!font_)
    {
        // Texts without a font (made in code, no style) still show with the fallback font.
        if (UI* ui = GetSubsystem<UI>())
            font_ = ui->GetFallbackFont(false);
    }
    return font_ ? font_->GetFace(fontSize_) : nullptr;
}

// The distance from this character to the next, including kerning with the following character of
// the text even if that one lands on another row. A missing glyph adds nothing, and the index must
// be inside unicode_.
float Text::Advance(FontFace* face, unsigned index) const
{
    const FontGlyph* glyph = face->GetGlyph(unicode_[index]);
    float advance = glyph ? glyph->advanceX_ : 0.0f;
    if (index + 1 < unicode_.size())
        advance += face->GetKerning(unicode_[index], unicode_[index + 1]);
    return advance;
}

void Text::UpdateText()
{
    // The layout resizes the element itself, and a resize that comes back through OnResize must
    // not start a second layout over half-built rows.
    if (updating_)
        return;
    updating_ = true;
    rows_.clear();
    rowWidths_.clear();
    // The extra entry is the position after the last character.
    charPositions_.assign(unicode_.size() + 1, Vector2::ZERO);

    FontFace* face = GetFontFace();
    rowHeight_ = face ? face->GetRowHeight() : 0;
    const int wrapWidth = GetSize().x_;

    auto rowWidth = [&](const std::vector<unsigned>& row) {
        float width = 0.0f;
        for (unsigned index : row)
            width += Advance(face, index);
        return width;
    };

    // Characters that are not printed (line breaks, spaces wrapped away) and the end position sit at the
    // end of the row they close.
    std::vector<int> endOfRow(unicode_.size() + 1, -1);
    std::vector<unsigned> row;
    if (face)
    {
        float penX = 0.0f;
        for (unsigned i = 0; i < unicode_.size(); ++i)
        {
            // A line break closes the row without joining it, so it adds no width and later takes
            // the row's end position.
            if (unicode_[i] == '\n')
            {
                endOfRow[i] = static_cast<int>(rows_.size());
                rows_.push_back(row);
                row.clear();
                penX = 0.0f;
                continue;
            }
            const float advance = Advance(face, i);
            // A row must hold something before it can wrap, so a character wider than the element
            // still gets placed. A space never causes a break; it may hang over the edge.
            if (wordWrap_ && wrapWidth > 0 && !row.empty() && penX + advance > wrapWidth && unicode_[i] != ' ')
            {
                // Break at the last space of the row, or inside a word that is longer than the row.
                size_t space = row.size();
                for (size_t k = row.size(); k-- > 0;)
                {
                    if (unicode_[row[k]] == ' ')
                    {
                        space = k;
                        break;
                    }
                }
                if (space < row.size())
                {
                    // The space at the break is left out of both rows and the characters after it
                    // move down. With 10 pixel characters and width 45, "ab cd" reaches d at 40 +
                    // 10, closes the row "ab" and carries c to the next row.
                    endOfRow[row[space]] = static_cast<int>(rows_.size());
                    std::vector<unsigned> rest(row.begin() + static_cast<long>(space) + 1, row.end());
                    row.resize(space);
                    rows_.push_back(row);
                    row = rest;
                }
                else
                {
                    rows_.push_back(row);
                    row.clear();
                }
                // The pen restarts after the carried characters, 10 in that example, or at 0 when
                // nothing was carried.
                penX = rowWidth(row);
            }
            row.push_back(i);
            penX += advance;
        }
    }
    // The last row is added even when empty, so a text ending in a line break gets a blank final
    // row where its end position lies.
    rows_.push_back(row);
    endOfRow[unicode_.size()] = static_cast<int>(rows_.size() - 1);

    int width = 0;
    for (const std::vector<unsigned>& printed : rows_)
    {
        // Rounded up so that a fractional advance does not leave the element narrower than its
        // text.
        const int w = face ? static_cast<int>(std::ceil(rowWidth(printed))) : 0;
        rowWidths_.push_back(w);
        width = std::max(width, w);
    }
    const int rowStep = static_cast<int>(std::lround(rowHeight_ * rowSpacing_));
    // The first row takes its full height and later ones add a step: row height 20, spacing 1.5
    // and three rows give 20 + 2 * 30 = 80.
    const int height = rowHeight_ + rowStep * static_cast<int>(rows_.size() - 1);

    if (!IsFixedWidth())
    {
        // Wrapped text takes its width from outside, so the minimum is dropped to let it shrink.
        // Unwrapped text sets its own width to that of its longest row.
        if (wordWrap_)
            SetMinWidth(0);
        else
        {
            SetMinWidth(width);
            SetWidth(width);
        }
    }
    SetFixedHeight(height);

    // Read again, because the sizing above may have changed the width since wrapWidth was taken.
    const int elementWidth = GetSize().x_;
    std::vector<Vector2> rowEnds;
    for (unsigned r = 0; r < rows_.size(); ++r)
    {
        float x = 0.0f;
        if (textAlignment_ == HA_CENTER)
            x = (elementWidth - rowWidths_[r]) / 2.0f;
        else if (textAlignment_ == HA_RIGHT)
            x = static_cast<float>(elementWidth - rowWidths_[r]);
        const float y = static_cast<float>(r * rowStep);
        for (unsigned index : rows_[r])
        {
            charPositions_[index] = Vector2(x, y);
            x += Advance(face, index);
        }
        rowEnds.emplace_back(x, y);
    }
    for (unsigned i = 0; i < endOfRow.size(); ++i)
    {
        // Entries still at -1 are printed characters that were placed above, or were not laid out
        // because there is no font face.
        if (endOfRow[i] >= 0)
            charPositions_[i] = rowEnds[endOfRow[i]];
    }
    updating_ = false;
}

IntVector2 Text::GetCharPosition(unsigned index)
{
    if (charPositions_.empty())
        return IntVector2::ZERO;
    // An index past the text gives the end position.
    index = std::min(index, static_cast<unsigned>(charPositions_.size() - 1));
    return IntVector2(static_cast<int>(std::lround(charPositions_[index].x_)),
        static_cast<int>(std::lround(charPositions_[index].y_)));
}

void Text::GetBatches(std::vector<UIBatch>& batches, std::vector<float>& vertexData, const IntRect& currentScissor)
{
    FontFace* face = GetFontFace();
    if (!face)
        return;
    // Every glyph is rasterised before the atlas texture is taken, so that it cannot change under the batch.
    for (unsigned c : unicode_)
        face->GetGlyph(c);
    Texture2D* texture = face->GetTexture();
    if (!texture)
        return;
    UIBatch batch(this, BLEND_ALPHA, currentScissor, texture, &vertexData);

    auto emit = [&](float dx, float dy) {
        for (unsigned i = 0; i < unicode_.size(); ++i)
        {
            // These keep a position for GetCharPosition but draw nothing.
            if (unicode_[i] == '\n' || unicode_[i] == ' ')
                continue;
            const FontGlyph* glyph = face->GetGlyph(unicode_[i]);
            if (!glyph || glyph->width_ <= 0 || glyph->height_ <= 0)
                continue;
            // Centred rows can start on a half pixel, and advances may be fractional, so x is
            // rounded to a whole pixel; y is already a whole multiple of the row step.
            const float x = std::round(charPositions_[i].x_) + glyph->offsetX_ + dx;
            const float y = charPositions_[i].y_ + glyph->offsetY_ + dy;
            batch.AddQuad(x, y, static_cast<float>(glyph->width_), static_cast<float>(glyph->height_), glyph->x_,
                glyph->y_, glyph->width_, glyph->height_);
        }
    };

    // Effect copies go into the batch first so that the text itself is drawn over them. A shadow
    // is one copy moved by (1, 1); a stroke is four copies, each moved one pixel to a side.
    if (textEffect_ != TE_NONE)
    {
        batch.SetColor(effectColor_);
        if (textEffect_ == TE_SHADOW)
            emit(1.0f, 1.0f);
        else
        {
            emit(-1.0f, 0.0f);
            emit(1.0f, 0.0f);
            emit(0.0f, -1.0f);
            emit(0.0f, 1.0f);
        }
        // Restores the colour so that the main pass below is not drawn in the effect colour.
        batch.SetDefaultColor();
    }
    emit(0.0f, 0.0f);
    UIBatch::AddOrMerge(batch, batches);
}

}
