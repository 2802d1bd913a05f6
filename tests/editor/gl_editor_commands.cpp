/*
 * Works the editor's main panel by filling its fields and clicking its buttons, then checks the
 * units, lights, snap settings and map files that come out. Each test runs in a freshly started
 * editor from the fixture. Apply, the flag boxes and "Del" act on the picked unit, so a test first
 * adds a unit, clicks on it and asserts the pick. Results are read from the editor's own objects
 * as well as from the panel, because a command may correct a value and write it back. Map tests
 * use real files in the map folder and register them with the fixture, which removes them at
 * teardown.
 */
#include "editor_Fixture.h"

#include "definitions/MapData.h"

#include "engine/graphics/Light.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/StaticModel.h"

#include <fstream>
#include <sstream>

using namespace Urho3D;

namespace
{

// Must be in view of the starting camera, since Pick clicks on the pixel where the node's position
// shows. Its depth of -21 lies below the 0 that Apply allows, which is possible because AddUnit
// sets the node directly.
const Vector3 spot(5.0f, 0.0f, -21.0f);

// Reads in binary, so that two saves are compared byte for byte without newline conversion. A file
// that cannot be opened gives an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}

TEST_F(EditorTest, ApplyClampsThePanelValuesOntoThePickedUnit)
{
    Unit* unit = AddUnit("enemy02", spot);
    ASSERT_NE(nullptr, unit);
    Node* node = unit->GetNode();
    Pick(unit);
    // A missed click would leave nothing picked and every Apply below without a target, so the
    // test stops here.
    ASSERT_EQ(node, editor->selectedNode);

    // X is kept within -30 to 30 and Z within 0 to 3000, so 100 becomes 30 and -20 becomes 0.
    // Numbers are read from the front of the text: "1.5 up" gives 1.5, and the whole number Way
    // takes 7 from "7.9". Group stops at 32 and Team at 1.
    SetField("XPos", "100");
    SetField("YPos", "1.5 up");
    SetField("ZPos", "-20");
    SetField("Group", "40");
    SetField("Team", "3");
    SetField("Way", "7.9");
    SetField("Scale", "2 3 4");
    SetField("Color", "1 0 0");
    SetField("Life", "12.5 hp");
    ClickElement(editor->editorWindow, "Apply");
    EXPECT_EQ(Vector3(30.0f, 1.5f, 0.0f), node->GetPosition());
    // The panel shows the unit where it was kept on the map.
    EXPECT_EQ("30", FieldText("XPos"));
    EXPECT_EQ("0", FieldText("ZPos"));
    EXPECT_EQ("32", FieldText("Group"));
    EXPECT_EQ("1", FieldText("Team"));
    EXPECT_EQ(32, unit->group);
    EXPECT_EQ(1, unit->team);
    EXPECT_EQ(7, unit->way);
    EXPECT_EQ(Vector3(2.0f, 3.0f, 4.0f), node->GetScale());
    EXPECT_TRUE(unit->colorUse);
    // Three numbers are enough for a colour here; alpha becomes 1.
    EXPECT_EQ(Color(1.0f, 0.0f, 0.0f, 1.0f), unit->color);
    // The tint sits in the diffuse colour of the unit's material. The pointer is kept to show
    // later that emptying the colour does not swap the material.
    Material* tinted = node->GetComponent<StaticModel>()->GetMaterial(0);
    ASSERT_NE(nullptr, tinted);
    EXPECT_EQ(Color(1.0f, 0.0f, 0.0f, 1.0f), tinted->GetShaderParameter("MatDiffColor").GetColor());
    EXPECT_TRUE(unit->lifeUse);
    EXPECT_FLOAT_EQ(12.5f, unit->life);

    // Lower bounds; neutral scales keep the scale, an empty colour keeps the tint but drops the
    // flag, an empty life drops the life.
    SetField("XPos", "-45");
    SetField("ZPos", "-5");
    SetField("Group", "-7");
    SetField("Team", "-2");
    SetField("Scale", "1 1 1");
    SetField("Color", "");
    SetField("Life", "");
    ClickElement(editor->editorWindow, "Apply");
    EXPECT_EQ(Vector3(-30.0f, 1.5f, 0.0f), node->GetPosition());
    EXPECT_EQ(-1, unit->group);
    EXPECT_EQ(0, unit->team);
    EXPECT_EQ(Vector3(2.0f, 3.0f, 4.0f), node->GetScale());
    // Zero in all three axes is the other neutral scale, so 2 3 4 stays once more. The depth of
    // 3200 tries the upper bound and ends at 3000.
    SetField("Scale", "0 0 0");
    SetField("ZPos", "3200");
    ClickElement(editor->editorWindow, "Apply");
    EXPECT_EQ(Vector3(2.0f, 3.0f, 4.0f), node->GetScale());
    EXPECT_EQ(3000.0f, node->GetPosition().z_);
    EXPECT_FALSE(unit->colorUse);
    EXPECT_EQ(tinted, node->GetComponent<StaticModel>()->GetMaterial(0));
    EXPECT_FALSE(unit->lifeUse);

    // Fields that hold no number leave what they would set; the program goes on.
    SetField("XPos", "");
    SetField("YPos", "left");
    SetField("ZPos", "nan");
    SetField("Group", "");
    SetField("Team", "x");
    // Too large for a 32-bit integer, so it counts as no number and the way stays 7 instead of
    // being clamped or wrapped.
    SetField("Way", "99999999999");
    SetField("Life", "lots");
    ClickElement(editor->editorWindow, "Apply");
    EXPECT_EQ(Vector3(-30.0f, 1.5f, 3000.0f), node->GetPosition());
    EXPECT_EQ(-1, unit->group);
    EXPECT_EQ(0, unit->team);
    EXPECT_EQ(7, unit->way);
    // The life was dropped by the empty field earlier, and text without a number does not bring it
    // back.
    EXPECT_FALSE(unit->lifeUse);

    // Nothing picked: Apply does nothing.
    ClickAt(IntVector2(60, 700));
    // With no unit picked this 3 has no target, so x stays at the -30 of the earlier Apply.
    SetField("XPos", "3");
    ClickElement(editor->editorWindow, "Apply");
    EXPECT_EQ(-30.0f, node->GetPosition().x_);
}

TEST_F(EditorTest, SnapReadsTheBoxAndAStepOfAtLeastATenth)
{
    CheckBox* box = Box("Snap");
    // Each case holds the typed text, the step it must give and the text the field shows
    // afterwards. Empty text means a step of 1, and anything below 0.1 is raised to 0.1, negative
    // numbers included.
    const struct
    {
        const char* text;
        float step;
        const char* shown;
    } cases[] = {
        {"", 1.0f, "1"},
        {"2.5", 2.5f, "2.5"},
        {"0.05", 0.1f, "0.1"},
        {"-3", 0.1f, "0.1"},
        {"0.1", 0.1f, "0.1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // No case expects 7, so a command that failed to set the step would be noticed.
        editor->snapStep = 7.0f;
        // The box has to start unticked in each round, or the click would untick it and the step
        // would not be read.
        box->SetChecked(false);
        SetField("SnapValue", c.text);
        // A click on the box ticks it and runs the command.
        ClickAt(box->GetScreenPosition() + box->GetSize() / 2);
        EXPECT_TRUE(box->IsChecked());
        EXPECT_TRUE(editor->snap);
        EXPECT_FLOAT_EQ(c.step, editor->snapStep);
        EXPECT_EQ(c.shown, FieldText("SnapValue"));
    }

    // The "Use this step" button reads the step again without touching the box.
    SetField("SnapValue", "4");
    // The button shares the name "Snap" with the check box. ClickElement takes the last child of
    // that name, the button, while Box takes the first.
    ClickElement(editor->editorWindow, "Snap");
    EXPECT_TRUE(box->IsChecked());
    EXPECT_FLOAT_EQ(4.0f, editor->snapStep);

    // Text that is no number keeps the step and shows it.
    SetField("SnapValue", "fine");
    ClickElement(editor->editorWindow, "Snap");
    // Unlike the empty text in the table, which resets the step to 1, unreadable text keeps the 4.
    EXPECT_FLOAT_EQ(4.0f, editor->snapStep);
    EXPECT_EQ("4", FieldText("SnapValue"));

    // Unticked, the step is left alone.
    SetField("SnapValue", "9");
    ClickAt(box->GetScreenPosition() + box->GetSize() / 2);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_FALSE(editor->snap);
    EXPECT_FLOAT_EQ(4.0f, editor->snapStep);
    EXPECT_EQ("9", FieldText("SnapValue"));
}

TEST_F(EditorTest, RotateAndColorUseBoxesSetThePickedUnitsFlags)
{
    Unit* unit = AddUnit("enemy02", spot);
    ASSERT_NE(nullptr, unit);
    Pick(unit);
    ASSERT_EQ(unit->GetNode(), editor->selectedNode);
    // Remembered to show that ticking "ColorUse" alone does not give the unit another material.
    Material* before = unit->GetNode()->GetComponent<StaticModel>()->GetMaterial(0);

    CheckBox* rotate = Box("Rotate");
    ClickAt(rotate->GetScreenPosition() + rotate->GetSize() / 2);
    EXPECT_TRUE(unit->rotateUse);
    ClickAt(rotate->GetScreenPosition() + rotate->GetSize() / 2);
    EXPECT_FALSE(unit->rotateUse);

    CheckBox* colorUse = Box("ColorUse");
    ClickAt(colorUse->GetScreenPosition() + colorUse->GetSize() / 2);
    EXPECT_TRUE(unit->colorUse);
    // Ticking fills the field with opaque white as a starting colour, and unticking empties it
    // again.
    EXPECT_EQ("1 1 1 1", FieldText("Color"));
    // The tint waits for Apply.
    EXPECT_EQ(before, unit->GetNode()->GetComponent<StaticModel>()->GetMaterial(0));
    ClickAt(colorUse->GetScreenPosition() + colorUse->GetSize() / 2);
    EXPECT_FALSE(unit->colorUse);
    EXPECT_EQ("", FieldText("Color"));

    // "Del" removes the picked unit.
    ClickElement(editor->editorWindow, "Del");
    EXPECT_TRUE(editor->units.unitVector.empty());
    // The pick has to go together with the unit, or the next command would act on something
    // already deleted.
    EXPECT_EQ(nullptr, editor->selectedNode);
}

TEST_F(EditorTest, MapSaveAndMapLoadGiveBackUnitsAndLights)
{
    // Lights come into the editor only with a map; start from a file that has two.
    MapData lit;
    for (const Color& clr : {Color(1.0f, 0.9f, 0.8f, 1.0f), Color(0.5f, 0.5f, 1.0f, 1.0f)})
    {
        auto light = std::make_unique<MapLight>();
        light->pos = Vector3(0.0f, 50.0f, 0.0f);
        light->dir = Vector3(0.5f, -1.0f, 0.5f);
        light->clr = clr;
        // The type does not survive the editor: the light is loaded as directional whatever this
        // says, and the map saved below holds 0.
        light->type = 2;
        lit.lights.push_back(std::move(light));
    }
    ASSERT_TRUE(lit.Save(MapPath("editortest_lit")));
    ASSERT_NE(nullptr, editor->workLightNode);
    // The work light shines only while the map brings no lights of its own, so the load has to
    // switch it off.
    EXPECT_TRUE(editor->workLightNode->IsEnabled());
    SetField("MapName", "editortest_lit");
    ClickElement(editor->editorWindow, "MapLoad");
    ASSERT_EQ(2u, editor->lightNodes.size());
    EXPECT_FALSE(editor->workLightNode->IsEnabled());
    for (Node* node : editor->lightNodes)
    {
        auto* light = node->GetComponent<Light>();
        ASSERT_NE(nullptr, light);
        EXPECT_EQ(LIGHT_DIRECTIONAL, light->GetLightType());
        EXPECT_TRUE(light->GetCastShadows());
        EXPECT_EQ("DirectionalLight", node->GetName());
    }

    Unit* far = AddUnit("enemy02", Vector3(-4.5f, 0.0f, 300.25f));
    Unit* near = AddUnit("cannon01", Vector3(12.0f, 1.5f, 40.5f));
    ASSERT_TRUE(far && near);
    // These values are set on the unit and its node directly, so the round trip is tested without
    // the limits and parsing of Apply.
    far->group = 3;
    far->way = 2;
    far->rotateUse = true;
    far->GetNode()->SetRotation(Quaternion(0.0f, 90.0f, 0.0f));
    far->GetNode()->SetScale(Vector3(2.0f, 2.0f, 2.0f));
    far->colorUse = true;
    far->color = Color(1.0f, 0.5f, 0.0f, 1.0f);
    far->color2 = Color(0.0f, 1.0f, 0.0f, 1.0f);
    far->lifeUse = true;
    far->life = 25.0f;
    near->team = 1;

    SetField("MapName", "editortest_units");
    ClickElement(editor->editorWindow, "MapSave");
    const std::string path = MapPath("editortest_units");
    // Saved by depth; the list keeps that order.
    EXPECT_EQ(near, editor->units.unitVector[0].get());
    MapData saved;
    ASSERT_TRUE(saved.Load(path));
    ASSERT_EQ(2u, saved.objects.size());
    EXPECT_EQ("cannon01", saved.objects[0]->id);
    EXPECT_EQ("enemy02", saved.objects[1]->id);
    ASSERT_EQ(2u, saved.lights.size());
    EXPECT_EQ(Color(1.0f, 0.9f, 0.8f, 1.0f), saved.lights[0]->clr);
    EXPECT_EQ(Color(0.5f, 0.5f, 1.0f, 1.0f), saved.lights[1]->clr);
    EXPECT_EQ(0, saved.lights[0]->type);
    // The direction comes back with length 1: (0.5, -1, 0.5) is saved as about (0.41, -0.82,
    // 0.41).
    EXPECT_TRUE(saved.lights[0]->dir.Equals(Vector3(0.5f, -1.0f, 0.5f).Normalized()));

    // Load it back over a changed scene.
    AddUnit("enemy01", spot);
    // Picking the extra unit makes the load prove two things: units not in the file disappear, and
    // the pick is dropped with them.
    Pick(editor->units.unitVector.back().get());
    ASSERT_NE(nullptr, editor->selectedNode);
    ClickElement(editor->editorWindow, "MapLoad");
    EXPECT_EQ(nullptr, editor->selectedNode);
    ASSERT_EQ(2u, editor->units.unitVector.size());
    Unit* cannon = editor->units.unitVector[0].get();
    Unit* enemy = editor->units.unitVector[1].get();
    EXPECT_EQ("cannon01", cannon->id);
    EXPECT_EQ(Vector3(12.0f, 1.5f, 40.5f), cannon->GetNode()->GetPosition());
    // The team was 1 when the map was saved, so saving and loading does not carry it over for this
    // unit.
    EXPECT_EQ(0, cannon->team);
    EXPECT_FALSE(cannon->rotateUse);
    EXPECT_FALSE(cannon->colorUse);
    EXPECT_FALSE(cannon->lifeUse);
    EXPECT_EQ(-1, cannon->group);
    EXPECT_EQ("enemy02", enemy->id);
    EXPECT_EQ(Vector3(-4.5f, 0.0f, 300.25f), enemy->GetNode()->GetPosition());
    EXPECT_EQ(3, enemy->group);
    EXPECT_EQ(2, enemy->way);
    EXPECT_TRUE(enemy->rotateUse);
    EXPECT_TRUE(enemy->GetNode()->GetRotation().Equals(Quaternion(0.0f, 90.0f, 0.0f)));
    EXPECT_EQ(Vector3(2.0f, 2.0f, 2.0f), enemy->GetNode()->GetScale());
    EXPECT_TRUE(enemy->colorUse);
    EXPECT_EQ(Color(1.0f, 0.5f, 0.0f, 1.0f), enemy->color);
    EXPECT_EQ(Color(0.0f, 1.0f, 0.0f, 1.0f), enemy->color2);
    // Loading tints the material at once, whereas the "ColorUse" box leaves that to Apply.
    EXPECT_EQ(Color(1.0f, 0.5f, 0.0f, 1.0f),
        enemy->GetNode()->GetComponent<StaticModel>()->GetMaterial(0)->GetShaderParameter("MatDiffColor").GetColor());
    EXPECT_TRUE(enemy->lifeUse);
    EXPECT_FLOAT_EQ(25.0f, enemy->life);
    ASSERT_EQ(2u, editor->lightNodes.size());
    EXPECT_EQ(Color(1.0f, 0.9f, 0.8f, 1.0f), editor->lightNodes[0]->GetComponent<Light>()->GetColor());

    // Saving again without an edit writes the very same file: loading does not move the units.
    const std::string first = ReadText(path);
    ClickElement(editor->editorWindow, "MapSave");
    EXPECT_EQ(first, ReadText(path));
    // Further rounds let a small rounding error in positions, rotations or light directions add up
    // until it shows in the text.
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        ClickElement(editor->editorWindow, "MapLoad");
        ClickElement(editor->editorWindow, "MapSave");
    }
    EXPECT_EQ(first, ReadText(path));
}

TEST_F(EditorTest, MapLoadOfAMissingOrBrokenFileChangesNothing)
{
    Unit* unit = AddUnit("enemy02", spot);
    ASSERT_NE(nullptr, unit);
    Pick(unit);
    ASSERT_EQ(unit->GetNode(), editor->selectedNode);

    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the load. Its XML breaks off with two elements still open.
    std::ofstream(MapPath("editortest_broken")) << "<objects><object><id>x</id>";
    for (const char* name : {"editortest_missing", "editortest_broken", "", "../map/editortest_missing"})
    {
        SCOPED_TRACE(name);
        SetField("MapName", name);
        ClickElement(editor->editorWindow, "MapLoad");
        ASSERT_EQ(1u, editor->units.unitVector.size());
        // The same pointer shows that the unit was left in place, not removed and built again.
        EXPECT_EQ(unit, editor->units.unitVector[0].get());
        EXPECT_EQ(unit->GetNode(), editor->selectedNode);
        EXPECT_TRUE(editor->lightNodes.empty());
    }
}

TEST_F(EditorTest, MapSaveWithoutANameStillSortsByDepth)
{
    // Depths 30, 10 and 20 must end as b, c, a. That is neither the order of adding nor its
    // reverse, so only a real sort passes.
    Unit* a = AddUnit("enemy02", Vector3(0.0f, 0.0f, 30.0f));
    Unit* b = AddUnit("enemy02", Vector3(0.0f, 0.0f, 10.0f));
    Unit* c = AddUnit("enemy02", Vector3(0.0f, 0.0f, 20.0f));
    ASSERT_TRUE(a && b && c);
    SetField("MapName", "");
    ClickElement(editor->editorWindow, "MapSave");
    EXPECT_EQ(b, editor->units.unitVector[0].get());
    EXPECT_EQ(c, editor->units.unitVector[1].get());
    EXPECT_EQ(a, editor->units.unitVector[2].get());
    // Without a name the units are sorted, but no map data is kept.
    EXPECT_EQ(nullptr, editor->mapData.get());

    // A name that leads out of the map folder writes nothing there.
    SetField("MapName", "../editortest_outside");
    ClickElement(editor->editorWindow, "MapSave");
    EXPECT_FALSE(std::filesystem::exists("Data/Game/editortest_outside.xml"));
    // Registered even though no file is expected: a failed check above does not end the test, and
    // removing a file that is not there does no harm.
    createdFiles.push_back("Data/Game/editortest_outside.xml");
}
