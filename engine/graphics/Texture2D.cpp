/*
 * Builds 2D textures from image files, from pixels in memory or as empty render targets. Loading
 * runs in two steps: BeginLoad decodes the image and finds its parameter file without touching GL,
 * then EndLoad applies the parameters and uploads. Every path that makes storage goes through
 * SetSize, which drops the old GL object, settles the level count and calls Create. Without
 * initialized graphics the size and format are still recorded and the calls succeed.
 */
#include "engine/graphics/Texture2D.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/io/Deserializer.h"
#include "engine/io/FileSystem.h"
#include "engine/io/Log.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace Urho3D
{

Texture2D::Texture2D(Context* context) : Texture(context)
{
    target_ = GL_TEXTURE_2D;
}

Texture2D::~Texture2D()
{
    // Releases here because the base destructor can no longer reach this class's Release, which
    // also handles the render surface.
    Release();
}

bool Texture2D::BeginLoad(Deserializer& source)
{
    loadImage_ = new Image(GetContext());
    if (!loadImage_->Load(source))
    {
        loadImage_.Reset();
        URHO3D_LOGERROR("Failed to load texture " + GetName());
        return false;
    }
    // An optional parameter file of the same name with ".xml" sets sampling and mipmaps.
    loadParameters_.Reset();
    if (ResourceCache* cache = GetSubsystem<ResourceCache>())
    {
        const String xmlName = ReplaceExtension(GetName(), ".xml");
        // The name comparison keeps a resource whose own name ends in ".xml" from being taken as
        // its own parameter file. A missing file is no error.
        if (!GetName().Empty() && xmlName != GetName() && cache->Exists(xmlName))
            loadParameters_ = cache->GetTempResource<XMLFile>(xmlName, false);
    }
    return true;
}

bool Texture2D::EndLoad()
{
    if (!loadImage_)
        return false;
    // Parameters go first: the mipmap setting decides whether ReduceForQuality may shrink the
    // image and how many levels SetSize makes, and the sRGB setting decides the storage format.
    if (loadParameters_)
        SetParameters(loadParameters_);
    loadImage_ = ReduceForQuality(loadImage_);
    const bool ok = SetData(loadImage_, true);
    loadParameters_.Reset();
    // Headless the image stays, as the only record of the texture's content.
    Graphics* graphics = graphics_.Get();
    if (graphics && graphics->IsInitialized())
        loadImage_.Reset();
    return ok;
}

bool Texture2D::SetSize(int width, int height, unsigned format, TextureUsage usage, int multiSample, bool autoResolve)
{
    (void)multiSample;
    (void)autoResolve;
    if (width <= 0 || height <= 0)
    {
        URHO3D_LOGERROR("Zero or negative texture dimensions");
        return false;
    }
    // Comes after the size check, so a rejected call leaves the existing texture as it was.
    Release();
    width_ = width;
    height_ = height;
    format_ = format;
    usage_ = usage;

    if (usage == TEXTURE_RENDERTARGET || usage == TEXTURE_DEPTHSTENCIL)
    {
        renderSurface_ = new RenderSurface(this, GL_TEXTURE_2D);
        // Render targets are sampled exactly; mips only on request.
        if (requestedLevels_ == 0)
            requestedLevels_ = 1;
        if (usage == TEXTURE_DEPTHSTENCIL)
        {
            // Replaces any filter and address modes set earlier, so different ones for a depth
            // texture have to be set after SetSize.
            filterMode_ = FILTER_NEAREST;
            addressModes_[COORD_U] = addressModes_[COORD_V] = addressModes_[COORD_W] = ADDRESS_CLAMP;
        }
        else
            addressModes_[COORD_U] = addressModes_[COORD_V] = addressModes_[COORD_W] = ADDRESS_CLAMP;
    }
    else
        renderSurface_.Reset();

    // A request of 0 gives the full chain, and larger requests are cut to it: 20 levels for 256x64
    // become 9.
    levels_ = requestedLevels_ ? std::min(requestedLevels_, FullLevels(width, height)) : FullLevels(width, height);
    parametersDirty_ = true;
    // Counts level 0 only: 256x256 in RGBA is 262144 bytes.
    SetMemoryUse(static_cast<unsigned>(width) * static_cast<unsigned>(height) * GetComponents());
    return Create();
}

bool Texture2D::Create()
{
    Graphics* graphics = graphics_.Get();
    // Having no graphics is not a failure; object_ stays 0 and later uploads are marked pending.
    if (!graphics || !graphics->IsInitialized() || !width_ || !height_)
        return true;

    glGenTextures(1, &object_);
    if (!object_)
    {
        URHO3D_LOGERROR("Failed to create texture " + GetName());
        return false;
    }
    if (!AllocateLevels(GL_TEXTURE_2D, 1))
    {
        URHO3D_LOGERROR("Failed to create texture " + GetName() + " of " + String(width_) + "x" + String(height_));
        return false;
    }
    unsigned internalFormat;
    unsigned pixelFormat;
    unsigned pixelType;
    GetGLFormats(format_, sRGB_, internalFormat, pixelFormat, pixelType);
    // One- and two-channel images are grey and grey + alpha.
    if (pixelFormat == GL_RED && !IsDepthFormat())
    {
        // Red is copied to green and blue with alpha fixed at 1, so shaders can sample a
        // one-channel texture like a colour one.
        const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    else if (pixelFormat == GL_RG && format_ == GL_RG8)
    {
        // The second channel becomes alpha: a texel of (200, 50) is sampled as (200, 200, 200,
        // 50). Only GL_RG8 is treated so; the 16-bit and float two-channel formats keep red and
        // green apart.
        const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    UpdateParameters();
    return true;
}

bool Texture2D::SetData(unsigned level, int x, int y, int width, int height, const void* data)
{
    if (!data)
    {
        URHO3D_LOGERROR("Null source for setting texture data");
        return false;
    }
    // Also keeps the shifts below small. The max lets level 0 through while no size has been set.
    if (level >= std::max(levels_, 1u))
    {
        URHO3D_LOGERROR("Illegal mip level for setting texture data");
        return false;
    }
    // Level 2 of a 256x64 texture is 64x16, and the region has to lie wholly inside that.
    const int levelWidth = std::max(width_ >> level, 1);
    const int levelHeight = std::max(height_ >> level, 1);
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > levelWidth || y + height > levelHeight)
    {
        URHO3D_LOGERROR("Illegal dimensions for setting texture data");
        return false;
    }
    // Any write to level 0, even a partial one, rebuilds the smaller levels. Levels with their own
    // content therefore have to be written after level 0.
    UploadRegion(GL_TEXTURE_2D, level, x, y, width, height, data,
        level == 0 && levels_ > 1 && usage_ != TEXTURE_RENDERTARGET);
    return true;
}

bool Texture2D::SetData(Image* image, bool useAlpha)
{
    if (!image || !image->GetWidth() || !image->GetHeight())
    {
        URHO3D_LOGERROR("Null image, can not set texture data");
        return false;
    }
    (void)useAlpha;
    const unsigned format = GetExternalFormat(image->GetComponents());
    // Dynamic usage is kept and any other becomes static, so a former render target loses its
    // render surface here. The GL object is made anew on each call.
    if (!SetSize(image->GetWidth(), image->GetHeight(), format, usage_ == TEXTURE_DYNAMIC ? TEXTURE_DYNAMIC : TEXTURE_STATIC))
        return false;
    UploadImageLevels(GL_TEXTURE_2D, *image);
    return true;
}

bool Texture2D::GetImage(Image& image) const
{
    Graphics* graphics = graphics_.Get();
    if (!object_ || !graphics || IsDepthFormat())
        return false;
    // Everything but GL_RGB is read as four bytes per texel, whatever the format stores.
    const unsigned components = format_ == GL_RGB ? 3 : 4;
    if (!image.SetSize(width_, height_, components))
        return false;
    graphics->SetTextureForUpdate(const_cast<Texture2D*>(this));
    // Image rows have no padding. With the default alignment of 4, GL would pad 15 byte rows to 16
    // and write past the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, components == 3 ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, image.GetData());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return true;
}

void Texture2D::Release()
{
    // The surface is released while the texture's GL object still exists. The pointer itself is
    // kept; SetSize replaces or clears it.
    if (renderSurface_)
        renderSurface_->Release();
    Texture::Release();
}

}
