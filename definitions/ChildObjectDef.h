#pragma once

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <string>

/// A child object that comes with every unit of its parent's definition.
struct ChildObjectDef
{
    std::string id;
    Urho3D::Vector3 pos = Urho3D::Vector3::ZERO;
    /// Euler angles in degrees; zero means no extra rotation.
    Urho3D::Vector3 rot = Urho3D::Vector3::ZERO;
    /// Zero means the child's node is not scaled.
    Urho3D::Vector3 scale = Urho3D::Vector3::ZERO;
    /// Copies along the two grid directions, each at most 10; (0, 0) is a single child.
    Urho3D::IntVector2 repeat = Urho3D::IntVector2::ZERO;
    Urho3D::Vector2 repeatstep = Urho3D::Vector2::ZERO;
};
