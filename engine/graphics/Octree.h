#pragma once

#include "engine/graphics/OctreeQuery.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

namespace Urho3D
{

class Drawable;
class Octree;

/// One cell of the loose octree. Its culling box is twice its size, so a drawable no larger than the
/// cell fits in the cell that holds its centre.
class Octant
{
public:
    Octant(const BoundingBox& box, unsigned level, Octant* parent, Octree* root);
    ~Octant();
    Octant(const Octant&) = delete;
    Octant& operator=(const Octant&) = delete;

    /// The deepest cell at or below this one that the box fits in, creating cells on the way.
    Octant* GetOrCreateChild(const BoundingBox& box);
    void InsertDrawable(Drawable* drawable);
    void RemoveDrawable(Drawable* drawable);
    bool CheckDrawableFit(const BoundingBox& box) const;
    void GetDrawables(OctreeQuery& query, bool inside) const;
    void GetDrawables(const RayOctreeQuery& query, std::vector<Drawable*>& candidates) const;

    const BoundingBox& GetWorldBoundingBox() const { return worldBoundingBox_; }
    const BoundingBox& GetCullingBox() const { return cullingBox_; }
    unsigned GetLevel() const { return level_; }
    Octant* GetParent() const { return parent_; }
    Octree* GetRoot() const { return root_; }
    unsigned GetNumDrawables() const { return static_cast<unsigned>(drawables_.size()); }
    /// Drawables here and below.
    unsigned GetTotalDrawables() const { return numDrawablesBelow_; }

private:
    void ChangeCount(int delta);
    void TryDelete();

    BoundingBox worldBoundingBox_;
    BoundingBox cullingBox_;
    Vector3 center_;
    Vector3 halfSize_;
    unsigned level_;
    Octant* parent_;
    Octree* root_;
    std::unique_ptr<Octant> children_[8];
    std::vector<Drawable*> drawables_;
    unsigned numDrawablesBelow_{};
};

/// The scene's spatial index of drawables, used for view culling, light reach and ray casts.
class Octree : public Component
{
    URHO3D_OBJECT(Octree, Component);

public:
    explicit Octree(Context* context);
    ~Octree() override;

    /// Rebuilds the index over a new world volume; drawables outside it live in the root cell.
    void SetSize(const BoundingBox& box, unsigned numLevels);
    const BoundingBox& GetWorldBoundingBox() const { return root_->GetWorldBoundingBox(); }
    unsigned GetNumLevels() const { return numLevels_; }
    unsigned GetNumDrawables() const { return static_cast<unsigned>(drawables_.size()); }

    void GetDrawables(OctreeQuery& query) const;
    /// All hits, nearest first.
    void Raycast(RayOctreeQuery& query) const;
    /// At most the nearest hit.
    void RaycastSingle(RayOctreeQuery& query) const;

    void AddDrawable(Drawable* drawable);
    void RemoveDrawable(Drawable* drawable);
    /// The drawable moved or changed its bounds; it is placed again before the next query.
    void QueueUpdate(Drawable* drawable);
    /// Places the drawables queued since the last update.
    void Update() const;

protected:
    void OnSceneSet(Scene* scene) override;

private:
    void CollectDrawables(Node* node);
    void Reinsert(Drawable* drawable) const;
    void CollectRayHits(RayOctreeQuery& query) const;

    std::unique_ptr<Octant> root_;
    std::vector<Drawable*> drawables_;
    mutable std::vector<Drawable*> updateQueue_;
    unsigned numLevels_{8};
};

}
