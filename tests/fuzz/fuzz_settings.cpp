/*
 * Loads the input as settings, then restores the defaults in the global object.
 */
#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include "app/GameSettings.h"

FUZZ_TARGET(settings)
{
    FuzzApp();
    LoadSettings(FuzzWriteFile("settings.xml", data, size));
    gameSettings = GameSettings();
    return 0;
}
