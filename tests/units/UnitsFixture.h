/*
 * Builds a small battle around a real application object so that unit tests can spawn units and
 * inspect the results. SetUp registers box models, materials and a particle effect made in memory,
 * loads the definitions, then creates the scene and routes unit notifications into `messages`.
 * Tests call Make for a loose unit or Register for one the battle owns, and both spawn into the
 * same `world`. Globals such as deviceCatalog, gApp and Unit::onNotify outlive a single test, so
 * TearDown clears them.
 */
#pragma once

#include "app/Brimlok.h"
#include "battle/Device.h"
#include "battle/SceneBattle.h"
#include "battle/Unit.h"
#include "definitions/DeviceDefs.h"
#include "definitions/EngineDefs.h"
#include "definitions/ObjectDefs.h"

#include "engine/core/Context.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/IndexBuffer.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/Octree.h"
#include "engine/graphics/ParticleEffect.h"
#include "engine/graphics/StaticModel.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/io/Log.h"
#include "engine/math/Random.h"
#include "engine/math/Vector4.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resource/ResourceCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace UnitsTest
{

/// A closed box of the given size centred on the origin, with CPU-side copies for ray casts.
inline Urho3D::SharedPtr<Urho3D::Model> MakeBoxModel(Urho3D::Context* context, const Urho3D::Vector3& size)
{
    using namespace Urho3D;
    const Vector3 h = size * 0.5f;
    std::vector<float> vertices;
    std::vector<unsigned short> indices;
    const Vector3 normals[6] = {Vector3::RIGHT, Vector3::LEFT, Vector3::UP, Vector3::DOWN, Vector3::FORWARD,
        Vector3::BACK};
    for (const Vector3& n : normals)
    {
        // Two axes across the face, chosen so the corners run clockwise seen from outside.
        Vector3 u = std::abs(n.y_) > 0.5f ? Vector3::RIGHT : Vector3::UP;
        Vector3 v = n.CrossProduct(u);
        // Multiplying by `h` per component keeps just the extent along each axis. For size (2, 4,
        // 6) the RIGHT face has its centre at (1, 0, 0), `du` = (0, 2, 0) and `dv` = (0, 0, 3).
        const Vector3 centre(n.x_ * h.x_, n.y_ * h.y_, n.z_ * h.z_);
        const Vector3 du(u.x_ * h.x_, u.y_ * h.y_, u.z_ * h.z_);
        const Vector3 dv(v.x_ * h.x_, v.y_ * h.y_, v.z_ * h.z_);
        const Vector3 corners[4] = {centre - du - dv, centre + du - dv, centre + du + dv, centre - du + dv};
        // Index of this face's first vertex, at 8 floats per vertex: the second face finds 32
        // floats and starts at 4.
        auto base = static_cast<unsigned short>(vertices.size() / 8);
        // Position, normal and a zero texture coordinate, in the order the element mask below
        // expects. Changing the layout means changing the mask and both divisions by 8 too.
        for (const Vector3& c : corners)
            vertices.insert(vertices.end(), {c.x_, c.y_, c.z_, n.x_, n.y_, n.z_, 0.0f, 0.0f});
        // The two triangles are listed in both windings, so a face can be hit or seen from either
        // side. That gives 12 indices per face, 72 for the box, over 24 vertices.
        for (unsigned short i : {0, 1, 2, 2, 3, 0, 0, 2, 1, 2, 0, 3})
            indices.push_back(static_cast<unsigned short>(base + i));
    }
    SharedPtr<VertexBuffer> vb(new VertexBuffer(context));
    vb->SetShadowed(true);
    vb->SetSize(static_cast<unsigned>(vertices.size() / 8), MASK_POSITION | MASK_NORMAL | MASK_TEXCOORD1);
    vb->SetData(vertices.data());
    SharedPtr<IndexBuffer> ib(new IndexBuffer(context));
    ib->SetShadowed(true);
    // `false` selects 16-bit indices, which must match the element type of `indices`.
    ib->SetSize(static_cast<unsigned>(indices.size()), false);
    ib->SetData(indices.data());
    SharedPtr<Geometry> geometry(new Geometry(context));
    geometry->SetNumVertexBuffers(1);
    geometry->SetVertexBuffer(0, vb);
    geometry->SetIndexBuffer(ib);
    geometry->SetDrawRange(TRIANGLE_LIST, 0, static_cast<unsigned>(indices.size()));
    SharedPtr<Model> model(new Model(context));
    model->SetVertexBuffers({vb});
    model->SetIndexBuffers({ib});
    // Both slots share one geometry, so the model offers two material slots with identical shape.
    model->SetNumGeometries(2);
    model->SetGeometry(0, 0, geometry);
    model->SetGeometry(1, 0, geometry);
    // The model does not work out its bounds from the buffers, and octree queries test them before
    // looking at triangles.
    model->SetBoundingBox(BoundingBox(-h, h));
    return model;
}

/// A real application object with the small templates, objects and devices of tests/data/units,
/// and a battle world with an octree and a weightless physics world, as the battle has.
class UnitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        using namespace Urho3D;
        // The catalogue is global, so entries left by another test would mix with the ones loaded
        // below.
        deviceCatalog.clear();
        context = new Context();
        app = new Brimlok(context);
        cache = app->GetSubsystem<ResourceCache>();
        cache->AddResourceDir(String(TEST_DATA_DIR) + "/units");
        AddModel("Models/Box1.mdl", Vector3::ONE);
        AddModel("Models/Box2.mdl", Vector3(2.0f, 2.0f, 2.0f));
        AddModel("Models/Box246.mdl", Vector3(2.0f, 4.0f, 6.0f));
        AddMaterial("Materials/UnitA.xml", Vector4(0.2f, 0.4f, 0.6f, 1.0f));
        AddMaterial("Materials/UnitB.xml", Vector4(1.0f, 1.0f, 1.0f, 1.0f));
        AddMaterial("Materials/Fire.xml", Vector4(1.0f, 1.0f, 0.0f, 1.0f));
        SharedPtr<ParticleEffect> effect(new ParticleEffect(context));
        effect->SetName("Particle/Test.xml");
        cache->AddManualResource(effect);

        // The trailing slash matters, because the paths below are appended directly. It has to be
        // set before those loads.
        app->dataPath = std::string(TEST_DATA_DIR) + "/units/";
        // A failed ASSERT leaves SetUp at once. GoogleTest then skips the test body but still runs
        // TearDown, which must therefore cope with a half-built fixture.
        ASSERT_TRUE(LoadEngineDefs("Game/engine/units.xml", app->engineDefs, app->engineDefIndex));
        ASSERT_TRUE(LoadObjectDefs(app->dataPath + "Game/object/units.xml", app->objectDefs, app->objectDefIndex));
        ASSERT_TRUE(LoadDeviceDefs(app->dataPath + "Game/ship/device.xml"));

        battle = &app->battleScene;
        // Code that reaches the battle through the global must see the same scene the test works
        // on.
        ASSERT_EQ(battle, gBattleScene);
        battle->world = std::make_shared<Scene>(context);
        world = battle->world.get();
        world->CreateComponent<Octree>();
        physics = world->CreateComponent<PhysicsWorld>();
        // Without gravity, units stay where a test puts them unless something else moves them.
        physics->SetGravity(Vector3::ZERO);
        app->viewportScene = world;
        // Stands for one frame at 60 Hz, as the fixture runs no main loop.
        battle->lastTimeStep = 1.0f / 60.0f;
        // The static handler captures this fixture, so it must be removed before the fixture is
        // destroyed.
        Unit::onNotify = [this](const std::vector<std::string>& message) { messages.push_back(message); };
    }

    void TearDown() override
    {
        // Goes first, so that nothing sent during the teardown below is recorded.
        Unit::onNotify = nullptr;
        // Still null when SetUp stopped at one of the definition loads.
        if (battle)
        {
            // Units are released while the scene holding their nodes still exists; the scene, the
            // application and the context follow, each after what depends on it.
            battle->ResetUnits();
            battle->world.reset();
        }
        app.Reset();
        context.Reset();
        gApp = nullptr;
        deviceCatalog.clear();
    }

    void AddModel(const char* name, const Urho3D::Vector3& size)
    {
        Urho3D::SharedPtr<Urho3D::Model> model = MakeBoxModel(context, size);
        // The cache files a manual resource under its own name, so the name has to be set before
        // it is added.
        model->SetName(name);
        cache->AddManualResource(model);
    }

    void AddMaterial(const char* name, const Urho3D::Vector4& diffuse)
    {
        Urho3D::SharedPtr<Urho3D::Material> material(new Urho3D::Material(context));
        material->SetName(name);
        material->SetShaderParameter("MatDiffColor", diffuse);
        material->SetShaderParameter("MatEmissiveColor", Urho3D::Vector4(0.5f, 0.5f, 0.5f, 1.0f));
        cache->AddManualResource(material);
    }

    const EngineDef& Template(const std::string& id)
    {
        // The index maps an id to a position in engineDefs, so `id` must be one of the definitions
        // SetUp loaded. The result is a reference into the application's data, not a copy.
        auto it = app->engineDefIndex.find(id);
        EXPECT_NE(it, app->engineDefIndex.end()) << id;
        return *app->engineDefs[static_cast<std::size_t>(it->second)];
    }

    /// A spawned unit, not registered anywhere; null when it cannot be spawned.
    std::unique_ptr<Unit> Make(const std::string& id, const Urho3D::Vector3& at = Urho3D::Vector3::ZERO)
    {
        std::unique_ptr<Unit> unit(new Unit(context, id));
        if (!unit->Spawn(world))
            return nullptr;
        // The node is used only after Spawn has succeeded.
        unit->GetNode()->SetPosition(at);
        return unit;
    }

    /// A spawned unit registered with the battle; the registry owns it.
    Unit* Register(const std::string& id, const Urho3D::Vector3& at = Urho3D::Vector3::ZERO)
    {
        std::unique_ptr<Unit> unit = Make(id, at);
        // Taken before the move empties `unit`. It is null when Make failed, so callers expecting
        // a failure must check it.
        Unit* raw = unit.get();
        EXPECT_TRUE(battle->units.Add(std::move(unit))) << id;
        return raw;
    }

    int UnitsNamed(const char* name) const
    {
        std::vector<Urho3D::Node*> nodes;
        // `false` keeps the search to direct children of the scene, so nodes nested inside a unit
        // are not counted.
        world->GetChildren(nodes, false);
        int count = 0;
        for (Urho3D::Node* node : nodes)
            count += node->GetName() == name ? 1 : 0;
        return count;
    }

    Urho3D::SharedPtr<Urho3D::Context> context;
    Urho3D::SharedPtr<Brimlok> app;
    // This and the three pointers below are borrowed from the application and its battle, and are
    // valid only between SetUp and TearDown.
    Urho3D::ResourceCache* cache = nullptr;
    SceneBattle* battle = nullptr;
    Urho3D::Scene* world = nullptr;
    Urho3D::PhysicsWorld* physics = nullptr;
    std::vector<std::vector<std::string>> messages;
};

}
