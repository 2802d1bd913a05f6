#pragma once

namespace Urho3D
{

/// What an attribute animation does when its time runs past the last key frame.
enum WrapMode
{
    /// Starts again from the first key frame.
    WM_LOOP = 0,
    /// Applies the last key frame once and then stops animating the attribute.
    WM_ONCE,
    /// Holds the last key frame.
    WM_CLAMP,
};

enum InterpMethod
{
    /// The value of the key frame at or before the time.
    IM_NONE = 0,
    IM_LINEAR,
    /// Cardinal spline through the key frames.
    IM_SPLINE,
};

}
