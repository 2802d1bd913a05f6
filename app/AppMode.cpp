#include "app/AppMode.h"

AppMode AppModeFromArguments(const Urho3D::StringVector& arguments)
{
    // Byte for byte: "Editor" or "editor2" start the battle, and later arguments are the engine's.
    return !arguments.empty() && arguments[0] == "editor" ? AppModeEditor : AppModeBattle;
}
