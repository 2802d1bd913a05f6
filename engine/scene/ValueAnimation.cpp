/*
 * Stores key frames sorted by time and turns a time into a value. SetKeyFrame lets the first key
 * frame fix the type and keeps times unique; GetAnimationValue relies on that order to find the
 * surrounding pair by binary search and passes its index and the fraction between the two to
 * Interpolate. There the values are unpacked into up to four doubles, mixed component by component
 * and packed again, so the same arithmetic serves numbers, vectors and colours.
 */
#include "engine/scene/ValueAnimation.h"

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include <algorithm>
#include <array>

namespace Urho3D
{

namespace
{

using Components = std::array<double, 4>;

/// Number of interpolated components of a type; 0 for types that only step.
unsigned NumComponents(VariantType type)
{
    // ToComponents and FromComponents must handle each type counted here; one missing there would
    // unpack as zeros and come back as an empty variant.
    switch (type)
    {
    case VAR_FLOAT:
    case VAR_DOUBLE:
        return 1;
    case VAR_VECTOR2:
        return 2;
    case VAR_VECTOR3:
        return 3;
    case VAR_VECTOR4:
    case VAR_QUATERNION:
    case VAR_COLOR:
        return 4;
    default:
        return 0;
    }
}

Components ToComponents(const Variant& value)
{
    switch (value.GetType())
    {
    case VAR_FLOAT:
        return {value.GetFloat(), 0.0, 0.0, 0.0};
    case VAR_DOUBLE:
        return {value.GetDouble(), 0.0, 0.0, 0.0};
    case VAR_VECTOR2:
    {
        Vector2 v = value.GetVector2();
        return {v.x_, v.y_, 0.0, 0.0};
    }
    case VAR_VECTOR3:
    {
        Vector3 v = value.GetVector3();
        return {v.x_, v.y_, v.z_, 0.0};
    }
    case VAR_VECTOR4:
    {
        Vector4 v = value.GetVector4();
        return {v.x_, v.y_, v.z_, v.w_};
    }
    case VAR_QUATERNION:
    {
        Quaternion q = value.GetQuaternion();
        // w comes first to match the argument order FromComponents uses when it rebuilds the
        // quaternion.
        return {q.w_, q.x_, q.y_, q.z_};
    }
    case VAR_COLOR:
    {
        Color c = value.GetColor();
        return {c.r_, c.g_, c.b_, c.a_};
    }
    default:
        return {0.0, 0.0, 0.0, 0.0};
    }
}

Variant FromComponents(VariantType type, const Components& c)
{
    auto f = [&c](unsigned i) { return static_cast<float>(c[i]); };
    switch (type)
    {
    case VAR_FLOAT:
        return Variant(f(0));
    case VAR_DOUBLE:
        return Variant(c[0]);
    case VAR_VECTOR2:
        return Variant(Vector2(f(0), f(1)));
    case VAR_VECTOR3:
        return Variant(Vector3(f(0), f(1), f(2)));
    case VAR_VECTOR4:
        return Variant(Vector4(f(0), f(1), f(2), f(3)));
    case VAR_QUATERNION:
        // Mixing components one by one does not keep unit length, so the result is normalized to
        // remain a rotation.
        return Variant(Quaternion(f(0), f(1), f(2), f(3)).Normalized());
    case VAR_COLOR:
        return Variant(Color(f(0), f(1), f(2), f(3)));
    default:
        return Variant();
    }
}

}

ValueAnimation::ValueAnimation(Context* context) :
    Object(context)
{
}

void ValueAnimation::SetValueType(VariantType valueType)
{
    if (valueType == valueType_)
        return;
    // Old key frames hold values of the former type, which the unpacking for the new type could
    // not read, so they go.
    valueType_ = valueType;
    keyFrames_.clear();
}

bool ValueAnimation::SetKeyFrame(float time, const Variant& value)
{
    // VAR_NONE marks an animation whose type is still open, so an empty value cannot be a key
    // frame.
    if (value.GetType() == VAR_NONE)
        return false;
    if (valueType_ == VAR_NONE)
        SetValueType(value.GetType());
    else if (value.GetType() != valueType_)
        return false;

    // Finds the first key frame not earlier than the time. It is either the one to overwrite or
    // the place to insert before, which keeps the times strictly rising without a sort. Times
    // match only when exactly equal.
    auto it = std::lower_bound(keyFrames_.begin(), keyFrames_.end(), time,
        [](const VAnimKeyFrame& keyFrame, float t) { return keyFrame.time_ < t; });
    if (it != keyFrames_.end() && it->time_ == time)
        it->value_ = value;
    else
        keyFrames_.insert(it, VAnimKeyFrame{time, value});
    return true;
}

Variant ValueAnimation::GetAnimationValue(float time) const
{
    if (keyFrames_.empty())
        return Variant::EMPTY;
    // These two returns also cover an animation with a single key frame, and they ensure that the
    // search below finds a key frame on both sides.
    if (time <= keyFrames_.front().time_)
        return keyFrames_.front().value_;
    if (time >= keyFrames_.back().time_)
        return keyFrames_.back().value_;

    auto next = std::upper_bound(keyFrames_.begin(), keyFrames_.end(), time,
        [](float t, const VAnimKeyFrame& keyFrame) { return t < keyFrame.time_; });
    // With key frames at 0, 1 and 3, time 1.5 finds the one at 3, so index is 1 and t is 0.5 / 2 =
    // 0.25. A time of exactly 1 gives index 1 and t 0, so a stepping type switches right at its
    // key frame.
    size_t index = static_cast<size_t>(next - keyFrames_.begin()) - 1;
    const VAnimKeyFrame& from = keyFrames_[index];
    float t = (time - from.time_) / (next->time_ - from.time_);
    return Interpolate(index, t);
}

Variant ValueAnimation::Interpolate(size_t index, float t) const
{
    // Needs a key frame after index, which GetAnimationValue ensures by returning early at the
    // last one.
    const Variant& from = keyFrames_[index].value_;
    const Variant& to = keyFrames_[index + 1].value_;
    unsigned count = NumComponents(valueType_);
    if (interpolationMethod_ == IM_NONE || count == 0)
        return from;

    if (interpolationMethod_ == IM_LINEAR)
    {
        // Rotations turn along the arc between the two key frames; only the spline branch mixes
        // their components directly.
        if (valueType_ == VAR_QUATERNION)
            return Variant(from.GetQuaternion().Slerp(to.GetQuaternion(), t));
        Components a = ToComponents(from);
        Components b = ToComponents(to);
        Components r{};
        for (unsigned i = 0; i < count; ++i)
            r[i] = a[i] + (b[i] - a[i]) * t;
        return FromComponents(valueType_, r);
    }

    // Hermite segment whose tangents come from the neighbouring key frames; the end key frames
    // stand in for missing neighbours.
    Components p0 = ToComponents(keyFrames_[index > 0 ? index - 1 : index].value_);
    Components p1 = ToComponents(from);
    Components p2 = ToComponents(to);
    Components p3 = ToComponents(keyFrames_[index + 2 < keyFrames_.size() ? index + 2 : index + 1].value_);
    double t2 = static_cast<double>(t) * t;
    double t3 = t2 * t;
    // Weights of the two end values and two tangents. At t = 0 only h00 is 1 and at t = 1 only h01
    // is 1, so the curve passes exactly through the key frames.
    double h00 = 2.0 * t3 - 3.0 * t2 + 1.0;
    double h10 = t3 - 2.0 * t2 + t;
    double h01 = -2.0 * t3 + 3.0 * t2;
    double h11 = t3 - t2;
    Components r{};
    for (unsigned i = 0; i < count; ++i)
    {
        // With values 0, 10, 20, 0 and tension 0.5, m1 is 10 and m2 is -5. At t = 0.5 the weights
        // are 0.5, 0.125, 0.5 and -0.125, giving 5 + 1.25 + 10 + 0.625 = 16.875. Zero tension
        // flattens both tangents.
        double m1 = splineTension_ * (p2[i] - p0[i]);
        double m2 = splineTension_ * (p3[i] - p1[i]);
        r[i] = h00 * p1[i] + h10 * m1 + h01 * p2[i] + h11 * m2;
    }
    return FromComponents(valueType_, r);
}

}
