#pragma once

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

enum AppMode : int
{
    AppModeBattle = 0,
    AppModeEditor = 1
};

/// The application object: owns the definition tables that every scene reads through `gApp`.
class Brimlok : public Base
{
    URHO3D_OBJECT(Brimlok, Base);

public:
    explicit Brimlok(Urho3D::Context* context);
    ~Brimlok() override;

    void Setup() override;
    void Start() override;

    /// Prefix of every game data file the game opens with its own XML reader.
    const std::string& GetDataPath() const { return dataPath; }

    /// Builds a child of `parent` named after the template and makes it the template's node tree.
    Urho3D::Node* CreateObjectNode(Urho3D::Node* parent, const EngineDef& def);
    /// Makes `node` the template's node: what it held before is removed first.
    void BuildObjectNode(Urho3D::Node* node, const EngineDef& def);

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
};

/// The one application object, set when it is constructed and valid for the whole run.
extern Brimlok* gApp;
