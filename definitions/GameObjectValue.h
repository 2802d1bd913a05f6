#pragma once

#include <string>

/// A value that a unit carries at run time under a name.
struct GameObjectValue
{
    std::string name;
    float value = 0.0f;
    std::string text;
};
