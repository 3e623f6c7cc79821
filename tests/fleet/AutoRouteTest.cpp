/*
 * Drives the pool of route stops and the ships that follow it through their public calls, checking
 * the links, cargo, stock and cash they leave behind. Stops are records joined through `next`,
 * either into a closed ring that is a route or into the free list, and a ship refers to its route
 * by one stop index. A test builds a ring and a ship, points `routeStop` at the ring, then calls
 * the store directly or lets the ship run its route in port. Both sides work on global objects, so
 * the fixture sets them up and clears them for each test, and tests that loop over cases clear up
 * between cases themselves.
 */
#include <gtest/gtest.h>

#include <vector>

#include "commands/ByteStream.h"
#include "events/MessageQueue.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetTestSupport.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "support/TradingFleetWorld.h"

namespace {
// Town flag bits. In StopUsability each of them alone is enough to make a stop with a valid order
// unusable.
constexpr uint32_t kFrozen = 0x4000000;
constexpr uint32_t kBlockaded = 0x200;
constexpr uint32_t kBoycott = 0x400;
constexpr uint32_t kPirates = 0x800;

class AutoRouteTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpTradingFleetWorld();
        g_World.merchants[0].cash = 1000000;
        g_Session.hotseatClock = 1; // interruptions then wait in the session's slots
    }
    void TearDown() override {
        // The stores are globals, so stops and ships left here would still be present when the
        // next test counts or allocates.
        g_RouteStore.Free();
        g_FleetManager.Reset(0, 0);
        TearDownMerchantWorld();
    }
    TempDir dir;

    // A crayer of merchant 0 in the town, with a captain.
    CShip& Ship(uint8_t town, uint16_t* indexOut = nullptr) {
        uint16_t index;
        CShip& s = *g_FleetManager.CreateShip(index, town, SHIPKIND_IN_PORT);
        s.owner = 0;
        // Type 1 may call at a river town while type 2 may not, as StopUsability checks.
        s.type = 1;
        // Room for 20 loads of 2000 or 200 barrels of 200.
        s.capacity = 40000;
        s.maxCondition = s.condition = 20000;
        s.morale = 1000;
        s.crew = g_ShipCrewAllowance[1]; // no crew weighs on the hold
        std::memset(s.weaponSlots, SLOT_EMPTY, sizeof s.weaponSlots);
        // Trading needs a captain. Without one TradeAtStop moves nothing and the route is switched
        // off.
        s.captain = g_FleetManager.CreatePirate(0);
        g_FleetManager.GetPerson(s.captain)->skillB = 0;
        // Comes after capacity, crew and weapons are filled in. A test that changes the capacity
        // later has to call it again.
        s.RecalcLoad();
        if (indexOut) *indexOut = index;
        return s;
    }

    // A ring of stops in the given towns, first stop marked; returns the stop indices.
    static std::vector<uint16_t> Ring(const std::vector<uint8_t>& towns) {
        // The towns must not be empty, because the mark at the end goes to the first element.
        // Indices come back in the order of the towns, so a test can speak of positions in the
        // ring.
        std::vector<uint16_t> r;
        for (uint8_t t : towns) {
            const uint16_t s = g_RouteStore.AllocStop();
            g_RouteStore.stops[s].town = t;
            for (int32_t& a : g_RouteStore.stops[s].amount)
                a = 0;
            // A stop from AllocStop carries default prices. They are cleared so that a good has an
            // order only where the test gives it one.
            for (int32_t& p : g_RouteStore.stops[s].price)
                p = 0;
            r.push_back(s);
        }
        // The remainder closes the ring: with three stops the last one links to position 3 % 3 =
        // 0, and a single stop links to itself.
        for (size_t i = 0; i < r.size(); ++i)
            g_RouteStore.stops[r[i]].next = r[(i + 1) % r.size()];
        g_RouteStore.stops[r[0]].flags |= ROUTESTOP_FIRST;
        return r;
    }

    // Follows `next` until it is back at the start. The cap of 1000 turns a chain that never
    // closes into a failed comparison instead of a hang, so comparing the result also proves that
    // the ring is closed.
    static std::vector<uint16_t> Walk(uint16_t from) {
        std::vector<uint16_t> out;
        uint16_t s = from;
        do {
            out.push_back(s);
            s = g_RouteStore.stops[s].next;
        } while (s != from && out.size() < 1000);
        return out;
    }
    // The free list from its head, at most `n` entries.
    static std::vector<uint16_t> FreeList(size_t n) {
        // Free stops are linked through the same `next` field as rings. An index at or past
        // stopCount ends the list, and `n` bounds the walk in case the list loops.
        std::vector<uint16_t> out;
        for (uint16_t s = g_RouteStore.freeHead; s < g_RouteStore.stopCount && out.size() < n;
             s = g_RouteStore.stops[s].next)
            out.push_back(s);
        return out;
    }
};

TEST_F(AutoRouteTest, FreshStopsAndGrowth) {
    // The store starts empty, so this first request also creates the pool of 150 records.
    const uint16_t first = g_RouteStore.AllocStop();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(g_RouteStore.stopCount, 150);
    const AutoRouteStop& s = g_RouteStore.stops[first];
    // A new stop is a complete ring of one, so code that walks a ring can take it as it is.
    EXPECT_EQ(s.next, first);
    EXPECT_EQ(s.town, 0);
    EXPECT_EQ(s.flags, 0);
    for (uint32_t g = 0; g < ROUTE_GOODS; ++g) {
        EXPECT_EQ(s.order[g], g);
        EXPECT_EQ(s.amount[g], 0);
    }
    // The default is truncated, not rounded: for beer 0.174 * 200 is 34.8 and the price is 34.
    // Repeating the float product keeps any rounding the same on both sides.
    EXPECT_EQ(s.price[GOOD_GRAIN], static_cast<int32_t>(0.055f * 2000.0f));
    EXPECT_EQ(s.price[GOOD_BEER], static_cast<int32_t>(0.174f * 200.0f));
    EXPECT_EQ(s.price[GOOD_SWORD], static_cast<int32_t>(10.0f * 200.0f)); // weapons by the barrel
    // Untouched records of the pool are marked never used.
    EXPECT_EQ(g_RouteStore.stops[149].town, ROUTE_TOWN_UNUSED);
    for (int i = 1; i < 150; ++i)
        EXPECT_EQ(g_RouteStore.AllocStop(), i);
    // Stops 0 to 149 are now taken, so this request adds another 150 records. It hands out 150
    // itself, which leaves 151 at the head of the free list.
    EXPECT_EQ(g_RouteStore.AllocStop(), 150);
    EXPECT_EQ(g_RouteStore.stopCount, 300);
    EXPECT_EQ(g_RouteStore.freeHead, 151);
}

TEST_F(AutoRouteTest, FreeRouteSplicesTheRingAndDetachesShips) {
    const auto ring = Ring({1, 2, 3});
    CShip& a = Ship(1);
    a.routeStop = ring[1];
    const uint16_t oldHead = g_RouteStore.freeHead;
    g_RouteStore.FreeRoute(ring[1], false);
    // The whole ring goes in front of the free list, in ring order from the stop that was passed.
    // Stops 0, 1 and 2 freed from 1 give 1, 2, 0 and then the old head 3.
    EXPECT_EQ(FreeList(4), (std::vector<uint16_t>{ring[1], ring[2], ring[0], oldHead}));
    EXPECT_EQ(a.routeStop, ring[1]); // without detach the ship keeps its word

    // Freeing again (or any free stop) must not loop the free list into itself.
    g_RouteStore.FreeRoute(ring[2], true);
    EXPECT_EQ(FreeList(4), (std::vector<uint16_t>{ring[1], ring[2], ring[0], oldHead}));

    // These two stops are taken from the head of the free list, so they are the old ring[1] and
    // ring[2]. The word the ship kept now names a stop of a different route, which is what
    // detaching prevents.
    const auto ring2 = Ring({4, 5});
    a.routeStop = ring2[1];
    // The ship stands on the other stop of the ring, so detaching has to cover all stops of the
    // ring and not just the one passed.
    g_RouteStore.FreeRoute(ring2[0], true);
    EXPECT_EQ(a.routeStop, ROUTE_STOP_NONE);
    // Every stop is handed out once before the pool grows.
    std::vector<bool> seen(g_RouteStore.stopCount, false);
    for (int i = 0; i < 150; ++i) {
        const uint16_t s = g_RouteStore.AllocStop();
        // Has to abort the test on failure, because `s` is used next as an index into a vector of
        // 150 entries.
        ASSERT_LT(s, 150);
        EXPECT_FALSE(seen[s]) << s;
        seen[s] = true;
    }
}

TEST_F(AutoRouteTest, RemoveStopMovesShipsOnAndFreesTheStop) {
    const auto ring = Ring({1, 2, 3});
    CShip& a = Ship(1);
    a.routeStop = ring[1];
    // Ships on the removed stop go on to its successor, the predecessor is linked past it, and the
    // stop becomes the head of the free list.
    g_RouteStore.RemoveStop(ring[1]);
    EXPECT_EQ(a.routeStop, ring[2]);
    EXPECT_EQ(Walk(ring[0]), (std::vector<uint16_t>{ring[0], ring[2]}));
    EXPECT_EQ(g_RouteStore.freeHead, ring[1]);
    EXPECT_TRUE(g_RouteStore.IsFree(ring[1]));

    // A free stop removed again: its ships lose it, the free list is untouched.
    CShip& b = Ship(1);
    // The `next` of a free stop is a free list link, not a route, so this ship cannot be moved on
    // and has to lose its stop.
    b.routeStop = ring[1];
    g_RouteStore.RemoveStop(ring[1]);
    EXPECT_EQ(b.routeStop, ROUTE_STOP_NONE);
    EXPECT_EQ(g_RouteStore.freeHead, ring[1]);

    // A ring of one: its ship is left without a route, never on a free stop.
    const auto lone = Ring({4});
    a.routeStop = lone[0];
    // A lone stop is its own successor, so moving the ship on as in a longer ring would put it
    // back on the stop being freed.
    g_RouteStore.RemoveStop(lone[0]);
    EXPECT_EQ(a.routeStop, ROUTE_STOP_NONE);
    EXPECT_EQ(g_RouteStore.freeHead, lone[0]);
}

TEST_F(AutoRouteTest, MoveStopEditsTheRing) {
    // The move takes the stop at position `a` out and puts it behind position `after`. In the
    // first case 0, 1, 2, 3 with 1 moved behind 3 becomes 0, 2, 3, 1.
    struct Case {
        const char* what;
        int a, after; // positions in the ring 0..3
        bool makeFirst;
        std::vector<int> order; // positions from the head after the move
        int first;              // position carrying the first-stop mark
    };
    const Case cases[] = {
        {"behind the last", 1, 3, false, {0, 2, 3, 1}, 0},
        {"behind the last as first", 1, 3, true, {0, 2, 3, 1}, 1},
        {"onto itself as first", 2, 2, true, {0, 1, 2, 3}, 2},
        {"already there as first", 2, 1, true, {0, 1, 2, 3}, 2},
        {"already there", 2, 1, false, {0, 1, 2, 3}, 0},
        {"the first stop moves, its mark stays in place", 0, 2, false, {1, 2, 0, 3}, 1},
    };
    for (const Case& c : cases) {
        // Each case needs a new ring, since the move before it changed both links and marks.
        g_RouteStore.Free();
        const auto ring = Ring({1, 2, 3, 4});
        // MoveStop may change the head it is given, so it gets a variable of its own and the ring
        // vector keeps the old positions.
        uint16_t head = ring[0];
        g_RouteStore.MoveStop(head, ring[c.a], ring[c.after], c.makeFirst);
        std::vector<uint16_t> expected;
        for (int p : c.order)
            expected.push_back(ring[p]);
        // The walk starts at the expected head, which is not always position 0. When stop 0 moves
        // behind 2, the ring reads 1, 2, 0, 3 and the mark is on 1.
        EXPECT_EQ(Walk(ring[c.order[0]]), expected) << c.what;
        // Looks at all four stops, so a second mark left behind fails the case just as a missing
        // one does.
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ((g_RouteStore.stops[ring[p]].flags & ROUTESTOP_FIRST) != 0, p == c.first)
                << c.what << " position " << p;
    }
}

TEST_F(AutoRouteTest, MoveStopDropsAStopOutsideTheRing) {
    const auto ring = Ring({1, 2, 3});
    const auto other = Ring({4});
    uint16_t head = ring[0];
    // The target lies in another ring. The stop has already left its own ring and finds no place
    // to go in, so it is freed, and the head passed in moves on to its successor.
    g_RouteStore.MoveStop(head, ring[0], other[0], false);
    EXPECT_EQ(head, ring[1]);
    EXPECT_EQ(Walk(ring[1]), (std::vector<uint16_t>{ring[1], ring[2]}));
    EXPECT_TRUE(g_RouteStore.IsFree(ring[0]));
    EXPECT_NE(g_RouteStore.stops[ring[1]].flags & ROUTESTOP_FIRST, 0); // the mark went on

    // A ring of one whose only stop is the head: freed, and the head names no stop.
    uint16_t loneHead = other[0];
    // Taking out the only stop leaves no successor for the head to move to.
    g_RouteStore.MoveStop(loneHead, other[0], ring[1], false);
    EXPECT_EQ(loneHead, ROUTE_STOP_NONE);
    EXPECT_TRUE(g_RouteStore.IsFree(other[0]));
}

TEST_F(AutoRouteTest, BrokenChainsDoNotHangOrCorruptTheFreeList) {
    const auto ring = Ring({1, 2, 3});
    // 0 -> 1 -> 2 -> 1: a loop that never comes back to stop 0.
    g_RouteStore.stops[ring[2]].next = ring[1];
    // A count of 0 stands for a chain that does not lead back to its start, which callers can tell
    // from a real ring, as that has at least one stop.
    EXPECT_EQ(g_RouteStore.CountRing(ring[0]), 0u);
    const uint16_t head = g_RouteStore.freeHead;
    g_RouteStore.FreeRoute(ring[0], true);
    // A chain that does not close is left alone. Splicing it in would carry the loop into the free
    // list.
    EXPECT_EQ(g_RouteStore.freeHead, head);
    g_RouteStore.stops[ring[2]].next = 9000; // out of the pool
    // Index 9000 is beyond the 150 records, so the walk has to check each link against the pool
    // before following it.
    EXPECT_EQ(g_RouteStore.CountRing(ring[0]), 0u);
    CShip& s = Ship(1);
    s.routeStop = ring[0];
    s.routeFlags = SHIPROUTE_ACTIVE;
    // There is nothing to compare afterwards; the check is that the call returns although the
    // chain from the ship's stop is broken.
    g_RouteStore.SendShipToNextStop(s, s.GetIndex()); // must end
}

TEST_F(AutoRouteTest, FreeUnusedStopsKeepsTheShipsRings) {
    const auto kept = Ring({1, 2});
    const auto orphan = Ring({3, 4});
    CShip& s = Ship(1);
    s.routeStop = kept[1];
    // Ships at sea count as users of a route too. The ship names just one stop, yet the entire
    // ring has to survive.
    s.state = SHIP_AT_SEA;
    g_RouteStore.FreeUnusedStops();
    EXPECT_FALSE(g_RouteStore.IsFree(kept[0]));
    EXPECT_FALSE(g_RouteStore.IsFree(kept[1]));
    EXPECT_TRUE(g_RouteStore.IsFree(orphan[0]));
    EXPECT_TRUE(g_RouteStore.IsFree(orphan[1]));
    // The orphans are stops 2 and 3. Stop 2 is freed first and 3 goes in front of it, so 3 ends up
    // as the head.
    EXPECT_EQ(g_RouteStore.freeHead, orphan[1]); // rising order, each at the head
}

TEST_F(AutoRouteTest, SaveSectionRoundTripsAndRefusesShortInput) {
    const auto ring = Ring({1, 2, 3});
    // A negative price shows that the sign survives being written and read back.
    g_RouteStore.stops[ring[1]].price[5] = -1234;
    g_RouteStore.stops[ring[1]].amount[5] = 6000;
    ByteWriter out;
    g_RouteStore.Save(out);
    ASSERT_EQ(out.Size(), g_RouteStore.GetSaveSize());
    // A header of 4 bytes, holding the free list head and the stop count in two bytes each, and
    // 150 records of 220 bytes: 33004 in all.
    ASSERT_EQ(out.Size(), 150u * 220u + 4u);
    const std::vector<uint8_t> bytes = out.Data();
    // Field offsets of the stop record are the file format.
    const size_t base = 4 + 220u * ring[1];
    // Within a record `next` takes bytes 0 and 1, the town is at 2, the order of the 24 goods
    // starts at 4, the prices at 28 and the amounts at 124, with four bytes for each price and
    // amount. Numbers are stored low byte first: 6000 is 0x1770, so its second byte is 0x17.
    EXPECT_EQ(bytes[base + 2], 2);                                             // town
    EXPECT_EQ(bytes[base + 4 + 5], 5);                                         // order[5]
    EXPECT_EQ(bytes[base + 28 + 4 * 5], static_cast<uint8_t>(-1234 & 0xFF));   // price[5]
    EXPECT_EQ(bytes[base + 124 + 4 * 5 + 1], static_cast<uint8_t>(6000 >> 8)); // amount[5]

    // Empties the store first, so that the comparison below cannot succeed on records that were
    // there all along.
    g_RouteStore.Free();
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(g_RouteStore.Load(in));
    ByteWriter again;
    g_RouteStore.Save(again);
    // Comparing all bytes also covers the links of the free list, which the single field checks
    // above do not touch.
    EXPECT_EQ(again.Data(), bytes);

    // Truncated anywhere, or claiming more stops than it holds: refused, store unchanged.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{4}, bytes.size() - 1}) {
        // The cuts give no input at all, a header one byte short, a header without its records,
        // and a last record one byte short. A refused load must leave the earlier contents in
        // place, so it cannot overwrite the store while still reading.
        ByteReader shortIn(bytes.data(), cut);
        EXPECT_FALSE(g_RouteStore.Load(shortIn)) << cut;
        EXPECT_EQ(g_RouteStore.stopCount, 150);
        EXPECT_EQ(g_RouteStore.stops[ring[1]].price[5], -1234);
    }
    // The header claims 65535 stops and no record follows, so the count has to be checked against
    // the bytes that are left.
    std::vector<uint8_t> hostile = {0, 0, 0xFF, 0xFF};
    ByteReader hostileIn(hostile.data(), hostile.size());
    EXPECT_FALSE(g_RouteStore.Load(hostileIn));
    EXPECT_EQ(g_RouteStore.stopCount, 150);

    // A free list that loops back on itself.
    std::vector<uint8_t> looped = bytes;
    const uint16_t freeHead = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    // The ring holds stops 0 to 2, so the free head is 3. Record 4 is made to point back to 3, and
    // the list runs 3, 4, 3 and so on. The size is still right, so only a check of the links can
    // refuse it.
    looped[4 + 220u * (freeHead + 1)] = static_cast<uint8_t>(freeHead);
    looped[4 + 220u * (freeHead + 1) + 1] = static_cast<uint8_t>(freeHead >> 8);
    ByteReader loopedIn(looped.data(), looped.size());
    EXPECT_FALSE(g_RouteStore.Load(loopedIn));
    EXPECT_EQ(g_RouteStore.stops[ring[1]].price[5], -1234);

    const std::vector<uint8_t> empty = {0, 0, 0, 0};
    ByteReader emptyIn(empty.data(), empty.size());
    // A count of zero is valid input, unlike the cases above. The load succeeds and replaces the
    // 150 records with an empty pool.
    ASSERT_TRUE(g_RouteStore.Load(emptyIn));
    EXPECT_EQ(g_RouteStore.stopCount, 0);
    EXPECT_EQ(g_RouteStore.GetSaveSize(), 4u);
}

TEST_F(AutoRouteTest, StopUsability) {
    struct Case {
        const char* what;
        uint32_t townFlags;
        uint8_t stopFlags;
        uint8_t shipType;
        // The signs choose the action. A positive price sells at no less than that price, and a
        // negative one buys at up to its absolute value. With price 0 the goods move between ship
        // and kontor: a negative amount unloads, a positive one loads.
        int32_t price, amount, cargo;
        bool kontor, banned, full;
        bool usable;
    };
    const Case cases[] = {
        {"sell with cargo", 0, 0, 1, 100, 2000, 2000, false, false, false, true},
        {"sell without cargo", 0, 0, 1, 100, 2000, 0, false, false, false, false},
        {"buy with room", 0, 0, 1, -100, 2000, 0, false, false, false, true},
        {"buy without room", 0, 0, 1, -100, 2000, 0, false, false, true, false},
        {"buy when banned", 0, 0, 1, -100, 2000, 0, false, true, false, false},
        {"sell when banned", 0, 0, 1, 100, 2000, 2000, false, true, false, false},
        {"unload into a kontor", 0, 0, 1, 0, -2000, 2000, true, false, false, true},
        {"unload without a kontor", 0, 0, 1, 0, -2000, 2000, false, false, false, false},
        {"load from a kontor when banned", 0, 0, 1, 0, 2000, 0, true, true, false, true},
        {"frozen", kFrozen, 0, 1, 100, 2000, 2000, false, false, false, false},
        {"blockaded", kBlockaded, 0, 1, 100, 2000, 2000, false, false, false, false},
        {"boycott", kBoycott, 0, 1, 100, 2000, 2000, false, false, false, false},
        {"pirates", kPirates, 0, 1, 100, 2000, 2000, false, false, false, false},
        {"skipped", 0, ROUTESTOP_SKIP, 1, 100, 2000, 2000, false, false, false, false},
        {"river town, cog", TOWN_RIVER, 0, 2, 100, 2000, 2000, false, false, false, false},
        {"river town, crayer", TOWN_RIVER, 0, 1, 100, 2000, 2000, false, false, false, true},
    };
    for (const Case& c : cases) {
        g_RouteStore.Free();
        g_World.towns[2].flags = TOWN_HANSEATIC | c.townFlags;
        // The mask has one bit for each town, here bit 2 for town 2. A ban stops buying and
        // selling but not moves to and from the merchant's own kontor.
        g_World.merchants[0].tradeBanMask = c.banned ? (1 << 2) : 0;
        const auto ring = Ring({2});
        AutoRouteStop& st = g_RouteStore.stops[ring[0]];
        st.flags = static_cast<uint8_t>(st.flags | c.stopFlags);
        st.price[GOOD_FISH] = c.price;
        st.amount[GOOD_FISH] = c.amount;
        if (c.kontor) g_World.GetOrCreateKontor(0, 2, true);
        CShip& s = Ship(1);
        s.type = c.shipType;
        s.cargo[GOOD_FISH] = c.cargo;
        // Fills the hold to its capacity of 40000, which leaves no room for a purchase.
        if (c.full) s.cargo[GOOD_TIMBER] = 40000;
        s.routeStop = ring[0];
        EXPECT_EQ(g_RouteStore.IsStopUsable(s), c.usable) << c.what;
        g_FleetManager.DeleteShip(s.GetIndex());
        // Town flags, the ban and above all the kontor would carry over into the next case. The
        // kontor from "unload into a kontor" would make "unload without a kontor" usable.
        g_World.Reset(0);
        SetUp();
    }
}

// One good at one stop in town 1, traded by a ship lying there.
struct TradeCase {
    const char* what;
    uint8_t good;
    int32_t price, amount, cargo, stock, cash;
};

TEST_F(AutoRouteTest, SalesFollowTheMinimumPriceAndAmount) {
    CTown& town = g_World.towns[1];
    // What one load of 2000 brings in this town, used as a yardstick: half of it is a minimum the
    // town can meet, one and a half times is a minimum it cannot.
    const float salePerLoad = static_cast<float>(g_priceTable.GetSaleRevenue(GOOD_FISH, town, 2000));
    const int32_t cheap = static_cast<int32_t>(salePerLoad * 0.5f);
    const TradeCase cases[] = {
        {"minimum above the town's price", GOOD_FISH, static_cast<int32_t>(salePerLoad * 1.5f), 20000, 20000,
         40000, 0},
        {"limited by the amount, truncated to loads", GOOD_FISH, cheap, 5000, 20000, 40000, 0},
        {"limited by the cargo", GOOD_FISH, cheap, 20000, 6000, 40000, 0},
        {"barrels", GOOD_BEER, 1, 1100, 5000, 40000, 0},
    };
    for (const TradeCase& c : cases) {
        g_RouteStore.Free();
        town.goods.stock[c.good] = c.stock;
        const auto ring = Ring({1});
        g_RouteStore.stops[ring[0]].flags = 0;
        g_RouteStore.stops[ring[0]].price[c.good] = c.price;
        g_RouteStore.stops[ring[0]].amount[c.good] = c.amount;
        CShip& s = Ship(1);
        s.cargo[c.good] = c.cargo;
        s.tradeBalance = 0;
        s.routeStop = ring[0];
        const int32_t cashBefore = g_World.merchants[0].cash;

        const int32_t unit = RouteTradeUnit(c.good);
        // A rising stock lowers the sale price. The difference between the stock at which the
        // price falls to the minimum and the present stock is what the town takes before selling
        // has to stop.
        const int32_t limitStock =
            g_priceTable.GetStockAtSalePrice(c.good, town, static_cast<float>(c.price)) - c.stock;
        int32_t expected = 0;
        // The smallest limit counts, cut down to whole units. If the amount of 5000 fish binds,
        // two loads or 4000 are sold; if 1100 of beer binds, it is five barrels or 1000.
        if (limitStock > 0) expected = std::min({limitStock, c.amount, c.cargo}) / unit * unit;
        // Has to be worked out before the trade, because the revenue depends on the town's stock
        // and the sale raises that stock.
        const int32_t revenue = expected ? g_priceTable.GetSaleRevenue(c.good, town, expected) : 0;

        g_RouteStore.TradeAtStop(s, nullptr);
        EXPECT_EQ(s.cargo[c.good], c.cargo - expected) << c.what;
        EXPECT_EQ(town.goods.stock[c.good], c.stock + expected) << c.what;
        EXPECT_EQ(g_World.merchants[0].cash - cashBefore, revenue) << c.what;
        EXPECT_EQ(s.tradeBalance, revenue) << c.what;
        // Confirms that the first case really is one in which nothing is sold, whatever the price
        // table yields.
        if (c.price > salePerLoad) {
            EXPECT_EQ(expected, 0) << c.what;
        }
        g_FleetManager.DeleteShip(s.GetIndex());
    }
}

TEST_F(AutoRouteTest, OneMoreUnitAtTheTownsLimit) {
    CTown& town = g_World.towns[1];
    const auto ring = Ring({1});
    const int32_t price = g_priceTable.GetSaleRevenue(GOOD_FISH, town, 2000); // at stock 40000
    // The stock at which the town's price has come down to the stop's minimum. The town is then
    // placed just under it.
    const int32_t limit = g_priceTable.GetStockAtSalePrice(GOOD_FISH, town, static_cast<float>(price));
    // Less than a load short of the limit: nothing whole fits, one more load may still go.
    town.goods.stock[GOOD_FISH] = limit - 1900;
    const int32_t oneLoad = g_priceTable.GetSaleRevenue(GOOD_FISH, town, 2000);
    g_RouteStore.stops[ring[0]].price[GOOD_FISH] = price;
    g_RouteStore.stops[ring[0]].amount[GOOD_FISH] = 10000;
    CShip& s = Ship(1);
    s.cargo[GOOD_FISH] = 10000;
    s.routeStop = ring[0];
    g_RouteStore.TradeAtStop(s, nullptr);
    // The first load lifts the stock from limit - 1900 to limit + 100, past the limit, so no
    // second load follows and 8000 of the 10000 remain aboard.
    EXPECT_EQ(s.cargo[GOOD_FISH], oneLoad > price ? 8000 : 10000);
    // The line above accepts either outcome. This one makes sure the prices lead to the branch
    // where the extra load is sold.
    EXPECT_GT(oneLoad, price) << "the case should exercise the extra load";
}

TEST_F(AutoRouteTest, PurchasesAreLimitedByPriceRoomAndCash) {
    CTown& town = g_World.towns[1];
    struct Case {
        const char* what;
        int32_t cash, amount, capacity;
        bool cashBinds;
    };
    const Case cases[] = {
        {"amount", 10000000, 6000, 40000, false},
        {"room", 10000000, 40000, 4000, false},
        {"cash", 3000, 40000, 40000, true},
        {"no cash", 0, 40000, 40000, true},
    };
    for (const Case& c : cases) {
        g_RouteStore.Free();
        // The purchase in the case before lowered the stock, and the price limit below is reckoned
        // from 40000.
        town.goods.stock[GOOD_FISH] = 40000;
        const auto ring = Ring({1});
        const int32_t maxPrice = 2 * g_priceTable.GetSaleRevenue(GOOD_FISH, town, 2000);
        g_RouteStore.stops[ring[0]].price[GOOD_FISH] = -maxPrice;
        g_RouteStore.stops[ring[0]].amount[GOOD_FISH] = c.amount;
        CShip& s = Ship(1);
        s.capacity = c.capacity;
        s.RecalcLoad();
        s.routeStop = ring[0];
        g_World.merchants[0].cash = c.cash;
        // Buying lowers the stock and raises the price. What lies between 40000 and the stock at
        // which the maximum price is reached may be bought.
        const int32_t byPrice =
            40000 - GetStockAtPurchasePrice(GOOD_FISH, town, static_cast<float>(maxPrice), 0);
        g_RouteStore.TradeAtStop(s, nullptr);
        const int32_t bought = s.cargo[GOOD_FISH];
        EXPECT_EQ(bought % 2000, 0) << c.what;
        EXPECT_LE(bought, byPrice) << c.what;
        EXPECT_LE(bought, c.amount) << c.what;
        EXPECT_LE(bought, c.capacity) << c.what;
        EXPECT_GE(g_World.merchants[0].cash, 0) << c.what;
        EXPECT_EQ(town.goods.stock[GOOD_FISH], 40000 - bought) << c.what;
        // The balance goes down by what is spent, so the cash paid out equals its negative.
        EXPECT_EQ(c.cash - g_World.merchants[0].cash, -s.tradeBalance) << c.what;
        if (!c.cashBinds) {
            EXPECT_EQ(bought, std::min({c.amount, c.capacity, byPrice}) / 2000 * 2000) << c.what;
        }
        if (c.cashBinds && c.cash > 0) {
            // The purse's share of the amount the price allowed, in whole loads.
            town.goods.stock[GOOD_FISH] = 40000;
            // The amount that would be bought with an unlimited purse. The town's stock was put
            // back first because the cost below depends on it.
            const int32_t wanted = std::min({c.amount, byPrice, s.capacity}) / 2000 * 2000;
            const int32_t fullCost = GetPurchasePrice(GOOD_FISH, town, wanted);
            // The purse is applied as a proportion, not load by load. If 40000 cost 12000, a purse
            // of 3000 would give 3000 * 40000 / 12000 = 10000, or five loads. The product is
            // formed in 64 bits so that a large purse cannot overflow it.
            const int32_t share = static_cast<int32_t>(int64_t{c.cash} * wanted / fullCost) / 2000 * 2000;
            EXPECT_EQ(bought, share) << c.what;
            EXPECT_GT(bought, 0) << c.what;
        }
        if (c.cash == 0) {
            EXPECT_EQ(bought, 0) << c.what;
        }
        g_FleetManager.DeleteShip(s.GetIndex());
    }
}

TEST_F(AutoRouteTest, KontorMovesBanLetterAndEnd) {
    CKontor* k = g_World.GetOrCreateKontor(0, 1, true);
    ASSERT_NE(k, nullptr);
    k->goods.stock[GOOD_TIMBER] = 9000;
    k->averagePrice[GOOD_TIMBER] = 0.5f;
    const auto ring = Ring({1});
    AutoRouteStop& st = g_RouteStore.stops[ring[0]];
    st.flags = ROUTESTOP_FIRST | ROUTESTOP_END;
    st.amount[GOOD_BEER] = -1000;  // unload
    st.amount[GOOD_TIMBER] = 6000; // load
    // A maximum this high would let the fish be bought, so an empty fish hold afterwards is down
    // to the ban.
    st.price[GOOD_FISH] = -100000;
    st.amount[GOOD_FISH] = 4000;
    g_World.merchants[0].tradeBanMask = 1 << 1; // no buying or selling here, moves still go
    CShip& s = Ship(1);
    s.cargo[GOOD_BEER] = 1200;
    s.avgPrice[GOOD_BEER] = 0.25f;
    s.routeStop = ring[0];
    s.routeFlags = SHIPROUTE_ACTIVE;
    // A balance from earlier trades. Neither move to or from the kontor changes it, so the report
    // must show exactly this figure.
    s.tradeBalance = 777;
    const int32_t kontorBeer = k->goods.stock[GOOD_BEER];
    g_RouteStore.TradeAtStop(s, k);
    EXPECT_EQ(s.cargo[GOOD_BEER], 200); // whole barrels only
    EXPECT_EQ(k->goods.stock[GOOD_BEER], kontorBeer + 1000);
    EXPECT_EQ(s.cargo[GOOD_TIMBER], 6000);
    EXPECT_EQ(k->goods.stock[GOOD_TIMBER], 3000);
    // The hold had no timber before, so its average price is simply that of the kontor's goods.
    EXPECT_FLOAT_EQ(s.avgPrice[GOOD_TIMBER], 0.5f);
    EXPECT_EQ(s.cargo[GOOD_FISH], 0);
    // The end mark on the stop switches the automation off once the orders there have been carried
    // out.
    EXPECT_EQ(s.routeFlags & (SHIPROUTE_ACTIVE | SHIPROUTE_SUSPENDED), 0);
    ASSERT_FALSE(g_MessageQueue.posted.empty());
    const PostedMessage& p = g_MessageQueue.posted.back();
    EXPECT_EQ(p.recipient, 0);
    EXPECT_EQ(p.letter.type, BRIEFSINN_MELDUNG_AUTOHANDEL);
    EXPECT_EQ(p.letter.subject, 1);
    // The letter stores the balance as an unsigned word, and the cast brings back the sign a loss
    // would have. After the report the balance starts again from 0.
    EXPECT_EQ(static_cast<int32_t>(p.letter.U32(12)), 777);
    EXPECT_EQ(s.tradeBalance, 0);
}

TEST_F(AutoRouteTest, NoCaptainOrWrongTownTradesNothing) {
    const auto ring = Ring({1});
    g_RouteStore.stops[ring[0]].price[GOOD_FISH] = 1;
    g_RouteStore.stops[ring[0]].amount[GOOD_FISH] = 4000;
    CShip& s = Ship(1);
    s.cargo[GOOD_FISH] = 4000;
    s.routeStop = ring[0];
    s.routeFlags = SHIPROUTE_ACTIVE;
    g_FleetManager.ReleasePirate(s.captain);
    g_RouteStore.TradeAtStop(s, nullptr);
    EXPECT_EQ(s.cargo[GOOD_FISH], 4000);
    // Losing the captain does more than skip this one trade: the route flags are cleared as well.
    EXPECT_EQ(s.routeFlags, 0);

    CShip& other = Ship(2);
    other.cargo[GOOD_FISH] = 4000;
    // The ship lies in town 2 while its stop is in town 1, so being on a route is not enough to
    // trade; the towns have to match.
    other.routeStop = ring[0];
    g_RouteStore.TradeAtStop(other, nullptr);
    EXPECT_EQ(other.cargo[GOOD_FISH], 4000);
    EXPECT_EQ(g_Session.interruptions[0].merchant, 0);
    EXPECT_EQ(g_Session.interruptions[0].kind, ROUTEASK_STOPPED);
}

TEST_F(AutoRouteTest, InPortLeavesTradesOrEndsTheRoute) {
    // Stop in another town: the ship leaves for it.
    {
        const auto ring = Ring({3, 1});
        CShip& s = Ship(1);
        s.routeStop = ring[0];
        s.routeFlags = SHIPROUTE_ACTIVE;
        s.RunAutoRouteInPort(s.GetIndex());
        EXPECT_EQ(s.state, SHIP_LEAVING);
        EXPECT_EQ(s.destinationTown, 3);
        EXPECT_EQ(s.lastTown, 1);
    }
    // Stop here, next stop frozen and the one after usable: trade, wait, head for the third.
    {
        g_RouteStore.Free();
        const auto ring = Ring({1, 4, 5});
        g_World.towns[4].flags |= kFrozen;
        // A stop needs an order that can be carried out to be usable. The hold is empty after the
        // sale, so a purchase is what makes this one worth sailing to.
        g_RouteStore.stops[ring[2]].price[GOOD_FISH] = -100000;
        g_RouteStore.stops[ring[2]].amount[GOOD_FISH] = 2000;
        g_RouteStore.stops[ring[0]].price[GOOD_FISH] = 1;
        g_RouteStore.stops[ring[0]].amount[GOOD_FISH] = 2000;
        CShip& s = Ship(1);
        s.cargo[GOOD_FISH] = 2000;
        s.morale = 300;
        s.stateCounter = 0;
        s.routeStop = ring[0];
        s.routeFlags = SHIPROUTE_ACTIVE;
        s.RunAutoRouteInPort(s.GetIndex());
        EXPECT_EQ(s.cargo[GOOD_FISH], 0);
        EXPECT_EQ(s.state, SHIP_WAITING);
        // The wait is worked out from the morale before the visit: 1280 - 300 = 980.
        EXPECT_EQ(s.stateCounter, 1280 - 300);
        // 300 is 256 + 44. The high byte is already 1 and the low byte 44 is kept, so the morale
        // stays at 300.
        EXPECT_EQ(s.morale, 256 + 300 - 256); // high byte raised to 1, low byte kept
        EXPECT_EQ(s.routeStop, ring[2]);
        EXPECT_EQ(s.destinationTown, 5);
        EXPECT_EQ(s.routeFlags & SHIPROUTE_ACTIVE, SHIPROUTE_ACTIVE);
        g_World.towns[4].flags &= ~kFrozen;
    }
    // Every other stop unusable: the automation ends with reason 36.
    {
        g_RouteStore.Free();
        const auto ring = Ring({1, 4});
        g_World.towns[4].flags |= kFrozen;
        CShip& s = Ship(1);
        s.routeStop = ring[0];
        s.routeFlags = SHIPROUTE_ACTIVE;
        // Clears the slot, so that the reason checked below can only come from this call.
        g_Session.interruptions[0] = InterruptionSlot{};
        s.RunAutoRouteInPort(s.GetIndex());
        EXPECT_EQ(s.routeFlags & SHIPROUTE_ACTIVE, 0);
        EXPECT_NE(s.changeMarks & SHIPCHG_STOPPED, 0);
        EXPECT_EQ(g_Session.interruptions[0].kind, ROUTEASK_NO_STOP_USABLE);
        // The ship keeps its place on the route although the automation is off, unlike when its
        // last stop is removed.
        EXPECT_EQ(s.routeStop, ring[0]);
    }
}

TEST_F(AutoRouteTest, InPortDropsStopsOfNoTown) {
    const auto ring = Ring({200, 3, 1});
    CShip& s = Ship(1);
    // A second ship on the same stop. Although just the first ship runs its route, removing the
    // bad stop has to move both.
    CShip& t = Ship(2);
    s.routeStop = ring[0];
    t.routeStop = ring[0];
    s.routeFlags = SHIPROUTE_ACTIVE;
    s.RunAutoRouteInPort(s.GetIndex());
    EXPECT_EQ(s.routeStop, ring[1]);
    EXPECT_EQ(t.routeStop, ring[1]);
    EXPECT_TRUE(g_RouteStore.IsFree(ring[0]));
    EXPECT_EQ(Walk(ring[1]), (std::vector<uint16_t>{ring[1], ring[2]}));
    EXPECT_EQ(s.destinationTown, 3);

    // Nothing but stops of no town: the route ends.
    const auto bad = Ring({250});
    s.routeStop = bad[0];
    s.routeFlags = SHIPROUTE_ACTIVE;
    // Dropping the only stop leaves the ship without a route, so the automation has to be switched
    // off too.
    s.RunAutoRouteInPort(s.GetIndex());
    EXPECT_EQ(s.routeStop, ROUTE_STOP_NONE);
    EXPECT_EQ(s.routeFlags & SHIPROUTE_ACTIVE, 0);
}

TEST_F(AutoRouteTest, NextStopFallsBackHomeThenNearestOpenTown) {
    const auto ring = Ring({2, 3});
    // With both towns of the ring frozen the search for a usable stop fails, and the ship is sent
    // to its owner's home town instead.
    g_World.towns[2].flags |= kFrozen;
    g_World.towns[3].flags |= kFrozen;
    g_World.merchants[0].homeTown = 4;
    CShip& s = Ship(1);
    s.routeStop = ring[0];
    s.cargo[GOOD_FISH] = 2000;
    g_RouteStore.SendShipToNextStop(s, s.GetIndex());
    EXPECT_EQ(s.destinationTown, 4);
    // Now the home town is closed as well, which leaves the choice by distance.
    g_World.towns[4].flags |= kBlockaded;
    g_World.towns[1].flags |= TOWN_RIVER; // the town the ship lies in is no choice
    g_RouteStore.SendShipToNextStop(s, s.GetIndex());
    EXPECT_EQ(s.destinationTown, 0); // nearest of the open towns 0 and 5 to x = 300
}
} // namespace
