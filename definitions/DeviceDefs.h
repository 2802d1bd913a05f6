#pragma once

#include "definitions/DeviceDef.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

/// Every device of the device file, in file order; several records may share an id.
extern std::vector<std::unique_ptr<DeviceDef>> deviceCatalog;

/// Appends the definitions of the device file at `path` to `deviceCatalog`. False when the file
/// cannot be read or has no "devices" element; a definition that fails to convert is skipped. Both
/// are logged, naming file and entry.
bool LoadDeviceDefs(const std::string& path);

/// Parses one child of "devices" into a new record in `slot`. False when a value does not convert;
/// `slot` then holds the partly filled record and `why`, when given, says which value.
bool ParseDeviceDef(const boost::property_tree::ptree& entry, std::unique_ptr<DeviceDef>& slot,
    std::string* why = nullptr);

/// The first record of `deviceCatalog` with this id, or null.
DeviceDef* FindDeviceDef(const std::string& id);

namespace DeviceText
{
/// The "reload" rule shared with the device entries of object files: two numbers, or one number
/// for both. False when the text gives neither a pair nor a leading number.
bool ReadReload(const std::string& text, Urho3D::Vector2& out);
}
