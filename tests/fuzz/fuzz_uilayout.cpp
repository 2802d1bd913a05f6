/*
 * Builds a UI layout from the input and shows it once; input that is not XML ends the run early.
 */
#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "FuzzUI.h"

#include "engine/resource/ResourceCache.h"
#include "engine/ui/UI.h"

using namespace Urho3D;

FUZZ_TARGET(uilayout)
{
    Context* context = FuzzContext();
    SharedPtr<XMLFile> file(new XMLFile(context));
    if (!file->FromString(FuzzText(data, size)))
        return 0;
    // The style comes from the resource cache, so it is not parsed anew for each input.
    XMLFile* style = context->GetSubsystem<ResourceCache>()->GetResource<XMLFile>("UI/DefaultStyle.xml");
    SharedPtr<UIElement> layout = context->GetSubsystem<UI>()->LoadLayout(file, style);
    FuzzShowLayout(layout);
    return 0;
}
