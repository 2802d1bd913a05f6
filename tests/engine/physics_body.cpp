/*
 * Covers single rigid bodies and how the world steps them: damping, sleep, friction, gravity, the
 * link between node and body, step counts, interpolation and defaults. Most tests place bodies
 * with the fixture, run a known number of 1/60 s steps and compare the result with simple motion
 * formulas, so 60 steps stand for one second. A few make their own scene instead, where the order
 * of creation or the time carried between frames matters.
 */
#include "physics_TestWorld.h"

#include "engine/engine/Engine.h"
#include "engine/engine/EngineModule.h"
#include "engine/scene/SceneEvents.h"

#include <algorithm>
#include <cmath>

using namespace Urho3D;

namespace
{

using PhysicsBody = PhysicsTest;

// Runs one second per case. A damping of 0.5 halves the starting speed of 2 to 1, and the spin of
// 1 rad/s to 0.5, each without touching the other.
TEST_F(PhysicsBody, VelocityMovesNodeAndDampingSlowsIt)
{
    struct Case
    {
        float linearDamping_;
        float angularDamping_;
        float expectedSpeed_;
        float expectedSpin_;
    };
    // Damping d keeps (1 - d) of the velocity per second.
    const Case cases[] = {{0.0f, 0.0f, 2.0f, 1.0f}, {0.5f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.5f, 2.0f, 0.5f}};
    for (const Case& c : cases)
    {
        Node* node = AddSphere(Vector3::ZERO, 1.0f, 1.0f);
        auto* body = node->GetComponent<RigidBody>();
        body->SetLinearDamping(c.linearDamping_);
        body->SetAngularDamping(c.angularDamping_);
        body->SetLinearVelocity(Vector3(2.0f, 0.0f, 0.0f));
        body->SetAngularVelocity(Vector3(0.0f, 1.0f, 0.0f));
        Run(60);
        EXPECT_NEAR(body->GetLinearVelocity().x_, c.expectedSpeed_, 0.02f) << c.linearDamping_;
        EXPECT_NEAR(body->GetAngularVelocity().y_, c.expectedSpin_, 0.02f) << c.angularDamping_;
        // The distance is checked just for undamped motion, where 2 m/s for one second is 2 m;
        // damping would shorten the path.
        if (c.linearDamping_ == 0.0f)
        {
            EXPECT_NEAR(node->GetPosition().x_, 2.0f, 1e-3f);
        }
        // A loose bound that covers the damped case too: one second turns an undamped body by
        // about 57 degrees and a damped one by about 41.
        EXPECT_GT(node->GetRotation().YawAngle(), 10.0f) << "the spin turns the node";
        // The next case starts at the origin as well, so this body must be gone or the two would
        // overlap.
        node->Remove();
    }
}

TEST_F(PhysicsBody, ZeroRestThresholdsKeepSlowBodiesMoving)
{
    // Both bodies move at 0.5 m/s, slow enough for the default thresholds to count as rest. Bullet
    // puts such a body to sleep after about two seconds, near x = 1, while 240 steps carry the
    // other the full 4 s * 0.5 m/s = 2 m.
    Node* sleeper = AddSphere(Vector3::ZERO, 1.0f, 1.0f, Vector3(0.5f, 0.0f, 0.0f));
    Node* drifter = AddSphere(Vector3(0.0f, 5.0f, 0.0f), 1.0f, 1.0f, Vector3(0.5f, 0.0f, 0.0f));
    // With a threshold of 0 no speed is below it, so the body is not taken to be at rest.
    drifter->GetComponent<RigidBody>()->SetLinearRestThreshold(0.0f);
    drifter->GetComponent<RigidBody>()->SetAngularRestThreshold(0.0f);
    Run(240);
    EXPECT_FALSE(sleeper->GetComponent<RigidBody>()->IsActive());
    EXPECT_LT(sleeper->GetPosition().x_, 1.5f) << "fell asleep after about two seconds";
    EXPECT_TRUE(drifter->GetComponent<RigidBody>()->IsActive());
    EXPECT_NEAR(drifter->GetPosition().x_, 2.0f, 1e-3f);
}

TEST_F(PhysicsBody, FrictionDecidesWhetherABoxSlides)
{
    // Friction needs a force pressing the box down, and the fixture has switched gravity off.
    world_->SetGravity(Vector3(0.0f, -9.81f, 0.0f));
    EXPECT_EQ(world_->GetGravity(), Vector3(0.0f, -9.81f, 0.0f));
    // One unit thick and centred at y = -0.5, so its top lies at 0 and a unit box at y = 0.5
    // starts exactly resting on it.
    Node* floor = AddBox(Vector3(0.0f, -0.5f, 0.0f), Vector3(100.0f, 1.0f, 100.0f), 0.0f);
    // A factor of 1 makes the product of the two frictions equal to the box's own value.
    floor->GetComponent<RigidBody>()->SetFriction(1.0f);
    struct Case
    {
        float friction_;
        float minDistance_;
        float maxDistance_;
    };
    // Bullet multiplies the two frictions: 0.6 stops a box from 3 m/s within about 0.8 m.
    const Case cases[] = {{0.0f, 2.9f, 3.1f}, {0.6f, 0.3f, 1.2f}};
    float z = 0.0f;
    for (const Case& c : cases)
    {
        Node* box = AddBox(Vector3(0.0f, 0.5f, z), Vector3::ONE, 1.0f);
        auto* body = box->GetComponent<RigidBody>();
        body->SetFriction(c.friction_);
        body->SetLinearVelocity(Vector3(3.0f, 0.0f, 0.0f));
        // Earlier boxes stay in the scene, so each case gets its own lane 5 units further along z.
        z += 5.0f;
        // One second is enough for both cases: without friction the box covers 3 m, and with 0.6
        // it loses about 5.9 m/s each second and stops after about half a second.
        Run(60);
        EXPECT_GE(box->GetPosition().x_, c.minDistance_) << c.friction_;
        EXPECT_LE(box->GetPosition().x_, c.maxDistance_) << c.friction_;
        EXPECT_NEAR(box->GetPosition().y_, 0.5f, 0.05f) << "rests on the floor";
    }
    EXPECT_EQ(floor->GetPosition(), Vector3(0.0f, -0.5f, 0.0f));
}

TEST_F(PhysicsBody, GravityPullsUnlessTurnedOff)
{
    world_->SetGravity(Vector3(0.0f, -10.0f, 0.0f));
    Node* falling = AddSphere(Vector3::ZERO, 1.0f, 1.0f);
    Node* floating = AddSphere(Vector3(5.0f, 0.0f, 0.0f), 1.0f, 1.0f);
    // Turns gravity off for this body alone; the world's gravity still acts on the other one.
    floating->GetComponent<RigidBody>()->SetUseGravity(false);
    Run(60);
    EXPECT_NEAR(falling->GetComponent<RigidBody>()->GetLinearVelocity().y_, -10.0f, 0.01f);
    EXPECT_NEAR(floating->GetPosition().y_, 0.0f, 1e-6f);
}

TEST_F(PhysicsBody, MovedNodeCarriesItsBody)
{
    // The two bodies start in the same place, but no step runs until both have been moved 10 units
    // apart in z, so they do not push each other.
    Node* dynamicNode = AddSphere(Vector3::ZERO, 1.0f, 1.0f);
    Node* staticNode = AddBox(Vector3::ZERO, Vector3::ONE, 0.0f);
    float z = 5.0f;
    for (Node* node : {dynamicNode, staticNode})
    {
        node->SetPosition(Vector3(3.0f, 4.0f, z));
        node->SetRotation(Quaternion(90.0f, Vector3::UP));
        auto* body = node->GetComponent<RigidBody>();
        // Checked without a step in between: moving the node must reach the body at once, not at
        // the next update.
        EXPECT_TRUE(body->GetPosition().Equals(Vector3(3.0f, 4.0f, z)));
        EXPECT_TRUE(body->GetRotation().Equals(Quaternion(90.0f, Vector3::UP)));
        node->SetPosition(Vector3(-3.0f, 4.0f, z));
        EXPECT_TRUE(body->GetPosition().Equals(Vector3(-3.0f, 4.0f, z))) << "a second move is heard too";
        z += 10.0f;
    }
    // Stepping must keep the new place and not write an older body transform back to the node.
    Run(5);
    EXPECT_TRUE(dynamicNode->GetPosition().Equals(Vector3(-3.0f, 4.0f, 5.0f)));
    // A child node of a moved parent moves its body along.
    Node* parent = scene_->CreateChild("parent");
    Node* child = parent->CreateChild("child");
    child->SetPosition(Vector3(1.0f, 0.0f, 0.0f));
    child->CreateComponent<RigidBody>();
    child->CreateComponent<CollisionShape>()->SetBox(Vector3::ONE);
    parent->SetPosition(Vector3(0.0f, 10.0f, 0.0f));
    // The body works in world space, so the child's local offset (1, 0, 0) and the parent's (0,
    // 10, 0) add up to (1, 10, 0).
    EXPECT_TRUE(child->GetComponent<RigidBody>()->GetPosition().Equals(Vector3(1.0f, 10.0f, 0.0f)));
}

// Frame time is saved up and spent in steps of 1/fps, so frames of 1/120 s at 60 fps give a step
// every second frame. A limit of 0 means no limit. A limit of 2 turns a 0.1 s frame, worth 6
// steps, into 2 and drops the rest: 5 frames make 10. A limit of -1 takes one step per frame, as
// long as the frame.
TEST_F(PhysicsBody, StepsFollowFpsAndSubStepLimit)
{
    struct Case
    {
        int fps_;
        int maxSubSteps_;
        float frameTime_;
        int frames_;
        int expectedSteps_;
    };
    const Case cases[] = {
        {60, 0, 1.0f / 60.0f, 60, 60},
        {60, 0, 1.0f / 30.0f, 30, 60},
        {60, 0, 1.0f / 120.0f, 60, 30},
        {30, 0, 1.0f / 60.0f, 60, 30},
        {60, 2, 0.1f, 5, 10},
        {60, -1, 0.1f, 5, 5},
    };
    for (const Case& c : cases)
    {
        // A new scene per case keeps time left over in one world from adding steps to the next.
        SharedPtr<Scene> scene(new Scene(context_));
        auto* world = scene->CreateComponent<PhysicsWorld>();
        EXPECT_EQ(world->GetFps(), 60);
        world->SetFps(c.fps_);
        world->SetMaxSubSteps(c.maxSubSteps_);
        int steps = 0;
        float stepTime = 0.0f;
        // The handler holds references to the counters and the world, so the listener is declared
        // after them and goes away first.
        Object listener(context_);
        listener.SubscribeToEvent(world, E_PHYSICSPOSTSTEP, [&](StringHash, VariantMap& eventData) {
            ++steps;
            stepTime += eventData[PhysicsPostStep::P_TIMESTEP].GetFloat();
            EXPECT_EQ(eventData[PhysicsPostStep::P_WORLD].GetPtr(), world);
        });
        for (int i = 0; i < c.frames_; ++i)
            scene->Update(c.frameTime_);
        EXPECT_EQ(steps, c.expectedSteps_) << c.fps_ << " " << c.maxSubSteps_ << " " << c.frameTime_;
        // With -1 the step length follows the frame, not the fps: 5 steps cover 0.5 s instead of
        // 5/60 s, so this sum does not apply.
        if (c.maxSubSteps_ >= 0)
        {
            EXPECT_NEAR(stepTime, static_cast<float>(c.expectedSteps_) / static_cast<float>(c.fps_), 1e-4f);
        }
    }
}

TEST_F(PhysicsBody, InterpolationCarriesNodesBetweenSteps)
{
    struct Case
    {
        bool interpolation_;
        float expectedX_;
    };
    for (const Case& c : {Case{true, 1.25f}, Case{false, 1.0f}})
    {
        world_->SetInterpolation(c.interpolation_);
        // At 60 m/s a step of 1/60 s moves the sphere exactly 1 unit, which makes positions read
        // as step counts. Interpolation puts the node at 1.25, but the body itself stays at the
        // last full step, 1.
        Node* node = AddSphere(Vector3::ZERO, 1.0f, 1.0f, Vector3(60.0f, 0.0f, 0.0f));
        // One and a quarter steps: one step taken, a quarter of one left over.
        Run(1, STEP * 1.25f);
        EXPECT_NEAR(node->GetPosition().x_, c.expectedX_, 1e-3f) << c.interpolation_;
        EXPECT_NEAR(node->GetComponent<RigidBody>()->GetPosition().x_, 1.0f, 1e-3f);
        node->Remove();
        // The quarter step left over plus 0.75 makes one full step, so the next case starts with
        // no saved time.
        Run(1, STEP * 0.75f);
    }
}

// A body may exist before any world does. It keeps the mass and velocity set in the meantime and
// is taken in when the world is created, so it then moves 1 m in one second.
TEST_F(PhysicsBody, WorldAddedAfterBodiesTakesThemIn)
{
    SharedPtr<Scene> scene(new Scene(context_));
    Node* node = scene->CreateChild();
    auto* body = node->CreateComponent<RigidBody>();
    body->SetMass(1.0f);
    body->SetLinearVelocity(Vector3(1.0f, 0.0f, 0.0f));
    node->CreateComponent<CollisionShape>()->SetBox(Vector3::ONE);
    EXPECT_EQ(body->GetPhysicsWorld(), nullptr);

    auto* world = scene->CreateComponent<PhysicsWorld>();
    world->SetGravity(Vector3::ZERO);
    EXPECT_EQ(body->GetPhysicsWorld(), world);
    ASSERT_EQ(world->GetRigidBodies().size(), 1u);
    for (int i = 0; i < 60; ++i)
        scene->Update(STEP);
    EXPECT_NEAR(node->GetPosition().x_, 1.0f, 1e-3f);

    // Removing the world must detach the body without destroying it, since the component still
    // belongs to its node and is used below.
    scene->RemoveComponent(world);
    EXPECT_EQ(body->GetPhysicsWorld(), nullptr);
    EXPECT_FALSE(body->IsInWorld());
}

// Rays show whether the body is in the world right after each switch, with no step needed.
TEST_F(PhysicsBody, DisabledBodyLeavesTheSimulation)
{
    Node* node = AddBox(Vector3::ZERO, Vector3::ONE, 0.0f);
    ASSERT_NE(HitAlongX(Vector3(-50.0f, 0.0f, 0.0f)), nullptr);
    node->GetComponent<RigidBody>()->SetEnabled(false);
    EXPECT_EQ(HitAlongX(Vector3(-50.0f, 0.0f, 0.0f)), nullptr);
    // Restores the body's own flag, so that the next miss is due to the node's flag alone.
    node->GetComponent<RigidBody>()->SetEnabled(true);
    node->SetEnabled(false);
    EXPECT_EQ(HitAlongX(Vector3(-50.0f, 0.0f, 0.0f)), nullptr);
    node->SetEnabled(true);
    EXPECT_NE(HitAlongX(Vector3(-50.0f, 0.0f, 0.0f)), nullptr);
}

TEST_F(PhysicsBody, EngineModuleRegistersTheFactories)
{
    const std::vector<EngineModule>& modules = Engine::GetModules();
    // Looked up by name, so the order of the modules does not matter.
    auto module = std::find_if(modules.begin(), modules.end(), [](const EngineModule& m) { return m.name_ == "Physics"; });
    ASSERT_NE(module, modules.end());
    ASSERT_TRUE(module->initialize_);
    EXPECT_TRUE(module->initialize_(context_, VariantMap()));
    Node* node = scene_->CreateChild();
    // Creation by type hash returns a base component pointer; the cast shows that the hash led to
    // the right class, and fails on null as well.
    EXPECT_NE(dynamic_cast<RigidBody*>(node->CreateComponent(StringHash("RigidBody"))), nullptr);
    EXPECT_NE(dynamic_cast<CollisionShape*>(node->CreateComponent(StringHash("CollisionShape"))), nullptr);
    EXPECT_NE(dynamic_cast<PhysicsWorld*>(node->CreateComponent(StringHash("PhysicsWorld"))), nullptr);
}

// Reads values from a body nothing has been set on. The mass of 0 means a new body is static until
// it is given one.
TEST_F(PhysicsBody, DefaultsAreTheEngineDefaults)
{
    Node* node = scene_->CreateChild();
    auto* body = node->CreateComponent<RigidBody>();
    EXPECT_EQ(body->GetMass(), 0.0f);
    EXPECT_FLOAT_EQ(body->GetFriction(), 0.5f);
    EXPECT_EQ(body->GetCollisionLayer(), 1u);
    EXPECT_EQ(body->GetCollisionMask(), 0xffffu);
    EXPECT_EQ(body->GetCollisionEventMode(), COLLISION_ACTIVE);
    EXPECT_FALSE(body->IsKinematic());
    // Uses a new world because the fixture has already set the gravity of its own to zero.
    EXPECT_EQ(PhysicsWorld(context_).GetGravity(), Vector3(0.0f, -9.81f, 0.0f));
}

}
