/*
 * Holds the box operations too long for the header: merging a sphere, clipping, transforming, and
 * sphere and distance queries. They treat an empty box as a case of its own, because its infinite
 * corners don't survive ordinary arithmetic.
 */
#include "engine/math/BoundingBox.h"

namespace Urho3D
{

void BoundingBox::Merge(const Sphere& sphere)
{
    if (!sphere.Defined())
        return;
    Vector3 radius(sphere.radius_, sphere.radius_, sphere.radius_);
    // The two opposite corners of the sphere's bounding cube are enough to extend all six faces.
    Merge(sphere.center_ - radius);
    Merge(sphere.center_ + radius);
}

void BoundingBox::Clip(const BoundingBox& box)
{
    min_ = VectorMax(min_, box.min_);
    max_ = VectorMin(max_, box.max_);
    // One inverted axis means no overlap, so the whole box is reset to the empty form that
    // Defined() recognises. Boxes that merely touch keep a zero-thickness result.
    if (min_.x_ > max_.x_ || min_.y_ > max_.y_ || min_.z_ > max_.z_)
        Clear();
}

BoundingBox BoundingBox::Transformed(const Matrix3& transform) const
{
    return Transformed(Matrix3x4(transform));
}

BoundingBox BoundingBox::Transformed(const Matrix3x4& transform) const
{
    // Infinite corners would turn into NaNs.
    if (!Defined())
        return BoundingBox();

    Vector3 newCenter = transform * Center();
    Vector3 oldEdge = HalfSize();
    // Absolute matrix entries give the largest reach along each axis without visiting eight
    // corners. A quarter turn about z changes half sizes (1, 2, 3) into (2, 1, 3).
    Vector3 newEdge(std::abs(transform.m00_) * oldEdge.x_ + std::abs(transform.m01_) * oldEdge.y_ +
                        std::abs(transform.m02_) * oldEdge.z_,
        std::abs(transform.m10_) * oldEdge.x_ + std::abs(transform.m11_) * oldEdge.y_ +
            std::abs(transform.m12_) * oldEdge.z_,
        std::abs(transform.m20_) * oldEdge.x_ + std::abs(transform.m21_) * oldEdge.y_ +
            std::abs(transform.m22_) * oldEdge.z_);
    return {newCenter - newEdge, newCenter + newEdge};
}

Intersection BoundingBox::IsInside(const Sphere& sphere) const
{
    if (!Defined() || !sphere.Defined())
        return OUTSIDE;
    // A sphere that only touches the surface counts as outside.
    if (DistanceToPoint(sphere.center_) >= sphere.radius_)
        return OUTSIDE;

    const Vector3& c = sphere.center_;
    float r = sphere.radius_;
    if (c.x_ - r < min_.x_ || c.x_ + r > max_.x_ || c.y_ - r < min_.y_ || c.y_ + r > max_.y_ || c.z_ - r < min_.z_ ||
        c.z_ + r > max_.z_)
        return INTERSECTS;
    return INSIDE;
}

float BoundingBox::DistanceToPoint(const Vector3& point) const
{
    if (!Defined())
        return M_INFINITY;
    // Clamping gives the nearest point of the box. For a box from 0 to 1, the point (3, 0.5, 0.5)
    // clamps to (1, 0.5, 0.5), a distance of 2.
    Vector3 closest(Clamp(point.x_, min_.x_, max_.x_), Clamp(point.y_, min_.y_, max_.y_),
        Clamp(point.z_, min_.z_, max_.z_));
    return (point - closest).Length();
}

String BoundingBox::ToString() const
{
    return Urho3D::ToString("%g %g %g %g %g %g", min_.x_, min_.y_, min_.z_, max_.x_, max_.y_, max_.z_);
}

} // namespace Urho3D
