/*
 * Stores a picture as straight-alpha float pixels, composites onto it and writes it out as an
 * 8-bit PNG. Shape drawing ends in Blend, one pixel at a time, and values are clamped to bytes
 * only on saving.
 */
#include "tools/images/Canvas.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>

namespace
{

unsigned char ToByte(float v)
{
    // Adding 0.5 rounds to nearest: 0.5 gives 128 and 1.0 gives 255. The clamp keeps the
    // conversion in range.
    return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}

Rgba Rgba::Mix(const Rgba& other, float t) const
{
    // `t` is not clamped, so values outside 0..1 extrapolate. Alpha is mixed as well.
    return {r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t, a + (other.a - a) * t};
}

Canvas::Canvas(int width, int height, Rgba clear) :
    width_(width),
    height_(height),
    pixels_(static_cast<size_t>(width) * height, clear)
{
}

void Canvas::Blend(int x, int y, const Rgba& color, float coverage)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    Rgba& dst = pixels_[static_cast<size_t>(y) * width_ + x];
    const float sa = std::clamp(color.a * coverage, 0.0f, 1.0f);
    const float outA = sa + dst.a * (1.0f - sa);
    // Both layers are fully transparent, and the divisions below would be by zero.
    if (outA <= 0.0f)
    {
        dst = {0, 0, 0, 0};
        return;
    }
    // Each colour is weighted by its share of the final alpha. Half-opaque paint over a
    // half-opaque pixel gives `sa` 0.5, `keep` 0.25 and `outA` 0.75, so the paint counts for two
    // thirds.
    const float keep = dst.a * (1.0f - sa);
    dst.r = (color.r * sa + dst.r * keep) / outA;
    dst.g = (color.g * sa + dst.g * keep) / outA;
    dst.b = (color.b * sa + dst.b * keep) / outA;
    dst.a = outA;
}

bool Canvas::SavePNG(const std::string& path) const
{
    std::vector<unsigned char> bytes(pixels_.size() * 4);
    for (size_t i = 0; i < pixels_.size(); ++i)
    {
        bytes[i * 4] = ToByte(pixels_[i].r);
        bytes[i * 4 + 1] = ToByte(pixels_[i].g);
        bytes[i * 4 + 2] = ToByte(pixels_[i].b);
        bytes[i * 4 + 3] = ToByte(pixels_[i].a);
    }
    if (!stbi_write_png(path.c_str(), width_, height_, 4, bytes.data(), width_ * 4))
    {
        std::fprintf(stderr, "Could not write %s\n", path.c_str());
        return false;
    }
    return true;
}
