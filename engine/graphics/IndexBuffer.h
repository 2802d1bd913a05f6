#pragma once

#include "engine/core/Object.h"
#include "engine/graphics/GPUObject.h"

#include <memory>

namespace Urho3D
{

struct GPUBufferData;

/// 16- or 32-bit index data with a CPU copy and, when there is a graphics subsystem, a GL buffer.
class IndexBuffer : public Object, public GPUObject
{
    URHO3D_OBJECT(IndexBuffer, Object);

public:
    explicit IndexBuffer(Context* context, bool forceHeadless = false);
    ~IndexBuffer() override;

    void Release() override;

    void SetShadowed(bool enable);
    bool SetSize(unsigned indexCount, bool largeIndices, bool dynamic = false);
    bool SetData(const void* data);
    bool SetDataRange(const void* data, unsigned start, unsigned count, bool discard = false);

    /// Smallest and largest vertex index used in a range; false when the range is outside the buffer
    /// or there is no CPU copy.
    bool GetUsedVertexRange(unsigned start, unsigned count, unsigned& minVertex, unsigned& vertexCount) const;

    bool IsShadowed() const { return shadowed_; }
    bool IsDynamic() const { return dynamic_; }
    unsigned GetIndexCount() const { return indexCount_; }
    /// 2 or 4.
    unsigned GetIndexSize() const { return indexSize_; }
    unsigned char* GetShadowData() const { return shadowData_.get(); }
    std::shared_ptr<unsigned char[]> GetShadowDataShared() const { return shadowData_; }

private:
    bool Create();
    GPUBufferData BufferData() const;

    std::shared_ptr<unsigned char[]> shadowData_;
    unsigned indexCount_{};
    unsigned indexSize_{};
    bool dynamic_{};
    bool shadowed_{};
};

}
