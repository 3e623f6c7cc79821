/*
 * Puts ships into a small six-town world and runs single steps of their stay in port: docking, the
 * loss letter, trading, choosing towns, joining a convoy, manning. MakeShip gives an undamaged
 * ship whose town fields all agree; a test changes the fields that matter, calls a method and
 * compares the ship, the towns and the owner's cash. World, fleet, session and letters are
 * globals, so SetUp prepares them and TearDown empties the fleet, session and letters again.
 */
#include <gtest/gtest.h>

#include "events/MessageQueue.h"
#include "fleet/FleetTestSupport.h"
#include "fleet/ShipsInPort.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "world/Town.h"

namespace {
constexpr uint8_t kHuman = 0;
constexpr uint8_t kComputer = 1;

class ShipsInPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(6, 3);
        g_World.GetMerchant(kComputer)->aiKind = 1;
        g_World.GetMerchant(kComputer)->aiCaution = 40;
        g_World.tick = 256 * 40 + 9;
        g_MessageQueue.Clear();
        for (uint32_t t = 0; t < 6; ++t) {
            CTown& town = *g_World.GetTown(t);
            town.buildingFlags |= 0x100; // market open
            for (uint32_t g = 0; g < SHIP_GOODS; ++g) {
                // The same rising limits for each good in each town, so a test makes a good scarce
                // or plentiful by its stock alone: 0 lies below the first limit, 50000 between the
                // second and third, 120000 between the third and fourth.
                const int32_t th[4] = {10000, 40000, 80000, 160000};
                std::copy(th, th + 4, town.thresholds[g]);
            }
        }
    }
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        g_Session.Reset();
        g_MessageQueue.Clear();
    }
    TempDir dir;
    CFleetManager& fm = g_FleetManager;

    // CreateShip also links the ship into the port list. The index is dropped here, and tests that
    // need it ask GetIndex(). The convoy test, which creates more ships afterwards, reads its ship
    // again through fm.ships[index] instead of this reference.
    CShip& MakeShip(uint8_t owner, uint8_t town = 1) {
        uint16_t i;
        CShip& s = *fm.CreateShip(i, town, SHIPKIND_IN_PORT);
        s.type = 1;
        s.capacity = 60000;
        s.maxCondition = s.condition = 20000;
        s.crew = 20;
        s.morale = 1000;
        s.owner = owner;
        // Equal towns stand for a ship at home with no trip begun. Another lastTown makes it an
        // arrival, another destinationTown and tradeTown put it in the middle of a trip.
        s.lastTown = s.destinationTown = s.baseTown = s.tradeTown = town;
        return s;
    }
    // Town distances: the given pairs, both ways; everything else 100.
    static void SetDistances(std::initializer_list<std::tuple<uint32_t, uint32_t, uint8_t>> pairs) {
        const uint32_t n = g_World.GetTownCount();
        for (uint32_t a = 0; a < n; ++a)
            for (uint32_t b = 0; b < n; ++b)
                g_World.distances[a * n + b] = a == b ? 0 : 100;
        // Both directions are written to keep the table symmetric. With six towns, {1, 2, 40} sets
        // entries 1 * 6 + 2 = 8 and 2 * 6 + 1 = 13.
        for (auto [a, b, d] : pairs)
            g_World.distances[a * n + b] = g_World.distances[b * n + a] = d;
    }
};

TEST_F(ShipsInPortTest, DockingCountsTheArrivalAndTakesTheCargoOffTheGoodsUnderWay) {
    CShip& s = MakeShip(kComputer);
    s.state = SHIP_ENTERING;
    s.stateCounter = 64;
    s.currentSpeed = 90;
    s.destinationTown = 2;
    s.cargo[0] = 4000;
    s.cargo[1] = 1000;
    CTown& dest = *g_World.GetTown(2);
    // Good 0 has less under way than the ship carries: 3000 - 4000 is cut to 0 in incoming but
    // stays -1000 in incomingAll. Good 1 has enough, so both end at 5000 - 1000 = 4000.
    dest.incoming[0] = dest.incomingAll[0] = 3000;
    dest.incoming[1] = dest.incomingAll[1] = 5000;
    const uint16_t arrivals = g_World.GetTown(1)->arrivals;
    s.ArriveInPort();
    EXPECT_EQ(s.state, SHIP_IDLE);
    EXPECT_EQ(s.stateCounter, 0);
    EXPECT_EQ(s.currentSpeed, 0);
    EXPECT_EQ(s.departureTick, g_World.tick);
    EXPECT_EQ(g_World.GetTown(1)->arrivals, arrivals + 1);
    EXPECT_EQ(dest.incoming[0], 0); // never below 0
    EXPECT_EQ(dest.incomingAll[0], -1000);
    EXPECT_EQ(dest.incoming[1], 4000);
    EXPECT_EQ(dest.incomingAll[1], 4000);
}

TEST_F(ShipsInPortTest, TheLossLetterPacksPlaceCaptainAndCrew) {
    struct Case {
        const char* name;
        uint8_t owner;
        bool captain;
        bool letter;
        uint16_t w0, w2, w4;
        uint8_t family;
    };
    // The first name 37 is split over two words. Its low five bits, 5, sit above the 11 bits of
    // posY: 37 * 2048 + 500 = 76276, cut to 16 bits, is 5 * 2048 + 500 = 10740. The remaining 32
    // lands in bit 14 of the third word, above the ship's name: 0x1234 + 0x4000 = 0x5234. Without
    // a captain these bits are 0 and the family name is 255.
    const Case cases[] = {
        {"with captain", kHuman, true, true, 300 * 4 + 1, static_cast<uint16_t>(500 + 37 * 2048),
         0x1234 + 32 * 512, 12},
        {"without captain", kHuman, false, true, 300 * 4 + 1, 500, 0x1234, 255},
        {"computer owners get none", kComputer, true, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_MessageQueue.Clear();
        CShip& s = MakeShip(c.owner);
        s.posX = 300 << 16;
        s.posY = 500 << 16;
        s.nameIndex = 0x1234;
        // A crew too large for one byte: byte 15 of the letter holds the low 0xFF, and 0x1FF >> 8
        // = 1 matches the 1 added to the first word.
        s.crew = 0x1FF;
        if (c.captain) {
            s.captain = fm.CreatePirate(0);
            fm.GetPerson(s.captain)->firstName = 37;
            fm.GetPerson(s.captain)->familyName = 12;
        }
        s.PostLossLetter();
        ASSERT_EQ(g_MessageQueue.posted.size(), c.letter ? 1u : 0u);
        if (!c.letter) continue;
        const PlayerMessage& l = g_MessageQueue.posted.back().letter;
        EXPECT_EQ(l.type, BRIEFSINN_SCHIFFSINKT);
        EXPECT_EQ(l.subject, g_World.GetMerchant(c.owner)->homeTown);
        EXPECT_EQ(l.U16(8), c.w0);
        EXPECT_EQ(l.U16(10), c.w2);
        EXPECT_EQ(l.U16(12), c.w4);
        EXPECT_EQ(l.U8(14), c.family);
        EXPECT_EQ(l.U8(15), 0xFF);
    }
}

// The balance takes the plain revenue, the owner gets 6/5 of it, rounded down for each good by
// itself: revenues of 3 and 3 would bring 3 + 3 = 6, their sum at once 6 * 6 / 5 = 7.
TEST_F(ShipsInPortTest, SellingPaysTheOwnerASixthMoreThanTheBalance) {
    CShip& s = MakeShip(kComputer);
    s.baseTown = 2; // no kontor there
    s.cargo[0] = 20000;
    s.cargo[4] = 3000;
    CTown& town = *g_World.GetTown(1);
    const int32_t r0 = g_priceTable.GetSaleRevenue(0, 1, 20000);
    const int32_t r4 = g_priceTable.GetSaleRevenue(4, 1, 3000);
    ASSERT_GT(r0, 0);
    const int32_t cash = g_World.GetMerchant(kComputer)->cash;
    const int32_t stock0 = town.goods.stock[0];
    s.SellAll();
    EXPECT_EQ(s.tradeBalance, r0 + r4);
    EXPECT_EQ(g_World.GetMerchant(kComputer)->cash, cash + r0 * 6 / 5 + r4 * 6 / 5);
    EXPECT_EQ(town.goods.stock[0], stock0 + 20000);
    EXPECT_EQ(s.cargo[0], 0);
    EXPECT_EQ(s.cargo[4], 0);
}

TEST_F(ShipsInPortTest, SellingEverythingFirstFillsTheBaseKontorByWholeUnits) {
    CShip& s = MakeShip(kComputer);
    s.baseTown = 2;
    // The kontor stands in the base town 2 while the ship lies in town 1, and it is filled all the
    // same. The rest, 10000 - 4000 = 6000, is sold at town 1's prices.
    CKontor* k = g_World.GetOrCreateKontor(kComputer, 2, true);
    ASSERT_NE(k, nullptr);
    k->goods.stock[0] = 1000;
    k->stockLimit[0] = 6500; // wants 5500: whole loads of 2000 make 4000
    s.cargo[0] = 10000;
    s.cargo[3] = -5; // a negative cargo is cleared
    const int32_t rest = g_priceTable.GetSaleRevenue(0, 1, 6000);
    s.SellAll();
    EXPECT_EQ(k->goods.stock[0], 5000);
    EXPECT_EQ(s.cargo[0], 0);
    EXPECT_EQ(s.cargo[3], 0);
    EXPECT_EQ(s.tradeBalance, rest); // only what the kontor did not take is sold
}

// The amount bought is left open, except that it is whole loads of 2000 and of good 0 alone. The
// cost is read back from the balance, which buying makes negative; a cost of 100 would take 500 /
// 6 = 83 from the owner.
TEST_F(ShipsInPortTest, BuyingChargesTheOwnerFiveSixthsOfTheCost) {
    CShip& s = MakeShip(kComputer);
    SetDistances({{1, 2, 40}});
    g_World.GetTown(1)->goods.stock[0] = 120000; // plenty at home, none in town 2
    g_World.GetTown(2)->goods.stock[0] = 0;
    const int32_t cash = g_World.GetMerchant(kComputer)->cash;
    s.BuyCargoFor(2);
    ASSERT_GT(s.cargo[0], 0);
    EXPECT_EQ(s.cargo[0] % 2000, 0);
    for (uint32_t g = 1; g < SHIP_GOODS; ++g)
        EXPECT_EQ(s.cargo[g], 0);
    EXPECT_EQ(g_World.GetTown(1)->goods.stock[0], 120000 - s.cargo[0]);
    const int32_t cost = -s.tradeBalance;
    EXPECT_GT(cost, 0);
    EXPECT_EQ(g_World.GetMerchant(kComputer)->cash, cash - cost * 5 / 6);
}

TEST_F(ShipsInPortTest, ChoosingATradeTown) {
    CShip& s = MakeShip(kComputer);
    SetDistances({{1, 2, 40}, {1, 3, 40}});
    // Without a candidate the ship stays where it is.
    s.tradeTown = 4;
    s.ChooseTradeTown(0);
    EXPECT_EQ(s.tradeTown, 1);
    EXPECT_EQ(s.destinationTown, 1);
    // Town 3 lacks the good that town 1 has plenty of; town 2 does not.
    g_World.GetTown(1)->goods.stock[0] = 120000;
    for (uint32_t t : {0u, 2u, 4u, 5u})
        g_World.GetTown(t)->goods.stock[0] = 50000;
    g_World.GetTown(3)->goods.stock[0] = 0;
    s.ChooseTradeTown(s.GetTradeTownMask());
    EXPECT_EQ(s.tradeTown, 3);
    EXPECT_EQ(s.destinationTown, 3);
}

TEST_F(ShipsInPortTest, AStopoverMustCostLessThanAFifthMore) {
    struct Case {
        const char* name;
        // Bit t stands for town t: 0x16 is towns 1, 2 and 4, 0x06 towns 1 and 2, 0x04 town 2
        // alone.
        uint32_t mask;
        uint8_t want;
    };
    // From 0 to 3 is 50, so a detour must stay below 60: via 1 is 55, via 4 is 59, via 2 is 61.
    const Case cases[] = {
        {"the better of two detours", 0x16, 4},
        {"the only short detour", 0x06, 1},
        {"none short enough: unchanged", 0x04, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CShip& s = MakeShip(kComputer, 0);
        SetDistances({{0, 3, 50}, {0, 1, 20}, {1, 3, 35}, {0, 4, 25}, {4, 3, 34}, {0, 2, 30}, {2, 3, 31}});
        s.condition = 0;
        // Among detours that are short enough the larger town wins, not the shorter way: town 4
        // with 200 people at 59 beats town 1 with 10 at 55. Town 2 is the largest, but its 61
        // rules it out.
        g_World.GetTown(1)->population = 10;
        g_World.GetTown(4)->population = 200;
        g_World.GetTown(2)->population = 250;
        s.tradeTown = 3;
        s.destinationTown = 5;
        s.ChooseStopover(c.mask);
        EXPECT_EQ(s.destinationTown, c.want);
    }
}

TEST_F(ShipsInPortTest, CandidateTownsLeaveOutClosedMarketsAndRiversForLargeShips) {
    CShip& s = MakeShip(kComputer, 0);
    g_World.GetTown(1)->flags |= 0x400;           // boycott
    g_World.GetTown(2)->buildingFlags &= ~0x100u; // market closed
    g_World.GetTown(3)->flags |= 0x1;             // river town
    EXPECT_EQ(s.GetTradeTownMask(), 0x38u);       // 3, 4 and 5; never the current town
    s.type = 2;                                   // a cog does not go up the river
    EXPECT_EQ(s.GetTradeTownMask(), 0x30u);
}

TEST_F(ShipsInPortTest, ShipsJoinAWaitingConvoyForTheirDestination) {
    CShip& s = MakeShip(kComputer);
    const uint16_t index = s.GetIndex();
    s.destinationTown = 2;
    // Builds a waiting convoy of one human-owned ship. The ship must leave the port list first,
    // because `next` links that list as well as the ships of a convoy. This also keeps the tested
    // ship at the list's head.
    auto waitingConvoy = [&](uint8_t to) {
        CShip& l = MakeShip(kHuman);
        l.destinationTown = to;
        fm.UnlinkFromPortList(l.GetIndex());
        CConvoy* c = fm.CreateConvoy(fm.activeConvoysHead, l.GetIndex());
        c->state = SHIP_WAITING;
        c->kind = 0;
        return l.GetIndex();
    };
    // Eleven convoys waiting for other towns are too many to look through: try again later.
    for (int n = 0; n < 11; ++n)
        waitingConvoy(3);
    uint16_t& head = fm.portShipsHead;
    ASSERT_EQ(head, index);
    EXPECT_FALSE(fm.ships[index].JoinWaitingConvoyOrLaunch(head));
    EXPECT_EQ(fm.ships[index].state, SHIP_LEAVING);
    EXPECT_EQ(head, index);

    // The match is found although the eleven others still wait, and although its leader has
    // another owner. The joining ship goes in front: it becomes firstShip and the leader follows
    // as its next.
    const uint16_t leader = waitingConvoy(2);
    ASSERT_EQ(fm.portShipsHead, index);
    EXPECT_TRUE(fm.ships[index].JoinWaitingConvoyOrLaunch(fm.portShipsHead));
    const CShip& j = fm.ships[index];
    EXPECT_EQ(ListPosition(fm.portShipsHead, index), -1);
    EXPECT_EQ(j.convoy, fm.ships[leader].convoy);
    EXPECT_EQ(j.state, SHIP_WAITING);
    EXPECT_EQ(fm.convoys[j.convoy].firstShip, index);
    EXPECT_EQ(j.next, leader);
}

TEST_F(ShipsInPortTest, CrewIsHiredFromTheBeggarsButTheLastOneStays) {
    struct Case {
        int32_t beggars;
        uint16_t crew;
        uint16_t wantCrew;
        int32_t wantBeggars;
    };
    // Entry 1 matches the type set by MakeShip. It has to be at least 4, or minimum - 4 would wrap
    // around in the unsigned cast.
    const uint16_t minimum = g_ShipMinCrew[1];
    // Four hands are missing in the first three cases. Of 3 beggars 2 sign on and 1 stays; of 10
    // the needed 4 go and 6 stay. In the last case 5 hands too many turn 10 beggars into 15.
    const Case cases[] = {
        {1, static_cast<uint16_t>(minimum - 4), static_cast<uint16_t>(minimum - 4), 1},
        {3, static_cast<uint16_t>(minimum - 4), static_cast<uint16_t>(minimum - 2), 1},
        {10, static_cast<uint16_t>(minimum - 4), minimum, 6},
        {10, static_cast<uint16_t>(minimum + 5), minimum, 15}, // the excess goes back ashore
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.beggars << " beggars, crew " << c.crew);
        CShip& s = MakeShip(kComputer);
        CTown& town = *g_World.GetTown(1);
        town.classes[3] = c.beggars;
        town.population = 1000;
        s.crew = c.crew;
        s.ManageCrew();
        EXPECT_EQ(s.crew, c.wantCrew);
        EXPECT_EQ(town.classes[3], c.wantBeggars);
        EXPECT_EQ(town.population, 1000 + c.wantBeggars - c.beggars);
    }
}

TEST_F(ShipsInPortTest, ComputerShipsInPort) {
    // Laid up: waits 128 ticks without crew.
    CShip& up = MakeShip(kComputer);
    up.routeFlags = 0x20;
    up.ComputerShipInPort(up.GetIndex());
    EXPECT_EQ(up.state, SHIP_WAITING);
    EXPECT_EQ(up.stateCounter, 128);
    EXPECT_EQ(up.crew, 0);

    // Back in its base after a trip: it waits caution + 64 ticks, or goes to the shipyard
    // when worn below its owner's caution.
    struct Case {
        int32_t condition;
        uint16_t wantState;
        uint16_t wantCounter;
    };
    // The 40 is the caution from SetUp, so the sound ship waits 104 ticks. 17000 of 20000 is 85
    // percent, which is already worn enough to be sent to the shipyard.
    const Case cases[] = {{20000, SHIP_WAITING, 40 + 64}, {17000, SHIP_TO_SHIPYARD, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        CShip& s = MakeShip(kComputer);
        s.lastTown = 4; // arrived from elsewhere
        s.condition = c.condition;
        s.ComputerShipInPort(s.GetIndex());
        EXPECT_EQ(s.state, c.wantState);
        EXPECT_EQ(s.stateCounter, c.wantCounter);
        EXPECT_EQ(s.lastTown, 1);
    }

    // Mid-trip and fit to sail: loads and leaves.
    CShip& go = MakeShip(kComputer);
    // lastTown still equals the current town, so this is no arrival, and a destination away from
    // the base makes it a trip under way.
    go.destinationTown = 3;
    go.tradeTown = 3;
    go.ComputerShipInPort(go.GetIndex());
    EXPECT_EQ(go.state, SHIP_LEAVING);
}
} // namespace
