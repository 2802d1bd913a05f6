#pragma once

#include <string>
#include <vector>

/// A ship the player can choose in the menu.
struct ShipDef
{
    std::string id;
    std::string caption;
    std::string description;
    /// Picture name below "UI/icons/".
    std::string icon;
    /// The ship's item list: pick-up names and device ids in file order.
    std::vector<std::string> fen;
};
