#pragma once

#include "engine/math/Frustum.h"

namespace Urho3D
{

/// Half-line from origin_ along the unit direction_.
class Ray
{
public:
    Ray() noexcept = default;
    Ray(const Vector3& origin, const Vector3& direction) noexcept { Define(origin, direction); }

    bool operator==(const Ray& rhs) const { return origin_ == rhs.origin_ && direction_ == rhs.direction_; }
    bool operator!=(const Ray& rhs) const { return !(*this == rhs); }

    void Define(const Vector3& origin, const Vector3& direction)
    {
        origin_ = origin;
        direction_ = direction.Normalized();
    }

    /// Closest point on the ray's line.
    Vector3 Project(const Vector3& point) const { return origin_ + direction_ * (point - origin_).DotProduct(direction_); }
    /// Distance of point from the ray's line.
    float Distance(const Vector3& point) const { return (point - Project(point)).Length(); }
    Vector3 ClosestPoint(const Ray& ray) const;

    // Hit distances are M_INFINITY when the ray misses; a ray starting inside a volume hits at 0.
    float HitDistance(const Plane& plane) const;
    float HitDistance(const BoundingBox& box) const;
    float HitDistance(const Frustum& frustum, bool solidInside = true) const;
    float HitDistance(const Sphere& sphere) const;
    /// Both faces of the triangle are hit. outNormal receives the unnormalised face normal (v1 - v0) x (v2 - v0),
    /// outBary the barycentric coordinates of the hit point.
    float HitDistance(const Vector3& v0, const Vector3& v1, const Vector3& v2, Vector3* outNormal = nullptr,
        Vector3* outBary = nullptr) const;
    Ray Transformed(const Matrix3x4& transform) const;

    Vector3 origin_;
    Vector3 direction_;
};

} // namespace Urho3D
