/*
 * Turns placed primitives into one indexed triangle mesh. Each shape works out its vertices at
 * unit size and passes them to Add, which applies the placement and appends to a vertex list
 * shared by all geometries; Quad and Triangle then append indices to the newest geometry. Winding
 * is chosen from the vertex normals, so a shape must supply outward normals but may list its
 * corners either way round. Build comes last and copies the lists into one vertex buffer and one
 * index buffer, with a separate index range for each geometry.
 */
#include "tools/models/MeshBuilder.h"

#include "engine/graphics/Geometry.h"
#include "engine/graphics/IndexBuffer.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/math/BoundingBox.h"

#include <cmath>

using namespace Urho3D;

namespace
{

constexpr float PI = 3.14159265358979f;

}

// Starts with one empty geometry, because Triangle appends to geometries_.back() and needs one
// before the first NextGeometry call.
MeshBuilder::MeshBuilder() :
    geometries_(1)
{
}

// Only the index list is new; vertex numbering continues. Build also emits a geometry that
// received no triangles, so a call with nothing added after it still takes up a material index.
void MeshBuilder::NextGeometry()
{
    geometries_.emplace_back();
}

// Every component of the placement's scale must be non-zero, since the normal is divided by it.
// The returned index counts from the start of the whole mesh, not of the current geometry.
unsigned MeshBuilder::Add(const Placement& placement, const Vector3& position, const Vector3& normal, float u, float v)
{
    const Vector3 world = placement.rotation * (position * placement.scale) + placement.position;
    // Normals take the inverse scale, so a squashed sphere still shades correctly.
    const Vector3 n = (placement.rotation * (normal / placement.scale)).Normalized();
    vertices_.push_back({world, n, u, v});
    return static_cast<unsigned>(vertices_.size() - 1);
}

void MeshBuilder::Triangle(unsigned a, unsigned b, unsigned c)
{
    const Vector3& pa = vertices_[a].position;
    const Vector3 facing = (vertices_[b].position - pa).CrossProduct(vertices_[c].position - pa);
    // Drops triangles without area, such as those where two corners meet at a sphere's pole or a
    // cone's tip. They have no facing to compare with the normals.
    if (facing.LengthSquared() <= 1e-12f)
        return;
    // The sum of the three normals is enough, as only its sign against the facing matters. Because
    // both are taken after placement, a mirroring scale is wound correctly too.
    const Vector3 normal = vertices_[a].normal + vertices_[b].normal + vertices_[c].normal;
    // Front faces are clockwise seen from outside, which puts the edge cross product along the normal.
    std::vector<unsigned>& indices = geometries_.back();
    if (facing.DotProduct(normal) >= 0.0f)
        indices.insert(indices.end(), {a, b, c});
    else
        indices.insert(indices.end(), {a, c, b});
}

// The corners must follow the perimeter, since the split runs along the diagonal a-c. In a
// sphere's top row a and b coincide, so the first triangle is dropped and the second one fills the
// gap.
void MeshBuilder::Quad(unsigned a, unsigned b, unsigned c, unsigned d)
{
    Triangle(a, b, c);
    Triangle(a, c, d);
}

void MeshBuilder::AddBox(const Placement& placement)
{
    struct Face
    {
        Vector3 normal, u, v;
    };
    // Side faces run u along z, so a long box (the laser beam) scrolls its texture along its length.
    const Face faces[6] = {
        {Vector3::RIGHT, Vector3::BACK, Vector3::DOWN},
        {Vector3::LEFT, Vector3::FORWARD, Vector3::DOWN},
        {Vector3::UP, Vector3::FORWARD, Vector3::RIGHT},
        {Vector3::DOWN, Vector3::FORWARD, Vector3::LEFT},
        {Vector3::FORWARD, Vector3::RIGHT, Vector3::DOWN},
        {Vector3::BACK, Vector3::LEFT, Vector3::DOWN},
    };
    // Each face gets four vertices of its own, 24 in all, so that the edges shade hard. For the
    // RIGHT face the signs (-1, -1) give the corner (0.5, 0.5, 0.5) with texture coordinates (0,
    // 0).
    for (const Face& face : faces)
    {
        unsigned corner[4];
        const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int i = 0; i < 4; ++i)
        {
            const Vector3 p = face.normal * 0.5f + face.u * (0.5f * signs[i][0]) + face.v * (0.5f * signs[i][1]);
            corner[i] = Add(placement, p, face.normal, 0.5f + 0.5f * signs[i][0], 0.5f + 0.5f * signs[i][1]);
        }
        Quad(corner[0], corner[1], corner[2], corner[3]);
    }
}

// Lays out rings + 1 rows of segments + 1 vertices, so 16 by 24 makes 17 * 25 = 425. The last
// column repeats the first position with u = 1 instead of 0, which keeps the texture from running
// backwards across the seam. Both counts must be above zero, as they are divisors.
void MeshBuilder::AddSphere(const Placement& placement, int rings, int segments)
{
    const unsigned first = static_cast<unsigned>(vertices_.size());
    for (int r = 0; r <= rings; ++r)
    {
        const float theta = PI * r / rings;
        for (int s = 0; s <= segments; ++s)
        {
            const float phi = 2.0f * PI * s / segments;
            const Vector3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            Add(placement, n * 0.5f, n, static_cast<float>(s) / segments, static_cast<float>(r) / rings);
        }
    }
    const unsigned stride = static_cast<unsigned>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
        {
            const unsigned a = first + r * stride + s;
            Quad(a, a + 1, a + stride + 1, a + stride);
        }
}

// List the profile from top to bottom: the normal (y0 - y1, r1 - r0) points outward only in that
// direction. A cylinder's side from (0.5, 0.5) to (0.5, -0.5) gives (1, 0), straight out; listed
// upward it would give (-1, 0), and Triangle would turn the faces inward.
void MeshBuilder::AddLathe(const Placement& placement, const std::vector<std::pair<float, float>>& profile, int segments)
{
    // Each profile edge gets its own ring of vertices so creases stay sharp.
    for (size_t i = 0; i + 1 < profile.size(); ++i)
    {
        const auto [r0, y0] = profile[i];
        const auto [r1, y1] = profile[i + 1];
        // The edge's outward normal in the (radius, height) plane.
        float nr = y0 - y1;
        float ny = r1 - r0;
        const float length = std::sqrt(nr * nr + ny * ny);
        // A repeated profile point has no direction, and normalizing it would divide by zero.
        if (length <= 0.0f)
            continue;
        nr /= length;
        ny /= length;
        const unsigned first = static_cast<unsigned>(vertices_.size());
        for (int s = 0; s <= segments; ++s)
        {
            const float phi = 2.0f * PI * s / segments;
            const float c = std::cos(phi), sn = std::sin(phi);
            const Vector3 normal(nr * c, ny, nr * sn);
            const float u = static_cast<float>(s) / segments;
            Add(placement, Vector3(r0 * c, y0, r0 * sn), normal, u, static_cast<float>(i) / (profile.size() - 1));
            Add(placement, Vector3(r1 * c, y1, r1 * sn), normal, u, static_cast<float>(i + 1) / (profile.size() - 1));
        }
        for (int s = 0; s < segments; ++s)
        {
            // Vertices were added in pairs, the edge's first end at even offsets and its second at
            // odd ones, so the next column is two further on.
            const unsigned a = first + s * 2;
            Quad(a, a + 2, a + 3, a + 1);
        }
    }
}

void MeshBuilder::AddBlob(const Placement& placement, const std::function<float(const Vector3&)>& radius, int rings,
    int segments)
{
    // The surface point in a direction: radius() scales the unit sphere's 0.5. It is called five
    // times per vertex, once for the position and four times for the tangents, so it should depend
    // on nothing but the direction.
    auto point = [&](float theta, float phi) {
        const Vector3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
        return n * (0.5f * radius(n));
    };
    const unsigned first = static_cast<unsigned>(vertices_.size());
    const float step = 0.01f;
    for (int r = 0; r <= rings; ++r)
    {
        const float theta = PI * r / rings;
        for (int s = 0; s <= segments; ++s)
        {
            const float phi = 2.0f * PI * s / segments;
            const Vector3 p = point(theta, phi);
            // The normal from two neighbouring points on the displaced surface; at the poles the
            // tangents degenerate and the radial direction stands in.
            const Vector3 dTheta = point(theta + step, phi) - point(theta - step, phi);
            const Vector3 dPhi = point(theta, phi + step) - point(theta, phi - step);
            Vector3 normal = dPhi.CrossProduct(dTheta);
            if (normal.LengthSquared() < 1e-10f || r == 0 || r == rings)
                normal = p;
            // The cross product's sign is settled by the direction away from the origin, which
            // presumes that radius() stays positive.
            if (normal.DotProduct(p) < 0.0f)
                normal = -normal;
            Add(placement, p, normal.Normalized(), static_cast<float>(s) / segments, static_cast<float>(r) / rings);
        }
    }
    const unsigned stride = static_cast<unsigned>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
        {
            const unsigned a = first + r * stride + s;
            Quad(a, a + 1, a + stride + 1, a + stride);
        }
}

void MeshBuilder::AddCylinder(const Placement& placement, int segments)
{
    // Top cap, side and bottom cap, listed downward as AddLathe needs. The caps are edges that
    // start or end at radius 0.
    AddLathe(placement, {{0.0f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {0.0f, -0.5f}}, segments);
}

void MeshBuilder::AddCone(const Placement& placement, int segments)
{
    AddLathe(placement, {{0.0f, 0.5f}, {0.5f, -0.5f}, {0.0f, -0.5f}}, segments);
}

void MeshBuilder::AddPlane(const Placement& placement)
{
    // The corners share one upward normal, so the plane is a single sheet whose front is its upper
    // side.
    const unsigned a = Add(placement, Vector3(-0.5f, 0.0f, 0.5f), Vector3::UP, 0.0f, 0.0f);
    const unsigned b = Add(placement, Vector3(0.5f, 0.0f, 0.5f), Vector3::UP, 1.0f, 0.0f);
    const unsigned c = Add(placement, Vector3(0.5f, 0.0f, -0.5f), Vector3::UP, 1.0f, 1.0f);
    const unsigned d = Add(placement, Vector3(-0.5f, 0.0f, -0.5f), Vector3::UP, 0.0f, 1.0f);
    Quad(a, b, c, d);
}

// The outline needs at least three points and must be convex, because the caps are fans from its
// first point. A six-point outline makes 2 * 6 cap vertices and 6 * 4 side vertices, kept apart so
// that the rim stays sharp.
void MeshBuilder::AddSlab(const std::vector<std::pair<float, float>>& outline, float thickness, const Placement& placement)
{
    const float h = thickness * 0.5f;
    const size_t n = outline.size();
    // Top and bottom as fans over the convex outline, textured by position.
    for (float side : {1.0f, -1.0f})
    {
        std::vector<unsigned> ring;
        for (const auto& [x, z] : outline)
            ring.push_back(Add(placement, Vector3(x, h * side, z), Vector3(0.0f, side, 0.0f), x + 0.5f, z + 0.5f));
        for (size_t i = 1; i + 1 < n; ++i)
            Triangle(ring[0], ring[i], ring[i + 1]);
    }
    for (size_t i = 0; i < n; ++i)
    {
        const auto [x0, z0] = outline[i];
        const auto [x1, z1] = outline[(i + 1) % n];
        // The edge turned by a quarter. An edge from (-1.3, 3.3) to (1.3, 3.3) gives (0, 0, -2.6),
        // which the test below flips to +Z when the centre lies at a smaller z.
        Vector3 normal(z1 - z0, 0.0f, x0 - x1);
        // Outward is away from the outline's centre, whichever way it was listed.
        float cx = 0.0f, cz = 0.0f;
        for (const auto& [x, z] : outline)
        {
            cx += x / n;
            cz += z / n;
        }
        if (normal.DotProduct(Vector3(x0 - cx, 0.0f, z0 - cz)) < 0.0f)
            normal = -normal;
        normal.Normalize();
        const unsigned a = Add(placement, Vector3(x0, h, z0), normal, 0.0f, 0.0f);
        const unsigned b = Add(placement, Vector3(x1, h, z1), normal, 1.0f, 0.0f);
        const unsigned c = Add(placement, Vector3(x1, -h, z1), normal, 1.0f, 1.0f);
        const unsigned d = Add(placement, Vector3(x0, -h, z0), normal, 0.0f, 1.0f);
        Quad(a, b, c, d);
    }
}

SharedPtr<Model> MeshBuilder::Build(Context* context) const
{
    std::vector<float> data;
    data.reserve(vertices_.size() * 8);
    BoundingBox box;
    for (const Vertex& vertex : vertices_)
    {
        // Eight floats per vertex, in the order of the element mask given to SetSize below:
        // position, normal, texture coordinates.
        data.insert(data.end(), {vertex.position.x_, vertex.position.y_, vertex.position.z_, vertex.normal.x_,
            vertex.normal.y_, vertex.normal.z_, vertex.u, vertex.v});
        box.Merge(vertex.position);
    }
    // With 65535 vertices the highest index is 65534, which still fits an unsigned short.
    const bool large = vertices_.size() > 65535;
    std::vector<unsigned> indices;
    for (const std::vector<unsigned>& geometry : geometries_)
        indices.insert(indices.end(), geometry.begin(), geometry.end());

    SharedPtr<VertexBuffer> vertexBuffer(new VertexBuffer(context));
    // Shadowed buffers keep their data in main memory, where Model::Save reads it.
    vertexBuffer->SetShadowed(true);
    vertexBuffer->SetSize(static_cast<unsigned>(vertices_.size()), MASK_POSITION | MASK_NORMAL | MASK_TEXCOORD1);
    vertexBuffer->SetData(data.data());
    SharedPtr<IndexBuffer> indexBuffer(new IndexBuffer(context));
    indexBuffer->SetShadowed(true);
    indexBuffer->SetSize(static_cast<unsigned>(indices.size()), large);
    if (large)
        indexBuffer->SetData(indices.data());
    else
    {
        std::vector<unsigned short> shortIndices(indices.begin(), indices.end());
        indexBuffer->SetData(shortIndices.data());
    }

    SharedPtr<Model> model(new Model(context));
    model->SetVertexBuffers({vertexBuffer});
    model->SetIndexBuffers({indexBuffer});
    model->SetNumGeometries(static_cast<unsigned>(geometries_.size()));
    unsigned start = 0;
    // Indices refer to the whole vertex list, so the geometries differ only in their draw range:
    // with 36 and 24 indices they start at 0 and 36.
    for (unsigned i = 0; i < geometries_.size(); ++i)
    {
        const std::vector<unsigned>& geometryIndices = geometries_[i];
        SharedPtr<Geometry> geometry(new Geometry(context));
        geometry->SetNumVertexBuffers(1);
        geometry->SetVertexBuffer(0, vertexBuffer);
        geometry->SetIndexBuffer(indexBuffer);
        geometry->SetDrawRange(TRIANGLE_LIST, start, static_cast<unsigned>(geometryIndices.size()));
        model->SetGeometry(i, 0, geometry);
        // The mean over the indices, so a vertex counts once for each triangle that uses it. An
        // empty geometry is skipped to avoid dividing by zero.
        Vector3 center = Vector3::ZERO;
        for (unsigned index : geometryIndices)
            center += vertices_[index].position;
        if (!geometryIndices.empty())
            model->SetGeometryCenter(i, center / static_cast<float>(geometryIndices.size()));
        start += static_cast<unsigned>(geometryIndices.size());
    }
    model->SetBoundingBox(box);
    return model;
}
