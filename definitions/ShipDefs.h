#pragma once

#include "definitions/ShipDef.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

/// Every ship of the ship file, in file order; readers take the first match of an id.
extern std::vector<std::unique_ptr<ShipDef>> shipCatalog;

/// The map ids in the order in which they are played.
extern std::vector<std::string> mapList;

/// Appends the ships of the ship file at `path` to `shipCatalog`. False when the file cannot be
/// read or has no "ships" element.
bool LoadShipDefs(const std::string& path);

/// Parses one child of "ships" into a new record in `slot`.
bool ParseShipDef(const boost::property_tree::ptree& entry, std::unique_ptr<ShipDef>& slot);

/// Appends the map ids of the map list at `path` to `mapList`. False when the file cannot be read
/// or has no "maps" element.
bool LoadMapList(const std::string& path);
