#pragma once

#include "engine/math/Matrix3.h"

namespace Urho3D
{

/// Rotation quaternion. Euler angles are in degrees and applied roll (z) first, then pitch (x), then yaw (y).
class Quaternion
{
public:
    constexpr Quaternion() noexcept : w_(1.0f), x_(0.0f), y_(0.0f), z_(0.0f) {}
    constexpr Quaternion(float w, float x, float y, float z) noexcept : w_(w), x_(x), y_(y), z_(z) {}
    explicit Quaternion(const float* data) noexcept : w_(data[0]), x_(data[1]), y_(data[2]), z_(data[3]) {}
    Quaternion(float angle, const Vector3& axis) noexcept { FromAngleAxis(angle, axis); }
    /// Rotation about the z axis.
    explicit Quaternion(float angle) noexcept { FromAngleAxis(angle, Vector3::FORWARD); }
    Quaternion(float x, float y, float z) noexcept { FromEulerAngles(x, y, z); }
    explicit Quaternion(const Vector3& angles) noexcept { FromEulerAngles(angles.x_, angles.y_, angles.z_); }
    Quaternion(const Vector3& start, const Vector3& end) noexcept { FromRotationTo(start, end); }
    Quaternion(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis) noexcept
    {
        FromAxes(xAxis, yAxis, zAxis);
    }
    explicit Quaternion(const Matrix3& matrix) noexcept { FromRotationMatrix(matrix); }

    bool operator==(const Quaternion& rhs) const { return w_ == rhs.w_ && x_ == rhs.x_ && y_ == rhs.y_ && z_ == rhs.z_; }
    bool operator!=(const Quaternion& rhs) const { return !(*this == rhs); }
    Quaternion operator*(float rhs) const { return {w_ * rhs, x_ * rhs, y_ * rhs, z_ * rhs}; }
    Quaternion operator-() const { return {-w_, -x_, -y_, -z_}; }
    Quaternion operator+(const Quaternion& rhs) const { return {w_ + rhs.w_, x_ + rhs.x_, y_ + rhs.y_, z_ + rhs.z_}; }
    Quaternion operator-(const Quaternion& rhs) const { return {w_ - rhs.w_, x_ - rhs.x_, y_ - rhs.y_, z_ - rhs.z_}; }
    /// Rotation by rhs followed by rotation by this.
    Quaternion operator*(const Quaternion& rhs) const
    {
        return {w_ * rhs.w_ - x_ * rhs.x_ - y_ * rhs.y_ - z_ * rhs.z_,
            w_ * rhs.x_ + x_ * rhs.w_ + y_ * rhs.z_ - z_ * rhs.y_,
            w_ * rhs.y_ + y_ * rhs.w_ + z_ * rhs.x_ - x_ * rhs.z_,
            w_ * rhs.z_ + z_ * rhs.w_ + x_ * rhs.y_ - y_ * rhs.x_};
    }
    /// Rotates a vector; assumes a unit quaternion.
    Vector3 operator*(const Vector3& rhs) const
    {
        Vector3 qVec(x_, y_, z_);
        Vector3 cross1(qVec.CrossProduct(rhs));
        Vector3 cross2(qVec.CrossProduct(cross1));
        return rhs + (cross1 * w_ + cross2) * 2.0f;
    }
    Quaternion& operator+=(const Quaternion& rhs) { *this = *this + rhs; return *this; }
    Quaternion& operator*=(float rhs) { *this = *this * rhs; return *this; }
    Quaternion& operator*=(const Quaternion& rhs) { *this = *this * rhs; return *this; }

    /// Angle in degrees about the axis (normalised here).
    void FromAngleAxis(float angle, const Vector3& axis);
    void FromEulerAngles(float x, float y, float z);
    /// Shortest-arc rotation taking start onto end; opposite vectors turn 180 degrees about a perpendicular axis.
    void FromRotationTo(const Vector3& start, const Vector3& end);
    void FromAxes(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis);
    void FromRotationMatrix(const Matrix3& matrix);
    /// Rotation that turns +z onto direction with +y as close to up as possible. A direction parallel to up still
    /// gives the shortest-arc rotation; a zero direction returns false and leaves the quaternion unchanged.
    bool FromLookRotation(const Vector3& direction, const Vector3& up = Vector3::UP);

    void Normalize()
    {
        float lenSquared = LengthSquared();
        if (!Urho3D::Equals(lenSquared, 1.0f) && lenSquared > 0.0f)
            *this = *this * (1.0f / std::sqrt(lenSquared));
    }
    Quaternion Normalized() const
    {
        Quaternion ret(*this);
        ret.Normalize();
        return ret;
    }
    Quaternion Inverse() const
    {
        float lenSquared = LengthSquared();
        if (lenSquared == 1.0f)
            return Conjugate();
        if (lenSquared >= M_EPSILON)
            return Conjugate() * (1.0f / lenSquared);
        return Quaternion();
    }
    Quaternion Conjugate() const { return {w_, -x_, -y_, -z_}; }
    float LengthSquared() const { return w_ * w_ + x_ * x_ + y_ * y_ + z_ * z_; }
    float DotProduct(const Quaternion& rhs) const { return w_ * rhs.w_ + x_ * rhs.x_ + y_ * rhs.y_ + z_ * rhs.z_; }
    bool Equals(const Quaternion& rhs) const
    {
        return Urho3D::Equals(w_, rhs.w_) && Urho3D::Equals(x_, rhs.x_) && Urho3D::Equals(y_, rhs.y_) &&
               Urho3D::Equals(z_, rhs.z_);
    }
    bool IsNaN() const { return std::isnan(w_) || std::isnan(x_) || std::isnan(y_) || std::isnan(z_); }

    /// Euler angles in degrees (x pitch, y yaw, z roll), each in [-180, 180]; at pitch +-90 the roll is 0.
    Vector3 EulerAngles() const;
    float YawAngle() const { return EulerAngles().y_; }
    float PitchAngle() const { return EulerAngles().x_; }
    float RollAngle() const { return EulerAngles().z_; }
    /// Rotation axis; zero for the identity.
    Vector3 Axis() const;
    /// Rotation angle in degrees.
    float Angle() const;
    Matrix3 RotationMatrix() const;
    Quaternion Slerp(const Quaternion& rhs, float t) const;
    Quaternion Nlerp(const Quaternion& rhs, float t, bool shortestPath = false) const;

    const float* Data() const { return &w_; }
    /// "%g %g %g %g" as w x y z.
    String ToString() const;

    float w_;
    float x_;
    float y_;
    float z_;

    static const Quaternion IDENTITY;
};

} // namespace Urho3D
