#pragma once
// The real-program tests that start a new game, save it through the options and the save screen
// and read the save back through the core library.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/GameSettings.h"
#include "commands/SaveGame.h"
#include "commands/StatHistory.h"
#include "support/ProgramProcess.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace program_test {

// Where the screens have what the tests press (800 x 600).
inline constexpr int32_t kMenuNewGameX = 240, kMenuNewGameY = 251;
inline constexpr int32_t kStartX = 634, kStartY = 556;
inline constexpr int32_t kOptionsSaveX = 256, kOptionsSaveY = 546; // "Save game" of the running game
// The chart opens with the home town's anchor in its middle (520 x 564 below the 36-pixel top
// bar); the harbour icon lies left of and below the anchor. Danzig's mark on the sea map: its
// picture at (552, 44), the chart at 1 / 10 x 1 / 11.25.
inline constexpr int32_t kHarbourIconX = 262, kHarbourIconY = 345;
inline constexpr int32_t kSeaMapDanzigX = 552 + 148, kSeaMapDanzigY = 44 + 106;
inline constexpr uint8_t kDanzigSlot = 9; // the town slot of Danzig on the chart

// The first merchant a player runs: the save marks them.
inline constexpr uint32_t kFirstPlayerMerchant = 20;

// What a save holds of the game: its clock, its date and the player's cash.
struct SavedGame {
    uint32_t tick = 0;
    uint32_t day = 0, month = 0, year = 0;
    int32_t cash = 0;
    uint32_t player = 0;
};

// A file anywhere below the working folder, its name compared without case.
inline bool FindFile(const std::string& name) {
    namespace fs = std::filesystem;
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    const std::string wanted = lower(name);
    std::error_code ec;
    for (fs::recursive_directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec))
        if (lower(it->path().filename().string()) == wanted && it->is_regular_file(ec)) return true;
    return false;
}

// Reads a save of the single-player folder through the core library; what went wrong, or empty.
inline std::string ReadSave(const char* name, SavedGame& out) {
    g_World.Reset(0);
    g_StatHistory.Clear();
    g_GameSettings.Reset();
    ClockSpeeds speeds;
    if (!FindFile(std::string(name) + ".kvd")) return "no file";
    if (!LoadSaveGame(name, 0, GAMEKIND_SINGLE, speeds)) return "the core library cannot load it";
    out.tick = g_World.tick;
    out.day = g_GameSettings.saveDay;
    out.month = g_GameSettings.saveMonth;
    out.year = g_GameSettings.saveYear;
    out.player = g_World.merchantCount;
    for (uint32_t m = kFirstPlayerMerchant; m < g_World.merchantCount; ++m) {
        const uint16_t kind = g_World.merchants[m].aiKind;
        if (kind != 0 && (kind & 0x8000) != 0) {
            out.player = m;
            out.cash = g_World.merchants[m].cash;
            break;
        }
    }
    if (out.player < g_World.merchantCount) return "";
    std::string kinds = "no player's merchant among " + std::to_string(g_World.merchantCount) + " tick " +
                        std::to_string(g_World.tick) + " towns " + std::to_string(g_World.townCount) + ":";
    for (uint32_t m = 0; m < g_World.merchantCount; ++m)
        kinds += " " + std::to_string(g_World.merchants[m].aiKind);
    return kinds;
}

class SavingProgramTest : public ProgramTest {
protected:
    void TearDown() override {
        program.Kill();
        g_World.Reset(0);
        g_StatHistory.Clear();
        g_GameSettings.Reset();
    }

    // Saves through the options (SaveThroughOptions); fails when no save appears.
    void SaveAs(const char* name) {
        ASSERT_FALSE(program.Poll()) << program.Describe();
        std::filesystem::path found;
        ASSERT_TRUE(SaveThroughOptions(name, found)) << "no save " << name << " was written: " << program.Describe();
    }

    // Launches the program and loads the first save of the main menu's load screen, the
    // newest; `loaded` is the first picture of the loaded game.
    void LoadFirstSave(const char* log, Picture& loaded,
                       const std::vector<std::string>& args = {"/nointro", "/norescheck"},
                       const std::string& build = "korvadine3") {
        constexpr int32_t menuLoadX = 207, menuLoadY = 317;
        constexpr int32_t firstRowX = 520, firstRowY = 144;
        constexpr int32_t loadButtonX = 660, loadButtonY = 541;
        ASSERT_NO_FATAL_FAILURE(Launch(log, args, build));
        Picture menu;
        ASSERT_TRUE(Grab(menu)) << "no screen picture";
        const auto [loadX, loadY] = FrontEnd(menuLoadX, menuLoadY);
        ClickAt(loadX, loadY);
        Pause(3000);
        const auto [rowX, rowY] = FrontEnd(firstRowX, firstRowY);
        ClickAt(rowX, rowY);
        Pause(1000);
        // The hub's top bar replaces the menu's sky once the game is loaded.
        const auto [buttonX, buttonY] = FrontEnd(loadButtonX, loadButtonY);
        ASSERT_TRUE(ClickUntil(buttonX, buttonY, loaded,
                               [&](const Picture& p) { return p.PercentDifferentIn(menu, 0, 0, 256, 16) > 50; }))
            << "the save was not loaded: " << program.Describe();
    }

    // Launches the program and starts a new game from the main menu; `hub` is the first
    // picture of the running game. Event videos are off unless the walk set its options.
    void StartNewGame(Picture& hub, const char* log = "program1.log") {
        PlayWithoutEventVideosByDefault();
        ASSERT_NO_FATAL_FAILURE(Launch(log));
        ASSERT_NO_FATAL_FAILURE(NewGameFromMenu(hub));
    }

    // A new game started from the menu, its clock stopped and saved as `name`, so the save
    // holds the game as the view shows it.
    void StartPausedAndSave(const char* log, const char* name) {
        Picture hub;
        ASSERT_NO_FATAL_FAILURE(StartNewGame(hub, log));
        Pause(2000);
        Key("Pause");
        Pause(1000);
        ASSERT_NO_FATAL_FAILURE(SaveAs(name));
    }

    // From the running program's main menu: the new-game screen, then its start button.
    void NewGameFromMenu(Picture& hub) {
        Picture menu, newGame;
        ASSERT_TRUE(Grab(menu)) << "no screen picture";
        const auto [newGameX, newGameY] = FrontEnd(kMenuNewGameX, kMenuNewGameY);
        const auto [startX, startY] = FrontEnd(kStartX, kStartY);
        ASSERT_TRUE(ClickUntil(
            newGameX, newGameY, newGame,
            [&](const Picture& p) { return p.PercentDifferentIn(menu, 0, 0, p.width, p.height) > 30; }))
            << "the new-game screen did not open: " << program.Describe();
        // The hub draws its top bar over the corner of the settings page.
        ASSERT_TRUE(ClickUntil(startX, startY, hub,
                               [&](const Picture& p) {
                                   return p.PercentDifferentIn(newGame, 0, 0, 130, 30) > 50 &&
                                          p.PercentDifferentIn(menu, 0, 0, p.width, p.height) > 30;
                               }))
            << "the game did not start: " << program.Describe();
    }

    // A new crew must rest a day in port before it sails: two days at the fastest speed. Then F8
    // leaves the town for the chart (`chart` its picture), the harbour icon chooses the home
    // town's ship and a right click on Danzig on the sea map sends it there. Returns once the
    // ship flies the player's blue flag at sea; a key or click the program missed is repeated.
    void SendHomeShipToDanzig(Picture& chart) {
        for (int32_t i = 0; i < 4; ++i)
            Key("KP_Add");
        Pause(50000);
        Picture town;
        ASSERT_TRUE(Grab(town));
        ASSERT_TRUE(KeyUntil("F8", chart,
                             [&](const Picture& p) { return p.PercentDifferentIn(town, 0, 40, 520, 600) > 30; }))
            << "the chart did not open: " << program.Describe();
        bool atSea = false;
        for (int32_t attempt = 0; attempt < 3 && !atSea && !program.Poll(); ++attempt) {
            ClickAt(kHarbourIconX, kHarbourIconY);
            Pause(1000);
            MoveTo(kSeaMapDanzigX, kSeaMapDanzigY);
            Pause(300);
            Xdo("mousedown 3 sleep 0.3 mouseup 3");
            Picture sailing;
            for (int32_t look = 0; look < 20 && !atSea; ++look) {
                Pause(1000);
                ASSERT_TRUE(Grab(sailing));
                atSea = FliesTheBlueFlag(sailing);
            }
        }
        ASSERT_TRUE(atSea) << "no ship with the player's flag was seen at sea: " << program.Describe();
    }

    // The player's blue flag somewhere on the chart.
    static bool FliesTheBlueFlag(const Picture& chart) {
        for (int32_t y = 40; y < 600; ++y)
            for (int32_t x = 0; x < 520; ++x)
                if (chart.At(x, y) == 0x0000FF) return true;
        return false;
    }

    void EndProgram() {
        program.Signal(SIGTERM);
        if (!program.WaitExit(60000)) {
            program.Kill();
            FAIL() << "the program did not end when its window was closed";
        }
        EXPECT_TRUE(program.ExitedWithZero()) << program.Describe();
    }
};

} // namespace program_test
