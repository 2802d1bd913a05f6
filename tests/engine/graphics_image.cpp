/*
 * Checks reading, writing and editing of images, and a texture loaded without a window. Small
 * pictures with known pixels are written to the temporary folder and loaded through the cache, or
 * built in memory, and are then compared pixel by pixel or byte by byte.
 */
#include "graphics_Fixture.h"

#include <stb_image_write.h>

using namespace Urho3D;

namespace
{

class ImageTest : public GraphicsResourceTest
{
protected:
    /// A 3x2 RGBA picture: red, green, blue on top; white, black, half-transparent grey below.
    void WriteTestPng(const std::string& name)
    {
        const unsigned char pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255,
            128, 128, 128, 64};
        std::filesystem::create_directories((dir_ / name).parent_path());
        // The last argument is the length of a row in bytes: 3 pixels of 4 bytes.
        ASSERT_NE(stbi_write_png((dir_ / name).string().c_str(), 3, 2, 4, pixels, 3 * 4), 0);
    }
};

void ExpectColor(const Color& actual, const Color& expected)
{
    // One step of an 8-bit channel is about 0.004, so 0.01 allows for rounding but not for a wrong
    // value.
    EXPECT_NEAR(actual.r_, expected.r_, 0.01f);
    EXPECT_NEAR(actual.g_, expected.g_, 0.01f);
    EXPECT_NEAR(actual.b_, expected.b_, 0.01f);
    EXPECT_NEAR(actual.a_, expected.a_, 0.01f);
}

}

TEST_F(ImageTest, LoadsPngPixelsTopRowFirst)
{
    WriteTestPng("Textures/Test.png");
    Image* image = cache_->GetResource<Image>("Textures/Test.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 2);
    EXPECT_EQ(image->GetComponents(), 4u);
    ExpectColor(image->GetPixel(0, 0), Color(1, 0, 0, 1));
    ExpectColor(image->GetPixel(2, 0), Color(0, 0, 1, 1));
    ExpectColor(image->GetPixel(1, 1), Color(0, 0, 0, 1));
    ExpectColor(image->GetPixel(2, 1), Color(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 64 / 255.0f));
    // Outside the picture there is nothing.
    ExpectColor(image->GetPixel(3, 0), Color(0, 0, 0, 0));
    ExpectColor(image->GetPixel(-1, 1), Color(0, 0, 0, 0));
}

TEST_F(ImageTest, SavePngRoundTripKeepsEveryPixel)
{
    Image image(context_);
    ASSERT_TRUE(image.SetSize(5, 4, 3));
    for (int y = 0; y < 4; ++y)
    {
        // The colours differ from pixel to pixel, so swapped rows or columns would show. Raw bytes
        // are compared afterwards, so values such as 0.25 * 255 = 63.75 may be rounded either way.
        for (int x = 0; x < 5; ++x)
            image.SetPixel(x, y, Color(x / 4.0f, y / 3.0f, 0.5f));
    }
    ASSERT_TRUE(image.SavePNG(Path("out.png")));

    Image loaded(context_);
    ASSERT_TRUE(loaded.LoadFile(Path("out.png")));
    ASSERT_EQ(loaded.GetWidth(), 5);
    ASSERT_EQ(loaded.GetHeight(), 4);
    ASSERT_EQ(loaded.GetComponents(), 3u);
    EXPECT_EQ(std::vector<unsigned char>(loaded.GetData(), loaded.GetData() + loaded.GetDataSize()),
        std::vector<unsigned char>(image.GetData(), image.GetData() + image.GetDataSize()));
}

TEST_F(ImageTest, FlipAndSubimage)
{
    WriteTestPng("a.png");
    Image* image = cache_->GetResource<Image>("a.png");
    ASSERT_NE(image, nullptr);

    // Right and bottom are exclusive: columns 1 and 2 make a width of 2, and the part's first
    // pixel is the green one at 1, 0 in the source.
    SharedPtr<Image> part = image->GetSubimage(IntRect(1, 0, 3, 2));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetWidth(), 2);
    ExpectColor(part->GetPixel(0, 0), Color(0, 1, 0, 1));
    ExpectColor(part->GetPixel(0, 1), Color(0, 0, 0, 1));
    // A rectangle entirely outside the picture gives null rather than an empty image.
    EXPECT_EQ(image->GetSubimage(IntRect(5, 5, 9, 9)), nullptr);

    // The flip changes the image in place, so the white pixel of the lower row is now on top.
    image->FlipVertical();
    ExpectColor(image->GetPixel(0, 0), Color(1, 1, 1, 1));
    ExpectColor(image->GetPixel(0, 1), Color(1, 0, 0, 1));
}

TEST_F(ImageTest, GreyImagesReadAsGrey)
{
    Image image(context_);
    ASSERT_TRUE(image.SetSize(1, 1, 1));
    // One component can hold one value, which is read back in red, green and blue with full alpha.
    image.SetPixel(0, 0, Color(0.6f, 0.6f, 0.6f));
    ExpectColor(image.GetPixel(0, 0), Color(0.6f, 0.6f, 0.6f, 1.0f));
    // A zero width and more than four components are refused.
    EXPECT_FALSE(image.SetSize(0, 4, 3));
    EXPECT_FALSE(image.SetSize(2, 2, 5));
}

TEST_F(ImageTest, BrokenFileFailsWithItsNameLogged)
{
    WriteText("Textures/Broken.png", "this is not a png");
    EXPECT_EQ(cache_->GetResource<Image>("Textures/Broken.png"), nullptr);
    EXPECT_GE(log_->CountErrorsContaining("Textures/Broken.png"), 1);
}

TEST_F(ImageTest, HeadlessTextureKeepsSizeNameAndParameters)
{
    WriteTestPng("Textures/Icon.png");
    // The XML file beside the picture, with the same base name, supplies the texture's parameters.
    WriteText("Textures/Icon.xml", "<texture><address coord=\"all\" mode=\"clamp\"/><filter mode=\"nearest\"/>"
                                   "<mipmap enable=\"false\"/></texture>");
    Texture2D* texture = cache_->GetResource<Texture2D>("Textures/Icon.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetName(), "Textures/Icon.png");
    EXPECT_EQ(texture->GetWidth(), 3);
    EXPECT_EQ(texture->GetHeight(), 2);
    EXPECT_EQ(texture->GetFormat(), Texture::GetExternalFormat(4));
    EXPECT_EQ(texture->GetAddressMode(COORD_U), ADDRESS_CLAMP);
    EXPECT_EQ(texture->GetFilterMode(), FILTER_NEAREST);
    // With mipmaps off there is one level; a 3x2 picture would otherwise have two.
    EXPECT_EQ(texture->GetLevels(), 1u);
    // Without a window no GPU object is created, so its name stays 0 although size and format are
    // known.
    EXPECT_EQ(texture->GetGPUObjectName(), 0u);
}
