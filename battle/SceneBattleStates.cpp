/*
 * Moves the game between its intro, menu, play and end screens, and turns clicks, keys and
 * joystick buttons into those moves. The handlers that change screens go through SetState, which
 * hides the old screen, shows the new one and, on entering play, may load the next map through
 * StartMap. battleTime links these steps: at zero the menu offers the ships and play starts a map,
 * while any other value means a battle to continue. The frame handler advances the battle only in
 * the playing state, which is what makes the menu a pause.
 */
#include "battle/SceneBattle.h"

#include "app/Brimlok.h"
#include "battle/Unit.h"
#include "definitions/ShipDefs.h"

#include "engine/audio/SoundSource.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Light.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvents.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Cursor.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UIEvents.h"

using namespace Urho3D;

namespace
{

/// The UI element an event names, when it still exists.
UIElement* EventElement(VariantMap& eventData, StringHash key)
{
    // Looked up with find, as in the helpers below, because indexing the map would insert an empty
    // entry for a missing key.
    auto it = eventData.find(key);
    if (it == eventData.end())
        return nullptr;
    // The cast gives null both for a null pointer and for an object that is not a UI element, so
    // callers need a single check.
    return dynamic_cast<UIElement*>(it->second.GetPtr());
}

int EventInt(VariantMap& eventData, StringHash key)
{
    auto it = eventData.find(key);
    return it == eventData.end() ? 0 : it->second.GetInt();
}

float EventFloat(VariantMap& eventData, StringHash key)
{
    auto it = eventData.find(key);
    return it == eventData.end() ? 0.0f : it->second.GetFloat();
}

void Show(UIElement* element, bool visible)
{
    if (element)
        element->SetVisible(visible);
}

}

// An unknown state is ignored, which also keeps gameState a valid index for the screen table
// below.
void SceneBattle::SetState(int state)
{
    if (state < GameStateIntro || state > GameStateEndDialog)
        return;
    if (state == GameStateIntro)
        battleTime = 0.0f;

    auto* ui = GetSubsystem<UI>();
    Cursor* cursor = ui ? ui->GetCursor() : nullptr;
    // The end dialog has an "Exit" to click, so the cursor shows there as in the menu.
    if (cursor)
        cursor->SetVisible(state == GameStateMenu || state == GameStateEndDialog);

    // The order must follow GameState, because the state is the index: 0 is the intro window, 2
    // the HUD. The old screen is hidden before gameState is overwritten.
    UIElement* screens[] = {introWindow, menuLayout, hudLayout, endLayout};
    Show(screens[gameState], false);
    // The score is cleared on leaving the dialog, not on entering it, so that the dialog can show
    // it. Raising scoreChanged makes the next UpdateBattle rewrite the HUD label.
    if (gameState == GameStateEndDialog)
    {
        units.score = 0;
        units.scoreChanged = true;
    }

    gameState = state;

    const bool playMusic = state != GameStatePlaying;
    // The IsPlaying check lets one track run on from intro to menu instead of starting over at
    // each change of screen.
    if (playMusic && musicSource && music && !musicSource->IsPlaying())
        musicSource->Play(music);

    switch (state)
    {
    case GameStateIntro:
        Show(introWindow, true);
        break;

    case GameStateMenu:
        if (menuLayout)
        {
            menuLayout->SetVisible(true);
            // EndStage opens the menu before it zeroes battleTime, so this is still true between
            // two maps: the player gets "Continue" and keeps the ship. The ship buttons appear
            // when battleTime is 0, as it is after the intro.
            const bool inProgress = battleTime != 0.0f;
            for (const char* name : {"LabelCaption", "gunner", "rocketship", "lasership"})
                Show(menuLayout->GetChild(name), !inProgress);
            Show(menuLayout->GetChild("Continue"), inProgress);
            menuLayout->BringToFront();
            menuLayout->UpdateLayout();
        }
        if (uiRoot)
            uiRoot->UpdateLayout();
        break;

    case GameStatePlaying:
        Show(hudLayout, true);
        if (musicSource)
            musicSource->Stop();
        // After a pause battleTime is above 0 and the loaded map simply goes on. At 0, after a
        // ship was chosen or a stage ended, the map at mapIndex is loaded.
        if (mapIndex < mapList.size() && battleTime == 0.0f)
            StartMap();
        break;

    case GameStateEndDialog:
        Show(endLayout, true);
        if (endLayout)
        {
            if (auto* score = dynamic_cast<Text*>(endLayout->GetChild("Score")))
            {
                units.scoreChanged = false;
                score->SetText(String(std::to_string(units.score)));
            }
            if (auto* title = dynamic_cast<Text*>(endLayout->GetChild("Title")))
                title->SetText(gameWon ? "MISSION COMPLETE" : "GAME OVER");
        }
        break;
    }

    if (cursor && gApp)
    {
        Image* image = gameState == GameStatePlaying ? gApp->emptyCursorImage.Get() : gApp->cursorImage.Get();
        if (image)
            cursor->DefineShape(CS_NORMAL, image, IntRect(0, 0, 64, 64), IntVector2(0, 0));
    }
}

// Loads the map at mapIndex and sets up its lights, ship and camera. The caller must have checked
// that mapIndex is below the size of mapList.
void SceneBattle::StartMap()
{
    // Only the first map of a game takes the item list from the chosen ship; later maps keep the
    // list and the position in it. If no ship has the chosen id, the old list stays.
    if (mapIndex == 0)
    {
        for (const std::unique_ptr<ShipDef>& ship : shipCatalog)
        {
            if (ship->id == chosenShip)
            {
                items = ship->fen;
                itemIndex = 0;
                UpdateItemIcon();
                break;
            }
        }
    }

    mapData = std::make_unique<MapData>();
    const std::string mapId = mapList[mapIndex];
    // From here on mapIndex names the next map. With three maps it is 3 during the last one, and
    // EndStage reads 3 < 3 as no map left.
    ++mapIndex;
    const std::string dataPath = gApp ? gApp->dataPath : std::string("Data/");
    mapData->Load(dataPath + "Game/map/" + mapId);

    if (world)
    {
        for (const std::unique_ptr<MapLight>& mapLight : mapData->lights)
        {
            Node* lightNode = world->CreateChild("DirectionalLight");
            lightNode->SetDirection(mapLight->dir);
            lightNode->SetPosition(mapLight->pos);
            if (auto* light = lightNode->CreateComponent<Light>())
            {
                light->SetLightType(LIGHT_DIRECTIONAL);
                light->SetCastShadows(true);
                Color color = mapLight->clr;
                color.a_ = 1.0f;
                light->SetColor(color);
                light->SetShadowBias(BiasParameters(0.00025f, 0.5f, 0.0f));
                light->SetShadowCascade(CascadeParameters(10.0f, 50.0f, 200.0f, 0.0f, 0.8f, 1.0f));
            }
            // Remembered so that EndStage can remove them; otherwise the lights of successive maps
            // would add up.
            lightNodes.push_back(lightNode);
        }
    }

    // A ship that survived the previous map is kept. A new one takes collisions at once here,
    // unlike a respawned one, which waits for collisionDelay.
    if (!player)
    {
        CreatePlayerShip();
        if (player)
            player->SubscribeCollision();
    }

    if (cameraNode)
    {
        // Undoes the camera travel and tilt that OnUpdate and OnSceneUpdate allow; yaw keeps its
        // value.
        cameraNode->SetPosition(Vector3(5.0f, 50.0f, 0.0f));
        pitch = 80.0f;
        cameraNode->SetRotation(Quaternion(pitch, yaw, 0.0f));
    }
}

void SceneBattle::OnUpdate(float timeStep)
{
    lastTimeStep = timeStep;

    auto* ui = GetSubsystem<UI>();
    auto* input = GetSubsystem<Input>();
    // The camera keys work in every state, but not while a UI element has the focus, so typing
    // does not move the view. Translate works along the camera's own axes by default, so W follows
    // the view direction.
    if (cameraNode && input && !(ui && ui->GetFocusElement()) && input->GetKeyDown(KEY_LSHIFT))
    {
        const float distance = 20.0f * timeStep;
        if (input->GetKeyDown(KEY_W))
            cameraNode->Translate(Vector3(0.0f, 0.0f, 1.0f) * distance);
        if (input->GetKeyDown(KEY_S))
            cameraNode->Translate(Vector3(0.0f, 0.0f, -1.0f) * distance);
        if (input->GetKeyDown(KEY_A))
            cameraNode->Translate(Vector3(-1.0f, 0.0f, 0.0f) * distance);
        if (input->GetKeyDown(KEY_D))
            cameraNode->Translate(Vector3(1.0f, 0.0f, 0.0f) * distance);
    }

    if (gameState == GameStatePlaying)
        UpdateBattle(timeStep);
}

void SceneBattle::OnSceneUpdate(StringHash, VariantMap&)
{
    if (!gApp || !gApp->touchEnabled || !cameraNode)
        return;
    auto* input = GetSubsystem<Input>();
    if (!input)
        return;
    auto* ui = GetSubsystem<UI>();
    auto* graphics = GetSubsystem<Graphics>();
    for (unsigned i = 0; i < input->GetNumTouches(); ++i)
    {
        TouchState* touch = input->GetTouch(i);
        if (!touch || touch->GetTouchedElement())
            continue;
        if (touch->delta_.x_ != 0 || touch->delta_.y_ != 0)
        {
            auto* camera = cameraNode->GetComponent<Camera>();
            if (!camera)
                return;
            const int height = graphics ? graphics->GetHeight() : 0;
            if (height <= 0)
                continue;
            // Degrees per pixel, scaled by the window height so that a drag feels alike on
            // different screens: a field of view of 45 and a height of 900 give 2 * 45 / 900 =
            // 0.1, so 50 pixels turn the camera by 5 degrees.
            const float sensitivity = 2.0f * camera->GetFov() / static_cast<float>(height);
            yaw += sensitivity * static_cast<float>(touch->delta_.x_);
            pitch += sensitivity * static_cast<float>(touch->delta_.y_);
            cameraNode->SetRotation(Quaternion(pitch, yaw, 0.0f));
        }
        else if (ui)
        {
            Cursor* cursor = ui->GetCursor();
            if (cursor && cursor->IsVisible())
                cursor->SetPosition(touch->position_);
        }
    }
}

void SceneBattle::OnUIMouseClick(StringHash, VariantMap& eventData)
{
    UIElement* element = EventElement(eventData, UIMouseClick::P_ELEMENT);
    if (!element)
        return;
    const String& name = element->GetName();
    // "Exit" is acted on when the click ends (OnUIMouseClickEnd): a press that slides off the button
    // must leave the battle as it was.
    if (name == "Continue")
        SetState(GameStatePlaying);
    else if (name == "gunner" || name == "rocketship" || name == "lasership")
    {
        // Must be set before SetState, which can run StartMap at once, and that compares this name
        // with the ship ids.
        chosenShip = name.Std();
        SetState(GameStatePlaying);
    }
}

void SceneBattle::OnUIMouseClickEnd(StringHash, VariantMap& eventData)
{
    UIElement* element = EventElement(eventData, UIMouseClickEnd::P_ELEMENT);
    if (element && element->GetName() == "Exit")
    {
        ResetUnits();
        // A bare pointer to one of the units, so it is dropped together with them.
        activeBoss = nullptr;
    }
}

bool SceneBattle::OnKeyDown(StringHash, VariantMap& eventData)
{
    return ProcessKey(EventInt(eventData, KeyDown::P_KEY));
}

// Returns whether the key was taken. The intro accepts any key, the menu takes Escape without
// changing state, and play and the end dialog react to Escape alone.
bool SceneBattle::ProcessKey(int key)
{
    switch (gameState)
    {
    case GameStateIntro:
        SetState(GameStateMenu);
        return true;
    case GameStateMenu:
        return key == KEY_ESCAPE;
    case GameStatePlaying:
        if (key != KEY_ESCAPE)
            return false;
        SetState(GameStateMenu);
        return true;
    case GameStateEndDialog:
        if (key != KEY_ESCAPE)
            return false;
        SetState(GameStateIntro);
        return true;
    default:
        return false;
    }
}

// False in just one case, Escape released while the menu shows; true for everything else.
bool SceneBattle::OnKeyUp(StringHash, VariantMap& eventData)
{
    return !(gameState == GameStateMenu && EventInt(eventData, KeyUp::P_KEY) == KEY_ESCAPE);
}

// Button 4 pauses and higher ones leave the intro or the end dialog. In play, SteerPlayer polls
// buttons 1 to 5 itself for fire and boost. A missing button reads as 0 and does nothing.
void SceneBattle::OnJoystickButtonDown(StringHash, VariantMap& eventData)
{
    const int button = EventInt(eventData, JoystickButtonDown::P_BUTTON);
    if (gameState == GameStateIntro && button > 4)
        SetState(GameStateMenu);
    else if (gameState == GameStatePlaying && button == 4)
        SetState(GameStateMenu);
    else if (gameState == GameStateEndDialog && button > 4)
        SetState(GameStateIntro);
}

void SceneBattle::OnJoystickAxisMove(StringHash, VariantMap& eventData)
{
    const int axis = EventInt(eventData, JoystickAxisMove::P_AXIS);
    const float position = EventFloat(eventData, JoystickAxisMove::P_POSITION);
    if (axis == 0)
        joystickX = position;
    else if (axis == 1)
        joystickY = -position;
}
