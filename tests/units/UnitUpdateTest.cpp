/*
 * Drives single units through Update, UpdateParts, TakeDamage and StartEmitter and compares the
 * state they leave. Update takes the unit's own time step, the world's time step and a movement
 * mode; the cases cover movement, patrol, the field's edges, lifetime, debris and fading.
 * UpdateParts removes dead children and spent devices, and on a boss whose last child is gone it
 * starts the second phase. Many cases use mode 3, which does not move a unit with no patrol speed,
 * so that other effects can be seen alone.
 */
#include "UnitsFixture.h"

#include "engine/graphics/ParticleEmitter.h"

using namespace Urho3D;

namespace
{

using UnitUpdateTest = UnitsTest::UnitsTest;

}

TEST_F(UnitUpdateTest, MovementByModeClockAndType)
{
    // One update with the unit's own clock at 0.1 s and the world's at 0.5 s, velocity (1, 0, 0) and
    // acceleration (2, 0, 0); the drift of an enemy is 3 per second along -z.
    const float own = 0.1f;
    // The two steps differ on purpose, so a result shows which clock was used. With 0.1 the speed
    // becomes 1.2 and the unit moves 0.12; with 0.5 it becomes 2 and the unit moves 1.
    const float wld = 0.5f;
    const struct
    {
        bool child;
        const char* type;
        int moveMode;
        // Step used for both acceleration and movement; 0 means that the mode leaves the velocity
        // alone.
        float velocityStep;
        // Chosen apart from the velocity step: an enemy ship in mode 0 flies by the world's step
        // but drifts by its own, ending at (6, 0, 4.7).
        float driftStep;
        // In these rows children turn in any mode and other units only in mode 0.
        bool spins;
    } cases[] = {
        {true, "ship", 0, own, 0.0f, true},
        {true, "trace", 2, own, 0.0f, true},
        {true, "cannon", 1, wld, 0.0f, true},
        {true, "wall", 7, wld, 0.0f, true},
        {false, "cannon", 0, wld, own, true},
        {false, "ship", 0, wld, own, true},
        {false, "ship", 1, own, own, false},
        {false, "ammo", 1, own, own, false},
        {false, "trace", 1, wld, wld, false},
        {false, "trace", 2, own, 0.0f, false},
        {false, "ammo", 2, own, 0.0f, false},
        {false, "cannon", 2, wld, 0.0f, false},
        {false, "ship", 3, 0.0f, 0.0f, false},
        {false, "ship", -1, 0.0f, 0.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " mode " + std::to_string(c.moveMode) + (c.child ? " child" : ""));
        // Declared before the unit so that it is destroyed after it, as a child row makes the unit
        // point at this one.
        std::unique_ptr<Unit> holder = Make("piece01", Vector3(10.0f, 0.0f, 0.0f));
        std::unique_ptr<Unit> unit = Make("piece01", Vector3(5.0f, 0.0f, 5.0f));
        // One plain template serves every row and only the type string is changed, so differences
        // come from type and mode.
        unit->type = c.type;
        unit->velocity = Vector3(1.0f, 0.0f, 0.0f);
        unit->acceleration = Vector3(2.0f, 0.0f, 0.0f);
        unit->spin = Vector3(0.0f, 90.0f, 0.0f);
        if (c.child)
        {
            unit->parent = holder.get();
            unit->parentOffset = Vector3(1.0f, 0.0f, 0.0f);
        }
        unit->Update(own, wld, c.moveMode);

        // Velocity is advanced before the position, so the move below already uses the new speed.
        const float speed = c.moveMode == 3 || c.moveMode == -1 ? 1.0f : 1.0f + 2.0f * c.velocityStep;
        EXPECT_FLOAT_EQ(speed, unit->velocity.x_);
        const Vector3 moved(speed * c.velocityStep, 0.0f, -3.0f * c.driftStep);
        // A child is placed anew from its parent plus the offset, 10 + 1, and its own starting
        // point (5, 0, 5) is discarded.
        const Vector3 expected = c.child ? Vector3(11.0f, 0.0f, 0.0f) + moved : Vector3(5.0f, 0.0f, 5.0f) + moved;
        EXPECT_TRUE(expected.Equals(unit->GetNode()->GetPosition(), 1e-5f))
            << unit->GetNode()->GetPosition().ToString().CString();
        const Quaternion turned = c.spins ? Quaternion(0.0f, 90.0f, 0.0f) : Quaternion::IDENTITY;
        EXPECT_TRUE(turned.Equals(unit->GetNode()->GetRotation()));
    }
}

TEST_F(UnitUpdateTest, PlayerDriftsOnceAndSpinIsPerCall)
{
    std::unique_ptr<Unit> player = Make("player01");
    player->autoFire = false;
    player->spin = Vector3(0.0f, 90.0f, 0.0f);
    player->Update(0.001f, 0.001f, 0);
    player->Update(0.001f, 0.001f, 0);
    // Two steps of 0.001 at 1 per second. The enemies' drift of 3 would give -0.006, and a drift
    // applied twice per update -0.004.
    EXPECT_TRUE(Vector3(0.0f, 0.0f, -0.002f).Equals(player->GetNode()->GetPosition(), 1e-6f));
    EXPECT_TRUE(Quaternion(0.0f, 180.0f, 0.0f).Equals(player->GetNode()->GetRotation()))
        << "a quarter turn per call at any step";
}

TEST_F(UnitUpdateTest, PatrolTurnsWhereItOvershot)
{
    std::unique_ptr<Unit> ship = Make("ship01", Vector3(8.9f, 0.0f, 0.0f));
    ship->patrolMinX = -9.0f;
    ship->patrolMaxX = 9.0f;
    ship->patrolSpeed = 3.0f;
    ship->Update(0.1f, 0.1f, 3);
    // 8.9 plus 3 times 0.1 passes the limit of 9. The ship stays where it landed and only the
    // speed changes sign, so the next step brings it back to 8.9.
    EXPECT_FLOAT_EQ(9.2f, ship->GetNode()->GetPosition().x_) << "not clamped";
    EXPECT_EQ(-3.0f, ship->patrolSpeed);
    ship->Update(0.1f, 0.1f, 3);
    EXPECT_FLOAT_EQ(8.9f, ship->GetNode()->GetPosition().x_);
    EXPECT_EQ(-3.0f, ship->patrolSpeed);

    std::unique_ptr<Unit> still = Make("ship01", Vector3(20.0f, 0.0f, 0.0f));
    still->patrolMaxX = 9.0f;
    still->Update(0.1f, 0.1f, 3);
    EXPECT_EQ(20.0f, still->GetNode()->GetPosition().x_);
    // Negating zero gives -0.0, which compares equal to 0.0, so the sign change does not disturb
    // this check.
    EXPECT_EQ(0.0f, still->patrolSpeed) << "a zero speed below the minimum only flips its sign";

    std::unique_ptr<Unit> friendly = Make("ship01", Vector3(0.0f, 0.0f, 0.0f));
    friendly->team = TeamPlayer;
    friendly->patrolSpeed = 3.0f;
    friendly->Update(0.1f, 0.1f, 3);
    EXPECT_EQ(0.0f, friendly->GetNode()->GetPosition().x_) << "only enemy ships patrol";
}

// The limits themselves still count as inside: 31 on the far side for shots only, -20 on the near
// side and 40 to either side. Leaving at the near edge also clears the type, while leaving
// sideways keeps it; with both at once the type is cleared.
TEST_F(UnitUpdateTest, BattlefieldBounds)
{
    const struct
    {
        const char* id;
        Vector3 at;
        bool dead;
        const char* type;
    } cases[] = {
        {"shot01", Vector3(0.0f, 0.0f, 31.0f), false, "ammo"},
        {"shot01", Vector3(0.0f, 0.0f, 31.01f), true, "ammo"},
        {"ship01", Vector3(0.0f, 0.0f, 31.01f), false, "ship"},
        {"ship01", Vector3(0.0f, 0.0f, -20.0f), false, "ship"},
        {"ship01", Vector3(0.0f, 0.0f, -20.01f), true, ""},
        {"ship01", Vector3(40.0f, 0.0f, 0.0f), false, "ship"},
        {"ship01", Vector3(-40.01f, 0.0f, 0.0f), true, "ship"},
        {"shot01", Vector3(40.01f, 0.0f, -20.01f), true, ""},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<Unit> unit = Make(c.id, c.at);
        // Zero steps leave the unit where it was placed, so only the position test decides.
        unit->Update(0.0f, 0.0f, 3);
        EXPECT_EQ(c.dead, unit->dead) << c.id << " at " << c.at.ToString().CString();
        EXPECT_EQ(c.type, unit->type) << c.id << " at " << c.at.ToString().CString();
    }
}

TEST_F(UnitUpdateTest, WallBecomesDebrisThenDies)
{
    std::unique_ptr<Unit> wall = Make("wall01");
    wall->life = 0.0f;
    // Seeded directly before the update that turns the wall into debris, so its five draws are the
    // first of the stream.
    SetRandomSeed(31);
    wall->Update(0.0f, 0.0f, 3);
    SetRandomSeed(31);
    // Each draw covers -10 to 10. The velocity takes z and then x, with y fixed at 0 and not
    // drawn; the spin follows in the order z, y, x.
    const float vz = static_cast<float>(Rand()) * 20.0f / 32767.0f - 10.0f;
    const float vx = static_cast<float>(Rand()) * 20.0f / 32767.0f - 10.0f;
    const float sz = static_cast<float>(Rand()) * 20.0f / 32767.0f - 10.0f;
    const float sy = static_cast<float>(Rand()) * 20.0f / 32767.0f - 10.0f;
    const float sx = static_cast<float>(Rand()) * 20.0f / 32767.0f - 10.0f;
    EXPECT_EQ("trace", wall->type);
    EXPECT_FALSE(wall->dead);
    // The small life left to the debris keeps the life check from destroying it on the next
    // update; its lifetime ends it instead.
    EXPECT_FLOAT_EQ(0.1f, wall->life);
    EXPECT_EQ(3.0f, wall->lifetimeTotal);
    EXPECT_EQ(Vector3(vx, 0.0f, vz), wall->velocity);
    EXPECT_EQ(Vector3(sx, sy, sz), wall->spin);

    // 29 steps make 2.9 s, just short of the 3 s lifetime. Two more are taken afterwards because
    // thirty rounded tenths need not add up to exactly 3.
    for (int i = 0; i < 29; ++i)
        wall->Update(0.1f, 0.1f, 3);
    EXPECT_FALSE(wall->dead);
    wall->Update(0.1f, 0.1f, 3);
    wall->Update(0.1f, 0.1f, 3);
    EXPECT_TRUE(wall->dead);
}

TEST_F(UnitUpdateTest, LifetimeAndLife)
{
    std::unique_ptr<Unit> forever = Make("ship01");
    forever->Update(100.0f, 100.0f, 3);
    // A lifetime of -1 means unlimited: it is not counted down, whatever the step.
    EXPECT_EQ(-1.0f, forever->lifetime);
    EXPECT_FALSE(forever->dead);

    std::unique_ptr<Unit> brief = Make("ship01");
    brief->lifetime = 0.05f;
    brief->Update(0.1f, 0.1f, 3);
    EXPECT_TRUE(brief->dead);

    std::unique_ptr<Unit> spent = Make("ship01");
    spent->life = 0.0f;
    spent->Update(0.0f, 0.0f, 3);
    EXPECT_TRUE(spent->dead) << "life 0 is destroyed by the update";
}

TEST_F(UnitUpdateTest, FadingColoursByLifetimeUsed)
{
    const struct
    {
        // Share of the lifetime already used when the update begins. In the last row 0.5 of 2 s
        // remains, matching the diffuse alpha of 0.25; taken after the 0.2 s step it would be
        // 0.15.
        float f;
        Vector4 diffuse;
        Vector4 emissive;
    } cases[] = {
        {0.1f, Vector4(1.0f, 0.75f, 0.0f, 1.0f), Vector4(0.5f, 0.75f, 0.5f, 1.0f)},
        {0.35f, Vector4(0.5f, 0.25f, 0.0f, 1.0f), Vector4(0.5f, 0.25f, 0.5f, 1.0f)},
        {0.75f, Vector4(0.5f, 0.5f, 0.5f, 0.25f), Vector4(0.5f, 0.5f, 0.5f, 1.0f)},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<Unit> part = Make("expl01");
        auto* model = part->GetNode()->GetComponent<StaticModel>();
        // The update writes colours into the material, so the part needs its own copy; the cached
        // one is shared and would carry the change into the next row.
        model->SetMaterial(model->GetMaterial(0)->Clone());
        part->fading = true;
        part->lifetimeTotal = 2.0f;
        part->lifetime = 2.0f * (1.0f - c.f);
        part->Update(0.2f, 0.2f, 3);
        Material* material = model->GetMaterial(0);
        EXPECT_TRUE(c.diffuse.Equals(material->GetShaderParameter("MatDiffColor").GetVector4())) << c.f << " "
            << material->GetShaderParameter("MatDiffColor").ToString().CString();
        EXPECT_TRUE(c.emissive.Equals(material->GetShaderParameter("MatEmissiveColor").GetVector4())) << c.f;
        EXPECT_TRUE(Vector3(1.1f, 1.1f, 1.1f).Equals(part->GetNode()->GetScale())) << "grows 0.2 / 2 per axis";
    }

    std::unique_ptr<Unit> bare = Make("piece01");
    bare->fading = true;
    // Without a material the growth is still step over total lifetime, here 0.1 / 1.
    bare->lifetime = bare->lifetimeTotal = 1.0f;
    bare->Update(0.1f, 0.1f, 3);
    EXPECT_TRUE(Vector3(1.1f, 1.1f, 1.1f).Equals(bare->GetNode()->GetScale())) << "no material: only grows";
}

TEST_F(UnitUpdateTest, BossSecondPhaseOnce)
{
    std::unique_ptr<Unit> boss = Make("boss01");
    ASSERT_EQ(2u, boss->children.size());
    ASSERT_EQ(2u, boss->devices.size()) << "a gun and a shield fitted before the node existed";

    // Damage is ignored as long as a child exists; the same hit at the end of this test takes 5 of
    // the 10.
    boss->TakeDamage(5.0f, Vector3::ZERO);
    EXPECT_EQ(10.0f, boss->life) << "invulnerable while its parts stand";

    // A shield fitted before the boss had a node owns no pieces, so the first pass already treats
    // it as used up.
    boss->UpdateParts();
    ASSERT_EQ(1u, boss->devices.size()) << "the empty shield is dropped";
    EXPECT_EQ("gun01", boss->devices[0]->deviceId);

    boss->children[0]->dead = true;
    boss->UpdateParts();
    EXPECT_EQ(1u, boss->children.size());
    EXPECT_EQ(1u, boss->devices.size()) << "still the first phase";

    // Index 0 again: removing the first part moved the remaining one to the front.
    boss->children[0]->dead = true;
    boss->UpdateParts();
    EXPECT_TRUE(boss->children.empty());
    // The second phase replaces the devices instead of adding to them, since the first gun is no
    // longer among the four.
    ASSERT_EQ(4u, boss->devices.size());
    const Vector3 mounts[] = {Vector3(-3, 0, -3.5f), Vector3(1, 0, -4.5f), Vector3(1, 0, -4.5f), Vector3(3, 0, -3.5f)};
    for (unsigned i = 0; i < 4; ++i)
    {
        EXPECT_EQ("bgun", boss->devices[i]->deviceId);
        EXPECT_EQ(mounts[i], boss->devices[i]->mountOffset);
        // The guns take 5, 6, 7 and 8 as both period and countdown, so their first shots come one
        // after another.
        EXPECT_EQ(5.0f + static_cast<float>(i), boss->devices[i]->period);
        EXPECT_EQ(5.0f + static_cast<float>(i), boss->devices[i]->countdown);
    }
    EXPECT_EQ(-9.0f, boss->patrolMinX);
    EXPECT_EQ(9.0f, boss->patrolMaxX);
    EXPECT_EQ(3.0f, boss->patrolSpeed);
    EXPECT_EQ(Vector3(0.0f, 0.0f, 1.0f), boss->velocity);
    Node* node = boss->GetNode();
    // The wing names with a trailing underscore are gone and the plain names can be found, in
    // pairs mirrored on x.
    EXPECT_EQ(nullptr, node->GetChild("wing0r_"));
    EXPECT_EQ(nullptr, node->GetChild("wing1l_"));
    EXPECT_EQ(Vector3(1.5f, 0.0f, 0.0f), node->GetChild("wing0r")->GetPosition());
    EXPECT_EQ(Vector3(-1.5f, 0.0f, 0.0f), node->GetChild("wing0l")->GetPosition());
    EXPECT_EQ(Vector3(2.0f, 0.0f, 1.0f), node->GetChild("wing1r")->GetPosition());
    EXPECT_EQ(Vector3(-2.0f, 0.0f, 1.0f), node->GetChild("wing1l")->GetPosition());

    // The boss still has no children, so an empty list alone must not trigger the phase again.
    boss->UpdateParts();
    EXPECT_EQ(4u, boss->devices.size()) << "the change cannot repeat";
    boss->TakeDamage(5.0f, Vector3::ZERO);
    EXPECT_EQ(5.0f, boss->life);
}

TEST_F(UnitUpdateTest, SlabShieldGoesWithItsLastPiece)
{
    std::unique_ptr<Unit> ship = Make("ship01");
    // Fitted after spawning, so unlike the boss's shield it has its 16 pieces.
    Device* shield = ship->AddDevice("slabshield");
    ASSERT_NE(shield, nullptr);
    ASSERT_EQ(16u, shield->ownedUnits.size());
    for (auto& piece : shield->ownedUnits)
        piece->dead = true;
    // One call removes the dead pieces and the emptied device, so the shield pointer must not be
    // used after this.
    ship->UpdateParts();
    EXPECT_TRUE(ship->devices.empty());
    EXPECT_EQ(0, UnitsNamed("shield01"));
}

TEST_F(UnitUpdateTest, StartEmitterSwitchesOnThePeChild)
{
    std::unique_ptr<Unit> spark = Make("trace01");
    Node* pe = spark->GetNode()->GetChild("pe");
    ASSERT_NE(pe, nullptr);
    // Switched off first so that StartEmitter has to enable the node as well as the emitter on it.
    pe->SetEnabled(false);
    spark->StartEmitter();
    EXPECT_TRUE(pe->IsEnabled());
    EXPECT_TRUE(pe->GetComponent<ParticleEmitter>()->IsEmitting());

    std::unique_ptr<Unit> plain = Make("piece01");
    // With no "pe" child the call has nothing to start; getting past it without a crash is the
    // whole check.
    plain->StartEmitter();
}
