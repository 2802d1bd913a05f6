#pragma once

#include "engine/math/Matrix3x4.h"

namespace Urho3D
{

/// Plane n . p + d = 0 with a unit normal.
class Plane
{
public:
    Plane() noexcept : d_(0.0f) {}
    Plane(const Vector3& v0, const Vector3& v1, const Vector3& v2) noexcept { Define(v0, v1, v2); }
    Plane(const Vector3& normal, const Vector3& point) noexcept { Define(normal, point); }
    explicit Plane(const Vector4& plane) noexcept { Define(plane); }

    /// Normal by the left-hand rule from the winding v0 -> v1 -> v2.
    void Define(const Vector3& v0, const Vector3& v1, const Vector3& v2)
    {
        Vector3 dist1 = v1 - v0;
        Vector3 dist2 = v2 - v0;
        Define(dist1.CrossProduct(dist2), v0);
    }
    void Define(const Vector3& normal, const Vector3& point)
    {
        normal_ = normal.Normalized();
        absNormal_ = normal_.Abs();
        d_ = -normal_.DotProduct(point);
    }
    /// Coefficients (a, b, c, d), normalised.
    void Define(const Vector4& plane);
    void Transform(const Matrix3& transform);
    void Transform(const Matrix3x4& transform);
    void Transform(const Matrix4& transform);

    Vector3 Project(const Vector3& point) const { return point - normal_ * (normal_.DotProduct(point) + d_); }
    /// Signed: positive on the side the normal points to.
    float Distance(const Vector3& point) const { return normal_.DotProduct(point) + d_; }
    Vector3 Reflect(const Vector3& direction) const { return direction - (2.0f * normal_.DotProduct(direction) * normal_); }
    Matrix3x4 ReflectionMatrix() const;
    Plane Transformed(const Matrix3& transform) const;
    Plane Transformed(const Matrix3x4& transform) const;
    Plane Transformed(const Matrix4& transform) const;
    Vector4 ToVector4() const { return {normal_, d_}; }

    Vector3 normal_;
    Vector3 absNormal_;
    float d_;

    static const Plane UP;
};

} // namespace Urho3D
