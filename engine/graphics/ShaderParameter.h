#pragma once

#include "engine/core/Str.h"

namespace Urho3D
{

/// A uniform of a linked program.
struct ShaderParameter
{
    String name_;
    int location_{-1};
    /// The GL type (GL_FLOAT_VEC4, GL_FLOAT_MAT4, ...).
    unsigned glType_{};
    /// Array length, 1 for a plain uniform.
    int arraySize_{1};
    /// Version of the Graphics value last uploaded to this program; 0 for never.
    unsigned uploadedVersion_{};
};

}
