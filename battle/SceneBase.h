#pragma once

#include "battle/EffectList.h"
#include "battle/UnitList.h"

#include "engine/core/StringHash.h"
#include "engine/core/Variant.h"
#include "engine/math/Color.h"
#include "engine/scene/LogicComponent.h"

#include <memory>
#include <vector>

namespace Urho3D
{
class Node;
class Scene;
}

class Unit;

/// What the application forwards engine events to, and what both scenes share. It derives from
/// LogicComponent only for the context and event subscriptions; it is never attached to a node.
class SceneBase : public Urho3D::LogicComponent
{
public:
    explicit SceneBase(Urho3D::Context* context);
    ~SceneBase() override;

    SceneBase(const SceneBase&) = delete;
    SceneBase& operator=(const SceneBase&) = delete;

    virtual bool CreateScene();
    virtual Urho3D::Scene* GetWorldScene();
    virtual Urho3D::Node* GetCameraNode();
    virtual void OnUpdate(float timeStep);
    virtual void OnPostRenderUpdate();
    virtual void OnSceneUpdate(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    virtual void OnMouseButtonDown(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    virtual void OnMouseButtonUp(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    virtual void OnMouseMove(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    virtual void OnMouseWheel(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    virtual void OnUIMouseClick(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    virtual void OnUIMouseClickEnd(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    /// True when the scene consumed the key; otherwise it falls to the base key commands.
    virtual bool OnKeyDown(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    virtual bool OnKeyUp(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    virtual void OnJoystickButtonDown(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    virtual void OnJoystickButtonUp(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    virtual void OnJoystickAxisMove(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);

    /// Deletes every unit, effect unit and the player; lives, score and lights stay.
    void ResetUnits();

    // Declared first so that it is released last: the units below remove their nodes from it.
    std::shared_ptr<Urho3D::Scene> scene;
    float yaw = 0.0f;
    float pitch = 0.0f;
    Urho3D::Color ambientColor{0.25f, 0.25f, 0.25f, 1.0f};
    Urho3D::Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogStart = 100.0f;
    float fogEnd = 100.0f;
    int sceneMouseMode = 0;
    float joystickX = 0.0f;
    float joystickY = 0.0f;
    std::unique_ptr<Unit> player;
    Urho3D::Node* playerFlame = nullptr;
    int lives = 3;
    UnitList units;
    std::vector<Urho3D::Node*> lightNodes;
    EffectList effects;
};
