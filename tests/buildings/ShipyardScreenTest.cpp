/*
 * Plays the shipyard screen and its side menu with clicks, keys and a hand-moved frame clock, and
 * checks what they show and which commands they send. A click or key is taken up by the next
 * Update, which may post a command; RunPosted then carries it out, and a further Update lets the
 * screen see the changed world. Both fixtures work on the global session, world, fleet and message
 * queue, filled before a test and emptied after it. The rules for arrows, levels, sorting and
 * names are tested directly through static functions of the screen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ScreenReading.h"
#include "../gamescreen/ParchmentTestSupport.h"
#include "2DLib/FrameClock.h"
#include "app/AnimationPopup.h"
#include "commands/GameSettings.h"
#include "gamescreen/DialogParchment.h"
#include "sidemenus/SideMenuBase.h"
#include "buildings/ScreenDrawing.h"
#include "buildings/ShipyardParchment.h"
#include "commands/SessionTestSupport.h"
#include "commands/handlers/ShipCommands.h"
#include "fleet/FleetManager.h"
#include "sidemenus/SideMenu_Shipyard.h"
#include "support/ShipyardWorld.h"
#include "world/Merchant.h"
#include "world/Town.h"

namespace {

// Holds an opened shipyard screen over a prepared yard, with merchant 0 as the local player. The
// tests change the world through Yard(), M() and ShipInPort() and then call Update, because the
// screen's lists and figures are read after an Update.
class ShipyardScreenTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the set-up would go on with a half-made fixture.
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        const fs::path data = KORVADINE_DATA_DIR;
        // The links are made relative to the working folder. create_symlink throws when the name
        // already exists, so each test needs a "scripts" folder that does not hold these three
        // yet.
        for (const char* file : {"BuildingParchment.ini", "animation.ini", "texts.ini"})
            fs::create_symlink(data / "scripts" / file, fs::path("scripts") / file);
        g_Session.Reset();
        g_MessageQueue.Reset();
        SetUpShipyardWorld(256 * 100 + 200);
        g_Session.localMerchantIndex = 0;
        view.SetMap(TownMapFile{}, kShipyardTown);
        ClearOutgoing();
        ASSERT_TRUE(screen.Load("./scripts/BuildingParchment.ini", 0));
        screen.Open();
        ASSERT_EQ(screen.GetTown(), kShipyardTown);
    }
    void TearDown() override {
        // The screen is closed and its controls released while the world it was opened on still
        // exists; the fleet, merchants, letters and session are emptied after that, and the base
        // fixture goes last.
        screen.Close();
        screen.ReleaseControls();
        ClearOutgoing();
        g_FleetManager.Reset(0, 0);
        TearDownMerchantWorld();
        g_MessageQueue.Reset();
        g_Session.Reset();
        ParchmentTest::TearDown();
    }
    static CTown& Yard() { return g_World.towns[kShipyardTown]; }
    static CMerchant& M(uint32_t m) { return g_World.merchants[m]; }
    // Puts a ship of the merchant into the yard's port and returns its index. A negative condition
    // means a sound ship. The new ship becomes the head of the owner's chain, so the chain runs
    // from the newest ship to the oldest.
    static uint16_t ShipInPort(uint8_t merchant, uint8_t type, int32_t condition) {
        uint16_t i;
        CShip* s = g_FleetManager.CreateShip(i, kShipyardTown, SHIPKIND_IN_PORT);
        // The size is set before the condition, since a sound ship takes its condition from
        // maxCondition.
        Yard().InitShipSize(*s, type);
        s->condition = condition < 0 ? s->maxCondition : condition;
        s->owner = merchant;
        s->nextOfOwner = M(merchant).firstShip;
        M(merchant).firstShip = i;
        return i;
    }
    // A left click on row `row` of the list pages.
    void ClickRow(int32_t row) {
        // The point lies 2 pixels below the row's upper edge, so row 0 is hit just under
        // RowsTop(). The row counts from the top of the visible lines, not from the start of a
        // scrolled list.
        const POINT p{screen.GetX() + 100, screen.RowsTop() + row * CShipyardParchment::RowPitch() + 2};
        screen.OnMouseEvent(p, kMouseLeftDown);
    }

    // GoogleTest builds a new fixture object for each test, so no page, selection or open question
    // carries over from one test to the next.
    CShipyardParchment screen;
};

TEST_F(ShipyardScreenTest, ArrowsLevelsAndTheRepairOrderFollowTheYardsRules) {
    // Ship choice wraps; a ship not in the list goes to the far end the arrow points from.
    const uint16_t list[] = {3, 7, 9, 4};
    struct Step {
        int32_t current;
        bool forward;
        int32_t next;
    };
    // The first entry of the list is its length: 3 announces the ships 7, 9 and 4. Forward from 4
    // therefore wraps to 7 and back from 7 wraps to 4. Ship 55 is not listed, so forward gives the
    // first ship, 7, and back the last, 4.
    for (const Step& s : {Step{7, true, 9}, Step{4, true, 7}, Step{7, false, 4}, Step{9, false, 7},
                          Step{55, true, 7}, Step{55, false, 4}})
        EXPECT_EQ(CShipyardParchment::StepShip(list, s.current, s.forward), s.next) << s.current << s.forward;

    // A yard that builds no cogs or hulks: the arrows go between snaikka and crayer.
    Yard().buildLevel[2] = -1;
    Yard().buildLevel[3] = -1;
    // A level of -1 takes types 2 and 3 out of the choice. Back from 0 passes over both and lands
    // on 1, and forward from 1 passes over them and wraps to 0.
    EXPECT_EQ(CShipyardParchment::StepType(Yard(), 0, false), 1);
    EXPECT_EQ(CShipyardParchment::StepType(Yard(), 1, true), 0);
    EXPECT_EQ(CShipyardParchment::StepType(Yard(), 0, true), 1);

    // The improvement level between the ship's own level and 2.
    struct Level {
        int32_t level, shipLevel;
        bool up;
        int32_t next;
    };
    // The range starts at the ship's own level, so a ship at level 1 has just 1 and 2, and both
    // directions switch between them. For a ship at level 0, down from 0 wraps to 2.
    for (const Level& l : {Level{1, 1, true, 2}, Level{2, 1, true, 1}, Level{1, 1, false, 2},
                           Level{2, 1, false, 1}, Level{0, 0, false, 2}})
        EXPECT_EQ(CShipyardParchment::StepLevel(l.level, l.shipLevel, l.up), l.next) << l.level << l.up;

    // The exchange sort: ships of 2, 2 and 1 days come as the 1-day ship, then the two others
    // in reverse order.
    std::vector<uint16_t> ships{10, 11, 12};
    std::vector<int32_t> days{2, 2, 1};
    // Ship 12 with its 1 day changes places with ship 10 at the front, which puts 10 behind 11. A
    // stable sort would give 12, 10, 11 instead, so replacing the algorithm would change the order
    // the player sees.
    CShipyardParchment::SortByDays(ships, days);
    EXPECT_EQ(ships, (std::vector<uint16_t>{12, 11, 10}));

    CMerchant m{};
    m.firstNameText = "Jan";
    m.familyNameText = "Voss";
    EXPECT_EQ(CShipyardParchment::TraderName(m), "J. Voss");
    // With no first name there is no initial to show, and the full stop and the space must go with
    // it.
    m.firstNameText = "";
    EXPECT_EQ(CShipyardParchment::TraderName(m), "Voss");
}

TEST_F(ShipyardScreenTest, ARepairGoesThroughTheExecutorAndTheListMovesOn) {
    const uint16_t a = ShipInPort(0, 1, 1000);
    const uint16_t b = ShipInPort(0, 0, 500);
    ShipInPort(0, 0, -1); // sound: not offered
    ShipInPort(1, 0, 10); // another merchant's: not offered
    screen.ShowPage(0);
    screen.Update();
    // The list holds its count and then the ships, so size 3 means two ships on offer: a and b.
    ASSERT_EQ(screen.GetShipList().size(), 3u);
    EXPECT_TRUE(screen.GetActionButton().IsVisible());
    EXPECT_TRUE(screen.GetArrow(1).IsVisible());
    // The test does not assume which of the two damaged ships comes first; it remembers the one
    // shown and compares everything after with that.
    const int32_t first = screen.GetCurrentShip();
    EXPECT_EQ(screen.GetDisplay().labour, Yard().GetRepairCost(g_FleetManager.ships[first]));

    // With two ships the page moves to the other one at once.
    Click(screen.GetActionButton());
    screen.Update();
    // The page has already moved on here, although the repair is still waiting in the queue. The
    // ship's state is therefore checked only after RunPosted.
    EXPECT_NE(screen.GetCurrentShip(), first);
    std::vector<GameCommand> posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_SHIP_REPAIR));
    EXPECT_EQ(static_cast<int32_t>(posted[0].params[0]), first);
    EXPECT_NE(g_FleetManager.ships[first].state, SHIP_IDLE);

    // Without the cash the button is disabled; then the last ship goes and the page is empty.
    screen.Update();
    // Entry 0 is the count. The ship under repair is no longer idle, so this Update leaves one
    // ship on offer.
    ASSERT_EQ(screen.GetShipList()[0], 1);
    M(0).cash = 0;
    screen.Update();
    EXPECT_FALSE(screen.GetActionButton().IsEnabled());
    M(0).cash = 1000000;
    screen.Update();
    Click(screen.GetActionButton());
    screen.Update();
    RunPosted();
    screen.Update();
    EXPECT_EQ(screen.GetShipList()[0], 0);
    EXPECT_FALSE(screen.GetActionButton().IsVisible());
    EXPECT_NE(g_FleetManager.ships[a].state, SHIP_IDLE);
    EXPECT_NE(g_FleetManager.ships[b].state, SHIP_IDLE);
}

TEST_F(ShipyardScreenTest, AContractJoinsTheQueueAndTheOrderedViewShowsItsDates) {
    screen.ShowPage(1);
    screen.Update();
    EXPECT_TRUE(screen.GetActionButton().IsEnabled());
    Click(screen.GetActionButton());
    screen.Update();
    EXPECT_TRUE(screen.IsOrdered());
    EXPECT_FALSE(screen.GetActionButton().IsVisible());
    EXPECT_EQ(screen.GetStartTick(), g_World.tick); // an empty queue starts today
    std::vector<GameCommand> posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_ORDER_SHIP));
    // The chain's head is used as an index into the ships on the next line, so it must first be
    // shown to be a real ship and not the end mark of an empty queue.
    ASSERT_LT(Yard().constructionChain, g_FleetManager.shipCapacity);
    const CShip& built = g_FleetManager.ships[Yard().constructionChain];
    EXPECT_EQ(built.owner, 0);
    EXPECT_EQ(built.type, 0);

    // A second contract starts when the first is done.
    screen.ShowPage(1);
    screen.Update();
    Click(screen.GetActionButton());
    screen.Update();
    // This is read before RunPosted, while the queue still holds the first contract alone. The
    // head's finish is then also the end of the whole queue, which is where the second contract
    // has to start.
    EXPECT_EQ(screen.GetStartTick(), Yard().GetRepairFinishTick(Yard().constructionChain));
    RunPosted();
    EXPECT_EQ(CShipyardParchment::ContractRows(Yard()).size(), 2u);
    // With two contracts in the queue, the finish of the whole queue is that of the last row and
    // no longer that of the head.
    EXPECT_EQ(CShipyardParchment::QueueFinishTick(Yard()),
              Yard().GetRepairFinishTick(CShipyardParchment::ContractRows(Yard()).back()));

    // Without the money nothing can be ordered.
    M(0).cash = 0;
    screen.ShowPage(1);
    screen.Update();
    EXPECT_FALSE(screen.GetActionButton().IsEnabled());
}

// The texts drawn now with where they stand.
std::vector<DrawnText> Drawn(CShipyardParchment& screen) {
    // The recorder must exist before Draw is called, since it collects the texts drawn during its
    // lifetime.
    TextRecorder recorder;
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    ryn_Set2dClippingMode(RYN_CLIP_NONE);
    screen.Draw(RYN_BACK_BUFFER);
    return recorder.Texts();
}
// Returns the first text that matches in full, or null. The pointer leads into the vector passed
// in, so it is good only as long as that vector lives and is not changed.
const DrawnText* Find(const std::vector<DrawnText>& texts, const std::string& text) {
    for (const DrawnText& t : texts)
        if (t.text == text) return &t;
    return nullptr;
}

TEST_F(ShipyardScreenTest, TheMaterialsTableStandsInTheChartsColumns) {
    const CChart& chart = screen.GetChart();
    // The headers below use columns up to 8, so the chart needs at least nine.
    ASSERT_GE(chart.GetColumnCount(), 9);
    Point3 origin{};
    // The right edge of a column is its origin plus its width. The headers are compared by this
    // edge because they are set flush right in their columns.
    auto right = [&](uint32_t column) {
        chart.GetColumnOrigin(column, origin);
        return origin.x + chart.GetColumnWidth(column);
    };
    // Page 1: the five materials of a contract, the headers on their columns.
    screen.ShowPage(1);
    screen.Update();
    std::vector<DrawnText> texts = Drawn(screen);
    for (const auto& [header, column] :
         {std::pair<const char*, uint32_t>{"in stock", 2}, {"buy", 5}, {"Costs", 8}}) {
        const DrawnText* t = Find(texts, header);
        ASSERT_NE(t, nullptr) << header;
        EXPECT_EQ(t->box.right, right(column)) << header;
        EXPECT_LE(t->box.top, Find(texts, "Raw material requirement")->box.top) << header;
    }
    std::vector<int32_t> rows;
    for (const char* good : {"timber", "cloth", "iron goods", "hemp", "pitch"}) {
        const DrawnText* t = Find(texts, good);
        ASSERT_NE(t, nullptr) << good;
        rows.push_back(t->box.top);
    }
    // Rows with equal tops would pass as sorted too; the distance checked next shows that the
    // first two stand a full row apart.
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    EXPECT_EQ(rows[1] - rows[0], chart.GetRowHeight() + chart.GetRowSpacing());

    // Page 4: timber, iron goods, pitch, in that order.
    const uint16_t s = ShipInPort(0, 1, -1);
    // The level is set before the page is shown, so that the ship can still be improved and page 4
    // has materials to list.
    g_FleetManager.ships[s].level = 0;
    screen.ShowPage(4);
    screen.Update();
    // Assigning the new texts ends the use of any pointer found in the old ones, so the goods of
    // page 4 are looked up afresh.
    texts = Drawn(screen);
    const DrawnText* timber = Find(texts, "timber");
    const DrawnText* iron = Find(texts, "iron goods");
    const DrawnText* pitch = Find(texts, "pitch");
    ASSERT_TRUE(timber && iron && pitch);
    EXPECT_LT(timber->box.top, iron->box.top);
    EXPECT_LT(iron->box.top, pitch->box.top);
    EXPECT_EQ(Find(texts, "cloth"), nullptr);
}

TEST_F(ShipyardScreenTest, TheOrderedViewSetsTheTypeAndTheDatesInTheirOwnFont) {
    screen.ShowPage(1);
    screen.Update();
    Click(screen.GetActionButton());
    screen.Update();
    ASSERT_TRUE(screen.IsOrdered());
    const std::vector<DrawnText> texts = Drawn(screen);
    // Each line: a piece of font 1 and one of font 0 side by side, the second starting where the
    // first ends in its own font.
    auto onLine = [&](const std::string& text, const DrawnText& beside) -> const DrawnText* {
        for (const DrawnText& t : texts)
            if (t.text == text && t.box.top == beside.box.top) return &t;
        return nullptr;
    };
    const DrawnText* ordered = Find(texts, "was ordered.");
    ASSERT_NE(ordered, nullptr);
    const DrawnText* type = onLine("snaikka", *ordered);
    ASSERT_NE(type, nullptr);
    // The type is measured in font 0 but the gap after it in font 1. Measuring the whole piece in
    // one font would put the following words too far left or right.
    EXPECT_EQ(type->box.left + ScreenTextWidth(0, "snaikka") + ScreenTextWidth(1, " "), ordered->box.left);
    struct Line {
        const char* lead;
        uint32_t tick;
    };
    const uint32_t start = screen.GetStartTick();
    // A day is 256 ticks: a start at tick 1000 with 10 days of work is completed at 1000 + 2560 =
    // 3560.
    for (const Line& l :
         {Line{"Construction starts on the", start},
          Line{"Completion is on", start + static_cast<uint32_t>(screen.GetDisplay().days) * 256u}}) {
        const DrawnText* lead = Find(texts, l.lead);
        ASSERT_NE(lead, nullptr) << l.lead;
        EXPECT_EQ(lead->box.left, type->box.left) << l.lead;
        const DrawnText* date = onLine(CShipyardParchment::DateText(l.tick), *lead);
        ASSERT_NE(date, nullptr) << l.lead;
        EXPECT_EQ(date->box.left, lead->box.left + ScreenTextWidth(1, (std::string(l.lead) + " ").c_str()))
            << l.lead;
    }
}

TEST_F(ShipyardScreenTest, OnlyOwnContractsCanBeCancelledAndOnlyOnYes) {
    ASSERT_TRUE(Yard().OrderShip(1, 0, 0)); // another merchant's, first in the queue
    ASSERT_TRUE(Yard().OrderShip(0, 0, 0));
    const std::vector<uint16_t> rows = CShipyardParchment::ContractRows(Yard());
    ASSERT_EQ(rows.size(), 2u);
    screen.ShowPage(2);
    screen.Update();
    ASSERT_EQ(screen.GetRows(), rows);

    // Row 0 is merchant 1's contract. The local player is merchant 0, so the click must leave
    // nothing selected.
    ClickRow(0);
    EXPECT_EQ(screen.GetSelectedShip(), -1);
    ClickRow(1);
    EXPECT_EQ(screen.GetSelectedShip(), rows[1]);
    // Below the last row deselects.
    ClickRow(5);
    EXPECT_EQ(screen.GetSelectedShip(), -1);
    EXPECT_EQ(screen.GetHoverRow(), -1);

    // The question comes in the game's text parchment; only its "Yes" cancels.
    CDialogParchment dialog;
    ASSERT_TRUE(dialog.Load("./scripts/parchment.ini", 0));
    // The screen's question is shown in the parchment this global points to, so it is set before
    // the first click on the button.
    g_pDialogParchment = &dialog;
    struct Case {
        int32_t answer;
        bool cancelled;
    };
    // The answer that cancels comes last, because it removes the contract in row 1 that the cases
    // before it also select.
    for (const Case& c : {Case{kParchmentFirstButton + 1, false}, Case{kParchmentClosed, false},
                          Case{kParchmentFirstButton, true}}) {
        const size_t before = screen.GetRows().size();
        ClickRow(1);
        screen.Update();
        Click(screen.GetActionButton());
        screen.Update();
        ASSERT_TRUE(screen.IsAwaitingAnswer());
        ASSERT_TRUE(dialog.IsShowing());
        // The list takes no mouse input while the question is open.
        ClickRow(0);
        // A click on row 0 that got through would clear the selection, as it did above; the
        // contract still being selected shows that the click was ignored.
        EXPECT_EQ(screen.GetSelectedShip(), rows[1]);
        screen.Update();
        EXPECT_TRUE(Outgoing().empty());
        dialog.Finish(c.answer);
        // Finish only leaves the answer; the screen picks it up in this Update, posts the
        // cancellation on "Yes" and drops the selection whatever the answer was.
        screen.Update();
        EXPECT_FALSE(screen.IsAwaitingAnswer());
        EXPECT_EQ(screen.GetSelectedShip(), -1);
        const std::vector<GameCommand> posted = RunPosted();
        EXPECT_EQ(posted.size(), c.cancelled ? 1u : 0u) << c.answer;
        screen.Update();
        EXPECT_EQ(screen.GetRows().size(), c.cancelled ? before - 1 : before);
    }

    // Work begun on the hull: the note, and nothing posted.
    ASSERT_TRUE(Yard().OrderShip(0, 0, 0));
    const uint16_t begun = CShipyardParchment::ContractRows(Yard()).back();
    g_FleetManager.ships[begun].condition = 50;
    // The new contract must be in the screen's rows before row 1 is clicked. Merchant 1's contract
    // still holds row 0, and the one cancelled above has left row 1 free.
    screen.Update();
    ClickRow(1);
    screen.Update();
    Click(screen.GetActionButton());
    screen.Update();
    EXPECT_TRUE(dialog.IsShowing());
    // The note uses the same parchment as the question but expects no answer, so closing it must
    // not lead to a command.
    EXPECT_FALSE(screen.IsAwaitingAnswer());
    dialog.Finish(kParchmentClosed);
    screen.Update();
    EXPECT_TRUE(RunPosted().empty());
    // The dialog lives on this function's stack, so the global must not point to it after the
    // test.
    g_pDialogParchment = nullptr;
}

// Twenty contracts: eighteen rows show with the bar; the hover keeps its screen line while the
// rows scroll under it, the last contract is chosen on the last line, and the page reads at
// every display size.
TEST_F(ShipyardScreenTest, TheContractListScrollsToItsLastRowAndTheHoverFollows) {
    // Twenty orders in a row must all succeed, so each building material is stocked far beyond
    // what they use up.
    for (uint8_t g : g_YardBuildGoods)
        Yard().goods.stock[g] = 1000 * GetSaleUnit(g);
    for (int32_t i = 0; i < 20; ++i)
        ASSERT_TRUE(Yard().OrderShip(i == 0 ? 1 : 0, 0, 0)) << i;
    const std::vector<uint16_t> rows = CShipyardParchment::ContractRows(Yard());
    ASSERT_EQ(rows.size(), 20u);
    for (const auto& [w, h] : kLayoutSizes) {
        const std::string where = std::to_string(w) + "x" + std::to_string(h);
        screen.Close();
        view.SetSize(w - 10, h - 20, 0);
        // The count is taken between Close and Open, so the hub's children from this index on are
        // those that opening the screen adds. The layout check below looks at these.
        const int32_t before = hub.GetChildCount();
        screen.Open();
        screen.ShowPage(2);
        screen.Update();
        CScrollList& list = screen.GetRowList();
        ASSERT_TRUE(list.GetScrollbar().IsVisible()) << where;
        const POINT third{screen.GetX() + 100, screen.RowsTop() + 2 * CShipyardParchment::RowPitch() + 2};
        screen.OnMouseEvent(third, kMouseMove);
        EXPECT_EQ(screen.GetHoverRow(), 2) << where;
        ScrollToEnd(list, [&] { screen.Update(); });
        EXPECT_EQ(list.GetFirstRow(), 2) << where;
        EXPECT_EQ(screen.GetHoverRow(), 4) << where;
        ClickRow(17);
        EXPECT_EQ(screen.GetSelectedShip(), rows.back()) << where;
        screen.Update();
        EXPECT_TRUE(screen.GetActionButton().IsEnabled()) << where;
        const std::vector<std::string> faults = ShownScreenFaults(screen, hub, before, w, h);
        EXPECT_TRUE(faults.empty()) << where << LayoutReport(faults);
    }
}

// A change of type starts the picture's cross-fade, which ends after half a second.
TEST_F(ShipyardScreenTest, AChangeOfTypeCrossFadesThePictureForHalfASecond) {
    g_FrameClock.frameTime = 5000;
    screen.ShowPage(1);
    screen.Update();
    EXPECT_FALSE(screen.IsFading());
    Click(screen.GetArrow(1));
    screen.Update();
    ASSERT_NE(screen.GetSelection(), 0);
    EXPECT_TRUE(screen.IsFading());
    screen.Draw(0);
    // The first step ends at 300 ms, inside the half second, and the second at 600 ms, beyond it.
    g_FrameClock.frameTime += 300;
    screen.Update();
    EXPECT_TRUE(screen.IsFading());
    g_FrameClock.frameTime += 300;
    screen.Update();
    EXPECT_FALSE(screen.IsFading());
}

TEST_F(ShipyardScreenTest, TheImprovementLevelCyclesAndShowsItsCondition) {
    const uint16_t s = ShipInPort(0, 1, -1);
    g_FleetManager.ships[s].level = 1;
    screen.ShowPage(4);
    screen.Update();
    ASSERT_EQ(screen.GetCurrentShip(), s);
    EXPECT_EQ(screen.GetLevel(), 1);
    EXPECT_EQ(screen.GetDisplay().total, 0);
    EXPECT_FALSE(screen.GetActionButton().IsEnabled());
    // At its own level the page shows the ship's own weapon places.
    const uint32_t type = g_FleetManager.ships[s].type & 3;
    int32_t places[2];
    screen.WeaponPlacesShown(places);
    EXPECT_EQ(places[0], g_ShipQuoteIcons[type][1][0]);
    EXPECT_EQ(places[1], g_ShipQuoteIcons[type][1][1]);
    // Were both places zero, the two comparisons above would also hold for a page that shows
    // nothing.
    EXPECT_GT(places[0] + places[1], 0);
    Click(screen.GetStepButton(1));
    screen.Update();
    EXPECT_EQ(screen.GetLevel(), 2);
    // The condition shown depends on how far the chosen level lies above the ship's own: one level
    // gives 115 here, and two levels give 130 further down.
    EXPECT_EQ(screen.GetDisplay().condition, 115);
    EXPECT_GT(screen.GetDisplay().total, 0);
    EXPECT_TRUE(screen.GetActionButton().IsEnabled());
    Click(screen.GetStepButton(1));
    screen.Update();
    EXPECT_EQ(screen.GetLevel(), 1);
    EXPECT_EQ(screen.GetDisplay().days, 0);
    EXPECT_FALSE(screen.GetActionButton().IsEnabled());

    // A ship at level 0 shows 130 two steps up; the upgrade goes to the executor.
    g_FleetManager.ships[s].level = 0;
    // Showing the page again makes it start from the ship's changed level instead of the level
    // chosen before.
    screen.ShowPage(4);
    screen.Update();
    // One click leads from 0 straight to 2. This is the wrap below the ship's own level that
    // StepLevel gives for 0, 0, false.
    Click(screen.GetStepButton(0));
    screen.Update();
    EXPECT_EQ(screen.GetLevel(), 2);
    EXPECT_EQ(screen.GetDisplay().condition, 130);
    Click(screen.GetActionButton());
    screen.Update();
    std::vector<GameCommand> posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_UPGRADE_SHIP));
    EXPECT_EQ(posted[0].params[1], 2u);
    // The last improvable ship gone, the page shows its text for no ships.
    EXPECT_FALSE(screen.GetActionButton().IsVisible());
}

TEST_F(ShipyardScreenTest, ANewNameIsSentOncePerSubmission) {
    const uint16_t s = ShipInPort(0, 0, -1);
    std::strcpy(g_FleetManager.ships[s].name, "Anna");
    screen.ShowPage(5);
    screen.Update();
    ASSERT_EQ(screen.GetCurrentShip(), s);
    EXPECT_STREQ(static_cast<const char*>(screen.GetNameBox().GetText()), "Anna");
    EXPECT_FALSE(screen.GetActionButton().IsEnabled());
    // Enter with the unchanged name sends nothing.
    KeyPressed(VK_RETURN);
    KeyReleased(VK_RETURN);
    screen.Update();
    EXPECT_TRUE(Outgoing().empty());

    struct Case {
        const char* name;
        size_t commands;
    };
    // One command carries 12 characters of the name. "Kogge Hansa1" has exactly 12 and fits into
    // one; "Kogge Hansa12" has 13 and needs a second. The ship must still end up with the whole
    // name.
    for (const Case& c : {Case{"Seeadler", 1}, Case{"Kogge Hansa1", 1}, Case{"Kogge Hansa12", 2}}) {
        screen.GetNameBox().SetText(c.name);
        screen.Update();
        EXPECT_TRUE(screen.GetActionButton().IsEnabled()) << c.name;
        KeyPressed(VK_RETURN);
        KeyReleased(VK_RETURN);
        screen.Update();
        screen.Update(); // the keystroke is taken once
        EXPECT_EQ(RunPosted().size(), c.commands) << c.name;
        EXPECT_STREQ(g_FleetManager.ships[s].name, c.name);
    }
}

// The menu slides in beside the view with the yard's state and the pages the player can use.
class ShipyardMenuTest : public ShipyardScreenTest {
protected:
    void SetUp() override {
        ShipyardScreenTest::SetUp();
        if (HasFatalFailure()) return;
        // The base fixture leaves the screen open, but here it is the menu that has to open it.
        screen.Close();
        ResetMenuBase();
        g_MenuBase.scrollMs = 300;
        CMenuBase::SetBasePosition(600, 40, 200);
        g_FrameClock.frameTime = 700000;
        popup = std::make_unique<CAnimationPopup>();
        ASSERT_TRUE(popup->Load("./scripts/animation.ini", 0));
        popup->SetSize(kPopupWidth, kPopupHeight, 0);
        g_pAnimationPopup = popup.get();
        g_pShipyardParchment = &screen;
        FreshMenu();
    }
    // Replaces the menu with a closed one and closes the screen, so that OpenMenu can start from
    // the beginning more than once within a test.
    void FreshMenu() {
        if (screen.IsOpen()) screen.Close();
        // The shared menu state is reset before the assignment below destroys the old menu, so
        // that it does not keep a pointer to it. The roll time and the base position are set again
        // after each reset.
        ResetMenuBase();
        g_MenuBase.scrollMs = 300;
        CMenuBase::SetBasePosition(600, 40, 200);
        menu = std::make_unique<CSideMenu_Shipyard>();
        menu->Load("./scripts/sidemenu.ini", 0);
        // The qualified name calls CDrawable's own SetPosition and passes by any version the menu
        // classes may have.
        menu->CDrawable::SetPosition(CMenuBase::GetOrigin());
        menu->SetSize(200, 520, 0);
        g_pSideMenu_Shipyard = menu.get();
    }
    void TearDown() override {
        // The menu state and the globals let go of the menu, screen and picture before these are
        // destroyed. The base TearDown closes the screen only after that.
        ResetMenuBase();
        g_pSideMenu_Shipyard = nullptr;
        menu.reset();
        g_pShipyardParchment = nullptr;
        g_pAnimationPopup = nullptr;
        popup.reset();
        ShipyardScreenTest::TearDown();
    }
    void OpenMenu() {
        menu->InvalidateLayout();
        menu->Show(0);
        // Six frames of 100 ms make 600 ms, twice the 300 ms the menu needs to roll in. The
        // current menu may be null in a frame, and the screen is updated only from the frame in
        // which it has been opened.
        for (int i = 0; i < 6; ++i) {
            g_FrameClock.frameTime += 100;
            if (CMenuBase* m = CMenuBase::GetCurrent()) m->Update();
            if (screen.IsOpen()) screen.Update();
        }
    }
    std::unique_ptr<CAnimationPopup> popup;
    std::unique_ptr<CSideMenu_Shipyard> menu;
};

TEST_F(ShipyardMenuTest, PagesFollowTheShipsAndTheYardsShipbuilding) {
    struct Case {
        bool builds;
        bool damaged, idle;
    };
    for (const Case& c : {Case{true, false, false}, Case{false, true, true}, Case{true, true, true}}) {
        if (c.builds)
            Yard().buildingFlags |= TB_SHIPYARD_DONE;
        else
            Yard().buildingFlags &= ~static_cast<uint32_t>(TB_SHIPYARD_DONE);
        g_FleetManager.Reset(0, 0);
        // The fleet has just been emptied, so the merchant's chain must be ended too, or it would
        // still lead to a ship that no longer exists.
        M(0).firstShip = SHIP_NONE;
        if (c.idle) ShipInPort(0, 0, c.damaged ? 100 : -1);
        OpenMenu();
        ASSERT_EQ(menu->GetMenuState(), kMenuOpen) << c.builds << c.damaged << c.idle;
        EXPECT_TRUE(screen.IsOpen());
        EXPECT_EQ(menu->GetButton(1).IsVisible(), c.builds);
        EXPECT_EQ(menu->GetButton(2).IsVisible(), c.builds);
        // The repair button needs a damaged ship, while buttons 4 and 5 need just a ship lying in
        // port, sound or not.
        EXPECT_EQ(menu->GetButton(0).IsEnabled(), c.damaged);
        EXPECT_EQ(menu->GetButton(5).IsEnabled(), c.idle);
        EXPECT_EQ(menu->GetButton(4).IsEnabled(), c.idle);
        // Four buttons leave no gap where the contract pages are absent.
        EXPECT_EQ(menu->GetButton(3).GetY(), menu->GetFirstRowY() + (c.builds ? 3 : 1) * menu->GetRowStep());
        // The yard's lines ("The shipyard is free." or the ship under construction) stand above
        // the first button.
        EXPECT_GE(menu->GetButton(0).GetY(), menu->GetY() + 98 + FontHeight(1));
        // Choosing a page shows it on the screen.
        Click(menu->GetButton(3));
        // The click is only noted by the button; the menu needs its own frames to take it and turn
        // the screen to the page.
        for (int i = 0; i < 2; ++i) {
            g_FrameClock.frameTime += 100;
            menu->Update();
        }
        EXPECT_EQ(screen.GetPage(), 3);
        // No repairs here: the picture stays clear down to the list's note.
        screen.Update();
        EXPECT_EQ(popup->GetTextAreaTop(), kBuildingScreenHeight - 100);
        FreshMenu();
    }
}

TEST_F(ShipyardMenuTest, ThePanelFollowsTheShipUnderConstruction) {
    OpenMenu();
    EXPECT_EQ(menu->GetShipInYard(), -1);
    ASSERT_TRUE(Yard().OrderShip(1, 2, 0));
    ASSERT_TRUE(Yard().OrderShip(0, 0, 0));
    menu->Update();
    ASSERT_EQ(menu->GetShipInYard(), Yard().constructionChain);
    // The yard is free when the last contract is done, while the completion date is that of the
    // ship at the head. Two contracts are queued so that the two dates cannot be mistaken for each
    // other.
    EXPECT_EQ(menu->GetFreeText(), CShipyardParchment::DateText(CShipyardParchment::QueueFinishTick(Yard())));
    EXPECT_EQ(menu->GetCompletionText(),
              CShipyardParchment::DateText(Yard().GetRepairFinishTick(Yard().constructionChain)));
    // The first hull done, the panel moves to the next within a frame.
    const uint16_t second = g_FleetManager.ships[Yard().constructionChain].next;
    Yard().constructionChain = second;
    menu->Update();
    EXPECT_EQ(menu->GetShipInYard(), second);
    // An empty chain must clear the panel: the ship goes back to -1 and the tick at which the yard
    // becomes free to 0.
    Yard().constructionChain = SHIP_NONE;
    menu->Update();
    EXPECT_EQ(menu->GetShipInYard(), -1);
    EXPECT_EQ(menu->GetFreeTick(), 0u);
}

} // namespace
