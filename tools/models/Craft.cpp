// The player's three ships and the enemy craft. Each kind has its own outline, so that it reads from
// the battle camera high above: the gunner an arrow, the rocket ship a broad body with pods, the
// laser ship a needle with forward wings; the enemies a saucer, a delta, a broad gunship and a lance.

#include "tools/models/Designs.h"

using namespace Urho3D;
using namespace Shape;

namespace
{

void Fin(MeshBuilder& mesh, float x, float height, float thickness)
{
    mesh.AddSlab({{0.0f, -0.95f}, {height, -0.95f}, {height, -0.75f}, {0.0f, -0.35f}}, thickness,
        At(Vector3(x, 0.1f, 0.0f), Vector3::ONE, UPRIGHT));
}

void Ship01(MeshBuilder& mesh)
{
    mesh.AddSphere(At(Vector3::ZERO, Vector3(0.5f, 0.35f, 2.0f)));
    mesh.AddCone(At(Vector3(0.0f, 0.0f, 1.1f), Vector3(0.3f, 0.8f, 0.3f), ALONG_Z));
    mesh.AddSlab({{-1.1f, -0.6f}, {-0.2f, 0.5f}, {0.2f, 0.5f}, {1.1f, -0.6f}, {1.1f, -0.85f}, {-1.1f, -0.85f}}, 0.08f,
        At(Vector3::ZERO, Vector3::ONE));
    for (float side : {-1.0f, 1.0f})
    {
        mesh.AddCylinder(At(Vector3(side * 1.05f, 0.0f, -0.35f), Vector3(0.1f, 0.7f, 0.1f), ALONG_Z), 12);
        mesh.AddCylinder(At(Vector3(side * 0.25f, 0.0f, -0.95f), Vector3(0.25f, 0.3f, 0.25f), ALONG_Z), 16);
    }
    Fin(mesh, 0.0f, 0.5f, 0.06f);
    mesh.NextGeometry();
    mesh.AddSphere(At(Vector3(0.0f, 0.2f, 0.45f), Vector3(0.32f, 0.25f, 0.7f)));
}

void Ship02(MeshBuilder& mesh)
{
    mesh.AddSphere(At(Vector3::ZERO, Vector3(0.8f, 0.45f, 2.0f)));
    mesh.AddCone(At(Vector3(0.0f, 0.0f, 1.15f), Vector3(0.45f, 0.6f, 0.35f), ALONG_Z));
    mesh.AddSlab({{-1.3f, -0.5f}, {-0.4f, 0.3f}, {0.4f, 0.3f}, {1.3f, -0.5f}, {1.3f, -0.8f}, {-1.3f, -0.8f}}, 0.1f,
        At(Vector3::ZERO, Vector3::ONE));
    for (float side : {-1.0f, 1.0f})
    {
        // Rocket pods under the wings.
        mesh.AddCylinder(At(Vector3(side * 0.78f, -0.05f, -0.1f), Vector3(0.35f, 1.5f, 0.35f), ALONG_Z), 16);
        mesh.AddCone(At(Vector3(side * 0.78f, -0.05f, 0.85f), Vector3(0.35f, 0.4f, 0.35f), ALONG_Z), 16);
        mesh.AddCylinder(At(Vector3(side * 0.3f, 0.0f, -0.95f), Vector3(0.3f, 0.3f, 0.3f), ALONG_Z), 16);
        Fin(mesh, side * 0.3f, 0.45f, 0.06f);
    }
    mesh.NextGeometry();
    mesh.AddSphere(At(Vector3(0.0f, 0.25f, 0.35f), Vector3(0.4f, 0.3f, 0.7f)));
}

void Ship03(MeshBuilder& mesh)
{
    // The nose stays short: the beam's ray starts just ahead of it and must not start inside it.
    mesh.AddSphere(At(Vector3::ZERO, Vector3(0.35f, 0.3f, 2.6f)));
    mesh.AddCone(At(Vector3(0.0f, 0.0f, 1.3f), Vector3(0.18f, 0.5f, 0.18f), ALONG_Z), 16);
    const Outline leftWing = {{-1.0f, 0.2f}, {-1.0f, -0.1f}, {-0.1f, -0.7f}, {-0.1f, 0.0f}};
    mesh.AddSlab(leftWing, 0.06f, At(Vector3::ZERO, Vector3::ONE));
    mesh.AddSlab(Mirrored(leftWing), 0.06f, At(Vector3::ZERO, Vector3::ONE));
    for (float side : {-1.0f, 1.0f})
        mesh.AddSphere(At(Vector3(side * 1.0f, 0.0f, 0.05f), Vector3(0.14f, 0.14f, 0.6f)), 10, 16);
    mesh.AddCylinder(At(Vector3(0.0f, 0.0f, -1.3f), Vector3(0.3f, 0.25f, 0.3f), ALONG_Z), 16);
    Fin(mesh, 0.0f, 0.4f, 0.05f);
    mesh.NextGeometry();
    mesh.AddSphere(At(Vector3(0.0f, 0.17f, 0.5f), Vector3(0.28f, 0.22f, 0.6f)));
}

/// A round saucer with two prongs and a glowing eye between them.
void Enemy01(MeshBuilder& mesh)
{
    mesh.AddSphere(At(Vector3::ZERO, Vector3(1.8f, 0.4f, 1.8f)));
    mesh.AddCylinder(At(Vector3::ZERO, Vector3(2.1f, 0.1f, 2.1f)), 12);
    mesh.AddSphere(At(Vector3(0.0f, 0.2f, -0.1f), Vector3(0.8f, 0.55f, 0.8f)));
    for (float side : {-1.0f, 1.0f})
        mesh.AddCone(At(Vector3(side * 0.45f, 0.0f, 1.1f), Vector3(0.2f, 0.7f, 0.2f), ALONG_Z), 12);
    mesh.NextGeometry();
    mesh.AddSphere(At(Vector3(0.0f, 0.1f, 0.75f), Vector3(0.45f, 0.3f, 0.3f)));
    for (float angle = 0.0f; angle < 360.0f; angle += 60.0f)
    {
        const Quaternion around(0.0f, angle + 30.0f, 0.0f);
        mesh.AddSphere(At(around * Vector3(0.0f, 0.0f, -0.95f), Vector3(0.18f, 0.14f, 0.18f)), 8, 12);
    }
}

/// A swept delta with wingtip guns and a glowing engine.
void Enemy02(MeshBuilder& mesh)
{
    mesh.AddSphere(At(Vector3::ZERO, Vector3(0.6f, 0.4f, 2.0f)));
    mesh.AddSlab({{0.0f, 1.0f}, {1.4f, -0.8f}, {1.1f, -1.0f}, {-1.1f, -1.0f}, {-1.4f, -0.8f}}, 0.1f,
        At(Vector3::ZERO, Vector3::ONE));
    for (float side : {-1.0f, 1.0f})
    {
        mesh.AddCylinder(At(Vector3(side * 1.3f, 0.0f, -0.4f), Vector3(0.14f, 1.0f, 0.14f), ALONG_Z), 10);
        mesh.AddSlab({{0.0f, -1.0f}, {0.35f, -1.0f}, {0.35f, -0.8f}, {0.0f, -0.3f}}, 0.05f,
            At(Vector3(side * 0.55f, 0.1f, 0.0f), Vector3::ONE, UPRIGHT));
    }
    mesh.NextGeometry();
    mesh.AddCylinder(At(Vector3(0.0f, 0.0f, -1.0f), Vector3(0.35f, 0.12f, 0.35f), ALONG_Z), 12);
    mesh.AddSphere(At(Vector3(0.0f, 0.2f, 0.45f), Vector3(0.3f, 0.2f, 0.5f)));
}

/// A broad armoured gunship: a flat hull with shoulder pods, three barrels and two engines.
void Enemy03(MeshBuilder& mesh)
{
    mesh.AddSlab({{-0.7f, 1.1f}, {0.7f, 1.1f}, {1.5f, 0.2f}, {1.5f, -1.0f}, {-1.5f, -1.0f}, {-1.5f, 0.2f}}, 0.5f,
        At(Vector3::ZERO, Vector3::ONE));
    mesh.AddBox(At(Vector3(0.0f, 0.35f, -0.1f), Vector3(1.1f, 0.35f, 1.3f)));
    for (float side : {-1.0f, 1.0f})
    {
        mesh.AddSphere(At(Vector3(side * 1.55f, 0.05f, -0.1f), Vector3(0.75f, 0.6f, 1.6f)), 12, 16);
        mesh.AddCylinder(At(Vector3(side * 1.55f, 0.05f, 0.95f), Vector3(0.16f, 0.6f, 0.16f), ALONG_Z), 10);
    }
    mesh.AddCylinder(At(Vector3(0.0f, 0.1f, 1.35f), Vector3(0.22f, 0.8f, 0.22f), ALONG_Z), 12);
    mesh.NextGeometry();
    for (float side : {-1.0f, 1.0f})
        mesh.AddCylinder(At(Vector3(side * 0.6f, 0.0f, -1.05f), Vector3(0.45f, 0.12f, 0.3f), ALONG_Z), 12);
    mesh.AddBox(At(Vector3(0.0f, 0.55f, 0.35f), Vector3(0.7f, 0.06f, 0.2f)));
}

/// A long lance with forward-swept vanes and a lens at its tip, where its beam starts.
void Enemy04(MeshBuilder& mesh)
{
    mesh.AddSphere(At(Vector3(0.0f, 0.0f, -0.2f), Vector3(0.55f, 0.45f, 2.8f)));
    mesh.AddCylinder(At(Vector3(0.0f, 0.0f, 1.15f), Vector3(0.2f, 0.9f, 0.2f), ALONG_Z), 10);
    const Outline vane = {{-0.2f, -0.6f}, {-1.5f, 0.3f}, {-1.6f, 0.1f}, {-0.25f, -1.2f}};
    mesh.AddSlab(vane, 0.07f, At(Vector3::ZERO, Vector3::ONE));
    mesh.AddSlab(Mirrored(vane), 0.07f, At(Vector3::ZERO, Vector3::ONE));
    for (float side : {-1.0f, 1.0f})
        mesh.AddSphere(At(Vector3(side * 1.55f, 0.0f, 0.2f), Vector3(0.16f, 0.16f, 0.7f)), 8, 12);
    mesh.NextGeometry();
    mesh.AddSphere(At(Vector3(0.0f, 0.0f, 1.65f), Vector3(0.3f, 0.3f, 0.3f)), 10, 14);
    mesh.AddCylinder(At(Vector3(0.0f, 0.0f, -1.55f), Vector3(0.32f, 0.1f, 0.32f), ALONG_Z), 10);
}

}

std::vector<Design> CraftDesigns()
{
    return {
        {"Ship01", Ship01},
        {"Ship02", Ship02},
        {"Ship03", Ship03},
        {"Enemy01", Enemy01},
        {"Enemy02", Enemy02},
        {"Enemy03", Enemy03},
        {"Enemy04", Enemy04},
    };
}
