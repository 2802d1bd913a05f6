/*
 * Draws a model as one batch per geometry and answers point and ray queries against its triangles.
 * SetModel fills batches_ and geometries_ to the same length, and the other methods use one index
 * for both. UpdateBatches picks a LOD geometry per batch by distance, while the queries read the
 * first LOD, so their answers do not change with the view. A ray query collects the face
 * crossings, works out how many closed parts hold the ray's start, then walks the crossings to the
 * first entry from outside.
 */
#include "engine/graphics/StaticModel.h"

#include "engine/graphics/Camera.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Model.h"
#include "engine/resource/ResourceCache.h"
#include "engine/scene/Node.h"

#include <algorithm>

namespace Urho3D
{

StaticModel::StaticModel(Context* context) : Drawable(context, DRAWABLE_GEOMETRY)
{
}

StaticModel::~StaticModel() = default;

void StaticModel::SetModel(Model* model)
{
    model_ = model;
    // Materials live only in the batches, so they are saved by index before the clear. Going from
    // three geometries to two keeps the first two and drops the third; going to four leaves the
    // last one null.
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
            // The batch points at the node's own transform instead of copying it, so later moves
            // of the node need no new call here.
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
    // Only batches that exist now are changed, so a material set before any model is lost.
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
    // The box test above is the cheap rejection. One ray straight up is then tried on each
    // geometry, and a single geometry that holds the point is enough.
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
        // The walk stops at the first level not yet reached or null, so LOD distances must rise
        // with the index. With distances 0, 10 and 20, a distance of 15 passes level 1, fails at
        // level 2 and selects 1.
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
    // SelectLodLevels needs the current distance_, so the base update runs first.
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
    // A box at or beyond the maximum distance cannot hold a nearer triangle, so the costly
    // triangle work is skipped.
    if (query.ray_.HitDistance(GetWorldBoundingBox()) >= query.maxDistance_)
        return;
    ProcessGeometryRayQuery(query, results, node->GetWorldTransform(), M_MAX_UNSIGNED);
}

int StaticModel::CollectRayCrossings(const Ray& localRay, std::vector<std::pair<GeometryRayHit, unsigned>>& hits) const
{
    std::vector<GeometryRayHit> geometryHits;
    for (unsigned i = 0; i < geometries_.size(); ++i)
    {
        if (geometries_[i].empty() || !geometries_[i][0])
            continue;
        geometryHits.clear();
        geometries_[i][0]->GetRayHits(localRay, geometryHits);
        for (const GeometryRayHit& hit : geometryHits)
            hits.emplace_back(hit, i);
    }
    // Both the merging below, which compares neighbours, and the walk in ProcessGeometryRayQuery
    // depend on near-to-far order.
    std::sort(hits.begin(), hits.end(),
        [](const std::pair<GeometryRayHit, unsigned>& lhs, const std::pair<GeometryRayHit, unsigned>& rhs) {
            return lhs.first.distance_ < rhs.first.distance_;
        });
    // A ray through a shared vertex or edge passes several triangles at one point: one crossing.
    size_t kept = 0;
    // Compacts in place: kept never passes i, so no unread hit is overwritten. The tolerance grows
    // with distance: at 9 it is 0.001, so front hits at 9 and 9.0005 become one. A front and a
    // back hit at the same place both stay, as they are an entry and an exit.
    for (size_t i = 0; i < hits.size(); ++i)
    {
        if (kept > 0)
        {
            const GeometryRayHit& last = hits[kept - 1].first;
            const GeometryRayHit& hit = hits[i].first;
            if (last.front_ == hit.front_ && hit.distance_ - last.distance_ <= 1e-4f * (1.0f + last.distance_))
                continue;
        }
        hits[kept++] = hits[i];
    }
    hits.resize(kept);
    // Back faces add one and front faces take one away. From inside one part and through a second,
    // the ray gives back, front, back, which is 1. From outside a closed part the sum is 0.
    int depth = 0;
    for (const auto& entry : hits)
        depth += entry.first.front_ ? -1 : 1;
    return Max(depth, 0);
}

void StaticModel::ProcessGeometryRayQuery(const RayOctreeQuery& query, std::vector<RayQueryResult>& results,
    const Matrix3x4& transform, unsigned instanceIndex)
{
    Matrix3x4 inverse = transform.Inverse();
    Ray localRay = query.ray_.Transformed(inverse);
    if (localRay.HitDistance(boundingBox_) == M_INFINITY)
        return;

    // The model is taken as a solid that may be built of overlapping closed parts: the ray hits it where
    // it first enters it from outside. Along the ray, front faces enter a part and back faces leave one;
    // the parts the ray starts in are those it leaves more often than it enters. So a ray starting inside
    // the model passes the faces within it, and an open surface is hit on its front only.
    std::vector<std::pair<GeometryRayHit, unsigned>> hits;
    int depth = CollectRayCrossings(localRay, hits);
    // An open surface that the ray crosses from behind would count as a part the ray starts in. A part that
    // really holds the start is left along the opposite ray as well, so the smaller count of the two holds.
    if (depth > 0)
    {
        std::vector<std::pair<GeometryRayHit, unsigned>> behind;
        depth = Min(depth, CollectRayCrossings(Ray(localRay.origin_, -localRay.direction_), behind));
    }

    RayQueryResult best;
    // With depth 1 and crossings back at 2, front at 5, back at 8, the first lowers depth to 0 and
    // the hit is at 5. If the front face comes first, at depth 1, the ray only enters an
    // overlapping part, so depth rises to 2 and the walk goes on.
    for (const auto& entry : hits)
    {
        const GeometryRayHit& hit = entry.first;
        if (!hit.front_)
        {
            --depth;
            continue;
        }
        if (depth > 0)
        {
            ++depth;
            continue;
        }
        Vector3 worldHit = transform * (localRay.origin_ + localRay.direction_ * hit.distance_);
        // Measured between world-space points, so the scale in the transform cannot distort it.
        best.distance_ = (worldHit - query.ray_.origin_).Length();
        best.position_ = worldHit;
        // Normals need the inverse transpose to stay perpendicular to the surface under uneven
        // scale.
        best.normal_ = (inverse.ToMatrix3().Transpose() * hit.normal_).Normalized();
        best.textureUV_ = query.level_ == RAY_TRIANGLE_UV ? hit.uv_ : Vector2::ZERO;
        best.subObject_ = instanceIndex == M_MAX_UNSIGNED ? entry.second : instanceIndex;
        break;
    }
    // A call adds at most one result, and StaticModelGroup relies on that to set the instance's
    // node.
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
        // Material slots exist only once the model is set, so "Model" has to be applied before
        // "Material". Names beyond the last geometry are ignored, since SetMaterial refuses their
        // index.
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
