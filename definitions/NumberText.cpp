/*
 * Converts the leading part of a text to a number, or a whole word to a flag, reporting failure by
 * return value and not by exception. The number readers skip leading space and ignore what follows
 * the number, so "12abc" reads as 12. ReadInt and IntOrZero share ReadLong and differ in how they
 * treat bad or oversized text: one refuses it, the other settles for 0 or the nearest int.
 */
#include "definitions/NumberText.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace NumberText
{

namespace
{

size_t SkipSpace(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return i;
}

bool ReadLong(const std::string& text, long& out)
{
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    if (end == start)
        return false;
    if (errno == ERANGE)
    {
        // The clamped long is handed out even though the read fails; IntOrZero uses it to tell
        // overflow from text without digits.
        out = value;
        return false;
    }
    out = value;
    return true;
}

}

bool ReadFloat(const std::string& text, float& out)
{
    const char* start = text.c_str();
    // strtof would read "0x1A" as a hexadecimal number; the files only know decimal numbers, in
    // which that text is a 0 followed by other characters.
    size_t i = SkipSpace(text);
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const bool hexPrefix = i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
    if (hexPrefix)
    {
        // i stands on the 0, so a sign can only be just before it: "-0x1A" gives negative zero.
        out = (i > 0 && text[i - 1] == '-') ? -0.0f : 0.0f;
        return true;
    }

    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(start, &end);
    if (end == start)
        return false;
    // Only overflow counts as out of range; a number too small for a float reads as that tiny
    // value or zero.
    if (errno == ERANGE && std::isinf(value))
        return false;
    out = value;
    return true;
}

bool ReadInt(const std::string& text, int& out)
{
    long value = 0;
    if (!ReadLong(text, value) || value < INT_MIN || value > INT_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

bool ReadUInt(const std::string& text, unsigned& out)
{
    size_t i = SkipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        return false;

    uint64_t magnitude = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    {
        magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
        // Checked after each digit, so magnitude stays far below the 64-bit limit however long the
        // text is.
        if (magnitude > UINT32_MAX)
            return false;
    }
    const uint32_t value = static_cast<uint32_t>(magnitude);
    // A minus sign wraps modulo 2^32: "-1" gives 4294967295.
    out = negative ? static_cast<unsigned>(0u - value) : value;
    return true;
}

int IntOrZero(const std::string& text)
{
    long value = 0;
    // Only text without digits ends here; a row of twenty nines fails as well but carries the
    // largest long and is clamped to INT_MAX.
    if (!ReadLong(text, value) && value == 0)
        return 0;
    if (value < INT_MIN)
        return INT_MIN;
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

bool ReadTruthWord(const std::string& text, bool& out)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The whole text has to match, so "TRUE" passes while "true " with a trailing space does not.
    if (lower == "true" || lower == "1")
    {
        out = true;
        return true;
    }
    if (lower == "false" || lower == "0")
    {
        out = false;
        return true;
    }
    return false;
}

}
