// The expedition event: the voyage's length, wear, the loss of a whole convoy, the report and
// the discovery of the new world.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetTestSupport.h"
#include "support/FleetBuilders.h"
#include "support/TempDir.h"
#include "world/ExpeditionTrade.h"
#include "world/ExplorationMask.h"
#include "world/ViewNotify.h"

namespace {

// Each test drives the event by hand: Start puts it in the queue, a first Dispatch works out the
// voyage and moves the due tick, and a second Dispatch with the clock at that tick brings the
// convoy home.
class ExpeditionEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(4, 3);
        g_MessageQueue.Reset();
        g_World.tick = 3 * TICKS_PER_YEAR;
        const uint16_t a = MakePortShip(0, 1);
        const uint16_t b = MakePortShip(0, 1);
        // The condition is set far above what a voyage costs, so that ships are lost only in the
        // test that lowers it again.
        for (uint16_t s : {a, b})
            g_FleetManager.ships[s].maxCondition = g_FleetManager.ships[s].condition = 100000;
        m_convoy = MakePortConvoy({a, b}, 1);
        CConvoy& c = g_FleetManager.convoys[m_convoy];
        c.slowestSpeed = 7;
        c.expeditionIndex = EXPEDITION_TRADE;
        // One waypoint far out west; the rest unused.
        c.expeditionData[0] = 40;
        // Each coordinate takes two bytes, low byte first: 40, 0 gives x = 40 and 100, 0 gives y =
        // 100. The pair 0xFF, 0x7F reads as 0x7FFF, which stands where the next x would be and
        // marks an unused waypoint.
        c.expeditionData[1] = 0;
        c.expeditionData[2] = 100;
        c.expeditionData[3] = 0;
        c.expeditionData[4] = 0xFF;
        c.expeditionData[5] = 0x7F;
    }
    // The discovery test also calls this in the middle of its body, so it has to leave a state
    // from which SetUp can run again.
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        g_MessageQueue.Reset();
        TearDownMerchantWorld();
    }
    // The event is due at the current tick, so the next Dispatch runs it. The slot is returned
    // because the tests look the event up again after it has been rescheduled. Bytes 8 and 9 hold
    // the convoy, and 12 to 15 the starting tick.
    uint16_t Start() {
        uint16_t slot = EVENT_NONE;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_EXPEDITION, &slot);
        e->SetU16(8, m_convoy);
        e->SetU16(10, 0xFFFF);
        e->SetU32(12, g_World.tick);
        return slot;
    }
    // The way out and the way back. The point must match the waypoint written in SetUp, or the
    // expected durations no longer fit.
    uint32_t Distance() const { return 2 * Expedition::DistanceFromHome(40, 100); }

    TempDir dir;
    uint16_t m_convoy = 0;
};

TEST_F(ExpeditionEventTest, ExploringTakesHalfAsLongAgainAsTrading) {
    for (uint16_t order : {EXPEDITION_TRADE, EXPEDITION_EXPLORE}) {
        // The event of the previous round is still waiting for its return, so it is removed before
        // the next one starts.
        g_EventQueue.Clear();
        CConvoy& c = g_FleetManager.convoys[m_convoy];
        c.expeditionIndex = order;
        c.slowestSpeed = 7;
        const uint16_t slot = Start();
        g_EventQueue.Dispatch(g_World.tick);
        // Whole-number division, in the same order as the event must use. A distance of 70 gives
        // 70 * 128 / 7 = 1280 ticks for trading and 1280 + 640 = 1920 for exploring.
        const uint32_t t = Distance() * 128 / 7;
        EXPECT_EQ(g_EventQueue.GetEvent(slot)->due,
                  g_World.tick + t + (order == EXPEDITION_EXPLORE ? t / 2 : 0));
        EXPECT_EQ(g_EventQueue.GetEvent(slot)->U16(10), 4);
    }
    // A convoy without speed still sails.
    g_EventQueue.Clear();
    // Speed 0 must not reach the division; the expected length is that of speed 1.
    g_FleetManager.convoys[m_convoy].slowestSpeed = 0;
    g_FleetManager.convoys[m_convoy].expeditionIndex = EXPEDITION_TRADE;
    const uint16_t slot = Start();
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->due, g_World.tick + Distance() * 128);
}

TEST_F(ExpeditionEventTest, TheReturnWearsTheShipsAndReportsToAHumanOwner) {
    CConvoy& c = g_FleetManager.convoys[m_convoy];
    c.slowestSpeed = 1000;
    const uint16_t slot = Start();
    g_EventQueue.Dispatch(g_World.tick);
    // The return is handled only once the clock has reached the due tick set by the first
    // Dispatch.
    g_World.tick = g_EventQueue.GetEvent(slot)->due;
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(g_EventQueue.CountActive(), 0u);
    std::vector<PostedMessage> reports;
    for (const PostedMessage& p : g_MessageQueue.posted)
        if (p.letter.type == BRIEFSINN_EXPEDITIONSHANDEL) reports.push_back(p);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].recipient, 0);
}

TEST_F(ExpeditionEventTest, AConvoyWithoutAnyShipLeftIsLostWithoutReport) {
    CConvoy& c = g_FleetManager.convoys[m_convoy];
    // The slowest speed above zero gives a long voyage, and with hardly any condition left both
    // ships are worn out before the return.
    c.slowestSpeed = 1;
    // The convoy's ships form a chain through next; an index that is not below the ship count ends
    // it.
    for (uint16_t s = c.firstShip; s < g_FleetManager.GetShipCount(); s = g_FleetManager.ships[s].next)
        g_FleetManager.ships[s].condition = 10;
    const uint16_t slot = Start();
    g_EventQueue.Dispatch(g_World.tick);
    g_World.tick = g_EventQueue.GetEvent(slot)->due;
    g_EventQueue.Dispatch(g_World.tick);
    for (const PostedMessage& p : g_MessageQueue.posted)
        EXPECT_NE(p.letter.type, BRIEFSINN_EXPEDITIONSHANDEL);
}

// Keeps the kind and the first argument of each video under the same index, and drops the third
// argument.
class VideoRecorder : public CViewNotify {
public:
    void EventVideo(uint32_t kind, uint32_t first, uint32_t) override {
        kinds.push_back(kind);
        firsts.push_back(first);
    }
    std::vector<uint32_t> kinds;
    std::vector<uint32_t> firsts;
};

TEST_F(ExpeditionEventTest, AnExpeditionIntoTheWesternWatersDiscoversTheNewWorld) {
    // A hundred points of the near waters in the east, then one of the new world at the
    // convoy's waypoint (40, 100).
    std::string bytes;
    // Appends one point as four bytes, x before y and low byte first, so (40, 100) becomes 40, 0,
    // 100, 0.
    auto put = [&](uint16_t x, uint16_t y) {
        for (uint16_t v : {x, y}) {
            bytes += static_cast<char>(v & 0xFF);
            bytes += static_cast<char>(v >> 8);
        }
    };
    // Ten columns from x = 250 to 340, with a new row every ten points: i = 37 gives (320, 40) and
    // i = 90 gives (250, 100). A waypoint at (255, 100) therefore lies between two near points.
    for (uint16_t i = 0; i < EXPLORATION_NEAR_POINTS; ++i)
        put(static_cast<uint16_t>(250 + i % 10 * 10), static_cast<uint16_t>(10 + i / 10 * 10));
    put(40, 100);
    TempDir::Write(EXPLORATION_DATA_FILE, bytes);
    ResetExpeditionPoints();
    VideoRecorder videos;
    SetViewNotify(&videos);
    // The waypoint's x in the near waters, then out west; each from a fresh world.
    for (const uint8_t x : {uint8_t{255}, uint8_t{40}}) {
        // The fixture has already run SetUp once, so each round takes that world down before
        // building its own. The new convoy has the default waypoint again, which is why x is
        // written afterwards.
        TearDown();
        SetUp();
        videos.kinds.clear();
        CConvoy& convoy = g_FleetManager.convoys[m_convoy];
        convoy.expeditionData[0] = x;
        convoy.slowestSpeed = 1000;
        const uint32_t owner = convoy.owner;
        const uint16_t slot = Start();
        g_EventQueue.Dispatch(g_World.tick);
        g_World.tick = g_EventQueue.GetEvent(slot)->due;
        g_EventQueue.Dispatch(g_World.tick);
        const bool discovers = x == 40;
        const bool sawVideo = std::find(videos.kinds.begin(), videos.kinds.end(), 7u) != videos.kinds.end();
        EXPECT_EQ(sawVideo, discovers) << int(x);
        EXPECT_EQ(g_World.gameWon, discovers ? 1 : 0) << int(x);
        if (discovers) {
            ASSERT_FALSE(videos.firsts.empty());
            EXPECT_EQ(videos.firsts[0], owner);
        }
    }
    // The recorder is a local variable, so it must be unregistered before it goes out of scope.
    SetViewNotify(nullptr);
    ResetExpeditionPoints();
}

TEST_F(ExpeditionEventTest, AConvoyOutOfRangeIsDropped) {
    // An index far beyond the one convoy made here. A single Dispatch has to free the event
    // instead of scheduling a return.
    m_convoy = 900;
    Start();
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(g_EventQueue.CountActive(), 0u);
}

} // namespace
