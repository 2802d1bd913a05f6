/*
 * Declares a stream over its own vector, with one position for both reading and writing. After a
 * write, call Seek(0) before reading the data back; loading through SetData already rewinds.
 */
#pragma once

#include "engine/io/AbstractFile.h"

#include <vector>

namespace Urho3D
{

/// An owned, growable memory stream.
class VectorBuffer : public AbstractFile
{
public:
    VectorBuffer() = default;
    explicit VectorBuffer(const std::vector<unsigned char>& data);
    VectorBuffer(const void* data, unsigned size);
    /// Takes the rest of the source stream.
    VectorBuffer(Deserializer& source, unsigned size);

    unsigned Read(void* dest, unsigned size) override;
    unsigned Seek(unsigned position) override;
    unsigned Write(const void* data, unsigned size) override;

    void SetData(const std::vector<unsigned char>& data);
    void SetData(const void* data, unsigned size);
    // Keeps at most size bytes, fewer when the source runs short.
    void SetData(Deserializer& source, unsigned size);
    void Clear();
    void Resize(unsigned size);

    // The pointer is good only until the buffer is next resized or reassigned, and is null when
    // there are no bytes.
    const unsigned char* GetData() const { return buffer_.empty() ? nullptr : buffer_.data(); }
    unsigned char* GetModifiableData() { return buffer_.empty() ? nullptr : buffer_.data(); }
    const std::vector<unsigned char>& GetBuffer() const { return buffer_; }

private:
    std::vector<unsigned char> buffer_;
};

}
