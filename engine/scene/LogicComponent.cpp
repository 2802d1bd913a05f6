/*
 * Turns scene and physics world events into the virtual update calls of a component. Joining or
 * leaving a scene runs Start or Stop and then renews the subscriptions, which follow the event
 * mask. Each handler passes through PrepareUpdate before it calls its update method.
 */
#include "engine/scene/LogicComponent.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneEvents.h"

namespace Urho3D
{

namespace
{

// Sent by the physics world, which the scene graph knows only by name.
const StringHash PHYSICS_WORLD_TYPE("PhysicsWorld");
const StringHash E_PHYSICS_PRE_STEP("PhysicsPreStep");
const StringHash E_PHYSICS_POST_STEP("PhysicsPostStep");
const StringHash P_PHYSICS_TIMESTEP("TimeStep");

}

LogicComponent::LogicComponent(Context* context) :
    Component(context)
{
}

LogicComponent::~LogicComponent() = default;

void LogicComponent::SetUpdateEventMask(unsigned char mask)
{
    if (mask == updateEventMask_)
        return;
    updateEventMask_ = mask;
    UpdateEventSubscription();
}

void LogicComponent::OnSceneSet(Scene* scene)
{
    if (scene && !started_)
    {
        // Set before the call, so that a nested scene change does not start the component twice.
        started_ = true;
        Start();
    }
    else if (!scene && started_)
    {
        started_ = false;
        Stop();
    }
    UpdateEventSubscription();
}

void LogicComponent::UpdateEventSubscription()
{
    Scene* scene = GetScene();
    Object* physicsWorld = scene ? scene->GetComponent(PHYSICS_WORLD_TYPE) : nullptr;

    // Drops the old subscription if the sender changed or the event is unwanted, then subscribes
    // if it is wanted. The handler arrives already allocated, so one that is not passed on must be
    // deleted here.
    auto subscribe = [this](WeakPtr<Object>& current, Object* sender, StringHash eventType, bool wanted,
                         EventHandler* handler) {
        Object* old = current.Get();
        if (old && (old != sender || !wanted))
            UnsubscribeFromEvent(old, eventType);
        if (sender && wanted)
            SubscribeToEvent(sender, eventType, handler);
        else
            delete handler;
    };

    subscribe(updateScene_, scene, E_SCENEUPDATE, updateEventMask_ & USE_UPDATE,
        URHO3D_HANDLER(LogicComponent, HandleSceneUpdate));
    subscribe(updateScene_, scene, E_SCENEPOSTUPDATE, updateEventMask_ & USE_POSTUPDATE,
        URHO3D_HANDLER(LogicComponent, HandleScenePostUpdate));
    // Stored only after both calls, because each needs the old sender to unsubscribe its own
    // event.
    updateScene_ = scene;
    subscribe(physicsWorld_, physicsWorld, E_PHYSICS_PRE_STEP, updateEventMask_ & USE_FIXEDUPDATE,
        URHO3D_HANDLER(LogicComponent, HandlePhysicsPreStep));
    subscribe(physicsWorld_, physicsWorld, E_PHYSICS_POST_STEP, updateEventMask_ & USE_FIXEDPOSTUPDATE,
        URHO3D_HANDLER(LogicComponent, HandlePhysicsPostStep));
    physicsWorld_ = physicsWorld;
}

bool LogicComponent::PrepareUpdate()
{
    if (!IsEnabledEffective())
        return false;
    if (!delayedStartCalled_)
    {
        // Set before the call, so that an update raised inside DelayedStart does not repeat it. It
        // is not reset on leaving a scene, so unlike Start this happens once per component.
        delayedStartCalled_ = true;
        DelayedStart();
    }
    return true;
}

void LogicComponent::HandleSceneUpdate(StringHash, VariantMap& eventData)
{
    if (PrepareUpdate())
        Update(eventData[SceneUpdate::P_TIMESTEP].GetFloat());
}

void LogicComponent::HandleScenePostUpdate(StringHash, VariantMap& eventData)
{
    if (PrepareUpdate())
        PostUpdate(eventData[ScenePostUpdate::P_TIMESTEP].GetFloat());
}

void LogicComponent::HandlePhysicsPreStep(StringHash, VariantMap& eventData)
{
    if (PrepareUpdate())
        FixedUpdate(eventData[P_PHYSICS_TIMESTEP].GetFloat());
}

void LogicComponent::HandlePhysicsPostStep(StringHash, VariantMap& eventData)
{
    if (PrepareUpdate())
        FixedPostUpdate(eventData[P_PHYSICS_TIMESTEP].GetFloat());
}

}
