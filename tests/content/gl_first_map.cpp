// The first map as the shipped game plays it: a real window, the build's Data folder, a scripted
// player who holds fire and sweeps from side to side for a simulated minute.

#include "app/Brimlok.h"
#include "app/GameSettings.h"
#include "battle/Unit.h"
#include "definitions/DeviceDefs.h"
#include "definitions/ShipDefs.h"

#include "engine/core/Context.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/input/InputEvents.h"
#include "engine/io/FileSystem.h"
#include "engine/io/IOEvents.h"
#include "engine/io/Log.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIElement.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Urho3D;

namespace
{

// Simulated seconds handed to RunFrames for one frame, so game time follows the frame count.
constexpr float FRAME = 1.0f / 30.0f;

/// The game in a smaller window without a sound device or log file; every error it logs is kept.
class ScriptedGame : public Brimlok
{
public:
    // Subscribing in the constructor comes before RunStartup, so errors logged while the game
    // starts are caught too.
    explicit ScriptedGame(Context* context) : Brimlok(context)
    {
        SubscribeToEvent(E_LOGMESSAGE, [this](StringHash, VariantMap& eventData) {
            if (eventData[LogMessage::P_LEVEL].GetInt() >= LOG_ERROR)
                errors.push_back(eventData[LogMessage::P_MESSAGE].GetString().Std());
        });
    }

    void Setup() override
    {
        // The base class sets full screen, sound and the log name itself, so it has to run first;
        // the other way round it would overwrite the values below.
        Brimlok::Setup();
        engineParameters_[EP_FULL_SCREEN] = false;
        engineParameters_[EP_SOUND] = false;
        engineParameters_[EP_LOG_NAME] = "";
        engineParameters_[EP_LOG_QUIET] = true;
    }

    std::vector<std::string> errors;
};

// Puts a key event into SDL's own queue, so it takes the same input path as a real key. The queue
// is read when a frame runs, so a press has no effect until the next RunFrames.
void PushKey(int key, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
}

class FirstMapGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gameSettings = GameSettings();
        context = new Context();
        game = new ScriptedGame(context);
        ASSERT_TRUE(game->RunStartup());
        ASSERT_TRUE(game->battleScene.world);
        context->GetSubsystem<FileSystem>()->CreateDir(String(BIN_DIR) + "/screenshots");
    }

    void TearDown() override
    {
        // The test leaves space and one arrow held down. The releases need the single frame below
        // to be processed before the engine shuts down.
        for (int key : {KEY_SPACE, KEY_LEFT, KEY_RIGHT})
            PushKey(key, false);
        if (game)
        {
            game->RunFrames(1, FRAME);
            game->RunShutdown();
        }
        // The game goes before the context it was built on; gApp and the catalogs are globals and
        // would otherwise carry over into the next test.
        game.Reset();
        context.Reset();
        gApp = nullptr;
        deviceCatalog.clear();
        shipCatalog.clear();
        mapList.clear();
    }

    // Clicks the centre of an element by sending the engine a mouse move, a press and a release.
    // These events skip SDL's queue and are handled inside this call.
    void ClickOn(UIElement* element)
    {
        ASSERT_NE(nullptr, element);
        const IntVector2 at = element->GetScreenPosition() + element->GetSize() / 2;
        const IntVector2 from = context->GetSubsystem<UI>()->GetCursorPosition();
        VariantMap& move = context->GetEventDataMap();
        move[MouseMove::P_X] = at.x_;
        move[MouseMove::P_Y] = at.y_;
        // Measured from the UI's current cursor position, so the movement ends at the target.
        move[MouseMove::P_DX] = at.x_ - from.x_;
        move[MouseMove::P_DY] = at.y_ - from.y_;
        move[MouseMove::P_BUTTONS] = 0;
        move[MouseMove::P_QUALIFIERS] = 0;
        game->GetEngine()->SendEvent(E_MOUSEMOVE, move);
        for (bool down : {true, false})
        {
            VariantMap& button = context->GetEventDataMap();
            button[MouseButtonDown::P_BUTTON] = MOUSEB_LEFT;
            // The mask describes the buttons held after the event: left on the press, none on the
            // release.
            button[MouseButtonDown::P_BUTTONS] = down ? MOUSEB_LEFT : 0;
            button[MouseButtonDown::P_QUALIFIERS] = 0;
            game->GetEngine()->SendEvent(down ? E_MOUSEBUTTONDOWN : E_MOUSEBUTTONUP, button);
        }
    }

    // A picture that cannot be taken is skipped without failing the test; SetUp creates the
    // folder.
    void Screenshot(const std::string& name)
    {
        SharedPtr<Image> image(new Image(context));
        if (context->GetSubsystem<Graphics>()->TakeScreenShot(*image))
            image->SavePNG(String(BIN_DIR) + ("/screenshots/firstmap_" + name + ".png").c_str());
    }

    SharedPtr<Context> context;
    SharedPtr<ScriptedGame> game;
};

}

TEST_F(FirstMapGL, AScriptedPlayerFightsThroughAMinuteOfTheFirstMap)
{
    SceneBattle& scene = game->battleScene;
    ASSERT_FALSE(mapList.empty());
    EXPECT_EQ("map01.xml", mapList.front());
    game->RunFrames(2, FRAME);
    PushKey(KEY_RETURN, true);
    PushKey(KEY_RETURN, false);
    game->RunFrames(2, FRAME);
    ASSERT_EQ(GameStateMenu, scene.gameState);
    ClickOn(scene.menuLayout->GetChild("gunner"));
    game->RunFrames(1, FRAME);
    ASSERT_EQ(GameStatePlaying, scene.gameState);
    ASSERT_NE(nullptr, scene.mapData);

    PushKey(KEY_SPACE, true);
    size_t mostUnits = 0;
    int scoreAtHalf = 0;
    bool right = true;
    // FRAME rounds slightly above a thirtieth and the cast drops the fraction, so this gives 1799
    // frames and a halfway mark of 899.
    const int frames = static_cast<int>(60.0f / FRAME);
    for (int frame = 0; frame < frames && scene.gameState == GameStatePlaying; ++frame)
    {
        // Sweep across the field: a second and a half each way.
        if (frame % 45 == 0)
        {
            // Frame 0 presses right; frame 45 releases right and presses left. Releasing first
            // keeps the two arrows from being held together.
            PushKey(right ? KEY_LEFT : KEY_RIGHT, false);
            PushKey(right ? KEY_RIGHT : KEY_LEFT, true);
            right = !right;
        }
        ASSERT_EQ(1, game->RunFrames(1, FRAME));
        mostUnits = std::max(mostUnits, scene.units.unitVector.size());
        if (frame == frames / 2)
            scoreAtHalf = scene.units.score;
        // Matches frames 300, 900 and 1500, saved as 10s, 30s and 50s.
        if (frame % 600 == 300)
            Screenshot(std::to_string(frame / 30) + "s");
    }
    EXPECT_EQ(GameStatePlaying, scene.gameState) << "the first minute neither ends the map nor the game";
    // If mapData is null, the 0 makes the check fail instead of crashing the test.
    EXPECT_GT(scene.mapData ? scene.mapData->nextObject : 0, 5) << "the scroll reached the formations";
    EXPECT_GE(mostUnits, 10u) << "formations, shots and walls were on the field together";
    EXPECT_GT(scoreAtHalf, 0) << "shots hit and destroyed enemies in the first half minute";
    EXPECT_GT(scene.units.score, scoreAtHalf) << "the score kept rising";
    EXPECT_GE(scene.units.score, 100);
    for (const std::string& error : game->errors)
        ADD_FAILURE() << "logged: " << error;
}
