/*
 * Checks how XML layouts and styles turn into element trees, and how alignment and automatic
 * layout then place the elements. Two XML texts are the shared input: one describes a panel with
 * nested children, the other a set of styles that build on each other. LoadLayout hands back a
 * tree that is not yet under the UI root, so the caller's SharedPtr owns it until AddChild is
 * called. Default styles have to be set on the root before a layout is loaded for them to take
 * part.
 */
#include "ui_Fixture.h"

#include "engine/ui/BorderImage.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/LineEdit.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Window.h"

using namespace Urho3D;

namespace
{

// Three tests rely on its details. It has five direct children, one of an unknown type; "Deep"
// sits a level further down, inside "Group"; and "Max Length" stands before a text that is longer
// than it allows.
const char* const PANEL_LAYOUT = R"(<element type="Window">
    <attribute name="Name" value="Panel" />
    <attribute name="Position" value="10 20" />
    <attribute name="Size" value="200 100" />
    <element type="Button">
        <attribute name="Name" value="Ok" />
        <attribute name="Size" value="50 20" />
        <attribute name="Horiz Alignment" value="Right" />
        <attribute name="Vert Alignment" value="Bottom" />
        <element type="Text">
            <attribute name="Name" value="Label" />
            <attribute name="Text" value="OK" />
        </element>
    </element>
    <element type="UIElement">
        <attribute name="Name" value="Group" />
        <element type="CheckBox">
            <attribute name="Name" value="Deep" />
            <attribute name="Is Checked" value="true" />
        </element>
    </element>
    <element type="LineEdit">
        <attribute name="Name" value="Field" />
        <attribute name="Is Visible" value="false" />
        <attribute name="Max Length" value="4" />
        <attribute name="Text" value="abcdef" />
    </element>
    <element type="NoSuchElement">
        <attribute name="Name" value="Unknown" />
    </element>
    <element type="Sprite">
        <attribute name="Name" value="Icon" />
        <attribute name="Position" value="3.5 4.25" />
        <attribute name="Hotspot" value="8 8" />
    </element>
</element>)";

// The style attribute names a base whose values are applied first and can be overridden:
// ConsoleText takes 14 from Text and replaces it with 20. The entry marked internal styles the
// text that a LineEdit creates for itself.
const char* const STYLE = R"(<elements>
    <element type="BorderImage">
        <attribute name="Border" value="1 2 3 4" />
        <attribute name="Blend Mode" value="add" />
    </element>
    <element type="Button" style="BorderImage">
        <attribute name="Color" value="0 0 1 1" />
    </element>
    <element type="Window" style="BorderImage">
        <attribute name="Opacity" value="0.5" />
    </element>
    <element type="Text">
        <attribute name="Font Size" value="14" />
    </element>
    <element type="ConsoleText" style="Text">
        <attribute name="Font Size" value="20" />
        <attribute name="Color" value="1 0 0 1" />
    </element>
    <element type="LineEdit" style="BorderImage">
        <element type="Text" internal="true" style="ConsoleText" />
    </element>
</elements>)";

}

TEST_F(UITest, LayoutBuildsNamedTypedTree)
{
    SharedPtr<UIElement> panel = ui_->LoadLayout(Xml(PANEL_LAYOUT));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetTypeName(), "Window");
    EXPECT_EQ(panel->GetName(), "Panel");
    EXPECT_EQ(panel->GetPosition(), IntVector2(10, 20));
    EXPECT_EQ(panel->GetSize(), IntVector2(200, 100));
    // The unknown element type is skipped; the others are there in order.
    ASSERT_EQ(panel->GetNumChildren(), 4u);

    auto* ok = dynamic_cast<Button*>(panel->GetChild("Ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetHorizontalAlignment(), HA_RIGHT);
    EXPECT_EQ(ok->GetVerticalAlignment(), VA_BOTTOM);
    // Aligned to the right and bottom, its far corner meets the panel's: x is 160 and y is 100.
    EXPECT_EQ(ok->GetScreenPosition(), IntVector2(10 + 200 - 50, 20 + 100 - 20));
    auto* label = dynamic_cast<Text*>(ok->GetChild("Label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), "OK");

    // Without the second argument only direct children are searched; passing true goes down the
    // whole tree.
    EXPECT_EQ(panel->GetChild("Deep"), nullptr);
    auto* deep = dynamic_cast<CheckBox*>(panel->GetChild("Deep", true));
    ASSERT_NE(deep, nullptr);
    EXPECT_TRUE(deep->IsChecked());
    EXPECT_EQ(panel->GetChild("Label", true), label);

    auto* field = dynamic_cast<LineEdit*>(panel->GetChild("Field"));
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->IsVisible());
    // "Max Length" is 4, so the last two letters of "abcdef" are dropped.
    EXPECT_EQ(field->GetText(), "abcd");

    auto* icon = dynamic_cast<Sprite*>(panel->GetChild("Icon"));
    ASSERT_NE(icon, nullptr);
    // A sprite keeps a fractional position, where the other elements here use whole pixels.
    EXPECT_FLOAT_EQ(icon->GetPosition().x_, 3.5f);
    EXPECT_EQ(icon->GetHotSpot(), IntVector2(8, 8));
    EXPECT_EQ(panel->GetChild("Unknown", true), nullptr);
}

TEST_F(UITest, AlignmentPlacesInParent)
{
    struct Case
    {
        HorizontalAlignment h;
        VerticalAlignment v;
        // In screen coordinates, so the parent's own position is part of it.
        IntVector2 expected;
    };
    // Parent at (100, 50) of 200 x 100; child of 40 x 20 at offset (5, 6).
    const Case cases[] = {
        {HA_LEFT, VA_TOP, {105, 56}},
        {HA_CENTER, VA_CENTER, {100 + 80 + 5, 50 + 40 + 6}},
        {HA_RIGHT, VA_BOTTOM, {100 + 160 + 5, 50 + 80 + 6}},
        {HA_CUSTOM, VA_CUSTOM, {105, 56}},
    };
    SharedPtr<UIElement> parent(new UIElement(context_));
    parent->SetPosition(100, 50);
    parent->SetSize(200, 100);
    ui_->GetRoot()->AddChild(parent);
    for (const Case& c : cases)
    {
        SharedPtr<UIElement> child(new UIElement(context_));
        child->SetSize(40, 20);
        child->SetPosition(5, 6);
        // Alignment picks the base point and the position is added to it. Centred, the base is
        // (200 - 40) / 2 = 80 and (100 - 20) / 2 = 40; at the right and bottom it is 160 and 80.
        // The custom values act as left and top here.
        child->SetAlignment(c.h, c.v);
        parent->AddChild(child);
        EXPECT_EQ(child->GetScreenPosition(), c.expected) << c.h << " " << c.v;
    }
}

TEST_F(UITest, StyleAutoAndByNameIncludingBaseStyles)
{
    SharedPtr<XMLFile> style = Xml(STYLE);
    SharedPtr<Button> button(new Button(context_));
    // Looks the style up by the element's type name. The colour comes from the Button entry, the
    // border and blend mode from its BorderImage base.
    ASSERT_TRUE(button->SetStyleAuto(style));
    EXPECT_EQ(button->GetColor(), Color(0, 0, 1, 1));
    EXPECT_EQ(button->GetBorder(), IntRect(1, 2, 3, 4));
    EXPECT_EQ(button->GetBlendMode(), BLEND_ADD);
    // An unknown style name is reported by the return value.
    EXPECT_FALSE(button->SetStyle("Missing", style));

    // A layout loaded with the root's default style gets every element styled by its type, internal
    // children included.
    ui_->GetRoot()->SetDefaultStyle(style);
    // No style file is passed, so what follows can only come from the root's default style.
    SharedPtr<UIElement> panel = ui_->LoadLayout(Xml(PANEL_LAYOUT));
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->GetOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(static_cast<Text*>(panel->GetChild("Label", true))->GetFontSize(), 14.0f);
    auto* field = static_cast<LineEdit*>(panel->GetChild("Field"));
    // 20 and not 14 shows that the internal entry's ConsoleText was used rather than the plain
    // Text style.
    EXPECT_FLOAT_EQ(field->GetTextElement()->GetFontSize(), 20.0f);

    // Styled by name before it joins any tree: the UI root's default style is used.
    SharedPtr<Text> text(new Text(context_));
    // The text has no parent to ask for a style, so this depends on the default style set on the
    // root above.
    EXPECT_TRUE(text->SetStyle("ConsoleText"));
    EXPECT_FLOAT_EQ(text->GetFontSize(), 20.0f);
    EXPECT_EQ(text->GetColor(), Color(1, 0, 0, 1));
}

TEST_F(UITest, VerticalLayoutStacksAndGrows)
{
    SharedPtr<Window> window(new Window(context_));
    // Too low on purpose: the content needs 40, so the layout has to raise the height.
    window->SetSize(50, 10);
    window->SetLayout(LM_VERTICAL, 2, IntRect(4, 4, 4, 4));
    UIElement* first = window->CreateChild<UIElement>("First");
    first->SetMinSize(30, 10);
    UIElement* second = window->CreateChild<UIElement>("Second");
    // Sets both the least and the greatest height, so this child takes no share of extra room.
    second->SetFixedHeight(20);
    // The window grows to hold both, and the children fill its width.
    EXPECT_EQ(window->GetHeight(), 4 + 10 + 2 + 20 + 4);
    EXPECT_EQ(first->GetPosition(), IntVector2(4, 4));
    // Border 4, first child 10 and spacing 2 make 16.
    EXPECT_EQ(second->GetPosition(), IntVector2(4, 16));
    // The window's width of 50 less the borders of 4 on both sides.
    EXPECT_EQ(first->GetWidth(), 42);
    // Extra height goes to the child that can still grow.
    window->SetHeight(100);
    EXPECT_EQ(second->GetHeight(), 20);
    // What is left after both borders, the spacing and the fixed child: 70.
    EXPECT_EQ(first->GetHeight(), 100 - 8 - 2 - 20);
    // A hidden child leaves the layout.
    first->SetVisible(false);
    // The spacing goes with the hidden child, so the second one starts at the border, 4, and not
    // at 6.
    EXPECT_EQ(second->GetPosition(), IntVector2(4, 4));
}

TEST_F(UITest, UnattachedLayoutIsFreedWhenReleased)
{
    // Weak pointers watch the elements without keeping them alive. One is on the root and one on a
    // nested child, so a leak of either would show.
    WeakPtr<UIElement> root;
    WeakPtr<UIElement> child;
    {
        SharedPtr<UIElement> layout = ui_->LoadLayout(Xml(PANEL_LAYOUT));
        ASSERT_NE(layout, nullptr);
        root = layout;
        child = layout->GetChild("Deep", true);
        ASSERT_FALSE(child.Expired());
    }
    EXPECT_TRUE(root.Expired());
    EXPECT_TRUE(child.Expired());

    // Attached, it lives on with the UI tree after the caller lets go.
    {
        SharedPtr<UIElement> layout = ui_->LoadLayout(Xml(PANEL_LAYOUT));
        ui_->GetRoot()->AddChild(layout);
        root = layout;
    }
    ASSERT_FALSE(root.Expired());
    // The UI tree held the last owning reference, so detaching destroys the layout at once.
    root->Remove();
    EXPECT_TRUE(root.Expired());
    // A missing file, like a document without an element at its root, gives null and not an empty
    // tree.
    EXPECT_EQ(ui_->LoadLayout(nullptr), nullptr);
    EXPECT_EQ(ui_->LoadLayout(Xml("<nothing/>")), nullptr);
}
