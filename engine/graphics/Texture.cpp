/*
 * Holds the sampling state of a GL texture and does the GL work for its storage, its pixels and
 * its release. The sampling setters only store a value and set parametersDirty_; UpdateParameters
 * later turns the stored values into GL calls. Level count and sRGB are instead read when storage
 * is made, so they have to be set before that. AllocateLevels creates every mip level empty, then
 * UploadImageLevels or UploadRegion fills them, using formats from GetGLFormats. Without a GL
 * object the uploads only mark the data as pending.
 */
#include "engine/graphics/Texture.h"

#include "engine/core/Context.h"
#include "engine/core/StringUtils.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Renderer.h"
#include "engine/io/Log.h"
#include "engine/resource/XMLElement.h"
#include "engine/resource/XMLFile.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace Urho3D
{

namespace
{

// Both tables are indexed by enum value, because SetParameters casts the index it finds straight
// to the enum. Their order has to follow TextureAddressMode and TextureFilterMode.
const char* const addressModeNames[] = {"wrap", "mirror", "clamp", "border"};
const char* const filterModeNames[] = {"nearest", "bilinear", "trilinear", "anisotropic", "nearestanisotropic", "default"};

GLenum GLAddressMode(TextureAddressMode mode)
{
    switch (mode)
    {
    case ADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case ADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case ADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

}

Texture::Texture(Context* context) : Resource(context), GPUObject(context->GetSubsystem<Graphics>()) {}

Texture::~Texture()
{
    // The qualified call names this class's own version, the only one that can still run here. If
    // a derived destructor has already released the object, object_ is 0 and this does nothing.
    Texture::Release();
}

SharedPtr<Image> Texture::HalveImage(const Image& image)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const unsigned components = image.GetComponents();
    // A 1x1 image has no smaller level, and this null is what ends the loops of the callers. An
    // image such as 4x1 still goes on, to 2x1 and then 1x1.
    if ((width <= 1 && height <= 1) || !components)
        return nullptr;
    // Halves round down but stay at least 1, the same rule AllocateLevels uses for its level
    // sizes, so each halved image fits its GL level exactly.
    const int halfWidth = Max(width / 2, 1);
    const int halfHeight = Max(height / 2, 1);
    SharedPtr<Image> half(new Image(GetContext()));
    if (!half->SetSize(halfWidth, halfHeight, components))
        return nullptr;
    // Each texel of the next level is the mean of the (up to) 2x2 texels it covers.
    const unsigned char* source = image.GetData();
    unsigned char* dest = half->GetData();
    for (int y = 0; y < halfHeight; ++y)
    {
        // Clamping to the last row or column lets a side of 1 be halved. With height 1, y0 and y1
        // are both 0, so the single row counts twice and the divisor of 4 stays right.
        const int y0 = Min(y * 2, height - 1);
        const int y1 = Min(y * 2 + 1, height - 1);
        for (int x = 0; x < halfWidth; ++x)
        {
            const int x0 = Min(x * 2, width - 1);
            const int x1 = Min(x * 2 + 1, width - 1);
            for (unsigned c = 0; c < components; ++c)
            {
                const unsigned sum = source[(static_cast<size_t>(y0) * width + x0) * components + c] +
                    source[(static_cast<size_t>(y0) * width + x1) * components + c] +
                    source[(static_cast<size_t>(y1) * width + x0) * components + c] +
                    source[(static_cast<size_t>(y1) * width + x1) * components + c];
                // Adding 2 before the division rounds to nearest: texels 10, 10, 11 and 11 sum to
                // 42, and (42 + 2) / 4 gives 11 where plain division would give 10.
                dest[(static_cast<size_t>(y) * halfWidth + x) * components + c] = static_cast<unsigned char>((sum + 2) / 4);
            }
        }
    }
    return half;
}

// Halves the image once for medium quality and twice for low, so a 1024x512 image becomes 256x128
// at QUALITY_LOW. A texture limited to one level is returned unchanged, so requestedLevels_ has to
// be final before the call. Without a renderer full quality is assumed.
SharedPtr<Image> Texture::ReduceForQuality(SharedPtr<Image> image)
{
    // Lower texture qualities leave out the largest levels of mipmapped textures.
    if (!image || requestedLevels_ == 1)
        return image;
    Renderer* renderer = GetSubsystem<Renderer>();
    const int quality = renderer ? renderer->GetTextureQuality() : QUALITY_HIGH;
    const unsigned skip = quality <= QUALITY_LOW ? 2u : quality == QUALITY_MEDIUM ? 1u : 0u;
    for (unsigned i = 0; i < skip; ++i)
    {
        SharedPtr<Image> half = HalveImage(*image);
        // The image is already down to 1x1, or could not be halved, so the last good size is used.
        if (!half)
            break;
        image = half;
    }
    return image;
}

// Expects the storage to exist already, with level 0 the size of the image. Each level is halved
// from the one before it rather than from the full image, so the work shrinks by about four at
// each step.
void Texture::UploadImageLevels(unsigned imageTarget, const Image& image)
{
    // The smaller levels are made here rather than by glGenerateMipmap: a software rasteriser draws
    // those levels with shaders it first compiles, which made up most of the program's start-up time.
    // The 2x2 means are what a hardware box filter gives.
    UploadRegion(imageTarget, 0, 0, 0, image.GetWidth(), image.GetHeight(), image.GetData(), false);
    // With no GL object the call above has only marked the data as pending, and halving the image
    // further would be wasted work.
    if (!object_)
        return;
    SharedPtr<Image> level;
    const Image* previous = &image;
    for (unsigned i = 1; i < levels_; ++i)
    {
        // HalveImage finishes reading *previous before the assignment drops the old level, which
        // is the image previous points to from the second round on.
        level = HalveImage(*previous);
        if (!level)
            break;
        UploadRegion(imageTarget, i, 0, 0, level->GetWidth(), level->GetHeight(), level->GetData(), false);
        previous = level;
    }
}

void Texture::Release()
{
    if (object_)
    {
        Graphics* graphics = graphics_.Get();
        // GL calls need a live, initialized graphics subsystem. When there is none, the name is
        // only forgotten.
        if (graphics && graphics->IsInitialized())
        {
            // Graphics is told while object_ still holds the name, before GL can hand the same
            // name out for another texture.
            graphics->CleanupTexture(this);
            glDeleteTextures(1, &object_);
        }
        object_ = 0;
    }
}

// Takes effect when storage is next made. Existing levels are untouched, so nothing is marked
// dirty.
void Texture::SetNumLevels(unsigned levels)
{
    requestedLevels_ = levels;
}

void Texture::SetFilterMode(TextureFilterMode mode)
{
    filterMode_ = mode;
    parametersDirty_ = true;
}

void Texture::SetAddressMode(TextureCoordinate coord, TextureAddressMode mode)
{
    // MAX_COORDS is the length of addressModes_, so this keeps the write inside the array.
    if (coord >= MAX_COORDS)
        return;
    addressModes_[coord] = mode;
    parametersDirty_ = true;
}

void Texture::SetAnisotropy(unsigned level)
{
    anisotropy_ = level;
    parametersDirty_ = true;
}

void Texture::SetShadowCompare(bool enable)
{
    shadowCompare_ = enable;
    parametersDirty_ = true;
}

void Texture::SetBorderColor(const Color& color)
{
    borderColor_ = color;
    parametersDirty_ = true;
}

// The flag selects the internal format, which is fixed when the levels are allocated. A texture
// that already has storage keeps its old format until its size is set again.
void Texture::SetSRGB(bool enable)
{
    sRGB_ = enable;
}

void Texture::SetParameters(XMLFile* xml)
{
    if (!xml)
        return;
    SetParameters(xml->GetRoot());
}

// Applies the child elements in document order, so a later element overrides an earlier one of the
// same kind. Unlisted settings keep their present value.
void Texture::SetParameters(const XMLElement& element)
{
    for (XMLElement child = element.GetChild(); child; child = child.GetNext())
    {
        const String name = child.GetName();
        if (name == "address")
        {
            const String coord = child.GetAttributeLower("coord");
            const TextureAddressMode mode =
                static_cast<TextureAddressMode>(FindName(addressModeNames, child.GetAttribute("mode"), ADDRESS_WRAP));
            // A missing coord attribute counts as "all", so one address element can set all three
            // axes.
            if (coord == "u" || coord == "all" || coord.Empty())
                SetAddressMode(COORD_U, mode);
            if (coord == "v" || coord == "all" || coord.Empty())
                SetAddressMode(COORD_V, mode);
            if (coord == "w" || coord == "all" || coord.Empty())
                SetAddressMode(COORD_W, mode);
        }
        else if (name == "border")
            SetBorderColor(child.GetColor("color"));
        else if (name == "filter")
        {
            SetFilterMode(static_cast<TextureFilterMode>(FindName(filterModeNames, child.GetAttribute("mode"), FILTER_DEFAULT)));
            if (child.HasAttribute("anisotropy"))
                SetAnisotropy(child.GetUInt("anisotropy"));
        }
        else if (name == "mipmap")
            SetNumLevels(child.GetBool("enable") ? 0 : 1);
        else if (name == "srgb")
            SetSRGB(child.GetBool("enable"));
    }
}

// Gives bytes per texel, not channels: GL_RGBA16F has four channels of two bytes and returns 8.
// The 24-bit depth format counts as 4.
unsigned Texture::GetComponents() const
{
    switch (format_)
    {
    case GL_R8: return 1;
    case GL_RG8: return 2;
    case GL_RGB: return 3;
    case GL_RGBA: return 4;
    case GL_RGBA16: return 8;
    case GL_RGBA16F: return 8;
    case GL_RGBA32F: return 16;
    case GL_RG16: return 4;
    case GL_RG16F: return 4;
    case GL_RG32F: return 8;
    case GL_R16F: return 2;
    case GL_R32F: return 4;
    case GL_DEPTH_COMPONENT16: return 2;
    case GL_DEPTH_COMPONENT24: return 4;
    case GL_DEPTH_COMPONENT32: return 4;
    case GL_DEPTH24_STENCIL8: return 4;
    default: return 4;
    }
}

bool Texture::IsDepthFormat() const
{
    return format_ == GL_DEPTH_COMPONENT16 || format_ == GL_DEPTH_COMPONENT24 || format_ == GL_DEPTH_COMPONENT32 ||
        format_ == GL_DEPTH24_STENCIL8 || format_ == GL_DEPTH_COMPONENT;
}

// The three results belong together: internalFormat describes the storage, while pixelFormat and
// pixelType describe the data handed to GL. The sRGB flag changes only internalFormat, and only
// for the 8-bit RGB and RGBA formats.
void Texture::GetGLFormats(unsigned format, bool sRGB, unsigned& internalFormat, unsigned& pixelFormat, unsigned& pixelType)
{
    // Stays in force for the cases below that set no type of their own, which are the 8-bit
    // formats.
    pixelType = GL_UNSIGNED_BYTE;
    switch (format)
    {
    case GL_R8:
    case GL_RED:
        internalFormat = GL_R8;
        pixelFormat = GL_RED;
        break;
    case GL_RG8:
    case GL_RG:
        internalFormat = GL_RG8;
        pixelFormat = GL_RG;
        break;
    case GL_RGB:
    case GL_RGB8:
        internalFormat = sRGB ? GL_SRGB8 : GL_RGB8;
        pixelFormat = GL_RGB;
        break;
    case GL_RGBA16:
        internalFormat = GL_RGBA16;
        pixelFormat = GL_RGBA;
        pixelType = GL_UNSIGNED_SHORT;
        break;
    case GL_RGBA16F:
    case GL_RGBA32F:
        internalFormat = format;
        pixelFormat = GL_RGBA;
        pixelType = GL_FLOAT;
        break;
    case GL_RG16:
        internalFormat = GL_RG16;
        pixelFormat = GL_RG;
        pixelType = GL_UNSIGNED_SHORT;
        break;
    case GL_RG16F:
    case GL_RG32F:
        internalFormat = format;
        pixelFormat = GL_RG;
        pixelType = GL_FLOAT;
        break;
    case GL_R16F:
    case GL_R32F:
        internalFormat = format;
        pixelFormat = GL_RED;
        pixelType = GL_FLOAT;
        break;
    case GL_DEPTH_COMPONENT:
    case GL_DEPTH_COMPONENT16:
    case GL_DEPTH_COMPONENT24:
    case GL_DEPTH_COMPONENT32:
        // The unsized depth format is given a definite 24-bit size; the sized ones pass through.
        internalFormat = format == GL_DEPTH_COMPONENT ? GL_DEPTH_COMPONENT24 : format;
        pixelFormat = GL_DEPTH_COMPONENT;
        pixelType = GL_UNSIGNED_INT;
        break;
    case GL_DEPTH24_STENCIL8:
        internalFormat = GL_DEPTH24_STENCIL8;
        pixelFormat = GL_DEPTH_STENCIL;
        pixelType = GL_UNSIGNED_INT_24_8;
        break;
    // Plain GL_RGBA arrives here, as does any format not listed above, which is then stored as
    // 8-bit RGBA.
    default:
        internalFormat = sRGB ? GL_SRGB8_ALPHA8 : GL_RGBA8;
        pixelFormat = GL_RGBA;
        break;
    }
}

unsigned Texture::GetExternalFormat(unsigned components)
{
    switch (components)
    {
    case 1: return GL_R8;
    case 2: return GL_RG8;
    case 3: return GL_RGB;
    default: return GL_RGBA;
    }
}

// glTexParameter changes whichever texture is bound to target_, so this one has to be bound first.
// An early return leaves parametersDirty_ set, so the changes are still waiting for a later call.
void Texture::UpdateParameters()
{
    Graphics* graphics = graphics_.Get();
    if (!object_ || !graphics)
        return;

    glTexParameteri(target_, GL_TEXTURE_WRAP_S, static_cast<GLint>(GLAddressMode(addressModes_[COORD_U])));
    glTexParameteri(target_, GL_TEXTURE_WRAP_T, static_cast<GLint>(GLAddressMode(addressModes_[COORD_V])));
    glTexParameteri(target_, GL_TEXTURE_WRAP_R, static_cast<GLint>(GLAddressMode(addressModes_[COORD_W])));

    TextureFilterMode filterMode = filterMode_;
    if (filterMode == FILTER_DEFAULT)
        filterMode = graphics->GetDefaultTextureFilterMode();
    // A mipmap filter is chosen only when there are levels to filter between.
    const bool mips = levels_ > 1;
    GLint minFilter = GL_LINEAR;
    GLint magFilter = GL_LINEAR;
    switch (filterMode)
    {
    case FILTER_NEAREST:
    case FILTER_NEAREST_ANISOTROPIC:
        minFilter = mips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
        magFilter = GL_NEAREST;
        break;
    case FILTER_BILINEAR:
        minFilter = mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
        break;
    // Trilinear and anisotropic filtering share these filters; the anisotropy set below is what
    // tells them apart.
    default:
        minFilter = mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
        break;
    }
    glTexParameteri(target_, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(target_, GL_TEXTURE_MAG_FILTER, magFilter);
    // The last level is zero-based: 9 levels give 8. GL's own limit is 1000, so a chain that stops
    // before 1x1 would count as incomplete under a mipmap filter without this.
    glTexParameteri(target_, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels_ ? levels_ - 1 : 0));

    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") || epoxy_gl_version() >= 46)
    {
        // The value is written even for modes without anisotropy, so that 1 replaces a higher one
        // left from an earlier mode. An anisotropy_ of 0 means the graphics default.
        float anisotropy = 1.0f;
        if (filterMode == FILTER_ANISOTROPIC || filterMode == FILTER_NEAREST_ANISOTROPIC)
            anisotropy = static_cast<float>(anisotropy_ ? anisotropy_ : graphics->GetDefaultTextureAnisotropy());
        glTexParameterf(target_, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy < 1.0f ? 1.0f : anisotropy);
    }

    // With comparison on, a shadow sampler returns the result of reference <= stored depth instead
    // of the depth itself.
    if (shadowCompare_)
    {
        glTexParameteri(target_, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(target_, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    else
        glTexParameteri(target_, GL_TEXTURE_COMPARE_MODE, GL_NONE);

    const float border[4] = {borderColor_.r_, borderColor_.g_, borderColor_.b_, borderColor_.a_};
    glTexParameterfv(target_, GL_TEXTURE_BORDER_COLOR, border);
    parametersDirty_ = false;
}

// Works on the texture bound to target_. The flag is cleared even for a single level, which has
// nothing to regenerate.
void Texture::RegenerateLevels()
{
    if (object_ && levels_ > 1)
        glGenerateMipmap(target_);
    levelsDirty_ = false;
}

// Counts halvings of the longer side: 256x64 goes 256, 128, 64 and on to 1, giving 9 levels.
unsigned Texture::FullLevels(int width, int height)
{
    unsigned levels = 1;
    for (int size = std::max(width, height); size > 1; size >>= 1)
        ++levels;
    return levels;
}

// Expects object_ to hold a generated name and width_, height_, format_ and levels_ to be set. The
// texture is left bound, which Texture2D::Create relies on for its parameter calls.
bool Texture::AllocateLevels(unsigned firstImageTarget, unsigned imageTargets)
{
    if (Graphics* graphics = graphics_.Get())
        graphics->SetTextureForUpdate(this);
    unsigned internalFormat;
    unsigned pixelFormat;
    unsigned pixelType;
    GetGLFormats(format_, sRGB_, internalFormat, pixelFormat, pixelType);
    // The cube face targets are consecutive GL values, so counting up from the first reaches all
    // six.
    for (unsigned imageTarget = firstImageTarget; imageTarget < firstImageTarget + imageTargets; ++imageTarget)
    {
        int levelWidth = width_;
        int levelHeight = height_;
        for (unsigned level = 0; level < levels_; ++level)
        {
            // The null pointer reserves storage without filling it; the contents are undefined
            // until an upload.
            glTexImage2D(imageTarget, static_cast<GLint>(level), static_cast<GLint>(internalFormat), levelWidth,
                levelHeight, 0, pixelFormat, pixelType, nullptr);
            levelWidth = std::max(levelWidth / 2, 1);
            levelHeight = std::max(levelHeight / 2, 1);
        }
    }
    if (glGetError() != GL_NO_ERROR)
    {
        glDeleteTextures(1, &object_);
        // Zeroing the name makes later uploads and Release treat the texture as having no GL
        // object.
        object_ = 0;
        return false;
    }
    return true;
}

void Texture::UploadRegion(unsigned imageTarget, unsigned level, int x, int y, int width, int height, const void* data,
    bool generateMipmaps)
{
    Graphics* graphics = graphics_.Get();
    if (!object_ || !graphics)
    {
        dataPending_ = true;
        return;
    }
    graphics->SetTextureForUpdate(this);
    unsigned internalFormat;
    unsigned pixelFormat;
    unsigned pixelType;
    GetGLFormats(format_, sRGB_, internalFormat, pixelFormat, pixelType);
    // Rows are tightly packed. A 5 texel wide RGB row is 15 bytes, but under GL's default
    // alignment of 4 it would be read as 16, skewing each following row. The default is put back
    // afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(imageTarget, static_cast<GLint>(level), x, y, width, height, pixelFormat, pixelType, data);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (generateMipmaps)
        glGenerateMipmap(target_);
}

}
