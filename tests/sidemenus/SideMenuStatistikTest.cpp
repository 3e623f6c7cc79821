#include <gtest/gtest.h>

#include <memory>

#include "../gamescreen/ParchmentTestSupport.h"
#include "2DLib/FrameClock.h"
#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "sidemenus/LetterComposer.h"
#include "sidemenus/SideMenu_Statistik.h"
#include "2DLib/RenderWindow.h"
#include "support/LayoutCheck.h"
#include "sidemenus/StatisticsParchment.h"
#include "world/NameLists.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/MerchantWorldSupport.h"
#include "support/FleetBuilders.h"

namespace {

class SideMenuStatistikTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        if (HasFatalFailure()) return;
        SetUpMerchantWorld(4);
        me = g_World.AddMerchant(1, 0, 0, 0);
        g_Session.localMerchantIndex = me;
        g_World.tick = (1300 * 365 + 73) * 256; // 15 March 1300
        g_World.UpdateDate();
        ResetMenuBase();
        g_MenuBase.scrollMs = 0;
        menu = std::make_unique<CSideMenu_Statistik>();
        g_pSideMenuStatistik = menu.get();
        menu->CDrawable::SetPosition(Point3{544, 60, 0});
        menu->SetSize(256, 520, 0);
        hub.AddChild(menu.get());
        ASSERT_TRUE(menu->LoadLayout("./scripts/sidemenu.ini", 0));
    }
    void TearDown() override {
        menu->ReleaseControls();
        hub.RemoveChild(menu.get());
        g_pSideMenuStatistik = nullptr;
        menu.reset();
        ResetMenuBase();
        TearDownMerchantWorld();
        ParchmentTest::TearDown();
    }
    void Frames(int n = 3) {
        for (int i = 0; i < n; ++i) {
            g_FrameClock.frameTime += 20;
            hub.Update();
        }
    }
    static void Click(CQuorlenButton& b) {
        const POINT pt{b.GetX() + 3, b.GetY() + 3};
        b.MouseEnter(0);
        b.ButtonDown(1);
        b.OnMouseEvent(pt, kMouseLeftDown);
        b.ButtonUp(-2);
        b.OnMouseEvent(pt, kMouseLeftUp);
    }

    uint16_t me = 0;
    std::unique_ptr<CSideMenu_Statistik> menu;
};

TEST_F(SideMenuStatistikTest, OpensOnCompanyOverviewWithTheBalanceAndRowsPickCharts) {
    menu->Activate();
    Frames();
    ASSERT_EQ(menu->GetMenuState(), kMenuOpen);
    EXPECT_EQ(menu->GetGroup(), 2);
    EXPECT_EQ(menu->GetParchment().GetChart(), kStatBalanceChart);
    EXPECT_TRUE(menu->GetRow(0).IsChecked());
    // Row 1 of the company group is the company value chart; the menu stays open.
    Click(menu->GetRow(1));
    // The hub asks the topmost parchment to close after every click: not this one.
    CParchmentBase::CloseTopmost();
    Frames();
    EXPECT_EQ(menu->GetMenuState(), kMenuOpen);
    EXPECT_TRUE(menu->GetParchment().IsVisible());
    EXPECT_EQ(menu->GetParchment().GetChart(), 12);
    EXPECT_TRUE(menu->GetRow(1).IsChecked());
    EXPECT_FALSE(menu->GetRow(0).IsChecked());
    // Clicking the checked row again keeps it checked.
    Click(menu->GetRow(1));
    Frames();
    EXPECT_TRUE(menu->GetRow(1).IsChecked());
    EXPECT_EQ(menu->GetParchment().GetChart(), 12);
    // "competition" shows three rows.
    Click(menu->GetGroupButton(3));
    Frames();
    EXPECT_EQ(menu->GetGroup(), 3);
    for (int32_t k = 0; k < kStatRows; ++k)
        EXPECT_EQ(menu->GetRow(k).IsVisible(), k < 3) << k;
    // A click elsewhere closes the parchment and the menu with it.
    for (int32_t k = 0; k < kStatRows; ++k)
        menu->GetRow(k).MouseLeave(0);
    for (int32_t k = 0; k < kStatGroupButtons; ++k)
        menu->GetGroupButton(k).MouseLeave(0);
    CParchmentBase::CloseTopmost();
    Frames();
    EXPECT_FALSE(menu->GetParchment().IsVisible());
    EXPECT_EQ(menu->GetMenuState(), kMenuClosed);
    // Reopening starts on the balance again.
    menu->Deactivate();
    Frames();
    menu->Activate();
    Frames();
    EXPECT_EQ(menu->GetGroup(), 2);
    EXPECT_EQ(menu->GetParchment().GetChart(), kStatBalanceChart);
}

TEST_F(SideMenuStatistikTest, GoodsSupplyStepsThroughThePlayersOfficesAndShowsTheirStock) {
    // Offices in towns 1 and 3; the home town (1) comes first.
    g_World.merchants[me].homeTown = 1;
    CKontor* first = g_World.GetOrCreateKontor(me, 1, true);
    CKontor* second = g_World.GetOrCreateKontor(me, 3, true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    second->goods.stock[GOOD_SALT] = 4000;
    g_World.towns[3].goods.stock[GOOD_SALT] = 10000;
    menu->Activate();
    Frames();
    CStatisticsParchment& chart = menu->GetParchment();
    chart.SelectChart(kStatSupplyChart);
    Frames(1);
    EXPECT_EQ(chart.GetOfficeTown(), 1u);
    EXPECT_EQ(chart.GetOfficeTownCount(), 2u);
    for (CQuorlenButton* b : {&chart.GetPrevTownButton(), &chart.GetNextTownButton(),
                              &chart.GetChooseTownButton(), &chart.GetGoToTownButton()}) {
        EXPECT_TRUE(b->IsVisible());
        EXPECT_TRUE(b->IsEnabled());
    }
    const std::string title = chart.GetTitle();
    Click(chart.GetNextTownButton());
    Frames(1);
    EXPECT_EQ(chart.GetOfficeTown(), 3u);
    EXPECT_NE(chart.GetTitle(), title) << "the title names the office's town";
    // ">" from the last office wraps round to the first.
    Click(chart.GetNextTownButton());
    Frames(1);
    EXPECT_EQ(chart.GetOfficeTown(), 1u);
    Click(chart.GetPrevTownButton());
    Frames(1);
    EXPECT_EQ(chart.GetOfficeTown(), 3u);
    int32_t cells[3];
    CStatisticsParchment::SupplyCells(3, GOOD_SALT, cells);
    EXPECT_EQ(cells[0], 4000);
    EXPECT_EQ(cells[1], 10000);
    chart.Draw(0); // the table draws the office's rows
    // Other charts hide the town buttons.
    chart.SelectChart(12);
    Frames(1);
    EXPECT_FALSE(chart.GetNextTownButton().IsVisible());
    EXPECT_FALSE(chart.GetGoToTownButton().IsVisible());
}

TEST_F(SideMenuStatistikTest, LegendAndNameButtonsChooseWhatTheChartShows) {
    menu->Activate();
    Frames();
    CStatisticsParchment& chart = menu->GetParchment();
    chart.SelectChart(4); // production of four goods in one town
    Frames(1);
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_TRUE(chart.GetLegendButton(k).IsVisible()) << k;
        EXPECT_TRUE(chart.GetLegendButton(k).IsEnabled()) << k;
    }
    ASSERT_TRUE(chart.GetNameButton().IsVisible());
    const uint8_t before[4] = {chart.goodsSlots[0], chart.goodsSlots[1], chart.goodsSlots[2],
                               chart.goodsSlots[3]};
    Click(chart.GetLegendButton(1));
    Frames(1);
    CChoiceListParchment& list = chart.GetChoiceList();
    ASSERT_TRUE(list.IsListOpen());
    // The other slots' goods are not offered again; emptying the slot is.
    for (uint8_t g : list.entries)
        EXPECT_TRUE(g != before[0] && g != before[2] && g != before[3]) << int(g);
    EXPECT_EQ(list.entries.size(), 21u);
    EXPECT_TRUE(list.noneRow);
    EXPECT_FALSE(chart.GetLegendButton(0).IsEnabled()) << "the buttons wait while the list is open";
    EXPECT_FALSE(chart.GetNameButton().IsEnabled());
    int32_t row = -1;
    for (int32_t r = 0; r < list.GetRowCount() && row < 0; ++r)
        if (list.GetRowText(r) == GoodsWord(GOOD_WINE)) row = r;
    ASSERT_GE(row, 0);
    list.ClickRow(row);
    Frames(2);
    EXPECT_EQ(chart.goodsSlots[1], GOOD_WINE);
    EXPECT_TRUE(chart.GetLegendButton(1).IsEnabled());
    EXPECT_EQ(std::string(chart.GetLegendButton(1).GetTextPtr().GetString()), GoodsWord(GOOD_WINE));

    // The name button picks the town.
    Click(chart.GetNameButton());
    Frames(1);
    ASSERT_TRUE(list.IsListOpen());
    EXPECT_EQ(list.entries.size(), g_World.townCount);
    EXPECT_FALSE(list.noneRow);
    row = -1;
    const std::string town = g_NameLists.townNameOf[2] ? g_NameLists.townNameOf[2] : "";
    for (int32_t r = 0; r < list.GetRowCount() && row < 0; ++r)
        if (list.GetRowText(r) == town) row = r;
    ASSERT_GE(row, 0);
    list.ClickRow(row);
    Frames(2);
    EXPECT_EQ(chart.chosenTown, 2);
    EXPECT_NE(chart.GetTitle().find(town), std::string::npos);
    // The residents table has neither kind of button.
    chart.SelectChart(kStatResidentsChart);
    Frames(1);
    EXPECT_FALSE(chart.GetLegendButton(0).IsVisible());
    EXPECT_FALSE(chart.GetNameButton().IsVisible());
}

TEST(StatisticsAxisTest, BalanceRanges) {
    struct Case {
        uint32_t period, day, month, year;
        StatDate from, to;
    };
    const Case cases[] = {
        {0, 15, 2, 1300, {13, 1, 1300}, {14, 2, 1300}}, // 15 March: 13 Feb to 14 Mar
        {1, 10, 3, 1300, {1, 0, 1300}, {31, 2, 1300}},  // "3 months" in April: 1 Jan to 31 Mar
        {1, 20, 0, 1301, {1, 9, 1300}, {31, 11, 1300}}, // in January: October to December
        {3, 5, 5, 1300, {1, 5, 1299}, {31, 4, 1300}},   // 12 months
        {0, 1, 0, 1301, {2, 11, 1300}, {31, 11, 1300}}, // New Year's day
    };
    for (const Case& c : cases) {
        StatDate from, to;
        StatBalanceRange(c.period, c.day, c.month, c.year, from, to);
        EXPECT_EQ(from.day, c.from.day) << c.period << " " << c.day;
        EXPECT_EQ(from.month, c.from.month) << c.period << " " << c.day;
        EXPECT_EQ(from.year, c.from.year) << c.period << " " << c.day;
        EXPECT_EQ(to.day, c.to.day) << c.period << " " << c.day;
        EXPECT_EQ(to.month, c.to.month) << c.period << " " << c.day;
        EXPECT_EQ(to.year, c.to.year) << c.period << " " << c.day;
    }
}

TEST(StatisticsAxisTest, DayLabelsOnTheFirstOfMarch) {
    // 1 March: the rightmost point is 28 February, the leftmost 30 January.
    const std::vector<StatAxisLabel> l = BuildTimeLabels(0, 30, 1, 2, 1300, 59, 100, 10.0f, 20);
    ASSERT_EQ(l.size(), 30u);
    EXPECT_EQ(l[29].text, "");
    EXPECT_EQ(l[26].text, "25.2.");
    EXPECT_EQ(l[6].text, "5.2.");
    EXPECT_EQ(l[1].text, "");
    EXPECT_EQ(l[0].text, "30.1.");
    std::vector<std::string> drawn;
    for (const StatAxisLabel& a : l)
        if (a.drawn) drawn.push_back(a.text);
    EXPECT_EQ(drawn, (std::vector<std::string>{"30.1.", "5.2.", "10.2.", "15.2.", "20.2.", "25.2."}));
}

TEST(StatisticsAxisTest, WeekLabelsCrossNewYearAndThin) {
    // Day 20 of the year, 0 days since a Monday: week 2 now, so the rightmost label is 01.
    std::vector<StatAxisLabel> l = BuildTimeLabels(1, 5, 20, 0, 1301, 21, 7 * 100, 30.0f, 20);
    std::vector<std::string> texts;
    for (const StatAxisLabel& a : l)
        texts.push_back(a.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"50.", "51.", "52.", "01.", "02."}));
    // A narrow plot: every second label.
    l = BuildTimeLabels(1, 5, 20, 0, 1301, 21, 7 * 100, 12.0f, 20);
    std::vector<bool> drawn;
    for (const StatAxisLabel& a : l)
        drawn.push_back(a.drawn);
    EXPECT_EQ(drawn, (std::vector<bool>{true, false, true, false, true}));
}

TEST(StatisticsAxisTest, ValueLabelLadder) {
    struct Case {
        int32_t base;
        float scale;
        int32_t font;
        int32_t step;
    };
    const Case cases[] = {
        {1000, 0.1f, 12, 1000},  // 100 px a thousand: 1t, 2t, 3t ...
        {1000, 0.01f, 12, 2000}, // 10 px a thousand: 2t, 4t ...
        {1000, 0.005f, 12, 5000}, {1000, 0.0019f, 12, 10000}, {1, 2.0f, 12, 10}, {2000, 0.001f, 12, 20000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatLabelStep(c.base, c.scale, c.font), c.step) << c.base << " " << c.scale;
}

} // namespace

namespace {

// Every chart of the statistics reads at each display size: no heading, legend or figure runs
// into another, out of the parchment or off the display.
TEST_F(SideMenuStatistikTest, EveryChartReadsAtEverySize) {
    g_World.merchants[me].homeTown = 1;
    ASSERT_NE(g_World.GetOrCreateKontor(me, 1, true), nullptr);
    menu->Activate();
    Frames();
    CStatisticsParchment& chart = menu->GetParchment();
    for (const auto& [w, h] : kLayoutSizes) {
        SetDisplaySize(w, h);
        for (uint16_t c = 0; c < kStatCharts; ++c) {
            chart.SelectChart(c);
            Frames(1);
            if (!chart.IsVisible()) continue;
            const std::vector<std::string> faults = WindowLayoutFaults(chart, "the parchment", w, h);
            EXPECT_TRUE(faults.empty()) << "chart " << c << " at " << w << "x" << h << LayoutReport(faults);
        }
    }
    SetDisplaySize(800, 600);
}

// The legends of the charts that compare towns, of a good in one town and of the fleet.
TEST_F(SideMenuStatistikTest, RangeGoodAndFleetLegendsNameTheirFigures) {
    const auto name = [](uint32_t t) {
        return std::string(g_NameLists.townNameOf[t] ? g_NameLists.townNameOf[t] : "");
    };
    // Two weeks of four towns: town 2 is the largest, town 3 the smallest; only towns 1 and 2
    // brew beer, the smaller brewer in the older week.
    g_StatHistory.Reset();
    for (int week = 0; week < 2; ++week) {
        TownStatSnapshot snap;
        snap.towns.resize(4);
        const uint32_t people[4] = {4000, 5000, 9000 + 100u * week, 1200};
        for (uint32_t t = 0; t < 4; ++t) {
            snap.towns[t].population[0] = people[t];
            snap.towns[t].eventCounter = 3 + t;
            snap.towns[t].stock[GOOD_BEER] = 1000 * static_cast<int32_t>(t + 1) + 150;
        }
        snap.towns[1].production[GOOD_BEER] = week == 1 ? 300 : 900;
        snap.towns[2].production[GOOD_BEER] = 2500;
        snap.towns[1].valuesD[GOOD_BEER] = -450;
        g_StatHistory.weekly.push_back(snap);
    }
    g_StatHistory.weeksRecorded = 2;
    menu->Activate();
    Frames();
    CStatisticsParchment& chart = menu->GetParchment();
    chart.chosenGood = GOOD_BEER;
    chart.chosenTown = 1;
    struct Case {
        uint16_t chart;
        std::vector<std::string> labels, values;
    };
    const Case cases[] = {
        {7,
         {"largest town", "", "smallest town", ""},
         {name(2), "9100 inhabitants", name(3), "1200 inhabitants"}},
        {8, {"highest value", "", "lowest value", ""}, {name(3), "6 ships", name(0), "3 ships"}},
        // The towns that brew none are not the smallest brewers.
        {9,
         {"largest production", "", "smallest production", ""},
         {name(2), "12.5 barrels", name(1), "1.5 barrels"}},
        {10,
         {"largest amount of goods in stock", "", "smallest amount of goods in stock", ""},
         {name(3), "20 barrel", name(0), "5 barrel"}},
        // The newest week: the good in stock, made and drunk, and the exports of a negative balance.
        {20,
         {"goods in stock", "production", "consumption", "imports", "exports"},
         {"10 barrel", "4 barrel", "0 barrel", "0 barrel", "2 barrel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chart);
        chart.SelectChart(c.chart);
        Frames(1);
        ASSERT_EQ(chart.GetLegendCount(), c.labels.size());
        for (uint32_t i = 0; i < c.labels.size(); ++i) {
            EXPECT_EQ(chart.GetLegendLabel(i), c.labels[i]) << i;
            EXPECT_EQ(chart.GetLegendValue(i), c.values[i]) << i;
        }
    }

    // The fleet: two ships, one with a captain, one half worn; the load as the voyages give it.
    g_FleetManager.Reset(0, 0);
    const uint16_t a = MakePortShip(static_cast<uint8_t>(me), 1, true);
    const uint16_t b = MakePortShip(static_cast<uint8_t>(me), 1, false);
    g_FleetManager.ships[a].nextOfOwner = b;
    g_FleetManager.ships[b].nextOfOwner = SHIP_NONE;
    g_FleetManager.ships[b].condition = 500;
    g_FleetManager.ships[a].voyageCount = 2;
    g_FleetManager.ships[a].loadRatioSum = 1.6f;
    CMerchant& m = g_World.merchants[me];
    m.firstShip = a;
    m.shipCount = 2;
    m.fleetCapacity = 40000;
    ASSERT_NE(g_StatHistory.GetOrAddNode(me), nullptr);
    chart.SelectChart(13);
    Frames(1);
    const std::vector<std::string> labels = {"ships",           "total capacity",     "sailors",
                                             "captains",        "daily labour costs", "median workload",
                                             "median condition"};
    ASSERT_EQ(chart.GetLegendCount(), labels.size());
    for (uint32_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(chart.GetLegendLabel(i), labels[i]) << i;
    EXPECT_STREQ(chart.GetLegendValue(0), "2");
    EXPECT_STREQ(chart.GetLegendValue(1), "20");
    EXPECT_STREQ(chart.GetLegendValue(2), "60");
    EXPECT_STREQ(chart.GetLegendValue(3), "1");
    EXPECT_STREQ(chart.GetLegendValue(5), "40");
    EXPECT_STREQ(chart.GetLegendValue(6), "75");
    g_FleetManager.Reset(0, 0);
    g_StatHistory.Reset();
}

// Money, barrels and loads show their icon right of the value, percentages their sign; the
// plain values stand at the box's right edge.
TEST_F(SideMenuStatistikTest, LegendValuesLeaveTheirIconsRoom) {
    menu->Activate();
    Frames();
    CStatisticsParchment& chart = menu->GetParchment();
    g_StatHistory.Reset();
    ASSERT_NE(g_StatHistory.GetOrAddNode(me), nullptr);
    chart.SelectChart(13);
    Frames(1);
    ASSERT_EQ(chart.GetLegendCount(), 7u);
    TextRecorder recorder;
    chart.Draw(RYN_BACK_BUFFER);
    int32_t plainRight = -1, loadRight = -1, percentLeft = -1;
    for (const DrawnText& t : recorder.Texts()) {
        if (t.text == chart.GetLegendValue(1) && t.box.top > 0) loadRight = std::max(loadRight, t.box.right);
        if (t.text == "%") percentLeft = t.box.left;
    }
    // "ships" (plain style 5 stands beside the icon column too) and "total capacity" (load).
    for (const DrawnText& t : recorder.Texts())
        if (t.text == chart.GetLegendValue(0)) plainRight = std::max(plainRight, t.box.right);
    ASSERT_GT(loadRight, 0);
    ASSERT_GT(percentLeft, 0);
    EXPECT_GT(percentLeft, loadRight) << "the sign stands in the icon column";
    EXPECT_LE(plainRight, percentLeft);
    g_StatHistory.Reset();
}

} // namespace
