/*
 * Checks how an expedition convoy deals with a trading centre: how the centre is set up from four
 * bytes, when a convoy has arrived, what a trade call sells, buys and signs, how a first discovery
 * is reported and how long the voyages are. The trading tests put one convoy at centre 0, call the
 * Expedition functions directly and then read ship cargo, the convoy's stake, the centre's stocks
 * and contracts and the merchant's totals from global state, besides two report strings. Loops
 * over trading cases rebuild the centre and reset the fleet, since both outlive a pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/GameCommand.h"
#include "fleet/FleetTestSupport.h"
#include "world/ExpeditionTrade.h"
#include "world/ExplorationMask.h"
#include "world/Goods.h"

namespace {
// Encodes a point as four bytes, x before y and the low byte first, so (262, 40) becomes 06 01 28
// 00. The reset follows the write so that the next lookup uses the new file and not points read
// earlier.
void WritePoints(const std::vector<ExplorationPoint>& points) {
    std::string bytes;
    for (const ExplorationPoint& p : points) {
        bytes += static_cast<char>(p.x & 0xFF);
        bytes += static_cast<char>(p.x >> 8);
        bytes += static_cast<char>(p.y & 0xFF);
        bytes += static_cast<char>(p.y >> 8);
    }
    TempDir::Write(EXPLORATION_DATA_FILE, bytes);
    ResetExpeditionPoints();
}

class ExpeditionTradeTest : public testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(4, 2);
        g_World.tick = 100000;
        // Four towns of 5000 make 20,000 citizens, the number from which the bounds on the size of
        // a new contract are worked out further down.
        for (uint32_t t = 0; t < 4; ++t)
            g_World.towns[t].population = 5000;
    }
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        ResetExpeditionPoints();
        TearDownMerchantWorld();
    }

    // Makes a ship of merchant 0 whose whole capacity is open to cargo: no crew, sailors, extra
    // load or weapons. RecalcLoad comes last because it has to see the final values.
    uint16_t MakeShip(int32_t capacity) {
        uint16_t index = 0;
        CShip* s = g_FleetManager.CreateShip(index, 0, SHIPKIND_IN_PORT);
        EXPECT_NE(s, nullptr);
        s->owner = 0;
        s->capacity = capacity;
        s->condition = s->maxCondition = 1000;
        s->crew = 0;
        s->armedSailors = 0;
        s->extraLoadUnits = 0;
        for (uint8_t& w : s->weaponSlots)
            w = SLOT_EMPTY;
        for (int32_t& c : s->cargo)
            c = 0;
        s->RecalcLoad();
        return index;
    }

    // One convoy of the ships in order, owned by merchant 0.
    CConvoy& MakeConvoy(const std::vector<uint16_t>& ships, int32_t stake) {
        // Replaces the whole array, so a convoy reference from an earlier call is dead afterwards.
        // Tests that set no expeditionState expect the fresh convoy to buy nothing.
        g_FleetManager.convoys.reset(new CConvoy[1]());
        g_FleetManager.convoyCapacity = 1;
        CConvoy& c = g_FleetManager.convoys[0];
        c.owner = 0;
        c.firstShip = c.leader = ships.front();
        // For {a, b} this gives a.next = b and b.next = SHIP_NONE, and goods are loaded in that
        // order. The list must not be empty, because front() has been read above.
        for (size_t i = 0; i < ships.size(); ++i)
            g_FleetManager.ships[ships[i]].next = i + 1 < ships.size() ? ships[i + 1] : SHIP_NONE;
        c.expeditionStake = stake;
        return c;
    }

    // Barcelona: a trading place of kind 0 buying beer and pitch, selling wine and cloth.
    TradingCentre& Barcelona() {
        // Byte 0 is the position, bytes 2 and 3 choose the goods. The centre's buy fields are
        // meant from the merchant's side: wine and cloth, with buyStock, are what he can load,
        // while beer and pitch, with sellStock, are what he can bring. Calling this again wipes
        // the stocks, contracts and discovery of centre 0.
        const uint8_t params[4] = {7, 0, 0, 1};
        Expedition::SetUpCentre(0, params);
        return g_World.tradingCentres[0];
    }

    CShip& Ship(uint16_t i) { return g_FleetManager.ships[i]; }
    TempDir dir;
};

TEST_F(ExpeditionTradeTest, SetUpChoosesPositionAndGoods) {
    struct Case {
        uint8_t b0, b2, b3;
        uint8_t position, kind, buyA, buyB, sellA, sellB;
    };
    // The positions fit the first byte modulo 50: 80 gives 30, 149 gives 49 and 7 stays 7. The
    // rows from position 30 on are villages, kind 2, with 255 for both buy goods. Equal choices
    // still end in two different goods: 1 and 1 give wine and iron goods, 0 and 0 give iron goods
    // and wine.
    const Case cases[] = {
        {80, 0, 3, 30, 2, 255, 255, GOOD_IRON_GOODS, GOOD_GRAIN},
        {80, 1, 1, 30, 2, 255, 255, GOOD_WINE, GOOD_IRON_GOODS},
        {80, 0, 0, 30, 2, 255, 255, GOOD_IRON_GOODS, GOOD_WINE},
        {149, 2, 6, 49, 2, 255, 255, GOOD_WINE, GOOD_IRON_GOODS},
        {7, 0, 1, 7, 0, GOOD_WINE, GOOD_CLOTH, GOOD_BEER, GOOD_PITCH},
        {7, 2, 3, 7, 0, GOOD_WINE, GOOD_CLOTH, GOOD_SKINS, GOOD_HONEY},
        {0, 1, 0, 0, 1, GOOD_WINE, GOOD_POTTERY, GOOD_PITCH, GOOD_BEER},
        {29, 0, 0, 29, 0, GOOD_SPICES, GOOD_CLOTH, GOOD_IRON_GOODS, GOOD_HONEY},
    };
    for (const Case& c : cases) {
        TradingCentre& t = g_World.tradingCentres[3];
        // Traces of an earlier use are put in first, so that the checks below prove set-up clears
        // them and does not merely find them empty.
        t.discoverer = 1;
        t.discoveryTick = 77;
        t.buyStock[1] = t.sellStock[0] = 5000;
        t.contracts.push_back(TradingContract{});
        t.contractCount = 1;
        const uint8_t params[4] = {c.b0, 99, c.b2, c.b3};
        Expedition::SetUpCentre(3, params);
        SCOPED_TRACE(int(c.b0));
        EXPECT_EQ(t.position, c.position);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.buyGoodA, c.buyA);
        EXPECT_EQ(t.buyGoodB, c.buyB);
        EXPECT_EQ(t.sellGoodA, c.sellA);
        EXPECT_EQ(t.sellGoodB, c.sellB);
        EXPECT_EQ(t.discoverer, 255);
        EXPECT_EQ(t.discoveryTick, -1);
        EXPECT_EQ(t.buyStock[1], 0);
        EXPECT_EQ(t.sellStock[0], 0);
        EXPECT_TRUE(t.contracts.empty());
        EXPECT_EQ(t.contractCount, 0);
    }
    // Index 15 can be read in the array but is not set up: its position is 255 afterwards although
    // the first byte asks for 5.
    const uint8_t params[4] = {5, 0, 0, 0};
    Expedition::SetUpCentre(15, params);
    EXPECT_EQ(g_World.tradingCentres[15].position, 255);
}

TEST_F(ExpeditionTradeTest, SetUpCommandChecksTheCentreIndex) {
    // 14 is the highest index that gets a position here. 0xFFFFFFFF also covers a range check done
    // with signed numbers, where it would pass as -1.
    for (uint32_t centre : {14u, 15u, 16u, 0xFFFFFFFFu}) {
        GameCommand command;
        command.type = CMD_EXPEDITION_GOAL;
        command.params[0] = 80 | 1u << 16 | 1u << 24; // village, wine and wine
        command.params[3] = centre;
        command.Execute();
    }
    EXPECT_EQ(g_World.tradingCentres[14].position, 30);
    EXPECT_EQ(g_World.tradingCentres[14].sellGoodA, GOOD_WINE);
    EXPECT_EQ(g_World.tradingCentres[14].sellGoodB, GOOD_IRON_GOODS);
    EXPECT_EQ(g_World.tradingCentres[15].position, 255);
}

TEST_F(ExpeditionTradeTest, ArrivalThroughTheNearestDataPointUntilDiscovered) {
    // Seen from (259, 37), the point (262, 40) has the squared distance 18 and (264, 37) has 25,
    // so the first one stands for the centre until it is discovered.
    WritePoints({{262, 40}, {264, 37}, {265, 37}, {267, 37}, {100, 100}});
    TradingCentre& c = Barcelona(); // at (259, 37)
    struct Case {
        int32_t x, y;
        bool nearby;
        bool arrives;
    };
    // A target counts by its own nearest point: (259, 37) leads to (262, 40) and arrives, while
    // (264, 37) is a point itself and needs the nearby flag. With the flag, x = 265 is still close
    // enough and 267 is too far.
    const Case undiscovered[] = {
        {262, 40, false, true}, {259, 37, false, true}, {264, 37, false, false}, {264, 37, true, true},
        {265, 37, true, true},  {267, 37, true, false}, {120, 90, true, false},
    };
    for (const Case& k : undiscovered)
        EXPECT_EQ(Expedition::CheckArrival(c, k.x, k.y, k.nearby), k.arrives)
            << k.x << "," << k.y << " " << k.nearby;

    // Once a discovery tick is set, the exact position is required: (260, 37), one step off, fails
    // even with the nearby flag.
    c.discoveryTick = 500;
    const Case discovered[] = {{259, 37, false, true}, {262, 40, true, false}, {260, 37, true, false}};
    for (const Case& k : discovered)
        EXPECT_EQ(Expedition::CheckArrival(c, k.x, k.y, k.nearby), k.arrives) << k.x << "," << k.y;

    // The position is an index into a table of coordinates. 60 and 127 stand for no place, so
    // arrival fails even at coordinates that matched above.
    for (uint8_t position : {uint8_t(127), uint8_t(60)}) {
        c.position = position;
        EXPECT_FALSE(Expedition::CheckArrival(c, 259, 37, true));
    }
}

TEST_F(ExpeditionTradeTest, SellsWhatTheCentreTakesAndKeepsTheRestAboard) {
    struct Case {
        uint32_t point;
        uint16_t order;
        double hi;
        const char* phrase;
    };
    const Case cases[] = {{0, EXPEDITION_EXPLORE, 1.5, " the following transaction was made:\n"},
                          {1, EXPEDITION_TRADE, 1.6, " the following transaction took place:\n"}};
    for (const Case& k : cases) {
        TradingCentre& c = Barcelona();
        const uint16_t s = MakeShip(200000);
        Ship(s).cargo[GOOD_BEER] = 150000;
        CConvoy& v = MakeConvoy({s}, 0);
        g_World.merchants[0].totalKontorSales = 0;
        std::string report, contracts;
        // The result tells whether a new contract was signed, which neither of these orders asks
        // for.
        EXPECT_FALSE(Expedition::TradeWithTribe(0, 0, k.point, report, contracts, k.order, true));

        EXPECT_EQ(Ship(s).cargo[GOOD_BEER], 50000);
        EXPECT_EQ(c.sellStock[0], 100000);
        // The price falls from hi to hi - 0.3 times the base over the capacity, taken at the middle.
        const double base = GetBasePrice(GOOD_BEER);
        // The sale fills all the room the centre has, so it runs through the whole fall in price
        // and the mean lies 0.15 of the base below the start: 1.35 times the base for exploring,
        // 1.45 for trading. The tolerance allows for rounding to whole coins.
        const double expected = 100000 * (k.hi * base - 0.3 * base * 0.5);
        EXPECT_NEAR(v.expeditionStake, expected, 2.0);
        EXPECT_EQ(g_World.merchants[0].totalKontorSales, v.expeditionStake);
        const int32_t total = v.expeditionStake;
        // One \B is 200 units, so 100,000 units make 500. Adding 250 before the division rounds
        // the unit price to the nearest coin.
        const std::string line = "500\\B beer sold at " + std::to_string((total + 250) / 500) +
                                 "\\C (total: " + std::to_string(total) + "\\C)\n";
        EXPECT_EQ(report, std::string("\nIn Barcelona") + k.phrase + line);
        EXPECT_TRUE(contracts.empty());
        g_FleetManager.Reset(0, 0);
    }
}

TEST_F(ExpeditionTradeTest, VillagesPayMoreAndReportTheTribe) {
    const uint8_t params[4] = {30, 0, 0, 3}; // iron goods and grain
    Expedition::SetUpCentre(0, params);
    const uint16_t s = MakeShip(100000);
    Ship(s).cargo[GOOD_GRAIN] = 80000;
    CConvoy& v = MakeConvoy({s}, 0);
    std::string report, contracts;
    // The order asks for contracts and the flag permits them, so the empty contract list below is
    // due to the village and not to the order.
    Expedition::TradeWithTribe(0, 0, 0, report, contracts, EXPEDITION_CONTRACTS, true);
    // Capacity 60,000: the rest stays aboard in whole loads.
    EXPECT_EQ(Ship(s).cargo[GOOD_GRAIN], 20000);
    const double base = GetBasePrice(GOOD_GRAIN);
    EXPECT_NEAR(v.expeditionStake, 60000 * (2.0 * base - 0.5 * base * 0.5), 2.0);
    // rfind with start 0 tests for a prefix and leaves the price open. One \L is 2000 units, so
    // 60,000 units show as 30.
    EXPECT_EQ(
        report.rfind("\nWith the Indian tribe the following transaction was made:\n30\\L grain sold at ", 0),
        0u)
        << report;
    // Villages sign no contracts.
    EXPECT_TRUE(contracts.empty());
    EXPECT_TRUE(g_World.tradingCentres[0].contracts.empty());
}

TEST_F(ExpeditionTradeTest, DeliveryContractIsFulfilledLotByLot) {
    const uint32_t deadline = GetTickFromDate(15, 5, 1346); // months count from 0 here
    struct Case {
        int32_t carried;
        int32_t remaining;
        const char* tail;
    };
    const Case cases[] = {
        {80000, 200, " 200\\B must be delivered by 15.6.1346. to complete the Contract.\n"},
        {120000, 0, " The quantity required by the contract was therefore met.\n"},
    };
    for (const Case& k : cases) {
        TradingCentre& c = Barcelona();
        // The values are merchant 0, good 0 for the first of the pair, 1 for a delivery by the
        // merchant, 600 lots, 50 coins a lot and the deadline. The count is stored apart from the
        // vector, so a test has to set both.
        c.contracts.push_back(TradingContract{0, 0, 1, 600, 50, deadline});
        c.contractCount = 1;
        const uint16_t s = MakeShip(200000);
        Ship(s).cargo[GOOD_BEER] = k.carried;
        CConvoy& v = MakeConvoy({s}, 1000);
        g_World.merchants[0].totalKontorSales = 0;
        std::string report, contracts;
        Expedition::TradeWithTribe(0, 0, 0, report, contracts, EXPEDITION_TRADE, true);
        const int32_t lots = 600 - k.remaining;
        EXPECT_EQ(Ship(s).cargo[GOOD_BEER], k.carried - lots * 200);
        // Proceeds are added to the 1000 already there: 80,000 units are 400 lots and bring the
        // stake to 21,000.
        EXPECT_EQ(v.expeditionStake, 1000 + lots * 50);
        EXPECT_EQ(g_World.merchants[0].totalKontorSales, lots * 50);
        EXPECT_EQ(contracts,
                  std::to_string(lots) + "\\B beer was sold at a price of 50\\C in Barcelona." + k.tail);
        if (k.remaining) {
            ASSERT_EQ(c.contracts.size(), 1u);
            EXPECT_EQ(c.contracts[0].remainingLots, k.remaining);
            EXPECT_EQ(c.contractCount, 1);
        } else {
            EXPECT_TRUE(c.contracts.empty());
            EXPECT_EQ(c.contractCount, 0);
        }
        // Nothing was left to sell.
        EXPECT_TRUE(report.empty());
        g_FleetManager.Reset(0, 0);
    }
}

TEST_F(ExpeditionTradeTest, PurchaseContractLoadsWhatTheStakeAffords) {
    TradingCentre& c = Barcelona();
    c.contracts.push_back(TradingContract{0, 1, 0, 100, 300, g_World.tick + 1000}); // cloth
    c.contractCount = 1;
    const uint16_t s = MakeShip(100000);
    CConvoy& v = MakeConvoy({s}, 9000); // 30 lots
    std::string report, contracts;
    // Money is the limit: 9000 pays for 30 lots at 300, although the ship could hold all 100. The
    // goods arrive with no buyStock set, so a contract does not draw on it. The 70 open lots also
    // keep a new contract from being signed.
    EXPECT_FALSE(Expedition::TradeWithTribe(0, 0, 0, report, contracts, EXPEDITION_CONTRACTS, true));
    EXPECT_EQ(Ship(s).cargo[GOOD_CLOTH], 30 * 200);
    EXPECT_EQ(v.expeditionStake, 0);
    EXPECT_EQ(g_World.merchants[0].totalKontorPurchases, 9000);
    EXPECT_EQ(c.contracts[0].remainingLots, 70);
    EXPECT_EQ(contracts.rfind(
                  "30\\B cloth was bought at a price of 300\\C in Barcelona. 70\\B must be delivered", 0),
              0u)
        << contracts;
}

TEST_F(ExpeditionTradeTest, ContractsOfBothKindsAreServedAndOtherMerchantsDoNotCount) {
    TradingCentre& c = Barcelona();
    const uint32_t deadline = g_World.tick + 5000;
    // The order of the three matters. Finishing the cloth contract erases the middle entry, and
    // the beer contract that moves into its place must still be served in the same call.
    c.contracts.push_back(TradingContract{1, 0, 1, 50, 60, deadline});  // another merchant's
    c.contracts.push_back(TradingContract{0, 1, 0, 10, 100, deadline}); // cloth to take
    c.contracts.push_back(TradingContract{0, 0, 1, 50, 60, deadline});  // beer to bring
    c.contractCount = 3;
    const uint16_t s = MakeShip(100000);
    Ship(s).cargo[GOOD_BEER] = 4000;
    CConvoy& v = MakeConvoy({s}, 5000);
    std::string report, contracts;
    EXPECT_FALSE(Expedition::TradeWithTribe(0, 0, 0, report, contracts, EXPEDITION_CONTRACTS, true));
    EXPECT_EQ(Ship(s).cargo[GOOD_BEER], 0);
    EXPECT_EQ(Ship(s).cargo[GOOD_CLOTH], 2000);
    EXPECT_EQ(v.expeditionStake, 5000 + 20 * 60 - 10 * 100);
    ASSERT_EQ(c.contracts.size(), 2u);
    EXPECT_EQ(c.contracts[0].remainingLots, 50); // the other merchant's, untouched
    EXPECT_EQ(c.contracts[1].remainingLots, 30);
    EXPECT_EQ(c.contractCount, 2);

    // Only the owner's own contracts keep him from signing a new one.
    c.contracts.erase(c.contracts.begin() + 1);
    EXPECT_TRUE(Expedition::TradeWithTribe(0, 0, 0, report, contracts, EXPEDITION_CONTRACTS, true));
    EXPECT_EQ(c.contracts.size(), 2u);
    EXPECT_EQ(c.contracts[1].merchant, 0);
}

TEST_F(ExpeditionTradeTest, PurchaseFillsTheFirstShipBeforeTheSecond) {
    TradingCentre& c = Barcelona();
    // The stock of 6000 is the limit, not the money or the 14,000 units of space. The first ship
    // takes 4000 and the second the remaining 2000.
    c.buyStock[0] = 6000;
    const uint16_t a = MakeShip(4000);
    const uint16_t b = MakeShip(10000);
    CConvoy& v = MakeConvoy({a, b}, 1000000);
    // The order byte is looked up by point number, so the trade call has to pass point 2 as well.
    v.expeditionState[2] = 1; // buy wine at point 2
    std::string report, contracts;
    Expedition::TradeWithTribe(0, 0, 2, report, contracts, EXPEDITION_EXPLORE, true);
    EXPECT_EQ(Ship(a).cargo[GOOD_WINE], 4000);
    EXPECT_EQ(Ship(b).cargo[GOOD_WINE], 2000);
    EXPECT_EQ(c.buyStock[0], 0);
    const int32_t price = Expedition::PurchasePrice(GOOD_WINE, 6000, 6000, 100000, EXPEDITION_EXPLORE);
    EXPECT_EQ(v.expeditionStake, 1000000 - price);
    EXPECT_EQ(g_World.merchants[0].totalKontorPurchases, price);
    // Each ship paid its share, rounded up.
    const double paid = Ship(a).avgPrice[GOOD_WINE] * 4000.0 + Ship(b).avgPrice[GOOD_WINE] * 2000.0;
    // Two shares rounded up separately can exceed the price by almost one coin per ship, hence the
    // tolerance of 2.
    EXPECT_NEAR(paid, price, 2.0);
    EXPECT_EQ(report, "\nIn Barcelona the following transaction was made:\n30\\B wine bought at " +
                          std::to_string((price + 15) / 30) + "\\C (total: " + std::to_string(price) +
                          "\\C)\n");
}

TEST_F(ExpeditionTradeTest, PurchaseSplitsTheSpaceAndNeverOverspends) {
    struct Case {
        uint8_t orderByte;
        int32_t stake;
    };
    // Bit 0 of the order byte buys the first good and bit 1 the second. With 3 and ample money the
    // 20,000 units of space are halved; 1 and 2 come with small stakes so that money can become
    // the limit.
    for (const Case& k : {Case{3, 10000000}, Case{1, 1000}, Case{2, 5000}}) {
        TradingCentre& c = Barcelona();
        c.buyStock[0] = c.buyStock[1] = 100000;
        const uint16_t s = MakeShip(20000);
        CConvoy& v = MakeConvoy({s}, k.stake);
        v.expeditionState[0] = k.orderByte;
        std::string report, contracts;
        Expedition::TradeWithTribe(0, 0, 0, report, contracts, EXPEDITION_TRADE, true);
        const int32_t wine = Ship(s).cargo[GOOD_WINE];
        const int32_t cloth = Ship(s).cargo[GOOD_CLOTH];
        SCOPED_TRACE(int(k.orderByte));
        EXPECT_GE(v.expeditionStake, 0);
        EXPECT_EQ(k.stake - v.expeditionStake, g_World.merchants[0].totalKontorPurchases);
        EXPECT_EQ(c.buyStock[0], 100000 - wine);
        EXPECT_EQ(c.buyStock[1], 100000 - cloth);
        EXPECT_EQ(wine % 200, 0);
        EXPECT_LE(wine + cloth, 20000);
        if (k.orderByte == 3) {
            EXPECT_EQ(wine, 10000);
            EXPECT_EQ(cloth, 10000);
        } else if (k.orderByte == 1) {
            EXPECT_EQ(cloth, 0);
            EXPECT_GT(wine, 0);
        } else {
            EXPECT_EQ(wine, 0);
            EXPECT_GT(cloth, 0);
        }
        // The merchant outlives the pass. Without this the next comparison of stake and purchases
        // would include the money spent here.
        g_World.merchants[0].totalKontorPurchases = 0;
        g_FleetManager.Reset(0, 0);
    }
}

TEST_F(ExpeditionTradeTest, AnExpeditionWithoutAValidOwnerChangesNothing) {
    TradingCentre& c = Barcelona();
    c.buyStock[0] = 50000;
    // There is something to do for each step: a contract in the name of this same owner 200, beer
    // to sell, and wine ordered with stock and money at hand. Unchanged values thus show that the
    // owner is refused first.
    c.contracts.push_back(TradingContract{200, 0, 1, 600, 50, g_World.tick + 100});
    const uint16_t s = MakeShip(200000);
    Ship(s).cargo[GOOD_BEER] = 40000;
    CConvoy& v = MakeConvoy({s}, 5000);
    v.owner = 200;
    v.expeditionState[0] = 1;
    std::string report, contracts;
    EXPECT_FALSE(Expedition::TradeWithTribe(0, 0, 0, report, contracts, EXPEDITION_CONTRACTS, true));
    EXPECT_EQ(Ship(s).cargo[GOOD_BEER], 40000);
    EXPECT_EQ(Ship(s).cargo[GOOD_WINE], 0);
    EXPECT_EQ(v.expeditionStake, 5000);
    EXPECT_EQ(c.buyStock[0], 50000);
    EXPECT_EQ(c.sellStock[0], 0);
    EXPECT_EQ(c.contracts[0].remainingLots, 600);
    EXPECT_EQ(g_World.merchants[0].totalKontorSales, 0);
    EXPECT_TRUE(report.empty());
    EXPECT_TRUE(contracts.empty());
}

TEST_F(ExpeditionTradeTest, SignsANewContractOnlyWhenAskedFor) {
    struct Case {
        uint16_t order;
        bool allow;
        bool signs;
    };
    const Case cases[] = {{EXPEDITION_CONTRACTS, true, true},
                          {EXPEDITION_CONTRACTS, false, false},
                          {EXPEDITION_TRADE, true, false}};
    for (const Case& k : cases) {
        TradingCentre& c = Barcelona();
        const uint16_t s = MakeShip(1000);
        // Signing depends on neither space nor money: the ship holds just 1000 units and the stake
        // is 0.
        MakeConvoy({s}, 0);
        std::string report, contracts;
        EXPECT_EQ(Expedition::TradeWithTribe(0, 0, 0, report, contracts, k.order, k.allow), k.signs);
        ASSERT_EQ(c.contracts.size(), k.signs ? 1u : 0u);
        EXPECT_EQ(c.contractCount, k.signs ? 1 : 0);
        if (k.signs) {
            const TradingContract& t = c.contracts[0];
            EXPECT_EQ(t.merchant, 0);
            EXPECT_EQ(t.deadlineTick, g_World.tick + 46080);
            // (32768..65535) x 20,000 citizens / 50 / 65536 + 500.
            EXPECT_GE(t.remainingLots, 700);
            EXPECT_LE(t.remainingLots, 900);
            EXPECT_EQ(contracts.rfind(std::string("A trader in Barcelona has promised to ") +
                                          (t.delivery ? "buy " : "sell ") + std::to_string(t.remainingLots) +
                                          "\\B ",
                                      0),
                      0u)
                << contracts;
            EXPECT_EQ(contracts.substr(contracts.size() - 4), "C.\n ");
            // The same tick draws the same contract.
            Barcelona();
            std::string again;
            Expedition::TradeWithTribe(0, 0, 0, report, again, k.order, k.allow);
            EXPECT_EQ(again, contracts);
        }
        g_FleetManager.Reset(0, 0);
    }
}

TEST_F(ExpeditionTradeTest, FirstDiscoveryIsReportedOnce) {
    TradingCentre& c = Barcelona();
    const uint16_t s = MakeShip(1000);
    MakeConvoy({s}, 0);
    // Without a captain nothing is reported, and the centre stays open for the discovery that
    // follows.
    EXPECT_FALSE(Expedition::PostReport(0, 0)); // no captain
    const uint16_t captain = g_FleetManager.CreatePirate(1);
    ASSERT_NE(g_FleetManager.GetPerson(captain), nullptr);
    Ship(s).captain = captain;
    const float before = g_World.merchants[0].reputationParts[2].base;
    EXPECT_TRUE(Expedition::PostReport(0, 0));
    EXPECT_EQ(c.discoverer, 0);
    EXPECT_EQ(c.discoveryTick, static_cast<int32_t>(g_World.tick));
    EXPECT_EQ(CountLetters(BRIEFSINN_EXPEDITION_ENTDECKUNG), 2u);
    EXPECT_GT(g_World.merchants[0].reputationParts[2].base, before);
    EXPECT_FALSE(Expedition::PostReport(0, 0));
    EXPECT_EQ(CountLetters(BRIEFSINN_EXPEDITION_ENTDECKUNG), 2u);
}

TEST_F(ExpeditionTradeTest, SailingDistances) {
    struct Home {
        int32_t x, y;
        uint32_t expected;
    };
    // 29 x sqrt(569) = 691; then the legs by way of (226, 13), (216, 70) and (325, 64).
    const Home home[] = {
        {226, 13, 691}, {216, 13, 691 + 2 * 290}, {236, 13, 691 + 290}, {325, 64, 691 + 1678 + 3165}};
    for (const Home& h : home)
        EXPECT_EQ(Expedition::DistanceFromHome(h.x, h.y), h.expected) << h.x << "," << h.y;

    struct Between {
        int32_t px, py, qx, qy;
        uint32_t expected;
    };
    // From (100, 50) to (216, 70) is 29 x sqrt(13856) = 3413.6, cut to 3413 before it is doubled
    // to 6826. Cutting after the doubling would give 6827.
    const Between between[] = {
        {100, 50, 226, 13, 2 * 3808},         // zone 0 to 1 by (226, 13), the first leg doubled
        {100, 50, 250, 100, 2 * 3413 + 1314}, // zone 0 to 2 by (216, 70) only
        {230, 20, 240, 20, 290},              // within zone 1
    };
    for (const Between& b : between) {
        EXPECT_EQ(Expedition::DistanceBetween(b.px, b.py, b.qx, b.qy), b.expected) << b.px << "," << b.py;
        EXPECT_EQ(Expedition::DistanceBetween(b.qx, b.qy, b.px, b.py), b.expected) << "reversed";
    }
}
} // namespace
