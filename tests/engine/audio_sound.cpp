/*
 * Checks that WAV and Ogg Vorbis data become Sound objects with the right format, length and
 * samples, and that bad data is refused. The tests build their bytes in memory and mostly pass
 * them through LoadFromMemory, which leaves the result of Load in loaded_. The last test writes
 * real files and goes through the resource cache, which is why SetUp also registers a file system,
 * a cache and the XML type.
 */
#include "engine/audio/Audio.h"
#include "engine/audio/Sound.h"
#include "engine/core/Context.h"
#include "engine/io/FileSystem.h"
#include "engine/io/Log.h"
#include "engine/io/MemoryBuffer.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"

#include "audio_TestSounds.h"
#include "engine_TestLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace Urho3D;

namespace
{

class SoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context_ = new Context();
        context_->RegisterSubsystem(new Log(context_));
        context_->RegisterSubsystem(new FileSystem(context_));
        context_->RegisterSubsystem(new ResourceCache(context_));
        XMLFile::RegisterObject(context_);
        RegisterAudioLibrary(context_);
        log_ = new TestLog(context_);
    }

    // Returns the sound even when loading failed, so callers check loaded_ before they trust its
    // contents.
    SharedPtr<Sound> LoadFromMemory(const std::vector<unsigned char>& bytes)
    {
        SharedPtr<Sound> sound(new Sound(context_));
        MemoryBuffer buffer(bytes);
        loaded_ = sound->Load(buffer);
        return sound;
    }

    SharedPtr<Context> context_;
    SharedPtr<TestLog> log_;
    bool loaded_{};
};

}

TEST_F(SoundTest, WavFormatsLoadWithTheirLengthAndSamples)
{
    struct Case
    {
        unsigned frequency, channels, bits;
    };
    const Case cases[] = {{22050, 1, 16}, {44100, 2, 16}, {8000, 1, 8}, {22050, 2, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz, " << c.channels << " channels, " << c.bits << " bits");
        // Half a second of frames at any rate, so one expected length fits every case.
        const unsigned frames = c.frequency / 2;
        // Left rises, right is a constant negative level: tells channels apart and checks the sign.
        auto sample = [frames](unsigned frame, unsigned channel) {
            return channel == 0 ? static_cast<float>(frame) / frames : -0.5f;
        };
        SharedPtr<Sound> sound = LoadFromMemory(MakeWav(c.frequency, c.channels, c.bits, frames, sample));
        ASSERT_TRUE(loaded_);
        EXPECT_FLOAT_EQ(sound->GetLength(), 0.5f);
        EXPECT_EQ(sound->GetFrequency(), c.frequency);
        EXPECT_EQ(sound->IsStereo(), c.channels == 2);
        EXPECT_EQ(sound->IsSixteenBit(), c.bits == 16);
        // Bytes per frame over all channels: 2 * 16 / 8 = 4 for 16-bit stereo, 1 for 8-bit mono.
        EXPECT_EQ(sound->GetSampleSize(), c.channels * c.bits / 8);
        EXPECT_FALSE(sound->IsLooped());

        // GetSample answers on the 16-bit scale for both depths. One 8-bit step is 256 on that
        // scale, hence the wide margin.
        const int tolerance = c.bits == 16 ? 4 : 300;
        EXPECT_NEAR(sound->GetSample(0, 0), 0, tolerance);
        // Halfway up the ramp the level is 0.5, about 16384. With 11025 frames the integer half is
        // 5512, slightly below the middle, which the tolerance absorbs.
        EXPECT_NEAR(sound->GetSample(frames / 2, 0), 16384, tolerance);
        if (c.channels == 2)
        {
            EXPECT_NEAR(sound->GetSample(frames / 2, 1), -16384, tolerance);
        }
    }
}

TEST_F(SoundTest, OggVorbisDecodesToTheEncodedSignal)
{
    const unsigned frequency = 44100;
    const unsigned frames = frequency / 4;
    // Different tones, 440 Hz left and 880 Hz right, so swapped or merged channels would show up
    // as a large error.
    auto sample = [](unsigned frame, unsigned channel) { return 0.5f * Sine(frame, frequency, channel ? 880.0f : 440.0f); };
    std::vector<unsigned char> ogg = MakeOgg(frequency, 2, frames, sample);
    ASSERT_FALSE(ogg.empty());

    SharedPtr<Sound> sound = LoadFromMemory(ogg);
    ASSERT_TRUE(loaded_);
    EXPECT_EQ(sound->GetFrequency(), frequency);
    EXPECT_TRUE(sound->IsStereo());
    EXPECT_TRUE(sound->IsSixteenBit());
    EXPECT_NEAR(sound->GetLength(), 0.25f, 0.01f);

    // Lossy, but the waveform away from the ends survives closely.
    double error = 0.0;
    double level = 0.0;
    for (unsigned frame = 2000; frame < 9000; ++frame)
    {
        for (unsigned channel = 0; channel < 2; ++channel)
        {
            const double expected = sample(frame, channel) * 32767.0;
            error += std::abs(sound->GetSample(frame, channel) - expected);
            level += std::abs(expected);
        }
    }
    // Summed absolute error over summed absolute level: the decoded signal may be off by less than
    // a tenth on average.
    EXPECT_LT(error / level, 0.1);
}

TEST_F(SoundTest, BrokenDataFailsWithAnErrorNamingTheFile)
{
    const std::vector<unsigned char> wav = MakeWav(22050, 1, 16, 100, [](unsigned, unsigned) { return 0.0f; });
    std::vector<unsigned char> compressedBytes = wav;
    // In the standard WAV layout the format tag starts at byte 20, with 1 for plain PCM. Any other
    // value here must be refused even though the rest of the header is intact.
    compressedBytes[20] = 3;
    const std::vector<unsigned char> compressed = compressedBytes;
    // 36 bytes hold the RIFF header and the format chunk and stop just before the data chunk.
    const std::vector<unsigned char> noData(wav.begin(), wav.begin() + 36);
    const std::vector<unsigned char> ogg = MakeOgg(22050, 1, 2000, [](unsigned, unsigned) { return 0.0f; });
    // Ends inside the first Ogg page, so the signature is there but no complete header.
    const std::vector<unsigned char> truncatedOgg(ogg.begin(), ogg.begin() + 30);
    const std::vector<unsigned char> garbage = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'};
    const std::vector<unsigned char> empty;

    for (const std::vector<unsigned char>* bytes : {&compressed, &noData, &truncatedOgg, &garbage, &empty})
    {
        // Cleared for each input, so that one error and no more is expected every time.
        log_->errors_.clear();
        SharedPtr<Sound> sound(new Sound(context_));
        sound->SetName("Sound/broken.ogg");
        MemoryBuffer buffer(*bytes);
        EXPECT_FALSE(sound->Load(buffer));
        EXPECT_EQ(log_->CountErrorsContaining("Sound/broken.ogg"), 1);
    }

    // A data chunk cut short keeps the whole frames it has.
    std::vector<unsigned char> cut(wav.begin(), wav.end() - 51);
    SharedPtr<Sound> sound = LoadFromMemory(cut);
    EXPECT_TRUE(loaded_);
    // 100 frames take 200 bytes; 51 fewer leave 149, which is 74 whole frames and one odd byte
    // that is dropped.
    EXPECT_EQ(sound->GetNumFrames(), 74u);
}

TEST_F(SoundTest, CacheLoadsByNameWithTheParameterFileBeside)
{
    // The process id keeps test programs running side by side out of each other's files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
        ("audio_sound_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "Sound");
    // The stream is a temporary, so the file is flushed and closed before the lambda returns.
    auto write = [&dir](const std::string& name, const std::vector<unsigned char>& bytes) {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    };
    auto silence = [](unsigned, unsigned) { return 0.0f; };
    write("Sound/loop.ogg", MakeOgg(22050, 1, 4410, silence));
    // Saved under the same base name as loop.ogg, which is what makes that sound looped. plain.wav
    // has no such file and stays unlooped.
    const std::string parameters = "<sound><loop enable=\"true\" /></sound>";
    write("Sound/loop.xml", std::vector<unsigned char>(parameters.begin(), parameters.end()));
    write("Sound/plain.wav", MakeWav(22050, 1, 16, 2205, silence));

    ResourceCache* cache = context_->GetSubsystem<ResourceCache>();
    ASSERT_TRUE(cache->AddResourceDir(String(dir.string())));
    Sound* looped = cache->GetResource<Sound>("Sound/loop.ogg");
    ASSERT_NE(looped, nullptr);
    EXPECT_TRUE(looped->IsLooped());
    // A second request must give back the same object, not a fresh load.
    EXPECT_EQ(cache->GetResource<Sound>("Sound/loop.ogg"), looped);
    Sound* plain = cache->GetResource<Sound>("Sound/plain.wav");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->IsLooped());
    EXPECT_FLOAT_EQ(plain->GetLength(), 0.1f);

    EXPECT_EQ(cache->GetResource<Sound>("Sound/missing.ogg"), nullptr);
    EXPECT_EQ(log_->CountErrorsContaining("Sound/missing.ogg"), 1);
    std::filesystem::remove_all(dir);
}
