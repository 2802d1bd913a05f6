#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <string>

/// Deeper than any of the game's own files can ever be nested.
constexpr int MAX_GAME_XML_DEPTH = 256;

/// Reads the game data file at `path` into `tree` as boost::property_tree::read_xml does, and throws
/// what it throws. Boost's parser recurses once per nested element, so a file nested deeper than
/// MAX_GAME_XML_DEPTH is refused first, with the same xml_parser_error a file that does not parse gets.
void ReadGameXml(const std::string& path, boost::property_tree::ptree& tree);

/// The deepest element nesting in `text`, counted without parsing: opening tags against closing
/// tags, with comments, processing instructions, CDATA, declarations and quoted attribute values
/// skipped. Stops counting once `limit` is passed.
int XmlNestingDepth(const std::string& text, int limit);
