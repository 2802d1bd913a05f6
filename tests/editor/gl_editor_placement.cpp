/*
 * Places, picks, moves, turns, copies and removes units with simulated mouse and keyboard input,
 * and checks the nodes, the panel fields and the editor's state. A left press on a unit sets
 * `selectedNode` and starts `dragPosition` at the node's position. Mouse motion with the button
 * held then moves that position, and the node follows it, snapped or not. The wheel, the removal
 * keys and the copy key act on the picked node, so most tests pick a unit first. New and pasted
 * units appear below the camera, which the tests therefore move.
 */
#include "editor_Fixture.h"

#include "engine/graphics/Material.h"
#include "engine/graphics/StaticModel.h"

using namespace Urho3D;

namespace
{

// Straight below the camera's view centre, where a click surely lands on the model.
const Vector3 spot(5.0f, 0.0f, -21.0f);

}

TEST_F(EditorTest, AddedUnitsLandBelowTheCameraWithoutDrift)
{
    ChooseObject("enemy01");
    // Fractions that a float holds exactly, so the test can ask for equal positions and notice any
    // rounding. Only x and z are taken from the camera, and y becomes 0.
    editor->cameraNode->SetPosition(Vector3(7.5f, 50.0f, 120.25f));
    ClickElement(editor->editorWindow, "Add");
    ASSERT_EQ(1u, editor->units.unitVector.size());
    PressKey(SDLK_KP_PLUS);
    ASSERT_EQ(2u, editor->units.unitVector.size());
    for (const auto& unit : editor->units.unitVector)
    {
        EXPECT_EQ("enemy01", unit->id);
        EXPECT_EQ(Vector3(7.5f, 0.0f, 120.25f), unit->GetNode()->GetPosition());
        EXPECT_EQ(editor->scene.get(), unit->GetNode()->GetParent());
    }
    // New units are not picked.
    EXPECT_EQ(nullptr, editor->selectedNode);

    // With no object chosen in the list there is nothing to add, so the count stays at 2.
    ObjectList()->ClearSelection();
    PressKey(SDLK_KP_PLUS);
    EXPECT_EQ(2u, editor->units.unitVector.size());
}

TEST_F(EditorTest, PickingFillsThePanelAndClicksElsewhereClearIt)
{
    Unit* unit = AddUnit("enemy02", spot);
    ASSERT_NE(nullptr, unit);
    // Values are set on the unit directly and differ from field to field, so a field filled from
    // the wrong member is noticed.
    unit->group = 4;
    unit->team = 1;
    unit->way = 2;
    unit->rotateUse = true;
    unit->colorUse = true;
    unit->color = Color(1.0f, 0.5f, 0.25f, 1.0f);
    unit->lifeUse = true;
    unit->life = 12.5f;
    unit->GetNode()->SetScale(Vector3(2.0f, 2.0f, 2.0f));
    unit->GetNode()->SetPosition(Vector3(5.5f, 0.0f, -21.25f));

    // Pressed without a release, to see the state in the middle of a drag: the cursor is hidden
    // until the button comes up.
    PressAt(ScreenPoint(unit->GetNode()->GetPosition()));
    EXPECT_EQ(unit->GetNode(), editor->selectedNode);
    EXPECT_EQ(unit->GetNode()->GetPosition(), editor->dragPosition);
    EXPECT_FALSE(ui->GetCursor()->IsVisible());
    Release();
    EXPECT_TRUE(ui->GetCursor()->IsVisible());

    EXPECT_EQ("enemy02", FieldText("UnitName"));
    EXPECT_EQ("4", FieldText("Group"));
    EXPECT_EQ("1", FieldText("Team"));
    EXPECT_EQ("2", FieldText("Way"));
    EXPECT_EQ("5.5", FieldText("XPos"));
    EXPECT_EQ("0", FieldText("YPos"));
    EXPECT_EQ("-21.25", FieldText("ZPos"));
    EXPECT_EQ("2 2 2", FieldText("Scale"));
    EXPECT_EQ("1 0.5 0.25 1", FieldText("Color"));
    // The life is shown with six decimals, while the position and scale fields drop trailing
    // zeros.
    EXPECT_EQ("12.500000", FieldText("Life"));
    EXPECT_TRUE(Box("Rotate")->IsChecked());
    EXPECT_TRUE(Box("ColorUse")->IsChecked());

    // A unit without values of its own shows empty fields, and a neutral scale none.
    Unit* plain = AddUnit("enemy02", Vector3(-5.0f, 0.0f, -21.0f));
    ASSERT_NE(nullptr, plain);
    // Set by hand, so the empty scale field does not depend on the size the object starts with.
    plain->GetNode()->SetScale(Vector3::ONE);
    Pick(plain);
    EXPECT_EQ(plain->GetNode(), editor->selectedNode);
    EXPECT_EQ("", FieldText("Scale"));
    EXPECT_EQ("", FieldText("Color"));
    EXPECT_EQ("", FieldText("Life"));
    EXPECT_FALSE(Box("Rotate")->IsChecked());

    // Right and middle clicks change nothing.
    ClickAt(IntVector2(100, 100), SDL_BUTTON_RIGHT);
    ClickAt(IntVector2(100, 100), SDL_BUTTON_MIDDLE);
    EXPECT_EQ(plain->GetNode(), editor->selectedNode);

    // Empty space clears the selection.
    ClickAt(IntVector2(60, 700));
    EXPECT_EQ(nullptr, editor->selectedNode);
}

TEST_F(EditorTest, ClicksOnTheUIAndFarHitsPickNothing)
{
    // A unit right under the editor window cannot be picked through it.
    UIElement* window = editor->editorWindow;
    // Halfway across the window and 20 pixels above its lower edge.
    const IntVector2 inside = window->GetScreenPosition() + IntVector2(window->GetWidth() / 2, window->GetHeight() - 20);
    Unit* hidden = AddUnit("enemy02", spot);
    ASSERT_NE(nullptr, hidden);
    auto* camera = editor->cameraNode->GetComponent<Camera>();
    const IntRect view = editor->ViewRect();
    auto screenRay = [&](const IntVector2& point) {
        // The camera takes screen positions as fractions of the view, and the view need not start
        // at the screen's corner. With a left edge at 200 and a width of 800, x = 600 gives (600 -
        // 200) / 800 = 0.5.
        return camera->GetScreenRay(float(point.x_ - view.left_) / view.Width(), float(point.y_ - view.top_) / view.Height());
    };
    const Ray ray = screenRay(inside);
    // Puts the unit on the very ray of the click and well within picking range, so only the window
    // can keep it from being picked.
    hidden->GetNode()->SetPosition(ray.origin_ + ray.direction_ * 50.0f);
    ClickAt(inside);
    EXPECT_EQ(nullptr, editor->selectedNode);
    // The mark of a click on the UI must not outlast the click, or it could affect the next one.
    EXPECT_FALSE(editor->uiClickActive);

    // Along one ray through empty screen: a unit well inside 250 units is picked, one beyond is not.
    const IntVector2 open(200, 300);
    const Ray openRay = screenRay(open);
    // A ray meets the surface of a model before its centre, so 262 and 235 both keep some distance
    // from the limit of 250 and the model's size does not decide the result.
    Unit* far = AddUnit("enemy02", openRay.origin_ + openRay.direction_ * 262.0f);
    ASSERT_NE(nullptr, far);
    ClickAt(open);
    EXPECT_EQ(nullptr, editor->selectedNode);
    far->GetNode()->SetPosition(openRay.origin_ + openRay.direction_ * 235.0f);
    ClickAt(open);
    EXPECT_EQ(far->GetNode(), editor->selectedNode);
}

TEST_F(EditorTest, DraggingMovesByTenthsWithFineStepsHeightAndSnapping)
{
    Unit* unit = AddUnit("enemy02", spot);
    ASSERT_NE(nullptr, unit);
    Node* node = unit->GetNode();

    // Picked and held: ten pixels right is one unit along x, ten down one unit toward -z.
    PressAt(ScreenPoint(spot));
    ASSERT_EQ(node, editor->selectedNode);
    MoveMouse(10, 0);
    MoveMouse(0, 10);
    // From (5, 0, -21), 10 pixels at 0.1 each add 1 to x, and 10 pixels down take 1 from z.
    EXPECT_EQ(Vector3(6.0f, 0.0f, -22.0f), node->GetPosition());
    EXPECT_EQ("6", FieldText("XPos"));
    EXPECT_EQ("-22", FieldText("ZPos"));

    HoldKey(SDLK_LCTRL);
    MoveMouse(10, 0);
    ReleaseKey(SDLK_LCTRL);
    // Ctrl makes a pixel worth 0.01, so 10 pixels add only 0.1.
    EXPECT_NEAR(6.1f, node->GetPosition().x_, 1e-5f);

    HoldKey(SDLK_LSHIFT);
    MoveMouse(0, 20);
    ReleaseKey(SDLK_LSHIFT);
    // Shift turns vertical motion into height: 20 pixels down give -2.0 on y, and z stays where it
    // was.
    EXPECT_NEAR(-2.0f, node->GetPosition().y_, 1e-5f);
    EXPECT_NEAR(-22.0f, node->GetPosition().z_, 1e-5f);
    Release();

    // Without the button held, motion moves nothing.
    const Vector3 resting = node->GetPosition();
    MoveMouse(50, 50);
    EXPECT_EQ(resting, node->GetPosition());

    // Snapping by 2: the unsnapped position runs on, the node stands on whole steps toward zero.
    editor->snap = true;
    editor->snapStep = 2.0f;
    // Moved while nothing is held. The press below starts `dragPosition` again from here, so the
    // sum begins at x = 0.
    node->SetPosition(Vector3(0.0f, 0.0f, -21.0f));
    PressAt(ScreenPoint(node->GetPosition()));
    ASSERT_EQ(node, editor->selectedNode);
    MoveMouse(39, 0);
    // 39 pixels make 3.9, and 3.9 / 2 cut to a whole number is 1 step, so the node stands at 2.
    // The rest is kept in `dragPosition`, or slow drags would never reach the next step.
    EXPECT_NEAR(2.0f, node->GetPosition().x_, 1e-5f);
    EXPECT_NEAR(3.9f, editor->dragPosition.x_, 1e-4f);
    MoveMouse(-78, 0);
    // 3.9 - 7.8 = -3.9, which is -1.95 steps. Cut toward zero this is -1 step, so x is -2, where
    // rounding down would give -4.
    EXPECT_NEAR(-2.0f, node->GetPosition().x_, 1e-5f);
    // Fine steps never snap.
    HoldKey(SDLK_LCTRL);
    MoveMouse(1, 0);
    ReleaseKey(SDLK_LCTRL);
    // The fine step goes on from the unsnapped -3.9, not from the -2 where the node stood: -3.9 +
    // 0.01 = -3.89.
    EXPECT_NEAR(-3.89f, node->GetPosition().x_, 1e-4f);
    Release();
}

TEST_F(EditorTest, AltDragMovesTheWholeMapAndLeavesThePanel)
{
    Unit* a = AddUnit("enemy02", spot);
    // Another kind of unit, far from the picked one, to show that the move reaches units that are
    // not selected.
    Unit* b = AddUnit("cannon01", Vector3(-10.0f, 0.0f, 200.0f));
    ASSERT_TRUE(a && b);
    PressAt(ScreenPoint(spot));
    ASSERT_EQ(a->GetNode(), editor->selectedNode);
    const std::string shownX = FieldText("XPos");
    HoldKey(SDLK_LALT);
    MoveMouse(20, -30);
    ReleaseKey(SDLK_LALT);
    Release();
    // 20 pixels right add 2 to x, and 30 pixels up add 3 to z, for both units alike.
    EXPECT_EQ(Vector3(7.0f, 0.0f, -18.0f), a->GetNode()->GetPosition());
    EXPECT_EQ(Vector3(-8.0f, 0.0f, 203.0f), b->GetNode()->GetPosition());
    EXPECT_EQ(shownX, FieldText("XPos"));
    // The map moved under the selection, but the panel and `dragPosition` still hold the position
    // from the moment of the pick.
    EXPECT_EQ(spot, editor->dragPosition);
}

TEST_F(EditorTest, WheelTurnsThePickedNode)
{
    Unit* unit = AddUnit("enemy02", spot);
    ASSERT_NE(nullptr, unit);
    Node* node = unit->GetNode();
    Pick(unit);
    ASSERT_EQ(node, editor->selectedNode);
    // The flag must start off, so that the check after the loop shows that the wheel turned it on.
    ASSERT_FALSE(unit->rotateUse);

    // One notch is 30 degrees, or 15 with Ctrl, and a positive notch turns by a negative angle.
    // Shift changes the axis from up to forward.
    const struct
    {
        std::vector<SDL_Keycode> held;
        int wheel;
        Quaternion turn;
    } cases[] = {
        {{}, 1, Quaternion(-30.0f, Vector3::UP)},
        {{}, -1, Quaternion(30.0f, Vector3::UP)},
        {{SDLK_LCTRL}, 1, Quaternion(-15.0f, Vector3::UP)},
        {{SDLK_LCTRL}, -1, Quaternion(15.0f, Vector3::UP)},
        {{SDLK_LSHIFT}, 1, Quaternion(-30.0f, Vector3::FORWARD)},
        {{SDLK_LSHIFT, SDLK_LCTRL}, -1, Quaternion(15.0f, Vector3::FORWARD)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "wheel " << c.wheel << " keys " << c.held.size());
        // A start turned by 90 degrees separates the node's own axes from the world's. Turns about
        // the up axis give the same result in either order, so it is the Shift cases that show the
        // difference.
        node->SetRotation(Quaternion(0.0f, 90.0f, 0.0f));
        for (SDL_Keycode key : c.held)
            HoldKey(key);
        Wheel(c.wheel);
        for (SDL_Keycode key : c.held)
            ReleaseKey(key);
        // Turned in its own space: the turn comes after the rotation it had.
        EXPECT_TRUE(node->GetRotation().Equals(Quaternion(0.0f, 90.0f, 0.0f) * c.turn));
    }
    EXPECT_TRUE(unit->rotateUse);
    EXPECT_TRUE(Box("Rotate")->IsChecked());

    // Without a picked node the wheel does nothing.
    ClickAt(IntVector2(60, 700));
    // Compared with the rotation left by the last case, so the node need not be reset.
    const Quaternion before = node->GetRotation();
    Wheel(1);
    EXPECT_TRUE(node->GetRotation().Equals(before));
}

TEST_F(EditorTest, RemovalKeysDeleteThePickedUnit)
{
    for (SDL_Keycode key : {SDLK_DELETE, SDLK_BACKSPACE, SDLK_KP_MINUS})
    {
        SCOPED_TRACE(testing::Message() << "key " << key);
        Unit* unit = AddUnit("enemy02", spot);
        ASSERT_NE(nullptr, unit);
        Node* node = unit->GetNode();
        Pick(unit);
        ASSERT_EQ(node, editor->selectedNode);
        // Counted with the unit in the scene, so that one child less afterwards shows that the
        // node went too, and not just the entry in the unit list.
        const unsigned before = editor->scene->GetNumChildren();
        PressKey(key);
        EXPECT_TRUE(editor->units.unitVector.empty());
        EXPECT_EQ(nullptr, editor->selectedNode);
        EXPECT_EQ(before - 1, editor->scene->GetNumChildren());
    }
    // Nothing picked: the keys do nothing.
    Unit* kept = AddUnit("enemy02", spot);
    ASSERT_NE(nullptr, kept);
    PressKey(SDLK_DELETE);
    EXPECT_EQ(1u, editor->units.unitVector.size());
}

TEST_F(EditorTest, CopyAndPasteMakeANewUnitBelowTheCamera)
{
    Unit* source = AddUnit("enemy03", spot);
    ASSERT_NE(nullptr, source);
    source->group = 5;
    source->way = 3;
    source->team = 1;
    source->rotateUse = true;
    source->GetNode()->SetRotation(Quaternion(0.0f, 45.0f, 0.0f));
    source->GetNode()->SetScale(Vector3(1.5f, 1.5f, 1.5f));
    source->colorUse = true;
    source->color = Color(0.2f, 0.4f, 0.6f, 1.0f);
    source->lifeUse = true;
    source->life = 30.0f;
    Pick(source);
    ASSERT_EQ(source->GetNode(), editor->selectedNode);

    // Ctrl+V before any copy does nothing.
    HoldKey(SDLK_LCTRL);
    // This needs an empty copy buffer when the test starts: an id left in it would paste a second
    // unit here.
    PressKey(SDLK_v);
    EXPECT_EQ(1u, editor->units.unitVector.size());
    PressKey(SDLK_c);
    EXPECT_EQ("enemy03", editorCopyBuffer.id);
    // Moved between copy and paste, so the new position must come from the camera at the time of
    // the paste and not from the source.
    editor->cameraNode->SetPosition(Vector3(-3.0f, 50.0f, 77.0f));
    PressKey(SDLK_v);
    ReleaseKey(SDLK_LCTRL);
    ASSERT_EQ(2u, editor->units.unitVector.size());
    // New units go to the end of the list, so the last one is the pasted unit.
    Unit* pasted = editor->units.unitVector.back().get();
    Node* node = pasted->GetNode();
    EXPECT_EQ("enemy03", pasted->id);
    EXPECT_EQ(Vector3(-3.0f, 0.0f, 77.0f), node->GetPosition());
    // The team is the one value here that is not carried over: the source has 1, the copy 0.
    EXPECT_EQ(0, pasted->team);
    EXPECT_EQ(5, pasted->group);
    EXPECT_EQ(3, pasted->way);
    EXPECT_TRUE(pasted->rotateUse);
    EXPECT_TRUE(node->GetRotation().Equals(Quaternion(0.0f, 45.0f, 0.0f)));
    EXPECT_EQ(Vector3(1.5f, 1.5f, 1.5f), node->GetScale());
    EXPECT_TRUE(pasted->colorUse);
    EXPECT_EQ(Color(0.2f, 0.4f, 0.6f, 1.0f), pasted->color);
    // The colour has to reach the material of the pasted model as well as the unit's own field, or
    // the unit would be saved tinted but look plain.
    Material* tinted = node->GetComponent<StaticModel>()->GetMaterial(0);
    ASSERT_NE(nullptr, tinted);
    EXPECT_EQ(Color(0.2f, 0.4f, 0.6f, 1.0f), tinted->GetShaderParameter("MatDiffColor").GetColor());
    EXPECT_TRUE(pasted->lifeUse);
    EXPECT_FLOAT_EQ(30.0f, pasted->life);
    // Pasting leaves the source picked, so it can be pasted again or moved on without a new click.
    EXPECT_EQ(source->GetNode(), editor->selectedNode);

    // A unit without a life of its own copied after one with a life pastes without one.
    editor->cameraNode->SetPosition(Vector3(5.0f, 50.0f, -30.0f));
    // Never given a life, rotation or colour, so its copy must switch off all three flags that the
    // first copy left on in the buffer.
    Unit* plain = AddUnit("enemy03", Vector3(-5.0f, 0.0f, -21.0f));
    ASSERT_NE(nullptr, plain);
    Pick(plain);
    ASSERT_EQ(plain->GetNode(), editor->selectedNode);
    HoldKey(SDLK_LCTRL);
    PressKey(SDLK_c);
    PressKey(SDLK_v);
    ReleaseKey(SDLK_LCTRL);
    Unit* second = editor->units.unitVector.back().get();
    EXPECT_FALSE(second->lifeUse);
    EXPECT_FALSE(second->rotateUse);
    EXPECT_FALSE(second->colorUse);
    // The rotation of the earlier copy stays in the buffer, unused.
    EXPECT_NEAR(45.0f, editorCopyBuffer.rotation.y_, 1e-3f);

    // A copy without a picked unit leaves the buffer alone.
    ClickAt(IntVector2(60, 700));
    HoldKey(SDLK_LCTRL);
    PressKey(SDLK_c);
    ReleaseKey(SDLK_LCTRL);
    EXPECT_EQ("enemy03", editorCopyBuffer.id);
}
