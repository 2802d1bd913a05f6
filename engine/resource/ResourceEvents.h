/*
 * Declares the events for a missing resource, a failed load and an unknown resource type, with one
 * parameter each.
 */
#pragma once

#include "engine/core/Object.h"

namespace Urho3D
{

URHO3D_EVENT(E_RESOURCENOTFOUND, ResourceNotFound)
{
    URHO3D_PARAM(P_RESOURCENAME, ResourceName);
}

URHO3D_EVENT(E_LOADFAILED, LoadFailed)
{
    URHO3D_PARAM(P_RESOURCENAME, ResourceName);
}

URHO3D_EVENT(E_UNKNOWNRESOURCETYPE, UnknownResourceType)
{
    URHO3D_PARAM(P_RESOURCETYPE, ResourceType);
}

}
