#pragma once

#include "engine/resource/Resource.h"

#include <cstring>
#include <vector>

namespace Urho3D
{

struct DecodedSound;

/// A sound loaded from Ogg Vorbis or WAV, or given in code. Held in memory as PCM (8-bit data kept
/// signed), except Ogg Vorbis sounds longer than STREAM_MIN_SECONDS: those keep their compressed data,
/// and each source that plays one decodes it a few blocks ahead of what it mixes.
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
    /// True when the sound keeps compressed data that its sources decode while they play.
    bool IsCompressed() const { return compressed_; }
    const std::vector<unsigned char>& GetCompressedData() const { return compressedData_; }
    unsigned GetFrequency() const { return frequency_; }
    bool IsLooped() const { return looped_; }
    bool IsSixteenBit() const { return sixteenBit_; }
    bool IsStereo() const { return stereo_; }
    /// Bytes of one frame (all channels).
    unsigned GetSampleSize() const;
    unsigned GetNumFrames() const;
    const std::vector<unsigned char>& GetData() const { return data_; }
    unsigned GetDataSize() const { return static_cast<unsigned>(data_.size()); }

    /// One channel of one frame scaled to 16 bits; channel 1 of a mono sound reads channel 0. A
    /// compressed sound holds no frames to read and gives 0.
    int GetSample(unsigned frame, unsigned channel) const
    {
        if (compressed_)
            return 0;
        const unsigned index = stereo_ ? frame * 2 + (channel & 1) : frame;
        if (sixteenBit_)
        {
            short value;
            std::memcpy(&value, data_.data() + index * 2, sizeof value);
            return value;
        }
        return static_cast<int>(static_cast<signed char>(data_[index])) * 256;
    }

    /// Ogg Vorbis sounds at least this long are decoded while they play.
    static constexpr float STREAM_MIN_SECONDS = 10.0f;

private:
    using Decoder = bool (*)(const unsigned char* data, unsigned size, DecodedSound& result, String& error);

    bool LoadDecoded(const String& name, const std::vector<unsigned char>& bytes, Decoder decode);
    void LoadParameters();

    std::vector<unsigned char> data_;
    std::vector<unsigned char> compressedData_;
    unsigned compressedFrames_{};
    bool compressed_{};
    unsigned frequency_{44100};
    bool sixteenBit_{true};
    bool stereo_{};
    bool looped_{};
};

}
