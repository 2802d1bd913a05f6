/*
 * Resamples one sound into the mixer's integer buffer and lets other code steer it while it plays.
 * Play, Stop, Seek and the setters change shared state under the Audio mutex; Mix and TakeFinished
 * take no lock because their caller already holds it. The position counts frames of the sound, not
 * of the output, and moves by playback rate over mix rate. When an unlooped sound runs out, Mix
 * clears the playing flag and raises the finished flag, which TakeFinished then reports once.
 */
#include "engine/audio/SoundSource.h"

#include "engine/audio/Audio.h"
#include "engine/audio/Sound.h"
#include "engine/core/Context.h"

#include <algorithm>
#include <cmath>

namespace Urho3D
{

namespace
{

// Highest playback rate: far above any recording, low enough that stepping through a sound stays sane.
const float MAX_FREQUENCY = 535232.0f;

}

SoundSource::SoundSource(Context* context) :
    Component(context),
    soundType_(SOUND_EFFECT),
    soundTypeHash_(SOUND_EFFECT)
{
    // Registration comes after the members are initialised: once the source is known to Audio it
    // may be mixed, and with playing_ still false Mix returns at once.
    Audio* audio = GetSubsystem<Audio>();
    audio_ = audio;
    if (audio)
        audio->AddSoundSource(this);
}

SoundSource::~SoundSource()
{
    // audio_ is a weak pointer, so a source that outlives the subsystem finds null here and has
    // nothing to unregister from.
    if (Audio* audio = audio_.Get())
        audio->RemoveSoundSource(this);
}

void SoundSource::RegisterObject(Context* context)
{
    context->RegisterFactory<SoundSource>();
}

void SoundSource::Play(Sound* sound)
{
    // A null sound has no rate of its own, so the current one is kept; PlayLocked then leaves the
    // source not playing.
    Play(sound, sound ? static_cast<float>(sound->GetFrequency()) : frequency_);
}

void SoundSource::Play(Sound* sound, float frequency)
{
    Audio* audio = audio_.Get();
    if (!audio)
        return;
    std::lock_guard<std::mutex> lock(audio->GetMutex());
    PlayLocked(sound, frequency);
}

void SoundSource::Play(Sound* sound, float frequency, float gain)
{
    // SetGain locks the mixer and lets go again before Play locks it. Holding the mutex across
    // both calls would deadlock, as std::mutex is not recursive.
    SetGain(gain);
    Play(sound, frequency);
}

void SoundSource::Play(Sound* sound, float frequency, float gain, float panning)
{
    SetGain(gain);
    SetPanning(panning);
    Play(sound, frequency);
}

// The caller holds the mixer mutex. Clearing finished_ drops an end that was not collected yet, so
// a restarted sound is not taken for one that has just ended.
void SoundSource::PlayLocked(Sound* sound, float frequency)
{
    sound_ = sound;
    frequency_ = std::clamp(frequency, 0.0f, MAX_FREQUENCY);
    position_ = 0.0;
    playing_ = sound != nullptr;
    finished_ = false;
}

void SoundSource::Stop()
{
    Audio* audio = audio_.Get();
    if (!audio)
        return;
    std::lock_guard<std::mutex> lock(audio->GetMutex());
    sound_.Reset();
    playing_ = false;
    finished_ = false;
    position_ = 0.0;
}

void SoundSource::Seek(float seconds)
{
    Audio* audio = audio_.Get();
    if (!audio)
        return;
    std::lock_guard<std::mutex> lock(audio->GetMutex());
    if (!sound_)
        return;
    // Uses the sound's own rate, not the playback rate: 2 seconds into a 44100 Hz sound is frame
    // 88200. The end itself is allowed, and the next Mix then finishes the sound or wraps it if
    // looped. Seeking does not start a stopped source.
    const double frames = sound_->GetNumFrames();
    position_ = std::clamp(static_cast<double>(seconds) * sound_->GetFrequency(), 0.0, frames);
}

void SoundSource::SetSoundType(const String& type)
{
    // The master type is reserved for scaling every source.
    if (type == SOUND_MASTER)
        return;
    // The name and its hash change under one lock, so code holding the mutex sees a matching pair.
    std::unique_lock<std::mutex> lock = LockMixer();
    soundType_ = type;
    soundTypeHash_ = StringHash(type);
}

void SoundSource::SetFrequency(float frequency)
{
    std::unique_lock<std::mutex> lock = LockMixer();
    frequency_ = std::clamp(frequency, 0.0f, MAX_FREQUENCY);
}

void SoundSource::SetGain(float gain)
{
    std::unique_lock<std::mutex> lock = LockMixer();
    gain_ = std::max(gain, 0.0f);
}

void SoundSource::SetPanning(float panning)
{
    std::unique_lock<std::mutex> lock = LockMixer();
    panning_ = std::clamp(panning, -1.0f, 1.0f);
}

void SoundSource::SetAttenuation(float attenuation)
{
    std::unique_lock<std::mutex> lock = LockMixer();
    attenuation_ = std::clamp(attenuation, 0.0f, 1.0f);
}

Sound* SoundSource::GetSound() const
{
    return sound_.Get();
}

bool SoundSource::IsPlaying() const
{
    // Takes the mutex itself, so it must not be called from code that already holds it, such as an
    // Update override.
    Audio* audio = audio_.Get();
    if (!audio)
        return false;
    std::lock_guard<std::mutex> lock(audio->GetMutex());
    return playing_;
}

float SoundSource::GetTimePosition() const
{
    Audio* audio = audio_.Get();
    if (!audio)
        return 0.0f;
    std::lock_guard<std::mutex> lock(audio->GetMutex());
    // A rate of zero would divide by zero below.
    if (!sound_ || !sound_->GetFrequency())
        return 0.0f;
    return static_cast<float>(position_ / sound_->GetFrequency());
}

std::unique_lock<std::mutex> SoundSource::LockMixer() const
{
    Audio* audio = audio_.Get();
    // Without Audio the returned lock owns no mutex, so the setters still store their values.
    return audio ? std::unique_lock<std::mutex>(audio->GetMutex()) : std::unique_lock<std::mutex>();
}

void SoundSource::Update(float)
{
}

bool SoundSource::TakeFinished()
{
    // Reading and clearing belong together under the caller's lock; otherwise an end raised by Mix
    // in between would be lost.
    const bool finished = finished_;
    finished_ = false;
    return finished;
}

// Adds to dest instead of overwriting it, so several sources can share one buffer, which the
// caller must clear beforehand. It needs room for frames entries, or twice that in stereo.
void SoundSource::Mix(int* dest, unsigned frames, unsigned mixRate, bool stereo, bool interpolation, float typeGain)
{
    if (!playing_ || !sound_ || !mixRate)
        return;
    const Sound& sound = *sound_;
    const unsigned total = sound.GetNumFrames();
    const bool looped = sound.IsLooped();
    // Frames of the sound per output frame: 22050 Hz mixed at 44100 Hz gives 0.5, so two output
    // frames come from one source frame.
    const double step = static_cast<double>(frequency_) / mixRate;
    const float totalGain = gain_ * attenuation_ * typeGain;
    // Panning turns down the far side and never boosts the near one: at 0.5 the left gain is
    // halved and the right stays full.
    const float leftGain = totalGain * std::min(1.0f, 1.0f - panning_);
    const float rightGain = totalGain * std::min(1.0f, 1.0f + panning_);

    for (unsigned i = 0; i < frames; ++i)
    {
        if (position_ >= total)
        {
            if (!looped || !total)
                break;
            // The remainder is used because a large step can pass the end of a short sound several
            // times: 250.5 in a 100-frame loop becomes 50.5.
            position_ = std::fmod(position_, static_cast<double>(total));
        }
        const unsigned frame = static_cast<unsigned>(position_);
        int left = sound.GetSample(frame, 0);
        int right = sound.GetSample(frame, 1);
        if (interpolation)
        {
            // The last frame blends towards frame 0 in a loop and towards itself otherwise, so no
            // sample past the end is read.
            const unsigned next = frame + 1 < total ? frame + 1 : (looped ? 0 : frame);
            const float fraction = static_cast<float>(position_ - frame);
            left += static_cast<int>(static_cast<float>(sound.GetSample(next, 0) - left) * fraction);
            right += static_cast<int>(static_cast<float>(sound.GetSample(next, 1) - right) * fraction);
        }
        if (stereo)
        {
            dest[i * 2] += static_cast<int>(static_cast<float>(left) * leftGain);
            dest[i * 2 + 1] += static_cast<int>(static_cast<float>(right) * rightGain);
        }
        else
            dest[i] += static_cast<int>(static_cast<float>(left + right) * 0.5f * totalGain);
        position_ += step;
    }

    // Ending as soon as the last frame is out keeps IsPlaying exact to the sound's length.
    if (position_ >= total && !looped)
    {
        playing_ = false;
        finished_ = true;
    }
    else if (looped && total && position_ >= total)
        position_ = std::fmod(position_, static_cast<double>(total));
}

}
