#pragma once

#include "engine/core/Str.h"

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
};

/// Decodes a whole Ogg Vorbis stream to 16-bit PCM; more than two channels keep the first two.
/// False with the reason in error.
bool DecodeOggVorbis(const unsigned char* data, unsigned size, DecodedSound& result, String& error);
/// Reads an uncompressed 8- or 16-bit, mono or stereo WAV; unsigned 8-bit samples become signed.
bool DecodeWav(const unsigned char* data, unsigned size, DecodedSound& result, String& error);

}
