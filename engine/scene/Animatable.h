#pragma once

#include "engine/scene/ObjectAnimation.h"
#include "engine/scene/Serializable.h"

#include <vector>

namespace Urho3D
{

/// A serializable whose attributes can be driven by value animations, either of a shared object
/// animation or set one by one. Time advances with the "AttributeAnimationUpdate" event of the
/// object that GetAnimationSource names (the scene), or by calling UpdateAttributeAnimations.
class Animatable : public Serializable
{
    URHO3D_OBJECT(Animatable, Serializable);

public:
    explicit Animatable(Context* context);
    ~Animatable() override;

    void SetAnimationEnabled(bool enable);
    bool IsAnimationEnabled() const { return animationEnabled_; }

    /// Held through a shared pointer; null removes it. Its attributes start at time 0.
    void SetObjectAnimation(ObjectAnimation* objectAnimation);
    ObjectAnimation* GetObjectAnimation() const { return objectAnimation_; }

    /// Animates one attribute on its own, beside the object animation; a null animation removes it.
    void SetAttributeAnimation(const String& name, ValueAnimation* attributeAnimation, WrapMode wrapMode = WM_LOOP,
        float speed = 1.0f);
    void SetAttributeAnimationWrapMode(const String& name, WrapMode wrapMode);
    void SetAttributeAnimationSpeed(const String& name, float speed);
    void SetAttributeAnimationTime(const String& name, float time);

    /// The attribute's own animation, else the object animation's.
    ValueAnimation* GetAttributeAnimation(const String& name) const;
    WrapMode GetAttributeAnimationWrapMode(const String& name) const;
    float GetAttributeAnimationSpeed(const String& name) const;
    float GetAttributeAnimationTime(const String& name) const;
    bool HasAttributeAnimations() const { return objectAnimation_ || !states_.empty(); }

    /// Advances every attribute animation and writes the values to the attributes.
    void UpdateAttributeAnimations(float timeStep);

protected:
    /// The sender of the updates that advance the animations; null while there is none.
    virtual Object* GetAnimationSource() const { return nullptr; }
    /// Subscribes to the animation source's updates while there is something to animate; to be
    /// called when the source changes.
    void UpdateAnimationSubscription();

private:
    struct AttributeAnimationState
    {
        String name_;
        ValueAnimationInfo info_;
        double time_ = 0.0;
        bool fromObjectAnimation_ = false;
        bool finished_ = false;
    };

    void SyncObjectAnimation();
    AttributeAnimationState* FindState(const String& name);
    const AttributeAnimationState* FindState(const String& name) const;
    /// Advances the state's time by the step and tells whether a one-shot animation is done.
    static bool AdvanceTime(AttributeAnimationState& state, float timeStep);
    void HandleAttributeAnimationUpdate(StringHash eventType, VariantMap& eventData);

    SharedPtr<ObjectAnimation> objectAnimation_;
    unsigned objectAnimationRevision_ = 0;
    std::vector<AttributeAnimationState> states_;
    WeakPtr<Object> animationSource_;
    bool animationEnabled_ = true;
};

}
