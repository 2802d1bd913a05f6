#pragma once

/// Smooth noise for the procedural pictures (Perlin, from stb).
namespace Noise
{

/// Fractal sum of `octaves` Perlin octaves, roughly in -1..1. With `wrap` > 0 the result repeats every
/// `wrap` units in x and y (wrap a power of two up to 256).
float Fbm(float x, float y, float z, int octaves, int wrap = 0);
/// A well-mixed hash of three integers to 0..1.
float Hash(int x, int y, int z);

}
