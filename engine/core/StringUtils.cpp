/*
 * Converts text to numbers, vectors, matrices, colours and bytes, and some of these back. The
 * String overloads forward to their const char* twins, which deal with null. Scalar readers use
 * ParseReal or the strtoll family; the multi-number readers share ReadFloats or ReadInts, which
 * zero a local array, fill it through ForEachToken and return the token count, from which the
 * caller chooses between the parsed values and a default. No state is kept between calls.
 */
#include "engine/core/StringUtils.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Urho3D
{

namespace
{

// A fixed list instead of isspace, so the result does not depend on the C locale and a negative
// char is harmless.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

const char* SkipBlanks(const char* s)
{
    // The terminator is not a blank, so the loop stops at the end of the text.
    while (IsBlank(*s))
        ++s;
    return s;
}

// from_chars is used rather than strtod because it ignores the C locale, so a decimal point is always '.'.
template <class T> T ParseReal(const char* begin, const char* end)
{
    // from_chars rejects a leading plus sign, so it is stepped over here.
    if (begin != end && *begin == '+')
        ++begin;
    T value = T(0);
    // Parsing stops at the first character that does not fit, so "1.5abc" gives 1.5. Leading
    // blanks are not skipped, which is why callers pass a begin that is already past them.
    std::from_chars_result result = std::from_chars(begin, end, value);
    // Set both when there is no number and when it is out of range, so "1e999" reads as 0, not
    // infinity.
    if (result.ec != std::errc())
        return T(0);
    return value;
}

// strtoll skips leading blanks, stops at the first character that is not a digit of the base, and
// saturates on overflow. It needs terminated text.
long long ParseInteger(const char* begin, int base) { return std::strtoll(begin, nullptr, base); }

/// Calls parse(tokenBegin, tokenEnd, index) for each blank-separated token; returns how many there were.
template <class F> unsigned ForEachToken(const char* source, F&& parse)
{
    unsigned count = 0;
    if (!source)
        return 0;
    const char* s = SkipBlanks(source);
    // Here s is at the start of a token or at the terminator, so no token is empty. " 1  2x "
    // passes "1" with index 0 and "2x" with index 1, and the result is 2.
    while (*s)
    {
        const char* end = s;
        while (*end && !IsBlank(*end))
            ++end;
        parse(s, end, count);
        ++count;
        s = SkipBlanks(end);
    }
    return count;
}

/// Reads up to N floats; returns the number of tokens.
template <unsigned N> unsigned ReadFloats(const char* source, float (&values)[N])
{
    // Clearing first gives components without a token a defined value; ToVector4 relies on it to
    // read "1 2" as (1, 2, 0, 0) when coordinates may be missing.
    for (float& value : values)
        value = 0.0f;
    return ForEachToken(source, [&values](const char* begin, const char* end, unsigned index) {
        // Extra tokens are counted but not stored, which keeps writes inside the array while the
        // result may exceed N.
        if (index < N)
            values[index] = ParseReal<float>(begin, end);
    });
}

template <unsigned N> unsigned ReadInts(const char* source, int (&values)[N])
{
    for (int& value : values)
        value = 0;
    return ForEachToken(source, [&values](const char* begin, const char* end, unsigned index) {
        if (index < N)
        {
            // The copy gives strtoll a terminated string holding this token alone.
            std::string token(begin, end);
            // Clamping before the cast makes "3000000000" read as 2147483647 instead of wrapping.
            values[index] = static_cast<int>(Clamp(ParseInteger(token.c_str(), 10), static_cast<long long>(INT_MIN),
                static_cast<long long>(INT_MAX)));
        }
    });
}

} // namespace

bool ToBool(const String& source) { return ToBool(source.CString()); }

bool ToBool(const char* source)
{
    if (!source)
        return false;
    const char* begin = SkipBlanks(source);
    const char* end = begin;
    while (*end && !IsBlank(*end))
        ++end;
    static const char trueText[] = "true";
    auto sameIgnoringCase = [](char a, char b) { return ToLower(static_cast<unsigned char>(a)) == static_cast<unsigned>(b); };
    // The length test comes first because std::equal takes no end for trueText and would otherwise
    // read past it on a longer token.
    if (end - begin == 4 && std::equal(begin, end, trueText, sameIgnoringCase))
        return true;
    // Other words parse as 0 and so are false, while "0.5" and "2x" are true. Only the first token
    // is looked at.
    return ParseReal<double>(begin, end) != 0.0;
}

int ToInt(const String& source, int base) { return ToInt(source.CString(), base); }

int ToInt(const char* source, int base)
{
    // Parsing in 64 bits leaves room to see the overflow: "99999999999" becomes INT_MAX.
    return static_cast<int>(Clamp(ToInt64(source, base), static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

unsigned ToUInt(const String& source, int base) { return ToUInt(source.CString(), base); }

unsigned ToUInt(const char* source, int base)
{
    unsigned long long value = ToUInt64(source, base);
    // Saturates, so "4294967296" gives 4294967295 where a bare cast would give 0.
    return value > UINT_MAX ? UINT_MAX : static_cast<unsigned>(value);
}

long long ToInt64(const String& source, int base) { return ToInt64(source.CString(), base); }

long long ToInt64(const char* source, int base)
{
    if (!source)
        return 0;
    return ParseInteger(source, base);
}

unsigned long long ToUInt64(const String& source, int base) { return ToUInt64(source.CString(), base); }

unsigned long long ToUInt64(const char* source, int base)
{
    if (!source)
        return 0;
    return std::strtoull(source, nullptr, base);
}

float ToFloat(const String& source) { return ToFloat(source.CString()); }

float ToFloat(const char* source)
{
    if (!source)
        return 0.0f;
    const char* begin = SkipBlanks(source);
    // from_chars takes an explicit end, not a terminator. Text after the number is ignored: "2.5
    // m" gives 2.5.
    return ParseReal<float>(begin, begin + std::strlen(begin));
}

double ToDouble(const String& source) { return ToDouble(source.CString()); }

double ToDouble(const char* source)
{
    if (!source)
        return 0.0;
    const char* begin = SkipBlanks(source);
    return ParseReal<double>(begin, begin + std::strlen(begin));
}

Vector2 ToVector2(const String& source) { return ToVector2(source.CString()); }

Vector2 ToVector2(const char* source)
{
    float v[2];
    if (ReadFloats(source, v) < 2)
        return Vector2::ZERO;
    return {v[0], v[1]};
}

Vector3 ToVector3(const String& source) { return ToVector3(source.CString()); }

Vector3 ToVector3(const char* source)
{
    float v[3];
    if (ReadFloats(source, v) < 3)
        return Vector3::ZERO;
    return {v[0], v[1], v[2]};
}

Vector4 ToVector4(const String& source, bool allowMissingCoords) { return ToVector4(source.CString(), allowMissingCoords); }

Vector4 ToVector4(const char* source, bool allowMissingCoords)
{
    float v[4];
    if (ReadFloats(source, v) < 4 && !allowMissingCoords)
        return Vector4::ZERO;
    return {v[0], v[1], v[2], v[3]};
}

IntVector2 ToIntVector2(const String& source) { return ToIntVector2(source.CString()); }

IntVector2 ToIntVector2(const char* source)
{
    int v[2];
    if (ReadInts(source, v) < 2)
        return IntVector2::ZERO;
    return {v[0], v[1]};
}

IntVector3 ToIntVector3(const String& source) { return ToIntVector3(source.CString()); }

IntVector3 ToIntVector3(const char* source)
{
    int v[3];
    if (ReadInts(source, v) < 3)
        return IntVector3::ZERO;
    return {v[0], v[1], v[2]};
}

IntRect ToIntRect(const String& source) { return ToIntRect(source.CString()); }

IntRect ToIntRect(const char* source)
{
    int v[4];
    if (ReadInts(source, v) < 4)
        return IntRect::ZERO;
    return {v[0], v[1], v[2], v[3]};
}

Rect ToRect(const String& source) { return ToRect(source.CString()); }

Rect ToRect(const char* source)
{
    float v[4];
    if (ReadFloats(source, v) < 4)
        return Rect::ZERO;
    return {v[0], v[1], v[2], v[3]};
}

Quaternion ToQuaternion(const String& source) { return ToQuaternion(source.CString()); }

Quaternion ToQuaternion(const char* source)
{
    float v[4];
    unsigned count = ReadFloats(source, v);
    if (count < 3)
        return Quaternion::IDENTITY;
    if (count == 3)
        return Quaternion(v[0], v[1], v[2]);
    return {v[0], v[1], v[2], v[3]};
}

Color ToColor(const String& source) { return ToColor(source.CString()); }

Color ToColor(const char* source)
{
    float v[4];
    unsigned count = ReadFloats(source, v);
    if (count < 3)
        return Color::WHITE;
    // Without this case the cleared fourth value would be used, and "1 0 0" would be red with
    // alpha 0.
    if (count == 3)
        return {v[0], v[1], v[2], 1.0f};
    return {v[0], v[1], v[2], v[3]};
}

Matrix3 ToMatrix3(const String& source) { return ToMatrix3(source.CString()); }

Matrix3 ToMatrix3(const char* source)
{
    float v[9];
    if (ReadFloats(source, v) < 9)
        return Matrix3::ZERO;
    // The values are passed in text order; the constructor decides which element each becomes.
    return Matrix3(v);
}

Matrix3x4 ToMatrix3x4(const String& source) { return ToMatrix3x4(source.CString()); }

Matrix3x4 ToMatrix3x4(const char* source)
{
    float v[12];
    if (ReadFloats(source, v) < 12)
        return Matrix3x4::ZERO;
    return Matrix3x4(v);
}

Matrix4 ToMatrix4(const String& source) { return ToMatrix4(source.CString()); }

Matrix4 ToMatrix4(const char* source)
{
    float v[16];
    if (ReadFloats(source, v) < 16)
        return Matrix4::ZERO;
    return Matrix4(v);
}

unsigned CountElements(const char* source, char separator)
{
    if (!source)
        return 0;
    unsigned count = 0;
    bool inElement = false;
    for (const char* s = source; *s; ++s)
    {
        // A separator only ends the current element, and the next other character starts and
        // counts a new one, so "a,,b," with a comma gives 2.
        if (*s == separator)
            inElement = false;
        else if (!inElement)
        {
            inElement = true;
            ++count;
        }
    }
    return count;
}

void BufferToString(String& dest, const void* data, unsigned size)
{
    dest.Clear();
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // The blank goes before every byte but the first, so bytes 1 and 255 give "1 255". With size 0
    // the data pointer is never read.
    for (unsigned i = 0; i < size; ++i)
        dest.AppendWithFormat(i ? " %u" : "%u", static_cast<unsigned>(bytes[i]));
}

void StringToBuffer(std::vector<unsigned char>& dest, const String& source) { StringToBuffer(dest, source.CString()); }

void StringToBuffer(std::vector<unsigned char>& dest, const char* source)
{
    dest.clear();
    ForEachToken(source, [&dest](const char* begin, const char* end, unsigned) {
        std::string token(begin, end);
        // Tokens are expected to be 0 to 255; the cast keeps the low eight bits, so "300" becomes
        // 44.
        dest.push_back(static_cast<unsigned char>(ParseInteger(token.c_str(), 10)));
    });
}

// Zero-padded lower-case digits: 255 gives "000000ff". StringHash::ToString uses upper case.
String ToStringHex(unsigned value) { return ToString("%08x", value); }

bool IsDigit(unsigned ch) { return ch >= '0' && ch <= '9'; }

bool IsAlpha(unsigned ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

// The two cases lie 32 apart in ASCII: 'Q' (81) becomes 'q' (113).
unsigned ToLower(unsigned ch) { return ch >= 'A' && ch <= 'Z' ? ch + ('a' - 'A') : ch; }

unsigned ToUpper(unsigned ch) { return ch >= 'a' && ch <= 'z' ? ch - ('a' - 'A') : ch; }

} // namespace Urho3D
