#pragma once

#include "definitions/GameObject.h"

#include "engine/core/StringHash.h"
#include "engine/core/Variant.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/LogicComponent.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Urho3D
{
class Node;
}

class Device;
struct ChildObjectDef;

/// Sides of a unit; units of one side never hurt each other by contact.
enum UnitTeam : int
{
    TeamEnemy = 0,
    TeamPlayer = 1,
    TeamDebris = 2
};

/// One live game object: a copy of its definition plus the state that changes in play. It is a
/// logic component that is never attached: Spawn builds its node and the engine never updates it.
class Unit : public GameObject, public Urho3D::LogicComponent
{
public:
    Unit(Urho3D::Context* context, const std::string& id);
    ~Unit() override;

    void ApplyDefinition(const GameObject& def);
    bool Spawn(Urho3D::Node* parent);
    void SpawnChild(const ChildObjectDef& entry, const Urho3D::Vector3& base, float dx, float dz);

    void Update(float timeStep, float worldTimeStep, int moveMode);
    void UpdateParts();
    void StartEmitter();

    void SubscribeCollision();
    void HandleNodeCollision(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    void TakeDamage(float amount, const Urho3D::Vector3& at);
    void Expire();
    void Notify(std::vector<std::string>& message);

    /// Fits a device of the catalogue and keeps the weapon limit; null when nothing stays fitted.
    Device* AddDevice(const std::string& deviceId);

    /// Sees every device message a unit forwards, before the HUD does; empty unless someone listens.
    static std::function<void(const std::vector<std::string>&)> onNotify;

    /// The battle's unit of a node: its unit registry (the player included), else the node's "U".
    static Unit* FromNode(Urho3D::Node* node);
    /// Marks `node` as belonging to `unit` for lookups; the mark reads as none once the unit is gone.
    static void MarkNode(Urho3D::Node* node, Unit* unit);

    void SetLife(float value) { life = value; }
    void SetGroup(int value) { group = value; }
    void SetWay(int value) { way = value; }
    void SetRotateUse(bool value) { rotateUse = value; }
    void SetColorUse(bool value) { colorUse = value; }
    void SetColor(const Urho3D::Color& value) { color = value; }
    void SetColor2(const Urho3D::Color& value) { color2 = value; }
    void SetLifeUse(bool value) { lifeUse = value; }

    std::string label;
    Urho3D::Vector3 parentOffset;
    Urho3D::Vector3 velocity;
    Urho3D::Vector3 acceleration;
    Urho3D::Vector3 spin;
    std::vector<std::unique_ptr<Device>> devices;
    bool dead = false;
    float life = 1.0f;
    int team = TeamEnemy;
    int group = -1;
    bool autoFire = true;
    int shipOrBoss = 0;
    int isAmmo = 0;
    int isBeam = 0;
    bool noDamage = false;
    float boost = 0.0f;
    float boostMax = 10.0f;
    int way = 0;
    float patrolMinX = 0.0f;
    float patrolMaxX = 0.0f;
    float patrolSpeed = 0.0f;
    bool rotateUse = false;
    bool colorUse = false;
    bool lifeUse = false;
    Urho3D::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    Urho3D::Color color2{1.0f, 1.0f, 1.0f, 1.0f};
    bool fading = false;
    Unit* parent = nullptr;
    std::vector<std::unique_ptr<Unit>> children;
};
