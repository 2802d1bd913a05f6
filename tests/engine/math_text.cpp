/*
 * Pins down how text turns into engine values and back. The first three tests run strings through
 * the parsing functions, many of them from tables that pair a text with its expected result,
 * including too few, too many and malformed pieces. The last test fixes the written form and feeds
 * some of it back into the parsers, so a change to either side shows up as a mismatch.
 */
#include "engine/core/StringUtils.h"

#include <gtest/gtest.h>

using namespace Urho3D;

TEST(MathText, VectorConversions)
{
    // One text goes through four converters. An empty brace pair is the default value, expected
    // when the text has fewer pieces than the type has components; surplus pieces are ignored. "1
    // 2 3" thus fills v2, v3 and iv2 but leaves v4 at its default.
    struct Case
    {
        const char* text;
        Vector2 v2;
        Vector3 v3;
        Vector4 v4;
        IntVector2 iv2;
    };
    const Case cases[] = {
        {"", {}, {}, {}, {}},
        {"   ", {}, {}, {}, {}},
        {"5", {}, {}, {}, {}},
        {"1 2", {1, 2}, {}, {}, {1, 2}},
        {"1 2 3", {1, 2}, {1, 2, 3}, {}, {1, 2}},
        {"1 2 3 4", {1, 2}, {1, 2, 3}, {1, 2, 3, 4}, {1, 2}},
        {"1 2 3 4 5 6", {1, 2}, {1, 2, 3}, {1, 2, 3, 4}, {1, 2}},
        {"  -1.5\t 2e1 \n .25  8 ", {-1.5f, 20}, {-1.5f, 20, 0.25f}, {-1.5f, 20, 0.25f, 8}, {-1, 2}},
        {"+3 -0", {3, 0}, {}, {}, {3, 0}},
        // A piece that is no number reads as 0 but still counts; a number ends where its digits do.
        {"x 2 3", {0, 2}, {0, 2, 3}, {}, {0, 2}},
        {"1.5abc 7", {1.5f, 7}, {}, {}, {1, 7}},
        {"garbage", {}, {}, {}, {}},
        {"1,2,3", {}, {}, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToVector2(c.text), c.v2);
        EXPECT_EQ(ToVector3(String(c.text)), c.v3);
        EXPECT_EQ(ToVector4(c.text), c.v4);
        // Integers are parsed as integers, not rounded from floats: "-1.5" stops at the point and
        // gives -1, and "2e1" stops at the e and gives 2, where the float vectors get 20.
        EXPECT_EQ(ToIntVector2(c.text), c.iv2);
    }
    // Passing true accepts a short text and fills the missing components with 0.
    EXPECT_EQ(ToVector4("1 2", true), Vector4(1, 2, 0, 0));
    EXPECT_EQ(ToVector3(static_cast<const char*>(nullptr)), Vector3::ZERO);
}

TEST(MathText, ColorQuaternionAndRectConversions)
{
    struct ColorCase
    {
        const char* text;
        Color expected;
    };
    // Three pieces are the minimum and alpha then defaults to 1. Fewer give opaque white, while
    // three unreadable words still count as pieces and give opaque black.
    const ColorCase colors[] = {
        {"", Color(1, 1, 1, 1)},
        {"0.5", Color(1, 1, 1, 1)},
        {"0.5 0.25", Color(1, 1, 1, 1)},
        {"0.5 0.25 0", Color(0.5f, 0.25f, 0, 1)},
        {"0.5 0.25 0 0.75", Color(0.5f, 0.25f, 0, 0.75f)},
        {" 0.5  0.25 0 0.75 9 9", Color(0.5f, 0.25f, 0, 0.75f)},
        {"red green blue", Color(0, 0, 0, 1)},
    };
    for (const ColorCase& c : colors)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToColor(c.text), c.expected);
    }

    EXPECT_EQ(ToQuaternion(""), Quaternion::IDENTITY);
    EXPECT_EQ(ToQuaternion("1 0"), Quaternion::IDENTITY);
    // Three numbers are read as Euler angles in degrees, four as the raw components with w first.
    EXPECT_TRUE(ToQuaternion("0 90 0").Equals(Quaternion(0, 90, 0)));
    EXPECT_EQ(ToQuaternion("0.5 0.5 0.5 0.5"), Quaternion(0.5f, 0.5f, 0.5f, 0.5f));

    EXPECT_EQ(ToIntRect("0 0 64 64"), IntRect(0, 0, 64, 64));
    EXPECT_EQ(ToIntRect("0 0 64"), IntRect::ZERO);
    EXPECT_EQ(ToRect("0.5 1 2 3 4"), Rect(0.5f, 1, 2, 3));
}

TEST(MathText, ScalarConversions)
{
    EXPECT_EQ(ToInt("42"), 42);
    EXPECT_EQ(ToInt("  -7 apples"), -7);
    EXPECT_EQ(ToInt("apples"), 0);
    // A number beyond the int range is clamped to the largest int and does not wrap.
    EXPECT_EQ(ToInt("99999999999"), M_MAX_INT);
    EXPECT_EQ(ToInt("ff", 16), 255);
    EXPECT_EQ(ToUInt("4000000000"), 4000000000u);
    EXPECT_EQ(ToFloat(" 2.5x"), 2.5f);
    EXPECT_EQ(ToFloat("+1e-2"), 0.01f);
    EXPECT_EQ(ToFloat("nope"), 0.0f);
    EXPECT_EQ(ToDouble("0.1"), 0.1);

    // The word must match whole, in any case and with spaces around it; otherwise a nonzero number
    // is true.
    for (const char* text : {"true", "TRUE", " True ", "1", "2", "-0.5"})
        EXPECT_TRUE(ToBool(text)) << text;
    for (const char* text : {"false", "0", "", "yes", "truely", "0.0"})
        EXPECT_FALSE(ToBool(text)) << text;
}

TEST(MathText, ToStringUsesShortestGeneralForm)
{
    EXPECT_EQ(Vector3(1, 0.5f, -2).ToString(), "1 0.5 -2");
    // Six significant digits are kept, so 123456789 becomes 1.23457e+08.
    EXPECT_EQ(Vector3(0.1f, 1e7f, 123456789.0f).ToString(), "0.1 1e+07 1.23457e+08");
    EXPECT_EQ(Vector2(3, 4).ToString(), "3 4");
    EXPECT_EQ(Vector4(0, 0, 0, 1).ToString(), "0 0 0 1");
    EXPECT_EQ(IntVector2(-3, 4).ToString(), "-3 4");
    EXPECT_EQ(Color().ToString(), "1 1 1 1");
    EXPECT_EQ(Color(0.2f, 0.4f, 0.6f).ToString(), "0.2 0.4 0.6 1");
    EXPECT_EQ(Quaternion::IDENTITY.ToString(), "1 0 0 0");
    EXPECT_EQ(IntRect(0, 0, 64, 64).ToString(), "0 0 64 64");

    // Text written by ToString reads back to the same value.
    Vector3 v(1.25f, -3.5f, 1000);
    // These components need no more than six digits, so exact equality holds.
    EXPECT_EQ(ToVector3(v.ToString()), v);
    Color c(0.25f, 0.5f, 0.75f, 0.125f);
    EXPECT_EQ(ToColor(c.ToString()), c);

    String buffer;
    const unsigned char bytes[] = {0, 17, 255};
    BufferToString(buffer, bytes, 3);
    EXPECT_EQ(buffer, "0 17 255");
    std::vector<unsigned char> back;
    StringToBuffer(back, buffer);
    EXPECT_EQ(back, std::vector<unsigned char>(bytes, bytes + 3));
}
