#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

#include <string>

/// One object placed on a map.
struct MapObject
{
    std::string id;
    /// Units spawned as one formation; below 1 a single unit.
    int group = -1;
    int way = 0;
    /// Its z also decides when the battle spawns the object.
    Urho3D::Vector3 pos = Urho3D::Vector3::ZERO;
    bool hasRot = false;
    Urho3D::Vector3 rot = Urho3D::Vector3::ZERO;
    Urho3D::Vector3 scale = Urho3D::Vector3::ONE;
    bool hasColor = false;
    Urho3D::Color color = Urho3D::Color::WHITE;
    Urho3D::Color color2 = Urho3D::Color::WHITE;
    /// Hit points the map gives the unit; 0 leaves the definition's.
    float life = 0.0f;
};
