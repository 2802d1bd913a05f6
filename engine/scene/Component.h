#pragma once

#include "engine/scene/Animatable.h"

#include <vector>

namespace Urho3D
{

class DebugRenderer;
class Node;
class Scene;

/// Base of everything attached to a scene node. Subsystems (rendering, physics, audio) plug into
/// the scene through the hooks below without the scene graph knowing them.
class Component : public Animatable
{
    URHO3D_OBJECT(Component, Animatable);

    friend class Node;
    friend class Scene;

public:
    explicit Component(Context* context);
    ~Component() override;

    /// The node the component is attached to, else the node a detached component was given.
    Node* GetNode() const;
    /// Null for a component that is not attached to a node in a scene.
    Scene* GetScene() const { return scene_; }
    unsigned GetID() const { return id_; }

    void SetEnabled(bool enable);
    bool IsEnabled() const { return enabled_; }
    /// Enabled and attached to an enabled node.
    bool IsEnabledEffective() const;
    /// Detaches the component from its node; it is destroyed if nothing else holds it.
    void Remove();

    Component* GetComponent(StringHash type) const;
    template <class T> T* GetComponent() const;
    void GetComponents(std::vector<Component*>& dest, StringHash type) const;

    bool SetAttribute(const String& name, const Variant& value) override;
    Variant GetAttribute(const String& name) const override;

    virtual void DrawDebugGeometry(DebugRenderer*, bool) {}

protected:
    virtual void OnNodeSet(Node*) {}
    /// Called with the scene when the component's node joins one, with null when it leaves.
    virtual void OnSceneSet(Scene*) {}
    /// Called on listeners (Node::AddListener) when the node's world transform becomes dirty.
    virtual void OnMarkedDirty(Node*) {}
    virtual void OnNodeSetEnabled(Node*) {}
    virtual void OnSetEnabled() {}
    Object* GetAnimationSource() const override;

    /// Gives a component that is not attached a node to answer GetNode with; the node does not list
    /// it. Reads as null once the node is destroyed.
    void SetDetachedNode(Node* node);

private:
    void SetNode(Node* node);
    void SetID(unsigned id) { id_ = id; }

    Node* node_ = nullptr;
    WeakPtr<Node> detachedNode_;
    /// The scene the component is registered with.
    Scene* scene_ = nullptr;
    bool leavingScene_ = false;
    unsigned id_ = 0;
    bool local_ = false;
    bool enabled_ = true;
};

}
