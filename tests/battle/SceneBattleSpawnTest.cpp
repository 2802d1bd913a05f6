/*
 * Checks how the entries of a map become units: when each is due, how a formation is laid out and
 * counted, how a boss holds back the rest, and when the stage end begins. The tests fill a map by
 * hand and then call SpawnMapObjects for that step alone, or UpdateBattle for a whole frame with
 * its countdowns and the sweep of dead units. Formations are tied to their units by a serial,
 * under which the scene keeps the number left and the last position for the item drop.
 */
#include "BattleFixture.h"

#include "engine/scene/Scene.h"

#include <cmath>

using namespace Urho3D;

namespace
{

// The defaults describe a lone object: group -1 makes no formation. The caller owns the entry
// until Add moves it into the map.
std::unique_ptr<MapObject> Entry(const char* id, float z, int group = -1, int way = 0, float x = 0.0f)
{
    auto entry = std::make_unique<MapObject>();
    entry->id = id;
    entry->pos = Vector3(x, 0.0f, z);
    entry->group = group;
    entry->way = way;
    return entry;
}

}

class BattleSpawnTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Scene().CreateScene());
        Scene().mapData = std::make_unique<MapData>();
    }

    void Add(std::unique_ptr<MapObject> entry) { Scene().mapData->objects.push_back(std::move(entry)); }

    // The pointers are borrowed and in list order, which the formation test relies on; they go
    // stale once a unit is swept.
    std::vector<Unit*> Units()
    {
        std::vector<Unit*> result;
        for (const std::unique_ptr<Unit>& unit : Scene().units.unitVector)
            result.push_back(unit.get());
        return result;
    }
};

TEST_F(BattleSpawnTest, EntriesAreDueWhenTheScrollPassesThem)
{
    SceneBattle& scene = Scene();
    Add(Entry("tenemy", -1.0f));
    Add(Entry("tenemy", 0.0f));
    Add(Entry("tenemy", 90.0f));

    // A negative z is due in the first frame, z 0 only once battle time has grown.
    scene.UpdateBattle(0.5f);
    EXPECT_EQ(1u, scene.units.unitVector.size());
    EXPECT_EQ(1, scene.mapData->nextObject);
    scene.UpdateBattle(0.5f);
    EXPECT_EQ(2u, scene.units.unitVector.size());

    // The scroll covers 4.5 units a second, so at 20 s it stands at exactly 90. An entry at that z
    // is not yet due, since the scroll has to be past it, and a thousandth of a second later it
    // is.
    scene.battleTime = 20.0f;
    scene.SpawnMapObjects();
    EXPECT_EQ(2, scene.mapData->nextObject);
    scene.battleTime = 20.001f;
    scene.SpawnMapObjects();
    EXPECT_EQ(3, scene.mapData->nextObject);
    // Every map object comes in at z 45, whatever its entry's z.
    EXPECT_FLOAT_EQ(45.0f, Units().back()->GetNode()->GetPosition().z_);

    // The last entry spawned starts the stage end once.
    EXPECT_FLOAT_EQ(5.0f, scene.stageEndTimer);
    scene.stageEndTimer = 2.0f;
    scene.SpawnMapObjects();
    EXPECT_FLOAT_EQ(2.0f, scene.stageEndTimer);
}

TEST_F(BattleSpawnTest, TheStageEndsFiveSecondsAfterTheLastEntryWhateverTheStep)
{
    // Steps that divide 5 s exactly bring the countdown to 0 itself, not below it.
    for (float dt : {0.25f, 0.125f, 1.0f / 64.0f, 0.02f})
    {
        SCOPED_TRACE(dt);
        SceneBattle& scene = Scene();
        scene.mapData = std::make_unique<MapData>();
        Add(Entry("tenemy", -1.0f));
        // That is 20 frames at 0.25 s and 250 at 0.02 s. The entry spawns in the first frame,
        // which already takes its step off the 5 s, so after one frame fewer than this a single
        // step is left. The second of the two frames after the loop allows for rounding.
        const int frames = static_cast<int>(std::lround(5.0 / dt));
        for (int i = 0; i < frames - 1; ++i)
            scene.UpdateBattle(dt);
        ASSERT_NE(nullptr, scene.mapData) << "not before five seconds";
        EXPECT_GT(scene.stageEndTimer, 0.0f);
        scene.UpdateBattle(dt);
        scene.UpdateBattle(dt);
        EXPECT_EQ(nullptr, scene.mapData) << "the stage has ended";
        EXPECT_EQ(GameStateEndDialog, scene.gameState);
        EXPECT_FLOAT_EQ(0.0f, scene.stageEndTimer);
        scene.SetState(GameStateIntro);
    }
}

TEST_F(BattleSpawnTest, AHandEditedFormationOfAHundredThousandBringsThirtyTwoUnits)
{
    SceneBattle& scene = Scene();
    scene.mapData = std::make_unique<MapData>();
    ASSERT_TRUE(scene.mapData->Load(std::string(TEST_DATA_DIR) + "/battle/Game/map/huge.xml"));
    scene.UpdateBattle(0.02f);
    EXPECT_EQ(1, scene.mapData->nextObject);
    // The count kept for the formation has to be capped along with the units. If it held the
    // number from the file, it could never come down to 0 and the item would never drop.
    EXPECT_EQ(static_cast<std::size_t>(MAX_MAP_GROUP), scene.units.unitVector.size());
    ASSERT_EQ(1u, scene.groupCount.size());
    EXPECT_EQ(MAX_MAP_GROUP, scene.groupCount.begin()->second);
}

TEST_F(BattleSpawnTest, FormationsByWay)
{
    SceneBattle& scene = Scene();
    // Each entry takes one serial, grouped or not, so the four below get 7, 8, 9 and 10 and leave
    // 11.
    scene.groupSerial = 7;
    Add(Entry("tenemy", -1.0f, 3, 1, 0.0f));
    Add(Entry("twall", -1.0f, 0, 0, 2.0f));
    Add(Entry("tenemy", -1.0f, 2, 2, 4.0f));
    Add(Entry("tenemy", -1.0f, 2, 5, -4.0f));
    scene.SpawnMapObjects();
    const std::vector<Unit*> units = Units();
    ASSERT_EQ(8u, units.size());

    struct Expected
    {
        Vector3 position;
        float patrolMinX;
        float patrolMaxX;
        float patrolSpeed;
        Vector3 velocity;
        int group;
    };
    // Way 1 puts its three units at x offsets 0, 5 and -3, the third 5 further back, with one
    // patrol range for all. Way 2 sets them 5 apart in a row, each patrolling 3 to either side of
    // its own x: 4 gives 1 to 7, and 9 gives 6 to 12. Way 5 puts the second unit 5 across and 3
    // back.
    const Expected expected[] = {
        {Vector3(0, 0, 45), -10, 10, -9, Vector3(0, 0, -0.5f), 7},
        {Vector3(5, 0, 45), -10, 10, 9, Vector3(0, 0, -0.5f), 7},
        {Vector3(-3, 0, 50), -10, 10, -9, Vector3(0, 0, -0.5f), 7},
        {Vector3(2, 0, 45), 0, 0, 0, Vector3::ZERO, -1},
        {Vector3(4, 0, 45), 1, 7, 9, Vector3(0, 0, -1), 9},
        {Vector3(9, 0, 45), 6, 12, 9, Vector3(0, 0, -1), 9},
        {Vector3(-4, 0, 45), -15, 15, -9, Vector3(0, 0, -1.5f), 10},
        {Vector3(1, 0, 48), -15, 15, -9, Vector3(0, 0, -1.5f), 10},
    };
    for (unsigned i = 0; i < units.size(); ++i)
    {
        const Expected& e = expected[i];
        EXPECT_EQ(e.position, units[i]->GetNode()->GetPosition()) << i;
        EXPECT_FLOAT_EQ(e.patrolMinX, units[i]->patrolMinX) << i;
        EXPECT_FLOAT_EQ(e.patrolMaxX, units[i]->patrolMaxX) << i;
        EXPECT_FLOAT_EQ(e.patrolSpeed, units[i]->patrolSpeed) << i;
        EXPECT_EQ(e.velocity, units[i]->velocity) << i;
        EXPECT_EQ(e.group, units[i]->group) << i;
    }
    // The ungrouped wall used serial 8 without entering the counts.
    EXPECT_EQ(11, scene.groupSerial);
    EXPECT_EQ(3, scene.groupCount[7]);
    // Asked with count, because operator[] would itself add the serial it looks for.
    EXPECT_EQ(0u, scene.groupCount.count(8));
    EXPECT_EQ(2, scene.groupCount[9]);
    // Ships face down the battlefield.
    const Vector3 forward = units[0]->GetNode()->GetRotation() * Vector3::FORWARD;
    EXPECT_NEAR(-1.0f, forward.z_, 1e-4f);
}

TEST_F(BattleSpawnTest, MapEntryLooksAndUnknownObjects)
{
    SceneBattle& scene = Scene();
    auto entry = Entry("tenemy", -1.0f);
    entry->hasRot = true;
    entry->rot = Vector3(0, 90, 0);
    entry->scale = Vector3(2, 2, 2);
    entry->life = 7.0f;
    Add(std::move(entry));
    auto wall = Entry("twall", -1.0f);
    wall->hasRot = true;
    wall->rot = Vector3(0, 90, 0);
    // A zero scale stands for none given, so the wall below keeps scale 1 instead of vanishing.
    // Its life of 5 likewise does not come from the entry.
    wall->scale = Vector3::ZERO;
    Add(std::move(wall));
    Add(Entry("nosuchobject", -1.0f, 3));
    scene.SpawnMapObjects();
    const std::vector<Unit*> units = Units();
    ASSERT_EQ(2u, units.size());
    EXPECT_EQ(Vector3(2, 2, 2), units[0]->GetNode()->GetScale());
    EXPECT_FLOAT_EQ(7.0f, units[0]->life);
    EXPECT_EQ(Vector3::ONE, units[1]->GetNode()->GetScale());
    EXPECT_FLOAT_EQ(5.0f, units[1]->life);
    const Vector3 side = units[1]->GetNode()->GetRotation() * Vector3::FORWARD;
    EXPECT_NEAR(1.0f, side.x_, 1e-4f);
    // A formation whose units all failed never counts and drops nothing.
    EXPECT_TRUE(scene.groupCount.empty());
    // The unknown object is passed over like a spawned one, so a bad entry cannot hold up the map.
    EXPECT_EQ(3, scene.mapData->nextObject);
}

TEST_F(BattleSpawnTest, ABossStopsTheRestUntilItIsGone)
{
    SceneBattle& scene = Scene();
    Add(Entry("tboss", -1.0f));
    Add(Entry("tenemy", -1.0f));
    Add(Entry("tenemy", -1.0f));
    scene.SpawnMapObjects();
    ASSERT_EQ(1u, scene.units.unitVector.size());
    Unit* boss = scene.units.unitVector[0].get();
    EXPECT_EQ(boss, scene.activeBoss);
    EXPECT_FLOAT_EQ(6.0f, scene.bossArrivalTimer);
    EXPECT_FLOAT_EQ(0.0f, scene.stageEndTimer);

    // While the boss is active nothing more spawns and the sky stands still.
    const Quaternion sky = scene.skyNode->GetRotation();
    // Ends the arrival at once, so the frames below belong to the fight itself.
    scene.bossArrivalTimer = 0.0f;
    scene.UpdateBattle(0.1f);
    EXPECT_EQ(1u, scene.units.unitVector.size());
    EXPECT_EQ(sky, scene.skyNode->GetRotation());

    // Destroyed in the boss fight: forgotten at once, swept in the next frame, then the rest come.
    boss->life = 0.0f;
    scene.UpdateBattle(0.1f);
    EXPECT_EQ(nullptr, scene.activeBoss);
    EXPECT_EQ(1u, scene.units.unitVector.size());
    // This frame sweeps the boss before it spawns, so the list holds just the two enemies. The
    // last of them starts the stage end at 5 s and the same frame takes off its 0.1 s, which
    // leaves 4.9.
    scene.UpdateBattle(0.1f);
    EXPECT_EQ(2u, scene.units.unitVector.size());
    EXPECT_NEAR(4.9f, scene.stageEndTimer, 1e-5f);
}

TEST_F(BattleSpawnTest, ABossRemovedBeforeItDiesIsForgotten)
{
    SceneBattle& scene = Scene();
    Add(Entry("tboss", -1.0f));
    scene.SpawnMapObjects();
    ASSERT_NE(nullptr, scene.activeBoss);
    // Removed by a stage clear while arriving: nothing reads the deleted unit afterwards.
    scene.units.Clear();
    scene.UpdateBattle(0.1f);
    EXPECT_EQ(nullptr, scene.activeBoss);
}

TEST_F(BattleSpawnTest, AWipedOutFormationDropsItsItem)
{
    SceneBattle& scene = Scene();
    scene.groupCount[4] = 0;
    scene.groupLastPos[4] = Vector3(11.0f, 0.0f, 20.0f);
    // A count below 0 is treated as wiped out too. No last position is stored for this one, so its
    // item is placed from the origin, at z 0 + 3.
    scene.groupCount[5] = -1;
    scene.groupCount[6] = 2;
    scene.DropGroupItems();
    const std::vector<Unit*> units = Units();
    ASSERT_EQ(2u, units.size());
    std::vector<Vector3> positions;
    for (Unit* item : units)
    {
        EXPECT_EQ("fen", item->id);
        EXPECT_EQ(Vector3(0, 0, 0.5f), item->velocity);
        EXPECT_EQ(Vector3(0, 1, 0), item->spin);
        positions.push_back(item->GetNode()->GetPosition());
    }
    // The item's x is the last x divided by 1.1, here 11 / 1.1 = 10, which pulls it towards the
    // middle; z goes 3 further back, 20 + 3 = 23.
    const Vector3 pulled(10.0f, 0.0f, 23.0f);
    EXPECT_TRUE(positions[0] == pulled || positions[1] == pulled);
    EXPECT_TRUE(positions[0] == Vector3(0, 0, 3) || positions[1] == Vector3(0, 0, 3));
    EXPECT_EQ(1u, scene.groupCount.size());
    EXPECT_EQ(2, scene.groupCount[6]);
    EXPECT_TRUE(scene.groupLastPos.empty());
}

TEST_F(BattleSpawnTest, TheLastDeadUnitOfAFormationDropsInTheSameFrame)
{
    SceneBattle& scene = Scene();
    Add(Entry("tenemy", -1.0f, 1, 0, 11.0f));
    // Never due in this test, but while it waits the map still has entries, so the stage end does
    // not start.
    Add(Entry("twall", 1000.0f));
    scene.UpdateBattle(0.1f);
    ASSERT_EQ(1u, scene.units.unitVector.size());
    Unit* enemy = scene.units.unitVector[0].get();
    // Without drift and patrol the enemy stays where it is, so the position read below is also the
    // one the sweep records.
    enemy->velocity = Vector3::ZERO;
    enemy->patrolSpeed = 0.0f;
    const Vector3 last = enemy->GetNode()->GetPosition();
    enemy->dead = true;
    scene.UpdateBattle(0.1f);
    ASSERT_EQ(1u, scene.units.unitVector.size());
    Unit* item = scene.units.unitVector[0].get();
    EXPECT_EQ("fen", item->id);
    const Vector3 at = item->GetNode()->GetPosition();
    EXPECT_NEAR(last.x_ / 1.1f, at.x_, 1e-4f);
    EXPECT_NEAR(last.z_ + 3.0f, at.z_, 1e-4f);
}

TEST_F(BattleSpawnTest, NoMapSpawnsNothing)
{
    SceneBattle& scene = Scene();
    scene.mapData.reset();
    scene.battleTime = 100.0f;
    scene.SpawnMapObjects();
    EXPECT_TRUE(scene.units.unitVector.empty());
    // Having no map is not the same as having spawned the last entry, so no countdown may start.
    EXPECT_FLOAT_EQ(0.0f, scene.stageEndTimer);
}
