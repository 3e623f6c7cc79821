#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <memory>
#include <string>
#include <vector>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/TextureList.h"
#include "Rand.h"
#include "buildings/TownInfoDialog.h"
#include "commands/CommandExecutor.h"
#include "commands/handlers/ConvoyCommands.h"
#include "commands/handlers/RouteCommands.h"
#include "fleet/AutoRoute.h"
#include "seabattle/BattleTable.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShipActor.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/FleetParchmentSupport.h"
#include "gamescreen/ParchmentDrawing.h"
#include "gamescreen/TradeParchment.h"
#include "gamescreen/WindowNotices.h"
#include "support/LayoutCheck.h"
#include "sidemenus/ShipDisplay.h"
#include "sidemenus/SideMenu_Ship.h"
#include "world/Goods.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {

struct Posted {
    uint32_t type, a, b, c, d;
    friend bool operator==(const Posted&, const Posted&) = default;
};

std::vector<Posted> Sent() {
    std::vector<Posted> out;
    for (const GameCommand& c : Outgoing())
        out.push_back(Posted{c.type, c.params[0], c.params[1], c.params[2], c.params[3]});
    return out;
}

class SideMenuShipTest : public FleetParchmentTest {
protected:
    void SetUp() override {
        FleetParchmentTest::SetUp();
        if (HasFatalFailure()) return;
        text = std::make_unique<CDialogParchment>();
        ASSERT_TRUE(text->Load("./scripts/parchment.ini", 0));
        g_pDialogParchment = text.get();
        g_pSideMenuShip = &menu;
        menu.Load("./scripts/sidemenu.ini", 0);
        g_RouteStore.Free();
    }
    void TearDown() override {
        g_RouteStore.Free();
        g_pSideMenuShip = nullptr;
        g_pDialogParchment = nullptr;
        text.reset();
        FleetParchmentTest::TearDown();
    }
    // Selects and lets the menu roll down (no roll time without the side menus' style).
    void Show(std::vector<uint16_t> ships, uint8_t flags) {
        chosen = std::move(ships);
        menu.SetSelection(ShipSelection{static_cast<uint16_t>(chosen.size()), chosen.data(), flags});
        for (int32_t i = 0; i < 4 && menu.GetMenuState() != kMenuOpen; ++i)
            menu.Update();
    }
    // A ring of stops in the towns given, the first marked; the ship names the first.
    static std::vector<uint16_t> MakeRoute(uint16_t ship, std::vector<uint8_t> towns) {
        std::vector<uint16_t> stops;
        for (uint8_t t : towns) {
            const uint16_t s = g_RouteStore.AllocStop();
            g_RouteStore.GetStop(s)->town = t;
            g_RouteStore.GetStop(s)->flags = 0;
            stops.push_back(s);
        }
        for (size_t i = 0; i < stops.size(); ++i)
            g_RouteStore.GetStop(stops[i])->next = stops[(i + 1) % stops.size()];
        g_RouteStore.GetStop(stops[0])->flags = ROUTESTOP_FIRST;
        Ship(ship).routeStop = stops[1 % stops.size()];
        return stops;
    }

    // A convoy of the ships given, led by the first.
    static void MakeConvoy(const std::vector<uint16_t>& ships) {
        CConvoy* c = g_FleetManager.CreateConvoy(g_FleetManager.activeConvoysHead, ships[0]);
        ASSERT_NE(c, nullptr);
        c->leader = ships[0];
        for (size_t i = 1; i < ships.size(); ++i)
            g_FleetManager.AddShipToConvoyOf(ships[0], ships[i]);
    }

    // A sea battle on screen with the ship as its only actor, numbered `actor`.
    static CSeaBattle* ShowBattleWith(uint16_t ship, uint16_t actor) {
        const uint8_t slot = g_BattleTable.CreateBattle();
        CSeaBattle* b = g_BattleTable.GetBattle(slot);
        if (!b) return nullptr;
        b->AllocateSlots(static_cast<uint16_t>(actor + 8));
        b->actors[0] = std::make_unique<CShipActor>(ship, b, b, actor, 0);
        b->actorCount = 1;
        g_BattleTable.shownBattle = slot;
        return b;
    }

    std::unique_ptr<CDialogParchment> text;
    CSideMenu_Ship menu;
    std::vector<uint16_t> chosen;
};

TEST_F(SideMenuShipTest, ViewAndFirstPageFollowTheSelection) {
    const uint16_t own = MakeShip(0, 1, "Own"), other = MakeShip(0, 1, "Other"),
                   rival = MakeShip(1, 1, "Rival");
    const uint16_t mate = MakeShip(1, 1, "Mate");
    CConvoy* c = g_FleetManager.CreateConvoy(g_FleetManager.activeConvoysHead, rival);
    ASSERT_NE(c, nullptr);
    c->leader = rival;
    g_FleetManager.AddShipToConvoyOf(rival, mate);
    struct Case {
        const char* what;
        std::vector<uint16_t> ships;
        uint8_t flags;
        int32_t view, page;
    } cases[] = {
        {"one own ship", {own}, 0, SHIPVIEW_OWN_SHIP, SHIPPAGE_GOODS},
        {"one own ship in a battle", {other}, kSelectBattleSingle, SHIPVIEW_OWN_SHIP, SHIPPAGE_DECK},
        {"two ships", {own, other}, 0, SHIPVIEW_GROUP, SHIPPAGE_LIST},
        {"a group of one", {own}, kSelectGroup, SHIPVIEW_GROUP, SHIPPAGE_LIST},
        {"a foreign ship", {rival}, 0, SHIPVIEW_FOREIGN_SHIP, SHIPPAGE_FOREIGN},
        {"a foreign convoy", {rival}, kSelectConvoy, SHIPVIEW_FOREIGN_CONVOY, SHIPPAGE_FOREIGN},
        {"convoy flag on a ship in none", {own}, kSelectConvoy, SHIPVIEW_OWN_SHIP, SHIPPAGE_GOODS},
    };
    for (const Case& k : cases) {
        Show(k.ships, k.flags);
        EXPECT_EQ(menu.GetShownView(), k.view) << k.what;
        EXPECT_EQ(menu.GetPage(), k.page) << k.what;
    }
    // A shown convoy answers its chosen ship (the leader) unless the whole convoy is asked for.
    Show({mate}, kSelectConvoy);
    const uint16_t* ids = nullptr;
    ASSERT_EQ(menu.GetSelection(&ids, nullptr, false), 1);
    EXPECT_EQ(ids[0], rival);
    EXPECT_EQ(menu.GetSelection(&ids, nullptr, true), 2);
}

TEST_F(SideMenuShipTest, ReselectionAndRemovalNotices) {
    const uint16_t a = MakeShip(0, 1, "A"), b = MakeShip(0, 1, "B"), c = MakeShip(0, 1, "C");
    Show({a}, 0);
    const uint32_t stamp = menu.GetChangeCount();
    Show({a}, 0);
    EXPECT_EQ(menu.GetChangeCount(), stamp) << "the same ship again changes nothing";

    // A group loses a removed ship and shows the rest; the ids stay ordered by name.
    Show({c, a, b}, kSelectGroup);
    const uint16_t* ids = nullptr;
    ASSERT_EQ(menu.GetSelection(&ids, nullptr, true), 3);
    EXPECT_EQ(std::vector<uint16_t>(ids, ids + 3), (std::vector<uint16_t>{a, b, c}));
    menu.OnShipRemoved(b, 23);
    ASSERT_EQ(menu.GetSelection(&ids, nullptr, true), 2);
    EXPECT_EQ(std::vector<uint16_t>(ids, ids + 2), (std::vector<uint16_t>{a, c}));
    // A ship put up for auction leaves the group at the next frame.
    Ship(c).state = SHIP_BOUGHT;
    menu.Update();
    EXPECT_EQ(menu.GetSelection(&ids, nullptr, true), 1);
    Ship(c).state = SHIP_IDLE;

    // The shown single ship removed: the menu lets go.
    Show({a}, 0);
    menu.OnShipRemoved(a, 23);
    EXPECT_EQ(menu.GetSelection(&ids, nullptr, true), 0);
    EXPECT_EQ(menu.GetView(), SHIPVIEW_NONE);

    // A shown convoy dissolved: the menu lets go as well.
    CConvoy* cv = g_FleetManager.CreateConvoy(g_FleetManager.activeConvoysHead, b);
    ASSERT_NE(cv, nullptr);
    cv->leader = b;
    Show({b}, kSelectConvoy);
    ASSERT_EQ(menu.GetShownView(), SHIPVIEW_OWN_CONVOY);
    menu.OnConvoyRemoved(Ship(b).convoy);
    EXPECT_EQ(menu.GetSelection(&ids, nullptr, true), 0);
}

TEST_F(SideMenuShipTest, ForeignValuesAreDistortedByTheShipsIndex) {
    // The table of the shown-value error for the indices and moduli the menu uses.
    struct Case {
        int32_t value;
        uint32_t modulus, index;
        int32_t delta;
    } cases[] = {
        {100, 20, 10, 0},
        {100, 20, 0, -10},
        {50, 40, 10, -5},
        {50, 40, 0, -10},
        {3, 70, 0, -2},
        {3, 70, 35, 0},
        {0, 40, 0, 0},
        {7, 20, 19, 0},
        // Large values that overflow a 32-bit product keep their sign and size.
        {1000000, 70, 0, -350000},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ShownDelta(k.value, k.modulus, k.index), k.delta) << k.value << " " << k.index;

    std::vector<uint16_t> ships;
    for (int32_t i = 0; i < 72; ++i)
        ships.push_back(MakeShip(1, 1, "Foreign"));
    const auto at = [&](uint32_t index) -> CShip& {
        for (uint16_t s : ships)
            if (s == index) return Ship(s);
        ADD_FAILURE() << "no ship " << index;
        return Ship(ships[0]);
    };
    CShip& ten = at(10);
    ten.condition = 500;
    ten.maxCondition = 1000;
    ten.weaponStrength = 40;
    ten.crew = 20;
    EXPECT_EQ(GetShownShipCondition(ten), 50);
    EXPECT_EQ(GetShownShipStrength(ten), 40);
    EXPECT_EQ(GetShownShipCrew(ten), 22);
    CShip& zero = at(0);
    zero.condition = 950;
    zero.maxCondition = 1000;
    zero.crew = 0;
    zero.load = 3 * 200;
    EXPECT_EQ(GetShownShipCondition(zero), 100) << "clamped";
    EXPECT_EQ(GetShownShipCrew(zero), 1) << "never below one";
    EXPECT_EQ(GetShownShipLoad(zero), 5 * 200);
    zero.capacity = 4 * 200;
    EXPECT_EQ(GetShownShipLoad(zero), 4 * 200) << "not above the capacity";
    // The player's own ship shows exactly.
    zero.owner = 0;
    EXPECT_EQ(GetShownShipCrew(zero), 0);
}

TEST_F(SideMenuShipTest, RatingGoodsValueAndWeaponSlotPictures) {
    struct Rating {
        int32_t value, big, small;
        bool half;
        int32_t count;
    } ratings[] = {
        {0, 0, 0, false, 0},  {1, 0, 1, false, 1},  {9, 0, 1, false, 1},
        {44, 1, 3, false, 3}, {10, 0, 2, false, 2}, {100000, 5, 0, false, 5},
    };
    for (const Rating& k : ratings) {
        const RatingIcons r = GetRatingIcons(k.value);
        EXPECT_EQ(r.big, k.big) << k.value;
        EXPECT_EQ(r.small, k.small) << k.value;
        EXPECT_EQ(r.half, k.half) << k.value;
        EXPECT_EQ(r.count, k.count) << k.value;
    }
    const std::pair<int32_t, int32_t> values[] = {{-5, 0},     {0, 0},      {1, 1},      {3249, 1},
                                                  {3250, 2},   {93250, 6},  {93258, 6},  {93259, 7},
                                                  {129249, 7}, {129250, 8}, {9999999, 8}};
    for (const auto& [value, n] : values)
        EXPECT_EQ(GoodsValueIconCount(value), n) << value;
    EXPECT_EQ(WeaponSlotPicture(0, true), 6);
    EXPECT_EQ(WeaponSlotPicture(5, false), 17);
    EXPECT_EQ(WeaponSlotPicture(SLOT_EMPTY, true), 18);
    EXPECT_EQ(WeaponSlotPicture(SLOT_ABSENT, true), -1);
    std::vector<int32_t> all(kDeckTopSlots, kDeckTopSlots + 12);
    all.insert(all.end(), kDeckBottomSlots, kDeckBottomSlots + 12);
    std::sort(all.begin(), all.end());
    for (int32_t i = 0; i < 24; ++i)
        EXPECT_EQ(all[static_cast<size_t>(i)], i) << "every slot in one row";
}

TEST_F(SideMenuShipTest, StatusByState) {
    const uint16_t s = MakeShip(0, 1, "S");
    g_World.towns[1].flags = 0;
    struct Case {
        uint16_t state;
        ShipStatusIcon icon;
        const char* text; // empty: the town's name or a day count
    } cases[] = {
        {SHIP_IDLE, STATUS_ICON_ANCHOR, ""},
        {SHIP_BOUGHT, STATUS_ICON_AUCTION, "Auction"},
        {SHIP_OFFERED, STATUS_ICON_OFFERED, "Offered"},
        {SHIP_LOST, STATUS_ICON_SUNK, "Sunk"},
        {SHIP_EXPEDITION, STATUS_ICON_NONE, "Expedition"},
        {SHIP_ATTACKING, STATUS_ICON_NONE, "Sea battle"},
        {SHIP_MISSION_TIMED, STATUS_ICON_LAID_UP, "Hanseatic League Fleet"},
        {SHIP_AT_SEA, STATUS_ICON_ANCHOR, "at sea"},
    };
    for (const Case& k : cases) {
        Ship(s).state = k.state;
        Ship(s).destinationTown = 255;
        const ShipStatus st = GetShipStatus(s);
        EXPECT_EQ(st.icon, k.icon) << k.state;
        if (*k.text) {
            EXPECT_EQ(st.text, k.text) << k.state;
        }
    }
    // Under way to a town: the days left and its name, with the sailing icon.
    Ship(s).state = SHIP_LEAVING;
    Ship(s).destinationTown = 0;
    Ship(s).arrivalTick = g_World.tick / 256 * 256 + 3 * 256 + 10;
    const ShipStatus sailing = GetShipStatus(s);
    EXPECT_EQ(sailing.icon, STATUS_ICON_SAILING);
    EXPECT_EQ(sailing.text.rfind("3 days", 0), 0u) << sailing.text;
}

TEST_F(SideMenuShipTest, TabsFollowTheView) {
    const uint16_t a = MakeShip(0, 1, "A"), b = MakeShip(0, 1, "B"), far = MakeShip(0, 0, "Far");
    Show({a, b}, kSelectGroup);
    EXPECT_TRUE(menu.GetTabState(SHIPTAB_CONVOY_BUILD).enabled) << "two idle ships in one town";
    EXPECT_FALSE(menu.GetTabState(SHIPTAB_GOODS).enabled);
    Show({a, far}, kSelectGroup);
    EXPECT_FALSE(menu.CanFormConvoy()) << "another town";
    Show({a}, 0);
    EXPECT_TRUE(menu.GetTabState(SHIPTAB_CONVOY_BUILD).enabled);
    EXPECT_FALSE(menu.GetTabState(SHIPTAB_CONVOY_SHOW).visible);
    EXPECT_FALSE(menu.GetTabState(SHIPTAB_AUTO_TRADE).enabled) << "no captain";
    // The greyed route tab says why, in the game's string table.
    if (!std::filesystem::exists("scripts/texts.ini"))
        std::filesystem::create_symlink(std::filesystem::path(KORVADINE_DATA_DIR) / "scripts" / "texts.ini",
                                        "scripts/texts.ini");
    menu.Update();
    CString why;
    menu.GetTab(SHIPTAB_AUTO_TRADE).GetTooltipText(why, kStateDisabled);
    EXPECT_NE(std::string(why.GetString()).find("captain"), std::string::npos) << why.GetString();
    GiveCaptain(a);
    EXPECT_TRUE(menu.GetTabState(SHIPTAB_AUTO_TRADE).enabled);
    menu.Update();
    menu.GetTab(SHIPTAB_AUTO_TRADE).GetTooltipText(why);
    EXPECT_TRUE(why.IsEmpty()) << why.GetString();
    Ship(a).state = SHIP_AT_SEA;
    EXPECT_FALSE(menu.GetTabState(SHIPTAB_CONVOY_BUILD).enabled) << "at sea";
}

TEST_F(SideMenuShipTest, CrewPageDismissesSailorsAndThePirateFlagWaitsForTheSea) {
    const uint16_t s = MakeShip(0, 1, "S");
    Ship(s).crew = 40;
    GiveCaptain(s);
    Show({s}, 0);
    ASSERT_EQ(menu.GetMenuState(), kMenuOpen);
    Click(menu.GetTab(SHIPTAB_CREW));
    menu.Update();
    ASSERT_EQ(menu.GetPage(), SHIPPAGE_CREW);
    for (int32_t i = 0; i < 45; ++i) {
        Click(menu.GetPlus());
        menu.Update();
    }
    EXPECT_EQ(menu.GetDismissCount(), 40);
    menu.Update();
    EXPECT_FALSE(menu.GetPlus().IsEnabled()) << "all sailors chosen";
    EXPECT_FALSE(menu.GetPirate().IsEnabled()) << "in port";
    ClearOutgoing();
    Click(menu.GetDismissSailors());
    menu.Update();
    EXPECT_EQ(Sent(), (std::vector<Posted>{{CMD_DISMISS_SAILORS, s, 40, 0, 0}}));
    EXPECT_EQ(menu.GetDismissCount(), 0);
    // Under way nothing of the crew can be changed.
    Ship(s).state = SHIP_LEAVING;
    menu.Update();
    EXPECT_FALSE(menu.GetMinus().IsEnabled());
    EXPECT_FALSE(menu.GetDismissSailors().IsEnabled());
    EXPECT_FALSE(menu.GetDismissCaptain().IsEnabled());
}

// The crew page's last controls, the captain's buttons, stay inside the menu at the hub's
// smallest and largest sizes; the short menu gives the ship's picture up for them.
TEST_F(SideMenuShipTest, CrewPageFitsTheMenuAtEverySize) {
    struct Case {
        int32_t y, height;
        bool picture;
    };
    const uint16_t s = MakeShip(0, 1, "S");
    GiveCaptain(s);
    Show({s}, 0);
    Click(menu.GetTab(SHIPTAB_CREW));
    menu.Update();
    ASSERT_EQ(menu.GetPage(), SHIPPAGE_CREW);
    // The layout places the crew page's lines from the menu's corner, below the header and its
    // picture, at every height.
    for (const Case c : {Case{262, 338, false}, Case{262, 938, false}}) {
        SCOPED_TRACE(c.height);
        menu.CDrawable::SetPosition(Point3{544, c.y, 0});
        menu.SetSize(256, c.height, 0);
        menu.Relayout();
        for (CQuorlenButton* b : {&menu.GetDismissCaptain(), &menu.GetPirate(), &menu.GetDismissSailors()}) {
            EXPECT_LE(b->GetY() + b->GetHeight(), c.y + c.height);
            EXPECT_GE(b->GetX(), 544);
            EXPECT_LE(b->GetX() + b->GetWidth(), 544 + 256);
        }
        EXPECT_EQ(menu.ShowsPicture(), c.picture);
        // The buttons of a row stand side by side.
        auto apart = [](CQuorlenButton& a, CQuorlenButton& b) {
            return a.GetX() + a.GetWidth() <= b.GetX() || b.GetX() + b.GetWidth() <= a.GetX() ||
                   a.GetY() + a.GetHeight() <= b.GetY() || b.GetY() + b.GetHeight() <= a.GetY();
        };
        EXPECT_TRUE(apart(menu.GetMinus(), menu.GetPlus()));
        EXPECT_TRUE(apart(menu.GetPlus(), menu.GetDismissSailors()));
        EXPECT_TRUE(apart(menu.GetDismissCaptain(), menu.GetPirate()));
    }
}

TEST_F(SideMenuShipTest, DisbandForTheLeaderLeaveForAMemberWithTheNameEscaped) {
    const uint16_t lead = MakeShip(0, 1, "Lead\\er"), member = MakeShip(0, 1, "Member");
    ASSERT_NO_FATAL_FAILURE(MakeConvoy({lead, member}));
    const uint16_t convoy = Ship(lead).convoy;
    ASSERT_EQ(Ship(member).convoy, convoy);

    Show({member}, 0);
    ASSERT_EQ(menu.GetShownView(), SHIPVIEW_OWN_SHIP);
    menu.AskDisbandOrLeave();
    ASSERT_TRUE(text->IsVisible());
    EXPECT_EQ(text->GetCallbackData(), (static_cast<uint32_t>(member) << 16) | 1u);
    ClearOutgoing();
    CSideMenu_Ship::OnDisbandAnswer(text->GetCallbackData(), kParchmentFirstButton);
    EXPECT_EQ(Sent(), (std::vector<Posted>{{CMD_LEAVE_CONVOY, member, 0, 0, 0}}));
    text->Close();

    Show({lead}, 0);
    menu.AskDisbandOrLeave();
    EXPECT_EQ(text->GetCallbackData(), static_cast<uint32_t>(convoy) << 16);
    ClearOutgoing();
    CSideMenu_Ship::OnDisbandAnswer(text->GetCallbackData(), kParchmentFirstButton + 1);
    EXPECT_TRUE(Sent().empty()) << "No";
    CSideMenu_Ship::OnDisbandAnswer(text->GetCallbackData(), kParchmentFirstButton);
    EXPECT_EQ(Sent(), (std::vector<Posted>{{CMD_DISSOLVE_CONVOY, convoy, 0, 0, 0}}));
}

TEST_F(SideMenuShipTest, RouteEditorPostsItsEdits) {
    const uint16_t s = MakeShip(0, 1, "S");
    GiveCaptain(s);
    Show({s}, 0);
    // No route: the town chosen on the one row creates it.
    ClearOutgoing();
    EXPECT_TRUE(menu.GetRouteStops().empty());
    menu.ApplyChosenTown(0, 1);
    EXPECT_EQ(Sent(), (std::vector<Posted>{{CMD_ROUTE_CREATE, s, 1, 1, 0}}));

    const std::vector<uint16_t> stops = MakeRoute(s, {0, 1, 0, 1});
    ASSERT_EQ(menu.GetRouteStops(), stops) << "rows start at the first stop";
    ClearOutgoing();
    menu.ApplyChosenTown(4, 0);   // the extra row adds after the last stop
    menu.ApplyChosenTown(1, 0);   // a row with a stop changes its town
    menu.ApplyChosenTown(4, 200); // no town on the extra row: nothing
    EXPECT_EQ(Sent(), (std::vector<Posted>{{CMD_ROUTE_STOP_EDIT, stops[3], 1, 0, s},
                                           {CMD_ROUTE_STOP_EDIT, stops[1], 0, 0, s}}));

    // The docking mode cycles dock, repair, skip, dock; the button's tooltip names the mode.
    Click(menu.GetTab(SHIPTAB_AUTO_TRADE));
    menu.Update();
    ASSERT_EQ(menu.GetPage(), SHIPPAGE_ROUTE);
    EXPECT_EQ(menu.GetRouteDockButton(2).GetTooltipId(0), 20056);
    ClearOutgoing();
    AutoRouteStop& r = *g_RouteStore.GetStop(stops[2]);
    const int32_t tips[3] = {20058, 20057, 20056};
    for (int32_t i = 0; i < 3; ++i) {
        menu.CycleDockingMode(2);
        r.flags = static_cast<uint8_t>(Outgoing().back().params[1]);
        menu.Update();
        EXPECT_EQ(menu.GetRouteDockButton(2).GetTooltipId(0), tips[i]) << i;
    }
    EXPECT_EQ(Sent(),
              (std::vector<Posted>{{CMD_ROUTE_STOP_FLAGS, stops[2], ROUTESTOP_REPAIR, 0, 0},
                                   {CMD_ROUTE_STOP_FLAGS, stops[2], ROUTESTOP_REPAIR | ROUTESTOP_SKIP, 0, 0},
                                   {CMD_ROUTE_STOP_FLAGS, stops[2], 0, 0, 0}}));

    // Row 2 dragged above the first: to the front; dropped where it is: nothing.
    ClearOutgoing();
    menu.DropRouteStop(2, -1);
    menu.DropRouteStop(2, 1);
    menu.DropRouteStop(1, 2);
    EXPECT_EQ(Sent(), (std::vector<Posted>{{CMD_ROUTE_EDIT, s, stops[2], stops[3], 1},
                                           {CMD_ROUTE_EDIT, s, stops[1], stops[2], 0}}));

    // Starting needs the captain and posts for the ship; running, the button stops it.
    ClearOutgoing();
    menu.StartStopRoute();
    EXPECT_EQ(Sent(), (std::vector<Posted>{{CMD_ROUTE_START_STOP, s, 1, 0, 0}}));
    Ship(s).routeFlags = SHIPROUTE_ACTIVE;
    ClearOutgoing();
    menu.StartStopRoute();
    EXPECT_EQ(Sent(), (std::vector<Posted>{{CMD_ROUTE_START_STOP, s, 0, 0, 0}}));
}

TEST_F(SideMenuShipTest, RouteTownsLeaveOutHarboursClosedToCogsInAConvoyWithOne) {
    const uint16_t lead = MakeShip(0, 1, "Lead", 0), cog = MakeShip(0, 1, "Cog", 2);
    g_World.towns[0].flags |= 0x01;
    Show({lead}, 0);
    EXPECT_EQ(menu.RouteTownChoices(), (std::vector<uint8_t>{0, 1}));
    CConvoy* c = g_FleetManager.CreateConvoy(g_FleetManager.activeConvoysHead, lead);
    ASSERT_NE(c, nullptr);
    c->leader = lead;
    g_FleetManager.AddShipToConvoyOf(lead, cog);
    EXPECT_EQ(menu.RouteTownChoices(), (std::vector<uint8_t>{1}));
    g_World.towns[0].flags &= ~0x01u;
}

TEST_F(SideMenuShipTest, AWaitingForeignConvoyTellsWhenAndWhereItSails) {
    const uint16_t lead = MakeShip(1, 1, "Lead");
    CConvoy* c = g_FleetManager.CreateConvoy(g_FleetManager.activeConvoysHead, lead);
    ASSERT_NE(c, nullptr);
    c->leader = lead;
    c->toTown = 0;
    Ship(lead).state = SHIP_WAITING;
    Ship(lead).departureTick = GetTickFromDate(12, 2, 1321); // months count from 0 here
    Show({lead}, kSelectConvoy);
    ASSERT_EQ(menu.GetShownView(), SHIPVIEW_FOREIGN_CONVOY);
    menu.Update();
    const std::string town = g_NameLists.townNameOf[0] ? g_NameLists.townNameOf[0] : "";
    EXPECT_EQ(menu.GetDeparture(), "Sails on 12. March 1321 to " + town + ".");
    // Once it sails the line goes.
    Ship(lead).state = SHIP_AT_SEA;
    menu.Update();
    EXPECT_EQ(menu.GetDeparture(), "");
}

TEST_F(SideMenuShipTest, RouteFileNamesAreChecked) {
    const uint16_t s = MakeShip(0, 1, "S");
    Show({s}, 0);
    MakeRoute(s, {0, 1});
    for (const char* bad :
         {"", "../x", "a/b", "c:\\d", "tab\tname", "name-far-too-long-for-a-route-file-name"}) {
        EXPECT_FALSE(menu.SaveRoute(bad)) << bad;
        EXPECT_FALSE(menu.LoadRoute(bad)) << bad;
    }
    EXPECT_FALSE(menu.LoadRoute("missing")) << "no such file";
}

} // namespace

TEST(RouteDropRowTest, TheDroppedButtonLandsAfterTheRowAboveTheFirstRowBelowIt) {
    // Rows 26 pixels apart from y 100; `first` rows scrolled away.
    struct Case {
        int32_t dragged, top, stops, first, expected;
    } cases[] = {
        {2, 95, 4, 0, -1},                     // above the first row: to the front
        {2, 100, 4, 0, -1},                    // level with the first row's top
        {2, 101, 4, 0, 0},                     // just below it: after the first
        {2, 153, 4, 0, 2},                     // a little below its own place: stays
        {2, 140, 4, 0, 2},                     // a little above its own place: stays
        {2, 125, 4, 0, 0},                     // above the row before it: swaps with that row
        {2, 179, 4, 0, 3},                     // below every row: after the last stop
        {0, 90, 4, 0, 0},                      // the first row dragged further up stays first
        {1, 90, 4, 0, -1},  {0, 900, 4, 0, 3}, // never past the last stop, whatever the track allows
        {4, 95, 6, 2, 1},                      // scrolled by two rows: tops count from the first visible row
        {0, 100, 0, 0, 0},                     // no stops: nothing moves
    };
    for (const Case& c : cases)
        EXPECT_EQ(RouteDropRow(c.dragged, c.top, c.stops, 100, c.first, 26), c.expected)
            << "row " << c.dragged << " at y " << c.top << " of " << c.stops << " stops, first row "
            << c.first;
}

TEST_F(SideMenuShipTest, RouteRowsAreDraggedByTheirTownButtonAndScrollBeyondSix) {
    const uint16_t s = MakeShip(0, 1, "S");
    GiveCaptain(s);
    Show({s}, 0);
    ASSERT_EQ(menu.GetMenuState(), kMenuOpen);
    Click(menu.GetTab(SHIPTAB_AUTO_TRADE));
    menu.Update();
    ASSERT_EQ(menu.GetPage(), SHIPPAGE_ROUTE);
    // A short menu (the hub at 800x600) shows fewer rows, every one of them inside the menu.
    const auto size = [&](int32_t height) {
        menu.CDrawable::SetPosition(Point3{544, 600 - height, 0});
        menu.SetSize(256, height, 0);
        menu.Relayout();
    };
    for (int32_t height : {250, 336, 560}) {
        SCOPED_TRACE(height);
        size(height);
        const int32_t rows = menu.GetRouteVisibleRows();
        EXPECT_GE(rows, 1);
        EXPECT_LE(menu.RouteRowTop(rows - 1) + menu.GetRouteTownButton(0).GetHeight(), 600);
        // "File" at the right of the heading, start/stop with its label under it, then the rows.
        CQuorlenButton& start = menu.GetStartStop();
        CQuorlenButton& file = menu.GetFileButton();
        EXPECT_GE(file.GetX(), menu.GetX() + 8 + ParchmentTextWidth(kParchmentBodyFont, "Trade route"));
        EXPECT_LE(file.GetX() + file.GetWidth(), menu.GetX() + menu.GetWidth());
        EXPECT_LE(file.GetY() + file.GetHeight(), start.GetY());
        EXPECT_LE(start.GetX() + start.GetWidth() + 6 + ParchmentTextWidth(kParchmentBodyFont, "stopped"),
                  menu.GetX() + menu.GetWidth());
        EXPECT_LE(start.GetY() + start.GetHeight(), menu.RouteRowTop(0));
        // The goods and docking buttons of a row stay inside the menu, right of the town button.
        EXPECT_LE(menu.GetRouteDockButton(0).GetX() + menu.GetRouteDockButton(0).GetWidth(),
                  menu.GetX() + menu.GetWidth());
    }
    EXPECT_EQ(menu.GetRouteVisibleRows(), kRouteVisibleRows) << "six rows in a tall menu";
    size(336);
    EXPECT_GE(menu.GetRouteVisibleRows(), 4) << "the hub's menu";
    size(560);

    std::vector<uint16_t> stops = MakeRoute(s, {0, 1, 0, 1});
    menu.Update();
    // Row 2 of 4 dragged above the first row goes to the front, and its button comes back.
    const auto drag = [&](int32_t row, int32_t top) {
        CScrollButton& b = menu.GetRouteTownButton(row);
        b.SetCaptured(true);
        menu.Update();
        b.CDrawable::SetPosition(Point3{b.GetX(), top, b.GetZ()});
        // Nothing else answers while a row is held.
        Click(menu.GetRouteDockButton(0));
        menu.Update();
        b.MouseEnter(0);
        b.ButtonDown(1);
        b.OnMouseEvent(POINT{b.GetX() + 2, b.GetY() + 2}, kMouseLeftDown);
        b.SetCaptured(false);
        b.ButtonUp(-2);
        b.OnMouseEvent(POINT{b.GetX() + 2, b.GetY() + 2}, kMouseLeftUp);
        menu.Update();
        menu.GetRouteDockButton(0).WasClicked();
    };
    ClearOutgoing();
    drag(2, menu.RouteRowTop(0) - 6);
    EXPECT_EQ(Sent(), (std::vector<Posted>{{CMD_ROUTE_EDIT, s, stops[2], stops[3], 1}}));
    EXPECT_EQ(menu.GetRouteTownButton(2).GetY(), menu.RouteRowTop(2));
    // Let go near its own place: no move and no town choice.
    ClearOutgoing();
    drag(1, menu.RouteRowTop(1) + 4);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(menu.GetChoiceList().IsListOpen()) << "a drag is not a click on the town";
    // Row 0 dragged below the last stop goes after it.
    drag(0, menu.RouteRowTop(3) + 8);
    EXPECT_EQ(Sent(), (std::vector<Posted>{{CMD_ROUTE_EDIT, s, stops[0], stops[3], 0}}));

    // Five stops and the extra row fit; six stops scroll.
    g_RouteStore.Free();
    stops = MakeRoute(s, {0, 1, 0, 1, 0});
    menu.Update();
    EXPECT_FALSE(menu.GetRouteList().GetScrollbar().IsVisible());
    g_RouteStore.Free();
    stops = MakeRoute(s, {0, 1, 0, 1, 0, 1, 0, 1});
    menu.Update();
    EXPECT_TRUE(menu.GetRouteList().GetScrollbar().IsVisible());
    EXPECT_EQ(menu.GetFirstRouteRow(), 0);
    // Scrolled as far as it goes: the last visible row is the extra one, never beyond.
    menu.GetRouteList().GetScrollbar().SetPosition(100000);
    menu.Update();
    EXPECT_EQ(menu.GetFirstRouteRow(), 9 - kRouteVisibleRows);
    for (int32_t r = 0; r < kRouteRows; ++r)
        EXPECT_EQ(menu.GetRouteTownButton(r).IsVisible(), r >= 9 - kRouteVisibleRows && r < 9) << "row " << r;
    EXPECT_EQ(menu.GetRouteTownButton(3).GetY(), menu.RouteRowTop(3));
    // A drag in the scrolled list names the stops by their place in the ring.
    ClearOutgoing();
    drag(7, menu.RouteRowTop(3) - 4);
    EXPECT_EQ(Sent(), (std::vector<Posted>{{CMD_ROUTE_EDIT, s, stops[7], stops[2], 0}}));
    // Scrolled back up.
    menu.GetRouteList().GetScrollbar().SetPosition(0);
    menu.Update();
    EXPECT_EQ(menu.GetFirstRouteRow(), 0);
}

// A convoy of ten ships and a hold with every good fill more rows than the menu holds: each
// list scrolls to its last row and back, and a click in the scrolled list names the ship shown.
TEST_F(SideMenuShipTest, AConvoysShipsAndAFullHoldScrollToTheirLastRow) {
    std::vector<uint16_t> ships;
    for (int32_t i = 0; i < 10; ++i) {
        const std::string name = "Ship " + std::string(1, static_cast<char>('A' + i));
        ships.push_back(MakeShip(0, 1, name.c_str()));
    }
    // The hub's side-menu area at 800x600 holds the ten ships; a shorter menu scrolls them.
    menu.CDrawable::SetPosition(Point3{544, 262, 0});
    menu.SetSize(256, 338, 0);
    menu.Relayout();
    CConvoy* c = g_FleetManager.CreateConvoy(g_FleetManager.activeConvoysHead, ships[0]);
    ASSERT_NE(c, nullptr);
    c->leader = ships[0];
    for (size_t i = 1; i < ships.size(); ++i)
        g_FleetManager.AddShipToConvoyOf(ships[0], ships[i]);
    Show({ships[0]}, kSelectConvoy);
    ASSERT_EQ(menu.GetShownView(), SHIPVIEW_OWN_CONVOY);
    ASSERT_EQ(menu.GetPage(), SHIPPAGE_LIST);
    menu.Update();
    CQ9Scrollbar& shipBar = menu.GetShipList().GetScrollbar();
    EXPECT_FALSE(shipBar.IsVisible()) << "ten ships fit the area";
    menu.SetSize(256, 240, 0);
    menu.Relayout();
    menu.Update();
    ASSERT_TRUE(shipBar.IsVisible()) << "ten ships do not fit";
    EXPECT_EQ(menu.GetFirstShipRow(), 0);
    shipBar.SetPosition(100000);
    menu.Update();
    const int32_t first = menu.GetFirstShipRow();
    EXPECT_GT(first, 0);
    // The last row is shown and is the last ship.
    const int32_t rh = std::max(ParchmentFontHeight(kParchmentBodyFont) + 3, 14);
    const int32_t rowsTop = menu.GetContentTop() + 24 + rh;
    const POINT last{menu.GetX() + 20, rowsTop + (9 - first) * rh + rh / 2};
    ASSERT_LE(last.y, menu.GetY() + menu.GetHeight());
    const uint16_t* ids = nullptr;
    ASSERT_EQ(menu.GetSelection(&ids, nullptr, true), 10);
    const uint16_t lastShip = ids[9];
    menu.OnMouseEvent(last, kMouseLeftDown);
    ASSERT_EQ(menu.GetSelection(&ids, nullptr, true), 1) << "the row clicked is chosen alone";
    EXPECT_EQ(ids[0], lastShip);

    // A hold with all 24 goods.
    const uint16_t full = MakeShip(0, 1, "Full");
    for (int32_t g = 0; g < kGoodCount; ++g)
        Ship(full).cargo[g] = 2000;
    Show({full}, 0);
    ASSERT_EQ(menu.GetPage(), SHIPPAGE_GOODS);
    menu.Update();
    ASSERT_EQ(menu.ShownGoods().size(), static_cast<size_t>(kGoodCount));
    CQ9Scrollbar& goodsBar = menu.GetGoodsList().GetScrollbar();
    ASSERT_TRUE(goodsBar.IsVisible());
    EXPECT_FALSE(shipBar.IsVisible()) << "the ship list's bar goes with its page";
    goodsBar.SetPosition(100000);
    menu.Update();
    const int32_t visible = (menu.GetY() + menu.GetHeight() - 8 - menu.GetListTop()) / rh;
    EXPECT_EQ(menu.GetFirstGoodsRow(), kGoodCount - visible);
    // The last good is drawn in the last row.
    {
        TextRecorder recorder;
        menu.Draw(RYN_BACK_BUFFER);
        const char* lastGood = g_goods[menu.ShownGoods().back().good].name;
        bool drawn = false;
        for (const DrawnText& t : recorder.Texts())
            drawn = drawn || (t.text == lastGood && t.box.bottom <= menu.GetY() + menu.GetHeight());
        EXPECT_TRUE(drawn) << lastGood;
    }
    goodsBar.SetPosition(0);
    menu.Update();
    EXPECT_EQ(menu.GetFirstGoodsRow(), 0);
}

// The number of sailors to dismiss is typed into its box, held to the crew, and sent.
TEST_F(SideMenuShipTest, TheSailorsToDismissAreTyped) {
    const uint16_t s = MakeShip(0, 1, "S");
    Ship(s).crew = 40;
    Show({s}, 0);
    Click(menu.GetTab(SHIPTAB_CREW));
    menu.Update();
    ASSERT_EQ(menu.GetPage(), SHIPPAGE_CREW);
    CNumericEditBox& box = menu.GetDismissBox();
    ASSERT_TRUE(box.IsVisible());
    ASSERT_TRUE(box.IsEnabled());
    box.SetFocus();
    for (const char c : std::string("25"))
        box.OnKey(static_cast<UINT>(c), 1, 0);
    menu.Update();
    EXPECT_EQ(menu.GetDismissCount(), 25);
    EXPECT_TRUE(menu.GetDismissSailors().IsEnabled());
    // More than the crew is held to the crew; "-" steps down from what was typed.
    box.OnKey(static_cast<UINT>('0'), 1, 0);
    menu.Update();
    EXPECT_EQ(menu.GetDismissCount(), 40);
    Click(menu.GetMinus());
    menu.Update();
    EXPECT_EQ(menu.GetDismissCount(), 39);
    ClearOutgoing();
    Click(menu.GetDismissSailors());
    menu.Update();
    EXPECT_EQ(Sent(), (std::vector<Posted>{{CMD_DISMISS_SAILORS, s, 39, 0, 0}}));
    EXPECT_EQ(menu.GetDismissCount(), 0);
    // Another page hides the box and takes the keyboard from it.
    box.SetFocus();
    Click(menu.GetTab(SHIPTAB_DECK));
    menu.Update();
    EXPECT_FALSE(box.IsVisible());
    EXPECT_FALSE(g_TextInputActive);
}

// Trading in a town: the trade opens where the market trades, the town's information where it
// does not; the transfer page only where the player has an office.
TEST_F(SideMenuShipTest, TradeInTownOpensTheMarketOrTheTownsInformation) {
    namespace fs = std::filesystem;
    fs::create_symlink(fs::path(KORVADINE_DATA_DIR) / "scripts" / "tradeparchment.ini",
                       "scripts/tradeparchment.ini");
    fs::create_symlink(fs::path(KORVADINE_DATA_DIR) / "scripts" / "BuildingParchment.ini",
                       "scripts/BuildingParchment.ini");
    CTradeParchment trade;
    ASSERT_TRUE(trade.Load("./scripts/tradeparchment.ini", 0));
    g_pTradeParchment = &trade;
    CTownInfoDialog info;
    ASSERT_TRUE(info.Load("./scripts/BuildingParchment.ini", 0));
    g_pTownInfoDialog = &info;
    const uint16_t s = MakeShip(0, 1, "S");
    Show({s}, 0);
    ASSERT_EQ(menu.GetMenuState(), kMenuOpen);

    g_World.towns[1].buildingFlags &= ~TB_MARKET_OPEN;
    EXPECT_TRUE(menu.OpenTradeInTown(1));
    EXPECT_FALSE(trade.IsShowing());
    EXPECT_TRUE(info.IsVisible());
    EXPECT_EQ(info.GetSubject(), 1);
    EXPECT_FALSE(info.IsHideoutView());
    EXPECT_EQ(menu.GetPage(), SHIPPAGE_GOODS) << "no office: the page stays";
    info.Close();

    g_World.towns[1].buildingFlags |= TB_MARKET_OPEN;
    // On the goods page the Goods tab pressed again opens the trade with the town, as the page
    // says.
    ASSERT_EQ(menu.GetPage(), SHIPPAGE_GOODS);
    Click(menu.GetTab(SHIPTAB_GOODS));
    menu.Update();
    EXPECT_TRUE(trade.IsShowing()) << "Goods pressed again";
    EXPECT_EQ(trade.GetKind(), kTradeMarketShip);
    trade.Close();
    menu.Update();
    EXPECT_TRUE(menu.OpenTradeInTown(1));
    EXPECT_TRUE(trade.IsShowing());
    EXPECT_FALSE(info.IsVisible());
    EXPECT_EQ(menu.GetPage(), SHIPPAGE_GOODS);
    ASSERT_NE(g_World.GetOrCreateKontor(0, 1, true), nullptr);
    EXPECT_TRUE(menu.OpenTradeInTown(1));
    EXPECT_EQ(menu.GetPage(), SHIPPAGE_TRANSFER);
    for (int32_t c = 0; c < TRANSFER_COUNT; ++c) {
        EXPECT_TRUE(menu.GetCheck(c).IsVisible()) << "ship, check " << c;
        EXPECT_TRUE(menu.GetCheck(c).IsEnabled()) << "ship, check " << c;
    }
    EXPECT_TRUE(menu.GetCheck(TRANSFER_TOWN_SHIP).IsChecked());
    // Each check button opens its trade, and only one stays checked.
    const struct {
        int32_t check, kind;
    } transfers[] = {{TRANSFER_SHIP_OFFICE, kTradeShipKontor},
                     {TRANSFER_WEAPONS, kTradeShipArmament},
                     {TRANSFER_TOWN_OFFICE, kTradeMarketKontor},
                     {TRANSFER_TOWN_SHIP, kTradeMarketShip}};
    for (const auto& t : transfers) {
        Click(menu.GetCheck(t.check));
        menu.Update();
        EXPECT_TRUE(trade.IsShowing()) << "check " << t.check;
        EXPECT_EQ(trade.GetKind(), t.kind) << "check " << t.check;
        EXPECT_EQ(menu.GetPage(), SHIPPAGE_TRANSFER) << "check " << t.check;
        for (int32_t c = 0; c < TRANSFER_COUNT; ++c)
            EXPECT_EQ(menu.GetCheck(c).IsChecked(), c == t.check) << "check " << t.check << ", " << c;
    }
    trade.Close();
    menu.Close();

    // A convoy's transfer page: the town with the office and the convoy's own trades, no
    // weapons; the town with the office opens the market with the player's office.
    const uint16_t mate = MakeShip(0, 1, "T");
    ASSERT_NO_FATAL_FAILURE(MakeConvoy({s, mate}));
    Show({s}, kSelectConvoy);
    ASSERT_EQ(menu.GetShownView(), SHIPVIEW_OWN_CONVOY);
    EXPECT_TRUE(menu.OpenTradeInTown(1));
    ASSERT_EQ(menu.GetPage(), SHIPPAGE_TRANSFER);
    EXPECT_EQ(trade.GetKind(), kTradeMarketConvoy);
    for (int32_t c = 0; c < TRANSFER_COUNT; ++c)
        EXPECT_TRUE(menu.GetCheck(c).IsVisible()) << "convoy, check " << c;
    EXPECT_FALSE(menu.GetCheck(TRANSFER_WEAPONS).IsEnabled());
    Click(menu.GetCheck(TRANSFER_TOWN_OFFICE));
    menu.Update();
    EXPECT_TRUE(trade.IsShowing());
    EXPECT_EQ(trade.GetKind(), kTradeMarketKontor);
    EXPECT_FALSE(menu.GetCheck(TRANSFER_TOWN_SHIP).IsChecked());
    trade.Close();
    menu.Close();
    g_pTownInfoDialog = nullptr;
    g_pTradeParchment = nullptr;
}

// Trading with neither an office nor a ship in the town is refused with its notice, which the
// close cross alone ends: no button without a caption stands beside it.
TEST_F(SideMenuShipTest, TradeRefusedInTheTownViewShowsItsNoticeWithTheCrossAlone) {
    view.SetMap(TownMapFile{}, 1);
    ASSERT_TRUE(view.IsTownShown());
    ASSERT_EQ(g_World.GetOrCreateKontor(0, 1, false), nullptr);
    menu.SetSelection(ShipSelection{});
    view.OpenTrade();
    ASSERT_TRUE(text->IsShowing()) << "no notice";
    EXPECT_EQ(text->GetButtonCount(), 0);
    EXPECT_TRUE(text->GetCloseButton().IsVisible());
    text->Close();
}

// The route's animations turn on the route page exactly while the ship runs its route.
TEST_F(SideMenuShipTest, TheRunningRouteTurnsItsAnimations) {
    const uint16_t s = MakeShip(0, 1, "S");
    GiveCaptain(s);
    MakeRoute(s, {0, 1});
    Show({s}, 0);
    Click(menu.GetTab(SHIPTAB_AUTO_TRADE));
    menu.Update();
    ASSERT_EQ(menu.GetPage(), SHIPPAGE_ROUTE);
    ASSERT_GT(menu.GetRouteAnim(0).GetFrameCount(), 0) << "animation 29 of the side menus";
    EXPECT_FALSE(menu.GetRouteAnim(0).IsVisible());
    Ship(s).routeFlags |= SHIPROUTE_ACTIVE;
    menu.Update();
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(menu.GetRouteAnim(i).IsVisible()) << i;
        EXPECT_TRUE(menu.GetRouteAnim(i).IsRunning()) << i;
    }
    // Beside the start/stop button, not on it.
    const C2DAnimation& a = menu.GetRouteAnim(0);
    EXPECT_GE(a.GetX(), menu.GetStartStop().GetX() + menu.GetStartStop().GetWidth());
    Click(menu.GetTab(SHIPTAB_GOODS));
    menu.Update();
    EXPECT_FALSE(menu.GetRouteAnim(0).IsVisible()) << "only on the route page";
    Ship(s).routeFlags &= ~SHIPROUTE_ACTIVE;
}

TEST(ActorMaskTest, OneActorNamesItsBlockAndBit) {
    struct Case {
        uint16_t actor;
        ActorMask expected;
    } cases[] = {
        {0, {0, 0, 1u}},        {31, {0, 0, 1u << 31}}, {32, {0, 1u, 0}},
        {63, {0, 1u << 31, 0}}, {64, {1, 0, 1u}},       {130, {2, 0, 1u << 2}},
    };
    for (const Case& c : cases) {
        const ActorMask m = MaskOfActor(c.actor);
        EXPECT_EQ(m.block, c.expected.block) << c.actor;
        EXPECT_EQ(m.high, c.expected.high) << c.actor;
        EXPECT_EQ(m.low, c.expected.low) << c.actor;
    }
}

TEST_F(SideMenuShipTest, InAShownBattleTheDeckPageFiresAndSetsTheSails) {
    const uint16_t s = MakeShip(0, 1, "S");
    Ship(s).weaponStrength = 80;
    Show({s}, 0);
    Click(menu.GetTab(SHIPTAB_DECK));
    menu.Update();
    ASSERT_EQ(menu.GetPage(), SHIPPAGE_DECK);
    EXPECT_FALSE(menu.GetFireButton().IsVisible()) << "no battle shown";
    ClearOutgoing();
    menu.PressSailIcon(1);
    EXPECT_TRUE(Sent().empty());

    // A shown battle with the ship as actor 33.
    CSeaBattle* b = ShowBattleWith(s, 33);
    ASSERT_NE(b, nullptr);
    // The hub's menu (256 x 336 at every display size) holds the icons and the button.
    menu.CDrawable::SetPosition(Point3{544, 264, 0});
    menu.SetSize(256, 336, 0);
    menu.Relayout();
    menu.Update();
    EXPECT_TRUE(menu.GetFireButton().IsVisible());
    EXPECT_TRUE(menu.GetFireButton().IsEnabled());
    EXPECT_LE(menu.GetFireButton().GetY() + menu.GetFireButton().GetHeight(), 264 + 336);
    EXPECT_LE(menu.GetFireButton().GetX() + menu.GetFireButton().GetWidth(), 544 + 256);
    const POINT onIcon{menu.GetX() + 8 + 24 + 5, menu.GetIconArea().top + 5};
    EXPECT_EQ(menu.SailIconAt(onIcon), 1) << "the second of the icons at the menu's left";
    ClearOutgoing();
    Click(menu.GetFireButton());
    menu.Update();
    ASSERT_EQ(Outgoing().size(), 1u);
    EXPECT_EQ(Outgoing()[0].type, static_cast<uint32_t>(CMD_BATTLE_FIRE));
    EXPECT_EQ(Outgoing()[0].params[1], 1u << 1) << "actor 33: the high word's bit 1";
    EXPECT_EQ(Outgoing()[0].params[2], 0u);
    // A sail icon posts once; pressing the chosen one again posts nothing.
    ClearOutgoing();
    menu.PressSailIcon(2);
    menu.PressSailIcon(2);
    ASSERT_EQ(Outgoing().size(), 1u);
    EXPECT_EQ(Outgoing()[0].type, static_cast<uint32_t>(CMD_BATTLE_ACTOR_SETTING));
    // One side reloading: its bar shows, scaled to twenty steps; the other side can fire.
    b->actors[0]->reload[0] = 150;
    menu.Update();
    EXPECT_EQ(menu.GetShownReload(0), 12);
    EXPECT_EQ(menu.GetShownReload(1), 0);
    EXPECT_TRUE(menu.GetFireButton().IsEnabled());
    // Both guns reloading: no fire.
    b->actors[0]->reload[0] = b->actors[0]->reload[1] = 5;
    menu.Update();
    EXPECT_FALSE(menu.GetFireButton().IsEnabled());
    g_BattleTable.shownBattle = BATTLE_NONE;
    g_BattleTable.Reset();
    menu.Update();
    EXPECT_EQ(menu.GetShownReload(0), 0) << "no battle, no bars";
}

// The layout file names the tabs' button face, the two charts that lay out the ship list and
// the hold, and the header's offsets and colours.
TEST_F(SideMenuShipTest, TheLayoutFilesChartsAndButtonsShapeTheMenu) {
    {
        std::ofstream ini("scripts/shiplayout.ini");
        ini << "[SideMenuShip3]\nBtnFile=\"./scripts/buttons.ini\"\nGoodsBtnID=4\nFireButtonBtnID=1\n"
               "ChartID=7\nGoodsChartID=8\nTextXOffset=30\nShipInfoHeadFontID=0\nShipInfoSymbolSpacing=3\n"
               "WeaponsCrewColor=0xFF112233\nGoodsColor=0xFF445566\n"
               "[Chart7]\nColumns=2\nPos=20 0\nRowHeight=22\nRowSpacing=2\nHeadFontID=0\nHeadHeight=30\n"
               "ColumnSize=120 90\nColumnSpacing=6\n"
               "[Chart8]\nColumns=1\nPos=8 0\nRowHeight=21\nHeadFontID=-1\nColumnSize=200\n";
    }
    menu.Load("./scripts/shiplayout.ini", 3);
    EXPECT_EQ(menu.ShipPitch(), 24);
    EXPECT_EQ(menu.GoodsPitch(), 21);
    EXPECT_EQ(menu.GetTab(SHIPTAB_GOODS).GetWidth(), g_DialogButtons[4].GetWidth());
    EXPECT_EQ(menu.GetTab(SHIPTAB_CREW).GetWidth(), g_DialogButtons[2].GetWidth())
        << "no id: the standard face";
    EXPECT_EQ(menu.GetFireButton().GetWidth(), g_DialogButtons[1].GetWidth());

    std::vector<uint16_t> group;
    for (const char* name : {"Anna", "Berta", "Clara", "Dora"})
        group.push_back(MakeShip(0, 1, name));
    menu.CDrawable::SetPosition(Point3{544, 262, 0});
    menu.SetSize(256, 338, 0);
    menu.Relayout();
    Show(group, kSelectGroup);
    ASSERT_EQ(menu.GetShownView(), SHIPVIEW_GROUP);
    menu.Update();
    const CChart& chart = menu.GetShipChart();
    EXPECT_EQ(chart.GetPosition().x, menu.GetX() + 20);
    // The rows start under the chart's heading, one pitch apart; the spacing between rows is
    // no row.
    const int32_t rowsTop = menu.GetListTop() + 30;
    const int32_t x = menu.GetX() + 60;
    EXPECT_EQ(menu.ListRowAt(POINT{x, rowsTop + 2 * 24 + 5}), 2);
    EXPECT_EQ(menu.ListRowAt(POINT{x, rowsTop + 3 * 24 + 5}), 3);
    EXPECT_EQ(menu.ListRowAt(POINT{x, rowsTop + 22 + 1}), -1);
    EXPECT_EQ(menu.ListRowAt(POINT{x, rowsTop - 4}), -1) << "the heading";
    // The heads stand at the chart's columns, the type's after the name column and its gap.
    TextRecorder recorder;
    menu.Draw(RYN_BACK_BUFFER);
    int32_t shipX = -1, typeX = -1;
    for (const DrawnText& t : recorder.Texts()) {
        if (t.text == "Ship") shipX = t.box.left;
        if (t.text == "Type") typeX = t.box.left;
    }
    EXPECT_NEAR(shipX, menu.GetX() + 20, 2);
    EXPECT_NEAR(typeX, menu.GetX() + 20 + 120 + 6, 2);
}

// A foreign ship's picture walks inside its box in steps of one pixel, turning where it would
// leave it.
TEST_F(SideMenuShipTest, AForeignShipRocksInsideItsBox) {
    crt::srand(7);
    struct Box {
        int32_t w, h;
    };
    for (const Box& b : {Box{6, 3}, Box{0, 0}, Box{1, 5}}) {
        CSideMenu_Ship::Wobble w;
        int32_t moves = 0;
        for (int32_t i = 0; i < 400; ++i) {
            const CSideMenu_Ship::Wobble before = w;
            CSideMenu_Ship::StepWobble(w, b.w, b.h);
            ASSERT_LE(std::abs(w.x), b.w) << i;
            ASSERT_LE(std::abs(w.y), b.h) << i;
            EXPECT_LE(std::abs(w.x - before.x), 1);
            EXPECT_LE(std::abs(w.y - before.y), 1);
            moves += w.x != before.x || w.y != before.y;
        }
        if (b.h > 0) {
            EXPECT_GT(moves, 100) << b.w << "x" << b.h;
        }
    }
}

// Travellers and packets aboard follow the goods, for one ship and summed over a convoy.
TEST_F(SideMenuShipTest, TravellersAndPacketsFollowTheGoods) {
    const uint16_t s = MakeShip(0, 1, "Carrier");
    Ship(s).cargo[GOOD_GRAIN] = 4000;
    Ship(s).ticker = 2;
    Ship(s).extraLoadUnits = 1;
    menu.CDrawable::SetPosition(Point3{544, 262, 0});
    menu.SetSize(256, 338, 0);
    menu.Relayout();
    Show({s}, 0);
    ASSERT_EQ(menu.GetPage(), SHIPPAGE_GOODS);
    const std::vector<CSideMenu_Ship::GoodsRow> rows = menu.ShownGoods();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].good, GOOD_GRAIN);
    EXPECT_EQ(rows[1].good, CSideMenu_Ship::kTravellersRow);
    EXPECT_EQ(rows[1].amount, 2);
    EXPECT_EQ(rows[2].good, CSideMenu_Ship::kPacketsRow);
    EXPECT_EQ(rows[2].amount, 1);
    menu.Update();
    {
        TextRecorder recorder;
        menu.Draw(RYN_BACK_BUFFER);
        bool travellers = false, packet = false;
        for (const DrawnText& t : recorder.Texts()) {
            travellers = travellers || t.text == "Travellers";
            packet = packet || t.text == "Packet";
        }
        EXPECT_TRUE(travellers);
        EXPECT_TRUE(packet);
    }
    // None aboard: no rows for them.
    Ship(s).ticker = 0;
    Ship(s).extraLoadUnits = 0;
    EXPECT_EQ(menu.ShownGoods().size(), 1u);

    // A convoy counts the player's ships together.
    const uint16_t other = MakeShip(0, 1, "Second");
    Ship(s).ticker = 1;
    Ship(other).ticker = 3;
    CConvoy* c = g_FleetManager.CreateConvoy(g_FleetManager.activeConvoysHead, s);
    ASSERT_NE(c, nullptr);
    c->leader = s;
    g_FleetManager.AddShipToConvoyOf(s, other);
    Show({s}, kSelectConvoy);
    ASSERT_EQ(menu.GetShownView(), SHIPVIEW_OWN_CONVOY);
    Click(menu.GetTab(SHIPTAB_GOODS));
    menu.Update();
    const std::vector<CSideMenu_Ship::GoodsRow> convoy = menu.ShownGoods();
    ASSERT_FALSE(convoy.empty());
    EXPECT_EQ(convoy.back().good, CSideMenu_Ship::kTravellersRow);
    EXPECT_EQ(convoy.back().amount, 4);
}

// A foreign ship's header names its owner with his title, a pirate by his captain's name.
TEST_F(SideMenuShipTest, AForeignOwnerIsNamedWithHisTitle) {
    CMerchant& owner = *g_World.GetMerchant(1);
    owner.careerStage[owner.homeTown] = 4;
    const uint16_t s = MakeShip(1, 1, "Trader");
    const std::string line = ForeignOwnerLine(s);
    EXPECT_EQ(line.rfind(std::string(owner.GetCareerTitle()) + " ", 0), 0u) << line;
    EXPECT_NE(line.find(g_NameLists.GetFamilyName(owner.familyName)), std::string::npos) << line;
    // A pirate flying the flag, and a ship of no merchant: the battle table's captain name.
    Ship(s).state = SHIP_PIRATE;
    EXPECT_EQ(ForeignOwnerLine(s), g_BattleTable.GetPirateName(s));
    Ship(s).state = SHIP_AT_SEA;
    Ship(s).owner = 255;
    EXPECT_EQ(ForeignOwnerLine(s), g_BattleTable.GetPirateName(s));
}

// Who may see a foreign ship at sea: a convoy with one of the player's ships (a ship in state
// 16 still counts as one of the convoy it names), and in a shown battle the ships fighting in it.
TEST_F(SideMenuShipTest, ForeignShipsAreSeenInTheirConvoyOrTheBattleOnScreen) {
    const uint16_t mine = MakeShip(0, 1, "Mine");
    const uint16_t theirs = MakeShip(1, 1, "Theirs");
    constexpr uint16_t kFreeConvoyState = 255;
    enum Convoy { NONE, LIVE, ENDED };
    struct Case {
        uint16_t state;
        Convoy convoy;
        bool inBattle, seen;
    };
    const Case cases[] = {
        {SHIP_AT_SEA, NONE, false, false},    {SHIP_AT_SEA, LIVE, false, true},
        {SHIP_AT_SEA, ENDED, false, false},   {SHIP_AT_SEA_B, ENDED, false, true},
        {SHIP_ATTACKING, NONE, false, false}, {SHIP_ATTACKING, NONE, true, true},
        {SHIP_PIRATE, NONE, true, true},      {SHIP_AT_SEA, NONE, true, false},
    };
    for (const Case& c : cases) {
        uint16_t convoy = CONVOY_NONE;
        if (c.convoy != NONE) {
            CConvoy* v = g_FleetManager.CreateConvoy(g_FleetManager.activeConvoysHead, mine);
            ASSERT_NE(v, nullptr);
            v->leader = mine;
            // Another merchant's ship in the player's convoy, as a public convoy holds them.
            Ship(theirs).convoy = convoy = Ship(mine).convoy;
            Ship(theirs).next = v->firstShip;
            v->firstShip = theirs;
            if (c.convoy == ENDED) v->state = kFreeConvoyState;
        }
        Ship(theirs).state = c.state;
        Ship(theirs).currentTown = Ship(mine).currentTown = 255;
        if (c.inBattle) {
            ASSERT_NE(ShowBattleWith(theirs, 0), nullptr);
        }
        EXPECT_EQ(CanSeeShip(theirs), c.seen) << c.state << " " << c.convoy << " " << c.inBattle;
        g_BattleTable.shownBattle = BATTLE_NONE;
        g_BattleTable.Reset();
        g_FleetManager.Reset();
        ASSERT_EQ(MakeShip(0, 1, "Mine"), mine);
        ASSERT_EQ(MakeShip(1, 1, "Theirs"), theirs);
    }
}

namespace {

// Whether the bounds of the redraw region cover the whole rectangle.
bool Covers(const RynRect& b, const RECT& r) {
    return b.left <= r.left && b.top <= r.top && b.right >= r.right && b.bottom >= r.bottom;
}

} // namespace

// A route command that reorders the ring leaves the stop count and the ship's stop as they
// were; the executor's notice still draws the rows again, numbers and all, the whole menu wide.
TEST_F(SideMenuShipTest, AnExecutedRouteEditDrawsTheRowsAgain) {
    CWindowNotices notices;
    SetViewNotify(&notices);
    const uint16_t s = MakeShip(0, 1, "S");
    GiveCaptain(s);
    const std::vector<uint16_t> stops = MakeRoute(s, {0, 1, 0, 1});
    menu.CDrawable::SetPosition(Point3{544, 264, 0});
    menu.SetSize(256, 336, 0);
    menu.Relayout();
    Show({s}, 0);
    Click(menu.GetTab(SHIPTAB_AUTO_TRADE));
    for (int32_t i = 0; i < 3; ++i)
        menu.Update();
    ASSERT_EQ(menu.GetPage(), SHIPPAGE_ROUTE);
    const RECT list = menu.GetListArea();
    EXPECT_EQ(list.left, menu.GetX());
    EXPECT_EQ(list.right, menu.GetX() + menu.GetWidth());
    EXPECT_EQ(list.bottom, menu.GetY() + menu.GetHeight());
    EXPECT_LE(list.top, menu.GetStartStop().GetY()) << "the heading and start/stop belong to it";
    struct Case {
        const char* what;
        GameCommand command;
    };
    for (Case c :
         {Case{"the ship's stop moves to the end", MakeRouteMoveStopCommand(s, stops[1], stops[3], false)},
          Case{"a stop's docking mode", MakeRouteStopFlagsCommand(stops[2], ROUTESTOP_SKIP)}}) {
        SCOPED_TRACE(c.what);
        menu.Update();
        Ship(s).changeMarks = 0;
        TakeRegionBounds();
        c.command.Execute();
        menu.Update();
        EXPECT_TRUE(Covers(TakeRegionBounds(), list));
    }
    // Nothing changed: nothing is drawn again.
    menu.Update();
    Ship(s).changeMarks = 0;
    TakeRegionBounds();
    menu.Update();
    EXPECT_FALSE(Covers(TakeRegionBounds(), list));
    SetViewNotify(nullptr);
}

// A trade into one ship of a convoy changes the convoy's hold: the goods rows are drawn again
// and show the new sum.
TEST_F(SideMenuShipTest, AConvoysGoodsRowsFollowTheCargoOfItsShips) {
    const uint16_t lead = MakeShip(0, 1, "Lead"), mate = MakeShip(0, 1, "Mate");
    ASSERT_NO_FATAL_FAILURE(MakeConvoy({lead, mate}));
    Ship(lead).cargo[0] = 400;
    menu.CDrawable::SetPosition(Point3{544, 264, 0});
    menu.SetSize(256, 336, 0);
    menu.Relayout();
    Show({lead}, kSelectConvoy);
    ASSERT_EQ(menu.GetShownView(), SHIPVIEW_OWN_CONVOY);
    Click(menu.GetTab(SHIPTAB_GOODS));
    menu.Update();
    ASSERT_EQ(menu.GetPage(), SHIPPAGE_GOODS);
    menu.Update();
    TakeRegionBounds();
    Ship(mate).cargo[0] += 2 * ShipGoodUnit(0);
    menu.Update();
    EXPECT_TRUE(Covers(TakeRegionBounds(), menu.GetListArea()));
    TextRecorder recorder;
    menu.Draw(RYN_BACK_BUFFER);
    const std::string shown = std::to_string((400 + 2 * ShipGoodUnit(0)) / ShipGoodUnit(0));
    bool drawn = false;
    for (const DrawnText& t : recorder.Texts())
        drawn = drawn || (t.text == shown && t.box.top >= menu.GetListTop());
    EXPECT_TRUE(drawn) << shown;
}

// In a shown battle the pointer over the sail icons and the battle's own sail order draw the
// icons alone again, not the menu; the order shows at once.
TEST_F(SideMenuShipTest, TheSailIconsAloneAreDrawnAgain) {
    CWindowNotices notices;
    SetViewNotify(&notices);
    const uint16_t s = MakeShip(0, 1, "S");
    Ship(s).weaponStrength = 80;
    CSeaBattle* b = ShowBattleWith(s, 3);
    ASSERT_NE(b, nullptr);
    menu.CDrawable::SetPosition(Point3{544, 264, 0});
    menu.SetSize(256, 336, 0);
    menu.Relayout();
    Show({s}, kSelectBattleSingle);
    ASSERT_EQ(menu.GetPage(), SHIPPAGE_DECK);
    menu.Update();
    const RECT icons = menu.GetIconArea();
    EXPECT_EQ(icons.right - icons.left, 4 * 24);
    const RECT whole{menu.GetX(), menu.GetY(), menu.GetX() + menu.GetWidth(), menu.GetY() + menu.GetHeight()};
    TakeRegionBounds();
    menu.OnMouseEvent(POINT{icons.left + 2 * 24 + 4, icons.top + 4}, kMouseMove);
    EXPECT_TRUE(Covers(TakeRegionBounds(), icons));
    menu.OnMouseEvent(POINT{icons.left + 2 * 24 + 4, icons.top + 4}, kMouseMove);
    menu.OnMouseEvent(POINT{icons.left + 3 * 24 + 4, icons.top + 4}, kMouseMove);
    const RynRect hovered = TakeRegionBounds();
    EXPECT_EQ(hovered.top, icons.top);
    EXPECT_LE(hovered.bottom, icons.bottom);
    EXPECT_GE(hovered.left, icons.left);
    EXPECT_LE(hovered.right, icons.right);
    EXPECT_FALSE(hovered.left <= whole.left && hovered.bottom >= whole.bottom) << "not the menu";

    b->selection.push_back(b->actors[0].get());
    b->OrderOwnShipsSails(3);
    EXPECT_EQ(menu.GetShownSails(), 3);
    EXPECT_TRUE(Covers(TakeRegionBounds(), icons));
    g_BattleTable.shownBattle = BATTLE_NONE;
    g_BattleTable.Reset();
    SetViewNotify(nullptr);
}

// The layout's places of the crew page's morale line, pay line and sailors row and of the deck
// page's picture and sail icons count from the menu's top-left corner.
TEST_F(SideMenuShipTest, TheLayoutPlacesTheCrewAndDeckLines) {
    {
        std::ofstream ini("scripts/shipplaces.ini");
        ini << "[SideMenuShip4]\nMoral2DPos=10 150 0\nHeuer2DPos=12 172 0\nMatrosenEntlassen2DPos=14 196 0\n"
               "Deck2DPos=6 200 0\nKnoten2DPos=20 300 0\n";
    }
    menu.Load("./scripts/shipplaces.ini", 4);
    const uint16_t s = MakeShip(0, 1, "S");
    GiveCaptain(s);
    Show({s}, 0);
    menu.CDrawable::SetPosition(Point3{544, 262, 0});
    menu.SetSize(256, 338, 0);
    menu.Relayout();
    EXPECT_EQ(menu.GetMoraleLine().x, 554);
    EXPECT_EQ(menu.GetMoraleLine().y, 412);
    EXPECT_EQ(menu.GetMinus().GetX(), 558);
    EXPECT_EQ(menu.GetMinus().GetY(), 458);
    EXPECT_EQ(menu.GetPlus().GetX(), 558 + 72);
    EXPECT_EQ(menu.GetDeckTop(), 462);
    EXPECT_EQ(menu.GetIconArea().left, 564);
    EXPECT_EQ(menu.GetIconArea().top, 562);
    Click(menu.GetTab(SHIPTAB_CREW));
    menu.Update();
    ASSERT_EQ(menu.GetPage(), SHIPPAGE_CREW);
    TextRecorder recorder;
    menu.Draw(RYN_BACK_BUFFER);
    int32_t morale = -1, pay = -1, weapons = -1;
    const std::string crew = std::to_string(Ship(s).crew) + " (";
    for (const DrawnText& t : recorder.Texts()) {
        if (t.text.rfind(crew, 0) == 0) morale = t.box.top;
        if (t.text.find("(Week)") != std::string::npos) pay = t.box.top;
        if (weapons < 0 && t.text == std::to_string(Ship(s).armedSailors) && t.box.top > 458)
            weapons = t.box.top;
    }
    EXPECT_NEAR(morale, 412, 6);
    EXPECT_NEAR(pay, 434, 6);
    EXPECT_NEAR(weapons, menu.GetDismissSailors().GetY() + 33, 6) << "below the top of dismiss sailors";
}

// A convoy's header sums its ships of one owner: the player's own convoy exactly, another's
// distorted by the chosen ship's index, with the number of its ships.
TEST_F(SideMenuShipTest, AConvoysHeaderSumsItsShips) {
    menu.CDrawable::SetPosition(Point3{544, 264, 0});
    menu.SetSize(256, 336, 0);
    menu.Relayout();
    const auto convoy = [&](uint16_t owner, const char* a, const char* b, const char* c) {
        std::vector<uint16_t> ships{MakeShip(owner, 1, a), MakeShip(owner, 1, b), MakeShip(owner, 1, c)};
        MakeConvoy(ships);
        for (size_t i = 0; i < ships.size(); ++i) {
            Ship(ships[i]).crew = static_cast<int32_t>(10 * (i + 1));
            Ship(ships[i]).weaponStrength = static_cast<int32_t>(20 * (i + 1));
            Ship(ships[i]).fixedLoad = 150;
            Ship(ships[i]).load = 150 + 400 * static_cast<int32_t>(i);
        }
        return ships;
    };
    const std::vector<uint16_t> own = convoy(0, "Anna", "Berta", "Clara");
    Show({own[0]}, kSelectConvoy);
    ASSERT_EQ(menu.GetShownView(), SHIPVIEW_OWN_CONVOY);
    Click(menu.GetTab(SHIPTAB_GOODS));
    menu.Update();
    int32_t capacity = 0;
    for (uint16_t s : own)
        capacity += Ship(s).capacity;
    const CSideMenu_Ship::Totals& t = menu.GetShownTotals();
    EXPECT_EQ(t.crew, 60);
    EXPECT_EQ(t.strength, 120);
    EXPECT_EQ(t.equipment, 600) << "each ship's 150 rounded up to 200";
    EXPECT_EQ(t.load, 1200);
    EXPECT_EQ(t.capacity, capacity);
    EXPECT_EQ(t.ships, 3);
    {
        TextRecorder recorder;
        menu.Draw(RYN_BACK_BUFFER);
        bool crew = false, load = false;
        for (const DrawnText& d : recorder.Texts()) {
            crew = crew || d.text == "60";
            load = load || d.text == "6  3";
            EXPECT_LE(d.box.right, menu.GetX() + menu.GetWidth()) << d.text;
        }
        EXPECT_TRUE(crew) << "the convoy's crew";
        EXPECT_TRUE(load) << "its load and equipment in barrels";
    }
    // Another merchant's convoy, with one of the player's ships in it so that he sees it.
    const std::vector<uint16_t> rival = convoy(1, "Dora", "Emma", "Frieda");
    const uint16_t mine = MakeShip(0, 1, "Greta");
    g_FleetManager.AddShipToConvoyOf(rival[0], mine);
    Show({rival[0]}, kSelectConvoy);
    ASSERT_EQ(menu.GetShownView(), SHIPVIEW_FOREIGN_CONVOY);
    menu.Update();
    const uint16_t chosen = menu.GetChosenShip();
    const CSideMenu_Ship::Totals& f = menu.GetShownTotals();
    EXPECT_EQ(f.ships, 4);
    EXPECT_EQ(f.crew, 60 - ShownDelta(60, 40, chosen));
    EXPECT_EQ(f.strength, 120 - ShownDelta(120, 20, chosen));
    TextRecorder recorder;
    menu.Draw(RYN_BACK_BUFFER);
    for (const DrawnText& d : recorder.Texts())
        EXPECT_LE(d.box.right, menu.GetX() + menu.GetWidth()) << d.text;
}

namespace {

// The menu with the data set's own pictures, from the built archive, drawn into the back buffer.
class ShipMenuPictureTest : public SideMenuShipTest {
protected:
    void SetUp() override {
        SideMenuShipTest::SetUp();
        if (HasFatalFailure()) return;
        // The archive opens only while the graphics library counts as started.
        g_DisplaySettings.started = 1;
        OpenSingleArchive(KORVADINE_GAME_DIR "/q9arch0_eng.cpr");
        while (g_TextureList.Unload("./scripts/sidemenu.ini", 20100)) {
        }
        menu.Load("./scripts/sidemenu.ini", 0);
        ASSERT_TRUE(Piece(SHIPTEX_DECK, 1).width > 0) << "the deck picture from the archive";
        // The hub's menu at 800 x 600: 256 x 336 at every display size.
        CMenuBase::SetBasePosition(544, 264 - CMenuBase::GetStripHeight(), 256);
        menu.CDrawable::SetPosition(Point3{544, 264, 0});
        menu.SetSize(256, 336, 0);
        menu.Relayout();
    }
    void TearDown() override {
        CMenuBase::SetBasePosition(0, 0, 0);
        CloseArchives();
        g_DisplaySettings.started = 0;
        SideMenuShipTest::TearDown();
    }
    struct PieceAt {
        int32_t texture = 0, x = 0, y = 0, width = 0, height = 0;
    };
    static PieceAt Piece(int32_t tex, int32_t frame) {
        uint32_t texture = 0;
        TextureRect r{0, 0, 0, 0};
        if (!g_TextureList.GetPiece(g_ShipMenuTextures[tex], frame, &texture, &r)) return PieceAt{};
        return PieceAt{static_cast<int32_t>(texture), r.x, r.y, r.width, r.height};
    }
    // The menu drawn over a plain ground; the back buffer's pixels of `area` row by row.
    std::vector<uint32_t> Drawn(const RECT& area) {
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_Set2dClippingMode(RYN_CLIP_RECT);
        ryn_SetClipRect(0, 0, 800, 600);
        const uint32_t previous = ryn_SetConstantColor(kGround);
        ryn_FillSolidRect(0, 0, 800, 600);
        ryn_SetConstantColor(previous);
        menu.Draw(RYN_BACK_BUFFER);
        std::vector<uint32_t> out;
        for (int32_t y = area.top; y < area.bottom; ++y)
            for (int32_t x = area.left; x < area.right; ++x)
                out.push_back(Pixel(RYN_BACK_BUFFER, x, y));
        return out;
    }
    // A source pixel tinted by `colour` and laid over `under`, as the renderer blends.
    static uint32_t Blended(uint32_t under, uint32_t source, uint32_t colour) {
        const double alpha = ((source >> 24) & 0xFF) / 255.0 * ((colour >> 24) & 0xFF) / 255.0;
        uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const double s = ((source >> shift) & 0xFF) * (((colour >> shift) & 0xFF) / 255.0);
            const double d = (under >> shift) & 0xFF;
            out |= static_cast<uint32_t>(d + (s - d) * alpha + 0.5) << shift;
        }
        return out;
    }
    static bool Near(uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int32_t>((a >> shift) & 0xFF) -
                         static_cast<int32_t>((b >> shift) & 0xFF)) > 2)
                return false;
        return true;
    }
    static constexpr uint32_t kGround = 0xFF3070B0u;
};

// Each of the four shot kinds on the deck page shows its dark shape on the parchment cell (a
// fill that kept its path once painted the next cell over the round and grape shot).
TEST_F(ShipMenuPictureTest, EveryShotKindsIconShowsItsShape) {
    const PieceAt row = Piece(SHIPTEX_DECK, 1);
    ASSERT_GT(row.width, 0);
    RynLockInfo info{};
    ASSERT_TRUE(ryn_LockTexture(row.texture, &info) && info.pixels);
    const int32_t cell = row.width / 4;
    for (int32_t k = 0; k < 4; ++k) {
        int32_t dark = 0;
        for (int32_t y = row.y; y < row.y + row.height; ++y)
            for (int32_t x = row.x + k * cell; x < row.x + (k + 1) * cell; ++x) {
                const uint32_t p = info.pixels[size_t(y) * (info.pitch / 4) + size_t(x)];
                const uint32_t sum = (p >> 16 & 255) + (p >> 8 & 255) + (p & 255);
                if ((p >> 24) > 200 && sum < 3 * 128) ++dark;
            }
        EXPECT_GT(dark, 20) << "shot kind " << k;
    }
    ryn_UnlockTexture(row.texture);
}

// The shot icon under the mouse is drawn at half strength, the others whole; the chosen kind
// is framed until the actor takes it up, and then the highlight moves to it.
TEST_F(ShipMenuPictureTest, TheHoveredShotIconShowsAtHalfStrengthAndTheChosenOneIsFramed) {
    const uint16_t s = MakeShip(0, 1, "S");
    Ship(s).weaponStrength = 80;
    CSeaBattle* b = ShowBattleWith(s, 3);
    ASSERT_NE(b, nullptr);
    b->actors[0]->wantedSails = 3;
    Show({s}, kSelectBattleSingle);
    menu.Update();
    ASSERT_EQ(menu.GetPage(), SHIPPAGE_DECK);
    ASSERT_EQ(menu.GetShownSails(), 3);
    const PieceAt row = Piece(SHIPTEX_DECK, 1);
    const int32_t cell = row.width / 4;
    const RECT icons = menu.GetIconArea();
    const auto cellArea = [&](int32_t i) {
        return RECT{icons.left + i * cell, icons.top, icons.left + (i + 1) * cell, icons.top + row.height};
    };
    // What lies under the icons: the menu drawn without the deck's pictures.
    const int32_t deck = g_ShipMenuTextures[SHIPTEX_DECK];
    g_ShipMenuTextures[SHIPTEX_DECK] = 0;
    const std::vector<uint32_t> under = Drawn(cellArea(1));
    g_ShipMenuTextures[SHIPTEX_DECK] = deck;
    const auto expect = [&](const std::vector<uint32_t>& got, uint32_t colour, const char* what) {
        int32_t wrong = 0;
        for (int32_t y = 0; y < row.height; ++y)
            for (int32_t x = 0; x < cell; ++x) {
                const size_t i = static_cast<size_t>(y * cell + x);
                const uint32_t icon = Pixel(row.texture, row.x + cell + x, row.y + y);
                wrong += !Near(got[i], Blended(under[i], icon, colour));
            }
        EXPECT_EQ(wrong, 0) << what;
    };
    menu.OnMouseEvent(POINT{cellArea(1).left + cell / 2, icons.top + row.height / 2}, kMouseMove);
    expect(Drawn(cellArea(1)), 0x80FFFFFFu, "hovered");
    menu.OnMouseEvent(POINT{menu.GetX() + 2, menu.GetY() + 2}, kMouseMove);
    expect(Drawn(cellArea(1)), 0xFFFFFFFFu, "left");

    // Chosen: a frame in the pressed colour round its cell, no other cell framed.
    const std::vector<uint32_t> highlighted = Drawn(cellArea(3));
    menu.PressSailIcon(2);
    const std::vector<uint32_t> chosen = Drawn(cellArea(2));
    EXPECT_EQ(chosen.front(), 0xFF003C8Cu);
    EXPECT_EQ(chosen[static_cast<size_t>(row.height / 2 * cell)], 0xFF003C8Cu) << "the left edge";
    EXPECT_NE(Drawn(cellArea(1)).front(), 0xFF003C8Cu);
    EXPECT_EQ(Drawn(cellArea(3)), highlighted) << "the current kind keeps its highlight";
    // The actor takes the order up: the highlight moves, the frame goes.
    b->actors[0]->wantedSails = 2;
    menu.Update();
    const std::vector<uint32_t> taken = Drawn(cellArea(2));
    EXPECT_NE(taken.front(), 0xFF003C8Cu);
    EXPECT_NE(taken, chosen);
    EXPECT_NE(Drawn(cellArea(3)), highlighted);
    g_BattleTable.shownBattle = BATTLE_NONE;
    g_BattleTable.Reset();
}

// A foreign pirate's flag flies faintly (alpha 0x64) over the middle of the ship's picture and
// rocks with it; nothing else of the picture changes.
TEST_F(ShipMenuPictureTest, APiratesFlagFliesFaintlyOverTheMiddleOfTheRockingShip) {
    const uint16_t s = MakeShip(1, 1, "Black", 2);
    Show({s}, 0);
    ASSERT_EQ(menu.GetShownView(), SHIPVIEW_FOREIGN_SHIP);
    crt::srand(3);
    for (int32_t i = 0; i < 40; ++i) {
        g_FrameClock.frameTime += 150;
        menu.Update();
    }
    const CSideMenu_Ship::Wobble wobble = menu.GetWobble();
    EXPECT_TRUE(wobble.x != 0 || wobble.y != 0) << "the ship has rocked off the middle";
    const RECT area = menu.GetShipPictureArea();
    const PieceAt flag = Piece(SHIPTEX_PIRATE_FLAG, 0);
    ASSERT_GT(flag.width, 0);
    const int32_t fx = area.left + (area.right - area.left - flag.width) / 2 + wobble.x;
    const int32_t fy = area.top + (area.bottom - area.top - flag.height) / 2 + wobble.y;
    // The whole picture with a margin round the flag, without and with the flag.
    const RECT picture{area.left - 8, area.top - 4, area.right + 8, area.bottom + 4};
    Ship(s).privateer = 0;
    const std::vector<uint32_t> plain = Drawn(picture);
    Ship(s).privateer = 1;
    const std::vector<uint32_t> pirate = Drawn(picture);
    ASSERT_EQ(plain.size(), pirate.size());
    int32_t wrongInside = 0, changedOutside = 0, changedInside = 0;
    const int32_t W = picture.right - picture.left;
    for (int32_t y = picture.top; y < picture.bottom; ++y)
        for (int32_t x = picture.left; x < picture.right; ++x) {
            const size_t i = static_cast<size_t>((y - picture.top) * W + (x - picture.left));
            const bool inside = x >= fx && x < fx + flag.width && y >= fy && y < fy + flag.height;
            if (!inside) {
                changedOutside += pirate[i] != plain[i];
                continue;
            }
            const uint32_t source = Pixel(flag.texture, flag.x + x - fx, flag.y + y - fy);
            wrongInside += !Near(pirate[i], Blended(plain[i], source, 0x64FFFFFFu));
            changedInside += pirate[i] != plain[i];
        }
    EXPECT_EQ(wrongInside, 0);
    EXPECT_EQ(changedOutside, 0);
    EXPECT_GT(changedInside, flag.width * flag.height / 2);
}

} // namespace
