#include "battle/Unit.h"

#include "battle/Device.h"
#include "battle/UnitRandom.h"
#include "definitions/DeviceDef.h"

#include "engine/graphics/Material.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/graphics/StaticModel.h"
#include "engine/math/Vector4.h"
#include "engine/scene/Node.h"

using namespace Urho3D;

namespace
{

bool IsShipOrAmmo(const std::string& type)
{
    return type == "ship" || type == "ammo";
}

bool IsShipAmmoOrTrace(const std::string& type)
{
    return type == "ship" || type == "ammo" || type == "trace";
}

/// Explosion parts burn from yellow through red to a fading grey over their lifetime.
void Recolour(Material* material, float f)
{
    Vector4 diff = material->GetShaderParameter("MatDiffColor").GetVector4();
    Vector4 emissive = material->GetShaderParameter("MatEmissiveColor").GetVector4();
    if (f < 0.2f)
    {
        diff.y_ = (0.2f - 0.5f * f) / 0.2f;
        emissive.y_ = diff.y_;
    }
    else if (f < 0.5f)
    {
        diff.x_ = (0.5f - f) / 0.3f;
        diff.y_ = (0.5f - f) * 0.5f / 0.3f;
        emissive.x_ = diff.x_;
        emissive.y_ = diff.y_;
    }
    else
    {
        const float grey = 2.0f * (f - 0.5f);
        diff = Vector4(grey, grey, grey, 1.0f - f);
    }
    material->SetShaderParameter("MatDiffColor", diff);
    material->SetShaderParameter("MatEmissiveColor", emissive);
}

}

void Unit::Update(float timeStep, float worldTimeStep, int moveMode)
{
    Node* node = GetNode();
    if (!node)
        return;

    // Index walk: firing may not touch this list, but a device's messages reach the HUD, which
    // reads it.
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        Device* device = devices[i].get();
        if (autoFire)
            device->Fire();
        device->Update(timeStep);
    }

    const bool spinning = spin != Vector3::ZERO;
    const Quaternion turn = spinning ? Quaternion(spin.x_, spin.y_, spin.z_) : Quaternion::IDENTITY;

    // The battlefield scrolls by moving every unit toward -z; enemies drift three times as fast.
    const Vector3 drift = Vector3(0.0f, 0.0f, -1.0f) * (autoFire ? 3.0f : 1.0f);
    const bool isChild = parent != nullptr;
    Vector3 step = Vector3::ZERO;
    Vector3 position = isChild ? Vector3::ZERO : node->GetPosition();
    Vector3& moved = isChild ? step : position;

    bool moves = true;
    float velocityStep = 0.0f;
    float driftStep = 0.0f;
    bool applySpin = false;
    if (isChild)
    {
        velocityStep = IsShipAmmoOrTrace(type) ? timeStep : worldTimeStep;
        applySpin = true;
    }
    else if (moveMode == 0)
    {
        velocityStep = worldTimeStep;
        driftStep = timeStep;
        applySpin = true;
    }
    else if (moveMode == 1)
    {
        velocityStep = IsShipOrAmmo(type) ? timeStep : worldTimeStep;
        driftStep = velocityStep;
    }
    else if (moveMode == 2)
        velocityStep = IsShipAmmoOrTrace(type) ? timeStep : worldTimeStep;
    else
        moves = false;

    if (moves)
    {
        velocity += acceleration * velocityStep;
        moved += velocity * velocityStep + drift * driftStep;
    }
    // Spin is in degrees per call, not per second, whatever the step.
    if (applySpin && spinning)
        node->Rotate(turn, TS_LOCAL);

    // Children follow where this unit was before its own move below.
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->Update(timeStep, worldTimeStep, moveMode);

    if (shipOrBoss == 1 && team == TeamEnemy)
    {
        // No clamping: a unit that overshoots turns back from where it got to.
        moved.x_ += patrolSpeed * timeStep;
        if ((patrolSpeed > 0.0f && moved.x_ > patrolMaxX) || (patrolSpeed <= 0.0f && moved.x_ < patrolMinX))
            patrolSpeed = -patrolSpeed;
    }

    if (isChild)
    {
        parentOffset += step;
        Node* parentNode = parent->GetNode();
        position = (parentNode ? parentNode->GetPosition() : Vector3::ZERO) + parentOffset;
    }

    // A unit that stays put leaves its node alone: every move wakes its body in the physics world.
    if (position != node->GetPosition())
        node->SetPosition(position);

    if (position.z_ < -20.0f)
    {
        // Past the near edge the unit is lost, not destroyed: an emptied type earns no score.
        type.clear();
        dead = true;
    }
    else if (position.z_ > 31.0f && isAmmo)
        dead = true;
    if (position.x_ < -40.0f || position.x_ > 40.0f)
        dead = true;

    if (life <= 0.0f)
    {
        if (type == "wall")
        {
            // A destroyed wall lives on for a while as tumbling debris.
            type = "trace";
            velocity.z_ = RandomRange(-10.0f, 10.0f);
            velocity.x_ = RandomRange(-10.0f, 10.0f);
            velocity.y_ = 0.0f;
            life = 0.1f;
            lifetime = 3.0f;
            lifetimeTotal = 3.0f;
            spin.z_ = RandomRange(-10.0f, 10.0f);
            spin.y_ = RandomRange(-10.0f, 10.0f);
            spin.x_ = RandomRange(-10.0f, 10.0f);
        }
        else
            dead = true;
    }

    if (fading)
    {
        const float f = (lifetimeTotal - lifetime) / lifetimeTotal;
        const float grow = timeStep / lifetimeTotal;
        node->SetScale(node->GetScale() + Vector3(grow, grow, grow));
        // A part without a model or material has nothing to recolour.
        if (auto* model = node->GetComponent<StaticModel>())
        {
            if (Material* material = model->GetMaterial(0))
                Recolour(material, f);
        }
    }

    if (lifetime != -1.0f)
    {
        lifetime -= timeStep;
        if (lifetime < 0.0f)
            dead = true;
    }
}

void Unit::UpdateParts()
{
    for (std::size_t i = 0; i < devices.size();)
    {
        Device* device = devices[i].get();
        auto& owned = device->ownedUnits;
        for (std::size_t k = 0; k < owned.size();)
        {
            if (owned[k]->dead)
                owned.erase(owned.begin() + static_cast<std::ptrdiff_t>(k));
            else
                ++k;
        }
        if ((device->deviceId == "slabshield" || device->deviceId == "plasmashield") && owned.empty())
            device->destroyed = true;
        if (device->destroyed)
        {
            std::unique_ptr<Device> removed = std::move(devices[i]);
            devices.erase(devices.begin() + static_cast<std::ptrdiff_t>(i));
            removed.reset();
        }
        else
            ++i;
    }

    const std::size_t childCount = children.size();
    for (std::size_t i = 0; i < children.size();)
    {
        if (children[i]->dead)
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }

    // A boss that has just lost its last part changes into its second phase; it cannot happen
    // twice, since it needs a part to be lost.
    if (childCount > 0 && children.empty() && type == "boss")
    {
        for (std::size_t i = 0; i < devices.size();)
        {
            const DeviceDef* def = devices[i]->def;
            if (def && (def->type == "gun" || def->type == "beam"))
            {
                std::unique_ptr<Device> removed = std::move(devices[i]);
                devices.erase(devices.begin() + static_cast<std::ptrdiff_t>(i));
                removed.reset();
            }
            else
                ++i;
        }

        patrolMinX = -9.0f;
        patrolMaxX = 9.0f;
        patrolSpeed = 3.0f;
        velocity = Vector3(0.0f, 0.0f, 1.0f);

        if (Node* node = GetNode())
        {
            for (const char* name : {"wing1r_", "wing1l_", "wing0r_", "wing0l_"})
            {
                if (Node* wing = node->GetChild(name))
                    wing->Remove();
            }
            const std::pair<const char*, float> drawnIn[] = {
                {"wing0r", 1.5f}, {"wing0l", -1.5f}, {"wing1r", 2.0f}, {"wing1l", -2.0f}};
            for (const auto& wing : drawnIn)
            {
                if (Node* wingNode = node->GetChild(wing.first))
                {
                    Vector3 at = wingNode->GetPosition();
                    at.x_ = wing.second;
                    wingNode->SetPosition(at);
                }
            }
        }

        const std::pair<Vector3, float> guns[] = {
            {Vector3(-3.0f, 0.0f, -3.5f), 5.0f},
            {Vector3(1.0f, 0.0f, -4.5f), 6.0f},
            {Vector3(1.0f, 0.0f, -4.5f), 7.0f},
            {Vector3(3.0f, 0.0f, -3.5f), 8.0f},
        };
        std::size_t fitted = 0;
        for (int k = 0; k < 4; ++k)
        {
            Device* gun = AddDevice("bgun");
            if (!gun)
                continue;
            // The table goes by the guns actually fitted, not by the attempts.
            gun->mountOffset = guns[fitted].first;
            gun->period = guns[fitted].second;
            gun->countdown = guns[fitted].second;
            ++fitted;
        }
    }
}

void Unit::StartEmitter()
{
    Node* node = GetNode();
    if (!node)
        return;
    Node* emitterNode = node->GetChild("pe");
    if (!emitterNode)
        return;
    emitterNode->SetEnabled(true);
    if (auto* emitter = emitterNode->GetComponent<ParticleEmitter>())
        emitter->SetEmitting(true);
}
