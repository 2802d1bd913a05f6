/*
 * Normalises plane coefficients, transforms planes and builds mirror matrices. All three
 * Transform() overloads end in Define(), which restores the unit normal and refreshes absNormal_
 * and d_ together.
 */
#include "engine/math/Plane.h"

namespace Urho3D
{

const Plane Plane::UP(Vector3::UP, Vector3::ZERO);

void Plane::Define(const Vector4& plane)
{
    Vector3 normal(plane.x_, plane.y_, plane.z_);
    float length = normal.Length();
    // A zero normal yields all-zero coefficients instead of a division by zero. Otherwise d shares
    // the factor, so (0, 2, 0, -6) becomes (0, 1, 0, -3), the same plane.
    float invLength = length > 0.0f ? 1.0f / length : 0.0f;
    normal_ = normal * invLength;
    absNormal_ = normal_.Abs();
    d_ = plane.w_ * invLength;
}

// Plane coefficients transform by the inverse transpose of the point transform.
void Plane::Transform(const Matrix3& transform) { Define(Matrix4(transform).Inverse().Transpose() * ToVector4()); }

// The transform must be invertible.
void Plane::Transform(const Matrix3x4& transform) { Define(transform.ToMatrix4().Inverse().Transpose() * ToVector4()); }

void Plane::Transform(const Matrix4& transform) { Define(transform.Inverse().Transpose() * ToVector4()); }

Matrix3x4 Plane::ReflectionMatrix() const
{
    // Reflects p to p - 2 * (n . p + d) * n, which needs a unit normal. For the plane y = 3 (d =
    // -3), y = 1 maps to -1 + 6 = 5.
    return {-2.0f * normal_.x_ * normal_.x_ + 1.0f, -2.0f * normal_.x_ * normal_.y_, -2.0f * normal_.x_ * normal_.z_,
        -2.0f * normal_.x_ * d_, -2.0f * normal_.y_ * normal_.x_, -2.0f * normal_.y_ * normal_.y_ + 1.0f,
        -2.0f * normal_.y_ * normal_.z_, -2.0f * normal_.y_ * d_, -2.0f * normal_.z_ * normal_.x_,
        -2.0f * normal_.z_ * normal_.y_, -2.0f * normal_.z_ * normal_.z_ + 1.0f, -2.0f * normal_.z_ * d_};
}

Plane Plane::Transformed(const Matrix3& transform) const
{
    // Works on a copy, leaving this plane unchanged.
    Plane ret(*this);
    ret.Transform(transform);
    return ret;
}

Plane Plane::Transformed(const Matrix3x4& transform) const
{
    Plane ret(*this);
    ret.Transform(transform);
    return ret;
}

Plane Plane::Transformed(const Matrix4& transform) const
{
    Plane ret(*this);
    ret.Transform(transform);
    return ret;
}

} // namespace Urho3D
