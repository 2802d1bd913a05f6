/*
 * Draws a small user interface in a real window, without a scene, and checks the screenshot pixel
 * by pixel. A window with a button hanging over its edge tests colours and clipping; a text beside
 * them tests that glyphs are drawn where they should be. The interface is rendered by hand between
 * BeginFrame and EndFrame, and the picture is taken before the frame ends.
 */
#include "engine/core/Context.h"
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/Window.h"

#include <gtest/gtest.h>

using namespace Urho3D;

namespace
{

// The small margin lets rounding pass while still catching any visible tint.
bool IsBlack(const Color& color)
{
    return color.r_ < 0.05f && color.g_ < 0.05f && color.b_ < 0.05f;
}

}

TEST(UIRender, WindowAndTextReachTheScreen)
{
    SharedPtr<Context> context(new Context());
    auto* engine = new Engine(context);
    VariantMap parameters;
    parameters[EP_FULL_SCREEN] = false;
    parameters[EP_WINDOW_WIDTH] = 320;
    parameters[EP_WINDOW_HEIGHT] = 240;
    parameters[EP_LOG_NAME] = "";
    parameters[EP_LOG_QUIET] = true;
    parameters[EP_SOUND] = false;
    parameters[EP_RESOURCE_PREFIX_PATHS] = String(BIN_DIR) + "/";
    ASSERT_TRUE(engine->Initialize(parameters));
    Graphics* graphics = context->GetSubsystem<Graphics>();
    UI* ui = context->GetSubsystem<UI>();
    ASSERT_NE(graphics, nullptr);
    ASSERT_NE(ui, nullptr);
    ASSERT_EQ(ui->GetRoot()->GetSize(), IntVector2(320, 240));

    SharedPtr<Window> window(new Window(context));
    window->SetPosition(20, 30);
    window->SetSize(100, 60);
    window->SetColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    ui->GetRoot()->AddChild(window);
    // Half of this button lies outside the window, which clips it away.
    auto* button = window->CreateChild<Button>("Half");
    // Child positions count from the parent: the button spans x 20 + 80 = 100 to 140 and y 40 to
    // 60, while the window ends at x = 120. So pixel 110, 50 shows blue and 130, 50 stays black.
    button->SetPosition(80, 10);
    button->SetSize(40, 20);
    button->SetColor(Color(0.0f, 0.0f, 1.0f, 1.0f));

    SharedPtr<Text> text(new Text(context));
    text->SetFont("Fonts/DejaVuSans.ttf", 20);
    text->SetText("HHHH");
    text->SetColor(Color::WHITE);
    text->SetPosition(150, 100);
    ui->GetRoot()->AddChild(text);
    ASSERT_GT(text->GetWidth(), 20);

    ASSERT_TRUE(graphics->BeginFrame());
    graphics->Clear(CLEAR_COLOR, Color::BLACK);
    ui->Render();
    Image shot(context);
    ASSERT_TRUE(graphics->TakeScreenShot(shot));
    graphics->EndFrame();
    ASSERT_EQ(shot.GetWidth(), 320);
    ASSERT_EQ(shot.GetHeight(), 240);

    // Inside the window, which covers x 20 to 120 and y 30 to 90, and left of the button.
    const Color inside = shot.GetPixel(50, 60);
    EXPECT_GT(inside.r_, 0.9f);
    EXPECT_LT(inside.g_, 0.1f);
    EXPECT_TRUE(IsBlack(shot.GetPixel(10, 10)));
    EXPECT_TRUE(IsBlack(shot.GetPixel(125, 60)));
    // The button shows inside the window and is cut off at its edge.
    EXPECT_GT(shot.GetPixel(110, 50).b_, 0.9f);
    EXPECT_TRUE(IsBlack(shot.GetPixel(130, 50)));

    int lit = 0;
    for (int y = 100; y < 100 + text->GetHeight(); ++y)
    {
        for (int x = 150; x < 150 + text->GetWidth(); ++x)
        {
            if (shot.GetPixel(x, y).r_ > 0.5f)
                ++lit;
        }
    }
    // Four capital H cover a good part of their cells, but not all of them.
    EXPECT_GT(lit, 40);
    EXPECT_LT(lit, text->GetWidth() * text->GetHeight());
    // The ten columns left of the text must stay empty, so no glyph starts too early.
    for (int x = 140; x < 150; ++x)
        EXPECT_TRUE(IsBlack(shot.GetPixel(x, 110)));

    // The elements are let go while the engine is still running, before Exit shuts it down.
    window.Reset();
    text.Reset();
    ui->GetRoot()->RemoveAllChildren();
    engine->Exit();
}
