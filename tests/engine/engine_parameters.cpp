/*
 * Feeds argument lists to the engine's option parser and compares the resulting parameter maps,
 * then checks how single parameters are looked up. No engine is created, since parsing and lookup
 * are static and work on plain maps.
 */
#include "engine/engine/Engine.h"
#include "engine/engine/EngineDefs.h"
#include "engine/io/Log.h"

#include <gtest/gtest.h>

using namespace Urho3D;

TEST(EngineParameters, CommandLineOptions)
{
    struct Case
    {
        StringVector arguments_;
        VariantMap expected_;
    };
    // Whole maps are compared, so an unexpected extra entry fails as much as a missing one. The
    // rows "-w" and "-W" give the same result, which shows that option names ignore case. Some
    // switches store false, as "-nosound" turns EP_SOUND off.
    const Case cases[] = {
        {{}, {}},
        {{"-headless"}, {{EP_HEADLESS, true}}},
        {{"-nosound"}, {{EP_SOUND, false}}},
        {{"-w"}, {{EP_FULL_SCREEN, false}}},
        {{"-W"}, {{EP_FULL_SCREEN, false}}},
        {{"-x", "800", "-y", "600"}, {{EP_WINDOW_WIDTH, 800}, {EP_WINDOW_HEIGHT, 600}}},
        {{"-p", "Data;Extra"}, {{EP_RESOURCE_PATHS, "Data;Extra"}}},
        {{"-pp", ";../share/Resources"}, {{EP_RESOURCE_PREFIX_PATHS, ";../share/Resources"}}},
        {{"-ap", "Autoload"}, {{EP_AUTOLOAD_PATHS, "Autoload"}}},
        {{"-log", "warning"}, {{EP_LOG_LEVEL, LOG_WARNING}}},
        {{"-log", "DEBUG"}, {{EP_LOG_LEVEL, LOG_DEBUG}}},
        {{"-log", "error"}, {{EP_LOG_LEVEL, LOG_ERROR}}},
        {{"-log", "info"}, {{EP_LOG_LEVEL, LOG_INFO}}},
        {{"-quiet"}, {{EP_LOG_QUIET, true}}},
        {{"-v", "-borderless", "-s"}, {{EP_VSYNC, true}, {EP_BORDERLESS, true}, {EP_WINDOW_RESIZABLE, true}}},
        {{"-m", "4"}, {{EP_MULTI_SAMPLE, 4}}},
        {{"-nolimit"}, {{EP_FRAME_LIMITER, false}}},
        {{"-mq", "0", "-tq", "1"}, {{EP_MATERIAL_QUALITY, 0}, {EP_TEXTURE_QUALITY, 1}}},
        {{"-noshadows", "-lqshadows"}, {{EP_SHADOWS, false}, {EP_LOW_QUALITY_SHADOWS, true}}},
        // The game's own arguments and unknown options are ignored; the options still apply after them.
        {{"editor", "-w", "-x", "640"}, {{EP_FULL_SCREEN, false}, {EP_WINDOW_WIDTH, 640}}},
        {{"-unknown", "-headless"}, {{EP_HEADLESS, true}}},
        {{"-", "--"}, {}},
        // A value option at the end has no value and is ignored; an unknown log level is not consumed.
        {{"-x"}, {}},
        {{"-log", "loud", "-w"}, {{EP_FULL_SCREEN, false}}},
    };
    for (const Case& c : cases)
    {
        // The joined arguments identify the failing row, as the rows share one check.
        String joined = String::Join(c.arguments_, " ");
        EXPECT_EQ(Engine::ParseParameters(c.arguments_), c.expected_) << joined.CString();
    }
}

TEST(EngineParameters, Lookup)
{
    VariantMap parameters = Engine::ParseParameters({"-x", "1024"});
    EXPECT_TRUE(Engine::HasParameter(parameters, EP_WINDOW_WIDTH));
    EXPECT_FALSE(Engine::HasParameter(parameters, EP_WINDOW_HEIGHT));
    // The fallback 5 must lose to the parsed 1024; in the next line the key is absent and the
    // fallback 768 is returned.
    EXPECT_EQ(Engine::GetParameter(parameters, EP_WINDOW_WIDTH, 5).GetInt(), 1024);
    EXPECT_EQ(Engine::GetParameter(parameters, EP_WINDOW_HEIGHT, 768).GetInt(), 768);
    // Parameter keys are hashes of their names, so a map can be filled by text name as well.
    EXPECT_EQ(EP_RESOURCE_PREFIX_PATHS, StringHash("ResourcePrefixPaths"));
}
