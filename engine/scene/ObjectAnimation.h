#pragma once

#include "engine/core/Object.h"
#include "engine/scene/ValueAnimationInfo.h"

#include <map>

namespace Urho3D
{

/// Value animations of several attributes by attribute name, shareable between objects; each
/// object that plays it keeps its own animation time.
class ObjectAnimation : public Object
{
    URHO3D_OBJECT(ObjectAnimation, Object);

public:
    explicit ObjectAnimation(Context* context);

    /// Replaces an earlier animation of the same attribute; a null animation removes it.
    void AddAttributeAnimation(const String& name, ValueAnimation* attributeAnimation, WrapMode wrapMode = WM_LOOP,
        float speed = 1.0f);
    void RemoveAttributeAnimation(const String& name);
    void RemoveAttributeAnimation(ValueAnimation* attributeAnimation);
    void SetAttributeAnimationWrapMode(const String& name, WrapMode wrapMode);
    void SetAttributeAnimationSpeed(const String& name, float speed);

    ValueAnimation* GetAttributeAnimation(const String& name) const;
    WrapMode GetAttributeAnimationWrapMode(const String& name) const;
    float GetAttributeAnimationSpeed(const String& name) const;
    const std::map<String, ValueAnimationInfo>& GetAttributeAnimationInfos() const { return infos_; }
    /// Changes with every change of the attribute animations, so players can tell when to resync.
    unsigned GetRevision() const { return revision_; }

private:
    std::map<String, ValueAnimationInfo> infos_;
    unsigned revision_ = 0;
};

}
