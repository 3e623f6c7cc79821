// The real program in a real window: a game is started, run for a few days at a higher speed,
// saved through the options and the save screen, and the program ended; started again, the
// save is loaded through the main menu's load screen and saved once more at once. Both files
// are read back through the core library: the loaded game must be the saved one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stb_image.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "2DLib/IniCache.h"
#include "commands/GameSettings.h"
#include "commands/MapDefinition.h"
#include "commands/SaveGame.h"
#include "commands/StatHistory.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "support/ProgramSaves.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace {

using namespace program_test;

// Where the screens have what the test presses (800 x 600).
constexpr int32_t kHomeTownX = 572, kHomeTownY = 258; // "Home town" of the new-game screen

constexpr uint32_t kTicksPerDay = 256;

class ProgramSaveLoadX11 : public SavingProgramTest {
protected:
    void SetUp() override { PrepareGameFolder(Maps::Linked); }
    void TearDown() override {
        SavingProgramTest::TearDown();
        if (HasFailure())
            for (const char* log : {"program1.log", "program2.log"})
                std::fprintf(stderr, "--- %s\n%s\n", log,
                             Capture(std::string("cat ") + log + " 2>/dev/null").c_str());
    }
};

TEST_F(ProgramSaveLoadX11, ASavedGameLoadsAsItWasSaved) {
#if defined(__SANITIZE_ADDRESS__)
    // Its steps wait in real time for screens the sanitized program builds several times slower.
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    Picture hub;
    ASSERT_NO_FATAL_FAILURE(StartNewGame(hub));
    Pause(3000);

    // A save at the start, then a few days at the fastest speed (numpad plus, four steps up
    // from "very slow"), then the clock stopped (Pause).
    ASSERT_NO_FATAL_FAILURE(SaveAs("Anfang"));
    for (int32_t i = 0; i < 4; ++i)
        Key("KP_Add");
    Pause(60000);
    Key("Pause");
    Pause(1500);
    ASSERT_NO_FATAL_FAILURE(SaveAs("Reise"));
    ASSERT_NO_FATAL_FAILURE(EndProgram());

    SavedGame start, saved;
    ASSERT_EQ(ReadSave("Anfang", start), "");
    ASSERT_EQ(ReadSave("Reise", saved), "");
    EXPECT_EQ(saved.player, start.player);
    // The speed keys reached the game: a minute at the fastest speed is three days, where
    // the starting speed would not even make one.
    EXPECT_GE(saved.tick, start.tick + 2 * kTicksPerDay) << "start tick " << start.tick;

    // Started again: the main menu's load screen lists the newest save first.
    Picture loaded;
    ASSERT_NO_FATAL_FAILURE(LoadFirstSave("program2.log", loaded));
    // Stopped at once, so that the loaded game is saved again nearly as it came.
    Key("Pause");
    Pause(1000);
    ASSERT_NO_FATAL_FAILURE(SaveAs("Wieder"));
    ASSERT_NO_FATAL_FAILURE(EndProgram());

    // The game saved right after loading is the one that was saved: same player, date and
    // cash, and the clock where it was. It runs on at the saved (fastest) speed only until the
    // walk has seen it and pressed Pause, which on a loaded machine takes seconds: within a
    // day, where the first save lies two days back.
    SavedGame again;
    ASSERT_EQ(ReadSave("Wieder", again), "");
    EXPECT_EQ(again.player, saved.player);
    EXPECT_GE(again.tick, saved.tick);
    EXPECT_LE(again.tick, saved.tick + kTicksPerDay);
    if (again.tick / kTicksPerDay == saved.tick / kTicksPerDay) {
        EXPECT_EQ(again.day, saved.day);
        EXPECT_EQ(again.month, saved.month);
        EXPECT_EQ(again.year, saved.year);
        // The merchant keeps his accounts once a day on a tick of his own: unless the moments
        // before Pause passed it, the cash is as it was saved.
        const uint32_t own = again.player < 32 ? 8 * again.player + 1 : 8 * (again.player - 32) + 6;
        bool accounted = false;
        for (uint32_t t = saved.tick + 1; t <= again.tick; ++t)
            accounted |= t % kTicksPerDay == own;
        if (!accounted) {
            EXPECT_EQ(again.cash, saved.cash) << "ticks " << saved.tick << " to " << again.tick;
        }
    } else {
        // Saved in the last ticks of a day: the loaded game went on into the next one.
        EXPECT_TRUE(again.day != saved.day || again.month != saved.month);
    }
}

// Picks the home town on the map by clicking its marker, starts the game and saves it: the
// save must name that town. On the run's display (1920 x 1200) and on a 1024 x 768 one.
class ProgramHomeTownX11 : public ProgramSaveLoadX11 {
protected:
    void PickHomeTownAndSave();
};

void ProgramHomeTownX11::PickHomeTownAndSave() {
    // The last Hanseatic town of the standard map, where the picker shows it: at a third of
    // its symbol's place in the town data.
    CMapDefinition map;
    ASSERT_TRUE(map.Load("Standard24"));
    int32_t slot = -1;
    for (int32_t i = static_cast<int32_t>(map.count) - 1; i > 0 && slot < 0; --i)
        if (map.flags[i] & MAP_FLAG_SELECTABLE) slot = i;
    ASSERT_GT(slot, 0);
    const std::string townData = std::string(KORVADINE_DATA_DIR) + "/scripts/StadtDaten.ini";
    const std::string section = "Stadt" + std::to_string(map.townRecord[slot]);
    const int32_t x = g_IniCache.GetInt(section.c_str(), "StadtSymbolXPos", -1, townData.c_str()) / 3;
    const int32_t y = g_IniCache.GetInt(section.c_str(), "StadtSymbolYPos", -1, townData.c_str()) / 3;
    ASSERT_GT(x, 0);
    ASSERT_GT(y, 0);

    ASSERT_NO_FATAL_FAILURE(Launch("program1.log"));
    Picture menu, newGame, picker, chosen, hub;
    ASSERT_TRUE(Grab(menu)) << "no screen picture";
    ASSERT_TRUE(ClickUntil(kMenuNewGameX, kMenuNewGameY, newGame,
                           [&](const Picture& p) { return p.PercentDifferent(menu) > 30; }))
        << "the new-game screen did not open: " << program.Describe();
    ASSERT_TRUE(ClickUntil(kHomeTownX, kHomeTownY, picker,
                           [&](const Picture& p) { return p.PercentDifferent(newGame) > 30; }))
        << "the home-town map did not open: " << program.Describe();
    // The marker stands where the town is: clicking it closes the map.
    ASSERT_TRUE(ClickUntil(x, y, chosen, [&](const Picture& p) { return p.PercentDifferent(picker) > 30; }))
        << "clicking the town's marker chose nothing: " << program.Describe();
    // The new-game screen names another town now.
    EXPECT_GT(chosen.PercentDifferentIn(newGame, 510, 245, 636, 272), 0);
    ASSERT_TRUE(
        ClickUntil(kStartX, kStartY, hub,
                   [&](const Picture& p) { return p.PercentDifferentIn(chosen, 0, 0, 130, 30) > 50; }))
        << "the game did not start: " << program.Describe();
    Key("Pause");
    Pause(1000);
    ASSERT_NO_FATAL_FAILURE(SaveAs("Heimat"));
    ASSERT_NO_FATAL_FAILURE(EndProgram());

    // The save names the clicked town as the player's home town.
    SavedGame saved;
    ASSERT_EQ(ReadSave("Heimat", saved), "");
    EXPECT_EQ(static_cast<int32_t>(g_GameSettings.homeTown), slot);
    const std::string name(g_GameSettings.homeTownName,
                           strnlen(g_GameSettings.homeTownName, sizeof g_GameSettings.homeTownName));
    std::string expected = map.GetTownName(static_cast<uint32_t>(slot));
    if (expected.empty()) {
        // The standard name: the line of the town in the name file, empty lines not counted.
        std::ifstream names(std::string(KORVADINE_DATA_DIR) + "/scripts/NamenStaedte_eng.txt",
                            std::ios::binary);
        std::string line;
        for (uint32_t n = 0; n <= map.townRecord[slot] && std::getline(names, line);) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                line.pop_back();
            if (!line.empty()) ++n;
        }
        expected = line;
    }
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(name, expected);
}

TEST_F(ProgramHomeTownX11, AHomeTownClickedOnTheMapIsTheNewGamesHomeTown) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    PickHomeTownAndSave();
}

TEST_F(ProgramHomeTownX11, RestingOnAHubButtonShowsItsTooltip) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    OwnDisplay small(1024, 768, "screen");
    if (!small.Ok()) GTEST_SKIP() << "no display of our own";
    ASSERT_NO_FATAL_FAILURE(Launch("program1.log"));
    Picture menu, newGame, hub;
    ASSERT_TRUE(Grab(menu)) << "no screen picture";
    ASSERT_TRUE(ClickUntil(kMenuNewGameX, kMenuNewGameY, newGame,
                           [&](const Picture& p) { return p.PercentDifferent(menu) > 30; }));
    ASSERT_TRUE(
        ClickUntil(kStartX, kStartY, hub,
                   [&](const Picture& p) { return p.PercentDifferentIn(newGame, 0, 0, 130, 30) > 50; }))
        << "the game did not start: " << program.Describe();
    Key("Pause");
    // Where the window is on the display, to find the pointer's place in the screen's picture.
    const std::string geometry = Capture("xdotool getwindowgeometry " + window);
    int32_t left = 0, top = 0;
    const size_t at = geometry.find("Position: ");
    ASSERT_NE(at, std::string::npos) << geometry;
    ASSERT_EQ(std::sscanf(geometry.c_str() + at, "Position: %d,%d", &left, &top), 2) << geometry;

    // Light pixels just above the pointer: the tooltip's box, which the dark bar never has.
    const auto light = [&](const Picture& p, int32_t x, int32_t y) {
        int32_t n = 0;
        for (int32_t py = std::max(0, y - 24); py < y && py < p.height; ++py)
            for (int32_t px = std::max(0, x - 80); px < x + 80 && px < p.width; ++px) {
                const uint32_t c = p.At(px, py);
                if ((c >> 16 & 0xFF) > 0xD0 && (c >> 8 & 0xFF) > 0xD0 && (c & 0xFF) > 0xD0) ++n;
            }
        return n;
    };
    // The options button at the right end of the hub's button row.
    const int32_t bx = 773, by = 228;
    Picture before, after;
    bool shown = false;
    for (int32_t attempt = 0; attempt < 5 && !shown; ++attempt) {
        MoveTo(bx - 200, by + 200);
        Pause(1500);
        ASSERT_TRUE(ReadScreenFile("screen", before));
        MoveTo(bx - 2, by);
        Pause(150);
        MoveTo(bx, by);
        Pause(2000 + 1000 * attempt);
        ASSERT_TRUE(ReadScreenFile("screen", after));
        shown = light(after, left + bx, top + by) > light(before, left + bx, top + by) + 40;
    }
    EXPECT_TRUE(shown) << "no tooltip over the options button";
    program.Kill();
}

TEST_F(ProgramHomeTownX11, AHomeTownIsPickedTheSameOnASmallDisplay) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    OwnDisplay small(1024, 768, "screen");
    if (!small.Ok()) GTEST_SKIP() << "no display of our own";
    PickHomeTownAndSave();
    program.Kill();
}

// The chart as a new player uses it: opened over the home town, its harbour icon chooses the
// ship, a right click on another town of the sea map sends it; the ship arrives there, as a save
// read through the core library shows, and the chart showed named towns and the ship at sea.
TEST_F(ProgramSaveLoadX11, AShipSentFromTheChartArrives) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    Picture hub, chart;
    ASSERT_NO_FATAL_FAILURE(StartNewGame(hub));
    Pause(2000);
    ASSERT_NO_FATAL_FAILURE(SendHomeShipToDanzig(chart));
    // A loaded machine runs the game slower: the voyage gets room to spare, and an arrived ship
    // lies in port.
    Pause(70000);
    Key("Pause");
    Pause(1500);
    ASSERT_NO_FATAL_FAILURE(SaveAs("Ziel"));
    ASSERT_NO_FATAL_FAILURE(EndProgram());

    SavedGame saved;
    ASSERT_EQ(ReadSave("Ziel", saved), "");
    const CMerchant& player = g_World.merchants[saved.player];
    ASSERT_LT(player.firstShip, g_FleetManager.GetShipCount());
    const CShip* ship = g_FleetManager.GetShip(player.firstShip);
    ASSERT_NE(ship, nullptr);
    ASSERT_LT(ship->currentTown, g_World.townCount) << "the ship is still at sea, state " << ship->state;
    EXPECT_EQ(g_World.townLetters[ship->currentTown], kDanzigSlot);
}

} // namespace
