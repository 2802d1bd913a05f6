/*
 * Supplies the per-sample generators, filters and envelopes that a caller multiplies and sums into
 * a buffer, plus passes that finish a whole buffer. Noise and filters carry state between calls,
 * so each voice needs its own object, fed in sample order. Oscillators and envelopes depend on
 * their arguments alone.
 */
#include "tools/sounds/Synth.h"

#include <algorithm>
#include <cmath>

namespace Synth
{

float Noise::Next()
{
    // A non-zero state never becomes zero here, and the constructor replaces a zero seed, which
    // would otherwise stay zero.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ / 2147483648.0 - 1.0);
}

float LowPass::Process(float input, float cutoffHz)
{
    // The share of the gap closed per sample: about 0.004 at 30 Hz and 0.57 at 6000 Hz.
    const float k = 1.0f - std::exp(static_cast<float>(-2.0 * PI * cutoffHz / SAMPLE_RATE));
    state_ += k * (input - state_);
    return state_;
}

float BandPass::Process(float input, float centerHz, float q)
{
    // Chamberlin form; the coefficient is clamped to keep it stable at high centre frequencies.
    const float f = std::min(1.2f, static_cast<float>(2.0 * std::sin(PI * centerHz / SAMPLE_RATE)));
    const float damping = 1.0f / std::max(0.5f, q);
    const float high = input - low_ - damping * band_;
    // The low state must use the band value just updated.
    band_ += f * high;
    low_ += f * band_;
    return band_;
}

float Sine(double phase)
{
    return static_cast<float>(std::sin(2.0 * PI * phase));
}

float Saw(double phase)
{
    // Subtracting the floor also wraps negative phases: -0.25 becomes 0.75.
    const double p = phase - std::floor(phase);
    return static_cast<float>(2.0 * p - 1.0);
}

float Square(double phase)
{
    const double p = phase - std::floor(phase);
    return p < 0.5 ? 1.0f : -1.0f;
}

float Triangle(double phase)
{
    const double p = phase - std::floor(phase);
    return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
}

float Pluck(double t, double attack, double decay)
{
    if (t < 0.0)
        return 0.0f;
    if (t < attack)
        return static_cast<float>(t / attack);
    return static_cast<float>(std::exp(-(t - attack) / decay));
}

float Sustain(double t, double length, double attack, double release)
{
    if (t < 0.0 || t > length + release)
        return 0.0f;
    // Release starts at `length`, so 0.55 s plus a 0.35 s release is at half level at 0.725 s.
    double level = t < attack ? t / attack : 1.0;
    if (t > length)
        level *= 1.0 - (t - length) / release;
    return static_cast<float>(level);
}

void Normalize(std::vector<float>& samples, float peak)
{
    float loudest = 0.0f;
    for (float s : samples)
        loudest = std::max(loudest, std::fabs(s));
    // Silence stays as it is, avoiding a division by zero.
    if (loudest <= 0.0f)
        return;
    const float scale = peak / loudest;
    for (float& s : samples)
        s *= scale;
}

void SoftClip(std::vector<float>& samples, float drive)
{
    // Dividing by this keeps ±1 at ±1, so `drive` must not be zero.
    const float norm = std::tanh(drive);
    for (float& s : samples)
        s = std::tanh(s * drive) / norm;
}

void FadeEdges(std::vector<float>& samples, int channels, double fadeInSeconds, double fadeOutSeconds)
{
    const size_t frames = samples.size() / channels;
    // Fades are capped at the sound's length; in a very short sound they overlap and multiply.
    const size_t fadeIn = std::min(frames, static_cast<size_t>(fadeInSeconds * SAMPLE_RATE));
    const size_t fadeOut = std::min(frames, static_cast<size_t>(fadeOutSeconds * SAMPLE_RATE));
    for (size_t i = 0; i < fadeIn; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * channels + c] *= static_cast<float>(i) / fadeIn;
    for (size_t i = 0; i < fadeOut; ++i)
        for (int c = 0; c < channels; ++c)
            samples[(frames - 1 - i) * channels + c] *= static_cast<float>(i) / fadeOut;
}

double NoteFrequency(int midiNote)
{
    return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

}
