#include "app/Brimlok.h"

#include "app/GameSettings.h"
#include "definitions/DeviceDefs.h"
#include "definitions/EngineDefs.h"
#include "definitions/ObjectDefs.h"
#include "definitions/ShipDefs.h"

#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/graphics/Image.h"
#include "engine/scene/Node.h"

using namespace Urho3D;

Brimlok* gApp = nullptr;

Brimlok::Brimlok(Context* context) :
    Base(context),
    battleScene(context),
    editorScene(context),
    dataPath("Data/")
{
    gApp = this;
}

Brimlok::~Brimlok() = default;

void Brimlok::Setup()
{
    LoadSettings(dataPath + "Game/settings.xml");
    engineParameters_[EP_FULL_SCREEN] = gameSettings.fullscreen;
    Base::Setup();
}

void Brimlok::Start()
{
    engine_->SetMaxFps(gameSettings.maxFPS);

    LoadMapList(dataPath + "Game/map/maps.xml");
    LoadEngineDefs("Game/engine/adv.xml", engineDefs, engineDefIndex);
    LoadEngineDefs("Game/engine/unit.xml", engineDefs, engineDefIndex);
    LoadEngineDefs("Game/engine/boss.xml", engineDefs, engineDefIndex);
    LoadObjectDefs(dataPath + "Game/object/adv.xml", objectDefs, objectDefIndex);
    LoadObjectDefs(dataPath + "Game/object/unit.xml", objectDefs, objectDefIndex);
    LoadObjectDefs(dataPath + "Game/object/boss.xml", objectDefs, objectDefIndex);
    LoadDeviceDefs(dataPath + "Game/ship/device.xml");
    LoadShipDefs(dataPath + "Game/ship/ship.xml");

    // No scene exists yet to show: the program reads its data and ends.
    engine_->Exit();
}
