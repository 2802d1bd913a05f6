/*
 * Converts colours between float channels, packed bytes, HSL, HSV, and linear and gamma-encoded
 * values. Both hue directions share a scale where one full turn is 1. Results aren't clamped
 * except when packing to bytes or in Clip, and alpha bypasses the hue and gamma conversions.
 */
#include "engine/math/Color.h"

namespace Urho3D
{

// White comes from the default constructor, which sets all four channels to 1.
const Color Color::WHITE;
const Color Color::GRAY(0.5f, 0.5f, 0.5f);
const Color Color::BLACK(0.0f, 0.0f, 0.0f);
const Color Color::RED(1.0f, 0.0f, 0.0f);
const Color Color::GREEN(0.0f, 1.0f, 0.0f);
const Color Color::BLUE(0.0f, 0.0f, 1.0f);
const Color Color::CYAN(0.0f, 1.0f, 1.0f);
const Color Color::MAGENTA(1.0f, 0.0f, 1.0f);
const Color Color::YELLOW(1.0f, 1.0f, 0.0f);
const Color Color::TRANSPARENT_BLACK(0.0f, 0.0f, 0.0f, 0.0f);
const Color Color::TRANSPARENT(0.0f, 0.0f, 0.0f, 0.0f);

namespace
{

unsigned ToByte(float value)
{
    // Written so that NaN lands on 0 instead of reaching an undefined float-to-int conversion.
    float clamped = value >= 0.0f ? (value <= 1.0f ? value : 1.0f) : 0.0f;
    // Adding 0.5 rounds to nearest instead of truncating: 0.5 gives 128. It also lets FromUInt
    // followed by ToUInt return the same bytes.
    return static_cast<unsigned>(clamped * 255.0f + 0.5f);
}

// Gives one channel from its hue offset t: rising from p to q over the first sixth, holding q
// until a half, falling back by two thirds, then staying at p.
float HueToRGB(float p, float q, float t)
{
    // A single wrap is enough because callers shift a hue in 0..1 by at most a third.
    if (t < 0.0f)
        t += 1.0f;
    if (t > 1.0f)
        t -= 1.0f;
    if (t < 1.0f / 6.0f)
        return p + (q - p) * 6.0f * t;
    if (t < 0.5f)
        return q;
    if (t < 2.0f / 3.0f)
        return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}

float Hue(float r, float g, float b, float max, float delta)
{
    // Greys have no hue, and this also avoids dividing by zero.
    if (delta <= 0.0f)
        return 0.0f;
    float h;
    // The largest channel picks the base sector, and the other two give the offset. The added 6
    // keeps reddish purples positive: magenta gives (0 - 1) / 1 + 6 = 5, so 5/6.
    if (max == r)
        h = (g - b) / delta + (g < b ? 6.0f : 0.0f);
    else if (max == g)
        h = (b - r) / delta + 2.0f;
    else
        h = (r - g) / delta + 4.0f;
    return h / 6.0f;
}

float ChannelToLinear(float value)
{
    // The sRGB curve: a straight segment near black, then a power curve. The threshold here
    // divided by 12.92 is about 0.0031308, the threshold of the reverse function.
    return value <= 0.04045f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
}

float ChannelToGamma(float value)
{
    return value <= 0.0031308f ? value * 12.92f : 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

} // namespace

unsigned Color::ToUInt() const
{
    return (ToByte(a_) << 24) | (ToByte(b_) << 16) | (ToByte(g_) << 8) | ToByte(r_);
}

void Color::FromUInt(unsigned color)
{
    a_ = ((color >> 24) & 0xff) / 255.0f;
    b_ = ((color >> 16) & 0xff) / 255.0f;
    g_ = ((color >> 8) & 0xff) / 255.0f;
    r_ = (color & 0xff) / 255.0f;
}

Vector3 Color::ToHSL() const
{
    float max = MaxRGB();
    float min = MinRGB();
    float delta = max - min;
    float l = (max + min) * 0.5f;
    float s = 0.0f;
    if (delta > 0.0f)
        s = l > 0.5f ? delta / (2.0f - max - min) : delta / (max + min);
    return {Hue(r_, g_, b_, max, delta), s, l};
}

Vector3 Color::ToHSV() const
{
    float max = MaxRGB();
    float delta = max - MinRGB();
    float s = max > 0.0f ? delta / max : 0.0f;
    return {Hue(r_, g_, b_, max, delta), s, max};
}

void Color::FromHSL(float h, float s, float l, float a)
{
    a_ = a;
    if (s <= 0.0f)
    {
        r_ = g_ = b_ = l;
        return;
    }
    // q and p are the highest and lowest channel values, placed evenly around l. Pure red, h 0, s
    // 1, l 0.5, gives q 1 and p 0.
    float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    float p = 2.0f * l - q;
    r_ = HueToRGB(p, q, h + 1.0f / 3.0f);
    g_ = HueToRGB(p, q, h);
    b_ = HueToRGB(p, q, h - 1.0f / 3.0f);
}

void Color::FromHSV(float h, float s, float v, float a)
{
    a_ = a;
    float sector = Fract(h) * 6.0f;
    // The clamp keeps a sector rounded up to 6 within the last case. For h 0.5 the sector is 3 and
    // f is 0, so q equals v and the result is cyan at full s and v.
    int i = Clamp(FloorToInt(sector), 0, 5);
    float f = sector - static_cast<float>(i);
    float p = v * (1.0f - s);
    float q = v * (1.0f - s * f);
    float t = v * (1.0f - s * (1.0f - f));
    switch (i)
    {
    case 0: r_ = v; g_ = t; b_ = p; break;
    case 1: r_ = q; g_ = v; b_ = p; break;
    case 2: r_ = p; g_ = v; b_ = t; break;
    case 3: r_ = p; g_ = q; b_ = v; break;
    case 4: r_ = t; g_ = p; b_ = v; break;
    default: r_ = v; g_ = p; b_ = q; break;
    }
}

Color Color::Lerp(const Color& rhs, float t) const
{
    // t isn't limited, so values outside 0..1 extrapolate.
    float invT = 1.0f - t;
    return {r_ * invT + rhs.r_ * t, g_ * invT + rhs.g_ * t, b_ * invT + rhs.b_ * t, a_ * invT + rhs.a_ * t};
}

void Color::Clip(bool clipAlpha)
{
    r_ = Clamp(r_, 0.0f, 1.0f);
    g_ = Clamp(g_, 0.0f, 1.0f);
    b_ = Clamp(b_, 0.0f, 1.0f);
    if (clipAlpha)
        a_ = Clamp(a_, 0.0f, 1.0f);
}

void Color::Invert(bool invertAlpha)
{
    r_ = 1.0f - r_;
    g_ = 1.0f - g_;
    b_ = 1.0f - b_;
    if (invertAlpha)
        a_ = 1.0f - a_;
}

Color Color::GammaToLinear() const { return {ChannelToLinear(r_), ChannelToLinear(g_), ChannelToLinear(b_), a_}; }

Color Color::LinearToGamma() const { return {ChannelToGamma(r_), ChannelToGamma(g_), ChannelToGamma(b_), a_}; }

String Color::ToString() const { return Urho3D::ToString("%g %g %g %g", r_, g_, b_, a_); }

} // namespace Urho3D
