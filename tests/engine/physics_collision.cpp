/*
 * Checks which collision events nodes hear, what the contacts in them say, and what happens when a
 * handler changes the scene while events are being sent. Listen ties a node to a NodeEvents
 * record, Run steps the world, and the test then compares counts, partners and contact geometry.
 * The later tests pass Listen an extra callback that removes or creates objects in mid-dispatch.
 * Subscriptions refer to the records, so a record must stay alive while the world is stepped.
 */
#include "physics_TestWorld.h"

#include <functional>
#include <map>

using namespace Urho3D;

namespace
{

/// One node's collision events as the game sees them.
struct NodeEvents
{
    int starts_ = 0;
    int collisions_ = 0;
    int ends_ = 0;
    // One entry per collision event, in order. The nodes are not owned and may already be gone, so
    // compare these pointers but do not follow them.
    std::vector<Node*> others_;
    // Contacts of successive events run on without a mark between them.
    std::vector<ContactRecord> contacts_;
};

class PhysicsCollision : public PhysicsTest
{
protected:
    // Two listeners, so that a handler can drop one node's subscriptions and leave the other's in
    // place.
    Object listenerA_{context_};
    Object listenerB_{context_};

    // The record is captured by reference and the callback by copy, so a temporary callback is
    // fine but a temporary record is not.
    void Listen(Object& listener, Node* node, NodeEvents& events,
        std::function<void()> onCollision = std::function<void()>())
    {
        listener.SubscribeToEvent(node, E_NODECOLLISIONSTART, [&events](StringHash, VariantMap&) { ++events.starts_; });
        listener.SubscribeToEvent(node, E_NODECOLLISIONEND, [&events](StringHash, VariantMap&) { ++events.ends_; });
        listener.SubscribeToEvent(node, E_NODECOLLISION, [&events, onCollision](StringHash, VariantMap& eventData) {
            using namespace NodeCollision;
            ++events.collisions_;
            events.others_.push_back(eventData[P_OTHERNODE].GetPtr<Node>());
            for (const ContactRecord& record : ParseContacts(eventData[P_CONTACTS].GetBuffer()))
                events.contacts_.push_back(record);
            // Runs last, after the event data has been read and counted, because the callback may
            // destroy the nodes involved. An empty function must be skipped, as calling it would
            // throw.
            if (onCollision)
                onCollision();
        });
    }
};

TEST_F(PhysicsCollision, MovingSpheresReportEachOtherWithContacts)
{
    // They close 1/6 m per step from 3.1 m apart: the step that brings them together overlaps them.
    Node* a = AddSphere(Vector3(-2.05f, 0.0f, 0.0f), 1.0f, 1.0f, Vector3(5.0f, 0.0f, 0.0f));
    // The centres are 4.1 apart and the surfaces 3.1. At 1/6 per step the 19th step closes 3.17
    // and leaves the spheres overlapping by about 0.07.
    Node* b = AddSphere(Vector3(2.05f, 0.0f, 0.0f), 1.0f, 1.0f, Vector3(-5.0f, 0.0f, 0.0f));
    // Bullet multiplies the two restitutions, so both must be 1 for a full bounce.
    a->GetComponent<RigidBody>()->SetRestitution(1.0f);
    b->GetComponent<RigidBody>()->SetRestitution(1.0f);
    NodeEvents eventsA;
    NodeEvents eventsB;
    Listen(listenerA_, a, eventsA);
    Listen(listenerB_, b, eventsB);
    int worldCollisions = 0;
    listenerA_.SubscribeToEvent(world_, E_PHYSICSCOLLISION, [&](StringHash, VariantMap& eventData) {
        using namespace PhysicsCollision;
        ++worldCollisions;
        Node* nodeA = eventData[P_NODEA].GetPtr<Node>();
        Node* nodeB = eventData[P_NODEB].GetPtr<Node>();
        // The world may name the two nodes in either order.
        EXPECT_TRUE((nodeA == a && nodeB == b) || (nodeA == b && nodeB == a));
        EXPECT_FALSE(eventData[P_TRIGGER].GetBool());
    });

    Run(10);
    // After 10 steps the sphere is at about -1.22, still short of contact, so this measures free
    // motion.
    EXPECT_NEAR(a->GetPosition().x_, -2.05f + 10 * STEP * 5.0f, 1e-3f) << "the simulation moves the node";
    Run(50);

    EXPECT_EQ(eventsA.starts_, 1);
    EXPECT_EQ(eventsB.starts_, 1);
    EXPECT_GE(eventsA.collisions_, 1);
    // Each step in which the pair touches sends one event to either node and one from the world,
    // so the three counts must agree.
    EXPECT_EQ(eventsA.collisions_, eventsB.collisions_);
    EXPECT_EQ(worldCollisions, eventsA.collisions_);
    EXPECT_EQ(eventsA.ends_, 1) << "the bouncing spheres separate again";
    for (Node* other : eventsA.others_)
        EXPECT_EQ(other, b);
    for (Node* other : eventsB.others_)
        EXPECT_EQ(other, a);

    ASSERT_FALSE(eventsA.contacts_.empty());
    ASSERT_FALSE(eventsB.contacts_.empty());
    bool overlapping = false;
    for (const ContactRecord& record : eventsA.contacts_)
    {
        EXPECT_NEAR(record.normal_.Length(), 1.0f, 1e-3f);
        // The normal is given from the listener's point of view: toward -x for the left sphere,
        // and mirrored to +x for the right one below.
        EXPECT_LT(record.normal_.x_, -0.99f) << "points from the other sphere toward this one";
        EXPECT_NEAR(record.position_.x_, 0.0f, 0.3f);
        EXPECT_LE(record.distance_, 0.02f);
        // A contact may be reported across a tiny gap with a positive distance, so at least one
        // must show real overlap.
        overlapping = overlapping || record.distance_ <= 0.0f;
    }
    EXPECT_TRUE(overlapping);
    for (const ContactRecord& record : eventsB.contacts_)
        EXPECT_GT(record.normal_.x_, 0.99f);

    EXPECT_LT(a->GetComponent<RigidBody>()->GetLinearVelocity().x_, -4.0f) << "bounced back";
    EXPECT_LT(a->GetPosition().x_, -1.0f);
}

TEST_F(PhysicsCollision, TouchingBodiesReportEveryStep)
{
    // A static and a kinematic sphere do not yield to each other, so their overlap of 0.1 lasts
    // through all 30 steps: one start, 30 collisions, no end.
    Node* a = AddSphere(Vector3(0.0f, 0.0f, 0.0f), 1.0f, 0.0f);
    AddSphere(Vector3(0.0f, 0.9f, 0.0f), 1.0f, 0.0f)->GetComponent<RigidBody>()->SetKinematic(true);
    NodeEvents events;
    Listen(listenerA_, a, events);

    Run(30);
    EXPECT_EQ(events.collisions_, 30);
    EXPECT_EQ(events.starts_, 1);
    EXPECT_EQ(events.ends_, 0);
    EXPECT_NEAR(a->GetPosition().y_, 0.0f, 1e-6f) << "a static body does not move";
}

TEST_F(PhysicsCollision, KinematicBodyMovedByItsNodePushesDynamicBody)
{
    // The mass of 1 does not matter for motion here: once kinematic, the body follows its node and
    // ignores forces.
    Node* pusher = AddBox(Vector3(-3.0f, 0.0f, 0.0f), Vector3::ONE, 1.0f);
    pusher->GetComponent<RigidBody>()->SetKinematic(true);
    Node* ball = AddSphere(Vector3::ZERO, 1.0f, 1.0f);
    NodeEvents events;
    Listen(listenerA_, ball, events);

    // Moving 0.1 per step amounts to 6 m/s. The box front starts at -2.5 and meets the ball's
    // surface at -0.5 after 20 steps; the other 20 push the ball until the front is at 1.5.
    for (int i = 0; i < 40; ++i)
    {
        pusher->Translate(Vector3(0.1f, 0.0f, 0.0f));
        Run(1);
    }

    EXPECT_NEAR(pusher->GetPosition().x_, 1.0f, 1e-4f) << "the world never moves a kinematic node";
    EXPECT_NEAR(pusher->GetComponent<RigidBody>()->GetPosition().x_, 1.0f, 1e-4f);
    ASSERT_GE(events.collisions_, 1);
    EXPECT_EQ(events.others_.front(), pusher);
    EXPECT_GT(ball->GetPosition().x_, 1.5f) << "pushed ahead of the box";
    EXPECT_GT(ball->GetComponent<RigidBody>()->GetLinearVelocity().x_, 1.0f);
}

// A kinematic body's speed comes from how far it moved between steps. Counting the jump from the
// origin would make it 100 m in 1/60 s, or 6000 m/s, and fling the ball away.
TEST_F(PhysicsCollision, KinematicBodyPlacedBeforeItsFirstStepGivesNoKick)
{
    // Spawned at the origin and then put in place, as units are.
    Node* wall = AddBox(Vector3::ZERO, Vector3::ONE, 0.0f);
    wall->GetComponent<RigidBody>()->SetKinematic(true);
    wall->SetPosition(Vector3(100.0f, 0.0f, 0.0f));
    // Overlaps the wall by just 0.01, so a proper push apart stays well under the limit of 1 m/s.
    Node* ball = AddSphere(Vector3(100.99f, 0.0f, 0.0f), 1.0f, 1.0f);
    Run(1);
    EXPECT_LT(ball->GetComponent<RigidBody>()->GetLinearVelocity().Length(), 1.0f);
}

TEST_F(PhysicsCollision, ShapeOffsetPlacesTheContact)
{
    Node* holder = AddSphere(Vector3::ZERO, 1.0f, 0.0f);
    // Moves the shape and not the node, so the collision sphere is centred at z = 3 while the
    // holder stays at the origin.
    holder->GetComponent<CollisionShape>()->SetPosition(Vector3(0.0f, 0.0f, 3.0f));
    Node* probe = AddSphere(Vector3(0.0f, 0.0f, 3.8f), 1.0f, 1.0f);
    // Would overlap a shape left at the origin by 0.1, but is 2.1 away from the shifted one.
    Node* far = AddSphere(Vector3(0.0f, 0.0f, 0.9f), 1.0f, 1.0f);
    NodeEvents probeEvents;
    NodeEvents farEvents;
    Listen(listenerA_, probe, probeEvents);
    Listen(listenerB_, far, farEvents);

    Run(1);
    ASSERT_EQ(probeEvents.collisions_, 1);
    EXPECT_EQ(farEvents.collisions_, 0) << "nothing is left at the node's own origin";
    ASSERT_FALSE(probeEvents.contacts_.empty());
    EXPECT_NEAR(probeEvents.contacts_.front().position_.z_, 3.5f, 0.1f);
    // The centres at 3 and 3.8 are 0.8 apart, 0.2 less than the two radii together.
    EXPECT_NEAR(probeEvents.contacts_.front().distance_, -0.2f, 0.02f);
}

// The gate fills x from -0.5 to 0.5, right across the ship's path. At 6 m/s the ship goes from -2
// to 4 in one second, which works out only if the gate never slows it.
TEST_F(PhysicsCollision, TriggerReportsWithoutResponse)
{
    Node* gate = AddBox(Vector3::ZERO, Vector3(1.0f, 4.0f, 4.0f), 0.0f);
    gate->GetComponent<RigidBody>()->SetTrigger(true);
    Node* ship = AddSphere(Vector3(-2.0f, 0.0f, 0.0f), 1.0f, 1.0f, Vector3(6.0f, 0.0f, 0.0f));
    bool trigger = false;
    listenerA_.SubscribeToEvent(ship, E_NODECOLLISION,
        [&](StringHash, VariantMap& eventData) { trigger = eventData[NodeCollision::P_TRIGGER].GetBool(); });

    Run(60);
    EXPECT_TRUE(trigger);
    EXPECT_NEAR(ship->GetPosition().x_, 4.0f, 0.05f) << "passes through at full speed";
}

/// What the NodeCollision handler of either node of a pair does while the events of a step are out.
enum class HandlerAction
{
    RemoveOwnNode,
    RemoveOtherNode,
    UnsubscribeOther,
    RemoveOtherBody,
    RemoveOwnShape,
    RemoveWorld,
    DestroyScene,
};

struct HandlerCase
{
    HandlerAction action_;
    /// NodeCollision events the pair's two nodes hear together over three steps.
    int pairEvents_;
};

class PhysicsCollisionHandler : public PhysicsCollision, public ::testing::WithParamInterface<HandlerCase>
{
protected:
    // Weak pointers, because the partner's handler may have destroyed a node already and a strong
    // one would keep it alive. The node's own pointer needs no test: its handler runs while that
    // node is sending the event.
    std::function<void()> Act(WeakPtr<Node> self, WeakPtr<Node> other, Object& otherListener)
    {
        HandlerAction action = GetParam().action_;
        return [this, action, self, other, &otherListener]() {
            switch (action)
            {
            case HandlerAction::RemoveOwnNode:
                self->Remove();
                break;
            case HandlerAction::RemoveOtherNode:
                if (other)
                    other->Remove();
                break;
            case HandlerAction::UnsubscribeOther:
                otherListener.UnsubscribeFromAllEvents();
                break;
            case HandlerAction::RemoveOtherBody:
                if (other)
                    other->RemoveComponent<RigidBody>();
                break;
            case HandlerAction::RemoveOwnShape:
                self->RemoveComponent<CollisionShape>();
                break;
            case HandlerAction::RemoveWorld:
                if (scene_ && world_)
                    scene_->RemoveComponent(world_);
                // A raw pointer does not clear itself when the world goes, so without this a
                // second handler would remove a dead component.
                world_ = nullptr;
                break;
            case HandlerAction::DestroyScene:
                // Drops the fixture's reference. The loop in Run sees the null pointer and takes
                // no further frame.
                scene_.Reset();
                break;
            }
        };
    }
};

TEST_P(PhysicsCollisionHandler, ChangesDuringDispatchAreSafe)
{
    // Two pairs of overlapping kinematic bodies, which stay in contact, so that the dispatch has
    // more to send after the handler ran.
    Node* a = AddSphere(Vector3(0.0f, 0.0f, 0.0f), 1.0f, 0.0f);
    Node* b = AddSphere(Vector3(0.8f, 0.0f, 0.0f), 1.0f, 0.0f);
    Node* c = AddSphere(Vector3(10.0f, 0.0f, 0.0f), 1.0f, 0.0f);
    Node* d = AddSphere(Vector3(10.8f, 0.0f, 0.0f), 1.0f, 0.0f);
    for (Node* node : {a, b, c, d})
        node->GetComponent<RigidBody>()->SetKinematic(true);
    NodeEvents eventsA;
    NodeEvents eventsB;
    NodeEvents eventsC;
    NodeEvents eventsD;
    Object listenerC(context_);
    Object listenerD(context_);
    // Both nodes of the pair get the same action, so the expected total does not depend on which
    // one is told first.
    Listen(listenerA_, a, eventsA, Act(WeakPtr<Node>(a), WeakPtr<Node>(b), listenerB_));
    Listen(listenerB_, b, eventsB, Act(WeakPtr<Node>(b), WeakPtr<Node>(a), listenerA_));
    Listen(listenerC, c, eventsC);
    Listen(listenerD, d, eventsD);

    Run(3);

    // Removing a node, the other body or the world after the first event stops the second, giving
    // 1. Unsubscribing the other leaves one node hearing three steps, 3. Removing its own shape
    // lets both hear the first step, 2. Releasing the scene also gives 2, since that step is
    // finished but no other follows.
    EXPECT_EQ(eventsA.collisions_ + eventsB.collisions_, GetParam().pairEvents_);
    // Without a world or scene the second pair gets no further steps, so its counts of 3 cannot be
    // expected.
    if (GetParam().action_ != HandlerAction::DestroyScene && GetParam().action_ != HandlerAction::RemoveWorld)
    {
        // The other pair is sent whether it came before or after the first.
        EXPECT_EQ(eventsC.collisions_, 3);
        EXPECT_EQ(eventsD.collisions_, 3);
    }
}

// A node that loses its shape still hears the contact of the step that was already found. A scene
// released by a handler lives until the update it sends is over, so that step's dispatch goes on.
INSTANTIATE_TEST_SUITE_P(Actions, PhysicsCollisionHandler,
    ::testing::Values(HandlerCase{HandlerAction::RemoveOwnNode, 1}, HandlerCase{HandlerAction::RemoveOtherNode, 1},
        HandlerCase{HandlerAction::UnsubscribeOther, 3}, HandlerCase{HandlerAction::RemoveOtherBody, 1},
        HandlerCase{HandlerAction::RemoveOwnShape, 2}, HandlerCase{HandlerAction::RemoveWorld, 1},
        HandlerCase{HandlerAction::DestroyScene, 2}));

TEST_F(PhysicsCollision, BodyCreatedDuringEventCollidesNextStep)
{
    Node* a = AddSphere(Vector3::ZERO, 1.0f, 0.0f);
    Node* b = AddSphere(Vector3(0.8f, 0.0f, 0.0f), 1.0f, 0.0f);
    b->GetComponent<RigidBody>()->SetKinematic(true);
    Node* spawned = nullptr;
    NodeEvents spawnedEvents;
    Object spawnedListener(context_);
    NodeEvents eventsA;
    Listen(listenerA_, a, eventsA, [&]() {
        // The contact with b lasts, so this handler runs again on later steps and must create just
        // one body.
        if (spawned)
            return;
        // A spark thrown from the contact, as the game does from its collision handler.
        spawned = AddSphere(Vector3(-0.5f, 0.0f, 0.0f), 0.5f, 1.0f, Vector3(-1.0f, 0.0f, 0.0f));
        // Subscribed at once, before the next step, so the first event of the new body is not
        // missed.
        Listen(spawnedListener, spawned, spawnedEvents);
    });

    Run(1);
    ASSERT_NE(spawned, nullptr);
    // The contacts being sent were found before the body existed. It overlaps a from the start, so
    // the following step reports it.
    EXPECT_EQ(spawnedEvents.collisions_, 0);
    Run(1);
    EXPECT_EQ(spawnedEvents.collisions_, 1);
    ASSERT_FALSE(spawnedEvents.others_.empty());
    EXPECT_EQ(spawnedEvents.others_.front(), a);
    Run(60);
    EXPECT_LT(spawned->GetPosition().x_, -1.0f) << "the new body is simulated";
}

// Removing a body drops its pairs silently, with no end event for the partner. The world must also
// forget the pair, or a newcomer in the same place would be taken for the old contact and get no
// start.
TEST_F(PhysicsCollision, RemovedBodyEndsNoPairAndLeavesNoStaleState)
{
    Node* a = AddSphere(Vector3::ZERO, 1.0f, 0.0f);
    Node* b = AddSphere(Vector3(0.8f, 0.0f, 0.0f), 1.0f, 0.0f);
    b->GetComponent<RigidBody>()->SetKinematic(true);
    NodeEvents eventsA;
    Listen(listenerA_, a, eventsA);
    Run(2);
    b->Remove();
    // Gives a late end event two steps in which to show up.
    Run(2);
    EXPECT_EQ(eventsA.ends_, 0);
    // A new body in the same place starts a new contact.
    AddSphere(Vector3(0.8f, 0.0f, 0.0f), 1.0f, 0.0f)->GetComponent<RigidBody>()->SetKinematic(true);
    Run(1);
    EXPECT_EQ(eventsA.starts_, 2);
    // Two steps with the first partner and one with the second.
    EXPECT_EQ(eventsA.collisions_, 3);
}

TEST_F(PhysicsCollision, EventModeNeverSilencesPair)
{
    Node* a = AddSphere(Vector3::ZERO, 1.0f, 1.0f);
    // Only this body is set to never report; the other keeps the default mode. One such body is
    // enough to silence the pair, although the two overlap by 0.2 from the start.
    AddSphere(Vector3(0.8f, 0.0f, 0.0f), 1.0f, 1.0f)->GetComponent<RigidBody>()->SetCollisionEventMode(COLLISION_NEVER);
    NodeEvents events;
    Listen(listenerA_, a, events);
    Run(3);
    EXPECT_EQ(events.collisions_, 0);
}

}
