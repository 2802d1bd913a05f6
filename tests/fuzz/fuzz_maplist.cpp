/*
 * Loads the input as a map list, then empties the global list again.
 */
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "definitions/ShipDefs.h"

FUZZ_TARGET(maplist)
{
    FuzzApp();
    LoadMapList(FuzzWriteFile("maps.xml", data, size));
    mapList.clear();
    return 0;
}
