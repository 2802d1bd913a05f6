/*
 * Stores nine named floats in row order, and also exposes them as a flat array for indexed access.
 * Data() is the base: Element() indexes it, and Row() and Column() are built from Element().
 * Vectors multiply from the right, so the columns hold the images of the x, y and z axes. That is
 * why Scaled() and Scale() work on columns.
 */
#pragma once

#include "engine/math/Vector3.h"

namespace Urho3D
{

/// 3x3 matrix, row-major, applied to column vectors (v' = M * v).
class Matrix3
{
public:
    // Default construction gives the identity, not zeros.
    constexpr Matrix3() noexcept
        : m00_(1.0f), m01_(0.0f), m02_(0.0f), m10_(0.0f), m11_(1.0f), m12_(0.0f), m20_(0.0f), m21_(0.0f), m22_(1.0f)
    {
    }
    constexpr Matrix3(float v00, float v01, float v02, float v10, float v11, float v12, float v20, float v21,
        float v22) noexcept
        : m00_(v00), m01_(v01), m02_(v02), m10_(v10), m11_(v11), m12_(v12), m20_(v20), m21_(v21), m22_(v22)
    {
    }
    // Reads nine floats row by row; data must point to at least that many.
    explicit Matrix3(const float* data) noexcept
        : m00_(data[0]), m01_(data[1]), m02_(data[2]), m10_(data[3]), m11_(data[4]), m12_(data[5]), m20_(data[6]),
          m21_(data[7]), m22_(data[8])
    {
    }

    bool operator==(const Matrix3& rhs) const;
    bool operator!=(const Matrix3& rhs) const { return !(*this == rhs); }

    Vector3 operator*(const Vector3& rhs) const
    {
        return {m00_ * rhs.x_ + m01_ * rhs.y_ + m02_ * rhs.z_, m10_ * rhs.x_ + m11_ * rhs.y_ + m12_ * rhs.z_,
            m20_ * rhs.x_ + m21_ * rhs.y_ + m22_ * rhs.z_};
    }
    Matrix3 operator+(const Matrix3& rhs) const;
    Matrix3 operator-(const Matrix3& rhs) const;
    Matrix3 operator*(float rhs) const;
    Matrix3 operator*(const Matrix3& rhs) const;

    // Overwrites the diagonal only. Off-diagonal elements stay, so this yields a plain scale only
    // on a matrix without rotation; use Scaled() to combine a scale with an existing rotation.
    void SetScale(const Vector3& scale)
    {
        m00_ = scale.x_;
        m11_ = scale.y_;
        m22_ = scale.z_;
    }
    void SetScale(float scale) { SetScale(Vector3(scale, scale, scale)); }
    /// Length of each column; assumes no shear.
    Vector3 Scale() const;
    /// Like Scale(), with a negative x when the matrix mirrors.
    Vector3 SignedScale(const Matrix3& rotation) const;
    // For a pure rotation this equals the inverse, at far less cost.
    Matrix3 Transpose() const { return {m00_, m10_, m20_, m01_, m11_, m21_, m02_, m12_, m22_}; }
    // Multiplies column by column, the same as this matrix times a diagonal scale matrix, so the
    // scale acts on a vector before the rotation does.
    Matrix3 Scaled(const Vector3& scale) const
    {
        return {m00_ * scale.x_, m01_ * scale.y_, m02_ * scale.z_, m10_ * scale.x_, m11_ * scale.y_, m12_ * scale.z_,
            m20_ * scale.x_, m21_ * scale.y_, m22_ * scale.z_};
    }
    bool Equals(const Matrix3& rhs) const;
    float Determinant() const;
    /// Inverse; a singular matrix gives a matrix of infinities/NaNs as the division dictates.
    Matrix3 Inverse() const;
    bool IsNaN() const;

    const float* Data() const { return &m00_; }
    // Row 1, column 2 maps to index 5, which is m12_. Both indices must be below 3, as nothing
    // checks them.
    float Element(unsigned i, unsigned j) const { return Data()[i * 3 + j]; }
    Vector3 Row(unsigned i) const { return {Element(i, 0), Element(i, 1), Element(i, 2)}; }
    Vector3 Column(unsigned j) const { return {Element(0, j), Element(1, j), Element(2, j)}; }
    /// All nine elements row by row, "%g" each.
    String ToString() const;

    // Data() and the indexed loops rely on this declaration order and on nothing being placed
    // between the elements.
    float m00_;
    float m01_;
    float m02_;
    float m10_;
    float m11_;
    float m12_;
    float m20_;
    float m21_;
    float m22_;

    static const Matrix3 ZERO;
    static const Matrix3 IDENTITY;
};

inline Matrix3 operator*(float lhs, const Matrix3& rhs) { return rhs * lhs; }

} // namespace Urho3D
