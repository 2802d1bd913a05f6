#pragma once

#include "definitions/GameObject.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

/// Appends the definitions of the object file at `path` to `objectDefs` and points the index entry
/// of each id at the definition read last. False when the file cannot be read or has no "objects"
/// element; a definition that fails to convert is skipped. Both are logged, naming file and entry.
bool LoadObjectDefs(const std::string& path, std::vector<std::unique_ptr<GameObject>>& objectDefs,
    std::unordered_map<std::string, int>& objectDefIndex);

/// Parses one child of "objects" into a new definition in `slot`. False when a value does not
/// convert; `slot` then holds the partly filled definition and `why`, when given, says which value.
bool ParseObjectDef(const boost::property_tree::ptree& entry, std::unique_ptr<GameObject>& slot,
    std::string* why = nullptr);

/// The definition of this id in the application's tables, or null.
GameObject* FindObjectDef(const std::string& id);
