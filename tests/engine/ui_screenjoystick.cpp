/*
 * Checks an on-screen joystick built from an XML layout: when it is shown, and how touches and
 * mouse clicks on it become button, key, hat and axis states. The fixture registers the joystick
 * and keeps its id and state. Mouse then queues an SDL event and runs an engine frame, so the
 * results can be read straight after the call. The joystick starts hidden, and a test has to make
 * it visible before its controls respond.
 */
#include "ui_Fixture.h"

#include "engine/input/Input.h"

#include <SDL.h>

using namespace Urho3D;

namespace
{

// The element names decide the role and index of a control: Button1 drives button 1, Hat0 a hat
// and Axis0 a pair of axes. "Corner" is there only to check alignment. A child named "KeyBinding"
// gives the key that its button presses as well.
const char* const JOYSTICK_LAYOUT = R"(<element>
    <element type="Button"><attribute name="Name" value="Button0"/>
        <attribute name="Position" value="10 10"/><attribute name="Size" value="20 20"/>
        <element type="Text"><attribute name="Name" value="KeyBinding"/><attribute name="Text" value="SPACE"/></element>
    </element>
    <element type="Button"><attribute name="Name" value="Button1"/>
        <attribute name="Position" value="40 10"/><attribute name="Size" value="20 20"/>
    </element>
    <element type="Button"><attribute name="Name" value="Hat0"/>
        <attribute name="Position" value="100 100"/><attribute name="Size" value="60 60"/>
    </element>
    <element type="Button"><attribute name="Name" value="Axis0"/>
        <attribute name="Position" value="200 100"/><attribute name="Size" value="60 60"/>
    </element>
    <element type="Button"><attribute name="Name" value="Corner"/><attribute name="Size" value="20 20"/>
        <attribute name="Horiz Alignment" value="Right"/><attribute name="Vert Alignment" value="Bottom"/>
    </element>
</element>)";

/// Mouse events as SDL delivers them, run through a frame of the engine.
class ScreenJoystickTest : public UITest
{
protected:
    void SetUp() override
    {
        // Has to run first, as it prepares the context used below. If an assertion here fails,
        // GoogleTest skips the test body, so tests can use the members without checking them.
        UITest::SetUp();
        input_ = context_->GetSubsystem<Input>();
        ASSERT_NE(input_, nullptr);
        id_ = input_->AddScreenJoystick(Xml(JOYSTICK_LAYOUT), Xml("<elements/>"));
        ASSERT_NE(id_, -1);
        joystick_ = input_->GetJoystick(id_);
        ASSERT_NE(joystick_, nullptr);
    }

    // Motion is sent with the left button marked as held, even before a press. A failed assertion
    // leaves only this helper, not the test that called it.
    void Mouse(Uint32 type, int x, int y)
    {
        // Zeroed, so that the fields not set below hold no stray values.
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION)
        {
            event.motion.x = x;
            event.motion.y = y;
            event.motion.state = SDL_BUTTON_LMASK;
        }
        else
        {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        // SDL returns 1 when the event was queued, 0 when it was filtered out and a negative
        // number on an error.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        engine_->RunFrame();
    }

    Input* input_{};
    int id_{};
    JoystickState* joystick_{};
};

}

TEST_F(ScreenJoystickTest, LayoutIsShownUnderTheRootOnlyWhenVisible)
{
    UIElement* element = nullptr;
    for (const SharedPtr<UIElement>& child : ui_->GetRoot()->GetChildren())
    {
        // The joystick's root element carries its id as a variable, which tells it apart from
        // other children of the UI root.
        if (child->GetVar(VAR_SCREEN_JOYSTICK_ID) == Variant(id_))
            element = child;
    }
    ASSERT_NE(element, nullptr);
    EXPECT_FALSE(element->IsVisible());
    // The layout gives no size for its root, so it must be stretched over the screen; the corner
    // button's place depends on this.
    EXPECT_EQ(element->GetSize(), ui_->GetRoot()->GetSize());
    EXPECT_EQ(element->GetChild(String("Corner"))->GetScreenPosition(), ui_->GetRoot()->GetSize() - IntVector2(20, 20));

    input_->SetScreenJoystickVisible(id_, true);
    EXPECT_TRUE(element->IsVisible());
    // Button0 covers 10 to 30 both ways, so (15, 15) lies on it.
    EXPECT_EQ(ui_->GetElementAt(15, 15)->GetName(), "Button0");
    // The binding is what the button does, not a label to show on it.
    UIElement* binding = element->GetChild(String("Button0"))->GetChild(String("KeyBinding"));
    ASSERT_NE(binding, nullptr);
    EXPECT_FALSE(binding->IsVisibleEffective());
    input_->SetScreenJoystickVisible(id_, false);
    EXPECT_FALSE(element->IsVisible());
    EXPECT_EQ(ui_->GetElementAt(15, 15), nullptr);

    // Counted beforehand, as the root may have other children; removal must take away exactly one.
    const unsigned children = ui_->GetRoot()->GetNumChildren();
    EXPECT_TRUE(input_->RemoveScreenJoystick(id_));
    EXPECT_EQ(ui_->GetRoot()->GetNumChildren(), children - 1);
}

TEST_F(ScreenJoystickTest, TouchesPressItsButtonsAndNoteTheTouchedElement)
{
    // Turns the left mouse button into a touch, so the events below arrive as touches.
    input_->SetTouchEmulation(true);
    // Hidden, it takes no touches.
    Mouse(SDL_MOUSEBUTTONDOWN, 15, 15);
    ASSERT_EQ(input_->GetNumTouches(), 1u);
    EXPECT_EQ(input_->GetTouch(0)->GetTouchedElement(), nullptr);
    EXPECT_FALSE(input_->GetKeyDown(KEY_SPACE));
    // Ends this touch, so that the next one is at index 0 again.
    Mouse(SDL_MOUSEBUTTONUP, 15, 15);

    input_->SetScreenJoystickVisible(id_, true);
    Mouse(SDL_MOUSEBUTTONDOWN, 15, 15);
    ASSERT_NE(input_->GetTouch(0)->GetTouchedElement(), nullptr);
    EXPECT_EQ(input_->GetTouch(0)->GetTouchedElement()->GetName(), "Button0");
    // One touch sets two states: the bound key and the joystick button. Both must clear on
    // release.
    EXPECT_TRUE(input_->GetKeyDown(KEY_SPACE));
    EXPECT_TRUE(joystick_->GetButtonDown(0));
    Mouse(SDL_MOUSEBUTTONUP, 15, 15);
    EXPECT_FALSE(input_->GetKeyDown(KEY_SPACE));
    EXPECT_FALSE(joystick_->GetButtonDown(0));

    // Between the controls a touch is on no element.
    Mouse(SDL_MOUSEBUTTONDOWN, 500, 500);
    EXPECT_EQ(input_->GetTouch(0)->GetTouchedElement(), nullptr);
    Mouse(SDL_MOUSEBUTTONUP, 500, 500);
}

TEST_F(ScreenJoystickTest, ClicksPressItsButtons)
{
    input_->SetScreenJoystickVisible(id_, true);
    // Touch emulation stays off in this test, so the mouse itself works the button. The pointer is
    // first brought over Button1, which spans 40 to 60 across.
    Mouse(SDL_MOUSEMOTION, 45, 15);
    Mouse(SDL_MOUSEBUTTONDOWN, 45, 15);
    EXPECT_TRUE(joystick_->GetButtonDown(1));
    // Holds only for the frame of the press, so it has to be read before another event runs a
    // frame.
    EXPECT_TRUE(joystick_->GetButtonPress(1));
    Mouse(SDL_MOUSEBUTTONUP, 45, 15);
    EXPECT_FALSE(joystick_->GetButtonDown(1));
}

TEST_F(ScreenJoystickTest, HatAndAxesFollowTheTouchAndCentreOnRelease)
{
    input_->SetScreenJoystickVisible(id_, true);
    input_->SetTouchEmulation(true);
    ASSERT_EQ(joystick_->GetNumHats(), 1u);
    // A single Axis0 element yields two axes, horizontal and vertical.
    ASSERT_EQ(joystick_->GetNumAxes(), 2u);

    // Hat centre (130, 130), half size 30.
    const std::pair<IntVector2, int> hats[] = {{{130, 130}, HAT_CENTER}, {{155, 130}, HAT_RIGHT}, {{105, 130}, HAT_LEFT},
        {{130, 105}, HAT_UP}, {{155, 155}, HAT_RIGHT | HAT_DOWN}, {{135, 125}, HAT_CENTER}};
    // Pressed once and then dragged, so the table is followed by one continuous touch. An offset
    // of 25 from the centre counts as a direction, on both axes at (155, 155), while 5 is too
    // little and reads as centred.
    Mouse(SDL_MOUSEBUTTONDOWN, 130, 130);
    for (const auto& [position, hat] : hats)
    {
        Mouse(SDL_MOUSEMOTION, position.x_, position.y_);
        EXPECT_EQ(joystick_->GetHatPosition(0), hat) << position.x_ << "," << position.y_;
    }
    // The table ends at the centre, so the touch is moved off it first; otherwise the check after
    // the release would prove nothing.
    Mouse(SDL_MOUSEMOTION, 155, 130);
    Mouse(SDL_MOUSEBUTTONUP, 155, 130);
    EXPECT_EQ(joystick_->GetHatPosition(0), HAT_CENTER);

    // Axis centre (230, 130).
    Mouse(SDL_MOUSEBUTTONDOWN, 245, 100);
    // The offset from the centre divided by half the size: (245 - 230) / 30 = 0.5 across and (100
    // - 130) / 30 = -1 down, so the top edge is the negative end.
    EXPECT_FLOAT_EQ(joystick_->GetAxisPosition(0), 0.5f);
    EXPECT_FLOAT_EQ(joystick_->GetAxisPosition(1), -1.0f);
    Mouse(SDL_MOUSEBUTTONUP, 245, 100);
    EXPECT_FLOAT_EQ(joystick_->GetAxisPosition(0), 0.0f);
    EXPECT_FLOAT_EQ(joystick_->GetAxisPosition(1), 0.0f);
}
