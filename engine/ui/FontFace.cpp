/*
 * Turns characters into pixels in a shared atlas at one size of a font. Load opens the font with
 * FreeType, takes the row measures and makes the atlas image; it must succeed before glyphs can be
 * drawn. GetGlyph then renders a character on first request, Allocate finds it a place, and the
 * result is cached, as are failures. New pixels only mark the texture as dirty, and GetTexture
 * uploads the image when it is next called. Positions are in atlas pixels, so they stay valid when
 * the image grows, while its height does not.
 */
#include "engine/ui/FontFace.h"

#include "engine/core/Context.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Texture2D.h"
#include "engine/io/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>

namespace Urho3D
{

namespace
{

// Point sizes are given at the usual desktop resolution.
const unsigned FONT_DPI = 96;
const int ATLAS_WIDTH = 512;
const int ATLAS_MAX_HEIGHT = 4096;

}

FontFace::FontFace(Context* context, std::shared_ptr<const std::vector<unsigned char>> fontData) :
    context_(context),
    fontData_(std::move(fontData))
{
}

// The face goes before the library that made it. Both go before fontData_, whose bytes FreeType
// reads in place for as long as the face exists.
FontFace::~FontFace()
{
    if (face_)
        FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_)
        FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool FontFace::Load(float pointSize, const String& fontName)
{
    if (!fontData_ || fontData_->empty())
    {
        URHO3D_LOGERROR("No font data in " + fontName);
        return false;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        URHO3D_LOGERROR("Could not initialise FreeType for " + fontName);
        return false;
    }
    // Stored at once so that the destructor frees it even if a later step of Load fails.
    library_ = library;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, fontData_->data(), static_cast<FT_Long>(fontData_->size()), 0, &face) != 0)
    {
        URHO3D_LOGERROR("Could not read font " + fontName);
        return false;
    }
    face_ = face;
    pointSize_ = pointSize;
    // FreeType counts sizes in 1/64 point: 12 points are passed as 768, which at 96 DPI makes an
    // em of 16 pixels.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pointSize * 64.0f), FONT_DPI, FONT_DPI) != 0)
    {
        URHO3D_LOGERROR("Could not set size " + String(pointSize) + " of font " + fontName);
        return false;
    }
    ascender_ = static_cast<int>(std::ceil(face->size->metrics.ascender / 64.0f));
    rowHeight_ = static_cast<int>(std::ceil(face->size->metrics.height / 64.0f));
    const int descender = static_cast<int>(std::floor(face->size->metrics.descender / 64.0f));
    // The descender is negative. With ascender 15, descender -4 and a font height of 18, the row
    // becomes 19 so that neighbouring rows do not overlap.
    rowHeight_ = std::max(rowHeight_, ascender_ - descender);
    hasKerning_ = FT_HAS_KERNING(face) != 0;

    image_ = new Image(context_);
    image_->SetSize(ATLAS_WIDTH, std::max(64, rowHeight_ * 4), 4);
    // White everywhere so that bilinear filtering at glyph edges only fades the alpha.
    unsigned char* data = image_->GetData();
    for (unsigned i = 0; i < image_->GetDataSize(); i += 4)
        data[i] = data[i + 1] = data[i + 2] = 255;
    return true;
}

// The returned pointer stays valid as more glyphs are added, since an unordered_map does not move
// its elements when it grows.
const FontGlyph* FontFace::GetGlyph(unsigned codepoint)
{
    auto it = glyphs_.find(codepoint);
    if (it != glyphs_.end())
        return &it->second;
    if (!face_ || missing_.count(codepoint))
        return nullptr;
    FontGlyph glyph;
    if (!RenderGlyph(codepoint, glyph))
    {
        missing_[codepoint] = true;
        return nullptr;
    }
    return &(glyphs_[codepoint] = glyph);
}

float FontFace::GetKerning(unsigned left, unsigned right) const
{
    if (!hasKerning_ || !face_)
        return 0.0f;
    FT_Face face = static_cast<FT_Face>(face_);
    FT_Vector delta{};
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT, &delta) != 0)
        return 0.0f;
    // FreeType gives the distance in 1/64 pixel; a negative value draws the pair together.
    return delta.x / 64.0f;
}

bool FontFace::RenderGlyph(unsigned codepoint, FontGlyph& glyph)
{
    FT_Face face = static_cast<FT_Face>(face_);
    const FT_UInt index = FT_Get_Char_Index(face, codepoint);
    // Index 0 is the font's "missing character" glyph. It is refused, except for a space, which
    // still has to advance the pen.
    if (index == 0 && codepoint != ' ')
        return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0)
        return false;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;

    const FT_Bitmap& bitmap = face->glyph->bitmap;
    glyph.width_ = static_cast<int>(bitmap.width);
    glyph.height_ = static_cast<int>(bitmap.rows);
    glyph.offsetX_ = face->glyph->bitmap_left;
    // bitmap_top is measured up from the baseline, the offset down from the row's top: ascender 15
    // and bitmap_top 11 give 4.
    glyph.offsetY_ = ascender_ - face->glyph->bitmap_top;
    glyph.advanceX_ = face->glyph->advance.x / 64.0f;
    // A blank glyph such as a space succeeds with its advance and takes no atlas room.
    if (glyph.width_ == 0 || glyph.height_ == 0)
        return true;

    int x = 0;
    int y = 0;
    // One spare pixel to the right and below keeps neighbouring glyphs apart when the texture is
    // sampled.
    if (!Allocate(glyph.width_ + 1, glyph.height_ + 1, x, y))
    {
        URHO3D_LOGWARNING("Font atlas full, glyph " + String(codepoint) + " not drawn");
        // The glyph is cached with no size but with its advance, so text keeps its spacing and the
        // warning comes once per character.
        glyph.width_ = glyph.height_ = 0;
        return true;
    }
    glyph.x_ = x;
    glyph.y_ = y;
    unsigned char* data = image_->GetData();
    const int atlasWidth = image_->GetWidth();
    for (int row = 0; row < glyph.height_; ++row)
    {
        const unsigned char* source = bitmap.buffer + row * bitmap.pitch;
        for (int column = 0; column < glyph.width_; ++column)
        {
            unsigned char coverage = source[column];
            // One-bit bitmaps pack eight pixels in a byte, highest bit first: column 10 is bit
            // 0x20 of byte 1.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                coverage = (source[column >> 3] & (0x80 >> (column & 7))) ? 255 : 0;
            data[((y + row) * atlasWidth + x + column) * 4 + 3] = coverage;
        }
    }
    textureDirty_ = true;
    return true;
}

// Fills the atlas in shelves, left to right, each as high as its tallest glyph. When a glyph does
// not fit in the width left, a new shelf starts below.
bool FontFace::Allocate(int width, int height, int& x, int& y)
{
    const int atlasWidth = image_->GetWidth();
    if (width > atlasWidth)
        return false;
    if (shelfX_ + width > atlasWidth)
    {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + height > image_->GetHeight())
    {
        // Grow the atlas downwards; glyphs keep their pixel places.
        int newHeight = image_->GetHeight();
        while (shelfY_ + height > newHeight)
            newHeight *= 2;
        if (newHeight > ATLAS_MAX_HEIGHT)
            return false;
        // The old pixels are set aside before the resize and copied back at the start. The width
        // stays the same, so the rows line up and no glyph moves.
        std::vector<unsigned char> old(image_->GetData(), image_->GetData() + image_->GetDataSize());
        const int oldHeight = image_->GetHeight();
        image_->SetSize(atlasWidth, newHeight, 4);
        unsigned char* data = image_->GetData();
        for (unsigned i = 0; i < image_->GetDataSize(); i += 4)
            data[i] = data[i + 1] = data[i + 2] = 255;
        std::memcpy(data, old.data(), static_cast<size_t>(atlasWidth) * oldHeight * 4);
        // The texture has the old height; GetTexture makes a new one and uploads the whole image.
        texture_.Reset();
    }
    x = shelfX_;
    y = shelfY_;
    shelfX_ += width;
    shelfHeight_ = std::max(shelfHeight_, height);
    return true;
}

Texture2D* FontFace::GetTexture()
{
    Graphics* graphics = context_->GetSubsystem<Graphics>();
    if (!graphics || !graphics->IsInitialized() || !image_)
        return nullptr;
    if (!texture_)
    {
        texture_ = new Texture2D(context_);
        texture_->SetNumLevels(1);
        texture_->SetFilterMode(FILTER_NEAREST);
        texture_->SetAddressMode(COORD_U, ADDRESS_CLAMP);
        texture_->SetAddressMode(COORD_V, ADDRESS_CLAMP);
        textureDirty_ = true;
    }
    if (textureDirty_)
    {
        texture_->SetData(image_, true);
        textureDirty_ = false;
    }
    return texture_;
}

int FontFace::GetTextureWidth() const
{
    return image_ ? image_->GetWidth() : 1;
}

int FontFace::GetTextureHeight() const
{
    return image_ ? image_->GetHeight() : 1;
}

}
