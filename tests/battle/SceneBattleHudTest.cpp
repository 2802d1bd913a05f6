/*
 * Checks the bars, icons and pick-ups of the battle display against exact sizes, colours and
 * texture names. The fixture starts a battle with one ship and one gun; tests then change the
 * ship, the gun or the item list directly and call the scene's update, pick-up or message
 * functions. No frames are run in between, so what is checked is the direct effect of those calls.
 * A full bar is 236 units high and its lower edge stays at y = 300, from which the expected
 * numbers follow.
 */
#include "BattleFixture.h"

#include "definitions/DeviceDef.h"

using namespace Urho3D;

/// The player ship of the fixture: "ship01" with 10 hit points and one "gun1" (pulse), weapon limit 1;
/// the gunner's items are "repair", "gun2" (spread) and "battery".
class BattleHudTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the code below would go on with a half-built application.
        if (HasFatalFailure())
            return;
        // Has to come after the base SetUp, which empties the list, and before the scene is
        // created.
        mapList = {"far.xml"};
        StartPlaying();
        ASSERT_NE(nullptr, Scene().player);
        ASSERT_EQ(1u, Scene().player->devices.size());
    }

    Unit& Ship() { return *Scene().player; }
    // Looked up anew on each call, because a pick-up can replace the device. A reference kept
    // across ApplyPickup may be left dangling.
    Device& Gun() { return *Ship().devices.front(); }
    UIElement* Hud(const char* name) { return Scene().hudLayout->GetChild(name); }
};

TEST_F(BattleHudTest, LifeBarHeightAndColour)
{
    struct Case
    {
        float life;
        int height;
        Color color;
    };
    // The height is the whole part of 236 * life / 10: 7 gives 165.2 and so 165, and 12 gives 283,
    // as the bar is not capped at full. Exactly full has its own bright green, half and a quarter
    // are both still yellow, and 2 is already red.
    const Case cases[] = {
        {10.0f, 236, Color(0, 1, 0, 0.9f)},
        {12.0f, 283, Color(0, 0.5f, 0, 0.8f)},
        {7.0f, 165, Color(0, 0.5f, 0, 0.8f)},
        {5.0f, 118, Color(1, 1, 0, 0.8f)},
        {2.5f, 59, Color(1, 1, 0, 0.8f)},
        {2.0f, 47, Color(0.5f, 0, 0, 0.8f)},
    };
    SceneBattle& scene = Scene();
    for (const Case& c : cases)
    {
        Ship().life = c.life;
        scene.UpdateLifeBars();
        // The top moves up as the bar grows: with a height of 118 it lies at 300 - 118 = 182.
        EXPECT_EQ(IntVector2(180, 300 - c.height), scene.lifeBar->GetPosition()) << c.life;
        EXPECT_EQ(IntVector2(20, c.height), scene.lifeBar->GetSize()) << c.life;
        EXPECT_EQ(c.color, scene.lifeBar->GetColor()) << c.life;
    }
    Ship().boost = 5.0f;
    scene.UpdateLifeBars();
    EXPECT_EQ(IntVector2(140, 182), scene.speedBar->GetPosition());
    EXPECT_EQ(IntVector2(20, 118), scene.speedBar->GetSize());

    // Without a ship the bars keep what they showed.
    scene.player.reset();
    // From here on Ship() must not be used, since it dereferences the player that was just
    // released.
    scene.UpdateLifeBars();
    scene.UpdateWeaponBars();
    scene.UpdateWeaponPanel();
    EXPECT_EQ(IntVector2(20, 118), scene.speedBar->GetSize());
}

TEST_F(BattleHudTest, PickupsFollowTheItemCursor)
{
    SceneBattle& scene = Scene();
    EXPECT_EQ("UI/icons/repair.png", TextureOf(scene.itemIcon));
    EXPECT_EQ("UI/icons/gun1.png", TextureOf(Hud("Weapon")));

    Ship().life = 3.0f;
    SceneBattle::ApplyPickup(&Ship());
    EXPECT_FLOAT_EQ(10.0f, Ship().life);
    // The bar is already full again without a call to UpdateLifeBars, so the pick-up must refresh
    // it itself.
    EXPECT_EQ(IntVector2(20, 236), scene.lifeBar->GetSize());

    // A shot item moves the cursor; the next pick-up fits the other gun in place of the first.
    scene.itemIndex = 1;
    scene.UpdateItemIcon();
    EXPECT_EQ("UI/icons/gun2.png", TextureOf(scene.itemIcon));
    SceneBattle::ApplyPickup(&Ship());
    // The weapon limit is 1, so the spread gun has to push out the pulse gun rather than join it.
    // The cursor then returns to the first item.
    ASSERT_EQ(1u, Ship().devices.size());
    EXPECT_EQ("gun2", Gun().deviceId);
    EXPECT_EQ("UI/icons/gun2.png", TextureOf(Hud("Weapon")));
    EXPECT_EQ(0u, scene.itemIndex);
    EXPECT_EQ("UI/icons/repair.png", TextureOf(scene.itemIcon));

}

TEST_F(BattleHudTest, SameKindUpgradeKeepsPlaceAndBoosts)
{
    SceneBattle& scene = Scene();
    Device* fitted = &Gun();
    fitted->reloadBoostShots = 20;
    fitted->damageBoostLeft = 30.0f;
    scene.items = {"gun3"};
    scene.itemIndex = 0;
    SceneBattle::ApplyPickup(&Ship());
    ASSERT_EQ(1u, Ship().devices.size());
    // The same address shows that the fitted device was changed in place, not replaced by a new
    // one. That is why its boosts survive the change to gun3.
    EXPECT_EQ(fitted, &Gun());
    EXPECT_EQ("gun3", Gun().deviceId);
    EXPECT_EQ(FindDeviceDef("gun3"), Gun().def);
    EXPECT_EQ(20, Gun().reloadBoostShots);
    EXPECT_FLOAT_EQ(30.0f, Gun().damageBoostLeft);
}

TEST_F(BattleHudTest, BoostPickupsAndTheirBarsAndSprites)
{
    SceneBattle& scene = Scene();
    EXPECT_EQ("UI/icons/empty.png", TextureOf(Hud("Ammo")));
    Gun().reloadBoostShots = 20;
    scene.items = {"ammo", "battery", "speed"};

    scene.itemIndex = 0;
    SceneBattle::ApplyPickup(&Ship());
    // The grant replaces the remaining count rather than adding to it: 20 becomes 150, not 170.
    EXPECT_EQ(150, Gun().reloadBoostShots);
    EXPECT_FLOAT_EQ(0.64f, Gun().reloadBoostFactor);
    EXPECT_EQ(IntVector2(100, 64), scene.ammoBar->GetPosition());
    EXPECT_EQ(IntVector2(20, 236), scene.ammoBar->GetSize());
    EXPECT_EQ("UI/icons/ammo.png", TextureOf(Hud("Ammo")));

    scene.itemIndex = 1;
    SceneBattle::ApplyPickup(&Ship());
    EXPECT_FLOAT_EQ(1.75f, Gun().damageBoostFactor);
    EXPECT_FLOAT_EQ(150.0f, Gun().damageBoostLeft);
    EXPECT_EQ(IntVector2(20, 236), scene.batteryBar->GetSize());
    // Reload and damage boosts share the "Ammo" icon, and the one picked up last is shown.
    EXPECT_EQ("UI/icons/battery.png", TextureOf(Hud("Ammo")));

    scene.itemIndex = 2;
    SceneBattle::ApplyPickup(&Ship());
    EXPECT_FLOAT_EQ(Ship().boostMax, Ship().boost);
    EXPECT_EQ(IntVector2(20, 236), scene.speedBar->GetSize());
    EXPECT_EQ("UI/icons/speed.png", TextureOf(Hud("Speed")));

    // A boost never lowers what is there.
    Gun().reloadBoostFactor = 0.5f;
    Gun().damageBoostFactor = 2.0f;
    scene.itemIndex = 0;
    SceneBattle::ApplyPickup(&Ship());
    scene.itemIndex = 1;
    SceneBattle::ApplyPickup(&Ship());
    // The two factors improve in opposite directions: the smaller reload factor is kept, 0.5 over
    // 0.64, and the larger damage factor, 2.0 over 1.75.
    EXPECT_FLOAT_EQ(0.5f, Gun().reloadBoostFactor);
    EXPECT_FLOAT_EQ(2.0f, Gun().damageBoostFactor);
}

TEST_F(BattleHudTest, AnEmptyItemListGivesNothing)
{
    SceneBattle& scene = Scene();
    scene.items.clear();
    scene.itemIndex = 0;
    Ship().life = 4.0f;
    scene.UpdateItemIcon();
    EXPECT_EQ("UI/icons/empty.png", TextureOf(scene.itemIcon));
    SceneBattle::ApplyPickup(&Ship());
    EXPECT_FLOAT_EQ(4.0f, Ship().life);
    EXPECT_EQ(0u, scene.itemIndex);
    // A null unit is accepted and does nothing.
    SceneBattle::ApplyPickup(nullptr);

    // An entry that is neither a device nor a word does nothing but reset the cursor.
    scene.items = {"repair", "mystery"};
    scene.itemIndex = 1;
    SceneBattle::ApplyPickup(&Ship());
    // Life stays at 4, so the cursor's return to "repair" does not apply that item as well.
    EXPECT_FLOAT_EQ(4.0f, Ship().life);
    EXPECT_EQ(0u, scene.itemIndex);
}

TEST_F(BattleHudTest, DeviceMessagesOfThePlayerRefreshTheWeaponHud)
{
    SceneBattle& scene = Scene();
    // Writing the fields does not redraw anything, so the bar keeps its old size until a message
    // is accepted. It will then show 75 of 150, half of 236, which is 118.
    Gun().reloadBoostShots = 75;
    Gun().reloadBoostGrant = 150;
    const IntVector2 before = scene.ammoBar->GetSize();

    // Each of these four messages is wrong in one respect: another unit's name, a kind that is not
    // a weapon, no name at all, and an unknown boost. None may touch the bar.
    SceneBattle::HandleDeviceMessage({"3", "reload boost", "gun", "device", "ship01"});
    SceneBattle::HandleDeviceMessage({"on", "reload boost", "shield", "device", "hero01"});
    SceneBattle::HandleDeviceMessage({"on", "reload boost", "gun", "device"});
    SceneBattle::HandleDeviceMessage({"on", "faster", "gun", "device", "hero01"});
    EXPECT_EQ(before, scene.ammoBar->GetSize());

    // A count refreshes the bars only; "on" and "off" the panel as well.
    SceneBattle::HandleDeviceMessage({"3", "reload boost", "gun", "device", "hero01"});
    EXPECT_EQ(IntVector2(20, 118), scene.ammoBar->GetSize());
    EXPECT_EQ("UI/icons/empty.png", TextureOf(Hud("Ammo")));
    SceneBattle::HandleDeviceMessage({"off", "damage boost", "beam", "device", "hero01"});
    // The message is about a damage boost, yet the icon shows ammo: the panel is redrawn from the
    // gun's state, which still has 75 boosted shots.
    EXPECT_EQ("UI/icons/ammo.png", TextureOf(Hud("Ammo")));
}
