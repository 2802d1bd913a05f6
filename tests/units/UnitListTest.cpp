/*
 * Exercises the list that owns the units of a battle, and the store that holds detached effect
 * units. Units are registered with a spawned node, marked dead or updated, and then a whole-list
 * pass such as Sweep or UpdateAll is run and the list, the score and the node index are compared.
 * Both passes can append units while they walk, and several cases check that such newcomers are
 * handled in the same pass. Nodes serve as lookup keys, so a unit needs a node before it can be
 * added.
 */
#include "UnitsFixture.h"

#include "battle/EffectList.h"
#include "battle/UnitList.h"

using namespace Urho3D;

namespace
{

using UnitListTest = UnitsTest::UnitsTest;

}

TEST_F(UnitListTest, SweepScoresReplacesAndCountsGroups)
{
    UnitList& units = battle->units;
    units.scoreChanged = false;
    Unit* wall = Register("wall01");
    Unit* ship = Register("ship01", Vector3(1.0f, 0.0f, 2.0f));
    Unit* dropper = Register("dropper", Vector3(3.0f, 0.0f, 4.0f));
    Unit* alive = Register("ship01");
    Unit* lost = Register("ship01", Vector3(0.0f, 0.0f, -25.0f));
    wall->dead = true;
    // Group -1 stands for no group; the check on count(-1) below confirms that the sweep makes no
    // entry for it.
    wall->group = -1;
    ship->dead = true;
    ship->group = 4;
    dropper->dead = true;
    dropper->group = 4;
    // Matches the two dead members, so the count reaches 0 and the position of the later one, the
    // dropper, is what remains.
    battle->groupCount[4] = 2;
    // At z -25 the unit is past the near edge, and the zero steps keep it there, so this update
    // only marks it as lost.
    lost->Update(0.0f, 0.0f, 5);
    ASSERT_TRUE(lost->dead);

    units.Sweep();

    EXPECT_EQ(10 + 10, units.score) << "two ships; the wall and the unit lost past the edge earn nothing";
    EXPECT_TRUE(units.scoreChanged);
    EXPECT_EQ(0, battle->groupCount[4]);
    EXPECT_EQ(Vector3(3.0f, 0.0f, 4.0f), battle->groupLastPos[4]) << "the last of the group to go";
    // count is used because indexing a map would itself create the entry whose absence is being
    // checked.
    EXPECT_EQ(0u, battle->groupCount.count(-1));
    ASSERT_EQ(2u, units.unitVector.size());
    EXPECT_EQ(alive, units.unitVector[0].get());
    // The replacement is appended behind the survivors, and the index has to grow and shrink
    // together with the vector.
    Unit* heir = units.unitVector[1].get();
    EXPECT_EQ("heir", heir->id);
    EXPECT_EQ(Vector3(0.0f, 0.0f, 25.0f), heir->GetNode()->GetPosition()) << "its own template's place";
    EXPECT_EQ(2u, units.nodeIndex.size());
    EXPECT_EQ(heir, units.Find(heir->GetNode()));
    EXPECT_EQ(0, UnitsNamed("wall01"));
    EXPECT_EQ(0, UnitsNamed("dropper"));

    // A dead wall alone changes neither the score nor its flag.
    units.scoreChanged = false;
    Register("wall01")->dead = true;
    units.Sweep();
    EXPECT_EQ(20, units.score);
    EXPECT_FALSE(units.scoreChanged);
}

TEST_F(UnitListTest, SuccessorGetsItsPartsUpdatedInTheSameSweep)
{
    // The boss dies; its successor (a boss with parts and a slab shield fitted before it had a
    // node) is appended and its empty shield dropped within the same walk.
    Unit* dying = Register("bossdrop");
    dying->dead = true;
    battle->units.Sweep();
    EXPECT_EQ(60, battle->units.score);
    // The dying boss is gone and only its successor is left, so index 0 is the newcomer.
    ASSERT_EQ(1u, battle->units.unitVector.size());
    Unit* successor = battle->units.unitVector[0].get();
    EXPECT_EQ("boss01", successor->id);
    for (const auto& device : successor->devices)
        EXPECT_NE("slabshield", device->deviceId) << "UpdateParts already ran on it";
}

TEST_F(UnitListTest, RegistryLookupsAndRefusals)
{
    UnitList& units = battle->units;
    Unit* ship = Register("ship01");
    std::unique_ptr<Unit> twin(new Unit(context, "ship01"));
    ASSERT_TRUE(twin->Spawn(world));
    // Taken before the unit is moved into Add, after which twin is empty. Once Remove has
    // succeeded the pointer is not used again.
    Node* twinNode = twin->GetNode();
    // The node is the key of the index, so a unit that has not been spawned cannot be registered.
    EXPECT_FALSE(units.Add(std::unique_ptr<Unit>(new Unit(context, "ship01")))) << "no node";
    EXPECT_EQ(nullptr, units.Find(nullptr));
    EXPECT_EQ(nullptr, units.Find(twinNode));
    EXPECT_FALSE(units.Remove(twinNode));
    EXPECT_TRUE(units.Add(std::move(twin)));
    EXPECT_TRUE(units.Remove(twinNode));
    EXPECT_EQ(ship, units.Find(ship->GetNode()));

    battle->player = Make("player01");
    Node* playerNode = battle->player->GetNode();
    // The player is held by the battle and not by the vector, so the lookup has to consider it
    // separately.
    EXPECT_EQ(battle->player.get(), units.Find(playerNode)) << "found, though never registered";
    battle->ResetUnits();
    EXPECT_EQ(nullptr, units.Find(playerNode));
    EXPECT_TRUE(units.unitVector.empty());
}

TEST_F(UnitListTest, SortByDepth)
{
    Register("ship01", Vector3(0.0f, 0.0f, 30.0f));
    Register("ship01", Vector3(0.0f, 0.0f, 10.0f));
    Register("ship01", Vector3(0.0f, 0.0f, 20.0f));
    battle->units.SortByDepth();
    std::vector<float> order;
    for (const auto& unit : battle->units.unitVector)
        order.push_back(unit->GetNode()->GetPosition().z_);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((std::vector<float>{10.0f, 20.0f, 30.0f}), order);
}

TEST_F(UnitListTest, UpdateAllVisitsShotsFiredDuringTheWalk)
{
    Unit* gunner = Register("gunship");
    ASSERT_FALSE(gunner->devices.empty());
    // Both guns are due at once, so the first update fires them.
    for (auto& device : gunner->devices)
        device->countdown = 0.0f;
    battle->units.UpdateAll(0.1f, 0.1f, 0);
    ASSERT_GE(battle->units.unitVector.size(), 2u);
    // Read only after the walk, since appended shots can reallocate the vector. The gunner pointer
    // stays valid because the vector holds owning pointers, not the units themselves.
    Unit* shot = battle->units.unitVector[1].get();
    EXPECT_EQ("shot01", shot->id);
    // Fired from the mount at (1, 0, 0) toward +x at speed 7, then moved once in the same walk:
    // 0.1 s of flight and 0.1 s of the enemies' threefold drift.
    EXPECT_TRUE(Vector3(1.7f, 0.0f, -0.3f).Equals(shot->GetNode()->GetPosition(), 1e-5f))
        << shot->GetNode()->GetPosition().ToString().CString();
    EXPECT_EQ(3u, battle->units.unitVector.size()) << "one shot from each gun";
}

TEST_F(UnitListTest, EffectListKeepsAtMost42)
{
    EffectList& effects = battle->effects;
    std::vector<WeakPtr<Node>> nodes;
    for (int i = 0; i < 43; ++i)
    {
        std::unique_ptr<Unit> piece = Make("piece01");
        // Weak references can be asked whether the node is gone without touching a deleted one.
        // Which unit gives way is left open; only the number is checked.
        nodes.emplace_back(piece->GetNode());
        EXPECT_TRUE(effects.Add(std::move(piece)));
    }
    EXPECT_EQ(42u, effects.Size());
    int gone = 0;
    for (const WeakPtr<Node>& node : nodes)
        gone += node.Expired() ? 1 : 0;
    EXPECT_EQ(1, gone) << "one unit was deleted, its node with it";

    Node* held = effects.begin()->first;
    std::unique_ptr<Unit> same(new Unit(context, "piece01"));
    // Gives a second unit a node that is already a key. Adding it must fail and leave the size as
    // it was.
    same->SetDetachedNode(held);
    EXPECT_FALSE(effects.Add(std::move(same)));
    EXPECT_FALSE(effects.Add(nullptr));
    EXPECT_EQ(42u, effects.Size());
}
