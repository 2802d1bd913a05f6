/*
 * Checks how device definitions are read from XML into the global deviceCatalog and found there by
 * id. The tests write small documents to a temporary folder and load them from there, and the
 * fixture empties the catalog on both sides of a test. Together they pin down the defaults, the
 * accepted number forms and the handling of bad entries: a device with an unreadable value is left
 * out whole, while its neighbours still load.
 */
#include "definitions/DeviceDefs.h"

#include "TempDir.h"

#include <gtest/gtest.h>

using namespace Urho3D;

namespace
{

class DeviceDefsTest : public ::testing::Test
{
protected:
    void SetUp() override { deviceCatalog.clear(); }
    void TearDown() override { deviceCatalog.clear(); }

    bool Load(const std::string& devices)
    {
        return LoadDeviceDefs(dir.Write("device.xml", "<devices>" + devices + "</devices>"));
    }

    TempDir dir;
};

// Compares component by component with a tolerance. A quaternion and its negation turn alike but
// would not match here.
void ExpectRotation(const Quaternion& expected, const Quaternion& actual)
{
    EXPECT_NEAR(expected.w_, actual.w_, 1e-5f);
    EXPECT_NEAR(expected.x_, actual.x_, 1e-5f);
    EXPECT_NEAR(expected.y_, actual.y_, 1e-5f);
    EXPECT_NEAR(expected.z_, actual.z_, 1e-5f);
}

}

TEST_F(DeviceDefsTest, OnlyIdGivesDefaults)
{
    ASSERT_TRUE(Load("<device><id>gun1</id></device>"));
    ASSERT_EQ(1u, deviceCatalog.size());
    const DeviceDef& def = *deviceCatalog[0];
    EXPECT_EQ("gun1", def.id);
    EXPECT_EQ(40.0f, def.len);
    EXPECT_EQ(Vector2::ZERO, def.reload);
    EXPECT_EQ(0, def.rebound);
    // The flag tells a missing ammovel from one given as 0.
    EXPECT_FALSE(def.hasAmmovel);
    EXPECT_EQ(0.0f, def.ammovel);
    EXPECT_TRUE(def.ammoDefs.empty());
}

TEST_F(DeviceDefsTest, FieldsAndAmmunition)
{
    ASSERT_TRUE(Load("<device><id>gun2</id><type>gun</type><typesub>spread</typesub><ammovel>20</ammovel>"
        "<reload>1.5 3</reload><len>25.5m</len><rebound>-2</rebound><pos>1 2 3</pos><dir>1 0 0</dir>"
        "<ammo><id>shot</id><vel>30</vel><pos>0 0 1</pos><rangle>0 10 0</rangle><len>2</len></ammo>"
        "<ammo><id>shot</id><dir>0 0 1</dir></ammo>"
        "<ammo><id>shot</id><dir>1 0 0</dir></ammo>"
        "<ammo><vel>5</vel></ammo>"
        "</device>"));
    ASSERT_EQ(1u, deviceCatalog.size());
    const DeviceDef& def = *deviceCatalog[0];
    EXPECT_EQ("gun", def.type);
    EXPECT_EQ("spread", def.typesub);
    EXPECT_TRUE(def.hasAmmovel);
    EXPECT_EQ(20.0f, def.ammovel);
    EXPECT_EQ(Vector2(1.5f, 3.0f), def.reload);
    // Text after the number is ignored: 25.5m reads as 25.5.
    EXPECT_EQ(25.5f, def.len);
    EXPECT_EQ(-2, def.rebound);
    // Mount offsets come from the object files only.
    EXPECT_EQ(Vector3::ZERO, def.pos);
    EXPECT_EQ(Vector3::ZERO, def.dir);

    // Four ammo entries were written; the last has no id and is dropped.
    ASSERT_EQ(3u, def.ammoDefs.size());
    const AmmoDef& first = def.ammoDefs[0];
    EXPECT_EQ("shot", first.id);
    EXPECT_EQ(30.0f, first.vel);
    EXPECT_EQ(Vector3(0, 0, 1), first.pos);
    EXPECT_EQ(Vector3(0, 10, 0), first.rangle);
    EXPECT_EQ(2.0f, first.len);
    ExpectRotation(Quaternion::IDENTITY, first.rotation);
    EXPECT_EQ(0.0f, def.ammoDefs[1].len);
    // 0 0 1 is already the forward axis, so facing it needs no turn.
    ExpectRotation(Quaternion::IDENTITY, def.ammoDefs[1].rotation);
    const Vector3 turned = def.ammoDefs[2].rotation * Vector3::FORWARD;
    EXPECT_NEAR(1.0f, turned.x_, 1e-5f);
    EXPECT_NEAR(0.0f, turned.y_, 1e-5f);
    EXPECT_NEAR(0.0f, turned.z_, 1e-5f);
}

// One number fills both components, two fill them in order, and an unreadable second part counts
// as 0, so "2 s" gives (2, 0).
TEST_F(DeviceDefsTest, ReloadForms)
{
    struct Case { const char* text; bool ok; Vector2 expected; };
    const Case cases[] = {
        {"0.5", true, Vector2(0.5f, 0.5f)}, {"2", true, Vector2(2, 2)}, {"1.5 3", true, Vector2(1.5f, 3)},
        {"0 0", true, Vector2::ZERO}, {"0", true, Vector2::ZERO}, {"2 s", true, Vector2(2, 0)},
        {"soon", false, Vector2::ZERO}, {"", false, Vector2::ZERO},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Starts at a value no case expects, so a reload left unwritten would show.
        Vector2 reload(9, 9);
        EXPECT_EQ(c.ok, DeviceText::ReadReload(c.text, reload));
        if (c.ok)
        {
            EXPECT_EQ(c.expected, reload);
        }
    }
}

// Device b fails through a value inside its ammunition, c through a number too large for an int
// and d through plain text. The load as a whole still succeeds.
TEST_F(DeviceDefsTest, FailingEntrySkippedWithItsAmmunition)
{
    ASSERT_TRUE(Load(
        "<device><id>a</id></device>"
        "<device><id>b</id><ammo><id>shot</id><vel>v30</vel></ammo></device>"
        "<device><id>c</id><rebound>99999999999</rebound></device>"
        "<device><id>d</id><len>long</len></device>"
        "<device><id>e</id></device>"));
    ASSERT_EQ(2u, deviceCatalog.size());
    EXPECT_EQ("a", deviceCatalog[0]->id);
    EXPECT_EQ("e", deviceCatalog[1]->id);
}

TEST_F(DeviceDefsTest, FindTakesFirstOfSharedId)
{
    ASSERT_TRUE(Load("<!-- guns --><device><id>gun</id><len>1</len></device><gun><id>gun</id><len>2</len></gun>"));
    // Children of the root are taken whatever their kind, so the XML comment and the gun element
    // fill a slot too.
    ASSERT_EQ(3u, deviceCatalog.size());
    EXPECT_EQ("", deviceCatalog[0]->id);
    ASSERT_NE(nullptr, FindDeviceDef("gun"));
    EXPECT_EQ(1.0f, FindDeviceDef("gun")->len);
    EXPECT_EQ(nullptr, FindDeviceDef("Gun"));
    EXPECT_EQ(nullptr, FindDeviceDef("laser"));
    EXPECT_EQ(deviceCatalog[0].get(), FindDeviceDef(""));
}

TEST_F(DeviceDefsTest, FileFailures)
{
    // A missing file, an unclosed element and a wrong root name all fail without adding anything.
    EXPECT_FALSE(LoadDeviceDefs(dir.File("none.xml")));
    EXPECT_FALSE(LoadDeviceDefs(dir.Write("bad.xml", "<devices><device>")));
    EXPECT_FALSE(LoadDeviceDefs(dir.Write("other.xml", "<objects><device><id>a</id></device></objects>")));
    EXPECT_TRUE(deviceCatalog.empty());
}
