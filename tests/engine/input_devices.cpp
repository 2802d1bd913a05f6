/*
 * Drives Input with devices that need no hardware: SDL's virtual joysticks, made-up finger and
 * mouse events, and screen joysticks described in XML. The tests for SDL devices change something
 * on SDL's side, run a frame so that Input takes it in, and then check both the polled state and
 * the events kept by EventLog. Screen joysticks are driven through Input itself, and their effect
 * shows at once, without a frame in between. Finger positions arrive as fractions, so those tests
 * also create a window whose size turns them into pixels.
 */
#include "engine/resource/XMLFile.h"

#include "engine_TestLog.h"
#include "input_Fixture.h"

using namespace Urho3D;

namespace
{

/// A finger event as SDL reports it: coordinates as fractions of the window.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, Uint32 windowID)
{
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    // A fixed value that the touch begin event is expected to carry on.
    event.tfinger.pressure = 0.5f;
    event.tfinger.windowID = windowID;
    return event;
}

/// SDL's dummy video driver gives a window to measure touches against without a display.
class InputTouchTest : public InputTest
{
protected:
    void SetUp() override
    {
        // The hint has to come before the video subsystem starts, because SDL picks its driver at
        // that point.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // The size sets the numbers expected below: the fractions 0.5 and 0.25 become 320 and 120
        // pixels.
        window_ = SDL_CreateWindow("touch", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        // Comes last, so that video and the window already exist when the engine starts and runs
        // its first frame.
        InputTest::SetUp();
    }

    void TearDown() override
    {
        // The window goes before the subsystem it belongs to. It is null when set-up stopped
        // before creating it.
        if (window_)
            SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    SDL_Window* window_{};
};

}

TEST_F(InputTest, VirtualJoystickButtonsAndAxesReachStateAndEvents)
{
    EventLog log(context_, {E_JOYSTICKCONNECTED, E_JOYSTICKDISCONNECTED, E_JOYSTICKBUTTONDOWN, E_JOYSTICKBUTTONUP,
        E_JOYSTICKAXISMOVE, E_JOYSTICKHATMOVE});
    // Two axes, six buttons and one hat. The result is SDL's device index, kept for detaching; the
    // id used in events is read separately below.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 6, 1);
    ASSERT_GE(device, 0) << SDL_GetError();
    Frame();

    ASSERT_EQ(input_->GetNumJoysticks(), 1u);
    JoystickState* joystick = input_->GetJoystickByIndex(0);
    ASSERT_NE(joystick, nullptr);
    EXPECT_EQ(input_->GetJoystickByIndex(1), nullptr);
    // The device was attached with an unknown type, so it is treated as a plain joystick.
    EXPECT_FALSE(joystick->IsController());
    EXPECT_EQ(joystick->GetNumButtons(), 6u);
    EXPECT_EQ(joystick->GetNumAxes(), 2u);
    EXPECT_EQ(joystick->GetNumHats(), 1u);
    EXPECT_EQ(input_->GetJoystick(joystick->joystickID_), joystick);
    ASSERT_EQ(log.Of(E_JOYSTICKCONNECTED).size(), 1u);
    const int id = log.Of(E_JOYSTICKCONNECTED)[0][JoystickConnected::P_JOYSTICKID].GetInt();
    EXPECT_EQ(id, joystick->joystickID_);

    // The virtual setters only store the new values. SDL turns them into events when the joysticks
    // are next updated, which happens in the frame.
    SDL_JoystickSetVirtualButton(joystick->joystick_, 4, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(joystick->joystick_, 1, -32768);
    SDL_JoystickSetVirtualHat(joystick->joystick_, 0, SDL_HAT_UP);
    Frame();
    EXPECT_TRUE(joystick->GetButtonDown(4));
    EXPECT_TRUE(joystick->GetButtonPress(4));
    EXPECT_FALSE(joystick->GetButtonDown(3));
    // A button index past the end reads as not pressed.
    EXPECT_FALSE(joystick->GetButtonDown(99));
    // Both ends of SDL's uneven range reach full scale: -32768 gives -1 here, and 32767 gives 1 in
    // the controller test.
    EXPECT_FLOAT_EQ(joystick->GetAxisPosition(1), -1.0f);
    EXPECT_EQ(joystick->GetHatPosition(0), HAT_UP);
    ASSERT_EQ(log.Of(E_JOYSTICKBUTTONDOWN).size(), 1u);
    VariantMap button = log.Of(E_JOYSTICKBUTTONDOWN)[0];
    EXPECT_EQ(button[JoystickButtonDown::P_JOYSTICKID].GetInt(), id);
    EXPECT_EQ(button[JoystickButtonDown::P_BUTTON].GetInt(), 4);
    // SDL may also report the resting position of another axis as the device settles.
    ASSERT_FALSE(log.Of(E_JOYSTICKAXISMOVE).empty());
    VariantMap axis = log.Of(E_JOYSTICKAXISMOVE).back();
    EXPECT_EQ(axis[JoystickAxisMove::P_AXIS].GetInt(), 1);
    EXPECT_EQ(axis[JoystickAxisMove::P_POSITION].GetType(), VAR_FLOAT);
    EXPECT_FLOAT_EQ(axis[JoystickAxisMove::P_POSITION].GetFloat(), -1.0f);
    ASSERT_EQ(log.Of(E_JOYSTICKHATMOVE).size(), 1u);
    EXPECT_EQ(log.Of(E_JOYSTICKHATMOVE)[0][JoystickHatMove::P_POSITION].GetInt(), HAT_UP);

    SDL_JoystickSetVirtualButton(joystick->joystick_, 4, SDL_RELEASED);
    Frame();
    EXPECT_FALSE(joystick->GetButtonDown(4));
    EXPECT_FALSE(joystick->GetButtonPress(4));
    ASSERT_EQ(log.Of(E_JOYSTICKBUTTONUP).size(), 1u);
    EXPECT_EQ(log.Of(E_JOYSTICKBUTTONUP)[0][JoystickButtonUp::P_BUTTON].GetInt(), 4);

    // The joystick pointer isn't used after this, as its state is gone once the frame has run. The
    // saved id is what ties the disconnect event to the device.
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    Frame();
    EXPECT_EQ(input_->GetNumJoysticks(), 0u);
    ASSERT_EQ(log.Of(E_JOYSTICKDISCONNECTED).size(), 1u);
    EXPECT_EQ(log.Of(E_JOYSTICKDISCONNECTED)[0][JoystickDisconnected::P_JOYSTICKID].GetInt(), id);
}

TEST_F(InputTouchTest, TouchesAreTrackedInWindowPixels)
{
    EventLog log(context_, {E_TOUCHBEGIN, E_TOUCHMOVE, E_TOUCHEND});
    const Uint32 windowID = SDL_GetWindowID(window_);
    // SDL's finger ids are arbitrary numbers. The touches get small ids of their own, so 70
    // becomes 0 and 71 becomes 1.
    Push(Finger(SDL_FINGERDOWN, 70, 0.5f, 0.25f, windowID));
    Push(Finger(SDL_FINGERDOWN, 71, 0.0f, 1.0f, windowID));
    Frame();
    ASSERT_EQ(input_->GetNumTouches(), 2u);
    EXPECT_EQ(input_->GetTouch(2), nullptr);
    ASSERT_EQ(log.Of(E_TOUCHBEGIN).size(), 2u);
    VariantMap begin = log.Of(E_TOUCHBEGIN)[0];
    EXPECT_EQ(begin[TouchBegin::P_TOUCHID].GetInt(), 0);
    EXPECT_EQ(begin[TouchBegin::P_X].GetInt(), 320);
    EXPECT_EQ(begin[TouchBegin::P_Y].GetInt(), 120);
    EXPECT_FLOAT_EQ(begin[TouchBegin::P_PRESSURE].GetFloat(), 0.5f);
    EXPECT_EQ(log.Of(E_TOUCHBEGIN)[1][TouchBegin::P_TOUCHID].GetInt(), 1);
    // A fraction of 1.0 maps to the full height, 480, and not to the last pixel row, 479.
    EXPECT_EQ(input_->GetTouch(1)->position_, IntVector2(0, 480));

    // Two moves in one frame: the delta is the whole way since the frame began.
    Push(Finger(SDL_FINGERMOTION, 70, 0.55f, 0.25f, windowID));
    // The steps in x are 0.55 * 640 = 352 and then 0.6 * 640 = 384.
    Push(Finger(SDL_FINGERMOTION, 70, 0.6f, 0.3f, windowID));
    Frame();
    TouchState* touch = input_->GetTouch(0);
    EXPECT_EQ(touch->position_, IntVector2(384, 144));
    EXPECT_EQ(touch->lastPosition_, IntVector2(320, 120));
    EXPECT_EQ(touch->delta_, IntVector2(64, 24));
    ASSERT_EQ(log.Of(E_TOUCHMOVE).size(), 2u);
    // Each event reports its own step, 384 - 352 = 32, while the touch state adds up the frame,
    // 384 - 320 = 64.
    EXPECT_EQ(log.Of(E_TOUCHMOVE)[1][TouchMove::P_DX].GetInt(), 32);
    Frame();
    // A frame without movement clears the delta, although the finger is still down.
    EXPECT_EQ(input_->GetTouch(0)->delta_, IntVector2());

    // A lifted finger frees its id for the next one.
    Push(Finger(SDL_FINGERUP, 70, 0.6f, 0.3f, windowID));
    Frame();
    ASSERT_EQ(input_->GetNumTouches(), 1u);
    // The remaining touch moves down to index 0 but keeps its id 1, so index and id must not be
    // mixed up.
    EXPECT_EQ(input_->GetTouch(0)->touchID_, 1);
    EXPECT_EQ(input_->GetTouchByID(1), input_->GetTouch(0));
    EXPECT_EQ(input_->GetTouchByID(0), nullptr);
    ASSERT_EQ(log.Of(E_TOUCHEND).size(), 1u);
    EXPECT_EQ(log.Of(E_TOUCHEND)[0][TouchEnd::P_TOUCHID].GetInt(), 0);
    Push(Finger(SDL_FINGERDOWN, 72, 0.1f, 0.1f, windowID));
    Frame();
    // The new finger takes the free id 0 while id 1 is still held.
    EXPECT_EQ(log.Of(E_TOUCHBEGIN).back()[TouchBegin::P_TOUCHID].GetInt(), 0);
}

TEST_F(InputTest, TouchEmulationTurnsTheLeftMouseButtonIntoAFinger)
{
    EventLog log(context_, {E_TOUCHBEGIN, E_TOUCHMOVE, E_TOUCHEND});
    input_->SetTouchEmulation(true);
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    // Mouse coordinates are pixels already, so this test manages without a window.
    event.button.x = 5;
    event.button.y = 6;
    Push(event);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 9;
    motion.motion.y = 6;
    // The relative part agrees with the positions: 9 - 5 = 4.
    motion.motion.xrel = 4;
    Push(motion);
    Frame();
    ASSERT_EQ(input_->GetNumTouches(), 1u);
    // The press and the motion fall into the same frame, so only the later position remains, while
    // both still send their event.
    EXPECT_EQ(input_->GetTouch(0)->position_, IntVector2(9, 6));
    EXPECT_EQ(log.Of(E_TOUCHBEGIN).size(), 1u);
    EXPECT_EQ(log.Of(E_TOUCHMOVE).size(), 1u);

    // The same event is sent again with only its type changed.
    event.type = SDL_MOUSEBUTTONUP;
    Push(event);
    Frame();
    EXPECT_EQ(input_->GetNumTouches(), 0u);
    EXPECT_EQ(log.Of(E_TOUCHEND).size(), 1u);
    EXPECT_TRUE(input_->GetTouchEmulation());
}

TEST_F(InputTest, ScreenJoystickCountsItsControlsAndActsAsItsBindings)
{
    SharedPtr<XMLFile> layout(new XMLFile(context_));
    // What a control becomes depends on its name: Hat0 is a Button element but counts as a hat,
    // and Caption counts as nothing, which leaves three buttons and one hat. A nested text named
    // KeyBinding or MouseButtonBinding ties a button to that key or mouse button.
    ASSERT_TRUE(layout->FromString(R"(<element type="UIElement">
        <element type="Button"><attribute name="Name" value="Button0"/>
            <element type="Text"><attribute name="Name" value="KeyBinding"/><attribute name="Text" value="SPACE"/></element>
        </element>
        <element type="Button"><attribute name="Name" value="Button1"/>
            <element type="Text"><attribute name="Name" value="MouseButtonBinding"/><attribute name="Text" value="LEFT"/></element>
        </element>
        <element type="Button"><attribute name="Name" value="Button2"/></element>
        <element type="Button"><attribute name="Name" value="Hat0"/></element>
        <element type="Text"><attribute name="Name" value="Caption"/></element>
    </element>)"));
    SharedPtr<XMLFile> style(new XMLFile(context_));
    EventLog log(context_, {E_KEYDOWN, E_KEYUP, E_MOUSEBUTTONDOWN, E_JOYSTICKBUTTONDOWN});

    const int id = input_->AddScreenJoystick(layout, style);
    ASSERT_NE(id, -1);
    // Using the same layout again makes a second joystick with its own id.
    EXPECT_NE(input_->AddScreenJoystick(layout, style), id);
    ASSERT_EQ(input_->GetNumJoysticks(), 2u);
    JoystickState* joystick = input_->GetJoystick(id);
    ASSERT_NE(joystick, nullptr);
    EXPECT_TRUE(joystick->IsScreenJoystick());
    EXPECT_EQ(joystick->GetNumButtons(), 3u);
    EXPECT_EQ(joystick->GetNumHats(), 1u);
    EXPECT_EQ(joystick->screenStyle_, style);
    // A new screen joystick stays hidden until it is shown.
    EXPECT_FALSE(input_->IsScreenJoystickVisible(id));
    input_->SetScreenJoystickVisible(id, true);
    EXPECT_TRUE(input_->IsScreenJoystickVisible(id));

    // Button 0 is bound to a key, so pressing it sends a key event. The button state is set as
    // well, but no joystick event goes out, as the single one counted further down shows.
    input_->SetScreenJoystickButton(id, 0, true);
    EXPECT_TRUE(input_->GetKeyDown(KEY_SPACE));
    EXPECT_TRUE(joystick->GetButtonDown(0));
    ASSERT_EQ(log.Of(E_KEYDOWN).size(), 1u);
    EXPECT_EQ(log.Of(E_KEYDOWN)[0][KeyDown::P_KEY].GetInt(), KEY_SPACE);
    EXPECT_EQ(log.Of(E_KEYDOWN)[0][KeyDown::P_SCANCODE].GetInt(), SCANCODE_SPACE);
    input_->SetScreenJoystickButton(id, 0, false);
    // Releasing a button that is already up sends no second key event.
    input_->SetScreenJoystickButton(id, 0, false);
    EXPECT_FALSE(input_->GetKeyDown(KEY_SPACE));
    EXPECT_FALSE(joystick->GetButtonDown(0));
    EXPECT_EQ(log.Of(E_KEYUP).size(), 1u);

    input_->SetScreenJoystickButton(id, 1, true);
    EXPECT_TRUE(input_->GetMouseButtonDown(MOUSEB_LEFT));
    ASSERT_EQ(log.Of(E_MOUSEBUTTONDOWN).size(), 1u);
    EXPECT_EQ(log.Of(E_MOUSEBUTTONDOWN)[0][MouseButtonDown::P_BUTTON].GetInt(), MOUSEB_LEFT);

    input_->SetScreenJoystickButton(id, 2, true);
    // Index 3 lies past the three buttons, since the hat isn't counted among them. The call leaves
    // no event, so the only one comes from button 2, which has no binding.
    input_->SetScreenJoystickButton(id, 3, true);
    EXPECT_TRUE(joystick->GetButtonDown(2));
    ASSERT_EQ(log.Of(E_JOYSTICKBUTTONDOWN).size(), 1u);
    EXPECT_EQ(log.Of(E_JOYSTICKBUTTONDOWN)[0][JoystickButtonDown::P_JOYSTICKID].GetInt(), id);
    EXPECT_EQ(log.Of(E_JOYSTICKBUTTONDOWN)[0][JoystickButtonDown::P_BUTTON].GetInt(), 2);

    EXPECT_TRUE(input_->RemoveScreenJoystick(id));
    EXPECT_FALSE(input_->RemoveScreenJoystick(id));
    EXPECT_EQ(input_->GetNumJoysticks(), 1u);
    // With a removed id this call has no effect, and the query answers false.
    input_->SetScreenJoystickVisible(id, true);
    EXPECT_FALSE(input_->IsScreenJoystickVisible(id));
}

TEST_F(InputTest, ScreenJoystickWithoutLayoutIsRefused)
{
    // Created before the calls, so that it catches the errors they log.
    SharedPtr<TestLog> errors(new TestLog(context_));
    EXPECT_EQ(input_->AddScreenJoystick(nullptr, nullptr), -1);
    // This file object was never given any XML. The error has to name it, which is why it gets a
    // name first.
    SharedPtr<XMLFile> empty(new XMLFile(context_));
    empty->SetName("UI/Empty.xml");
    EXPECT_EQ(input_->AddScreenJoystick(empty, nullptr), -1);
    EXPECT_EQ(errors->CountErrorsContaining("UI/Empty.xml"), 1);
    // A refused layout must not leave a half-made joystick behind.
    EXPECT_EQ(input_->GetNumJoysticks(), 0u);
}

TEST_F(InputTest, GameControllerReportsEachButtonOnceInControllerLayout)
{
    EventLog log(context_, {E_JOYSTICKBUTTONDOWN, E_JOYSTICKAXISMOVE});
    // With as many axes and buttons as SDL's controller layout has, the indices of the device and
    // of the controller agree.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
        SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    Frame();
    ASSERT_EQ(input_->GetNumJoysticks(), 1u);
    JoystickState* joystick = input_->GetJoystickByIndex(0);
    ASSERT_TRUE(joystick->IsController());
    EXPECT_EQ(joystick->GetNumButtons(), static_cast<unsigned>(SDL_CONTROLLER_BUTTON_MAX));
    // Drops what was recorded while connecting, such as resting axis positions, so that the counts
    // below start at zero.
    log.events_.clear();

    SDL_JoystickSetVirtualButton(joystick->joystick_, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(joystick->joystick_, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Frame();
    // SDL reports a controller's button both as a joystick event and as a controller event. Only
    // one of them may get through, or each press would count twice.
    ASSERT_EQ(log.Of(E_JOYSTICKBUTTONDOWN).size(), 1u);
    EXPECT_EQ(log.Of(E_JOYSTICKBUTTONDOWN)[0][JoystickButtonDown::P_BUTTON].GetInt(), CONTROLLER_BUTTON_START);
    EXPECT_TRUE(joystick->GetButtonDown(CONTROLLER_BUTTON_START));
    ASSERT_EQ(log.Of(E_JOYSTICKAXISMOVE).size(), 1u);
    EXPECT_FLOAT_EQ(joystick->GetAxisPosition(CONTROLLER_AXIS_LEFTX), 1.0f);
    SDL_JoystickDetachVirtual(device);
    Frame();
    EXPECT_EQ(input_->GetNumJoysticks(), 0u);
}
