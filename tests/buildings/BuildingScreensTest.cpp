#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ScreenReading.h"
#include "ScreenWorldSupport.h"
#include "../gamescreen/ParchmentTestSupport.h"
#include "2DLib/ScreenList.h"
#include "app/AnimationPopup.h"
#include "buildings/BathHouseParchment.h"
#include "buildings/KontorParchment.h"
#include "buildings/MarketHallParchment.h"
#include "buildings/ScreenDrawing.h"
#include "commands/SessionTestSupport.h"
#include "commands/handlers/OfficeCommands.h"
#include "commands/handlers/TradeCommands.h"
#include "fleet/FleetManager.h"
#include "sidemenus/SideMenu_Dwelling.h"
#include "sidemenus/SideMenu_MarketHall.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"

namespace {

constexpr uint8_t kTown = 1;

class BuildingScreensTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SetUpScreenWorld(false));
        g_World.towns[kTown].flags |= TOWN_HANSEATIC;
        // The councillors are bound to nobody.
        for (uint32_t t = 0; t < 3; ++t)
            for (uint8_t& v : g_World.towns[t].boughtVotes)
                v = 255;
        g_World.AddMerchant(0, 0, 0, 0);
        g_World.AddMerchant(1, 0, 0, 0);
        g_Session.localMerchantIndex = 0;
        g_World.merchants[0].cash = 100000;
        kontor = g_World.GetOrCreateKontor(0, kTown, true);
        ASSERT_NE(kontor, nullptr);
        kontor->constructionDaysLeft = 0;
        view.SetMap(TownMapFile{}, kTown);
        ClearOutgoing();
    }
    void TearDown() override {
        ClearOutgoing();
        g_FleetManager.Reset();
        g_World.Reset(0);
        g_MessageQueue.Reset();
        g_Session.Reset();
        ParchmentTest::TearDown();
    }
    // Presses a button as the mouse would.

    CKontor* kontor = nullptr;
};

TEST_F(BuildingScreensTest, TheMarketHallShowsBarrelsLoadsAndRoundedWeeks) {
    CTown& t = g_World.towns[kTown];
    t.goods.stock[GOOD_BEER] = 199;    // a barrel good
    t.goods.stock[GOOD_GRAIN] = 4999;  // a load good
    t.goods.demand[GOOD_TIMBER] = 100; // 7 x 100 / 2000 = 0.35 loads a week
    t.consumedToday[GOOD_FISH] = 0;
    t.goods.produced[GOOD_GRAIN] = 0;
    int32_t a[kTradeGoodCount] = {}, b[kTradeGoodCount] = {}, c[kTradeGoodCount] = {};
    struct Case {
        int32_t page;
        int32_t beer, grain;
    };
    for (const Case& k : {Case{0, 0, 2}, Case{1, 1, 2}, Case{2, 1, 2}}) {
        CMarketHallParchment::ComputeColumns(k.page, t, a, b, c);
        EXPECT_EQ(a[GOOD_BEER], k.beer) << k.page;
        EXPECT_EQ(a[GOOD_GRAIN], k.grain) << k.page;
    }
    // A small but real consumption of the businesses shows as 1, not as none.
    EXPECT_EQ(c[GOOD_TIMBER], 1);
    // The same town again changes nothing, so an idle hall is not redrawn.
    EXPECT_FALSE(CMarketHallParchment::ComputeColumns(2, t, a, b, c));
    t.goods.stock[GOOD_BEER] = 401;
    EXPECT_TRUE(CMarketHallParchment::ComputeColumns(2, t, a, b, c));
    EXPECT_EQ(a[GOOD_BEER], 2);

    // The town's zero shows only where the town has a producer of the good.
    t.slots[9].baseValue = 0;
    EXPECT_FALSE(CMarketHallParchment::HasProducer(t, GOOD_GRAIN));
    t.slots[9].baseValue = 12;
    EXPECT_TRUE(CMarketHallParchment::HasProducer(t, GOOD_GRAIN));
    EXPECT_FALSE(CMarketHallParchment::HasProducer(t, GOOD_SPICES));
    t.whaling = 0;
    EXPECT_FALSE(CMarketHallParchment::HasProducer(t, GOOD_WHALE_OIL));
    t.whaling = 3;
    EXPECT_TRUE(CMarketHallParchment::HasProducer(t, GOOD_WHALE_OIL));
}

// The balance keeps its row names; the "Costs of loan" row, which counts the wages of the
// office's workers and guards, says so in its tooltip, and only that row and page do.
TEST_F(BuildingScreensTest, TheOfficesWageRowSaysWhatItCounts) {
    CKontorParchment screen;
    ASSERT_TRUE(screen.Load("./scripts/BuildingParchment.ini", 0));
    screen.Open();
    screen.ShowPage(0);
    screen.Update();
    struct Case {
        int32_t dy;
        bool wages;
    };
    const Case cases[] = {{130 + 20 + 5, true}, {130 + 5, false}, {130 + 40 + 5, false}};
    for (const Case& c : cases) {
        g_MousePos = POINT{screen.GetX() + 100, screen.GetY() + c.dy};
        CString text;
        screen.GetTooltipText(text);
        EXPECT_EQ(std::string(static_cast<const char*>(text)) ==
                      "Wages of this trading office's workers and guards",
                  c.wages)
            << c.dy;
    }
    screen.ShowPage(1);
    g_MousePos = POINT{screen.GetX() + 100, screen.GetY() + 155};
    CString text;
    screen.GetTooltipText(text);
    EXPECT_NE(std::string(static_cast<const char*>(text)),
              "Wages of this trading office's workers and guards");
}

TEST_F(BuildingScreensTest, TheOfficeEmploysAndDismissesItsAdministrator) {
    CKontorParchment screen;
    ASSERT_TRUE(screen.Load("./scripts/BuildingParchment.ini", 0));
    screen.Open();
    EXPECT_EQ(screen.GetX(), 10 + (800 - 425) / 2);
    screen.ShowPage(0);
    screen.Update();
    ASSERT_TRUE(screen.GetConfirmButton().IsVisible());

    // Employ: the question first, then the command.
    Click(screen.GetConfirmButton());
    screen.Update();
    EXPECT_EQ(screen.GetConfirmMode(), 1);
    EXPECT_TRUE(Outgoing().empty());
    Click(screen.GetAnswerButton(0));
    screen.Update();
    std::vector<GameCommand> posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_KONTOR_ADMINISTRATOR));
    ASSERT_LT(kontor->administrator, g_FleetManager.pirateCapacity);

    // Set a good to buy, then dismiss: every row is cleared before the dismissal.
    const uint32_t index = g_World.GetKontorIndex(kontor);
    GameCommand buy = MakeKontorLimitsCommand(40000, -150, index, GOOD_GRAIN);
    buy.Execute();
    EXPECT_EQ(kontor->tradeSetting[GOOD_GRAIN], -150);
    screen.Update();
    Click(screen.GetConfirmButton());
    screen.Update();
    Click(screen.GetAnswerButton(0));
    screen.Update();
    posted = RunPosted();
    ASSERT_EQ(posted.size(), 21u);
    for (uint32_t g = 0; g < 20; ++g) {
        EXPECT_EQ(posted[g].type, static_cast<uint32_t>(CMD_KONTOR_LIMITS)) << g;
        EXPECT_EQ(posted[g].params[3], g);
        EXPECT_EQ(posted[g].params[1], 0u);
    }
    EXPECT_EQ(posted[20].type, static_cast<uint32_t>(CMD_KONTOR_ADMINISTRATOR));
    EXPECT_EQ(posted[20].params[2], 1u);
    EXPECT_EQ(kontor->tradeSetting[GOOD_GRAIN], 0);
    EXPECT_GE(kontor->administrator, g_FleetManager.pirateCapacity);
    screen.Close();
}

TEST_F(BuildingScreensTest, AutomaticTradeRowsCycleAndPostWhatChanged) {
    GameCommand hire = MakeKontorAdministratorCommand(0, kTown, false);
    hire.Execute();
    // The merchant remembers a buy limit of 150 and a sell limit of 210 for grain.
    g_World.merchants[0].tradePriceA[GOOD_GRAIN][REMEMBERED_BUY] = 150;
    g_World.merchants[0].tradePriceA[GOOD_GRAIN][REMEMBERED_SELL] = 210;
    CKontorParchment screen;
    ASSERT_TRUE(screen.Load("./scripts/BuildingParchment.ini", 0));
    screen.Open();
    screen.ShowPage(4);
    CKontorParchment::TradeRow& row = screen.GetRow(GOOD_GRAIN);
    ASSERT_TRUE(row.amount.IsVisible());
    ASSERT_TRUE(row.stateNone.IsVisible());
    row.amount.SetValue(20);

    // none -> buy with the remembered buy limit: (20 loads, -150).
    Click(row.stateNone);
    screen.Update();
    std::vector<GameCommand> posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(posted[0].params[0]), 40000);
    EXPECT_EQ(static_cast<int32_t>(posted[0].params[1]), -150);
    EXPECT_EQ(posted[0].params[2], g_World.GetKontorIndex(kontor));
    EXPECT_EQ(posted[0].params[3], static_cast<uint32_t>(GOOD_GRAIN));
    EXPECT_EQ(kontor->tradeSetting[GOOD_GRAIN], -150);
    EXPECT_TRUE(row.stateBuy.IsVisible());

    // buy -> sell with the remembered sell limit, sell -> none switches the trade off.
    Click(row.stateBuy);
    screen.Update();
    posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(posted[0].params[1]), 210);
    Click(row.stateSell);
    screen.Update();
    posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].params[1], 0u);
    EXPECT_EQ(kontor->tradeFlags & KONTOR_TRADE_BY_SETTINGS, 0);

    // A focused box posts only what changed, not every frame.
    row.amount.SetFocus();
    screen.Update();
    screen.Update();
    EXPECT_TRUE(Outgoing().empty());
    row.amount.SetValue(21);
    screen.Update();
    screen.Update();
    EXPECT_EQ(Outgoing().size(), 1u);
    row.amount.KillFocus();
    ClearOutgoing();

    // The lock posts its new state.
    EXPECT_FALSE(row.lockShown);
    Click(row.lock);
    screen.Update();
    posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_KONTOR_SELL_MASK));
    EXPECT_TRUE(row.lockShown);
    EXPECT_EQ((kontor->sellMask >> GOOD_GRAIN) & 1u, 1u);
    screen.Close();
}

TEST_F(BuildingScreensTest, GuardPostsStopAtTheWarehouseCapacity) {
    kontor->storageCapacity = 250;
    kontor->guards = 1;
    CKontorParchment screen;
    ASSERT_TRUE(screen.Load("./scripts/BuildingParchment.ini", 0));
    screen.Open();
    screen.ShowPage(3);
    Click(screen.GetGuardButton(1));
    screen.Update();
    std::vector<GameCommand> posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(kontor->guards, 2);
    screen.Update();
    EXPECT_FALSE(screen.GetGuardButton(1).IsEnabled());
    EXPECT_TRUE(screen.GetGuardButton(0).IsEnabled());
    screen.Close();
}

TEST_F(BuildingScreensTest, TheOfficeClosesWhenItsKontorIsGone) {
    CKontorParchment screen;
    ASSERT_TRUE(screen.Load("./scripts/BuildingParchment.ini", 0));
    screen.Open();
    screen.ShowPage(1);
    screen.Update();
    EXPECT_TRUE(screen.IsOpen());
    g_World.towns[kTown].kontorChainHead = 0xFFFF;
    screen.Update();
    EXPECT_FALSE(screen.IsOpen());
}

const char* SafeName(const char* name) {
    return name ? name : "";
}

TEST_F(BuildingScreensTest, MovingHomeShowsTheDepartureFromTheClickOn) {
    CMerchant& m = g_World.merchants[0];
    m.homeTown = 0;
    m.companyValue = 2000000;
    m.cash = 265399;
    CKontorParchment screen;
    ASSERT_TRUE(screen.Load("./scripts/BuildingParchment.ini", 0));
    screen.Open();
    ryn_Set2dClippingMode(RYN_CLIP_NONE);
    screen.ShowPage(6);
    screen.Update();
    EXPECT_EQ(screen.GetMoveFee(), 265400);
    // One short of the fee: nothing is posted.
    Click(screen.GetConfirmButton());
    screen.Update();
    EXPECT_TRUE(Outgoing().empty());
    EXPECT_TRUE(screen.GetMoveClicked());
    EXPECT_EQ(screen.GetOldHomeTown(), 0xFF);
    EXPECT_TRUE(AnyTextHas(DrawnTexts(screen), "You do not have enough gold"));

    m.cash = 265400;
    screen.ShowPage(6);
    screen.Update();
    Click(screen.GetConfirmButton());
    screen.Update();
    EXPECT_EQ(screen.GetOldHomeTown(), 0);
    // While the move is on its way the page already tells of the departure, and after it too.
    for (bool executed : {false, true}) {
        if (executed) RunPosted();
        const std::vector<std::string> texts = DrawnTexts(screen);
        EXPECT_TRUE(AnyTextHas(texts, "The cart is creaking")) << executed;
        EXPECT_FALSE(AnyTextHas(texts, "enough gold")) << executed;
        EXPECT_FALSE(screen.GetConfirmButton().IsVisible());
    }
    EXPECT_EQ(m.homeTown, kTown);
    EXPECT_EQ(m.cash, 0);
    // Chosen again, the page says he lives here.
    screen.ShowPage(6);
    screen.Update();
    EXPECT_TRUE(AnyTextHas(DrawnTexts(screen), "is already your hometown."));
    screen.Close();
}

TEST_F(BuildingScreensTest, ThePersonalPageReadsTheUnderworldAndTheSpouse) {
    CMerchant& m = g_World.merchants[0];
    m.homeTown = kTown;
    CKontorParchment screen;
    ASSERT_TRUE(screen.Load("./scripts/BuildingParchment.ini", 0));
    screen.Open();
    ryn_Set2dClippingMode(RYN_CLIP_NONE);
    screen.ShowPage(5);
    struct Case {
        int32_t counter; // the deals raise it by 256 a step
        int16_t shown;
        const char* line;
    };
    for (const Case& c : {Case{-30 * 256, -20, "The underworld is avoiding you."},
                          Case{3 * 256 + 255, 3, "The underworld is avoiding you."},
                          Case{4 * 256, 4, "Your name is being mentioned by the underworld."},
                          Case{6 * 256, 6, "Your name is being mentioned by the underworld."},
                          Case{7 * 256, 7, "The underworld regards you as one of their own."},
                          Case{30 * 256, 20, "The underworld regards you as one of their own."}}) {
        m.standingAdjust = static_cast<int16_t>(c.counter);
        screen.Update();
        EXPECT_EQ(screen.GetUnderworld(), c.shown) << c.counter;
        EXPECT_TRUE(AnyTextHas(DrawnTexts(screen), c.line)) << c.counter;
    }
    // Unmarried: no spouse block.
    EXPECT_FALSE(AnyTextHas(DrawnTexts(screen), "of wife"));

    // Married as the wedding leaves him: a wife of 20 from town 2, face 3, respected.
    g_World.tick = 40 * 93440u;
    m.male = 1;
    m.spouseFirstName = 5;
    m.spouseTown = 2;
    m.familyNotBefore = static_cast<int32_t>(g_World.tick - 20 * 93440u - 256);
    m.lastChildTick = static_cast<int32_t>(g_World.tick);
    m.personByteC = 3;
    m.spouseBonus = 2;
    m.childCount = 2;
    screen.Update();
    const GameDate born = GetDateFromTick(static_cast<uint32_t>(m.familyNotBefore));
    char date[96];
    // The test world's towns have no names: the lines are read up to the name.
    std::snprintf(date, sizeof date, "on %i. %s %i in", born.day, MonthAbbreviation(born.month), born.year);
    const std::string wife = std::string(SafeName(g_NameLists.GetFirstName(5 | 0x80))) + ", Age 20";
    std::vector<std::string> texts = DrawnTexts(screen);
    for (const std::string& line :
         {std::string("Name of wife"), wife, std::string(date), std::string("Children"), std::string("2"),
          std::string("Your wife is respected by the citizens of"),
          std::string("and enjoys high respect among many councillors.")})
        EXPECT_TRUE(AnyTextHas(texts, line)) << line;
    // A husband, regard out of range read as the highest, no children.
    m.male = 0;
    m.spouseBonus = 9;
    m.childCount = 0;
    texts = DrawnTexts(screen);
    for (const char* line :
         {"Name of husband", "none", "Your husband is extremely respected by the citizens of",
          "and enjoys the highest respect among councillors."})
        EXPECT_TRUE(AnyTextHas(texts, line)) << line;
    screen.Close();
}

TEST_F(BuildingScreensTest, ABathVisitIsStampedOnceAndBribesGoThroughTheExecutor) {
    CBathHouseParchment bath;
    // Every game's start stamps a bath ten days ahead.
    std::vector<GameCommand> posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_BATH_HOUSE_VISIT));
    ASSERT_TRUE(bath.Load("./scripts/BuildingParchment.ini", 0));
    bath.Open();
    bath.ShowPage(0);
    bath.ShowPage(1);
    bath.ShowPage(2);
    bath.Close();
    posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(g_World.merchants[0].bathHouseValue, static_cast<int32_t>(g_World.tick));

    // A visit without a talk is stamped when the screen closes.
    bath.Open();
    bath.ShowPage(0);
    EXPECT_TRUE(Outgoing().empty());
    bath.Close();
    EXPECT_EQ(RunPosted().size(), 1u);

    // A bribe of at least the asking price binds the councillor; a smaller one costs standing.
    CTown& t = g_World.towns[kTown];
    t.boughtVotes[2] = 255;
    const int32_t lowest = t.GetLowestCouncillorVotePrice(0, 2);
    struct Case {
        int32_t offer;
        bool binds;
    };
    for (const Case& c : {Case{lowest - 1, false}, Case{lowest, true}, Case{lowest + 777, true}}) {
        t.boughtVotes[2] = 255;
        GameCommand cmd = MakeAcceptBribeCommand(2, 0, c.offer, kTown);
        const int32_t cash = g_World.merchants[0].cash;
        cmd.Execute();
        EXPECT_EQ(t.boughtVotes[2] == 0, c.binds) << c.offer;
        EXPECT_EQ(g_World.merchants[0].cash, c.binds ? cash - c.offer : cash) << c.offer;
    }
    // Never more than the merchant has.
    t.boughtVotes[2] = 255;
    g_World.merchants[0].cash = lowest - 1;
    GameCommand tooMuch = MakeAcceptBribeCommand(2, 0, lowest, kTown);
    tooMuch.Execute();
    EXPECT_EQ(t.boughtVotes[2], 255);
}

TEST_F(BuildingScreensTest, TheBribeControlsFollowCashAndAnswers) {
    CBathHouseParchment bath;
    ClearOutgoing();
    ASSERT_TRUE(bath.Load("./scripts/BuildingParchment.ini", 0));
    g_World.merchants[0].cash = 0;
    bath.Open();
    bath.ShowPage(1);
    bath.Update();
    EXPECT_EQ(bath.GetBribeBox().GetMax(), 0);
    EXPECT_FALSE(bath.GetBribeButton().IsEnabled());

    g_World.merchants[0].cash = 5000000;
    bath.Update();
    for (int i = 0; i < 1100; ++i) {
        bath.GetBribeBox().SetValue(
            std::min(bath.GetBribeBox().GetValue() + 1000, bath.GetBribeBox().GetMax()));
        bath.Update();
    }
    EXPECT_EQ(bath.GetBribeBox().GetValue(), 999999);

    // Too small an offer: refused, and the councillor will not talk again this visit.
    bath.GetBribeBox().SetValue(1);
    bath.Update();
    Click(bath.GetBribeButton());
    bath.Update();
    EXPECT_EQ(bath.GetAnswer(), 2);
    EXPECT_TRUE(bath.HasTalked(0));
    std::vector<GameCommand> posted = Outgoing();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().type, static_cast<uint32_t>(CMD_REFUSE_BRIBE));
    bath.ShowPage(1);
    bath.Update();
    EXPECT_FALSE(bath.AreBribeControlsShown());
    bath.Close();
}

TEST_F(BuildingScreensTest, QuestionsPostOnlyOnYes) {
    CSideMenu_Dwelling menu;
    g_pSideMenu_Dwelling = &menu;
    BuildingQuestion q;
    q.cell = AnchorCell{12, 34};
    q.owner = 0;
    q.town = kTown;
    // Without the shared text parchment nothing is asked and nothing posted.
    menu.AskDemolish(q);
    EXPECT_FALSE(menu.IsAsking());
    CSideMenu_Dwelling::OnQuestionAnswered(1);
    EXPECT_TRUE(Outgoing().empty());
    g_pSideMenu_Dwelling = nullptr;
}

} // namespace
