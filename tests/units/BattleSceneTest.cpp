#include "UnitsFixture.h"

#include "engine/physics/RigidBody.h"

#include <map>

using namespace Urho3D;

namespace
{

/// Units in the battle's world with real rigid bodies: the physics world's contacts reach the
/// units through "NodeCollision" alone.
class BattleSceneTest : public UnitsTest::UnitsTest
{
protected:
    static constexpr float step = 1.0f / 60.0f;

    /// One frame as the battle runs it: rules, physics with its collision events, sweep, effects.
    void Frame()
    {
        battle->lastTimeStep = step;
        battle->units.UpdateAll(step, step, 2);
        if (battle->player)
            battle->player->Update(step, step, 2);
        world->Update(step);
        battle->units.Sweep();
        if (battle->player)
            battle->player->UpdateParts();
        for (auto it = battle->effects.begin(); it != battle->effects.end();)
        {
            it->second->Update(step, step, 0);
            it = it->second->dead ? battle->effects.Erase(it) : std::next(it);
        }
    }

    int EffectsNamed(const char* id)
    {
        int count = 0;
        for (auto& entry : battle->effects)
            count += entry.second->id == id ? 1 : 0;
        return count;
    }
};

}

TEST_F(BattleSceneTest, ShotsFlyHitAndDestroyAnEnemy)
{
    battle->player = Make("player01");
    Unit* player = battle->player.get();
    player->team = TeamPlayer;
    player->autoFire = false;
    player->SubscribeCollision();
    Device* gun = player->AddDevice("gun01");
    ASSERT_NE(gun, nullptr);
    gun->mountOffset = Vector3(0.0f, 0.0f, 1.5f);
    gun->countdown = 0.0f;

    Unit* enemy = Register("hull01", Vector3(0.0f, 0.0f, 8.0f));
    WeakPtr<Node> enemyNode(enemy->GetNode());
    ASSERT_NE(enemy->GetNode()->GetComponent<RigidBody>(), nullptr);

    // The player holds the trigger: a shot every reload of 1 s, each flying at 10 per second.
    gun->Fire();
    ASSERT_EQ(2u, battle->units.unitVector.size());
    WeakPtr<Node> firstShot(battle->units.unitVector[1]->GetNode());
    bool sawDamage = false;
    int frames = 0;
    for (; frames < 240 && !enemyNode.Expired(); ++frames)
    {
        gun->Fire();
        Frame();
        if (!enemyNode.Expired() && enemy->life < 3.0f && !sawDamage)
        {
            sawDamage = true;
            EXPECT_FLOAT_EQ(1.0f, enemy->life) << "one shot's damage of 2";
            EXPECT_FALSE(enemy->dead);
            EXPECT_TRUE(firstShot.Expired()) << "the shot ended at its first hit and was swept";
            EXPECT_EQ(1, EffectsNamed("piece01") + EffectsNamed("piece02")) << "a hit ship throws one piece";
            EXPECT_EQ(0, EffectsNamed("expl01"));
        }
    }
    EXPECT_TRUE(sawDamage);
    EXPECT_TRUE(enemyNode.Expired()) << "the enemy should be gone after " << frames << " frames";
    EXPECT_GT(frames, 60) << "a second shot was needed";
    EXPECT_EQ(10, battle->units.score);
    // The effect list keeps at most 42 and may drop any entry, sparks and pieces share it.
    EXPECT_LE(battle->effects.Size(), 42u);
    EXPECT_GE(EffectsNamed("expl01"), 20) << "the explosion of the destroyed ship";
    EXPECT_GE(EffectsNamed("piece01") + EffectsNamed("piece02"), 1);
    EXPECT_EQ(10.0f, player->life) << "shots do not hurt their own ship";
}
