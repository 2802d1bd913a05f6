#include "engine/audio/Audio.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Context.h"
#include "engine/io/Log.h"
#include "engine/io/MemoryBuffer.h"
#include "engine/scene/Scene.h"

#include "audio_TestSounds.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Urho3D;

namespace
{

const unsigned RATE = 44100;

/// A long mono sound, played at the mixing rate without interpolation, so that every mixed frame is
/// one frame of the sound.
class SoundStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context_ = new Context();
        context_->RegisterSubsystem(new Log(context_));
        context_->GetSubsystem<Log>()->SetQuiet(true);
        RegisterAudioLibrary(context_);
        audio_ = new Audio(context_);
        context_->RegisterSubsystem(audio_);
        audio_->SetDeviceEnabled(false);
        ASSERT_TRUE(audio_->SetMode(100, RATE, true, false));
        scene_ = new Scene(context_);
        const unsigned frames = static_cast<unsigned>(seconds_ * RATE);
        ogg_ = MakeOgg(RATE, 1, frames, [](unsigned frame, unsigned) {
            return 0.4f * std::sin(static_cast<float>(frame) * 0.05f) * (frame % 20000 < 10000 ? 1.0f : 0.5f);
        });
        ASSERT_FALSE(ogg_.empty());
        String error;
        ASSERT_TRUE(DecodeOggVorbis(ogg_.data(), static_cast<unsigned>(ogg_.size()), whole_, error));
        pcm_ = reinterpret_cast<const short*>(whole_.data_.data());
        numFrames_ = static_cast<unsigned>(whole_.data_.size() / sizeof(short));
    }

    SharedPtr<Sound> Load(const std::vector<unsigned char>& bytes)
    {
        SharedPtr<Sound> sound(new Sound(context_));
        MemoryBuffer buffer(bytes);
        EXPECT_TRUE(sound->Load(buffer));
        return sound;
    }

    /// The next frames of the mix, left channel.
    std::vector<int> Mix(unsigned frames)
    {
        std::vector<short> out(frames * 2);
        audio_->MixOutput(out.data(), frames);
        std::vector<int> left(frames);
        for (unsigned i = 0; i < frames; ++i)
            left[i] = out[i * 2];
        return left;
    }

    /// Mixes in device-sized pieces and compares with the whole decode from the frame given on.
    void ExpectFrames(unsigned from, unsigned count)
    {
        for (unsigned done = 0; done < count;)
        {
            const unsigned piece = std::min(1024u, count - done);
            const std::vector<int> mixed = Mix(piece);
            for (unsigned i = 0; i < piece; ++i)
                ASSERT_EQ(mixed[i], pcm_[(from + done + i) % numFrames_]) << "frame " << from + done + i;
            done += piece;
        }
    }

    float seconds_{11.0f};
    SharedPtr<Context> context_;
    Audio* audio_{};
    SharedPtr<Scene> scene_;
    std::vector<unsigned char> ogg_;
    DecodedSound whole_;
    const short* pcm_{};
    unsigned numFrames_{};
};

}

TEST_F(SoundStreamTest, LongOggVorbisIsDecodedWhilePlayingAndSoundsTheSame)
{
    SharedPtr<Sound> sound = Load(ogg_);
    ASSERT_TRUE(sound->IsCompressed());
    EXPECT_EQ(sound->GetNumFrames(), numFrames_);
    EXPECT_NEAR(sound->GetLength(), seconds_, 0.05f);
    // Only the compressed data is held, not the samples.
    EXPECT_LT(sound->GetMemoryUse(), whole_.data_.size() / 4);

    auto* source = scene_->CreateComponent<SoundSource>();
    source->Play(sound);
    ExpectFrames(0, RATE * 2);
    EXPECT_NEAR(source->GetTimePosition(), 2.0f, 0.001f);

    // A seek near the end decodes from there; the sound ends with its last frame.
    source->Seek(seconds_ - 0.5f);
    const unsigned from = static_cast<unsigned>((seconds_ - 0.5f) * RATE);
    ExpectFrames(from, numFrames_ - from);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(Mix(64), std::vector<int>(64, 0));
}

TEST_F(SoundStreamTest, LoopedStreamGoesOnFromItsStart)
{
    SharedPtr<Sound> sound = Load(ogg_);
    sound->SetLooped(true);
    auto* source = scene_->CreateComponent<SoundSource>();
    source->Play(sound);
    const unsigned from = numFrames_ - RATE / 2;
    source->Seek(static_cast<float>(from) / RATE);
    ExpectFrames(from, RATE);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->GetTimePosition(), 0.5f, 0.001f);
}

TEST_F(SoundStreamTest, DamagedStreamPlaysUpToTheBreak)
{
    // A piece cut out of the middle: the end still gives the full length, the decoder meets the hole.
    std::vector<unsigned char> cut(ogg_.begin(), ogg_.begin() + static_cast<std::ptrdiff_t>(ogg_.size() / 3));
    cut.insert(cut.end(), ogg_.begin() + static_cast<std::ptrdiff_t>(ogg_.size() / 2), ogg_.end());
    SharedPtr<Sound> sound = Load(cut);
    ASSERT_TRUE(sound->IsCompressed());
    auto* source = scene_->CreateComponent<SoundSource>();
    // About 37 seconds of mixing, three times the whole sound: once ends it, a loop goes round.
    for (bool looped : {false, true})
    {
        SCOPED_TRACE(looped);
        sound->SetLooped(looped);
        source->Play(sound);
        ExpectFrames(0, RATE);
        for (int i = 0; i < 400 && source->IsPlaying(); ++i)
            Mix(4096);
        EXPECT_EQ(source->IsPlaying(), looped);
    }
}

TEST_F(SoundStreamTest, ShortSoundsAreStillDecodedWhole)
{
    std::vector<unsigned char> shortOgg = MakeOgg(RATE, 1, RATE, [](unsigned frame, unsigned) {
        return 0.3f * std::sin(static_cast<float>(frame) * 0.05f);
    });
    SharedPtr<Sound> sound = Load(shortOgg);
    EXPECT_FALSE(sound->IsCompressed());
    EXPECT_EQ(sound->GetNumFrames() * sound->GetSampleSize(), sound->GetDataSize());
}
