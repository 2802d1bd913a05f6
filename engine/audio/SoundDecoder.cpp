#include "engine/audio/SoundDecoder.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace Urho3D
{

namespace
{

unsigned ReadLE(const unsigned char* bytes, unsigned count)
{
    unsigned value = 0;
    for (unsigned i = 0; i < count; ++i)
        value |= static_cast<unsigned>(bytes[i]) << (8 * i);
    return value;
}

}

bool DecodeOggVorbis(const unsigned char* data, unsigned size, DecodedSound& result, String& error)
{
    if (size > static_cast<unsigned>(INT_MAX))
    {
        error = "file too large";
        return false;
    }
    int channels = 0;
    int sampleRate = 0;
    short* output = nullptr;
    const int frames = stb_vorbis_decode_memory(data, static_cast<int>(size), &channels, &sampleRate, &output);
    if (frames < 0 || !output || channels < 1 || sampleRate <= 0)
    {
        std::free(output);
        error = "not a valid Ogg Vorbis stream";
        return false;
    }

    const unsigned keptChannels = channels >= 2 ? 2 : 1;
    result.data_.resize(static_cast<size_t>(frames) * keptChannels * sizeof(short));
    if (static_cast<unsigned>(channels) == keptChannels)
        std::memcpy(result.data_.data(), output, result.data_.size());
    else
    {
        short* dest = reinterpret_cast<short*>(result.data_.data());
        for (int frame = 0; frame < frames; ++frame)
        {
            dest[frame * 2] = output[frame * channels];
            dest[frame * 2 + 1] = output[frame * channels + 1];
        }
    }
    std::free(output);
    result.frequency_ = static_cast<unsigned>(sampleRate);
    result.sixteenBit_ = true;
    result.stereo_ = keptChannels == 2;
    return true;
}

bool DecodeWav(const unsigned char* data, unsigned size, DecodedSound& result, String& error)
{
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    {
        error = "not a RIFF WAVE file";
        return false;
    }

    bool haveFormat = false;
    unsigned channels = 0;
    unsigned bits = 0;
    unsigned offset = 12;
    while (offset + 8 <= size)
    {
        const unsigned chunkSize = ReadLE(data + offset + 4, 4);
        const unsigned char* chunk = data + offset + 8;
        const unsigned available = size - offset - 8;
        if (std::memcmp(data + offset, "fmt ", 4) == 0)
        {
            if (chunkSize < 16 || available < 16)
            {
                error = "truncated format chunk";
                return false;
            }
            const unsigned format = ReadLE(chunk, 2);
            channels = ReadLE(chunk + 2, 2);
            result.frequency_ = ReadLE(chunk + 4, 4);
            bits = ReadLE(chunk + 14, 2);
            if (format != 1)
            {
                error = "compressed WAV data is not supported";
                return false;
            }
            if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || result.frequency_ == 0)
            {
                error = "only 8- or 16-bit mono or stereo WAV data is supported";
                return false;
            }
            haveFormat = true;
        }
        else if (std::memcmp(data + offset, "data", 4) == 0)
        {
            if (!haveFormat)
            {
                error = "data chunk before the format chunk";
                return false;
            }
            // A truncated file keeps the whole frames it has.
            const unsigned frameSize = channels * bits / 8;
            unsigned dataSize = chunkSize < available ? chunkSize : available;
            dataSize -= dataSize % frameSize;
            result.data_.assign(chunk, chunk + dataSize);
            if (bits == 8)
            {
                for (unsigned char& sample : result.data_)
                    sample = static_cast<unsigned char>(sample ^ 0x80);
            }
            result.sixteenBit_ = bits == 16;
            result.stereo_ = channels == 2;
            return true;
        }
        // Chunks are padded to an even size.
        const unsigned long long next = static_cast<unsigned long long>(offset) + 8 + chunkSize + (chunkSize & 1);
        if (next > size)
            break;
        offset = static_cast<unsigned>(next);
    }
    error = "no data chunk";
    return false;
}

}
