/*
 * Drives the units' collision and damage rules by hand: a test sets up units, hands one of them a
 * made-up "NodeCollision" event or calls TakeDamage or Expire directly, then reads life, the dead
 * flag and the battle's effect list. No physics step and no sweep runs in between, so a result
 * stems from that one call and dead units can still be inspected. Outcomes that depend on random
 * numbers are checked as ranges, by replaying the seed, or by repeating the attempt. The battle
 * owns registered units and the player; units that come straight from Make belong to the test
 * until they are moved elsewhere.
 */
#include "UnitsFixture.h"

#include "engine/io/VectorBuffer.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/physics/PhysicsEvents.h"

#include <cstdlib>
#include <map>

using namespace Urho3D;

namespace
{

// One contact point as a test writes it down. The event carries a fourth value per contact, the
// impulse, which Touch fills with a constant.
struct ContactSpec
{
    Vector3 position;
    Vector3 normal;
    // Negative while the bodies overlap, positive while there is still a gap; the sign decides
    // between losing and gaining life.
    float distance;
};

class CollisionTest : public UnitsTest::UnitsTest
{
protected:
    /// Delivers one "NodeCollision" of `unit` with `other`, as the physics world sends it.
    void Touch(Unit* unit, Node* other, const std::vector<ContactSpec>& contacts = {})
    {
        // The handler reads the contacts as a packed stream, so order and types must match what
        // the physics world writes: position, normal, distance, impulse, 8 floats or 32 bytes per
        // contact. Without contacts the buffer is empty, but the event is still delivered.
        VectorBuffer buffer;
        for (const ContactSpec& c : contacts)
        {
            buffer.WriteVector3(c.position);
            buffer.WriteVector3(c.normal);
            buffer.WriteFloat(c.distance);
            buffer.WriteFloat(1.0f);
        }
        VariantMap data;
        data[NodeCollision::P_OTHERNODE] = other;
        data[NodeCollision::P_CONTACTS] = buffer.GetBuffer();
        // Calling the handler directly needs no subscription and reaches `unit` alone; the partner
        // gets no event of its own, so whatever happens to it was done by `unit`.
        unit->HandleNodeCollision(E_NODECOLLISION, data);
    }

    // Counts the effects alive at the moment of the call. The map is a copy, so asking it for an
    // absent id with [] yields 0 and leaves the battle alone; call again after a further action.
    std::map<std::string, int> EffectsById()
    {
        std::map<std::string, int> counts;
        for (auto& entry : battle->effects)
            ++counts[entry.second->id];
        return counts;
    }

    // The battle owns the ship, and the returned pointer is good only until battle->player is
    // assigned again. Automatic fire is off so that no shots of its own join the units.
    Unit* PlayerShip()
    {
        battle->player = Make("player01");
        battle->player->team = TeamPlayer;
        battle->player->autoFire = false;
        return battle->player.get();
    }

    // The shot is on the player's team, so enemies count as targets while the player's ship does
    // not.
    Unit* PlayerShot(const char* id = "shot01")
    {
        Unit* shot = Register(id);
        shot->team = TeamPlayer;
        shot->SubscribeCollision();
        return shot;
    }
};

}

// The expected change is time step * partner's damage * contact distance: 0.016 * 5 * -0.02 =
// -0.0016. With two contacts of -0.5 and 0 the change is 0, so distances are neither summed
// (-0.04) nor averaged (-0.02).
TEST_F(CollisionTest, ContactDamageSignAndScale)
{
    battle->lastTimeStep = 0.016f;
    Unit* player = PlayerShip();
    Unit* enemy = Register("ship01");
    // The table below is worked out for a damage of 5; stop here if the unit's data says
    // otherwise.
    ASSERT_EQ(5.0f, enemy->damage);

    const struct
    {
        std::vector<ContactSpec> contacts;
        float change;
    } cases[] = {
        {{{Vector3::ZERO, Vector3::UP, -0.02f}}, -0.0016f},
        {{{Vector3::ZERO, Vector3::UP, 0.01f}}, 0.0008f},
        {{{Vector3::ZERO, Vector3::UP, -0.5f}, {Vector3::ZERO, Vector3::UP, 0.0f}}, 0.0f},
        {{}, 0.0f},
    };
    for (const auto& c : cases)
    {
        // Starting each case from 5 keeps the changes from adding up. Near 5 a float moves in
        // steps of about 5e-7, hence the tolerance of 1e-6 instead of an exact comparison.
        player->life = 5.0f;
        Touch(player, enemy->GetNode(), c.contacts);
        EXPECT_NEAR(5.0f + c.change, player->life, 1e-6f) << c.contacts.size();
    }

    // A partner of the same team, or one that is already dead, has no effect at all.
    Unit* friendShot = PlayerShot();
    // Large enough to show: if team mates counted, this contact would cost 0.016 * 100 * 1 = 1.6
    // life.
    friendShot->damage = 100.0f;
    player->life = 5.0f;
    Touch(player, friendShot->GetNode(), {{Vector3::ZERO, Vector3::UP, -1.0f}});
    EXPECT_EQ(5.0f, player->life);
    enemy->dead = true;
    Touch(player, enemy->GetNode(), {{Vector3::ZERO, Vector3::UP, -1.0f}});
    EXPECT_EQ(5.0f, player->life);
}

TEST_F(CollisionTest, ContactSparksOneInThree)
{
    Unit* player = PlayerShip();
    Unit* enemy = Register("ship01");
    // Contact damage scales with the partner's damage, so 0 leaves the sparks as the result to
    // look at.
    enemy->damage = 0.0f;
    std::vector<ContactSpec> contacts(6, ContactSpec{Vector3(1.0f, 2.0f, 3.0f), Vector3::UP, -0.1f});
    // The same seed is used twice: first to predict how many of the six contacts spark, then for
    // the real call. This holds while the handler draws std::rand once per contact; another draw
    // in between could shift the sequence and change the count.
    std::srand(5);
    int expected = 0;
    for (std::size_t i = 0; i < contacts.size(); ++i)
        expected += std::rand() % 3 == 0 ? 1 : 0;
    std::srand(5);
    Touch(player, enemy->GetNode(), contacts);
    EXPECT_EQ(expected, EffectsById()["trace01"]);
    for (auto& entry : battle->effects)
    {
        EXPECT_EQ(Vector3(1.0f, 2.0f, 3.0f), entry.second->GetNode()->GetPosition());
        // The contact normal points up, so y is the speed along the normal.
        EXPECT_GE(entry.second->velocity.y_, 3.0f);
        EXPECT_LE(entry.second->velocity.y_, 10.0f);
        EXPECT_TRUE(entry.second->GetNode()->GetChild("pe")->GetComponent<ParticleEmitter>()->IsEmitting());
    }
}

TEST_F(CollisionTest, PlayerPicksUpItemWithoutSparks)
{
    Unit* player = PlayerShip();
    Unit* item = Register("fen");
    // Damage and overlapping contacts are what contact damage is made of, yet the player must keep
    // the 10 life it was made with.
    item->damage = 3.0f;
    Touch(player, item->GetNode(), {{Vector3::ZERO, Vector3::UP, -0.5f}, {Vector3::ZERO, Vector3::UP, -0.5f},
        {Vector3::ZERO, Vector3::UP, -0.5f}});
    EXPECT_TRUE(item->dead);
    EXPECT_EQ(10.0f, player->life) << "no contact damage from an item";
    EXPECT_TRUE(battle->effects.Empty()) << "no sparks from an item";
}

TEST_F(CollisionTest, ShotAgainstItemCyclesTheItemList)
{
    battle->items = {"repair", "speed"};
    // Start at the last of the two entries, so that one step has to wrap from 1 to 0.
    battle->itemIndex = 1;
    Unit* shot = PlayerShot();
    Unit* item = Register("fen");
    Touch(shot, item->GetNode());
    // The item starts with 1 life, as `other` below shows, and the shot takes 2; life is not
    // clamped at 0.
    EXPECT_EQ(-1.0f, item->life);
    EXPECT_TRUE(item->dead);
    EXPECT_EQ(0u, battle->itemIndex) << "wrapped to the first entry";
    EXPECT_TRUE(shot->dead);
    EXPECT_EQ(1, EffectsById()["trace01"]) << "the shot's end spark";

    // Dead and deaf: a second touch changes nothing.
    Unit* other = Register("fen");
    Touch(shot, other->GetNode());
    EXPECT_EQ(1.0f, other->life);
}

TEST_F(CollisionTest, ShotDestroysShipWithDebrisAndExplosion)
{
    Unit* shot = PlayerShot();
    Unit* ship = Register("ship01", Vector3(2.0f, 0.0f, 8.0f));
    ship->velocity = Vector3(0.0f, 0.0f, -1.0f);
    // Shot and ship stand half a unit apart so that the checks below can tell debris, which starts
    // at the shot, from the explosion, which starts at the ship.
    shot->GetNode()->SetPosition(Vector3(2.0f, 0.0f, 7.5f));
    Touch(shot, ship->GetNode());

    EXPECT_EQ(-1.0f, ship->life);
    EXPECT_TRUE(ship->dead);
    EXPECT_TRUE(shot->dead);
    // Exact counts are possible because at most 7 pieces, 30 explosion parts and 1 spark, 38 in
    // all, stay below the effect list's limit of 42, so nothing is dropped.
    std::map<std::string, int> counts = EffectsById();
    const int pieces = counts["piece01"] + counts["piece02"];
    EXPECT_GE(pieces, 3);
    EXPECT_LE(pieces, 7);
    EXPECT_EQ(30, counts["expl01"]);
    EXPECT_EQ(1, counts["trace01"]);

    // The ship is dead but not yet swept, so its node and material can still be read.
    Material* hull = ship->GetNode()->GetComponent<StaticModel>()->GetMaterial(0);
    // The cache hands out the shared instance, so a different pointer on an explosion part proves
    // that it has a copy.
    Material* fire = cache->GetResource<Material>("Materials/Fire.xml");
    for (auto& entry : battle->effects)
    {
        Unit* unit = entry.second.get();
        auto* model = unit->GetNode()->GetComponent<StaticModel>();
        if (unit->id != "trace01")
        {
            // Pieces and explosion parts must lead from their node back to their unit, the way a
            // collision finds its partner.
            EXPECT_EQ(unit, Unit::FromNode(unit->GetNode())) << unit->id;
        }
        if (unit->id == "expl01")
        {
            EXPECT_TRUE(unit->fading && unit->noDamage);
            EXPECT_EQ(TeamEnemy, unit->team);
            EXPECT_EQ(2u, model->GetViewMask());
            EXPECT_NE(fire, model->GetMaterial(0)) << "its own clone";
            EXPECT_GE(unit->lifetime, 1.0f);
            EXPECT_LE(unit->lifetime, 2.0f);
            EXPECT_EQ(Vector3(2.0f, 0.0f, 8.0f), unit->GetNode()->GetPosition());
        }
        else if (unit->id != "trace01")
        {
            EXPECT_TRUE(unit->noDamage);
            EXPECT_EQ(TeamDebris, unit->team);
            EXPECT_EQ(hull, model->GetMaterial(0)) << "the ship's own paint";
            EXPECT_EQ(Vector3(2.0f, 0.0f, 7.5f), unit->GetNode()->GetPosition()) << "where the shot hit";
            EXPECT_GE(unit->lifetime, 2.0f);
            EXPECT_LE(unit->lifetime, 3.0f);
        }
    }
}

TEST_F(CollisionTest, ShotPassesDebrisAndStopsAtUnknownBodies)
{
    Unit* shot = PlayerShot();
    std::unique_ptr<Unit> debris = Make("piece01");
    debris->noDamage = true;
    debris->team = TeamDebris;
    // This debris is not registered with the battle, so the test ties node and unit together
    // itself. A node that leads to no unit would stop the shot, as the rock does below.
    Unit::MarkNode(debris->GetNode(), debris.get());
    Touch(shot, debris->GetNode());
    EXPECT_FALSE(shot->dead) << "a shot flies through debris";

    // A part of a unit's node tree resolves to the unit through its parent.
    Unit* enemy = Register("merged");
    // More life than the shot's damage of 2, so the unit survives and the exact loss can be read.
    enemy->life = 10.0f;
    Touch(shot, enemy->GetNode()->GetChild("wingr"));
    EXPECT_EQ(8.0f, enemy->life);
    EXPECT_TRUE(shot->dead);

    // The first shot died on the enemy and would ignore any further touch.
    Unit* second = PlayerShot();
    Node* rock = world->CreateChild("rock");
    Touch(second, rock);
    EXPECT_TRUE(second->dead) << "anything solid that is no unit stops a shot";
}

TEST_F(CollisionTest, PlasmaBurstByBattery)
{
    const struct
    {
        float battery;
        bool set;
        int fragments;
    } cases[] = {{0.0f, false, 3}, {1.0f, true, 3}, {1.75f, true, 5}, {0.3f, true, 0}};
    for (const auto& c : cases)
    {
        // Clears the fragments and the spark of the previous case, which would otherwise be
        // counted again.
        battle->ResetUnits();
        Unit* shot = PlayerShot("plasma01");
        if (c.set)
            shot->SetValue("battery", c.battery);
        shot->GetNode()->SetPosition(Vector3(0.0f, 0.0f, 10.0f));
        shot->Expire();
        int fragments = 0;
        for (const auto& unit : battle->units.unitVector)
        {
            if (unit->id != "plasma02")
                continue;
            ++fragments;
            EXPECT_EQ(1, unit->isAmmo);
            EXPECT_EQ(TeamPlayer, unit->team);
            // A fragment starts one second of its own flight away from the burst point, not on it.
            EXPECT_TRUE((Vector3(0.0f, 0.0f, 10.0f) + unit->velocity).Equals(unit->GetNode()->GetPosition()));
            EXPECT_GE(unit->lifetime, 5.0f);
            EXPECT_LE(unit->lifetime, 7.0f);
        }
        EXPECT_EQ(c.fragments, fragments) << c.battery;
        EXPECT_EQ(1, EffectsById()["trace01"]) << c.battery;
    }

    Unit* ship = Register("ship01");
    ship->Expire();
    EXPECT_FALSE(ship->dead) << "only shots expire";
}

// The two hits each give this shield a new material clone, so another model using the shared
// material does not fade along with it.
TEST_F(CollisionTest, PlasmaShieldFadesWithLife)
{
    std::unique_ptr<Unit> shield = Make("plasmashield");
    Material* shared = shield->GetNode()->GetComponent<StaticModel>()->GetMaterial(0);
    shield->TakeDamage(5.0f, Vector3::ZERO);
    Material* faded = shield->GetNode()->GetComponent<StaticModel>()->GetMaterial(0);
    EXPECT_NE(shared, faded) << "a clone, the shared material untouched";
    const Color colour = faded->GetShaderParameter("MatDiffColor").GetColor();
    EXPECT_FLOAT_EQ(0.4f, colour.a_);
    // The material file gives the colour as four numbers; the shield keeps its hue as it fades.
    EXPECT_EQ(Color(0.2f, 0.4f, 0.6f, 0.4f), colour);
    shield->TakeDamage(5.0f, Vector3::ZERO);
    EXPECT_NE(faded, shield->GetNode()->GetComponent<StaticModel>()->GetMaterial(0)) << "a new clone per hit";
}

// Follows one ship of 3 life through 3 - 1 = 2, 2 + 1 = 3 and 3 - 3 = 0. The explosion starts once
// life reaches 0, while the dead flag waits for the update; a hit that goes below 0, as in
// ShotDestroysShipWithDebrisAndExplosion, sets it at once.
TEST_F(CollisionTest, DamageOfAShipStillFlying)
{
    Unit* ship = Register("hull01");
    ship->TakeDamage(1.0f, Vector3::ZERO);
    EXPECT_EQ(2.0f, ship->life);
    EXPECT_EQ(1, EffectsById()["piece01"] + EffectsById()["piece02"]) << "one piece while it lives";
    EXPECT_EQ(0, EffectsById()["expl01"]);
    ship->TakeDamage(-1.0f, Vector3::ZERO);
    EXPECT_EQ(3.0f, ship->life) << "a negative amount heals";
    ship->TakeDamage(3.0f, Vector3::ZERO);
    EXPECT_EQ(0.0f, ship->life);
    EXPECT_FALSE(ship->dead) << "exactly 0 is left to the update";
    EXPECT_EQ(30, EffectsById()["expl01"]) << "but it explodes now";
}

TEST_F(CollisionTest, AnEffectPartnerThatAFullEffectListDeletesIsNotTouchedAgain)
{
    // The partner is an effect unit with a body, first in the full effect list, so the sparks or
    // debris of this very collision can delete it half-way through.
    const struct
    {
        // The third case checks that sparks deleting the partner do not upset the hit on it. The
        // fourth has no contacts and so no contact sparks: the partner can be lost only through
        // the effects of its own destruction.
        const char* what;
        bool shot;
        bool partnerNoDamage;
        int contacts;
    } cases[] = {
        {"the player touching debris", false, true, 30},
        {"a shot passing debris", true, true, 30},
        {"a shot hitting an effect unit that takes damage", true, false, 30},
        {"a shot killing an effect unit whose own debris deletes it", true, false, 0},
    };
    battle->lastTimeStep = 0.016f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        bool partnerDeleted = false;
        // Which entry a full list drops is down to chance, so the setup is repeated until the
        // partner was the one deleted.
        for (int attempt = 0; attempt < 40 && !partnerDeleted; ++attempt)
        {
            battle->ResetUnits();
            // Fill the list to its limit, so that any spark or piece added during the touch pushes
            // an entry out.
            for (std::size_t i = 0; i < EffectList::maxEffects; ++i)
            {
                std::unique_ptr<Unit> effect = Make("ship01");
                effect->noDamage = c.partnerNoDamage;
                effect->team = TeamDebris;
                Unit::MarkNode(effect->GetNode(), effect.get());
                ASSERT_TRUE(battle->effects.Add(std::move(effect)));
            }
            Unit* partner = battle->effects.begin()->second.get();
            // Taken before the touch, because afterwards `partner` may dangle; from then on only
            // `watch` may be asked.
            const WeakPtr<Unit> watch(partner);
            Unit* unit = c.shot ? PlayerShot() : PlayerShip();
            unit->life = 5.0f;
            Touch(unit, partner->GetNode(),
                std::vector<ContactSpec>(static_cast<std::size_t>(c.contacts), {Vector3::ZERO, Vector3::UP, -0.5f}));

            partnerDeleted = watch.Expired();
            EXPECT_LE(battle->effects.Size(), EffectList::maxEffects);
            if (c.shot)
                EXPECT_EQ(!c.partnerNoDamage, unit->dead) << "a shot passes debris and stops at anything else";
            else
                EXPECT_NEAR(5.0f - 0.016f * 5.0f * 0.5f, unit->life, 1e-5f) << "contact damage of the partner's own";
        }
        // Without this, 40 attempts that never deleted the partner would pass without having
        // tested the case.
        EXPECT_TRUE(partnerDeleted) << "the partner was never the unit the list let go";
    }
}
