// Travellers, the hotseat turn, the matchmaker, the bride and the wedding.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Rand.h"
#include "commands/Session.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/WorldEventNotices.h"
#include "fleet/FleetTestSupport.h"
#include "support/FleetBuilders.h"
#include "support/TempDir.h"

namespace {

constexpr uint8_t kFrom = 0;
constexpr uint8_t kTo = 2;

class FamilyEventsTest : public ::testing::Test {
protected:
    // The year and the day are fields of their own and are set to agree with the tick. The fixed
    // seed makes the random draws repeat from run to run.
    void SetUp() override {
        SetUpFleetWorld(4, 3);
        g_MessageQueue.Reset();
        g_World.tick = 3 * TICKS_PER_YEAR + 100 * TICKS_PER_DAY;
        g_World.year = 3;
        g_World.dayOfYear = 100;
        g_Session.localMerchantIndex = 0;
        crt::srand(3);
        SetViewNotify(&notices);
    }
    // The recorder is a member of the fixture, so it is unregistered before the fixture goes. The
    // session is global and outlives the test, hence the fresh outgoing state.
    void TearDown() override {
        SetViewNotify(nullptr);
        g_Session.outgoing.Init();
        g_FleetManager.Reset(0, 0);
        g_MessageQueue.Reset();
        TearDownMerchantWorld();
    }
    // Schedules a passenger due at once: ship, both towns, fare and the latest tick at which he
    // still pays in full. The ship's ticker counts its travellers and is raised here by hand,
    // because the event lowers it when the journey ends.
    static uint16_t Traveller(uint16_t ship, uint32_t latest, uint16_t fare = 1000) {
        uint16_t slot = EVENT_NONE;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_REISENDER, &slot);
        e->SetU16(8, ship);
        e->SetU8(10, kFrom);
        e->SetU8(11, kTo);
        e->SetU16(12, fare);
        e->SetU32(16, latest);
        ++g_FleetManager.ships[ship].ticker;
        return slot;
    }
    // Copies the letters of one type in the order in which they were posted, so other letters in
    // the queue do not disturb a count.
    static std::vector<PostedMessage> Posted(uint8_t type) {
        std::vector<PostedMessage> out;
        for (const PostedMessage& p : g_MessageQueue.posted)
            if (p.letter.type == type) out.push_back(p);
        return out;
    }

    TempDir dir;
    RecordingWorldNotices notices;
};

TEST_F(FamilyEventsTest, TravellersPayByTheirDelay) {
    struct Case {
        uint32_t lateTicks;
        uint8_t status;
        uint16_t money;
    };
    // A day has 256 ticks. On time the full 1000 is paid, three days (768 ticks) late a fifth of
    // it, 200, and four days (1024 ticks) late nothing, with the status rising from 0 to 2.
    for (const Case c : {Case{0, 0, 1000}, Case{3 * 256, 1, 200}, Case{4 * 256, 2, 0}}) {
        g_MessageQueue.Reset();
        const uint16_t ship = MakePortShip(1, kTo);
        Traveller(ship, g_World.tick - c.lateTicks);
        // Cash carries over from round to round, so only the difference made by this Dispatch is
        // compared.
        const int32_t cash = g_World.merchants[1].cash;
        g_EventQueue.Dispatch(g_World.tick);
        ASSERT_EQ(Posted(BRIEFSINN_REISENDER_STOP).size(), 1u);
        // The letter is copied because Posted returns a temporary vector; a reference into it
        // would dangle after this statement.
        const PlayerMessage l = Posted(BRIEFSINN_REISENDER_STOP)[0].letter;
        EXPECT_EQ(l.U8(8), c.status);
        EXPECT_EQ(l.U16(10), c.money);
        EXPECT_EQ(g_World.merchants[1].cash - cash, c.money);
        EXPECT_EQ(g_FleetManager.ships[ship].ticker, 0);
    }
    EXPECT_EQ(g_EventQueue.CountActive(), 0u);
}

TEST_F(FamilyEventsTest, TwoTravellersOnOneShipAndOneAtSea) {
    const uint16_t ship = MakePortShip(1, kTo);
    // Two calls raise the ticker to 2. One Dispatch ends both events, yet the ticker drops only
    // once, to 1.
    Traveller(ship, g_World.tick + 5000);
    Traveller(ship, g_World.tick + 5000);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(g_FleetManager.ships[ship].ticker, 1) << "the later traveller's journey ends it";
    EXPECT_EQ(g_EventQueue.CountActive(), 0u);

    const uint16_t sailing = MakePortShip(1, kFrom);
    // No current town and a sailing state: the event can't settle the fare yet, so it stays in its
    // slot and comes back 32 ticks later.
    g_FleetManager.ships[sailing].currentTown = 0xFF;
    g_FleetManager.ships[sailing].state = 5;
    const uint16_t slot = Traveller(sailing, g_World.tick + 5000);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->due, g_World.tick + 32) << "looked at again while at sea";
}

TEST_F(FamilyEventsTest, AHotseatPlayerActiveTodayIsNotAskedForHisTurn) {
    g_Session.hotseatClock = 1;
    uint16_t slot = EVENT_NONE;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_HOTSEATSPIELER, &slot);
    // Last active 100 ticks ago, which is less than a day. The next question comes at -100 + 256 +
    // 1 = 157 ticks from now, and the exact comparison would fail if a random shift were added.
    e->SetU32(8, g_World.tick - 100);
    e->SetU16(12, 1);
    g_EventQueue.Dispatch(g_World.tick);
    ASSERT_EQ(g_EventQueue.GetEvent(slot)->type, EREIGNIS_HOTSEATSPIELER);
    // Asked again the tick after a full day since his last activity: no random shift.
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->due, g_World.tick + 157);
    for (const InterruptionSlot& s : g_Session.interruptions)
        EXPECT_NE(s.merchant, 1);
    // TearDown leaves this global field alone, so the test puts it back for those that follow.
    g_Session.hotseatClock = 0;
}

TEST_F(FamilyEventsTest, TheMatchmakerWritesToRichSingleHumansOnly) {
    // All three start out rich and well regarded in their own home towns. Then merchant 1 is
    // married and merchant 2 made poor, which leaves merchant 0 as the one who gets a letter.
    for (uint32_t m = 0; m < 3; ++m) {
        g_World.merchants[m].companyValue = 400000;
        g_World.merchants[m].reputation[g_World.merchants[m].homeTown] = 30.0f;
    }
    g_World.merchants[1].spouseTown = 2; // married
    g_World.merchants[2].companyValue = 1000;
    uint16_t slot = EVENT_NONE;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_WERBER, &slot);
    e->SetU16(8, 7);
    e->SetU16(10, 5);
    e->SetU16(12, 3);
    g_EventQueue.Dispatch(g_World.tick);
    const std::vector<PostedMessage> letters = Posted(BRIEFSINN_WERBER_1STBRIEF);
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(letters[0].recipient, 0);
    // 90 days of 256 ticks are 23040. The event keeps its slot and repeats.
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->due, g_World.tick + 23040);
    // A fresh letter holds the next one back for 100 days.
    g_World.tick = g_EventQueue.GetEvent(slot)->due;
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(Posted(BRIEFSINN_WERBER_1STBRIEF).size(), 2u) << "90 days on, the letter is old enough";
}

// Host and client each work out the letter for themselves, so the counter behind it must move
// alike on both. A computer merchant's wedding that only the host draws may not advance it:
// merchant 0 comes before merchant 1, and the host would offer a different bride. In the local
// game there is nobody to agree with, and the counter ends at 2.
TEST_F(FamilyEventsTest, AHumansMatchmakerLetterIsTheSameOnTheHostAndOnAClient) {
    // Merchant 0 is a computer merchant whose wedding only the host draws; merchant 1 a human.
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t player;
        uint8_t counter; // the matchmaker's counter after the run
    };
    const Case cases[] = {
        {"network host", SESSION_NET_HOST, 0, 1},
        {"network client", SESSION_NET_OTHER, 1, 1},
        {"local game", SESSION_SINGLE, 0, 2},
    };
    // The runs differ only in session flags and player id. Clock, queue and merchant values are
    // set anew in each round, since the letters are compared with each other afterwards.
    const uint32_t tick = g_World.tick;
    std::vector<PlayerMessage> letters;
    for (const Case& c : cases) {
        g_MessageQueue.Reset();
        g_Session.outgoing.Init();
        g_EventQueue.Clear();
        g_World.tick = tick;
        for (uint32_t m = 0; m < 2; ++m) {
            g_World.merchants[m].companyValue = 400000;
            g_World.merchants[m].reputation[g_World.merchants[m].homeTown] = 30.0f;
            g_World.merchants[m].standingAdjust = 0;
        }
        g_World.merchants[0].aiKind = 1;
        g_World.merchants[1].aiKind = 0;
        g_World.merchants[2].companyValue = 1000;
        g_Session.flags = c.flags;
        g_Session.localPlayerId = c.player;
        uint16_t slot = EVENT_NONE;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_WERBER, &slot);
        e->SetU16(8, 7);
        e->SetU16(10, 5);
        e->SetU16(12, 3);
        g_EventQueue.Dispatch(g_World.tick);
        const std::vector<PostedMessage> posted = Posted(BRIEFSINN_WERBER_1STBRIEF);
        ASSERT_EQ(posted.size(), 1u) << c.what;
        EXPECT_EQ(posted[0].recipient, 1) << c.what;
        EXPECT_EQ(g_EventQueue.GetEvent(slot)->U8(14), c.counter) << c.what;
        letters.push_back(posted[0].letter);
    }
    g_Session.flags = 0;
    g_Session.localPlayerId = 0;
    // The town, name and family the letter offers come from the counter.
    EXPECT_EQ(letters[1].subject, letters[0].subject);
    EXPECT_EQ(letters[1].U16(8), letters[0].U16(8));
    EXPECT_EQ(letters[1].U16(10), letters[0].U16(10));
}

TEST_F(FamilyEventsTest, AWeddingMarriesBringsTheDowryAndBecomesTheFeast) {
    CMerchant& m = g_World.merchants[0];
    uint16_t slot = EVENT_NONE;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_SPIELERHEIRAT, &slot);
    e->SetU16(12, 20 * 365);
    e->SetU8(14, 0x01);
    // The name and family bytes come back as one 16-bit value in the news letter and the video:
    // 0x83 * 256 + 4 = 0x8304, or 33540. Byte 18 becomes the spouse's town.
    e->SetU8(16, 0x83);
    e->SetU8(17, 4);
    e->SetU8(18, 1);
    e->SetU8(19, 0);
    e->SetU8(20, 0);
    e->SetU8(21, 0);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(m.spouseTown, 1);
    EXPECT_EQ(m.spouseFirstName, 0x83);
    // The time since the last child counts from the wedding day.
    EXPECT_EQ(m.lastChildTick, static_cast<int32_t>(g_World.tick));
    ASSERT_EQ(Posted(BRIEFSINN_HEIRAT).size(), 1u);
    EXPECT_EQ(Posted(BRIEFSINN_HEIRAT)[0].recipient, MESSAGE_TO_NEWS);
    EXPECT_EQ(Posted(BRIEFSINN_HEIRAT)[0].letter.U16(10), 0x8304);
    EXPECT_EQ(Posted(BRIEFSINN_MITGIFT).size(), 1u);
    EXPECT_EQ(notices.seen.front(), "video14:0:" + std::to_string(0x8304));
    // The same slot now holds the wedding feast in his home town (run at once: no kontor, so
    // it ends without a letter).
    EXPECT_EQ(Posted(BRIEFSINN_FEIER).size(), 0u);
    // Married: a second wedding is refused.
    e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_SPIELERHEIRAT);
    e->SetU8(21, 0);
    // A different town from the first wedding, so an accepted second one would show up as
    // spouseTown 3.
    e->SetU8(18, 3);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(m.spouseTown, 1);
}

// The bit 0x80 in the first name marks a woman, as in the 0x83 of the wedding test.
TEST_F(FamilyEventsTest, TheBridesLetterNamesAWomanForAMan) {
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_NEUEBRAUT);
    e->SetU16(12, 7);
    e->SetU16(14, 33);
    e->SetU16(16, 40);
    e->SetU8(18, 9);
    e->SetU8(19, 0);
    e->SetU8(20, 2);
    g_EventQueue.Dispatch(g_World.tick);
    ASSERT_EQ(Posted(BRIEFSINN_WERBER_2NDBRIEF).size(), 1u);
    const PlayerMessage l = Posted(BRIEFSINN_WERBER_2NDBRIEF)[0].letter;
    EXPECT_EQ(l.subject, 2);
    EXPECT_EQ(l.U8(10), 1);
    EXPECT_EQ(l.U8(11), 1);
    EXPECT_TRUE(l.U8(12) & 0x80);
    // The index works out as 1 * 5 + 2 = 7; 14 is the value the table holds there, not the index.
    EXPECT_EQ(l.U8(14), 14) << "entry 1 * 5 + 2 of the bride table";
    EXPECT_EQ(g_EventQueue.CountActive(), 0u);
}

} // namespace
