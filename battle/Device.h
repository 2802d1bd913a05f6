#pragma once

#include "engine/math/Vector3.h"

#include <memory>
#include <string>
#include <vector>

struct DeviceDef;
class Unit;

/// How devices report boost changes to the HUD: value, effect, device type, "device", unit label.
using DeviceMessage = std::vector<std::string>;

/// One gun, beam or shield fitted to a unit, with its reload timing and boosts.
class Device
{
public:
    Device(Unit* owner, const std::string& deviceId);
    ~Device();

    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    /// The definition's type ("gun", "beam", ...), or an empty text without a definition.
    const std::string& GetDeviceType() const;
    /// Takes the timing from the definition again and builds the units of a shield.
    void Activate();
    void Reload();
    /// Releases the shots or the beam when the countdown has run out exactly.
    void Fire();
    void Update(float timeStep);

    std::string deviceId;
    const DeviceDef* def = nullptr;
    float period = 10000.0f;
    float countdown = 10000.0f;
    int reloadBoostShots = 0;
    int reloadBoostGrant = 150;
    float reloadBoostFactor = 1.0f;
    float damageBoostLeft = 0.0f;
    float damageBoostGrant = 150.0f;
    float damageBoostFactor = 1.0f;
    bool destroyed = false;
    Urho3D::Vector3 mountOffset;
    Urho3D::Vector3 mountDir;
    float ammoSpeed = 0.0f;
    bool hasAmmoSpeed = false;
    std::vector<std::unique_ptr<Unit>> ownedUnits;
    Unit* const owner;

private:
    void Report(const std::string& value, const char* effect);
    void BuildShieldUnit(const char* unitId, bool& failed);
    void UpdateBeam(Unit* beam, float timeStep);
};
