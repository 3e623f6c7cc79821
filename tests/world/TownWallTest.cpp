/*
 * Follows a town wall from the plot map to the finished defences. Path cells and a stage start are
 * drawn on the grid, TraceWallStage turns them into pieces, PlanWallStage links those into the
 * wall plan, and ordering moves them one at a time into the construction queue. When the last
 * piece of stage 1 is ordered, the first wall comes down and, under a Lord Mayor from the council,
 * the merchant is billed. The fixtures add drawing helpers to the construction world, and a
 * separate group of tests traces the shipped town plans. Chains are linked by entry index and end
 * with 0xFFFF.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "commands/ByteStream.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/ScheduledEvent.h"
#include "support/SimulationBytes.h"
#include "world/ConstructionSupport.h"
#include "world/PlotGeometry.h"
#include "world/PriceTable.h"
#include "world/WorldTestSupport.h"

// Found by argument lookup from the test macros, which compare and print pieces.
static bool operator==(const WallPiece& a, const WallPiece& b) {
    return a.x == b.x && a.y == b.y && a.kind == b.kind && a.variant == b.variant;
}
// The casts make the coordinates print as numbers; a byte-sized field would otherwise go to the
// stream as a character.
static std::ostream& operator<<(std::ostream& os, const WallPiece& p) {
    return os << "(" << int(p.x) << "," << int(p.y) << " kind " << int(p.kind) << " variant "
              << int(p.variant) << ")";
}

namespace {

struct CellValue {
    uint8_t x;
    uint8_t y;
    uint8_t value;
};

// Only the first count entries of the list are valid, so the rest of its storage must stay out of
// a comparison.
std::vector<WallPiece> Pieces(const WallPieceList& list) {
    return std::vector<WallPiece>(list.pieces.begin(), list.pieces.begin() + list.count);
}

// The cell code of a wall path. In the drawings below 7, 8 and 9 are gate sites on such a path.
constexpr uint8_t kPath = 10;

class TownWallTest : public ConstructionWorld {
protected:
    void SetUp() override {
        ConstructionWorld::SetUp();
        CTown& t = T();
        // Enough money that an order fails for lack of funds only where a test lowers the treasury
        // itself.
        t.treasury = 10000000;
        // Merchant 1 holds the office himself, so no contribution is asked for; the council tests
        // change this.
        t.lordMayor = 1;
        // Later stages are still to come, so the expansion stage reads from the planned ones.
        t.plotMap.wallStageStart[2] = {5, 5};
        t.plotMap.wallStageStart[3] = {5, 5};
        // Materials for twenty gates, so several orders in a row do not run the town dry.
        GiveMaterials(t.goods, 55, 20);
    }
    static void Draw(const std::vector<CellValue>& cells) {
        for (const CellValue& c : cells)
            Cell(c.x, c.y) = c.value;
    }
    // Stage 0 runs up-right: a piece, a gate, and two pieces beyond it.
    static void DrawGatePath(uint32_t stage) {
        // One step up-right is x + 1, y - 2. The gate at (11, 38) takes three steps, so the path
        // goes on at (14, 32), and the cells (12, 36) and (13, 34) stay undrawn. The trace gives
        // four pieces, one of them a gate.
        Draw({{10, 40, kPath}, {11, 38, 7}, {14, 32, kPath}, {15, 30, kPath}});
        T().plotMap.wallStageStart[stage] = {10, 40};
    }
    // Puts a finished defence straight into the chain, without plan, queue or ground cells, and
    // leaves defenceStrength alone. The marker goes into the owner field, where 255 stands for the
    // old wall and 254 for the new one. Entries are linked at the head, so the last one added
    // comes first.
    static uint16_t Defence(uint8_t type, uint8_t marker, uint8_t x, uint8_t y) {
        CTown& t = T();
        const uint16_t e = t.AllocBuildingEntry();
        t.buildings[e] = BuildingEntry{x, y, marker, type, t.defencesHead, 0, 32};
        t.defencesHead = e;
        return e;
    }
    // Drops the two top bits, which carry marks, and leaves the cell code: 0x85 reads as 5.
    static uint8_t Code(uint32_t x, uint32_t y) { return Cell(x, y) & 0x3F; }
};

// The variant of an end piece tells which end of the line it is, not the walking direction: the
// lower left end is 161 and the upper right end 33, whether the path runs up or down. On the other
// axis the ends are 225 at the upper left and 97 at the lower right. A gate is anchored at the
// lowest of its three cells. Walking up, that is the site itself; walking down, it lies two steps
// further, so the site (9, 42) gives a gate at (7, 46).
TEST_F(TownWallTest, TraceTurnsThePathIntoShapedPiecesAndGates) {
    const struct {
        const char* name;
        std::vector<CellValue> cells;
        std::vector<WallPiece> pieces;
        uint32_t gates;
    } cases[] = {
        {"straight up-right",
         {{10, 40, kPath}, {11, 38, kPath}, {12, 36, kPath}},
         {{10, 40, 54, 161}, {11, 38, 54, 32}, {12, 36, 54, 33}},
         0},
        {"corner up-right then up-left",
         {{10, 40, kPath}, {11, 38, kPath}, {10, 36, kPath}},
         {{10, 40, 54, 161}, {11, 38, 54, 64}, {10, 36, 54, 225}},
         0},
        {"corner down-right then down-left",
         {{10, 40, kPath}, {11, 42, kPath}, {10, 44, kPath}},
         {{10, 40, 54, 225}, {11, 42, 54, 64}, {10, 44, 54, 161}},
         0},
        {"gate met going up-right",
         {{10, 40, kPath}, {11, 38, 7}, {14, 32, kPath}, {15, 30, kPath}},
         {{10, 40, 54, 161}, {11, 38, 55, 32}, {14, 32, 54, 32}, {15, 30, 54, 33}},
         1},
        {"gate met going up-left",
         {{20, 40, kPath}, {19, 38, 8}, {16, 32, kPath}},
         {{20, 40, 54, 97}, {19, 38, 56, 224}, {16, 32, 54, 225}},
         1},
        {"gate met going down-left",
         {{10, 40, kPath}, {9, 42, 9}, {6, 48, kPath}},
         {{10, 40, 54, 33}, {7, 46, 55, 32}, {6, 48, 54, 161}},
         1},
        {"gate met going down-right",
         {{10, 40, kPath}, {11, 42, 9}, {14, 48, kPath}},
         {{10, 40, 54, 225}, {13, 46, 56, 224}, {14, 48, 54, 97}},
         1},
        {"lone start", {{10, 40, kPath}}, {{10, 40, 54, 32}}, 0},
    };
    for (const auto& c : cases) {
        CPlotMap& map = T().plotMap;
        // Clears the path of the case before, which the new trace could otherwise run into.
        map.cells.assign(map.cells.size(), kOpenGround);
        Draw(c.cells);
        map.wallStageStart[1] = {c.cells[0].x, c.cells[0].y};
        const std::vector<uint8_t> before = map.cells;
        WallPieceList list;
        map.TraceWallStage(1, list);
        EXPECT_EQ(Pieces(list), c.pieces) << c.name;
        EXPECT_EQ(list.gateCount, c.gates) << c.name;
        EXPECT_EQ(map.cells, before) << c.name << ": a path of wall cells leaves no marks";
    }
}

// Each trace starts by emptying the list it is given, so even a start that leads nowhere must
// leave a count of 0. That holds for a start outside the grid, one on open ground and a stage
// number past the last start.
TEST_F(TownWallTest, TraceOfAnAbsentStartIsEmptyAndAClosedPathEnds) {
    CPlotMap& map = T().plotMap;
    WallPieceList list;
    list.Allocate(4);
    // An old piece in the list, so that the count of 0 below is the work of the trace.
    list.Add(1, 1, 54, 0);
    map.wallStageStart[0] = {255, 255};
    map.TraceWallStage(0, list);
    EXPECT_EQ(list.count, 0u);
    map.wallStageStart[0] = {10, 40}; // open ground, no wall path
    map.TraceWallStage(0, list);
    EXPECT_EQ(list.count, 0u);
    map.TraceWallStage(4, list);
    EXPECT_EQ(list.count, 0u);

    // A ring of four path cells runs round until the list is full.
    Draw({{10, 40, kPath}, {11, 38, kPath}, {10, 36, kPath}, {9, 38, kPath}});
    // The trace does not use up path cells, so only the limit of 4 x kSize pieces ends it. With
    // four cells in the ring, each one is listed kSize times.
    map.TraceWallStage(0, list);
    EXPECT_EQ(list.count, 2u * (kSize + kSize));
    EXPECT_EQ(list.gateCount, 0u);
}

// Three steps beyond the gate the trace expects the path at (14, 32). Here the ground is open
// there, yet a closing piece is still added, and that cell and the one before it are overwritten
// with 0xFF. When the path does continue, as in the table above, the cells stay as they were.
TEST_F(TownWallTest, TraceResumingOffThePathMarksTheCells) {
    Draw({{10, 40, kPath}, {11, 38, 7}});
    CPlotMap& map = T().plotMap;
    map.wallStageStart[0] = {10, 40};
    WallPieceList list;
    map.TraceWallStage(0, list);
    EXPECT_EQ(Pieces(list), (std::vector<WallPiece>{{10, 40, 54, 161}, {11, 38, 55, 32}, {14, 32, 54, 33}}));
    EXPECT_EQ(Cell(14, 32), 0xBF | 0x40) << "where the path resumes";
    EXPECT_EQ(Cell(13, 34), 0xBF | 0x40) << "the cell before it";
}

CPlotMap LoadShippedPlan(unsigned n) {
    char path[512];
    // The number is padded to two digits, so plan 8 is read from stadtplatz08.tow.
    std::snprintf(path, sizeof path, "%s/iso/towns/stadtplatz%.2u.tow", KORVADINE_DATA_DIR, n);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. A file that cannot be opened gives an empty vector.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CPlotMap map;
    ByteReader reader(bytes.data(), bytes.size());
    // This function returns a value, so it cannot use an ASSERT macro, which needs a void
    // function. Callers check HasGrid before they go on.
    EXPECT_TRUE(map.Load(reader, 133)) << path;
    return map;
}

TEST(TownWallPlansTest, ShippedPlansTraceEveryStageFromWaterToWater) {
    // Luebeck's and Kolberg's seas lie north-west of them; Hamburg's and Malmoe's plans are
    // mirrored across the screen, their water beyond the other axis.
    const struct {
        unsigned plan;
        bool mirrored;
    } plans[] = {{0, false}, {8, false}, {1, true}, {19, true}};
    for (const auto& [n, mirrored] : plans) {
        CPlotMap map = LoadShippedPlan(n);
        ASSERT_TRUE(map.HasGrid()) << n;
        const struct {
            uint32_t stage;
            uint32_t pieces;
        } stages[] = {{0, 38}, {1, 48}, {2, 64}};
        // The number of pieces grows with each stage, but each stage has three gates.
        for (const auto& s : stages) {
            WallPieceList list;
            map.TraceWallStage(s.stage, list);
            ASSERT_EQ(list.count, s.pieces) << "plan " << n << " stage " << s.stage;
            EXPECT_EQ(list.gateCount, 3u);
            // The path leaves the water going down-right and comes back to it going up-left; on
            // a mirrored plan down-left and up-right.
            const uint8_t ends = mirrored ? 33 : 225;
            EXPECT_EQ(list.pieces[0].variant, ends) << "plan " << n;
            EXPECT_EQ(list.pieces[list.count - 1].variant, ends) << "plan " << n;
            // A gate on each road: down the left line (its site met walking down, four cells
            // above the gate), across the landward line, up the right line. The mirror turns
            // each line's axis, and the first gate's site lies four cells up-right of it.
            const uint8_t gateSites[2][3] = {{9, 7, 8}, {9, 8, 7}};
            // Kinds 55 and 56 are gates on the two axes, so mirroring a plan swaps them.
            const uint8_t gateKinds[2][3] = {{56, 55, 56}, {55, 56, 55}};
            uint32_t gate = 0;
            for (uint32_t i = 0; i < list.count; ++i) {
                const WallPiece& p = list.pieces[i];
                // Wall pieces must stand on a bare path cell. The whole byte is compared here, so
                // a mark in the top bits would fail the check.
                if (p.kind == 54) {
                    EXPECT_EQ(map.cells[static_cast<size_t>(map.CellIndex(p.x, p.y))], 10)
                        << "plan " << n << " piece " << i;
                    continue;
                }
                // Keeps the index inside the tables of three when a trace yields more gates than
                // expected.
                ASSERT_LT(gate, 3u);
                EXPECT_EQ(p.kind, gateKinds[mirrored][gate]) << "plan " << n << " gate " << gate;
                // Only the first gate is met walking down, so only there the site has to be found
                // by going back up the line. The other two gates stand on their sites.
                const PlotCell site = gate != 0  ? PlotCell{p.x, p.y}
                                      : mirrored ? PlotStep(p.x, p.y, 4, 0)
                                                 : PlotStep(p.x, p.y, 0, 4);
                EXPECT_EQ(map.cells[static_cast<size_t>(map.CellIndex(site.x, site.y))],
                          gateSites[mirrored][gate])
                    << "plan " << n << " gate " << gate;
                ++gate;
            }
        }
    }
}

// Checks what the town code needs from each of the 20 plans: three usable stages with three gates
// each, a mine site inside the grid, a landing cell on the open square and plots for three house
// types.
TEST(TownWallPlansTest, EveryShippedPlanHasItsStagesAWellAMineAndHousePlots) {
    for (unsigned n = 0; n < 20; ++n) {
        // Adds the plan number to each failure message in this round of the loop.
        SCOPED_TRACE(n);
        CPlotMap map = LoadShippedPlan(n);
        ASSERT_TRUE(map.HasGrid());
        for (uint32_t stage = 0; stage < 3; ++stage) {
            EXPECT_TRUE(map.IsWallStageStartInside(stage)) << stage;
            WallPieceList list;
            map.TraceWallStage(stage, list);
            EXPECT_GT(list.count, 0u) << stage;
            EXPECT_EQ(list.gateCount, 3u) << stage;
        }
        // The plans have stages 0 to 2 only. The fixture above gives stage 3 a start of its own
        // for its tests.
        EXPECT_FALSE(map.IsWallStageStartInside(3));
        uint32_t x = 0, y = 0, variant = 0;
        map.FindMineSite(x, y, variant);
        EXPECT_TRUE(map.IsInGrid(static_cast<int32_t>(x), static_cast<int32_t>(y)));
        // A well lands on the open square: a cell with open-square neighbours on a diagonal.
        x = map.marketSquare.x;
        y = map.marketSquare.y + 3;
        map.FindLandingCell(x, y);
        EXPECT_EQ(
            map.cells[static_cast<size_t>(map.CellIndex(static_cast<int32_t>(x), static_cast<int32_t>(y)))],
            132);
        // The position is set back for each type, so every search starts from the market square
        // and not from the plot found before.
        for (uint32_t type : {21u, 24u, 27u}) {
            x = map.marketSquare.x;
            y = map.marketSquare.y;
            EXPECT_TRUE(map.FindPlot(x, y, type, 32, 1)) << type;
        }
    }
}

// Type 0 stands for the next wall stage and not for a building. The call traces stage 0, links its
// four pieces into the plan and moves the start of the stage off the grid, which is how a used
// stage is recognised.
TEST_F(TownWallTest, PlanningAStagePushesItsPiecesAndUsesTheStage) {
    CTown& t = T();
    DrawGatePath(0);
    t.plotMap.wallStageStart[1] = {40, 40};
    Draw({{40, 40, kPath}});
    const std::vector<uint8_t> cells = t.plotMap.cells;
    EXPECT_EQ(t.GetExpansionStage(), 255);

    EXPECT_TRUE(t.PlaceBuildingOnFreePlot(0));
    // Each traced piece is pushed at the head, so the plan reads from the far end of the path back
    // to its start. The pieces are later ordered in that sequence.
    const std::vector<uint16_t> plan = Chain(t.wallPlanHead);
    ASSERT_EQ(plan.size(), 4u);
    // The plan runs against the path: its head is the last piece traced.
    const WallPiece expected[4] = {{15, 30, 54, 33}, {14, 32, 54, 32}, {11, 38, 55, 32}, {10, 40, 54, 161}};
    for (size_t i = 0; i < plan.size(); ++i) {
        const BuildingEntry& e = t.buildings[plan[i]];
        EXPECT_EQ((WallPiece{e.x, e.y, e.type, e.variant}), expected[i]);
        EXPECT_EQ(e.owner, 255);
        EXPECT_EQ(e.work, kBuildingTypes[e.type].work);
    }
    EXPECT_FALSE(t.plotMap.IsWallStageStartInside(0));
    EXPECT_EQ(t.plotMap.cells, cells) << "planned pieces leave the ground as it is";
    EXPECT_EQ(t.GetExpansionStage(), 0);

    // One stage at a time.
    EXPECT_FALSE(t.PlanWallStage(1));
    EXPECT_TRUE(t.plotMap.IsWallStageStartInside(1));
}

// A stage whose start lies on open ground counts as planned, with no pieces. Its start is used up
// all the same, so the second call finds nothing to plan and returns false.
TEST_F(TownWallTest, PlanningAStageWithoutAPathOnlyUsesTheStage) {
    CTown& t = T();
    t.plotMap.wallStageStart[1] = {20, 20}; // open ground
    EXPECT_TRUE(t.PlanWallStage(1));
    EXPECT_EQ(t.wallPlanHead, 0xFFFF);
    EXPECT_FALSE(t.plotMap.IsWallStageStartInside(1));
    EXPECT_FALSE(t.PlanWallStage(1)) << "a used stage is not planned again";
}

// Placing the armoury, type 33, in a town that has its weaponsmith plans stage 0 as a side effect,
// with no separate call.
TEST_F(TownWallTest, TheArmouryPlansTheFirstStage) {
    CTown& t = T();
    DrawGatePath(0);
    t.buildingFlags |= TB_WEAPONSMITH;
    // The cell must carry the code of the armoury site, or the building could not be placed here.
    Cell(30, 20) = 0x80 | 20; // armoury site
    GiveMaterials(t.goods, 33);
    ASSERT_EQ(t.PlaceBuilding(255, 30, 20, 33, 32), 1);
    EXPECT_EQ(Chain(t.wallPlanHead).size(), 4u);
    EXPECT_FALSE(t.plotMap.IsWallStageStartInside(0));
}

// An order that cannot be carried out must leave the whole simulation as it was, not just the
// town. Each case breaks one condition, and the values it may change are put back afterwards, so
// the cases do not affect each other.
TEST_F(TownWallTest, RefusedOrdersChangeNothing) {
    CTown& t = T();
    DrawGatePath(1);
    ASSERT_TRUE(t.PlanWallStage(1));
    // Only the gate is left after the three wall pieces.
    for (int i = 0; i < 3; ++i)
        t.StartQueuedConstruction(1, 0);
    // An order without the gate flag passes over the gate. The plan began as wall, wall, gate,
    // wall, and three such orders leave the gate alone in it.
    ASSERT_EQ(Chain(t.wallPlanHead).size(), 1u);
    const struct {
        const char* name;
        uint32_t merchant;
        bool gate;
        void (*prepare)(CTown&);
    } cases[] = {
        {"only gates left", 1, false, [](CTown&) {}},
        {"no such merchant", 3, true, [](CTown&) {}},
        {"no kontor in the town", 0, true, [](CTown&) {}},
        {"besieged", 1, true, [](CTown& town) { town.flags |= TOWN_BESIEGED_LAND; }},
        {"empty treasury", 1, true, [](CTown& town) { town.treasury = 100; }},
        {"no bricks to buy", 1, true, [](CTown& town) { town.goods.stock[GOOD_BRICKS] = 0; }},
    };
    for (const auto& c : cases) {
        const uint32_t flags = t.flags;
        const int32_t treasury = t.treasury;
        const int32_t bricks = t.goods.stock[GOOD_BRICKS];
        c.prepare(t);
        // Taken after prepare, so the change made by the case itself does not count as a
        // difference.
        const std::vector<uint8_t> before = SimulationBytes();
        t.OrderNextWallPiece(c.merchant, c.gate);
        EXPECT_EQ(SimulationBytes(), before) << c.name;
        t.flags = flags;
        t.treasury = treasury;
        t.goods.stock[GOOD_BRICKS] = bricks;
    }
    // With nothing in the way the gate goes.
    t.OrderNextWallPiece(1, true);
    EXPECT_EQ(t.wallPlanHead, 0xFFFF);
}

// A wall piece needs ten loads of bricks and one of timber. The kontor holds four loads of bricks,
// which are used first and paid for at the base price; the other six and the timber come from the
// town's stock. The town pays the full cost from its treasury.
TEST_F(TownWallTest, OrderingAPieceTakesKontorMaterialsAndTownMoney) {
    CTown& t = T();
    DrawGatePath(1);
    ASSERT_TRUE(t.PlanWallStage(1));
    const uint16_t head = t.wallPlanHead;
    // An order already waiting, to show that the new piece joins the queue at its end.
    const uint16_t queued = Queue(54, 254, 25);
    K().goods.stock[GOOD_BRICKS] = 4 * kLoadUnits;
    CMerchant& m = g_World.merchants[1];
    const int32_t cash = m.cash, sales = m.totalSales, treasury = t.treasury;
    const int32_t bricks = t.goods.stock[GOOD_BRICKS], timber = t.goods.stock[GOOD_TIMBER];
    ConstructionQuote q;
    q.type = 54;
    q.merchant = 1;
    // The quote is taken before the order, because the order uses up the bricks on which have[0]
    // depends.
    ASSERT_TRUE(t.QuoteConstruction(q));
    EXPECT_EQ(q.have[0], 4);

    t.StartQueuedConstruction(1, 0);
    EXPECT_EQ(Chain(t.constructionQueueHead), (std::vector<uint16_t>{queued, head}));
    EXPECT_EQ(Chain(t.wallPlanHead).size(), 3u);
    // Calculated in float and then cut to a whole number, so the expected value is rounded the
    // same way as the booking.
    const int32_t given = static_cast<int32_t>(4.0f * kLoadUnits * GetBasePrice(GOOD_BRICKS));
    EXPECT_EQ(K().goods.stock[GOOD_BRICKS], 0);
    EXPECT_EQ(m.cash, cash + given);
    EXPECT_EQ(m.totalSales, sales + given);
    EXPECT_EQ(t.treasury, treasury - q.totalCost);
    EXPECT_EQ(t.thisMonth[6], q.totalCost);
    EXPECT_EQ(t.goods.stock[GOOD_BRICKS], bricks - 6 * kLoadUnits);
    EXPECT_EQ(t.goods.stock[GOOD_TIMBER], timber - kLoadUnits);
    // The piece stands on its 2 x 2 block.
    for (const auto& c : std::vector<std::pair<int, int>>{{15, 30}, {14, 29}, {15, 29}, {15, 28}})
        EXPECT_EQ(Code(c.first, c.second), 5) << c.first << "," << c.second;
    EXPECT_EQ(Code(14, 32), kPath) << "the next piece is not built yet";
}

// The gate is third in the plan, yet an order with the gate flag picks it out. It covers the
// blocks anchored at (11, 38), (12, 36) and (13, 34); the last two cells in the list below belong
// to the third block.
TEST_F(TownWallTest, AGateTakesThreeBlocksAlongItsLine) {
    CTown& t = T();
    DrawGatePath(1);
    ASSERT_TRUE(t.PlanWallStage(1));
    t.OrderNextWallPiece(1, true);
    const std::vector<uint16_t> queue = Chain(t.constructionQueueHead);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(t.buildings[queue[0]].type, 55);
    for (const auto& c : std::vector<std::pair<int, int>>{{11, 38}, {12, 36}, {13, 34}, {12, 33}, {13, 32}})
        EXPECT_EQ(Code(c.first, c.second), 5) << c.first << "," << c.second;
    EXPECT_EQ(Code(10, 40), kPath);
}

// Ordering the last planned piece of stage 1 completes the stage. What carries 255 and belongs to
// the wall goes, standing or still queued, while the 254 entries of the new wall stay. The bombard
// also carries 255 but is no part of the wall, so it remains.
TEST_F(TownWallTest, CompletingStageOneTakesDownTheFirstWall) {
    CTown& t = T();
    const uint16_t bombard = Defence(48, 255, 50, 50);
    Defence(54, 255, 40, 10);
    Defence(55, 255, 44, 10);
    Defence(50, 255, 48, 10);
    // The new gate stands at (30, 10), where the second of the two queued gate works below has its
    // place.
    const uint16_t newGate = Defence(56, 254, 30, 10);
    const uint16_t newPiece = Defence(54, 254, 34, 10);
    // A piece of the old wall that is still being built is dropped from the queue as well.
    Queue(54, 255, 25, 40, 14);
    Queue(52, 254, 10, 44, 10);                        // its gate comes down
    const uint16_t shoot = Queue(53, 254, 10, 30, 10); // its gate stays
    // A path of a single cell gives a plan of one piece, so one order is enough to empty it.
    t.plotMap.wallStageStart[1] = {10, 40};
    Draw({{10, 40, kPath}});
    ASSERT_TRUE(t.PlanWallStage(1));
    const uint16_t last = t.wallPlanHead;

    t.OrderNextWallPiece(1, false);
    // The surviving entries keep their order, the last one added first.
    EXPECT_EQ(Chain(t.defencesHead), (std::vector<uint16_t>{newPiece, newGate, bombard}));
    EXPECT_EQ(Chain(t.constructionQueueHead), (std::vector<uint16_t>{shoot, last}));
    EXPECT_TRUE(t.buildingFlags & TB_WALL_STAGE_DONE);
    EXPECT_EQ(t.GetExpansionStage(), 1);
    // The strength is counted afresh here and not added to the old value: 1 for the wall piece and
    // 3 for the gate. The piece just ordered is still in the queue and does not count yet.
    EXPECT_EQ(t.defenceStrength, 4) << "one wall piece and one gate of the new wall";
    // The old gate's ground becomes a road through the old line again.
    EXPECT_TRUE(Cell(44, 10) & 0x20);
    // One step up-right from the anchor of the old gate at (44, 10), so on the line it blocked.
    EXPECT_EQ(Code(45, 8), 3);
    EXPECT_EQ(CountLetters(BRIEFSINN_STADTMAUER_ZAHLEN), 0u) << "a merchant Lord Mayor asks nothing";
}

// Completes a one-piece stage 1 in a town whose Lord Mayor is council member 1; merchant 1's
// kontor holds a grain farm, a sawmill and 1 + `extraHouses` merchant's houses.
class TownWallCouncilTest : public TownWallTest {
protected:
    // Sets up the property of merchant 1, completes stage 1 and checks the bookings, the letter
    // and the debt. The parameter sum is in hundreds: 140 means a contribution of 14000. The
    // letter carries the sum in hundreds, the bookings and the debt the full amount.
    void Run(uint16_t aiKind, uint32_t wallPieces, uint32_t extraHouses, int32_t sum) {
        CTown& t = T();
        t.lordMayor = 254;
        t.councilFirstNames[1] = 17;
        t.councilFamilyNames[1] = 23;
        CMerchant& m = g_World.merchants[1];
        m.aiKind = aiKind;
        m.firstName = 5;
        m.familyName = 6;
        // Each new business takes the old head of the kontor's chain as its next, so businesses
        // that were there before stay linked.
        for (uint8_t type : {9, 11}) {
            const uint16_t e = t.AllocBuildingEntry();
            t.buildings[e] = BuildingEntry{1, 1, 1, type, K().firstBusiness, 0, 255};
            K().firstBusiness = e;
        }
        // The bound is inclusive, so there is always one house; extraHouses of 6 gives seven.
        for (uint32_t i = 0; i <= extraHouses; ++i) {
            const uint16_t e = t.AllocBuildingEntry();
            t.buildings[e] = BuildingEntry{2, 2, 1, 21, K().firstHouse, 0, 32};
            K().firstHouse = e;
        }
        // These pieces carry 254 and so survive the completion of the stage. Each adds 1 to the
        // strength that caps the contribution.
        for (uint32_t i = 0; i < wallPieces; ++i)
            Defence(54, 254, static_cast<uint8_t>(40 + i), 10);
        t.plotMap.wallStageStart[1] = {10, 40};
        Draw({{10, 40, kPath}});
        ASSERT_TRUE(t.PlanWallStage(1));
        const int32_t misc = m.totalMiscExpenses;
        const int32_t income = t.thisMonth[2];
        // Other debts may already be in the event queue, so the test compares counts and then
        // looks for its own entry.
        const size_t debtsBefore = Debts().size();
        // Deliberately not a multiple of 256. The debt stores the tick rounded down, 25600 for
        // 25637, while its due time counts from the exact tick.
        g_World.tick = 256 * 100 + 37;

        t.OrderNextWallPiece(1, false);
        // The strength never falls below 1, even with no wall piece standing; otherwise the cap
        // would be 0.
        EXPECT_EQ(t.defenceStrength, wallPieces == 0 ? 1 : wallPieces);
        const int32_t amount = sum * 100;
        EXPECT_EQ(m.totalMiscExpenses, misc + amount);
        EXPECT_EQ(t.thisMonth[2], income + amount);
        size_t letters = 0;
        for (const PostedMessage& p : g_MessageQueue.posted) {
            // Completing the stage may post letters of other kinds, which are of no interest here.
            if (p.letter.type != BRIEFSINN_STADTMAUER_ZAHLEN) continue;
            ++letters;
            EXPECT_EQ(p.recipient, 1);
            EXPECT_EQ(p.letter.subject, kTown);
            // The letter names the merchant first and the Lord Mayor second, each with the family
            // name ahead of the first name.
            EXPECT_EQ(p.letter.U8(8), 6);
            EXPECT_EQ(p.letter.U8(9), 5);
            EXPECT_EQ(p.letter.U8(10), 23);
            EXPECT_EQ(p.letter.U8(11), 17);
            EXPECT_EQ(p.letter.U16(12), sum);
        }
        // For a computer merchant the checks in the loop above never run, so this count is what
        // shows that no letter was sent.
        EXPECT_EQ(letters, aiKind == 0 ? 1u : 0u);
        const std::vector<const ScheduledEvent*> debts = Debts();
        ASSERT_EQ(debts.size(), debtsBefore + 1);
        const ScheduledEvent* debt = nullptr;
        for (const ScheduledEvent* e : debts)
            if (e->U8(17) == 1 && e->U8(20) == kTown) debt = e;
        ASSERT_NE(debt, nullptr);
        // 5120 ticks are 20 x 256, so the debt falls due at 25637 + 5120 = 30757.
        EXPECT_EQ(debt->due, g_World.tick + 5120);
        EXPECT_EQ(debt->U32(8), static_cast<uint32_t>(amount));
        EXPECT_EQ(debt->U32(12), 256u * 100);
        EXPECT_EQ(debt->U8(16), 255);
    }
    // Walks the event queue from its head and collects the credit events. Run keeps only the count
    // from its first call and fetches the events again after the order.
    static std::vector<const ScheduledEvent*> Debts() {
        std::vector<const ScheduledEvent*> out;
        uint16_t s = g_EventQueue.GetHead();
        // Events are linked by 16-bit index, so 0x10000 steps are enough for any chain, and a
        // chain that loops cannot hang the test.
        for (uint32_t steps = 0; steps < 0x10000; ++steps) {
            const ScheduledEvent* e = g_EventQueue.GetEvent(s);
            if (!e) break;
            if (e->type == EREIGNIS_KREDITE) out.push_back(e);
            s = e->next;
        }
        return out;
    }
};

// The farm and the sawmill count 30 each and the house 80, together 140. Four wall pieces put the
// cap at 500 x 4 = 2000, so it does not apply.
TEST_F(TownWallCouncilTest, AHumanOwnerGetsALetterAndADebt) {
    Run(0, 4, 0, 30 + 30 + 80);
}

// The same sum as for a human owner, with the same bookings and debt; only the letter is left out.
TEST_F(TownWallCouncilTest, AComputerOwnerOwesWithoutALetter) {
    Run(1, 4, 0, 30 + 30 + 80);
}

// Without wall pieces the strength is 1, so the merchant owes 500 x 100 = 50000 and not 62000.
TEST_F(TownWallCouncilTest, TheContributionIsCappedByTheDefencePoints) {
    Run(0, 0, 6, 500); // 60 + 7 x 80 = 620 above 500 x 1
}

// Both calls put finished pieces into the defence chain at once and raise the strength, by 1 for a
// wall piece and by 3 for a gate. AddGatePiece ignores a piece of kind 54, so the third call adds
// neither an entry nor strength.
TEST_F(TownWallTest, AddedPiecesCountAsDefences) {
    CTown& t = T();
    const uint16_t strength = t.defenceStrength;
    t.AddWallPiece(3, 4, 97);
    t.AddGatePiece(WallPiece{5, 6, 56, 224});
    t.AddGatePiece(WallPiece{7, 8, 54, 0}); // no gate
    const std::vector<uint16_t> defences = Chain(t.defencesHead);
    ASSERT_EQ(defences.size(), 2u);
    const BuildingEntry& gate = t.buildings[defences[0]];
    const BuildingEntry& piece = t.buildings[defences[1]];
    EXPECT_EQ((WallPiece{piece.x, piece.y, piece.type, piece.variant}), (WallPiece{3, 4, 54, 97}));
    EXPECT_EQ((WallPiece{gate.x, gate.y, gate.type, gate.variant}), (WallPiece{5, 6, 56, 224}));
    EXPECT_EQ(piece.owner, 255);
    EXPECT_EQ(gate.work, 0);
    EXPECT_EQ(t.defenceStrength, strength + 4);
}

// The first stage goes straight from the trace into the defences, past the plan and the queue. The
// start of the stage is used up as if it had been planned, so it cannot be built twice.
TEST_F(TownWallTest, TheInitialWallStandsAtOnce) {
    CTown& t = T();
    DrawGatePath(0);
    const uint16_t strength = t.defenceStrength;
    t.BuildInitialWall();
    EXPECT_EQ(Chain(t.defencesHead).size(), 4u);
    EXPECT_EQ(t.wallPlanHead, 0xFFFF);
    EXPECT_EQ(t.constructionQueueHead, 0xFFFF);
    // Three wall pieces at 1 each and one gate at 3.
    EXPECT_EQ(t.defenceStrength, strength + 3 + 3);
    EXPECT_FALSE(t.plotMap.IsWallStageStartInside(0));
    for (const auto& c : std::vector<std::pair<int, int>>{{10, 40}, {11, 38}, {12, 36}, {13, 34}, {15, 30}})
        EXPECT_EQ(Code(c.first, c.second), 5) << c.first << "," << c.second;
}

} // namespace
