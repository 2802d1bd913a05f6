/*
 * Manages an OpenGL element array buffer together with an optional copy of the indices in main
 * memory, the shadow. SetSize fixes the count and index width and creates the buffer, so it comes
 * before the data calls, which go through a short-lived GPUBufferData built from the current
 * fields. Without an initialised Graphics the shadow is forced on and no GL object is made.
 */
#include "engine/graphics/IndexBuffer.h"

#include "engine/core/Context.h"
#include "engine/graphics/GPUBufferData.h"
#include "engine/graphics/Graphics.h"
#include "engine/io/Log.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace Urho3D
{

IndexBuffer::IndexBuffer(Context* context, bool forceHeadless)
    : Object(context), GPUObject(forceHeadless ? nullptr : context->GetSubsystem<Graphics>())
{
    shadowed_ = !graphics_ || !graphics_->IsInitialized();
}

IndexBuffer::~IndexBuffer()
{
    Release();
}

void IndexBuffer::Release()
{
    if (object_)
    {
        // Deleting needs a live Graphics; without one the name is simply forgotten. The buffer is
        // unbound first so that Graphics doesn't keep pointing at an object that is going away.
        if (Graphics* graphics = graphics_.Get(); graphics && graphics->IsInitialized())
        {
            if (graphics->GetIndexBuffer() == this)
                graphics->SetIndexBuffer(nullptr);
            glDeleteBuffers(1, &object_);
        }
        object_ = 0;
    }
}

void IndexBuffer::SetShadowed(bool enable)
{
    // Without a GPU buffer the shadow is the only place for the indices, so it can't be switched
    // off.
    if (!graphics_ || !graphics_->IsInitialized())
        enable = true;
    if (enable == shadowed_)
        return;
    shadowed_ = enable;
    // Only the count and index size are passed, not earlier contents, so set the data again after
    // switching the shadow on.
    shadowData_ = GPUBufferData::MakeShadow(shadowed_, indexCount_, indexSize_);
}

bool IndexBuffer::SetSize(unsigned indexCount, bool largeIndices, bool dynamic)
{
    indexCount_ = indexCount;
    indexSize_ = largeIndices ? 4 : 2;
    dynamic_ = dynamic;
    // Must precede Create, which uploads from this pointer.
    shadowData_ = GPUBufferData::MakeShadow(shadowed_, indexCount_, indexSize_);
    return Create();
}

bool IndexBuffer::SetData(const void* data)
{
    return BufferData().SetData(data);
}

bool IndexBuffer::SetDataRange(const void* data, unsigned start, unsigned count, bool discard)
{
    // A range covering the whole buffer takes the full path, where discard plays no part.
    if (start == 0 && count == indexCount_)
        return SetData(data);
    return BufferData().SetDataRange(data, start, count, discard);
}

bool IndexBuffer::GetUsedVertexRange(unsigned start, unsigned count, unsigned& minVertex, unsigned& vertexCount) const
{
    if (!shadowData_)
        return false;
    // Subtracting avoids the overflow that start + count could have. With 100 indices, start 90
    // and count 20 fail because 20 > 10.
    if (start > indexCount_ || count > indexCount_ - start)
    {
        URHO3D_LOGERROR("Illegal index range for querying used vertices");
        return false;
    }
    // Without this exit, the starting values below would wrap round to a vertex count of 2.
    if (!count)
    {
        minVertex = 0;
        vertexCount = 0;
        return true;
    }
    unsigned lowest = 0xffffffffu;
    unsigned highest = 0;
    for (unsigned i = start; i < start + count; ++i)
    {
        unsigned index;
        if (indexSize_ == 4)
            std::memcpy(&index, shadowData_.get() + static_cast<size_t>(i) * 4, 4);
        else
        {
            unsigned short shortIndex;
            std::memcpy(&shortIndex, shadowData_.get() + static_cast<size_t>(i) * 2, 2);
            index = shortIndex;
        }
        lowest = std::min(lowest, index);
        highest = std::max(highest, index);
    }
    minVertex = lowest;
    // This is the span, not the number of distinct vertices: indices 5, 9 and 7 give minVertex 5
    // and vertexCount 5.
    vertexCount = highest - lowest + 1;
    return true;
}

bool IndexBuffer::Create()
{
    if (!indexCount_)
    {
        Release();
        return true;
    }
    Graphics* graphics = graphics_.Get();
    // Counts as success, so callers work the same way headless.
    if (!graphics || !graphics->IsInitialized())
        return true;
    // An existing name is reused when the size changes.
    if (!object_)
        glGenBuffers(1, &object_);
    if (!object_)
    {
        URHO3D_LOGERROR("Failed to create index buffer");
        return false;
    }
    BufferData().Upload(shadowData_.get());
    return true;
}

GPUBufferData IndexBuffer::BufferData() const
{
    // Copies the name and a raw shadow pointer, so build it after glGenBuffers and don't keep it
    // across SetSize or Release.
    return {GL_ELEMENT_ARRAY_BUFFER, object_, shadowData_.get(), indexCount_, indexSize_, dynamic_, "index",
        "Index size not defined, can not set index buffer data"};
}

}
