/*
 * Derives the gain and panning of a source from where its node lies relative to the listener's
 * node. Update writes the results into the inherited fields, which Mix reads when it computes the
 * channel gains.
 */
#include "engine/audio/SoundSource3D.h"

#include "engine/audio/Audio.h"
#include "engine/audio/SoundListener.h"
#include "engine/core/Context.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace Urho3D
{

SoundSource3D::SoundSource3D(Context* context) :
    SoundSource(context)
{
    // Silent until the first Update has measured the distance.
    attenuation_ = 0.0f;
}

void SoundSource3D::RegisterObject(Context* context)
{
    context->RegisterFactory<SoundSource3D>();
}

void SoundSource3D::SetDistanceAttenuation(float nearDistance, float farDistance, float rolloffFactor)
{
    std::unique_lock<std::mutex> lock = LockMixer();
    nearDistance_ = std::max(nearDistance, 0.0f);
    farDistance_ = std::max(farDistance, 0.0f);
    rolloffFactor_ = std::max(rolloffFactor, 0.0f);
}

void SoundSource3D::SetNearDistance(float distance)
{
    // Goes through SetDistanceAttenuation for its lock and its clamp at zero.
    SetDistanceAttenuation(distance, farDistance_, rolloffFactor_);
}

void SoundSource3D::SetFarDistance(float distance)
{
    SetDistanceAttenuation(nearDistance_, distance, rolloffFactor_);
}

void SoundSource3D::SetRolloffFactor(float factor)
{
    SetDistanceAttenuation(nearDistance_, farDistance_, factor);
}

// Runs with the mixer already locked, so it writes the fields directly; calling LockMixer or
// SetPanning here would deadlock.
void SoundSource3D::Update(float)
{
    Audio* audio = audio_.Get();
    SoundListener* listener = audio ? audio->GetListener() : nullptr;
    Node* listenerNode = listener ? listener->GetNode() : nullptr;
    Node* node = GetNode();
    if (!listenerNode || !node)
    {
        attenuation_ = 0.0f;
        return;
    }

    // Rotating the offset into the listener's space makes x_ the sideways part, whichever way the
    // listener faces.
    const Vector3 offset = listenerNode->GetWorldRotation().Inverse() *
        (node->GetWorldPosition() - listenerNode->GetWorldPosition());
    const float distance = offset.Length();
    if (distance <= nearDistance_)
        attenuation_ = 1.0f;
    else if (distance >= farDistance_)
        attenuation_ = 0.0f;
    else
    {
        // Reached only when near < distance < far, so the divisor is positive. With near 0, far
        // 100 and rolloff 2, a distance of 50 gives 0.5 squared, or 0.25.
        const float linear = (farDistance_ - distance) / (farDistance_ - nearDistance_);
        attenuation_ = std::pow(linear, rolloffFactor_);
    }
    panning_ = distance > 0.0f ? std::clamp(offset.x_ / distance, -1.0f, 1.0f) : 0.0f;
}

}
