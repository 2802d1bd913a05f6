#pragma once

#include "engine/io/AbstractFile.h"

#include <vector>

namespace Urho3D
{

/// Reads and writes a memory block it does not own; writes never grow it.
class MemoryBuffer : public AbstractFile
{
public:
    MemoryBuffer(void* data, unsigned size);
    /// Read-only view.
    MemoryBuffer(const void* data, unsigned size);
    explicit MemoryBuffer(std::vector<unsigned char>& data);
    /// Read-only view.
    explicit MemoryBuffer(const std::vector<unsigned char>& data);

    unsigned Read(void* dest, unsigned size) override;
    unsigned Seek(unsigned position) override;
    unsigned Write(const void* data, unsigned size) override;

    unsigned char* GetData() { return buffer_; }
    bool IsReadOnly() const { return readOnly_; }

private:
    unsigned char* buffer_;
    bool readOnly_;
};

}
