/*
 * Checks how a town's goods move through a day: citizens consume stock, missing food builds up to
 * a famine, consumption sets four rising thresholds per good, and stocks decay. Each test fills a
 * local CTown by hand and calls one daily step directly. Only the famine test also needs the world
 * and the session, because its news concerns the local player's home town.
 */
#include <gtest/gtest.h>

#include "commands/Session.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/WorldTestSupport.h"

namespace {

class TownCoreTest : public ::testing::Test {
protected:
    void SetUp() override { ResetWorldSingletons(1300u * 93440u + 100u * 256u); }
};

TEST_F(TownCoreTest, PoorCitizensConsumeGrainAndMoreTimberInWinter) {
    CTown town;
    town.classes[CLASS_POOR] = 1000;
    town.goods.stock[GOOD_GRAIN] = 100000;
    town.goods.stock[GOOD_TIMBER] = 100000;
    town.ConsumeDaily();
    EXPECT_EQ(town.consumedToday[GOOD_GRAIN], 1500);
    EXPECT_EQ(town.goods.stock[GOOD_GRAIN], 100000 - 1500);
    EXPECT_EQ(town.consumedToday[GOOD_TIMBER], 400);

    CTown winter;
    winter.flags = TOWN_WINTER;
    winter.classes[CLASS_POOR] = 1000;
    winter.goods.stock[GOOD_GRAIN] = 100000;
    winter.goods.stock[GOOD_TIMBER] = 100000;
    winter.ConsumeDaily();
    EXPECT_EQ(winter.consumedToday[GOOD_TIMBER], 480);
}

TEST_F(TownCoreTest, ConsumptionStopsAtAnEmptyStock) {
    CTown town;
    town.classes[CLASS_POOR] = 1000;
    town.goods.stock[GOOD_GRAIN] = 300;
    town.ConsumeDaily();
    EXPECT_EQ(town.goods.stock[GOOD_GRAIN], 0);
    // The full need of 1500 is recorded, not the 300 that could be taken. stockBeforeTrade falls
    // only by the 300 eaten, which keeps consumption out of the difference UpdateAverageTrade
    // measures.
    EXPECT_EQ(town.consumedToday[GOOD_GRAIN], 1500);
    EXPECT_EQ(town.stockBeforeTrade[GOOD_GRAIN], -300);
}

TEST_F(TownCoreTest, FamineFlagSetOnceAndClearedLater) {
    // The player's home town starves: he is told, his fast time ends.
    ASSERT_TRUE(g_World.CreateTowns(3));
    const uint16_t player = g_World.AddMerchant(2, 0, 0, 0);
    g_World.merchants[player].aiKind = 0;
    g_Session.localMerchantIndex = player;
    g_Session.timeMode = TIME_FLOW_FAST;
    CTown town;
    // This town is a local object outside g_World.towns. Its index 2 ties it to the merchant's
    // home town, so the news concerns the player.
    town.index = 2;
    town.classes[CLASS_POOR] = 10;
    town.goods.stock[GOOD_MEAT] = 1000000;
    town.goods.stock[GOOD_FISH] = 1000000;
    for (int day = 0; day < 80; ++day)
        town.ConsumeDaily();
    EXPECT_EQ(town.famineDays, 80);
    EXPECT_FALSE(town.flags & TOWN_FAMINE);
    EXPECT_TRUE(g_Session.TakeNews().empty());
    town.ConsumeDaily();
    EXPECT_TRUE(town.flags & TOWN_FAMINE);
    EXPECT_EQ(g_Session.TakeNews(), std::vector<std::string>{"Starvation in your hometown"});
    EXPECT_EQ(g_Session.timeMode, TIME_FLOW_NORMAL);
    town.ConsumeDaily();
    EXPECT_EQ(CountLetters(53), 1u);
    EXPECT_TRUE(g_Session.TakeNews().empty()) << "once";

    town.goods.stock[GOOD_GRAIN] = 1000000;
    int days = 0;
    while (town.flags & TOWN_FAMINE) {
        town.ConsumeDaily();
        ++days;
        // Bounds the loop, so a flag that stays set fails the test instead of hanging it.
        ASSERT_LT(days, 20);
    }
    EXPECT_LT(town.famineDays, 10);
    EXPECT_EQ(days, 9); // 80 falls by 8 a day below 10 on the ninth day
}

TEST_F(TownCoreTest, ThresholdMinimumsAndOrder) {
    CTown town;
    town.ComputeThresholds(true);
    for (int g = 0; g < kTradeGoodCount; ++g) {
        const int32_t u = IsBarrelGood(g) ? 1000 : 10000;
        EXPECT_GE(town.thresholds[g][0], u) << g;
        for (int k = 1; k < 4; ++k) {
            EXPECT_GE(town.thresholds[g][k], (k + 1) * u) << g;
            EXPECT_GT(town.thresholds[g][k], town.thresholds[g][k - 1]) << g;
        }
    }
    // Without the flag the small placeholder thresholds are set.
    town.ComputeThresholds(false);
    EXPECT_EQ(town.thresholds[GOOD_GRAIN][0], 1);
    EXPECT_EQ(town.thresholds[18][3], 4);
}

TEST_F(TownCoreTest, ThresholdsFollowDemand) {
    CTown town;
    // The formula adds one to the day's consumption, hence 3001. 7 × 3001 = 21007 lies above
    // grain's minimum of 10000, so demand and not the minimum decides.
    town.consumedToday[GOOD_GRAIN] = 3000;
    town.ComputeThresholds(true);
    // Grain: t0 = 7 × 3001; t1 = (7 + 28) × 3001 (April).
    EXPECT_EQ(town.thresholds[GOOD_GRAIN][0], 7 * 3001);
    EXPECT_EQ(town.thresholds[GOOD_GRAIN][1], 35 * 3001);
}

TEST_F(TownCoreTest, DecaySparesTodaysProduction) {
    CTown town;
    town.flags = TOWN_HANSEATIC;
    for (int g = 0; g < kGoodCount; ++g) {
        town.thresholds[g][0] = 1000;
        town.thresholds[g][1] = 2000;
        town.thresholds[g][2] = 3000;
        town.thresholds[g][3] = 4000;
        town.goods.stock[g] = 10000;
        town.consumedToday[g] = 100;
    }
    // Output of just 5 today exempts the whole beer stock of 10000 from decay.
    town.goods.produced[GOOD_BEER] = 5;
    town.DecayStocks();
    EXPECT_EQ(town.goods.stock[GOOD_BEER], 10000);
    // d = (100 × 16 × 8000 / 10) / 4000 = 320.
    EXPECT_EQ(town.goods.stock[GOOD_WINE], 10000 - 320);

    CTown quiet = town;
    quiet.flags = 0;
    // The copy was made after the decay and holds 9680 wine, so the stock is refilled before
    // showing that a town without flags loses nothing.
    quiet.goods.stock[GOOD_WINE] = 10000;
    quiet.DecayStocks();
    EXPECT_EQ(quiet.goods.stock[GOOD_WINE], 10000);
}

TEST_F(TownCoreTest, AverageTradeAndSnapshot) {
    CTown town;
    town.averageTrade[GOOD_SALT] = 140;
    town.stockBeforeTrade[GOOD_SALT] = 1000;
    town.goods.stock[GOOD_SALT] = 720;
    town.UpdateAverageTrade();
    // The day's trade is the 280 between snapshot and stock, weighed 1 to 13 against the old
    // average: (1820 + 280) / 14 = 150. The snapshot has to follow, as it erases that difference.
    EXPECT_EQ(town.averageTrade[GOOD_SALT], (140 * 13 + 280) / 14);
    town.SnapshotStock();
    EXPECT_EQ(town.stockBeforeTrade[GOOD_SALT], 720);
}

} // namespace
