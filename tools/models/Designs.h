#pragma once

#include "tools/models/MeshBuilder.h"

#include <functional>
#include <utility>
#include <vector>

/// One model: its file name below Models/ (without ".mdl") and how to build it. Crafts face +Z
/// with +Y up; every part that takes its own material in the templates is a geometry of its own,
/// in the templates' material order.
struct Design
{
    const char* name;
    std::function<void(MeshBuilder&)> build;
};

/// The player ships and the enemy ships.
std::vector<Design> CraftDesigns();
/// The bosses with their wing parts and turrets, and the cannons.
std::vector<Design> HeavyDesigns();
/// Primitives, shots, beams, items, scenery and effect parts.
std::vector<Design> PropDesigns();

namespace Shape
{

inline Placement At(const Urho3D::Vector3& position, const Urho3D::Vector3& scale,
    const Urho3D::Quaternion& rotation = Urho3D::Quaternion::IDENTITY)
{
    return {position, scale, rotation};
}

/// Turns a part built along +Y so that it points along +Z.
inline const Urho3D::Quaternion ALONG_Z(90.0f, 0.0f, 0.0f);
/// Turns a part built along +Y so that it points along -Z.
inline const Urho3D::Quaternion ALONG_MINUS_Z(-90.0f, 0.0f, 0.0f);
/// Stands a slab outlined in XZ up into the YZ plane (a fin).
inline const Urho3D::Quaternion UPRIGHT(0.0f, 0.0f, 90.0f);

using Outline = std::vector<std::pair<float, float>>;

/// The outline reflected across the YZ plane, listed so that it stays convex.
inline Outline Mirrored(const Outline& outline)
{
    Outline mirrored;
    for (auto it = outline.rbegin(); it != outline.rend(); ++it)
        mirrored.emplace_back(-it->first, it->second);
    return mirrored;
}

}
