/*
 * Checks the application object's defaults, the engine parameters it prepares and the shipped game
 * data it loads. The fixture builds a fresh application on its own context, and the tests call
 * Setup or Start by hand, without running the engine. Start fills tables held partly in the
 * application and partly in globals, so the globals are cleared before and after a test. The
 * consistency test loads the real Data folder and follows the references between definitions,
 * devices, ships and maps, so it fails when one of them names an id that is not defined.
 */
#include "app/Brimlok.h"
#include "app/GameSettings.h"
#include "definitions/DeviceDefs.h"
#include "definitions/MapData.h"
#include "definitions/ObjectDefs.h"
#include "definitions/ShipDefs.h"

#include "engine/core/Context.h"
#include "engine/engine/EngineDefs.h"
#include "engine/resource/ResourceCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace Urho3D;

namespace
{

class BrimlokDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Reset();
        context = new Context();
        app = new Brimlok(context);
    }
    void TearDown() override
    {
        // Released before the context it was built on. gApp still holds the old address at this
        // point, so it is set to null as well.
        app.Reset();
        context.Reset();
        gApp = nullptr;
        Reset();
    }
    static void Reset()
    {
        gameSettings = GameSettings();
        deviceCatalog.clear();
        shipCatalog.clear();
        mapList.clear();
    }

    // Start as the program runs it, against the game's own Data folder.
    void StartWithGameData()
    {
        // Both lines are needed: dataPath is joined directly to file names, hence its closing
        // slash, while the resource cache looks names up in its own folders.
        app->dataPath = SOURCE_DIR "/Data/";
        app->GetSubsystem<ResourceCache>()->AddResourceDir(SOURCE_DIR "/Data");
        app->Start();
    }

    SharedPtr<Context> context;
    SharedPtr<Brimlok> app;
};

}

TEST_F(BrimlokDataTest, ConstructorSetsFieldsAndGApp)
{
    EXPECT_EQ(app.Get(), gApp);
    EXPECT_EQ("Data/", app->GetDataPath());
    // Comparing addresses shows that the getter returns the field itself, not a copy.
    EXPECT_EQ(&app->dataPath, &app->GetDataPath());
    EXPECT_EQ(AppModeBattle, app->appMode);
    EXPECT_FALSE(app->touchEnabled);
    EXPECT_EQ(0, app->mouseMode);
    EXPECT_EQ(-1, app->screenJoystickIndex);
    EXPECT_EQ(-1, app->screenJoystickSettingsIndex);
    EXPECT_FALSE(app->paused);
    EXPECT_STREQ("Brimlok", app->GetTypeName().CString());
    EXPECT_STREQ("Base", Base::GetTypeNameStatic().CString());
    EXPECT_TRUE(app->GetTypeInfo()->IsTypeOf(Application::GetTypeStatic()));
}

TEST_F(BrimlokDataTest, SetupWithoutSettingsFile)
{
    // With no settings file to read, the values below are the built-in defaults.
    app->dataPath = "/nonexistent/";
    app->Setup();
    const VariantMap& p = app->GetEngineParameters();
    EXPECT_TRUE(p.at(EP_FULL_SCREEN).GetBool());
    EXPECT_EQ("Brimlok", p.at(EP_WINDOW_TITLE).GetString());
    EXPECT_TRUE(p.at(EP_LOG_NAME).GetString().EndsWith("Brimlok.log"));
    EXPECT_FALSE(p.at(EP_HEADLESS).GetBool());
    EXPECT_TRUE(p.at(EP_SOUND).GetBool());
    EXPECT_EQ(1024, p.at(EP_WINDOW_WIDTH).GetInt());
    EXPECT_EQ(768, p.at(EP_WINDOW_HEIGHT).GetInt());
    EXPECT_EQ(";../share/Resources;../share/Urho3D/Resources", p.at(EP_RESOURCE_PREFIX_PATHS).GetString());
    EXPECT_EQ(70, gameSettings.maxFPS);
}

TEST_F(BrimlokDataTest, SetupReadsTheSettingsFile)
{
    app->dataPath = SOURCE_DIR "/Data/";
    app->Setup();
    // Both values differ from the defaults, true and 70, which shows that the file was read.
    EXPECT_FALSE(app->GetEngineParameters().at(EP_FULL_SCREEN).GetBool());
    EXPECT_EQ(60, gameSettings.maxFPS);
}

TEST_F(BrimlokDataTest, StartWithoutDataLeavesTablesEmpty)
{
    app->dataPath = "/nonexistent/";
    app->Start();
    EXPECT_TRUE(app->engineDefs.empty());
    EXPECT_TRUE(app->objectDefs.empty());
    EXPECT_TRUE(deviceCatalog.empty());
    EXPECT_TRUE(shipCatalog.empty());
    EXPECT_TRUE(mapList.empty());
    EXPECT_EQ(nullptr, FindObjectDef("ship01"));
}

// The shipped data must hang together: every id that one file names exists in the file it names.
TEST_F(BrimlokDataTest, GameDataIsConsistent)
{
    StartWithGameData();
    ASSERT_FALSE(app->engineDefs.empty());
    ASSERT_FALSE(app->objectDefs.empty());
    ASSERT_FALSE(deviceCatalog.empty());
    ASSERT_EQ(3u, shipCatalog.size());
    ASSERT_FALSE(mapList.empty());
    // The index holds one position per id, so a repeated id would leave it smaller than the list.
    EXPECT_EQ(app->engineDefs.size(), app->engineDefIndex.size());
    EXPECT_EQ(app->objectDefs.size(), app->objectDefIndex.size());

    for (const char* ship : {"gunner", "rocketship", "lasership"})
    {
        const auto found = std::find_if(shipCatalog.begin(), shipCatalog.end(),
            [ship](const auto& def) { return def->id == ship; });
        EXPECT_NE(shipCatalog.end(), found) << ship;
    }
    // These ids must exist twice, as an object definition and as an engine template of the same
    // name.
    for (const char* id : {"ship01", "ship02", "ship03", "fen", "shield01", "plasmashield", "trace01", "piece01",
             "piece02", "expl01", "plasma02"})
    {
        EXPECT_NE(nullptr, FindObjectDef(id)) << id;
        EXPECT_EQ(1u, app->engineDefIndex.count(id)) << id;
    }
    for (const char* device : {"slabshield", "plasmashield", "bgun"})
        EXPECT_NE(nullptr, FindDeviceDef(device)) << device;

    for (const auto& def : app->objectDefs)
    {
        EXPECT_FALSE(def->id.empty());
        EXPECT_EQ(1u, app->engineDefIndex.count(def->id)) << "template of " << def->id;
        for (const DeviceDef& device : def->deviceDefs)
            EXPECT_NE(nullptr, FindDeviceDef(device.id)) << def->id << " fits " << device.id;
        for (const auto& child : def->childDefs)
            EXPECT_NE(nullptr, FindObjectDef(child->id)) << def->id << " holds " << child->id;
        // An empty next refers to nothing, so there is no id to look up.
        if (!def->next.empty())
        {
            EXPECT_NE(nullptr, FindObjectDef(def->next)) << def->id << " becomes " << def->next;
        }
    }
    for (const auto& device : deviceCatalog)
        for (const AmmoDef& ammo : device->ammoDefs)
            EXPECT_NE(nullptr, FindObjectDef(ammo.id)) << device->id << " fires " << ammo.id;

    // These four words pass without a device; anything else a ship offers must be a device id.
    const std::set<std::string> pickUps = {"repair", "speed", "ammo", "battery"};
    for (const auto& ship : shipCatalog)
        for (const std::string& item : ship->fen)
            EXPECT_TRUE(pickUps.count(item) || FindDeviceDef(item)) << ship->id << " offers " << item;

    for (const std::string& mapId : mapList)
    {
        // A new MapData for each map, since Load appends to what is already there.
        MapData map;
        ASSERT_TRUE(map.Load(app->dataPath + "Game/map/" + mapId)) << mapId;
        for (const auto& object : map.objects)
            EXPECT_NE(nullptr, FindObjectDef(object->id)) << mapId << " places " << object->id;
    }
}
