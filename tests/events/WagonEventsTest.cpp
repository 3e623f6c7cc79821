// Overland wagon trips between two towns.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/WorldEventNotices.h"
#include "events/WorldEvents.h"
#include "fleet/FleetTestSupport.h"
#include "support/TempDir.h"
#include "world/Kontor.h"

namespace {

constexpr uint8_t kA = 1;
constexpr uint8_t kB = 2;
constexpr uint8_t kGood = 0; // a load good

// Merchant 1 stands for a player and merchant 2 for the computer; both have a kontor at each end
// of the trip. Merchant 0 gets none here.
class WagonEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(4, 3);
        g_World.merchants[2].aiKind = 1;
        g_MessageQueue.Reset();
        g_World.tick = 1000 * 256;
        for (uint8_t m : {1, 2}) {
            g_World.GetOrCreateKontor(m, kA, true);
            g_World.GetOrCreateKontor(m, kB, true);
        }
        // Drops whatever the opening of the kontors posted, since the tests count letters.
        g_MessageQueue.Reset();
        SetViewNotify(&notices);
    }
    void TearDown() override {
        // The view is a member of the fixture, so the global pointer must be cleared before the
        // fixture goes.
        SetViewNotify(nullptr);
        g_MessageQueue.Reset();
        TearDownMerchantWorld();
    }
    // The result is dereferenced unchecked: ask only for the kontors that SetUp opened.
    static CKontor& K(uint8_t merchant, uint8_t town) {
        return *g_World.GetOrCreateKontor(merchant, town, false);
    }
    // The upper seven bits of byte 11 are the robbers' share in per cent, so 1 means no robbery
    // and 20 << 1 means 20. The 100 in bytes 16 and 17 is charged to the merchant's cash.
    static void Trip(uint8_t merchant, uint16_t loads, uint8_t byte11) {
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_GEBURTSTAG);
        e->SetU8(8, kA);
        e->SetU8(9, kB);
        e->SetU8(10, merchant);
        e->SetU8(11, byte11);
        e->SetU16(16, 100);
        e->SetU16(18, loads);
        e->SetU8(20, kGood);
    }
    static void RunAll() {
        // Jumps from one due tick to the next instead of counting ticks; max keeps the clock from
        // running back. The limit of 5000 stops a trip that never finishes, which the check below
        // then reports.
        for (int n = 0; n < 5000 && g_EventQueue.CountActive() > 0; ++n) {
            g_World.tick = std::max(g_World.tick, g_EventQueue.GetEvent(g_EventQueue.GetHead())->due);
            g_EventQueue.Dispatch(g_World.tick);
        }
        ASSERT_EQ(g_EventQueue.CountActive(), 0u);
    }
    static size_t Letters(uint8_t type) {
        return std::count_if(g_MessageQueue.posted.begin(), g_MessageQueue.posted.end(),
                             [type](const PostedMessage& p) { return p.letter.type == type; });
    }

    TempDir dir;
    RecordingWorldNotices notices;
};

TEST_F(WagonEventsTest, ATripTakesWholeLoadsAndDeliversThem) {
    K(1, kA).goods.stock[kGood] = 7000; // 3.5 loads
    const int32_t cash = g_World.merchants[1].cash;
    // The view must show the origin before the trip starts, or the "wagon0" notice would not be
    // expected.
    notices.shownTown = kA;
    Trip(1, 5, 1);
    RunAll();
    // Of five loads ordered only three whole ones of 2000 are there: 6000 travel and 1000 stay.
    EXPECT_EQ(K(1, kA).goods.stock[kGood], 1000);
    EXPECT_EQ(K(1, kB).goods.stock[kGood], 6000);
    EXPECT_EQ(g_World.merchants[1].cash, cash - 100);
    EXPECT_EQ(Letters(BRIEFSINN_WAGEN_ANGEKOMMEN), 1u);
    EXPECT_EQ(Letters(BRIEFSINN_WAGEN_UEBERFALLEN), 0u) << "a player's trip with no robbery share";
    EXPECT_EQ(notices.seen.front(), "wagon0");
}

TEST_F(WagonEventsTest, ABesiegedOriginSendsTheGoodsBackHome) {
    K(1, kA).goods.stock[kGood] = 10000;
    g_World.towns[kA].flags |= TOWN_BESIEGED_LAND;
    Trip(1, 5, 1);
    RunAll();
    // All five loads come back, so the stock ends where it began.
    EXPECT_EQ(K(1, kA).goods.stock[kGood], 10000);
    EXPECT_EQ(K(1, kB).goods.stock[kGood], 0);
    EXPECT_EQ(Letters(BRIEFSINN_WAGEN_UMKEHR), 1u);
    EXPECT_EQ(Letters(BRIEFSINN_WAGEN_ANGEKOMMEN), 0u);
}

TEST_F(WagonEventsTest, RobbersTakeTheirShareQuietlyFromAComputerMerchant) {
    K(2, kA).goods.stock[kGood] = 20000;
    Trip(2, 10, 20 << 1); // 20 per cent
    RunAll();
    // Ten loads set out and 20 per cent, two loads, are lost, which leaves 16000.
    EXPECT_EQ(K(2, kB).goods.stock[kGood], 8 * 2000);
    EXPECT_TRUE(g_MessageQueue.posted.empty());
}

TEST_F(WagonEventsTest, ATripWithoutKontorOrDestinationIsDropped) {
    Trip(0, 5, 1);
    // One dispatch is enough: the trip is freed at its start.
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(g_EventQueue.CountActive(), 0u);
}

} // namespace
