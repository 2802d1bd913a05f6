/*
 * Stores a box as two corners and grows it by taking minima and maxima. The inverted infinite
 * corners of the empty state make the first merge work without a special case, and Clear() returns
 * to that state. Queries sort a shape into outside, intersecting or inside, and the Transform
 * methods replace the box with the result of Transformed.
 */
#pragma once

#include "engine/math/Matrix3x4.h"
#include "engine/math/Sphere.h"

namespace Urho3D
{

/// Axis-aligned box. Empty (min +inf, max -inf) until something is merged into it.
class BoundingBox
{
public:
    constexpr BoundingBox() noexcept
        : min_(M_INFINITY, M_INFINITY, M_INFINITY), max_(-M_INFINITY, -M_INFINITY, -M_INFINITY)
    {
    }
    // The corners are stored as given, so min must not exceed max on any axis.
    constexpr BoundingBox(const Vector3& min, const Vector3& max) noexcept : min_(min), max_(max) {}
    constexpr BoundingBox(float min, float max) noexcept : min_(min, min, min), max_(max, max, max) {}
    // Delegates to the empty constructor first, because Merge needs that starting state; a count
    // of 0 leaves the box empty.
    BoundingBox(const Vector3* vertices, unsigned count) noexcept : BoundingBox() { Merge(vertices, count); }
    explicit BoundingBox(const Sphere& sphere) noexcept : BoundingBox() { Merge(sphere); }

    bool operator==(const BoundingBox& rhs) const { return min_ == rhs.min_ && max_ == rhs.max_; }
    bool operator!=(const BoundingBox& rhs) const { return !(*this == rhs); }

    void Define(const Vector3& min, const Vector3& max)
    {
        min_ = min;
        max_ = max;
    }
    void Define(float min, float max) { Define(Vector3(min, min, min), Vector3(max, max, max)); }
    // Yields a box of zero size that still counts as defined.
    void Define(const Vector3& point) { Define(point, point); }

    void Merge(const Vector3& point)
    {
        // On an empty box both corners become the point, since any finite number is below +inf and
        // above -inf.
        min_ = VectorMin(min_, point);
        max_ = VectorMax(max_, point);
    }
    // Merging an empty box changes nothing, as its infinities lose each comparison.
    void Merge(const BoundingBox& box)
    {
        min_ = VectorMin(min_, box.min_);
        max_ = VectorMax(max_, box.max_);
    }
    void Merge(const Vector3* vertices, unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            Merge(vertices[i]);
    }
    void Merge(const Sphere& sphere);
    /// Intersection; a disjoint box leaves an empty box.
    void Clip(const BoundingBox& box);
    void Transform(const Matrix3& transform) { *this = Transformed(transform); }
    void Transform(const Matrix3x4& transform) { *this = Transformed(transform); }
    void Clear() { *this = BoundingBox(); }

    // Looks at one component only, which is enough while empty boxes come from the default
    // constructor or Clear().
    bool Defined() const { return min_.x_ != M_INFINITY; }
    // Check Defined() first: for an empty box this adds +inf and -inf, which gives NaN.
    Vector3 Center() const { return (max_ + min_) * 0.5f; }
    Vector3 Size() const { return max_ - min_; }
    Vector3 HalfSize() const { return (max_ - min_) * 0.5f; }
    /// Box enclosing the transformed corners; an empty box stays empty.
    BoundingBox Transformed(const Matrix3& transform) const;
    BoundingBox Transformed(const Matrix3x4& transform) const;

    /// Faces count as inside.
    Intersection IsInside(const Vector3& point) const
    {
        if (point.x_ < min_.x_ || point.x_ > max_.x_ || point.y_ < min_.y_ || point.y_ > max_.y_ ||
            point.z_ < min_.z_ || point.z_ > max_.z_)
            return OUTSIDE;
        return INSIDE;
    }
    Intersection IsInside(const BoundingBox& box) const
    {
        // Must come before the containment test, since a disjoint box would also fail that one and
        // be reported as INTERSECTS. Boxes sharing only a face aren't disjoint here.
        if (box.max_.x_ < min_.x_ || box.min_.x_ > max_.x_ || box.max_.y_ < min_.y_ || box.min_.y_ > max_.y_ ||
            box.max_.z_ < min_.z_ || box.min_.z_ > max_.z_)
            return OUTSIDE;
        if (box.min_.x_ < min_.x_ || box.max_.x_ > max_.x_ || box.min_.y_ < min_.y_ || box.max_.y_ > max_.y_ ||
            box.min_.z_ < min_.z_ || box.max_.z_ > max_.z_)
            return INTERSECTS;
        return INSIDE;
    }
    // Reports a partial overlap as INSIDE, for callers who only need to reject.
    Intersection IsInsideFast(const BoundingBox& box) const
    {
        return IsInside(box) == OUTSIDE ? OUTSIDE : INSIDE;
    }
    Intersection IsInside(const Sphere& sphere) const;
    /// Distance from the surface; 0 inside.
    float DistanceToPoint(const Vector3& point) const;

    /// "min max" as six "%g" numbers.
    String ToString() const;

    Vector3 min_;
    Vector3 max_;
};

} // namespace Urho3D
