/*
 * Builds small models in code, so that tests need no model files. One function turns a list of
 * face centres and normals into vertex and index data, wraps these in buffers and a single
 * geometry, and returns the finished model with its bounding box; the cube and the plane are just
 * face lists passed to it. Faces share no vertices, which keeps the normals flat.
 */
#pragma once

#include "engine/graphics/Geometry.h"
#include "engine/graphics/IndexBuffer.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/VertexBuffer.h"

#include <vector>

namespace Urho3D
{

/// Quads given by centre and outward normal, wound clockwise as seen from outside (the engine's front faces).
inline SharedPtr<Model> CreateQuadsModel(Context* context, const std::vector<std::pair<Vector3, Vector3>>& faces,
    float halfSize)
{
    std::vector<float> vertices;
    std::vector<unsigned short> indices;
    BoundingBox box;
    for (const auto& face : faces)
    {
        const Vector3& center = face.first;
        const Vector3& normal = face.second;
        // The helper axis must not be parallel to the normal, or the projection below would leave
        // a zero vector. An upward normal therefore takes RIGHT and a sideways one UP.
        Vector3 u = Abs(normal.y_) > 0.5f ? Vector3::RIGHT : Vector3::UP;
        u = (u - normal * u.DotProduct(normal)).Normalized() * halfSize;
        // The operand order decides the winding. For a face with normal BACK, u points up and v
        // left, so the corners run bottom left, top left, top right, bottom right: clockwise from
        // outside.
        Vector3 v = u.CrossProduct(normal).Normalized() * halfSize;
        const Vector3 corners[4] = {center - u + v, center + u + v, center + u - v, center - u - v};
        const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // A vertex is 8 floats: position, normal and texture coordinate, in the order the mask
        // below declares. Indices are 16 bits wide, so the vertex count must stay within 65536.
        auto base = static_cast<unsigned short>(vertices.size() / 8);
        for (unsigned i = 0; i < 4; ++i)
        {
            vertices.insert(vertices.end(), {corners[i].x_, corners[i].y_, corners[i].z_, normal.x_, normal.y_,
                normal.z_, uvs[i][0], uvs[i][1]});
            box.Merge(corners[i]);
        }
        for (unsigned short index : {0, 1, 2, 2, 3, 0})
            indices.push_back(static_cast<unsigned short>(base + index));
    }

    SharedPtr<VertexBuffer> vertexBuffer(new VertexBuffer(context));
    // Shadowing keeps a copy of the data in main memory, where triangle-level ray queries can read
    // it.
    vertexBuffer->SetShadowed(true);
    vertexBuffer->SetSize(static_cast<unsigned>(vertices.size() / 8), MASK_POSITION | MASK_NORMAL | MASK_TEXCOORD1);
    vertexBuffer->SetData(vertices.data());
    SharedPtr<IndexBuffer> indexBuffer(new IndexBuffer(context));
    indexBuffer->SetShadowed(true);
    indexBuffer->SetSize(static_cast<unsigned>(indices.size()), false);
    indexBuffer->SetData(indices.data());
    SharedPtr<Geometry> geometry(new Geometry(context));
    geometry->SetNumVertexBuffers(1);
    geometry->SetVertexBuffer(0, vertexBuffer);
    geometry->SetIndexBuffer(indexBuffer);
    geometry->SetDrawRange(TRIANGLE_LIST, 0, static_cast<unsigned>(indices.size()));

    SharedPtr<Model> model(new Model(context));
    model->SetVertexBuffers({vertexBuffer});
    model->SetIndexBuffers({indexBuffer});
    model->SetNumGeometries(1);
    model->SetGeometry(0, 0, geometry);
    model->SetBoundingBox(box);
    return model;
}

/// A unit cube centred on the origin.
inline SharedPtr<Model> CreateBoxModel(Context* context)
{
    return CreateQuadsModel(context,
        {{Vector3(0.5f, 0, 0), Vector3::RIGHT}, {Vector3(-0.5f, 0, 0), Vector3::LEFT}, {Vector3(0, 0.5f, 0), Vector3::UP},
            {Vector3(0, -0.5f, 0), Vector3::DOWN}, {Vector3(0, 0, 0.5f), Vector3::FORWARD},
            {Vector3(0, 0, -0.5f), Vector3::BACK}},
        0.5f);
}

/// A horizontal square of edge 1 at y = 0, facing up.
inline SharedPtr<Model> CreatePlaneModel(Context* context)
{
    return CreateQuadsModel(context, {{Vector3::ZERO, Vector3::UP}}, 0.5f);
}

}
