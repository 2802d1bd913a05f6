/*
 * Couples a scene node to a Bullet body in both directions. Moves of the node arrive in
 * OnMarkedDirty and are copied to the body; simulated poses go back through ApplyWorldTransform,
 * with applyingTransform_ keeping the second from triggering the first. The node's shapes are
 * gathered in a compound, which the body uses whole or through its single child. Mass, kinematic
 * and trigger state and the collision filter are held in fields and handed over on entry to the
 * world, so changing one re-adds a running body. Velocity, damping and friction live in the Bullet
 * body alone.
 */
#include "engine/physics/RigidBody.h"

#include "engine/physics/CollisionShape.h"
#include "engine/physics/PhysicsUtils.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <btBulletDynamicsCommon.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>

namespace Urho3D
{

namespace
{

// Scale is left out, since a Bullet transform holds just rotation and origin; UpdateCompound
// accounts for it in the shape offsets.
btTransform NodeWorldTransform(const Node* node)
{
    return btTransform(ToBtQuaternion(node->GetWorldRotation()), ToBtVector3(node->GetWorldPosition()));
}

/// Bullet reads a kinematic body's pose from here on each step, which gives the body the velocity
/// of its node's movement. Dynamic poses are written back by the world after the step instead.
class RigidBodyMotionState : public btMotionState
{
public:
    explicit RigidBodyMotionState(const RigidBody* owner) : owner_(owner) {}

    void getWorldTransform(btTransform& worldTransform) const override
    {
        // The Bullet body's constructor already asks for a pose, at a time when the component has
        // no node yet, and gets identity.
        if (const Node* node = owner_->GetNode())
            worldTransform = NodeWorldTransform(node);
        else
            worldTransform.setIdentity();
    }

    void setWorldTransform(const btTransform&) override {}

private:
    // Not owned: the component owns this motion state and so outlives it.
    const RigidBody* owner_;
};

}

RigidBody::RigidBody(Context* context) :
    Component(context),
    compound_(std::make_unique<btCompoundShape>()),
    motionState_(std::make_unique<RigidBodyMotionState>(this))
{
    // Starts massless with an empty compound; UpdateMassAndFlags supplies the real mass when the
    // body enters a world.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, motionState_.get(), compound_.get());
    body_ = std::make_unique<btRigidBody>(info);
    // Leads from a Bullet object back to its component.
    body_->setUserPointer(this);
}

RigidBody::~RigidBody()
{
    // Bullet must let go of the body before body_ is freed. If the world is already gone the weak
    // pointer is null, and the other branch just resets the state.
    if (physicsWorld_)
        physicsWorld_->RemoveRigidBody(this);
    else
        RemoveBodyFromWorld();
}

void RigidBody::SetMass(float mass)
{
    // Clamped before the comparison, so -5 on a static body counts as 0 and causes no re-add.
    mass = std::max(mass, 0.0f);
    if (mass == mass_)
        return;
    mass_ = mass;
    // Does nothing outside a world; the stored mass is then picked up on entry.
    ReAddBodyToWorld();
}

void RigidBody::SetFriction(float friction)
{
    body_->setFriction(friction);
}

void RigidBody::SetRollingFriction(float friction)
{
    body_->setRollingFriction(friction);
}

void RigidBody::SetRestitution(float restitution)
{
    body_->setRestitution(restitution);
}

void RigidBody::SetLinearVelocity(const Vector3& velocity)
{
    body_->setLinearVelocity(ToBtVector3(velocity));
    // Stopping a body is no reason to wake it, so a zero velocity leaves a sleeping one asleep.
    if (velocity != Vector3::ZERO)
        Activate();
}

void RigidBody::SetAngularVelocity(const Vector3& velocity)
{
    body_->setAngularVelocity(ToBtVector3(velocity));
    if (velocity != Vector3::ZERO)
        Activate();
}

void RigidBody::SetLinearDamping(float damping)
{
    // Bullet sets both dampings in one call, so the other one is read back and passed through
    // unchanged.
    body_->setDamping(damping, body_->getAngularDamping());
}

void RigidBody::SetAngularDamping(float damping)
{
    body_->setDamping(body_->getLinearDamping(), damping);
}

void RigidBody::SetLinearRestThreshold(float threshold)
{
    body_->setSleepingThresholds(threshold, body_->getAngularSleepingThreshold());
}

void RigidBody::SetAngularRestThreshold(float threshold)
{
    body_->setSleepingThresholds(body_->getLinearSleepingThreshold(), threshold);
}

// Scales motion per world axis: (1, 0, 1) keeps forces and impulses from moving the body along Y.
void RigidBody::SetLinearFactor(const Vector3& factor)
{
    body_->setLinearFactor(ToBtVector3(factor));
}

void RigidBody::SetAngularFactor(const Vector3& factor)
{
    body_->setAngularFactor(ToBtVector3(factor));
}

void RigidBody::SetUseGravity(bool enable)
{
    if (enable == useGravity_)
        return;
    useGravity_ = enable;
    ApplyGravity();
    // A sleeping body would not react to the changed gravity until something else woke it.
    Activate();
}

void RigidBody::SetKinematic(bool enable)
{
    if (enable == kinematic_)
        return;
    kinematic_ = enable;
    ReAddBodyToWorld();
}

void RigidBody::SetTrigger(bool enable)
{
    if (enable == trigger_)
        return;
    trigger_ = enable;
    ReAddBodyToWorld();
}

void RigidBody::SetCollisionLayer(unsigned layer)
{
    SetCollisionLayerAndMask(layer, collisionMask_);
}

void RigidBody::SetCollisionMask(unsigned mask)
{
    SetCollisionLayerAndMask(collisionLayer_, mask);
}

void RigidBody::SetCollisionLayerAndMask(unsigned layer, unsigned mask)
{
    // Re-adding discards the body's existing contacts, so an unchanged filter returns early.
    if (layer == collisionLayer_ && mask == collisionMask_)
        return;
    collisionLayer_ = layer;
    collisionMask_ = mask;
    ReAddBodyToWorld();
}

void RigidBody::SetCollisionEventMode(CollisionEventMode mode)
{
    collisionEventMode_ = mode;
}

void RigidBody::SetCcdRadius(float radius)
{
    body_->setCcdSweptSphereRadius(std::max(radius, 0.0f));
}

// Bullet sweeps a body when its movement in one step exceeds this threshold, and 0 turns sweeping
// off whatever the radius. With 0.5 and steps of 1/60 s, a speed of 60 moves 1 unit and is swept,
// while a speed of 12 moves 0.2 and is not.
void RigidBody::SetCcdMotionThreshold(float threshold)
{
    body_->setCcdMotionThreshold(std::max(threshold, 0.0f));
}

void RigidBody::ApplyForce(const Vector3& force)
{
    body_->applyCentralForce(ToBtVector3(force));
    Activate();
}

// Off-centre forces also turn the body, by position x force: (0, 0, 10) applied at (1, 0, 0) adds
// the torque (0, -10, 0) with default factors.
void RigidBody::ApplyForce(const Vector3& force, const Vector3& position)
{
    body_->applyForce(ToBtVector3(force), ToBtVector3(position));
    Activate();
}

void RigidBody::ApplyTorque(const Vector3& torque)
{
    body_->applyTorque(ToBtVector3(torque));
    Activate();
}

// Changes the velocity at once by impulse / mass, where a force is accumulated for the step: 10 on
// a mass of 2 adds a speed of 5. The mass used is the one Bullet got on the last entry to a world.
void RigidBody::ApplyImpulse(const Vector3& impulse)
{
    body_->applyCentralImpulse(ToBtVector3(impulse));
    Activate();
}

void RigidBody::ApplyImpulse(const Vector3& impulse, const Vector3& position)
{
    body_->applyImpulse(ToBtVector3(impulse), ToBtVector3(position));
    Activate();
}

void RigidBody::ApplyTorqueImpulse(const Vector3& torque)
{
    body_->applyTorqueImpulse(ToBtVector3(torque));
    Activate();
}

// Drops the accumulated force and torque; the velocity stays.
void RigidBody::ResetForces()
{
    body_->clearForces();
}

void RigidBody::Activate()
{
    // Forcing a static or kinematic body awake would make Bullet test it against other static bodies.
    if (IsDynamic())
        body_->activate(true);
}

float RigidBody::GetFriction() const { return static_cast<float>(body_->getFriction()); }
float RigidBody::GetRollingFriction() const { return static_cast<float>(body_->getRollingFriction()); }
float RigidBody::GetRestitution() const { return static_cast<float>(body_->getRestitution()); }
Vector3 RigidBody::GetLinearVelocity() const { return ToVector3(body_->getLinearVelocity()); }
Vector3 RigidBody::GetAngularVelocity() const { return ToVector3(body_->getAngularVelocity()); }
float RigidBody::GetLinearDamping() const { return static_cast<float>(body_->getLinearDamping()); }
float RigidBody::GetAngularDamping() const { return static_cast<float>(body_->getAngularDamping()); }
float RigidBody::GetLinearRestThreshold() const { return static_cast<float>(body_->getLinearSleepingThreshold()); }
float RigidBody::GetAngularRestThreshold() const { return static_cast<float>(body_->getAngularSleepingThreshold()); }
Vector3 RigidBody::GetLinearFactor() const { return ToVector3(body_->getLinearFactor()); }
Vector3 RigidBody::GetAngularFactor() const { return ToVector3(body_->getAngularFactor()); }
float RigidBody::GetCcdRadius() const { return static_cast<float>(body_->getCcdSweptSphereRadius()); }
float RigidBody::GetCcdMotionThreshold() const { return static_cast<float>(body_->getCcdMotionThreshold()); }
// This is the pose of the simulation itself; with extrapolation the node may be ahead of it.
Vector3 RigidBody::GetPosition() const { return ToVector3(body_->getWorldTransform().getOrigin()); }
Quaternion RigidBody::GetRotation() const { return ToQuaternion(body_->getWorldTransform().getRotation()); }
bool RigidBody::IsActive() const { return body_->isActive(); }
PhysicsWorld* RigidBody::GetPhysicsWorld() const { return physicsWorld_.Get(); }

void RigidBody::UpdateCompound()
{
    // Bullet fills the gap of a removed child with the last one, so going from the end keeps the
    // remaining indices valid.
    for (int i = compound_->getNumChildShapes() - 1; i >= 0; --i)
        compound_->removeChildShapeByIndex(i);
    if (Node* node = GetNode())
    {
        for (const SharedPtr<Component>& component : node->GetComponents())
        {
            // The exact type is compared, which is what makes the static cast below valid.
            if (component->GetType() != CollisionShape::GetTypeStatic() || !component->IsEnabled())
                continue;
            auto* shape = static_cast<CollisionShape*>(component.Get());
            // Set before the volume is checked, so a shape without geometry is linked to its body
            // too.
            shape->rigidBody_ = this;
            if (btCollisionShape* volume = shape->GetCollisionShape())
            {
                // The offset is in node space and must be scaled by hand: (0, 1, 0) on a node
                // scaled by 2 becomes (0, 2, 0).
                Vector3 offset = shape->GetPosition() * shape->GetCachedWorldScale();
                compound_->addChildShape(btTransform(ToBtQuaternion(shape->GetRotation()), ToBtVector3(offset)), volume);
            }
        }
    }
    OnShapesChanged();
}

void RigidBody::ReleaseShape(btCollisionShape* shape)
{
    if (!shape)
        return;
    // The compound merely refers to its children. If the body was using this shape directly,
    // OnShapesChanged moves it to another one before the caller frees the shape.
    compound_->removeChildShape(shape);
    OnShapesChanged();
}

void RigidBody::OnShapesChanged()
{
    // Removing a child by index leaves the old bounds in place, and adding one can just grow them.
    compound_->recalculateLocalAabb();
    // A single shape at the body's origin is simulated as it is: a compound around it only costs an
    // extra collision algorithm per pair and an extra bounds pass per step.
    btCollisionShape* shape = compound_.get();
    if (compound_->getNumChildShapes() == 1)
    {
        const btTransform& child = compound_->getChildTransform(0);
        btCollisionShape* volume = compound_->getChildShape(0);
        // An offset or rotated child needs the compound to carry its transform. The rotation must
        // match identity exactly; a near miss stays in the compound, which is equally correct.
        if (child.getOrigin().fuzzyZero() && child.getRotation() == btQuaternion::getIdentity() && volume &&
            !volume->isCompound())
            shape = volume;
    }
    if (body_->getCollisionShape() != shape)
        body_->setCollisionShape(shape);
    // The broadphase and the inertia only learn of the new compound when the body enters the world.
    ReAddBodyToWorld();
}

void RigidBody::OnNodeSet(Node* node)
{
    if (node)
        node->AddListener(this);
    // Runs for a null node too, which empties the compound.
    UpdateCompound();
}

void RigidBody::OnSceneSet(Scene* scene)
{
    if (scene)
    {
        if (PhysicsWorld* world = scene->GetComponent<PhysicsWorld>())
            world->AddRigidBody(this);
    }
    else if (physicsWorld_)
        physicsWorld_->RemoveRigidBody(this);
}

void RigidBody::OnMarkedDirty(Node* node)
{
    // The move came from ApplyWorldTransform, so the body is already there; copying it back would
    // overwrite the simulated pose with an extrapolated one.
    if (applyingTransform_)
        return;
    btTransform transform = NodeWorldTransform(node);
    body_->setWorldTransform(transform);
    // A kinematic body keeps its last pose so that Bullet derives its velocity from the move.
    if (!kinematic_ || !hasSimulated_)
        body_->setInterpolationWorldTransform(transform);
    if (inWorld_)
    {
        Activate();
        // The broadphase learns of the move once, at the next step or query, however often the node moves.
        if (PhysicsWorld* world = physicsWorld_.Get())
            world->MarkAabbDirty(this);
    }
}

// Either the node's or the component's own switch can change the effective state, so both handlers
// lead to the same check.
void RigidBody::OnNodeSetEnabled(Node*)
{
    UpdateWorldMembership();
}

void RigidBody::OnSetEnabled()
{
    UpdateWorldMembership();
}

void RigidBody::ApplyWorldTransform(float extrapolation)
{
    Node* node = GetNode();
    if (!node)
        return;
    btTransform transform = body_->getWorldTransform();
    if (extrapolation > 0.0f)
    {
        btTransform predicted;
        // Predicts into a copy, leaving the body's pose alone: at velocity (3, 0, 0) and 0.01 s
        // the node is put 0.03 ahead.
        btTransformUtil::integrateTransform(transform, body_->getLinearVelocity(), body_->getAngularVelocity(),
            extrapolation, predicted);
        transform = predicted;
    }
    applyingTransform_ = true;
    // One change of the node, so that its listeners hear of the move once; the same local position and
    // rotation that setting the world position and then the world rotation would give.
    Vector3 position = ToVector3(transform.getOrigin());
    Quaternion rotation = ToQuaternion(transform.getRotation());
    if (Node* parent = node->GetParent())
    {
        // World to parent space: with an unrotated, unscaled parent at (10, 0, 0), a body at (12,
        // 0, 0) gives the local position (2, 0, 0).
        position = parent->GetWorldTransform().Inverse() * position;
        rotation = parent->GetWorldRotation().Inverse() * rotation;
    }
    node->SetTransform(position, rotation);
    // Reading the transform leaves the node clean, so that the next move from outside is heard.
    node->GetWorldTransform();
    applyingTransform_ = false;
}

void RigidBody::ApplyGravity()
{
    if (useGravity_)
    {
        // The flag decides whether Bullet's world hands its own gravity to the body, on entry or
        // when world gravity changes; a zero vector alone would be overwritten then.
        body_->setFlags(body_->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        if (PhysicsWorld* world = physicsWorld_.Get())
            body_->setGravity(ToBtVector3(world->GetGravity()));
    }
    else
    {
        body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body_->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
}

void RigidBody::UpdateWorldMembership()
{
    bool wanted = physicsWorld_ && IsEnabledEffective();
    if (wanted && !inWorld_)
        AddBodyToWorld(true);
    else if (!wanted && inWorld_)
        RemoveBodyFromWorld();
}

void RigidBody::AddBodyToWorld(bool readNode)
{
    PhysicsWorld* world = physicsWorld_.Get();
    if (inWorld_ || !world)
        return;
    // Must precede addRigidBody, which uses the flags to sort static bodies from moving ones.
    UpdateMassAndFlags();
    if (Node* node = readNode ? GetNode() : nullptr)
    {
        btTransform transform = NodeWorldTransform(node);
        body_->setWorldTransform(transform);
        body_->setInterpolationWorldTransform(transform);
    }
    // By Bullet's default filter each body's layer must be in the other's mask. Layer 2 with mask
    // 1 meets layer 1 with mask 0xffff, but not a second body of layer 2 with mask 1.
    world->GetWorld()->addRigidBody(body_.get(), static_cast<int>(collisionLayer_), static_cast<int>(collisionMask_));
    inWorld_ = true;
    if (readNode)
        hasSimulated_ = false;
    // Comes after the mass is set, because Bullet stores gravity as a force scaled by the mass.
    ApplyGravity();
}

void RigidBody::RemoveBodyFromWorld()
{
    if (!inWorld_)
        return;
    // The world's list of moved bodies must not keep one that has left.
    if (aabbDirty_)
    {
        if (PhysicsWorld* world = physicsWorld_.Get())
            world->ForgetAabbDirty(this);
        aabbDirty_ = false;
    }
    if (PhysicsWorld* world = physicsWorld_.Get())
        world->GetWorld()->removeRigidBody(body_.get());
    inWorld_ = false;
}

void RigidBody::ReAddBodyToWorld()
{
    if (!inWorld_)
        return;
    RemoveBodyFromWorld();
    // Keeps the body's own pose; the node may be extrapolated past it, and reading that would make
    // the body jump.
    AddBodyToWorld(false);
}

void RigidBody::UpdateMassAndFlags()
{
    if (IsDynamic())
    {
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        // An empty compound has no valid bounds to derive inertia from; the zero left here means
        // that torques do not turn the body. A mass of 12 in bounds of 1 x 1 x 1 gives 2 about
        // each axis.
        if (compound_->getNumChildShapes() > 0)
            compound_->calculateLocalInertia(mass_, inertia);
        body_->setMassProps(mass_, inertia);
    }
    else
        body_->setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
    body_->updateInertiaTensor();

    // Follows setMassProps, which changes the static flag itself. Flags other than these three are
    // preserved.
    int flags = body_->getCollisionFlags() &
        ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
            btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // A kinematic body of mass 5 gets mass 0 in Bullet and carries both the static and the
    // kinematic flag.
    if (!IsDynamic())
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (kinematic_)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (trigger_)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body_->setCollisionFlags(flags);

    // Bullet puts static bodies to sleep as they enter; a kinematic one must stay awake to follow its node.
    if (kinematic_)
        body_->forceActivationState(DISABLE_DEACTIVATION);
    else
    {
        // A plain state change is ignored once deactivation is disabled, so forcing it lets a
        // formerly kinematic body sleep again.
        body_->forceActivationState(ACTIVE_TAG);
        body_->setDeactivationTime(0.0f);
    }
}

}
