#pragma once

#include "app/Brimlok.h"
#include "app/GameSettings.h"
#include "battle/Unit.h"
#include "definitions/DeviceDefs.h"
#include "definitions/ShipDefs.h"
#include "editor/EditorCopyBuffer.h"
#include "editor/SceneEditor.h"

#include "engine/core/Context.h"
#include "engine/engine/EngineDefs.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphics.h"
#include "engine/input/Input.h"
#include "engine/io/IOEvents.h"
#include "engine/io/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Cursor.h"
#include "engine/ui/LineEdit.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

/// What the program logs as warnings and errors, by listening to "LogMessage".
class LogLines : public Urho3D::Object
{
    URHO3D_OBJECT(LogLines, Object);

public:
    explicit LogLines(Urho3D::Context* context) : Object(context)
    {
        SubscribeToEvent(Urho3D::E_LOGMESSAGE, [this](Urho3D::StringHash, Urho3D::VariantMap& eventData) {
            if (eventData[Urho3D::LogMessage::P_LEVEL].GetInt() >= Urho3D::LOG_WARNING)
                lines.push_back(eventData[Urho3D::LogMessage::P_MESSAGE].GetString().Std());
        });
    }

    /// How many lines hold every one of the texts.
    int Count(std::initializer_list<std::string> texts) const
    {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return std::all_of(texts.begin(), texts.end(), [&](const std::string& text) { return line.find(text) != std::string::npos; });
        }));
    }

    std::vector<std::string> lines;
};

/// The program in editor mode, windowed, silent and logging nowhere, on the build's data.
class EditorApp : public Brimlok
{
public:
    using Brimlok::Brimlok;

    void Setup() override
    {
        Brimlok::Setup();
        engineParameters_[Urho3D::EP_FULL_SCREEN] = false;
        engineParameters_[Urho3D::EP_SOUND] = false;
        engineParameters_[Urho3D::EP_LOG_NAME] = "";
        engineParameters_[Urho3D::EP_LOG_QUIET] = true;
        engineParameters_[Urho3D::EP_RESOURCE_PREFIX_PATHS] = Urho3D::String(BIN_DIR) + "/";
        engineParameters_[Urho3D::EP_RESOURCE_PATHS] = "Data;CoreData";
    }
};

/// Marks the mouse events a test makes, so that those of the desktop can be told apart.
constexpr Uint32 testMouseID = 4242;

/// The gl tests run side by side on one X server: other windows take the focus (which lets go of
/// every held key and button) and warp the pointer of their captured mouse. Only the input a test
/// makes itself reaches the editor.
inline int KeepTestInputOnly(void*, SDL_Event* event)
{
    switch (event->type)
    {
    case SDL_WINDOWEVENT:
        return event->window.event != SDL_WINDOWEVENT_FOCUS_LOST && event->window.event != SDL_WINDOWEVENT_FOCUS_GAINED &&
            event->window.event != SDL_WINDOWEVENT_ENTER && event->window.event != SDL_WINDOWEVENT_LEAVE;
    case SDL_MOUSEMOTION:
        return event->motion.which == testMouseID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event->button.which == testMouseID;
    case SDL_MOUSEWHEEL:
        return event->wheel.which == testMouseID;
    default:
        return 1;
    }
}

/// Starts the editor in-process and drives it as a designer would: SDL input events that the engine
/// drains each frame, and clicks on the editor's own buttons.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobals();
        context = new Urho3D::Context();
        app = new EditorApp(context);
        app->appMode = AppModeEditor;
        ASSERT_TRUE(app->RunStartup());
        SDL_SetEventFilter(KeepTestInputOnly, nullptr);
        editor = &app->editorScene;
        ui = context->GetSubsystem<Urho3D::UI>();
        input = context->GetSubsystem<Urho3D::Input>();
        ASSERT_NE(nullptr, editor->cameraNode);
        ASSERT_NE(nullptr, editor->editorWindow.Get());
        log = new LogLines(context);
        Frame();
    }

    void TearDown() override
    {
        for (const std::string& file : createdFiles)
            std::filesystem::remove(file);
        SDL_SetEventFilter(nullptr, nullptr);
        log.Reset();
        if (app)
            app->RunShutdown();
        app.Reset();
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
        editorCopyBuffer = EditorCopyBuffer();
    }

    void Frame(float timeStep = 1.0f / 60.0f) { app->RunFrames(1, timeStep); }

    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    static void PushKey(Uint32 type, SDL_Keycode key)
    {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        Push(event);
    }

    void HoldKey(SDL_Keycode key)
    {
        PushKey(SDL_KEYDOWN, key);
        Frame();
    }

    void ReleaseKey(SDL_Keycode key)
    {
        PushKey(SDL_KEYUP, key);
        Frame();
    }

    void PressKey(SDL_Keycode key)
    {
        PushKey(SDL_KEYDOWN, key);
        PushKey(SDL_KEYUP, key);
        Frame();
    }

    static void PushMouseButton(bool down, Uint8 button = SDL_BUTTON_LEFT)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.which = testMouseID;
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        Push(event);
    }

    /// Relative motion, as the captured mouse of the editor reports it.
    void MoveMouse(int dx, int dy)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.which = testMouseID;
        event.motion.xrel = dx;
        event.motion.yrel = dy;
        Push(event);
        Frame();
    }

    void Wheel(int y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.which = testMouseID;
        event.wheel.y = y;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        Push(event);
        Frame();
    }

    void PlaceCursor(const Urho3D::IntVector2& position)
    {
        Urho3D::Cursor* cursor = ui->GetCursor();
        ASSERT_NE(nullptr, cursor);
        cursor->SetVisible(true);
        cursor->SetPosition(position);
    }

    void PressAt(const Urho3D::IntVector2& position, Uint8 button = SDL_BUTTON_LEFT)
    {
        PlaceCursor(position);
        PushMouseButton(true, button);
        Frame();
    }

    void Release(Uint8 button = SDL_BUTTON_LEFT)
    {
        PushMouseButton(false, button);
        Frame();
    }

    void ClickAt(const Urho3D::IntVector2& position, Uint8 button = SDL_BUTTON_LEFT)
    {
        PressAt(position, button);
        Release(button);
    }

    /// Clicks the middle of a named element of a window.
    void ClickElement(Urho3D::UIElement* window, const char* name)
    {
        Urho3D::UIElement* element = FindButton(window, name);
        ASSERT_NE(nullptr, element) << name;
        ASSERT_TRUE(element->IsVisibleEffective()) << name;
        ClickAt(element->GetScreenPosition() + element->GetSize() / 2);
    }

    /// The last child of that name: a command button may share its name with a check box before it.
    static Urho3D::UIElement* FindButton(Urho3D::UIElement* window, const char* name)
    {
        Urho3D::UIElement* found = nullptr;
        for (const auto& child : window->GetChildren())
        {
            if (child->GetName() == name)
                found = child;
        }
        return found;
    }

    Urho3D::LineEdit* Field(Urho3D::UIElement* window, const char* name)
    {
        auto* field = dynamic_cast<Urho3D::LineEdit*>(window->GetChild(Urho3D::String(name)));
        EXPECT_NE(nullptr, field) << name;
        return field;
    }

    std::string FieldText(const char* name) { return Field(editor->editorWindow, name)->GetText().Std(); }
    void SetField(const char* name, const char* text) { Field(editor->editorWindow, name)->SetText(text); }
    std::string MaterialFieldText(const char* name) { return Field(editor->materialWindow, name)->GetText().Std(); }
    void SetMaterialField(const char* name, const char* text) { Field(editor->materialWindow, name)->SetText(text); }

    Urho3D::CheckBox* Box(const char* name)
    {
        auto* box = dynamic_cast<Urho3D::CheckBox*>(editor->editorWindow->GetChild(Urho3D::String(name)));
        EXPECT_NE(nullptr, box) << name;
        return box;
    }

    Urho3D::ListView* ObjectList()
    {
        return dynamic_cast<Urho3D::ListView*>(editor->editorWindow->GetChild(Urho3D::String("ObjectList")));
    }

    /// Chooses the object in "ObjectList" by clicking its item.
    void ChooseObject(const std::string& id)
    {
        Urho3D::ListView* list = ObjectList();
        ASSERT_NE(nullptr, list);
        for (unsigned i = 0; i < list->GetNumItems(); ++i)
        {
            auto* item = dynamic_cast<Urho3D::Text*>(list->GetItem(i));
            if (item && item->GetText().Std() == id)
            {
                list->SetSelection(i);
                return;
            }
        }
        FAIL() << "no list item " << id;
    }

    /// Adds a unit of `id` below the camera with the keypad plus key and moves it to `position`.
    Unit* AddUnit(const std::string& id, const Urho3D::Vector3& position)
    {
        ChooseObject(id);
        const size_t before = editor->units.unitVector.size();
        PressKey(SDLK_KP_PLUS);
        EXPECT_EQ(before + 1, editor->units.unitVector.size()) << id;
        if (editor->units.unitVector.size() != before + 1)
            return nullptr;
        Unit* unit = editor->units.unitVector.back().get();
        unit->GetNode()->SetPosition(position);
        return unit;
    }

    /// Where a world point shows in the window, in pixels: the 3D view lies beside the editor window.
    Urho3D::IntVector2 ScreenPoint(const Urho3D::Vector3& world)
    {
        auto* camera = editor->cameraNode->GetComponent<Urho3D::Camera>();
        const Urho3D::IntRect view = editor->ViewRect();
        const Urho3D::Vector2 screen = camera->WorldToScreenPoint(world);
        return Urho3D::IntVector2(view.left_ + static_cast<int>(screen.x_ * view.Width()),
            view.top_ + static_cast<int>(screen.y_ * view.Height()));
    }

    /// Picks the unit by a click on its node's position, and lets go of the button.
    void Pick(Unit* unit)
    {
        ClickAt(ScreenPoint(unit->GetNode()->GetWorldPosition()));
    }

    std::string MapPath(const std::string& name)
    {
        const std::string path = "Data/Game/map/" + name + ".xml";
        createdFiles.push_back(path);
        return path;
    }

    /// Types a map name and clicks "MapSave" or "MapLoad".
    void MapCommand(const char* command, const std::string& name)
    {
        SetField("MapName", name.c_str());
        ClickElement(editor->editorWindow, command);
    }

    Urho3D::SharedPtr<Urho3D::Context> context;
    Urho3D::SharedPtr<LogLines> log;
    Urho3D::SharedPtr<EditorApp> app;
    SceneEditor* editor{};
    Urho3D::UI* ui{};
    Urho3D::Input* input{};
    std::vector<std::string> createdFiles;
};
