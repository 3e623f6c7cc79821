#pragma once
// A new game on the standard map run by commands alone, headless: the data it reads, the
// singletons it starts from and the days it runs. Shared by the tests' fixture and the
// benchmarks, so both play the same game.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "2DLib/IniCache.h"
#include "Rand.h"
#include "commands/GameSettings.h"
#include "commands/MapDefinition.h"
#include "commands/NewGameSetup.h"
#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "commands/handlers/SetupCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "world/NameLists.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

// A clean game: no session, letters, events, fleet, world, statistics or settings; this
// machine a local game's host.
inline void ResetGameSingletons() {
    g_Session.Reset();
    g_MessageQueue.Reset();
    g_EventQueue.Clear();
    g_FleetManager.Reset();
    g_World.Reset(0);
    g_StatHistory.Clear();
    g_GameSettings.Reset();
    g_Session.Host(1, false, "", false);
}

// The data a game reads (town squares, names, navigation, the standard map) from the data
// folder, which must be the working folder; the singletons clean. False when data are missing.
inline bool LoadStandardGameData(CMapDefinition& map) {
    g_IniCache.Clear();
    g_NameLists.Reset();
    g_NameLists.LoadAll();
    ResetSeaNavigation();
    const bool ok = CreateSeaNavigation()->Load() && LoadTownMapInfoTable() && map.Load("Standard24");
    ResetGameSingletons();
    return ok;
}

// Everything LoadStandardGameData and a game left behind, released.
inline void ReleaseStandardGame() {
    g_Session.outgoing.FreeChain();
    g_Session.outgoing.Init();
    ResetSeaNavigation();
    ResetTownMapInfoTable();
    g_RouteStore.Free();
    g_EventQueue.Clear();
    g_FleetManager.Reset();
    g_Session.Reset();
    g_MessageQueue.Reset();
    g_World.Reset(0);
    g_NameLists.Reset();
    g_StatHistory.Clear();
    g_GameSettings.Reset();
    g_IniCache.Clear();
}

// What the world posted since the last call (the computer merchants' orders), taken from the
// outgoing chain and executed as the lockstep would.
inline void ExecutePostedCommands() {
    std::vector<GameCommand> posted;
    for (const CommandBlock* b = &g_Session.outgoing; b; b = b->next)
        for (uint32_t i = 0; i < b->count; ++i)
            posted.push_back(b->commands[i]);
    g_Session.outgoing.FreeChain();
    g_Session.outgoing.Init();
    for (GameCommand& c : posted)
        if (c.type <= CMD_LAST_GAME_COMMAND) c.Execute();
}

// One day, with what the computer merchants post executed as the lockstep would. `advance`,
// when given, takes the world to the day's last tick (a benchmark's way to time each tick).
template <typename Advance> inline void RunStandardDay(Advance&& advance) {
    advance(g_World.tick + TICKS_PER_DAY);
    ExecutePostedCommands();
}
inline void RunStandardDay() {
    RunStandardDay([](uint32_t end) { g_World.AdvanceToTick(end, 0); });
}

// A new game of 1300 on the standard map with the player's merchant, handed over to him, with
// pirates of the given level and the player's number of ships: begun as the new-game screen
// begins it, and what the world posted meanwhile executed as the lockstep's next steps would.
// `beforeLeadDays` runs where the screen has the home town's view made ahead (home town 0).
inline bool StartStandardGame(const CMapDefinition& map, uint32_t seed, uint8_t pirateLevel = 0,
                              uint8_t ships = 1, const std::function<void()>& beforeLeadDays = nullptr) {
    GameSettings settings;
    settings.startYear = 1300;
    settings.priceLevel = 1;
    settings.pirateLevel = pirateLevel;
    // The save's header is the game's settings record: the loaded game takes its price level.
    g_GameSettings = settings;
    const bool started = StartLocalGame(&map, settings, seed, 0, [ships, &beforeLeadDays] {
        g_Session.SendCommand(MakeCreatePlayerMerchantCommand(0, 1, 0, 0, ships, 1, 100, 777, 0));
        if (beforeLeadDays) beforeLeadDays();
    });
    ExecutePostedCommands();
    return started && g_World.townCount == map.count &&
           g_World.tick == GetSetUpHandOverTick(settings.startYear);
}

// Makes the folder the working folder for the object's life.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::filesystem::path& folder) {
        std::error_code ec;
        previous = std::filesystem::current_path(ec);
        std::filesystem::current_path(folder, ec);
        ok = !ec;
    }
    ~ScopedWorkingFolder() {
        std::error_code ec;
        std::filesystem::current_path(previous, ec);
    }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;
    bool ok = false;

private:
    std::filesystem::path previous;
};

// The standard game's data read once for a whole suite from the given data folder; the ini cache
// is left empty, since what it read names files of that folder.
inline bool LoadStandardGameDataIn(const std::filesystem::path& folder, CMapDefinition& map) {
    const ScopedWorkingFolder here(folder);
    const bool ok = here.ok && LoadStandardGameData(map);
    g_IniCache.Clear();
    return ok;
}
