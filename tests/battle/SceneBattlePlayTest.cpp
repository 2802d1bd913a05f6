/*
 * Plays battle frames with keys or stick values held and checks the ship's flight, boost, fire,
 * loss and respawn, and how a stage or a game ends. The fixture brings up a running battle, and
 * its Play helper steps the scene by a fixed frame time, so most expected values are a speed or a
 * countdown worked out over frames times step. Several tests write a timer or the ship's life
 * directly to reach a moment without playing up to it.
 */
#include "BattleFixture.h"

#include "engine/math/Quaternion.h"
#include "engine/scene/Scene.h"

#include <cmath>

using namespace Urho3D;

/// Playing a map with nothing on it but one far-off wall, so no stage end interrupts.
class BattlePlayTest : public BattleTest
{
protected:
    // An ASSERT that fails in the base SetUp returns from that function alone, so the check keeps
    // this one from going on with a half-built scene.
    void SetUp() override
    {
        BattleTest::SetUp();
        if (HasFatalFailure())
            return;
        mapList = {"far.xml", "lights.xml"};
        StartPlaying();
        ASSERT_NE(nullptr, Scene().player);
    }

    void Play(int frames, float dt = 0.02f)
    {
        for (int i = 0; i < frames; ++i)
            Scene().OnUpdate(dt);
    }

    Vector3 ShipAt() { return Scene().player->GetNode()->GetPosition(); }

    // Counts the shots still in the unit list, not the shots fired so far, so the number can fall
    // as old ones are removed.
    int Shots()
    {
        int count = 0;
        for (const std::unique_ptr<Unit>& unit : Scene().units.unitVector)
            count += unit->id == "tshot" && unit->team == TeamPlayer;
        return count;
    }
};

TEST_F(BattlePlayTest, ArrowKeysSteerWithinTheField)
{
    // The ship flies 15 units a second: 50 frames of 0.02 s bring z to 15, and 100 more would
    // bring it to 45 but for the field's edge at 30.
    Key(KEY_UP, true);
    Play(50);
    EXPECT_NEAR(15.0f, ShipAt().z_, 1e-3f);
    Play(100);
    EXPECT_FLOAT_EQ(30.0f, ShipAt().z_);
    Key(KEY_UP, false);

    // Left wins over right, with the roll of a left turn.
    Key(KEY_LEFT, true);
    Key(KEY_RIGHT, true);
    Play(10);
    EXPECT_NEAR(-3.0f, ShipAt().x_, 1e-3f);
    const Quaternion roll = Scene().player->GetNode()->GetRotation();
    EXPECT_NEAR(15.0f, roll.EulerAngles().z_, 1e-2f);
    Play(200);
    EXPECT_FLOAT_EQ(-20.0f, ShipAt().x_);
    Key(KEY_LEFT, false);
    Key(KEY_RIGHT, false);
    Play(1);
    EXPECT_EQ(Quaternion::IDENTITY, Scene().player->GetNode()->GetRotation());

    Key(KEY_DOWN, true);
    Play(200);
    EXPECT_FLOAT_EQ(-10.0f, ShipAt().z_);
}

TEST_F(BattlePlayTest, JoystickSteersAndItsAxisWinsOverKeys)
{
    // Half deflection gives half speed, 7.5 units a second for 0.2 s or 1.5 units, yet the full 15
    // degree roll. The Up key held against the stick adds nothing: the ship goes down the whole 3
    // units.
    Scene().joystickX = 0.5f;
    Scene().joystickY = -1.0f;
    Key(KEY_UP, true);
    Play(10);
    EXPECT_NEAR(1.5f, ShipAt().x_, 1e-3f);
    EXPECT_NEAR(-3.0f, ShipAt().z_, 1e-3f);
    EXPECT_NEAR(-15.0f, Scene().player->GetNode()->GetRotation().EulerAngles().z_, 1e-2f);
}

TEST_F(BattlePlayTest, BoostDoublesTheSpeedUntilItIsSpent)
{
    SceneBattle& scene = Scene();
    // Boost is counted in seconds of boosted flight: one frame at 30 units a second moves the ship
    // 0.6 and takes 0.02 off.
    scene.player->boost = 0.1f;
    Key(KEY_LSHIFT, true);
    Play(10);
    // Held without a move, the boost is kept.
    EXPECT_FLOAT_EQ(0.1f, scene.player->boost);
    Key(KEY_UP, true);
    Play(1);
    EXPECT_NEAR(0.6f, ShipAt().z_, 1e-4f);
    EXPECT_NEAR(0.08f, scene.player->boost, 1e-5f);
    Play(5);
    EXPECT_FLOAT_EQ(0.0f, scene.player->boost);
    EXPECT_EQ("UI/icons/empty.png", TextureOf(scene.hudLayout->GetChild("Speed")));
    const float z = ShipAt().z_;
    Play(1);
    EXPECT_NEAR(z + 0.3f, ShipAt().z_, 1e-4f);
}

TEST_F(BattlePlayTest, FireHeldShootsAndABossArrivalCentresTheShip)
{
    Key(KEY_SPACE, true);
    Play(40);
    const int fired = Shots();
    EXPECT_GT(fired, 0);

    SceneBattle& scene = Scene();
    // Both expected coordinates are the start divided by 1.05, so one frame draws the ship a
    // little towards the origin. The held Right key must not count, as it would add 0.3 to x and
    // bring a roll back.
    scene.player->GetNode()->SetPosition(Vector3(10.0f, 0.0f, 21.0f));
    scene.player->GetNode()->SetRotation(Quaternion(0.0f, 0.0f, 15.0f));
    scene.bossArrivalTimer = 5.0f;
    Key(KEY_RIGHT, true);
    scene.UpdateBattle(0.02f);
    EXPECT_NEAR(9.5238f, ShipAt().x_, 1e-3f);
    EXPECT_NEAR(20.0f, ShipAt().z_, 1e-3f);
    EXPECT_EQ(Quaternion::IDENTITY, scene.player->GetNode()->GetRotation());
    // No shot leaves the ship while it is drawn in.
    const int before = Shots();
    for (int i = 0; i < 30; ++i)
    {
        scene.bossArrivalTimer = 5.0f;
        scene.UpdateBattle(0.02f);
    }
    EXPECT_LE(Shots(), before);
}

TEST_F(BattlePlayTest, LivesRespawnAndTheLastLossEndsTheGame)
{
    SceneBattle& scene = Scene();
    scene.units.score = 40;
    // Three lives mean four ships: the third loss brings lives to 0 and a ship still comes back,
    // and the loss after the loop is the one that ends the game.
    for (int loss = 1; loss <= 3; ++loss)
    {
        ASSERT_NE(nullptr, scene.player) << loss;
        scene.player->life = 0.0f;
        Play(1);
        EXPECT_EQ(nullptr, scene.player) << loss;
        EXPECT_EQ(3 - loss, scene.lives);
        EXPECT_EQ(std::to_string(3 - loss), TextOf(scene.hudLayout, "Lives"));
        // The countdowns start in the frame of the loss.
        EXPECT_NEAR(1.98f, scene.respawnTimer, 1e-5f);
        EXPECT_NEAR(3.98f, scene.collisionDelay, 1e-5f);
        // With the frame of the loss this makes 99 frames or 1.98 s; two more pass the respawn
        // with room for rounding. The collision delay then has about two seconds left to protect
        // the new ship.
        Play(98);
        EXPECT_EQ(nullptr, scene.player) << "still before two seconds";
        Play(2);
        ASSERT_NE(nullptr, scene.player) << "respawned after two seconds";
        EXPECT_GT(scene.collisionDelay, 0.0f);
        Play(102);
        EXPECT_LE(scene.collisionDelay, 0.0f);
    }
    scene.player->life = 0.0f;
    Play(1);
    EXPECT_EQ("none", TextOf(scene.hudLayout, "Lives"));
    EXPECT_NEAR(2.98f, scene.stageEndTimer, 1e-5f);
    Play(148);
    EXPECT_EQ(GameStatePlaying, scene.gameState);
    Play(2);
    EXPECT_EQ(GameStateEndDialog, scene.gameState);
    EXPECT_EQ("40", TextOf(scene.endLayout, "Score"));
    EXPECT_EQ("GAME OVER", TextOf(scene.endLayout, "Title"));
    EXPECT_EQ(3, scene.lives);
    EXPECT_EQ("3", TextOf(scene.hudLayout, "Lives"));
    EXPECT_EQ(0u, scene.mapIndex);
    EXPECT_FLOAT_EQ(0.0f, scene.battleTime);
    EXPECT_TRUE(scene.lightNodes.empty());
    EXPECT_EQ(nullptr, scene.mapData);
}

TEST_F(BattlePlayTest, TheLastLossEndsTheGameThreeSecondsLaterWhateverTheStep)
{
    SceneBattle& scene = Scene();
    // These steps are powers of two, so 3 s is exactly 12, 24 or 192 of them and the countdown can
    // land on 0 itself. An end that waited for a value below 0 could miss it.
    for (float dt : {0.25f, 0.125f, 1.0f / 64.0f})
    {
        SCOPED_TRACE(dt);
        if (scene.gameState != GameStatePlaying)
        {
            scene.SetState(GameStateIntro);
            scene.ProcessKey(KEY_SPACE);
            Click("gunner");
        }
        ASSERT_NE(nullptr, scene.player);
        scene.lives = 0;
        scene.player->life = 0.0f;
        const int frames = static_cast<int>(std::lround(3.0 / dt));
        Play(frames - 1, dt);
        EXPECT_EQ(GameStatePlaying, scene.gameState) << "not before three seconds";
        Play(2, dt);
        EXPECT_EQ(GameStateEndDialog, scene.gameState);
    }
}

TEST_F(BattlePlayTest, AStageEndWithMapsLeftOffersContinue)
{
    SceneBattle& scene = Scene();
    Play(5);
    Unit* ship = scene.player.get();
    scene.units.score = 25;
    // Three frames of 0.02 s run this out: 0.03, 0.01, then the end.
    scene.stageEndTimer = 0.05f;
    Play(3);
    EXPECT_EQ(GameStateMenu, scene.gameState);
    EXPECT_TRUE(scene.menuLayout->GetChild("Continue")->IsVisible());
    EXPECT_FALSE(scene.menuLayout->GetChild("gunner")->IsVisible());
    EXPECT_EQ(ship, scene.player.get());
    EXPECT_EQ(nullptr, scene.mapData);
    EXPECT_TRUE(scene.lightNodes.empty());
    EXPECT_FLOAT_EQ(0.0f, scene.battleTime);
    EXPECT_EQ(25, scene.units.score);

    // "Continue" then starts the next map with the same ship.
    Click("Continue");
    EXPECT_EQ(2u, scene.mapIndex);
    EXPECT_EQ(ship, scene.player.get());
    EXPECT_EQ(2u, scene.lightNodes.size());

    // A ship that comes through the last map has won, which the end dialog says.
    scene.stageEndTimer = 0.05f;
    Play(3);
    EXPECT_EQ(GameStateEndDialog, scene.gameState);
    EXPECT_EQ("25", TextOf(scene.endLayout, "Score"));
    EXPECT_EQ("MISSION COMPLETE", TextOf(scene.endLayout, "Title"));
}

TEST_F(BattlePlayTest, ScoreTextFollowsTheSweep)
{
    SceneBattle& scene = Scene();
    scene.units.score = 70;
    scene.units.scoreChanged = true;
    Play(1);
    EXPECT_EQ("70", TextOf(scene.hudLayout, "Score"));
    EXPECT_FALSE(scene.units.scoreChanged);
}
