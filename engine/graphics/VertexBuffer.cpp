#include "engine/graphics/VertexBuffer.h"

#include "engine/core/Context.h"
#include "engine/graphics/Graphics.h"
#include "engine/io/Log.h"
#include "engine/math/MathDefs.h"

#include <epoxy/gl.h>

#include <cstring>

namespace Urho3D
{

VertexBuffer::VertexBuffer(Context* context, bool forceHeadless)
    : Object(context), GPUObject(forceHeadless ? nullptr : context->GetSubsystem<Graphics>())
{
    shadowed_ = !graphics_ || !graphics_->IsInitialized();
}

VertexBuffer::~VertexBuffer()
{
    Release();
}

void VertexBuffer::Release()
{
    if (object_)
    {
        if (Graphics* graphics = graphics_.Get(); graphics && graphics->IsInitialized())
        {
            graphics->SetVertexBuffer(nullptr);
            glDeleteBuffers(1, &object_);
        }
        object_ = 0;
    }
}

void VertexBuffer::SetShadowed(bool enable)
{
    // Without a device the CPU copy is the only copy.
    if (!graphics_ || !graphics_->IsInitialized())
        enable = true;
    if (enable == shadowed_)
        return;
    shadowed_ = enable;
    if (enable && vertexCount_ && vertexSize_)
        shadowData_.reset(new unsigned char[static_cast<size_t>(vertexCount_) * vertexSize_]());
    else if (!enable)
        shadowData_.reset();
}

bool VertexBuffer::SetSize(unsigned vertexCount, unsigned elementMask, bool dynamic)
{
    return SetSize(vertexCount, GetElements(elementMask), dynamic);
}

bool VertexBuffer::SetSize(unsigned vertexCount, const std::vector<VertexElement>& elements, bool dynamic)
{
    vertexCount_ = vertexCount;
    elements_ = elements;
    dynamic_ = dynamic;
    vertexSize_ = UpdateOffsets(elements_);
    elementMask_ = 0;
    for (const VertexElement& element : elements_)
    {
        for (unsigned i = 0; i < MAX_LEGACY_VERTEX_ELEMENTS; ++i)
        {
            const VertexElement& legacy = LEGACY_VERTEXELEMENTS[i];
            if (element.type_ == legacy.type_ && element.semantic_ == legacy.semantic_ && element.index_ == legacy.index_)
                elementMask_ |= 1u << i;
        }
    }
    if (shadowed_ && vertexCount_ && vertexSize_)
        shadowData_.reset(new unsigned char[static_cast<size_t>(vertexCount_) * vertexSize_]());
    else
        shadowData_.reset();
    return Create();
}

bool VertexBuffer::SetData(const void* data)
{
    if (!data)
    {
        URHO3D_LOGERROR("Null pointer for vertex buffer data");
        return false;
    }
    if (!vertexSize_)
    {
        URHO3D_LOGERROR("Vertex elements not defined, can not set vertex buffer data");
        return false;
    }
    const size_t bytes = static_cast<size_t>(vertexCount_) * vertexSize_;
    if (shadowData_ && data != shadowData_.get())
        std::memcpy(shadowData_.get(), data, bytes);
    if (object_)
    {
        glBindBuffer(GL_ARRAY_BUFFER, object_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, dynamic_ ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    }
    dataPending_ = false;
    return true;
}

bool VertexBuffer::SetDataRange(const void* data, unsigned start, unsigned count, bool discard)
{
    if (start == 0 && count == vertexCount_)
        return SetData(data);
    if (!data)
    {
        URHO3D_LOGERROR("Null pointer for vertex buffer data");
        return false;
    }
    if (!vertexSize_)
    {
        URHO3D_LOGERROR("Vertex elements not defined, can not set vertex buffer data");
        return false;
    }
    if (start > vertexCount_ || count > vertexCount_ - start)
    {
        URHO3D_LOGERROR("Illegal range for setting new vertex buffer data");
        return false;
    }
    if (!count)
        return true;
    const size_t offset = static_cast<size_t>(start) * vertexSize_;
    const size_t bytes = static_cast<size_t>(count) * vertexSize_;
    if (shadowData_ && shadowData_.get() + offset != data)
        std::memcpy(shadowData_.get() + offset, data, bytes);
    if (object_)
    {
        glBindBuffer(GL_ARRAY_BUFFER, object_);
        if (discard)
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount_) * vertexSize_, nullptr,
                dynamic_ ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
    }
    return true;
}

const VertexElement* VertexBuffer::GetElement(VertexElementSemantic semantic, unsigned char index) const
{
    for (const VertexElement& element : elements_)
    {
        if (element.semantic_ == semantic && element.index_ == index)
            return &element;
    }
    return nullptr;
}

unsigned VertexBuffer::GetElementOffset(VertexElementSemantic semantic, unsigned char index) const
{
    const VertexElement* element = GetElement(semantic, index);
    return element ? element->offset_ : M_MAX_UNSIGNED;
}

std::vector<VertexElement> VertexBuffer::GetElements(unsigned elementMask)
{
    std::vector<VertexElement> result;
    for (unsigned i = 0; i < MAX_LEGACY_VERTEX_ELEMENTS; ++i)
    {
        if (elementMask & (1u << i))
            result.push_back(LEGACY_VERTEXELEMENTS[i]);
    }
    return result;
}

unsigned VertexBuffer::UpdateOffsets(std::vector<VertexElement>& elements)
{
    unsigned offset = 0;
    for (VertexElement& element : elements)
    {
        element.offset_ = offset;
        offset += ELEMENT_TYPESIZES[element.type_];
    }
    return offset;
}

unsigned VertexBuffer::GetVertexSize(const std::vector<VertexElement>& elements)
{
    unsigned size = 0;
    for (const VertexElement& element : elements)
        size += ELEMENT_TYPESIZES[element.type_];
    return size;
}

unsigned VertexBuffer::GetVertexSize(unsigned elementMask)
{
    unsigned size = 0;
    for (unsigned i = 0; i < MAX_LEGACY_VERTEX_ELEMENTS; ++i)
    {
        if (elementMask & (1u << i))
            size += ELEMENT_TYPESIZES[LEGACY_VERTEXELEMENTS[i].type_];
    }
    return size;
}

bool VertexBuffer::Create()
{
    if (!vertexCount_ || elements_.empty())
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
        URHO3D_LOGERROR("Failed to create vertex buffer");
        return false;
    }
    // The buffer's layout changes, so any draw setup that used it must be redone.
    graphics->SetVertexBuffer(nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, object_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount_) * vertexSize_, shadowData_.get(),
        dynamic_ ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    return true;
}

}
