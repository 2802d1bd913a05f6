/*
 * Checks how engine templates are parsed from XML, nested and indexed by id. LoadEngineDefs finds
 * a file through the resource cache, appends its templates to the application's engineDefs and
 * records their positions in engineDefIndex; ParseEngineDef handles a single element and is also
 * tested directly on inline text. The two treat trouble differently: a bad value makes the parser
 * throw, whereas the loader leaves that entry out and goes on. Several tests share cases.xml from
 * the test data folder, so their expected lists depend on the order of its entries.
 */
#include "app/Brimlok.h"
#include "definitions/EngineDefs.h"

#include "engine/core/Context.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/XMLElement.h"
#include "engine/resource/XMLFile.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Urho3D;

namespace
{

class EngineDefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context = new Context();
        app = new Brimlok(context);
        // Names such as Game/engine/cases.xml are resolved against this folder, so it must be
        // added before a load.
        app->GetSubsystem<ResourceCache>()->AddResourceDir(TEST_DATA_DIR "/definitions");
    }
    void TearDown() override
    {
        app.Reset();
        context.Reset();
        gApp = nullptr;
    }

    // Goes through the index to a position in engineDefs. Both steps use at, so an unknown id
    // throws instead of reading out of bounds. The reference lasts as long as the template stays
    // in engineDefs.
    const EngineDef& Def(const std::string& id) const
    {
        const int at = app->engineDefIndex.at(id);
        return *app->engineDefs.at(static_cast<size_t>(at));
    }

    // Parses the first "object" of an inline document the way the loader does.
    bool Parse(const std::string& object, std::unique_ptr<EngineDef>& slot)
    {
        // The wrapping root lets the object be found as a child. The result goes into slot, and a
        // conversion error reaches the caller as an exception.
        XMLFile file(context);
        EXPECT_TRUE(file.FromString("<t>" + object + "</t>"));
        return ParseEngineDef(file.GetRoot().GetChild("object"), slot);
    }

    SharedPtr<Context> context;
    SharedPtr<Brimlok> app;
};

}

TEST_F(EngineDefsTest, OnlyIdGivesDefaults)
{
    ASSERT_TRUE(LoadEngineDefs("Game/engine/cases.xml", app->engineDefs, app->engineDefIndex));
    const EngineDef& d = Def("bare");
    EXPECT_EQ(Vector3::ONE, d.scale);
    EXPECT_EQ(Vector3::ONE, d.rscale);
    EXPECT_EQ(Color(1, 1, 1, 1), d.color);
    EXPECT_EQ("", d.model);
    EXPECT_TRUE(d.material.empty());
    EXPECT_TRUE(d.particalemitter.empty());
    EXPECT_TRUE(d.subObjects.empty());
    EXPECT_EQ("", d.collisionshape);
    // One check for all the flags: a failure tells that one is set, not which.
    EXPECT_FALSE(d.enabled || d.collision || d.collisionown || d.rigidbody || d.kinematik || d.shadow || d.light);
    EXPECT_EQ(0.0f, d.mass);
    EXPECT_EQ(0.0f, d.alphavelocity);
    EXPECT_EQ(0.0f, d.scalevelocity);
    EXPECT_EQ(0.0f, d.range);
    EXPECT_EQ(0.0f, d.rangefade);
    for (const Vector3& v : {d.linearvelocity, d.angularVelocity, d.offset, d.rotate, d.roffset, d.rrotate,
             d.coffset, d.cscale, d.rlinearvelocity.min, d.rlinearvelocity.max, d.rangularvelocity.min,
             d.rangularvelocity.max})
        EXPECT_EQ(Vector3::ZERO, v);
}

TEST_F(EngineDefsTest, KeysAndFirstOccurrence)
{
    ASSERT_TRUE(LoadEngineDefs("Game/engine/cases.xml", app->engineDefs, app->engineDefIndex));
    const EngineDef& d = Def("full");
    EXPECT_EQ("Models/Box.mdl", d.model);
    EXPECT_EQ((std::vector<std::string>{"Materials/A.xml", "Materials/B.xml", "Materials/C.xml"}), d.material);
    EXPECT_EQ(2.5f, d.mass);
    EXPECT_TRUE(d.enabled);
    EXPECT_TRUE(d.collision);
    EXPECT_TRUE(d.collisionown);
    EXPECT_EQ("Sphere", d.collisionshape);
    EXPECT_TRUE(d.rigidbody);
    EXPECT_TRUE(d.kinematik);
    EXPECT_EQ(Vector3(1, 2, 3), d.linearvelocity);
    EXPECT_EQ(Vector3(4, 5, 6), d.angularVelocity);
    EXPECT_EQ(0.5f, d.alphavelocity);
    EXPECT_EQ(0.1f, d.scalevelocity);
    EXPECT_TRUE(d.shadow);
    EXPECT_EQ((std::vector<std::string>{"Particle/Fire.xml|pe"}), d.particalemitter);
    EXPECT_EQ(Vector3(0, 1, 0), d.offset);
    EXPECT_EQ(Vector3(0, 90, 0), d.rotate);
    EXPECT_EQ(Vector3(1, 0, 1), d.roffset);
    EXPECT_EQ(Vector3(2, 1, 1), d.rscale);
    EXPECT_EQ(Vector3(0, 360, 0), d.rrotate);
    EXPECT_EQ(Vector3(0, 0.5f, 0), d.coffset);
    EXPECT_EQ(Vector3(1, 1, 2), d.cscale);
    EXPECT_EQ(Color(1, 0.5f, 0.25f, 1), d.color);
    EXPECT_TRUE(d.light);
    EXPECT_EQ(12.0f, d.range);
    EXPECT_EQ(4.0f, d.rangefade);

    const EngineDef& ranges = Def("ranges");
    // A range keeps its bounds per axis: x from 1 to 2, y from 3 to 4, z from 5 to 6.
    EXPECT_EQ(Vector3(1, 3, 5), ranges.rlinearvelocity.min);
    EXPECT_EQ(Vector3(2, 4, 6), ranges.rlinearvelocity.max);
    EXPECT_EQ(Vector3::ZERO, ranges.rangularvelocity.min);
    EXPECT_EQ(Vector3::ZERO, ranges.rangularvelocity.max);

    const EngineDef& words = Def("lightword");
    EXPECT_FALSE(words.light);
    EXPECT_EQ(0.0f, words.range);
    EXPECT_EQ(Color(1, 1, 1, 1), words.color);
}

TEST_F(EngineDefsTest, EntriesAndFailures)
{
    ASSERT_TRUE(LoadEngineDefs("Game/engine/cases.xml", app->engineDefs, app->engineDefIndex));
    // A "count" at the top level is ignored; entries with a bad value anywhere inside, or without
    // an id, and children of the root not named "object" are not added.
    std::vector<std::string> ids;
    for (const auto& def : app->engineDefs)
        ids.push_back(def->id);
    EXPECT_EQ((std::vector<std::string>{"bare", "full", "ranges", "lightword", "nested", "", "twice", "twice"}), ids);
    // Both entries stay in the list, at 6 and 7, and the index points at the later one.
    EXPECT_EQ(7, app->engineDefIndex.at("twice"));
    EXPECT_EQ(2.0f, Def("twice").mass);
    // Entries that were left out must not leave an index position behind either.
    EXPECT_EQ(0u, app->engineDefIndex.count("badflag"));
    EXPECT_EQ(0u, app->engineDefIndex.count("baddeep"));
    EXPECT_EQ(0u, app->engineDefIndex.count("notanobject"));
}

TEST_F(EngineDefsTest, NestedTemplatesAndCount)
{
    ASSERT_TRUE(LoadEngineDefs("Game/engine/cases.xml", app->engineDefs, app->engineDefIndex));
    const EngineDef& nested = Def("nested");
    std::vector<std::string> ids;
    for (const auto& sub : nested.subObjects)
        ids.push_back(sub->id);
    // A count repeats a child in place, so three copies of "three" come before "once".
    EXPECT_EQ((std::vector<std::string>{"three", "three", "three", "once"}), ids);

    // Each copy is a separate, equal tree.
    EXPECT_NE(nested.subObjects[0].get(), nested.subObjects[1].get());
    for (int i = 0; i < 3; ++i)
    {
        const EngineDef& three = *nested.subObjects[static_cast<size_t>(i)];
        EXPECT_EQ("Models/Box.mdl", three.model);
        // Fatal on a mismatch, since the next line reads the second child.
        ASSERT_EQ(2u, three.subObjects.size());
        EXPECT_EQ("deep", three.subObjects[1]->id);
    }
    // The grandchildren differ as well, so the copying goes below the first level.
    EXPECT_NE(nested.subObjects[0]->subObjects[0].get(), nested.subObjects[1]->subObjects[0].get());
}

TEST_F(EngineDefsTest, ScaleRule)
{
    struct Case { const char* text; Vector3 expected; };
    // One number scales all axes; three set them in order and a fourth is ignored. Two numbers or
    // a single 0 fall back to ONE, and 2x reads as 2.
    const Case cases[] = {
        {"2", Vector3(2, 2, 2)}, {"0", Vector3::ONE}, {"1 2 3", Vector3(1, 2, 3)}, {"1 2", Vector3::ONE},
        {"2x", Vector3(2, 2, 2)}, {"1 2 3 4", Vector3(1, 2, 3)}, {" 3", Vector3(3, 3, 3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::unique_ptr<EngineDef> def;
        ASSERT_TRUE(Parse(std::string("<object><id>s</id><scale>") + c.text + "</scale></object>", def));
        EXPECT_EQ(c.expected, def->scale);
    }
}

TEST_F(EngineDefsTest, ConversionErrorsThrowNoIdEmptiesSlot)
{
    // Flags are read as numbers, so "true" fails just as "big" does. The last case fails through a
    // nested child, even though its count of 0 asks for no copies.
    const char* failing[] = {
        "<object><id>a</id><scale>big</scale></object>",
        "<object><id>a</id><enabled>true</enabled></object>",
        "<object><id>a</id><shadow>99999999999</shadow></object>",
        "<object><id>a</id><mass></mass></object>",
        "<object><id>a</id><object><id>b</id><count>0</count><alphavelocity>x</alphavelocity></object></object>",
    };
    for (const char* text : failing)
    {
        SCOPED_TRACE(text);
        std::unique_ptr<EngineDef> def;
        EXPECT_THROW(Parse(text, def), std::invalid_argument);
    }

    // The slot starts filled, so the null below shows that the parser emptied it. A missing id is
    // reported by false, not by an exception.
    std::unique_ptr<EngineDef> def = std::make_unique<EngineDef>();
    EXPECT_FALSE(Parse("<object><model>m</model></object>", def));
    EXPECT_EQ(nullptr, def);
}

TEST_F(EngineDefsTest, FilesAndIndexAcrossFiles)
{
    ASSERT_TRUE(LoadEngineDefs("Game/engine/unit.xml", app->engineDefs, app->engineDefIndex));
    ASSERT_TRUE(LoadEngineDefs("Game/engine/boss.xml", app->engineDefs, app->engineDefIndex));
    ASSERT_EQ(3u, app->engineDefs.size());
    // Positions run on across files: the second load appends, and boss01 takes the last of three
    // slots.
    EXPECT_EQ(2, app->engineDefIndex.at("boss01"));
    EXPECT_EQ(2.0f, Def("boss01").mass);
    EXPECT_EQ(1, app->engineDefIndex.at("ship01"));

    EXPECT_FALSE(LoadEngineDefs("Game/engine/missing.xml", app->engineDefs, app->engineDefIndex));
    EXPECT_FALSE(LoadEngineDefs("Game/engine/noroot.xml", app->engineDefs, app->engineDefIndex));
    EXPECT_FALSE(LoadEngineDefs("Game/engine/broken.xml", app->engineDefs, app->engineDefIndex));
    // The three failed loads neither added nor removed a template.
    EXPECT_EQ(3u, app->engineDefs.size());
}
