#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "definitions/MapData.h"

// What the editor does with a map it opened: it may save it straight back, and that map must load again.
FUZZ_TARGET(map)
{
    FuzzApp();
    MapData map;
    if (!map.Load(FuzzWriteFile("map.xml", data, size)))
        return 0;
    const std::string saved = FuzzScratchDir() + "/saved.xml";
    if (map.Save(saved))
    {
        MapData again;
        again.Load(saved);
    }
    return 0;
}
