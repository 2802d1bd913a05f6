#pragma once

namespace Urho3D
{

// Sound types: a source's type picks the master gain that scales it; "Master" scales every type.
static const char* const SOUND_MASTER = "Master";
static const char* const SOUND_EFFECT = "Effect";
static const char* const SOUND_AMBIENT = "Ambient";
static const char* const SOUND_VOICE = "Voice";
static const char* const SOUND_MUSIC = "Music";

/// What a sound source removes once its sound has finished.
enum AutoRemoveMode
{
    REMOVE_DISABLED = 0,
    REMOVE_COMPONENT,
    REMOVE_NODE,
};

}
