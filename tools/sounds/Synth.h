#pragma once

#include <cstdint>
#include <vector>

/// Small building blocks for synthesising sounds: a seeded noise source, oscillators, filters and
/// envelopes. Everything is deterministic so the generated files do not change between builds.
namespace Synth
{

constexpr int SAMPLE_RATE = 44100;
constexpr double PI = 3.14159265358979323846;

/// xorshift32: tiny, seedable and the same on every platform.
class Noise
{
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
    /// Uniform in [-1, 1).
    float Next();

private:
    uint32_t state_;
};

/// One-pole low-pass filter; the cutoff may change every sample.
class LowPass
{
public:
    float Process(float input, float cutoffHz);

private:
    float state_{};
};

/// State-variable filter giving a band-pass output with a resonance control.
class BandPass
{
public:
    float Process(float input, float centerHz, float q);

private:
    float low_{};
    float band_{};
};

/// Naive oscillators over a phase in cycles; harsh edges are softened by the filters after them.
float Sine(double phase);
float Saw(double phase);
float Square(double phase);
float Triangle(double phase);

/// Linear attack, exponential decay: `decay` is the time constant in seconds.
float Pluck(double t, double attack, double decay);
/// Attack / hold / release envelope of a sustained note of length `length`.
float Sustain(double t, double length, double attack, double release);

/// Scales so that the loudest sample reaches `peak`.
void Normalize(std::vector<float>& samples, float peak);
/// Gentle saturation that keeps summed voices from clipping hard.
void SoftClip(std::vector<float>& samples, float drive);
/// Short fades at both ends so a sound starts and stops without a click.
void FadeEdges(std::vector<float>& samples, int channels, double fadeInSeconds, double fadeOutSeconds);

double NoteFrequency(int midiNote);

}
