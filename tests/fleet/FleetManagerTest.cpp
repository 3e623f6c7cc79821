#include <gtest/gtest.h>

#include <set>

#include "fleet/AutoRoute.h"
#include "fleet/FleetTestSupport.h"

namespace {
class FleetManagerTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpFleetWorld(); }
    void TearDown() override { g_FleetManager.Reset(0, 0); }
    TempDir dir;

    // A fleet with something in every part of the block.
    void Populate() {
        CFleetManager& fm = g_FleetManager;
        for (int i = 0; i < 3; ++i)
            fm.CreatePirate(static_cast<uint8_t>(i & 1));
        uint16_t a, b, c;
        fm.CreateShip(a, 0, SHIPKIND_IN_PORT);
        fm.CreateShip(b, 1, SHIPKIND_SECOND_HAND);
        fm.CreateShip(c, 2, SHIPKIND_OWNERLESS);
        fm.ships[b].owner = 1;
        g_World.GetMerchant(1)->firstShip = b;
        CShip& sc = fm.ships[c];
        sc.destinationTown = 255;
        GiveRoute(sc, {{400, 300}, {450, 330}});
        fm.DeleteShip(a);
        fm.weatherCells[3].ship = c;
        fm.weatherCells[3].lifetime = 99;
        fm.weatherCells[3].x = -5;
        fm.weatherCells[3].kind = WEATHER_CALM;
        fm.weatherCells[3].fade = 40;
        fm.SetRanges(3);
    }
};

TEST_F(FleetManagerTest, ResetDerivesTheNameStep) {
    const std::pair<uint16_t, uint16_t> cases[] = {{0, 150},   {300, 15},  {14, 164},
                                                   {700, 188}, {285, 285}, {286, 151}};
    for (auto [seed, step] : cases) {
        g_FleetManager.Reset(7, seed);
        EXPECT_EQ(g_FleetManager.shipNameStep, step) << seed;
        EXPECT_EQ(g_FleetManager.shipNameCursor, 7);
    }
}

TEST_F(FleetManagerTest, NameCursorVisitsEveryNameOnceBeforeRepeating) {
    const uint16_t saved = g_NameLists.shipCount;
    g_NameLists.shipCount = 300;
    for (uint16_t seed : {0, 300, 14, 200}) {
        g_FleetManager.Reset(0, seed);
        std::set<uint16_t> seen;
        for (int i = 0; i < 300; ++i) {
            const uint16_t n = g_FleetManager.NextShipNameIndex();
            EXPECT_LT(n, 300);
            EXPECT_TRUE(seen.insert(n).second) << "repeat at " << i;
        }
    }
    g_NameLists.shipCount = saved;
}

TEST_F(FleetManagerTest, PersonsForHireAndPirates) {
    g_World.tick = 123456;
    g_World.dayOfYear = 120;
    g_World.day = 15;
    for (uint16_t seed = 0; seed < 200; seed += 13) {
        PersonRecord p{};
        p.Init(seed, true);
        EXPECT_LE(p.activity, 10);
        EXPECT_EQ(p.wage, 0);
        EXPECT_FALSE(p.IsActive());
        EXPECT_LE(p.skillA + p.skillB + p.skillC, 600);
        EXPECT_LE(p.birthTick, g_World.tick);
        PersonRecord q{};
        q.Init(seed, false);
        EXPECT_EQ(q.wage, (q.skillA + q.skillB + q.skillC) / 50 + (q.activity % 11) + 10);
        EXPECT_EQ(q.merchant, 255);
    }
    PersonRecord a{};
    a.skillB = 86;
    EXPECT_EQ(a.SetBaseWage(), 50);
}

TEST_F(FleetManagerTest, PersonPoolGrowsAndReusesLastFreedFirst) {
    CFleetManager& fm = g_FleetManager;
    const uint16_t a = fm.CreatePirate(0);
    const uint16_t b = fm.CreatePirate(0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(fm.pirateCapacity, 64);
    uint16_t chain = a;
    fm.pirates[a].next = b; // a town's chain of captains: a, b
    fm.ReleasePirate(chain);
    EXPECT_EQ(chain, b); // the chain moved on
    EXPECT_EQ(fm.freePirateHead, a);
    uint16_t again = a;
    fm.ReleasePirate(again); // already free: only the word changes
    EXPECT_EQ(again, 0xFFFF);
    EXPECT_EQ(fm.freePirateHead, a);
    uint16_t beyond = 500;
    fm.ReleasePirate(beyond);
    EXPECT_EQ(beyond, 500);
    EXPECT_EQ(fm.CreatePirate(1), a);
    for (int i = 0; i < 70; ++i)
        fm.CreatePirate(0);
    EXPECT_EQ(fm.pirateCapacity, 128);
}

TEST_F(FleetManagerTest, APirateWantedForSeaIsAlwaysActive) {
    // Over many ticks the drawn activity lands on both sides of the line; a pirate wanted for
    // sea must never come out inactive.
    CFleetManager& fm = g_FleetManager;
    for (uint32_t tick = 0; tick < 3000; tick += 7) {
        g_World.tick = tick;
        const uint16_t sea = fm.CreatePirate(1);
        ASSERT_TRUE(fm.GetPerson(sea)->IsActive()) << tick;
        uint16_t a = sea;
        fm.ReleasePirate(a);
    }
    g_World.tick = 0;
}

TEST_F(FleetManagerTest, SaveBlockRoundTripsByteForByte) {
    Populate();
    const auto bytes = SaveFleet();
    EXPECT_EQ(bytes.size(), g_FleetManager.GetSaveSize());
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 133);

    g_FleetManager.Reset(0, 0);
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(g_FleetManager.Load(in));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(SaveFleet(), bytes);
    EXPECT_EQ(g_FleetManager.weatherCells[3].fade, 0);
    EXPECT_EQ(g_FleetManager.weatherCells[3].x, -5);
    EXPECT_EQ(g_FleetManager.sightBox, 140);
    EXPECT_EQ(g_World.GetMerchant(1)->shipCount, 1);
    EXPECT_EQ(g_World.GetMerchant(0)->shipCount, 0);
}

// A merchant's ship at sea still names a ship it saw that has since made port (its links are
// renewed only while the charts are open): the block loads back as the same bytes.
TEST_F(FleetManagerTest, ASightingOfAShipNowInPortLoadsBackAsSaved) {
    CFleetManager& fm = g_FleetManager;
    uint16_t seer, seen;
    fm.CreateShip(seer, 1, SHIPKIND_IN_PORT);
    fm.CreateShip(seen, 1, SHIPKIND_IN_PORT);
    for (uint16_t i : {seer, seen}) {
        fm.ships[i].owner = 0;
        fm.ships[i].nextOfOwner = g_World.GetMerchant(0)->firstShip;
        g_World.GetMerchant(0)->firstShip = i;
    }
    fm.ships[seer].state = SHIP_AT_SEA;
    fm.ships[seer].sighted[0] = seen;
    const auto bytes = SaveFleet();
    g_FleetManager.Reset(0, 0);
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(g_FleetManager.Load(in));
    EXPECT_EQ(SaveFleet(), bytes);
}

TEST_F(FleetManagerTest, ShortOrDamagedBlockFailsAndChangesNothing) {
    Populate();
    const auto bytes = SaveFleet();
    // A different fleet is in place when the bad block arrives.
    g_FleetManager.Reset(0, 99);
    uint16_t x;
    g_FleetManager.CreateShip(x, 3, SHIPKIND_IN_PORT);
    GiveRoute(g_FleetManager.ships[x], {{1, 2}, {3, 4}});
    const auto before = SaveFleet();
    const size_t routes = g_FleetManager.routes.LiveCount();
    for (size_t n = 0; n < bytes.size(); ++n) {
        ByteReader in(bytes.data(), n);
        ASSERT_FALSE(g_FleetManager.Load(in)) << n;
        ASSERT_EQ(SaveFleet(), before) << n;
        ASSERT_EQ(g_FleetManager.routes.LiveCount(), routes) << n;
    }
    // Counts that promise more records than the data holds are refused up front.
    auto huge = bytes;
    huge[20] = 0xFF;
    huge[21] = 0xFF;
    ByteReader in(huge.data(), huge.size());
    EXPECT_FALSE(g_FleetManager.Load(in));
    EXPECT_EQ(SaveFleet(), before);
    // A version from the future is refused.
    auto future = bytes;
    future[0] = 200;
    ByteReader fin(future.data(), future.size());
    EXPECT_FALSE(g_FleetManager.Load(fin));
}

TEST_F(FleetManagerTest, OldBlocksReadLongPersonsAndNoNestMarkers) {
    CFleetManager& fm = g_FleetManager;
    ByteWriter out;
    const uint16_t header[17] = {98, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 3, 150, 1, 0, 0, 0xFFFF, 1, 2, 3, 0};
    for (uint16_t w : header)
        out.Put(w);
    // One 20-byte person.
    out.Put(uint16_t{0xFFFF});
    out.Put(uint8_t{4});
    out.Put(uint8_t{5});
    out.Put(uint32_t{777});
    out.Put(uint32_t{0x00010022}); // the low half is the wage
    out.Put(uint8_t{40});
    out.Put(uint8_t{1});
    out.Put(uint8_t{2});
    out.Put(uint8_t{3});
    out.Put(uint16_t{0});
    out.Put(uint8_t{9}); // leaving: any non-zero byte reads as 1
    out.Put(uint8_t{6});
    out.PutZeros(192);
    // Version 98 has no nest marker bytes: the block ends here.
    ByteReader in(out.Data().data(), out.Size());
    ASSERT_TRUE(fm.Load(in));
    EXPECT_EQ(in.Remaining(), 0u);
    ASSERT_EQ(fm.pirateCapacity, 1);
    const PersonRecord& p = fm.pirates[0];
    EXPECT_EQ(p.wage, 0x22);
    EXPECT_EQ(p.activity, 40);
    EXPECT_TRUE(p.IsActive());
    EXPECT_EQ(p.skillC, 3);
    EXPECT_EQ(p.leaving, 1);
    EXPECT_EQ(p.merchant, 6);
    EXPECT_EQ(p.birthTick, 777u);
    EXPECT_EQ(fm.sightBox, 3);
}

TEST_F(FleetManagerTest, WeatherCellsAndChangeMarks) {
    CFleetManager& fm = g_FleetManager;
    uint16_t s;
    fm.CreateShip(s, 0, SHIPKIND_WEATHER);
    WeatherCell cell;
    cell.ship = 5000; // beyond the capacity: free whatever else it holds
    cell.kind = WEATHER_STORM;
    cell.lifetime = 100;
    EXPECT_TRUE(cell.IsFree(fm.shipCapacity));
    cell.ship = s;
    EXPECT_FALSE(cell.IsFree(fm.shipCapacity));
    EXPECT_EQ(fm.ships[s].state, SHIP_WEATHER);
    EXPECT_NE(fm.ships[s].changeMarks, 0);
    fm.ClearChangeFlags();
    EXPECT_EQ(fm.ships[s].changeMarks, 0);
}
TEST_F(FleetManagerTest, ResetGoesBackToTheMiddleRanges) {
    for (uint8_t level : {1, 3}) {
        g_FleetManager.SetRanges(level);
        g_FleetManager.Reset(0, 0);
        EXPECT_EQ(g_FleetManager.huntRangeSq, 10000) << int(level);
        EXPECT_EQ(g_FleetManager.sightRangeSq, 12100) << int(level);
        EXPECT_EQ(g_FleetManager.sightBox, 100) << int(level);
    }
}

// A ship leaving its owner, by deletion or by a sale, gives its ring of route stops back to the
// store; another ship that named a stop of that ring loses it rather than pointing into stops
// that are free again.
TEST_F(FleetManagerTest, LosingAShipFreesItsRouteStops) {
    struct Case {
        const char* name;
        bool sold;
    };
    for (const Case& k : {Case{"deleted", false}, Case{"sold", true}}) {
        SCOPED_TRACE(k.name);
        g_RouteStore.Free();
        CFleetManager& fm = g_FleetManager;
        const uint16_t a = g_RouteStore.AllocStop(), b = g_RouteStore.AllocStop();
        g_RouteStore.stops[a].next = b;
        g_RouteStore.stops[b].next = a;
        const uint16_t other = g_RouteStore.AllocStop(); // a ring of its own, kept
        uint16_t s, t, u;
        fm.CreateShip(s, 1, SHIPKIND_IN_PORT);
        fm.CreateShip(t, 1, SHIPKIND_IN_PORT);
        fm.CreateShip(u, 1, SHIPKIND_IN_PORT);
        for (uint16_t i : {s, t, u}) {
            fm.ships[i].owner = 0;
            fm.ships[i].nextOfOwner = g_World.GetMerchant(0)->firstShip;
            g_World.GetMerchant(0)->firstShip = i;
        }
        fm.ships[s].routeStop = a;
        fm.ships[s].routeFlags = SHIPROUTE_ACTIVE;
        fm.ships[t].routeStop = b;
        fm.ships[u].routeStop = other;
        if (k.sold)
            fm.ChangeShipOwner(s, 1, 0, 0, 1);
        else
            fm.DeleteShip(s);
        EXPECT_EQ(fm.ships[s].routeStop, ROUTE_STOP_NONE);
        EXPECT_EQ(fm.ships[t].routeStop, ROUTE_STOP_NONE);
        EXPECT_EQ(fm.ships[u].routeStop, other);
        EXPECT_TRUE(g_RouteStore.IsFree(a));
        EXPECT_TRUE(g_RouteStore.IsFree(b));
        EXPECT_FALSE(g_RouteStore.IsFree(other));
        // Freed once: the free list is a plain chain through both stops.
        EXPECT_EQ(g_RouteStore.AllocStop(), a);
        EXPECT_EQ(g_RouteStore.AllocStop(), b);
        fm.Reset(0, 0);
        SetUpFleetWorld();
    }
    g_RouteStore.Free();
}
} // namespace
