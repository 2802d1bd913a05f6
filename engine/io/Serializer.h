/*
 * Declares a writer whose typed methods all end in one pure virtual, Write, so a new destination
 * only has to supply that. The typed methods hold no state of their own, and values follow each
 * other without tags or padding, so a reader must ask for the same types in the same order.
 */
#pragma once

#include "engine/core/Str.h"
#include "engine/core/StringHash.h"
#include "engine/math/BoundingBox.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include <vector>

namespace Urho3D
{

/// Sequential little-endian binary writer; the typed writes return false when not every byte was written.
class Serializer
{
public:
    virtual ~Serializer() = default;

    /// Write size bytes; return how many were written.
    virtual unsigned Write(const void* data, unsigned size) = 0;

    bool WriteInt64(long long value);
    bool WriteInt(int value);
    bool WriteShort(short value);
    bool WriteByte(signed char value);
    bool WriteUInt64(unsigned long long value);
    bool WriteUInt(unsigned value);
    bool WriteUShort(unsigned short value);
    bool WriteUByte(unsigned char value);
    bool WriteBool(bool value);
    bool WriteFloat(float value);
    bool WriteDouble(double value);
    bool WriteIntRect(const IntRect& value);
    bool WriteIntVector2(const IntVector2& value);
    bool WriteRect(const Rect& value);
    bool WriteVector2(const Vector2& value);
    bool WriteVector3(const Vector3& value);
    bool WriteVector4(const Vector4& value);
    bool WriteQuaternion(const Quaternion& value);
    bool WriteColor(const Color& value);
    bool WriteBoundingBox(const BoundingBox& value);
    /// Null-terminated.
    bool WriteString(const String& value);
    /// Exactly four characters, padded with blanks.
    bool WriteFileID(const String& value);
    // Stores just the numeric hash; the original text can't be read back.
    bool WriteStringHash(const StringHash& value);
    // Prefixed with its length as a VLE.
    bool WriteBuffer(const std::vector<unsigned char>& value);
    // Takes 1 to 5 bytes, with values below 128 fitting in one.
    bool WriteVLE(unsigned value);
    // Appends '\n' without a terminating null.
    bool WriteLine(const String& value);
};

}
