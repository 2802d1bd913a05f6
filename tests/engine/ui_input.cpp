/*
 * Feeds mouse, keyboard and wheel input to the UI and checks which element receives it, how that
 * element's state changes and which events come out. A test builds a few elements under the UI
 * root, then drives them through the fixture's Click, MoveMouse, MouseButton, Type and Key, or
 * sends a raw input event itself. An EventLog gathers the parameters of the events it is given, in
 * the order they were sent. Its entries pile up over a test, so an added click shifts the indices
 * and counts checked further down.
 */
#include "ui_Fixture.h"

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/LineEdit.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Window.h"

using namespace Urho3D;

namespace
{

// The position is relative to the parent. The parent's tree owns the new element, so the returned
// pointer does not keep it alive; a test that removes the element needs a SharedPtr of its own.
template <class T> T* Add(UIElement* parent, const char* name, IntVector2 position, IntVector2 size)
{
    T* element = parent->CreateChild<T>(name);
    element->SetPosition(position);
    element->SetSize(size);
    return element;
}

}

TEST_F(UITest, ElementAtIsTopmostVisibleEnabled)
{
    UIElement* root = ui_->GetRoot();
    auto* back = Add<Window>(root, "Back", {0, 0}, {300, 300});
    auto* front = Add<Button>(back, "Front", {10, 10}, {100, 100});
    auto* cover = Add<Text>(back, "Cover", {10, 10}, {100, 100});
    auto* hidden = Add<Button>(back, "Hidden", {10, 10}, {100, 100});
    // It shares Front's rectangle and was added later, so it would be found in place of Front if
    // visibility were ignored.
    hidden->SetVisible(false);
    // Spans 290 to 340 in a parent that ends at 300, so only a strip of 10 pixels is inside: 295
    // hits it, 320 does not.
    auto* clipped = Add<Button>(back, "Clipped", {290, 290}, {50, 50});
    auto* top = Add<Window>(root, "Top", {200, 0}, {50, 50});
    // With equal priorities the later sibling is in front, as Cover is over Front. Top is added
    // before Lower at the same place, so only its priority can put it ahead.
    top->SetPriority(5);
    auto* lower = Add<Window>(root, "Lower", {200, 0}, {50, 50});

    // Texts take no input by default, so the button under one is found; hidden ones are passed over.
    // A text is as high as its row, whatever size it is given.
    EXPECT_EQ(ui_->GetElementAt(50, 12), front);
    // Passing false also admits elements that take no input, so the text is found at y 12. At y 50
    // the point is below its single row and the button is found again.
    EXPECT_EQ(ui_->GetElementAt(50, 12, false), cover);
    EXPECT_EQ(ui_->GetElementAt(50, 50, false), front);
    EXPECT_EQ(ui_->GetElementAt(150, 150), back);
    // A window clips its children: the part outside shows nothing and takes no clicks.
    EXPECT_EQ(ui_->GetElementAt(295, 295), clipped);
    EXPECT_EQ(ui_->GetElementAt(320, 320), nullptr);
    // Priority orders siblings regardless of their order in the tree.
    EXPECT_EQ(ui_->GetElementAt(210, 10), top);
    lower->SetPriority(6);
    EXPECT_EQ(ui_->GetElementAt(210, 10), lower);
    EXPECT_EQ(ui_->GetElementAt(600, 600), nullptr);
}

TEST_F(UITest, ClickEventsNameTheElementsAndExpire)
{
    EventLog log(context_, {E_UIMOUSECLICK, E_UIMOUSECLICKEND, E_PRESSED, E_RELEASED});
    // Holds a reference of its own, so that the button outlives Remove() and is destroyed exactly
    // at the Reset() near the end.
    SharedPtr<Button> exitButton(Add<Button>(ui_->GetRoot(), "Exit", {0, 0}, {50, 50}));
    auto* other = Add<Button>(ui_->GetRoot(), "Other", {100, 0}, {50, 50});

    Click(10, 10);
    ASSERT_EQ(log.Of(E_UIMOUSECLICK).size(), 1u);
    ASSERT_EQ(log.Of(E_UIMOUSECLICKEND).size(), 1u);
    EXPECT_EQ(log.Of(E_UIMOUSECLICK)[0][UIMouseClick::P_ELEMENT].GetPtr(), exitButton.Get());
    EXPECT_EQ(log.Of(E_UIMOUSECLICK)[0][UIMouseClick::P_BUTTON].GetInt(), MOUSEB_LEFT);
    EXPECT_EQ(log.Of(E_UIMOUSECLICKEND)[0][UIMouseClickEnd::P_ELEMENT].GetPtr(), exitButton.Get());
    EXPECT_EQ(log.Of(E_PRESSED).size(), 1u);
    EXPECT_EQ(log.Of(E_RELEASED).size(), 1u);

    // Begun on one button and ended on another: the end names the other, and the first is not released.
    MoveMouse(10, 10);
    MouseButton(true);
    MoveMouse(110, 10, MOUSEB_LEFT);
    MouseButton(false);
    ASSERT_EQ(log.Of(E_UIMOUSECLICKEND).size(), 2u);
    // Index 1 is the drag's end; index 0 belongs to the plain click before it.
    EXPECT_EQ(log.Of(E_UIMOUSECLICKEND)[1][UIMouseClickEnd::P_ELEMENT].GetPtr(), other);
    EXPECT_EQ(log.Of(E_UIMOUSECLICKEND)[1][UIMouseClickEnd::P_BEGINELEMENT].GetPtr(), exitButton.Get());
    EXPECT_EQ(log.Of(E_RELEASED).size(), 1u);

    // A click over nothing still reports, without an element.
    Click(500, 500);
    // The click event is sent on the press: one from the first click, one from the start of the
    // drag and one from here.
    ASSERT_EQ(log.Of(E_UIMOUSECLICK).size(), 3u);
    // The parameter is a null pointer and not an empty variant, so a handler can read it as a
    // pointer in either case.
    EXPECT_EQ(log.Of(E_UIMOUSECLICK)[2][UIMouseClick::P_ELEMENT].GetType(), VAR_PTR);
    EXPECT_EQ(log.Of(E_UIMOUSECLICK)[2][UIMouseClick::P_ELEMENT].GetPtr(), nullptr);

    // The element held in the event data reads as none once it is destroyed.
    const Variant stored = log.Of(E_UIMOUSECLICK)[0][UIMouseClick::P_ELEMENT];
    // Remove() takes the button out of the tree and Reset() drops the last owning reference. The
    // variant copied above does not count as an owner.
    exitButton->Remove();
    exitButton.Reset();
    EXPECT_EQ(stored.GetPtr(), nullptr);
    EXPECT_EQ(ui_->GetElementAt(10, 10), nullptr);
}

TEST_F(UITest, HiddenCursorClicksNothingAndRelativeModeMovesIt)
{
    Add<Button>(ui_->GetRoot(), "B", {0, 0}, {50, 50});
    EventLog log(context_, {E_UIMOUSECLICK});
    SharedPtr<Cursor> cursor(new Cursor(context_));
    ui_->SetCursor(cursor);
    cursor->SetPosition(20, 20);
    EXPECT_EQ(ui_->GetCursorPosition(), IntVector2(20, 20));
    // The cursor stays at (20, 20), over the button, so only its being hidden explains the missing
    // element. The click itself is still reported.
    cursor->SetVisible(false);
    MouseButton(true);
    MouseButton(false);
    ASSERT_EQ(log.Of(E_UIMOUSECLICK).size(), 1u);
    EXPECT_EQ(log.Of(E_UIMOUSECLICK)[0][UIMouseClick::P_ELEMENT].GetPtr(), nullptr);

    Input* input = context_->GetSubsystem<Input>();
    ASSERT_NE(input, nullptr);
    input->SetMouseMode(MM_RELATIVE, true);
    VariantMap& eventData = engine_->GetEventDataMap();
    // The absolute 900, 900 is there to be ignored. In relative mode the deltas count: 20 + 5 =
    // 25, and 20 - 30 = -10 is held at 0.
    eventData[MouseMove::P_X] = 900;
    eventData[MouseMove::P_Y] = 900;
    eventData[MouseMove::P_DX] = 5;
    eventData[MouseMove::P_DY] = -30;
    engine_->SendEvent(E_MOUSEMOVE, eventData);
    // Moved by the deltas and kept inside the screen.
    EXPECT_EQ(ui_->GetCursorPosition(), IntVector2(25, 0));
}

TEST_F(UITest, LineEditTypingAndKeys)
{
    EventLog log(context_, {E_TEXTFINISHED, E_TEXTCHANGED});
    auto* edit = Add<LineEdit>(ui_->GetRoot(), "Edit", {0, 0}, {200, 20});
    auto* button = Add<Button>(ui_->GetRoot(), "Apply", {0, 40}, {50, 20});
    // No element has the focus yet, so the typed text reaches no field.
    Type("ignored");
    EXPECT_EQ(edit->GetText(), "");

    Click(5, 5);
    EXPECT_EQ(ui_->GetFocusElement(), edit);
    // The two escaped bytes are one character in UTF-8; the steps below count characters, not
    // bytes.
    Type("h\xC3\xA9llo");
    EXPECT_EQ(edit->GetText(), "h\xC3\xA9llo");
    Key(KEY_BACKSPACE);
    EXPECT_EQ(edit->GetText(), "h\xC3\xA9ll");
    Key(KEY_HOME);
    // From the start, two steps right pass the h and the two-byte character. Backspace then
    // removes both bytes at once and leaves the cursor at 1, which is where Delete and the typed X
    // act.
    Key(KEY_RIGHT);
    Key(KEY_RIGHT);
    Key(KEY_BACKSPACE);
    EXPECT_EQ(edit->GetText(), "hll");
    Key(KEY_DELETE);
    EXPECT_EQ(edit->GetText(), "hl");
    Type("X");
    EXPECT_EQ(edit->GetText(), "hXl");
    Key(KEY_END);
    Type("!");
    EXPECT_EQ(edit->GetText(), "hXl!");
    EXPECT_EQ(edit->GetCursorPosition(), 4u);
    Key(KEY_RETURN);
    ASSERT_EQ(log.Of(E_TEXTFINISHED).size(), 1u);
    EXPECT_EQ(log.Of(E_TEXTFINISHED)[0][TextFinished::P_TEXT].GetString(), "hXl!");
    EXPECT_EQ(log.Of(E_TEXTFINISHED)[0][TextFinished::P_ELEMENT].GetPtr(), edit);
    EXPECT_FALSE(log.Of(E_TEXTCHANGED).empty());

    edit->SetMaxLength(5);
    // Return left the focus in the field, so typing goes on at the end. Four characters are there
    // and the limit is five, so only the a fits.
    Type("abc");
    EXPECT_EQ(edit->GetText(), "hXl!a");

    // Clicking a button ends the editing; Escape does too.
    Click(10, 45);
    EXPECT_EQ(ui_->GetFocusElement(), nullptr);
    edit->SetFocus(true);
    EXPECT_EQ(ui_->GetFocusElement(), edit);
    Key(KEY_ESCAPE);
    EXPECT_EQ(ui_->GetFocusElement(), nullptr);
    // A hidden field gives up the focus.
    edit->SetFocus(true);
    edit->SetVisible(false);
    EXPECT_EQ(ui_->GetFocusElement(), nullptr);
    (void)button;
}

TEST_F(UITest, CheckBoxTogglesBeforeTheClickIsReported)
{
    auto* box = Add<CheckBox>(ui_->GetRoot(), "Snap", {0, 0}, {16, 16});
    bool checkedWhenClicked = false;
    Object listener(context_);
    // Runs inside Click() and records the state at that moment. The cast has no type check, so the
    // clicks in this test must land on the box.
    listener.SubscribeToEvent(E_UIMOUSECLICK, [&](StringHash, VariantMap& eventData) {
        checkedWhenClicked = static_cast<CheckBox*>(eventData[UIMouseClick::P_ELEMENT].GetPtr<UIElement>())->IsChecked();
    });
    EventLog log(context_, {E_TOGGLED});
    Click(5, 5);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_TRUE(checkedWhenClicked);
    Click(5, 5);
    EXPECT_FALSE(box->IsChecked());
    ASSERT_EQ(log.Of(E_TOGGLED).size(), 2u);
    EXPECT_FALSE(log.Of(E_TOGGLED)[1][Toggled::P_STATE].GetBool());
    // Right clicks do not toggle.
    MoveMouse(5, 5);
    MouseButton(true, MOUSEB_RIGHT);
    MouseButton(false, MOUSEB_RIGHT);
    EXPECT_FALSE(box->IsChecked());
}

TEST_F(UITest, ListViewSelectsClickedItem)
{
    // Only 60 high, so that six rows do not fit and the wheel has something to scroll.
    auto* list = Add<ListView>(ui_->GetRoot(), "ObjectList", {0, 0}, {150, 60});
    EventLog log(context_, {E_ITEMSELECTED});
    for (const char* id : {"tree", "rock", "tower", "house", "wall", "gate"})
    {
        SharedPtr<Text> item(new Text(context_));
        item->SetText(id);
        list->AddItem(item);
    }
    ASSERT_EQ(list->GetNumItems(), 6u);
    EXPECT_EQ(list->GetSelectedItem(), nullptr);
    // Depends on the font, so it is measured and not written as a number.
    const int rowHeight = list->GetItem(0)->GetHeight();
    ASSERT_GT(rowHeight, 0);

    // The middle of the second row: one whole row and a half below the top border, which is index
    // 1, "rock".
    Click(20, list->GetLayoutBorder().top_ + rowHeight + rowHeight / 2);
    ASSERT_NE(list->GetSelectedItem(), nullptr);
    EXPECT_EQ(static_cast<Text*>(list->GetSelectedItem())->GetText(), "rock");
    ASSERT_EQ(log.Of(E_ITEMSELECTED).size(), 1u);
    EXPECT_EQ(log.Of(E_ITEMSELECTED)[0][ItemSelected::P_SELECTION].GetUInt(), 1u);
    // The list does not take the keyboard focus from the game.
    EXPECT_EQ(ui_->GetFocusElement(), nullptr);

    // Scrolling with the wheel brings later items under the cursor.
    VariantMap& eventData = engine_->GetEventDataMap();
    // Enough steps to reach the end of the list, so a click 5 pixels above the bottom edge lands
    // on the last item. The cursor is still over the list from the click before.
    eventData[MouseWheel::P_WHEEL] = -10;
    engine_->SendEvent(E_MOUSEWHEEL, eventData);
    EXPECT_GT(list->GetViewPosition().y_, 0);
    Click(20, 55);
    EXPECT_EQ(static_cast<Text*>(list->GetSelectedItem())->GetText(), "gate");

    // An index past the end clears the selection.
    list->SetSelection(100);
    EXPECT_EQ(list->GetSelectedItem(), nullptr);
    list->SetSelection(2);
    // The selection stays with the item, not the index: "tower" moves from 2 to 1 and is still
    // selected.
    list->RemoveItem(0u);
    EXPECT_EQ(static_cast<Text*>(list->GetSelectedItem())->GetText(), "tower");
    list->RemoveAllItems();
    EXPECT_EQ(list->GetNumItems(), 0u);
    EXPECT_EQ(list->GetSelectedItem(), nullptr);
}

TEST_F(UITest, MovableWindowFollowsTheDrag)
{
    auto* window = Add<Window>(ui_->GetRoot(), "W", {100, 100}, {200, 100});
    window->SetMovable(true);
    window->SetResizable(true);
    // Well inside the window, so the drag moves it although resizing is on too. The offset of (20,
    // -10) takes (100, 100) to (120, 90).
    MoveMouse(150, 150);
    MouseButton(true);
    MoveMouse(170, 140, MOUSEB_LEFT);
    MouseButton(false);
    EXPECT_EQ(window->GetPosition(), IntVector2(120, 90));
    EXPECT_EQ(window->GetSize(), IntVector2(200, 100));

    // Grabbing the right edge resizes instead.
    MoveMouse(120 + 199, 130);
    MouseButton(true);
    // The press was on the last column, 120 + 199 = 319. Dragging it 30 to the right widens 200 to
    // 230, while the left edge stays put.
    MoveMouse(120 + 199 + 30, 130, MOUSEB_LEFT);
    MouseButton(false);
    EXPECT_EQ(window->GetSize(), IntVector2(230, 100));
    EXPECT_EQ(window->GetPosition(), IntVector2(120, 90));
}
