/*
 * Declares a model drawn once per instance node, with its own batch list returned to the renderer
 * in place of the inherited one.
 */
#pragma once

#include "engine/graphics/StaticModel.h"

namespace Urho3D
{

/// One model drawn at the transforms of several nodes; the group's own node only owns it.
class StaticModelGroup : public StaticModel
{
    URHO3D_OBJECT(StaticModelGroup, StaticModel);

public:
    explicit StaticModelGroup(Context* context);
    ~StaticModelGroup() override;

    void AddInstanceNode(Node* node);
    void RemoveInstanceNode(Node* node);
    void RemoveAllInstanceNodes();
    unsigned GetNumInstanceNodes() const { return static_cast<unsigned>(instanceNodes_.size()); }
    Node* GetInstanceNode(unsigned index) const;

    void SetModel(Model* model) override;
    void UpdateBatches(const FrameInfo& frame) override;
    const std::vector<SourceBatch>& GetDrawBatches() const override { return instanceBatches_; }
    void ProcessRayQuery(const RayOctreeQuery& query, std::vector<RayQueryResult>& results) override;

protected:
    void OnMarkedDirty(Node* node) override;
    void OnWorldBoundingBoxUpdate() override;

private:
    void UpdateTransforms();

    // Weak, so a node can be destroyed while listed; its entry still counts in
    // GetNumInstanceNodes.
    std::vector<WeakPtr<Node>> instanceNodes_;
    std::vector<Matrix3x4> worldTransforms_;
    // These batches point into worldTransforms_, so they have to be rebuilt whenever that vector
    // is.
    std::vector<SourceBatch> instanceBatches_;
};

}
