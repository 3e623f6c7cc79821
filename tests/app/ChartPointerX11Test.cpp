// The chart in a real window as a player leaves it: the pointer crossing the window's edge and
// resting outside scrolls the chart no further.
#include <gtest/gtest.h>

#include <string>

#include "support/ProgramSaves.h"

namespace {

using namespace program_test;

// A point of the sea map at the North Sea's coast, no town on it.
constexpr int32_t kSeaMapOpenX = 620, kSeaMapOpenY = 170;

class ChartPointerX11 : public SavingProgramTest {
protected:
    void SetUp() override { PrepareGameFolder(Maps::Left); }
    void TearDown() override { ShowLogIfFailed("chart.log"); }
};

TEST_F(ChartPointerX11, ThePointerLeavingTheWindowLeavesTheChartWhereItIs) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    Picture hub, before, after;
    ASSERT_NO_FATAL_FAILURE(StartNewGame(hub, "chart.log"));
    Key("Pause");
    Key("F8");
    Pause(2000);
    // A click on the sea map away from its towns moves the chart off the world's corner.
    ClickAt(kSeaMapOpenX, kSeaMapOpenY);
    Pause(2000);
    ASSERT_TRUE(Grab(before));
    ASSERT_GT(before.PercentDifferentIn(hub, 0, 40, 520, 600), 30) << "the chart did not open";
    // Across the left edge, a little below the top, to the desktop's corner outside the window.
    MoveTo(3, 300);
    Pause(500);
    Xdo("mousemove 0 0");
    Pause(4000);
    ASSERT_TRUE(Grab(after));
    // The chart's water and coasts stand where they stood; scrolled to the corner they would not.
    EXPECT_LT(after.PercentDifferentIn(before, 0, 40, 520, 600), 15);
    program.Kill();
}

} // namespace
