// A map of 2000 objects loaded into the editor and saved again, against the raw reading and writing
// of the same map document in the same run ("vs_raw" is the editor's time over the document's).

#include "app/Brimlok.h"
#include "definitions/MapData.h"
#include "editor/SceneEditor.h"

#include "engine/core/Context.h"
#include "engine/engine/EngineDefs.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UIEvents.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace Urho3D;

namespace
{

const int mapObjectCount = 2000;
// The name goes into the editor's MapName field and is also the stem of the file WriteMap writes,
// so both sides must use this one constant.
const char* const mapName = "bench_editor_2000";

/// The editor without a window, on the build's data, logging only errors.
class BenchEditorApp : public Brimlok
{
public:
    using Brimlok::Brimlok;

    void Setup() override
    {
        // The base setup runs first, so that the values assigned below replace whatever it put
        // under the same keys.
        Brimlok::Setup();
        engineParameters_[EP_HEADLESS] = true;
        engineParameters_[EP_SOUND] = false;
        engineParameters_[EP_LOG_NAME] = "";
        engineParameters_[EP_LOG_QUIET] = true;
        engineParameters_[EP_RESOURCE_PREFIX_PATHS] = String(BIN_DIR) + "/";
        engineParameters_[EP_RESOURCE_PATHS] = "Data;CoreData";
    }
};

struct Bench
{
    // The steps depend on each other: the startup needs the app, the paths need its data path, and
    // WriteMap needs path. The editor pointer refers to a member of the app and is valid only
    // while the app lives.
    Bench()
    {
        std::filesystem::current_path(BIN_DIR);
        context = new Context();
        app = new BenchEditorApp(context);
        app->appMode = AppModeEditor;
        started = app->RunStartup();
        editor = &app->editorScene;
        path = app->GetDataPath() + "Game/map/" + mapName + ".xml";
        savedPath = app->GetDataPath() + "Game/map/" + mapName + "_saved.xml";
        WriteMap();
    }

    // The app was built on the context, so it is shut down and released before the context goes.
    // Removing savedPath does no harm when only the load benchmark ran, since remove just returns
    // false for a file that does not exist.
    ~Bench()
    {
        std::filesystem::remove(path);
        std::filesystem::remove(savedPath);
        app->RunShutdown();
        app.Reset();
        context.Reset();
        gApp = nullptr;
    }

    // The objects the game places, spread along 3000 units of map, some turned, scaled and tinted,
    // under two lights.
    void WriteMap()
    {
        const char* ids[] = {"enemy01", "enemy02", "enemy03", "enemy04", "cannon01", "cannon02", "rock01", "wall01",
            "fen"};
        MapData map;
        for (int i = 0; i < 2; ++i)
        {
            auto light = std::make_unique<MapLight>();
            light->dir = Vector3(0.5f, -1.0f, 0.5f * i);
            light->clr = Color(1.0f, 0.9f, 0.8f, 1.0f);
            map.lights.push_back(std::move(light));
        }
        // Each property repeats with its own period, so the objects carry many different
        // combinations. Object 0 is an enemy01 in group 3 at (-20, 0, 0), scaled, tinted and with
        // life 20; object 1999 is an enemy02 in group -1 on way 1 at (11, 0, 2998.5) with none of
        // these.
        for (int i = 0; i < mapObjectCount; ++i)
        {
            auto object = std::make_unique<MapObject>();
            object->id = ids[i % 9];
            object->group = i % 4 == 0 ? 3 : -1;
            object->way = i % 3;
            object->pos = Vector3(static_cast<float>(i % 41 - 20), 0.0f, 1.5f * i);
            object->hasRot = i % 2 == 0;
            object->rot = Vector3(0.0f, static_cast<float>(i % 360), 0.0f);
            object->scale = i % 5 == 0 ? Vector3(1.5f, 1.5f, 1.5f) : Vector3::ONE;
            object->hasColor = i % 7 == 0;
            object->color = Color(1.0f, 0.5f, 0.25f, 1.0f);
            object->life = i % 11 == 0 ? 20.0f : 0.0f;
            map.objects.push_back(std::move(object));
        }
        map.Save(path);
    }

    // Performs an editor command the way a user would: it fills in the MapName field, then hands
    // the named button to the click handlers. The handlers are called directly, so the work is
    // done when this returns and can be timed without running frames. Only direct children of the
    // window are searched.
    void Command(const char* name, const char* map)
    {
        UIElement* window = editor->editorWindow;
        for (const auto& child : window->GetChildren())
        {
            if (child->GetName() == "MapName")
                child->SetAttribute("Text", map);
        }
        UIElement* button = nullptr;
        for (const auto& child : window->GetChildren())
        {
            if (child->GetName() == name)
                button = child;
        }
        VariantMap eventData;
        eventData[UIMouseClick::P_ELEMENT] = button;
        editor->OnUIMouseClick(E_UIMOUSECLICK, eventData);
        VariantMap endData;
        editor->OnUIMouseClickEnd(E_UIMOUSECLICKEND, endData);
    }

    SharedPtr<Context> context;
    SharedPtr<BenchEditorApp> app;
    SceneEditor* editor{};
    bool started{};
    std::string path;
    std::string savedPath;
};

Bench& Shared()
{
    // Built on the first call and kept until the program exits, because the library may call a
    // benchmark function several times and both benchmarks share one running editor.
    static Bench bench;
    return bench;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_EditorMapLoad(benchmark::State& state)
{
    Bench& bench = Shared();
    if (!bench.started)
    {
        state.SkipWithError("the editor did not start");
        return;
    }
    double editorTime = 0.0;
    double rawTime = 0.0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        bench.Command("MapLoad", mapName);
        editorTime += Seconds(start);

        // The raw read is kept out of the benchmark's own time and measured by hand, so that both
        // figures come from the same iterations.
        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        MapData raw;
        raw.Load(bench.path);
        rawTime += Seconds(start);
        // Uses the result, so that the compiler cannot drop the read as having no effect.
        benchmark::DoNotOptimize(raw.objects.size());
        state.ResumeTiming();
    }
    state.counters["units"] = static_cast<double>(bench.editor->units.unitVector.size());
    state.counters["raw_ms"] = rawTime * 1000.0 / static_cast<double>(state.iterations());
    state.counters["vs_raw"] = rawTime > 0.0 ? editorTime / rawTime : 0.0;
}

void BM_EditorMapSave(benchmark::State& state)
{
    Bench& bench = Shared();
    if (!bench.started)
    {
        state.SkipWithError("the editor did not start");
        return;
    }
    // Saving needs a loaded map. When the load benchmark was filtered out, the map is loaded here,
    // before the timed loop.
    if (bench.editor->units.unitVector.empty())
        bench.Command("MapLoad", mapName);
    const std::string savedName = std::string(mapName) + "_saved";
    double editorTime = 0.0;
    double rawTime = 0.0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        bench.Command("MapSave", savedName.c_str());
        editorTime += Seconds(start);

        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        // Writes the document the editor itself holds, to the path named after the same "_saved"
        // stem.
        bench.editor->mapData->Save(bench.savedPath);
        rawTime += Seconds(start);
        state.ResumeTiming();
    }
    state.counters["units"] = static_cast<double>(bench.editor->units.unitVector.size());
    state.counters["raw_ms"] = rawTime * 1000.0 / static_cast<double>(state.iterations());
    state.counters["vs_raw"] = rawTime > 0.0 ? editorTime / rawTime : 0.0;
}

}

// Two seconds each for steady figures; the test run's quick mode only checks that both work.
static double MinTimeSeconds()
{
    // Read while the benchmarks are being registered, before main, so the variable must be set
    // before the program starts. An empty value counts as unset; any other text, even "0", selects
    // the quick mode.
    const char* quick = std::getenv("TOLLARVIK_BENCH_QUICK");
    return quick && *quick ? 0.01 : 2.0;
}

BENCHMARK(BM_EditorMapLoad)->Unit(benchmark::kMillisecond)->MinTime(MinTimeSeconds());
BENCHMARK(BM_EditorMapSave)->Unit(benchmark::kMillisecond)->MinTime(MinTimeSeconds());
