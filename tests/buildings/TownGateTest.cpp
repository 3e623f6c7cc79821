/*
 * Exercises the town gate, where a player deals with the Prince's emissary: presents, goods for
 * sale, contracts, loans, road materials and the answers to a siege. The first two tests check
 * plain calculations without a screen; the rest run on a fixture that builds a small world in
 * global state. A typical test picks a page, runs an update, clicks a control and updates again,
 * which posts a command. The test then either lets the executors run that command and checks the
 * world, or looks at it and drops it. Siege pages get their facts handed in directly, and the last
 * tests look at animations and drawn pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../gamescreen/ParchmentTestSupport.h"
#include "2DLib/GraphicsBinding.h"
#include "app/AnimationPopup.h"
#include "app/InteriorAnimation.h"
#include "buildings/TownGateParchment.h"
#include "commands/GameSettings.h"
#include "commands/SessionTestSupport.h"
#include "commands/handlers/MilitaryCommands.h"
#include "events/AldermanTaskNeeds.h"
#include "events/EventQueue.h"
#include "fleet/FleetManager.h"
#include "fleet/PrinceRelations.h"
#include "fleet/SiegeFacts.h"
#include "sidemenus/SideMenu_TownGate.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/LeagueAffairs.h"
#include "world/Merchant.h"
#include "world/Town.h"

namespace {

// Must stay below the six towns SetUp creates, and must differ from town 5, which serves as the
// other end of the overland route.
constexpr uint8_t kTown = 4;

// Fields not set here keep their defaults, and the menu test shows that these describe the
// Prince's own army. A countdown of 0 means an attack may be answered at once; 40 makes the gate
// reply that it is too early.
SiegeFacts Besieged(uint32_t approachCountdown = 0) {
    SiegeFacts s;
    s.besieged = true;
    s.approachCountdown = approachCountdown;
    return s;
}

TEST(TownGateRulesTest, MoodDeliveryDaysRepaymentAndRansom) {
    CPrinceRelations r;
    struct Mood {
        uint16_t goodwill;
        uint8_t mood;
    };
    // The values sit on the edges of bands 0x1000 wide: 0x3FFF is still mood 3 and 0x4000 is
    // already 4.
    for (const Mood& c : {Mood{0, 0}, Mood{0x0FFF, 0}, Mood{0x1000, 1}, Mood{0x2FFF, 2}, Mood{0x3FFF, 3},
                          Mood{0x4000, 4}, Mood{0x4FFF, 4}}) {
        r.goodwill = c.goodwill;
        EXPECT_EQ(r.GetMood(), c.mood) << c.goodwill;
    }
    struct Day {
        uint8_t day, month, nextDay, nextMonth;
    };
    // Deliveries fall on the 7th and the 21st. A delivery day counts as its own next one, so the
    // 7th stays the 7th while the 8th moves to the 21st. From the 22nd on the month advances, and
    // December wraps to month 1.
    for (const Day& c : {Day{1, 3, 7, 3}, Day{7, 3, 7, 3}, Day{8, 3, 21, 3}, Day{15, 3, 21, 3}, Day{21, 3, 21, 3},
                         Day{22, 3, 7, 4}, Day{31, 12, 7, 1}}) {
        // NextDeliveryDay writes its result into both arguments, so it works on copies and the row
        // keeps its original day for the comparison and the failure message.
        uint8_t d = c.day, m = c.month;
        CTownGateParchment::NextDeliveryDay(d, m);
        EXPECT_EQ(d, c.nextDay) << int(c.day);
        EXPECT_EQ(m, c.nextMonth) << int(c.day);
    }
    // Clicked at the start of a day, the repayment lies 42 to 69 days ahead, at the start of a
    // day, whatever the draw.
    const uint32_t now = 500 * TICKS_PER_DAY;
    for (uint32_t draw : {0u, 1u, 255u, 7167u, 7168u, 32767u}) {
        const uint32_t t = CTownGateParchment::RepaymentTick(now, draw);
        // Since now is exactly 500 days, subtracting 500 below gives the days ahead. A tick before
        // now would wrap to a huge unsigned number and fail the upper bound.
        EXPECT_EQ(t % TICKS_PER_DAY, 0u) << draw;
        EXPECT_GE(t / TICKS_PER_DAY - 500, 42u) << draw;
        EXPECT_LE(t / TICKS_PER_DAY - 500, 69u) << draw;
    }
    // The demand is ten per citizen plus a remainder that depends on the second argument. With
    // 3000 citizens, raising that argument from 3000 to 3001 moves the remainder from 15000 mod
    // 15000 = 0 to 15005 mod 15000 = 5, hence 30005. Without citizens nothing is demanded.
    EXPECT_EQ(RansomDemand(3000, 3000, 4), 30000u);
    EXPECT_EQ(RansomDemand(3000, 3001, 4), 30005u);
    EXPECT_EQ(RansomDemand(50000, 0, 0), 100000u); // at most 10000 citizens count
    EXPECT_EQ(RansomDemand(0, 3000, 4), 0u);
}

// Every price the gate shows passes the executors' checks, for every good, town and month.
TEST(TownGateRulesTest, ShownPricesPassTheExecutorsRanges) {
    for (uint32_t good = 0; good < static_cast<uint32_t>(kTradeGoodCount); ++good) {
        const uint32_t base = PrinceBasePrice(good);
        // Base prices must fit 16 bits. A fatal assertion is used throughout because the loops
        // visit 62400 combinations per good, and one wrong price would otherwise flood the log.
        ASSERT_LE(base, 0xFFFFu);
        for (uint32_t town = 0; town < 40; ++town)
            for (uint32_t month = 0; month < 12; ++month)
                for (uint32_t year = 1290; year < 1420; ++year) {
                    const uint32_t sale = PrinceSalePrice(good, town, month, year);
                    ASSERT_GE(sale, base) << good;
                    // The two upper bounds round differently, and the difference matters. For a
                    // base of 95 the sale bound multiplies first, 95 + 285 / 10 = 123, while the
                    // contract bound divides first, 95 + 2 * 9 = 113 and not 114.
                    ASSERT_LE(sale, base + 3 * base / 10) << good;
                    const uint32_t contract = PrinceContractPrice(good, town, month, year);
                    ASSERT_GE(contract, base + base / 10) << good;
                    ASSERT_LE(contract, base + 2 * (base / 10)) << good;
                    ASSERT_LE(contract, 0xFFFFu);
                }
    }
}

// Fixture with one player, merchant 0, whose office stands in the tested town, and an open gate
// screen. World, session, event queue, fleet and outgoing commands are globals, so SetUp and
// TearDown both reset them to keep tests independent.
class TownGateTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so the failure has
        // to be checked here before going on with a half-prepared environment.
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        // The real script files are linked into the relative scripts folder, which must exist by
        // now. The Load calls further down read the animation and parchment scripts through that
        // folder.
        const fs::path data = KORVADINE_DATA_DIR;
        for (const char* file : {"BuildingParchment.ini", "animation.ini", "texts.ini"})
            fs::create_symlink(data / "scripts" / file, fs::path("scripts") / file);
        g_Session.Reset();
        g_FleetManager.Reset();
        // Starts the clock in 1320, the same year SetDay uses. The event queue is reset afterwards
        // because it takes its starting tick from the world.
        g_World.Reset(1320u * 93440u);
        g_EventQueue.Reset(g_World.tick, 1);
        ASSERT_TRUE(g_World.CreateTowns(6));
        // The first merchant added gets index 0 and becomes the local player. The second exists so
        // that tests can hand the mayoralty or a task to somebody else.
        g_World.AddMerchant(kTown, 0, 0, 0);
        g_World.AddMerchant(0, 0, 0, 0);
        g_Session.localMerchantIndex = 0;
        g_World.merchants[0].cash = 100000;
        kontor = g_World.GetOrCreateKontor(0, kTown, true);
        ASSERT_NE(kontor, nullptr);
        // Marks the office as finished, so that the tests can fill its stock and trade from it
        // without waiting for construction.
        kontor->constructionDaysLeft = 0;
        view.SetMap(TownMapFile{}, kTown);
        ResetMenuBase();
        // Sets the side menu's scroll time, which the menu test has to outlast with its simulated
        // frames before the menu counts as open.
        g_MenuBase.scrollMs = 300;
        CMenuBase::SetBasePosition(600, 40, 200);
        popup = std::make_unique<CAnimationPopup>();
        ASSERT_TRUE(popup->Load("./scripts/animation.ini", 0));
        popup->SetSize(kPopupWidth, kPopupHeight, 0);
        // The popup is published through its global before the gate screen opens, as is the screen
        // itself, so that code reaching either through the pointer finds a loaded object.
        g_pAnimationPopup = popup.get();
        g_GameSettings.options[kGameDetailsOption] = 3;
        ClearOutgoing();
        ASSERT_TRUE(screen.Load("./scripts/BuildingParchment.ini", 0));
        screen.SetSize(kBuildingScreenWidth, kBuildingScreenHeight, 0);
        g_pTownGateParchment = &screen;
        screen.Open();
    }
    void TearDown() override {
        // The menu goes first, while the screen and popup still exist. Each global pointer is
        // cleared by the end of this function, and the popup's is cleared before the popup is
        // destroyed, so none is left pointing at a dead object.
        menu.reset();
        g_pSideMenu_TownGate = nullptr;
        screen.Close();
        screen.ReleaseControls();
        g_pTownGateParchment = nullptr;
        ResetMenuBase();
        g_pAnimationPopup = nullptr;
        popup.reset();
        g_GameSettings = GameSettings{};
        ClearOutgoing();
        g_FleetManager.Reset();
        g_EventQueue.Reset(0, 1);
        // The world is emptied here, so the kontor pointer and any reference from Town or Prince
        // must not be used after this point.
        g_World.Reset(0);
        g_Session.Reset();
        ParchmentTest::TearDown();
    }
    static CTown& Town() { return g_World.towns[kTown]; }
    static CPrinceRelations& Prince() { return g_World.princeRelations[kTown]; }
    void MakeMayor() { Town().lordMayor = 0; }
    // Passes the siege facts straight to the page handler, so a siege can be played without any
    // siege event in the queue. The default argument is a frame in peace, which is how a test
    // shows the siege to be over.
    void Frame(const SiegeFacts& siege = SiegeFacts{}) { screen.HandlePageWith(siege); }
    void SetDay(uint32_t dayOfYear) { g_World.SetDate(dayOfYear, 1320); }
    // An overland-route task held by merchant 0 between this town and town 5.
    uint16_t RouteTask(uint8_t stretchesLeft) {
        // The letters of the two towns decide whether they form a route: 11 and 13 do, and the
        // materials test sets one to 20 to get a pair that does not.
        Town().letter = 11;
        g_World.towns[5].letter = 13;
        uint16_t slot = 0;
        // The event lies in the future so that it stays queued during the test. The caller gets
        // the slot rather than the pointer and looks the event up again when needed.
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + 1000, EREIGNIS_ELDERMANNAUFGABE, &slot);
        // ASSERT cannot be used in a function that returns a value, so a failed Schedule is
        // reported here without stopping the function.
        EXPECT_NE(e, nullptr);
        e->SetU8(TASK_KIND, TASK_OVERLAND_ROUTE);
        e->SetU8(TASK_HOLDER, 0);
        e->SetU8(TASK_OFFERS, 1);
        // Bytes 16 and 17 hold the two ends of the road, in that order, and byte 18 the stretches
        // still to be built. Swapping the ends makes the needs vanish.
        e->SetU8(16, kTown);
        e->SetU8(17, 5);
        e->SetU8(18, stretchesLeft);
        return slot;
    }
    std::unique_ptr<CSideMenu_TownGate> MakeMenu() {
        auto m = std::make_unique<CSideMenu_TownGate>();
        m->Load("./scripts/sidemenu.ini", 0);
        // Naming CDrawable calls its SetPosition directly and bypasses any override. The height of
        // 520 set next is the one the layout check later halves.
        m->CDrawable::SetPosition(CMenuBase::GetOrigin());
        m->SetSize(200, 520, 0);
        return m;
    }

    // Belongs to g_World and is merely borrowed here. The popup and menu below are owned by the
    // fixture.
    CKontor* kontor = nullptr;
    CTownGateParchment screen;
    std::unique_ptr<CAnimationPopup> popup;
    std::unique_ptr<CSideMenu_TownGate> menu;
};

TEST_F(TownGateTest, OpeningShowsNoPageAndPresentsAreTheLordMayors) {
    EXPECT_EQ(screen.GetPage(), kNoPage);
    EXPECT_TRUE(screen.GetCloseButton().IsVisible());
    EXPECT_FALSE(screen.GetActionButton().IsVisible());
    Town().treasury = 5000000;
    screen.ShowPage(0);
    // ShowPage selects the page, and the controls are brought up to date by the following Update.
    // Nearly every check in these tests therefore comes after one.
    screen.Update();
    // A citizen sees the mood, but no amount and no "Give".
    EXPECT_FALSE(screen.GetActionButton().IsVisible());
    EXPECT_FALSE(screen.GetAmountBox().IsVisible());
    MakeMayor();
    screen.Update();
    EXPECT_TRUE(screen.GetActionButton().IsVisible());
    // The treasury holds 5000000, but the box stops at 999999. A larger value put into the box is
    // cut back to that limit by the next Update.
    EXPECT_EQ(screen.GetAmountBox().GetMax(), 999999);
    screen.GetAmountBox().SetValue(5000000);
    screen.Update();
    EXPECT_EQ(screen.GetAmountBox().GetValue(), 999999);
    // An undecided siege blocks the present although the page shows.
    Frame(Besieged());
    EXPECT_FALSE(screen.GetActionButton().IsEnabled());
    EXPECT_FALSE(screen.GetPlusButton().IsEnabled());
    Town().treasury = 0;
    screen.Update();
    // The limit follows the treasury down as well: an empty one forces the amount to 0, and with
    // nothing to give the button is disabled.
    EXPECT_EQ(screen.GetAmountBox().GetValue(), 0);
    EXPECT_FALSE(screen.GetActionButton().IsEnabled());
}

TEST_F(TownGateTest, PresentsOfOneAndTwoThroughTheExecutor) {
    MakeMayor();
    Town().treasury = 10000;
    struct Case {
        int32_t amount;
        uint8_t memo;
    };
    for (const Case& c : {Case{1, 67}, Case{2, 26}}) {
        // Restored for each case, since the insult of the first pass would otherwise still lower
        // the goodwill in the second.
        Prince().goodwill = 0x2800;
        screen.ShowPage(0);
        screen.Update();
        screen.GetAmountBox().SetValue(c.amount);
        // Lets the page take in the typed amount before the click, so that the button is enabled
        // for the new value.
        screen.Update();
        Click(screen.GetActionButton());
        screen.Update();
        EXPECT_EQ(screen.GetMemo(), c.memo);
        EXPECT_EQ(screen.GetOutcome(), GATE_RECORDED);
        EXPECT_FALSE(screen.GetActionButton().IsVisible());
        // RunPosted returns the posted commands and also lets the executors carry them out, which
        // is why goodwill and treasury can be checked right after it.
        const std::vector<GameCommand> posted = RunPosted();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].type, uint32_t{CMD_PRINCE_PRESENT});
        EXPECT_EQ(posted[0].params[0], kTown);
        EXPECT_EQ(posted[0].params[1], static_cast<uint32_t>(c.amount));
        // A present of 1 drops goodwill from 0x2800 to 0x1FFF, just under 0x2000 and so one mood
        // lower. A present of 2 leaves it unchanged.
        if (c.amount == 1)
            EXPECT_EQ(Prince().goodwill, 0x1FFF); // the insult
        else
            EXPECT_EQ(Prince().goodwill, 0x2800);
    }
    // Both presents were paid from the town's treasury, 1 + 2 = 3, the insulting one included.
    EXPECT_EQ(Town().treasury, 10000 - 3);
    // Plus and minus move by 1000 within the limit.
    screen.ShowPage(0);
    screen.Update();
    Click(screen.GetPlusButton());
    screen.Update();
    EXPECT_EQ(screen.GetAmountBox().GetValue(), 1000);
    screen.Update();
    Click(screen.GetMinusButton());
    screen.Update();
    EXPECT_EQ(screen.GetAmountBox().GetValue(), 0);
}

TEST_F(TownGateTest, GoodsForSaleSellByTheStepThroughTheExecutor) {
    // Slot 1 is left unset on purpose. The page closes the gap, so timber from slot 2 appears in
    // row 1 and there is no row 2.
    Prince().wantedGoods[0] = GOOD_BEER;
    Prince().wantedGoods[2] = GOOD_TIMBER;
    // Beer is stored at 200 units to the barrel and timber at 2000 to the load. The extra 150
    // units do not make a barrel, so 6150 units show as 30.
    kontor->goods.stock[GOOD_BEER] = 30 * 200 + 150;
    kontor->goods.stock[GOOD_TIMBER] = 3 * 2000;
    screen.ShowPage(1);
    screen.Update();
    ASSERT_EQ(screen.GetRowCount(), 2);
    EXPECT_EQ(screen.GetRowGood(0), GOOD_BEER);
    EXPECT_EQ(screen.GetRowGood(1), GOOD_TIMBER);
    EXPECT_EQ(screen.GetRowStock(0), 30u);
    EXPECT_EQ(screen.GetRowBox(0).GetText(), CString("30"));
    EXPECT_FALSE(screen.GetRowButton(2).IsVisible());
    // Step 50 against a holding of 30 sells 30.
    Click(screen.GetStepButton(2));
    screen.Update();
    EXPECT_EQ(screen.GetStep(), 50u);
    EXPECT_TRUE(screen.GetStepButton(2).IsChecked());
    EXPECT_FALSE(screen.GetStepButton(0).IsChecked());
    const int32_t cash = g_World.merchants[0].cash;
    Click(screen.GetRowButton(0));
    screen.Update();
    std::vector<GameCommand> posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    // The amount is the smaller of step and holding, min(50, 30) = 30. The price sent is the one
    // shown in the row, and the merchant is paid 30 times that price.
    EXPECT_EQ(posted[0].params[0], 30u);
    EXPECT_EQ(posted[0].params[1], screen.GetRowValue(0));
    EXPECT_EQ(g_World.merchants[0].cash, cash + 30 * static_cast<int32_t>(screen.GetRowValue(0)));
    screen.Update();
    // The 150 leftover units still lie in the office, but they count as 0 whole barrels, which is
    // enough to disable the button.
    EXPECT_EQ(screen.GetRowStock(0), 0u);
    EXPECT_FALSE(screen.GetRowButton(0).IsEnabled());
    // Max sells the whole holding; the step cannot be cleared.
    Click(screen.GetStepButton(3));
    screen.Update();
    Click(screen.GetStepButton(3));
    screen.Update();
    EXPECT_TRUE(screen.GetStepButton(3).IsChecked());
    EXPECT_EQ(screen.GetStep(), kGateStepMax);
    Click(screen.GetRowButton(1));
    screen.Update();
    posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    // Under Max the whole holding goes: 6000 units at 2000 a load make 3 loads.
    EXPECT_EQ(posted[0].params[0], 3u);
    EXPECT_EQ(kontor->goods.stock[GOOD_TIMBER], 0);
}

TEST_F(TownGateTest, ContractSkipsTheFirstDayWhenItComesTooSoon) {
    Prince().wantedGoods[1] = GOOD_BEER;
    Prince().wantedLevels[1] = 3;
    struct Case {
        // Counted from 0 in a 365-day year, so 31 + 28 = 59 is the 1st of March and 59 + 14 the
        // 15th.
        uint32_t dayOfYear; // March is day 59 on
        uint8_t firstDay, firstMonth, skip;
    };
    // The 15th: next delivery the 21st, the first shown the 7th of April: skipped. The 10th:
    // both the 21st. The 12th: the 22nd is past the 21st. The 5th: the 15th gives the 21st.
    for (const Case& c : {Case{59 + 14, 7, 4, 1}, Case{59 + 9, 21, 3, 0}, Case{59 + 11, 7, 4, 1},
                          Case{59 + 4, 21, 3, 1}}) {
        // The cases fit a lead time of ten days: the first delivery is the next delivery day after
        // today plus ten. The skip flag is set when this differs from the next one counted from
        // today. On the 5th these are the 21st and the 7th, so one is skipped; on the 10th both
        // are the 21st.
        SetDay(c.dayOfYear);
        // The agreement made in the previous pass has to go, since the lookup below expects the
        // new one at position 0.
        Prince().deliveryAgreements.clear();
        screen.ShowPage(2);
        screen.Update();
        ASSERT_EQ(screen.GetOfferGood(), GOOD_BEER);
        EXPECT_EQ(screen.GetDeliveryDay(), c.firstDay) << c.dayOfYear;
        EXPECT_EQ(screen.GetDeliveryMonth(), c.firstMonth) << c.dayOfYear;
        EXPECT_EQ(screen.GetAmountBox().GetMax(), 500);
        Click(screen.GetPlusButton());
        screen.Update();
        EXPECT_EQ(screen.GetAmountBox().GetValue(), 50);
        screen.Update();
        Click(screen.GetActionButton());
        screen.Update();
        const std::vector<GameCommand> posted = RunPosted();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].type, uint32_t{CMD_PRINCE_AGREEMENT});
        EXPECT_EQ(posted[0].GetByte(15), c.skip) << c.dayOfYear;
        EXPECT_EQ(posted[0].params[1], screen.GetOfferPrice());
        // The executor accepted the shown price and amount.
        ASSERT_EQ(Prince().FindDeliveryAgreement(0), 0) << c.dayOfYear;
        EXPECT_EQ(Prince().deliveryAgreements[AGREEMENT_AMOUNT], 50);
        // A skipped first delivery is stored as 255 in the delivered field, while a normal
        // agreement starts at 0.
        EXPECT_EQ(Prince().deliveryAgreements[AGREEMENT_DELIVERED], c.skip ? 255 : 0);
    }
    // A load good: 0 to 100 in steps of 10.
    Prince().wantedGoods[1] = GOOD_TIMBER;
    Prince().deliveryAgreements.clear();
    screen.ShowPage(2);
    screen.Update();
    // Same wanted level as for beer, yet the limit is 100 instead of 500, and the plus step
    // shrinks with it from 50 to 10.
    EXPECT_EQ(screen.GetAmountBox().GetMax(), 100);
    Click(screen.GetPlusButton());
    screen.Update();
    EXPECT_EQ(screen.GetAmountBox().GetValue(), 10);
}

TEST_F(TownGateTest, LoanGoodsAreDeliveredOnceTheOfficeHoldsThem) {
    // The five quantities, 40, 40, 20, 40 and 20, match the goods stocked below: three at 40
    // barrels and two at 20 loads. The loan is granted before the page opens.
    ASSERT_TRUE(Prince().AddGoodsLoan(0, 40, 40, 20, 40, 20, 2, g_World.tick + 30 * TICKS_PER_DAY));
    ASSERT_TRUE(Prince().GrantGoodsLoan(0, 2));
    screen.ShowPage(3);
    screen.Update();
    EXPECT_TRUE(screen.GetActionButton().IsVisible());
    // The button shows that a loan is waiting, but an empty office keeps it disabled.
    EXPECT_FALSE(screen.GetActionButton().IsEnabled());
    kontor->goods.stock[GOOD_BEER] = 40 * 200;
    kontor->goods.stock[GOOD_IRON_GOODS] = 40 * 200;
    kontor->goods.stock[GOOD_PITCH] = 40 * 200;
    kontor->goods.stock[GOOD_TIMBER] = 20 * 2000;
    // One unit short of 20 loads. All five goods must be complete, so this single unit keeps the
    // delivery blocked until it is added.
    kontor->goods.stock[GOOD_GRAIN] = 20 * 2000 - 1;
    screen.Update();
    EXPECT_FALSE(screen.GetActionButton().IsEnabled());
    kontor->goods.stock[GOOD_GRAIN] += 1;
    screen.Update();
    ASSERT_TRUE(screen.GetActionButton().IsEnabled());
    Click(screen.GetActionButton());
    screen.Update();
    EXPECT_EQ(screen.GetOutcome(), GATE_RECORDED);
    const std::vector<GameCommand> posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, uint32_t{CMD_PRINCE_LOAN_DELIVER});
    const uint32_t due = posted[0].params[3];
    EXPECT_EQ(due % TICKS_PER_DAY, 0u);
    // Repayment is measured from the start of the current day, 42 to 69 days ahead. The upper
    // bound allows 70 because the tick it starts from need not be the start of a day.
    EXPECT_GE(due, (g_World.tick & ~255u) + 42 * TICKS_PER_DAY);
    EXPECT_LE(due, g_World.tick + 70 * TICKS_PER_DAY);
    // Once delivered the loan no longer counts as open, and the search answers -1. The goods have
    // left the office, so beer is back at 0.
    EXPECT_EQ(Prince().FindOpenGoodsLoan(0), -1);
    EXPECT_EQ(kontor->goods.stock[GOOD_BEER], 0);
}

TEST_F(TownGateTest, MaterialsForTheRouteGoByStepUpToTheNeed) {
    // 30 stretches, 28 left: timber 90 in all, 6 built; 78 delivered leaves 6 needed.
    const uint16_t slot = RouteTask(28);
    ScheduledEvent* e = g_EventQueue.GetEvent(slot);
    // Byte 20 counts timber delivered but not yet built in. Timber runs at 90 / 30 = 3 per
    // stretch, so the 2 finished stretches have used 6.
    e->SetU8(20, 78);
    AldermanTaskNeeds needs = GetAldermanTaskNeeds(g_EventQueue, slot);
    EXPECT_EQ(needs.total[0], 90u);
    EXPECT_EQ(needs.built[0], 6u);
    EXPECT_EQ(needs.delivered[0], 78u);
    EXPECT_EQ(needs.total[1], 120u);
    EXPECT_EQ(needs.built[3], 4u);
    kontor->goods.stock[GOOD_TIMBER] = 10 * 2000;
    screen.ShowPage(4);
    screen.Update();
    // On this page the row's good value carries the amount still needed, 90 - 6 - 78 = 6, and not
    // the index of a good.
    EXPECT_EQ(screen.GetRowGood(0), 6);
    EXPECT_EQ(screen.GetRowStock(0), 10u);
    EXPECT_EQ(screen.GetOfferGood(), 6); // 6 of 90 built
    Click(screen.GetStepButton(1));
    screen.Update();
    // With a step of 5 the first click delivers 5 and the second the last 1, because the amount is
    // cut to the remaining need. The office still has stock, so the need is the limit here.
    for (uint32_t expected : {5u, 1u}) {
        Click(screen.GetArrowButton(0));
        screen.Update();
        const std::vector<GameCommand> posted = RunPosted();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].GetU16(6), expected);
        // The executor has just changed the task, so the page must read the new need before the
        // next click.
        screen.Update();
    }
    EXPECT_EQ(screen.GetRowGood(0), 0);
    // Of 10 loads 6 were used. The arrow is disabled although 4 remain, because the need has
    // reached 0.
    EXPECT_EQ(screen.GetRowStock(0), 4u);
    EXPECT_FALSE(screen.GetArrowButton(0).IsEnabled());
    // Only the road as the table runs, and only for this machine's merchant.
    e = g_EventQueue.GetEvent(slot);
    e->SetU8(16, 5);
    e->SetU8(17, kTown);
    EXPECT_EQ(GetAldermanTaskNeeds(g_EventQueue, slot).total[0], 0u) << "towns the other way round";
    e->SetU8(16, kTown);
    e->SetU8(17, 5);
    e->SetU8(TASK_HOLDER, 1);
    EXPECT_EQ(GetAldermanTaskNeeds(g_EventQueue, slot).total[0], 0u) << "another merchant's task";
    e->SetU8(TASK_HOLDER, 0);
    EXPECT_EQ(GetAldermanTaskNeeds(g_EventQueue, slot).total[0], 90u);
    // Towns forming no route need nothing.
    g_World.towns[5].letter = 20;
    needs = GetAldermanTaskNeeds(g_EventQueue, slot);
    EXPECT_EQ(needs.total[0], 0u);
    // The task gone: the page empties.
    g_EventQueue.GetEvent(slot)->SetU8(TASK_KIND, TASK_STATE_CLOSED);
    screen.Update();
    EXPECT_EQ(screen.GetPage(), kNoPage);
}

TEST_F(TownGateTest, AttackAndSurrenderAreCheckedAndSentAsTheExecutorReadsThem) {
    MakeMayor();
    struct Case {
        int32_t page;
        SiegeFacts siege;
        uint8_t outcome;
        bool posted;
    };
    SiegeFacts open = Besieged();
    open.gateOpen = true;
    SiegeFacts gaveIn = Besieged();
    gaveIn.surrendered = true;
    // Page 5 is the attack and page 6 the surrender. A running countdown, an open gate or an
    // earlier surrender each lead to a recorded outcome without a command, although the button can
    // still be clicked.
    const Case cases[] = {
        {5, Besieged(40), GATE_RECORDED | GATE_NOT_YET, false},
        {5, open, GATE_RECORDED, false},
        {5, Besieged(), GATE_RECORDED | GATE_ACCEPTED, true},
        {6, gaveIn, GATE_RECORDED, false},
        {6, Besieged(), GATE_RECORDED | GATE_ACCEPTED, true},
    };
    for (const Case& c : cases) {
        // Selecting the page again also clears the previous outcome, so each case is compared with
        // its own flags alone.
        screen.ShowPage(c.page);
        Frame(c.siege);
        ASSERT_TRUE(screen.GetActionButton().IsVisible()) << c.page;
        ASSERT_TRUE(screen.GetActionButton().IsEnabled()) << c.page;
        Click(screen.GetActionButton());
        Frame(c.siege);
        EXPECT_EQ(screen.GetOutcome(), c.outcome) << c.page;
        // The commands are read and dropped, not executed, so the cases do not affect one another
        // through the world.
        const std::vector<GameCommand> posted = Outgoing();
        ClearOutgoing();
        ASSERT_EQ(posted.size(), c.posted ? 1u : 0u) << c.page;
        if (!c.posted) continue;
        // The attack carries byte 3 of parameter 2, the surrender no byte at all.
        EXPECT_EQ(posted[0].type, uint32_t{CMD_SIEGE_ANSWER});
        EXPECT_EQ(posted[0].params[0], 0u);
        EXPECT_EQ(posted[0].GetByte(8), kTown);
        // The shift removes the low byte. A 1 in the top byte is 0x01000000, which becomes
        // 0x10000, so the check also proves that the two bytes between are empty.
        EXPECT_EQ(posted[0].params[1] >> 8, c.page == 5 ? 0x10000u : 0u);
        // An accepted surrender stays pending until the siege catches up with it; an accepted
        // attack does not.
        EXPECT_EQ(screen.IsOutcomePending(), c.page == 6);
    }
    // Without a siege the pages say it is over and offer nothing.
    screen.ShowPage(5);
    Frame(SiegeFacts{});
    EXPECT_FALSE(screen.GetActionButton().IsVisible());
    // Only the Lord Mayor may answer.
    Town().lordMayor = 1;
    screen.ShowPage(6);
    Frame(Besieged());
    EXPECT_FALSE(screen.GetActionButton().IsEnabled());
}

TEST_F(TownGateTest, RansomOfHalfTheDemandEarnsOneMoreChance) {
    MakeMayor();
    Town().classes[0] = 3000;
    Town().treasury = 50000000;
    // Two means the town still has its full chances: a fair offer below the demand lowers it to 1,
    // and a further one to 0.
    Prince().siegeDecision = 2;
    SiegeFacts siege = Besieged();
    // Together with the 3000 citizens and this town, these are the inputs of the first
    // RansomDemand check, so the demand is the same 30000.
    siege.approachTime = 3000;
    // D = 30000 + 15000 mod 15000 = 30000.
    screen.ShowPage(7);
    screen.Update();
    Frame(siege);
    // The ransom box has its own limit of 9999999, ten times that of presents, and the treasury is
    // set high enough to reach it.
    EXPECT_EQ(screen.GetAmountBox().GetMax(), 9999999);
    EXPECT_TRUE(screen.GetAmountBox().IsVisible());
    screen.GetAmountBox().SetValue(15000);
    Frame(siege);
    Click(screen.GetActionButton());
    Frame(siege);
    // 15000 is exactly half of 30000 and still counts as half, so the offer is refused without
    // ending the talks. The posted command has byte 9 set.
    EXPECT_EQ(screen.GetOutcome(), GATE_RECORDED | GATE_NOT_YET);
    std::vector<GameCommand> posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].GetByte(9), 1);
    EXPECT_EQ(Prince().siegeDecision, 1);
    // Still offered: a second offer below the demand ends it.
    Frame(siege);
    EXPECT_TRUE(screen.GetActionButton().IsVisible());
    // 20000 is better than the first offer and above half, but on the last chance nothing below
    // the full demand will do. This time byte 10 is set, the decision falls to 0 and the box
    // disappears.
    screen.GetAmountBox().SetValue(20000);
    Frame(siege);
    Click(screen.GetActionButton());
    Frame(siege);
    EXPECT_EQ(screen.GetOutcome(), GATE_RECORDED);
    posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].GetByte(10), 1);
    EXPECT_EQ(Prince().siegeDecision, 0);
    Frame(siege);
    EXPECT_FALSE(screen.GetAmountBox().IsVisible());
    // The demand itself is accepted and keeps the siege picture until the screen closes.
    Prince().siegeDecision = 2;
    screen.ShowPage(7);
    Frame(siege);
    screen.GetAmountBox().SetValue(30000);
    Frame(siege);
    Click(screen.GetActionButton());
    Frame(siege);
    EXPECT_EQ(screen.GetOutcome(), GATE_RECORDED | GATE_ACCEPTED);
    EXPECT_TRUE(screen.IsOutcomePending());
    posted = Outgoing();
    // Not executed, so the siege decision stays at 2 for the case that follows.
    ClearOutgoing();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].params[0], 30000u);
    // A town that has already surrendered is being pillaged.
    siege.surrendered = true;
    screen.ShowPage(7);
    Frame(siege);
    screen.GetAmountBox().SetValue(30000);
    Frame(siege);
    Click(screen.GetActionButton());
    Frame(siege);
    EXPECT_EQ(screen.GetOutcome(), GATE_RECORDED | GATE_SURRENDERED);
    EXPECT_TRUE(Outgoing().empty());
}

TEST_F(TownGateTest, TheMenuFollowsStandingAndSiege) {
    g_pSideMenu_TownGate = nullptr;
    menu = MakeMenu();
    g_pSideMenu_TownGate = menu.get();
    // Closed first so that the check below proves the menu itself opens the screen, and selects
    // the gate's interior, once it has scrolled in.
    screen.Close();
    menu->InvalidateLayout();
    menu->Show(0);
    uint32_t now = 0;
    // Six frames of 100 ms make 600 ms on the simulated clock, twice the scroll time set in SetUp,
    // so the menu is surely open.
    for (int i = 0; i < 6; ++i) {
        now += 100;
        g_FrameClock.frameTime = 700000 + now;
        menu->Update();
    }
    ASSERT_EQ(menu->GetMenuState(), kMenuOpen);
    EXPECT_TRUE(screen.IsOpen());
    EXPECT_EQ(popup->GetCurrentSet(), 10);
    CMerchant& me = g_World.merchants[0];
    // A good wanted at level 3 gives the sale and contract buttons something to offer. No loan
    // exists, which is why the fourth button stays grey in every row.
    Prince().wantedGoods[0] = GOOD_BEER;
    Prince().wantedLevels[0] = 3;
    struct Case {
        const char* who;
        uint8_t home, stage, mayor;
        bool buttons[4];
        const char* text;
        // A word of each greyed button's tooltip, which says why.
        const char* why[4];
    };
    const char* const noAccess = "councillors deal with the prince";
    // A mayor of 255 matches neither merchant. The visitor has rank 4 but in another town, the
    // citizen is at home but of rank 2, and both are refused. The last row shows that the Lord
    // Mayor is received although his home is elsewhere.
    const Case cases[] = {
        {"visitor", 0, 4, 255, {false, false, false, false},
         "\\f1_You can only speak to the emissary of the Prince in your hometown.",
         {noAccess, noAccess, noAccess, noAccess}},
        {"citizen", kTown, 2, 255, {false, false, false, false},
         "\\f1_You must be a councillor before I, emissary of the Prince will deign to talk with you.",
         {noAccess, noAccess, noAccess, noAccess}},
        {"councillor", kTown, 4, 255, {false, true, true, false}, "", {"presents", "", "", "loan"}},
        {"mayor", 0, 5, 0, {true, true, true, false}, "", {"", "", "", "loan"}},
    };
    for (const Case& c : cases) {
        me.homeTown = c.home;
        // The rank is stored per town, so it is written for the home town of the case.
        me.careerStage[c.home] = c.stage;
        Town().lordMayor = c.mayor;
        menu->Update();
        EXPECT_EQ(menu->GetPresentCount(), 4) << c.who;
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(menu->GetButton(i).IsVisible()) << c.who << i;
            EXPECT_EQ(menu->GetButton(i).IsEnabled(), c.buttons[i]) << c.who << i;
            CString tip;
            // The tooltip is asked for in the state the button should have, since the reason
            // belongs to the disabled state and an enabled button must give none.
            menu->GetButton(i).GetTooltipText(tip, c.buttons[i] ? kStateNormal : kStateDisabled);
            const std::string shown = tip.GetString();
            if (c.buttons[i])
                EXPECT_TRUE(shown.empty()) << c.who << i << ": " << shown;
            else
                EXPECT_NE(shown.find(c.why[i]), std::string::npos) << c.who << i << ": " << shown;
        }
        EXPECT_FALSE(menu->GetButton(5).IsVisible()) << c.who;
        EXPECT_STREQ(menu->MenuText(SiegeFacts{}), c.text) << c.who;
    }
    // An overland task touching the town adds its button, always enabled.
    RouteTask(30);
    menu->Update();
    EXPECT_EQ(menu->GetPresentCount(), 5);
    EXPECT_TRUE(menu->GetButton(4).IsVisible());
    EXPECT_TRUE(menu->GetButton(4).IsEnabled());
    const int32_t bh = menu->GetButton(0).GetHeight();
    // The buttons start at the middle of the 520 high menu, less the height of the headline, and
    // follow each other at one and a quarter button heights.
    EXPECT_EQ(menu->GetButton(0).GetY(), menu->GetY() + 520 / 2 - menu->GetHeadlineHeight());
    EXPECT_EQ(menu->GetButton(1).GetY() - menu->GetButton(0).GetY(), bh + bh / 4);

    // Siege: three buttons from the middle; the mayor answers, Attack needs a guard unit.
    const SiegeFacts siege = Besieged();
    Town().guardUnits[0] = 0;
    // Choosing and enabling are called directly with the facts, because an Update would work from
    // the world, where no siege is scheduled. Choosing comes first, as it decides which buttons
    // there are.
    menu->ChooseButtons(siege);
    menu->UpdateButtonStates(siege);
    EXPECT_EQ(menu->GetPresentCount(), 3);
    EXPECT_TRUE(menu->IsPresent(5) && menu->IsPresent(6) && menu->IsPresent(7));
    EXPECT_FALSE(menu->IsPresent(0) || menu->IsPresent(4));
    EXPECT_FALSE(menu->GetButton(5).IsEnabled());
    CString noGuard;
    menu->GetButton(5).GetTooltipText(noGuard, kStateDisabled);
    EXPECT_NE(std::string(noGuard.GetString()).find("no guards"), std::string::npos) << noGuard.GetString();
    EXPECT_TRUE(menu->GetButton(6).IsEnabled());
    EXPECT_TRUE(menu->GetButton(7).IsEnabled());
    EXPECT_STREQ(menu->MenuText(siege), "\\f1_The town is being besieged by the Prince's army.");
    Town().guardUnits[0] = 1;
    menu->UpdateButtonStates(siege);
    EXPECT_TRUE(menu->GetButton(5).IsEnabled());
    // Other besiegers than the Prince's army change the text. With merchant 1 as mayor, the local
    // player may not negotiate with them either.
    SiegeFacts horde = siege;
    horde.princeArmy = false;
    Town().lordMayor = 1;
    menu->UpdateButtonStates(horde);
    EXPECT_FALSE(menu->GetButton(6).IsEnabled());
    EXPECT_STREQ(menu->MenuText(horde),
                 "\\f1_The leader of the mercenaries will only talk to the Lord Mayor of this town!");
    // A decided siege returns to peace unless the gate still bridges an accepted answer.
    SiegeFacts paid = siege;
    paid.withdrawalTime = 100;
    menu->ChooseButtons(paid);
    EXPECT_EQ(menu->GetPresentCount(), 5);
}

TEST_F(TownGateTest, TheInteriorShowsTheSiegeWhileItIsUndecided) {
    // Set 10 is the gate's interior. Within it, animation 0 runs in peace and animation 3 during a
    // siege, and one replaces the other.
    popup->OpenCentered();
    popup->SelectSet(10);
    screen.ShowPage(0);
    screen.Update();
    EXPECT_TRUE(popup->IsRunning(0));
    EXPECT_FALSE(popup->IsRunning(3));
    MakeMayor();
    Prince().siegeDecision = 2;
    // Without citizens in this class the demand falls to 0, as in the rules test, so the offer is
    // accepted and leaves an outcome pending.
    Town().classes[0] = 0;
    screen.ShowPage(7);
    Frame(Besieged());
    screen.GetAmountBox().SetLimits(0, 1000);
    screen.GetAmountBox().SetValue(10);
    Frame(Besieged());
    Click(screen.GetActionButton());
    Frame(Besieged());
    ASSERT_TRUE(screen.IsOutcomePending());
    ClearOutgoing();
    // This Update sees a world without any siege, and the command was dropped. The pending outcome
    // alone keeps the siege picture, until closing the screen clears it.
    screen.Update();
    EXPECT_TRUE(popup->IsRunning(3));
    EXPECT_FALSE(popup->IsRunning(0));
    screen.Close();
    EXPECT_FALSE(screen.IsOutcomePending());
}

// Dark pixels of the back buffer inside a rectangle, after drawing on white.
int32_t InkIn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Returns -1 if the buffer cannot be locked, which fails both kinds of check made with it:
    // more than 20 dark pixels and exactly 0.
    RynLockInfo info{};
    if (!ryn_LockTexture(RYN_BACK_BUFFER, &info)) return -1;
    int32_t n = 0;
    // The rectangle is cut to the buffer so that no pixel outside is read. The pitch is in bytes
    // and is divided by 4 to step in 32-bit pixels; a pixel counts as dark if its lowest byte is
    // below 0x60.
    for (int32_t y = std::max(top, 0); y < std::min(bottom, info.height); ++y)
        for (int32_t x = std::max(left, 0); x < std::min(right, info.width); ++x)
            n += (info.pixels[y * (info.pitch / 4) + x] & 0xFFu) < 0x60u;
    ryn_UnlockTexture(RYN_BACK_BUFFER);
    return n;
}

// Must run before the drawing that is to be measured. The constant colour is put back afterwards,
// but the back buffer remains the render target.
void WhiteBackBuffer() {
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    ryn_SetClipRect(0, 0, 4000, 4000);
    ryn_Set2dClippingMode(RYN_CLIP_RECT);
    // The call hands back the colour set before, which is kept so that it can be restored after
    // the fill.
    const uint32_t previous = ryn_SetConstantColor(0xFFFFFFFFu);
    ryn_FillSolidRect(0, 0, 4000, 4000);
    ryn_SetConstantColor(previous);
}

TEST_F(TownGateTest, PagesPutTheirTextsOnTheParchmentBelowTheClearHeight) {
    const int32_t x = screen.GetX(), y = screen.GetY(), w = kBuildingScreenWidth;
    // Page 0 writes the mood from y + 300; page 3 without a loan says so from y + 268.
    struct Case {
        int32_t page, top;
    };
    for (const Case& c : {Case{0, 300}, Case{3, 268}, Case{5, 364}}) {
        screen.ShowPage(c.page);
        screen.Update();
        WhiteBackBuffer();
        screen.Draw(RYN_BACK_BUFFER);
        // Looks at a band 16 pixels high where the first line of text should start, leaving out 50
        // pixels on each side. For page 0 that is y + 300 to y + 316, and the band from y + 260 to
        // y + 298 above it must be blank.
        EXPECT_GT(InkIn(x + 50, y + c.top, x + w - 50, y + c.top + 16), 20) << c.page;
        EXPECT_EQ(InkIn(x + 50, y + c.top - 40, x + w - 50, y + c.top - 2), 0) << c.page;
    }
    // The route page without a task stays empty, caption and all.
    screen.ShowPage(4);
    screen.Update();
    EXPECT_EQ(screen.GetPage(), kNoPage);
    WhiteBackBuffer();
    screen.Draw(RYN_BACK_BUFFER);
    // The lowest 40 rows are left out of the check, since the Close button is visible even without
    // a page.
    EXPECT_EQ(InkIn(x, y, x + w, y + kBuildingScreenHeight - 40), 0);
}

TEST_F(TownGateTest, EveryPageDrawsWithAndWithoutItsData) {
    // Empty: no offer, no loan, no task, no siege.
    for (int32_t page = -1; page < kGatePages; ++page) {
        // Starts at -1 to include a request outside the page range. The point here is that drawing
        // works with nothing to show and that the screen can still be closed.
        screen.ShowPage(page);
        screen.Update();
        screen.Draw(0);
        EXPECT_TRUE(screen.GetCloseButton().IsVisible()) << page;
    }
    // Full: an agreement, an open and a delivered loan, a route task, a siege.
    MakeMayor();
    Town().treasury = 40000;
    Prince().wantedGoods[0] = GOOD_WINE;
    Prince().wantedLevels[0] = 3;
    Prince().AddDeliveryAgreement(GOOD_BEER, 0, 20, 400, true);
    ASSERT_TRUE(Prince().AddGoodsLoan(0, 40, 40, 20, 40, 20, 2, g_World.tick + 30 * TICKS_PER_DAY));
    ASSERT_TRUE(Prince().GrantGoodsLoan(0, 2));
    RouteTask(20);
    Prince().siegeDecision = 2;
    for (int32_t page = 0; page < kGatePages; ++page) {
        screen.ShowPage(page);
        screen.Update();
        // Runs after Update so that the siege facts are the last thing the page sees before it is
        // drawn.
        Frame(Besieged());
        screen.Draw(0);
        // With data present every page stays selected, the route page included, which falls back
        // to no page when there is no task.
        EXPECT_EQ(screen.GetPage(), page);
    }
    EXPECT_EQ(screen.GetDeliveryDay() == 7 || screen.GetDeliveryDay() == 21, true);
}

} // namespace
