/*
 * Drives a scene's staged update events with scaled time and keeps the id tables through which
 * nodes and components are found. Joining handles a node first, then its components, then its
 * children; leaving takes children first, then components, then the node itself. Handlers may
 * change the tree during these walks, so the walks iterate over copies and check membership again.
 */
#include "engine/scene/Scene.h"

#include "engine/core/CoreEvents.h"
#include "engine/scene/LogicComponent.h"
#include "engine/scene/ObjectAnimation.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/ValueAnimation.h"

namespace Urho3D
{

Scene::Scene(Context* context) :
    Node(context)
{
    // The scene counts as a member of itself, which makes NodeAdded and NodeRemoved return at once
    // when handed the scene.
    scene_ = this;
    id_ = GetFreeNodeID(REPLICATED);
    nodes_[id_] = this;
    SubscribeToEvent(E_UPDATE, URHO3D_HANDLER(Scene, HandleUpdate));
}

Scene::~Scene()
{
    // Components still hear OnSceneSet(nullptr), children before the scene's own components (the
    // subsystems they registered with), but no events are sent from a scene being destroyed.
    destroying_ = true;
    RemoveAllChildren();
    RemoveAllComponents();
    // NodeRemoved never unregisters the scene itself, so its own entry is still in the table.
    nodes_.clear();
    components_.clear();
}

void Scene::Update(float timeStep)
{
    // With a time scale of 0.5, a frame of 0.02 seconds advances the scene by 0.01.
    float step = timeStep * timeScale_;
    elapsedTime_ += step;
    // A false result means a handler destroyed the scene; the short circuit then skips the later
    // stages, and no member may be touched.
    if (!SendUpdateEvent(E_SCENEUPDATE, step) || !SendUpdateEvent(E_SCENESUBSYSTEMUPDATE, step) ||
        !SendUpdateEvent(E_ATTRIBUTEANIMATIONUPDATE, step))
        return;
    SendUpdateEvent(E_SCENEPOSTUPDATE, step);
}

bool Scene::SendUpdateEvent(StringHash eventType, float timeStep)
{
    // Lives on the stack, so it can still be asked after SendEvent when this object is gone.
    WeakPtr<Scene> self(this);
    using namespace SceneUpdate;
    VariantMap& eventData = GetEventDataMap();
    eventData[P_SCENE] = this;
    eventData[P_TIMESTEP] = timeStep;
    SendEvent(eventType, eventData);
    return !self.Expired();
}

void Scene::HandleUpdate(StringHash, VariantMap& eventData)
{
    if (updateEnabled_)
        Update(eventData[Urho3D::Update::P_TIMESTEP].GetFloat());
}

void Scene::Clear()
{
    RemoveAllChildren();
    RemoveAllComponents();
}

Node* Scene::GetNode(unsigned id) const
{
    auto it = nodes_.find(id);
    return it != nodes_.end() ? it->second : nullptr;
}

Component* Scene::GetComponent(unsigned id) const
{
    auto it = components_.find(id);
    return it != components_.end() ? it->second : nullptr;
}

unsigned Scene::GetFreeNodeID(CreateMode mode)
{
    return GetFreeID(nextNodeID_[mode == LOCAL], mode, &Scene::IsNodeIDUsed);
}

unsigned Scene::GetFreeComponentID(CreateMode mode)
{
    return GetFreeID(nextComponentID_[mode == LOCAL], mode, &Scene::IsComponentIDUsed);
}

unsigned Scene::GetFreeID(unsigned& next, CreateMode mode, bool (Scene::*isUsed)(unsigned) const) const
{
    unsigned first = mode == LOCAL ? FIRST_LOCAL_ID : FIRST_REPLICATED_ID;
    unsigned last = mode == LOCAL ? LAST_LOCAL_ID : LAST_REPLICATED_ID;
    for (;;)
    {
        // The counter is a reference, so the search resumes after the last id handed out and wraps
        // from last to first. With next at 5 and ids 5 and 6 in use, it returns 7 and leaves next
        // at 8, provided 7 is not the end of the range.
        unsigned id = next;
        next = id == last ? first : id + 1;
        if (!(this->*isUsed)(id))
            return id;
    }
}

void Scene::NodeAdded(Node* node)
{
    if (!node || node->scene_ == this)
        return;

    // A preset id is kept only if it is free; zero or a taken one is replaced from the range that
    // fits local_.
    if (node->id_ == 0 || nodes_.count(node->id_))
        node->id_ = GetFreeNodeID(node->local_ ? LOCAL : REPLICATED);
    nodes_[node->id_] = node;
    node->SetScene(this);

    if (!destroying_)
    {
        using namespace NodeAdded;
        VariantMap& eventData = GetEventDataMap();
        eventData[P_SCENE] = this;
        eventData[P_PARENT] = node->parent_;
        eventData[P_NODE] = node;
        SendEvent(E_NODEADDED, eventData);
        // A handler may have taken the node out again.
        if (node->scene_ != this)
            return;
    }

    // The copy keeps the iteration valid and the components alive while handlers edit the node;
    // the check in the loop skips whatever was moved away meanwhile.
    std::vector<SharedPtr<Component>> components(node->components_);
    for (const SharedPtr<Component>& component : components)
    {
        if (component->node_ == node && node->scene_ == this)
            ComponentAdded(component);
    }
    std::vector<SharedPtr<Node>> children(node->children_);
    for (const SharedPtr<Node>& child : children)
    {
        if (child->parent_ == node && node->scene_ == this)
            NodeAdded(child);
    }
}

void Scene::NodeRemoved(Node* node)
{
    if (!node || node->scene_ != this || node == this)
        return;

    // A handler removing the node again gets it unregistered without a second announcement.
    if (!destroying_ && !node->leavingScene_)
    {
        using namespace NodeRemoved;
        VariantMap& eventData = GetEventDataMap();
        eventData[P_SCENE] = this;
        eventData[P_PARENT] = node->parent_;
        eventData[P_NODE] = node;
        // A nested removal from a handler sees this flag, skips the event and completes the
        // removal; the outer call then finds the scene changed and stops.
        node->leavingScene_ = true;
        SendEvent(E_NODEREMOVED, eventData);
        node->leavingScene_ = false;
        if (node->scene_ != this)
            return;
    }

    std::vector<SharedPtr<Node>> children(node->children_);
    for (const SharedPtr<Node>& child : children)
    {
        if (child->parent_ == node)
            NodeRemoved(child);
    }
    std::vector<SharedPtr<Component>> components(node->components_);
    for (const SharedPtr<Component>& component : components)
    {
        if (component->node_ == node)
            ComponentRemoved(component);
    }

    auto it = nodes_.find(node->id_);
    if (it != nodes_.end() && it->second == node)
        nodes_.erase(it);
    // Zero makes NodeAdded assign a fresh id if the node joins a scene again.
    node->id_ = 0;
    node->SetScene(nullptr);
}

void Scene::ComponentAdded(Component* component)
{
    if (!component || component->scene_ == this)
        return;

    if (component->id_ == 0 || components_.count(component->id_))
        component->id_ = GetFreeComponentID(component->local_ ? LOCAL : REPLICATED);
    components_[component->id_] = component;
    component->scene_ = this;
    component->UpdateAnimationSubscription();
    component->OnSceneSet(this);

    // OnSceneSet may have taken the component out again, in which case no addition is announced.
    if (!destroying_ && component->scene_ == this)
    {
        using namespace ComponentAdded;
        VariantMap& eventData = GetEventDataMap();
        eventData[P_SCENE] = this;
        eventData[P_NODE] = component->node_;
        eventData[P_COMPONENT] = component;
        SendEvent(E_COMPONENTADDED, eventData);
    }
}

void Scene::ComponentRemoved(Component* component)
{
    if (!component || component->scene_ != this)
        return;

    if (!destroying_ && !component->leavingScene_)
    {
        using namespace ComponentRemoved;
        VariantMap& eventData = GetEventDataMap();
        eventData[P_SCENE] = this;
        eventData[P_NODE] = component->node_;
        eventData[P_COMPONENT] = component;
        component->leavingScene_ = true;
        SendEvent(E_COMPONENTREMOVED, eventData);
        component->leavingScene_ = false;
        if (component->scene_ != this)
            return;
    }

    auto it = components_.find(component->id_);
    if (it != components_.end() && it->second == component)
        components_.erase(it);
    component->id_ = 0;
    // Cleared before OnSceneSet, so a removal attempted from there returns at the top.
    component->scene_ = nullptr;
    component->UpdateAnimationSubscription();
    component->OnSceneSet(nullptr);
}

void RegisterSceneLibrary(Context* context)
{
    // Lets the context build these types from their type hash, the route Node::CreateComponent
    // tries first.
    context->RegisterFactory<Node>();
    context->RegisterFactory<Scene>();
    context->RegisterFactory<LogicComponent>();
    context->RegisterFactory<ObjectAnimation>();
    context->RegisterFactory<ValueAnimation>();
}

}
