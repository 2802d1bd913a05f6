/*
 * Registers a component type that adds no state or behaviour of its own to Component.
 */
#include "engine/audio/SoundListener.h"

#include "engine/core/Context.h"

namespace Urho3D
{

SoundListener::SoundListener(Context* context) :
    Component(context)
{
}

SoundListener::~SoundListener() = default;

void SoundListener::RegisterObject(Context* context)
{
    context->RegisterFactory<SoundListener>();
}

}
