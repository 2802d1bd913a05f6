/*
 * Turns a block of interleaved float samples into one Ogg Vorbis file. Three header packets are
 * written first, then the samples go to the encoder in chunks; finished blocks become packets,
 * packets collect into pages, and pages go to disk. The loop ends on the page marked end of
 * stream, not on the last sample. Failure to open the file, set up the encoder or write the data
 * is reported on stderr and returned as false.
 */
#include "tools/sounds/OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace
{

void WritePage(std::ofstream& out, const ogg_page& page)
{
    out.write(reinterpret_cast<const char*>(page.header), page.header_len);
    out.write(reinterpret_cast<const char*>(page.body), page.body_len);
}

}

bool OggWriter::Write(const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate,
    float quality)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
    {
        std::fprintf(stderr, "Could not open %s for writing\n", path.c_str());
        return false;
    }

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, sampleRate, quality) != 0)
    {
        std::fprintf(stderr, "Vorbis encoder refused %d channels at %d Hz for %s\n", channels, sampleRate,
            path.c_str());
        vorbis_info_clear(&info);
        return false;
    }

    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "tollarvik soundgen");
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number keeps the output byte-for-byte reproducible.
    ogg_stream_init(&stream, 0x546f6c6c);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing forces the headers onto pages of their own, since Vorbis audio must begin on a
    // fresh page.
    while (ogg_stream_flush(&stream, &page) != 0)
        WritePage(out, page);

    // Counts whole frames; leftover samples that do not fill one are dropped.
    const long frames = static_cast<long>(interleaved.size() / channels);
    const long chunk = 4096;
    long position = 0;
    bool endOfStream = false;
    while (!endOfStream)
    {
        // Reaches zero once the input is used up: 10000 frames give 4096, 4096, 1808, then 0. The
        // zero-length write below tells the encoder to finish and mark its last packet.
        const long count = std::min(chunk, frames - position);
        if (count > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = interleaved[(position + i) * channels + c];
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            position += count;
        }
        else
            vorbis_analysis_wrote(&dsp, 0);

        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
            {
                ogg_stream_packetin(&stream, &packet);
                // A page comes out when enough packets have gathered or the stream has ended.
                while (!endOfStream && ogg_stream_pageout(&stream, &page) != 0)
                {
                    WritePage(out, page);
                    if (ogg_page_eos(&page))
                        endOfStream = true;
                }
            }
        }
    }

    // The info is cleared last because the encoder state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // Pushes buffered bytes out so that a late write error shows in the check below.
    out.flush();
    if (!out)
    {
        std::fprintf(stderr, "Failed writing %s\n", path.c_str());
        return false;
    }
    return true;
}
