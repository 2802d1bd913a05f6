/*
 * Holds a picture as one tightly packed block of bytes and loads, edits, samples and saves it.
 * Loading passes the source's bytes to DecodeImage and takes over the buffer it returns; the save
 * methods end in WriteTo, which streams the encoder's output to a serializer. The pixel at x, y
 * starts at byte (y * width + x) * components, so the size fields and the buffer must change
 * together. An image without a size has zero dimensions and a null buffer, which the bounds checks
 * and loops rely on.
 */
#include "engine/graphics/Image.h"

#include "engine/io/Deserializer.h"
#include "engine/io/File.h"
#include "engine/io/Log.h"
#include "engine/io/Serializer.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Urho3D
{

Image::Image(Context* context) : Resource(context) {}

Image::~Image() = default;

bool Image::BeginLoad(Deserializer& source)
{
    // Counts from the current position, so an image may start part-way into the source. An empty
    // remainder is refused before anything is read.
    const unsigned size = source.GetSize() - source.GetPosition();
    std::vector<unsigned char> fileData(size);
    if (!size || source.Read(fileData.data(), size) != size)
    {
        URHO3D_LOGERROR("Could not read image " + source.GetName());
        return false;
    }
    DecodedImage decoded;
    String error;
    if (!DecodeImage(fileData.data(), fileData.size(), decoded, error))
    {
        URHO3D_LOGERROR("Could not load image " + source.GetName() + ": " + error);
        return false;
    }
    // The decoder's buffer becomes the image's own: a large picture is not held twice.
    width_ = decoded.width_;
    height_ = decoded.height_;
    components_ = decoded.components_;
    dataSize_ = static_cast<size_t>(width_) * height_ * components_;
    data_ = std::move(decoded.pixels_);
    SetMemoryUse(GetDataSize());
    return true;
}

bool Image::Save(Serializer& dest) const
{
    // The quality value has no effect here, as WriteTo passes it on for jpg only.
    return WriteTo(dest, "png", 90);
}

bool Image::SaveFile(const String& fileName) const
{
    // Only this copy is lowercased, for the comparisons; the file is opened under the name as
    // given.
    const String lower = fileName.ToLower();
    if (lower.EndsWith(".bmp"))
        return SaveBMP(fileName);
    if (lower.EndsWith(".tga"))
        return SaveTGA(fileName);
    if (lower.EndsWith(".jpg") || lower.EndsWith(".jpeg"))
        return SaveJPG(fileName, 100);
    return SavePNG(fileName);
}

bool Image::SetSize(int width, int height, unsigned components)
{
    if (width < 1 || height < 1 || components < 1 || components > 4)
    {
        URHO3D_LOGERROR("Illegal image size or component count");
        return false;
    }
    // The cast comes first so that the product is not computed in int: 50000 x 50000 is
    // 2,500,000,000, above the int maximum of 2,147,483,647.
    const size_t size = static_cast<size_t>(width) * height * components;
    // The memory must come from the malloc family because PixelBuffer releases it with std::free.
    // The members change only after this succeeds, so a failed call leaves the old picture intact.
    PixelBuffer data(static_cast<unsigned char*>(std::calloc(size, 1)));
    if (!data)
    {
        URHO3D_LOGERROR("Out of memory for an image of " + String(width) + "x" + String(height));
        return false;
    }
    width_ = width;
    height_ = height;
    components_ = components;
    data_ = std::move(data);
    dataSize_ = size;
    return true;
}

void Image::SetData(const unsigned char* pixelData)
{
    // The caller must supply at least dataSize_ bytes, laid out for the current size and component
    // count. Null input, or an image without a size, leaves everything unchanged.
    if (pixelData && data_)
        std::memcpy(data_.get(), pixelData, dataSize_);
}

void Image::SetPixel(int x, int y, const Color& color)
{
    SetPixelInt(x, y, color.ToUInt());
}

void Image::SetPixelInt(int x, int y, unsigned uintColor)
{
    // On an image without a size each coordinate fails this test, so the null buffer is never
    // written through.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    unsigned char* dest = data_.get() + (static_cast<size_t>(y) * width_ + x) * components_;
    const unsigned char r = uintColor & 0xff;
    const unsigned char g = (uintColor >> 8) & 0xff;
    const unsigned char b = (uintColor >> 16) & 0xff;
    const unsigned char a = (uintColor >> 24) & 0xff;
    // Four components store alpha and then fall through to the colour bytes. With fewer than
    // three, red serves as the grey value: 0x80332211 becomes 0x11, 0x80 in a two-component image
    // and just 0x11 in a one-component one.
    switch (components_)
    {
    case 4: dest[3] = a; [[fallthrough]];
    case 3:
        dest[0] = r;
        dest[1] = g;
        dest[2] = b;
        break;
    case 2:
        dest[0] = r;
        dest[1] = a;
        break;
    default: dest[0] = r; break;
    }
}

void Image::Clear(const Color& color)
{
    for (int y = 0; y < height_; ++y)
    {
        for (int x = 0; x < width_; ++x)
            SetPixel(x, y, color);
    }
}

void Image::FlipVertical()
{
    const size_t rowSize = static_cast<size_t>(width_) * components_;
    std::vector<unsigned char> row(rowSize);
    // Stops at half the height, or rows would be swapped back again. With 5 rows, 0 swaps with 4
    // and 1 with 3, while row 2 stays.
    for (int y = 0; y < height_ / 2; ++y)
    {
        unsigned char* top = data_.get() + y * rowSize;
        unsigned char* bottom = data_.get() + (height_ - 1 - y) * rowSize;
        std::memcpy(row.data(), top, rowSize);
        std::memcpy(top, bottom, rowSize);
        std::memcpy(bottom, row.data(), rowSize);
    }
}

void Image::FlipHorizontal()
{
    for (int y = 0; y < height_; ++y)
    {
        unsigned char* row = data_.get() + static_cast<size_t>(y) * width_ * components_;
        for (int x = 0; x < width_ / 2; ++x)
        {
            // Swaps matching channels of the two mirrored pixels, so the channel order within a
            // pixel is kept.
            for (unsigned c = 0; c < components_; ++c)
                std::swap(row[x * components_ + c], row[(width_ - 1 - x) * components_ + c]);
        }
    }
}

bool Image::Resize(int width, int height)
{
    // A zero component count means the image was never given a size, so there is nothing to sample
    // from.
    if (width < 1 || height < 1 || !components_)
        return false;
    const size_t size = static_cast<size_t>(width) * height * components_;
    PixelBuffer resized(static_cast<unsigned char*>(std::malloc(size)));
    if (!resized)
        return false;
    for (int y = 0; y < height; ++y)
    {
        // Integer division picks the source row. Going from 4 rows to 8, target row 7 reads 7 * 4
        // / 8 = 3; going from 4 to 2, target row 1 reads row 2.
        const int srcY = std::min(height_ - 1, y * height_ / height);
        for (int x = 0; x < width; ++x)
        {
            const int srcX = std::min(width_ - 1, x * width_ / width);
            std::memcpy(resized.get() + (static_cast<size_t>(y) * width + x) * components_,
                data_.get() + (static_cast<size_t>(srcY) * width_ + srcX) * components_, components_);
        }
    }
    // The old dimensions are needed until the last pixel is copied, so they are replaced only now.
    // Failure returns earlier and keeps the old picture.
    width_ = width;
    height_ = height;
    data_ = std::move(resized);
    dataSize_ = size;
    return true;
}

bool Image::WriteTo(Serializer& dest, const String& extension, int quality) const
{
    if (!data_)
    {
        URHO3D_LOGERROR("Can not save an empty image");
        return false;
    }
    // stb_image_write takes a plain function pointer plus a context pointer, so the lambda below
    // can't capture anything and gets its state through this struct.
    struct Sink
    {
        Serializer* dest_;
        bool ok_{true};
    } sink{&dest};
    auto write = [](void* context, void* data, int size) {
        Sink* s = static_cast<Sink*>(context);
        // The callback can't return an error to the encoder, so a short write is remembered in ok_
        // while encoding goes on.
        if (s->dest_->Write(data, static_cast<unsigned>(size)) != static_cast<unsigned>(size))
            s->ok_ = false;
    };
    const int comps = static_cast<int>(components_);
    int result = 0;
    // The extension is expected in lower case and without the dot; a value not matched here is
    // written as png.
    if (extension == "bmp")
        result = stbi_write_bmp_to_func(write, &sink, width_, height_, comps, data_.get());
    else if (extension == "tga")
        result = stbi_write_tga_to_func(write, &sink, width_, height_, comps, data_.get());
    else if (extension == "jpg")
        result = stbi_write_jpg_to_func(write, &sink, width_, height_, comps, data_.get(), quality);
    else
        result = stbi_write_png_to_func(write, &sink, width_, height_, comps, data_.get(), width_ * comps);
    // The encoder's result doesn't cover short writes, so both must be good for the save to count.
    return result != 0 && sink.ok_;
}

bool Image::SavePNG(const String& fileName) const
{
    File file(GetContext());
    if (!file.Open(fileName, FILE_WRITE))
    {
        URHO3D_LOGERROR("Could not open " + fileName + " for writing");
        return false;
    }
    return WriteTo(file, "png", 0);
}

bool Image::SaveBMP(const String& fileName) const
{
    File file(GetContext());
    if (!file.Open(fileName, FILE_WRITE))
    {
        URHO3D_LOGERROR("Could not open " + fileName + " for writing");
        return false;
    }
    return WriteTo(file, "bmp", 0);
}

bool Image::SaveTGA(const String& fileName) const
{
    File file(GetContext());
    if (!file.Open(fileName, FILE_WRITE))
    {
        URHO3D_LOGERROR("Could not open " + fileName + " for writing");
        return false;
    }
    return WriteTo(file, "tga", 0);
}

bool Image::SaveJPG(const String& fileName, int quality) const
{
    File file(GetContext());
    if (!file.Open(fileName, FILE_WRITE))
    {
        URHO3D_LOGERROR("Could not open " + fileName + " for writing");
        return false;
    }
    // Of the four formats, this is the one where the quality argument reaches the encoder.
    return WriteTo(file, "jpg", quality);
}

Color Image::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Color(0.0f, 0.0f, 0.0f, 0.0f);
    const unsigned char* src = data_.get() + (static_cast<size_t>(y) * width_ + x) * components_;
    const float scale = 1.0f / 255.0f;
    // Missing channels are filled in: grey is repeated into red, green and blue, and alpha becomes
    // 1 when it isn't stored. A two-component pixel 51, 255 gives 0.2, 0.2, 0.2, 1.
    switch (components_)
    {
    case 4: return Color(src[0] * scale, src[1] * scale, src[2] * scale, src[3] * scale);
    case 3: return Color(src[0] * scale, src[1] * scale, src[2] * scale, 1.0f);
    case 2: return Color(src[0] * scale, src[0] * scale, src[0] * scale, src[1] * scale);
    default: return Color(src[0] * scale, src[0] * scale, src[0] * scale, 1.0f);
    }
}

unsigned Image::GetPixelInt(int x, int y) const
{
    return GetPixel(x, y).ToUInt();
}

Color Image::GetPixelBilinear(float x, float y) const
{
    if (!width_ || !height_)
        return Color(0.0f, 0.0f, 0.0f, 0.0f);
    // Pixel centres lie at half positions, hence the 0.5. With width 4, x = 0.5 becomes 1.5, an
    // even blend of columns 1 and 2. Clamping makes coordinates beyond the border repeat the edge
    // pixel instead of wrapping round.
    x = std::clamp(x * width_ - 0.5f, 0.0f, static_cast<float>(width_ - 1));
    y = std::clamp(y * height_ - 0.5f, 0.0f, static_cast<float>(height_ - 1));
    const int xI = static_cast<int>(x);
    const int yI = static_cast<int>(y);
    const float xF = x - std::floor(x);
    const float yF = y - std::floor(y);
    // The right and lower neighbours are limited to the last column and row; otherwise GetPixel
    // would return transparent black there and darken the edge.
    const Color top = GetPixel(xI, yI).Lerp(GetPixel(std::min(xI + 1, width_ - 1), yI), xF);
    const Color bottom =
        GetPixel(xI, std::min(yI + 1, height_ - 1)).Lerp(GetPixel(std::min(xI + 1, width_ - 1), std::min(yI + 1, height_ - 1)), xF);
    return top.Lerp(bottom, yF);
}

SharedPtr<Image> Image::GetSubimage(const IntRect& rect) const
{
    // A rectangle from -10 to 20 on a 100-pixel side is cut to 0 to 20, so the result may be
    // smaller than asked for, and its first pixel may not match the rectangle's corner.
    const int left = std::max(rect.left_, 0);
    const int top = std::max(rect.top_, 0);
    const int right = std::min(rect.right_, width_);
    const int bottom = std::min(rect.bottom_, height_);
    if (right <= left || bottom <= top)
        return SharedPtr<Image>();
    SharedPtr<Image> image(new Image(GetContext()));
    image->SetSize(right - left, bottom - top, components_);
    const size_t rowBytes = static_cast<size_t>(right - left) * components_;
    // Rows are copied one at a time because the source row is width_ pixels long, while the target
    // row holds only the cut-out part.
    for (int y = top; y < bottom; ++y)
        std::memcpy(image->data_.get() + (y - top) * rowBytes,
            data_.get() + (static_cast<size_t>(y) * width_ + left) * components_, rowBytes);
    return image;
}

SharedPtr<Image> Image::ConvertToRGBA() const
{
    if (!data_)
        return SharedPtr<Image>();
    SharedPtr<Image> image(new Image(GetContext()));
    image->SetSize(width_, height_, 4);
    for (int y = 0; y < height_; ++y)
    {
        // Going through GetPixel and SetPixel does the conversion: grey spreads to three channels
        // and a missing alpha turns opaque.
        for (int x = 0; x < width_; ++x)
            image->SetPixel(x, y, GetPixel(x, y));
    }
    return image;
}

}
