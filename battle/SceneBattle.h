#pragma once

#include "battle/Device.h"
#include "battle/SceneBase.h"
#include "definitions/MapData.h"

#include "engine/core/Ptr.h"
#include "engine/core/Str.h"
#include "engine/core/StringHash.h"
#include "engine/core/Variant.h"
#include "engine/math/Vector3.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Urho3D
{
class Node;
class Scene;
class Sound;
class SoundSource;
class Texture2D;
class UIElement;
}

enum GameState : int
{
    GameStateIntro = 0,
    GameStateMenu = 1,
    GameStatePlaying = 2,
    GameStateEndDialog = 3
};

/// The game mode: the battle's engine scene, its four screens, the HUD and the per-stage counters.
class SceneBattle : public SceneBase
{
public:
    explicit SceneBattle(Urho3D::Context* context);
    ~SceneBattle() override;

    bool CreateScene() override;
    Urho3D::Scene* GetWorldScene() override;
    Urho3D::Node* GetCameraNode() override;

    bool CreatePlayerShip();
    static int GetEngineParameterInt(const Urho3D::String& name);
    /// The size of the window the program has; the configured one when there is no window.
    static Urho3D::IntVector2 GetScreenSize();
    static std::string GetIconPath(const std::string& name);

    // States and input.
    void SetState(int state);
    void OnUpdate(float timeStep) override;
    void OnSceneUpdate(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData) override;
    void OnUIMouseClick(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData) override;
    /// The units go when a click ends on "Exit", right before the application ends the program.
    void OnUIMouseClickEnd(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData) override;
    bool OnKeyDown(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData) override;
    bool ProcessKey(int key);
    bool OnKeyUp(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData) override;
    void OnJoystickButtonDown(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData) override;
    void OnJoystickAxisMove(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData) override;

    /// One frame of play.
    void UpdateBattle(float timeStep);
    /// Turns the map objects the scroll has reached into units.
    void SpawnMapObjects();
    /// Drops an item where a formation has been wiped out.
    void DropGroupItems();

    // The HUD, refreshed by the units and devices of the battle.
    static void ApplyPickup(Unit* collector);
    void UpdateLifeBars();
    void UpdateWeaponBars();
    void UpdateWeaponPanel();
    void UpdateItemIcon();
    static void HandleDeviceMessage(const DeviceMessage& message);

    std::shared_ptr<Urho3D::Scene> world;
    Urho3D::Node* cameraNode = nullptr;
    Urho3D::Node* skyNode = nullptr;
    std::string chosenShip;
    std::unique_ptr<MapData> mapData;
    unsigned mapIndex = 0;
    float lastTimeStep = 0.0f;
    float battleTime = 0.0f;
    float respawnTimer = 0.0f;
    float collisionDelay = 0.0f;
    float bossArrivalTimer = 0.0f;
    float stageEndTimer = 0.0f;
    int gameState = GameStateIntro;
    Urho3D::UIElement* uiRoot = nullptr;
    Urho3D::SharedPtr<Urho3D::UIElement> introWindow;
    Urho3D::SharedPtr<Urho3D::UIElement> menuLayout;
    Urho3D::SharedPtr<Urho3D::UIElement> hudLayout;
    Urho3D::SharedPtr<Urho3D::UIElement> endLayout;
    Urho3D::SharedPtr<Urho3D::UIElement> lifeBar;
    Urho3D::SharedPtr<Urho3D::UIElement> speedBar;
    Urho3D::SharedPtr<Urho3D::UIElement> ammoBar;
    Urho3D::SharedPtr<Urho3D::UIElement> batteryBar;
    Urho3D::SharedPtr<Urho3D::UIElement> itemIcon;
    Urho3D::SharedPtr<Urho3D::Texture2D> iconEmpty;
    Urho3D::SharedPtr<Urho3D::Texture2D> iconRepair;
    Urho3D::SharedPtr<Urho3D::Texture2D> iconSpeed;
    Urho3D::SharedPtr<Urho3D::Texture2D> iconAmmo;
    Urho3D::SharedPtr<Urho3D::Texture2D> iconBattery;
    Urho3D::SharedPtr<Urho3D::Texture2D> iconGun1;
    Urho3D::SharedPtr<Urho3D::Texture2D> iconGun2;
    Urho3D::SharedPtr<Urho3D::Texture2D> iconGun3;
    Urho3D::SharedPtr<Urho3D::Texture2D> iconLaser1;
    Urho3D::SharedPtr<Urho3D::Texture2D> iconPlasma1;
    Urho3D::Sound* music = nullptr;
    Urho3D::SoundSource* musicSource = nullptr;
    Urho3D::Sound* soundExplosion = nullptr;
    Urho3D::Sound* soundGet = nullptr;
    Urho3D::Sound* soundRocker = nullptr;
    Urho3D::Sound* soundShoot = nullptr;
    Urho3D::Sound* soundLaser = nullptr;
    Urho3D::Sound* soundPlasma = nullptr;
    Urho3D::Sound* soundBossBang = nullptr;
    Urho3D::SoundSource* effectSource = nullptr;
    Urho3D::SoundSource* explosionSource = nullptr;
    Unit* activeBoss = nullptr;
    std::unordered_map<int, int> groupCount;
    std::unordered_map<int, Urho3D::Vector3> groupLastPos;
    int groupSerial = 0;
    unsigned itemIndex = 0;
    std::vector<std::string> items;

private:
    /// Logs why CreateScene stops; false, its result.
    static bool CannotBuild(const char* why);
    void StartMap();
    void SteerPlayer(float timeStep);
    void UpdateTimers(float timeStep);
    void EndStage();
    void SetActiveBoss(Unit* boss);
    /// Forgets `activeBoss` once its unit has been deleted, whatever deleted it.
    void CheckActiveBoss();
    void SetHudText(const char* name, const std::string& text);

    Urho3D::WeakPtr<Unit> activeBossRef;
    /// The game that ended last was won (its last map cleared) rather than lost (no ship left).
    bool gameWon = false;
};

/// The one battle scene, set by its constructor and valid for the whole run (also in the editor).
extern SceneBattle* gBattleScene;
