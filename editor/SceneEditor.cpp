#include "editor/SceneEditor.h"

#include "battle/Unit.h"

#include "engine/graphics/Camera.h"
#include "engine/graphics/Octree.h"
#include "engine/graphics/Zone.h"
#include "engine/math/BoundingBox.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace Urho3D;

SceneEditor::SceneEditor(Context* context) :
    SceneBase(context)
{
}

SceneEditor::~SceneEditor()
{
    ResetUnits();
}

bool SceneEditor::CreateScene()
{
    scene = std::make_shared<Scene>(context_);
    scene->CreateComponent<Octree>();
    Node* zoneNode = scene->CreateChild("Zone");
    auto* zone = zoneNode->CreateComponent<Zone>();
    zone->SetBoundingBox(BoundingBox(Vector3(-1000.0f, -1000.0f, -1000.0f), Vector3(1000.0f, 1000.0f, 1000.0f)));
    zone->SetAmbientColor(ambientColor);
    zone->SetFogColor(fogColor);
    zone->SetFogStart(fogStart);
    zone->SetFogEnd(fogEnd);
    cameraNode = scene->CreateChild("Camera");
    cameraNode->CreateComponent<Camera>()->SetFarClip(300.0f);
    return true;
}

Node* SceneEditor::GetCameraNode()
{
    return cameraNode;
}
