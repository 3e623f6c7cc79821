// Ordering buildings: the quote, placing with its costs and conditions, the town's own planning,
// kontors, road works and defences.
#include <vector>

#include "commands/Session.h"
#include "commands/handlers/ConstructionCommands.h"
#include "support/FleetBuilders.h"
#include "support/SimulationBytes.h"
#include "world/ConstructionSupport.h"
#include "world/PriceTable.h"

namespace {

// Builds on the town that ConstructionWorld sets up anew for each test: a 60 by 60 plot map of
// open ground, merchants 0 to 2 with 1000000 cash each, and a kontor in the town for merchant 1
// only.
class ConstructionOrderTest : public ConstructionWorld {
protected:
    // Drops the return value on purpose: a refused quote comes back as well, so that a test can
    // read its status and the figures filled in.
    static ConstructionQuote Quote(uint16_t type, uint16_t merchant = 1) {
        ConstructionQuote q;
        q.type = type;
        q.merchant = merchant;
        T().QuoteConstruction(q);
        return q;
    }
};

// Ten sets of materials keep the stock from being the reason for a refusal. With one chapel
// standing, a second is refused with status 3 at 14999 people and granted at 15000.
TEST_F(ConstructionOrderTest, ChapelsFollowThePopulation) {
    CTown& t = T();
    GiveMaterials(t.goods, 44, 10);
    t.chapelCount = 1;
    struct Case {
        int32_t population;
        uint8_t status;
    };
    for (const Case& c : {Case{14999, 3}, Case{15000, 0}}) {
        t.population = c.population;
        ConstructionQuote q = Quote(44);
        EXPECT_EQ(q.status, c.status) << c.population;
        // Quoting the same object again must repeat the verdict, and the return value is true just
        // when the status is 0.
        EXPECT_EQ(t.QuoteConstruction(q), c.status == 0);
    }
    // While the first wall extension is still to come the town must grow first.
    t.plotMap.wallStageStart[1] = {5, 5};
    // The population is still 15000 from the last case, enough for the chapel a moment ago, so
    // status 2 can only come from the wall stage.
    EXPECT_EQ(Quote(44).status, 2);
    EXPECT_EQ(Quote(41).status, 2);
}

TEST_F(ConstructionOrderTest, QuoteRefusalsByType) {
    CTown& t = T();
    t.population = 1000;
    t.wellCount = 3;
    // With as many paved cells as road cells nothing is left to pave, which is why type 2 gets
    // status 5 below.
    t.pavedRoads = t.roadCells = 10;
    t.buildingFlags |= TB_TAVERN | TB_MINT;
    struct Case {
        uint16_t type;
        uint16_t merchant;
        uint8_t status;
    };
    // Type 0 shows that the answer depends on the merchant too: merchant 1 already has a kontor
    // here and gets status 1, while merchant 0 has none and gets 0.
    const Case cases[] = {
        {36, 1, 1}, {42, 1, 1}, {43, 1, 0}, {40, 1, 6}, {2, 1, 5}, {0, 1, 1}, {0, 0, 0}, {48, 1, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Quote(c.type, c.merchant).status, c.status) << c.type;
    // The town itself and unknown types get no quote.
    ConstructionQuote q;
    q.type = 36;
    q.merchant = 255;
    EXPECT_FALSE(t.QuoteConstruction(q));
    q.type = 57;
    q.merchant = 1;
    EXPECT_FALSE(t.QuoteConstruction(q));
}

TEST_F(ConstructionOrderTest, QuoteCountsShipsAndKontorAndPricesTheRest) {
    CTown& t = T();
    GiveMaterials(t.goods, 12, 5);
    K().goods.stock[GOOD_BRICKS] = 30 * kLoadUnits + 1999; // part units do not count
    const uint16_t si = MakePortShip(1, kTown);
    CShip& ship = g_FleetManager.ships[si];
    // The quote finds ships through the owner's chain, so the ship has to be linked in at its
    // head; the old head must be saved in nextOfOwner before firstShip is overwritten.
    ship.nextOfOwner = g_World.merchants[1].firstShip;
    g_World.merchants[1].firstShip = si;
    ship.cargo[GOOD_TIMBER] = 5 * kLoadUnits;
    const ConstructionQuote q = Quote(12);
    EXPECT_EQ(q.need[MAT_BRICKS], 50);
    EXPECT_EQ(q.have[MAT_BRICKS], 30);
    EXPECT_EQ(q.have[MAT_TIMBER], 5);
    // Missing is need less what kontor and ships hold together: 50 - 30 = 20 loads of bricks, and
    // 20 - 5 = 15 loads of timber. Nobody holds iron goods, so all 20 barrels are missing.
    EXPECT_EQ(q.missing[MAT_BRICKS], 20);
    EXPECT_EQ(q.missing[MAT_TIMBER], 15);
    // Only the missing amounts are priced, and against the town as it stands now, so this sum has
    // to be taken before the stock is changed further down.
    const int32_t materials = GetPurchasePrice(GOOD_BRICKS, t, 20 * kLoadUnits) +
                              GetPurchasePrice(GOOD_TIMBER, t, 15 * kLoadUnits) +
                              GetPurchasePrice(GOOD_IRON_GOODS, t, 20 * kBarrelUnits);
    EXPECT_EQ(q.materialCost, materials);
    EXPECT_EQ(q.totalCost, 8000 + materials);
    EXPECT_EQ(q.days, 40);
    EXPECT_EQ(q.allowed, 1);
    EXPECT_EQ(q.materialsOk, 1);

    // A town that is short of a material cuts the quote down to its stock and refuses.
    t.goods.stock[GOOD_IRON_GOODS] = 7 * kBarrelUnits;
    ConstructionQuote shortQ = Quote(12);
    EXPECT_EQ(shortQ.materialsOk, 0);
    // Twenty barrels are needed and the town has 7, so missing reports the 7 it can deliver and
    // not the 20 that are lacking.
    EXPECT_EQ(shortQ.missing[MAT_IRON_GOODS], 7);
    EXPECT_FALSE(T().QuoteConstruction(shortQ));
}

// Kontor and town each hold a full set, which shows who is asked first: the kontor's bricks drop
// to 0 and the town's stay as they were.
TEST_F(ConstructionOrderTest, MerchantPaysMoneyAndMaterialsForABusiness) {
    CTown& t = T();
    GiveMaterials(K().goods, 9);
    GiveMaterials(t.goods, 9);
    const int32_t townBricks = t.goods.stock[GOOD_BRICKS];
    ASSERT_EQ(t.PlaceBuilding(1, 20, 20, 9, 0), 1);

    const std::vector<uint16_t> queue = Chain(t.constructionQueueHead);
    ASSERT_EQ(queue.size(), 1u);
    const BuildingEntry& e = t.buildings[queue[0]];
    EXPECT_EQ(e.x, 20);
    EXPECT_EQ(e.owner, 1);
    EXPECT_EQ(e.type, 9);
    EXPECT_EQ(e.work, 50);
    EXPECT_EQ(e.variant, 255) << "no grain farm beside it";
    // Only the fixed price of 3000 leaves his cash, because no material had to be bought.
    EXPECT_EQ(g_World.merchants[1].cash, 1000000 - 3000);
    EXPECT_EQ(g_World.merchants[1].totalConstructionCosts, 3000);
    EXPECT_EQ(K().goods.stock[GOOD_BRICKS], 0);
    EXPECT_EQ(t.goods.stock[GOOD_BRICKS], townBricks) << "the kontor gave everything";
    // Production is counted when the order is placed, not when the building is finished: the entry
    // still has all its 50 units of work ahead. A town without any production counts 1, as the
    // recount test shows.
    EXPECT_EQ(t.productionTotal, 2);
    EXPECT_EQ(t.productionInside, 2);
}

TEST_F(ConstructionOrderTest, MissingMaterialsAreBoughtFromTheTown) {
    CTown& t = T();
    GiveMaterials(t.goods, 9, 2);
    // Starts from the fixed price of 3000 and adds each material at the town's price. It must be
    // worked out before the order, which takes the goods out of the very stock that is priced.
    int32_t price = 3000;
    for (uint32_t m = 0; m < kConstructionMaterials; ++m)
        if (kBuildingTypes[9].material[m])
            price +=
                GetPurchasePrice(kMaterialGoods[m], t, kBuildingTypes[9].material[m] * kMaterialUnits[m]);
    const int32_t townBricks = t.goods.stock[GOOD_BRICKS];
    ASSERT_EQ(t.PlaceBuilding(1, 20, 20, 9, 0), 1);
    EXPECT_EQ(g_World.merchants[1].cash, 1000000 - price);
    // The town had two sets, or 50 loads of bricks, and gives up the 25 that one building needs.
    EXPECT_EQ(t.goods.stock[GOOD_BRICKS], townBricks - 25 * kLoadUnits);
}

TEST_F(ConstructionOrderTest, RefusedOrdersChangeNothing) {
    CTown& t = T();
    GiveMaterials(t.goods, 9, 2);
    GiveMaterials(K().goods, 35);
    Cell(40, 40) = 0x80 | 11; // built over
    g_World.merchants[2].cash = 100;
    const struct {
        uint32_t builder, x, y, type;
    } cases[] = {
        {1, 40, 40, 9},   // no plot there
        {1, 20, 20, 0},   // the kontor is no building order
        {1, 20, 20, 2},   // nor are road works
        {1, 20, 20, 48},  // defences go elsewhere
        {1, 10, 50, 1},   // a second repair dock
        {2, 20, 20, 9},   // cannot pay
        {255, 20, 20, 7}, // the town lacks the workshop's materials
        {1, 300, 20, 9},  // beyond a byte
    };
    // Set before the snapshot, so that the flag belongs to the state compared against and the dock
    // order in the table counts as a second one.
    t.buildingFlags |= TB_REPAIR_DOCK; // a dock is placed already
    const std::vector<uint8_t> before = SimulationBytes();
    for (const auto& c : cases) {
        EXPECT_EQ(t.PlaceBuilding(c.builder, c.x, c.y, c.type, 0), 0) << c.type;
        // Every order is compared with the same snapshot, so the test stops at the first one that
        // leaves a trace; the later comparisons would fail with it.
        ASSERT_EQ(SimulationBytes(), before) << c.builder << " " << c.type;
    }
}

TEST_F(ConstructionOrderTest, RepairDockWaitsForACompletedWallStage) {
    CTown& t = T();
    GiveMaterials(K().goods, 1, 2);
    // Also clears the completed wall stage that the fixture sets. Site, materials and cash are in
    // order, so the flag restored below makes the difference between 0 and 1.
    t.buildingFlags = 0;
    EXPECT_EQ(t.PlaceBuilding(1, 10, 50, 1, 0), 0);
    t.buildingFlags = TB_WALL_STAGE_DONE;
    EXPECT_EQ(t.PlaceBuilding(1, 10, 50, 1, 0), 1);
    // This flag is set as soon as the order is placed and blocks a second dock. The separate
    // TB_REPAIR_DOCK_DONE follows when the work is finished.
    EXPECT_TRUE(t.buildingFlags & TB_REPAIR_DOCK);
    // 139 is 0x80 | 11, the value that marks a cell as built over; the market hall's site ends up
    // with it too.
    EXPECT_EQ(Cell(10, 50), 139);
}

TEST_F(ConstructionOrderTest, MarketHallBringsTheTownsMonument) {
    CTown& t = T();
    GiveMaterials(K().goods, 35);
    Cell(12, 12) = 0x80 | 22; // the market hall's site
    ASSERT_EQ(t.PlaceBuilding(1, 12, 12, 35, 0), 1);
    EXPECT_TRUE(t.buildingFlags & TB_MARKET_HALL);
    EXPECT_EQ(Cell(12, 12), 139);
    // The monument skips the queue: it stands in the town's chain at once with no work left, on
    // the market square that the fixture puts at (30, 30).
    const std::vector<uint16_t> town = Chain(t.townBuildingsHead);
    ASSERT_EQ(town.size(), 1u);
    const BuildingEntry& m = t.buildings[town[0]];
    EXPECT_EQ(m.type, 45);
    EXPECT_EQ(m.owner, 255);
    EXPECT_EQ(m.x, 30);
    EXPECT_EQ(m.y, 30);
    EXPECT_EQ(m.work, 0);
    // The hall itself belongs to the town although the merchant paid for it.
    const std::vector<uint16_t> queue = Chain(t.constructionQueueHead);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(t.buildings[queue[0]].owner, 255);
    EXPECT_EQ(t.PlaceBuilding(1, 12, 12, 35, 0), 0) << "only one market hall";
}

TEST_F(ConstructionOrderTest, HousesBalanceTheirOrientation) {
    CTown& t = T();
    GiveMaterials(t.goods, 21, 3);
    t.houseOrientationBalance = 1;
    // The second argument 1 places the building directly, while 0 would only post an order. The
    // balance of 1 selects variant 224 and is brought back to 0 by it.
    ASSERT_EQ(t.PlanConstruction(21, 1), 1);
    const std::vector<uint16_t> queue = Chain(t.constructionQueueHead);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(t.buildings[queue[0]].variant, 224);
    EXPECT_EQ(t.buildings[queue[0]].owner, 255);
    EXPECT_EQ(t.houseOrientationBalance, 0);
    // The town pays with its own materials.
    EXPECT_EQ(t.goods.stock[GOOD_BRICKS], 2 * 50 * kLoadUnits);
}

TEST_F(ConstructionOrderTest, PlanningNeedsMaterialsAPlotAndAPlannableType) {
    CTown& t = T();
    EXPECT_EQ(t.PlanConstruction(24, 1), 0) << "no materials";
    GiveMaterials(t.goods, 24, 2);
    // Type 9 gets its materials too, so that the refusal can only come from the type.
    GiveMaterials(t.goods, 9, 2);
    EXPECT_EQ(t.PlanConstruction(9, 1), 0) << "the town plans no production";
    // Builds over the whole map. The materials are still there, so the planner fails in its search
    // for a plot, which has its own result of 55 instead of 0.
    for (uint8_t& c : t.plotMap.cells)
        c = 0x80 | 11;
    EXPECT_EQ(t.PlanConstruction(24, 1), 55);
}

TEST_F(ConstructionOrderTest, LocalPlanningPostsTheOrderInsteadOfPlacing) {
    CTown& t = T();
    GiveMaterials(t.goods, 24);
    // The session is global, so the queue is emptied first; otherwise the count and the first
    // command below could belong to something else.
    g_Session.outgoing.FreeChain();
    g_Session.outgoing.Init();
    const std::vector<uint8_t> before = SimulationBytes();
    ASSERT_EQ(t.PlanConstruction(24, 0), 1);
    EXPECT_EQ(SimulationBytes(), before);
    ASSERT_EQ(g_Session.outgoing.count, 1u);
    GameCommand c = g_Session.outgoing.commands[0];
    EXPECT_EQ(c.type, CMD_CONSTRUCT_BY_TYPE);
    // Bytes 4 to 8 of the command hold the builder, the town, x, y and the type.
    EXPECT_EQ(c.GetByte(4), 255);
    EXPECT_EQ(c.GetByte(5), kTown);
    EXPECT_EQ(c.GetByte(8), 24);
    // Executed, the order places the house where the planner chose.
    c.Execute();
    const std::vector<uint16_t> queue = Chain(t.constructionQueueHead);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(t.buildings[queue[0]].x, c.GetByte(6));
    EXPECT_EQ(t.buildings[queue[0]].y, c.GetByte(7));
    g_Session.outgoing.FreeChain();
    g_Session.outgoing.Init();
}

TEST_F(ConstructionOrderTest, NewKontorIsPaidForAndAnOldOneIsFree) {
    CTown& t = T();
    GiveMaterials(t.goods, 0);
    // The quote must be taken before building, since a merchant who already has a kontor is
    // refused one.
    ConstructionQuote q = Quote(0, 0);
    ASSERT_TRUE(t.QuoteConstruction(q));
    CKontor* k = t.BuildKontorFor(0);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->owner, 0);
    EXPECT_EQ(g_World.merchants[0].cash, 1000000 - q.totalCost);
    EXPECT_EQ(g_World.merchants[0].totalConstructionCosts, q.totalCost);
    EXPECT_EQ(t.goods.stock[GOOD_BRICKS], 0);
    // A second call hands back the same kontor and charges nothing.
    EXPECT_EQ(t.BuildKontorFor(0), k);
    EXPECT_EQ(g_World.merchants[0].cash, 1000000 - q.totalCost);
}

TEST_F(ConstructionOrderTest, RoadWorksPaveAndQueueAFreedEntry) {
    CTown& t = T();
    t.roadCells = 20;
    t.pavedRoads = 5;
    GiveMaterials(K().goods, 2);
    const int32_t cash = g_World.merchants[1].cash;
    EXPECT_EQ(t.OrderRoadWorks(0), 0) << "no kontor";
    const int32_t paved = t.OrderRoadWorks(1);
    EXPECT_GE(paved, 5);
    EXPECT_EQ(g_World.merchants[1].cash, cash - 200);
    const std::vector<uint16_t> queue = Chain(t.constructionQueueHead);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(t.buildings[queue[0]].type, 2);
    // The entry holds 25 units, and at five a day it takes exactly the five days of the loop,
    // although 25 units are on offer each day.
    EXPECT_EQ(t.buildings[queue[0]].work, 25);
    for (int day = 0; day < 5; ++day)
        t.AdvanceConstruction(25); // one entry takes at most five units a day
    EXPECT_EQ(t.constructionQueueHead, 0xFFFF);
    // Finished road works leave no building behind, so the entry goes to the free list and joins
    // no chain.
    EXPECT_EQ(t.freeBuildingHead, queue[0]);
}

TEST_F(ConstructionOrderTest, PortBombardOnItsSiteAndItsUpgrade) {
    CTown& t = T();
    t.treasury = 100000;
    Cell(40, 10) = 0x80 | 28;
    GiveMaterials(K().goods, 48);
    t.BuildDefenceAt(40, 10, 1);
    std::vector<uint16_t> queue = Chain(t.constructionQueueHead);
    ASSERT_EQ(queue.size(), 1u);
    const uint16_t e = queue[0];
    EXPECT_EQ(t.buildings[e].type, 48);
    EXPECT_EQ(t.buildings[e].work, 200);
    // The cannon counts from the order on, with all 200 units of work still to do.
    EXPECT_EQ(t.cannonCount, 1);
    // More than 2500 is gone because the town also pays the merchant for the materials from his
    // kontor.
    EXPECT_LT(t.treasury, 100000 - 2500);
    EXPECT_GT(g_World.merchants[1].totalSales, 0) << "the kontor's materials are paid for";

    // Forty days at five units complete the 200, and the bombard moves from the queue to the
    // defences.
    for (int day = 0; day < 40; ++day)
        t.AdvanceConstruction(5);
    ASSERT_EQ(Chain(t.defencesHead), (std::vector<uint16_t>{e}));
    // The upgrade to a harbour cannon is immediate, even under siege.
    t.flags |= TOWN_BESIEGED_LAND;
    t.BuildDefenceAt(40, 10, 255);
    // The upgrade rewrites the type in place: the same entry stays in the chain, and nothing is
    // queued.
    EXPECT_EQ(t.buildings[e].type, 49);
    EXPECT_EQ(t.buildings[e].work, 0);
    EXPECT_EQ(Chain(t.defencesHead), (std::vector<uint16_t>{e}));
}

} // namespace
