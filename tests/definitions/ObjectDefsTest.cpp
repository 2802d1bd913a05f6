/*
 * Checks how XML entries become game object definitions, at two levels. The parse tests feed one
 * entry straight to the parser and look at defaults, number failures, devices and child objects.
 * The fixture tests write whole files and load them, which appends to a list of definitions and
 * records positions by id in an index. A bad number costs its own entry, whereas a file that
 * cannot be read or has the wrong root adds nothing.
 */
#include "definitions/ObjectDefs.h"

#include "TempDir.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

#include <sstream>

using namespace Urho3D;

namespace
{

// Parses "<entry>...</entry>" the way the loader hands an entry to the parser.
bool Parse(const std::string& children, std::unique_ptr<GameObject>& slot)
{
    // The two outer elements give the tree a parent to descend from; the entry's own name is not
    // what is being tested.
    std::istringstream in("<objects><entry>" + children + "</entry></objects>");
    boost::property_tree::ptree tree;
    boost::property_tree::read_xml(in, tree);
    // front() is the single entry, and its second member is the subtree that holds the children.
    return ParseObjectDef(tree.get_child("objects").front().second, slot);
}

class ObjectDefsTest : public ::testing::Test
{
protected:
    // Repeated calls within one test add to the same list and index, so positions continue from
    // the earlier file.
    bool Load(const std::string& text)
    {
        return LoadObjectDefs(dir.Write("objects.xml", text), defs, index);
    }

    TempDir dir;
    std::vector<std::unique_ptr<GameObject>> defs;
    std::unordered_map<std::string, int> index;
};

}

TEST(ObjectDefParseTest, OnlyIdGivesDefaults)
{
    std::unique_ptr<GameObject> def;
    ASSERT_TRUE(Parse("<id>rock</id>", def));
    EXPECT_EQ("rock", def->id);
    EXPECT_EQ("", def->type);
    EXPECT_EQ("", def->typesub);
    EXPECT_EQ("", def->next);
    EXPECT_EQ(1.0f, def->hp);
    // The lifetime starts at -1, so an entry that gives none can be told from one that gives 0.
    EXPECT_EQ(-1.0f, def->lifetime);
    EXPECT_EQ(-1.0f, def->lifetimeTotal);
    EXPECT_EQ(0.0f, def->damage);
    EXPECT_EQ(1u, def->weaponmax);
    EXPECT_TRUE(def->deviceDefs.empty());
    EXPECT_TRUE(def->childDefs.empty());
    EXPECT_TRUE(def->values.empty());
}

TEST(ObjectDefParseTest, Fields)
{
    std::unique_ptr<GameObject> def;
    // A repeated element overwrites the earlier one: hp reads 1 from "1x", then 12.5 from "12.5
    // points". The unknown colour and the comment pass without failing the entry.
    ASSERT_TRUE(Parse("<id> ship </id><type>ship</type><typesub>plasma</typesub><next>fen</next><hp>1x</hp>"
        "<hp>12.5 points</hp><lifetime>5</lifetime><damage>3</damage><weaponmax>-1</weaponmax>"
        "<!-- a note --><colour>red</colour>", def));
    // Text is kept as written, blanks included, so an id with stray spaces is a different id.
    EXPECT_EQ(" ship ", def->id);
    EXPECT_EQ("ship", def->type);
    EXPECT_EQ("plasma", def->typesub);
    EXPECT_EQ("fen", def->next);
    EXPECT_EQ(12.5f, def->hp);
    EXPECT_EQ(5.0f, def->lifetime);
    // The one lifetime element fills both fields.
    EXPECT_EQ(5.0f, def->lifetimeTotal);
    EXPECT_EQ(3.0f, def->damage);
    // The unsigned read wraps -1 to the largest value, while 4294967296 makes the entry fail in
    // the next test.
    EXPECT_EQ(4294967295u, def->weaponmax);
}

TEST(ObjectDefParseTest, FailingNumbers)
{
    // A single unreadable number fails the whole entry, also when it sits inside a device. An
    // empty element counts as unreadable, and so does an overflowing 1e39.
    const char* entries[] = {
        "<id>a</id><hp>x1</hp>",
        "<id>a</id><weaponmax>many</weaponmax>",
        "<id>a</id><weaponmax>4294967296</weaponmax>",
        "<id>a</id><lifetime></lifetime>",
        "<id>a</id><damage>1e39</damage>",
        "<id>a</id><device><id>gun1</id><reload>soon</reload></device>",
        "<id>a</id><device><id>gun1</id><ammovel>fast</ammovel></device>",
        // The failure counts even when the device is then dropped for lack of an id.
        "<id>a</id><device><ammovel>fast</ammovel></device>",
    };
    for (const char* entry : entries)
    {
        SCOPED_TRACE(entry);
        std::unique_ptr<GameObject> def;
        EXPECT_FALSE(Parse(entry, def));
    }
}

TEST(ObjectDefParseTest, DeviceEntries)
{
    std::unique_ptr<GameObject> def;
    ASSERT_TRUE(Parse(
        "<device><id>gun1</id><type>gun</type><reload>2</reload><pos>0 0 1</pos><dir>0 0 -1</dir>"
        "<typesub>spread</typesub><len>5</len><rebound>3</rebound><ammo><id>shot</id></ammo></device>"
        "<device><id>gun1</id><reload>1 3</reload><ammovel>12</ammovel></device>"
        "<device><type>gun</type></device><device><id></id></device>"
        "<device><id>beam</id><reload>0 0</reload></device>", def));
    // Five devices go in and three stay: the one without an id and the one with an empty id are
    // dropped. The two named gun1 both remain, as ids are not merged here.
    ASSERT_EQ(3u, def->deviceDefs.size());

    const DeviceDef& first = def->deviceDefs[0];
    EXPECT_EQ("gun1", first.id);
    EXPECT_EQ("gun", first.type);
    // A lone number fills both parts, so "2" becomes (2, 2), while "1 3" is taken as it stands.
    EXPECT_EQ(Vector2(2, 2), first.reload);
    EXPECT_EQ(Vector3(0, 0, 1), first.pos);
    EXPECT_EQ(Vector3(0, 0, -1), first.dir);
    // The flag separates an absent ammovel from one that was given, as in the second device.
    EXPECT_FALSE(first.hasAmmovel);
    // Only the device file gives these.
    EXPECT_EQ("", first.typesub);
    // The entry's len of 5 is ignored and the default of 40 stays.
    EXPECT_EQ(40.0f, first.len);
    EXPECT_EQ(0, first.rebound);
    EXPECT_TRUE(first.ammoDefs.empty());

    const DeviceDef& second = def->deviceDefs[1];
    EXPECT_EQ("gun1", second.id);
    EXPECT_EQ(Vector2(1, 3), second.reload);
    EXPECT_TRUE(second.hasAmmovel);
    EXPECT_EQ(12.0f, second.ammovel);

    EXPECT_EQ(Vector2(0, 0), def->deviceDefs[2].reload);
}

TEST(ObjectDefParseTest, ChildObjects)
{
    struct Case { const char* repeat; IntVector2 expected; };
    // Each part is capped at 10 but has no lower limit: "12 3" becomes (10, 3) and "-2 15" becomes
    // (-2, 10). A lone "4" does not fill both parts as a reload would; it gives (0, 0).
    const Case cases[] = {
        {"12 3", IntVector2(10, 3)}, {"-2 15", IntVector2(-2, 10)}, {"4", IntVector2(0, 0)}, {"10 10", IntVector2(10, 10)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.repeat);
        std::unique_ptr<GameObject> def;
        ASSERT_TRUE(Parse(std::string("<object><id>wall</id><repeat>") + c.repeat + "</repeat></object>", def));
        ASSERT_EQ(1u, def->childDefs.size());
        EXPECT_EQ(c.expected, def->childDefs[0]->repeat);
    }

    std::unique_ptr<GameObject> def;
    // The unreadable hp inside the first child does not fail the entry, because a child reference
    // does not read that element. The second object has no id and is dropped.
    ASSERT_TRUE(Parse("<object><id>a</id><pos>1 2 3</pos><rot>0 90 0</rot><scale>2</scale>"
        "<repeatstep>4 5</repeatstep><hp>x</hp></object><object><pos>1 1 1</pos></object>"
        "<object><id>b</id><scale>2 2 2</scale></object>", def));
    ASSERT_EQ(2u, def->childDefs.size());
    const ChildObjectDef& a = *def->childDefs[0];
    EXPECT_EQ("a", a.id);
    EXPECT_EQ(Vector3(1, 2, 3), a.pos);
    EXPECT_EQ(Vector3(0, 90, 0), a.rot);
    // Three numbers are needed for a scale; the lone "2" leaves zero.
    EXPECT_EQ(Vector3::ZERO, a.scale);
    EXPECT_EQ(IntVector2::ZERO, a.repeat);
    EXPECT_EQ(Vector2(4, 5), a.repeatstep);
    EXPECT_EQ("b", def->childDefs[1]->id);
    EXPECT_EQ(Vector3(2, 2, 2), def->childDefs[1]->scale);
}

TEST(ObjectDefParseTest, SetValueReplaces)
{
    GameObject unit("ship01");
    unit.SetValue("battery", 2.0f);
    // The text is set by hand so that the second SetValue can show it changes the number of the
    // existing value instead of building a new one.
    unit.values["battery"]->text = "kept";
    unit.SetValue("battery", 3.0f);
    ASSERT_EQ(1u, unit.values.size());
    EXPECT_EQ("battery", unit.values["battery"]->name);
    EXPECT_EQ(3.0f, unit.values["battery"]->value);
    EXPECT_EQ("kept", unit.values["battery"]->text);
}

TEST_F(ObjectDefsTest, BadEntrySkippedNeighboursLoad)
{
    // The hp of "b" is unreadable, so that entry is left out with its device, yet the load still
    // succeeds. The element name does not matter: "ship" loads like "object".
    ASSERT_TRUE(Load("<objects>"
        "<object><id>a</id></object>"
        "<object><id>b</id><hp>lots</hp><device><id>gun1</id></device></object>"
        "<ship><id>c</id><hp>2</hp></ship>"
        "</objects>"));
    ASSERT_EQ(2u, defs.size());
    EXPECT_EQ("a", defs[0]->id);
    EXPECT_EQ("c", defs[1]->id);
    EXPECT_EQ(2.0f, defs[1]->hp);
    EXPECT_EQ(0, index.at("a"));
    // The skipped entry takes no slot, so "c" gets position 1 rather than 2.
    EXPECT_EQ(1, index.at("c"));
    EXPECT_EQ(0u, index.count("b"));
}

TEST_F(ObjectDefsTest, DuplicatesAcrossFilesLastWinsInIndex)
{
    ASSERT_TRUE(LoadObjectDefs(dir.Write("unit.xml",
        "<objects><object><id>boss</id><hp>1</hp></object><object><id>x</id></object></objects>"), defs, index));
    ASSERT_TRUE(LoadObjectDefs(dir.Write("boss.xml",
        "<objects><object><id>boss</id><hp>2</hp></object><object><id>boss</id><hp>3</hp></object></objects>"),
        defs, index));
    ASSERT_EQ(4u, defs.size());
    // The definitions stand as boss, x, boss, boss. Nothing is removed for a duplicate, but the
    // index moves on to the last one, at position 3.
    EXPECT_EQ(3, index.at("boss"));
    EXPECT_EQ(3.0f, defs[3]->hp);
    EXPECT_EQ(1.0f, defs[0]->hp);
}

TEST_F(ObjectDefsTest, CommentsAttributesAndEmptyIds)
{
    ASSERT_TRUE(Load("<?xml version=\"1.0\"?><!-- top --><objects version=\"2\">\n"
        "\t<!-- enemies -->\n"
        "\t<object><id>a</id><!-- inside --></object>\n"
        "\t<object><type>wall</type></object>\n"
        "</objects>"));
    // The attribute node and the comment inside "objects" are children too: each becomes a
    // definition with the empty id, as does the entry without "id".
    ASSERT_EQ(4u, defs.size());
    EXPECT_EQ("", defs[0]->id);
    EXPECT_EQ("", defs[1]->id);
    EXPECT_EQ("a", defs[2]->id);
    EXPECT_EQ("wall", defs[3]->type);
    // Positions 0, 1 and 3 share the empty id, and the last of them holds the index entry.
    EXPECT_EQ(3, index.at(""));
}

TEST_F(ObjectDefsTest, FileFailuresAddNothing)
{
    // A definition that is already present shows that a failed load neither clears the list nor
    // adds to it.
    defs.push_back(std::make_unique<GameObject>("earlier"));
    // In turn: a wrong root name, elements left open, and an empty document.
    const char* documents[] = {"<things><object><id>a</id></object></things>", "<objects><object>", ""};
    for (const char* text : documents)
    {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Load(text));
    }
    EXPECT_FALSE(LoadObjectDefs(dir.File("missing.xml"), defs, index));
    EXPECT_EQ(1u, defs.size());
    EXPECT_TRUE(index.empty());
}
