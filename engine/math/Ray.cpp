/*
 * Answers geometric queries about a ray: the point nearest another ray, and the distance to a
 * plane, box, frustum, sphere or triangle. A hit distance is the parameter t in origin_ +
 * direction_ * t, which is a true length only while direction_ is a unit vector. Misses return
 * M_INFINITY, so results can be compared directly to find the nearest hit, as the frustum test
 * does with its plane hits.
 */
#include "engine/math/Ray.h"

namespace Urho3D
{

Vector3 Ray::ClosestPoint(const Ray& ray) const
{
    Vector3 p13 = origin_ - ray.origin_;
    float d1343 = p13.DotProduct(ray.direction_);
    float d4321 = ray.direction_.DotProduct(direction_);
    float d1321 = p13.DotProduct(direction_);
    float d4343 = ray.direction_.LengthSquared();
    float d2121 = direction_.LengthSquared();
    float denom = d2121 * d4343 - d4321 * d4321;
    // Parallel lines: every point is equally close.
    if (std::abs(denom) < M_EPSILON)
        return origin_;
    // Parameter of the common perpendicular's foot. It is not clamped, so both rays act as
    // infinite lines and the point may lie behind the origin.
    float a = (d1343 * d4321 - d1321 * d4343) / denom;
    return origin_ + direction_ * a;
}

float Ray::HitDistance(const Plane& plane) const
{
    float d = plane.normal_.DotProduct(direction_);
    if (std::abs(d) < M_EPSILON)
        return M_INFINITY;
    // Solves normal · point + d_ = 0 along the ray. From height 5 straight down onto the plane y =
    // 0, this is -5 / -1 = 5.
    float t = -(plane.normal_.DotProduct(origin_) + plane.d_) / d;
    return t >= 0.0f ? t : M_INFINITY;
}

float Ray::HitDistance(const BoundingBox& box) const
{
    if (!box.Defined())
        return M_INFINITY;

    // Slab test: intersect the parameter ranges in which the ray lies between each pair of faces.
    float tMin = 0.0f;
    float tMax = M_INFINITY;
    for (unsigned axis = 0; axis < 3; ++axis)
    {
        float origin = origin_.Data()[axis];
        float dir = direction_.Data()[axis];
        float lo = box.min_.Data()[axis];
        float hi = box.max_.Data()[axis];
        // A ray parallel to the faces never crosses them, so it is either between them all along
        // or misses; this also avoids dividing by almost zero.
        if (std::abs(dir) < M_EPSILON)
        {
            if (origin < lo || origin > hi)
                return M_INFINITY;
            continue;
        }
        float t1 = (lo - origin) / dir;
        float t2 = (hi - origin) / dir;
        if (t1 > t2)
            std::swap(t1, t2);
        tMin = Max(tMin, t1);
        tMax = Min(tMax, t2);
        if (tMin > tMax)
            return M_INFINITY;
    }
    // tMin started at 0, so an origin inside the box gives 0 and boxes behind the ray have already
    // been rejected.
    return tMin;
}

float Ray::HitDistance(const Frustum& frustum, bool solidInside) const
{
    bool inside = frustum.IsInside(origin_) == INSIDE;
    if (inside && solidInside)
        return 0.0f;

    float best = M_INFINITY;
    for (unsigned i = 0; i < NUM_FRUSTUM_PLANES; ++i)
    {
        float t = HitDistance(frustum.planes_[i]);
        // best starts at infinity, so this also drops planes that are missed. From inside, the
        // result is the exit distance.
        if (t >= best || (inside && t <= 0.0f))
            continue;
        Vector3 point = origin_ + direction_ * t;
        bool onFace = true;
        for (unsigned j = 0; j < NUM_FRUSTUM_PLANES && onFace; ++j)
        {
            // A hit on one plane counts only if it is not behind the others; the tolerance keeps
            // hits on shared edges.
            if (j != i && frustum.planes_[j].Distance(point) < -M_LARGE_EPSILON)
                onFace = false;
        }
        if (onFace)
            best = t;
    }
    return best;
}

float Ray::HitDistance(const Sphere& sphere) const
{
    if (!sphere.Defined())
        return M_INFINITY;
    Vector3 centeredOrigin = origin_ - sphere.center_;
    float squaredRadius = sphere.radius_ * sphere.radius_;
    if (centeredOrigin.LengthSquared() <= squaredRadius)
        return 0.0f;

    float b = centeredOrigin.DotProduct(direction_);
    float c = centeredOrigin.LengthSquared() - squaredRadius;
    // Halved form of t^2 + 2bt + c = 0, valid for a unit direction. Aiming at a sphere of radius 1
    // from 5 away: b = -5, c = 24, discriminant 1, t = 4.
    float discriminant = b * b - c;
    if (discriminant < 0.0f)
        return M_INFINITY;
    float t = -b - std::sqrt(discriminant);
    return t >= 0.0f ? t : M_INFINITY;
}

float Ray::HitDistance(const Vector3& v0, const Vector3& v1, const Vector3& v2, Vector3* outNormal,
    Vector3* outBary) const
{
    Vector3 edge1 = v1 - v0;
    Vector3 edge2 = v2 - v0;
    Vector3 p = direction_.CrossProduct(edge2);
    float det = edge1.DotProduct(p);
    Vector3 normal = edge1.CrossProduct(edge2);
    // Parallel to the plane (or a degenerate triangle): scaled to the triangle so small triangles still hit.
    if (std::abs(det) <= M_EPSILON * normal.Length() || det == 0.0f)
        return M_INFINITY;

    float invDet = 1.0f / det;
    Vector3 toOrigin = origin_ - v0;
    // u and v are the weights of v1 and v2, so both must be non-negative and sum to at most 1.
    float u = toOrigin.DotProduct(p) * invDet;
    if (u < 0.0f || u > 1.0f)
        return M_INFINITY;
    Vector3 q = toOrigin.CrossProduct(edge1);
    float v = direction_.DotProduct(q) * invDet;
    if (v < 0.0f || u + v > 1.0f)
        return M_INFINITY;
    float t = edge2.DotProduct(q) * invDet;
    if (t < 0.0f)
        return M_INFINITY;

    // The outputs are written only on a hit.
    if (outNormal)
        *outNormal = normal;
    if (outBary)
        *outBary = Vector3(1.0f - u - v, u, v);
    return t;
}

Ray Ray::Transformed(const Matrix3x4& transform) const
{
    Ray ret;
    ret.origin_ = transform * origin_;
    // Translation must not affect a direction, and scaling may change its length, hence the 3x3
    // part and the renormalisation.
    ret.direction_ = (transform.ToMatrix3() * direction_).Normalized();
    return ret;
}

} // namespace Urho3D
