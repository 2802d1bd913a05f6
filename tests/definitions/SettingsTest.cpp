/*
 * Checks how the settings file changes the global settings. Each case resets the global to its
 * defaults, writes a small document, loads it and compares the fields with defaults that had a few
 * changes applied. Values take effect one by one as they are read, so a number that cannot be read
 * ends the load with false but leaves the earlier values in place. Values that can be read but not
 * used fall back or are clamped without failing the load.
 */
#include "app/GameSettings.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace
{

struct SettingsCase
{
    const char* name;
    const char* children;
    bool result;
    // The complete state after the load, so a case also proves that the fields it does not mention
    // kept their defaults.
    GameSettings expected;
};

// Builds an expected state by naming just the differences from the defaults. The parameter is a
// plain function pointer, so the lambdas passed in cannot capture anything.
GameSettings With(void (*change)(GameSettings&))
{
    GameSettings settings;
    change(settings);
    return settings;
}

// Compares field by field, so a failure names the setting that differs. A new setting has to be
// added here too, or the table will not notice changes to it.
void ExpectSettings(const GameSettings& expected, const GameSettings& actual)
{
    EXPECT_EQ(expected.maxFPS, actual.maxFPS);
    EXPECT_EQ(expected.fullscreen, actual.fullscreen);
    EXPECT_FLOAT_EQ(expected.sound_master, actual.sound_master);
    EXPECT_FLOAT_EQ(expected.sound_music, actual.sound_music);
    EXPECT_FLOAT_EQ(expected.sound_effect, actual.sound_effect);
    EXPECT_EQ(expected.bloom, actual.bloom);
    EXPECT_FLOAT_EQ(expected.bloom0, actual.bloom0);
    EXPECT_FLOAT_EQ(expected.bloom1, actual.bloom1);
    EXPECT_EQ(expected.FXAA2, actual.FXAA2);
    EXPECT_EQ(expected.GammaCorrection, actual.GammaCorrection);
}

class SettingsTest : public ::testing::Test
{
protected:
    // The settings are global and outlive the fixture, so they are reset on both sides of a test:
    // before, against leftovers from elsewhere, and after, so that later tests start from
    // defaults.
    void SetUp() override { gameSettings = GameSettings(); }
    void TearDown() override { gameSettings = GameSettings(); }
    TempDir dir;
};

}

TEST_F(SettingsTest, MissingFileKeepsDefaults)
{
    // Only the path is built here; nothing is written, so the open fails and the defaults below
    // must remain.
    EXPECT_FALSE(LoadSettings(dir.File("settings.xml")));
    const GameSettings& s = gameSettings;
    EXPECT_EQ(70, s.maxFPS);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_FLOAT_EQ(0.5f, s.sound_master);
    EXPECT_FLOAT_EQ(1.0f, s.sound_music);
    EXPECT_FLOAT_EQ(1.0f, s.sound_effect);
    EXPECT_TRUE(s.bloom);
    EXPECT_FLOAT_EQ(0.9f, s.bloom0);
    EXPECT_FLOAT_EQ(0.6f, s.bloom1);
    EXPECT_FALSE(s.FXAA2);
    EXPECT_FALSE(s.GammaCorrection);
}

TEST_F(SettingsTest, ValuesRangesAndStops)
{
    // Frame limits below 10 are raised to 10, with no upper limit. A gain outside 0 to 1, or one
    // that is not a number, leaves the default, while a bloom mix is refused below 0 but may
    // exceed 1. Truth words must match exactly apart from case: "yes" and " false" with its
    // leading blank change nothing. Overflow counts as a bad number, so 99999999999 stops the load
    // instead of being clamped.
    const SettingsCase cases[] = {
        {"complete file", "<maxFPS>60</maxFPS><fullscreen>false</fullscreen><sound_master>0.25</sound_master>"
            "<sound_music>0.75</sound_music><sound_effect>0.5</sound_effect><bloom>false</bloom><bloom0>0.8</bloom0>"
            "<bloom1>0.4</bloom1><FXAA2>true</FXAA2><GammaCorrection>1</GammaCorrection>", true,
            With([](GameSettings& s) { s.maxFPS = 60; s.fullscreen = false; s.sound_master = 0.25f;
                s.sound_music = 0.75f; s.sound_effect = 0.5f; s.bloom = false; s.bloom0 = 0.8f; s.bloom1 = 0.4f;
                s.FXAA2 = true; s.GammaCorrection = true; })},
        {"frame limit below 10", "<maxFPS>5</maxFPS>", true, With([](GameSettings& s) { s.maxFPS = 10; })},
        {"frame limit 0", "<maxFPS>0</maxFPS>", true, With([](GameSettings& s) { s.maxFPS = 10; })},
        {"negative frame limit", "<maxFPS>-40</maxFPS>", true, With([](GameSettings& s) { s.maxFPS = 10; })},
        {"leading number counts", "<maxFPS> 60fps</maxFPS>", true, With([](GameSettings& s) { s.maxFPS = 60; })},
        {"no upper bound", "<maxFPS>1000</maxFPS>", true, With([](GameSettings& s) { s.maxFPS = 1000; })},
        {"names ignore case", "<MAXFPS>30</MAXFPS><fxaa2>TRUE</fxaa2>", true,
            With([](GameSettings& s) { s.maxFPS = 30; s.FXAA2 = true; })},
        {"truth words ignore case", "<fullscreen>False</fullscreen><bloom>0</bloom>", true,
            With([](GameSettings& s) { s.fullscreen = false; s.bloom = false; })},
        {"unknown truth word", "<fullscreen>yes</fullscreen><bloom> false</bloom>", true, GameSettings()},
        {"gain above 1", "<sound_master>1.5</sound_master>", true, GameSettings()},
        {"negative gain", "<sound_master>-0.1</sound_master>", true, GameSettings()},
        {"NaN gain", "<sound_music>nan</sound_music>", true, GameSettings()},
        {"silent music", "<sound_music>0</sound_music>", true, With([](GameSettings& s) { s.sound_music = 0.0f; })},
        {"negative bloom mix", "<bloom0>-1</bloom0>", true, GameSettings()},
        {"bloom mix above 1", "<bloom1>3</bloom1>", true, With([](GameSettings& s) { s.bloom1 = 3.0f; })},
        {"last value wins", "<maxFPS>30</maxFPS><maxFPS>40</maxFPS>", true,
            With([](GameSettings& s) { s.maxFPS = 40; })},
        {"comments, attributes and strangers", "<!-- note --><other>5</other><maxFPS unit=\"hz\">50</maxFPS>", true,
            With([](GameSettings& s) { s.maxFPS = 50; })},
        {"bad number stops reading", "<maxFPS>30</maxFPS><sound_effect>loud</sound_effect><bloom>false</bloom>",
            false, With([](GameSettings& s) { s.maxFPS = 30; })},
        {"empty number stops reading", "<sound_master>0.2</sound_master><maxFPS></maxFPS><maxFPS>90</maxFPS>",
            false, With([](GameSettings& s) { s.sound_master = 0.2f; })},
        {"frame limit out of range", "<maxFPS>99999999999</maxFPS>", false, GameSettings()},
        {"float out of range", "<bloom0>1e40</bloom0>", false, GameSettings()},
    };

    for (const SettingsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Needed for each case, because a load changes just the elements it finds and would
        // otherwise build on the previous case.
        gameSettings = GameSettings();
        const std::string path = dir.Write("settings.xml", std::string("<settings>") + c.children + "</settings>");
        EXPECT_EQ(c.result, LoadSettings(path));
        // The comparison also runs after a failed load: with maxFPS 30, then "loud", then bloom
        // false, the 30 stays and bloom keeps its default.
        ExpectSettings(c.expected, gameSettings);
    }
}

TEST_F(SettingsTest, DocumentFailures)
{
    // The root name is matched with its case, unlike the element names inside it. In the unclosed
    // document the 30 is never applied, as the whole text must parse before values are read.
    const char* documents[] = {
        "<Settings><maxFPS>30</maxFPS></Settings>",
        "<config><maxFPS>30</maxFPS></config>",
        "<settings><maxFPS>30</maxFPS>",
        "",
    };
    for (const char* text : documents)
    {
        SCOPED_TRACE(text);
        gameSettings = GameSettings();
        EXPECT_FALSE(LoadSettings(dir.Write("settings.xml", text)));
        ExpectSettings(GameSettings(), gameSettings);
    }
}

TEST_F(SettingsTest, GameSettingsFileReads)
{
    // Reads the game's real settings file through the source folder set at build time, so editing
    // that file can break this test. Both expected values differ from the defaults of 70 and true,
    // which proves the file was read.
    EXPECT_TRUE(LoadSettings(std::string(SOURCE_DIR) + "/Data/Game/settings.xml"));
    EXPECT_EQ(60, gameSettings.maxFPS);
    EXPECT_FALSE(gameSettings.fullscreen);
}
