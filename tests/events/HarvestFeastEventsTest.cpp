// Harvest seasons and town feasts.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "commands/Session.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/WorldEventNotices.h"
#include "events/WorldEvents.h"
#include "support/TempDir.h"
#include "world/Kontor.h"
#include "world/MerchantWorldSupport.h"

namespace {

constexpr uint8_t kTown = 1;

// The events reschedule themselves from phase to phase, so most tests step through the queue with
// RunHead and check the town and the letters after each step.
class HarvestFeastEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpMerchantWorld(3);
        // Merchant 2 alone is a computer merchant, which the feast tests rely on.
        for (uint32_t m = 0; m < 3; ++m)
            g_World.AddMerchant(static_cast<uint8_t>(m), m == 2 ? 1 : 0, 0, 0);
        g_MessageQueue.Reset();
        g_World.tick = 5 * TICKS_PER_YEAR + 10 * TICKS_PER_DAY;
        g_World.dayOfYear = 10;
        g_Session.localMerchantIndex = 0;
        SetViewNotify(&notices);
    }
    void TearDown() override {
        SetViewNotify(nullptr);
        g_MessageQueue.Reset();
        TearDownMerchantWorld();
    }
    // Runs the head event with the clock and the calendar following.
    static void RunHead() {
        ASSERT_LT(g_EventQueue.GetHead(), g_EventQueue.GetCapacity());
        const uint32_t due = g_EventQueue.GetEvent(g_EventQueue.GetHead())->due;
        // An event may be overdue, and the clock must not run backwards for it.
        g_World.tick = std::max(g_World.tick, due);
        // The calendar day is a separate field and has to follow the clock: five years and ten
        // days give day 10 again.
        g_World.dayOfYear = static_cast<uint16_t>(g_World.tick / TICKS_PER_DAY % DAYS_PER_YEAR);
        g_EventQueue.Dispatch(g_World.tick);
    }
    static std::vector<PostedMessage> Posted(uint8_t type) {
        std::vector<PostedMessage> out;
        for (const PostedMessage& p : g_MessageQueue.posted)
            if (p.letter.type == type) out.push_back(p);
        return out;
    }

    TempDir dir;
    RecordingWorldNotices notices;
};

TEST_F(HarvestFeastEventsTest, ABadHarvestRunsItsSeasonAndComesBackGoodNextYear) {
    // Gives the town a kontor owner. The letter is still posted once, to the owners as a group,
    // and not once for each.
    g_World.GetOrCreateKontor(0, kTown, true);
    uint16_t slot = EVENT_NONE;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_MISSERNTE, &slot);
    e->SetU8(9, 1);
    e->SetU32(12, 100 * TICKS_PER_DAY);
    e->SetU8(16, kTown);
    // Stored as 0xFFFF. It has become 0 when the season is set up again, and after that second
    // season nothing more is scheduled.
    e->SetU16(18, static_cast<uint16_t>(-1));
    CTown& t = g_World.towns[kTown];

    // A season takes four steps: it begins, is announced, ends, and its end is announced. The flag
    // changes in the first and third step, the letters come in the second and fourth.
    RunHead();
    EXPECT_TRUE(t.flags & TOWN_BAD_HARVEST);
    EXPECT_FALSE(t.flags & TOWN_GOOD_HARVEST);
    RunHead(); // the announcement, to the kontor owners and the news together
    ASSERT_EQ(Posted(BRIEFSINN_MISSERNTE_PL).size(), 1u);
    EXPECT_EQ(Posted(BRIEFSINN_MISSERNTE_PL)[0].recipient, MESSAGE_TO_KONTOR_OWNERS);
    EXPECT_EQ(Posted(BRIEFSINN_MISSERNTE_CH).size(), 1u);
    EXPECT_EQ(Posted(BRIEFSINN_MISSERNTE_CH)[0].letter.U16(10), 1);
    // The same slot carries the event through its phases, so its due tick is now the end of the
    // season.
    const uint32_t seasonEnd = g_EventQueue.GetEvent(slot)->due;
    EXPECT_GT(seasonEnd, g_World.tick);
    RunHead();
    EXPECT_FALSE(t.flags & (TOWN_BAD_HARVEST | TOWN_GOOD_HARVEST));
    RunHead();
    EXPECT_EQ(Posted(BRIEFSINN_MISSERNTE_CH).size(), 2u);
    EXPECT_EQ(Posted(BRIEFSINN_MISSERNTE_CH)[1].letter.U16(10), 0);
    // Repeated once, the other way round, about a year later.
    ASSERT_EQ(g_EventQueue.GetEvent(slot)->type, EREIGNIS_MISSERNTE);
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->U8(9), 0);
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->U16(18), 0);
    RunHead();
    EXPECT_TRUE(t.flags & TOWN_GOOD_HARVEST);
    // With the step above, these three complete the four of the second season.
    for (int i = 0; i < 3; ++i)
        RunHead();
    EXPECT_EQ(g_EventQueue.CountActive(), 0u);
}

TEST_F(HarvestFeastEventsTest, AHarvestOfNoTownOrPhaseIsFreed) {
    // First a town that does not exist with a valid phase, then a valid town with an unknown
    // phase. The first round can't reach the flag of town 1, so it is the second that must clear
    // it when the event is freed.
    for (auto [town, phase] : {std::pair{200, 0}, std::pair{1, 9}}) {
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_MISSERNTE);
        e->SetU8(8, static_cast<uint8_t>(phase));
        e->SetU8(16, static_cast<uint8_t>(town));
        g_World.towns[kTown].flags |= TOWN_BAD_HARVEST;
        g_EventQueue.Dispatch(g_World.tick);
    }
    EXPECT_EQ(g_EventQueue.CountActive(), 0u);
    EXPECT_FALSE(g_World.towns[kTown].flags & TOWN_BAD_HARVEST);
}

TEST_F(HarvestFeastEventsTest, FeastAttendanceByGoodsAndReputation) {
    struct Case {
        float reputation;
        bool goods;
        uint16_t attendance;
    };
    // Population 3000: no goods gives 2 %; every good at reputation 61 (r = 99 after the cap).
    for (const Case c : {Case{0.0f, false, 60}, Case{-60.0f, true, 60}, Case{61.0f, true, 2970}}) {
        g_MessageQueue.Reset();
        CKontor* k = g_World.GetOrCreateKontor(0, kTown, true);
        // The kontor is the same one in each round, so the stock is written again every time,
        // zeros included.
        for (int g = 0; g < 8; ++g)
            k->goods.stock[g] = c.goods ? 100000000 : 0;
        g_World.merchants[0].reputation[kTown] = c.reputation;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_STADTFEST);
        e->SetU32(8, 0);
        e->SetU32(12, kTown);
        e->SetU32(16, 0);
        g_EventQueue.Dispatch(g_World.tick);
        const std::vector<PostedMessage> letters = Posted(BRIEFSINN_FEIER);
        ASSERT_EQ(letters.size(), 1u);
        EXPECT_EQ(letters[0].recipient, 0);
        EXPECT_EQ(letters[0].letter.U16(10), c.attendance) << c.reputation;
    }
    EXPECT_EQ(g_EventQueue.CountActive(), 0u);
}

TEST_F(HarvestFeastEventsTest, AComputerHostOnlyMarksTheFeastAndAnAnnouncedFeastIsFound) {
    // Without a kontor the host's feast would not take place at all, and the town would not be
    // marked.
    g_World.GetOrCreateKontor(2, kTown, true);
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + 500, EREIGNIS_STADTFEST);
    e->SetU32(8, 2);
    e->SetU32(12, kTown);
    e->SetU32(16, 2);
    uint32_t host = 0, tick = 0;
    // A feast counts as announced while its event waits in the queue. The search goes by town and
    // fills in host and tick; once the event has run, it finds nothing.
    EXPECT_FALSE(FindTownFeast(0, host, tick));
    ASSERT_TRUE(FindTownFeast(kTown, host, tick));
    EXPECT_EQ(host, 2u);
    EXPECT_EQ(tick, g_World.tick + 500);
    RunHead();
    EXPECT_EQ(g_World.towns[kTown].lastFeastTick, g_World.tick);
    EXPECT_TRUE(g_MessageQueue.posted.empty());
    EXPECT_FALSE(FindTownFeast(kTown, host, tick));
}

// Merchant 1 hosts but has no kontor in the town, so there is no letter and lastFeastTick keeps
// its initial 0.
TEST_F(HarvestFeastEventsTest, AFeastWithoutKontorChangesNothing) {
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_STADTFEST);
    e->SetU32(8, 1);
    e->SetU32(12, kTown);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_TRUE(g_MessageQueue.posted.empty());
    EXPECT_EQ(g_World.towns[kTown].lastFeastTick, 0u);
}

} // namespace
