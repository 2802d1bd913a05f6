/*
 * Draws a model around the camera by giving each batch a transform with the camera's position and
 * the node's rotation and scale, so moving the node has no effect on the sky.
 */
#include "engine/graphics/Skybox.h"

#include "engine/graphics/Camera.h"
#include "engine/scene/Node.h"

namespace Urho3D
{

Skybox::Skybox(Context* context) : StaticModel(context)
{
}

Skybox::~Skybox() = default;

void Skybox::UpdateBatches(const FrameInfo& frame)
{
    Node* node = GetNode();
    Vector3 cameraPosition = frame.camera_ ? frame.camera_->GetEffectiveWorldTransform().Translation() : Vector3::ZERO;
    if (node)
        customWorldTransform_ = Matrix3x4(cameraPosition, node->GetWorldRotation(), node->GetWorldScale());
    else
        customWorldTransform_ = Matrix3x4(cameraPosition, Quaternion::IDENTITY, 1.0f);
    distance_ = 0.0f;
    for (SourceBatch& batch : batches_)
    {
        // Batches keep a pointer, so the transform must live in a member rather than a local.
        batch.worldTransform_ = &customWorldTransform_;
        batch.distance_ = 0.0f;
    }
}

void Skybox::OnWorldBoundingBoxUpdate()
{
    // Wherever the camera is, the sky is around it.
    worldBoundingBox_.Define(-M_LARGE_VALUE, M_LARGE_VALUE);
}

}
