/*
 * Mixes the registered sound sources into 16-bit output, either on SDL's audio thread or, with no
 * device open, in Update on the frame's time step. SetMode closes any earlier output, picks the
 * format and starts playback; both paths then end in MixOutput, which scales each source by its
 * type's gain and clips the sum. Update afterwards collects the finished sources, sends their
 * events and carries out their automatic removal. mutex_ guards the state shared with the audio
 * thread and is not recursive, so code that holds it must not call a method that locks it.
 */
#include "engine/audio/Audio.h"

#include "engine/audio/AudioEvents.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundListener.h"
#include "engine/audio/SoundSource.h"
#include "engine/audio/SoundSource3D.h"
#include "engine/core/Context.h"
#include "engine/core/CoreEvents.h"
#include "engine/io/Log.h"
#include "engine/math/MathDefs.h"
#include "engine/scene/Node.h"

#include <SDL.h>

#include <algorithm>

namespace Urho3D
{

namespace
{

// Hashed once, because the gain lookup needs it for every source that is mixed.
const StringHash SOUND_MASTER_HASH(SOUND_MASTER);

// Runs on SDL's audio thread. SDL gives the length in bytes while the mixer counts frames: 4096
// bytes of 16-bit stereo are 4096 / 4 = 1024 frames.
void SDLAudioCallback(void* userData, Uint8* stream, int length)
{
    Audio* audio = static_cast<Audio*>(userData);
    audio->MixOutput(reinterpret_cast<short*>(stream), static_cast<unsigned>(length) / audio->GetSampleSize());
}

}

Audio::Audio(Context* context) :
    Object(context)
{
    masterGain_[SOUND_MASTER_HASH] = 1.0f;
    SubscribeToEvent(E_RENDERUPDATE, URHO3D_HANDLER(Audio, HandleRenderUpdate));
}

Audio::~Audio()
{
    // The device holds a pointer to this object for its callback, so it is closed while the
    // members still exist and before the SDL subsystem goes.
    Release();
    if (sdlAudioInitialized_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

namespace
{
/// About 23 ms at 44.1 kHz.
constexpr unsigned MAX_DEVICE_FRAMES = 1024;
// About 6 ms at 44.1 kHz, so that even two periods of sleep on closing stay near 12 ms.
constexpr unsigned MAX_DUMMY_DEVICE_FRAMES = 256;
}

bool Audio::SetMode(int bufferLengthMSec, int mixRate, bool stereo, bool interpolation)
{
    // Closing the old device first means no callback runs while the format below changes. It also
    // leaves playing_ false, so the Play at the end does not return early and starts the new
    // device.
    Release();

    bufferLengthMSec = std::clamp(bufferLengthMSec, 20, 1000);
    mixRate = std::clamp(mixRate, 11025, 48000);
    // The defaults of 100 ms at 44100 Hz give 4410 frames, rounded up to 8192. The clamped ranges
    // keep the product within an int: at most 48000 * 1000.
    const unsigned frames = NextPowerOfTwo(static_cast<unsigned>(mixRate * bufferLengthMSec / 1000));

    if (deviceEnabled_)
    {
        // The subsystem stays up between calls once it has started; after a failure the next
        // SetMode tries again.
        if (!sdlAudioInitialized_)
        {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
                sdlAudioInitialized_ = true;
            else
                URHO3D_LOGWARNING(String("No audio output, sounds play silently: ") + SDL_GetError());
        }
        if (sdlAudioInitialized_)
        {
            SDL_AudioSpec desired{};
            desired.freq = mixRate;
            desired.format = AUDIO_S16SYS;
            desired.channels = stereo ? 2 : 1;
            // The device takes short periods whatever the mixing buffer: closing it waits for the audio
            // thread's current period (with the dummy driver a sleep of the whole period), and the
            // program's exit waits for that.
            // The dummy driver sleeps a whole period at a time, up to two of them while closing.
            const char* driver = SDL_GetCurrentAudioDriver();
            const bool dummy = driver && SDL_strcmp(driver, "dummy") == 0;
            // The cap also keeps the value within 16 bits: 1000 ms at 48000 Hz rounds up to 65536
            // frames, one more than a Uint16 holds.
            desired.samples = static_cast<Uint16>(std::min(frames, dummy ? MAX_DUMMY_DEVICE_FRAMES : MAX_DEVICE_FRAMES));
            desired.callback = SDLAudioCallback;
            desired.userdata = this;
            SDL_AudioSpec obtained{};
            // Asking for no changes makes SDL convert to whatever the hardware wants.
            deviceID_ = SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained, 0);
            if (deviceID_)
                bufferFrames_ = obtained.samples;
            else
            {
                URHO3D_LOGWARNING(String("Could not open an audio device, sounds play silently: ") + SDL_GetError());
                // Without a device the subsystem is of no use; shutting it down now keeps the exit quick.
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
                sdlAudioInitialized_ = false;
            }
        }
    }
    // Here the size is the uncapped one. It is just what GetBufferFrames reports, since Update
    // derives its frame counts from the time step.
    if (!deviceID_)
        bufferFrames_ = frames;

    {
        // A new SDL device starts paused, so its callback does not see the format until Play,
        // after these fields are set.
        std::lock_guard<std::mutex> lock(mutex_);
        mixRate_ = static_cast<unsigned>(mixRate);
        stereo_ = stereo;
        interpolation_ = interpolation;
        pendingFrames_ = 0.0;
        initialized_ = true;
    }
    URHO3D_LOGINFO("Set audio mode " + String(mixRate) + " Hz " + (stereo ? "stereo" : "mono") +
        (deviceID_ ? "" : " without an output device"));
    return Play();
}

void Audio::Release()
{
    Stop();
    if (deviceID_)
    {
        // Returns once the callback has finished.
        SDL_CloseAudioDevice(deviceID_);
        deviceID_ = 0;
    }
    // Taken only after the device is closed: closing waits for the callback, and the callback
    // waits for this mutex in MixOutput, so holding it earlier would deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    initialized_ = false;
}

bool Audio::Play()
{
    if (playing_)
        return true;
    if (!initialized_)
    {
        URHO3D_LOGERROR("No audio mode set, can not start playback");
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set before the device is unpaused, so that the first callback already mixes sources
        // instead of writing silence.
        playing_ = true;
    }
    if (deviceID_)
        SDL_PauseAudioDevice(deviceID_, 0);
    return true;
}

// Halts the output without touching the sources. The mutex is released before the SDL call, which
// waits for a running callback that may itself be waiting for the mutex. The owed fraction of a
// frame is dropped, so a later Play starts counting from zero.
void Audio::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        playing_ = false;
        pendingFrames_ = 0.0;
    }
    if (deviceID_)
        SDL_PauseAudioDevice(deviceID_, 1);
}

void Audio::SetMasterGain(const String& type, float gain)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A gain of 1.5 is stored as 1. The mixer looks gains up on each mix, so a change is heard
    // from the next one on.
    masterGain_[StringHash(type)] = std::clamp(gain, 0.0f, 1.0f);
}

// Gives the type's own gain without the "Master" factor; a type that was never set counts as 1.
float Audio::GetMasterGain(const String& type) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = masterGain_.find(StringHash(type));
    return it != masterGain_.end() ? it->second : 1.0f;
}

// Does not lock, because MixOutput calls it with the mutex held. With "Master" at 0.5 and "Music"
// at 0.4, music gets 0.2; a type without a gain gets 0.5. "Master" itself returns early so that
// its gain is not applied twice.
float Audio::GetSoundSourceMasterGain(StringHash type) const
{
    auto master = masterGain_.find(SOUND_MASTER_HASH);
    const float masterGain = master != masterGain_.end() ? master->second : 1.0f;
    if (type == SOUND_MASTER_HASH)
        return masterGain;
    auto it = masterGain_.find(type);
    return it != masterGain_.end() ? masterGain * it->second : masterGain;
}

// Types are held in a set, so one resume undoes any number of pauses. Unlike its gain, pausing
// "Master" affects just the sources of that very type.
void Audio::PauseSoundType(const String& type)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pausedTypes_.insert(StringHash(type));
}

void Audio::ResumeSoundType(const String& type)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pausedTypes_.erase(StringHash(type));
}

void Audio::ResumeAll()
{
    std::lock_guard<std::mutex> lock(mutex_);
    pausedTypes_.clear();
}

bool Audio::IsSoundTypePaused(const String& type) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pausedTypes_.count(StringHash(type)) != 0;
}

void Audio::SetListener(SoundListener* listener)
{
    // Held weakly: the listener is not kept alive, and GetListener returns null once it is gone.
    listener_ = listener;
}

SoundListener* Audio::GetListener() const
{
    return listener_.Get();
}

// Works on a copy of the list so that the mutex is free while Stop runs; a Stop that locked it
// would otherwise deadlock.
void Audio::StopSound(Sound* sound)
{
    std::vector<SoundSource*> sources;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sources = sources_;
    }
    for (SoundSource* source : sources)
    {
        if (source->GetSound() == sound)
            source->Stop();
    }
}

// The list holds plain pointers and owns nothing, so a source has to be removed before it is
// destroyed.
void Audio::AddSoundSource(SoundSource* source)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sources_.push_back(source);
}

// Waits for a mix in progress, as MixOutput holds the mutex throughout; once this returns, the
// mixer no longer reaches the source.
void Audio::RemoveSoundSource(SoundSource* source)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

// Needs room in dest for frames times channels samples. Sources are summed as int and clipped once
// at the end: 20000 + 20000 gives 32767, while a third source at -30000 brings the sum back to an
// exact 10000.
void Audio::MixOutput(short* dest, unsigned frames)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const unsigned channels = stereo_ ? 2 : 1;
    const size_t samples = static_cast<size_t>(frames) * channels;
    if (!playing_ || !initialized_)
    {
        // The buffer is written even when nothing plays, since the device outputs whatever it
        // contains.
        std::fill(dest, dest + samples, static_cast<short>(0));
        return;
    }

    mixBuffer_.assign(samples, 0);
    for (SoundSource* source : sources_)
    {
        const StringHash type = source->GetSoundTypeHash();
        if (pausedTypes_.count(type))
            continue;
        source->Mix(mixBuffer_.data(), frames, mixRate_, stereo_, interpolation_, GetSoundSourceMasterGain(type));
    }
    for (size_t i = 0; i < samples; ++i)
        dest[i] = static_cast<short>(std::clamp(mixBuffer_[i], -32768, 32767));
}

void Audio::Update(float timeStep)
{
    std::vector<WeakPtr<SoundSource>> finished;
    std::vector<String> damages;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (SoundSource* source : sources_)
            source->Update(timeStep);
    }

    // MixOutput locks the mutex itself, so this step sits between the two locked blocks.
    if (!deviceID_ && playing_ && initialized_ && timeStep > 0.0f)
    {
        // At 11025 Hz and 60 updates a second, 183.75 frames fall due each time: 183, 184, 184 and
        // 184 are mixed, 735 in all, so the carried fraction keeps the mixer from falling behind.
        pendingFrames_ += static_cast<double>(timeStep) * mixRate_;
        const unsigned frames = static_cast<unsigned>(pendingFrames_);
        pendingFrames_ -= frames;
        silentOutput_.resize(static_cast<size_t>(frames) * (stereo_ ? 2 : 1));
        MixOutput(silentOutput_.data(), frames);
    }

    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Comes after the mix, so a sound that ended in it is reported in the same update.
        for (SoundSource* source : sources_)
        {
            if (source->TakeFinished())
                finished.emplace_back(source);
            String damage = source->TakeStreamDamage();
            if (!damage.Empty())
                damages.push_back((source->GetSound() ? source->GetSound()->GetName() : String("a sound")) + ": " + damage);
        }
    }
    // Logged outside the lock: a log handler may well call back into the audio.
    for (const String& damage : damages)
        URHO3D_LOGWARNING("Sound " + damage + "; it plays up to there");

    // Handlers and removals may destroy sources, so each is checked again before use.
    for (const WeakPtr<SoundSource>& weak : finished)
    {
        SoundSource* source = weak.Get();
        if (!source)
            continue;
        // Keeps the source alive through its own event and removal, whatever the handler does.
        SharedPtr<SoundSource> hold(source);
        if (Node* node = source->GetNode())
        {
            // A scene may be owned outside reference counting (a std::shared_ptr or a member), so a
            // strong reference here could delete it; a weak one tells whether a handler did.
            WeakPtr<Node> weakNode(node);
            VariantMap& eventData = node->GetEventDataMap();
            eventData[SoundFinished::P_NODE] = node;
            eventData[SoundFinished::P_SOUNDSOURCE] = source;
            eventData[SoundFinished::P_SOUND] = source->GetSound();
            node->SendEvent(E_SOUNDFINISHED, eventData);

            // A handler may have started the source again; removing it now would cut off the new
            // sound.
            if (weakNode.Expired() || source->IsPlaying())
                continue;
            switch (source->GetAutoRemoveMode())
            {
            case REMOVE_COMPONENT:
                source->Remove();
                break;
            case REMOVE_NODE:
                // If this destroys other sources in the finished list, their weak pointers turn
                // null and the loop skips them.
                node->Remove();
                break;
            case REMOVE_DISABLED:
                break;
            }
        }
    }
}

void Audio::HandleRenderUpdate(StringHash, VariantMap& eventData)
{
    Update(eventData[RenderUpdate::P_TIMESTEP].GetFloat());
}

void RegisterAudioLibrary(Context* context)
{
    Sound::RegisterObject(context);
    SoundSource::RegisterObject(context);
    SoundSource3D::RegisterObject(context);
    SoundListener::RegisterObject(context);
}

}
