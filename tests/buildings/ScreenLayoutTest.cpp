// Every building screen from the smallest to the largest display: it stands inside the town
// view below the hub's top bar, every widget it puts on the screen lies inside it, and each of
// its pages draws and reads (no text into another, past its widget or frame, off the display).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScreenWorldSupport.h"
#include "../gamescreen/ParchmentTestSupport.h"
#include "2DLib/RynFont.h"
#include "app/AnimationPopup.h"
#include "buildings/BankParchment.h"
#include "buildings/BathHouseParchment.h"
#include "buildings/ScreenDrawing.h"
#include "buildings/ChurchParchment.h"
#include "buildings/GuildParchment.h"
#include "buildings/KontorParchment.h"
#include "buildings/LandTradeParchment.h"
#include "buildings/MarketHallParchment.h"
#include "buildings/ShipyardParchment.h"
#include "buildings/SmithyParchment.h"
#include "buildings/TavernParchment.h"
#include "buildings/TownGateParchment.h"
#include "buildings/TownHallParchment.h"
#include "commands/SessionTestSupport.h"
#include "fleet/FleetManager.h"
#include "gamescreen/TextBlockView.h"
#include "sidemenus/SideMenu_Bank.h"
#include "sidemenus/SideMenu_BathHouse.h"
#include "sidemenus/SideMenu_Church.h"
#include "sidemenus/SideMenu_Guild.h"
#include "sidemenus/SideMenu_Kontor.h"
#include "sidemenus/SideMenu_LandTrade.h"
#include "sidemenus/SideMenu_MarketHall.h"
#include "sidemenus/SideMenu_Shipyard.h"
#include "sidemenus/SideMenu_Smithy.h"
#include "sidemenus/SideMenu_Tavern.h"
#include "sidemenus/SideMenu_TownGate.h"
#include "sidemenus/SideMenu_TownHall.h"
#include "support/LayoutCheck.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"

namespace {

constexpr uint8_t kTown = 1;

class ScreenLayoutTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SetUpScreenWorld(true));
        g_World.towns[kTown].flags |= TOWN_HANSEATIC | 0xC0;
        g_World.AddMerchant(0, 0, 0, 0);
        g_World.AddMerchant(1, 0, 0, 0);
        g_Session.localMerchantIndex = 0;
        g_World.merchants[0].cash = 100000;
        g_World.merchants[0].residenceMask |= 1u << kTown;
        // Married with children: the personal page at its fullest.
        CMerchant& m = g_World.merchants[0];
        m.spouseTown = 0;
        m.spouseFirstName = 3;
        m.familyNotBefore = 0;
        m.personByteC = 2;
        m.spouseBonus = 3;
        m.childCount = 4;
        CKontor* kontor = g_World.GetOrCreateKontor(0, kTown, true);
        ASSERT_NE(kontor, nullptr);
        kontor->constructionDaysLeft = 0;
        view.SetMap(TownMapFile{}, kTown);
        popup = std::make_unique<CAnimationPopup>();
        ASSERT_TRUE(popup->Load("./scripts/animation.ini", 0));
        g_pAnimationPopup = popup.get();
        ClearOutgoing();
    }
    void TearDown() override {
        g_pAnimationPopup = nullptr;
        popup.reset();
        TearDownScreenWorld();
        ParchmentTest::TearDown();
    }

    std::unique_ptr<CAnimationPopup> popup;
};

struct ScreenCase {
    const char* name;
    std::function<std::unique_ptr<CBuildingScreen>()> make;
    int32_t pages;
};

struct Size {
    int32_t w, h;
};

template <typename T> std::function<std::unique_ptr<CBuildingScreen>()> Maker() {
    return [] { return std::unique_ptr<CBuildingScreen>(new T()); };
}

TEST_F(ScreenLayoutTest, EveryScreenAndItsWidgetsLieInsideTheViewAndReadAtEverySize) {
    const ScreenCase cases[] = {
        {"market hall", Maker<CMarketHallParchment>(), 3},
        {"trading office", Maker<CKontorParchment>(), kKontorPages},
        {"bath house", Maker<CBathHouseParchment>(), 2},
        {"tavern", Maker<CTavernParchment>(), 10},
        {"bank", Maker<CBankParchment>(), 11},
        {"church", Maker<CChurchParchment>(), 6},
        {"guild", Maker<CGuildParchment>(), 9},
        {"town hall", Maker<CTownHallParchment>(), kTownHallPages},
        {"town gate", Maker<CTownGateParchment>(), kGatePages},
        {"shipyard", Maker<CShipyardParchment>(), 6},
        {"smithy", Maker<CSmithyParchment>(), 2},
        {"land trade", Maker<CLandTradeParchment>(), 1},
    };
    for (const ScreenCase& c : cases) {
        std::unique_ptr<CBuildingScreen> screen = c.make();
        screen->Load("./scripts/BuildingParchment.ini", 0);
        screen->SetSize(kBuildingScreenWidth, kBuildingScreenHeight, 0);
        for (const Size s : {Size{800, 600}, Size{1024, 768}, Size{1600, 900}, Size{1920, 1200}}) {
            view.SetSize(s.w - 10, s.h - 20, 0);
            const int32_t before = hub.GetChildCount();
            screen->Open();
            ClearOutgoing();
            const int32_t x = screen->GetX(), y = screen->GetY();
            // The view stands at (10, 20): the screen is centred on it, below the top bar.
            EXPECT_GE(x, 10) << c.name << " " << s.w;
            EXPECT_GE(y, 20) << c.name << " " << s.w;
            EXPECT_LE(x + kBuildingScreenWidth, s.w) << c.name << " " << s.w;
            EXPECT_LE(y + kBuildingScreenHeight, s.h) << c.name << " " << s.w;
            // At opening every widget, and on each page the shown ones.
            auto inside = [&](bool shownOnly, int32_t page) {
                const int32_t after = hub.GetChildCount();
                for (int32_t i = before; i < after; ++i) {
                    const CDrawable* d = hub.GetChild(i);
                    if (!d || d == screen.get() || (shownOnly && !d->IsVisible())) continue;
                    const bool in = d->GetX() >= x && d->GetY() >= y &&
                                    d->GetX() + d->GetWidth() <= x + kBuildingScreenWidth &&
                                    d->GetY() + d->GetHeight() <= y + kBuildingScreenHeight;
                    EXPECT_TRUE(in) << c.name << " at " << s.w << " page " << page << ": child " << i
                                    << " at " << d->GetX() - x << "," << d->GetY() - y << " size "
                                    << d->GetWidth() << "x" << d->GetHeight();
                }
            };
            EXPECT_GT(hub.GetChildCount(), before) << c.name;
            inside(false, -1);
            for (int32_t page = -1; page < c.pages; ++page) {
                screen->ShowPage(page);
                screen->Update();
                screen->Draw(0);
                inside(true, page);
                // Each page reads: no text runs into another, past the widget it is written on,
                // under another widget, past the frame or off the display.
                std::vector<LayoutBox> boxes{
                    {"the frame", {x, y, x + kBuildingScreenWidth, y + kBuildingScreenHeight}}};
                TextRecorder recorder;
                ryn_SetRenderDest(RYN_BACK_BUFFER);
                screen->Draw(RYN_BACK_BUFFER);
                for (int32_t i = before; i < hub.GetChildCount(); ++i) {
                    CDrawable* d = hub.GetChild(i);
                    if (!d || d == screen.get() || !d->IsVisible()) continue;
                    d->Draw(RYN_BACK_BUFFER);
                    boxes.push_back(
                        {"widget " + std::to_string(i) + " (" +
                             std::string(static_cast<const char*>(d->GetClassName())) + ")",
                         {d->GetX(), d->GetY(), d->GetX() + d->GetWidth(), d->GetY() + d->GetHeight()}});
                }
                const std::vector<std::string> faults = LayoutFaults(recorder.Texts(), boxes, s.w, s.h);
                EXPECT_TRUE(faults.empty()) << c.name << " at " << s.w << "x" << s.h << " page " << page
                                            << ":" << LayoutReport(faults);
            }
            screen->Close();
            ClearOutgoing();
        }
    }
}

// The smith's word that production stopped stands whole inside the frame below the table and
// clear of the close cross, on both pages and at every size: the longest is wider than the page.
TEST_F(ScreenLayoutTest, TheSmithysStopLineStandsWholeInsideItsFrame) {
    CSmithyParchment screen;
    screen.Load("./scripts/BuildingParchment.ini", 0);
    screen.SetSize(kBuildingScreenWidth, kBuildingScreenHeight, 0);
    for (const uint8_t flag : {1, 2, 4, 8, 16}) {
        g_World.towns[kTown].weaponsmithFlags = flag;
        const std::string stop = CSmithyParchment::StopMessage(flag);
        for (const Size s : {Size{800, 600}, Size{1024, 768}, Size{1600, 900}, Size{1920, 1200}}) {
            view.SetSize(s.w - 10, s.h - 20, 0);
            const int32_t before = hub.GetChildCount();
            screen.Open();
            ClearOutgoing();
            const int32_t x = screen.GetX(), y = screen.GetY();
            for (int32_t page = 0; page < 2; ++page) {
                screen.ShowPage(page);
                screen.Update();
                std::vector<LayoutBox> boxes{
                    {"the frame", {x, y, x + kBuildingScreenWidth, y + kBuildingScreenHeight}}};
                TextRecorder recorder;
                ryn_SetRenderDest(RYN_BACK_BUFFER);
                screen.Draw(RYN_BACK_BUFFER);
                for (int32_t i = before; i < hub.GetChildCount(); ++i) {
                    CDrawable* d = hub.GetChild(i);
                    if (!d || d == &screen || !d->IsVisible()) continue;
                    d->Draw(RYN_BACK_BUFFER);
                    boxes.push_back(
                        {"widget " + std::to_string(i),
                         {d->GetX(), d->GetY(), d->GetX() + d->GetWidth(), d->GetY() + d->GetHeight()}});
                }
                // The line's pieces, in order, make the whole message (no heading, name or number
                // on the page is part of one).
                std::string shown;
                for (const DrawnText& t : recorder.Texts())
                    if (stop.find(t.text) != std::string::npos &&
                        std::any_of(t.text.begin(), t.text.end(),
                                    [](char c) { return std::isalpha(c) != 0; })) {
                        shown += (shown.empty() ? "" : " ") + t.text;
                        EXPECT_GE(t.box.left, x) << t.text << " at " << s.w << " page " << page;
                        EXPECT_LE(t.box.right, x + kBuildingScreenWidth)
                            << t.text << " at " << s.w << " page " << page;
                        EXPECT_LE(t.box.bottom, y + kBuildingScreenHeight)
                            << t.text << " at " << s.w << " page " << page;
                    }
                EXPECT_EQ(shown, stop) << s.w << " page " << page;
                const std::vector<std::string> faults = LayoutFaults(recorder.Texts(), boxes, s.w, s.h);
                EXPECT_TRUE(faults.empty())
                    << stop << " at " << s.w << " page " << page << ":" << LayoutReport(faults);
            }
            screen.Close();
            ClearOutgoing();
        }
    }
    g_World.towns[kTown].weaponsmithFlags = 0;
}

// The screens of the tavern, the bank, the church and the guild draw every page inside their
// frame: nothing spills over the town view beside them.
TEST_F(ScreenLayoutTest, TheServiceScreensDrawEveryPageInsideTheirFrame) {
    const ScreenCase cases[] = {
        {"tavern", Maker<CTavernParchment>(), 10},
        {"bank", Maker<CBankParchment>(), 11},
        {"church", Maker<CChurchParchment>(), 6},
        {"guild", Maker<CGuildParchment>(), 9},
    };
    for (const ScreenCase& c : cases) {
        std::unique_ptr<CBuildingScreen> screen = c.make();
        screen->Load("./scripts/BuildingParchment.ini", 0);
        screen->SetSize(kBuildingScreenWidth, kBuildingScreenHeight, 0);
        view.SetSize(790, 580, 0);
        screen->Open();
        ClearOutgoing();
        const int32_t left = screen->GetX(), top = screen->GetY();
        const int32_t right = left + kBuildingScreenWidth, bottom = top + kBuildingScreenHeight;
        for (int32_t page = 0; page < c.pages; ++page) {
            screen->ShowPage(page);
            screen->Update();
            ryn_SetRenderDest(RYN_BACK_BUFFER);
            ryn_Set2dClippingMode(RYN_CLIP_NONE);
            ryn_SetConstantColor(0xff00ff00u);
            ryn_FillSolidRect(0, 0, 1024, 768);
            screen->Draw(RYN_BACK_BUFFER);
            int32_t outside = 0, firstX = -1, firstY = -1;
            for (int32_t y = 0; y < 600; ++y)
                for (int32_t x = 0; x < 800; ++x)
                    if ((x < left || x >= right || y < top || y >= bottom) &&
                        Pixel(RYN_BACK_BUFFER, x, y) != 0xff00ff00u && outside++ == 0)
                        firstX = x, firstY = y;
            EXPECT_EQ(outside, 0) << c.name << " page " << page << ": first at " << firstX - left << ","
                                  << firstY - top;
        }
        screen->Close();
        ClearOutgoing();
    }
}

// Lines between a screen's edges: a block that fits the page keeps its lines, moved left when
// its margin is too narrow; only a line wider than the page is broken, at a blank.
TEST_F(ScreenLayoutTest, ScreenLinesMoveLeftBeforeTheyBreak) {
    const CRynFont* f = GetFont(0);
    ASSERT_NE(f, nullptr);
    const std::string word = "interested ";
    std::string wide;
    while (f->GetTextWidth(wide + word) < kBuildingScreenWidth - 2 * 20)
        wide += word;
    struct Case {
        std::string line;
        int32_t margin;
        int32_t lines;
    };
    for (const Case& c : {Case{"short", 50, 1}, Case{wide, 50, 1}, Case{wide + wide, 50, 2}}) {
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_Set2dClippingMode(RYN_CLIP_NONE);
        ryn_SetConstantColor(0xff00ff00u);
        ryn_FillSolidRect(0, 0, 1024, 768);
        const int32_t end = ScreenLines(RYN_BACK_BUFFER, 0, 100 + c.margin, 50, 100,
                                        100 + kBuildingScreenWidth, {c.line.c_str()}, 20);
        EXPECT_EQ(end, 50 + 20 * c.lines) << c.line.size();
        int32_t right = -1;
        for (int32_t y = 50; y < end; ++y)
            for (int32_t x = 0; x < 800; ++x)
                if (Pixel(RYN_BACK_BUFFER, x, y) != 0xff00ff00u) right = std::max(right, x);
        EXPECT_LT(right, 100 + kBuildingScreenWidth) << c.line.size();
    }
}

// A caption stands on its plate, however long: a long one is written smaller.
TEST_F(ScreenLayoutTest, ACaptionStaysOnItsPlate) {
    CBankParchment window;
    window.CDrawable::SetPosition(Point3{100, 40, 0});
    window.SetSize(kBuildingScreenWidth, kBuildingScreenHeight, 0);
    const int32_t middle = 100 + kBuildingScreenWidth / 2;
    for (const char* caption : {"Join", "Donations for redecorating the church",
                                "Trade Contracts in the Mediterranean", "discovered trading centres"}) {
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_Set2dClippingMode(RYN_CLIP_NONE);
        ryn_SetConstantColor(0xff00ff00u);
        ryn_FillSolidRect(0, 0, 1024, 768);
        CTextBlockView::DrawCaption(caption, window);
        int32_t inked = 0, lowest = 9999, highest = -1;
        for (int32_t y = 40; y < 120; ++y)
            for (int32_t x = 0; x < 800; ++x)
                if (Pixel(RYN_BACK_BUFFER, x, y) != 0xff00ff00u) {
                    ++inked;
                    lowest = std::min(lowest, x);
                    highest = std::max(highest, x);
                }
        EXPECT_GT(inked, 0) << caption;
        // The plate, when drawn, lies from 146 pixels left of the middle.
        EXPECT_GE(lowest, middle - kCaptionPlateWidth / 2) << caption;
        EXPECT_LE(highest, middle + kCaptionPlateWidth / 2) << caption;
    }
}

// A building's side menu shows its title at the top: the first button row stands below it.
TEST_F(ScreenLayoutTest, EverySideMenuTitleStandsAboveItsButtons) {
    struct MenuCase {
        const char* name;
        std::function<std::unique_ptr<CBuildingSideMenu>()> make;
        // Every button has its row (the tavern shows only the persons present).
        bool allRows = true;
    };
    const auto probe = []<typename T>(T*) -> std::function<std::unique_ptr<CBuildingSideMenu>()> {
        return [] { return std::unique_ptr<CBuildingSideMenu>(new T()); };
    };
    const MenuCase cases[] = {
        {"bank", probe(static_cast<CSideMenu_Bank*>(nullptr))},
        {"bath house", probe(static_cast<CSideMenu_BathHouse*>(nullptr))},
        {"church", probe(static_cast<CSideMenu_Church*>(nullptr))},
        {"guild", probe(static_cast<CSideMenu_Guild*>(nullptr))},
        {"trading office", probe(static_cast<CSideMenu_Kontor*>(nullptr))},
        {"land trade", probe(static_cast<CSideMenu_LandTrade*>(nullptr))},
        {"market hall", probe(static_cast<CSideMenu_MarketHall*>(nullptr))},
        {"shipyard", probe(static_cast<CSideMenu_Shipyard*>(nullptr))},
        {"smithy", probe(static_cast<CSideMenu_Smithy*>(nullptr))},
        {"tavern", probe(static_cast<CSideMenu_Tavern*>(nullptr)), false},
        // Before it has chosen its buttons the gate lays out all eight.
        {"town gate", probe(static_cast<CSideMenu_TownGate*>(nullptr))},
        {"town hall", probe(static_cast<CSideMenu_TownHall*>(nullptr))},
    };
    // The headline is drawn 10 pixels below the menu's top in the headline font; its letters'
    // descenders may reach a little over the buttons' clear top edge.
    const int32_t headlineBottom = 10 + FontHeight(kHeadlineFont) - 2;
    ASSERT_GT(headlineBottom, 10);
    for (const MenuCase& c : cases) {
        std::unique_ptr<CBuildingSideMenu> menu = c.make();
        ASSERT_TRUE(menu->Load("./scripts/sidemenu.ini", 0)) << c.name;
        // The hub's side menu area at 800x600 and at 1920x1200.
        for (const int32_t left : {544, 1664}) {
            constexpr int32_t kTop = 264, kHeight = 336;
            menu->SetPosition(left, kTop, 0);
            menu->SetSize(256, kHeight, 0);
            const int32_t first = menu->GetFirstRowY() - kTop;
            EXPECT_GE(first, headlineBottom) << c.name << " at " << left;
            const int32_t last =
                first + (menu->GetButtonCount() - 1) * menu->GetRowStep() + menu->GetButton(0).GetHeight();
            if (c.allRows) {
                EXPECT_LE(last, kHeight) << c.name << " at " << left;
            }
            // Rows never overlap.
            EXPECT_GE(menu->GetRowStep(), menu->GetButton(0).GetHeight()) << c.name << " at " << left;
        }
    }
}

// The rows of a menu that shows only the buttons that apply, for every count of them: the rows
// stay in the menu below its title and never overlap; the wanted rows stand while they fit.
TEST_F(ScreenLayoutTest, RowsOfAnyCountFitTheMenu) {
    class Menu : public CBuildingSideMenu {
    public:
        Menu() : CBuildingSideMenu({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, 4, true) {}
        // The first row and the step.
        std::pair<int32_t, int32_t> Plan(int32_t rows) const {
            const int32_t h = m_buttons[0].GetHeight();
            const RowPlan p = FitRows(GetHeight() / 2 - (rows / 2) * m_headlineHeight, h + h / 4, rows);
            return {p.first, p.step};
        }
        int32_t HeadlineHeight() const { return m_headlineHeight; }
    };
    Menu menu;
    ASSERT_TRUE(menu.Load("./scripts/sidemenu.ini", 0));
    constexpr int32_t kHeight = 336;
    menu.SetSize(256, kHeight, 0);
    const int32_t h = menu.GetButton(0).GetHeight();
    ASSERT_GT(h, 0);
    for (int32_t rows = 1; rows <= menu.GetButtonCount(); ++rows) {
        const auto [first, step] = menu.Plan(rows);
        const int32_t wantedFirst = kHeight / 2 - (rows / 2) * menu.HeadlineHeight();
        const bool wantedFits = wantedFirst + (rows - 1) * (h + h / 4) + h <= kHeight - h / 4;
        EXPECT_GE(first, std::min(wantedFirst, (5 * menu.HeadlineHeight()) / 2)) << rows;
        EXPECT_LE(first + (rows - 1) * step + h, kHeight) << rows;
        EXPECT_GE(step, h) << rows;
        if (wantedFits) {
            EXPECT_EQ(first, wantedFirst) << rows;
            EXPECT_EQ(step, h + h / 4) << rows;
        }
    }
}

} // namespace
