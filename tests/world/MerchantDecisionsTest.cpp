#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Rand.h"
#include "commands/GameCommand.h"
#include "commands/handlers/LoanCommands.h"
#include "events/EventQueue.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "world/Kontor.h"
#include "world/MerchantWorldSupport.h"

namespace {

class MerchantDecisionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpMerchantWorld(4);
        human = g_World.AddMerchant(0, 0, 0, 0);
        trader = g_World.AddMerchant(1, 1, 40, 60);
        crt::srand(12345);
    }
    void TearDown() override {
        g_FleetManager.Reset(0, 0);
        TearDownMerchantWorld();
    }

    // Ships of the trader in chain order, of the given types, all based in `base`.
    std::vector<CShip*> GiveShips(std::initializer_list<uint8_t> types, uint8_t base) {
        g_FleetManager.Reset(0, 0);
        std::vector<CShip*> out;
        std::vector<uint16_t> indices;
        for (size_t n = 0; n < types.size(); ++n) {
            uint16_t index = 0;
            CShip* ship = g_FleetManager.CreateShip(index, 1, SHIPKIND_IN_PORT);
            EXPECT_NE(ship, nullptr);
            indices.push_back(index);
        }
        // Pointers only once the array has stopped growing.
        size_t i = 0;
        for (uint8_t type : types) {
            CShip& ship = g_FleetManager.ships[indices[i]];
            ship.owner = static_cast<uint8_t>(trader);
            ship.type = type;
            ship.level = 0;
            ship.routeFlags = 0;
            ship.baseTown = base;
            ship.nextOfOwner = i + 1 < indices.size() ? indices[i + 1] : 0xFFFF;
            out.push_back(&ship);
            ++i;
        }
        T().firstShip = indices.empty() ? 0xFFFF : indices[0];
        return out;
    }

    CMerchant& T() { return g_World.merchants[trader]; }

    std::vector<GameCommand> Step() {
        std::vector<GameCommand> out;
        T().AIPlanStep(trader, counters, out);
        return out;
    }

    TempDir dir;
    uint16_t human = 0;
    uint16_t trader = 0;
    CMerchant::AIStepCounters counters;
};

TEST_F(MerchantDecisionsTest, AHopelessTraderIsReplaced) {
    T().cash = -60000;
    std::vector<GameCommand> out = Step();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, CMD_REPLACE_BANKRUPT);
    EXPECT_EQ(out[0].GetByte(4), trader);
}

TEST_F(MerchantDecisionsTest, ShortOfCashTheTraderBorrows) {
    T().cash = 4000;
    std::vector<GameCommand> out = Step();
    ASSERT_EQ(out.size(), 1u);
    const GameCommand& c = out[0];
    EXPECT_EQ(c.type, CMD_GRANT_LOAN);
    // The bank's rescue loan repays seven eighths of the 6,000 lent.
    EXPECT_EQ(c.params[0], 5250u);
    EXPECT_EQ(c.GetByte(8), 0);
    EXPECT_EQ(c.GetByte(9), 255);
    EXPECT_EQ(c.GetU16(12), 6000);
    EXPECT_EQ(c.GetByte(14), 12);
    EXPECT_EQ(c.GetByte(15), 0);
    EXPECT_EQ(c.GetByte(16), 255);
    EXPECT_EQ(c.GetByte(17), trader);
    EXPECT_EQ(c.GetByte(18), 1);
    EXPECT_EQ(c.GetByte(19), 240);
    // The loan is only decided: nothing changed yet.
    EXPECT_EQ(T().cash, 4000);
    // Carried out, it pays the trader the principal.
    GameCommand executed = c;
    executed.Execute();
    EXPECT_EQ(T().cash, 10000);
    bool owed = false;
    for (uint16_t e = g_EventQueue.GetHead(); e < g_EventQueue.GetCapacity();
         e = g_EventQueue.GetEvent(e)->next)
        owed |=
            g_EventQueue.GetEvent(e)->type == EREIGNIS_KREDITE && g_EventQueue.GetEvent(e)->U32(8) == 5250u;
    EXPECT_TRUE(owed);
}

// Only the bank's loan to a computer trader may repay less than it lends, and then no less than
// seven eighths; between players, and from the bank to a human, the sum lent is the least.
TEST_F(MerchantDecisionsTest, OnlyTheRescueLoanRepaysLessThanItLends) {
    struct Case {
        bool toTrader;
        uint8_t lender; // 255 the bank
        int32_t repay;
        bool granted;
    };
    const uint8_t humanLender = static_cast<uint8_t>(human);
    const Case cases[] = {
        {true, 255, 5250, true},         {true, 255, 5249, false}, {true, 255, 6000, true},
        {false, 255, 5250, false},       {false, 255, 6000, true}, {true, humanLender, 5250, false},
        {true, humanLender, 6000, true},
    };
    for (const Case& c : cases) {
        g_EventQueue.Clear();
        const uint16_t borrower = c.toTrader ? trader : human;
        g_World.merchants[human].cash = 100000;
        const int32_t before = g_World.merchants[borrower].cash;
        GameCommand loan = MakeLoanCommand(c.repay, 0, nullptr, 6000, 12, 0, c.lender,
                                           static_cast<uint8_t>(borrower), 1, 15, 0);
        loan.Execute();
        EXPECT_EQ(g_World.merchants[borrower].cash - before == 6000, c.granted)
            << c.toTrader << " " << int(c.lender) << " " << c.repay;
    }
}

TEST_F(MerchantDecisionsTest, OnlyTheHostDecides) {
    g_Session.localPlayerId = 1;
    T().cash = -60000;
    EXPECT_TRUE(Step().empty());
    // A game started later tops up on every machine alike.
    g_World.startedWithDate = 1;
    T().cash = 100;
    EXPECT_TRUE(Step().empty());
    EXPECT_EQ(T().cash, 15100);
}

TEST_F(MerchantDecisionsTest, TheResidentStepPicksTheBestRespectedTown) {
    for (uint32_t t : {0u, 2u, 3u})
        ASSERT_NE(g_World.GetOrCreateKontor(trader, t, true), nullptr);
    T().reputation[0] = 1.0f; // not above 1: never chosen
    T().reputation[2] = 4.5f;
    T().reputation[3] = 3.0f;
    T().cash = 200000;
    T().companyValue = 0;
    std::vector<GameCommand> out = Step();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, CMD_JOIN_GUILD);
    EXPECT_EQ(out[0].params[0], trader);
    EXPECT_EQ(out[0].params[1], 2u);
    // Fee 30,000 less 3,000 x 4: half of it is carried.
    EXPECT_EQ(out[0].params[2], 9000u);

    T().reputation[2] = 1.0f;
    T().reputation[3] = 0.5f;
    EXPECT_TRUE(Step().empty());
    // Restricted traders never settle.
    T().reputation[2] = 50.0f;
    T().aiKind = 4;
    EXPECT_TRUE(Step().empty());
    T().aiKind = 1;
    T().cash = 30000; // a quarter no longer covers the fee
    EXPECT_TRUE(Step().empty());
}

TEST_F(MerchantDecisionsTest, StockLimitsEveryFourthStep) {
    CKontor* k = g_World.GetOrCreateKontor(trader, 2, true);
    ASSERT_NE(k, nullptr);
    k->goods.demand[GOOD_GRAIN] = 100;
    k->goods.demand[GOOD_SALT] = 30;
    k->stockLimit[GOOD_FISH] = 777;
    T().cash = 20000;
    counters = {};
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_EQ(k->stockLimit[GOOD_FISH], 777);
    Step();
    EXPECT_EQ(counters.stock, 0);
    auto unitOf = [](uint32_t g) { return g_goods[g].unitKind == UNIT_LOAD ? 2000 : 200; };
    const int32_t grain = unitOf(GOOD_GRAIN);
    EXPECT_EQ(k->stockLimit[GOOD_GRAIN], 1400 / grain * grain + grain); // 14 days
    EXPECT_EQ(k->stockLimit[GOOD_FISH], 0);
    const int32_t salt = unitOf(GOOD_SALT);
    EXPECT_EQ(k->stockLimit[GOOD_SALT], 420 / salt * salt + salt);
    EXPECT_NE(k->tradeFlags & KONTOR_TRADE_COMPUTER, 0);

    g_World.towns[2].flags |= 0x200;
    counters.stock = 3;
    Step();
    EXPECT_EQ(k->stockLimit[GOOD_GRAIN], 3500 / grain * grain + grain); // 35 days
}

TEST_F(MerchantDecisionsTest, StepDelayFollowsCaution) {
    T().cash = 20000;
    std::vector<GameCommand> out;
    EXPECT_EQ(T().AIPlanStep(trader, counters, out), 256u + 60u);
}

TEST_F(MerchantDecisionsTest, ReputationFactorIsBalancedAgainstTheLeader) {
    g_Session.localMerchantIndex = human;
    g_World.leagueLevel = 2;
    CMerchant& h = g_World.merchants[human];
    struct Case {
        float humanTotal;
        float traderTotal;
        float factor;
    };
    const Case cases[] = {
        {100, 50, 1.3f},  // the leader has twice as much: the highest factor
        {100, 80, 1.25f}, // 100/80
        {100, 200, 0.8f}, // 0.5 clamped to 0.7 + 0.1
        {100, 1, 1.3f},   // own at most 1: the reference itself, clamped
    };
    for (const Case& c : cases) {
        h.reputationParts[1].trade = c.humanTotal;
        T().reputationParts[1].trade = c.traderTotal;
        T().AIBalanceReputationFactor();
        EXPECT_FLOAT_EQ(T().reputationFactor, c.factor) << c.humanTotal << " " << c.traderTotal;
    }
}

TEST_F(MerchantDecisionsTest, ShipBids) {
    CMerchant& t = T();
    t.aiTargetCapacity = 100000;
    t.fleetCapacity = 0;
    EXPECT_EQ(t.AIGetShipBid(10240, 0, 1), 12000);                    // 1200 x 10
    EXPECT_EQ(t.AIGetShipBid(10240, 0, 2), 0);                        // no kontor there
    EXPECT_EQ(g_World.merchants[human].AIGetShipBid(10240, 0, 0), 0); // humans do not bid
    t.fleetCapacity = 50000;
    EXPECT_EQ(t.AIGetShipBid(10240, 0, 1), 10 * std::min(1250, 40 * 2 * 2 + 800));
    t.fleetCapacity = 200000;
    EXPECT_EQ(t.AIGetShipBid(10240, 0, 1), 10 * ((500 - 60) / 2 + 40 + 400));
    g_World.towns[1].flags |= TOWN_RIVER;
    EXPECT_EQ(t.AIGetShipBid(10240, 2, 1), 0);
    t.aiTargetCapacity = 0;
    EXPECT_EQ(t.AIGetShipBid(10240, 0, 1), 0);
}

TEST_F(MerchantDecisionsTest, HouseBidsFollowDemandForDwellings) {
    CTown& town = g_World.towns[1];
    town.constructionQueueHead = 0xFFFF;
    uint16_t e = town.AllocBuildingEntry();
    ASSERT_NE(e, 0xFFFF);
    BuildingEntry& house = *town.GetBuildingEntry(e);
    house = BuildingEntry{5, 5, static_cast<uint8_t>(human), 24, 0xFFFF, 0, 32};
    town.housing[CLASS_WEALTHY] = 1600;
    T().cash = 10000000;
    // Rich: 8/3 of the price, scaled by 800 wealthy citizens for 1,600 places.
    EXPECT_EQ(T().AIGetBuildingBid(e, 1, 255, 3000), 8000u * 800 / 1600);
    EXPECT_EQ(T().AIGetBuildingBid(e, 1, human, 3000), 0u); // the seller's own bid is excluded
    house.work = 10;                                        // still being built
    EXPECT_EQ(T().AIGetBuildingBid(e, 1, 255, 3000), 0u);
}

TEST_F(MerchantDecisionsTest, ShipsAreSpreadOverTheTownsByQuota) {
    ASSERT_NE(g_World.GetOrCreateKontor(trader, 3, true), nullptr);
    // Home town 1: 4 places; town 3: 2 places. Six large ships all based at home.
    std::vector<CShip*> ships = GiveShips({2, 2, 2, 2, 2, 2}, 1);
    T().AIAssignShips();
    int perTown[4] = {};
    for (CShip* s : ships)
        ++perTown[s->baseTown];
    EXPECT_EQ(perTown[1], 4); // with equal quotas the home town keeps its ships
    EXPECT_EQ(perTown[3], 2);

    // A river town takes no large ship; small ones may go there.
    g_World.towns[3].flags |= TOWN_RIVER;
    ships = GiveShips({2, 2, 2, 0, 1, 1}, 200);
    T().AIAssignShips();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ships[i]->baseTown, 1) << i;
    // Small ships go where most room is left; on a tie the home town wins.
    EXPECT_EQ(ships[3]->baseTown, 3);
    EXPECT_EQ(ships[4]->baseTown, 1);
    EXPECT_EQ(ships[5]->baseTown, 3);
}

TEST_F(MerchantDecisionsTest, TheShipStepRunsEveryThirtyFirstStep) {
    T().aiKind = 2; // restricted: refits instead
    T().cash = 20000;
    std::vector<CShip*> ships = GiveShips({0, 1, 3, 2, 1, 1, 1, 1}, 1);
    counters.ships = 29;
    Step();
    EXPECT_EQ(ships[1]->routeFlags & 0x10, 0);
    Step();
    EXPECT_EQ(counters.ships, 0);
    // Fewer than a quarter refitted: the first ship with type bits 3 gets it.
    EXPECT_EQ(ships[0]->routeFlags & 0x10, 0);
    EXPECT_NE(ships[1]->routeFlags & 0x10, 0);
    EXPECT_EQ(ships[1]->level, 1);
    T().AIUpgradeShip();
    EXPECT_NE(ships[2]->routeFlags & 0x10, 0);
    T().AIUpgradeShip(); // two of eight: a quarter, no more
    EXPECT_EQ(ships[3]->routeFlags & 0x10, 0);
}

TEST_F(MerchantDecisionsTest, ABankruptTraderAuctionsHisLeastUsedBuildingAndBorrows) {
    CKontor* k = g_World.GetOrCreateKontor(trader, 2, true);
    ASSERT_NE(k, nullptr);
    T().residenceMask |= 1u << 2;
    CTown& t = g_World.towns[2];
    auto add = [&](uint16_t& head, uint8_t x, uint8_t type) {
        const uint16_t e = t.AllocBuildingEntry();
        t.buildings[e] = BuildingEntry{x, 9, static_cast<uint8_t>(trader), type, head, 0, 32};
        head = e;
        return e;
    };
    add(k->firstHouse, 10, 21); // merchant's house, full
    add(k->firstHouse, 12, 27); // half-timbered house, half empty
    add(k->firstHouse, 14, 24); // gabled house, as empty but dearer
    k->tenants[0] = 80;
    k->tenants[1] = 70;
    k->tenants[2] = 140;
    T().cash = -60000;
    std::vector<GameCommand> out = Step();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].type, CMD_HOUSE_AUCTION_OFFER);
    EXPECT_EQ(out[0].params[0], 2u);
    EXPECT_EQ(out[0].params[1], trader);
    EXPECT_EQ(out[0].params[2], 12u);
    EXPECT_EQ(out[0].params[3], 9u);
    EXPECT_EQ(out[1].type, CMD_GRANT_LOAN);
    EXPECT_EQ(out[1].params[0], 50000u);

    // Everything already at auction: no new offer, but the pending one still earns the loan.
    ScheduledEvent* a = g_EventQueue.Schedule(g_World.tick + 100, EREIGNIS_HAUS_VERSTEIGERUNG);
    a->SetU8(21, 2);
    a->SetU8(20, 1);
    uint16_t item = 0;
    for (uint16_t e = k->firstHouse; e < t.buildingCount; e = t.buildings[e].next)
        a->SetU16(8 + 2 * item++, e);
    out = Step();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, CMD_GRANT_LOAN);
    // A trader who is no resident there offers nothing and, with nothing pending, is replaced.
    g_EventQueue.Clear();
    T().residenceMask = 0;
    out = Step();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, CMD_REPLACE_BANKRUPT);
}

} // namespace
