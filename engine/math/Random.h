#pragma once

namespace Urho3D
{

/// Seeds the engine's generator; the same seed repeats the same sequence.
void SetRandomSeed(unsigned seed);
unsigned GetRandomSeed();
/// Next 15-bit value, 0..32767.
int Rand();
/// Normally distributed value with mean 0 and deviation 1.
float RandStandardNormal();

/// [0, 1).
inline float Random() { return static_cast<float>(Rand()) / 32768.0f; }
/// [0, range).
inline float Random(float range) { return Random() * range; }
/// [min, max).
inline float Random(float min, float max) { return Random() * (max - min) + min; }
/// 0..range-1.
inline int Random(int range) { return static_cast<int>(Random() * static_cast<float>(range)); }
/// min..max-1.
inline int Random(int min, int max) { return static_cast<int>(Random() * static_cast<float>(max - min)) + min; }
inline float RandomNormal(float mean, float variance) { return RandStandardNormal() * variance + mean; }

} // namespace Urho3D
