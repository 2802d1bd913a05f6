#pragma once

#include "engine/core/Object.h"
#include "engine/graphics/GPUObject.h"
#include "engine/graphics/GraphicsDefs.h"

#include <memory>
#include <vector>

namespace Urho3D
{

struct GPUBufferData;

/// Vertex data with a CPU copy ("shadow data", always kept when there is no graphics subsystem) and
/// a GL buffer when there is one.
class VertexBuffer : public Object, public GPUObject
{
    URHO3D_OBJECT(VertexBuffer, Object);

public:
    /// forceHeadless keeps the buffer CPU-only even when a graphics subsystem exists.
    explicit VertexBuffer(Context* context, bool forceHeadless = false);
    ~VertexBuffer() override;

    void Release() override;

    /// Keeping a CPU copy; forced on without a graphics subsystem.
    void SetShadowed(bool enable);
    bool SetSize(unsigned vertexCount, unsigned elementMask, bool dynamic = false);
    bool SetSize(unsigned vertexCount, const std::vector<VertexElement>& elements, bool dynamic = false);
    /// Whole buffer; the data must hold GetVertexCount() * GetVertexSize() bytes.
    bool SetData(const void* data);
    bool SetDataRange(const void* data, unsigned start, unsigned count, bool discard = false);

    bool IsShadowed() const { return shadowed_; }
    bool IsDynamic() const { return dynamic_; }
    unsigned GetVertexCount() const { return vertexCount_; }
    unsigned GetVertexSize() const { return vertexSize_; }
    const std::vector<VertexElement>& GetElements() const { return elements_; }
    /// Null when there is no such element.
    const VertexElement* GetElement(VertexElementSemantic semantic, unsigned char index = 0) const;
    bool HasElement(VertexElementSemantic semantic, unsigned char index = 0) const
    {
        return GetElement(semantic, index) != nullptr;
    }
    /// Byte offset inside a vertex; M_MAX_UNSIGNED when there is no such element.
    unsigned GetElementOffset(VertexElementSemantic semantic, unsigned char index = 0) const;
    /// The legacy mask of the elements that match legacy elements.
    unsigned GetElementMask() const { return elementMask_; }
    unsigned char* GetShadowData() const { return shadowData_.get(); }
    std::shared_ptr<unsigned char[]> GetShadowDataShared() const { return shadowData_; }

    static std::vector<VertexElement> GetElements(unsigned elementMask);
    /// Fills in the offsets; returns the vertex size.
    static unsigned UpdateOffsets(std::vector<VertexElement>& elements);
    static unsigned GetVertexSize(const std::vector<VertexElement>& elements);
    static unsigned GetVertexSize(unsigned elementMask);

private:
    bool Create();
    GPUBufferData BufferData() const;

    std::shared_ptr<unsigned char[]> shadowData_;
    std::vector<VertexElement> elements_;
    unsigned vertexCount_{};
    unsigned vertexSize_{};
    unsigned elementMask_{};
    bool dynamic_{};
    bool shadowed_{};
};

}
