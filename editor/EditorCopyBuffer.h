#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

#include <string>

/// What the copy key took from a placed unit, for the paste key to put on a new one. The team,
/// second colour and position are left out: a pasted unit lands below the camera as an enemy.
struct EditorCopyBuffer
{
    /// Empty while nothing has been copied; paste then does nothing.
    std::string id;
    int group = -1;
    int way = 0;
    bool rotateUse = false;
    /// Euler angles in degrees; kept from an earlier copy when the copied unit had no rotation.
    Urho3D::Vector3 rotation = Urho3D::Vector3::ZERO;
    Urho3D::Vector3 scale = Urho3D::Vector3::ONE;
    bool colorUse = false;
    Urho3D::Color color = Urho3D::Color::WHITE;
    /// 0 when the copied unit had no life of its own.
    float life = 0.0f;
};

/// The one copy buffer of the run.
extern EditorCopyBuffer editorCopyBuffer;
