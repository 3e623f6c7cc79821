/*
 * Tests the parchment on which a convoy's expedition is planned: stake, orders and up to four
 * goals on a chart. A goal takes two actions, a click on the chart and then one on a goal button,
 * with an Update after each. The go button turns the plan into commands, one that starts the
 * expedition and one for each goal set. The tests read these from the queue, and one executes them
 * to see the convoy and the cash change. The last test passes by the screen and gives the executor
 * bad orders directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "../gamescreen/ParchmentTestSupport.h"
#include "buildings/ExpeditionParchment.h"
#include "commands/SessionTestSupport.h"
#include "commands/handlers/ConvoyCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "support/FleetBuilders.h"
#include "world/ExpeditionTrade.h"
#include "world/Merchant.h"
#include "world/Town.h"

namespace {

constexpr uint8_t kTown = 1;

class ExpeditionScreenTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        if (HasFatalFailure()) return;
        g_Session.Reset();
        g_MessageQueue.Reset();
        g_FleetManager.Reset();
        g_World.Reset(1320u * 93440u);
        // The queue starts from the world's tick, so the world must be reset first.
        g_EventQueue.Reset(g_World.tick, 1);
        ASSERT_TRUE(g_World.CreateTowns(3));
        g_World.AddMerchant(0, 0, 0, 0);
        g_Session.localMerchantIndex = 0;
        g_World.merchants[0].cash = 20000;
        view.SetMap(TownMapFile{}, kTown);
        ship = MakePortShip(0, kTown);
        convoy = MakePortConvoy({ship, MakePortShip(0, kTown)}, kTown);
        // With cash of 20000, a stake of 5000 already on board makes 25000 the most that can be
        // staked.
        g_FleetManager.convoys[convoy].expeditionStake = 5000;
        TradingCentre& c = g_World.tradingCentres[0];
        c.position = 0; // Lisbon: on the whole and on the zoomed chart
        // Two goods give the place two toggles; orders hold them as bits, 1 for the first and 2
        // for the second.
        c.sellGoodA = 2;
        c.sellGoodB = 3;
        // The merchant has to know the centre for it to stand on his chart, where the snapping
        // test clicks it.
        g_World.merchants[0].exploration.MarkCentre(0);
        screen.Load("./scripts/parchment.ini", 4);
        g_pExpeditionParchment = &screen;
        ClearOutgoing();
    }
    void TearDown() override {
        // The screen is closed and its global pointer cleared while the convoy and the world it
        // shows still exist.
        screen.Close();
        g_pExpeditionParchment = nullptr;
        ClearOutgoing();
        // The centres are global, so the one SetUp filled would otherwise be carried into later
        // tests.
        for (TradingCentre& c : g_World.tradingCentres)
            c = TradingCentre{};
        g_FleetManager.Reset();
        g_EventQueue.Reset(0, 1);
        g_World.Reset(0);
        g_MessageQueue.Reset();
        g_Session.Reset();
        ParchmentTest::TearDown();
    }
    // Takes screen coordinates and reports the release of the left button, on which the chart
    // chooses its point.
    void Pick(int32_t x, int32_t y) { screen.OnMouseEvent(POINT{x, y}, kMouseLeftUp); }
    // A free point of the chart, relative to its corner, set as goal i.
    void SetGoal(int32_t i, int32_t x, int32_t y) {
        const POINT o = screen.ChartOrigin();
        Pick(o.x + x, o.y + y);
        // The goal buttons are disabled until a point has been chosen, so the screen needs this
        // Update before the slot can be clicked.
        screen.Update();
        Click(screen.GetSlotButton(i));
        screen.Update();
    }
    void OpenFor() {
        // The convoy comes first, because opening fills the gold box from its stake.
        screen.SetConvoy(convoy);
        screen.Open();
        screen.Update();
    }

    CExpeditionParchment screen;
    uint16_t ship = 0, convoy = 0;
};

TEST_F(ExpeditionScreenTest, GoldOnBoardAndCashBoundTheStake) {
    OpenFor();
    ASSERT_TRUE(screen.IsOpen());
    CNumericEditBox& gold = screen.GetGoldBox();
    EXPECT_EQ(gold.GetValue(), 5000);
    EXPECT_EQ(gold.GetMax(), 25000);
    gold.SetValue(25000);
    // At the maximum the plus button must not push the stake above gold on board and cash
    // together.
    Click(screen.GetPlusButton());
    screen.Update();
    EXPECT_EQ(gold.GetValue(), 25000);
    EXPECT_FALSE(screen.GetGoButton().IsEnabled());
    SetGoal(0, 300, 100);
    EXPECT_TRUE(screen.GetGoButton().IsEnabled());
    Click(screen.GetGoButton());
    screen.Update();
    EXPECT_FALSE(screen.IsOpen());
    const std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].type, CMD_START_EXPEDITION);
    // The command carries the change and not the new stake: 25000 less the 5000 on board is 20000,
    // which is what the cash pays.
    EXPECT_EQ(posted[0].params[0], 20000u);
    EXPECT_EQ(posted[0].GetU16(8), convoy);
    for (GameCommand c : posted)
        c.Execute();
    const CConvoy& c = g_FleetManager.convoys[convoy];
    EXPECT_EQ(c.expeditionStake, 25000);
    EXPECT_EQ(g_World.merchants[0].cash, 0);
    EXPECT_EQ(c.expeditionState[0], 3); // both goods, the toggles' start
    EXPECT_EQ(c.state, SHIP_LEAVING) << "the convoy casts off for the western exit";
}

// Slots may have gaps on the screen but not in the commands: slots 1, 2 and 3 are sent as
// waypoints 0, 1 and 2.
TEST_F(ExpeditionScreenTest, GoalsAreSentInOrderWithoutGaps) {
    OpenFor();
    // The first click on the chart opens the goal buttons.
    EXPECT_FALSE(screen.GetSlotButton(2).IsEnabled());
    SetGoal(2, 100, 50);
    EXPECT_EQ(screen.GetGoal(2).x, screen.ChartOrigin().x + 100);
    SetGoal(3, 120, 60);
    // Goals in the third and fourth places alone do not sail.
    EXPECT_FALSE(screen.GetGoButton().IsEnabled());
    // The second slot is enough to sail even while the first is empty.
    SetGoal(1, 140, 70);
    EXPECT_TRUE(screen.GetGoButton().IsEnabled());
    // "X" and "2nd" empty the second goal again.
    Click(screen.GetClearButton());
    screen.Update();
    Click(screen.GetSlotButton(1));
    screen.Update();
    // An x of -1 marks an empty goal.
    EXPECT_EQ(screen.GetGoal(1).x, -1);
    SetGoal(1, 140, 70);
    screen.GetGoldBox().SetValue(0);
    Click(screen.GetOrdersButton());
    screen.Update();
    Click(screen.GetGoButton());
    screen.Update();
    const std::vector<GameCommand> posted = Outgoing();
    // One start command and three waypoints.
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(posted[0].GetU16(10), 1); // "Trade"
    for (uint16_t k = 0; k < 3; ++k) {
        EXPECT_EQ(posted[1 + k].type, CMD_EXPEDITION_WAYPOINT);
        EXPECT_EQ(posted[1 + k].GetU16(4), convoy);
        EXPECT_EQ(posted[1 + k].GetU16(6), k);
    }
    const POINT p = CExpeditionParchment::PointOfPixel(140, 70, 0);
    (void)p;
}

TEST_F(ExpeditionScreenTest, ClicksSnapOntoAPlaceFourPixelsAway) {
    OpenFor();
    ASSERT_TRUE(screen.IsPlaceVisible(0));
    const POINT m = screen.GetPlaceMarker(0);
    struct Case {
        int32_t dx, dy;
        int32_t place;
    };
    // The catch area is lopsided, from -4 to 3 pixels on both axes. At 4 or -5 the click stays
    // where it fell, and 255 stands for no place.
    for (const Case& c : {Case{-4, -4, 0}, Case{3, 3, 0}, Case{4, 0, 255}, Case{0, 4, 255}, Case{-5, 0, 255}}) {
        Pick(m.x + c.dx, m.y + c.dy);
        EXPECT_EQ(screen.GetChosenPlace(), c.place) << c.dx << "," << c.dy;
        const POINT chosen = screen.GetChosenPoint();
        if (c.place == 0) {
            EXPECT_EQ(chosen.x, m.x);
            EXPECT_EQ(chosen.y, m.y);
        } else {
            EXPECT_EQ(chosen.x, m.x + c.dx);
        }
    }
    // A trading place offers its goods: the toggles show, and the goal takes them.
    Pick(m.x, m.y);
    screen.Update();
    EXPECT_TRUE(screen.GetToggleButton(1).IsVisible());
    // Both goods start switched on, which is 3. Switching the second off leaves 1, and the goal
    // keeps that value when the slot takes it.
    Click(screen.GetToggleButton(1));
    screen.Update();
    EXPECT_EQ(screen.GetToggle(1), 0);
    Click(screen.GetSlotButton(0));
    screen.Update();
    EXPECT_EQ(screen.GetGoal(0).place, 0);
    EXPECT_EQ(screen.GetGoal(0).orders, 1);
    EXPECT_TRUE(screen.GetGoodsButton(0).IsEnabled());
    EXPECT_FALSE(screen.GetGoodsButton(1).IsEnabled());
    Click(screen.GetGoButton());
    screen.Update();
    const std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 2u);
    // A place's goal is the place's own point.
    EXPECT_EQ(posted[1].GetU16(8), g_CentrePositions[0].x);
    EXPECT_EQ(posted[1].GetU16(10), g_CentrePositions[0].y);
    EXPECT_EQ(posted[1].GetByte(12), 1);
}

// Pixel 5 lies at the edge and is sent as 10, while pixel 16 is sent as PointOfPixel gives it, so
// the special case ends before 16.
TEST_F(ExpeditionScreenTest, TheZoomedChartsWestEdgeIsSentAsTen) {
    OpenFor();
    screen.SetChartKind(1);
    SetGoal(0, 5, 40);
    SetGoal(1, 16, 40);
    Click(screen.GetGoButton());
    screen.Update();
    const std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[1].GetU16(8), 10);
    EXPECT_EQ(posted[2].GetU16(8), CExpeditionParchment::PointOfPixel(16, 40, 1).x);
    EXPECT_EQ(posted[2].GetU16(10), CExpeditionParchment::PointOfPixel(16, 40, 1).y);
}

TEST_F(ExpeditionScreenTest, OrdersCycleAndTheScreenDrawsAtEverySize) {
    OpenFor();
    // Listed in the order the clicks bring them: the screen opens in mode 0, so three clicks give
    // 1, 2 and 0 again, and "Explore" is mode 0.
    const char* const names[] = {"Trade", "Contracts", "Explore"};
    for (int32_t i = 0; i < 3; ++i) {
        Click(screen.GetOrdersButton());
        screen.Update();
        EXPECT_EQ(screen.GetOrdersMode(), (i + 1) % 3);
        EXPECT_STREQ(screen.GetOrdersButton().GetTextPtr().GetString(), names[i]);
    }
    for (const POINT size : {POINT{800, 600}, POINT{1920, 1200}}) {
        // Closed and opened anew so that the screen places itself for the new view size. The right
        // edge may stand out by up to 10 pixels, the bottom not at all.
        screen.Close();
        view.SetSize(size.x, size.y - 40, 0);
        OpenFor();
        EXPECT_GE(screen.GetY(), 0);
        EXPECT_LE(screen.GetY() + screen.GetHeight(), size.y);
        EXPECT_LE(screen.GetX() + screen.GetWidth(), size.x + 10);
        screen.Draw(0);
    }
}

TEST_F(ExpeditionScreenTest, TheExecutorRefusesOrdersTheScreenCannotGive) {
    // A copy of the convoy's whole expedition data, so that a change to any byte of it shows in
    // the comparison.
    const std::vector<uint8_t> before(std::begin(g_FleetManager.convoys[convoy].expeditionData),
                                      std::end(g_FleetManager.convoys[convoy].expeditionData));
    // Two goods make orders from 0 to 3, so 4 is out of range; the start command below has mode 3
    // where the screen knows 0 to 2. Both must leave data, stake and state as they were.
    GameCommand bad = MakeExpeditionWaypointCommand(convoy, 0, 10, 10, 4);
    bad.Execute();
    GameCommand mode = MakeStartExpeditionCommand(0, convoy, 3, 0);
    mode.Execute();
    const CConvoy& c = g_FleetManager.convoys[convoy];
    EXPECT_EQ(std::vector<uint8_t>(std::begin(c.expeditionData), std::end(c.expeditionData)), before);
    EXPECT_EQ(c.expeditionStake, 5000);
    EXPECT_EQ(c.state, 0);
}

} // namespace
