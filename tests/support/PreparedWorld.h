#pragma once
// The real-program tests that load a game prepared through the core library: a new
// single-player game of 1300 on the standard map, run to the day the player takes over, which
// the test then arranges (a ship at sea, an army on the march, ...) and saves into its game
// folder for the program to load.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "Rand.h"
#include "commands/GameSettings.h"
#include "commands/MapDefinition.h"
#include "commands/NewGameSetup.h"
#include "commands/SaveGame.h"
#include "commands/Session.h"
#include "commands/StandardGame.h"
#include "commands/StatHistory.h"
#include "commands/handlers/SetupCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "seabattle/BattleTable.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace program_test {

// The names the players of a prepared game entered, seat by seat.
constexpr size_t kSeatNames = 4;
constexpr const char* kSeatFirstNames[kSeatNames] = {"Hinrik", "Arend", "Tideke", "Gerd"};
constexpr const char* kSeatFamilyNames[kSeatNames] = {"Vorrath", "Kestner", "Brunsow", "Holtappel"};

// The core library's singletons as a fresh start finds them.
inline void ResetCore() {
    g_Session.outgoing.FreeChain();
    g_Session.outgoing.Init();
    g_Session.Reset();
    g_MessageQueue.Reset();
    g_EventQueue.Clear();
    g_BattleTable.Reset();
    g_FleetManager.Reset();
    g_World.Reset(0);
    g_StatHistory.Clear();
    g_GameSettings.Reset();
}

// Runs the world on by `ticks`, executing what it posts after every tick, as the session would.
inline void RunTicks(uint32_t ticks) {
    for (uint32_t i = 0; i < ticks; ++i) {
        g_World.AdvanceToTick(g_World.tick + 1, 0);
        ExecutePostedCommands();
    }
}

// The human player's merchant (the save marks it for the loading machine); the merchant count
// when there is none.
inline uint32_t PlayerMerchant() {
    for (uint32_t m = 0; m < g_World.merchantCount; ++m) {
        const uint16_t kind = g_World.merchants[m].aiKind;
        if (kind == 0 || (kind & 0x8000) != 0) return m;
    }
    return g_World.merchantCount;
}

// A prepared game from set-up to save. The data folder is the working folder from Start on, so
// that what the test does to the world may read the data too; Save, or the end of the object,
// returns to the test's game folder.
class PreparedWorld {
public:
    PreparedWorld() = default;
    ~PreparedWorld() { Return(); }
    PreparedWorld(const PreparedWorld&) = delete;
    PreparedWorld& operator=(const PreparedWorld&) = delete;

    // The new game, its player's merchant made with `ships` ships in his home town (the
    // number the set-up's ship choice gives), run to the hand-over; `player` is his merchant.
    // With `seats` above 1 each further player's merchant is made the same way in a home town
    // of his own, for a game saved as a multiplayer game; `players` lists them all, the first
    // player's first. The game starts in `startYear`. Call under ASSERT_NO_FATAL_FAILURE.
    void Start(uint8_t ships = 1, uint8_t seats = 1, uint32_t startYear = 1300) {
        ResetCore();
        back = std::filesystem::current_path();
        away = true;
        std::filesystem::current_path(KORVADINE_DATA_DIR);
        CMapDefinition map;
        // Also hosts the game on this machine.
        ASSERT_TRUE(LoadStandardGameData(map));
        GameSettings settings;
        settings.startYear = startYear;
        settings.priceLevel = 1;
        settings.gameKind = GAMEKIND_SINGLE;
        g_GameSettings = settings;
        crt::srand(4711);
        std::vector<GameCommand> setUp;
        BuildSetUpCommands(map, settings, false, setUp);
        for (GameCommand& c : setUp)
            if (c.type <= CMD_LAST_GAME_COMMAND) c.Execute();
        for (uint8_t seat = 0; seat < seats; ++seat) {
            const uint32_t made = g_World.merchantCount;
            MakeCreatePlayerMerchantCommand(seat, 1, seat, 0, ships, 1, static_cast<uint16_t>(100 + seat),
                                            777, 0)
                .Execute();
            ASSERT_GT(g_World.merchantCount, made) << "seat " << int{seat} << " has no merchant";
            // The names the player entered follow his merchant, as the program sends them.
            std::vector<GameCommand> names;
            const uint16_t merchant = static_cast<uint16_t>(made);
            BuildNamePieces(CMD_FIRST_NAME_PIECE, merchant, kSeatFirstNames[seat % kSeatNames], names);
            BuildNamePieces(CMD_FAMILY_NAME_PIECE, merchant, kSeatFamilyNames[seat % kSeatNames], names);
            for (GameCommand& c : names)
                c.Execute();
        }
        while (g_World.tick < GetSetUpHandOverTick(settings.startYear))
            RunTicks(TICKS_PER_DAY);
        player = PlayerMerchant();
        ASSERT_LT(player, g_World.merchantCount);
        players.clear();
        for (uint32_t m = player; m < g_World.merchantCount; ++m) {
            const uint16_t kind = g_World.merchants[m].aiKind;
            if (kind == 0 || (kind & 0x8000) != 0) players.push_back(m);
        }
        ASSERT_EQ(players.size(), size_t{seats}) << "not every seat has its merchant";
    }

    // Back in the game folder, the world saved as `name` in the folder of the game kind, its
    // clock at `speeds`, and the core reset.
    void Save(const char* name, uint8_t gameKind = GAMEKIND_SINGLE, const ClockSpeeds& speeds = {}) {
        Return();
        g_GameSettings.gameKind = gameKind;
        ASSERT_TRUE(WriteSaveGame(name, speeds));
        ResetCore();
    }

    uint32_t player = 0;
    std::vector<uint32_t> players;

private:
    void Return() {
        if (!away) return;
        std::error_code ec;
        std::filesystem::current_path(back, ec);
        away = false;
    }

    std::filesystem::path back;
    bool away = false;
};

} // namespace program_test
