/*
 * Checks against OpenGL itself what texture quality and smaller levels do to textures. The fixture
 * writes small images and a cube map description to a temporary directory, starts the engine in a
 * window and registers that directory, so tests can load the files through the resource cache. One
 * test switches the quality and compares the engine's widths with those OpenGL reports; the other
 * uploads an image built in code and reads its levels back. The direct GL calls need the GL
 * context that Initialize sets up.
 */
#include "engine/core/Context.h"
#include "engine/engine/Engine.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/TextureCube.h"
#include "engine/resource/ResourceCache.h"

#include "engine_TestLog.h"
#include "engine_TestWindow.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

using namespace Urho3D;

namespace
{

/// The texture quality key reloads what is loaded: the GL textures themselves get smaller.
class TextureQualityGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's files.
        // Removing the directory first clears leftovers from an earlier process that had the same
        // id.
        dir_ = std::filesystem::temp_directory_path() / ("tollarvik_texq_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "Textures");
        // Only the size matters here: 16 halves cleanly to 8 and 4.
        const std::vector<unsigned char> pixels(16 * 16 * 4, 200);
        for (const char* name : {"Plain", "PosX", "NegX", "PosY", "NegY", "PosZ", "NegZ"})
        {
            const std::string path = (dir_ / "Textures" / (std::string(name) + ".png")).string();
            // The last argument is the row stride of 64 bytes. The writer returns 0 on failure.
            ASSERT_NE(stbi_write_png(path.c_str(), 16, 16, 4, pixels.data(), 16 * 4), 0);
        }
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the engine reads it.
        std::ofstream(dir_ / "Textures" / "Sky.xml") << "<cubemap><face name=\"PosX.png\"/><face name=\"NegX.png\"/>"
            "<face name=\"PosY.png\"/><face name=\"NegY.png\"/><face name=\"PosZ.png\"/><face name=\"NegZ.png\"/></cubemap>";

        context_ = new Context();
        engine_ = new Engine(context_);
        log_ = new TestLog(context_);
        ASSERT_TRUE(engine_->Initialize(WindowedEngineParameters(64, 64)));
        cache_ = context_->GetSubsystem<ResourceCache>();
        renderer_ = context_->GetSubsystem<Renderer>();
        ASSERT_NE(renderer_, nullptr);
        ASSERT_TRUE(cache_->AddResourceDir(String(dir_.string().c_str())));
    }

    void TearDown() override
    {
        engine_->Exit();
        log_.Reset();
        context_.Reset();
        std::filesystem::remove_all(dir_);
    }

    /// Width of the top level as OpenGL holds it.
    static int LevelWidth(Texture* texture, unsigned imageTarget)
    {
        // A cube map is bound as a whole but measured per face, so the target to bind and the
        // target to query are passed separately. For a 2D texture both are the same.
        glBindTexture(texture->GetTarget(), texture->GetGPUObjectName());
        GLint width = 0;
        glGetTexLevelParameteriv(imageTarget, 0, GL_TEXTURE_WIDTH, &width);
        glBindTexture(texture->GetTarget(), 0);
        return width;
    }

    std::filesystem::path dir_;
    SharedPtr<Context> context_;
    SharedPtr<Engine> engine_;
    SharedPtr<TestLog> log_;
    ResourceCache* cache_{};
    Renderer* renderer_{};
};

}

TEST_F(TextureQualityGLTest, ChangingTheQualityResizesLoadedTexturesAndTheSkyCube)
{
    renderer_->SetTextureQuality(QUALITY_HIGH);
    Texture2D* plain = cache_->GetResource<Texture2D>("Textures/Plain.png");
    TextureCube* sky = cache_->GetResource<TextureCube>("Textures/Sky.xml");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(sky, nullptr);
    // Made in code with no file behind it, as a control that the quality changes must leave alone.
    SharedPtr<Texture2D> target(new Texture2D(context_));
    ASSERT_TRUE(target->SetSize(16, 16, Graphics::GetRGBAFormat(), TEXTURE_RENDERTARGET));

    struct Step
    {
        int quality_;
        int width_;
    };
    // Going down first and then up proves a reload from the file: a texture already cut to 4
    // texels could not give back 16.
    for (const Step& step : {Step{QUALITY_LOW, 4}, Step{QUALITY_MEDIUM, 8}, Step{QUALITY_HIGH, 16}})
    {
        SCOPED_TRACE(step.quality_);
        renderer_->SetTextureQuality(step.quality_);
        // The same objects, so every material that holds them sees the change.
        EXPECT_EQ(cache_->GetResource<Texture2D>("Textures/Plain.png"), plain);
        EXPECT_EQ(cache_->GetResource<TextureCube>("Textures/Sky.xml"), sky);
        EXPECT_EQ(plain->GetWidth(), step.width_);
        EXPECT_EQ(LevelWidth(plain, GL_TEXTURE_2D), step.width_);
        EXPECT_EQ(sky->GetWidth(), step.width_);
        // The six face targets have consecutive values, so adding the index to the first one
        // reaches each face.
        for (unsigned face = 0; face < MAX_CUBEMAP_FACES; ++face)
            EXPECT_EQ(LevelWidth(sky, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), step.width_) << face;
        // What was made in code has no file to come from and keeps its size.
        EXPECT_EQ(LevelWidth(target, GL_TEXTURE_2D), 16);
    }
    // Sizes alone would not show a reload that logged an error on the way.
    EXPECT_TRUE(log_->errors_.empty());
}

TEST_F(TextureQualityGLTest, SmallerLevelsHoldTheMeansOfTheImage)
{
    // 4x4 in four flat quadrants, the top left red: level 1 holds one texel per quadrant, level 2 the mean.
    SharedPtr<Image> image(new Image(context_));
    ASSERT_TRUE(image->SetSize(4, 4, 4));
    const Color quadrants[4] = {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1), Color(1, 1, 1)};
    for (int y = 0; y < 4; ++y)
    {
        // Integer division picks the quadrant: x = 3, y = 1 gives 0 * 2 + 1 = 1, the green one.
        for (int x = 0; x < 4; ++x)
            image->SetPixel(x, y, quadrants[(y / 2) * 2 + x / 2]);
    }
    SharedPtr<Texture2D> texture(new Texture2D(context_));
    ASSERT_TRUE(texture->SetData(image));
    // The chain is 4, 2 and 1 texels wide.
    ASSERT_EQ(texture->GetLevels(), 3u);
    glBindTexture(GL_TEXTURE_2D, texture->GetGPUObjectName());
    unsigned char level1[2 * 2 * 4] = {};
    unsigned char level2[4] = {};
    // Packs rows without padding, so the data fits the arrays exactly whatever alignment was set
    // before.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1);
    glGetTexImage(GL_TEXTURE_2D, 2, GL_RGBA, GL_UNSIGNED_BYTE, level2);
    glBindTexture(GL_TEXTURE_2D, 0);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        // Each texel averages one flat quadrant, so its colour must come out exactly. Matching by
        // index also shows that rows keep their order on the way to the texture.
        EXPECT_EQ(level1[i * 4], static_cast<unsigned char>(quadrants[i].r_ * 255));
        EXPECT_EQ(level1[i * 4 + 1], static_cast<unsigned char>(quadrants[i].g_ * 255));
        EXPECT_EQ(level1[i * 4 + 2], static_cast<unsigned char>(quadrants[i].b_ * 255));
    }
    // Each channel is full in two of the four quadrants, so the mean is 510 / 4 = 127.5, and the
    // tolerance accepts rounding either way.
    EXPECT_NEAR(level2[0], 128, 1);
    EXPECT_NEAR(level2[1], 128, 1);
    EXPECT_NEAR(level2[2], 128, 1);
}
