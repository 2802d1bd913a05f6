#include "engine/graphics/StaticModel.h"

#include "engine/graphics/Camera.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Model.h"
#include "engine/resource/ResourceCache.h"
#include "engine/scene/Node.h"

namespace Urho3D
{

StaticModel::StaticModel(Context* context) : Drawable(context, DRAWABLE_GEOMETRY)
{
}

StaticModel::~StaticModel() = default;

void StaticModel::SetModel(Model* model)
{
    model_ = model;
    std::vector<SharedPtr<Material>> materials;
    for (const SourceBatch& batch : batches_)
        materials.push_back(batch.material_);

    geometries_.clear();
    batches_.clear();
    if (model)
    {
        geometries_ = model->GetGeometries();
        batches_.resize(geometries_.size());
        Node* node = GetNode();
        for (unsigned i = 0; i < batches_.size(); ++i)
        {
            batches_[i].geometry_ = geometries_[i].empty() ? nullptr : geometries_[i][0].Get();
            batches_[i].worldTransform_ = node ? &node->GetWorldTransform() : &Matrix3x4::IDENTITY;
            if (i < materials.size())
                batches_[i].material_ = materials[i];
        }
        boundingBox_ = model->GetBoundingBox();
    }
    else
        boundingBox_ = BoundingBox();
    OnBoundingBoxChanged();
}

void StaticModel::SetMaterial(Material* material)
{
    for (SourceBatch& batch : batches_)
        batch.material_ = material;
}

bool StaticModel::SetMaterial(unsigned index, Material* material)
{
    if (index >= batches_.size())
        return false;
    batches_[index].material_ = material;
    return true;
}

Material* StaticModel::GetMaterial(unsigned index) const
{
    return index < batches_.size() ? batches_[index].material_.Get() : nullptr;
}

bool StaticModel::IsInside(const Vector3& point) const
{
    Node* node = GetNode();
    return IsInsideLocal(node ? node->GetWorldTransform().Inverse() * point : point);
}

bool StaticModel::IsInsideLocal(const Vector3& point) const
{
    if (boundingBox_.IsInside(point) == OUTSIDE)
        return false;
    Ray ray(point, Vector3::UP);
    for (const std::vector<SharedPtr<Geometry>>& lods : geometries_)
    {
        if (!lods.empty() && lods[0] && lods[0]->IsInside(ray))
            return true;
    }
    return false;
}

void StaticModel::SelectLodLevels(float distance)
{
    for (unsigned i = 0; i < batches_.size() && i < geometries_.size(); ++i)
    {
        const std::vector<SharedPtr<Geometry>>& lods = geometries_[i];
        if (lods.size() <= 1)
            continue;
        unsigned level = 0;
        for (unsigned j = 1; j < lods.size(); ++j)
        {
            if (lods[j] && distance > lods[j]->GetLodDistance())
                level = j;
            else
                break;
        }
        batches_[i].geometry_ = lods[level];
    }
}

void StaticModel::UpdateBatches(const FrameInfo& frame)
{
    Drawable::UpdateBatches(frame);
    SelectLodLevels(distance_ * GetLodBias());
}

void StaticModel::ProcessRayQuery(const RayOctreeQuery& query, std::vector<RayQueryResult>& results)
{
    Node* node = GetNode();
    if (query.level_ < RAY_TRIANGLE || !node)
    {
        Drawable::ProcessRayQuery(query, results);
        return;
    }
    if (query.ray_.HitDistance(GetWorldBoundingBox()) >= query.maxDistance_)
        return;
    ProcessGeometryRayQuery(query, results, node->GetWorldTransform(), M_MAX_UNSIGNED);
}

void StaticModel::ProcessGeometryRayQuery(const RayOctreeQuery& query, std::vector<RayQueryResult>& results,
    const Matrix3x4& transform, unsigned instanceIndex)
{
    Matrix3x4 inverse = transform.Inverse();
    Ray localRay = query.ray_.Transformed(inverse);
    if (localRay.HitDistance(boundingBox_) == M_INFINITY)
        return;

    RayQueryResult best;
    for (unsigned i = 0; i < geometries_.size(); ++i)
    {
        if (geometries_[i].empty() || !geometries_[i][0])
            continue;
        Vector3 localNormal;
        Vector2 uv;
        float localDistance = geometries_[i][0]->GetHitDistance(
            localRay, &localNormal, query.level_ == RAY_TRIANGLE_UV ? &uv : nullptr);
        if (localDistance == M_INFINITY)
            continue;
        Vector3 worldHit = transform * (localRay.origin_ + localRay.direction_ * localDistance);
        float distance = (worldHit - query.ray_.origin_).Length();
        if (distance < best.distance_)
        {
            best.distance_ = distance;
            best.position_ = worldHit;
            best.normal_ = (inverse.ToMatrix3().Transpose() * localNormal).Normalized();
            best.textureUV_ = uv;
            best.subObject_ = instanceIndex == M_MAX_UNSIGNED ? i : instanceIndex;
        }
    }
    if (best.distance_ < query.maxDistance_)
    {
        best.drawable_ = this;
        best.node_ = GetNode();
        results.push_back(best);
    }
}

bool StaticModel::SetAttribute(const String& name, const Variant& value)
{
    if (name == "Model" || name == "Material")
    {
        ResourceCache* cache = GetSubsystem<ResourceCache>();
        if (!cache)
            return false;
        if (name == "Model")
        {
            SetModel(cache->GetResource<Model>(value.GetResourceRef().name_));
            return true;
        }
        const ResourceRefList& list = value.GetResourceRefList();
        for (unsigned i = 0; i < list.names_.size(); ++i)
            SetMaterial(i, cache->GetResource<Material>(list.names_[i]));
        return true;
    }
    return Drawable::SetAttribute(name, value);
}

Variant StaticModel::GetAttribute(const String& name) const
{
    if (name == "Model")
        return ResourceRef(Model::GetTypeStatic(), GetResourceName(model_));
    return Drawable::GetAttribute(name);
}

}
