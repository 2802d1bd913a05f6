#pragma once

#include "engine/audio/AudioDefs.h"
#include "engine/core/Object.h"

#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Urho3D
{

class Sound;
class SoundListener;
class SoundSource;

/// Mixes the registered sound sources into 16-bit output. With an audio device, the device's
/// callback mixes in real time. Without one (headless, or no device could be opened) the mixer runs
/// on the frame's time step instead, so sounds start, end and loop at the same moments either way.
class Audio : public Object
{
    URHO3D_OBJECT(Audio, Object);

public:
    explicit Audio(Context* context);
    ~Audio() override;

    /// Whether SetMode may open a device; off keeps the mixer on frame time.
    void SetDeviceEnabled(bool enable) { deviceEnabled_ = enable; }
    /// Opens the output (falling back to the device-less mixer) and starts it. False only when the
    /// sources could not be mixed at all.
    bool SetMode(int bufferLengthMSec, int mixRate, bool stereo, bool interpolation = true);
    /// Mixes the time step's worth of output when there is no device, and ends, reports and removes
    /// finished sounds. Called on "RenderUpdate".
    void Update(float timeStep);
    bool Play();
    void Stop();
    void SetMasterGain(const String& type, float gain);
    void PauseSoundType(const String& type);
    void ResumeSoundType(const String& type);
    void ResumeAll();
    void SetListener(SoundListener* listener);
    void StopSound(Sound* sound);

    float GetMasterGain(const String& type) const;
    bool IsSoundTypePaused(const String& type) const;
    SoundListener* GetListener() const;
    unsigned GetMixRate() const { return mixRate_; }
    bool IsStereo() const { return stereo_; }
    bool GetInterpolation() const { return interpolation_; }
    /// Bytes of one output frame.
    unsigned GetSampleSize() const { return stereo_ ? 4u : 2u; }
    /// Output frames per device buffer.
    unsigned GetBufferFrames() const { return bufferFrames_; }
    bool IsInitialized() const { return initialized_; }
    bool IsPlaying() const { return playing_; }
    bool HasDevice() const { return deviceID_ != 0; }
    const std::vector<SoundSource*>& GetSoundSources() const { return sources_; }

    /// Master gain of the type times the "Master" gain.
    float GetSoundSourceMasterGain(StringHash type) const;
    /// Mixes the next frames of every playing source into interleaved 16-bit samples, clipped.
    /// The device callback calls it; it can also be called directly to read the mixer's output.
    void MixOutput(short* dest, unsigned frames);

    // Sources register themselves.
    void AddSoundSource(SoundSource* source);
    void RemoveSoundSource(SoundSource* source);
    /// Guards everything the device's callback reads: the source list and the sources' playback state.
    std::mutex& GetMutex() { return mutex_; }

private:
    void Release();
    void HandleRenderUpdate(StringHash eventType, VariantMap& eventData);

    mutable std::mutex mutex_;
    std::vector<SoundSource*> sources_;
    std::unordered_map<StringHash, float> masterGain_;
    std::unordered_set<StringHash> pausedTypes_;
    WeakPtr<SoundListener> listener_;
    std::vector<int> mixBuffer_;
    std::vector<short> silentOutput_;
    /// Output frames owed to the device-less mixer, with the fraction of a frame carried over.
    double pendingFrames_{};
    unsigned deviceID_{};
    unsigned mixRate_{44100};
    unsigned bufferFrames_{};
    bool stereo_{true};
    bool interpolation_{true};
    bool initialized_{};
    bool playing_{};
    bool deviceEnabled_{true};
    bool sdlAudioInitialized_{};
};

void RegisterAudioLibrary(Context* context);

}
