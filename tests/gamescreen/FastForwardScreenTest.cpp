/*
 * Checks the fast-forward overview without drawing it: how cash is written, where ship markers
 * stand and what ends the screen. The fixture fills the global fleet, merchant, session and
 * settings objects by hand, and the screen reads its ships and game kind from them. TearDown
 * therefore puts these globals back for the tests that follow.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"
#include "2DLib/RenderWindow.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "fleet/Convoy.h"
#include "fleet/FleetTestSupport.h"
#include "gamescreen/FastForwardScreen.h"
#include "support/TempDir.h"

namespace {

TEST(FastForwardScreenTest, CashGetsAPointBeforeEveryGroupOfThreeDigits) {
    // The cases sit on both sides of the first point, and -999 shows that the sign does not count
    // as a digit. INT_MIN has no positive counterpart in 32 bits, so simply negating the value
    // would overflow.
    const std::pair<int32_t, const char*> cases[] = {
        {-1234567, "-1.234.567"},
        {999, "999"},
        {1000, "1.000"},
        {0, "0"},
        {-999, "-999"},
        {-1000, "-1.000"},
        {123456, "123.456"},
        {INT_MAX, "2.147.483.647"},
        {INT_MIN, "-2.147.483.648"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(GroupThousands(value), text) << value;
}

} // namespace

namespace {

class ShipOverviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(6, 3);
        ASSERT_TRUE(g_FleetManager.GrowConvoys());
        g_Session.localMerchantIndex = 1;
        SetDisplaySize(1200, 900); // scale 0.5 both ways
        g_GameSettings.gameKind = GAMEKIND_SINGLE;
        screen.Initialise();
    }
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        g_Session.localMerchantIndex = SESSION_MERCHANT_NONE;
        g_Session.timeMode = TIME_FLOW_NORMAL;
        g_GameSettings.gameKind = GAMEKIND_SINGLE;
        ResetDisplaySize();
    }
    // A ship of merchant 1, put at the front of its owner chain.
    uint16_t Ship(uint16_t state, uint8_t type, uint8_t heading, int32_t x, int32_t y) {
        CFleetManager& fm = g_FleetManager;
        uint16_t i = 0;
        fm.CreateShip(i, 2, SHIPKIND_OWNERLESS);
        CShip& s = fm.ships[i];
        s.owner = 1;
        s.state = state;
        s.type = type;
        s.heading = heading;
        // Positions are fixed-point numbers with 16 fraction bits, so a whole sea coordinate is
        // shifted up.
        s.posX = x << 16;
        s.posY = y << 16;
        CMerchant& m = g_World.merchants[1];
        // The old head is saved in the new ship before it is replaced, or the rest of the chain
        // would be lost. The ship created last therefore comes first.
        s.nextOfOwner = m.firstShip;
        m.firstShip = i;
        return i;
    }
    // Links the ships in the given order, with the first as leader and SHIP_NONE after the last.
    // The list must not be empty, because members[0] is read, and a convoy must be free.
    void Convoy(const std::vector<uint16_t>& members) {
        CFleetManager& fm = g_FleetManager;
        const uint16_t ci = fm.freeConvoyHead;
        CConvoy& c = fm.convoys[ci];
        // Takes the convoy off the free list while its next still links to the following free one.
        fm.freeConvoyHead = c.next;
        for (size_t k = 0; k < members.size(); ++k) {
            fm.ships[members[k]].next = k + 1 < members.size() ? members[k + 1] : SHIP_NONE;
            fm.ships[members[k]].convoy = ci;
        }
        c.Init(members[0], 0);
    }

    TempDir dir;
    CShipOverviewScreen screen;
};

TEST_F(ShipOverviewTest, ConvoyMembersAtSeaStandAtTheirLeader) {
    const uint16_t alone = Ship(SHIP_AT_SEA, 0, 3, 401, 201);
    Ship(SHIP_PARKED, 1, 0, 50, 50); // in a harbour: no marker
    // Its state differs from that of the others but also counts as at sea. Its own type, heading
    // and place must not show up in its marker.
    const uint16_t m2 = Ship(SHIP_AT_SEA_B, 1, 1, 10, 10);
    const uint16_t m1 = Ship(SHIP_AT_SEA, 3, 2, 20, 20);
    const uint16_t leader = Ship(SHIP_AT_SEA, 2, 7, 1000, 600);
    Convoy({leader, m1, m2});
    (void)alone;
    // Markers follow the owner chain, newest ship first: leader, m1, m2, then the lone ship, with
    // the parked one skipped. The leader's 1000, 600 becomes 500, 300 at scale 0.5.
    screen.RebuildMarkers();
    const auto& markers = screen.GetMarkers();
    ASSERT_EQ(markers.size(), 4u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(markers[k].kind, 2);
        EXPECT_EQ(markers[k].frame, 7);
        EXPECT_EQ(markers[k].x, 500);
        EXPECT_EQ(markers[k].y, 300);
    }
    EXPECT_EQ(markers[3].kind, 0);
    EXPECT_EQ(markers[3].frame, 3);
    EXPECT_EQ(markers[3].x, 201); // 200.5 rounded
    // 201 x 0.5 = 100.5, also rounded up.
    EXPECT_EQ(markers[3].y, 101);
}

TEST_F(ShipOverviewTest, HotseatIgnoresClicksOnlyTheEndOfFastTimeStops) {
    struct Case {
        uint8_t kind;
        int32_t code;
        bool stops;
    };
    // In a single game the release of either button asks for a stop, but the press does not.
    const Case cases[] = {{GAMEKIND_SINGLE, kMouseLeftUp, true},
                          {GAMEKIND_SINGLE, kMouseRightUp, true},
                          {GAMEKIND_SINGLE, kMouseLeftDown, false},
                          {GAMEKIND_HOTSEAT, kMouseLeftUp, false},
                          {GAMEKIND_HOTSEAT, kMouseRightUp, false}};
    for (const Case& c : cases) {
        g_GameSettings.gameKind = c.kind;
        // Has to clear the stop request of the case before, since the third case expects none
        // right after two that stopped.
        screen.Initialise();
        screen.OnMouseEvent(POINT{5, 5}, c.code);
        EXPECT_EQ(screen.IsStopRequested(), c.stops) << int(c.kind) << " " << c.code;
    }
    g_GameSettings.gameKind = GAMEKIND_HOTSEAT;
    screen.Initialise();
    // No click is sent here: in hotseat the return to normal time alone yields the result -3.
    g_Session.timeMode = TIME_FLOW_NORMAL;
    EXPECT_EQ(screen.GetModalResult(), -3);
}

} // namespace
