#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector4.h"

namespace Urho3D
{

class Matrix3x4;

/// 4x4 matrix, row-major, applied to column vectors (v' = M * v).
class Matrix4
{
public:
    constexpr Matrix4() noexcept
        : m00_(1.0f), m01_(0.0f), m02_(0.0f), m03_(0.0f), m10_(0.0f), m11_(1.0f), m12_(0.0f), m13_(0.0f),
          m20_(0.0f), m21_(0.0f), m22_(1.0f), m23_(0.0f), m30_(0.0f), m31_(0.0f), m32_(0.0f), m33_(1.0f)
    {
    }
    constexpr Matrix4(float v00, float v01, float v02, float v03, float v10, float v11, float v12, float v13,
        float v20, float v21, float v22, float v23, float v30, float v31, float v32, float v33) noexcept
        : m00_(v00), m01_(v01), m02_(v02), m03_(v03), m10_(v10), m11_(v11), m12_(v12), m13_(v13), m20_(v20),
          m21_(v21), m22_(v22), m23_(v23), m30_(v30), m31_(v31), m32_(v32), m33_(v33)
    {
    }
    explicit constexpr Matrix4(const Matrix3& m) noexcept
        : m00_(m.m00_), m01_(m.m01_), m02_(m.m02_), m03_(0.0f), m10_(m.m10_), m11_(m.m11_), m12_(m.m12_),
          m13_(0.0f), m20_(m.m20_), m21_(m.m21_), m22_(m.m22_), m23_(0.0f), m30_(0.0f), m31_(0.0f), m32_(0.0f),
          m33_(1.0f)
    {
    }
    explicit Matrix4(const float* data) noexcept;

    bool operator==(const Matrix4& rhs) const;
    bool operator!=(const Matrix4& rhs) const { return !(*this == rhs); }

    /// Transforms a point (w = 1) including the projective divide.
    Vector3 operator*(const Vector3& rhs) const;
    Vector4 operator*(const Vector4& rhs) const;
    Matrix4 operator+(const Matrix4& rhs) const;
    Matrix4 operator-(const Matrix4& rhs) const;
    Matrix4 operator*(float rhs) const;
    Matrix4 operator*(const Matrix4& rhs) const;
    Matrix4 operator*(const Matrix3x4& rhs) const;

    void SetTranslation(const Vector3& translation)
    {
        m03_ = translation.x_;
        m13_ = translation.y_;
        m23_ = translation.z_;
    }
    void SetRotation(const Matrix3& rotation);
    void SetScale(const Vector3& scale)
    {
        m00_ = scale.x_;
        m11_ = scale.y_;
        m22_ = scale.z_;
    }
    void SetScale(float scale) { SetScale(Vector3(scale, scale, scale)); }

    Matrix3 ToMatrix3() const { return {m00_, m01_, m02_, m10_, m11_, m12_, m20_, m21_, m22_}; }
    /// Rotation part with the scale divided out.
    Matrix3 RotationMatrix() const;
    Vector3 Translation() const { return {m03_, m13_, m23_}; }
    Quaternion Rotation() const { return Quaternion(RotationMatrix()); }
    Vector3 Scale() const;
    Vector3 SignedScale(const Matrix3& rotation) const;
    Matrix4 Transpose() const;
    bool Equals(const Matrix4& rhs) const;
    void Decompose(Vector3& translation, Quaternion& rotation, Vector3& scale) const;
    /// General inverse; a singular matrix gives non-finite elements.
    Matrix4 Inverse() const;
    bool IsNaN() const;

    const float* Data() const { return &m00_; }
    float Element(unsigned i, unsigned j) const { return Data()[i * 4 + j]; }
    Vector4 Row(unsigned i) const { return {Element(i, 0), Element(i, 1), Element(i, 2), Element(i, 3)}; }
    Vector4 Column(unsigned j) const { return {Element(0, j), Element(1, j), Element(2, j), Element(3, j)}; }
    /// All sixteen elements row by row, "%g" each.
    String ToString() const;

    /// Perspective projection of a view space where +z looks forward, into OpenGL clip space (depth -1..1).
    /// fov is the vertical field of view in degrees; zoom narrows it.
    static Matrix4 Perspective(float fov, float aspectRatio, float nearClip, float farClip, float zoom = 1.0f);
    /// Orthographic counterpart; orthoSize is the visible height in view-space units.
    static Matrix4 Orthographic(float orthoSize, float aspectRatio, float nearClip, float farClip, float zoom = 1.0f);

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
    float m30_;
    float m31_;
    float m32_;
    float m33_;

    static const Matrix4 ZERO;
    static const Matrix4 IDENTITY;
};

inline Matrix4 operator*(float lhs, const Matrix4& rhs) { return rhs * lhs; }

} // namespace Urho3D
