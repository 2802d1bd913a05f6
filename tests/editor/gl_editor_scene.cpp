/*
 * Checks the editor scene as it stands after it is built, then how it reacts to the keyboard. The
 * first tests read the camera, sky, windows, widgets and object list without sending input. The
 * later ones fly the camera and use the editor's shortcut keys, both with and without a text field
 * in focus, since focus decides whether a key goes to the field or to the editor. Key events are
 * pushed first and take effect when a frame runs, so the frame times passed to Frame set how far
 * the camera moves.
 */
#include "editor_Fixture.h"

#include "engine/graphics/Skybox.h"
#include "engine/ui/Button.h"
#include "engine/ui/FileSelector.h"
#include "engine/ui/Window.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Urho3D;

TEST_F(EditorTest, CreateSceneBuildsTheWindowsSkyAndCamera)
{
    EXPECT_EQ(editor->scene.get(), app->viewportScene);
    EXPECT_EQ(editor->cameraNode, app->viewportCameraNode);
    EXPECT_EQ(editor->cameraNode, editor->GetCameraNode());
    EXPECT_EQ(Vector3(5.0f, 50.0f, -30.0f), editor->cameraNode->GetPosition());
    // The pitch is kept as a number beside the node's rotation, so both are checked to agree at 80
    // degrees.
    EXPECT_FLOAT_EQ(80.0f, editor->pitch);
    EXPECT_TRUE(editor->cameraNode->GetRotation().Equals(Quaternion(80.0f, 0.0f, 0.0f)));
    EXPECT_FLOAT_EQ(300.0f, editor->cameraNode->GetComponent<Camera>()->GetFarClip());
    ASSERT_NE(nullptr, editor->skyNode);
    EXPECT_EQ(Vector3(1500.0f, 1500.0f, 1500.0f), editor->skyNode->GetScale());
    EXPECT_NE(nullptr, editor->skyNode->GetComponent<Skybox>()->GetModel());

    EXPECT_TRUE(editor->editorWindow->IsVisible());
    EXPECT_EQ(ui->GetRoot(), editor->editorWindow->GetParent());
    EXPECT_FALSE(editor->materialWindow->IsVisible());
    EXPECT_EQ(ui->GetRoot(), editor->materialWindow->GetParent());
    EXPECT_FALSE(editor->fileSelector->GetWindow()->IsVisible());
    EXPECT_EQ(static_cast<UIElement*>(editor->fileSelector->GetOKButton()), editor->selectorOkButton);
    EXPECT_EQ(static_cast<UIElement*>(editor->fileSelector->GetCancelButton()), editor->selectorCancelButton);
    EXPECT_EQ(static_cast<UIElement*>(editor->fileSelector->GetCloseButton()), editor->selectorCloseButton);
    EXPECT_EQ("", FieldText("MapName"));
    EXPECT_TRUE(editor->units.unitVector.empty());
    EXPECT_EQ(nullptr, editor->mapData.get());
    EXPECT_EQ(nullptr, editor->selectedNode);
    EXPECT_EQ(nullptr, editor->previewNode);
}

TEST_F(EditorTest, LayoutsHoldEveryFieldAsADirectChildWithItsWidget)
{
    // GetChild without a recursive flag looks at direct children, so a field nested deeper would
    // give null. The cast also gives null for a widget of the wrong type, and the name is printed
    // to tell which one failed.
    for (const char* name : {"MapName", "UnitName", "Group", "Team", "Way", "XPos", "YPos", "ZPos", "Scale", "Color",
             "Life", "SnapValue"})
        EXPECT_NE(nullptr, dynamic_cast<LineEdit*>(editor->editorWindow->GetChild(String(name)))) << name;
    for (const char* name : {"Rotate", "ColorUse", "Snap"})
        EXPECT_NE(nullptr, dynamic_cast<CheckBox*>(editor->editorWindow->GetChild(String(name)))) << name;
    EXPECT_NE(nullptr, ObjectList());
    for (const char* name : {"TechName", "MatDiffColor", "MatSpecColor", "MatEmissiveColor", "UOffset", "VOffset",
             "MatName", "MatDiff", "MatNorm", "MatSpec", "MatEmis"})
        EXPECT_NE(nullptr, dynamic_cast<LineEdit*>(editor->materialWindow->GetChild(String(name)))) << name;
    for (const char* name : {"Apply", "Snap", "Rotate", "ColorUse", "Add", "Del", "MapSave", "MapLoad", "Exit"})
        EXPECT_NE(nullptr, FindButton(editor->editorWindow, name)) << name;
    for (const char* name : {"ModelBrowse", "MatBrowse", "DiffBrowse", "ModelClear", "MatCreate", "MatSave", "ApplyMat"})
        EXPECT_NE(nullptr, FindButton(editor->materialWindow, name)) << name;

    // Both windows fit a 1024 x 768 screen side by side.
    const IntRect screen(0, 0, 1024, 768);
    for (UIElement* window : {editor->editorWindow.Get(), editor->materialWindow.Get()})
    {
        const IntVector2 topLeft = window->GetScreenPosition();
        const IntVector2 bottomRight = topLeft + window->GetSize();
        EXPECT_GE(topLeft.x_, 0);
        EXPECT_GE(topLeft.y_, 0);
        EXPECT_LE(bottomRight.x_, screen.right_);
        EXPECT_LE(bottomRight.y_, screen.bottom_);
        for (const auto& child : window->GetChildren())
        {
            // A child's position is relative to its window, so it is measured against the window's
            // size and not the screen's.
            EXPECT_LE(child->GetPosition().x_ + child->GetWidth(), window->GetWidth()) << child->GetName().CString();
            EXPECT_LE(child->GetPosition().y_ + child->GetHeight(), window->GetHeight()) << child->GetName().CString();
        }
    }
    // The material window lies to the left, and its right edge may touch the editor window but not
    // pass it.
    EXPECT_LE(editor->materialWindow->GetScreenPosition().x_ + editor->materialWindow->GetWidth(),
        editor->editorWindow->GetScreenPosition().x_);
}

TEST_F(EditorTest, ObjectListLeavesOutShotsAndDebris)
{
    // Built from the same definitions the program has loaded and in their order, so the comparison
    // below also fails if the list is sorted differently.
    std::vector<std::string> expected;
    for (const auto& def : app->objectDefs)
    {
        if (def->type != "ammo" && def->type != "trace")
            expected.push_back(def->id);
    }
    // Two empty lists would compare equal, so there must be something to list.
    ASSERT_FALSE(expected.empty());
    std::vector<std::string> listed;
    for (UIElement* item : ObjectList()->GetItems())
    {
        auto* text = dynamic_cast<Text*>(item);
        ASSERT_NE(nullptr, text);
        EXPECT_EQ("ConsoleText", text->GetAppliedStyle());
        listed.push_back(text->GetText().Std());
    }
    EXPECT_EQ(expected, listed);
    // These ids are looked up by name, apart from the type filter above, so one of them with
    // another type would still be noticed.
    for (const char* shot : {"shot01", "eshot01", "trace01", "expl01"})
        EXPECT_EQ(listed.end(), std::find(listed.begin(), listed.end(), shot)) << shot;
}

TEST_F(EditorTest, CameraFliesAlongTheMapWithTheKeys)
{
    Node* camera = editor->cameraNode;
    const Vector3 home(5.0f, 50.0f, -30.0f);
    // dz is the distance flown in one second: 20 units, five times that with Shift, and nothing
    // when both directions are held.
    const struct
    {
        std::vector<SDL_Keycode> held;
        float dz;
    } cases[] = {
        {{SDLK_w}, 20.0f},
        {{SDLK_s}, -20.0f},
        {{SDLK_LSHIFT, SDLK_w}, 100.0f},
        {{SDLK_w, SDLK_s}, 0.0f},
        {{SDLK_LSHIFT, SDLK_s}, -100.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "keys " << c.held.size() << " dz " << c.dz);
        camera->SetPosition(home);
        for (SDL_Keycode key : c.held)
            PushKey(SDL_KEYDOWN, key);
        // Two half-second frames test that a held key counts in both, not just in the frame where
        // it went down: 10 + 10 = 20.
        Frame(0.5f);
        Frame(0.5f);
        EXPECT_NEAR(home.z_ + c.dz, camera->GetPosition().z_, 0.001f);
        EXPECT_EQ(home.x_, camera->GetPosition().x_);
        EXPECT_EQ(home.y_, camera->GetPosition().y_);
        for (SDL_Keycode key : c.held)
            PushKey(SDL_KEYUP, key);
        // A frame of zero length takes in the key releases without moving the camera, so no key
        // stays down for the next case.
        Frame(0.0f);
    }

    // Home puts it back whatever else is held.
    camera->SetPosition(Vector3(5.0f, 50.0f, 400.0f));
    // Held W alone would add 10 units in this half second, so an exact match with home shows that
    // Home wins.
    PushKey(SDL_KEYDOWN, SDLK_w);
    PushKey(SDL_KEYDOWN, SDLK_HOME);
    Frame(0.5f);
    EXPECT_EQ(home, camera->GetPosition());
    PushKey(SDL_KEYUP, SDLK_w);
    PushKey(SDL_KEYUP, SDLK_HOME);
    Frame(0.0f);
    EXPECT_TRUE(camera->GetRotation().Equals(Quaternion(80.0f, 0.0f, 0.0f)));
}

TEST_F(EditorTest, TypingIntoAFieldNeitherFliesNorUsesEditorKeys)
{
    LineEdit* name = Field(editor->editorWindow, "MapName");
    // Clicking the middle of the field gives it the focus, which the rest of the test depends on.
    ClickAt(name->GetScreenPosition() + name->GetSize() / 2);
    ASSERT_EQ(name, ui->GetFocusElement());

    PushKey(SDL_KEYDOWN, SDLK_w);
    // SDL reports a typed character as a text event besides the key event, so both are pushed: the
    // key could fly the camera, the text fills the field.
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "w");
    Push(text);
    // Long enough for W to move the camera by 10 units if the key got past the field.
    Frame(0.5f);
    PushKey(SDL_KEYUP, SDLK_w);
    Frame(0.5f);
    EXPECT_EQ(Vector3(5.0f, 50.0f, -30.0f), editor->cameraNode->GetPosition());
    EXPECT_EQ("w", name->GetText().Std());

    // Ctrl+B belongs to the field too.
    HoldKey(SDLK_LCTRL);
    PressKey(SDLK_b);
    ReleaseKey(SDLK_LCTRL);
    EXPECT_FALSE(editor->materialWindow->IsVisible());

    // While a field is edited Escape is not the editor's: it goes on to the base keys, which end the program.
    PressKey(SDLK_ESCAPE);
    EXPECT_EQ(nullptr, ui->GetFocusElement());
    EXPECT_TRUE(app->GetEngine()->IsExiting());
}

TEST_F(EditorTest, EscapeIsConsumedAndCtrlBTogglesTheMaterialWindow)
{
    // No field has the focus here, so the editor takes Escape itself and the program goes on
    // running, unlike in the test above.
    PressKey(SDLK_ESCAPE);
    EXPECT_FALSE(app->GetEngine()->IsExiting());

    HoldKey(SDLK_LCTRL);
    PressKey(SDLK_b);
    EXPECT_TRUE(editor->materialWindow->IsVisible());
    PressKey(SDLK_b);
    EXPECT_FALSE(editor->materialWindow->IsVisible());
    ReleaseKey(SDLK_LCTRL);
    // With Ctrl released, B alone must leave the window hidden.
    PressKey(SDLK_b);
    EXPECT_FALSE(editor->materialWindow->IsVisible());
}
