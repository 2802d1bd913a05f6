/*
 * Holds an affine transform as three rows of four floats, leaving the fourth row implicit. Points
 * gain the translation column without any divide by w. ToMatrix3() and ToMatrix4() are the bridges
 * to the other matrix types: the rotation and scale queries go through the first, and mixed
 * products with Matrix4 through the second. Rotation and scale share the left 3x3 part, so setting
 * one affects what the getters report for the other.
 */
#pragma once

#include "engine/math/Matrix4.h"

namespace Urho3D
{

/// Affine 3x4 matrix (rotation/scale in the left 3x3, translation in the last column), row-major.
class Matrix3x4
{
public:
    // Default construction gives the identity transform.
    constexpr Matrix3x4() noexcept
        : m00_(1.0f), m01_(0.0f), m02_(0.0f), m03_(0.0f), m10_(0.0f), m11_(1.0f), m12_(0.0f), m13_(0.0f),
          m20_(0.0f), m21_(0.0f), m22_(1.0f), m23_(0.0f)
    {
    }
    constexpr Matrix3x4(float v00, float v01, float v02, float v03, float v10, float v11, float v12, float v13,
        float v20, float v21, float v22, float v23) noexcept
        : m00_(v00), m01_(v01), m02_(v02), m03_(v03), m10_(v10), m11_(v11), m12_(v12), m13_(v13), m20_(v20),
          m21_(v21), m22_(v22), m23_(v23)
    {
    }
    // The translation starts at zero; SetTranslation() can supply it afterwards.
    explicit constexpr Matrix3x4(const Matrix3& m) noexcept
        : m00_(m.m00_), m01_(m.m01_), m02_(m.m02_), m03_(0.0f), m10_(m.m10_), m11_(m.m11_), m12_(m.m12_),
          m13_(0.0f), m20_(m.m20_), m21_(m.m21_), m22_(m.m22_), m23_(0.0f)
    {
    }
    /// Drops the bottom row.
    explicit constexpr Matrix3x4(const Matrix4& m) noexcept
        : m00_(m.m00_), m01_(m.m01_), m02_(m.m02_), m03_(m.m03_), m10_(m.m10_), m11_(m.m11_), m12_(m.m12_),
          m13_(m.m13_), m20_(m.m20_), m21_(m.m21_), m22_(m.m22_), m23_(m.m23_)
    {
    }
    // Reads twelve consecutive floats, so the caller must supply at least that many.
    explicit Matrix3x4(const float* data) noexcept;
    Matrix3x4(const Vector3& translation, const Quaternion& rotation, float scale) noexcept;
    // Applies scale first, then rotation, then translation; the float overload repeats one factor
    // on all axes.
    Matrix3x4(const Vector3& translation, const Quaternion& rotation, const Vector3& scale) noexcept;

    // Exact element comparison; Equals() allows a small tolerance.
    bool operator==(const Matrix3x4& rhs) const;
    bool operator!=(const Matrix3x4& rhs) const { return !(*this == rhs); }

    // Treats rhs as a point with w = 1, so the translation is added in full. For a direction, pass
    // a Vector4 whose w is 0.
    Vector3 operator*(const Vector3& rhs) const
    {
        return {m00_ * rhs.x_ + m01_ * rhs.y_ + m02_ * rhs.z_ + m03_,
            m10_ * rhs.x_ + m11_ * rhs.y_ + m12_ * rhs.z_ + m13_,
            m20_ * rhs.x_ + m21_ * rhs.y_ + m22_ * rhs.z_ + m23_};
    }
    /// Translation is weighted by w.
    Vector3 operator*(const Vector4& rhs) const;
    Matrix3x4 operator+(const Matrix3x4& rhs) const;
    Matrix3x4 operator-(const Matrix3x4& rhs) const;
    Matrix3x4 operator*(float rhs) const;
    Matrix3x4 operator*(const Matrix3x4& rhs) const;
    Matrix4 operator*(const Matrix4& rhs) const;

    // Touches the last column only; rotation and scale stay as they are.
    void SetTranslation(const Vector3& translation)
    {
        m03_ = translation.x_;
        m13_ = translation.y_;
        m23_ = translation.z_;
    }
    void SetRotation(const Matrix3& rotation);
    // Overwrites the three diagonal elements and leaves the others, so an existing rotation is not
    // rescaled but altered. To build a rotated and scaled transform, use the constructor taking
    // both.
    void SetScale(const Vector3& scale)
    {
        m00_ = scale.x_;
        m11_ = scale.y_;
        m22_ = scale.z_;
    }
    void SetScale(float scale) { SetScale(Vector3(scale, scale, scale)); }

    Matrix3 ToMatrix3() const { return {m00_, m01_, m02_, m10_, m11_, m12_, m20_, m21_, m22_}; }
    // Appends the row (0, 0, 0, 1), so the result transforms points exactly as this matrix does,
    // with w staying 1.
    Matrix4 ToMatrix4() const
    {
        return {m00_, m01_, m02_, m03_, m10_, m11_, m12_, m13_, m20_, m21_, m22_, m23_, 0.0f, 0.0f, 0.0f, 1.0f};
    }
    /// Rotation part with the scale divided out.
    Matrix3 RotationMatrix() const;
    Vector3 Translation() const { return {m03_, m13_, m23_}; }
    // The scale is divided out before the conversion, so the quaternion receives unit-length
    // columns.
    Quaternion Rotation() const { return Quaternion(RotationMatrix()); }
    Vector3 Scale() const;
    // rotation supplies the unit axes that the columns are measured against, which lets mirrored
    // axes come out negative.
    Vector3 SignedScale(const Matrix3& rotation) const;
    bool Equals(const Matrix3x4& rhs) const;
    // Writes all three outputs; rotation is derived after dividing out the column lengths, so none
    // of them may be zero.
    void Decompose(Vector3& translation, Quaternion& rotation, Vector3& scale) const;
    /// Affine inverse; a singular matrix gives non-finite elements.
    Matrix3x4 Inverse() const;
    bool IsNaN() const;

    const float* Data() const { return &m00_; }
    // Rows are four floats wide: row 1, column 3 is index 7, which is m13_. i must be below 3 and
    // j below 4.
    float Element(unsigned i, unsigned j) const { return Data()[i * 4 + j]; }
    Vector4 Row(unsigned i) const { return {Element(i, 0), Element(i, 1), Element(i, 2), Element(i, 3)}; }
    // Column 3 is the translation; columns 0 to 2 are the scaled axes.
    Vector3 Column(unsigned j) const { return {Element(0, j), Element(1, j), Element(2, j)}; }
    /// All twelve elements row by row, "%g" each.
    String ToString() const;

    // Keep the elements in row order and adjacent: Data() hands them out as one array, and the
    // copying constructor writes through the first one.
    float m00_;
    float m01_;
    float m02_;
    float m03_;
    float m10_;
    float m11_;
    float m12_;
    float m13_;
    float m20_;
    float m21_;
    float m22_;
    float m23_;

    static const Matrix3x4 ZERO;
    static const Matrix3x4 IDENTITY;
};

inline Matrix3x4 operator*(float lhs, const Matrix3x4& rhs) { return rhs * lhs; }

} // namespace Urho3D
