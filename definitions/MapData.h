#pragma once

#include "definitions/MapLight.h"
#include "definitions/MapObject.h"

#include <memory>
#include <string>
#include <vector>

/// The largest formation a map entry gives, as the editor allows: every unit of a formation is
/// built in the frame its entry is due, so a hand-edited group of thousands would stall the game.
constexpr int MAX_MAP_GROUP = 32;

/// The content of one map file, with the battle's spawn cursor into the object list.
class MapData
{
public:
    /// Appends the accepted entries of the map file at `path`, with groups above MAX_MAP_GROUP read
    /// as MAX_MAP_GROUP. False when the file cannot be read or has no top-level "objects"; nothing
    /// is appended then. An unreadable file, each skipped entry and the cut groups are logged.
    bool Load(const std::string& path);
    /// Writes the document as a map file at `path`. The file is replaced only once the whole
    /// document has been written, so a failed save leaves any earlier file as it was.
    bool Save(const std::string& path) const;

    /// Index of the next object the battle spawns; not part of the file.
    int nextObject = 0;
    std::vector<std::unique_ptr<MapObject>> objects;
    std::vector<std::unique_ptr<MapLight>> lights;
};
