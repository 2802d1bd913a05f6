/*
 * Runs the scene editor without a window, in states where most of its objects do not exist. One
 * test builds the program but never starts it, and another starts it in editor mode with the
 * layouts out of reach, then sends it input events that must have no effect. The remaining tests
 * check the panel's static helpers for event numbers, field text and file names. Program, context
 * and global pointer are taken down in that order.
 */
#include "app/Brimlok.h"
#include "app/GameSettings.h"
#include "definitions/DeviceDefs.h"
#include "definitions/ShipDefs.h"
#include "editor/EditorCopyBuffer.h"
#include "editor/EditorPanel.h"
#include "editor/SceneEditor.h"

#include "engine/core/Context.h"
#include "engine/engine/EngineDefs.h"
#include "engine/input/InputEvents.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIEvents.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Urho3D;

namespace
{

/// The program without a window whose resources lack the editor's layouts.
class NoLayoutApp : public Brimlok
{
public:
    using Brimlok::Brimlok;

    // The base Setup runs first so that the values below replace its own.
    void Setup() override
    {
        Brimlok::Setup();
        engineParameters_[EP_HEADLESS] = true;
        engineParameters_[EP_SOUND] = false;
        engineParameters_[EP_LOG_NAME] = "";
        engineParameters_[EP_LOG_QUIET] = true;
        engineParameters_[EP_RESOURCE_PREFIX_PATHS] = String(BIN_DIR) + "/";
        // With CoreData as the sole resource path, the engine's basic resources load but the
        // editor's layouts are not found.
        engineParameters_[EP_RESOURCE_PATHS] = "CoreData";
    }
};

// These globals outlive the program object, so each test that creates one clears them first.
void ResetGlobals()
{
    gameSettings = GameSettings();
    deviceCatalog.clear();
    shipCatalog.clear();
    mapList.clear();
    editorCopyBuffer = EditorCopyBuffer();
}

}

TEST(SceneEditorTest, BattleModeConstructsTheEditorWithoutEngineObjects)
{
    ResetGlobals();
    // The context is held outside the inner block, so the program is released at the closing brace
    // while its context still exists.
    SharedPtr<Context> context(new Context());
    {
        SharedPtr<Brimlok> app(new Brimlok(context));
        const SceneEditor& editor = app->editorScene;
        EXPECT_EQ(nullptr, editor.scene.get());
        EXPECT_EQ(nullptr, editor.cameraNode);
        EXPECT_EQ(nullptr, editor.skyNode);
        EXPECT_EQ(nullptr, editor.selectedNode);
        EXPECT_EQ(nullptr, editor.previewNode);
        EXPECT_EQ(nullptr, editor.mapData.get());
        EXPECT_EQ(nullptr, editor.editorWindow.Get());
        EXPECT_EQ(nullptr, editor.materialWindow.Get());
        EXPECT_EQ(nullptr, editor.fileSelector.Get());
        EXPECT_EQ(nullptr, editor.selectorOkButton);
        EXPECT_TRUE(editor.modelPath.empty() && editor.materialName.empty() && editor.browsePurpose.empty());
        EXPECT_FALSE(editor.uiClickActive);
        EXPECT_FALSE(editor.snap);
        EXPECT_FLOAT_EQ(1.0f, editor.snapStep);
        EXPECT_EQ(Vector3::ZERO, editor.dragPosition);
        EXPECT_EQ(nullptr, app->editorScene.GetCameraNode());
        EXPECT_EQ(nullptr, app->editorScene.GetWorldScene());
    }
    context.Reset();
    // The global pointer would otherwise still refer to the destroyed program.
    gApp = nullptr;

    const EditorCopyBuffer fresh;
    EXPECT_TRUE(fresh.id.empty());
    // A group of -1 marks a fresh buffer, since 0 could be a real group number.
    EXPECT_EQ(-1, fresh.group);
    EXPECT_EQ(Vector3::ONE, fresh.scale);
    EXPECT_EQ(Color::WHITE, fresh.color);
    EXPECT_EQ(0.0f, fresh.life);
}

TEST(SceneEditorTest, WithoutItsLayoutsTheEditorStopsEarlyAndIgnoresEverything)
{
    ResetGlobals();
    SharedPtr<Context> context(new Context());
    SharedPtr<NoLayoutApp> app(new NoLayoutApp(context));
    // The mode has to be set before startup, because startup decides from it which scene to
    // create.
    app->appMode = AppModeEditor;
    ASSERT_TRUE(app->RunStartup());
    SceneEditor& editor = app->editorScene;
    // Start's CreateScene stopped at the missing editor layout: the scene exists, the rest does not.
    ASSERT_NE(nullptr, editor.scene.get());
    EXPECT_EQ(nullptr, editor.editorWindow.Get());
    EXPECT_EQ(nullptr, editor.cameraNode);

    // From here on the handlers are called directly, with no camera, windows or map behind them;
    // the test passes if they return without touching those.
    editor.OnUpdate(0.5f);
    VariantMap key;
    for (int code : {KEY_KP_PLUS, KEY_DELETE, KEY_B, KEY_C, KEY_V})
    {
        key[KeyDown::P_KEY] = code;
        editor.OnKeyDown(E_KEYDOWN, key);
    }
    VariantMap mouse;
    mouse[MouseButtonDown::P_BUTTON] = MOUSEB_LEFT;
    editor.OnMouseButtonDown(E_MOUSEBUTTONDOWN, mouse);
    editor.OnMouseButtonUp(E_MOUSEBUTTONUP, mouse);
    VariantMap wheel;
    wheel[MouseWheel::P_WHEEL] = 1;
    editor.OnMouseWheel(E_MOUSEWHEEL, wheel);

    // The editor picks its command by the name of the clicked button, so bare buttons with these
    // names are enough to reach each one.
    for (const char* command : {"Apply", "Snap", "Rotate", "ColorUse", "Add", "Del", "MapSave", "MapLoad", "ModelBrowse",
             "MatBrowse", "DiffBrowse", "ModelClear", "MatCreate", "MatSave", "ApplyMat"})
    {
        SharedPtr<Button> button(new Button(context));
        button->SetName(command);
        VariantMap click;
        click[UIMouseClick::P_ELEMENT] = button.Get();
        editor.OnUIMouseClick(E_UIMOUSECLICK, click);
        // The flag is up between the click and its end event, even when the command itself could
        // do nothing.
        EXPECT_TRUE(editor.uiClickActive) << command;
        editor.OnUIMouseClickEnd(E_UIMOUSECLICKEND, click);
        EXPECT_FALSE(editor.uiClickActive) << command;
    }
    // Neither "Add" nor "MapLoad" may have left anything behind.
    EXPECT_TRUE(editor.units.unitVector.empty());
    EXPECT_EQ(nullptr, editor.mapData.get());

    // A click whose element is already gone counts as a click on nothing.
    VariantMap gone;
    {
        // The event holds the button weakly, so once this block drops the last strong reference
        // the stored element reads as null.
        SharedPtr<Button> button(new Button(context));
        button->SetName("MapSave");
        gone[UIMouseClick::P_ELEMENT] = button.Get();
    }
    // Raised by hand, so the check below shows that a click on nothing lowers it.
    editor.uiClickActive = true;
    editor.OnUIMouseClick(E_UIMOUSECLICK, gone);
    EXPECT_FALSE(editor.uiClickActive);

    // Shutdown needs the program alive, and the program needs its context, so they go in this
    // order.
    app->RunShutdown();
    app.Reset();
    context.Reset();
    gApp = nullptr;
    ResetGlobals();
}

TEST(SceneEditorTest, EventNumbersAreWholeNumbersOfNumericValuesOnly)
{
    // Fractions are cut toward zero, so -2.9 gives -2 and 7.99 gives 7. A number too large for an
    // int, such as 1e20, still counts as read but gives 0. Strings, booleans and empty values are
    // not converted, even when the string is "1".
    const struct
    {
        Variant value;
        bool read;
        int number;
    } cases[] = {
        {Variant(3), true, 3},
        {Variant(-2.9f), true, -2},
        {Variant(7.99), true, 7},
        {Variant(1e20), true, 0},
        {Variant(String("1")), false, 0},
        {Variant(true), false, 0},
        {Variant(), false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value.ToString().CString());
        int number = 0;
        EXPECT_EQ(c.read, EditorPanel::ReadEventNumber(c.value, number));
        EXPECT_EQ(c.number, number);
    }
}

TEST(SceneEditorTest, FieldNumbersReadTheLeadingFiniteNumber)
{
    // The words "nan" and "inf" are refused although standard float parsing accepts them, so no
    // field can put a non-finite value into the scene.
    const struct
    {
        const char* text;
        bool read;
        float value;
    } floats[] = {
        {"12.5 units", true, 12.5f},
        {"  -3", true, -3.0f},
        {"", false, 0.0f},
        {"abc", false, 0.0f},
        {"nan", false, 0.0f},
        {"inf", false, 0.0f},
        {"1e40", false, 0.0f},
    };
    for (const auto& c : floats)
    {
        SCOPED_TRACE(c.text);
        float value = 0.0f;
        EXPECT_EQ(c.read, EditorPanel::ReadFloat(c.text, value));
        EXPECT_EQ(c.value, value);
    }
    // Starts away from 7 to show that the first read stores its result; the two refused reads then
    // have to leave that 7 alone.
    int whole = 5;
    EXPECT_TRUE(EditorPanel::ReadInt("7.9", whole));
    EXPECT_EQ(7, whole);
    EXPECT_FALSE(EditorPanel::ReadInt("99999999999", whole));
    EXPECT_FALSE(EditorPanel::ReadInt("", whole));
    EXPECT_EQ(7, whole);

    // Two dots matter only as a complete path part, so "a..b" and "..map" are ordinary names.
    for (const char* inside : {"map01", "sub/map01", "a..b", "..map", "./x"})
        EXPECT_TRUE(EditorPanel::StaysInsideFolder(inside)) << inside;
    // Any ".." part is refused, even in "a/..", which would lead back to the folder itself.
    for (const char* outside : {"..", "../map01", "sub/../../x", "a/.."})
        EXPECT_FALSE(EditorPanel::StaysInsideFolder(outside)) << outside;
}
