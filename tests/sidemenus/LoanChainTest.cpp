// A bank loan from its grant to its end, as the borrower reads it: the maturity letter with the
// day it was taken out, then after ten days the seizure from what he has (cash, trading office
// or ship), each letter worded for what was taken and whether the debt is paid, the cash never
// left below what he kept, and the loan gone from the bank's list once paid.
#include <gtest/gtest.h>

#include <string>

#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "commands/handlers/LoanCommands.h"
#include "events/EventQueries.h"
#include "events/EventQueue.h"
#include "events/LoanEvents.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "sidemenus/LetterComposer.h"
#include "support/TempDir.h"
#include "world/Kontor.h"
#include "world/MerchantWorldSupport.h"
#include "world/PriceTable.h"

namespace {

constexpr uint8_t kTown = 1;
constexpr uint32_t kRepay = 3314;
constexpr uint16_t kLent = 3000;

class LoanChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpMerchantWorld(3);
        me = g_World.AddMerchant(0, 0, 0, 0);
        g_Session.localMerchantIndex = me;
        g_MessageQueue.Clear();
        g_FleetManager.Reset(0, 0);
        CTown& t = g_World.towns[kTown];
        t.buildingFlags |= TB_MARKET_OPEN;
        for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g)
            for (uint32_t i = 0; i < 4; ++i)
                t.thresholds[g][i] = 20000 * static_cast<int32_t>(i + 1);
        // The loan is taken out in the middle of the 11th of April 1300.
        g_World.tick = GetTickFromDate(11, 3, 1300) + 100; // months count from 0 here
        g_World.UpdateDate();
    }
    void TearDown() override {
        g_MessageQueue.Clear();
        g_FleetManager.Reset(0, 0);
        TearDownMerchantWorld();
    }

    CMerchant& Me() { return g_World.merchants[me]; }

    // The bank lends 3,000 for four weeks, to be repaid with 3,314.
    void TakeLoan() {
        GameCommand c = MakeLoanCommand(static_cast<int32_t>(kRepay), 5, nullptr, kLent, 4, 0, 255,
                                        static_cast<uint8_t>(me), kTown, 15, 0);
        c.Execute();
    }
    // The loan event that names the merchant as borrower.
    uint16_t LoanSlot() const {
        for (uint16_t s = 0; s < g_EventQueue.GetCapacity(); ++s) {
            const ScheduledEvent* e = g_EventQueue.GetEvent(s);
            if (e && e->type == EREIGNIS_KREDITE && e->U8(kLoanBorrower) == me) return s;
        }
        return 0xFFFF;
    }
    // Runs the queue up to the loan's next due tick.
    void RunToLoan() {
        const uint16_t s = LoanSlot();
        ASSERT_NE(s, 0xFFFF);
        g_World.tick = g_EventQueue.GetEvent(s)->due;
        g_World.UpdateDate();
        g_EventQueue.Dispatch(g_World.tick);
    }
    // The newest letter of a type in the merchant's list, as the messages menu shows it.
    std::string NewestText(uint8_t type) const {
        for (uint16_t l = g_World.merchants[me].letterListHead; l != LETTER_NONE;) {
            const PlayerMessage* m = g_MessageQueue.GetMessage(l);
            if (!m) break;
            if (m->type == type) {
                LetterContext context;
                context.slot = l;
                context.rowDate = "";
                context.worldTick = g_World.tick;
                ComposedLetter out;
                if (!ComposeLetter(*m, context, out)) return "";
                return out.text;
            }
            l = m->next;
        }
        return "";
    }
    CShip& GiveShip() {
        uint16_t index = 0;
        CShip* ship = g_FleetManager.CreateShip(index, kTown, SHIPKIND_IN_PORT);
        EXPECT_NE(ship, nullptr);
        ship->owner = static_cast<uint8_t>(me);
        ship->currentTown = kTown;
        ship->state = 0;
        ship->nextOfOwner = Me().firstShip;
        Me().firstShip = index;
        for (int32_t& c : ship->cargo)
            c = 0;
        return *ship;
    }

    TempDir dir;
    uint16_t me = 0;
};

TEST_F(LoanChainTest, TheMaturityLetterNamesTheDayTheLoanWasTakenOut) {
    Me().cash = 0;
    TakeLoan();
    EXPECT_EQ(Me().cash, kLent);
    RunToLoan();
    const std::string text = NewestText(BRIEFSINN_SCHULDENREPAY);
    const std::string town = g_NameLists.townNameOf[kTown];
    EXPECT_NE(text.find("A loan of 3314\\C that you took out on 11-4-1300 is due in " + town + " today."),
              std::string::npos)
        << text;
    // Still owed: the seizure follows ten days later.
    const uint16_t s = LoanSlot();
    ASSERT_NE(s, 0xFFFF);
    EXPECT_EQ(g_EventQueue.GetEvent(s)->due, g_World.tick + kLoanPause);
}

// Ten days after the notice: what is seized, what is left and what the letter says.
TEST_F(LoanChainTest, TheSeizureTakesWhatCoversTheDebtAndSaysWhetherItIsPaid) {
    const std::string town = g_NameLists.townNameOf[kTown];
    struct Case {
        const char* what;
        int32_t cash; // kept at the day of collection
        int good;     // in the trading office (kontor true) or the ship, -1 none
        bool kontor;
        bool paid;
    };
    const Case cases[] = {
        {"cash alone covers it", 5000, -1, false, true},
        {"cash short, nothing else", 500, -1, false, false},
        {"cash short, the office's goods", 500, GOOD_SALT, true, true},
        {"cash short, the ship's goods", 500, GOOD_GRAIN, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        TakeLoan();
        RunToLoan(); // the notice
        Me().cash = c.cash;
        int32_t value = 0;
        std::string ship;
        if (c.good >= 0) {
            // Just enough of the good to cover what the cash leaves owing.
            int32_t units = kLoadUnits;
            do {
                units *= 2;
                value =
                    g_priceTable.GetSaleRevenue(static_cast<uint32_t>(c.good), g_World.towns[kTown], units);
            } while (value <= static_cast<int32_t>(kRepay) - c.cash && units < (1 << 24));
            ASSERT_GT(value, static_cast<int32_t>(kRepay) - c.cash);
            ASSERT_LT(value, 65000);
            if (c.kontor) {
                CKontor* k = g_World.GetOrCreateKontor(me, kTown, true);
                ASSERT_NE(k, nullptr);
                k->goods.stock[c.good] = units;
            } else {
                CShip& s = GiveShip();
                s.cargo[c.good] = units;
                ship = g_NameLists.GetShipName(s.nameIndex);
            }
        }
        g_Session.timeMode = TIME_FLOW_FAST;
        RunToLoan(); // the collection
        const std::string text = NewestText(BRIEFSINN_PFAENDUNG);
        const int32_t owedAfterCash = static_cast<int32_t>(kRepay) - std::min<int32_t>(c.cash, kRepay);
        if (c.good < 0) {
            const int32_t taken = std::min<int32_t>(c.cash, kRepay);
            EXPECT_NE(text.find("Because you have not repaid your debt in " + town + ", Your wealth " +
                                std::to_string(taken) + "\\C will be seized."),
                      std::string::npos)
                << text;
            EXPECT_EQ(Me().cash, c.cash - taken);
        } else if (c.kontor) {
            EXPECT_NE(text.find("goods in " + town + " to the value of " + std::to_string(kRepay) +
                                "\\C will be seized."),
                      std::string::npos)
                << text;
            EXPECT_EQ(Me().cash, value - owedAfterCash);
        } else {
            EXPECT_NE(text.find("in " + town + " goods on your ship " + ship + " to the value of " +
                                std::to_string(kRepay) + "\\C have been seized."),
                      std::string::npos)
                << text;
            EXPECT_EQ(Me().cash, value - owedAfterCash);
        }
        EXPECT_GE(Me().cash, 0);
        EXPECT_EQ(text.find("However, your debt could not be repaid by it.") != std::string::npos, !c.paid)
            << text;
        // Paid: the bank lists no loan of his any more; unpaid: the rest is due ten days on.
        const std::vector<ScheduledEvent> taken = CopyLoansTaken(g_EventQueue, me);
        if (c.paid) {
            EXPECT_TRUE(taken.empty());
        } else {
            ASSERT_EQ(taken.size(), 1u);
            EXPECT_EQ(taken[0].U32(kLoanAmount), static_cast<uint32_t>(owedAfterCash));
        }
        // A seizure from his cash or office that leaves him owing, or from his office, stops
        // fast time so that he sees it; one his cash or ship settled does not.
        const bool stops = c.kontor || !c.paid;
        EXPECT_EQ(g_Session.timeMode, stops ? TIME_FLOW_NORMAL : TIME_FLOW_FAST);
        g_Session.timeMode = TIME_FLOW_NORMAL;
    }
}

} // namespace
