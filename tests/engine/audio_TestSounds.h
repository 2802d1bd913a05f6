/*
 * Builds complete WAV and Ogg Vorbis files in memory from a sample function, so audio tests need
 * no sound files. MakeWav writes the header and the samples itself through PutLE. MakeOgg runs the
 * libvorbis encoder and hands its packets to OggWriter, which wraps them in pages with checksums.
 * Sine gives a tone to use inside a sample function.
 */
#pragma once

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

/// Sounds made in memory for the audio tests: a sample function gives each channel of each frame
/// in [-1, 1].
using SampleFunction = std::function<float(unsigned frame, unsigned channel)>;

// Appends the lowest bytes of value, least significant first, whatever the byte order of the
// machine: 44100 (0xAC44) in 4 bytes becomes 44 AC 00 00. Bytes must not exceed 4, as a shift by
// 32 or more is undefined.
inline void PutLE(std::vector<unsigned char>& out, unsigned value, unsigned bytes)
{
    for (unsigned i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

inline std::vector<unsigned char> MakeWav(unsigned frequency, unsigned channels, unsigned bits, unsigned frames,
    const SampleFunction& sample)
{
    // 100 frames of 16-bit stereo take 100 * 2 * 16 / 8 = 400 bytes.
    const unsigned dataSize = frames * channels * bits / 8;
    std::vector<unsigned char> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the fmt chunk and 8 for the
    // data chunk's header make 36, plus the samples.
    PutLE(out, 36 + dataSize, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(out, 16, 4);
    // Format 1 is plain PCM.
    PutLE(out, 1, 2);
    PutLE(out, channels, 2);
    PutLE(out, frequency, 4);
    PutLE(out, frequency * channels * bits / 8, 4);
    PutLE(out, channels * bits / 8, 2);
    PutLE(out, bits, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLE(out, dataSize, 4);
    for (unsigned frame = 0; frame < frames; ++frame)
    {
        for (unsigned channel = 0; channel < channels; ++channel)
        {
            // Channels are interleaved. 16-bit samples are signed, so -1 becomes -32767 and is
            // stored as 0x8001. Other depths take the 8-bit path, which is unsigned around 128: -1
            // gives 1, 0 gives 128 and 1 gives 255.
            const float value = sample(frame, channel);
            if (bits == 16)
                PutLE(out, static_cast<unsigned>(static_cast<int>(std::lround(value * 32767.0f))) & 0xffffu, 2);
            else
                out.push_back(static_cast<unsigned char>(std::lround(value * 127.0f) + 128));
        }
    }
    return out;
}

/// Frames one packet per Ogg page. The engine links libvorbis but not libogg itself, so the test
/// does the framing that libogg would.
class OggWriter
{
public:
    // Builds the page in a local buffer because its checksum covers the whole page. The segment
    // count has to fit in one byte, so a packet may have at most 65024 bytes.
    void Write(const ogg_packet& packet)
    {
        std::vector<unsigned char> page = {'O', 'g', 'g', 'S', 0};
        // 0x02 marks the first page of the stream and 0x04 the last.
        page.push_back(static_cast<unsigned char>((packet.b_o_s ? 0x02 : 0) | (packet.e_o_s ? 0x04 : 0)));
        PutLE(page, static_cast<unsigned>(static_cast<unsigned long long>(packet.granulepos) & 0xffffffffu), 4);
        PutLE(page, static_cast<unsigned>(static_cast<unsigned long long>(packet.granulepos) >> 32), 4);
        // A fixed serial number puts all pages in one logical stream, and the running sequence
        // number lets a reader notice lost pages.
        PutLE(page, 1, 4);
        PutLE(page, sequence_++, 4);
        const size_t crcOffset = page.size();
        // The checksum is computed with its own field set to zero and written in afterwards.
        PutLE(page, 0, 4);
        const unsigned size = static_cast<unsigned>(packet.bytes);
        // Sizes are stored as a run of 255s and a last value below 255 that ends the packet: 600
        // bytes give 255, 255, 90. An exact multiple such as 510 needs the closing 0.
        page.push_back(static_cast<unsigned char>(size / 255 + 1));
        for (unsigned i = 0; i < size / 255; ++i)
            page.push_back(255);
        page.push_back(static_cast<unsigned char>(size % 255));
        page.insert(page.end(), packet.packet, packet.packet + size);

        // Ogg's CRC starts at 0, takes the highest bit first and is not inverted at the end, so
        // the usual zlib CRC-32 would not match.
        unsigned crc = 0;
        for (unsigned char byte : page)
        {
            crc ^= static_cast<unsigned>(byte) << 24;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
        }
        for (unsigned i = 0; i < 4; ++i)
            page[crcOffset + i] = static_cast<unsigned char>(crc >> (8 * i));
        data_.insert(data_.end(), page.begin(), page.end());
    }

    std::vector<unsigned char> data_;

private:
    unsigned sequence_{};
};

inline std::vector<unsigned char> MakeOgg(unsigned frequency, unsigned channels, unsigned frames,
    const SampleFunction& sample)
{
    OggWriter writer;
    vorbis_info info;
    vorbis_info_init(&info);
    // Settings the encoder refuses give an empty result, which callers can test for.
    if (vorbis_encode_init_vbr(&info, static_cast<long>(channels), static_cast<long>(frequency), 0.5f) != 0)
    {
        vorbis_info_clear(&info);
        return writer.data_;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);

    ogg_packet header;
    ogg_packet headerComment;
    ogg_packet headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    // A decoder needs the three header packets in this order before the first audio packet.
    writer.Write(header);
    writer.Write(headerComment);
    writer.Write(headerCode);

    // The encoder takes floats with one array per channel, not interleaved as in the WAV data.
    float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(frames));
    for (unsigned channel = 0; channel < channels; ++channel)
    {
        for (unsigned frame = 0; frame < frames; ++frame)
            buffer[channel][frame] = sample(frame, channel);
    }
    vorbis_analysis_wrote(&dsp, static_cast<int>(frames));
    // Writing zero frames marks the end of the input, which lets the encoder flush its last blocks
    // and flag the final packet.
    vorbis_analysis_wrote(&dsp, 0);

    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1)
    {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet))
            writer.Write(packet);
    }

    // Cleared in reverse order of setup, since the block depends on the dsp state and the dsp
    // state on info.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return writer.data_;
}

// Computed in double so that high frame numbers keep their phase. At 44100 Hz a 441 Hz tone
// repeats after 100 frames and peaks at frame 25.
inline float Sine(unsigned frame, unsigned frequency, float hz)
{
    return static_cast<float>(std::sin(2.0 * 3.14159265358979 * hz * frame / frequency));
}
