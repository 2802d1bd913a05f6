// Unit primitives, shots, beams, the item gem, scenery and the exhaust flame.

#include "tools/models/Designs.h"

#include <cmath>

using namespace Urho3D;
using namespace Shape;

namespace
{

/// A rocket along +Z, one unit long; the glowing nozzle is its second geometry.
void Rocket(MeshBuilder& mesh)
{
    mesh.AddCylinder(At(Vector3(0.0f, 0.0f, -0.1f), Vector3(0.22f, 0.7f, 0.22f), ALONG_Z), 10);
    mesh.AddCone(At(Vector3(0.0f, 0.0f, 0.38f), Vector3(0.22f, 0.26f, 0.22f), ALONG_Z), 10);
    mesh.AddSlab({{-0.3f, -0.45f}, {0.3f, -0.45f}, {0.05f, -0.15f}, {-0.05f, -0.15f}}, 0.04f,
        At(Vector3::ZERO, Vector3::ONE));
    mesh.NextGeometry();
    mesh.AddCone(At(Vector3(0.0f, 0.0f, -0.6f), Vector3(0.2f, 0.3f, 0.2f), ALONG_MINUS_Z), 10);
}

/// A beam ten units long along Z, centred on the origin: the beam device scales it to its reach.
/// It is made of flat blades facing up, a wide glow over a narrow core, with no end caps and a
/// little below the centre line: the beam's own ray runs from its start along that line and must
/// not hit the beam itself. The texture's u runs along the length, so that "UOffset" scrolls it.
void Beam(MeshBuilder& mesh)
{
    const Quaternion lengthwise(0.0f, 90.0f, 0.0f);
    mesh.AddPlane(At(Vector3(0.0f, -0.06f, 0.0f), Vector3(10.0f, 1.0f, 0.7f), lengthwise));
    mesh.AddPlane(At(Vector3(0.0f, -0.04f, 0.0f), Vector3(10.0f, 1.0f, 0.22f), lengthwise));
}

/// A faceted gem standing on its point.
void Gem(MeshBuilder& mesh)
{
    mesh.AddLathe(At(Vector3::ZERO, Vector3::ONE), {{0.0f, 0.5f}, {0.42f, 0.12f}, {0.5f, 0.0f}, {0.0f, -0.5f}}, 6);
}

/// The exhaust flame of a player ship: its base at the origin, its tip one unit back along -Z.
void Flame(MeshBuilder& mesh)
{
    mesh.AddCone(At(Vector3(0.0f, 0.0f, -0.5f), Vector3(0.42f, 1.0f, 0.3f), ALONG_MINUS_Z), 12);
    mesh.AddCone(At(Vector3(0.0f, 0.0f, -0.3f), Vector3(0.22f, 0.6f, 0.2f), ALONG_MINUS_Z), 10);
}

/// A lumpy asteroid about one unit across.
void Rock(MeshBuilder& mesh)
{
    mesh.AddBlob(At(Vector3::ZERO, Vector3::ONE), [](const Vector3& d) {
        return 0.9f + 0.09f * std::sin(5.0f * d.x_ + 1.3f) * std::cos(4.0f * d.y_ - 0.7f) +
            0.07f * std::sin(7.0f * d.z_ + 2.0f * d.x_) + 0.05f * std::cos(11.0f * d.y_ + 3.0f * d.z_);
    });
}

/// A metal barrier: a panel between two posts, four units wide.
void Barrier(MeshBuilder& mesh)
{
    mesh.AddBox(At(Vector3::ZERO, Vector3(3.4f, 0.9f, 0.5f)));
    for (float side : {-1.0f, 1.0f})
    {
        mesh.AddCylinder(At(Vector3(side * 1.8f, 0.1f, 0.0f), Vector3(0.6f, 1.3f, 0.6f)), 10);
        mesh.AddCone(At(Vector3(side * 1.8f, 0.9f, 0.0f), Vector3(0.6f, 0.3f, 0.6f)), 10);
    }
    for (float x : {-0.9f, 0.0f, 0.9f})
        mesh.AddBox(At(Vector3(x, 0.0f, 0.0f), Vector3(0.2f, 1.0f, 0.62f)));
}

}

std::vector<Design> PropDesigns()
{
    return {
        {"Box", [](MeshBuilder& m) { m.AddBox(At(Vector3::ZERO, Vector3::ONE)); }},
        {"Sphere", [](MeshBuilder& m) { m.AddSphere(At(Vector3::ZERO, Vector3::ONE), 16, 32); }},
        {"Cylinder", [](MeshBuilder& m) { m.AddCylinder(At(Vector3::ZERO, Vector3::ONE), 32); }},
        {"Cone", [](MeshBuilder& m) { m.AddCone(At(Vector3::ZERO, Vector3::ONE), 32); }},
        {"Plane", [](MeshBuilder& m) { m.AddPlane(At(Vector3::ZERO, Vector3::ONE)); }},
        {"Rocket", Rocket},
        {"Beam", Beam},
        {"Gem", Gem},
        {"Flame", Flame},
        {"Rock", Rock},
        {"Barrier", Barrier},
    };
}
