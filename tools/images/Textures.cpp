/*
 * Computes the game's textures from formulas instead of loading them. A function here creates a
 * canvas, lets Canvas::Shade call a lambda with every pixel centre, and returns the finished
 * picture; saving it is left to the caller. A pixel's colour depends on its own coordinates alone
 * and no state is kept between calls. The skybox works on directions in space instead of flat
 * coordinates, which is what makes its six faces fit together.
 */
#include "tools/images/Textures.h"

#include "tools/images/Noise.h"
#include "tools/images/Shapes.h"

#include <algorithm>
#include <cmath>

namespace
{

float Smooth(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

/// Direction through texel (u, v) in 0..1 of a cube face, as the GPU samples it.
void FaceDirection(int face, float u, float v, float& x, float& y, float& z)
{
    const float s = 2.0f * u - 1.0f;
    const float t = 2.0f * v - 1.0f;
    // Faces are numbered +X, -X, +Y, -Y, +Z, -Z, the order of SKYBOX_FACES. The image's v runs
    // downwards, hence y = -t on the four side faces. The middle of face 4, u = v = 0.5, gives (0,
    // 0, 1). Any number outside 0..4 is treated as face 5.
    switch (face)
    {
    case 0: x = 1.0f; y = -t; z = -s; break;
    case 1: x = -1.0f; y = -t; z = s; break;
    case 2: x = s; y = 1.0f; z = t; break;
    case 3: x = s; y = -1.0f; z = -t; break;
    case 4: x = s; y = -t; z = 1.0f; break;
    default: x = -s; y = -t; z = -1.0f; break;
    }
    // One component is always 1 or -1, so the length is at least 1 and the divisions are well
    // defined.
    const float length = std::sqrt(x * x + y * y + z * z);
    x /= length;
    y /= length;
    z /= length;
}

/// Stars on a lattice around the unit sphere: each lattice cell holds at most one, kept inside the
/// cell so that only the texel's own cell needs looking at.
float Stars(float x, float y, float z, float density, float chance, float sharpness)
{
    const float px = x * density, py = y * density, pz = z * density;
    const int cx = static_cast<int>(std::floor(px));
    const int cy = static_cast<int>(std::floor(py));
    const int cz = static_cast<int>(std::floor(pz));
    // `chance` is roughly the share of cells that hold a star.
    if (Noise::Hash(cx, cy, cz) > chance)
        return 0.0f;
    // The star sits between 0.3 and 0.7 of the cell on each axis, at least 0.3 from any wall.
    // There its light has dropped to exp(-0.09 * sharpness), about 7 % at 30 and 0.5 % at 60, so
    // the cut at the wall stays faint. The shifted hash arguments give draws separate from the one
    // that decided whether the star exists.
    const float sx = cx + 0.3f + 0.4f * Noise::Hash(cx + 17, cy, cz);
    const float sy = cy + 0.3f + 0.4f * Noise::Hash(cx, cy + 31, cz);
    const float sz = cz + 0.3f + 0.4f * Noise::Hash(cx, cy, cz + 47);
    const float d2 = (px - sx) * (px - sx) + (py - sy) * (py - sy) + (pz - sz) * (pz - sz);
    const float brightness = 0.4f + 0.6f * Noise::Hash(cx + 5, cy + 7, cz + 11);
    return brightness * std::exp(-d2 * sharpness);
}

}

namespace Textures
{

// Indexed by the `face` argument of SkyboxFace, so order and signs must stay in step with
// FaceDirection.
const char* const SKYBOX_FACES[6] = {"Skybox_PosX.png", "Skybox_NegX.png", "Skybox_PosY.png", "Skybox_NegY.png",
    "Skybox_PosZ.png", "Skybox_NegZ.png"};

Canvas Flare()
{
    Canvas canvas(64, 64);
    canvas.Shade([](float x, float y) {
        const float r = std::hypot(x - 32.0f, y - 32.0f) / 32.0f;
        // The bell curve alone would still be exp(-5), about 0.007, at the rim; the second factor
        // takes it to exactly 0, so the square outline of the picture cannot show.
        const float core = std::exp(-r * r * 5.0f) * (1.0f - Smooth(0.8f, 1.0f, r));
        return Rgba{core, core, core, core};
    });
    return canvas;
}

Canvas MenuButton()
{
    // One row of three 32-pixel cells per button colour (blue ship cards, green, red): at rest,
    // under the cursor, pressed. A button shows one cell nine-sliced with a 4-pixel border; its
    // hover and pressed offsets move it along the row.
    struct Look
    {
        Rgba fill;
        Rgba edge;
    };
    // Indexed [row][column]: the row is the button colour, the column its state.
    const Look looks[3][3] = {
        {{{0.14f, 0.2f, 0.32f}, {0.25f, 0.38f, 0.55f}}, {{0.2f, 0.32f, 0.5f}, {0.45f, 0.85f, 1.0f}},
            {{0.1f, 0.15f, 0.25f}, {0.9f, 0.95f, 1.0f}}},
        {{{0.15f, 0.45f, 0.3f}, {0.25f, 0.6f, 0.4f}}, {{0.2f, 0.58f, 0.4f}, {0.6f, 1.0f, 0.75f}},
            {{0.1f, 0.35f, 0.22f}, {0.9f, 1.0f, 0.95f}}},
        {{{0.55f, 0.2f, 0.2f}, {0.7f, 0.3f, 0.3f}}, {{0.7f, 0.27f, 0.27f}, {1.0f, 0.65f, 0.55f}},
            {{0.42f, 0.15f, 0.15f}, {1.0f, 0.9f, 0.9f}}},
    };
    Canvas canvas(96, 96);
    canvas.Shade([&](float x, float y) {
        const Look& look = looks[std::min(static_cast<int>(y) / 32, 2)][std::min(static_cast<int>(x) / 32, 2)];
        const float cx = std::fmod(x, 32.0f);
        const float cy = std::fmod(y, 32.0f);
        // Pixel centres lie at .5, so this marks exactly three pixels on each side of a cell,
        // within the 4-pixel border that nine-slicing does not stretch.
        const bool edge = cx < 3.0f || cx > 29.0f || cy < 3.0f || cy > 29.0f;
        return edge ? look.edge : look.fill;
    });
    return canvas;
}

Canvas Smoke()
{
    Canvas canvas(64, 64);
    canvas.Shade([](float x, float y) {
        const float r = std::hypot(x - 32.0f, y - 32.0f) / 32.0f;
        // The noise varies the density between roughly 0.5 and 1, and the second factor fades it
        // out from r = 0.3 to nothing at r = 1. Noise can overshoot its nominal range, hence the
        // clamp on alpha below.
        const float puff = (0.75f + 0.25f * Noise::Fbm(x / 16.0f, y / 16.0f, 3.0f, 4)) * (1.0f - Smooth(0.3f, 1.0f, r));
        const float shade = 0.7f + 0.2f * (1.0f - y / 64.0f);
        return Rgba{shade, shade, shade, std::clamp(puff, 0.0f, 1.0f)};
    });
    return canvas;
}

Canvas Beam()
{
    Canvas canvas(128, 32);
    canvas.Shade([](float x, float y) {
        const float across = std::fabs(y - 16.0f) / 16.0f;
        const float core = std::exp(-across * across * 12.0f);
        const float glow = std::exp(-across * across * 3.0f) * 0.5f;
        // Two whole sine periods fit into the 128 pixels, so the beam repeats along x without a
        // jump.
        const float pulse = 0.75f + 0.25f * std::sin(x / 128.0f * 2.0f * 3.14159265f * 2.0f);
        const float i = std::min(1.0f, (core + glow) * pulse);
        // In the middle of a bright spot i and core are both 1 and the colour is white; further
        // out core dies away first and leaves the blue tint. Alpha stays 1, so the edges turn
        // dark, not transparent.
        return Rgba{0.55f * i + 0.45f * core, 0.75f * i + 0.25f * core, i, 1.0f};
    });
    return canvas;
}

Canvas Stone()
{
    Canvas canvas(256, 256);
    canvas.Shade([](float x, float y) {
        // u and v run from 0 to 8 across the picture. For the stone to tile, each wrap must equal
        // the range its noise covers: 8 for the base, 8 * 4 = 32 for the grain, 8 * 0.5 = 4 for
        // the cracks. Change a scale and its wrap together.
        const float u = x / 32.0f, v = y / 32.0f;
        const float base = Noise::Fbm(u, v, 0.5f, 5, 8);
        const float grain = Noise::Fbm(u * 4.0f, v * 4.0f, 9.5f, 2, 32);
        // Ridges of the absolute noise read as cracks.
        const float crack = Smooth(0.0f, 0.06f, std::fabs(Noise::Fbm(u * 0.5f, v * 0.5f, 4.0f, 3, 4)));
        const float light = (0.5f + 0.3f * base + 0.08f * grain) * (0.55f + 0.45f * crack);
        return Rgba{light * 1.02f, light * 0.96f, light * 0.88f, 1.0f};
    });
    return canvas;
}

Canvas Metal()
{
    Canvas canvas(256, 256);
    // The streak noise tiles with a wrap of 4 both ways: x / 64 covers 0..4 once, y / 2 covers
    // 0..128, which is 32 whole repeats.
    canvas.Shade([](float x, float y) {
        // Brushed streaks: noise stretched along x.
        const float streak = Noise::Fbm(x / 64.0f, y / 2.0f, 1.5f, 3, 4);
        float light = 0.62f + 0.08f * streak;
        // Panel seams every 128 texels and rivets near the corners.
        const float sx = std::fmod(x, 128.0f), sy = std::fmod(y, 128.0f);
        // Distance to the nearest panel border; the light rises from 60 % on the seam to full
        // strength 2.5 texels away.
        const float seam = std::min(std::min(sx, 128.0f - sx), std::min(sy, 128.0f - sy));
        light *= 0.6f + 0.4f * Smooth(0.5f, 2.5f, seam);
        for (float rx : {10.0f, 118.0f})
            for (float ry : {10.0f, 118.0f})
            {
                const float d = std::hypot(sx - rx, sy - ry);
                // A rivet replaces the light instead of scaling it. Its upper half peaks near 0.85
                // and its lower half near 0.71, which reads as a bump lit from above.
                if (d < 4.0f)
                    light = 0.5f + 0.35f * (1.0f - d / 4.0f) * (sy < ry ? 1.0f : 0.6f);
            }
        return Rgba{light * 0.95f, light * 0.97f, light, 1.0f};
    });
    return canvas;
}

Canvas SkyboxFace(int face, int size)
{
    Canvas canvas(size, size);
    canvas.Shade([=](float px, float py) {
        float x, y, z;
        // Noise and stars are sampled by direction, so texels on either side of a cube edge get
        // nearly the same values and no seam appears.
        FaceDirection(face, px / size, py / size, x, y, z);
        const float cloud = std::max(0.0f, Noise::Fbm(x * 2.0f + 3.0f, y * 2.0f, z * 2.0f, 5));
        const float band = std::max(0.0f, Noise::Fbm(x * 1.2f, y * 1.2f + 7.0f, z * 1.2f, 4));
        Rgba color{0.01f, 0.015f, 0.04f, 1.0f};
        // Squaring keeps weak noise almost invisible: a cloud value of 0.3 blends in 0.09 * 2.5 =
        // 22.5 % of the purple.
        color = color.Mix(Rgba{0.35f, 0.12f, 0.45f, 1.0f}, std::min(1.0f, cloud * cloud * 2.5f));
        color = color.Mix(Rgba{0.1f, 0.3f, 0.55f, 1.0f}, std::min(1.0f, band * band * 1.8f));
        // Two layers: many small stars, and fewer that are nearly twice as wide because their
        // cells are larger. Their sum can exceed 1, hence the limits on the channels below.
        const float stars = Stars(x, y, z, 90.0f, 0.5f, 30.0f) + Stars(x, y, z, 35.0f, 0.25f, 60.0f) * 1.2f;
        return Rgba{std::min(1.0f, color.r + stars), std::min(1.0f, color.g + stars),
            std::min(1.0f, color.b + stars * 1.1f), 1.0f};
    });
    return canvas;
}

}
