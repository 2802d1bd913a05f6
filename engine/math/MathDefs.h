/*
 * Gives the engine's math code its float constants, scalar templates and bit tricks. The angle
 * functions take or return degrees and convert with M_DEGTORAD or M_RADTODEG around the standard
 * radian calls. Most helpers deduce one type T from several arguments, so mixed types need a cast,
 * and an integer T truncates fractional results. Nothing here keeps state, so call order does not
 * matter.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// <cmath> may define M_PI as a double macro; the engine's own constant is a float.
#ifdef M_PI
#undef M_PI
#endif

namespace Urho3D
{

static constexpr float M_PI = 3.14159265358979323846264338327950288f;
static constexpr float M_HALF_PI = M_PI * 0.5f;
static constexpr int M_MIN_INT = std::numeric_limits<int>::min();
static constexpr int M_MAX_INT = std::numeric_limits<int>::max();
static constexpr unsigned M_MIN_UNSIGNED = 0;
static constexpr unsigned M_MAX_UNSIGNED = std::numeric_limits<unsigned>::max();

static constexpr float M_EPSILON = 0.000001f;
static constexpr float M_LARGE_EPSILON = 0.00005f;
static constexpr float M_MIN_NEARCLIP = 0.01f;
static constexpr float M_MAX_FOV = 160.0f;
static constexpr float M_LARGE_VALUE = 100000000.0f;
static constexpr float M_INFINITY = std::numeric_limits<float>::infinity();
static constexpr float M_DEGTORAD = M_PI / 180.0f;
// Converts a full angle in degrees straight to half of it in radians: 180 becomes about 1.5708.
static constexpr float M_DEGTORAD_2 = M_PI / 360.0f;
static constexpr float M_RADTODEG = 1.0f / M_DEGTORAD;

/// Result of a containment test.
enum Intersection
{
    OUTSIDE,
    INTERSECTS,
    INSIDE
};

// The tolerance is absolute, so near 100 a float swallows the default 0.000001 and the test
// becomes exact. For integers T(M_EPSILON) is 0. A NaN on either side gives false.
template <class T> inline bool Equals(T lhs, T rhs, T eps = T(M_EPSILON)) { return lhs + eps >= rhs && lhs - eps <= rhs; }

// t is not clamped, so values outside 0..1 extrapolate. An integer T truncates on return: Lerp(0,
// 10, 0.25f) is 2.
template <class T, class U> inline T Lerp(T lhs, T rhs, U t) { return lhs * (U(1) - t) + rhs * t; }

// Unclamped: 15 between 10 and 20 gives 0.5, 25 gives 1.5. lhs and rhs must differ.
template <class T> inline T InverseLerp(T lhs, T rhs, T x) { return (x - lhs) / (rhs - lhs); }

// The result takes the type of the first argument, so Min(3, 2.5f) returns the int 2.
template <class T, class U> inline T Min(T lhs, U rhs) { return lhs < rhs ? lhs : T(rhs); }

template <class T, class U> inline T Max(T lhs, U rhs) { return lhs > rhs ? lhs : T(rhs); }

template <class T> inline T Abs(T value) { return value >= T(0) ? value : -value; }

template <class T> inline T Sign(T value) { return value > T(0) ? T(1) : (value < T(0) ? T(-1) : T(0)); }

template <class T> inline T Clamp(T value, T min, T max)
{
    // Both tests are false for NaN, so a NaN passes through unchanged.
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}

template <class T> inline T SmoothStep(T lhs, T rhs, T t)
{
    // Clamping first keeps the cubic within 0..1. A position of 0.25 gives 0.0625 * 2.5 = 0.15625.
    t = Clamp((t - lhs) / (rhs - lhs), T(0), T(1));
    return t * t * (T(3) - T(2) * t);
}

inline bool IsNaN(float value) { return std::isnan(value); }
inline bool IsNaN(double value) { return std::isnan(value); }
inline bool IsInf(float value) { return std::isinf(value); }
inline bool IsInf(double value) { return std::isinf(value); }

// Trigonometry in degrees, the unit the engine's interfaces use for angles.
template <class T> inline T Sin(T angle) { return std::sin(angle * T(M_DEGTORAD)); }
template <class T> inline T Cos(T angle) { return std::cos(angle * T(M_DEGTORAD)); }
template <class T> inline T Tan(T angle) { return std::tan(angle * T(M_DEGTORAD)); }
// The clamp absorbs rounding, such as a dot product of 1.0000001, which would otherwise yield NaN.
template <class T> inline T Asin(T x) { return T(M_RADTODEG) * std::asin(Clamp(x, T(-1), T(1))); }
template <class T> inline T Acos(T x) { return T(M_RADTODEG) * std::acos(Clamp(x, T(-1), T(1))); }
template <class T> inline T Atan(T x) { return T(M_RADTODEG) * std::atan(x); }
template <class T> inline T Atan2(T y, T x) { return T(M_RADTODEG) * std::atan2(y, x); }

template <class T> inline T Pow(T x, T y) { return std::pow(x, y); }
template <class T> inline T Ln(T x) { return std::log(x); }
template <class T> inline T Sqrt(T x) { return std::sqrt(x); }
// The result keeps the sign of x: Mod(-7.0f, 3.0f) is -1.
template <class T> inline T Mod(T x, T y) { return std::fmod(x, y); }
// Floors rather than truncates, so -0.25 gives 0.75.
template <class T> inline T Fract(T value) { return value - std::floor(value); }
template <class T> inline T Floor(T x) { return std::floor(x); }
template <class T> inline T Round(T x) { return std::round(x); }
template <class T> inline T Ceil(T x) { return std::ceil(x); }
// Flooring before the cast matters for negatives: -1.5 gives -2, where a bare cast gives -1.
template <class T> inline int FloorToInt(T x) { return static_cast<int>(std::floor(x)); }
template <class T> inline int RoundToInt(T x) { return static_cast<int>(std::round(x)); }
template <class T> inline int CeilToInt(T x) { return static_cast<int>(std::ceil(x)); }

// value - 1 flips the lowest set bit and those below it: 8 & 7 is 0, but 12 & 11 is 8.
inline bool IsPowerOfTwo(unsigned value) { return value != 0 && (value & (value - 1)) == 0; }

/// Smallest power of two not below value (1 for 0).
inline unsigned NextPowerOfTwo(unsigned value)
{
    // Decrementing first lets an exact power map to itself: 8 becomes 7, smears to 7 and returns
    // 8, while 9 returns 16.
    --value;
    value |= value >> 1;
    value |= value >> 2;
    value |= value >> 4;
    value |= value >> 8;
    value |= value >> 16;
    // For 0 the decrement wrapped to all ones, so adding 1 wraps back to 0 and is replaced by 1.
    return value + 1 == 0 ? 1 : value + 1;
}

// Rounds down: 10 shifts through 5, 2 and 1, giving 3. Both 0 and 1 give 0.
inline unsigned LogBaseTwo(unsigned value)
{
    unsigned ret = 0;
    while (value >>= 1)
        ++ret;
    return ret;
}

inline unsigned CountSetBits(unsigned value)
{
    unsigned count = 0;
    // Each pass clears the lowest set bit, so the loop runs once per set bit.
    for (; value; value &= value - 1)
        ++count;
    return count;
}

// Equals hash * 65599 + c in wrapping unsigned arithmetic, since 65536 + 64 - 1 = 65599. Feed each
// result back in as hash for the next byte; byte order changes the outcome.
inline constexpr unsigned SDBMHash(unsigned hash, unsigned char c) { return c + (hash << 6) + (hash << 16) - hash; }

} // namespace Urho3D
