/*
 * Sorts drawables into a tree of boxes so that volume and ray queries can skip whole regions. A
 * drawable goes into the deepest octant whose size suits it, chosen by its centre, and culling
 * boxes are enlarged so that it may stick out. Moved drawables are only queued; the queue is
 * worked off at the start of the next query. Octree and octants hold plain pointers, and each
 * drawable points back to both, so these links must be changed together.
 */
#include "engine/graphics/Octree.h"

#include "engine/graphics/Drawable.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace Urho3D
{

static const float DEFAULT_OCTREE_SIZE = 1000.0f;
// Levels run from 0 to 7. Halving the default edge of 2000 seven times makes the smallest octants
// 15.625 wide.
static const unsigned DEFAULT_OCTREE_LEVELS = 8;

Octant::Octant(const BoundingBox& box, unsigned level, Octant* parent, Octree* root)
    : worldBoundingBox_(box), center_(box.Center()), halfSize_(box.HalfSize()), level_(level), parent_(parent),
      root_(root)
{
    // Half a size is added on every side. A child spanning 0 to 1000 culls with -500 to 1500, so a
    // drawable 1000 wide centred on its edge at 0 still fits.
    cullingBox_ = BoundingBox(box.min_ - halfSize_, box.max_ + halfSize_);
}

Octant::~Octant()
{
    // Cleared so that no drawable keeps a pointer to a freed octant.
    for (Drawable* drawable : drawables_)
        drawable->octant_ = nullptr;
}

bool Octant::CheckDrawableFit(const BoundingBox& box) const
{
    if (!parent_)
        return true;
    // Tested against the enlarged box, so a drawable can move a little past the octant's edge
    // without being moved in the tree.
    if (cullingBox_.IsInside(box) != INSIDE)
        return false;
    // Small enough for a child: it belongs deeper.
    Vector3 size = box.Size();
    // These limits must match those in GetOrCreateChild, or a drawable would be judged misplaced
    // and then put back in the same octant.
    return level_ + 1 >= root_->GetNumLevels() || size.x_ > halfSize_.x_ || size.y_ > halfSize_.y_ ||
        size.z_ > halfSize_.z_;
}

Octant* Octant::GetOrCreateChild(const BoundingBox& box)
{
    if (level_ + 1 >= root_->GetNumLevels())
        return this;
    Vector3 size = box.Size();
    if (size.x_ > halfSize_.x_ || size.y_ > halfSize_.y_ || size.z_ > halfSize_.z_)
        return this;
    Vector3 center = box.Center();
    // Only the root needs this test. Further down, the child is picked by the centre, so the
    // centre is already inside.
    if (!parent_ && worldBoundingBox_.IsInside(center) == OUTSIDE)
        return this;

    // One bit per axis, set on the upper side. Around the origin, centre (10, -5, 0) gives 1 + 0 +
    // 4 = 5; a centre exactly on the split goes to the upper side.
    unsigned index = (center.x_ >= center_.x_ ? 1u : 0u) | (center.y_ >= center_.y_ ? 2u : 0u) |
        (center.z_ >= center_.z_ ? 4u : 0u);
    if (!children_[index])
    {
        // Starts from the parent's box and moves one face per axis to the middle. Index 5 under
        // the default root gives (0, -1000, 0) to (1000, 0, 1000).
        Vector3 min = worldBoundingBox_.min_;
        Vector3 max = worldBoundingBox_.max_;
        (index & 1u ? min.x_ : max.x_) = center_.x_;
        (index & 2u ? min.y_ : max.y_) = center_.y_;
        (index & 4u ? min.z_ : max.z_) = center_.z_;
        children_[index] = std::make_unique<Octant>(BoundingBox(min, max), level_ + 1, this, root_);
    }
    return children_[index]->GetOrCreateChild(box);
}

void Octant::InsertDrawable(Drawable* drawable)
{
    if (drawable->octant_ == this)
        return;
    // Must come before the new link is set, because removal clears octant_.
    if (drawable->octant_)
        drawable->octant_->RemoveDrawable(drawable);
    drawables_.push_back(drawable);
    drawable->octant_ = this;
    ChangeCount(1);
}

void Octant::RemoveDrawable(Drawable* drawable)
{
    auto it = std::find(drawables_.begin(), drawables_.end(), drawable);
    if (it == drawables_.end())
        return;
    drawables_.erase(it);
    drawable->octant_ = nullptr;
    ChangeCount(-1);
}

void Octant::ChangeCount(int delta)
{
    // Every ancestor counts the drawables in its whole subtree, so a query can drop an empty
    // branch with one test.
    for (Octant* octant = this; octant; octant = octant->parent_)
        octant->numDrawablesBelow_ = static_cast<unsigned>(static_cast<int>(octant->numDrawablesBelow_) + delta);
}

void Octant::GetDrawables(OctreeQuery& query, bool inside) const
{
    if (!numDrawablesBelow_)
        return;
    // The root is never tested, since it also holds drawables that lie outside its box or have no
    // defined box. Once a parent is fully inside the query, its children skip the test too.
    if (parent_ && !inside)
    {
        Intersection result = query.TestOctant(cullingBox_, inside);
        if (result == OUTSIDE)
            return;
        inside = result == INSIDE;
    }
    if (!drawables_.empty())
    {
        // The query gets a copy, so a change to this octant's list during the call can't
        // invalidate the range.
        std::vector<Drawable*> copy(drawables_);
        query.TestDrawables(copy.data(), copy.data() + copy.size(), inside);
    }
    for (const std::unique_ptr<Octant>& child : children_)
    {
        if (child)
            child->GetDrawables(query, inside);
    }
}

void Octant::GetDrawables(const RayOctreeQuery& query, std::vector<Drawable*>& candidates) const
{
    if (!numDrawablesBelow_)
        return;
    // An octant first reached at or beyond the ray's limit can't hold a hit that counts.
    if (parent_ && query.ray_.HitDistance(cullingBox_) >= query.maxDistance_)
        return;
    for (Drawable* drawable : drawables_)
    {
        if ((drawable->GetDrawableFlags() & query.drawableFlags_) && (drawable->GetViewMask() & query.viewMask_) &&
            drawable->IsEnabledEffective())
            candidates.push_back(drawable);
    }
    for (const std::unique_ptr<Octant>& child : children_)
    {
        if (child)
            child->GetDrawables(query, candidates);
    }
}

Octree::Octree(Context* context) : Component(context)
{
    root_ = std::make_unique<Octant>(BoundingBox(-DEFAULT_OCTREE_SIZE, DEFAULT_OCTREE_SIZE), 0, nullptr, this);
    numLevels_ = DEFAULT_OCTREE_LEVELS;
}

// Drawables may outlive the octree, so their links and queue flags are reset. Freeing the root
// then clears their octant pointers.
Octree::~Octree()
{
    for (Drawable* drawable : drawables_)
    {
        drawable->octree_ = nullptr;
        drawable->updateQueued_ = false;
    }
    root_.reset();
}

void Octree::SetSize(const BoundingBox& box, unsigned numLevels)
{
    // With no octant set, Reinsert places each drawable afresh in the new tree. The level count
    // must be stored before that, as the descent reads it; a count of 0 becomes 1, which keeps
    // everything in the root.
    for (Drawable* drawable : drawables_)
        drawable->octant_ = nullptr;
    numLevels_ = Max(numLevels, 1u);
    root_ = std::make_unique<Octant>(box, 0, nullptr, this);
    for (Drawable* drawable : drawables_)
        Reinsert(drawable);
}

void Octree::AddDrawable(Drawable* drawable)
{
    if (!drawable || drawable->octree_ == this)
        return;
    // A drawable belongs to one octree at a time, so it leaves the old one first.
    if (drawable->octree_)
        drawable->octree_->RemoveDrawable(drawable);
    drawables_.push_back(drawable);
    drawable->octree_ = this;
    drawable->worldBoundingBoxDirty_ = true;
    Reinsert(drawable);
}

void Octree::RemoveDrawable(Drawable* drawable)
{
    if (!drawable || drawable->octree_ != this)
        return;
    if (drawable->octant_)
        drawable->octant_->RemoveDrawable(drawable);
    drawables_.erase(std::remove(drawables_.begin(), drawables_.end(), drawable), drawables_.end());
    // The flag saves searching the queue when the drawable isn't in it. A pointer left there would
    // be used by the next Update.
    if (drawable->updateQueued_)
        updateQueue_.erase(std::remove(updateQueue_.begin(), updateQueue_.end(), drawable), updateQueue_.end());
    drawable->updateQueued_ = false;
    drawable->octree_ = nullptr;
}

void Octree::QueueUpdate(Drawable* drawable)
{
    // The flag keeps a drawable from being queued twice, however often it moves between queries.
    if (drawable->octree_ != this || drawable->updateQueued_)
        return;
    drawable->updateQueued_ = true;
    updateQueue_.push_back(drawable);
}

void Octree::Update() const
{
    std::vector<Drawable*> queue;
    // Swapped out first, so anything queued while this runs goes into a fresh list and waits for
    // the next update.
    queue.swap(updateQueue_);
    for (Drawable* drawable : queue)
    {
        drawable->updateQueued_ = false;
        Reinsert(drawable);
    }
}

void Octree::Reinsert(Drawable* drawable) const
{
    const BoundingBox& box = drawable->GetWorldBoundingBox();
    if (drawable->octant_ && drawable->octant_->CheckDrawableFit(box))
        return;
    // Without a defined box there is no centre to descend by, so the drawable stays in the root,
    // which queries always visit.
    if (!box.Defined())
    {
        root_->InsertDrawable(drawable);
        return;
    }
    root_->GetOrCreateChild(box)->InsertDrawable(drawable);
}

void Octree::GetDrawables(OctreeQuery& query) const
{
    // Moved drawables must be in their new octants before the walk, or the query could miss them.
    Update();
    query.result_.clear();
    root_->GetDrawables(query, false);
}

void Octree::CollectRayHits(RayOctreeQuery& query) const
{
    Update();
    query.result_.clear();
    std::vector<Drawable*> candidates;
    root_->GetDrawables(query, candidates);
    // Octants only narrow the choice; each candidate works out its own hits and may add several.
    for (Drawable* drawable : candidates)
        drawable->ProcessRayQuery(query, query.result_);
    // A hit at the limit itself is outside the query.
    query.result_.erase(std::remove_if(query.result_.begin(), query.result_.end(),
                            [&query](const RayQueryResult& result) { return !(result.distance_ < query.maxDistance_); }),
        query.result_.end());
}

void Octree::Raycast(RayOctreeQuery& query) const
{
    CollectRayHits(query);
    // Stable, so hits at equal distance keep the order in which they were found.
    std::stable_sort(query.result_.begin(), query.result_.end(),
        [](const RayQueryResult& lhs, const RayQueryResult& rhs) { return lhs.distance_ < rhs.distance_; });
}

void Octree::RaycastSingle(RayOctreeQuery& query) const
{
    CollectRayHits(query);
    if (query.result_.size() > 1)
    {
        // Finds the nearest hit without sorting. On a tie the first one found wins, the same hit
        // Raycast would put first.
        auto nearest = std::min_element(query.result_.begin(), query.result_.end(),
            [](const RayQueryResult& lhs, const RayQueryResult& rhs) { return lhs.distance_ < rhs.distance_; });
        // Copied out before the clear, which would destroy the element the iterator points to.
        RayQueryResult result = *nearest;
        query.result_.clear();
        query.result_.push_back(result);
    }
}

void Octree::OnSceneSet(Scene* scene)
{
    if (scene)
    {
        CollectDrawables(scene);
        return;
    }
    // RemoveDrawable erases from drawables_, so the loop runs over a copy.
    std::vector<Drawable*> drawables(drawables_);
    for (Drawable* drawable : drawables)
        RemoveDrawable(drawable);
}

void Octree::CollectDrawables(Node* node)
{
    for (const SharedPtr<Component>& component : node->GetComponents())
    {
        if (auto* drawable = dynamic_cast<Drawable*>(component.Get()))
        {
            // Drawables that already belong to an octree, this one or another, stay where they
            // are.
            if (!drawable->octree_)
                AddDrawable(drawable);
        }
    }
    for (const SharedPtr<Node>& child : node->GetChildren())
        CollectDrawables(child);
}

}
