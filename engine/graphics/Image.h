#pragma once

#include "engine/graphics/ImageDecoder.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/resource/Resource.h"

namespace Urho3D
{

/// 8-bit pixels with 1 to 4 components, top row first. Loads png, jpg, bmp, tga and gif, at
/// most MAX_IMAGE_DIMENSION pixels on a side.
class Image : public Resource
{
    URHO3D_OBJECT(Image, Resource);

public:
    explicit Image(Context* context);
    ~Image() override;

    bool BeginLoad(Deserializer& source) override;
    /// Writes PNG.
    bool Save(Serializer& dest) const override;
    /// Writes by extension: png, bmp, tga, jpg (others: png).
    bool SaveFile(const String& fileName) const override;

    /// Clears the pixels to 0. False for a size below 1 or components outside 1..4.
    bool SetSize(int width, int height, unsigned components);
    /// Copies width * height * components bytes.
    void SetData(const unsigned char* pixelData);
    void SetPixel(int x, int y, const Color& color);
    void SetPixelInt(int x, int y, unsigned uintColor);
    /// Fills every pixel.
    void Clear(const Color& color);
    void FlipVertical();
    void FlipHorizontal();
    /// Nearest-pixel scaling.
    bool Resize(int width, int height);

    bool SavePNG(const String& fileName) const;
    bool SaveBMP(const String& fileName) const;
    bool SaveTGA(const String& fileName) const;
    bool SaveJPG(const String& fileName, int quality) const;

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    unsigned GetComponents() const { return components_; }
    unsigned char* GetData() { return data_.get(); }
    const unsigned char* GetData() const { return data_.get(); }
    unsigned GetDataSize() const { return static_cast<unsigned>(dataSize_); }
    /// Black (alpha 0) outside the image; grey images give r = g = b.
    Color GetPixel(int x, int y) const;
    /// Packed as 0xAABBGGRR.
    unsigned GetPixelInt(int x, int y) const;
    /// Bilinear sample at normalised coordinates.
    Color GetPixelBilinear(float x, float y) const;
    bool HasAlphaChannel() const { return components_ == 4 || components_ == 2; }
    /// A copy of a rectangle (right and bottom exclusive), clipped to the image; null when empty.
    SharedPtr<Image> GetSubimage(const IntRect& rect) const;
    /// The same pixels converted to RGBA.
    SharedPtr<Image> ConvertToRGBA() const;

private:
    bool WriteTo(Serializer& dest, const String& extension, int quality) const;

    int width_{};
    int height_{};
    unsigned components_{};
    PixelBuffer data_;
    size_t dataSize_{};
};

}
