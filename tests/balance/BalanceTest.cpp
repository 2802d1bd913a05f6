// The first map is a fair fight for every ship: a player who only weaves from side to side with
// the fire button held, and whose ship is kept whole, reaches the boss and destroys it within two
// minutes of its arrival; and the boss's fire reaches the row the ship starts on, so a player who
// stays there firing loses a ship in the fight. Each case plays the map headless, as the balance
// tool does, and stops once its verdict is known.

#include "bench/BalanceRun.h"

#include <gtest/gtest.h>

class BalanceTest : public ::testing::TestWithParam<const char*>
{
protected:
    /// The first map with this test's ship, played until the verdict is known.
    balance::Result Play(const char* player, bool topUp)
    {
        c.map = "map01";
        c.ship = GetParam();
        c.player = player;
        c.topUp = topUp;
        c.stopAtVerdict = true;
        return balance::Play(c);
    }

    balance::Case c;
};

TEST_P(BalanceTest, WeavingPlayerDestroysTheFirstBoss)
{
    const balance::Result result = Play("weave", true);
    ASSERT_TRUE(result.started);
    SCOPED_TRACE(balance::Line(c, result));
    ASSERT_EQ(1, result.bosses);
    EXPECT_GE(result.bossReached, 0.0) << "the boss never came";
    ASSERT_EQ(1u, result.bossFights.size()) << "the boss was not destroyed";
    EXPECT_LE(result.bossFights[0], 120.0);
}

TEST_P(BalanceTest, StillPlayerIsHitInTheBossFight)
{
    const balance::Result result = Play("still", false);
    ASSERT_TRUE(result.started);
    SCOPED_TRACE(balance::Line(c, result));
    EXPECT_GE(result.bossReached, 0.0) << "the boss never came";
    EXPECT_GE(result.shipsLostToBoss, 1) << "the start row is safe from the boss";
}

INSTANTIATE_TEST_SUITE_P(EveryShip, BalanceTest, ::testing::Values("gunner", "rocketship", "lasership"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
