// The shipyard and the repair dock stand as the town's water lies: a plan whose sea lies beyond its
// up-left edge has them plain (6 up-right x 4 up-left), one mirrored across the screen turned
// (4 up-right x 6 up-left); the build cursor's mask and the release of the ground agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "commands/ByteStream.h"
#include "world/PlotGeometry.h"
#include "world/PlotMap.h"
#include "world/PlotYards.h"
#include "world/PlotMapTestSupport.h"

namespace {

constexpr uint32_t kRepairDock = 1, kShipyard = 46;

// A plan of the data set as the game loads it.
bool ReadPlan(const std::string& name, CPlotMap& map) {
    std::ifstream f(std::string(KORVADINE_DATA_DIR) + "/iso/towns/" + name, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ByteReader in(bytes.data(), bytes.size());
    return !bytes.empty() && map.Load(in, 133);
}

std::string PlanName(uint32_t n) {
    return "stadtplatz" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".tow";
}

using Cells = std::set<std::pair<int32_t, int32_t>>;

// The cells a mask marks (indexed x + y * width).
Cells Marked(const CPlotMap& map, const std::vector<uint8_t>& mask) {
    Cells out;
    for (size_t i = 0; i < mask.size(); ++i)
        if (mask[i])
            out.insert({static_cast<int32_t>(i % static_cast<size_t>(map.width)),
                        static_cast<int32_t>(i / static_cast<size_t>(map.width))});
    return out;
}

// A block of `right` up-right by `left` up-left cells from its lowest corner.
Cells Block(PlotSite anchor, int32_t right, int32_t left) {
    Cells out;
    for (int32_t r = 0; r < left; ++r)
        for (int32_t c = 0; c < right; ++c) {
            const PlotCell p = PlotStep(anchor.x, anchor.y, c, r);
            out.insert({p.x, p.y});
        }
    return out;
}

// Cells mirrored as the transposed plan mirrors them.
Cells Mirrored(const CPlotMap& map, const Cells& cells) {
    Cells out;
    for (auto [x, y] : cells)
        out.insert({map.width - x - (y & 1), y});
    return out;
}

TEST(PlotYardTest, EveryPlanOfTheDataSetAndItsMirrorImageTurnTheirYardsAsTheirWaterLies) {
    // Each plan, and whether it has a sea to turn to (a nest has none along either far edge's
    // middle, so it and its mirror image keep the plain yards).
    std::vector<std::pair<std::string, bool>> plans;
    for (uint32_t n = 0; n < 20; ++n)
        plans.push_back({PlanName(n), true});
    for (uint32_t n = 251; n <= 254; ++n)
        plans.push_back({PlanName(n), false});
    plans.push_back({"shared/" + PlanName(0), true});
    for (const auto& [name, coast] : plans) {
        SCOPED_TRACE(name);
        CPlotMap plan;
        ASSERT_TRUE(ReadPlan(name, plan));
        const bool upRight = PlanWaterLiesUpRight(plan);
        EXPECT_EQ(YardOrientation(plan), upRight ? kYardTurned : kYardPlain);
        EXPECT_EQ(YardOrientation(TransposedPlotMap(plan)), coast && !upRight ? kYardTurned : kYardPlain);
    }
    // The plans every town shared keep their sea beyond the up-left edge.
    CPlotMap shared;
    ASSERT_TRUE(ReadPlan("shared/" + PlanName(0), shared));
    EXPECT_EQ(YardOrientation(shared), kYardPlain);
}

TEST(PlotYardTest, AMapWithoutWaterOrGridKeepsThePlainYards) {
    EXPECT_EQ(YardOrientation(CPlotMap()), kYardPlain);
    EXPECT_EQ(YardOrientation(MakePlotMap(64, 128, 0xA0)), kYardPlain);
    // Water on both far edges alike is no reason to turn.
    CPlotMap sea = MakePlotMap(64, 128, 0x06);
    EXPECT_EQ(YardOrientation(sea), kYardPlain);
}

TEST(PlotYardTest, TheBuildCursorMarksTheYardsFootprintAsItStands) {
    CPlotMap plan;
    ASSERT_TRUE(ReadPlan(PlanName(0), plan));
    CPlotMap turned = TransposedPlotMap(plan);
    for (uint32_t type : {kRepairDock, kShipyard}) {
        SCOPED_TRACE(type);
        const PlotSite site = type == kShipyard ? plan.shipyardSite : plan.repairDockSite;
        const PlotSite turnedSite = type == kShipyard ? turned.shipyardSite : turned.repairDockSite;
        const Cells plain = Marked(plan, plan.BuildPlacementMask(type, 0));
        EXPECT_EQ(plain, Block(site, 6, 4));
        const Cells mirrored = Marked(turned, turned.BuildPlacementMask(type, 0));
        EXPECT_EQ(mirrored, Block(turnedSite, 4, 6));
        // The turned yard covers the mirror image of the plain one's ground.
        EXPECT_EQ(mirrored, Mirrored(plan, plain));
        // Its footprint is the town's built yard ground, and water lies just beyond its far side.
        for (auto [x, y] : mirrored)
            EXPECT_EQ(PlotCellAt(turned, x, y), 0x8B) << x << "," << y;
        for (int32_t r = 0; r < 6; ++r) {
            const PlotCell beyond = PlotStep(turnedSite.x, turnedSite.y, 4, r);
            EXPECT_EQ(PlotCellAt(turned, beyond.x, beyond.y) & 0x3F, 6) << "row " << r;
        }
    }
}

TEST(PlotYardTest, ReleasingATurnedYardFreesItsOwnGround) {
    CPlotMap plan;
    ASSERT_TRUE(ReadPlan(PlanName(0), plan));
    for (bool mirror : {false, true}) {
        SCOPED_TRACE(mirror ? "turned" : "plain");
        CPlotMap map = mirror ? TransposedPlotMap(plan) : plan;
        const PlotSite site = map.shipyardSite;
        const CPlotMap before = map;
        // The entry's variant byte says nothing of the turn: the water does.
        ASSERT_TRUE(map.ReleasePlot(site.x, site.y, kShipyard, 0));
        Cells freed;
        for (int32_t x = 0; x < map.width; ++x)
            for (int32_t y = 0; y < map.height; ++y)
                if ((PlotCellAt(map, x, y) & kPlotFree) &&
                    !(before.cells[static_cast<size_t>(before.CellIndex(x, y))] & kPlotFree))
                    freed.insert({x, y});
        EXPECT_EQ(freed, mirror ? Block(site, 4, 6) : Block(site, 6, 4));
    }
}

} // namespace
