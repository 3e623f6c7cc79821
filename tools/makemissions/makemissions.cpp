// Writes the prepared games of the campaigns, tutorial chapters and single-player missions
// ("MISSAV\<name>.kvd/.kvs"): a new game on the standard map, set up by the game's own set-up
// commands and run to the day the player takes over, saved by the game's save writer; and the
// sea chart's town-pair routes ("navigation\townroutes.dat"). The same input gives the same
// files.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "2DLib/IniCache.h"
#include "Rand.h"
#include "commands/GameSettings.h"
#include "commands/MapDefinition.h"
#include "commands/NewGameSetup.h"
#include "commands/SaveGame.h"
#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "commands/handlers/SetupCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "world/NameLists.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace fs = std::filesystem;

namespace {

// Each prepared game: its save name, its generator seed and the player's home town.
struct PreparedGame {
    const char* name;
    uint32_t seed;
    uint8_t homeTown;
};
const PreparedGame kGames[] = {
    {"1", 1301, 0},         // campaign 1
    {"Tutorial0", 1302, 0}, // the town and its market
    {"Tutorial1", 1303, 0}, // ships and the sea chart
    {"Tutorial2", 1304, 0}, // trading offices
    {"104", 1305, 0},       // single-player missions, named after their sections: the wedding
    {"107", 1306, 0},       // the church tower
    {"110", 1307, 0},       // the rival
    {"121", 1308, 0},       // the chart makers' contest
    {"122", 1309, 0},       // the burglar
};

// The player's name in every prepared game; each fits one name piece.
constexpr char kPlayerFirstName[12] = "Albrecht";
constexpr char kPlayerFamilyName[12] = "Warendorp";

void RunDay() {
    g_World.AdvanceToTick(g_World.tick + TICKS_PER_DAY, 0);
    std::vector<GameCommand> posted;
    for (const CommandBlock* b = &g_Session.outgoing; b; b = b->next)
        for (uint32_t i = 0; i < b->count; ++i)
            posted.push_back(b->commands[i]);
    g_Session.outgoing.FreeChain();
    g_Session.outgoing.Init();
    for (GameCommand& c : posted)
        if (c.type <= CMD_LAST_GAME_COMMAND) c.Execute();
}

void ResetGame() {
    g_Session.outgoing.FreeChain();
    g_Session.outgoing.Init();
    g_Session.Reset();
    g_MessageQueue.Reset();
    g_EventQueue.Clear();
    g_FleetManager.Reset();
    g_World.Reset(0);
    g_StatHistory.Clear();
    g_GameSettings.Reset();
    g_Session.Host(1, false, "", false);
}

bool MakeGame(const CMapDefinition& map, const PreparedGame& game) {
    ResetGame();
    GameSettings settings;
    settings.startYear = 1300;
    settings.priceLevel = 1;
    settings.gameKind = GAMEKIND_MISSION;
    g_GameSettings = settings;
    crt::srand(game.seed);
    std::vector<GameCommand> setUp;
    BuildSetUpCommands(map, settings, false, setUp);
    for (GameCommand& c : setUp)
        if (c.type <= CMD_LAST_GAME_COMMAND) c.Execute();
    GameCommand player = MakeCreatePlayerMerchantCommand(0, 1, game.homeTown, 0, 1, 1, 100, 777, 0);
    player.Execute();
    // The player's merchant carries a name of his own, as one typed on the new-game screen: the
    // letters greet him by it and the game's end ranks him by it.
    const uint16_t me = g_Session.localMerchantIndex;
    GameCommand first = MakeNamePieceCommand(CMD_FIRST_NAME_PIECE, me, 0, kPlayerFirstName);
    GameCommand family = MakeNamePieceCommand(CMD_FAMILY_NAME_PIECE, me, 0, kPlayerFamilyName);
    first.Execute();
    family.Execute();
    while (g_World.tick < GetSetUpHandOverTick(settings.startYear))
        RunDay();
    g_GameSettings.gameKind = GAMEKIND_MISSION;
    return g_World.townCount == map.count;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: makemissions DATA_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    const fs::path out = fs::absolute(argv[2]);
    std::error_code ec;
    fs::current_path(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "makemissions: no data folder %s\n", argv[1]);
        return 1;
    }
    g_IniCache.Clear();
    g_NameLists.Reset();
    g_NameLists.LoadAll();
    ResetSeaNavigation();
    CMapDefinition map;
    if (!CreateSeaNavigation()->Load() || !LoadTownMapInfoTable() || !map.Load("Standard24")) {
        std::fprintf(stderr, "makemissions: the standard game's data are missing\n");
        return 1;
    }
    // The town-pair routes depend on the chart alone: found once here, each start takes them.
    {
        std::vector<uint8_t> routes;
        g_SeaNavigation->MakeTownRouteFile(routes);
        fs::create_directories(out / "navigation", ec);
        FILE* f = std::fopen((out / "navigation" / "townroutes.dat").c_str(), "wb");
        const bool written = f && std::fwrite(routes.data(), 1, routes.size(), f) == routes.size();
        if (f) std::fclose(f);
        if (!written) {
            std::fprintf(stderr, "makemissions: the town routes could not be written\n");
            return 1;
        }
    }
    for (const PreparedGame& game : kGames) {
        fs::current_path(argv[1]);
        if (!MakeGame(map, game)) {
            std::fprintf(stderr, "makemissions: game %s could not be set up\n", game.name);
            return 1;
        }
        fs::create_directories(out, ec);
        fs::current_path(out);
        ClockSpeeds speeds{};
        if (!WriteSaveGame(game.name, speeds)) {
            std::fprintf(stderr, "makemissions: game %s could not be saved\n", game.name);
            return 1;
        }
    }
    ResetGame();
    return 0;
}
