/*
 * Supplies the scene, physics world and helpers that the physics tests build on. SetUp adds a
 * world without gravity before the test body runs, so bodies made by the Add helpers join it at
 * once, and Run then advances the scene by fixed frames. Contact data from collision events is
 * decoded into plain records, and a ray helper asks the world what lies along X without stepping
 * it.
 */
#pragma once

#include "engine/core/Context.h"
#include "engine/io/MemoryBuffer.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <vector>

namespace Urho3D
{

struct ContactRecord
{
    Vector3 position_;
    Vector3 normal_;
    float distance_;
    float impulse_;
};

/// Reads a "Contacts" buffer the way game code does: records one after another until its end.
inline std::vector<ContactRecord> ParseContacts(const VariantBuffer& buffer)
{
    std::vector<ContactRecord> records;
    MemoryBuffer reader(buffer.data(), static_cast<unsigned>(buffer.size()));
    while (!reader.IsEof())
    {
        ContactRecord record;
        // The fields must be read in the order they were written, so each read is its own
        // statement. One record is 3 + 3 + 1 + 1 floats, 32 bytes.
        record.position_ = reader.ReadVector3();
        record.normal_ = reader.ReadVector3();
        record.distance_ = reader.ReadFloat();
        record.impulse_ = reader.ReadFloat();
        records.push_back(record);
    }
    return records;
}

/// A scene with a weightless physics world, stepped at the world's own rate.
class PhysicsTest : public ::testing::Test
{
protected:
    static constexpr float STEP = 1.0f / 60.0f;

    SharedPtr<Context> context_{new Context()};
    // Declared after the context because it is built from it, and so destroyed before it.
    SharedPtr<Scene> scene_{new Scene(context_)};
    // Not owned: the scene holds the component, so this must be cleared when the world is removed.
    PhysicsWorld* world_ = nullptr;

    void SetUp() override
    {
        world_ = scene_->CreateComponent<PhysicsWorld>();
        world_->SetGravity(Vector3::ZERO);
    }

    // Takes a diameter, so two spheres of 1 touch when their centres are 1 apart. A mass of 0
    // makes the body static.
    Node* AddSphere(const Vector3& position, float diameter, float mass, const Vector3& velocity = Vector3::ZERO)
    {
        Node* node = scene_->CreateChild("sphere");
        node->SetPosition(position);
        RigidBody* body = node->CreateComponent<RigidBody>();
        body->SetMass(mass);
        body->SetLinearVelocity(velocity);
        node->CreateComponent<CollisionShape>()->SetSphere(diameter);
        return node;
    }

    Node* AddBox(const Vector3& position, const Vector3& size, float mass)
    {
        Node* node = scene_->CreateChild("box");
        node->SetPosition(position);
        node->CreateComponent<RigidBody>()->SetMass(mass);
        node->CreateComponent<CollisionShape>()->SetBox(size);
        return node;
    }

    void Run(int frames, float frameTime = STEP)
    {
        // The scene is tested before each frame because an event handler may release it during
        // Update.
        for (int i = 0; i < frames && scene_; ++i)
            scene_->Update(frameTime);
    }

    /// The body hit by a ray along +X from x = -50, or null.
    RigidBody* HitAlongX(const Vector3& origin, float* distance = nullptr)
    {
        PhysicsRaycastResult result;
        // The length of 100 takes a ray starting at x = -50 as far as x = 50.
        world_->RaycastSingle(result, Ray(origin, Vector3::RIGHT), 100.0f);
        if (distance)
            *distance = result.distance_;
        return result.body_;
    }
};

}
