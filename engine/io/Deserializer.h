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

/// Sequential little-endian binary reader; typed reads of a truncated stream give zeros.
class Deserializer
{
public:
    Deserializer() = default;
    explicit Deserializer(unsigned size) : size_(size) {}
    virtual ~Deserializer() = default;

    /// Read up to size bytes; return how many were read.
    virtual unsigned Read(void* dest, unsigned size) = 0;
    virtual unsigned Seek(unsigned position) = 0;
    virtual const String& GetName() const;
    virtual unsigned GetChecksum() { return 0; }
    virtual bool IsEof() const { return position_ >= size_; }

    unsigned SeekRelative(int delta);
    unsigned GetPosition() const { return position_; }
    unsigned Tell() const { return position_; }
    unsigned GetSize() const { return size_; }

    long long ReadInt64();
    int ReadInt();
    short ReadShort();
    signed char ReadByte();
    unsigned long long ReadUInt64();
    unsigned ReadUInt();
    unsigned short ReadUShort();
    unsigned char ReadUByte();
    bool ReadBool();
    float ReadFloat();
    double ReadDouble();
    IntRect ReadIntRect();
    IntVector2 ReadIntVector2();
    Rect ReadRect();
    Vector2 ReadVector2();
    Vector3 ReadVector3();
    Vector4 ReadVector4();
    Quaternion ReadQuaternion();
    Color ReadColor();
    BoundingBox ReadBoundingBox();
    /// Null-terminated string.
    String ReadString();
    /// Four-character file identifier.
    String ReadFileID();
    StringHash ReadStringHash();
    /// Size as a variable-length number, then the bytes.
    std::vector<unsigned char> ReadBuffer();
    unsigned ReadVLE();
    /// Text up to the next line break (LF, CR or CRLF), without the break.
    String ReadLine();

protected:
    unsigned position_{};
    unsigned size_{};
};

}
