/*
 * Loads the input as XML and, if it parses, writes it out and parses that text again, which also
 * exercises the writer.
 */
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "engine/io/MemoryBuffer.h"
#include "engine/io/VectorBuffer.h"
#include "engine/resource/XMLFile.h"

using namespace Urho3D;

FUZZ_TARGET(xmlfile)
{
    XMLFile file(FuzzContext());
    MemoryBuffer buffer(data, static_cast<unsigned>(size));
    if (!file.Load(buffer))
        return 0;
    XMLFile again(FuzzContext());
    again.FromString(file.ToString());
    return 0;
}
