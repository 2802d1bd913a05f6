#pragma once

#include "engine/math/MathDefs.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"
#include "engine/core/Variant.h"
#include "engine/scene/Component.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class btBroadphaseInterface;
class btCollisionDispatcher;
class btConstraintSolver;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;

namespace Urho3D
{

class RigidBody;

struct PhysicsRaycastResult
{
    Vector3 position_ = Vector3::ZERO;
    Vector3 normal_ = Vector3::ZERO;
    /// M_INFINITY when nothing was hit.
    float distance_ = M_INFINITY;
    float hitFraction_ = 0.0f;
    /// Null when nothing was hit.
    RigidBody* body_ = nullptr;
};

/// The scene's physics simulation. Steps at a fixed rate on the scene's "SceneSubsystemUpdate" and
/// sends the collision events of each step once the step is over, so that their handlers may create
/// and remove bodies, shapes and nodes freely.
class PhysicsWorld : public Component
{
    URHO3D_OBJECT(PhysicsWorld, Component);

public:
    explicit PhysicsWorld(Context* context);
    ~PhysicsWorld() override;

    void SetGravity(const Vector3& gravity);
    const Vector3& GetGravity() const { return gravity_; }
    /// Fixed steps per second.
    void SetFps(int fps);
    int GetFps() const { return fps_; }
    /// 0: as many fixed steps as the time needs; a negative value takes one step of the whole frame time.
    void SetMaxSubSteps(int num);
    int GetMaxSubSteps() const { return maxSubSteps_; }
    /// Moves the nodes of dynamic bodies on by the time left over after the last fixed step.
    void SetInterpolation(bool enable) { interpolation_ = enable; }
    bool GetInterpolation() const { return interpolation_; }
    void SetUpdateEnabled(bool enable) { updateEnabled_ = enable; }
    bool IsUpdateEnabled() const { return updateEnabled_; }

    /// Advances the simulation by timeStep seconds in fixed steps.
    void Update(float timeStep);

    /// The nearest body on the ray within maxDistance whose layer is in collisionMask.
    void RaycastSingle(PhysicsRaycastResult& result, const Ray& ray, float maxDistance,
        unsigned collisionMask = M_MAX_UNSIGNED);
    /// Every body the ray passes, nearest first.
    void Raycast(std::vector<PhysicsRaycastResult>& result, const Ray& ray, float maxDistance,
        unsigned collisionMask = M_MAX_UNSIGNED);
    /// The first body a sphere moving along the ray touches.
    void SphereCast(PhysicsRaycastResult& result, const Ray& ray, float radius, float maxDistance,
        unsigned collisionMask = M_MAX_UNSIGNED);

    const std::vector<RigidBody*>& GetRigidBodies() const { return rigidBodies_; }
    btDiscreteDynamicsWorld* GetWorld() const { return world_.get(); }
    /// True while collision events of a step are being sent.
    bool IsSendingCollisionEvents() const { return sendingCollisionEvents_; }

    // Called by rigid bodies.
    void AddRigidBody(RigidBody* body);
    void RemoveRigidBody(RigidBody* body);
    /// A moved body's broadphase bounds are brought up to date before the next step or query.
    void MarkAabbDirty(RigidBody* body);
    void ForgetAabbDirty(RigidBody* body);

protected:
    void OnSceneSet(Scene* scene) override;

private:
    struct ContactInfo
    {
        Vector3 positionOnA_;
        Vector3 positionOnB_;
        Vector3 normalOnB_;
        float distance_;
        float impulse_;
    };

    struct PairKey
    {
        RigidBody* first_;
        RigidBody* second_;
        bool operator==(const PairKey& rhs) const { return first_ == rhs.first_ && second_ == rhs.second_; }
        bool operator<(const PairKey& rhs) const
        {
            return first_ != rhs.first_ ? first_ < rhs.first_ : second_ < rhs.second_;
        }
    };

    /// Two bodies in contact; kept by weak reference since event handlers may remove either.
    struct CollisionPair
    {
        PairKey key_{};
        WeakPtr<RigidBody> bodyA_;
        WeakPtr<RigidBody> bodyB_;
        WeakPtr<Node> nodeA_;
        WeakPtr<Node> nodeB_;
        bool trigger_ = false;
        /// The pair's contacts in contacts_.
        unsigned firstContact_ = 0;
        unsigned numContacts_ = 0;
    };

    /// A Bullet manifold with contacts, before the manifolds of one pair are joined.
    struct ManifoldRecord
    {
        PairKey key_;
        int manifold_;
        RigidBody* bodyA_;
        RigidBody* bodyB_;
    };

    /// The maps the collision events are sent with, kept between steps so that sending allocates nothing.
    /// Shared, so that they outlive a handler that destroys the world while its event is being sent.
    struct EventMaps
    {
        VariantMap world_;
        VariantMap node_;
        VariantBuffer contactsA_;
        VariantBuffer contactsB_;
    };

    static PairKey MakeKey(RigidBody* a, RigidBody* b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }

    void HandleSceneSubsystemUpdate(StringHash eventType, VariantMap& eventData);
    /// False when an event handler destroyed the world.
    bool Step(float timeStep);
    /// Fills currentPairs_ and contacts_ from Bullet's manifolds, one pair per two bodies.
    void CollectCollisions();
    /// False when an event handler destroyed the world.
    bool SendCollisionEvents();
    bool SendPairEvents(const CollisionPair& pair, bool started, EventMaps& maps);
    bool SendEndEvents(const CollisionPair& pair, EventMaps& maps);
    bool IsLive(const CollisionPair& pair) const;
    /// Whether anything receives the event from the sender, or from every sender.
    bool HasReceivers(Object* sender, StringHash eventType) const;
    void ForgetPairsOf(RigidBody* body);
    /// Brings the broadphase bounds of the moved bodies up to date.
    void UpdateDirtyAabbs();

    // Declared in the order Bullet needs them to be built; destroyed in reverse.
    std::unique_ptr<btDefaultCollisionConfiguration> collisionConfiguration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<RigidBody*> rigidBodies_;
    std::vector<RigidBody*> dirtyAabbs_;
    std::vector<ManifoldRecord> manifolds_;
    std::vector<unsigned> manifoldOrder_;
    std::vector<unsigned> manifoldFirst_;
    std::vector<CollisionPair> endedPairs_;
    std::vector<CollisionPair> currentPairs_;
    std::vector<ContactInfo> contacts_;
    /// Pairs in contact after the previous step, in event order, and their keys sorted, to tell starts and ends.
    std::vector<CollisionPair> previousPairs_;
    std::vector<PairKey> previousKeys_;
    std::vector<PairKey> currentKeys_;
    std::shared_ptr<EventMaps> eventMaps_;
    Vector3 gravity_ = Vector3(0.0f, -9.81f, 0.0f);
    int fps_ = 60;
    int maxSubSteps_ = 0;
    float timeAccumulator_ = 0.0f;
    bool interpolation_ = true;
    bool updateEnabled_ = true;
    bool sendingCollisionEvents_ = false;
};

/// Registers the factories of PhysicsWorld, RigidBody and CollisionShape.
void RegisterPhysicsLibrary(Context* context);

}
