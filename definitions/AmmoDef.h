#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <string>

/// One shot that a device releases each time it fires.
struct AmmoDef
{
    std::string id;
    float vel = 0.0f;
    Urho3D::Quaternion rotation = Urho3D::Quaternion::IDENTITY;
    Urho3D::Vector3 pos = Urho3D::Vector3::ZERO;
    Urho3D::Vector3 rangle = Urho3D::Vector3::ZERO;
    // Kept with the entry, read by nothing; an entry without "len" holds 0.
    float len = 0.0f;
};
