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

/// Reads the game data file at `path` and returns its top element `name`. Null when the file cannot
/// be read or has no such top element, after one warning line that names the file and says why; a
/// caller that reports the failure itself passes `error`, which then gets the reason instead.
const boost::property_tree::ptree* ReadGameFile(const std::string& path, const char* name,
    boost::property_tree::ptree& tree, std::string* error = nullptr);

/// How a warning names an entry of a game data file: its element, its place among the top
/// element's children (from 1) and its id when it has one.
std::string GameEntryName(const std::string& element, int position, const std::string& id);

/// One warning line: `entry` of the game data file at `path` was skipped, because of `why`.
void WarnSkippedEntry(const std::string& path, const std::string& entry, const std::string& why);

/// One warning line about the game data file at `path` as a whole.
void WarnGameFile(const std::string& path, const std::string& what);

/// Why a value makes its entry unreadable: `key` holds `text`, which is not a number.
std::string NotANumber(const std::string& key, const std::string& text);

/// For an entry reader that stops at a value that is not a number: false, with that reason in `why`
/// when the caller asks for it.
bool RefuseNotANumber(std::string* why, const std::string& key, const std::string& text);

/// False for the comment and attribute children the XML reader keeps beside the elements.
bool IsXmlElement(const std::string& name);

/// A value of a game data file as a warning line quotes it: cut short, since a broken file's text
/// can be any length.
std::string QuotedValue(const std::string& text);
