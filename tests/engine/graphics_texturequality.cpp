#include "graphics_Fixture.h"

#include "engine/graphics/Renderer.h"

#include <stb_image_write.h>

using namespace Urho3D;

namespace
{

/// Textures leave out their largest mip levels at the lower texture qualities, loaded before or after.
class TextureQualityTest : public GraphicsResourceTest
{
protected:
    void SetUp() override
    {
        GraphicsResourceTest::SetUp();
        if (HasFatalFailure())
            return;
        renderer_ = new Renderer(context_);
        context_->RegisterSubsystem(renderer_);
        // 8x4: the left half white, the right half black, so every halving keeps a known mean.
        std::vector<unsigned char> pixels(8 * 4 * 4);
        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < 8; ++x)
            {
                unsigned char* p = &pixels[(y * 8 + x) * 4];
                p[0] = p[1] = p[2] = x < 4 ? 255 : 0;
                p[3] = 255;
            }
        }
        for (const char* name : {"Textures/High.png", "Textures/Medium.png", "Textures/Low.png", "Textures/Flat.png"})
        {
            std::filesystem::create_directories((dir_ / name).parent_path());
            ASSERT_NE(stbi_write_png((dir_ / name).string().c_str(), 8, 4, 4, pixels.data(), 8 * 4), 0);
        }
        WriteText("Textures/Flat.xml", "<texture><mipmap enable=\"false\"/></texture>");
    }

    Renderer* renderer_{};
};

}

TEST_F(TextureQualityTest, LowerQualitiesDropTheLargestLevels)
{
    struct Case
    {
        const char* name_;
        int quality_;
        int width_;
        int height_;
    };
    const Case cases[] = {{"Textures/High.png", QUALITY_HIGH, 8, 4}, {"Textures/Medium.png", QUALITY_MEDIUM, 4, 2},
        {"Textures/Low.png", QUALITY_LOW, 2, 1}, {"Textures/Flat.png", QUALITY_LOW, 8, 4}};
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.name_);
        renderer_->SetTextureQuality(entry.quality_);
        Texture2D* texture = cache_->GetResource<Texture2D>(entry.name_);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), entry.width_);
        EXPECT_EQ(texture->GetHeight(), entry.height_);
        Image* image = texture->GetLoadImage();
        ASSERT_NE(image, nullptr);
        // The halves stay white and black: the smaller levels are means, not samples.
        EXPECT_NEAR(image->GetPixel(0, 0).r_, 1.0f, 0.01f);
        EXPECT_NEAR(image->GetPixel(entry.width_ - 1, entry.height_ - 1).r_, 0.0f, 0.01f);
    }
    // A change reloads the textures already loaded, in the same objects.
    Texture2D* low = cache_->GetResource<Texture2D>("Textures/Low.png");
    renderer_->SetTextureQuality(QUALITY_HIGH);
    EXPECT_EQ(cache_->GetResource<Texture2D>("Textures/Low.png"), low);
    EXPECT_EQ(low->GetWidth(), 8);
    EXPECT_EQ(cache_->GetResource<Texture2D>("Textures/Medium.png")->GetWidth(), 8);
    renderer_->SetTextureQuality(QUALITY_MEDIUM);
    EXPECT_EQ(low->GetWidth(), 4);
    EXPECT_EQ(cache_->GetResource<Texture2D>("Textures/Flat.png")->GetWidth(), 8);
}
