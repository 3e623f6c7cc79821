/*
 * Checks the town hall, its side menu and the dialogs of other town buildings. The first tests
 * call static rule functions on tables of inputs and expected results, with no world behind them.
 * The tests on the TownHallTest fixture build a small world in the shared globals, open a dialog,
 * feed it mouse input, and let Update act on it. What the player decides reaches the world as a
 * posted command, so these tests read the outgoing queue, and some run it and compare treasury,
 * cash or guards afterwards. Opening a dialog may itself post commands, so a test that counts them
 * empties the queue first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ScreenWorldSupport.h"
#include "../gamescreen/ParchmentTestSupport.h"
#include "buildings/ArsenalDialog.h"
#include "buildings/CelebrationDialog.h"
#include "buildings/ChapelDialog.h"
#include "buildings/HospitalDialog.h"
#include "buildings/InfoDialog.h"
#include "buildings/RivalKontorDialog.h"
#include "buildings/ScreenDrawing.h"
#include "buildings/WellDialog.h"
#include "gamescreen/DialogParchment.h"
#include "buildings/TownHallParchment.h"
#include "buildings/TownInfoDialog.h"
#include "commands/SessionTestSupport.h"
#include "commands/handlers/OfficeCommands.h"
#include "events/EventQueue.h"
#include "fleet/FleetManager.h"
#include "sidemenus/SideMenu_TownHall.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/LeagueAffairs.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TradeOffer.h"

namespace {

// Index into g_World.towns of the town the fixture tests play in. Town 2 serves as the other town,
// and index 40 as one that the dialogs and the menu must refuse.
constexpr uint8_t kTown = 1;

// Hidden view: the figure is cut down to whole hundreds, not rounded to the nearest. 12345 becomes
// 12300 and 99 becomes 0. With the view shown the exact number passes through.
TEST(TownInfoRulesTest, PopulationIsRoundedOnlyWithTheTownViewHidden) {
    struct Case {
        int32_t population;
        bool shown;
        int32_t expected;
    };
    for (const Case& c : {Case{12345, true, 12345}, Case{12345, false, 12300}, Case{70000, false, 70000},
                          Case{99, false, 0}, Case{70000, true, 70000}})
        EXPECT_EQ(CTownInfoDialog::ShownPopulation(c.population, c.shown), c.expected) << c.population;
}

// The limits are exclusive and depend on the good. Grain is in class 1 from 201 to 899 and in
// class 2 from 901, so 200 and exactly 900 give 0. Whale oil is in class 1 from 1 to 1000 and in
// class 2 from 1001. Spices and swords stay at 0 even at high rates.
TEST(TownInfoRulesTest, ProductionListsFollowTheBaseRate) {
    struct Case {
        uint8_t good;
        int32_t rate;
        int32_t expected;
    };
    const Case cases[] = {{GOOD_GRAIN, 200, 0},      {GOOD_GRAIN, 201, 1},   {GOOD_GRAIN, 899, 1},
                          {GOOD_GRAIN, 900, 0},      {GOOD_GRAIN, 901, 2},   {GOOD_SPICES, 2000, 0},
                          {GOOD_WHALE_OIL, 0, 0},    {GOOD_WHALE_OIL, 1, 1}, {GOOD_WHALE_OIL, 1000, 1},
                          {GOOD_WHALE_OIL, 1001, 2}, {GOOD_BRICKS, 950, 2},  {GOOD_SWORD, 5000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CTownInfoDialog::ProductionClass(c.good, c.rate), c.expected)
            << static_cast<int>(c.good) << " " << c.rate;
}

TEST(TownInfoRulesTest, StatusAndHideoutTexts) {
    // 0x60 carries both 0x40 and 0x20, and 0x20 alone means a trading station, so the 0x40 bit has
    // to win. 0x1 has none of the status bits and falls through to the settlement text.
    EXPECT_STREQ(CTownInfoDialog::StatusText(0x60), "\\f0_Hanseatic town");
    EXPECT_STREQ(CTownInfoDialog::StatusText(0x80), "\\f0_Hanseatic trading office");
    EXPECT_STREQ(CTownInfoDialog::StatusText(0x20), "\\f0_Hanseatic trading station");
    EXPECT_STREQ(CTownInfoDialog::StatusText(0x1), "\\f0_Hanseatic settlement");
    struct Case {
        int32_t towers, ships;
        const char* text;
    };
    // The wording changes with the pair, not with each number alone: a single tower is "A
    // watchtower" by itself but "One watchtower" beside ships, and a single ship is "a ship" after
    // one tower but "one ship" after several. No towers and no ships give an empty line.
    const Case cases[] = {{0, 0, ""},
                          {0, 1, "A ship is guarding the port."},
                          {0, 4, "4 ships are guarding the port."},
                          {1, 0, "A watchtower protects the port."},
                          {1, 1, "One watchtower and a ship protect the port."},
                          {1, 3, "One watchtower and 3 ships protect the port."},
                          {2, 0, "2 watchtowers protect the port."},
                          {2, 1, "2 watchtowers and one ship protect the port."},
                          {5, 6, "5 watchtowers and 6 ships protect the port."}};
    for (const Case& c : cases)
        EXPECT_EQ(CTownInfoDialog::PortLine(c.towers, c.ships), c.text) << c.towers << " " << c.ships;
}

TEST(InfoDialogRulesTest, MerchantWords) {
    EXPECT_STREQ(InfoRankAdjective(0), "inexperienced");
    EXPECT_STREQ(InfoRankAdjective(14), "dangerous");
    // The first argument selects the form of the title, the second the career stage. Stage 6
    // differs between forms 0 and 1, and stage 3 is lower case in form 1 but capitalised in form
    // 2.
    EXPECT_STREQ(InfoCareerTitle(0, 6), "Lady Mayoress");
    EXPECT_STREQ(InfoCareerTitle(1, 6), "Lord Mayor");
    EXPECT_STREQ(InfoCareerTitle(1, 3), "travelling merchant");
    EXPECT_STREQ(InfoCareerTitle(2, 3), "Travelling Merchant");
    EXPECT_STREQ(InfoCareerTitle(2, 5), "Korvadine");
    // 13 tiles of 32 pixels make 416, and a side piece of 20 on both sides brings the frame to
    // 456.
    EXPECT_EQ(CInfoDialog::FrameWidth(13, 32, 20), 456);
}

// A day is 256 ticks. Asking at day * 256 + 255, the last tick of the day, proves that the dish
// does not change before midnight. Forty days run past the 31 dishes, so day 31 must wrap round to
// dish 0.
TEST(TownHallRulesTest, DishOfTheDayStepsDailyAndDiffersByTown) {
    for (uint32_t day = 0; day < 40; ++day)
        EXPECT_EQ(CTownHallParchment::DishOfTheDay(0, day * 256 + 255), day % 31) << day;
    // Town 0 moves on by one dish a day, while town 3 starts at 4 and moves on by four, so towns
    // do not serve the same dish in step.
    EXPECT_EQ(CTownHallParchment::DishOfTheDay(3, 0), 4u);
    EXPECT_EQ(CTownHallParchment::DishOfTheDay(3, 256), 8u);
    EXPECT_STREQ(CTownHallParchment::DishTitle(30), "\\c\\f3_Fried noodles");
}

// Rows merge and negate the raw entries: 100 + 20 gives 120, 4000 - 900 gives 3100, and the
// expenses 50, 60, 70, 80 and 11 turn negative. The entry at index 4, here 7, shows up in no row.
TEST(TownHallRulesTest, CofferRowsAndStrips) {
    const int32_t c[11] = {100, 20, 300, 4000, 7, 50, 60, 70, 80, 900, 11};
    int32_t rows[kCofferRows];
    CTownHallParchment::CofferRows(c, rows);
    const int32_t expected[kCofferRows] = {120, 300, 3100, -50, -60, -70, -80, -11};
    for (int32_t i = 0; i < kCofferRows; ++i)
        EXPECT_EQ(rows[i], expected[i]) << i;
    struct Case {
        int32_t page;
        bool council, head;
        uint16_t strip;
    };
    // Page 2 is the one whose strip is tried with different flags: 168 with both set, 312 without
    // the council, 408 with neither. Page -1 has no strip, hence the height 0.
    for (const Case& s : {Case{0, true, false, 236}, Case{2, true, true, 168}, Case{2, false, true, 312},
                          Case{2, false, false, 408}, Case{5, false, false, 380}, Case{6, true, false, 160},
                          Case{-1, true, false, 0}})
        EXPECT_EQ(CTownHallParchment::StripHeight(s.page, s.council, s.head), s.strip) << s.page;
}

// Zero denominators are part of the contract: no inhabitants gives water index 0 however many
// wells there are, no roads gives a share of 0, and a plague rating for an empty town stays at 2
// even with three buildings and all roads improved.
TEST(DonatedBuildingRulesTest, WaterSupplyRoadsAndPlagueRating) {
    struct Water {
        int32_t wells, population, word;
    };
    for (const Water& w :
         {Water{0, 4000, 0}, Water{1, 4000, 0}, Water{3, 4000, 1}, Water{8, 4000, 3}, Water{5, 0, 0}})
        EXPECT_EQ(CDonatedBuildingDialog::WaterSupplyIndex(w.wells, w.population), w.word) << w.wells;
    EXPECT_EQ(CDonatedBuildingDialog::RoadShare(30, 40), 75);
    EXPECT_EQ(CDonatedBuildingDialog::RoadShare(40, 40), 100);
    EXPECT_EQ(CDonatedBuildingDialog::RoadShare(0, 0), 0);
    struct Plague {
        int32_t finished, population, improved, total, rating;
    };
    for (const Plague& p : {Plague{3, 10000, 30, 40, 5}, Plague{0, 10000, 0, 40, 2},
                            Plague{1, 10000, 20, 40, 3}, Plague{3, 0, 40, 40, 2}})
        EXPECT_EQ(CDonatedBuildingDialog::PlagueRating(p.finished, p.population, p.improved, p.total),
                  p.rating)
            << p.finished << " " << p.improved;
    EXPECT_STREQ(CDonatedBuildingDialog::QualityWord(3), "very good");
    // The arguments are hospitals, chapels, road share and the quality word. One hospital without
    // a chapel takes the singular sentence, zero is written as "0 hospitals", and both kinds
    // together use the "There are" form checked below.
    EXPECT_EQ(
        CDonatedBuildingDialog::PlagueText(1, 0, 75, "bad"),
        "\\f1_\nThis town has a hospital and 75% of the roads and paths are improved.\nThe plague prevention "
        "measures in this town are bad through provision of hospitals, chapels and road drainage ditches.");
    // rfind with position 0 can match at the very start only, so comparing it with 0 is a test for
    // the beginning of the text that ignores the rest.
    EXPECT_EQ(
        CDonatedBuildingDialog::PlagueText(0, 0, 10, "very bad").rfind("\\f1_\nThis town has 0 hospitals", 0),
        0u);
    EXPECT_EQ(CDonatedBuildingDialog::PlagueText(2, 3, 10, "bad")
                  .rfind("\\f1_\nThere are 2 hospitals and 3 chapels", 0),
              0u);
    EXPECT_EQ(CDonatedBuildingDialog::WellsText(1, "bad"),
              "\\f1_\nThere is one well in this town.\nThe water supply by wells in this town is bad.");
}

// The expected delays fit 10 days plus 2 for each unit of population % 11, at 256 ticks a day:
// 10009 % 11 is 10, so 30 days or 7680 ticks; 10000 % 11 is 1, so 12 days or 3072; 9900 leaves 0,
// so 10 days or 2560. The costs fit half the population plus 100, the half rounded down: 5004 +
// 100 = 5104.
TEST(CelebrationRulesTest, DelayAndCostFollowThePopulation) {
    struct Case {
        int32_t population;
        uint32_t delay;
        int32_t cost;
    };
    for (const Case& c :
         {Case{10009, 7680, 5104}, Case{10000, 3072, 5100}, Case{11 * 900, 2560, 5050}, Case{0, 2560, 100}})
        EXPECT_EQ(CCelebrationDialog::FeastDelay(c.population), c.delay) << c.population;
    for (const Case& c : {Case{10009, 7680, 5104}, Case{10000, 3072, 5100}, Case{0, 2560, 100}})
        EXPECT_EQ(FeastCost(c.population), c.cost) << c.population;
    // Cash equal to the cost is enough, and a negative balance is never enough.
    EXPECT_FALSE(CCelebrationDialog::CanAfford(-5, 100));
    EXPECT_TRUE(CCelebrationDialog::CanAfford(100, 100));
}

// FormCheck returns the number of the message that explains a refusal, or 255 when a unit may be
// formed. Too few weapons is 0, too few beggars 1, and the council's limit reached 2.
TEST(ArsenalRulesTest, CostsAndFormingChecks) {
    EXPECT_EQ(CArsenalDialog::WeeklyCost(0, 2, 1), 693);
    EXPECT_EQ(CArsenalDialog::WeeklyCost(3, 1, 0), 46 * 7);
    struct Case {
        int32_t weapons, beggars;
        bool council;
        int32_t units, authorised;
        uint8_t message;
    };
    // Where several conditions fail, the weapons message gives way: 49 weapons with 19 beggars
    // gives 1, and 49 weapons at the full limit gives 2. Fifty weapons suffice. Without a council
    // the limit is not applied, so 10 units against 0 authorised still pass.
    const Case cases[] = {{49, 30, true, 0, 10, 0},   {49, 19, true, 0, 10, 1},    {50, 19, false, 0, 0, 1},
                          {50, 30, true, 10, 10, 2},  {50, 30, false, 10, 0, 255}, {49, 30, true, 10, 10, 2},
                          {500, 30, true, 3, 10, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(CArsenalDialog::FormCheck(c.weapons, c.beggars, c.council, c.units, c.authorised),
                  c.message)
            << c.weapons << " " << c.beggars << " " << c.units;
}

TEST(RivalKontorRulesTest, SizesAndWholeUnits) {
    struct Case {
        int32_t traders, rows;
    };
    // The list has a floor and a ceiling: with 32 pixel tiles an empty one still takes 7 rows, and
    // from 10 traders on it stays at 14, where longer lists have to scroll.
    for (const Case& c : {Case{0, 7}, Case{9, 11}, Case{10, 14}, Case{30, 14}})
        EXPECT_EQ(CRivalKontorDialog::ListRows(c.traders, 32), c.rows) << c.traders;
    uint8_t load = GOOD_GRAIN, barrel = GOOD_GRAIN;
    // Picks one good of either kind by asking IsBarrelGood, so the test does not depend on which
    // goods are measured in barrels. The last match of each kind wins, and the two asserts below
    // fail if a kind was not found.
    for (uint8_t g = 0; g < 20; ++g)
        (IsBarrelGood(g) ? barrel : load) = g;
    ASSERT_TRUE(IsBarrelGood(barrel));
    ASSERT_FALSE(IsBarrelGood(load));
    // Remainders are dropped: 4500 holds two whole loads. A barrel is 200 units, since 199 gives 0
    // and 400 gives 2. A negative stock counts as nothing.
    EXPECT_EQ(CRivalKontorDialog::WholeUnits(load, 4500), 2);
    EXPECT_EQ(CRivalKontorDialog::WholeUnits(barrel, 199), 0);
    EXPECT_EQ(CRivalKontorDialog::WholeUnits(barrel, 400), 2);
    EXPECT_EQ(CRivalKontorDialog::WholeUnits(barrel, -5), 0);
}

// Fixture with the world the dialogs need: merchant 0 is the local player with 100000 in cash, and
// merchant 1 is a second human player. The state lives in globals, so whatever a test changes
// there has to be undone in TearDown.
class TownHallTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // rest would run on a half built fixture.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SetUpScreenWorld(false));
        g_World.towns[kTown].flags |= TOWN_HANSEATIC;
        // The order matters: merchants are numbered as they are added, and the tests rely on 0
        // being the local player and 1 the other one.
        g_World.AddMerchant(0, 0, 0, 0);
        g_World.AddMerchant(1, 0, 0, 0);
        g_Session.localMerchantIndex = 0;
        g_World.merchants[0].cash = 100000;
        view.SetMap(TownMapFile{}, kTown);
        // Drops what the setup may have posted, so that a test counts its own commands only.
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
    // A ship of the local player idle in the town with `units` of one good, chained before `after`.
    static uint16_t PortShip(uint16_t after, int32_t good, int32_t units, bool route) {
        // CreateShip fills in this index, which is what the caller gets back. The caller has to
        // store it in the merchant's firstShip, or pass it on as `after`, because the helper links
        // only the ship's own end of the chain.
        uint16_t i = SHIP_NONE;
        CShip* s = g_FleetManager.CreateShip(i, kTown, SHIPKIND_IN_PORT);
        // EXPECT instead of ASSERT, because gtest's ASSERT macros can be used only in functions
        // returning void. The return on the next line does the stopping.
        EXPECT_NE(s, nullptr);
        if (!s) return SHIP_NONE;
        s->owner = 0;
        s->currentTown = kTown;
        s->state = SHIP_IDLE;
        s->cargo[good] = units;
        s->routeFlags = route ? SHIPROUTE_ACTIVE : 0;
        s->nextOfOwner = after;
        return i;
    }
};

TEST_F(TownHallTest, TheCoffersAreTheLordMayorsAndStayShutUnderSiege) {
    CTown& t = g_World.towns[kTown];
    t.lordMayor = 1;
    EXPECT_FALSE(CSideMenu_TownHall::CoffersEnabled(kTown, 0));
    EXPECT_TRUE(CSideMenu_TownHall::CoffersEnabled(kTown, 1));
    t.lordMayor = 0;
    EXPECT_TRUE(CSideMenu_TownHall::CoffersEnabled(kTown, 0));
    EXPECT_FALSE(CSideMenu_TownHall::CoffersEnabled(40, 0));

    CTownHallParchment hall;
    ASSERT_TRUE(hall.Load("./scripts/BuildingParchment.ini", 0));
    hall.Open();
    // Opening the hall posts commands of its own, so the queue is emptied here. Otherwise the
    // donation below would not be the single posted command.
    ClearOutgoing();
    hall.ShowPage(6);
    hall.Update();
    ASSERT_TRUE(hall.GetCoffersButton(0).IsVisible());
    ASSERT_TRUE(hall.GetCoffersButton(0).IsEnabled());

    // Donate: the amount steps by 10000 up to the cash; OK posts the payment.
    Click(hall.GetCoffersButton(0));
    hall.Update();
    EXPECT_EQ(hall.GetSubMode(), kCoffersDonate);
    Click(hall.GetAmountStep(1));
    hall.Update();
    EXPECT_EQ(hall.GetAmountBox().GetValue(), kCofferStep);
    const int32_t treasury = t.treasury;
    Click(hall.GetOk());
    hall.Update();
    // RunPosted executes the queued commands and hands them back. Treasury and cash move here, not
    // when OK is pressed.
    std::vector<GameCommand> posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(t.treasury, treasury + kCofferStep);
    EXPECT_EQ(g_World.merchants[0].cash, 100000 - kCofferStep);
    EXPECT_EQ(hall.GetSubMode(), kCoffersThisMonth);

    // Under siege "Take gold" is disabled and the executor refuses a take sent anyway.
    t.flags |= TOWN_BESIEGED;
    hall.Update();
    EXPECT_FALSE(hall.GetCoffersButton(1).IsEnabled());
    // Executes a command directly, past the disabled button, to prove that the executor applies
    // the siege rule itself. The same command goes through once the flag is cleared and leaves the
    // treasury at its old value + 10000 - 5000.
    GameCommand take = MakeTownTreasuryCommand(0, kTown, false, 5000);
    take.Execute();
    EXPECT_EQ(t.treasury, treasury + kCofferStep);
    t.flags &= ~TOWN_BESIEGED;
    GameCommand take2 = MakeTownTreasuryCommand(0, kTown, false, 5000);
    take2.Execute();
    EXPECT_EQ(t.treasury, treasury + kCofferStep - 5000);
    hall.Close();
    EXPECT_EQ(hall.GetPage(), kNoPage);
}

TEST_F(TownHallTest, OpeningRefreshesTheLeagueTasksAndEveryPageDraws) {
    CTownHallParchment hall;
    ASSERT_TRUE(hall.Load("./scripts/BuildingParchment.ini", 0));
    hall.Open();
    // The refresh starts with closing the stale tasks.
    ASSERT_FALSE(Outgoing().empty());
    RunPosted();
    // An Alderman election ahead: the Hanseatic page names its candidates.
    g_EventQueue.Clear();
    ASSERT_NE(g_EventQueue.Schedule(g_World.tick + 2560, EREIGNIS_AELDERMANNWAHL), nullptr);
    // Starts at -1, the page without a strip, so that the hall is also updated and drawn with no
    // page text. The close button has to be visible on all of them.
    for (int32_t page = -1; page < kTownHallPages; ++page) {
        hall.ShowPage(page);
        EXPECT_EQ(hall.GetPage(), page);
        hall.Update();
        hall.Draw(0);
        EXPECT_TRUE(hall.GetCloseButton().IsVisible()) << page;
    }
    // Another visit adds no second set of tasks.
    hall.Close();
    hall.Open();
    RunPosted();
    hall.Close();
    g_EventQueue.Clear();
}

// Yes and No behave as a pair in which exactly one is checked. The merchant starts as no
// candidate, so No is checked when the page appears.
TEST_F(TownHallTest, CandidatureChangesArePostedOncePerChange) {
    g_World.merchants[0].homeTown = kTown;
    g_World.merchants[0].electionCandidate = 0;
    CTownHallParchment hall;
    ASSERT_TRUE(hall.Load("./scripts/BuildingParchment.ini", 0));
    hall.Open();
    ClearOutgoing();
    hall.ShowPage(2);
    hall.Update();
    ASSERT_TRUE(hall.GetYes().IsVisible());
    EXPECT_TRUE(hall.GetNo().IsChecked());
    hall.GetYes().SetChecked(true);
    hall.Update();
    // The second Update must not post again. The command is not executed in this test, so
    // electionCandidate is still 0 at this point and the page cannot rely on the world alone to
    // know that the change has been sent.
    hall.Update();
    std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].params[1], 1u);
    EXPECT_FALSE(hall.GetNo().IsChecked());
    // Unchecking the only checked one checks it again and posts nothing.
    ClearOutgoing();
    hall.GetYes().SetChecked(false);
    hall.Update();
    EXPECT_TRUE(hall.GetYes().IsChecked());
    EXPECT_TRUE(Outgoing().empty());
    hall.Close();
}

TEST_F(TownHallTest, TheTownInfoDialogOpensOnceCentredWithItsCloseButtonInTheCorner) {
    CTownInfoDialog dialog;
    ASSERT_TRUE(dialog.Load("./scripts/BuildingParchment.ini", 0));
    EXPECT_FALSE(dialog.IsVisible());
    g_World.towns[kTown].population = 12345;
    // An unknown town leaves the dialog closed, and the refusal does not block the valid opening
    // that follows.
    dialog.OpenTown(40, false);
    EXPECT_FALSE(dialog.IsVisible());
    dialog.OpenTown(kTown, false);
    ASSERT_TRUE(dialog.IsVisible());
    const int32_t tile = g_DialogStyle.tileSize;
    // With a tile size of 0 the height comparisons below would hold for an empty dialog too.
    ASSERT_GT(tile, 0);
    EXPECT_EQ(dialog.GetHeight(), kTownInfoRows * tile);
    EXPECT_EQ(dialog.GetWidth(), CInfoDialog::FrameWidth(13, tile, dialog.SidePieceWidth()));
    // The dialog is centred in an area of 800 by 600 whose corner is at (10, 20). A frame 456
    // wide, for example, would start at 10 + 344 / 2 = 182.
    EXPECT_EQ(dialog.GetX(), 10 + (800 - dialog.GetWidth()) / 2);
    EXPECT_EQ(dialog.GetY(), 20 + (600 - dialog.GetHeight()) / 2);
    EXPECT_EQ(dialog.GetCloseButton().GetX(), dialog.GetX() + dialog.GetWidth() - 60);
    EXPECT_EQ(dialog.GetCloseButton().GetY(), dialog.GetY() + dialog.GetHeight() - 60);
    // A second opening for another town is refused.
    dialog.OpenTown(2, false);
    EXPECT_EQ(dialog.GetSubject(), kTown);
    // With the town view visible, the watched number is the exact population. ShownPopulation
    // rounds it once the view is hidden.
    view.SetVisible(true);
    dialog.Update();
    EXPECT_EQ(dialog.GetWatched(), 12345);
    // Hiding the view closes what was open over it; opened over the chart the figure is rounded.
    view.SetVisible(false);
    EXPECT_FALSE(dialog.IsOpen());
    dialog.OpenTown(kTown, false);
    dialog.Update();
    EXPECT_EQ(dialog.GetWatched(), 12300);
    dialog.Draw(0);
    // The close button hides it in the same frame; it opens again at once.
    Click(dialog.GetCloseButton());
    dialog.Update();
    EXPECT_FALSE(dialog.IsVisible());
    // The dialog is closed now, so town 2, refused above while it was open, is accepted. The
    // second argument selects the hideout view, which has a height of its own.
    dialog.OpenTown(2, true);
    EXPECT_TRUE(dialog.IsVisible());
    EXPECT_TRUE(dialog.IsHideoutView());
    EXPECT_EQ(dialog.GetHeight(), kHideoutRows * tile);
    dialog.Draw(0);
    dialog.Close();
}

TEST_F(TownHallTest, DonatedBuildingsNameTheirDonorOrNobody) {
    CTown& t = g_World.towns[kTown];
    // A chapel still being built, donated by merchant 1, and a finished hospital of nobody.
    t.buildings.assign(2, BuildingEntry{});
    // The first two values are the cell, the third the donor and the fourth the kind of building.
    // Entry 0 hangs in the construction queue and entry 1 in the list of finished buildings, so
    // the dialog has to search both to find a donor.
    t.buildings[0] = BuildingEntry{5, 6, 1, 44, 0xFFFF, 0, 0};
    t.buildings[1] = BuildingEntry{9, 9, 200, 41, 0xFFFF, 0, 0};
    t.constructionQueueHead = 0;
    t.townBuildingsHead = 1;
    CChapelDialog chapel;
    chapel.SetAnchor(new int32_t[2]{5, 6});
    chapel.Open();
    ASSERT_TRUE(chapel.IsVisible());
    EXPECT_EQ(chapel.GetDonor(), 1);
    EXPECT_NE(chapel.DonorLine().find("This chapel has been donated by the"), std::string::npos);
    chapel.Update();
    chapel.Draw(0);
    // A second click on another building changes nothing.
    chapel.SetAnchor(new int32_t[2]{9, 9});
    chapel.Open();
    EXPECT_EQ(chapel.GetDonor(), 1);
    chapel.Close();
    chapel.SetAnchor(new int32_t[2]{9, 9});
    chapel.Open();
    // The chapel dialog also reads the donor of entry 1, although that entry is a different kind
    // of building, so the cell alone decides. 200 is no merchant of this world, and the donor line
    // is then empty.
    EXPECT_EQ(chapel.GetDonor(), 200);
    EXPECT_EQ(chapel.DonorLine(), "");
    chapel.Draw(0);
    chapel.Close();
    // No entry at the cell: the hospital and the chapel name the local player.
    CHospitalDialog hospital;
    // The casts to the common base are needed because a braced list in a range loop must have one
    // element type.
    for (CDonatedBuildingDialog* d :
         {static_cast<CDonatedBuildingDialog*>(&chapel), static_cast<CDonatedBuildingDialog*>(&hospital)}) {
        d->SetAnchor(new int32_t[2]{30, 31});
        d->Open();
        EXPECT_EQ(d->GetDonor(), g_Session.localMerchantIndex);
        d->Close();
    }
    // A well's donor out of range is the local player.
    CWellDialog well;
    // 77 lies beyond the two merchants of the fixture, so the dialog falls back to merchant 0, the
    // local player.
    well.SetAnchor(new int32_t[2]{77, 0});
    well.Open();
    EXPECT_EQ(well.GetDonor(), 0);
    EXPECT_EQ(well.GetWidth(), CInfoDialog::FrameWidth(13, g_DialogStyle.tileSize, well.SidePieceWidth()));
    EXPECT_EQ(well.GetHeight(), kDonatedRows * g_DialogStyle.tileSize);
    well.Draw(0);
    well.Close();
}

// The announce button depends on three things, which the test changes one by one: an office in the
// town, enough cash, and no feast already scheduled. Update works out the button anew after every
// change.
TEST_F(TownHallTest, AFeastIsAnnouncedOnceThroughTheExecutor) {
    CTown& t = g_World.towns[kTown];
    t.population = 10000;
    CCelebrationDialog feast;
    feast.SetAnchor(new int32_t[2]{1, 1});
    feast.Open();
    ASSERT_TRUE(feast.IsVisible());
    feast.Update();
    // Without a trading office nothing can be announced.
    EXPECT_FALSE(feast.GetAnnounce().IsEnabled());
    EXPECT_NE(feast.BodyText().find("you must have a trading office"), std::string::npos);
    CKontor* k = g_World.GetOrCreateKontor(0, kTown, true);
    ASSERT_NE(k, nullptr);
    // A merchant in debt cannot host.
    g_World.merchants[0].cash = -1;
    feast.Update();
    EXPECT_FALSE(feast.GetAnnounce().IsEnabled());
    g_World.merchants[0].cash = 100000;
    feast.Update();
    ASSERT_TRUE(feast.GetAnnounce().IsEnabled());
    // A population of 10000 gives the delay of 3072 ticks and the cost of 10000 / 2 + 100 = 5100
    // from the rule test above.
    EXPECT_EQ(feast.GetFeastDate(), g_World.tick + 3072u);
    EXPECT_EQ(feast.GetCost(), 5100);
    Click(feast.GetAnnounce());
    feast.Update();
    ASSERT_EQ(RunPosted().size(), 1u);
    EXPECT_EQ(g_World.merchants[0].cash, 100000 - 5100);
    feast.Update();
    // The feast is known only after the command has run, and the Update after that switches the
    // button off, which is what keeps a second one from being announced.
    EXPECT_TRUE(feast.IsFeastScheduled());
    EXPECT_FALSE(feast.GetAnnounce().IsEnabled());
    EXPECT_EQ(feast.BodyText().rfind("\\f1_Rejoice!", 0), 0u);
    feast.Draw(0);
    feast.Close();
    EXPECT_FALSE(feast.IsVisible());
}

// Who is Lord Mayor is read again in Update, so the same open dialog turns from the note into the
// mayor's view when the office changes hands.
TEST_F(TownHallTest, TheLordMayorFormsAGuardUnitInTheArsenal) {
    CTown& t = g_World.towns[kTown];
    t.lordMayor = 1;
    CArsenalDialog arsenal;
    ASSERT_TRUE(arsenal.Load("./scripts/BuildingParchment.ini", 0));
    arsenal.Open();
    ASSERT_TRUE(arsenal.IsVisible());
    EXPECT_EQ(arsenal.GetHeight(), 13 * g_DialogStyle.tileSize);
    arsenal.Update();
    // Anybody else sees only the note.
    EXPECT_FALSE(arsenal.IsMayorView());
    EXPECT_FALSE(arsenal.GetForm().IsVisible());
    arsenal.Draw(0);
    t.lordMayor = 0;
    arsenal.Update();
    ASSERT_TRUE(arsenal.IsMayorView());
    EXPECT_FALSE(arsenal.GetForm().IsEnabled());
    // A click on the first row selects the town watch; none on duty: only Form unit.
    arsenal.OnMouseEvent(POINT{arsenal.GetX() + 30, arsenal.GetY() + 125}, kMouseLeftUp);
    EXPECT_EQ(arsenal.GetSelected(), 0);
    arsenal.Update();
    // A selected row is enough to enable Form unit. Weapons, beggars and the limit are checked
    // only when it is clicked, and a refusal shows up as a message.
    EXPECT_TRUE(arsenal.GetForm().IsEnabled());
    EXPECT_FALSE(arsenal.GetDismiss().IsEnabled());
    t.classes[CLASS_BEGGARS] = 40;
    t.guardLimit = 20;
    CKontor* k = g_World.GetOrCreateKontor(0, kTown, true);
    ASSERT_NE(k, nullptr);
    // One sword short of the 50 a unit needs, while 40 beggars and a limit of 20 are sufficient.
    // Message 0 is therefore the refusal for weapons and not a sign of success, and nothing is
    // posted.
    k->goods.stock[GOOD_SWORD] = 49;
    Click(arsenal.GetForm());
    arsenal.Update();
    EXPECT_EQ(arsenal.GetMessage(), 0);
    EXPECT_TRUE(Outgoing().empty());
    k->goods.stock[GOOD_SWORD] = 60;
    Click(arsenal.GetForm());
    arsenal.Update();
    const std::vector<GameCommand> posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_FORM_GUARD));
    // The new unit may be counted as formed or already as on duty, so the test takes the sum of
    // both.
    EXPECT_EQ(t.formedGuardUnits[0] + t.guardUnits[0], 1);
    arsenal.Draw(0);
    // A release outside the rows clears the selection.
    arsenal.OnMouseEvent(POINT{arsenal.GetX() + 5, arsenal.GetY() + 5}, kMouseLeftUp);
    arsenal.Update();
    EXPECT_FALSE(arsenal.GetForm().IsEnabled());
    arsenal.Close();
    // The button may keep its own visible flag after closing. It counts as gone as long as the
    // dialog around it is hidden.
    EXPECT_FALSE(arsenal.GetForm().IsVisible() && arsenal.IsVisible());
}

TEST_F(TownHallTest, AGoldOfferGoesToAHumanTraderOnly) {
    // Merchant 1 keeps an office in the town; merchant 2 is a computer trader there.
    ASSERT_NE(g_World.GetOrCreateKontor(1, kTown, true), nullptr);
    // The 1 in the second argument makes this a computer trader. The fixture's merchants are added
    // with 0 there.
    const uint16_t ai = g_World.AddMerchant(0, 1, 0, 0);
    ASSERT_NE(g_World.GetOrCreateKontor(ai, kTown, true), nullptr);
    CRivalKontorDialog rival;
    ASSERT_TRUE(rival.Load("./scripts/BuildingParchment.ini", 0));
    rival.Open();
    ASSERT_TRUE(rival.IsVisible());
    ASSERT_EQ(rival.GetTraders().size(), 2u);
    EXPECT_EQ(rival.GetHeight(),
              CRivalKontorDialog::ListRows(2, g_DialogStyle.tileSize) * g_DialogStyle.tileSize);
    rival.Draw(0);
    int32_t aiRow = -1, humanRow = -1;
    // The order of the traders is not assumed: the rows are found by merchant index.
    for (int32_t i = 0; i < 2; ++i)
        (rival.GetTraders()[static_cast<size_t>(i)].merchant == ai ? aiRow : humanRow) = i;
    const auto press = [&](int32_t row) {
        // The rows start 100 pixels below the top of the dialog and are 16 high. The extra 4 puts
        // the click inside the row instead of on its edge.
        rival.OnMouseEvent(POINT{rival.GetX() + 100, rival.GetY() + 100 + 16 * row + 4}, kMouseLeftDown);
    };
    // A computer trader's row cannot be selected, so the selection stays at -1 and Send remains
    // disabled.
    press(aiRow);
    EXPECT_EQ(rival.GetSelected(), -1);
    EXPECT_FALSE(rival.GetSend().IsEnabled());
    press(humanRow);
    EXPECT_EQ(rival.GetSelected(), humanRow);
    ASSERT_TRUE(rival.GetSend().IsEnabled());
    Click(rival.GetSend());
    rival.Update();
    ASSERT_EQ(rival.GetPage(), 1);
    EXPECT_EQ(rival.GetHeight(), 10 * g_DialogStyle.tileSize);
    rival.Update();
    EXPECT_FALSE(rival.GetSend().IsEnabled());
    // The item button opens the choice list, gold first; nothing can be sent while it is open.
    Click(rival.GetItem());
    rival.Update();
    ASSERT_TRUE(rival.GetChoiceList().IsListOpen());
    EXPECT_EQ(rival.GetChoiceList().kind, CHOICE_OFFER);
    EXPECT_EQ(rival.GetChoiceList().GetRowText(0), "Gold");
    EXPECT_FALSE(rival.GetItem().IsEnabled());
    rival.Update();
    EXPECT_FALSE(rival.GetSend().IsEnabled());
    rival.GetChoiceList().ClickRow(0);
    rival.Update();
    EXPECT_EQ(rival.GetChosenKind(), RIVAL_OFFER_GOLD);
    EXPECT_TRUE(rival.GetItem().IsEnabled());
    EXPECT_TRUE(rival.GetOffered().IsVisible());
    // Gold with a value of 0 is nothing to send; 1 is.
    EXPECT_FALSE(rival.GetSend().IsEnabled());
    rival.GetOffered().SetValue(1);
    rival.GetRequested().SetValue(500);
    rival.Update();
    ASSERT_TRUE(rival.GetSend().IsEnabled());
    rival.Draw(0);
    Click(rival.GetSend());
    rival.Update();
    EXPECT_FALSE(rival.IsVisible());
    const std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_TRADE_OFFER));
    // The offer is packed into one command: params[1] is the sum asked for, byte 15 the kind of
    // offer, and params[3] the amount of gold offered.
    EXPECT_EQ(posted[0].params[1], 500u);
    EXPECT_EQ(posted[0].GetByte(15), OFFER_MONEY);
    EXPECT_EQ(posted[0].params[3], 1u);
    ClearOutgoing();
}

// More traders than the list shows: the bar scrolls and the rows under the mouse follow it.
TEST_F(TownHallTest, ALongTradersListScrollsToItsLastRow) {
    struct Case {
        int32_t others;
        bool bar;
    };
    for (const Case& c : {Case{10, false}, Case{22, true}}) {
        for (int32_t i = 0; i < c.others; ++i) {
            // Merchant 1 already exists in the fixture, so the first round uses him and the others
            // are added. This makes the number of traders exactly c.others.
            const uint16_t m = i == 0 ? 1 : g_World.AddMerchant(2, 0, 0, 0);
            ASSERT_NE(g_World.GetOrCreateKontor(m, kTown, true), nullptr);
        }
        CRivalKontorDialog rival;
        ASSERT_TRUE(rival.Load("./scripts/BuildingParchment.ini", 0));
        rival.Open();
        ASSERT_EQ(static_cast<int32_t>(rival.GetTraders().size()), c.others);
        // Both cases reach the ceiling of 14 tiles. Ten traders still fit without a scrollbar, and
        // 22 do not.
        EXPECT_EQ(rival.GetHeight(), 14 * g_DialogStyle.tileSize);
        CQ9Scrollbar& bar = rival.GetTraderList().GetScrollbar();
        EXPECT_EQ(bar.IsVisible(), c.bar) << c.others;
        if (c.bar) {
            // The content length is past the last useful position, so the bar has to stop at the
            // end. With 15 visible rows and 22 traders the first row is then 22 - 15 = 7.
            bar.SetPosition(bar.GetContent());
            rival.Update();
            const int32_t first = rival.GetTraderList().GetFirstRow();
            EXPECT_EQ(first, c.others - 15);
            rival.Draw(0);
            // The top row now is the first visible trader; the last one sits 14 rows below.
            rival.OnMouseEvent(POINT{rival.GetX() + 100, rival.GetY() + 100 + 16 * 14 + 4}, kMouseLeftDown);
            // The click lands 14 rows below the top one, so the row under the mouse is 7 + 14 =
            // 21, the last of 22. A hit test that ignored scrolling would give 14.
            EXPECT_EQ(rival.GetHoverRow(), c.others - 1);
            EXPECT_EQ(rival.GetSelected(), c.others - 1);
        }
        rival.Close();
        EXPECT_FALSE(bar.IsVisible() && hub.FindChild(&bar) >= 0);
        // Clears the offices and added merchants of this round. Towns and both merchants have to
        // be created again, in the same order, since the next round expects merchants 0 and 1 to
        // exist.
        g_World.Reset(1320u * 93440u);
        ASSERT_TRUE(g_World.CreateTowns(3));
        g_World.AddMerchant(0, 0, 0, 0);
        g_World.AddMerchant(1, 0, 0, 0);
    }
}

// Without an office in the town the player still offers what his ships there carry; a ship
// on an automatic route keeps its cargo to itself.
TEST_F(TownHallTest, AnOfferHoldsTheGoodsOfTheShipsInPort) {
    ASSERT_NE(g_World.GetOrCreateKontor(1, kTown, true), nullptr);
    // With false as the last argument the call only looks the office up, which confirms that the
    // player has none here.
    ASSERT_EQ(g_World.GetOrCreateKontor(0, kTown, false), nullptr);
    g_World.merchants[0].cash = 0;
    const uint16_t routed = PortShip(SHIP_NONE, GOOD_GRAIN, 6000, true);
    // The routed ship is created first because its index is needed as the next link. The player's
    // chain is therefore the timber ship, then the routed one.
    g_World.merchants[0].firstShip = PortShip(routed, GOOD_TIMBER, 4500, false);
    CRivalKontorDialog rival;
    ASSERT_TRUE(rival.Load("./scripts/BuildingParchment.ini", 0));
    rival.Open();
    ASSERT_EQ(rival.GetTraders().size(), 1u);
    rival.OnMouseEvent(POINT{rival.GetX() + 100, rival.GetY() + 104}, kMouseLeftDown);
    ASSERT_TRUE(rival.GetSend().IsEnabled());
    Click(rival.GetSend());
    rival.Update();
    ASSERT_EQ(rival.GetPage(), 1);
    rival.Update();
    Click(rival.GetItem());
    rival.Update();
    ASSERT_TRUE(rival.GetChoiceList().IsListOpen());
    // No gold to offer, the timber of the ship in port, not the routed ship's grain; the ship in
    // port itself, not the routed one.
    EXPECT_EQ(rival.GetGoldEntries(), 0);
    EXPECT_EQ(rival.GetGoods(), (std::vector<uint8_t>{GOOD_TIMBER}));
    EXPECT_EQ(rival.GetShips(), (std::vector<uint16_t>{g_World.merchants[0].firstShip}));
    EXPECT_EQ(rival.GetChoiceList().GetRowText(0).rfind(GoodName(GOOD_TIMBER), 0), 0u);
    // Goods, a spacer, the ship.
    rival.GetChoiceList().ClickRow(2);
    rival.Update();
    ASSERT_EQ(rival.GetChosenKind(), RIVAL_OFFER_SHIP);
    EXPECT_FALSE(rival.GetOffered().IsVisible());
    EXPECT_TRUE(rival.GetSend().IsEnabled());
    Click(rival.GetSend());
    rival.Update();
    EXPECT_FALSE(rival.IsVisible());
    std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].GetByte(15), OFFER_SHIP);
    EXPECT_EQ(posted[0].params[3], g_World.merchants[0].firstShip);
    ClearOutgoing();
    // The merchant must not keep the index of a ship that the reset on the next line removes.
    g_World.merchants[0].firstShip = SHIP_NONE;
    g_FleetManager.Reset();
}

// The timber is offered; a ship that leaves before the letter goes out is sent as nothing; a
// list closed without a choice sends nothing at all.
TEST_F(TownHallTest, AnOfferFollowsWhatIsStillThereWhenItIsSent) {
    ASSERT_NE(g_World.GetOrCreateKontor(1, kTown, true), nullptr);
    g_World.merchants[0].cash = 0;
    const uint16_t index = PortShip(SHIP_NONE, GOOD_TIMBER, 4500, false);
    CShip* s = g_FleetManager.GetShip(index);
    ASSERT_NE(s, nullptr);
    g_World.merchants[0].firstShip = index;
    CDialogParchment hint;
    ASSERT_TRUE(hint.Load("./scripts/parchment.ini", 0));
    // The dialogs reach the hint through this global pointer. It points to a local object and is
    // therefore set back to null at the end of the test.
    g_pDialogParchment = &hint;
    enum Step { GOOD, SHIP_GONE, NO_CHOICE };
    for (Step step : {GOOD, SHIP_GONE, NO_CHOICE}) {
        // The SHIP_GONE round moves the ship to town 2, so every round first puts it back into
        // port.
        s->currentTown = kTown;
        CRivalKontorDialog rival;
        ASSERT_TRUE(rival.Load("./scripts/BuildingParchment.ini", 0));
        rival.Open();
        rival.OnMouseEvent(POINT{rival.GetX() + 100, rival.GetY() + 104}, kMouseLeftDown);
        Click(rival.GetSend());
        rival.Update();
        ASSERT_EQ(rival.GetPage(), 1);
        Click(rival.GetItem());
        rival.Update();
        rival.GetChoiceList().ClickRow(step == GOOD ? 0 : 2);
        rival.Update();
        if (step == GOOD) {
            ASSERT_EQ(rival.GetChosenKind(), RIVAL_OFFER_GOOD);
            // 4500 units of a load good are two whole loads at most.
            rival.GetOffered().SetValue(5);
            rival.Update();
            EXPECT_EQ(rival.GetOffered().GetValue(), 2);
        }
        // The ship leaves after the last Update and before the click on Send, so the dialog has to
        // check again at the moment of sending. The command still has the kind OFFER_SHIP, but
        // params[3] is 0.
        if (step == SHIP_GONE) s->currentTown = 2;
        if (step == NO_CHOICE) {
            Click(rival.GetItem());
            rival.Update();
            rival.GetChoiceList().Close();
            rival.Update();
            // The ship chosen before still shows, but the letter goes out empty.
            EXPECT_TRUE(rival.GetSend().IsEnabled());
        }
        Click(rival.GetSend());
        rival.Update();
        EXPECT_FALSE(rival.IsVisible());
        // A copy is taken before the queue is cleared, so the checks below still see the command.
        const std::vector<GameCommand> posted = Outgoing();
        ClearOutgoing();
        if (step == NO_CHOICE) {
            EXPECT_TRUE(posted.empty());
            continue;
        }
        ASSERT_EQ(posted.size(), 1u) << step;
        if (step == GOOD) {
            EXPECT_EQ(posted[0].GetByte(15), OFFER_GOODS);
            // The low 16 bits hold the good and the high 16 bits the number of whole units, here
            // the 2 to which the entered 5 was cut.
            EXPECT_EQ(posted[0].params[3], GOOD_TIMBER | (2u << 16));
            // No office of his own here: the hint to leave the ship in port.
            EXPECT_TRUE(hint.IsShowing());
            hint.Close();
        } else {
            EXPECT_EQ(posted[0].GetByte(15), OFFER_SHIP);
            EXPECT_EQ(posted[0].params[3], 0u);
        }
    }
    g_pDialogParchment = nullptr;
    g_World.merchants[0].firstShip = SHIP_NONE;
    g_FleetManager.Reset();
}

TEST_F(TownHallTest, MenuRulesFollowOfficesAndTheSeatTown) {
    g_World.aldermanSeatTown = kTown;
    g_World.alderman = 255;
    g_World.merchants[0].aldermanEligible = 0;
    struct Case {
        uint8_t town;
        uint8_t alderman;
        uint8_t eligible;
        bool office;
    };
    // The office opens only in the seat town, and there to the Alderman himself or to an eligible
    // merchant. The last case shows that being both does not help in town 2. The value 255 stands
    // for no merchant here.
    for (const Case& c : {Case{kTown, 255, 0, false}, Case{kTown, 0, 0, true}, Case{kTown, 255, 1, true},
                          Case{2, 0, 1, false}}) {
        g_World.alderman = c.alderman;
        g_World.merchants[0].aldermanEligible = c.eligible;
        EXPECT_EQ(CSideMenu_TownHall::AldermansOfficeEnabled(c.town, 0), c.office)
            << static_cast<int>(c.town) << " " << static_cast<int>(c.alderman);
    }
    // No meeting today: the chamber stays shut, and a settlement has none at all.
    g_World.merchants[0].careerStage[kTown] = 4;
    EXPECT_FALSE(CSideMenu_TownHall::ChamberEnabled(kTown, 0));
    // 0xE0 covers the three status bits 0x80, 0x40 and 0x20. With them cleared, the town counts as
    // a plain settlement.
    g_World.towns[2].flags &= ~0xE0u;
    EXPECT_FALSE(CSideMenu_TownHall::ChamberEnabled(2, 0));
}

// The greyed council chamber and coffers say in their tooltips why they are shut; open, they
// say nothing of it.
TEST_F(TownHallTest, TheGreyedChamberAndCoffersSayWhy) {
    namespace fs = std::filesystem;
    // The texts are read from a path relative to the working directory. create_symlink throws if
    // the link is already there, so an earlier run's link has to be detected first.
    if (!fs::exists("scripts/texts.ini"))
        fs::create_symlink(fs::path(KORVADINE_DATA_DIR) / "scripts" / "texts.ini", "scripts/texts.ini");
    CSideMenu_TownHall menu;
    menu.Load("./scripts/sidemenu.ini", 0);
    menu.SetSize(200, 520, 0);
    menu.InvalidateLayout();
    menu.Show(0);
    // Guards the accesses to buttons 4 and 6 below.
    ASSERT_GE(menu.GetButtonCount(), 8);
    struct Case {
        uint8_t mayor;
        int32_t button;
        bool enabled;
        const char* why;
    };
    // Button 4 is the council chamber and button 6 the coffers. With merchant 1 as Lord Mayor the
    // local player finds both shut, and as Lord Mayor himself he finds the coffers open.
    const Case cases[] = {
        {1, 4, false, "council meeting"}, {1, 6, false, "only the Lord Mayor"}, {0, 6, true, ""}};
    for (const Case& c : cases) {
        g_World.towns[kTown].lordMayor = c.mayor;
        menu.Update();
        CQuorlenButton& b = menu.GetButton(c.button);
        EXPECT_EQ(b.IsEnabled(), c.enabled) << c.button;
        CString tip;
        // The tooltip depends on the state passed in, so the test asks for the one that matches
        // the expected enabling.
        b.GetTooltipText(tip, c.enabled ? kStateNormal : kStateDisabled);
        const std::string shown = tip.GetString();
        if (c.enabled)
            EXPECT_TRUE(shown.empty()) << c.button << ": " << shown;
        else
            EXPECT_NE(shown.find(c.why), std::string::npos) << c.button << ": " << shown;
    }
}

} // namespace
