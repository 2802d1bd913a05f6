#include "engine/physics/PhysicsWorld.h"

#include "engine/io/VectorBuffer.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/PhysicsUtils.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneEvents.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace Urho3D
{

namespace
{

/// Rays longer than this would lose all precision in Bullet's single floats.
constexpr float MAX_RAY_DISTANCE = 1.0e6f;

// Rays see every body whose layer is in their mask, whatever the body's own mask.
constexpr int RAY_FILTER_GROUP = -1;
/// The GJK ray test gives exact face normals on boxes, where the default one is off by a degree.
constexpr unsigned RAY_FLAGS = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;

bool ClampRayDistance(float& distance)
{
    if (!(distance > 0.0f))
        return false;
    distance = std::min(distance, MAX_RAY_DISTANCE);
    return true;
}

/// Runs a ray callback between its own end points with the filter every ray query shares.
template <class Callback> void RunRayTest(btCollisionWorld& world, Callback& callback, unsigned collisionMask)
{
    callback.m_collisionFilterGroup = RAY_FILTER_GROUP;
    callback.m_collisionFilterMask = static_cast<int>(collisionMask);
    callback.m_flags = RAY_FLAGS;
    world.rayTest(callback.m_rayFromWorld, callback.m_rayToWorld, callback);
}

PhysicsRaycastResult RayHit(const Ray& ray, const btVector3& point, const btVector3& normal, btScalar fraction,
    const btCollisionObject* object)
{
    PhysicsRaycastResult hit;
    hit.position_ = ToVector3(point);
    hit.normal_ = ToVector3(normal);
    hit.distance_ = (hit.position_ - ray.origin_).Length();
    hit.hitFraction_ = static_cast<float>(fraction);
    hit.body_ = static_cast<RigidBody*>(object->getUserPointer());
    return hit;
}

}

PhysicsWorld::PhysicsWorld(Context* context) :
    Component(context),
    collisionConfiguration_(std::make_unique<btDefaultCollisionConfiguration>()),
    dispatcher_(std::make_unique<btCollisionDispatcher>(collisionConfiguration_.get())),
    broadphase_(std::make_unique<btDbvtBroadphase>()),
    solver_(std::make_unique<btSequentialImpulseConstraintSolver>())
{
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
        collisionConfiguration_.get());
    world_->setGravity(ToBtVector3(gravity_));
    world_->getDispatchInfo().m_useContinuous = true;
}

PhysicsWorld::~PhysicsWorld()
{
    std::vector<RigidBody*> bodies(rigidBodies_);
    for (RigidBody* body : bodies)
        RemoveRigidBody(body);
}

void PhysicsWorld::SetGravity(const Vector3& gravity)
{
    gravity_ = gravity;
    world_->setGravity(ToBtVector3(gravity));
    // Bullet only passes the change on to bodies that are awake.
    for (RigidBody* body : rigidBodies_)
        body->ApplyGravity();
}

void PhysicsWorld::SetFps(int fps)
{
    fps_ = std::clamp(fps, 1, 1000);
}

void PhysicsWorld::SetMaxSubSteps(int num)
{
    maxSubSteps_ = num;
}

void PhysicsWorld::Update(float timeStep)
{
    if (!(timeStep > 0.0f) || !std::isfinite(timeStep))
        return;

    if (maxSubSteps_ < 0)
    {
        timeAccumulator_ = 0.0f;
        Step(timeStep);
        return;
    }

    const float fixedStep = 1.0f / static_cast<float>(fps_);
    // A frame a hair shorter than the step still takes it, so that rounding does not skip steps.
    const float threshold = fixedStep * 0.999f;
    timeAccumulator_ += timeStep;
    int steps = 0;
    while (timeAccumulator_ >= threshold)
    {
        if (maxSubSteps_ > 0 && steps >= maxSubSteps_)
        {
            timeAccumulator_ = std::fmod(timeAccumulator_, fixedStep);
            break;
        }
        timeAccumulator_ = std::max(timeAccumulator_ - fixedStep, 0.0f);
        if (!Step(fixedStep))
            return;
        ++steps;
    }

    if (interpolation_ && timeAccumulator_ > 0.0f)
    {
        for (size_t i = 0; i < rigidBodies_.size(); ++i)
        {
            RigidBody* body = rigidBodies_[i];
            if (body->IsInWorld() && body->IsDynamic() && body->IsActive())
                body->ApplyWorldTransform(timeAccumulator_);
        }
    }
}

bool PhysicsWorld::Step(float timeStep)
{
    WeakPtr<PhysicsWorld> self(this);
    {
        using namespace PhysicsPreStep;
        VariantMap& eventData = GetEventDataMap();
        eventData[P_WORLD] = this;
        eventData[P_TIMESTEP] = timeStep;
        SendEvent(E_PHYSICSPRESTEP, eventData);
        if (self.Expired())
            return false;
    }

    world_->stepSimulation(timeStep, 0, timeStep);

    for (size_t i = 0; i < rigidBodies_.size(); ++i)
    {
        RigidBody* body = rigidBodies_[i];
        if (!body->IsInWorld())
            continue;
        body->hasSimulated_ = true;
        if (body->IsDynamic() && body->IsActive())
            body->ApplyWorldTransform(0.0f);
    }

    if (!SendCollisionEvents())
        return false;

    using namespace PhysicsPostStep;
    VariantMap& eventData = GetEventDataMap();
    eventData[P_WORLD] = this;
    eventData[P_TIMESTEP] = timeStep;
    SendEvent(E_PHYSICSPOSTSTEP, eventData);
    return !self.Expired();
}

void PhysicsWorld::CollectCollisions(std::vector<CollisionPair>& pairs) const
{
    std::unordered_map<PairKey, size_t, PairKeyHash> pairIndex;
    const int numManifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < numManifolds; ++i)
    {
        const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(i);
        const int numContacts = manifold->getNumContacts();
        if (numContacts == 0)
            continue;
        auto* bodyA = static_cast<RigidBody*>(manifold->getBody0()->getUserPointer());
        auto* bodyB = static_cast<RigidBody*>(manifold->getBody1()->getUserPointer());
        if (!bodyA || !bodyB || !bodyA->GetNode() || !bodyB->GetNode())
            continue;
        CollisionEventMode modeA = bodyA->GetCollisionEventMode();
        CollisionEventMode modeB = bodyB->GetCollisionEventMode();
        if (modeA == COLLISION_NEVER || modeB == COLLISION_NEVER)
            continue;
        if (modeA != COLLISION_ALWAYS && modeB != COLLISION_ALWAYS && !bodyA->IsActive() && !bodyB->IsActive())
            continue;

        // Compound bodies may touch through several manifolds: their contacts make one pair.
        auto inserted = pairIndex.emplace(MakeKey(bodyA, bodyB), pairs.size());
        if (inserted.second)
        {
            CollisionPair pair;
            pair.bodyA_ = bodyA;
            pair.bodyB_ = bodyB;
            pair.nodeA_ = bodyA->GetNode();
            pair.nodeB_ = bodyB->GetNode();
            pair.trigger_ = bodyA->IsTrigger() || bodyB->IsTrigger();
            pairs.push_back(std::move(pair));
        }
        CollisionPair& pair = pairs[inserted.first->second];
        const bool swapped = pair.bodyA_.Get() != bodyA;
        for (int j = 0; j < numContacts; ++j)
        {
            const btManifoldPoint& point = manifold->getContactPoint(j);
            ContactInfo contact;
            contact.positionOnA_ = ToVector3(swapped ? point.m_positionWorldOnB : point.m_positionWorldOnA);
            contact.positionOnB_ = ToVector3(swapped ? point.m_positionWorldOnA : point.m_positionWorldOnB);
            contact.normalOnB_ = ToVector3(swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB);
            contact.distance_ = static_cast<float>(point.getDistance());
            contact.impulse_ = static_cast<float>(point.getAppliedImpulse());
            pair.contacts_.push_back(contact);
        }
    }
}

bool PhysicsWorld::IsLive(const CollisionPair& pair) const
{
    RigidBody* bodyA = pair.bodyA_.Get();
    RigidBody* bodyB = pair.bodyB_.Get();
    return bodyA && bodyB && pair.nodeA_ && pair.nodeB_ && bodyA->IsInWorld() && bodyB->IsInWorld() &&
        bodyA->GetPhysicsWorld() == this && bodyB->GetPhysicsWorld() == this && bodyA->GetNode() == pair.nodeA_ &&
        bodyB->GetNode() == pair.nodeB_;
}

bool PhysicsWorld::SendCollisionEvents()
{
    // Everything is gathered before the first handler runs: handlers may add and remove bodies,
    // which changes Bullet's manifolds.
    std::vector<CollisionPair> current;
    CollectCollisions(current);
    std::unordered_map<PairKey, CollisionPair, PairKeyHash> previous;
    previous.swap(previousCollisions_);

    WeakPtr<PhysicsWorld> self(this);
    sendingCollisionEvents_ = true;
    std::unordered_set<PairKey, PairKeyHash> currentKeys;
    for (const CollisionPair& pair : current)
    {
        if (!IsLive(pair))
            continue;
        PairKey key = MakeKey(pair.bodyA_, pair.bodyB_);
        currentKeys.insert(key);
        if (!SendPairEvents(pair, previous.find(key) == previous.end()))
            return false;
    }

    for (CollisionPair& pair : current)
    {
        if (!IsLive(pair))
            continue;
        pair.contacts_.clear();
        previousCollisions_[MakeKey(pair.bodyA_, pair.bodyB_)] = std::move(pair);
    }

    for (const auto& entry : previous)
    {
        if (currentKeys.count(entry.first) || !IsLive(entry.second))
            continue;
        if (!SendEndEvents(entry.second))
            return false;
    }
    sendingCollisionEvents_ = false;
    return true;
}

bool PhysicsWorld::SendPairEvents(const CollisionPair& pair, bool started)
{
    VectorBuffer contactsA;
    VectorBuffer contactsB;
    for (const ContactInfo& contact : pair.contacts_)
    {
        contactsA.WriteVector3(contact.positionOnB_);
        contactsA.WriteVector3(contact.normalOnB_);
        contactsA.WriteFloat(contact.distance_);
        contactsA.WriteFloat(contact.impulse_);
        contactsB.WriteVector3(contact.positionOnA_);
        contactsB.WriteVector3(-contact.normalOnB_);
        contactsB.WriteFloat(contact.distance_);
        contactsB.WriteFloat(contact.impulse_);
    }

    WeakPtr<PhysicsWorld> self(this);
    const StringHash worldEvents[] = {E_PHYSICSCOLLISIONSTART, E_PHYSICSCOLLISION};
    for (size_t i = started ? 0 : 1; i < 2; ++i)
    {
        using namespace PhysicsCollision;
        VariantMap& eventData = GetEventDataMap();
        eventData[P_WORLD] = this;
        eventData[P_NODEA] = pair.nodeA_.Get();
        eventData[P_NODEB] = pair.nodeB_.Get();
        eventData[P_BODYA] = pair.bodyA_.Get();
        eventData[P_BODYB] = pair.bodyB_.Get();
        eventData[P_TRIGGER] = pair.trigger_;
        eventData[P_CONTACTS] = contactsA.GetBuffer();
        SendEvent(worldEvents[i], eventData);
        if (self.Expired())
            return false;
        if (!IsLive(pair))
            return true;
    }

    const StringHash nodeEvents[] = {E_NODECOLLISIONSTART, E_NODECOLLISION};
    for (int side = 0; side < 2; ++side)
    {
        for (size_t i = started ? 0 : 1; i < 2; ++i)
        {
            using namespace NodeCollision;
            Node* node = side == 0 ? pair.nodeA_.Get() : pair.nodeB_.Get();
            VariantMap& eventData = node->GetEventDataMap();
            eventData[P_BODY] = side == 0 ? pair.bodyA_.Get() : pair.bodyB_.Get();
            eventData[P_OTHERNODE] = side == 0 ? pair.nodeB_.Get() : pair.nodeA_.Get();
            eventData[P_OTHERBODY] = side == 0 ? pair.bodyB_.Get() : pair.bodyA_.Get();
            eventData[P_TRIGGER] = pair.trigger_;
            eventData[P_CONTACTS] = side == 0 ? contactsA.GetBuffer() : contactsB.GetBuffer();
            node->SendEvent(nodeEvents[i], eventData);
            if (self.Expired())
                return false;
            if (!IsLive(pair))
                return true;
        }
    }
    return true;
}

bool PhysicsWorld::SendEndEvents(const CollisionPair& pair)
{
    WeakPtr<PhysicsWorld> self(this);
    {
        using namespace PhysicsCollisionEnd;
        VariantMap& eventData = GetEventDataMap();
        eventData[P_WORLD] = this;
        eventData[P_NODEA] = pair.nodeA_.Get();
        eventData[P_NODEB] = pair.nodeB_.Get();
        eventData[P_BODYA] = pair.bodyA_.Get();
        eventData[P_BODYB] = pair.bodyB_.Get();
        eventData[P_TRIGGER] = pair.trigger_;
        eventData[P_CONTACTS] = VariantBuffer();
        SendEvent(E_PHYSICSCOLLISIONEND, eventData);
        if (self.Expired())
            return false;
    }
    for (int side = 0; side < 2; ++side)
    {
        if (!IsLive(pair))
            return true;
        using namespace NodeCollisionEnd;
        Node* node = side == 0 ? pair.nodeA_.Get() : pair.nodeB_.Get();
        VariantMap& eventData = node->GetEventDataMap();
        eventData[P_BODY] = side == 0 ? pair.bodyA_.Get() : pair.bodyB_.Get();
        eventData[P_OTHERNODE] = side == 0 ? pair.nodeB_.Get() : pair.nodeA_.Get();
        eventData[P_OTHERBODY] = side == 0 ? pair.bodyB_.Get() : pair.bodyA_.Get();
        eventData[P_TRIGGER] = pair.trigger_;
        eventData[P_CONTACTS] = VariantBuffer();
        node->SendEvent(E_NODECOLLISIONEND, eventData);
        if (self.Expired())
            return false;
    }
    return true;
}

void PhysicsWorld::RaycastSingle(PhysicsRaycastResult& result, const Ray& ray, float maxDistance, unsigned collisionMask)
{
    result = PhysicsRaycastResult();
    if (!ClampRayDistance(maxDistance))
        return;
    btVector3 from = ToBtVector3(ray.origin_);
    btVector3 to = ToBtVector3(ray.origin_ + ray.direction_ * maxDistance);
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    RunRayTest(*world_, callback, collisionMask);
    if (callback.hasHit())
        result = RayHit(ray, callback.m_hitPointWorld, callback.m_hitNormalWorld, callback.m_closestHitFraction,
            callback.m_collisionObject);
}

void PhysicsWorld::Raycast(std::vector<PhysicsRaycastResult>& result, const Ray& ray, float maxDistance,
    unsigned collisionMask)
{
    result.clear();
    if (!ClampRayDistance(maxDistance))
        return;
    btVector3 from = ToBtVector3(ray.origin_);
    btVector3 to = ToBtVector3(ray.origin_ + ray.direction_ * maxDistance);
    btCollisionWorld::AllHitsRayResultCallback callback(from, to);
    RunRayTest(*world_, callback, collisionMask);
    for (int i = 0; i < callback.m_collisionObjects.size(); ++i)
        result.push_back(RayHit(ray, callback.m_hitPointWorld[i], callback.m_hitNormalWorld[i],
            callback.m_hitFractions[i], callback.m_collisionObjects[i]));
    std::sort(result.begin(), result.end(),
        [](const PhysicsRaycastResult& lhs, const PhysicsRaycastResult& rhs) { return lhs.distance_ < rhs.distance_; });
}

void PhysicsWorld::SphereCast(PhysicsRaycastResult& result, const Ray& ray, float radius, float maxDistance,
    unsigned collisionMask)
{
    result = PhysicsRaycastResult();
    if (!ClampRayDistance(maxDistance) || !(radius > 0.0f))
        return;
    btSphereShape sphere(radius);
    btVector3 from = ToBtVector3(ray.origin_);
    btVector3 to = ToBtVector3(ray.origin_ + ray.direction_ * maxDistance);
    btCollisionWorld::ClosestConvexResultCallback callback(from, to);
    callback.m_collisionFilterGroup = RAY_FILTER_GROUP;
    callback.m_collisionFilterMask = static_cast<int>(collisionMask);
    world_->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
        btTransform(btQuaternion::getIdentity(), to), callback);
    if (!callback.hasHit())
        return;
    result = RayHit(ray, callback.m_hitPointWorld, callback.m_hitNormalWorld, callback.m_closestHitFraction,
        callback.m_hitCollisionObject);
    // The hit point is on the sphere's surface; the distance is how far its centre travelled.
    result.distance_ = static_cast<float>(callback.m_closestHitFraction) * maxDistance;
}

void PhysicsWorld::AddRigidBody(RigidBody* body)
{
    if (!body)
        return;
    if (body->physicsWorld_ && body->physicsWorld_ != this)
        body->physicsWorld_->RemoveRigidBody(body);
    if (std::find(rigidBodies_.begin(), rigidBodies_.end(), body) == rigidBodies_.end())
        rigidBodies_.push_back(body);
    body->physicsWorld_ = this;
    body->UpdateWorldMembership();
}

void PhysicsWorld::RemoveRigidBody(RigidBody* body)
{
    auto it = std::find(rigidBodies_.begin(), rigidBodies_.end(), body);
    if (it == rigidBodies_.end())
        return;
    rigidBodies_.erase(it);
    ForgetPairsOf(body);
    body->RemoveBodyFromWorld();
    body->physicsWorld_.Reset();
}

void PhysicsWorld::ForgetPairsOf(RigidBody* body)
{
    // A later body at the same address must not inherit this one's contacts.
    for (auto it = previousCollisions_.begin(); it != previousCollisions_.end();)
    {
        if (it->first.first_ == body || it->first.second_ == body)
            it = previousCollisions_.erase(it);
        else
            ++it;
    }
}

void PhysicsWorld::OnSceneSet(Scene* scene)
{
    if (scene)
    {
        SubscribeToEvent(scene, E_SCENESUBSYSTEMUPDATE, URHO3D_HANDLER(PhysicsWorld, HandleSceneSubsystemUpdate));
        std::vector<RigidBody*> bodies;
        scene->GetComponents<RigidBody>(bodies, true);
        for (RigidBody* body : bodies)
            AddRigidBody(body);
    }
    else
    {
        UnsubscribeFromEvent(E_SCENESUBSYSTEMUPDATE);
        std::vector<RigidBody*> bodies(rigidBodies_);
        for (RigidBody* body : bodies)
            RemoveRigidBody(body);
        previousCollisions_.clear();
    }
}

void PhysicsWorld::HandleSceneSubsystemUpdate(StringHash, VariantMap& eventData)
{
    if (updateEnabled_)
        Update(eventData[SceneSubsystemUpdate::P_TIMESTEP].GetFloat());
}

void RegisterPhysicsLibrary(Context* context)
{
    context->RegisterFactory<PhysicsWorld>();
    context->RegisterFactory<RigidBody>();
    context->RegisterFactory<CollisionShape>();
}

}
