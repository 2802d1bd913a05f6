// Writes the game's sound effects and music into the Data folder given as the only argument.

#include "tools/sounds/MusicTrack.h"
#include "tools/sounds/OggWriter.h"
#include "tools/sounds/SoundEffects.h"
#include "tools/sounds/Synth.h"

#include <cstdio>
#include <filesystem>
#include <string>

// Exits with 2 for wrong usage, 1 if a file could not be written and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output Data folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path data = argv[1];
    std::filesystem::create_directories(data / "Sound");
    std::filesystem::create_directories(data / "Music");

    struct Effect
    {
        const char* name;
        std::vector<float> (*make)();
    };
    const Effect effects[] = {
        {"explosion", SoundEffects::Explosion},
        {"get", SoundEffects::Get},
        {"rocker", SoundEffects::Rocket},
        {"shoot", SoundEffects::Shoot},
        {"laser", SoundEffects::Laser},
        {"plasma", SoundEffects::Plasma},
        {"bossbang", SoundEffects::BossBang},
    };
    bool ok = true;
    // Each effect is rendered and written before the next is made. A failure clears `ok` but does
    // not stop the loop, so the remaining files are still attempted.
    for (const Effect& effect : effects)
    {
        const std::string path = (data / "Sound" / (std::string(effect.name) + ".ogg")).string();
        ok &= OggWriter::Write(path, effect.make(), 1, Synth::SAMPLE_RATE);
    }

    // Render returns interleaved stereo, hence two channels where the effects use one. The music
    // also takes a lower quality than the writer's default of 0.5.
    MusicTrack music;
    ok &= OggWriter::Write((data / "Music" / "brimlok.ogg").string(), music.Render(), 2, Synth::SAMPLE_RATE, 0.4f);
    return ok ? 0 : 1;
}
