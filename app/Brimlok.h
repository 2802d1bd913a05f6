#pragma once

#include "app/AppMode.h"
#include "app/Base.h"
#include "battle/SceneBattle.h"
#include "editor/SceneEditor.h"
#include "definitions/EngineDef.h"
#include "definitions/GameObject.h"

#include "engine/core/Ptr.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Urho3D
{
class Image;
class Node;
class Scene;
}

/// The application object: owns both scenes and the definition tables that every scene reads
/// through `gApp`, and hands the engine's events to the scene of the chosen mode.
class Brimlok : public Base
{
    URHO3D_OBJECT(Brimlok, Base);

public:
    explicit Brimlok(Urho3D::Context* context);
    ~Brimlok() override;

    void Setup() override;
    void Start() override;

    Urho3D::String GetTouchLayoutPatch() override;
    /// The scene sees the key first; what it leaves goes to the base key commands.
    void HandleKeyDown(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData) override;
    void HandleKeyUp(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData) override;

    /// Prefix of every game data file the game opens with its own XML reader.
    const std::string& GetDataPath() const { return dataPath; }

    /// Builds a child of `parent` named after the template and makes it the template's node tree.
    Urho3D::Node* CreateObjectNode(Urho3D::Node* parent, const EngineDef& def);
    /// Makes `node` the template's node: what it held before is removed first.
    void BuildObjectNode(Urho3D::Node* node, const EngineDef& def);

    /// The fourteen engine events that go on to the current scene.
    void SubscribeToEvents();
    /// The UI cursor with its two images, in the middle of the window.
    void CreateCursor();
    /// Viewport 0 on the current scene's camera, forward rendering with the post-process steps.
    void SetupViewport();
    void SetupMouseMode();
    /// The touch-screen joystick, patched by GetTouchLayoutPatch.
    void EnableTouchControls();

    AppMode appMode = AppModeBattle;
    SceneBase* currentScene = nullptr;
    SceneBattle battleScene;
    SceneEditor editorScene;
    bool touchEnabled = false;
    Urho3D::Scene* viewportScene = nullptr;
    Urho3D::Node* viewportCameraNode = nullptr;
    Urho3D::SharedPtr<Urho3D::Image> cursorImage;
    Urho3D::SharedPtr<Urho3D::Image> emptyCursorImage;
    std::vector<std::unique_ptr<EngineDef>> engineDefs;
    std::unordered_map<std::string, int> engineDefIndex;
    std::vector<std::unique_ptr<GameObject>> objectDefs;
    std::unordered_map<std::string, int> objectDefIndex;
    std::string dataPath;

private:
    void HandleUpdate(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    void HandlePostRenderUpdate(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    void HandleMouseButtonDown(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    void HandleMouseButtonUp(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    void HandleMouseMove(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    void HandleMouseWheel(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    void HandleUIMouseClick(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    void HandleUIMouseClickEnd(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    void HandleSceneUpdate(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    void HandleJoystickButtonDown(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    void HandleJoystickButtonUp(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    void HandleJoystickAxisMove(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    void HandleFirstTouch(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    void HandleWebMouseDown(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
    void HandleWebMouseLock(Urho3D::StringHash eventType, Urho3D::VariantMap& eventData);
};

/// The one application object, set when it is constructed and valid for the whole run.
extern Brimlok* gApp;
