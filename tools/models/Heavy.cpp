// The bosses, their wing parts and turrets, and the cannons. The bosses are built at their size in
// the battle (about seven units long); the wing parts are separate models, so that the second phase
// can draw them in and shed the outer ones.

#include "tools/models/Designs.h"

using namespace Urho3D;
using namespace Shape;

namespace
{

void Boss01(MeshBuilder& mesh)
{
    mesh.AddSphere(At(Vector3(0.0f, 0.0f, -0.2f), Vector3(3.6f, 1.3f, 6.6f)), 16, 24);
    mesh.AddSlab({{-1.3f, 3.3f}, {1.3f, 3.3f}, {2.0f, 1.8f}, {2.0f, -2.5f}, {-2.0f, -2.5f}, {-2.0f, 1.8f}}, 0.6f,
        At(Vector3::ZERO, Vector3::ONE));
    mesh.AddBox(At(Vector3(0.0f, 0.55f, -0.6f), Vector3(1.4f, 0.7f, 2.0f)));
    for (float side : {-1.0f, 1.0f})
    {
        mesh.AddCylinder(At(Vector3(side * 0.9f, 0.0f, 3.3f), Vector3(0.35f, 1.4f, 0.35f), ALONG_Z), 14);
        mesh.AddBox(At(Vector3(side * 1.75f, 0.3f, 0.4f), Vector3(0.5f, 0.5f, 2.6f)));
    }
    mesh.NextGeometry();
    mesh.AddSphere(At(Vector3(0.0f, 0.95f, 0.2f), Vector3(0.9f, 0.5f, 1.1f)));
    for (float x : {-1.1f, 0.0f, 1.1f})
        mesh.AddCylinder(At(Vector3(x, 0.0f, -3.45f), Vector3(0.7f, 0.2f, 0.7f), ALONG_Z), 16);
}

void Boss02(MeshBuilder& mesh)
{
    mesh.AddCylinder(At(Vector3::ZERO, Vector3(4.6f, 1.1f, 7.2f)), 6);
    mesh.AddCylinder(At(Vector3(0.0f, 0.7f, -0.5f), Vector3(2.4f, 0.6f, 3.6f)), 8);
    mesh.AddSlab({{0.0f, 4.2f}, {1.0f, 2.6f}, {-1.0f, 2.6f}}, 0.5f, At(Vector3(0.0f, 0.1f, 0.0f), Vector3::ONE));
    for (float side : {-1.0f, 1.0f})
    {
        mesh.AddCone(At(Vector3(side * 1.3f, 0.0f, 3.4f), Vector3(0.45f, 1.4f, 0.45f), ALONG_Z), 12);
        mesh.AddCylinder(At(Vector3(side * 1.2f, 0.0f, -3.4f), Vector3(0.9f, 0.9f, 0.9f), ALONG_Z), 16);
    }
    mesh.NextGeometry();
    mesh.AddSphere(At(Vector3(0.0f, 1.1f, 0.3f), Vector3(1.2f, 0.6f, 1.6f)));
    for (float side : {-1.0f, 1.0f})
        mesh.AddCylinder(At(Vector3(side * 1.2f, 0.0f, -3.9f), Vector3(0.75f, 0.15f, 0.75f), ALONG_Z), 16);
}

/// A wing from its root at x = 0 outward to the side `side` (+1 right, -1 left). Each side is a
/// model of its own, so that the boss's collision box, which merges its parts' boxes unturned,
/// covers both.
void BossWing(MeshBuilder& mesh, float side)
{
    Outline outline = {{0.0f, 1.1f}, {3.2f, 0.2f}, {3.2f, -0.4f}, {0.0f, -1.3f}};
    if (side < 0.0f)
        outline = Mirrored(outline);
    mesh.AddSlab(outline, 0.24f, At(Vector3::ZERO, Vector3::ONE));
    mesh.AddCylinder(At(Vector3(side * 1.6f, 0.0f, -0.1f), Vector3(0.22f, 3.2f, 0.22f), UPRIGHT), 10);
    mesh.NextGeometry();
    mesh.AddBox(At(Vector3(side * 1.8f, 0.14f, 0.35f), Vector3(1.6f, 0.05f, 0.12f)));
}

/// An engine pod that ends a wing; shed in the second phase.
void BossWingTip(MeshBuilder& mesh)
{
    mesh.AddCylinder(At(Vector3::ZERO, Vector3(0.7f, 2.2f, 0.7f), ALONG_Z), 14);
    mesh.AddCone(At(Vector3(0.0f, 0.0f, 1.5f), Vector3(0.7f, 0.8f, 0.7f), ALONG_Z), 14);
    mesh.NextGeometry();
    mesh.AddCylinder(At(Vector3(0.0f, 0.0f, -1.15f), Vector3(0.55f, 0.12f, 0.55f), ALONG_Z), 12);
}

/// A gun turret that sits on a boss; its base reaches down to the plane the shots fly in.
void Turret(MeshBuilder& mesh)
{
    mesh.AddCylinder(At(Vector3(0.0f, -0.2f, 0.0f), Vector3(1.4f, 0.6f, 1.4f)), 12);
    mesh.AddSphere(At(Vector3(0.0f, 0.15f, 0.0f), Vector3(1.1f, 0.8f, 1.1f)), 10, 16);
    mesh.AddCylinder(At(Vector3(0.0f, 0.2f, 0.75f), Vector3(0.22f, 1.0f, 0.22f), ALONG_Z), 10);
    mesh.NextGeometry();
    mesh.AddSphere(At(Vector3(0.0f, 0.45f, 0.15f), Vector3(0.45f, 0.3f, 0.45f)), 8, 12);
}

/// A single-barrel ground cannon on an octagonal pad.
void Cannon01(MeshBuilder& mesh)
{
    mesh.AddCylinder(At(Vector3(0.0f, -0.3f, 0.0f), Vector3(2.4f, 0.3f, 2.4f)), 8);
    mesh.AddCylinder(At(Vector3(0.0f, -0.05f, 0.0f), Vector3(1.6f, 0.3f, 1.6f)), 8);
    mesh.NextGeometry();
    mesh.AddSphere(At(Vector3(0.0f, 0.2f, 0.0f), Vector3(1.2f, 0.9f, 1.2f)), 10, 16);
    mesh.AddCylinder(At(Vector3(0.0f, 0.3f, 0.9f), Vector3(0.28f, 1.2f, 0.28f), ALONG_Z), 10);
    mesh.AddCylinder(At(Vector3(0.0f, 0.3f, 1.5f), Vector3(0.38f, 0.2f, 0.38f), ALONG_Z), 10);
    // A glowing sensor ring on the dome and the muzzle make the cannon stand out from its pad.
    mesh.NextGeometry();
    mesh.AddCylinder(At(Vector3(0.0f, 0.45f, 0.0f), Vector3(1.25f, 0.08f, 1.25f)), 16);
    mesh.AddSphere(At(Vector3(0.0f, 0.3f, 1.62f), Vector3(0.24f, 0.24f, 0.1f)), 6, 10);
}

/// A heavier twin cannon on a square pad with armour blocks.
void Cannon02(MeshBuilder& mesh)
{
    mesh.AddBox(At(Vector3(0.0f, -0.3f, 0.0f), Vector3(2.8f, 0.3f, 2.8f)));
    for (float side : {-1.0f, 1.0f})
        mesh.AddBox(At(Vector3(side * 1.15f, -0.05f, -0.6f), Vector3(0.4f, 0.4f, 1.2f)));
    mesh.NextGeometry();
    mesh.AddBox(At(Vector3(0.0f, 0.15f, -0.1f), Vector3(1.5f, 0.7f, 1.4f)));
    for (float side : {-1.0f, 1.0f})
    {
        mesh.AddCylinder(At(Vector3(side * 0.35f, 0.25f, 1.0f), Vector3(0.24f, 1.4f, 0.24f), ALONG_Z), 10);
        mesh.AddCylinder(At(Vector3(side * 0.35f, 0.25f, 1.7f), Vector3(0.32f, 0.15f, 0.32f), ALONG_Z), 10);
    }
    mesh.NextGeometry();
    mesh.AddBox(At(Vector3(0.0f, 0.52f, -0.1f), Vector3(1.2f, 0.06f, 0.25f)));
    for (float side : {-1.0f, 1.0f})
        mesh.AddSphere(At(Vector3(side * 0.35f, 0.25f, 1.8f), Vector3(0.2f, 0.2f, 0.1f)), 6, 10);
}

}

std::vector<Design> HeavyDesigns()
{
    return {
        {"Boss01", Boss01},
        {"Boss02", Boss02},
        {"BossWingR", [](MeshBuilder& m) { BossWing(m, 1.0f); }},
        {"BossWingL", [](MeshBuilder& m) { BossWing(m, -1.0f); }},
        {"BossWingTip", BossWingTip},
        {"Turret", Turret},
        {"Cannon01", Cannon01},
        {"Cannon02", Cannon02},
    };
}
