/*
 * Loads the input as object definitions into local containers, so nothing has to be cleared
 * between runs.
 */
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "definitions/ObjectDefs.h"

FUZZ_TARGET(objects)
{
    FuzzApp();
    std::vector<std::unique_ptr<GameObject>> objectDefs;
    std::unordered_map<std::string, int> objectDefIndex;
    LoadObjectDefs(FuzzWriteFile("objects.xml", data, size), objectDefs, objectDefIndex);
    return 0;
}
