#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "engine/audio/Sound.h"
#include "engine/io/MemoryBuffer.h"

using namespace Urho3D;

FUZZ_TARGET(sound)
{
    SharedPtr<Sound> sound(new Sound(FuzzContext()));
    MemoryBuffer buffer(data, static_cast<unsigned>(size));
    if (!sound->Load(buffer))
        return 0;
    // Every frame the decoder claims must be there to mix.
    if (const unsigned frames = sound->GetNumFrames())
        sound->GetSample(frames - 1, 1);
    sound->GetLength();
    return 0;
}
