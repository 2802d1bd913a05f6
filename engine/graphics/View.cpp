/*
 * Draws one viewport of a scene by running the commands of its render path. Render first calls
 * Define, then collects visible drawables, lights and batches in that order, draws the shadow maps
 * and finally executes the path. Batches, lights and light lists refer to one another by index or
 * pointer, so they must stay unchanged from collection until the frame is drawn. Each pass fills
 * the shared items_ list through AddItem, sorts it and hands it to DrawItems, which merges equal
 * neighbours into instanced draws. Pictures that a later step has to read go to a pair of viewport
 * textures instead of the window.
 */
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
#include "engine/graphics/Shader.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/Technique.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/Viewport.h"
#include "engine/graphics/Zone.h"
#include "engine/resource/ResourceCache.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cctype>

namespace Urho3D
{

namespace
{

const String VIEWPORT_NAME("viewport");

/// Render target names are matched without regard to case; short names need no copy to lower case.
StringHash LowerCaseHash(const String& name)
{
    char buffer[128];
    // A name of 127 characters still fits with its terminator; from 128 on the slower path with a
    // lowered copy is taken.
    if (name.Length() >= sizeof(buffer))
        return StringHash(name.ToLower());
    const char* source = name.CString();
    unsigned i = 0;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a signed char holds for bytes above 127.
    for (; source[i]; ++i)
        buffer[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(source[i])));
    buffer[i] = '\0';
    return StringHash(buffer);
}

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

// Widens only Vector3, with 1 as the fourth component, and Color; other types, such as a float or
// a Vector2, are passed on unchanged.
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

// Takes over the viewport's settings and returns false when a needed part is missing or the camera
// is disabled, in which case nothing is drawn. The other methods use the pointers set here without
// testing them again.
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
    // An all-zero rectangle stands for the whole window.
    if (rect == IntRect::ZERO)
        rect = IntRect(0, 0, graphics_->GetWidth(), graphics_->GetHeight());
    viewRect_ = rect;
    // At least one pixel each way, since the size is a divisor for the aspect ratio here and for
    // texel sizes later.
    viewSize_ = IntVector2(Max(rect.Width(), 1), Max(rect.Height(), 1));
    if (camera_->GetAutoAspectRatio())
        camera_->SetAspectRatio(static_cast<float>(viewSize_.x_) / static_cast<float>(viewSize_.y_));

    frame_ = frame;
    frame_.camera_ = camera_;
    frame_.viewSize_ = viewSize_;
    // Read after the aspect ratio was set above, or the matrix would still hold the proportions of
    // the previous view size.
    viewProj_ = camera_->GetProjection() * camera_->GetView();
    drawDebug_ = viewport->GetDrawDebug();
    return true;
}

bool View::Render(Viewport* viewport, const FrameInfo& frame)
{
    if (!Define(viewport, frame))
        return false;
    // The order matters: lights are tested against the geometries found first, and a batch takes
    // its light list only if CollectLights has already filled it.
    CollectDrawables();
    CollectLights();
    CollectBatches();
    // Materials may have changed since the last frame: each is set again once.
    lastMaterial_ = nullptr;
    lastLight_ = nullptr;
    lastLightSet_ = false;
    RenderShadowMaps();
    ExecuteRenderPath();
    graphics_->ResetRenderTargets();
    return true;
}

// Chooses the zone, then finds and updates the geometry in the camera's frustum. A drawable's
// position in geometries_ is also the index of its light list, which is why it is stored in the
// drawable as its view index.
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
        // Only a strictly higher priority replaces the current choice, so of two equal zones the
        // first one found stays. The default zone remains when the camera is inside none.
        if (zone->IsInside(cameraPosition) && zone->GetPriority() > bestPriority)
        {
            bestPriority = zone->GetPriority();
            zone_ = zone;
        }
    }

    geometries_.clear();
    batches_.clear();
    queryResult_.clear();
    FrustumOctreeQuery query(queryResult_, camera_->GetFrustum(), DRAWABLE_GEOMETRY, camera_->GetViewMask());
    octree_->GetDrawables(query);
    // A new stamp makes view indices from earlier frames invalid. Drawables that are not reached
    // by this loop then report M_MAX_UNSIGNED, which RenderShadowMap uses to find casters that
    // still need updating.
    ++viewStamp_;
    for (Drawable* drawable : queryResult_)
    {
        float drawDistance = drawable->GetDrawDistance();
        // A draw distance of zero means no limit, and camera-relative drawables are exempt because
        // their distance says nothing about how far away they appear.
        if (drawDistance > 0.0f && !drawable->IsCameraRelative() &&
            camera_->GetDistance(drawable->GetWorldBoundingBox().Center()) > drawDistance)
            continue;
        drawable->Update(frame_);
        drawable->UpdateBatches(frame_);
        drawable->UpdateGeometry(frame_);
        drawable->MarkInView(frame_);
        drawable->SetZone(zone_);
        drawable->SetViewIndex(viewStamp_, static_cast<unsigned>(geometries_.size()));
        geometries_.push_back(drawable);
    }
    // The depth range the visible geometry spans bounds the shadow splits.
    geometryMinZ_ = M_INFINITY;
    geometryMaxZ_ = 0.0f;
    const Matrix3x4& view = camera_->GetView();
    for (Drawable* drawable : geometries_)
    {
        // Camera-relative drawables such as a sky would stretch the range without receiving useful
        // shadows.
        if (drawable->IsCameraRelative())
            continue;
        BoundingBox viewBox = drawable->GetWorldBoundingBox().Transformed(view);
        geometryMinZ_ = Min(geometryMinZ_, viewBox.min_.z_);
        geometryMaxZ_ = Max(geometryMaxZ_, viewBox.max_.z_);
    }
    // Batches point at their drawable's light list, so that list is made before them.
    if (lightLists_.size() < geometries_.size())
        lightLists_.resize(geometries_.size());
    for (size_t i = 0; i < geometries_.size(); ++i)
        lightLists_[i].clear();
}

// Makes one batch for each drawable part that has geometry and a technique. Later passes rely on
// technique_ being set and don't test it. Batches without lights keep the lights_ value that
// BatchInfo starts with.
void View::CollectBatches()
{
    for (size_t i = 0; i < geometries_.size(); ++i)
    {
        Drawable* drawable = geometries_[i];
        for (const SourceBatch& source : drawable->GetDrawBatches())
        {
            if (!source.geometry_ || source.geometry_->IsEmpty())
                continue;
            BatchInfo batch = MakeBatch(drawable, source);
            if (!batch.technique_)
                continue;
            // Holds an index into lightLists_, not a copy, so all batches of a drawable share one
            // list.
            if (!lightLists_[i].empty())
                batch.lights_ = static_cast<unsigned>(i);
            batches_.push_back(batch);
        }
    }
}

// Takes the first entry that suits both the material quality and the distance, so entries must run
// from the farthest LOD to the nearest. With LOD distances 100, 50 and 0 a batch at distance 60
// fails the first and takes the second. If none suits, the last entry that has a technique is
// used.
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

// The batch keeps a pointer to the source batch inside the drawable, so the drawable's batches
// must not be rebuilt while this one is in use.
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

// Fills lights_ with the lights that reach visible geometry, then gives each geometry the indices
// of its lights. Only the first numLights_ entries are valid; those beyond are left over from
// earlier frames.
void View::CollectLights()
{
    numLights_ = 0;
    queryResult_.clear();
    FrustumOctreeQuery query(queryResult_, camera_->GetFrustum(), DRAWABLE_LIGHT, camera_->GetViewMask());
    octree_->GetDrawables(query);

    // Directional lights first, so that the strongest usually becomes the lit base; otherwise in the
    // octree's order.
    sortedLights_.clear();
    // Two runs over the result, directional lights in the first and all others in the second, keep
    // the query's order within both groups.
    for (int directional = 1; directional >= 0; --directional)
    {
        for (Drawable* drawable : queryResult_)
        {
            if ((static_cast<Light*>(drawable)->GetLightType() == LIGHT_DIRECTIONAL) == (directional == 1))
                sortedLights_.push_back(drawable);
        }
    }
    Vector3 cameraPosition = camera_->GetEffectiveWorldTransform().Translation();
    for (Drawable* drawable : sortedLights_)
    {
        auto* light = static_cast<Light*>(drawable);
        float distance = light->GetLightType() == LIGHT_DIRECTIONAL
            ? 0.0f
            : Max(light->GetWorldBoundingBox().DistanceToPoint(cameraPosition), 0.0f);
        // Point and spot lights are measured from their node's position; the distance to the
        // bounding box counts only when there is no node. Directional lights keep distance 0 and
        // so never exceed a draw distance.
        if (light->GetLightType() != LIGHT_DIRECTIONAL && light->GetNode())
            distance = (light->GetNode()->GetWorldPosition() - cameraPosition).Length();
        float drawDistance = light->GetDrawDistance();
        if (drawDistance > 0.0f && distance > drawDistance)
            continue;
        float fade = light->GetFade(distance);
        if (fade <= 0.0f)
            continue;
        // The infos are kept between frames so that their lists keep their storage.
        if (lights_.size() <= numLights_)
            lights_.emplace_back();
        // Taken after the vector may have grown, since growing would leave an earlier reference
        // dangling.
        LightInfo& info = lights_[numLights_];
        info.light_ = light;
        info.color_ = light->GetEffectiveColor() * fade;
        // The alpha channel carries the specular intensity to the shader. It is set after the
        // multiplication, so the fade doesn't scale it.
        info.color_.a_ = light->GetSpecularIntensity();
        info.shadowMap_ = nullptr;
        info.numSplits_ = 0;
        info.litGeometries_.clear();
        for (Drawable* geometry : geometries_)
        {
            if ((geometry->GetLightMask() & light->GetLightMask()) && light->IsLit(geometry->GetWorldBoundingBox()))
                info.litGeometries_.push_back(geometry);
        }
        // The slot is kept only if the light reaches something; otherwise numLights_ stays put and
        // the next light overwrites it.
        if (!info.litGeometries_.empty())
        {
            light->MarkInView(frame_);
            ++numLights_;
        }
    }
    for (unsigned i = 0; i < numLights_; ++i)
    {
        for (Drawable* geometry : lights_[i].litGeometries_)
        {
            // Indices are added in rising order, so the front of a list is the light that
            // RunForwardLights handles first. When a drawable limits its lights, the earliest win,
            // directional ones before others; a limit of zero means no limit.
            std::vector<unsigned>& list = lightLists_[geometry->GetViewIndex(viewStamp_)];
            if (!geometry->GetMaxLights() || list.size() < geometry->GetMaxLights())
                list.push_back(i);
        }
    }
}

// Works through the lights before any scene pass, as those passes read the finished maps. The
// caster bounds cover the whole scene, so they are worked out once, and only if some light needs
// them. The running shadowIndex gives each light that asks for a map its own number.
void View::RenderShadowMaps()
{
    if (!renderer_->GetDrawShadows())
        return;
    unsigned shadowIndex = 0;
    bool boundsKnown = false;
    for (unsigned i = 0; i < numLights_; ++i)
    {
        LightInfo& info = lights_[i];
        Light* light = info.light_;
        // Only directional lights cast shadows here; point and spot lights light without them.
        if (!light->GetCastShadows() || light->GetLightType() != LIGHT_DIRECTIONAL)
            continue;
        if (!boundsKnown)
        {
            UpdateCasterBounds();
            boundsKnown = true;
        }
        RenderShadowMap(info, shadowIndex);
    }
}

// Works in two stages. The first plans each split: its range, its light-space box and the casters
// in it. The second draws the planned splits into cells of one shared depth texture and stores the
// matrices that look them up. Every split has a valid matrix and distance even if it is never
// drawn.
void View::RenderShadowMap(LightInfo& info, unsigned& shadowIndex)
{
    Light* light = info.light_;
    const CascadeParameters& cascade = light->GetShadowCascade();
    info.numSplits_ = Max(cascade.GetNumSplits(), 1u);
    int splitSize = renderer_->GetShadowMapSize();
    // A map size of 1024 with a resolution factor of 0.5 gives cells of 512; however small the
    // factor, 64 is the least.
    splitSize = Max(static_cast<int>(static_cast<float>(splitSize) * light->GetShadowResolution()), 64);
    Vector3 direction = light->GetDirection().Normalized();
    float farClip = camera_->GetFarClip();
    Matrix3x4 cameraTransform = camera_->GetEffectiveWorldTransform();

    // A split that is not rendered is never read: its matrix puts every point beyond the far plane,
    // which the shaders take as lit.
    Matrix4 alwaysLit = Matrix4::ZERO;
    // Any point comes out as (0, 0, 2, 1), which is depth 2 and so beyond the 0..1 range of the
    // map.
    alwaysLit.m23_ = 2.0f;
    alwaysLit.m33_ = 1.0f;

    // First which splits hold both receivers and casters; only those get a cell of the map.
    unsigned numDrawn = 0;
    float nearSplit = camera_->GetNearClip();
    float firstExtent = 0.0f;
    for (unsigned split = 0; split < info.numSplits_; ++split)
    {
        ShadowSplit& plan = shadowSplits_[split];
        plan.drawn_ = false;
        // A cascade without splits counts as one split reaching to the far clip. With a near clip
        // of 0.1, splits at 10 and 50 and a far clip of 30, the ranges are 0.1 to 10 and 10 to 30.
        float farSplit = Min(cascade.GetNumSplits() ? cascade.splits_[split] : farClip, farClip);
        // A split that would be empty or reversed gets a depth of one unit, which keeps the
        // distances rising: after a split ending at 30 the next ends at 31.
        if (farSplit <= nearSplit)
            farSplit = nearSplit + 1.0f;
        (&info.splitFarDistances_.x_)[split] = farSplit;
        info.shadowRange_ = farSplit;
        info.shadowMatrices_[split] = alwaysLit;
        const float splitNear = nearSplit;
        // Moved on before the tests below, because a skipped split must still hand its far
        // distance to the next one.
        nearSplit = farSplit;
        if (split == 0)
            firstExtent = SplitExtent(splitNear, farSplit, direction, cameraTransform);
        // Splits holding no visible geometry receive no shadow.
        float receiverNear = Max(splitNear, geometryMinZ_);
        float receiverFar = Min(farSplit, geometryMaxZ_);
        // Also catches the inverted range left by CollectDrawables when nothing is visible.
        if (receiverNear >= receiverFar)
            continue;
        float extent = Max(SplitExtent(splitNear, farSplit, direction, cameraTransform), M_EPSILON);
        // The bias grows with the area a texel covers, measured on the whole split and not on the
        // part that holds geometry. If the first split is 10 wide, this one 40 and the adjustment
        // 0.5, the scale is Lerp(1, 4, 0.5) = 2.5.
        plan.biasScale_ = 1.0f;
        if (split > 0 && firstExtent > 0.0f)
            plan.biasScale_ = Lerp(1.0f, extent / firstExtent, cascade.biasAutoAdjust_);

        // Fit a light-space box around the part of the split that holds geometry; texel-sized steps keep
        // the shadow edges from crawling.
        Frustum splitFrustum = camera_->GetSplitFrustum(receiverNear, receiverFar).Transformed(cameraTransform);
        Vector3 center;
        for (const Vector3& vertex : splitFrustum.vertices_)
            center += vertex;
        center = center * (1.0f / NUM_FRUSTUM_VERTICES);
        Matrix3x4 lightTransform = LightViewTransform(direction, center);
        Matrix3x4 lightView = lightTransform.Inverse();
        BoundingBox lightBox;
        for (const Vector3& vertex : splitFrustum.vertices_)
            lightBox.Merge(lightView * vertex);
        // The larger side is used for both axes, so the box is square like its cell and texels
        // have equal width and height.
        float fitExtent = Max(Max(lightBox.Size().x_, lightBox.Size().y_), M_EPSILON);
        float texel = fitExtent / static_cast<float>(splitSize);
        Vector3 boxCenter = lightBox.Center();
        boxCenter.x_ = Floor(boxCenter.x_ / texel) * texel;
        boxCenter.y_ = Floor(boxCenter.y_ / texel) * texel;
        // The extra texel makes up for the rounding, which can move the centre by up to one texel.
        // With an extent of 102.4 and 1024 texels a texel is 0.1, a centre at 3.27 moves to 3.2
        // and half becomes 51.3.
        float half = fitExtent * 0.5f + texel;
        // Casters between the light and the split shadow it too, as far toward the light as the scene reaches.
        float nearZ = lightBox.min_.z_;
        // Smaller z lies nearer to the light, so lowering the near side takes in casters outside
        // the camera's view. The extra unit keeps the foremost caster off the near plane.
        if (casterBounds_.Defined())
            nearZ = Min(nearZ, casterBounds_.Transformed(lightView).min_.z_ - 1.0f);
        BoundingBox projectionBox(Vector3(boxCenter.x_ - half, boxCenter.y_ - half, nearZ),
            Vector3(boxCenter.x_ + half, boxCenter.y_ + half, lightBox.max_.z_));
        plan.viewProj_ = OrthoProjection(projectionBox) * lightView;

        queryResult_.clear();
        Frustum casterFrustum;
        casterFrustum.Define(projectionBox, lightTransform);
        FrustumOctreeQuery query(queryResult_, casterFrustum, DRAWABLE_GEOMETRY, camera_->GetViewMask());
        octree_->GetDrawables(query);

        // The batches are gathered first: the items point into their list.
        plan.batches_.clear();
        for (Drawable* caster : queryResult_)
        {
            // The caster's shadow mask has to share a bit with the light's mask, and
            // camera-relative drawables never cast.
            if (!caster->GetCastShadows() || !(caster->GetShadowMask() & light->GetLightMask()) ||
                caster->IsCameraRelative())
                continue;
            float shadowDistance = caster->GetShadowDistance();
            if (shadowDistance > 0.0f && camera_->GetDistance(caster->GetWorldBoundingBox().Center()) > shadowDistance)
                continue;
            // This caster isn't among the visible geometries, so CollectDrawables has not updated
            // it and its batches could be out of date.
            if (caster->GetViewIndex(viewStamp_) == M_MAX_UNSIGNED)
            {
                caster->Update(frame_);
                caster->UpdateBatches(frame_);
            }
            for (const SourceBatch& source : caster->GetDrawBatches())
            {
                if (!source.geometry_ || source.geometry_->IsEmpty() || source.geometryType_ == GEOM_BILLBOARD)
                    continue;
                BatchInfo batch = MakeBatch(caster, source);
                // A technique without a shadow pass casts no shadow. The test here also lets the
                // drawing loop below use the pass without checking it for null.
                if (batch.technique_ && batch.technique_->GetPass(Technique::shadowPassIndex))
                    plan.batches_.push_back(batch);
            }
        }
        // A split without casters stays unrendered: everything in it is lit.
        if (plan.batches_.empty())
            continue;
        plan.drawn_ = true;
        // Cells are numbered by drawn splits only. If splits 0, 2 and 3 are drawn they take cells
        // 0, 1 and 2, and no space goes to split 1.
        plan.cell_ = numDrawn++;
    }
    // Fills the unused distances with a value no view depth should pass, so that a shader
    // comparing all four never goes beyond the last real split.
    for (unsigned split = info.numSplits_; split < 4; ++split)
        (&info.splitFarDistances_.x_)[split] = M_LARGE_VALUE;
    // Nothing to shadow: the light is drawn as an unshadowed one, which looks the same.
    if (!numDrawn)
        return;

    // The map is only as large as its drawn splits need, and cleared whole at once, which a software
    // rasteriser does far faster than clearing cell by cell.
    const int mapWidth = numDrawn > 1 ? splitSize * 2 : splitSize;
    const int mapHeight = numDrawn > 2 ? splitSize * 2 : splitSize;
    Texture2D* shadowMap = renderer_->GetShadowMap(mapWidth, mapHeight, shadowIndex++);
    // Without a map shadowMap_ stays null, and the light is then drawn like one that casts no
    // shadows.
    if (!shadowMap)
        return;
    info.shadowMap_ = shadowMap;

    graphics_->SetRenderTarget(0, static_cast<RenderSurface*>(nullptr));
    graphics_->SetDepthStencil(shadowMap);
    graphics_->SetViewport(IntRect(0, 0, mapWidth, mapHeight));
    graphics_->SetColorWrite(false);
    // Must be on before the clear, because GL's depth mask also applies to clearing. Colour writes
    // are off since only depth is wanted.
    graphics_->SetDepthWrite(true);
    graphics_->Clear(CLEAR_DEPTH);

    const BiasParameters& bias = light->GetShadowBias();
    for (unsigned split = 0; split < info.numSplits_; ++split)
    {
        const ShadowSplit& plan = shadowSplits_[split];
        if (!plan.drawn_)
            continue;
        // Cells run left to right, then down: cell 2 starts at column 0 of the second row, cell 3
        // beside it.
        IntRect splitRect((plan.cell_ % 2) * splitSize, (plan.cell_ / 2) * splitSize,
            (plan.cell_ % 2) * splitSize + splitSize, (plan.cell_ / 2) * splitSize + splitSize);
        graphics_->SetViewport(splitRect);
        SetCameraParameters(plan.viewProj_);
        // The bias is given in depth range units; Graphics counts them in steps of a 24-bit buffer.
        float depthSteps = shadowMap->GetFormat() == graphics_->GetShadowMapFormat() ? 1.0f / 256.0f : 1.0f;
        graphics_->SetDepthBias(bias.constantBias_ * plan.biasScale_ * depthSteps, bias.slopeScaledBias_);
        // The list is shared with the scene passes and refilled for each split. A null light and
        // no ambient select the plain depth shaders.
        items_.clear();
        for (const BatchInfo& batch : plan.batches_)
            AddItem(batch, batch.technique_->GetPass(Technique::shadowPassIndex), nullptr, false);
        SortItemsByState();
        DrawItems(renderer_->GetDynamicInstancing());

        // From world space to the split's cell of the shadow map, with depth in 0..1.
        float scaleX = static_cast<float>(splitSize) / static_cast<float>(mapWidth);
        float scaleY = static_cast<float>(splitSize) / static_cast<float>(mapHeight);
        float offsetX = static_cast<float>(splitRect.left_) / static_cast<float>(mapWidth);
        // Viewport rows count from the top, texture rows from the bottom.
        float offsetY = static_cast<float>(mapHeight - splitRect.bottom_) / static_cast<float>(mapHeight);
        // Turns clip coordinates from -1..1 into the cell's part of 0..1. For cell 1 of a map two
        // cells wide, scale and offset are both 0.5, so x = -1 gives -0.25 + 0.75 = 0.5 and x = 1
        // gives 1.
        Matrix4 texAdjust(0.5f * scaleX, 0.0f, 0.0f, 0.5f * scaleX + offsetX, 0.0f, 0.5f * scaleY, 0.0f,
            0.5f * scaleY + offsetY, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f);
        info.shadowMatrices_[split] = texAdjust * plan.viewProj_;
    }

    // The bias and the colour mask stay set in Graphics until changed, so they are put back before
    // the scene is drawn.
    graphics_->SetDepthBias(0.0f, 0.0f);
    graphics_->SetColorWrite(true);
    graphics_->ResetRenderTargets();
}

// Returns the larger side of a camera split as the light sees it. The light space is centred on
// the origin because only the size is needed, and that doesn't depend on the centre.
float View::SplitExtent(float nearSplit, float farSplit, const Vector3& direction, const Matrix3x4& cameraTransform) const
{
    Frustum splitFrustum = camera_->GetSplitFrustum(nearSplit, farSplit).Transformed(cameraTransform);
    Matrix3x4 lightView = LightViewTransform(direction, Vector3::ZERO).Inverse();
    BoundingBox lightBox;
    for (const Vector3& vertex : splitFrustum.vertices_)
        lightBox.Merge(lightView * vertex);
    return Max(lightBox.Size().x_, lightBox.Size().y_);
}

// Decides whether the view needs its own textures and fetches those the path asks for. It must run
// after CollectBatches, since HasPassBatches looks at the collected batches.
void View::AllocateTargets()
{
    // The scene goes straight into the window unless a step reads the picture; a quad that only blends
    // onto it, or draws into targets of its own, leaves it there.
    offscreen_ = false;
    for (const RenderPathCommand& command : renderPath_->commands_)
    {
        // The window holds eight bits a channel: a high dynamic range picture stays in its texture.
        if (command.enabled_ && command.type_ == CMD_QUAD && renderer_->GetHDRRendering())
            offscreen_ = true;
        if (!command.enabled_ || !command.ReadsViewport())
            continue;
        // A scene pass that reads the viewport needs it as a texture only when something is drawn in it.
        if (command.type_ != CMD_SCENEPASS || HasPassBatches(Technique::GetPassIndex(command.pass_)))
            offscreen_ = true;
    }
    renderTargets_.clear();
    viewportTextures_[0] = viewportTextures_[1] = nullptr;
    currentViewport_ = 0;

    if (offscreen_)
    {
        // The pair allows one texture to be read while the other is written. Both have the same
        // size and format, so their keys 0 and 1 tell them apart.
        unsigned format = renderer_->GetHDRRendering() ? Graphics::GetRGBAFloat16Format() : Graphics::GetRGBAFormat();
        viewportTextures_[0] = renderer_->GetScreenBuffer(viewSize_.x_, viewSize_.y_, format, true, 0);
        viewportTextures_[1] = renderer_->GetScreenBuffer(viewSize_.x_, viewSize_.y_, format, true, 1);
    }

    // Keys 0 and 1 belong to the viewport pair. Counting on from 2 keeps two targets of equal size
    // and format from sharing one buffer.
    unsigned key = 2;
    for (const RenderTargetInfo& info : renderPath_->renderTargets_)
    {
        if (!info.enabled_)
            continue;
        IntVector2 size(static_cast<int>(info.size_.x_), static_cast<int>(info.size_.y_));
        // At 1280 by 720 a divisor of 2 gives 640 by 360 and a multiplier of 0.25 gives 320 by
        // 180; in the remaining mode the size is in pixels. Divisors below 1 count as 1, so this
        // mode never exceeds the view.
        if (info.sizeMode_ == SIZE_VIEWPORTDIVISOR)
            size = IntVector2(RoundToInt(viewSize_.x_ / Max(info.size_.x_, 1.0f)),
                RoundToInt(viewSize_.y_ / Max(info.size_.y_, 1.0f)));
        else if (info.sizeMode_ == SIZE_VIEWPORTMULTIPLIER)
            size = IntVector2(RoundToInt(viewSize_.x_ * info.size_.x_), RoundToInt(viewSize_.y_ * info.size_.y_));
        size.x_ = Max(size.x_, 1);
        size.y_ = Max(size.y_, 1);
        // Stays in use for every format name that isn't matched below.
        unsigned targetFormat = Graphics::GetRGBAFormat();
        if (info.format_ == "rgb")
            targetFormat = Graphics::GetRGBFormat();
        else if (info.format_ == "rgba16f")
            targetFormat = Graphics::GetRGBAFloat16Format();
        else if (info.format_ == "rgba32f")
            targetFormat = Graphics::GetRGBAFloat32Format();
        else if (info.format_ == "r32f" || info.format_ == "lineardepth")
            targetFormat = Graphics::GetFloat32Format();
        renderTargets_.emplace_back(
            LowerCaseHash(info.name_), renderer_->GetScreenBuffer(size.x_, size.y_, targetFormat, info.filtered_, key++));
    }
}

bool View::HasPassBatches(unsigned passIndex) const
{
    for (const BatchInfo& batch : batches_)
    {
        if (batch.technique_->HasPass(passIndex))
            return true;
    }
    return false;
}

// Plans the outputs first, then runs the enabled commands in order. Debug geometry follows the
// last scene or light command, so that it is depth-tested against the scene and goes through later
// quads like the rest of the picture.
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
    // The last step writing the viewport may write the window itself, which saves copying the frame there.
    windowCommand_ = M_MAX_UNSIGNED;
    if (offscreen_)
    {
        // The scan keeps the last suitable quad and drops it again if a later step touches the
        // viewport. With a clear, a scene pass and two replacing quads that read the viewport, the
        // first quad is chosen and then the second takes its place; an additive quad after them
        // would reset the choice.
        for (unsigned i = 0; i < renderPath_->commands_.size(); ++i)
        {
            const RenderPathCommand& command = renderPath_->commands_[i];
            if (!command.enabled_)
                continue;
            const String& output = command.GetOutputName(0);
            bool writesViewport = output.Empty() || output.Compare(VIEWPORT_NAME, false) == 0;
            // Only a step that replaces the whole picture from the viewport can be drawn into the window;
            // one that blends onto it needs the picture beneath, which lies in the viewport texture.
            if (command.type_ == CMD_QUAD && writesViewport && i > lastSceneCommand && command.ReadsViewport() &&
                command.blendMode_ == BLEND_REPLACE)
                windowCommand_ = i;
            else if (command.type_ != CMD_SENDEVENT && (writesViewport || command.ReadsViewport()))
                windowCommand_ = M_MAX_UNSIGNED;
        }
    }
    currentCommand_ = M_MAX_UNSIGNED;

    for (unsigned i = 0; i < renderPath_->commands_.size(); ++i)
    {
        const RenderPathCommand& command = renderPath_->commands_[i];
        if (!command.enabled_)
            continue;
        // SetOutput compares this with windowCommand_ to decide whether the step draws into the
        // window, so it must be set before the command runs.
        currentCommand_ = i;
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
    currentCommand_ = M_MAX_UNSIGNED;
    // Reached only when the path has no enabled scene or light command, as the loop then had no
    // point at which to draw the debug geometry.
    if (!debugDrawn_)
    {
        RenderPathCommand command;
        SetOutput(command, false);
        DrawDebugGeometry();
    }
    // Skipped when a quad has already written the final picture into the window; copying the
    // viewport texture then would cover it.
    if (offscreen_ && windowCommand_ == M_MAX_UNSIGNED)
        BlitToDestination();
}

// Binds the target and viewport for a command's first output. An empty name or "viewport" means
// the main picture; other names are looked up among the path's targets and then among loaded
// resources.
void View::SetOutput(const RenderPathCommand& command, bool readsViewport)
{
    const String& output = command.GetOutputName(0);
    graphics_->ResetRenderTargets();
    if (output.Empty() || output.Compare(VIEWPORT_NAME, false) == 0)
    {
        if (offscreen_ && windowCommand_ != M_MAX_UNSIGNED && currentCommand_ == windowCommand_)
            graphics_->SetViewport(viewRect_);
        else if (offscreen_)
        {
            // GL leaves it undefined to sample a texture while rendering into it, so a step that
            // reads the picture writes to the other one. If texture 0 holds the picture, index 1
            // becomes current and serves as the source for the next reader.
            if (readsViewport)
                currentViewport_ = 1 - currentViewport_;
            graphics_->SetRenderTarget(0, viewportTextures_[currentViewport_]);
            graphics_->SetViewport(IntRect(0, 0, viewSize_.x_, viewSize_.y_));
        }
        else
            graphics_->SetViewport(viewRect_);
        return;
    }
    Texture2D* target = FindRenderTarget(LowerCaseHash(output));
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

Texture2D* View::FindRenderTarget(StringHash name) const
{
    for (const auto& entry : renderTargets_)
    {
        if (entry.first == name)
            return entry.second;
    }
    return nullptr;
}

// Looks through a small list keyed by type, name and defines. Whatever Graphics returns is stored,
// null included, so a missing shader isn't asked for again on every frame. The list holds the
// reference that keeps the returned pointer valid.
ShaderVariation* View::GetQuadShader(ShaderType type, const String& name, const String& defines)
{
    const QuadShaderKey key{type, name.ToHash(), defines.ToHash()};
    for (const auto& entry : quadShaders_)
    {
        if (entry.first.type_ == key.type_ && entry.first.name_ == key.name_ && entry.first.defines_ == key.defines_)
            return entry.second;
    }
    SharedPtr<ShaderVariation> variation(graphics_->GetShader(type, name, defines));
    quadShaders_.emplace_back(key, variation);
    return variation;
}

// Targets of the path take precedence over resources with the same name. The viewport gives null
// when the scene is drawn straight into the window, as there is no texture to read.
Texture* View::FindTexture(const String& name)
{
    if (name.Compare(VIEWPORT_NAME, false) == 0)
        return offscreen_ ? viewportTextures_[currentViewport_] : nullptr;
    if (Texture2D* target = FindRenderTarget(LowerCaseHash(name)))
        return target;
    ResourceCache* cache = GetSubsystem<ResourceCache>();
    return cache ? cache->GetResource<Texture2D>(name) : nullptr;
}

void View::RunClear(const RenderPathCommand& command)
{
    SetOutput(command, false);
    Color color = command.useFogColor_ ? zone_->GetFogColor() : command.clearColor_;
    // GL's write masks apply to clears too, so masks left over from an earlier draw would
    // otherwise leave the old contents standing.
    graphics_->SetColorWrite(true);
    graphics_->SetDepthWrite(true);
    graphics_->Clear(command.clearFlags_, color, command.clearDepth_, command.clearStencil_);
}

// Draws every batch whose technique has the named pass. The output is bound even if no batch has
// it, so the debug geometry that may follow still has its target.
void View::RunScenePass(const RenderPathCommand& command)
{
    SetOutput(command, false);
    unsigned passIndex = Technique::GetPassIndex(command.pass_);
    bool basePass = passIndex == Technique::basePassIndex;
    bool alphaPass = passIndex == Technique::alphaPassIndex;
    bool backToFront = command.sortMode_ == SORT_BACKTOFRONT;

    items_.clear();
    for (const BatchInfo& batch : batches_)
    {
        Pass* pass = batch.technique_->GetPass(passIndex);
        if (!pass)
            continue;
        // Drawables that get their ambient from a lit base pass skip the plain base pass.
        if (basePass && batch.lights_ != M_MAX_UNSIGNED && batch.technique_->HasPass(Technique::litBasePassIndex))
            continue;
        AddItem(batch, pass, nullptr, true);
    }
    if (items_.empty())
        return;
    if (backToFront)
    {
        // Farthest first. Equal distances fall back to the batch address, which is the order in
        // batches_, so that surfaces at the same distance don't swap places between frames.
        std::sort(items_.begin(), items_.end(), [](const DrawItem& lhs, const DrawItem& rhs) {
            if (lhs.batch_->distance_ != rhs.batch_->distance_)
                return lhs.batch_->distance_ > rhs.batch_->distance_;
            return lhs.batch_ < rhs.batch_;
        });
    }
    else
        SortItemsByState();

    // Transparent surfaces take their lights right after themselves, so the back-to-front order holds.
    if (alphaPass)
    {
        size_t count = items_.size();
        for (size_t i = 0; i < count; ++i)
        {
            // A copy is needed, because AddItem appends to items_ and may move its storage,
            // leaving a reference into it dangling.
            const DrawItem item = items_[i];
            const BatchInfo& batch = *item.batch_;
            if (item.pass_->GetLightingMode() == LIGHTING_UNLIT || batch.lights_ == M_MAX_UNSIGNED)
                continue;
            Pass* litPass = batch.technique_->GetPass(Technique::litAlphaPassIndex);
            if (!litPass)
                continue;
            // Light items are added in the order of their base items, and the merge below depends
            // on that.
            for (unsigned index : lightLists_[batch.lights_])
                AddItem(batch, litPass, &lights_[index], false);
        }
        // The lit items were appended; put each after its own base item.
        if (items_.size() > count)
        {
            // If A has lights 0 and 1 and B has light 1, the list A, B, A0, A1, B1 becomes A, A0,
            // A1, B, B1. One forward walk is enough as both parts are in the same order.
            std::vector<DrawItem>& ordered = alphaItems_;
            ordered.clear();
            size_t next = count;
            for (size_t i = 0; i < count; ++i)
            {
                ordered.push_back(items_[i]);
                while (next < items_.size() && items_[next].batch_ == items_[i].batch_)
                    ordered.push_back(items_[next++]);
            }
            items_.swap(ordered);
        }
    }

    SetCameraParameters(viewProj_);
    DrawItems(!backToFront && renderer_->GetDynamicInstancing());
}

// Draws the batches once for each light that reaches them, one light at a time, so the light's
// parameters and shadow map change only between rounds.
void View::RunForwardLights(const RenderPathCommand& command)
{
    SetOutput(command, false);
    unsigned lightPassIndex = Technique::GetPassIndex(command.pass_.Empty() ? String("light") : command.pass_);
    SetCameraParameters(viewProj_);
    for (unsigned lightIndex = 0; lightIndex < numLights_; ++lightIndex)
    {
        const LightInfo& info = lights_[lightIndex];
        items_.clear();
        for (const BatchInfo& batch : batches_)
        {
            if (batch.lights_ == M_MAX_UNSIGNED)
                continue;
            const std::vector<unsigned>& list = lightLists_[batch.lights_];
            if (std::find(list.begin(), list.end(), lightIndex) == list.end())
                continue;
            Pass* litBase = command.useLitBase_ ? batch.technique_->GetPass(Technique::litBasePassIndex) : nullptr;
            // The first light of a batch is drawn with its lit base pass, which brings the ambient
            // light as well. Light lists are in rising order, so this happens before the passes of
            // the batch's other lights, which add to it.
            if (litBase && list.front() == lightIndex)
                AddItem(batch, litBase, &info, true);
            else if (Pass* pass = batch.technique_->GetPass(lightPassIndex))
                AddItem(batch, pass, &info, false);
        }
        SortItemsByState();
        DrawItems(renderer_->GetDynamicInstancing());
    }
}

// Draws a full-screen quad with the command's own shaders, textures and parameters. The depth,
// blend and texture state it changes is put back at the end.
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

    ShaderVariation* vs = GetQuadShader(VS, command.vertexShaderName_, command.vertexShaderDefines_);
    ShaderVariation* ps = GetQuadShader(PS, command.pixelShaderName_, command.pixelShaderDefines_);
    graphics_->SetShaders(vs, ps);
    if (!graphics_->GetShaderProgram())
        return;

    IntVector2 targetSize = graphics_->GetRenderTargetDimensions();
    // With no texture bound the quad goes to the window, where the view's size counts. A target of
    // 1280 by 720 gives texel steps of 1/1280 and 1/720.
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
    // The quad has to cover every pixel whatever depth the scene left, and must not overwrite that
    // depth.
    graphics_->SetDepthTest(CMP_ALWAYS);
    graphics_->SetDepthWrite(false);
    graphics_->SetCullMode(CULL_NONE);
    graphics_->SetFillMode(FILL_SOLID);
    if (Geometry* quad = renderer_->GetQuadGeometry())
        quad->Draw(graphics_);
    // Unbinds the sources, since the next step may render into one of these textures.
    for (unsigned unit = 0; unit < MAX_TEXTURE_UNITS; ++unit)
        graphics_->SetTexture(unit, nullptr);
    graphics_->SetDepthTest(CMP_LESSEQUAL);
    graphics_->SetDepthWrite(true);
    graphics_->SetBlendMode(BLEND_REPLACE);
}

void View::DrawDebugGeometry()
{
    // Set even if debug drawing is off, so that ExecuteRenderPath doesn't take the work as still
    // to be done.
    debugDrawn_ = true;
    if (!drawDebug_)
        return;
    if (DebugRenderer* debug = scene_->GetComponent<DebugRenderer>())
        debug->Render(viewProj_);
}

// Copies the current viewport texture into the window's view rectangle. Needed only when no
// command of the path could draw its result there itself.
void View::BlitToDestination()
{
    graphics_->ResetRenderTargets();
    graphics_->SetViewport(viewRect_);
    static const String copyName("CopyFramebuffer");
    graphics_->SetShaders(GetQuadShader(VS, copyName, String::EMPTY), GetQuadShader(PS, copyName, String::EMPTY));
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

// The matrix is passed in because shadow splits use their own; position, view and clip distances
// remain those of the main camera. It reads zone_, which CollectDrawables sets.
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

// Sends one light's values to the shaders. Shadow values are left alone when the light has no map,
// as its shaders are then built without SHADOW.
void View::SetLightParameters(const LightInfo* info)
{
    if (!info)
        return;
    Light* light = info->light_;
    Node* node = light->GetNode();
    Vector3 position = node ? node->GetWorldPosition() : Vector3::ZERO;
    graphics_->SetShaderParameter(PSP_LIGHTCOLOR, info->color_.ToVector4());
    // Negated, so that the shader gets the direction from the surface toward the light.
    graphics_->SetShaderParameter(VSP_LIGHTDIR, -light->GetDirection().Normalized());
    // The fourth component is the inverse range: with a range of 20 it is 0.05, and a distance of
    // 10 then scales to 0.5. The lower limit avoids a division by zero.
    graphics_->SetShaderParameter(VSP_LIGHTPOS, Vector4(position, 1.0f / Max(light->GetRange(), M_EPSILON)));
    static const StringHash spotCutoff("SpotCutoff");
    // Half the cone angle as a cosine: a field of view of 60 degrees gives the cosine of 30, about
    // 0.866.
    graphics_->SetShaderParameter(spotCutoff, Cos(light->GetFov() * 0.5f));
    if (info->shadowMap_)
    {
        static const StringHash shadowMatrixNames[4] = {StringHash("ShadowMatrix0"), StringHash("ShadowMatrix1"),
            StringHash("ShadowMatrix2"), StringHash("ShadowMatrix3")};
        // All four matrices are always sent, with the last valid one repeated: two splits send
        // matrices 0, 1, 1, 1. A set shadowMap_ implies at least one split, so the subtraction
        // can't wrap round.
        for (unsigned i = 0; i < 4; ++i)
            graphics_->SetShaderParameter(shadowMatrixNames[i], info->shadowMatrices_[Min(i, info->numSplits_ - 1)]);
        graphics_->SetShaderParameter(PSP_SHADOWSPLITS, info->splitFarDistances_);
        graphics_->SetShaderParameter(PSP_SHADOWINTENSITY, light->GetShadowIntensity());
        // The shadow fades out over the last part of its range. With a fade start of 0.8 and a
        // range of 100 it begins at 80, and the second value is 1 / 20 = 0.05.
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

// Returns the shaders for a batch, pass and light, building them on first use. Draw items keep the
// returned pointer, so the cache must not move or erase its entries while items exist.
const ShaderEntry* View::GetShaders(const BatchInfo& batch, Pass* pass, const LightInfo* light, bool ambient)
{
    Material* material = batch.material_;
    const SourceBatch& source = *batch.source_;
    enum
    {
        AMBIENT_FLAG = 1,
        DIRLIGHT_FLAG = 2,
        SPOTLIGHT_FLAG = 4,
        POINTLIGHT_FLAG = 8,
        SHADOW_FLAG = 16,
        PCF_FLAG = 32,
        SPECULAR_FLAG = 64,
        VERTEXCOLOR_FLAG = 128
    };
    // The flags are bits, so each combination is a distinct number: a shadowed directional light
    // with PCF gives 2 + 16 + 32 = 50, and 51 with ambient.
    unsigned flags = ambient ? AMBIENT_FLAG : 0;
    if (light)
    {
        LightType type = light->light_->GetLightType();
        flags |= type == LIGHT_DIRECTIONAL ? DIRLIGHT_FLAG : type == LIGHT_SPOT ? SPOTLIGHT_FLAG : POINTLIGHT_FLAG;
        if (light->shadowMap_)
        {
            flags |= SHADOW_FLAG;
            // One filtered comparison already blends four texels; the better qualities take four of them.
            if (renderer_->GetShadowQuality() >= SHADOWQUALITY_PCF_24BIT)
                flags |= PCF_FLAG;
        }
        if (renderer_->GetSpecularLighting() && material->GetSpecular())
            flags |= SPECULAR_FLAG;
    }
    if (source.geometryType_ == GEOM_BILLBOARD)
        flags |= VERTEXCOLOR_FLAG;

    // All that changes the defines below must be part of this key, or two different shaders would
    // share one entry. The pass pointer stands for the defines and blend mode of the pass.
    const ShaderKey key{pass, material->GetVertexShaderDefines().ToHash(), material->GetPixelShaderDefines().ToHash(), flags};
    auto it = shaderCache_.find(key);
    if (it != shaderCache_.end())
        return &it->second;

    // A miss builds the defines once; every later draw with the same key reuses the variations.
    String vsDefines = pass->GetVertexShaderDefines() + " " + material->GetVertexShaderDefines();
    String psDefines = pass->GetPixelShaderDefines() + " " + material->GetPixelShaderDefines();
    if (flags & AMBIENT_FLAG)
        psDefines += " AMBIENT";
    if (light)
    {
        const char* lightDefine = (flags & DIRLIGHT_FLAG) ? " DIRLIGHT" : (flags & SPOTLIGHT_FLAG) ? " SPOTLIGHT" : " POINTLIGHT";
        vsDefines += String(" PERPIXEL") + lightDefine;
        psDefines += String(" PERPIXEL") + lightDefine;
        if (flags & SHADOW_FLAG)
        {
            vsDefines += " SHADOW";
            psDefines += " SHADOW";
        }
        if (flags & PCF_FLAG)
            psDefines += " PCF_SHADOW";
        if (flags & SPECULAR_FLAG)
            psDefines += " SPECULAR";
    }
    // Additive passes get a define of their own, because fog and similar terms must not be added
    // once more for every light.
    if (pass->GetBlendMode() == BLEND_ADD || pass->GetBlendMode() == BLEND_ADDALPHA)
        psDefines += " ADDITIVE";
    if (flags & VERTEXCOLOR_FLAG)
    {
        vsDefines += " VERTEXCOLOR";
        psDefines += " VERTEXCOLOR";
    }

    ShaderEntry entry;
    entry.pass_ = pass;
    entry.vertexShader_ = graphics_->GetShader(VS, pass->GetVertexShader(), vsDefines);
    entry.pixelShader_ = graphics_->GetShader(PS, pass->GetPixelShader(), psDefines);
    // Numbers the entries in order of creation. SortItemsByState uses it to bring draws with the
    // same shaders together.
    entry.id_ = static_cast<unsigned>(shaderCache_.size());
    // Only shaders written for it read the transform from the instance buffer.
    if (ResourceCache* cache = GetSubsystem<ResourceCache>())
    {
        auto* shader = cache->GetResource<Shader>("Shaders/GLSL/" + pass->GetVertexShader() + ".glsl");
        // The source text is searched for the word. Without it the instanced shader stays null,
        // and CanInstance then has the batches drawn one by one.
        if (shader && shader->GetSourceCode().Contains("INSTANCED"))
            entry.instancedVertexShader_ = shader->GetVariation(VS, vsDefines + " INSTANCED");
    }
    return &shaderCache_.emplace(key, std::move(entry)).first->second;
}

// Stores pointers to the batch and the light, so the vectors that own them must not grow until the
// items are drawn.
void View::AddItem(const BatchInfo& batch, Pass* pass, const LightInfo* light, bool ambient)
{
    DrawItem item;
    item.batch_ = &batch;
    item.pass_ = pass;
    item.light_ = light;
    item.ambient_ = ambient;
    item.shaders_ = GetShaders(batch, pass, light, ambient);
    items_.push_back(item);
}

// Render order comes first because it must be obeyed; the other keys save state changes. Shaders,
// material and geometry stand before distance, so equal ones end up side by side, which DrawItems
// needs for instancing. Pointers are compared only for grouping, and the order they give has no
// meaning.
void View::SortItemsByState()
{
    std::sort(items_.begin(), items_.end(), [](const DrawItem& lhs, const DrawItem& rhs) {
        const BatchInfo& a = *lhs.batch_;
        const BatchInfo& b = *rhs.batch_;
        if (a.material_->GetRenderOrder() != b.material_->GetRenderOrder())
            return a.material_->GetRenderOrder() < b.material_->GetRenderOrder();
        if (lhs.shaders_->id_ != rhs.shaders_->id_)
            return lhs.shaders_->id_ < rhs.shaders_->id_;
        if (a.material_ != b.material_)
            return a.material_ < b.material_;
        if (a.source_->geometry_ != b.source_->geometry_)
            return a.source_->geometry_ < b.source_->geometry_;
        // Front to back inside a state group keeps the depth test rejecting hidden pixels early.
        if (a.distance_ != b.distance_)
            return a.distance_ < b.distance_;
        return lhs.batch_ < rhs.batch_;
    });
}

// Tests the first item of a possible group: it needs an instanced shader, static geometry with an
// index buffer and a transform that doesn't follow the camera.
bool View::CanInstance(const DrawItem& item)
{
    const BatchInfo& batch = *item.batch_;
    return item.shaders_->instancedVertexShader_ && batch.source_->geometryType_ == GEOM_STATIC &&
        batch.source_->geometry_->GetIndexBuffer() && !batch.drawable_->IsCameraRelative();
}

// The left item has already passed CanInstance, so only the right one is tested for static
// geometry and camera-relative placing. Equal shader entries also mean an equal pass, since the
// pass is part of the cache key.
bool View::SameGroup(const DrawItem& lhs, const DrawItem& rhs)
{
    return lhs.shaders_ == rhs.shaders_ && lhs.light_ == rhs.light_ && lhs.ambient_ == rhs.ambient_ &&
        lhs.batch_->material_ == rhs.batch_->material_ && lhs.batch_->source_->geometry_ == rhs.batch_->source_->geometry_ &&
        rhs.batch_->source_->geometryType_ == GEOM_STATIC && !rhs.batch_->drawable_->IsCameraRelative();
}

// Splits the items into runs that can share a draw call, uploads the transforms of all runs
// together and then draws run by run. Only neighbours are merged, so the order of the items is
// kept.
void View::DrawItems(bool instancing)
{
    if (items_.empty())
        return;
    // First the groups and their transforms, so that the instance buffer is filled once for the pass.
    groupStarts_.clear();
    instanceData_.clear();
    unsigned numInstances = 0;
    for (size_t i = 0; i < items_.size();)
    {
        size_t end = i + 1;
        if (instancing && CanInstance(items_[i]))
        {
            while (end < items_.size() && SameGroup(items_[i], items_[end]))
                ++end;
        }
        // For items A A A B C C the starts are 0, 3, 4 and the closing 6. A and C put five
        // transforms into the buffer, while B is drawn alone and puts in none.
        groupStarts_.push_back(static_cast<unsigned>(i));
        if (end - i > 1)
        {
            for (size_t j = i; j < end; ++j)
            {
                const float* data = items_[j].batch_->source_->worldTransform_->Data();
                // Twelve floats are one 3x4 matrix, which the shader reads as the three
                // four-component elements declared below.
                instanceData_.insert(instanceData_.end(), data, data + 12);
            }
            numInstances += static_cast<unsigned>(end - i);
        }
        i = end;
    }
    // The closing entry lets the last group find its length as a difference, like the others.
    groupStarts_.push_back(static_cast<unsigned>(items_.size()));

    if (numInstances)
    {
        if (!instanceBuffer_)
        {
            instanceBuffer_ = new VertexBuffer(context_);
        }
        if (instanceBuffer_->GetVertexCount() < numInstances)
        {
            static const std::vector<VertexElement> elements = {
                VertexElement(TYPE_VECTOR4, SEM_TEXCOORD, 4, true), VertexElement(TYPE_VECTOR4, SEM_TEXCOORD, 5, true),
                VertexElement(TYPE_VECTOR4, SEM_TEXCOORD, 6, true)};
            // At least doubling keeps the buffer from being remade whenever the count rises a
            // little: at 256 entries, a need of 300 gives 512. The first buffer holds 256 or more.
            unsigned size = Max(numInstances, Max(instanceBuffer_->GetVertexCount() * 2, 256u));
            instanceBuffer_->SetSize(size, elements, true);
            // The buffer object may be new: the vertex layout must be given again.
            graphics_->SetVertexBuffers(nullptr, 0);
        }
        instanceBuffer_->SetDataRange(instanceData_.data(), 0, numInstances, true);
    }

    unsigned instanceStart = 0;
    for (size_t g = 0; g + 1 < groupStarts_.size(); ++g)
    {
        unsigned first = groupStarts_[g];
        unsigned count = groupStarts_[g + 1] - first;
        DrawGroup(items_[first], instanceStart, count);
        // Must follow the same rule as the filling loop: single items have no transforms in the
        // buffer, so they don't move the start.
        if (count > 1)
            instanceStart += count;
    }
    // The shadow map may become a depth target again before the next pass.
    graphics_->SetTexture(TU_SHADOWMAP, nullptr);
}

// Sets all the state for one draw call. The first item stands for its whole group, as SameGroup
// made sure that the others share its shaders, material, light and geometry.
void View::DrawGroup(const DrawItem& item, unsigned instanceStart, unsigned instanceCount)
{
    const BatchInfo& batch = *item.batch_;
    Material* material = batch.material_;
    Pass* pass = item.pass_;
    const SourceBatch& source = *batch.source_;
    const bool instanced = instanceCount > 1;

    graphics_->SetShaders(instanced ? item.shaders_->instancedVertexShader_.Get() : item.shaders_->vertexShader_.Get(),
        item.shaders_->pixelShader_);
    if (!graphics_->GetShaderProgram())
        return;

    // An instanced draw takes its transforms from the instance buffer instead.
    if (!instanced)
        graphics_->SetShaderParameter(VSP_MODEL, *source.worldTransform_);
    // Parameters persist in Graphics: a material's are set once while it stays current.
    if (material != lastMaterial_)
    {
        for (const auto& entry : material->GetShaderParameters())
            graphics_->SetShaderParameter(entry.first, ToShaderValue(entry.second.value_));
        lastMaterial_ = material;
    }
    // The light is compared by its address in lights_, which is filled again every frame; Render
    // therefore resets both fields, or a new light in the same slot would pass for the old one.
    if (item.light_ && (item.light_ != lastLight_ || !lastLightSet_))
    {
        SetLightParameters(item.light_);
        lastLight_ = item.light_;
        lastLightSet_ = true;
    }
    for (unsigned unit = 0; unit < MAX_MATERIAL_TEXTURE_UNITS; ++unit)
        graphics_->SetTexture(unit, material->GetTexture(static_cast<TextureUnit>(unit)));
    graphics_->SetTexture(TU_SHADOWMAP, item.light_ ? item.light_->shadowMap_ : nullptr);

    graphics_->SetBlendMode(pass->GetBlendMode(), pass->GetAlphaToCoverage() || material->GetAlphaToCoverage());
    graphics_->SetDepthTest(pass->GetDepthTestMode());
    graphics_->SetDepthWrite(pass->GetDepthWrite());
    // MAX_CULLMODES in the pass means that it has no cull mode of its own and the material
    // decides. The shadow pass uses the material's shadow cull mode in either case.
    CullMode cull = pass->GetCullMode() != MAX_CULLMODES ? pass->GetCullMode() : material->GetCullMode();
    if (pass->GetIndex() == Technique::shadowPassIndex)
        cull = material->GetShadowCullMode();
    // Billboards face the camera either way; the sky is seen from inside.
    if (source.geometryType_ == GEOM_BILLBOARD || batch.drawable_->IsCameraRelative())
        cull = CULL_NONE;
    graphics_->SetCullMode(cull);
    // A camera set to something other than solid, such as wireframe, overrides every material.
    graphics_->SetFillMode(camera_->GetFillMode() == FILL_SOLID ? material->GetFillMode() : camera_->GetFillMode());
    // In the shadow pass the bias that RenderShadowMap set for the split must stay in force, so
    // the material's bias is not applied.
    if (pass->GetIndex() != Technique::shadowPassIndex)
        graphics_->SetDepthBias(material->GetConstantDepthBias(), material->GetSlopeScaledDepthBias());

    if (instanced)
        source.geometry_->DrawInstanced(graphics_, instanceBuffer_, instanceStart, instanceCount);
    else
        source.geometry_->Draw(graphics_);
}

// Merges the boxes of all casters in the octree, not just of visible ones, as a caster behind the
// camera can still throw its shadow into view. With no casters the box stays undefined, which
// RenderShadowMap checks before using it.
void View::UpdateCasterBounds()
{
    casterBounds_ = BoundingBox();
    queryResult_.clear();
    BoxOctreeQuery query(queryResult_, octree_->GetWorldBoundingBox(), DRAWABLE_GEOMETRY, camera_->GetViewMask());
    octree_->GetDrawables(query);
    for (Drawable* drawable : queryResult_)
    {
        if (drawable->GetCastShadows() && !drawable->IsCameraRelative())
            casterBounds_.Merge(drawable->GetWorldBoundingBox());
    }
}

}
