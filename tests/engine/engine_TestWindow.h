#pragma once

#include "engine/core/Variant.h"
#include "engine/engine/EngineDefs.h"

/// A window of the given size with sound off, reading CoreData straight from the source tree.
inline Urho3D::VariantMap WindowedEngineParameters(int width, int height)
{
    Urho3D::VariantMap parameters;
    parameters[Urho3D::EP_HEADLESS] = false;
    parameters[Urho3D::EP_FULL_SCREEN] = false;
    parameters[Urho3D::EP_WINDOW_WIDTH] = width;
    parameters[Urho3D::EP_WINDOW_HEIGHT] = height;
    parameters[Urho3D::EP_SOUND] = false;
    parameters[Urho3D::EP_LOG_NAME] = "";
    parameters[Urho3D::EP_RESOURCE_PREFIX_PATHS] = Urho3D::String(SOURCE_DIR) + "/";
    parameters[Urho3D::EP_RESOURCE_PATHS] = "CoreData";
    return parameters;
}
