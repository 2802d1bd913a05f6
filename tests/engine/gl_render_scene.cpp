/*
 * Renders small scenes through the whole engine in a real window and judges them by the pixels
 * read back. The fixture builds a fresh engine, scene, zone, camera and viewport for each test. A
 * test then adds models and lights, calls RenderFrame for an image, and samples it at a fixed
 * pixel or through PixelAt, which projects a world point with the camera. Expected colours rest on
 * the zone from SetUp, with ambient 0.1 and distant black fog. Tests often render again after one
 * change, so that the two pictures can be compared.
 */
#include "engine/core/Context.h"
#include "engine/engine/Engine.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/DebugRenderer.h"
#include "engine/graphics/Skybox.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Octree.h"
#include "engine/graphics/ParticleEffect.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/graphics/RenderPath.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/StaticModel.h"
#include "engine/graphics/Technique.h"
#include "engine/graphics/Viewport.h"
#include "engine/graphics/Zone.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLFile.h"
#include "engine/scene/Scene.h"

#include "engine_TestLog.h"
#include "engine_TestWindow.h"
#include "render_TestModels.h"

#include <gtest/gtest.h>

using namespace Urho3D;

namespace
{

// The screenshot is taken to have exactly the window's size: PixelAt and the loops over whole
// pictures use these constants as bounds.
const int WIDTH = 320;
const int HEIGHT = 240;

/// A window, a scene with an octree, a zone and a camera at the origin looking along +z.
class RenderSceneTest : public ::testing::Test
{
protected:
    // The context comes first because the engine and the log are built on it, and subsystems are
    // fetched only after Initialize has succeeded. A failed ASSERT here makes GoogleTest skip the
    // test body, yet TearDown still runs.
    void SetUp() override
    {
        context_ = new Context();
        engine_ = new Engine(context_);
        log_ = new TestLog(context_);
        ASSERT_TRUE(engine_->Initialize(WindowedEngineParameters(WIDTH, HEIGHT)));
        graphics_ = context_->GetSubsystem<Graphics>();
        renderer_ = context_->GetSubsystem<Renderer>();
        cache_ = context_->GetSubsystem<ResourceCache>();
        ASSERT_TRUE(graphics_ && graphics_->IsInitialized());
        ASSERT_NE(renderer_, nullptr);

        scene_ = new Scene(context_);
        scene_->CreateComponent<Octree>();
        zone_ = scene_->CreateChild("Zone")->CreateComponent<Zone>();
        // Large enough to hold every object and camera position the tests use, so this one zone
        // decides the ambient light and fog everywhere.
        zone_->SetBoundingBox(BoundingBox(-1000.0f, 1000.0f));
        zone_->SetAmbientColor(Color(0.1f, 0.1f, 0.1f));
        zone_->SetFogColor(Color(0.0f, 0.0f, 0.0f));
        // Fog starts beyond the camera's far clip of 300, so it tints no model unless a test moves
        // it closer. Its black colour still matters, since empty background pixels show it.
        zone_->SetFogStart(500.0f);
        zone_->SetFogEnd(600.0f);
        cameraNode_ = scene_->CreateChild("Camera");
        camera_ = cameraNode_->CreateComponent<Camera>();
        camera_->SetFarClip(300.0f);
        viewport_ = new Viewport(context_, scene_, camera_);
        ASSERT_TRUE(viewport_->SetRenderPath(cache_->GetResource<XMLFile>("RenderPaths/Forward.xml")));
        renderer_->SetViewport(0, viewport_);
        box_ = CreateBoxModel(context_);
    }

    // Viewport and scene are let go while the engine is still running, and the engine exits before
    // the log and the context it was built on are released.
    void TearDown() override
    {
        viewport_.Reset();
        scene_.Reset();
        engine_->Exit();
        log_.Reset();
        context_.Reset();
    }

    // Makes a new material on each call, so a test can change the colour of one without touching
    // the others, even when they share a cached technique.
    SharedPtr<Material> MakeMaterial(const char* technique, const Color& color)
    {
        SharedPtr<Material> material(new Material(context_));
        material->SetTechnique(0, cache_->GetResource<Technique>(technique));
        material->SetShaderParameter("MatDiffColor", color);
        return material;
    }

    // The returned pointer is not owning: the component lives as long as its node in the scene.
    // The box model is one unit wide and centred, so scale 2 at z = 5 puts the front face at z =
    // 4, which is how tests choose their sample points.
    StaticModel* AddModel(Model* model, const Vector3& position, const Vector3& scale, Material* material)
    {
        Node* node = scene_->CreateChild("Model");
        node->SetPosition(position);
        node->SetScale(scale);
        auto* staticModel = node->CreateComponent<StaticModel>();
        staticModel->SetModel(model);
        staticModel->SetMaterial(material);
        return staticModel;
    }

    // A directional light needs no position, only the direction of its node.
    Light* AddDirectionalLight(const Vector3& direction, bool shadows)
    {
        Node* node = scene_->CreateChild("DirectionalLight");
        node->SetDirection(direction);
        auto* light = node->CreateComponent<Light>();
        light->SetLightType(LIGHT_DIRECTIONAL);
        light->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
        light->SetCastShadows(shadows);
        light->SetShadowBias(BiasParameters(0.00025f, 0.5f, 0.0f));
        // The shadow splits end at 10, 50 and 200 units, and the zero leaves the fourth unused.
        // Shadows begin to fade at 0.8 of the range, that is at 160, far past the objects in these
        // tests.
        light->SetShadowCascade(CascadeParameters(10.0f, 50.0f, 200.0f, 0.0f, 0.8f, 1.0f));
        return light;
    }

    /// Draws one frame and reads it back.
    SharedPtr<Image> RenderFrame()
    {
        // The picture must be read after Render and before EndFrame, because the back buffer is
        // not reliable once it has been presented. The checks are EXPECT because ASSERT cannot be
        // used in a function that returns a value. Scene time does not advance here; a test that
        // needs it calls Update itself.
        EXPECT_TRUE(graphics_->BeginFrame());
        renderer_->Render();
        SharedPtr<Image> shot(new Image(context_));
        EXPECT_TRUE(graphics_->TakeScreenShot(*shot));
        graphics_->EndFrame();
        return shot;
    }

    /// The pixel where a world point appears.
    Color PixelAt(Image& image, const Vector3& world)
    {
        // Screen coordinates run from 0 to 1, so (0.5, 0.5) becomes pixel (160, 120). The clamp
        // turns a coordinate of exactly 1 into the last pixel, but it also means that a point off
        // the screen silently reads a border pixel. Nothing checks for occlusion: the result is
        // whatever is drawn at that spot.
        Vector2 screen = camera_->WorldToScreenPoint(world);
        return image.GetPixel(Clamp(static_cast<int>(screen.x_ * WIDTH), 0, WIDTH - 1),
            Clamp(static_cast<int>(screen.y_ * HEIGHT), 0, HEIGHT - 1));
    }

    SharedPtr<Context> context_;
    SharedPtr<Engine> engine_;
    SharedPtr<TestLog> log_;
    // Subsystems belong to the context, so these plain pointers are valid only while it lives.
    Graphics* graphics_{};
    Renderer* renderer_{};
    ResourceCache* cache_{};
    SharedPtr<Scene> scene_;
    // Zone, camera node and camera belong to the scene and must not be used after it is reset.
    Zone* zone_{};
    Node* cameraNode_{};
    Camera* camera_{};
    SharedPtr<Viewport> viewport_;
    SharedPtr<Model> box_;
};

TEST_F(RenderSceneTest, DirectionalLightBrightensTheFacesTurnedToIt)
{
    SharedPtr<Material> white = MakeMaterial("Techniques/NoTexture.xml", Color::WHITE);
    StaticModel* box = AddModel(box_, Vector3(0, 0, 5), Vector3(2, 2, 2), white);
    // Turned 45 degrees, the box shows the camera a face on each side; the light shines from the left.
    box->GetNode()->SetRotation(Quaternion(45.0f, Vector3::UP));
    AddDirectionalLight(Vector3(1, 0, 0), false);
    SharedPtr<Image> shot = RenderFrame();
    // The box's nearest edge is at x = 0, z = 5 - 1.414 = 3.586, so samples at x = -0.5 and 0.5
    // fall on different faces. The points lie slightly inside the box, which is harmless because
    // only their place on the screen counts.
    Color litSide = PixelAt(*shot, Vector3(-0.5f, 0, 4.5f));
    Color ambientSide = PixelAt(*shot, Vector3(0.5f, 0, 4.5f));
    Color background = shot->GetPixel(2, 2);
    // Lit: ambient 0.1 plus 0.707 of the light; unlit: ambient only.
    EXPECT_NEAR(litSide.r_, 0.1f + 0.707f, 0.06f);
    EXPECT_NEAR(ambientSide.r_, 0.1f, 0.03f);
    EXPECT_LT(background.SumRGB(), 0.05f);

    // Switching the light off leaves both faces at the ambient level.
    scene_->GetChild("DirectionalLight")->SetEnabled(false);
    shot = RenderFrame();
    EXPECT_NEAR(PixelAt(*shot, Vector3(-0.5f, 0, 4.5f)).r_, 0.1f, 0.03f);
}

TEST_F(RenderSceneTest, PointLightReachesOnlyItsRange)
{
    SharedPtr<Material> white = MakeMaterial("Techniques/NoTexture.xml", Color::WHITE);
    AddModel(box_, Vector3(-2, 0, 10), Vector3(2, 2, 2), white);
    AddModel(box_, Vector3(2, 0, 10), Vector3(2, 2, 2), white);
    Node* lightNode = scene_->CreateChild("Light");
    lightNode->SetPosition(Vector3(-2, 0, 7));
    // No type is set, so the test relies on a new light being a point light.
    auto* light = lightNode->CreateComponent<Light>();
    light->SetRange(4.0f);
    SharedPtr<Image> shot = RenderFrame();
    // This point is 2 units from the light, half its range.
    EXPECT_GT(PixelAt(*shot, Vector3(-2, 0, 9)).r_, 0.3f);
    // This point is 4 across and 2 deep from the light, about 4.47 units away and just out of
    // range. The near edge of the same face, at x = 1, is about 3.6 away and may be lit, so the
    // sample must stay at the middle.
    EXPECT_NEAR(PixelAt(*shot, Vector3(2, 0, 9)).r_, 0.1f, 0.03f);
}

TEST_F(RenderSceneTest, ShadowDarkensThePlaneUnderTheBox)
{
    SharedPtr<Material> white = MakeMaterial("Techniques/NoTexture.xml", Color::WHITE);
    AddModel(CreatePlaneModel(context_), Vector3::ZERO, Vector3(40, 1, 40), white);
    StaticModel* box = AddModel(box_, Vector3(0, 3, 0), Vector3(2, 2, 2), white);
    // The light, the caster and the renderer each have a shadow switch, and all of them have to be
    // on.
    box->SetCastShadows(true);
    // Light falling at 45 degrees moves the shadow by the height of the caster.
    AddDirectionalLight(Vector3(1, -1, 0), true);
    cameraNode_->SetPosition(Vector3(0, 20, 0));
    // A pitch of 90 degrees makes the camera look straight down at the plane.
    cameraNode_->SetRotation(Quaternion(90.0f, 0.0f, 0.0f));

    SharedPtr<Image> shot = RenderFrame();
    // The box spans y from 2 to 4 and x from -1 to 1, so its shadow covers x from 1 to 5. At 3.5
    // the sample is inside the shadow and clear of the box as seen from above, which hides the
    // plane only up to x = 1.25.
    Color shadowed = PixelAt(*shot, Vector3(3.5f, 0, 0));
    Color open = PixelAt(*shot, Vector3(-5, 0, 0));
    // Same x but z = 4, outside the shadow's strip from -1 to 1.
    Color besideShadow = PixelAt(*shot, Vector3(3.5f, 0, 4));
    EXPECT_NEAR(open.r_, 0.1f + 0.707f, 0.06f);
    EXPECT_NEAR(besideShadow.r_, open.r_, 0.03f);
    EXPECT_NEAR(shadowed.r_, 0.1f, 0.05f);

    // Without shadow drawing the plane is lit there too.
    renderer_->SetDrawShadows(false);
    shot = RenderFrame();
    EXPECT_NEAR(PixelAt(*shot, Vector3(3.5f, 0, 0)).r_, open.r_, 0.03f);
}

TEST_F(RenderSceneTest, FogHidesDistantObjectsInTheZoneFogColour)
{
    zone_->SetFogColor(Color(0.2f, 0.4f, 0.8f));
    zone_->SetFogStart(20.0f);
    zone_->SetFogEnd(40.0f);
    SharedPtr<Material> red = MakeMaterial("Techniques/NoTextureUnlit.xml", Color::RED);
    AddModel(box_, Vector3(-3, 0, 10), Vector3(2, 2, 2), red);
    AddModel(box_, Vector3(3, 0, 30), Vector3(2, 2, 2), red);
    // Past the fog end but within the far clip of 300, so it is still drawn, in pure fog colour.
    AddModel(box_, Vector3(0, 0, 100), Vector3(10, 10, 10), red);
    SharedPtr<Image> shot = RenderFrame();

    Color nearBox = PixelAt(*shot, Vector3(-3, 0, 9));
    Color halfway = PixelAt(*shot, Vector3(3, 0, 29));
    Color farBox = PixelAt(*shot, Vector3(0, 0, 95));
    Color background = shot->GetPixel(2, 2);
    EXPECT_NEAR(nearBox.r_, 1.0f, 0.02f);
    EXPECT_NEAR(nearBox.b_, 0.0f, 0.02f);
    // Fog grows linearly from 20 to 40. The visible face is at 29, so 0.55 of the red remains: red
    // is 0.55 + 0.45 * 0.2 = 0.64 and blue is 0.45 * 0.8 = 0.36. The expected values belong to the
    // midpoint at 30, and the tolerance covers the difference.
    EXPECT_NEAR(halfway.r_, 0.6f, 0.08f);
    EXPECT_NEAR(halfway.b_, 0.4f, 0.08f);
    EXPECT_NEAR(farBox.r_, 0.2f, 0.02f);
    EXPECT_NEAR(farBox.b_, 0.8f, 0.02f);
    // The clear colour is the fog colour too.
    EXPECT_NEAR(background.g_, 0.4f, 0.02f);

    // Equal start and end fog everything past that distance completely.
    zone_->SetFogStart(25.0f);
    zone_->SetFogEnd(25.0f);
    shot = RenderFrame();
    EXPECT_NEAR(PixelAt(*shot, Vector3(-3, 0, 9)).r_, 1.0f, 0.02f);
    EXPECT_NEAR(PixelAt(*shot, Vector3(3, 0, 29)).b_, 0.8f, 0.02f);
}

TEST_F(RenderSceneTest, PostProcessStepsChangeTheImageOnlyWhenEnabled)
{
    SharedPtr<Material> grey = MakeMaterial("Techniques/NoTextureUnlit.xml", Color(0.2f, 0.2f, 0.2f));
    AddModel(box_, Vector3(0, 0, 5), Vector3(2, 2, 2), grey);
    // The steps are added to a clone, so the path the viewport already uses stays as it was until
    // the new one is set.
    SharedPtr<RenderPath> path = viewport_->GetRenderPath()->Clone();
    for (const char* name : {"PostProcess/Bloom.xml", "PostProcess/FXAA2.xml", "PostProcess/GammaCorrection.xml"})
        ASSERT_TRUE(path->Append(cache_->GetResource<XMLFile>(name)));
    path->SetShaderParameter("BloomMix", Vector2(1.0f, 1.0f));
    for (const char* tag : {"Bloom", "FXAA2", "GammaCorrection"})
        path->SetEnabled(tag, false);
    // The viewport has to keep using this very object, since the later SetEnabled calls go to path
    // and are expected to show without setting it again.
    viewport_->SetRenderPath(path);

    SharedPtr<Image> plain = RenderFrame();
    Color centre = plain->GetPixel(WIDTH / 2, HEIGHT / 2);
    EXPECT_NEAR(centre.r_, 0.2f, 0.02f);

    path->SetEnabled("GammaCorrection", true);
    SharedPtr<Image> gamma = RenderFrame();
    // For 0.2 the expected value is about 0.48, well apart from the input, so a step that did
    // nothing would fail.
    EXPECT_NEAR(gamma->GetPixel(WIDTH / 2, HEIGHT / 2).r_, std::pow(0.2f, 1.0f / 2.2f), 0.03f);
    // Zero stays zero under a power curve, so the background must remain black.
    EXPECT_LT(gamma->GetPixel(2, 2).SumRGB(), 0.05f);

    path->SetEnabled("GammaCorrection", false);
    path->SetEnabled("FXAA2", true);
    SharedPtr<Image> fxaa = RenderFrame();
    // Flat areas stay as they are.
    EXPECT_NEAR(fxaa->GetPixel(WIDTH / 2, HEIGHT / 2).r_, 0.2f, 0.02f);

    // A bright box glows into its surroundings.
    path->SetEnabled("FXAA2", false);
    grey->SetShaderParameter("MatDiffColor", Color::WHITE);
    // The box has just turned from grey to white, so the earlier plain picture no longer serves as
    // a baseline.
    SharedPtr<Image> noBloom = RenderFrame();
    path->SetEnabled("Bloom", true);
    SharedPtr<Image> bloom = RenderFrame();
    // Projects the right edge of the front face; three pixels further right lies just outside the
    // box, where only the glow can add light.
    Vector2 edge = camera_->WorldToScreenPoint(Vector3(1.0f, 0, 4));
    int x = static_cast<int>(edge.x_ * WIDTH) + 3;
    EXPECT_LT(noBloom->GetPixel(x, HEIGHT / 2).r_, 0.02f);
    EXPECT_GT(bloom->GetPixel(x, HEIGHT / 2).r_, 0.05f);
}

TEST_F(RenderSceneTest, BloomLooksTheSameDrawnIntoTheWindowOrIntoTheViewportTexture)
{
    // Bright boxes of a few sizes over a dim one: the glow has edges, corners and small spots to show.
    SharedPtr<Material> white = MakeMaterial("Techniques/NoTextureUnlit.xml", Color::WHITE);
    AddModel(box_, Vector3(0, 0, 8), Vector3(4, 4, 1), MakeMaterial("Techniques/NoTextureUnlit.xml", Color(0.2f, 0.3f, 0.4f)));
    AddModel(box_, Vector3(-1.0f, 0.5f, 6), Vector3(0.6f, 0.6f, 0.6f), white);
    AddModel(box_, Vector3(1.2f, -0.7f, 6), Vector3(0.1f, 0.1f, 0.1f), white);
    SharedPtr<RenderPath> path = viewport_->GetRenderPath()->Clone();
    ASSERT_TRUE(path->Append(cache_->GetResource<XMLFile>("PostProcess/Bloom.xml")));
    path->SetShaderParameter("BloomMix", Vector2(0.9f, 0.6f));
    viewport_->SetRenderPath(path);
    SharedPtr<Image> inWindow = RenderFrame();

    // A plain copy of the viewport at the end: the glow is then added in the viewport texture, not
    // on the way into the window.
    RenderPathCommand copy;
    copy.type_ = CMD_QUAD;
    copy.vertexShaderName_ = copy.pixelShaderName_ = "CopyFramebuffer";
    copy.SetTextureName(TU_DIFFUSE, "viewport");
    // The command goes into the path already set on the viewport, and the next frame must pick it
    // up.
    path->AddCommand(copy);
    SharedPtr<Image> offscreen = RenderFrame();

    float largest = 0.0f;
    float glow = 0.0f;
    for (int y = 0; y < HEIGHT; ++y)
    {
        for (int x = 0; x < WIDTH; ++x)
        {
            const Color a = inWindow->GetPixel(x, y);
            const Color b = offscreen->GetPixel(x, y);
            // Keeps the worst difference of any channel at any pixel, so a small local fault is
            // not averaged away.
            largest = Max(largest, Max(Abs(a.r_ - b.r_), Max(Abs(a.g_ - b.g_), Abs(a.b_ - b.b_))));
            glow = Max(glow, a.r_);
        }
    }
    // Guards against an empty pass: two black pictures would also match each other.
    EXPECT_GT(glow, 0.9f);
    // Allows three steps of an 8-bit channel.
    EXPECT_LE(largest, 3.0f / 255.0f);
}

TEST_F(RenderSceneTest, ParticlesAndViewMasks)
{
    SharedPtr<Material> white = MakeMaterial("Techniques/NoTextureUnlit.xml", Color::WHITE);
    StaticModel* box = AddModel(box_, Vector3(0, 0, 5), Vector3(2, 2, 2), white);
    // An object is drawn when its mask and the camera's share a bit: 2 & 1 is 0, so the box is
    // hidden, while the later 3 & 1 is 1 and shows it.
    box->SetViewMask(2);
    camera_->SetViewMask(1);
    SharedPtr<Image> shot = RenderFrame();
    EXPECT_LT(shot->GetPixel(WIDTH / 2, HEIGHT / 2).SumRGB(), 0.05f);
    EXPECT_FALSE(box->IsInView());

    box->SetViewMask(3);
    shot = RenderFrame();
    EXPECT_GT(shot->GetPixel(WIDTH / 2, HEIGHT / 2).r_, 0.95f);
    EXPECT_TRUE(box->IsInView());
    // Clears the centre of the view, so that only particles can colour it below.
    box->GetNode()->SetEnabled(false);

    SharedPtr<ParticleEffect> effect(new ParticleEffect(context_));
    effect->SetMaterial(MakeMaterial("Techniques/NoTextureAdd.xml", Color(0.5f, 0.5f, 0.0f)));
    effect->SetNumParticles(50);
    // Zero emitter size and zero velocity keep all particles at the same point. A lifetime of 10
    // seconds far exceeds the half second simulated, so none expire before the picture is taken.
    effect->SetEmitterSize(Vector3::ZERO);
    effect->SetMinVelocity(0.0f);
    effect->SetMaxVelocity(0.0f);
    effect->SetMinParticleSize(Vector2(1.0f, 1.0f));
    effect->SetMaxParticleSize(Vector2(1.0f, 1.0f));
    effect->SetMinTimeToLive(10.0f);
    effect->SetMaxTimeToLive(10.0f);
    Node* emitterNode = scene_->CreateChild("pe");
    emitterNode->SetPosition(Vector3(0, 0, 5));
    auto* emitter = emitterNode->CreateComponent<ParticleEmitter>();
    emitter->SetEffect(effect);
    // Out of sight it waits; seen once, it runs.
    scene_->Update(0.25f);
    EXPECT_EQ(emitter->GetNumActiveParticles(), 0u);
    RenderFrame();
    scene_->Update(0.25f);
    // At least two particles are needed for the colour check below: each adds 0.5 to red and
    // green, so one would give only 0.5 and two reach 1.0.
    ASSERT_GT(emitter->GetNumActiveParticles(), 1u);
    shot = RenderFrame();
    // Additive particles stacked at one place sum up.
    Color centre = shot->GetPixel(WIDTH / 2, HEIGHT / 2);
    EXPECT_GT(centre.r_, 0.9f);
    EXPECT_LT(centre.b_, 0.05f);
    EXPECT_LT(shot->GetPixel(2, 2).SumRGB(), 0.05f);
}

TEST_F(RenderSceneTest, SkyStaysBehindTheSceneAndDebugLinesAreDrawn)
{
    Image image(context_);
    ASSERT_TRUE(image.SetSize(4, 4, 3));
    for (int y = 0; y < 4; ++y)
    {
        // Every texel is the same colour, so filtering and the face being looked at cannot affect
        // the result.
        for (int x = 0; x < 4; ++x)
            image.SetPixel(x, y, Color(0.0f, 0.6f, 0.0f));
    }
    SharedPtr<Texture2D> texture(new Texture2D(context_));
    ASSERT_TRUE(texture->SetData(&image));
    SharedPtr<Material> skyMaterial = MakeMaterial("Techniques/DiffSkyboxPlane.xml", Color::WHITE);
    skyMaterial->SetTexture(TU_DIFFUSE, texture);
    Node* skyNode = scene_->CreateChild("Sky");
    // Puts the faces of the sky box 750 units from its centre, well past the far clip of 300.
    skyNode->SetScale(1500.0f);
    auto* sky = skyNode->CreateComponent<Skybox>();
    sky->SetModel(box_);
    sky->SetMaterial(skyMaterial);
    AddModel(box_, Vector3(0, 0, 5), Vector3(1, 1, 1), MakeMaterial("Techniques/NoTextureUnlit.xml", Color::RED));

    // The sky lies far beyond the far clip, yet fills the background; the camera may move anywhere.
    cameraNode_->SetPosition(Vector3(0, 0, -2));
    SharedPtr<Image> shot = RenderFrame();
    EXPECT_NEAR(shot->GetPixel(2, 2).g_, 0.6f, 0.03f);
    EXPECT_NEAR(shot->GetPixel(WIDTH / 2, HEIGHT / 2).r_, 1.0f, 0.02f);
    EXPECT_LT(shot->GetPixel(WIDTH / 2, HEIGHT / 2).g_, 0.05f);

    // Debug lines of the frame are drawn over the scene, then dropped.
    auto* debug = scene_->CreateComponent<DebugRenderer>();
    // The last argument turns the depth test off, so the line is not hidden by anything nearer. It
    // is level with the camera and runs out of view on both sides, so it crosses the middle row at
    // column 20.
    debug->AddLine(Vector3(-50, 0, 40), Vector3(50, 0, 40), Color::BLUE, false);
    EXPECT_EQ(debug->GetNumLines(), 1u);
    shot = RenderFrame();
    // A one-pixel line may fall on either row next to the centre.
    float onLine = 0.0f;
    for (int y = HEIGHT / 2 - 1; y <= HEIGHT / 2 + 1; ++y)
        onLine = Max(onLine, shot->GetPixel(20, y).b_);
    // Sky and box have no blue, so blue in this column can come only from the line.
    EXPECT_GT(onLine, 0.9f);
    debug->ClearContent();
    shot = RenderFrame();
    EXPECT_LT(shot->GetPixel(20, HEIGHT / 2).b_, 0.05f);
}

}

TEST_F(RenderSceneTest, InstancedDrawingGivesTheSamePicture)
{
    SharedPtr<Material> white = MakeMaterial("Techniques/NoTexture.xml", Color::WHITE);
    SharedPtr<Material> green = MakeMaterial("Techniques/NoTexture.xml", Color(0.2f, 0.8f, 0.2f));
    AddModel(CreatePlaneModel(context_), Vector3::ZERO, Vector3(40, 1, 40), white);
    std::vector<StaticModel*> boxes;
    for (int i = 0; i < 9; ++i)
    {
        // Lays out a 3 by 3 grid by integer arithmetic. For i = 5 the column is 2 and the row is
        // 1, giving x = 4, y = 1.5, z = 0 and the white material. Even indices are green, so there
        // are five green and four white boxes.
        StaticModel* box = AddModel(box_, Vector3((i % 3 - 1) * 4.0f, 1.0f + (i % 2) * 0.5f, (i / 3 - 1) * 4.0f),
            Vector3::ONE, i % 2 ? white : green);
        box->SetCastShadows(true);
        // A different turn for each box makes a mixed-up instance transform visible in the
        // picture.
        box->GetNode()->SetRotation(Quaternion(0.0f, i * 20.0f, 0.0f));
        boxes.push_back(box);
    }
    AddDirectionalLight(Vector3(1, -1, 0.5f), true);
    cameraNode_->SetPosition(Vector3(0, 20, -6));
    cameraNode_->SetRotation(Quaternion(70.0f, 0.0f, 0.0f));

    // Counts pixels where some channel differs by more than two 8-bit steps. The callers allow one
    // pixel in a thousand, which is 76 of 76800.
    auto compare = [](Image& lhs, Image& rhs) {
        int differing = 0;
        for (int y = 0; y < HEIGHT; ++y)
        {
            for (int x = 0; x < WIDTH; ++x)
            {
                Color a = lhs.GetPixel(x, y);
                Color b = rhs.GetPixel(x, y);
                if (Abs(a.r_ - b.r_) > 2.0f / 255.0f || Abs(a.g_ - b.g_) > 2.0f / 255.0f || Abs(a.b_ - b.b_) > 2.0f / 255.0f)
                    ++differing;
            }
        }
        return differing;
    };

    renderer_->SetDynamicInstancing(true);
    SharedPtr<Image> instanced = RenderFrame();
    // The count describes the frame just drawn, so it has to be read before the next RenderFrame.
    unsigned instancedDraws = renderer_->GetNumBatches();
    renderer_->SetDynamicInstancing(false);
    SharedPtr<Image> single = RenderFrame();
    unsigned singleDraws = renderer_->GetNumBatches();
    // Equal boxes become one draw per material and pass, shadow splits included.
    EXPECT_LT(instancedDraws, singleDraws);
    EXPECT_LE(compare(*instanced, *single), WIDTH * HEIGHT / 1000);
    // The boxes' shadows reach the plane.
    EXPECT_LT(PixelAt(*instanced, Vector3(1.2f, 0, 0)).r_, PixelAt(*instanced, Vector3(-6, 0, -8)).r_ - 0.2f);

    // A box given another material leaves its group and shows that material at once.
    SharedPtr<Material> red = MakeMaterial("Techniques/NoTexture.xml", Color(1.0f, 0.0f, 0.0f));
    // Index 4 is the middle box and was green, so it leaves a group that still has four members.
    boxes[4]->SetMaterial(red);
    renderer_->SetDynamicInstancing(true);
    instanced = RenderFrame();
    // Half a unit above the centre is the top face, which this high camera sees.
    Color changed = PixelAt(*instanced, boxes[4]->GetNode()->GetWorldPosition() + Vector3(0, 0.5f, 0));
    EXPECT_GT(changed.r_, 0.3f);
    // The red material has no green, so leftover green would mean the old material is still in
    // use.
    EXPECT_LT(changed.g_, 0.05f);
    Color neighbour = PixelAt(*instanced, boxes[2]->GetNode()->GetWorldPosition() + Vector3(0, 0.5f, 0));
    // Box 2 was in the same green group and must keep its colour after the middle box has left.
    EXPECT_GT(neighbour.g_, neighbour.r_);
    renderer_->SetDynamicInstancing(false);
    single = RenderFrame();
    // Repeats the comparison with the changed material, since regrouping could break the instanced
    // picture alone.
    EXPECT_LE(compare(*instanced, *single), WIDTH * HEIGHT / 1000);
}
