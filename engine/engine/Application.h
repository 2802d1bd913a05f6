#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ptr.h"
#include "engine/core/Variant.h"
#include "engine/engine/Engine.h"

namespace Urho3D
{

/// Base of a program: Setup before the engine starts, Start after, Stop when the frame loop ends.
class Application : public Object
{
    URHO3D_OBJECT(Application, Object);

public:
    /// Reads the engine options from the process's arguments into engineParameters_.
    explicit Application(Context* context);
    ~Application() override;

    virtual void Setup() {}
    virtual void Start() {}
    virtual void Stop() {}

    /// Setup, engine initialisation, Start, frames until the engine exits, Stop; the exit code.
    int Run();
    /// Ends the program with a failure code, reporting the message (or the errors logged so far).
    void ErrorExit(const String& message = String::EMPTY);

    /// Run's steps one at a time, for driving an application without its endless loop.
    /// Setup, engine initialisation and Start; false when any of them set a failing exit code.
    bool RunStartup();
    /// Up to count frames with a fixed time step, fewer when the engine exits; the number run.
    int RunFrames(int count, float timeStep);
    /// Stop when the startup succeeded; the exit code.
    int RunShutdown();

    int GetExitCode() const { return exitCode_; }
    Engine* GetEngine() const { return engine_.Get(); }
    const VariantMap& GetEngineParameters() const { return engineParameters_; }

protected:
    void HandleLogMessage(StringHash eventType, VariantMap& eventData);

    SharedPtr<Engine> engine_;
    VariantMap engineParameters_;
    /// Errors logged before Start, shown by ErrorExit.
    String startupErrors_;
    int exitCode_{};

private:
    bool started_{};
};

}
