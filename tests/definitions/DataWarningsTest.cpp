/*
 * Loads broken and sound data files and checks the warning lines that the loaders leave in the
 * application's log. The fixture builds a Brimlok on a new context and registers a scratch folder
 * as a resource folder; a test writes a file there, loads it and asks Warnings() for what was
 * logged since the previous call. A table drives most loaders through one function type, while
 * engine templates, the limit on map groups and the shipped data have tests of their own.
 * Settings, catalogues and the map list are globals, so TearDown resets them for the next test.
 */
#include "app/Brimlok.h"
#include "app/GameSettings.h"
#include "definitions/DeviceDefs.h"
#include "definitions/EngineDefs.h"
#include "definitions/MapData.h"
#include "definitions/ObjectDefs.h"
#include "definitions/ShipDefs.h"

#include "engine/core/Context.h"
#include "engine/io/Log.h"
#include "engine/resource/ResourceCache.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Urho3D;

namespace
{

/// A real application object for its log and resource cache; the log is kept quiet and read back.
class DataWarningsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context = new Context();
        app = new Brimlok(context);
        log = app->GetSubsystem<Log>();
        ASSERT_NE(nullptr, log);
        // Quiet keeps the lines off the console; Warnings() still finds them among the recent
        // messages.
        log->SetQuiet(true);
        // LoadEngineDefs takes a resource name instead of a full path, so the scratch folder has
        // to be known to the cache.
        app->GetSubsystem<ResourceCache>()->AddResourceDir(String(dir.Path()));
        gameSettings = GameSettings();
    }
    void TearDown() override
    {
        // The application is released before the context it was built on. After this, `log` must
        // not be used.
        app.Reset();
        context.Reset();
        gApp = nullptr;
        deviceCatalog.clear();
        shipCatalog.clear();
        mapList.clear();
        gameSettings = GameSettings();
    }

    /// The warning lines logged since the last call.
    std::vector<std::string> Warnings()
    {
        std::vector<std::string> lines;
        const auto recent = log->GetRecentMessages();
        // Starts behind the messages already handed out. The first call starts at 0, so a warning
        // logged during SetUp counts too.
        for (std::size_t i = seen; i < recent.size(); ++i)
        {
            if (recent[i].first == LOG_WARNING)
                lines.push_back(recent[i].second.Std());
        }
        // Counts messages of all levels, not just warnings, because it is an index into the log's
        // whole list.
        seen = recent.size();
        return lines;
    }

    TempDir dir;
    SharedPtr<Context> context;
    SharedPtr<Brimlok> app;
    // Borrowed from the application's subsystems; not owned here.
    Log* log = nullptr;
    std::size_t seen = 0;
};

using Loader = std::function<void(const std::string& path, Brimlok& app)>;

// These adapters give loaders with different parameters the one shape that the table calls. Those
// that leave the application unnamed fill globals instead.
void LoadObjects(const std::string& path, Brimlok& app)
{
    LoadObjectDefs(path, app.objectDefs, app.objectDefIndex);
}
void LoadDevices(const std::string& path, Brimlok&) { LoadDeviceDefs(path); }
void LoadShips(const std::string& path, Brimlok&) { LoadShipDefs(path); }
void LoadMaps(const std::string& path, Brimlok&) { LoadMapList(path); }
void LoadSettingsFile(const std::string& path, Brimlok&) { LoadSettings(path); }
// The map is thrown away and the result of Load ignored, since the table looks at the warnings
// alone.
void LoadMap(const std::string& path, Brimlok&)
{
    MapData map;
    map.Load(path);
}

}

// Entry numbers start at 1 and skip XML comments: in the bad-number row a comment and object "a"
// come first, yet "b" is entry 2. Objects, lights and unknown elements share one count, and a
// nested field is named by its path, as in "device/reload". In the settings, a bad number ends the
// reading with one line, whereas values out of range or of the wrong kind are left out one by one.
TEST_F(DataWarningsTest, EachUnreadableFileAndSkippedEntryGivesOneLineNamingIt)
{
    const struct
    {
        const char* what;
        Loader load;
        // Null means that no file is written, so the loader gets a path that does not exist.
        const char* text;
        // One fragment for each expected line, in logging order; an empty list demands silence.
        std::vector<const char*> lines;
    } cases[] = {
        {"no file", LoadObjects, nullptr, {"cannot be read"}},
        {"not XML", LoadDevices, "<devices><device>", {"cannot be read"}},
        {"wrong top element", LoadShips, "<Ships><ship><id>a</id></ship></Ships>", {"no top element \"ships\""}},
        {"object with a bad number", LoadObjects,
            "<objects><!-- c --><object><id>a</id></object><object><id>b</id><hp>lots</hp></object></objects>",
            {"entry 2 <object> \"b\" skipped: \"hp\" is not a number: \"lots\""}},
        {"object device with a bad reload", LoadObjects,
            "<objects><object><id>a</id><device><id>g</id><reload>x</reload></device></object></objects>",
            {"entry 1 <object> \"a\" skipped: \"device/reload\" is not a number"}},
        {"device ammo with a bad speed", LoadDevices,
            "<devices><device><id>g</id><ammo><id>s</id><vel>?</vel></ammo></device><device><id>h</id></device></devices>",
            {"entry 1 <device> \"g\" skipped: \"ammo/vel\" is not a number"}},
        {"map list entry without id", LoadMaps, "<maps><map><id>m.xml</id></map><map><name>x</name></map></maps>",
            {"entry 2 <map> skipped: it has no \"id\""}},
        {"map list without maps", LoadMaps, "<maps></maps>", {"lists no map"}},
        {"settings: a bad number ends the reading", LoadSettingsFile,
            "<settings><maxFPS>30</maxFPS><sound_music>loud</sound_music><bloom>true</bloom></settings>",
            {"setting <sound_music> skipped: \"sound_music\" is not a number: \"loud\"; the settings after it are not read"}},
        {"settings: values left out", LoadSettingsFile,
            "<settings><sound_master>1.5</sound_master><fullscreen>yes</fullscreen><bloom0>-1</bloom0></settings>",
            {"setting <sound_master> skipped: \"1.5\" is outside 0 to 1",
                "setting <fullscreen> skipped: \"yes\" is neither true nor false",
                "setting <bloom0> skipped: \"-1\" is below 0"}},
        {"map entries", LoadMap,
            "<objects><object><id>a</id><way>w</way></object><object><pos>1 2 3</pos></object>"
            "<light><type>t</type></light><light><clr>0 0 0 1</clr></light><objct><id>b</id></objct>"
            "<object><id>c</id></object></objects>",
            {"entry 1 <object> \"a\" skipped: \"way\" is not a number: \"w\"", "entry 2 <object> skipped: it has no \"id\"",
                "entry 3 <light> skipped: \"type\" is not a number", "entry 4 <light> skipped: its colour",
                "entry 5 <objct> skipped"}},
        {"a well-formed file", LoadObjects, "<objects><object><id>a</id><hp>3</hp></object></objects>", {}},
    };
    // The rows share one application, so definitions pile up. The last row loads object "a"
    // although earlier rows did so too, and must still stay silent.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = c.text ? dir.Write("case.xml", c.text) : dir.File("missing.xml");
        c.load(path, *app);
        const std::vector<std::string> lines = Warnings();
        // The counts must agree before the loop below uses one index for both lists. A mismatch
        // ends the whole test, not just this row.
        ASSERT_EQ(c.lines.size(), lines.size()) << (lines.empty() ? std::string() : lines.front());
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_NE(std::string::npos, lines[i].find(path)) << lines[i];
            EXPECT_NE(std::string::npos, lines[i].find(c.lines[i])) << lines[i];
        }
        // In the row without a file there is nothing to delete; remove() then returns false and
        // does not throw.
        std::filesystem::remove(path);
    }
}

TEST_F(DataWarningsTest, EngineTemplatesNameTheirSkippedEntries)
{
    dir.Write("broken.xml",
        "<objects><object><model>m</model></object><object><id>t</id><mass>heavy</mass></object>"
        "<object><id>u</id></object></objects>");
    // Skipped entries do not make the load fail: of the three objects just "u" is kept, and the
    // result is still true.
    ASSERT_TRUE(LoadEngineDefs("broken.xml", app->engineDefs, app->engineDefIndex));
    EXPECT_EQ(1u, app->engineDefs.size());
    const std::vector<std::string> lines = Warnings();
    ASSERT_EQ(2u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("broken.xml: entry 1 <object> skipped: it has no \"id\"")) << lines[0];
    EXPECT_NE(std::string::npos, lines[1].find("broken.xml: entry 2 <object> \"t\" skipped: \"mass\" is not a number"))
        << lines[1];
}

// The limit is 32. The groups 33, 100000 and 2147483647 are read as 32 and make up the 3 in the
// warning; 32 itself passes uncounted, and -7 is kept as it stands.
TEST_F(DataWarningsTest, AMapGroupAboveTheFormationLimitIsCutWithOneLinePerMap)
{
    std::string text = "<objects>";
    for (const char* group : {"5", "32", "33", "100000", "2147483647", "-7"})
        text += std::string("<object><id>a</id><group>") + group + "</group></object>";
    text += "</objects>";
    const std::string path = dir.Write("map.xml", text);

    MapData map;
    ASSERT_TRUE(map.Load(path));
    std::vector<int> groups;
    for (const auto& object : map.objects)
        groups.push_back(object->group);
    EXPECT_EQ((std::vector<int>{5, 32, 32, 32, 32, -7}), groups);
    const std::vector<std::string> lines = Warnings();
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find(path + " gives 3 entries a group above 32; read as 32")) << lines[0];
}

TEST_F(DataWarningsTest, TheShippedGameDataGivesNoWarning)
{
    const std::string data = std::string(SOURCE_DIR) + "/Data/";
    // The engine templates below are found by name through the cache, the other files by full
    // path.
    app->GetSubsystem<ResourceCache>()->AddResourceDir(String(data));
    LoadSettings(data + "Game/settings.xml");
    LoadMapList(data + "Game/map/maps.xml");
    for (const char* name : {"adv", "unit", "boss"})
    {
        LoadEngineDefs((std::string("Game/engine/") + name + ".xml").c_str(), app->engineDefs, app->engineDefIndex);
        LoadObjectDefs(data + "Game/object/" + name + ".xml", app->objectDefs, app->objectDefIndex);
    }
    LoadDeviceDefs(data + "Game/ship/device.xml");
    LoadShipDefs(data + "Game/ship/ship.xml");
    // mapList was filled by LoadMapList above, so that call has to come first.
    for (const std::string& id : mapList)
    {
        MapData map;
        EXPECT_TRUE(map.Load(data + "Game/map/" + id)) << id;
    }
    // With an empty list the loop above would have checked nothing.
    EXPECT_FALSE(mapList.empty());
    // Covers all the loads above at once; comparing whole vectors prints the offending lines when
    // it fails.
    EXPECT_EQ(std::vector<std::string>(), Warnings());
}
