#include "engine/graphics/View.h"

#include "engine/core/StringUtils.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/DebugRenderer.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Octree.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Technique.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/Viewport.h"
#include "engine/graphics/Zone.h"
#include "engine/resource/ResourceCache.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace Urho3D
{

namespace
{

const String VIEWPORT_NAME("viewport");

/// Light space that looks along the light, centred on a point.
Matrix3x4 LightViewTransform(const Vector3& direction, const Vector3& center)
{
    Quaternion rotation;
    rotation.FromRotationTo(Vector3::FORWARD, direction);
    return Matrix3x4(center, rotation, 1.0f);
}

/// Orthographic projection of a light-space box into clip space.
Matrix4 OrthoProjection(const BoundingBox& box)
{
    Vector3 size = box.Size();
    Vector3 center = box.Center();
    Matrix4 projection = Matrix4::IDENTITY;
    projection.m00_ = 2.0f / size.x_;
    projection.m03_ = -2.0f * center.x_ / size.x_;
    projection.m11_ = 2.0f / size.y_;
    projection.m13_ = -2.0f * center.y_ / size.y_;
    projection.m22_ = 2.0f / size.z_;
    projection.m23_ = -2.0f * center.z_ / size.z_;
    return projection;
}

Variant ToShaderValue(const Variant& value)
{
    // Colours and vectors all reach the shaders as vec4, whatever width the material gave them.
    switch (value.GetType())
    {
    case VAR_VECTOR3:
        return Vector4(value.GetVector3(), 1.0f);
    case VAR_COLOR:
        return value.GetColor().ToVector4();
    default:
        return value;
    }
}

}

View::View(Context* context) : Object(context)
{
}

View::~View() = default;

bool View::Define(Viewport* viewport, const FrameInfo& frame)
{
    graphics_ = GetSubsystem<Graphics>();
    renderer_ = GetSubsystem<Renderer>();
    scene_ = viewport->GetScene();
    camera_ = viewport->GetCamera();
    renderPath_ = viewport->GetRenderPath();
    if (!graphics_ || !renderer_ || !scene_ || !camera_ || !renderPath_ || !camera_->IsEnabledEffective())
        return false;
    octree_ = scene_->GetComponent<Octree>();
    if (!octree_)
        return false;

    IntRect rect = viewport->GetRect();
    if (rect == IntRect::ZERO)
        rect = IntRect(0, 0, graphics_->GetWidth(), graphics_->GetHeight());
    viewRect_ = rect;
    viewSize_ = IntVector2(Max(rect.Width(), 1), Max(rect.Height(), 1));
    if (camera_->GetAutoAspectRatio())
        camera_->SetAspectRatio(static_cast<float>(viewSize_.x_) / static_cast<float>(viewSize_.y_));

    frame_ = frame;
    frame_.camera_ = camera_;
    frame_.viewSize_ = viewSize_;
    viewProj_ = camera_->GetProjection() * camera_->GetView();
    drawDebug_ = viewport->GetDrawDebug();
    return true;
}

bool View::Render(Viewport* viewport, const FrameInfo& frame)
{
    if (!Define(viewport, frame))
        return false;
    CollectDrawables();
    CollectLights();
    RenderShadowMaps();
    ExecuteRenderPath();
    graphics_->ResetRenderTargets();
    return true;
}

void View::CollectDrawables()
{
    // The camera's zone gives ambient light and fog to everything in the view.
    zone_ = renderer_->GetDefaultZone();
    Vector3 cameraPosition = camera_->GetEffectiveWorldTransform().Translation();
    std::vector<Drawable*> zones;
    PointOctreeQuery zoneQuery(zones, cameraPosition, DRAWABLE_ZONE, camera_->GetViewMask());
    octree_->GetDrawables(zoneQuery);
    int bestPriority = M_MIN_INT;
    for (Drawable* drawable : zones)
    {
        auto* zone = static_cast<Zone*>(drawable);
        if (zone->IsInside(cameraPosition) && zone->GetPriority() > bestPriority)
        {
            bestPriority = zone->GetPriority();
            zone_ = zone;
        }
    }

    geometries_.clear();
    batches_.clear();
    FrustumOctreeQuery query(geometries_, camera_->GetFrustum(), DRAWABLE_GEOMETRY, camera_->GetViewMask());
    octree_->GetDrawables(query);
    std::vector<Drawable*> visible;
    for (Drawable* drawable : geometries_)
    {
        float drawDistance = drawable->GetDrawDistance();
        if (drawDistance > 0.0f && !drawable->IsCameraRelative() &&
            camera_->GetDistance(drawable->GetWorldBoundingBox().Center()) > drawDistance)
            continue;
        drawable->Update(frame_);
        drawable->UpdateBatches(frame_);
        drawable->UpdateGeometry(frame_);
        drawable->MarkInView(frame_);
        drawable->SetZone(zone_);
        visible.push_back(drawable);
        for (const SourceBatch& source : drawable->GetDrawBatches())
        {
            if (!source.geometry_ || source.geometry_->IsEmpty())
                continue;
            const BatchInfo batch = MakeBatch(drawable, source);
            if (batch.technique_)
                batches_.push_back(batch);
        }
    }
    geometries_.swap(visible);
}

Technique* View::GetTechnique(const BatchInfo& batch) const
{
    Material* material = batch.material_;
    if (!material || !material->GetNumTechniques())
        material = renderer_->GetDefaultMaterial();
    if (!material)
        return nullptr;
    const std::vector<TechniqueEntry>& entries = material->GetTechniques();
    Technique* fallback = nullptr;
    for (const TechniqueEntry& entry : entries)
    {
        if (!entry.technique_)
            continue;
        fallback = entry.technique_;
        if (entry.qualityLevel_ <= renderer_->GetMaterialQuality() && batch.distance_ >= entry.lodDistance_)
            return entry.technique_;
    }
    return fallback;
}

BatchInfo View::MakeBatch(Drawable* drawable, const SourceBatch& source) const
{
    BatchInfo batch;
    batch.drawable_ = drawable;
    batch.source_ = &source;
    batch.material_ = source.material_ ? source.material_.Get() : renderer_->GetDefaultMaterial();
    batch.distance_ = source.distance_;
    batch.technique_ = GetTechnique(batch);
    return batch;
}

void View::CollectLights()
{
    lights_.clear();
    drawableLights_.clear();
    std::vector<Drawable*> lights;
    FrustumOctreeQuery query(lights, camera_->GetFrustum(), DRAWABLE_LIGHT, camera_->GetViewMask());
    octree_->GetDrawables(query);

    Vector3 cameraPosition = camera_->GetEffectiveWorldTransform().Translation();
    for (Drawable* drawable : lights)
    {
        auto* light = static_cast<Light*>(drawable);
        float distance = light->GetLightType() == LIGHT_DIRECTIONAL
            ? 0.0f
            : Max(light->GetWorldBoundingBox().DistanceToPoint(cameraPosition), 0.0f);
        if (light->GetLightType() != LIGHT_DIRECTIONAL && light->GetNode())
            distance = (light->GetNode()->GetWorldPosition() - cameraPosition).Length();
        float drawDistance = light->GetDrawDistance();
        if (drawDistance > 0.0f && distance > drawDistance)
            continue;
        float fade = light->GetFade(distance);
        if (fade <= 0.0f)
            continue;
        LightInfo info;
        info.light_ = light;
        info.color_ = light->GetEffectiveColor() * fade;
        info.color_.a_ = light->GetSpecularIntensity();
        for (Drawable* geometry : geometries_)
        {
            if ((geometry->GetLightMask() & light->GetLightMask()) && light->IsLit(geometry->GetWorldBoundingBox()))
                info.litGeometries_.push_back(geometry);
        }
        if (!info.litGeometries_.empty())
        {
            light->MarkInView(frame_);
            lights_.push_back(std::move(info));
        }
    }
    // Directional lights first, so that the strongest usually becomes the lit base.
    std::stable_sort(lights_.begin(), lights_.end(), [](const LightInfo& lhs, const LightInfo& rhs) {
        return (lhs.light_->GetLightType() == LIGHT_DIRECTIONAL) > (rhs.light_->GetLightType() == LIGHT_DIRECTIONAL);
    });
    for (unsigned i = 0; i < lights_.size(); ++i)
    {
        for (Drawable* geometry : lights_[i].litGeometries_)
        {
            std::vector<unsigned>& list = drawableLights_[geometry];
            if (!geometry->GetMaxLights() || list.size() < geometry->GetMaxLights())
                list.push_back(i);
        }
    }
}

void View::RenderShadowMaps()
{
    if (!renderer_->GetDrawShadows())
        return;
    unsigned shadowIndex = 0;
    for (LightInfo& info : lights_)
    {
        Light* light = info.light_;
        // Only directional lights cast shadows here; point and spot lights light without them.
        if (!light->GetCastShadows() || light->GetLightType() != LIGHT_DIRECTIONAL)
            continue;
        const CascadeParameters& cascade = light->GetShadowCascade();
        info.numSplits_ = Max(cascade.GetNumSplits(), 1u);
        int splitSize = renderer_->GetShadowMapSize();
        splitSize = Max(static_cast<int>(static_cast<float>(splitSize) * light->GetShadowResolution()), 64);
        int width = info.numSplits_ > 1 ? splitSize * 2 : splitSize;
        int height = info.numSplits_ > 2 ? splitSize * 2 : splitSize;
        info.shadowMap_ = renderer_->GetShadowMap(width, height, shadowIndex++);
        if (!info.shadowMap_)
            continue;
        RenderShadowMap(info);
    }
}

void View::RenderShadowMap(LightInfo& info)
{
    Light* light = info.light_;
    const CascadeParameters& cascade = light->GetShadowCascade();
    const BiasParameters& bias = light->GetShadowBias();
    Vector3 direction = light->GetDirection().Normalized();
    float farClip = camera_->GetFarClip();
    Matrix3x4 cameraTransform = camera_->GetEffectiveWorldTransform();

    Texture2D* shadowMap = info.shadowMap_;
    int mapWidth = shadowMap->GetWidth();
    int mapHeight = shadowMap->GetHeight();
    int splitSize = info.numSplits_ > 1 ? mapWidth / 2 : mapWidth;

    graphics_->SetRenderTarget(0, static_cast<RenderSurface*>(nullptr));
    graphics_->SetDepthStencil(shadowMap);
    graphics_->SetViewport(IntRect(0, 0, mapWidth, mapHeight));
    graphics_->SetColorWrite(false);
    graphics_->SetDepthWrite(true);
    graphics_->Clear(CLEAR_DEPTH);

    float nearSplit = camera_->GetNearClip();
    float firstExtent = 0.0f;
    for (unsigned split = 0; split < info.numSplits_; ++split)
    {
        float farSplit = Min(cascade.GetNumSplits() ? cascade.splits_[split] : farClip, farClip);
        if (farSplit <= nearSplit)
            farSplit = nearSplit + 1.0f;
        Frustum splitFrustum = camera_->GetSplitFrustum(nearSplit, farSplit).Transformed(cameraTransform);

        // Fit a light-space box around the split; texel-sized steps keep the shadow edges from crawling.
        Vector3 center;
        for (const Vector3& vertex : splitFrustum.vertices_)
            center += vertex;
        center = center * (1.0f / NUM_FRUSTUM_VERTICES);
        Matrix3x4 lightTransform = LightViewTransform(direction, center);
        Matrix3x4 lightView = lightTransform.Inverse();
        BoundingBox lightBox;
        for (const Vector3& vertex : splitFrustum.vertices_)
            lightBox.Merge(lightView * vertex);
        float extent = Max(lightBox.Size().x_, lightBox.Size().y_);
        if (split == 0)
            firstExtent = extent;
        float texel = extent / static_cast<float>(splitSize);
        Vector3 boxCenter = lightBox.Center();
        boxCenter.x_ = Floor(boxCenter.x_ / texel) * texel;
        boxCenter.y_ = Floor(boxCenter.y_ / texel) * texel;
        float half = extent * 0.5f + texel;
        // Casters between the light and the split shadow it too.
        const float casterReach = 1000.0f;
        BoundingBox projectionBox(Vector3(boxCenter.x_ - half, boxCenter.y_ - half, lightBox.min_.z_ - casterReach),
            Vector3(boxCenter.x_ + half, boxCenter.y_ + half, lightBox.max_.z_));
        Matrix4 projection = OrthoProjection(projectionBox);
        Matrix4 shadowViewProj = projection * lightView;

        std::vector<Drawable*> casters;
        Frustum casterFrustum;
        casterFrustum.Define(projectionBox, lightTransform);
        FrustumOctreeQuery query(casters, casterFrustum, DRAWABLE_GEOMETRY, camera_->GetViewMask());
        octree_->GetDrawables(query);

        IntRect splitRect((split % 2) * splitSize, (split / 2) * splitSize, (split % 2) * splitSize + splitSize,
            (split / 2) * splitSize + splitSize);
        graphics_->SetViewport(splitRect);
        SetCameraParameters(shadowViewProj);

        float biasScale = 1.0f;
        if (split > 0 && firstExtent > 0.0f)
            biasScale = Lerp(1.0f, extent / firstExtent, cascade.biasAutoAdjust_);
        // The bias is given in depth range units; Graphics counts them in steps of a 24-bit buffer.
        float depthSteps = shadowMap->GetFormat() == graphics_->GetShadowMapFormat() ? 1.0f / 256.0f : 1.0f;
        graphics_->SetDepthBias(bias.constantBias_ * biasScale * depthSteps, bias.slopeScaledBias_);

        for (Drawable* caster : casters)
        {
            if (!caster->GetCastShadows() || !(caster->GetShadowMask() & light->GetLightMask()) ||
                caster->IsCameraRelative())
                continue;
            float shadowDistance = caster->GetShadowDistance();
            if (shadowDistance > 0.0f && camera_->GetDistance(caster->GetWorldBoundingBox().Center()) > shadowDistance)
                continue;
            if (std::find(geometries_.begin(), geometries_.end(), caster) == geometries_.end())
            {
                caster->Update(frame_);
                caster->UpdateBatches(frame_);
            }
            for (const SourceBatch& source : caster->GetDrawBatches())
            {
                if (!source.geometry_ || source.geometry_->IsEmpty() || source.geometryType_ == GEOM_BILLBOARD)
                    continue;
                const BatchInfo batch = MakeBatch(caster, source);
                Pass* pass = batch.technique_ ? batch.technique_->GetPass(Technique::shadowPassIndex) : nullptr;
                if (pass)
                    DrawBatch(batch, pass, nullptr, false);
            }
        }

        // From world space to the split's cell of the shadow map, with depth in 0..1.
        float scaleX = static_cast<float>(splitSize) / static_cast<float>(mapWidth);
        float scaleY = static_cast<float>(splitSize) / static_cast<float>(mapHeight);
        float offsetX = static_cast<float>(splitRect.left_) / static_cast<float>(mapWidth);
        // Viewport rows count from the top, texture rows from the bottom.
        float offsetY = static_cast<float>(mapHeight - splitRect.bottom_) / static_cast<float>(mapHeight);
        Matrix4 texAdjust(0.5f * scaleX, 0.0f, 0.0f, 0.5f * scaleX + offsetX, 0.0f, 0.5f * scaleY, 0.0f,
            0.5f * scaleY + offsetY, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f);
        info.shadowMatrices_[split] = texAdjust * shadowViewProj;
        (&info.splitFarDistances_.x_)[split] = farSplit;
        info.shadowRange_ = farSplit;
        nearSplit = farSplit;
    }
    for (unsigned split = info.numSplits_; split < 4; ++split)
        (&info.splitFarDistances_.x_)[split] = M_LARGE_VALUE;

    graphics_->SetDepthBias(0.0f, 0.0f);
    graphics_->SetColorWrite(true);
    graphics_->ResetRenderTargets();
}

void View::AllocateTargets()
{
    offscreen_ = false;
    for (const RenderPathCommand& command : renderPath_->commands_)
    {
        if (!command.enabled_)
            continue;
        if (command.type_ == CMD_QUAD || command.ReadsViewport())
            offscreen_ = true;
        for (const String& output : command.outputs_)
        {
            if (!output.Empty() && output.Compare(VIEWPORT_NAME, false) != 0)
                offscreen_ = true;
        }
    }
    renderTargets_.clear();
    viewportTextures_[0] = viewportTextures_[1] = nullptr;
    currentViewport_ = 0;
    if (!offscreen_)
        return;

    unsigned format = renderer_->GetHDRRendering() ? Graphics::GetRGBAFloat16Format() : Graphics::GetRGBAFormat();
    viewportTextures_[0] = renderer_->GetScreenBuffer(viewSize_.x_, viewSize_.y_, format, true, 0);
    viewportTextures_[1] = renderer_->GetScreenBuffer(viewSize_.x_, viewSize_.y_, format, true, 1);

    unsigned key = 2;
    for (const RenderTargetInfo& info : renderPath_->renderTargets_)
    {
        if (!info.enabled_)
            continue;
        IntVector2 size(static_cast<int>(info.size_.x_), static_cast<int>(info.size_.y_));
        if (info.sizeMode_ == SIZE_VIEWPORTDIVISOR)
            size = IntVector2(RoundToInt(viewSize_.x_ / Max(info.size_.x_, 1.0f)),
                RoundToInt(viewSize_.y_ / Max(info.size_.y_, 1.0f)));
        else if (info.sizeMode_ == SIZE_VIEWPORTMULTIPLIER)
            size = IntVector2(RoundToInt(viewSize_.x_ * info.size_.x_), RoundToInt(viewSize_.y_ * info.size_.y_));
        size.x_ = Max(size.x_, 1);
        size.y_ = Max(size.y_, 1);
        unsigned targetFormat = Graphics::GetRGBAFormat();
        if (info.format_ == "rgb")
            targetFormat = Graphics::GetRGBFormat();
        else if (info.format_ == "rgba16f")
            targetFormat = Graphics::GetRGBAFloat16Format();
        else if (info.format_ == "rgba32f")
            targetFormat = Graphics::GetRGBAFloat32Format();
        else if (info.format_ == "r32f" || info.format_ == "lineardepth")
            targetFormat = Graphics::GetFloat32Format();
        renderTargets_[StringHash(info.name_.ToLower())] =
            renderer_->GetScreenBuffer(size.x_, size.y_, targetFormat, info.filtered_, key++);
    }
}

void View::ExecuteRenderPath()
{
    AllocateTargets();
    debugDrawn_ = false;

    unsigned lastSceneCommand = M_MAX_UNSIGNED;
    for (unsigned i = 0; i < renderPath_->commands_.size(); ++i)
    {
        const RenderPathCommand& command = renderPath_->commands_[i];
        if (command.enabled_ && (command.type_ == CMD_SCENEPASS || command.type_ == CMD_FORWARDLIGHTS))
            lastSceneCommand = i;
    }

    for (unsigned i = 0; i < renderPath_->commands_.size(); ++i)
    {
        const RenderPathCommand& command = renderPath_->commands_[i];
        if (!command.enabled_)
            continue;
        switch (command.type_)
        {
        case CMD_CLEAR:
            RunClear(command);
            break;
        case CMD_SCENEPASS:
            RunScenePass(command);
            break;
        case CMD_FORWARDLIGHTS:
            RunForwardLights(command);
            break;
        case CMD_QUAD:
            RunQuad(command);
            break;
        case CMD_SENDEVENT:
            if (!command.eventName_.Empty())
                SendEvent(StringHash(command.eventName_));
            break;
        default:
            break;
        }
        if (i == lastSceneCommand)
            DrawDebugGeometry();
    }
    if (!debugDrawn_)
    {
        RenderPathCommand command;
        SetOutput(command, false);
        DrawDebugGeometry();
    }
    if (offscreen_)
        BlitToDestination();
}

void View::SetOutput(const RenderPathCommand& command, bool readsViewport)
{
    const String& output = command.GetOutputName(0);
    graphics_->ResetRenderTargets();
    if (output.Empty() || output.Compare(VIEWPORT_NAME, false) == 0)
    {
        if (offscreen_)
        {
            if (readsViewport)
                currentViewport_ = 1 - currentViewport_;
            graphics_->SetRenderTarget(0, viewportTextures_[currentViewport_]);
            graphics_->SetViewport(IntRect(0, 0, viewSize_.x_, viewSize_.y_));
        }
        else
            graphics_->SetViewport(viewRect_);
        return;
    }
    auto it = renderTargets_.find(StringHash(output.ToLower()));
    Texture2D* target = it != renderTargets_.end() ? it->second : nullptr;
    if (!target)
    {
        if (ResourceCache* cache = GetSubsystem<ResourceCache>())
            target = cache->GetExistingResource<Texture2D>(output);
    }
    if (target)
    {
        graphics_->SetRenderTarget(0, target);
        graphics_->SetViewport(IntRect(0, 0, target->GetWidth(), target->GetHeight()));
    }
    else
        graphics_->SetViewport(viewRect_);
}

Texture* View::FindTexture(const String& name)
{
    if (name.Compare(VIEWPORT_NAME, false) == 0)
        return offscreen_ ? viewportTextures_[currentViewport_] : nullptr;
    auto it = renderTargets_.find(StringHash(name.ToLower()));
    if (it != renderTargets_.end())
        return it->second;
    ResourceCache* cache = GetSubsystem<ResourceCache>();
    return cache ? cache->GetResource<Texture2D>(name) : nullptr;
}

void View::RunClear(const RenderPathCommand& command)
{
    SetOutput(command, false);
    Color color = command.useFogColor_ ? zone_->GetFogColor() : command.clearColor_;
    graphics_->SetColorWrite(true);
    graphics_->SetDepthWrite(true);
    graphics_->Clear(command.clearFlags_, color, command.clearDepth_, command.clearStencil_);
}

void View::RunScenePass(const RenderPathCommand& command)
{
    SetOutput(command, false);
    unsigned passIndex = Technique::GetPassIndex(command.pass_);
    bool basePass = passIndex == Technique::basePassIndex;
    bool alphaPass = passIndex == Technique::alphaPassIndex;

    std::vector<const BatchInfo*> selected;
    for (const BatchInfo& batch : batches_)
    {
        if (!batch.technique_->HasPass(passIndex))
            continue;
        // Drawables that get their ambient from a lit base pass skip the plain base pass.
        if (basePass && batch.technique_->HasPass(Technique::litBasePassIndex) && drawableLights_.count(batch.drawable_))
            continue;
        selected.push_back(&batch);
    }
    if (command.sortMode_ == SORT_BACKTOFRONT)
        std::stable_sort(selected.begin(), selected.end(),
            [](const BatchInfo* lhs, const BatchInfo* rhs) { return lhs->distance_ > rhs->distance_; });
    else
        std::stable_sort(selected.begin(), selected.end(), [](const BatchInfo* lhs, const BatchInfo* rhs) {
            if (lhs->material_->GetRenderOrder() != rhs->material_->GetRenderOrder())
                return lhs->material_->GetRenderOrder() < rhs->material_->GetRenderOrder();
            return lhs->distance_ < rhs->distance_;
        });

    SetCameraParameters(viewProj_);
    for (const BatchInfo* batch : selected)
    {
        Pass* pass = batch->technique_->GetPass(passIndex);
        DrawBatch(*batch, pass, nullptr, true);
        // Transparent surfaces take their lights right after themselves, so the back-to-front order holds.
        if (alphaPass && pass->GetLightingMode() != LIGHTING_UNLIT)
        {
            Pass* litPass = batch->technique_->GetPass(Technique::litAlphaPassIndex);
            auto lights = drawableLights_.find(batch->drawable_);
            if (litPass && lights != drawableLights_.end())
            {
                for (unsigned index : lights->second)
                    DrawBatch(*batch, litPass, &lights_[index], false);
            }
        }
    }
}

void View::RunForwardLights(const RenderPathCommand& command)
{
    SetOutput(command, false);
    unsigned lightPassIndex = Technique::GetPassIndex(command.pass_.Empty() ? String("light") : command.pass_);
    SetCameraParameters(viewProj_);
    for (unsigned lightIndex = 0; lightIndex < lights_.size(); ++lightIndex)
    {
        const LightInfo& info = lights_[lightIndex];
        for (const BatchInfo& batch : batches_)
        {
            auto lights = drawableLights_.find(batch.drawable_);
            if (lights == drawableLights_.end())
                continue;
            const std::vector<unsigned>& list = lights->second;
            if (std::find(list.begin(), list.end(), lightIndex) == list.end())
                continue;
            Pass* litBase = command.useLitBase_ ? batch.technique_->GetPass(Technique::litBasePassIndex) : nullptr;
            if (litBase && list.front() == lightIndex)
                DrawBatch(batch, litBase, &info, true);
            else if (Pass* pass = batch.technique_->GetPass(lightPassIndex))
                DrawBatch(batch, pass, &info, false);
        }
    }
}

void View::RunQuad(const RenderPathCommand& command)
{
    bool readsViewport = command.ReadsViewport();
    // The source is bound before the output flips the ping-pong pair.
    Texture* textures[MAX_TEXTURE_UNITS]{};
    for (unsigned unit = 0; unit < MAX_TEXTURE_UNITS; ++unit)
    {
        if (!command.textureNames_[unit].Empty())
            textures[unit] = FindTexture(command.textureNames_[unit]);
    }
    SetOutput(command, readsViewport);

    ShaderVariation* vs = graphics_->GetShader(VS, command.vertexShaderName_, command.vertexShaderDefines_);
    ShaderVariation* ps = graphics_->GetShader(PS, command.pixelShaderName_, command.pixelShaderDefines_);
    graphics_->SetShaders(vs, ps);
    if (!graphics_->GetShaderProgram())
        return;

    IntVector2 targetSize = graphics_->GetRenderTargetDimensions();
    if (graphics_->GetRenderTarget(0) == nullptr)
        targetSize = viewSize_;
    graphics_->SetShaderParameter(PSP_GBUFFERINVSIZE,
        Vector2(1.0f / static_cast<float>(Max(targetSize.x_, 1)), 1.0f / static_cast<float>(Max(targetSize.y_, 1))));
    graphics_->SetShaderParameter(VSP_ELAPSEDTIME, scene_->GetElapsedTime());
    for (const auto& entry : command.shaderParameters_)
        graphics_->SetShaderParameter(entry.first, ToShaderValue(entry.second.second));
    for (unsigned unit = 0; unit < MAX_TEXTURE_UNITS; ++unit)
        graphics_->SetTexture(unit, textures[unit]);
    graphics_->SetBlendMode(command.blendMode_);
    graphics_->SetDepthTest(CMP_ALWAYS);
    graphics_->SetDepthWrite(false);
    graphics_->SetCullMode(CULL_NONE);
    graphics_->SetFillMode(FILL_SOLID);
    if (Geometry* quad = renderer_->GetQuadGeometry())
        quad->Draw(graphics_);
    for (unsigned unit = 0; unit < MAX_TEXTURE_UNITS; ++unit)
        graphics_->SetTexture(unit, nullptr);
    graphics_->SetDepthTest(CMP_LESSEQUAL);
    graphics_->SetDepthWrite(true);
    graphics_->SetBlendMode(BLEND_REPLACE);
}

void View::DrawDebugGeometry()
{
    debugDrawn_ = true;
    if (!drawDebug_)
        return;
    if (DebugRenderer* debug = scene_->GetComponent<DebugRenderer>())
        debug->Render(viewProj_);
}

void View::BlitToDestination()
{
    graphics_->ResetRenderTargets();
    graphics_->SetViewport(viewRect_);
    graphics_->SetShaders(graphics_->GetShader(VS, "CopyFramebuffer"), graphics_->GetShader(PS, "CopyFramebuffer"));
    graphics_->SetTexture(TU_DIFFUSE, viewportTextures_[currentViewport_]);
    graphics_->SetBlendMode(BLEND_REPLACE);
    graphics_->SetDepthTest(CMP_ALWAYS);
    graphics_->SetDepthWrite(false);
    graphics_->SetCullMode(CULL_NONE);
    if (graphics_->GetShaderProgram())
    {
        if (Geometry* quad = renderer_->GetQuadGeometry())
            quad->Draw(graphics_);
    }
    graphics_->SetTexture(TU_DIFFUSE, nullptr);
    graphics_->SetDepthTest(CMP_LESSEQUAL);
    graphics_->SetDepthWrite(true);
}

void View::SetCameraParameters(const Matrix4& viewProj)
{
    Vector3 cameraPosition = camera_->GetEffectiveWorldTransform().Translation();
    graphics_->SetShaderParameter(VSP_VIEWPROJ, viewProj);
    graphics_->SetShaderParameter(VSP_CAMERAPOS, cameraPosition);
    graphics_->SetShaderParameter(VSP_VIEW, Matrix4(camera_->GetView().ToMatrix4()));
    graphics_->SetShaderParameter(VSP_NEARCLIP, camera_->GetNearClip());
    graphics_->SetShaderParameter(VSP_FARCLIP, camera_->GetFarClip());
    graphics_->SetShaderParameter(VSP_ELAPSEDTIME, scene_->GetElapsedTime());
    graphics_->SetShaderParameter(PSP_AMBIENTCOLOR, zone_->GetAmbientColor().ToVector4());
    graphics_->SetShaderParameter(PSP_FOGCOLOR, zone_->GetFogColor().ToVector4());
    graphics_->SetShaderParameter(PSP_FOGPARAMS, Vector2(zone_->GetFogStart(), zone_->GetFogEnd()));
}

void View::SetLightParameters(const LightInfo* info)
{
    if (!info)
        return;
    Light* light = info->light_;
    Node* node = light->GetNode();
    Vector3 position = node ? node->GetWorldPosition() : Vector3::ZERO;
    graphics_->SetShaderParameter(PSP_LIGHTCOLOR, info->color_.ToVector4());
    graphics_->SetShaderParameter(VSP_LIGHTDIR, -light->GetDirection().Normalized());
    graphics_->SetShaderParameter(VSP_LIGHTPOS, Vector4(position, 1.0f / Max(light->GetRange(), M_EPSILON)));
    graphics_->SetShaderParameter(StringHash("SpotCutoff"), Cos(light->GetFov() * 0.5f));
    if (info->shadowMap_)
    {
        static const StringHash shadowMatrixNames[4] = {StringHash("ShadowMatrix0"), StringHash("ShadowMatrix1"),
            StringHash("ShadowMatrix2"), StringHash("ShadowMatrix3")};
        for (unsigned i = 0; i < 4; ++i)
            graphics_->SetShaderParameter(shadowMatrixNames[i], info->shadowMatrices_[Min(i, info->numSplits_ - 1)]);
        graphics_->SetShaderParameter(PSP_SHADOWSPLITS, info->splitFarDistances_);
        graphics_->SetShaderParameter(PSP_SHADOWINTENSITY, light->GetShadowIntensity());
        float fadeStart = light->GetShadowCascade().fadeStart_ * info->shadowRange_;
        graphics_->SetShaderParameter(PSP_SHADOWDEPTHFADE,
            Vector2(fadeStart, 1.0f / Max(info->shadowRange_ - fadeStart, M_EPSILON)));
        graphics_->SetShaderParameter(PSP_SHADOWMAPINVSIZE, Vector2(1.0f / static_cast<float>(info->shadowMap_->GetWidth()),
            1.0f / static_cast<float>(info->shadowMap_->GetHeight())));
        // The offset grows with the first split's texel size, which the bias is tuned to.
        float texel = info->splitFarDistances_.x_ / static_cast<float>(Max(renderer_->GetShadowMapSize(), 1));
        graphics_->SetShaderParameter(VSP_NORMALOFFSETSCALE, light->GetShadowBias().normalOffset_ * texel);
        graphics_->SetTexture(TU_SHADOWMAP, info->shadowMap_);
    }
}

void View::DrawBatch(const BatchInfo& batch, Pass* pass, const LightInfo* light, bool ambient)
{
    Material* material = batch.material_;
    const SourceBatch& source = *batch.source_;

    String vsDefines = pass->GetVertexShaderDefines() + " " + material->GetVertexShaderDefines();
    String psDefines = pass->GetPixelShaderDefines() + " " + material->GetPixelShaderDefines();
    if (ambient)
        psDefines += " AMBIENT";
    if (light)
    {
        const char* lightDefine = light->light_->GetLightType() == LIGHT_DIRECTIONAL ? " DIRLIGHT"
            : light->light_->GetLightType() == LIGHT_SPOT                            ? " SPOTLIGHT"
                                                                                     : " POINTLIGHT";
        vsDefines += String(" PERPIXEL") + lightDefine;
        psDefines += String(" PERPIXEL") + lightDefine;
        if (light->shadowMap_)
        {
            vsDefines += " SHADOW";
            psDefines += " SHADOW";
            if (renderer_->GetShadowQuality() != SHADOWQUALITY_SIMPLE_16BIT &&
                renderer_->GetShadowQuality() != SHADOWQUALITY_SIMPLE_24BIT)
                psDefines += " PCF_SHADOW";
        }
        if (renderer_->GetSpecularLighting() && material->GetSpecular())
            psDefines += " SPECULAR";
    }
    if (pass->GetBlendMode() == BLEND_ADD || pass->GetBlendMode() == BLEND_ADDALPHA)
        psDefines += " ADDITIVE";
    if (source.geometryType_ == GEOM_BILLBOARD)
        vsDefines += " VERTEXCOLOR";
    if (source.geometryType_ == GEOM_BILLBOARD)
        psDefines += " VERTEXCOLOR";

    graphics_->SetShaders(graphics_->GetShader(VS, pass->GetVertexShader(), vsDefines),
        graphics_->GetShader(PS, pass->GetPixelShader(), psDefines));
    if (!graphics_->GetShaderProgram())
        return;

    graphics_->SetShaderParameter(VSP_MODEL, *source.worldTransform_);
    for (const auto& entry : material->GetShaderParameters())
        graphics_->SetShaderParameter(entry.first, ToShaderValue(entry.second.value_));
    SetLightParameters(light);

    for (unsigned unit = 0; unit < MAX_MATERIAL_TEXTURE_UNITS; ++unit)
        graphics_->SetTexture(unit, material->GetTexture(static_cast<TextureUnit>(unit)));

    graphics_->SetBlendMode(pass->GetBlendMode(), pass->GetAlphaToCoverage() || material->GetAlphaToCoverage());
    graphics_->SetDepthTest(pass->GetDepthTestMode());
    graphics_->SetDepthWrite(pass->GetDepthWrite());
    CullMode cull = pass->GetCullMode() != MAX_CULLMODES ? pass->GetCullMode() : material->GetCullMode();
    if (pass->GetIndex() == Technique::shadowPassIndex)
        cull = material->GetShadowCullMode();
    // Billboards face the camera either way; the sky is seen from inside.
    if (source.geometryType_ == GEOM_BILLBOARD || batch.drawable_->IsCameraRelative())
        cull = CULL_NONE;
    graphics_->SetCullMode(cull);
    graphics_->SetFillMode(camera_->GetFillMode() == FILL_SOLID ? material->GetFillMode() : camera_->GetFillMode());
    if (pass->GetIndex() != Technique::shadowPassIndex)
        graphics_->SetDepthBias(material->GetConstantDepthBias(), material->GetSlopeScaledDepthBias());

    source.geometry_->Draw(graphics_);
    if (light && light->shadowMap_)
        graphics_->SetTexture(TU_SHADOWMAP, nullptr);
}

}
