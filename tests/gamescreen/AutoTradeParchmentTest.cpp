/*
 * Exercises the auto-trade parchment without its widgets by calling the methods that stand behind
 * its buttons, boxes and drags. A change made on the parchment posts a route command into the
 * session's outgoing queue, and the tests read the queue back to compare good, row, amount and
 * price. The route stop itself changes when the test runs the queued commands through their
 * executor. Reading does not empty the queue, so the tests note its size before an action and look
 * at what was added behind it. The route store, fleet, world and session are globals that the
 * fixture fills and empties around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "commands/CommandBlock.h"
#include "commands/Session.h"
#include "commands/handlers/RouteCommands.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetTestSupport.h"
#include "gamescreen/AutoTradeParchment.h"
#include "support/TempDir.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"

namespace {
// One decoded command. Price stands before amount, the order in which the command carries them, so
// the brace initialiser in Posted() depends on this order of fields.
struct Sent {
    uint16_t stop, merchant, good, row;
    int32_t price, amount;
};

class AutoTradeParchmentTest : public ::testing::Test {
protected:
    // Merchant 1 owns the ship and gets the same two remembered prices for every good, so a first
    // purchase is expected at -120 and a first sale at 150 whichever good a test picks.
    void SetUp() override {
        SetUpFleetWorld(5, 2);
        g_RouteStore.Free();
        g_Session.flags = SESSION_NET_HOST;
        CShip& s = *g_FleetManager.CreateShip(ship, 1, SHIPKIND_IN_PORT);
        s.owner = 1;
        s.type = 1;
        s.armedSailors = 0;
        std::memset(s.weaponSlots, 0, sizeof s.weaponSlots);
        // Room for 200 barrels (20 loads) besides the crew.
        // (A hold first made large enough that the weapons and crew leave room to measure.)
        s.capacity = 1000000;
        // Shifts the capacity by the difference between the wanted and the measured space. If
        // weapons and crew took 3000, the free space reads 997000, the capacity becomes 43000 and
        // 40000 units stay free: 200 barrels of 200 units or 20 loads of 2000.
        s.capacity += 40000 - static_cast<int32_t>(s.FreeCargoSpace(1));
        s.routeStop = ROUTE_STOP_NONE;
        CMerchant& m = *g_World.GetMerchant(1);
        for (uint32_t g = 0; g < kTradeGoodCount; ++g) {
            m.tradePriceA[g][0] = 120; // remembered buy price
            m.tradePriceA[g][1] = 150; // remembered sell price
        }
    }
    // The parchment closes first, while the session, the route and the ship it was opened on still
    // exist.
    void TearDown() override {
        parchment.Close();
        g_Session.Reset();
        g_RouteStore.Free();
        g_FleetManager.Reset(0, 0);
    }

    // Builds a closed route through the given towns, with no good traded at any stop, and makes it
    // the ship's route. The list must not be empty, since its first stop is read at the end. An
    // earlier ring stays allocated, which StopStepping uses.
    std::vector<uint16_t> Ring(const std::vector<uint8_t>& towns) {
        std::vector<uint16_t> ring;
        for (uint8_t t : towns) {
            const uint16_t s = g_RouteStore.AllocStop();
            AutoRouteStop& stop = g_RouteStore.stops[s];
            stop.town = t;
            for (uint32_t i = 0; i < ROUTE_GOODS; ++i) {
                // Row i holds good i, so until something is dragged a good's row equals its
                // number.
                stop.order[i] = static_cast<uint8_t>(i);
                stop.amount[i] = 0;
                stop.price[i] = 0;
            }
            ring.push_back(s);
        }
        // The modulo links the last stop back to the first. With three stops, stop 2 gets (2 + 1)
        // % 3 = 0 as its next; a single stop points to itself.
        for (size_t k = 0; k < ring.size(); ++k)
            g_RouteStore.stops[ring[k]].next = ring[(k + 1) % ring.size()];
        g_FleetManager.ships[ship].routeStop = ring[0];
        return ring;
    }

    // Every posted command, the overflow blocks behind the first one included.
    static std::vector<GameCommand> PostedCommands() {
        // The lock is held while the chain of blocks is walked. Callers get a copy and can work on
        // it after the lock is released; they must not hold the lock themselves, because a
        // std::mutex cannot be locked twice by one thread.
        std::lock_guard<std::mutex> lock(g_Session.outgoingLock);
        std::vector<GameCommand> out;
        for (const CommandBlock* b = &g_Session.outgoing; b; b = b->next)
            out.insert(out.end(), b->commands, b->commands + b->count);
        return out;
    }
    // Decodes the whole queue, including commands that were already executed. A command of another
    // type is reported as a failure but still decoded, so the positions in the result match those
    // in the queue.
    static std::vector<Sent> Posted() {
        std::vector<Sent> out;
        for (const GameCommand& c : PostedCommands()) {
            EXPECT_EQ(c.type, CMD_ROUTE_GOOD_ORDER);
            out.push_back(Sent{c.GetU16(4), c.GetU16(6), c.GetU16(8), c.GetU16(10),
                               static_cast<int32_t>(c.params[2]), static_cast<int32_t>(c.params[3])});
        }
        return out;
    }
    // Runs what was posted since `from` through the command's executor, as the lockstep does.
    static void ExecutePosted(size_t from = 0) {
        // `from` counts from the start of the queue, and executed commands stay in it. A second
        // call with 0 would therefore apply the early commands again.
        std::vector<GameCommand> commands = PostedCommands();
        for (size_t k = from; k < commands.size(); ++k)
            ExecuteRouteGoodOrder(commands[k]);
    }

    TempDir dir;
    uint16_t ship = 0;
    CAutoTradeParchment parchment;
};

// An amount of 0 means no trade, whatever the price. Otherwise the sign of the price decides:
// above 0 sells to the town, below 0 buys from it. The sign of the amount counts just when the
// price is 0, where negative unloads into the kontor and positive loads from it; so -4000 at 9 is
// still a sale.
TEST(AutoTradeActionTest, DecodesTheStoredPair) {
    struct Case {
        int32_t amount, price;
        uint8_t action;
    } cases[] = {
        {0, 0, AUTOTRADE_NOTHING},         {0, 500, AUTOTRADE_NOTHING},
        {0, -500, AUTOTRADE_NOTHING},      {-4000, 0, AUTOTRADE_TO_KONTOR},
        {4000, 150, AUTOTRADE_TO_TOWN},    {4000, 0, AUTOTRADE_FROM_KONTOR},
        {4000, -120, AUTOTRADE_FROM_TOWN}, {-4000, -120, AUTOTRADE_FROM_TOWN},
        {-4000, 9, AUTOTRADE_TO_TOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeAutoTradeAction(c.amount, c.price), c.action) << c.amount << " " << c.price;
}

// The cycle runs nothing, buy, sell, load from the kontor, unload into it, and back to nothing. In
// a town without the merchant's kontor the two kontor steps are left out.
TEST_F(AutoTradeParchmentTest, ActionCycleWithAndWithoutKontor) {
    struct Step {
        uint8_t action;
        int32_t amount, price;
    };
    struct Case {
        bool kontor;
        std::vector<Step> steps;
    };
    // Wine is counted in barrels: 3 in the box are 600 units.
    const std::vector<Case> cases = {
        {true,
         {{AUTOTRADE_FROM_TOWN, 600, -120},
          {AUTOTRADE_TO_TOWN, 600, 150},
          {AUTOTRADE_FROM_KONTOR, 600, 0},
          {AUTOTRADE_TO_KONTOR, -600, 0},
          {AUTOTRADE_NOTHING, 0, 0},
          {AUTOTRADE_FROM_TOWN, 600, -120}}},
        {false,
         {{AUTOTRADE_FROM_TOWN, 600, -120},
          {AUTOTRADE_TO_TOWN, 600, 150},
          {AUTOTRADE_NOTHING, 0, 0},
          {AUTOTRADE_FROM_TOWN, 600, -120}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kontor);
        g_Session.Reset();
        // The host flag is set again after the session's Reset, as in SetUp.
        g_Session.flags = SESSION_NET_HOST;
        g_RouteStore.Free();
        const uint8_t town = c.kontor ? 2 : 3;
        if (c.kontor) g_World.GetOrCreateKontor(1, town, true);
        const std::vector<uint16_t> ring = Ring({town, 4});
        ASSERT_TRUE(parchment.Open(ring[0], ship, false));
        const int32_t row = parchment.RowOfGood(GOOD_WINE);
        ASSERT_EQ(row, GOOD_WINE);
        // The box keeps the 3 even though the command carries 0. That is why the first click on
        // the action below sends 3 * 200 = 600 units without anything more being typed.
        parchment.TypeAmount(row, false, 3); // not sent as an amount while the good does nothing
        ASSERT_EQ(Posted().back().amount, 0);
        const size_t before = Posted().size();
        // The clicks are all made before anything is compared. Passing through "nothing" sends 0
        // and 0 but does not clear the box, so the last click sends 600 at -120 again.
        for (size_t k = 0; k < c.steps.size(); ++k)
            parchment.ClickAction(row);
        const std::vector<Sent> sent = Posted();
        ASSERT_EQ(sent.size(), before + c.steps.size());
        for (size_t k = 0; k < c.steps.size(); ++k) {
            const Sent& got = sent[before + k];
            EXPECT_EQ(got.good, GOOD_WINE) << k;
            EXPECT_EQ(got.row, static_cast<uint16_t>(row)) << k;
            EXPECT_EQ(got.stop, ring[0]) << k;
            EXPECT_EQ(got.merchant, 1) << k;
            EXPECT_EQ(got.amount, c.steps[k].amount) << k;
            EXPECT_EQ(got.price, c.steps[k].price) << k;
        }
        EXPECT_EQ(parchment.GetRow(row)->action, c.steps.back().action);

        // The column button walks the same cycle and sets every row.
        parchment.ClickUndo();
        std::vector<uint8_t> column;
        for (size_t k = 0; k < c.steps.size(); ++k) {
            const size_t at = Posted().size();
            const uint8_t expected = c.steps[k].action;
            parchment.ClickColumnAction();
            // One press posts a command for every row, also for goods whose amount is 0.
            EXPECT_EQ(Posted().size(), at + AUTOTRADE_ROWS);
            for (int32_t r = 0; r < static_cast<int32_t>(AUTOTRADE_ROWS); ++r)
                EXPECT_EQ(parchment.GetRow(r)->action, expected) << k << " row " << r;
            column.push_back(parchment.GetColumnAction());
        }
        // The button shows the action the rows now have; the next press steps on from it.
        for (size_t k = 0; k < c.steps.size(); ++k)
            EXPECT_EQ(column[k], c.steps[k].action) << k;
        parchment.Close();
    }
}

TEST_F(AutoTradeParchmentTest, AmountAndPriceButtons) {
    const std::vector<uint16_t> ring = Ring({2, 3});
    g_World.GetOrCreateKontor(1, 2, true);
    AutoRouteStop& stop = g_RouteStore.stops[ring[0]];
    // Two units of measure side by side: 6000 units of grain are 3 loads, while 200 units of wine
    // are 1 barrel. The grain price starts one below the bound of 10000, so a single step reaches
    // it.
    stop.amount[GOOD_GRAIN] = 3 * 2000; // load good, buying at 9999
    stop.price[GOOD_GRAIN] = -9999;
    stop.amount[GOOD_WINE] = -200;       // barrel good, 1 barrel unloaded into the kontor
    stop.amount[GOOD_BEER] = 1000000000; // selling as much as possible at 2
    stop.price[GOOD_BEER] = 2;
    ASSERT_TRUE(parchment.Open(ring[0], ship, false));
    // The limit is the ship's free space in the good's own measure: 40000 / 200 = 200 barrels and
    // 40000 / 2000 = 20 loads.
    EXPECT_EQ(parchment.GetAmountLimit(GOOD_WINE), 200);
    EXPECT_EQ(parchment.GetAmountLimit(GOOD_GRAIN), 20);

    const int32_t grain = parchment.RowOfGood(GOOD_GRAIN);
    const int32_t wine = parchment.RowOfGood(GOOD_WINE);
    const int32_t beer = parchment.RowOfGood(GOOD_BEER);
    EXPECT_EQ(parchment.GetRow(grain)->amountBox, 3);
    EXPECT_EQ(parchment.GetRow(beer)->amountBox, AUTOTRADE_MAX_BOX);

    enum Op { AMOUNT_PLUS, AMOUNT_MINUS, PRICE_PLUS, PRICE_MINUS };
    // The cases build on each other and must stay in this order. Price steps change the size of
    // the price and keep its sign: buying at -9999 goes to -10000. Wine at 0 barrels sends the
    // pair 0 and 0, which decodes as no trade, yet the parchment remembers the unloading and sends
    // a negative "Max" on the next "-".
    struct Case {
        int32_t row;
        Op op;
        bool sends;
        int32_t amount, price;
    } cases[] = {
        {grain, AMOUNT_PLUS, true, 8000, -9999},    // 4 loads
        {grain, PRICE_PLUS, true, 8000, -10000},    // up to the bound
        {grain, PRICE_PLUS, false, 0, 0},           // the bound holds
        {wine, AMOUNT_MINUS, true, 0, 0},           // 1 -> 0 barrels
        {wine, AMOUNT_MINUS, true, -1000000000, 0}, // 0 -> Max, unloading
        {wine, AMOUNT_MINUS, false, 0, 0},          // Max has no "-"
        {wine, AMOUNT_PLUS, true, 0, 0},            // Max -> 0
        {wine, PRICE_PLUS, false, 0, 0},            // a kontor move has no price
        {beer, PRICE_MINUS, true, 1000000000, 1},   // 2 -> 1
        {beer, PRICE_MINUS, false, 0, 0},           // never below 1
        {beer, AMOUNT_PLUS, true, 0, 1},            // Max -> 0 barrels
        {beer, AMOUNT_PLUS, true, 200, 1},
    };
    for (const Case& c : cases) {
        const size_t before = Posted().size();
        switch (c.op) {
        case AMOUNT_PLUS:
            parchment.ClickAmountPlus(c.row);
            break;
        case AMOUNT_MINUS:
            parchment.ClickAmountMinus(c.row);
            break;
        case PRICE_PLUS:
            parchment.ClickPricePlus(c.row);
            break;
        case PRICE_MINUS:
            parchment.ClickPriceMinus(c.row);
            break;
        }
        const std::vector<Sent> sent = Posted();
        SCOPED_TRACE(testing::Message() << "row " << c.row << " op " << c.op);
        ASSERT_EQ(sent.size(), before + (c.sends ? 1 : 0));
        // Without a new command the last one in the queue belongs to an earlier case, so there is
        // nothing to compare.
        if (!c.sends) continue;
        EXPECT_EQ(sent.back().amount, c.amount);
        EXPECT_EQ(sent.back().price, c.price);
        EXPECT_EQ(sent.back().row, c.row);
    }
    // These follow from where the cases ended: grain at the upper price bound, beer at 1, and wine
    // still a kontor move.
    EXPECT_FALSE(parchment.IsPricePlusEnabled(grain));
    EXPECT_TRUE(parchment.IsPriceMinusEnabled(grain));
    EXPECT_FALSE(parchment.IsPriceMinusEnabled(beer));
    EXPECT_FALSE(parchment.ArePriceWidgetsShown(wine));

    // Typed values: an amount over the limit is lowered to it; an emptied price box becomes 1.
    parchment.TypeAmount(grain, false, 99);
    // 99 loads are cut to the 20 that fit, and at the limit "+" is switched off.
    EXPECT_EQ(Posted().back().amount, 20 * 2000);
    EXPECT_FALSE(parchment.IsAmountPlusEnabled(grain));
    // The second argument marks the box as emptied. Grain is being bought, so the lowest price of
    // 1 is sent as -1; the sale price of beer below stays positive and is cut to 10000.
    parchment.TypePrice(grain, true, 0);
    EXPECT_EQ(Posted().back().price, -1);
    parchment.TypePrice(beer, false, 50000);
    EXPECT_EQ(Posted().back().price, 10000);

    // "Max" and "0" change only the rows that trade.
    const size_t before = Posted().size();
    // Grain and beer hold amounts and are sent; the goods that do nothing are skipped. "Max" then
    // sends grain, beer and wine, which makes 2 + 3 = 5 commands since `before`, with wine last
    // because its row is the lowest of the three.
    parchment.ClickZero(); // wine is at 0 already
    const std::vector<Sent> sent = Posted();
    ASSERT_EQ(sent.size(), before + 2);
    for (size_t k = before; k < sent.size(); ++k)
        EXPECT_EQ(sent[k].amount, 0);
    parchment.ClickMax();
    EXPECT_EQ(Posted().size(), before + 5);
    EXPECT_EQ(Posted().back().good, GOOD_WINE);
    EXPECT_EQ(Posted().back().amount, -1000000000);
}

TEST_F(AutoTradeParchmentTest, DragReorderUndoAndHandOver) {
    const std::vector<uint16_t> ring = Ring({2, 3});
    AutoRouteStop& stop = g_RouteStore.stops[ring[0]];
    stop.amount[GOOD_SALT] = 400;
    stop.price[GOOD_SALT] = -70;
    // A copy, because `stop` refers to the live stop that the executor changes below.
    const AutoRouteStop original = stop;
    ASSERT_TRUE(parchment.Open(ring[0], ship, false));

    // A drop outside the rows is pulled to the nearest end: -5 gives row 0 and 40 gives row 19. A
    // drop on the good's own row or on no row sends nothing. Each case works on the order the
    // previous ones left.
    struct Case {
        uint8_t good;
        int32_t drop;
        int32_t expectedRow; // -1: nothing is sent
    } cases[] = {
        {GOOD_SALT, -5, 0},  {GOOD_GRAIN, 40, 19}, {GOOD_WINE, -100, -1}, {GOOD_WOOL, AUTOTRADE_NO_ROW, -1},
        {GOOD_BRICKS, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.good));
        const size_t before = Posted().size();
        const int32_t from = parchment.RowOfGood(c.good);
        parchment.BeginDrag(from);
        parchment.Drop(c.drop == -100 ? from : c.drop); // -100: its own row
        EXPECT_EQ(parchment.GetDraggedRow(), AUTOTRADE_NO_ROW);
        const std::vector<Sent> sent = Posted();
        if (c.expectedRow < 0) {
            EXPECT_EQ(sent.size(), before);
            continue;
        }
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back().good, c.good);
        EXPECT_EQ(sent.back().row, c.expectedRow);
        EXPECT_EQ(parchment.RowOfGood(c.good), c.expectedRow);
        // Moving a good sends its complete order along, so amount and price must come through
        // unchanged.
        if (c.good == GOOD_SALT) {
            EXPECT_EQ(sent.back().amount, 400);
            EXPECT_EQ(sent.back().price, -70);
        }
    }
    // A drag that loses the focus ends as a drop in place.
    parchment.BeginDrag(4);
    const size_t beforeFocus = Posted().size();
    parchment.KillFocus();
    EXPECT_EQ(parchment.GetDraggedRow(), AUTOTRADE_NO_ROW);
    EXPECT_EQ(Posted().size(), beforeFocus);

    // The executor applies the posted changes: the stop's order is what the parchment shows.
    parchment.TypeAmount(parchment.RowOfGood(GOOD_PITCH), false, 2);
    parchment.ClickAction(parchment.RowOfGood(GOOD_PITCH));
    // Nothing has been executed so far, so the whole queue runs in posting order; each move was
    // made on top of the moves before it.
    ExecutePosted();
    for (int32_t r = 0; r < static_cast<int32_t>(AUTOTRADE_ROWS); ++r)
        EXPECT_EQ(stop.order[r], parchment.GetRow(r)->good) << r;
    EXPECT_EQ(DecodeAutoTradeAction(stop.amount[GOOD_PITCH], stop.price[GOOD_PITCH]), AUTOTRADE_FROM_TOWN);

    // Undo: one command per good that brings back every snapshot value and the order.
    const size_t beforeUndo = Posted().size();
    parchment.ClickUndo();
    const std::vector<Sent> sent = Posted();
    ASSERT_EQ(sent.size(), beforeUndo + AUTOTRADE_ROWS);
    for (uint32_t k = 0; k < AUTOTRADE_ROWS; ++k)
        EXPECT_EQ(sent[beforeUndo + k].row, k);
    // Replays just the undo commands on the stop as the earlier ones left it.
    ExecutePosted(beforeUndo);
    EXPECT_EQ(0, std::memcmp(stop.order, original.order, sizeof stop.order));
    // `order` is indexed by row and compared whole; `amount` and `price` are indexed by good and
    // compared over the goods that have a row.
    EXPECT_EQ(0, std::memcmp(stop.amount, original.amount, sizeof(int32_t) * AUTOTRADE_ROWS));
    EXPECT_EQ(0, std::memcmp(stop.price, original.price, sizeof(int32_t) * AUTOTRADE_ROWS));
    EXPECT_EQ(parchment.GetColumnAction(), AUTOTRADE_NOTHING);

    // Re-opened, the parchment shows the stop as the executor left it.
    parchment.ClickAmountPlus(parchment.RowOfGood(GOOD_SALT));
    // Salt is back at 400 units after the undo, so "+" makes it 600, shown as 3 barrels after the
    // parchment is opened again. The box shows the purchase price -70 without its sign.
    ExecutePosted(Posted().size() - 1);
    ASSERT_TRUE(parchment.Open(ring[0], ship, false));
    EXPECT_EQ(parchment.GetRow(parchment.RowOfGood(GOOD_SALT))->amountBox, 3);
    EXPECT_EQ(parchment.GetRow(parchment.RowOfGood(GOOD_SALT))->priceBox, 70);
}

TEST_F(AutoTradeParchmentTest, StopStepping) {
    const std::vector<uint16_t> single = Ring({2});
    ASSERT_TRUE(parchment.Open(single[0], ship, false));
    EXPECT_FALSE(parchment.IsNextEnabled());
    EXPECT_FALSE(parchment.ClickNext());
    EXPECT_FALSE(parchment.ClickPrev());
    EXPECT_EQ(parchment.GetStop(), single[0]);

    // The new ring becomes the ship's route, but the single stop stays allocated until it is freed
    // below.
    const std::vector<uint16_t> ring = Ring({1, 2, 3});
    ASSERT_TRUE(parchment.Open(ring[0], ship, false));
    EXPECT_TRUE(parchment.IsNextEnabled());
    ASSERT_TRUE(parchment.ClickNext());
    EXPECT_EQ(parchment.GetStop(), ring[1]);
    ASSERT_TRUE(parchment.ClickPrev());
    // The second step back goes past the first stop and wraps to the last. Stepping alone posts
    // nothing.
    ASSERT_TRUE(parchment.ClickPrev());
    EXPECT_EQ(parchment.GetStop(), ring[2]);
    EXPECT_TRUE(Posted().empty());

    // A free stop or a missing ship opens nothing.
    g_RouteStore.FreeRoute(single[0], false);
    // A failed Open also leaves the parchment without the stop it showed before.
    EXPECT_FALSE(parchment.Open(single[0], ship, false));
    EXPECT_FALSE(parchment.IsOpenStop());
    EXPECT_FALSE(parchment.Open(ring[0], 999, false));
}

// The index passed to Load picks the numbered section. Section 1 names no chart file and is
// refused; section 0 is accepted although the test does not write the chart file it names.
TEST_F(AutoTradeParchmentTest, LoadNeedsAChartFile) {
    dir.Write("scripts/at.ini",
              "[Autotradeparchment0]\nChartFile=\"./scripts/chart.ini\"\nClose2DPos=366 540 0\n"
              "[Autotradeparchment1]\nOffsetX=5\n");
    EXPECT_TRUE(parchment.Load("./scripts/at.ini", 0));
    EXPECT_STREQ(parchment.GetChartFile(), "./scripts/chart.ini");
    EXPECT_FALSE(parchment.Load("./scripts/at.ini", 1));
    EXPECT_EQ(parchment.GetClassName(), CString("CAutoTradeParchment"));
}
} // namespace
