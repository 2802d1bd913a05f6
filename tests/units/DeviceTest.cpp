/*
 * Puts devices on units and checks the limits, timing, boosts and geometry of guns, beams and
 * shields. A device counts down in Update and fires only once it has reached zero, so tests set
 * countdown to 0 before calling Fire. Shots then join the battle's unit list behind their owner,
 * while beams and shield pieces stay in the device's own ownedUnits. Boost changes are announced
 * as messages, which the fixture collects and the tests compare in order.
 */
#include "UnitsFixture.h"

using namespace Urho3D;

namespace
{

class DeviceTest : public UnitsTest::UnitsTest
{
protected:
    // Picks the values announced for one effect, oldest first. A boost message has five fields:
    // value, effect, device kind, the word "device" and the owner's label; messages of another
    // length are skipped.
    std::vector<std::string> Values(const char* effect) const
    {
        std::vector<std::string> values;
        for (const auto& message : messages)
        {
            if (message.size() == 5 && message[1] == effect)
                values.push_back(message[0]);
        }
        return values;
    }

    // In mounting order, oldest first, which is also the order in which weapons give way to new
    // ones.
    std::vector<std::string> DeviceIds(const Unit& unit) const
    {
        std::vector<std::string> ids;
        for (const auto& device : unit.devices)
            ids.push_back(device->deviceId);
        return ids;
    }
};

}

TEST_F(DeviceTest, WeaponLimit)
{
    std::unique_ptr<Unit> unarmed = Make("piece01");
    unarmed->weaponmax = 0;
    EXPECT_EQ(nullptr, unarmed->AddDevice("gun01"));
    EXPECT_TRUE(unarmed->devices.empty());
    EXPECT_NE(nullptr, unarmed->AddDevice("slabshield")) << "a shield is no weapon";
    EXPECT_EQ(nullptr, unarmed->AddDevice("nosuch"));

    std::unique_ptr<Unit> single = Make("piece01");
    Device* gun = single->AddDevice("gun01");
    ASSERT_NE(gun, nullptr);
    // Both boosts are left running so that removing the gun has something to switch off.
    gun->reloadBoostShots = 10;
    gun->damageBoostLeft = 5.0f;
    EXPECT_NE(nullptr, single->AddDevice("beam40"));
    EXPECT_EQ((std::vector<std::string>{"beam40"}), DeviceIds(*single));
    ASSERT_EQ(2u, messages.size()) << "the removed gun turns its boosts off";
    EXPECT_EQ((std::vector<std::string>{"off", "reload boost", "gun", "device", "piece01"}), messages[0]);
    EXPECT_EQ((std::vector<std::string>{"off", "damage boost", "gun", "device", "piece01"}), messages[1]);

    std::unique_ptr<Unit> pair = Make("piece01");
    // Room for two weapons: gunturn pushes out gun01, then beam40 pushes out gun03. The oldest
    // goes first and the newcomer is placed last.
    pair->weaponmax = 2;
    for (const char* id : {"gun01", "gun03", "gunturn", "beam40"})
        pair->AddDevice(id);
    EXPECT_EQ((std::vector<std::string>{"gunturn", "beam40"}), DeviceIds(*pair));

    // A beam with reload boost left says nothing of it when it goes; only guns do.
    messages.clear();
    Device* beam = pair->devices[1].get();
    beam->reloadBoostShots = 3;
    beam->damageBoostLeft = 2.0f;
    // Destroys the beam, and with it goes the target of the pointer above; the message comes from
    // that removal.
    pair->devices.pop_back();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("damage boost", messages[0][1]);
    EXPECT_EQ("beam", messages[0][2]);
}

TEST_F(DeviceTest, CountdownLandsOnZeroAndFires)
{
    std::unique_ptr<Unit> slow = Make("piece01");
    Device* idle = slow->AddDevice("noreload");
    // The period used when the device's data gives no reload time; a new device also starts with a
    // full countdown.
    EXPECT_EQ(10000.0f, idle->period);
    EXPECT_EQ(10000.0f, idle->countdown);

    Unit* owner = Register("piece01");
    Device* gun = owner->AddDevice("gun01");
    // Above zero by less than one update, so Fire is still refused and the following step of 0.01
    // would overshoot to -0.0099 if it weren't held at 0.
    gun->countdown = 0.0001f;
    gun->Fire();
    EXPECT_EQ(1u, battle->units.unitVector.size()) << "not yet";
    gun->Update(0.01f);
    EXPECT_EQ(0.0f, gun->countdown);
    gun->Update(0.01f);
    EXPECT_EQ(0.0f, gun->countdown) << "it rests at 0 until fired";
    gun->Fire();
    EXPECT_EQ(2u, battle->units.unitVector.size());
    EXPECT_EQ(gun->period, gun->countdown);
}

TEST_F(DeviceTest, ReloadBoostSequenceEndsWithOff)
{
    std::unique_ptr<Unit> owner = Make("piece01");
    owner->label = "hero01";
    Device* gun = owner->AddDevice("gun01");
    gun->period = 2.0f;
    gun->reloadBoostShots = 150;
    gun->reloadBoostFactor = 0.64f;
    for (int i = 0; i < 150; ++i)
    {
        // Reload is called directly, which spends boost without making 150 shots. Each boosted one
        // sets the countdown to 2 * 0.64 = 1.28.
        gun->Reload();
        EXPECT_FLOAT_EQ(2.0f * 0.64f, gun->countdown) << i;
    }
    std::vector<std::string> expected;
    for (int left = 149; left >= 1; --left)
        expected.push_back(std::to_string(left));
    // The last boosted reload says "off" in place of "0", so there are 149 numbers and one word,
    // 150 messages in all. That reload still gets the short countdown; the factor returns to 1
    // after it.
    expected.push_back("off");
    EXPECT_EQ(expected, Values("reload boost"));
    EXPECT_EQ("hero01", messages.back()[4]);
    EXPECT_EQ(1.0f, gun->reloadBoostFactor);
    gun->Reload();
    EXPECT_EQ(2.0f, gun->countdown) << "the 151st reload is a plain one";
    EXPECT_EQ(150u, messages.size());
}

TEST_F(DeviceTest, VolleySpendsDamageBoostPerShot)
{
    Unit* owner = Register("piece01");
    Device* gun = owner->AddDevice("gun03");
    gun->countdown = 0.0f;
    gun->damageBoostLeft = 150.0f;
    gun->damageBoostFactor = 1.75f;
    gun->Fire();
    // The gun sends three shots per trigger pull and each one takes 1 from the boost, not the
    // volley as a whole.
    EXPECT_EQ((std::vector<std::string>{"149", "148", "147"}), Values("damage boost"));
    ASSERT_EQ(4u, battle->units.unitVector.size());
    for (std::size_t i = 1; i < 4; ++i)
    {
        Unit* shot = battle->units.unitVector[i].get();
        EXPECT_FLOAT_EQ(2.0f * 1.75f, shot->damage);
        EXPECT_EQ(1, shot->isAmmo);
        EXPECT_EQ(owner->team, shot->team);
    }
    EXPECT_EQ(Vector3(1.0f, 0.0f, 0.0f), battle->units.unitVector[2]->GetNode()->GetPosition());

    // The last shot of a boost turns the factor back; a plasma shot carries it as its battery.
    Device* plasma = owner->AddDevice("plasmagun");
    ASSERT_NE(plasma, nullptr);
    plasma->countdown = 0.0f;
    plasma->damageBoostLeft = 1.0f;
    plasma->damageBoostFactor = 1.75f;
    messages.clear();
    plasma->Fire();
    Unit* burst = battle->units.unitVector.back().get();
    EXPECT_EQ("plasma01", burst->id);
    // Asserted before the lookup below, because [] on an absent key would insert an empty entry
    // and the arrow would then follow a null pointer.
    ASSERT_EQ(1u, burst->values.count("battery"));
    EXPECT_EQ(1.75f, burst->values["battery"]->value);
    EXPECT_EQ(1.0f, burst->damage) << "plasma keeps its damage";
    EXPECT_EQ(0.0f, plasma->damageBoostLeft);
    EXPECT_EQ(1.0f, plasma->damageBoostFactor);
    EXPECT_EQ((std::vector<std::string>{"0"}), Values("damage boost"));
}

TEST_F(DeviceTest, AmmunitionTurnCountsTwiceInTheVelocity)
{
    Unit* owner = Register("piece01");
    Device* gun = owner->AddDevice("gunturn");
    gun->countdown = 0.0f;
    gun->Fire();
    ASSERT_EQ(2u, battle->units.unitVector.size());
    Unit* shot = battle->units.unitVector[1].get();
    EXPECT_TRUE(Quaternion(0.0f, 45.0f, 0.0f).Equals(shot->GetNode()->GetRotation())) << "turned once";
    // The ammunition is turned by 45 degrees, and the velocity is turned by that angle twice: 90
    // degrees takes forward (0,0,10) to (10,0,0).
    EXPECT_TRUE(Vector3(10.0f, 0.0f, 0.0f).Equals(shot->velocity, 1e-4f)) << "flies at twice the angle: "
        << shot->velocity.ToString().CString();

    Device* spread = owner->AddDevice("gunspread");
    ASSERT_NE(spread, nullptr);
    spread->countdown = 0.0f;
    SetRandomSeed(21);
    spread->Fire();
    SetRandomSeed(21);
    // Repeats the device's draws after seeding the same value again. The range of az is 0, but its
    // draw must still be taken first, or ay would get the wrong number. For ay, a draw of 0 gives
    // -30 degrees and 32767 gives +30.
    const float az = static_cast<float>(Rand()) * 0.0f / 32767.0f;
    const float ay = static_cast<float>(Rand()) * 60.0f / 32767.0f - 30.0f;
    (void)az;
    Unit* sprayed = battle->units.unitVector.back().get();
    const Quaternion turn(0.0f, ay, 0.0f);
    EXPECT_TRUE(turn.Equals(sprayed->GetNode()->GetRotation()));
    EXPECT_TRUE((turn * Vector3(0.0f, 0.0f, 10.0f)).Equals(sprayed->velocity, 1e-4f));
}

TEST_F(DeviceTest, SlabShieldRingAndTurn)
{
    std::unique_ptr<Unit> owner = Make("piece01");
    owner->team = TeamPlayer;
    // Mounting the shield already builds its ring; no Activate is needed for the first one.
    Device* shield = owner->AddDevice("slabshield");
    ASSERT_EQ(16u, shield->ownedUnits.size());
    for (unsigned k = 0; k < 16; ++k)
    {
        Unit* piece = shield->ownedUnits[k].get();
        // 16 pieces at 22.5 degrees close the circle. Piece 4 sits at 90 degrees, which takes
        // (2.8,0,0) to (0,0,-2.8).
        const Vector3 expected = Quaternion(0.0f, 22.5f * static_cast<float>(k), 0.0f) * Vector3(2.8f, 0.0f, 0.0f);
        EXPECT_TRUE(expected.Equals(piece->GetNode()->GetPosition(), 1e-5f)) << k;
        EXPECT_NEAR(2.8f, piece->GetNode()->GetPosition().Length(), 1e-5f);
        EXPECT_EQ(TeamPlayer, piece->team);
        EXPECT_EQ(piece, Unit::FromNode(piece->GetNode()));
    }
    const Vector3 start = shield->ownedUnits[3]->parentOffset;
    // Twenty steps of 0.1 make 2 seconds, and the ring turns 90 degrees in that time, so 45
    // degrees per second.
    for (int i = 0; i < 20; ++i)
        shield->Update(0.1f);
    const Vector3 turned = Quaternion(0.0f, 90.0f, 0.0f) * start;
    Node* piece = shield->ownedUnits[3]->GetNode();
    EXPECT_TRUE(turned.Equals(piece->GetPosition(), 1e-4f)) << piece->GetPosition().ToString().CString();
    EXPECT_TRUE(turned.Normalized().Equals(piece->GetDirection(), 1e-4f)) << "faces away from its owner";

    // Activating again builds a full ring in place of what is left.
    shield->ownedUnits.resize(5);
    // Five pieces are left when this runs. The counts of 16, not 21, show that they are replaced
    // rather than added to.
    shield->Activate();
    EXPECT_EQ(16u, shield->ownedUnits.size());
    EXPECT_EQ(16, UnitsNamed("shield01"));
}

TEST_F(DeviceTest, BeamLengthScaleAndCap)
{
    // A targetZ of 0 means no target. The beam model is ten units long and starts at z = 1, so
    // scale 3.9 reaches to 40 and 1.1 ends at 12, short of the target's centre at 13.5. For
    // beam100 the scale stops at 4.
    const struct
    {
        const char* device;
        float targetZ;
        float scaleZ;
    } cases[] = {{"beam40", 0.0f, 3.9f}, {"beam100", 0.0f, 4.0f}, {"beam40", 13.5f, 1.1f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.targetZ));
        battle->ResetUnits();
        std::unique_ptr<Unit> owner = Make("piece01");
        owner->team = TeamPlayer;
        Unit* target = nullptr;
        if (c.targetZ > 0.0f)
        {
            target = Register("target", Vector3(0.0f, 0.0f, c.targetZ));
            // Same team as the owner on purpose, since the beam is expected to hurt it.
            target->team = TeamPlayer;
        }
        Device* beam = owner->AddDevice(c.device);
        beam->countdown = 0.0f;
        beam->Fire();
        ASSERT_EQ(1u, beam->ownedUnits.size());
        Unit* ray = beam->ownedUnits[0].get();
        EXPECT_EQ(1, ray->isBeam);
        beam->Fire();
        EXPECT_EQ(1u, beam->ownedUnits.size()) << "one beam at a time";

        Node* node = ray->GetNode();
        Material* material = node->GetComponent<StaticModel>()->GetMaterial(0);
        // Read before the update because only the difference is checked: half a second moves the
        // texture by 0.25.
        const float scrolled = material->GetShaderParameter("UOffset").GetVector4().w_;
        beam->Update(0.5f);
        EXPECT_NEAR(c.scaleZ, node->GetScale().z_, 1e-4f);
        // The model is centred on its node, so the node sits half the scaled length past the
        // start: 1 + 5 * 3.9 = 20.5.
        EXPECT_TRUE(Vector3(0.0f, 0.0f, 1.0f + 5.0f * c.scaleZ).Equals(node->GetPosition(), 1e-4f));
        EXPECT_FLOAT_EQ(scrolled + 0.25f, material->GetShaderParameter("UOffset").GetVector4().w_);
        if (target)
        {
            EXPECT_FLOAT_EQ(100.0f - 10.0f * 0.5f, target->life) << "a beam burns its own side too";
        }
    }
}

TEST_F(DeviceTest, BeamBoostTimeRunsWhileFiring)
{
    std::unique_ptr<Unit> owner = Make("piece01");
    Device* beam = owner->AddDevice("beambare");
    beam->damageBoostLeft = 2.5f;
    beam->damageBoostFactor = 2.0f;
    beam->Update(1.0f);
    EXPECT_EQ(2.5f, beam->damageBoostLeft) << "no beam, no time spent";
    beam->countdown = 0.0f;
    beam->Fire();
    beam->Update(1.0f);
    beam->Update(1.0f);
    // Two updates of 1 s take 2.5 down to 0.5. These values are exact in binary, so a plain
    // comparison is enough.
    EXPECT_EQ(0.5f, beam->damageBoostLeft);
    beam->Update(1.0f);
    EXPECT_EQ(0.0f, beam->damageBoostLeft);
    EXPECT_EQ(1.0f, beam->damageBoostFactor);
    // The time left is cut to whole seconds for the message: 1.5 shows as 1, 0.5 as 0, and the
    // last update stops at 0 instead of going to -0.5.
    EXPECT_EQ((std::vector<std::string>{"1", "0", "0"}), Values("damage boost"));
    Node* node = beam->ownedUnits[0]->GetNode();
    EXPECT_NEAR(4.0f, node->GetScale().z_, 1e-4f);
    EXPECT_EQ(Vector3::ZERO, node->GetPosition()) << "a beam without a model is not moved";
}

TEST_F(DeviceTest, PlasmaShieldFollowsItsOwner)
{
    std::unique_ptr<Unit> owner = Make("piece01", Vector3(4.0f, 0.0f, 2.0f));
    Device* shield = owner->AddDevice("plasmashield");
    ASSERT_EQ(1u, shield->ownedUnits.size());
    Node* node = shield->ownedUnits[0]->GetNode();
    EXPECT_EQ(Vector3(3.0f, 0.0f, 0.0f), node->GetPosition()) << "placed in scene coordinates first";
    // From the first update on, the shield takes its owner's position, replacing the one it was
    // created with, and turns as well.
    shield->Update(0.5f);
    EXPECT_EQ(Vector3(4.0f, 0.0f, 2.0f), node->GetPosition());
    EXPECT_FALSE(Quaternion::IDENTITY.Equals(node->GetRotation()));
}
