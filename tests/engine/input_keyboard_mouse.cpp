/*
 * Queues keyboard, mouse, text, focus and quit events and checks what Input makes of them.
 * Everything pushed before a call to Frame is taken in by that one frame, so the place of each
 * call decides what counts as new. Held keys and buttons last over frames, while presses, mouse
 * movement and wheel turns are gone after the next one. Mouse mode, visibility and key names are
 * tested by calling Input directly, with no frame needed.
 */
#include "engine/engine/EngineEvents.h"

#include "input_Fixture.h"

using namespace Urho3D;

// Printable keys share their character's code, with letters in lower case: KEY_A is 'a', not 'A'.
static_assert(KEY_ESCAPE == 27 && KEY_1 == '1' && KEY_9 == 57 && KEY_A == 'a' && KEY_SPACE == ' ');
// Mouse buttons are single bits that can be joined in a mask. The right button is therefore 4,
// although SDL numbers it 3.
static_assert(MOUSEB_LEFT == 1 && MOUSEB_MIDDLE == 2 && MOUSEB_RIGHT == 4 && MM_FREE == 3);

TEST_F(InputTest, KeysAreHeldUntilReleasedAndPressedOnlyInTheirFrame)
{
    EventLog log(context_, {E_KEYDOWN, E_KEYUP});
    // Shift goes first, so that the event for A already carries it as a qualifier.
    PushKey(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    PushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
    Frame();
    EXPECT_TRUE(input_->GetKeyDown(KEY_A));
    EXPECT_TRUE(input_->GetKeyPress(KEY_A));
    EXPECT_TRUE(input_->GetScancodeDown(SCANCODE_A));
    EXPECT_EQ(input_->GetQualifiers(), QUAL_SHIFT);
    ASSERT_EQ(log.Of(E_KEYDOWN).size(), 2u);
    // Entry 0 belongs to the shift key.
    VariantMap keyA = log.Of(E_KEYDOWN)[1];
    EXPECT_EQ(keyA[KeyDown::P_KEY].GetInt(), KEY_A);
    EXPECT_EQ(keyA[KeyDown::P_SCANCODE].GetInt(), SCANCODE_A);
    EXPECT_EQ(keyA[KeyDown::P_QUALIFIERS].GetInt(), QUAL_SHIFT);
    EXPECT_EQ(keyA[KeyDown::P_REPEAT].GetType(), VAR_BOOL);
    EXPECT_FALSE(keyA[KeyDown::P_REPEAT].GetBool());

    // Held over a frame without news: still down, no longer a press.
    Frame();
    EXPECT_TRUE(input_->GetKeyDown(KEY_A));
    EXPECT_FALSE(input_->GetKeyPress(KEY_A));

    // A repeat from SDL sends another key down event, marked as such, but doesn't count as a new
    // press.
    PushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, true);
    Frame();
    EXPECT_FALSE(input_->GetKeyPress(KEY_A));
    ASSERT_EQ(log.Of(E_KEYDOWN).size(), 3u);
    EXPECT_TRUE(log.Of(E_KEYDOWN)[2][KeyDown::P_REPEAT].GetBool());

    // A is released while shift is still down, so its key up event carries the qualifier even
    // though none is left at the end of the frame.
    PushKey(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A);
    PushKey(SDL_KEYUP, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    Frame();
    EXPECT_FALSE(input_->GetKeyDown(KEY_A));
    EXPECT_FALSE(input_->GetScancodeDown(SCANCODE_A));
    EXPECT_EQ(input_->GetQualifiers(), 0);
    ASSERT_EQ(log.Of(E_KEYUP).size(), 2u);
    EXPECT_EQ(log.Of(E_KEYUP)[0][KeyUp::P_KEY].GetInt(), KEY_A);
    EXPECT_EQ(log.Of(E_KEYUP)[0][KeyUp::P_QUALIFIERS].GetInt(), QUAL_SHIFT);
}

TEST_F(InputTest, LosingTheWindowFocusReleasesHeldKeysAndButtons)
{
    EventLog log(context_, {E_INPUTFOCUS});
    PushKey(SDL_KEYDOWN, SDLK_w, SDL_SCANCODE_W);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_LEFT;
    Push(button);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // The focus loss is queued after the key and the button, and no release is ever sent for them.
    // Without the clearing on focus loss both would stay down.
    Push(focus);
    Frame();
    EXPECT_FALSE(input_->GetKeyDown(KEY_W));
    EXPECT_FALSE(input_->GetMouseButtonDown(MOUSEB_LEFT));
    EXPECT_FALSE(input_->HasFocus());
    ASSERT_EQ(log.Of(E_INPUTFOCUS).size(), 1u);
    EXPECT_FALSE(log.Of(E_INPUTFOCUS)[0][InputFocus::P_FOCUS].GetBool());

    // Only the kind of window event changes; the rest is reused.
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Push(focus);
    Frame();
    EXPECT_TRUE(input_->HasFocus());
}

TEST_F(InputTest, MouseButtonsMotionAndWheel)
{
    // Pairs SDL's button numbers 1, 2, 3 with the bit values 1, 2, 4.
    const struct
    {
        Uint8 sdlButton;
        int button;
    } buttons[] = {{SDL_BUTTON_LEFT, MOUSEB_LEFT}, {SDL_BUTTON_MIDDLE, MOUSEB_MIDDLE}, {SDL_BUTTON_RIGHT, MOUSEB_RIGHT}};
    for (const auto& row : buttons)
    {
        // A new log for each row keeps the expected count at one per button.
        EventLog log(context_, {E_MOUSEBUTTONDOWN, E_MOUSEBUTTONUP});
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = row.sdlButton;
        Push(event);
        Frame();
        EXPECT_TRUE(input_->GetMouseButtonDown(row.button));
        EXPECT_TRUE(input_->GetMouseButtonPress(row.button));
        ASSERT_EQ(log.Of(E_MOUSEBUTTONDOWN).size(), 1u);
        EXPECT_EQ(log.Of(E_MOUSEBUTTONDOWN)[0][MouseButtonDown::P_BUTTON].GetInt(), row.button);
        // This field is the mask of all held buttons. It equals the single button here because
        // each row releases its button before the next begins.
        EXPECT_EQ(log.Of(E_MOUSEBUTTONDOWN)[0][MouseButtonDown::P_BUTTONS].GetInt(), row.button);
        // An extra frame shows that the button stays down while the press ends.
        Frame();
        EXPECT_TRUE(input_->GetMouseButtonDown(row.button));
        EXPECT_FALSE(input_->GetMouseButtonPress(row.button));
        event.type = SDL_MOUSEBUTTONUP;
        Push(event);
        Frame();
        EXPECT_FALSE(input_->GetMouseButtonDown(row.button));
        ASSERT_EQ(log.Of(E_MOUSEBUTTONUP).size(), 1u);
        EXPECT_EQ(log.Of(E_MOUSEBUTTONUP)[0][MouseButtonUp::P_BUTTON].GetInt(), row.button);
    }

    EventLog log(context_, {E_MOUSEMOVE, E_MOUSEWHEEL, E_MOUSEBUTTONDOWN});
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 13;
    motion.motion.y = 16;
    motion.motion.xrel = 3;
    motion.motion.yrel = -4;
    Push(motion);
    motion.motion.x = 20;
    motion.motion.y = 18;
    motion.motion.xrel = 7;
    motion.motion.yrel = 2;
    Push(motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    Push(wheel);
    wheel.wheel.y = 3;
    // A flipped wheel reverses the sign, so this 3 counts as -3 and the frame's total is 1 - 3 =
    // -2.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    Push(wheel);
    // A finger seen as a mouse by SDL must not also move the mouse.
    motion.motion.which = SDL_TOUCH_MOUSEID;
    // The event still holds the previous motion of 7 and 2. If it were counted, the total below
    // would be (17, 0).
    Push(motion);
    Frame();

    // Movement adds up over the frame, 3 + 7 = 10 and -4 + 2 = -2, whereas the position is simply
    // the last one reported.
    EXPECT_EQ(input_->GetMouseMove(), IntVector2(10, -2));
    EXPECT_EQ(input_->GetMousePosition(), IntVector2(20, 18));
    EXPECT_EQ(input_->GetMouseMoveWheel(), -2);
    // Motions are added up in the state but not merged in the events: each one sends its own.
    ASSERT_EQ(log.Of(E_MOUSEMOVE).size(), 2u);
    VariantMap first = log.Of(E_MOUSEMOVE)[0];
    EXPECT_EQ(first[MouseMove::P_DX].GetInt(), 3);
    EXPECT_EQ(first[MouseMove::P_DY].GetInt(), -4);
    EXPECT_EQ(first[MouseMove::P_X].GetInt(), 13);
    EXPECT_EQ(first[MouseMove::P_Y].GetInt(), 16);
    ASSERT_EQ(log.Of(E_MOUSEWHEEL).size(), 2u);
    EXPECT_EQ(log.Of(E_MOUSEWHEEL)[0][MouseWheel::P_WHEEL].GetInt(), 1);
    EXPECT_EQ(log.Of(E_MOUSEWHEEL)[1][MouseWheel::P_WHEEL].GetInt(), -3);

    Frame();
    EXPECT_EQ(input_->GetMouseMove(), IntVector2());
    EXPECT_EQ(input_->GetMouseMoveWheel(), 0);
}

TEST_F(InputTest, TextInputCarriesTheTypedText)
{
    EventLog log(context_, {E_TEXTINPUT});
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The first two bytes form a single UTF-8 character, so the test shows that text beyond ASCII
    // arrives whole.
    std::strcpy(event.text.text, "\xc3\xa4x");
    Push(event);
    Frame();
    ASSERT_EQ(log.Of(E_TEXTINPUT).size(), 1u);
    EXPECT_EQ(log.Of(E_TEXTINPUT)[0][TextInput::P_TEXT].GetString(), "\xc3\xa4x");
}

TEST_F(InputTest, QuitRequestEndsTheEngine)
{
    EventLog log(context_, {E_EXITREQUESTED});
    SDL_Event event{};
    event.type = SDL_QUIT;
    Push(event);
    Frame();
    EXPECT_EQ(log.Of(E_EXITREQUESTED).size(), 1u);
    // The exit request and the engine's own exit state follow within the same frame.
    EXPECT_TRUE(engine_->IsExiting());
}

TEST_F(InputTest, MouseModeChangeIsAnnouncedUnlessSuppressed)
{
    EventLog log(context_, {E_MOUSEMODECHANGED, E_MOUSEVISIBLECHANGED});
    input_->SetMouseMode(MM_RELATIVE);
    EXPECT_EQ(input_->GetMouseMode(), MM_RELATIVE);
    ASSERT_EQ(log.Of(E_MOUSEMODECHANGED).size(), 1u);
    VariantMap changed = log.Of(E_MOUSEMODECHANGED)[0];
    EXPECT_EQ(changed[MouseModeChanged::P_MODE].GetInt(), MM_RELATIVE);
    EXPECT_EQ(changed[MouseModeChanged::P_MOUSELOCKED].GetType(), VAR_BOOL);
    EXPECT_TRUE(changed[MouseModeChanged::P_MOUSELOCKED].GetBool());

    // Setting the current mode again is no change, and the second argument keeps the next change
    // silent. The event count stays at one although the mode does move to absolute.
    input_->SetMouseMode(MM_RELATIVE);
    input_->SetMouseMode(MM_ABSOLUTE, true);
    EXPECT_EQ(input_->GetMouseMode(), MM_ABSOLUTE);
    EXPECT_EQ(log.Of(E_MOUSEMODECHANGED).size(), 1u);

    input_->SetMouseVisible(true);
    // Hiding is suppressed too, so the only event is the one for showing the mouse.
    input_->SetMouseVisible(false, true);
    ASSERT_EQ(log.Of(E_MOUSEVISIBLECHANGED).size(), 1u);
    EXPECT_TRUE(log.Of(E_MOUSEVISIBLECHANGED)[0][MouseVisibleChanged::P_VISIBLE].GetBool());

    // Absolute mode locks the mouse only while it is hidden. Relative and wrap mode lock it even
    // when visible, and free mode doesn't lock it even when hidden.
    const struct
    {
        MouseMode mode;
        bool visible;
        bool locked;
    } cases[] = {{MM_ABSOLUTE, true, false}, {MM_ABSOLUTE, false, true}, {MM_RELATIVE, true, true},
        {MM_FREE, false, false}, {MM_WRAP, true, true}};
    for (const auto& row : cases)
    {
        // The order within a row matters little to the result, but both values must be set before
        // the query, since the lock depends on the two together.
        input_->SetMouseMode(row.mode, true);
        input_->SetMouseVisible(row.visible, true);
        EXPECT_EQ(input_->IsMouseLocked(), row.locked) << row.mode << " " << row.visible;
    }
}

TEST_F(InputTest, KeyNamesTranslateBothWays)
{
    // Names match regardless of case, and both the short form LSHIFT and SDL's own "Left Shift"
    // are accepted. An unknown name gives KEY_UNKNOWN.
    const std::pair<const char*, int> names[] = {{"Space", KEY_SPACE}, {"SPACE", KEY_SPACE}, {"LSHIFT", KEY_LSHIFT},
        {"Left Shift", KEY_LSHIFT}, {"A", KEY_A}, {"Escape", KEY_ESCAPE}, {"no such key", KEY_UNKNOWN}};
    for (const auto& row : names)
        EXPECT_EQ(input_->GetKeyFromName(row.first), row.second) << row.first;
    EXPECT_EQ(input_->GetKeyName(KEY_ESCAPE), "Escape");
    const std::pair<int, int> scancodes[] = {
        {SCANCODE_A, KEY_A}, {SCANCODE_1, KEY_1}, {SCANCODE_SPACE, KEY_SPACE}, {SCANCODE_LSHIFT, KEY_LSHIFT}};
    // Each pair is looked up in both directions, so the two translations have to be inverse to
    // each other for these keys.
    for (const auto& row : scancodes)
    {
        EXPECT_EQ(input_->GetKeyFromScancode(row.first), row.second) << row.first;
        EXPECT_EQ(input_->GetScancodeFromKey(row.second), row.first) << row.second;
    }
}

TEST_F(InputTest, ReleasingTheEngineGivesBackSdlsSubsystems)
{
    // SDL answers with those of the requested subsystems that are running. Checking first that
    // both are keeps the zero at the end from being trivially true.
    const Uint32 before = SDL_WasInit(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK);
    ASSERT_EQ(before, Uint32(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK));
    // Releasing the context has to take Input with it, so input_ must not be used after this.
    context_.Reset();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK), 0u);
}
