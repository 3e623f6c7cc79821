// The council meeting, the extra tax, the diet reasons and the town works events.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "commands/Session.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetTestSupport.h"
#include "support/TempDir.h"
#include "world/Kontor.h"

namespace {

constexpr uint8_t kTown = 1;

// Merchant 0 is human and the other two are run by the computer, so a test picks the kind of
// mayor, alderman or taxpayer by index. Tests write an event's payload by byte offset, dispatch,
// and read the slot, the town or g_MessageQueue.posted.
class CouncilEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(4, 3);
        for (uint32_t m = 1; m < 3; ++m)
            g_World.merchants[m].aiKind = 1;
        g_MessageQueue.Reset();
        g_World.tick = 2 * TICKS_PER_YEAR + 50 * TICKS_PER_DAY;
        g_World.towns[kTown].flags |= 0x20;
        g_World.towns[kTown].population = 3000;
    }
    void TearDown() override {
        // The session's block and the message queue are global and outlive the test, so both are
        // emptied here.
        g_Session.outgoing.Init();
        g_MessageQueue.Reset();
        TearDownMerchantWorld();
    }
    // Queues a council meeting due now: bytes 12 and 13 hold town and topic, while the sum at 8
    // and the rate at 20 serve the topics that need one. The handler puts the votes for and
    // against at 14 and 15.
    static uint16_t Meeting(uint8_t topic, uint32_t sum = 0, uint8_t rate = 0) {
        uint16_t slot = EVENT_NONE;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_STADTRATSSITZUNG, &slot);
        e->SetU32(8, sum);
        e->SetU8(12, kTown);
        e->SetU8(13, topic);
        e->SetU8(20, rate);
        e->SetU8(22, 0);
        return slot;
    }
    // Dispatches event after event, moving the clock to each due tick, until the next one belongs
    // to a later day. The day is fixed before the loop since the tick moves. The 400 rounds bound
    // an event that keeps moving itself on.
    static void RunDay() {
        const uint32_t day = g_World.tick / 256;
        for (int n = 0; n < 400 && g_EventQueue.CountActive() > 0; ++n) {
            const ScheduledEvent* head = g_EventQueue.GetEvent(g_EventQueue.GetHead());
            if (head->due / 256 > day) break;
            // An overdue event must not turn the clock back.
            g_World.tick = std::max(g_World.tick, head->due);
            g_EventQueue.Dispatch(g_World.tick);
        }
    }
    static std::vector<PostedMessage> Posted(uint8_t type) {
        std::vector<PostedMessage> out;
        for (const PostedMessage& p : g_MessageQueue.posted)
            if (p.letter.type == type) out.push_back(p);
        return out;
    }

    TempDir dir;
};

TEST_F(CouncilEventsTest, ComputerVotesByTopic) {
    struct Case {
        uint8_t topic;
        uint32_t sum;
        uint8_t rate;
        uint8_t seats;
        uint8_t humanStage;
        uint8_t pool, votesFor;
    };
    g_World.towns[kTown].SetTaxRate(10);
    // The pool is 22 votes less one per bought seat, or less three for the stage-6 councillor, and
    // the share in favour is cut to whole votes: 10 per cent of 22 gives 2, 90 per cent of 20
    // gives 18, of 22 gives 19 and of 19 gives 17.
    for (const Case c : {
             Case{0, 10000000, 0, 0, 0, 22, 2}, // far too much: 10 per cent
             Case{0, 0, 0, 2, 0, 20, 18},       // seats held by merchants cost votes
             Case{3, 0, 5, 0, 0, 22, 19},       // lowering the rate: 90 per cent
             Case{3, 0, 25, 0, 0, 22, 0},       // 25 per cent: none
             Case{2, 0, 0, 0, 6, 19, 17},       // a stage-6 councillor takes three votes
         }) {
        g_EventQueue.Clear();
        // 255 marks a seat nobody has bought. Seats and career stage are set afresh for each case,
        // as both would carry over in the town and the merchant.
        std::fill(std::begin(g_World.towns[kTown].boughtVotes), std::end(g_World.towns[kTown].boughtVotes),
                  255);
        for (uint8_t s = 0; s < c.seats; ++s)
            g_World.towns[kTown].boughtVotes[s] = 1;
        g_World.merchants[0].careerStage[kTown] = c.humanStage;
        const uint16_t slot = Meeting(c.topic, c.sum, c.rate);
        g_EventQueue.Dispatch(g_World.tick);
        const ScheduledEvent* e = g_EventQueue.GetEvent(slot);
        EXPECT_EQ(e->U8(14) + e->U8(15), c.pool) << int(c.topic);
        EXPECT_EQ(e->U8(14), c.votesFor) << int(c.topic);
        EXPECT_EQ(e->due, g_World.tick + 4);
    }
}

TEST_F(CouncilEventsTest, APassedTaxRateIsSetAndTheMayorIsTold) {
    g_World.towns[kTown].SetTaxRate(10);
    g_World.towns[kTown].lordMayor = 0;
    // Lowering 10 to 5 gets 19 of 22 votes, the third case above, so it passes without a human
    // vote.
    Meeting(3, 0, 5);
    RunDay();
    EXPECT_EQ(g_EventQueue.CountActive(), 0u);
    EXPECT_EQ(g_World.towns[kTown].GetTaxRate(), 5);
    ASSERT_EQ(Posted(BRIEFSINN_RATSSITZUNG).size(), 1u);
    const PlayerMessage l = Posted(BRIEFSINN_RATSSITZUNG)[0].letter;
    // The high byte holds the votes for, the low byte those against.
    EXPECT_GT(l.U16(12) >> 8, l.U16(12) & 0xFF);
}

TEST_F(CouncilEventsTest, AnExtraTaxBeyondTheCashBecomesALoan) {
    CMerchant& o = g_World.merchants[1];
    o.cash = 100000;
    g_World.GetOrCreateKontor(1, kTown, true);
    // Whatever founding the kontor posted is dropped here, which leaves only the letters the tax
    // brings.
    g_MessageQueue.Reset();
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_BESONDERESTEUER);
    e->SetU32(8, 300000); // a single kontor pays it all
    e->SetU8(12, kTown);
    g_EventQueue.Dispatch(g_World.tick);
    // Of the 300000 the cash covers 100000; it goes to zero, not below, and the missing 200000
    // becomes a loan event.
    EXPECT_EQ(o.cash, 0);
    std::vector<uint32_t> loans;
    for (uint16_t s = g_EventQueue.GetHead(); s < g_EventQueue.GetCapacity();
         s = g_EventQueue.GetEvent(s)->next)
        if (g_EventQueue.GetEvent(s)->type == EREIGNIS_KREDITE)
            loans.push_back(g_EventQueue.GetEvent(s)->U32(8));
    std::sort(loans.begin(), loans.end());
    EXPECT_EQ(loans, (std::vector<uint32_t>{200000}));
    ASSERT_EQ(Posted(BRIEFSINN_SONDERSTEUER).size(), 1u);
    // The letter gives the whole tax, with the top bit set in this case where a loan was needed.
    EXPECT_EQ(Posted(BRIEFSINN_SONDERSTEUER)[0].letter.U32(8), 300000u | 0x80000000u);
}

TEST_F(CouncilEventsTest, AnExtraTaxWithoutKontorsDoesNothing) {
    // With no kontor in the town there is nobody to charge, so neither the treasury nor the
    // letters may change.
    const int32_t treasury = g_World.towns[kTown].treasury;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_BESONDERESTEUER);
    e->SetU32(8, 5000);
    e->SetU8(12, kTown);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(g_World.towns[kTown].treasury, treasury);
    EXPECT_TRUE(g_MessageQueue.posted.empty());
}

TEST_F(CouncilEventsTest, AHumanAldermanIsRemindedAndPunishedOnce) {
    g_World.alderman = 0;
    g_World.aldermanSeatTown = 0;
    uint16_t slot = EVENT_NONE;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_HANSETAGGRUND, &slot);
    e->SetU32(8, g_World.tick);
    e->SetU8(12, 2);
    e->SetU8(18, kTown);
    e->SetU8(19, 1);
    // Each round jumps to the next due tick. Five rounds are the limit, and the check on the
    // active count then shows that the event ended by itself.
    for (int n = 0; n < 5 && g_EventQueue.CountActive() > 0; ++n) {
        g_World.tick = g_EventQueue.GetEvent(g_EventQueue.GetHead())->due;
        g_EventQueue.Dispatch(g_World.tick);
    }
    EXPECT_EQ(g_EventQueue.CountActive(), 0u);
    const std::vector<PostedMessage> letters = Posted(BRIEFSINN_HAUSVERSTEIGERT);
    ASSERT_EQ(letters.size(), 3u);
    EXPECT_EQ(letters[0].recipient, MESSAGE_TO_ALL);
    EXPECT_EQ(letters[1].letter.U16(14), 1);
    EXPECT_EQ(letters[2].letter.U16(14), 2);
}

TEST_F(CouncilEventsTest, AComputerAldermanCallsTheDiet) {
    g_World.alderman = 2;
    uint16_t slot = EVENT_NONE;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_HANSETAGGRUND, &slot);
    e->SetU32(8, g_World.tick);
    e->SetU8(12, 1);
    e->SetU8(18, kTown);
    e->SetU8(19, 1);
    g_EventQueue.Dispatch(g_World.tick);
    // The first dispatch keeps the event in its slot with a new due; the second one, at that tick,
    // calls the diet.
    g_World.tick = g_EventQueue.GetEvent(slot)->due;
    g_EventQueue.Dispatch(g_World.tick);
    bool diet = false;
    for (uint16_t s = g_EventQueue.GetHead(); s < g_EventQueue.GetCapacity();
         s = g_EventQueue.GetEvent(s)->next)
        diet |=
            g_EventQueue.GetEvent(s)->type == EREIGNIS_HANSETAG && g_EventQueue.GetEvent(s)->U8(9) == kTown;
    EXPECT_TRUE(diet);
    const std::vector<PostedMessage> announced = Posted(BRIEFSINN_HANSETAG_ANKUENDIGUNG);
    ASSERT_EQ(announced.size(), 1u);
    // The announcement gives the diet's day and month (1..12), as the letter reads them.
    uint32_t dietDue = 0;
    for (uint16_t s = g_EventQueue.GetHead(); s < g_EventQueue.GetCapacity();
         s = g_EventQueue.GetEvent(s)->next)
        if (g_EventQueue.GetEvent(s)->type == EREIGNIS_HANSETAG) dietDue = g_EventQueue.GetEvent(s)->due;
    const GameDate date = GetDateFromTick(dietDue);
    EXPECT_EQ(announced[0].letter.U8(8), date.day);
    EXPECT_EQ(announced[0].letter.U8(9), date.month);
}

// A reason about a town attack names the attack's pirate, moving from an emptied slot to the
// first attack there is.
TEST_F(CouncilEventsTest, AnAttackReasonNamesTheAttackingPirate) {
    g_World.alderman = 0;
    g_World.aldermanSeatTown = 0;
    // Only slot 1 is given an attack, so it is also the first one the event can move on to.
    g_FleetManager.townAttacks[1] = std::make_unique<CPirateNest>();
    g_FleetManager.townAttacks[1]->Setup(3, 2, 0);
    uint8_t first = 0, family = 0;
    // Without this check a failed call could leave family at 0, and the comparison with the letter
    // would mean nothing.
    ASSERT_TRUE(g_FleetManager.townAttacks[1]->GetPirateCaptainNames(first, family));
    uint16_t slot = EVENT_NONE;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_HANSETAGGRUND, &slot);
    e->SetU32(8, g_World.tick);
    e->SetU8(12, 2);
    e->SetU8(18, kTown);
    e->SetU8(19, 2);
    e->SetU8(20, 8); // slot 3, empty
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->U8(20), 1);
    const std::vector<PostedMessage> letters = Posted(BRIEFSINN_HAUSVERSTEIGERT);
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(letters[0].letter.U8(10), family);
    // The attacks hang on the global fleet manager; the reset keeps this one out of later tests.
    g_FleetManager.Reset(0, 0);
}

TEST_F(CouncilEventsTest, LenderControlWaitsForATownOfSevenHundredFifty) {
    CTown& t = g_World.towns[kTown];
    t.buildingFlags |= TB_MARKET_HALL;
    t.lordMayor = 1;
    t.population = 750;
    uint16_t slot = EVENT_NONE;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_DARLEHENGEBERCONTROL, &slot);
    e->SetU32(12, kTown);
    g_EventQueue.Dispatch(g_World.tick);
    // The first dispatch deals with the Lord Mayor and records it in bit 0 of the value at 16. The
    // second goes on from there and puts the event off by 8785 ticks.
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->U32(16) & 1, 1u) << "the Lord Mayor is settled";
    g_World.tick = g_EventQueue.GetEvent(slot)->due;
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->due, g_World.tick + 8785);
}

} // namespace
