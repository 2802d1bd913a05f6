/*
 * A sphere as centre and radius, where a negative radius marks it as undefined. Clearing restores
 * that state, and the first point or sphere merged into an undefined sphere replaces it instead of
 * being combined with it. A radius of zero is defined: it is a single point.
 */
#pragma once

#include "engine/math/Vector3.h"

namespace Urho3D
{

class BoundingBox;

/// Sphere; undefined (negative infinite radius) until defined or merged.
class Sphere
{
public:
    Sphere() noexcept : radius_(-M_INFINITY) {}
    Sphere(const Vector3& center, float radius) noexcept : center_(center), radius_(radius) {}
    // An undefined box merges nothing, so the sphere then stays undefined.
    explicit Sphere(const BoundingBox& box) noexcept : radius_(-M_INFINITY) { Define(box); }

    bool operator==(const Sphere& rhs) const { return center_ == rhs.center_ && radius_ == rhs.radius_; }
    bool operator!=(const Sphere& rhs) const { return !(*this == rhs); }

    void Define(const Vector3& center, float radius)
    {
        center_ = center;
        radius_ = radius;
    }
    void Define(const Vector3* vertices, unsigned count);
    void Define(const BoundingBox& box);
    void Merge(const Vector3& point);
    void Merge(const Vector3* vertices, unsigned count);
    void Merge(const BoundingBox& box);
    void Merge(const Sphere& sphere);
    void Clear()
    {
        center_ = Vector3::ZERO;
        radius_ = -M_INFINITY;
    }
    bool Defined() const { return radius_ >= 0.0f; }

    Intersection IsInside(const Vector3& point) const
    {
        // Comparing squares avoids a square root; points exactly on the surface are outside.
        return (point - center_).LengthSquared() < radius_ * radius_ ? INSIDE : OUTSIDE;
    }
    Intersection IsInside(const Sphere& sphere) const
    {
        float dist = (sphere.center_ - center_).Length();
        if (dist >= sphere.radius_ + radius_)
            return OUTSIDE;
        // Strict, so a sphere touching the surface from within gives INTERSECTS, while one
        // touching from outside is OUTSIDE.
        if (dist + sphere.radius_ < radius_)
            return INSIDE;
        return INTERSECTS;
    }
    Intersection IsInside(const BoundingBox& box) const;
    /// Distance from the surface; 0 inside.
    float Distance(const Vector3& point) const { return Max((point - center_).Length() - radius_, 0.0f); }

    Vector3 center_;
    float radius_;
};

} // namespace Urho3D
