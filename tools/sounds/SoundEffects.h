#pragma once

#include <vector>

/// The game's effect sounds, mono at 44.1 kHz, samples in -1..1.
namespace SoundEffects
{

std::vector<float> Explosion();
std::vector<float> Get();
std::vector<float> Rocket();
std::vector<float> Shoot();
std::vector<float> Laser();
std::vector<float> Plasma();
std::vector<float> BossBang();

}
