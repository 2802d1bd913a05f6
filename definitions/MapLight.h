#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

/// One light of a map; both the battle and the editor make it a directional light.
struct MapLight
{
    Urho3D::Vector3 dir = Urho3D::Vector3::ZERO;
    Urho3D::Vector3 pos = Urho3D::Vector3::ZERO;
    Urho3D::Color clr = Urho3D::Color::WHITE;
    int type = 0;
};
