#pragma once

#include "engine/core/Context.h"
#include "engine/core/Str.h"

#include <cstddef>
#include <cstdint>
#include <string>

class Brimlok;

/// The headless engine and application object the targets of one process share, reading the
/// resources of the build's bin folder as the game does. Created on first use.
Brimlok* FuzzApp();
Urho3D::Context* FuzzContext();

/// A scratch folder of this process, also a resource folder of the shared engine.
const std::string& FuzzScratchDir();

/// Writes the input to `name` in the scratch folder and returns the full path.
std::string FuzzWriteFile(const std::string& name, const std::uint8_t* data, std::size_t size);

/// The input as a string for the text loaders.
inline Urho3D::String FuzzText(const std::uint8_t* data, std::size_t size)
{
    return Urho3D::String(std::string(reinterpret_cast<const char*>(data), size));
}
