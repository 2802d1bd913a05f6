/*
 * Draws one model at the transform of each enabled instance node. Adding, removing or moving
 * instances marks the group dirty, and the next bounding box update rebuilds worldTransforms_ from
 * the nodes. UpdateBatches and ProcessRayQuery therefore ask for the box first, then work from
 * those transforms.
 */
#include "engine/graphics/StaticModelGroup.h"

#include "engine/graphics/Camera.h"
#include "engine/graphics/Octree.h"
#include "engine/scene/Node.h"

#include <algorithm>

namespace Urho3D
{

StaticModelGroup::StaticModelGroup(Context* context) : StaticModel(context)
{
}

StaticModelGroup::~StaticModelGroup()
{
    // Instance nodes may outlive the group, so it stops listening to them here.
    RemoveAllInstanceNodes();
}

void StaticModelGroup::AddInstanceNode(Node* node)
{
    if (!node)
        return;
    for (const WeakPtr<Node>& instance : instanceNodes_)
    {
        if (instance.Get() == node)
            return;
    }
    instanceNodes_.emplace_back(node);
    node->AddListener(this);
    OnMarkedDirty(node);
}

void StaticModelGroup::RemoveInstanceNode(Node* node)
{
    // A null argument matches the first instance whose node has been destroyed, which is why node
    // is checked again before use.
    auto it = std::find_if(instanceNodes_.begin(), instanceNodes_.end(),
        [node](const WeakPtr<Node>& instance) { return instance.Get() == node; });
    if (it == instanceNodes_.end())
        return;
    // The group's own node can also be an instance; its listener stays, because the group still
    // belongs to that node.
    if (node && node != GetNode())
        node->RemoveListener(this);
    instanceNodes_.erase(it);
    OnMarkedDirty(GetNode());
}

void StaticModelGroup::RemoveAllInstanceNodes()
{
    for (const WeakPtr<Node>& instance : instanceNodes_)
    {
        if (Node* node = instance.Get(); node && node != GetNode())
            node->RemoveListener(this);
    }
    instanceNodes_.clear();
    OnMarkedDirty(GetNode());
}

Node* StaticModelGroup::GetInstanceNode(unsigned index) const
{
    return index < instanceNodes_.size() ? instanceNodes_[index].Get() : nullptr;
}

void StaticModelGroup::SetModel(Model* model)
{
    StaticModel::SetModel(model);
    UpdateTransforms();
}

void StaticModelGroup::OnMarkedDirty(Node* node)
{
    StaticModel::OnMarkedDirty(node);
}

void StaticModelGroup::UpdateTransforms()
{
    // Destroyed and disabled nodes are left out, so positions differ from instanceNodes_: with the
    // second of three disabled, the third node's transform is at 1.
    worldTransforms_.clear();
    for (const WeakPtr<Node>& instance : instanceNodes_)
    {
        if (Node* node = instance.Get(); node && node->IsEnabled())
            worldTransforms_.push_back(node->GetWorldTransform());
    }
}

void StaticModelGroup::OnWorldBoundingBoxUpdate()
{
    UpdateTransforms();
    worldBoundingBox_.Clear();
    if (!boundingBox_.Defined())
        return;
    for (const Matrix3x4& transform : worldTransforms_)
        worldBoundingBox_.Merge(boundingBox_.Transformed(transform));
}

void StaticModelGroup::UpdateBatches(const FrameInfo& frame)
{
    StaticModel::UpdateBatches(frame);
    // The result is dropped; the call brings worldTransforms_ up to date before pointers into it
    // are taken.
    GetWorldBoundingBox();
    instanceBatches_.clear();
    for (const Matrix3x4& transform : worldTransforms_)
    {
        for (const SourceBatch& batch : batches_)
        {
            // Three transforms and two geometries give six batches. Each copy keeps the LOD
            // already chosen for the whole group.
            SourceBatch instance = batch;
            instance.worldTransform_ = &transform;
            if (frame.camera_)
                instance.distance_ = frame.camera_->GetDistance(transform.Translation());
            instanceBatches_.push_back(instance);
        }
    }
}

void StaticModelGroup::ProcessRayQuery(const RayOctreeQuery& query, std::vector<RayQueryResult>& results)
{
    GetWorldBoundingBox();
    if (query.level_ < RAY_TRIANGLE)
    {
        Drawable::ProcessRayQuery(query, results);
        return;
    }
    // Uses the same filter and order as UpdateTransforms, so nodes[i] belongs to
    // worldTransforms_[i].
    std::vector<Node*> nodes;
    for (const WeakPtr<Node>& instance : instanceNodes_)
    {
        if (Node* node = instance.Get(); node && node->IsEnabled())
            nodes.push_back(node);
    }
    for (unsigned i = 0; i < worldTransforms_.size() && i < nodes.size(); ++i)
    {
        size_t before = results.size();
        ProcessGeometryRayQuery(query, results, worldTransforms_[i], i);
        if (results.size() > before)
            results.back().node_ = nodes[i];
    }
}

}
