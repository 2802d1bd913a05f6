#include "tools/sounds/SoundEffects.h"

#include "tools/sounds/Synth.h"

#include <cmath>

using namespace Synth;

namespace
{

std::vector<float> Silence(double seconds)
{
    return std::vector<float>(static_cast<size_t>(seconds * SAMPLE_RATE), 0.0f);
}

/// Filtered noise whose brightness and level fall away, over a pitch-dropping sine thump.
std::vector<float> Blast(double seconds, uint32_t seed, float startCutoff, float decay, float thumpHz, float thumpLevel)
{
    std::vector<float> out = Silence(seconds);
    Noise noise(seed);
    LowPass body;
    LowPass rumble;
    double thumpPhase = 0.0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        const float env = Pluck(t, 0.015, decay);
        const float cutoff = 120.0f + startCutoff * std::exp(static_cast<float>(-t / (decay * 0.6)));
        const float crackle = noise.Next();
        const float n = body.Process(crackle, cutoff) * 2.5f + rumble.Process(crackle, 90.0f) * 4.0f;
        thumpPhase += thumpHz * (0.45 + 0.55 * std::exp(-t * 6.0)) / SAMPLE_RATE;
        const float thump = Sine(thumpPhase) * Pluck(t, 0.01, decay * 0.5) * thumpLevel;
        out[i] = n * env + thump;
    }
    return out;
}

std::vector<float> Finish(std::vector<float> samples, float peak)
{
    // Sub-audio drift from the filtered noise would be dropped by the encoder, moving the peaks
    // past full scale; take it out here, before levelling.
    LowPass drift;
    for (float& s : samples)
        s -= drift.Process(s, 30.0f);
    SoftClip(samples, 1.5f);
    Normalize(samples, peak);
    FadeEdges(samples, 1, 0.002, 0.02);
    return samples;
}

}

namespace SoundEffects
{

std::vector<float> Explosion()
{
    return Finish(Blast(1.2, 1001u, 5000.0f, 0.28f, 70.0f, 0.8f), 0.6f);
}

std::vector<float> BossBang()
{
    std::vector<float> out = Blast(3.0, 2002u, 3500.0f, 0.9f, 45.0f, 1.2f);
    // A second, later blast makes the boss's end sound heavier than a ship's.
    const std::vector<float> echo = Blast(2.4, 2003u, 2500.0f, 0.7f, 38.0f, 1.0f);
    const size_t offset = static_cast<size_t>(0.35 * SAMPLE_RATE);
    for (size_t i = 0; i < echo.size() && i + offset < out.size(); ++i)
        out[i + offset] += echo[i] * 0.8f;
    return Finish(out, 0.6f);
}

std::vector<float> Get()
{
    // A rising major arpeggio with bell-like partials.
    std::vector<float> out = Silence(0.7);
    const int notes[] = {72, 76, 79, 84};
    for (int n = 0; n < 4; ++n)
    {
        const double start = n * 0.07;
        const double f = NoteFrequency(notes[n]);
        for (size_t i = static_cast<size_t>(start * SAMPLE_RATE); i < out.size(); ++i)
        {
            const double t = static_cast<double>(i) / SAMPLE_RATE - start;
            const float env = Pluck(t, 0.003, 0.18);
            out[i] += (Sine(f * t) + 0.35f * Sine(2.0 * f * t) * Pluck(t, 0.002, 0.06) + 0.15f * Sine(3.01 * f * t)) *
                env * 0.3f;
        }
    }
    return Finish(out, 0.8f);
}

std::vector<float> Rocket()
{
    // Band-passed noise swept upwards like air rushing past, with a low engine roar.
    std::vector<float> out = Silence(0.9);
    Noise noise(3003u);
    BandPass rush;
    LowPass roar;
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        const float sweep = static_cast<float>(400.0 + 2600.0 * (t / 0.9) * (t / 0.9));
        const float n = noise.Next();
        const float env = Sustain(t, 0.55, 0.08, 0.35);
        out[i] = (rush.Process(n, sweep, 3.0f) * 1.4f + roar.Process(n, 180.0f) * 2.5f) * env;
    }
    return Finish(out, 0.8f);
}

std::vector<float> Shoot()
{
    // A short blip that drops an octave. It plays with nearly every shot, so it is mostly triangle
    // with a little square for bite, and kept below the other effects.
    std::vector<float> out = Silence(0.15);
    LowPass soften;
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        phase += (900.0 * std::exp(-t * 9.0) + 300.0) / SAMPLE_RATE;
        const float tone = 0.7f * Triangle(phase) + 0.3f * Square(phase);
        out[i] = soften.Process(tone, 3200.0f) * Pluck(t, 0.002, 0.04);
    }
    return Finish(out, 0.5f);
}

std::vector<float> Laser()
{
    // A falling saw sweep with a fast vibrato: the classic zap.
    std::vector<float> out = Silence(0.35);
    LowPass soften;
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        const double f = 1800.0 * std::exp(-t * 5.5) + 250.0;
        phase += f * (1.0 + 0.04 * std::sin(2.0 * PI * 38.0 * t)) / SAMPLE_RATE;
        const float tone = 0.6f * Saw(phase) + 0.4f * Sine(phase * 0.5);
        out[i] = soften.Process(tone, 6000.0f) * Pluck(t, 0.003, 0.12);
    }
    return Finish(out, 0.7f);
}

std::vector<float> Plasma()
{
    // A wobbling FM tone with a fizzing noise layer.
    std::vector<float> out = Silence(0.6);
    Noise noise(4004u);
    BandPass fizz;
    double carrier = 0.0;
    double modulator = 0.0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        const double f = 160.0 + 220.0 * std::exp(-t * 4.0);
        modulator += f * 1.5 / SAMPLE_RATE;
        carrier += (f + 120.0 * Sine(modulator) * (1.0 + std::sin(2.0 * PI * 11.0 * t))) / SAMPLE_RATE;
        const float env = Pluck(t, 0.01, 0.2);
        out[i] = (Sine(carrier) * 0.8f + fizz.Process(noise.Next(), 3000.0f, 2.0f) * 0.5f) * env;
    }
    return Finish(out, 0.75f);
}

}
