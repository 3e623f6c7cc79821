/*
 * Runs pepper shipments and loans through the global event queue and checks the stock, cash,
 * letters and event slots they leave behind. A test writes an event's values into the slot's
 * payload by offset, dispatches at the due tick and reads the same slot again: it is either freed
 * or put back with a later due tick. World and queue are globals, so the fixture has to set them
 * up and tear them down around each test.
 */
#include <gtest/gtest.h>

#include "Rand.h"
#include "events/EventQueue.h"
#include "events/LoanEvents.h"
#include "events/PlayerMessage.h"
#include "fleet/FleetTestSupport.h"
#include "support/CommandFixture.h"
#include "support/TempDir.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/WorldTestSupport.h"

namespace {

constexpr uint8_t kTown = 1;

class LoanEventsTest : public CommandFixture {
public:
    void SetUp() override {
        SetUpFleetWorld(6, 3);
        // Fixes the random sequence, so that draws made during a dispatch repeat from run to run.
        crt::srand(3);
        g_World.tick = 1300 * TICKS_PER_YEAR + 100 * TICKS_PER_DAY;
        // The tick was written directly, so the date derived from it has to be refreshed by hand.
        g_World.UpdateDate();
        M(2).aiKind = 3;
    }
    void TearDown() override {
        CommandFixture::TearDown();
        TearDownMerchantWorld();
    }
    // The event itself is due at the current tick, so the next Dispatch handles it at once.
    // dueTick goes only into the payload as the loan's own date and may differ from the slot's due
    // tick.
    uint16_t Loan(uint32_t amount, uint8_t lender, uint8_t borrower, uint8_t notice, uint32_t dueTick) {
        const uint16_t s = AddEvent(EREIGNIS_KREDITE, g_World.tick);
        Ev(s).SetU32(kLoanAmount, amount);
        Ev(s).SetU32(kLoanDue, dueTick);
        Ev(s).SetU8(kLoanLender, lender);
        Ev(s).SetU8(kLoanBorrower, borrower);
        Ev(s).SetU8(kLoanNotice, notice);
        Ev(s).SetU8(kLoanTown, kTown);
        return s;
    }
    TempDir dir;
};

TEST_F(LoanEventsTest, PepperRaisesTheSpicesAndSizesTheNextShipment) {
    for (uint32_t t = 0; t < 6; ++t) {
        g_World.towns[t].consumedToday[6] = 100;
        g_World.towns[t].goods.stock[6] = 1000;
    }
    const uint16_t s = AddEvent(EREIGNIS_PFEFFER, g_World.tick);
    Ev(s).SetU32(12, 5000);
    Ev(s).SetU8(16, 2);
    const uint32_t due = Ev(s).due;
    const uint16_t arrivals = g_World.towns[2].arrivals;
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(g_World.towns[2].goods.stock[6], 6000);
    EXPECT_EQ(g_World.towns[2].arrivals, arrivals + 1) << "the shipment counts as an arrival";
    ASSERT_EQ(Ev(s).type, EREIGNIS_PFEFFER);
    EXPECT_GE(Ev(s).due, due + 2560);
    EXPECT_LT(Ev(s).due, due + 2560 + 1024);
    EXPECT_EQ(Ev(s).U32(8), Ev(s).due);
    // 40 days of 600 less the 11000 in stock.
    EXPECT_EQ(Ev(s).U32(12), 40u * 600 - 11000);
    // The four towns nearest the south-west lie first along the map: towns 0..3 here.
    EXPECT_LT(Ev(s).U8(16), 4);

    // 600000 in stock is far above the 24000 that 40 days use up. The size must stop at 0 here, as
    // an unsigned subtraction would wrap to a huge shipment.
    for (uint32_t t = 0; t < 6; ++t)
        g_World.towns[t].goods.stock[6] = 100000;
    g_World.tick = Ev(s).due;
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(Ev(s).U32(12), 0u);
}

TEST_F(LoanEventsTest, OnlyTheHostSendsTheNextShipment) {
    const uint16_t s = AddEvent(EREIGNIS_PFEFFER, g_World.tick);
    Ev(s).SetU32(12, 700);
    Ev(s).SetU8(16, 3);
    // With local player 1 the goods still arrive, but the slot is freed instead of being set up
    // for another shipment.
    g_Session.localPlayerId = 1;
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(g_World.towns[3].goods.stock[6], 700);
    EXPECT_EQ(Ev(s).type, EVENT_FREE);
}

TEST_F(LoanEventsTest, NoticeThenCollection) {
    M(0).cash = 100000;
    M(1).cash = 0;
    const uint16_t s = Loan(30000, 1, 0, 1, g_World.tick);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(CountLetters(BRIEFSINN_SCHULDENREPAY), 1u);
    EXPECT_EQ(Ev(s).U8(kLoanNotice), 0);
    // The first dispatch uses up the notice and moves the event on by kLoanPause; the money is
    // collected by the second.
    EXPECT_EQ(Ev(s).due, g_World.tick + kLoanPause);
    g_World.tick = Ev(s).due;
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(M(0).cash, 70000);
    EXPECT_EQ(M(1).cash, 30000);
    EXPECT_EQ(Ev(s).type, EVENT_FREE);
}

TEST_F(LoanEventsTest, APartialCollectionKeepsTheRest) {
    M(0).cash = 10000;
    M(1).cash = 0;
    const uint16_t s = Loan(30000, 1, 0, 0, g_World.tick);
    const uint32_t now = g_World.tick;
    g_EventQueue.Dispatch(now);
    ASSERT_EQ(Ev(s).type, EREIGNIS_KREDITE);
    EXPECT_EQ(Ev(s).due, now + kLoanPause);
    // The lender received what was collected; the rest stays owed.
    EXPECT_EQ(M(1).cash, 30000 - static_cast<int32_t>(Ev(s).U32(kLoanAmount)));
    EXPECT_GT(Ev(s).U32(kLoanAmount), 0u);
}

// Borrower 255 is no merchant, so the low byte of the loan's due tick decides the outcome. With 0
// the lender gets the full 5000 and ends at 6000; with 7 he gets a seizure letter, his cash stays
// at 1000 and the event waits.
TEST_F(LoanEventsTest, ACitizensDebt) {
    struct Case {
        uint32_t dueLowByte;
        bool freed;
        uint8_t letter;
        int32_t lenderGains;
    };
    for (const Case& c :
         {Case{0, true, BRIEFSINN_RUECKZAHLUNG, 5000}, Case{7, false, BRIEFSINN_KREDIT_PFAENDEN, 0}}) {
        g_EventQueue.Clear();
        g_MessageQueue.posted.clear();
        M(0).cash = 1000;
        const uint16_t s = Loan(5000, 0, 255, 1, (g_World.tick & ~0xFFu) | c.dueLowByte);
        const uint32_t now = g_World.tick;
        g_EventQueue.Dispatch(now);
        EXPECT_EQ(Ev(s).type == EVENT_FREE, c.freed);
        EXPECT_EQ(CountLetters(c.letter), 1u);
        EXPECT_EQ(M(0).cash, 1000 + c.lenderGains);
        if (!c.freed) {
            EXPECT_EQ(Ev(s).due, now + kLoanPause);
            // The letter carries the event slot at offset 10, which lets an answer to it name the
            // loan.
            EXPECT_EQ(g_MessageQueue.posted.back().letter.U16(10), s);
        }
    }
}

// Covers a loan with nothing owed and one with 255 on both sides; both slots are freed at their
// first dispatch.
TEST_F(LoanEventsTest, EmptyLoansAreFreed) {
    const uint16_t a = Loan(0, 1, 0, 0, g_World.tick);
    const uint16_t b = Loan(100, 255, 255, 0, g_World.tick);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(Ev(a).type, EVENT_FREE);
    EXPECT_EQ(Ev(b).type, EVENT_FREE);
}

} // namespace
