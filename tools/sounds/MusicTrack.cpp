/*
 * Synthesizes a 32-bar looping stereo track sample by sample. Render clears the mix, walks the
 * bars to place pad, bass, drums and arpeggio, then lays the lead phrases over them and finishes
 * with clipping and level. Every instrument wraps its sound in a small function of time and passes
 * it to Add, which sums it into the shared interleaved buffer, so the buffer must be sized before
 * an instrument is called. Positions are in beats from the start of the track, pitches are MIDI
 * note numbers.
 */
#include "tools/sounds/MusicTrack.h"

#include "tools/sounds/Synth.h"

#include <cmath>

using namespace Synth;

namespace
{

constexpr double BPM = 112.0;

// Notes as MIDI numbers. Render's arpeggio picks pad notes by the indices 0 to 2, so a chord needs
// at least three of them.
struct Chord
{
    int bass;
    std::vector<int> pad;
};

// The pads all lie between 55 and 65, so chords change by small steps: from AM to F only the top
// note moves, from 64 to 65.
const Chord AM{45, {57, 60, 64}};
const Chord F{41, {57, 60, 65}};
const Chord C{48, {55, 60, 64}};
const Chord G{43, {55, 59, 62}};
const Chord EM{40, {55, 59, 64}};
const Chord DM{38, {57, 62, 65}};
const Chord E{40, {56, 59, 64}};

/// The verse turns Am F C G; the bridge (bars 16 to 23) climbs through F G Em Am Dm F G to an E
/// major that leads back into A minor.
const Chord& ChordOfBar(int bar)
{
    // Bar 23 picks bridge[7], the E; bar 24 falls back to verse[0], the A minor it leads into.
    static const Chord* const verse[4] = {&AM, &F, &C, &G};
    static const Chord* const bridge[8] = {&F, &G, &EM, &AM, &DM, &F, &G, &E};
    if (bar >= 16 && bar < 24)
        return *bridge[bar - 16];
    return *verse[bar % 4];
}

}

MusicTrack::MusicTrack() :
    beat_(60.0 / BPM),
    bars_(32),
    frames_(static_cast<size_t>(std::lround(GetLengthSeconds() * SAMPLE_RATE)))
{
}

// Calls voice once per sample, in order, with the time since the note began; voices that
// accumulate phase or filter state depend on that. startBeat must not be negative.
template <class Voice> void MusicTrack::Add(double startBeat, double seconds, float left, float right, Voice voice)
{
    const size_t start = static_cast<size_t>(std::lround(startBeat * beat_ * SAMPLE_RATE));
    const size_t count = static_cast<size_t>(seconds * SAMPLE_RATE);
    for (size_t i = 0; i < count; ++i)
    {
        const float s = voice(static_cast<double>(i) / SAMPLE_RATE);
        // A tail that runs past the end is added at the beginning, so the track loops without a
        // cut.
        const size_t frame = (start + i) % frames_;
        mix_[frame * 2] += s * left;
        mix_[frame * 2 + 1] += s * right;
    }
}

void MusicTrack::AddPad(double startBeat, double beats, const std::vector<int>& chord)
{
    const double length = beats * beat_;
    for (size_t n = 0; n < chord.size(); ++n)
    {
        const double f = NoteFrequency(chord[n]);
        // Each channel gets its own detune, which widens the pad.
        for (int side = 0; side < 2; ++side)
        {
            // Filters carry state from sample to sample, so each note and channel needs its own.
            LowPass filter;
            const double detune = side == 0 ? 0.997 : 1.004;
            Add(startBeat, length + 0.6, side == 0 ? 1.0f : 0.0f, side == 0 ? 0.0f : 1.0f, [&](double t) {
                // Two saws sit evenly around the pitch. On the left they run at 0.997 and 1.003
                // times f, so a 220 Hz note beats about 1.3 times a second.
                const float raw = 0.5f * Saw(f * detune * t) + 0.5f * Saw(f * (2.0 - detune) * t + 0.3);
                const float swell = static_cast<float>(900.0 + 500.0 * std::sin(2.0 * PI * t / length));
                return filter.Process(raw, swell) * Sustain(t, length, 0.35, 0.6) * 0.07f;
            });
        }
    }
}

void MusicTrack::AddBass(double startBeat, int midi, float velocity)
{
    const double f = NoteFrequency(midi);
    LowPass filter;
    Add(startBeat, beat_ * 0.5 + 0.05, 1.0f, 1.0f, [&](double t) {
        const float raw = 0.7f * Saw(f * t) + 0.5f * Sine(f * t);
        // The cutoff drops from 1650 Hz towards 250 Hz and is near 480 Hz after 0.1 s, which gives
        // each note a bright attack.
        const float cutoff = static_cast<float>(250.0 + 1400.0 * std::exp(-t * 18.0));
        return filter.Process(raw, cutoff) * Sustain(t, beat_ * 0.42, 0.004, 0.05) * 0.42f * velocity;
    });
}

void MusicTrack::AddLead(const Note& note)
{
    const double f = NoteFrequency(note.midi);
    const double length = note.beats * beat_;
    LowPass filter;
    // A delayed vibrato makes the long notes sing.
    double phase = 0.0;
    auto voice = [&](double t) {
        const double vibrato = 1.0 + 0.006 * std::min(1.0, t / 0.3) * std::sin(2.0 * PI * 5.5 * t);
        // The pitch varies, so the phase is summed step by step; multiplying a changing frequency
        // by t would make the pitch drift further off as the note goes on.
        phase += f * vibrato / SAMPLE_RATE;
        const float raw = 0.6f * Triangle(phase) + 0.25f * Square(phase) + 0.3f * Sine(2.0 * phase);
        return filter.Process(raw, 2600.0f) * Sustain(t, length * 0.92, 0.02, 0.25) * 0.16f * note.velocity;
    };
    Add(note.beat, length + 0.25, 0.85f, 1.0f, voice);
    // Echo three sixteenths later on the other side.
    phase = 0.0;
    // Add receives a copy of voice, but its captures are references, so these resets make the echo
    // start from the same state as the note.
    filter = LowPass();
    Add(note.beat + 0.75, length + 0.25, 0.35f, 0.15f, voice);
}

void MusicTrack::AddArp(double startBeat, int midi, float pan)
{
    const double f = NoteFrequency(midi);
    LowPass filter;
    // pan runs from 0 (left) to 1 (right), and the two gains add up to 1.
    Add(startBeat, 0.35, 1.0f - pan, pan, [&](double t) {
        const float raw = 0.5f * Square(f * t) + 0.5f * Triangle(f * t);
        return filter.Process(raw, 3200.0f) * Pluck(t, 0.002, 0.09) * 0.07f;
    });
}

void MusicTrack::AddKick(double startBeat)
{
    double phase = 0.0;
    Add(startBeat, 0.4, 1.0f, 1.0f, [&](double t) {
        // The pitch falls from 158 Hz towards 48 Hz, reaching about 75 Hz after 0.05 s.
        phase += (48.0 + 110.0 * std::exp(-t * 28.0)) / SAMPLE_RATE;
        return Sine(phase) * Pluck(t, 0.001, 0.16) * 0.6f;
    });
}

void MusicTrack::AddSnare(double startBeat)
{
    // A new seed per hit keeps the hits from sounding identical. Hats draw on the same counter, so
    // an added hit changes the noise of those after it.
    Noise noise(noiseSeed_++);
    BandPass body;
    Add(startBeat, 0.3, 0.95f, 1.0f, [&](double t) {
        const float snap = body.Process(noise.Next(), 2200.0f, 0.9f) * Pluck(t, 0.001, 0.07);
        const float tone = Sine(185.0 * t) * Pluck(t, 0.001, 0.05);
        return (snap * 0.55f + tone * 0.3f);
    });
}

void MusicTrack::AddHat(double startBeat, bool open)
{
    Noise noise(noiseSeed_++);
    LowPass low;
    Add(startBeat, open ? 0.25 : 0.08, 0.7f, 1.0f, [&](double t) {
        const float n = noise.Next();
        // Subtracting the low-passed noise leaves the part above roughly 7 kHz.
        const float high = n - low.Process(n, 7000.0f);
        return high * Pluck(t, 0.0005, open ? 0.07 : 0.018) * 0.22f;
    });
}

std::vector<float> MusicTrack::Render()
{
    mix_.assign(frames_ * 2, 0.0f);

    // Each note holds its beat within the phrase, MIDI note, length in beats and velocity. Phrases
    // A and B span 16 beats, phrase C 32.
    const std::vector<Note> phraseA = {
        {0, 76, 1.5, 1.0f}, {1.5, 72, 0.5, 0.8f}, {2, 74, 1, 0.9f}, {3, 76, 1, 0.9f},
        {4, 77, 1.5, 1.0f}, {5.5, 76, 0.5, 0.8f}, {6, 72, 2, 0.9f},
        {8, 79, 1, 1.0f}, {9, 76, 1, 0.9f}, {10, 72, 1, 0.9f}, {11, 74, 1, 0.9f},
        {12, 74, 2, 1.0f}, {14, 71, 1, 0.8f}, {15, 67, 1, 0.8f},
    };
    const std::vector<Note> phraseB = {
        {0, 81, 1.5, 1.0f}, {1.5, 79, 0.5, 0.8f}, {2, 76, 2, 0.9f},
        {4, 77, 1, 1.0f}, {5, 76, 1, 0.9f}, {6, 74, 1, 0.9f}, {7, 72, 1, 0.9f},
        {8, 76, 1.5, 1.0f}, {9.5, 74, 0.5, 0.8f}, {10, 72, 2, 0.9f},
        {12, 71, 1, 0.9f}, {13, 74, 1, 0.9f}, {14, 79, 2, 1.0f},
    };
    const int arpPattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};

    const std::vector<Note> phraseC = {
        {0, 72, 1.5, 1.0f}, {1.5, 69, 0.5, 0.8f}, {2, 72, 1, 0.9f}, {3, 74, 1, 0.9f},
        {4, 74, 1.5, 1.0f}, {5.5, 71, 0.5, 0.8f}, {6, 67, 2, 0.9f},
        {8, 71, 1, 0.9f}, {9, 72, 1, 0.9f}, {10, 74, 1, 0.9f}, {11, 76, 1, 1.0f},
        {12, 76, 3, 1.0f}, {15, 72, 1, 0.8f},
        {16, 77, 1.5, 1.0f}, {17.5, 76, 0.5, 0.8f}, {18, 74, 1, 0.9f}, {19, 72, 1, 0.9f},
        {20, 72, 1, 0.9f}, {21, 74, 1, 0.9f}, {22, 77, 2, 1.0f},
        {24, 79, 1.5, 1.0f}, {25.5, 77, 0.5, 0.8f}, {26, 74, 1, 0.9f}, {27, 71, 1, 0.9f},
        {28, 68, 2, 0.9f}, {30, 71, 1, 0.9f}, {31, 76, 1, 1.0f},
    };
    
    // Sections: intro (bars 0-3), groove (4-7), verse with the lead (8-15), bridge (16-23),
    // a breakdown without snare (24-27) and the last verse (28-31), whose fill runs into the intro.
    for (int bar = 0; bar < bars_; ++bar)
    {
        const Chord& chord = ChordOfBar(bar);
        const double barBeat = bar * 4.0;
        const bool breakdown = bar >= 24 && bar < 28;
        AddPad(barBeat, 4.0, chord.pad);

        // Semitones above the chord's bass for each half beat: 12 is the octave, 7 the fifth. In
        // the breakdown pattern -100 marks a rest.
        const int bassSteps[8] = {0, 0, 12, 0, 0, 7, 12, 7};
        const int breakdownSteps[8] = {0, -100, -100, -100, 7, -100, -100, -100};
        for (int step = 0; step < 8; ++step)
        {
            const int offset = breakdown ? breakdownSteps[step] : bassSteps[step];
            if (offset > -100)
                AddBass(barBeat + step * 0.5, chord.bass + offset, step % 2 == 0 ? 1.0f : 0.75f);
        }

        if (bar >= 2)
            for (int step = 0; step < 8; ++step)
                AddHat(barBeat + step * 0.5, bar >= 4 && !breakdown && step % 4 == 3);
        if (bar >= 4)
        {
            AddKick(barBeat);
            if (!breakdown)
            {
                AddKick(barBeat + 2.0);
                if (bar % 2 == 1)
                    AddKick(barBeat + 2.5);
                AddSnare(barBeat + 1.0);
                AddSnare(barBeat + 3.0);
            }
            // A fill leads into each new section.
            if (bar % 4 == 3 && (bar % 8 == 7 || bar == 27))
            {
                // Reached in bars 7, 15, 23, 27 and 31. In bar 27 these are the breakdown's only
                // snares.
                AddSnare(barBeat + 3.5);
                AddSnare(barBeat + 3.75);
            }
        }
        if (bar >= 8)
            for (int step = 0; step < 16; ++step)
            {
                // An octave above the pad: over AM the notes are 69, 72 and 76. The eight-step
                // pattern plays twice a bar.
                const int tone = chord.pad[arpPattern[step % 8]] + 12;
                AddArp(barBeat + step * 0.25, tone, step % 2 == 0 ? 0.3f : 0.7f);
            }
    }
    // Offsets are bars times four: 32 is bar 8, 48 bar 12 and 64 bar 16.
    for (const Note& note : phraseA)
        AddLead({note.beat + 32.0, note.midi, note.beats, note.velocity});
    for (const Note& note : phraseB)
        AddLead({note.beat + 48.0, note.midi, note.beats, note.velocity});
    for (const Note& note : phraseC)
        AddLead({note.beat + 64.0, note.midi, note.beats, note.velocity});
    // The breakdown hums the first phrase an octave down, softly; the last verse sings the second.
    for (const Note& note : phraseA)
        AddLead({note.beat + 96.0, note.midi - 12, note.beats, note.velocity * 0.6f});
    for (const Note& note : phraseB)
        AddLead({note.beat + 112.0, note.midi, note.beats, note.velocity});

    // Clipping comes first, so that the final level is set on the peaks it leaves.
    SoftClip(mix_, 1.2f);
    Normalize(mix_, 0.89f);
    return mix_;
}
