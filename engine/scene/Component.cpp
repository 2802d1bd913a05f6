/*
 * Ties a component to its node and scene. Node attaches and detaches it through SetNode, and
 * lookups of sibling components go through GetNode. A change of the enabled flag reaches the
 * component's own hook first and then the scene's listeners, and the scene also serves as the
 * source of animation updates.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneEvents.h"

namespace Urho3D
{

Component::Component(Context* context) :
    Animatable(context)
{
}

Component::~Component() = default;

Node* Component::GetNode() const
{
    return node_ ? node_ : detachedNode_.Get();
}

void Component::SetEnabled(bool enable)
{
    if (enable == enabled_)
        return;
    enabled_ = enable;
    OnSetEnabled();
    // Tested after the hook, which may have taken the component out of its scene.
    if (scene_)
    {
        using namespace ComponentEnabledChanged;
        VariantMap& eventData = GetEventDataMap();
        eventData[P_SCENE] = scene_;
        eventData[P_NODE] = node_;
        eventData[P_COMPONENT] = this;
        scene_->SendEvent(E_COMPONENTENABLEDCHANGED, eventData);
    }
}

bool Component::IsEnabledEffective() const
{
    // Tests node_ rather than GetNode, so a component with only a detached node is never
    // effective.
    return enabled_ && node_ && node_->IsEnabled();
}

void Component::Remove()
{
    if (node_)
        node_->RemoveComponent(this);
}

Component* Component::GetComponent(StringHash type) const
{
    Node* node = GetNode();
    return node ? node->GetComponent(type) : nullptr;
}

void Component::GetComponents(std::vector<Component*>& dest, StringHash type) const
{
    if (Node* node = GetNode())
        node->GetComponents(dest, type);
    else
        dest.clear();
}

bool Component::SetAttribute(const String& name, const Variant& value)
{
    // A value of another type falls through to the base class.
    if (name == "Is Enabled" && value.GetType() == VAR_BOOL)
    {
        SetEnabled(value.GetBool());
        return true;
    }
    return Animatable::SetAttribute(name, value);
}

Variant Component::GetAttribute(const String& name) const
{
    if (name == "Is Enabled")
        return Variant(enabled_);
    return Animatable::GetAttribute(name);
}

Object* Component::GetAnimationSource() const
{
    return scene_;
}

void Component::SetDetachedNode(Node* node)
{
    detachedNode_ = node;
}

void Component::SetNode(Node* node)
{
    node_ = node;
    OnNodeSet(node);
}

}
