/*
 * Pins down how leading numbers are read from text: one table runs through the float reader, a
 * second through the int, unsigned and or-zero readers side by side. Leading blanks are skipped
 * and the number ends at the first character that does not fit, so "12.9" is the whole number 12.
 */
#include "definitions/NumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

TEST(NumberTextTest, LeadingFloat)
{
    struct Case { const char* text; bool ok; float value; };
    // Overflow and underflow differ: 1e39 is refused, while 1e-50 succeeds as 0.
    const Case cases[] = {
        {"2.5", true, 2.5f}, {"  2.5kg", true, 2.5f}, {"-1e3x", true, -1000.0f}, {"\n\t7 ", true, 7.0f},
        {".5", true, 0.5f}, {"0x10", true, 0.0f}, {"1e-50", true, 0.0f},
        {"", false, 0.0f}, {"kg2", false, 0.0f}, {"- 2", false, 0.0f}, {"1e39", false, 0.0f}, {"-1e39", false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A refused read must leave this 99 in place.
        float value = 99.0f;
        EXPECT_EQ(c.ok, NumberText::ReadFloat(c.text, value));
        EXPECT_FLOAT_EQ(c.ok ? c.value : 99.0f, value);
    }
}

TEST(NumberTextTest, WholeNumbers)
{
    struct Case { const char* text; bool intOk; int intValue; bool uintOk; unsigned uintValue; int orZero; };
    // A minus sign wraps in the unsigned reader, so -4294967295 gives 1, while the or-zero reader
    // clamps 4294967296 to INT_MAX.
    const Case cases[] = {
        {"12", true, 12, true, 12u, 12},
        {" +12abc", true, 12, true, 12u, 12},
        {"12.9", true, 12, true, 12u, 12},
        {"-1", true, -1, true, 4294967295u, -1},
        {"-4294967295", false, 0, true, 1u, INT_MIN},
        {"4294967295", false, 0, true, 4294967295u, INT_MAX},
        {"4294967296", false, 0, false, 0u, INT_MAX},
        {"2147483648", false, 0, true, 2147483648u, INT_MAX},
        {"-2147483648", true, INT_MIN, true, 2147483648u, INT_MIN},
        {"abc", false, 0, false, 0u, 0},
        {"", false, 0, false, 0u, 0},
        {"0x1F", true, 0, true, 0u, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        int i = 77;
        unsigned u = 77;
        EXPECT_EQ(c.intOk, NumberText::ReadInt(c.text, i));
        EXPECT_EQ(c.intOk ? c.intValue : 77, i);
        EXPECT_EQ(c.uintOk, NumberText::ReadUInt(c.text, u));
        EXPECT_EQ(c.uintOk ? c.uintValue : 77u, u);
        EXPECT_EQ(c.orZero, NumberText::IntOrZero(c.text));
    }
}
