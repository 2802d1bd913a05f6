#pragma once

#include "engine/core/Str.h"

#include <cstddef>

namespace Urho3D
{

/// Writes `size` bytes as the whole content of `fileName`. They go to a temporary file beside it,
/// which is renamed over it only once it is completely on disk, so a save that fails half-way (full
/// disk, file-size limit, killed process) leaves any earlier file byte for byte as it was. On failure
/// returns false and `error` says what went wrong, in words for a log line.
bool ReplaceFile(const String& fileName, const void* data, std::size_t size, String& error);

}
