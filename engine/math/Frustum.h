#pragma once

#include "engine/math/BoundingBox.h"
#include "engine/math/Plane.h"

namespace Urho3D
{

enum FrustumPlane
{
    PLANE_NEAR = 0,
    PLANE_LEFT,
    PLANE_RIGHT,
    PLANE_UP,
    PLANE_DOWN,
    PLANE_FAR,
};

static const unsigned NUM_FRUSTUM_PLANES = 6;
static const unsigned NUM_FRUSTUM_VERTICES = 8;

/// Convex volume of six planes whose normals point inwards. Vertices 0..3 lie on the near plane, 4..7 on the far
/// plane, each in the order top-right, bottom-right, bottom-left, top-left.
class Frustum
{
public:
    Frustum() noexcept;

    /// Perspective volume looking along +z of transform; fov is vertical, in degrees.
    void Define(float fov, float aspectRatio, float zoom, float nearZ, float farZ,
        const Matrix3x4& transform = Matrix3x4::IDENTITY);
    /// Volume between the near and far rectangles (view-space corners with positive z).
    void Define(const Vector3& nearCorner, const Vector3& farCorner, const Matrix3x4& transform = Matrix3x4::IDENTITY);
    void Define(const BoundingBox& box, const Matrix3x4& transform = Matrix3x4::IDENTITY);
    /// From a projection (or view-projection) matrix into OpenGL clip space; the volume lies in the space the matrix
    /// maps from.
    void Define(const Matrix4& projection);
    /// orthoSize is the visible height.
    void DefineOrtho(float orthoSize, float aspectRatio, float zoom, float nearZ, float farZ,
        const Matrix3x4& transform = Matrix3x4::IDENTITY);
    void Transform(const Matrix3& transform);
    void Transform(const Matrix3x4& transform);
    Frustum Transformed(const Matrix3& transform) const;
    Frustum Transformed(const Matrix3x4& transform) const;

    Intersection IsInside(const Vector3& point) const
    {
        for (const Plane& plane : planes_)
        {
            if (plane.Distance(point) < 0.0f)
                return OUTSIDE;
        }
        return INSIDE;
    }
    Intersection IsInside(const Sphere& sphere) const;
    Intersection IsInsideFast(const Sphere& sphere) const;
    Intersection IsInside(const BoundingBox& box) const;
    Intersection IsInsideFast(const BoundingBox& box) const;
    /// Distance of a point outside the frustum to it; 0 inside.
    float Distance(const Vector3& point) const;
    /// Rebuilds the planes from vertices_.
    void UpdatePlanes();

    Plane planes_[NUM_FRUSTUM_PLANES];
    Vector3 vertices_[NUM_FRUSTUM_VERTICES];
};

} // namespace Urho3D
