#pragma once

#include "engine/graphics/GPUObject.h"
#include "engine/graphics/GraphicsDefs.h"
#include "engine/math/Color.h"
#include "engine/resource/Resource.h"

namespace Urho3D
{

class Image;
class XMLElement;
class XMLFile;

/// Base of the texture resources: size, format and sampling parameters, and the GL texture object.
/// Formats are OpenGL external formats (Graphics::GetRGBAFormat(), ...).
class Texture : public Resource, public GPUObject
{
    URHO3D_OBJECT(Texture, Resource);

public:
    explicit Texture(Context* context);
    ~Texture() override;

    /// 0 means a full mip chain for static textures; render targets get one level.
    void SetNumLevels(unsigned levels);
    void SetFilterMode(TextureFilterMode mode);
    void SetAddressMode(TextureCoordinate coord, TextureAddressMode mode);
    void SetAnisotropy(unsigned level);
    /// Depth comparison for shadow map sampling.
    void SetShadowCompare(bool enable);
    void SetBorderColor(const Color& color);
    void SetSRGB(bool enable);
    /// Applies a texture parameter file ("address", "border", "filter", "mipmap", "quality", "srgb").
    void SetParameters(XMLFile* xml);
    void SetParameters(const XMLElement& element);

    unsigned GetFormat() const { return format_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    unsigned GetLevels() const { return levels_; }
    unsigned GetRequestedLevels() const { return requestedLevels_; }
    TextureFilterMode GetFilterMode() const { return filterMode_; }
    TextureAddressMode GetAddressMode(TextureCoordinate coord) const { return addressModes_[coord]; }
    unsigned GetAnisotropy() const { return anisotropy_; }
    bool GetShadowCompare() const { return shadowCompare_; }
    const Color& GetBorderColor() const { return borderColor_; }
    bool GetSRGB() const { return sRGB_; }
    TextureUsage GetUsage() const { return usage_; }
    /// GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP.
    unsigned GetTarget() const { return target_; }
    bool IsCompressed() const { return false; }
    /// Bytes per pixel of the format.
    unsigned GetComponents() const;
    /// True when the format is a depth format.
    bool IsDepthFormat() const;

    /// Applies changed sampling parameters to the bound GL texture (Graphics calls it when binding).
    void UpdateParameters();
    bool GetParametersDirty() const { return parametersDirty_; }
    /// Regenerates mipmaps after rendering into a render target.
    void RegenerateLevels();
    void SetLevelsDirty() { levelsDirty_ = true; }
    bool GetLevelsDirty() const { return levelsDirty_; }

    /// GL internal format, pixel format and pixel type for an external format.
    static void GetGLFormats(unsigned format, bool sRGB, unsigned& internalFormat, unsigned& pixelFormat,
        unsigned& pixelType);
    /// The external format that stores an image of this many components.
    static unsigned GetExternalFormat(unsigned components);

    void Release() override;

protected:
    /// The next smaller mip level of an image; null when it has none.
    SharedPtr<Image> HalveImage(const Image& image);
    /// The image without the levels the renderer's texture quality leaves out of mipmapped textures.
    SharedPtr<Image> ReduceForQuality(SharedPtr<Image> image);
    /// Uploads an image as level 0 of one image target and its own halvings as the smaller levels.
    void UploadImageLevels(unsigned imageTarget, const Image& image);
    /// Mip levels down to 1x1.
    static unsigned FullLevels(int width, int height);
    /// Allocates every level of imageTargets image targets from firstImageTarget on (one, or the six cube
    /// faces) so the texture is complete whatever gets uploaded; on a GL error deletes the object and
    /// returns false.
    bool AllocateLevels(unsigned firstImageTarget, unsigned imageTargets);
    /// Writes a rectangle of one level with byte-aligned rows, or marks the data pending while there is
    /// no GL texture.
    void UploadRegion(unsigned imageTarget, unsigned level, int x, int y, int width, int height, const void* data,
        bool generateMipmaps);

    unsigned target_{};
    unsigned format_{};
    TextureUsage usage_{TEXTURE_STATIC};
    int width_{};
    int height_{};
    unsigned levels_{};
    unsigned requestedLevels_{};
    TextureFilterMode filterMode_{FILTER_DEFAULT};
    TextureAddressMode addressModes_[MAX_COORDS]{ADDRESS_WRAP, ADDRESS_WRAP, ADDRESS_WRAP};
    unsigned anisotropy_{4};
    bool shadowCompare_{};
    Color borderColor_{0.0f, 0.0f, 0.0f, 0.0f};
    bool sRGB_{};
    bool parametersDirty_{true};
    bool levelsDirty_{};
};

}
