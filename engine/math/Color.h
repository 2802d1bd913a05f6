/*
 * Defines a colour as four public floats with arithmetic, packing and colour-space conversions.
 * Channels may leave 0..1 during calculations; Clip brings them back, and ToUInt clamps its own
 * output without changing the colour. Methods returning a Color leave the original alone, while
 * Clip, Invert and the From methods modify it in place.
 */
#pragma once

#include "engine/math/Vector4.h"

namespace Urho3D
{

/// RGBA colour with float components, nominally 0..1.
class Color
{
public:
    constexpr Color() noexcept : r_(1.0f), g_(1.0f), b_(1.0f), a_(1.0f) {}
    constexpr Color(float r, float g, float b) noexcept : r_(r), g_(g), b_(b), a_(1.0f) {}
    constexpr Color(float r, float g, float b, float a) noexcept : r_(r), g_(g), b_(b), a_(a) {}
    constexpr Color(const Color& color, float a) noexcept : r_(color.r_), g_(color.g_), b_(color.b_), a_(a) {}
    // data must point to at least four floats, in the order r, g, b, a.
    explicit Color(const float* data) noexcept : r_(data[0]), g_(data[1]), b_(data[2]), a_(data[3]) {}
    /// From the packed form of ToUInt().
    explicit Color(unsigned color) noexcept { FromUInt(color); }
    explicit constexpr Color(const Vector3& color) noexcept : r_(color.x_), g_(color.y_), b_(color.z_), a_(1.0f) {}
    explicit constexpr Color(const Vector4& color) noexcept : r_(color.x_), g_(color.y_), b_(color.z_), a_(color.w_) {}

    // Compares exactly, so values that took different rounding paths can differ; Equals hands each
    // channel to the library's comparison instead.
    bool operator==(const Color& rhs) const { return r_ == rhs.r_ && g_ == rhs.g_ && b_ == rhs.b_ && a_ == rhs.a_; }
    bool operator!=(const Color& rhs) const { return !(*this == rhs); }
    // The arithmetic operators treat alpha like any other channel and don't clamp. Adding two
    // opaque colours therefore gives an alpha of 2.
    Color operator*(float rhs) const { return {r_ * rhs, g_ * rhs, b_ * rhs, a_ * rhs}; }
    Color operator*(const Color& rhs) const { return {r_ * rhs.r_, g_ * rhs.g_, b_ * rhs.b_, a_ * rhs.a_}; }
    Color operator+(const Color& rhs) const { return {r_ + rhs.r_, g_ + rhs.g_, b_ + rhs.b_, a_ + rhs.a_}; }
    Color operator-() const { return {-r_, -g_, -b_, -a_}; }
    Color operator-(const Color& rhs) const { return {r_ - rhs.r_, g_ - rhs.g_, b_ - rhs.b_, a_ - rhs.a_}; }
    Color& operator+=(const Color& rhs) { *this = *this + rhs; return *this; }
    Color& operator*=(float rhs) { *this = *this * rhs; return *this; }

    // Exposes the channels as an array, which depends on the four floats being declared together
    // in r, g, b, a order.
    const float* Data() const { return &r_; }
    /// Bytes in memory order r, g, b, a on little-endian machines (r in the lowest byte), each clamped to 0..255.
    unsigned ToUInt() const;
    // Divides each byte by 255, so 0 and 255 map exactly to 0 and 1.
    void FromUInt(unsigned color);
    Vector3 ToVector3() const { return {r_, g_, b_}; }
    Vector4 ToVector4() const { return {r_, g_, b_, a_}; }
    /// Hue, saturation, lightness, each 0..1.
    Vector3 ToHSL() const;
    /// Hue, saturation, value, each 0..1.
    Vector3 ToHSV() const;
    // h is a fraction of a turn, not degrees: 1/3 is green.
    void FromHSL(float h, float s, float l, float a = 1.0f);
    void FromHSV(float h, float s, float v, float a = 1.0f);
    float SumRGB() const { return r_ + g_ + b_; }
    float Average() const { return (r_ + g_ + b_) / 3.0f; }
    // The weights add up to 1, so a grey keeps its own value. Green counts most, following the
    // eye's sensitivity.
    float Luma() const { return r_ * 0.299f + g_ * 0.587f + b_ * 0.114f; }
    float MaxRGB() const { return Max(r_, Max(g_, b_)); }
    float MinRGB() const { return Min(r_, Min(g_, b_)); }
    Color Lerp(const Color& rhs, float t) const;
    Color Abs() const { return {std::abs(r_), std::abs(g_), std::abs(b_), std::abs(a_)}; }
    /// Clamps to 0..1 (alpha too when clipAlpha).
    void Clip(bool clipAlpha = false);
    // Replaces each channel with 1 minus itself, so inputs above 1 turn negative.
    void Invert(bool invertAlpha = false);
    Color GammaToLinear() const;
    Color LinearToGamma() const;
    bool Equals(const Color& rhs) const
    {
        return Urho3D::Equals(r_, rhs.r_) && Urho3D::Equals(g_, rhs.g_) && Urho3D::Equals(b_, rhs.b_) &&
               Urho3D::Equals(a_, rhs.a_);
    }

    /// "%g %g %g %g".
    String ToString() const;
    // Equal colours share a hash, but so can different ones, because packing rounds to 8 bits and
    // clamps to 0..1.
    unsigned ToHash() const { return ToUInt(); }

    // Keep this order, because Data() hands out the address of r_ as the start of all four.
    float r_;
    float g_;
    float b_;
    float a_;

    static const Color WHITE;
    static const Color GRAY;
    static const Color BLACK;
    static const Color RED;
    static const Color GREEN;
    static const Color BLUE;
    static const Color CYAN;
    static const Color MAGENTA;
    static const Color YELLOW;
    static const Color TRANSPARENT_BLACK;
    static const Color TRANSPARENT;
};

inline Color operator*(float lhs, const Color& rhs) { return rhs * lhs; }

} // namespace Urho3D
