#pragma once

#include "engine/resource/XMLFile.h"
#include "engine/ui/UIElement.h"

/// Shows a loaded layout on the shared UI as the game would: it is laid out, updated, hit-tested
/// and drawn into batches, then taken off again.
void FuzzShowLayout(Urho3D::UIElement* layout);
