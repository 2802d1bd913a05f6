/*
 * Covers what a unit gets from its definition when constructed and what Spawn adds afterwards.
 * Construction alone sets flags, life and devices; Spawn then creates the node and the nested
 * children, each with a node of its own in the scene. The remaining cases check that ids without a
 * template are refused, that self-nesting ends, and that the setters leave the material alone.
 * Device timing is random and is checked by replaying the generator from the same seed.
 */
#include "UnitsFixture.h"

using namespace Urho3D;

namespace
{

using UnitTest = UnitsTest::UnitsTest;

}

TEST_F(UnitTest, DefinitionSetsFlagsLifeAndDevices)
{
    const struct
    {
        const char* id;
        int shipOrBoss;
        int isAmmo;
        float life;
    } cases[] = {{"ship01", 1, 0, 1.0f}, {"boss01", 1, 0, 10.0f}, {"shot01", 0, 1, 1.0f}, {"wall01", 0, 0, 1.0f},
        {"unknown", 0, 0, 1.0f}};
    for (const auto& c : cases)
    {
        // No Spawn here: the definition alone fills these fields, and an unknown id falls back to
        // no flags and life 1.
        Unit unit(context, c.id);
        EXPECT_EQ(c.shipOrBoss, unit.shipOrBoss) << c.id;
        EXPECT_EQ(c.isAmmo, unit.isAmmo) << c.id;
        EXPECT_EQ(c.life, unit.life) << c.id;
        EXPECT_EQ(nullptr, unit.GetNode());
    }

    // gunship: gun01 with reload 2..4, pos and ammovel; a second gun01 keeping the catalogue's
    // timing; and an entry the catalogue does not know.
    SetRandomSeed(7);
    Unit gunship(context, "gunship");
    // Two, not three: the entry missing from the catalogue is skipped without leaving an empty
    // slot.
    ASSERT_EQ(2u, gunship.devices.size());
    SetRandomSeed(7);
    Rand(); // the catalogue's activation draws period and countdown first
    Rand();
    // The third and fourth draws give the entry's own reload range, which overrides the first two.
    // A raw 0 gives 2 and 32767 gives 4; period and countdown are drawn separately and so usually
    // differ.
    const float period = static_cast<float>(Rand()) * 2.0f / 32767.0f + 2.0f;
    const float countdown = static_cast<float>(Rand()) * 2.0f / 32767.0f + 2.0f;
    Device& first = *gunship.devices[0];
    EXPECT_FLOAT_EQ(period, first.period);
    EXPECT_FLOAT_EQ(countdown, first.countdown);
    EXPECT_EQ(Vector3(1.0f, 0.0f, 0.0f), first.mountOffset);
    EXPECT_EQ(Vector3(1.0f, 0.0f, 0.0f), first.mountDir);
    EXPECT_TRUE(first.hasAmmoSpeed);
    EXPECT_EQ(7.0f, first.ammoSpeed);
    Device& second = *gunship.devices[1];
    EXPECT_EQ(1.0f, second.period) << "reload 1 in the catalogue";
    EXPECT_EQ(1.0f, second.countdown);
    EXPECT_FALSE(second.hasAmmoSpeed);
}

TEST_F(UnitTest, SpawnBuildsNodeAndChildGrid)
{
    std::unique_ptr<Unit> grid(new Unit(context, "grid01"));
    ASSERT_TRUE(grid->Spawn(world));
    ASSERT_NE(grid->GetNode(), nullptr);
    EXPECT_FALSE(grid->Spawn(world)) << "a unit keeps the node it has";

    // 3 x 2 grid, then one single child; (1, 0), (0, 3) and the unknown id give none.
    ASSERT_EQ(7u, grid->children.size());
    // Three columns 2 apart on x and two rows 5 apart on z, with z running fastest: index 3 is
    // column 1, row 1, at (2, 1, 5).
    const Vector3 grid6[] = {Vector3(0, 1, 0), Vector3(0, 1, 5), Vector3(2, 1, 0), Vector3(2, 1, 5), Vector3(4, 1, 0),
        Vector3(4, 1, 5)};
    for (unsigned i = 0; i < 6; ++i)
    {
        Unit* child = grid->children[i].get();
        EXPECT_EQ(grid6[i], child->parentOffset) << i;
        EXPECT_EQ(grid6[i], child->GetNode()->GetPosition()) << "the template's 9 9 9 is replaced";
        EXPECT_EQ(grid.get(), child->parent);
        // Because the node does not hang below the parent's node, it does not inherit that
        // transform; the unit keeps parentOffset to place it.
        EXPECT_EQ(world, child->GetNode()->GetParent()) << "a child's node hangs from the scene";
        EXPECT_EQ(child, Unit::FromNode(child->GetNode())) << "found through its node variable";
    }
    Unit* single = grid->children[6].get();
    EXPECT_EQ(Vector3::ZERO, single->parentOffset);
    EXPECT_TRUE(Quaternion(0.0f, 90.0f, 0.0f).Equals(single->GetNode()->GetRotation()));
    EXPECT_EQ(Vector3(2.0f, 2.0f, 2.0f), single->GetNode()->GetScale());

    // Deleting the parent takes every node along; the weak reference reads as none afterwards.
    WeakPtr<Node> childNode(grid->children[0]->GetNode());
    Node* bare = world->CreateChild("bare");
    // A Variant stores a RefCounted pointer as a weak reference, so this node does not keep the
    // child unit alive and FromNode reads null once it is deleted.
    bare->SetVar("U", Variant(static_cast<RefCounted*>(grid->children[0].get())));
    // Children belong to their parent unit, so this one reset also deletes their nodes, although
    // those are siblings in the scene.
    grid.reset();
    EXPECT_TRUE(childNode.Expired());
    EXPECT_EQ(0, UnitsNamed("grid01"));
    EXPECT_EQ(0, UnitsNamed("gridchild"));
    EXPECT_EQ(nullptr, Unit::FromNode(bare));
}

TEST_F(UnitTest, SpawnRefusals)
{
    EXPECT_EQ(nullptr, Make("")) << "empty id";
    // A definition is not enough to spawn, since the node is built from the template. The reverse
    // case below works and takes default values.
    EXPECT_EQ(nullptr, Make("cannon01")) << "a definition without a template";
    std::unique_ptr<Unit> bare = Make("fixed");
    ASSERT_NE(bare, nullptr) << "a template without a definition spawns with defaults";
    EXPECT_EQ(1.0f, bare->life);
}

TEST_F(UnitTest, SelfNestingDefinitionIsCutOff)
{
    std::unique_ptr<Unit> loop = Make("loop01");
    ASSERT_NE(loop, nullptr);
    int depth = 0;
    // Follows the single child chain until a unit has none. Eight levels below the root make the
    // nine nodes counted afterwards.
    for (Unit* unit = loop.get(); !unit->children.empty(); unit = unit->children[0].get())
    {
        ASSERT_EQ(1u, unit->children.size());
        ++depth;
    }
    EXPECT_EQ(8, depth);
    EXPECT_EQ(9, UnitsNamed("loop01"));
}

TEST_F(UnitTest, EditorSettersChangeOnlyTheField)
{
    std::unique_ptr<Unit> ship = Make("ship01");
    // Remembered to show that the setters neither swap the material nor write to it. Materials
    // from the cache are shared, so a write would recolour other nodes that use it.
    Material* before = ship->GetNode()->GetComponent<StaticModel>()->GetMaterial(0);
    // Held by value, so a later change to the material would show up in the comparison.
    const Variant diffuse = before->GetShaderParameter("MatDiffColor");
    ship->SetColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    ship->SetColor2(Color(0.0f, 1.0f, 0.0f, 1.0f));
    ship->SetLife(4.0f);
    ship->SetGroup(3);
    ship->SetWay(2);
    ship->SetRotateUse(true);
    ship->SetColorUse(true);
    ship->SetLifeUse(true);
    EXPECT_EQ(Color(1.0f, 0.0f, 0.0f, 1.0f), ship->color);
    EXPECT_EQ(Color(0.0f, 1.0f, 0.0f, 1.0f), ship->color2);
    EXPECT_EQ(4.0f, ship->life);
    EXPECT_EQ(3, ship->group);
    EXPECT_EQ(2, ship->way);
    EXPECT_TRUE(ship->rotateUse && ship->colorUse && ship->lifeUse);
    EXPECT_EQ(before, ship->GetNode()->GetComponent<StaticModel>()->GetMaterial(0));
    EXPECT_EQ(diffuse, before->GetShaderParameter("MatDiffColor"));
}
