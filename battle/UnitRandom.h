#pragma once

#include "engine/math/Random.h"

/// A value in [low, high] from the engine's 15-bit generator. The game's tuning depends on this
/// exact mapping (r * (high - low) / 32767 + low) and on the order in which callers draw.
inline float RandomRange(float low, float high)
{
    return static_cast<float>(Urho3D::Rand()) * (high - low) / 32767.0f + low;
}
