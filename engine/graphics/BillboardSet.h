#pragma once

#include "engine/graphics/Drawable.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace Urho3D
{

class IndexBuffer;
class VertexBuffer;

struct Billboard
{
    Vector3 position_;
    Vector2 size_{Vector2::ONE};
    Rect uv_{0.0f, 0.0f, 1.0f, 1.0f};
    Color color_;
    /// Degrees around the view direction.
    float rotation_{};
    bool enabled_{};
    float sortDistance_{};
};

/// Quads that always face the camera, rebuilt each frame they are seen.
class BillboardSet : public Drawable
{
    URHO3D_OBJECT(BillboardSet, Drawable);

public:
    explicit BillboardSet(Context* context);
    ~BillboardSet() override;

    void SetMaterial(Material* material);
    void SetNumBillboards(unsigned num);
    /// Positions in the node's space (else in world space).
    void SetRelative(bool enable);
    /// Sizes follow the node's scale.
    void SetScaled(bool enable);
    /// Drawn back to front.
    void SetSorted(bool enable) { sorted_ = enable; }
    /// Call after changing billboards so the bounds follow.
    void Commit();

    Material* GetMaterial() const;
    unsigned GetNumBillboards() const { return static_cast<unsigned>(billboards_.size()); }
    Billboard* GetBillboard(unsigned index) { return index < billboards_.size() ? &billboards_[index] : nullptr; }
    std::vector<Billboard>& GetBillboards() { return billboards_; }
    bool IsRelative() const { return relative_; }
    bool IsScaled() const { return scaled_; }
    bool IsSorted() const { return sorted_; }

    void ProcessRayQuery(const RayOctreeQuery& query, std::vector<RayQueryResult>& results) override;
    void UpdateBatches(const FrameInfo& frame) override;
    void UpdateGeometry(const FrameInfo& frame) override;

protected:
    void OnWorldBoundingBoxUpdate() override;
    /// World-space centre and size of a billboard.
    Vector3 GetWorldPosition(const Billboard& billboard) const;
    Vector2 GetWorldSize(const Billboard& billboard) const;

    std::vector<Billboard> billboards_;
    bool relative_{true};
    bool scaled_{true};
    bool sorted_{};

private:
    SharedPtr<Geometry> geometry_;
    SharedPtr<VertexBuffer> vertexBuffer_;
    SharedPtr<IndexBuffer> indexBuffer_;
};

}
