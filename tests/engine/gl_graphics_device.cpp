/*
 * Draws into a real 320 by 240 window and reads pixels back to check clearing, transforms, texture
 * orientation and render targets. The fixture opens the window and begins a frame, and the tests
 * then set state and draw directly, without running engine frames. UseBasic() sets a known shader
 * and render state, so a test makes its own state changes after that call. Pixel positions count
 * from the top left.
 */
#include "engine/core/Context.h"
#include "engine/engine/Engine.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/IndexBuffer.h"
#include "engine/graphics/ShaderVariation.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/VertexBuffer.h"

#include "engine_TestLog.h"
#include "engine_TestWindow.h"

#include <gtest/gtest.h>

using namespace Urho3D;

namespace
{

class GraphicsDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context_ = new Context();
        engine_ = new Engine(context_);
        log_ = new TestLog(context_);
        ASSERT_TRUE(engine_->Initialize(WindowedEngineParameters(320, 240)));
        graphics_ = context_->GetSubsystem<Graphics>();
        ASSERT_NE(graphics_, nullptr);
        ASSERT_TRUE(graphics_->IsInitialized());
        ASSERT_TRUE(graphics_->BeginFrame());
    }

    void TearDown() override
    {
        // The engine shuts down while the log still listens; the context goes last because the
        // other objects were built on it.
        engine_->Exit();
        log_.Reset();
        context_.Reset();
    }

    // Takes a full screenshot per call, so it shows everything drawn so far. EXPECT is used
    // because a fatal ASSERT cannot return from a function with a result.
    Color Pixel(int x, int y)
    {
        Image shot(context_);
        EXPECT_TRUE(graphics_->TakeScreenShot(shot));
        return shot.GetPixel(x, y);
    }

    // A failed ASSERT leaves this function but not the calling test.
    void UseBasic(const String& defines)
    {
        ShaderVariation* vs = graphics_->GetShader(VS, "Basic", defines);
        ShaderVariation* ps = graphics_->GetShader(PS, "Basic", defines);
        ASSERT_NE(vs, nullptr);
        ASSERT_NE(ps, nullptr);
        graphics_->SetShaders(vs, ps);
        ASSERT_NE(graphics_->GetShaderProgram(), nullptr) << vs->GetCompilerOutput().CString();
        // With identity matrices, vertex positions are clip coordinates: -1 to 1 spans the whole
        // target.
        graphics_->SetShaderParameter(VSP_MODEL, Matrix3x4::IDENTITY);
        graphics_->SetShaderParameter(VSP_VIEWPROJ, Matrix4::IDENTITY);
        graphics_->SetShaderParameter(PSP_MATDIFFCOLOR, Color::WHITE);
        // Depth and winding cannot hide a triangle unless a test changes these two states
        // afterwards.
        graphics_->SetDepthTest(CMP_ALWAYS);
        graphics_->SetCullMode(CULL_NONE);
    }

    /// A quad over the whole target with texture coordinates (0, 0) at the top left.
    SharedPtr<Geometry> MakeScreenQuad()
    {
        // Five floats per vertex, x, y, z, u, v, in the order of the mask below. The first vertex
        // is the top left corner with (0, 0).
        const float vertices[] = {-1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, -1, 0, 1, 1, -1, -1, 0, 0, 1};
        // The first triangle covers the upper right half and the second the lower left; drawing
        // three indices gives the first alone.
        const unsigned short indices[] = {0, 1, 2, 0, 2, 3};
        SharedPtr<VertexBuffer> vb(new VertexBuffer(context_));
        vb->SetSize(4, MASK_POSITION | MASK_TEXCOORD1);
        vb->SetData(vertices);
        SharedPtr<IndexBuffer> ib(new IndexBuffer(context_));
        // The flag must match the index type: false goes with 16-bit unsigned short data.
        ib->SetSize(6, false);
        ib->SetData(indices);
        SharedPtr<Geometry> geometry(new Geometry(context_));
        geometry->SetVertexBuffer(0, vb);
        geometry->SetIndexBuffer(ib);
        geometry->SetDrawRange(TRIANGLE_LIST, 0, 6);
        return geometry;
    }

    SharedPtr<Context> context_;
    Engine* engine_{};
    SharedPtr<TestLog> log_;
    Graphics* graphics_{};
};

// The tolerance of 0.02 is about 5 steps of 255, which absorbs rounding to 8 bits. Alpha is not
// compared.
void ExpectColor(const Color& actual, const Color& expected, float tolerance = 0.02f)
{
    EXPECT_NEAR(actual.r_, expected.r_, tolerance);
    EXPECT_NEAR(actual.g_, expected.g_, tolerance);
    EXPECT_NEAR(actual.b_, expected.b_, tolerance);
}

}

TEST_F(GraphicsDeviceTest, WindowHasTheRequestedSizeAndClears)
{
    EXPECT_EQ(graphics_->GetWidth(), 320);
    EXPECT_EQ(graphics_->GetHeight(), 240);
    graphics_->Clear(CLEAR_COLOR | CLEAR_DEPTH, Color(0.2f, 0.4f, 0.6f));
    Image shot(context_);
    ASSERT_TRUE(graphics_->TakeScreenShot(shot));
    EXPECT_EQ(shot.GetWidth(), 320);
    EXPECT_EQ(shot.GetHeight(), 240);
    EXPECT_EQ(shot.GetComponents(), 3u);
    ExpectColor(shot.GetPixel(10, 10), Color(0.2f, 0.4f, 0.6f));
    ExpectColor(shot.GetPixel(319, 239), Color(0.2f, 0.4f, 0.6f));

    // Clearing a viewport reaches only the viewport; its rectangle counts from the top left.
    graphics_->SetViewport(IntRect(0, 0, 160, 120));
    graphics_->Clear(CLEAR_COLOR, Color(1, 0, 0));
    ExpectColor(Pixel(10, 10), Color(1, 0, 0));
    ExpectColor(Pixel(300, 200), Color(0.2f, 0.4f, 0.6f));
    // This point tells the two origins apart: a viewport counted from the bottom left would have
    // painted it red.
    ExpectColor(Pixel(10, 200), Color(0.2f, 0.4f, 0.6f));
}

TEST_F(GraphicsDeviceTest, DrawsAColouredTriangleWhereTheTransformPutsIt)
{
    graphics_->Clear(CLEAR_COLOR | CLEAR_DEPTH, Color::BLACK);
    struct Vertex
    {
        float x_, y_, z_;
        unsigned color_;
    };
    // Red and blue are both zero, so the colour is green whichever of the two comes first in
    // memory.
    const Vertex vertices[] = {{-0.5f, -0.5f, 0, 0xff00ff00}, {0, 0.5f, 0, 0xff00ff00}, {0.5f, -0.5f, 0, 0xff00ff00}};
    const unsigned short indices[] = {0, 1, 2};
    SharedPtr<VertexBuffer> vb(new VertexBuffer(context_));
    vb->SetSize(3, MASK_POSITION | MASK_COLOR);
    // The mask must give the same 16 bytes as the struct, 12 for the position and 4 for the
    // colour, or SetData() would read the vertices at the wrong stride.
    ASSERT_EQ(vb->GetVertexSize(), sizeof(Vertex));
    vb->SetData(vertices);
    SharedPtr<IndexBuffer> ib(new IndexBuffer(context_));
    ib->SetSize(3, false);
    ib->SetData(indices);
    SharedPtr<Geometry> geometry(new Geometry(context_));
    geometry->SetVertexBuffer(0, vb);
    geometry->SetIndexBuffer(ib);
    geometry->SetDrawRange(TRIANGLE_LIST, 0, 3);

    UseBasic("VERTEXCOLOR");
    geometry->Draw(graphics_);
    EXPECT_EQ(graphics_->GetNumBatches(), 1u);
    EXPECT_EQ(graphics_->GetNumPrimitives(), 1u);
    // The triangle spans x from 80 to 240 and y from 60 to 180 in pixels, so the centre is inside.
    ExpectColor(Pixel(160, 120), Color(0, 1, 0));
    ExpectColor(Pixel(2, 2), Color::BLACK);
    // The apex points up: low on the left is inside, high on the left is not.
    ExpectColor(Pixel(110, 170), Color(0, 1, 0));
    ExpectColor(Pixel(110, 70), Color::BLACK);

    // A translation in the model matrix moves it right; the colour parameter tints it.
    graphics_->Clear(CLEAR_COLOR, Color::BLACK);
    graphics_->SetShaderParameter(VSP_MODEL, Matrix3x4(Vector3(0.5f, 0, 0), Quaternion::IDENTITY, 1.0f));
    graphics_->SetShaderParameter(PSP_MATDIFFCOLOR, Color(0.5f, 0.5f, 0.5f));
    geometry->Draw(graphics_);
    // Moving by 0.5 is a quarter of the width, 80 pixels, so the old centre lands here. Its colour
    // is 1 * 0.5 in green.
    ExpectColor(Pixel(240, 120), Color(0, 0.5f, 0));
    ExpectColor(Pixel(80, 120), Color::BLACK);
}

TEST_F(GraphicsDeviceTest, ImageTexturesKeepTheirTopRowAtTheTop)
{
    Image image(context_);
    ASSERT_TRUE(image.SetSize(2, 2, 4));
    image.SetPixel(0, 0, Color(1, 0, 0));
    image.SetPixel(1, 0, Color(1, 0, 0));
    image.SetPixel(0, 1, Color(0, 0, 1));
    image.SetPixel(1, 1, Color(0, 0, 1));
    SharedPtr<Texture2D> texture(new Texture2D(context_));
    // Linear filtering could blend the red and blue rows; nearest keeps the texel colours pure.
    texture->SetFilterMode(FILTER_NEAREST);
    ASSERT_TRUE(texture->SetData(&image));
    EXPECT_NE(texture->GetGPUObjectName(), 0u);

    SharedPtr<Geometry> quad = MakeScreenQuad();
    UseBasic("DIFFMAP");
    graphics_->SetTexture(TU_DIFFUSE, texture);
    quad->Draw(graphics_);
    // Row 40 of 240 gives v of about 0.17, in the upper texel row; row 200 gives about 0.84, in
    // the lower.
    ExpectColor(Pixel(160, 40), Color(1, 0, 0));
    ExpectColor(Pixel(160, 200), Color(0, 0, 1));
}

TEST_F(GraphicsDeviceTest, RendersToATextureAndSamplesIt)
{
    SharedPtr<Texture2D> target(new Texture2D(context_));
    ASSERT_TRUE(target->SetSize(64, 32, Graphics::GetRGBAFormat(), TEXTURE_RENDERTARGET));
    ASSERT_NE(target->GetRenderSurface(), nullptr);

    graphics_->SetRenderTarget(0, target);
    EXPECT_EQ(graphics_->GetRenderTargetDimensions(), IntVector2(64, 32));
    EXPECT_EQ(graphics_->GetViewport(), IntRect(0, 0, 64, 32));
    graphics_->Clear(CLEAR_COLOR | CLEAR_DEPTH, Color(1, 1, 0));
    // Half the texture gets a triangle drawn with depth testing against the implicit depth buffer.
    UseBasic("");
    // Must come after UseBasic(), which sets the test to pass always.
    graphics_->SetDepthTest(CMP_LESSEQUAL);
    graphics_->SetShaderParameter(PSP_MATDIFFCOLOR, Color(1, 0, 1));
    SharedPtr<Geometry> quad = MakeScreenQuad();
    quad->SetDrawRange(TRIANGLE_LIST, 0, 3);
    quad->Draw(graphics_);

    // Row 0 of the read-back is texture row 0 (v = 0), which is the bottom of an OpenGL render.
    Image readBack(context_);
    ASSERT_TRUE(target->GetImage(readBack));
    EXPECT_EQ(readBack.GetWidth(), 64);
    ExpectColor(readBack.GetPixel(2, 0), Color(1, 1, 0));
    ExpectColor(readBack.GetPixel(61, 31), Color(1, 0, 1));

    // The texture has to stop being the target before it is sampled, since OpenGL leaves reading
    // from the texture being drawn to undefined. The viewport returns to the window size as well.
    graphics_->ResetRenderTargets();
    EXPECT_EQ(graphics_->GetViewport(), IntRect(0, 0, 320, 240));
    graphics_->Clear(CLEAR_COLOR | CLEAR_DEPTH, Color::BLACK);
    UseBasic("DIFFMAP");
    graphics_->SetTexture(TU_DIFFUSE, target);
    // The quad was cut to one triangle for the first pass; all six indices are needed to fill the
    // window.
    quad->SetDrawRange(TRIANGLE_LIST, 0, 6);
    quad->Draw(graphics_);
    // Sampled on a quad whose top has v = 0, the render shows upside down: magenta bottom right.
    ExpectColor(Pixel(20, 20), Color(1, 1, 0));
    // The colour edge runs along u + v = 1. Pixel (100, 60) gives 0.31 + 0.25, so it is yellow;
    // (220, 180) gives 0.69 + 0.75, so it is magenta.
    ExpectColor(Pixel(100, 60), Color(1, 1, 0));
    ExpectColor(Pixel(300, 220), Color(1, 0, 1));
    ExpectColor(Pixel(220, 180), Color(1, 0, 1));
    EXPECT_EQ(log_->errors_.size(), 0u);
}
