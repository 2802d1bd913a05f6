#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "engine/graphics/RenderPath.h"
#include "engine/io/MemoryBuffer.h"
#include "engine/resource/XMLFile.h"

using namespace Urho3D;

// A render path file as the viewport takes it, then switched by tag the way the settings and the
// quality keys switch the shipped one.
FUZZ_TARGET(renderpath)
{
    SharedPtr<XMLFile> file(new XMLFile(FuzzContext()));
    MemoryBuffer buffer(data, static_cast<unsigned>(size));
    if (!file->Load(buffer))
        return 0;
    SharedPtr<RenderPath> path(new RenderPath());
    if (!path->Load(file))
        return 0;
    SharedPtr<RenderPath> copy = path->Clone();
    for (const char* tag : {"Bloom", "FXAA2", "GammaCorrection", "refract"})
    {
        copy->ToggleEnabled(tag);
        copy->IsEnabled(tag);
    }
    copy->SetShaderParameter("BloomMix", Variant(Vector2(0.9f, 0.4f)));
    copy->RemoveCommands("Bloom");
    copy->RemoveRenderTargets("Bloom");
    return 0;
}
