/*
 * Checks process and time helpers together with the string classes they use. Results are compared
 * with fixed values, or with the system clock where time is involved. Command line parsing also
 * stores its result for GetArguments, so these tests share that state and each parse has to
 * replace the one before.
 */
#include "engine/core/ProcessUtils.h"
#include "engine/core/StringHash.h"
#include "engine/core/Timer.h"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>

using namespace Urho3D;

namespace
{

TEST(TimeTest, TimeStampLooksLikeAsctime)
{
    // The asctime layout without its closing newline. %e pads a one-digit day with a space, which
    // the pattern below allows for.
    auto asctimeNow = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char buffer[64];
        std::strftime(buffer, sizeof buffer, "%a %b %e %H:%M:%S %Y", &local);
        return std::string(buffer);
    };
    // One reading on each side of the stamp, because the second may tick over between calls.
    const std::string before = asctimeNow();
    const std::string stamp = Time::GetTimeStamp().Std();
    const std::string after = asctimeNow();
    EXPECT_TRUE(std::regex_match(stamp,
        std::regex("(Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                   "[ 123][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}")))
        << stamp;
    EXPECT_TRUE(stamp == before || stamp == after) << stamp << " vs " << before;
}

TEST(TimeTest, SleepAdvancesTimers)
{
    Timer timer;
    HiresTimer hires;
    Time::Sleep(20);
    // One millisecond less than the sleep, to allow for coarse timers.
    EXPECT_GE(timer.GetMSec(true), 19u);
    EXPECT_GE(hires.GetUSec(false), 19000);
    EXPECT_LT(timer.GetMSec(false), 1000u); // reset took effect
}

TEST(ProcessUtilsTest, ParseCommandLine)
{
    const struct
    {
        const char* line;
        // The program name is left out and runs of spaces separate only once. Quotes group text
        // even inside a word, so --name="a b"c becomes one argument, and an empty pair gives an
        // empty argument. An unclosed quote runs to the end of the line.
        StringVector expected;
    } cases[] = {
        {"", {}},
        {"tollarvik", {}},
        {"tollarvik editor", {"editor"}},
        {"tollarvik   -w  -x 1024 ", {"-w", "-x", "1024"}},
        {"\"/opt/my games/tollarvik\" editor", {"editor"}},
        {"prog -p \"Data;Core Data\" tail", {"-p", "Data;Core Data", "tail"}},
        {"prog --name=\"a b\"c", {"--name=a bc"}},
        {"prog \"\" x", {"", "x"}},
        {"prog \"unterminated quote", {"unterminated quote"}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ParseArguments(String(c.line)), c.expected) << c.line;
        EXPECT_EQ(GetArguments(), c.expected) << c.line;
    }
}

TEST(ProcessUtilsTest, ParseArgvSkipsProgramName)
{
    char program[] = "tollarvik";
    char first[] = "editor";
    char second[] = "two words";
    char* argv[] = {program, first, second, nullptr};
    // The count of 3 leaves out the closing null.
    ParseArguments(3, argv);
    EXPECT_EQ(GetArguments(), (StringVector{"editor", "two words"}));
    // Wide text comes back as UTF-8: the single character U+00F6 becomes the two bytes C3 B6.
    EXPECT_EQ(ParseArguments(std::wstring(L"prog \"Bj\u00f6rn x\"")), (StringVector{"Bj\xc3\xb6rn x"}));
    EXPECT_EQ(GetPlatform(), "Linux");
    EXPECT_GE(GetNumLogicalCPUs(), GetNumPhysicalCPUs());
    EXPECT_GE(GetNumPhysicalCPUs(), 1u);
}

TEST(StringTest, Operations)
{
    String text("Models/Box.mdl Materials/Stone.xml");
    // The first path takes 14 characters and the space one more, hence 15. Passing false ignores
    // case; the same search with case fails.
    EXPECT_EQ(text.Find("materials/", 0, false), 15u);
    EXPECT_EQ(text.Find("materials/"), String::NPOS);
    EXPECT_EQ(text.Substring(text.Find("Materials/")), "Materials/Stone.xml");
    EXPECT_EQ(text.FindLast('/'), 24u);
    EXPECT_EQ(String("a:b.c d").Replaced(':', '_').Replaced('.', '_').Replaced(' ', '_'), "a_b_c_d");
    EXPECT_EQ(String("aXbXc").Replaced("X", "--"), "a--b--c");
    // Empty pieces are dropped unless the second argument asks for them, as in the next check.
    EXPECT_EQ(String("  1  2 3 ").Split(' '), (StringVector{"1", "2", "3"}));
    EXPECT_EQ(String("a;;b").Split(';', true), (StringVector{"a", "", "b"}));
    EXPECT_EQ(String::Join({"a", "b"}, ", "), "a, b");
    EXPECT_EQ(String("MiXed").ToLower(), "mixed");
    EXPECT_EQ(String("MiXed").ToUpper(), "MIXED");
    EXPECT_EQ(String(" \tpad\n").Trimmed(), "pad");
    EXPECT_TRUE(String("Brimlok").StartsWith("brim", false));
    EXPECT_TRUE(String("Brimlok").EndsWith("lok"));
    EXPECT_EQ(String("abc").Compare("ABC", false), 0);
    EXPECT_LT(String("abc").Compare("abd"), 0);
    EXPECT_EQ(String(1.5f) + " " + String(3) + String(true), "1.5 3true");
    EXPECT_EQ(String("x").AppendWithFormat("%d-%s", 4, "y"), "x4-y");
}

TEST(StringHashTest, CaseInsensitive)
{
    EXPECT_EQ(StringHash("TimeStep"), StringHash("timestep"));
    EXPECT_NE(StringHash("TimeStep"), StringHash("TimeSteps"));
    // A default hash is zero, and zero counts as false.
    EXPECT_FALSE(StringHash());
    EXPECT_EQ(StringHash::ZERO.Value(), 0u);
    EXPECT_EQ(StringHash(String("Update")).ToString().Length(), 8u);
}

}
