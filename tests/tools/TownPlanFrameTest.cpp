// The town maps lay out a plan's roads, gates and open sea by where the plan itself puts its
// coast and its roads: a plan mirrored across the screen, its water beyond the other axis, must
// be read with its lanes where they lie and its steps turned with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TownPlanFrame.h"

namespace {

namespace fs = std::filesystem;
using townplan::Plan;
using townplan::PlanFrame;

const fs::path kPlans = fs::path(KORVADINE_DATA_DIR) / "iso" / "towns";

// The plan turned over across the screen: the cell at (u, v) takes the original's at (v, u), and
// what the original's grid does not reach is water.
Plan Mirrored(const Plan& plan) {
    Plan out = plan;
    for (int x = 0; x < plan.width; ++x)
        for (int y = 0; y < plan.height; ++y) {
            const int column = 2 * x + (y & 1);
            const int u = (column - plan.width + plan.height / 2 - y) / 2;
            const int v = (plan.width + plan.height / 2 - column - y) / 2;
            const int original = townplan::PlanByteAt(plan, v, u);
            out.cells[size_t(x) * plan.height + y] = original < 0 ? 6 : uint8_t(original);
        }
    return out;
}

TEST(TownPlanFrameTest, APlanAndItsMirrorAreReadWithTheSameLanesOnTheirOwnSides) {
    for (const char* name : {"stadtplatz00.tow", "stadtplatz07.tow", "v142/stadtplatz13.tow"}) {
        SCOPED_TRACE(name);
        Plan plan;
        ASSERT_TRUE(townplan::ReadPlan(kPlans / name, plan));
        PlanFrame frame, mirrored;
        ASSERT_TRUE(townplan::ReadPlanFrame(plan, frame));
        EXPECT_FALSE(frame.coastRight);
        // The quay's last row, the main road's and the cross road's lanes, the left end's turn.
        EXPECT_EQ(frame.waterB, 19);
        EXPECT_EQ(frame.mainLaneA, -1);
        EXPECT_EQ(frame.crossLaneB, 1);
        EXPECT_EQ(frame.leftRoadA, -63);
        const Plan turned = Mirrored(plan);
        ASSERT_TRUE(townplan::ReadPlanFrame(turned, mirrored));
        EXPECT_TRUE(mirrored.coastRight);
        EXPECT_EQ(mirrored.waterB, frame.waterB);
        EXPECT_EQ(mirrored.mainLaneA, frame.mainLaneA);
        EXPECT_EQ(mirrored.crossLaneB, frame.crossLaneB);
        // The turn lies off the mirrored grid's corner: the road reaches the edge there.
        EXPECT_LE(mirrored.leftRoadA, -31);
    }
}

TEST(TownPlanFrameTest, TheDataSetsPlansLieOnTheirTownsSeaSidesWithTheirLanesOnTheGrid) {
    // Luebeck's and Kolberg's seas lie to their north-west, Hamburg's and Malmoe's the other way;
    // there the cross road runs two lanes lower, so that both its lanes reach the map's edge.
    const struct {
        const char* name;
        bool coastRight;
        int crossLane;
    } cases[] = {{"stadtplatz00.tow", false, 1},
                 {"stadtplatz01.tow", true, -1},
                 {"stadtplatz08.tow", false, 1},
                 {"stadtplatz19.tow", true, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Plan plan;
        ASSERT_TRUE(townplan::ReadPlan(kPlans / c.name, plan));
        PlanFrame frame;
        ASSERT_TRUE(townplan::ReadPlanFrame(plan, frame));
        EXPECT_EQ(frame.coastRight, c.coastRight);
        EXPECT_EQ(frame.waterB, 19);
        EXPECT_EQ(frame.mainLaneA, -1);
        EXPECT_EQ(frame.crossLaneB, c.crossLane);
        // Both lanes of the cross road's turn lie on the grid, where the road leaves it.
        auto byte = [&](int a, int b) {
            return frame.coastRight ? townplan::PlanByteAt(plan, b, a) : townplan::PlanByteAt(plan, a, b);
        };
        for (int lane : {frame.leftRoadA, frame.leftRoadA + 1}) {
            const int cell = byte(lane, frame.crossLaneB);
            EXPECT_EQ(cell, 0) << "lane " << lane << " of the turn holds " << cell;
        }
    }
}

TEST(TownPlanFrameTest, AMirroredFrameTurnsEveryStepAcrossTheScreen) {
    PlanFrame frame;
    const struct { int step, mirrored; } cases[] = {{32, 224}, {224, 32}, {96, 160}, {160, 96}};
    for (const auto& c : cases) {
        frame.coastRight = false;
        EXPECT_EQ(frame.Dir(c.step), c.step);
        frame.coastRight = true;
        EXPECT_EQ(frame.Dir(c.step), c.mirrored);
    }
}

TEST(TownPlanFrameTest, APlanWithoutWaterOrRoadsIsRefused) {
    Plan plan;
    ASSERT_TRUE(townplan::ReadPlan(kPlans / "stadtplatz00.tow", plan));
    Plan dry = plan, roadless = plan;
    for (uint8_t& cell : dry.cells)
        if ((cell & 0x3F) == 6 && !(cell & 0x20)) cell = 0x20;
    for (uint8_t& cell : roadless.cells)
        if ((cell & 0x3F) == 0 && !(cell & 0x20)) cell = 17;
    PlanFrame frame;
    EXPECT_FALSE(townplan::ReadPlanFrame(dry, frame));
    EXPECT_FALSE(townplan::ReadPlanFrame(roadless, frame));
}

} // namespace
