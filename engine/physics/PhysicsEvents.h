#pragma once

#include "engine/core/Object.h"

namespace Urho3D
{

/// Sent by the world before each fixed step.
URHO3D_EVENT(E_PHYSICSPRESTEP, PhysicsPreStep)
{
    URHO3D_PARAM(P_WORLD, World);
    URHO3D_PARAM(P_TIMESTEP, TimeStep);
}

/// Sent by the world after each fixed step, once its collision events are out.
URHO3D_EVENT(E_PHYSICSPOSTSTEP, PhysicsPostStep)
{
    URHO3D_PARAM(P_WORLD, World);
    URHO3D_PARAM(P_TIMESTEP, TimeStep);
}

// The world's collision events. "Contacts" is a buffer of records, each position (Vector3, world),
// normal (Vector3, pointing from body B toward body A), distance (float, negative when overlapping)
// and impulse (float).
URHO3D_EVENT(E_PHYSICSCOLLISIONSTART, PhysicsCollisionStart)
{
    URHO3D_PARAM(P_WORLD, World);
    URHO3D_PARAM(P_NODEA, NodeA);
    URHO3D_PARAM(P_NODEB, NodeB);
    URHO3D_PARAM(P_BODYA, BodyA);
    URHO3D_PARAM(P_BODYB, BodyB);
    URHO3D_PARAM(P_TRIGGER, Trigger);
    URHO3D_PARAM(P_CONTACTS, Contacts);
}

/// Sent on every step in which the two bodies touch.
URHO3D_EVENT(E_PHYSICSCOLLISION, PhysicsCollision)
{
    URHO3D_PARAM(P_WORLD, World);
    URHO3D_PARAM(P_NODEA, NodeA);
    URHO3D_PARAM(P_NODEB, NodeB);
    URHO3D_PARAM(P_BODYA, BodyA);
    URHO3D_PARAM(P_BODYB, BodyB);
    URHO3D_PARAM(P_TRIGGER, Trigger);
    URHO3D_PARAM(P_CONTACTS, Contacts);
}

/// "Contacts" is empty.
URHO3D_EVENT(E_PHYSICSCOLLISIONEND, PhysicsCollisionEnd)
{
    URHO3D_PARAM(P_WORLD, World);
    URHO3D_PARAM(P_NODEA, NodeA);
    URHO3D_PARAM(P_NODEB, NodeB);
    URHO3D_PARAM(P_BODYA, BodyA);
    URHO3D_PARAM(P_BODYB, BodyB);
    URHO3D_PARAM(P_TRIGGER, Trigger);
    URHO3D_PARAM(P_CONTACTS, Contacts);
}

// Sent by each of the two nodes. In "Contacts" the position lies on the other body and the normal
// points from the other body toward this one.
URHO3D_EVENT(E_NODECOLLISIONSTART, NodeCollisionStart)
{
    URHO3D_PARAM(P_BODY, Body);
    URHO3D_PARAM(P_OTHERNODE, OtherNode);
    URHO3D_PARAM(P_OTHERBODY, OtherBody);
    URHO3D_PARAM(P_TRIGGER, Trigger);
    URHO3D_PARAM(P_CONTACTS, Contacts);
}

URHO3D_EVENT(E_NODECOLLISION, NodeCollision)
{
    URHO3D_PARAM(P_BODY, Body);
    URHO3D_PARAM(P_OTHERNODE, OtherNode);
    URHO3D_PARAM(P_OTHERBODY, OtherBody);
    URHO3D_PARAM(P_TRIGGER, Trigger);
    URHO3D_PARAM(P_CONTACTS, Contacts);
}

URHO3D_EVENT(E_NODECOLLISIONEND, NodeCollisionEnd)
{
    URHO3D_PARAM(P_BODY, Body);
    URHO3D_PARAM(P_OTHERNODE, OtherNode);
    URHO3D_PARAM(P_OTHERBODY, OtherBody);
    URHO3D_PARAM(P_TRIGGER, Trigger);
    URHO3D_PARAM(P_CONTACTS, Contacts);
}

}
