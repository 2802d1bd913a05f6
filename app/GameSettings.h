#pragma once

#include <string>

/// The player's settings. The one process-wide instance is `gameSettings`; its values start at
/// these defaults and only LoadSettings changes them.
struct GameSettings
{
    int maxFPS = 70;
    bool fullscreen = true;
    float sound_master = 0.5f;
    float sound_music = 1.0f;
    float sound_effect = 1.0f;
    bool bloom = true;
    float bloom0 = 0.9f;
    float bloom1 = 0.6f;
    bool FXAA2 = false;
    bool GammaCorrection = false;
};

extern GameSettings gameSettings;

/// Reads the settings file at `path` (relative to the current directory) into `gameSettings`.
/// False when the file cannot be read, has no "settings" element, or a number does not convert;
/// reading stops there and the values applied before stay.
bool LoadSettings(const std::string& path);
