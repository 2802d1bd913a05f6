/*
 * Keeps value animations keyed by attribute name, each with a wrap mode and speed, and a revision
 * number that moves whenever an entry is added, replaced, altered or removed. Only adding creates
 * an entry; asking about or changing an unknown name leaves both the table and the revision alone.
 */
#include "engine/scene/ObjectAnimation.h"

namespace Urho3D
{

ObjectAnimation::ObjectAnimation(Context* context) :
    Object(context)
{
}

void ObjectAnimation::AddAttributeAnimation(const String& name, ValueAnimation* attributeAnimation,
    WrapMode wrapMode, float speed)
{
    if (!attributeAnimation)
    {
        RemoveAttributeAnimation(name);
        return;
    }
    // Indexing creates the entry on first use and reuses it afterwards, so a second call for a
    // name overwrites the earlier settings.
    ValueAnimationInfo& info = infos_[name];
    info.animation_ = attributeAnimation;
    info.wrapMode_ = wrapMode;
    info.speed_ = speed;
    ++revision_;
}

void ObjectAnimation::RemoveAttributeAnimation(const String& name)
{
    if (infos_.erase(name))
        ++revision_;
}

void ObjectAnimation::RemoveAttributeAnimation(ValueAnimation* attributeAnimation)
{
    for (auto it = infos_.begin(); it != infos_.end(); ++it)
    {
        if (it->second.animation_ == attributeAnimation)
        {
            // The erase invalidates the iterator, so the loop must end here.
            infos_.erase(it);
            ++revision_;
            return;
        }
    }
}

void ObjectAnimation::SetAttributeAnimationWrapMode(const String& name, WrapMode wrapMode)
{
    auto it = infos_.find(name);
    if (it != infos_.end())
    {
        it->second.wrapMode_ = wrapMode;
        ++revision_;
    }
}

void ObjectAnimation::SetAttributeAnimationSpeed(const String& name, float speed)
{
    auto it = infos_.find(name);
    if (it != infos_.end())
    {
        it->second.speed_ = speed;
        ++revision_;
    }
}

ValueAnimation* ObjectAnimation::GetAttributeAnimation(const String& name) const
{
    auto it = infos_.find(name);
    return it != infos_.end() ? it->second.animation_.Get() : nullptr;
}

WrapMode ObjectAnimation::GetAttributeAnimationWrapMode(const String& name) const
{
    auto it = infos_.find(name);
    return it != infos_.end() ? it->second.wrapMode_ : WM_LOOP;
}

float ObjectAnimation::GetAttributeAnimationSpeed(const String& name) const
{
    auto it = infos_.find(name);
    // An unknown name reads as 0, unlike the default speed of 1 for added entries.
    return it != infos_.end() ? it->second.speed_ : 0.0f;
}

}
