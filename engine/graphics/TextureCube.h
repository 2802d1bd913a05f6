#pragma once

#include "engine/graphics/RenderSurface.h"
#include "engine/graphics/Texture.h"

#include <vector>

namespace Urho3D
{

class Image;

/// A cube map: loaded from an XML file naming six "face" images (attribute "name", in the order
/// +X, -X, +Y, -Y, +Z, -Z), or made in code.
class TextureCube : public Texture
{
    URHO3D_OBJECT(TextureCube, Texture);

public:
    explicit TextureCube(Context* context);
    ~TextureCube() override;

    bool BeginLoad(Deserializer& source) override;
    bool EndLoad() override;

    bool SetSize(int size, unsigned format, TextureUsage usage = TEXTURE_STATIC, int multiSample = 1);
    bool SetData(CubeMapFace face, unsigned level, int x, int y, int width, int height, const void* data);
    bool SetData(CubeMapFace face, Image* image, bool useAlpha = false);

    RenderSurface* GetRenderSurface(CubeMapFace face) const { return renderSurfaces_[face]; }

    void Release() override;

private:
    bool Create();

    SharedPtr<RenderSurface> renderSurfaces_[MAX_CUBEMAP_FACES];
    std::vector<SharedPtr<Image>> loadImages_;
    SharedPtr<XMLFile> loadParameters_;
};

}
