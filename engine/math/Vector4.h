/*
 * Adds a four-component float vector on top of the three-component one, with w treated as an
 * ordinary fourth number. Arithmetic, comparison and the dot products all include w, while the
 * conversion to Vector3 and ProjectOntoAxis leave it out. The compound operators are written in
 * terms of the binary ones, so a change to a binary operator changes both forms.
 */
#pragma once

#include "engine/math/Vector3.h"

namespace Urho3D
{

/// Four-dimensional vector.
class Vector4
{
public:
    constexpr Vector4() noexcept : x_(0.0f), y_(0.0f), z_(0.0f), w_(0.0f) {}
    constexpr Vector4(float x, float y, float z, float w) noexcept : x_(x), y_(y), z_(z), w_(w) {}
    // With a direction n and offset d, Vector4(n, d).DotProduct(Vector4(p, 1)) yields n.p + d.
    constexpr Vector4(const Vector3& vector, float w) noexcept : x_(vector.x_), y_(vector.y_), z_(vector.z_), w_(w) {}
    // Needs a non-null pointer to at least four floats, which are copied.
    explicit Vector4(const float* data) noexcept : x_(data[0]), y_(data[1]), z_(data[2]), w_(data[3]) {}

    bool operator==(const Vector4& rhs) const { return x_ == rhs.x_ && y_ == rhs.y_ && z_ == rhs.z_ && w_ == rhs.w_; }
    bool operator!=(const Vector4& rhs) const { return !(*this == rhs); }
    Vector4 operator+(const Vector4& rhs) const { return {x_ + rhs.x_, y_ + rhs.y_, z_ + rhs.z_, w_ + rhs.w_}; }
    Vector4 operator-() const { return {-x_, -y_, -z_, -w_}; }
    Vector4 operator-(const Vector4& rhs) const { return {x_ - rhs.x_, y_ - rhs.y_, z_ - rhs.z_, w_ - rhs.w_}; }
    Vector4 operator*(float rhs) const { return {x_ * rhs, y_ * rhs, z_ * rhs, w_ * rhs}; }
    Vector4 operator*(const Vector4& rhs) const { return {x_ * rhs.x_, y_ * rhs.y_, z_ * rhs.z_, w_ * rhs.w_}; }
    Vector4 operator/(float rhs) const { return {x_ / rhs, y_ / rhs, z_ / rhs, w_ / rhs}; }
    Vector4 operator/(const Vector4& rhs) const { return {x_ / rhs.x_, y_ / rhs.y_, z_ / rhs.z_, w_ / rhs.w_}; }
    // The full sum is built before the assignment, so rhs may be this same vector.
    Vector4& operator+=(const Vector4& rhs) { *this = *this + rhs; return *this; }
    Vector4& operator-=(const Vector4& rhs) { *this = *this - rhs; return *this; }
    Vector4& operator*=(float rhs) { *this = *this * rhs; return *this; }
    Vector4& operator*=(const Vector4& rhs) { *this = *this * rhs; return *this; }
    Vector4& operator/=(float rhs) { *this = *this / rhs; return *this; }
    Vector4& operator/=(const Vector4& rhs) { *this = *this / rhs; return *this; }

    // Drops w without dividing by it: (2, 4, 6, 2) becomes (2, 4, 6). Explicit, so the loss shows
    // at the call.
    explicit operator Vector3() const { return {x_, y_, z_}; }

    float DotProduct(const Vector4& rhs) const { return x_ * rhs.x_ + y_ * rhs.y_ + z_ * rhs.z_ + w_ * rhs.w_; }
    float AbsDotProduct(const Vector4& rhs) const
    {
        return std::abs(x_ * rhs.x_) + std::abs(y_ * rhs.y_) + std::abs(z_ * rhs.z_) + std::abs(w_ * rhs.w_);
    }
    // Uses x, y and z alone, with the same signed result and the same 0 for a zero axis as
    // Vector3.
    float ProjectOntoAxis(const Vector3& axis) const { return Vector3(x_, y_, z_).ProjectOntoAxis(axis); }
    Vector4 Abs() const { return {std::abs(x_), std::abs(y_), std::abs(z_), std::abs(w_)}; }
    Vector4 Lerp(const Vector4& rhs, float t) const { return *this * (1.0f - t) + rhs * t; }
    bool Equals(const Vector4& rhs) const
    {
        // The components are tested in turn and the first mismatch ends the test; the qualifier
        // reaches the free function this member hides.
        return Urho3D::Equals(x_, rhs.x_) && Urho3D::Equals(y_, rhs.y_) && Urho3D::Equals(z_, rhs.z_) &&
               Urho3D::Equals(w_, rhs.w_);
    }
    bool IsNaN() const { return std::isnan(x_) || std::isnan(y_) || std::isnan(z_) || std::isnan(w_); }

    // An array of four, relying on the components being declared in the order x, y, z, w.
    const float* Data() const { return &x_; }
    /// "%g %g %g %g".
    String ToString() const;

    float x_;
    float y_;
    float z_;
    float w_;

    static const Vector4 ZERO;
    static const Vector4 ONE;
};

inline Vector4 operator*(float lhs, const Vector4& rhs) { return rhs * lhs; }

// w is blended with its own weight as well, and weights outside 0..1 extrapolate.
inline Vector4 VectorLerp(const Vector4& lhs, const Vector4& rhs, const Vector4& t) { return lhs + (rhs - lhs) * t; }
inline Vector4 VectorMin(const Vector4& lhs, const Vector4& rhs)
{
    return {Min(lhs.x_, rhs.x_), Min(lhs.y_, rhs.y_), Min(lhs.z_, rhs.z_), Min(lhs.w_, rhs.w_)};
}
inline Vector4 VectorMax(const Vector4& lhs, const Vector4& rhs)
{
    return {Max(lhs.x_, rhs.x_), Max(lhs.y_, rhs.y_), Max(lhs.z_, rhs.z_), Max(lhs.w_, rhs.w_)};
}

} // namespace Urho3D
