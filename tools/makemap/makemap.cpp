// Writes the standard world map of 24 towns, maps/Standard24.gmf, into the data folder. The
// standard distribution draws with rand(); a fixed seed makes the file the same on every run.
// Each town's kind of production follows the region of its town data entry.
#include <cstdio>
#include <filesystem>

#include "Rand.h"
#include "2DLib/IniCache.h"
#include "commands/MapDefinition.h"
#include "world/TownMapInfo.h"

namespace {
constexpr unsigned int kSeed = 1241; // any fixed value; changing it changes the map
constexpr uint32_t kTowns = 24;
constexpr const char* kName = "Standard24";
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makemap DATA_FOLDER\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::current_path(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "makemap: cannot enter %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    if (!LoadTownMapInfoTable()) {
        std::fprintf(stderr, "makemap: the town data of %s is incomplete\n", argv[1]);
        return 1;
    }
    g_IniCache.Clear();
    uint8_t kinds[MAP_SLOTS];
    for (uint32_t i = 0; i < MAP_SLOTS; ++i)
        kinds[i] = static_cast<uint8_t>(townMapInfoTable[i].region % MAP_TOWN_KINDS);

    crt::srand(kSeed);
    CMapDefinition map;
    map.InitStandard(kTowns, kinds);
    if (!map.Save(kName)) {
        std::fprintf(stderr, "makemap: cannot write %s\n", CMapDefinition::GetPath(kName).c_str());
        return 1;
    }
    CMapDefinition check;
    if (!check.Load(kName) || check.count != kTowns) {
        std::fprintf(stderr, "makemap: %s does not read back\n", CMapDefinition::GetPath(kName).c_str());
        return 1;
    }
    std::printf("makemap: wrote %s (%u towns)\n", CMapDefinition::GetPath(kName).c_str(), kTowns);
    return 0;
}
