/*
 * Checks lending and borrowing at the bank, from the sums a town offers to the loans booked in the
 * event queue. The BankOffersTest cases call the calculations directly on a small world. The
 * BankScreenTest cases drive the screen: show a page, select a row, Update, click, Update again,
 * then run the posted commands, because the screen itself moves no money. Results are read from
 * g_World's merchants and from the loan events in g_EventQueue. Both are global, so a test must
 * set up whatever it relies on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "ScreenReading.h"
#include "ScreenWorldSupport.h"
#include "../gamescreen/ParchmentTestSupport.h"
#include "buildings/BankParchment.h"
#include "world/NameLists.h"
#include "2DLib/RynFont.h"
#include "buildings/ScreenDrawing.h"
#include "commands/SessionTestSupport.h"
#include "sidemenus/BuildingSideMenu.h"
#include "commands/handlers/LoanCommands.h"
#include "events/EventQueries.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "world/Town.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"

namespace {

// The town whose bank the screen shows; offers and requests must be placed here to appear on it.
constexpr uint8_t kTown = 1;

class BankScreenTest : public ParchmentTest {
protected:
    // Merchant 0 is the local player and merchant 1 the other party for loans and forged commands.
    // Half the company value less the debts is the credit margin, here 200000 / 2 - 0 = 100000,
    // enough for both offers. The third offer has an amount of 0 and is not listed.
    void SetUp() override {
        ParchmentTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SetUpScreenWorld(true));
        g_World.AddMerchant(0, 0, 0, 0);
        g_World.AddMerchant(1, 0, 0, 0);
        g_Session.localMerchantIndex = 0;
        CMerchant& m = g_World.merchants[0];
        m.cash = 100000;
        m.companyValue = 200000;
        m.loanDebt = 0;
        m.weeklyCounter = 0;
        CTown& t = g_World.towns[kTown];
        t.bankOffers[0] = LoanEntry{0, 0, 0, 10, 5000};
        t.bankOffers[1] = LoanEntry{0, 0, 0, 20, 10000};
        t.bankOffers[2] = LoanEntry{};
        t.loanRequests[0] = LoanEntry{1, 0x83, 4, 8, 3000};
        view.SetMap(TownMapFile{}, kTown);
        ClearOutgoing();
    }
    // Undone in the reverse order of SetUp: the world first, then the base fixture.
    void TearDown() override {
        TearDownScreenWorld();
        ParchmentTest::TearDown();
    }
    // Loads the layout, opens the screen and runs one Update, so that lists and buttons are filled
    // for the page before a test looks at them.
    void OpenOn(CBankParchment& bank, int32_t page) {
        ASSERT_TRUE(bank.Load("./scripts/BuildingParchment.ini", 0));
        bank.Open();
        bank.ShowPage(page);
        bank.Update();
    }
    // Takes out the offer in the row through the screen and runs the command.
    void TakeOffer(CBankParchment& bank, int32_t row) {
        // The page is chosen again each time because a successful loan leaves the screen on page
        // 6. The Update after SelectRow enables the button before it is clicked.
        bank.ShowPage(0);
        bank.SelectRow(row);
        bank.Update();
        Click(bank.GetConfirmButton());
        bank.Update();
        // The click only posts a command; cash and loans change when it is run here.
        RunPosted();
    }
};

// Covers the order of refusals and the sum offered. The expected amounts fit a supplement of a
// five-hundredth of the company value: 200000 / 500 = 400 makes 5000 into 5400, while 2000000
// would add 4000 but stops at 2000 and gives 7000.
TEST(BankOffersTest, OffersFollowTheCompanyValueDebtsAndTerm) {
    g_World.Reset(1320u * 93440u);
    ASSERT_TRUE(g_World.CreateTowns(2));
    g_World.AddMerchant(0, 0, 0, 0);
    CTown& t = g_World.towns[1];
    t.bankOffers[0] = LoanEntry{0, 0, 0, 10, 5000};
    t.bankOffers[1] = LoanEntry{0, 0, 0, 52, 40000};
    t.bankOffers[2] = LoanEntry{0, 0, 0, 4, 1000};
    struct Case {
        int32_t companyValue, debt;
        uint8_t badPayer;
        int32_t count;
        uint16_t firstAmount;
    };
    for (const Case& c : {
             Case{200000, 0, 1, kLoanRefusedBadPayer, 0}, Case{3000, 0, 0, kLoanRefusedDebts, 0},
             Case{200000, 99000, 0, kLoanRefusedDebts, 0},  // margin 1000
             Case{200000, 300000, 0, kLoanRefusedDebts, 0}, // negative margin
             Case{12000, 0, 0, 0, 0},      // 6000 margin: the first offer of 5000 + 24 -> 5000
             Case{200000, 0, 0, 1, 5400},  // the long loan repays more than 65000
             Case{2000000, 0, 0, 1, 7000}, // the value term stops at 2000
         }) {
        CMerchant& m = g_World.merchants[0];
        m.companyValue = c.companyValue;
        m.loanDebt = c.debt;
        // Any non-zero counter here marks a bad payer. The first row has ample credit and no debt,
        // so its refusal can come only from this.
        m.weeklyCounter = c.badPayer;
        LoanRecord out[3];
        bool changed = false;
        const int32_t n = t.ListBankOffers(0, out, changed);
        // This row is checked here and skips the common checks, so the count and amount in its
        // table entry are not read.
        if (c.companyValue == 12000) {
            // 6000 of credit covers the 5000 offer but not 40000.
            EXPECT_EQ(n, 1);
            EXPECT_EQ(out[0].amount, 5000);
            continue;
        }
        EXPECT_EQ(n, c.count) << c.companyValue << " " << c.debt;
        // Refusal codes and list lengths share one return value, and out holds offers to check
        // only when it is positive.
        if (n > 0) {
            EXPECT_EQ(out[0].amount, c.firstAmount);
            // 255 as lender stands for the bank; as borrower, in the loan requests, it stands for
            // a citizen.
            EXPECT_EQ(out[0].lender, 255);
            EXPECT_EQ(out[0].borrower, 0);
            EXPECT_EQ(out[0].kind, 2);
            EXPECT_LE(out[0].repayment, kLoanRepaymentMax);
            EXPECT_GT(out[0].repayment, out[0].amount);
            EXPECT_TRUE(changed);
        }
    }
    // Empties the shared world so that nothing set here reaches a later test.
    g_World.Reset(0);
}

TEST(BankOffersTest, InterestFallsWithReputationAndRisesWithTheLevel) {
    g_World.Reset(1320u * 93440u);
    ASSERT_TRUE(g_World.CreateTowns(2));
    g_World.AddMerchant(0, 0, 0, 0);
    CMerchant& m = g_World.merchants[0];
    m.companyValue = 100000;
    g_World.towns[1].bankOffers[0] = LoanEntry{0, 0, 0, 10, 5000};
    LoanRecord out[3];
    bool changed = false;
    // The standing that counts is the one in the town making the offer, so index 1 goes with
    // towns[1].
    m.reputation[1] = 0;
    ASSERT_EQ(g_World.towns[1].ListBankOffers(0, out, changed), 1);
    const uint8_t plain = out[0].rate;
    m.reputation[1] = 30;
    g_World.towns[1].ListBankOffers(0, out, changed);
    EXPECT_EQ(out[0].rate, plain - 10);
    m.reputation[1] = 500; // clamped to 30
    // Cleared by hand so that it tells about the next call alone. The clamp turns 500 into 30, the
    // terms equal those of the call before, and the flag stays false.
    changed = false;
    g_World.towns[1].ListBankOffers(0, out, changed);
    EXPECT_EQ(out[0].rate, plain - 10);
    EXPECT_FALSE(changed);

    LoanRecord r;
    r.amount = 3000;
    r.term = 8;
    uint32_t previous = 0;
    for (uint8_t level = 0; level <= 4; ++level) {
        // The level sits in the low four bits and the upper four stay at 3, so the kinds run from
        // 48 to 52 and nothing but the level changes.
        r.kind = static_cast<uint8_t>(3 * 16 + level);
        ComputeLoanTerms(r);
        EXPECT_GT(r.repayment, previous) << int(level);
        previous = r.repayment;
    }
    // A repayment beyond what the sum can carry is capped.
    r.amount = 60000;
    r.term = 200;
    ComputeLoanTerms(r);
    EXPECT_EQ(r.repayment, kLoanRepaymentMax);
    g_World.Reset(0);
}

// The two random draws are passed in, which makes the result exact. The first decides whether
// there is a mark at all: for 6000 a draw of 74 gives one and 75 does not. The second sets its
// size as 51 + draw, so 77 gives the highest mark, 128. Merchants get none, whatever the sum.
TEST(BankOffersTest, DefaultMarksComeOnlyToCitizensBeyondTheirStanding) {
    LoanRecord r;
    r.borrower = 255;
    r.standing = 0;
    struct Case {
        uint32_t repayment;
        uint8_t borrower;
        int32_t draw1, draw2;
        uint8_t mark;
    };
    for (const Case& c : {Case{5000, 255, 0, 0, 0}, Case{20000, 0, 0, 0, 0}, Case{20000, 255, 0, 0, 51},
                          Case{20000, 255, 0, 77, 128}, Case{20000, 255, 1023, 5, 0},
                          Case{6000, 255, 75, 3, 0}, Case{6000, 255, 74, 3, 54}}) {
        r.repayment = c.repayment;
        r.borrower = c.borrower;
        const uint8_t mark = DrawLoanRisk(r, c.draw1, c.draw2);
        EXPECT_EQ(mark, c.mark) << c.repayment << " " << c.draw1;
        EXPECT_TRUE(mark == 0 || (mark >= 51 && mark <= 128));
    }
}

// Quarter days are the first of January, April, July and October. The search is strictly forward:
// the very start of 1 April already leads to 1 July, while the last extra ticks of 30 September
// still lead to 1 October.
TEST(BankOffersTest, TheNextDividendIsTheFirstQuarterDayAfterNow) {
    struct Case {
        uint8_t day, month;
        uint16_t year;
        uint32_t extra;
        uint8_t wantDay, wantMonth;
        uint16_t wantYear;
    };
    for (const Case& c : {Case{31, 3, 1320, 0, 1, 4, 1320}, Case{1, 4, 1320, 0, 1, 7, 1320},
                          Case{1, 10, 1320, 1, 1, 1, 1321}, Case{30, 9, 1320, 255, 1, 10, 1320},
                          Case{15, 12, 1320, 0, 1, 1, 1321}, Case{1, 1, 1321, 0, 1, 4, 1321}}) {
        // GetTickFromDate counts months from 0, but GetDateFromTick returns them from 1, so only
        // the input is shifted: 31 March goes in as month 2 and April comes back as 4.
        const uint32_t tick = GetTickFromDate(c.day, static_cast<uint8_t>(c.month - 1), c.year) + c.extra;
        const GameDate d = GetDateFromTick(CBankParchment::NextDividendTick(tick));
        EXPECT_EQ(d.day, c.wantDay) << int(c.day) << "." << int(c.month);
        EXPECT_EQ(d.month, c.wantMonth) << int(c.day) << "." << int(c.month);
        EXPECT_EQ(d.year, c.wantYear) << int(c.day) << "." << int(c.month);
    }
}

TEST_F(BankScreenTest, ALoanIsTakenThroughTheExecutorAndAFourthIsRefused) {
    CBankParchment bank;
    OpenOn(bank, 0);
    ASSERT_EQ(bank.GetOfferCount(), 2);
    // Nothing is selected yet, and without a row there is nothing to confirm.
    EXPECT_FALSE(bank.GetConfirmButton().IsEnabled());
    // Copied before the loan is taken, because the offer's slot is used up by it and the later
    // checks still need its terms.
    const LoanRecord offer = bank.GetOffer(0);
    const int32_t cash = g_World.merchants[0].cash;
    TakeOffer(bank, 0);
    EXPECT_EQ(bank.GetPage(), 6);
    EXPECT_EQ(g_World.merchants[0].cash, cash + offer.amount);
    std::vector<ScheduledEvent> loans = CopyLoansTaken(g_EventQueue, 0);
    ASSERT_EQ(loans.size(), 1u);
    // LOAN_SUM holds what must be paid back, not the sum paid out, which is why it is compared
    // with repayment.
    EXPECT_EQ(loans[0].U32(LOAN_SUM), offer.repayment);
    EXPECT_EQ(loans[0].U8(LOAN_TOWN), kTown);

    // The bank refills its offer and the player takes two more; the fourth is refused by the
    // screen and by the executor.
    for (int i = 0; i < 2; ++i) {
        g_World.towns[kTown].bankOffers[0] = LoanEntry{0, 0, 0, 10, 5000};
        TakeOffer(bank, 0);
    }
    EXPECT_EQ(CopyLoansTaken(g_EventQueue, 0).size(), 3u);
    g_World.towns[kTown].bankOffers[0] = LoanEntry{0, 0, 0, 10, 5000};
    bank.ShowPage(0);
    bank.Update();
    // At three loans the button is gone, not merely disabled.
    EXPECT_FALSE(bank.GetConfirmButton().IsVisible());
    LoanRecord out[3];
    bool changed = false;
    // The town goes on listing offers, so the limit of three is kept by the screen and the
    // executor, not by ListBankOffers.
    ASSERT_GE(g_World.towns[kTown].ListBankOffers(0, out, changed), 1);
    const uint8_t citizen[3] = {0, 0, 0};
    // Built from the bank's own current terms, so the number of loans is the only reason left to
    // refuse it.
    GameCommand forced = MakeLoanCommand(static_cast<int32_t>(out[0].repayment), out[0].rate, citizen,
                                         out[0].amount, out[0].term, 0, 255, 0, kTown, 0, 2);
    forced.Execute();
    EXPECT_EQ(CopyLoansTaken(g_EventQueue, 0).size(), 3u);
    bank.Close();
}

// Each forged row differs from the genuine offer in one respect, so a refusal can be traced to
// that value. The commands are executed directly, past the screen.
TEST_F(BankScreenTest, ForgedBankLoansAreRefusedOrBookedOnTheBanksTerms) {
    LoanRecord out[3];
    bool changed = false;
    ASSERT_EQ(g_World.towns[kTown].ListBankOffers(0, out, changed), 2);
    const uint8_t citizen[3] = {0, 0, 0};
    struct Case {
        const char* what;
        uint32_t repayment;
        uint16_t amount;
        uint8_t weeks;
        uint8_t lender;
        bool booked;
    };
    for (const Case& c : {
             Case{"the bank's own terms", out[0].repayment, out[0].amount, out[0].term, 255, true},
             // A repayment below the sum lent is no loan at all.
             Case{"a repayment of 0", 0, out[0].amount, out[0].term, 255, false},
             Case{"a larger sum", out[0].repayment, static_cast<uint16_t>(out[0].amount + 5000), out[0].term,
                  255, false},
             Case{"a longer term", out[0].repayment, out[0].amount, static_cast<uint8_t>(out[0].term + 10),
                  255, false},
             Case{"another lender", out[0].repayment, out[0].amount, out[0].term, 1, false},
         }) {
        // Every pass starts with no loans and a full first slot; otherwise the booked row would
        // use up the offer and the later rows would be refused for that reason.
        g_EventQueue.Reset(g_World.tick, 1);
        g_World.towns[kTown].bankOffers[0] = LoanEntry{0, 0, 0, 10, 5000};
        const int32_t cash = g_World.merchants[0].cash;
        // The rate is sent as 0 in every row, and the booked loan must still carry the bank's rate
        // in LOAN_KIND.
        GameCommand cmd = MakeLoanCommand(static_cast<int32_t>(c.repayment), 0, citizen, c.amount, c.weeks, 0,
                                          c.lender, 0, kTown, 0, 2);
        cmd.Execute();
        std::vector<ScheduledEvent> loans = CopyLoansTaken(g_EventQueue, 0);
        // An ASSERT, since loans[0] is read below for the booked row.
        ASSERT_EQ(loans.size(), c.booked ? 1u : 0u) << c.what;
        if (!c.booked) {
            EXPECT_EQ(g_World.merchants[0].cash, cash) << c.what;
            continue;
        }
        // The bank's own repayment, whatever the sender wrote.
        EXPECT_EQ(loans[0].U32(LOAN_SUM), out[0].repayment) << c.what;
        EXPECT_EQ(loans[0].U8(LOAN_KIND), out[0].rate) << c.what;
    }
}

TEST_F(BankScreenTest, PayingOffNeedsTheCashAndAPlaceToPayIn) {
    CBankParchment bank;
    OpenOn(bank, 0);
    TakeOffer(bank, 0);
    bank.ShowPage(1);
    bank.Update();
    ASSERT_EQ(bank.GetLoanCount(), 1);
    // The sum is taken from the booked event, so the cash amounts below sit exactly on either side
    // of it.
    const uint32_t sum = CopyLoansTaken(g_EventQueue, 0)[0].U32(LOAN_SUM);

    // Not enough cash: the cash page, nothing posted.
    g_World.merchants[0].cash = static_cast<int32_t>(sum) - 1;
    bank.SelectRow(0);
    bank.Update();
    // The button is enabled although one coin is missing: cash is checked on the click, which then
    // leads to page 7.
    ASSERT_TRUE(bank.GetConfirmButton().IsEnabled());
    Click(bank.GetConfirmButton());
    bank.Update();
    EXPECT_EQ(bank.GetPage(), 7);
    EXPECT_EQ(bank.GetPaidSum(), -1);
    EXPECT_TRUE(Outgoing().empty());

    g_World.merchants[0].cash = static_cast<int32_t>(sum) + 10;
    // The failed attempt left the screen on page 7, so the list and the row have to be chosen
    // again.
    bank.ShowPage(1);
    bank.SelectRow(0);
    bank.Update();
    Click(bank.GetConfirmButton());
    bank.Update();
    // The screen reports the paid sum as soon as it has posted the command; the cash drops to 10
    // only once RunPosted has executed it.
    EXPECT_EQ(bank.GetPaidSum(), static_cast<int32_t>(sum));
    RunPosted();
    EXPECT_EQ(g_World.merchants[0].cash, 10);
    EXPECT_TRUE(CopyLoansTaken(g_EventQueue, 0).empty());
    bank.ShowPage(1);
    bank.Update();
    EXPECT_EQ(bank.GetLoanCount(), 0);

    // Another merchant's repayment of someone's loan is refused.
    const uint8_t citizen[3] = {0, 0, 0};
    g_World.towns[kTown].bankOffers[0] = LoanEntry{0, 0, 0, 10, 5000};
    LoanRecord out[3];
    bool changed = false;
    g_World.towns[kTown].ListBankOffers(0, out, changed);
    // This loan skips the screen, since only the command that tries to repay it is of interest
    // here.
    GameCommand take = MakeLoanCommand(static_cast<int32_t>(out[0].repayment), 0, citizen, out[0].amount,
                                       out[0].term, 0, 255, 0, kTown, 0, 2);
    take.Execute();
    const ScheduledEvent loan = CopyLoansTaken(g_EventQueue, 0).at(0);
    // Ample cash for merchant 1, so the refusal cannot be put down to a lack of money.
    g_World.merchants[1].cash = 1000000;
    // The loan is named by the event's next value, so the command says nothing about whose loan it
    // is; the executor has to compare the borrower itself.
    GameCommand other = MakeRepayLoanCommand(1, loan.next);
    other.Execute();
    EXPECT_EQ(g_World.merchants[1].cash, 1000000);
    EXPECT_EQ(CopyLoansTaken(g_EventQueue, 0).size(), 1u);
    bank.Close();
}

// A debt's due date follows its words and ends inside the list, whatever the length of the
// town's name: it is never cut at the list's edge.
TEST_F(BankScreenTest, TheDueDateOfADebtStandsWholeInsideTheList) {
    const char* previous = g_NameLists.townNameOf[kTown];
    // A short and a long name move the words by different amounts, and the date has to follow them
    // in both cases. Each pass takes one more loan, which stays below the limit of three.
    for (const char* town : {"Riga", "Braunschweig"}) {
        g_NameLists.townNameOf[kTown] = town;
        CBankParchment bank;
        OpenOn(bank, 0);
        TakeOffer(bank, 0);
        bank.ShowPage(1);
        bank.Update();
        ASSERT_GE(bank.GetLoanCount(), 1);
        // The recorder has to exist before Draw, as it collects the texts drawn while it lives.
        TextRecorder recorder;
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        bank.Draw(RYN_BACK_BUFFER);
        const std::vector<DrawnText>& texts = recorder.Texts();
        // The list's size stands for not found: words + 1 is then beyond the end and the ASSERT
        // below stops the test before the access.
        size_t words = texts.size();
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i].text.find("to be paid by") != std::string::npos) words = i;
        ASSERT_LT(words + 1, texts.size()) << town;
        // The date is drawn directly after its words, so it is the next recorded text.
        const DrawnText& date = texts[words + 1];
        EXPECT_GE(date.box.left, texts[words].box.right) << town << ": " << date.text;
        EXPECT_LE(date.box.right, bank.GetX() + kBuildingScreenWidth - 23) << town << ": " << date.text;
        bank.Close();
        RunPosted();
    }
    // The name table is shared by all tests, so the town gets its own name back.
    g_NameLists.townNameOf[kTown] = previous;
}

TEST_F(BankScreenTest, ALoanOfAnotherTownIsPayableWithAKontorOrShipThere) {
    struct Case {
        bool kontor;
        uint32_t loanTown;
        bool payable;
    };
    // The order of the rows matters: the kontor created for the last one remains, so the row that
    // expects town 2 to be refused has to come before it.
    for (const Case& c : {Case{false, kTown, true}, Case{false, 2, false}, Case{true, 2, true}}) {
        if (c.kontor) {
            ASSERT_NE(g_World.GetOrCreateKontor(0, 2, true), nullptr);
        }
        EXPECT_EQ(CBankParchment::IsPayableHere(0, c.loanTown, kTown), c.payable)
            << c.kontor << " " << c.loanTown;
    }
}

TEST_F(BankScreenTest, LendingNeedsAKontorAndCashAndStepsTheInterest) {
    CBankParchment bank;
    OpenOn(bank, 2);
    // Page 2 lists the citizens' requests, and the set-up has placed just one.
    ASSERT_EQ(bank.GetOfferCount(), 1);
    EXPECT_EQ(bank.GetOffer(0).borrower, 255);
    EXPECT_EQ(bank.GetOffer(0).amount, 3000);
    bank.SelectRow(0);
    bank.Update();
    Click(bank.GetConfirmButton());
    bank.Update();
    EXPECT_EQ(bank.GetPage(), 9);
    // The first Update acts on the click and changes the page; this one runs with page 9 already
    // showing, before its buttons are checked.
    bank.Update();
    // No kontor in the town: no buttons.
    EXPECT_FALSE(bank.IsResident());
    EXPECT_FALSE(bank.GetMinusButton().IsVisible());
    EXPECT_FALSE(bank.GetConfirmButton().IsVisible());
    bank.Close();

    // A kontor of the player in this town is what makes him a resident and brings up the buttons.
    ASSERT_NE(g_World.GetOrCreateKontor(0, kTown, true), nullptr);
    OpenOn(bank, 2);
    bank.SelectRow(0);
    bank.Update();
    Click(bank.GetConfirmButton());
    bank.Update();
    bank.Update();
    ASSERT_TRUE(bank.IsResident());
    ASSERT_TRUE(bank.HasCash());
    EXPECT_TRUE(bank.GetMinusButton().IsVisible());
    uint32_t previous = bank.GetOffer(0).repayment;
    // More clicks than there are steps up: the level stops at 4 and the button goes dead there.
    for (int i = 0; i < 3; ++i) {
        Click(bank.GetPlusButton());
        bank.Update();
    }
    EXPECT_EQ(bank.GetInterestLevel(), 4);
    EXPECT_FALSE(bank.GetPlusButton().IsEnabled());
    EXPECT_GT(bank.GetOffer(0).repayment, previous);
    // Five clicks from level 4 are one more than needed, so the lower end at 0 is tested as well.
    for (int i = 0; i < 5; ++i) {
        Click(bank.GetMinusButton());
        bank.Update();
    }
    EXPECT_EQ(bank.GetInterestLevel(), 0);
    EXPECT_FALSE(bank.GetMinusButton().IsEnabled());
    // Now the repayment at level 0, kept for comparison with the loan that is finally granted.
    previous = bank.GetOffer(0).repayment;

    // Not enough cash for the sum: the cash message, nothing posted.
    g_World.merchants[0].cash = 2999;
    // The cash is one short of the 3000 asked for, so the click must post nothing.
    Click(bank.GetConfirmButton());
    bank.Update();
    EXPECT_FALSE(bank.HasCash());
    EXPECT_TRUE(Outgoing().empty());
    g_World.merchants[0].cash = 10000;
    bank.ShowPage(2);
    bank.SelectRow(0);
    bank.Update();
    Click(bank.GetConfirmButton());
    bank.Update();
    bank.Update();
    // The page has been entered afresh, and two steps down are enough to reach level 0 again.
    for (int i = 0; i < 2; ++i) {
        Click(bank.GetMinusButton());
        bank.Update();
    }
    Click(bank.GetConfirmButton());
    bank.Update();
    EXPECT_EQ(bank.GetPage(), 10);
    RunPosted();
    // The sum lent is exactly the one requested, 10000 - 3000 = 7000; there is no supplement as
    // with the bank's own offers.
    EXPECT_EQ(g_World.merchants[0].cash, 7000);
    std::vector<ScheduledEvent> granted = CopyLoansGranted(g_EventQueue, 0);
    ASSERT_EQ(granted.size(), 1u);
    EXPECT_EQ(granted[0].U32(LOAN_SUM), previous);
    // An amount of 0 marks the request as gone, so it cannot be granted twice.
    EXPECT_EQ(g_World.towns[kTown].loanRequests[0].amount, 0);
    bank.ShowPage(5);
    bank.Update();
    EXPECT_EQ(bank.GetLoanCount(), 1);
    bank.Close();
}

// Longer lists than their areas hold: the debts (nine rows), the shares (three entries) and the
// granted loans (three entries) each get their bar, scroll to the last entry, which can then be
// chosen where there is a choice, and read at every display size, as the lending page does.
// The heading of a list page as it is written: the lines above the list from the page's text
// top on (half the page's height less 50), joined with blanks, and whether each lies in that box.
struct Heading {
    std::string sentence;
    int32_t lines = 0;
    // Stays true when no line is found at all, so lines has to be checked along with it.
    bool inBox = true;
};
Heading ReadHeading(CBankParchment& bank) {
    const int32_t boxTop = bank.GetY() + kBuildingScreenHeight / 2 - 50;
    const int32_t listTop = bank.GetY() + kBuildingScreenHeight / 2;
    TextRecorder recorder;
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    bank.Draw(RYN_BACK_BUFFER);
    Heading h;
    for (const DrawnText& t : recorder.Texts()) {
        // The caption stands far above; the list from its top on.
        if (t.box.bottom <= boxTop - 30 || t.box.top >= listTop) continue;
        // Lines reaching into the 30 pixels above the box are still taken in, so a heading that
        // has slipped upward is reported as outside instead of being overlooked.
        h.sentence += (h.sentence.empty() ? "" : " ") + t.text;
        ++h.lines;
        h.inBox = h.inBox && t.box.top >= boxTop && t.box.bottom <= listTop;
    }
    return h;
}

TEST_F(BankScreenTest, EveryListScrollsToItsLastEntryAndReadsAtEverySize) {
    // Together with the two from the set-up this makes five merchants, one for each share offer
    // below.
    for (uint8_t m = 2; m < 5; ++m)
        g_World.AddMerchant(m, 0, 0, 0);
    // Merchant 1 lends 12 times 100 and needs the cash for it.
    g_World.merchants[1].cash = 1000000;
    const uint8_t citizen[3] = {1, 3, 4};
    // Twelve loans of merchant 1 to the player, and four of the player to citizens, each with a
    // sum of its own; merchant loans take no bank slot (15).
    for (int32_t i = 0; i < 12; ++i) {
        // Repayments run from 10000 to 10011 and from 20000 to 20011, so the first and last entry
        // can be told apart in the drawn texts. The limit of three holds for bank loans; these
        // twelve are all booked.
        MakeLoanCommand(10000 + i, 0, citizen, 100, 10, 0, 1, 0, kTown, 15, 2).Execute();
        MakeLoanCommand(20000 + i, 0, citizen, 100, 10, 0, 0, 255, kTown, 15, 2).Execute();
    }
    ASSERT_EQ(CopyLoansTaken(g_EventQueue, 0).size(), 12u);
    ASSERT_EQ(CopyLoansGranted(g_EventQueue, 0).size(), 12u);
    // An open offer of every company.
    for (uint8_t company = 0; company < 5; ++company) {
        uint16_t slot = 0;
        // Due 5000 ticks ahead, so the offers are still waiting in the queue while the screens are
        // drawn.
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + 5000, EREIGNIS_ANTEILE, &slot);
        ASSERT_NE(e, nullptr);
        e->SetU8(16, company);
        e->SetU8(17, 255);
        // Percentages from 10 to 14 give each offer a text of its own, by which the share list is
        // checked.
        e->SetU8(18, static_cast<uint8_t>(10 + company));
    }
    // At least 1, so that the position of a row can still be worked out if the font reports no
    // height.
    const int32_t line = std::max(FontHeight(1), 1);
    struct ListCase {
        int32_t page;
        const char* what;
        // Entries in the list, text lines taken by one entry, and entries that fit at once. The
        // shares show three entries of three lines, which is nine lines, like the nine debts of
        // one line each.
        int32_t entries, entryRows, visible;
        bool selectable;
    };
    for (const auto& [w, h] : kLayoutSizes) {
        view.SetSize(w - 10, h - 20, 0);
        CBankParchment bank;
        // Counted before the screen adds its own children to the hub, so the layout check can tell
        // them from what was there already.
        const int32_t before = hub.GetChildCount();
        OpenOn(bank, 1);
        const int32_t middle = bank.GetY() + kBuildingScreenHeight / 2;
        for (const ListCase& c : {ListCase{1, "debts", 12, 1, 9, true}, ListCase{3, "shares", 5, 3, 3, true},
                                  ListCase{5, "granted", 12, 4, 3, false}}) {
            const std::string where =
                std::string(c.what) + " at " + std::to_string(w) + "x" + std::to_string(h);
            bank.ShowPage(c.page);
            bank.Update();
            CScrollList& list = c.page == 1   ? bank.GetDebtList()
                                : c.page == 3 ? bank.GetShareList()
                                              : bank.GetGrantedList();
            ASSERT_TRUE(list.GetScrollbar().IsVisible()) << where;
            EXPECT_EQ(list.GetFirstRow(), 0) << where;
            ScrollToEnd(list, [&] { bank.Update(); });
            // The position counts entries, not text lines: 12 - 9 = 3 for the debts, 5 - 3 = 2 for
            // the shares and 12 - 3 = 9 for the granted loans.
            EXPECT_EQ(list.GetFirstRow(), c.entries - c.visible) << where;
            if (c.selectable) {
                // A press on the last row shown chooses the last entry.
                const POINT last{bank.GetX() + 80, middle + (c.visible - 1) * c.entryRows * line + line / 2};
                // The point lies half a line into the last visible entry: eight lines below the
                // list's top for the debts, 2 * 3 = 6 lines for the shares. The move sets the
                // hovered row, the press selects it.
                bank.OnMouseEvent(last, kMouseMove);
                EXPECT_EQ(bank.GetHoveredRow(), c.entries - 1) << where;
                bank.OnMouseEvent(last, kMouseLeftDown);
                bank.Update();
                EXPECT_EQ(bank.GetSelectedRow(), c.entries - 1) << where;
                EXPECT_TRUE(bank.GetConfirmButton().IsEnabled()) << where;
            }
            const std::vector<std::string> texts = DrawnTexts(bank);
            // The same lists the screen takes, in its order.
            const std::vector<ScheduledEvent> loans =
                c.page == 1 ? CopyLoansTaken(g_EventQueue, 0) : CopyLoansGranted(g_EventQueue, 0);
            // Gives the text that marks the first or last entry: the percentage for shares, the
            // repayment for loans.
            auto entryText = [&](bool last) {
                if (c.page == 3)
                    return std::to_string(
                               (last ? bank.GetShares().back() : bank.GetShares().front()).percentOffered) +
                           "%";
                return std::to_string((last ? loans.back() : loans.front()).U32(LOAN_SUM));
            };
            const std::string lastSum = entryText(true), firstSum = entryText(false);
            EXPECT_TRUE(AnyTextHas(texts, lastSum)) << where;
            // The first entry must have left the picture, which shows that the list really
            // scrolled and did not draw everything at once.
            EXPECT_FALSE(AnyTextHas(texts, firstSum)) << where;
            const std::vector<std::string> faults = ShownScreenFaults(bank, hub, before, w, h);
            EXPECT_TRUE(faults.empty()) << where << LayoutReport(faults);
            if (c.page == 3) {
                // Too wide for one line, the heading is one sentence broken in two, in its box.
                const Heading head = ReadHeading(bank);
                EXPECT_EQ(head.sentence,
                          "Shares of the following companies are currently being offered for sale")
                    << where;
                EXPECT_EQ(head.lines, 2) << where;
                EXPECT_TRUE(head.inBox) << where;
            }
        }
        // The lending page's two heading lines with a citizen's request under them.
        bank.ShowPage(2);
        bank.Update();
        ASSERT_GE(bank.GetOfferCount(), 1);
        const std::vector<std::string> texts = DrawnTexts(bank);
        EXPECT_TRUE(AnyTextHas(texts, "I can arrange for the following"));
        const Heading head = ReadHeading(bank);
        EXPECT_EQ(head.sentence, "I can arrange for the following parties to be interested in a loan for you")
            << w << "x" << h;
        EXPECT_EQ(head.lines, 2) << w << "x" << h;
        EXPECT_TRUE(head.inBox) << w << "x" << h;
        const std::vector<std::string> faults = ShownScreenFaults(bank, hub, before, w, h);
        EXPECT_TRUE(faults.empty()) << "grant loan at " << w << "x" << h << LayoutReport(faults);
        // Closed before the next size, where the hub's children are counted anew.
        bank.Close();
    }
}

} // namespace
