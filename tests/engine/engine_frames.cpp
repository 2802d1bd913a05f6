/*
 * Drives whole headless engines and applications and compares what they did with recorded traces.
 * Small listeners and modules append names and time steps to vectors while frames run, and the
 * tests then check order, count and values. The first half steps an Engine directly; the second
 * goes through Application, both in separate startup, frame and shutdown steps and in a single
 * Run() call. Listeners are created before the frames or the initialisation they are meant to
 * observe.
 */
#include "engine/core/Context.h"
#include "engine/core/CoreEvents.h"
#include "engine/core/ProcessUtils.h"
#include "engine/engine/Application.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/engine/EngineEvents.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"

#include "engine_TestLog.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Urho3D;

namespace
{

const String ROOT = String(TEST_DATA_DIR) + "/resource/";

// Returns a new map on each call, so a test can change entries without affecting others. The two
// resource folders are looked up below ROOT.
VariantMap TestParameters()
{
    VariantMap parameters;
    parameters[EP_HEADLESS] = true;
    parameters[EP_LOG_NAME] = "";
    parameters[EP_RESOURCE_PREFIX_PATHS] = ROOT;
    parameters[EP_RESOURCE_PATHS] = "Data;CoreData";
    return parameters;
}

/// Records the frame events in the order they arrive, with their time steps.
class FrameRecorder : public Object
{
    URHO3D_OBJECT(FrameRecorder, Object);

public:
    explicit FrameRecorder(Context* context) : Object(context)
    {
        const std::pair<StringHash, const char*> events[] = {{E_BEGINFRAME, "BeginFrame"}, {E_UPDATE, "Update"},
            {E_POSTUPDATE, "PostUpdate"}, {E_RENDERUPDATE, "RenderUpdate"},
            {E_POSTRENDERUPDATE, "PostRenderUpdate"}, {E_ENDFRAME, "EndFrame"}};
        for (const auto& event : events)
        {
            String name = event.second;
            // The name is captured by value because the loop variable is gone by the time the
            // handler runs.
            SubscribeToEvent(event.first, [this, name](StringHash, VariantMap& eventData) {
                names_.push_back(name);
                // The Update key is used for all six events. find() avoids adding an entry to data
                // that other handlers see, and -1 marks an event without a time step.
                auto step = eventData.find(Update::P_TIMESTEP);
                steps_.push_back(step != eventData.end() ? step->second.GetFloat() : -1.0f);
            });
        }
    }

    std::vector<String> names_;
    std::vector<float> steps_;
};

class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context_ = new Context();
        engine_ = new Engine(context_);
        // Created before Initialize() so that messages from initialisation are caught too.
        log_ = new TestLog(context_);
    }

    SharedPtr<Context> context_;
    Engine* engine_{};
    SharedPtr<TestLog> log_;
};

}

TEST_F(EngineTest, FrameSendsItsEventsInOrderWithTheTimeStep)
{
    ASSERT_TRUE(engine_->Initialize(TestParameters()));
    EXPECT_TRUE(engine_->IsHeadless());
    SharedPtr<FrameRecorder> recorder(new FrameRecorder(context_));
    engine_->SetMaxFps(0);

    // Sets the step for the coming frame, so the recorded values do not depend on the clock.
    engine_->SetNextTimeStep(0.25f);
    engine_->RunFrame();
    EXPECT_EQ(recorder->names_, (std::vector<String>{"BeginFrame", "Update", "PostUpdate", "RenderUpdate",
        "PostRenderUpdate", "EndFrame"}));
    // EndFrame carries no time step, hence the -1 in the last place.
    EXPECT_EQ(recorder->steps_, (std::vector<float>{0.25f, 0.25f, 0.25f, 0.25f, 0.25f, -1.0f}));
    EXPECT_EQ(context_->GetSubsystem<Time>()->GetFrameNumber(), 1u);

    engine_->Exit();
    EXPECT_TRUE(engine_->IsExiting());
    // Once the engine is exiting, a frame sends nothing: the count stays at the six events of the
    // first frame.
    engine_->RunFrame();
    EXPECT_EQ(recorder->names_.size(), 6u);
}

TEST_F(EngineTest, FrameLimiterCapsTheRate)
{
    ASSERT_TRUE(engine_->Initialize(TestParameters()));
    engine_->SetMaxFps(50);
    EXPECT_EQ(engine_->GetMaxFps(), 50);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i)
        engine_->RunFrame();
    auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Five frames at 50 per second cannot take less than about four frame periods.
    EXPECT_GE(elapsed, 0.08);
    // A period at 50 frames per second is 0.02 s; the bound is slightly lower to leave room for
    // timer rounding.
    EXPECT_GE(engine_->GetNextTimeStep(), 0.019f);

    // "-nolimit" turns the cap off.
    SharedPtr<Context> context(new Context());
    // A second engine in its own context, because the limiter option is given at initialisation
    // and engine_ has already been through that.
    Engine* unlimited = new Engine(context);
    VariantMap parameters = TestParameters();
    parameters[EP_FRAME_LIMITER] = false;
    ASSERT_TRUE(unlimited->Initialize(parameters));
    EXPECT_EQ(unlimited->GetMaxFps(), 0);
}

TEST_F(EngineTest, ModulesInitialiseInOrderAndCanFailInitialisation)
{
    std::vector<String> calls;
    EngineModule late;
    late.name_ = "TestLate";
    late.order_ = 20;
    late.initialize_ = [&](Context*, const VariantMap& parameters) {
        calls.push_back("late " + String(Engine::GetParameter(parameters, EP_HEADLESS, false).GetBool()));
        return true;
    };
    late.render_ = [&](Context*) { calls.push_back("render"); };
    late.exit_ = [&](Context*) { calls.push_back("exit"); };
    EngineModule early;
    early.name_ = "TestEarly";
    early.order_ = 10;
    early.initialize_ = [&](Context*, const VariantMap&) {
        calls.push_back("early");
        return true;
    };
    // The module with the higher order_ is registered first, so "early" coming before "late" in
    // the result proves that order_ decides, not registration.
    Engine::RegisterModule(late);
    Engine::RegisterModule(early);

    ASSERT_TRUE(engine_->Initialize(TestParameters()));
    engine_->SetMaxFps(0);
    engine_->RunFrame();
    engine_->Exit();
    // Headless: nothing is drawn.
    EXPECT_EQ(calls, (std::vector<String>{"early", "late true", "exit"}));

    EngineModule failing;
    failing.name_ = "TestFailing";
    failing.initialize_ = [](Context*, const VariantMap&) { return false; };
    Engine::RegisterModule(failing);
    // The first two modules are still registered and may run again for this engine, which is why
    // calls is compared before this point.
    SharedPtr<Context> context(new Context());
    Engine* engine = new Engine(context);
    SharedPtr<TestLog> log(new TestLog(context));
    EXPECT_FALSE(engine->Initialize(TestParameters()));
    EXPECT_EQ(log->CountErrorsContaining("TestFailing"), 1);

    // Registration is static and outlasts a single engine. The first two modules hold references
    // to the local calls vector, so they must be removed before it goes out of scope.
    Engine::UnregisterModule("TestLate");
    Engine::UnregisterModule("TestEarly");
    Engine::UnregisterModule("TestFailing");
}

TEST_F(EngineTest, ExitRequestEndsTheEngineOnlyWithAutoExit)
{
    ASSERT_TRUE(engine_->Initialize(TestParameters()));
    engine_->SetAutoExit(false);
    // The same event is sent twice; the flag alone decides whether the engine acts on it.
    engine_->SendEvent(E_EXITREQUESTED);
    EXPECT_FALSE(engine_->IsExiting());
    engine_->SetAutoExit(true);
    engine_->SendEvent(E_EXITREQUESTED);
    EXPECT_TRUE(engine_->IsExiting());
}

TEST_F(EngineTest, DumpResourcesLogsNamesAndFiles)
{
    ASSERT_TRUE(engine_->Initialize(TestParameters()));
    // The file is loaded first so that the dump has a known entry to list.
    ASSERT_NE(context_->GetSubsystem<ResourceCache>()->GetResource<XMLFile>("Core.xml"), nullptr);
    // Drops the messages from startup and loading, so that a match can only come from the dump.
    log_->messages_.clear();
    engine_->DumpResources(true);
    bool listed = false;
    // The name and the full path must stand in the same message; two separate lines would not
    // count.
    for (const String& message : log_->messages_)
        listed = listed || (message.StartsWith("Core.xml") && message.Contains("/resource/Data/Core.xml"));
    EXPECT_TRUE(listed);
}

namespace
{

/// An application whose steps are recorded; Start can fail or end the loop after some frames.
class TestApplication : public Application
{
    URHO3D_OBJECT(TestApplication, Application);

public:
    TestApplication(Context* context, int startExitCode, int exitAfterFrames, const String& resourcePaths) :
        Application(context),
        startExitCode_(startExitCode),
        exitAfterFrames_(exitAfterFrames),
        resourcePaths_(resourcePaths)
    {
    }

    void Setup() override
    {
        calls_.push_back("Setup");
        // Entries are merged one by one, so options the constructor took from the process
        // arguments survive unless the same key is set here.
        for (const auto& entry : TestParameters())
            engineParameters_[entry.first] = entry.second;
        // Has to follow the loop, which has just written the default resource folders under this
        // key.
        engineParameters_[EP_RESOURCE_PATHS] = resourcePaths_;
    }

    void Start() override
    {
        calls_.push_back("Start");
        SubscribeToEvent(E_UPDATE, [this](StringHash, VariantMap& eventData) {
            steps_.push_back(eventData[Update::P_TIMESTEP].GetFloat());
            // The current step is already stored, so a limit of 2 exits during the second update.
            // With -1 the size never matches and the application does not end itself.
            if (static_cast<int>(steps_.size()) == exitAfterFrames_)
                engine_->Exit();
        });
        // A non-zero code set here makes startup fail: no frames run and Stop() is not called.
        exitCode_ = startExitCode_;
    }

    void Stop() override { calls_.push_back("Stop"); }

    std::vector<String> calls_;
    std::vector<float> steps_;
    int startExitCode_;
    int exitAfterFrames_;
    String resourcePaths_;
};

}

TEST(Application, StepDriverAndRunExitCodes)
{
    struct Case
    {
        const char* label_;
        int startExitCode_;
        const char* resourcePaths_;
        bool startup_;
        int frames_;
        int exitCode_;
        std::vector<String> calls_;
    };
    // Startup can break at two points. With exit code 1 from Start the trace ends after "Start";
    // with a missing resource folder the engine fails first, so the trace ends after "Setup" and
    // the exit code is 1 although Start never set it.
    const Case cases[] = {
        {"normal", 0, "Data", true, 3, 0, {"Setup", "Start", "Stop"}},
        {"Start sets exit code 1", 1, "Data", false, 0, 1, {"Setup", "Start"}},
        {"engine initialisation fails", 0, "NoSuchFolder", false, 0, 1, {"Setup"}},
    };
    for (const Case& c : cases)
    {
        SharedPtr<Context> context(new Context());
        SharedPtr<TestApplication> application(new TestApplication(context, c.startExitCode_, -1, c.resourcePaths_));
        EXPECT_EQ(application->RunStartup(), c.startup_) << c.label_;
        EXPECT_EQ(application->RunFrames(3, 0.125f), c.frames_) << c.label_;
        EXPECT_EQ(application->RunShutdown(), c.exitCode_) << c.label_;
        EXPECT_EQ(application->calls_, c.calls_) << c.label_;
        // Expects one 0.125 entry per frame: three for the normal case, none where startup failed.
        EXPECT_EQ(application->steps_, std::vector<float>(c.frames_, 0.125f)) << c.label_;
    }
    // The same cases through Run(), which loops until the application exits by itself, so the
    // limit is now 2 frames.
    for (const Case& c : cases)
    {
        SharedPtr<Context> context(new Context());
        SharedPtr<TestApplication> application(new TestApplication(context, c.startExitCode_, 2, c.resourcePaths_));
        EXPECT_EQ(application->Run(), c.exitCode_) << c.label_;
        EXPECT_EQ(application->calls_, c.calls_) << c.label_;
        EXPECT_EQ(application->steps_.size(), c.startup_ ? 2u : 0u) << c.label_;
    }
}

TEST(Application, ReadsEngineOptionsFromTheProcessArguments)
{
    ParseArguments("tollarvik editor -w -x 640 -pp /opt/res", true);
    SharedPtr<Context> context(new Context());
    SharedPtr<TestApplication> application(new TestApplication(context, 0, -1, "Data"));
    // Clears the process-wide arguments before the check. The options are still found afterwards,
    // so they were read when the application was constructed.
    ParseArguments("", true);
    const VariantMap& parameters = application->GetEngineParameters();
    // Setup() has not run, so the map holds just the three options; "editor" leaves no entry.
    EXPECT_EQ(parameters, (VariantMap{{EP_FULL_SCREEN, false}, {EP_WINDOW_WIDTH, 640},
        {EP_RESOURCE_PREFIX_PATHS, "/opt/res"}}));
    EXPECT_EQ(context->GetSubsystem<Engine>(), application->GetEngine());
}
