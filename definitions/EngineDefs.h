#pragma once

#include "definitions/EngineDef.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Urho3D
{
class XMLElement;
}

/// Reads the template file with resource name `name` through the application's resource cache and
/// appends its top-level "object" templates, pointing the index entry of each id at the one read
/// last. False when the file cannot be had or has no root element; an entry with a value that
/// does not convert is skipped whole.
bool LoadEngineDefs(const char* name, std::vector<std::unique_ptr<EngineDef>>& engineDefs,
    std::unordered_map<std::string, int>& engineDefIndex);

/// Parses one "object" element, nested templates included, into a new template in `slot`. False,
/// with `slot` emptied, when the element has no "id" child. A value that does not convert, here or
/// in any nested template, throws std::invalid_argument: it ends the whole top-level entry.
bool ParseEngineDef(const Urho3D::XMLElement& element, std::unique_ptr<EngineDef>& slot);
