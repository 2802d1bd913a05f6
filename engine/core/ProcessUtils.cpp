/*
 * Keeps one argument list for the whole process and reports on the platform and its processors.
 * Parsing clears the list and refills it, either directly from argv or through the tokenizer
 * working on a String, to which the narrow and wide text overloads forward. The list is empty
 * until something is parsed, and a reference obtained earlier shows the result of the latest
 * parse, since they all refer to the same vector.
 */
#include "engine/core/ProcessUtils.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace Urho3D
{

namespace
{

StringVector& Arguments()
{
    // Built on first use, so it is ready even if a static initializer elsewhere asks for it.
    static StringVector arguments;
    return arguments;
}

}

String GetPlatform()
{
    return "Linux";
}

const StringVector& ParseArguments(int argc, char** argv)
{
    StringVector& arguments = Arguments();
    arguments.clear();
    for (int i = 1; i < argc && argv; ++i)
    {
        if (argv[i])
            arguments.emplace_back(argv[i]);
    }
    return arguments;
}

const StringVector& ParseArguments(const String& cmdLine, bool skipFirstArgument)
{
    StringVector& arguments = Arguments();
    arguments.clear();

    String current;
    bool inToken = false;
    bool inQuote = false;
    // Stays set until the first token is complete; that token, normally the program name, is then
    // dropped instead of stored.
    bool skipping = skipFirstArgument;
    auto finish = [&]() {
        if (!inToken)
            return;
        if (skipping)
            skipping = false;
        else
            arguments.push_back(current);
        current.Clear();
        inToken = false;
    };

    // Quotes only switch blank handling on and off, so they can sit inside a token: with skipping
    // on, app a"b c"d "" gives two arguments, "ab cd" and an empty one.
    for (char c : cmdLine)
    {
        if (c == '"')
        {
            // A pair of quotes makes a token even when nothing stands between them.
            inQuote = !inQuote;
            inToken = true;
        }
        else if (!inQuote && (c == ' ' || c == '\t' || c == '\n' || c == '\r'))
            finish();
        else
        {
            current += c;
            inToken = true;
        }
    }
    // Stores the last token, which has no blank after it; an unclosed quote simply runs to the end
    // of the text.
    finish();
    return arguments;
}

const StringVector& ParseArguments(const char* cmdLine)
{
    return ParseArguments(String(cmdLine));
}

const StringVector& ParseArguments(const std::wstring& cmdLine)
{
    std::string utf8;
    for (wchar_t wc : cmdLine)
    {
        // Each wchar_t is taken as a whole code point, as it is on Linux. For example 0x20ac falls
        // in the three-byte range and becomes e2 82 ac.
        const unsigned long c = static_cast<unsigned long>(wc);
        if (c < 0x80)
            utf8 += static_cast<char>(c);
        else if (c < 0x800)
        {
            utf8 += static_cast<char>(0xc0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3f));
        }
        else if (c < 0x10000)
        {
            utf8 += static_cast<char>(0xe0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            utf8 += static_cast<char>(0x80 | (c & 0x3f));
        }
        else
        {
            utf8 += static_cast<char>(0xf0 | ((c >> 18) & 0x07));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            utf8 += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return ParseArguments(String(std::move(utf8)));
}

const StringVector& GetArguments()
{
    return Arguments();
}

void ErrorExit(const String& message, int exitCode)
{
    if (!message.Empty())
        std::fprintf(stderr, "%s\n", message.CString());
    // Runs exit handlers and static destructors, but does not unwind the stack, so destructors of
    // the callers' locals are skipped.
    std::exit(exitCode);
}

unsigned GetNumLogicalCPUs()
{
    const unsigned count = std::thread::hardware_concurrency();
    // The standard library returns 0 when it cannot tell the count.
    return count ? count : 1;
}

unsigned GetNumPhysicalCPUs()
{
    // Distinct (package, core) pairs; hyper-threads share a core id.
    std::ifstream cpuInfo("/proc/cpuinfo");
    std::set<std::pair<int, int>> cores;
    int physicalId = 0;
    // -1 means that the current processor block has shown no core id yet; such a block adds
    // nothing to the set.
    int coreId = -1;
    std::string line;
    while (std::getline(cpuInfo, line))
    {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
        {
            // A line without a colon, such as the blank one between processors, closes the block.
            // Two processors with package 0 and core 3 add the same pair and count once.
            if (coreId >= 0)
                cores.emplace(physicalId, coreId);
            physicalId = 0;
            coreId = -1;
            continue;
        }
        // Cuts the padding before the colon, so "core id", a tab and ": 3" yields the key "core
        // id".
        const std::string key = line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1);
        const int value = std::atoi(line.c_str() + colon + 1);
        if (key == "physical id")
            physicalId = value;
        else if (key == "core id")
            coreId = value;
    }
    // Covers a last block that no blank line closes.
    if (coreId >= 0)
        cores.emplace(physicalId, coreId);
    // Without any core ids, or if the file could not be opened, the logical count stands in.
    return cores.empty() ? GetNumLogicalCPUs() : static_cast<unsigned>(cores.size());
}

}
