#pragma once

#include "engine/core/Object.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Urho3D
{

class Graphics;
class Image;
class Texture2D;

/// Where a glyph sits in the face's texture and how it is placed on a row.
struct FontGlyph
{
    int x_{};
    int y_{};
    int width_{};
    int height_{};
    /// From the pen position to the bitmap's top-left, the row's top being y = 0.
    int offsetX_{};
    int offsetY_{};
    float advanceX_{};
};

/// One size of a font: glyphs rasterised by FreeType on first use into a white, alpha-coverage atlas image,
/// uploaded to a texture when a graphics device exists.
class FontFace : public RefCounted
{
public:
    FontFace(Context* context, std::shared_ptr<const std::vector<unsigned char>> fontData);
    ~FontFace() override;

    /// False (with the reason in the log) when FreeType cannot read the data.
    bool Load(float pointSize, const String& fontName);
    /// Null for a character the font cannot render.
    const FontGlyph* GetGlyph(unsigned codepoint);
    /// Kerning between two characters in pixels.
    float GetKerning(unsigned left, unsigned right) const;
    int GetRowHeight() const { return rowHeight_; }
    int GetAscender() const { return ascender_; }
    float GetPointSize() const { return pointSize_; }
    Image* GetImage() const { return image_; }
    /// The atlas texture with every glyph so far; null without a graphics device.
    Texture2D* GetTexture();
    int GetTextureWidth() const;
    int GetTextureHeight() const;

private:
    bool RenderGlyph(unsigned codepoint, FontGlyph& glyph);
    bool Allocate(int width, int height, int& x, int& y);

    Context* context_;
    std::shared_ptr<const std::vector<unsigned char>> fontData_;
    void* library_{};
    void* face_{};
    float pointSize_{};
    int rowHeight_{};
    int ascender_{};
    bool hasKerning_{};
    std::unordered_map<unsigned, FontGlyph> glyphs_;
    std::unordered_map<unsigned, bool> missing_;
    SharedPtr<Image> image_;
    SharedPtr<Texture2D> texture_;
    bool textureDirty_{true};
    int shelfX_{};
    int shelfY_{};
    int shelfHeight_{};
};

}
