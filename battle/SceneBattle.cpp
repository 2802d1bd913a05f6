#include "battle/SceneBattle.h"

#include "battle/Unit.h"

#include "engine/audio/Sound.h"
#include "engine/audio/SoundSource.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Octree.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/Zone.h"
#include "engine/math/BoundingBox.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIElement.h"

using namespace Urho3D;

SceneBattle* gBattleScene = nullptr;

SceneBattle::SceneBattle(Context* context) :
    SceneBase(context)
{
    gBattleScene = this;
}

SceneBattle::~SceneBattle()
{
    // Units remove their nodes from `world`, so they go while it still exists.
    ResetUnits();
}

bool SceneBattle::CreateScene()
{
    world = std::make_shared<Scene>(context_);
    world->CreateComponent<Octree>();
    Node* zoneNode = world->CreateChild("Zone");
    auto* zone = zoneNode->CreateComponent<Zone>();
    zone->SetBoundingBox(BoundingBox(Vector3(-1000.0f, -1000.0f, -1000.0f), Vector3(1000.0f, 1000.0f, 1000.0f)));
    zone->SetAmbientColor(ambientColor);
    zone->SetFogColor(fogColor);
    zone->SetFogStart(fogStart);
    zone->SetFogEnd(fogEnd);
    cameraNode = world->CreateChild("Camera");
    cameraNode->CreateComponent<Camera>()->SetFarClip(300.0f);
    return true;
}

Scene* SceneBattle::GetWorldScene()
{
    return world.get();
}

Node* SceneBattle::GetCameraNode()
{
    return cameraNode;
}

bool SceneBattle::CreatePlayerShip()
{
    return false;
}

int SceneBattle::GetEngineParameterInt(const String&)
{
    return 0;
}

std::string SceneBattle::GetIconPath(const std::string& name)
{
    return "UI/icons/" + name;
}

void SceneBattle::ApplyPickup(Unit*) {}
void SceneBattle::UpdateLifeBars() {}
void SceneBattle::UpdateWeaponBars() {}
void SceneBattle::UpdateWeaponPanel() {}
void SceneBattle::UpdateItemIcon() {}
void SceneBattle::HandleDeviceMessage(const DeviceMessage&) {}
