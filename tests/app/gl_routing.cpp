/*
 * Feeds raw SDL events, engine events and simulated clicks to a running application and checks
 * what comes out at the other end. A test first starts the application, usually through
 * StartRecording, which puts the recorder in place as the current scene. Input is then queued with
 * Push and turned into engine events by a frame, or sent straight to the recorder with SendEvent.
 * The results are read from the recorder's list of calls, from renderer settings or from the exit
 * state. That list keeps growing until it is cleared, so tests clear it before the part they
 * count.
 */
#include "app_Fixture.h"

#include "engine/core/CoreEvents.h"
#include "engine/engine/Engine.h"
#include "engine/graphics/Renderer.h"
#include "engine/input/JoystickState.h"
#include "engine/resource/XMLFile.h"
#include "engine/scene/SceneEvents.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvents.h"

using namespace Urho3D;

namespace
{

// The button is addressed with index 0 and the axis with index 1 in the calls below, although both
// names end in 0.
const char* const TEST_JOYSTICK = R"(<element>
    <element type="Button"><attribute name="Name" value="Button0"/><attribute name="Size" value="20 20"/></element>
    <element type="Button"><attribute name="Name" value="Axis0"/><attribute name="Size" value="20 20"/></element>
</element>)";

// Looks only at direct children of the UI root and compares their variable with an integer
// Variant, so an element without the variable, or with one of another type, is passed over. The
// pointer returned is borrowed from the UI tree.
UIElement* ScreenJoystickElement(UI* ui, int id)
{
    for (const SharedPtr<UIElement>& child : ui->GetRoot()->GetChildren())
    {
        if (child->GetVar(VAR_SCREEN_JOYSTICK_ID) == Variant(id))
            return child;
    }
    return nullptr;
}

// A null button, a missing "Label" child and a child that is not a Text all give "(none)", so a
// wrong layout shows up as a failed comparison and not as a crash.
String LabelOf(UIElement* button)
{
    auto* label = button ? dynamic_cast<Text*>(button->GetChild("Label")) : nullptr;
    return label ? label->GetText() : String("(none)");
}

}

TEST_F(AppTest, EachEventReachesItsSceneOperationUnchanged)
{
    ASSERT_TRUE(StartRecording());
    // Starting makes calls of its own. They are dropped here so that the first recorded update is
    // the one from the 0.25 second frame below.
    recorder->calls.clear();

    Frame(0.25f);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 5;
    motion.motion.yrel = -3;
    Push(motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    Push(wheel);
    PushMouseButton(true, SDL_BUTTON_RIGHT);
    PushMouseButton(false, SDL_BUTTON_RIGHT);
    PushKey(SDL_KEYDOWN, SDLK_a);
    PushKey(SDL_KEYUP, SDLK_a);
    // The pushed events only wait in SDL's queue until this frame reads them, so it has to come
    // after the last Push and before the recorder is examined.
    Frame();

    auto* input = context->GetSubsystem<Input>();
    SharedPtr<XMLFile> layout(new XMLFile(context));
    ASSERT_TRUE(layout->FromString(TEST_JOYSTICK));
    const int joystick = input->AddScreenJoystick(layout);
    ASSERT_NE(-1, joystick);
    // No frame follows these three calls, so the button and axis events must reach the recorder
    // directly from the setters.
    input->SetScreenJoystickButton(joystick, 0, true);
    input->SetScreenJoystickButton(joystick, 0, false);
    input->SetScreenJoystickAxis(joystick, 1, 0.5f);

    // Each row names the operation expected, the event type it must be given, and one parameter
    // whose value identifies the event. Variant equality includes the type, so the expected values
    // are written in the type the event carries: 5 as an integer, 0.5f as a float.
    const struct
    {
        const char* operation;
        StringHash eventType;
        StringHash key;
        Variant value;
    } cases[] = {
        {"OnSceneUpdate", E_SCENEUPDATE, SceneUpdate::P_SCENE, Variant(recorder->GetWorldScene())},
        {"OnMouseMove", E_MOUSEMOVE, MouseMove::P_DX, Variant(5)},
        {"OnMouseWheel", E_MOUSEWHEEL, MouseWheel::P_WHEEL, Variant(1)},
        {"OnMouseButtonDown", E_MOUSEBUTTONDOWN, MouseButtonDown::P_BUTTON, Variant(MOUSEB_RIGHT)},
        {"OnMouseButtonUp", E_MOUSEBUTTONUP, MouseButtonUp::P_BUTTON, Variant(MOUSEB_RIGHT)},
        {"OnUIMouseClick", E_UIMOUSECLICK, UIMouseClick::P_BUTTON, Variant(MOUSEB_RIGHT)},
        {"OnUIMouseClickEnd", E_UIMOUSECLICKEND, UIMouseClickEnd::P_BUTTON, Variant(MOUSEB_RIGHT)},
        {"OnKeyDown", E_KEYDOWN, KeyDown::P_KEY, Variant(KEY_A)},
        {"OnKeyUp", E_KEYUP, KeyUp::P_KEY, Variant(KEY_A)},
        {"OnJoystickButtonDown", E_JOYSTICKBUTTONDOWN, JoystickButtonDown::P_JOYSTICKID, Variant(joystick)},
        {"OnJoystickButtonUp", E_JOYSTICKBUTTONUP, JoystickButtonUp::P_BUTTON, Variant(0)},
        {"OnJoystickAxisMove", E_JOYSTICKAXISMOVE, JoystickAxisMove::P_POSITION, Variant(0.5f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.operation);
        // A scene update comes with every frame, and the window system may move the pointer too:
        // what counts is that the event sent arrives, with its data.
        const auto calls = recorder->Of(c.operation);
        ASSERT_FALSE(calls.empty());
        bool arrived = false;
        for (const auto& call : calls)
        {
            // The event type has to be right in each recorded call, while the value below needs to
            // match in only one of them.
            EXPECT_EQ(c.eventType, call.eventType);
            auto found = call.eventData.find(c.key);
            // The comparison and the && are evaluated before |=, so a call without the key counts
            // as no match and the end iterator is not dereferenced. A match found earlier is kept.
            arrived |= found != call.eventData.end() && found->second == c.value;
        }
        EXPECT_TRUE(arrived) << c.value.ToString().CString();
    }

    const auto updates = recorder->Of("OnUpdate");
    ASSERT_FALSE(updates.empty());
    EXPECT_FLOAT_EQ(0.25f, updates[0].timeStep);
    // Equal counts show that no frame delivered an update without its post-render update, or the
    // other way round.
    EXPECT_EQ(recorder->Of("OnUpdate").size(), recorder->Of("OnPostRenderUpdate").size());
}

// Sends the update event by hand, without a frame, so that the time step can have a type the
// engine itself would not send. The double 0.5 and the integer 2 are converted to 0.5f and 2.0f,
// while the text "0.5" is not parsed and gives 0.
TEST_F(AppTest, TimeStepIsReadAsAFloatWhateverNumberItIs)
{
    ASSERT_TRUE(StartRecording());
    const struct
    {
        Variant value;
        float expected;
    } cases[] = {
        {Variant(0.25f), 0.25f},
        {Variant(0.5), 0.5f},
        {Variant(2), 2.0f},
        {Variant(String("0.5")), 0.0f},
        {Variant(), 0.0f},
    };
    for (const auto& c : cases)
    {
        recorder->calls.clear();
        VariantMap eventData;
        // The empty Variant stands for an event with no time step at all, so the key is left out
        // of the map rather than stored empty.
        if (!c.value.IsEmpty())
            eventData[Update::P_TIMESTEP] = c.value;
        recorder->SendEvent(E_UPDATE, eventData);
        const auto updates = recorder->Of("OnUpdate");
        // A missing or unusable time step must not suppress the update: one event gives exactly
        // one call, with 0 as its step.
        ASSERT_EQ(1u, updates.size()) << c.value.ToString().CString();
        EXPECT_FLOAT_EQ(c.expected, updates[0].timeStep) << c.value.ToString().CString();
    }
}

TEST_F(AppTest, OnlyKeysTheSceneLeavesReachTheBaseKeys)
{
    ASSERT_TRUE(StartRecording());
    auto* renderer = context->GetSubsystem<Renderer>();
    // While a key is in this list the recorder reports it as used, which should keep it from the
    // application's own keys. The renderer values set next are known starting points that would
    // change if a key slipped through.
    recorder->consumedKeys = {KEY_ESCAPE, '5'};
    renderer->SetShadowMapSize(1024);
    renderer->SetMaxOccluderTriangles(5000);

    PressKey(SDLK_ESCAPE);
    PressKey(SDLK_5);
    EXPECT_FALSE(Exiting());
    EXPECT_EQ(1024, renderer->GetShadowMapSize());
    // Being consumed does not hide a key from the scene: both presses and both releases are still
    // recorded.
    EXPECT_EQ(2u, recorder->Of("OnKeyDown").size());
    EXPECT_EQ(2u, recorder->Of("OnKeyUp").size());

    PressKey(SDLK_7);
    ASSERT_EQ(3u, recorder->Of("OnKeyDown").size());
    // Key 7 is not in the consumed list, so it reaches the base keys and switches the occluder
    // limit from 5000 to 0. The next press is expected to switch it back.
    EXPECT_EQ(0, renderer->GetMaxOccluderTriangles());

    // A number of another type still names its key; anything else is no key.
    VariantMap eventData;
    eventData[KeyDown::P_KEY] = 55.8f;
    recorder->SendEvent(E_KEYDOWN, eventData);
    // 55.8 is cut to 55, the code of '7', so the limit goes from 0 back to 5000. Rounding to 56
    // would name '8' and leave it at 0.
    EXPECT_EQ(5000, renderer->GetMaxOccluderTriangles());
    eventData[KeyDown::P_KEY] = String("7");
    recorder->SendEvent(E_KEYDOWN, eventData);
    // Had the text "7" been taken as a key, the limit would have switched to 0 again.
    EXPECT_EQ(5000, renderer->GetMaxOccluderTriangles());

    recorder->consumedKeys.clear();
    PressKey(SDLK_ESCAPE);
    EXPECT_TRUE(Exiting());
    EXPECT_EQ(0, app->RunShutdown());
}

// The table shows that the name must match "Exit" in exact case, that the place where the click
// ends decides and not where it begins, and that no scene is needed.
TEST_F(AppTest, ClickEndingOnExitEndsTheProgram)
{
    // The button made below covers x from 100 to 179 and y from 100 to 129, so (120, 110) lies on
    // it and (600, 500) does not.
    const IntVector2 onButton(120, 110), elsewhere(600, 500);
    const struct
    {
        const char* name;
        IntVector2 begin, end;
        bool withScene;
        bool exits;
    } cases[] = {
        {"Exit", onButton, onButton, true, true},
        {"exit", onButton, onButton, true, false},
        {"EXIT", onButton, onButton, true, false},
        {"Exit", onButton, elsewhere, true, false},
        {"Exit", elsewhere, onButton, true, true},
        {"Exit", onButton, onButton, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << " from " << c.begin.ToString().CString() << " to "
                                        << c.end.ToString().CString() << (c.withScene ? "" : " without scene"));
        // An application that has begun to exit cannot serve the next case, so each one gets a new
        // application. The button of the previous pass has already left its scope by then.
        TearDown();
        SetUp();
        ASSERT_TRUE(StartRecording());
        SharedPtr<Button> button(new Button(context));
        button->SetName(c.name);
        button->SetPosition(100, 100);
        button->SetSize(80, 30);
        context->GetSubsystem<UI>()->GetRoot()->AddChild(button);
        if (!c.withScene)
            app->currentScene = nullptr;

        Click(c.begin, c.end);
        EXPECT_EQ(c.exits, Exiting());
        if (c.withScene)
        {
            // The scene had the click end first, whatever came of it.
            const auto ends = recorder->Of("OnUIMouseClickEnd");
            ASSERT_EQ(1u, ends.size());
            // The element in the event is the one under the pointer when the click ends, so a
            // click released elsewhere must carry null even though it began on the button.
            EXPECT_EQ(c.end == onButton ? button.Get() : nullptr,
                ends[0].eventData.at(UIMouseClickEnd::P_ELEMENT).GetPtr());
        }
        if (c.exits)
        {
            EXPECT_EQ(0, app->RunShutdown());
        }
    }
}

TEST_F(AppTest, ClosingTheWindowEndsTheProgramWithExitCodeZero)
{
    ASSERT_TRUE(StartRecording());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    // Ten frames are asked for, but the first one reads the quit event, so the run stops after it
    // and returns 1.
    EXPECT_EQ(1, app->RunFrames(10, 0.01f));
    EXPECT_TRUE(Exiting());
    EXPECT_EQ(0, app->RunShutdown());
}

TEST_F(AppTest, FirstTouchMakesThePatchedTouchJoystickOnce)
{
    auto* input = static_cast<Input*>(nullptr);
    ASSERT_TRUE(StartRecording());
    input = context->GetSubsystem<Input>();
    // Touch controls are not made when a joystick is attached, so a real one on the test machine
    // would make the rest of this test meaningless.
    ASSERT_EQ(0u, input->GetNumJoysticks()) << "a joystick is attached: no touch controls expected";
    EXPECT_FALSE(app->touchEnabled);

    // Pushes one finger event and runs the frame that reads it. SDL gives finger positions as
    // fractions of the window, so 0.5 and 0.5 is its centre.
    auto touch = [&](Uint32 type) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = 7;
        event.tfinger.x = 0.5f;
        event.tfinger.y = 0.5f;
        event.tfinger.pressure = 1.0f;
        Push(event);
        Frame();
    };
    touch(SDL_FINGERDOWN);
    ASSERT_TRUE(app->touchEnabled);
    const int id = app->screenJoystickIndex;
    ASSERT_NE(-1, id);
    EXPECT_TRUE(input->IsScreenJoystickVisible(id));
    touch(SDL_FINGERUP);
    touch(SDL_FINGERDOWN);
    touch(SDL_FINGERUP);
    // The second touch must reuse the first joystick: the same index, and still only one joystick
    // in the input system.
    EXPECT_EQ(id, app->screenJoystickIndex);
    EXPECT_EQ(1u, input->GetNumJoysticks());

    // The layout's two hidden buttons are shown with new labels, and two more are added.
    UIElement* layout = ScreenJoystickElement(context->GetSubsystem<UI>(), id);
    ASSERT_NE(nullptr, layout);
    EXPECT_TRUE(layout->IsVisible());
    const struct
    {
        const char* button;
        const char* label;
    } buttons[] = {{"Button0", "Set"}, {"Button1", "Debug"}, {"Button3", "Teleport"}, {"Button4", "Obstacles"}};
    for (const auto& b : buttons)
    {
        UIElement* button = layout->GetChild(b.button);
        ASSERT_NE(nullptr, button) << b.button;
        EXPECT_TRUE(button->IsVisible()) << b.button;
        EXPECT_EQ(b.label, LabelOf(button)) << b.button;
    }
    JoystickState* joystick = input->GetJoystick(id);
    ASSERT_NE(nullptr, joystick);
    ASSERT_EQ(4u, joystick->GetNumButtons());

    // Their bindings: Button0 clicks, Button1 is the space bar, Button3 the left shift key.
    recorder->calls.clear();
    // The index counts the buttons in order and is not the digit in their names: index 2 is
    // expected to give the left shift key, which belongs to Button3.
    for (unsigned button = 0; button < 3; ++button)
    {
        input->SetScreenJoystickButton(id, button, true);
        input->SetScreenJoystickButton(id, button, false);
    }
    const auto downs = recorder->Of("OnMouseButtonDown");
    ASSERT_EQ(1u, downs.size());
    EXPECT_EQ(MOUSEB_LEFT, downs[0].eventData.at(MouseButtonDown::P_BUTTON).GetInt());
    const auto keys = recorder->Of("OnKeyDown");
    // Of the three presses one becomes a mouse button and two become keys, recorded in the order
    // pressed: space from index 1, then left shift from index 2.
    ASSERT_EQ(2u, keys.size());
    EXPECT_EQ(KEY_SPACE, keys[0].eventData.at(KeyDown::P_KEY).GetInt());
    EXPECT_EQ(KEY_LSHIFT, keys[1].eventData.at(KeyDown::P_KEY).GetInt());
}

TEST_F(AppTest, DesktopWithAJoystickNeverGetsTouchControls)
{
    // Start by hand, with a joystick attached before it looks.
    app->appMode = static_cast<AppMode>(2);
    app->currentScene = recorder.get();
    app->Setup();
    // The engine must be initialised before a joystick can be added, and the joystick must be
    // there before Start runs. StartRecording leaves no room between those two steps, so they are
    // spelled out here.
    ASSERT_TRUE(app->GetEngine()->Initialize(app->GetEngineParameters()));
    auto* input = context->GetSubsystem<Input>();
    SharedPtr<XMLFile> layout(new XMLFile(context));
    ASSERT_TRUE(layout->FromString(TEST_JOYSTICK));
    ASSERT_NE(-1, input->AddScreenJoystick(layout));
    app->Start();

    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 3;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.5f;
    Push(finger);
    app->GetEngine()->RunFrame();
    // Proves that the touch did arrive; otherwise the checks below could pass simply because the
    // event was lost.
    EXPECT_EQ(1u, input->GetNumTouches());
    EXPECT_FALSE(app->touchEnabled);
    EXPECT_EQ(-1, app->screenJoystickIndex);
    EXPECT_EQ(1u, input->GetNumJoysticks());
    // RunStartup was not used here, so Stop is called by hand to match the Start above.
    app->Stop();
}
