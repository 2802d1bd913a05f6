// Plays one map with one ship and a scripted player, headless at a fixed step of 1/60 s and as fast
// as the machine allows, and says when the boss came in, when it was destroyed and how many ships
// were lost:
//
//   bench_battle_balance MAP SHIP PLAYER [topup]
//
// MAP is a map of maps.xml ("map01" or "map01.xml"), SHIP one of the menu's ships (gunner,
// rocketship, lasership), PLAYER "weave" (fires and flies from side to side) or "still" (fires
// where the ship starts). "topup" keeps the ship's life full. The run ends with the map, with the
// game, or after 600 s of battle time. The lines before the last give each boss fight and the ships
// lost before and during them; the last line is the verdict.

#include "BalanceRun.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5 || (argc == 5 && std::string(argv[4]) != "topup"))
    {
        std::fprintf(stderr, "usage: %s MAP SHIP PLAYER [topup]\n", argv[0]);
        return 1;
    }
    balance::Case c;
    c.map = argv[1];
    c.ship = argv[2];
    c.player = argv[3];
    c.topUp = argc == 5;
    if (c.player != "weave" && c.player != "still")
    {
        std::fprintf(stderr, "unknown player \"%s\": weave or still\n", c.player.c_str());
        return 1;
    }
    // The game opens its data relative to the current directory, as when it is run from bin/.
    if (!std::filesystem::exists("Data/Game/map/maps.xml"))
        std::filesystem::current_path(BIN_DIR);

    const auto begin = std::chrono::steady_clock::now();
    const balance::Result result = balance::Play(c);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (!result.started)
    {
        std::fprintf(stderr, "could not play %s with %s\n", c.map.c_str(), c.ship.c_str());
        return 1;
    }
    std::printf("%.1f s of battle time in %.1f s of wall time, score %d, %d boss(es)\n", result.battleTime, wall,
        result.score, result.bosses);
    for (size_t i = 0; i < result.bossFights.size(); ++i)
        std::printf("boss %zu destroyed %.1f s after it came in, its parts after %.1f s\n", i + 1,
            result.bossFights[i], result.bossParts[i]);
    std::printf("ships lost before the boss %d, in the boss fight %d\n", result.shipsLost - result.shipsLostToBoss,
        result.shipsLostToBoss);
    std::printf("%s\n", balance::Line(c, result).c_str());
    return 0;
}
