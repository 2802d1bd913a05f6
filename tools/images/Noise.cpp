/*
 * Supplies repeatable noise: layered Perlin noise that can tile, and a scrambled value per integer
 * cell. The stb_perlin implementation is compiled here, so no other source file may define its
 * macro.
 */
#include "tools/images/Noise.h"

#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

#include <cstdint>

namespace Noise
{

float Fbm(float x, float y, float z, int octaves, int wrap)
{
    float sum = 0.0f;
    float amplitude = 0.5f;
    float frequency = 1.0f;
    for (int i = 0; i < octaves; ++i)
    {
        // The period grows with the frequency, so all octaves repeat over the same distance: a
        // wrap of 4 becomes 4, 8, 16. Zero leaves wrapping to the library's default.
        const int w = wrap > 0 ? wrap * static_cast<int>(frequency) : 0;
        sum += amplitude * stb_perlin_noise3(x * frequency, y * frequency, z * frequency, w, w, 0);
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    return sum * 1.6f;
}

float Hash(int x, int y, int z)
{
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
        static_cast<uint32_t>(z) * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    // The low 24 bits fit a float exactly, so the result stays below 1.
    return (h & 0xffffffu) / 16777216.0f;
}

}
