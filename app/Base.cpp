/*
 * Holds what both modes share outside their scenes: engine parameters, fallback key commands,
 * screenshots and the settings joystick. Setup fills engineParameters_ before the engine is
 * initialized, and Stop logs the loaded resources at the end of the run. In between, HandleKeyDown
 * sorts each press in a fixed order: first the keys that work under any focus, then those a
 * focused UI element blocks, and last the render keys, which need a Renderer. A derived class can
 * override it and pass on the keys it leaves alone.
 */
#include "app/Base.h"

#include "engine/core/ProcessUtils.h"
#include "engine/core/Timer.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/GraphicsDefs.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Renderer.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvents.h"
#include "engine/io/FileSystem.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"
#include "engine/ui/Console.h"
#include "engine/ui/DebugHud.h"
#include "engine/ui/UI.h"

using namespace Urho3D;

Base::Base(Context* context) :
    Application(context)
{
}

void Base::Setup()
{
    // GetTypeName is virtual, so for a Brimlok object the title and the log file are named
    // "Brimlok", not "Base".
    engineParameters_[EP_WINDOW_TITLE] = GetTypeName();
    if (auto* fileSystem = GetSubsystem<FileSystem>())
        engineParameters_[EP_LOG_NAME] = fileSystem->GetAppPreferencesDir("urho3d", "logs") + GetTypeName() + ".log";
    // These four assignments replace whatever the map already holds; only the resource prefix
    // below is checked first.
    engineParameters_[EP_HEADLESS] = false;
    engineParameters_[EP_SOUND] = true;
    engineParameters_[EP_WINDOW_WIDTH] = 1024;
    engineParameters_[EP_WINDOW_HEIGHT] = 768;
    // A prefix given on the command line wins over ours.
    if (engineParameters_.find(EP_RESOURCE_PREFIX_PATHS) == engineParameters_.end())
        engineParameters_[EP_RESOURCE_PREFIX_PATHS] = ";../share/Resources;../share/Urho3D/Resources";
}

void Base::Stop()
{
    engine_->DumpResources(true);
}

String Base::GetTouchLayoutPatch()
{
    return String::EMPTY;
}

void Base::HandleKeyDown(StringHash /*eventType*/, VariantMap& eventData)
{
    const int key = eventData[KeyDown::P_KEY].GetInt();
    auto* console = GetSubsystem<Console>();

    // These three work whatever has the focus, so a focused line edit can never trap the player.
    if (key == KEY_ESCAPE)
    {
        // One press does one thing: it closes an open console, and only a press with the console
        // closed ends the game. A browser page has nothing to exit to, so there the press brings
        // back the cursor.
        if (console && console->IsVisible())
            console->SetVisible(false);
        else if (GetPlatform() != "Web")
            engine_->Exit();
        else if (auto* input = GetSubsystem<Input>())
            input->SetMouseVisible(true);
        return;
    }
    if (key == KEY_F1)
    {
        if (console)
            console->Toggle();
        return;
    }
    if (key == KEY_F2)
    {
        if (auto* debugHud = GetSubsystem<DebugHud>())
            debugHud->ToggleAll();
        return;
    }

    // Everything else would fight with typing into a focused element.
    auto* ui = GetSubsystem<UI>();
    if (ui && ui->GetFocusElement())
        return;

    if (key == KEY_SELECT)
    {
        TogglePause();
        return;
    }
    if (key == '9')
    {
        TakeScreenShot();
        return;
    }

    auto* renderer = GetSubsystem<Renderer>();
    if (!renderer)
        return;
    switch (key)
    {
    case '1':
    {
        // Steps from low to medium to high; from QUALITY_HIGH the sum passes the limit and wraps
        // to QUALITY_LOW.
        int quality = renderer->GetTextureQuality() + 1;
        if (quality > QUALITY_HIGH)
            quality = QUALITY_LOW;
        renderer->SetTextureQuality(quality);
        break;
    }
    case '2':
    {
        int quality = renderer->GetMaterialQuality() + 1;
        if (quality > QUALITY_HIGH)
            quality = QUALITY_LOW;
        renderer->SetMaterialQuality(quality);
        break;
    }
    case '3':
        renderer->SetSpecularLighting(!renderer->GetSpecularLighting());
        break;
    case '4':
        renderer->SetDrawShadows(!renderer->GetDrawShadows());
        break;
    case '5':
    {
        // Runs through 512, 1024 and 2048; doubling 2048 gives 4096, which is over the limit, so
        // the cycle restarts at 512.
        int size = renderer->GetShadowMapSize() * 2;
        if (size > 2048)
            size = 512;
        renderer->SetShadowMapSize(size);
        break;
    }
    case '6':
    {
        // The wrap must come before the cast below, which needs a number the enum really has.
        int quality = renderer->GetShadowQuality() + 1;
        if (quality > SHADOWQUALITY_BLUR_VSM)
            quality = SHADOWQUALITY_SIMPLE_16BIT;
        renderer->SetShadowQuality(static_cast<ShadowQuality>(quality));
        break;
    }
    case '7':
        // Zero turns occlusion culling off. The next press sets 5000, whatever limit was in force
        // before.
        renderer->SetMaxOccluderTriangles(renderer->GetMaxOccluderTriangles() > 0 ? 0 : 5000);
        break;
    case '8':
        renderer->SetDynamicInstancing(!renderer->GetDynamicInstancing());
        break;
    default:
        break;
    }
}

// Empty on purpose: it gives the key-up subscription a virtual method to point at, which an
// override then replaces.
void Base::HandleKeyUp(StringHash /*eventType*/, VariantMap& /*eventData*/)
{
}

void Base::TakeScreenShot()
{
    auto* graphics = GetSubsystem<Graphics>();
    auto* fileSystem = GetSubsystem<FileSystem>();
    if (!graphics || !fileSystem)
        return;

    SharedPtr<Image> screenshot(new Image(context_));
    graphics->TakeScreenShot(*screenshot);
    // The stamp has one-second steps: a second shot within the same second replaces the first.
    String stamp = Time::GetTimeStamp();
    // Windows forbids colons in file names, so a time such as 14:07:09 becomes 14_07_09.
    stamp.Replace(':', '_');
    stamp.Replace('.', '_');
    stamp.Replace(' ', '_');
    screenshot->SavePNG(fileSystem->GetProgramDir() + "Data/Brimlok_" + stamp + ".png");
}

void Base::TogglePause()
{
    // Flips even without an Input subsystem. The first press gives true and creates the joystick,
    // the second gives false and hides it, the third shows it again.
    paused = !paused;
    auto* input = GetSubsystem<Input>();
    if (!input)
        return;
    // A failed creation leaves -1 here, so the next press tries again.
    if (screenJoystickSettingsIndex == -1)
    {
        auto* cache = GetSubsystem<ResourceCache>();
        screenJoystickSettingsIndex = input->AddScreenJoystick(
            cache->GetResource<XMLFile>("UI/ScreenJoystickSettings_Samples.xml"),
            cache->GetResource<XMLFile>("UI/DefaultStyle.xml"));
        // A new screen joystick starts hidden; the press that makes it has to show it.
        if (screenJoystickSettingsIndex != -1)
            input->SetScreenJoystickVisible(screenJoystickSettingsIndex, true);
    }
    else
        input->SetScreenJoystickVisible(screenJoystickSettingsIndex, paused);
}
