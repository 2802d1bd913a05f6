/*
 * Keeps a byte vector together with an inherited size and position, which reads, writes and seeks
 * share. Each operation leaves position_ no greater than size_, and size_ equal to the vector's
 * length. The unsigned subtraction size_ - position_ depends on that.
 */
#include "engine/io/VectorBuffer.h"

#include <cstring>

namespace Urho3D
{

VectorBuffer::VectorBuffer(const std::vector<unsigned char>& data)
{
    SetData(data);
}

VectorBuffer::VectorBuffer(const void* data, unsigned size)
{
    SetData(data, size);
}

VectorBuffer::VectorBuffer(Deserializer& source, unsigned size)
{
    SetData(source, size);
}

unsigned VectorBuffer::Read(void* dest, unsigned size)
{
    if (size > size_ - position_)
        size = size_ - position_;
    if (!size)
        return 0;
    memcpy(dest, buffer_.data() + position_, size);
    position_ += size;
    return size;
}

unsigned VectorBuffer::Seek(unsigned position)
{
    position_ = position > size_ ? size_ : position;
    return position_;
}

unsigned VectorBuffer::Write(const void* data, unsigned size)
{
    if (!size)
        return 0;
    // Grows just enough to hold the new end: at position 3 of 4 bytes, writing 3 gives size 6. A
    // write that fits overwrites in place and keeps the tail.
    if (size > size_ - position_)
    {
        size_ = size + position_;
        buffer_.resize(size_);
    }
    memcpy(buffer_.data() + position_, data, size);
    position_ += size;
    return size;
}

void VectorBuffer::SetData(const std::vector<unsigned char>& data)
{
    buffer_ = data;
    position_ = 0;
    size_ = static_cast<unsigned>(buffer_.size());
}

void VectorBuffer::SetData(const void* data, unsigned size)
{
    if (!data)
        size = 0;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    buffer_.assign(bytes, bytes + size);
    position_ = 0;
    size_ = size;
}

void VectorBuffer::SetData(Deserializer& source, unsigned size)
{
    buffer_.resize(size);
    unsigned read = size ? source.Read(buffer_.data(), size) : 0;
    // Drops the bytes the source couldn't deliver, so a short read leaves a shorter buffer.
    buffer_.resize(read);
    position_ = 0;
    size_ = read;
}

void VectorBuffer::Clear()
{
    buffer_.clear();
    position_ = 0;
    size_ = 0;
}

void VectorBuffer::Resize(unsigned size)
{
    buffer_.resize(size);
    size_ = size;
    // Without this, a position past the new end would make size_ - position_ wrap to a huge count.
    if (position_ > size_)
        position_ = size_;
}

}
