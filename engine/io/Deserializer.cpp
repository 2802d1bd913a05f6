/*
 * Turns a raw byte source into typed values by calling the derived class's Read, which also moves
 * position_. Fixed-size types are copied straight from their bytes, so the stream must match the
 * machine's byte order. Strings and variable-length numbers are built byte by byte on ReadUByte.
 * The typed reads do not report failure, so a caller that must notice a short stream has to look
 * at the position or IsEof.
 */
#include "engine/io/Deserializer.h"

namespace Urho3D
{

namespace
{

template <class T> T ReadValue(Deserializer& source)
{
    // Zeroed first because a short Read fills just the leading bytes: ReadInt with two bytes left
    // gives those as the low half on a little-endian machine.
    T value{};
    source.Read(&value, sizeof value);
    return value;
}

}

const String& Deserializer::GetName() const
{
    return String::EMPTY;
}

unsigned Deserializer::SeekRelative(int delta)
{
    // Widened to 64 bits so the sum can neither overflow nor wrap below zero before clamping:
    // position 10 and delta -20 give -10, then 0.
    long long target = static_cast<long long>(position_) + delta;
    if (target < 0)
        target = 0;
    if (target > size_)
        target = size_;
    return Seek(static_cast<unsigned>(target));
}

long long Deserializer::ReadInt64() { return ReadValue<long long>(*this); }
int Deserializer::ReadInt() { return ReadValue<int>(*this); }
short Deserializer::ReadShort() { return ReadValue<short>(*this); }
signed char Deserializer::ReadByte() { return ReadValue<signed char>(*this); }
unsigned long long Deserializer::ReadUInt64() { return ReadValue<unsigned long long>(*this); }
unsigned Deserializer::ReadUInt() { return ReadValue<unsigned>(*this); }
unsigned short Deserializer::ReadUShort() { return ReadValue<unsigned short>(*this); }
unsigned char Deserializer::ReadUByte() { return ReadValue<unsigned char>(*this); }
bool Deserializer::ReadBool() { return ReadUByte() != 0; }
float Deserializer::ReadFloat() { return ReadValue<float>(*this); }
double Deserializer::ReadDouble() { return ReadValue<double>(*this); }

IntRect Deserializer::ReadIntRect()
{
    int v[4] = {};
    Read(v, sizeof v);
    return IntRect(v[0], v[1], v[2], v[3]);
}

IntVector2 Deserializer::ReadIntVector2()
{
    int v[2] = {};
    Read(v, sizeof v);
    return IntVector2(v[0], v[1]);
}

Rect Deserializer::ReadRect()
{
    float v[4] = {};
    Read(v, sizeof v);
    return Rect(v[0], v[1], v[2], v[3]);
}

Vector2 Deserializer::ReadVector2()
{
    float v[2] = {};
    Read(v, sizeof v);
    return Vector2(v[0], v[1]);
}

Vector3 Deserializer::ReadVector3()
{
    float v[3] = {};
    Read(v, sizeof v);
    return Vector3(v[0], v[1], v[2]);
}

Vector4 Deserializer::ReadVector4()
{
    float v[4] = {};
    Read(v, sizeof v);
    return Vector4(v[0], v[1], v[2], v[3]);
}

Quaternion Deserializer::ReadQuaternion()
{
    // Starts as 1, 0, 0, 0, so a read at the end of the stream yields these values rather than all
    // zeros.
    float v[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    Read(v, sizeof v);
    return Quaternion(v[0], v[1], v[2], v[3]);
}

Color Deserializer::ReadColor()
{
    float v[4] = {};
    Read(v, sizeof v);
    return Color(v[0], v[1], v[2], v[3]);
}

BoundingBox Deserializer::ReadBoundingBox()
{
    // Separate statements fix the order, min before max; as arguments of one call the two reads
    // could run in either order.
    Vector3 min = ReadVector3();
    Vector3 max = ReadVector3();
    return BoundingBox(min, max);
}

String Deserializer::ReadString()
{
    std::string text;
    while (!IsEof())
    {
        char c = static_cast<char>(ReadUByte());
        if (!c)
            break;
        text += c;
    }
    return String(text);
}

String Deserializer::ReadFileID()
{
    char id[4] = {};
    Read(id, sizeof id);
    return String(std::string(id, 4));
}

StringHash Deserializer::ReadStringHash()
{
    return StringHash(ReadUInt());
}

std::vector<unsigned char> Deserializer::ReadBuffer()
{
    unsigned size = ReadVLE();
    // A corrupt size must not make us allocate far beyond what the stream holds.
    unsigned available = size_ > position_ ? size_ - position_ : 0;
    if (size > available)
        size = available;
    std::vector<unsigned char> buffer(size);
    if (size)
        buffer.resize(Read(buffer.data(), size));
    return buffer;
}

unsigned Deserializer::ReadVLE()
{
    // Seven bits per byte, lowest group first, with the high bit telling that more follow: 0xAC
    // 0x02 gives 44 + (2 << 7) = 300.
    unsigned result = 0;
    for (unsigned shift = 0; shift < 28; shift += 7)
    {
        unsigned char byte = ReadUByte();
        result |= static_cast<unsigned>(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return result;
    }
    // A fifth byte has no continuation flag; its low four bits fill bits 28 to 31.
    result |= static_cast<unsigned>(ReadUByte()) << 28;
    return result;
}

String Deserializer::ReadLine()
{
    std::string line;
    while (!IsEof())
    {
        char c = static_cast<char>(ReadUByte());
        if (c == '\n')
            break;
        if (c == '\r')
        {
            if (!IsEof())
            {
                // The byte after a CR is consumed only if it is LF; otherwise Seek goes back to
                // it, as it begins the next line.
                unsigned pos = position_;
                if (static_cast<char>(ReadUByte()) != '\n')
                    Seek(pos);
            }
            break;
        }
        line += c;
    }
    return String(line);
}

}
