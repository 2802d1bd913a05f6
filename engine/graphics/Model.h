#pragma once

#include "engine/graphics/GraphicsDefs.h"
#include "engine/math/BoundingBox.h"
#include "engine/math/Matrix3x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/resource/Resource.h"

#include <vector>

namespace Urho3D
{

class Geometry;
class IndexBuffer;
class VertexBuffer;

static const unsigned char BONECOLLISION_NONE = 0x0;
static const unsigned char BONECOLLISION_SPHERE = 0x1;
static const unsigned char BONECOLLISION_BOX = 0x2;

/// One bone of a model's skeleton as stored in the file.
struct ModelBone
{
    String name_;
    StringHash nameHash_;
    unsigned parentIndex_{};
    Vector3 initialPosition_;
    Quaternion initialRotation_;
    Vector3 initialScale_{Vector3::ONE};
    Matrix3x4 offsetMatrix_;
    unsigned char collisionMask_{};
    float radius_{};
    BoundingBox boundingBox_;
};

/// Vertex morph data of one buffer: the vertices it moves and their deltas.
struct ModelMorphBuffer
{
    unsigned elementMask_{};
    unsigned vertexCount_{};
    /// Per vertex: index, then position, normal, tangent deltas as the mask says.
    std::vector<unsigned char> data_;
};

struct ModelMorph
{
    String name_;
    StringHash nameHash_;
    float weight_{};
    std::vector<std::pair<unsigned, ModelMorphBuffer>> buffers_;
};

/// A mesh in the engine's binary model format ("UMDL" with element masks, "UMD2" with element
/// lists): vertex and index buffers, geometries with LOD levels, morphs, skeleton, bounds. Loads
/// headless with CPU copies of all buffers.
class Model : public Resource
{
    URHO3D_OBJECT(Model, Resource);

public:
    explicit Model(Context* context);
    ~Model() override;

    bool BeginLoad(Deserializer& source) override;
    bool EndLoad() override;
    /// Writes "UMD2"; buffers need their CPU copies.
    bool Save(Serializer& dest) const override;

    void SetBoundingBox(const BoundingBox& box) { boundingBox_ = box; }
    /// Buffers referred to by geometries; also with morph ranges (start, count) per buffer.
    bool SetVertexBuffers(const std::vector<SharedPtr<VertexBuffer>>& buffers,
        const std::vector<unsigned>& morphRangeStarts = {}, const std::vector<unsigned>& morphRangeCounts = {});
    bool SetIndexBuffers(const std::vector<SharedPtr<IndexBuffer>>& buffers);
    void SetNumGeometries(unsigned num);
    bool SetNumGeometryLodLevels(unsigned index, unsigned num);
    bool SetGeometry(unsigned index, unsigned lodLevel, Geometry* geometry);
    bool SetGeometryCenter(unsigned index, const Vector3& center);
    void SetGeometryBoneMappings(const std::vector<std::vector<unsigned>>& mappings) { geometryBoneMappings_ = mappings; }
    void SetBones(const std::vector<ModelBone>& bones) { bones_ = bones; }
    void SetMorphs(const std::vector<ModelMorph>& morphs) { morphs_ = morphs; }
    /// A copy sharing nothing mutable with this model (buffers are duplicated).
    SharedPtr<Model> Clone(const String& cloneName = String::EMPTY) const;

    const BoundingBox& GetBoundingBox() const { return boundingBox_; }
    const std::vector<SharedPtr<VertexBuffer>>& GetVertexBuffers() const { return vertexBuffers_; }
    const std::vector<SharedPtr<IndexBuffer>>& GetIndexBuffers() const { return indexBuffers_; }
    unsigned GetNumGeometries() const { return static_cast<unsigned>(geometries_.size()); }
    unsigned GetNumGeometryLodLevels(unsigned index) const;
    const std::vector<std::vector<SharedPtr<Geometry>>>& GetGeometries() const { return geometries_; }
    /// Null when out of range; a LOD level past the last gives the last.
    Geometry* GetGeometry(unsigned index, unsigned lodLevel) const;
    const std::vector<Vector3>& GetGeometryCenters() const { return geometryCenters_; }
    const Vector3& GetGeometryCenter(unsigned index) const;
    const std::vector<std::vector<unsigned>>& GetGeometryBoneMappings() const { return geometryBoneMappings_; }
    const std::vector<ModelBone>& GetBones() const { return bones_; }
    const std::vector<ModelMorph>& GetMorphs() const { return morphs_; }
    unsigned GetNumMorphs() const { return static_cast<unsigned>(morphs_.size()); }
    unsigned GetMorphRangeStart(unsigned bufferIndex) const;
    unsigned GetMorphRangeCount(unsigned bufferIndex) const;

private:
    bool Fail(const String& message);
    /// Drops buffers, geometries, bones and morphs.
    void ClearData();

    BoundingBox boundingBox_;
    std::vector<SharedPtr<VertexBuffer>> vertexBuffers_;
    std::vector<SharedPtr<IndexBuffer>> indexBuffers_;
    std::vector<std::vector<SharedPtr<Geometry>>> geometries_;
    std::vector<std::vector<unsigned>> geometryBoneMappings_;
    std::vector<Vector3> geometryCenters_;
    std::vector<ModelBone> bones_;
    std::vector<ModelMorph> morphs_;
    std::vector<unsigned> morphRangeStarts_;
    std::vector<unsigned> morphRangeCounts_;
};

}
