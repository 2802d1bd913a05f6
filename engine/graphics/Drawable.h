#pragma once

#include "engine/graphics/GraphicsDefs.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/OctreeQuery.h"
#include "engine/math/BoundingBox.h"
#include "engine/math/Matrix3x4.h"
#include "engine/math/Rect.h"
#include "engine/scene/Component.h"

#include <vector>

namespace Urho3D
{

class Camera;
class Geometry;
class Octant;
class Octree;
class Zone;

/// What a drawable learns about the frame it is drawn in.
struct FrameInfo
{
    unsigned frameNumber_{};
    float timeStep_{};
    IntVector2 viewSize_;
    Camera* camera_{};
};

/// One draw of a drawable: a geometry with its material and world transform.
struct SourceBatch
{
    float distance_{};
    Geometry* geometry_{};
    SharedPtr<Material> material_;
    const Matrix3x4* worldTransform_{&Matrix3x4::IDENTITY};
    GeometryType geometryType_{GEOM_STATIC};
};

/// Base of everything the octree holds and the renderer draws or lights with.
class Drawable : public Component
{
    URHO3D_OBJECT(Drawable, Component);

    friend class Octant;
    friend class Octree;

public:
    Drawable(Context* context, unsigned char drawableFlags);
    ~Drawable() override;

    /// Beyond this distance from the camera the drawable is not drawn; 0 draws at any distance.
    void SetDrawDistance(float distance) { drawDistance_ = distance; }
    void SetShadowDistance(float distance) { shadowDistance_ = distance; }
    void SetLodBias(float bias) { lodBias_ = Max(bias, M_EPSILON); }
    /// Drawn only by cameras (and hit only by ray queries) whose view mask shares a bit with it.
    void SetViewMask(unsigned mask) { viewMask_ = mask; }
    void SetLightMask(unsigned mask) { lightMask_ = mask; }
    void SetShadowMask(unsigned mask) { shadowMask_ = mask; }
    void SetZoneMask(unsigned mask) { zoneMask_ = mask; }
    void SetMaxLights(unsigned num) { maxLights_ = num; }
    void SetCastShadows(bool enable) { castShadows_ = enable; }
    void SetOccluder(bool enable) { occluder_ = enable; }
    void SetOccludee(bool enable) { occludee_ = enable; }

    float GetDrawDistance() const { return drawDistance_; }
    float GetShadowDistance() const { return shadowDistance_; }
    float GetLodBias() const { return lodBias_; }
    unsigned GetViewMask() const { return viewMask_; }
    unsigned GetLightMask() const { return lightMask_; }
    unsigned GetShadowMask() const { return shadowMask_; }
    unsigned GetZoneMask() const { return zoneMask_; }
    unsigned GetMaxLights() const { return maxLights_; }
    bool GetCastShadows() const { return castShadows_; }
    bool IsOccluder() const { return occluder_; }
    bool IsOccludee() const { return occludee_; }
    unsigned char GetDrawableFlags() const { return drawableFlags_; }

    /// Bounding box in the node's space.
    const BoundingBox& GetBoundingBox() const { return boundingBox_; }
    const BoundingBox& GetWorldBoundingBox();
    /// Drawn in the latest rendered frame.
    bool IsInView() const;
    bool IsInView(Camera* camera) const;
    const std::vector<SourceBatch>& GetBatches() const { return batches_; }
    /// What the renderer draws; drawables that repeat their batches (instances) give the expanded list.
    virtual const std::vector<SourceBatch>& GetDrawBatches() const { return batches_; }
    Octree* GetOctree() const { return octree_; }
    Octant* GetOctant() const { return octant_; }
    /// Zone the drawable was last found in by the renderer.
    Zone* GetZone() const { return zone_; }
    void SetZone(Zone* zone) { zone_ = zone; }
    float GetDistance() const { return distance_; }

    /// Adds hits on this drawable to the results; the octree has already matched flags and masks.
    virtual void ProcessRayQuery(const RayOctreeQuery& query, std::vector<RayQueryResult>& results);
    /// CPU work once per frame before batches are read (animation, billboard geometry).
    virtual void Update(const FrameInfo&) {}
    /// Sets the batch distances and transforms for the camera of the frame.
    virtual void UpdateBatches(const FrameInfo& frame);
    /// Rebuilds vertex data that depends on the camera.
    virtual void UpdateGeometry(const FrameInfo&) {}
    /// Batches drawn with a transform that follows the camera (sky) are kept out of culling.
    virtual bool IsCameraRelative() const { return false; }
    void MarkInView(const FrameInfo& frame);
    /// Renderer bookkeeping: the drawable's place in the visible list of one view pass, told apart by its stamp.
    void SetViewIndex(unsigned stamp, unsigned index)
    {
        viewIndexStamp_ = stamp;
        viewIndex_ = index;
    }
    /// M_MAX_UNSIGNED when the drawable was not visible in the view pass with that stamp.
    unsigned GetViewIndex(unsigned stamp) const { return viewIndexStamp_ == stamp ? viewIndex_ : M_MAX_UNSIGNED; }

    void DrawDebugGeometry(DebugRenderer* debug, bool depthTest) override;

protected:
    void OnNodeSet(Node* node) override;
    void OnSceneSet(Scene* scene) override;
    void OnMarkedDirty(Node* node) override;
    void OnSetEnabled() override;
    /// Computes worldBoundingBox_ from the node transform.
    virtual void OnWorldBoundingBoxUpdate();
    /// Local bounds changed: the world box and the octree place follow.
    void OnBoundingBoxChanged();

    BoundingBox boundingBox_;
    BoundingBox worldBoundingBox_;
    std::vector<SourceBatch> batches_;
    unsigned char drawableFlags_;
    bool worldBoundingBoxDirty_{true};
    float distance_{};

private:
    void AddToOctree(Scene* scene);
    void RemoveFromOctree();

    Octree* octree_{};
    Octant* octant_{};
    Zone* zone_{};
    bool updateQueued_{};
    unsigned viewFrameNumber_{M_MAX_UNSIGNED};
    Camera* viewCamera_{};
    unsigned viewIndexStamp_{};
    unsigned viewIndex_{M_MAX_UNSIGNED};
    float drawDistance_{};
    float shadowDistance_{};
    float lodBias_{1.0f};
    unsigned viewMask_{DEFAULT_VIEWMASK};
    unsigned lightMask_{DEFAULT_LIGHTMASK};
    unsigned shadowMask_{DEFAULT_SHADOWMASK};
    unsigned zoneMask_{DEFAULT_ZONEMASK};
    unsigned maxLights_{};
    bool castShadows_{};
    bool occluder_{};
    bool occludee_{true};
};

}
