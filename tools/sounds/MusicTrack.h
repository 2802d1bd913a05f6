#pragma once

#include <cstddef>
#include <vector>

/// The battle music: thirty-two bars in A minor (a verse on Am F C G, a bridge that climbs to E
/// major) with bass, pads, drums, an arpeggio and a lead, rendered so that its end runs seamlessly
/// into its start; about 69 seconds.
class MusicTrack
{
public:
    MusicTrack();

    /// Interleaved stereo samples at 44.1 kHz.
    std::vector<float> Render();
    double GetLengthSeconds() const { return bars_ * 4 * beat_; }

private:
    struct Note
    {
        double beat;
        int midi;
        double beats;
        float velocity;
    };

    /// Adds `voice(t)` (t in seconds from the note's start) over `seconds`, wrapping past the end.
    template <class Voice> void Add(double startBeat, double seconds, float left, float right, Voice voice);
    void AddPad(double startBeat, double beats, const std::vector<int>& chord);
    void AddBass(double startBeat, int midi, float velocity);
    void AddLead(const Note& note);
    void AddArp(double startBeat, int midi, float pan);
    void AddKick(double startBeat);
    void AddSnare(double startBeat);
    void AddHat(double startBeat, bool open);

    const double beat_;
    const int bars_;
    std::vector<float> mix_;
    size_t frames_;
    unsigned noiseSeed_{7u};
};
