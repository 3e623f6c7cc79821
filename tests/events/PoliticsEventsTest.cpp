/*
 * Checks the political events by writing their bytes by hand, dispatching the queue, and reading
 * back the same slot, the posted letters and the world. The steps of an election or diet are tied
 * to ticks within a day, so a test can enter halfway by scheduling at 240 or 252 instead of 0.
 * Computer votes start in one group of bytes and move to a counted group as the ticks pass. World,
 * event queue and message queue are globals shared by fixture and tests.
 */
#include <gtest/gtest.h>

#include "events/EventQueue.h"
#include "events/PoliticsEvents.h"
#include "fleet/FleetTestSupport.h"
#include "support/CommandFixture.h"
#include "support/TempDir.h"
#include "world/Town.h"
#include "world/WorldTestSupport.h"

namespace {

class PoliticsEventsTest : public CommandFixture {
public:
    void SetUp() override {
        SetUpFleetWorld(6, 4);
        // The tick is a multiple of 256, the start of a day, so masking it with ~0xFF later leaves
        // it unchanged. UpdateDate has to follow, because tests read dayOfYear.
        g_World.tick = 1300 * TICKS_PER_YEAR + 100 * TICKS_PER_DAY;
        g_World.UpdateDate();
        for (uint32_t t = 0; t < 6; ++t) {
            g_World.towns[t].treasury = 500000;
            g_World.towns[t].flags &= ~static_cast<uint32_t>(TOWN_HANSEATIC);
        }
        for (uint32_t m = 0; m < 4; ++m)
            M(m).aiKind = 3;
    }
    void TearDown() override {
        CommandFixture::TearDown();
        TearDownMerchantWorld();
    }
    // Runs the queue tick by tick up to the tick.
    static void RunTo(uint32_t tick) {
        // The clock moves before the dispatch, so the starting tick is not run again and a test
        // dispatches that one itself. The target tick is included; a target already reached does
        // nothing.
        while (g_World.tick < tick) {
            ++g_World.tick;
            g_World.UpdateDate();
            g_EventQueue.Dispatch(g_World.tick);
        }
    }
    // Returns the slot, through which Ev finds the event again after each dispatch. The town, the
    // topic and the 7 in byte 10 reappear in the result letter.
    uint16_t Diet(uint8_t town, uint8_t topic, uint32_t dayStart) {
        const uint16_t s = AddEvent(EREIGNIS_HANSETAG, dayStart);
        Ev(s).SetU8(8, 0);
        Ev(s).SetU8(9, town);
        Ev(s).SetU8(10, 7);
        Ev(s).SetU8(11, 3);
        Ev(s).SetU8(14, topic);
        return s;
    }
    TempDir dir;
};

TEST_F(PoliticsEventsTest, MayorElectionRunsOnceAYearAtTick250OfItsDay) {
    struct Case {
        int32_t dayOffset; // the election day against today
        uint32_t expectedYear;
    };
    const uint32_t today = g_World.dayOfYear;
    for (const Case& c : {Case{5, 1300}, Case{0, 1301}, Case{-5, 1301}}) {
        g_EventQueue.Clear();
        // The offset is converted to unsigned, so -5 works by wrapping round: 100 + (2^32 - 5)
        // gives 95.
        const uint32_t day = today + c.dayOffset;
        const uint16_t s = AddEvent(EREIGNIS_BM_WAHL, g_World.tick);
        Ev(s).SetU16(8, static_cast<uint16_t>(day));
        Ev(s).SetU8(14, 2);
        g_EventQueue.Dispatch(g_World.tick);
        EXPECT_EQ(Ev(s).type, EREIGNIS_BM_WAHL);
        // With today at 100, offset 5 gives (1300 * 365 + 105) * 256 + 250 = 121499130. Offset 0
        // already moves to 1301, although tick 250 of today is still ahead.
        EXPECT_EQ(Ev(s).due, (c.expectedYear * 365 + day) * 256 + 250) << c.dayOffset;
        const GameDate d = GetDateFromTick(Ev(s).due);
        EXPECT_EQ(Ev(s).U8(15), d.day);
        EXPECT_EQ(Ev(s).U8(16), d.month);
    }
}

TEST_F(PoliticsEventsTest, ABrokenElectionDayIsTakenFromItsTick) {
    const uint16_t s = AddEvent(EREIGNIS_BM_WAHL, g_World.tick);
    // 900 is no day of a 365-day year, so the event falls back on the day of its own tick. That is
    // today, hence the due year 1301.
    Ev(s).SetU16(8, 900);
    Ev(s).SetU8(14, 1);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(Ev(s).U16(8), g_World.dayOfYear);
    EXPECT_EQ(Ev(s).due, (1301u * 365 + g_World.dayOfYear) * 256 + 250);
}

TEST_F(PoliticsEventsTest, EnoughHumanAndCouncilVotesLeaveTheComputerNone) {
    // Ten towns with four seats each give 40 held votes, above the 38 up to which the computer
    // fills; the fixture's six towns would give only 24.
    SetUpFleetWorld(10, 4);
    for (uint32_t t = 0; t < 10; ++t)
        for (uint8_t& seat : g_World.towns[t].boughtVotes)
            seat = 1; // 40 seats held by a merchant
    const uint16_t s = AddEvent(EREIGNIS_AELDERMANNWAHL, g_World.tick & ~0xFFu);
    g_EventQueue.Dispatch(g_World.tick);
    // Byte 22 counts the held seats; bytes 16 to 19 hold the computer votes still to be cast, one
    // byte per candidate.
    EXPECT_EQ(Ev(s).U8(22), 40);
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_EQ(Ev(s).U8(16 + k), 0) << k;
    EXPECT_EQ(Ev(s).due & 0xFF, 10u);
}

TEST_F(PoliticsEventsTest, TheComputerCastsTheVotesMissingTo38AndTheyAreAllCounted) {
    g_World.towns[0].flags |= TOWN_HANSEATIC;
    g_World.towns[1].flags |= TOWN_HANSEATIC;
    const uint32_t day = g_World.tick & ~0xFFu;
    const uint16_t s = AddEvent(EREIGNIS_AELDERMANNWAHL, day);
    g_World.tick = day;
    g_EventQueue.Dispatch(g_World.tick);
    uint32_t remaining = 0;
    for (uint32_t k = 0; k < 4; ++k)
        remaining += Ev(s).U8(16 + k);
    EXPECT_LE(remaining, 38u);
    EXPECT_GT(remaining, 30u); // rounding down loses at most one vote per candidate
    // Tick 251 is the last before the result. Votes only move from bytes 16-19 to bytes 12-15, so
    // the sum of both groups must still equal the starting number.
    RunTo(day + 251);
    uint32_t counted = 0;
    for (uint32_t k = 0; k < 4; ++k)
        counted += Ev(s).U8(12 + k) + Ev(s).U8(16 + k);
    EXPECT_EQ(counted, remaining);
    // Tick 252 closes the election and moves the same event on by a year.
    RunTo(day + 252);
    EXPECT_EQ(Ev(s).due, day + TICKS_PER_YEAR);
    EXPECT_EQ(Ev(s).U8(23), g_World.aldermanSeatTown);
}

TEST_F(PoliticsEventsTest, OnEqualVotesTheFirstCandidateWins) {
    const uint32_t day = g_World.tick & ~0xFFu;
    const uint16_t s = AddEvent(EREIGNIS_AELDERMANNWAHL, day + 252);
    // Towns 2 and 3 tie at 9 votes. Town 2 stands earlier in the list, so it must keep the lead
    // when town 3 only equals it.
    const uint8_t towns[4] = {4, 2, 3, 5};
    const uint8_t votes[4] = {3, 9, 9, 1};
    for (uint32_t k = 0; k < 4; ++k) {
        Ev(s).SetU8(8 + k, towns[k]);
        Ev(s).SetU8(12 + k, votes[k]);
    }
    g_World.towns[2].boughtVotes[1] = 3;
    // The old seat differs from the expected winner, so a result that was never written would
    // show.
    Ev(s).SetU8(23, 4);
    g_World.tick = day + 252;
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(g_World.aldermanSeatTown, 2);
    EXPECT_EQ(Ev(s).U8(23), 2);
    EXPECT_EQ(g_World.towns[2].boughtVotes[1], 255); // the seats are emptied
    EXPECT_EQ(Ev(s).due, day + TICKS_PER_YEAR);
}

TEST_F(PoliticsEventsTest, ADietOverAHanseaticTownIsDropped) {
    g_World.towns[3].flags |= TOWN_HANSEATIC;
    const uint16_t s = Diet(3, 1, g_World.tick & ~0xFFu);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(Ev(s).type, EVENT_FREE);
}

TEST_F(PoliticsEventsTest, ADietCountsEveryVoteAndReportsIt) {
    const uint32_t day = g_World.tick & ~0xFFu;
    g_World.tick = day;
    const uint16_t s = Diet(3, 4, day);
    g_EventQueue.Dispatch(day);
    const uint32_t computer = Ev(s).U8(16) + Ev(s).U8(17);
    EXPECT_EQ(computer, 38u); // nobody may vote and no seat is held
    // Letters posted so far are dropped, so the count and back() below concern only what the
    // voting posts.
    g_MessageQueue.posted.clear();
    RunTo(day + 233);
    EXPECT_EQ(Ev(s).U8(18) + Ev(s).U8(19), 38);
    RunTo(day + 234);
    ASSERT_EQ(CountLetters(kDietResultLetter), 1u);
    const PlayerMessage& letter = g_MessageQueue.posted.back().letter;
    EXPECT_EQ(letter.U16(8), 3);
    // Byte 10 holds the 7 from Diet and byte 11 the topic 4, read as one little-endian word: 4 *
    // 256 + 7 = 1031.
    EXPECT_EQ(letter.U16(10), 4 * 256 + 7);
    EXPECT_EQ(letter.U16(12) + letter.U16(14), 38);
}

TEST_F(PoliticsEventsTest, DietDecisions) {
    struct Case {
        uint8_t topic;
        uint8_t votesFor, votesAgainst;
        uint16_t becomes;     // EVENT_FREE when freed
        int32_t treasury;     // of the town concerned
        int32_t fineExpected; // taken from it
    };
    const Case cases[] = {
        {1, 20, 18, EREIGNIS_BLOCKADE, 500000, 0},
        {2, 20, 18, EREIGNIS_BOYKOTT, 500000, 0},
        {0, 20, 18, EREIGNIS_KRIEGSFLOTTE, 500000, 0},
        {1, 19, 19, EVENT_FREE, 500000, 0}, // a tie is rejected
        {3, 30, 8, EVENT_FREE, 500000, 160000},
        {5, 30, 8, EVENT_FREE, 500000, 80000},
        {3, 30, 8, EVENT_FREE, 70000, 70000}, // at most the treasury
    };
    for (const Case& c : cases) {
        g_EventQueue.Clear();
        for (uint32_t t = 0; t < 6; ++t)
            g_World.towns[t].treasury = 500000;
        // This must come after the loop, which also resets town 3.
        g_World.towns[3].treasury = c.treasury;
        const uint32_t at = (g_World.tick & ~0xFFu) + 240;
        const uint16_t s = Diet(3, c.topic, at);
        // The votes go straight into the counted bytes, so the dispatch at tick 240 decides
        // without a vote being run.
        Ev(s).SetU8(18, c.votesFor);
        Ev(s).SetU8(19, c.votesAgainst);
        g_EventQueue.Dispatch(at);
        EXPECT_EQ(Ev(s).type, c.becomes) << int(c.topic);
        // An accepted measure reuses the slot: the event changes its type and comes due at the
        // same tick of the next day.
        if (c.becomes != EVENT_FREE) {
            EXPECT_EQ(Ev(s).due, at + 256);
            EXPECT_EQ(Ev(s).U8(21), 0);
            EXPECT_EQ(Ev(s).U16(22), 0xFFFF);
            EXPECT_EQ(Ev(s).U8(8), 255);
        }
        EXPECT_EQ(g_World.towns[3].treasury, c.treasury - c.fineExpected);
        // The fine is moved, not destroyed: what town 3 loses, the other five gain in total. With
        // 70000 in its treasury it pays 70000 and ends at 0.
        int64_t others = 0;
        for (uint32_t t = 0; t < 6; ++t)
            if (t != 3) others += g_World.towns[t].treasury - 500000;
        EXPECT_EQ(others, c.fineExpected);
    }
}

TEST(VoteWeightTest, ByRank) {
    // Indexed by rank: 0 to 3 carry no vote, 4 and 5 one, 6 two, 7 and 8 three.
    const uint32_t expected[9] = {0, 0, 0, 0, 1, 1, 2, 3, 3};
    for (uint8_t r = 0; r < 9; ++r)
        EXPECT_EQ(VoteWeight(r), expected[r]) << int(r);
}

} // namespace
