#pragma once

#include "engine/core/Str.h"

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace Urho3D
{

/// The largest width or height an image may have: the largest texture the renderer accepts. A file
/// that declares more is refused before any pixel is decoded.
static const int MAX_IMAGE_DIMENSION = 16384;

/// Releases pixel memory that came from malloc, as the decoders hand it out.
struct FreeDeleter
{
    void operator()(unsigned char* pointer) const { std::free(pointer); }
};

using PixelBuffer = std::unique_ptr<unsigned char[], FreeDeleter>;

/// 8-bit pixels with 1 to 4 components, top row first.
struct DecodedImage
{
    PixelBuffer pixels_;
    int width_{};
    int height_{};
    unsigned components_{};
};

/// Decodes PNG (libpng), JPEG (libjpeg-turbo), BMP, TGA and GIF (first frame; stb_image),
/// recognised by their contents. False with the reason in error; then result holds no pixels.
bool DecodeImage(const unsigned char* data, size_t size, DecodedImage& result, String& error);

}
