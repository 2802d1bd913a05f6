/*
 * Keeps the player's settings in one global object and fills it from an XML file. LoadSettings
 * walks the children of "settings" in file order, matches each name and writes the value straight
 * into gameSettings, so there is no rollback when a later entry fails. Numbers are checked for
 * range on the way in, which lets other code use them as they are.
 */
#include "app/GameSettings.h"

#include "definitions/GameXml.h"
#include "definitions/NumberText.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <cmath>
#include <exception>
#include <strings.h>

GameSettings gameSettings;

namespace
{

// Ignores case but compares the whole name, so "MAXFPS" matches maxFPS while "bloom" does not
// match "bloom0".
bool NameIs(const std::string& name, const char* key)
{
    return strcasecmp(name.c_str(), key) == 0;
}

// A sound gain outside [0, 1] is not a gain; NaN fails both comparisons and is left out too.
void ApplyGain(const std::string& text, float& target, bool& ok)
{
    float value = 0.0f;
    if (!NumberText::ReadFloat(text, value))
    {
        ok = false;
        return;
    }
    if (value >= 0.0f && value <= 1.0f)
        target = value;
}

// Has no upper limit, unlike a gain: 1.5 is accepted, while -1 is skipped without an error and the
// earlier value stays.
void ApplyBloomMix(const std::string& text, float& target, bool& ok)
{
    float value = 0.0f;
    if (!NumberText::ReadFloat(text, value))
    {
        ok = false;
        return;
    }
    if (value >= 0.0f)
        target = value;
}

}

bool LoadSettings(const std::string& path)
{
    namespace pt = boost::property_tree;
    try
    {
        pt::ptree tree;
        ReadGameXml(path, tree);
        // Throws when the element is absent, and the catch below turns that into false.
        const pt::ptree& settings = tree.get_child("settings");

        // Unknown names are passed over, and when a name appears twice the later entry wins.
        for (const auto& child : settings)
        {
            const std::string& name = child.first;
            const std::string& text = child.second.data();
            bool ok = true;

            if (NameIs(name, "maxFPS"))
            {
                int value = 0;
                ok = NumberText::ReadInt(text, value);
                // The floor is applied without an error: 5 becomes 10, and 60 stays 60.
                if (ok)
                    gameSettings.maxFPS = value < 10 ? 10 : value;
            }
            else if (NameIs(name, "fullscreen"))
                NumberText::ReadTruthWord(text, gameSettings.fullscreen);
            else if (NameIs(name, "bloom"))
                NumberText::ReadTruthWord(text, gameSettings.bloom);
            else if (NameIs(name, "FXAA2"))
                NumberText::ReadTruthWord(text, gameSettings.FXAA2);
            else if (NameIs(name, "GammaCorrection"))
                NumberText::ReadTruthWord(text, gameSettings.GammaCorrection);
            else if (NameIs(name, "sound_master"))
                ApplyGain(text, gameSettings.sound_master, ok);
            else if (NameIs(name, "sound_music"))
                ApplyGain(text, gameSettings.sound_music, ok);
            else if (NameIs(name, "sound_effect"))
                ApplyGain(text, gameSettings.sound_effect, ok);
            else if (NameIs(name, "bloom0"))
                ApplyBloomMix(text, gameSettings.bloom0, ok);
            else if (NameIs(name, "bloom1"))
                ApplyBloomMix(text, gameSettings.bloom1, ok);

            // Only a number that fails to convert ends the reading; the results of the truth words
            // are not looked at.
            if (!ok)
                return false;
        }
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}
