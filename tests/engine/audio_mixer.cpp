/*
 * Exercises the mixer mostly without a sound device, so that time and output are fully under the
 * tests' control. Sources created on scene nodes register with the Audio subsystem; RunFrames
 * moves them on by frame time, while Mix pulls stereo samples that can be compared with computed
 * values. Constant-level sounds make gain, panning and clipping readable from a single sample. The
 * last test opens SDL's dummy device instead and lets its callback drive playback in real time.
 */
#include "engine/audio/Audio.h"
#include "engine/audio/AudioEvents.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundListener.h"
#include "engine/audio/SoundSource.h"
#include "engine/audio/SoundSource3D.h"
#include "engine/core/Context.h"
#include "engine/io/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace Urho3D;

namespace
{

const unsigned MIX_RATE = 44100;

class MixerTest : public ::testing::Test
{
protected:
    // The order matters: the audio library is registered before a test creates sound components,
    // and the device is disabled before SetMode so that setting the mode opens none.
    void SetUp() override
    {
        context_ = new Context();
        context_->RegisterSubsystem(new Log(context_));
        RegisterAudioLibrary(context_);
        audio_ = new Audio(context_);
        context_->RegisterSubsystem(audio_);
        audio_->SetDeviceEnabled(false);
        // Stereo output without interpolation; the resampling test switches interpolation on for
        // itself.
        ASSERT_TRUE(audio_->SetMode(100, MIX_RATE, true, false));
        scene_ = new Scene(context_);
    }

    /// A mono 16-bit sound of one constant level.
    SharedPtr<Sound> MakeSound(float seconds, unsigned frequency, short level = 10000)
    {
        SharedPtr<Sound> sound(new Sound(context_));
        // The count is seconds times frequency: 0.5 s at 22050 Hz gives 11025 samples.
        std::vector<short> samples(static_cast<size_t>(seconds * frequency), level);
        sound->SetFormat(frequency, true, false);
        // SetData takes its size in bytes, not samples.
        sound->SetData(samples.data(), static_cast<unsigned>(samples.size() * sizeof(short)));
        return sound;
    }

    // At the default step 60 calls make one second, so the tests can count a sound's length in
    // frames: 0.5 s is 30.
    void RunFrames(int count, float timeStep = 1.0f / 60.0f)
    {
        for (int i = 0; i < count; ++i)
            audio_->Update(timeStep);
    }

    // The output is interleaved, left at even indexes and right at odd ones, hence two samples per
    // frame.
    std::vector<short> Mix(unsigned frames)
    {
        std::vector<short> out(frames * 2);
        audio_->MixOutput(out.data(), frames);
        return out;
    }

    // Members are destroyed in reverse order, so the scene and its sources let go before this
    // reference to the context does.
    SharedPtr<Context> context_;
    // Not an owning pointer: the context holds the subsystem, and this one must not be used after
    // RemoveSubsystem.
    Audio* audio_{};
    SharedPtr<Scene> scene_;
};

}

TEST_F(MixerTest, WithoutADeviceSoundsEndAfterTheirLengthOfFrameTime)
{
    EXPECT_TRUE(audio_->IsInitialized());
    EXPECT_FALSE(audio_->HasDevice());
    EXPECT_TRUE(audio_->IsPlaying());

    // Sources on the scene node itself and on a child; one plays at half the sound's own rate.
    SoundSource* onScene = scene_->CreateComponent<SoundSource>();
    SoundSource* onChild = scene_->CreateChild("Child")->CreateComponent<SoundSource>();
    ASSERT_NE(onScene, nullptr);
    ASSERT_NE(onChild, nullptr);
    SharedPtr<Sound> sound = MakeSound(0.5f, 22050);
    onScene->Play(sound);
    // Half the rate doubles the duration, so this source needs 60 frames where the other needs 30.
    onChild->Play(sound, 11025.0f);

    // 29 frames are 0.483 s, just short of the end; the next one reaches 0.5 s and finishes the
    // first source.
    RunFrames(29);
    EXPECT_TRUE(onScene->IsPlaying());
    EXPECT_NEAR(onScene->GetTimePosition(), 29.0f / 60.0f, 0.001f);
    RunFrames(1);
    EXPECT_FALSE(onScene->IsPlaying());
    EXPECT_TRUE(onChild->IsPlaying());
    // The child's source has now had 59 of its 60 frames.
    RunFrames(29);
    EXPECT_TRUE(onChild->IsPlaying());
    RunFrames(31);
    EXPECT_FALSE(onChild->IsPlaying());
}

TEST_F(MixerTest, LoopedSoundsKeepPlayingAndPlayingAgainRestarts)
{
    SoundSource* looping = scene_->CreateComponent<SoundSource>();
    SoundSource* once = scene_->CreateComponent<SoundSource>();
    SharedPtr<Sound> loop = MakeSound(0.5f, 22050);
    loop->SetLooped(true);
    SharedPtr<Sound> sound = MakeSound(0.5f, 22050);
    looping->Play(loop);
    once->Play(sound);

    RunFrames(18);
    EXPECT_NEAR(once->GetTimePosition(), 0.3f, 0.001f);
    once->Play(sound);
    EXPECT_FLOAT_EQ(once->GetTimePosition(), 0.0f);
    // Had Play not gone back to the start, the sound would be at 0.6 s here and already over. The
    // 12 frames that follow complete a fresh run of 30.
    RunFrames(18);
    EXPECT_TRUE(once->IsPlaying());
    RunFrames(12);
    EXPECT_FALSE(once->IsPlaying());
    once->Play(sound);
    // From 0.44 s three frames lead to 0.49 s, still inside the sound, and the fourth passes 0.5
    // s.
    once->Seek(0.44f);
    RunFrames(3);
    EXPECT_TRUE(once->IsPlaying());
    RunFrames(1);
    EXPECT_FALSE(once->IsPlaying());
    // A sound that failed to load plays nothing.
    once->Play(nullptr);
    EXPECT_FALSE(once->IsPlaying());

    // Together with the 52 frames above this makes 198, or 3.3 s. Six whole loops of 0.5 s leave a
    // position of 0.3 s.
    RunFrames(146);
    EXPECT_TRUE(looping->IsPlaying());
    EXPECT_NEAR(looping->GetTimePosition(), 0.3f, 0.001f);

    looping->Stop();
    EXPECT_FALSE(looping->IsPlaying());
    // Stop also drops the sound, so the next Play has to be given it again.
    EXPECT_EQ(looping->GetSound(), nullptr);
    // A stopped source can play again.
    looping->Play(loop);
    EXPECT_TRUE(looping->IsPlaying());
}

TEST_F(MixerTest, MasterGainsScaleTheirTypeAndMasterScalesAll)
{
    // The expected level is 10000 times the source gain, the gain of its type and the master gain,
    // clipped to 16 bits. For the second Music case that is 10000 * 0.5 * 0.8 * 0.5 = 2000; a
    // source gain of 4 would give 40000 and clips to 32767. Ambient has no gain set here, so only
    // the master scales it.
    struct Case
    {
        const char* type;
        float sourceGain, effect, music, master;
        int expected;
    };
    const Case cases[] = {
        {"Effect", 1.0f, 1.0f, 1.0f, 1.0f, 10000},
        {"Effect", 1.0f, 0.5f, 1.0f, 1.0f, 5000},
        {"Effect", 1.0f, 0.5f, 0.0f, 0.5f, 2500},
        {"Music", 1.0f, 0.5f, 0.0f, 1.0f, 0},
        {"Music", 0.5f, 0.0f, 0.8f, 0.5f, 2000},
        {"Ambient", 1.0f, 0.0f, 0.0f, 0.25f, 2500},
        {"Effect", 4.0f, 1.0f, 1.0f, 1.0f, 32767},
    };
    SoundSource* source = scene_->CreateComponent<SoundSource>();
    EXPECT_EQ(source->GetSoundType(), "Effect");
    SharedPtr<Sound> sound = MakeSound(0.5f, MIX_RATE);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " gain " << c.sourceGain << " effect " << c.effect
                                        << " music " << c.music << " master " << c.master);
        // All three gains are set in every round, since they persist in the subsystem and would
        // otherwise leak from one case into the next.
        audio_->SetMasterGain("Effect", c.effect);
        audio_->SetMasterGain("Music", c.music);
        audio_->SetMasterGain("Master", c.master);
        EXPECT_FLOAT_EQ(audio_->GetMasterGain("Music"), c.music);
        source->SetSoundType(c.type);
        // Playing at the mixing rate avoids resampling, and each Play restarts the sound so it
        // cannot run out between cases.
        source->Play(sound, static_cast<float>(MIX_RATE), c.sourceGain);
        std::vector<short> out = Mix(64);
        // Indexes 10 and 11 are the left and right samples of the sixth frame. The tolerance of 1
        // allows for rounding in the gain arithmetic.
        EXPECT_NEAR(out[10], c.expected, 1);
        EXPECT_NEAR(out[11], c.expected, 1);
    }
}

TEST_F(MixerTest, SourcesAddUpClipPanAndResample)
{
    SoundSource* first = scene_->CreateComponent<SoundSource>();
    SoundSource* second = scene_->CreateComponent<SoundSource>();
    SharedPtr<Sound> loud = MakeSound(0.1f, MIX_RATE, 30000);
    SharedPtr<Sound> quiet = MakeSound(0.1f, MIX_RATE, -1000);
    first->Play(loud);
    second->Play(loud);
    std::vector<short> out = Mix(16);
    // The sum of 60000 must stop at the 16-bit maximum; wrapping round would turn it negative.
    EXPECT_EQ(out[0], 32767);

    first->Play(quiet, static_cast<float>(MIX_RATE), 1.0f, 1.0f);
    second->Play(quiet, static_cast<float>(MIX_RATE), 1.0f, -0.5f);
    out = Mix(16);
    // Hard right silences the left; half left halves the right.
    EXPECT_EQ(out[0], -1000);
    // The right channel gets -1000 from the first source and -500 from the second.
    EXPECT_EQ(out[1], -1500);

    // A ramp at half the output rate, read with linear interpolation, gets the midpoints.
    second->Stop();
    std::vector<short> ramp = {0, 1000, 2000, 3000, 4000, 5000};
    SharedPtr<Sound> rampSound(new Sound(context_));
    rampSound->SetFormat(MIX_RATE / 2, true, false);
    rampSound->SetData(ramp.data(), static_cast<unsigned>(ramp.size() * sizeof(short)));
    first->Play(rampSound, static_cast<float>(MIX_RATE / 2), 1.0f, 0.0f);
    // Called after Play but before mixing, so this also checks that a mode change leaves the
    // source at the start of its sound.
    ASSERT_TRUE(audio_->SetMode(100, MIX_RATE, true, true));
    out = Mix(6);
    EXPECT_EQ(out[0], 0);
    // Each output frame advances half an input sample. Frame 1 reads position 0.5, between 0 and
    // 1000, and gives 500; frame 5, at index 10, reads 2.5 and gives 2500.
    EXPECT_EQ(out[2], 500);
    EXPECT_EQ(out[4], 1000);
    EXPECT_EQ(out[10], 2500);
}

TEST_F(MixerTest, PausedTypesAndAStoppedOutputHoldTheirPlace)
{
    SoundSource* music = scene_->CreateComponent<SoundSource>();
    music->SetSoundType("Music");
    SoundSource* effect = scene_->CreateComponent<SoundSource>();
    SharedPtr<Sound> sound = MakeSound(0.5f, 22050);
    music->Play(sound);
    effect->Play(sound);

    audio_->PauseSoundType("Music");
    EXPECT_TRUE(audio_->IsSoundTypePaused("Music"));
    RunFrames(12);
    EXPECT_FLOAT_EQ(music->GetTimePosition(), 0.0f);
    EXPECT_NEAR(effect->GetTimePosition(), 0.2f, 0.001f);
    audio_->ResumeSoundType("Music");
    // Six frames bring the music to 0.1 s and the effect, which was never paused, to 0.3 s.
    RunFrames(6);
    EXPECT_NEAR(music->GetTimePosition(), 0.1f, 0.001f);

    audio_->Stop();
    EXPECT_FALSE(audio_->IsPlaying());
    // A full second would finish both sounds if a stopped output still advanced them.
    RunFrames(60);
    EXPECT_TRUE(effect->IsPlaying());
    EXPECT_NEAR(effect->GetTimePosition(), 0.3f, 0.001f);
    EXPECT_EQ(Mix(8)[0], 0);
    audio_->Play();
    // The effect had 0.2 s left, which is exactly these 12 frames.
    RunFrames(12);
    EXPECT_FALSE(effect->IsPlaying());
}

TEST_F(MixerTest, FinishedSoundsAreReportedAndRemovedAsAsked)
{
    Node* keep = scene_->CreateChild("Keep");
    Node* goner = scene_->CreateChild("Goner");
    SoundSource* stays = keep->CreateComponent<SoundSource>();
    SoundSource* removed = keep->CreateComponent<SoundSource>();
    removed->SetAutoRemoveMode(REMOVE_COMPONENT);
    SoundSource* removesNode = goner->CreateComponent<SoundSource>();
    removesNode->SetAutoRemoveMode(REMOVE_NODE);
    SharedPtr<Sound> sound = MakeSound(0.1f, 22050);
    for (SoundSource* source : {stays, removed, removesNode})
        source->Play(sound);

    int finished = 0;
    Object listener(context_);
    // Subscribed to the events of one node only, so the sound ending on the other node is not
    // counted and the total is 2.
    listener.SubscribeToEvent(keep, E_SOUNDFINISHED, [&](StringHash, VariantMap& eventData) {
        EXPECT_EQ(eventData[SoundFinished::P_SOUND].GetPtr(), sound.Get());
        ++finished;
    });
    // 0.2 s is twice the sound's length, leaving frames to spare for the removals.
    RunFrames(12);
    EXPECT_EQ(finished, 2);
    // From here the pointers to the two removed sources dangle; only the one that stays may be
    // used.
    EXPECT_EQ(keep->GetNumComponents(), 1u);
    EXPECT_EQ(keep->GetComponent<SoundSource>(), stays);
    EXPECT_EQ(scene_->GetChild("Goner"), nullptr);
    EXPECT_EQ(audio_->GetSoundSources().size(), 1u);
}

TEST_F(MixerTest, ThreeDimensionalSourcesFadeWithDistanceFromTheListener)
{
    Node* ears = scene_->CreateChild("Camera");
    SoundListener* listener = ears->CreateComponent<SoundListener>();
    Node* emitter = scene_->CreateChild("Emitter");
    SoundSource3D* source = emitter->CreateComponent<SoundSource3D>();
    // Full volume up to distance 1, silence from 11, and a linear fall between: (11 - distance) /
    // 10, so 6 gives 0.5 and 3 gives 0.8.
    source->SetDistanceAttenuation(1.0f, 11.0f, 1.0f);
    SharedPtr<Sound> sound = MakeSound(1.0f, MIX_RATE);
    source->Play(sound);

    RunFrames(1);
    // With no listener set, a positional source is silent.
    EXPECT_FLOAT_EQ(source->GetAttenuation(), 0.0f);
    audio_->SetListener(listener);
    EXPECT_EQ(audio_->GetListener(), listener);

    struct Case
    {
        Vector3 position;
        float attenuation, panning;
    };
    const Case cases[] = {
        {Vector3(0.0f, 0.0f, 0.5f), 1.0f, 0.0f},
        {Vector3(6.0f, 0.0f, 0.0f), 0.5f, 1.0f},
        {Vector3(-3.0f, 0.0f, 0.0f), 0.8f, -1.0f},
        {Vector3(0.0f, 20.0f, 0.0f), 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        emitter->SetPosition(c.position);
        // Attenuation and panning are worked out during an update, so the new position shows only
        // after a frame.
        RunFrames(1);
        EXPECT_NEAR(source->GetAttenuation(), c.attenuation, 0.0001f);
        EXPECT_NEAR(source->GetPanning(), c.panning, 0.0001f);
    }

    // Turned half round, the listener hears the right-hand source on its left, at half gain.
    emitter->SetPosition(Vector3(6.0f, 0.0f, 0.0f));
    ears->SetRotation(Quaternion(180.0f, Vector3::UP));
    RunFrames(1);
    EXPECT_NEAR(source->GetPanning(), -1.0f, 0.0001f);
    std::vector<short> out = Mix(4);
    // The level of 10000 at attenuation 0.5 gives 5000, all of it on the left because the panning
    // is -1.
    EXPECT_NEAR(out[0], 5000, 1);
    EXPECT_EQ(out[1], 0);
}

TEST_F(MixerTest, WithoutTheSubsystemSourcesStaySilent)
{
    // This destroys the object audio_ points to, so the test works only through the source from
    // here on. Component factories stay registered, and creating a source must still succeed.
    context_->RemoveSubsystem<Audio>();
    SoundSource* source = scene_->CreateComponent<SoundSource>();
    ASSERT_NE(source, nullptr);
    source->Play(MakeSound(0.5f, 22050));
    EXPECT_FALSE(source->IsPlaying());
    // Nothing is asserted after this; the call itself has to cope with the absent subsystem.
    source->Stop();
}

TEST(AudioDevice, TheDeviceCallbackPlaysSoundsInRealTime)
{
    // The dummy driver consumes output on a timer like a sound card, and exists everywhere.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SharedPtr<Context> context(new Context());
    context->RegisterSubsystem(new Log(context));
    RegisterAudioLibrary(context);
    Audio* audio = new Audio(context);
    context->RegisterSubsystem(audio);
    ASSERT_TRUE(audio->SetMode(50, 22050, true, true));
    // SDL always has its dummy driver, so a device that does not open is a fault, not a missing sound card.
    ASSERT_TRUE(audio->HasDevice()) << "the dummy audio device did not open";

    SharedPtr<Scene> scene(new Scene(context));
    SoundSource* source = scene->CreateComponent<SoundSource>();
    SharedPtr<Sound> sound(new Sound(context));
    // 2205 samples at 22050 Hz last 0.1 s.
    std::vector<short> samples(2205, 1000);
    sound->SetFormat(22050, true, false);
    sound->SetData(samples.data(), static_cast<unsigned>(samples.size() * sizeof(short)));
    source->Play(sound);
    EXPECT_TRUE(source->IsPlaying());

    // Frame updates do not advance a device-driven mixer; only the callback does.
    const auto start = std::chrono::steady_clock::now();
    // The 5 second limit turns a callback that never runs into a failed check instead of a hang.
    while (source->IsPlaying() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
    {
        // The zero time step ensures that progress cannot come from the frame clock.
        audio->Update(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(source->IsPlaying());
    // The bound is lower than the sound's 0.1 s because the callback fetches samples a buffer at a
    // time, ahead of when they would be heard.
    EXPECT_GT(elapsed, 0.05);
    context->RemoveSubsystem<Audio>();
    unsetenv("SDL_AUDIODRIVER");
}
