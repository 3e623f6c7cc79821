// The town's services: the guild's fee, the bank's offers and the citizens' loan requests, guard
// units lost and regained, the scarcest good, the loan command's check and the computer
// traders' houses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ConstructionSupport.h"
#include "Rand.h"
#include "commands/Session.h"
#include "commands/handlers/LoanCommands.h"
#include "events/EventQueue.h"
#include "world/ProductionSlot.h"

namespace {

// Checks the town's services in a small world prepared by ConstructionWorld. A test writes
// reputations, company values, loan entries, stocks or class sizes straight into g_World and the
// town behind T(), calls one service and compares what it returns or leaves behind. Merchant 0 is
// the player at this machine in the bank tests, merchant 1 the computer trader in the house tests.
// Company values start at zero because the guild's fee and the bank's credit both depend on them.
class TownServicesTest : public ConstructionWorld {
protected:
    void SetUp() override {
        ConstructionWorld::SetUp();
        // The bank works out its offers for the merchant named here, so its tests set up M(0).
        g_Session.localMerchantIndex = 0;
        for (uint32_t m = 0; m < 3; ++m)
            g_World.merchants[m].companyValue = 0;
    }
    static CMerchant& M(uint32_t i) { return g_World.merchants[i]; }
    // Runs one planning step for the merchant and keeps the house commands out of whatever it
    // planned. The commands are handed back unexecuted: a house enters the construction queue when
    // the caller executes its command, which is why two steps in a row can plan the same house.
    static std::vector<GameCommand> TraderStep(uint16_t merchant) {
        // Fresh counters for each call, so nothing counted in an earlier step can influence this
        // one.
        CMerchant::AIStepCounters counters;
        std::vector<GameCommand> out, houses;
        M(merchant).AIPlanStep(merchant, counters, out);
        for (const GameCommand& c : out)
            if (c.type == CMD_CONSTRUCT_BY_TYPE) houses.push_back(c);
        return houses;
    }
};

// The figures fit a base of 20000 at home and 30000 elsewhere, plus a tenth of the company's value
// up to 60000, less 3000 per point of reputation up to 15000. For the case {2, 2, 1000000} that is
// 20000 + 60000 - 6000 = 74000. A bad name or a negative company value adds and takes nothing, and
// a value of 499 is too small to count.
TEST_F(TownServicesTest, GuildFeeRewardsAGoodNameAndChargesTheRich) {
    struct Case {
        uint32_t merchant;
        float reputation;
        int32_t companyValue;
        int32_t fee;
    };
    // Merchant 2 has the town as his home town, merchant 1 does not.
    const Case cases[] = {
        {2, 0, 0, 20000},     {1, 0, 0, 30000},       {1, 3, 0, 21000},       {1, 10, 0, 15000},
        {1, -4, 0, 30000},    {1, 0, 600000, 90000},  {1, 0, 2000000, 90000}, {1, 0, 100000, 40000},
        {1, 0, -5000, 30000}, {2, 2, 1000000, 74000}, {1, 0, 499, 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.merchant << " " << c.reputation << " " << c.companyValue);
        M(c.merchant).reputation[kTown] = c.reputation;
        M(c.merchant).companyValue = c.companyValue;
        EXPECT_EQ(T().GetGuildFee(c.merchant), c.fee);
    }
    // Index 200 has to give a plain 0, with neither base amount charged.
    EXPECT_EQ(T().GetGuildFee(200), 0);
}

TEST_F(TownServicesTest, BankListsItsOffersWithinThePlayersCredit) {
    CTown& t = T();
    // The last two numbers are the term and the amount; a term of 0 marks a free entry, whatever
    // amount it still holds.
    t.bankOffers[0] = LoanEntry{0, 0, 0, 10, 5000};
    t.bankOffers[1] = LoanEntry{0, 0, 0, 0, 8000}; // not in use
    t.bankOffers[2] = LoanEntry{0, 0, 0, 20, 30000};
    CMerchant& m = M(0);
    m.companyValue = 100000;
    // The career stage in the home town, not in the lending town, comes back below as the
    // borrower's standing.
    m.careerStage[m.homeTown] = 3;
    m.reputation[kTown] = 0;
    LoanRecord out[3] = {};
    bool changed = false;
    ASSERT_EQ(t.GetLoanLimitForPlayer(out, changed), 2);
    EXPECT_TRUE(changed);
    // 200 for the company's value on top of the bank's base amount, in steps of 50.
    EXPECT_EQ(out[0].amount, 5200);
    EXPECT_EQ(out[0].term, 10);
    EXPECT_EQ(out[0].rate, 28);
    // Interest compounds over the term, with the rate in thousandths: 5200 x 1.028^10 is about
    // 6854, and 30200 x 1.018^20 about 43148. The tolerance leaves room for rounding.
    EXPECT_NEAR(out[0].repayment, 6854.0, 2.0);
    EXPECT_EQ(out[0].kind, 2);
    // 255 fills the side of the loan that is no merchant: the lender here, the borrower in a
    // citizen's request.
    EXPECT_EQ(out[0].lender, 255);
    EXPECT_EQ(out[0].borrower, 0);
    EXPECT_EQ(out[0].town, kTown);
    EXPECT_EQ(out[0].standing, 3);
    EXPECT_EQ(out[0].risk, 0);
    EXPECT_EQ(out[1].amount, 30200);
    EXPECT_EQ(out[1].rate, 18);
    EXPECT_NEAR(out[1].repayment, 43148.0, 5.0);
    // The kind carries the entry's place in its upper four bits: 16 x 2 + 2 = 34 for entry 2. The
    // results are packed without gaps, so out[1] can be traced back to its entry by this value and
    // not by its position.
    EXPECT_EQ(out[1].kind, 34);
    // Nothing differs the second time.
    changed = false;
    // The same array has to be passed again, since the new list is compared with what it already
    // holds. The first call reported a change because the array was still zeroed.
    EXPECT_EQ(t.GetLoanLimitForPlayer(out, changed), 2);
    EXPECT_FALSE(changed);
    // A good name lowers the rate by a third of it, up to 30.
    m.reputation[kTown] = 60;
    EXPECT_EQ(t.GetLoanLimitForPlayer(out, changed), 2);
    // The reputation of 60 counts as 30, a third of which is 10: 28 - 10 = 18.
    EXPECT_EQ(out[0].rate, 18);
    EXPECT_TRUE(changed);
}

TEST_F(TownServicesTest, BankRefusesWithoutCreditAndStopsAtTheFirstOfferBeyondIt) {
    struct Case {
        int32_t companyValue;
        int32_t debt;
        uint8_t weeklyCounter;
        int32_t result;
    };
    // A result of -1 comes from a running weekly counter, -2 from too little credit, and 0 or more
    // is the number of offers listed. Credit is less than value minus debt: 100000 with 49000 owed
    // is refused, though 20000 without debt still gets one offer. In that last case the offer of
    // 30000 lies beyond the credit and ends the list.
    const Case cases[] = {
        {100000, 0, 1, -1},
        {3000, 0, 0, -2},
        {100000, 49000, 0, -2},
        // A debt beyond the company's value is no credit at all, however it is counted.
        {100000, 60000000, 0, -2},
        {-100000, 0, 0, -2},
        {20000, 0, 0, 1},
    };
    CTown& t = T();
    t.bankOffers[0] = LoanEntry{0, 0, 0, 10, 5000};
    t.bankOffers[2] = LoanEntry{0, 0, 0, 20, 30000};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.companyValue << " " << c.debt);
        M(0).companyValue = c.companyValue;
        M(0).loanDebt = c.debt;
        M(0).weeklyCounter = c.weeklyCounter;
        LoanRecord out[3] = {};
        bool changed = false;
        EXPECT_EQ(t.GetLoanLimitForPlayer(out, changed), c.result);
    }
    // An offer that would repay more than 65000 ends the listing.
    M(0).companyValue = 1000000;
    M(0).loanDebt = 0;
    M(0).weeklyCounter = 0;
    // Entry 2 still holds its offer of 30000. A result of 0 therefore shows that the listing stops
    // at the first offer that is too large and does not skip to the next one.
    t.bankOffers[0] = LoanEntry{0, 0, 0, 52, 60000};
    LoanRecord out[3] = {};
    bool changed = false;
    EXPECT_EQ(t.GetLoanLimitForPlayer(out, changed), 0);
    g_Session.localMerchantIndex = 200;
    EXPECT_EQ(t.GetLoanLimitForPlayer(out, changed), 0);
}

TEST_F(TownServicesTest, CitizensRequestsCarryRateRepaymentAndADrawnRisk) {
    CTown& t = T();
    // The order is standing, first name, family name, term and amount. The two requests differ in
    // standing, 1 against 7, and that decides whether a risk is drawn at all.
    t.loanRequests[0] = LoanEntry{1, 3, 4, 10, 20000};
    t.loanRequests[2] = LoanEntry{7, 5, 6, 10, 20000};
    for (uint32_t seed : {1u, 7u, 99u, 12345u}) {
        SCOPED_TRACE(seed);
        crt::srand(seed);
        // The draws are made here in advance and the generator is seeded again below, so the call
        // under test meets the same numbers. The first decides whether there is a risk, the second
        // how large it is. The division in the chance drops its remainder: 15156 / 1250 gives 12,
        // and 12 x 75 = 900.
        const int32_t first = crt::rand(), second = crt::rand();
        const int32_t after = crt::rand();
        // Repayment 23906 against a safe 10000: the chance is (23906 - 5000 - 3750) / 1250 × 75
        // = 900 in 1024.
        const uint8_t risk = first % 1024 < 900 ? static_cast<uint8_t>((second % 256) % 78 + 51) : 0;
        crt::srand(seed);
        LoanRecord out[3] = {};
        bool changed = false;
        ASSERT_EQ(t.ListLoanRequests(out, changed), 2);
        // Requests are numbered after the bank's three offers, so request 0 has place 3 and
        // request 2 has place 5.
        EXPECT_EQ(out[0].kind, 16 * 3 + 2);
        EXPECT_EQ(out[0].rate, 18);
        EXPECT_NEAR(out[0].repayment, 23906.0, 3.0);
        EXPECT_EQ(out[0].lender, 0);
        EXPECT_EQ(out[0].borrower, 255);
        EXPECT_EQ(out[0].firstName, 3);
        EXPECT_EQ(out[0].familyName, 4);
        EXPECT_EQ(out[0].risk, risk);
        // The second borrower's standing covers the repayment: no draw for him.
        EXPECT_EQ(out[1].kind, 16 * 5 + 2);
        EXPECT_EQ(out[1].risk, 0);
        // Checks how many numbers were used up: two when a risk was set, one when not. A drawn
        // risk lies between 51 and 128, so zero can safely mean that no second draw took place.
        EXPECT_EQ(crt::rand(), risk ? after : second);
    }
    // A repayment beyond 65000 is held there.
    LoanRecord r{};
    r.amount = 60000;
    r.term = 52;
    r.kind = 16 * 3 + 2;
    r.borrower = 0;
    // Here the repayment is cut to the limit, whereas the bank's listing ends at such an offer. At
    // a rate of 18, for instance, 60000 over a term of 52 would grow to about 151700.
    ComputeLoanOffer(r);
    EXPECT_EQ(r.repayment, 65000u);
}

TEST_F(TownServicesTest, LoanCommandRefusesToRepayLessThanItLends) {
    struct Case {
        int32_t repay;
        bool granted;
    };
    // Repaying exactly the 6000 lent is still allowed, one less is not. The -1 makes sure that a
    // negative repayment is not taken for a huge unsigned one.
    for (const Case c : {Case{5999, false}, Case{6000, true}, Case{7000, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.repay);
        // Emptied for each case, so that an event found afterwards can come from this command
        // alone.
        g_EventQueue.Clear();
        const int32_t cash = M(1).cash;
        GameCommand loan = MakeLoanCommand(c.repay, 0, nullptr, 6000, 12, 0, 255, 1, kTown, 15, 0);
        loan.Execute();
        EXPECT_EQ(M(1).cash, c.granted ? cash + 6000 : cash);
        EXPECT_EQ(g_EventQueue.GetHead() != EVENT_NONE, c.granted);
    }
}

TEST_F(TownServicesTest, GuardUnitsLostInASiegeAndRegained) {
    struct Case {
        bool lose;
        uint8_t units;
        int32_t poor, wealthy, rich, beggars;
        uint8_t unitsAfter;
        int32_t poorAfter, wealthyAfter, richAfter, beggarsAfter;
        uint16_t armouryAfter;
    };
    // A lost unit takes 20 people, from the poor first, then the wealthy, then the rich, and
    // leaves one in each class. In the second case 4 + 9 + 7 make up the 20. Fifteen beggars
    // arrive and the armoury loses 5 workers. A regained unit adds 20 poor and 5 workers and takes
    // up to 15 beggars, so 14 beggars drop to 0 and not below.
    const Case cases[] = {
        {true, 2, 100, 50, 10, 30, 1, 80, 50, 10, 45, 5},
        {true, 1, 5, 10, 30, 0, 0, 1, 1, 23, 15, 5},
        {true, 0, 100, 50, 10, 30, 0, 100, 50, 10, 30, 10},
        {false, 0, 100, 50, 10, 30, 1, 120, 50, 10, 15, 15},
        {false, 3, 100, 50, 10, 14, 4, 120, 50, 10, 0, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lose << " " << int(c.units));
        CTown& t = T();
        t.guardUnits[2] = c.units;
        t.classes[CLASS_POOR] = c.poor;
        t.classes[CLASS_WEALTHY] = c.wealthy;
        t.classes[CLASS_RICH] = c.rich;
        t.classes[CLASS_BEGGARS] = c.beggars;
        t.slots[BUSINESS_ARMOURY].workers = 10;
        if (c.lose)
            t.LoseGuardUnit(2);
        else
            t.AddGuardUnit(2);
        EXPECT_EQ(t.guardUnits[2], c.unitsAfter);
        EXPECT_EQ(t.classes[CLASS_POOR], c.poorAfter);
        EXPECT_EQ(t.classes[CLASS_WEALTHY], c.wealthyAfter);
        EXPECT_EQ(t.classes[CLASS_RICH], c.richAfter);
        EXPECT_EQ(t.classes[CLASS_BEGGARS], c.beggarsAfter);
        EXPECT_EQ(t.slots[BUSINESS_ARMOURY].workers, c.armouryAfter);
        // With no unit to lose the call changes nothing and does not add up the population again,
        // so the sum of the classes need not match it.
        if (c.units != 0 || !c.lose) {
            EXPECT_EQ(t.population, c.poorAfter + c.wealthyAfter + c.richAfter + c.beggarsAfter);
        }
    }
    T().LoseGuardUnit(4);
    T().AddGuardUnit(4);
}

TEST_F(TownServicesTest, ScarcestGoodIsTheLowestShareOfItsThreshold) {
    struct Stock {
        uint32_t good;
        int32_t stock;
        uint16_t workers;
    };
    struct Case {
        std::vector<Stock> stocks;
        uint32_t good;
    };
    // The share is measured against the second threshold, 2000 here: a stock of 1999 counts as
    // scarce, 2000 does not. On a tie the lower good wins. Spices and goods without workers are
    // passed over even at a stock of 0, and 31 means that no good is scarce.
    const std::vector<Case> cases = {
        {{{0, 500, 5}, {7, 300, 5}}, 7},
        {{{0, 300, 5}, {7, 300, 5}}, 0},
        {{{GOOD_SPICES, 0, 5}, {7, 900, 5}}, 7},
        {{{0, 0, 0}, {7, 900, 5}}, 7},
        {{{0, 2000, 5}, {7, 2500, 5}}, 31},
        {{{0, 1999, 5}}, 0},
        {{}, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.good);
        CTown& t = T();
        // Plenty of stock and no workers everywhere, so that just the goods listed in the case can
        // be chosen.
        for (uint32_t g = 0; g < 20; ++g) {
            t.goods.stock[g] = 5000;
            t.slots[g].workers = 0;
            t.thresholds[g][0] = 1000;
            t.thresholds[g][1] = 2000;
        }
        for (const Stock& s : c.stocks) {
            t.goods.stock[s.good] = s.stock;
            t.slots[s.good].workers = s.workers;
        }
        EXPECT_EQ(t.FindScarcestGood(), c.good);
    }
}

TEST_F(TownServicesTest, TraderBuildsAHouseForTheClassShortOfRoom) {
    CTown& t = T();
    M(1).aiKind = 1;
    t.housing[CLASS_RICH] = 10000;
    t.housing[CLASS_WEALTHY] = 10000;
    t.housing[CLASS_POOR] = 100;
    std::vector<GameCommand> houses = TraderStep(1);
    ASSERT_EQ(houses.size(), 1u);
    GameCommand c = houses[0];
    EXPECT_EQ(c.GetByte(4), 1);
    EXPECT_EQ(c.GetByte(5), kTown);
    EXPECT_EQ(c.GetByte(8), 27);
    EXPECT_EQ(c.GetByte(9), 32);
    // Must be asked before the command is executed, because the house then takes up the plot.
    EXPECT_TRUE(t.plotMap.CanPlaceType(c.GetByte(6), c.GetByte(7), 27, 32));
    c.Execute();
    const std::vector<uint16_t> queue = Chain(t.constructionQueueHead);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(t.buildings[queue[0]].owner, 1);
    EXPECT_EQ(t.buildings[queue[0]].type, 27);

    // A house of the class being built holds the next one back; the wealthy are next in need.
    t.housing[CLASS_WEALTHY] = 700;
    // The poor still have room for just 100, but their house is in the queue, so the choice falls
    // on type 24 for the wealthy. This command is not executed and leaves no house behind.
    houses = TraderStep(1);
    ASSERT_EQ(houses.size(), 1u);
    EXPECT_EQ(houses[0].GetByte(8), 24);
    // Enough room everywhere: nothing is built.
    t.housing[CLASS_WEALTHY] = 10000;
    EXPECT_TRUE(TraderStep(1).empty());
}

// Each hindrance is set alone and taken back before the next. The last step, with none left, plans
// a house and so proves that the empty results did not come from a lack of need.
TEST_F(TownServicesTest, RestrictedTradersAndLateStartsBuildNoHouses) {
    CTown& t = T();
    t.housing[CLASS_POOR] = 100;
    M(1).aiKind = 4;
    EXPECT_TRUE(TraderStep(1).empty());
    M(1).aiKind = 1;
    g_World.startedWithDate = 1;
    EXPECT_TRUE(TraderStep(1).empty());
    g_World.startedWithDate = 0;
    g_Session.localPlayerId = 1;
    EXPECT_TRUE(TraderStep(1).empty());
    g_Session.localPlayerId = 0;
    EXPECT_EQ(TraderStep(1).size(), 1u);
}

} // namespace
