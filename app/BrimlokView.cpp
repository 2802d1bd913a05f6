// What the application sets up around the current scene: cursor, viewport, mouse mode and the
// touch-screen joystick.

#include "app/Brimlok.h"

#include "app/GameSettings.h"

#include "engine/core/ProcessUtils.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/RenderPath.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Viewport.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvents.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Console.h"
#include "engine/ui/Cursor.h"
#include "engine/ui/UI.h"

using namespace Urho3D;

namespace
{

// Two more buttons for the touch layout, and the two hidden sample buttons made visible with
// labels and bindings of their own.
const char* const TOUCH_LAYOUT_PATCH = R"(<patch>
    <add sel="/element">
        <element type="Button">
            <attribute name="Name" value="Button3" />
            <attribute name="Position" value="-120 -120" />
            <attribute name="Size" value="96 96" />
            <attribute name="Horiz Alignment" value="Right" />
            <attribute name="Vert Alignment" value="Bottom" />
            <attribute name="Texture" value="Texture2D;Textures/TouchInput.png" />
            <attribute name="Image Rect" value="96 0 192 96" />
            <attribute name="Hover Image Offset" value="0 0" />
            <attribute name="Pressed Image Offset" value="0 0" />
            <element type="Text">
                <attribute name="Name" value="Label" />
                <attribute name="Horiz Alignment" value="Center" />
                <attribute name="Vert Alignment" value="Center" />
                <attribute name="Color" value="0 0 0 1" />
                <attribute name="Text" value="Teleport" />
            </element>
            <element type="Text">
                <attribute name="Name" value="KeyBinding" />
                <attribute name="Text" value="LSHIFT" />
            </element>
            <element type="Text">
                <attribute name="Name" value="MouseButtonBinding" />
                <attribute name="Text" value="LEFT" />
            </element>
        </element>
        <element type="Button">
            <attribute name="Name" value="Button4" />
            <attribute name="Position" value="-120 -12" />
            <attribute name="Size" value="96 96" />
            <attribute name="Horiz Alignment" value="Right" />
            <attribute name="Vert Alignment" value="Bottom" />
            <attribute name="Texture" value="Texture2D;Textures/TouchInput.png" />
            <attribute name="Image Rect" value="96 0 192 96" />
            <attribute name="Hover Image Offset" value="0 0" />
            <attribute name="Pressed Image Offset" value="0 0" />
            <element type="Text">
                <attribute name="Name" value="Label" />
                <attribute name="Horiz Alignment" value="Center" />
                <attribute name="Vert Alignment" value="Center" />
                <attribute name="Color" value="0 0 0 1" />
                <attribute name="Text" value="Obstacles" />
            </element>
            <element type="Text">
                <attribute name="Name" value="MouseButtonBinding" />
                <attribute name="Text" value="MIDDLE" />
            </element>
        </element>
    </add>
    <remove sel="/element/element[./attribute[@name='Name' and @value='Button0']]/attribute[@name='Is Visible']" />
    <replace sel="/element/element[./attribute[@name='Name' and @value='Button0']]/element[./attribute[@name='Name' and @value='Label']]/attribute[@name='Text']/@value">Set</replace>
    <add sel="/element/element[./attribute[@name='Name' and @value='Button0']]">
        <element type="Text">
            <attribute name="Name" value="MouseButtonBinding" />
            <attribute name="Text" value="LEFT" />
        </element>
    </add>
    <remove sel="/element/element[./attribute[@name='Name' and @value='Button1']]/attribute[@name='Is Visible']" />
    <replace sel="/element/element[./attribute[@name='Name' and @value='Button1']]/element[./attribute[@name='Name' and @value='Label']]/attribute[@name='Text']/@value">Debug</replace>
    <add sel="/element/element[./attribute[@name='Name' and @value='Button1']]">
        <element type="Text">
            <attribute name="Name" value="KeyBinding" />
            <attribute name="Text" value="SPACE" />
        </element>
    </add>
</patch>
)";

}

// Not empty, so EnableTouchControls applies it, where the version in Base would leave the layout
// alone. Positions count from the lower right corner: Button4 spans 12 to 108 pixels above the
// bottom edge and Button3 spans 120 to 216, which leaves a gap of 12 between them. The bindings
// turn a touch into the named key or mouse button, so scenes receive it through their ordinary
// input handlers.
String Brimlok::GetTouchLayoutPatch()
{
    return TOUCH_LAYOUT_PATCH;
}

void Brimlok::CreateCursor()
{
    auto* cache = GetSubsystem<ResourceCache>();
    auto* ui = GetSubsystem<UI>();
    if (!ui)
        return;
    XMLFile* style = cache->GetResource<XMLFile>("UI/DefaultStyle.xml");

    SharedPtr<Cursor> cursor(new Cursor(context_));
    // The style has to be applied before DefineShape below; applied afterwards, it could put its
    // own normal shape back over the game's image.
    cursor->SetStyleAuto(style);
    // The UI keeps its own reference, so the cursor outlives the local pointer.
    ui->SetCursor(cursor);

    // The members hold references, so both images stay loaded even if the resource cache lets go
    // of them. Only the first one is put on the cursor here.
    cursorImage = cache->GetResource<Image>("UI/Icons/cursor_ptr.png");
    emptyCursorImage = cache->GetResource<Image>("UI/Icons/empty.png");
    // Without its image the cursor keeps the style's look; the engine has logged the missing file.
    cursor->DefineShape(CS_NORMAL, cursorImage, IntRect(0, 0, 64, 64), IntVector2(0, 0));

    // Integer halves of the window size: 1024 by 768 puts the cursor at 512, 384. Without a window
    // it stays where it was created.
    if (auto* graphics = GetSubsystem<Graphics>())
        cursor->SetPosition(graphics->GetWidth() / 2, graphics->GetHeight() / 2);
}

// Uses currentScene without a check, so it may run only after Start has chosen a scene. The two
// members are plain pointers that keep nothing alive; if a scene replaces its world or camera
// node, this has to run again.
void Brimlok::SetupViewport()
{
    viewportScene = currentScene->GetWorldScene();
    viewportCameraNode = currentScene->GetCameraNode();

    auto* renderer = GetSubsystem<Renderer>();
    if (!renderer)
        return;
    auto* cache = GetSubsystem<ResourceCache>();

    // A scene without a camera node still gets its viewport: it stays empty until a camera exists,
    // rather than leaving the renderer without viewport 0.
    Camera* camera = viewportCameraNode ? viewportCameraNode->GetComponent<Camera>() : nullptr;
    SharedPtr<Viewport> viewport(new Viewport(context_, viewportScene, camera));
    renderer->SetViewport(0, viewport);

    // Loading the forward path into the viewport first turns the XML into a RenderPath object that
    // can be cloned. If that gives nothing, the method ends here and adds no effects.
    viewport->SetRenderPath(cache->GetResource<XMLFile>("RenderPaths/Forward.xml"));
    RenderPath* forward = viewport->GetRenderPath();
    if (!forward)
        return;

    // The steps stay in the path when switched off, so a setting only decides what runs.
    SharedPtr<RenderPath> effectRenderPath = forward->Clone();
    // Appended steps run in the order they are added, each on the picture the earlier ones left.
    // Gamma correction therefore comes last, after bloom and antialiasing have worked on the
    // uncorrected colours.
    effectRenderPath->Append(cache->GetResource<XMLFile>("PostProcess/Bloom.xml"));
    effectRenderPath->Append(cache->GetResource<XMLFile>("PostProcess/FXAA2.xml"));
    effectRenderPath->Append(cache->GetResource<XMLFile>("PostProcess/GammaCorrection.xml"));

    // The first number scales the original picture and the second the blurred glow added to it.
    // With the defaults, 0.9 of the picture is mixed with 0.6 of the glow.
    effectRenderPath->SetShaderParameter("BloomMix", Vector2(gameSettings.bloom0, gameSettings.bloom1));
    // The names are tags inside the post-process files and must match them, or the switch has no
    // effect. The settings are read only at this point, so a later change to gameSettings does not
    // reach the picture until the viewport is set up again.
    effectRenderPath->SetEnabled("Bloom", gameSettings.bloom);
    effectRenderPath->SetEnabled("FXAA2", gameSettings.FXAA2);
    effectRenderPath->SetEnabled("GammaCorrection", gameSettings.GammaCorrection);

    // The clone was built apart from the viewport, so the finished path has to be handed over here
    // for the effects to be drawn.
    viewport->SetRenderPath(effectRenderPath);
}

void Brimlok::SetupMouseMode()
{
    // Stored before the Input check, so the field holds the wanted mode even when there is no
    // Input to apply it to.
    mouseMode = MM_RELATIVE;
    auto* input = GetSubsystem<Input>();
    if (!input)
        return;

    if (GetPlatform() != "Web")
    {
        input->SetMouseMode(static_cast<MouseMode>(mouseMode));
        // The console needs a free cursor to be used.
        auto* console = GetSubsystem<Console>();
        // This overrides the relative mode set just above. The second argument keeps the engine
        // from announcing the change, so it passes as temporary and not as a new choice of mode.
        if (console && console->IsVisible())
            input->SetMouseMode(MM_ABSOLUTE, true);
    }
    else
    {
        // A page starts without pointer lock, so the cursor begins visible and the mode waits for
        // the player's first click, which HandleWebMouseDown answers.
        input->SetMouseVisible(true);
        SubscribeToEvent(E_MOUSEBUTTONDOWN, URHO3D_HANDLER(Brimlok, HandleWebMouseDown));
        SubscribeToEvent(E_MOUSEMODECHANGED, URHO3D_HANDLER(Brimlok, HandleWebMouseLock));
    }
}

// Meant to run once: Start calls it directly on a phone or tablet, and otherwise HandleFirstTouch
// does so and then unsubscribes. A second run would add Button3 and Button4 to the layout again.
void Brimlok::EnableTouchControls()
{
    touchEnabled = true;
    auto* cache = GetSubsystem<ResourceCache>();
    auto* input = GetSubsystem<Input>();

    XMLFile* layout = cache->GetResource<XMLFile>("UI/ScreenJoystick_Samples.xml");
    // The call is virtual, so the application class decides the patch, and an empty text skips the
    // patching.
    const String patchText = GetTouchLayoutPatch();
    if (layout && !patchText.Empty())
    {
        // The cached layout itself is patched, so every later user of it sees the same buttons.
        SharedPtr<XMLFile> patch(new XMLFile(context_));
        // Patch text that does not parse leaves the layout as loaded, and the joystick is still
        // created, just without the extra buttons.
        if (patch->FromString(patchText))
            layout->Patch(patch);
    }

    if (!input)
        return;
    // The joystick is built from the layout as it is at this moment, so the patch must already be
    // in. If the layout file was not found, the engine falls back to its own default layout.
    screenJoystickIndex = input->AddScreenJoystick(layout, cache->GetResource<XMLFile>("UI/DefaultStyle.xml"));
    // A new screen joystick starts hidden.
    input->SetScreenJoystickVisible(screenJoystickIndex, true);
}
