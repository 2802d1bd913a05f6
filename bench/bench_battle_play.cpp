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
// there. "--no-bloom" and "--no-shadows" switch those off, to see what they cost. "--ab" switches bloom
// and shadows off and on again every 24 frames within the one run and prints the frame time median with
// them over the one without them as the effects' cost. "--quick" plays only a second and a half of the
// map and succeeds when frames were drawn, to check in a test run that the benchmark works at all.
// The program's start to its first frame on the screen is timed too.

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
#include "engine/graphics/RenderPath.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Viewport.h"
#include "engine/input/InputEvents.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UIEvents.h"

#include <SDL.h>
#include <epoxy/gl.h>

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

/// Frames with the same settings in a row under "--ab"; the first AB_SETTLE of each are left out.
const size_t AB_BLOCK = 24;
const size_t AB_SETTLE = 2;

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
    bool plain;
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

double Median(std::vector<double> times)
{
    if (times.empty())
        return 0.0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}

int main(int argc, char** argv)
{
    const Clock::time_point programStart = Clock::now();
    std::vector<std::string> positional;
    bool noBloom = false;
    bool noShadows = false;
    bool ab = false;
    bool quick = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--no-bloom")
            noBloom = true;
        else if (arg == "--no-shadows")
            noShadows = true;
        else if (arg == "--ab")
            ab = true;
        else if (arg == "--quick")
            quick = true;
        else if (arg.rfind("--", 0) == 0)
        {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return 1;
        }
        else
            positional.push_back(arg);
    }
    const double wallLimit = quick ? 1.5 : !positional.empty() ? std::atof(positional[0].c_str()) : 400.0;
    const std::string pictures = positional.size() > 1 && positional[1] != "-" ? positional[1] : "";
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
    Renderer* renderer = context->GetSubsystem<Renderer>();
    if (noShadows)
        renderer->SetDrawShadows(false);
    RenderPath* renderPath = renderer->GetViewport(0) ? renderer->GetViewport(0)->GetRenderPath() : nullptr;
    const bool shippedBloom = renderPath && renderPath->IsEnabled("Bloom");
    const bool shippedShadows = renderer->GetDrawShadows();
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

    auto runFrame = [&](std::vector<Frame>* frames, double at, bool plain) {
        if (renderPath)
            renderPath->SetEnabled("Bloom", shippedBloom && !plain);
        renderer->SetDrawShadows(shippedShadows && !plain);
        clock->Reset();
        const Clock::time_point begin = Clock::now();
        game->GetEngine()->RunFrame();
        const Clock::time_point end = Clock::now();
        if (frames)
        {
            const double update = Milliseconds(begin, clock->updated);
            const unsigned units = static_cast<unsigned>(scene.units.unitVector.size() + scene.effects.Size()) +
                (scene.player ? 1u : 0u);
            frames->push_back({Milliseconds(begin, end), plain, std::max(0.0, update - clock->physics), clock->physics,
                Milliseconds(clock->updated, end), at, units});
        }
    };

    // The first frame is on the screen once the GL has finished it.
    runFrame(nullptr, 0.0, false);
    glFinish();
    const double firstFrameMs = Milliseconds(programStart, Clock::now());

    // Anchor: the intro picture over the empty world.
    for (int i = 0; i < (quick ? 5 : 30); ++i)
        runFrame(nullptr, 0.0, false);
    std::vector<Frame> anchor;
    for (int i = 0; i < (quick ? 10 : 180); ++i)
        runFrame(&anchor, 0.0, false);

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
        // The first frames after a switch may still pay for it (shaders, targets): those are not compared.
        const size_t index = frames.size();
        runFrame(&frames, wall, ab && (index / AB_BLOCK) % 2 == 1);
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
        mapList[0].c_str(), noBloom ? ", no bloom" : ab ? ", bloom and shadows switched" : "",
        noShadows ? ", no shadows" : "", frames.size(), wall,
        scene.battleTime, bossSeen ? "reached" : "not reached", scene.units.score);
    Print("anchor (intro only)", bare);
    Print("whole run", whole);
    Print("busiest ten seconds", busiest);
    if (bare.median > 0.0)
        std::printf("busiest median / anchor median: %.2f\n", busiest.median / bare.median);
    std::printf("start to first frame: %.0f ms\n", firstFrameMs);
    if (ab)
    {
        std::vector<double> shipped;
        std::vector<double> plain;
        for (size_t i = 0; i < frames.size(); ++i)
        {
            if (i % AB_BLOCK >= AB_SETTLE)
                (frames[i].plain ? plain : shipped).push_back(frames[i].wallMs);
        }
        const double shippedMedian = Median(shipped);
        const double plainMedian = Median(plain);
        std::printf("shipped settings median %.2f ms (%zu frames), bloom and shadows off %.2f ms (%zu frames)\n",
            shippedMedian, shipped.size(), plainMedian, plain.size());
        std::printf("effects cost: %.2f\n", plainMedian > 0.0 ? shippedMedian / plainMedian : 0.0);
    }
    std::printf("busiest ten seconds: %.1f fps, %.0f units\n", busiest.fps, busiest.units);

    game->RunShutdown();
    game.Reset();
    clock.Reset();
    context.Reset();
    if (quick)
        return frames.empty() ? 2 : 0;
    return bossSeen ? 0 : 2;
}
