/*
 * Builds a view volume from eight corner vertices and tests shapes against the six planes derived
 * from them. Each Define or Transform changes the vertices first and then calls UpdatePlanes, so
 * code that edits vertices_ directly must do the same before a query. The tests use signed plane
 * distances, positive on the inner side. They reject a shape only when it lies wholly behind a
 * single plane, so one just beyond an edge or corner can still be reported as visible.
 */
#include "engine/math/Frustum.h"

namespace Urho3D
{

namespace
{

// Mirrors the top-right corner around the z axis to get the other three, in the order the face
// table in UpdatePlanes expects.
void SetCorners(Vector3* vertices, const Vector3& corner, const Matrix3x4& transform)
{
    vertices[0] = transform * corner;
    vertices[1] = transform * Vector3(corner.x_, -corner.y_, corner.z_);
    vertices[2] = transform * Vector3(-corner.x_, -corner.y_, corner.z_);
    vertices[3] = transform * Vector3(-corner.x_, corner.y_, corner.z_);
}

} // namespace

Frustum::Frustum() noexcept
{
    UpdatePlanes();
}

void Frustum::Define(float fov, float aspectRatio, float zoom, float nearZ, float farZ, const Matrix3x4& transform)
{
    // Keeps the depths ordered and non-negative; a far distance below near collapses onto near.
    nearZ = Max(nearZ, 0.0f);
    farZ = Max(farZ, nearZ);
    // Half the view height at distance 1, so both rectangles scale with their depth. With fov 90,
    // zoom 1, aspect 2, near 1 and far 10, the corners are (2, 1, 1) and (20, 10, 10). zoom must
    // not be 0.
    float halfViewSize = Tan(fov * 0.5f) / zoom;
    Vector3 nearCorner(nearZ * halfViewSize * aspectRatio, nearZ * halfViewSize, nearZ);
    Vector3 farCorner(farZ * halfViewSize * aspectRatio, farZ * halfViewSize, farZ);
    Define(nearCorner, farCorner, transform);
}

void Frustum::Define(const Vector3& nearCorner, const Vector3& farCorner, const Matrix3x4& transform)
{
    SetCorners(vertices_, nearCorner, transform);
    SetCorners(vertices_ + 4, farCorner, transform);
    UpdatePlanes();
}

void Frustum::Define(const BoundingBox& box, const Matrix3x4& transform)
{
    // The min z face takes the near slots and the max z face the far ones, in the same corner
    // order as SetCorners.
    vertices_[0] = transform * Vector3(box.max_.x_, box.max_.y_, box.min_.z_);
    vertices_[1] = transform * Vector3(box.max_.x_, box.min_.y_, box.min_.z_);
    vertices_[2] = transform * Vector3(box.min_.x_, box.min_.y_, box.min_.z_);
    vertices_[3] = transform * Vector3(box.min_.x_, box.max_.y_, box.min_.z_);
    vertices_[4] = transform * Vector3(box.max_.x_, box.max_.y_, box.max_.z_);
    vertices_[5] = transform * Vector3(box.max_.x_, box.min_.y_, box.max_.z_);
    vertices_[6] = transform * Vector3(box.min_.x_, box.min_.y_, box.max_.z_);
    vertices_[7] = transform * Vector3(box.min_.x_, box.max_.y_, box.max_.z_);
    UpdatePlanes();
}

void Frustum::Define(const Matrix4& projection)
{
    // Works backwards from the corners of the clip cube, so the matrix must be invertible.
    Matrix4 inverse = projection.Inverse();
    for (unsigned i = 0; i < 2; ++i)
    {
        // OpenGL clip depth runs from -1 at the near plane to 1 at the far plane.
        float z = i ? 1.0f : -1.0f;
        vertices_[i * 4 + 0] = inverse * Vector3(1.0f, 1.0f, z);
        vertices_[i * 4 + 1] = inverse * Vector3(1.0f, -1.0f, z);
        vertices_[i * 4 + 2] = inverse * Vector3(-1.0f, -1.0f, z);
        vertices_[i * 4 + 3] = inverse * Vector3(-1.0f, 1.0f, z);
    }
    UpdatePlanes();
}

void Frustum::DefineOrtho(float orthoSize, float aspectRatio, float zoom, float nearZ, float farZ,
    const Matrix3x4& transform)
{
    nearZ = Max(nearZ, 0.0f);
    farZ = Max(farZ, nearZ);
    // Unlike the perspective case the size doesn't depend on depth, so both rectangles match:
    // orthoSize 10 with zoom 2 gives a half height of 2.5.
    float halfViewSize = orthoSize * 0.5f / zoom;
    Vector3 nearCorner(halfViewSize * aspectRatio, halfViewSize, nearZ);
    Vector3 farCorner(halfViewSize * aspectRatio, halfViewSize, farZ);
    Define(nearCorner, farCorner, transform);
}

void Frustum::Transform(const Matrix3& transform)
{
    for (Vector3& vertex : vertices_)
        vertex = transform * vertex;
    // Rebuilding from the moved vertices avoids transforming normals, which would need separate
    // handling under non-uniform scale.
    UpdatePlanes();
}

void Frustum::Transform(const Matrix3x4& transform)
{
    for (Vector3& vertex : vertices_)
        vertex = transform * vertex;
    UpdatePlanes();
}

Frustum Frustum::Transformed(const Matrix3& transform) const
{
    Frustum ret(*this);
    ret.Transform(transform);
    return ret;
}

Frustum Frustum::Transformed(const Matrix3x4& transform) const
{
    Frustum ret(*this);
    ret.Transform(transform);
    return ret;
}

void Frustum::UpdatePlanes()
{
    // Three vertices per face that stay distinct even when the near rectangle collapses to a point (near 0).
    static const unsigned faceVertices[NUM_FRUSTUM_PLANES][3] = {
        {2, 1, 0}, // near
        {3, 7, 6}, // left
        {1, 5, 4}, // right
        {0, 4, 7}, // up
        {6, 5, 1}, // down
        {5, 6, 7}, // far
    };

    // The average of the vertices lies within the convex volume, which makes it a reference for
    // which side of each plane is inward.
    Vector3 centroid;
    for (const Vector3& vertex : vertices_)
        centroid += vertex;
    centroid /= static_cast<float>(NUM_FRUSTUM_VERTICES);

    for (unsigned i = 0; i < NUM_FRUSTUM_PLANES; ++i)
    {
        const unsigned* f = faceVertices[i];
        planes_[i].Define(vertices_[f[0]], vertices_[f[1]], vertices_[f[2]]);
    }
    // A collapsed near face has no normal of its own; it faces the far plane's way round.
    if (planes_[PLANE_NEAR].normal_ == Vector3::ZERO)
        planes_[PLANE_NEAR].Define(-planes_[PLANE_FAR].normal_, vertices_[0]);

    // Orient by the centroid instead of relying on the winding, which mirroring transforms reverse.
    for (Plane& plane : planes_)
    {
        // Negating both normal and d flips the sign of each distance while leaving the plane where
        // it is. The absolute normal used by the box tests is the same either way.
        if (plane.Distance(centroid) < 0.0f)
        {
            plane.normal_ = -plane.normal_;
            plane.d_ = -plane.d_;
        }
    }
}

Intersection Frustum::IsInside(const Sphere& sphere) const
{
    bool allInside = true;
    for (const Plane& plane : planes_)
    {
        float dist = plane.Distance(sphere.center_);
        // Being entirely behind one plane settles the matter. With radius 2, a distance of -3 is
        // outside, -1 straddles the plane, and 2 or more is clear of it.
        if (dist < -sphere.radius_)
            return OUTSIDE;
        if (dist < sphere.radius_)
            allInside = false;
    }
    return allInside ? INSIDE : INTERSECTS;
}

// Skips the straddling check, so INSIDE here also covers spheres that only partly overlap.
Intersection Frustum::IsInsideFast(const Sphere& sphere) const
{
    for (const Plane& plane : planes_)
    {
        if (plane.Distance(sphere.center_) < -sphere.radius_)
            return OUTSIDE;
    }
    return INSIDE;
}

Intersection Frustum::IsInside(const BoundingBox& box) const
{
    // An empty box has a NaN centre, which would fail each comparison below and come out as
    // INSIDE.
    if (!box.Defined())
        return OUTSIDE;
    Vector3 center = box.Center();
    Vector3 edge = center - box.min_;
    bool allInside = true;
    for (const Plane& plane : planes_)
    {
        float dist = plane.Distance(center);
        // How far the box reaches from its centre along the plane normal. Half sizes (1, 2, 3)
        // against normal (0.6, 0.8, 0) give 2.2, so a centre 2 behind the plane still crosses it.
        float absDist = plane.absNormal_.DotProduct(edge);
        if (dist < -absDist)
            return OUTSIDE;
        if (dist < absDist)
            allInside = false;
    }
    return allInside ? INSIDE : INTERSECTS;
}

Intersection Frustum::IsInsideFast(const BoundingBox& box) const
{
    if (!box.Defined())
        return OUTSIDE;
    Vector3 center = box.Center();
    Vector3 edge = center - box.min_;
    for (const Plane& plane : planes_)
    {
        // The same projected reach as in the full test, but a box crossing a plane is accepted as
        // INSIDE.
        if (plane.Distance(center) < -plane.absNormal_.DotProduct(edge))
            return OUTSIDE;
    }
    return INSIDE;
}

float Frustum::Distance(const Vector3& point) const
{
    float distance = 0.0f;
    // Takes the largest distance behind a single plane: 3 behind one and 4 behind another gives 4.
    // Starting from 0 covers points inside, where each negated distance is zero or less.
    for (const Plane& plane : planes_)
        distance = Max(-plane.Distance(point), distance);
    return distance;
}

} // namespace Urho3D
