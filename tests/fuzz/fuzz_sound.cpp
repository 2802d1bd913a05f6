#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "engine/audio/Audio.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundSource.h"
#include "engine/io/MemoryBuffer.h"
#include "engine/scene/Scene.h"

#include <vector>

using namespace Urho3D;

FUZZ_TARGET(sound)
{
    FuzzApp();
    SharedPtr<Sound> sound(new Sound(FuzzContext()));
    MemoryBuffer buffer(data, static_cast<unsigned>(size));
    if (!sound->Load(buffer))
        return 0;
    // Every frame the decoder claims must be there to mix.
    if (const unsigned frames = sound->GetNumFrames())
        sound->GetSample(frames - 1, 1);
    sound->GetLength();

    // A long Ogg Vorbis sound is only decoded while a source plays it: mix a few of its blocks from the
    // start and from just before the end, once more as a looping one, so the streaming decoder meets the input too.
    Audio* audio = FuzzContext()->GetSubsystem<Audio>();
    if (!audio || !sound->IsCompressed())
        return 0;
    SharedPtr<Scene> scene(new Scene(FuzzContext()));
    SoundSource* source = scene->CreateComponent<SoundSource>();
    std::vector<short> out(4096 * 2);
    for (bool looped : {false, true})
    {
        sound->SetLooped(looped);
        source->Play(sound);
        for (int block = 0; block < 4 && source->IsPlaying(); ++block)
            audio->MixOutput(out.data(), 4096);
        // Just before the end, so the last blocks (and for the looping one the wrap) are read.
        source->Seek(sound->GetLength() - 0.05f);
        for (int block = 0; block < 4 && source->IsPlaying(); ++block)
            audio->MixOutput(out.data(), 4096);
        audio->Update(0.0f);
        source->Stop();
    }
    return 0;
}
