/*
 * Stores vertices as an optional CPU copy and, once a graphics device is initialized, as a GL
 * buffer object. SetSize records the layout, derives offsets, vertex size and legacy mask, makes
 * the shadow copy and then calls Create, which makes the GL object and uploads to it. It has to
 * come before SetData, since the byte counts rest on that size. The data calls go through a
 * short-lived GPUBufferData built from the current members. Without a device Create makes no GL
 * object and the CPU copy carries the data.
 */
#include "engine/graphics/VertexBuffer.h"

#include "engine/core/Context.h"
#include "engine/graphics/GPUBufferData.h"
#include "engine/graphics/Graphics.h"
#include "engine/io/Log.h"
#include "engine/math/MathDefs.h"

#include <epoxy/gl.h>

namespace Urho3D
{

VertexBuffer::VertexBuffer(Context* context, bool forceHeadless)
    : Object(context), GPUObject(forceHeadless ? nullptr : context->GetSubsystem<Graphics>())
{
    // A buffer forced headless has a null graphics_, so it starts shadowed just like one made
    // before the device is ready.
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
        // No GL call is made without a live device; the handle is then just set to 0, which also
        // makes a second Release do nothing.
        if (Graphics* graphics = graphics_.Get(); graphics && graphics->IsInitialized())
        {
            // Graphics must not go on treating this buffer as current once its handle is deleted.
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
    shadowData_ = GPUBufferData::MakeShadow(shadowed_, vertexCount_, vertexSize_);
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
    // Offsets are written to the member copy, not to the caller's vector. A TYPE_VECTOR3 followed
    // by a TYPE_VECTOR2 gets offsets 0 and 12 and a vertex size of 20.
    vertexSize_ = UpdateOffsets(elements_);
    elementMask_ = 0;
    for (const VertexElement& element : elements_)
    {
        for (unsigned i = 0; i < MAX_LEGACY_VERTEX_ELEMENTS; ++i)
        {
            const VertexElement& legacy = LEGACY_VERTEXELEMENTS[i];
            // Bit i stands for legacy element i, the reverse of GetElements(mask). An element
            // without a legacy match sets no bit, so the mask may describe less than elements_.
            if (element.type_ == legacy.type_ && element.semantic_ == legacy.semantic_ && element.index_ == legacy.index_)
                elementMask_ |= 1u << i;
        }
    }
    // The shadow copy must be remade first because Create hands it to the upload.
    shadowData_ = GPUBufferData::MakeShadow(shadowed_, vertexCount_, vertexSize_);
    return Create();
}

bool VertexBuffer::SetData(const void* data)
{
    if (!BufferData().SetData(data))
        return false;
    dataPending_ = false;
    return true;
}

bool VertexBuffer::SetDataRange(const void* data, unsigned start, unsigned count, bool discard)
{
    // A range covering the whole buffer goes through SetData so that dataPending_ is cleared too;
    // discard has no effect on that path.
    if (start == 0 && count == vertexCount_)
        return SetData(data);
    return BufferData().SetDataRange(data, start, count, discard);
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
    // Zero vertices or no elements is a valid state, not an error: the GL object is freed and the
    // call reports success.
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
    BufferData().Upload(shadowData_.get());
    return true;
}

// The result holds raw pointers and sizes taken from the members, so it is built for each call and
// must not be kept across SetSize or Release.
GPUBufferData VertexBuffer::BufferData() const
{
    return {GL_ARRAY_BUFFER, object_, shadowData_.get(), vertexCount_, vertexSize_, dynamic_, "vertex",
        "Vertex elements not defined, can not set vertex buffer data"};
}

}
