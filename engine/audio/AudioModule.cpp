#include "engine/audio/Audio.h"
#include "engine/core/Context.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/engine/EngineModule.h"

namespace Urho3D
{

namespace
{

bool InitializeAudio(Context* context, const VariantMap& parameters)
{
    // The component and resource types exist even with sound off, so scenes build the same way.
    RegisterAudioLibrary(context);
    if (!Engine::GetParameter(parameters, EP_SOUND, true).GetBool())
        return true;

    Audio* audio = new Audio(context);
    context->RegisterSubsystem(audio);
    audio->SetDeviceEnabled(!Engine::GetParameter(parameters, EP_HEADLESS, false).GetBool());
    // A missing device is not an error: the mixer then runs on frame time.
    audio->SetMode(Engine::GetParameter(parameters, EP_SOUND_BUFFER, 100).GetInt(),
        Engine::GetParameter(parameters, EP_SOUND_MIX_RATE, 44100).GetInt(),
        Engine::GetParameter(parameters, EP_SOUND_STEREO, true).GetBool(),
        Engine::GetParameter(parameters, EP_SOUND_INTERPOLATION, true).GetBool());
    return true;
}

const EngineModuleRegistrar audioModule({"Audio", 300, InitializeAudio, {}, {}, {}, {}});

}

}
