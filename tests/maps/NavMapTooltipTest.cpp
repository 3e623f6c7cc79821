// The chart's tooltips: the travelling time to the town under the pointer, and what a town's
// icons mean.
#include <gtest/gtest.h>

#include "app/OptionsScreen.h"
#include "maps/NavMapScreenFixture.h"
#include "world/NameLists.h"
#include "world/Town.h"

namespace {

class NavMapTooltipTest : public NavMapScreenTest {
protected:
    void SetUp() override {
        NavMapScreenTest::SetUp();
        if (HasFatalFailure()) return;
        CDrawable* base = map;
        base->CDrawable::SetVisible(true);
        map->CenterOn(1100, 1250);
        g_TooltipsEnabled = 1;
    }
    std::string TooltipAt(POINT p) {
        g_MousePos = p;
        g_FrameClock.frameTime += 20;
        map->Update();
        return map->GetTooltip();
    }
};

TEST_F(NavMapTooltipTest, TheTravellingTimeToTheShipsOwnDestinationCountsWholeDays) {
    const uint16_t s = world->OwnShip(0);
    CShip& ship = g_FleetManager.ships[s];
    ship.state = SHIP_AT_SEA;
    ship.currentTown = TOWN_NONE;
    ship.destinationTown = 3;
    ChartWorld::Select({s});
    const uint32_t today = g_World.tick & ~0xFFu;
    ship.arrivalTick = today + 256 + 40;
    EXPECT_EQ(TooltipAt(world->AtTown(3)), "Travelling time: one day");
    ship.arrivalTick = today + 3 * 256;
    EXPECT_EQ(TooltipAt(world->AtTown(3)), "Travelling time: 3 days");
    EXPECT_EQ(map->GetTravelDays(), 3);
    // Off every town the time is forgotten.
    EXPECT_EQ(TooltipAt(map->ToWindow(1100, 1500)), "");
    EXPECT_EQ(map->GetTravelDays(), -1);
    // Lying in the town itself: nothing to tell.
    ship.state = SHIP_IDLE;
    ship.currentTown = 3;
    EXPECT_EQ(TooltipAt(world->AtTown(3)), "");
}

TEST_F(NavMapTooltipTest, FamineHidesTheMissingGoodAndNamesItself) {
    const uint8_t t = 3;
    g_World.GetTown(t)->flags |= 0x1000 | 0x20000 | (7u << 18); // famine, and wine is missing
    // The player remembers every flag, and the shortage of wine (good 7) with them.
    for (uint32_t& day : g_World.knowledge.ring[t])
        day = (0xFFFFFFFFu & ~(31u << 18)) | (7u << 18);
    const TownMapInfo& site = townMapInfoTable[t];
    const POINT icon = map->ToWindow(site.eventSymbolX + 10, site.eventSymbolY + 10);
    EXPECT_EQ(TooltipAt(icon), "There is famine in the town");
    EXPECT_EQ(TooltipAt(POINT{icon.x, icon.y + 200}), "") << "gone in the frame the pointer leaves";

    g_World.GetTown(t)->flags &= ~0x1000u;
    EXPECT_EQ(TooltipAt(icon), "wine needed");
    g_TooltipsEnabled = 0;
    EXPECT_EQ(TooltipAt(icon), "") << "the options turned tooltips off";
}

TEST_F(NavMapTooltipTest, CompetitorsInAHarbourShowOnlyWhereThePlayerIsPresent) {
    const uint8_t t = 3;
    g_World.merchants[world->rival].aiKind = 1; // a computer merchant
    world->OwnShip(t, 1, static_cast<uint8_t>(world->rival));
    world->OwnShip(t, 1, static_cast<uint8_t>(world->rival));
    const TownMapInfo& site = townMapInfoTable[t];
    const POINT harbourSlot = map->ToWindow(site.eventSymbolX + 10, site.eventSymbolY + 30);
    EXPECT_EQ(TooltipAt(harbourSlot), "") << "neither a ship nor a kontor of the player there";
    ASSERT_NE(g_World.GetOrCreateKontor(world->me, t, true), nullptr);
    EXPECT_EQ(TooltipAt(harbourSlot), "2 Ships of competitors at anchor at the harbour");
}

// A ship under the pointer is named; a pirate also says how to attack it: a right click with
// the one selected ship that has sighted it.
TEST_F(NavMapTooltipTest, AShipUnderThePointerIsNamedAndAPirateSaysHowToAttackIt) {
    const RoutePoint sea = ChartWorld::WaterEastOf(1000, 1150);
    ASSERT_NE(sea.x, -1);
    map->CenterOn(sea.x, sea.y);
    const uint16_t own = world->OwnShip(0);
    ChartWorld::PutAtSea(own, sea);
    const RoutePoint at{static_cast<int16_t>(sea.x + 70), sea.y};
    const uint16_t pirate = world->OwnShip(0, 1, static_cast<uint8_t>(world->rival));
    ChartWorld::PutAtSea(pirate, at, SHIP_PIRATE);
    const uint16_t captain = g_FleetManager.CreatePirate(0);
    g_FleetManager.ships[pirate].captain = captain;
    const PersonRecord& p = g_FleetManager.pirates[captain];
    const std::string name = std::string("Pirate ") + g_NameLists.GetFirstName(p.firstName) + " " +
                             g_NameLists.GetFamilyName(p.familyName);
    g_FleetManager.ships[own].sighted[0] = pirate;
    map->Update(); // the chart lists the ships it shows

    EXPECT_EQ(TooltipAt(map->ToWindow(sea.x, sea.y)), std::string(g_FleetManager.ships[own].name));
    EXPECT_EQ(TooltipAt(map->ToWindow(at.x, at.y)),
              name + ": select the ship of yours that has sighted it, then right-click here to attack");
    ChartWorld::Select({own});
    EXPECT_EQ(TooltipAt(map->ToWindow(at.x, at.y)), name + ": right-click to attack with your selected ship");
    EXPECT_EQ(TooltipAt(map->ToWindow(sea.x + 35, sea.y + 200)), "") << "gone when the pointer leaves";
}

} // namespace
