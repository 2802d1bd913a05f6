/*
 * Plays one sound into an integer mix buffer, resampling by stepping a fractional frame position.
 * The playback controls lock the Audio mutex before changing what the mixer reads, while Mix and
 * the Take methods leave locking to their caller. A sound held whole is sampled directly. A
 * compressed one gets a decoder that fills a buffer ahead of time; each mix takes frames from its
 * front, drops them and tops it up. The end of a sound and decoding errors wait in members until
 * the Take methods hand them over.
 */
#include "engine/audio/SoundSource.h"

#include "engine/audio/Audio.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/core/Context.h"
#include "engine/io/Log.h"

#include <algorithm>
#include <cmath>

namespace Urho3D
{

namespace
{

// Highest playback rate: far above any recording, low enough that stepping through a sound stays sane.
const float MAX_FREQUENCY = 535232.0f;
// Frames decoded in one go, and how many a streamed sound keeps decoded ahead of the mix.
const unsigned STREAM_BLOCK_FRAMES = 1024;
const unsigned STREAM_AHEAD_FRAMES = 4 * STREAM_BLOCK_FRAMES;

/// What one source adds to an output frame: panned into stereo, or both channels' mean in mono.
struct MixGains
{
    // Panning only lowers the side it moves away from: at 0.5 the left gets half the total gain
    // and the right all of it, and at 0 both get all.
    MixGains(float total, float panning) :
        total_(total),
        left_(total * std::min(1.0f, 1.0f - panning)),
        right_(total * std::min(1.0f, 1.0f + panning))
    {
    }

    // Sums stay in int and are not clipped here, so several sources can add up past the 16-bit
    // range.
    void Add(int* dest, unsigned frame, int left, int right, bool stereo) const
    {
        if (stereo)
        {
            dest[frame * 2] += static_cast<int>(static_cast<float>(left) * left_);
            dest[frame * 2 + 1] += static_cast<int>(static_cast<float>(right) * right_);
        }
        else
            dest[frame] += static_cast<int>(static_cast<float>(left + right) * 0.5f * total_);
    }

    float total_;
    float left_;
    float right_;
};

}

SoundSource::SoundSource(Context* context) :
    Component(context),
    soundType_(SOUND_EFFECT),
    soundTypeHash_(SOUND_EFFECT)
{
    // Without the subsystem audio_ stays empty, and Play, Stop and Seek return without doing
    // anything.
    Audio* audio = GetSubsystem<Audio>();
    audio_ = audio;
    if (audio)
        audio->AddSoundSource(this);
}

SoundSource::~SoundSource()
{
    // The mixer may be reading the stream: it goes once the source is out of the mixer's list.
    if (Audio* audio = audio_.Get())
        audio->RemoveSoundSource(this);
}

void SoundSource::RegisterObject(Context* context)
{
    context->RegisterFactory<SoundSource>();
}

void SoundSource::Play(Sound* sound)
{
    // A null sound keeps the last frequency and ends playback, as PlayLocked then clears sound_
    // and playing_.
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
    // The setters lock for themselves, and std::mutex is not recursive, so they must run before
    // Play takes the lock.
    SetGain(gain);
    Play(sound, frequency);
}

void SoundSource::Play(Sound* sound, float frequency, float gain, float panning)
{
    SetGain(gain);
    SetPanning(panning);
    Play(sound, frequency);
}

void SoundSource::PlayLocked(Sound* sound, float frequency)
{
    sound_ = sound;
    frequency_ = std::clamp(frequency, 0.0f, MAX_FREQUENCY);
    position_ = 0.0;
    playing_ = sound != nullptr;
    // Keeps the end of an earlier sound from being reported for this one.
    finished_ = false;
    stream_.reset();
    streamData_.clear();
    if (sound && sound->IsCompressed())
    {
        stream_ = std::make_unique<OggVorbisStream>();
        const std::vector<unsigned char>& data = sound->GetCompressedData();
        String error;
        if (!stream_->Open(data.data(), static_cast<unsigned>(data.size()), error))
        {
            streamDamage_ = error;
            stream_.reset();
            playing_ = false;
            return;
        }
        StartStream(0);
    }
}

void SoundSource::StartStream(unsigned long long frame)
{
    streamData_.clear();
    streamStart_ = frame;
    streamEnded_ = false;
    // Drops the fraction a seek may have left: 1000.7 becomes 1000.
    position_ = static_cast<double>(frame);
    if (frame && !stream_->Seek(frame))
        streamEnded_ = true;
    // Decoded ahead now, so the first mix finds its frames.
    DecodeUntil(frame + STREAM_AHEAD_FRAMES);
}

void SoundSource::DecodeUntil(unsigned long long last)
{
    if (!stream_)
        return;
    const unsigned channels = sound_->IsStereo() ? 2u : 1u;
    bool rewound = false;
    // Goes on until frame last + 1, the neighbour interpolation needs, is held. With streamStart_
    // 0 and last 4096, four full blocks end at 4096, so a fifth is decoded.
    while (!streamEnded_ && streamStart_ + streamData_.size() / channels <= last + 1)
    {
        const size_t oldSize = streamData_.size();
        // Grown by a full block for Decode to write into, then cut to the frames it gave.
        streamData_.resize(oldSize + static_cast<size_t>(STREAM_BLOCK_FRAMES) * channels);
        const unsigned frames = stream_->Decode(streamData_.data() + oldSize, STREAM_BLOCK_FRAMES);
        streamData_.resize(oldSize + static_cast<size_t>(frames) * channels);
        if (frames)
        {
            rewound = false;
            continue;
        }
        // Copied before Seek(0), which clears the decoder's own damage.
        if (!stream_->GetDamage().Empty())
            streamDamage_ = stream_->GetDamage();
        // A looped sound goes on from its start; one that yields nothing even there has ended.
        if (!sound_->IsLooped() || rewound || !stream_->Seek(0))
            streamEnded_ = true;
        // Cleared again once a block arrives, so two empty results in a row end the sound instead
        // of looping here forever.
        rewound = true;
    }
}

void SoundSource::Stop()
{
    Audio* audio = audio_.Get();
    if (!audio)
        return;
    std::lock_guard<std::mutex> lock(audio->GetMutex());
    stream_.reset();
    streamData_.clear();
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
    const double frames = sound_->GetNumFrames();
    // Counted at the sound's own frequency, not the playback rate: 2 seconds at 44100 Hz is frame
    // 88200. playing_ is left alone, so seeking does not restart a sound that has ended.
    position_ = std::clamp(static_cast<double>(seconds) * sound_->GetFrequency(), 0.0, frames);
    if (stream_)
        StartStream(static_cast<unsigned long long>(position_));
}

void SoundSource::SetSoundType(const String& type)
{
    // The master type is reserved for scaling every source.
    if (type == SOUND_MASTER)
        return;
    std::unique_lock<std::mutex> lock = LockMixer();
    soundType_ = type;
    soundTypeHash_ = StringHash(type);
}

void SoundSource::SetFrequency(float frequency)
{
    std::unique_lock<std::mutex> lock = LockMixer();
    // 0 is allowed and holds position_ in place. Play sets the frequency too, replacing a value
    // set earlier.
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
    // Still set after a sound ends by itself; Stop clears it.
    return sound_.Get();
}

bool SoundSource::IsPlaying() const
{
    Audio* audio = audio_.Get();
    if (!audio)
        return false;
    // Locks the mixer, so this must not be called by code that already holds the mutex, such as
    // Update.
    std::lock_guard<std::mutex> lock(audio->GetMutex());
    return playing_;
}

float SoundSource::GetTimePosition() const
{
    Audio* audio = audio_.Get();
    if (!audio)
        return 0.0f;
    std::lock_guard<std::mutex> lock(audio->GetMutex());
    if (!sound_ || !sound_->GetFrequency())
        return 0.0f;
    // A looped stream of 1000 frames at position 2500 is 500 frames in; Mix wraps position_ itself
    // for a sound held whole.
    double position = position_;
    // A streamed loop counts its frames on from the start of play.
    if (stream_ && sound_->GetNumFrames())
        position = std::fmod(position, static_cast<double>(sound_->GetNumFrames()));
    return static_cast<float>(position / sound_->GetFrequency());
}

std::unique_lock<std::mutex> SoundSource::LockMixer() const
{
    Audio* audio = audio_.Get();
    // The lock lasts as long as the returned object, so the caller has to keep it in a variable.
    return audio ? std::unique_lock<std::mutex>(audio->GetMutex()) : std::unique_lock<std::mutex>();
}

void SoundSource::Update(float)
{
}

bool SoundSource::TakeFinished()
{
    // Needs the lock, or an end set by the mixer between the read and the clear would be lost.
    const bool finished = finished_;
    finished_ = false;
    return finished;
}

String SoundSource::TakeStreamDamage()
{
    String damage = streamDamage_;
    streamDamage_.Clear();
    return damage;
}

void SoundSource::MixStream(int* dest, unsigned frames, unsigned mixRate, bool stereo, bool interpolation, float typeGain)
{
    const unsigned channels = sound_->IsStereo() ? 2u : 1u;
    const double step = static_cast<double>(frequency_) / mixRate;
    const MixGains gains(gain_ * attenuation_ * typeGain, panning_);
    // Covers this whole mix and a neighbour frame, as a large step or request can need more than
    // was decoded ahead.
    DecodeUntil(static_cast<unsigned long long>(position_ + step * frames) + 1);

    auto sample = [&](unsigned long long frame, unsigned channel) {
        // Indices are relative to streamStart_, the first frame held. Channel 1 of a mono sound
        // reads channel 0.
        const size_t index = static_cast<size_t>(frame - streamStart_) * channels + (channel < channels ? channel : 0);
        return static_cast<int>(streamData_[index]);
    };
    const unsigned long long end = streamStart_ + streamData_.size() / channels;
    unsigned i = 0;
    for (; i < frames; ++i)
    {
        const unsigned long long frame = static_cast<unsigned long long>(position_);
        if (frame >= end)
            break;
        int left = sample(frame, 0);
        int right = sample(frame, 1);
        // The last held frame has no neighbour and is used as it is. In a looped sound the next
        // pass follows in the buffer, so the join is blended too.
        if (interpolation && frame + 1 < end)
        {
            const float fraction = static_cast<float>(position_ - static_cast<double>(frame));
            left += static_cast<int>(static_cast<float>(sample(frame + 1, 0) - left) * fraction);
            right += static_cast<int>(static_cast<float>(sample(frame + 1, 1) - right) * fraction);
        }
        gains.Add(dest, i, left, right, stereo);
        position_ += step;
    }
    // Ending as soon as the last frame is out, as a sound held whole does.
    if (streamEnded_ && static_cast<unsigned long long>(position_) >= end)
    {
        playing_ = false;
        finished_ = true;
        stream_.reset();
        streamData_.clear();
        return;
    }
    // What was mixed is let go; the next blocks are decoded now, ahead of the next mix.
    const unsigned long long keep = std::min(static_cast<unsigned long long>(position_), end);
    // The frame position_ is in stays, as the next mix starts from it; the cap at end keeps the
    // erase inside the buffer.
    streamData_.erase(streamData_.begin(), streamData_.begin() + static_cast<std::ptrdiff_t>((keep - streamStart_) * channels));
    streamStart_ = keep;
    DecodeUntil(keep + STREAM_AHEAD_FRAMES);
}

void SoundSource::Mix(int* dest, unsigned frames, unsigned mixRate, bool stereo, bool interpolation, float typeGain)
{
    if (!playing_ || !sound_ || !mixRate)
        return;
    if (stream_)
    {
        MixStream(dest, frames, mixRate, stereo, interpolation, typeGain);
        return;
    }
    const Sound& sound = *sound_;
    const unsigned total = sound.GetNumFrames();
    const bool looped = sound.IsLooped();
    // Sound frames per output frame: 22050 Hz into a 44100 Hz mix steps by 0.5.
    const double step = static_cast<double>(frequency_) / mixRate;
    const MixGains gains(gain_ * attenuation_ * typeGain, panning_);

    for (unsigned i = 0; i < frames; ++i)
    {
        if (position_ >= total)
        {
            if (!looped || !total)
                break;
            // The remainder keeps the overshoot, so loops stay in time: 1000.5 in a sound of 1000
            // frames goes on at 0.5. An empty sound has left the loop above, so this never divides
            // by zero.
            position_ = std::fmod(position_, static_cast<double>(total));
        }
        const unsigned frame = static_cast<unsigned>(position_);
        int left = sound.GetSample(frame, 0);
        int right = sound.GetSample(frame, 1);
        if (interpolation)
        {
            // At the last frame a loop blends into frame 0; otherwise the frame blends with itself
            // and stays unchanged.
            const unsigned next = frame + 1 < total ? frame + 1 : (looped ? 0 : frame);
            const float fraction = static_cast<float>(position_ - frame);
            left += static_cast<int>(static_cast<float>(sound.GetSample(next, 0) - left) * fraction);
            right += static_cast<int>(static_cast<float>(sound.GetSample(next, 1) - right) * fraction);
        }
        gains.Add(dest, i, left, right, stereo);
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
