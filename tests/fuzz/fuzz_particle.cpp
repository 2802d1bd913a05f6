/*
 * Feeds the input from memory to a fresh particle effect; a refused input is a normal outcome.
 */
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "engine/graphics/ParticleEffect.h"
#include "engine/io/MemoryBuffer.h"

using namespace Urho3D;

FUZZ_TARGET(particle)
{
    SharedPtr<ParticleEffect> resource(new ParticleEffect(FuzzContext()));
    MemoryBuffer buffer(data, static_cast<unsigned>(size));
    // The qualified name calls the Load of the Resource base directly.
    resource->Resource::Load(buffer);
    return 0;
}
