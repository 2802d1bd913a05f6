/*
 * Runs each registered target over its saved inputs, as one parameterised test per target. A
 * target's name leads to its function, to its regression and seed folders, and to its line in
 * seeds.list, whose patterns pick further files from the resource and test data folders. The bytes
 * of each file found are then passed to the function.
 */
#include "FuzzTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// Every input that ever broke a loader, and every seed the fuzzers start from, fed once more to
// the loader it belongs to: a fault that was mended stays mended, here and under the sanitizers.

namespace fs = std::filesystem;

namespace
{

std::vector<std::string> TargetNames()
{
    std::vector<std::string> names;
    for (const FuzzTargetEntry& target : FuzzTargets())
        names.push_back(target.name_);
    // Registration order depends on how the program was linked; sorting keeps the order of the
    // tests stable.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> SeedPatterns(const std::string& target)
{
    std::ifstream list(SOURCE_DIR "/tests/fuzz/seeds.list");
    std::string line;
    while (std::getline(list, line))
    {
        std::istringstream words(line);
        std::string name;
        // Reading the name also skips blank lines and leaves the stream at the first pattern.
        if (!(words >> name) || name[0] == '#' || name != target)
            continue;
        // The rest of the line becomes the patterns: "image *.png *.bmp" gives two for image. Only
        // the first line of a target counts.
        return std::vector<std::string>(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
    }
    return {};
}

// Null patterns accept each regular file below root. A missing folder adds nothing, so a target
// needs no regressions folder.
void AddFiles(const fs::path& root, const std::vector<std::string>* patterns, std::vector<fs::path>& files)
{
    std::error_code error;
    if (!fs::is_directory(root, error))
        return;
    for (fs::recursive_directory_iterator it(root, error), end; it != end; it.increment(error))
    {
        if (error || !it->is_regular_file())
            continue;
        if (patterns)
        {
            const std::string relative = fs::relative(it->path(), root).string();
            const bool matches = std::any_of(patterns->begin(), patterns->end(),
                [&](const std::string& pattern) { return fnmatch(pattern.c_str(), relative.c_str(), 0) == 0; });
            if (!matches)
                continue;
        }
        files.push_back(it->path());
    }
}

std::vector<fs::path> InputsOf(const std::string& target)
{
    std::vector<fs::path> files;
    AddFiles(fs::path(SOURCE_DIR "/tests/fuzz/regressions") / target, nullptr, files);
    AddFiles(fs::path(SOURCE_DIR "/tests/fuzz/seeds") / target, nullptr, files);
    const std::vector<std::string> patterns = SeedPatterns(target);
    if (!patterns.empty())
    {
        for (const char* root : {BIN_DIR "/Data", BIN_DIR "/CoreData", SOURCE_DIR "/tests/data"})
            AddFiles(root, &patterns, files);
    }
    // Directory iteration has no fixed order; sorting makes runs comparable.
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzReplay : public ::testing::TestWithParam<std::string>
{
};

}

TEST_P(FuzzReplay, SavedInputsLoadWithoutFault)
{
    FuzzFunction function = nullptr;
    for (const FuzzTargetEntry& target : FuzzTargets())
    {
        if (GetParam() == target.name_)
            function = target.function_;
    }
    ASSERT_NE(function, nullptr);
    const std::vector<fs::path> inputs = InputsOf(GetParam());
    // Without this, a target with no inputs would pass untested.
    EXPECT_FALSE(inputs.empty()) << "no seeds for " << GetParam();
    for (const fs::path& input : inputs)
    {
        SCOPED_TRACE(input.string());
        std::ifstream file(input, std::ios::binary);
        // An empty file gives size 0 and possibly a null pointer, which targets must accept.
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A crash, a sanitizer report or a hang ends the test program; reaching the end is the check.
        EXPECT_EQ(0, function(bytes.data(), bytes.size()));
    }
}

// GoogleTest evaluates the names when it is initialised in main, after the targets have registered
// themselves. They also serve as test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(TargetNames()),
    [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
