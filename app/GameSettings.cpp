/*
 * Holds the process-wide settings and fills them from an XML file. LoadSettings walks the entries
 * in file order and looks each name up in small tables that pair it with a field of
 * `gameSettings`; the matching Apply function converts the text and writes the field only if the
 * value is acceptable. A value that is out of range costs just that entry, while text that is not
 * a number ends the reading.
 */
#include "app/GameSettings.h"

#include "definitions/GameXml.h"
#include "definitions/NumberText.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <cmath>
#include <strings.h>

GameSettings gameSettings;

namespace
{

bool NameIs(const std::string& name, const char* key)
{
    // Case does not matter: "MAXFPS" and "maxfps" both match "maxFPS".
    return strcasecmp(name.c_str(), key) == 0;
}

// What became of one value of the file: taken, not a number (which ends the reading) or left out.
enum class Reading
{
    Taken,
    NotANumber,
    Refused
};

// A sound gain outside [0, 1] is not a gain; NaN fails both comparisons and is left out too.
Reading ApplyGain(const std::string& text, float& target)
{
    float value = 0.0f;
    if (!NumberText::ReadFloat(text, value))
        return Reading::NotANumber;
    if (!(value >= 0.0f && value <= 1.0f))
        return Reading::Refused;
    target = value;
    return Reading::Taken;
}

// Unlike a gain, a mix has no upper limit: 1.7 is taken, -0.1 and NaN are refused.
Reading ApplyBloomMix(const std::string& text, float& target)
{
    float value = 0.0f;
    if (!NumberText::ReadFloat(text, value))
        return Reading::NotANumber;
    if (!(value >= 0.0f))
        return Reading::Refused;
    target = value;
    return Reading::Taken;
}

// An unknown word is refused rather than reported as a non-number, so a bad switch never stops the
// reading of later entries.
Reading ApplyTruthWord(const std::string& text, bool& target)
{
    return NumberText::ReadTruthWord(text, target) ? Reading::Taken : Reading::Refused;
}

template <class T> struct Setting
{
    const char* name;
    T* target;
};

const Setting<bool> truthSettings[] = {{"fullscreen", &gameSettings.fullscreen}, {"bloom", &gameSettings.bloom},
    {"FXAA2", &gameSettings.FXAA2}, {"GammaCorrection", &gameSettings.GammaCorrection}};
const Setting<float> gainSettings[] = {{"sound_master", &gameSettings.sound_master},
    {"sound_music", &gameSettings.sound_music}, {"sound_effect", &gameSettings.sound_effect}};
const Setting<float> bloomMixSettings[] = {{"bloom0", &gameSettings.bloom0}, {"bloom1", &gameSettings.bloom1}};

// Null means the name is not in this table, which lets LoadSettings try one table after another.
template <class T, std::size_t N> T* FindSetting(const std::string& name, const Setting<T> (&settings)[N])
{
    for (const Setting<T>& setting : settings)
    {
        if (NameIs(name, setting.name))
            return setting.target;
    }
    return nullptr;
}

}

bool LoadSettings(const std::string& path)
{
    namespace pt = boost::property_tree;
    pt::ptree tree;
    const pt::ptree* settings = ReadGameFile(path, "settings", tree);
    if (!settings)
        return false;

    // Values are applied as they are met, so of two entries with the same name the later one wins.
    for (const auto& child : *settings)
    {
        const std::string& name = child.first;
        const std::string& text = child.second.data();
        // A name that matches no branch keeps this value and is passed over without a warning.
        Reading reading = Reading::Taken;
        const char* rule = "";

        if (NameIs(name, "maxFPS"))
        {
            int value = 0;
            // Low rates are raised, not refused: 5, 0 and -1 all become 10, while 144 stays.
            if (NumberText::ReadInt(text, value))
                gameSettings.maxFPS = value < 10 ? 10 : value;
            else
                reading = Reading::NotANumber;
        }
        else if (bool* flag = FindSetting(name, truthSettings))
        {
            reading = ApplyTruthWord(text, *flag);
            rule = "neither true nor false";
        }
        else if (float* gain = FindSetting(name, gainSettings))
        {
            reading = ApplyGain(text, *gain);
            rule = "outside 0 to 1";
        }
        else if (float* mix = FindSetting(name, bloomMixSettings))
        {
            reading = ApplyBloomMix(text, *mix);
            rule = "below 0";
        }

        const std::string entry = "setting <" + name + ">";
        if (reading == Reading::NotANumber)
        {
            // With sound_master 0.3, bloom0 "abc" and sound_music 0.2 in this order, the master
            // gain becomes 0.3 and the music gain keeps its default of 1.
            WarnSkippedEntry(path, entry, NotANumber(name, text) + "; the settings after it are not read");
            return false;
        }
        // `rule` is filled in here, because each branch that can refuse a value sets it; maxFPS,
        // which does not, is never refused.
        if (reading == Reading::Refused)
            WarnSkippedEntry(path, entry, QuotedValue(text) + " is " + rule);
    }
    return true;
}
