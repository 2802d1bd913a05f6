/*
 * Loads the input as a device file, then empties the global catalogue for the next run.
 */
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "definitions/DeviceDefs.h"

FUZZ_TARGET(devices)
{
    FuzzApp();
    LoadDeviceDefs(FuzzWriteFile("device.xml", data, size));
    deviceCatalog.clear();
    return 0;
}
