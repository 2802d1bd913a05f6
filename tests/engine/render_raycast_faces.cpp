#include "engine/core/Context.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/Octree.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/StaticModel.h"
#include "engine/io/FileSystem.h"
#include "engine/io/Log.h"
#include "engine/resource/ResourceCache.h"
#include "engine/scene/Scene.h"

#include "render_TestModels.h"

#include <gtest/gtest.h>

using namespace Urho3D;

namespace
{

/// Triangle-level rays see the outside of a model only, so that a ray cast from within a ship does
/// not stop on that ship.
class RaycastFacesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context_->RegisterSubsystem(new Log(context_));
        context_->GetSubsystem<Log>()->SetQuiet(true);
        context_->RegisterSubsystem(new FileSystem(context_));
        context_->RegisterSubsystem(new ResourceCache(context_));
        context_->RegisterFactory<Model>();
        context_->RegisterFactory<Material>();
        RegisterRendererLibrary(context_);
        scene_ = new Scene(context_);
        octree_ = scene_->CreateComponent<Octree>();
    }

    StaticModel* Add(Model* model, const Vector3& position, const Vector3& scale = Vector3::ONE)
    {
        Node* node = scene_->CreateChild("Model");
        node->SetPosition(position);
        node->SetScale(scale);
        auto* staticModel = node->CreateComponent<StaticModel>();
        staticModel->SetModel(model);
        return staticModel;
    }

    std::vector<RayQueryResult> Cast(const Ray& ray, float maxDistance)
    {
        std::vector<RayQueryResult> results;
        RayOctreeQuery query(results, ray, RAY_TRIANGLE, maxDistance, DRAWABLE_GEOMETRY, 1);
        octree_->RaycastSingle(query);
        return results;
    }

    SharedPtr<Context> context_{new Context()};
    SharedPtr<Scene> scene_;
    Octree* octree_{};
};

TEST_F(RaycastFacesTest, RayFromInsideAClosedBoxHitsNothingOfIt)
{
    SharedPtr<Model> box = CreateBoxModel(context_);
    // Mirrored by a negative scale the winding turns round; the outside must stay the outside.
    for (const Vector3& scale : {Vector3(4, 4, 4), Vector3(-4, 4, 4), Vector3(4, -4, -4)})
    {
        SCOPED_TRACE(scale.ToString().CString());
        scene_->RemoveAllChildren();
        StaticModel* model = Add(box, Vector3(0, 0, 10), scale);

        for (const Vector3& direction : {Vector3::FORWARD, Vector3::BACK, Vector3::UP, Vector3(1, 1, 1).Normalized()})
            EXPECT_TRUE(Cast(Ray(Vector3(0, 0, 10.5f), direction), 100.0f).empty());

        // From outside the near face is hit, not the far one behind it.
        std::vector<RayQueryResult> hits = Cast(Ray(Vector3(0, 0, 0), Vector3::FORWARD), 100.0f);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].drawable_, model);
        EXPECT_NEAR(hits[0].distance_, 8.0f, 1e-4f);
        EXPECT_TRUE(hits[0].normal_.Equals(Vector3::BACK, 1e-4f));
        hits = Cast(Ray(Vector3(0, 20, 10), Vector3::DOWN), 100.0f);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_NEAR(hits[0].distance_, 18.0f, 1e-4f);
        EXPECT_TRUE(hits[0].normal_.Equals(Vector3::UP, 1e-4f));
    }
}

TEST_F(RaycastFacesTest, AnOpenFinBehindAModelDoesNotHideItsOutside)
{
    // A closed box with a single fin below it that faces down, away from a ray cast from above: the ray
    // leaves the fin from behind, which must not count as starting inside the model.
    SharedPtr<Model> model = CreateQuadsModel(context_,
        {{Vector3(0.5f, 0, 0), Vector3::RIGHT}, {Vector3(-0.5f, 0, 0), Vector3::LEFT}, {Vector3(0, 0.5f, 0), Vector3::UP},
            {Vector3(0, -0.5f, 0), Vector3::DOWN}, {Vector3(0, 0, 0.5f), Vector3::FORWARD},
            {Vector3(0, 0, -0.5f), Vector3::BACK}, {Vector3(0, -0.8f, 0), Vector3::DOWN}},
        0.5f);
    Add(model, Vector3::ZERO);
    std::vector<RayQueryResult> hits = Cast(Ray(Vector3(0, 10, 0), Vector3::DOWN), 100.0f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].distance_, 9.5f, 1e-4f);
    // From inside the box the fin's back and the box's inside are passed.
    EXPECT_TRUE(Cast(Ray(Vector3(0, 0, 0), Vector3::DOWN), 100.0f).empty());
}

TEST_F(RaycastFacesTest, ShipBeamStartsInFrontOfTheShipWithoutHittingIt)
{
    auto* cache = context_->GetSubsystem<ResourceCache>();
    ASSERT_TRUE(cache->AddResourceDir(String(BIN_DIR) + "/Data"));
    const char* ships[] = {"Models/Ship01.mdl", "Models/Ship02.mdl", "Models/Ship03.mdl", "Models/Enemy01.mdl",
        "Models/Enemy02.mdl", "Models/Boss01.mdl", "Models/Boss02.mdl"};
    for (const char* name : ships)
    {
        SCOPED_TRACE(name);
        auto* model = cache->GetResource<Model>(name);
        ASSERT_NE(model, nullptr);
        scene_->RemoveAllChildren();
        // Turned like a ship in flight, so that the model is not only tried along its own axes.
        Node* node = scene_->CreateChild("Ship");
        node->SetPosition(Vector3(3, 0, 5));
        node->SetRotation(Quaternion(0.0f, 30.0f, 0.0f));
        auto* ship = node->CreateComponent<StaticModel>();
        ship->SetModel(model);

        const Vector3 forward = node->GetWorldRotation() * Vector3::FORWARD;
        const Vector3 origin = node->GetWorldPosition() + forward;
        EXPECT_TRUE(Cast(Ray(origin, forward), 41.0f).empty());

        // The same ship ahead of the beam is hit on its outside.
        const Vector3 behind = node->GetWorldPosition() - forward * 30.0f;
        std::vector<RayQueryResult> hits = Cast(Ray(behind, forward), 41.0f);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].drawable_, ship);
        EXPECT_LT(hits[0].normal_.DotProduct(forward), 0.0f);
    }
}

}
