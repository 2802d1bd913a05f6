/*
 * Runs a headless engine and checks that sound sources play and end by frame time, though there is
 * no audio device. The fixture prepares the engine parameters, and each test calls Initialize
 * itself, so it can change a parameter first. MakeSilence gives sounds of known length and
 * RunFrame moves time on by a fixed step, which makes the moment a sound ends predictable.
 */
#include "engine/audio/Audio.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Context.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Urho3D;

namespace
{

class AudioEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context_ = new Context();
        engine_ = new Engine(context_);
        parameters_[EP_HEADLESS] = true;
        parameters_[EP_LOG_NAME] = "";
        parameters_[EP_RESOURCE_PREFIX_PATHS] = String(TEST_DATA_DIR) + "/resource/";
        parameters_[EP_RESOURCE_PATHS] = "Data;CoreData";
    }

    // Makes 16-bit mono silence at 22050 Hz: 0.2 seconds are 4410 samples or 8820 bytes.
    SharedPtr<Sound> MakeSilence(float seconds)
    {
        SharedPtr<Sound> sound(new Sound(context_));
        std::vector<short> samples(static_cast<size_t>(seconds * 22050), 0);
        sound->SetFormat(22050, true, false);
        sound->SetData(samples.data(), static_cast<unsigned>(samples.size() * sizeof(short)));
        return sound;
    }

    void RunFrame(float timeStep)
    {
        // Set before the frame is run, so its length comes from the test and not from the clock.
        engine_->SetNextTimeStep(timeStep);
        engine_->RunFrame();
    }

    SharedPtr<Context> context_;
    Engine* engine_{};
    VariantMap parameters_;
};

}

TEST_F(AudioEngineTest, HeadlessEnginePlaysSoundsOnFrameTime)
{
    ASSERT_TRUE(engine_->Initialize(parameters_));
    // Turns off the frame limiter, so frames run without waiting in real time.
    engine_->SetMaxFps(0);
    Audio* audio = context_->GetSubsystem<Audio>();
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->IsInitialized());
    EXPECT_FALSE(audio->HasDevice());
    EXPECT_EQ(audio->GetMixRate(), 44100u);

    SharedPtr<Scene> scene(new Scene(context_));
    SoundSource* source = scene->CreateComponent<SoundSource>();
    ASSERT_NE(source, nullptr);
    source->Play(MakeSilence(0.2f));
    // Three frames reach 0.15 of 0.2 seconds, so the sound still plays. Two more reach 0.25, which
    // is past its end.
    for (int i = 0; i < 3; ++i)
        RunFrame(0.05f);
    EXPECT_TRUE(source->IsPlaying());
    RunFrame(0.05f);
    RunFrame(0.05f);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioEngineTest, FinishedSoundLeavesAnUncountedSceneAlone)
{
    ASSERT_TRUE(engine_->Initialize(parameters_));
    engine_->SetMaxFps(0);
    // The scene lives outside reference counting, as a game may hold it; the sound ends on the scene node.
    auto scene = std::make_unique<Scene>(context_);
    // Watches the scene without owning it. If engine code took and dropped a counted reference
    // when the sound ends, the count would return to zero and delete the scene while the
    // unique_ptr still holds it.
    WeakPtr<Node> watch(scene.get());
    SoundSource* source = scene->CreateComponent<SoundSource>();
    ASSERT_NE(source, nullptr);
    source->Play(MakeSilence(0.05f));
    // Four frames make 0.2 seconds, well past the 0.05 second sound, so the work done at its end
    // falls inside the loop.
    for (int i = 0; i < 4; ++i)
        RunFrame(0.05f);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FALSE(watch.Expired());
    EXPECT_EQ(0, scene->Refs());
    scene.reset();
    EXPECT_TRUE(watch.Expired());
}

TEST_F(AudioEngineTest, SoundOffLeavesTheComponentsButNoMixer)
{
    // Must be set before Initialize, which reads the parameters.
    parameters_[EP_SOUND] = false;
    ASSERT_TRUE(engine_->Initialize(parameters_));
    EXPECT_EQ(context_->GetSubsystem<Audio>(), nullptr);
    SharedPtr<Scene> scene(new Scene(context_));
    SoundSource* source = scene->CreateComponent<SoundSource>();
    ASSERT_NE(source, nullptr);
    // The component can still be created and told to play, but without the Audio subsystem the
    // call must leave it stopped.
    source->Play(MakeSilence(0.2f));
    EXPECT_FALSE(source->IsPlaying());
}
