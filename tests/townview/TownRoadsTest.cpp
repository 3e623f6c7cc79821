// The three roads of every generated town map, on the game's own data: each comes in from the
// map's edge through a gate of every wall ring to the market square, and numbers its gates; an
// army finds its road from the gate it attacks and pitches its camp at the road's outer end.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "fleet/Siege.h"
#include "support/SiegeTestSupport.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/World.h"

namespace {

struct Gate {
    uint32_t entry;
    int32_t col, row; // map cell of the gate's entry
    uint8_t type;
};

class TownRoadsTest : public SiegedTownTest {
protected:
    void SetUp() override { SetUpSiegedTown(11); }

    // The gates of the town's wall as it stands.
    std::vector<Gate> Gates() const {
        const CTown& t = g_World.towns[0];
        const uint8_t marker = static_cast<uint8_t>(255 - t.GetExpansionStage());
        std::vector<Gate> out;
        for (uint32_t i = 0; i < t.buildingCount; ++i) {
            const BuildingEntry& b = t.buildings[i];
            if ((b.type == 55 || b.type == 56) && b.owner == marker)
                out.push_back(Gate{i, b.x + view->GetOriginCol(), b.y + view->GetOriginRow(), b.type});
        }
        return out;
    }

    // The next wall ring built whole by the game, as a council orders it piece by piece from a
    // kontor's materials; the view shown again on it.
    void BuildRing(uint32_t stage) {
        CTown& t = g_World.towns[0];
        t.treasury = 100000000;
        if (g_World.merchantCount == 0) g_World.AddMerchant(0, 0, 0, 0);
        t.lordMayor = 0;
        ASSERT_NE(g_World.GetOrCreateKontor(0, 0, true), nullptr);
        ASSERT_TRUE(t.PlanWallStage(stage));
        for (uint32_t n = 0; n < 2 * t.buildingCount && t.wallPlanHead < t.buildingCount; ++n) {
            for (uint32_t m = 0; m < kConstructionMaterials; ++m)
                t.goods.stock[kMaterialGoods[m]] = 1000000;
            t.OrderNextWallPiece(0, n % 2 == 1);
        }
        ASSERT_GE(t.wallPlanHead, t.buildingCount) << "every piece ordered";
        ASSERT_EQ(t.GetExpansionStage(), stage);
        // Pieces under construction stand as the finished ring does.
        for (uint32_t i = 0; i < t.buildingCount; ++i)
            if (t.buildings[i].type >= 50 && t.buildings[i].type <= 56) t.buildings[i].work = 0;
        CloseView();
        ASSERT_NO_FATAL_FAILURE(OpenView(800));
        view->CDrawable::SetVisible(true);
        view->EnterTown(0, true, false, true, false);
    }

    // The road's middle line and the engines' track (the middle 11 pixels lower) run over
    // ground one walks on from the map's edge to the market square.
    void ExpectRoadPassable(size_t k) const {
        const auto& one = view->NodeList(1);
        const auto& two = view->NodeList(2);
        const size_t count = one[k].size();
        int32_t c, r;
        for (bool track : {false, true})
            for (size_t i = 0; i + 1 < count; ++i) {
                const auto& a1 = one[k][i];
                const auto& a2 = two[k][count - 1 - i];
                const auto& b1 = one[k][i + 1];
                const auto& b2 = two[k][count - 2 - i];
                const int32_t lower = track ? 22 : 0;
                const int32_t ax = (a1[0] + a2[0]) / 2, ay = (a1[1] + a2[1] + lower) / 2;
                const int32_t bx = (b1[0] + b2[0]) / 2, by = (b1[1] + b2[1] + lower) / 2;
                for (int32_t s = 0; s <= 16; ++s) {
                    const int32_t x = ax + (bx - ax) * s / 16, y = ay + (by - ay) * s / 16;
                    ASSERT_TRUE(view->ScreenToTile(x, y, c, r));
                    EXPECT_TRUE(Passable(c, r))
                        << (track ? "track" : "middle") << " point " << i << "+" << s << "/16 on " << c << ","
                        << r << ": ground " << int(view->GroundKind(c, r)) << ", built "
                        << int(view->UpperKind(c, r));
                }
            }
    }

    static int32_t Iso(int32_t c1, int32_t r1, int32_t c2, int32_t r2) {
        return (r1 - r2) * (r1 - r2) + 4 * (c1 - c2) * (c1 - c2);
    }

    // The first road of list 1 one of whose points lies at a cell within `limit` (rows and double
    // columns squared) of the cell, or -1.
    int32_t FirstRoadNear(int32_t col, int32_t row, int32_t limit) const {
        const auto& roads = view->NodeList(1);
        for (size_t i = 0; i < roads.size() && i < 3; ++i)
            for (const auto& p : roads[i]) {
                int32_t c, r;
                view->ScreenToTile(p[0], p[1], c, r);
                if (Iso(c, r, col, row) < limit) return static_cast<int32_t>(i);
            }
        return -1;
    }

    // A figure may stand on the cell: ground one walks on, nothing built there but the gates
    // (and the small things one passes).
    bool Passable(int32_t c, int32_t r) const {
        const uint8_t g = view->GroundKind(c, r), u = view->UpperKind(c, r);
        return (g == 16 || g == 23 || g == 24 || g == 40) && (u == 0 || u == 47 || u == 48 || u == 49);
    }
};

// Each road: its two edge lines of one point count, the first point at the map's edge (on a
// cell the army's records can hold), and its middle line and the engines' track (the middle 11
// pixels lower) running over ground one walks on, never over water or a house, all the way
// from the edge to the market square.
TEST_F(TownRoadsTest, InEveryTownThreeRoadsRunFromTheMapsEdgeOverOpenGroundToTheMarket) {
    for (uint32_t n = 0; n < 20; ++n) {
        SCOPED_TRACE("town map " + std::to_string(n));
        ASSERT_NO_FATAL_FAILURE(ShowTownOfMap(n));
        const auto& one = view->NodeList(1);
        const auto& two = view->NodeList(2);
        ASSERT_EQ(one.size(), 3u);
        ASSERT_EQ(two.size(), 3u);
        const int32_t cols = view->GetCols(), rows = view->GetRows();
        const int32_t ox = view->GetOriginCol(), oy = view->GetOriginRow();
        std::set<std::array<int32_t, 2>> ends;
        for (size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE("road " + std::to_string(k));
            const size_t count = one[k].size();
            ASSERT_GE(count, 2u);
            ASSERT_EQ(two[k].size(), count);
            int32_t c, r;
            EXPECT_TRUE(view->ScreenToTile(one[k][0][0], one[k][0][1], c, r));
            EXPECT_TRUE(c <= 1 || r <= 2 || c >= cols - 2 || r >= rows - 3) << "starts at " << c << "," << r;
            EXPECT_TRUE(c >= ox && r >= oy) << "the camp's cell " << c << "," << r;
            ends.insert({c, r});
            ExpectRoadPassable(k);
        }
        EXPECT_EQ(ends.size(), 3u) << "three roads from three places";
    }
}

// Every ring of every town has three gates, one on each road: the road that passes a gate
// first (the gate figure's own rule) is the one nearest it, each gate of a ring has its own,
// and the army attacking a gate finds that road from its assault point and camps at its end.
TEST_F(TownRoadsTest, InEveryTownEachRingsThreeGatesStandOnTheThreeRoadsThatNumberThem) {
    for (uint32_t n = 0; n < 20; ++n) {
        SCOPED_TRACE("town map " + std::to_string(n));
        ASSERT_NO_FATAL_FAILURE(ShowTownOfMap(n));
        for (uint32_t stage = 0; stage < 3; ++stage) {
            SCOPED_TRACE("ring " + std::to_string(stage));
            if (stage > 0) {
                ASSERT_NO_FATAL_FAILURE(BuildRing(stage));
                for (size_t k = 0; k < 3; ++k)
                    ExpectRoadPassable(k);
            }
            const std::vector<Gate> gates = Gates();
            ASSERT_EQ(gates.size(), 3u);
            CFuerst& s = PlaceArmy();
            std::set<int32_t> numbers;
            for (const Gate& g : gates) {
                // The gate figure stands a column along the wall and two rows up from the entry.
                const int32_t fc = g.col + (g.type == 55 ? 1 : -1), fr = g.row - 2;
                const int32_t number = FirstRoadNear(fc, fr, 26);
                EXPECT_GE(number, 0) << "no road passes the gate at " << g.col << "," << g.row;
                EXPECT_EQ(FirstRoadNear(g.col, g.row, 26), number) << "the entry's cell tells the same";
                numbers.insert(number);
                // The army before this gate: its road passes its assault point.
                s.gates[0] = g.entry;
                s.gates[1] = s.gates[2] = SIEGE_NO_GATE;
                s.chosenGate = 0;
                s.ComputeGatePositions();
                const int32_t ac = s.assaultCol + view->GetOriginCol(),
                              ar = s.assaultRow + view->GetOriginRow();
                EXPECT_EQ(FirstRoadNear(ac, ar, 16), number) << "assault point " << ac << "," << ar;
            }
            EXPECT_EQ(numbers, (std::set<int32_t>{0, 1, 2}));
        }
    }
}

// Near each road's outer end lie camp sites on open land, off the town's ground, where the
// army before that road's gate pitches its tents and the guards of the other roads stand.
TEST_F(TownRoadsTest, InEveryTownCampSitesLieOnOpenLandNearEachRoadsOuterEnd) {
    for (uint32_t n = 0; n < 20; ++n) {
        SCOPED_TRACE("town map " + std::to_string(n));
        ASSERT_NO_FATAL_FAILURE(ShowTownOfMap(n));
        const CTown& t = g_World.towns[0];
        const auto sites = view->CampSites();
        const int32_t ox = view->GetOriginCol(), oy = view->GetOriginRow();
        for (size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE("road " + std::to_string(k));
            int32_t ec, er;
            view->ScreenToTile(view->NodeList(1)[k][0][0], view->NodeList(1)[k][0][1], ec, er);
            uint32_t near = 0;
            for (const auto& p : sites) {
                int32_t c, r;
                view->ScreenToTile(p[0], p[1], c, r);
                if (Iso(c, r, ec, er) >= 1225) continue;
                ++near;
                EXPECT_EQ(view->GroundKind(c, r), 40) << c << "," << r;
                EXPECT_EQ(view->UpperKind(c, r), 0) << c << "," << r;
                const bool inPlan =
                    c >= ox && r >= oy && c - ox < t.plotMap.width && r - oy < t.plotMap.height;
                if (inPlan) {
                    const uint8_t cell =
                        t.plotMap.cells[static_cast<size_t>(t.plotMap.CellIndex(c - ox, r - oy))];
                    EXPECT_EQ(cell & 0xA0, 0) << "on the town's ground at " << c << "," << r;
                }
            }
            EXPECT_GE(near, 3u);
        }
    }
}

} // namespace
