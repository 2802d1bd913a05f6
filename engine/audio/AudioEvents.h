#pragma once

#include "engine/core/Object.h"

namespace Urho3D
{

/// Sent by the source's node once a sound that does not loop has played to its end.
URHO3D_EVENT(E_SOUNDFINISHED, SoundFinished)
{
    URHO3D_PARAM(P_NODE, Node);
    URHO3D_PARAM(P_SOUNDSOURCE, SoundSource);
    URHO3D_PARAM(P_SOUND, Sound);
}

}
