// The real program in a real window: a new game shows the home town in the town view, and the
// Right arrow key scrolls it by whole tiles; Space opens the trade window; a click on the market
// hall, found in the scene built here from the game's save, opens the market hall's side menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "support/ProgramSaves.h"
#include "support/TownViewBuildings.h"

namespace {

using namespace program_test;

// The town view's part of the 800 x 600 hub: left of the side column, below the top bar.
constexpr int32_t kViewLeft = 0, kViewTop = 40, kViewRight = 510, kViewBottom = 600;
// The side menus' area below the hub's town map.
constexpr int32_t kMenuLeft = 544, kMenuTop = 260, kMenuRight = 800, kMenuBottom = 600;

namespace fs = std::filesystem;

class TownViewX11 : public SavingProgramTest {
protected:
    void SetUp() override { PrepareGameFolder(Maps::OwnFolder); }
    void TearDown() override {
        SavingProgramTest::TearDown();
        ShowLogIfFailed("townview.log");
    }
};

int32_t DistinctColours(const Picture& p) {
    std::vector<uint32_t> seen;
    for (int32_t y = kHubViewTop; y < kHubViewBottom; y += 5)
        for (int32_t x = kHubViewLeft; x < kHubViewRight; x += 5)
            if (std::find(seen.begin(), seen.end(), p.At(x, y)) == seen.end()) seen.push_back(p.At(x, y));
    return static_cast<int32_t>(seen.size());
}

// Percent of the band's pixels where `after` shows what `before` showed `shift` pixels to the right.
int32_t ShiftedMatch(const Picture& before, const Picture& after, int32_t shift) {
    int32_t samples = 0, same = 0;
    for (int32_t y = 120; y < 520; y += 3)
        for (int32_t x = 40; x + shift < kHubViewRight - 20; x += 3) {
            ++samples;
            if (after.At(x, y) == before.At(x + shift, y)) ++same;
        }
    return samples ? same * 100 / samples : 0;
}

TEST_F(TownViewX11, ANewGameShowsTheHomeTownAndTheArrowKeysScrollIt) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    Picture town, scrolled;
    ASSERT_NO_FATAL_FAILURE(StartNewGame(town, "townview.log"));
    Pause(2000);
    ASSERT_TRUE(Grab(town));
    // Ground, water, walls and roofs: the view is a picture of many colours, not one fill.
    EXPECT_GT(DistinctColours(town), 80) << program.Describe();

    Key("Right");
    Pause(1000);
    ASSERT_TRUE(Grab(scrolled));
    ASSERT_GT(scrolled.PercentDifferentIn(town, kViewLeft, kViewTop, kViewRight, kViewBottom), 10)
        << "the view did not move";
    // What was there moved left by whole tiles.
    int32_t best = 0, bestShift = 0;
    for (int32_t shift = 34; shift <= 34 * 12; shift += 34)
        if (const int32_t m = ShiftedMatch(town, scrolled, shift); m > best) {
            best = m;
            bestShift = shift;
        }
    EXPECT_GT(best, 80) << "best shift " << bestShift;

    // Space trades: the player's trading office in the home town opens its trade window over
    // the view.
    Picture trade;
    Key("space");
    Pause(1500);
    ASSERT_TRUE(Grab(trade));
    EXPECT_GT(trade.PercentDifferentIn(scrolled, kViewLeft, kViewTop, kViewRight, kViewBottom), 60);
}

TEST_F(TownViewX11, AClickOnTheMarketHallOpensItsSideMenu) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    Picture town, open;
    ASSERT_NO_FATAL_FAILURE(StartPausedAndSave("townview.log", "Markt"));
    SavedGame saved;
    ASSERT_EQ(ReadSave("Markt", saved), "");
    std::vector<std::pair<int32_t, int32_t>> at;
    ASSERT_EQ(FindBuildings(static_cast<uint16_t>(saved.player), {kMarketHallType}, at), "");
    const auto [x, y] = at[0];

    ASSERT_TRUE(Grab(town));
    ASSERT_TRUE(ClickUntil(x, y, open,
                           [&](const Picture& p) {
                               return p.PercentDifferentIn(town, kMenuLeft, kMenuTop, kMenuRight,
                                                           kMenuBottom) > 20;
                           }))
        << "no side menu opened on a click on the market hall at " << x << "," << y;
    KeepGrabs("TOWNVIEW_GRABS");
}

// The options of a running game: the details turned off and confirmed with OK change the town
// view at once (its picture of the season and its water's movement go), not only after the
// next town is entered.
TEST_F(TownViewX11, DetailsTurnedOffInTheOptionsChangeTheShownTownAtOnce) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    Picture town, later, options, back;
    ASSERT_NO_FATAL_FAILURE(StartNewGame(town, "townview.log"));
    Pause(2000);
    ASSERT_TRUE(Grab(town));
    Pause(1000);
    ASSERT_TRUE(Grab(later));
    // What the living town changes by itself in a second.
    const int32_t itself = later.PercentDifferentIn(town, kViewLeft, kViewTop, kViewRight, kViewBottom);

    bool opened = false;
    for (int32_t press = 0; press < 3 && !opened; ++press) {
        Key("Escape");
        opened = WaitForScreen(
            options, [&](const Picture& p) { return p.PercentDifferent(later) > kFrontEndChange; }, 40);
    }
    ASSERT_TRUE(opened) << "the options did not open: " << program.Describe();
    // The details row's left arrow, three times: from any level down to "off".
    const auto [leftX, leftY] = InGameFrontEnd(522, 178);
    for (int32_t i = 0; i < 3; ++i) {
        ClickAt(leftX, leftY);
        Pause(600);
    }
    const auto [okX, okY] = InGameFrontEnd(544, 546);
    ASSERT_TRUE(ClickUntil(okX, okY, back, [&](const Picture& p) {
        return p.PercentDifferent(options) > kFrontEndChange;
    })) << "OK did not close the options";
    Pause(1500);
    ASSERT_TRUE(Grab(back));
    EXPECT_GT(back.PercentDifferentIn(later, kViewLeft, kViewTop, kViewRight, kViewBottom), itself + 20)
        << "the town view looks as before the details were turned off";
}

} // namespace
