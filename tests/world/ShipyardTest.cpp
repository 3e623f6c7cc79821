/*
 * Checks a town's shipyard from its level and hull sizes through quotes, orders and cancellations
 * to repairs, upgrades and ship values. The tests work on one yard town and on the global fleet
 * and world, where ships are linked by index and 0xFFFF ends a chain. A quote gathers what the
 * merchant holds in kontor and port and prices the rest. An order then takes those goods, charges
 * the merchant and appends a hull to the construction chain. Table tests that need a fresh world
 * per case call SetUp and TearDown themselves and must finish with a world standing, because the
 * framework tears down once more.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fleet/FleetTestSupport.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "world/ProductionSlot.h"
#include "world/Shipyard.h"
#include "support/ShipyardWorld.h"

namespace {

class ShipyardTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpShipyardWorld(256 * 100 + 200); // late in the day: every town's work has run
    }
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        TearDownMerchantWorld();
    }
    // Static, like M below, so that the captureless lambdas in QuoteRefusals can call it without
    // an object.
    static CTown& Yard() { return g_World.towns[kShipyardTown]; }
    static CMerchant& M(uint32_t m) { return g_World.merchants[m]; }

    // A ship of the merchant lying in the yard's town.
    static uint16_t ShipInPort(uint8_t merchant, uint8_t type, int32_t condition) {
        uint16_t i;
        CShip* s = g_FleetManager.CreateShip(i, 1, SHIPKIND_IN_PORT);
        // Fills in type, capacity and maxCondition for the hull. Callers that want a particular
        // amount of damage pass any condition and set it again from maxCondition.
        Yard().InitShipSize(*s, type);
        s->condition = condition;
        s->owner = merchant;
        // Pushes the ship onto the front of its owner's list. Without this link the merchant would
        // not lead to the ship through firstShip.
        s->nextOfOwner = M(merchant).firstShip;
        M(merchant).firstShip = i;
        return i;
    }
    TempDir dir;
};

TEST_F(ShipyardTest, YardLevelFollowsExperience) {
    const struct {
        uint32_t experience;
        // Level 2 is the start, and each full 420000 of experience adds one, up to 5. So 1259999 /
        // 420000 = 2 gives level 4, and the largest 32-bit value still gives 5.
        uint32_t level;
    } cases[] = {{0, 2}, {419999, 2}, {420000, 3}, {840000, 4}, {1259999, 4}, {5000000, 5}, {0xFFFFFFFF, 5}};
    for (const auto& c : cases) {
        Yard().experience = c.experience;
        EXPECT_EQ(Yard().GetShipyardLevel(), c.level) << c.experience;
    }
}

TEST_F(ShipyardTest, NewHullSizeFromBuildLevelAndBonus) {
    const struct {
        uint8_t type;
        int8_t buildLevel;
        uint8_t bonus;
        // Size in loads, worth 2000 of capacity and 2800 of condition each. Type 3 at level 2 with
        // bonus 3 gives 68, while level 3 without a bonus gives 65. A level of -1 still yields a
        // size, since the refusal to build is left to CanBuildShipType.
        int32_t size;
    } cases[] = {
        {0, 1, 10, 25}, // the largest snaikka caps the bonus
        {0, 0, 0, 15},  {1, 2, 0, 34}, {2, -1, 0, 45}, {3, 2, 3, 68}, {3, 3, 0, 65}, {7, 0, 0, 55},
    };
    for (const auto& c : cases) {
        CTown& t = Yard();
        t.buildLevel[c.type & 3] = c.buildLevel;
        t.sizeBonus[c.type & 3] = c.bonus;
        CShip s{};
        // A level left over from earlier must be cleared by the sizing.
        s.level = 2;
        EXPECT_EQ(t.InitShipSize(s, c.type), c.size * 2800) << int(c.type);
        EXPECT_EQ(s.capacity, c.size * 2000);
        EXPECT_EQ(s.maxCondition, c.size * 2800);
        // The type is masked to two bits, so 7 is stored as 3 and uses that type's level and
        // bonus.
        EXPECT_EQ(s.type, c.type & 3);
        EXPECT_EQ(s.level, 0);
        // The yard is shared by the cases, so level and bonus go back to 0 before the next one.
        t.buildLevel[c.type & 3] = 0;
        t.sizeBonus[c.type & 3] = 0;
    }
}

TEST_F(ShipyardTest, RiversAndMissingSkillLimitTheTypes) {
    CTown& t = Yard();
    // A build level of -1 means that the yard lacks the skill for the type. Type 4 below is
    // refused as out of range.
    t.buildLevel[3] = -1;
    EXPECT_TRUE(t.CanBuildShipType(0));
    EXPECT_TRUE(t.CanBuildShipType(2));
    EXPECT_FALSE(t.CanBuildShipType(3));
    EXPECT_FALSE(t.CanBuildShipType(4));
    t.flags |= TOWN_RIVER;
    EXPECT_TRUE(t.CanBuildShipType(1));
    EXPECT_FALSE(t.CanBuildShipType(2));
}

TEST_F(ShipyardTest, RepairCostFallsWithSkill) {
    CShip s{};
    s.capacity = 40000;
    s.maxCondition = 56000;
    const struct {
        float skill;
        int32_t condition;
        // Capacity 40000 is 20 loads, and a wrecked hull at rate 330 costs 20 x 330 + 1 = 6601.
        // The higher skills bring the rate down in steps to 270. For a nearly whole hull the
        // damage is raised to 560, which gives 66 + 1. The products there exceed 32 bits, hence
        // the LL.
        int32_t cost;
    } cases[] = {
        // A nearly whole hull still pays for 1 % of its condition.
        {0.0f, 55900, 40000LL * 560 * 330 / (2000LL * 56000) + 1},
        {0.0f, 56000, 40000LL * 560 * 330 / (2000LL * 56000) + 1},
        {0.0f, 0, 6601},
        {2.9f, 0, 6601},
        {3.0f, 0, 6301},
        {12.9f, 0, 6001},
        {20.0f, 0, 5701},
        {20.5f, 0, 5401},
    };
    for (const auto& c : cases) {
        Yard().skill = c.skill;
        s.condition = c.condition;
        EXPECT_EQ(Yard().GetRepairCost(s), c.cost) << c.skill << " " << c.condition;
    }
    s.maxCondition = 0;
    // A hull without maximum condition costs nothing, where the formula would divide by zero.
    EXPECT_EQ(Yard().GetRepairCost(s), 0);
}

TEST_F(ShipyardTest, RepairCapacityAndDays) {
    CTown& t = Yard();
    const uint16_t ship = ShipInPort(0, 0, 0);
    CShip& s = g_FleetManager.ships[ship];
    s.condition = s.maxCondition - 1300;
    const struct {
        uint16_t workers;
        int32_t capacity;
        // Each worker repairs 100 a day, but the dock never falls below 600. Days round up: 1300
        // damage takes 3 days at 600, 2 at 700 and 1 at 1300.
        int32_t days;
    } cases[] = {{0, 600, 3}, {3, 600, 3}, {6, 600, 3}, {7, 700, 2}, {13, 1300, 1}, {20, 2000, 1}};
    for (const auto& c : cases) {
        t.slots[BUSINESS_REPAIR_DOCK].workers = c.workers;
        EXPECT_EQ(t.GetRepairCapacity(), c.capacity) << c.workers;
        EXPECT_EQ(t.GetRepairDays(ship, true), c.days) << c.workers;
    }
    // Before the town's daily work today one day less remains to wait.
    t.slots[BUSINESS_REPAIR_DOCK].workers = 3;
    // Offset 14 in the day is still before the town's work, offset 15 is not. Passing true ignores
    // the clock and gives the full 3 days in both cases.
    g_World.tick = 256 * 100 + 1 * 8 + 6;
    EXPECT_EQ(t.GetRepairDays(ship, false), 2);
    EXPECT_EQ(t.GetRepairDays(ship, true), 3);
    g_World.tick = 256 * 100 + 1 * 8 + 7;
    EXPECT_EQ(t.GetRepairDays(ship, false), 3);
    s.condition = s.maxCondition;
    EXPECT_EQ(t.GetRepairDays(ship, false), 0);
}

TEST_F(ShipyardTest, QuoteBuysOnlyWhatTheMerchantLacks) {
    CTown& t = Yard();
    t.skill = 2.7f;
    CKontor* k = g_World.GetOrCreateKontor(0, 1, true);
    ASSERT_NE(k, nullptr);
    k->goods.stock[GOOD_TIMBER] = 3 * 2000 + 1999; // three whole loads
    const uint16_t carrier = ShipInPort(0, 1, 1000);
    // Five loads beyond the 20 needed. The quote reports the full 25 as held and buys none, so a
    // surplus must not turn into a negative purchase.
    g_FleetManager.ships[carrier].cargo[GOOD_PITCH] = 25 * 200; // more than needed
    ShipQuote q;
    ASSERT_TRUE(t.QuoteNewShip(q, 0, 0));
    EXPECT_EQ(q.level, 0);
    EXPECT_EQ(q.size, 15);
    // 42 days for the 15 loads of hull plus 28 days of start-up, 70 in all.
    EXPECT_EQ(q.days, 15 * 28 / 10 + 28);
    const int32_t held[5] = {3, 0, 0, 0, 25};
    // Held and bought loads together cover the need of 7, 3, 3, 3 and 20. The 1999 units left over
    // in the kontor do not make a fourth load of timber.
    const int32_t toBuy[5] = {4, 3, 3, 3, 0};
    int32_t materials = 0;
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(q.held[i], held[i]) << i;
        EXPECT_EQ(q.toBuy[i], toBuy[i]) << i;
        const uint32_t g = g_YardBuildGoods[i];
        // Loads are converted to units before pricing, and a good that needs no purchase must cost
        // exactly 0.
        const int32_t cost = toBuy[i] ? GetPurchasePrice(g, t, toBuy[i] * GetSaleUnit(g)) : 0;
        EXPECT_EQ(q.cost[i], cost) << i;
        materials += cost;
    }
    EXPECT_EQ(q.price, 2 * 450 + 7650 + 2 + materials);

    // A carrier that is in the yard or holds for its route does not count.
    g_FleetManager.ships[carrier].state = SHIP_TO_SHIPYARD;
    ASSERT_TRUE(t.QuoteNewShip(q, 0, 0));
    EXPECT_EQ(q.held[4], 0);
    EXPECT_EQ(q.toBuy[4], 20);
}

TEST_F(ShipyardTest, QuoteRefusals) {
    const struct {
        const char* name;
        // Spoils one condition in an otherwise working world, so that the refusal can be put down
        // to it. The hemp row leaves the town one unit short of three loads.
        void (*arrange)();
        uint32_t type;
        uint32_t merchant;
    } cases[] = {
        {"unknown merchant", [] {}, 0, 3},
        {"unknown type", [] {}, 4, 0},
        {"yard cannot build", [] { Yard().buildLevel[2] = -1; }, 2, 0},
        {"yard unfinished", [] { Yard().buildingFlags &= ~TB_SHIPYARD_DONE; }, 0, 0},
        {"river town", [] { Yard().flags |= TOWN_RIVER; }, 3, 0},
        {"town lacks hemp", [] { Yard().goods.stock[GOOD_HEMP] = 2 * 2000 + 1999; }, 0, 0},
        {"human lacks money", [] { M(0).cash = 1000; }, 0, 0},
    };
    for (const auto& c : cases) {
        // Rebuilds the world for each row, since the changes made by arrange would otherwise pile
        // up.
        SetUp();
        c.arrange();
        ShipQuote q;
        EXPECT_FALSE(Yard().QuoteNewShip(q, c.type, c.merchant)) << c.name;
        // The order must refuse whatever the quote refuses and leave the construction chain empty.
        EXPECT_FALSE(Yard().OrderShip(c.merchant, c.type, 0)) << c.name;
        EXPECT_EQ(Yard().constructionChain, 0xFFFF) << c.name;
        TearDown();
    }
    // A computer trader is not asked for money up front.
    SetUp();
    M(2).cash = 0;
    ShipQuote q;
    EXPECT_TRUE(Yard().QuoteNewShip(q, 0, 2));
}

TEST_F(ShipyardTest, OrderTakesMaterialsPaysAndStartsTheHull) {
    CTown& t = Yard();
    CKontor* k = g_World.GetOrCreateKontor(0, 1, true);
    k->goods.stock[GOOD_TIMBER] = 2 * 2000 + 500;
    const uint16_t carrier = ShipInPort(0, 1, 1000);
    g_FleetManager.ships[carrier].cargo[GOOD_TIMBER] = 4 * 2000;
    // The cargo was written directly, so the ship's load has to be recalculated to match it.
    g_FleetManager.ships[carrier].RecalcLoad();
    const int32_t townTimber = t.goods.stock[GOOD_TIMBER];
    const int32_t townPitch = t.goods.stock[GOOD_PITCH];
    ShipQuote q;
    // The quote is taken before the order, because the order changes the stocks from which the
    // price is worked out.
    ASSERT_TRUE(t.QuoteNewShip(q, 0, 0));

    ASSERT_TRUE(t.OrderShip(0, 0, 0));
    // Seven loads of timber: two from the kontor, four from the ship, one from the town.
    EXPECT_EQ(k->goods.stock[GOOD_TIMBER], 500);
    EXPECT_EQ(g_FleetManager.ships[carrier].cargo[GOOD_TIMBER], 0);
    EXPECT_EQ(t.goods.stock[GOOD_TIMBER], townTimber - 1 * 2000);
    EXPECT_EQ(t.goods.stock[GOOD_PITCH], townPitch - 20 * 200);
    EXPECT_EQ(M(0).cash, 1000000 - q.price);
    EXPECT_EQ(M(0).totalShipyardCosts, q.price);

    const uint16_t built = t.constructionChain;
    ASSERT_LT(built, g_FleetManager.shipCapacity);
    const CShip& s = g_FleetManager.ships[built];
    EXPECT_EQ(s.state, SHIP_BUILDING);
    // A new hull starts at condition 0 and grows towards maxCondition, so condition also measures
    // building progress.
    EXPECT_EQ(s.condition, 0);
    EXPECT_EQ(s.maxCondition, 15 * 2800);
    EXPECT_EQ(s.owner, 0);
    // The new ship goes to the front of the owner's list, ahead of the carrier.
    EXPECT_EQ(M(0).firstShip, built);
    EXPECT_EQ(s.nameIndex, 32767);
    EXPECT_STREQ(s.name, "snaikka");
    EXPECT_EQ(s.baseTown, M(0).homeTown);
    EXPECT_GT(M(0).reputationParts[1].decaying, 0.0f);
}

TEST_F(ShipyardTest, ForcedOrderSkipsOnlyTheCashTest) {
    M(0).cash = 100;
    EXPECT_FALSE(Yard().OrderShip(0, 1, 0));
    EXPECT_EQ(Yard().constructionChain, 0xFFFF);
    ASSERT_TRUE(Yard().OrderShip(0, 1, 1));
    // The price is charged in full, so a forced order can leave the merchant in debt.
    EXPECT_LT(M(0).cash, 0);
    // The forced order still needs the materials.
    Yard().goods.stock[GOOD_CLOTH] = 0;
    EXPECT_FALSE(Yard().OrderShip(0, 1, 1));
}

TEST_F(ShipyardTest, CancelRefundsOnlyUnbegunWork) {
    CTown& t = Yard();
    ASSERT_TRUE(t.OrderShip(0, 0, 0));
    ASSERT_TRUE(t.OrderShip(0, 1, 0));
    const uint16_t first = t.constructionChain;
    // Orders queue in sequence: the second hull hangs behind the first.
    const uint16_t second = g_FleetManager.ships[first].next;
    // While a ship is being built, ownerStat holds the price paid, which the refund is based on.
    // It is read here because the cancellation frees the ship.
    const int32_t price = g_FleetManager.ships[second].ownerStat;
    const int32_t cash = M(0).cash;

    t.CancelYardJob(1, second); // not his ship
    EXPECT_EQ(g_FleetManager.ships[first].next, second);

    // Any condition above 0 counts as begun work. The cancellation is then refused, and the letter
    // carries -1 in place of a refund.
    g_FleetManager.ships[first].condition = 1;
    t.CancelYardJob(0, first);
    EXPECT_EQ(t.constructionChain, first);
    EXPECT_EQ(M(0).cash, cash);
    ASSERT_FALSE(g_MessageQueue.posted.empty());
    EXPECT_EQ(g_MessageQueue.posted.back().letter.type, BRIEFSINN_NEUBAUSTREICHEN);
    EXPECT_EQ(static_cast<int32_t>(g_MessageQueue.posted.back().letter.U32(12)), -1);

    t.CancelYardJob(0, second);
    // Nine tenths of the price come back, rounded down, and the hull leaves both the chain and the
    // fleet.
    EXPECT_EQ(M(0).cash, cash + price * 9 / 10);
    EXPECT_EQ(g_FleetManager.ships[second].state, SHIP_FREE);
    EXPECT_EQ(g_FleetManager.ships[first].next, 0xFFFF);
    const PlayerMessage& letter = g_MessageQueue.posted.back().letter;
    EXPECT_EQ(letter.type, BRIEFSINN_NEUBAUSTREICHEN);
    EXPECT_EQ(letter.subject, 1);
    EXPECT_EQ(static_cast<int32_t>(letter.U32(12)), price * 9 / 10);
    EXPECT_EQ(letter.U8(11) >> 4, 1); // the crayer
}

TEST_F(ShipyardTest, RepairStartsWhenPaidOrRefuses) {
    const struct {
        const char* name;
        uint8_t merchant;
        int32_t cash;
        int32_t damage;
        bool starts;
    } cases[] = {
        {"human pays", 0, 1000000, 5000, true},
        {"human short of money", 0, 10, 5000, false},
        {"nothing to repair", 0, 1000000, 0, false},
        {"computer without money", 2, 0, 5000, true},
    };
    for (const auto& c : cases) {
        SetUp();
        const uint16_t ship = ShipInPort(c.merchant, 1, 0);
        CShip& s = g_FleetManager.ships[ship];
        s.condition = s.maxCondition - c.damage;
        // State and counter start at values that neither outcome leaves behind, so that a missing
        // change would show.
        s.state = SHIP_WAITING;
        s.stateCounter = 9;
        M(c.merchant).cash = c.cash;
        const int32_t cost = Yard().GetRepairCost(s);
        const size_t letters = CountLetters(BRIEFSINN_SCHIFFREP_KO);
        EXPECT_EQ(Yard().StartShipRepair(ship), c.starts) << c.name;
        if (c.starts) {
            EXPECT_EQ(s.state, SHIP_TO_SHIPYARD) << c.name;
            EXPECT_EQ(s.stateCounter, 0) << c.name;
            // For the computer trader this goes below zero: he starts with 0 and still pays the
            // full cost.
            EXPECT_EQ(M(c.merchant).cash, c.cash - cost) << c.name;
            EXPECT_EQ(M(c.merchant).totalRepairs, cost) << c.name;
        } else {
            EXPECT_EQ(s.state, SHIP_IDLE) << c.name;
            EXPECT_EQ(M(c.merchant).cash, c.cash) << c.name;
            ASSERT_EQ(CountLetters(BRIEFSINN_SCHIFFREP_KO), letters + 1) << c.name;
            const PlayerMessage& l = g_MessageQueue.posted.back().letter;
            EXPECT_EQ(l.U8(8), 1) << c.name;
            // A whole ship is reported with cost 0, although GetRepairCost itself would still
            // charge for 1 % of the hull.
            EXPECT_EQ(static_cast<int32_t>(l.U32(12)), c.damage ? cost : 0) << c.name;
            // Repeats the integer steps of the letter's percentage, dividing by a hundredth of
            // maxCondition. For an undamaged ship the letter carries 0, not 100.
            const int32_t percent = c.damage ? (s.maxCondition - c.damage) / (s.maxCondition / 100) : 0;
            EXPECT_EQ(l.U8(9), percent) << c.name;
        }
        TearDown();
    }
    // The loop ended with a teardown, so the framework's own TearDown needs a world again.
    SetUp();
}

TEST_F(ShipyardTest, ConvoyRepairIsQuotedAndPaidAsOne) {
    CFleetManager& fm = g_FleetManager;
    fm.convoys.reset(new CConvoy[1]());
    fm.convoyCapacity = 1;
    const uint16_t a = ShipInPort(0, 1, 0);
    const uint16_t b = ShipInPort(0, 3, 0);
    CConvoy& c = fm.convoys[0];
    c.firstShip = a;
    c.leader = a;
    c.owner = 0;
    // The convoy's ships are chained through next from firstShip on, and each also stores the
    // convoy's index.
    fm.ships[a].next = b;
    fm.ships[b].next = 0xFFFF;
    fm.ships[a].convoy = fm.ships[b].convoy = 0;
    fm.ships[a].condition = fm.ships[a].maxCondition - 900;
    fm.ships[b].condition = fm.ships[b].maxCondition - 2500;
    const int32_t cost = Yard().GetRepairCost(fm.ships[a]) + Yard().GetRepairCost(fm.ships[b]);
    // Asking through the second ship still gives the sum for the whole convoy.
    EXPECT_EQ(Yard().GetConvoyRepairCost(b), cost);
    EXPECT_EQ(Yard().GetRepairDays(a, true), 3); // the worse hull: 2500 at 1000 a day

    // One coin short refuses the repair for both ships. The exact amount is enough and leaves 0.
    M(0).cash = cost - 1;
    EXPECT_FALSE(Yard().StartShipRepair(a));
    const PlayerMessage& l = g_MessageQueue.posted.back().letter;
    EXPECT_EQ(l.type, BRIEFSINN_SCHIFFREP_KO);
    // The letter marks a convoy with 4 here, where a single ship has 1.
    EXPECT_EQ(l.U8(8), 4);
    EXPECT_EQ(static_cast<int32_t>(l.U32(12)), cost);

    M(0).cash = cost;
    EXPECT_TRUE(Yard().StartShipRepair(a));
    EXPECT_EQ(M(0).cash, 0);
    EXPECT_EQ(c.state, SHIP_TO_SHIPYARD);
    EXPECT_EQ(fm.ships[a].state, SHIP_TO_SHIPYARD);
}

TEST_F(ShipyardTest, FinishTickCountsTheShipsAhead) {
    CTown& t = Yard();
    t.slots[BUSINESS_REPAIR_DOCK].workers = 10; // 1000 a day
    ASSERT_TRUE(t.OrderShip(0, 0, 0));
    ASSERT_TRUE(t.OrderShip(0, 0, 0));
    const uint16_t first = t.constructionChain;
    const uint16_t second = g_FleetManager.ships[first].next;
    g_FleetManager.ships[first].condition = 30000; // 12000 to go
    g_FleetManager.ships[second].condition = 10;   // 18 days of start-up, 41990 to go
    const uint32_t today = 256 * 100;
    EXPECT_EQ(t.GetRepairFinishTick(first), today + 12 * 256);
    // 54 days are 12 for the ship ahead plus 42 for the remaining 41990 at 1000 a day, rounded up.
    // The start-up of 18 days is what condition 10 leaves of 28.
    EXPECT_EQ(t.GetRepairFinishTick(second), today + 18 * 256 + 54 * 256);
    g_World.tick = today + 3; // the town's work has not run today
    EXPECT_EQ(t.GetRepairFinishTick(first), today + 11 * 256);
    // Without dock workers the yard's least capacity counts.
    g_World.tick = today + 200;
    t.slots[BUSINESS_REPAIR_DOCK].workers = 0;
    // The dock's minimum of 600 a day turns the 12000 to go into 20 days.
    EXPECT_EQ(t.GetRepairFinishTick(first), today + 20 * 256);
    EXPECT_EQ(t.GetRepairFinishTick(0xFFFF), 0u);
}

TEST_F(ShipyardTest, RepairChainAppendsOnce) {
    CTown& t = Yard();
    const uint16_t a = ShipInPort(0, 0, 10);
    const uint16_t b = ShipInPort(0, 0, 10);
    // The repair chain runs through the same next field that is checked below, so the ships leave
    // the port list before they are added.
    g_FleetManager.UnlinkFromPortList(a);
    g_FleetManager.UnlinkFromPortList(b);
    t.AddToRepairChain(a);
    t.AddToRepairChain(b);
    // Adding a ship that is already in the chain must change nothing. A second append would link b
    // back to a and close the chain into a ring.
    t.AddToRepairChain(a);
    EXPECT_EQ(t.repairChain, a);
    EXPECT_EQ(g_FleetManager.ships[a].next, b);
    EXPECT_EQ(g_FleetManager.ships[b].next, 0xFFFF);
}

TEST_F(ShipyardTest, UpgradeQuote) {
    CTown& t = Yard();
    t.skill = 9.0f; // rate 450
    const uint16_t ship = ShipInPort(0, 2, 0);
    CShip& s = g_FleetManager.ships[ship];
    s.condition = s.maxCondition;
    UpgradeQuote q;
    ASSERT_TRUE(t.GetUpgradeCost(q, ship, 1));
    EXPECT_EQ(q.steps, 1);
    EXPECT_EQ(q.addedSize, 8);
    // The upgrade costs hold space: the 8 loads added to the ship come off its 45.
    EXPECT_EQ(q.capacityLoads, 45 - 8);
    // The added 9 rounds up, so 22.4 days become 23.
    EXPECT_EQ(q.days, (8 * 28 + 9) / 10);
    int32_t materials = 0;
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(q.needed[i], g_ShipUpgradeTable[2].materials[i]);
        EXPECT_EQ(q.toBuy[i], q.needed[i]);
        materials += q.cost[i];
    }
    // The hull is whole, yet the upgrade includes the minimum repair charge.
    EXPECT_EQ(q.repairCost, t.GetRepairCost(s));
    EXPECT_EQ(q.price, 8 * 450 + materials + q.repairCost);

    // Two steps asked of a ship at level 1 are quoted as one.
    s.level = 1;
    ASSERT_TRUE(t.GetUpgradeCost(q, ship, 2));
    EXPECT_EQ(q.steps, 1);
    EXPECT_EQ(q.needed[0], 4);
    // Nothing more for a ship at level 2.
    s.level = 2;
    EXPECT_FALSE(t.GetUpgradeCost(q, ship, 1));
    // A refused upgrade also clears the quote, so no figures from the previous call remain in it.
    EXPECT_EQ(q.price, 0);
    EXPECT_EQ(q.steps, 0);
    // Back to level 0, so that the missing pitch is what causes the refusal.
    s.level = 0;
    t.goods.stock[GOOD_PITCH] = 0;
    EXPECT_FALSE(t.GetUpgradeCost(q, ship, 1));
}

TEST_F(ShipyardTest, ShipValueScalesWithCondition) {
    CShip s{};
    s.type = 0;
    s.maxCondition = 70000;
    // Materials and the fixed part add up to 13208 for a whole ship. Half the condition gives
    // 6604, and condition 1 rounds down to 0.
    const int64_t full = 11 * 55 + 3 * 206 + 3 * 255 + 3 * 440 + 20 * 55 + 8800;
    const int32_t conditions[] = {70000, 35000, 1, 0};
    for (int32_t c : conditions) {
        s.condition = c;
        EXPECT_EQ(Yard().GetShipValue(s), full * c / 70000) << c;
    }
}

} // namespace
