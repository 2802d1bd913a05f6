/*
 * Builds, combines and takes apart affine transforms stored without their constant bottom row (0,
 * 0, 0, 1). Composition, inversion and point transforms use that implied row to save work;
 * multiplying by a Matrix4 expands to sixteen elements first. Scale and rotation queries convert
 * to Matrix3 and rely on its column-based methods. Element-wise operations treat the members as
 * twelve consecutive floats.
 */
#include "engine/math/Matrix3x4.h"

#include <algorithm>

namespace Urho3D
{

const Matrix3x4 Matrix3x4::ZERO(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
const Matrix3x4 Matrix3x4::IDENTITY;

Matrix3x4::Matrix3x4(const float* data) noexcept
{
    // Needs twelve floats in row order, with each row's translation element last.
    std::copy(data, data + 12, &m00_);
}

Matrix3x4::Matrix3x4(const Vector3& translation, const Quaternion& rotation, float scale) noexcept
    : Matrix3x4(translation, rotation, Vector3(scale, scale, scale))
{
}

// Composes scale, then rotation, then translation. With scale 2, no rotation and translation (5,
// 0, 0), the point (1, 0, 0) goes to (7, 0, 0).
Matrix3x4::Matrix3x4(const Vector3& translation, const Quaternion& rotation, const Vector3& scale) noexcept
    : Matrix3x4(rotation.RotationMatrix().Scaled(scale))
{
    // The delegated Matrix3 constructor left the translation at zero, so it is filled in here.
    SetTranslation(translation);
}

bool Matrix3x4::operator==(const Matrix3x4& rhs) const
{
    return std::equal(Data(), Data() + 12, rhs.Data());
}

// With w = 1 this matches the point transform; with w = 0 the translation drops out, which suits
// directions.
Vector3 Matrix3x4::operator*(const Vector4& rhs) const
{
    return {m00_ * rhs.x_ + m01_ * rhs.y_ + m02_ * rhs.z_ + m03_ * rhs.w_,
        m10_ * rhs.x_ + m11_ * rhs.y_ + m12_ * rhs.z_ + m13_ * rhs.w_,
        m20_ * rhs.x_ + m21_ * rhs.y_ + m22_ * rhs.z_ + m23_ * rhs.w_};
}

// Adds the translation column too. The sum is element-wise blending arithmetic, not a composition
// of transforms.
Matrix3x4 Matrix3x4::operator+(const Matrix3x4& rhs) const
{
    Matrix3x4 ret;
    for (unsigned i = 0; i < 12; ++i)
        (&ret.m00_)[i] = Data()[i] + rhs.Data()[i];
    return ret;
}

Matrix3x4 Matrix3x4::operator-(const Matrix3x4& rhs) const
{
    Matrix3x4 ret;
    for (unsigned i = 0; i < 12; ++i)
        (&ret.m00_)[i] = Data()[i] - rhs.Data()[i];
    return ret;
}

Matrix3x4 Matrix3x4::operator*(float rhs) const
{
    Matrix3x4 ret;
    for (unsigned i = 0; i < 12; ++i)
        (&ret.m00_)[i] = Data()[i] * rhs;
    return ret;
}

Matrix3x4 Matrix3x4::operator*(const Matrix3x4& rhs) const
{
    // The implied bottom row of rhs adds m03_, m13_ and m23_ to the last column only. The result
    // applies rhs first, then this transform.
    return {m00_ * rhs.m00_ + m01_ * rhs.m10_ + m02_ * rhs.m20_, m00_ * rhs.m01_ + m01_ * rhs.m11_ + m02_ * rhs.m21_,
        m00_ * rhs.m02_ + m01_ * rhs.m12_ + m02_ * rhs.m22_, m00_ * rhs.m03_ + m01_ * rhs.m13_ + m02_ * rhs.m23_ + m03_,
        m10_ * rhs.m00_ + m11_ * rhs.m10_ + m12_ * rhs.m20_, m10_ * rhs.m01_ + m11_ * rhs.m11_ + m12_ * rhs.m21_,
        m10_ * rhs.m02_ + m11_ * rhs.m12_ + m12_ * rhs.m22_, m10_ * rhs.m03_ + m11_ * rhs.m13_ + m12_ * rhs.m23_ + m13_,
        m20_ * rhs.m00_ + m21_ * rhs.m10_ + m22_ * rhs.m20_, m20_ * rhs.m01_ + m21_ * rhs.m11_ + m22_ * rhs.m21_,
        m20_ * rhs.m02_ + m21_ * rhs.m12_ + m22_ * rhs.m22_, m20_ * rhs.m03_ + m21_ * rhs.m13_ + m22_ * rhs.m23_ + m23_};
}

// Returns a full Matrix4 because the bottom row of rhs can be projective.
Matrix4 Matrix3x4::operator*(const Matrix4& rhs) const { return ToMatrix4() * rhs; }

// Replaces the whole 3x3 part, including any scale held there, and keeps the translation.
void Matrix3x4::SetRotation(const Matrix3& rotation)
{
    m00_ = rotation.m00_;
    m01_ = rotation.m01_;
    m02_ = rotation.m02_;
    m10_ = rotation.m10_;
    m11_ = rotation.m11_;
    m12_ = rotation.m12_;
    m20_ = rotation.m20_;
    m21_ = rotation.m21_;
    m22_ = rotation.m22_;
}

// Multiplies each column by the reciprocal of its length, so no column may have zero length.
Matrix3 Matrix3x4::RotationMatrix() const { return ToMatrix3().Scaled(Vector3::ONE / Scale()); }

Vector3 Matrix3x4::Scale() const { return ToMatrix3().Scale(); }

Vector3 Matrix3x4::SignedScale(const Matrix3& rotation) const { return ToMatrix3().SignedScale(rotation); }

bool Matrix3x4::Equals(const Matrix3x4& rhs) const
{
    for (unsigned i = 0; i < 12; ++i)
    {
        if (!Urho3D::Equals(Data()[i], rhs.Data()[i]))
            return false;
    }
    return true;
}

void Matrix3x4::Decompose(Vector3& translation, Quaternion& rotation, Vector3& scale) const
{
    translation = Translation();
    scale = Scale();
    // Uses the scale computed just above, so that assignment must come first. A column of length 2
    // is multiplied by 0.5 before the conversion to a quaternion.
    rotation = Quaternion(ToMatrix3().Scaled(Vector3::ONE / scale));
}

Matrix3x4 Matrix3x4::Inverse() const
{
    Matrix3 inv = ToMatrix3().Inverse();
    // Solving p' = A * p + t for p gives inv * p' - inv * t, hence the negated, transformed
    // translation. With scale 2 and translation 6, the inverse has scale 0.5 and translation -3.
    Vector3 t = -(inv * Translation());
    Matrix3x4 ret(inv);
    ret.SetTranslation(t);
    return ret;
}

bool Matrix3x4::IsNaN() const
{
    return std::any_of(Data(), Data() + 12, [](float v) { return std::isnan(v); });
}

String Matrix3x4::ToString() const
{
    String ret;
    for (unsigned i = 0; i < 12; ++i)
        ret.AppendWithFormat(i ? " %g" : "%g", Data()[i]);
    return ret;
}

} // namespace Urho3D
