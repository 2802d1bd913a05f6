/*
 * Implements general 4x4 arithmetic, inversion and the two projection builders. Unlike the affine
 * type, the bottom row takes part everywhere, so transforming a Vector3 ends with a divide by w
 * while a Vector4 keeps its w. Scale and rotation queries look only at the upper left 3x3 part.
 * Inverse() works on a double-precision copy and narrows to float at the end.
 */
#include "engine/math/Matrix4.h"

#include "engine/math/Matrix3x4.h"

#include <algorithm>

namespace Urho3D
{

const Matrix4 Matrix4::ZERO(
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
const Matrix4 Matrix4::IDENTITY;

Matrix4::Matrix4(const float* data) noexcept
{
    // Expects sixteen floats in row order.
    std::copy(data, data + 16, &m00_);
}

bool Matrix4::operator==(const Matrix4& rhs) const
{
    return std::equal(Data(), Data() + 16, rhs.Data());
}

Vector3 Matrix4::operator*(const Vector3& rhs) const
{
    // The divisor is the transformed w. With a bottom row of (0, 0, 0, 1) it is 1 and changes
    // nothing; under a perspective matrix it must not be zero.
    float invW = 1.0f / (m30_ * rhs.x_ + m31_ * rhs.y_ + m32_ * rhs.z_ + m33_);
    return Vector3(m00_ * rhs.x_ + m01_ * rhs.y_ + m02_ * rhs.z_ + m03_,
               m10_ * rhs.x_ + m11_ * rhs.y_ + m12_ * rhs.z_ + m13_,
               m20_ * rhs.x_ + m21_ * rhs.y_ + m22_ * rhs.z_ + m23_) *
           invW;
}

Vector4 Matrix4::operator*(const Vector4& rhs) const
{
    // No divide here, so clip-space coordinates keep their w for the caller.
    return {Row(0).DotProduct(rhs), Row(1).DotProduct(rhs), Row(2).DotProduct(rhs), Row(3).DotProduct(rhs)};
}

Matrix4 Matrix4::operator+(const Matrix4& rhs) const
{
    Matrix4 ret;
    for (unsigned i = 0; i < 16; ++i)
        (&ret.m00_)[i] = Data()[i] + rhs.Data()[i];
    return ret;
}

Matrix4 Matrix4::operator-(const Matrix4& rhs) const
{
    Matrix4 ret;
    for (unsigned i = 0; i < 16; ++i)
        (&ret.m00_)[i] = Data()[i] - rhs.Data()[i];
    return ret;
}

Matrix4 Matrix4::operator*(float rhs) const
{
    Matrix4 ret;
    for (unsigned i = 0; i < 16; ++i)
        (&ret.m00_)[i] = Data()[i] * rhs;
    return ret;
}

Matrix4 Matrix4::operator*(const Matrix4& rhs) const
{
    Matrix4 ret;
    for (unsigned i = 0; i < 4; ++i)
    {
        for (unsigned j = 0; j < 4; ++j)
        {
            float sum = 0.0f;
            // Row i of this matrix times column j of rhs. The sums go to a separate matrix, so the
            // operands stay intact while they are still being read.
            for (unsigned k = 0; k < 4; ++k)
                sum += Element(i, k) * rhs.Element(k, j);
            (&ret.m00_)[i * 4 + j] = sum;
        }
    }
    return ret;
}

Matrix4 Matrix4::operator*(const Matrix3x4& rhs) const { return *this * rhs.ToMatrix4(); }

// Replaces the upper left 3x3 part, scale included; the translation and bottom row are kept.
void Matrix4::SetRotation(const Matrix3& rotation)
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

Matrix3 Matrix4::RotationMatrix() const
{
    // Needs non-zero column lengths, since each column is multiplied by the reciprocal of its own.
    Vector3 invScale = Vector3::ONE / Scale();
    return ToMatrix3().Scaled(invScale);
}

Vector3 Matrix4::Scale() const { return ToMatrix3().Scale(); }

Vector3 Matrix4::SignedScale(const Matrix3& rotation) const { return ToMatrix3().SignedScale(rotation); }

Matrix4 Matrix4::Transpose() const
{
    return {m00_, m10_, m20_, m30_, m01_, m11_, m21_, m31_, m02_, m12_, m22_, m32_, m03_, m13_, m23_, m33_};
}

bool Matrix4::Equals(const Matrix4& rhs) const
{
    for (unsigned i = 0; i < 16; ++i)
    {
        if (!Urho3D::Equals(Data()[i], rhs.Data()[i]))
            return false;
    }
    return true;
}

void Matrix4::Decompose(Vector3& translation, Quaternion& rotation, Vector3& scale) const
{
    translation = Translation();
    scale = Scale();
    // Depends on scale having been assigned just above.
    rotation = Quaternion(ToMatrix3().Scaled(Vector3::ONE / scale));
}

Matrix4 Matrix4::Inverse() const
{
    // Gauss-Jordan elimination with partial pivoting, in double so that projection matrices with large depth
    // ranges keep their precision.
    double a[4][8];
    for (unsigned i = 0; i < 4; ++i)
    {
        for (unsigned j = 0; j < 4; ++j)
        {
            a[i][j] = Element(i, j);
            // The right half starts as the identity. Each row operation applied to both halves
            // turns the left into the identity and the right into the inverse.
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    }

    for (unsigned col = 0; col < 4; ++col)
    {
        // Picks the largest remaining magnitude in this column. Without the swap, a zero on the
        // diagonal would break the division even for an invertible matrix, and a tiny one would
        // magnify rounding errors.
        unsigned pivot = col;
        for (unsigned row = col + 1; row < 4; ++row)
        {
            if (std::abs(a[row][col]) > std::abs(a[pivot][col]))
                pivot = row;
        }
        if (pivot != col)
        {
            // Swaps all eight columns, so the right half records the exchange too.
            for (unsigned j = 0; j < 8; ++j)
                std::swap(a[pivot][j], a[col][j]);
        }

        // Saved before the loop, because the loop's own writes change a[col][col].
        double invPivot = 1.0 / a[col][col];
        for (unsigned j = 0; j < 8; ++j)
            a[col][j] *= invPivot;
        for (unsigned row = 0; row < 4; ++row)
        {
            // The pivot row must survive, as the other rows are reduced against it.
            if (row == col)
                continue;
            // Kept in a local because the subtraction below clears a[row][col] while the factor is
            // still needed.
            double factor = a[row][col];
            if (factor == 0.0)
                continue;
            for (unsigned j = 0; j < 8; ++j)
                a[row][j] -= factor * a[col][j];
        }
    }

    Matrix4 ret;
    for (unsigned i = 0; i < 4; ++i)
    {
        // Columns 4 to 7 now hold the inverse.
        for (unsigned j = 0; j < 4; ++j)
            (&ret.m00_)[i * 4 + j] = static_cast<float>(a[i][j + 4]);
    }
    return ret;
}

bool Matrix4::IsNaN() const
{
    return std::any_of(Data(), Data() + 16, [](float v) { return std::isnan(v); });
}

String Matrix4::ToString() const
{
    String ret;
    for (unsigned i = 0; i < 16; ++i)
        ret.AppendWithFormat(i ? " %g" : "%g", Data()[i]);
    return ret;
}

Matrix4 Matrix4::Perspective(float fov, float aspectRatio, float nearClip, float farClip, float zoom)
{
    // Cotangent of half the field of view: 90 degrees with zoom 1 gives 1. Doubling zoom doubles
    // the projected size.
    float h = (1.0f / Tan(fov * 0.5f)) * zoom;
    float w = h / aspectRatio;
    // q and r map depth to -1..1 after the divide. With near 1 and far 3, q is 2 and r is -3: z =
    // 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 = 1. The clip distances must differ.
    float q = (farClip + nearClip) / (farClip - nearClip);
    float r = -2.0f * farClip * nearClip / (farClip - nearClip);
    // The bottom row (0, 0, 1, 0) copies view-space z into w, which makes distant points shrink.
    return {w, 0.0f, 0.0f, 0.0f, 0.0f, h, 0.0f, 0.0f, 0.0f, 0.0f, q, r, 0.0f, 0.0f, 1.0f, 0.0f};
}

Matrix4 Matrix4::Orthographic(float orthoSize, float aspectRatio, float nearClip, float farClip, float zoom)
{
    // Half the visible height maps to 1: with orthoSize 10 and zoom 1, h is 0.2, so y = 5 lands on
    // 1.
    float h = (2.0f / orthoSize) * zoom;
    float w = h / aspectRatio;
    float q = 2.0f / (farClip - nearClip);
    float r = -(farClip + nearClip) / (farClip - nearClip);
    // w stays 1, so size does not depend on depth. Near 1 and far 3 give q = 1 and r = -2, sending
    // z = 1 to -1 and z = 3 to 1.
    return {w, 0.0f, 0.0f, 0.0f, 0.0f, h, 0.0f, 0.0f, 0.0f, 0.0f, q, r, 0.0f, 0.0f, 0.0f, 1.0f};
}

} // namespace Urho3D
