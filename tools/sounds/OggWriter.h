#pragma once

#include <string>
#include <vector>

/// Encodes interleaved float samples (-1..1) as an Ogg Vorbis file.
class OggWriter
{
public:
    /// `quality` is libvorbis' VBR quality, -0.1 .. 1.
    static bool Write(const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate,
        float quality = 0.5f);
};
