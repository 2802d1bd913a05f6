// The shipped data hangs together: every file loads completely, every id that the game or a data
// file names is defined, and the weapons, ships and bosses have what the battle rules need of them.

#include "ContentFixture.h"

#include <pugixml.hpp>

#include <algorithm>
#include <functional>
#include <set>

namespace
{

// Loads the shipped data with the game's own loaders and checks it against the raw XML and against
// itself. The counting helpers read the XML independently, which gives the number of entries and
// nested parts that the loaders must reach. The other tests call LoadAll first, since the fixture
// empties the catalogs around each test, and then follow ids from ships to devices, from devices
// to ammunition, and from objects to their engine templates. Lookups that find nothing are
// reported with the id concerned, so a broken link can be traced to its data file.
size_t CountChildren(const std::string& path, const char* name = nullptr)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(path.c_str())) << path;
    // Only elements count, so comments and text between entries do not change the result. Without
    // a name, elements of every tag are counted.
    size_t count = 0;
    for (pugi::xml_node child : doc.document_element().children())
        if (child.type() == pugi::node_element && (!name || std::string(child.name()) == name))
            ++count;
    return count;
}

/// Nested templates as the engine template rules count them: each "count" times.
size_t CountNested(pugi::xml_node object)
{
    size_t total = 0;
    for (pugi::xml_node nested : object.children("object"))
    {
        // A missing "count" means one copy. An object with count 3 that holds two plain nested
        // objects adds 3 * (1 + 2) = 9.
        const size_t times = nested.child("count") ? std::stoul(nested.child_value("count")) : 1;
        total += times * (1 + CountNested(nested));
    }
    return total;
}

// The loaded counterpart of the XML count: repeated parts are expected as separate entries here,
// so nothing is multiplied. Both overloads must give the same total for the same template.
size_t CountNested(const EngineDef& def)
{
    size_t total = def.subObjects.size();
    for (const auto& nested : def.subObjects)
        total += CountNested(*nested);
    return total;
}

// These entries of a ship's item list are effects in themselves and name no device, so the link
// test must not look them up in the device catalog.
bool IsPickUpWord(const std::string& entry)
{
    return entry == "repair" || entry == "speed" || entry == "ammo" || entry == "battery";
}

// Accepts null, so the result of a lookup can be passed in unchecked; an id without a device
// simply counts as no weapon.
bool IsWeapon(const DeviceDef* def)
{
    return def && (def->type == "gun" || def->type == "beam");
}

}

TEST_F(ContentTest, EveryFileLoadsWithoutASkippedEntry)
{
    const std::string data = DataDir();
    for (const char* file : {"Game/object/adv.xml", "Game/object/unit.xml", "Game/object/boss.xml"})
    {
        // The three files are appended to one list, so only the growth belongs to the current
        // file. A list that grows from 10 to 14 has taken four entries from it.
        const size_t before = app_->objectDefs.size();
        ASSERT_TRUE(LoadObjectDefs(data + file, app_->objectDefs, app_->objectDefIndex)) << file;
        EXPECT_EQ(CountChildren(data + file), app_->objectDefs.size() - before) << file;
    }
    for (const char* file : {"Game/engine/adv.xml", "Game/engine/unit.xml", "Game/engine/boss.xml"})
    {
        // The loader gets the name relative to the resource folders, while the XML count needs the
        // full path to the same file.
        const size_t before = app_->engineDefs.size();
        ASSERT_TRUE(LoadEngineDefs(file, app_->engineDefs, app_->engineDefIndex)) << file;
        EXPECT_EQ(CountChildren(data + file, "object"), app_->engineDefs.size() - before) << file;

        // The top-level count above would miss a part lost deeper down, so the file is read again
        // and each template is compared with its XML node through all levels.
        pugi::xml_document doc;
        doc.load_file((data + file).c_str());
        for (pugi::xml_node object : doc.document_element().children("object"))
        {
            const EngineDef* def = Template(object.child_value("id"));
            ASSERT_NE(def, nullptr) << object.child_value("id");
            EXPECT_EQ(CountNested(object), CountNested(*def)) << "nested parts of " << def->id;
        }
    }
    ASSERT_TRUE(LoadDeviceDefs(data + "Game/ship/device.xml"));
    EXPECT_EQ(CountChildren(data + "Game/ship/device.xml"), deviceCatalog.size());
    ASSERT_TRUE(LoadShipDefs(data + "Game/ship/ship.xml"));
    EXPECT_EQ(CountChildren(data + "Game/ship/ship.xml"), shipCatalog.size());
    ASSERT_TRUE(LoadMapList(data + "Game/map/maps.xml"));
    EXPECT_EQ(CountChildren(data + "Game/map/maps.xml"), mapList.size());
    EXPECT_GE(mapList.size(), 3u);

    for (const std::string& mapId : mapList)
    {
        MapData map;
        ASSERT_TRUE(map.Load(data + "Game/map/" + mapId)) << mapId;
        EXPECT_EQ(CountChildren(data + "Game/map/" + mapId, "object"), map.objects.size()) << mapId;
        EXPECT_EQ(CountChildren(data + "Game/map/" + mapId, "light"), map.lights.size()) << mapId;
    }

    // Every record has an id: an XML comment directly inside a list would become a nameless entry.
    for (const auto& def : app_->objectDefs)
        EXPECT_FALSE(def->id.empty());
    for (const auto& def : deviceCatalog)
        EXPECT_FALSE(def->id.empty());
    for (const auto& ship : shipCatalog)
        EXPECT_FALSE(ship->id.empty());
}

TEST_F(ContentTest, EveryNamedObjectHasADefinitionAndATemplate)
{
    LoadAll();
    // The ids the game itself creates: player ships, pick-up items, shield pieces, sparks, debris,
    // explosion parts and plasma fragments.
    std::set<std::string> objects = {"ship01", "ship02", "ship03", "fen", "shield01", "plasmashield", "trace01",
        "piece01", "piece02", "expl01", "plasma02"};
    // Kept apart from the objects because these ids are looked up in the device catalog; their
    // ammunition joins the object set further down.
    std::set<std::string> devices = {"slabshield", "plasmashield", "bgun"};
    for (const auto& def : app_->objectDefs)
    {
        // A definition's own id is included too, so each one is also required to have an engine
        // template.
        objects.insert(def->id);
        for (const DeviceDef& device : def->deviceDefs)
            devices.insert(device.id);
        for (const auto& child : def->childDefs)
            objects.insert(child->id);
        if (!def->next.empty())
            objects.insert(def->next);
    }
    for (const auto& ship : shipCatalog)
        for (const std::string& entry : ship->fen)
            if (!IsPickUpWord(entry))
                devices.insert(entry);
    for (const std::string& mapId : mapList)
    {
        MapData map;
        map.Load(app_->dataPath + "Game/map/" + mapId);
        for (const auto& object : map.objects)
            objects.insert(object->id);
    }
    // Has to run before the object check, because it adds the ammunition ids to the set that is
    // checked there.
    for (const std::string& id : devices)
    {
        const DeviceDef* def = FindDeviceDef(id);
        ASSERT_NE(def, nullptr) << "device " << id;
        for (const AmmoDef& ammo : def->ammoDefs)
            objects.insert(ammo.id);
    }
    // Each object needs both halves under the same id: the game's definition and the engine
    // template.
    for (const std::string& id : objects)
    {
        EXPECT_NE(FindObjectDef(id), nullptr) << "object definition of " << id;
        EXPECT_NE(Template(id), nullptr) << "engine template of " << id;
    }
}

TEST_F(ContentTest, WeaponsFireUnitsOfTheirKind)
{
    LoadAll();
    for (const auto& device : deviceCatalog)
    {
        SCOPED_TRACE(device->id);
        if (device->type == "gun" || device->type == "beam")
        {
            EXPECT_GT(device->reload.x_, 0.0f) << "a weapon without reload never fires";
            EXPECT_FALSE(device->ammoDefs.empty());
        }
        for (const AmmoDef& ammo : device->ammoDefs)
        {
            const GameObject* shot = FindObjectDef(ammo.id);
            // Fatal because the type and damage of the shot are read below.
            ASSERT_NE(shot, nullptr);
            // Guns fire units of type "ammo", beams one unit of type "beam"; anything else is
            // deleted at once by the device.
            EXPECT_EQ(device->type == "beam" ? "beam" : "ammo", shot->type) << ammo.id;
            if (device->type == "gun")
            {
                EXPECT_GT(ammo.vel, 0.0f) << ammo.id;
                EXPECT_GT(shot->damage, 0.0f) << ammo.id;
            }
        }
        if (device->type == "beam")
        {
            // The beam's first ammunition entry names the template that is checked here.
            const EngineDef* beam = Template(device->ammoDefs.front().id);
            ASSERT_NE(beam, nullptr);
            EXPECT_FALSE(beam->model.empty()) << "a beam is scrolled and stretched through its model";
            EXPECT_FALSE(beam->collision) << "a beam hurts by its ray, not by contact";
        }
    }
    const DeviceDef* plasma = FindDeviceDef("plasma1");
    ASSERT_NE(plasma, nullptr);
    ASSERT_FALSE(plasma->ammoDefs.empty());
    EXPECT_EQ("plasma", FindObjectDef(plasma->ammoDefs.front().id)->typesub);
    ASSERT_NE(FindDeviceDef("laser1"), nullptr);
    EXPECT_EQ("beam", FindDeviceDef("laser1")->type);
}

TEST_F(ContentTest, ShipsOfferEveryPickUpAndBothUpgradesAndReplacements)
{
    LoadAll();
    ASSERT_EQ(3u, shipCatalog.size());
    // Gathered over all ships, so a kind has to be on at least one list, not on each of them. In a
    // set the count is 0 or 1, however many ships offer it.
    std::set<std::string> offered;
    for (const auto& ship : shipCatalog)
    {
        EXPECT_FALSE(ship->caption.empty()) << ship->id;
        EXPECT_FALSE(ship->icon.empty()) << ship->id;
        EXPECT_FALSE(ship->fen.empty()) << ship->id;
        for (const std::string& entry : ship->fen)
        {
            offered.insert(entry);
        }
    }
    for (const char* kind :
        {"repair", "speed", "ammo", "battery", "gun1", "gun2", "gun3", "laser1", "plasma1", "slabshield", "plasmashield"})
        EXPECT_EQ(1u, offered.count(kind)) << kind << " is on no ship's item list";

    // A weapon pick-up of a carried weapon's type and subtype upgrades it in place, any other is
    // fitted beside it or in its place. Collecting each ship's items in list order must show both.
    const std::pair<const char*, const char*> shipObjects[] = {
        {"gunner", "ship01"}, {"rocketship", "ship02"}, {"lasership", "ship03"}};
    // Both flags are shared by the three ships: one ship may show the upgrade and another the
    // replacement.
    bool upgrade = false, replacement = false;
    for (const auto& [shipId, objectId] : shipObjects)
    {
        // The lambda copies shipId under its own name because a structured binding cannot be
        // captured directly before C++20.
        const auto ship = std::find_if(shipCatalog.begin(), shipCatalog.end(),
            [shipId = shipId](const auto& def) { return def->id == shipId; });
        ASSERT_NE(ship, shipCatalog.end()) << shipId;
        // Starts with the weapons fitted in the ship's object definition, in their order, and is
        // then changed pick-up by pick-up as the list is walked.
        std::vector<const DeviceDef*> carried;
        for (const DeviceDef& fitted : FindObjectDef(objectId)->deviceDefs)
            if (IsWeapon(FindDeviceDef(fitted.id)))
                carried.push_back(FindDeviceDef(fitted.id));
        for (const std::string& entry : (*ship)->fen)
        {
            const DeviceDef* picked = FindDeviceDef(entry);
            if (!IsWeapon(picked))
                continue;
            auto same = std::find_if(carried.begin(), carried.end(), [picked](const DeviceDef* weapon) {
                return weapon->type == picked->type && weapon->typesub == picked->typesub;
            });
            if (same != carried.end())
            {
                // Picking up the very weapon that is already carried matches as well but is no
                // upgrade, hence the comparison of the two definitions before the slot is
                // overwritten.
                upgrade |= *same != picked;
                *same = picked;
            }
            else
            {
                // The new weapon goes to the end and the oldest leaves if the limit is passed:
                // with a limit of 2, A and B plus C become B and C. The flag is also set when a
                // free slot takes the weapon.
                replacement = true;
                carried.push_back(picked);
                if (carried.size() > FindObjectDef(objectId)->weaponmax)
                    carried.erase(carried.begin());
            }
        }
    }
    EXPECT_TRUE(upgrade);
    EXPECT_TRUE(replacement);
}

TEST_F(ContentTest, PlayerShipsBossesAndEffectsHaveTheirParts)
{
    LoadAll();
    for (const char* id : {"ship01", "ship02", "ship03"})
    {
        SCOPED_TRACE(id);
        EXPECT_EQ("ship", FindObjectDef(id)->type);
        const EngineDef* ship = Template(id);
        ASSERT_NE(ship, nullptr);
        EXPECT_TRUE(ship->collision && ship->rigidbody);
        // Searches only the direct parts of the ship, so an exhaust nested deeper would not be
        // found.
        auto flame = std::find_if(ship->subObjects.begin(), ship->subObjects.end(),
            [](const auto& part) { return part->id == "flameback"; });
        ASSERT_NE(flame, ship->subObjects.end()) << "the battle flickers the exhaust child \"flameback\"";
        EXPECT_FALSE((*flame)->model.empty());
        // Each true result adds one. The ship must start with at least one weapon and no more than
        // its own limit.
        size_t weapons = 0;
        for (const DeviceDef& device : FindObjectDef(id)->deviceDefs)
            weapons += IsWeapon(FindDeviceDef(device.id));
        EXPECT_GE(weapons, 1u);
        EXPECT_LE(weapons, FindObjectDef(id)->weaponmax);
    }

    // Counted so that the loop cannot pass by finding no boss at all.
    size_t bosses = 0;
    for (const auto& def : app_->objectDefs)
    {
        if (def->type != "boss")
            continue;
        SCOPED_TRACE(def->id);
        ++bosses;
        // Parts make the boss invulnerable until they are gone and give it its second phase,
        // whose four guns must fit under its weapon limit.
        EXPECT_FALSE(def->childDefs.empty());
        EXPECT_GE(def->weaponmax, 4u);
        const EngineDef* boss = Template(def->id);
        ASSERT_NE(boss, nullptr);
        // The names with a trailing underscore are parts of their own, so all eight must be
        // present directly under the boss.
        for (const char* wing : {"wing0r", "wing0l", "wing1r", "wing1l", "wing1r_", "wing1l_", "wing0r_", "wing0l_"})
            EXPECT_TRUE(std::any_of(boss->subObjects.begin(), boss->subObjects.end(),
                [wing](const auto& part) { return part->id == wing; }))
                << wing;
        for (const auto& child : def->childDefs)
        {
            const EngineDef* part = Template(child->id);
            ASSERT_NE(part, nullptr);
            EXPECT_TRUE(part->collision && part->rigidbody) << child->id << " must be hittable";
        }
    }
    EXPECT_GE(bosses, 2u);

    std::set<std::string> enemyKinds;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test:
    // "ship01" is left out, while an id such as "ship10" would be kept. Ships without devices do
    // not count either.
    for (const auto& def : app_->objectDefs)
        if (def->type == "ship" && def->id.rfind("ship0", 0) != 0 && !def->deviceDefs.empty())
            enemyKinds.insert(def->id);
    EXPECT_GE(enemyKinds.size(), 4u);

    EXPECT_EQ("fen", FindObjectDef("fen")->type);
    const EngineDef* spark = Template("trace01");
    ASSERT_NE(spark, nullptr);
    // Fatal because the first entry is read next. An entry holds the effect's resource name, a bar
    // and then the emitter's name.
    ASSERT_EQ(1u, spark->particalemitter.size());
    EXPECT_NE(std::string::npos, spark->particalemitter[0].find("|pe")) << "only an emitter \"pe\" is started";
    const EngineDef* explosion = Template("expl01");
    ASSERT_NE(explosion, nullptr);
    EXPECT_FALSE(explosion->model.empty());
    EXPECT_FALSE(explosion->material.empty()) << "explosion parts fade through their first material";
    EXPECT_EQ("plasma", FindObjectDef("plasmashield")->typesub);
    EXPECT_EQ("shield", FindObjectDef("shield01")->type);
}
