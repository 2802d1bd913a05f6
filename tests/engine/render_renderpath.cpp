/*
 * Checks render paths loaded from the CoreData XML files of the source tree, and the renderer
 * settings that can be used without graphics. The fixture's helpers parse one file, or clone a
 * base path and append three post-process files to the clone. The tests then look at the resulting
 * command list, switch steps on and off by tag and hand a path to a viewport. The renderer test
 * needs no files and builds its own context.
 */
#include "engine/core/Context.h"
#include "engine/graphics/RenderPath.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Viewport.h"
#include "engine/resource/XMLFile.h"

#include <gtest/gtest.h>

using namespace Urho3D;

namespace
{

class RenderPathTest : public ::testing::Test
{
protected:
    // A file that fails to load is recorded with its name but does not end the test: EXPECT_TRUE
    // carries on and the caller still gets a non-null XMLFile. Callers therefore check the step
    // that uses the result themselves.
    SharedPtr<XMLFile> Load(const char* name)
    {
        SharedPtr<XMLFile> file(new XMLFile(context_));
        EXPECT_TRUE(file->LoadFile(String(SOURCE_DIR) + "/CoreData/" + name)) << name;
        return file;
    }

    /// The forward path with the three post-process steps, set up the way the game does it.
    SharedPtr<RenderPath> PostProcessPath(const SharedPtr<RenderPath>& base)
    {
        // Cloning comes first so that the steps land on the copy. Appending to the base itself
        // would break the tests that compare the two.
        SharedPtr<RenderPath> path = base->Clone();
        // The steps are added behind the base path's commands in this order, so bloom comes before
        // antialiasing and gamma correction comes last.
        for (const char* name : {"PostProcess/Bloom.xml", "PostProcess/FXAA2.xml", "PostProcess/GammaCorrection.xml"})
            EXPECT_TRUE(path->Append(Load(name)));
        return path;
    }

    // Google Test builds a new fixture for each test, so no registered type or subsystem carries
    // over from one test to the next.
    SharedPtr<Context> context_{new Context()};
};

TEST_F(RenderPathTest, ForwardPathCommands)
{
    SharedPtr<RenderPath> path(new RenderPath());
    ASSERT_TRUE(path->Load(Load("RenderPaths/Forward.xml")));
    // Guards the pointers used below: GetCommand gives null for an index past the end, and
    // commands 0 to 2 are dereferenced without a further check.
    ASSERT_GE(path->GetNumCommands(), 4u);
    RenderPathCommand* clear = path->GetCommand(0);
    EXPECT_EQ(clear->type_, CMD_CLEAR);
    EXPECT_TRUE(clear->useFogColor_);
    // The comparison is exact, so a missing flag fails as well as an extra one.
    EXPECT_EQ(clear->clearFlags_, CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL);
    EXPECT_EQ(path->GetCommand(1)->type_, CMD_SCENEPASS);
    EXPECT_EQ(path->GetCommand(1)->pass_, "base");
    EXPECT_EQ(path->GetCommand(2)->type_, CMD_FORWARDLIGHTS);
    bool alphaBackToFront = false;
    // The place of the alpha pass in the list is left open, so every command is looked at. One
    // command must match both the pass and the sort mode; a match in one command and the other
    // half in another does not count.
    for (const RenderPathCommand& command : path->commands_)
        alphaBackToFront |= command.pass_ == "alpha" && command.sortMode_ == SORT_BACKTOFRONT;
    EXPECT_TRUE(alphaBackToFront);
    // The count itself is the first index past the end.
    EXPECT_EQ(path->GetCommand(path->GetNumCommands()), nullptr);
}

TEST_F(RenderPathTest, AppendedStepsAreSwitchedByTagOnAnIndependentCopy)
{
    SharedPtr<RenderPath> base(new RenderPath());
    ASSERT_TRUE(base->Load(Load("RenderPaths/Forward.xml")));
    // Taken before the steps are appended, so that a clone sharing its commands with the base
    // would show up as a changed count.
    unsigned baseCommands = base->GetNumCommands();
    SharedPtr<RenderPath> path = PostProcessPath(base);
    EXPECT_EQ(base->GetNumCommands(), baseCommands);
    // Three files with at least one command each give baseCommands + 3 or more, which is what
    // "greater than baseCommands + 2" demands.
    EXPECT_GT(path->GetNumCommands(), baseCommands + 2);

    // The parameter belongs to the bloom step. Setting it on the copy must not create it on the
    // base, where the lookup gives an empty variant.
    path->SetShaderParameter("BloomMix", Vector2(0.9f, 0.3f));
    EXPECT_EQ(path->GetShaderParameter("BloomMix").GetVector2(), Vector2(0.9f, 0.3f));
    EXPECT_TRUE(base->GetShaderParameter("BloomMix").IsEmpty());

    const char* tags[] = {"Bloom", "FXAA2", "GammaCorrection"};
    for (const char* tag : tags)
    {
        EXPECT_TRUE(path->IsAdded(tag)) << tag;
        EXPECT_FALSE(base->IsAdded(tag)) << tag;
    }
    // Each flag switches exactly the steps of its own tag.
    for (unsigned mask = 0; mask < 8; ++mask)
    {
        // Bit i of the mask stands for tags[i]. Mask 5, binary 101, enables Bloom and
        // GammaCorrection and disables FXAA2; the eight masks cover all combinations.
        for (unsigned i = 0; i < 3; ++i)
            path->SetEnabled(tags[i], (mask >> i) & 1u);
        for (unsigned i = 0; i < 3; ++i)
            EXPECT_EQ(path->IsEnabled(tags[i]), static_cast<bool>((mask >> i) & 1u)) << tags[i] << " " << mask;
        for (const RenderPathCommand& command : path->commands_)
        {
            for (unsigned i = 0; i < 3; ++i)
            {
                if (command.tag_ == tags[i])
                {
                    EXPECT_EQ(command.enabled_, static_cast<bool>((mask >> i) & 1u));
                }
            }
            // Commands without a tag belong to no switch and have to stay enabled under every
            // mask, even mask 0.
            if (command.tag_.Empty())
            {
                EXPECT_TRUE(command.enabled_);
            }
        }
    }
    // The last mask was 7, so Bloom is enabled here and the toggle turns it off. The lower-case
    // spelling shows that tags are matched without regard to case. A tag that no command carries
    // reads as disabled.
    path->ToggleEnabled("bloom");
    EXPECT_FALSE(path->IsEnabled("Bloom"));
    EXPECT_FALSE(path->IsEnabled("NoSuchTag"));
}

TEST_F(RenderPathTest, BloomUsesScaledTargets)
{
    SharedPtr<RenderPath> path(new RenderPath());
    ASSERT_TRUE(path->Load(Load("PostProcess/Bloom.xml")));
    // Also keeps the loop below from passing without having checked a target.
    ASSERT_GE(path->GetNumRenderTargets(), 2u);
    for (const RenderTargetInfo& target : path->renderTargets_)
    {
        // In this mode the size is a divisor of the viewport size, not a number of pixels. A
        // divisor of 2 on a viewport 1280 wide gives a target 640 wide, so 2 or more means at most
        // half the width.
        EXPECT_EQ(target.sizeMode_, SIZE_VIEWPORTDIVISOR);
        EXPECT_GE(target.size_.x_, 2.0f);
        EXPECT_EQ(target.tag_, "Bloom");
    }
    // The closing step reads the viewport and also writes to it, so the bloom is combined with the
    // picture already there.
    const RenderPathCommand* last = path->GetCommand(path->GetNumCommands() - 1);
    EXPECT_EQ(last->type_, CMD_QUAD);
    EXPECT_EQ(last->GetOutputName(0), "viewport");
    EXPECT_TRUE(last->ReadsViewport());
    EXPECT_EQ(last->GetShaderParameter("BloomMix").GetType(), VAR_VECTOR2);
}

TEST_F(RenderPathTest, MissingFileLeavesTheViewportPath)
{
    RegisterRendererLibrary(context_);
    context_->RegisterSubsystem<Renderer>();
    // The viewport has neither scene nor camera, because only its render path is looked at.
    SharedPtr<Viewport> viewport(new Viewport(context_, nullptr, nullptr));
    SharedPtr<RenderPath> path(new RenderPath());
    ASSERT_TRUE(path->Load(Load("RenderPaths/Forward.xml")));
    viewport->SetRenderPath(path);
    // The cast picks the overload for XML files; a bare nullptr would fit the one for render paths
    // just as well. The refused call must leave the path set before in place.
    EXPECT_FALSE(viewport->SetRenderPath(static_cast<XMLFile*>(nullptr)));
    EXPECT_EQ(viewport->GetRenderPath(), path);
    EXPECT_FALSE(path->Append(nullptr));
}

TEST(RendererTest, SettingsWorkHeadless)
{
    SharedPtr<Context> context(new Context());
    Renderer* renderer = context->RegisterSubsystem<Renderer>();
    // Values above the range are brought down to the highest quality, so 5 reads back as
    // QUALITY_HIGH.
    renderer->SetTextureQuality(5);
    EXPECT_EQ(renderer->GetTextureQuality(), QUALITY_HIGH);
    renderer->SetMaterialQuality(0);
    EXPECT_EQ(renderer->GetMaterialQuality(), QUALITY_LOW);
    renderer->SetShadowMapSize(2048);
    EXPECT_EQ(renderer->GetShadowMapSize(), 2048);
    // The values 0 to 5 must each read back unchanged, without being lowered for lack of graphics.
    for (int quality = 0; quality <= 5; ++quality)
    {
        renderer->SetShadowQuality(static_cast<ShadowQuality>(quality));
        EXPECT_EQ(renderer->GetShadowQuality(), quality);
    }
    renderer->SetDrawShadows(false);
    renderer->SetSpecularLighting(false);
    renderer->SetDynamicInstancing(false);
    renderer->SetMaxOccluderTriangles(0);
    EXPECT_FALSE(renderer->GetDrawShadows());
    EXPECT_FALSE(renderer->GetSpecularLighting());
    EXPECT_FALSE(renderer->GetDynamicInstancing());
    EXPECT_EQ(renderer->GetMaxOccluderTriangles(), 0);
    ASSERT_NE(renderer->GetDefaultZone(), nullptr);

    SharedPtr<Viewport> viewport(new Viewport(context));
    renderer->SetViewport(0, viewport);
    EXPECT_EQ(renderer->GetViewport(0), viewport);
    EXPECT_EQ(renderer->GetNumViewports(), 1u);
    // Without graphics there is nothing to draw into.
    renderer->Render();
    // The frame counter stays at its starting value, which shows that the call above did not count
    // as a frame.
    EXPECT_EQ(renderer->GetFrameNumber(), 0u);
}

}
