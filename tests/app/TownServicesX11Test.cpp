// The real program in a real window: in a new game's home town the player clicks the tavern,
// the bank, the church and the guild, found in a scene built from the game's save, and each
// opens its side menu and its screen. The sailor and the captain he hires in the tavern, the
// loan he takes in the bank, the 1000 he gives the church and his guild membership are in the
// game he saves afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "events/EventQueries.h"
#include "events/EventQueue.h"
#include "commands/handlers/LoanCommands.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "support/BuildingWalk.h"
#include "support/TownViewBuildings.h"
#include "events/ScheduledEvent.h"
#include "world/Tavern.h"
#include "world/Town.h"

namespace {

using namespace program_test;

// What the save holds of the player's crews, money, loans and membership of his home town's
// guild, of that town's poor fund, and what the guild asks of him now.
struct Dealings {
    int32_t crew = 0, captains = 0;
    uint32_t player = 0;
    int32_t cash = 0, spent = 0, poorFund = 0, fee = 0;
    std::vector<uint32_t> loanSums;
    bool member = false;
    int32_t rowsAboveSailors = 0;
};

std::string ReadDealings(const char* name, Dealings& out) {
    SavedGame saved;
    if (std::string why = ReadSave(name, saved); !why.empty()) return why;
    const CMerchant& m = g_World.merchants[saved.player];
    out.player = saved.player;
    for (uint16_t s = m.firstShip, n = 0; s != 0xFFFF && n < 200; ++n) {
        const CShip* ship = g_FleetManager.GetShip(s);
        if (!ship) break;
        out.crew += ship->crew;
        if (ship->captain != SHIP_NONE) ++out.captains;
        s = ship->nextOfOwner;
    }
    out.cash = saved.cash;
    // A trader with an order for him, or one with goods to spare, stands above the sailors.
    if (m.homeTown < g_World.townCount) {
        const CTown& town = g_World.towns[m.homeTown];
        bool order = false;
        for (uint16_t slot : town.deliveryOrders) {
            const ScheduledEvent* e = g_EventQueue.GetEvent(slot);
            order = order || (e && e->type == EREIGNIS_LIEFERUNG && e->U8(DELIVERY_MERCHANT) == saved.player);
        }
        out.rowsAboveSailors = order || town.HasTraderWithSurplus() ? 1 : 0;
    }
    out.spent = m.totalMiscExpenses;
    for (const ScheduledEvent& loan : CopyLoansTaken(g_EventQueue, saved.player))
        out.loanSums.push_back(loan.U32(LOAN_SUM));
    if (m.homeTown >= g_World.townCount) return "no home town";
    const CTown& home = g_World.towns[m.homeTown];
    out.member = m.IsResidentIn(m.homeTown);
    out.poorFund = home.church.poorFund;
    out.fee = home.GetGuildFee(saved.player);
    return "";
}

// The tavern's side menu rows are clicked at this x, left of their captions (the rows stand
// where the people present put them).
constexpr int32_t kFirstMenuRowX = 672;
constexpr int32_t kTavernRowX = 656;
// The tavern's hiring pages: one sailor more, and the page's hiring button.
// What a tavern page says of the people and the chosen ship.
constexpr int32_t kPageLeft = 100, kPageTop = 285, kPageRight = 470, kPageBottom = 480;
constexpr int32_t kOneMoreSailorX = 297, kOneMoreSailorY = 364, kTavernHireX = 259, kTavernHireY = 515;
constexpr int32_t kHireCountLeft = 335, kHireCountTop = 352, kHireCountRight = 380, kHireCountBottom = 374;
// The bank's side menu and the first loan offered.
constexpr int32_t kTakeLoanX = 672, kTakeLoanY = 306;
constexpr int32_t kFirstOfferX = 250, kFirstOfferY = 320;
// The church's side menu row "Donation" and the plus beside the amount.
constexpr int32_t kDonationX = 672, kDonationY = 366;
constexpr int32_t kMorePlusX = 326, kMorePlusY = 413;
constexpr int32_t kAmountLeft = 220, kAmountTop = 400, kAmountRight = 300, kAmountBottom = 426;
// The guild's side menu row "Join" and the join button on its page.
constexpr int32_t kJoinRowX = 672, kJoinRowY = 306;
constexpr int32_t kJoinX = 260, kJoinY = 534;

class TownServicesX11 : public BuildingWalkTest {
protected:
    TownServicesX11() : BuildingWalkTest("services.log", "SERVICES_GRABS") {}
};

TEST_F(TownServicesX11, ThePlayerHiresCrewTakesALoanDonatesAndJoinsTheGuildFromTheTownView) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    ASSERT_NO_FATAL_FAILURE(StartPausedAndSave(Log(), "Anfang"));
    Dealings start;
    ASSERT_EQ(ReadDealings("Anfang", start), "");
    std::vector<std::pair<int32_t, int32_t>> at;
    ASSERT_EQ(FindBuildings(static_cast<uint16_t>(start.player),
                            {kTavernType, kBankType, kChurchType, kGuildType}, at),
              "");

    // The tavern: a sailor and the captain for the ship in port, in the rows below whoever
    // else came in.
    ASSERT_NO_FATAL_FAILURE(OpenMenu(at[0], "tavern"));
    Picture menu;
    ASSERT_TRUE(Grab(menu));
    const std::vector<int32_t> rows = MenuRows(menu);
    const size_t sailors = static_cast<size_t>(start.rowsAboveSailors);
    ASSERT_GT(rows.size(), sailors + 1) << "no rows for the sailors and the captain";
    ASSERT_NO_FATAL_FAILURE(Press(kTavernRowX, rows[sailors], "the sailors"));
    ASSERT_NO_FATAL_FAILURE(Press(kOneMoreSailorX, kOneMoreSailorY, "one sailor more", kHireCountLeft,
                                  kHireCountTop, kHireCountRight, kHireCountBottom));
    // Hired, the count goes back to 0.
    ASSERT_NO_FATAL_FAILURE(Press(kTavernHireX, kTavernHireY, "\"Hire sailors\"", kHireCountLeft,
                                  kHireCountTop, kHireCountRight, kHireCountBottom));
    ASSERT_NO_FATAL_FAILURE(Press(kTavernRowX, rows[sailors + 1], "the captain"));
    ASSERT_NO_FATAL_FAILURE(
        Press(kTavernHireX, kTavernHireY, "\"Hire captain\"", kPageLeft, kPageTop, kPageRight, kPageBottom));
    ASSERT_NO_FATAL_FAILURE(Press(kCloseX, kCloseY, "the close cross"));
    ASSERT_NO_FATAL_FAILURE(SaveAs("Mitte"));
    Dealings hired;
    ASSERT_EQ(ReadDealings("Mitte", hired), "");
    EXPECT_GT(hired.crew, start.crew) << "no sailor hired";
    EXPECT_EQ(hired.captains, start.captains + 1) << "no captain hired";
    ASSERT_FALSE(hired.member) << "a new player is already in his home town's guild";
    ASSERT_TRUE(hired.loanSums.empty()) << "a new player already has a loan";

    // The bank: the first loan offered; chosen, it lets "Take out" be pressed.
    ASSERT_NO_FATAL_FAILURE(OpenMenu(at[1], "bank"));
    ASSERT_NO_FATAL_FAILURE(Press(kTakeLoanX, kTakeLoanY, "\"Take out loan\""));
    ASSERT_NO_FATAL_FAILURE(Press(kFirstOfferX, kFirstOfferY, "the first offer", kConfirmLeft, kConfirmTop,
                                  kConfirmRight, kConfirmBottom));
    ASSERT_NO_FATAL_FAILURE(
        Press(kConfirmX, kConfirmY, "\"Take out\"", kScreenLeft, kScreenTop, kScreenRight, kScreenBottom));
    ASSERT_NO_FATAL_FAILURE(Press(kCloseX, kCloseY, "the close cross"));

    // The church: twice 500 for its jewellery.
    ASSERT_NO_FATAL_FAILURE(OpenMenu(at[2], "church"));
    ASSERT_NO_FATAL_FAILURE(Press(kDonationX, kDonationY, "\"Donation\""));
    for (int32_t i = 0; i < 2; ++i)
        ASSERT_NO_FATAL_FAILURE(
            Press(kMorePlusX, kMorePlusY, "\"+\"", kAmountLeft, kAmountTop, kAmountRight, kAmountBottom));
    ASSERT_NO_FATAL_FAILURE(Press(kConfirmX, kConfirmY, "\"Deliver donation\"", kScreenLeft, kScreenTop,
                                  kScreenRight, kScreenBottom));
    ASSERT_NO_FATAL_FAILURE(Press(kCloseX, kCloseY, "the close cross"));

    // The guild: he pays the fee; the guild takes him in once the command has run.
    ASSERT_NO_FATAL_FAILURE(OpenMenu(at[3], "guild"));
    ASSERT_NO_FATAL_FAILURE(Press(kJoinRowX, kJoinRowY, "\"Join\""));
    ASSERT_NO_FATAL_FAILURE(
        Press(kJoinX, kJoinY, "\"join\"", kScreenLeft, kScreenTop, kScreenRight, kScreenBottom));
    Pause(1000);
    ASSERT_NO_FATAL_FAILURE(Press(kCloseX, kCloseY, "the close cross"));

    ASSERT_NO_FATAL_FAILURE(SaveAs("Danach"));
    Dealings after;
    ASSERT_EQ(ReadDealings("Danach", after), "");
    EXPECT_EQ(after.crew, hired.crew);
    EXPECT_EQ(after.captains, hired.captains);
    ASSERT_EQ(after.loanSums.size(), 1u) << "no loan taken";
    EXPECT_TRUE(after.member) << "not a member of his home town's guild";
    EXPECT_EQ(after.poorFund, hired.poorFund + 1000) << "the church did not get the 1000";
    // The guild's fee and the gift were paid; the rest of the change is the loan, which is paid
    // back with interest.
    const int32_t paid = after.spent - hired.spent;
    EXPECT_EQ(paid, 1000 + after.fee) << "fee " << after.fee;
    const int32_t lent = after.cash - hired.cash + paid;
    EXPECT_GT(lent, 0) << "cash " << hired.cash << " -> " << after.cash << ", paid " << paid;
    EXPECT_LT(static_cast<uint32_t>(lent), after.loanSums[0])
        << "cash " << hired.cash << " -> " << after.cash;
}

} // namespace
