#pragma once

#include "engine/audio/AudioDefs.h"
#include "engine/scene/Component.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Urho3D
{

class Audio;
class OggVorbisStream;
class Sound;

/// Plays one sound at a time through the Audio subsystem. The source registers with the subsystem
/// when it is created, so it plays wherever it is attached (the scene node itself too). Without an
/// Audio subsystem nothing plays and IsPlaying stays false.
class SoundSource : public Component
{
    URHO3D_OBJECT(SoundSource, Component);

public:
    explicit SoundSource(Context* context);
    ~SoundSource() override;

    static void RegisterObject(Context* context);

    /// Starts the sound from its beginning at its own frequency, also when it was already playing.
    void Play(Sound* sound);
    void Play(Sound* sound, float frequency);
    void Play(Sound* sound, float frequency, float gain);
    void Play(Sound* sound, float frequency, float gain, float panning);
    void Stop();
    /// Seconds from the start of the sound; past its end clamps there.
    void Seek(float seconds);

    /// A type without a master gain of its own is scaled by "Master" only.
    void SetSoundType(const String& type);
    /// Playback rate in frames per second; the sound's own frequency plays it as recorded.
    void SetFrequency(float frequency);
    /// 0 is silent; above 1 amplifies.
    void SetGain(float gain);
    /// -1 left to 1 right.
    void SetPanning(float panning);
    void SetAttenuation(float attenuation);
    void SetAutoRemoveMode(AutoRemoveMode mode) { autoRemove_ = mode; }

    Sound* GetSound() const;
    const String& GetSoundType() const { return soundType_; }
    StringHash GetSoundTypeHash() const { return soundTypeHash_; }
    float GetFrequency() const { return frequency_; }
    float GetGain() const { return gain_; }
    float GetPanning() const { return panning_; }
    float GetAttenuation() const { return attenuation_; }
    AutoRemoveMode GetAutoRemoveMode() const { return autoRemove_; }
    bool IsPlaying() const;
    float GetTimePosition() const;

    /// Per-frame work on the main thread, with the mixer locked.
    virtual void Update(float timeStep);
    /// Adds the next frames of the sound into an interleaved buffer and advances; the mixer is locked.
    void Mix(int* dest, unsigned frames, unsigned mixRate, bool stereo, bool interpolation, float typeGain);
    /// Whether the sound ended since the last call; clears the flag. The mixer is locked.
    bool TakeFinished();
    /// Why a sound decoded while playing broke off since the last call, or empty; clears it. The mixer
    /// is locked.
    String TakeStreamDamage();

protected:
    /// Held while changing what the mixer reads; owns nothing without an Audio subsystem.
    std::unique_lock<std::mutex> LockMixer() const;

    WeakPtr<Audio> audio_;
    float frequency_{44100.0f};
    float gain_{1.0f};
    float panning_{};
    float attenuation_{1.0f};

private:
    void PlayLocked(Sound* sound, float frequency);
    /// Mix of a compressed sound, decoded a few blocks ahead of the frames it takes.
    void MixStream(int* dest, unsigned frames, unsigned mixRate, bool stereo, bool interpolation, float typeGain);
    /// Decodes blocks until the frame after last is held, or the sound ends; a looped sound goes on
    /// from its start.
    void DecodeUntil(unsigned long long last);
    void StartStream(unsigned long long frame);

    SharedPtr<Sound> sound_;
    String soundType_;
    StringHash soundTypeHash_;
    /// In frames of the sound, with the fraction the resampling is between.
    double position_{};
    bool playing_{};
    bool finished_{};
    /// The decoder of a compressed sound and what it decoded: frames from streamStart_ on, counted
    /// from the start of play (a looped sound counts on past its length).
    std::unique_ptr<OggVorbisStream> stream_;
    std::vector<short> streamData_;
    unsigned long long streamStart_{};
    bool streamEnded_{};
    String streamDamage_;
    AutoRemoveMode autoRemove_{REMOVE_DISABLED};
};

}
