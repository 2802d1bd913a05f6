#pragma once

#include "engine/core/Object.h"
#include "engine/graphics/GraphicsDefs.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <memory>
#include <vector>

namespace Urho3D
{

class Graphics;
class IndexBuffer;
class VertexBuffer;

/// What one draw call of a model draws: vertex streams, an index buffer and the range.
/// One triangle a ray passes.
struct GeometryRayHit
{
    float distance_{};
    bool front_{};
    Vector3 normal_;
    Vector2 uv_;
};

class Geometry : public Object
{
    URHO3D_OBJECT(Geometry, Object);

public:
    explicit Geometry(Context* context);
    ~Geometry() override;

    bool SetNumVertexBuffers(unsigned num);
    bool SetVertexBuffer(unsigned index, VertexBuffer* buffer);
    void SetIndexBuffer(IndexBuffer* buffer);
    /// Indexed range; with getUsedVertexRange the vertex range is computed from the index data.
    bool SetDrawRange(PrimitiveType type, unsigned indexStart, unsigned indexCount, bool getUsedVertexRange = true);
    bool SetDrawRange(PrimitiveType type, unsigned indexStart, unsigned indexCount, unsigned vertexStart,
        unsigned vertexCount, bool checkIllegal = true);
    void SetLodDistance(float distance);
    /// Draws with the buffers, using whatever shaders and state are set.
    void Draw(Graphics* graphics);
    /// Draws instanceCount copies, each with its per-instance data from the instance buffer starting at instanceStart.
    void DrawInstanced(Graphics* graphics, VertexBuffer* instanceBuffer, unsigned instanceStart, unsigned instanceCount);

    const std::vector<SharedPtr<VertexBuffer>>& GetVertexBuffers() const { return vertexBuffers_; }
    unsigned GetNumVertexBuffers() const { return static_cast<unsigned>(vertexBuffers_.size()); }
    VertexBuffer* GetVertexBuffer(unsigned index) const;
    IndexBuffer* GetIndexBuffer() const { return indexBuffer_; }
    PrimitiveType GetPrimitiveType() const { return primitiveType_; }
    unsigned GetIndexStart() const { return indexStart_; }
    unsigned GetIndexCount() const { return indexCount_; }
    unsigned GetVertexStart() const { return vertexStart_; }
    unsigned GetVertexCount() const { return vertexCount_; }
    float GetLodDistance() const { return lodDistance_; }
    /// True when there is nothing to draw.
    bool IsEmpty() const;

    /// CPU data for raycasts: positions (first vertex buffer that has them) and indices.
    void GetRawData(const unsigned char*& vertexData, unsigned& vertexSize, const unsigned char*& indexData,
        unsigned& indexSize, const std::vector<VertexElement>*& elements) const;
    void GetRawDataShared(std::shared_ptr<unsigned char[]>& vertexData, unsigned& vertexSize,
        std::shared_ptr<unsigned char[]>& indexData, unsigned& indexSize,
        const std::vector<VertexElement>*& elements) const;
    /// Overrides the CPU data used by raycasts (e.g. for CPU-only geometry).
    void SetRawVertexData(std::shared_ptr<unsigned char[]> data, const std::vector<VertexElement>& elements);
    void SetRawIndexData(std::shared_ptr<unsigned char[]> data, unsigned indexSize);

    /// Distance along the ray to the nearest triangle hit, or M_INFINITY; normal and UV of the hit
    /// when asked for (UV needs a first texture coordinate).
    float GetHitDistance(const Ray& ray, Vector3* outNormal = nullptr, Vector2* outUV = nullptr) const;
    /// Every triangle the ray passes, in no order, telling front faces (clockwise seen from outside) from back faces.
    void GetRayHits(const Ray& ray, std::vector<GeometryRayHit>& hits) const;
    /// Whether the ray hits any triangle within the distance.
    bool IsInside(const Ray& ray) const;

private:
    float HitDistance(const Ray& ray, std::vector<GeometryRayHit>* allHits, Vector3* outNormal, Vector2* outUV) const;
    unsigned GetBufferPointers(VertexBuffer** buffers) const;

    std::vector<SharedPtr<VertexBuffer>> vertexBuffers_;
    SharedPtr<IndexBuffer> indexBuffer_;
    PrimitiveType primitiveType_{TRIANGLE_LIST};
    unsigned indexStart_{};
    unsigned indexCount_{};
    unsigned vertexStart_{};
    unsigned vertexCount_{};
    float lodDistance_{};
    std::shared_ptr<unsigned char[]> rawVertexData_;
    std::shared_ptr<unsigned char[]> rawIndexData_;
    std::vector<VertexElement> rawElements_;
    unsigned rawVertexSize_{};
    unsigned rawIndexSize_{};
};

}
