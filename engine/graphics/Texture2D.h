#pragma once

#include "engine/graphics/RenderSurface.h"
#include "engine/graphics/Texture.h"

namespace Urho3D
{

class Image;

/// A 2D texture: loaded from an image file (png, jpg, bmp, tga) with an optional parameter file of
/// the same name and ".xml", or made in code, possibly as a render target.
class Texture2D : public Texture
{
    URHO3D_OBJECT(Texture2D, Texture);

public:
    explicit Texture2D(Context* context);
    ~Texture2D() override;

    bool BeginLoad(Deserializer& source) override;
    bool EndLoad() override;

    /// Makes an empty texture. Render target and depth-stencil usages get a render surface.
    bool SetSize(int width, int height, unsigned format, TextureUsage usage = TEXTURE_STATIC, int multiSample = 1,
        bool autoResolve = true);
    /// Uploads a mip level region; row 0 of the data is texture row 0 (v = 0).
    bool SetData(unsigned level, int x, int y, int width, int height, const void* data);
    /// Takes size, format and pixels of an image (top row first, as images are stored).
    bool SetData(Image* image, bool useAlpha = false);
    /// Reads level 0 back (needs a graphics subsystem), row 0 first: the image's top row after
    /// SetData(Image*), the bottom row of what OpenGL rendered into a render target.
    bool GetImage(Image& image) const;

    RenderSurface* GetRenderSurface() const { return renderSurface_; }
    /// The image the texture was loaded from, kept while headless so the size stays known.
    Image* GetLoadImage() const { return loadImage_; }

    void Release() override;

private:
    bool Create();

    SharedPtr<RenderSurface> renderSurface_;
    SharedPtr<Image> loadImage_;
    SharedPtr<XMLFile> loadParameters_;
};

}
