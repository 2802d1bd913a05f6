// The maps make a game: each is listed in spawn order, runs two to four minutes with its boss
// fight, uses every formation way, drops items from grouped formations and has walls, cannons and
// a light.

#include "ContentFixture.h"

#include <set>

namespace
{

/// The battle spawns an entry once its battle time times 4.5 passes the entry's z.
constexpr float SCROLL_SPEED = 4.5f;

}

TEST_F(ContentTest, MapsArePacedAndComplete)
{
    LoadAll();
    ASSERT_GE(mapList.size(), 3u);
    for (const std::string& mapId : mapList)
    {
        SCOPED_TRACE(mapId);
        MapData map;
        ASSERT_TRUE(map.Load(app_->dataPath + "Game/map/" + mapId));
        ASSERT_FALSE(map.objects.empty());
        EXPECT_FALSE(map.lights.empty());

        std::set<int> ways;
        int formations = 0, walls = 0, cannons = 0;
        float lastZ = -1000.0f;
        for (const auto& object : map.objects)
        {
            const GameObject* def = FindObjectDef(object->id);
            ASSERT_NE(def, nullptr) << object->id;
            // Spawning stops at the first entry not yet reached, so a later entry with a smaller z
            // would wait for the one before it.
            EXPECT_GE(object->pos.z_, lastZ) << object->id << " is out of spawn order";
            lastZ = object->pos.z_;
            EXPECT_LE(std::abs(object->pos.x_), 25.0f) << object->id;
            if (def->type == "ship" && object->group > 0)
            {
                ++formations;
                ways.insert(object->way == 1 || object->way == 2 ? object->way : 0);
            }
            walls += def->type == "wall";
            cannons += def->type == "cannon";
        }
        EXPECT_EQ(3u, ways.size()) << "formations of every way";
        EXPECT_GE(formations, 8);
        EXPECT_GE(walls, 1);
        EXPECT_GE(cannons, 1);

        const MapObject& last = *map.objects.back();
        EXPECT_EQ("boss", FindObjectDef(last.id)->type) << "the map ends with a boss";
        // Scrolling up to the boss takes most of the map's time; the fight adds up to a minute.
        const float scrollSeconds = last.pos.z_ / SCROLL_SPEED;
        EXPECT_GE(scrollSeconds, 100.0f);
        EXPECT_LE(scrollSeconds, 170.0f);
    }
}
