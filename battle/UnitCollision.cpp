/*
 * Turns physics contacts into battle results: pick-ups, sparks, damage, debris and the end of a
 * shot. A contact event on a unit's node enters HandleNodeCollision, which finds the other unit,
 * drops contacts with its own side, and calls TakeDamage on whichever unit is hurt and Expire when
 * the unit itself is a shot. Effects are built by SpawnInBattle and handed over through AddEffect,
 * after which the scene's effect list owns them. A unit's death is only a flag here;
 * UnitList::Sweep removes flagged units from its list later.
 */
#include "battle/Unit.h"

#include "battle/SceneBattle.h"
#include "battle/UnitRandom.h"

#include "engine/audio/SoundSource.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/StaticModel.h"
#include "engine/io/MemoryBuffer.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <cstdlib>

using namespace Urho3D;

namespace
{

struct Contact
{
    Vector3 position;
    Vector3 normal;
    // Below zero while the bodies overlap, which is why the contact damage is negated before it is
    // applied.
    float distance = 0.0f;
};

/// A contact record is position, normal, distance and impulse: eight floats.
constexpr unsigned contactRecordSize = 8 * sizeof(float);

std::vector<Contact> ReadContacts(const VariantBuffer& buffer)
{
    std::vector<Contact> contacts;
    MemoryBuffer reader(buffer);
    // A torn last record is left unread rather than read as zeros.
    while (reader.GetSize() - reader.GetPosition() >= contactRecordSize)
    {
        Contact contact;
        contact.position = reader.ReadVector3();
        contact.normal = reader.ReadVector3();
        contact.distance = reader.ReadFloat();
        // The impulse is not used, but it has to be read to bring the cursor to the next record.
        reader.ReadFloat();
        contacts.push_back(contact);
    }
    return contacts;
}

/// A new unit built in the battle's engine scene, or null when it cannot be spawned.
std::unique_ptr<Unit> SpawnInBattle(Context* context, const std::string& id)
{
    Scene* world = gBattleScene ? gBattleScene->GetWorldScene() : nullptr;
    if (!world)
        return nullptr;
    std::unique_ptr<Unit> unit(new Unit(context, id));
    // On failure the half-built unit is freed here by its unique_ptr, so callers only have to test
    // for null.
    if (!unit->Spawn(world))
        return nullptr;
    return unit;
}

// Takes ownership in every case: without a battle scene the unit is destroyed when the call
// returns.
void AddEffect(std::unique_ptr<Unit> unit)
{
    if (unit && gBattleScene)
        gBattleScene->effects.Add(std::move(unit));
}

// The pointer is borrowed from the model and is good only while the node keeps that model and
// material.
Material* FirstMaterial(Node* node)
{
    auto* model = node ? node->GetComponent<StaticModel>() : nullptr;
    return model ? model->GetMaterial(0) : nullptr;
}

// Draws z, then y, then x. Each draw advances the shared generator, so reordering these lines
// changes every later random value.
Vector3 RandomSpin(float low, float high)
{
    Vector3 spin;
    spin.z_ = RandomRange(low, high);
    spin.y_ = RandomRange(low, high);
    spin.x_ = RandomRange(low, high);
    return spin;
}

}

// One listener shared by all units. It is told of each message before the scene handles it.
std::function<void(const std::vector<std::string>&)> Unit::onNotify;

void Unit::SubscribeCollision()
{
    if (Node* node = GetNode())
        SubscribeToEvent(node, E_NODECOLLISION, URHO3D_HANDLER(Unit, HandleNodeCollision));
}

// Each unit handles a touch from its own side: it takes the partner's contact damage itself, and a
// shot also deals its own damage to the partner. A node that belongs to no unit still gives sparks
// and still stops a shot.
void Unit::HandleNodeCollision(StringHash, VariantMap& eventData)
{
    using namespace NodeCollision;

    if (dead)
        return;
    Node* otherNode = eventData[P_OTHERNODE].GetPtr<Node>();
    if (!otherNode)
        return;

    Unit* partner = FromNode(otherNode);
    // The body may sit on a child of the unit's node, so the parent is tried as well, one level up
    // and no further.
    if (!partner)
        partner = FromNode(otherNode->GetParent());

    // Only shots and beams react to the contact points of an item.
    bool contact = true;
    if (partner && partner->type == "fen" && !isAmmo && !isBeam)
        contact = false;

    if (partner && (partner->team == team || partner->dead))
        return;

    if (shipOrBoss == 1 && partner && partner->type == "fen")
    {
        if (gBattleScene && gBattleScene->effectSource && !gBattleScene->effectSource->IsPlaying())
            gBattleScene->effectSource->Play(gBattleScene->soundGet);
        // Flagged before the pick-up is applied, so a further contact in the same frame stops at
        // the dead test and the item is given once.
        partner->dead = true;
        partner->UnsubscribeFromAllEvents();
        SceneBattle::ApplyPickup(this);
    }

    if (!contact)
        return;

    // A spark added to a full effect list deletes one of the list's units, and that can be the
    // partner itself (an effect unit with a body). What follows needs only these two values of it,
    // read now, and it is hurt only while it still exists.
    const WeakPtr<Unit> partnerRef(partner);
    const float partnerDamage = partner ? partner->damage : 0.0f;
    const bool partnerNoDamage = partner && partner->noDamage;
    const bool hasPartner = partner != nullptr;
    // Cleared so that nothing below can reach the partner except through the weak reference.
    partner = nullptr;

    const std::vector<Contact> contacts = ReadContacts(eventData[P_CONTACTS].GetBuffer());
    for (const Contact& record : contacts)
    {
        // Lets about one contact point in three through, so a long touch does not fill the effect
        // list with sparks.
        if (std::rand() % 3 != 0)
            continue;
        std::unique_ptr<Unit> spark = SpawnInBattle(context_, "trace01");
        if (!spark)
            continue;
        spark->GetNode()->SetPosition(record.position);
        spark->velocity = record.normal * RandomRange(3.0f, 10.0f);
        spark->StartEmitter();
        AddEffect(std::move(spark));
    }

    if (!noDamage && hasPartner && !contacts.empty())
    {
        // Scaled by the frame's step, since this runs on every physics step the bodies touch.
        const Contact& last = contacts.back();
        // A zero amount must not reach TakeDamage, which throws a piece of debris on every hit,
        // even one that costs no life.
        if (last.distance != 0.0f && partnerDamage != 0.0f)
        {
            const float lastTimeStep = gBattleScene ? gBattleScene->lastTimeStep : 0.0f;
            // With a step of 0.02, a partner damage of 50 and a distance of -0.1 the amount is
            // -(0.02 * 50 * -0.1) = 0.1 life for this step.
            TakeDamage(-(lastTimeStep * partnerDamage * last.distance), last.position);
            if (type == "ship" && team == TeamPlayer && gBattleScene)
                gBattleScene->UpdateLifeBars();
        }
    }

    // A shot passes through debris and explosion parts; anything else solid stops it.
    if (isAmmo == 1 && !partnerNoDamage)
    {
        // A shot's damage is dealt whole, not scaled by the step, because Expire follows and the
        // shot cannot hit again.
        if (Unit* target = partnerRef.Get(); target && damage != 0.0f)
            target->TakeDamage(damage, GetNode() ? GetNode()->GetPosition() : Vector3::ZERO);
        Expire();
    }
}

// Takes life off and shows the hit. Ships, cannons and bosses throw debris at the point of impact,
// and a burst of explosion parts when life runs out; a plasma shield turns more transparent
// instead.
void Unit::TakeDamage(float amount, const Vector3& at)
{
    if (dead)
        return;
    // A boss cannot be hurt while any of its parts still stands.
    if (type == "boss" && !children.empty())
        return;

    life -= amount;
    if (life < 0.0f)
        dead = true;

    if (type == "ship" && team == TeamPlayer && gBattleScene)
        gBattleScene->UpdateLifeBars();

    if (id == "fen" && life <= 0.0f && gBattleScene)
    {
        // Shooting an item away moves on the item that the next pick-up gives.
        ++gBattleScene->itemIndex;
        // Wraps to the first item: with four items, index 3 becomes 4 and then 0. An empty list
        // also ends at 0.
        if (gBattleScene->itemIndex >= gBattleScene->items.size())
            gBattleScene->itemIndex = 0;
        gBattleScene->UpdateItemIcon();
    }

    Node* node = GetNode();
    if (type == "ship" || type == "cannon" || type == "boss")
    {
        // An effect unit that takes damage can be the one its own debris pushes out of the full
        // effect list; once it is gone there is nobody left to throw the rest.
        const WeakPtr<Unit> self(this);
        // A hit that does not kill throws a single piece; the values below are raised only when
        // life has run out.
        int pieces = 1;
        float spread = 3.0f;
        float lifeLow = 2.0f;
        float lifeHigh = 3.0f;
        SoundSource* explosionSource = gBattleScene ? gBattleScene->explosionSource : nullptr;
        if (life <= 0.0f)
        {
            if (type == "boss")
            {
                // Gives 3 to 14 pieces for a boss, against 3 to 7 for a ship or cannon.
                pieces = std::rand() % 12 + 3;
                spread = 1.5f;
                lifeLow = 5.0f;
                lifeHigh = 7.0f;
                // Played even if the source is busy, cutting off an ordinary explosion, while
                // ordinary explosions wait for silence.
                if (explosionSource)
                    explosionSource->Play(gBattleScene->soundBossBang);
            }
            else
            {
                pieces = std::rand() % 5 + 3;
                if (explosionSource && !explosionSource->IsPlaying())
                    explosionSource->Play(gBattleScene->soundExplosion);
            }
        }

        Material* hull = FirstMaterial(node);
        for (int i = 0; i < pieces; ++i)
        {
            std::unique_ptr<Unit> piece = SpawnInBattle(context_, std::rand() % 2 ? "piece02" : "piece01");
            if (!piece)
                continue;
            Node* pieceNode = piece->GetNode();
            pieceNode->SetPosition(at);
            Vector3 scatter;
            scatter.z_ = RandomRange(-spread, spread);
            scatter.y_ = RandomRange(0.0f, spread);
            scatter.x_ = RandomRange(-spread, spread);
            // The piece inherits a share of the unit's motion: with spread 3, a velocity of 10
            // passes on 3, and the scatter adds up to 3 either way. Upward scatter is never
            // negative.
            piece->velocity = velocity * spread / 10.0f + scatter;
            piece->spin = RandomSpin(-10.0f, 10.0f);
            piece->lifetime = RandomRange(lifeLow, lifeHigh);
            piece->lifetimeTotal = piece->lifetime;
            // Lets shots fly through the piece and spares it contact damage.
            piece->noDamage = true;
            piece->team = TeamDebris;
            MarkNode(pieceNode, piece.get());
            if (hull)
            {
                if (auto* model = pieceNode->GetComponent<StaticModel>())
                    model->SetMaterial(hull);
            }
            // The pointer is empty after this call and the list may drop units, so the piece must
            // be fully set up before it.
            AddEffect(std::move(piece));
            if (self.Expired())
                return;
        }

        if (life <= 0.0f)
        {
            const Vector3 centre = node ? node->GetPosition() : at;
            for (int i = 0; i < 30; ++i)
            {
                std::unique_ptr<Unit> part = SpawnInBattle(context_, "expl01");
                if (!part)
                    continue;
                Node* partNode = part->GetNode();
                partNode->SetPosition(centre);
                Vector3 scatter;
                scatter.z_ = RandomRange(-0.6f, 0.6f);
                scatter.y_ = RandomRange(0.0f, 0.6f);
                scatter.x_ = RandomRange(-0.6f, 0.6f);
                part->velocity = velocity * 0.6f + scatter;
                part->spin = RandomSpin(-1.0f, 1.0f);
                part->lifetime = RandomRange(1.0f, 2.0f);
                // Unit::Update divides by this to find how far the part has burnt: with 2.0 in
                // total and 0.5 left the fraction is 0.75, in the grey stage.
                part->lifetimeTotal = part->lifetime;
                part->noDamage = true;
                part->fading = true;
                part->team = TeamEnemy;
                MarkNode(partNode, part.get());
                if (auto* model = partNode->GetComponent<StaticModel>())
                {
                    model->SetViewMask(2);
                    // Each part burns out on its own colour, so it needs its own material.
                    if (Material* material = model->GetMaterial(0))
                        model->SetMaterial(material->Clone());
                }
                AddEffect(std::move(part));
                if (self.Expired())
                    return;
            }
        }
    }
    else if (type == "shield" && id == "plasmashield")
    {
        auto* model = node ? node->GetComponent<StaticModel>() : nullptr;
        Material* material = model ? model->GetMaterial(0) : nullptr;
        if (material)
        {
            // Cloned so that the new alpha does not show on other models that share the material.
            SharedPtr<Material> faded = material->Clone();
            Color colour = faded->GetShaderParameter("MatDiffColor").GetColor();
            // Alpha follows the remaining life: 10 gives 0.8 and 5 gives 0.4.
            colour.a_ = static_cast<float>(static_cast<double>(life) * 0.8 / 10.0);
            faded->SetShaderParameter("MatDiffColor", colour);
            model->SetMaterial(faded);
        }
    }
}

// Ends a shot, and does nothing for other units. The object stays alive after the call, so the
// collision handler that called it can still return through it.
void Unit::Expire()
{
    if (isAmmo != 1)
        return;
    dead = true;
    UnsubscribeFromAllEvents();

    Node* node = GetNode();
    const Vector3 at = node ? node->GetPosition() : Vector3::ZERO;
    if (typesub == "plasma")
    {
        float battery = 0.0f;
        auto value = values.find("battery");
        if (value != values.end() && value->second)
            battery = value->second->value;
        // A missing, null or zero battery counts as 1, so a plasma shot still breaks up.
        if (battery == 0.0f)
            battery = 1.0f;
        // The fraction is cut off: a battery of 1 gives 3 fragments, and 1.5 gives 4.
        const int fragments = static_cast<int>(3.0f * battery);
        for (int i = 0; i < fragments; ++i)
        {
            std::unique_ptr<Unit> fragment = SpawnInBattle(context_, "plasma02");
            if (!fragment)
                continue;
            Vector3 v;
            v.z_ = RandomRange(-0.5f, 0.0f);
            v.y_ = 0.0f;
            v.x_ = RandomRange(-1.0f, 1.0f);
            fragment->velocity = v;
            Vector3 spin;
            spin.z_ = RandomRange(0.0f, 1.0f);
            spin.y_ = RandomRange(-1.0f, 1.0f);
            spin.x_ = RandomRange(0.0f, 1.0f);
            fragment->spin = spin;
            fragment->lifetime = RandomRange(5.0f, 7.0f);
            fragment->lifetimeTotal = fragment->lifetime;
            // The velocity doubles as the starting offset, so fragments begin apart and already
            // lie in the direction they fly.
            fragment->GetNode()->SetPosition(at + v);
            // Sharing the shot's team keeps fragments from reacting to one another or to the side
            // that fired.
            fragment->team = team;
            fragment->isAmmo = 1;
            fragment->SubscribeCollision();
            if (gBattleScene)
                gBattleScene->units.Add(std::move(fragment));
        }
    }

    std::unique_ptr<Unit> spark = SpawnInBattle(context_, "trace01");
    if (spark)
    {
        spark->GetNode()->SetPosition(at);
        spark->velocity = Vector3::ZERO;
        spark->StartEmitter();
        AddEffect(std::move(spark));
    }
}

// Appends the sender's name to the caller's own vector, so a message must be built afresh for each
// call or the names pile up.
void Unit::Notify(std::vector<std::string>& message)
{
    message.push_back(label.empty() ? id : label);
    if (onNotify)
        onNotify(message);
    SceneBattle::HandleDeviceMessage(message);
}
