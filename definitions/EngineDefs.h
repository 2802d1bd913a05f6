#pragma once

#include "definitions/EngineDef.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Urho3D
{
class XMLElement;
}

/// Most copies one "count" makes of a nested template: a larger count is read as this many.
constexpr int MAX_TEMPLATE_COUNT = 1000;
/// Most nodes one top-level template may expand to, itself and every nested template and copy
/// counted. The loader leaves out the copies beyond it; whoever builds node trees from templates
/// made elsewhere checks CountTemplateNodes against it.
constexpr std::size_t MAX_TEMPLATE_NODES = 100000;
/// Deepest nesting of templates read; anything nested deeper is left out.
constexpr int MAX_TEMPLATE_DEPTH = 256;

/// How many nodes `def` expands to: itself and every nested template. Stops counting once the
/// count passes `limit`, so asking whether a tree is too large costs at most `limit` steps.
std::size_t CountTemplateNodes(const EngineDef& def, std::size_t limit = MAX_TEMPLATE_NODES);

/// Reads the template file with resource name `name` through the application's resource cache and
/// appends its top-level "object" templates, pointing the index entry of each id at the one read
/// last. False when the file cannot be had or has no root element; an entry with a value that
/// does not convert is skipped whole.
bool LoadEngineDefs(const char* name, std::vector<std::unique_ptr<EngineDef>>& engineDefs,
    std::unordered_map<std::string, int>& engineDefIndex);

/// Parses one "object" element, nested templates included, into a new template in `slot`. False,
/// with `slot` emptied, when the element has no "id" child. A value that does not convert, here or
/// in any nested template, throws std::invalid_argument: it ends the whole top-level entry. A count
/// above MAX_TEMPLATE_COUNT, copies past MAX_TEMPLATE_NODES and nesting past MAX_TEMPLATE_DEPTH are
/// cut there, with one log line each.
bool ParseEngineDef(const Urho3D::XMLElement& element, std::unique_ptr<EngineDef>& slot);
