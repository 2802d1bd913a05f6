/*
 * Runs the frame loop and starts the subsystems and modules behind it. Modules register themselves
 * in one process-wide list sorted by order_, and Initialize, Render, Exit and the console and HUD
 * factories walk that list. Initialize has to succeed before RunFrame does anything. Each frame
 * sends the update events, renders unless headless, then waits for the frame limit and computes
 * the time step for the next frame. Options arrive as a VariantMap, which ParseParameters can
 * build from command-line arguments.
 */
#include "engine/engine/Engine.h"

#include "engine/core/Context.h"
#include "engine/core/CoreEvents.h"
#include "engine/core/StringUtils.h"
#include "engine/engine/EngineDefs.h"
#include "engine/engine/EngineEvents.h"
#include "engine/io/FileSystem.h"
#include "engine/io/Log.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Urho3D
{

namespace
{

// A function-local static is built on first use, so registrars that run during static
// initialisation find a constructed list whatever order the source files are initialised in.
std::vector<EngineModule>& ModuleRegistry()
{
    static std::vector<EngineModule> modules;
    return modules;
}

template <class T> void EnsureSubsystem(Context* context)
{
    // A subsystem registered earlier is kept, so a program can supply its own before creating the
    // engine.
    if (!context->GetSubsystem<T>())
        context->RegisterSubsystem(new T(context));
}

}

EngineModuleRegistrar::EngineModuleRegistrar(const EngineModule& module)
{
    Engine::RegisterModule(module);
}

Engine::Engine(Context* context) :
    Object(context)
{
    context->RegisterSubsystem(this);
    // These exist from construction on, so Initialize can use the log, file system and resource
    // cache without creating them.
    EnsureSubsystem<Time>(context);
    EnsureSubsystem<FileSystem>(context);
    EnsureSubsystem<Log>(context);
    EnsureSubsystem<ResourceCache>(context);
    XMLFile::RegisterObject(context);

    SubscribeToEvent(E_EXITREQUESTED, URHO3D_HANDLER(Engine, HandleExitRequested));
}

Engine::~Engine() = default;

void Engine::RegisterModule(const EngineModule& module)
{
    std::vector<EngineModule>& modules = ModuleRegistry();
    for (EngineModule& existing : modules)
    {
        // The name identifies a module: registering the same name again replaces the entry instead
        // of adding a second one.
        if (existing.name_ == module.name_)
        {
            existing = module;
            return;
        }
    }
    // upper_bound places the module after those with an equal order_, so ties keep their
    // registration order. With orders 10, 20 and 30 in the list, a new 20 goes between the old 20
    // and the 30.
    auto position = std::upper_bound(modules.begin(), modules.end(), module,
        [](const EngineModule& lhs, const EngineModule& rhs) { return lhs.order_ < rhs.order_; });
    modules.insert(position, module);
}

void Engine::UnregisterModule(const String& name)
{
    std::vector<EngineModule>& modules = ModuleRegistry();
    // remove_if moves the kept modules forward in their order, and erase then cuts off the tail.
    // An unknown name changes nothing.
    modules.erase(std::remove_if(modules.begin(), modules.end(),
        [&](const EngineModule& module) { return module.name_ == name; }), modules.end());
}

const std::vector<EngineModule>& Engine::GetModules()
{
    return ModuleRegistry();
}

bool Engine::Initialize(const VariantMap& parameters)
{
    // A repeated call succeeds without doing anything, and its parameters are ignored.
    if (initialized_)
        return true;

    Context* context = GetContext();
    headless_ = GetParameter(parameters, EP_HEADLESS, false).GetBool();

    if (Log* log = GetSubsystem<Log>())
    {
        // The level is set only when given, so otherwise the log keeps the one it has. This
        // happens before the file is opened and before anything below can log.
        if (HasParameter(parameters, EP_LOG_LEVEL))
            log->SetLevel(GetParameter(parameters, EP_LOG_LEVEL).GetInt());
        log->SetQuiet(GetParameter(parameters, EP_LOG_QUIET, false).GetBool());
        // An explicitly empty name means no log file is opened.
        String logName = GetParameter(parameters, EP_LOG_NAME, "Urho3D.log").GetString();
        if (!logName.Empty())
            log->Open(logName);
    }

    // A limit of 0 turns the waiting in ApplyFrameLimit off. This also replaces a limit set before
    // Initialize.
    if (!GetParameter(parameters, EP_FRAME_LIMITER, true).GetBool())
        SetMaxFps(0);

    // Resource folders are added before the modules start, so a module can load resources while it
    // initialises.
    if (!InitializeResourceCache(parameters))
        return false;

    for (const EngineModule& module : ModuleRegistry())
    {
        // A module without an initialize_ callback is passed over. The first failure ends the loop
        // with initialized_ still false, so RunFrame stays idle.
        if (module.initialize_ && !module.initialize_(context, parameters))
        {
            URHO3D_LOGERROR("Failed to initialize " + module.name_);
            return false;
        }
    }

    // Reset after the modules have started, so their loading time is not counted in the first
    // measured frame.
    frameTimer_.Reset();
    lastTimeSteps_.clear();
    initialized_ = true;
    URHO3D_LOGINFO("Initialized engine");
    return true;
}

bool Engine::InitializeResourceCache(const VariantMap& parameters)
{
    ResourceCache* cache = GetSubsystem<ResourceCache>();
    FileSystem* fileSystem = GetSubsystem<FileSystem>();
    const String programDir = fileSystem->GetProgramDir();

    // An empty entry stands for the program's own folder.
    StringVector prefixes = GetParameter(parameters, EP_RESOURCE_PREFIX_PATHS, String()).GetString().Split(';', true);
    // Without any prefix, one empty entry makes the program's folder the place to search.
    if (prefixes.empty())
        prefixes.push_back(String());
    for (String& prefix : prefixes)
    {
        prefix = AddTrailingSlash(prefix);
        // Relative prefixes are taken from the program's folder, not the working directory: with
        // the program in "/app/", the prefix "res" becomes "/app/res/".
        if (!IsAbsolutePath(prefix))
            prefix = programDir + prefix;
    }

    StringVector paths = GetParameter(parameters, EP_RESOURCE_PATHS, "Data;CoreData").GetString().Split(';');
    for (const String& entry : paths)
    {
        String path = entry.Trimmed();
        if (path.Empty())
            continue;
        if (IsAbsolutePath(path))
        {
            // An absolute path does not use the prefixes and has to exist, otherwise
            // initialisation fails.
            if (!fileSystem->DirExists(path) || !cache->AddResourceDir(path))
            {
                URHO3D_LOGERROR("Failed to add resource path '" + path + "'");
                return false;
            }
            continue;
        }

        // A relative path is added under each prefix where it exists, and one hit is enough. With
        // prefixes "/a/" and "/b/", "Data" may add both "/a/Data" and "/b/Data".
        bool found = false;
        for (const String& prefix : prefixes)
        {
            String dir = prefix + path;
            if (fileSystem->DirExists(dir) && cache->AddResourceDir(dir))
                found = true;
        }
        if (!found)
        {
            URHO3D_LOGERROR("Failed to add resource path '" + path +
                "', check the 'ResourcePrefixPaths' parameter (the folders searched for it)");
            return false;
        }
    }

    // Every folder inside an autoload folder is a resource folder too; a missing autoload folder is fine.
    StringVector autoloadPaths = GetParameter(parameters, EP_AUTOLOAD_PATHS, "Autoload").GetString().Split(';');
    for (const String& entry : autoloadPaths)
    {
        String path = entry.Trimmed();
        if (path.Empty())
            continue;
        StringVector candidates;
        if (IsAbsolutePath(path))
            candidates.push_back(path);
        else
        {
            for (const String& prefix : prefixes)
                candidates.push_back(prefix + path);
        }
        for (const String& candidate : candidates)
        {
            if (!fileSystem->DirExists(candidate))
                continue;
            StringVector folders;
            fileSystem->ScanDir(folders, candidate, "*", SCAN_DIRS, false);
            // Sorted so that the order in which folders are added does not depend on the order the
            // directory scan returns.
            std::sort(folders.begin(), folders.end());
            for (const String& folder : folders)
                cache->AddResourceDir(AddTrailingSlash(candidate) + folder);
        }
    }
    return true;
}

void Engine::RunFrame()
{
    // Makes the call harmless before Initialize has succeeded and after Exit.
    if (!initialized_ || exiting_)
        return;

    // Keeps the engine alive should a handler release the last outside reference.
    SharedPtr<Engine> self(this);
    Time* time = GetSubsystem<Time>();
    // Uses the step computed at the end of the previous frame, or the one given to SetNextTimeStep
    // since then.
    time->BeginFrame(timeStep_);
    Update();
    if (!headless_)
        Render();
    // Comes after rendering, so the wait fills up what the frame's own work left over, and before
    // EndFrame, so the wait belongs to this frame.
    ApplyFrameLimit();
    time->EndFrame();
}

void Engine::Update()
{
    VariantMap& eventData = GetEventDataMap();
    // The order is fixed: handlers of a later event can rely on those of the earlier ones having
    // run.
    const StringHash events[] = {E_UPDATE, E_POSTUPDATE, E_RENDERUPDATE, E_POSTRENDERUPDATE};
    for (StringHash eventType : events)
    {
        // Written again for each event because handlers receive the same map by non-const
        // reference and may have changed it.
        eventData[Update::P_TIMESTEP] = timeStep_;
        SendEvent(eventType, eventData);
    }
}

void Engine::Render()
{
    for (const EngineModule& module : ModuleRegistry())
    {
        if (module.render_)
            module.render_(GetContext());
    }
}

// Waits until the frame is long enough, measures it, and averages it with recent frames into
// timeStep_.
void Engine::ApplyFrameLimit()
{
    if (maxFps_ > 0)
    {
        // Microseconds per frame, rounded down: 60 frames per second gives 16666. If the frame has
        // used 10000 of them, the loop sleeps for the remaining 6666.
        const long long targetUSec = 1000000LL / maxFps_;
        for (;;)
        {
            long long elapsed = frameTimer_.GetUSec(false);
            if (elapsed >= targetUSec)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(targetUSec - elapsed));
        }
    }

    // Reads and restarts the timer in one call, so the next frame's measurement begins where this
    // one ends and the wait is included.
    long long elapsed = frameTimer_.GetUSec(true);
    // Caps the step after a stall: with a minimum of 10 frames per second, a 500 ms frame counts
    // as 0.1 s. The game then runs slower than real time instead of making one large jump.
    if (minFps_ > 0)
        elapsed = std::min(elapsed, 1000000LL / minFps_);

    lastTimeSteps_.push_back(static_cast<float>(elapsed) / 1000000.0f);
    // Drops the oldest steps until the window fits, several at once if the smoothing was lowered.
    // The max keeps at least the step just added, so the division below is never by zero.
    while (lastTimeSteps_.size() > static_cast<size_t>(std::max(timeStepSmoothing_, 1)))
        lastTimeSteps_.erase(lastTimeSteps_.begin());
    float sum = 0.0f;
    for (float step : lastTimeSteps_)
        sum += step;
    // The plain mean of the window: steps of 0.010 and 0.020 give 0.015.
    timeStep_ = sum / static_cast<float>(lastTimeSteps_.size());
}

// Runs the modules' exit callbacks and stops further frames. It can be called after a failed
// Initialize, as Application does through ErrorExit, so a callback must cope with its module not
// having been started.
void Engine::Exit()
{
    if (exiting_)
        return;
    for (const EngineModule& module : ModuleRegistry())
    {
        if (module.exit_)
            module.exit_(GetContext());
    }
    exiting_ = true;
}

Console* Engine::CreateConsole()
{
    // There is nothing to show a console on without a display, and the modules are not ready
    // before Initialize.
    if (headless_ || !initialized_)
        return nullptr;
    for (const EngineModule& module : ModuleRegistry())
    {
        // The first module in order that offers a factory decides the result, even if it returns
        // null.
        if (module.createConsole_)
            return module.createConsole_(GetContext());
    }
    return nullptr;
}

DebugHud* Engine::CreateDebugHud()
{
    if (headless_ || !initialized_)
        return nullptr;
    for (const EngineModule& module : ModuleRegistry())
    {
        if (module.createDebugHud_)
            return module.createDebugHud_(GetContext());
    }
    return nullptr;
}

void Engine::DumpResources(bool dumpFileName)
{
    ResourceCache* cache = GetSubsystem<ResourceCache>();
    if (!cache)
        return;
    Context* context = GetContext();
    if (dumpFileName)
        URHO3D_LOGINFO("Used resources:");
    // Writes one summary line per resource type in use, preceded by a line for each resource when
    // dumpFileName is set.
    for (const auto& group : cache->GetAllResources())
    {
        const auto& resources = group.second.resources_;
        if (resources.empty())
            continue;
        if (dumpFileName)
        {
            for (const auto& entry : resources)
            {
                const String& name = entry.second->GetName();
                String fileName = cache->GetResourceFileName(name);
                URHO3D_LOGINFO(name + (fileName.Empty() ? String() : " (" + fileName + ")"));
            }
        }
        String typeName = context ? context->GetTypeName(group.first) : String();
        // A type whose name the context does not know is shown by its hash.
        if (typeName.Empty())
            typeName = group.first.ToString();
        URHO3D_LOGINFO("Resource type " + typeName + ": count " + String(static_cast<unsigned>(resources.size())) +
            " memory use " + String(static_cast<unsigned long long>(group.second.memoryUse_)));
    }
    URHO3D_LOGINFO("Total memory use of all resources " + String(cache->GetTotalMemoryUse()));
}

void Engine::SetMaxFps(int fps)
{
    // Negative values become 0, which means no limit.
    maxFps_ = std::max(fps, 0);
}

void Engine::SetMaxInactiveFps(int fps)
{
    maxInactiveFps_ = std::max(fps, 0);
}

void Engine::SetMinFps(int fps)
{
    minFps_ = std::max(fps, 0);
}

void Engine::SetTimeStepSmoothing(int frames)
{
    // Keeps the averaging window between 1 and 20 frames: 0 becomes 1, meaning no smoothing, and
    // 50 becomes 20.
    timeStepSmoothing_ = std::clamp(frames, 1, 20);
}

void Engine::SetNextTimeStep(float seconds)
{
    // Holds for one frame, since ApplyFrameLimit overwrites timeStep_ at the end of it. Negative
    // steps become 0 so time never runs backwards.
    timeStep_ = std::max(seconds, 0.0f);
}

void Engine::HandleExitRequested(StringHash /*eventType*/, VariantMap& /*eventData*/)
{
    // With autoExit_ off the request has no effect here, and the program has to call Exit itself.
    if (autoExit_)
        Exit();
}

bool Engine::HasParameter(const VariantMap& parameters, StringHash parameter)
{
    return parameters.find(parameter) != parameters.end();
}

Variant Engine::GetParameter(const VariantMap& parameters, StringHash parameter, const Variant& defaultValue)
{
    auto it = parameters.find(parameter);
    // The default applies only when the key is absent. A present value of the wrong kind is
    // returned as it is, so an int 1 given for a switch later reads as false through GetBool.
    // Returning by value lets callers pass a temporary default.
    return it != parameters.end() ? it->second : defaultValue;
}

// Later options overwrite earlier ones, except that the orientation switches put theirs in front:
// "-landscape -portrait" gives the portrait names followed by the landscape ones. Unknown options
// are skipped.
VariantMap Engine::ParseParameters(const StringVector& arguments)
{
    VariantMap ret;
    // The position in this table is the number stored as the log level, so "warning" gives 3. The
    // order has to match the level constants of the log.
    static const char* logLevels[] = {"trace", "debug", "info", "warning", "error", "none"};

    for (size_t i = 0; i < arguments.size(); ++i)
    {
        // Skips plain words and a lone dash, which has no option name after it.
        if (arguments[i].Length() < 2 || arguments[i][0] != '-')
            continue;
        const String argument = arguments[i].Substring(1).ToLower();
        // Only a look ahead: options that use the value advance i themselves, so in "-w -x 800"
        // the switch leaves "-x" to be read as the next option.
        const String value = i + 1 < arguments.size() ? arguments[i + 1] : String::EMPTY;

        // Switches without a value.
        if (argument == "headless")
            ret[EP_HEADLESS] = true;
        else if (argument == "nolimit")
            ret[EP_FRAME_LIMITER] = false;
        else if (argument == "flushgpu")
            ret[EP_FLUSH_GPU] = true;
        else if (argument == "gl2")
            ret[EP_FORCE_GL2] = true;
        else if (argument == "landscape")
            ret[EP_ORIENTATIONS] = "LandscapeLeft LandscapeRight " + GetParameter(ret, EP_ORIENTATIONS, "").GetString();
        else if (argument == "portrait")
            ret[EP_ORIENTATIONS] = "Portrait PortraitUpsideDown " + GetParameter(ret, EP_ORIENTATIONS, "").GetString();
        else if (argument == "nosound")
            ret[EP_SOUND] = false;
        else if (argument == "noip")
            ret[EP_SOUND_INTERPOLATION] = false;
        else if (argument == "mono")
            ret[EP_SOUND_STEREO] = false;
        else if (argument == "prepass")
            ret[EP_RENDER_PATH] = "RenderPaths/Prepass.xml";
        else if (argument == "deferred")
            ret[EP_RENDER_PATH] = "RenderPaths/Deferred.xml";
        else if (argument == "noshadows")
            ret[EP_SHADOWS] = false;
        else if (argument == "lqshadows")
            ret[EP_LOW_QUALITY_SHADOWS] = true;
        else if (argument == "nothreads")
            ret[EP_WORKER_THREADS] = false;
        else if (argument == "v")
            ret[EP_VSYNC] = true;
        else if (argument == "t")
            ret[EP_TRIPLE_BUFFER] = true;
        else if (argument == "w")
            ret[EP_FULL_SCREEN] = false;
        else if (argument == "borderless")
            ret[EP_BORDERLESS] = true;
        else if (argument == "s")
            ret[EP_WINDOW_RESIZABLE] = true;
        else if (argument == "hd")
            ret[EP_HIGH_DPI] = true;
        else if (argument == "q" || argument == "quiet")
            ret[EP_LOG_QUIET] = true;
        else if (argument == "touch")
            ret[EP_TOUCH_EMULATION] = true;
        // Options with a value; without one they are ignored.
        else if (value.Empty())
            continue;
        else if (argument == "log")
        {
            const String level = value.ToLower();
            for (int index = 0; index < static_cast<int>(sizeof logLevels / sizeof logLevels[0]); ++index)
            {
                if (level == logLevels[index])
                {
                    ret[EP_LOG_LEVEL] = index;
                    // Steps over the value just used. An unknown level stores nothing.
                    ++i;
                    break;
                }
            }
        }
        else if (argument == "renderpath")
        {
            ret[EP_RENDER_PATH] = value;
            ++i;
        }
        else if (argument == "x")
        {
            ret[EP_WINDOW_WIDTH] = ToInt(value);
            ++i;
        }
        else if (argument == "y")
        {
            ret[EP_WINDOW_HEIGHT] = ToInt(value);
            ++i;
        }
        else if (argument == "monitor")
        {
            ret[EP_MONITOR] = ToInt(value);
            ++i;
        }
        else if (argument == "hz")
        {
            ret[EP_REFRESH_RATE] = ToInt(value);
            ++i;
        }
        else if (argument == "m")
        {
            ret[EP_MULTI_SAMPLE] = ToInt(value);
            ++i;
        }
        else if (argument == "b")
        {
            ret[EP_SOUND_BUFFER] = ToInt(value);
            ++i;
        }
        else if (argument == "r")
        {
            ret[EP_SOUND_MIX_RATE] = ToInt(value);
            ++i;
        }
        else if (argument == "pp")
        {
            // Kept as one string; InitializeResourceCache splits it at semicolons.
            ret[EP_RESOURCE_PREFIX_PATHS] = value;
            ++i;
        }
        else if (argument == "p")
        {
            ret[EP_RESOURCE_PATHS] = value;
            ++i;
        }
        else if (argument == "pf")
        {
            ret[EP_RESOURCE_PACKAGES] = value;
            ++i;
        }
        else if (argument == "ap")
        {
            ret[EP_AUTOLOAD_PATHS] = value;
            ++i;
        }
        else if (argument == "ds")
        {
            ret[EP_DUMP_SHADERS] = value;
            ++i;
        }
        else if (argument == "mq")
        {
            ret[EP_MATERIAL_QUALITY] = ToInt(value);
            ++i;
        }
        else if (argument == "tq")
        {
            ret[EP_TEXTURE_QUALITY] = ToInt(value);
            ++i;
        }
        else if (argument == "tf")
        {
            ret[EP_TEXTURE_FILTER_MODE] = ToInt(value);
            ++i;
        }
        else if (argument == "af")
        {
            // Anisotropic filtering is the engine's texture filter mode 4.
            ret[EP_TEXTURE_FILTER_MODE] = 4;
            // One option sets two parameters: "-af 8" selects filter mode 4 with an anisotropy of
            // 8.
            ret[EP_TEXTURE_ANISOTROPY] = ToInt(value);
            ++i;
        }
    }
    return ret;
}

}
