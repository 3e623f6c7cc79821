// The real program in a real window: a game prepared through the core library, where the player
// has a trading office in his home town, has lent to three of its citizens already and three
// more ask for a loan, is loaded from the main menu. In the bank he grants the first request at
// the interest offered; the bank's granted loans then list four loans, the fourth brought into
// view by the list's wheel, and the save made afterwards holds the loan to that citizen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "commands/handlers/LoanCommands.h"
#include "events/EventQueries.h"
#include "events/EventQueue.h"
#include "events/ScheduledEvent.h"
#include "support/BuildingWalk.h"
#include "support/PreparedWorld.h"
#include "support/TownViewBuildings.h"
#include "world/Town.h"

namespace {

using namespace program_test;

constexpr int32_t kRichEnough = 200000;
constexpr uint8_t kNormalInterest = 2;
// The loans granted before, and the citizens who ask now: their name indices.
constexpr uint8_t kEarlierBorrowers = 3;
constexpr uint8_t kEarlierName = 10, kAskingName = 20;
// The new loan runs longest: it stands last in the list of granted loans, ordered by when they
// are due.
constexpr uint8_t kEarlierWeeks = 8, kAskingWeeks = 20;
// The bank's side menu rows, clicked left of their captions: "Grant loan", and "Granted loans"
// below it.
constexpr int32_t kBankRowX = 672;
constexpr size_t kGrantRow = 2, kGrantedRow = 3, kBankRows = 6;
// The bank's lists begin at the screen's middle; the requests stand 50 pixels apart.
constexpr int32_t kListTop = kScreenTop + (kScreenBottom - kScreenTop) / 2;
constexpr int32_t kListX = 250, kFirstRequestY = kListTop + 25;
// The granted list holds three loans of four lines each.
constexpr int32_t kGrantedLines = 12;

// A citizen's request for a loan of `amount` over `weeks`.
LoanEntry Request(uint8_t name, uint8_t weeks, uint16_t amount) {
    return LoanEntry{2, name, name, weeks, amount};
}

// The first names of the citizens the merchant lent to.
std::vector<uint8_t> Borrowers(uint32_t lender) {
    std::vector<uint8_t> names;
    for (const ScheduledEvent& loan : CopyLoansGranted(g_EventQueue, lender))
        names.push_back(loan.U8(LOAN_CITIZEN_FIRST));
    return names;
}

class BankX11 : public BuildingWalkTest {
protected:
    BankX11() : BuildingWalkTest("bank.log", "BANK_GRABS") {}

    // A new game at the hand-over: the player lives in his home town with a trading office and
    // money enough, has granted three loans there through the loan command, as the bank does,
    // and three citizens ask for one now. Saved as "Bank".
    void MakeSave() {
        PreparedWorld world;
        ASSERT_NO_FATAL_FAILURE(world.Start());
        const uint32_t p = world.player;
        CMerchant& me = g_World.merchants[p];
        me.cash = kRichEnough;
        CTown& town = g_World.towns[me.homeTown];
        ASSERT_NE(g_World.GetOrCreateKontor(p, me.homeTown, true), nullptr);
        for (uint8_t i = 0; i < kEarlierBorrowers; ++i) {
            town.loanRequests[0] = Request(static_cast<uint8_t>(kEarlierName + i), kEarlierWeeks, 2000);
            LoanRecord offers[3] = {};
            bool changed = false;
            ASSERT_GE(town.ListLoanRequests(p, kNormalInterest, offers, changed), 1);
            const LoanRecord& r = offers[0];
            const uint8_t citizen[3] = {r.standing, r.firstName, r.familyName};
            GameCommand grant = MakeLoanCommand(static_cast<int32_t>(r.repayment), r.rate, citizen, r.amount,
                                                r.term, r.risk, r.lender, r.borrower, r.town,
                                                static_cast<uint8_t>(r.kind >> 4), kNormalInterest);
            grant.Execute();
        }
        ASSERT_EQ(Borrowers(p).size(), size_t{kEarlierBorrowers}) << "the earlier loans were not granted";
        for (uint8_t slot = 0; slot < 3; ++slot)
            town.loanRequests[slot] =
                Request(static_cast<uint8_t>(kAskingName + slot), static_cast<uint8_t>(kAskingWeeks + slot),
                        static_cast<uint16_t>(1000 + 500 * slot));
        ASSERT_NO_FATAL_FAILURE(world.Save("Bank"));
    }
};

TEST_F(BankX11, AFourthGrantedLoanStandsInTheBanksScrolledList) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    ASSERT_NO_FATAL_FAILURE(MakeSave());
    SavedGame saved;
    ASSERT_EQ(ReadSave("Bank", saved), "");
    const uint32_t p = saved.player;
    ASSERT_EQ(Borrowers(p).size(), size_t{kEarlierBorrowers});
    std::vector<std::pair<int32_t, int32_t>> at;
    ASSERT_EQ(FindBuildings(static_cast<uint16_t>(p), {kBankType}, at), "");

    // The world stands still: the citizens keep their requests while the player chooses.
    std::vector<int32_t> rows;
    ASSERT_NO_FATAL_FAILURE(LoadPausedIntoMenu(at[0], "bank", rows));
    ASSERT_EQ(rows.size(), kBankRows) << "the bank's menu has not its six rows";
    ASSERT_NO_FATAL_FAILURE(Press(kBankRowX, rows[kGrantRow], "\"Grant loan\"", kScreenLeft, kScreenTop,
                                  kScreenRight, kScreenBottom));
    // The first request, chosen, lets "Offer loan" be pressed; the interest page's "Confirm"
    // grants it.
    ASSERT_NO_FATAL_FAILURE(Press(kListX, kFirstRequestY, "the first request", kConfirmLeft, kConfirmTop,
                                  kConfirmRight, kConfirmBottom));
    ASSERT_NO_FATAL_FAILURE(
        Press(kConfirmX, kConfirmY, "\"Offer loan\"", kScreenLeft, kScreenTop, kScreenRight, kScreenBottom));
    ASSERT_NO_FATAL_FAILURE(
        Press(kConfirmX, kConfirmY, "\"Confirm\"", kScreenLeft, kScreenTop, kScreenRight, kScreenBottom));
    Pause(1000);
    ASSERT_NO_FATAL_FAILURE(Press(kBankRowX, rows[kGrantedRow], "\"Granted loans\"", kScreenLeft, kScreenTop,
                                  kScreenRight, kScreenBottom));
    Pause(1000);
    // Three loans fill the list; the fourth, the new one, comes into view only when it scrolls.
    const int32_t line = FontLineHeight(1);
    ASSERT_GT(line, 0) << "no line height of the text font";
    const int32_t listBottom = kListTop + kGrantedLines * line;
    ASSERT_TRUE(
        WheelDownUntilChanged(kListX, kListTop + line, 4, kScreenLeft, kListTop, kScreenRight, listBottom))
        << "the granted loans did not scroll to a fourth";
    ASSERT_NO_FATAL_FAILURE(Press(kCloseX, kCloseY, "the close cross"));
    ASSERT_NO_FATAL_FAILURE(SaveAs("Verliehen"));
    program.Kill();

    ASSERT_EQ(ReadSave("Verliehen", saved), "");
    const std::vector<uint8_t> borrowers = Borrowers(p);
    ASSERT_EQ(borrowers.size(), size_t{kEarlierBorrowers} + 1) << "no fourth loan granted";
    EXPECT_EQ(std::count(borrowers.begin(), borrowers.end(), kAskingName), 1)
        << "the first citizen asking got no loan";
}

} // namespace
