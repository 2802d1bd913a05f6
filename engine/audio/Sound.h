#pragma once

#include "engine/resource/Resource.h"

#include <cstring>
#include <vector>

namespace Urho3D
{

struct DecodedSound;

/// A sound held fully in memory as PCM: loaded from Ogg Vorbis or WAV, or given in code.
/// 8-bit data is kept signed.
class Sound : public Resource
{
    URHO3D_OBJECT(Sound, Resource);

public:
    explicit Sound(Context* context);
    ~Sound() override;

    static void RegisterObject(Context* context);

    /// Recognises the format by its header ("OggS" or "RIFF"/"WAVE"), then reads "<name>.xml" beside
    /// the file when there is one.
    bool BeginLoad(Deserializer& source) override;
    bool LoadOggVorbis(Deserializer& source);
    bool LoadWav(Deserializer& source);
    /// Signed PCM, interleaved left/right when stereo.
    void SetData(const void* data, unsigned dataSize);
    void SetFormat(unsigned frequency, bool sixteenBit, bool stereo);
    void SetLooped(bool enable) { looped_ = enable; }

    /// Seconds.
    float GetLength() const;
    unsigned GetFrequency() const { return frequency_; }
    bool IsLooped() const { return looped_; }
    bool IsSixteenBit() const { return sixteenBit_; }
    bool IsStereo() const { return stereo_; }
    /// Bytes of one frame (all channels).
    unsigned GetSampleSize() const;
    unsigned GetNumFrames() const;
    const std::vector<unsigned char>& GetData() const { return data_; }
    unsigned GetDataSize() const { return static_cast<unsigned>(data_.size()); }

    /// One channel of one frame scaled to 16 bits; channel 1 of a mono sound reads channel 0.
    int GetSample(unsigned frame, unsigned channel) const
    {
        const unsigned index = stereo_ ? frame * 2 + (channel & 1) : frame;
        if (sixteenBit_)
        {
            short value;
            std::memcpy(&value, data_.data() + index * 2, sizeof value);
            return value;
        }
        return static_cast<int>(static_cast<signed char>(data_[index])) * 256;
    }

private:
    using Decoder = bool (*)(const unsigned char* data, unsigned size, DecodedSound& result, String& error);

    bool LoadDecoded(Deserializer& source, Decoder decode);
    void LoadParameters();

    std::vector<unsigned char> data_;
    unsigned frequency_{44100};
    bool sixteenBit_{true};
    bool stereo_{};
    bool looped_{};
};

}
