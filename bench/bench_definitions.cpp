/*
 * Generates definition and map XML in a fresh temporary directory and times how long the game's
 * own loaders and the map writer take on it. The definitions benchmark builds a Context and a
 * Brimlok, adds the directory as a resource directory, and refills the app's vectors and the
 * global catalogs in each round. The two map benchmarks need no app: they build a MapData in
 * memory and save it or load it back. The generated content is fixed, so repeated runs work on the
 * same text.
 */
#include "app/Brimlok.h"
#include "definitions/DeviceDefs.h"
#include "definitions/EngineDefs.h"
#include "definitions/MapData.h"
#include "definitions/ObjectDefs.h"
#include "definitions/ShipDefs.h"

#include "engine/core/Context.h"
#include "engine/io/Log.h"
#include "engine/resource/ResourceCache.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace Urho3D;

namespace
{

// Content of the size the game ships with several times over: per file 120 templates with two
// nested parts, 120 object definitions with devices and children, 80 devices of three shots.
const int templatesPerFile = 120;
const int objectsPerFile = 120;
// ObjectFile refers to devices d0 and d1, so this must stay at 2 or more for those ids to exist.
const int deviceCount = 80;
const int mapObjectCount = 2000;

// Returns the path of a new, uniquely named directory, or an empty string when it can't be
// created.
std::string MakeTempDir()
{
    // mkdtemp needs the six X at the very end and overwrites them in place, hence a mutable string
    // and not a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "tollarvik-bench-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// Creates the parent directories first, because an ofstream doesn't make them and would fail to
// open.
void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a loader opens it.
    std::ofstream(path, std::ios::binary) << text;
}

// The file number is part of the id, so the three files give 360 different ids, t0_0 to t2_119.
std::string TemplateFile(int file)
{
    std::ostringstream out;
    out << "<templates>\n";
    for (int i = 0; i < templatesPerFile; ++i)
    {
        out << "\t<object>\n\t\t<id>t" << file << "_" << i << "</id>\n"
            << "\t\t<model>Models/Box.mdl</model>\n\t\t<material>Materials/A.xml</material>\n"
            << "\t\t<material>Materials/B.xml</material>\n\t\t<shadow>1</shadow>\n\t\t<collision>1</collision>\n"
            << "\t\t<rigidbody>1</rigidbody>\n\t\t<kinematik>1</kinematik>\n\t\t<mass>1.5</mass>\n"
            << "\t\t<scale>1.2</scale>\n\t\t<rotate>0 180 0</rotate>\n\t\t<rscale>1.5 1.5 1.5</rscale>\n"
            << "\t\t<rlinearvelocity>-1 1 0 2 -1 1</rlinearvelocity>\n\t\t<color>1 0.5 0.2</color>\n"
            << "\t\t<particalemitter>Particle/Fire.xml|pe</particalemitter>\n";
        // The nested ids part0 and part1 repeat in each template; they are unique just within
        // their parent.
        for (int k = 0; k < 2; ++k)
            out << "\t\t<object>\n\t\t\t<id>part" << k << "</id>\n\t\t\t<count>2</count>\n"
                << "\t\t\t<model>Models/Box.mdl</model>\n\t\t\t<offset>" << k << " 0 1</offset>\n"
                << "\t\t\t<scale>0.5 0.2 1</scale>\n\t\t</object>\n";
        out << "\t</object>\n";
    }
    out << "</templates>\n";
    return out.str();
}

std::string ObjectFile(int file)
{
    std::ostringstream out;
    out << "<objects>\n";
    for (int i = 0; i < objectsPerFile; ++i)
    {
        out << "\t<object>\n\t\t<id>t" << file << "_" << i << "</id>\n\t\t<type>ship</type>\n"
            << "\t\t<hp>12</hp>\n\t\t<damage>2</damage>\n\t\t<lifetime>30</lifetime>\n\t\t<weaponmax>2</weaponmax>\n"
            << "\t\t<next>fen</next>\n";
        // Both ids are found in DeviceFile. The reload here has two numbers, where the device
        // itself has one.
        for (int k = 0; k < 2; ++k)
            out << "\t\t<device>\n\t\t\t<id>d" << k << "</id>\n\t\t\t<type>gun</type>\n"
                << "\t\t\t<reload>1 2</reload>\n\t\t\t<pos>0 0 1</pos>\n\t\t\t<dir>0 0 -1</dir>\n\t\t</device>\n";
        out << "\t\t<object>\n\t\t\t<id>c</id>\n\t\t\t<pos>1 0 0</pos>\n\t\t\t<repeat>3 2</repeat>\n"
            << "\t\t\t<repeatstep>2 2</repeatstep>\n\t\t</object>\n\t</object>\n";
    }
    out << "</objects>\n";
    return out.str();
}

std::string DeviceFile()
{
    std::ostringstream out;
    out << "<devices>\n";
    for (int i = 0; i < deviceCount; ++i)
    {
        out << "\t<device>\n\t\t<id>d" << i << "</id>\n\t\t<type>gun</type>\n\t\t<typesub>s</typesub>\n"
            << "\t\t<reload>0.5</reload>\n";
        // The digit is pasted behind "0.", giving x values 0.0, 0.1 and 0.2; this works for k
        // below 10.
        for (int k = 0; k < 3; ++k)
            out << "\t\t<ammo>\n\t\t\t<id>shot</id>\n\t\t\t<vel>30</vel>\n\t\t\t<dir>0." << k << " 0 1</dir>\n"
                << "\t\t\t<rangle>0 5 0</rangle>\n\t\t</ammo>\n";
        out << "\t</device>\n";
    }
    out << "</devices>\n";
    return out.str();
}

std::string ShipFile()
{
    std::ostringstream out;
    out << "<ships>\n";
    for (const char* id : {"gunner", "rocketship", "lasership"})
        out << "\t<ship>\n\t\t<id>" << id << "</id>\n\t\t<caption>c</caption>\n\t\t<icon>i.png</icon>\n"
            << "\t\t<fen>repair</fen>\n\t\t<fen>gun2</fen>\n\t\t<fen>battery</fen>\n\t</ship>\n";
    out << "</ships>\n";
    return out.str();
}

// Lists map0.xml to map19.xml by name; DefinitionFiles doesn't write those maps themselves.
std::string MapListFile()
{
    std::ostringstream out;
    out << "<maps>\n";
    for (int i = 0; i < 20; ++i)
        out << "\t<map>\n\t\t<id>map" << i << ".xml</id>\n\t</map>\n";
    out << "</maps>\n";
    return out.str();
}

// Fields repeat with different periods, so that set and unset options mix. Object 10, for example,
// gets id enemy3, group 0, way 1, position (-10, 0, 50), a rotation, scale 1, no color and life
// 25.
MapData LargeMap()
{
    MapData map;
    for (int i = 0; i < 2; ++i)
    {
        auto light = std::make_unique<MapLight>();
        light->pos = Vector3(0, 50, 0);
        light->dir = Vector3(0.5f, -1, 0.5f);
        map.lights.push_back(std::move(light));
    }
    for (int i = 0; i < mapObjectCount; ++i)
    {
        auto object = std::make_unique<MapObject>();
        object->id = "enemy" + std::to_string(i % 7);
        object->group = i % 5;
        object->way = i % 3;
        // The subtraction is done in int before the cast, so x runs from -20 to 19, while z grows
        // by half a unit per object.
        object->pos = Vector3(static_cast<float>(i % 40 - 20), 0, 45.0f + static_cast<float>(i) * 0.5f);
        object->hasRot = i % 2 == 0;
        object->rot = Vector3(0, 180, 0);
        object->scale = i % 4 == 0 ? Vector3(1.5f, 1.5f, 1.5f) : Vector3::ONE;
        object->hasColor = i % 3 == 0;
        object->color = Color(1, 0.5f, 0.25f, 1);
        object->life = i % 10 == 0 ? 25.0f : 0.0f;
        map.objects.push_back(std::move(object));
    }
    return map;
}

// Owns the directory for one benchmark run: the constructor writes the files and the destructor
// deletes them. The paths below it must match those used in BM_LoadAllDefinitions.
class DefinitionFiles
{
public:
    DefinitionFiles() :
        dir_(MakeTempDir())
    {
        for (int file = 0; file < 3; ++file)
        {
            WriteFile(dir_ + "/Game/engine/t" + std::to_string(file) + ".xml", TemplateFile(file));
            WriteFile(dir_ + "/Game/object/o" + std::to_string(file) + ".xml", ObjectFile(file));
        }
        WriteFile(dir_ + "/Game/ship/device.xml", DeviceFile());
        WriteFile(dir_ + "/Game/ship/ship.xml", ShipFile());
        WriteFile(dir_ + "/Game/map/maps.xml", MapListFile());
    }
    ~DefinitionFiles()
    {
        // The overload with an error code doesn't throw; an exception leaving a destructor would
        // end the program.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::string& Dir() const { return dir_; }

private:
    std::string dir_;
};

void BM_LoadAllDefinitions(benchmark::State& state)
{
    // Declared first and so destroyed last, which keeps the files on disk as long as the app
    // exists.
    DefinitionFiles files;
    SharedPtr<Context> context(new Context());
    SharedPtr<Brimlok> app(new Brimlok(context));
    // Keeps informational log lines out of the measured time.
    if (Log* log = app->GetSubsystem<Log>())
        log->SetLevel(LOG_WARNING);
    auto* cache = app->GetSubsystem<ResourceCache>();
    cache->AddResourceDir(String(files.Dir().c_str()));
    const std::string data = files.Dir() + "/";

    for (auto _ : state)
    {
        // Each round reads the files from disk again, as the program's start does.
        cache->ReleaseAllResources(true);
        // The vectors and their indexes are emptied together, so no index entry outlives the
        // definition it refers to. This clearing is part of the measured time.
        app->engineDefs.clear();
        app->engineDefIndex.clear();
        app->objectDefs.clear();
        app->objectDefIndex.clear();
        deviceCatalog.clear();
        shipCatalog.clear();
        mapList.clear();

        LoadMapList(data + "Game/map/maps.xml");
        // Engine definitions are asked for by resource name, found through the directory added
        // above; the other loaders get full disk paths.
        for (int file = 0; file < 3; ++file)
            LoadEngineDefs(("Game/engine/t" + std::to_string(file) + ".xml").c_str(), app->engineDefs,
                app->engineDefIndex);
        for (int file = 0; file < 3; ++file)
            LoadObjectDefs(data + "Game/object/o" + std::to_string(file) + ".xml", app->objectDefs,
                app->objectDefIndex);
        LoadDeviceDefs(data + "Game/ship/device.xml");
        LoadShipDefs(data + "Game/ship/ship.xml");
        benchmark::DoNotOptimize(app->objectDefs.data());
    }
    // Read after the loop, so the counters show what the last round loaded.
    state.counters["templates"] = static_cast<double>(app->engineDefs.size());
    state.counters["objects"] = static_cast<double>(app->objectDefs.size());
    state.counters["devices"] = static_cast<double>(deviceCatalog.size());
    // The catalogs are globals that outlast this function, so they are emptied while app and
    // context still exist. Then the app goes before the context it was built on, and gApp is
    // cleared so that nothing reaches the destroyed app through it.
    deviceCatalog.clear();
    shipCatalog.clear();
    mapList.clear();
    app.Reset();
    context.Reset();
    gApp = nullptr;
}
BENCHMARK(BM_LoadAllDefinitions)->Unit(benchmark::kMillisecond);

// The map is built before the loop, so just the saving is timed; each round overwrites the same
// file.
void BM_MapSave(benchmark::State& state)
{
    const std::string dir = MakeTempDir();
    const MapData map = LargeMap();
    for (auto _ : state)
        benchmark::DoNotOptimize(map.Save(dir + "/map.xml"));
    // Must come before the directory is removed, as file_size throws for a missing file.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(dir + "/map.xml"));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MapSave)->Unit(benchmark::kMillisecond);

void BM_MapLoad(benchmark::State& state)
{
    const std::string dir = MakeTempDir();
    LargeMap().Save(dir + "/map.xml");
    size_t objects = 0;
    for (auto _ : state)
    {
        // Created inside the loop, so each round starts empty and the time includes freeing the
        // objects again.
        MapData map;
        map.Load(dir + "/map.xml");
        objects = map.objects.size();
        benchmark::DoNotOptimize(objects);
    }
    state.counters["objects"] = static_cast<double>(objects);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MapLoad)->Unit(benchmark::kMillisecond);

}
