/*
 * Keeps a tree of nodes with their components and transforms. Children and components sit in lists
 * of shared pointers, and each also has a back pointer that must change together with its list.
 * The scene is told of additions and removals, and since its handlers can change the tree, the
 * methods hold a strong reference and check the back pointer again afterwards. Transform setters
 * store local values and mark the subtree dirty; the world values are worked out from the parent
 * when they are next asked for.
 */
#include "engine/scene/Node.h"

#include "engine/io/Log.h"
#include "engine/math/Vector4.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneEvents.h"

#include <algorithm>

namespace Urho3D
{

Node::Node(Context* context) :
    Animatable(context)
{
}

Node::~Node()
{
    // Goes through the normal removal, so that children and components still held elsewhere have
    // their back pointers cleared and do not point at a destroyed node.
    RemoveAllChildren();
    RemoveAllComponents();
}

void Node::SetName(const String& name)
{
    if (name == name_)
        return;
    name_ = name;
    nameHash_ = StringHash(name);
    if (scene_)
    {
        using namespace NodeNameChanged;
        VariantMap& eventData = GetEventDataMap();
        eventData[P_SCENE] = scene_;
        eventData[P_NODE] = this;
        scene_->SendEvent(E_NODENAMECHANGED, eventData);
    }
}

void Node::SetEnabled(bool enable)
{
    if (enable == enabled_)
        return;
    enabled_ = enable;
    // A copy, because a hook may add or remove components; its shared pointers keep each one alive
    // during the call.
    std::vector<SharedPtr<Component>> components(components_);
    for (const SharedPtr<Component>& component : components)
        component->OnNodeSetEnabled(this);
    if (scene_)
    {
        using namespace NodeEnabledChanged;
        VariantMap& eventData = GetEventDataMap();
        eventData[P_SCENE] = scene_;
        eventData[P_NODE] = this;
        scene_->SendEvent(E_NODEENABLEDCHANGED, eventData);
    }
}

void Node::SetEnabledRecursive(bool enable)
{
    SetEnabled(enable);
    // Copied after SetEnabled, so it reflects what the hooks and handlers did to the children.
    std::vector<SharedPtr<Node>> children(children_);
    for (const SharedPtr<Node>& child : children)
        child->SetEnabledRecursive(enable);
}

Node* Node::CreateChild(const String& name, CreateMode mode, unsigned id, bool temporary)
{
    SharedPtr<Node> child(new Node(GetContext()));
    // The fields are filled in before AddChild, so that handlers of the addition see the finished
    // node.
    child->SetName(name);
    child->id_ = id;
    child->local_ = mode == LOCAL;
    child->temporary_ = temporary;
    AddChild(child);
    // A handler of "NodeAdded" may already have taken the node away again.
    return child->parent_ == this ? child.Get() : nullptr;
}

void Node::AddChild(Node* node, unsigned index)
{
    // Refuses what would break the tree: the node itself or an ancestor would close a cycle, and a
    // scene can only be a root. A node that is already a child keeps its place, whatever the
    // index.
    if (!node || node == this || node->parent_ == this || IsChildOf(node) || dynamic_cast<Scene*>(node))
        return;

    // The old parent's list may hold the last other reference, and it is erased from before the
    // new list takes the node.
    SharedPtr<Node> keep(node);
    if (Node* oldParent = node->parent_)
    {
        if (node->scene_ != scene_)
        {
            // Changing scenes needs a full removal, so that the old scene lets go of the node. If
            // it still has a parent afterwards, a handler has decided its place and the addition
            // is given up.
            oldParent->RemoveChild(node);
            if (node->parent_)
                return;
        }
        else
        {
            // Within one scene the node only moves: no removal or addition is announced.
            auto& siblings = oldParent->children_;
            siblings.erase(std::find(siblings.begin(), siblings.end(), node));
            node->parent_ = nullptr;
        }
    }

    // Worked out only now, as handlers of the removal may have changed children_. With 3 children,
    // index 1 inserts in second place, and 3 or more appends.
    auto position = index < children_.size() ? children_.begin() + index : children_.end();
    children_.insert(position, keep);
    node->parent_ = this;
    node->MarkDirty();
    // Comes last, so that handlers find the node listed and its parent set.
    if (scene_ && node->scene_ != scene_)
        scene_->NodeAdded(node);
}

void Node::RemoveChild(Node* node)
{
    if (!node || node->parent_ != this)
        return;

    SharedPtr<Node> keep(node);
    if (scene_)
    {
        // The scene is told while the node is still attached, so its old place can be seen. If a
        // handler has removed or moved the node by then, the check below stops before erasing an
        // entry that is gone.
        scene_->NodeRemoved(node);
        if (node->parent_ != this)
            return;
    }
    children_.erase(std::find(children_.begin(), children_.end(), node));
    node->parent_ = nullptr;
    node->MarkDirty();
}

void Node::RemoveAllChildren()
{
    std::vector<SharedPtr<Node>> children(children_);
    // Works on a copy, last child first. RemoveChild ignores a child that a handler has already
    // moved elsewhere.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        RemoveChild(*it);
}

void Node::Remove()
{
    if (parent_)
        parent_->RemoveChild(this);
}

void Node::SetParent(Node* parent)
{
    if (!parent || parent == parent_)
        return;
    // Read before the move, since the new parent changes what the local values mean, and written
    // back afterwards.
    Vector3 position = GetWorldPosition();
    Quaternion rotation = GetWorldRotation();
    Vector3 scale = GetWorldScale();
    parent->AddChild(this);
    // False when AddChild refused, for instance because the new parent lies below this node; the
    // transform is then left alone.
    if (parent_ == parent)
        SetWorldTransform(position, rotation, scale);
}

Node* Node::GetChild(const String& name, bool recursive) const
{
    return GetChild(StringHash(name), recursive);
}

Node* Node::GetChild(StringHash nameHash, bool recursive) const
{
    // Depth first: a match below the first child is returned before a direct child that comes
    // later.
    for (const SharedPtr<Node>& child : children_)
    {
        if (child->nameHash_ == nameHash)
            return child;
        if (recursive)
        {
            if (Node* found = child->GetChild(nameHash, true))
                return found;
        }
    }
    return nullptr;
}

void Node::GetChildren(std::vector<Node*>& dest, bool recursive) const
{
    dest.clear();
    if (!recursive)
    {
        for (const SharedPtr<Node>& child : children_)
            dest.push_back(child);
    }
    else
        GetChildrenRecursive(dest);
}

void Node::GetChildrenRecursive(std::vector<Node*>& dest) const
{
    for (const SharedPtr<Node>& child : children_)
    {
        // Each node comes before its own children. This method only appends, which is why
        // GetChildren clears the list once beforehand.
        dest.push_back(child);
        child->GetChildrenRecursive(dest);
    }
}

unsigned Node::GetNumChildren(bool recursive) const
{
    unsigned count = static_cast<unsigned>(children_.size());
    if (recursive)
    {
        for (const SharedPtr<Node>& child : children_)
            count += child->GetNumChildren(true);
    }
    return count;
}

bool Node::IsChildOf(const Node* node) const
{
    // Starts at the parent, so a node is not a child of itself.
    for (const Node* parent = parent_; parent; parent = parent->parent_)
    {
        if (parent == node)
            return true;
    }
    return false;
}

void Node::SetPosition(const Vector3& position)
{
    position_ = position;
    MarkDirty();
}

void Node::SetRotation(const Quaternion& rotation)
{
    rotation_ = rotation;
    MarkDirty();
}

void Node::SetDirection(const Vector3& direction)
{
    SetRotation(Quaternion(Vector3::FORWARD, direction));
}

void Node::SetScale(const Vector3& scale)
{
    scale_ = scale;
    MarkDirty();
}

void Node::SetTransform(const Vector3& position, const Quaternion& rotation)
{
    position_ = position;
    rotation_ = rotation;
    MarkDirty();
}

void Node::SetTransform(const Vector3& position, const Quaternion& rotation, float scale)
{
    SetTransform(position, rotation, Vector3(scale, scale, scale));
}

void Node::SetTransform(const Vector3& position, const Quaternion& rotation, const Vector3& scale)
{
    position_ = position;
    rotation_ = rotation;
    scale_ = scale;
    MarkDirty();
}

void Node::SetTransform(const Matrix3x4& matrix)
{
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    // A shear in the matrix does not fit into these three parts and is lost.
    matrix.Decompose(position, rotation, scale);
    SetTransform(position, rotation, scale);
}

void Node::SetWorldPosition(const Vector3& position)
{
    // The full inverse undoes the parent's scale too: under an unrotated parent at x = 10 with
    // scale 2, world x = 14 becomes local x = 2.
    SetPosition(parent_ ? parent_->GetWorldTransform().Inverse() * position : position);
}

void Node::SetWorldRotation(const Quaternion& rotation)
{
    // The world rotation is the parent's times the local one, so the parent's inverse belongs on
    // the left.
    SetRotation(parent_ ? parent_->GetWorldRotation().Inverse() * rotation : rotation);
}

void Node::SetWorldDirection(const Vector3& direction)
{
    Vector3 localDirection = parent_ ? parent_->GetWorldRotation().Inverse() * direction : direction;
    SetRotation(Quaternion(Vector3::FORWARD, localDirection));
}

void Node::SetWorldScale(const Vector3& scale)
{
    // Divided per axis: a world scale of 6 under a parent scale of 2 gives 3.
    SetScale(parent_ ? scale / parent_->GetWorldScale() : scale);
}

void Node::SetWorldTransform(const Vector3& position, const Quaternion& rotation)
{
    SetWorldPosition(position);
    SetWorldRotation(rotation);
}

void Node::SetWorldTransform(const Vector3& position, const Quaternion& rotation, const Vector3& scale)
{
    SetWorldPosition(position);
    SetWorldRotation(rotation);
    SetWorldScale(scale);
}

void Node::Translate(const Vector3& delta, TransformSpace space)
{
    switch (space)
    {
    case TS_LOCAL:
        // Along the node's own axes, in the parent's units: the node's scale does not stretch it.
        position_ += rotation_ * delta;
        break;
    case TS_PARENT:
        position_ += delta;
        break;
    case TS_WORLD:
        // A w of 0 leaves out the parent's translation, because delta is an offset and not a
        // point. Under an unrotated parent with scale 2, a world delta of 4 moves the local
        // position by 2.
        position_ += parent_ ? parent_->GetWorldTransform().Inverse() * Vector4(delta, 0.0f) : delta;
        break;
    }
    MarkDirty();
}

void Node::Rotate(const Quaternion& delta, TransformSpace space)
{
    switch (space)
    {
    case TS_LOCAL:
        // On the right, delta acts before the node's rotation and so about its own axes; on the
        // left, as below, it acts about the parent's. Normalizing stops rounding errors from
        // building up over many turns.
        rotation_ = (rotation_ * delta).Normalized();
        break;
    case TS_PARENT:
        rotation_ = (delta * rotation_).Normalized();
        break;
    case TS_WORLD:
        if (parent_)
        {
            Quaternion worldRotation = GetWorldRotation();
            // With the world rotation W = P * R, where P is the parent's and R the local one, R *
            // W^-1 equals P^-1. The result is P^-1 * delta * W, which the parent turns into delta
            // * W.
            rotation_ = (rotation_ * worldRotation.Inverse() * delta * worldRotation).Normalized();
        }
        else
            rotation_ = (delta * rotation_).Normalized();
        break;
    }
    MarkDirty();
}

void Node::RotateAround(const Vector3& point, const Quaternion& delta, TransformSpace space)
{
    // The pivot is brought into the parent's space, where position_ is kept. A world point needs
    // no change for a node without a parent.
    Vector3 parentSpacePoint = point;
    Quaternion oldRotation = rotation_;
    switch (space)
    {
    case TS_LOCAL:
        parentSpacePoint = GetTransform() * point;
        break;
    case TS_PARENT:
        break;
    case TS_WORLD:
        if (parent_)
            parentSpacePoint = parent_->GetWorldTransform().Inverse() * point;
        break;
    }
    Rotate(delta, space);
    // The offset from the pivot turns by the same rotation, seen from the parent.
    Quaternion parentSpaceDelta = rotation_ * oldRotation.Inverse();
    // For a pivot at x = 1 and a node at x = 3, half a turn about the up axis gives 1 + (-2) = -1.
    position_ = parentSpacePoint + parentSpaceDelta * (position_ - parentSpacePoint);
    // Needed although Rotate has marked the node: a listener may have read the world transform
    // since, which cleans it with the old position.
    MarkDirty();
}

void Node::Pitch(float angle, TransformSpace space)
{
    Rotate(Quaternion(angle, Vector3::RIGHT), space);
}

void Node::Yaw(float angle, TransformSpace space)
{
    Rotate(Quaternion(angle, Vector3::UP), space);
}

void Node::Roll(float angle, TransformSpace space)
{
    Rotate(Quaternion(angle, Vector3::FORWARD), space);
}

void Node::Scale(const Vector3& scale)
{
    scale_ *= scale;
    MarkDirty();
}

bool Node::LookAt(const Vector3& target, const Vector3& up, TransformSpace space)
{
    // Only the target is converted from the given space; up is taken as a world direction in each
    // case.
    Vector3 worldTarget = target;
    switch (space)
    {
    case TS_LOCAL:
        worldTarget = GetWorldTransform() * target;
        break;
    case TS_PARENT:
        if (parent_)
            worldTarget = parent_->GetWorldTransform() * target;
        break;
    case TS_WORLD:
        break;
    }
    Vector3 direction = worldTarget - GetWorldPosition();
    // A target at the node's own position gives no direction. As with a failed look rotation
    // below, the node keeps its rotation.
    if (direction.Equals(Vector3::ZERO))
        return false;
    Quaternion rotation;
    if (!rotation.FromLookRotation(direction, up))
        return false;
    SetWorldRotation(rotation);
    return true;
}

Quaternion Node::GetWorldRotation() const
{
    if (dirty_)
        UpdateWorldTransform();
    return worldRotation_;
}

const Matrix3x4& Node::GetWorldTransform() const
{
    if (dirty_)
        UpdateWorldTransform();
    return worldTransform_;
}

void Node::UpdateWorldTransform() const
{
    Matrix3x4 transform = GetTransform();
    if (parent_)
    {
        // Asking the parent brings dirty ancestors up to date first, which is the order MarkDirty
        // relies on.
        worldTransform_ = parent_->GetWorldTransform() * transform;
        // Kept apart from the matrix so that a scaled parent does not blur the rotation.
        worldRotation_ = parent_->GetWorldRotation() * rotation_;
    }
    else
    {
        worldTransform_ = transform;
        worldRotation_ = rotation_;
    }
    dirty_ = false;
}

void Node::MarkDirty()
{
    // A node is only cleaned after its parent, so below a dirty node everything is dirty already.
    if (dirty_)
        return;
    // Set before anyone is told, so that a hook which changes the transform again returns at the
    // test above instead of recursing.
    dirty_ = true;
    for (size_t i = 0; i < listeners_.size();)
    {
        Component* listener = listeners_[i].Get();
        if (!listener)
        {
            // The next entry moves into this index, so i stays as it is.
            listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        listener->OnMarkedDirty(this);
        ++i;
    }
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->MarkDirty();
}

void Node::AddListener(Component* component)
{
    if (!component)
        return;
    for (const WeakPtr<Component>& listener : listeners_)
    {
        // A component is listed once, so that it gets one OnMarkedDirty call per change.
        if (listener.Get() == component)
            return;
    }
    listeners_.emplace_back(component);
}

void Node::RemoveListener(Component* component)
{
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                         [component](const WeakPtr<Component>& listener) {
                             return listener.Expired() || listener.Get() == component;
                         }),
        listeners_.end());
}

void Node::SetVar(StringHash key, const Variant& value)
{
    vars_[key] = value;
}

const Variant& Node::GetVar(StringHash key) const
{
    auto it = vars_.find(key);
    // A missing key gives the shared empty variant and, unlike operator[], adds no entry.
    return it != vars_.end() ? it->second : Variant::EMPTY;
}

Component* Node::CreateComponent(StringHash type, CreateMode mode, unsigned id)
{
    Context* context = GetContext();
    SharedPtr<Object> object = context ? context->CreateObject(type) : SharedPtr<Object>();
    // An object that is no component casts to null, so it ends in the same error as one that could
    // not be created.
    SharedPtr<Component> component(dynamic_cast<Component*>(object.Get()));
    if (!component)
    {
        String typeName = context ? context->GetTypeName(type) : String::EMPTY;
        URHO3D_LOGERROR("Could not create component " + (typeName.Empty() ? type.ToString() : typeName));
        return nullptr;
    }
    return AttachNewComponent(component, id, mode);
}

Component* Node::GetOrCreateComponent(StringHash type, CreateMode mode, unsigned id)
{
    if (Component* component = GetComponent(type))
        return component;
    return CreateComponent(type, mode, id);
}

Component* Node::AttachNewComponent(SharedPtr<Component> component, unsigned id, CreateMode mode)
{
    AddComponent(component, id, mode);
    // A handler of "ComponentAdded" may already have removed it again.
    return component->node_ == this ? component.Get() : nullptr;
}

void Node::AddComponent(Component* component, unsigned id, CreateMode mode)
{
    if (!component || component->node_ == this)
        return;

    SharedPtr<Component> keep(component);
    if (component->node_)
    {
        component->node_->RemoveComponent(component);
        if (component->node_)
            return;
    }
    component->id_ = id;
    component->local_ = mode == LOCAL;
    // Listed before SetNode, so that the OnNodeSet hook already finds the component on the node.
    components_.push_back(keep);
    component->SetNode(this);
    // The hook may have removed the component again, in which case the scene is not told of it.
    if (scene_ && component->node_ == this)
        scene_->ComponentAdded(component);
}

void Node::RemoveComponent(Component* component)
{
    if (!component || component->node_ != this)
        return;

    SharedPtr<Component> keep(component);
    if (scene_)
    {
        // Told while the component is still attached. A handler may remove or move it meanwhile,
        // and the check below then leaves the rest to that change.
        scene_->ComponentRemoved(component);
        if (component->node_ != this)
            return;
    }
    // Without this the node would go on calling OnMarkedDirty on a component it no longer lists.
    RemoveListener(component);
    components_.erase(std::find(components_.begin(), components_.end(), component));
    // The hook runs after the lists are updated, so it no longer finds the component on the node.
    component->SetNode(nullptr);
}

void Node::RemoveComponent(StringHash type)
{
    // Removes the first match only; when there is none, the null is ignored.
    RemoveComponent(GetComponent(type));
}

void Node::RemoveComponents(StringHash type)
{
    std::vector<SharedPtr<Component>> components(components_);
    for (const SharedPtr<Component>& component : components)
    {
        if (component->GetType() == type)
            RemoveComponent(component);
    }
}

void Node::RemoveAllComponents()
{
    std::vector<SharedPtr<Component>> components(components_);
    for (auto it = components.rbegin(); it != components.rend(); ++it)
        RemoveComponent(*it);
}

Component* Node::GetComponent(StringHash type, bool recursive) const
{
    // The node's own components come before those of its children, which are searched depth first.
    for (const SharedPtr<Component>& component : components_)
    {
        if (component->GetType() == type)
            return component;
    }
    if (recursive)
    {
        for (const SharedPtr<Node>& child : children_)
        {
            if (Component* component = child->GetComponent(type, true))
                return component;
        }
    }
    return nullptr;
}

void Node::GetComponents(std::vector<Component*>& dest, StringHash type, bool recursive) const
{
    dest.clear();
    // An explicit stack takes the place of recursion, so dest is cleared only once. For children A
    // and B, B is pushed first and A is popped first, with everything below A coming before B.
    std::vector<const Node*> pending{this};
    while (!pending.empty())
    {
        const Node* node = pending.back();
        pending.pop_back();
        for (const SharedPtr<Component>& component : node->components_)
        {
            if (component->GetType() == type)
                dest.push_back(component);
        }
        if (!recursive)
            break;
        // Reversed so that children come out in order.
        for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it)
            pending.push_back(*it);
    }
}

bool Node::SetAttribute(const String& name, const Variant& value)
{
    // A known name with a value of another type is not converted; it falls through to the base
    // class.
    VariantType type = value.GetType();
    if (name == "Position" && type == VAR_VECTOR3)
        SetPosition(value.GetVector3());
    else if (name == "Rotation" && type == VAR_QUATERNION)
        SetRotation(value.GetQuaternion());
    else if (name == "Scale" && type == VAR_VECTOR3)
        SetScale(value.GetVector3());
    else if (name == "Scale" && type == VAR_FLOAT)
        SetScale(value.GetFloat());
    else if (name == "Name" && type == VAR_STRING)
        SetName(value.GetString());
    else if (name == "Is Enabled" && type == VAR_BOOL)
        SetEnabled(value.GetBool());
    else
        return Animatable::SetAttribute(name, value);
    return true;
}

Variant Node::GetAttribute(const String& name) const
{
    if (name == "Position")
        return Variant(position_);
    if (name == "Rotation")
        return Variant(rotation_);
    if (name == "Scale")
        return Variant(scale_);
    if (name == "Name")
        return Variant(name_);
    if (name == "Is Enabled")
        return Variant(enabled_);
    return Animatable::GetAttribute(name);
}

Object* Node::GetAnimationSource() const
{
    return scene_;
}

void Node::SetScene(Scene* scene)
{
    scene_ = scene;
    // The scene is the animation source, so the subscription has to follow it, and it ends when
    // the scene is null.
    UpdateAnimationSubscription();
}

}
