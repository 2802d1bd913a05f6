#pragma once

#include <memory>

namespace Urho3D
{

/// One vertex or index buffer's storage seen for a single call: both kinds keep a CPU copy and a GL buffer
/// and fill them the same way, differing only in the GL target, the element size and their messages.
struct GPUBufferData
{
    /// GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER.
    unsigned target_;
    unsigned object_;
    unsigned char* shadow_;
    unsigned count_;
    unsigned elementSize_;
    bool dynamic_;
    /// "vertex" or "index".
    const char* kind_;
    /// Logged when data comes before the element size is known.
    const char* noLayoutError_;

    /// Zero-filled CPU copy, or none when not shadowed or empty.
    static std::shared_ptr<unsigned char[]> MakeShadow(bool shadowed, unsigned count, unsigned elementSize);

    /// Whole buffer; the data must hold count_ * elementSize_ bytes.
    bool SetData(const void* data) const;
    /// Part of the buffer; a range covering everything goes through the owner's SetData instead.
    bool SetDataRange(const void* data, unsigned start, unsigned count, bool discard) const;
    /// Sizes the bound GL buffer to the whole buffer and fills it from data (may be null).
    void Upload(const void* data) const;

private:
    bool CanTake(const void* data) const;
};

}
