// The battle's screens in windows of several sizes: every screen fits the window, and what a
// player reads or clicks lies inside it and is drawn.

#include "gl_TestGame.h"

#include "app/GameSettings.h"
#include "definitions/DeviceDefs.h"
#include "definitions/ShipDefs.h"

#include "engine/core/Context.h"
#include "engine/engine/EngineDefs.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/io/FileSystem.h"
#include "engine/ui/UIElement.h"

#include <gtest/gtest.h>

#include <string>

using namespace Urho3D;

namespace
{

// A window size in pixels, used both as the parameter of BattleScreensGL and in the case table of
// the full-screen test.
struct WindowSize
{
    int width;
    int height;
};

// Starts and shuts down a whole game for each window size, so the test body begins with a game
// that has just started.
class BattleScreensGL : public ::testing::TestWithParam<WindowSize>
{
protected:
    void SetUp() override
    {
        // The settings are a global, so they go back to defaults before the game is built, or a
        // previous test's values would carry over.
        gameSettings = GameSettings();
        context = new Context();
        game = new TestGame(context, GetParam().width, GetParam().height);
        ASSERT_TRUE(game->RunStartup());
        // Set after RunStartup, which reads the game's own data; from here on there is a single
        // map, and data is read from the test folder.
        mapList = {"far.xml"};
        game->dataPath = std::string(TEST_DATA_DIR) + "/battle/";
    }

    void TearDown() override
    {
        if (game)
            game->RunShutdown();
        // The game is released before the context it was built on. The globals below outlive both,
        // so they are emptied for the next test.
        game.Reset();
        context.Reset();
        gApp = nullptr;
        deviceCatalog.clear();
        shipCatalog.clear();
        mapList.clear();
    }

    /// The element lies inside the window and the frame shows something other than the backdrop there.
    void ExpectShown(UIElement* element, const Image& frame, const char* what)
    {
        ASSERT_NE(nullptr, element) << what;
        EXPECT_TRUE(element->IsVisibleEffective()) << what;
        const IntVector2 at = element->GetScreenPosition();
        const IntVector2 size = element->GetSize();
        EXPECT_GE(at.x_, 0) << what;
        EXPECT_GE(at.y_, 0) << what;
        EXPECT_LE(at.x_ + size.x_, GetParam().width) << what;
        EXPECT_LE(at.y_ + size.y_, GetParam().height) << what;
        // Samples just the centre pixel: an element at (10, 20) sized 100 by 40 is read at (60,
        // 40). Channels run from 0 to 1, so a sum above 0.1 means not almost black.
        const Color c = frame.GetPixel(at.x_ + size.x_ / 2, at.y_ + size.y_ / 2);
        EXPECT_GT(c.r_ + c.g_ + c.b_, 0.1f) << what;
    }

    /// The frame as shown, also saved for a person to look at.
    SharedPtr<Image> Frame(const char* name)
    {
        // The frames run first so that a state set just before the call is drawn when the picture
        // is taken.
        game->RunFrames(2, 1.0f / 30.0f);
        SharedPtr<Image> image(new Image(context));
        // EXPECT, not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(context->GetSubsystem<Graphics>()->TakeScreenShot(*image));
        context->GetSubsystem<FileSystem>()->CreateDir(String(BIN_DIR) + "/screenshots");
        image->SavePNG(String(BIN_DIR) + "/screenshots/screens_" + String(std::to_string(GetParam().width)) + "x" +
            String(std::to_string(GetParam().height)) + "_" + name + ".png");
        return image;
    }

    SharedPtr<Context> context;
    SharedPtr<TestGame> game;
};

}

// Walks one game through its screens by setting states directly, without input. The order matters:
// the menu is checked for ships before play and for "Continue" after it.
TEST_P(BattleScreensGL, EveryScreenFitsTheWindow)
{
    SceneBattle& scene = game->battleScene;
    SharedPtr<Image> frame = Frame("intro");
    // ExpectShown uses element positions as pixel coordinates, which holds only while the frame is
    // as large as the window.
    ASSERT_EQ(GetParam().width, frame->GetWidth());
    EXPECT_EQ(IntVector2(GetParam().width, GetParam().height), scene.introWindow->GetSize());

    scene.SetState(GameStateMenu);
    frame = Frame("menu");
    for (const char* name : {"gunner", "rocketship", "lasership", "Exit"})
        ExpectShown(scene.menuLayout->GetChild(name), *frame, name);
    ExpectShown(scene.menuLayout->GetChild("gunner")->GetChild("Icon"), *frame, "gunner icon");

    // Takes the place of the click on a ship, so it must come before the playing state is entered.
    scene.chosenShip = "gunner";
    scene.SetState(GameStatePlaying);
    frame = Frame("hud");
    for (const char* name : {"Ship", "Weapon", "Item", "Health", "Score", "Lives"})
        ExpectShown(scene.hudLayout->GetChild(name), *frame, name);
    ExpectShown(scene.lifeBar, *frame, "life bar");

    scene.SetState(GameStateMenu);
    frame = Frame("continue");
    ExpectShown(scene.menuLayout->GetChild("Continue"), *frame, "Continue");

    scene.SetState(GameStateEndDialog);
    frame = Frame("end");
    for (const char* name : {"Score", "Exit"})
        ExpectShown(scene.endLayout->GetChild(name), *frame, name);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BattleScreensGL,
    ::testing::Values(WindowSize{1024, 768}, WindowSize{800, 600}, WindowSize{1280, 720}),
    [](const ::testing::TestParamInfo<WindowSize>& info) {
        // Test names allow only letters, digits and underscores, hence "1024x768" with a plain x.
        return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

namespace
{

/// The game as full screen leaves it: the window has the display's size, while the settings still
/// ask for 1024 by 768.
class FullScreenGame : public TestGame
{
public:
    using TestGame::TestGame;

    // Runs once the engine has opened the window at the size from Setup, so the new values change
    // what the game reads, not the window.
    void Start() override
    {
        engineParameters_[EP_WINDOW_WIDTH] = 1024;
        engineParameters_[EP_WINDOW_HEIGHT] = 768;
        TestGame::Start();
    }
};

}

TEST(BattleScreensFullScreenGL, TheIntroAndTheEndDialogCoverTheRealWindowAndThePictureKeepsItsShape)
{
    // The picture keeps 4:3 at full window height and is centred: for 1280 by 720 it is 720 * 4 /
    // 3 = 960 wide, leaving (1280 - 960) / 2 = 160 on the left.
    const struct
    {
        WindowSize window;
        IntVector2 picture;
        IntVector2 pictureAt;
    } cases[] = {
        {{1280, 720}, IntVector2(960, 720), IntVector2(160, 0)},
        {{800, 600}, IntVector2(800, 600), IntVector2(0, 0)},
        {{1024, 600}, IntVector2(800, 600), IntVector2(112, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.window.width);
        gameSettings = GameSettings();
        SharedPtr<Context> context(new Context());
        SharedPtr<FullScreenGame> game(new FullScreenGame(context, c.window.width, c.window.height));
        ASSERT_TRUE(game->RunStartup());
        const IntVector2 window(c.window.width, c.window.height);
        // Confirms that the real window differs from the 1024 by 768 in the parameters; the size
        // checks below rely on it.
        ASSERT_EQ(window, IntVector2(context->GetSubsystem<Graphics>()->GetWidth(),
            context->GetSubsystem<Graphics>()->GetHeight()));

        SceneBattle& scene = game->battleScene;
        EXPECT_EQ(window, scene.introWindow->GetSize());
        ASSERT_EQ(1u, scene.introWindow->GetNumChildren());
        UIElement* picture = scene.introWindow->GetChild(0);
        EXPECT_EQ(c.picture, picture->GetSize());
        EXPECT_EQ(c.pictureAt, picture->GetScreenPosition());
        EXPECT_EQ(window, scene.endLayout->GetSize());

        // Beside the picture the bars are black.
        game->RunFrames(2, 1.0f / 30.0f);
        Image frame(context);
        ASSERT_TRUE(context->GetSubsystem<Graphics>()->TakeScreenShot(frame));
        // At 800 by 600 the picture fills the window, so there is no bar to sample.
        if (c.pictureAt.x_ > 0)
        {
            // The middle of the left bar, for example (80, 360) at 1280 by 720.
            const Color bar = frame.GetPixel(c.pictureAt.x_ / 2, c.window.height / 2);
            EXPECT_LT(bar.r_ + bar.g_ + bar.b_, 0.05f);
        }

        // No fixture cleans up here, so each pass does it before the next game starts.
        game->RunShutdown();
        game.Reset();
        context.Reset();
        gApp = nullptr;
        deviceCatalog.clear();
        shipCatalog.clear();
        mapList.clear();
    }
}
