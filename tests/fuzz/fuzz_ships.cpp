/*
 * Loads the input as a ship file, then empties the global catalogue.
 */
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "definitions/ShipDefs.h"

FUZZ_TARGET(ships)
{
    FuzzApp();
    LoadShipDefs(FuzzWriteFile("ship.xml", data, size));
    shipCatalog.clear();
    return 0;
}
