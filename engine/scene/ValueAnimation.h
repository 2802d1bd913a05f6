#pragma once

#include "engine/core/Object.h"
#include "engine/core/Variant.h"
#include "engine/scene/AnimationDefs.h"

#include <vector>

namespace Urho3D
{

struct VAnimKeyFrame
{
    float time_;
    Variant value_;
};

/// Key frames of one value over time. All key frames share the type of the first one.
class ValueAnimation : public Object
{
    URHO3D_OBJECT(ValueAnimation, Object);

public:
    explicit ValueAnimation(Context* context);

    void SetInterpolationMethod(InterpMethod method) { interpolationMethod_ = method; }
    void SetSplineTension(float tension) { splineTension_ = tension; }
    /// Changing the type drops the key frames.
    void SetValueType(VariantType valueType);
    /// Fails for a value of another type than the animation's. A key frame at an existing time
    /// replaces the old one.
    bool SetKeyFrame(float time, const Variant& value);
    void ClearKeyFrames() { keyFrames_.clear(); }

    InterpMethod GetInterpolationMethod() const { return interpolationMethod_; }
    float GetSplineTension() const { return splineTension_; }
    VariantType GetValueType() const { return valueType_; }
    bool IsValid() const { return !keyFrames_.empty(); }
    float GetBeginTime() const { return keyFrames_.empty() ? 0.0f : keyFrames_.front().time_; }
    float GetEndTime() const { return keyFrames_.empty() ? 0.0f : keyFrames_.back().time_; }
    const std::vector<VAnimKeyFrame>& GetKeyFrames() const { return keyFrames_; }

    /// Outside the key frames' span the first or last value holds. Types that do not interpolate
    /// (int, bool, string, ...) step from key frame to key frame.
    Variant GetAnimationValue(float time) const;

private:
    Variant Interpolate(size_t index, float t) const;

    VariantType valueType_ = VAR_NONE;
    InterpMethod interpolationMethod_ = IM_LINEAR;
    float splineTension_ = 0.5f;
    std::vector<VAnimKeyFrame> keyFrames_;
};

}
