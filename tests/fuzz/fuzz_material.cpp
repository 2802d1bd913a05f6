/*
 * Feeds the input from memory to a fresh material; a refused input is a normal outcome.
 */
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "engine/graphics/Material.h"
#include "engine/io/MemoryBuffer.h"

using namespace Urho3D;

FUZZ_TARGET(material)
{
    SharedPtr<Material> resource(new Material(FuzzContext()));
    MemoryBuffer buffer(data, static_cast<unsigned>(size));
    // The qualified name calls the Load of the Resource base directly.
    resource->Resource::Load(buffer);
    return 0;
}
