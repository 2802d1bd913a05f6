#include "engine/graphics/ImageDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

// A private copy of stb_image for the formats the reference libraries do not cover: built here so
// it carries our dimension limit and our sanitizer and fuzzing instrumentation.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_PNG
#define STBI_NO_JPEG
#define STBI_NO_HDR
#define STBI_NO_PIC
// Neither is a format of the game's data, and stb_image's readers of both fail under fuzzing: PNM
// headers overflow a signed int on long numbers, PSD's matte removal converts floats out of range.
#define STBI_NO_PNM
#define STBI_NO_PSD
#define STBI_NO_LINEAR
#define STBI_MAX_DIMENSIONS Urho3D::MAX_IMAGE_DIMENSION
#include <stb_image.h>

namespace Urho3D
{

namespace
{

// Ancillary chunks (text, colour profiles) may not claim more than this much memory each.
const png_alloc_size_t MAX_PNG_CHUNK_BYTES = 8u << 20;

// Progressive JPEGs keep every coefficient of the image in memory; more than this is refused.
const long MAX_JPEG_WORK_BYTES = 1024l << 20;

bool DimensionsAllowed(long long width, long long height, String& error)
{
    if (width < 1 || height < 1)
    {
        error = "empty image";
        return false;
    }
    if (width > MAX_IMAGE_DIMENSION || height > MAX_IMAGE_DIMENSION)
    {
        error = "image of " + String(width) + "x" + String(height) + " is larger than " + String(MAX_IMAGE_DIMENSION) +
            " pixels on a side";
        return false;
    }
    return true;
}

struct PngSource
{
    const unsigned char* data_;
    size_t size_;
    size_t position_;
    char message_[128];
};

void PngRead(png_structp png, png_bytep dest, png_size_t length)
{
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size_ - source->position_)
        png_error(png, "file is truncated");
    std::memcpy(dest, source->data_ + source->position_, length);
    source->position_ += length;
}

void PngError(png_structp png, png_const_charp message)
{
    PngSource* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->message_, sizeof source->message_, "%s", message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp)
{
}

// Nothing with a destructor lives in this function: libpng leaves it through longjmp on any error.
bool DecodePng(const unsigned char* data, size_t size, DecodedImage& result, String& error)
{
    PngSource source{data, size, 0, "could not read PNG"};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png)))
    {
        std::free(pixels);
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        error = source.message_;
        return false;
    }
    png_set_read_fn(png, &source, PngRead);
    png_set_user_limits(png, MAX_IMAGE_DIMENSION, MAX_IMAGE_DIMENSION);
    png_set_chunk_malloc_max(png, MAX_PNG_CHUNK_BYTES);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!DimensionsAllowed(width, height, error))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Palettes, low bit depths and transparency chunks all become plain 8-bit channels.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const unsigned channels = png_get_channels(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (channels < 1 || channels > 4 || rowBytes != static_cast<size_t>(width) * channels)
        png_error(png, "unsupported pixel format");

    pixels = static_cast<unsigned char*>(std::malloc(rowBytes * height));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!pixels || !rows)
        png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + y * rowBytes;
    png_read_image(png, rows);
    // Chunks after the pixels (text, time) are not needed, so a damaged tail does not matter.

    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    result.pixels_.reset(pixels);
    result.width_ = static_cast<int>(width);
    result.height_ = static_cast<int>(height);
    result.components_ = channels;
    return true;
}

struct JpegError
{
    jpeg_error_mgr manager_;
    std::jmp_buf jump_;
    char message_[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr info)
{
    JpegError* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message_);
    std::longjmp(error->jump_, 1);
}

[[noreturn]] void JpegFail(JpegError& error, const char* message)
{
    std::snprintf(error.message_, sizeof error.message_, "%s", message);
    std::longjmp(error.jump_, 1);
}

// Warnings pass silently, except the end of the data before the end of the picture: libjpeg would
// make up the rest, so a few bytes could declare, and cost the decoding of, a huge grey image.
void JpegEmitMessage(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        JpegFail(*reinterpret_cast<JpegError*>(info->err), "file is truncated");
}

// As with PNG: libjpeg leaves through longjmp, so nothing here has a destructor.
bool DecodeJpeg(const unsigned char* data, size_t size, DecodedImage& result, String& error)
{
    jpeg_decompress_struct info;
    JpegError jpegError;
    info.err = jpeg_std_error(&jpegError.manager_);
    jpegError.manager_.error_exit = JpegErrorExit;
    jpegError.manager_.emit_message = JpegEmitMessage;
    unsigned char* volatile pixels = nullptr;
    if (setjmp(jpegError.jump_))
    {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        error = jpegError.message_;
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = MAX_JPEG_WORK_BYTES;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (!DimensionsAllowed(info.image_width, info.image_height, error))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&info);
    const unsigned channels = static_cast<unsigned>(info.output_components);
    const size_t rowBytes = static_cast<size_t>(info.output_width) * channels;
    if (channels != 1 && channels != 3)
        JpegFail(jpegError, "unsupported colour space");
    pixels = static_cast<unsigned char*>(std::malloc(rowBytes * info.output_height));
    if (!pixels)
        JpegFail(jpegError, "out of memory");
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = pixels + static_cast<size_t>(info.output_scanline) * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    // What follows the last scanline is not needed; a damaged tail still gives the whole picture.
    result.width_ = static_cast<int>(info.output_width);
    result.height_ = static_cast<int>(info.output_height);
    result.components_ = channels;
    jpeg_destroy_decompress(&info);
    result.pixels_.reset(pixels);
    return true;
}

// The most pixels one byte of each format left to stb_image can stand for: uncompressed BMP (stb_image
// reads no RLE bitmaps) packs 8 at one bit each, TGA run lengths 128 per packet of at least two
// bytes, and GIF's LZW codes a few thousand. A file declaring more than
// its bytes can hold is damaged, and would cost the decoding of pixels it does not have.
long long MaxPixelsPerByte(const unsigned char* data, size_t size)
{
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return 8;
    if (size >= 4 && std::memcmp(data, "GIF8", 4) == 0)
        return 4096;
    return 64;
}

bool DecodeWithStb(const unsigned char* data, size_t size, DecodedImage& result, String& error)
{
    if (size > static_cast<size_t>(INT_MAX))
    {
        error = "file too large";
        return false;
    }
    int width = 0;
    int height = 0;
    int components = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &components))
    {
        error = String(stbi_failure_reason());
        return false;
    }
    if (!DimensionsAllowed(width, height, error))
        return false;
    if (static_cast<long long>(width) * height > static_cast<long long>(size) * MaxPixelsPerByte(data, size))
    {
        error = "file too short for an image of " + String(width) + "x" + String(height);
        return false;
    }
    unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &components, 0);
    if (!pixels)
    {
        error = String(stbi_failure_reason());
        return false;
    }
    result.pixels_.reset(pixels);
    if (!DimensionsAllowed(width, height, error) || components < 1 || components > 4)
    {
        if (error.Empty())
            error = "unsupported pixel format";
        result.pixels_.reset();
        return false;
    }
    result.width_ = width;
    result.height_ = height;
    result.components_ = static_cast<unsigned>(components);
    return true;
}

}

bool DecodeImage(const unsigned char* data, size_t size, DecodedImage& result, String& error)
{
    result = DecodedImage();
    static const unsigned char pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size >= sizeof pngSignature && std::memcmp(data, pngSignature, sizeof pngSignature) == 0)
        return DecodePng(data, size, result, error);
    if (size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff)
        return DecodeJpeg(data, size, result, error);
    return DecodeWithStb(data, size, result, error);
}

}
