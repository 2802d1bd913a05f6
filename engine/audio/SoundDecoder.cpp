/*
 * Turns Ogg Vorbis and WAV images held in memory into signed PCM samples. Vorbis data goes through
 * libvorbisfile, which reads the bytes by callbacks over a cursor, and comes out of a stream
 * object block by block. Open has to succeed before frames can be decoded; a decoding error then
 * stops further decoding until a seek or a new open clears it. DecodeOggVorbis runs such a stream
 * to its end and gathers the blocks, while DecodeWav walks the RIFF chunks itself.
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

// Builds the value from the lowest byte up, whatever the host's byte order: 0x44 0xAC gives
// 0xAC44, or 44100. count must be at most 4, as shifting a 32-bit value by 32 is undefined.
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

// Follows fread in copying and counting whole items: with 10 bytes left and a size of 4 it copies
// 8 and returns 2. position_ never passes size_, which keeps the subtraction from wrapping.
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
    // Compares without adding offset to base, so a huge offset cannot overflow. With 100 bytes and
    // the cursor at 40, SEEK_CUR takes -40 to 60; the end itself is a valid position.
    if (offset < -base || offset > static_cast<ogg_int64_t>(stream->size_) - base)
        return -1;
    stream->position_ = static_cast<size_t>(base + offset);
    return 0;
}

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
    // Set after a successful open, as ov_clear must not run on a file_ that was never filled in.
    bool open_{};
    ~VorbisFile()
    {
        if (open_)
            ov_clear(&file_);
    }
};

}

// vorbis_ keeps a pointer to stream_, so both sit at one heap address, and reverse destruction
// order closes the decoder before its source goes.
struct OggVorbisStream::State
{
    MemoryStream stream_{};
    VorbisFile vorbis_;
};

OggVorbisStream::OggVorbisStream() = default;

OggVorbisStream::~OggVorbisStream() = default;

bool OggVorbisStream::Open(const unsigned char* data, unsigned size, String& error)
{
    state_ = std::make_unique<State>();
    state_->stream_ = MemoryStream{data, size, 0};
    const ov_callbacks callbacks{StreamRead, StreamSeek, nullptr, StreamTell};
    const int opened = ov_open_callbacks(&state_->stream_, &state_->vorbis_.file_, nullptr, 0, callbacks);
    if (opened < 0)
    {
        error = VorbisError(opened);
        // With state_ null, Decode and GetTotalFrames give 0 and Seek gives false.
        state_.reset();
        return false;
    }
    state_->vorbis_.open_ = true;
    const vorbis_info* info = ov_info(&state_->vorbis_.file_, -1);
    if (!info || info->channels < 1 || info->rate < 1 || info->rate > INT_MAX)
    {
        error = "invalid channel count or sample rate";
        state_.reset();
        return false;
    }
    channels_ = info->channels;
    frequency_ = static_cast<unsigned>(info->rate);
    keptChannels_ = channels_ >= 2 ? 2 : 1;
    // No link decoded yet, so Decode takes the first one without comparing formats.
    link_ = -1;
    damage_.Clear();
    // Holds 4096 frames with all their channels, since ov_read delivers every one: six channels
    // take 24576 samples.
    buffer_.resize(4096 * static_cast<size_t>(channels_));
    return true;
}

unsigned long long OggVorbisStream::GetTotalFrames() const
{
    if (!state_)
        return 0;
    const ogg_int64_t total = ov_pcm_total(&state_->vorbis_.file_, -1);
    return total > 0 ? static_cast<unsigned long long>(total) : 0;
}

unsigned OggVorbisStream::Decode(short* dest, unsigned maxFrames)
{
    if (!state_ || !damage_.Empty() || !maxFrames)
        return 0;
    const size_t frameBytes = sizeof(short) * static_cast<size_t>(channels_);
    // A byte limit from the smaller of buffer_ and the request: 1024 stereo frames make 4096
    // bytes. ov_read may give less, so callers must go by the returned count.
    const size_t wanted = std::min(buffer_.size() * sizeof(short), static_cast<size_t>(maxFrames) * frameBytes);
    int section = 0;
    const long read = ov_read(&state_->vorbis_.file_, reinterpret_cast<char*>(buffer_.data()), static_cast<int>(wanted),
        0, 2, 1, &section);
    if (read <= 0)
    {
        if (read < 0)
            damage_ = VorbisError(read);
        return 0;
    }
    if (section != link_)
    {
        // A chained stream may change its format between links; the sound keeps one format.
        const vorbis_info* linkInfo = ov_info(&state_->vorbis_.file_, section);
        // Callers size their buffers by the format Open found. The block already read from a
        // differing link is dropped.
        if (link_ >= 0 && (!linkInfo || linkInfo->channels != channels_ || static_cast<unsigned>(linkInfo->rate) != frequency_))
        {
            damage_ = "a chained stream changes its format";
            return 0;
        }
        link_ = section;
    }
    const unsigned frames = static_cast<unsigned>(static_cast<size_t>(read) / frameBytes);
    if (static_cast<unsigned>(channels_) == keptChannels_)
        std::memcpy(dest, buffer_.data(), static_cast<size_t>(frames) * keptChannels_ * sizeof(short));
    else
    {
        // With six channels, frame 1 is read from indices 6 and 7 and goes to dest[2] and dest[3].
        for (unsigned frame = 0; frame < frames; ++frame)
        {
            dest[frame * 2] = buffer_[static_cast<size_t>(frame) * channels_];
            dest[frame * 2 + 1] = buffer_[static_cast<size_t>(frame) * channels_ + 1];
        }
    }
    return frames;
}

bool OggVorbisStream::Seek(unsigned long long frame)
{
    if (!state_)
        return false;
    damage_.Clear();
    return ov_pcm_seek(&state_->vorbis_.file_, static_cast<ogg_int64_t>(frame)) == 0;
}

bool DecodeOggVorbis(const unsigned char* data, unsigned size, DecodedSound& result, String& error)
{
    OggVorbisStream stream;
    if (!stream.Open(data, size, error))
        return false;
    result.data_.clear();
    result.frequency_ = stream.GetFrequency();
    result.sixteenBit_ = true;
    result.stereo_ = stream.IsStereo();
    const unsigned keptFrameSize = (result.stereo_ ? 2u : 1u) * sizeof(short);
    std::vector<short> block(4096 * 2);
    for (;;)
    {
        const unsigned frames = stream.Decode(block.data(), 4096);
        // No frames means the end or a break, and GetDamage is empty for a plain end. Either way
        // the result is true with what was gathered.
        if (!frames)
        {
            result.damage_ = stream.GetDamage();
            break;
        }
        const size_t oldSize = result.data_.size();
        // Checked before growing, so data_ stays within the limit; the block that would cross it
        // is dropped whole.
        if (oldSize + static_cast<size_t>(frames) * keptFrameSize > MAX_DECODED_SOUND_BYTES)
        {
            result.damage_ = "too long, cut after " + String(MAX_DECODED_SOUND_BYTES >> 20) + " MiB of samples";
            break;
        }
        result.data_.resize(oldSize + static_cast<size_t>(frames) * keptFrameSize);
        std::memcpy(result.data_.data() + oldSize, block.data(), static_cast<size_t>(frames) * keptFrameSize);
    }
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
            // Both the declared and the present size must cover the 16 bytes read below. A longer
            // format chunk passes and its extra bytes are skipped.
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
            // These limits also keep frameSize between 1 and 4, so the remainder taken below never
            // divides by zero.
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
                // Flipping the top bit moves the midpoint from 128 to 0: as signed bytes, 0x80
                // becomes 0, 0xFF becomes 127 and 0x00 becomes -128.
                for (unsigned char& sample : result.data_)
                    sample = static_cast<unsigned char>(sample ^ 0x80);
            }
            result.sixteenBit_ = bits == 16;
            result.stereo_ = channels == 2;
            return true;
        }
        // Chunks are padded to an even size.
        const unsigned long long next = static_cast<unsigned long long>(offset) + 8 + chunkSize + (chunkSize & 1);
        // next has 64 bits so that a huge chunkSize cannot wrap it back into the file. A 5-byte
        // chunk moves offset by 14, header and pad byte included.
        if (next > size)
            break;
        offset = static_cast<unsigned>(next);
    }
    error = "no data chunk";
    return false;
}

}
