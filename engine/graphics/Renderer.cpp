/*
 * Draws the application's viewports once per frame and owns the GPU resources that views share.
 * The render update event stores the time step, and Render then copies it with the frame number
 * and window size into one frame record, which a single reused View receives for each viewport in
 * turn. Settings are clamped as they are stored; a texture quality change also reloads textures,
 * and a shadow map size change drops the cached maps. The default path, default material, screen
 * buffers, shadow maps and quad are built on first request and then kept, so callers receive plain
 * pointers to objects the renderer holds.
 */
#include "engine/graphics/Renderer.h"

#include "engine/core/Context.h"
#include "engine/core/CoreEvents.h"
#include "engine/graphics/BillboardSet.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/DebugRenderer.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/IndexBuffer.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Octree.h"
#include "engine/graphics/ParticleEffect.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/graphics/RenderPath.h"
#include "engine/graphics/Skybox.h"
#include "engine/graphics/StaticModel.h"
#include "engine/graphics/StaticModelGroup.h"
#include "engine/graphics/Technique.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/TextureCube.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/View.h"
#include "engine/graphics/Viewport.h"
#include "engine/graphics/Zone.h"
#include "engine/io/File.h"
#include "engine/io/Log.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"

namespace Urho3D
{

static const char* DEFAULT_RENDERPATH = "RenderPaths/Forward.xml";
static const char* DEFAULT_TECHNIQUE = "Techniques/NoTexture.xml";

Renderer::Renderer(Context* context) : Object(context)
{
    // Made at once rather than on demand, so GetDefaultZone has a zone to return from the start.
    defaultZone_ = new Zone(context);
    SubscribeToEvent(E_RENDERUPDATE, URHO3D_HANDLER(Renderer, HandleRenderUpdate));
}

// Defined here, where the headers of View, Viewport, Zone and the other held types are included:
// the header only declares them, and the shared pointers need the complete types to release their
// objects.
Renderer::~Renderer() = default;

void Renderer::SetNumViewports(unsigned num)
{
    // Shrinking releases the viewports past the new end; growing adds null slots, which Render
    // skips.
    viewports_.resize(num);
}

// Grows the list to reach the index: setting index 3 on an empty list makes four slots, the first
// three null. Passing null empties a slot without changing the count.
void Renderer::SetViewport(unsigned index, Viewport* viewport)
{
    if (index >= viewports_.size())
        viewports_.resize(index + 1);
    viewports_[index] = viewport;
}

Viewport* Renderer::GetViewport(unsigned index) const
{
    return index < viewports_.size() ? viewports_[index].Get() : nullptr;
}

void Renderer::SetDefaultRenderPath(RenderPath* renderPath)
{
    // Null is ignored, so the current default path stays in place.
    if (renderPath)
        defaultRenderPath_ = renderPath;
}

void Renderer::SetDefaultRenderPath(XMLFile* file)
{
    // Loads into a fresh object and swaps it in only on success, so a bad file leaves the current
    // default untouched.
    SharedPtr<RenderPath> renderPath(new RenderPath());
    if (renderPath->Load(file))
        defaultRenderPath_ = renderPath;
}

RenderPath* Renderer::GetDefaultRenderPath() const
{
    if (defaultRenderPath_)
        return defaultRenderPath_;
    // Cached in a mutable member, so this const getter does the work once. The path is kept even
    // when the file fails to load, and later calls return the built-in commands without trying the
    // file again.
    defaultRenderPath_ = new RenderPath();
    ResourceCache* cache = GetSubsystem<ResourceCache>();
    XMLFile* file = cache ? cache->GetResource<XMLFile>(DEFAULT_RENDERPATH) : nullptr;
    if (!file || !defaultRenderPath_->Load(file))
    {
        // Without the file: clear, opaque, lights, transparent, which is what the file says anyway.
        RenderPathCommand clear;
        clear.type_ = CMD_CLEAR;
        clear.clearFlags_ = CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL;
        clear.useFogColor_ = true;
        defaultRenderPath_->AddCommand(clear);
        RenderPathCommand base;
        base.type_ = CMD_SCENEPASS;
        base.pass_ = "base";
        defaultRenderPath_->AddCommand(base);
        RenderPathCommand lights;
        lights.type_ = CMD_FORWARDLIGHTS;
        lights.pass_ = "light";
        defaultRenderPath_->AddCommand(lights);
        RenderPathCommand postOpaque;
        postOpaque.type_ = CMD_SCENEPASS;
        postOpaque.pass_ = "postopaque";
        defaultRenderPath_->AddCommand(postOpaque);
        RenderPathCommand alpha;
        alpha.type_ = CMD_SCENEPASS;
        alpha.pass_ = "alpha";
        // Blended surfaces depend on what is already behind them, so this pass draws the farthest
        // first, unlike the front-to-back default of the other passes.
        alpha.sortMode_ = SORT_BACKTOFRONT;
        defaultRenderPath_->AddCommand(alpha);
    }
    return defaultRenderPath_;
}

void Renderer::SetTextureQuality(int quality)
{
    quality = Clamp(quality, QUALITY_LOW, QUALITY_HIGH);
    // Compared after clamping, so an out-of-range request that ends at the current level does not
    // trigger a costly reload.
    if (quality == textureQuality_)
        return;
    // Stored before the reload, so a texture that asks for the quality while loading gets the new
    // value.
    textureQuality_ = quality;
    ReloadTextures();
}

void Renderer::ReloadTextures()
{
    ResourceCache* cache = GetSubsystem<ResourceCache>();
    if (!cache)
        return;
    // Loaded again from their files under the same objects, so materials keep them; textures made in
    // code, render targets among them, have no file and stay as they are.
    std::vector<SharedPtr<Texture>> textures;
    // The textures are gathered under shared pointers first, which keeps each one alive until its
    // turn to load.
    for (StringHash type : {Texture2D::GetTypeStatic(), TextureCube::GetTypeStatic()})
    {
        std::vector<Resource*> resources;
        cache->GetResources(resources, type);
        for (Resource* resource : resources)
            textures.emplace_back(static_cast<Texture*>(resource));
    }
    for (const SharedPtr<Texture>& texture : textures)
    {
        if (texture->GetUsage() != TEXTURE_STATIC || texture->GetName().Empty() || !cache->Exists(texture->GetName()))
            continue;
        SharedPtr<File> file = cache->GetFile(texture->GetName());
        if (!file || !texture->Load(*file))
            URHO3D_LOGERROR("Could not reload texture " + texture->GetName());
    }
}

void Renderer::SetMaterialQuality(int quality)
{
    materialQuality_ = Clamp(quality, QUALITY_LOW, QUALITY_MAX);
}

void Renderer::SetShadowMapSize(int size)
{
    // Clamped first, then rounded up: 1500 becomes 2048, and 50 becomes 128.
    shadowMapSize_ = static_cast<int>(NextPowerOfTwo(static_cast<unsigned>(Clamp(size, 128, 4096))));
    // Maps of the old size would not be asked for again under their old ids, so they are released
    // here and new ones are made on demand.
    shadowMaps_.clear();
}

void Renderer::SetShadowQuality(ShadowQuality quality)
{
    // The cached maps can stay: GetShadowMap has the depth precision in its id and corrects the
    // filter of a map it finds.
    shadowQuality_ = static_cast<ShadowQuality>(Clamp(static_cast<int>(quality), 0, 5));
}

Material* Renderer::GetDefaultMaterial() const
{
    if (!defaultMaterial_)
    {
        defaultMaterial_ = new Material(GetContext());
        ResourceCache* cache = GetSubsystem<ResourceCache>();
        if (Technique* technique = cache ? cache->GetResource<Technique>(DEFAULT_TECHNIQUE) : nullptr)
            defaultMaterial_->SetTechnique(0, technique);
    }
    return defaultMaterial_;
}

void Renderer::HandleRenderUpdate(StringHash, VariantMap& eventData)
{
    // Writes the same field as SetFrameTimeStep; whichever ran last before Render counts.
    frameTimeStep_ = eventData[RenderUpdate::P_TIMESTEP].GetFloat();
}

void Renderer::Render()
{
    Graphics* graphics = GetSubsystem<Graphics>();
    // Leaves before the frame number is raised, so a headless renderer stays at frame 0.
    if (!graphics || !graphics->IsInitialized())
        return;

    ++frameNumber_;
    frame_.frameNumber_ = frameNumber_;
    frame_.timeStep_ = frameTimeStep_;
    frame_.viewSize_ = graphics->GetSize();
    // The graphics counters are read before and after, and the difference is this call's share:
    // 500 before and 1700 after gives 1200.
    unsigned primitivesBefore = graphics->GetNumPrimitives();
    unsigned batchesBefore = graphics->GetNumBatches();

    graphics->ResetRenderTargets();
    graphics->SetViewport(IntRect(0, 0, graphics->GetWidth(), graphics->GetHeight()));
    bool anyRendered = false;
    if (!view_)
        view_ = new View(GetContext());
    // Viewports drawn later lie over earlier ones; the first clears the window when it does not cover it.
    for (unsigned i = 0; i < viewports_.size(); ++i)
    {
        Viewport* viewport = viewports_[i];
        if (!viewport)
            continue;
        if (!anyRendered && viewport->GetRect() != IntRect::ZERO)
            graphics->Clear(CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL, Color::BLACK);
        // Holds a reference while the view works, so the viewport survives even if its slot is
        // replaced or the list resized meanwhile.
        SharedPtr<Viewport> keep(viewport);
        // A view that fails to render leaves the flag false, so the next viewport is still treated
        // as the first.
        if (view_->Render(viewport, frame_))
            anyRendered = true;
    }
    // Views may leave another target or a smaller viewport set, so both go back to the whole
    // window for whatever is drawn next.
    graphics->ResetRenderTargets();
    graphics->SetViewport(IntRect(0, 0, graphics->GetWidth(), graphics->GetHeight()));
    if (!anyRendered)
        graphics->Clear(CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL, Color::BLACK);
    numPrimitives_ = graphics->GetNumPrimitives() - primitivesBefore;
    numBatches_ = graphics->GetNumBatches() - batchesBefore;
}

Texture2D* Renderer::GetScreenBuffer(int width, int height, unsigned format, bool filtered, unsigned key)
{
    // Packs the properties into one map id, with width from bit 48, height from bit 32, format
    // from bit 8, the filter flag at bit 7 and the key in the low bits. A pass that needs two like
    // targets at once must use different keys, or it gets the same texture twice.
    unsigned long long id = (static_cast<unsigned long long>(width) << 48) ^ (static_cast<unsigned long long>(height) << 32) ^
        (static_cast<unsigned long long>(format) << 8) ^ (static_cast<unsigned long long>(filtered) << 7) ^ key;
    auto it = screenBuffers_.find(id);
    if (it != screenBuffers_.end())
        return it->second;
    SharedPtr<Texture2D> texture(new Texture2D(GetContext()));
    texture->SetNumLevels(1);
    texture->SetFilterMode(filtered ? FILTER_BILINEAR : FILTER_NEAREST);
    texture->SetAddressMode(COORD_U, ADDRESS_CLAMP);
    texture->SetAddressMode(COORD_V, ADDRESS_CLAMP);
    // A failed texture is not cached, so the next call with the same arguments tries again.
    if (!texture->SetSize(width, height, format, TEXTURE_RENDERTARGET))
    {
        URHO3D_LOGERROR("Could not create a render target of " + String(width) + "x" + String(height));
        return nullptr;
    }
    screenBuffers_[id] = texture;
    return texture;
}

Texture2D* Renderer::GetShadowMap(int width, int height, unsigned index)
{
    Graphics* graphics = GetSubsystem<Graphics>();
    if (!graphics)
        return nullptr;
    bool hires = shadowQuality_ != SHADOWQUALITY_SIMPLE_16BIT && shadowQuality_ != SHADOWQUALITY_PCF_16BIT;
    unsigned format = hires ? graphics->GetHiresShadowMapFormat() : graphics->GetShadowMapFormat();
    // The index separates maps of equal size that are in use together, and the precision bit keeps
    // 16-bit maps apart from the finer ones after a quality change.
    unsigned long long id = (static_cast<unsigned long long>(width) << 40) ^ (static_cast<unsigned long long>(height) << 16) ^
        (static_cast<unsigned long long>(hires) << 15) ^ index;
    // The simple qualities read the nearest texel; the others compare with bilinear filtering.
    const TextureFilterMode filter = shadowQuality_ == SHADOWQUALITY_SIMPLE_16BIT ||
            shadowQuality_ == SHADOWQUALITY_SIMPLE_24BIT ? FILTER_NEAREST : FILTER_BILINEAR;
    auto it = shadowMaps_.find(id);
    if (it != shadowMaps_.end())
    {
        // The id does not hold the filter, so a map made under another quality may need it
        // switched here.
        if (it->second->GetFilterMode() != filter)
            it->second->SetFilterMode(filter);
        return it->second;
    }
    SharedPtr<Texture2D> texture(new Texture2D(GetContext()));
    texture->SetNumLevels(1);
    texture->SetFilterMode(FILTER_BILINEAR);
    // Makes sampling return the result of a depth comparison instead of the stored depth.
    texture->SetShadowCompare(true);
    texture->SetAddressMode(COORD_U, ADDRESS_CLAMP);
    texture->SetAddressMode(COORD_V, ADDRESS_CLAMP);
    if (!texture->SetSize(width, height, format, TEXTURE_DEPTHSTENCIL))
    {
        URHO3D_LOGERROR("Could not create a shadow map of " + String(width) + "x" + String(height));
        return nullptr;
    }
    // Filtered comparison gives a smoother edge for free.
    texture->SetFilterMode(filter);
    shadowMaps_[id] = texture;
    return texture;
}

Geometry* Renderer::GetQuadGeometry()
{
    if (quadGeometry_)
        return quadGeometry_;
    const float vertices[] = {-1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f, 0.0f};
    // Two counter-clockwise triangles, 0-1-2 and 2-3-0, share the diagonal from the lower left to
    // the upper right corner.
    const unsigned short indices[] = {0, 1, 2, 2, 3, 0};
    SharedPtr<VertexBuffer> vertexBuffer(new VertexBuffer(GetContext()));
    vertexBuffer->SetShadowed(true);
    vertexBuffer->SetSize(4, MASK_POSITION);
    vertexBuffer->SetData(vertices);
    SharedPtr<IndexBuffer> indexBuffer(new IndexBuffer(GetContext()));
    indexBuffer->SetShadowed(true);
    // False selects 16-bit indices, matching the unsigned short array.
    indexBuffer->SetSize(6, false);
    indexBuffer->SetData(indices);
    quadGeometry_ = new Geometry(GetContext());
    quadGeometry_->SetNumVertexBuffers(1);
    quadGeometry_->SetVertexBuffer(0, vertexBuffer);
    quadGeometry_->SetIndexBuffer(indexBuffer);
    quadGeometry_->SetDrawRange(TRIANGLE_LIST, 0, 6, 0, 4);
    return quadGeometry_;
}

void RegisterRendererLibrary(Context* context)
{
    // Factories let objects be created by type, so this has to run before a scene that contains
    // these components is loaded.
    context->RegisterFactory<Octree>();
    context->RegisterFactory<Camera>();
    context->RegisterFactory<Light>();
    context->RegisterFactory<Zone>();
    context->RegisterFactory<StaticModel>();
    context->RegisterFactory<StaticModelGroup>();
    context->RegisterFactory<Skybox>();
    context->RegisterFactory<BillboardSet>();
    context->RegisterFactory<ParticleEmitter>();
    context->RegisterFactory<ParticleEffect>();
    context->RegisterFactory<DebugRenderer>();
}

}
