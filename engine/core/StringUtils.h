#pragma once

#include "engine/core/Str.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix3x4.h"
#include "engine/math/Rect.h"

#include <cstddef>
#include <vector>

namespace Urho3D
{

// Text conversions never fail: unparsable text gives 0 (or the documented default). The vector and colour forms
// read blank-separated numbers (any run of whitespace separates, leading and trailing blanks are ignored); a piece
// that is not a number reads as 0 but still counts. Too few pieces give the zero value (white for a colour, the
// identity for a quaternion); extra pieces are ignored.

/// "true" (any case) or a nonzero number is true.
bool ToBool(const String& source);
bool ToBool(const char* source);
/// Leading number in the given base, clamped to the type's range.
int ToInt(const String& source, int base = 10);
int ToInt(const char* source, int base = 10);
unsigned ToUInt(const String& source, int base = 10);
unsigned ToUInt(const char* source, int base = 10);
long long ToInt64(const String& source, int base = 10);
long long ToInt64(const char* source, int base = 10);
unsigned long long ToUInt64(const String& source, int base = 10);
unsigned long long ToUInt64(const char* source, int base = 10);
/// Leading decimal number, independent of the C locale.
float ToFloat(const String& source);
float ToFloat(const char* source);
double ToDouble(const String& source);
double ToDouble(const char* source);

/// Two numbers.
Vector2 ToVector2(const String& source);
Vector2 ToVector2(const char* source);
/// Three numbers.
Vector3 ToVector3(const String& source);
Vector3 ToVector3(const char* source);
/// Four numbers; with allowMissingCoords one to three numbers fill the first components and leave the rest 0.
Vector4 ToVector4(const String& source, bool allowMissingCoords = false);
Vector4 ToVector4(const char* source, bool allowMissingCoords = false);
IntVector2 ToIntVector2(const String& source);
IntVector2 ToIntVector2(const char* source);
IntVector3 ToIntVector3(const String& source);
IntVector3 ToIntVector3(const char* source);
/// Four numbers: left top right bottom.
IntRect ToIntRect(const String& source);
IntRect ToIntRect(const char* source);
Rect ToRect(const String& source);
Rect ToRect(const char* source);
/// Three numbers are Euler angles in degrees, four or more are w x y z as written.
Quaternion ToQuaternion(const String& source);
Quaternion ToQuaternion(const char* source);
/// Three numbers give alpha 1, four or more the first four; fewer give white.
Color ToColor(const String& source);
Color ToColor(const char* source);
Matrix3 ToMatrix3(const String& source);
Matrix3 ToMatrix3(const char* source);
Matrix3x4 ToMatrix3x4(const String& source);
Matrix3x4 ToMatrix3x4(const char* source);
Matrix4 ToMatrix4(const String& source);
Matrix4 ToMatrix4(const char* source);

/// Number of pieces between separators, ignoring empty pieces.
unsigned CountElements(const char* source, char separator);

/// Bytes as blank-separated decimal numbers.
void BufferToString(String& dest, const void* data, unsigned size);
/// Reverse of BufferToString; pieces that are not numbers read as 0.
void StringToBuffer(std::vector<unsigned char>& dest, const String& source);
void StringToBuffer(std::vector<unsigned char>& dest, const char* source);

/// Eight hexadecimal digits.
String ToStringHex(unsigned value);

bool IsDigit(unsigned ch);
bool IsAlpha(unsigned ch);
/// ASCII case mapping; other characters unchanged.
unsigned ToLower(unsigned ch);
unsigned ToUpper(unsigned ch);

/// Position of value in names, ignoring case and surrounding blanks; fallback when it is not there.
template <size_t N> int FindName(const char* const (&names)[N], const String& value, int fallback)
{
    const String lower = value.Trimmed().ToLower();
    for (size_t i = 0; i < N; ++i)
    {
        if (lower == names[i])
            return static_cast<int>(i);
    }
    return fallback;
}

} // namespace Urho3D
