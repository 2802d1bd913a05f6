#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

FuzzFunction Target(const std::string& name)
{
    for (const FuzzTargetEntry& target : FuzzTargets())
    {
        if (name == target.name_)
            return target.function_;
    }
    return nullptr;
}

}

// The map target is only worth running if a map that cannot be written back and read again is
// reported; a round trip that merely does not crash would let lost maps through.
TEST(FuzzRoundTrip, MapThatDoesNotComeBackIsAFinding)
{
    const FuzzFunction map = Target("map");
    ASSERT_NE(map, nullptr);
    const std::string text = "<objects><object><id>enemy01</id><pos>1 0 20</pos></object>"
                             "<light><clr>1 1 1 1</clr><type>0</type></light></objects>";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    EXPECT_EQ(0, map(bytes, text.size()));

    // A folder where the save's temporary file would go: the map loads but cannot be saved.
    const std::filesystem::path blocker = FuzzScratchDir() + "/saved.xml.saving";
    std::filesystem::create_directory(blocker);
    EXPECT_NE(0, map(bytes, text.size()));
    std::filesystem::remove(blocker);

    // Something that never was a map is no finding.
    const std::string garbage = "not a map";
    EXPECT_EQ(0, map(reinterpret_cast<const std::uint8_t*>(garbage.data()), garbage.size()));
}
