/*
 * Provides integer and float pairs as small value types for arithmetic, comparison and basic
 * geometry. Binary operators return a new value, while the compound forms change the left side and
 * return it so that calls can be chained. The float type builds its projection on DotProduct and
 * Normalized, and the free functions at the end work component by component, some of them turning
 * a float pair into an integer pair.
 */
#pragma once

#include "engine/core/Str.h"
#include "engine/math/MathDefs.h"

namespace Urho3D
{

/// Two-dimensional vector with integer values.
class IntVector2
{
public:
    constexpr IntVector2() noexcept : x_(0), y_(0) {}
    // Left implicit because the operators return braced lists such as {x_ + rhs.x_, y_ + rhs.y_},
    // which an explicit constructor would reject.
    constexpr IntVector2(int x, int y) noexcept : x_(x), y_(y) {}
    // Needs a non-null pointer to at least two ints; the values are copied, so the array may go
    // away afterwards.
    explicit IntVector2(const int* data) noexcept : x_(data[0]), y_(data[1]) {}

    bool operator==(const IntVector2& rhs) const { return x_ == rhs.x_ && y_ == rhs.y_; }
    bool operator!=(const IntVector2& rhs) const { return !(*this == rhs); }
    IntVector2 operator+(const IntVector2& rhs) const { return {x_ + rhs.x_, y_ + rhs.y_}; }
    IntVector2 operator-() const { return {-x_, -y_}; }
    IntVector2 operator-(const IntVector2& rhs) const { return {x_ - rhs.x_, y_ - rhs.y_}; }
    IntVector2 operator*(int rhs) const { return {x_ * rhs, y_ * rhs}; }
    IntVector2 operator*(const IntVector2& rhs) const { return {x_ * rhs.x_, y_ * rhs.y_}; }
    // Integer division drops the fraction toward zero, so (-3, 5) / 2 gives (-1, 2). The divisor
    // must not be zero.
    IntVector2 operator/(int rhs) const { return {x_ / rhs, y_ / rhs}; }
    IntVector2 operator/(const IntVector2& rhs) const { return {x_ / rhs.x_, y_ / rhs.y_}; }
    IntVector2& operator+=(const IntVector2& rhs) { x_ += rhs.x_; y_ += rhs.y_; return *this; }
    IntVector2& operator-=(const IntVector2& rhs) { x_ -= rhs.x_; y_ -= rhs.y_; return *this; }
    IntVector2& operator*=(int rhs) { x_ *= rhs; y_ *= rhs; return *this; }
    IntVector2& operator*=(const IntVector2& rhs) { x_ *= rhs.x_; y_ *= rhs.y_; return *this; }
    IntVector2& operator/=(int rhs) { x_ /= rhs; y_ /= rhs; return *this; }
    IntVector2& operator/=(const IntVector2& rhs) { x_ /= rhs.x_; y_ /= rhs.y_; return *this; }

    // Lets callers read the components as an array of two, which relies on y_ being declared
    // directly after x_. The pointer lasts only as long as the vector.
    const int* Data() const { return &x_; }
    // The squares are summed as int before the cast, so the sum has to fit an int; components up
    // to 32767 in magnitude do.
    float Length() const { return std::sqrt(static_cast<float>(x_ * x_ + y_ * y_)); }
    // Unsigned arithmetic wraps, so negative components are well defined. (1, 2) gives 33 and so
    // does (0, 33): equal hashes do not prove equal vectors.
    unsigned ToHash() const { return static_cast<unsigned>(x_) * 31 + static_cast<unsigned>(y_); }
    /// "%d %d".
    String ToString() const;

    int x_;
    int y_;

    static const IntVector2 ZERO;
    static const IntVector2 LEFT;
    static const IntVector2 RIGHT;
    static const IntVector2 UP;
    static const IntVector2 DOWN;
    static const IntVector2 ONE;
};

/// Two-dimensional vector.
class Vector2
{
public:
    constexpr Vector2() noexcept : x_(0.0f), y_(0.0f) {}
    constexpr Vector2(float x, float y) noexcept : x_(x), y_(y) {}
    // Explicit because large values can be rounded: a 32-bit float holds every integer only up to
    // 16777216.
    explicit constexpr Vector2(const IntVector2& vector) noexcept
        : x_(static_cast<float>(vector.x_)), y_(static_cast<float>(vector.y_)) {}
    explicit Vector2(const float* data) noexcept : x_(data[0]), y_(data[1]) {}

    // Exact comparison: +0 equals -0, and a NaN component makes a vector unequal even to itself.
    // Equals() is the tolerant form.
    bool operator==(const Vector2& rhs) const { return x_ == rhs.x_ && y_ == rhs.y_; }
    bool operator!=(const Vector2& rhs) const { return !(*this == rhs); }
    Vector2 operator+(const Vector2& rhs) const { return {x_ + rhs.x_, y_ + rhs.y_}; }
    Vector2 operator-() const { return {-x_, -y_}; }
    Vector2 operator-(const Vector2& rhs) const { return {x_ - rhs.x_, y_ - rhs.y_}; }
    Vector2 operator*(float rhs) const { return {x_ * rhs, y_ * rhs}; }
    Vector2 operator*(const Vector2& rhs) const { return {x_ * rhs.x_, y_ * rhs.y_}; }
    Vector2 operator/(float rhs) const { return {x_ / rhs, y_ / rhs}; }
    Vector2 operator/(const Vector2& rhs) const { return {x_ / rhs.x_, y_ / rhs.y_}; }
    Vector2& operator+=(const Vector2& rhs) { x_ += rhs.x_; y_ += rhs.y_; return *this; }
    Vector2& operator-=(const Vector2& rhs) { x_ -= rhs.x_; y_ -= rhs.y_; return *this; }
    // The factor is taken by value, so v *= v.x_ scales both components by the old x_.
    Vector2& operator*=(float rhs) { x_ *= rhs; y_ *= rhs; return *this; }
    Vector2& operator*=(const Vector2& rhs) { x_ *= rhs.x_; y_ *= rhs.y_; return *this; }
    Vector2& operator/=(float rhs) { x_ /= rhs; y_ /= rhs; return *this; }
    Vector2& operator/=(const Vector2& rhs) { x_ /= rhs.x_; y_ /= rhs.y_; return *this; }

    void Normalize()
    {
        float lenSquared = LengthSquared();
        // A length close enough to 1 is left as it is, which saves the square root. The second
        // test keeps a zero vector from dividing by zero, and a NaN length fails it too.
        if (!Urho3D::Equals(lenSquared, 1.0f) && lenSquared > 0.0f)
        {
            // For (3, 4) the squared length is 25, the factor 0.2 and the result (0.6, 0.8).
            float invLen = 1.0f / std::sqrt(lenSquared);
            x_ *= invLen;
            y_ *= invLen;
        }
    }

    float Length() const { return std::sqrt(x_ * x_ + y_ * y_); }
    float LengthSquared() const { return x_ * x_ + y_ * y_; }
    float DotProduct(const Vector2& rhs) const { return x_ * rhs.x_ + y_ * rhs.y_; }
    // Takes magnitudes before adding, so the terms cannot cancel: (1, -1) with (1, 1) gives 2,
    // where DotProduct gives 0.
    float AbsDotProduct(const Vector2& rhs) const { return std::abs(x_ * rhs.x_) + std::abs(y_ * rhs.y_); }
    // Signed length along the axis, which may have any length itself: (3, 4) onto (2, 0) gives 3.
    // A zero axis stays zero and gives 0.
    float ProjectOntoAxis(const Vector2& axis) const { return DotProduct(axis.Normalized()); }
    /// Angle in degrees.
    float Angle(const Vector2& rhs) const { return Acos(DotProduct(rhs) / (Length() * rhs.Length())); }
    Vector2 Abs() const { return {std::abs(x_), std::abs(y_)}; }
    // t is not clamped: from (0, 0) to (2, 4), 0.5 gives (1, 2) and 1.5 runs past the end to (3,
    // 6).
    Vector2 Lerp(const Vector2& rhs, float t) const { return *this * (1.0f - t) + rhs * t; }
    // Needs the Urho3D:: qualifier, since this member hides the free function of the same name.
    bool Equals(const Vector2& rhs) const { return Urho3D::Equals(x_, rhs.x_) && Urho3D::Equals(y_, rhs.y_); }
    bool IsNaN() const { return std::isnan(x_) || std::isnan(y_); }

    // Copying counterpart of Normalize() with the same tests; change both together, or the two
    // will disagree on near-unit and zero vectors.
    Vector2 Normalized() const
    {
        float lenSquared = LengthSquared();
        if (!Urho3D::Equals(lenSquared, 1.0f) && lenSquared > 0.0f)
            return *this * (1.0f / std::sqrt(lenSquared));
        return *this;
    }

    const float* Data() const { return &x_; }
    /// "%g %g".
    String ToString() const;

    float x_;
    float y_;

    static const Vector2 ZERO;
    static const Vector2 LEFT;
    static const Vector2 RIGHT;
    static const Vector2 UP;
    static const Vector2 DOWN;
    static const Vector2 ONE;
};

inline Vector2 operator*(float lhs, const Vector2& rhs) { return rhs * lhs; }
inline IntVector2 operator*(int lhs, const IntVector2& rhs) { return rhs * lhs; }

// Takes a separate weight per component: (0, 0) to (10, 20) with t (0.5, 0.25) gives (5, 5).
inline Vector2 VectorLerp(const Vector2& lhs, const Vector2& rhs, const Vector2& t) { return lhs + (rhs - lhs) * t; }
// Picks per component, so the result may be neither input: (1, 5) and (3, 2) give (1, 2), the
// lower corner of their bounding rectangle.
inline Vector2 VectorMin(const Vector2& lhs, const Vector2& rhs) { return {Min(lhs.x_, rhs.x_), Min(lhs.y_, rhs.y_)}; }
inline Vector2 VectorMax(const Vector2& lhs, const Vector2& rhs) { return {Max(lhs.x_, rhs.x_), Max(lhs.y_, rhs.y_)}; }
inline Vector2 VectorFloor(const Vector2& vec) { return {Floor(vec.x_), Floor(vec.y_)}; }
inline Vector2 VectorRound(const Vector2& vec) { return {Round(vec.x_), Round(vec.y_)}; }
inline Vector2 VectorCeil(const Vector2& vec) { return {Ceil(vec.x_), Ceil(vec.y_)}; }
inline IntVector2 VectorFloorToInt(const Vector2& vec) { return {FloorToInt(vec.x_), FloorToInt(vec.y_)}; }
inline IntVector2 VectorRoundToInt(const Vector2& vec) { return {RoundToInt(vec.x_), RoundToInt(vec.y_)}; }
inline IntVector2 VectorCeilToInt(const Vector2& vec) { return {CeilToInt(vec.x_), CeilToInt(vec.y_)}; }
inline IntVector2 VectorMin(const IntVector2& lhs, const IntVector2& rhs) { return {Min(lhs.x_, rhs.x_), Min(lhs.y_, rhs.y_)}; }
inline IntVector2 VectorMax(const IntVector2& lhs, const IntVector2& rhs) { return {Max(lhs.x_, rhs.x_), Max(lhs.y_, rhs.y_)}; }

} // namespace Urho3D
