#pragma once

#include "engine/core/Ptr.h"
#include "engine/scene/AnimationDefs.h"
#include "engine/scene/ValueAnimation.h"

namespace Urho3D
{

/// A value animation as one attribute plays it: how it wraps and how fast it runs.
struct ValueAnimationInfo
{
    SharedPtr<ValueAnimation> animation_;
    WrapMode wrapMode_ = WM_LOOP;
    float speed_ = 1.0f;
};

}
