// The physics step of a battle against the bare library in the same run: N unit boxes in a weightless
// world, each moved to a random place of the battlefield by its node every 60 Hz step, with a
// "NodeCollision" handler on every node. The anchor steps the same boxes in Bullet directly and reads
// the same contacts. Prints milliseconds per step and the ratio for each N.

#include "engine/core/Context.h"
#include "engine/io/MemoryBuffer.h"
#include "engine/math/Random.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Scene.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

using namespace Urho3D;

namespace
{

constexpr float STEP = 1.0f / 60.0f;

using Clock = std::chrono::steady_clock;

/// The same sequence of places for both sides, so they meet the same contacts.
struct Places
{
    explicit Places(unsigned seed) : engine_(seed) {}
    Vector3 Next()
    {
        std::uniform_real_distribution<float> x(-40.0f, 40.0f);
        std::uniform_real_distribution<float> z(-20.0f, 50.0f);
        return Vector3(x(engine_), 0.0f, z(engine_));
    }
    std::mt19937 engine_;
};

/// Counts what the game's handlers would read: the other node and the contact records.
class CollisionCounter : public Object
{
    URHO3D_OBJECT(CollisionCounter, Object);

public:
    explicit CollisionCounter(Context* context) : Object(context) {}

    void Listen(Node* node) { SubscribeToEvent(node, E_NODECOLLISION, URHO3D_HANDLER(CollisionCounter, Handle)); }

    void Handle(StringHash, VariantMap& eventData)
    {
        if (eventData[NodeCollision::P_OTHERNODE].GetPtr())
            ++events_;
        const VariantBuffer& contacts = eventData[NodeCollision::P_CONTACTS].GetBuffer();
        MemoryBuffer reader(contacts.data(), static_cast<unsigned>(contacts.size()));
        while (!reader.IsEof())
        {
            reader.ReadVector3();
            reader.ReadVector3();
            reader.ReadFloat();
            reader.ReadFloat();
            ++contacts_;
        }
    }

    unsigned long long events_{};
    unsigned long long contacts_{};
};

class EngineWorld
{
public:
    EngineWorld(Context* context, unsigned count, unsigned seed) : scene_(new Scene(context)), places_(seed)
    {
        world_ = scene_->CreateComponent<PhysicsWorld>();
        world_->SetGravity(Vector3::ZERO);
        counter_ = new CollisionCounter(context);
        for (unsigned i = 0; i < count; ++i)
        {
            Node* node = scene_->CreateChild("Box");
            node->SetPosition(places_.Next());
            auto* body = node->CreateComponent<RigidBody>();
            body->SetMass(1.0f);
            body->SetLinearDamping(0.5f);
            body->SetAngularDamping(0.5f);
            body->SetLinearRestThreshold(0.0f);
            body->SetAngularRestThreshold(0.0f);
            node->CreateComponent<CollisionShape>()->SetBox(Vector3::ONE);
            counter_->Listen(node);
            nodes_.push_back(node);
        }
    }

    void Step()
    {
        for (Node* node : nodes_)
            node->SetPosition(places_.Next());
        world_->Update(STEP);
    }

    SharedPtr<Scene> scene_;
    PhysicsWorld* world_{};
    SharedPtr<CollisionCounter> counter_;
    std::vector<Node*> nodes_;
    Places places_;
};

/// The same boxes with Bullet alone: one box shape shared by all, moved by their world transforms.
class RawWorld
{
public:
    RawWorld(unsigned count, unsigned seed) :
        dispatcher_(&configuration_), world_(&dispatcher_, &broadphase_, &solver_, &configuration_), box_(btVector3(0.5f, 0.5f, 0.5f)),
        places_(seed)
    {
        world_.setGravity(btVector3(0.0f, 0.0f, 0.0f));
        btVector3 inertia;
        box_.calculateLocalInertia(1.0f, inertia);
        for (unsigned i = 0; i < count; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &box_, inertia);
            info.m_linearDamping = 0.5f;
            info.m_angularDamping = 0.5f;
            info.m_linearSleepingThreshold = 0.0f;
            info.m_angularSleepingThreshold = 0.0f;
            auto body = std::make_unique<btRigidBody>(info);
            Vector3 p = places_.Next();
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x_, p.y_, p.z_)));
            world_.addRigidBody(body.get());
            bodies_.push_back(std::move(body));
        }
    }

    ~RawWorld()
    {
        for (auto& body : bodies_)
            world_.removeRigidBody(body.get());
    }

    void Step()
    {
        for (auto& body : bodies_)
        {
            Vector3 p = places_.Next();
            btTransform transform(btQuaternion::getIdentity(), btVector3(p.x_, p.y_, p.z_));
            body->setWorldTransform(transform);
            body->setInterpolationWorldTransform(transform);
            body->activate(true);
        }
        world_.stepSimulation(STEP, 0, STEP);
        // What an event system at least has to do: visit every touching pair's contacts.
        int numManifolds = dispatcher_.getNumManifolds();
        for (int i = 0; i < numManifolds; ++i)
        {
            const btPersistentManifold* manifold = dispatcher_.getManifoldByIndexInternal(i);
            int numContacts = manifold->getNumContacts();
            if (!numContacts)
                continue;
            events_ += 2;
            for (int j = 0; j < numContacts; ++j)
            {
                const btManifoldPoint& point = manifold->getContactPoint(j);
                sum_ += point.getDistance() + point.m_positionWorldOnB.x() + point.m_normalWorldOnB.y();
                contacts_ += 2;
            }
        }
    }

    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    btBoxShape box_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    Places places_;
    unsigned long long events_{};
    unsigned long long contacts_{};
    double sum_{};
};

template <class World> double TimeSteps(World& world, int steps)
{
    auto start = Clock::now();
    for (int i = 0; i < steps; ++i)
        world.Step();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / steps;
}

}

int main(int argc, char** argv)
{
    // A quick run (argument "quick") only checks that everything works.
    bool quick = argc > 1 && std::string(argv[1]) == "quick";
    SharedPtr<Context> context(new Context());
    std::printf("%-6s %12s %12s %8s %12s %12s\n", "N", "engine ms", "raw ms", "ratio", "events/step", "raw events");
    for (unsigned count : {100u, 1000u, 3000u})
    {
        EngineWorld engine(context, count, 7);
        RawWorld raw(count, 7);
        // Warm up both so that the broadphase trees and the manifold pools are grown.
        TimeSteps(engine, 10);
        TimeSteps(raw, 10);
        const int steps = quick ? 5 : (count >= 3000 ? 10 : count >= 1000 ? 30 : 150);
        // Many short alternating rounds and the best of each side keep the figure steady on a shared machine.
        double bestEngine = 1e30;
        double bestRaw = 1e30;
        unsigned long long events = engine.counter_->events_;
        unsigned long long rawEvents = raw.events_;
        int rounds = quick ? 1 : 30;
        for (int round = 0; round < rounds; ++round)
        {
            bestEngine = std::min(bestEngine, TimeSteps(engine, steps));
            bestRaw = std::min(bestRaw, TimeSteps(raw, steps));
        }
        double totalSteps = static_cast<double>(steps) * rounds;
        std::printf("%-6u %12.3f %12.3f %8.2f %12.0f %12.0f\n", count, bestEngine, bestRaw, bestEngine / bestRaw,
            static_cast<double>(engine.counter_->events_ - events) / totalSteps,
            static_cast<double>(raw.events_ - rawEvents) / totalSteps);
    }
    return 0;
}
