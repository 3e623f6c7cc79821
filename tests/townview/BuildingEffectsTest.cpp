// The special buildings' and scenery's small rules: the harbour water's winter texture, the
// quay walls' pulse, the repair dock's activity, the gate's halves, the gun's target marker
// and the farms' fields.
#include <gtest/gtest.h>

#include <vector>

#include "townview/BuildingEffects.h"

namespace {

using namespace BuildingEffects;

TEST(BuildingEffectsTest, WaterSurfaceWinterTable) {
    // The month decides only between the two rows of stage 2 with l1 set: month 5 gives 3 and
    // month 6 gives 1.
    const struct {
        int32_t stage;
        bool l1;
        int32_t month, index;
    } cases[] = {
        {0, true, 1, 0}, {1, true, 1, 1},  {1, false, 1, 1}, {2, true, 5, 3},
        {2, true, 6, 1}, {2, false, 1, 0}, {3, true, 1, 3},  {3, false, 1, 2},
        {4, true, 1, 3}, {5, false, 1, 3}, {6, true, 1, 2},  {6, false, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaterSurfaceWinterIndex(c.stage, c.l1, c.month), c.index)
            << c.stage << " " << c.l1 << " " << c.month;
}

TEST(BuildingEffectsTest, TheWallPulseRedrawsAtMostThreeStripsAFrame) {
    EXPECT_EQ(kWallAlpha[6], 255);
    // The spacing is 142 divided by the strip count, at least 1, and no strips count as one. The
    // strips due are the elapsed time over the spacing, at most 3: for 10 strips 142 / 10 = 14,
    // and 100 / 14 = 7 is cut to 3.
    const struct {
        int32_t strips;
        uint32_t elapsed;
        int32_t spacing, due;
    } cases[] = {
        {1, 200, 142, 1}, {10, 13, 14, 0}, {10, 14, 14, 1}, {10, 100, 14, 3},
        {142, 2, 1, 2},   {500, 1, 1, 1},  {500, 9, 1, 3},  {0, 500, 142, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WallStripSpacing(c.strips), c.spacing) << c.strips;
        EXPECT_EQ(WallStripsDue(c.strips, c.elapsed), c.due) << c.strips << " after " << c.elapsed;
    }
}

TEST(BuildingEffectsTest, RepairDockActivityFrame) {
    const struct {
        // 15 still shows frame 0 and 16 the first active one. A value of 200 stops at the frame
        // count, and a count of 0 gives frame 0.
        int32_t value, frames, frame;
    } cases[] = {{0, 8, 0}, {15, 8, 0}, {16, 8, 1}, {40, 8, 5}, {34, 8, 4}, {200, 8, 8}, {40, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RepairActivityFrame(c.value, c.frames), c.frame) << c.value;
}

TEST(BuildingEffectsTest, AGateBuildsItsOuterPartsFirst) {
    // Ten days: parts 0 and 2 complete after five, part 1 rises then.
    const struct {
        int32_t day;
        int32_t outer, middle;
    } cases[] = {{0, 0, 0}, {3, 3, 0}, {5, 5, 0}, {7, 5, 2}, {10, 5, 5}};
    for (const auto& c : cases) {
        int32_t d, t;
        // Every part takes half of the ten days. On day 7 the outer parts have stopped at 5 and
        // the middle one has 7 - 5 = 2; before day 5 it stays at 0.
        GatePartProgress(0, c.day, 10, d, t);
        EXPECT_EQ(d, c.outer) << c.day;
        EXPECT_EQ(t, 5);
        GatePartProgress(2, c.day, 10, d, t);
        EXPECT_EQ(d, c.outer) << c.day;
        GatePartProgress(1, c.day, 10, d, t);
        EXPECT_EQ(d, c.middle) << c.day;
    }
}

TEST(BuildingEffectsTest, TheTargetMarkerRisesAndFadesEvery20Ms) {
    TargetMarker m;
    EXPECT_FALSE(m.Step(100));
    m.Show(100);
    std::vector<int32_t> alphas;
    uint32_t now = 100;
    EXPECT_FALSE(m.Step(119));
    // The limit of 50 ends the loop if the marker should stay shown. Normally it hides after
    // eleven steps, on the one that brings the alpha back down to 29.
    while (m.IsShown() && alphas.size() < 50) {
        now += 20;
        ASSERT_TRUE(m.Step(now));
        alphas.push_back(m.alpha);
    }
    const std::vector<int32_t> expected = {29, 59, 89, 119, 149, 179, 149, 119, 89, 59, 29};
    EXPECT_EQ(alphas, expected);
    EXPECT_FALSE(m.IsShown());
}

TEST(BuildingEffectsTest, FieldsGrowAStagePerGrowthPeriodWhileTheBusinessWorks) {
    // Three days of 256 ticks make the 768. The first working step sets stage 0 and starts the
    // count at 1000, so stage 1 is due at 1768 and not at 1767.
    FieldState f;
    // Growth days 3: a stage every 768 ticks.
    EXPECT_TRUE(StepLoopingField(f, true, 1000, 3, 4));
    EXPECT_EQ(f.stage, 0);
    EXPECT_FALSE(StepLoopingField(f, true, 1767, 3, 4));
    EXPECT_TRUE(StepLoopingField(f, true, 1768, 3, 4));
    EXPECT_EQ(f.stage, 1);
    // Steps at 2536, 3304 and 4072 give stages 2 and 3 and then 0, as the last argument allows
    // four stages.
    for (uint32_t t = 1768 + 768; t <= 1768 + 3 * 768; t += 768)
        StepLoopingField(f, true, t, 3, 4);
    EXPECT_EQ(f.stage, 0) << "past the last stage the field starts again";
    // The business stopped: bare at once.
    EXPECT_TRUE(StepLoopingField(f, false, 5000, 3, 4));
    EXPECT_EQ(f.stage, -1);
    // The field is already bare, so there is no change to report.
    EXPECT_FALSE(StepLoopingField(f, false, 5001, 3, 4));
}

} // namespace
