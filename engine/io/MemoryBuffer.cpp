/*
 * Reads and writes a block of memory owned by the caller, which must outlive this object; a vector
 * must not reallocate meanwhile. Constness at construction sets readOnly_, and the size is fixed,
 * so writing never extends the block.
 */
#include "engine/io/MemoryBuffer.h"

#include <cstring>

namespace Urho3D
{

// Null data forces size 0, so Read and Write return before they touch the pointer.
MemoryBuffer::MemoryBuffer(void* data, unsigned size) :
    AbstractFile(data ? size : 0),
    buffer_(static_cast<unsigned char*>(data)),
    readOnly_(false)
{
}

MemoryBuffer::MemoryBuffer(const void* data, unsigned size) :
    AbstractFile(data ? size : 0),
    buffer_(const_cast<unsigned char*>(static_cast<const unsigned char*>(data))),
    readOnly_(true)
{
}

MemoryBuffer::MemoryBuffer(std::vector<unsigned char>& data) :
    AbstractFile(static_cast<unsigned>(data.size())),
    buffer_(data.empty() ? nullptr : data.data()),
    readOnly_(false)
{
}

MemoryBuffer::MemoryBuffer(const std::vector<unsigned char>& data) :
    AbstractFile(static_cast<unsigned>(data.size())),
    buffer_(data.empty() ? nullptr : const_cast<unsigned char*>(data.data())),
    readOnly_(true)
{
}

unsigned MemoryBuffer::Read(void* dest, unsigned size)
{
    if (size > size_ - position_)
        size = size_ - position_;
    if (!size)
        return 0;
    memcpy(dest, buffer_ + position_, size);
    position_ += size;
    return size;
}

unsigned MemoryBuffer::Seek(unsigned position)
{
    // Clamping keeps position_ within size_, so the subtraction in Read and Write cannot wrap.
    position_ = position > size_ ? size_ : position;
    return position_;
}

unsigned MemoryBuffer::Write(const void* data, unsigned size)
{
    if (readOnly_)
        return 0;
    // With size 10 and position 8, writing 4 bytes stores 2 and returns 2.
    if (size > size_ - position_)
        size = size_ - position_;
    if (!size)
        return 0;
    memcpy(buffer_ + position_, data, size);
    position_ += size;
    return size;
}

}
