/*
 * Checks the scene base class on its own and the choice of application mode from the command line.
 * The scene tests build a SceneBase directly on a bare Context, without starting the application,
 * and look at its defaults, its world scene and what ResetUnits clears or keeps. The mode test
 * runs a table of argument lists through AppModeFromArguments.
 */
#include "app/AppMode.h"
#include "battle/SceneBase.h"
#include "battle/Unit.h"

#include "engine/core/Context.h"
#include "engine/input/InputEvents.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

using namespace Urho3D;

namespace
{

// GoogleTest builds a new fixture for each test, so no test sees subsystems or objects that
// another left in its Context.
class SceneBaseTest : public ::testing::Test
{
protected:
    SharedPtr<Context> context{new Context()};
};

}

// A scene that overrides nothing: nothing to show, every event ignored, every key left to the
// application's own key commands.
TEST_F(SceneBaseTest, DefaultsShowNothingAndConsumeNoKey)
{
    SceneBase scene(context);
    EXPECT_TRUE(scene.CreateScene());
    EXPECT_EQ(nullptr, scene.GetWorldScene());
    EXPECT_EQ(nullptr, scene.GetCameraNode());

    VariantMap eventData;
    // The cast keeps the braced list to one element type, without which the loop's list type can't
    // be deduced.
    for (int key : {KEY_ESCAPE, KEY_F1, KEY_SELECT, static_cast<int>('5'), KEY_A})
    {
        eventData[KeyDown::P_KEY] = key;
        EXPECT_FALSE(scene.OnKeyDown(E_KEYDOWN, eventData)) << key;
        EXPECT_FALSE(scene.OnKeyUp(E_KEYUP, eventData)) << key;
    }

    EXPECT_EQ(0.0f, scene.yaw);
    EXPECT_EQ(0.0f, scene.pitch);
    EXPECT_EQ(Color(0.25f, 0.25f, 0.25f, 1.0f), scene.ambientColor);
    EXPECT_EQ(Color(0.5f, 0.5f, 0.5f, 1.0f), scene.fogColor);
    EXPECT_EQ(100.0f, scene.fogStart);
    EXPECT_EQ(100.0f, scene.fogEnd);
    EXPECT_EQ(0, scene.sceneMouseMode);
    EXPECT_EQ(3, scene.lives);
    EXPECT_EQ(nullptr, scene.player);
    EXPECT_EQ(nullptr, scene.playerFlame);
    EXPECT_EQ(0, scene.units.score);
    // Set from the start, even though the score is still 0.
    EXPECT_TRUE(scene.units.scoreChanged);
    EXPECT_TRUE(scene.effects.Empty());
}

TEST_F(SceneBaseTest, WorldSceneIsTheHeldScene)
{
    SceneBase scene(context);
    scene.scene = std::make_shared<Scene>(context);
    EXPECT_EQ(scene.scene.get(), scene.GetWorldScene());
}

TEST_F(SceneBaseTest, ResetUnitsDeletesUnitsAndPlayerAndKeepsTheRest)
{
    SceneBase scene(context);
    // Called twice with no units, no player and no engine scene yet: resetting an empty scene has
    // to do no harm.
    scene.ResetUnits();
    scene.ResetUnits();
    EXPECT_EQ(nullptr, scene.player);

    scene.scene = std::make_shared<Scene>(context);
    auto makeUnit = [&](const char* name) {
        auto unit = std::make_unique<Unit>(context, "ship01");
        unit->SetDetachedNode(scene.scene->CreateChild(name));
        return unit;
    };
    auto unit = makeUnit("enemy");
    // Taken before the unit is moved into the container, because the local pointer is empty
    // afterwards.
    Node* unitNode = unit->GetNode();
    ASSERT_TRUE(scene.units.Add(std::move(unit)));
    scene.player = makeUnit("player");
    Node* playerNode = scene.player->GetNode();
    // The player was never passed to Add, yet the lookup by node has to find it too.
    ASSERT_NE(nullptr, scene.units.Find(playerNode));
    scene.lives = 1;
    scene.units.score = 70;
    // A node in the same engine scene that belongs to no unit. It shows that the reset removes the
    // units' nodes one by one and doesn't clear the whole scene.
    Node* lightNode = scene.scene->CreateChild("DirectionalLight");
    scene.lightNodes.push_back(lightNode);

    scene.ResetUnits();

    EXPECT_EQ(nullptr, scene.player);
    EXPECT_TRUE(scene.units.unitVector.empty());
    EXPECT_TRUE(scene.effects.Empty());
    // The pointers are only compared: their nodes went with the units.
    EXPECT_EQ(nullptr, scene.units.Find(unitNode));
    // The lookup must forget the player's node as well, or it would go on leading to a deleted
    // unit.
    EXPECT_EQ(nullptr, scene.units.Find(playerNode));
    EXPECT_EQ(nullptr, scene.scene->GetChild("enemy"));
    EXPECT_EQ(nullptr, scene.scene->GetChild("player"));
    // The lives, the score, the lights and the engine scene are not the units' to take along.
    EXPECT_EQ(1, scene.lives);
    EXPECT_EQ(70, scene.units.score);
    ASSERT_EQ(1u, scene.lightNodes.size());
    EXPECT_EQ(lightNode, scene.scene->GetChild("DirectionalLight"));
}

// The word has to match in full, in lower case and in first place. So "editor" followed by options
// chooses the editor, while "Editor", "editor2", " editor" and "-w" before "editor" all give the
// battle.
TEST(AppModeFromArguments, OnlyAnExactFirstEditorChoosesTheEditor)
{
    const struct
    {
        StringVector arguments;
        AppMode mode;
    } cases[] = {
        {{}, AppModeBattle},
        {{"editor"}, AppModeEditor},
        {{"editor", "-w", "-x", "800"}, AppModeEditor},
        {{"Editor"}, AppModeBattle},
        {{"EDITOR"}, AppModeBattle},
        {{"editor2"}, AppModeBattle},
        {{"editorial"}, AppModeBattle},
        {{" editor"}, AppModeBattle},
        {{""}, AppModeBattle},
        {{"-w", "editor"}, AppModeBattle},
        {{"battle", "editor"}, AppModeBattle},
    };
    // The bar between the arguments shows in a failure message where one ends and the next begins,
    // as in "-w|editor".
    for (const auto& c : cases)
        EXPECT_EQ(c.mode, AppModeFromArguments(c.arguments)) << String::Join(c.arguments, "|").CString();
}
