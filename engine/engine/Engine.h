#pragma once

#include "engine/core/Object.h"
#include "engine/core/Timer.h"
#include "engine/core/Variant.h"
#include "engine/engine/EngineModule.h"

#include <vector>

namespace Urho3D
{

/// Creates the subsystems, sets up logging and the resource folders, and runs frames.
class Engine : public Object
{
    URHO3D_OBJECT(Engine, Object);

public:
    explicit Engine(Context* context);
    ~Engine() override;

    /// False (with the reason logged) when a resource folder is missing or a module fails.
    bool Initialize(const VariantMap& parameters);
    /// One frame: "BeginFrame", "Update", "PostUpdate", "RenderUpdate", "PostRenderUpdate", drawing,
    /// the frame limit, "EndFrame".
    void RunFrame();
    void Exit();
    Console* CreateConsole();
    DebugHud* CreateDebugHud();
    /// Logs every cached resource by name, with the file it came from when asked.
    void DumpResources(bool dumpFileName = false);

    /// Frame rate cap; 0 for none.
    void SetMaxFps(int fps);
    void SetMaxInactiveFps(int fps);
    /// Longest time step is 1 / minFps; 0 for no bound.
    void SetMinFps(int fps);
    /// Number of frames the time step is averaged over.
    void SetTimeStepSmoothing(int frames);
    /// Time step of the next frame in seconds, replacing the measured one.
    void SetNextTimeStep(float seconds);
    void SetPauseMinimized(bool enable) { pauseMinimized_ = enable; }
    /// Whether "ExitRequested" ends the program.
    void SetAutoExit(bool enable) { autoExit_ = enable; }

    float GetNextTimeStep() const { return timeStep_; }
    int GetMaxFps() const { return maxFps_; }
    int GetMaxInactiveFps() const { return maxInactiveFps_; }
    int GetMinFps() const { return minFps_; }
    int GetTimeStepSmoothing() const { return timeStepSmoothing_; }
    bool GetPauseMinimized() const { return pauseMinimized_; }
    bool GetAutoExit() const { return autoExit_; }
    bool IsInitialized() const { return initialized_; }
    bool IsExiting() const { return exiting_; }
    bool IsHeadless() const { return headless_; }

    /// Engine options of a command line ("-w", "-x 800", "-pp path", ...); other arguments are ignored.
    static VariantMap ParseParameters(const StringVector& arguments);
    static bool HasParameter(const VariantMap& parameters, StringHash parameter);
    static Variant GetParameter(const VariantMap& parameters, StringHash parameter,
        const Variant& defaultValue = Variant::EMPTY);

    /// A module of the same name replaces the earlier one.
    static void RegisterModule(const EngineModule& module);
    static void UnregisterModule(const String& name);
    static const std::vector<EngineModule>& GetModules();

private:
    bool InitializeResourceCache(const VariantMap& parameters);
    void Update();
    void Render();
    void ApplyFrameLimit();
    void HandleExitRequested(StringHash eventType, VariantMap& eventData);

    HiresTimer frameTimer_;
    std::vector<float> lastTimeSteps_;
    float timeStep_{};
    int timeStepSmoothing_{2};
    int minFps_{10};
    int maxFps_{200};
    int maxInactiveFps_{60};
    bool pauseMinimized_{};
    bool autoExit_{true};
    bool initialized_{};
    bool exiting_{};
    bool headless_{};
};

}
