#pragma once

#include <string>
#include <vector>

/// Straight (not premultiplied) colour, components in 0..1.
struct Rgba
{
    float r{}, g{}, b{}, a{1.0f};

    Rgba WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    /// Linear blend towards `other` by t.
    Rgba Mix(const Rgba& other, float t) const;
    Rgba Scaled(float k) const { return {r * k, g * k, b * k, a}; }
};

/// An RGBA picture drawn with anti-aliased shapes given as signed distance functions (negative
/// inside, in pixels), saved as PNG.
class Canvas
{
public:
    Canvas(int width, int height, Rgba clear = {0, 0, 0, 0});

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

    /// Composites `paint(x, y)` over every pixel inside `distance(x, y)`; the edge is smoothed over
    /// `feather` pixels. Only pixels in [x0, x1) x [y0, y1) are visited.
    template <class Distance, class Paint>
    void Draw(Distance distance, Paint paint, float feather = 1.0f, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1);
    /// Replaces every pixel by `shader(x, y)` (pixel centres).
    template <class Shader> void Shade(Shader shader);
    /// Source-over composite of one pixel, `coverage` scaling the source alpha.
    void Blend(int x, int y, const Rgba& color, float coverage = 1.0f);

    const Rgba& Get(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    void Set(int x, int y, const Rgba& color) { pixels_[static_cast<size_t>(y) * width_ + x] = color; }
    bool SavePNG(const std::string& path) const;

private:
    int width_;
    int height_;
    std::vector<Rgba> pixels_;
};

template <class Distance, class Paint>
void Canvas::Draw(Distance distance, Paint paint, float feather, int x0, int y0, int x1, int y1)
{
    if (x1 < 0 || x1 > width_)
        x1 = width_;
    if (y1 < 0 || y1 > height_)
        y1 = height_;
    x0 = x0 < 0 ? 0 : x0;
    y0 = y0 < 0 ? 0 : y0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const float px = x + 0.5f;
            const float py = y + 0.5f;
            const float d = distance(px, py);
            const float coverage = 0.5f - d / feather;
            if (coverage <= 0.0f)
                continue;
            Blend(x, y, paint(px, py), coverage > 1.0f ? 1.0f : coverage);
        }
}

template <class Shader> void Canvas::Shade(Shader shader)
{
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            Set(x, y, shader(x + 0.5f, y + 0.5f));
}
