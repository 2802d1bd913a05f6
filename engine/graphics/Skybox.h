#pragma once

#include "engine/graphics/StaticModel.h"

namespace Urho3D
{

/// A model that stays centred on the camera and is drawn behind everything else.
class Skybox : public StaticModel
{
    URHO3D_OBJECT(Skybox, StaticModel);

public:
    explicit Skybox(Context* context);
    ~Skybox() override;

    void UpdateBatches(const FrameInfo& frame) override;
    /// The sky is scenery, not something a ray can pick.
    void ProcessRayQuery(const RayOctreeQuery&, std::vector<RayQueryResult>&) override {}
    bool IsCameraRelative() const override { return true; }

protected:
    void OnWorldBoundingBoxUpdate() override;

private:
    Matrix3x4 customWorldTransform_;
};

}
