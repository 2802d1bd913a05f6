#include "engine/math/Random.h"

#include "engine/math/MathDefs.h"

namespace Urho3D
{

namespace
{
unsigned randomSeed = 1;
}

void SetRandomSeed(unsigned seed) { randomSeed = seed; }

unsigned GetRandomSeed() { return randomSeed; }

int Rand()
{
    // Linear congruential step; the low bits of such a generator are weak, so the result comes from the high half.
    randomSeed = randomSeed * 214013u + 2531011u;
    return static_cast<int>((randomSeed >> 16) & 32767u);
}

float RandStandardNormal()
{
    // Box-Muller transform; u1 is kept away from 0 so that the logarithm stays finite.
    float u1 = (static_cast<float>(Rand()) + 1.0f) / 32768.0f;
    float u2 = static_cast<float>(Rand()) / 32768.0f;
    return std::sqrt(-2.0f * std::log(u1)) * std::cos(2.0f * M_PI * u2);
}

} // namespace Urho3D
