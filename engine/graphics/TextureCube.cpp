/*
 * Builds a cube texture from six square face images or at a size given in code. Loading has two
 * steps: BeginLoad parses the XML and gathers the images, and EndLoad uploads them face by face.
 * The upload of the +X face sets size and format through SetSize, which drops the old GL object
 * and calls Create; the other faces must match it. Without an initialised graphics subsystem the
 * sizes are still recorded and Create reports success.
 */
#include "engine/graphics/TextureCube.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/io/Deserializer.h"
#include "engine/io/Log.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace Urho3D
{

TextureCube::TextureCube(Context* context) : Texture(context)
{
    target_ = GL_TEXTURE_CUBE_MAP;
    // Clamping keeps filtering at the border of a face from wrapping round to its opposite edge.
    addressModes_[COORD_U] = addressModes_[COORD_V] = addressModes_[COORD_W] = ADDRESS_CLAMP;
}

TextureCube::~TextureCube()
{
    Release();
}

// Only gathers data and touches no GL object. Each failure empties loadImages_ again, so a later
// EndLoad finds a count other than six and fails as well.
bool TextureCube::BeginLoad(Deserializer& source)
{
    loadImages_.clear();
    loadParameters_ = new XMLFile(GetContext());
    if (!loadParameters_->Load(source))
    {
        URHO3D_LOGERROR("Failed to parse cube map " + GetName());
        loadParameters_.Reset();
        return false;
    }
    XMLElement root = loadParameters_->GetRoot();
    ResourceCache* cache = GetSubsystem<ResourceCache>();
    for (XMLElement face = root.GetChild("face"); face && loadImages_.size() < MAX_CUBEMAP_FACES; face = face.GetNext("face"))
    {
        String name = face.GetAttribute("name");
        // Face names are relative to the cube map's folder unless they name a path of their own.
        const unsigned slash = GetName().FindLast('/');
        // For a cube map "Textures/Sky/day.xml" the face "px.png" becomes "Textures/Sky/px.png",
        // while "Other/px.png" is left as it is.
        if (slash != String::NPOS && !name.Contains('/'))
            name = GetName().Substring(0, slash + 1) + name;
        SharedPtr<Image> image = cache ? cache->GetTempResource<Image>(name) : SharedPtr<Image>();
        if (!image)
        {
            URHO3D_LOGERROR("Cube map " + GetName() + " is missing face image " + name);
            loadImages_.clear();
            loadParameters_.Reset();
            return false;
        }
        loadImages_.push_back(image);
    }
    if (loadImages_.size() != MAX_CUBEMAP_FACES)
    {
        URHO3D_LOGERROR("Cube map " + GetName() + " needs six face images");
        loadImages_.clear();
        loadParameters_.Reset();
        return false;
    }
    return true;
}

bool TextureCube::EndLoad()
{
    if (loadImages_.size() != MAX_CUBEMAP_FACES)
        return false;
    SetParameters(loadParameters_);
    bool ok = true;
    // The non-short-circuit &= tries all six faces even after one has failed, so each bad face
    // gets its own log line.
    for (unsigned i = 0; i < MAX_CUBEMAP_FACES; ++i)
        ok &= SetData(static_cast<CubeMapFace>(i), ReduceForQuality(loadImages_[i]));
    loadImages_.clear();
    loadParameters_.Reset();
    return ok;
}

bool TextureCube::SetSize(int size, unsigned format, TextureUsage usage, int multiSample)
{
    (void)multiSample;
    if (size <= 0)
    {
        URHO3D_LOGERROR("Zero or negative cube texture size");
        return false;
    }
    Release();
    width_ = size;
    height_ = size;
    format_ = format;
    usage_ = usage;
    for (unsigned i = 0; i < MAX_CUBEMAP_FACES; ++i)
    {
        if (usage == TEXTURE_RENDERTARGET)
            renderSurfaces_[i] = new RenderSurface(this, GL_TEXTURE_CUBE_MAP_POSITIVE_X + i);
        else
            renderSurfaces_[i].Reset();
    }
    // A render target gets a single level unless more were asked for, as nothing here refills
    // smaller levels after it is drawn to.
    if (usage == TEXTURE_RENDERTARGET && requestedLevels_ == 0)
        requestedLevels_ = 1;
    const unsigned full = FullLevels(size, size);
    // Zero requested levels stands for the full chain; a larger request than the size allows is
    // cut down to it.
    levels_ = requestedLevels_ ? std::min(requestedLevels_, full) : full;
    parametersDirty_ = true;
    SetMemoryUse(static_cast<unsigned>(size) * static_cast<unsigned>(size) * 6u * GetComponents());
    return Create();
}

bool TextureCube::Create()
{
    Graphics* graphics = graphics_.Get();
    if (!graphics || !graphics->IsInitialized() || !width_)
        return true;
    glGenTextures(1, &object_);
    if (!object_)
    {
        URHO3D_LOGERROR("Failed to create cube texture " + GetName());
        return false;
    }
    if (!AllocateLevels(GL_TEXTURE_CUBE_MAP_POSITIVE_X, MAX_CUBEMAP_FACES))
    {
        URHO3D_LOGERROR("Failed to create cube texture " + GetName());
        return false;
    }
    UpdateParameters();
    return true;
}

bool TextureCube::SetData(CubeMapFace face, unsigned level, int x, int y, int width, int height, const void* data)
{
    if (!data || face >= MAX_CUBEMAP_FACES)
    {
        URHO3D_LOGERROR("Null source or bad face for setting cube texture data");
        return false;
    }
    const int levelSize = std::max(width_ >> level, 1);
    // The region must lie inside the face at that level. A face 256 wide is 32 wide at level 3, so
    // x = 16 with width 17 ends at 33 and is refused.
    if (level >= std::max(levels_, 1u) || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > levelSize ||
        y + height > levelSize)
    {
        URHO3D_LOGERROR("Illegal dimensions for setting cube texture data");
        return false;
    }
    // Mips are made once the last face is in.
    UploadRegion(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level, x, y, width, height, data,
        level == 0 && levels_ > 1 && face == FACE_NEGATIVE_Z);
    return true;
}

bool TextureCube::SetData(CubeMapFace face, Image* image, bool useAlpha)
{
    (void)useAlpha;
    if (!image || !image->GetWidth())
    {
        URHO3D_LOGERROR("Null image, can not set cube face data");
        return false;
    }
    if (image->GetWidth() != image->GetHeight())
    {
        URHO3D_LOGERROR("Cube map face image " + image->GetName() + " is not square");
        return false;
    }
    // Components of a cube map are fixed: faces are stored as RGBA unless the first face says RGB.
    const unsigned format = GetExternalFormat(image->GetComponents() >= 3 ? image->GetComponents() : 4);
    // The +X face defines the texture, so it has to be set first. Setting it again recreates the
    // texture and drops the faces uploaded before.
    if (face == FACE_POSITIVE_X)
    {
        if (!SetSize(image->GetWidth(), format, usage_ == TEXTURE_DYNAMIC ? TEXTURE_DYNAMIC : TEXTURE_STATIC))
            return false;
    }
    else if (width_ != image->GetWidth() || format_ != format)
    {
        URHO3D_LOGERROR("Cube map face " + image->GetName() + " differs in size or format from the first face");
        return false;
    }
    SharedPtr<Image> source(image);
    if (image->GetComponents() < 3)
        source = image->ConvertToRGBA();
    UploadImageLevels(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, *source);
    return true;
}

// Releases the surfaces before the texture they refer to. The surface objects themselves stay in
// the array until SetSize replaces or resets them.
void TextureCube::Release()
{
    for (SharedPtr<RenderSurface>& surface : renderSurfaces_)
    {
        if (surface)
            surface->Release();
    }
    Texture::Release();
}

}
