#pragma once

#include "engine/core/Str.h"

enum AppMode : int
{
    AppModeBattle = 0,
    AppModeEditor = 1
};

/// The editor only when the first argument is exactly "editor"; the battle for anything else.
AppMode AppModeFromArguments(const Urho3D::StringVector& arguments);
