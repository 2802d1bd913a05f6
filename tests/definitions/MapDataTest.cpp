/*
 * Pins down how a MapData document is written to XML and read back: the exact text, the values a
 * round trip loses, the entries that are accepted or dropped, and what a failed save leaves on
 * disk. exampleMap and ExampleDocument() describe the same map as text and as objects, so saving
 * one must give the other. The tests work on files in the fixture's scratch folder, and the last
 * one reads two maps from the source tree.
 */
#include "definitions/MapData.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Urho3D;

namespace
{

// Has to match ExampleDocument() to the character, tabs and final line break included. Positions,
// directions, rotations and light colours have six decimals, while an object's scale and colour
// use the short form. The light's type 0 and the object's untouched life and color2 have no
// element.
const char* exampleMap =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<objects>\n"
    "\t<light>\n"
    "\t\t<pos>0.000000 50.000000 0.000000</pos>\n"
    "\t\t<dir>0.500000 -1.000000 0.500000</dir>\n"
    "\t\t<clr>1.000000 0.900000 0.800000 1.000000</clr>\n"
    "\t</light>\n"
    "\t<object>\n"
    "\t\t<id>ship02</id>\n"
    "\t\t<group>3</group>\n"
    "\t\t<pos>2.000000 0.000000 40.000000</pos>\n"
    "\t\t<rot>0.000000 180.000000 0.000000</rot>\n"
    "\t\t<scale>2 2 2</scale>\n"
    "\t\t<color>1 0.5 0 1</color>\n"
    "\t\t<way>1</way>\n"
    "\t</object>\n"
    "</objects>\n";

// Builds a new document on each call, so a test can save or change its own without touching
// another's.
MapData ExampleDocument()
{
    MapData map;
    auto light = std::make_unique<MapLight>();
    light->pos = Vector3(0, 50, 0);
    light->dir = Vector3(0.5f, -1, 0.5f);
    light->clr = Color(1, 0.9f, 0.8f, 1);
    map.lights.push_back(std::move(light));
    auto object = std::make_unique<MapObject>();
    object->id = "ship02";
    object->group = 3;
    object->way = 1;
    object->pos = Vector3(2, 0, 40);
    // The flag decides whether the rotation is saved; LossyRoundTrips shows a rotation without it
    // getting lost. The same goes for hasColor below.
    object->hasRot = true;
    object->rot = Vector3(0, 180, 0);
    object->scale = Vector3(2, 2, 2);
    object->hasColor = true;
    object->color = Color(1, 0.5f, 0, 1);
    map.objects.push_back(std::move(object));
    return map;
}

// Compares the flags as well as the values, because a missing element and one that holds the
// default differ in the flag alone.
void ExpectSameObject(const MapObject& expected, const MapObject& actual)
{
    EXPECT_EQ(expected.id, actual.id);
    EXPECT_EQ(expected.group, actual.group);
    EXPECT_EQ(expected.way, actual.way);
    EXPECT_EQ(expected.pos, actual.pos);
    EXPECT_EQ(expected.hasRot, actual.hasRot);
    EXPECT_EQ(expected.rot, actual.rot);
    EXPECT_EQ(expected.scale, actual.scale);
    EXPECT_EQ(expected.hasColor, actual.hasColor);
    EXPECT_EQ(expected.color, actual.color);
    EXPECT_EQ(expected.color2, actual.color2);
    EXPECT_EQ(expected.life, actual.life);
}

class MapDataTest : public ::testing::Test
{
protected:
    // Wraps the entries in the top element and loads them. The check is an EXPECT because gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    MapData LoadText(const std::string& entries, bool expectRead = true)
    {
        MapData map;
        EXPECT_EQ(expectRead, map.Load(dir.Write("map.xml", "<objects>" + entries + "</objects>")));
        return map;
    }

    TempDir dir;
};

}

TEST_F(MapDataTest, SavesTheExampleByteForByte)
{
    const std::string path = dir.File("map01.xml");
    ASSERT_TRUE(ExampleDocument().Save(path));
    EXPECT_EQ(exampleMap, ReadWholeFile(path));

    MapData read;
    ASSERT_TRUE(read.Load(path));
    ASSERT_EQ(1u, read.lights.size());
    ASSERT_EQ(1u, read.objects.size());
    EXPECT_EQ(Vector3(0, 50, 0), read.lights[0]->pos);
    EXPECT_EQ(Vector3(0.5f, -1, 0.5f), read.lights[0]->dir);
    EXPECT_EQ(Color(1, 0.9f, 0.8f, 1), read.lights[0]->clr);
    EXPECT_EQ(0, read.lights[0]->type);
    // The temporary document lives until the end of this statement, so the reference into it stays
    // valid during the comparison.
    ExpectSameObject(*ExampleDocument().objects[0], *read.objects[0]);
    EXPECT_EQ(0, read.nextObject);
}

// Saves values that the format does not keep and states what comes back instead. The loss of
// negative groups and ways lies in the saving: ReadingEntries reads a way of -3 from a file
// unchanged.
TEST_F(MapDataTest, LossyRoundTrips)
{
    MapData map;
    // Takes a plain function pointer, which the lambdas below convert to because they capture
    // nothing.
    auto add = [&map](void (*change)(MapObject&)) {
        auto object = std::make_unique<MapObject>();
        object->id = "o";
        change(*object);
        map.objects.push_back(std::move(object));
    };
    add([](MapObject& o) { o.group = 0; });
    add([](MapObject& o) { o.group = -5; });
    add([](MapObject& o) { o.way = -2; });
    add([](MapObject& o) { o.life = -1.0f; });
    // Sets the colour but not hasColor, so it is not written; the next line does the same with the
    // rotation.
    add([](MapObject& o) { o.color = Color(0.2f, 0.2f, 0.2f, 1); });
    add([](MapObject& o) { o.rot = Vector3(0, 45, 0); });
    add([](MapObject& o) { o.pos = Vector3(0.0000001f, 1.23456789f, 0); o.life = 2.5f; });
    add([](MapObject& o) { o.id = ""; });
    add([](MapObject& o) { o.scale = Vector3(1.23456789f, 1, 1); o.color2 = Color(0.5f, 0.5f, 0.5f, 0.5f); });

    auto addLight = [&map](const Color& clr) {
        auto light = std::make_unique<MapLight>();
        light->clr = clr;
        map.lights.push_back(std::move(light));
    };
    // Opaque black is the special case here. With an alpha of 0.5, as in the third light, black is
    // written and read like another colour.
    addLight(Color(0, 0, 0, 1));
    addLight(Color(0.0000001f, 0, 0, 1));
    addLight(Color(0, 0, 0, 0.5f));

    const std::string path = dir.File("lossy.xml");
    ASSERT_TRUE(map.Save(path));
    MapData read;
    ASSERT_TRUE(read.Load(path));

    // The empty id is written but not read back.
    ASSERT_EQ(8u, read.objects.size());
    // Neither 0 nor -5 survives; both come back as the default of -1.
    EXPECT_EQ(-1, read.objects[0]->group);
    EXPECT_EQ(-1, read.objects[1]->group);
    EXPECT_EQ(0, read.objects[2]->way);
    EXPECT_EQ(0.0f, read.objects[3]->life);
    EXPECT_FALSE(read.objects[4]->hasColor);
    EXPECT_EQ(Color::WHITE, read.objects[4]->color);
    EXPECT_FALSE(read.objects[5]->hasRot);
    EXPECT_EQ(Vector3::ZERO, read.objects[5]->rot);
    // Six decimals turn 0.0000001 into 0 and 1.23456789 into 1.234568.
    EXPECT_EQ(Vector3(0, 1.234568f, 0), read.objects[6]->pos);
    EXPECT_EQ(2.5f, read.objects[6]->life);
    // Index 7 is the ninth object added, since the one with the empty id dropped out. Scale keeps
    // six significant digits, not six decimals: 1.23456789 becomes 1.23457.
    EXPECT_EQ(Vector3(1.23457f, 1, 1), read.objects[7]->scale);
    EXPECT_EQ(Color(0.5f, 0.5f, 0.5f, 0.5f), read.objects[7]->color2);

    // A light written without "clr" reads back white; one a hair off black is written as black and
    // then dropped.
    ASSERT_EQ(2u, read.lights.size());
    EXPECT_EQ(Color::WHITE, read.lights[0]->clr);
    EXPECT_EQ(Color(0, 0, 0, 0.5f), read.lights[1]->clr);
}

// Mixes entries that are read leniently with entries that are dropped, in one document, so it also
// shows that a dropped entry does not stop those after it.
TEST_F(MapDataTest, ReadingEntries)
{
    MapData map = LoadText(
        "<object><id>a</id><group>12abc</group><pos>1 2</pos><color>0.5 0.5 0.5</color><rot></rot></object>"
        "<object><id>b</id><group>many</group></object>"
        "<object><id>c</id><group></group></object>"
        "<object><id>d</id><way>99999999999</way></object>"
        "<object><id>e</id><life>long</life></object>"
        "<object><id>  f  </id><color></color><way>-3</way><id2>x</id2></object>"
        "<light><type>2</type><clr>1 0 0</clr></light>"
        "<light><clr>1 0 0</clr><type>2</type></light>"
        "<object><pos>1 1 1</pos></object>"
        "<object><id></id></object>"
        "<!-- note --><thing><id>g</id></thing>"
        "<light></light>"
        "<light><clr>0 0 0</clr></light>"
        "<light><clr>0 0 0 1</clr></light>"
        "<light><clr>0 0 0 0.5</clr></light>"
        "<light><type>x</type></light>"
        "<object><id>h</id><group>1</group><group>4</group></object>");

    // Left are "a", "f" and "h". "b" to "e" fall to a number that is no number, empty or too
    // large, and two more objects to a missing or empty id.
    ASSERT_EQ(3u, map.objects.size());
    const MapObject& a = *map.objects[0];
    EXPECT_EQ("a", a.id);
    // Digits at the front are enough: "12abc" gives 12, while "many" has none and costs the entry.
    EXPECT_EQ(12, a.group);
    // Two components do not make a position, so the default stays. Three do make a colour, with
    // alpha 1.
    EXPECT_EQ(Vector3::ZERO, a.pos);
    EXPECT_TRUE(a.hasColor);
    EXPECT_EQ(Color(0.5f, 0.5f, 0.5f, 1), a.color);
    // An empty <rot> still sets the flag; the value stays zero.
    EXPECT_TRUE(a.hasRot);
    EXPECT_EQ(Vector3::ZERO, a.rot);

    const MapObject& f = *map.objects[1];
    // Blanks around an id belong to it.
    EXPECT_EQ("  f  ", f.id);
    EXPECT_TRUE(f.hasColor);
    EXPECT_EQ(Color::WHITE, f.color);
    EXPECT_EQ(-3, f.way);
    // Of two <group> elements the later one wins.
    EXPECT_EQ(4, map.objects[2]->group);

    // Kept are the two red lights, the light without any element and the half-transparent black
    // one. "0 0 0" gets alpha 1 and is dropped just like "0 0 0 1".
    ASSERT_EQ(4u, map.lights.size());
    // The order of <type> and <clr> within a light makes no difference.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(2, map.lights[i]->type);
        EXPECT_EQ(Color(1, 0, 0, 1), map.lights[i]->clr);
    }
    EXPECT_EQ(Color::WHITE, map.lights[2]->clr);
    EXPECT_EQ(Color(0, 0, 0, 0.5f), map.lights[3]->clr);
}

TEST_F(MapDataTest, DocumentLevel)
{
    EXPECT_TRUE(LoadText("").objects.empty());
    // The name of the top element is case-sensitive, and unclosed or empty text is no document. An
    // <objects> element without entries, as above, is a valid map.
    for (const char* text : {"<Objects></Objects>", "<map><object><id>a</id></object></map>", "<objects>", ""})
    {
        SCOPED_TRACE(text);
        MapData map;
        EXPECT_FALSE(map.Load(dir.Write("bad.xml", text)));
        EXPECT_TRUE(map.objects.empty());
    }
    MapData missing;
    EXPECT_FALSE(missing.Load(dir.File("missing.xml")));

    // Load appends and leaves the spawn cursor alone.
    const std::string path = dir.Write("twice.xml", exampleMap);
    MapData map;
    map.nextObject = 5;
    ASSERT_TRUE(map.Load(path));
    // The second load doubles the lists, so replacing a map's content takes a fresh MapData.
    ASSERT_TRUE(map.Load(path));
    EXPECT_EQ(2u, map.objects.size());
    EXPECT_EQ(2u, map.lights.size());
    EXPECT_EQ(5, map.nextObject);
}

TEST_F(MapDataTest, EmptyDocumentAndEscapes)
{
    const std::string path = dir.File("empty.xml");
    ASSERT_TRUE(MapData().Save(path));
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<objects/>\n", ReadWholeFile(path));
    MapData empty;
    EXPECT_TRUE(empty.Load(path));
    EXPECT_TRUE(empty.objects.empty());
    EXPECT_TRUE(empty.lights.empty());

    MapData map;
    map.objects.push_back(std::make_unique<MapObject>());
    map.objects[0]->id = "a<b>&\"c\"";
    map.lights.push_back(std::make_unique<MapLight>());
    // Any type but 0 is written, negative ones included. The untouched colour is white, not black,
    // so it is written too.
    map.lights[0]->type = -1;
    ASSERT_TRUE(map.Save(path));
    const std::string text = ReadWholeFile(path);
    EXPECT_NE(std::string::npos, text.find("<id>a&lt;b&gt;&amp;&quot;c&quot;</id>"));
    EXPECT_NE(std::string::npos, text.find("\t<light>\n\t\t<clr>1.000000 1.000000 1.000000 1.000000</clr>\n\t\t<type>-1</type>\n\t</light>\n"));
    MapData read;
    ASSERT_TRUE(read.Load(path));
    ASSERT_EQ(1u, read.objects.size());
    EXPECT_EQ("a<b>&\"c\"", read.objects[0]->id);
    EXPECT_EQ(-1, read.lights[0]->type);
}

TEST_F(MapDataTest, FailedSaveLeavesFilesAlone)
{
    MapData map = ExampleDocument();
    // Save does not create missing folders, and a failure leaves the document in memory as it was.
    EXPECT_FALSE(map.Save(dir.File("no/such/folder/map.xml")));
    EXPECT_EQ(1u, map.objects.size());
    EXPECT_EQ(1u, map.lights.size());

    // A save that cannot complete must not cost the earlier file: a folder standing where the
    // temporary file would go makes the write fail before anything is renamed.
    const std::string path = dir.Write("keep.xml", "old map");
    std::filesystem::create_directory(path + ".saving");
    EXPECT_FALSE(map.Save(path));
    EXPECT_EQ("old map", ReadWholeFile(path));

    // A write that runs out of room half-way (here a file-size limit, which holds for root too, as a
    // full disk does) fails the save and leaves the earlier map byte for byte.
    const std::string full = dir.Write("full.xml", "old full map");
    {
        rlimit saved{};
        ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error that Save can report.
        void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Lowers just the soft limit; the hard one stays, so the old value can be restored without
        // special rights. The XML declaration alone is longer than 16 bytes.
        small.rlim_cur = 16;
        ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
        // The result is kept and checked after the limit is back, because a failing check may
        // itself write output. The signal handler returns last, so no write meets the small limit
        // with the default action in force.
        const bool written = map.Save(full);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(written);
    }
    EXPECT_EQ("old full map", ReadWholeFile(full));
    EXPECT_FALSE(std::filesystem::exists(full + ".saving"));

    // A folder in the path that is a file fails for every user.
    EXPECT_FALSE(map.Save(full + "/map.xml"));
    EXPECT_EQ("old full map", ReadWholeFile(full));

    // A write-protected map stays as it is; root may write anything, so only other users see this.
    const std::string locked = dir.Write("locked.xml", "locked map");
    ::chmod(locked.c_str(), 0444);
    if (::geteuid() != 0)
    {
        // Renaming over a file asks for write permission on the folder, not on the file, so the
        // refusal has to come from Save itself.
        EXPECT_FALSE(map.Save(locked));
        EXPECT_EQ("locked map", ReadWholeFile(locked));
    }

    // A successful save replaces the old file and leaves no temporary behind.
    const std::string replaced = dir.Write("replaced.xml", "old");
    ASSERT_TRUE(map.Save(replaced));
    // Matching the example also shows that the failed saves above did not alter the document.
    EXPECT_EQ(exampleMap, ReadWholeFile(replaced));
    EXPECT_FALSE(std::filesystem::exists(replaced + ".saving"));
}

TEST_F(MapDataTest, GameMapsRead)
{
    for (const char* name : {"map01.xml", "map02.xml"})
    {
        SCOPED_TRACE(name);
        MapData map;
        ASSERT_TRUE(map.Load(std::string(SOURCE_DIR) + "/Data/Game/map/" + name));
        EXPECT_FALSE(map.objects.empty());
        EXPECT_FALSE(map.lights.empty());
        // The battle stops spawning at the first entry not yet reached, so z may stay equal from
        // one object to the next but must not fall.
        for (size_t i = 1; i < map.objects.size(); ++i)
            EXPECT_LE(map.objects[i - 1]->pos.z_, map.objects[i]->pos.z_);
    }
}
