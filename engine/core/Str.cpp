/*
 * Implements the engine string on top of a std::string held in data_. Positions are unsigned byte
 * offsets, and a failed search returns NPOS, which ToUnsigned maps from the library's own value.
 * Comparisons that ignore case fold one byte at a time through LowerChar, so they follow the C
 * locale and do not understand multi-byte UTF-8 letters. Number conversion, AppendWithFormat and
 * ToString share the printf-style Format. Replaced, ToLower and ToUpper change a copy, while
 * Replace, Insert and Erase work in place and tolerate positions past the end.
 */
#include "engine/core/Str.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ostream>

namespace Urho3D
{

const String String::EMPTY;

namespace
{

char LowerChar(char c)
{
    // The cast matters: std::tolower is undefined for negative values, which bytes above 127 are
    // where char is signed.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

char UpperChar(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string Format(const char* formatString, va_list args)
{
    va_list copy;
    // Measuring consumes an argument list, so the first pass uses a copy and leaves args intact
    // for a second pass.
    va_copy(copy, args);
    char buffer[256];
    const int length = std::vsnprintf(buffer, sizeof buffer, formatString, copy);
    va_end(copy);
    if (length < 0)
        return std::string();
    // The length excludes the terminator, so 255 characters still fit the buffer while 256 take
    // the longer way.
    if (static_cast<size_t>(length) < sizeof buffer)
        return std::string(buffer, static_cast<size_t>(length));
    // One extra byte gives vsnprintf room for its terminator; the resize below removes it again.
    std::string result(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(&result[0], result.size(), formatString, args);
    result.resize(static_cast<size_t>(length));
    return result;
}

std::string FormatNumber(const char* formatString, ...)
{
    va_list args;
    va_start(args, formatString);
    std::string result = Format(formatString, args);
    va_end(args);
    return result;
}

unsigned ToUnsigned(size_t pos)
{
    return pos == std::string::npos ? String::NPOS : static_cast<unsigned>(pos);
}

}

String::String(int value) : data_(std::to_string(value)) {}
String::String(unsigned value) : data_(std::to_string(value)) {}
String::String(long value) : data_(std::to_string(value)) {}
String::String(unsigned long value) : data_(std::to_string(value)) {}
String::String(long long value) : data_(std::to_string(value)) {}
String::String(unsigned long long value) : data_(std::to_string(value)) {}
// Six significant digits hide the noise of float: 0.1f prints as 0.1, and 1234567.0f as
// 1.23457e+06. Such text does not always convert back to the same value.
String::String(float value) : data_(FormatNumber("%g", static_cast<double>(value))) {}
// Fifteen significant digits are what a double can carry from decimal text and back.
String::String(double value) : data_(FormatNumber("%.15g", value)) {}
String::String(bool value) : data_(value ? "true" : "false") {}
String::String(char value) : data_(1, value) {}

// Numbers are appended in the same text form that the matching constructor gives.
String& String::operator+=(int rhs) { return *this += String(rhs); }
String& String::operator+=(unsigned rhs) { return *this += String(rhs); }
String& String::operator+=(long rhs) { return *this += String(rhs); }
String& String::operator+=(unsigned long rhs) { return *this += String(rhs); }
String& String::operator+=(long long rhs) { return *this += String(rhs); }
String& String::operator+=(unsigned long long rhs) { return *this += String(rhs); }
String& String::operator+=(float rhs) { return *this += String(rhs); }
String& String::operator+=(double rhs) { return *this += String(rhs); }
String& String::operator+=(bool rhs) { return *this += String(rhs); }

unsigned String::Find(char c, unsigned startPos, bool caseSensitive) const
{
    if (caseSensitive)
        return ToUnsigned(data_.find(c, startPos));
    const char lower = LowerChar(c);
    for (size_t i = startPos; i < data_.size(); ++i)
    {
        if (LowerChar(data_[i]) == lower)
            return static_cast<unsigned>(i);
    }
    return NPOS;
}

unsigned String::Find(const String& str, unsigned startPos, bool caseSensitive) const
{
    if (caseSensitive)
        return ToUnsigned(data_.find(str.data_, startPos));
    // Not only a shortcut for the search: an empty str is found at startPos itself, as long as
    // that is not beyond the end.
    if (str.data_.size() > data_.size())
        return NPOS;
    for (size_t i = startPos; i + str.data_.size() <= data_.size(); ++i)
    {
        if (std::equal(str.data_.begin(), str.data_.end(), data_.begin() + static_cast<std::ptrdiff_t>(i),
                [](char a, char b) { return LowerChar(a) == LowerChar(b); }))
            return static_cast<unsigned>(i);
    }
    return NPOS;
}

unsigned String::FindLast(char c, unsigned startPos, bool caseSensitive) const
{
    if (data_.empty())
        return NPOS;
    // Needed after the empty check, since size() - 1 would wrap on an empty string. The clamp lets
    // NPOS mean a search from the last character.
    size_t start = std::min<size_t>(startPos, data_.size() - 1);
    const char lower = LowerChar(c);
    // Tests i before lowering it, so the loop visits start down to 0 without an unsigned index
    // running below zero.
    for (size_t i = start + 1; i-- > 0;)
    {
        if (caseSensitive ? data_[i] == c : LowerChar(data_[i]) == lower)
            return static_cast<unsigned>(i);
    }
    return NPOS;
}

unsigned String::FindLast(const String& str, unsigned startPos, bool caseSensitive) const
{
    if (str.data_.size() > data_.size())
        return NPOS;
    // The last place where str still fits. Searching "abcabc" for "bc" from NPOS starts at 6 - 2 =
    // 4 and matches there at once.
    size_t start = std::min<size_t>(startPos, data_.size() - str.data_.size());
    for (size_t i = start + 1; i-- > 0;)
    {
        if (std::equal(str.data_.begin(), str.data_.end(), data_.begin() + static_cast<std::ptrdiff_t>(i),
                [caseSensitive](char a, char b) { return caseSensitive ? a == b : LowerChar(a) == LowerChar(b); }))
            return static_cast<unsigned>(i);
    }
    return NPOS;
}

bool String::StartsWith(const String& str, bool caseSensitive) const
{
    // std::equal reads as many characters as str has, so a longer str must be turned away first.
    if (str.data_.size() > data_.size())
        return false;
    return std::equal(str.data_.begin(), str.data_.end(), data_.begin(),
        [caseSensitive](char a, char b) { return caseSensitive ? a == b : LowerChar(a) == LowerChar(b); });
}

bool String::EndsWith(const String& str, bool caseSensitive) const
{
    if (str.data_.size() > data_.size())
        return false;
    return std::equal(str.data_.begin(), str.data_.end(), data_.end() - static_cast<std::ptrdiff_t>(str.data_.size()),
        [caseSensitive](char a, char b) { return caseSensitive ? a == b : LowerChar(a) == LowerChar(b); });
}

String String::Substring(unsigned pos) const
{
    // Beyond the end the result is empty; std::string::substr would throw there instead.
    return pos < data_.size() ? String(data_.substr(pos)) : String();
}

String String::Substring(unsigned pos, unsigned length) const
{
    // A length reaching past the end is cut to what remains.
    return pos < data_.size() ? String(data_.substr(pos, length)) : String();
}

String String::Trimmed() const
{
    size_t start = 0;
    size_t end = data_.size();
    // Both loops stop when start meets end, so a string of blanks only becomes empty.
    while (start < end && std::isspace(static_cast<unsigned char>(data_[start])))
        ++start;
    while (end > start && std::isspace(static_cast<unsigned char>(data_[end - 1])))
        --end;
    return String(data_.substr(start, end - start));
}

String String::ToLower() const
{
    String result(*this);
    for (char& c : result.data_)
        c = LowerChar(c);
    return result;
}

String String::ToUpper() const
{
    String result(*this);
    for (char& c : result.data_)
        c = UpperChar(c);
    return result;
}

void String::Replace(char replaceThis, char replaceWith, bool caseSensitive)
{
    const char lower = LowerChar(replaceThis);
    for (char& c : data_)
    {
        // When case is ignored both forms are replaced, and replaceWith goes in exactly as given.
        if (caseSensitive ? c == replaceThis : LowerChar(c) == lower)
            c = replaceWith;
    }
}

void String::Replace(const String& replaceThis, const String& replaceWith, bool caseSensitive)
{
    // An empty pattern matches at each position, so the loop below would not end.
    if (replaceThis.Empty())
        return;
    unsigned pos = 0;
    for (;;)
    {
        pos = Find(replaceThis, pos, caseSensitive);
        if (pos == NPOS)
            break;
        data_.replace(pos, replaceThis.data_.size(), replaceWith.data_);
        // Steps over the inserted text so that it is not searched again: replacing "a" with "aa"
        // in "aa" moves from 0 to 2 to 4 and ends with "aaaa".
        pos += replaceWith.Length();
    }
}

void String::Replace(unsigned pos, unsigned length, const String& replaceWith)
{
    // A position equal to the length is allowed and appends; one beyond it leaves the string as it
    // was.
    if (pos > data_.size())
        return;
    data_.replace(pos, length, replaceWith.data_);
}

String String::Replaced(char replaceThis, char replaceWith, bool caseSensitive) const
{
    String result(*this);
    result.Replace(replaceThis, replaceWith, caseSensitive);
    return result;
}

String String::Replaced(const String& replaceThis, const String& replaceWith, bool caseSensitive) const
{
    String result(*this);
    result.Replace(replaceThis, replaceWith, caseSensitive);
    return result;
}

void String::Insert(unsigned pos, const String& str)
{
    // A position past the end is pulled back to it, so the text is appended.
    data_.insert(std::min<size_t>(pos, data_.size()), str.data_);
}

void String::Insert(unsigned pos, char c)
{
    data_.insert(data_.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(pos, data_.size())), c);
}

void String::Erase(unsigned pos, unsigned length)
{
    // Ignores a position at or past the end, and std::string limits length to what is left.
    if (pos < data_.size())
        data_.erase(pos, length);
}

StringVector String::Split(char separator, bool keepEmptyStrings) const
{
    // Works on the C string, so splitting ends at an embedded zero byte.
    return Split(data_.c_str(), separator, keepEmptyStrings);
}

StringVector String::Split(const char* str, char separator, bool keepEmptyStrings)
{
    StringVector result;
    if (!str)
        return result;
    const char* start = str;
    for (;;)
    {
        const char* end = std::strchr(start, separator);
        const size_t length = end ? static_cast<size_t>(end - start) : std::strlen(start);
        // "a,,b" split at a comma gives "a" and "b", or "a", "" and "b" when empty strings are
        // kept. An empty input then gives one empty string rather than none.
        if (length || keepEmptyStrings)
            result.emplace_back(std::string(start, length));
        if (!end)
            break;
        start = end + 1;
    }
    return result;
}

String String::Join(const StringVector& subStrings, const String& glue)
{
    String result;
    for (size_t i = 0; i < subStrings.size(); ++i)
    {
        // Glue goes before each part but the first, so there is none at either end.
        if (i)
            result += glue;
        result += subStrings[i];
    }
    return result;
}

int String::Compare(const String& str, bool caseSensitive) const
{
    return Compare(data_.c_str(), str.data_.c_str(), caseSensitive);
}

int String::Compare(const char* lhs, const char* rhs, bool caseSensitive)
{
    // Null sorts before any text, even empty text, and two nulls are equal.
    if (!lhs || !rhs)
        return lhs ? 1 : (rhs ? -1 : 0);
    // Only the sign of the result has a meaning, here as well as in the loop below.
    if (caseSensitive)
        return std::strcmp(lhs, rhs);
    for (;; ++lhs, ++rhs)
    {
        const int l = static_cast<unsigned char>(LowerChar(*lhs));
        const int r = static_cast<unsigned char>(LowerChar(*rhs));
        // Ends at the first difference or when both strings end together. If only one ends, its 0
        // differs from the other's byte, so the shorter string sorts first.
        if (l != r || !l)
            return l - r;
    }
}

String& String::AppendWithFormat(const char* formatString, ...)
{
    va_list args;
    va_start(args, formatString);
    // The text is complete before data_ changes, so an argument may point into this same string.
    data_ += Format(formatString, args);
    va_end(args);
    return *this;
}

unsigned String::ToHash() const
{
    unsigned hash = 0;
    for (unsigned char c : data_)
        hash = c + (hash << 6) + (hash << 16) - hash;
    return hash;
}

std::ostream& operator<<(std::ostream& stream, const String& str)
{
    return stream << str.Std();
}

String ToString(const char* formatString, ...)
{
    va_list args;
    va_start(args, formatString);
    // A formatting error reported by vsnprintf shows up as an empty string.
    String result(Format(formatString, args));
    va_end(args);
    return result;
}

}
