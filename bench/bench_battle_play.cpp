// The game plays its first map in this process, in a 1024x768 window with the frame limit off and
// the settings' post-processing (bloom) and shadows on, until the map's boss has made its entrance.
// A scripted player holds fire and weaves from side to side; it is kept alive (its life is topped up
// every frame) so that every run reaches the boss.
//
// Figures: the frame time's median, 95th percentile and worst, and frames per second, for the whole
// run and for its busiest ten seconds (the ten seconds of wall time with the most units alive on
// average), with the unit count. As an anchor measured in the same run, the same window drawing the
// intro picture over the empty world; the ratio of the two says what the battle costs on top of a
// bare frame. Each frame is split into rules (input, the scene's and the game's update, minus the
// physics step), physics (the step with its collision handlers) and drawing (the renderer, the UI and
// the buffer swap).
//
// Run it under Xvfb: xvfb-run -a -s "-screen 0 1024x768x24" bin/bench_battle_play [seconds limit [folder]]
// With a folder ("-" for none), it also saves pictures of the busiest moment and of the boss coming in
// there. "--no-bloom" and "--no-shadows" after them switch those off, to see what they cost.

#include "app/Brimlok.h"
#include "app/GameSettings.h"
#include "battle/Unit.h"
#include "definitions/DeviceDefs.h"
#include "definitions/ShipDefs.h"

#include "engine/core/Context.h"
#include "engine/core/CoreEvents.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/engine/EngineEvents.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Renderer.h"
#include "engine/input/InputEvents.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UIEvents.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Urho3D;

namespace
{

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

class BenchGame : public Brimlok
{
public:
    explicit BenchGame(Context* context) : Brimlok(context) {}

    void Setup() override
    {
        Brimlok::Setup();
        if (noBloom)
            gameSettings.bloom = false;
        engineParameters_[EP_FULL_SCREEN] = false;
        engineParameters_[EP_WINDOW_WIDTH] = 1024;
        engineParameters_[EP_WINDOW_HEIGHT] = 768;
        engineParameters_[EP_SOUND] = false;
        engineParameters_[EP_LOG_QUIET] = true;
        engineParameters_[EP_FRAME_LIMITER] = false;
        engineParameters_[EP_VSYNC] = false;
    }

    bool noBloom = false;
};

/// Marks the phases of each frame through the engine's own events.
class FrameClock : public Object
{
    URHO3D_OBJECT(FrameClock, Object);

public:
    explicit FrameClock(Context* context) : Object(context)
    {
        SubscribeToEvent(E_PHYSICSPRESTEP, [this](StringHash, VariantMap&) { stepBegin = Clock::now(); });
        SubscribeToEvent(E_PHYSICSPOSTSTEP, [this](StringHash, VariantMap&) {
            physics += Milliseconds(stepBegin, Clock::now());
        });
        SubscribeToEvent(E_POSTRENDERUPDATE, [this](StringHash, VariantMap&) { updated = Clock::now(); });
    }

    void Reset()
    {
        physics = 0.0;
        updated = Clock::now();
    }

    Clock::time_point stepBegin;
    Clock::time_point updated;
    double physics = 0.0;
};

struct Frame
{
    double wallMs;
    double rulesMs;
    double physicsMs;
    double drawMs;
    double at;
    unsigned units;
};

struct Summary
{
    double median;
    double p95;
    double worst;
    double fps;
    double units;
    double rules;
    double physics;
    double draw;
};

Summary Summarise(const std::vector<Frame>& frames, size_t first, size_t last)
{
    Summary s{};
    if (last <= first)
        return s;
    std::vector<double> times;
    double total = 0.0;
    double units = 0.0;
    for (size_t i = first; i < last; ++i)
    {
        times.push_back(frames[i].wallMs);
        total += frames[i].wallMs;
        units += frames[i].units;
        s.rules += frames[i].rulesMs;
        s.physics += frames[i].physicsMs;
        s.draw += frames[i].drawMs;
    }
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    s.median = times[n / 2];
    s.p95 = times[std::min(n - 1, static_cast<size_t>(n * 0.95))];
    s.worst = times.back();
    s.fps = total > 0.0 ? 1000.0 * static_cast<double>(n) / total : 0.0;
    s.units = units / static_cast<double>(n);
    s.rules /= static_cast<double>(n);
    s.physics /= static_cast<double>(n);
    s.draw /= static_cast<double>(n);
    return s;
}

void Print(const char* what, const Summary& s)
{
    std::printf("%-22s median %6.2f ms, 95th %6.2f ms, worst %7.2f ms, %6.1f fps, %5.1f units"
                " | rules %5.2f, physics %5.2f, drawing %5.2f ms\n",
        what, s.median, s.p95, s.worst, s.fps, s.units, s.rules, s.physics, s.draw);
}

void PushKey(int key, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
}

}

int main(int argc, char** argv)
{
    const double wallLimit = argc > 1 ? std::atof(argv[1]) : 400.0;
    const std::string pictures = argc > 2 && std::string(argv[2]) != "-" ? argv[2] : "";
    bool noBloom = false;
    bool noShadows = false;
    for (int i = 3; i < argc; ++i)
    {
        noBloom |= std::string(argv[i]) == "--no-bloom";
        noShadows |= std::string(argv[i]) == "--no-shadows";
    }
    // The game opens its data relative to the current directory, as when it is run from bin/.
    if (!std::filesystem::exists("Data/Game/map/maps.xml"))
        std::filesystem::current_path(BIN_DIR);

    SharedPtr<Context> context(new Context());
    SharedPtr<BenchGame> game(new BenchGame(context));
    game->noBloom = noBloom;
    if (!game->RunStartup())
    {
        std::fprintf(stderr, "the game did not start\n");
        return 1;
    }
    game->GetEngine()->SetMaxFps(0);
    if (noShadows)
        context->GetSubsystem<Renderer>()->SetDrawShadows(false);
    SceneBattle& scene = game->battleScene;
    if (mapList.empty() || !scene.world)
    {
        std::fprintf(stderr, "no map or no battle scene\n");
        return 1;
    }
    SharedPtr<FrameClock> clock(new FrameClock(context));
    // Taken between frames, so the pictures cost no measured time.
    auto picture = [&](const char* name) {
        SharedPtr<Image> image(new Image(context));
        if (!pictures.empty() && context->GetSubsystem<Graphics>()->TakeScreenShot(*image))
            image->SavePNG(String(pictures + "/" + name + ".png"));
    };

    auto runFrame = [&](std::vector<Frame>* frames, double at) {
        clock->Reset();
        const Clock::time_point begin = Clock::now();
        game->GetEngine()->RunFrame();
        const Clock::time_point end = Clock::now();
        if (frames)
        {
            const double update = Milliseconds(begin, clock->updated);
            const unsigned units = static_cast<unsigned>(scene.units.unitVector.size() + scene.effects.Size()) +
                (scene.player ? 1u : 0u);
            frames->push_back({Milliseconds(begin, end), std::max(0.0, update - clock->physics), clock->physics,
                Milliseconds(clock->updated, end), at, units});
        }
    };

    // Anchor: the intro picture over the empty world.
    for (int i = 0; i < 30; ++i)
        runFrame(nullptr, 0.0);
    std::vector<Frame> anchor;
    for (int i = 0; i < 180; ++i)
        runFrame(&anchor, 0.0);

    // Into the menu and onto the first map with the gunner, as a click on its entry does.
    scene.ProcessKey(KEY_RETURN);
    VariantMap click;
    click[UIMouseClick::P_ELEMENT] = scene.menuLayout->GetChild("gunner");
    scene.OnUIMouseClick(E_UIMOUSECLICK, click);
    if (scene.gameState != GameStatePlaying || !scene.player)
    {
        std::fprintf(stderr, "play did not start\n");
        return 1;
    }

    PushKey(KEY_SPACE, true);
    std::vector<Frame> frames;
    const Clock::time_point start = Clock::now();
    bool bossSeen = false;
    int weave = 0;
    float nextTurn = 0.0f;
    double wall = 0.0;
    unsigned mostUnits = 0;
    double lastBusyPicture = -10.0;
    bool bossPicture = false;
    while (wall < wallLimit && scene.gameState == GameStatePlaying)
    {
        // Weave: a second and a half to one side, then to the other.
        if (scene.battleTime >= nextTurn)
        {
            PushKey(weave % 2 ? KEY_RIGHT : KEY_LEFT, false);
            PushKey(weave % 2 ? KEY_LEFT : KEY_RIGHT, true);
            ++weave;
            nextTurn = scene.battleTime + 1.5f;
        }
        if (scene.player)
            scene.player->life = scene.player->hp;
        runFrame(&frames, wall);
        wall = Milliseconds(start, Clock::now()) / 1000.0;
        if (scene.activeBoss)
            bossSeen = true;
        if (frames.back().units > mostUnits && wall - lastBusyPicture > 2.0)
        {
            mostUnits = frames.back().units;
            lastBusyPicture = wall;
            picture("busiest");
        }
        if (bossSeen && !bossPicture && scene.bossArrivalTimer < 1.0f)
        {
            bossPicture = true;
            picture("boss");
        }
        // The boss has come in once its arrival is over.
        if (bossSeen && scene.bossArrivalTimer <= 0.0f)
            break;
    }
    PushKey(KEY_SPACE, false);
    PushKey(KEY_LEFT, false);
    PushKey(KEY_RIGHT, false);

    // The busiest ten seconds: the window of wall time with the most units on average.
    size_t bestFirst = 0;
    size_t bestLast = frames.size();
    double bestUnits = -1.0;
    size_t last = 0;
    double unitSum = 0.0;
    for (size_t first = 0; first < frames.size(); ++first)
    {
        while (last < frames.size() && frames[last].at < frames[first].at + 10.0)
            unitSum += frames[last++].units;
        if (frames.back().at - frames[first].at < 10.0 && first > 0)
            break;
        const double average = unitSum / static_cast<double>(last - first);
        if (average > bestUnits)
        {
            bestUnits = average;
            bestFirst = first;
            bestLast = last;
        }
        unitSum -= frames[first].units;
    }

    const Summary bare = Summarise(anchor, 0, anchor.size());
    const Summary whole = Summarise(frames, 0, frames.size());
    const Summary busiest = Summarise(frames, bestFirst, bestLast);
    std::printf("first map \"%s\" with the gunner%s%s: %zu frames in %.1f s of wall time, %.1f s of battle time, "
                "boss %s, score %d\n",
        mapList[0].c_str(), noBloom ? ", no bloom" : "", noShadows ? ", no shadows" : "", frames.size(), wall,
        scene.battleTime, bossSeen ? "reached" : "not reached", scene.units.score);
    Print("anchor (intro only)", bare);
    Print("whole run", whole);
    Print("busiest ten seconds", busiest);
    if (bare.median > 0.0)
        std::printf("busiest median / anchor median: %.2f\n", busiest.median / bare.median);
    std::printf("busiest ten seconds: %.1f fps, %.0f units\n", busiest.fps, busiest.units);

    game->RunShutdown();
    game.Reset();
    clock.Reset();
    context.Reset();
    return bossSeen ? 0 : 2;
}
