/*
 * Checks the limits the loaders keep on images, sounds, UI numbers, layouts, templates and game
 * XML: what lies inside a limit loads, and what lies beyond it is refused, clamped or cut short.
 * The fixture borrows the engine shared by the process and collects its log messages, so several
 * tests can also demand that a limit is reported exactly once. Since engine and log outlive a
 * test, the fixture undoes its changes to them afterwards. Inputs come from saved seed and
 * regression files or are built in memory.
 */
#include "FuzzSupport.h"

#include "app/GameSettings.h"
#include "definitions/EngineDefs.h"
#include "definitions/GameXml.h"

#include "engine/audio/Sound.h"
#include "engine/graphics/Image.h"
#include "engine/io/IOEvents.h"
#include "engine/io/Log.h"
#include "engine/io/MemoryBuffer.h"
#include "engine/resource/XMLElement.h"
#include "engine/resource/XMLFile.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIAttributeValue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Urho3D;

namespace
{

// A file that cannot be opened gives an empty vector, so a missing seed shows up as a failed load
// and not here.
std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The root counts towards the depth: Nested("settings", 3) gives settings with two nested a
// elements inside.
std::string Nested(const char* root, int depth)
{
    std::string text = std::string("<") + root + ">";
    for (int i = 0; i < depth - 1; ++i)
        text += "<a>";
    for (int i = 0; i < depth - 1; ++i)
        text += "</a>";
    return text + "</" + root + ">";
}

/// The shared headless engine with its log turned up for the length of one test, collecting
/// warnings and errors.
class LoaderLimitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context_ = FuzzContext();
        log_ = context_->GetSubsystem<Log>();
        // The shared engine normally starts with logging off, so without this no message would
        // reach the listener.
        log_->SetLevel(LOG_WARNING);
        listener_ = new Object(context_);
        listener_->SubscribeToEvent(E_LOGMESSAGE, [this](StringHash, VariantMap& eventData) {
            messages_.push_back(eventData[LogMessage::P_MESSAGE].GetString());
        });
    }

    void TearDown() override
    {
        // The handler holds a pointer to this fixture, and the engine lives on after it. Dropping
        // the listener ends the subscription before messages_ is destroyed.
        listener_.Reset();
        log_->SetLevel(LOG_NONE);
    }

    // Counts the messages that contain the text; one message counts once even if the text occurs
    // in it twice.
    int CountMessages(const char* text) const
    {
        int count = 0;
        for (const String& message : messages_)
            count += message.Contains(text) ? 1 : 0;
        return count;
    }

    SharedPtr<Image> LoadImage(const std::vector<unsigned char>& bytes)
    {
        SharedPtr<Image> image(new Image(context_));
        MemoryBuffer buffer(bytes.data(), static_cast<unsigned>(bytes.size()));
        // A failed load becomes a null pointer, so tests can check success and failure on the
        // result alone.
        return image->Load(buffer) ? image : SharedPtr<Image>();
    }

    SharedPtr<Sound> LoadSound(const std::vector<unsigned char>& bytes)
    {
        SharedPtr<Sound> sound(new Sound(context_));
        MemoryBuffer buffer(bytes.data(), static_cast<unsigned>(bytes.size()));
        return sound->Load(buffer) ? sound : SharedPtr<Sound>();
    }

    Context* context_{};
    Log* log_{};
    SharedPtr<Object> listener_;
    std::vector<String> messages_;
};

}

TEST_F(LoaderLimitsTest, EveryImageFormatDecodesToThePixelsOfItsSource)
{
    // All seeds were written from one 16x12 picture: red at the top, blue at the bottom, a yellow dot.
    // The writer of the TGA seeds stores their rows in its own order, so only their size is compared;
    // stb_image is the reference for that format.
    struct Case
    {
        const char* file;
        unsigned components;
        bool lossy;
        bool comparePixels = true;
    };
    // The lossy flag picks the wider tolerance below and is set for the palette files as well as
    // the JPEGs.
    const Case cases[] = {{"baseline.jpg", 3, true}, {"progressive.jpg", 3, true}, {"subsampled.jpg", 3, true},
        {"gray.jpg", 1, true}, {"interlaced.png", 3, false}, {"deep16.png", 3, false}, {"palette.png", 3, true},
        {"grayalpha.png", 2, false}, {"rgb24.bmp", 3, false}, {"rgba32.bmp", 4, false}, {"palette8.bmp", 3, true},
        {"rgb.tga", 3, false, false}, {"rle.tga", 3, true, false}, {"rgba.tga", 4, false, false},
        {"frame.gif", 4, true}};
    // The reference is decoded by the same loader, so the test compares the formats with each
    // other and not with fixed colours.
    SharedPtr<Image> reference = LoadImage(ReadBytes(SOURCE_DIR "/tests/fuzz/seeds/image/interlaced.png"));
    ASSERT_TRUE(reference);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        SharedPtr<Image> image = LoadImage(ReadBytes(std::string(SOURCE_DIR "/tests/fuzz/seeds/image/") + c.file));
        ASSERT_TRUE(image);
        EXPECT_EQ(16, image->GetWidth());
        EXPECT_EQ(12, image->GetHeight());
        // Only a lower bound, because a decoder may return more channels than the file stores.
        // Just the grey image may come back with a single one.
        EXPECT_GE(image->GetComponents(), c.components == 1 ? 1u : 2u);
        // Grey pictures have lost the colours of the reference, so there is nothing to compare
        // point by point.
        if (c.components == 1 || c.components == 2 || !c.comparePixels)
            continue;
        // On the scale of 0 to 1, 0.2 allows 51 of 255 steps per channel and 0.02 allows about 5.
        const float tolerance = c.lossy ? 0.2f : 0.02f;
        // Two opposite corners of the 16x12 picture show a flipped or shifted image; the other two
        // points lie inside.
        for (const IntVector2 at : {IntVector2(0, 0), IntVector2(15, 11), IntVector2(8, 6), IntVector2(2, 9)})
        {
            const Color expected = reference->GetPixel(at.x_, at.y_);
            const Color actual = image->GetPixel(at.x_, at.y_);
            EXPECT_NEAR(expected.r_, actual.r_, tolerance) << at.x_ << "," << at.y_;
            EXPECT_NEAR(expected.g_, actual.g_, tolerance) << at.x_ << "," << at.y_;
            EXPECT_NEAR(expected.b_, actual.b_, tolerance) << at.x_ << "," << at.y_;
        }
    }
}

TEST_F(LoaderLimitsTest, ImagesBeyondTheTextureLimitOrTheirFileAreRefusedWithOneLine)
{
    const char* refused[] = {"bmp-header-1gib", "bmp-header-beyond-texture-size", "png-header-huge-truncated",
        "jpeg-header-huge-no-data", "tga-header-huge", "jpeg-9-bytes", "pnm-header-integer-overflow",
        "psd-matte-float-to-byte-overflow"};
    for (const char* file : refused)
    {
        SCOPED_TRACE(file);
        // Starting from an empty list makes the count of one below belong to this file alone.
        messages_.clear();
        EXPECT_FALSE(LoadImage(ReadBytes(std::string(SOURCE_DIR "/tests/fuzz/regressions/image/") + file)));
        EXPECT_EQ(1, CountMessages("Could not load image"));
    }
}

TEST_F(LoaderLimitsTest, OggWithoutAudioIsAnEmptySoundAndABrokenOneKeepsItsStart)
{
    const std::vector<unsigned char> whole = ReadBytes(BIN_DIR "/Data/Sound/get.ogg");
    SharedPtr<Sound> full = LoadSound(whole);
    ASSERT_TRUE(full);
    ASSERT_GT(full->GetNumFrames(), 0u);

    SharedPtr<Sound> empty = LoadSound(ReadBytes(SOURCE_DIR "/tests/fuzz/regressions/sound/ogg-headers-no-audio"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(0u, empty->GetNumFrames());
    EXPECT_EQ(0.0f, empty->GetLength());

    // Cut inside the last page: the pages before it decode.
    SharedPtr<Sound> half = LoadSound(std::vector<unsigned char>(whole.begin(), whole.end() - 100));
    ASSERT_TRUE(half);
    EXPECT_GT(half->GetNumFrames(), 0u);
    // Strictly fewer frames proves that the cut really cost some audio and that the missing part
    // was not filled up.
    EXPECT_LT(half->GetNumFrames(), full->GetNumFrames());
    EXPECT_EQ(full->GetFrequency(), half->GetFrequency());
    // What was decoded before the cut is the same sound.
    for (unsigned frame = 0; frame < half->GetNumFrames(); frame += 97)
        ASSERT_EQ(full->GetSample(frame, 0), half->GetSample(frame, 0)) << frame;

    messages_.clear();
    EXPECT_FALSE(LoadSound(ReadBytes(SOURCE_DIR "/tests/fuzz/regressions/sound/ogg-damaged-setup-header")));
    EXPECT_EQ(1, CountMessages("Could not load sound"));
}

TEST_F(LoaderLimitsTest, UINumbersAreBoundedWhereTheyAreRead)
{
    // The range is symmetric, so the smallest int ends at minus the maximum and not one below it.
    EXPECT_EQ(IntVector2(MAX_UI_ATTRIBUTE_VALUE, -MAX_UI_ATTRIBUTE_VALUE), ToUIIntVector2("2147483647 -2147483648"));
    EXPECT_EQ(IntVector2(12, -7), ToUIIntVector2("12 -7"));
    // 99999999999 does not fit in 32 bits, so it has to be bounded before it is narrowed to an
    // int.
    EXPECT_EQ(IntRect(1, 2, 3, MAX_UI_ATTRIBUTE_VALUE), ToUIIntRect("1 2 3 99999999999"));
    EXPECT_EQ(static_cast<float>(MAX_UI_ATTRIBUTE_VALUE), ToUIFloat("3e9"));
    // NaN compares false with both ends of a range, so it needs a result of its own, which is
    // zero.
    EXPECT_EQ(0.0f, ToUIFloat("nan"));
    EXPECT_EQ(Vector2(1.5f, -static_cast<float>(MAX_UI_ATTRIBUTE_VALUE)), ToUIVector2("1.5 -1e30"));

    SharedPtr<Sprite> sprite(new Sprite(context_));
    // 3e9 is beyond the int range, where a plain conversion from float is undefined. The qualified
    // calls read the integer position kept by the base class, which must stay large and keep its
    // sign.
    sprite->SetPosition(Vector2(3e9f, -3e9f));
    EXPECT_GT(sprite->UIElement::GetPosition().x_, 1000000000);
    EXPECT_LT(sprite->UIElement::GetPosition().y_, -1000000000);
}

TEST_F(LoaderLimitsTest, HugeLayoutsStayInsideTheIntRange)
{
    // Thousands of children of the largest size a layout may give, spaced as far as it allows.
    std::string text = "<element><attribute name=\"Layout Mode\" value=\"Horizontal\"/>"
                       "<attribute name=\"Layout Spacing\" value=\"2147483647\"/>";
    // Unbounded, the widths alone would add up to 3000 * 2147483647, about 6.4e12. A sum that
    // wrapped round would show as a negative size or position.
    for (int i = 0; i < 3000; ++i)
        text += "<element><attribute name=\"Min Size\" value=\"2147483647 2147483647\"/></element>";
    text += "</element>";
    SharedPtr<XMLFile> file(new XMLFile(context_));
    ASSERT_TRUE(file->FromString(String(text)));
    SharedPtr<UIElement> layout = context_->GetSubsystem<UI>()->LoadLayout(file);
    ASSERT_TRUE(layout);
    EXPECT_GT(layout->GetSize().x_, 0);
    for (const SharedPtr<UIElement>& child : layout->GetChildren())
        ASSERT_GE(child->GetPosition().x_, 0);
}

TEST_F(LoaderLimitsTest, LayoutNestingEndsAtTheLimitWithALogLine)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "<element>";
    for (int i = 0; i < 300; ++i)
        text += "</element>";
    SharedPtr<XMLFile> file(new XMLFile(context_));
    ASSERT_TRUE(file->FromString(String(text)));
    SharedPtr<UIElement> layout = context_->GetSubsystem<UI>()->LoadLayout(file);
    ASSERT_TRUE(layout);
    // Following the first child counts the levels below the outermost element. At 256 levels, 257
    // of the 300 elements are kept and the inner 43 are left out.
    int depth = 0;
    for (UIElement* element = layout; element->GetNumChildren(); element = element->GetChild(0u))
        ++depth;
    EXPECT_EQ(256, depth);
    EXPECT_EQ(1, CountMessages("nested deeper than 256"));
}

TEST_F(LoaderLimitsTest, TemplateCountsAndExpansionsAreCappedWithOneLine)
{
    // nodes is the size the expanded tree may reach, and a null message means that nothing at all
    // may be logged.
    struct Case
    {
        const char* text;
        std::size_t nodes;
        const char* message;
    };
    // The second case would need 1 + 1000 * (1 + 1000) = 1001001 nodes if it were not capped. The
    // third stays within the limits: 1 + 3 * (1 + 2) = 10.
    const Case cases[] = {
        {"<object><id>a</id><object><id>b</id><count>100000000</count></object></object>", 1 + MAX_TEMPLATE_COUNT,
            "was read as 1000"},
        {"<object><id>a</id><object><id>b</id><count>1000</count><object><id>c</id><count>1000</count>"
         "</object></object></object>",
            MAX_TEMPLATE_NODES, "nodes beyond were left out"},
        {"<object><id>a</id><object><id>b</id><count>3</count><object><id>c</id><count>2</count></object></object>"
         "</object>",
            10, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        messages_.clear();
        XMLFile file(context_);
        ASSERT_TRUE(file.FromString(c.text));
        std::unique_ptr<EngineDef> def;
        ASSERT_TRUE(ParseEngineDef(file.GetRoot(), def));
        // The limit passed here is ten times the cap, leaving room for a tree that broke the cap
        // to be counted as too large.
        const std::size_t nodes = CountTemplateNodes(*def, 10 * MAX_TEMPLATE_NODES);
        EXPECT_LE(nodes, MAX_TEMPLATE_NODES);
        // A capped tree may stop short by one copy of the first sub-object with its children. In
        // the third case that slack is 2 + 1 = 3, so at least 7 nodes are required.
        EXPECT_GE(nodes + def->subObjects.front()->subObjects.size() + 1, c.nodes);
        EXPECT_LE(nodes, c.nodes);
        // Counts the collected messages of any text, so an additional warning fails the case too.
        EXPECT_EQ(c.message ? 1u : 0u, messages_.size());
        if (c.message)
        {
            EXPECT_EQ(1, CountMessages(c.message));
        }
    }
}

TEST_F(LoaderLimitsTest, GameXmlNestingIsCountedWithoutParsing)
{
    struct Case
    {
        const char* text;
        int depth;
    };
    // A self-closing tag adds no level, so a lone one gives 0. Tags inside comments, attribute
    // values and CDATA do not count either, which leaves 1 for the fourth case.
    const Case cases[] = {{"<a/>", 0}, {"<a><b/></a>", 1}, {"<a><b><c/></b></a>", 2},
        {"<?xml version=\"1.0\"?><!-- <x><x><x> --><a x=\"<b>\" y='/>'><![CDATA[<c><c>]]></a>", 1},
        {"<!DOCTYPE a [<!ELEMENT a ANY>]><a><b></b><b></b></a>", 2}, {"<a>text<b>more</b></a>", 2}};
    for (const Case& c : cases)
        EXPECT_EQ(c.depth, XmlNestingDepth(c.text, MAX_GAME_XML_DEPTH)) << c.text;

    // The deepest file the game accepts parses; one level more is refused as a file that does not parse.
    const std::string accepted = FuzzWriteFile("deep.xml", nullptr, 0);
    // Each of these temporary streams replaces the old content and is closed at the end of its
    // statement, before LoadSettings reads the file.
    std::ofstream(accepted) << Nested("settings", MAX_GAME_XML_DEPTH);
    EXPECT_TRUE(LoadSettings(accepted));
    std::ofstream(accepted) << Nested("settings", MAX_GAME_XML_DEPTH + 1);
    EXPECT_FALSE(LoadSettings(accepted));
    std::ofstream(accepted) << Nested("settings", 5000);
    EXPECT_FALSE(LoadSettings(accepted));
    // Puts the global settings back to their defaults, so later tests do not see values from this
    // one.
    gameSettings = GameSettings();
}
