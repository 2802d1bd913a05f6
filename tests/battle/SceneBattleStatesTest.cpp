/*
 * Checks what the scene builds in CreateScene and how keys, joystick, mouse clicks and menu
 * choices move it between intro, menu, play and end dialog. A new scene has no world until
 * CreateScene runs, and that call gives up partway when the HUD lacks a needed element. SetState
 * switches the screens and does the work of entering or leaving a state, while some tests write
 * gameState directly to try one input without that work. Choosing a ship loads a map and builds
 * the player, and going back to the menu keeps both for "Continue".
 */
#include "BattleFixture.h"

#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Window.h"

#include <cmath>

using namespace Urho3D;

namespace
{

// A missing element counts as hidden, so a check for false also passes when the element does not
// exist; a check for true proves both.
bool Visible(UIElement* element)
{
    return element && element->IsVisible();
}

}

TEST_F(BattleTest, CreateSceneBuildsScreensBarsAndWorld)
{
    SceneBattle& scene = Scene();
    // The global already points at the scene before CreateScene, while the world and camera are
    // still null.
    EXPECT_EQ(&scene, gBattleScene);
    EXPECT_EQ(nullptr, scene.GetWorldScene());
    EXPECT_EQ(nullptr, scene.GetCameraNode());
    ASSERT_TRUE(scene.CreateScene());

    ASSERT_NE(nullptr, scene.GetWorldScene());
    // The battle lives in the world member, which is also what GetWorldScene hands out; the member
    // named scene stays empty.
    EXPECT_EQ(nullptr, scene.scene.get());
    auto* physics = scene.world->GetComponent<PhysicsWorld>();
    ASSERT_NE(nullptr, physics);
    // A physics world in Urho3D starts with downward gravity, so it has to be set to zero or
    // moving bodies would be pulled off the plane of play.
    EXPECT_EQ(Vector3::ZERO, physics->GetGravity());
    ASSERT_NE(nullptr, scene.GetCameraNode());
    EXPECT_EQ("Camera", scene.cameraNode->GetName());
    EXPECT_FLOAT_EQ(300.0f, scene.cameraNode->GetComponent<Camera>()->GetFarClip());
    ASSERT_NE(nullptr, scene.skyNode);
    EXPECT_EQ(Vector3(1500.0f, 1500.0f, 1500.0f), scene.skyNode->GetScale());
    EXPECT_NE(nullptr, scene.musicSource);
    EXPECT_NE(nullptr, scene.effectSource);
    EXPECT_NE(nullptr, scene.explosionSource);

    // State 0 shows the intro alone; the end dialog and intro fill the window.
    EXPECT_EQ(GameStateIntro, scene.gameState);
    EXPECT_TRUE(Visible(scene.introWindow));
    EXPECT_FALSE(Visible(scene.menuLayout));
    EXPECT_FALSE(Visible(scene.hudLayout));
    EXPECT_FALSE(Visible(scene.endLayout));
    EXPECT_EQ(IntVector2(1024, 768), scene.introWindow->GetSize());
    EXPECT_EQ(IntVector2(1024, 768), scene.endLayout->GetSize());
    EXPECT_EQ("3", TextOf(scene.hudLayout, "Lives"));

    struct BarCase
    {
        SharedPtr<UIElement> bar;
        const char* name;
        Color color;
        IntVector2 position;
        IntVector2 size;
    };
    // Ammo and battery share one place on the screen, and ammo starts with no height. The life bar
    // starts at 300, the full height a bar may have.
    const BarCase bars[] = {
        {scene.lifeBar, "life", Color(0, 1, 0, 0.8f), IntVector2(180, 64), IntVector2(20, 300)},
        {scene.speedBar, "speed", Color(0.3f, 0, 0.3f, 0.8f), IntVector2(140, 64), IntVector2(20, 100)},
        {scene.ammoBar, "ammo", Color(0.3f, 0.3f, 0, 0.8f), IntVector2(100, 64), IntVector2(20, 0)},
        {scene.batteryBar, "battery", Color(0, 0.2f, 0.4f, 0.8f), IntVector2(100, 64), IntVector2(20, 100)},
    };
    for (const BarCase& c : bars)
    {
        ASSERT_NE(nullptr, c.bar) << c.name;
        EXPECT_NE(nullptr, dynamic_cast<Window*>(c.bar.Get())) << c.name;
        EXPECT_EQ(scene.hudLayout.Get(), c.bar->GetParent()) << c.name;
        EXPECT_EQ(c.name, c.bar->GetName()) << c.name;
        EXPECT_EQ(c.color, c.bar->GetColor()) << c.name;
        EXPECT_EQ(c.position, c.bar->GetPosition()) << c.name;
        EXPECT_EQ(c.size, c.bar->GetSize()) << c.name;
        EXPECT_EQ(IntVector2(40, 300), c.bar->GetMaxSize()) << c.name;
        EXPECT_EQ(10, c.bar->GetMinWidth()) << c.name;
        EXPECT_EQ(1, c.bar->GetPriority()) << c.name;
    }

    // The menu entries take the ship file's captions and icons; an entry no ship names stays as authored.
    EXPECT_EQ("Test Gunner", TextOf(scene.menuLayout->GetChild("gunner"), "Text"));
    EXPECT_EQ("UI/icons/gunner.png", TextureOf(scene.menuLayout->GetChild("gunner")->GetChild("Icon")));
    EXPECT_EQ("Laser ship", TextOf(scene.menuLayout->GetChild("lasership"), "Text"));
    EXPECT_EQ(scene.hudLayout->GetChild("Item"), scene.itemIcon.Get());
    EXPECT_EQ("UI/icons/repair.png", TextureOf(scene.itemIcon));
    EXPECT_EQ("UI/icons/repair.png", TextureOf(scene.hudLayout->GetChild("Health")));
    // GetChild gives null for a name that is not there, so these names are what ties the layout
    // files to the code; renaming one in a layout breaks the lookup.
    for (const char* name : {"Lives", "Item", "Health", "Ship", "Weapon", "Ammo", "Speed", "Score"})
        EXPECT_NE(nullptr, scene.hudLayout->GetChild(name)) << name;
    for (const char* name : {"LabelCaption", "gunner", "rocketship", "lasership", "Continue", "Exit"})
        EXPECT_NE(nullptr, scene.menuLayout->GetChild(name)) << name;
    for (const char* entry : {"gunner", "rocketship", "lasership"})
    {
        // The type matters as well as the name: an element of another class under the same name
        // gives null here.
        EXPECT_NE(nullptr, dynamic_cast<Sprite*>(scene.menuLayout->GetChild(entry)->GetChild("Icon"))) << entry;
        EXPECT_NE(nullptr, dynamic_cast<Text*>(scene.menuLayout->GetChild(entry)->GetChild("Text"))) << entry;
    }
    EXPECT_NE(nullptr, scene.endLayout->GetChild("Score"));
}

TEST_F(BattleTest, HudWithoutItemStopsTheBuild)
{
    auto* cache = app->GetSubsystem<ResourceCache>();
    // Priority 0 puts this folder ahead of the others, so its HUD layout is found first. It must
    // be added before CreateScene, which loads the layouts.
    cache->AddResourceDir(String(TEST_DATA_DIR) + "/battle/noitem", 0);
    SceneBattle& scene = Scene();
    EXPECT_FALSE(scene.CreateScene());
    EXPECT_NE(nullptr, scene.hudLayout);
    EXPECT_EQ(nullptr, scene.itemIcon);
    // The HUD is loaded but the camera, sky and sound sources are not there, so they are made
    // after the search for "Item". Code that runs in any state has to cope with their being null.
    EXPECT_EQ(nullptr, scene.GetCameraNode());
    EXPECT_EQ(nullptr, scene.skyNode);
    EXPECT_EQ(nullptr, scene.musicSource);
    // The incomplete scene still takes its states without a crash.
    EXPECT_TRUE(scene.ProcessKey(KEY_SPACE));
    Click("gunner");
    scene.OnUpdate(0.02f);
    EXPECT_EQ(GameStatePlaying, scene.gameState);
}

TEST_F(BattleTest, EngineParameterAsInt)
{
    VariantMap& parameters = Parameters();
    parameters["FloatValue"] = 1024.9f;
    parameters["DoubleValue"] = -3.7;
    parameters["TextValue"] = "800";
    parameters["IntValue"] = 768;
    // Fractions are cut off towards zero: 1024.9 gives 1024 and -3.7 gives -3, where rounding down
    // would give -4.
    EXPECT_EQ(1024, SceneBattle::GetEngineParameterInt("FloatValue"));
    EXPECT_EQ(-3, SceneBattle::GetEngineParameterInt("DoubleValue"));
    // Text is not parsed, even when it holds a number, and gives the same 0 as a missing
    // parameter; the caller cannot tell the two from a real 0.
    EXPECT_EQ(0, SceneBattle::GetEngineParameterInt("TextValue"));
    EXPECT_EQ(768, SceneBattle::GetEngineParameterInt("IntValue"));
    EXPECT_EQ(0, SceneBattle::GetEngineParameterInt("Missing"));
    EXPECT_EQ("UI/icons/", SceneBattle::GetIconPath(""));
}

TEST_F(BattleTest, KeysMoveThroughTheStateTable)
{
    SceneBattle& scene = Scene();
    ASSERT_TRUE(scene.CreateScene());
    struct Case
    {
        int from;
        int key;
        bool consumed;
        int to;
    };
    const Case cases[] = {
        {GameStateIntro, KEY_ESCAPE, true, GameStateMenu},
        {GameStateIntro, KEY_F1, true, GameStateMenu},
        {GameStateIntro, KEY_F2, true, GameStateMenu},
        {GameStateMenu, KEY_ESCAPE, true, GameStateMenu},
        {GameStateMenu, KEY_F1, false, GameStateMenu},
        {GameStatePlaying, KEY_ESCAPE, true, GameStateMenu},
        {GameStatePlaying, KEY_A, false, GameStatePlaying},
        {GameStateEndDialog, KEY_ESCAPE, true, GameStateIntro},
        {GameStateEndDialog, KEY_SPACE, false, GameStateEndDialog},
    };
    for (const Case& c : cases)
    {
        // Written directly, so each row starts from its own state whatever the row before left,
        // and no screen change or map load comes with it.
        scene.gameState = c.from;
        VariantMap data;
        data[KeyDown::P_KEY] = c.key;
        EXPECT_EQ(c.consumed, scene.OnKeyDown(E_KEYDOWN, data)) << c.from << " " << c.key;
        EXPECT_EQ(c.to, scene.gameState) << c.from << " " << c.key;
        // A release never changes the state; only Escape in the menu reports false.
        const int before = scene.gameState;
        // The release is judged by the state the press led to. Escape in the intro has by now
        // opened the menu, so its release reports false just as it does for Escape pressed in the
        // menu.
        EXPECT_EQ(!(before == GameStateMenu && c.key == KEY_ESCAPE), scene.OnKeyUp(E_KEYUP, data));
        EXPECT_EQ(before, scene.gameState);
    }
}

TEST_F(BattleTest, JoystickButtonsAndAxes)
{
    SceneBattle& scene = Scene();
    ASSERT_TRUE(scene.CreateScene());
    struct Case
    {
        int from;
        Variant button;
        int to;
    };
    // Button 4 pauses play but does not leave the intro or the end dialog, where 5, 6.5 and 9 do.
    // A fractional number still works as a button, while the text "7" is not read as a number and
    // moves nothing. The menu does not react to button 5, since a choice has to be made there.
    const Case cases[] = {
        {GameStateIntro, 4, GameStateIntro},
        {GameStateIntro, 5, GameStateMenu},
        {GameStateIntro, 6.5f, GameStateMenu},
        {GameStateIntro, "7", GameStateIntro},
        {GameStateMenu, 5, GameStateMenu},
        {GameStatePlaying, 4, GameStateMenu},
        {GameStatePlaying, 5, GameStatePlaying},
        {GameStateEndDialog, 0, GameStateEndDialog},
        {GameStateEndDialog, 4, GameStateEndDialog},
        {GameStateEndDialog, 9, GameStateIntro},
    };
    for (const Case& c : cases)
    {
        scene.gameState = c.from;
        VariantMap data;
        data[JoystickButtonDown::P_BUTTON] = c.button;
        scene.OnJoystickButtonDown(E_JOYSTICKBUTTONDOWN, data);
        EXPECT_EQ(c.to, scene.gameState) << c.from << " " << c.button.ToString().CString();
    }

    // Axis 0 is taken as it comes, and axis 1 with its sign turned, 0.25 to -0.25, because a stick
    // reports down as positive while the ship's z grows upwards. Axis 2 must be ignored: its value
    // of 1 would show up in one of the two checks. Double and float positions are both accepted.
    VariantMap axis;
    axis[JoystickAxisMove::P_AXIS] = 0;
    axis[JoystickAxisMove::P_POSITION] = 0.5;
    scene.OnJoystickAxisMove(E_JOYSTICKAXISMOVE, axis);
    axis[JoystickAxisMove::P_AXIS] = 1;
    axis[JoystickAxisMove::P_POSITION] = 0.25f;
    scene.OnJoystickAxisMove(E_JOYSTICKAXISMOVE, axis);
    axis[JoystickAxisMove::P_AXIS] = 2;
    axis[JoystickAxisMove::P_POSITION] = 1;
    scene.OnJoystickAxisMove(E_JOYSTICKAXISMOVE, axis);
    EXPECT_FLOAT_EQ(0.5f, scene.joystickX);
    EXPECT_FLOAT_EQ(-0.25f, scene.joystickY);
}

TEST_F(BattleTest, ChoosingAShipStartsTheFirstMap)
{
    // The second entry gives a wrong reload on "Continue" something to load, which would show in
    // the map index.
    mapList = {"lights.xml", "lights.xml"};
    SceneBattle& scene = Scene();
    ASSERT_TRUE(scene.CreateScene());
    EXPECT_TRUE(scene.ProcessKey(KEY_SPACE));
    EXPECT_EQ(GameStateMenu, scene.gameState);
    EXPECT_TRUE(cursor->IsVisible());
    for (const char* name : {"LabelCaption", "gunner", "rocketship", "lasership"})
        EXPECT_TRUE(Visible(scene.menuLayout->GetChild(name))) << name;
    // No ship is in play yet, so there is nothing to go on with.
    EXPECT_FALSE(Visible(scene.menuLayout->GetChild("Continue")));

    Click("gunner");
    EXPECT_EQ(GameStatePlaying, scene.gameState);
    EXPECT_EQ("gunner", scene.chosenShip);
    EXPECT_FALSE(cursor->IsVisible());
    EXPECT_TRUE(Visible(scene.hudLayout));
    EXPECT_FALSE(Visible(scene.menuLayout));
    EXPECT_EQ((std::vector<std::string>{"repair", "gun2", "battery"}), scene.items);
    EXPECT_EQ(0u, scene.itemIndex);
    EXPECT_EQ(1u, scene.mapIndex);
    ASSERT_NE(nullptr, scene.mapData);

    // Each map light becomes a shadowed directional light of full alpha.
    ASSERT_EQ(2u, scene.lightNodes.size());
    auto* light = scene.lightNodes[0]->GetComponent<Light>();
    ASSERT_NE(nullptr, light);
    EXPECT_EQ("DirectionalLight", scene.lightNodes[0]->GetName());
    EXPECT_EQ(LIGHT_DIRECTIONAL, light->GetLightType());
    EXPECT_TRUE(light->GetCastShadows());
    EXPECT_EQ(Color(1.0f, 0.9f, 0.8f, 1.0f), light->GetColor());
    EXPECT_FLOAT_EQ(0.00025f, light->GetShadowBias().constantBias_);
    EXPECT_FLOAT_EQ(200.0f, light->GetShadowCascade().splits_[2]);
    EXPECT_EQ(Vector3(0, 50, 0), scene.lightNodes[0]->GetPosition());

    ASSERT_NE(nullptr, scene.player);
    EXPECT_EQ("ship01", scene.player->id);
    EXPECT_EQ("hero01", scene.player->label);
    EXPECT_EQ(TeamPlayer, scene.player->team);
    // With auto fire on, the ship would shoot without the fire key being held.
    EXPECT_FALSE(scene.player->autoFire);
    EXPECT_EQ(Vector3(0, 0, 1), scene.player->velocity);
    ASSERT_NE(nullptr, scene.playerFlame);
    EXPECT_EQ("flameback", scene.playerFlame->GetName());
    EXPECT_EQ("UI/icons/gunner.png", TextureOf(scene.hudLayout->GetChild("Ship")));
    // The camera's place and pitch are set as the map starts; without a map the camera stays where
    // it was, as the next test checks.
    EXPECT_EQ(Vector3(5, 50, 0), scene.cameraNode->GetPosition());
    EXPECT_FLOAT_EQ(80.0f, scene.pitch);

    // Escape pauses: the menu offers only "Continue", which resumes without loading anything.
    scene.battleTime = 3.0f;
    // The addresses are kept to prove that the same objects come back. A reload would make a new
    // map and move the index to 2, and the battle time of 3 s would not survive a fresh start.
    Unit* ship = scene.player.get();
    MapData* map = scene.mapData.get();
    EXPECT_TRUE(scene.ProcessKey(KEY_ESCAPE));
    EXPECT_EQ(GameStateMenu, scene.gameState);
    for (const char* name : {"LabelCaption", "gunner", "rocketship", "lasership"})
        EXPECT_FALSE(Visible(scene.menuLayout->GetChild(name))) << name;
    EXPECT_TRUE(Visible(scene.menuLayout->GetChild("Continue")));
    Click("Continue");
    EXPECT_EQ(GameStatePlaying, scene.gameState);
    EXPECT_EQ(ship, scene.player.get());
    EXPECT_EQ(map, scene.mapData.get());
    EXPECT_EQ(1u, scene.mapIndex);
    EXPECT_EQ(2u, scene.lightNodes.size());
    EXPECT_FLOAT_EQ(3.0f, scene.battleTime);
}

TEST_F(BattleTest, UnknownShipAndEmptyMapList)
{
    SceneBattle& scene = Scene();
    ASSERT_TRUE(scene.CreateScene());
    scene.ProcessKey(KEY_SPACE);
    // Kept for comparison: the choice below finds neither a map nor a ship to build, yet play
    // still begins and must leave the camera alone.
    const Vector3 camera = scene.cameraNode->GetPosition();
    Click("lasership");
    EXPECT_EQ(GameStatePlaying, scene.gameState);
    EXPECT_TRUE(Visible(scene.hudLayout));
    EXPECT_EQ(nullptr, scene.mapData);
    EXPECT_EQ(nullptr, scene.player);
    EXPECT_EQ(camera, scene.cameraNode->GetPosition());
    EXPECT_TRUE(scene.items.empty());
    // With nothing to spawn the frame of play runs idle and starts no stage end.
    scene.OnUpdate(0.5f);
    EXPECT_FLOAT_EQ(0.5f, scene.battleTime);
    EXPECT_FLOAT_EQ(0.0f, scene.stageEndTimer);
}

TEST_F(BattleTest, EndDialogShowsTheScoreAndLeavingItResetsIt)
{
    SceneBattle& scene = Scene();
    ASSERT_TRUE(scene.CreateScene());
    scene.units.score = 120;
    // Entering the dialog writes the score itself and lowers the flag. With no ship left alive the
    // title is the one for a lost game.
    scene.units.scoreChanged = true;
    scene.SetState(GameStateEndDialog);
    EXPECT_TRUE(Visible(scene.endLayout));
    EXPECT_FALSE(Visible(scene.introWindow));
    EXPECT_TRUE(cursor->IsVisible()) << "its \"Exit\" is there to be clicked";
    EXPECT_EQ("120", TextOf(scene.endLayout, "Score"));
    EXPECT_EQ("GAME OVER", TextOf(scene.endLayout, "Title"));
    EXPECT_FALSE(scene.units.scoreChanged);
    // Given a value so that the reset to 0 on leaving the dialog can be seen.
    scene.battleTime = 4.0f;
    EXPECT_TRUE(scene.ProcessKey(KEY_ESCAPE));
    EXPECT_EQ(GameStateIntro, scene.gameState);
    EXPECT_FALSE(cursor->IsVisible());
    EXPECT_TRUE(Visible(scene.introWindow));
    EXPECT_FALSE(Visible(scene.endLayout));
    EXPECT_EQ(0, scene.units.score);
    // The score went back to 0, so the flag has to be up again or the HUD would go on showing 120
    // in the next game.
    EXPECT_TRUE(scene.units.scoreChanged);
    EXPECT_FLOAT_EQ(0.0f, scene.battleTime);
}

TEST_F(BattleTest, ExitClearsTheUnitsOnlyWhenTheClickEndsOnIt)
{
    mapList = {"lights.xml"};
    StartPlaying();
    SceneBattle& scene = Scene();
    ASSERT_NE(nullptr, scene.player);
    scene.SetState(GameStateMenu);
    UIElement* exitButton = scene.menuLayout->GetChild("Exit");
    ASSERT_NE(nullptr, exitButton);

    // Pressed on "Exit" and released elsewhere: the battle stays as it was.
    VariantMap press;
    press[UIMouseClick::P_ELEMENT] = exitButton;
    scene.OnUIMouseClick(E_UIMOUSECLICK, press);
    // P_BEGINELEMENT is where the button went down and P_ELEMENT where it came up. The first names
    // "Exit" here and the units must still survive, so the handler has to go by the second.
    VariantMap releaseElsewhere;
    releaseElsewhere[UIMouseClickEnd::P_ELEMENT] = scene.menuLayout.Get();
    releaseElsewhere[UIMouseClickEnd::P_BEGINELEMENT] = exitButton;
    scene.OnUIMouseClickEnd(E_UIMOUSECLICKEND, releaseElsewhere);
    EXPECT_NE(nullptr, scene.player);

    // No begin element is given, which shows that the end of the click decides alone.
    VariantMap release;
    release[UIMouseClickEnd::P_ELEMENT] = exitButton;
    scene.OnUIMouseClickEnd(E_UIMOUSECLICKEND, release);
    EXPECT_EQ(nullptr, scene.player);
    EXPECT_TRUE(scene.units.unitVector.empty());
}

TEST_F(BattleTest, ShiftWithWasdFliesTheCameraUnlessAnElementHasFocus)
{
    SceneBattle& scene = Scene();
    ASSERT_TRUE(scene.CreateScene());
    Key(KEY_LSHIFT, true);
    Key(KEY_W, true);
    Key(KEY_D, true);
    scene.OnUpdate(0.5f);
    // Half a second at 20 units a second gives 10 on each axis. The two directions are simply
    // added, so a diagonal flight is faster than a straight one.
    const Vector3 moved = scene.cameraNode->GetPosition();
    EXPECT_NEAR(10.0f, moved.z_, 1e-4f);
    EXPECT_NEAR(10.0f, moved.x_, 1e-4f);
    EXPECT_EQ(GameStateIntro, scene.gameState);

    SharedPtr<UIElement> edit(ui->GetRoot()->CreateChild(StringHash("LineEdit")));
    ASSERT_NE(nullptr, edit);
    edit->SetFocus(true);
    // If the element had not taken the focus, the comparison below would test the wrong case. The
    // keys are still held from before, so the focus is what stops the camera.
    ASSERT_NE(nullptr, ui->GetFocusElement());
    scene.OnUpdate(0.5f);
    EXPECT_EQ(moved, scene.cameraNode->GetPosition());
}

TEST_F(BattleTest, TheChosenShipPicksThePlayerObject)
{
    SceneBattle& scene = Scene();
    ASSERT_TRUE(scene.CreateScene());
    struct Case
    {
        const char* chosen;
        const char* objectId;
    };
    // The fixture has no "ship03": a ship that cannot be built is dropped and play goes on without one.
    const Case cases[] = {{"gunner", "ship01"}, {"rocketship", "ship02"}, {"", "ship01"}, {"Gunner", "ship01"},
        {"lasership", nullptr}};
    // The row without an object comes last, while the ship of the row before is still there. The
    // null checks therefore show that a failed build also drops the old ship and its flame,
    // instead of leaving them in play.
    for (const Case& c : cases)
    {
        scene.chosenShip = c.chosen;
        EXPECT_EQ(c.objectId != nullptr, scene.CreatePlayerShip()) << c.chosen;
        if (!c.objectId)
        {
            EXPECT_EQ(nullptr, scene.player) << c.chosen;
            EXPECT_EQ(nullptr, scene.playerFlame) << c.chosen;
            continue;
        }
        ASSERT_NE(nullptr, scene.player) << c.chosen;
        EXPECT_EQ(c.objectId, scene.player->id) << c.chosen;
        EXPECT_EQ(Vector3::ZERO, scene.player->GetNode()->GetPosition()) << c.chosen;
        // The HUD names the picture by the chosen entry, not by the object.
        if (std::string(c.chosen) == "rocketship")
        {
            EXPECT_EQ("UI/icons/rocketship.png", TextureOf(scene.hudLayout->GetChild("Ship")));
        }
    }
    // "ship02" has no "flameback": no exhaust to flicker.
    scene.chosenShip = "rocketship";
    // Built again because the last row of the table left no ship.
    scene.CreatePlayerShip();
    EXPECT_EQ(nullptr, scene.playerFlame);
}
