// The chart's mouse: a click or a rubber band, Ctrl toggling ships, aiming at a pirate, towns
// entered or asked about, and a dragged route.
#include <gtest/gtest.h>

#include "buildings/TownInfoDialog.h"
#include "maps/NavMapScreenFixture.h"
#include "maps/NavMapShared.h"
#include "world/Merchant.h"
#include "world/TownMapInfo.h"

namespace {

class NavMapInputTest : public NavMapScreenTest {
protected:
    void SetUp() override {
        NavMapScreenTest::SetUp();
        if (HasFatalFailure()) return;
        CDrawable* base = map;
        base->CDrawable::SetVisible(true);
        sea = ChartWorld::WaterEastOf(1000, 1150);
        ASSERT_NE(sea.x, -1);
        map->CenterOn(sea.x, sea.y);
        map->Update(); // takes the input
    }
    // A ship of the owner at sea at the map point, heading east.
    uint16_t ShipAtSea(uint8_t owner, RoutePoint at, uint16_t state = SHIP_AT_SEA) {
        const uint16_t s = world->OwnShip(0, 1, owner);
        ChartWorld::PutAtSea(s, at, state);
        return s;
    }
    void Mouse(POINT p, int32_t code) {
        g_MousePos = p;
        map->OnMouseEvent(p, code);
    }
    void Click(POINT p, int32_t down, int32_t up) {
        Mouse(p, down);
        Mouse(p, up);
    }
    static std::vector<uint16_t> Selected() {
        const uint16_t* ships = nullptr;
        const uint16_t n = g_pSideMenuShip->GetSelection(&ships, nullptr, false);
        return std::vector<uint16_t>(ships, ships + n);
    }

    RoutePoint sea{};
};

TEST_F(NavMapInputTest, ThePointerAtAnEdgeScrollsTheChartOnlyWhileItIsOverTheWindow) {
    TestScreen screen;
    screen.SetSize(800, 600, 1);
    screen.Activate();
    WindowMessages messages;
    auto frame = [&] {
        g_FrameClock.frameTime += 100;
        map->Update();
    };
    // At the top left corner the chart scrolls towards the world's corner.
    messages.Send(WM_MOUSEMOVE, MAKELPARAM(0, 0));
    frame();
    const int16_t x = map->GetScrollX(), y = map->GetScrollY();
    frame();
    EXPECT_LT(map->GetScrollX(), x);
    EXPECT_LT(map->GetScrollY(), y);
    // The pointer leaves the window there: the chart stays.
    messages.Send(WM_MOUSELEAVE, 0);
    const int16_t leftX = map->GetScrollX(), leftY = map->GetScrollY();
    for (int32_t i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(map->GetScrollX(), leftX);
    EXPECT_EQ(map->GetScrollY(), leftY);
    // Back over the window in the middle: still; at the edge again: it scrolls.
    messages.Send(WM_MOUSEMOVE, MAKELPARAM(400, 300));
    frame();
    EXPECT_EQ(map->GetScrollX(), leftX);
    messages.Send(WM_MOUSEMOVE, MAKELPARAM(0, 300));
    frame();
    EXPECT_LT(map->GetScrollX(), leftX);
    screen.Deactivate();
}

TEST_F(NavMapInputTest, APressBecomesABandOnlyBeyondTwentyPixels) {
    struct Case {
        int32_t dx, dy;
        bool band;
    };
    for (const Case& c : {Case{20, 0, false}, Case{0, 20, false}, Case{20, 1, true}, Case{21, 0, true}}) {
        const POINT from = map->ToWindow(sea.x, sea.y + 40);
        Mouse(from, kMouseLeftDown);
        Mouse(POINT{from.x + c.dx, from.y + c.dy}, kMouseLeftDown);
        EXPECT_EQ(NavMapTestAccess::RubberBand(*map), c.band) << c.dx << "," << c.dy;
        Mouse(POINT{from.x + c.dx, from.y + c.dy}, kMouseLeftUp);
        EXPECT_FALSE(NavMapTestAccess::RubberBand(*map));
    }
}

TEST_F(NavMapInputTest, AClickPicksAShipAndABandPicksAConvoyWhole) {
    const uint16_t a = ShipAtSea(world->me, sea);
    Click(map->ToWindow(sea.x, sea.y), kMouseLeftDown, kMouseLeftUp);
    EXPECT_EQ(Selected(), std::vector<uint16_t>{a});
    // A click on open water clears the selection.
    Click(map->ToWindow(sea.x, sea.y + 120), kMouseLeftDown, kMouseLeftUp);
    EXPECT_TRUE(Selected().empty());

    // A band over two ships of one convoy selects the convoy.
    const uint16_t b = ShipAtSea(world->me, RoutePoint{static_cast<int16_t>(sea.x + 10), sea.y});
    const uint16_t convoy = MakePortConvoy({a, b}, 0, CONVOY_KIND_PRIVATE);
    g_FleetManager.convoys[convoy].state = SHIP_AT_SEA;
    const POINT from = map->ToWindow(sea.x - 60, sea.y - 60), to = map->ToWindow(sea.x + 60, sea.y + 60);
    Mouse(from, kMouseLeftDown);
    Mouse(to, kMouseLeftDown);
    Mouse(to, kMouseLeftUp);
    const std::vector<uint16_t> chosen = Selected();
    ASSERT_FALSE(chosen.empty());
    uint8_t kind = 0;
    g_pSideMenuShip->GetSelection(nullptr, &kind, false);
    EXPECT_EQ(kind, kSelectConvoy);
}

TEST_F(NavMapInputTest, CtrlClicksAddAndRemoveShipsOneByOne) {
    const uint16_t a = ShipAtSea(world->me, sea);
    const RoutePoint other{static_cast<int16_t>(sea.x + 80), sea.y};
    ASSERT_TRUE(g_SeaNavigation->IsWater(other.x - 68, other.y - 68));
    const uint16_t b = ShipAtSea(world->me, other);
    NavMapTestAccess::SetWaypointMode(*map, true);
    Click(map->ToWindow(sea.x, sea.y), kMouseLeftDown, kMouseLeftUp);
    EXPECT_EQ(Selected(), std::vector<uint16_t>{a});
    Click(map->ToWindow(other.x, other.y), kMouseLeftDown, kMouseLeftUp);
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{a, b}));
    Click(map->ToWindow(sea.x, sea.y), kMouseLeftDown, kMouseLeftUp);
    EXPECT_EQ(Selected(), std::vector<uint16_t>{b});
    Click(map->ToWindow(other.x, other.y), kMouseLeftDown, kMouseLeftUp);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(map->GetBobOffset(), 10);
    // A third ship lying on the second: both under the pointer flip together.
    const uint16_t c = ShipAtSea(world->me, other);
    Click(map->ToWindow(other.x, other.y), kMouseLeftDown, kMouseLeftUp);
    EXPECT_EQ(Selected(), (std::vector<uint16_t>{b, c}));
    Click(map->ToWindow(other.x, other.y), kMouseLeftDown, kMouseLeftUp);
    EXPECT_TRUE(Selected().empty());
    // A convoy of two flips once: its leader is in, not in and out again.
    const uint16_t convoy = MakePortConvoy({b, c}, 0, CONVOY_KIND_PRIVATE);
    g_FleetManager.convoys[convoy].state = SHIP_AT_SEA;
    const uint16_t leader = g_FleetManager.convoys[convoy].leader;
    Click(map->ToWindow(other.x, other.y), kMouseLeftDown, kMouseLeftUp);
    EXPECT_EQ(Selected(), std::vector<uint16_t>{leader});
}

TEST_F(NavMapInputTest, ARightClickOnALinkedPirateAimsAtIt) {
    const uint16_t own = ShipAtSea(world->me, sea);
    const RoutePoint at{static_cast<int16_t>(sea.x + 70), sea.y};
    const uint16_t pirate = ShipAtSea(world->rival, at, SHIP_PIRATE);
    ChartWorld::Select({own});
    // Not linked: nothing to aim at, the click sends the ship there instead.
    Click(map->ToWindow(at.x, at.y), kMouseRightDown, kMouseRightUp);
    std::vector<GameCommand> posted = ChartWorld::Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_SAIL_SHIP));
    g_FleetManager.ships[own].sighted[0] = pirate;
    Click(map->ToWindow(at.x, at.y), kMouseRightDown, kMouseRightUp);
    EXPECT_EQ(ChartWorld::Posted(), std::vector<GameCommand>{ChartWorld::Cmd(CMD_ATTACK_SHIP, own, pirate)});
    EXPECT_EQ(map->GetHoverShip(), pirate);
    // Its arrow fades in and out once, 30 every 35 ms, and then no ship is aimed at.
    int32_t highest = 0;
    for (int32_t frame = 0; frame < 40 && map->GetHoverShip() == pirate; ++frame) {
        g_FrameClock.frameTotal += 36;
        map->Update();
        highest = std::max<int32_t>(highest, map->GetFadeAlpha());
    }
    EXPECT_EQ(highest, 255);
    EXPECT_EQ(map->GetHoverShip(), 0xFFFF);
    EXPECT_EQ(map->GetFadeAlpha(), 0);
}

TEST_F(NavMapInputTest, AClickOnATownEntersItWhereThePlayerIsAtHome) {
    const POINT rostock = world->AtTown(3);
    Click(rostock, kMouseLeftDown, kMouseLeftUp);
    EXPECT_TRUE(map->IsVisible()) << "a strange town shows its information";
    world->OwnShip(3);
    Click(rostock, kMouseLeftDown, kMouseLeftUp);
    EXPECT_FALSE(map->IsVisible()) << "a town with one of the player's ships is entered";
}

// The pirates' nest the player knows of is no town: a click on it shows what guards its port.
TEST_F(NavMapInputTest, AClickOnTheKnownNestShowsItsDefences) {
    CTownInfoDialog dialog;
    g_pTownInfoDialog = &dialog;
    constexpr uint8_t kNestSite = ChartWorld::kTowns;
    const TownMapInfo& nest = townMapInfoTable[kNestSite];
    map->CenterOn(nest.symbolX + 11, nest.symbolY + 11);
    map->Update();
    const POINT at = world->AtTown(kNestSite);
    // Unknown to the player, the place is open sea.
    Click(at, kMouseLeftDown, kMouseLeftUp);
    EXPECT_FALSE(dialog.IsHideoutView());
    EXPECT_FALSE(dialog.IsVisible());
    g_World.GetMerchant(g_Session.localMerchantIndex)->knownNestSite = kNestSite;
    Click(at, kMouseLeftDown, kMouseLeftUp);
    EXPECT_TRUE(dialog.IsVisible());
    EXPECT_TRUE(dialog.IsHideoutView());
    EXPECT_TRUE(map->IsVisible()) << "the chart stays";
    dialog.Close();
    g_pTownInfoDialog = nullptr;
}

TEST_F(NavMapInputTest, ADraggedRouteIsSentAsFourCoursePointsHoweverTheDragEnds) {
    const uint16_t s = ShipAtSea(world->me, sea);
    CShip& ship = g_FleetManager.ships[s];
    ship.currentSpeed = 200;
    const RoutePoint end{static_cast<int16_t>(sea.x + 300), sea.y};
    auto* route = new SeaRoute;
    route->points = {sea, end};
    ship.route = g_FleetManager.routes.Add(route);
    ship.ownsRoute = 1;
    struct Case {
        const char* name;
        bool latchFirst;   // the latch is released before the release event
        bool releaseEvent; // a release event reaches the map
    };
    // The screen releases the latch just before it passes the release on; a map hidden mid-drag
    // gets the latch release alone.
    const Case cases[] = {
        {"release", false, true}, {"latch, then release", true, true}, {"latch alone", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartWorld::Select({s});
        // Grab the route well ahead of the ship and pull it a little off its line.
        const POINT grab = map->ToWindow(sea.x + 150, sea.y);
        Mouse(grab, kMouseLeftDown);
        ASSERT_TRUE(map->IsDraggingRoute());
        const RoutePoint via{static_cast<int16_t>(sea.x + 150), static_cast<int16_t>(sea.y + 20)};
        ASSERT_TRUE(g_SeaNavigation->IsWater(via.x - 68, via.y - 68));
        g_MousePos = map->ToWindow(via.x, via.y);
        g_FrameClock.frameTime += 150;
        map->Update();
        if (c.latchFirst) map->ButtonUp(-2);
        if (c.releaseEvent) Mouse(g_MousePos, kMouseLeftUp);
        EXPECT_FALSE(map->IsDraggingRoute());
        EXPECT_EQ(Selected(), std::vector<uint16_t>{s}) << "the release after a drag selects nothing";
        const std::vector<GameCommand> posted = ChartWorld::Posted();
        ASSERT_EQ(posted.size(), 4u);
        EXPECT_EQ(posted[0], ChartWorld::Cmd(CMD_SHIP_WAYPOINTS, s, 0, sea.x, sea.y));
        EXPECT_EQ(posted[1].params[1], 1u);
        EXPECT_EQ(posted[2], ChartWorld::Cmd(CMD_SHIP_WAYPOINTS, s, 2, end.x, end.y));
        EXPECT_EQ(posted[3], ChartWorld::Cmd(CMD_SHIP_WAYPOINTS, s, static_cast<uint32_t>(-1)));
        // The next press starts afresh.
        const RoutePoint open = ChartWorld::WaterEastOf(sea.x, sea.y + 60);
        Click(map->ToWindow(open.x, open.y), kMouseLeftDown, kMouseLeftUp);
        ChartWorld::Posted();
    }
}

} // namespace

// The town under attack that the player reached on his task shows as town 39 under the pointer,
// and a click on it tells of the attack instead of entering the town.
TEST_F(NavMapInputTest, TheAttackTownIsHoveredAndClickedForTheAttack) {
    CTownInfoDialog dialog;
    g_pTownInfoDialog = &dialog;
    struct Unset {
        ~Unset() { g_pTownInfoDialog = nullptr; }
    } unset;
    world->OwnShip(3); // a ship of his lies there: a plain click would enter the town
    g_World.GetMerchant(navmap::LocalMerchant())->knownNestByte = 3;
    const POINT rostock = world->AtTown(3);
    g_MousePos = rostock;
    map->Update();
    EXPECT_EQ(map->GetHoverTown(), navmap::kAttackTownHover);
    Click(rostock, kMouseLeftDown, kMouseLeftUp);
    EXPECT_TRUE(map->IsVisible()) << "the attack town was entered";
    EXPECT_TRUE(g_pTownInfoDialog->IsVisible());
    EXPECT_TRUE(g_pTownInfoDialog->IsHideoutView());
}
