#pragma once

#include "engine/graphics/Drawable.h"
#include "engine/graphics/Geometry.h"

#include <utility>
#include <vector>

namespace Urho3D
{

class Model;

/// Draws a model with a material per geometry.
class StaticModel : public Drawable
{
    URHO3D_OBJECT(StaticModel, Drawable);

public:
    explicit StaticModel(Context* context);
    ~StaticModel() override;

    /// Takes the model's geometries and bounding box; the materials set so far stay where geometries remain.
    virtual void SetModel(Model* model);
    /// The same material on every geometry.
    void SetMaterial(Material* material);
    /// False when the model has no geometry of that index.
    bool SetMaterial(unsigned index, Material* material);
    void SetOcclusionLodLevel(unsigned level) { occlusionLodLevel_ = level; }

    Model* GetModel() const { return model_; }
    unsigned GetNumGeometries() const { return static_cast<unsigned>(batches_.size()); }
    /// Null when the index is out of range or no material is set there.
    Material* GetMaterial(unsigned index = 0) const;
    /// Whether a local-space point lies inside one of the model's triangle hulls along any axis.
    bool IsInside(const Vector3& point) const;
    bool IsInsideLocal(const Vector3& point) const;

    void ProcessRayQuery(const RayOctreeQuery& query, std::vector<RayQueryResult>& results) override;
    void UpdateBatches(const FrameInfo& frame) override;

    bool SetAttribute(const String& name, const Variant& value) override;
    Variant GetAttribute(const String& name) const override;

protected:
    /// Ray hits on geometries, given the transform their vertices are in.
    void ProcessGeometryRayQuery(const RayOctreeQuery& query, std::vector<RayQueryResult>& results,
        const Matrix3x4& transform, unsigned instanceIndex);
    /// Every crossing of the ray with the model's faces, nearest first; returns how many parts the ray
    /// leaves more often than it enters.
    int CollectRayCrossings(const Ray& localRay, std::vector<std::pair<GeometryRayHit, unsigned>>& hits) const;
    /// Geometry of a batch at a LOD distance.
    void SelectLodLevels(float distance);

    SharedPtr<Model> model_;
    /// Geometry lists of the model, per batch.
    std::vector<std::vector<SharedPtr<Geometry>>> geometries_;
    unsigned occlusionLodLevel_{M_MAX_UNSIGNED};
};

}
