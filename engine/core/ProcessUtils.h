#pragma once

#include "engine/core/Str.h"

#include <string>

namespace Urho3D
{

/// "Linux" on this build.
String GetPlatform();
/// Keeps argv[1..] as the process's argument list (the program name is skipped).
const StringVector& ParseArguments(int argc, char** argv);
/// Splits a command line at blanks outside double quotes; the quotes themselves are dropped.
const StringVector& ParseArguments(const String& cmdLine, bool skipFirstArgument = true);
const StringVector& ParseArguments(const char* cmdLine);
/// Wide-character command line, converted to UTF-8.
const StringVector& ParseArguments(const std::wstring& cmdLine);
const StringVector& GetArguments();
/// Prints the message to stderr and ends the process.
[[noreturn]] void ErrorExit(const String& message = String::EMPTY, int exitCode = 1);
unsigned GetNumPhysicalCPUs();
unsigned GetNumLogicalCPUs();

}
