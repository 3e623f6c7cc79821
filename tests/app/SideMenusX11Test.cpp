// The real program in a real window: the purse opens the statistics, whose town comparison
// draws its legend of the largest and smallest town; the ship's crew page takes a number of
// sailors typed into its box and dismisses them, as the save read through the core library
// shows.
#include <gtest/gtest.h>

#include <cstdint>

#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "support/ProgramSaves.h"

namespace {

using namespace program_test;

// Where the screens have what the tests press (800 x 600).
constexpr int32_t kPurseX = 569, kPurseY = 18;               // the hub's purse: the statistics
constexpr int32_t kComparisonX = 756, kComparisonY = 292;    // the group "town comparison"
constexpr int32_t kSecondRowX = 672, kSecondRowY = 404;      // its second row: chart 7
constexpr int32_t kFirstShipRowX = 43, kFirstShipRowY = 146; // the ship list's first row
constexpr int32_t kCrewTabX = 672, kCrewTabY = 280;          // the ship menu's Crew tab
constexpr int32_t kSailorsBoxX = 608, kSailorsBoxY = 480;    // the box of sailors to dismiss
constexpr int32_t kDismissX = 732, kDismissY = 480;          // "dismiss sailors"
// The legend box of the town comparison at the parchment's lower right: four rows.
constexpr int32_t kLegendLeft = 214, kLegendTop = 362, kLegendRight = 516, kLegendRowStep = 15;

class SideMenusX11 : public SavingProgramTest {
protected:
    void SetUp() override { PrepareGameFolder(Maps::OwnFolder); }
    void TearDown() override {
        SavingProgramTest::TearDown();
        ShowLogIfFailed("sidemenus.log");
        KeepGrabs("SIDEMENUS_GRABS");
    }
    // Pixels dark enough to be letters in the rectangle.
    static int32_t InkIn(const Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        int32_t ink = 0;
        for (int32_t y = y0; y < y1 && y < p.height; ++y)
            for (int32_t x = x0; x < x1 && x < p.width; ++x) {
                const uint32_t c = p.At(x, y);
                if (((c >> 16) & 0xFF) < 70 && ((c >> 8) & 0xFF) < 70 && (c & 0xFF) < 70) ++ink;
            }
        return ink;
    }
};

TEST_F(SideMenusX11, TheTownComparisonDrawsItsLegend) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    Picture hub, statistics, group, chart;
    ASSERT_NO_FATAL_FAILURE(StartNewGame(hub, "sidemenus.log"));
    Pause(2000);
    ASSERT_TRUE(Grab(hub));
    ASSERT_TRUE(ClickUntil(kPurseX, kPurseY, statistics, [&](const Picture& p) {
        return p.PercentDifferentIn(hub, 0, 40, 540, 600) > 30;
    })) << "the statistics did not open";
    Pause(1500);
    ClickAt(kComparisonX, kComparisonY);
    Pause(1500);
    ASSERT_TRUE(Grab(group));
    ASSERT_TRUE(ClickUntil(kSecondRowX, kSecondRowY, chart, [&](const Picture& p) {
        return p.PercentDifferentIn(group, 0, 40, 540, 600) > 5;
    })) << "the chart of the towns' inhabitants did not show";
    Pause(1500);
    ASSERT_TRUE(Grab(chart));
    // The legend's four rows stand in the parchment's lower right: letters in each of them.
    for (int32_t row = 0; row < 4; ++row) {
        const int32_t top = kLegendTop + row * kLegendRowStep;
        EXPECT_GT(InkIn(chart, kLegendLeft, top, kLegendRight, top + kLegendRowStep), 15)
            << "legend row " << row;
    }
    ASSERT_NO_FATAL_FAILURE(EndProgram());
}

TEST_F(SideMenusX11, SailorsTypedIntoTheCrewPageAreDismissed) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    Picture hub, list, shown, crew;
    ASSERT_NO_FATAL_FAILURE(StartPausedAndSave("sidemenus.log", "Vorher"));
    SavedGame loaded;
    ASSERT_EQ(ReadSave("Vorher", loaded), "");
    const CShip* ship = g_FleetManager.GetShip(g_World.merchants[loaded.player].firstShip);
    ASSERT_NE(ship, nullptr);
    const uint32_t before = ship->crew;
    ASSERT_GT(before, 3u);
    Key("Pause");
    Pause(1000);

    ASSERT_TRUE(Grab(hub));
    Key("F6");
    Pause(1500);
    ASSERT_TRUE(Grab(list));
    ASSERT_GT(list.PercentDifferentIn(hub, 0, 40, 540, 600), 10) << "the ship list did not open";
    ClickAt(kFirstShipRowX, kFirstShipRowY);
    Pause(2500);
    ASSERT_TRUE(Grab(shown));
    ASSERT_TRUE(ClickUntil(kCrewTabX, kCrewTabY, crew, [&](const Picture& p) {
        return p.PercentDifferentIn(shown, 544, 300, 800, 600) > 5;
    })) << "the crew page did not show";
    // The box holds "0"; the caret goes behind it before the number is typed.
    ClickAt(kSailorsBoxX, kSailorsBoxY);
    Pause(500);
    Xdo("key End");
    Pause(300);
    Xdo("type --delay 150 3");
    Pause(800);
    ClickAt(kDismissX, kDismissY);
    Pause(2000);
    Key("Pause");
    Pause(1000);
    ASSERT_NO_FATAL_FAILURE(SaveAs("Nachher"));
    ASSERT_EQ(ReadSave("Nachher", loaded), "");
    ship = g_FleetManager.GetShip(g_World.merchants[loaded.player].firstShip);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->crew, before - 3) << "the typed sailors were not dismissed";
    ASSERT_NO_FATAL_FAILURE(EndProgram());
}

} // namespace
