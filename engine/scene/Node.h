#pragma once

#include "engine/core/Context.h"
#include "engine/math/Matrix3x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Animatable.h"
#include "engine/scene/Component.h"

#include <climits>
#include <vector>

namespace Urho3D
{

class Scene;

enum TransformSpace
{
    TS_LOCAL = 0,
    TS_PARENT,
    TS_WORLD,
};

/// Replicated nodes and components take ids from the low range, local ones from the high range.
enum CreateMode
{
    REPLICATED = 0,
    LOCAL = 1,
};

/// A scene graph node: a transform relative to its parent, child nodes, components and variables.
/// A parent holds its children and a node its components through shared pointers.
class Node : public Animatable
{
    URHO3D_OBJECT(Node, Animatable);

    friend class Scene;

public:
    explicit Node(Context* context);
    ~Node() override;

    void SetName(const String& name);
    const String& GetName() const { return name_; }
    StringHash GetNameHash() const { return nameHash_; }
    unsigned GetID() const { return id_; }
    void SetTemporary(bool enable) { temporary_ = enable; }
    bool IsTemporary() const { return temporary_; }

    /// Only this node; its children keep their own state.
    void SetEnabled(bool enable);
    void SetEnabledRecursive(bool enable);
    bool IsEnabled() const { return enabled_; }

    // Hierarchy
    Node* CreateChild(const String& name = String::EMPTY, CreateMode mode = REPLICATED, unsigned id = 0,
        bool temporary = false);
    /// Moves the node here from its old parent, keeping its local transform. A scene, this node
    /// itself or one of its ancestors is refused.
    void AddChild(Node* node, unsigned index = UINT_MAX);
    void RemoveChild(Node* node);
    void RemoveAllChildren();
    /// Leaves the parent with the whole subtree; the node is destroyed unless something else holds
    /// it (an event being sent by it holds it until the dispatch ends).
    void Remove();
    /// Moves the node under a new parent, keeping its world transform.
    void SetParent(Node* parent);

    Node* GetParent() const { return parent_; }
    Scene* GetScene() const { return scene_; }
    /// Searches depth first, parents before their children.
    Node* GetChild(const String& name, bool recursive = false) const;
    Node* GetChild(const char* name, bool recursive = false) const { return GetChild(String(name), recursive); }
    Node* GetChild(StringHash nameHash, bool recursive = false) const;
    Node* GetChild(unsigned index) const { return index < children_.size() ? children_[index].Get() : nullptr; }
    const std::vector<SharedPtr<Node>>& GetChildren() const { return children_; }
    void GetChildren(std::vector<Node*>& dest, bool recursive = false) const;
    unsigned GetNumChildren(bool recursive = false) const;
    bool IsChildOf(const Node* node) const;

    // Transform
    void SetPosition(const Vector3& position);
    void SetRotation(const Quaternion& rotation);
    /// Rotates so that the local forward axis (0, 0, 1) points along the direction.
    void SetDirection(const Vector3& direction);
    void SetScale(float scale) { SetScale(Vector3(scale, scale, scale)); }
    void SetScale(const Vector3& scale);
    void SetTransform(const Vector3& position, const Quaternion& rotation);
    void SetTransform(const Vector3& position, const Quaternion& rotation, float scale);
    void SetTransform(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    void SetTransform(const Matrix3x4& matrix);
    void SetWorldPosition(const Vector3& position);
    void SetWorldRotation(const Quaternion& rotation);
    void SetWorldDirection(const Vector3& direction);
    void SetWorldScale(float scale) { SetWorldScale(Vector3(scale, scale, scale)); }
    void SetWorldScale(const Vector3& scale);
    void SetWorldTransform(const Vector3& position, const Quaternion& rotation);
    void SetWorldTransform(const Vector3& position, const Quaternion& rotation, const Vector3& scale);

    void Translate(const Vector3& delta, TransformSpace space = TS_LOCAL);
    /// The rotation is renormalised after each turn, so repeated turns do not drift.
    void Rotate(const Quaternion& delta, TransformSpace space = TS_LOCAL);
    void RotateAround(const Vector3& point, const Quaternion& delta, TransformSpace space = TS_LOCAL);
    void Pitch(float angle, TransformSpace space = TS_LOCAL);
    void Yaw(float angle, TransformSpace space = TS_LOCAL);
    void Roll(float angle, TransformSpace space = TS_LOCAL);
    /// Multiplies the scale component by component.
    void Scale(float scale) { Scale(Vector3(scale, scale, scale)); }
    void Scale(const Vector3& scale);
    /// Turns the forward axis toward a target given in the chosen space; the up vector is in world
    /// space. False, with the rotation unchanged, when no such rotation exists.
    bool LookAt(const Vector3& target, const Vector3& up = Vector3::UP, TransformSpace space = TS_WORLD);

    const Vector3& GetPosition() const { return position_; }
    const Quaternion& GetRotation() const { return rotation_; }
    Vector3 GetDirection() const { return rotation_ * Vector3::FORWARD; }
    Vector3 GetUp() const { return rotation_ * Vector3::UP; }
    Vector3 GetRight() const { return rotation_ * Vector3::RIGHT; }
    const Vector3& GetScale() const { return scale_; }
    Matrix3x4 GetTransform() const { return Matrix3x4(position_, rotation_, scale_); }

    Vector3 GetWorldPosition() const { return GetWorldTransform().Translation(); }
    Quaternion GetWorldRotation() const;
    Vector3 GetWorldDirection() const { return GetWorldRotation() * Vector3::FORWARD; }
    Vector3 GetWorldUp() const { return GetWorldRotation() * Vector3::UP; }
    Vector3 GetWorldRight() const { return GetWorldRotation() * Vector3::RIGHT; }
    Vector3 GetWorldScale() const { return GetWorldTransform().Scale(); }
    /// Cached; recomputed after this node or an ancestor moved.
    const Matrix3x4& GetWorldTransform() const;
    bool IsDirty() const { return dirty_; }
    Vector3 LocalToWorld(const Vector3& position) const { return GetWorldTransform() * position; }
    Vector3 WorldToLocal(const Vector3& position) const { return GetWorldTransform().Inverse() * position; }

    /// Marks the world transform of this node and its subtree out of date and tells the listeners.
    void MarkDirty();
    /// The component's OnMarkedDirty is called whenever this node's world transform becomes dirty.
    void AddListener(Component* component);
    void RemoveListener(Component* component);

    // Variables
    void SetVar(StringHash key, const Variant& value);
    /// Variant::EMPTY when the variable is not set.
    const Variant& GetVar(StringHash key) const;
    const VariantMap& GetVars() const { return vars_; }
    void RemoveVar(StringHash key) { vars_.erase(key); }

    // Components
    /// Through the context's factory; null (and logged) when the type has none or is no component.
    Component* CreateComponent(StringHash type, CreateMode mode = REPLICATED, unsigned id = 0);
    /// Falls back to constructing T directly when no factory for it is registered.
    template <class T> T* CreateComponent(CreateMode mode = REPLICATED, unsigned id = 0);
    Component* GetOrCreateComponent(StringHash type, CreateMode mode = REPLICATED, unsigned id = 0);
    template <class T> T* GetOrCreateComponent(CreateMode mode = REPLICATED, unsigned id = 0);
    /// Moves the component here from the node it was attached to.
    void AddComponent(Component* component, unsigned id = 0, CreateMode mode = REPLICATED);
    void RemoveComponent(Component* component);
    /// Removes the first component of exactly the type.
    void RemoveComponent(StringHash type);
    template <class T> void RemoveComponent() { RemoveComponent(T::GetTypeStatic()); }
    void RemoveComponents(StringHash type);
    void RemoveAllComponents();

    /// First component of exactly the type; with recursive also in the subtree, depth first.
    Component* GetComponent(StringHash type, bool recursive = false) const;
    template <class T> T* GetComponent(bool recursive = false) const
    {
        return static_cast<T*>(GetComponent(T::GetTypeStatic(), recursive));
    }
    /// First component that is a T or derives from it.
    template <class T> T* GetDerivedComponent(bool recursive = false) const;
    const std::vector<SharedPtr<Component>>& GetComponents() const { return components_; }
    void GetComponents(std::vector<Component*>& dest, StringHash type, bool recursive = false) const;
    template <class T> void GetComponents(std::vector<T*>& dest, bool recursive = false) const;
    unsigned GetNumComponents() const { return static_cast<unsigned>(components_.size()); }
    bool HasComponent(StringHash type) const { return GetComponent(type) != nullptr; }
    template <class T> bool HasComponent() const { return HasComponent(T::GetTypeStatic()); }

    /// "Name", "Is Enabled", "Position", "Rotation", "Scale" (a Vector3, or a float for all axes).
    bool SetAttribute(const String& name, const Variant& value) override;
    Variant GetAttribute(const String& name) const override;

protected:
    Object* GetAnimationSource() const override;

private:
    void UpdateWorldTransform() const;
    void SetID(unsigned id) { id_ = id; }
    /// Sets the scene on this node only; the scene walks the subtree.
    void SetScene(Scene* scene);
    Component* AttachNewComponent(SharedPtr<Component> component, unsigned id, CreateMode mode);
    void GetChildrenRecursive(std::vector<Node*>& dest) const;

    String name_;
    StringHash nameHash_;
    unsigned id_ = 0;
    bool local_ = false;
    bool temporary_ = false;
    bool enabled_ = true;
    bool leavingScene_ = false;
    Node* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<SharedPtr<Node>> children_;
    std::vector<SharedPtr<Component>> components_;
    std::vector<WeakPtr<Component>> listeners_;
    VariantMap vars_;

    Vector3 position_ = Vector3::ZERO;
    Quaternion rotation_;
    Vector3 scale_ = Vector3::ONE;
    mutable Matrix3x4 worldTransform_;
    mutable Quaternion worldRotation_;
    mutable bool dirty_ = false;
};

template <class T> T* Node::CreateComponent(CreateMode mode, unsigned id)
{
    SharedPtr<Object> object;
    if (Context* context = GetContext())
        object = context->CreateObject(T::GetTypeStatic());
    SharedPtr<Component> component(dynamic_cast<T*>(object.Get()));
    if (!component)
        component = new T(GetContext());
    return static_cast<T*>(AttachNewComponent(component, id, mode));
}

template <class T> T* Node::GetOrCreateComponent(CreateMode mode, unsigned id)
{
    if (T* component = GetComponent<T>())
        return component;
    return CreateComponent<T>(mode, id);
}

template <class T> T* Node::GetDerivedComponent(bool recursive) const
{
    for (const SharedPtr<Component>& component : components_)
    {
        if (T* derived = dynamic_cast<T*>(component.Get()))
            return derived;
    }
    if (recursive)
    {
        for (const SharedPtr<Node>& child : children_)
        {
            if (T* derived = child->GetDerivedComponent<T>(true))
                return derived;
        }
    }
    return nullptr;
}

template <class T> void Node::GetComponents(std::vector<T*>& dest, bool recursive) const
{
    dest.clear();
    std::vector<Component*> found;
    GetComponents(found, T::GetTypeStatic(), recursive);
    for (Component* component : found)
        dest.push_back(static_cast<T*>(component));
}

template <class T> T* Component::GetComponent() const
{
    return static_cast<T*>(GetComponent(T::GetTypeStatic()));
}

}
