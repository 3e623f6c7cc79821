#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Rand.h"
#include "commands/GameCommand.h"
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
    void TearDown() override { TearDownMerchantWorld(); }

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
    EXPECT_EQ(c.params[0], 5250u);
    EXPECT_EQ(c.params[1], 0u);
    EXPECT_EQ(c.GetU16(12), 6000);
    EXPECT_EQ(c.GetByte(14), 12);
    EXPECT_EQ(c.GetByte(15), 0);
    EXPECT_EQ(c.GetByte(16), 255);
    EXPECT_EQ(c.GetByte(17), trader);
    EXPECT_EQ(c.GetByte(18), 1);
    EXPECT_EQ(c.GetByte(19), 240);
    // The loan is only decided: nothing changed yet.
    EXPECT_EQ(T().cash, 4000);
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

} // namespace
