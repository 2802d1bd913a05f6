/*
 * Turns the binary model format into live buffers, geometries, morphs and bones, and writes them
 * back. Loading runs in file order: buffers come first because geometries refer to them by index,
 * then morphs, bones, bounds and centres. A failure at any step empties the data and returns
 * false. Saving walks the same order and turns buffer pointers back into indices, so a field
 * changed in one must change in the other. Models can also be built by hand: size the geometry and
 * LOD arrays first, then fill their slots. Cloning duplicates the buffers and points the new
 * geometries at the duplicates.
 */
#include "engine/graphics/Model.h"

#include "engine/graphics/Geometry.h"
#include "engine/graphics/IndexBuffer.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/io/Deserializer.h"
#include "engine/io/Log.h"
#include "engine/io/Serializer.h"

#include <cstring>

namespace Urho3D
{

namespace
{

// Gives 0 when the position has reached or passed the size, so the unsigned subtraction can't
// wrap. BeginLoad holds counts and byte lengths from the file against this before it loops or
// allocates.
unsigned Remaining(Deserializer& source)
{
    return source.GetSize() > source.GetPosition() ? source.GetSize() - source.GetPosition() : 0;
}

/// Reads a sized buffer's content straight into its CPU copy, then hands that copy to the GPU.
template <class Buffer> void ReadBufferData(Deserializer& source, Buffer& buffer, unsigned bytes)
{
    // An empty buffer gets neither a read nor an upload.
    if (bytes)
    {
        // The destination is there only after SetShadowed(true) and SetSize, so BeginLoad calls
        // both first. The caller has also checked that this many bytes are left.
        source.Read(buffer.GetShadowData(), bytes);
        buffer.SetData(buffer.GetShadowData());
    }
}

/// Model buffers are kept from their CPU copies, so each must exist and keep one.
template <class Buffer> bool CheckModelBuffers(const std::vector<SharedPtr<Buffer>>& buffers, const char* kind)
{
    // An empty list passes. The first bad entry ends the check, and callers store nothing until it
    // has succeeded.
    for (const SharedPtr<Buffer>& buffer : buffers)
    {
        if (!buffer)
        {
            URHO3D_LOGERRORF("Null model %s buffers specified", kind);
            return false;
        }
        if (!buffer->IsShadowed())
        {
            URHO3D_LOGERRORF("Model %s buffers must be shadowed", kind);
            return false;
        }
    }
    return true;
}

}

Model::Model(Context* context) : Resource(context) {}

// Defined here because the header only forward-declares the buffer and geometry types, and
// releasing the shared pointers needs them complete.
Model::~Model() = default;

// Returns false so that BeginLoad can log, clean up and leave in a single return statement.
// Nothing half loaded stays behind; the bounding box is still the empty one set at the start,
// since it is read after the last possible failure.
bool Model::Fail(const String& message)
{
    URHO3D_LOGERROR("Failed to load model " + GetName() + ": " + message);
    ClearData();
    return false;
}

// Leaves the bounding box alone, so BeginLoad resets that separately.
void Model::ClearData()
{
    vertexBuffers_.clear();
    indexBuffers_.clear();
    geometries_.clear();
    geometryBoneMappings_.clear();
    geometryCenters_.clear();
    bones_.clear();
    morphs_.clear();
    morphRangeStarts_.clear();
    morphRangeCounts_.clear();
}

bool Model::BeginLoad(Deserializer& source)
{
    // The load appends to most of these arrays, so loading twice into one model would pile up data
    // without this.
    ClearData();
    boundingBox_ = BoundingBox();

    const String fileID = source.ReadFileID();
    if (fileID != "UMDL" && fileID != "UMD2")
        return Fail("not a model file (" + source.GetName() + ")");
    // The two formats differ in one place: how a vertex buffer describes its elements.
    const bool hasElementList = fileID == "UMD2";

    // Grows by the vertex and index bytes below; morph and bone data are not counted.
    unsigned memoryUse = sizeof(Model);

    const unsigned numVertexBuffers = source.ReadUInt();
    // Each buffer takes more than one byte in the file, so a count above the bytes left can't be
    // true. A count of 4 billion with 100 bytes left stops here, before the loop. The other count
    // checks work alike.
    if (numVertexBuffers > Remaining(source))
        return Fail("bad vertex buffer count");
    for (unsigned i = 0; i < numVertexBuffers; ++i)
    {
        const unsigned vertexCount = source.ReadUInt();
        std::vector<VertexElement> elements;
        // The older format stores one mask, which is expanded to an element list, so the code
        // below handles both formats alike.
        if (!hasElementList)
            elements = VertexBuffer::GetElements(source.ReadUInt());
        else
        {
            const unsigned numElements = source.ReadUInt();
            // Each description takes 4 bytes, so 40 bytes left allow at most 10. Dividing the
            // remainder avoids the overflow that multiplying the count could cause.
            if (numElements > Remaining(source) / 4)
                return Fail("bad vertex element count");
            for (unsigned j = 0; j < numElements; ++j)
            {
                const unsigned desc = source.ReadUInt();
                // Type, semantic and index sit in the lowest three bytes: 0x010203 gives type 3,
                // semantic 2, index 1. The top byte is ignored. Save packs them the same way.
                const unsigned type = desc & 0xff;
                const unsigned semantic = (desc >> 8) & 0xff;
                const unsigned index = (desc >> 16) & 0xff;
                // Checked before the casts, so no out-of-range number becomes an enum value and
                // reaches the vertex size calculation.
                if (type >= MAX_VERTEX_ELEMENT_TYPES || semantic >= MAX_VERTEX_ELEMENT_SEMANTICS)
                    return Fail("unknown vertex element");
                elements.emplace_back(static_cast<VertexElementType>(type), static_cast<VertexElementSemantic>(semantic),
                    static_cast<unsigned char>(index));
            }
        }
        // One start and one count per vertex buffer keep both arrays parallel to vertexBuffers_.
        morphRangeStarts_.push_back(source.ReadUInt());
        morphRangeCounts_.push_back(source.ReadUInt());

        const unsigned vertexSize = VertexBuffer::GetVertexSize(elements);
        // Multiplied in 64 bits because 32 could wrap: 0x10000000 vertices of 32 bytes would come
        // out as 0 and pass the check. Once the product is known to fit the remaining bytes, the
        // casts back to unsigned lose nothing.
        const unsigned long long bytes = static_cast<unsigned long long>(vertexCount) * vertexSize;
        if (bytes > Remaining(source))
            return Fail("truncated vertex data");
        // Created only after the length check, so a false vertex count can't cause a huge
        // allocation.
        SharedPtr<VertexBuffer> buffer(new VertexBuffer(GetContext()));
        buffer->SetShadowed(true);
        buffer->SetSize(vertexCount, elements);
        ReadBufferData(source, *buffer, static_cast<unsigned>(bytes));
        memoryUse += static_cast<unsigned>(bytes);
        vertexBuffers_.push_back(buffer);
    }

    const unsigned numIndexBuffers = source.ReadUInt();
    if (numIndexBuffers > Remaining(source))
        return Fail("bad index buffer count");
    for (unsigned i = 0; i < numIndexBuffers; ++i)
    {
        const unsigned indexCount = source.ReadUInt();
        const unsigned indexSize = source.ReadUInt();
        // Indices are 16 or 32 bits wide, and SetSize below takes only a flag for the wide kind,
        // so other sizes must be turned away first.
        if (indexSize != 2 && indexSize != 4)
            return Fail("bad index size " + String(indexSize));
        const unsigned long long bytes = static_cast<unsigned long long>(indexCount) * indexSize;
        if (bytes > Remaining(source))
            return Fail("truncated index data");
        SharedPtr<IndexBuffer> buffer(new IndexBuffer(GetContext()));
        buffer->SetShadowed(true);
        buffer->SetSize(indexCount, indexSize == 4);
        ReadBufferData(source, *buffer, static_cast<unsigned>(bytes));
        memoryUse += static_cast<unsigned>(bytes);
        indexBuffers_.push_back(buffer);
    }

    const unsigned numGeometries = source.ReadUInt();
    if (numGeometries > Remaining(source))
        return Fail("bad geometry count");
    // Both arrays get their full length at once, so geometry i can fill its own entry in each. The
    // centres follow at the end of the file.
    geometries_.resize(numGeometries);
    geometryBoneMappings_.resize(numGeometries);
    for (unsigned i = 0; i < numGeometries; ++i)
    {
        const unsigned numBoneMappings = source.ReadUInt();
        if (numBoneMappings > Remaining(source) / 4)
            return Fail("bad bone mapping count");
        for (unsigned j = 0; j < numBoneMappings; ++j)
            geometryBoneMappings_[i].push_back(source.ReadUInt());

        const unsigned numLodLevels = source.ReadUInt();
        if (numLodLevels > Remaining(source))
            return Fail("bad LOD level count");
        for (unsigned j = 0; j < numLodLevels; ++j)
        {
            // The reads must stay in this order, which is also the order Save writes. They are all
            // done before the checks.
            const float distance = source.ReadFloat();
            const unsigned type = source.ReadUInt();
            const unsigned vbRef = source.ReadUInt();
            const unsigned ibRef = source.ReadUInt();
            const unsigned indexStart = source.ReadUInt();
            const unsigned indexCount = source.ReadUInt();
            if (type > TRIANGLE_FAN)
                return Fail("bad primitive type in geometry " + String(i));
            // Works only because all buffers are loaded by now. With no buffers at all, even index
            // 0 is refused.
            if (vbRef >= vertexBuffers_.size())
                return Fail("vertex buffer index out of range in geometry " + String(i));
            if (ibRef >= indexBuffers_.size())
                return Fail("index buffer index out of range in geometry " + String(i));
            SharedPtr<Geometry> geometry(new Geometry(GetContext()));
            // The file stores one vertex buffer per LOD level, so only stream 0 is set.
            geometry->SetVertexBuffer(0, vertexBuffers_[vbRef]);
            geometry->SetIndexBuffer(indexBuffers_[ibRef]);
            // The buffers are attached before the range is set. A refused range fails the whole
            // load rather than leaving out one geometry.
            if (!geometry->SetDrawRange(static_cast<PrimitiveType>(type), indexStart, indexCount))
                return Fail("bad draw range in geometry " + String(i));
            geometry->SetLodDistance(distance);
            geometries_[i].push_back(geometry);
        }
    }

    const unsigned numMorphs = source.ReadUInt();
    if (numMorphs > Remaining(source))
        return Fail("bad morph count");
    for (unsigned i = 0; i < numMorphs; ++i)
    {
        ModelMorph morph;
        morph.name_ = source.ReadString();
        // The hash is not in the file; it is computed from the name, here and for bones. The morph
        // weight isn't stored either and starts at 0.
        morph.nameHash_ = StringHash(morph.name_);
        const unsigned numBuffers = source.ReadUInt();
        if (numBuffers > Remaining(source))
            return Fail("bad morph buffer count");
        for (unsigned j = 0; j < numBuffers; ++j)
        {
            const unsigned bufferIndex = source.ReadUInt();
            ModelMorphBuffer buffer;
            buffer.elementMask_ = source.ReadUInt();
            buffer.vertexCount_ = source.ReadUInt();
            // Each record starts with a 4-byte vertex index, and every delta present adds three
            // floats. Position and normal make 4 + 12 + 12 = 28 bytes, so 100 vertices take 2800.
            // Tangent deltas also have three components, not four.
            unsigned vertexSize = 4;
            if (buffer.elementMask_ & MASK_POSITION)
                vertexSize += 12;
            if (buffer.elementMask_ & MASK_NORMAL)
                vertexSize += 12;
            if (buffer.elementMask_ & MASK_TANGENT)
                vertexSize += 12;
            const unsigned long long bytes = static_cast<unsigned long long>(buffer.vertexCount_) * vertexSize;
            if (bytes > Remaining(source))
                return Fail("truncated morph data");
            // Records are kept as raw bytes in file layout, so Save can write them back unchanged.
            buffer.data_.resize(static_cast<size_t>(bytes));
            if (bytes)
                source.Read(buffer.data_.data(), static_cast<unsigned>(bytes));
            // Moving hands over the byte array without copying it. The buffer index is kept beside
            // the data to tell which vertex buffer the morph applies to.
            morph.buffers_.emplace_back(bufferIndex, std::move(buffer));
        }
        morphs_.push_back(std::move(morph));
    }

    const unsigned numBones = source.ReadUInt();
    if (numBones > Remaining(source))
        return Fail("bad bone count");
    for (unsigned i = 0; i < numBones; ++i)
    {
        ModelBone bone;
        bone.name_ = source.ReadString();
        bone.nameHash_ = StringHash(bone.name_);
        bone.parentIndex_ = source.ReadUInt();
        bone.initialPosition_ = source.ReadVector3();
        bone.initialRotation_ = source.ReadQuaternion();
        bone.initialScale_ = source.ReadVector3();
        // Twelve floats, 48 bytes, fill the 3x4 matrix.
        float offset[12];
        source.Read(offset, sizeof(offset));
        bone.offsetMatrix_ = Matrix3x4(offset);
        // The mask decides which fields follow. Mask 3 means a 4-byte radius and then a 24-byte
        // box; with mask 0 the next bone starts at once. Save must test the same bits in the same
        // order, or everything after would be read shifted.
        bone.collisionMask_ = source.ReadUByte();
        if (bone.collisionMask_ & BONECOLLISION_SPHERE)
            bone.radius_ = source.ReadFloat();
        if (bone.collisionMask_ & BONECOLLISION_BOX)
            bone.boundingBox_ = source.ReadBoundingBox();
        bones_.push_back(bone);
    }

    // The box is two corners of three floats each, 2 * 12 = 24 bytes.
    if (Remaining(source) < 24)
        return Fail("truncated file, no bounding box");
    boundingBox_ = source.ReadBoundingBox();

    // Files from older tools may end before the geometry centres.
    geometryCenters_.assign(numGeometries, Vector3::ZERO);
    // Stops at the first centre that isn't there in full, and the rest stay zero. With 3
    // geometries and 30 bytes left, two centres are read and the third stays at the origin.
    for (unsigned i = 0; i < numGeometries && Remaining(source) >= 12; ++i)
        geometryCenters_[i] = source.ReadVector3();

    SetMemoryUse(memoryUse);
    return true;
}

// Nothing is left to do, since BeginLoad already creates and fills the buffers.
bool Model::EndLoad()
{
    return true;
}

// Always writes the element list format, even for a model loaded from the mask format. All buffers
// are checked before the first byte goes out, so a missing CPU copy leaves the destination
// untouched.
bool Model::Save(Serializer& dest) const
{
    // Buffers are written from their CPU copies; without them the data is gone.
    for (const SharedPtr<VertexBuffer>& buffer : vertexBuffers_)
    {
        // An empty buffer may lack a CPU copy, as there is nothing to write for it.
        if (!buffer || (buffer->GetVertexCount() && !buffer->GetShadowData()))
        {
            URHO3D_LOGERROR("Can not save model " + GetName() + ": a vertex buffer has no CPU copy");
            return false;
        }
    }
    for (const SharedPtr<IndexBuffer>& buffer : indexBuffers_)
    {
        if (!buffer || (buffer->GetIndexCount() && !buffer->GetShadowData()))
        {
            URHO3D_LOGERROR("Can not save model " + GetName() + ": an index buffer has no CPU copy");
            return false;
        }
    }

    // The result gathers in ok without short-circuiting: after a failed write the later ones are
    // still tried, and the caller gets false at the end.
    bool ok = dest.WriteFileID("UMD2");
    ok &= dest.WriteUInt(static_cast<unsigned>(vertexBuffers_.size()));
    for (unsigned i = 0; i < vertexBuffers_.size(); ++i)
    {
        const VertexBuffer* buffer = vertexBuffers_[i];
        ok &= dest.WriteUInt(buffer->GetVertexCount());
        const std::vector<VertexElement>& elements = buffer->GetElements();
        ok &= dest.WriteUInt(static_cast<unsigned>(elements.size()));
        for (const VertexElement& element : elements)
            ok &= dest.WriteUInt(static_cast<unsigned>(element.type_) | (static_cast<unsigned>(element.semantic_) << 8) |
                (static_cast<unsigned>(element.index_) << 16));
        // The getters give 0 for a buffer without a range, so two numbers are written in every
        // case, as the loader expects.
        ok &= dest.WriteUInt(GetMorphRangeStart(i));
        ok &= dest.WriteUInt(GetMorphRangeCount(i));
        const unsigned bytes = buffer->GetVertexCount() * buffer->GetVertexSize();
        if (bytes)
            ok &= dest.Write(buffer->GetShadowData(), bytes) == bytes;
    }

    ok &= dest.WriteUInt(static_cast<unsigned>(indexBuffers_.size()));
    for (const SharedPtr<IndexBuffer>& buffer : indexBuffers_)
    {
        ok &= dest.WriteUInt(buffer->GetIndexCount());
        ok &= dest.WriteUInt(buffer->GetIndexSize());
        const unsigned bytes = buffer->GetIndexCount() * buffer->GetIndexSize();
        if (bytes)
            ok &= dest.Write(buffer->GetShadowData(), bytes) == bytes;
    }

    ok &= dest.WriteUInt(static_cast<unsigned>(geometries_.size()));
    for (unsigned i = 0; i < geometries_.size(); ++i)
    {
        const std::vector<unsigned> noMapping;
        // SetGeometryBoneMappings takes a list of any length, so a geometry beyond its end is
        // written with zero mappings. Both choices are named objects, so the reference binds
        // without a copy.
        const std::vector<unsigned>& mapping = i < geometryBoneMappings_.size() ? geometryBoneMappings_[i] : noMapping;
        ok &= dest.WriteUInt(static_cast<unsigned>(mapping.size()));
        for (unsigned bone : mapping)
            ok &= dest.WriteUInt(bone);
        ok &= dest.WriteUInt(static_cast<unsigned>(geometries_[i].size()));
        for (const SharedPtr<Geometry>& geometry : geometries_[i])
        {
            unsigned vbRef = 0;
            unsigned ibRef = 0;
            // Geometries hold pointers but the file holds indices, so the buffer is looked up by
            // identity in the model's own list. The index buffer is found the same way below.
            for (unsigned j = 0; j < vertexBuffers_.size(); ++j)
            {
                if (vertexBuffers_[j] == geometry->GetVertexBuffer(0))
                    vbRef = j;
            }
            for (unsigned j = 0; j < indexBuffers_.size(); ++j)
            {
                if (indexBuffers_[j].Get() == geometry->GetIndexBuffer())
                    ibRef = j;
            }
            ok &= dest.WriteFloat(geometry->GetLodDistance());
            ok &= dest.WriteUInt(static_cast<unsigned>(geometry->GetPrimitiveType()));
            ok &= dest.WriteUInt(vbRef);
            ok &= dest.WriteUInt(ibRef);
            // Only the index range is written; there is no field for the vertex range.
            ok &= dest.WriteUInt(geometry->GetIndexStart());
            ok &= dest.WriteUInt(geometry->GetIndexCount());
        }
    }

    ok &= dest.WriteUInt(static_cast<unsigned>(morphs_.size()));
    for (const ModelMorph& morph : morphs_)
    {
        ok &= dest.WriteString(morph.name_);
        ok &= dest.WriteUInt(static_cast<unsigned>(morph.buffers_.size()));
        for (const auto& entry : morph.buffers_)
        {
            ok &= dest.WriteUInt(entry.first);
            ok &= dest.WriteUInt(entry.second.elementMask_);
            ok &= dest.WriteUInt(entry.second.vertexCount_);
            // The byte count itself isn't written. The loader works it out from the mask and
            // vertex count, so data_ must hold exactly that many records or the rest of the file
            // would be misread.
            const unsigned bytes = static_cast<unsigned>(entry.second.data_.size());
            if (bytes)
                ok &= dest.Write(entry.second.data_.data(), bytes) == bytes;
        }
    }

    ok &= dest.WriteUInt(static_cast<unsigned>(bones_.size()));
    for (const ModelBone& bone : bones_)
    {
        ok &= dest.WriteString(bone.name_);
        ok &= dest.WriteUInt(bone.parentIndex_);
        ok &= dest.WriteVector3(bone.initialPosition_);
        ok &= dest.WriteQuaternion(bone.initialRotation_);
        ok &= dest.WriteVector3(bone.initialScale_);
        ok &= dest.Write(bone.offsetMatrix_.Data(), 12 * sizeof(float)) == 12 * sizeof(float);
        ok &= dest.WriteUByte(bone.collisionMask_);
        if (bone.collisionMask_ & BONECOLLISION_SPHERE)
            ok &= dest.WriteFloat(bone.radius_);
        if (bone.collisionMask_ & BONECOLLISION_BOX)
            ok &= dest.WriteBoundingBox(bone.boundingBox_);
    }

    ok &= dest.WriteBoundingBox(boundingBox_);
    // One centre per geometry, with zero for any that has none, so files written here have the
    // full set.
    for (unsigned i = 0; i < geometries_.size(); ++i)
        ok &= dest.WriteVector3(GetGeometryCenter(i));
    return ok;
}

// Checks before it changes anything, so a refused call leaves the model as it was. The buffers are
// shared with the caller, not copied, and geometries already set keep the buffers they point to.
bool Model::SetVertexBuffers(const std::vector<SharedPtr<VertexBuffer>>& buffers,
    const std::vector<unsigned>& morphRangeStarts, const std::vector<unsigned>& morphRangeCounts)
{
    if (!CheckModelBuffers(buffers, "vertex"))
        return false;
    vertexBuffers_ = buffers;
    // Both range arrays get one entry per buffer whatever was passed: with 3 buffers, starts of
    // {10} become 10, 0, 0. Extra entries are ignored.
    morphRangeStarts_.assign(buffers.size(), 0);
    morphRangeCounts_.assign(buffers.size(), 0);
    for (unsigned i = 0; i < buffers.size(); ++i)
    {
        if (i < morphRangeStarts.size())
            morphRangeStarts_[i] = morphRangeStarts[i];
        if (i < morphRangeCounts.size())
            morphRangeCounts_[i] = morphRangeCounts[i];
    }
    return true;
}

bool Model::SetIndexBuffers(const std::vector<SharedPtr<IndexBuffer>>& buffers)
{
    if (!CheckModelBuffers(buffers, "index"))
        return false;
    indexBuffers_ = buffers;
    return true;
}

// Geometries below the new count keep their levels, mappings and centre. Each new one gets a
// single null level, to be filled through SetGeometry.
void Model::SetNumGeometries(unsigned num)
{
    geometries_.resize(num);
    geometryBoneMappings_.resize(num);
    geometryCenters_.resize(num, Vector3::ZERO);
    // Every geometry has at least its full-detail level.
    for (std::vector<SharedPtr<Geometry>>& lods : geometries_)
    {
        if (lods.empty())
            lods.resize(1);
    }
}

bool Model::SetNumGeometryLodLevels(unsigned index, unsigned num)
{
    if (index >= geometries_.size())
    {
        URHO3D_LOGERROR("Geometry index out of bounds");
        return false;
    }
    if (!num)
    {
        URHO3D_LOGERROR("Zero LOD levels not allowed");
        return false;
    }
    // Shrinking drops the highest levels; growing adds null ones.
    geometries_[index].resize(num);
    return true;
}

// The slot must already exist, so SetNumGeometries and, for more than one level,
// SetNumGeometryLodLevels come first. The model shares ownership of the geometry, and null empties
// the slot.
bool Model::SetGeometry(unsigned index, unsigned lodLevel, Geometry* geometry)
{
    if (index >= geometries_.size())
    {
        URHO3D_LOGERROR("Geometry index out of bounds");
        return false;
    }
    if (lodLevel >= geometries_[index].size())
    {
        URHO3D_LOGERROR("LOD level index out of bounds");
        return false;
    }
    geometries_[index][lodLevel] = geometry;
    return true;
}

bool Model::SetGeometryCenter(unsigned index, const Vector3& center)
{
    if (index >= geometryCenters_.size())
    {
        URHO3D_LOGERROR("Geometry index out of bounds");
        return false;
    }
    geometryCenters_[index] = center;
    return true;
}

// Plain data is copied by value. Buffers are rebuilt before geometries, because each geometry copy
// must point to the clone's buffers and not to the originals.
SharedPtr<Model> Model::Clone(const String& cloneName) const
{
    SharedPtr<Model> clone(new Model(GetContext()));
    clone->SetName(cloneName);
    clone->boundingBox_ = boundingBox_;
    clone->bones_ = bones_;
    clone->morphs_ = morphs_;
    clone->geometryBoneMappings_ = geometryBoneMappings_;
    clone->geometryCenters_ = geometryCenters_;
    clone->morphRangeStarts_ = morphRangeStarts_;
    clone->morphRangeCounts_ = morphRangeCounts_;

    for (const SharedPtr<VertexBuffer>& original : vertexBuffers_)
    {
        SharedPtr<VertexBuffer> copy(new VertexBuffer(GetContext()));
        copy->SetShadowed(true);
        copy->SetSize(original->GetVertexCount(), original->GetElements(), original->IsDynamic());
        if (original->GetShadowData())
            copy->SetData(original->GetShadowData());
        // Added in the original order, so index k means the same buffer in both models. The
        // remapping below depends on it.
        clone->vertexBuffers_.push_back(copy);
    }
    for (const SharedPtr<IndexBuffer>& original : indexBuffers_)
    {
        SharedPtr<IndexBuffer> copy(new IndexBuffer(GetContext()));
        copy->SetShadowed(true);
        copy->SetSize(original->GetIndexCount(), original->GetIndexSize() == 4, original->IsDynamic());
        if (original->GetShadowData())
            copy->SetData(original->GetShadowData());
        clone->indexBuffers_.push_back(copy);
    }
    clone->geometries_.resize(geometries_.size());
    for (unsigned i = 0; i < geometries_.size(); ++i)
    {
        for (const SharedPtr<Geometry>& original : geometries_[i])
        {
            if (!original)
            {
                // An empty slot is copied as an empty slot, so later levels keep their numbers.
                clone->geometries_[i].push_back(SharedPtr<Geometry>());
                continue;
            }
            SharedPtr<Geometry> copy(new Geometry(GetContext()));
            // The stream slots must exist before the loop assigns to them by number.
            copy->SetNumVertexBuffers(original->GetNumVertexBuffers());
            for (unsigned j = 0; j < original->GetNumVertexBuffers(); ++j)
            {
                for (unsigned k = 0; k < vertexBuffers_.size(); ++k)
                {
                    // Finds the stream's position in this model's list and takes the clone's
                    // buffer at that position.
                    if (vertexBuffers_[k] == original->GetVertexBuffer(j))
                        copy->SetVertexBuffer(j, clone->vertexBuffers_[k]);
                }
            }
            for (unsigned k = 0; k < indexBuffers_.size(); ++k)
            {
                if (indexBuffers_[k].Get() == original->GetIndexBuffer())
                    copy->SetIndexBuffer(clone->indexBuffers_[k]);
            }
            // Here the vertex range is passed along as well, taken from the original.
            copy->SetDrawRange(original->GetPrimitiveType(), original->GetIndexStart(), original->GetIndexCount(),
                original->GetVertexStart(), original->GetVertexCount(), false);
            copy->SetLodDistance(original->GetLodDistance());
            clone->geometries_[i].push_back(copy);
        }
    }
    clone->SetMemoryUse(GetMemoryUse());
    return clone;
}

unsigned Model::GetNumGeometryLodLevels(unsigned index) const
{
    return index < geometries_.size() ? static_cast<unsigned>(geometries_[index].size()) : 0;
}

Geometry* Model::GetGeometry(unsigned index, unsigned lodLevel) const
{
    // The empty test also protects the clamp below, where size() - 1 would wrap.
    if (index >= geometries_.size() || geometries_[index].empty())
        return nullptr;
    // With 3 levels, a request for level 5 gives level 2. The slot found may still be null if it
    // was never filled.
    if (lodLevel >= geometries_[index].size())
        lodLevel = static_cast<unsigned>(geometries_[index].size()) - 1;
    return geometries_[index][lodLevel];
}

// The reference points into the array or at the shared zero vector, so it shouldn't be kept across
// a change to the geometry count or a reload.
const Vector3& Model::GetGeometryCenter(unsigned index) const
{
    return index < geometryCenters_.size() ? geometryCenters_[index] : Vector3::ZERO;
}

unsigned Model::GetMorphRangeStart(unsigned bufferIndex) const
{
    return bufferIndex < morphRangeStarts_.size() ? morphRangeStarts_[bufferIndex] : 0;
}

unsigned Model::GetMorphRangeCount(unsigned bufferIndex) const
{
    return bufferIndex < morphRangeCounts_.size() ? morphRangeCounts_[bufferIndex] : 0;
}

}
