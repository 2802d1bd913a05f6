/*
 * Draws each icon in code by layering signed distance shapes on a canvas. Paint lays down the
 * framed tile, then looks the name up in the Painters table or falls back on the device type. The
 * symbol functions mostly go through Solid for outlined bodies and Halo for glows, and since every
 * draw composites over the last, their call order is the stacking order. Coordinates are pixels
 * with y pointing down.
 */
#include "tools/images/IconPainter.h"

#include "tools/images/Shapes.h"

#include <cmath>
#include <functional>
#include <map>

using namespace Shapes;

namespace
{

const Rgba YELLOW{1.0f, 0.85f, 0.25f};
const Rgba ORANGE{1.0f, 0.5f, 0.1f};
const Rgba GREEN{0.3f, 0.95f, 0.4f};
const Rgba CYAN{0.35f, 0.9f, 1.0f};
const Rgba BLUE{0.35f, 0.6f, 1.0f};
const Rgba RED{1.0f, 0.3f, 0.25f};
const Rgba WHITE{1.0f, 1.0f, 1.0f};
const Rgba DARK{0.05f, 0.06f, 0.1f};

// Centre of the icon on both axes, 64.
constexpr float C = IconPainter::SIZE * 0.5f;

/// Vertical gradient between two colours over the icon.
std::function<Rgba(float, float)> Vertical(Rgba top, Rgba bottom)
{
    // The blend follows the icon's height, not the shape's, so a small shape shows only part of
    // the range: one near y = 96 is about three quarters `bottom`. The colours are captured by
    // value because the function outlives this call.
    return [=](float, float y) { return top.Mix(bottom, y / IconPainter::SIZE); };
}

/// A shape with a dark outline and a light-to-dark fill, the style every symbol shares.
template <class Distance> void Solid(Canvas& canvas, Distance distance, Rgba color)
{
    // Subtracting 2.5 grows the shape by that many pixels. It is drawn first, so the fill covers
    // all but a dark rim.
    canvas.Draw([&](float x, float y) { return distance(x, y) - 2.5f; }, [](float, float) { return DARK; });
    const Rgba light = color.Mix(WHITE, 0.45f);
    // Scaled leaves alpha alone; WithAlpha makes the lower colour opaque whatever was passed in.
    const Rgba deep = color.Scaled(0.7f).WithAlpha(1.0f);
    canvas.Draw(distance, Vertical(light, deep));
}

/// A soft halo around a shape, for things that shine.
template <class Distance> void Halo(Canvas& canvas, Distance distance, Rgba color, float radius)
{
    // A constant distance of -1 gives every pixel full coverage, so the falloff comes only from
    // the alpha that Glow yields. Call this before drawing the shape itself, or the glow tints it.
    canvas.Draw([](float, float) { return -1.0f; },
        [&](float x, float y) { return color.WithAlpha(0.8f * Glow(distance(x, y), radius)); });
}

void Frame(Canvas& canvas, bool filled)
{
    // Half the tile's side: 64 - 4 = 60, leaving a margin of 4 pixels around it.
    const float half = IconPainter::SIZE * 0.5f - 4.0f;
    auto tile = [=](float x, float y) { return Box(x, y, C, C, half, half, 18.0f); };
    if (filled)
        canvas.Draw(tile, [](float x, float y) {
            // A faint light from the upper left gives the tile some depth.
            const float d = std::hypot(x - 30.0f, y - 25.0f) / 150.0f;
            // The blend grows with distance from (30, 25) and reaches roughly 0.9 towards the
            // lower right corner. The alpha of 0.92 lets a little of the background through.
            return Rgba{0.16f, 0.2f, 0.3f, 0.92f}.Mix(Rgba{0.05f, 0.07f, 0.12f, 0.92f}, std::min(1.0f, d));
        });
    else
        canvas.Draw(tile, [](float, float) { return Rgba{0.05f, 0.07f, 0.12f, 0.45f}; });
    // Drawn last so that the border lies over the fill.
    canvas.Draw([=](float x, float y) { return Outline(tile(x, y), 2.0f); },
        Vertical(Rgba{0.7f, 0.8f, 0.95f}, Rgba{0.3f, 0.38f, 0.5f}));
}

void Bullet(Canvas& canvas, float x, float y, float scale, Rgba color)
{
    Solid(canvas, [=](float px, float py) {
        // The casing runs from y - 6 to y + 18 times the scale, and the round tip is centred on
        // its top edge so the two merge into one outline.
        const float body = Box(px, py, x, y + 6.0f * scale, 7.0f * scale, 12.0f * scale, 2.0f * scale);
        const float tip = Circle(px, py, x, y - 6.0f * scale, 7.0f * scale);
        return Union(body, tip);
    }, color);
}

void Shot(Canvas& canvas, float x, float y, float radius, Rgba color)
{
    auto orb = [=](float px, float py) { return Circle(px, py, x, y, radius); };
    Halo(canvas, orb, color, radius * 1.6f);
    canvas.Draw(orb, [=](float px, float py) {
        // The highlight sits 0.3 radii up and left of the centre. The far rim is about 1.4 radii
        // from it, hence the limit at 1.
        const float t = std::min(1.0f, std::hypot(px - x + radius * 0.3f, py - y + radius * 0.3f) / radius);
        return WHITE.Mix(color, t);
    });
}

/// Shots fanning out of a barrel at the bottom: `count` shots over `spread` degrees.
void Gun(Canvas& canvas, int count, float spread, Rgba color)
{
    Solid(canvas, [](float x, float y) { return Box(x, y, C, 98.0f, 9.0f, 16.0f, 3.0f); }, Rgba{0.6f, 0.65f, 0.7f});
    for (int i = 0; i < count; ++i)
    {
        // A single shot goes straight up, which also avoids dividing by zero. Three shots over 50
        // degrees get -25, 0 and 25, converted to radians.
        const float angle = count == 1 ? 0.0f : (-spread * 0.5f + spread * i / (count - 1)) * 3.14159f / 180.0f;
        const float sx = C + std::sin(angle) * 52.0f;
        // Shots lie on an arc of radius 52 around the muzzle at (C, 80), so a straight one ends at
        // y = 28.
        const float sy = 80.0f - std::cos(angle) * 52.0f;
        // The faint trail comes before its shot, so the orb covers the trail's end.
        canvas.Draw([=](float x, float y) { return Segment(x, y, C, 80.0f, sx, sy, 2.5f); },
            [=](float, float) { return color.WithAlpha(0.5f); });
        Shot(canvas, sx, sy, 9.0f, color);
    }
}

void Beam(Canvas& canvas, Rgba color)
{
    auto beam = [](float x, float y) { return Segment(x, y, C, 96.0f, C, 18.0f, 6.0f); };
    Halo(canvas, beam, color, 16.0f);
    // White along the axis, reaching the full colour 6 pixels out, at the beam's edge.
    canvas.Draw(beam, [=](float x, float) { return WHITE.Mix(color, std::min(1.0f, std::fabs(x - C) / 6.0f)); });
    // The emitter covers y 94 to 114 and is drawn last to hide the beam's lower end.
    Solid(canvas, [](float x, float y) { return Box(x, y, C, 104.0f, 14.0f, 10.0f, 4.0f); }, Rgba{0.6f, 0.65f, 0.7f});
}

// Corner points in order around the hull, starting at the nose and mirrored about `cx`. At scale 1
// it is 76 wide and reaches from 40 above `cy` to 36 below. Keep neighbours adjacent, as the list
// is used as a polygon.
std::vector<Point> ShipOutline(float cx, float cy, float s)
{
    return {{cx, cy - 40 * s}, {cx + 9 * s, cy - 14 * s}, {cx + 38 * s, cy + 16 * s}, {cx + 38 * s, cy + 28 * s},
        {cx + 10 * s, cy + 22 * s}, {cx + 7 * s, cy + 36 * s}, {cx - 7 * s, cy + 36 * s}, {cx - 10 * s, cy + 22 * s},
        {cx - 38 * s, cy + 28 * s}, {cx - 38 * s, cy + 16 * s}, {cx - 9 * s, cy - 14 * s}};
}

void Ship(Canvas& canvas, Rgba hull, float scale = 1.0f, float cy = C + 4.0f)
{
    const std::vector<Point> outline = ShipOutline(C, cy, scale);
    // Engine glow centred just below the tail, drawn first so the hull covers its upper part. Its
    // 12 pixel reach does not shrink with `scale`.
    Halo(canvas, [=](float x, float y) { return Circle(x, y, C, cy + 40 * scale, 6 * scale); }, ORANGE, 12.0f);
    Solid(canvas, [&](float x, float y) { return Polygon(x, y, outline); }, hull);
    canvas.Draw([=](float x, float y) { return Box(x, y, C, cy - 6 * scale, 4.5f * scale, 11 * scale, 4 * scale); },
        Vertical(Rgba{0.6f, 0.9f, 1.0f}, Rgba{0.1f, 0.25f, 0.5f}));
}

void Plus(Canvas& canvas, Rgba color)
{
    // The bars are joined before drawing, so the dark outline runs round the whole cross and not
    // through its middle.
    Solid(canvas, [](float x, float y) {
        return Union(Box(x, y, C, C, 12.0f, 38.0f, 4.0f), Box(x, y, C, C, 38.0f, 12.0f, 4.0f));
    }, color);
}

void Chevrons(Canvas& canvas, Rgba color)
{
    for (int i = 0; i < 2; ++i)
    {
        // The tips land at y = 38 and y = 70. The second chevron is mixed a quarter of the way to
        // white.
        const float y0 = 52.0f + i * 32.0f;
        Solid(canvas, [=](float x, float y) {
            return Union(Segment(x, y, C - 32.0f, y0 + 16.0f, C, y0 - 14.0f, 7.0f),
                Segment(x, y, C, y0 - 14.0f, C + 32.0f, y0 + 16.0f, 7.0f));
        }, color.Mix(WHITE, i * 0.25f));
    }
}

void Battery(Canvas& canvas)
{
    // The body spans y 30 to 110, and the terminal added below ends at 30, so they join into one
    // outline.
    auto body = [](float x, float y) { return Box(x, y, C, C + 6.0f, 24.0f, 40.0f, 6.0f); };
    Solid(canvas, [&](float x, float y) { return Union(body(x, y), Box(x, y, C, 24.0f, 10.0f, 6.0f, 2.0f)); },
        Rgba{0.55f, 0.6f, 0.65f});
    // Hollows out the casing, leaving a wall 6 pixels thick for the charge cells to sit in.
    canvas.Draw([](float x, float y) { return Box(x, y, C, C + 6.0f, 18.0f, 34.0f, 3.0f); },
        [](float, float) { return DARK; });
    // Cells are stacked from the bottom at y = 94, 72 and 50, each 16 high with gaps of 6.
    for (int i = 0; i < 3; ++i)
        canvas.Draw([=](float x, float y) { return Box(x, y, C, 94.0f - i * 22.0f, 14.0f, 8.0f, 2.0f); },
            Vertical(GREEN.Mix(WHITE, 0.4f), GREEN.Scaled(0.6f)));
}

void Rocket(Canvas& canvas, Rgba color)
{
    Halo(canvas, [](float x, float y) { return Circle(x, y, C, 104.0f, 8.0f); }, ORANGE, 16.0f);
    // The flame fades out downwards. As the gradient spans the whole icon, its alpha is already
    // near 0.27 at the top of the flame, y = 94, and about 0.05 at the point.
    canvas.Draw([](float x, float y) {
        return Polygon(x, y, {{C - 8.0f, 94.0f}, {C + 8.0f, 94.0f}, {C, 122.0f}});
    }, Vertical(YELLOW, ORANGE.WithAlpha(0.0f)));
    Solid(canvas, [](float x, float y) {
        const float body = Box(x, y, C, 62.0f, 11.0f, 28.0f, 4.0f);
        // The nose reaches down to y = 36 while the body starts at 34, an overlap that avoids a
        // seam.
        const float nose = Polygon(x, y, {{C - 11.0f, 36.0f}, {C, 12.0f}, {C + 11.0f, 36.0f}});
        const float fins = Polygon(x, y, {{C - 24.0f, 96.0f}, {C - 11.0f, 70.0f}, {C + 11.0f, 70.0f}, {C + 24.0f, 96.0f}});
        return Union(Union(body, nose), fins);
    }, color);
}

void Slab(Canvas& canvas, Rgba color)
{
    // At this size and position the ship's nose is at y = 66, clear of the slab, which ends at 45.
    Ship(canvas, Rgba{0.7f, 0.72f, 0.75f}, 0.55f, 88.0f);
    auto slab = [](float x, float y) { return Box(x, y, C, 36.0f, 44.0f, 9.0f, 4.0f); };
    Halo(canvas, slab, color, 12.0f);
    Solid(canvas, slab, color);
}

void Bubble(Canvas& canvas, Rgba color)
{
    // Scaled to 0.55, the ship fits inside the ring of radius 42. The ring and its glow are drawn
    // over it.
    Ship(canvas, Rgba{0.7f, 0.72f, 0.75f}, 0.55f, C + 4.0f);
    auto ring = [](float x, float y) { return Outline(Circle(x, y, C, C, 42.0f), 4.0f); };
    Halo(canvas, ring, color, 10.0f);
    canvas.Draw(ring, [=](float, float) { return color.Mix(WHITE, 0.3f); });
}

void SideGuns(Canvas& canvas, Rgba color)
{
    Ship(canvas, Rgba{0.7f, 0.72f, 0.75f}, 0.55f, C + 10.0f);
    for (float side : {-1.0f, 1.0f})
    {
        // The trails start beside the hull at x = 42 and 86 and lead out to the shots at 20 and
        // 108.
        canvas.Draw([=](float x, float y) { return Segment(x, y, C + side * 22.0f, 58.0f, C + side * 44.0f, 30.0f, 2.5f); },
            [=](float, float) { return color.WithAlpha(0.5f); });
        Shot(canvas, C + side * 44.0f, 30.0f, 8.0f, color);
    }
}

void Question(Canvas& canvas)
{
    Solid(canvas, [](float x, float y) {
        const float arc = Outline(Circle(x, y, C, 48.0f, 20.0f), 6.0f);
        // A large distance counts as outside, which cuts away the lower left quarter of the ring
        // and leaves the hook.
        const float lower = y > 48.0f && x < C ? 1e3f : arc;
        // The stroke starts 14 right and 14 below the ring's centre, about 19.8 away and so on the
        // ring of radius 20, then leads in to the middle above the dot.
        return Union(Union(lower, Segment(x, y, C + 14.0f, 62.0f, C, 74.0f, 6.0f)), Circle(x, y, C, 98.0f, 7.0f));
    }, YELLOW);
}

using Painter = std::function<void(Canvas&)>;

const std::map<std::string, Painter>& Painters()
{
    // Built once, on the first call. An entry added here is also reported by IsKnown and takes
    // precedence over the device type in Paint.
    static const std::map<std::string, Painter> painters = {
        {"repair", [](Canvas& c) { Plus(c, GREEN); }},
        {"speed", [](Canvas& c) { Chevrons(c, YELLOW); }},
        {"ammo", [](Canvas& c) {
            // Bullets at x = 36, 64 and 92; each is 21 wide at this scale, so their outlines stay
            // just apart.
            for (int i = 0; i < 3; ++i)
                Bullet(c, C - 28.0f + i * 28.0f, C, 1.5f, Rgba{0.95f, 0.7f, 0.3f});
        }},
        {"battery", [](Canvas& c) { Battery(c); }},
        {"gun1", [](Canvas& c) { Gun(c, 1, 0.0f, YELLOW); }},
        {"gun2", [](Canvas& c) { Gun(c, 3, 50.0f, YELLOW); }},
        {"gun3", [](Canvas& c) { Gun(c, 5, 80.0f, YELLOW); }},
        {"rocket1", [](Canvas& c) { Rocket(c, Rgba{0.85f, 0.85f, 0.9f}); }},
        {"laser1", [](Canvas& c) { Beam(c, BLUE); }},
        {"plasma1", [](Canvas& c) {
            // A count of zero draws the barrel alone, and the large orb is then placed over it.
            Gun(c, 0, 0.0f, GREEN);
            Shot(c, C, 50.0f, 26.0f, GREEN);
        }},
        {"slabshield", [](Canvas& c) { Slab(c, BLUE); }},
        {"plasmashield", [](Canvas& c) { Bubble(c, GREEN); }},
        {"bgun", [](Canvas& c) { SideGuns(c, YELLOW); }},
        {"egun1", [](Canvas& c) { Gun(c, 1, 0.0f, RED); }},
        {"egun2", [](Canvas& c) { Gun(c, 2, 24.0f, RED); }},
        {"bossgun", [](Canvas& c) { Gun(c, 3, 60.0f, RED); }},
        {"bossbeam", [](Canvas& c) { Beam(c, RED); }},
        {"gunner", [](Canvas& c) { Ship(c, Rgba{0.75f, 0.78f, 0.82f}); }},
        {"rocketship", [](Canvas& c) { Ship(c, Rgba{0.85f, 0.25f, 0.2f}); }},
        {"lasership", [](Canvas& c) { Ship(c, Rgba{0.25f, 0.45f, 0.9f}); }},
    };
    return painters;
}

}

bool IconPainter::IsKnown(const std::string& name)
{
    // The empty slot has no symbol and so no table entry, yet it counts as known.
    return name == "empty" || Painters().count(name) != 0;
}

Canvas IconPainter::Paint(const std::string& name, const std::string& type)
{
    Canvas canvas(SIZE, SIZE);
    // Every icon gets the frame first; an empty slot keeps only this dimmer version.
    Frame(canvas, name != "empty");
    if (name == "empty")
        return canvas;
    const auto it = Painters().find(name);
    if (it != Painters().end())
        it->second(canvas);
    else if (type == "gun")
        Gun(canvas, 1, 0.0f, ORANGE);
    else if (type == "beam")
        Beam(canvas, CYAN);
    else if (type == "shield")
        Slab(canvas, CYAN);
    else
        Question(canvas);
    return canvas;
}
