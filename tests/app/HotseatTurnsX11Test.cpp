// The real program in a real window at 1280 x 720: Multiplayer, Hotseat, a new game of two
// players (the settings' player and Anna Kruse of Visby) started from the lobby. Each turn opens
// with the parchment that names the next player and is saved; "next player" ends it. The turns
// go first, second, then, a day later, first again: no player plays twice in a row.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "commands/GameSettings.h"
#include "commands/SaveGame.h"
#include "commands/TransportTestSupport.h"
#include "support/DesktopWalk.h"

namespace {

namespace fs = std::filesystem;
using namespace program_test;

constexpr int32_t kDesktopWidth = 1280, kDesktopHeight = 720;
// The front end's 800 x 600 screens. The main menu's "Multiplayer"; on the multiplayer screen
// "Hotseat" and "Create game"; the new-game settings' Start.
constexpr int32_t kMenuMultiplayerX = 200, kMenuMultiplayerY = 278;
constexpr int32_t kHotseatX = 146, kHotseatY = 330;
constexpr int32_t kCreateX = 470, kCreateY = 129;
constexpr int32_t kNewGameStartX = 634, kNewGameStartY = 556;
// The lobby: the name boxes, "Use", Start, the home town's button, the second slot's arrow and
// the rows' band; Visby on the chart of home towns.
constexpr int32_t kFirstNameX = 220, kFirstNameY = 406, kFamilyNameX = 220, kFamilyNameY = 431;
constexpr int32_t kUseX = 190, kUseY = 560, kStartX = 646, kStartY = 560;
constexpr int32_t kHomeTownX = 184, kHomeTownY = 507;
constexpr int32_t kSecondSlotX = 381, kSecondSlotY = 140;
constexpr int32_t kRowsLeft = 395, kRowsRight = 770, kSecondRowTop = 128, kRowHeight = 24;
constexpr int32_t kVisbyX = 484, kVisbyY = 255;
// The hub's next-player button, where fast forward stands in other games (800 x 600 hub).
constexpr int32_t kNextPlayerX = 612, kNextPlayerY = 228;

struct Turn {
    std::string town;
    uint32_t day = 0, month = 0, year = 0;
};

class HotseatTurnsX11 : public DesktopWalkTest {
protected:
    void TearDown() override {
        DesktopWalkTest::TearDown();
        ShowLogIfFailed("hotseat.log");
        KeepGrabs("HOTSEAT_GRABS");
    }

    // The multiplayer screen looks for games on this machine only, on ports of the walk's own.
    void SearchOnlyHere() const {
        std::ifstream in(kGameDir + "/scripts.ini");
        std::stringstream original;
        original << in.rdbuf();
        std::string text = original.str();
        const size_t at = text.find("[NETWORK]");
        if (at != std::string::npos) {
            const size_t next = text.find("\n[", at + 1);
            text.erase(at, next == std::string::npos ? std::string::npos : next + 1 - at);
        }
        fs::remove("scripts.ini");
        std::ofstream out("scripts.ini");
        out << text << "\n[NETWORK]\nGamePort=" << FreeUdpPort() << "\nSearchPort=" << FreeUdpPort()
            << "\nSearchAddresses=127.255.255.255\n";
    }

    // A press on a front-end point until the screen answers as `changed` says.
    template <typename Changed> bool Press(int32_t x, int32_t y, Picture& after, Changed changed) {
        const auto [wx, wy] = FrontEnd(x, y);
        return ClickUntil(wx, wy, after, changed);
    }
    void Type(int32_t x, int32_t y, const std::string& text) {
        const auto [wx, wy] = FrontEnd(x, y);
        ClickAt(wx, wy);
        Pause(500);
        Xdo("windowfocus " + window);
        for (int32_t i = 0; i < 20; ++i)
            Xdo("key BackSpace");
        Xdo("type --delay 120 '" + text + "'");
        Pause(300);
    }

    // From the main menu to the first turn of a hotseat game of two; `game` is its first picture.
    void StartHotseatGame(Picture& game) {
        const std::string build = DesktopBuild();
        ASSERT_FALSE(build.empty()) << "the display test wrote no results";
        PlayWithoutEventVideosByDefault();
        ASSERT_NO_FATAL_FAILURE(Launch("hotseat.log", {"/nointro"}, build));
        Picture menu, choice, hotseat, settings, lobby, typed, chart, named, filled;
        ASSERT_TRUE(Grab(menu));
        ASSERT_TRUE(Press(kMenuMultiplayerX, kMenuMultiplayerY, choice,
                          [&](const Picture& p) { return p.PercentDifferent(menu) > 30; }))
            << "the multiplayer screen did not open: " << program.Describe();
        // The connection's games are offered beside it (hotseat may be chosen already).
        const auto [hotseatX, hotseatY] = FrontEnd(kHotseatX, kHotseatY);
        ClickAt(hotseatX, hotseatY);
        Pause(1500);
        ASSERT_TRUE(Grab(hotseat));
        ASSERT_TRUE(Press(kCreateX, kCreateY, settings,
                          [&](const Picture& p) { return p.PercentDifferent(hotseat) > 10; }))
            << "the new game's settings did not open: " << program.Describe();
        ASSERT_TRUE(Press(kNewGameStartX, kNewGameStartY, lobby,
                          [&](const Picture& p) { return p.PercentDifferent(settings) > 10; }))
            << "the hotseat lobby did not open: " << program.Describe();
        Pause(1000);
        // The first seat takes the settings' player; the second is chosen, named and placed.
        const auto [useX, useY] = FrontEnd(kUseX, kUseY);
        ClickAt(useX, useY);
        Pause(1500);
        // The second slot's arrow gives the details boxes to its seat; they are empty then.
        const auto [slotX, slotY] = FrontEnd(kSecondSlotX, kSecondSlotY);
        ClickAt(slotX, slotY);
        Pause(1500);
        Type(kFirstNameX, kFirstNameY, "Anna");
        Type(kFamilyNameX, kFamilyNameY, "Kruse");
        ASSERT_TRUE(Grab(typed));
        ASSERT_TRUE(Press(kHomeTownX, kHomeTownY, chart,
                          [&](const Picture& p) { return p.PercentDifferent(typed) > 30; }))
            << "the chart of home towns did not open: " << program.Describe();
        ASSERT_TRUE(
            Press(kVisbyX, kVisbyY, named, [&](const Picture& p) { return p.PercentDifferent(chart) > 30; }))
            << "no home town was chosen: " << program.Describe();
        ASSERT_TRUE(
            Press(kUseX, kUseY, filled, [&](const Picture& p) { return p.PercentDifferent(named) > 0; }))
            << "the second seat was not filled: " << program.Describe();
        // The hub's top bar stands over the corner once the game runs.
        ASSERT_TRUE(Press(kStartX, kStartY, game,
                          [&](const Picture& p) { return p.PercentDifferentIn(filled, 0, 0, 130, 30) > 50; }))
            << "the hotseat game did not start: " << program.Describe();
        ASSERT_NO_FATAL_FAILURE(WaitForGameSize());
    }

    // The turn now shown: its parchment naming the next player comes (`before` is the screen of
    // the turn before, or the game's first picture), Escape closes it, and a save names whose
    // turn it is and its day.
    void TakeTurn(const Picture& before, Turn& turn, const std::string& save) {
        const auto [midX, midY] = ViewMiddle();
        Picture shown;
        // The parchment: light paper over the view's middle.
        auto paper = [&](const Picture& p) {
            int32_t n = 0, hits = 0;
            for (int32_t y = midY - 40; y < midY + 40; y += 2)
                for (int32_t x = midX - 100; x < midX + 100; x += 2) {
                    const uint32_t c = p.At(x, y);
                    const int32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
                    ++n;
                    hits += r > 200 && g > 180 && b > 140 && r > b + 20 ? 1 : 0;
                }
            return hits * 100 / n > 60;
        };
        ASSERT_TRUE(WaitForScreen(
            shown, [&](const Picture& p) { return paper(p) && p.PercentDifferent(before) > 0; }, 120))
            << "no parchment named the next player for " << save << ": " << program.Describe();
        Picture closed;
        ASSERT_TRUE(KeyUntil("Escape", closed, [&](const Picture& p) { return !paper(p); }))
            << "the next player's parchment did not close: " << program.Describe();
        fs::path found;
        ASSERT_TRUE(SaveThroughOptions(save, found)) << "no save in the turn " << save;
        GameSettings header;
        ASSERT_TRUE(ReadSaveGameHeader(save.c_str(), header, GAMEKIND_HOTSEAT)) << found;
        turn.town.assign(header.homeTownName, strnlen(header.homeTownName, sizeof header.homeTownName));
        turn.day = header.saveDay;
        turn.month = header.saveMonth;
        turn.year = header.saveYear;
    }

    // "Next player" until the screen leaves the turn shown as `turn`.
    void EndTurn(Picture& turn) {
        const auto [x, y] = Column(kNextPlayerX, kNextPlayerY);
        Picture after;
        ASSERT_TRUE(ClickUntil(x, y, after, [&](const Picture& p) { return p.PercentDifferent(turn) > 2; }))
            << "the next-player button ended no turn: " << program.Describe();
        turn = after;
    }
};

TEST_F(HotseatTurnsX11, TheTurnsGoFirstSecondFirst) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    if (!OpenDesktop(kDesktopWidth, kDesktopHeight)) {
        if (!IsSkipped()) GTEST_SKIP() << "no display of our own";
        return;
    }
    SearchOnlyHere();
    Picture game;
    ASSERT_NO_FATAL_FAILURE(StartHotseatGame(game));
    std::vector<Turn> turns(3);
    Picture shown = game;
    for (size_t i = 0; i < turns.size(); ++i) {
        ASSERT_NO_FATAL_FAILURE(TakeTurn(shown, turns[i], "Zug" + std::to_string(i + 1)));
        ASSERT_TRUE(Grab(shown));
        if (i + 1 < turns.size()) {
            ASSERT_NO_FATAL_FAILURE(EndTurn(shown));
        }
    }
    program.Kill();
    EXPECT_NE(turns[0].town, turns[1].town) << "the second turn was the first player's again";
    EXPECT_TRUE(turns[0].town == "Visby" || turns[1].town == "Visby")
        << turns[0].town << " / " << turns[1].town;
    EXPECT_EQ(turns[2].town, turns[0].town) << "the second player played twice in a row";
    // Both turns of a day on that day; the first player's next turn on the next.
    EXPECT_EQ(turns[1].day, turns[0].day);
    EXPECT_TRUE(turns[2].day != turns[1].day || turns[2].month != turns[1].month)
        << "no day passed before the third turn";
}

} // namespace
