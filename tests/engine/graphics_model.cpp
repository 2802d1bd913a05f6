/*
 * Checks that a model survives being saved and loaded again, that a file assembled field by field
 * is understood, and that damaged or foreign files are refused. The tests write bytes into a
 * Models folder under the fixture's directory and then ask the resource cache for the same
 * relative name, so loading runs through the cache and not through a direct call on the model. The
 * round trip compares with a quad built in memory, while the hand-made file pins down the byte
 * layout without help from the saving code.
 */
#include "graphics_Fixture.h"

#include "engine/graphics/Geometry.h"
#include "engine/graphics/IndexBuffer.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/io/VectorBuffer.h"
#include "engine/math/Ray.h"

#include <cstring>

using namespace Urho3D;

namespace
{

class ModelTest : public GraphicsResourceTest
{
};

/// A unit quad in the z = 0 plane facing -z, with positions, normals and texture coordinates.
SharedPtr<Model> MakeQuadModel(Context* context)
{
    // Each row is one vertex of eight floats, in the order position, normal, texture coordinate,
    // which has to match the element mask given to SetSize.
    const float vertices[] = {
        -0.5f, -0.5f, 0.0f, 0, 0, -1, 0, 1,
        -0.5f, 0.5f, 0.0f, 0, 0, -1, 0, 0,
        0.5f, 0.5f, 0.0f, 0, 0, -1, 1, 0,
        0.5f, -0.5f, 0.0f, 0, 0, -1, 1, 1,
    };
    // The two triangles share corners 0 and 2, so six indices cover four vertices.
    const unsigned short indices[] = {0, 1, 2, 0, 2, 3};

    SharedPtr<VertexBuffer> vb(new VertexBuffer(context));
    // The shadow copy keeps the data in CPU memory, where the round trip test reads it for its
    // comparison.
    vb->SetShadowed(true);
    // Three floats, three floats and two floats make 8 * 4 = 32 bytes per vertex, the size
    // expected after loading.
    vb->SetSize(4, MASK_POSITION | MASK_NORMAL | MASK_TEXCOORD1);
    vb->SetData(vertices);
    SharedPtr<IndexBuffer> ib(new IndexBuffer(context));
    ib->SetShadowed(true);
    // False selects 16-bit indices, in step with the unsigned short array.
    ib->SetSize(6, false);
    ib->SetData(indices);

    SharedPtr<Geometry> geometry(new Geometry(context));
    geometry->SetVertexBuffer(0, vb);
    geometry->SetIndexBuffer(ib);
    geometry->SetDrawRange(TRIANGLE_LIST, 0, 6);

    SharedPtr<Model> model(new Model(context));
    model->SetVertexBuffers({vb});
    model->SetIndexBuffers({ib});
    // Slots are made first, here for geometries and below for LOD levels, and then filled by
    // index.
    model->SetNumGeometries(2);
    model->SetGeometry(0, 0, geometry);
    // The second geometry draws only the first triangle, with a coarser LOD from distance 40.
    model->SetNumGeometryLodLevels(1, 2);
    SharedPtr<Geometry> half(new Geometry(context));
    half->SetVertexBuffer(0, vb);
    half->SetIndexBuffer(ib);
    half->SetDrawRange(TRIANGLE_LIST, 0, 3);
    model->SetGeometry(1, 0, half);
    SharedPtr<Geometry> lod(new Geometry(context));
    lod->SetVertexBuffer(0, vb);
    lod->SetIndexBuffer(ib);
    // Starting at index 3 draws 0, 2, 3, the other triangle, so the test can tell the two levels
    // apart by their index start.
    lod->SetDrawRange(TRIANGLE_LIST, 3, 3);
    lod->SetLodDistance(40.0f);
    model->SetGeometry(1, 1, lod);
    model->SetGeometryCenter(1, Vector3(-0.1f, 0.1f, 0.0f));
    model->SetBoundingBox(BoundingBox(Vector3(-0.5f, -0.5f, 0.0f), Vector3(0.5f, 0.5f, 0.0f)));
    return model;
}

// Writes the bytes unchanged, with binary mode keeping newline translation out. The folder must
// exist already, because the stream doesn't create it. The stream closes on return, so the file is
// complete before the cache reads it.
void WriteFile(const String& path, const VectorBuffer& buffer)
{
    std::ofstream out(path.CString(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

}

TEST_F(ModelTest, SaveThenLoadKeepsBuffersGeometriesAndBounds)
{
    SharedPtr<Model> original = MakeQuadModel(context_);
    VectorBuffer data;
    ASSERT_TRUE(original->Save(data));
    std::filesystem::create_directories(dir_ / "Models");
    WriteFile(Path("Models/Quad.mdl"), data);

    Model* model = cache_->GetResource<Model>("Models/Quad.mdl");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetVertexBuffers().size(), 1u);
    VertexBuffer* vb = model->GetVertexBuffers()[0];
    EXPECT_EQ(vb->GetVertexCount(), 4u);
    EXPECT_EQ(vb->GetElementMask(), MASK_POSITION | MASK_NORMAL | MASK_TEXCOORD1);
    EXPECT_EQ(vb->GetVertexSize(), 32u);
    // Compares all 4 * 32 = 128 bytes, which also needs the loaded buffer to have a shadow copy of
    // its own.
    EXPECT_EQ(std::memcmp(vb->GetShadowData(), original->GetVertexBuffers()[0]->GetShadowData(), 4 * 32), 0);

    ASSERT_EQ(model->GetIndexBuffers().size(), 1u);
    IndexBuffer* ib = model->GetIndexBuffers()[0];
    EXPECT_EQ(ib->GetIndexCount(), 6u);
    EXPECT_EQ(ib->GetIndexSize(), 2u);
    const unsigned short* indices = reinterpret_cast<const unsigned short*>(ib->GetShadowData());
    EXPECT_EQ(std::vector<unsigned short>(indices, indices + 6), (std::vector<unsigned short>{0, 1, 2, 0, 2, 3}));

    ASSERT_EQ(model->GetNumGeometries(), 2u);
    EXPECT_EQ(model->GetNumGeometryLodLevels(1), 2u);
    EXPECT_EQ(model->GetGeometry(1, 1)->GetIndexStart(), 3u);
    EXPECT_FLOAT_EQ(model->GetGeometry(1, 1)->GetLodDistance(), 40.0f);
    // Past the last LOD level the last one answers.
    EXPECT_EQ(model->GetGeometry(1, 7), model->GetGeometry(1, 1));
    // A geometry index past the end gives null, unlike a LOD level past the end.
    EXPECT_EQ(model->GetGeometry(2, 0), nullptr);
    EXPECT_EQ(model->GetGeometry(0, 0)->GetVertexCount(), 4u);
    EXPECT_EQ(model->GetGeometryCenter(1), Vector3(-0.1f, 0.1f, 0.0f));
    EXPECT_EQ(model->GetBoundingBox().min_, Vector3(-0.5f, -0.5f, 0.0f));
    EXPECT_EQ(model->GetBoundingBox().max_, Vector3(0.5f, 0.5f, 0.0f));
}

TEST_F(ModelTest, LoadsHandAssembledLegacyFile)
{
    // One triangle with positions only, 32-bit indices, one geometry, one bone, no morphs.
    VectorBuffer data;
    // From here on the order of the writes is the file layout: vertex buffers, index buffers,
    // geometries, morphs, bones, then bounds and geometry centers. A write moved or left out
    // shifts every field after it.
    data.WriteFileID("UMDL");
    data.WriteUInt(1);
    data.WriteUInt(3);
    data.WriteUInt(MASK_POSITION);
    // The morph range of the vertex buffer, start and count, is empty.
    data.WriteUInt(0);
    data.WriteUInt(0);
    for (const Vector3& v : {Vector3(0, 0, 5), Vector3(0, 1, 5), Vector3(1, 0, 5)})
        data.WriteVector3(v);
    data.WriteUInt(1);
    data.WriteUInt(3);
    data.WriteUInt(4);
    for (unsigned i : {0u, 1u, 2u})
        data.WriteUInt(i);
    data.WriteUInt(1);
    // No bone mappings, then one LOD level, whose distance, primitive type, buffer indices and
    // index range follow.
    data.WriteUInt(0);
    data.WriteUInt(1);
    data.WriteFloat(0.0f);
    data.WriteUInt(TRIANGLE_LIST);
    data.WriteUInt(0);
    data.WriteUInt(0);
    data.WriteUInt(0);
    data.WriteUInt(3);
    data.WriteUInt(0);
    data.WriteUInt(1);
    data.WriteString("Root");
    // The parent index is the bone's own index, which marks it as a root.
    data.WriteUInt(0);
    data.WriteVector3(Vector3(1, 2, 3));
    data.WriteQuaternion(Quaternion::IDENTITY);
    data.WriteVector3(Vector3::ONE);
    // Twelve floats form a 3x4 matrix by rows. The ones fall on i = 0, 5 and 10, the diagonal,
    // which makes it an identity.
    for (int i = 0; i < 12; ++i)
        data.WriteFloat(i % 5 == 0 ? 1.0f : 0.0f);
    // The collision mask decides which fields come next: the sphere bit alone brings a radius and
    // no box.
    data.WriteUByte(BONECOLLISION_SPHERE);
    data.WriteFloat(2.5f);
    data.WriteBoundingBox(BoundingBox(Vector3(0, 0, 5), Vector3(1, 1, 5)));
    data.WriteVector3(Vector3(0.3f, 0.3f, 5.0f));
    std::filesystem::create_directories(dir_ / "Models");
    WriteFile(Path("Models/Tri.mdl"), data);

    Model* model = cache_->GetResource<Model>("Models/Tri.mdl");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetVertexBuffers()[0]->GetVertexCount(), 3u);
    EXPECT_EQ(model->GetVertexBuffers()[0]->GetElementMask(), MASK_POSITION);
    EXPECT_EQ(model->GetIndexBuffers()[0]->GetIndexSize(), 4u);
    ASSERT_EQ(model->GetBones().size(), 1u);
    EXPECT_EQ(model->GetBones()[0].name_, "Root");
    EXPECT_FLOAT_EQ(model->GetBones()[0].radius_, 2.5f);
    EXPECT_EQ(model->GetBoundingBox().max_, Vector3(1, 1, 5));

    // The CPU copy serves raycasts: a ray down +z hits the triangle at distance 5.
    Geometry* geometry = model->GetGeometry(0, 0);
    Vector3 normal;
    EXPECT_NEAR(geometry->GetHitDistance(Ray(Vector3(0.2f, 0.2f, 0.0f), Vector3::FORWARD), &normal), 5.0f, 1e-4f);
    // The absolute value leaves open which side of the triangle the normal points to.
    EXPECT_NEAR(std::abs(normal.z_), 1.0f, 1e-4f);
    // The point has x + y = 1.8, past the slanted edge at x + y = 1, yet within the triangle's
    // bounding box. A hit test on the box alone would fail here.
    EXPECT_EQ(geometry->GetHitDistance(Ray(Vector3(0.9f, 0.9f, 0.0f), Vector3::FORWARD)), M_INFINITY);
}

TEST_F(ModelTest, TruncatedOrForeignFilesFailWithTheirName)
{
    SharedPtr<Model> original = MakeQuadModel(context_);
    VectorBuffer data;
    ASSERT_TRUE(original->Save(data));
    std::filesystem::create_directories(dir_ / "Models");
    VectorBuffer truncated;
    // The first half keeps the valid file identifier, so the failure has to come from running out
    // of data further on.
    truncated.Write(data.GetData(), data.GetSize() / 2);
    WriteFile(Path("Models/Cut.mdl"), truncated);
    // The identifier differs from UMDL in its last letter only.
    WriteText("Models/Text.mdl", "UMDX and some text");

    EXPECT_EQ(cache_->GetResource<Model>("Models/Cut.mdl"), nullptr);
    EXPECT_EQ(cache_->GetResource<Model>("Models/Text.mdl"), nullptr);
    EXPECT_GE(log_->CountErrorsContaining("Models/Cut.mdl"), 1);
    EXPECT_GE(log_->CountErrorsContaining("Models/Text.mdl"), 1);
}
