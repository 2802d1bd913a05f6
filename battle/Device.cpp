/*
 * Runs one fitted device from its definition: timed shots, beams and shields. Activate takes the
 * timing and builds shield units, Update moves the units kept in `ownedUnits` and runs the
 * countdown down, and Fire acts once that countdown is exactly 0, calling Reload to start the next
 * wait. Ammunition is handed over to the battle scene's unit list, while beams and shield pieces
 * stay here and are placed anew from their owner's position. Boost counters are spent in Reload,
 * Fire and UpdateBeam, and changes reach the HUD through the owner.
 */
#include "battle/Device.h"

#include "app/Brimlok.h"
#include "battle/SceneBattle.h"
#include "battle/Unit.h"
#include "battle/UnitRandom.h"
#include "definitions/DeviceDef.h"

#include "engine/audio/SoundSource.h"
#include "engine/graphics/Drawable.h"
#include "engine/graphics/GraphicsDefs.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Octree.h"
#include "engine/graphics/OctreeQuery.h"
#include "engine/graphics/StaticModel.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector4.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <algorithm>

using namespace Urho3D;

namespace
{

// GetDeviceType returns a reference, so its fallback must outlive the call; a local string would
// dangle.
const std::string noType;

/// However long a definition makes a beam, it reaches no further than the battlefield is deep.
constexpr float maxBeamLength = 41.0f;

// Drops the fraction instead of rounding: 149.98 is reported as "149".
std::string WholeNumberText(float value)
{
    return std::to_string(static_cast<int>(value));
}

}

Device::Device(Unit* owner, const std::string& deviceId) :
    deviceId(deviceId),
    owner(owner)
{
}

// The owner must still be alive here, because running boosts are reported as "off" through it.
Device::~Device()
{
    if (def)
    {
        if (def->type == "gun" && reloadBoostShots > 0)
        {
            reloadBoostShots = 0;
            Report("off", "reload boost");
        }
        if (damageBoostLeft > 0.0f)
        {
            damageBoostLeft = 0.0f;
            Report("off", "damage boost");
        }
    }
    // Each slot turns null as its unit is deleted, while the vector keeps its size; the empty
    // slots go afterwards.
    for (std::unique_ptr<Unit>& unit : ownedUnits)
        unit.reset();
    ownedUnits.clear();
}

const std::string& Device::GetDeviceType() const
{
    return def ? def->type : noType;
}

// A device without an owner drops its reports silently.
void Device::Report(const std::string& value, const char* effect)
{
    if (!owner)
        return;
    DeviceMessage message{value, effect, GetDeviceType(), "device"};
    owner->Notify(message);
}

// May be called again after `def` changes. Timing and ammunition speed are taken even without an
// owner node, but a shield is built only by a call made once the node exists.
void Device::Activate()
{
    if (!def)
        return;
    // The shield branches here and in Update compare `deviceId`, so it must follow the definition.
    deviceId = def->id;
    // Without a positive lower bound the old timing stays; for a new device that is 10000 for both
    // values.
    if (def->reload.x_ > 0.0f)
    {
        // Two separate draws: the first wait may be 1.2 while the lasting period is 1.7, so equal
        // devices do not fire in step.
        period = RandomRange(def->reload.x_, def->reload.y_);
        countdown = RandomRange(def->reload.x_, def->reload.y_);
    }
    // Once set, this speed takes precedence in Fire over the `vel` of each ammunition definition.
    if (def->hasAmmovel)
    {
        hasAmmoSpeed = true;
        ammoSpeed = def->ammovel;
    }

    // A device fitted while its unit is being constructed has no node to build shields around yet.
    Node* ownerNode = owner ? owner->GetNode() : nullptr;
    if (!ownerNode)
        return;

    bool failed = false;
    if (deviceId == "slabshield")
    {
        const Vector3 centre = ownerNode->GetPosition();
        ownedUnits.clear();
        // Sixteen pieces at 22.5 degrees close the full 360. Piece 4 has angle 90, which turns the
        // offset (2.8, 0, 0) into (0, 0, -2.8). If a piece fails, the ones already built remain.
        for (int k = 0; k < 16 && !failed; ++k)
        {
            BuildShieldUnit("shield01", failed);
            if (failed)
                break;
            Unit* piece = ownedUnits.back().get();
            const float angle = static_cast<float>(k) * 22.5f;
            piece->GetNode()->Rotate(Quaternion(0.0f, angle + 90.0f, 0.0f), TS_LOCAL);
            // Update turns this stored offset each frame and derives the position from it.
            piece->parentOffset = Quaternion(0.0f, angle, 0.0f) * Vector3(2.8f, 0.0f, 0.0f);
            piece->GetNode()->SetPosition(centre + piece->parentOffset);
        }
    }
    else if (deviceId == "plasmashield")
    {
        ownedUnits.clear();
        BuildShieldUnit("plasmashield", failed);
        if (!failed)
        {
            // Placed in scene coordinates; the first update moves it onto its owner.
            Unit* shield = ownedUnits.back().get();
            shield->parentOffset = Vector3(3.0f, 0.0f, 0.0f);
            shield->GetNode()->SetPosition(Vector3(3.0f, 0.0f, 0.0f));
        }
    }
}

// Needs an owner with a node. On failure the new unit is deleted on return and `ownedUnits` is
// unchanged, so callers must test `failed` before using back().
void Device::BuildShieldUnit(const char* unitId, bool& failed)
{
    Node* ownerNode = owner->GetNode();
    std::unique_ptr<Unit> unit(new Unit(owner->GetContext(), unitId));
    if (!unit->Spawn(ownerNode->GetScene()))
    {
        failed = true;
        return;
    }
    unit->team = owner->team;
    unit->SubscribeCollision();
    // The raw pointer stays valid after the move below: only the ownership moves, not the unit.
    Unit::MarkNode(unit->GetNode(), unit.get());
    ownedUnits.push_back(std::move(unit));
}

void Device::Reload()
{
    if (reloadBoostShots <= 0)
    {
        countdown = period;
        return;
    }
    --reloadBoostShots;
    // Computed before the factor is reset below, so the last boosted shot still gets its shorter
    // wait.
    countdown = period * reloadBoostFactor;
    if (reloadBoostShots == 0)
    {
        reloadBoostFactor = 1.0f;
        Report("off", "reload boost");
    }
    else
        Report(std::to_string(reloadBoostShots), "reload boost");
}

void Device::Fire()
{
    if (countdown != 0.0f || !def)
        return;
    // While a beam is held, the countdown is left at 0, so Fire can light a new one as soon as the
    // list is empty.
    if (GetDeviceType() == "beam" && !ownedUnits.empty())
        return;
    // The wait starts before anything is spawned, so a boosted reload is spent even if no unit can
    // be built.
    Reload();

    Node* ownerNode = owner ? owner->GetNode() : nullptr;
    if (!ownerNode)
        return;
    const Vector3 P = ownerNode->GetPosition();
    const Quaternion O = ownerNode->GetRotation();
    Quaternion M = Quaternion::IDENTITY;
    // If the mount direction yields no valid rotation, shots keep the owner's own heading.
    if (!M.FromLookRotation(mountDir, Vector3::UP))
        M = Quaternion::IDENTITY;

    SoundSource* effectSource = gBattleScene ? gBattleScene->effectSource : nullptr;
    // One sound per call, however many units leave. A gun shot does not interrupt a sound still
    // playing; a beam does.
    bool soundDone = false;
    // Indexed: a pick-up may replace `def` only between frames, but the list is read while the
    // battle's registry grows.
    for (std::size_t i = 0; i < def->ammoDefs.size(); ++i)
    {
        const AmmoDef& ammo = def->ammoDefs[i];
        std::unique_ptr<Unit> unit(new Unit(owner->GetContext(), ammo.id));
        // A unit that cannot be spawned is skipped and the rest of the list still fires.
        if (!unit->Spawn(ownerNode->GetScene()))
            continue;
        Node* node = unit->GetNode();

        if (unit->type == "ammo")
        {
            if (!soundDone)
            {
                soundDone = true;
                if (effectSource && !effectSource->IsPlaying())
                    effectSource->Play(gBattleScene->soundShoot);
            }
            node->SetPosition(P + ammo.pos + def->pos + mountOffset);
            // Local turns multiply on the right, so the node ends up with O * ammo.rotation * M.
            node->SetRotation(O);
            node->Rotate(ammo.rotation, TS_LOCAL);
            node->Rotate(M, TS_LOCAL);

            // The ammunition's own turn enters the velocity twice; the content is tuned to it.
            Vector3 v(0.0f, 0.0f, hasAmmoSpeed ? ammoSpeed : ammo.vel);
            v = (O * ammo.rotation) * v;
            v = (M * ammo.rotation) * v;
            // The same random turn goes to the node and the velocity, so the shot still points
            // where it flies. A `rangle` y of 5 gives a yaw between -5 and 5 degrees.
            if (ammo.rangle != Vector3::ZERO)
            {
                const float az = RandomRange(-ammo.rangle.z_, ammo.rangle.z_);
                const float ay = RandomRange(-ammo.rangle.y_, ammo.rangle.y_);
                const float ax = RandomRange(-ammo.rangle.x_, ammo.rangle.x_);
                const Quaternion R(ax, ay, az);
                node->Rotate(R, TS_LOCAL);
                v = R * v;
            }
            unit->velocity = v;
            unit->team = owner->team;
            unit->isAmmo = 1;
            unit->SubscribeCollision();

            // Here the boost counts ammunition units, not calls: a device with two ammunition
            // definitions uses up 2 per Fire, so 150 lasts for 75 calls.
            if (damageBoostLeft > 0.0f)
            {
                // Plasma receives the factor as its "battery" value and its damage is left alone.
                if (unit->typesub == "plasma")
                    unit->SetValue("battery", damageBoostFactor);
                else
                    unit->damage *= damageBoostFactor;
                damageBoostLeft -= 1.0f;
                if (damageBoostLeft <= 0.0f)
                {
                    damageBoostLeft = 0.0f;
                    damageBoostFactor = 1.0f;
                }
                Report(WholeNumberText(damageBoostLeft), "damage boost");
            }

            // The battle's list takes ownership; without a battle scene the unit is deleted at the
            // end of this pass.
            if (gBattleScene)
                gBattleScene->units.Add(std::move(unit));
        }
        else if (unit->type == "beam")
        {
            if (!soundDone)
            {
                soundDone = true;
                if (effectSource)
                    effectSource->Play(gBattleScene->soundLaser);
            }
            // A beam gets no velocity and no collision subscription: UpdateBeam places it and
            // deals its damage by ray.
            unit->isBeam = 1;
            unit->team = owner->team;
            Unit::MarkNode(node, unit.get());
            node->SetPosition(P + ammo.pos);
            node->SetRotation(O);
            node->Rotate(ammo.rotation, TS_LOCAL);
            node->Rotate(M, TS_LOCAL);
            unit->parentOffset = ammo.pos;
            ownedUnits.push_back(std::move(unit));
        }
    }
}

// At most one kind of owned unit is handled per call, but the countdown runs for each device, with
// or without an owner node.
void Device::Update(float timeStep)
{
    Node* ownerNode = owner ? owner->GetNode() : nullptr;
    if (ownerNode && deviceId == "slabshield" && !ownedUnits.empty())
    {
        const Vector3 P = ownerNode->GetPosition();
        // The ring turns at 45 degrees per second, each piece facing away from its owner.
        const Quaternion turn(0.0f, 45.0f * timeStep, 0.0f);
        for (std::size_t i = 0; i < ownedUnits.size(); ++i)
        {
            Unit* piece = ownedUnits[i].get();
            // The piece's own update comes first, so the ring position set below has the last
            // word.
            piece->Update(timeStep, timeStep, 0);
            piece->parentOffset = turn * piece->parentOffset;
            if (Node* node = piece->GetNode())
            {
                node->SetPosition(P + piece->parentOffset);
                node->LookAt(P + 2.0f * piece->parentOffset, Vector3::UP, TS_WORLD);
            }
        }
    }
    else if (ownerNode && deviceId == "plasmashield")
    {
        for (std::unique_ptr<Unit>& shield : ownedUnits)
        {
            if (Node* node = shield->GetNode())
            {
                node->SetPosition(ownerNode->GetPosition());
                // Dividing by 0.1 makes this 10 degrees per second around each of the two axes.
                node->Roll(timeStep / 0.1f, TS_LOCAL);
                node->Yaw(timeStep / 0.1f, TS_LOCAL);
            }
        }
    }
    else if (ownerNode && GetDeviceType() == "beam")
    {
        for (std::size_t i = 0; i < ownedUnits.size(); ++i)
        {
            if (ownedUnits[i]->GetNode())
                UpdateBeam(ownedUnits[i].get(), timeStep);
        }
    }

    if (countdown != 0.0f)
    {
        countdown -= timeStep;
        // It must land on exactly 0: Fire waits for that.
        if (countdown < 0.0f)
            countdown = 0.0f;
    }
}

// Needs nodes on both owner and beam, and a definition, which the "beam" type check in Update
// implies. Order matters: the ray gives the length and the target, and the damage is dealt before
// an expiring boost resets its factor.
void Device::UpdateBeam(Unit* beam, float timeStep)
{
    Node* ownerNode = owner->GetNode();
    Node* beamNode = beam->GetNode();
    const Vector3 D = ownerNode->GetRotation() * Vector3(0.0f, 0.0f, 1.0f);
    const Vector3 origin = ownerNode->GetPosition() + D + beam->parentOffset;
    const float maxLen = std::min(def->len, maxBeamLength);

    // Starting at the cap means that a ray without a hit leaves the beam at `maxLen`.
    float dist = maxBeamLength;
    Vector3 hitPosition;
    Node* hitNode = nullptr;
    Scene* viewScene = gApp ? gApp->viewportScene : nullptr;
    Octree* octree = viewScene ? viewScene->GetComponent<Octree>() : nullptr;
    if (octree)
    {
        std::vector<RayQueryResult> results;
        // Tests real triangles, not bounding boxes, and only drawables whose view mask has bit 0.
        RayOctreeQuery query(results, Ray(origin, D.Normalized()), RAY_TRIANGLE, maxLen, DRAWABLE_GEOMETRY, 1);
        octree->RaycastSingle(query);
        if (!results.empty())
        {
            hitPosition = results[0].position_;
            dist = (hitPosition - origin).Length();
            if (results[0].drawable_)
                hitNode = results[0].drawable_->GetNode();
        }
    }
    const float L = std::min(dist, maxLen);
    // A length of 10 gives scale 0.9, and the full 41 gives 4.0.
    beamNode->SetScale(Vector3(1.0f, 1.0f, L / 10.0f - 0.1f));

    // The beam compares no teams: it burns whatever stands in its way.
    if (hitNode)
    {
        Unit* hit = gBattleScene ? gBattleScene->units.Find(hitNode) : nullptr;
        // Second way to the unit, for nodes the battle's list does not know; without a stored
        // pointer nothing is burnt.
        if (!hit)
            hit = hitNode->GetVar("U").GetPtr<Unit>();
        // Beam damage is per second: 30 with a 0.02 s frame and factor 2 takes 1.2.
        if (hit)
            hit->TakeDamage(beam->damage * timeStep * damageBoostFactor, hitPosition);
    }

    // Beam boost time runs only while the beam is firing.
    if (damageBoostLeft > 0.0f)
    {
        // In a beam this counter holds seconds, whereas Fire counts ammunition units with it.
        damageBoostLeft -= timeStep;
        if (damageBoostLeft <= 0.0f)
        {
            damageBoostLeft = 0.0f;
            damageBoostFactor = 1.0f;
        }
        Report(WholeNumberText(damageBoostLeft), "damage boost");
    }

    if (auto* model = beamNode->GetComponent<StaticModel>())
    {
        if (Material* material = model->GetMaterial(0))
        {
            Vector4 offset = material->GetShaderParameter("UOffset").GetVector4();
            // The shift is stored in the material itself, so beams sharing one material object
            // move it together.
            offset.w_ += timeStep * 0.5f;
            material->SetShaderParameter("UOffset", offset);
        }
        const Vector3 S = beamNode->GetScale();
        beamNode->SetPosition(origin + beam->parentOffset + 5.0f * (S * D));
    }
}
