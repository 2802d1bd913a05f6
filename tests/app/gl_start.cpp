/*
 * Starts the whole application with chosen settings, resources and command lines, then checks the
 * state startup leaves behind, from exit codes to a few rendered frames. Scratch folders under the
 * system's temporary directory take the place of the data and resource folders and go away with
 * the object that made them. A test writes the app's paths or mode first and starts it afterwards,
 * since startup acts on them. Tests that run several cases, or need command line options in place
 * before the app is made, call TearDown and SetUp themselves.
 */
#include "app_Fixture.h"

#include "engine/core/ProcessUtils.h"
#include "engine/engine/Engine.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/RenderPath.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Viewport.h"
#include "engine/io/Log.h"
#include "engine/ui/BorderImage.h"
#include "engine/ui/Console.h"
#include "engine/ui/DebugHud.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace Urho3D;

namespace
{

// A scratch data folder holding only a settings file.
class SettingsDir
{
public:
    explicit SettingsDir(const std::string& settings)
    {
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable string and
        // holds the real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "tollarvik-app-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern + "/";
        std::filesystem::create_directories(path_ + "Game");
        // The unnamed stream closes at the end of this statement, so the settings are on disk
        // before the constructor returns.
        std::ofstream(path_ + "Game/settings.xml") << settings;
    }
    ~SettingsDir()
    {
        std::error_code ignored;
        // The error_code overload reports failure through its argument instead of throwing, which
        // a destructor must not do.
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    // Ends in a slash, unlike the paths of the resource folders below, because file names are
    // appended to it directly.
    std::string path_;
};

// A resource folder that links every folder of the build's Data except Game.
class ResourcesWithoutGameData
{
public:
    ResourcesWithoutGameData()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tollarvik-res-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
        for (const auto& entry : std::filesystem::directory_iterator(std::string(BIN_DIR) + "/Data"))
        {
            // Files lying directly in Data are not linked, just its folders.
            if (entry.is_directory() && entry.path().filename() != "Game")
                std::filesystem::create_directory_symlink(entry.path(), path_ + "/" + entry.path().filename().string());
        }
    }
    ~ResourcesWithoutGameData()
    {
        std::error_code ignored;
        // remove_all deletes symbolic links without following them, so the build's own Data stays
        // whole.
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A resource folder that links every file of the build's Data but one.
class ResourcesWithout
{
public:
    // `missing` is relative to Data, such as "UI/menu.xml".
    explicit ResourcesWithout(const std::string& missing)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tollarvik-res-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
        const std::filesystem::path data = std::string(BIN_DIR) + "/Data";
        Link(data, path_, data / missing);
    }
    ~ResourcesWithout()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    // Folders on the way to the missing file are rebuilt; everything else is linked whole.
    static void Link(const std::filesystem::path& from, const std::filesystem::path& to,
        const std::filesystem::path& missing)
    {
        // The top folder already exists from mkdtemp, which create_directories accepts; in the
        // recursive calls this makes the rebuilt subfolder.
        std::filesystem::create_directories(to);
        for (const auto& entry : std::filesystem::directory_iterator(from))
        {
            const std::filesystem::path target = to / entry.path().filename();
            // Paths compare by their text, not by what they point to. This matches because the
            // entries and `missing` are both built from the same Data path.
            if (entry.path() == missing)
                continue;
            // The slash keeps the match to whole folder names: with "UI/menu.xml" missing, "UI/"
            // is a prefix of it, while a folder called "U" gives "U/" and is linked whole.
            const std::string prefix = entry.path().string() + "/";
            // For "UI/menu.xml" the folders Data and UI become real folders, UI's other entries
            // become links, and every other folder of Data is a single link.
            if (entry.is_directory() && missing.string().compare(0, prefix.size(), prefix) == 0)
                Link(entry.path(), target, missing);
            else
                std::filesystem::create_symlink(entry.path(), target);
        }
    }

    std::string path_;
};

// Checks that the current scene, the app's viewport fields and the renderer's viewport 0 agree on
// one scene and one camera. A failed ASSERT here leaves just this helper; the calling test goes
// on.
void ExpectShowsTheScene(Brimlok& app, Context* context)
{
    ASSERT_NE(nullptr, app.currentScene);
    EXPECT_NE(nullptr, app.currentScene->GetWorldScene());
    EXPECT_EQ(app.currentScene->GetWorldScene(), app.viewportScene);
    ASSERT_NE(nullptr, app.viewportCameraNode);
    EXPECT_EQ(app.currentScene->GetCameraNode(), app.viewportCameraNode);

    Viewport* viewport = context->GetSubsystem<Renderer>()->GetViewport(0);
    ASSERT_NE(nullptr, viewport);
    EXPECT_EQ(app.viewportScene, viewport->GetScene());
    EXPECT_EQ(app.viewportCameraNode->GetComponent<Camera>(), viewport->GetCamera());
    EXPECT_NE(nullptr, context->GetSubsystem<UI>()->GetCursor());
}

}

TEST_F(AppTest, BothModesStartWithEveryDataFileMissing)
{
    // The build's resources without the game's Game folder: layouts, models and icons stay.
    ResourcesWithoutGameData resources;
    for (AppMode mode : {AppModeBattle, AppModeEditor})
    {
        SCOPED_TRACE(mode);
        // The fixture has already set up once before the body runs, so even the first pass begins
        // by tearing that app down.
        TearDown();
        SetUp();
        app->dataPath = "/nonexistent/";
        // Folders are separated by semicolons.
        app->resourcePaths = String(resources.Path().c_str()) + ";CoreData";
        ASSERT_TRUE(StartMode(mode));

        ExpectShowsTheScene(*app, context);
        // The two scenes have different types; casting one to the base gives the conditional a
        // common pointer type.
        EXPECT_EQ(mode == AppModeBattle ? static_cast<SceneBase*>(&app->battleScene) : &app->editorScene,
            app->currentScene);
        // Only the current scene is ever built.
        SceneBase& other = mode == AppModeBattle ? static_cast<SceneBase&>(app->editorScene) : app->battleScene;
        EXPECT_EQ(nullptr, other.GetWorldScene());
        EXPECT_EQ(nullptr, other.GetCameraNode());

        EXPECT_TRUE(app->engineDefs.empty());
        EXPECT_TRUE(app->objectDefs.empty());
        EXPECT_TRUE(deviceCatalog.empty());
        EXPECT_TRUE(shipCatalog.empty());
        EXPECT_TRUE(mapList.empty());
        // Without a settings file: the built-in frame limit.
        EXPECT_EQ(70, app->GetEngine()->GetMaxFps());

        // RunFrames returns how many frames really ran, so 5 also says that nothing ended the run
        // early.
        EXPECT_EQ(5, app->RunFrames(5, 1.0f / 60.0f));
        EXPECT_FALSE(Exiting());
    }
}

// Without any game layouts the editor still starts, whereas a battle on the same resources must
// fail, as the next test shows.
TEST_F(AppTest, TheEditorRunsOnTheEngineResourcesAlone)
{
    app->dataPath = "/nonexistent/";
    app->resourcePaths = "CoreData";
    ASSERT_TRUE(StartMode(AppModeEditor));

    // Whatever the scene could build is shown, through a viewport that exists in any case.
    Viewport* viewport = context->GetSubsystem<Renderer>()->GetViewport(0);
    ASSERT_NE(nullptr, viewport);
    // Compares without demanding a scene: two nulls are equal and pass as well.
    EXPECT_EQ(app->currentScene->GetWorldScene(), viewport->GetScene());
    EXPECT_NE(nullptr, context->GetSubsystem<UI>()->GetCursor());
    // The cursor element exists even though its image could not be loaded.
    EXPECT_EQ(nullptr, app->cursorImage);
    EXPECT_EQ(5, app->RunFrames(5, 1.0f / 60.0f));
    EXPECT_FALSE(Exiting());
}

TEST_F(AppTest, ABattleWithoutOneOfItsScreensEndsWithExitCodeOneAndOneLineNamingTheFile)
{
    // The build's resources with one UI layout taken away; no layout at all on the engine's alone.
    const struct
    {
        // Both the file taken away and the name the error line has to contain.
        const char* missing;
        bool engineResourcesOnly;
    } cases[] = {{"UI/menu.xml", false}, {"UI/scenebattle.xml", false}, {"UI/scenebattleend.xml", false},
        {"UI/scenebattle.xml", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.missing);
        TearDown();
        SetUp();
        ResourcesWithout resources(c.missing);
        // With the engine's resources alone the linked folder goes unused. All the layouts are
        // gone then, yet the single error line must name UI/scenebattle.xml.
        app->resourcePaths = c.engineResourcesOnly ? String("CoreData") : String(resources.Path().c_str()) + ";CoreData";
        EXPECT_FALSE(StartMode(AppModeBattle));
        EXPECT_EQ(1, app->GetExitCode());
        EXPECT_TRUE(Exiting());
        // After a failed start no frame may run.
        EXPECT_EQ(0, app->RunFrames(3, 0.1f));

        int lines = 0;
        for (const auto& message : context->GetSubsystem<Log>()->GetRecentMessages())
        {
            // Counts just errors that speak of the battle scene, so other messages logged about
            // the missing file do not disturb the count.
            if (message.first == LOG_ERROR && message.second.Contains("battle scene"))
            {
                ++lines;
                EXPECT_TRUE(message.second.Contains(c.missing)) << message.second.CString();
            }
        }
        // Exactly one: zero would be a silent failure, two a repeated report.
        EXPECT_EQ(1, lines);
    }
}

TEST_F(AppTest, StartSetsUpWindowConsoleHudAndMouse)
{
    // 45 differs from the built-in limit of 70, so the check below proves the file was read.
    SettingsDir data("<settings><maxFPS>45</maxFPS><fullscreen>false</fullscreen></settings>");
    app->dataPath = data.Path();
    ASSERT_TRUE(StartRecording());
    auto* graphics = context->GetSubsystem<Graphics>();
    EXPECT_EQ("Tollarvik", graphics->GetWindowTitle());
    EXPECT_EQ(45, app->GetEngine()->GetMaxFps());

    auto* console = context->GetSubsystem<Console>();
    ASSERT_NE(nullptr, console);
    EXPECT_FALSE(console->IsVisible());
    EXPECT_FLOAT_EQ(0.8f, console->GetBackground()->GetOpacity());
    EXPECT_NE(nullptr, console->GetDefaultStyle());
    auto* debugHud = context->GetSubsystem<DebugHud>();
    ASSERT_NE(nullptr, debugHud);
    EXPECT_NE(nullptr, debugHud->GetDefaultStyle());

    // The app's own mode number 1 goes with the engine's MM_RELATIVE.
    EXPECT_EQ(1, app->mouseMode);
    EXPECT_EQ(MM_RELATIVE, context->GetSubsystem<Input>()->GetMouseMode());
    ASSERT_EQ(1u, recorder->Of("CreateScene").size());
    ExpectShowsTheScene(*app, context);
}

TEST_F(AppTest, CursorStartsInTheMiddleOfTheWindowWithItsImages)
{
    ASSERT_TRUE(StartRecording());
    auto* graphics = context->GetSubsystem<Graphics>();
    // The size is asserted first because the expected cursor position is half of it: 1024 / 2 =
    // 512 and 768 / 2 = 384.
    ASSERT_EQ(1024, graphics->GetWidth());
    ASSERT_EQ(768, graphics->GetHeight());

    Cursor* cursor = context->GetSubsystem<UI>()->GetCursor();
    ASSERT_NE(nullptr, cursor);
    EXPECT_EQ(IntVector2(512, 384), cursor->GetPosition());
    ASSERT_NE(nullptr, app->cursorImage);
    ASSERT_NE(nullptr, app->emptyCursorImage);
    EXPECT_EQ(app->cursorImage.Get(), cursor->GetShapeImage(CS_NORMAL));
    EXPECT_EQ(IntVector2(0, 0), cursor->GetHotSpot());
}

TEST_F(AppTest, NoSceneMeansExitCodeOneAndNoFrames)
{
    // A mode value that has no scene behind it.
    app->appMode = static_cast<AppMode>(5);
    EXPECT_FALSE(app->RunStartup());
    EXPECT_EQ(1, app->GetExitCode());
    EXPECT_EQ(nullptr, app->currentScene);
    EXPECT_EQ(0, app->RunFrames(3, 0.1f));
    // Shutdown hands back the exit code the failed start set.
    EXPECT_EQ(1, app->RunShutdown());
}

// The settings switch steps on and off but never add or remove them, so the steps must be present
// in each case and differ just in their enabled flag.
TEST_F(AppTest, RenderPathHoldsThePostProcessStepsSwitchedBySettings)
{
    // The last case covers other spellings of a flag: 0 is off, 1 is on, and TRUE counts in
    // capitals too.
    const struct
    {
        const char* flags;
        bool bloom, fxaa, gamma;
    } cases[] = {
        {"<bloom>false</bloom><FXAA2>false</FXAA2><GammaCorrection>false</GammaCorrection>", false, false, false},
        {"<bloom>true</bloom><FXAA2>false</FXAA2><GammaCorrection>false</GammaCorrection>", true, false, false},
        {"<bloom>0</bloom><FXAA2>1</FXAA2><GammaCorrection>TRUE</GammaCorrection>", false, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        TearDown();
        SetUp();
        // The two bloom numbers arrive as the x and y of the BloomMix parameter checked below.
        SettingsDir data(std::string("<settings><fullscreen>false</fullscreen><bloom0>0.25</bloom0>"
            "<bloom1>1.5</bloom1>") + c.flags + "</settings>");
        app->dataPath = data.Path();
        ASSERT_TRUE(StartRecording());

        RenderPath* path = context->GetSubsystem<Renderer>()->GetViewport(0)->GetRenderPath();
        ASSERT_NE(nullptr, path);
        int bloomSteps = 0, fxaaSteps = 0, gammaSteps = 0, sceneSteps = 0;
        for (unsigned i = 0; i < path->GetNumCommands(); ++i)
        {
            const RenderPathCommand& command = *path->GetCommand(i);
            if (command.tag_ == "Bloom")
            {
                ++bloomSteps;
                EXPECT_EQ(c.bloom, command.enabled_);
            }
            else if (command.tag_ == "FXAA2")
            {
                ++fxaaSteps;
                EXPECT_EQ(c.fxaa, command.enabled_);
            }
            else if (command.tag_ == "GammaCorrection")
            {
                ++gammaSteps;
                EXPECT_EQ(c.gamma, command.enabled_);
            }
            else
            {
                // Commands with none of the three tags draw the scene itself and must stay on
                // whatever the settings say.
                ++sceneSteps;
                EXPECT_TRUE(command.enabled_) << i;
            }
        }
        // Without these counts the loop would also pass on a path that lacks the steps altogether.
        EXPECT_GT(sceneSteps, 0);
        EXPECT_GT(bloomSteps, 0);
        EXPECT_GT(fxaaSteps, 0);
        EXPECT_GT(gammaSteps, 0);
        EXPECT_EQ(c.bloom, path->IsEnabled("Bloom"));
        // Set even while bloom is off, so turning it on later blends as the settings say.
        EXPECT_EQ(Variant(Vector2(0.25f, 1.5f)), path->GetShaderParameter("BloomMix"));

        // The steps really run: a frame renders with whichever are on.
        EXPECT_EQ(2, app->RunFrames(2, 1.0f / 60.0f));
    }
}

TEST_F(AppTest, EditorArgumentChoosesTheEditorAndEngineOptionsStillApply)
{
    // As the entry point does it: the engine reads its options when the application is made.
    TearDown();
    // Has to run before SetUp makes the app. The options mix one that Setup leaves alone
    // (-borderless) with two it overrides (-x and -headless).
    const StringVector arguments = ParseArguments(String("tollarvik editor -borderless -x 640 -headless"));
    SetUp();
    app->appMode = AppModeFromArguments(arguments);
    ASSERT_EQ(AppModeEditor, app->appMode);
    ASSERT_TRUE(app->RunStartup());
    // Empties the stored arguments so that apps made by later tests do not pick them up.
    ParseArguments(0, nullptr);

    EXPECT_EQ(&app->editorScene, app->currentScene);
    EXPECT_EQ(nullptr, app->battleScene.GetWorldScene());
    const VariantMap& parameters = app->GetEngineParameters();
    EXPECT_TRUE(parameters.at(EP_BORDERLESS).GetBool());
    // What Setup sets wins over the command line.
    EXPECT_EQ(1024, parameters.at(EP_WINDOW_WIDTH).GetInt());
    EXPECT_FALSE(parameters.at(EP_HEADLESS).GetBool());
    // The window itself has the width too, not just the parameter: 1024 rather than the 640 asked
    // for.
    EXPECT_EQ(1024, context->GetSubsystem<Graphics>()->GetWidth());
}

TEST_F(AppTest, ResourcePrefixFromTheCommandLineStays)
{
    TearDown();
    ParseArguments(String("tollarvik -pp /somewhere/else"));
    SetUp();
    // The arguments can go already, because the app made in SetUp has read them.
    ParseArguments(0, nullptr);
    // The qualified name calls Brimlok's own Setup even if the object's class overrides it.
    // Startup is not run; the parameters alone show whether the prefix survived.
    app->Brimlok::Setup();
    EXPECT_EQ("/somewhere/else", app->GetEngineParameters().at(EP_RESOURCE_PREFIX_PATHS).GetString());
}
