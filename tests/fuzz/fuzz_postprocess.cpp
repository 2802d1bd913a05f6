/*
 * Parses arbitrary bytes as XML, appends the result to a render path, then switches a tag and
 * looks up a parameter on the merged path.
 */
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "engine/graphics/RenderPath.h"
#include "engine/io/MemoryBuffer.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"

using namespace Urho3D;

// A post-process step appended to the shipped forward render path, as the viewport set-up does.
FUZZ_TARGET(postprocess)
{
    SharedPtr<XMLFile> step(new XMLFile(FuzzContext()));
    MemoryBuffer buffer(data, static_cast<unsigned>(size));
    if (!step->Load(buffer))
        return 0;
    SharedPtr<RenderPath> path(new RenderPath());
    // When the forward path cannot be had, the step is appended to a path with nothing loaded.
    if (XMLFile* forward = FuzzContext()->GetSubsystem<ResourceCache>()->GetResource<XMLFile>("RenderPaths/Forward.xml"))
        path->Load(forward);
    if (!path->Append(step))
        return 0;
    path->SetEnabled("Bloom", false);
    path->SetEnabled("Bloom", true);
    path->GetShaderParameter("BloomMix");
    return 0;
}
