/*
 * Lets tests run the whole application in-process and watch what it does. AppTest builds a
 * Context, a TestBrimlok and a RecordingScene for each test; StartRecording makes the recorder the
 * current scene, while StartMode leaves it to the application to act on a mode. Input is pushed
 * into SDL's queue and has no effect until Frame() runs the application, which calls the scene,
 * and the recorder notes the calls in order. The game's settings and catalogues are globals, so
 * they are reset before and after each test.
 */
#pragma once

#include "app/Brimlok.h"
#include "app/GameSettings.h"
#include "battle/SceneBase.h"
#include "definitions/DeviceDefs.h"
#include "definitions/MapData.h"
#include "definitions/ShipDefs.h"

#include "engine/core/Context.h"
#include "engine/engine/EngineDefs.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Octree.h"
#include "engine/graphics/Zone.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvents.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UI.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

/// A scene that writes down every operation the application calls on it and consumes the keys it
/// is given. It shows a plain engine scene with a camera, as both real scenes do.
class RecordingScene : public SceneBase
{
public:
    // Holds a copy of the event data, so the record stays as it was at the call even if the sender
    // reuses or changes its map.
    struct Call
    {
        std::string operation;
        Urho3D::StringHash eventType;
        Urho3D::VariantMap eventData;
        float timeStep{};
    };

    explicit RecordingScene(Urho3D::Context* context) : SceneBase(context) {}

    // Stores the engine scene in the inherited member, through which the base class's
    // GetWorldScene() hands it out.
    bool CreateScene() override
    {
        Record("CreateScene");
        scene = std::make_shared<Urho3D::Scene>(context_);
        scene->CreateComponent<Urho3D::Octree>();
        auto* zone = scene->CreateChild("Zone")->CreateComponent<Urho3D::Zone>();
        // A box of 2000 units a side around the origin, where the camera stands, so this zone's
        // fog colour applies to the view and fills it where nothing is drawn.
        zone->SetBoundingBox(Urho3D::BoundingBox(Urho3D::Vector3(-1000.0f, -1000.0f, -1000.0f),
            Urho3D::Vector3(1000.0f, 1000.0f, 1000.0f)));
        zone->SetAmbientColor(ambientColor);
        zone->SetFogColor(fogColor);
        cameraNode = scene->CreateChild("Camera");
        cameraNode->CreateComponent<Urho3D::Camera>();
        return true;
    }
    Urho3D::Node* GetCameraNode() override { return cameraNode; }

    void OnUpdate(float timeStep) override
    {
        Record("OnUpdate");
        // Record() enters a time step of 0, so the real one is written into the entry it has just
        // added.
        calls.back().timeStep = timeStep;
    }
    void OnPostRenderUpdate() override { Record("OnPostRenderUpdate"); }
    void OnSceneUpdate(Urho3D::StringHash t, Urho3D::VariantMap& d) override { Record("OnSceneUpdate", t, d); }
    void OnMouseButtonDown(Urho3D::StringHash t, Urho3D::VariantMap& d) override { Record("OnMouseButtonDown", t, d); }
    void OnMouseButtonUp(Urho3D::StringHash t, Urho3D::VariantMap& d) override { Record("OnMouseButtonUp", t, d); }
    void OnMouseMove(Urho3D::StringHash t, Urho3D::VariantMap& d) override { Record("OnMouseMove", t, d); }
    void OnMouseWheel(Urho3D::StringHash t, Urho3D::VariantMap& d) override { Record("OnMouseWheel", t, d); }
    void OnUIMouseClick(Urho3D::StringHash t, Urho3D::VariantMap& d) override { Record("OnUIMouseClick", t, d); }
    void OnUIMouseClickEnd(Urho3D::StringHash t, Urho3D::VariantMap& d) override { Record("OnUIMouseClickEnd", t, d); }
    // Returning false leaves the key to the application's own commands. A test puts a key into
    // consumedKeys to see what happens when the scene takes it.
    bool OnKeyDown(Urho3D::StringHash t, Urho3D::VariantMap& d) override
    {
        Record("OnKeyDown", t, d);
        return consumedKeys.count(d[Urho3D::KeyDown::P_KEY].GetInt()) != 0;
    }
    // Takes every key release, whatever consumedKeys holds.
    bool OnKeyUp(Urho3D::StringHash t, Urho3D::VariantMap& d) override
    {
        Record("OnKeyUp", t, d);
        return true;
    }
    void OnJoystickButtonDown(Urho3D::StringHash t, Urho3D::VariantMap& d) override { Record("OnJoystickButtonDown", t, d); }
    void OnJoystickButtonUp(Urho3D::StringHash t, Urho3D::VariantMap& d) override { Record("OnJoystickButtonUp", t, d); }
    void OnJoystickAxisMove(Urho3D::StringHash t, Urho3D::VariantMap& d) override { Record("OnJoystickAxisMove", t, d); }

    /// The calls of one operation, oldest first.
    std::vector<Call> Of(const std::string& operation) const
    {
        // Collects copies, so the result stays valid while later frames add to calls.
        std::vector<Call> result;
        for (const Call& call : calls)
        {
            if (call.operation == operation)
                result.push_back(call);
        }
        return result;
    }

    std::vector<Call> calls;
    std::set<int> consumedKeys;
    // Null until CreateScene() has run. The scene owns the node, so the pointer is good just as
    // long as that scene lives.
    Urho3D::Node* cameraNode = nullptr;

private:
    void Record(const char* operation, Urho3D::StringHash eventType = Urho3D::StringHash(),
        const Urho3D::VariantMap& eventData = Urho3D::VariantMap())
    {
        calls.push_back(Call{operation, eventType, eventData, 0.0f});
    }
};

/// The application as the program runs it, but windowed, silent, logging nowhere and reading the
/// build's resource folders.
class TestBrimlok : public Brimlok
{
public:
    using Brimlok::Brimlok;

    void Setup() override
    {
        // The base class goes first, so that the values below replace the ones it sets.
        Brimlok::Setup();
        engineParameters_[Urho3D::EP_FULL_SCREEN] = false;
        engineParameters_[Urho3D::EP_SOUND] = false;
        engineParameters_[Urho3D::EP_LOG_NAME] = "";
        engineParameters_[Urho3D::EP_LOG_QUIET] = true;
        engineParameters_[Urho3D::EP_RESOURCE_PREFIX_PATHS] = Urho3D::String(BIN_DIR) + "/";
        engineParameters_[Urho3D::EP_RESOURCE_PATHS] = resourcePaths;
    }

    // Folders separated by semicolons, relative to the prefix path. Setup() reads this, so a test
    // that wants other folders has to change it before startup.
    Urho3D::String resourcePaths{"Data;CoreData"};
};

/// Starts the application in-process and feeds it input through SDL's event queue, which the
/// engine's input drains at the start of every frame.
class AppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobals();
        context = new Urho3D::Context();
        app = new TestBrimlok(context);
        recorder = std::make_unique<RecordingScene>(context);
    }

    // The order matters: the application shuts down while its scene and the Context still exist,
    // the recorder goes once the application no longer points to it, and the Context goes last.
    // gApp is cleared so that the next test doesn't find a pointer to a deleted application.
    void TearDown() override
    {
        if (app)
            app->RunShutdown();
        app.Reset();
        recorder.reset();
        context.Reset();
        gApp = nullptr;
        ResetGlobals();
    }

    static void ResetGlobals()
    {
        gameSettings = GameSettings();
        deviceCatalog.clear();
        shipCatalog.clear();
        mapList.clear();
    }

    /// Starts with the recording scene as the current scene: a mode other than battle and editor
    /// leaves the scene the application already has.
    bool StartRecording()
    {
        app->appMode = static_cast<AppMode>(2);
        // A plain pointer; the fixture keeps ownership of the recorder and has to outlive the
        // application's use of it.
        app->currentScene = recorder.get();
        return app->RunStartup();
    }

    bool StartMode(AppMode mode)
    {
        app->appMode = mode;
        return app->RunStartup();
    }

    void Frame(float timeStep = 1.0f / 60.0f) { app->RunFrames(1, timeStep); }

    bool Exiting() const { return app->GetEngine()->IsExiting(); }

    // SDL copies the event into its queue and returns 1 when it was added; 0 means a filter
    // dropped it and a negative value an error. A failed ASSERT leaves just this function, so the
    // calling test goes on with the failure noted.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    static void PushKey(Uint32 type, SDL_Keycode key)
    {
        // Zeroed first, so the fields not set below, such as the modifiers and the repeat flag,
        // read as a plain first press.
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        Push(event);
    }

    /// A press and release, handled in the next frame.
    void PressKey(SDL_Keycode key)
    {
        // Both events are queued before the frame runs, so one frame handles the press and then
        // the release.
        PushKey(SDL_KEYDOWN, key);
        PushKey(SDL_KEYUP, key);
        Frame();
    }

    // Leaves the event's coordinates at zero, so a click has to be placed through the UI cursor.
    static void PushMouseButton(bool down, Uint8 button = SDL_BUTTON_LEFT)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        Push(event);
    }

    /// Clicks where the UI cursor stands, with the cursor moved to `end` between press and release.
    void Click(const Urho3D::IntVector2& begin, const Urho3D::IntVector2& end)
    {
        Urho3D::Cursor* cursor = context->GetSubsystem<Urho3D::UI>()->GetCursor();
        ASSERT_NE(nullptr, cursor);
        cursor->SetVisible(true);
        cursor->SetPosition(begin);
        PushMouseButton(true);
        // Press and release each need their own frame. In a single one, both would be handled with
        // the cursor already at its last position.
        Frame();
        cursor->SetPosition(end);
        PushMouseButton(false);
        Frame();
    }

    Urho3D::SharedPtr<Urho3D::Context> context;
    Urho3D::SharedPtr<TestBrimlok> app;
    std::unique_ptr<RecordingScene> recorder;
};
