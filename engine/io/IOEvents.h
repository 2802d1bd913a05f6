/*
 * Declares the event by which the log announces a message and its level.
 */
#pragma once

#include "engine/core/Object.h"

namespace Urho3D
{

URHO3D_EVENT(E_LOGMESSAGE, LogMessage)
{
    URHO3D_PARAM(P_MESSAGE, Message);
    URHO3D_PARAM(P_LEVEL, Level);
}

}
