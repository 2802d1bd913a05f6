#pragma once

#include "engine/scene/Component.h"

namespace Urho3D
{

enum UpdateEvent : unsigned char
{
    USE_NO_EVENT = 0x0,
    USE_UPDATE = 0x1,
    USE_POSTUPDATE = 0x2,
    USE_FIXEDUPDATE = 0x4,
    USE_FIXEDPOSTUPDATE = 0x8,
};

/// A component with per-frame game logic. Attached to a node in a scene it is updated from the
/// scene's "SceneUpdate" and "ScenePostUpdate" (and, when the scene has a "PhysicsWorld", from its
/// "PhysicsPreStep" and "PhysicsPostStep"). It can also live unattached and be given a node to work
/// with (SetDetachedNode); the engine then never updates it.
class LogicComponent : public Component
{
    URHO3D_OBJECT(LogicComponent, Component);

public:
    explicit LogicComponent(Context* context);
    ~LogicComponent() override;

    /// Called when the component joins a scene.
    virtual void Start() {}
    /// Called once before the first update.
    virtual void DelayedStart() {}
    /// Called when a started component leaves its scene.
    virtual void Stop() {}
    virtual void Update(float) {}
    virtual void PostUpdate(float) {}
    virtual void FixedUpdate(float) {}
    virtual void FixedPostUpdate(float) {}

    void SetUpdateEventMask(unsigned char mask);
    unsigned char GetUpdateEventMask() const { return updateEventMask_; }
    bool IsDelayedStartCalled() const { return delayedStartCalled_; }

    /// Lets a component that is not attached to any node answer GetNode with this node and subscribe
    /// to its events; the node does not list the component. Null clears it. Reads as null once the
    /// node is destroyed.
    void SetDetachedNode(Node* node) { Component::SetDetachedNode(node); }

protected:
    void OnSceneSet(Scene* scene) override;

private:
    void UpdateEventSubscription();
    void HandleSceneUpdate(StringHash eventType, VariantMap& eventData);
    void HandleScenePostUpdate(StringHash eventType, VariantMap& eventData);
    void HandlePhysicsPreStep(StringHash eventType, VariantMap& eventData);
    void HandlePhysicsPostStep(StringHash eventType, VariantMap& eventData);
    /// DelayedStart once, and false while the component or its node is disabled.
    bool PrepareUpdate();

    WeakPtr<Object> updateScene_;
    WeakPtr<Object> physicsWorld_;
    unsigned char updateEventMask_ = USE_UPDATE | USE_POSTUPDATE | USE_FIXEDUPDATE | USE_FIXEDPOSTUPDATE;
    bool started_ = false;
    bool delayedStartCalled_ = false;
};

}
