/*
 * Gives the scenes do-nothing defaults for forwarded engine events, so a derived scene overrides
 * just what it needs, and one shared way to delete all units.
 */
#include "battle/SceneBase.h"

#include "battle/Unit.h"

#include "engine/scene/Scene.h"

using namespace Urho3D;

// `player` is declared before `units`, so it already exists when the unit list is constructed with
// it; keep that order.
SceneBase::SceneBase(Context* context) :
    LogicComponent(context),
    units(player)
{
    ResetUnits();
}

// Members go in reverse order: effect units, the unit list and the player are deleted while
// `scene` still holds the nodes they remove.
SceneBase::~SceneBase() = default;

bool SceneBase::CreateScene()
{
    return true;
}

// A derived scene that keeps its engine scene elsewhere, as SceneBattle does in `world`, must
// override this.
Scene* SceneBase::GetWorldScene()
{
    return scene.get();
}

Node* SceneBase::GetCameraNode()
{
    return nullptr;
}

void SceneBase::OnUpdate(float) {}
void SceneBase::OnPostRenderUpdate() {}
void SceneBase::OnSceneUpdate(StringHash, VariantMap&) {}
void SceneBase::OnMouseButtonDown(StringHash, VariantMap&) {}
void SceneBase::OnMouseButtonUp(StringHash, VariantMap&) {}
void SceneBase::OnMouseMove(StringHash, VariantMap&) {}
void SceneBase::OnMouseWheel(StringHash, VariantMap&) {}
void SceneBase::OnUIMouseClick(StringHash, VariantMap&) {}
void SceneBase::OnUIMouseClickEnd(StringHash, VariantMap&) {}

// False leaves the key to the base key commands.
bool SceneBase::OnKeyDown(StringHash, VariantMap&)
{
    return false;
}

bool SceneBase::OnKeyUp(StringHash, VariantMap&)
{
    return false;
}

void SceneBase::OnJoystickButtonDown(StringHash, VariantMap&) {}
void SceneBase::OnJoystickButtonUp(StringHash, VariantMap&) {}
void SceneBase::OnJoystickAxisMove(StringHash, VariantMap&) {}

// The list is emptied while the player it was constructed with still exists.
void SceneBase::ResetUnits()
{
    units.Clear();
    effects.Clear();
    player.reset();
}
