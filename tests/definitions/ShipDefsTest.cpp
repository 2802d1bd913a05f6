/*
 * Checks the loaders that fill the global ship catalog and map list from XML. Both append to what
 * is there, so the fixture empties the globals around each test. The two treat odd entries
 * differently: a node without an id still becomes a ship, but adds no map.
 */
#include "definitions/ShipDefs.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace
{

class ShipDefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lists are global, so entries left by another test would shift the positions checked
        // below.
        shipCatalog.clear();
        mapList.clear();
    }
    void TearDown() override { SetUp(); }

    TempDir dir;
};

}

TEST_F(ShipDefsTest, ShipFields)
{
    ASSERT_TRUE(LoadShipDefs(dir.Write("ship.xml", "<ships>"
        "<ship><id>gunner</id><caption>One</caption><caption>Two</caption><description>d</description>"
        "<icon>gunner.png</icon><fen>repair</fen><fen></fen><fen>gun2</fen><hp>5</hp></ship>"
        "<!-- spare -->"
        "<craft><caption>no id</caption></craft>"
        "<ship><id>gunner</id></ship>"
        "</ships>")));
    // The comment counts as a ship with empty fields, at position 1, and the duplicate gunner is
    // kept.
    ASSERT_EQ(4u, shipCatalog.size());
    const ShipDef& gunner = *shipCatalog[0];
    EXPECT_EQ("gunner", gunner.id);
    EXPECT_EQ("Two", gunner.caption);
    EXPECT_EQ("d", gunner.description);
    EXPECT_EQ("gunner.png", gunner.icon);
    // Repeated fen elements collect in order, the empty one included, whereas a repeated caption
    // overwrites.
    EXPECT_EQ((std::vector<std::string>{"repair", "", "gun2"}), gunner.fen);

    EXPECT_EQ("", shipCatalog[1]->id);
    EXPECT_TRUE(shipCatalog[1]->fen.empty());
    EXPECT_EQ("", shipCatalog[2]->id);
    EXPECT_EQ("no id", shipCatalog[2]->caption);
    EXPECT_TRUE(shipCatalog[3]->fen.empty());
}

TEST_F(ShipDefsTest, MapListEntries)
{
    ASSERT_TRUE(LoadMapList(dir.Write("maps.xml", "<maps>"
        "<map><id>A</id></map>"
        "<!-- later -->"
        "<map><name>x</name></map>"
        "<level><id> B.xml </id><id></id></level>"
        "</maps>")));
    // Each id inside an entry adds a map, so the level gives two.
    EXPECT_EQ((std::vector<std::string>{"A", " B.xml ", ""}), mapList);

    ASSERT_TRUE(LoadMapList(dir.Write("more.xml", "<maps><map><id>C</id></map></maps>")));
    EXPECT_EQ(4u, mapList.size());
}

TEST_F(ShipDefsTest, FileFailures)
{
    EXPECT_FALSE(LoadShipDefs(dir.File("none.xml")));
    EXPECT_FALSE(LoadShipDefs(dir.Write("ship.xml", "<Ships><ship><id>a</id></ship></Ships>")));
    EXPECT_FALSE(LoadMapList(dir.Write("maps.xml", "<maps><map><id>a</id></map>")));
    EXPECT_FALSE(LoadMapList(dir.File("none.xml")));
    EXPECT_TRUE(shipCatalog.empty());
    EXPECT_TRUE(mapList.empty());
}
