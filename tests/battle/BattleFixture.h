/*
 * Builds a real application object with an initialised engine and loads small definition files,
 * without running the application's own Setup or Start. Tests reach the battle scene through
 * Scene() and act on it in two ways: Click calls the scene's handler directly, while Key goes
 * through SDL and an engine frame. The catalogs, settings and gApp are globals, so they are reset
 * around each test. A derived fixture that overrides SetUp has to call this one first.
 */
#pragma once

#include "app/Brimlok.h"
#include "app/GameSettings.h"
#include "battle/Device.h"
#include "battle/Unit.h"
#include "definitions/DeviceDefs.h"
#include "definitions/EngineDefs.h"
#include "definitions/ObjectDefs.h"
#include "definitions/ShipDefs.h"

#include "engine/core/Context.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/graphics/Texture.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvents.h"
#include "engine/resource/ResourceCache.h"
#include "engine/scene/Node.h"
#include "engine/ui/Cursor.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

/// The battle scene of a real application object over a headless engine. The game's layouts, icons
/// and models come from the build's Data folder; the objects, devices, ships and maps are the small
/// set in tests/data/battle, so the rules can be checked against numbers that do not move.
class BattleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetCatalogs();
        context = new Urho3D::Context();
        app = new Brimlok(context);
        Urho3D::VariantMap parameters;
        // A derived fixture can override Headless to get a real window; the other parameters stay
        // the same.
        parameters[Urho3D::EP_HEADLESS] = Headless();
        parameters[Urho3D::EP_FULL_SCREEN] = false;
        parameters[Urho3D::EP_WINDOW_WIDTH] = 1024;
        parameters[Urho3D::EP_WINDOW_HEIGHT] = 768;
        parameters[Urho3D::EP_SOUND] = false;
        parameters[Urho3D::EP_LOG_NAME] = "";
        parameters[Urho3D::EP_LOG_QUIET] = true;
        parameters[Urho3D::EP_FRAME_LIMITER] = false;
        parameters[Urho3D::EP_RESOURCE_PREFIX_PATHS] = Urho3D::String(BIN_DIR) + "/";
        parameters[Urho3D::EP_RESOURCE_PATHS] = "Data;CoreData";
        ASSERT_TRUE(app->GetEngine()->Initialize(parameters));
        // The application's Setup has not run, so its own parameters lack the window size. The
        // scene reads it from there, not from the map given to the engine.
        Parameters()[Urho3D::EP_WINDOW_WIDTH] = 1024;
        Parameters()[Urho3D::EP_WINDOW_HEIGHT] = 768;

        auto* cache = app->GetSubsystem<Urho3D::ResourceCache>();
        // Must come before LoadEngineDefs, which is given a name relative to a resource folder.
        // The three loads after it get full paths built from dataPath.
        cache->AddResourceDir(Urho3D::String(TEST_DATA_DIR) + "/battle");
        app->dataPath = std::string(TEST_DATA_DIR) + "/battle/";
        LoadEngineDefs("Game/engine/battle.xml", app->engineDefs, app->engineDefIndex);
        LoadObjectDefs(app->dataPath + "Game/object/battle.xml", app->objectDefs, app->objectDefIndex);
        LoadDeviceDefs(app->dataPath + "Game/ship/device.xml");
        LoadShipDefs(app->dataPath + "Game/ship/ship.xml");

        ui = app->GetSubsystem<Urho3D::UI>();
        cursor = new Urho3D::Cursor(context);
        ui->SetCursor(cursor);
        input = app->GetSubsystem<Urho3D::Input>();
    }

    // The order matters: keys are released while there is still an engine to read the events, then
    // the cursor and the application go, and the context they were created with goes last.
    void TearDown() override
    {
        ReleaseKeys();
        cursor.Reset();
        app.Reset();
        context.Reset();
        gApp = nullptr;
        ResetCatalogs();
    }

    virtual bool Headless() const { return true; }

    static void ResetCatalogs()
    {
        gameSettings = GameSettings();
        deviceCatalog.clear();
        shipCatalog.clear();
        mapList.clear();
    }

    /// The application's engine parameters, as Setup leaves them for the scene to read.
    Urho3D::VariantMap& Parameters()
    {
        // engineParameters_ is not accessible from here. The using-declaration makes it nameable
        // through Access, and the resulting member pointer belongs to the class that declares the
        // member, so it works on a plain Brimlok and no Access object is ever made.
        struct Access : Brimlok
        {
            using Brimlok::engineParameters_;
        };
        return app.Get()->*(&Access::engineParameters_);
    }

    SceneBattle& Scene() { return app->battleScene; }

    /// The scene built, the menu open and a ship chosen as a click would choose it.
    void StartPlaying(const char* ship = "gunner")
    {
        // A failed ASSERT here or in Click returns only from that function, so a caller that
        // depends on the ship should check for it.
        ASSERT_TRUE(Scene().CreateScene());
        Scene().ProcessKey(Urho3D::KEY_SPACE);
        Click(ship);
    }

    void Click(const char* name)
    {
        // Without an open menu, or with a name the menu does not have, the test fails with that
        // name instead of calling the handler with null.
        Urho3D::UIElement* element = Scene().menuLayout ? Scene().menuLayout->GetChild(name) : nullptr;
        ASSERT_NE(element, nullptr) << name;
        Urho3D::VariantMap data;
        data[Urho3D::UIMouseClick::P_ELEMENT] = element;
        Scene().OnUIMouseClick(Urho3D::E_UIMOUSECLICK, data);
    }

    void Key(int key, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&event);
        // Noted for releases as well as presses; the worst that follows is one more key-up event
        // at the end.
        held.push_back(key);
        Frame();
    }

    void ReleaseKeys()
    {
        // SDL outlives a single test, so a key left down could otherwise still count as held in
        // the next one.
        for (int key : held)
        {
            SDL_Event event{};
            event.type = SDL_KEYUP;
            event.key.keysym.sym = key;
            event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
            SDL_PushEvent(&event);
        }
        held.clear();
        if (app)
            Frame();
    }

    /// One engine frame: input is read; the scene is not updated (the application is not subscribed).
    void Frame() { app->GetEngine()->RunFrame(); }

    std::string TextOf(Urho3D::UIElement* layout, const char* name)
    {
        auto* text = layout ? dynamic_cast<Urho3D::Text*>(layout->GetChild(name)) : nullptr;
        return text ? text->GetText().Std() : std::string("(no text)");
    }

    std::string TextureOf(Urho3D::UIElement* element)
    {
        // A dynamic_cast of null gives null, so a missing element, one that is not a Sprite and
        // one without a texture all give an empty name.
        auto* sprite = dynamic_cast<Urho3D::Sprite*>(element);
        if (!sprite || !sprite->GetTexture())
            return std::string();
        return sprite->GetTexture()->GetName().Std();
    }

    // Members are destroyed in reverse order, so the context declared first goes last, which is
    // the order TearDown follows too.
    Urho3D::SharedPtr<Urho3D::Context> context;
    Urho3D::SharedPtr<Brimlok> app;
    Urho3D::SharedPtr<Urho3D::Cursor> cursor;
    // The context owns these two subsystems; the pointers are borrowed and no longer valid once it
    // is released.
    Urho3D::UI* ui{};
    Urho3D::Input* input{};
    std::vector<int> held;
};
