#pragma once

#include "definitions/AmmoDef.h"

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <string>
#include <vector>

/// A gun, beam or shield: what it fires, how fast it reloads. Also the record of a "device" entry
/// of an object definition, which adds the mount position and direction.
struct DeviceDef
{
    std::string id;
    std::string type;
    std::string typesub;
    float ammovel = 0.0f;
    bool hasAmmovel = false;
    Urho3D::Vector2 reload = Urho3D::Vector2::ZERO;
    Urho3D::Vector3 pos = Urho3D::Vector3::ZERO;
    Urho3D::Vector3 dir = Urho3D::Vector3::ZERO;
    std::vector<AmmoDef> ammoDefs;
    float len = 40.0f;
    int rebound = 0;
};
