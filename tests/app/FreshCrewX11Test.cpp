// The real program in a real window at 1280 x 720: a new game runs fast to its third day; the
// home town's ship, its crew as the new game gave it, is chosen by the chart's harbour icon and
// sent to the nearest town by a right click. No note says the crew refuses to sail: the ship
// puts to sea, as the save made afterwards shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "support/DesktopWalk.h"
#include "world/Merchant.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace {

namespace fs = std::filesystem;
using namespace program_test;

constexpr int32_t kDesktopWidth = 1280, kDesktopHeight = 720;
constexpr int32_t kChartWidth = 2400, kChartHeight = 1800;
// The harbour icon's box from its corner, and a town's button.
constexpr int32_t kHarbourIconW = 55, kHarbourIconH = 25, kTownButton = 22;
// The game's third day, counted from the day the player takes over.
constexpr uint32_t kThirdDay = 2;
// The clock at the fastest speed the speed keys give.
constexpr uint32_t kFastestMsPerTick = 78;

// Light parchment over most of the rectangle: a note or box.
bool PaperIn(const Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t n = 0, hits = 0;
    for (int32_t y = y0; y < y1; y += 2)
        for (int32_t x = x0; x < x1; x += 2) {
            const uint32_t c = p.At(x, y);
            const int32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
            ++n;
            hits += r > 200 && g > 180 && b > 140 && r > b + 20 ? 1 : 0;
        }
    return n && hits * 100 / n > 60;
}

class FreshCrewX11 : public DesktopWalkTest {
protected:
    void TearDown() override {
        DesktopWalkTest::TearDown();
        ShowLogIfFailed("crew.log");
        KeepGrabs("CREW_GRABS");
    }

    // Where the chart, centred on (cx, cy), shows a map point.
    std::pair<int32_t, int32_t> OnChart(int32_t x, int32_t y, int32_t cx, int32_t cy) const {
        const int32_t w = ViewRight(), h = gameHeight - kHubTop;
        const int32_t sx = std::clamp(cx - w / 2, 0, kChartWidth - w);
        const int32_t sy = std::clamp(cy - h / 2, 0, kChartHeight - h);
        return {x - sx, y - sy + kHubTop};
    }
};

TEST_F(FreshCrewX11, ANewGamesShipSailsOnTheThirdDay) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    if (!OpenDesktop(kDesktopWidth, kDesktopHeight)) {
        if (!IsSkipped()) GTEST_SKIP() << "no display of our own";
        return;
    }
    {
        // The chart's places of the towns, as the program reads them.
        const fs::path back = fs::current_path();
        fs::current_path(KORVADINE_DATA_DIR);
        const bool read = LoadTownMapInfoTable();
        fs::current_path(back);
        ASSERT_TRUE(read);
    }
    Picture hub;
    ASSERT_NO_FATAL_FAILURE(NewGameAtDesktopSize("crew.log", hub));
    Pause(2000);
    ASSERT_TRUE(Grab(hub));

    // The game's first day from a save at its start; then the fastest speed (20 seconds a day)
    // until the third day, where the clock stops.
    SavedGame saved;
    ASSERT_NO_FATAL_FAILURE(SaveAs("Tag0"));
    ASSERT_EQ(ReadSave("Tag0", saved), "");
    const uint32_t firstDay = saved.tick / TICKS_PER_DAY;
    for (int32_t i = 0; i < 4; ++i)
        Key("KP_Add");
    uint32_t day = 0;
    for (int32_t attempt = 1; attempt < 6; ++attempt) {
        const uint32_t played = saved.tick - firstDay * TICKS_PER_DAY;
        day = played / TICKS_PER_DAY;
        if (day >= kThirdDay) break;
        if (attempt > 1) Key("Pause");
        Pause(static_cast<int32_t>((kThirdDay * TICKS_PER_DAY + 16 - played) * kFastestMsPerTick));
        Key("Pause");
        const std::string name = "Tag" + std::to_string(attempt);
        ASSERT_NO_FATAL_FAILURE(SaveAs(name.c_str()));
        ASSERT_EQ(ReadSave(name.c_str(), saved), "");
    }
    ASSERT_EQ(day, kThirdDay) << "the walk did not stop on the game's third day: tick " << saved.tick
                              << ", the first day " << firstDay;
    const CShip* ship = g_FleetManager.GetShip(g_World.merchants[saved.player].firstShip);
    ASSERT_NE(ship, nullptr);
    const uint8_t home = g_World.merchants[saved.player].homeTown;
    ASSERT_EQ(ship->currentTown, home) << "the ship is not in its home town";
    // The crew as a new game gave it: the note of a mutinous crew is written below morale 1.
    EXPECT_GE(ship->morale >> 8, 1) << "the crew is mutinous on the third day";

    // The nearest town by sea that is no river town, and the chart's places of it and of the
    // home town's harbour icon, the chart centred on the home town's anchor.
    const TownMapInfo& homeSite = townMapInfoTable[g_World.townLetters[home]];
    uint8_t goal = 0xFF;
    int64_t nearest = INT64_MAX;
    for (uint8_t t = 0; t < g_World.townCount; ++t) {
        const TownMapInfo& site = townMapInfoTable[g_World.townLetters[t]];
        if (t == home || site.onRiver) continue;
        const auto [x, y] = OnChart(site.symbolX + kTownButton / 2, site.symbolY + kTownButton / 2,
                                    homeSite.approachX, homeSite.approachY);
        if (x < 40 || x >= ViewRight() - 40 || y < kHubTop + 40 || y >= gameHeight - 40) continue;
        const int64_t dx = site.approachX - homeSite.approachX, dy = site.approachY - homeSite.approachY;
        if (dx * dx + dy * dy < nearest) {
            nearest = dx * dx + dy * dy;
            goal = t;
        }
    }
    ASSERT_NE(goal, 0xFF) << "no town on the chart beside the home town";
    const TownMapInfo& goalSite = townMapInfoTable[g_World.townLetters[goal]];
    const auto [iconX, iconY] =
        OnChart(homeSite.landedShipX + kHarbourIconW / 2, homeSite.landedShipY + kHarbourIconH / 2,
                homeSite.approachX, homeSite.approachY);
    const auto [goalX, goalY] =
        OnChart(goalSite.symbolX + kTownButton / 2, goalSite.symbolY + kTownButton / 2, homeSite.approachX,
                homeSite.approachY);

    // The chart; the harbour icon chooses the ship lying there; a right click on the town sends it.
    Picture town, chart, chosen;
    ASSERT_TRUE(Grab(town));
    ASSERT_TRUE(KeyUntil("F8", chart,
                         [&](const Picture& p) {
                             return p.PercentDifferentIn(town, 0, kHubTop, ViewRight(), gameHeight) > 30;
                         }))
        << "the chart did not open: " << program.Describe();
    ASSERT_TRUE(ClickUntil(iconX, iconY, chosen,
                           [&](const Picture& p) {
                               return p.PercentDifferentIn(chart, ViewRight(), 260 + MenuDrop(), gameWidth,
                                                           gameHeight) > 20;
                           }))
        << "the harbour icon at " << iconX << "," << iconY << " chose no ship";
    MoveTo(goalX - 3, goalY);
    Pause(300);
    MoveTo(goalX, goalY);
    Pause(500);
    Xdo("mousedown 3 sleep 0.3 mouseup 3");
    Pause(1500);
    const auto [midX, midY] = ViewMiddle();
    Picture sent;
    ASSERT_TRUE(Grab(sent));
    EXPECT_FALSE(PaperIn(sent, midX - 100, midY - 40, midX + 100, midY + 40))
        << "a note came instead of the voyage";
    Key("Pause");
    Pause(4000);
    ASSERT_NO_FATAL_FAILURE(SaveAs("Ausgelaufen"));
    program.Kill();
    ASSERT_EQ(ReadSave("Ausgelaufen", saved), "");
    ship = g_FleetManager.GetShip(g_World.merchants[saved.player].firstShip);
    ASSERT_NE(ship, nullptr);
    EXPECT_NE(ship->currentTown, home) << "the ship did not leave, state " << ship->state;
    EXPECT_EQ(ship->destinationTown, goal) << "the ship is not bound for the town clicked";
}

} // namespace
