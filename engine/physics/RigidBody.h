#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

#include <memory>

class btCollisionShape;
class btCompoundShape;
class btMotionState;
class btRigidBody;

namespace Urho3D
{

class CollisionShape;
class PhysicsWorld;

enum CollisionEventMode
{
    /// The body's pairs send no collision events.
    COLLISION_NEVER = 0,
    /// Events while at least one body of the pair is awake.
    COLLISION_ACTIVE,
    /// Events also while both bodies sleep.
    COLLISION_ALWAYS,
};

/// A rigid body simulated by the scene's PhysicsWorld, shaped by the CollisionShapes on its node.
/// Static (mass 0) and kinematic bodies follow the node; a dynamic body moves the node.
class RigidBody : public Component
{
    URHO3D_OBJECT(RigidBody, Component);

public:
    explicit RigidBody(Context* context);
    ~RigidBody() override;

    /// 0 makes the body static.
    void SetMass(float mass);
    void SetFriction(float friction);
    void SetRollingFriction(float friction);
    void SetRestitution(float restitution);
    void SetLinearVelocity(const Vector3& velocity);
    void SetAngularVelocity(const Vector3& velocity);
    /// Fraction of the velocity lost per second, 0 to 1.
    void SetLinearDamping(float damping);
    void SetAngularDamping(float damping);
    /// Speeds below both thresholds for a while put the body to sleep; 0 keeps it awake.
    void SetLinearRestThreshold(float threshold);
    void SetAngularRestThreshold(float threshold);
    void SetLinearFactor(const Vector3& factor);
    void SetAngularFactor(const Vector3& factor);
    void SetUseGravity(bool enable);
    /// Moved by its node, pushing dynamic bodies out of the way.
    void SetKinematic(bool enable);
    /// Reports contacts without colliding.
    void SetTrigger(bool enable);
    void SetCollisionLayer(unsigned layer);
    void SetCollisionMask(unsigned mask);
    void SetCollisionLayerAndMask(unsigned layer, unsigned mask);
    void SetCollisionEventMode(CollisionEventMode mode);
    /// Continuous collision for fast bodies: the radius of the swept sphere, 0 disables.
    void SetCcdRadius(float radius);
    void SetCcdMotionThreshold(float threshold);

    /// The position argument is the offset from the body's origin in world axes.
    void ApplyForce(const Vector3& force);
    void ApplyForce(const Vector3& force, const Vector3& position);
    void ApplyTorque(const Vector3& torque);
    void ApplyImpulse(const Vector3& impulse);
    void ApplyImpulse(const Vector3& impulse, const Vector3& position);
    void ApplyTorqueImpulse(const Vector3& torque);
    void ResetForces();
    /// Wakes the body up.
    void Activate();

    float GetMass() const { return mass_; }
    float GetFriction() const;
    float GetRollingFriction() const;
    float GetRestitution() const;
    Vector3 GetLinearVelocity() const;
    Vector3 GetAngularVelocity() const;
    float GetLinearDamping() const;
    float GetAngularDamping() const;
    float GetLinearRestThreshold() const;
    float GetAngularRestThreshold() const;
    Vector3 GetLinearFactor() const;
    Vector3 GetAngularFactor() const;
    bool GetUseGravity() const { return useGravity_; }
    bool IsKinematic() const { return kinematic_; }
    bool IsTrigger() const { return trigger_; }
    unsigned GetCollisionLayer() const { return collisionLayer_; }
    unsigned GetCollisionMask() const { return collisionMask_; }
    CollisionEventMode GetCollisionEventMode() const { return collisionEventMode_; }
    float GetCcdRadius() const;
    float GetCcdMotionThreshold() const;
    /// World position and rotation of the simulated body.
    Vector3 GetPosition() const;
    Quaternion GetRotation() const;
    bool IsActive() const;
    /// Simulated now: in a world, enabled, on an enabled node.
    bool IsInWorld() const { return inWorld_; }
    PhysicsWorld* GetPhysicsWorld() const;
    btRigidBody* GetBody() const { return body_.get(); }
    btCompoundShape* GetCompoundShape() const { return compound_.get(); }

    /// Gathers the enabled CollisionShapes of the node into the compound.
    void UpdateCompound();

protected:
    void OnNodeSet(Node* node) override;
    void OnSceneSet(Scene* scene) override;
    void OnMarkedDirty(Node* node) override;
    void OnNodeSetEnabled(Node* node) override;
    void OnSetEnabled() override;

private:
    friend class CollisionShape;
    friend class PhysicsWorld;

    /// Writes the simulated transform to the node; with a time past the last step, extrapolated.
    void ApplyWorldTransform(float extrapolation);
    void ApplyGravity();
    bool IsDynamic() const { return mass_ > 0.0f && !kinematic_; }
    /// Drops a shape from the compound before the shape frees it.
    void ReleaseShape(btCollisionShape* shape);
    /// Joins or leaves the Bullet world according to the world and the enabled state.
    void UpdateWorldMembership();
    /// With readNode the body starts where its node is.
    void AddBodyToWorld(bool readNode);
    void RemoveBodyFromWorld();
    /// Mass, flags and layers only take effect in Bullet when the body enters the world.
    void ReAddBodyToWorld();
    void UpdateMassAndFlags();
    void OnShapesChanged();

    // Declared before body_, which refers to both.
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btMotionState> motionState_;
    std::unique_ptr<btRigidBody> body_;
    WeakPtr<PhysicsWorld> physicsWorld_;
    float mass_ = 0.0f;
    unsigned collisionLayer_ = 1;
    unsigned collisionMask_ = 0xffff;
    CollisionEventMode collisionEventMode_ = COLLISION_ACTIVE;
    bool kinematic_ = false;
    bool trigger_ = false;
    bool useGravity_ = true;
    bool inWorld_ = false;
    /// Set while the body moves its own node, so that the move is not taken for a teleport.
    bool applyingTransform_ = false;
    /// Until its first step a kinematic body has no earlier pose to take a velocity from.
    bool hasSimulated_ = false;
    /// Moved since the broadphase last saw it; listed by the world.
    bool aabbDirty_ = false;
};

}
