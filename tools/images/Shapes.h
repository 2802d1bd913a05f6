#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

/// Signed distances (negative inside) of basic shapes, and their combinations.
namespace Shapes
{

using Point = std::pair<float, float>;

inline float Circle(float x, float y, float cx, float cy, float radius)
{
    return std::hypot(x - cx, y - cy) - radius;
}

/// Axis-aligned box given by centre and half size, corners rounded by `round`.
inline float Box(float x, float y, float cx, float cy, float hw, float hh, float round = 0.0f)
{
    const float qx = std::fabs(x - cx) - hw + round;
    const float qy = std::fabs(y - cy) - hh + round;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - round;
}

/// A line from a to b with round caps, `halfWidth` thick on each side.
inline float Segment(float x, float y, float ax, float ay, float bx, float by, float halfWidth)
{
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    const float h = len2 > 0.0f ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - dx * h, py - dy * h) - halfWidth;
}

/// Any simple polygon (either winding).
inline float Polygon(float x, float y, const std::vector<Point>& points)
{
    float d = 1e30f;
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
    {
        const auto [xi, yi] = points[i];
        const auto [xj, yj] = points[j];
        const float ex = xj - xi, ey = yj - yi, wx = x - xi, wy = y - yi;
        const float len2 = ex * ex + ey * ey;
        const float h = len2 > 0.0f ? std::clamp((wx * ex + wy * ey) / len2, 0.0f, 1.0f) : 0.0f;
        d = std::min(d, std::hypot(wx - ex * h, wy - ey * h));
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside ? -d : d;
}

/// The band of width 2 * halfWidth around a shape's edge.
inline float Outline(float distance, float halfWidth)
{
    return std::fabs(distance) - halfWidth;
}

inline float Union(float a, float b)
{
    return std::min(a, b);
}

inline float Subtract(float a, float b)
{
    return std::max(a, -b);
}

/// Soft glow: 1 at the shape, falling off over `radius` pixels outside it.
inline float Glow(float distance, float radius)
{
    if (distance <= 0.0f)
        return 1.0f;
    const float t = distance / radius;
    return std::exp(-t * t * 2.5f);
}

}
