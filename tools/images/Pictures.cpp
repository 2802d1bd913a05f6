/*
 * Paints the finished interface pictures and returns them as canvases of fixed size. Shapes are
 * signed distance functions, paired with a paint function that gives the colour at a point. Layers
 * go from back to front, so the order of the calls decides what covers what: glow or shadow first,
 * then a dark rim, then the lit body. Coordinates are pixels with y pointing down.
 */
#include "tools/images/Pictures.h"

#include "tools/images/Noise.h"
#include "tools/images/PixelFont.h"
#include "tools/images/Shapes.h"

#include <algorithm>
#include <cmath>

using namespace Shapes;

namespace
{

const Rgba DARK{0.04f, 0.04f, 0.08f, 1.0f};

void Background(Canvas& canvas)
{
    const float h = static_cast<float>(canvas.GetHeight());
    canvas.Shade([=](float x, float y) {
        Rgba sky = Rgba{0.02f, 0.02f, 0.07f}.Mix(Rgba{0.12f, 0.04f, 0.2f}, y / h);
        // Clamping drops the negative half of the noise, and squaring keeps the cloud edges faint:
        // noise of 0.5 mixes in 0.5, noise of 0.1 just 0.02. The differing z values take separate
        // slices, so the two clouds do not coincide.
        const float cloud = std::max(0.0f, Noise::Fbm(x / 300.0f, y / 300.0f, 2.0f, 6));
        const float cloud2 = std::max(0.0f, Noise::Fbm(x / 200.0f + 9.0f, y / 260.0f, 5.0f, 5));
        sky = sky.Mix(Rgba{0.55f, 0.15f, 0.5f}, std::min(1.0f, cloud * cloud * 2.0f));
        sky = sky.Mix(Rgba{0.1f, 0.35f, 0.6f}, std::min(1.0f, cloud2 * cloud2 * 1.5f));
        // Stars: one per 8 x 8 cell at most, placed well inside it.
        const int cx = static_cast<int>(x / 8.0f), cy = static_cast<int>(y / 8.0f);
        // The third argument acts as a salt that gives a cell separate values for presence,
        // position and brightness.
        if (Noise::Hash(cx, cy, 1) < 0.12f)
        {
            // The star sits 2 to 6 pixels into its cell. At a border 2 pixels away exp(-4.8)
            // leaves under 1 percent of it, so neighbouring cells need no look.
            const float sx = cx * 8.0f + 2.0f + 4.0f * Noise::Hash(cx, cy, 2);
            const float sy = cy * 8.0f + 2.0f + 4.0f * Noise::Hash(cx, cy, 3);
            const float d = std::hypot(x - sx, y - sy);
            const float star = (0.4f + 0.6f * Noise::Hash(cx, cy, 4)) * std::exp(-d * d * 1.2f);
            sky = sky.Mix(Rgba{1.0f, 1.0f, 1.0f}, std::min(1.0f, star));
        }
        return sky.WithAlpha(1.0f);
    });
}

void Planet(Canvas& canvas, float cx, float cy, float radius)
{
    auto disc = [=](float x, float y) { return Circle(x, y, cx, cy, radius); };
    // A constant distance of -1 counts as inside everywhere, so the paint's alpha alone shapes the
    // halo. At the 90 pixel margin Glow has dropped to about 0.000003, which hides the edge of the
    // rectangle.
    canvas.Draw([](float, float) { return -1.0f; },
        [&](float x, float y) { return Rgba{0.4f, 0.7f, 1.0f, 0.6f * Glow(disc(x, y), 40.0f)}; }, 1.0f,
        static_cast<int>(cx - radius - 90), static_cast<int>(cy - radius - 90), static_cast<int>(cx + radius + 90),
        static_cast<int>(cy + radius + 90));
    canvas.Draw(disc, [=](float x, float y) {
        // Lit from the upper left; bands of noise for the weather.
        const float nx = (x - cx) / radius, ny = (y - cy) / radius;
        // Height of the unit sphere at this point; the clamp avoids the root of a negative number
        // just beyond the rim.
        const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
        // Dot product with a light direction of about unit length. The centre of the disc gets
        // 0.67 and is scaled by 0.08 + 0.92 * 0.67 = 0.70.
        const float light = std::max(0.0f, -0.55f * nx - 0.5f * ny + 0.67f * nz);
        // y runs four times as fast as x, which stretches the noise into bands; adding nx tilts
        // them.
        const float bands = Noise::Fbm(nx * 2.0f, ny * 8.0f + nx, 1.0f, 5);
        Rgba surface = Rgba{0.15f, 0.35f, 0.55f}.Mix(Rgba{0.75f, 0.85f, 0.9f}, std::clamp(bands + 0.5f, 0.0f, 1.0f));
        return surface.Scaled(0.08f + 0.92f * light).WithAlpha(1.0f);
    }, 1.5f, static_cast<int>(cx - radius - 2), static_cast<int>(cy - radius - 2), static_cast<int>(cx + radius + 2),
        static_cast<int>(cy + radius + 2));
}

void Ship(Canvas& canvas, float cx, float cy, float s)
{
    const std::vector<Point> outline = {{cx, cy - 40 * s}, {cx + 9 * s, cy - 14 * s}, {cx + 38 * s, cy + 16 * s},
        {cx + 38 * s, cy + 28 * s}, {cx + 10 * s, cy + 22 * s}, {cx + 7 * s, cy + 36 * s}, {cx - 7 * s, cy + 36 * s},
        {cx - 10 * s, cy + 22 * s}, {cx - 38 * s, cy + 28 * s}, {cx - 38 * s, cy + 16 * s}, {cx - 9 * s, cy - 14 * s}};
    // The area reaches 140 * s below the centre because the flame's tip lies at 110 * s.
    const int x0 = static_cast<int>(cx - 60 * s), y0 = static_cast<int>(cy - 60 * s);
    const int x1 = static_cast<int>(cx + 60 * s), y1 = static_cast<int>(cy + 140 * s);
    // Engine flame trailing behind the ship.
    canvas.Draw([&](float x, float y) { return Polygon(x, y, {{cx - 6 * s, cy + 36 * s}, {cx + 6 * s, cy + 36 * s},
                                                              {cx, cy + 110 * s}}); },
        [=](float, float y) {
            const float t = std::clamp((y - cy - 36 * s) / (74 * s), 0.0f, 1.0f);
            return Rgba{1.0f, 0.9f, 0.5f}.Mix(Rgba{1.0f, 0.3f, 0.1f, 0.0f}, t);
        }, 2.0f, x0, y0, x1, y1);
    // Subtracting 3 grows the shape by 3 pixels at any scale; the hull drawn over it next leaves
    // that much dark rim.
    canvas.Draw([&](float x, float y) { return Polygon(x, y, outline) - 3.0f; }, [](float, float) { return DARK; }, 1.0f,
        x0, y0, x1, y1);
    canvas.Draw([&](float x, float y) { return Polygon(x, y, outline); }, [=](float x, float) {
        const float t = std::clamp((x - cx) / (38 * s) * 0.5f + 0.5f, 0.0f, 1.0f);
        return Rgba{0.9f, 0.92f, 0.95f}.Mix(Rgba{0.4f, 0.45f, 0.52f}, t);
    }, 1.0f, x0, y0, x1, y1);
    // The box spans cy - 17 * s to cy + 5 * s, the same 22 * s that the gradient covers.
    canvas.Draw([=](float x, float y) { return Box(x, y, cx, cy - 6 * s, 4.5f * s, 11 * s, 4 * s); },
        [=](float, float y) { return Rgba{0.6f, 0.9f, 1.0f}.Mix(Rgba{0.1f, 0.25f, 0.5f}, (y - cy + 17 * s) / (22 * s)); },
        1.0f, x0, y0, x1, y1);
}

void Title(Canvas& canvas, const std::string& text, float top, float cell)
{
    const float cx = canvas.GetWidth() * 0.5f;
    const float left = cx - PixelFont::Measure(text, cell) * 0.5f;
    // The glow extends beyond the letters, and 60 pixels out it is below 0.1 percent. By symmetry
    // cx * 2 - left is the right edge of the text.
    const int x0 = static_cast<int>(left - 60), x1 = static_cast<int>(cx * 2 - left + 60);
    const int y0 = static_cast<int>(top - 60), y1 = static_cast<int>(top + PixelFont::ROWS * cell + 60);
    canvas.Draw([](float, float) { return -1.0f; }, [&](float x, float y) {
        const float d = PixelFont::Distance(text, left, top, cell, x, y);
        return Rgba{1.0f, 0.5f, 0.15f, 0.7f * Glow(d, 36.0f)};
    }, 1.0f, x0, y0, x1, y1);
    PixelFont::DrawCentered(canvas, text, cx, top, cell, [](float, float) { return DARK; }, 5.0f);
    PixelFont::DrawCentered(canvas, text, cx, top, cell, [=](float, float y) {
        const float t = std::clamp((y - top) / (PixelFont::ROWS * cell), 0.0f, 1.0f);
        return Rgba{1.0f, 0.97f, 0.7f}.Mix(Rgba{1.0f, 0.45f, 0.1f}, t);
    });
}

void RoundButton(Canvas& canvas, float cx, float cy, float radius, Rgba color)
{
    canvas.Draw([=](float x, float y) { return Circle(x, y, cx, cy + 2.0f, radius); },
        [](float, float) { return Rgba{0.0f, 0.0f, 0.0f, 0.35f}; }, 3.0f);
    canvas.Draw([=](float x, float y) { return Circle(x, y, cx, cy, radius); }, [=](float x, float y) {
        // Distance from a highlight up and left of the centre: white is mixed in by half there and
        // fades towards the lower right.
        const float t = std::clamp(std::hypot(x - cx + radius * 0.35f, y - cy + radius * 0.35f) / (radius * 1.6f), 0.0f, 1.0f);
        return color.Mix(Rgba{1.0f, 1.0f, 1.0f}, 0.5f * (1.0f - t)).WithAlpha(0.85f);
    });
    // The ring covers radius - 5 to radius - 1, so it stays within the button's edge.
    canvas.Draw([=](float x, float y) { return Outline(Circle(x, y, cx, cy, radius - 3.0f), 2.0f); },
        [](float, float) { return Rgba{1.0f, 1.0f, 1.0f, 0.9f}; });
}

}

namespace Pictures
{

Canvas Intro()
{
    Canvas canvas(1024, 768);
    Background(canvas);
    Planet(canvas, 800.0f, 620.0f, 230.0f);
    Ship(canvas, 300.0f, 520.0f, 2.2f);
    Ship(canvas, 180.0f, 620.0f, 1.0f);
    Ship(canvas, 420.0f, 650.0f, 0.8f);
    Title(canvas, "TOLLARVIK", 150.0f, 15.0f);
    PixelFont::DrawCentered(canvas, "PRESS ANY KEY", 512.0f, 716.0f, 4.0f,
        [](float, float) { return Rgba{0.85f, 0.9f, 1.0f, 0.9f}; });
    return canvas;
}

Canvas CursorPointer()
{
    Canvas canvas(64, 64);
    const std::vector<Point> arrow = {{1, 1}, {1, 44}, {12, 34}, {20, 52}, {28, 48}, {20, 31}, {34, 31}};
    canvas.Draw([&](float x, float y) { return Polygon(x - 3.0f, y - 3.0f, arrow); },
        [](float, float) { return Rgba{0.0f, 0.0f, 0.0f, 0.35f}; }, 4.0f);
    // Growing the dark arrow by 1 and shrinking the white one by 1 leaves a 2 pixel border. The
    // tip at (1, 1) thereby reaches the corner of the picture, where the header promises it.
    canvas.Draw([&](float x, float y) { return Polygon(x, y, arrow) - 1.0f; }, [](float, float) { return DARK; });
    canvas.Draw([&](float x, float y) { return Polygon(x, y, arrow) + 1.0f; },
        [](float, float y) { return Rgba{1.0f, 1.0f, 1.0f}.Mix(Rgba{0.75f, 0.82f, 0.95f}, y / 52.0f); });
    return canvas;
}

Canvas EmptyCursor()
{
    return Canvas(64, 64);
}

Canvas TouchInput()
{
    Canvas canvas(256, 256);
    RoundButton(canvas, 48.0f, 47.0f, 42.0f, Rgba{0.25f, 0.45f, 0.8f});
    RoundButton(canvas, 144.0f, 47.0f, 42.0f, Rgba{0.75f, 0.8f, 0.85f});
    RoundButton(canvas, 224.0f, 31.0f, 26.0f, Rgba{0.5f, 0.55f, 0.6f});
    canvas.Draw([](float x, float y) { return Box(x, y, 48.0f, 144.0f, 42.0f, 42.0f, 14.0f); },
        [](float, float y) { return Rgba{0.6f, 0.65f, 0.75f}.Mix(Rgba{0.3f, 0.35f, 0.45f}, (y - 102.0f) / 84.0f).WithAlpha(0.85f); });
    canvas.Draw([](float x, float y) { return Outline(Box(x, y, 48.0f, 144.0f, 39.0f, 39.0f, 12.0f), 2.0f); },
        [](float, float) { return Rgba{1.0f, 1.0f, 1.0f, 0.9f}; });
    // Direction pad: a cross with an arrow at each end.
    const float cx = 160.0f, cy = 160.0f;
    // One union instead of two boxes, so the translucent colour is not laid down twice where the
    // arms cross.
    canvas.Draw([=](float x, float y) {
        return Union(Box(x, y, cx, cy, 20.0f, 60.0f, 8.0f), Box(x, y, cx, cy, 60.0f, 20.0f, 8.0f));
    }, [](float, float) { return Rgba{0.45f, 0.5f, 0.6f, 0.85f}; });
    for (int i = 0; i < 4; ++i)
    {
        const float dx = i == 0 ? 1.0f : i == 1 ? -1.0f : 0.0f;
        const float dy = i == 2 ? 1.0f : i == 3 ? -1.0f : 0.0f;
        const float tx = cx + dx * 52.0f, ty = cy + dy * 52.0f;
        const float bx = cx + dx * 34.0f, by = cy + dy * 34.0f;
        // Swapping dx and dy gives the direction across the arrow. For i = 0 the tip is (212, 160)
        // and the base runs from (194, 148) to (194, 172).
        canvas.Draw([=](float x, float y) {
            return Polygon(x, y, {{tx, ty}, {bx - dy * 12.0f, by - dx * 12.0f}, {bx + dy * 12.0f, by + dx * 12.0f}});
        }, [](float, float) { return Rgba{1.0f, 1.0f, 1.0f, 0.9f}; });
    }
    return canvas;
}

}
