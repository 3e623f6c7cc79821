/*
 * Executes construction, demolition, kontor and road works orders against the global world and
 * checks what they leave in towns, kontors and merchants. The fixture sets up four towns and three
 * merchants for each test and tears them down afterwards, so indices 4 and 3 are the first invalid
 * ones. Refused orders are proved by comparing a byte image of the simulation from before and
 * after, while accepted ones are checked field by field. Orders that should succeed need open
 * ground and materials first; demolition tests link their buildings straight into the owner's
 * chain.
 */
#include <gtest/gtest.h>

#include <vector>

#include "commands/handlers/ConstructionCommands.h"
#include "fleet/FleetTestSupport.h"
#include "support/SimulationBytes.h"
#include "support/TempDir.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr uint32_t kTown = 2;

class ConstructionCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(4, 3);
        g_RouteStore.Free();
        g_MessageQueue.Reset();
        for (uint32_t m = 0; m < 3; ++m)
            g_World.merchants[m].cash = 50000;
    }
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        g_MessageQueue.Reset();
        TearDownMerchantWorld();
    }
    // A building of the merchant's kontor chain (or the town's own chain) at (x, y).
    uint16_t Build(uint16_t& head, uint8_t owner, uint8_t type, uint8_t x, uint8_t y) {
        // The new entry takes the old head as its successor before the head is overwritten, so
        // chains grow at the front: a farm built before a store ends up behind it.
        CTown& t = g_World.towns[kTown];
        const uint16_t e = t.AllocBuildingEntry();
        t.buildings[e] = BuildingEntry{x, y, owner, type, head, 0, 0};
        head = e;
        return e;
    }
    // The town's square becomes open building ground inside the wall, and its market prices
    // get thresholds to work with.
    static void Run(GameCommand c) { c.Execute(); }
    static CTown& OpenSquare() {
        CTown& t = g_World.towns[kTown];
        // Sites used after this call must have coordinates below 40, since the map is 40 by 40
        // with the market square in the middle.
        t.plotMap.width = t.plotMap.height = 40;
        t.plotMap.cells.assign(40 * 40, 0xBF);
        t.plotMap.marketSquare = {20, 20};
        t.buildingFlags |= TB_MARKET_OPEN;
        // Each row of thresholds must rise from step to step, here 100000, 200000, 300000, 400000.
        for (auto& th : t.thresholds)
            for (int k = 0; k < 4; ++k)
                th[k] = 100000 * (k + 1);
        return t;
    }
    // Adds to the stock instead of setting it, so calling it twice for one type covers two
    // buildings.
    static void GiveMaterials(GoodsBlock& goods, uint32_t type) {
        for (uint32_t m = 0; m < kConstructionMaterials; ++m)
            goods.stock[kMaterialGoods[m]] += kBuildingTypes[type].material[m] * kMaterialUnits[m];
    }
    TempDir dir;
};

// Several types can share a cell code, and the lookup must settle on the highest of them. A code
// that belongs to no type, such as 200, gives -1.
TEST_F(ConstructionCommandsTest, CellCodesNameTheHighestTypeWithThatCode) {
    const struct {
        uint8_t code;
        int32_t type;
    } cases[] = {{44, 0},  {81, 23}, {80, 26}, {42, 29}, {11, 33},
                 {41, 51}, {47, 53}, {0, 35},  {27, 1},  {200, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(BuildingTypeForCellCode(c.code), c.type) << static_cast<int>(c.code);
}

TEST_F(ConstructionCommandsTest, OrdersWithoutAFreePlotChangeNothing) {
    // Created before the snapshot, so the same order can be tried for a merchant with a kontor (1)
    // and one without (0). OpenSquare is deliberately not called in this test.
    g_World.GetOrCreateKontor(1, kTown, true);
    const GameCommand cases[] = {
        MakeConstructCommand(true, 0, kTown, 5, 5, 44, 0), // a new kontor finds no plot
        MakeConstructCommand(true, 1, kTown, 5, 5, 44, 0), // an existing kontor costs nothing
        MakeConstructCommand(true, 0, kTown, 5, 5, 81, 0),
        MakeConstructCommand(false, 0, kTown, 5, 5, 30, 0),
        MakeConstructCommand(false, 255, kTown, 5, 5, 49, 0),
        MakeConstructCommand(false, 0, kTown, 5, 5, 52, 0),
        MakeConstructCommand(false, 0, kTown, 5, 5, 55, 0),
        MakeConstructCommand(false, 0, kTown, 5, 5, 58, 0),
        MakeConstructCommand(false, 3, kTown, 5, 5, 30, 0), // no such merchant
        MakeConstructCommand(false, 0, 4, 5, 5, 30, 0),     // no such town
        command_detail::Make(CMD_PLACE_BUILDING, 1, kTown),
        command_detail::Make(CMD_PLACE_BUILDING, 4, kTown),
        command_detail::Make(CMD_START_NEXT_CONSTRUCTION, 0, kTown, 0),
        command_detail::Make(CMD_SUPPLY_CONSTRUCTION, kTown, 0),
        MakeBuildKontorCommand(0, kTown),
        MakeBuildKontorCommand(1, kTown),
        MakeBuildKontorCommand(3, kTown),
        MakeBuildKontorCommand(0, 4),
    };
    const std::vector<uint8_t> before = SimulationBytes();
    for (const GameCommand& c : cases) {
        GameCommand copy = c;
        copy.Execute();
        // Stops at the first difference, because every later order is compared with the same image
        // and would fail as well.
        ASSERT_EQ(SimulationBytes(), before) << copy.type << " " << copy.params[0];
    }
}

TEST_F(ConstructionCommandsTest, DemolitionUnlinksFreesAndCostsReputationForProduction) {
    CTown& t = g_World.towns[kTown];
    CKontor& k = *g_World.GetOrCreateKontor(1, kTown, true);
    const uint16_t farm = Build(k.firstBusiness, 1, 9, 10, 12);
    const uint16_t store = Build(k.firstBusiness, 1, 30, 20, 12);
    const uint16_t house = Build(k.firstHouse, 1, 22, 30, 12);
    const float repBefore = g_World.merchants[1].reputationParts[kTown].decaying;

    // The chain is store, then farm, so this removes the last link and the store must become the
    // new end, marked 0xFFFF.
    GameCommand c = MakeDemolishCommand(kTown, 1, 10, 12);
    c.Execute();
    EXPECT_EQ(k.firstBusiness, store);
    EXPECT_EQ(t.buildings[store].next, 0xFFFF);
    // The freed entry becomes the head of the free list with type 255; the house demolished below
    // then takes over that head position.
    EXPECT_EQ(t.freeBuildingHead, farm);
    EXPECT_EQ(t.buildings[farm].type, 255);
    EXPECT_FLOAT_EQ(g_World.merchants[1].reputationParts[kTown].decaying, repBefore - 1.0f);

    GameCommand h = MakeDemolishCommand(kTown, 1, 30, 12);
    h.Execute();
    EXPECT_EQ(k.firstHouse, 0xFFFF);
    EXPECT_EQ(t.freeBuildingHead, house);
    // Still one point below the start: the farm cost 1.0 and the house added nothing to it.
    EXPECT_FLOAT_EQ(g_World.merchants[1].reputationParts[kTown].decaying, repBefore - 1.0f); // no production
}

TEST_F(ConstructionCommandsTest, RefusedDemolitionsChangeNothing) {
    CTown& t = g_World.towns[kTown];
    CKontor& k = *g_World.GetOrCreateKontor(1, kTown, true);
    // Stands at x 10 on purpose: 266 cut down to a byte is also 10, so an order that lost its
    // upper bits would wrongly hit this farm.
    Build(k.firstBusiness, 1, 9, 10, 12);
    Build(t.townBuildingsHead, 255, 31, 40, 12); // the town's church
    CTown& walled = g_World.towns[1];
    walled.flags |= 0x10;
    g_World.GetOrCreateKontor(1, 1, true)->RecountBuildings();
    k.RecountBuildings(); // a demolition that finds nothing still recounts
    const GameCommand cases[] = {
        MakeDemolishCommand(kTown, 0, 10, 12),  // merchant without a kontor here
        MakeDemolishCommand(kTown, 3, 10, 12),  // no such merchant
        MakeDemolishCommand(4, 1, 10, 12),      // no such town
        MakeDemolishCommand(kTown, 1, 40, 12),  // the town's own building
        MakeDemolishCommand(kTown, 1, 266, 12), // a coordinate beyond a byte
        MakeDemolishCommand(1, 1, 10, 12),      // outside the wall where the wall restricts
    };
    const std::vector<uint8_t> before = SimulationBytes();
    for (const GameCommand& c : cases) {
        GameCommand copy = c;
        copy.Execute();
        ASSERT_EQ(SimulationBytes(), before)
            << copy.params[0] << " " << copy.params[1] << " " << copy.params[2];
    }
}

TEST_F(ConstructionCommandsTest, BuildingOrdersByTypeAndByCellCodeArePlacedAndPaid) {
    CTown& t = OpenSquare();
    CKontor& k = *g_World.GetOrCreateKontor(1, kTown, true);
    // One set of materials for each of the two orders below.
    GiveMaterials(k.goods, 9);
    GiveMaterials(k.goods, 9);
    t.slots[9].baseValue = 1000; // grain farms are offered here
    Run(MakeConstructCommand(false, 1, kTown, 10, 10, 9, 0));
    Run(MakeConstructCommand(true, 1, kTown, 10, 30, 83, 0)); // the grain farm's scene kind
    // Each farm costs 3000, so 44000 remains, whichever way the order named the building.
    EXPECT_EQ(g_World.merchants[1].cash, 50000 - 2 * 3000);
    std::vector<std::pair<uint8_t, uint8_t>> queued;
    // The end marker 0xFFFF is not below buildingCount, so the same test ends the walk and keeps
    // the index in range.
    for (uint32_t e = t.constructionQueueHead; e < t.buildingCount; e = t.buildings[e].next) {
        EXPECT_EQ(t.buildings[e].type, 9);
        EXPECT_EQ(t.buildings[e].owner, 1);
        queued.emplace_back(t.buildings[e].x, t.buildings[e].y);
    }
    // The queue keeps the order in which the commands ran, unlike the chains made by Build.
    EXPECT_EQ(queued, (std::vector<std::pair<uint8_t, uint8_t>>{{10, 10}, {10, 30}}));
}

TEST_F(ConstructionCommandsTest, KontorCommandFoundsAPaidKontor) {
    CTown& t = OpenSquare();
    // The merchant has no kontor yet, so the materials lie in the town's stock; the founding must
    // use up its bricks.
    GiveMaterials(t.goods, 0);
    g_World.merchants[0].cash = 1000000;
    // An established town, a merchant known there, the office's own site.
    t.flags |= 0x40;
    g_World.merchants[0].careerStage[kTown] = 1;
    t.plotMap.kontorSite = {1, 1};
    Run(MakeConstructCommand(true, 0, kTown, 1, 1, 44, 0));
    // Passing false makes this a lookup, so the check cannot found the kontor itself.
    CKontor* k = g_World.GetOrCreateKontor(0, kTown, false);
    ASSERT_NE(k, nullptr);
    // Only a lower bound on the price: more than 13000 must be gone, the exact sum is left open.
    EXPECT_LT(g_World.merchants[0].cash, 1000000 - 13000);
    EXPECT_EQ(t.goods.stock[GOOD_BRICKS], 0);
    // Command 93 gives the same kontor back for nothing.
    const int32_t cash = g_World.merchants[0].cash;
    Run(MakeBuildKontorCommand(0, kTown));
    EXPECT_EQ(g_World.GetOrCreateKontor(0, kTown, false), k);
    EXPECT_EQ(g_World.merchants[0].cash, cash);
}

TEST_F(ConstructionCommandsTest, RoadWorksCommandIsPaidByTheMerchant) {
    CTown& t = OpenSquare();
    t.roadCells = 10;
    CKontor& k = *g_World.GetOrCreateKontor(1, kTown, true);
    GiveMaterials(k.goods, 2);
    // One road works order costs 200, books the same sum under construction costs and queues an
    // entry of type 2.
    Run(command_detail::Make(CMD_SUPPLY_CONSTRUCTION, kTown, 1));
    EXPECT_EQ(g_World.merchants[1].cash, 50000 - 200);
    EXPECT_EQ(g_World.merchants[1].totalConstructionCosts, 200);
    // Guards the index used on the next line, as an empty queue has no valid head.
    ASSERT_LT(t.constructionQueueHead, t.buildingCount);
    EXPECT_EQ(t.buildings[t.constructionQueueHead].type, 2);
    // Once everything is paved the order is refused.
    t.pavedRoads = t.roadCells;
    const std::vector<uint8_t> before = SimulationBytes();
    Run(command_detail::Make(CMD_SUPPLY_CONSTRUCTION, kTown, 1));
    EXPECT_EQ(SimulationBytes(), before);
}

} // namespace
