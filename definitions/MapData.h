#pragma once

#include "definitions/MapLight.h"
#include "definitions/MapObject.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

/// A map entry that Load could not read (a number that is none), kept as the file has it so that
/// a save writes it back: editing a map never loses what the editor did not understand. The battle
/// does not see it.
struct MapKeptEntry
{
    /// "object" or "light".
    std::string name;
    /// An object's "id" as written, to tell the designer which entry it is.
    std::string id;
    /// The z of its "pos", which keeps an object in its place among the others.
    float z = 0.0f;
    std::shared_ptr<const boost::property_tree::ptree> entry;
};

/// The largest formation a map entry gives, as the editor allows: every unit of a formation is
/// built in the frame its entry is due, so a hand-edited group of thousands would stall the game.
constexpr int MAX_MAP_GROUP = 32;

/// The content of one map file, with the battle's spawn cursor into the object list.
class MapData
{
public:
    /// Appends the accepted entries of the map file at `path`, with groups above MAX_MAP_GROUP read
    /// as MAX_MAP_GROUP, and keeps those it cannot read in `keptEntries`. Each skipped entry and the
    /// cut groups are logged. False when the file cannot be read or has no top-level "objects";
    /// nothing is appended then, and `error`, when given, says why (else the log does).
    bool Load(const std::string& path, std::string* error = nullptr);
    /// Writes the document, kept entries included, as a map file at `path`. The file is replaced
    /// only once the whole document has been written, so a failed save leaves any earlier file as
    /// it was; `error`, when given, then says why.
    bool Save(const std::string& path, std::string* error = nullptr) const;

    /// Index of the next object the battle spawns; not part of the file.
    int nextObject = 0;
    std::vector<std::unique_ptr<MapObject>> objects;
    std::vector<std::unique_ptr<MapLight>> lights;
    std::vector<MapKeptEntry> keptEntries;
};
