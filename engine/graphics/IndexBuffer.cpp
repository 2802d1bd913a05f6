#include "engine/graphics/IndexBuffer.h"

#include "engine/core/Context.h"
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
    if (!graphics_ || !graphics_->IsInitialized())
        enable = true;
    if (enable == shadowed_)
        return;
    shadowed_ = enable;
    if (enable && indexCount_ && indexSize_)
        shadowData_.reset(new unsigned char[static_cast<size_t>(indexCount_) * indexSize_]());
    else if (!enable)
        shadowData_.reset();
}

bool IndexBuffer::SetSize(unsigned indexCount, bool largeIndices, bool dynamic)
{
    indexCount_ = indexCount;
    indexSize_ = largeIndices ? 4 : 2;
    dynamic_ = dynamic;
    if (shadowed_ && indexCount_)
        shadowData_.reset(new unsigned char[static_cast<size_t>(indexCount_) * indexSize_]());
    else
        shadowData_.reset();
    return Create();
}

bool IndexBuffer::SetData(const void* data)
{
    if (!data)
    {
        URHO3D_LOGERROR("Null pointer for index buffer data");
        return false;
    }
    if (!indexSize_)
    {
        URHO3D_LOGERROR("Index size not defined, can not set index buffer data");
        return false;
    }
    const size_t bytes = static_cast<size_t>(indexCount_) * indexSize_;
    if (shadowData_ && data != shadowData_.get())
        std::memcpy(shadowData_.get(), data, bytes);
    if (object_)
    {
        // The element array binding belongs to the vertex array object; Graphics rebinds it for each draw.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, object_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data,
            dynamic_ ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    }
    return true;
}

bool IndexBuffer::SetDataRange(const void* data, unsigned start, unsigned count, bool discard)
{
    if (start == 0 && count == indexCount_)
        return SetData(data);
    if (!data)
    {
        URHO3D_LOGERROR("Null pointer for index buffer data");
        return false;
    }
    if (!indexSize_)
    {
        URHO3D_LOGERROR("Index size not defined, can not set index buffer data");
        return false;
    }
    if (start > indexCount_ || count > indexCount_ - start)
    {
        URHO3D_LOGERROR("Illegal range for setting new index buffer data");
        return false;
    }
    if (!count)
        return true;
    const size_t offset = static_cast<size_t>(start) * indexSize_;
    const size_t bytes = static_cast<size_t>(count) * indexSize_;
    if (shadowData_ && shadowData_.get() + offset != data)
        std::memcpy(shadowData_.get() + offset, data, bytes);
    if (object_)
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, object_);
        if (discard)
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount_) * indexSize_, nullptr,
                dynamic_ ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
    }
    return true;
}

bool IndexBuffer::GetUsedVertexRange(unsigned start, unsigned count, unsigned& minVertex, unsigned& vertexCount) const
{
    if (!shadowData_)
        return false;
    if (start > indexCount_ || count > indexCount_ - start)
    {
        URHO3D_LOGERROR("Illegal index range for querying used vertices");
        return false;
    }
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
    if (!graphics || !graphics->IsInitialized())
        return true;
    if (!object_)
        glGenBuffers(1, &object_);
    if (!object_)
    {
        URHO3D_LOGERROR("Failed to create index buffer");
        return false;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, object_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount_) * indexSize_, shadowData_.get(),
        dynamic_ ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    return true;
}

}
