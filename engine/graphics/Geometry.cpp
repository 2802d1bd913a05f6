/*
 * Holds the vertex streams, index buffer and draw range of one draw call, and tests rays against
 * the same triangles on the CPU. The setters check and store; Draw and DrawInstanced then hand
 * buffers and ranges to Graphics, which must have its shaders set beforehand. Ray queries end in
 * HitDistance, which takes its bytes from GetRawDataShared, where raw data set on the object comes
 * before the shadow copies of the buffers. Drawing and ray tests read the range stored by
 * SetDrawRange, so buffers are set first and the range afterwards.
 */
#include "engine/graphics/Geometry.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/IndexBuffer.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/io/Log.h"
#include "engine/math/MathDefs.h"

#include <cstring>

namespace Urho3D
{

Geometry::Geometry(Context* context) : Object(context)
{
    SetNumVertexBuffers(1);
}

Geometry::~Geometry() = default;

bool Geometry::SetNumVertexBuffers(unsigned num)
{
    // A count equal to MAX_VERTEX_STREAMS is refused too, which leaves DrawInstanced a slot for
    // the instance buffer. On failure the streams stay as they were. Growing the list adds empty
    // slots, and shrinking it drops the last ones.
    if (num >= MAX_VERTEX_STREAMS)
    {
        URHO3D_LOGERROR("Too many vertex streams");
        return false;
    }
    vertexBuffers_.resize(num);
    return true;
}

bool Geometry::SetVertexBuffer(unsigned index, VertexBuffer* buffer)
{
    if (index >= vertexBuffers_.size())
    {
        URHO3D_LOGERROR("Stream index out of bounds");
        return false;
    }
    vertexBuffers_[index] = buffer;
    return true;
}

void Geometry::SetIndexBuffer(IndexBuffer* buffer)
{
    indexBuffer_ = buffer;
}

bool Geometry::SetDrawRange(PrimitiveType type, unsigned indexStart, unsigned indexCount, bool getUsedVertexRange)
{
    if (!indexBuffer_ && !rawIndexData_)
    {
        URHO3D_LOGERROR("Null index buffer and no raw index data, can not define indexed draw range");
        return false;
    }
    // The second test subtracts rather than adding start and count, because the sum can wrap
    // round; the first test keeps the subtraction from going below zero. With 100 indices, start
    // 90 and count 20, 20 is more than the 10 left, and the call fails before a member changes.
    if (indexBuffer_ && (indexStart > indexBuffer_->GetIndexCount() || indexCount > indexBuffer_->GetIndexCount() - indexStart))
    {
        URHO3D_LOGERROR("Illegal draw range " + String(indexStart) + " to " + String(indexStart + indexCount - 1) +
            ", index buffer has " + String(indexBuffer_->GetIndexCount()) + " indices");
        return false;
    }
    primitiveType_ = type;
    indexStart_ = indexStart;
    indexCount_ = indexCount;
    // When getUsedVertexRange is false and the index count is not zero, neither branch runs and
    // the vertex range keeps its old values.
    if (indexCount && getUsedVertexRange)
    {
        // GetUsedVertexRange writes the range straight into the members. If it fails, or there is
        // only raw index data, the range becomes the whole of stream 0, or empty without that
        // stream.
        if (!indexBuffer_ || !indexBuffer_->GetUsedVertexRange(indexStart_, indexCount_, vertexStart_, vertexCount_))
        {
            VertexBuffer* first = GetVertexBuffer(0);
            vertexStart_ = 0;
            vertexCount_ = first ? first->GetVertexCount() : 0;
        }
    }
    else if (!indexCount)
    {
        vertexStart_ = 0;
        vertexCount_ = 0;
    }
    return true;
}

bool Geometry::SetDrawRange(PrimitiveType type, unsigned indexStart, unsigned indexCount, unsigned vertexStart,
    unsigned vertexCount, bool checkIllegal)
{
    if (indexBuffer_)
    {
        if (checkIllegal &&
            (indexStart > indexBuffer_->GetIndexCount() || indexCount > indexBuffer_->GetIndexCount() - indexStart))
        {
            URHO3D_LOGERROR("Illegal draw range " + String(indexStart) + " to " + String(indexStart + indexCount - 1) +
                ", index buffer has " + String(indexBuffer_->GetIndexCount()) + " indices");
            return false;
        }
    }
    else
    {
        // Without an index buffer the index range is dropped, which later makes Draw take its
        // non-indexed path with the vertex range given here.
        indexStart = 0;
        indexCount = 0;
    }
    primitiveType_ = type;
    indexStart_ = indexStart;
    indexCount_ = indexCount;
    vertexStart_ = vertexStart;
    vertexCount_ = vertexCount;
    return true;
}

void Geometry::SetLodDistance(float distance)
{
    lodDistance_ = distance < 0.0f ? 0.0f : distance;
}

void Geometry::Draw(Graphics* graphics)
{
    if (!graphics)
        return;
    VertexBuffer* buffers[MAX_VERTEX_STREAMS];
    const unsigned count = GetBufferPointers(buffers);
    // An index count of zero leads to the non-indexed draw even when an index buffer is set, and
    // two zero counts draw nothing.
    if (indexBuffer_ && indexCount_ > 0)
    {
        graphics->SetIndexBuffer(indexBuffer_);
        graphics->SetVertexBuffers(buffers, count);
        graphics->Draw(primitiveType_, indexStart_, indexCount_, vertexStart_, vertexCount_);
    }
    else if (vertexCount_ > 0)
    {
        graphics->SetVertexBuffers(buffers, count);
        graphics->Draw(primitiveType_, vertexStart_, vertexCount_);
    }
}

void Geometry::DrawInstanced(Graphics* graphics, VertexBuffer* instanceBuffer, unsigned instanceStart,
    unsigned instanceCount)
{
    if (!graphics || !instanceBuffer || !indexBuffer_ || !indexCount_ || !instanceCount)
        return;
    // The instance buffer goes after the geometry's own streams. instanceStart is passed with the
    // buffers, not with the draw call, because Graphics adds it to the byte offsets of the
    // per-instance elements.
    VertexBuffer* buffers[MAX_VERTEX_STREAMS + 1];
    unsigned count = GetBufferPointers(buffers);
    if (count >= MAX_VERTEX_STREAMS)
        return;
    buffers[count++] = instanceBuffer;
    graphics->SetIndexBuffer(indexBuffer_);
    graphics->SetVertexBuffers(buffers, count, instanceStart);
    graphics->DrawInstanced(primitiveType_, indexStart_, indexCount_, vertexStart_, vertexCount_, instanceCount);
}

// Null slots are copied and counted too; Graphics skips them when it sets up the attributes. The
// array passed in must have room for MAX_VERTEX_STREAMS pointers.
unsigned Geometry::GetBufferPointers(VertexBuffer** buffers) const
{
    unsigned count = 0;
    for (const SharedPtr<VertexBuffer>& buffer : vertexBuffers_)
    {
        if (count < MAX_VERTEX_STREAMS)
            buffers[count++] = buffer;
    }
    return count;
}

VertexBuffer* Geometry::GetVertexBuffer(unsigned index) const
{
    return index < vertexBuffers_.size() ? vertexBuffers_[index].Get() : nullptr;
}

bool Geometry::IsEmpty() const
{
    return indexCount_ == 0 && vertexCount_ == 0;
}

void Geometry::GetRawData(const unsigned char*& vertexData, unsigned& vertexSize, const unsigned char*& indexData,
    unsigned& indexSize, const std::vector<VertexElement>*& elements) const
{
    std::shared_ptr<unsigned char[]> vertices;
    std::shared_ptr<unsigned char[]> indices;
    GetRawDataShared(vertices, vertexSize, indices, indexSize, elements);
    // The buffers (or the raw copies) own the data and outlive this call.
    vertexData = vertices.get();
    indexData = indices.get();
}

// Vertex and index data are chosen separately, so raw vertices can go with the indices of the
// buffer. The shared pointers keep the bytes alive after the call, but elements points into this
// object or a vertex buffer and lasts no longer than that list. Data that is not found leaves null
// and zero.
void Geometry::GetRawDataShared(std::shared_ptr<unsigned char[]>& vertexData, unsigned& vertexSize,
    std::shared_ptr<unsigned char[]>& indexData, unsigned& indexSize, const std::vector<VertexElement>*& elements) const
{
    vertexData.reset();
    indexData.reset();
    vertexSize = 0;
    indexSize = 0;
    elements = nullptr;

    if (rawVertexData_)
    {
        vertexData = rawVertexData_;
        vertexSize = rawVertexSize_;
        elements = &rawElements_;
    }
    else
    {
        for (const SharedPtr<VertexBuffer>& buffer : vertexBuffers_)
        {
            if (buffer && buffer->GetShadowData() && buffer->HasElement(SEM_POSITION))
            {
                vertexData = buffer->GetShadowDataShared();
                vertexSize = buffer->GetVertexSize();
                elements = &buffer->GetElements();
                break;
            }
        }
    }

    if (rawIndexData_)
    {
        indexData = rawIndexData_;
        indexSize = rawIndexSize_;
    }
    else if (indexBuffer_ && indexBuffer_->GetShadowData())
    {
        indexData = indexBuffer_->GetShadowDataShared();
        indexSize = indexBuffer_->GetIndexSize();
    }
}

void Geometry::SetRawVertexData(std::shared_ptr<unsigned char[]> data, const std::vector<VertexElement>& elements)
{
    // Null data makes GetRawDataShared fall back to the vertex buffers. UpdateOffsets works on the
    // stored copy of the elements, so the caller's list is not changed, and its result is the byte
    // size of one vertex.
    rawVertexData_ = std::move(data);
    rawElements_ = elements;
    rawVertexSize_ = VertexBuffer::UpdateOffsets(rawElements_);
}

void Geometry::SetRawIndexData(std::shared_ptr<unsigned char[]> data, unsigned indexSize)
{
    rawIndexData_ = std::move(data);
    rawIndexSize_ = indexSize;
}

namespace
{

Vector3 ReadVector3(const unsigned char* data)
{
    // memcpy is used because the bytes of a vertex need not be aligned for a float.
    float v[3];
    std::memcpy(v, data, sizeof(v));
    return Vector3(v[0], v[1], v[2]);
}

Vector2 ReadVector2(const unsigned char* data)
{
    float v[2];
    std::memcpy(v, data, sizeof(v));
    return Vector2(v[0], v[1]);
}

unsigned ReadIndex(const unsigned char* data, unsigned indexSize, unsigned i)
{
    if (indexSize == 4)
    {
        unsigned index;
        std::memcpy(&index, data + static_cast<size_t>(i) * 4, 4);
        return index;
    }
    unsigned short index;
    std::memcpy(&index, data + static_cast<size_t>(i) * 2, 2);
    return index;
}

}

float Geometry::GetHitDistance(const Ray& ray, Vector3* outNormal, Vector2* outUV) const
{
    return HitDistance(ray, nullptr, outNormal, outUV);
}

void Geometry::GetRayHits(const Ray& ray, std::vector<GeometryRayHit>& hits) const
{
    // Hits are added behind what the vector already holds; it is not cleared here.
    HitDistance(ray, &hits, nullptr, nullptr);
}

// One pass over the triangles serves both queries: allHits collects each triangle hit, while the
// nearest one is kept for the return value, normal and UV. On a miss outNormal and outUV are left
// untouched.
float Geometry::HitDistance(const Ray& ray, std::vector<GeometryRayHit>* allHits, Vector3* outNormal, Vector2* outUV) const
{
    std::shared_ptr<unsigned char[]> vertexData;
    std::shared_ptr<unsigned char[]> indexData;
    unsigned vertexSize;
    unsigned indexSize;
    const std::vector<VertexElement>* elements;
    GetRawDataShared(vertexData, vertexSize, indexData, indexSize, elements);
    if (!vertexData || !elements || !vertexSize)
        return M_INFINITY;
    // Triangle lists only: other primitive types have no surface to hit.
    if (primitiveType_ != TRIANGLE_LIST)
        return M_INFINITY;

    unsigned positionOffset = M_MAX_UNSIGNED;
    unsigned uvOffset = M_MAX_UNSIGNED;
    // The types must match exactly: positions not stored as three floats make the geometry
    // impossible to hit, while a different texture coordinate type just means that no UV is worked
    // out.
    for (const VertexElement& element : *elements)
    {
        if (element.semantic_ == SEM_POSITION && element.index_ == 0 && element.type_ == TYPE_VECTOR3)
            positionOffset = element.offset_;
        else if (element.semantic_ == SEM_TEXCOORD && element.index_ == 0 && element.type_ == TYPE_VECTOR2)
            uvOffset = element.offset_;
    }
    if (positionOffset == M_MAX_UNSIGNED)
        return M_INFINITY;

    // Vertex count of the buffer the data came from bounds the indices that may be read.
    unsigned vertexLimit = M_MAX_UNSIGNED;
    if (!rawVertexData_)
    {
        // The source buffer is recognised by comparing data pointers, since GetRawDataShared does
        // not say which one it picked.
        for (const SharedPtr<VertexBuffer>& buffer : vertexBuffers_)
        {
            if (buffer && buffer->GetShadowDataShared() == vertexData)
            {
                vertexLimit = buffer->GetVertexCount();
                break;
            }
        }
    }

    float nearest = M_INFINITY;
    unsigned hitIndices[3] = {};
    Vector3 hitBary;
    Vector3 hitNormal;

    auto testTriangle = [&](unsigned a, unsigned b, unsigned c) {
        if (a >= vertexLimit || b >= vertexLimit || c >= vertexLimit)
            return;
        const Vector3 v0 = ReadVector3(vertexData.get() + static_cast<size_t>(a) * vertexSize + positionOffset);
        const Vector3 v1 = ReadVector3(vertexData.get() + static_cast<size_t>(b) * vertexSize + positionOffset);
        const Vector3 v2 = ReadVector3(vertexData.get() + static_cast<size_t>(c) * vertexSize + positionOffset);
        Vector3 normal;
        Vector3 bary;
        const float distance = ray.HitDistance(v0, v1, v2, &normal, &bary);
        if (allHits && distance < M_INFINITY)
        {
            GeometryRayHit hit;
            hit.distance_ = distance;
            // The cross product of the edges points out of a front face (clockwise seen from outside).
            hit.front_ = ray.direction_.DotProduct(normal) < 0.0f;
            hit.normal_ = normal.Normalized();
            if (uvOffset != M_MAX_UNSIGNED)
            {
                const Vector2 t0 = ReadVector2(vertexData.get() + static_cast<size_t>(a) * vertexSize + uvOffset);
                const Vector2 t1 = ReadVector2(vertexData.get() + static_cast<size_t>(b) * vertexSize + uvOffset);
                const Vector2 t2 = ReadVector2(vertexData.get() + static_cast<size_t>(c) * vertexSize + uvOffset);
                // The barycentric weights mix the corner values: with weights 0.5, 0.25 and 0.25
                // and U values 0, 1 and 0 the hit has U 0.25.
                hit.uv_ = t0 * bary.x_ + t1 * bary.y_ + t2 * bary.z_;
            }
            allHits->push_back(hit);
        }
        // The test is strict, so of two triangles at the same distance the first one in the range
        // is kept.
        if (distance < nearest)
        {
            nearest = distance;
            hitIndices[0] = a;
            hitIndices[1] = b;
            hitIndices[2] = c;
            hitBary = bary;
            hitNormal = normal;
        }
    };

    if (indexData && indexCount_)
    {
        // i + 2 must lie inside the range, so one or two left-over indices are ignored: a start of
        // 0 and a count of 8 test the triangles at 0 and 3.
        for (unsigned i = indexStart_; i + 2 < indexStart_ + indexCount_; i += 3)
            testTriangle(ReadIndex(indexData.get(), indexSize, i), ReadIndex(indexData.get(), indexSize, i + 1),
                ReadIndex(indexData.get(), indexSize, i + 2));
    }
    else
    {
        for (unsigned i = vertexStart_; i + 2 < vertexStart_ + vertexCount_; i += 3)
            testTriangle(i, i + 1, i + 2);
    }

    if (nearest < M_INFINITY)
    {
        if (outNormal)
            *outNormal = hitNormal.Normalized();
        if (outUV)
        {
            if (uvOffset != M_MAX_UNSIGNED)
            {
                const Vector2 t0 = ReadVector2(vertexData.get() + static_cast<size_t>(hitIndices[0]) * vertexSize + uvOffset);
                const Vector2 t1 = ReadVector2(vertexData.get() + static_cast<size_t>(hitIndices[1]) * vertexSize + uvOffset);
                const Vector2 t2 = ReadVector2(vertexData.get() + static_cast<size_t>(hitIndices[2]) * vertexSize + uvOffset);
                *outUV = t0 * hitBary.x_ + t1 * hitBary.y_ + t2 * hitBary.z_;
            }
            else
                *outUV = Vector2::ZERO;
        }
    }
    return nearest;
}

bool Geometry::IsInside(const Ray& ray) const
{
    return GetHitDistance(ray) < M_INFINITY;
}

}
