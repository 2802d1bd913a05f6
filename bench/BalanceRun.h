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
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/input/InputEvents.h"
#include "engine/scene/Node.h"
#include "engine/graphics/Octree.h"
#include "engine/graphics/OctreeQuery.h"
#include "engine/graphics/Drawable.h"
#include "engine/math/Ray.h"
#include "engine/scene/Scene.h"
#include "engine/physics/CollisionShape.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UIEvents.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <map>
#include <memory>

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
    /// Ends the run once the map's first boss has arrived (for the scroll alone).
    bool untilBoss = false;
};

struct Result
{
    bool started = false;
    /// Battle time at which the map's first boss came in; negative when it never did.
    double bossReached = -1.0;
    /// Battle time at which the map's last boss was destroyed; negative when not all were.
    double bossDestroyed = -1.0;
    int shipsLost = 0;
    /// Ships lost while a boss was on the field.
    int shipsLostToBoss = 0;
    int bosses = 0;
    /// Seconds from each destroyed boss's arrival to its end, in order.
    std::vector<double> bossFights;
    /// Seconds from each destroyed boss's arrival to the loss of its last part.
    std::vector<double> bossParts;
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

/// Plays one case from the current directory's Data folder (the build's bin folder).
inline Result Play(const Case& c)
{
    using namespace Urho3D;
    Result result;
    if (!std::filesystem::exists("Data/Game/map/maps.xml"))
        return result;

    std::vector<std::unique_ptr<char[]>> jitter;
    if (const char* j = std::getenv("BALANCE_JITTER"))
        for (int i = 0; i < std::atoi(j); ++i)
            jitter.emplace_back(new char[16 + (i * 37) % 200]);
    SharedPtr<Context> context(new Context());
    SharedPtr<HeadlessGame> game(new HeadlessGame(context));
    if (!game->RunStartup())
        return result;
    game->GetEngine()->SetMaxFps(0);
    SceneBattle& scene = game->battleScene;

    // The map alone: it is played as the first of a one-map list, with the ship's item order.
    const std::string mapFile = c.map.find(".xml") == std::string::npos ? c.map + ".xml" : c.map;
    bool listed = false;
    for (const std::string& id : mapList)
        listed |= id == mapFile;
    MapData map;
    if (!listed || !map.Load(game->GetDataPath() + "Game/map/" + mapFile) || !scene.world)
    {
        game->RunShutdown();
        return result;
    }
    for (const auto& object : map.objects)
    {
        const GameObject* def = FindObjectDef(object->id);
        result.bosses += def && def->type == "boss";
    }
    mapList.assign(1, mapFile);

    scene.ProcessKey(KEY_RETURN);
    UIElement* card = scene.menuLayout ? scene.menuLayout->GetChild(String(c.ship)) : nullptr;
    if (card)
    {
        VariantMap click;
        click[UIMouseClick::P_ELEMENT] = card;
        scene.OnUIMouseClick(E_UIMOUSECLICK, click);
    }
    if (!card || scene.gameState != GameStatePlaying || !scene.player)
    {
        game->RunShutdown();
        return result;
    }
    result.started = true;

    const bool weave = c.player == "weave";
    const float step = 1.0f / 60.0f;
    if (!std::getenv("BALANCE_NOFIRE"))
        PushKey(KEY_SPACE, true);
    int heading = 0;
    double time = 0.0;
    int bossesGone = 0;
    Unit* boss = nullptr;
    WeakPtr<Unit> bossRef;
    double bossArrived = 0.0;
    double partsGone = -1.0;
    bool hadPlayer = true;
    while (time < c.limit && scene.gameState == GameStatePlaying && !game->GetEngine()->IsExiting())
    {
        if (weave && scene.player && scene.player->GetNode())
        {
            // Out to one edge of the field and back to the other.
            const float x = scene.player->GetNode()->GetPosition().x_;
            const int wanted = heading == 0 ? 1 : (heading > 0 && x >= 17.0f) ? -1 : (heading < 0 && x <= -17.0f) ? 1 : heading;
            if (wanted != heading)
            {
                PushKey(heading > 0 ? KEY_RIGHT : KEY_LEFT, false);
                PushKey(wanted > 0 ? KEY_RIGHT : KEY_LEFT, true);
                heading = wanted;
            }
        }
        if (c.topUp && scene.player)
            scene.player->life = scene.player->hp;

        const float lifeBefore = scene.player ? scene.player->life : 0.0f;
        game->RunFrames(1, step);
        time += step;
        if (std::getenv("BALANCE_HITS") && hadPlayer)
        {
            const float lifeAfter = scene.player ? scene.player->life : -1.0f;
            if (lifeAfter < lifeBefore - 0.001f)
            {
                std::string near;
                Vector3 at = scene.player && scene.player->GetNode() ? scene.player->GetNode()->GetPosition() : Vector3::ZERO;
                for (const auto& u : scene.units.unitVector)
                    if (u && u->GetNode() && (u->GetNode()->GetPosition() - at).Length() < 4.0f)
                        near += u->id + " ";
                std::printf("hit t %.2f at %.1f %.1f loss %.2f life %.1f near %s\n", time, at.x_, at.z_, lifeBefore - lifeAfter, lifeAfter, near.c_str());
            }
        }

        // A boss is gone once its unit is, or once another has taken its place in the same frame.
        const bool playing = scene.gameState == GameStatePlaying;
        if (boss && (bossRef.Expired() || bossRef->dead || scene.activeBoss != bossRef.Get()) && playing)
        {
            boss = nullptr;
            bossRef.Reset();
            result.bossFights.push_back(time - bossArrived);
            result.bossParts.push_back(partsGone - bossArrived);
            if (++bossesGone == result.bosses)
                result.bossDestroyed = time;
        }
        if (scene.activeBoss && !boss && playing)
        {
            boss = scene.activeBoss;
            bossRef = boss;
            bossArrived = time;
            partsGone = -1.0;
            if (std::getenv("BALANCE_BOX"))
            {
                auto show = [](const char* what, Node* n) {
                    if (auto* shape = n->GetComponent<CollisionShape>())
                        std::printf("%s at %.1f %.1f %.1f shape %d size %.2f %.2f %.2f offset %.1f %.1f %.1f\n", what, n->GetWorldPosition().x_,
                            n->GetWorldPosition().y_, n->GetWorldPosition().z_, shape->GetShapeType(), shape->GetSize().x_, shape->GetSize().y_,
                            shape->GetSize().z_, shape->GetPosition().x_, shape->GetPosition().y_, shape->GetPosition().z_);
                };
                show("boss", boss->GetNode());
                if (scene.player)
                    show("player", scene.player->GetNode());
                for (auto& ch : boss->children)
                    show(ch->id.c_str(), ch->GetNode());
            }
            if (result.bossReached < 0.0)
                result.bossReached = time;
        }
        if (std::getenv("BALANCE_STATE") && static_cast<int>(time * 60.0 + 0.5) % 120 == 0 && time > 150 && time < 200)
            std::printf("state t %.1f battleTime %.2f arrival %.2f next %d/%zu stageEnd %.2f collisionDelay %.2f units %zu\n", time, scene.battleTime,
                scene.bossArrivalTimer, scene.mapData ? scene.mapData->nextObject : -1, scene.mapData ? scene.mapData->objects.size() : 0,
                scene.stageEndTimer, scene.collisionDelay, scene.units.unitVector.size());
        if (std::getenv("BALANCE_STATE") && static_cast<int>(time * 60.0 + 0.5) % 120 == 0 && time > 150 && time < 200 && scene.activeBoss)
        {
            std::printf("   boss %s at %.1f %.1f life %.1f dead %d type %s:", scene.activeBoss->id.c_str(), scene.activeBoss->GetNode()->GetPosition().x_, scene.activeBoss->GetNode()->GetPosition().z_, scene.activeBoss->life, scene.activeBoss->dead, scene.activeBoss->type.c_str());
            for (const auto& part : scene.activeBoss->children)
                std::printf(" %s %.1f %.1f %.1f", part->id.c_str(), part->GetNode()->GetWorldPosition().x_, part->GetNode()->GetWorldPosition().z_, part->life);
            std::printf("\n   others:");
            for (const auto& u : scene.units.unitVector)
                if (u && u->GetNode() && !u->isAmmo && u.get() != scene.activeBoss)
                    std::printf(" %s(%s) %.1f %.1f %.1f", u->id.c_str(), u->type.c_str(), u->GetNode()->GetPosition().x_, u->GetNode()->GetPosition().z_, u->life);
            std::printf("\n");
        }
        if (std::getenv("BALANCE_EVENTS") && (static_cast<bool>(scene.activeBoss) != static_cast<bool>(boss) || hadPlayer != static_cast<bool>(scene.player)))
            std::printf("event t %.2f activeBoss %p boss %p player %d state %d stageEnd %.2f\n", time, static_cast<void*>(scene.activeBoss), static_cast<void*>(boss), scene.player != nullptr, scene.gameState, scene.stageEndTimer);
        if (boss && !bossRef.Expired() && bossRef->children.empty() && partsGone < 0.0)
            partsGone = time;
        if (hadPlayer && !scene.player && playing)
        {
            ++result.shipsLost;
            result.shipsLostToBoss += boss != nullptr;
        }
        if (std::getenv("BALANCE_DEATHS") && time > (std::getenv("BALANCE_FROM") ? std::atof(std::getenv("BALANCE_FROM")) : 140.0) && time < (std::getenv("BALANCE_FROM") ? std::atof(std::getenv("BALANCE_FROM")) : 140.0) + 10.0)
        {
            static std::map<Unit*, std::string> last;
            std::map<Unit*, std::string> now;
            for (const auto& u : scene.units.unitVector)
                if (u && u->GetNode() && (std::getenv("BALANCE_OWN") ? u->team == TeamPlayer : u->team != TeamPlayer) && u->isAmmo)
                {
                    char b[400];
                    int n = std::snprintf(b, sizeof b, "%s at (%.1f,%.1f) near:", u->id.c_str(), u->GetNode()->GetPosition().x_, u->GetNode()->GetPosition().z_);
                    for (const auto& v : scene.units.unitVector)
                        if (v && v->GetNode() && v->team != u->team && (v->GetNode()->GetPosition() - u->GetNode()->GetPosition()).Length() < 2.0f && n < 300)
                            n += std::snprintf(b + n, sizeof b - n, " %s(%.1f,%.1f)", v->id.c_str(), v->GetNode()->GetPosition().x_, v->GetNode()->GetPosition().z_);
                    now[u.get()] = b;
                }
            for (auto& e : last)
                if (!now.count(e.first))
                    std::printf("t %.2f gone %s\n", time, e.second.c_str());
            last = now;
            for (const auto& u : scene.units.unitVector)
                if (u && u->GetNode() && u->team != TeamPlayer && u->isAmmo && u->dead)
                {
                    std::printf("t %.2f %s dies at (%.1f,%.1f) life %.2f lifetime %.2f near:", time, u->id.c_str(), u->GetNode()->GetPosition().x_, u->GetNode()->GetPosition().z_, u->life, u->lifetime);
                    for (const auto& v : scene.units.unitVector)
                        if (v && v->GetNode() && v->team == TeamPlayer && (v->GetNode()->GetPosition() - u->GetNode()->GetPosition()).Length() < 2.0f)
                            std::printf(" %s(%.1f,%.1f)", v->id.c_str(), v->GetNode()->GetPosition().x_, v->GetNode()->GetPosition().z_);
                    std::printf("\n");
                }
        }
        if (std::getenv("BALANCE_SHOTS") && static_cast<int>(time * 60.0 + 0.5) % 6 == 0 && time > (std::getenv("BALANCE_FROM") ? std::atof(std::getenv("BALANCE_FROM")) : 140.0) && time < (std::getenv("BALANCE_FROM") ? std::atof(std::getenv("BALANCE_FROM")) : 140.0) + 10.0)
        {
            std::printf("t %.1f:", time);
            for (const auto& u : scene.units.unitVector)
                if (u && u->GetNode() && u->team != TeamPlayer && u->isAmmo)
                    std::printf(" %s(%.1f,%.1f)", u->id.c_str(), u->GetNode()->GetPosition().x_, u->GetNode()->GetPosition().z_);
            std::printf("\n");
        }
        if (std::getenv("BALANCE_RAY") && scene.player && scene.player->GetNode() && static_cast<int>(time * 60.0 + 0.5) % 20 == 0)
        {
            Node* n = scene.player->GetNode();
            const Vector3 D = n->GetRotation() * Vector3(0.0f, 0.0f, 1.0f);
            const Vector3 origin = n->GetPosition() + D + Vector3(0, 0, 0.9f);
            std::vector<RayQueryResult> results;
            RayOctreeQuery query(results, Ray(origin, D.Normalized()), RAY_TRIANGLE, 40.0f, DRAWABLE_GEOMETRY, 1);
            scene.world->GetComponent<Octree>()->RaycastSingle(query);
            if (!results.empty() && results[0].drawable_)
            {
                Node* h = results[0].drawable_->GetNode();
                Unit* u = scene.units.Find(h);
                if (!u) u = h->GetVar("U").GetPtr<Unit>();
                std::printf("ray t %.2f x %.1f dist %.1f node %s unit %s\n", time, origin.x_, results[0].distance_, h->GetName().CString(), u ? u->id.c_str() : "-");
            }
        }
        hadPlayer = scene.player != nullptr;
        if (std::getenv("BALANCE_TRACE") && static_cast<int>(time * 60.0 + 0.5) % 300 == 0)
            std::printf("t %.0f x %.1f life %.1f units %zu score %d boss %d children %zu bosslife %.1f\n", time,
                scene.player && scene.player->GetNode() ? scene.player->GetNode()->GetPosition().x_ : 99.0f,
                scene.player ? scene.player->life : -1.0f, scene.units.unitVector.size(), scene.units.score,
                scene.activeBoss != nullptr, scene.activeBoss ? scene.activeBoss->children.size() : 0,
                scene.activeBoss ? scene.activeBoss->life : 0.0f);
        if (std::getenv("BALANCE_TRACE") && static_cast<int>(time * 60.0 + 0.5) % 300 == 0 && scene.activeBoss)
            for (const auto& part : scene.activeBoss->children)
                std::printf("   part %s at %.1f %.1f life %.1f\n", part->id.c_str(), part->GetNode()->GetWorldPosition().x_, part->GetNode()->GetWorldPosition().z_, part->life);
        if (c.untilBoss && result.bossReached >= 0.0)
            break;
    }
    result.battleTime = time;
    result.score = scene.units.score;

    PushKey(KEY_SPACE, false);
    PushKey(KEY_LEFT, false);
    PushKey(KEY_RIGHT, false);
    game->RunShutdown();
    game.Reset();
    context.Reset();
    gApp = nullptr;
    return result;
}

}
