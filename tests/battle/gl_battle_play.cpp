// The game as a player meets it: a real window, the game's own data, input through the engine's
// events, from the intro through the menu and two short stages to the end dialog.

#include "gl_TestGame.h"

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
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIElement.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Urho3D;

namespace
{

class BattlePlayGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gameSettings = GameSettings();
        context = new Context();
        game = new TestGame(context, 1024, 768);
        ASSERT_TRUE(game->RunStartup());
        ASSERT_TRUE(game->battleScene.world);
        // The short fixture map, played twice: once to reach "Continue", once more to the end.
        mapList = {"e2e.xml", "e2e.xml"};
        game->dataPath = std::string(TEST_DATA_DIR) + "/battle/";
        GetSubsystem<FileSystem>()->CreateDir(String(BIN_DIR) + "/screenshots");
    }

    void TearDown() override
    {
        PushKey(KEY_SPACE, false);
        if (game)
        {
            game->RunFrames(1, 1.0f / 30.0f);
            game->RunShutdown();
        }
        game.Reset();
        context.Reset();
        gApp = nullptr;
        deviceCatalog.clear();
        shipCatalog.clear();
        mapList.clear();
    }

    template <class T> T* GetSubsystem() { return context->GetSubsystem<T>(); }
    SceneBattle& Scene() { return game->battleScene; }

    static void PushKey(int key, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&event);
    }

    /// A left click on the middle of an element, through the UI's mouse handling.
    void ClickOn(UIElement* element)
    {
        ASSERT_NE(nullptr, element);
        ASSERT_TRUE(element->IsVisibleEffective());
        const IntVector2 at = element->GetScreenPosition() + element->GetSize() / 2;
        UI* ui = GetSubsystem<UI>();
        const IntVector2 from = ui->GetCursorPosition();
        VariantMap& move = context->GetEventDataMap();
        move[MouseMove::P_X] = at.x_;
        move[MouseMove::P_Y] = at.y_;
        move[MouseMove::P_DX] = at.x_ - from.x_;
        move[MouseMove::P_DY] = at.y_ - from.y_;
        move[MouseMove::P_BUTTONS] = 0;
        move[MouseMove::P_QUALIFIERS] = 0;
        game->GetEngine()->SendEvent(E_MOUSEMOVE, move);
        for (bool down : {true, false})
        {
            VariantMap& button = context->GetEventDataMap();
            button[MouseButtonDown::P_BUTTON] = MOUSEB_LEFT;
            button[MouseButtonDown::P_BUTTONS] = down ? MOUSEB_LEFT : 0;
            button[MouseButtonDown::P_QUALIFIERS] = 0;
            game->GetEngine()->SendEvent(down ? E_MOUSEBUTTONDOWN : E_MOUSEBUTTONUP, button);
        }
    }

    /// Frames at 30 per second until `done` holds or the time runs out; the seconds played.
    float PlayUntil(const std::function<bool()>& done, float limit)
    {
        float played = 0.0f;
        while (!done() && played < limit)
        {
            if (game->RunFrames(1, 1.0f / 30.0f) != 1)
                break;
            played += 1.0f / 30.0f;
        }
        return played;
    }

    /// The frame as shown, saved for a person to look at; its mean brightness in 0..255.
    float Screenshot(const char* name)
    {
        SharedPtr<Image> image(new Image(context));
        if (!GetSubsystem<Graphics>()->TakeScreenShot(*image))
            return -1.0f;
        image->SavePNG(String(BIN_DIR) + "/screenshots/battle_" + name + ".png");
        double sum = 0.0;
        const int width = image->GetWidth();
        const int height = image->GetHeight();
        for (int y = 0; y < height; y += 4)
        {
            for (int x = 0; x < width; x += 4)
            {
                const Color c = image->GetPixel(x, y);
                sum += (c.r_ + c.g_ + c.b_) / 3.0;
            }
        }
        return static_cast<float>(255.0 * sum / ((width / 4) * (height / 4)));
    }

    std::string TextOf(UIElement* layout, const char* name)
    {
        auto* text = dynamic_cast<Text*>(layout->GetChild(name));
        return text ? text->GetText().Std() : std::string();
    }

    SharedPtr<Context> context;
    SharedPtr<TestGame> game;
};

}

TEST_F(BattlePlayGL, FromTheIntroThroughTwoStagesToTheEndDialog)
{
    SceneBattle& scene = Scene();
    game->RunFrames(3, 1.0f / 30.0f);
    EXPECT_EQ(GameStateIntro, scene.gameState);
    EXPECT_GT(Screenshot("intro"), 20.0f);

    PushKey(KEY_RETURN, true);
    PushKey(KEY_RETURN, false);
    game->RunFrames(3, 1.0f / 30.0f);
    ASSERT_EQ(GameStateMenu, scene.gameState);
    EXPECT_EQ("Gunner", TextOf(scene.menuLayout->GetChild("gunner"), "Text"));
    EXPECT_GT(Screenshot("menu"), 10.0f);

    ClickOn(scene.menuLayout->GetChild("gunner"));
    game->RunFrames(1, 1.0f / 30.0f);
    ASSERT_EQ(GameStatePlaying, scene.gameState);
    ASSERT_NE(nullptr, scene.player);
    EXPECT_EQ("ship01", scene.player->id);

    // Fire held: the formations come in and fall to the gun.
    PushKey(KEY_SPACE, true);
    PlayUntil([&] { return scene.units.score >= 10; }, 20.0f);
    EXPECT_GE(scene.units.score, 10);
    EXPECT_EQ(std::to_string(scene.units.score), TextOf(scene.hudLayout, "Score"));
    EXPECT_GT(Screenshot("play"), 5.0f);

    // The stage ends with a map left and a ship alive: the menu offers "Continue".
    PlayUntil([&] { return scene.gameState != GameStatePlaying; }, 40.0f);
    ASSERT_EQ(GameStateMenu, scene.gameState);
    UIElement* resume = scene.menuLayout->GetChild("Continue");
    ASSERT_TRUE(resume->IsVisible());
    EXPECT_FALSE(scene.menuLayout->GetChild("gunner")->IsVisible());
    EXPECT_GT(Screenshot("continue"), 5.0f);
    const int firstStage = scene.units.score;

    ClickOn(resume);
    game->RunFrames(1, 1.0f / 30.0f);
    ASSERT_EQ(GameStatePlaying, scene.gameState);
    EXPECT_EQ(2u, scene.mapIndex);
    PlayUntil([&] { return scene.gameState != GameStatePlaying; }, 40.0f);

    // No map is left: the end dialog shows the score of both stages.
    ASSERT_EQ(GameStateEndDialog, scene.gameState);
    EXPECT_GE(scene.units.score, firstStage);
    EXPECT_EQ(std::to_string(scene.units.score), TextOf(scene.endLayout, "Score"));
    EXPECT_EQ("MISSION COMPLETE", TextOf(scene.endLayout, "Title"));
    EXPECT_GT(Screenshot("end"), 2.0f);
    EXPECT_EQ(3, scene.lives);

    // Its "Exit" takes a click of the mouse, like the menu's.
    ClickOn(scene.endLayout->GetChild("Exit"));
    EXPECT_TRUE(game->GetEngine()->IsExiting());
    EXPECT_EQ(0, game->GetExitCode());
}
