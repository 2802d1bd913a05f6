/*
 * Carries out the 3x3 arithmetic, comparison, scale extraction and inversion. Whole-matrix scans
 * go through Data() as nine consecutive floats, while products and cofactors name the elements
 * directly. Inverse() builds on Determinant(), and the scale methods read the columns, where a
 * rotation times a scale keeps its scaled axes.
 */
#include "engine/math/Matrix3.h"

namespace Urho3D
{

const Matrix3 Matrix3::ZERO(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
// The default constructor already builds the identity.
const Matrix3 Matrix3::IDENTITY;

// Exact comparison: a matrix holding a NaN differs even from itself. Equals() is the tolerant
// form.
bool Matrix3::operator==(const Matrix3& rhs) const
{
    for (unsigned i = 0; i < 9; ++i)
    {
        if (Data()[i] != rhs.Data()[i])
            return false;
    }
    return true;
}

Matrix3 Matrix3::operator+(const Matrix3& rhs) const
{
    return {m00_ + rhs.m00_, m01_ + rhs.m01_, m02_ + rhs.m02_, m10_ + rhs.m10_, m11_ + rhs.m11_, m12_ + rhs.m12_,
        m20_ + rhs.m20_, m21_ + rhs.m21_, m22_ + rhs.m22_};
}

Matrix3 Matrix3::operator-(const Matrix3& rhs) const
{
    return {m00_ - rhs.m00_, m01_ - rhs.m01_, m02_ - rhs.m02_, m10_ - rhs.m10_, m11_ - rhs.m11_, m12_ - rhs.m12_,
        m20_ - rhs.m20_, m21_ - rhs.m21_, m22_ - rhs.m22_};
}

Matrix3 Matrix3::operator*(float rhs) const
{
    return {m00_ * rhs, m01_ * rhs, m02_ * rhs, m10_ * rhs, m11_ * rhs, m12_ * rhs, m20_ * rhs, m21_ * rhs, m22_ * rhs};
}

// The product applies rhs to a vector first, then this matrix, so swapping operands changes the
// result.
Matrix3 Matrix3::operator*(const Matrix3& rhs) const
{
    return {m00_ * rhs.m00_ + m01_ * rhs.m10_ + m02_ * rhs.m20_, m00_ * rhs.m01_ + m01_ * rhs.m11_ + m02_ * rhs.m21_,
        m00_ * rhs.m02_ + m01_ * rhs.m12_ + m02_ * rhs.m22_, m10_ * rhs.m00_ + m11_ * rhs.m10_ + m12_ * rhs.m20_,
        m10_ * rhs.m01_ + m11_ * rhs.m11_ + m12_ * rhs.m21_, m10_ * rhs.m02_ + m11_ * rhs.m12_ + m12_ * rhs.m22_,
        m20_ * rhs.m00_ + m21_ * rhs.m10_ + m22_ * rhs.m20_, m20_ * rhs.m01_ + m21_ * rhs.m11_ + m22_ * rhs.m21_,
        m20_ * rhs.m02_ + m21_ * rhs.m12_ + m22_ * rhs.m22_};
}

Vector3 Matrix3::Scale() const { return {Column(0).Length(), Column(1).Length(), Column(2).Length()}; }

// Projects each column onto the matching rotation axis, which keeps the sign that a length loses:
// column (-2, 0, 0) against axis (1, 0, 0) gives -2. The axes in rotation must have unit length.
Vector3 Matrix3::SignedScale(const Matrix3& rotation) const
{
    return {rotation.Column(0).DotProduct(Column(0)), rotation.Column(1).DotProduct(Column(1)),
        rotation.Column(2).DotProduct(Column(2))};
}

bool Matrix3::Equals(const Matrix3& rhs) const
{
    for (unsigned i = 0; i < 9; ++i)
    {
        // The qualifier is needed because the member Equals hides the free function.
        if (!Urho3D::Equals(Data()[i], rhs.Data()[i]))
            return false;
    }
    return true;
}

float Matrix3::Determinant() const
{
    // Cofactor expansion along the first row.
    return m00_ * (m11_ * m22_ - m12_ * m21_) - m01_ * (m10_ * m22_ - m12_ * m20_) +
           m02_ * (m10_ * m21_ - m11_ * m20_);
}

Matrix3 Matrix3::Inverse() const
{
    float invDet = 1.0f / Determinant();
    // The cofactors are placed transposed (the adjugate), then scaled by the reciprocal
    // determinant. For a diagonal of 2, 4, 5 the determinant is 40 and the first element is 20 /
    // 40 = 0.5.
    return Matrix3((m11_ * m22_ - m12_ * m21_), -(m01_ * m22_ - m02_ * m21_), (m01_ * m12_ - m02_ * m11_),
               -(m10_ * m22_ - m12_ * m20_), (m00_ * m22_ - m02_ * m20_), -(m00_ * m12_ - m02_ * m10_),
               (m10_ * m21_ - m11_ * m20_), -(m00_ * m21_ - m01_ * m20_), (m00_ * m11_ - m01_ * m10_)) *
           invDet;
}

bool Matrix3::IsNaN() const
{
    for (unsigned i = 0; i < 9; ++i)
    {
        if (std::isnan(Data()[i]))
            return true;
    }
    return false;
}

String Matrix3::ToString() const
{
    return Urho3D::ToString("%g %g %g %g %g %g %g %g %g", m00_, m01_, m02_, m10_, m11_, m12_, m20_, m21_, m22_);
}

} // namespace Urho3D
