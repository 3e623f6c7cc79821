/*
 * Checks how a merchant's deeds change his standing, town by town. A town's reputation has a
 * decaying, a base and a trade part, and the tests assert which part an operation touches, by how
 * much and where it is capped. The fixture builds a world of three towns with differing flags and
 * one merchant whose factor of 2.0 makes scaled gains tell apart from fixed ones. Several tests
 * run calls in sequence on the same merchant, so later expected values include the earlier
 * changes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "world/MerchantWorldSupport.h"

namespace {

class ReputationTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpMerchantWorld(3);
        // The two flag values separate calls that look for TOWN_HANSEATIC from those that accept a
        // flag byte above 63.
        g_World.towns[1].flags = TOWN_HANSEATIC;
        g_World.towns[2].flags = 0x80;
        m = &g_World.merchants[g_World.AddMerchant(0, 0, 0, 0)];
        m->reputationFactor = 2.0f;
    }
    void TearDown() override { TearDownMerchantWorld(); }

    TempDir dir;
    CMerchant* m = nullptr;
};

TEST_F(ReputationTest, DecayingPartOperations) {
    struct Case {
        const char* name;
        std::function<void(CMerchant&)> op;
        uint32_t town;
        // Expected change of the decaying part. AddReputation scales with the factor: 28000 x 2 x
        // 0.05 / 2800 = 1. AdjustReputationByAmount adds its argument unscaled, but an amount of 0
        // costs one point. For accounts, 20000 costs 2 points, and 1000000 stops at 10 instead of
        // the proportional 100.
        float change;
    };
    const Case cases[] = {
        {"AddReputation", [](CMerchant& x) { x.AddReputation(1, 28000.0f); }, 1,
         28000.0f * 2.0f * 0.05f / 2800.0f},
        {"AddTradeReputation", [](CMerchant& x) { x.AddTradeReputation(1000.0f, 1); }, 1, 0.05f},
        {"AddDonationReputation", [](CMerchant& x) { x.AddDonationReputation(1, 10000.0f); }, 1, 2.0f},
        {"AddDonationReputation cap", [](CMerchant& x) { x.AddDonationReputation(1, 1e9f); }, 1, 6.0f},
        {"AdjustReputationByAmount", [](CMerchant& x) { x.AdjustReputationByAmount(1, 3.0f); }, 1, 3.0f},
        {"AdjustReputationByAmount 0", [](CMerchant& x) { x.AdjustReputationByAmount(1, 0.0f); }, 1, -1.0f},
        {"LoseReputationPoint", [](CMerchant& x) { x.LoseReputationPoint(0); }, 0, -1.0f},
        {"LoseReputationTwo", [](CMerchant& x) { x.LoseReputationTwo(0); }, 0, -2.0f},
        {"accounts", [](CMerchant& x) { x.LoseReputationForAccounts(0, 20000); }, 0, -2.0f},
        {"accounts cap", [](CMerchant& x) { x.LoseReputationForAccounts(0, 1000000); }, 0, -10.0f},
        {"attack", [](CMerchant& x) { x.LoseReputationForAttack(2); }, 2, -3.0f},
    };
    for (const Case& c : cases) {
        // Clearing the parts keeps the rows independent. The base part is checked too, since none
        // of these operations may touch it.
        m->reputationParts[c.town] = ReputationParts{};
        c.op(*m);
        EXPECT_FLOAT_EQ(m->reputationParts[c.town].decaying, c.change) << c.name;
        EXPECT_EQ(m->reputationParts[c.town].base, 0.0f) << c.name;
    }
}

TEST_F(ReputationTest, OffenceTable) {
    // Points lost, indexed by offence type. Types 5 to 8 and 16 cost nothing.
    const float loss[17] = {2, 4, 1, 6, 6, 0, 0, 0, 0, 2, 2, 4, 6, 2, 6, 8, 0};
    for (uint32_t type = 0; type < 17; ++type) {
        m->reputationParts[0] = ReputationParts{};
        m->LoseReputationForDeed(0, type);
        EXPECT_FLOAT_EQ(m->reputationParts[0].decaying, -loss[type]) << type;
    }
}

TEST_F(ReputationTest, PayingForReputation) {
    m->cash = 100000;
    m->PayForReputation(1, 1, 40000);
    EXPECT_EQ(m->cash, 60000);
    // 3 x 40000 x 0.0000125 is 1.5, doubled by the merchant's factor to 3 points.
    EXPECT_FLOAT_EQ(m->reputationParts[1].decaying, 3 * 40000 * 0.0000125f * 2.0f);
    m->PayForReputation(7, 1, 40000); // no such town: nothing
    EXPECT_EQ(m->cash, 60000);
}

TEST_F(ReputationTest, LeagueWideChanges) {
    m->GainReputationInHanseTowns();
    EXPECT_FLOAT_EQ(m->reputationParts[1].decaying, 0.1f);
    EXPECT_EQ(m->reputationParts[2].decaying, 0.0f);
    m->LoseReputationInHanseTowns(); // flag byte above 63: towns 1 and 2
    // The earlier gain of 0.1 less a loss of 1.5. Town 2 had no gain, so it shows the plain -1.5.
    EXPECT_FLOAT_EQ(m->reputationParts[1].decaying, -1.4f);
    EXPECT_FLOAT_EQ(m->reputationParts[2].decaying, -1.5f);
    EXPECT_EQ(m->reputationParts[0].decaying, 0.0f);
    m->LoseReputationInLeagueTowns();
    // This call works on the base part, unlike the two before it.
    EXPECT_FLOAT_EQ(m->reputationParts[2].base, -1.0f);
    EXPECT_EQ(m->reputationParts[0].base, 0.0f);

    m->esteem = 100;
    m->weeklyCounter = 2;
    m->LoseReputationForAttack(99); // out of range: every League town
    // Three more points off -1.4. Town 2 keeps its -1.5, so flag 0x80 does not count here, and
    // esteem drops by 60.
    EXPECT_FLOAT_EQ(m->reputationParts[1].decaying, -4.4f);
    EXPECT_FLOAT_EQ(m->reputationParts[2].decaying, -1.5f);
    EXPECT_EQ(m->esteem, 40);
    EXPECT_EQ(m->weeklyCounter, 1);
}

TEST_F(ReputationTest, StandingAndBattles) {
    m->standingAdjust = -32500;
    m->DecreaseStanding(false);
    // -32500 less 512 would be -33012, so the value stops at the 16-bit minimum.
    EXPECT_EQ(m->standingAdjust, -32768);
    m->standingAdjust = 0;
    m->DecreaseStanding(true);
    EXPECT_EQ(m->standingAdjust, -512);
    EXPECT_FLOAT_EQ(m->reputationParts[0].decaying, 2.0f);

    m->battleScore = 120;
    m->esteem = 0;
    m->ChangeReputationEverywhere(20, true);
    EXPECT_EQ(m->battleScore, 127);
    // A victory adds 20 esteem per point of size, a defeat takes 30: 20 x 20 = 400, then 400 - 10
    // x 30 = 100. The battle score stops at 127.
    EXPECT_EQ(m->esteem, 400);
    EXPECT_FLOAT_EQ(m->reputationParts[1].decaying, 2.0f + 0.1f * 20 * 2.0f);
    m->ChangeReputationEverywhere(10, false);
    EXPECT_EQ(m->esteem, 100);
    EXPECT_FLOAT_EQ(m->reputationParts[1].decaying, 6.0f - 0.2f * 10 * 2.0f);
    // Esteem stays in its 16 bits however large the battle.
    m->ChangeReputationEverywhere(100000, false);
    EXPECT_EQ(m->esteem, -32768);
}

TEST_F(ReputationTest, BasePartGains) {
    m->GainBuildingReputation(0);
    EXPECT_FLOAT_EQ(m->reputationParts[0].base, 2.0f);
    g_World.towns[0].wellCount = 5; // 5 x 2500 / 3000 = 4: still short of wells
    m->GainWellReputation(0);
    EXPECT_FLOAT_EQ(m->reputationParts[0].base, 2.2f);
    // 6 x 2500 / 3000 = 5, which is enough wells, so the next call adds nothing.
    g_World.towns[0].wellCount = 6;
    m->GainWellReputation(0);
    EXPECT_FLOAT_EQ(m->reputationParts[0].base, 2.2f);
    m->GainPublicBuildingReputation(1, false);
    EXPECT_FLOAT_EQ(m->reputationParts[1].base, 0.02f);
    m->GainPublicBuildingReputation(1, true);
    EXPECT_FLOAT_EQ(m->reputationParts[1].base, 2.02f);
    // A town without people gives no gain at all, not even the larger one.
    g_World.towns[2].population = 0;
    m->GainPublicBuildingReputation(2, true);
    EXPECT_EQ(m->reputationParts[2].base, 0.0f);

    m->tradePoints = 198 << 8;
    m->GainDiscoveryReputation();
    // Points carry eight fraction bits, so 384 is 1.5 and the total is now 199.5. A second gain
    // would reach 201 and is cut to 200.
    EXPECT_EQ(m->tradePoints, (198 << 8) + 384);
    m->GainDiscoveryReputation();
    EXPECT_EQ(m->tradePoints, 200 << 8);
    EXPECT_FLOAT_EQ(m->reputationParts[39].base, 2.0f);
    m->GainVictoryReputation();
    EXPECT_EQ(m->tradePoints, 200 << 8);
    EXPECT_FLOAT_EQ(m->reputationParts[39].decaying, 2.0f);
}

TEST_F(ReputationTest, TradeBookingsFollowTheTownsShortage) {
    CTown& t = g_World.towns[0];
    t.thresholds[GOOD_GRAIN][1] = 1000;
    // Stock level with the threshold means no shortage: the sale is booked in the totals but earns
    // no reputation.
    t.goods.stock[GOOD_GRAIN] = 1000;
    m->RecordSale(0, GOOD_GRAIN, 500, 100, false);
    EXPECT_EQ(m->reputationParts[0].trade, 0.0f);
    EXPECT_EQ(m->totalSales, 500);

    t.goods.stock[GOOD_GRAIN] = 0;
    m->RecordSale(0, GOOD_GRAIN, 500, 100, true);
    // 2.0 x 100/1000 / 3000 x (200 x 1.333 + 800 x 2.667 + 2000 x 5.333)
    const float weighted = 200 * 1.333f + 800 * 2.667f + 2000 * 5.333f;
    EXPECT_NEAR(m->reputationParts[0].trade, 2.0f * 0.1f / 3000.0f * weighted, 1e-4f);
    EXPECT_EQ(m->totalKontorSales, 500);

    // Buying up the town's weapons costs reputation; selling them gains none.
    m->reputationParts[0].trade = 0.0f;
    t.thresholds[20][1] = 400;
    t.goods.stock[20] = 0;
    m->RecordSale(0, 20, 100, 100, false);
    EXPECT_EQ(m->reputationParts[0].trade, 0.0f);
    // The same empty stock as for the sale above, so the direction of the trade alone decides the
    // sign.
    m->RecordPurchase(0, 20, 100, 100, false);
    EXPECT_LT(m->reputationParts[0].trade, 0.0f);
}

} // namespace
