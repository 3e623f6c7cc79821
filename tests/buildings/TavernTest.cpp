/*
 * Checks the tavern's rules, its parchment screen and its side menu. The TavernRules tests call
 * static functions with plain numbers and need no world. The others build a town with merchants,
 * show a page by number, click a control and call Update, and then either look at the waiting
 * commands with Outgoing or execute them with RunPosted. Commands that were only looked at stay
 * queued until ClearOutgoing, which matters where a test counts them in a loop. Screen, popup,
 * film and menu are reached through global pointers to objects that the fixture or a test owns, so
 * those pointers have to be cleared around the objects' end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <memory>
#include <vector>

#include "ScreenReading.h"
#include "ScreenWorldSupport.h"
#include "../gamescreen/ParchmentTestSupport.h"
#include "2DLib/2DAnimation.h"
#include "2DLib/FrameClock.h"
#include "2DLib/QuorlenTextBox.h"
#include "gamescreen/Chart.h"
#include "app/AnimationPopup.h"
#include "app/InteriorAnimation.h"
#include "commands/GameSettings.h"
#include "buildings/ScreenDrawing.h"
#include "buildings/TavernParchment.h"
#include "commands/SessionTestSupport.h"
#include "sidemenus/BuildingSideMenu.h"
#include "commands/handlers/TavernCommands.h"
#include "fleet/Convoy.h"
#include "fleet/FleetManager.h"
#include "fleet/PersonRecord.h"
#include "sidemenus/SideMenu_Tavern.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Tavern.h"
#include "events/EventQueue.h"
#include "events/ScheduledEvent.h"
#include "world/NameLists.h"
#include "world/Merchant.h"
#include "world/Town.h"

namespace {

constexpr uint8_t kTown = 1;

// ---- Rules ----

TEST(TavernRules, SailorsOfferedAndHireLimits) {
    struct Case {
        uint8_t available;
        float fraction;
        int32_t offered;
    };
    // Up to 50 sailors are offered in full; above that the fraction picks a number from 10 to 50.
    // The cases fit 10 plus the whole part of 41 times the fraction: 0.5 gives 10 + 20 = 30. So 51
    // available sailors can yield an offer of only 10.
    for (const Case& c : {Case{0, 0.5f, 0}, Case{7, 0.9f, 7}, Case{50, 0.0f, 50}, Case{51, 0.0f, 10},
                          Case{200, 0.0f, 10}, Case{200, 0.99997f, 50}, Case{255, 0.5f, 30}})
        EXPECT_EQ(CTavernParchment::SailorsOffered(c.available, c.fraction), c.offered) << int(c.available);
    struct Limit {
        int32_t offered, room, limit;
    };
    // The limit is the smaller of offer and room, not below 0 and not above 99999. A ship that is
    // already overfull, with room -5, therefore gives 0 instead of a negative count.
    for (const Limit& c : {Limit{30, 100, 30}, Limit{30, 0, 0}, Limit{30, -5, 0},
                           Limit{200000, 150000, 99999}, Limit{0, 40, 0}})
        EXPECT_EQ(CTavernParchment::HireLimit(c.offered, c.room), c.limit) << c.offered << " " << c.room;
}

TEST(TavernRules, BurglaryPrices) {
    struct Case {
        int64_t value;
        uint16_t price;
    };
    // The price is 500 for each full 10000 of company value, plus 500: 1280000 gives 128 steps, so
    // 129 * 500 = 64500. Negative values count as nothing, and the cap of 65000 keeps the result
    // within uint16_t.
    for (const Case& c :
         {Case{-1, 500}, Case{-5000000, 500}, Case{0, 500}, Case{9999, 500}, Case{10000, 1000},
          Case{1280000, 64500}, Case{1290000, 65000}, Case{900000000, 65000}})
        EXPECT_EQ(CTavernParchment::BurglaryPrice(c.value), c.price) << c.value;
}

TEST(TavernRules, WeaponQuantityKinds) {
    struct Case {
        uint32_t kind;
        bool buy;
        int32_t dealer, holding, tens;
    };
    // Kinds 0, 1 and 2 ask for 1, 5 and 50; kind 3 takes all that the giving side has. Only a sale
    // is cut to the holding: selling 5 out of 3 gives 3, while buying 50 from a dealer with 40
    // still returns 50. A negative holding sells nothing.
    for (const Case& c : {Case{0, true, 40, 0, 1}, Case{1, true, 40, 0, 5}, Case{2, true, 40, 0, 50},
                          Case{3, true, 40, 0, 40}, Case{0, false, 0, 3, 1}, Case{1, false, 0, 3, 3},
                          Case{2, false, 0, 70, 50}, Case{3, false, 0, 70, 70}, Case{3, false, 0, -2, 0}})
        EXPECT_EQ(CTavernParchment::WeaponTens(c.kind, c.buy, c.dealer, c.holding), c.tens)
            << c.kind << " " << c.buy;
}

TEST(TavernRules, ShipSelectorWrapsBothWays) {
    const std::vector<uint16_t> ships = {4, 9, 2};
    struct Case {
        uint16_t current;
        int32_t step;
        uint16_t next;
    };
    // Ship 77 is not in the list, as when the chosen ship has left. Stepping forward then begins
    // at the first ship and stepping back at the last.
    for (const Case& c :
         {Case{4, -1, 2}, Case{4, 1, 9}, Case{2, 1, 4}, Case{9, -1, 4}, Case{77, 1, 4}, Case{77, -1, 2}})
        EXPECT_EQ(CTavernParchment::StepShip(ships, c.current, c.step), c.next) << c.current << " " << c.step;
    // With no ships to step through, the current number comes back unchanged.
    EXPECT_EQ(CTavernParchment::StepShip({}, 5, 1), 5);
}

TEST(TavernRules, LetterSplitAndTravellerTime) {
    struct Split {
        const char* text;
        const char* question;
        const char* reply;
    };
    // The text is split at its last bar, so "a|b|c" keeps "a|b" as the question. Without a bar the
    // whole text is the question and the reply is empty.
    for (const Split& s :
         {Split{"Will you help?", "Will you help?", ""}, Split{"Help?|Thanks.", "Help?", "Thanks."},
          Split{"a|b|c", "a|b", "c"}, Split{"|", "", ""}, Split{"", "", ""}}) {
        EXPECT_EQ(CTavernParchment::LetterQuestion(s.text), s.question) << s.text;
        EXPECT_EQ(CTavernParchment::LetterReply(s.text), s.reply) << s.text;
    }
    const uint32_t now = 500000;
    struct Time {
        uint32_t deadline;
        bool inTime;
    };
    // More than 1792 ticks must remain; exactly 1792 is too few. The times are unsigned, so for a
    // deadline one tick in the past a plain subtraction would wrap to a huge number, and that case
    // must still come out as too late.
    for (const Time& t : {Time{now + 1792, false}, Time{now + 1793, true}, Time{now, false},
                          Time{now - 1, false}, Time{now + 90000, true}})
        EXPECT_EQ(CTavernParchment::TravellerInTime(t.deadline, now), t.inTime) << t.deadline - now;
}

// ---- Screen and menu with the real executor ----

class TavernTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SetUpScreenWorld(false));
        g_World.AddMerchant(0, 0, 0, 0);
        g_World.AddMerchant(1, 0, 0, 0);
        g_World.AddMerchant(2, 0, 0, 0);
        g_Session.localMerchantIndex = 0;
        g_World.merchants[0].cash = 100000;
        view.SetMap(TownMapFile{}, kTown);
        ResetMenuBase();
        // Menus roll in over 300 ms of frame time here; the menu test below steps its clock well
        // past that.
        g_MenuBase.scrollMs = 300;
        CMenuBase::SetBasePosition(600, 40, 200);
        popup = std::make_unique<CAnimationPopup>();
        ASSERT_TRUE(popup->Load("./scripts/animation.ini", 0));
        popup->SetSize(kPopupWidth, kPopupHeight, 0);
        g_pAnimationPopup = popup.get();
        screen = std::make_unique<CTavernParchment>();
        ASSERT_TRUE(screen->Load("./scripts/BuildingParchment.ini", 0));
        screen->SetSize(kBuildingScreenWidth, kBuildingScreenHeight, 0);
        g_pTavernParchment = screen.get();
        // The tests expect exact numbers of commands, so the queue starts empty.
        ClearOutgoing();
    }
    void TearDown() override {
        // Two tests set this to a menu of their own, which is gone once the test body ends, so the
        // pointer is cleared before anything else is taken down.
        g_pSideMenu_Tavern = nullptr;
        g_pTavernParchment = nullptr;
        // The screen goes before the popup it works with, the reverse of SetUp. If SetUp stopped
        // early, the empty pointers make both resets harmless.
        screen.reset();
        ResetMenuBase();
        g_pAnimationPopup = nullptr;
        popup.reset();
        ClearOutgoing();
        g_FleetManager.Reset();
        g_World.Reset(0);
        g_MessageQueue.Reset();
        g_Session.Reset();
        ParchmentTest::TearDown();
    }
    // A ship of the merchant lying in the tavern's town.
    uint16_t ShipInPort(uint8_t owner = 0) {
        uint16_t index = 0;
        CShip* s = g_FleetManager.CreateShip(index, kTown, SHIPKIND_IN_PORT);
        EXPECT_NE(s, nullptr);
        // ASSERT_NE cannot be used in a function that returns a value, so the null case is left by
        // hand. The 0 returned then is only a filler; the test has already failed.
        if (!s) return 0;
        // Owner 255 is none of the merchants, so ChangeShipOwner below carries out a real change
        // of hands, even for merchant 0.
        s->owner = 255;
        g_FleetManager.ChangeShipOwner(index, owner, 0, 0, kTown);
        s->currentTown = kTown;
        // An empty crew lets the tests compare the crew with the number hired.
        s->crew = 0;
        return index;
    }
    // Gives the bounds of whatever was drawn outside the rectangle, as text for a failure message.
    // The buffer must have been filled with 0xff00ff00 before the page was drawn. It looks at one
    // pixel in three each way, so the bounds are rough; if nothing strays the result is
    // "9999,9999--1,-1".
    static std::string Probe(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        int32_t x0 = 9999, y0 = 9999, x1 = -1, y1 = -1;
        for (int32_t y = 0; y < 600; y += 3)
            for (int32_t x = 0; x < 800; x += 3)
                if ((x < left || x >= right || y < top || y >= bottom) &&
                    Pixel(RYN_BACK_BUFFER, x, y) != 0xff00ff00u) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        return std::to_string(x0) + "," + std::to_string(y0) + "-" + std::to_string(x1) + "," +
               std::to_string(y1);
    }
    // The available sailors are stored in eight bits, so the argument must stay within 0 to 255;
    // 300 would become 44.
    void SailorsForHire(int32_t beggars, int32_t available) {
        g_World.towns[kTown].classes[CLASS_BEGGARS] = beggars;
        g_World.merchants[0].sailorsAvailable[kTown] = static_cast<uint8_t>(available);
    }

    std::unique_ptr<CAnimationPopup> popup;
    std::unique_ptr<CTavernParchment> screen;
};

TEST_F(TavernTest, HiringSailorsPostsTheBoxValueAndTheExecutorManTheShip) {
    const uint16_t ship = ShipInPort();
    SailorsForHire(500, 20);
    screen->Open();
    screen->ShowPage(2);
    screen->Update();
    ASSERT_EQ(screen->GetShipList().size(), 1u);
    EXPECT_EQ(screen->GetChosenShip(), ship);
    EXPECT_TRUE(screen->GetConfirmButton().IsVisible());
    // Nothing chosen yet: the confirm button waits.
    EXPECT_FALSE(screen->GetConfirmButton().IsEnabled());
    const int32_t room = g_FleetManager.GetShip(ship)->HireableSailors();
    // With more than two places aboard, the number hired below is at least 2 and lies under both
    // limits, so the box does not cut it.
    ASSERT_GT(room, 2);
    // A typed number above the sailors there and the room aboard is cut to the smaller.
    screen->GetHireCount().SetValue(500);
    screen->Update();
    EXPECT_EQ(screen->GetHireCount().GetValue(), std::min(20, room));
    const int32_t hire = std::min(12, room - 1);
    screen->GetHireCount().SetValue(hire);
    screen->Update();
    Click(screen->GetConfirmButton());
    screen->Update();
    // The box is emptied as soon as the order is posted, before the executor has changed anything.
    EXPECT_EQ(screen->GetHireCount().GetValue(), 0);
    std::vector<GameCommand> posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_HIRE_SAILORS));
    EXPECT_EQ(g_FleetManager.GetShip(ship)->crew, hire);
    EXPECT_EQ(g_World.merchants[0].sailorsAvailable[kTown], 20 - hire);
    screen->Close();
}

TEST_F(TavernTest, AVisitFixesTheOfferAboveFiftyAndNoShipHidesTheControls) {
    SailorsForHire(500, 200);
    screen->Open();
    // With 200 sailors available the offer is a chance number fixed when the screen opens. The
    // updates below would reveal a new draw on each frame.
    const int32_t offered = screen->GetSailorsOffered();
    EXPECT_GE(offered, 10);
    EXPECT_LE(offered, 50);
    screen->ShowPage(2);
    for (int i = 0; i < 3; ++i)
        screen->Update();
    EXPECT_EQ(screen->GetSailorsOffered(), offered);
    EXPECT_TRUE(screen->GetShipList().empty());
    EXPECT_FALSE(screen->GetConfirmButton().IsVisible());
    EXPECT_FALSE(screen->GetCountButton(1).IsVisible());
    EXPECT_FALSE(screen->GetShipButton(0).IsVisible());
    screen->Close();
}

TEST_F(TavernTest, HiringACaptainGoesToTheResultPageAndAboard) {
    const uint16_t ship = ShipInPort();
    const uint16_t record = g_World.towns[kTown].AddNewCaptain(0);
    // AddNewCaptain reports its result only through the index; one at or above pirateCapacity is
    // no usable person record.
    ASSERT_LT(record, g_FleetManager.pirateCapacity);
    screen->Open();
    EXPECT_EQ(screen->GetCaptain(), record);
    screen->ShowPage(3);
    screen->Update();
    ASSERT_TRUE(screen->GetConfirmButton().IsVisible());
    Click(screen->GetConfirmButton());
    screen->Update();
    // The result page appears with the click, while the order is still waiting. The ship's name
    // must already be stored by then, because this page shows it.
    EXPECT_EQ(screen->GetPage(), 10);
    EXPECT_EQ(screen->GetShipName(), std::string(g_FleetManager.GetShip(ship)->name));
    EXPECT_FALSE(screen->GetConfirmButton().IsVisible());
    std::vector<GameCommand> posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_HIRE_CAPTAIN));
    EXPECT_EQ(g_FleetManager.GetShip(ship)->captain, record);
    screen->Close();
}

TEST_F(TavernTest, PageSetUpCaptionsAndHiddenControls) {
    screen->Open();
    struct Case {
        int32_t page;
        const char* caption;
    };
    for (const Case& c :
         {Case{0, "Hand over supplies"}, Case{1, "Accept offer"}, Case{2, "Hire sailors"},
          Case{3, "Hire captain"}, Case{4, "Buy information"}, Case{5, "Accept order"}, Case{6, ""},
          Case{7, "Distribute order"}, Case{8, "Hand over ship"}, Case{-1, ""}}) {
        screen->ShowPage(c.page);
        // Page -1 stands for no page and would read in front of the table.
        if (c.page >= 0) {
            EXPECT_STREQ(g_TavernPages[c.page].confirm, c.caption) << c.page;
        }
        EXPECT_EQ(screen->GetPage(), c.page);
        EXPECT_FALSE(screen->GetNextPersonButton().IsVisible()) << c.page;
        EXPECT_TRUE(screen->GetCloseButton().IsVisible()) << c.page;
    }
    // The weapons dealer's table and quantity kinds show only on his page; the pirate's two
    // offers wait for a ship.
    screen->ShowPage(6);
    EXPECT_TRUE(screen->GetBuyButton(0).IsVisible());
    EXPECT_TRUE(screen->GetQuantityButton(3).IsVisible());
    screen->ShowPage(8);
    EXPECT_FALSE(screen->GetBuyButton(0).IsVisible());
    EXPECT_FALSE(screen->GetHanseButton().IsVisible());
    EXPECT_GE(screen->GetHenchmen(), 10);
    EXPECT_LE(screen->GetHenchmen(), 20);
    screen->Close();
}

TEST_F(TavernTest, CompetitorsAreSortedAndPricedAndTheBurglarRefusesTooLittleCash) {
    struct Rival {
        uint8_t merchant;
        const char* family;
        const char* first;
        int32_t value;
    };
    // Both rivals share the family name, so the first name has to decide the order. Their values
    // sit at the two ends of the price rule: -7 gives 500 and 1290000 gives 65000.
    for (const Rival& r : {Rival{1, "Brand", "Sven", 1290000}, Rival{2, "Brand", "Anna", -7}}) {
        CMerchant& m = g_World.merchants[r.merchant];
        m.familyNameText = r.family;
        m.firstNameText = r.first;
        m.companyValue = r.value;
        CKontor* k = g_World.GetOrCreateKontor(r.merchant, kTown, true);
        ASSERT_NE(k, nullptr);
        k->constructionDaysLeft = 0;
    }
    screen->Open();
    ASSERT_EQ(screen->GetCompetitors().size(), 2u);
    EXPECT_EQ(screen->GetCompetitors()[0], 2); // Anna before Sven
    EXPECT_EQ(screen->GetCompetitors()[1], 1);
    EXPECT_EQ(screen->GetBurglaryPrices()[0], 500);
    EXPECT_EQ(screen->GetBurglaryPrices()[1], 65000);
    g_World.towns[kTown].burglar = TAVERN_FREE;
    screen->ShowPage(7);
    screen->Update();
    // No competitor is chosen yet, so there is nobody to burgle.
    EXPECT_FALSE(screen->GetConfirmButton().IsEnabled());
    screen->SelectRow(1);
    // One coin short of the 65000 for row 1. The button stays enabled all the same: the lack of
    // money is found at the click, which leads to the result page and posts nothing.
    g_World.merchants[0].cash = 64999;
    screen->Update();
    ASSERT_TRUE(screen->GetConfirmButton().IsEnabled());
    Click(screen->GetConfirmButton());
    screen->Update();
    EXPECT_EQ(screen->GetPage(), 13);
    EXPECT_EQ(screen->GetResultOk(), 0);
    EXPECT_LE(screen->GetRefusal(), 4);
    EXPECT_TRUE(Outgoing().empty());
    // With the money the order goes out at the listed price.
    screen->ShowPage(7);
    screen->SelectRow(0);
    screen->Update();
    Click(screen->GetConfirmButton());
    screen->Update();
    std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_HIRE_BURGLAR));
    EXPECT_EQ(posted[0].params[0], 500u);
    // The order names the merchant, 2, and not his row in the list, 0. The same 64999 in cash
    // covers his price of 500.
    EXPECT_EQ(posted[0].GetU16(14), 2);
    screen->Close();
}

// Eight competitors: the list shows as many as fit with its bar, scrolls to the last, who is
// then chosen and burgled, and the page reads at every display size. Short texts take a row
// each and six are shown; a text too wide for the list (a long title and names, as the game
// gives them) is written in two lines, the person and then his name, and three are shown.
// Either way every row begins inside the frame's border and ends before the bar.
TEST_F(TavernTest, TheBurglarsListScrollsToTheLastOfManyCompetitors) {
    static const char* const kFamilies[8] = {"Alt", "Berg", "Claus", "Dorn", "Eck", "Falk", "Grube", "Hahn"};
    struct Case {
        const char* what;
        const char* first;
        const char* familySuffix;
        uint8_t careerStage;
        int32_t rows, shown;
    };
    // Merchants 1 and 2 come from the fixture, so these six make eight rivals beside the local
    // merchant.
    for (uint8_t r = 3; r <= 8; ++r)
        g_World.AddMerchant(r, 0, 0, 0);
    // Both kinds of entry fill the same six text lines: six entries of one line or three entries
    // of two.
    for (const Case& c :
         {Case{"short", "Jan", "", 0, 1, 6}, Case{"long", "Bartholomaeus", "enhusen", 3, 2, 3}}) {
        std::vector<std::string> families;
        // The merchants keep bare pointers into these strings. Without the reserve, push_back
        // could move the strings and leave the earlier pointers dangling, since short texts are
        // stored inside the string object itself.
        families.reserve(8);
        for (uint8_t r = 1; r <= 8; ++r) {
            CMerchant& m = g_World.merchants[r];
            families.push_back(std::string(kFamilies[r - 1]) + c.familySuffix);
            m.familyNameText = families.back().c_str();
            // One first name for all leaves the order to the family names, which are alphabetical.
            // Row 7 is therefore merchant 8.
            m.firstNameText = c.first;
            m.companyValue = 10000 * r;
            m.careerStage[m.homeTown] = c.careerStage;
            CKontor* k = g_World.GetOrCreateKontor(r, kTown, true);
            ASSERT_NE(k, nullptr);
            k->constructionDaysLeft = 0;
        }
        g_World.towns[kTown].burglar = TAVERN_FREE;
        const std::string lastName = families.back(), firstName = families.front();
        for (const auto& [w, h] : kLayoutSizes) {
            const std::string where =
                std::string(c.what) + " at " + std::to_string(w) + "x" + std::to_string(h);
            view.SetSize(w - 10, h - 20, 0);
            const int32_t before = hub.GetChildCount();
            screen->Open();
            ASSERT_EQ(screen->GetCompetitors().size(), 8u) << where;
            EXPECT_EQ(screen->GetCompetitorRows(), c.rows) << where;
            EXPECT_EQ(screen->CompetitorsShown(), c.shown) << where;
            screen->ShowPage(7);
            screen->Update();
            CScrollList& list = screen->GetCompetitorList();
            ASSERT_TRUE(list.GetScrollbar().IsVisible()) << where;
            EXPECT_FALSE(AnyTextHas(DrawnTexts(*screen), lastName)) << where;
            ScrollToEnd(list, [&] { screen->Update(); });
            // At the end of the list the first visible entry is 8 - 6 = 2 for the short texts and
            // 8 - 3 = 5 for the long ones.
            EXPECT_EQ(list.GetFirstRow(), 8 - c.shown) << where;
            const std::vector<std::string> texts = DrawnTexts(*screen);
            EXPECT_TRUE(AnyTextHas(texts, lastName)) << where;
            // A short name such as "Alt" could turn up inside another word, so the word that
            // follows it in the list is searched along with it.
            EXPECT_FALSE(AnyTextHas(texts, firstName + " from")) << where;
            // The rows of the list lie between the frame's border and the bar.
            const int32_t row = std::max(FontHeight(1), 12);
            const int32_t listTop = screen->GetY() + kBuildingScreenHeight / 2 + 60;
            {
                // The recorder lives only in this block, so the mouse events and drawing further
                // down are outside it.
                TextRecorder recorder;
                ryn_SetRenderDest(RYN_BACK_BUFFER);
                screen->Draw(RYN_BACK_BUFFER);
                int32_t rows = 0;
                for (const DrawnText& t : recorder.Texts()) {
                    // Headings, captions and other text above or below the six list lines are not
                    // part of the check.
                    if (t.box.top < listTop || t.box.top >= listTop + 6 * row) continue;
                    ++rows;
                    EXPECT_GE(t.box.left, screen->GetX() + kTextBorder) << where << ": " << t.text;
                    EXPECT_LE(t.box.right, list.GetScrollbar().GetX()) << where << ": " << t.text;
                    EXPECT_FALSE(t.clipped) << where << ": " << t.text;
                }
                EXPECT_EQ(rows, 6) << where;
            }
            const POINT last{screen->GetX() + screen->GetListLeft() + 10, listTop + 5 * row + row / 2};
            screen->OnMouseEvent(last, kMouseMove);
            screen->OnMouseEvent(last, kMouseLeftUp);
            EXPECT_EQ(screen->GetSelectedRow(), 7) << where;
            const std::vector<std::string> faults = ShownScreenFaults(*screen, hub, before, w, h);
            EXPECT_TRUE(faults.empty()) << where << LayoutReport(faults);
            screen->Update();
            ASSERT_TRUE(screen->GetConfirmButton().IsEnabled()) << where;
            Click(screen->GetConfirmButton());
            screen->Update();
            const std::vector<GameCommand> posted = Outgoing();
            ASSERT_EQ(posted.size(), 1u) << where;
            EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_HIRE_BURGLAR));
            EXPECT_EQ(posted[0].GetU16(14), 8) << where; // the last family name
            // The result page shows no list, and no bar of it.
            EXPECT_EQ(screen->GetPage(), 13) << where;
            EXPECT_FALSE(list.GetScrollbar().IsVisible()) << where;
            // The order was looked at but not executed, so it would be counted again at the next
            // display size.
            ClearOutgoing();
            screen->Close();
        }
    }
}

// With the films shown each person plays his start film once, then his loop; the sailors spit
// now and then. Without them the films stand still.
TEST_F(TavernTest, EachPersonPlaysHisStartFilmThenHisLoop) {
    CInteriorAnimation film;
    g_pInteriorAnimation = &film;
    g_GameSettings.options[kGameDetailsOption] = 1;
    g_FrameClock.frameTime = 1000;
    screen->Open();
    // Steps the clock by 150 ms a frame and notes a film only when it differs from the one before.
    // The result is the order of the films, independent of how many frames each one lasts.
    auto run = [&](int32_t frames) {
        std::vector<int32_t> kinds;
        for (int32_t i = 0; i < frames; ++i) {
            g_FrameClock.frameTime += 150;
            screen->Update();
            if (kinds.empty() || kinds.back() != film.GetCurrentKind())
                kinds.push_back(film.GetCurrentKind());
        }
        return kinds;
    };
    struct Case {
        int32_t page, start, loop;
    };
    g_World.towns[kTown].traveller = 3;
    for (const Case& c : {Case{3, 11, 12}, Case{4, 2, 3}}) {
        screen->ShowPage(c.page);
        // The start film is set by ShowPage itself, before any Update has run.
        EXPECT_EQ(film.GetCurrentKind(), c.start) << c.page;
        EXPECT_EQ(run(20), (std::vector<int32_t>{c.start, c.loop})) << c.page;
    }
    // Sailors: once the loop has run seven seconds they spit, then go back to the loop.
    screen->ShowPage(2);
    // 100 frames make 15 seconds, enough for the start film, seven seconds of loop, one spit and
    // the return to the loop. A much longer run could contain a second spit.
    EXPECT_EQ(run(100), (std::vector<int32_t>{0, 1, 10, 1}));
    // The same person keeps his film on the next page.
    screen->ShowPage(2);
    EXPECT_NE(film.GetCurrentKind(), 0);
    g_GameSettings.options[kGameDetailsOption] = 0;
    screen->ShowPage(3);
    // With the option off the person's start film is still chosen, but it stays on its first
    // frame, so no loop follows.
    EXPECT_EQ(run(20), (std::vector<int32_t>{11}));
    EXPECT_EQ(film.GetCurrentFrame(), 0);
    screen->Close();
    EXPECT_EQ(film.GetCurrentKind(), kInteriorNoKind);
    // The film is a local object, and TearDown still has to destroy the screen after it is gone.
    g_pInteriorAnimation = nullptr;
}

TEST_F(TavernTest, TheInformerSellsOnlyForCashAndPreparesAFreshDeal) {
    g_World.towns[kTown].traveller = 3;
    screen->Open();
    screen->ShowPage(4);
    const int32_t price = screen->GetInformerOffer().price;
    ASSERT_GT(price, 0);
    struct Case {
        int32_t cash;
        uint8_t ok;
    };
    // The price was read once, yet both rounds rely on it. The cash ends at exactly 0 only if
    // showing the page again and being refused have left the offer as it was. One coin less is
    // refused; the exact sum is enough.
    for (const Case& c : {Case{price - 1, 0}, Case{price, 1}}) {
        g_World.merchants[0].cash = c.cash;
        screen->ShowPage(4);
        screen->Update();
        Click(screen->GetConfirmButton());
        screen->Update();
        EXPECT_EQ(screen->GetPage(), 12) << c.cash;
        EXPECT_EQ(screen->GetResultOk(), c.ok) << c.cash;
        std::vector<GameCommand> posted = RunPosted();
        ASSERT_EQ(posted.size(), c.ok ? 1u : 0u) << c.cash;
        if (c.ok) {
            EXPECT_TRUE(posted[0].type == CMD_BUY_REGION_KNOWLEDGE || posted[0].type == CMD_BUY_MISSION_MAP);
            EXPECT_EQ(g_World.merchants[0].cash, 0);
        }
    }
    // The informer gone (20 or more), the talk ends.
    g_World.towns[kTown].traveller = 20;
    screen->ShowPage(4);
    screen->Update();
    EXPECT_EQ(screen->GetPage(), kNoPage);
    screen->Close();
}

TEST_F(TavernTest, TheInformerCommandIsMadeOnlyOfItsTwoKinds) {
    GameCommand c;
    // Any kind other than the two purchases is refused with false, including 0 and negative
    // numbers.
    for (int32_t kind : {0, 4, 77, 118, -1})
        EXPECT_FALSE(MakeInformerCommand(kind, 0, 1, 100, 0, c)) << kind;
    ASSERT_TRUE(MakeInformerCommand(CMD_BUY_MISSION_MAP, 1, 2, 300, 4, c));
    EXPECT_EQ(c.type, static_cast<uint32_t>(CMD_BUY_MISSION_MAP));
    // The fourth argument, the price of 300, ends up in params[2].
    EXPECT_EQ(c.params[2], 300u);
}

TEST_F(TavernTest, TheTravellerRefusesTooShortADeadline) {
    const uint16_t ship = ShipInPort();
    CTown& t = g_World.towns[kTown];
    t.tavernPerson = TAVERN_FREE;
    t.tavernByteA = 2;
    t.tavernWordC = 700;
    struct Case {
        uint32_t ahead;
        bool posted;
    };
    screen->Open();
    for (const Case& c : {Case{1792, false}, Case{1793, true}}) {
        // The deadline is set relative to the current tick, on either side of the limit that the
        // rule test above pins down. The ship in port does not change between the cases; one tick
        // decides.
        t.personStamp = g_World.tick + c.ahead;
        screen->ShowPage(5);
        screen->Update();
        ASSERT_EQ(screen->GetChosenShip(), ship);
        Click(screen->GetConfirmButton());
        screen->Update();
        // Refusal and success lead to the same page 14; only the too-slow flag and the posted
        // order tell them apart.
        EXPECT_EQ(screen->GetPage(), 14) << c.ahead;
        EXPECT_EQ(screen->IsShipTooSlow(), !c.posted) << c.ahead;
        std::vector<GameCommand> posted = Outgoing();
        EXPECT_EQ(posted.size(), c.posted ? 1u : 0u) << c.ahead;
        if (c.posted) {
            EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_SEND_TRAVELLER));
        }
        ClearOutgoing();
    }
    screen->Close();
}

TEST_F(TavernTest, ThePirateTakesOnlyASoundShipAndTheVisitsHenchmen) {
    const uint16_t ship = ShipInPort();
    CShip* s = g_FleetManager.GetShip(ship);
    // A round maximum keeps the percentages exact in whole numbers: 25 percent is 250 and 60
    // percent is 600.
    s->maxCondition = 1000;
    const uint16_t pirate = g_World.towns[kTown].AddNewCaptain(200);
    ASSERT_LT(pirate, g_FleetManager.pirateCapacity);
    // 255 marks the pirate as belonging to no merchant, so he can still be hired.
    g_FleetManager.GetPerson(pirate)->merchant = 255;
    screen->Open();
    struct Case {
        int32_t percent;
        bool listed;
    };
    // The page is shown anew for each condition so that the ship list is built again. At 25
    // percent the ship is still left out, and without a listed ship the two offers stay hidden.
    for (const Case& c : {Case{20, false}, Case{25, false}, Case{60, true}}) {
        s->condition = s->maxCondition * c.percent / 100;
        screen->ShowPage(8);
        screen->Update();
        EXPECT_EQ(!screen->GetShipList().empty(), c.listed) << c.percent;
        EXPECT_EQ(screen->GetHanseButton().IsVisible(), c.listed) << c.percent;
        if (!c.listed) continue;
        Click(screen->GetTownButton());
        screen->Update();
        EXPECT_EQ(screen->GetPage(), 11);
        std::vector<GameCommand> posted = Outgoing();
        ASSERT_EQ(posted.size(), 1u) << c.percent;
        EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_HIRE_PIRATE_CAPTAIN));
        EXPECT_EQ(posted[0].params[0], pirate);
        // The number of henchmen on the page must be the one that is ordered, not a fresh chance
        // number made at the click.
        EXPECT_EQ(posted[0].params[2], static_cast<uint32_t>(screen->GetHenchmen()));
        EXPECT_EQ(posted[0].params[3], kTown);
        ClearOutgoing();
    }
    screen->Close();
}

// The pirate's offer reads in one font: a line too long for the page takes the small print
// for the whole speech, not for itself alone.
TEST_F(TavernTest, ThePiratesSpeechStandsInOneFont) {
    const uint16_t ship = ShipInPort();
    CShip* s = g_FleetManager.GetShip(ship);
    s->maxCondition = s->condition = 1000;
    const uint16_t pirate = g_World.towns[kTown].AddNewCaptain(200);
    ASSERT_LT(pirate, g_FleetManager.pirateCapacity);
    g_FleetManager.GetPerson(pirate)->merchant = 255;
    screen->Open();
    screen->ShowPage(8);
    screen->Update();
    TextRecorder recorder;
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    screen->Draw(RYN_BACK_BUFFER);
    std::vector<int32_t> heights;
    // The phrases form the outer loop, so the heights stand in the order of the speech whatever
    // the order of drawing. The box height serves as the sign of the font used.
    for (const char* part : {"henchmen offers", "you his services.", "of the loot."})
        for (const DrawnText& t : recorder.Texts())
            if (t.text.find(part) != std::string::npos) heights.push_back(t.box.bottom - t.box.top);
    // A phrase that was not drawn, or a text split at another place, would change the count and
    // make the comparisons below meaningless.
    ASSERT_EQ(heights.size(), 3u);
    EXPECT_EQ(heights[1], heights[0]);
    EXPECT_EQ(heights[2], heights[0]);
    screen->Close();
}

TEST_F(TavernTest, TheCaptainsAndTheInformersLightsRunWithTheirFilms) {
    CInteriorAnimation film;
    g_pInteriorAnimation = &film;
    g_GameSettings.options[kGameDetailsOption] = 1;
    g_FrameClock.frameTime = 1000;
    g_World.towns[kTown].traveller = 3; // the informer stays
    screen->Open();
    C2DAnimation& captain = screen->GetCaptainOverlay();
    C2DAnimation& informer = screen->GetInformerOverlay();
    EXPECT_EQ(captain.GetFrameCount(), 4);
    EXPECT_EQ(informer.GetFrameCount(), 4);
    const int32_t x = screen->GetX(), y = screen->GetY(), w = kBuildingScreenWidth;
    EXPECT_EQ(captain.GetX(), x + w / 2 + 61);
    EXPECT_EQ(captain.GetY(), y + 55 + 62);
    EXPECT_EQ(informer.GetX(), x + w / 2 + 65);
    EXPECT_EQ(informer.GetY(), y + 55 + 10);
    // Nobody's light runs before his person is chosen; each starts with his page.
    screen->ShowPage(2);
    screen->Update();
    EXPECT_FALSE(captain.IsRunning());
    EXPECT_FALSE(informer.IsRunning());
    screen->ShowPage(3);
    screen->Update();
    EXPECT_TRUE(captain.IsRunning());
    EXPECT_FALSE(informer.IsRunning());
    screen->ShowPage(4);
    screen->Update();
    EXPECT_TRUE(informer.IsRunning());
    // The informer's page shows his light: it covers what the page drew there without it.
    auto drawn = [&]() {
        // The buffer is filled anew before each drawing, so a difference between two results comes
        // from the page and not from an older picture.
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_Set2dClippingMode(RYN_CLIP_NONE);
        ryn_SetConstantColor(0xff00ff00u);
        ryn_FillSolidRect(0, 0, 1024, 768);
        screen->Draw(RYN_BACK_BUFFER);
        std::vector<uint32_t> pixels;
        for (int32_t py = informer.GetY(); py < informer.GetY() + 30; ++py)
            for (int32_t px = informer.GetX(); px < informer.GetX() + 16; ++px)
                pixels.push_back(Pixel(RYN_BACK_BUFFER, px, py));
        return pixels;
    };
    const std::vector<uint32_t> lit = drawn();
    // Reset takes the light out of the picture while the page stays the same, so the light alone
    // should account for the difference.
    informer.Reset();
    EXPECT_NE(drawn(), lit);
    screen->Close();
    EXPECT_FALSE(captain.IsRunning());
    // Without the interior films no light starts.
    g_GameSettings.options[kGameDetailsOption] = 0;
    screen->Open();
    screen->ShowPage(3);
    screen->Update();
    EXPECT_FALSE(captain.IsRunning());
    screen->Close();
    g_pInteriorAnimation = nullptr;
}

TEST_F(TavernTest, TheTavernsSailorsStandInTheirBoxBesideTheShips) {
    ShipInPort();
    SailorsForHire(500, 20);
    screen->Open();
    screen->ShowPage(2);
    screen->Update();
    const int32_t offered = screen->GetSailorsOffered();
    CQuorlenTextBox& tavern = screen->GetTavernCount();
    EXPECT_TRUE(tavern.IsVisible());
    // The box ends 10 pixels left of the first count button, whatever its own width.
    EXPECT_EQ(tavern.GetX() + tavern.GetWidth(), screen->GetCountButton(0).GetX() - 10);
    EXPECT_EQ(tavern.GetBackground(), 0u);
    EXPECT_EQ(std::string(tavern.GetText()), std::to_string(offered));
    // What is put on the ship leaves the tavern's box.
    screen->GetHireCount().SetValue(3);
    screen->Update();
    EXPECT_EQ(std::string(tavern.GetText()), std::to_string(offered - 3));
    EXPECT_TRUE(AnyTextHas(DrawnTexts(*screen), "tavern"));
    // With the whole tavern hired, ">" waits.
    const int32_t room = g_FleetManager.GetShip(screen->GetChosenShip())->HireableSailors();
    // If the ship had less room than the offer, the count would be cut to the room and the tavern
    // could not be emptied.
    if (room >= offered) {
        screen->GetHireCount().SetValue(offered);
        screen->Update();
        screen->Update();
        EXPECT_EQ(std::string(tavern.GetText()), "0");
        EXPECT_FALSE(screen->GetCountButton(1).IsEnabled());
    }
    // The dealer's rows stand in the columns of his table, above the quantity buttons.
    const CChart& chart = screen->GetWeaponChart();
    const int32_t step = chart.GetRowHeight() + chart.GetRowSpacing();
    ASSERT_GT(step, 0);
    for (int32_t i = 0; i < 4; ++i) {
        // The table starts at 350 and its heading takes the first row, so weapon i stands one row
        // lower. With a step of 20, for example, the first would be at 370 and the last at 430.
        EXPECT_EQ(screen->GetBuyButton(i).GetY(), screen->GetY() + 350 + (i + 1) * step) << i;
        // The buy buttons stand in the third column, so the widths and gaps of the first two are
        // added up; the sell buttons follow one column further on.
        EXPECT_EQ(screen->GetBuyButton(i).GetX(), screen->GetX() + 20 + chart.GetColumnWidth(0) +
                                                      chart.GetColumnSpacing(0) + chart.GetColumnWidth(1) +
                                                      chart.GetColumnSpacing(1))
            << i;
        EXPECT_EQ(screen->GetSellButton(i).GetX(),
                  screen->GetBuyButton(i).GetX() + chart.GetColumnWidth(2) + chart.GetColumnSpacing(2))
            << i;
    }
    EXPECT_LE(screen->GetBuyButton(3).GetY() + screen->GetBuyButton(3).GetHeight(),
              screen->GetQuantityButton(0).GetY());
    screen->ShowPage(3);
    EXPECT_FALSE(tavern.IsVisible());
    screen->Close();
}

TEST_F(TavernTest, TheWarehouseBoxShowsWhatTheDeliveryLeavesThePlayer) {
    // The player's order: 20 barrels of beer, of which his office holds 12.
    uint16_t slot = 0;
    ScheduledEvent* order = g_EventQueue.Schedule(g_World.tick + 5000, EREIGNIS_LIEFERUNG, &slot);
    ASSERT_NE(order, nullptr);
    order->SetU8(DELIVERY_TOWN, kTown);
    order->SetU8(9, GOOD_BEER);
    order->SetU16(16, 20);
    order->SetU8(DELIVERY_MERCHANT, 0);
    // The screen finds the order through the town's list, so the event has to be entered there as
    // well as in the queue.
    g_World.towns[kTown].deliveryOrders[0] = slot;
    CKontor* kontor = g_World.GetOrCreateKontor(0, kTown, true);
    ASSERT_NE(kontor, nullptr);
    // Stock is counted in smaller units than the player sees. Twelve barrels are therefore twelve
    // times the sale unit, and the box shows 12 again.
    kontor->goods.stock[GOOD_BEER] = 12 * GetSaleUnit(GOOD_BEER);
    screen->Open();
    screen->ShowPage(0);
    screen->Update();
    CQuorlenTextBox& warehouse = screen->GetWarehouseCount();
    EXPECT_TRUE(warehouse.IsVisible());
    EXPECT_EQ(warehouse.GetBackground(), 0u);
    EXPECT_EQ(warehouse.GetY(), screen->GetDeliveryCount().GetY());
    EXPECT_LT(warehouse.GetX() + warehouse.GetWidth(), screen->GetX() + kBuildingScreenWidth / 2);
    EXPECT_EQ(std::string(warehouse.GetText()), "12");
    screen->GetDeliveryCount().SetValue(5);
    screen->Update();
    // The typed 5 is taken off the display at once, 12 - 5 = 7, although nothing has been handed
    // over yet.
    EXPECT_EQ(std::string(warehouse.GetText()), "7");
    screen->ShowPage(2);
    EXPECT_FALSE(warehouse.IsVisible());
    screen->Close();
}

TEST_F(TavernTest, EveryPageDrawsInsideTheScreen) {
    ShipInPort();
    SailorsForHire(500, 20);
    g_World.towns[kTown].AddNewCaptain(0);
    g_World.towns[kTown].traveller = 3;
    screen->Open();
    const int32_t left = screen->GetX(), top = screen->GetY();
    const int32_t right = left + kBuildingScreenWidth, bottom = top + kBuildingScreenHeight;
    // Goes through the result pages too, which a player reaches only after a click.
    for (int32_t page = 0; page < kTavernPageCount; ++page) {
        screen->ShowPage(page);
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        // A clipping area left over from earlier drawing would keep part of the old picture out of
        // the fill, and that remainder would count as a spill.
        ryn_Set2dClippingMode(RYN_CLIP_NONE);
        ryn_SetConstantColor(0xff00ff00u);
        ryn_FillSolidRect(0, 0, 1024, 768);
        screen->Draw(RYN_BACK_BUFFER);
        // Nothing of a page spills past the screen's edges (over the 800 x 600 town view).
        int32_t outside = 0;
        for (int32_t y = 0; y < 600; y += 3)
            for (int32_t x = 0; x < 800; x += 3)
                if ((x < left || x >= right || y < top || y >= bottom) &&
                    Pixel(RYN_BACK_BUFFER, x, y) != 0xff00ff00u)
                    ++outside;
        EXPECT_EQ(outside, 0) << page << " screen " << left << "," << top << " "
                              << Probe(left, top, right, bottom);
    }
    // The sailors' page writes its lines.
    screen->ShowPage(2);
    ryn_SetConstantColor(0xff00ff00u);
    ryn_FillSolidRect(0, 0, 1024, 768);
    screen->Draw(RYN_BACK_BUFFER);
    bool ink = false;
    // Searches a band of 30 pixels just above the middle, 70 pixels in from both sides so that the
    // border is not taken for text, and stops at the first pixel that was drawn on.
    for (int32_t y = top + kBuildingScreenHeight / 2 - 30; y < top + kBuildingScreenHeight / 2 && !ink; ++y)
        for (int32_t x = left + 70; x < right - 70 && !ink; ++x)
            ink = Pixel(RYN_BACK_BUFFER, x, y) != 0xff00ff00u;
    EXPECT_TRUE(ink);
    screen->Close();
}

TEST_F(TavernTest, TheMenuIsHeadedWithTheTownsName) {
    // The using line makes Headline callable from the test.
    struct Menu : CSideMenu_Tavern {
        using CSideMenu_Tavern::Headline;
    };
    // The name lists are global and TearDown does not reset them, so the old pointers are kept and
    // put back at the end. The checks in this test are EXPECTs, which let it run on to those last
    // lines even when one fails.
    const char* const town = g_NameLists.townNameOf[kTown];
    const char* const tavern = g_NameLists.townThirdTextOf[kTown];
    g_NameLists.townNameOf[kTown] = "Hamburg";
    g_NameLists.townThirdTextOf[kTown] = "Blue Herring";
    auto menu = std::make_unique<Menu>();
    menu->Load("./scripts/sidemenu.ini", 0);
    // The qualified name calls CDrawable's own version, passing by whatever the menu class may do
    // in its place.
    menu->CDrawable::SetPosition(CMenuBase::GetOrigin());
    menu->SetSize(200, 520, 0);
    g_pSideMenu_Tavern = menu.get();
    menu->Show(0);
    EXPECT_STREQ(menu->Headline(), "Hamburg");
    // A list without town names leaves the headline empty rather than pointing nowhere.
    g_NameLists.townNameOf[kTown] = nullptr;
    EXPECT_STREQ(menu->Headline(), "");
    g_NameLists.townNameOf[kTown] = town;
    g_NameLists.townThirdTextOf[kTown] = tavern;
}

TEST_F(TavernTest, TheMenuListsWhoIsThereAndReleasesEveryoneOnClose) {
    // The first row's offset inside the area, as the side menus' style gives it.
    g_MenuBase.rowOrigin = Point3{16, 16, 0};
    auto menu = std::make_unique<CSideMenu_Tavern>();
    menu->Load("./scripts/sidemenu.ini", 0);
    menu->CDrawable::SetPosition(CMenuBase::GetOrigin());
    menu->SetSize(200, 520, 0);
    g_pSideMenu_Tavern = menu.get();
    SailorsForHire(500, 20);
    const uint16_t captain = g_World.towns[kTown].AddNewCaptain(0);
    // 255 means that no informer is there, so row 4 must be missing.
    g_World.towns[kTown].traveller = 255;
    // The people were set after the menu was loaded, so the layout is marked as stale before Show
    // places the rows.
    menu->InvalidateLayout();
    menu->Show(0);
    EXPECT_TRUE(screen->IsOpen());
    EXPECT_TRUE(menu->IsPresent(2));
    EXPECT_TRUE(menu->IsPresent(3));
    EXPECT_FALSE(menu->IsPresent(4));
    EXPECT_FALSE(menu->IsPresent(9));
    // The rows the menu rolled in with, as its picture shows them.
    const int32_t openedY[2] = {menu->GetButton(2).GetY(), menu->GetButton(3).GetY()};
    const int32_t openedX = menu->GetButton(2).GetX();
    uint32_t now = 700000;
    // Six steps of 100 ms make 600 ms, well over the 300 ms the menu needs to roll in.
    for (int i = 0; i < 6; ++i) {
        now += 100;
        g_FrameClock.frameTime = now;
        menu->Update();
    }
    ASSERT_EQ(menu->GetMenuState(), kMenuOpen);
    // Followed every frame with the same people, they stay where they were.
    EXPECT_EQ(menu->GetButton(2).GetY(), openedY[0]);
    EXPECT_EQ(menu->GetButton(3).GetY(), openedY[1]);
    EXPECT_EQ(menu->GetButton(2).GetX(), openedX);
    ClearOutgoing();
    // Choosing the captain shows his page and claims him; the sailors then release him first.
    Click(menu->GetButton(3));
    menu->Update();
    EXPECT_EQ(screen->GetPage(), 3);
    Click(menu->GetButton(2));
    menu->Update();
    EXPECT_EQ(screen->GetPage(), 2);
    std::vector<GameCommand> posted = Outgoing();
    // Two clicks make three orders: claim the captain, release him, claim the sailors. Without the
    // release he would stay reserved for a player who has turned away from him.
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[0].params[3], 3u);
    EXPECT_EQ(posted[0].params[1], 0u);
    // The captain's record sits in the low 16 bits, so the upper half is masked off before
    // comparing.
    EXPECT_EQ(posted[0].params[0] & 0xFFFF, captain);
    EXPECT_EQ(posted[1].params[3], 3u);
    // A release is written as a claim by merchantCount, a number one past the last merchant.
    EXPECT_EQ(posted[1].params[1], g_World.merchantCount);
    EXPECT_EQ(posted[2].params[3], 2u);
    ClearOutgoing();
    // Hiring the last sailors takes the button away on the next frame.
    SailorsForHire(500, 0);
    menu->Update();
    EXPECT_FALSE(menu->IsPresent(2));
    EXPECT_FALSE(menu->GetButton(2).IsVisible());
    // Closing releases everyone at once, whoever was chosen.
    menu->Close();
    posted = Outgoing();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_TAVERN_PERSONS));
    // 10 stands for all persons at once, so closing takes a single order and does not depend on
    // who was chosen last.
    EXPECT_EQ(posted[0].params[3], 10u);
    EXPECT_EQ(posted[0].params[0], 0xFFFFFFFFu);
}

} // namespace

namespace {

// Adds a trader with surplus goods to the tavern. He is present and free, and the town's stock of
// good 0 is raised far enough above its threshold and margin for the screen to have an offer when
// it opens.
class TavernTraderTest : public TavernTest {
protected:
    void SetUp() override {
        TavernTest::SetUp();
        if (HasFatalFailure()) return;
        CTown& t = g_World.towns[kTown];
        t.surplusTrader = TAVERN_FREE;
        t.goods.stock[0] = t.thresholds[0][1] + TAVERN_SURPLUS_MARGIN + 100000;
    }
    // Makes a sound, manned ship with ample room, so that cargo tests depend on the number and
    // ownership of ships and not on space. RecalcLoad comes last because it has to work with the
    // new values.
    uint16_t RoomyShip(uint8_t owner = 0) {
        const uint16_t s = ShipInPort(owner);
        CShip* ship = g_FleetManager.GetShip(s);
        ship->capacity = 2000000;
        ship->crew = 40;
        ship->maxCondition = ship->condition = 1000;
        ship->RecalcLoad();
        return s;
    }
};

TEST_F(TavernTraderTest, TheSurplusOfferClicks) {
    struct Case {
        const char* name;
        bool office;
        int32_t ships;
        bool enoughCash;
        int32_t pageAfterFirst;
        bool postedAtFirst;
        bool toKontor;
        bool noDestination;
    };
    // The last case has an office and a ship but ends on page 15 without a choice: the cash is
    // checked before the player is asked for a destination.
    const Case cases[] = {
        // Without a trading office first: an office once built stays.
        {"one ship only: straight aboard", false, 1, true, 15, true, false, false},
        {"two ships: the player chooses", false, 2, true, 1, false, false, false},
        {"nowhere to put it", false, 0, true, 15, false, false, true},
        {"office only: straight to the office", true, 0, true, 15, true, true, false},
        {"office and a ship: the player chooses", true, 1, true, 1, false, true, false},
        {"too little cash", true, 1, false, 15, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_FleetManager.Reset();
        // The fleet reset removes the ships, but the merchant still holds the number of his first
        // one. 0xFFFF empties that chain before new ships are added.
        g_World.merchants[0].firstShip = 0xFFFF;
        if (c.office) {
            CKontor* k = g_World.GetOrCreateKontor(0, kTown, true);
            ASSERT_NE(k, nullptr);
            k->constructionDaysLeft = 0;
        }
        for (int32_t i = 0; i < c.ships; ++i)
            RoomyShip();
        screen->Open();
        ASSERT_NE(screen->GetSurplusOffer(), nullptr);
        const int32_t price = screen->GetSurplusOffer()->price;
        // The price is known only after Open has made the offer, so the cash is set here and not
        // before.
        g_World.merchants[0].cash = c.enoughCash ? price + 10 : price - 1;
        screen->ShowPage(1);
        screen->Update();
        Click(screen->GetConfirmButton());
        screen->Update();
        EXPECT_EQ(screen->GetPage(), c.pageAfterFirst);
        EXPECT_EQ(Outgoing().size(), c.postedAtFirst ? 1u : 0u);
        // Page 15 without an order has two causes, no destination or too little cash, and this
        // flag separates them.
        EXPECT_EQ(screen->IsNoDestination(), c.noDestination);
        if (c.postedAtFirst) {
            EXPECT_EQ(screen->IsToKontor(), c.toKontor);
        }
        if (c.pageAfterFirst == 1) {
            // The destination choice: arrows and "Load goods"; the second click loads.
            EXPECT_TRUE(screen->GetShipButton(0).IsVisible());
            EXPECT_TRUE(screen->GetConfirmButton().IsVisible());
            Click(screen->GetConfirmButton());
            screen->Update();
            EXPECT_EQ(screen->GetPage(), 15);
            std::vector<GameCommand> posted = Outgoing();
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_TAVERN_TRADER_BUY));
        }
        ClearOutgoing();
        screen->Close();
    }
}

TEST_F(TavernTraderTest, AConvoyWithAForeignShipIsNotListedForCargo) {
    const uint16_t leader = RoomyShip(0);
    const uint16_t mine = RoomyShip(0);
    screen->Open();
    // Outside a convoy each ship is listed for itself.
    EXPECT_EQ(screen->ListShipsForCargo(1000).size(), 2u);
    uint16_t head = 0xFFFF;
    CConvoy* formed = g_FleetManager.CreateConvoy(head, leader);
    ASSERT_NE(formed, nullptr);
    // A public convoy, so that another merchant's ship may join it.
    formed->kind = 0;
    const uint16_t convoy = g_FleetManager.GetShip(leader)->convoy;
    g_FleetManager.AddShipToConvoyOf(leader, mine);
    ASSERT_EQ(g_FleetManager.GetShip(mine)->convoy, convoy);
    // Only the leader stands for the whole convoy, with the room of both.
    std::vector<uint16_t> listed = screen->ListShipsForCargo(1000);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], g_FleetManager.convoys[convoy].leader);
    const uint16_t foreign = RoomyShip(1);
    const CShip* guest = g_FleetManager.GetShip(foreign);
    g_FleetManager.AddShipToConvoyOf(leader, foreign);
    // The empty list below proves something only if the other merchant's ship has really joined.
    // One foreign ship then rules out the whole convoy, although its leader still belongs to the
    // player.
    ASSERT_EQ(guest->convoy, convoy);
    EXPECT_TRUE(screen->ListShipsForCargo(1000).empty());
    screen->Close();
}

} // namespace
