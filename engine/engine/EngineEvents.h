#pragma once

#include "engine/core/Object.h"

namespace Urho3D
{

/// Sent when the window is closed by the user; the engine exits on it when auto exit is on.
URHO3D_EVENT(E_EXITREQUESTED, ExitRequested)
{
}

URHO3D_EVENT(E_CONSOLECOMMAND, ConsoleCommand)
{
    URHO3D_PARAM(P_COMMAND, Command);
    URHO3D_PARAM(P_ID, Id);
}

}
