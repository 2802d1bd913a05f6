/*
 * Fills a buffer's CPU copy and its GL object from the same source data, for vertex and index
 * buffers alike. Either side may be absent: the copy is written when there is a shadow, the upload
 * happens when there is a GL name, and the call succeeds even with neither.
 */
#include "engine/graphics/GPUBufferData.h"

#include "engine/io/Log.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <cstring>

namespace Urho3D
{

std::shared_ptr<unsigned char[]> GPUBufferData::MakeShadow(bool shadowed, unsigned count, unsigned elementSize)
{
    if (!shadowed || !count || !elementSize)
        return nullptr;
    return std::shared_ptr<unsigned char[]>(new unsigned char[static_cast<size_t>(count) * elementSize]());
}

bool GPUBufferData::CanTake(const void* data) const
{
    if (!data)
    {
        URHO3D_LOGERRORF("Null pointer for %s buffer data", kind_);
        return false;
    }
    if (!elementSize_)
    {
        URHO3D_LOGERROR(noLayoutError_);
        return false;
    }
    return true;
}

bool GPUBufferData::SetData(const void* data) const
{
    if (!CanTake(data))
        return false;
    const size_t bytes = static_cast<size_t>(count_) * elementSize_;
    // The caller may pass the shadow itself to upload it, and copying it onto itself is skipped.
    if (shadow_ && data != shadow_)
        std::memcpy(shadow_, data, bytes);
    if (object_)
        Upload(data);
    return true;
}

bool GPUBufferData::SetDataRange(const void* data, unsigned start, unsigned count, bool discard) const
{
    if (!CanTake(data))
        return false;
    // Subtracting avoids the overflow that start + count could have: of 100 elements, start 90
    // with count 20 fails because only 10 remain.
    if (start > count_ || count > count_ - start)
    {
        URHO3D_LOGERRORF("Illegal range for setting new %s buffer data", kind_);
        return false;
    }
    if (!count)
        return true;
    const size_t offset = static_cast<size_t>(start) * elementSize_;
    const size_t bytes = static_cast<size_t>(count) * elementSize_;
    if (shadow_ && shadow_ + offset != data)
        std::memcpy(shadow_ + offset, data, bytes);
    if (object_)
    {
        // Discarding gives the buffer new storage, so the driver need not wait for draws still
        // reading the old; contents outside the range become undefined.
        if (discard)
            Upload(nullptr);
        else
            glBindBuffer(target_, object_);
        glBufferSubData(target_, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
    }
    return true;
}

void GPUBufferData::Upload(const void* data) const
{
    // An element array binding belongs to the vertex array object; Graphics rebinds it for each draw.
    glBindBuffer(target_, object_);
    glBufferData(target_, static_cast<GLsizeiptr>(count_) * elementSize_, data,
        dynamic_ ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
}

}
