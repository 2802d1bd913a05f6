#pragma once

#include "engine/core/Str.h"
#include "engine/core/Variant.h"

#include <functional>

namespace Urho3D
{

class Console;
class Context;
class DebugHud;

/// How a subsystem folder (graphics, input, audio, physics, UI) joins the engine without the engine
/// knowing it: it registers one of these, usually from a static EngineModuleRegistrar in the .cpp that
/// defines its subsystem, and the engine calls the hooks it sets.
struct EngineModule
{
    String name_;
    /// Modules initialise in ascending order (graphics before renderer before UI, ...).
    int order_{};
    /// Creates and registers the module's subsystems; false makes Engine::Initialize fail.
    std::function<bool(Context*, const VariantMap&)> initialize_;
    /// Draws the frame; called after "PostRenderUpdate" unless headless.
    std::function<void(Context*)> render_;
    /// Called when the engine exits, e.g. to close the window.
    std::function<void(Context*)> exit_;
    std::function<Console*(Context*)> createConsole_;
    std::function<DebugHud*(Context*)> createDebugHud_;
};

struct EngineModuleRegistrar
{
    explicit EngineModuleRegistrar(const EngineModule& module);
};

}
