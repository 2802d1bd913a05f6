/*
 * Turns typed values into bytes and sends them through the virtual Write, judging success by
 * whether the returned count equals the requested one. Scalars go out exactly as they lie in
 * memory, so the byte order is the machine's. Composite types are first copied into a local array,
 * which fixes the field order in the stream. Nothing is rolled back after a short write, so a
 * false result can leave part of a value behind.
 */
#include "engine/io/Serializer.h"

#include <cstring>

namespace Urho3D
{

namespace
{

// T comes from the caller's parameter type, so that type alone decides how many bytes go out. It
// must be a plain value without pointers.
template <class T> bool WriteValue(Serializer& dest, const T& value)
{
    return dest.Write(&value, sizeof value) == sizeof value;
}

bool WriteFloats(Serializer& dest, const float* values, unsigned count)
{
    return dest.Write(values, count * sizeof(float)) == count * sizeof(float);
}

}

bool Serializer::WriteInt64(long long value) { return WriteValue(*this, value); }
bool Serializer::WriteInt(int value) { return WriteValue(*this, value); }
bool Serializer::WriteShort(short value) { return WriteValue(*this, value); }
bool Serializer::WriteByte(signed char value) { return WriteValue(*this, value); }
bool Serializer::WriteUInt64(unsigned long long value) { return WriteValue(*this, value); }
bool Serializer::WriteUInt(unsigned value) { return WriteValue(*this, value); }
bool Serializer::WriteUShort(unsigned short value) { return WriteValue(*this, value); }
bool Serializer::WriteUByte(unsigned char value) { return WriteValue(*this, value); }
// Goes through a byte of 0 or 1, so the stream doesn't depend on how the compiler stores bool.
bool Serializer::WriteBool(bool value) { return WriteUByte(value ? 1 : 0); }
bool Serializer::WriteFloat(float value) { return WriteValue(*this, value); }
bool Serializer::WriteDouble(double value) { return WriteValue(*this, value); }

bool Serializer::WriteIntRect(const IntRect& value)
{
    const int v[4] = {value.left_, value.top_, value.right_, value.bottom_};
    return Write(v, sizeof v) == sizeof v;
}

bool Serializer::WriteIntVector2(const IntVector2& value)
{
    const int v[2] = {value.x_, value.y_};
    return Write(v, sizeof v) == sizeof v;
}

bool Serializer::WriteRect(const Rect& value)
{
    const float v[4] = {value.left_, value.top_, value.right_, value.bottom_};
    return WriteFloats(*this, v, 4);
}

bool Serializer::WriteVector2(const Vector2& value)
{
    const float v[2] = {value.x_, value.y_};
    return WriteFloats(*this, v, 2);
}

bool Serializer::WriteVector3(const Vector3& value)
{
    const float v[3] = {value.x_, value.y_, value.z_};
    return WriteFloats(*this, v, 3);
}

bool Serializer::WriteVector4(const Vector4& value)
{
    const float v[4] = {value.x_, value.y_, value.z_, value.w_};
    return WriteFloats(*this, v, 4);
}

// w goes first here, unlike WriteVector4 where it is last, so a reader has to use the same order.
bool Serializer::WriteQuaternion(const Quaternion& value)
{
    const float v[4] = {value.w_, value.x_, value.y_, value.z_};
    return WriteFloats(*this, v, 4);
}

bool Serializer::WriteColor(const Color& value)
{
    const float v[4] = {value.r_, value.g_, value.b_, value.a_};
    return WriteFloats(*this, v, 4);
}

// A failed min stops the write before max is attempted.
bool Serializer::WriteBoundingBox(const BoundingBox& value)
{
    return WriteVector3(value.min_) && WriteVector3(value.max_);
}

bool Serializer::WriteString(const String& value)
{
    const std::string& text = value.Std();
    // Everything up to an embedded null, then the terminator.
    unsigned length = static_cast<unsigned>(strnlen(text.c_str(), text.size()));
    // The extra byte is the terminator from c_str() or the embedded null itself: "ab\0cd" gives
    // length 2 and writes 3 bytes.
    return Write(text.c_str(), length + 1) == length + 1;
}

bool Serializer::WriteFileID(const String& value)
{
    char id[4] = {' ', ' ', ' ', ' '};
    for (unsigned i = 0; i < 4 && i < value.Length(); ++i)
        id[i] = value.Std()[i];
    return Write(id, 4) == 4;
}

bool Serializer::WriteStringHash(const StringHash& value)
{
    return WriteUInt(value.Value());
}

// Stores the byte count as a VLE, then the raw bytes. An empty vector becomes a single 0 byte, and
// its possibly null data() is never passed to Write.
bool Serializer::WriteBuffer(const std::vector<unsigned char>& value)
{
    unsigned size = static_cast<unsigned>(value.size());
    if (!WriteVLE(size))
        return false;
    return !size || Write(value.data(), size) == size;
}

bool Serializer::WriteVLE(unsigned value)
{
    unsigned char bytes[5];
    unsigned count = 0;
    // Emits 7 bits at a time, lowest first, with the high bit meaning that more follow: 300
    // becomes 0xAC 0x02. Four rounds consume 28 bits, so the fifth byte holds at most 4 bits and
    // the array can't overrun.
    while (value >= 0x80 && count < 4)
    {
        bytes[count++] = static_cast<unsigned char>((value & 0x7f) | 0x80);
        value >>= 7;
    }
    bytes[count++] = static_cast<unsigned char>(value);
    return Write(bytes, count) == count;
}

bool Serializer::WriteLine(const String& value)
{
    unsigned length = value.Length();
    bool ok = Write(value.CString(), length) == length;
    // The newline is attempted even when the text came up short; ok then still makes the result
    // false.
    return WriteUByte('\n') && ok;
}

}
