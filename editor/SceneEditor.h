#pragma once

#include "battle/SceneBase.h"

namespace Urho3D
{
class Node;
}

/// The map and material editor's scene.
class SceneEditor : public SceneBase
{
public:
    explicit SceneEditor(Urho3D::Context* context);
    ~SceneEditor() override;

    bool CreateScene() override;
    Urho3D::Node* GetCameraNode() override;

    Urho3D::Node* cameraNode = nullptr;
};
