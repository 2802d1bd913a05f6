/*
 * Extends the two-component types to three dimensions, again with an integer and a float class of
 * plain values. The float class carries the geometry: projections onto axes, planes and lines,
 * signed distances, and cross products. Most of these accept directions of any length, because
 * they go through Normalized() or divide by the squared length. A zero direction therefore passes
 * through without a division by zero, and each method's result in that case follows from it. The
 * free functions at the end act on each component separately.
 */
#pragma once

#include "engine/math/Vector2.h"

namespace Urho3D
{

/// Three-dimensional vector with integer values.
class IntVector3
{
public:
    constexpr IntVector3() noexcept : x_(0), y_(0), z_(0) {}
    constexpr IntVector3(int x, int y, int z) noexcept : x_(x), y_(y), z_(z) {}
    // Needs a non-null pointer to at least three ints, which are copied.
    explicit IntVector3(const int* data) noexcept : x_(data[0]), y_(data[1]), z_(data[2]) {}

    bool operator==(const IntVector3& rhs) const { return x_ == rhs.x_ && y_ == rhs.y_ && z_ == rhs.z_; }
    bool operator!=(const IntVector3& rhs) const { return !(*this == rhs); }
    IntVector3 operator+(const IntVector3& rhs) const { return {x_ + rhs.x_, y_ + rhs.y_, z_ + rhs.z_}; }
    IntVector3 operator-() const { return {-x_, -y_, -z_}; }
    IntVector3 operator-(const IntVector3& rhs) const { return {x_ - rhs.x_, y_ - rhs.y_, z_ - rhs.z_}; }
    IntVector3 operator*(int rhs) const { return {x_ * rhs, y_ * rhs, z_ * rhs}; }
    IntVector3 operator*(const IntVector3& rhs) const { return {x_ * rhs.x_, y_ * rhs.y_, z_ * rhs.z_}; }
    // Truncates toward zero like the two-component version; no divisor may be zero.
    IntVector3 operator/(int rhs) const { return {x_ / rhs, y_ / rhs, z_ / rhs}; }
    IntVector3 operator/(const IntVector3& rhs) const { return {x_ / rhs.x_, y_ / rhs.y_, z_ / rhs.z_}; }
    IntVector3& operator+=(const IntVector3& rhs) { x_ += rhs.x_; y_ += rhs.y_; z_ += rhs.z_; return *this; }
    IntVector3& operator-=(const IntVector3& rhs) { x_ -= rhs.x_; y_ -= rhs.y_; z_ -= rhs.z_; return *this; }
    IntVector3& operator*=(int rhs) { x_ *= rhs; y_ *= rhs; z_ *= rhs; return *this; }
    IntVector3& operator/=(int rhs) { x_ /= rhs; y_ /= rhs; z_ /= rhs; return *this; }

    // Valid as an array of three only while x_, y_ and z_ stay declared in this order with nothing
    // between them.
    const int* Data() const { return &x_; }
    // The sum of squares is formed as int, so it has to fit one; components up to 26754 in
    // magnitude do.
    float Length() const { return std::sqrt(static_cast<float>(x_ * x_ + y_ * y_ + z_ * z_)); }
    unsigned ToHash() const
    {
        // Each step multiplies by 31, so swapped components usually hash differently: (1, 2, 3)
        // gives (31 + 2) * 31 + 3 = 1026. The casts come first so that overflow wraps instead of
        // being undefined.
        return (static_cast<unsigned>(x_) * 31 + static_cast<unsigned>(y_)) * 31 + static_cast<unsigned>(z_);
    }
    /// "%d %d %d".
    String ToString() const;

    int x_;
    int y_;
    int z_;

    static const IntVector3 ZERO;
    static const IntVector3 LEFT;
    static const IntVector3 RIGHT;
    static const IntVector3 UP;
    static const IntVector3 DOWN;
    static const IntVector3 FORWARD;
    static const IntVector3 BACK;
    static const IntVector3 ONE;
};

/// Three-dimensional vector. Left-handed space: +x right, +y up, +z forward.
class Vector3
{
public:
    constexpr Vector3() noexcept : x_(0.0f), y_(0.0f), z_(0.0f) {}
    constexpr Vector3(float x, float y, float z) noexcept : x_(x), y_(y), z_(z) {}
    constexpr Vector3(float x, float y) noexcept : x_(x), y_(y), z_(0.0f) {}
    constexpr Vector3(const Vector2& vector, float z) noexcept : x_(vector.x_), y_(vector.y_), z_(z) {}
    // Explicit, so a flat vector does not silently become a point with z = 0; the overload above,
    // which names z, may convert from a braced list.
    explicit constexpr Vector3(const Vector2& vector) noexcept : x_(vector.x_), y_(vector.y_), z_(0.0f) {}
    explicit constexpr Vector3(const IntVector3& vector) noexcept
        : x_(static_cast<float>(vector.x_)), y_(static_cast<float>(vector.y_)), z_(static_cast<float>(vector.z_)) {}
    explicit Vector3(const float* data) noexcept : x_(data[0]), y_(data[1]), z_(data[2]) {}

    // Exact comparison, and the one ToHash() has to agree with: +0 and -0 are equal here, so they
    // must hash alike. Use Equals() for computed values.
    bool operator==(const Vector3& rhs) const { return x_ == rhs.x_ && y_ == rhs.y_ && z_ == rhs.z_; }
    bool operator!=(const Vector3& rhs) const { return !(*this == rhs); }
    Vector3 operator+(const Vector3& rhs) const { return {x_ + rhs.x_, y_ + rhs.y_, z_ + rhs.z_}; }
    Vector3 operator-() const { return {-x_, -y_, -z_}; }
    Vector3 operator-(const Vector3& rhs) const { return {x_ - rhs.x_, y_ - rhs.y_, z_ - rhs.z_}; }
    Vector3 operator*(float rhs) const { return {x_ * rhs, y_ * rhs, z_ * rhs}; }
    Vector3 operator*(const Vector3& rhs) const { return {x_ * rhs.x_, y_ * rhs.y_, z_ * rhs.z_}; }
    Vector3 operator/(float rhs) const { return {x_ / rhs, y_ / rhs, z_ / rhs}; }
    Vector3 operator/(const Vector3& rhs) const { return {x_ / rhs.x_, y_ / rhs.y_, z_ / rhs.z_}; }
    Vector3& operator+=(const Vector3& rhs) { x_ += rhs.x_; y_ += rhs.y_; z_ += rhs.z_; return *this; }
    Vector3& operator-=(const Vector3& rhs) { x_ -= rhs.x_; y_ -= rhs.y_; z_ -= rhs.z_; return *this; }
    // The factor is a copy, so passing one of this vector's own components still scales all three
    // by its old value.
    Vector3& operator*=(float rhs) { x_ *= rhs; y_ *= rhs; z_ *= rhs; return *this; }
    Vector3& operator*=(const Vector3& rhs) { x_ *= rhs.x_; y_ *= rhs.y_; z_ *= rhs.z_; return *this; }
    Vector3& operator/=(float rhs) { x_ /= rhs; y_ /= rhs; z_ /= rhs; return *this; }
    Vector3& operator/=(const Vector3& rhs) { x_ /= rhs.x_; y_ /= rhs.y_; z_ /= rhs.z_; return *this; }

    /// Leaves a zero vector unchanged.
    void Normalize()
    {
        float lenSquared = LengthSquared();
        // Near-unit vectors keep their exact bits, so normalizing one again does not make it
        // drift.
        if (!Urho3D::Equals(lenSquared, 1.0f) && lenSquared > 0.0f)
        {
            float invLen = 1.0f / std::sqrt(lenSquared);
            x_ *= invLen;
            y_ *= invLen;
            z_ *= invLen;
        }
    }

    float Length() const { return std::sqrt(x_ * x_ + y_ * y_ + z_ * z_); }
    // Avoids the square root; enough for comparing lengths, as long as the other side is squared
    // as well.
    float LengthSquared() const { return x_ * x_ + y_ * y_ + z_ * z_; }
    float DotProduct(const Vector3& rhs) const { return x_ * rhs.x_ + y_ * rhs.y_ + z_ * rhs.z_; }
    float AbsDotProduct(const Vector3& rhs) const
    {
        return std::abs(x_ * rhs.x_) + std::abs(y_ * rhs.y_) + std::abs(z_ * rhs.z_);
    }
    // The result is negative when this vector points away from the axis. Only the axis is
    // normalized, so this vector's length counts.
    float ProjectOntoAxis(const Vector3& axis) const { return DotProduct(axis.Normalized()); }
    // Removes the part of the offset from origin that runs along the normal. (1, 5, 2) on the
    // plane through (0, 2, 0) with normal (0, 2, 0) has offset (1, 3, 2), 3 of it along the
    // normal, and lands on (1, 2, 2). With a zero normal the point comes back unchanged.
    Vector3 ProjectOntoPlane(const Vector3& origin, const Vector3& normal) const
    {
        Vector3 n = normal.Normalized();
        return *this - n * (*this - origin).DotProduct(n);
    }
    Vector3 ProjectOntoLine(const Vector3& from, const Vector3& to, bool clamped = false) const
    {
        Vector3 direction = to - from;
        float lengthSquared = direction.LengthSquared();
        // When from and to coincide there is no direction, and the division below would be 0 / 0.
        if (lengthSquared <= 0.0f)
            return from;
        // Dividing by the squared length gives the position as a fraction of the segment, without
        // a square root. For (6, 3, 0) on the line from (0, 0, 0) to (4, 0, 0) it is 24 / 16 =
        // 1.5, so the result is (6, 0, 0), or the end point (4, 0, 0) when clamped.
        float factor = (*this - from).DotProduct(direction) / lengthSquared;
        if (clamped)
            factor = Clamp(factor, 0.0f, 1.0f);
        return from + direction * factor;
    }
    float DistanceToPoint(const Vector3& point) const { return (*this - point).Length(); }
    // Signed: positive on the side the normal points to, negative behind the plane. Take the
    // absolute value for a plain distance.
    float DistanceToPlane(const Vector3& origin, const Vector3& normal) const
    {
        return (*this - origin).ProjectOntoAxis(normal);
    }
    // Strips the part along axis and normalizes the rest: (1, 1, 0) against (0, 1, 0) gives first
    // (0, 0, -1), then (1, 0, 0). If the first cross product is zero, as for parallel (0, 2, 0)
    // and (0, 1, 0), the result is the zero vector, not a unit one.
    Vector3 Orthogonalize(const Vector3& axis) const { return axis.CrossProduct(*this).CrossProduct(axis).Normalized(); }
    // The order of operands sets the sign: RIGHT x UP gives FORWARD, and UP x RIGHT gives BACK.
    // Parallel inputs give zero.
    Vector3 CrossProduct(const Vector3& rhs) const
    {
        return {y_ * rhs.z_ - z_ * rhs.y_, z_ * rhs.x_ - x_ * rhs.z_, x_ * rhs.y_ - y_ * rhs.x_};
    }
    Vector3 Abs() const { return {std::abs(x_), std::abs(y_), std::abs(z_)}; }
    Vector3 Lerp(const Vector3& rhs, float t) const { return *this * (1.0f - t) + rhs * t; }
    // eps applies to each component on its own, not to the distance between the vectors.
    bool Equals(const Vector3& rhs, float eps = M_EPSILON) const
    {
        return Urho3D::Equals(x_, rhs.x_, eps) && Urho3D::Equals(y_, rhs.y_, eps) && Urho3D::Equals(z_, rhs.z_, eps);
    }
    /// Angle in degrees.
    float Angle(const Vector3& rhs) const { return Acos(DotProduct(rhs) / (Length() * rhs.Length())); }
    bool IsNaN() const { return std::isnan(x_) || std::isnan(y_) || std::isnan(z_); }
    bool IsInf() const { return std::isinf(x_) || std::isinf(y_) || std::isinf(z_); }

    Vector3 Normalized() const
    {
        float lenSquared = LengthSquared();
        if (!Urho3D::Equals(lenSquared, 1.0f) && lenSquared > 0.0f)
            return *this * (1.0f / std::sqrt(lenSquared));
        return *this;
    }

    // Unlike Normalized(), replaces vectors that are too short to give a reliable direction.
    Vector3 NormalizedOrDefault(const Vector3& defaultValue = Vector3(), float eps = M_LARGE_EPSILON) const
    {
        float lenSquared = LengthSquared();
        // eps is a length, hence the square: with 0.01, a vector of length 0.005 gives 0.000025 <
        // 0.0001 and takes the default. eps must be above zero for a zero vector to be caught,
        // since 0 < 0 fails.
        if (lenSquared < eps * eps)
            return defaultValue;
        return *this / std::sqrt(lenSquared);
    }

    // ToHash() walks this pointer over three floats, so the declaration order of the components
    // matters here too.
    const float* Data() const { return &x_; }
    /// "%g %g %g".
    String ToString() const;
    unsigned ToHash() const;

    float x_;
    float y_;
    float z_;

    static const Vector3 ZERO;
    static const Vector3 LEFT;
    static const Vector3 RIGHT;
    static const Vector3 UP;
    static const Vector3 DOWN;
    static const Vector3 FORWARD;
    static const Vector3 BACK;
    static const Vector3 ONE;
};

inline Vector3 operator*(float lhs, const Vector3& rhs) { return rhs * lhs; }
inline IntVector3 operator*(int lhs, const IntVector3& rhs) { return rhs * lhs; }

// Each component has its own weight, not clamped to 0..1. At a weight of 1 the subtraction and
// addition may round, so the result can differ slightly from rhs.
inline Vector3 VectorLerp(const Vector3& lhs, const Vector3& rhs, const Vector3& t) { return lhs + (rhs - lhs) * t; }
// Together with VectorMax, applied point after point, this grows an axis-aligned bounding box; the
// result need not equal either input.
inline Vector3 VectorMin(const Vector3& lhs, const Vector3& rhs)
{
    return {Min(lhs.x_, rhs.x_), Min(lhs.y_, rhs.y_), Min(lhs.z_, rhs.z_)};
}
inline Vector3 VectorMax(const Vector3& lhs, const Vector3& rhs)
{
    return {Max(lhs.x_, rhs.x_), Max(lhs.y_, rhs.y_), Max(lhs.z_, rhs.z_)};
}
inline Vector3 VectorFloor(const Vector3& vec) { return {Floor(vec.x_), Floor(vec.y_), Floor(vec.z_)}; }
inline Vector3 VectorRound(const Vector3& vec) { return {Round(vec.x_), Round(vec.y_), Round(vec.z_)}; }
inline Vector3 VectorCeil(const Vector3& vec) { return {Ceil(vec.x_), Ceil(vec.y_), Ceil(vec.z_)}; }
inline IntVector3 VectorFloorToInt(const Vector3& vec)
{
    return {FloorToInt(vec.x_), FloorToInt(vec.y_), FloorToInt(vec.z_)};
}
inline IntVector3 VectorRoundToInt(const Vector3& vec)
{
    return {RoundToInt(vec.x_), RoundToInt(vec.y_), RoundToInt(vec.z_)};
}
inline IntVector3 VectorCeilToInt(const Vector3& vec)
{
    return {CeilToInt(vec.x_), CeilToInt(vec.y_), CeilToInt(vec.z_)};
}

} // namespace Urho3D
