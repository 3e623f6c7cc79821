// Delivery orders, dividends, loan requests, the shipyards' week, ordered ships and town offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Rand.h"
#include "commands/Session.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetTestSupport.h"
#include "support/TempDir.h"
#include "world/Goods.h"

namespace {

// The town that the delivery, loan slot, shipyard and town offer tests single out; it must stay
// below the four towns that the tests loop over.
constexpr uint8_t kTown = 1;

// Handlers are driven by hand: a test schedules an event in the global queue, dispatches at a tick
// it chooses and reads the result from the global world, queue and session. As all of these are
// shared between tests, SetUp and TearDown have to bring them back to a known state.
class MoneyEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(4, 3);
        g_MessageQueue.Reset();
        // The tick and dayOfYear are set separately and have to name the same day, here day 40 of
        // year 2.
        g_World.tick = 2 * TICKS_PER_YEAR + 40 * TICKS_PER_DAY;
        g_World.dayOfYear = 40;
        // A fixed seed makes the draws of each run repeatable.
        crt::srand(11);
    }
    void TearDown() override {
        // Handlers leave commands in the session's outgoing list; left there, they would be
        // counted by the next test that checks it.
        g_Session.outgoing.Init();
        g_FleetManager.Reset(0, 0);
        g_MessageQueue.Reset();
        TearDownMerchantWorld();
    }
    // Counts in the log of posted letters, whoever received them, so earlier letters count too
    // until the queue is reset.
    static size_t Letters(uint8_t type) {
        return std::count_if(g_MessageQueue.posted.begin(), g_MessageQueue.posted.end(),
                             [type](const PostedMessage& p) { return p.letter.type == type; });
    }
    // Schedules an order for good 0 that is due at once, with a price of 300 at offset 20. The
    // town's deliveryOrders entry is set as well, because event and town refer to each other and
    // the test checks that this link is cut.
    static uint16_t Delivery(uint16_t left, uint16_t shortfall, bool paying, uint8_t merchant = 1) {
        uint16_t slot = EVENT_NONE;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_LIEFERUNG, &slot);
        e->SetU8(8, kTown);
        e->SetU8(9, 0);
        e->SetU16(16, shortfall);
        e->SetU16(18, left);
        e->SetU16(20, 300);
        e->SetU8(22, merchant);
        e->SetU8(23, paying ? 1 : 0);
        g_World.towns[kTown].deliveryOrders[0] = slot;
        return slot;
    }

    TempDir dir;
};

// The first dispatch settles with the merchant and brings the first unit; later ones only bring
// goods. With 3 deliveries at 300 and no shortfall the merchant gets 900, while a shortfall of 2
// pays nothing and costs standing. A letter of 255 in a case means that no letter is checked.
TEST_F(MoneyEventsTest, DeliveryOrdersPayOrBlameAndAddTheirUnits) {
    struct Case {
        uint16_t shortfall;
        bool paying;
        int32_t cash;
        int16_t reliability;
        uint8_t letter;
    };
    for (const Case c : {Case{0, true, 3 * 300, 61, BRIEFSINN_LIEFERUNG_OK},
                         Case{2, true, 0, -66, BRIEFSINN_LIEFERUNG_KO}, Case{1, false, 0, 40, 255}}) {
        g_MessageQueue.Reset();
        CMerchant& m = g_World.merchants[1];
        m.cash = 0;
        m.standingAdjust = 0;
        // Stock carries over from case to case, so only the difference to this value is compared.
        const int32_t stock = g_World.towns[kTown].goods.stock[0];
        const uint16_t slot = Delivery(3, c.shortfall, c.paying);
        g_EventQueue.Dispatch(g_World.tick);
        EXPECT_EQ(m.cash, c.cash);
        EXPECT_EQ(m.standingAdjust, c.reliability);
        if (c.letter != 255) {
            EXPECT_EQ(Letters(c.letter), 1u);
        }
        EXPECT_EQ(g_World.towns[kTown].deliveryOrders[0], INDEX_NONE);
        EXPECT_EQ(g_World.towns[kTown].goods.stock[0] - stock, GetSaleUnit(0));
        // The settled order names no merchant any more, yet its event lives on for the two
        // deliveries left.
        EXPECT_EQ(g_EventQueue.GetEvent(slot)->U8(22), 255);
        // The remaining deliveries come a day apart; the last frees the order.
        for (int d = 0; d < 2; ++d) {
            g_World.tick += TICKS_PER_DAY;
            g_EventQueue.Dispatch(g_World.tick);
        }
        EXPECT_EQ(g_World.towns[kTown].goods.stock[0] - stock, 3 * GetSaleUnit(0));
        EXPECT_EQ(g_EventQueue.CountActive(), 0u);
    }
}

// In the first case the value grows from 100,000 to 200,000; 40 % of that is 40,000, and the
// holder gets a quarter of it, 10,000. In the second the value fell below the basis, so nothing is
// paid, but the basis still drops to 200,000. In the third the company has only 4,000: the holder
// is paid in full and the missing 6,000 becomes a loan.
TEST_F(MoneyEventsTest, DividendsAtTheQuarterStart) {
    struct Case {
        int32_t basis, value, cash;
        int32_t holderGets;
        bool debt;
    };
    // 40 % of a growth of 100,000 pays 10,000.
    for (const Case c : {Case{100000, 200000, 50000, 10000, false}, Case{300000, 200000, 50000, 0, false},
                         Case{100000, 200000, 4000, 10000, true}}) {
        // The dividend event outlives its dispatch, so without this the next case would also run
        // the old one.
        g_EventQueue.Clear();
        CMerchant& company = g_World.merchants[0];
        CMerchant& holder = g_World.merchants[1];
        company.companyValue = c.value;
        company.cash = c.cash;
        holder.cash = 0;
        const uint32_t q = (2 * DAYS_PER_YEAR + g_MonthStart[3]) * TICKS_PER_DAY;
        uint16_t slot = EVENT_NONE;
        ScheduledEvent* e = g_EventQueue.Schedule(q, EREIGNIS_ANTEILE, &slot);
        e->SetU32(12, static_cast<uint32_t>(c.basis));
        e->SetU8(16, 0);
        e->SetU8(17, 1);
        e->SetU8(18, 40);
        g_World.tick = q;
        g_EventQueue.Dispatch(q);
        EXPECT_EQ(holder.cash, c.holderGets);
        EXPECT_EQ(g_EventQueue.GetEvent(slot)->U32(12), static_cast<uint32_t>(c.value)) << "the basis moves";
        bool loan = false;
        // Walks the linked list of active events; an index at or beyond the capacity ends it.
        for (uint16_t s = g_EventQueue.GetHead(); s < g_EventQueue.GetCapacity();
             s = g_EventQueue.GetEvent(s)->next)
            loan |= g_EventQueue.GetEvent(s)->type == EREIGNIS_KREDITE &&
                    g_EventQueue.GetEvent(s)->U32(8) == static_cast<uint32_t>(10000 - c.cash);
        EXPECT_EQ(loan, c.debt);
        if (c.debt) {
            EXPECT_EQ(company.cash, 0);
        }
    }
}

TEST_F(MoneyEventsTest, LoanRequestsFillEmptySlotsOnTheHostOnly) {
    // Loan requests need more merchants than towns.
    for (int m = 0; m < 3; ++m)
        g_World.AddMerchant(0, 1, 0, 0);
    uint16_t slot = EVENT_NONE;
    g_EventQueue.Schedule(g_World.tick, EREIGNIS_KREDITUPDATER, &slot);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->due, g_World.tick + 144);
    EXPECT_GT(g_Session.outgoing.count, 0u);
    // The handler only queues commands. The towns' loan slots change when these are executed,
    // which the test does itself.
    for (uint32_t i = 0; i < g_Session.outgoing.count; ++i)
        g_Session.outgoing.commands[i].Execute();
    g_Session.outgoing.Init();
    uint32_t filled = 0;
    for (uint32_t t = 0; t < 4; ++t)
        for (const LoanEntry& e : g_World.towns[t].loanRequests)
            filled += e.amount != 0;
    EXPECT_GT(filled, 0u);

    // Any player other than 0 is not the host: the event still runs when due but must queue
    // nothing.
    g_Session.localPlayerId = 1;
    g_World.tick = g_EventQueue.GetEvent(slot)->due;
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(g_Session.outgoing.count, 0u);
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->U8(8), 0);
}

TEST_F(MoneyEventsTest, LoanSlotIsFreeByTermOrAmountAlone) {
    for (int m = 0; m < 3; ++m)
        g_World.AddMerchant(0, 1, 0, 0);
    // Every slot of every town holds an offer of a borrower of standing 0 with first name 0.
    for (uint32_t t = 0; t < g_World.townCount; ++t) {
        // Zeros in the leading fields are valid data, so a slot like this must still count as
        // taken; only term and amount tell.
        for (LoanEntry& e : g_World.towns[t].bankOffers)
            e = LoanEntry{0, 0, 0, 10, 5000};
        for (LoanEntry& e : g_World.towns[t].loanRequests)
            e = LoanEntry{0, 0, 0, 10, 5000};
    }
    uint16_t slot = EVENT_NONE;
    g_EventQueue.Schedule(g_World.tick, EREIGNIS_KREDITUPDATER, &slot);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(g_Session.outgoing.count, 0u);
    // A loan taken zeroes its slot, which the next round fills again.
    g_World.towns[kTown].loanRequests[1] = LoanEntry{0, 0, 0, 0, 0};
    g_World.tick = g_EventQueue.GetEvent(slot)->due;
    g_EventQueue.Dispatch(g_World.tick);
    // Only that slot is asked for, however often the round comes by the town.
    ASSERT_GT(g_Session.outgoing.count, 0u);
    // The slot stays empty until a command is executed, so one round may ask for it several times.
    // Town 1 sits in the low byte and loanRequests[1] appears as 4 in the next, giving 1 + 1024 =
    // 1025.
    for (uint32_t i = 0; i < g_Session.outgoing.count; ++i) {
        EXPECT_EQ(g_Session.outgoing.commands[i].params[3], kTown | (4u << 8));
        g_Session.outgoing.commands[i].Execute();
    }
    g_Session.outgoing.Init();
    EXPECT_NE(g_World.towns[kTown].loanRequests[1].amount, 0);
    EXPECT_NE(g_World.towns[kTown].loanRequests[1].term, 0);
}

TEST_F(MoneyEventsTest, AShipyardWeekBooksTheWorkAndRaisesLevels) {
    CTown& t = g_World.towns[kTown];
    t.buildLevel[0] = 0;
    t.buildLevel[3] = -1;
    // Enough experience, 840,000, to lift both levels set above by one step each; the 5 of
    // periodWork are added to it and then cleared.
    t.experience = 2800 * 300;
    t.periodWork = 5;
    t.flags = 0;
    t.buildingFlags |= TB_SHIPYARD_DONE;
    g_EventQueue.Schedule(g_World.tick, EREIGNIS_WERFTQUALITAET);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(t.periodWork, 0);
    EXPECT_EQ(t.experience, 2800u * 300 + 5);
    EXPECT_EQ(t.buildLevel[0], 1);
    EXPECT_EQ(t.buildLevel[3], 0);
    EXPECT_EQ(Letters(BRIEFSINN_HOLKERLAUBT), 1u);
}

TEST_F(MoneyEventsTest, AnOrderedShipNeedsAMerchantWithMoney) {
    g_World.merchants[2].cash = 30000;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_SCHIFFNEUBAU);
    e->SetU8(10, 2);
    e->SetU32(12, 0xF);
    e->SetU16(16, 5);
    g_EventQueue.Dispatch(g_World.tick);
    // The order is used up by one dispatch; no retry stays in the queue.
    EXPECT_EQ(g_EventQueue.CountActive(), 0u);
}

TEST_F(MoneyEventsTest, TownsOfferToBuyWhatTheyLack) {
    for (uint32_t i = 0; i < 4; ++i) {
        CTown& t = g_World.towns[i];
        for (int g = 0; g < kGoodCount; ++g) {
            t.goods.stock[g] = 1000;
            t.thresholds[g][0] = 30000;
        }
    }
    // The one empty stock, against 1,000 everywhere else, leaves a single clear choice of town and
    // good.
    g_World.towns[kTown].goods.stock[3] = 0;
    uint16_t slot = EVENT_NONE;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_STADTANGEBOTE, &slot);
    e->SetU32(8, 0);
    e->SetU32(12, 1);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(g_World.leagueSlots[0].a, kTown);
    EXPECT_EQ(g_World.leagueSlots[0].b, 3);
    // One and a half times the threshold, 45,000, in sale units and capped at 250: a unit of 200
    // would give 225, a unit of 100 would give 450 and so 250.
    EXPECT_EQ(g_World.leagueSlots[0].d,
              30000 * 3 / 2 / GetSaleUnit(3) > 250 ? 250 : 30000 * 3 / 2 / GetSaleUnit(3));
    EXPECT_GT(g_World.leagueSlots[0].f, 0u);
    EXPECT_EQ(g_World.leagueSlots[1].a, 255);
    // The bit counts positions among the offer goods, not good numbers, hence 2 and not 8.
    EXPECT_EQ(g_World.towns[kTown].coreWord, 1u << 1) << "good 3 is the second offer good";
    EXPECT_GE(g_EventQueue.GetEvent(slot)->due, g_World.tick + TICKS_PER_WEEK);
}

} // namespace
