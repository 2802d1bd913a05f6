/*
 * Brings the game up and then stands between the engine and the scene on screen. The engine calls
 * Setup before it opens the window and Start afterwards; Start loads the definitions, picks the
 * scene by `appMode` and lets it build itself, then adds cursor, viewport and event subscriptions.
 * From there the handlers pass engine events on to `currentScene`. Two things are also dealt with
 * here: keys the scene does not consume go to Base, and a finished click on an element named
 * "Exit" ends the run. `appMode` has to be set between construction and Run, because Start reads
 * it once.
 */
#include "app/Brimlok.h"

#include "app/GameSettings.h"
#include "definitions/DeviceDefs.h"
#include "definitions/EngineDefs.h"
#include "definitions/ObjectDefs.h"
#include "definitions/ShipDefs.h"

#include "engine/core/CoreEvents.h"
#include "engine/core/ProcessUtils.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvents.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneEvents.h"
#include "engine/ui/Console.h"
#include "engine/ui/DebugHud.h"
#include "engine/ui/BorderImage.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIEvents.h"

#include <cstdlib>

using namespace Urho3D;

Brimlok* gApp = nullptr;

// The initialisers run in the order the members are declared, so both scenes exist before
// `dataPath` is filled.
Brimlok::Brimlok(Context* context) :
    Base(context),
    battleScene(context),
    editorScene(context),
    dataPath("Data/")
{
    // Set in the body, after both scene members are constructed: their constructors still find
    // `gApp` null.
    gApp = this;
}

// Members go in reverse order of declaration: the definition tables, the cursor images, then the
// editor scene before the battle scene.
Brimlok::~Brimlok() = default;

void Brimlok::Setup()
{
    // The result is not needed: after a failed read `gameSettings` holds its defaults plus
    // whatever was applied before the failure. The read comes first because the next line takes
    // the full-screen choice from it, and the engine looks at its parameters when it opens the
    // window, which is before Start.
    LoadSettings(dataPath + "Game/settings.xml");
    engineParameters_[EP_FULL_SCREEN] = gameSettings.fullscreen;
    Base::Setup();
}

void Brimlok::Start()
{
    engine_->SetMaxFps(gameSettings.maxFPS);

    // There is no Graphics subsystem when the engine runs headless, hence the test; the console
    // and debug HUD below are tested for the same reason.
    if (auto* graphics = GetSubsystem<Graphics>())
        graphics->SetWindowTitle("Tollarvik");

    auto* cache = GetSubsystem<ResourceCache>();
    XMLFile* style = cache->GetResource<XMLFile>("UI/DefaultStyle.xml");
    if (Console* console = engine_->CreateConsole())
    {
        console->SetDefaultStyle(style);
        console->GetBackground()->SetOpacity(0.8f);
    }
    if (DebugHud* debugHud = engine_->CreateDebugHud())
        debugHud->SetDefaultStyle(style);

    // A missing or broken file leaves its table empty; the game still starts.
    LoadMapList(dataPath + "Game/map/maps.xml");
    // The three files go into one table with one index, so an engine definition is found by its id
    // whichever file it came from. These paths go without the `dataPath` prefix that the other
    // loaders get.
    LoadEngineDefs("Game/engine/adv.xml", engineDefs, engineDefIndex);
    LoadEngineDefs("Game/engine/unit.xml", engineDefs, engineDefIndex);
    LoadEngineDefs("Game/engine/boss.xml", engineDefs, engineDefIndex);
    // Object definitions share one table and index in the same way.
    LoadObjectDefs(dataPath + "Game/object/adv.xml", objectDefs, objectDefIndex);
    LoadObjectDefs(dataPath + "Game/object/unit.xml", objectDefs, objectDefIndex);
    LoadObjectDefs(dataPath + "Game/object/boss.xml", objectDefs, objectDefIndex);
    LoadDeviceDefs(dataPath + "Game/ship/device.xml");
    // Ships have to be loaded before CreateScene below, where the battle menu takes its icons and
    // captions from the ship catalogue.
    LoadShipDefs(dataPath + "Game/ship/ship.xml");

    const String platform = GetPlatform();
    if (platform == "Android" || platform == "iOS")
        EnableTouchControls();
    else if (auto* input = GetSubsystem<Input>(); input && input->GetNumJoysticks() == 0)
    {
        // A desktop with a touch screen but no joystick gets the screen joystick once it is touched.
        SubscribeToEvent(E_TOUCHBEGIN, URHO3D_HANDLER(Brimlok, HandleFirstTouch));
    }

    // Any other value of `appMode` leaves `currentScene` null, which the next test catches.
    if (appMode == AppModeBattle)
        currentScene = &battleScene;
    else if (appMode == AppModeEditor)
        currentScene = &editorScene;
    if (!currentScene)
    {
        // Run returns a non-zero exit code right after Start instead of entering the main loop, so
        // nothing below is needed for this exit.
        exitCode_ = 1;
        return;
    }

    // A battle without its screens can be neither played nor left: the program ends at once, and
    // the scene has logged which file it missed.
    if (!currentScene->CreateScene() && currentScene == &battleScene)
    {
        exitCode_ = EXIT_FAILURE;
        engine_->Exit();
        return;
    }

    // These steps follow CreateScene because the viewport takes its scene and camera from
    // `currentScene`, and because no event should reach a scene that is still being built. An
    // editor scene that reported failure also gets here; just the battle ends the program.
    CreateCursor();
    SetupViewport();
    SubscribeToEvents();
    SetupMouseMode();
}

void Brimlok::HandleKeyDown(StringHash eventType, VariantMap& eventData)
{
    // True means the scene has used the key up. Without this early return one key press would act
    // twice, in the scene and as an application command.
    if (currentScene && currentScene->OnKeyDown(eventType, eventData))
        return;
    Base::HandleKeyDown(eventType, eventData);
}

void Brimlok::HandleKeyUp(StringHash eventType, VariantMap& eventData)
{
    // A release the scene leaves alone means nothing to the application.
    if (currentScene)
        currentScene->OnKeyUp(eventType, eventData);
}

void Brimlok::SubscribeToEvents()
{
    SubscribeToEvent(E_UPDATE, URHO3D_HANDLER(Brimlok, HandleUpdate));
    SubscribeToEvent(E_POSTRENDERUPDATE, URHO3D_HANDLER(Brimlok, HandlePostRenderUpdate));
    SubscribeToEvent(E_MOUSEBUTTONDOWN, URHO3D_HANDLER(Brimlok, HandleMouseButtonDown));
    SubscribeToEvent(E_MOUSEBUTTONUP, URHO3D_HANDLER(Brimlok, HandleMouseButtonUp));
    SubscribeToEvent(E_MOUSEMOVE, URHO3D_HANDLER(Brimlok, HandleMouseMove));
    SubscribeToEvent(E_MOUSEWHEEL, URHO3D_HANDLER(Brimlok, HandleMouseWheel));
    SubscribeToEvent(E_UIMOUSECLICK, URHO3D_HANDLER(Brimlok, HandleUIMouseClick));
    SubscribeToEvent(E_UIMOUSECLICKEND, URHO3D_HANDLER(Brimlok, HandleUIMouseClickEnd));
    // Through the virtual operations, so that an override is what runs.
    SubscribeToEvent(E_KEYDOWN, URHO3D_HANDLER(Base, HandleKeyDown));
    SubscribeToEvent(E_KEYUP, URHO3D_HANDLER(Base, HandleKeyUp));
    // Subscribed without naming a sender, so the update of any scene in this context arrives here,
    // not just that of the current one.
    SubscribeToEvent(E_SCENEUPDATE, URHO3D_HANDLER(Brimlok, HandleSceneUpdate));
    SubscribeToEvent(E_JOYSTICKBUTTONDOWN, URHO3D_HANDLER(Brimlok, HandleJoystickButtonDown));
    SubscribeToEvent(E_JOYSTICKBUTTONUP, URHO3D_HANDLER(Brimlok, HandleJoystickButtonUp));
    SubscribeToEvent(E_JOYSTICKAXISMOVE, URHO3D_HANDLER(Brimlok, HandleJoystickAxisMove));
}

void Brimlok::HandleUpdate(StringHash /*eventType*/, VariantMap& eventData)
{
    // The time step is the length of the frame in seconds.
    if (currentScene)
        currentScene->OnUpdate(eventData[Update::P_TIMESTEP].GetFloat());
}

void Brimlok::HandlePostRenderUpdate(StringHash /*eventType*/, VariantMap& /*eventData*/)
{
    if (currentScene)
        currentScene->OnPostRenderUpdate();
}

void Brimlok::HandleMouseButtonDown(StringHash eventType, VariantMap& eventData)
{
    if (currentScene)
        currentScene->OnMouseButtonDown(eventType, eventData);
}

void Brimlok::HandleMouseButtonUp(StringHash eventType, VariantMap& eventData)
{
    if (currentScene)
        currentScene->OnMouseButtonUp(eventType, eventData);
}

void Brimlok::HandleMouseMove(StringHash eventType, VariantMap& eventData)
{
    if (currentScene)
        currentScene->OnMouseMove(eventType, eventData);
}

void Brimlok::HandleMouseWheel(StringHash eventType, VariantMap& eventData)
{
    if (currentScene)
        currentScene->OnMouseWheel(eventType, eventData);
}

void Brimlok::HandleUIMouseClick(StringHash eventType, VariantMap& eventData)
{
    if (currentScene)
        currentScene->OnUIMouseClick(eventType, eventData);
}

void Brimlok::HandleUIMouseClickEnd(StringHash eventType, VariantMap& eventData)
{
    if (currentScene)
        currentScene->OnUIMouseClickEnd(eventType, eventData);

    // Read after the scene had its turn: an element it removed no longer counts as the button.
    auto* element = eventData[UIMouseClickEnd::P_ELEMENT].GetPtr<UIElement>();
    // The pointer is null when the click ended on no element. The match is by name alone, so an
    // element called "Exit" in any layout closes the program.
    if (element && element->GetName() == "Exit")
        engine_->Exit();
}

void Brimlok::HandleSceneUpdate(StringHash eventType, VariantMap& eventData)
{
    if (currentScene)
        currentScene->OnSceneUpdate(eventType, eventData);
}

void Brimlok::HandleJoystickButtonDown(StringHash eventType, VariantMap& eventData)
{
    if (currentScene)
        currentScene->OnJoystickButtonDown(eventType, eventData);
}

void Brimlok::HandleJoystickButtonUp(StringHash eventType, VariantMap& eventData)
{
    if (currentScene)
        currentScene->OnJoystickButtonUp(eventType, eventData);
}

void Brimlok::HandleJoystickAxisMove(StringHash eventType, VariantMap& eventData)
{
    if (currentScene)
        currentScene->OnJoystickAxisMove(eventType, eventData);
}

void Brimlok::HandleFirstTouch(StringHash /*eventType*/, VariantMap& /*eventData*/)
{
    // Runs once: dropping the subscription keeps later touches from creating the screen joystick
    // again.
    EnableTouchControls();
    UnsubscribeFromEvent(E_TOUCHBEGIN);
}

// Applies the scene's mouse mode in answer to a click, since browsers grant pointer capture only
// after an action of the user. An open console keeps the pointer as it is, so that it can still be
// used.
void Brimlok::HandleWebMouseDown(StringHash /*eventType*/, VariantMap& /*eventData*/)
{
    auto* console = GetSubsystem<Console>();
    if (console && console->IsVisible())
        return;
    if (!currentScene)
        return;
    auto* input = GetSubsystem<Input>();
    if (!input)
        return;

    // The scene keeps its mode as a plain int with the engine's numbering. Absolute hides the
    // system pointer and free shows it; any other mode, relative for one, leaves the visibility
    // alone and is just passed on.
    const int mode = currentScene->sceneMouseMode;
    if (mode == MM_ABSOLUTE)
        input->SetMouseVisible(false);
    else if (mode == MM_FREE)
        input->SetMouseVisible(true);
    input->SetMouseMode(static_cast<MouseMode>(mode));
}

void Brimlok::HandleWebMouseLock(StringHash /*eventType*/, VariantMap& eventData)
{
    // Keeps the pointer the opposite of the lock: when the browser releases the mouse, the pointer
    // comes back.
    if (auto* input = GetSubsystem<Input>())
        input->SetMouseVisible(!eventData[MouseModeChanged::P_MOUSELOCKED].GetBool());
}
