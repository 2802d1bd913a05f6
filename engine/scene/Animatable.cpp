/*
 * Plays value animations onto attributes. One list of states holds both the entries copied from
 * the shared object animation and those set for single attributes, told apart by a flag, so a name
 * can occur twice. Changing the animations or the enabled flag leads to
 * UpdateAnimationSubscription, which listens to the source only while there is something to play.
 * An update then syncs with the object animation if its revision moved, advances the unfinished
 * states and writes the sampled values through SetAttribute.
 */
#include "engine/scene/Animatable.h"

#include "engine/scene/SceneEvents.h"

#include <algorithm>
#include <cmath>

namespace Urho3D
{

Animatable::Animatable(Context* context) :
    Serializable(context)
{
}

Animatable::~Animatable() = default;

void Animatable::SetAnimationEnabled(bool enable)
{
    if (enable == animationEnabled_)
        return;
    animationEnabled_ = enable;
    UpdateAnimationSubscription();
}

void Animatable::SetObjectAnimation(ObjectAnimation* objectAnimation)
{
    if (objectAnimation == objectAnimation_)
        return;
    // Animations set per attribute survive the swap. Dropping the old entries before the sync
    // makes the new ones start at time 0, even where both object animations use the same value
    // animation.
    states_.erase(std::remove_if(states_.begin(), states_.end(),
                      [](const AttributeAnimationState& state) { return state.fromObjectAnimation_; }),
        states_.end());
    objectAnimation_ = objectAnimation;
    if (objectAnimation_)
        SyncObjectAnimation();
    UpdateAnimationSubscription();
}

void Animatable::SetAttributeAnimation(const String& name, ValueAnimation* attributeAnimation, WrapMode wrapMode,
    float speed)
{
    auto it = std::find_if(states_.begin(), states_.end(), [&name](const AttributeAnimationState& state) {
        return !state.fromObjectAnimation_ && state.name_ == name;
    });
    if (!attributeAnimation)
    {
        if (it == states_.end())
            return;
        states_.erase(it);
    }
    else
    {
        if (it == states_.end())
        {
            states_.push_back(AttributeAnimationState());
            it = states_.end() - 1;
            it->name_ = name;
        }
        // Compared before the assignment below: setting the same animation again changes only wrap
        // mode and speed, and the time runs on.
        if (it->info_.animation_ != attributeAnimation)
        {
            it->time_ = 0.0;
            it->finished_ = false;
        }
        it->info_.animation_ = attributeAnimation;
        it->info_.wrapMode_ = wrapMode;
        it->info_.speed_ = speed;
    }
    UpdateAnimationSubscription();
}

void Animatable::SetAttributeAnimationWrapMode(const String& name, WrapMode wrapMode)
{
    // On an entry of the object animation the change lasts only until the next sync copies the
    // info again.
    if (AttributeAnimationState* state = FindState(name))
        state->info_.wrapMode_ = wrapMode;
}

void Animatable::SetAttributeAnimationSpeed(const String& name, float speed)
{
    if (AttributeAnimationState* state = FindState(name))
        state->info_.speed_ = speed;
}

void Animatable::SetAttributeAnimationTime(const String& name, float time)
{
    if (AttributeAnimationState* state = FindState(name))
    {
        state->time_ = time;
        // Lets a played-out entry of the object animation run again from the new time.
        state->finished_ = false;
    }
}

ValueAnimation* Animatable::GetAttributeAnimation(const String& name) const
{
    const AttributeAnimationState* state = FindState(name);
    return state ? state->info_.animation_.Get() : nullptr;
}

WrapMode Animatable::GetAttributeAnimationWrapMode(const String& name) const
{
    const AttributeAnimationState* state = FindState(name);
    return state ? state->info_.wrapMode_ : WM_LOOP;
}

float Animatable::GetAttributeAnimationSpeed(const String& name) const
{
    const AttributeAnimationState* state = FindState(name);
    return state ? state->info_.speed_ : 0.0f;
}

float Animatable::GetAttributeAnimationTime(const String& name) const
{
    const AttributeAnimationState* state = FindState(name);
    return state ? static_cast<float>(state->time_) : 0.0f;
}

void Animatable::UpdateAnimationSubscription()
{
    Object* source = animationEnabled_ && HasAttributeAnimations() ? GetAnimationSource() : nullptr;
    // A destroyed source reads as null, so nothing is unsubscribed from it.
    Object* current = animationSource_.Get();
    if (source == current)
        return;
    if (current)
        UnsubscribeFromEvent(current, E_ATTRIBUTEANIMATIONUPDATE);
    animationSource_ = source;
    if (source)
        SubscribeToEvent(source, E_ATTRIBUTEANIMATIONUPDATE, URHO3D_HANDLER(Animatable, HandleAttributeAnimationUpdate));
}

void Animatable::HandleAttributeAnimationUpdate(StringHash, VariantMap& eventData)
{
    UpdateAttributeAnimations(eventData[AttributeAnimationUpdate::P_TIMESTEP].GetFloat());
}

void Animatable::UpdateAttributeAnimations(float timeStep)
{
    if (!animationEnabled_)
        return;
    if (objectAnimation_ && objectAnimation_->GetRevision() != objectAnimationRevision_)
        SyncObjectAnimation();

    bool ownFinished = false;
    // Object animation first, so that an attribute's own animation has the last word. Indices, not
    // iterators: writing an attribute may reach code that changes the animations.
    for (int pass = 0; pass < 2; ++pass)
    {
        bool objectPass = pass == 0;
        for (size_t i = 0; i < states_.size(); ++i)
        {
            AttributeAnimationState& state = states_[i];
            if (state.fromObjectAnimation_ != objectPass || state.finished_)
                continue;
            // A strong reference, since the attribute write below may drop this state and with it
            // the last owner of the animation.
            SharedPtr<ValueAnimation> animation = state.info_.animation_;
            if (!animation || !animation->IsValid())
                continue;
            // A one-shot animation that ends in this step is flagged but still writes its end
            // value below; later steps skip it.
            if (AdvanceTime(state, timeStep))
            {
                state.finished_ = true;
                ownFinished |= !objectPass;
            }
            // Copied because SetAttribute takes the name by reference and may reach code that
            // reallocates or shrinks states_.
            String name = state.name_;
            float time = static_cast<float>(state.time_);
            SetAttribute(name, animation->GetAnimationValue(time));
        }
    }

    if (ownFinished)
    {
        // Erased after the loop to keep its indices valid. Finished entries of the object
        // animation stay, because the next sync would otherwise add them back at time 0.
        states_.erase(std::remove_if(states_.begin(), states_.end(),
                          [](const AttributeAnimationState& state) {
                              return !state.fromObjectAnimation_ && state.finished_;
                          }),
            states_.end());
        UpdateAnimationSubscription();
    }
}

bool Animatable::AdvanceTime(AttributeAnimationState& state, float timeStep)
{
    const ValueAnimation* animation = state.info_.animation_;
    double begin = animation->GetBeginTime();
    double end = animation->GetEndTime();
    double length = end - begin;
    float speed = state.info_.speed_;
    state.time_ += static_cast<double>(timeStep) * speed;

    switch (state.info_.wrapMode_)
    {
    case WM_LOOP:
        // With begin equal to end, fmod by 0 would give NaN, so the time is pinned. Otherwise the
        // overshoot wraps: for begin 1 and end 3, a time of 5.5 becomes 1 + fmod(4.5, 2) = 1.5,
        // and playing backward 0.5 becomes 3 - fmod(0.5, 2) = 2.5. Playing forward, a time before
        // begin is left to run up to it.
        if (length <= 0.0)
            state.time_ = begin;
        else if (state.time_ >= end)
            state.time_ = begin + std::fmod(state.time_ - begin, length);
        else if (state.time_ < begin && speed < 0.0f)
            state.time_ = end - std::fmod(begin - state.time_, length);
        return false;

    case WM_ONCE:
        // The direction decides which end is the finish; speed 0 counts as forward. Clamping
        // before returning lets the caller sample exactly that end.
        if (speed >= 0.0f && state.time_ >= end)
        {
            state.time_ = end;
            return true;
        }
        if (speed < 0.0f && state.time_ <= begin)
        {
            state.time_ = begin;
            return true;
        }
        return false;

    case WM_CLAMP:
        // Reports no finish, so the held value is written again on each update.
        if (state.time_ > end)
            state.time_ = end;
        else if (state.time_ < begin && speed < 0.0f)
            state.time_ = begin;
        return false;
    }
    return false;
}

void Animatable::SyncObjectAnimation()
{
    const auto& infos = objectAnimation_->GetAttributeAnimationInfos();
    // Attributes that stay animated keep their time.
    states_.erase(std::remove_if(states_.begin(), states_.end(),
                      [&infos](const AttributeAnimationState& state) {
                          return state.fromObjectAnimation_ && !infos.count(state.name_);
                      }),
        states_.end());
    for (const auto& [name, info] : infos)
    {
        // The init capture is needed because C++17 lambdas cannot capture a structured binding
        // directly.
        auto it = std::find_if(states_.begin(), states_.end(), [&name = name](const AttributeAnimationState& state) {
            return state.fromObjectAnimation_ && state.name_ == name;
        });
        if (it == states_.end())
        {
            AttributeAnimationState state;
            state.name_ = name;
            state.fromObjectAnimation_ = true;
            state.info_ = info;
            states_.push_back(state);
            continue;
        }
        // A new wrap mode or speed alone neither rewinds the entry nor revives a finished one.
        if (it->info_.animation_ != info.animation_)
        {
            it->time_ = 0.0;
            it->finished_ = false;
        }
        it->info_ = info;
    }
    objectAnimationRevision_ = objectAnimation_->GetRevision();
}

Animatable::AttributeAnimationState* Animatable::FindState(const String& name)
{
    return const_cast<AttributeAnimationState*>(static_cast<const Animatable*>(this)->FindState(name));
}

const Animatable::AttributeAnimationState* Animatable::FindState(const String& name) const
{
    // The attribute's own state wins wherever it stands in the list, so a match from the object
    // animation is only remembered until the scan ends.
    const AttributeAnimationState* objectState = nullptr;
    for (const AttributeAnimationState& state : states_)
    {
        if (state.name_ != name)
            continue;
        if (!state.fromObjectAnimation_)
            return &state;
        objectState = &state;
    }
    return objectState;
}

}
