/*
 * Drives the application's keyboard commands through real SDL key events and checks their effect
 * on the renderer, console, debug HUD, pause state and screenshot files. Each test starts with the
 * recording scene, whose empty consumedKeys lets every key press through to the application.
 * Settings are given a known value, a key is pressed for one frame and the result is read back
 * from the subsystem. The screenshot test also works on real files in the build's Data folder.
 */
#include "app_Fixture.h"

#include "engine/core/Timer.h"
#include "engine/engine/Engine.h"
#include "engine/graphics/GraphicsDefs.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Renderer.h"
#include "engine/io/File.h"
#include "engine/ui/Console.h"
#include "engine/ui/DebugHud.h"
#include "engine/ui/LineEdit.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

using namespace Urho3D;

namespace
{

std::set<std::string> Screenshots()
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(BIN_DIR) + "/Data"))
    {
        const std::string name = entry.path().filename().string();
        // A search from the end limited to index 0 can match just at the start, so this is a
        // prefix test that doesn't scan the rest of the name.
        if (name.rfind("Brimlok_", 0) == 0)
            names.insert(name);
    }
    return names;
}

// Rebuilds the file name the application should choose: "12:30:05" becomes "Brimlok_12_30_05.png".
// The stamp is taken by value, so the caller's text stays as it was for comparing.
String StampedName(String stamp)
{
    stamp.Replace(':', '_');
    stamp.Replace('.', '_');
    stamp.Replace(' ', '_');
    return "Brimlok_" + stamp + ".png";
}

}

TEST_F(AppTest, QualityKeysCycleTheRendererSettings)
{
    ASSERT_TRUE(StartRecording());
    auto* r = context->GetSubsystem<Renderer>();
    // Each row sets a start value, then presses its key once for each entry in after. The shadow
    // map size, for example, goes from 2048 to 512, 1024, 2048 and 512 again, which shows the
    // wrap. The second row for key 7 starts at 12 to show that another nonzero value also goes to
    // 0 first, then to 5000. Flags are read as int so that one table fits all settings.
    const struct
    {
        SDL_Keycode key;
        std::function<void(int)> set;
        std::function<int()> get;
        int start;
        std::vector<int> after;
    } cases[] = {
        {SDLK_1, [&](int v) { r->SetTextureQuality(v); }, [&] { return r->GetTextureQuality(); }, 0, {1, 2, 0}},
        {SDLK_2, [&](int v) { r->SetMaterialQuality(v); }, [&] { return r->GetMaterialQuality(); }, 1, {2, 0, 1}},
        {SDLK_3, [&](int v) { r->SetSpecularLighting(v); }, [&] { return int(r->GetSpecularLighting()); }, 1, {0, 1}},
        {SDLK_4, [&](int v) { r->SetDrawShadows(v); }, [&] { return int(r->GetDrawShadows()); }, 0, {1, 0}},
        {SDLK_5, [&](int v) { r->SetShadowMapSize(v); }, [&] { return r->GetShadowMapSize(); }, 2048, {512, 1024, 2048, 512}},
        {SDLK_6, [&](int v) { r->SetShadowQuality(ShadowQuality(v)); }, [&] { return int(r->GetShadowQuality()); }, 4,
            {5, 0, 1}},
        {SDLK_7, [&](int v) { r->SetMaxOccluderTriangles(v); }, [&] { return r->GetMaxOccluderTriangles(); }, 5000,
            {0, 5000}},
        {SDLK_7, [&](int v) { r->SetMaxOccluderTriangles(v); }, [&] { return r->GetMaxOccluderTriangles(); }, 12, {0, 5000}},
        {SDLK_8, [&](int v) { r->SetDynamicInstancing(v); }, [&] { return int(r->GetDynamicInstancing()); }, 1, {0, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "key " << char(c.key) << " from " << c.start);
        // Sets the start directly, so a row doesn't depend on where the one before it left the
        // setting.
        c.set(c.start);
        for (int expected : c.after)
        {
            PressKey(c.key);
            EXPECT_EQ(expected, c.get());
        }
    }
    EXPECT_FALSE(Exiting());
}

TEST_F(AppTest, FocusedElementStopsAllButEscapeF1AndF2)
{
    ASSERT_TRUE(StartRecording());
    auto* ui = context->GetSubsystem<UI>();
    auto* renderer = context->GetSubsystem<Renderer>();
    auto* console = context->GetSubsystem<Console>();
    auto* debugHud = context->GetSubsystem<DebugHud>();
    SharedPtr<LineEdit> field(new LineEdit(context));
    ui->GetRoot()->AddChild(field);
    ui->SetFocusElement(field);
    ASSERT_EQ(field.Get(), ui->GetFocusElement());

    // A value that key 5 would visibly change, to 2048, if the press got past the focused field.
    renderer->SetShadowMapSize(1024);
    for (SDL_Keycode key : {SDLK_5, SDLK_SELECT})
        PressKey(key);
    EXPECT_EQ(1024, renderer->GetShadowMapSize());
    EXPECT_FALSE(app->paused);
    // Still -1, the value from before the first pause: the Select key had no effect either.
    EXPECT_EQ(-1, app->screenJoystickSettingsIndex);

    PressKey(SDLK_F2);
    EXPECT_EQ(DEBUGHUD_SHOW_ALL, debugHud->GetMode());
    PressKey(SDLK_F2);
    EXPECT_EQ(DEBUGHUD_SHOW_NONE, debugHud->GetMode());

    // Focus is given again so that F1 is surely tried with the field focused, whatever the earlier
    // presses did.
    ui->SetFocusElement(field);
    PressKey(SDLK_F1);
    EXPECT_TRUE(console->IsVisible());
    // The console's own line now has the focus, and Escape closes the console first.
    EXPECT_NE(nullptr, ui->GetFocusElement());
    PressKey(SDLK_ESCAPE);
    EXPECT_FALSE(console->IsVisible());
    EXPECT_FALSE(Exiting());

    ui->SetFocusElement(field);
    PressKey(SDLK_ESCAPE);
    EXPECT_TRUE(Exiting());
    // TearDown() calls RunShutdown() again on the same application, so it has to stand a second
    // call.
    EXPECT_EQ(0, app->RunShutdown());
}

TEST_F(AppTest, SelectPausesWithTheSettingsJoystick)
{
    ASSERT_TRUE(StartRecording());
    auto* input = context->GetSubsystem<Input>();

    PressKey(SDLK_SELECT);
    EXPECT_TRUE(app->paused);
    // Kept to show below that later pauses show and hide this same joystick and don't create
    // another.
    const int id = app->screenJoystickSettingsIndex;
    ASSERT_NE(-1, id);
    EXPECT_TRUE(input->IsScreenJoystickVisible(id));
    JoystickState* joystick = input->GetJoystick(id);
    ASSERT_NE(nullptr, joystick);
    EXPECT_GT(joystick->GetNumButtons(), 0u);

    PressKey(SDLK_SELECT);
    EXPECT_FALSE(app->paused);
    EXPECT_FALSE(input->IsScreenJoystickVisible(id));
    PressKey(SDLK_SELECT);
    EXPECT_TRUE(app->paused);
    EXPECT_TRUE(input->IsScreenJoystickVisible(id));
    EXPECT_EQ(id, app->screenJoystickSettingsIndex);

    // Its first button stands for the texture quality key.
    auto* renderer = context->GetSubsystem<Renderer>();
    renderer->SetTextureQuality(0);
    // No frame runs before the check, so the button has to act during these calls: quality 0
    // becomes 1, as with key 1.
    input->SetScreenJoystickButton(id, 0, true);
    input->SetScreenJoystickButton(id, 0, false);
    EXPECT_EQ(1, renderer->GetTextureQuality());
}

TEST_F(AppTest, ScreenshotsOfOneSecondShareTheirName)
{
    ASSERT_TRUE(StartRecording());
    app->RunFrames(2, 1.0f / 60.0f);
    // Taken before the shots, so that files left by earlier runs don't count as new.
    const std::set<std::string> before = Screenshots();

    String stamp, stampAfter;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        // Start right after the clock turns to a new second, so both shots surely fall within it.
        const String start = Time::GetTimeStamp();
        while (Time::GetTimeStamp() == start)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stamp = Time::GetTimeStamp();
        for (int shot = 0; shot < 2; ++shot)
        {
            PushKey(SDL_KEYDOWN, SDLK_9);
            PushKey(SDL_KEYUP, SDLK_9);
        }
        // One frame handles both presses, which keeps the two shots close together in time.
        Frame();
        stampAfter = Time::GetTimeStamp();
        // Equal stamps before and after the frame mean that the second did not change between the
        // shots; otherwise the loop tries again, three times at most.
        if (stamp == stampAfter)
            break;
    }
    ASSERT_EQ(stamp, stampAfter) << "could not take both shots within one second";

    const std::set<std::string> after = Screenshots();
    std::set<std::string> added;
    for (const std::string& name : after)
    {
        if (!before.count(name))
            added.insert(name);
    }
    const std::string expected = StampedName(stamp).CString();
    // Two shots but one new file: both have the same name, so they end up in the same place.
    EXPECT_EQ(std::set<std::string>{expected}, added);

    const String path = String(BIN_DIR) + "/Data/" + expected.c_str();
    SharedPtr<Image> shot(new Image(context));
    File file(context, path);
    ASSERT_TRUE(shot->Load(file));
    EXPECT_EQ(1024, shot->GetWidth());
    EXPECT_EQ(768, shot->GetHeight());
    // The fog colour of the scene's zone fills the empty view.
    const Color corner = shot->GetPixel(10, 10);
    // The default fog colour of 0.5 a channel adds up to about 1.5, well above the limit, while a
    // black picture gives 0.
    EXPECT_GT(corner.r_ + corner.g_ + corner.b_, 0.3f);
    // Closed before the removal below, because Windows refuses to delete a file that is still
    // open.
    file.Close();

    // Reached only if no ASSERT above has failed; after such a failure the pictures stay in the
    // folder.
    for (const std::string& name : added)
        std::filesystem::remove(std::string(BIN_DIR) + "/Data/" + name);
}
