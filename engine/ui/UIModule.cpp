#include "engine/core/Context.h"
#include "engine/engine/EngineModule.h"
#include "engine/ui/Console.h"
#include "engine/ui/DebugHud.h"
#include "engine/ui/UI.h"

namespace Urho3D
{

namespace
{

bool InitializeUI(Context* context, const VariantMap&)
{
    // The UI exists headless too: layouts, focus, clicks and events work, only drawing is skipped.
    RegisterUILibrary(context);
    if (!context->GetSubsystem<UI>())
        context->RegisterSubsystem(new UI(context));
    return true;
}

Console* CreateConsole(Context* context)
{
    if (Console* console = context->GetSubsystem<Console>())
        return console;
    Console* console = new Console(context);
    context->RegisterSubsystem(console);
    return console;
}

DebugHud* CreateDebugHud(Context* context)
{
    if (DebugHud* hud = context->GetSubsystem<DebugHud>())
        return hud;
    DebugHud* hud = new DebugHud(context);
    context->RegisterSubsystem(hud);
    return hud;
}

EngineModule MakeModule()
{
    EngineModule module;
    module.name_ = "UI";
    // After graphics, renderer and input, whose subsystems the UI uses.
    module.order_ = 400;
    module.initialize_ = InitializeUI;
    module.createConsole_ = CreateConsole;
    module.createDebugHud_ = CreateDebugHud;
    return module;
}

const EngineModuleRegistrar registrar(MakeModule());

}

}
