#pragma once

#include "engine/core/Str.h"

#include <memory>
#include <vector>

namespace Urho3D
{

/// PCM as the mixer takes it: signed samples, interleaved when stereo.
struct DecodedSound
{
    std::vector<unsigned char> data_;
    unsigned frequency_{};
    bool sixteenBit_{true};
    bool stereo_{};
    /// Set when the stream broke off part way: the data holds what came before the break.
    String damage_;
};

/// Most PCM bytes one sound decodes to (about twelve minutes of 16-bit stereo at 44.1 kHz); a
/// longer stream is cut there, so a small hostile file cannot claim gigabytes.
static const unsigned MAX_DECODED_SOUND_BYTES = 128u << 20;

/// Decodes a whole Ogg Vorbis stream to 16-bit PCM; more than two channels keep the first two.
/// False with the reason in error when the headers do not read; a stream that breaks off later
/// keeps the frames before the break and says why in damage_. No audio at all is a valid empty sound.
bool DecodeOggVorbis(const unsigned char* data, unsigned size, DecodedSound& result, String& error);
/// An Ogg Vorbis stream in memory decoded a block at a time, as 16-bit PCM of its first two channels.
/// The memory must outlive the stream.
class OggVorbisStream
{
public:
    OggVorbisStream();
    ~OggVorbisStream();
    OggVorbisStream(const OggVorbisStream&) = delete;
    OggVorbisStream& operator=(const OggVorbisStream&) = delete;

    /// False with the reason in error when the headers do not read.
    bool Open(const unsigned char* data, unsigned size, String& error);
    unsigned GetFrequency() const { return frequency_; }
    bool IsStereo() const { return keptChannels_ == 2; }
    /// Frames the stream says it holds; 0 when it does not say.
    unsigned long long GetTotalFrames() const;
    /// Decodes up to maxFrames frames into dest (interleaved when stereo); 0 at the end of the stream,
    /// or where it breaks off, which GetDamage then names.
    unsigned Decode(short* dest, unsigned maxFrames);
    /// Goes to a frame from the start; false when the stream can not seek there.
    bool Seek(unsigned long long frame);
    const String& GetDamage() const { return damage_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    std::vector<short> buffer_;
    unsigned frequency_{};
    int channels_{};
    unsigned keptChannels_{};
    int link_{-1};
    String damage_;
};

/// Reads an uncompressed 8- or 16-bit, mono or stereo WAV; unsigned 8-bit samples become signed.
bool DecodeWav(const unsigned char* data, unsigned size, DecodedSound& result, String& error);

}
