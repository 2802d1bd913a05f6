#pragma once

#include "app/Base.h"
#include "definitions/EngineDef.h"
#include "definitions/GameObject.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

    AppMode appMode = AppModeBattle;
    bool touchEnabled = false;
    std::vector<std::unique_ptr<EngineDef>> engineDefs;
    std::unordered_map<std::string, int> engineDefIndex;
    std::vector<std::unique_ptr<GameObject>> objectDefs;
    std::unordered_map<std::string, int> objectDefIndex;
    std::string dataPath;
};

/// The one application object, set when it is constructed and valid for the whole run.
extern Brimlok* gApp;
