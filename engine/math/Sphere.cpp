/*
 * Grows bounding spheres around points, boxes and other spheres, and classifies boxes against
 * them. Defining from vertices or a box means clearing and then merging. A box is merged as its
 * eight corners, one at a time, so the result covers them but depends on their order and need not
 * be the smallest sphere.
 */
#include "engine/math/Sphere.h"

#include "engine/math/BoundingBox.h"

namespace Urho3D
{

void Sphere::Define(const Vector3* vertices, unsigned count)
{
    // Without clearing, the old sphere would be included; with a count of 0 the sphere stays
    // undefined.
    Clear();
    Merge(vertices, count);
}

void Sphere::Define(const BoundingBox& box)
{
    Clear();
    Merge(box);
}

void Sphere::Merge(const Vector3& point)
{
    if (!Defined())
    {
        center_ = point;
        radius_ = 0.0f;
        return;
    }

    Vector3 offset = point - center_;
    float dist = offset.Length();
    if (dist > radius_)
    {
        // Grow just enough: the new sphere touches the old one's far side and the point.
        float half = (dist - radius_) * 0.5f;
        radius_ += half;
        // Radius 1 at the origin and a point 5 away: half = 2, so the radius becomes 3 and the
        // centre moves by 2, spanning -1 to 5.
        center_ += offset * (half / dist);
    }
}

void Sphere::Merge(const Vector3* vertices, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        Merge(vertices[i]);
}

void Sphere::Merge(const BoundingBox& box)
{
    if (!box.Defined())
        return;
    const Vector3& min = box.min_;
    const Vector3& max = box.max_;
    const Vector3 corners[] = {min, Vector3(max.x_, min.y_, min.z_), Vector3(min.x_, max.y_, min.z_),
        Vector3(max.x_, max.y_, min.z_), Vector3(min.x_, min.y_, max.z_), Vector3(max.x_, min.y_, max.z_),
        Vector3(min.x_, max.y_, max.z_), max};
    Merge(corners, 8);
}

void Sphere::Merge(const Sphere& sphere)
{
    if (!sphere.Defined())
        return;
    if (!Defined())
    {
        *this = sphere;
        return;
    }

    Vector3 offset = sphere.center_ - center_;
    float dist = offset.Length();
    if (dist + sphere.radius_ <= radius_)
        return;
    if (dist + radius_ <= sphere.radius_)
    {
        *this = sphere;
        return;
    }

    // dist cannot be zero here: of two concentric spheres one contains the other, and those cases
    // have returned.
    Vector3 normOffset = offset / dist;
    Vector3 min = center_ - normOffset * radius_;
    Vector3 max = sphere.center_ + normOffset * sphere.radius_;
    center_ = (min + max) * 0.5f;
    radius_ = (max - center_).Length();
}

Intersection Sphere::IsInside(const BoundingBox& box) const
{
    if (!box.Defined() || !Defined())
        return OUTSIDE;
    // A box that only touches the surface counts as outside.
    if (box.DistanceToPoint(center_) >= radius_)
        return OUTSIDE;

    // The box is inside when its corner farthest from the centre is.
    Vector3 farthest;
    farthest.x_ = center_.x_ - box.min_.x_ > box.max_.x_ - center_.x_ ? box.min_.x_ : box.max_.x_;
    farthest.y_ = center_.y_ - box.min_.y_ > box.max_.y_ - center_.y_ ? box.min_.y_ : box.max_.y_;
    farthest.z_ = center_.z_ - box.min_.z_ > box.max_.z_ - center_.z_ ? box.min_.z_ : box.max_.z_;
    return (farthest - center_).LengthSquared() < radius_ * radius_ ? INSIDE : INTERSECTS;
}

} // namespace Urho3D
