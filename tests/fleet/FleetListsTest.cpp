/*
 * Checks the fleet manager's read-only questions about ships, such as which ones a town service
 * may offer and what the statistics count, and the recount of goods bound for each town. MakeShip
 * puts a sound ship into a town's port list and its owner's chain; GiveCaptain, Arm and MakeConvoy
 * then change it to fit a case. The queries follow different links, some the owner's chain and
 * some the port, sea or convoy lists, so a ship's state field and its list membership are set
 * separately. World, session and fleet are globals, rebuilt for each test.
 */
#include <gtest/gtest.h>

#include <set>

#include "fleet/FleetTestSupport.h"
#include "world/Town.h"

namespace {
constexpr uint8_t kHuman = 0;
constexpr uint8_t kComputer = 1;
constexpr uint8_t kOther = 2;

class FleetListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(6, 3);
        // This mark sets the computer merchant apart from the human one, whose ships are totalled
        // separately.
        g_World.GetMerchant(kComputer)->aiKind = 1;
    }
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        g_Session.Reset();
    }
    TempDir dir;
    CFleetManager& fm = g_FleetManager;

    // The ship is linked into the port list whatever state is passed, so even one made with
    // SHIP_AT_SEA must be moved to the sea list by hand when a test needs it there. It goes to the
    // front of the owner's chain, so the newest ship is met first.
    uint16_t MakeShip(uint8_t owner, uint16_t state, uint8_t town = 1) {
        uint16_t i;
        CShip& s = *fm.CreateShip(i, town, SHIPKIND_IN_PORT);
        s.type = 1;
        s.capacity = 40000;
        s.maxCondition = s.condition = 20000;
        s.crew = 25;
        s.morale = 1000;
        s.owner = owner;
        s.state = state;
        CMerchant* m = g_World.GetMerchant(owner);
        s.nextOfOwner = m->firstShip;
        m->firstShip = i;
        return i;
    }
    void GiveCaptain(uint16_t ship) { fm.ships[ship].captain = fm.CreatePirate(0); }
    void Arm(uint16_t ship) {
        CShip& s = fm.ships[ship];
        // The slot layout comes before the weapons that fill it, and the load is worked out again
        // once they are aboard.
        s.ApplyWeaponSlotLayout();
        s.ArmToStrength(200, 2);
        s.RecalcLoad();
    }
    // A convoy of the leader and the members, lying in the leader's town.
    uint16_t MakeConvoy(uint16_t leader, std::initializer_list<uint16_t> members) {
        fm.UnlinkFromPortList(leader);
        // CreateConvoy moves the list head passed to it and records the new convoy's index in the
        // leader, where it is read back on the next line.
        fm.CreateConvoy(fm.activeConvoysHead, leader);
        const uint16_t c = fm.ships[leader].convoy;
        fm.convoys[c].kind = 0;
        for (uint16_t m : members)
            fm.AddShipToConvoyOf(leader, m);
        fm.convoys[c].kind = 0x2;
        return c;
    }
    // The array carries its own length in element 0 and the ships from element 1 on: {2, 7, 4}
    // becomes the vector {7, 4}. A null result fails the test and returns early, so it is not
    // dereferenced.
    std::vector<uint16_t> List(uint8_t merchant, uint8_t town, uint32_t mode, int32_t value = 0) {
        std::unique_ptr<uint16_t[]> l = fm.ListShipsOfMerchantInTown(merchant, town, mode, value);
        EXPECT_NE(l, nullptr);
        if (!l) return {};
        return std::vector<uint16_t>(l.get() + 1, l.get() + 1 + l[0]);
    }
};

TEST_F(FleetListsTest, NoListForAnUnknownMerchant) {
    MakeShip(kHuman, SHIP_IDLE);
    // The world has three merchants, 0 to 2, so 3 is the first index out of range.
    EXPECT_EQ(fm.ListShipsOfMerchantInTown(3, 1, 0, 0), nullptr);
    EXPECT_EQ(fm.ListShipsOfMerchantInTown(255, 1, 0, 0), nullptr);
    // A known merchant without ships gets an empty list, not none.
    EXPECT_TRUE(List(kOther, 1, 0).empty());
}

TEST_F(FleetListsTest, ListModesPickTheShipsAServiceIsFor) {
    const uint16_t plain = MakeShip(kHuman, SHIP_IDLE); // no captain, sound, a crayer
    const uint16_t damaged = MakeShip(kHuman, SHIP_WAITING);
    fm.ships[damaged].condition = 15000; // still fit to lead a convoy
    fm.ships[damaged].type = 3;
    fm.ships[damaged].level = 2;
    GiveCaptain(damaged);
    Arm(damaged);
    const uint16_t atSea = MakeShip(kHuman, SHIP_AT_SEA);
    const uint16_t onRoute = MakeShip(kHuman, SHIP_IDLE);
    // The route flag alone keeps this otherwise idle ship out of every list below.
    fm.ships[onRoute].routeFlags = 1;
    fm.ships[onRoute].type = 3;
    GiveCaptain(onRoute);
    const uint16_t elsewhere = MakeShip(kHuman, SHIP_IDLE, 2);
    const uint16_t leader = MakeShip(kHuman, SHIP_IDLE);
    GiveCaptain(leader);
    Arm(leader);
    const uint16_t member = MakeShip(kHuman, SHIP_IDLE);
    const uint16_t foreign = MakeShip(kOther, SHIP_IDLE);
    MakeConvoy(leader, {member, foreign});
    // If the foreign ship had not joined, its absence from the lists would say nothing about the
    // check for the owner.
    ASSERT_EQ(fm.ships[foreign].convoy, fm.ships[leader].convoy);
    // This puts the convoy into the list of damaged ships: the leader itself is sound, but it
    // stands for its worn member, which is not listed itself.
    fm.ships[member].condition = 100;
    (void)atSea;
    (void)elsewhere;

    using Set = std::set<uint16_t>;
    struct Case {
        const char* name;
        uint32_t mode;
        int32_t value;
        Set want;
    };
    // In mode 9 the value is the strength asked for: the armed single ship meets 10 but not
    // 100000. The other modes are run with 0.
    const Case cases[] = {
        {"idle and free", 0, 0, {plain, damaged, leader, member}},
        {"damaged: a convoy once, by its leader", 1, 0, {damaged, leader}},
        {"extendable", 2, 0, {plain}},
        {"without captain, with the convoy's own members", 3, 0, {plain, member}},
        {"small types", 4, 0, {plain, leader, member}},
        {"captain candidates", 5, 0, {plain}},
        {"single, free and idle", 7, 0, {plain, damaged}},
        {"armed or with room: the leader brings its own members", 8, 0, {plain, damaged, leader, member}},
        {"convoy leaders strong enough", 9, 10, {damaged}},
        {"convoy leaders too weak", 9, 100000, {}},
        {"unknown mode", 10, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint16_t> got = List(kHuman, 1, c.mode, c.value);
        EXPECT_EQ(Set(got.begin(), got.end()), c.want);
        // The set comparison hides duplicates, so the length is checked too.
        EXPECT_EQ(got.size(), c.want.size()); // nothing twice
    }

    // Residents only: mode 6 is mode 7 for a merchant who lives in the town.
    EXPECT_TRUE(List(kHuman, 1, 6).empty());
    // Residence is a bit mask by town, so bit 1 stands for town 1.
    g_World.GetMerchant(kHuman)->residenceMask = 1u << 1;
    EXPECT_EQ(List(kHuman, 1, 6), List(kHuman, 1, 7));
    // The order is the merchant's chain order.
    EXPECT_EQ(List(kHuman, 1, 7), (std::vector<uint16_t>{damaged, plain}));
}

// Three ships count for the load: 75 %, 0 and 0 give 75 / 3 = 25. For the condition only a and b
// count, 15000 of 20000, or 75 %; with c's 50000 added to the maximum it would be about 21 %. The
// crew is three times 25. The lost ship and the one being built enter none of the sums, which
// their crews of 999 would reveal.
TEST_F(FleetListsTest, ChainSumsForTheStatistics) {
    const uint16_t a = MakeShip(kHuman, SHIP_IDLE);
    fm.ships[a].loadRatioSum = 1.5f;
    fm.ships[a].voyageCount = 2; // 75 %
    fm.ships[a].condition = 5000;
    fm.ships[a].maxCondition = 10000;
    GiveCaptain(a);
    const uint16_t b = MakeShip(kHuman, SHIP_AT_SEA); // never left port: counts 0 towards the load
    fm.ships[b].condition = fm.ships[b].maxCondition = 10000;
    const uint16_t c = MakeShip(kHuman, SHIP_IDLE);
    fm.ships[c].condition = 0; // counts for the load, not for the condition
    fm.ships[c].maxCondition = 50000;
    const uint16_t lost = MakeShip(kHuman, SHIP_LOST);
    fm.ships[lost].crew = 999;
    const uint16_t building = MakeShip(kHuman, SHIP_BUILDING);
    fm.ships[building].crew = 999;

    int32_t captained, load, condition, crew;
    fm.SumShipChain(g_World.GetMerchant(kHuman)->firstShip, captained, load, condition, crew);
    EXPECT_EQ(captained, 1);
    EXPECT_EQ(crew, 75);
    EXPECT_EQ(load, 75 / 3);
    EXPECT_EQ(condition, 15000 / 200);

    // An empty chain must give zeros in all four results, although the averages have no ships to
    // divide by.
    fm.SumShipChain(SHIP_NONE, captained, load, condition, crew);
    EXPECT_EQ(captained + load + condition + crew, 0);
}

TEST_F(FleetListsTest, FleetTotalsAndCounters) {
    const uint16_t h1 = MakeShip(kHuman, SHIP_IDLE);
    GiveCaptain(h1);
    MakeShip(kHuman, SHIP_AT_SEA);
    MakeShip(kHuman, SHIP_LOST);
    const uint16_t c1 = MakeShip(kComputer, SHIP_IDLE);
    GiveCaptain(c1);
    int32_t captained[2], ships[2];
    fm.CountFleetTotals(captained, ships);
    // Index 0 holds the human merchants and index 1 the computer ones. The lost ship is left out,
    // so two of the three human ships count.
    EXPECT_EQ(ships[0], 2);
    EXPECT_EQ(captained[0], 1);
    EXPECT_EQ(ships[1], 1);
    EXPECT_EQ(captained[1], 1);

    // The lockstep's counters for one merchant.
    struct Case {
        uint16_t state;
        int inPort, atSea;
    };
    const Case singles[] = {{SHIP_IDLE, 1, 0},   {SHIP_TO_SHIPYARD, 1, 0}, {SHIP_HARBOUR_OUT_MISSION, 1, 0},
                            {SHIP_PARKED, 0, 0}, {SHIP_AT_SEA, 0, 1},      {SHIP_AT_SEA_B, 0, 0}};
    for (const Case& c : singles) {
        SCOPED_TRACE(c.state);
        // Cutting the chain hides the previous case's ship from the merchant's count, but it stays
        // in the port list. Town 1 therefore has ten ships at the end: the first four and these
        // six, while the two convoy ships have left the list.
        g_World.GetMerchant(kOther)->firstShip = SHIP_NONE;
        MakeShip(kOther, c.state);
        fm.CountMerchantFleet(kOther);
        EXPECT_EQ(fm.localShipsInPort, c.inPort);
        EXPECT_EQ(fm.localShipsAtSea, c.atSea);
        EXPECT_EQ(fm.localConvoysInPort + fm.localConvoysAtSea, 0);
    }
    g_World.GetMerchant(kOther)->firstShip = SHIP_NONE;
    const uint16_t leader = MakeShip(kOther, SHIP_IDLE);
    const uint16_t member = MakeShip(kOther, SHIP_IDLE);
    const uint16_t convoy = MakeConvoy(leader, {member});
    fm.CountMerchantFleet(kOther);
    EXPECT_EQ(fm.localConvoysInPort, 1); // members do not count
    EXPECT_EQ(fm.localShipsInPort, 0);
    // The convoy's own state decides where it counts; its ships are still SHIP_IDLE.
    fm.convoys[convoy].state = SHIP_AT_SEA;
    fm.CountMerchantFleet(kOther);
    EXPECT_EQ(fm.localConvoysInPort, 0);
    EXPECT_EQ(fm.localConvoysAtSea, 1);

    // Ships of the port list by town.
    EXPECT_EQ(fm.CountPortShipsInTown(1), 10);
    MakeShip(kOther, SHIP_IDLE, 4);
    EXPECT_EQ(fm.CountPortShipsInTown(4), 1);
    EXPECT_EQ(fm.CountPortShipsInTown(5), 0);
}

TEST_F(FleetListsTest, GoodsUnderWayAreRecounted) {
    // The old figures must be replaced, not added to: towns without goods under way have to end at
    // 0, not 777.
    for (uint32_t t = 0; t < 6; ++t)
        g_World.GetTown(t)->incoming[0] = 777;
    // A single ship at sea for town 2.
    const uint16_t s = MakeShip(kHuman, SHIP_AT_SEA);
    // The ship leaves the port list before its next link is rewritten for the sea list.
    fm.UnlinkFromPortList(s);
    fm.ships[s].next = fm.seaShipsHead;
    fm.seaShipsHead = s;
    fm.ships[s].destinationTown = 2;
    fm.ships[s].cargo[0] = 4000;
    fm.ships[s].cargo[5] = 200;
    // A convoy at sea for town 3 with two members, and one in port for town 4.
    const uint16_t l = MakeShip(kHuman, SHIP_IDLE);
    const uint16_t m = MakeShip(kHuman, SHIP_IDLE);
    fm.ships[l].cargo[0] = 2000;
    fm.ships[m].cargo[0] = 6000;
    const uint16_t atSea = MakeConvoy(l, {m});
    fm.convoys[atSea].state = SHIP_AT_SEA;
    // The convoy's toTown decides for all its ships: 2000 from the leader and 6000 from the member
    // make 8000 for town 3.
    fm.convoys[atSea].toTown = 3;
    const uint16_t l2 = MakeShip(kHuman, SHIP_IDLE);
    fm.ships[l2].cargo[0] = 8000;
    const uint16_t inPort = MakeConvoy(l2, {});
    fm.convoys[inPort].toTown = 4;

    fm.SumCargoBoundForTowns();
    EXPECT_EQ(g_World.GetTown(2)->incoming[0], 4000);
    EXPECT_EQ(g_World.GetTown(2)->incoming[5], 200);
    EXPECT_EQ(g_World.GetTown(3)->incoming[0], 8000);
    // Goods in a convoy still in port do not count, even though it already has a destination.
    EXPECT_EQ(g_World.GetTown(4)->incoming[0], 0);
    EXPECT_EQ(g_World.GetTown(0)->incoming[0], 0);
}
} // namespace
