/*
 * Checks the trade commands by running them against a small live world and comparing ship cargo,
 * kontor and town stock, cash, event records and letters with worked-out numbers. The fixture
 * fills the global world, fleet, event queue and message queue, and its helpers hand out ships by
 * index, with kontors and towns as references into those globals. A command is built by a Make
 * function and run, and the test then reads the same globals back. Prices depend on the town's
 * stock at the moment they are asked for, so expected prices are taken before the command runs or
 * after the stock has been put back. Tests that loop over a table call SetUp and TearDown
 * themselves, because one case's trades would otherwise shift the next one's prices and stock.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/FleetBuilders.h"
#include "commands/CommandExecutor.h"
#include "commands/handlers/TradeCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetTestSupport.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "world/ProductionSlot.h"
#include "world/WorldTestSupport.h"
#include "support/CommandFixture.h"

namespace {
// Neither town is index 0, so a town field left at zero cannot pass for the right one in the event
// checks. As a bit in a merchant's ban mask, kTown is 1 << 1 = 2.
constexpr uint8_t kTown = 1;
constexpr uint8_t kOtherTown = 2;
// Large enough that cash limits a purchase just where a test lowers it, yet far below the int32_t
// limit of 2147483647, so revenue can be added without overflow.
constexpr int32_t kRichCash = 50000000;

// Gives each test an open market with 60000 of every good and rich merchants. The state lives in
// globals, so anything a test changes stays changed until the next SetUp.
class TradeCommandsTest : public CommandFixture {
protected:
    void SetUp() override {
        SetUpFleetWorld(4, 3);
        // The queues are global and keep their contents between tests. Leftover events would show
        // up in the walk over the queue, and old letters in the letter counts.
        g_EventQueue.Clear();
        g_MessageQueue.Reset();
        for (uint32_t t = 0; t < g_World.townCount; ++t) {
            CTown& town = g_World.towns[t];
            town.buildingFlags |= TB_MARKET_OPEN;
            for (uint32_t g = 0; g < 24; ++g)
                town.goods.stock[g] = 60000;
            // Runs after the stock loop, so the town's thresholds are computed with the 60000
            // already in place.
            town.ComputeThresholds(false);
        }
        for (uint32_t m = 0; m < g_World.merchantCount; ++m)
            g_World.merchants[m].cash = kRichCash;
    }

    // A ship of the merchant lying in the town, with empty weapon slots.
    uint16_t Ship(uint8_t owner, uint8_t town = kTown, int32_t capacity = 40000, uint8_t type = 1) {
        uint16_t i;
        // CreateShip fills in the index, and the reference is used just for the set-up here.
        // Callers keep the index and go through S() to reach the ship.
        CShip& s = *g_FleetManager.CreateShip(i, town, SHIPKIND_IN_PORT);
        s.owner = owner;
        s.type = type;
        s.capacity = capacity;
        s.crew = 0;
        s.armedSailors = 0;
        s.state = SHIP_IDLE;
        s.lastTown = s.destinationTown = s.currentTown = town;
        // The slots are single bytes, so memset can write SLOT_EMPTY into each one. A zero would
        // not do: slot value 0 means an item of kind 0 is mounted there.
        std::memset(s.weaponSlots, SLOT_EMPTY, sizeof s.weaponSlots);
        std::memset(s.cargo, 0, sizeof s.cargo);
        // Has to come after the capacity, crew, weapons and cargo are set, so that the load
        // matches them. A test that later changes what is aboard by hand and needs the load to
        // follow calls it again.
        s.RecalcLoad();
        return i;
    }
    CShip& S(uint16_t i) { return g_FleetManager.ships[i]; }
    CKontor& Kontor(uint32_t merchant, uint32_t town = kTown) {
        // Creates the kontor when the merchant has none in that town. A test that relies on a
        // missing kontor must therefore not call this helper for that merchant and town.
        return *g_World.GetOrCreateKontor(merchant, town, true);
    }
    CTown& T(uint32_t town = kTown) { return g_World.towns[town]; }

    // A convoy lying in the town made of the given ships, the first its leader.
    uint16_t Convoy(const std::vector<uint16_t>& ships, uint8_t town = kTown, uint16_t kind = 0) {
        return MakePortConvoy(ships, town, kind);
    }

    // Saves world, fleet and event queue one after the other into a single byte string, so one
    // comparison covers all three. Letters are not part of it, which is why callers count
    // g_MessageQueue.posted separately.
    static std::vector<uint8_t> StateBytes() {
        ByteWriter out;
        g_World.Save(out);
        g_FleetManager.Save(out);
        g_EventQueue.Save(out);
        return out.Data();
    }

    TempDir dir;
};

// A plain lookup by type number; no command is run. The number is printed on failure, since the
// loop itself would not tell which type has no handler.
TEST_F(TradeCommandsTest, EveryTradeTypeHasItsHandler) {
    for (uint32_t type :
         {1u, 2u, 8u, 9u, 25u, 26u, 27u, 58u, 86u, 88u, 89u, 90u, 91u, 92u, 94u, 98u, 99u, 102u, 103u})
        EXPECT_NE(GetCommandHandler(type), nullptr) << type;
}

// Commands that fail a check leave the world, the fleet and the event queue byte for byte as
// they were, and post no letter.
TEST_F(TradeCommandsTest, RefusedCommandsChangeNothing) {
    // The ships and kontors below are shared by all the cases. They are chosen so that a case can
    // fail on the check it names: one ship lies in another town, one belongs to a banned merchant,
    // and one leads a convoy.
    const uint16_t ship = Ship(0);
    const uint16_t elsewhere = Ship(0, kOtherTown);
    const uint16_t rival = Ship(1);
    S(ship).cargo[GOOD_BEER] = 4000;
    S(ship).weaponSlots[0] = 2;
    // Kind 2 is a heavy item and fills a pair of slots: the kind goes into the even slot and
    // SLOT_LARGE_HALF into the odd one. Setting slot 0 alone would leave half an item.
    S(ship).weaponSlots[1] = SLOT_LARGE_HALF;
    S(ship).RecalcLoad();
    // The one kontor in this test, for merchant 0 in kTown. The "no kontor" cases depend on
    // merchants 1 and 2 having none here, and on merchant 0 having none in kOtherTown.
    CKontor& k = Kontor(0);
    k.goods.stock[GOOD_GRAIN] = 10000;
    k.goods.shipWeapons[0] = 5000;
    k.goods.handWeapons = 50;
    const uint16_t kontorIndex = g_World.GetKontorIndex(&k);
    const uint16_t leader = Ship(0);
    const uint16_t member = Ship(0);
    S(leader).cargo[GOOD_BEER] = 2000;
    // Exactly the number that the convoy leader case asks to unload, so a shortage of hand weapons
    // cannot be what refuses it.
    S(leader).armedSailors = 5;
    const uint16_t convoy = Convoy({leader, member});
    // Counted once the last ship has been made, so it is the first index past the end. Creating
    // another ship after this line would turn the "ship index = count" cases into valid ones.
    const uint16_t ships = g_FleetManager.GetShipCount();
    const uint16_t towns = static_cast<uint16_t>(g_World.townCount);
    const uint16_t merchants = g_World.merchantCount;
    // Bans the rival from kTown, while merchant 2 below is left without cash for the convoy
    // purchase and the wagon fee.
    M(1).tradeBanMask = 1 << kTown;
    M(2).cash = 0;
    int32_t low = 0, high = 0;
    // The smithy cases step just outside this band, with low - 1, high + 1 and high / 2 + 1 for a
    // sale. Without a valid band those offers would mean nothing, so the test stops here.
    ASSERT_TRUE(GetSmithyPriceBand(kTown, 0, low, high));

    struct Case {
        const char* what;
        GameCommand command;
    };
    // Indexes are tried at exactly the count, the smallest value out of range, and amounts at
    // zero, below zero or just under a unit: 1999 of grain is refused because its unit is 2000.
    const Case cases[] = {
        {"sell: ship index = count", MakeShipSellCommand(200, GOOD_BEER, ships, kTown)},
        {"sell: town index = count", MakeShipSellCommand(200, GOOD_BEER, ship, towns)},
        {"sell: good 24", MakeShipSellCommand(200, 24, ship, kTown)},
        {"sell: no amount", MakeShipSellCommand(0, GOOD_BEER, ship, kTown)},
        {"sell: negative amount", MakeShipSellCommand(-2000, GOOD_BEER, ship, kTown)},
        {"sell: ship lies elsewhere", MakeShipSellCommand(200, GOOD_BEER, elsewhere, kTown)},
        {"sell: owner banned", MakeShipSellCommand(200, GOOD_BEER, rival, kTown)},
        {"buy: ship lies elsewhere", MakeShipBuyCommand(2000, GOOD_GRAIN, elsewhere, kTown)},
        {"buy: owner banned", MakeShipBuyCommand(2000, GOOD_GRAIN, rival, kTown)},
        {"buy: negative amount", MakeShipBuyCommand(-2000, GOOD_GRAIN, ship, kTown)},
        {"buy: less than a unit", MakeShipBuyCommand(1999, GOOD_GRAIN, ship, kTown)},
        {"ship-kontor: no kontor there", MakeShipKontorGoodsCommand(2000, elsewhere, GOOD_GRAIN, true)},
        {"ship-kontor: good 24", MakeShipKontorGoodsCommand(2000, ship, 24, true)},
        {"ship-kontor: ship index = count", MakeShipKontorGoodsCommand(2000, ships, GOOD_GRAIN, true)},
        {"weapons: ship lies elsewhere", MakeShipKontorWeaponsCommand(0, kTown, false, elsewhere, 1)},
        {"weapons: town = count",
         MakeShipKontorWeaponsCommand(0, static_cast<uint8_t>(towns), false, ship, 1)},
        {"weapons: no count", MakeShipKontorWeaponsCommand(0, kTown, false, ship, 0)},
        {"weapons: leader of an open convoy unloads",
         MakeShipKontorWeaponsCommand(6, kTown, true, leader, 5)},
        {"convoy sell: convoy = count",
         MakeConvoySellCommand(2000, GOOD_BEER, g_FleetManager.convoyCapacity, 0, kTown)},
        {"convoy sell: other town", MakeConvoySellCommand(2000, GOOD_BEER, convoy, 0, kOtherTown)},
        {"convoy sell: merchant = count", MakeConvoySellCommand(2000, GOOD_BEER, convoy, merchants, kTown)},
        {"convoy buy: no cash", MakeConvoyBuyCommand(2000, GOOD_GRAIN, convoy, 2, kTown)},
        {"convoy buy: good 24", MakeConvoyBuyCommand(2000, 24, convoy, 0, kTown)},
        {"convoy-kontor: no kontor", MakeConvoyKontorGoodsCommand(2000, convoy, GOOD_GRAIN, 1, true)},
        {"kontor sell: no kontor", MakeKontorSellCommand(2000, GOOD_GRAIN, 1, kTown)},
        {"kontor sell: no amount", MakeKontorSellCommand(0, GOOD_GRAIN, 0, kTown)},
        {"kontor buy: merchant = count", MakeKontorBuyCommand(2000, GOOD_GRAIN, merchants, kTown)},
        {"kontor buy: good 24", MakeKontorBuyCommand(2000, 24, 0, kTown)},
        {"smithy: buy below the price", MakeSmithyItemCommand(0, 0, low - 1, kTown, false)},
        {"smithy: buy above the price", MakeSmithyItemCommand(0, 0, high + 1, kTown, false)},
        {"smithy: sell above half the price", MakeSmithyItemCommand(0, 0, high / 2 + 1, kTown, true)},
        {"smithy: negative money", MakeSmithyItemCommand(0, 0, -100, kTown, true)},
        {"smithy: no kontor", MakeSmithyItemCommand(1, 0, low, kTown, false)},
        {"smithy items: no count", MakeKontorSmithyItemsCommand(0, 0, kTown, 0, 0, false)},
        {"smithy items: sale above the price",
         MakeKontorSmithyItemsCommand(2 * high + 1, 0, kTown, 0, 2, false)},
        {"smithy items: town short", MakeKontorSmithyItemsCommand(low * 2, 0, kTown, 0, 2, true)},
        {"productivity above 100", MakeProductivityCommand(0, kTown, 9, 101)},
        {"limits: free kontor slot", MakeKontorLimitsCommand(0, 100, g_World.kontorCapacity - 1, GOOD_GRAIN)},
        {"limits: kontor = capacity", MakeKontorLimitsCommand(0, 100, g_World.kontorCapacity, GOOD_GRAIN)},
        {"limits: good 24", MakeKontorLimitsCommand(0, 100, kontorIndex, 24)},
        {"administrator: operation 2", MakeKontorAdministratorCommand(0, kTown, false) /* patched below */},
        {"administrator: release without one", MakeKontorAdministratorCommand(0, kTown, true)},
        {"auto trade: value 5", MakeKontorAutoTradeCommand(0, kTown, 5, 0)},
        {"auto trade: setting 3", MakeKontorAutoTradeCommand(0, kTown, 1, 3)},
        {"option: no kontor", MakeKontorOptionCommand(2, kTown, 3)},
        {"sell mask: good 24", MakeKontorSellMaskCommand(24, 0, kTown, true)},
        {"promote: not the administrator", MakePromoteAdministratorCommand(0, 0, kTown, 3)},
        {"wagon: loss above amount",
         MakeOverlandTripCommand(kTown, kOtherTown, 0, 1, 2, 50, 3, GOOD_GRAIN, 0)},
        {"wagon: town = count",
         MakeOverlandTripCommand(kTown, static_cast<uint8_t>(towns), 0, 1, 2, 50, 0, 0, 0)},
        {"wagon: good 24", MakeOverlandTripCommand(kTown, kOtherTown, 0, 1, 2, 50, 0, 24, 0)},
        {"wagon: fee beyond the cash", MakeOverlandTripCommand(kTown, kOtherTown, 2, 1, 2, 50, 0, 0, 0)},
        {"wagon: no amount", MakeOverlandTripCommand(kTown, kOtherTown, 0, 1, 0, 50, 0, 0, 0)},
    };
    // Each case is copied so that its parameters can be changed. All cases run on the same world,
    // which works because a refused command leaves it as it was for the next one.
    for (Case c : cases) {
        // The Make function takes a bool and can express just two operations. The third value has
        // to be written straight into the parameter.
        if (std::string(c.what) == "administrator: operation 2") c.command.params[2] = 2;
        // Taken anew for each case, so a command that does change something is reported under its
        // own name and does not make the later comparisons fail as well.
        const std::vector<uint8_t> before = StateBytes();
        const size_t letters = g_MessageQueue.posted.size();
        const int32_t cash = M(0).cash;
        c.command.Execute();
        EXPECT_EQ(StateBytes(), before) << c.what;
        EXPECT_EQ(g_MessageQueue.posted.size(), letters) << c.what;
        EXPECT_EQ(M(0).cash, cash) << c.what;
    }
}

// The amount bought is the smallest of request, room, town stock and what the cash pays for, cut
// down to whole units. Grain goes in units of 2000, so room for 5000 gives 4000 and a stock of
// 3500 gives 2000; beer goes in units of 200, so 2100 asked gives 2000.
TEST_F(TradeCommandsTest, ShipBuyClipsToRoomStockCashAndWholeUnits) {
    struct Case {
        const char* what;
        uint8_t good;
        int32_t asked;
        int32_t capacity;
        int32_t townStock;
        int32_t cash; // 0: rich
        int32_t bought;
    };
    const Case cases[] = {
        {"room 5000 for a Last good", GOOD_GRAIN, 20000, 5000, 60000, 0, 4000},
        {"town holds 3500 of a Last good", GOOD_GRAIN, 20000, 40000, 3500, 0, 2000},
        {"a part unit is not bought", GOOD_BEER, 2100, 40000, 60000, 0, 2000},
        {"enough of everything", GOOD_BEER, 4000, 40000, 60000, 0, 4000},
        {"no cash", GOOD_GRAIN, 4000, 40000, 60000, -1, 0},
    };
    for (const Case& c : cases) {
        // Google Test has already run SetUp once before the body. Calling it again here gives each
        // case fresh stock and cash.
        SetUp();
        const uint16_t i = Ship(0, kTown, c.capacity);
        T().goods.stock[c.good] = c.townStock;
        // The table's cash column is coded: 0 stands for rich, a negative value for no cash at
        // all, and a positive one would be the amount itself. The last case's -1 thus becomes 0.
        M(0).cash = c.cash == 0 ? kRichCash : (c.cash < 0 ? 0 : c.cash);
        // Asked before the command runs, while the town still holds its full stock. For a case
        // that buys nothing the result is not used, and the expected payment is 0.
        const int32_t expectedPrice = GetPurchasePrice(c.good, kTown, c.bought);
        const int32_t cash = M(0).cash;
        Run(MakeShipBuyCommand(c.asked, c.good, i, kTown));
        EXPECT_EQ(S(i).cargo[c.good], c.bought) << c.what;
        EXPECT_EQ(T().goods.stock[c.good], c.townStock - c.bought) << c.what;
        EXPECT_EQ(cash - M(0).cash, c.bought ? expectedPrice : 0) << c.what;
        TearDown();
    }
}

TEST_F(TradeCommandsTest, ShipBuyWithShortCashTakesTheLargestAffordableWholeUnits) {
    const uint16_t i = Ship(0);
    const int32_t unitPrice = GetPurchasePrice(GOOD_GRAIN, kTown, 2000);
    ASSERT_GT(unitPrice, 0);
    // Two thirds of the price of two loads: if 4000 cost 300, the cash is 200, which covers one
    // load of 2000 at about 150 but not both. The cash, not room or stock, is then what limits the
    // 20000 asked for.
    M(0).cash = 2 * GetPurchasePrice(GOOD_GRAIN, kTown, 4000) / 3;
    const int32_t cash = M(0).cash;
    Run(MakeShipBuyCommand(20000, GOOD_GRAIN, i, kTown));
    const int32_t bought = S(i).cargo[GOOD_GRAIN];
    const int32_t paid = cash - M(0).cash;
    EXPECT_GT(bought, 0);
    EXPECT_EQ(bought % 2000, 0);
    EXPECT_GE(M(0).cash, 0);
    // Paid the market's price of what was loaded; one more load would not have been affordable.
    T().goods.stock[GOOD_GRAIN] += bought;
    // The load has just been put back into the town's stock, so both price queries see the stock
    // that the command saw. Without that they would price a smaller stock and the sums would not
    // match.
    EXPECT_EQ(paid, GetPurchasePrice(GOOD_GRAIN, kTown, bought));
    EXPECT_GT(GetPurchasePrice(GOOD_GRAIN, kTown, bought + 2000), cash);
}

// A sale is limited to what is aboard and to whole units: 1400 aboard of 2000 asked sells 1400,
// and 250 asked sells 200 and leaves 1800. An empty hold sells nothing and brings no money.
TEST_F(TradeCommandsTest, ShipSellPaysTheRevenueOfWhatWasAboard) {
    struct Case {
        int32_t aboard;
        int32_t asked;
        int32_t sold;
    };
    const Case cases[] = {{4000, 2000, 2000}, {1400, 2000, 1400}, {0, 2000, 0}, {2000, 250, 200}};
    for (const Case& c : cases) {
        SetUp();
        const uint16_t i = Ship(0);
        S(i).cargo[GOOD_BEER] = c.aboard;
        const int32_t revenue = g_priceTable.GetSaleRevenue(GOOD_BEER, kTown, c.sold);
        const int32_t stock = T().goods.stock[GOOD_BEER];
        Run(MakeShipSellCommand(c.asked, GOOD_BEER, i, kTown));
        EXPECT_EQ(S(i).cargo[GOOD_BEER], c.aboard - c.sold) << c.asked;
        EXPECT_EQ(M(0).cash, kRichCash + revenue) << c.asked;
        EXPECT_EQ(T().goods.stock[GOOD_BEER], stock + c.sold) << c.asked;
        // Expected in the case that sells nothing too, so the cargo mark must not be made to
        // depend on an amount having moved.
        EXPECT_TRUE(S(i).changeMarks & SHIPCHG_CARGO);
        TearDown();
    }
}

// Merchant 0 is under the same kind of ban that makes a ship's sale fail, yet his kontor still
// buys and sells. The ban check belongs to the ship commands and must not move into code shared
// with the kontor.
TEST_F(TradeCommandsTest, KontorTradesClipToStockAndIgnoreTheBan) {
    CKontor& k = Kontor(0);
    M(0).tradeBanMask = 1 << kTown;
    // A kontor holding none of the good sells nothing for nothing.
    Run(MakeKontorSellCommand(2000, GOOD_WINE, 0, kTown));
    EXPECT_EQ(M(0).cash, kRichCash);
    EXPECT_EQ(k.goods.stock[GOOD_WINE], 0);

    k.goods.stock[GOOD_WINE] = 1000;
    // The kontor has 1000 to give, so the revenue is that of 1000 and not of the 5000 asked for.
    const int32_t revenue = g_priceTable.GetSaleRevenue(GOOD_WINE, kTown, 1000);
    Run(MakeKontorSellCommand(5000, GOOD_WINE, 0, kTown));
    EXPECT_EQ(k.goods.stock[GOOD_WINE], 0);
    EXPECT_EQ(M(0).cash, kRichCash + revenue);
    EXPECT_EQ(T().goods.stock[GOOD_WINE], 61000);

    // The town holds 3500 of a Last good: two whole loads are bought.
    T().goods.stock[GOOD_TIMBER] = 3500;
    // Priced while the town still holds 3500. Of the 10000 asked for, 2000 is bought and 1500
    // stays behind, less than another load.
    const int32_t price = GetPurchasePrice(GOOD_TIMBER, kTown, 2000);
    const int32_t cash = M(0).cash;
    Run(MakeKontorBuyCommand(10000, GOOD_TIMBER, 0, kTown));
    EXPECT_EQ(k.goods.stock[GOOD_TIMBER], 2000);
    EXPECT_EQ(T().goods.stock[GOOD_TIMBER], 1500);
    EXPECT_EQ(cash - M(0).cash, price);

    // Short of cash: whole units within the cash.
    T().goods.stock[GOOD_TIMBER] = 60000;
    // One coin short of three loads at the restored stock, so two are bought and the 2000 already
    // in the kontor grows to 6000.
    M(0).cash = GetPurchasePrice(GOOD_TIMBER, kTown, 6000) - 1;
    Run(MakeKontorBuyCommand(20000, GOOD_TIMBER, 0, kTown));
    EXPECT_EQ(k.goods.stock[GOOD_TIMBER], 2000 + 4000);
    EXPECT_GE(M(0).cash, 0);
}

// Goods move in whole loads of 2000 in either direction, limited by the source's stock and,
// towards the ship, by its room. The direction comes from the flag and not from the sign of the
// amount, so -4000 with toShip set still loads 4000.
TEST_F(TradeCommandsTest, GoodsMoveBetweenShipAndKontorInWholeHoldUnits) {
    struct Case {
        bool toShip;
        int32_t asked;
        int32_t capacity;
        int32_t kontorStock;
        int32_t aboard;
        int32_t moved;
    };
    const Case cases[] = {
        {true, 6000, 40000, 5000, 0, 4000},   // the kontor's stock, in whole loads
        {true, 10000, 3000, 50000, 0, 2000},  // the room
        {true, -4000, 40000, 50000, 0, 4000}, // the magnitude counts
        {false, 3000, 40000, 0, 4000, 2000},  // a part load stays aboard
        {false, 8000, 40000, 0, 4000, 4000},  // no more than aboard
    };
    for (const Case& c : cases) {
        SetUp();
        const uint16_t i = Ship(0, kTown, c.capacity);
        CKontor& k = Kontor(0);
        k.goods.stock[GOOD_GRAIN] = c.kontorStock;
        k.averagePrice[GOOD_GRAIN] = 0.25f;
        S(i).cargo[GOOD_GRAIN] = c.aboard;
        S(i).avgPrice[GOOD_GRAIN] = 0.5f;
        Run(MakeShipKontorGoodsCommand(c.asked, i, GOOD_GRAIN, c.toShip));
        // Lets one pair of checks serve both directions: what the ship gains the kontor loses, and
        // the other way round.
        const int32_t sign = c.toShip ? 1 : -1;
        EXPECT_EQ(S(i).cargo[GOOD_GRAIN], c.aboard + sign * c.moved) << c.asked;
        EXPECT_EQ(k.goods.stock[GOOD_GRAIN], c.kontorStock - sign * c.moved) << c.asked;
        if (c.toShip && c.moved) {
            // The receiving side starts empty in each case, so it must take over the sender's
            // average price and drop its own old 0.5. The unloading check below is the mirror
            // image, with the kontor taking 0.5 in place of its 0.25.
            EXPECT_FLOAT_EQ(S(i).avgPrice[GOOD_GRAIN], 0.25f);
        }
        if (!c.toShip && c.moved) {
            EXPECT_FLOAT_EQ(k.averagePrice[GOOD_GRAIN], 0.5f);
        }
        TearDown();
    }
}

// The request of 20000 is far more than the convoy can take. Each of the merchant's own ships has
// room for two loads, 4000, and the other merchant's ship gets nothing although it has room for
// 40000.
TEST_F(TradeCommandsTest, ConvoyBuyPaysOnlyForWhatIsLoaded) {
    const uint16_t a = Ship(0, kTown, 5000);
    const uint16_t b = Ship(0, kTown, 5000);
    const uint16_t foreign = Ship(1, kTown, 40000);
    const uint16_t ci = Convoy({a, b, foreign});
    const int32_t first = GetPurchasePrice(GOOD_GRAIN, kTown, 4000);
    Run(MakeConvoyBuyCommand(20000, GOOD_GRAIN, ci, 0, kTown));
    EXPECT_EQ(S(a).cargo[GOOD_GRAIN], 4000);
    EXPECT_EQ(S(b).cargo[GOOD_GRAIN], 4000);
    EXPECT_EQ(S(foreign).cargo[GOOD_GRAIN], 0);
    EXPECT_EQ(T().goods.stock[GOOD_GRAIN], 60000 - 8000);
    // The second ship's load is priced after the first has left the town with 60000 - 4000 =
    // 56000. Setting that stock by hand gives its price, and the sum of the two is what the
    // merchant must have paid.
    T().goods.stock[GOOD_GRAIN] = 56000;
    const int32_t second = GetPurchasePrice(GOOD_GRAIN, kTown, 4000);
    EXPECT_EQ(kRichCash - M(0).cash, first + second);
    EXPECT_TRUE(g_FleetManager.convoys[ci].changeMarks & SHIPCHG_CARGO);

    // Short of cash, the first ship is served with what the cash buys in whole loads and the
    // buying stops there.
    T().goods.stock[GOOD_GRAIN] = 60000;
    M(0).cash = GetPurchasePrice(GOOD_GRAIN, kTown, 4000) - 1;
    const int32_t cash = M(0).cash;
    // Emptied so that the cargo checked afterwards comes from the second purchase alone.
    std::memset(S(a).cargo, 0, sizeof S(a).cargo);
    std::memset(S(b).cargo, 0, sizeof S(b).cargo);
    Run(MakeConvoyBuyCommand(20000, GOOD_GRAIN, ci, 0, kTown));
    const int32_t bought = S(a).cargo[GOOD_GRAIN];
    EXPECT_EQ(bought % 2000, 0);
    // The cash is one coin below the price of 4000, so one load at most is possible. Buying none
    // is allowed as well, and the payment must then be 0.
    EXPECT_LT(bought, 4000);
    EXPECT_EQ(S(b).cargo[GOOD_GRAIN], 0);
    EXPECT_GE(M(0).cash, 0);
    // Puts the stock back to what it was when the first ship bought, since the price query below
    // has to start from there.
    T().goods.stock[GOOD_GRAIN] = 60000;
    EXPECT_EQ(cash - M(0).cash, bought ? GetPurchasePrice(GOOD_GRAIN, kTown, bought) : 0);
}

// The 2400 is drawn ship by ship: a gives all its 1000, the foreign ship in between is skipped,
// and b gives the remaining 1400, which leaves 3000 - 1400 = 1600.
TEST_F(TradeCommandsTest, ConvoySellGivesFromTheMerchantsShipsInChainOrder) {
    const uint16_t a = Ship(0);
    const uint16_t foreign = Ship(1);
    const uint16_t b = Ship(0);
    S(a).cargo[GOOD_BEER] = 1000;
    S(foreign).cargo[GOOD_BEER] = 5000;
    S(b).cargo[GOOD_BEER] = 3000;
    const uint16_t ci = Convoy({a, foreign, b});
    M(0).tradeBanMask = 1 << kTown; // the ban does not reach convoys
    // One revenue for the whole 2400, unlike the convoy purchase, which is paid ship by ship.
    // Adding up a revenue per ship would give other sums wherever the price moves with the stock.
    const int32_t revenue = g_priceTable.GetSaleRevenue(GOOD_BEER, kTown, 2400);
    Run(MakeConvoySellCommand(2400, GOOD_BEER, ci, 0, kTown));
    EXPECT_EQ(S(a).cargo[GOOD_BEER], 0);
    EXPECT_EQ(S(foreign).cargo[GOOD_BEER], 5000);
    EXPECT_EQ(S(b).cargo[GOOD_BEER], 1600);
    EXPECT_EQ(M(0).cash, kRichCash + revenue);
    EXPECT_EQ(T().goods.stock[GOOD_BEER], 60000 + 2400);
}

TEST_F(TradeCommandsTest, ConvoyAndKontorExchangeGoods) {
    const uint16_t a = Ship(0, kTown, 3000);
    const uint16_t b = Ship(0, kTown, 40000);
    const uint16_t ci = Convoy({a, b});
    CKontor& k = Kontor(0);
    k.goods.stock[GOOD_GRAIN] = 9000;
    k.averagePrice[GOOD_GRAIN] = 0.3f;
    // a has room for one load only; b takes the rest.
    Run(MakeConvoyKontorGoodsCommand(6000, ci, GOOD_GRAIN, 0, true));
    EXPECT_EQ(S(a).cargo[GOOD_GRAIN], 2000);
    EXPECT_EQ(S(b).cargo[GOOD_GRAIN], 4000);
    EXPECT_EQ(k.goods.stock[GOOD_GRAIN], 3000);
    // The amount is negative, but its magnitude counts. Of the 5000, a gives its single load of
    // 2000; 3000 is still wanted, of which b can give one whole load, so 4000 moves in all and the
    // kontor goes from 3000 to 7000.
    Run(MakeConvoyKontorGoodsCommand(-5000, ci, GOOD_GRAIN, 0, false));
    EXPECT_EQ(S(a).cargo[GOOD_GRAIN], 0);
    EXPECT_EQ(S(b).cargo[GOOD_GRAIN], 2000);
    EXPECT_EQ(k.goods.stock[GOOD_GRAIN], 7000);
    // An empty kontor gives nothing.
    k.goods.stock[GOOD_WINE] = 0;
    Run(MakeConvoyKontorGoodsCommand(2000, ci, GOOD_WINE, 0, true));
    EXPECT_EQ(S(a).cargo[GOOD_WINE] + S(b).cargo[GOOD_WINE], 0);
}

TEST_F(TradeCommandsTest, WeaponItemsFindTheirSlots) {
    const uint16_t i = Ship(0, kTown, 60000);
    CKontor& k = Kontor(0);
    // Points into the ship's own array, so the checks below see what each command wrote without
    // fetching it again.
    uint8_t* slots = S(i).weaponSlots;
    // Heavy items: pair 0/1 has an unusable half, pair 2/3 is half taken, 4/5 is free.
    slots[1] = SLOT_ABSENT;
    slots[3] = 0;
    // Enough for two heavy items, which take 2000 of the stock each; one is mounted and 2000
    // stays. A light item, further down, takes 1000.
    k.goods.shipWeapons[2] = 2 * 2000;
    Run(MakeShipKontorWeaponsCommand(2, kTown, false, i, 1));
    EXPECT_EQ(slots[0], SLOT_EMPTY);
    EXPECT_EQ(slots[2], SLOT_EMPTY);
    EXPECT_EQ(slots[4], 2);
    EXPECT_EQ(slots[5], SLOT_LARGE_HALF);
    EXPECT_EQ(k.goods.shipWeapons[2], 2000);

    // Light items go beside the unusable slot first.
    k.goods.shipWeapons[0] = 2 * 1000;
    Run(MakeShipKontorWeaponsCommand(0, kTown, false, i, 2));
    // Slot 0 is usable for a light item because its partner is absent, and slot 2 because its
    // partner already holds one. The free pairs further on stay whole for heavy items.
    EXPECT_EQ(slots[0], 0);
    EXPECT_EQ(slots[2], 0);
    EXPECT_EQ(k.goods.shipWeapons[0], 0);

    // Taking kind 0 back: slot 3 (odd) and slot 2 go; slot 0 too. A heavy item's pair is never split.
    Run(MakeShipKontorWeaponsCommand(0, kTown, true, i, 10));
    EXPECT_EQ(slots[0], SLOT_EMPTY);
    EXPECT_EQ(slots[2], SLOT_EMPTY);
    EXPECT_EQ(slots[3], SLOT_EMPTY);
    // The kontor gets back 3000 and not just the 2000 it gave, because the item in slot 3 was put
    // there by the test. Asking for 10 takes what there is and is no error.
    EXPECT_EQ(k.goods.shipWeapons[0], 3000);
    Run(MakeShipKontorWeaponsCommand(2, kTown, true, i, 10));
    EXPECT_EQ(slots[4], SLOT_EMPTY);
    EXPECT_EQ(slots[5], SLOT_EMPTY);
    EXPECT_EQ(k.goods.shipWeapons[2], 4000);

    // Hand weapons: limited by the kontor's pieces and the room (ten units a piece).
    k.goods.handWeapons = 30;
    // Kinds 6 and 7 both move hand weapons, which are kept as the ship's armed sailors and not in
    // slots. The kontor's 30 pieces are the limit here, since the room of 60000 would hold far
    // more than 100.
    Run(MakeShipKontorWeaponsCommand(6, kTown, false, i, 100));
    EXPECT_EQ(S(i).armedSailors, 30);
    EXPECT_EQ(k.goods.handWeapons, 0);
    Run(MakeShipKontorWeaponsCommand(7, kTown, true, i, 12));
    EXPECT_EQ(S(i).armedSailors, 18);
    EXPECT_EQ(k.goods.handWeapons, 12);
}

// The offer sent with the command is the price paid, as long as it lies within the band. A single
// item is booked under miscellaneous expenses or income, while the command for several items books
// purchases and sales.
TEST_F(TradeCommandsTest, SmithyTradesAtTheSmithysPrice) {
    CKontor& k = Kontor(0);
    int32_t low = 0, high = 0;
    ASSERT_TRUE(GetSmithyPriceBand(kTown, 5, low, high));
    const int32_t today = T().GetSmithyPrice(5);
    EXPECT_GE(today, low);
    EXPECT_LE(today, high);
    T().goods.shipWeapons[5] = 1000;
    Run(MakeSmithyItemCommand(0, 5, today, kTown, false));
    EXPECT_EQ(k.goods.shipWeapons[5], 1000);
    EXPECT_EQ(T().goods.shipWeapons[5], 0);
    EXPECT_EQ(M(0).cash, kRichCash - today);
    EXPECT_EQ(M(0).totalMiscExpenses, today);
    // The town holds none now: a second purchase changes nothing.
    Run(MakeSmithyItemCommand(0, 5, today, kTown, false));
    EXPECT_EQ(k.goods.shipWeapons[5], 1000);
    // Half of today's price is an offer the smithy accepts when it buys. The item's 1000 units go
    // back from the kontor to the town.
    Run(MakeSmithyItemCommand(0, 5, today / 2, kTown, true));
    EXPECT_EQ(k.goods.shipWeapons[5], 0);
    EXPECT_EQ(T().goods.shipWeapons[5], 1000);
    EXPECT_EQ(M(0).totalMiscIncome, today / 2);

    // Several items: hand weapons bought from the town, items sold into a capped stock.
    T().goods.handWeapons = 10;
    // The 400 is the sum for all four pieces, not a price for each. Hand weapons are counted in
    // pieces, so the stocks change by 4, while ship weapons change by 1000 an item.
    Run(MakeKontorSmithyItemsCommand(400, 0, kTown, 6, 4, true));
    EXPECT_EQ(k.goods.handWeapons, 4);
    EXPECT_EQ(T().goods.handWeapons, 6);
    EXPECT_EQ(M(0).totalPurchases, 400);
    k.goods.shipWeapons[0] = 3000;
    T().goods.shipWeapons[0] = SMITHY_TOWN_STOCK_CAP - 500;
    // Asked again because low and high still hold the band of kind 5, and the sale below is of
    // kind 0.
    ASSERT_TRUE(GetSmithyPriceBand(kTown, 0, low, high));
    Run(MakeKontorSmithyItemsCommand(high, 0, kTown, 0, 2, false));
    EXPECT_EQ(k.goods.shipWeapons[0], 1000);
    // The kontor gives up the full 2000 and is paid for both items, but the town has room for just
    // 500 below its cap and the other 1500 is gone. The payment of high is half the top price for
    // each of the two.
    EXPECT_EQ(T().goods.shipWeapons[0], SMITHY_TOWN_STOCK_CAP);
    EXPECT_EQ(M(0).totalSales, high);
}

// A wagon trip is stored as an event that is due at once, and its bytes carry the route, fee,
// amount, good and loss. The test reads those bytes directly, so moving a field in the event has
// to be matched here.
TEST_F(TradeCommandsTest, WagonTripIsScheduledWithItsLoad) {
    // Keep the trip in the queue to look at it: a running dispatch reaches it by itself.
    g_EventQueue.SetDispatching(true);
    Run(MakeOverlandTripCommand(kTown, kOtherTown, 0, 1, 5, 100, 1, GOOD_GRAIN, 2));
    uint16_t slot = g_EventQueue.GetHead();
    // The walk over the queue further down ends on the same condition, an index at or past the
    // capacity. A head like that means an empty queue, and GetEvent must not be called with it.
    ASSERT_LT(slot, g_EventQueue.GetCapacity());
    const ScheduledEvent* e = g_EventQueue.GetEvent(slot);
    EXPECT_EQ(e->type, EREIGNIS_GEBURTSTAG);
    EXPECT_EQ(e->due, g_World.tick);
    EXPECT_EQ(e->U8(8), kTown);
    EXPECT_EQ(e->U8(9), kOtherTown);
    EXPECT_EQ(e->U8(10), 0);
    // Multiplication and division bind tighter than &, so 1 * 200 / 5 = 40, masking bit 0 leaves
    // 40, and setting it gives 41. The loss share therefore has to stay out of bit 0, which is a
    // flag of its own.
    EXPECT_EQ(e->U8(11), (1 * 200 / 5 & 0xFE) | 1); // 40 per cent, a player's trip
    EXPECT_EQ(e->U16(16), 100);
    EXPECT_EQ(e->U16(18), 5);
    EXPECT_EQ(e->U8(20), GOOD_GRAIN);
    EXPECT_EQ(e->U8(23), 2);

    // A lead wagon without loss travels quietly when one from the same gate is waiting.
    ScheduledEvent* waiting = g_EventQueue.GetEvent(slot);
    // Patches the waiting trip by hand so that the next one from kTown finds it. The trip from
    // kOtherTown has no such partner.
    waiting->SetU8(21, 1);
    waiting->SetU8(22, 3);
    Run(MakeOverlandTripCommand(kTown, kOtherTown, 0, 1, 3, 0, 0, GOOD_BEER, 0));
    Run(MakeOverlandTripCommand(kOtherTown, kTown, 0, 1, 3, 0, 0, GOOD_BEER, 0));
    std::vector<uint8_t> bits;
    for (uint16_t s = g_EventQueue.GetHead(); s < g_EventQueue.GetCapacity();
         s = g_EventQueue.GetEvent(s)->next)
        if (g_EventQueue.GetEvent(s)->U8(20) == GOOD_BEER) bits.push_back(g_EventQueue.GetEvent(s)->U8(11));
    // With no loss the share is 0, so the byte is just its lowest bit: 0 for the trip that found
    // the waiting one, 1 for the one that did not. The order relies on events with the same due
    // tick staying in the order they were added.
    EXPECT_EQ(bits, (std::vector<uint8_t>{0, 1}));
    // The queue is global and outlives this test, so the flag is switched off again here.
    g_EventQueue.SetDispatching(false);
}

// One kontor goes through its settings in sequence, and the order matters: the limits are tried
// before and after an administrator is hired, and the promotion needs the one hired earlier.
TEST_F(TradeCommandsTest, KontorSettings) {
    CKontor& k = Kontor(0);
    const uint16_t kontorIndex = g_World.GetKontorIndex(&k);

    // Productivity of the first slot of the business type.
    const uint16_t s1 = g_World.AllocProductionSlot();
    const uint16_t s2 = g_World.AllocProductionSlot();
    ASSERT_NE(s1, INDEX_NONE);
    g_World.productionSlots[s1].Init(kTown, 9, 1);
    g_World.productionSlots[s2].Init(kTown, 11, 1);
    g_World.productionSlots[s1].next = s2;
    g_World.productionSlots[s2].next = INDEX_NONE;
    // The kontor's slots form a chain by index that ends at INDEX_NONE. Type 11 is second in it,
    // so the command has to walk past the slot of type 9 and leave that one at 1.0.
    k.productionHead = s1;
    Run(MakeProductivityCommand(0, kTown, 11, 40));
    EXPECT_FLOAT_EQ(g_World.productionSlots[s2].staffing, 0.4f);
    EXPECT_FLOAT_EQ(g_World.productionSlots[s1].staffing, 1.0f);

    // Limits without an administrator clear both tables whatever they carry.
    k.stockLimit[3] = 7;
    k.tradeSetting[4] = -9;
    // The command names grain, but without an administrator the entries of goods 3 and 4 are wiped
    // as well, and the values it carries are not stored.
    Run(MakeKontorLimitsCommand(2000, 55, kontorIndex, GOOD_GRAIN));
    EXPECT_EQ(k.stockLimit[3], 0);
    EXPECT_EQ(k.tradeSetting[4], 0);
    EXPECT_EQ(k.tradeSetting[GOOD_GRAIN], 0);

    // Hire an administrator: skill 0, base wage.
    Run(MakeKontorAdministratorCommand(0, kTown, false));
    // An administrator is an index into the pirate records, and 0xFFFF stands for none. The check
    // must come first, because the index is used on the array right below.
    ASSERT_LT(k.administrator, g_FleetManager.pirateCapacity);
    const uint16_t admin = k.administrator;
    EXPECT_EQ(g_FleetManager.pirates[admin].skillB, 0);
    EXPECT_EQ(g_FleetManager.pirates[admin].wage, 10);
    Run(MakeKontorAdministratorCommand(0, kTown, false)); // already has one
    EXPECT_EQ(k.administrator, admin);

    // A negative setting stands for buying: it is kept as -120, while the merchant's remembered
    // buying price is its magnitude, 120. It also switches on bit 0 of the trade flags, and the
    // pair of zeros sent afterwards clears bits 0 and 1.
    Run(MakeKontorLimitsCommand(2000, -120, kontorIndex, GOOD_GRAIN));
    EXPECT_EQ(k.stockLimit[GOOD_GRAIN], 2000);
    EXPECT_EQ(k.tradeSetting[GOOD_GRAIN], -120);
    EXPECT_EQ(M(0).tradePriceA[GOOD_GRAIN][REMEMBERED_BUY], 120);
    EXPECT_EQ(k.tradeFlags & 1, 1);
    Run(MakeKontorLimitsCommand(0, 0, kontorIndex, GOOD_GRAIN));
    EXPECT_EQ(k.tradeFlags & 3, 0);

    // Promotion: level, wage and the letter with the wage and the names.
    Run(MakePromoteAdministratorCommand(admin, 0, kTown, 130));
    EXPECT_EQ(g_FleetManager.pirates[admin].skillB, 130);
    EXPECT_EQ(g_FleetManager.pirates[admin].wage, 70);
    ASSERT_EQ(CountLetters(BRIEFSINN_VERWALTERAUFSTIEG), 1u);
    // The promotion was the last command run, so its letter is the last one posted. The count
    // above makes sure there is one before back() is called on the list.
    const PlayerMessage& letter = g_MessageQueue.posted.back().letter;
    EXPECT_EQ(letter.subject, kTown);
    EXPECT_EQ(letter.U16(8), k.GetAssignedPersonValue());
    EXPECT_EQ(letter.U8(10), g_FleetManager.pirates[admin].firstName);

    // Release: the record goes back and automatic trade stops.
    k.tradeFlags |= 3;
    // The flags were set by hand just before, since the zero limits had already cleared them.
    // Otherwise the check below would pass even if the release did not touch them.
    Run(MakeKontorAdministratorCommand(0, kTown, true));
    EXPECT_EQ(k.administrator, 0xFFFF);
    EXPECT_EQ(k.tradeFlags & 3, 0);

    // Value 4 and setting 2 lie just below the 5 and 3 that are refused elsewhere, so this pins
    // the upper edge of both ranges.
    Run(MakeKontorAutoTradeCommand(0, kTown, 4, 2));
    EXPECT_EQ(k.rentLevel[2], 4);
    Run(MakeKontorOptionCommand(0, kTown, 3));
    EXPECT_EQ(k.guards, 3);
    // The mask has one bit per good, and switching a good off must clear its own bit again, which
    // leaves the mask at 0 here.
    Run(MakeKontorSellMaskCommand(GOOD_SALT, 0, kTown, true));
    EXPECT_EQ(k.sellMask, 1u << GOOD_SALT);
    Run(MakeKontorSellMaskCommand(GOOD_SALT, 0, kTown, false));
    EXPECT_EQ(k.sellMask, 0u);
}
} // namespace
