#pragma once

#include "tools/images/Canvas.h"

#include <string>

/// The 128 x 128 HUD and menu icons: a framed tile with a symbol for each item, device and ship.
class IconPainter
{
public:
    static constexpr int SIZE = 128;

    /// Whether `name` has a drawing of its own.
    static bool IsKnown(const std::string& name);
    /// The icon for `name`; unknown names are drawn by their device `type` ("gun", "beam",
    /// "shield"), anything else as a plain marked tile.
    static Canvas Paint(const std::string& name, const std::string& type = std::string());
};
