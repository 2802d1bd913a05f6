/*
 * Drives a program through startup, frames and shutdown around an Engine it creates itself. Run
 * chains the steps; a caller that owns the loop uses RunStartup, RunFrames and RunShutdown in that
 * order. exitCode_ carries failure between them: a non-zero value after Setup or Start ends the
 * startup, and started_ decides whether Stop runs.
 */
#include "engine/engine/Application.h"

#include "engine/core/ProcessUtils.h"
#include "engine/io/IOEvents.h"
#include "engine/io/Log.h"

#include <cstdio>
#include <cstdlib>

namespace Urho3D
{

Application::Application(Context* context) :
    Object(context),
    engineParameters_(Engine::ParseParameters(GetArguments()))
{
    engine_ = new Engine(context);
    SubscribeToEvent(E_LOGMESSAGE, URHO3D_HANDLER(Application, HandleLogMessage));
}

Application::~Application() = default;

int Application::Run()
{
    if (!RunStartup())
        return exitCode_;
    while (!engine_->IsExiting())
        engine_->RunFrame();
    return RunShutdown();
}

bool Application::RunStartup()
{
    Setup();
    if (exitCode_)
        return false;

    if (!engine_->Initialize(engineParameters_))
    {
        ErrorExit();
        return false;
    }

    Start();
    // Errors are gathered up to this point, including those logged by Start itself.
    UnsubscribeFromEvent(E_LOGMESSAGE);
    if (exitCode_)
        return false;
    started_ = true;
    return true;
}

int Application::RunFrames(int count, float timeStep)
{
    int frames = 0;
    for (; frames < count && started_ && !engine_->IsExiting(); ++frames)
    {
        // Set before each frame because the engine computes a new step at the end of one.
        engine_->SetNextTimeStep(timeStep);
        engine_->RunFrame();
    }
    return frames;
}

int Application::RunShutdown()
{
    if (started_)
    {
        // Cleared before Stop, so a repeated call does not run Stop again.
        started_ = false;
        Stop();
    }
    return exitCode_;
}

void Application::ErrorExit(const String& message)
{
    engine_->Exit();
    exitCode_ = EXIT_FAILURE;

    if (!message.Empty())
        URHO3D_LOGERROR(message);
    else if (startupErrors_.Empty())
        fprintf(stderr, "%s: an error has occurred, see the log for details\n", GetTypeName().CString());
}

void Application::HandleLogMessage(StringHash /*eventType*/, VariantMap& eventData)
{
    if (eventData[LogMessage::P_LEVEL].GetInt() == LOG_ERROR)
    {
        if (!startupErrors_.Empty())
            startupErrors_ += '\n';
        startupErrors_ += eventData[LogMessage::P_MESSAGE].GetString();
    }
}

}
