/*
 * Plugs the renderer into the engine as a module made of two functions. The initialize function
 * creates the Renderer and applies start-up parameters to it; the render function draws one frame.
 * Both find their subsystems through the context, so nothing is kept here but the registrar.
 */
#include "engine/core/Context.h"
#include "engine/engine/EngineDefs.h"
#include "engine/engine/EngineModule.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Renderer.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"

namespace Urho3D
{

namespace
{

// Returns a reference into the map or to the shared empty value, so an absent parameter needs no
// separate test by the caller.
const Variant& Parameter(const VariantMap& parameters, StringHash name)
{
    auto it = parameters.find(name);
    return it != parameters.end() ? it->second : Variant::EMPTY;
}

bool InitializeRenderer(Context* context, const VariantMap& parameters)
{
    RegisterRendererLibrary(context);
    Renderer* renderer = context->RegisterSubsystem<Renderer>();
    // An absent parameter leaves the renderer's own default in place.
    if (const Variant& value = Parameter(parameters, EP_MATERIAL_QUALITY); !value.IsEmpty())
        renderer->SetMaterialQuality(value.GetInt());
    if (const Variant& value = Parameter(parameters, EP_TEXTURE_QUALITY); !value.IsEmpty())
        renderer->SetTextureQuality(value.GetInt());
    if (const Variant& value = Parameter(parameters, EP_SHADOWS); !value.IsEmpty())
        renderer->SetDrawShadows(value.GetBool());
    if (Parameter(parameters, EP_LOW_QUALITY_SHADOWS).GetBool())
        renderer->SetShadowQuality(SHADOWQUALITY_SIMPLE_16BIT);
    if (const Variant& value = Parameter(parameters, EP_RENDER_PATH); value.GetType() == VAR_STRING)
    {
        ResourceCache* cache = context->GetSubsystem<ResourceCache>();
        // A missing cache or file isn't an error: initialization still succeeds with the render
        // path unchanged.
        if (XMLFile* file = cache ? cache->GetResource<XMLFile>(value.GetString()) : nullptr)
            renderer->SetDefaultRenderPath(file);
    }
    return true;
}

void RenderFrame(Context* context)
{
    Graphics* graphics = context->GetSubsystem<Graphics>();
    Renderer* renderer = context->GetSubsystem<Renderer>();
    // BeginFrame must stay last in this test: it runs only when the other checks pass, and when it
    // returns false neither Render nor EndFrame follows.
    if (!graphics || !renderer || !graphics->IsInitialized() || !graphics->BeginFrame())
        return;
    renderer->Render();
    graphics->EndFrame();
}

EngineModule MakeModule()
{
    EngineModule module;
    module.name_ = "Renderer";
    module.order_ = 200;
    module.initialize_ = InitializeRenderer;
    module.render_ = RenderFrame;
    return module;
}

const EngineModuleRegistrar registrar(MakeModule());

}

}
