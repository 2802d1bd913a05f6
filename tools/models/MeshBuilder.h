#pragma once

#include "engine/core/Ptr.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <functional>
#include <vector>

namespace Urho3D
{
class Context;
class Model;
}

/// Where a primitive goes: scaled, then rotated (Euler degrees), then moved.
struct Placement
{
    Urho3D::Vector3 position{Urho3D::Vector3::ZERO};
    Urho3D::Vector3 scale{Urho3D::Vector3::ONE};
    Urho3D::Quaternion rotation{Urho3D::Quaternion::IDENTITY};
};

/// Collects triangles with normals and texture coordinates into geometries (one per material slot)
/// and makes an engine Model of them. Primitives are unit sized and centred on the origin: a cube
/// of edge 1, a sphere of diameter 1, a cylinder and a cone of diameter 1 and height 1 along +Y.
class MeshBuilder
{
public:
    MeshBuilder();

    /// Parts added from now on go into a new geometry (the model's next material index).
    void NextGeometry();

    void AddBox(const Placement& placement);
    void AddSphere(const Placement& placement, int rings = 16, int segments = 24);
    void AddCylinder(const Placement& placement, int segments = 24);
    void AddCone(const Placement& placement, int segments = 24);
    /// A square of edge 1 in the XZ plane facing +Y.
    void AddPlane(const Placement& placement);
    /// A flat slab: the convex outline given in the XZ plane, `thickness` high along Y.
    void AddSlab(const std::vector<std::pair<float, float>>& outline, float thickness, const Placement& placement);
    /// A surface of revolution around Y through the (radius, height) profile points; few segments
    /// give a faceted solid (a gem).
    void AddLathe(const Placement& placement, const std::vector<std::pair<float, float>>& profile, int segments);
    /// A sphere of diameter 1 whose radius along each direction is scaled by `radius(direction)`:
    /// lumpy rocks. The normals are those of the displaced surface.
    void AddBlob(const Placement& placement, const std::function<float(const Urho3D::Vector3&)>& radius, int rings = 12,
        int segments = 18);

    Urho3D::SharedPtr<Urho3D::Model> Build(Urho3D::Context* context) const;

private:
    struct Vertex
    {
        Urho3D::Vector3 position;
        Urho3D::Vector3 normal;
        float u, v;
    };

    /// Adds a vertex in local space; returns its index.
    unsigned Add(const Placement& placement, const Urho3D::Vector3& position, const Urho3D::Vector3& normal, float u,
        float v);
    /// Adds a triangle, wound so that it faces along its vertices' normals.
    void Triangle(unsigned a, unsigned b, unsigned c);
    void Quad(unsigned a, unsigned b, unsigned c, unsigned d);

    std::vector<Vertex> vertices_;
    /// Index lists, one per geometry.
    std::vector<std::vector<unsigned>> geometries_;
};
