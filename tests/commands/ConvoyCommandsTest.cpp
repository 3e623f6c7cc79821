/*
 * Executes the convoy orders, from forming, joining and leaving to sailing, repair and
 * expeditions, and checks the ships, convoys and owners they touch. The fixture gives each test
 * six towns and three merchants with cash, and most tests start from a convoy of two ships lying
 * in town 1 and bound for town 3. Ships and convoys refer to each other by index, so the checks
 * follow a ship to its convoy and back. Refusals are proved by an unchanged byte image of the
 * simulation. Delays are kept in ticks, 256 to a day.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/FleetBuilders.h"
#include "commands/ByteStream.h"
#include "commands/handlers/ConvoyCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetTestSupport.h"
#include "world/Merchant.h"
#include "support/SimulationBytes.h"

namespace {

class ConvoyCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(6, 3);
        const uint32_t n = g_World.GetTownCount();
        // One byte for each ordered pair of towns, 36 in all; the trailing parentheses zero them,
        // so every distance starts as 0.
        g_World.distances.reset(new uint8_t[n * n]());
        g_MessageQueue.Reset();
        g_RouteStore.Free();
        // Forty full days into the game, so the clock does not stand at zero.
        g_World.tick = 256 * 40;
        for (uint32_t m = 0; m < 3; ++m)
            g_World.merchants[m].cash = 100000;
    }
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        g_RouteStore.Free();
        g_MessageQueue.Reset();
        TearDownMerchantWorld();
    }

    static CShip& S(uint16_t i) { return g_FleetManager.ships[i]; }
    static CConvoy& C(uint16_t i) { return g_FleetManager.convoys[i]; }

    // A ship in the town's port, fit to sail and to lead a convoy.
    uint16_t PortShip(uint8_t owner, uint8_t town) { return MakePortShip(owner, town); }
    // A convoy of a leader and one member lying in town 1, bound for town 3.
    uint16_t TwoShipConvoy(uint16_t& leader, uint16_t& member) {
        // Launching the leader creates the convoy, so it has to come before the second ship is
        // added through the leader. Both ships belong to merchant 0; the indices come back through
        // the references and the convoy's index as the result.
        leader = PortShip(0, 1);
        member = PortShip(0, 1);
        g_FleetManager.LaunchShip(leader, false, 0, 3);
        g_FleetManager.AddShipToConvoyOf(leader, member);
        return S(leader).convoy;
    }
    TempDir dir;
};

TEST_F(ConvoyCommandsTest, FormConvoyByStayFlagAndTarget) {
    struct Case {
        bool stay;
        uint32_t days;
        uint8_t target;
        uint8_t destination;
        uint16_t kind;
        uint16_t delay;
    };
    // With the stay flag, days and target are ignored: 5 days to town 4 become no delay in town 2.
    // Otherwise the delay is days times 256, so 3 days give 768, while 1000 days would be 256000
    // and are capped at 0xFFFF.
    const Case cases[] = {
        {true, 5, 4, 2, CONVOY_KIND_STAY | CONVOY_KIND_PRIVATE, 0}, // stay: here, no delay
        {false, 3, 4, 4, 0, 3 * 256},
        {false, 2, 2, 2, CONVOY_KIND_STAY | CONVOY_KIND_PRIVATE, 2 * 256}, // the town it lies in
        {false, 1000, 5, 5, 0, 0xFFFF}, // the wait is held at what the counter takes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const uint16_t ship = PortShip(1, 2);
        GameCommand cmd = MakeFormConvoyCommand(ship, c.stay, c.days, c.target);
        cmd.Execute();
        // A ship without a convoy holds an index outside the array, so this must pass before C()
        // is used.
        ASSERT_LT(S(ship).convoy, g_FleetManager.convoyCapacity);
        const CConvoy& cv = C(S(ship).convoy);
        EXPECT_EQ(cv.leader, ship);
        EXPECT_EQ(cv.firstShip, ship);
        EXPECT_EQ(cv.kind, c.kind);
        EXPECT_EQ(S(ship).destinationTown, c.destination);
        EXPECT_EQ(S(ship).stateCounter, c.delay);
        EXPECT_EQ(S(ship).state, SHIP_WAITING);
        // A ship in a convoy is no longer on the list of single ships in port; -1 means not found.
        EXPECT_EQ(ListPosition(g_FleetManager.portShipsHead, ship), -1);
    }
}

TEST_F(ConvoyCommandsTest, RefusedCommandsChangeNothing) {
    uint16_t leader, member;
    const uint16_t convoy = TwoShipConvoy(leader, member);
    const uint16_t loner = PortShip(1, 1);
    const uint16_t freed = PortShip(2, 1);
    // The index stays below the capacity, so only the state of the record can tell the handler to
    // refuse it.
    g_FleetManager.DeleteShip(freed);
    const uint32_t ships = g_FleetManager.shipCapacity;
    const uint32_t convoys = g_FleetManager.convoyCapacity;
    uint16_t freeConvoy = 0;
    // Picks the lowest index other than the one convoy in use: 1 if that convoy is 0, otherwise 0.
    while (freeConvoy < convoys && freeConvoy == convoy)
        ++freeConvoy;

    // An index equal to the capacity is the first one out of range. The remaining cases use valid
    // indices and must be refused for the state or values they meet.
    const GameCommand cases[] = {
        MakeFormConvoyCommand(ships, false, 1, 3),
        MakeFormConvoyCommand(leader, false, 1, 3), // already in a convoy
        MakeFormConvoyCommand(freed, false, 1, 3),  // a free record
        MakeDissolveConvoyCommand(convoys),
        MakeDissolveConvoyCommand(freeConvoy), // a record on the free list
        MakeLeaveConvoyCommand(ships),
        MakeLeaveConvoyCommand(loner), // in no convoy
        MakeJoinConvoyCommand(loner, ships),
        MakeJoinConvoyCommand(ships, leader),
        MakeSailConvoyCommand(static_cast<uint16_t>(convoys), 10, 2, 0, 0),
        MakeRepairConvoyCommand(convoys),
        MakeStartExpeditionCommand(1000, static_cast<uint16_t>(convoys), 0, 0),
        MakeStartExpeditionCommand(-1000, convoy, 0, 0), // would pay the owner
        MakeExpeditionWaypointCommand(static_cast<uint16_t>(convoys), 0, 10, 10, 3),
        MakeExpeditionWaypointCommand(convoy, 4, 10, 10, 3),
        MakeExpeditionWaypointCommand(convoy, 0xFFFF, 10, 10, 3),
        MakeConvoyDestinationCommand(convoys, 2, 1),
        MakeConvoyDestinationCommand(convoy, 6, 1), // town count
        MakeConvoyDestinationCommand(convoy, 3, 1), // already bound there
    };
    // Taken once after all the setup, so each order is measured against the same untouched state.
    const std::vector<uint8_t> before = SimulationBytes();
    for (const GameCommand& c : cases) {
        SCOPED_TRACE(c.type);
        GameCommand copy = c;
        copy.Execute();
        ASSERT_EQ(SimulationBytes(), before);
    }
}

TEST_F(ConvoyCommandsTest, LeavingByLeaderDissolvesByMemberRemovesOnlyIt) {
    {
        uint16_t leader, member;
        const uint16_t convoy = TwoShipConvoy(leader, member);
        GameCommand c = MakeLeaveConvoyCommand(member);
        c.Execute();
        EXPECT_EQ(S(member).convoy, SHIP_NONE);
        EXPECT_EQ(S(leader).convoy, convoy);
        // Leaving also puts the ship back on the port list that it left when it joined.
        EXPECT_GE(ListPosition(g_FleetManager.portShipsHead, member), 0);
    }
    {
        uint16_t leader, member;
        // A fresh convoy, because the first block has already reduced the other one to its leader.
        TwoShipConvoy(leader, member);
        GameCommand c = MakeLeaveConvoyCommand(leader);
        c.Execute();
        EXPECT_EQ(S(member).convoy, SHIP_NONE);
        EXPECT_EQ(S(leader).convoy, SHIP_NONE);
    }
}

TEST_F(ConvoyCommandsTest, JoinTakesTheShipFromTheCommandIntoTheOthersConvoy) {
    uint16_t leader, member;
    const uint16_t convoy = TwoShipConvoy(leader, member);
    const uint16_t joiner = PortShip(0, 1);
    // Names an ordinary member, not the leader: the handler must find the convoy through any ship
    // in it.
    GameCommand c = MakeJoinConvoyCommand(joiner, member);
    c.Execute();
    EXPECT_EQ(S(joiner).convoy, convoy);
    EXPECT_EQ(C(convoy).CountShips(), 3u);
}

TEST_F(ConvoyCommandsTest, DestinationSetsDelayOnConvoyAndEveryShip) {
    uint16_t leader, member;
    const uint16_t convoy = TwoShipConvoy(leader, member);
    // Needed for the order below to be accepted, since a waiting convoy refuses a new destination.
    C(convoy).state = SHIP_IDLE;
    {
        // Already bound for that town: nothing changes.
        const std::vector<uint8_t> before = SimulationBytes();
        GameCommand same = MakeConvoyDestinationCommand(convoy, 3, 2);
        same.Execute();
        ASSERT_EQ(SimulationBytes(), before);
    }
    GameCommand c = MakeConvoyDestinationCommand(convoy, 5, 2);
    c.Execute();
    EXPECT_EQ(C(convoy).toTown, 5);
    EXPECT_EQ(C(convoy).state, SHIP_WAITING);
    // Two days at 256 ticks each.
    EXPECT_EQ(C(convoy).stateCounter, 512);
    // The wait is kept in the convoy and in each of its ships, and the two must agree; the change
    // mark records the new state on each ship.
    for (uint16_t s : {leader, member}) {
        EXPECT_EQ(S(s).state, SHIP_WAITING);
        EXPECT_EQ(S(s).stateCounter, 512);
        EXPECT_TRUE(S(s).changeMarks & SHIPCHG_STATE);
    }

    // Only a convoy lying idle takes a new destination.
    GameCommand again = MakeConvoyDestinationCommand(convoy, 4, 2);
    const std::vector<uint8_t> before = SimulationBytes();
    again.Execute();
    EXPECT_EQ(SimulationBytes(), before);
}

TEST_F(ConvoyCommandsTest, RepairChargesOnceAndOnlyWhatTheOwnerHas) {
    uint16_t leader, member;
    const uint16_t convoy = TwoShipConvoy(leader, member);
    CTown& town = g_World.towns[1];
    town.buildingFlags |= TB_SHIPYARD_DONE;
    // Both ships are damaged so that the repair has a price; with a cost of 0 the cash limits
    // below would prove nothing.
    S(leader).condition = 600;
    S(member).condition = 900;
    const int32_t cost = town.GetConvoyRepairCost(C(convoy).firstShip);
    ASSERT_GT(cost, 0);
    CMerchant& owner = g_World.merchants[0];

    // Too little cash: refused.
    owner.cash = cost - 1;
    std::vector<uint8_t> before = SimulationBytes();
    GameCommand poor = MakeRepairConvoyCommand(convoy);
    poor.Execute();
    EXPECT_EQ(SimulationBytes(), before);

    // Enough for one repair with 50 to spare, so the exact charge shows in what remains.
    owner.cash = cost + 50;
    const float reputation = owner.reputationParts[1].decaying;
    GameCommand c = MakeRepairConvoyCommand(convoy);
    c.Execute();
    EXPECT_EQ(C(convoy).state, SHIP_TO_SHIPYARD);
    EXPECT_EQ(owner.cash, 50);
    EXPECT_EQ(owner.totalRepairs, cost);
    EXPECT_GT(owner.reputationParts[1].decaying, reputation);

    // Already at the yard: nothing is charged again.
    owner.cash = cost * 2;
    before = SimulationBytes();
    GameCommand again = MakeRepairConvoyCommand(convoy);
    again.Execute();
    EXPECT_EQ(SimulationBytes(), before);
}

TEST_F(ConvoyCommandsTest, ExpeditionTakesAtMostTheCashAndKeepsTheLongerCountdown) {
    struct Case {
        int32_t cash;
        int32_t money;
        uint8_t graceBefore;
        uint8_t countdown;
        int32_t taken;
        uint8_t graceAfter;
    };
    // The stake taken is the smaller of the money asked and the cash, and never less than 0: 20000
    // in hand against 30000 asked gives 20000, while a debt of 500 gives 0 and stays as it is.
    // Grace days become the larger of old value and countdown, so 40 against 25 stays 40 and 3
    // against 9 becomes 9.
    const Case cases[] = {
        {100000, 30000, 0, 25, 30000, 25},
        {20000, 30000, 40, 25, 20000, 40},
        {0, 30000, 0, 0, 0, 0},
        {-500, 30000, 3, 9, 0, 9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cash);
        uint16_t leader, member;
        const uint16_t convoy = TwoShipConvoy(leader, member);
        // A stake already present shows that the money is added, not stored over it: 100 and 30000
        // make 30100.
        C(convoy).expeditionStake = 100;
        g_World.merchants[0].cash = k.cash;
        g_World.graceDays = k.graceBefore;
        GameCommand c = MakeStartExpeditionCommand(k.money, convoy, 1, k.countdown);
        c.Execute();
        EXPECT_EQ(g_World.merchants[0].cash, k.cash - k.taken);
        EXPECT_EQ(C(convoy).expeditionStake, 100 + k.taken);
        EXPECT_EQ(g_World.graceDays, k.graceAfter);
        EXPECT_EQ(C(convoy).expeditionIndex, 1);
        // Starting an expedition resets every waypoint byte to 0xFF and every state byte to 0.
        for (uint8_t b : C(convoy).expeditionData)
            EXPECT_EQ(b, 0xFF);
        for (uint8_t b : C(convoy).expeditionState)
            EXPECT_EQ(b, 0);
        // The leader no longer heads for a town, so its earlier destination 3 must be gone.
        EXPECT_EQ(S(leader).destinationTown, TOWN_NONE);
    }
}

TEST_F(ConvoyCommandsTest, WaypointStoresPointAndByteInItsSlot) {
    uint16_t leader, member;
    const uint16_t convoy = TwoShipConvoy(leader, member);
    GameCommand c = MakeExpeditionWaypointCommand(convoy, 2, 0x1234, 0x0567, 3);
    c.Execute();
    // Each slot takes four bytes, two for each coordinate with the low byte first, so slot 2
    // starts at byte 8 and 0x1234 is stored as 0x34, 0x12.
    const uint8_t* w = &C(convoy).expeditionData[8];
    EXPECT_EQ(w[0] | w[1] << 8, 0x1234);
    EXPECT_EQ(w[2] | w[3] << 8, 0x0567);
    EXPECT_EQ(C(convoy).expeditionState[2], 3);
    EXPECT_EQ(C(convoy).expeditionData[0], 0xFF); // other slots untouched

    // A leader unfit to sail from port takes no waypoint.
    S(leader).crew = 0;
    const std::vector<uint8_t> before = SimulationBytes();
    GameCommand unfit = MakeExpeditionWaypointCommand(convoy, 1, 5, 5, 3);
    unfit.Execute();
    EXPECT_EQ(SimulationBytes(), before);
}

TEST_F(ConvoyCommandsTest, SailOrderNeverShortensTheWait) {
    struct Case {
        uint16_t waiting;
        uint16_t delay;
        uint16_t after;
    };
    // The longer of the two waits wins: 500 against 100 stays 500, and 100 against 500 rises to
    // 500. The delay is given in ticks here, not in days, and is not multiplied by 256.
    const Case cases[] = {{500, 100, 500}, {100, 500, 500}, {0, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.waiting);
        uint16_t leader, member;
        const uint16_t convoy = TwoShipConvoy(leader, member);
        C(convoy).stateCounter = k.waiting;
        GameCommand c = MakeSailConvoyCommand(convoy, k.delay, 4, 0, 0);
        c.Execute();
        EXPECT_EQ(C(convoy).stateCounter, k.after);
        EXPECT_EQ(S(leader).destinationTown, 4);
        // The new destination must not split the convoy.
        EXPECT_EQ(S(member).convoy, convoy);
    }
}

} // namespace
