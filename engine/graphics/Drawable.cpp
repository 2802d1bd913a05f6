/*
 * Keeps a scene component's world bounds, octree membership and draw batches in step with its
 * node. Joining a scene puts it into that scene's octree; later node moves, bounds changes and
 * enable switches queue it there for an update. The world box is only marked dirty by such moves
 * and is recomputed when next read. The octree pointer is read here but written by the friend
 * classes. For each view, UpdateBatches refreshes distances and transforms, while MarkInView
 * leaves the stamp that IsInView compares with the renderer's frame number.
 */
#include "engine/graphics/Drawable.h"

#include "engine/graphics/Camera.h"
#include "engine/graphics/DebugRenderer.h"
#include "engine/graphics/Octree.h"
#include "engine/graphics/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace Urho3D
{

Drawable::Drawable(Context* context, unsigned char drawableFlags) : Component(context), drawableFlags_(drawableFlags)
{
}

Drawable::~Drawable()
{
    // The octree holds plain pointers to drawables, so this one must leave before it is destroyed.
    RemoveFromOctree();
}

const BoundingBox& Drawable::GetWorldBoundingBox()
{
    if (worldBoundingBoxDirty_)
    {
        OnWorldBoundingBoxUpdate();
        worldBoundingBoxDirty_ = false;
    }
    return worldBoundingBox_;
}

void Drawable::OnWorldBoundingBoxUpdate()
{
    Node* node = GetNode();
    // An undefined local box is passed on untransformed and so stays undefined in world space.
    if (node && boundingBox_.Defined())
        worldBoundingBox_ = boundingBox_.Transformed(node->GetWorldTransform());
    else
        worldBoundingBox_ = boundingBox_;
}

void Drawable::OnBoundingBoxChanged()
{
    // Marked before queueing, so that the octree gets the new box whenever it asks.
    worldBoundingBoxDirty_ = true;
    if (octree_)
        octree_->QueueUpdate(this);
}

bool Drawable::IsInView() const
{
    Renderer* renderer = GetSubsystem<Renderer>();
    // Frame number 0 means that nothing has been rendered yet, so nothing counts as in view.
    return renderer && viewFrameNumber_ == renderer->GetFrameNumber() && renderer->GetFrameNumber() != 0;
}

bool Drawable::IsInView(Camera* camera) const
{
    return IsInView() && (!camera || viewCamera_ == camera);
}

void Drawable::MarkInView(const FrameInfo& frame)
{
    viewFrameNumber_ = frame.frameNumber_;
    viewCamera_ = frame.camera_;
}

void Drawable::UpdateBatches(const FrameInfo& frame)
{
    Node* node = GetNode();
    const Matrix3x4& worldTransform = node ? node->GetWorldTransform() : Matrix3x4::IDENTITY;
    distance_ = frame.camera_ ? frame.camera_->GetDistance(GetWorldBoundingBox().Center()) : 0.0f;
    for (SourceBatch& batch : batches_)
    {
        batch.distance_ = distance_;
        // Batches keep a pointer and not a copy, so the matrix must outlive their use.
        batch.worldTransform_ = &worldTransform;
    }
}

void Drawable::ProcessRayQuery(const RayOctreeQuery& query, std::vector<RayQueryResult>& results)
{
    Node* node = GetNode();
    float distance = M_INFINITY;
    // A box test yields no surface normal, so the hit reports the direction back along the ray.
    Vector3 normal = -query.ray_.direction_;
    if (query.level_ == RAY_AABB || !node)
    {
        distance = query.ray_.HitDistance(GetWorldBoundingBox());
    }
    else
    {
        // Oriented box: test in the node's space, measure in world space so that scale does not skew it.
        const Matrix3x4& transform = node->GetWorldTransform();
        Ray localRay = query.ray_.Transformed(transform.Inverse());
        float localDistance = localRay.HitDistance(boundingBox_);
        if (localDistance < M_INFINITY)
            distance = (transform * (localRay.origin_ + localRay.direction_ * localDistance) - query.ray_.origin_).Length();
    }
    // A miss leaves the distance infinite and is dropped here too.
    if (distance >= query.maxDistance_)
        return;

    RayQueryResult result;
    result.position_ = query.ray_.origin_ + query.ray_.direction_ * distance;
    result.normal_ = normal;
    result.distance_ = distance;
    result.drawable_ = this;
    result.node_ = node;
    results.push_back(result);
}

void Drawable::DrawDebugGeometry(DebugRenderer* debug, bool depthTest)
{
    if (debug && IsEnabledEffective())
        debug->AddBoundingBox(GetWorldBoundingBox(), Color::GREEN, depthTest);
}

void Drawable::OnNodeSet(Node* node)
{
    // Listening to the node is what makes OnMarkedDirty arrive when it moves.
    if (node)
        node->AddListener(this);
    worldBoundingBoxDirty_ = true;
}

void Drawable::OnSceneSet(Scene* scene)
{
    if (scene)
        AddToOctree(scene);
    else
        RemoveFromOctree();
}

void Drawable::OnMarkedDirty(Node*)
{
    worldBoundingBoxDirty_ = true;
    if (octree_)
        octree_->QueueUpdate(this);
}

void Drawable::OnSetEnabled()
{
    // The bounds are unchanged, so only the octree needs to know.
    if (octree_)
        octree_->QueueUpdate(this);
}

void Drawable::AddToOctree(Scene* scene)
{
    if (octree_)
        return;
    // In a scene without an octree the drawable simply stays unregistered.
    if (Octree* octree = scene->GetComponent<Octree>())
        octree->AddDrawable(this);
}

void Drawable::RemoveFromOctree()
{
    if (octree_)
        octree_->RemoveDrawable(this);
}

}
