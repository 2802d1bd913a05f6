// Builds the game's models in the engine's binary format into the Data folder given as the only
// argument. Ships and enemies face +Z (the templates turn the enemies round); parts that take their
// own material in the templates are separate geometries, in the templates' material order.

#include "tools/models/MeshBuilder.h"

#include "engine/core/Context.h"
#include "engine/graphics/Model.h"
#include "engine/io/File.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

using namespace Urho3D;

namespace
{

Placement At(const Vector3& position, const Vector3& scale, const Quaternion& rotation = Quaternion::IDENTITY)
{
    return {position, scale, rotation};
}

/// Turns a part built along +Y so that it points along +Z.
const Quaternion ALONG_Z(90.0f, 0.0f, 0.0f);
/// Stands a slab outlined in XZ up into the YZ plane (a fin).
const Quaternion UPRIGHT(0.0f, 0.0f, 90.0f);

using Outline = std::vector<std::pair<float, float>>;

Outline Mirrored(const Outline& outline)
{
    Outline mirrored;
    for (auto it = outline.rbegin(); it != outline.rend(); ++it)
        mirrored.emplace_back(-it->first, it->second);
    return mirrored;
}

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
    mesh.AddSphere(At(Vector3::ZERO, Vector3(0.35f, 0.3f, 2.6f)));
    mesh.AddCone(At(Vector3(0.0f, 0.0f, 1.6f), Vector3(0.18f, 0.9f, 0.18f), ALONG_Z), 16);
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

void Enemy01(MeshBuilder& mesh)
{
    mesh.AddSphere(At(Vector3::ZERO, Vector3(1.6f, 0.35f, 1.6f)));
    mesh.AddCylinder(At(Vector3::ZERO, Vector3(1.8f, 0.08f, 1.8f)), 32);
    mesh.AddSphere(At(Vector3(0.0f, 0.15f, 0.0f), Vector3(0.7f, 0.5f, 0.7f)));
    for (float side : {-1.0f, 1.0f})
        mesh.AddCone(At(Vector3(side * 0.35f, 0.0f, 0.85f), Vector3(0.16f, 0.5f, 0.16f), ALONG_Z), 12);
}

void Enemy02(MeshBuilder& mesh)
{
    mesh.AddSphere(At(Vector3::ZERO, Vector3(0.5f, 0.35f, 1.5f)));
    mesh.AddSlab({{-1.2f, -0.5f}, {0.0f, 0.7f}, {1.2f, -0.5f}, {0.9f, -0.7f}, {-0.9f, -0.7f}}, 0.08f,
        At(Vector3::ZERO, Vector3::ONE));
    for (float side : {-1.0f, 1.0f})
    {
        mesh.AddCylinder(At(Vector3(side * 0.45f, 0.0f, 0.3f), Vector3(0.12f, 0.8f, 0.12f), ALONG_Z), 12);
        mesh.AddCone(At(Vector3(side * 1.15f, 0.0f, -0.3f), Vector3(0.15f, 0.6f, 0.15f), ALONG_Z), 12);
    }
}

void Boss01(MeshBuilder& mesh)
{
    // The template adds wings at x = +-1.5 of width 1.5, so the hull stays within |x| < 0.8.
    mesh.AddSphere(At(Vector3::ZERO, Vector3(1.6f, 0.8f, 2.2f)));
    mesh.AddBox(At(Vector3(0.0f, 0.0f, 0.85f), Vector3(1.4f, 0.45f, 0.6f)));
    for (float side : {-1.0f, 1.0f})
        mesh.AddCylinder(At(Vector3(side * 0.45f, 0.0f, 1.35f), Vector3(0.22f, 1.1f, 0.22f), ALONG_Z), 16);
    mesh.AddBox(At(Vector3(0.0f, 0.45f, -0.2f), Vector3(0.6f, 0.4f, 0.6f)));
    mesh.AddSphere(At(Vector3(0.0f, 0.68f, -0.2f), Vector3(0.45f, 0.35f, 0.45f)));
    for (float x : {-0.45f, 0.0f, 0.45f})
        mesh.AddCylinder(At(Vector3(x, 0.0f, -1.05f), Vector3(0.35f, 0.4f, 0.35f), ALONG_Z), 16);
}

void Boss02(MeshBuilder& mesh)
{
    // Wings at x = +-2 of width 2: the hull stays within |x| < 1.1.
    mesh.AddCylinder(At(Vector3::ZERO, Vector3(2.2f, 0.5f, 2.6f)), 6);
    mesh.AddCylinder(At(Vector3(0.0f, 0.45f, -0.1f), Vector3(0.9f, 0.5f, 0.9f)), 8);
    mesh.AddSphere(At(Vector3(0.0f, 0.7f, -0.1f), Vector3(0.6f, 0.4f, 0.6f)));
    mesh.AddCylinder(At(Vector3(0.0f, 0.0f, 1.35f), Vector3(0.35f, 1.0f, 0.35f), ALONG_Z), 16);
    for (float side : {-1.0f, 1.0f})
    {
        mesh.AddCone(At(Vector3(side * 0.65f, 0.0f, 1.35f), Vector3(0.3f, 0.9f, 0.3f), ALONG_Z), 12);
        mesh.AddCylinder(At(Vector3(side * 0.5f, 0.0f, -1.25f), Vector3(0.45f, 0.4f, 0.45f), ALONG_Z), 16);
    }
}

}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output Data folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Models";
    std::filesystem::create_directories(folder);

    struct Design
    {
        const char* name;
        std::function<void(MeshBuilder&)> build;
    };
    const Design designs[] = {
        {"Box", [](MeshBuilder& m) { m.AddBox(At(Vector3::ZERO, Vector3::ONE)); }},
        {"Sphere", [](MeshBuilder& m) { m.AddSphere(At(Vector3::ZERO, Vector3::ONE), 16, 32); }},
        {"Cylinder", [](MeshBuilder& m) { m.AddCylinder(At(Vector3::ZERO, Vector3::ONE), 32); }},
        {"Cone", [](MeshBuilder& m) { m.AddCone(At(Vector3::ZERO, Vector3::ONE), 32); }},
        {"Plane", [](MeshBuilder& m) { m.AddPlane(At(Vector3::ZERO, Vector3::ONE)); }},
        {"Ship01", Ship01},
        {"Ship02", Ship02},
        {"Ship03", Ship03},
        {"Enemy01", Enemy01},
        {"Enemy02", Enemy02},
        {"Boss01", Boss01},
        {"Boss02", Boss02},
    };

    SharedPtr<Context> context(new Context());
    bool ok = true;
    for (const Design& design : designs)
    {
        MeshBuilder mesh;
        design.build(mesh);
        SharedPtr<Model> model = mesh.Build(context);
        const std::string path = (folder / (std::string(design.name) + ".mdl")).string();
        File file(context, path.c_str(), FILE_WRITE);
        if (!file.IsOpen() || !model->Save(file))
        {
            std::fprintf(stderr, "Could not write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
