/*
 * Declares six frame events and their parameter keys: five carry a time step, E_BEGINFRAME also a
 * frame number, and E_ENDFRAME declares no parameters.
 */
#pragma once

#include "engine/core/Object.h"

namespace Urho3D
{

URHO3D_EVENT(E_BEGINFRAME, BeginFrame)
{
    URHO3D_PARAM(P_FRAMENUMBER, FrameNumber);
    URHO3D_PARAM(P_TIMESTEP, TimeStep);
}

URHO3D_EVENT(E_UPDATE, Update)
{
    URHO3D_PARAM(P_TIMESTEP, TimeStep);
}

URHO3D_EVENT(E_POSTUPDATE, PostUpdate)
{
    URHO3D_PARAM(P_TIMESTEP, TimeStep);
}

URHO3D_EVENT(E_RENDERUPDATE, RenderUpdate)
{
    URHO3D_PARAM(P_TIMESTEP, TimeStep);
}

URHO3D_EVENT(E_POSTRENDERUPDATE, PostRenderUpdate)
{
    URHO3D_PARAM(P_TIMESTEP, TimeStep);
}

URHO3D_EVENT(E_ENDFRAME, EndFrame)
{
}

}
