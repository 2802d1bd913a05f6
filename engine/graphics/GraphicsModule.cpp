/*
 * Makes the graphics types known to the context and, outside headless runs, opens the window. The
 * file-scope registrar hands the engine a record with two function pointers, one for start-up and
 * one for shutdown. Both reach the Graphics subsystem through the context, so no state is kept
 * here.
 */
#include "engine/core/Context.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/engine/EngineModule.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Technique.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/TextureCube.h"
#include "engine/io/Log.h"

namespace Urho3D
{

namespace
{

bool InitializeGraphics(Context* context, const VariantMap& parameters)
{
    // Resources load headless too: images, models and materials are data the game reads.
    context->RegisterFactory<Image>();
    context->RegisterFactory<Model>();
    context->RegisterFactory<Material>();
    context->RegisterFactory<Technique>();
    context->RegisterFactory<Shader>();
    context->RegisterFactory<Texture2D>();
    context->RegisterFactory<TextureCube>();

    // A headless run succeeds without a Graphics subsystem, so code that looks it up must accept
    // null.
    if (Engine::GetParameter(parameters, EP_HEADLESS, false).GetBool())
        return true;

    Graphics* graphics = context->RegisterSubsystem<Graphics>();
    graphics->SetWindowTitle(Engine::GetParameter(parameters, EP_WINDOW_TITLE, "Urho3D").GetString());
    const bool ok = graphics->SetMode(Engine::GetParameter(parameters, EP_WINDOW_WIDTH, 0).GetInt(),
        Engine::GetParameter(parameters, EP_WINDOW_HEIGHT, 0).GetInt(),
        Engine::GetParameter(parameters, EP_FULL_SCREEN, true).GetBool(),
        Engine::GetParameter(parameters, EP_BORDERLESS, false).GetBool(),
        Engine::GetParameter(parameters, EP_WINDOW_RESIZABLE, false).GetBool(),
        Engine::GetParameter(parameters, EP_VSYNC, false).GetBool(),
        Engine::GetParameter(parameters, EP_MULTI_SAMPLE, 1).GetInt());
    if (!ok)
    {
        URHO3D_LOGERROR("Could not open the window");
        // Taking the subsystem out again leaves later lookups with the same null as in a headless
        // run.
        context->RemoveSubsystem<Graphics>();
        return false;
    }
    return true;
}

void ExitGraphics(Context* context)
{
    // Null after a headless start or a failed one; then there is no window to close.
    if (Graphics* graphics = context->GetSubsystem<Graphics>())
        graphics->Close();
}

EngineModule MakeModule()
{
    EngineModule module;
    module.name_ = "Graphics";
    module.order_ = 100;
    module.initialize_ = InitializeGraphics;
    module.exit_ = ExitGraphics;
    return module;
}

// Constructed during static initialisation, so MakeModule must not rely on namespace-scope objects
// of other source files.
const EngineModuleRegistrar registrar(MakeModule());

}

}
