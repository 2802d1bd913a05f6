/*
 * Names the events through which a scene and its parts report to listeners, and the parameter keys
 * each event carries. Four of them pass the frame's step along; the others report changes to nodes
 * and components. Every event includes the scene, so a listener serving several scenes can tell
 * them apart.
 */
#pragma once

#include "engine/core/Object.h"

namespace Urho3D
{

URHO3D_EVENT(E_SCENEUPDATE, SceneUpdate)
{
    URHO3D_PARAM(P_SCENE, Scene);
    // The scene's time scale is already applied, so a handler must not scale the step again.
    URHO3D_PARAM(P_TIMESTEP, TimeStep);
}

/// Sent after "SceneUpdate"; physics steps here.
URHO3D_EVENT(E_SCENESUBSYSTEMUPDATE, SceneSubsystemUpdate)
{
    URHO3D_PARAM(P_SCENE, Scene);
    URHO3D_PARAM(P_TIMESTEP, TimeStep);
}

URHO3D_EVENT(E_ATTRIBUTEANIMATIONUPDATE, AttributeAnimationUpdate)
{
    URHO3D_PARAM(P_SCENE, Scene);
    URHO3D_PARAM(P_TIMESTEP, TimeStep);
}

URHO3D_EVENT(E_SCENEPOSTUPDATE, ScenePostUpdate)
{
    URHO3D_PARAM(P_SCENE, Scene);
    URHO3D_PARAM(P_TIMESTEP, TimeStep);
}

URHO3D_EVENT(E_NODEADDED, NodeAdded)
{
    URHO3D_PARAM(P_SCENE, Scene);
    URHO3D_PARAM(P_PARENT, Parent);
    URHO3D_PARAM(P_NODE, Node);
}

/// Sent while the node is still attached to its parent.
URHO3D_EVENT(E_NODEREMOVED, NodeRemoved)
{
    URHO3D_PARAM(P_SCENE, Scene);
    URHO3D_PARAM(P_PARENT, Parent);
    URHO3D_PARAM(P_NODE, Node);
}

URHO3D_EVENT(E_COMPONENTADDED, ComponentAdded)
{
    URHO3D_PARAM(P_SCENE, Scene);
    URHO3D_PARAM(P_NODE, Node);
    URHO3D_PARAM(P_COMPONENT, Component);
}

// Not announced while the scene's destructor takes the graph apart, so listeners cannot count on
// it for their final cleanup.
URHO3D_EVENT(E_COMPONENTREMOVED, ComponentRemoved)
{
    URHO3D_PARAM(P_SCENE, Scene);
    URHO3D_PARAM(P_NODE, Node);
    URHO3D_PARAM(P_COMPONENT, Component);
}

URHO3D_EVENT(E_NODENAMECHANGED, NodeNameChanged)
{
    URHO3D_PARAM(P_SCENE, Scene);
    URHO3D_PARAM(P_NODE, Node);
}

URHO3D_EVENT(E_NODEENABLEDCHANGED, NodeEnabledChanged)
{
    URHO3D_PARAM(P_SCENE, Scene);
    URHO3D_PARAM(P_NODE, Node);
}

URHO3D_EVENT(E_COMPONENTENABLEDCHANGED, ComponentEnabledChanged)
{
    URHO3D_PARAM(P_SCENE, Scene);
    URHO3D_PARAM(P_NODE, Node);
    URHO3D_PARAM(P_COMPONENT, Component);
}

}
