/*
 * Decodes complete in-memory file images into interleaved PCM with at most two channels. Ogg
 * Vorbis goes through libvorbisfile, which reads the image by way of the MemoryStream callbacks;
 * WAV is parsed directly, chunk by chunk. Both decoders return false with an error text when the
 * file can not be used. A Vorbis stream that breaks off later still returns true, with the reason
 * in the result's damage text.
 */
#include "engine/audio/SoundDecoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace Urho3D
{

namespace
{

// Assembles a little-endian number on any host, for counts up to 4. The bytes 44 AC 00 00 in hex
// give 0xAC44, which is 44100.
unsigned ReadLE(const unsigned char* bytes, unsigned count)
{
    unsigned value = 0;
    for (unsigned i = 0; i < count; ++i)
        value |= static_cast<unsigned>(bytes[i]) << (8 * i);
    return value;
}

/// The file image libvorbisfile reads through its callbacks.
struct MemoryStream
{
    const unsigned char* data_;
    size_t size_;
    size_t position_;
};

// Follows fread: it returns whole items rather than bytes, and 0 at the end. With 10 bytes left
// and items of 4 bytes it delivers 2 items. The position never passes the size, so the subtraction
// can not wrap.
size_t StreamRead(void* dest, size_t size, size_t count, void* source)
{
    MemoryStream* stream = static_cast<MemoryStream*>(source);
    if (!size || !count)
        return 0;
    const size_t available = (stream->size_ - stream->position_) / size;
    const size_t items = std::min(count, available);
    if (items)
    {
        std::memcpy(dest, stream->data_ + stream->position_, items * size);
        stream->position_ += items * size;
    }
    return items;
}

int StreamSeek(void* source, ogg_int64_t offset, int whence)
{
    MemoryStream* stream = static_cast<MemoryStream*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(stream->position_);
    else if (whence == SEEK_END)
        base = static_cast<ogg_int64_t>(stream->size_);
    else if (whence != SEEK_SET)
        return -1;
    // Compares against the remaining room instead of adding first, so a huge offset can not
    // overflow. At position 40 of 100 bytes, SEEK_CUR accepts -40 to 60. A refused seek leaves the
    // position unchanged.
    if (offset < -base || offset > static_cast<ogg_int64_t>(stream->size_) - base)
        return -1;
    stream->position_ = static_cast<size_t>(base + offset);
    return 0;
}

// libvorbisfile uses this together with the seek callback to find the length of the stream.
long StreamTell(void* source)
{
    return static_cast<long>(static_cast<MemoryStream*>(source)->position_);
}

String VorbisError(long code)
{
    switch (code)
    {
    case OV_ENOTVORBIS: return "not Ogg Vorbis data";
    case OV_EVERSION: return "unsupported Vorbis version";
    case OV_EBADHEADER: return "damaged Vorbis header";
    case OV_EFAULT: return "internal decoder fault";
    case OV_HOLE: return "damaged or missing data";
    case OV_EBADLINK: return "damaged stream link";
    case OV_EREAD: return "read error";
    default: return "damaged stream";
    }
}

/// Closes the decoder on every way out.
struct VorbisFile
{
    OggVorbis_File file_;
    // Set only after a successful open, so the destructor does not clear a file that never opened.
    bool open_{};
    ~VorbisFile()
    {
        if (open_)
            ov_clear(&file_);
    }
};

}

bool DecodeOggVorbis(const unsigned char* data, unsigned size, DecodedSound& result, String& error)
{
    MemoryStream stream{data, size, 0};
    // There is no close callback because the bytes belong to the caller.
    const ov_callbacks callbacks{StreamRead, StreamSeek, nullptr, StreamTell};
    VorbisFile vorbis;
    const int opened = ov_open_callbacks(&stream, &vorbis.file_, nullptr, 0, callbacks);
    if (opened < 0)
    {
        error = VorbisError(opened);
        return false;
    }
    vorbis.open_ = true;
    const vorbis_info* info = ov_info(&vorbis.file_, -1);
    if (!info || info->channels < 1 || info->rate < 1 || info->rate > INT_MAX)
    {
        error = "invalid channel count or sample rate";
        return false;
    }
    const int channels = info->channels;
    const long rate = info->rate;
    // Sources with more than two channels keep their first two; the others are dropped, not mixed
    // in.
    const unsigned keptChannels = channels >= 2 ? 2 : 1;
    const unsigned keptFrameSize = keptChannels * sizeof(short);

    result.data_.clear();
    result.frequency_ = static_cast<unsigned>(rate);
    result.sixteenBit_ = true;
    result.stereo_ = keptChannels == 2;

    std::vector<short> buffer(4096 * static_cast<size_t>(channels));
    int link = -1;
    for (;;)
    {
        int section = 0;
        // Asks for little-endian, two-byte, signed samples. One call may return less than the
        // buffer holds, so everything below relies on the returned byte count, and the loop goes
        // on until it is 0.
        const long read = ov_read(&vorbis.file_, reinterpret_cast<char*>(buffer.data()),
            static_cast<int>(buffer.size() * sizeof(short)), 0, 2, 1, &section);
        if (read == 0)
            break;
        // Decoding stops at the first problem, and the samples gathered so far stay in the result.
        if (read < 0)
        {
            result.damage_ = VorbisError(read);
            break;
        }
        if (section != link)
        {
            // A chained stream may change its format between links; the sound keeps one format.
            const vorbis_info* linkInfo = ov_info(&vorbis.file_, section);
            // The first block only records its link, since the format was already taken from the
            // opened file. Later links must match it, because one sound has a single rate and
            // channel count.
            if (link >= 0 && (!linkInfo || linkInfo->channels != channels || linkInfo->rate != rate))
            {
                result.damage_ = "a chained stream changes its format";
                break;
            }
            link = section;
        }
        const size_t frames = static_cast<size_t>(read) / (sizeof(short) * static_cast<size_t>(channels));
        const size_t oldSize = result.data_.size();
        // Tested before growing, so the result stays within the limit. The block that would cross
        // it is dropped whole.
        if (oldSize + frames * keptFrameSize > MAX_DECODED_SOUND_BYTES)
        {
            result.damage_ = "too long, cut after " + String(MAX_DECODED_SOUND_BYTES >> 20) + " MiB of samples";
            break;
        }
        result.data_.resize(oldSize + frames * keptFrameSize);
        // The address is taken after the resize, which may have moved the data.
        short* dest = reinterpret_cast<short*>(result.data_.data() + oldSize);
        if (static_cast<unsigned>(channels) == keptChannels)
            std::memcpy(dest, buffer.data(), frames * keptFrameSize);
        else
        {
            // Steps through the source by its full channel count: with 6 channels, frame 2 comes
            // from samples 12 and 13.
            for (size_t frame = 0; frame < frames; ++frame)
            {
                dest[frame * 2] = buffer[frame * channels];
                dest[frame * 2 + 1] = buffer[frame * channels + 1];
            }
        }
    }
    return true;
}

bool DecodeWav(const unsigned char* data, unsigned size, DecodedSound& result, String& error)
{
    // The size test comes first, since the comparisons read up to byte 12.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    {
        error = "not a RIFF WAVE file";
        return false;
    }

    bool haveFormat = false;
    unsigned channels = 0;
    unsigned bits = 0;
    unsigned offset = 12;
    // Each pass needs a complete 8-byte chunk header, which also keeps the available count below
    // from wrapping.
    while (offset + 8 <= size)
    {
        const unsigned chunkSize = ReadLE(data + offset + 4, 4);
        const unsigned char* chunk = data + offset + 8;
        const unsigned available = size - offset - 8;
        if (std::memcmp(data + offset, "fmt ", 4) == 0)
        {
            // The fields read below end at byte 16. Both the stated size and the bytes really
            // present have to cover them.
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
            // These limits also guarantee a frame size of 1, 2 or 4 bytes, so the remainder taken
            // in the data chunk never divides by zero.
            if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || result.frequency_ == 0)
            {
                error = "only 8- or 16-bit mono or stereo WAV data is supported";
                return false;
            }
            haveFormat = true;
        }
        else if (std::memcmp(data + offset, "data", 4) == 0)
        {
            // Channels and bits are needed to cut the data into whole frames.
            if (!haveFormat)
            {
                error = "data chunk before the format chunk";
                return false;
            }
            // A truncated file keeps the whole frames it has.
            const unsigned frameSize = channels * bits / 8;
            // With 16-bit stereo, a chunk that states 1000 bytes but has 503 left is cut to 503
            // and then to 500, which is 125 frames.
            unsigned dataSize = chunkSize < available ? chunkSize : available;
            dataSize -= dataSize % frameSize;
            result.data_.assign(chunk, chunk + dataSize);
            if (bits == 8)
            {
                // 8-bit WAV samples are unsigned with silence at 128. Flipping the top bit makes
                // them signed: 128 becomes 0, 255 becomes 127 and 0 becomes -128.
                for (unsigned char& sample : result.data_)
                    sample = static_cast<unsigned char>(sample ^ 0x80);
            }
            result.sixteenBit_ = bits == 16;
            result.stereo_ = channels == 2;
            // The first data chunk ends the parsing, so whatever follows it is ignored.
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
