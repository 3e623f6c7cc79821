// The Alderman's tasks from the offer to the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "commands/Session.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/WorldEvents.h"
#include "fleet/FleetTestSupport.h"
#include "support/TempDir.h"
#include "events/WorldEventNotices.h"

namespace {

// A task is one queue event whose bytes hold its whole state, so the tests write those bytes
// directly and let the queue run. The world and message queue are global, hence the reset on both
// sides of a test.
class AldermanTaskEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(4, 3);
        g_World.merchants[1].aiKind = 1;
        g_World.merchants[2].aiKind = 1;
        g_World.tick = 2 * TICKS_PER_YEAR + 10 * TICKS_PER_DAY;
        g_World.aldermanSeatTown = 0;
        g_MessageQueue.Reset();
    }
    void TearDown() override {
        g_MessageQueue.Reset();
        TearDownMerchantWorld();
    }
    // Returns the slot, not the pointer, because the tests look the event up again after each run.
    // Byte 12 is the kind and byte 13 the holder; 255 is no merchant's index and leaves the task
    // open.
    static uint16_t Task(uint8_t kind, uint8_t holder) {
        uint16_t slot = EVENT_NONE;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_ELDERMANNAUFGABE, &slot);
        e->SetU8(12, kind);
        e->SetU8(13, holder);
        return slot;
    }
    static void Step(uint16_t slot) {
        // The clock jumps to the task's due tick but never runs backwards.
        g_World.tick = std::max(g_World.tick, g_EventQueue.GetEvent(slot)->due);
        g_EventQueue.Dispatch(g_World.tick);
    }
    static bool Live(uint16_t slot) { return g_EventQueue.GetEvent(slot)->type == EREIGNIS_ELDERMANNAUFGABE; }
    static size_t Letters(uint8_t type) {
        return std::count_if(g_MessageQueue.posted.begin(), g_MessageQueue.posted.end(),
                             [type](const PostedMessage& p) { return p.letter.type == type; });
    }

    TempDir dir;
};

TEST_F(AldermanTaskEventsTest, AnOpenTaskNobodyTakesIsDropped) {
    const uint16_t slot = Task(4, 255);
    g_EventQueue.GetEvent(slot)->SetU16(16, 9000);
    g_EventQueue.GetEvent(slot)->SetU8(18, 1);
    // Byte 14 stands at 62 after these 31 runs, two for each, and the task must survive them all.
    // The two further runs below take it past its limit.
    for (int i = 0; i < 31; ++i) {
        Step(slot);
        ASSERT_TRUE(Live(slot)) << i;
    }
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->U8(14), 62);
    Step(slot);
    Step(slot);
    EXPECT_FALSE(Live(slot)) << "no computer merchant is eligible";
}

TEST_F(AldermanTaskEventsTest, AComputerMerchantTakesAnOpenTaskAndAGrowingTownCompletesIt) {
    g_World.merchants[2].aldermanEligible = 1;
    g_World.merchants[2].reputationParts[1].trade = 10.0f;
    const uint16_t slot = Task(4, 255);
    // Starting at 63 puts the task one run away from being taken. Merchant 1 is a computer player
    // too but was not made eligible, so the holder must be merchant 2.
    g_EventQueue.GetEvent(slot)->SetU8(14, 63);
    g_EventQueue.GetEvent(slot)->SetU16(16, 9000);
    g_EventQueue.GetEvent(slot)->SetU8(18, 1);
    Step(slot);
    ASSERT_EQ(g_EventQueue.GetEvent(slot)->U8(13), 2);
    Step(slot); // begins: the target becomes the population + 2000
    // The 9000 written above is replaced when the task begins: 3000 inhabitants plus 2000.
    // Reaching 5000 exactly is enough to complete it.
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->U16(16), 5000);
    g_World.towns[1].population = 5000;
    Step(slot);
    EXPECT_FALSE(Live(slot));
    EXPECT_EQ(g_World.merchants[2].aldermanEligible, 2);
    EXPECT_EQ(Letters(BRIEFSINN_AUFGABEFERTIG), 1u);
}

TEST_F(AldermanTaskEventsTest, ARoadIsBuiltSegmentBySegmentFromFullDeliveries) {
    g_World.towns[1].letter = 11;
    g_World.towns[2].letter = 13;
    const uint16_t slot = Task(1, 0);
    ScheduledEvent* e = g_EventQueue.Schedule(0, EVENT_FREE); // a spare to keep slot numbers honest
    (void)e;
    ScheduledEvent* t = g_EventQueue.GetEvent(slot);
    // Bytes 16 and 17 name the two towns and byte 18 counts the segments still to build; bytes 20
    // to 23 hold the four materials.
    t->SetU8(16, 1);
    t->SetU8(17, 2);
    t->SetU8(18, 2);
    Step(slot);
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->U32(8), g_World.tick + (15 + 30 + 20) * 256)
        << "a row of the table";
    EXPECT_TRUE(g_World.towns[1].buildingFlags & 0x8000);
    // Three of four materials: nothing is built.
    t = g_EventQueue.GetEvent(slot);
    t->SetU8(20, 3);
    t->SetU8(21, 4);
    t->SetU8(22, 1);
    Step(slot);
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->U8(18), 2);
    // The fourth material completes the delivery: one segment is built, so byte 18 falls from 2 to
    // 1, and byte 20 goes from 3 to 0.
    g_EventQueue.GetEvent(slot)->SetU8(23, 2);
    Step(slot);
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->U8(18), 1);
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->U8(20), 0);
}

TEST_F(AldermanTaskEventsTest, AnExpiredRoadIsOfferedAgainWithEverythingDelivered) {
    g_World.towns[1].letter = 20; // no row: 620 days
    const uint16_t slot = Task(1, 0);
    g_EventQueue.GetEvent(slot)->SetU8(16, 1);
    g_EventQueue.GetEvent(slot)->SetU8(17, 2);
    g_EventQueue.GetEvent(slot)->SetU8(18, 5);
    Step(slot);
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->U32(8), g_World.tick + 158720);
    // Jumps straight to the deadline, 620 * 256 = 158720 ticks after the start. Writing the due
    // tick by hand leaves the queue's order stale, so it is sorted before the next run.
    g_EventQueue.GetEvent(slot)->due = g_EventQueue.GetEvent(slot)->U32(8);
    g_EventQueue.SortHead();
    Step(slot);
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->U8(12), 5) << "finished";
    EXPECT_EQ(Letters(BRIEFSINN_AUFGABEIST_KO), 1u);
    bool reposted = false;
    for (uint16_t s = g_EventQueue.GetHead(); s < g_EventQueue.GetCapacity();
         s = g_EventQueue.GetEvent(s)->next) {
        const ScheduledEvent* r = g_EventQueue.GetEvent(s);
        if (s != slot && r->type == EREIGNIS_ELDERMANNAUFGABE) {
            reposted = true;
            EXPECT_GE(r->U8(13), g_World.merchantCount) << "open for anyone";
            EXPECT_EQ(r->U8(20), 0xFF);
        }
    }
    EXPECT_TRUE(reposted);
    // Kept 28 days as finished, then gone from the town hall's list, which is told.
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->due, g_World.tick + 7168);
    RecordingWorldNotices notices;
    // The recorder is a local object, so it has to be unhooked before the test returns.
    SetViewNotify(&notices);
    Step(slot);
    SetViewNotify(nullptr);
    EXPECT_FALSE(Live(slot));
    EXPECT_NE(std::find(notices.seen.begin(), notices.seen.end(), "tasks"), notices.seen.end());
}

} // namespace
