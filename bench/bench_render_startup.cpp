// How long the engine takes from the program's start to its first frame on the screen, and from the
// request to exit to the end of the program, with sound on. The audio driver is SDL's choice, or the
// one named by SDL_AUDIODRIVER (for example "dummy"). The anchor is a bare SDL window with an OpenGL
// context and an audio device opened and closed the same way, measured in the same run.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1024x768x24" ./bench_render_startup

#include "engine/audio/Audio.h"
#include "engine/core/Context.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Octree.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Viewport.h"
#include "engine/scene/Scene.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace Urho3D;

namespace
{

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Times
{
    double start_{};
    double exit_{};
    bool sound_{};
};

Times RunEngine()
{
    Times times;
    auto start = Clock::now();
    {
        SharedPtr<Context> context(new Context());
        SharedPtr<Engine> engine(new Engine(context));
        VariantMap parameters;
        parameters[EP_HEADLESS] = false;
        parameters[EP_FULL_SCREEN] = false;
        parameters[EP_WINDOW_WIDTH] = 1024;
        parameters[EP_WINDOW_HEIGHT] = 768;
        parameters[EP_SOUND] = true;
        parameters[EP_LOG_NAME] = "";
        parameters[EP_LOG_QUIET] = true;
        parameters[EP_RESOURCE_PREFIX_PATHS] = String(SOURCE_DIR) + "/";
        parameters[EP_RESOURCE_PATHS] = "CoreData";
        if (!engine->Initialize(parameters))
            return times;
        Audio* audio = context->GetSubsystem<Audio>();
        times.sound_ = audio && audio->IsInitialized();
        SharedPtr<Scene> scene(new Scene(context));
        scene->CreateComponent<Octree>();
        auto* camera = scene->CreateChild("Camera")->CreateComponent<Camera>();
        context->GetSubsystem<Renderer>()->SetViewport(0, new Viewport(context, scene, camera));
        engine->RunFrame();
        glFinish();
        times.start_ = Ms(start, Clock::now());

        auto exitStart = Clock::now();
        engine->Exit();
        context->GetSubsystem<Renderer>()->SetViewport(0, nullptr);
        scene.Reset();
        engine.Reset();
        context.Reset();
        times.exit_ = Ms(exitStart, Clock::now());
    }
    return times;
}

Times RunAnchor()
{
    Times times;
    auto start = Clock::now();
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("anchor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024, 768,
        SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
    SDL_AudioSpec desired{};
    desired.freq = 44100;
    desired.format = AUDIO_S16SYS;
    desired.channels = 2;
    desired.samples = 1024;
    desired.callback = [](void*, Uint8* stream, int length) { SDL_memset(stream, 0, static_cast<size_t>(length)); };
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &desired, nullptr, 0);
    times.sound_ = device != 0;
    if (device)
        SDL_PauseAudioDevice(device, 0);
    if (gl)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        glFinish();
    }
    times.start_ = Ms(start, Clock::now());
    auto exitStart = Clock::now();
    if (device)
        SDL_CloseAudioDevice(device);
    if (gl)
        SDL_GL_DeleteContext(gl);
    if (window)
        SDL_DestroyWindow(window);
    SDL_Quit();
    times.exit_ = Ms(exitStart, Clock::now());
    return times;
}

}

int main()
{
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    std::printf("audio driver: %s\n", driver ? driver : "(SDL's choice)");
    std::printf("%-8s %14s %10s %8s\n", "", "start ms", "exit ms", "sound");
    // The best of a few runs each, alternating, since the machine is shared.
    Times bestEngine{1e9, 1e9, false};
    Times bestAnchor{1e9, 1e9, false};
    for (int run = 0; run < 3; ++run)
    {
        Times engine = RunEngine();
        Times anchor = RunAnchor();
        bestEngine.start_ = std::min(bestEngine.start_, engine.start_);
        bestEngine.exit_ = std::min(bestEngine.exit_, engine.exit_);
        bestEngine.sound_ = engine.sound_;
        bestAnchor.start_ = std::min(bestAnchor.start_, anchor.start_);
        bestAnchor.exit_ = std::min(bestAnchor.exit_, anchor.exit_);
        bestAnchor.sound_ = anchor.sound_;
    }
    std::printf("%-8s %14.1f %10.1f %8s\n", "engine", bestEngine.start_, bestEngine.exit_, bestEngine.sound_ ? "yes" : "no");
    std::printf("%-8s %14.1f %10.1f %8s\n", "raw", bestAnchor.start_, bestAnchor.exit_, bestAnchor.sound_ ? "yes" : "no");
    return 0;
}
