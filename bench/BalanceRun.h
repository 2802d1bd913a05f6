#pragma once

// One map played by a scripted player in this process, over a headless engine at a fixed step of
// 1/60 s with no frame limit: what the balance tool prints and what the balance test checks.
//
// Players: "weave" holds fire and flies from one side of the field to the other; "still" holds
// fire where the ship starts. With topUp the ship's life is refilled before every frame.

#include "app/Brimlok.h"
#include "battle/Unit.h"
#include "definitions/MapData.h"
#include "definitions/ObjectDefs.h"
#include "definitions/ShipDefs.h"

#include "engine/core/Context.h"
#include "engine/core/Ptr.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/input/InputEvents.h"
#include "engine/scene/Node.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UIEvents.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace balance
{

struct Case
{
    std::string map;
    std::string ship;
    std::string player;
    bool topUp = false;
    /// Battle time after which the run gives up.
    double limit = 600.0;
    /// Ends the run as soon as its verdict is known: the last boss destroyed, or a ship lost to a boss.
    bool stopAtVerdict = false;
};

struct Result
{
    bool started = false;
    int bosses = 0;
    /// Battle time at which the map's first boss came in; negative when it never did.
    double bossReached = -1.0;
    /// Battle time at which the map's last boss was destroyed; negative when not all were.
    double bossDestroyed = -1.0;
    /// For each destroyed boss in order: seconds from its arrival to its end, and to the loss of its
    /// last part.
    std::vector<double> bossFights;
    std::vector<double> bossParts;
    int shipsLost = 0;
    /// Ships lost while a boss was on the field.
    int shipsLostToBoss = 0;
    int score = 0;
    double battleTime = 0.0;
};

inline std::string Seconds(double value)
{
    if (value < 0.0)
        return "no";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

inline std::string Line(const Case& c, const Result& r)
{
    return "balance: " + c.map + " " + c.ship + " " + c.player + (c.topUp ? " topup" : " mortal") +
        ": boss reached " + Seconds(r.bossReached) + ", boss destroyed " + Seconds(r.bossDestroyed) +
        ", ships lost " + std::to_string(r.shipsLost);
}

class HeadlessGame : public Brimlok
{
public:
    explicit HeadlessGame(Urho3D::Context* context) : Brimlok(context) {}

    void Setup() override
    {
        Brimlok::Setup();
        engineParameters_[Urho3D::EP_HEADLESS] = true;
        engineParameters_[Urho3D::EP_FULL_SCREEN] = false;
        engineParameters_[Urho3D::EP_SOUND] = false;
        engineParameters_[Urho3D::EP_LOG_NAME] = "";
        engineParameters_[Urho3D::EP_LOG_QUIET] = true;
        engineParameters_[Urho3D::EP_FRAME_LIMITER] = false;
    }
};

inline void PushKey(int key, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
}

/// Plays one case from the current directory's Data folder (the build's bin folder). `started` is
/// false when the game, the map or the ship could not be had.
inline Result Play(const Case& c)
{
    using namespace Urho3D;
    Result result;
    if (!std::filesystem::exists("Data/Game/map/maps.xml"))
        return result;

    SharedPtr<Context> context(new Context());
    SharedPtr<HeadlessGame> game(new HeadlessGame(context));
    auto finish = [&]() {
        PushKey(KEY_SPACE, false);
        PushKey(KEY_LEFT, false);
        PushKey(KEY_RIGHT, false);
        game->RunShutdown();
        game.Reset();
        context.Reset();
        gApp = nullptr;
        return result;
    };
    if (!game->RunStartup())
        return finish();
    game->GetEngine()->SetMaxFps(0);
    SceneBattle& scene = game->battleScene;

    // The map alone: it is played as the only map of the list, so it starts with the ship's own
    // item order and its end is the end of the game.
    const std::string mapFile = c.map.find(".xml") == std::string::npos ? c.map + ".xml" : c.map;
    bool listed = false;
    for (const std::string& id : mapList)
        listed |= id == mapFile;
    MapData map;
    if (!listed || !map.Load(game->GetDataPath() + "Game/map/" + mapFile) || !scene.world)
        return finish();
    for (const auto& object : map.objects)
    {
        const GameObject* def = FindObjectDef(object->id);
        result.bosses += def && def->type == "boss";
    }
    mapList.assign(1, mapFile);

    // Into the menu and onto the map, as a click on the ship's card does.
    scene.ProcessKey(KEY_RETURN);
    UIElement* card = scene.menuLayout ? scene.menuLayout->GetChild(String(c.ship)) : nullptr;
    if (card)
    {
        VariantMap click;
        click[UIMouseClick::P_ELEMENT] = card;
        scene.OnUIMouseClick(E_UIMOUSECLICK, click);
    }
    if (!card || scene.gameState != GameStatePlaying || !scene.player)
        return finish();
    result.started = true;

    const bool weave = c.player == "weave";
    PushKey(KEY_SPACE, true);
    int heading = 0;
    double time = 0.0;
    int bossesGone = 0;
    WeakPtr<Unit> boss;
    bool bossOnField = false;
    double bossArrived = 0.0;
    double partsGone = -1.0;
    bool hadPlayer = true;
    while (time < c.limit && scene.gameState == GameStatePlaying && !game->GetEngine()->IsExiting())
    {
        if (weave && scene.player && scene.player->GetNode())
        {
            // Out to one edge of the field, then over to the other.
            const float x = scene.player->GetNode()->GetPosition().x_;
            int wanted = heading == 0 ? 1 : heading;
            if (heading > 0 && x >= 17.0f)
                wanted = -1;
            else if (heading < 0 && x <= -17.0f)
                wanted = 1;
            if (wanted != heading)
            {
                PushKey(heading > 0 ? KEY_RIGHT : KEY_LEFT, false);
                PushKey(wanted > 0 ? KEY_RIGHT : KEY_LEFT, true);
                heading = wanted;
            }
        }
        if (c.topUp && scene.player)
            scene.player->life = scene.player->hp;

        game->RunFrames(1, 1.0f / 60.0f);
        time += 1.0 / 60.0;
        // The end of the game clears the field; nothing of that counts as play.
        if (scene.gameState != GameStatePlaying)
            break;

        // A boss is gone once its unit is, or once the next one has taken its place in the same frame.
        if (bossOnField && (boss.Expired() || boss->dead || scene.activeBoss != boss.Get()))
        {
            bossOnField = false;
            result.bossFights.push_back(time - bossArrived);
            result.bossParts.push_back((partsGone < 0.0 ? time : partsGone) - bossArrived);
            if (++bossesGone == result.bosses)
                result.bossDestroyed = time;
        }
        if (scene.activeBoss && !bossOnField)
        {
            boss = scene.activeBoss;
            bossOnField = true;
            bossArrived = time;
            partsGone = -1.0;
            if (result.bossReached < 0.0)
                result.bossReached = time;
        }
        if (bossOnField && boss->children.empty() && partsGone < 0.0)
            partsGone = time;

        if (hadPlayer && !scene.player)
        {
            ++result.shipsLost;
            result.shipsLostToBoss += bossOnField;
        }
        hadPlayer = scene.player != nullptr;

        if (c.stopAtVerdict && (result.bossDestroyed >= 0.0 || result.shipsLostToBoss > 0))
            break;
    }
    result.battleTime = time;
    result.score = scene.units.score;
    return finish();
}

}
