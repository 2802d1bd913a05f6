/*
 * Checks collision shapes by casting rays at them and comparing the hit distances with surface
 * positions worked out by hand. The tests build nodes with a rigid body and one or more collision
 * shapes in the fixture's scene, then query the physics world for the first body along a line.
 * Rays mostly start far out on the x axis, so an expected distance is the start offset less the
 * position of the facing surface. Nodes added inside a loop are removed at the end of the pass,
 * since a leftover body would stand in the way of the next one.
 */
#include "physics_TestWorld.h"

#include <cmath>

using namespace Urho3D;

namespace
{

using PhysicsShape = PhysicsTest;

TEST_F(PhysicsShape, SizeOffsetAndNodeScaleShapeTheVolume)
{
    struct Case
    {
        const char* name_;
        ShapeType type_;
        Vector3 size_;
        Vector3 offset_;
        Vector3 nodeScale_;
        Vector3 rayOrigin_;
        /// Distance from the ray origin to the first hit; infinity for a miss.
        float expected_;
    };
    // Sizes are full extents, so half of one is taken off the start offset: the box of width 4
    // begins at x = -2, which gives 50 - 2 = 48. Node scale multiplies both size and offset: in
    // "scaled offset" the centre moves to z = 3 * 2 = 6 and the half width becomes 0.5 * 2 = 1,
    // which gives 49. The capsule's height includes its caps, so 6 puts the lower tip at y = -3
    // and the distance at 47. A zero or infinite extent yields nothing to hit.
    const Case cases[] = {
        {"box", SHAPE_BOX, Vector3(4.0f, 1.0f, 1.0f), Vector3::ZERO, Vector3::ONE, Vector3(-50, 0, 0), 48.0f},
        {"sphere", SHAPE_SPHERE, Vector3(3.0f, 3.0f, 3.0f), Vector3::ZERO, Vector3::ONE, Vector3(-50, 0, 0), 48.5f},
        {"offset", SHAPE_BOX, Vector3::ONE, Vector3(0, 0, 3), Vector3::ONE, Vector3(-50, 0, 3), 49.5f},
        {"offset leaves origin", SHAPE_BOX, Vector3::ONE, Vector3(0, 0, 3), Vector3::ONE, Vector3(-50, 0, 0), M_INFINITY},
        {"scaled", SHAPE_BOX, Vector3(4.0f, 1.0f, 1.0f), Vector3::ZERO, Vector3(2, 2, 2), Vector3(-50, 0, 0), 46.0f},
        {"scaled offset", SHAPE_BOX, Vector3::ONE, Vector3(0, 0, 3), Vector3(2, 2, 2), Vector3(-50, 0, 6), 49.0f},
        {"cylinder", SHAPE_CYLINDER, Vector3(2.0f, 4.0f, 2.0f), Vector3::ZERO, Vector3::ONE, Vector3(-50, 1.5f, 0), 49.0f},
        {"capsule", SHAPE_CAPSULE, Vector3(2.0f, 6.0f, 2.0f), Vector3::ZERO, Vector3::ONE, Vector3(0, -50, 0), 47.0f},
        {"no volume", SHAPE_BOX, Vector3(0.0f, 1.0f, 1.0f), Vector3::ZERO, Vector3::ONE, Vector3(-50, 0, 0), M_INFINITY},
        {"endless box", SHAPE_BOX, Vector3(-M_INFINITY, 1.0f, 1.0f), Vector3::ZERO, Vector3::ONE, Vector3(-50, 0, 0), M_INFINITY},
    };
    for (const Case& c : cases)
    {
        Node* node = scene_->CreateChild();
        node->SetScale(c.nodeScale_);
        node->CreateComponent<RigidBody>();
        auto* shape = node->CreateComponent<CollisionShape>();
        shape->SetShapeType(c.type_);
        shape->SetSize(c.size_);
        shape->SetPosition(c.offset_);
        EXPECT_EQ(shape->GetShapeType(), c.type_);

        PhysicsRaycastResult result;
        // The capsule's start at y = -50 is the one below -1, so it is cast upwards; the
        // cylinder's 1.5 still selects the x direction.
        Vector3 direction = c.rayOrigin_.y_ < -1.0f ? Vector3::UP : Vector3::RIGHT;
        // No step is simulated between building the shape and this query, so the volume has to be
        // in the world already.
        world_->RaycastSingle(result, Ray(c.rayOrigin_, direction), 100.0f);
        if (std::isinf(c.expected_))
            EXPECT_EQ(result.body_, nullptr) << c.name_;
        else
        {
            EXPECT_EQ(result.body_, node->GetComponent<RigidBody>()) << c.name_;
            EXPECT_NEAR(result.distance_, c.expected_, 0.01f) << c.name_;
            // The rays meet their surfaces head on, the curved ones through the axis or centre, so
            // the normal is the exact reverse of the ray.
            EXPECT_TRUE(result.normal_.Equals(-direction, 1e-3f)) << c.name_ << " " << result.normal_.ToString().CString();
        }
        node->Remove();
    }
}

TEST_F(PhysicsShape, ShapesOfANodeMakeOneCompound)
{
    // The order of creation does not matter.
    for (bool bodyFirst : {true, false})
    {
        Node* node = scene_->CreateChild();
        RigidBody* body = bodyFirst ? node->CreateComponent<RigidBody>() : nullptr;
        auto* left = node->CreateComponent<CollisionShape>();
        // The box's outer face is at x = -3.5 and the sphere, whose first argument is its
        // diameter, ends at x = 3.5. Both rays therefore travel 50 - 3.5 = 46.5, and a hit from
        // either side shows that both shapes belong to the body.
        left->SetBox(Vector3::ONE, Vector3(-3.0f, 0.0f, 0.0f));
        auto* right = node->CreateComponent<CollisionShape>();
        right->SetSphere(1.0f, Vector3(3.0f, 0.0f, 0.0f));
        if (!body)
            body = node->CreateComponent<RigidBody>();

        float distance = 0.0f;
        EXPECT_EQ(HitAlongX(Vector3(-50.0f, 0.0f, 0.0f), &distance), body);
        EXPECT_NEAR(distance, 46.5f, 0.01f);
        PhysicsRaycastResult fromRight;
        world_->RaycastSingle(fromRight, Ray(Vector3(50.0f, 0.0f, 0.0f), Vector3::LEFT), 100.0f);
        EXPECT_NEAR(fromRight.distance_, 46.5f, 0.01f) << bodyFirst;

        // Removing a shape takes it out of the body; changing one moves it.
        node->RemoveComponent(left);
        // With the box gone the sphere's near side at x = 2.5 is met after 52.5. The conditional
        // turns a miss into 0, so a stale distance from an earlier call cannot pass the check.
        EXPECT_NEAR(HitAlongX(Vector3(-50.0f, 0.0f, 0.0f), &distance) ? distance : 0.0f, 52.5f, 0.01f);
        right->SetPosition(Vector3(10.0f, 0.0f, 0.0f));
        EXPECT_NEAR(HitAlongX(Vector3(-50.0f, 0.0f, 0.0f), &distance) ? distance : 0.0f, 59.5f, 0.01f);
        right->SetEnabled(false);
        // The body is still on the node, but without an enabled shape it has no volume for the
        // ray.
        EXPECT_EQ(HitAlongX(Vector3(-50.0f, 0.0f, 0.0f)), nullptr);
        right->SetEnabled(true);

        // A body removed while its shapes stay gives them up; a new one gathers them again.
        node->RemoveComponent(body);
        EXPECT_EQ(HitAlongX(Vector3(-50.0f, 0.0f, 0.0f)), nullptr);
        body = node->CreateComponent<RigidBody>();
        EXPECT_EQ(HitAlongX(Vector3(-50.0f, 0.0f, 0.0f)), body);
        node->Remove();
    }
}

// The unit box starts at x = -0.5; at scale 4 its half width is 2, so the hit moves from 49.5 to
// 48.
TEST_F(PhysicsShape, ScaleChangeRebuildsTheVolume)
{
    Node* node = AddBox(Vector3::ZERO, Vector3::ONE, 1.0f);
    float distance = 0.0f;
    HitAlongX(Vector3(-50.0f, 0.0f, 0.0f), &distance);
    EXPECT_NEAR(distance, 49.5f, 0.01f);
    node->SetScale(4.0f);
    HitAlongX(Vector3(-50.0f, 0.0f, 0.0f), &distance);
    EXPECT_NEAR(distance, 48.0f, 0.01f);
    // A growing dynamic body keeps being simulated.
    node->GetComponent<RigidBody>()->SetLinearVelocity(Vector3(1.0f, 0.0f, 0.0f));
    // The scale changes before each of the 60 runs. At 1 unit per second the body has to end at x
    // = 1, and would fall short if a rebuild dropped its velocity or put it to sleep.
    for (int i = 0; i < 60; ++i)
    {
        node->SetScale(4.0f + 0.01f * static_cast<float>(i));
        Run(1);
    }
    EXPECT_NEAR(node->GetPosition().x_, 1.0f, 1e-3f);
}

TEST_F(PhysicsShape, RayCastFindsTheNearestBodyInTheMask)
{
    Node* near = AddBox(Vector3(-5.0f, 0.0f, 0.0f), Vector3::ONE, 0.0f);
    Node* middle = AddBox(Vector3(0.0f, 0.0f, 0.0f), Vector3::ONE, 1.0f);
    Node* far = AddSphere(Vector3(5.0f, 0.0f, 0.0f), 1.0f, 0.0f);
    near->GetComponent<RigidBody>()->SetCollisionLayer(2);

    struct Case
    {
        unsigned mask_;
        Node* expected_;
    };
    // Mask 1 passes over the nearest box, which was moved to layer 2, and mask 4 matches none of
    // the three bodies.
    for (const Case& c : {Case{M_MAX_UNSIGNED, near}, Case{1u, middle}, Case{4u, nullptr}})
    {
        PhysicsRaycastResult result;
        world_->RaycastSingle(result, Ray(Vector3(-20.0f, 0.0f, 0.0f), Vector3::RIGHT), 100.0f, c.mask_);
        EXPECT_EQ(result.body_, c.expected_ ? c.expected_->GetComponent<RigidBody>() : nullptr) << c.mask_;
    }

    PhysicsRaycastResult tooShort;
    // The nearest face is at x = -5.5, 14.5 from the start, so a length of 10 ends before it. A
    // miss is reported as a null body and an infinite distance.
    world_->RaycastSingle(tooShort, Ray(Vector3(-20.0f, 0.0f, 0.0f), Vector3::RIGHT), 10.0f);
    EXPECT_EQ(tooShort.body_, nullptr);
    EXPECT_EQ(tooShort.distance_, M_INFINITY);

    std::vector<PhysicsRaycastResult> all;
    world_->Raycast(all, Ray(Vector3(-20.0f, 0.0f, 0.0f), Vector3::RIGHT), 100.0f);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].body_, near->GetComponent<RigidBody>());
    EXPECT_EQ(all[1].body_, middle->GetComponent<RigidBody>());
    EXPECT_EQ(all[2].body_, far->GetComponent<RigidBody>());
    EXPECT_NEAR(all[2].distance_, 24.5f, 0.01f);

    PhysicsRaycastResult swept;
    // At height 2 a sphere of radius 2 reaches down to y = 0, while the box tops are at 0.5. A
    // plain ray at that height would pass 1.5 above them.
    world_->SphereCast(swept, Ray(Vector3(-20.0f, 2.0f, 0.0f), Vector3::RIGHT), 2.0f, 100.0f);
    EXPECT_EQ(swept.body_, near->GetComponent<RigidBody>()) << "the sphere grazes what the ray would miss";
}

}
