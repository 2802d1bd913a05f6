/*
 * Checks spatial queries against the octree, and the drawables, lights and zones that live in a
 * scene. The fixture makes a scene with an octree and a shared unit cube; AddBox places cubes and
 * Cast returns what a single ray hits. Distances follow from the cube's half edge of 0.5 times the
 * node scale. Queries write into a vector owned by the caller, which is read once the octree has
 * run them. The light and zone tests build their own scene, since they need no octree.
 */
#include "engine/core/Context.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Octree.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/StaticModel.h"
#include "engine/graphics/StaticModelGroup.h"
#include "engine/graphics/Zone.h"
#include "engine/scene/Scene.h"

#include "render_TestModels.h"

#include <gtest/gtest.h>

using namespace Urho3D;

namespace
{

class OctreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRendererLibrary(context_);
        scene_ = new Scene(context_);
        octree_ = scene_->CreateComponent<Octree>();
        box_ = CreateBoxModel(context_);
    }

    // The scale is uniform, so a box at depth d has its front face at d - 0.5 * scale.
    StaticModel* AddBox(const Vector3& position, float scale = 1.0f, unsigned viewMask = DEFAULT_VIEWMASK)
    {
        Node* node = scene_->CreateChild("Box");
        node->SetPosition(position);
        node->SetScale(scale);
        auto* model = node->CreateComponent<StaticModel>();
        model->SetModel(box_);
        model->SetViewMask(viewMask);
        return model;
    }

    // Returns one hit or an empty vector. The query is limited to geometry, and by default it
    // tests triangles rather than bounding boxes.
    std::vector<RayQueryResult> Cast(const Ray& ray, float maxDistance, unsigned viewMask = DEFAULT_VIEWMASK,
        RayQueryLevel level = RAY_TRIANGLE)
    {
        std::vector<RayQueryResult> results;
        // The query fills the vector it is given, so results has to outlive it.
        RayOctreeQuery query(results, ray, level, maxDistance, DRAWABLE_GEOMETRY, viewMask);
        octree_->RaycastSingle(query);
        return results;
    }

    SharedPtr<Context> context_{new Context()};
    SharedPtr<Scene> scene_;
    Octree* octree_{};
    SharedPtr<Model> box_;
};

TEST_F(OctreeTest, RaycastSingleGivesTheNearestTriangleHit)
{
    // The farther box is created first, so the result cannot come from creation order.
    StaticModel* far = AddBox(Vector3(0, 0, 20));
    StaticModel* near = AddBox(Vector3(0, 0, 10), 2.0f);
    std::vector<RayQueryResult> results = Cast(Ray(Vector3::ZERO, Vector3::FORWARD), 100.0f);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].drawable_, near);
    EXPECT_EQ(results[0].node_, near->GetNode());
    // The scaled box's front face is one unit before its centre.
    EXPECT_NEAR(results[0].distance_, 9.0f, 1e-4f);
    EXPECT_NEAR(results[0].position_.z_, 9.0f, 1e-4f);
    EXPECT_NEAR(results[0].normal_.z_, -1.0f, 1e-4f);

    // Moving the near box aside is seen by the next query.
    near->GetNode()->SetPosition(Vector3(5, 0, 10));
    // Moved to x = 5 with a half width of 1, the box spans 4 to 6 and clears the ray. The next
    // surface is the far box's face at 20 - 0.5 = 19.5.
    results = Cast(Ray(Vector3::ZERO, Vector3::FORWARD), 100.0f);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].drawable_, far);
    EXPECT_NEAR(results[0].distance_, 19.5f, 1e-4f);
}

TEST_F(OctreeTest, MaxDistanceIsExclusive)
{
    AddBox(Vector3(0, 0, 10.5f));
    // The face is at exactly 10.
    const std::pair<float, bool> cases[] = {{9.99f, false}, {10.0f, false}, {10.01f, true}, {M_INFINITY, true}};
    for (const auto& [maxDistance, hit] : cases)
        EXPECT_EQ(Cast(Ray(Vector3::ZERO, Vector3::FORWARD), maxDistance).size(), hit ? 1u : 0u) << maxDistance;
}

TEST_F(OctreeTest, ViewMaskAndFlagsFilterHits)
{
    StaticModel* flame = AddBox(Vector3(0, 0, 5), 1.0f, 2);
    StaticModel* hull = AddBox(Vector3(0, 0, 10), 1.0f, 1);
    // A drawable counts when its mask shares a bit with the query's: 2 & 1 is 0, so the nearer box
    // is passed over and does not block the one behind. With the default mask the nearer box wins
    // again.
    std::vector<RayQueryResult> results = Cast(Ray(Vector3::ZERO, Vector3::FORWARD), 50.0f, 1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].drawable_, hull);
    results = Cast(Ray(Vector3::ZERO, Vector3::FORWARD), 50.0f);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].drawable_, flame);

    std::vector<RayQueryResult> lightHits;
    // With only lights asked for, the two boxes on the ray are filtered out by type.
    RayOctreeQuery lightQuery(lightHits, Ray(Vector3::ZERO, Vector3::FORWARD), RAY_TRIANGLE, 50.0f, DRAWABLE_LIGHT);
    octree_->RaycastSingle(lightQuery);
    EXPECT_TRUE(lightHits.empty());

    // A disabled drawable is not hit.
    flame->SetEnabled(false);
    results = Cast(Ray(Vector3::ZERO, Vector3::FORWARD), 50.0f);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].drawable_, hull);
}

TEST_F(OctreeTest, TriangleLevelMissesWhatTheBoxWouldHit)
{
    // A ray grazing past a rotated box still crosses its world-space bounding box.
    StaticModel* model = AddBox(Vector3(0, 0, 10));
    model->GetNode()->SetRotation(Quaternion(45.0f, Vector3::FORWARD));
    // Turned by 45 degrees, the box's corners reach 0.707 along x and y, so its bounding box
    // contains the point (0.6, 0.6). The turned square itself ends where |x| + |y| = 0.707, and
    // 1.2 is well outside.
    Ray ray(Vector3(0.6f, 0.6f, 0.0f), Vector3::FORWARD);
    EXPECT_EQ(Cast(ray, 50.0f, DEFAULT_VIEWMASK, RAY_AABB).size(), 1u);
    EXPECT_TRUE(Cast(ray, 50.0f).empty());
}

TEST_F(OctreeTest, RaycastListsAllHitsNearestFirstAndDrawablesLeaveWithTheirNodes)
{
    // Created from far to near, so the ascending distances below have to come from sorting.
    AddBox(Vector3(0, 0, 30));
    StaticModel* middle = AddBox(Vector3(0, 0, 20));
    AddBox(Vector3(0, 0, 10));
    std::vector<RayQueryResult> results;
    RayOctreeQuery query(results, Ray(Vector3::ZERO, Vector3::FORWARD), RAY_TRIANGLE, 100.0f, DRAWABLE_GEOMETRY);
    octree_->Raycast(query);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_LT(results[0].distance_, results[1].distance_);
    EXPECT_LT(results[1].distance_, results[2].distance_);

    middle->GetNode()->Remove();
    // The same query and vector are used again. A count of 2 shows that a new run replaces the old
    // results instead of adding to them.
    octree_->Raycast(query);
    EXPECT_EQ(results.size(), 2u);
    EXPECT_EQ(octree_->GetNumDrawables(), 2u);
}

TEST_F(OctreeTest, FrustumQueryFindsWhatTheCameraSees)
{
    StaticModel* ahead = AddBox(Vector3(0, 0, 20));
    StaticModel* behind = AddBox(Vector3(0, 0, -20));
    StaticModel* beyondFar = AddBox(Vector3(0, 0, 400));
    // Far away boxes sit in deep octants, huge ones in the root: both are found.
    StaticModel* huge = AddBox(Vector3(0, 0, 100), 900.0f);
    Node* cameraNode = scene_->CreateChild("Camera");
    auto* camera = cameraNode->CreateComponent<Camera>();
    // The far clip has to be set before the query is built, because the frustum is taken from the
    // camera at that point. At 300 it leaves out the box whose front is at 399.5.
    camera->SetFarClip(300.0f);

    std::vector<Drawable*> found;
    FrustumOctreeQuery query(found, camera->GetFrustum(), DRAWABLE_GEOMETRY);
    octree_->GetDrawables(query);
    // Looks for membership and not for positions in the list, so the order in which octants are
    // visited does not matter.
    auto has = [&found](Drawable* drawable) { return std::find(found.begin(), found.end(), drawable) != found.end(); };
    EXPECT_TRUE(has(ahead));
    EXPECT_FALSE(has(behind));
    EXPECT_FALSE(has(beyondFar));
    EXPECT_TRUE(has(huge));
}

TEST_F(OctreeTest, OctreeAddedAfterTheDrawablesCollectsThem)
{
    // A separate scene is needed here, as the fixture's scene already has an octree before its
    // boxes arrive.
    SharedPtr<Scene> scene(new Scene(context_));
    Node* node = scene->CreateChild("Box");
    node->SetPosition(Vector3(0, 0, 5));
    node->CreateComponent<StaticModel>()->SetModel(box_);
    auto* octree = scene->CreateComponent<Octree>();
    std::vector<RayQueryResult> results;
    RayOctreeQuery query(results, Ray(Vector3::ZERO, Vector3::FORWARD), RAY_TRIANGLE, 100.0f, DRAWABLE_GEOMETRY);
    octree->RaycastSingle(query);
    EXPECT_EQ(results.size(), 1u);
    // The octree going first leaves the drawable without dangling references.
    scene->RemoveComponent(octree);
    // The drawable outlives the octree and must report null afterwards, or later use would reach a
    // destroyed object.
    EXPECT_EQ(node->GetComponent<StaticModel>()->GetOctree(), nullptr);
}

TEST_F(OctreeTest, StaticModelGroupIsHitAtItsInstances)
{
    Node* groupNode = scene_->CreateChild("Group");
    auto* group = groupNode->CreateComponent<StaticModelGroup>();
    group->SetModel(box_);
    Node* first = scene_->CreateChild("A");
    first->SetPosition(Vector3(0, 0, 10));
    Node* second = scene_->CreateChild("B");
    second->SetPosition(Vector3(3, 0, 10));
    group->AddInstanceNode(first);
    group->AddInstanceNode(second);
    std::vector<RayQueryResult> results = Cast(Ray(Vector3(3, 0, 0), Vector3::FORWARD), 100.0f);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].drawable_, group);
    // The drawable is the group, but the node is the instance that was struck, which lets a caller
    // tell the instances apart.
    EXPECT_EQ(results[0].node_, second);
    // The instances cover x from -0.5 to 0.5 and from 2.5 to 3.5. A ray at 1.5 runs through the
    // gap, so a box around the whole group is not enough for a hit.
    EXPECT_TRUE(Cast(Ray(Vector3(1.5f, 0, 0), Vector3::FORWARD), 100.0f).empty());
}

TEST_F(OctreeTest, StaticModelMaterialsPerGeometry)
{
    StaticModel* model = AddBox(Vector3::ZERO);
    SharedPtr<Material> red(new Material(context_));
    SharedPtr<Material> blue(new Material(context_));
    EXPECT_EQ(model->GetMaterial(), nullptr);
    // Without an index the material goes to the model's geometry, here the one at index 0.
    model->SetMaterial(red);
    EXPECT_EQ(model->GetMaterial(0), red);
    EXPECT_TRUE(model->SetMaterial(0, blue));
    // The cube has a single geometry, so index 1 is refused and the material at index 0 stays as
    // it was. Reading past the end gives null.
    EXPECT_FALSE(model->SetMaterial(1, red));
    EXPECT_EQ(model->GetMaterial(0), blue);
    EXPECT_EQ(model->GetMaterial(5), nullptr);
    EXPECT_EQ(model->GetNumGeometries(), 1u);
    EXPECT_EQ(model->GetBoundingBox(), BoundingBox(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f)));
    // A model change keeps the material of a geometry that still exists.
    model->SetModel(box_);
    EXPECT_EQ(model->GetMaterial(0), blue);
}

TEST(LightTest, DefaultsAndReach)
{
    SharedPtr<Context> context(new Context());
    SharedPtr<Scene> scene(new Scene(context));
    Node* node = scene->CreateChild("Light");
    auto* light = node->CreateComponent<Light>();
    EXPECT_EQ(light->GetLightType(), LIGHT_POINT);
    light->SetRange(5.0f);
    node->SetPosition(Vector3(10, 0, 0));
    // A range of 5 around x = 10 reaches to 15: the box starting at 13 is touched, the one
    // starting at 16 is not.
    EXPECT_TRUE(light->IsLit(BoundingBox(Vector3(13, -1, -1), Vector3(14, 1, 1))));
    EXPECT_FALSE(light->IsLit(BoundingBox(Vector3(16, -1, -1), Vector3(17, 1, 1))));

    // Fading between the fade distance and the draw distance from the camera.
    light->SetDrawDistance(150.0f);
    light->SetFadeDistance(100.0f);
    EXPECT_FLOAT_EQ(light->GetFade(50.0f), 1.0f);
    // Halfway between the two distances: (150 - 125) / (150 - 100) = 0.5. Up to the fade distance
    // the factor is 1, and at the draw distance it is 0.
    EXPECT_FLOAT_EQ(light->GetFade(125.0f), 0.5f);
    EXPECT_FLOAT_EQ(light->GetFade(150.0f), 0.0f);

    light->SetLightType(LIGHT_DIRECTIONAL);
    light->SetShadowBias(BiasParameters(0.00025f, 0.5f, 0.0f));
    // The fourth split is 0 and does not count, which leaves three splits and a shadow range equal
    // to the last of them, 200.
    light->SetShadowCascade(CascadeParameters(10.0f, 50.0f, 200.0f, 0.0f, 0.8f, 1.0f));
    EXPECT_FLOAT_EQ(light->GetShadowBias().constantBias_, 0.00025f);
    EXPECT_EQ(light->GetShadowCascade().GetNumSplits(), 3u);
    EXPECT_FLOAT_EQ(light->GetShadowCascade().GetShadowRange(), 200.0f);
    // A directional light has no reach to compare with, so even a box far beyond the earlier range
    // of 5 is lit.
    EXPECT_TRUE(light->IsLit(BoundingBox(Vector3(500, 500, 500), Vector3(501, 501, 501))));
}

TEST(ZoneTest, ContainsPointsOfItsRotatedBox)
{
    SharedPtr<Context> context(new Context());
    SharedPtr<Scene> scene(new Scene(context));
    Node* node = scene->CreateChild("Zone");
    auto* zone = node->CreateComponent<Zone>();
    zone->SetBoundingBox(BoundingBox(Vector3(-10, -1, -1), Vector3(10, 1, 1)));
    EXPECT_TRUE(zone->IsInside(Vector3(9, 0, 0)));
    // A quarter turn about the vertical swings the long side from x to z. The same point is now 9
    // units along an axis where the box extends 1.
    node->SetRotation(Quaternion(90.0f, Vector3::UP));
    EXPECT_FALSE(zone->IsInside(Vector3(9, 0, 0)));
    EXPECT_TRUE(zone->IsInside(Vector3(0, 0, 9)));
}

}
