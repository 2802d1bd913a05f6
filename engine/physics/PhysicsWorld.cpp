/*
 * Runs a Bullet dynamics world inside a scene and turns its contact manifolds into engine events.
 * The scene's subsystem update feeds frame time to Update, which cuts it into fixed calls of Step;
 * a step simulates, moves the nodes of awake dynamic bodies and then sends collision events. Those
 * come from pairs gathered before the first handler runs and compared with the pairs of the step
 * before. A handler may destroy the world, so the senders watch a weak pointer and pass false up
 * to Update, after which no member may be touched. Queries first refresh the bounds of moved
 * bodies.
 */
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

// Limits the distance in place and returns false when there is nothing to cast. An infinite
// distance becomes MAX_RAY_DISTANCE.
bool ClampRayDistance(float& distance)
{
    // Written as a negated comparison so that NaN is rejected along with zero and negative
    // distances.
    if (!(distance > 0.0f))
        return false;
    distance = std::min(distance, MAX_RAY_DISTANCE);
    return true;
}

/// Runs a ray callback between its own end points with the filter every ray query shares.
template <class Callback> void RunRayTest(btCollisionWorld& world, Callback& callback, unsigned collisionMask)
{
    callback.m_collisionFilterGroup = RAY_FILTER_GROUP;
    // Bullet keeps masks as signed ints; the cast keeps the bits, so the default M_MAX_UNSIGNED
    // becomes -1, which matches every layer.
    callback.m_collisionFilterMask = static_cast<int>(collisionMask);
    callback.m_flags = RAY_FLAGS;
    world.rayTest(callback.m_rayFromWorld, callback.m_rayToWorld, callback);
}

// Builds a result from Bullet's hit data. The distance is measured from the ray's origin to the
// hit point, which SphereCast has to replace with its own.
PhysicsRaycastResult RayHit(const Ray& ray, const btVector3& point, const btVector3& normal, btScalar fraction,
    const btCollisionObject* object)
{
    PhysicsRaycastResult hit;
    hit.position_ = ToVector3(point);
    hit.normal_ = ToVector3(normal);
    hit.distance_ = (hit.position_ - ray.origin_).Length();
    hit.hitFraction_ = static_cast<float>(fraction);
    // The user pointer of a collision object is taken to be its RigidBody, here as in
    // CollectCollisions; storing anything else there would break both.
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
    // Bullet sweeps a fast body against its surroundings only if this is on and the body has a
    // motion threshold of its own.
    world_->getDispatchInfo().m_useContinuous = true;
}

PhysicsWorld::~PhysicsWorld()
{
    // Iterates over a copy because RemoveRigidBody erases from rigidBodies_. The Bullet world
    // still exists here, since members are destroyed only after this body has run.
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
    // The lower limit keeps the division in Update valid: 0 or a negative rate becomes 1 step per
    // second.
    fps_ = std::clamp(fps, 1, 1000);
}

void PhysicsWorld::SetMaxSubSteps(int num)
{
    maxSubSteps_ = num;
}

void PhysicsWorld::Update(float timeStep)
{
    // Also turns away NaN and infinity; an infinite accumulator would never fall below the
    // threshold and the loop would not end.
    if (!(timeStep > 0.0f) || !std::isfinite(timeStep))
        return;

    if (maxSubSteps_ < 0)
    {
        // The whole frame is simulated at once, so no remainder is carried over and there is
        // nothing to interpolate.
        timeAccumulator_ = 0.0f;
        Step(timeStep);
        return;
    }

    const float fixedStep = 1.0f / static_cast<float>(fps_);
    // A frame a hair shorter than the step still takes it, so that rounding does not skip steps.
    const float threshold = fixedStep * 0.999f;
    // Time short of a full step is kept for later frames. At 60 steps per second a frame of 0.02 s
    // takes one step of 0.01667 s and leaves about 0.00333 s.
    timeAccumulator_ += timeStep;
    int steps = 0;
    while (timeAccumulator_ >= threshold)
    {
        if (maxSubSteps_ > 0 && steps >= maxSubSteps_)
        {
            // At the limit the whole steps still owed are dropped and only the fraction stays, so
            // a slow frame cannot pile up work for the next ones. With 60 fps, a limit of 2 and
            // 0.09 s accumulated, two steps leave about 0.0567 s, which is cut to about 0.0067 s.
            timeAccumulator_ = std::fmod(timeAccumulator_, fixedStep);
            break;
        }
        // A step taken at the threshold, slightly early, would leave a small negative remainder;
        // it is raised to zero.
        timeAccumulator_ = std::max(timeAccumulator_ - fixedStep, 0.0f);
        // False means that a handler destroyed this world, so even the accumulator is out of
        // bounds from here on.
        if (!Step(fixedStep))
            return;
        ++steps;
    }

    if (interpolation_ && timeAccumulator_ > 0.0f)
    {
        // Loops by index and reads the size on every pass, so a change to the list during
        // ApplyWorldTransform cannot leave an invalid iterator. Sleeping bodies are skipped
        // because they have no motion to carry on.
        for (size_t i = 0; i < rigidBodies_.size(); ++i)
        {
            RigidBody* body = rigidBodies_[i];
            if (body->IsInWorld() && body->IsDynamic() && body->IsActive())
                body->ApplyWorldTransform(timeAccumulator_);
        }
    }
}

// Runs one simulation step in a set order: pre-step event, Bullet, node transforms, collision
// events, post-step event. Handlers of the last two thus see nodes already at their new places.
bool PhysicsWorld::Step(float timeStep)
{
    // The only way to learn after an event whether this object still exists; it has to be created
    // before the first one is sent.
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

    // The step brings every body's bounds up to date itself.
    for (RigidBody* body : dirtyAabbs_)
        body->aabbDirty_ = false;
    // Emptied only after the pre-step event, so that bodies moved by its handlers are covered too.
    // The flags are reset along with the list, or MarkAabbDirty would ignore those bodies from
    // then on.
    dirtyAabbs_.clear();
    // With zero substeps Bullet advances by exactly the time given and does no accumulation of its
    // own, which would otherwise compete with the one in Update.
    world_->stepSimulation(timeStep, 0, timeStep);

    for (size_t i = 0; i < rigidBodies_.size(); ++i)
    {
        RigidBody* body = rigidBodies_[i];
        if (!body->IsInWorld())
            continue;
        body->hasSimulated_ = true;
        // Places the node at the exact end of the step; Update later calls the same method with
        // the leftover time when interpolation is on.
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

// Works in three passes: filter the manifolds, find the first manifold of each pair, then emit the
// pairs with their contacts. Pairs come out in the order in which Bullet lists their first
// manifolds, not in key order, since keys are addresses and would make the event order vary
// between runs.
void PhysicsWorld::CollectCollisions()
{
    manifolds_.clear();
    manifoldOrder_.clear();
    currentPairs_.clear();
    contacts_.clear();
    const int numManifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < numManifolds; ++i)
    {
        const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(i);
        // Bullet keeps a manifold while the bounds of two bodies overlap, so one without contacts
        // does not mean that they touch.
        if (manifold->getNumContacts() == 0)
            continue;
        auto* bodyA = static_cast<RigidBody*>(manifold->getBody0()->getUserPointer());
        auto* bodyB = static_cast<RigidBody*>(manifold->getBody1()->getUserPointer());
        if (!bodyA || !bodyB || !bodyA->GetNode() || !bodyB->GetNode())
            continue;
        CollisionEventMode modeA = bodyA->GetCollisionEventMode();
        CollisionEventMode modeB = bodyB->GetCollisionEventMode();
        // One body set to COLLISION_NEVER silences the pair for both sides.
        if (modeA == COLLISION_NEVER || modeB == COLLISION_NEVER)
            continue;
        // A pair with both bodies asleep is left out unless one of them asks for COLLISION_ALWAYS.
        // Being absent from the current pairs, it then counts as ended in SendCollisionEvents.
        if (modeA != COLLISION_ALWAYS && modeB != COLLISION_ALWAYS && !bodyA->IsActive() && !bodyB->IsActive())
            continue;
        manifoldOrder_.push_back(static_cast<unsigned>(manifolds_.size()));
        // The key orders the two bodies by address, so manifolds listing them as A, B and as B, A
        // get the same key, while bodyA_ and bodyB_ keep Bullet's order.
        manifolds_.push_back(ManifoldRecord{MakeKey(bodyA, bodyB), i, bodyA, bodyB});
    }

    // Compound bodies may touch through several manifolds: their contacts make one pair, placed where
    // the pair's first manifold is. Sorting by key (then place) puts the manifolds of a pair side by side.
    std::sort(manifoldOrder_.begin(), manifoldOrder_.end(), [this](unsigned lhs, unsigned rhs) {
        const PairKey& a = manifolds_[lhs].key_;
        const PairKey& b = manifolds_[rhs].key_;
        return a == b ? lhs < rhs : a < b;
    });
    // For each manifold, the first manifold of its pair; the pair is emitted there with all of them.
    std::vector<unsigned>& firstOf = manifoldFirst_;
    firstOf.assign(manifolds_.size(), 0);
    for (size_t i = 0; i < manifoldOrder_.size(); ++i)
    {
        unsigned index = manifoldOrder_[i];
        bool sameAsPrevious = i > 0 && manifolds_[manifoldOrder_[i - 1]].key_ == manifolds_[index].key_;
        // Copies the first index along each run of equal keys. For manifolds with keys X, Y, X the
        // result is 0, 1, 0, so pairs are emitted at 0 and 1 and manifold 2 is joined to the
        // first.
        firstOf[index] = sameAsPrevious ? firstOf[manifoldOrder_[i - 1]] : index;
    }

    for (size_t i = 0; i < manifolds_.size(); ++i)
    {
        if (firstOf[i] != i)
            continue;
        const ManifoldRecord& record = manifolds_[i];
        CollisionPair pair;
        pair.key_ = record.key_;
        pair.bodyA_ = record.bodyA_;
        pair.bodyB_ = record.bodyB_;
        pair.nodeA_ = record.bodyA_->GetNode();
        pair.nodeB_ = record.bodyB_->GetNode();
        pair.trigger_ = record.bodyA_->IsTrigger() || record.bodyB_->IsTrigger();
        // Contacts of all pairs share one array; each pair owns the range that starts here and has
        // numContacts_ entries.
        pair.firstContact_ = static_cast<unsigned>(contacts_.size());

        // The manifolds of this pair, in Bullet's order, start at its place in the sorted list.
        auto it = std::lower_bound(manifoldOrder_.begin(), manifoldOrder_.end(), static_cast<unsigned>(i),
            [this](unsigned lhs, unsigned value) {
                const PairKey& a = manifolds_[lhs].key_;
                const PairKey& b = manifolds_[value].key_;
                return a == b ? lhs < value : a < b;
            });
        for (; it != manifoldOrder_.end() && manifolds_[*it].key_ == record.key_; ++it)
        {
            const ManifoldRecord& part = manifolds_[*it];
            const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(part.manifold_);
            // The first manifold decides which body is A. Another manifold of the pair may list
            // them the other way round, and then the positions trade places and the normal is
            // negated, so that it still points from B toward A. Distance and impulse do not depend
            // on the order.
            const bool swapped = part.bodyA_ != record.bodyA_;
            const int numContacts = manifold->getNumContacts();
            for (int j = 0; j < numContacts; ++j)
            {
                const btManifoldPoint& point = manifold->getContactPoint(j);
                ContactInfo contact;
                contact.positionOnA_ = ToVector3(swapped ? point.m_positionWorldOnB : point.m_positionWorldOnA);
                contact.positionOnB_ = ToVector3(swapped ? point.m_positionWorldOnA : point.m_positionWorldOnB);
                contact.normalOnB_ = ToVector3(swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB);
                contact.distance_ = static_cast<float>(point.getDistance());
                contact.impulse_ = static_cast<float>(point.getAppliedImpulse());
                contacts_.push_back(contact);
            }
        }
        pair.numContacts_ = static_cast<unsigned>(contacts_.size()) - pair.firstContact_;
        currentPairs_.push_back(std::move(pair));
    }
}

// Tells whether events may still be sent for a pair. Besides being destroyed, a body may have been
// taken out of the world, handed to another world or moved to another node since the pair was
// recorded.
bool PhysicsWorld::IsLive(const CollisionPair& pair) const
{
    RigidBody* bodyA = pair.bodyA_.Get();
    RigidBody* bodyB = pair.bodyB_.Get();
    return bodyA && bodyB && pair.nodeA_ && pair.nodeB_ && bodyA->IsInWorld() && bodyB->IsInWorld() &&
        bodyA->GetPhysicsWorld() == this && bodyB->GetPhysicsWorld() == this && bodyA->GetNode() == pair.nodeA_ &&
        bodyB->GetNode() == pair.nodeB_;
}

// Looks for receivers bound to this sender first, then for those that take the event from any
// sender. The senders use it to avoid filling maps that nobody reads.
bool PhysicsWorld::HasReceivers(Object* sender, StringHash eventType) const
{
    Context* context = GetContext();
    if (!context)
        return false;
    EventReceiverGroup* group = context->GetEventReceivers(sender, eventType);
    if (group && !group->receivers_.empty())
        return true;
    group = context->GetEventReceivers(eventType);
    return group && !group->receivers_.empty();
}

bool PhysicsWorld::SendCollisionEvents()
{
    // Everything is gathered before the first handler runs: handlers may add and remove bodies,
    // which changes Bullet's manifolds. Handlers that remove bodies make them forget their pairs in
    // previousPairs_ and previousKeys_ only; the pairs of this step stay as they are while being sent.
    CollectCollisions();
    if (!eventMaps_)
        eventMaps_ = std::make_shared<EventMaps>();
    // This local reference keeps the maps alive when a handler destroys the world in the middle of
    // an event that uses them.
    std::shared_ptr<EventMaps> maps = eventMaps_;

    sendingCollisionEvents_ = true;
    currentKeys_.clear();
    for (const CollisionPair& pair : currentPairs_)
        currentKeys_.push_back(pair.key_);
    // Sorted for the binary search that finds ended pairs; currentPairs_ itself keeps the event
    // order.
    std::sort(currentKeys_.begin(), currentKeys_.end());

    // Checked again for every pair, because handlers of earlier pairs may have removed one of its
    // bodies.
    for (size_t i = 0; i < currentPairs_.size(); ++i)
    {
        const CollisionPair& pair = currentPairs_[i];
        if (!IsLive(pair))
            continue;
        // Searched at the time of sending, not up front, since a handler that removes a body also
        // drops its keys from previousKeys_.
        bool started = !std::binary_search(previousKeys_.begin(), previousKeys_.end(), pair.key_);
        if (!SendPairEvents(pair, started, *maps))
            return false;
    }

    // Pairs of the step before that touch no longer end now; copied, since handlers may forget pairs.
    endedPairs_.clear();
    for (const CollisionPair& pair : previousPairs_)
    {
        if (!std::binary_search(currentKeys_.begin(), currentKeys_.end(), pair.key_))
            endedPairs_.push_back(pair);
    }
    for (const CollisionPair& pair : endedPairs_)
    {
        // A removed body gets no end event: ForgetPairsOf has already dropped its pairs, and pairs
        // copied before the removal fail this test.
        if (!IsLive(pair))
            continue;
        if (!SendEndEvents(pair, *maps))
            return false;
    }

    // The live pairs of this step are the previous ones of the next; bodies gone meanwhile drop out.
    previousPairs_.clear();
    // Rebuilt only after all events are out, as the searches for starts and ends above need the
    // pairs of the step before.
    previousKeys_.clear();
    for (const CollisionPair& pair : currentPairs_)
    {
        if (!IsLive(pair))
            continue;
        previousPairs_.push_back(pair);
        previousKeys_.push_back(pair.key_);
    }
    std::sort(previousKeys_.begin(), previousKeys_.end());
    sendingCollisionEvents_ = false;
    return true;
}

namespace
{

// Appends one record of 8 floats, 32 bytes, so a pair with 4 contacts fills 128 bytes. Receivers
// read the fields in this order, which therefore has to match the layout described with the
// events.
void WriteContacts(VariantBuffer& buffer, const Vector3& position, const Vector3& normal, float distance, float impulse)
{
    const float values[8] = {position.x_, position.y_, position.z_, normal.x_, normal.y_, normal.z_, distance, impulse};
    const auto* bytes = reinterpret_cast<const unsigned char*>(values);
    buffer.insert(buffer.end(), bytes, bytes + sizeof(values));
}

/// Sets a buffer value in a map kept between events, reusing the storage it already has.
void SetBuffer(VariantMap& map, StringHash key, const VariantBuffer& value)
{
    Variant& entry = map[key];
    // On first use, or if a handler put another type under this key, there is no buffer to reuse
    // and the whole variant is assigned.
    if (VariantBuffer* buffer = entry.GetBufferPtr())
        buffer->assign(value.begin(), value.end());
    else
        entry = value;
}

}

// Sends the events of one touching pair: to the world's receivers first, then node A's, then node
// B's. Returns false only if the world is gone; a pair that stops being live merely loses its
// remaining events, and the result is true so that the other pairs still get theirs.
bool PhysicsWorld::SendPairEvents(const CollisionPair& pair, bool started, EventMaps& maps)
{
    const StringHash worldEvents[] = {E_PHYSICSCOLLISIONSTART, E_PHYSICSCOLLISION};
    const StringHash nodeEvents[] = {E_NODECOLLISIONSTART, E_NODECOLLISION};
    // A new contact sends both the start event and the ongoing one; a continuing contact begins at
    // index 1 and sends only the latter.
    const size_t firstEvent = started ? 0 : 1;
    bool worldListens = false;
    bool listensA = false;
    bool listensB = false;
    for (size_t i = firstEvent; i < 2; ++i)
    {
        // Receivers are looked up once, before any handler runs, and the contact buffers are
        // filled to match.
        worldListens = worldListens || HasReceivers(this, worldEvents[i]);
        listensA = listensA || HasReceivers(pair.nodeA_.Get(), nodeEvents[i]);
        listensB = listensB || HasReceivers(pair.nodeB_.Get(), nodeEvents[i]);
    }
    // Nobody to tell: the contacts need not even be written.
    if (!worldListens && !listensA && !listensB)
        return true;

    // Written once for the pair; the world's events and the first node's share one buffer.
    maps.contactsA_.clear();
    maps.contactsB_.clear();
    for (unsigned c = pair.firstContact_; c < pair.firstContact_ + pair.numContacts_; ++c)
    {
        const ContactInfo& contact = contacts_[c];
        if (worldListens || listensA)
            WriteContacts(maps.contactsA_, contact.positionOnB_, contact.normalOnB_, contact.distance_, contact.impulse_);
        // Seen from node B the other body is A, so the position on A is used and the normal is
        // turned to point toward B.
        if (listensB)
            WriteContacts(maps.contactsB_, contact.positionOnA_, -contact.normalOnB_, contact.distance_, contact.impulse_);
    }

    WeakPtr<PhysicsWorld> self(this);
    if (worldListens)
    {
        for (size_t i = firstEvent; i < 2; ++i)
        {
            using namespace PhysicsCollision;
            // Handlers receive this map by reference and may change it, so every field is written
            // again for each event.
            VariantMap& eventData = maps.world_;
            eventData[P_WORLD] = this;
            eventData[P_NODEA] = pair.nodeA_.Get();
            eventData[P_NODEB] = pair.nodeB_.Get();
            eventData[P_BODYA] = pair.bodyA_.Get();
            eventData[P_BODYB] = pair.bodyB_.Get();
            eventData[P_TRIGGER] = pair.trigger_;
            SetBuffer(eventData, P_CONTACTS, maps.contactsA_);
            SendEvent(worldEvents[i], eventData);
            // The world has to be tested before the pair, because the pair is stored inside the
            // world.
            if (self.Expired())
                return false;
            if (!IsLive(pair))
                return true;
        }
    }

    for (int side = 0; side < 2; ++side)
    {
        if (!(side == 0 ? listensA : listensB))
            continue;
        for (size_t i = firstEvent; i < 2; ++i)
        {
            using namespace NodeCollision;
            Node* node = side == 0 ? pair.nodeA_.Get() : pair.nodeB_.Get();
            VariantMap& eventData = maps.node_;
            eventData[P_BODY] = side == 0 ? pair.bodyA_.Get() : pair.bodyB_.Get();
            eventData[P_OTHERNODE] = side == 0 ? pair.nodeB_.Get() : pair.nodeA_.Get();
            eventData[P_OTHERBODY] = side == 0 ? pair.bodyB_.Get() : pair.bodyA_.Get();
            eventData[P_TRIGGER] = pair.trigger_;
            SetBuffer(eventData, P_CONTACTS, side == 0 ? maps.contactsA_ : maps.contactsB_);
            node->SendEvent(nodeEvents[i], eventData);
            if (self.Expired())
                return false;
            if (!IsLive(pair))
                return true;
        }
    }
    return true;
}

// Tells both sides that a pair has separated. The contact range stored in the pair belongs to an
// earlier step, whose contacts have been overwritten, so an empty buffer is sent instead.
bool PhysicsWorld::SendEndEvents(const CollisionPair& pair, EventMaps& maps)
{
    WeakPtr<PhysicsWorld> self(this);
    static const VariantBuffer noContacts;
    if (HasReceivers(this, E_PHYSICSCOLLISIONEND))
    {
        using namespace PhysicsCollisionEnd;
        VariantMap& eventData = maps.world_;
        eventData[P_WORLD] = this;
        eventData[P_NODEA] = pair.nodeA_.Get();
        eventData[P_NODEB] = pair.nodeB_.Get();
        eventData[P_BODYA] = pair.bodyA_.Get();
        eventData[P_BODYB] = pair.bodyB_.Get();
        // The trigger state is the one recorded when the bodies last touched.
        eventData[P_TRIGGER] = pair.trigger_;
        SetBuffer(eventData, P_CONTACTS, noContacts);
        SendEvent(E_PHYSICSCOLLISIONEND, eventData);
        if (self.Expired())
            return false;
    }
    for (int side = 0; side < 2; ++side)
    {
        // Tested before each side, as the world's handlers or those of node A may have removed a
        // body, and the node pointer below is used without a null check.
        if (!IsLive(pair))
            return true;
        using namespace NodeCollisionEnd;
        Node* node = side == 0 ? pair.nodeA_.Get() : pair.nodeB_.Get();
        if (!HasReceivers(node, E_NODECOLLISIONEND))
            continue;
        VariantMap& eventData = maps.node_;
        eventData[P_BODY] = side == 0 ? pair.bodyA_.Get() : pair.bodyB_.Get();
        eventData[P_OTHERNODE] = side == 0 ? pair.nodeB_.Get() : pair.nodeA_.Get();
        eventData[P_OTHERBODY] = side == 0 ? pair.bodyB_.Get() : pair.bodyA_.Get();
        eventData[P_TRIGGER] = pair.trigger_;
        SetBuffer(eventData, P_CONTACTS, noContacts);
        node->SendEvent(E_NODECOLLISIONEND, eventData);
        if (self.Expired())
            return false;
    }
    return true;
}

void PhysicsWorld::RaycastSingle(PhysicsRaycastResult& result, const Ray& ray, float maxDistance, unsigned collisionMask)
{
    // Reset first, so that a rejected distance or a miss leaves no old hit in the caller's result.
    result = PhysicsRaycastResult();
    if (!ClampRayDistance(maxDistance))
        return;
    btVector3 from = ToBtVector3(ray.origin_);
    btVector3 to = ToBtVector3(ray.origin_ + ray.direction_ * maxDistance);
    // Without this the ray would be tested against the old bounds of bodies moved since the last
    // step and could miss them.
    UpdateDirtyAabbs();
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
    UpdateDirtyAabbs();
    btCollisionWorld::AllHitsRayResultCallback callback(from, to);
    RunRayTest(*world_, callback, collisionMask);
    for (int i = 0; i < callback.m_collisionObjects.size(); ++i)
        result.push_back(RayHit(ray, callback.m_hitPointWorld[i], callback.m_hitNormalWorld[i],
            callback.m_hitFractions[i], callback.m_collisionObjects[i]));
    // Bullet reports hits in the order its broadphase visits the bodies, not by distance.
    std::sort(result.begin(), result.end(),
        [](const PhysicsRaycastResult& lhs, const PhysicsRaycastResult& rhs) { return lhs.distance_ < rhs.distance_; });
}

// Sweeps a sphere from the ray's origin without rotating it and reports the first contact. A
// radius of zero, below zero or NaN gives an empty result.
void PhysicsWorld::SphereCast(PhysicsRaycastResult& result, const Ray& ray, float radius, float maxDistance,
    unsigned collisionMask)
{
    result = PhysicsRaycastResult();
    if (!ClampRayDistance(maxDistance) || !(radius > 0.0f))
        return;
    btSphereShape sphere(radius);
    btVector3 from = ToBtVector3(ray.origin_);
    btVector3 to = ToBtVector3(ray.origin_ + ray.direction_ * maxDistance);
    UpdateDirtyAabbs();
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

// Takes a body over from another world if needed, so that it is never listed in two. A body
// already listed here is not added twice, but its membership is still refreshed.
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

// Does nothing for a body that is not listed, null included. The pairs are forgotten as well, so
// no end events follow for them, and the body's link to this world is cleared last.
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

// The flag on the body answers whether it is already listed, which keeps the list free of
// duplicates without a search.
void PhysicsWorld::MarkAabbDirty(RigidBody* body)
{
    if (body->aabbDirty_)
        return;
    body->aabbDirty_ = true;
    dirtyAabbs_.push_back(body);
}

void PhysicsWorld::ForgetAabbDirty(RigidBody* body)
{
    // The order of the list does not matter, so the last entry fills the gap instead of shifting
    // the rest. The list holds plain pointers, so a body must not stay in it beyond its lifetime.
    auto it = std::find(dirtyAabbs_.begin(), dirtyAabbs_.end(), body);
    if (it != dirtyAabbs_.end())
    {
        *it = dirtyAabbs_.back();
        dirtyAabbs_.pop_back();
    }
}

void PhysicsWorld::UpdateDirtyAabbs()
{
    for (RigidBody* body : dirtyAabbs_)
    {
        body->aabbDirty_ = false;
        // A body may have left the world after it was marked; Bullet has no bounds to update for
        // it then.
        if (body->IsInWorld())
            world_->updateSingleAabb(body->GetBody());
    }
    dirtyAabbs_.clear();
}

void PhysicsWorld::ForgetPairsOf(RigidBody* body)
{
    // A later body at the same address must not inherit this one's contacts.
    auto involves = [body](const PairKey& key) { return key.first_ == body || key.second_ == body; };
    previousPairs_.erase(std::remove_if(previousPairs_.begin(), previousPairs_.end(),
                             [&](const CollisionPair& pair) { return involves(pair.key_); }),
        previousPairs_.end());
    // Erasing this way keeps the remaining keys in order, which the binary search in
    // SendCollisionEvents relies on even while events are being sent.
    previousKeys_.erase(std::remove_if(previousKeys_.begin(), previousKeys_.end(), involves), previousKeys_.end());
}

// Joining a scene also picks up the bodies that were there before the world, searching all child
// nodes. Leaving it releases every body and forgets the contacts, so a later scene starts with
// none.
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
        previousPairs_.clear();
        previousKeys_.clear();
    }
}

void PhysicsWorld::HandleSceneSubsystemUpdate(StringHash, VariantMap& eventData)
{
    // While updates are disabled the frame time is discarded, not saved up, so there is no burst
    // of steps afterwards. Update can still be called directly.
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
