#pragma once

#include "engine/scene/Node.h"

#include <unordered_map>

namespace Urho3D
{

/// Root of a scene graph. Keeps the ids of its nodes and components, announces nodes and components
/// joining and leaving, and runs the scene update when the engine sends "Update".
class Scene : public Node
{
    URHO3D_OBJECT(Scene, Node);

public:
    explicit Scene(Context* context);
    ~Scene() override;

    /// Sends "SceneUpdate", "SceneSubsystemUpdate" (physics steps there), "AttributeAnimationUpdate"
    /// and "ScenePostUpdate", each with "Scene" and the scaled "TimeStep".
    void Update(float timeStep);
    void SetUpdateEnabled(bool enable) { updateEnabled_ = enable; }
    bool IsUpdateEnabled() const { return updateEnabled_; }
    void SetTimeScale(float scale) { timeScale_ = scale; }
    float GetTimeScale() const { return timeScale_; }
    void SetElapsedTime(float time) { elapsedTime_ = time; }
    float GetElapsedTime() const { return elapsedTime_; }
    /// Removes every child node and component.
    void Clear();

    Node* GetNode(unsigned id) const;
    using Node::GetComponent;
    Component* GetComponent(unsigned id) const;
    unsigned GetFreeNodeID(CreateMode mode);
    unsigned GetFreeComponentID(CreateMode mode);

    // Called by nodes as nodes and components join or leave the scene.
    /// Registers the node and its subtree, parents first.
    void NodeAdded(Node* node);
    /// Unregisters the node and its subtree; sent while the node is still attached.
    void NodeRemoved(Node* node);
    void ComponentAdded(Component* component);
    void ComponentRemoved(Component* component);

private:
    static constexpr unsigned FIRST_REPLICATED_ID = 0x1;
    static constexpr unsigned LAST_REPLICATED_ID = 0xffffff;
    static constexpr unsigned FIRST_LOCAL_ID = 0x1000000;
    static constexpr unsigned LAST_LOCAL_ID = 0xffffffff;

    void HandleUpdate(StringHash eventType, VariantMap& eventData);
    /// False when a handler destroyed the scene.
    bool SendUpdateEvent(StringHash eventType, float timeStep);
    unsigned GetFreeID(unsigned& next, CreateMode mode, bool (Scene::*isUsed)(unsigned) const) const;
    bool IsNodeIDUsed(unsigned id) const { return nodes_.count(id) != 0; }
    bool IsComponentIDUsed(unsigned id) const { return components_.count(id) != 0; }

    std::unordered_map<unsigned, Node*> nodes_;
    std::unordered_map<unsigned, Component*> components_;
    unsigned nextNodeID_[2] = {FIRST_REPLICATED_ID, FIRST_LOCAL_ID};
    unsigned nextComponentID_[2] = {FIRST_REPLICATED_ID, FIRST_LOCAL_ID};
    float timeScale_ = 1.0f;
    float elapsedTime_ = 0.0f;
    bool updateEnabled_ = true;
    /// Set while the destructor takes the graph apart: nothing is announced then.
    bool destroying_ = false;
};

/// Registers the factories of the scene graph's object types.
void RegisterSceneLibrary(Context* context);

}
