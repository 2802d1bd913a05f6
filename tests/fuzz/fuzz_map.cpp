#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "definitions/MapData.h"

// What the editor does with a map it opened: it may save it straight back, and that map must load
// again with every entry it had.
FUZZ_TARGET(map)
{
    FuzzApp();
    MapData map;
    if (!map.Load(FuzzWriteFile("map.xml", data, size)))
        return 0;
    const std::string saved = FuzzScratchDir() + "/saved.xml";
    FUZZ_CHECK(map.Save(saved));
    MapData again;
    FUZZ_CHECK(again.Load(saved));
    FUZZ_CHECK(again.objects.size() == map.objects.size());
    FUZZ_CHECK(again.lights.size() == map.lights.size());
    return 0;
}
