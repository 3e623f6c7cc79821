/*
 * Checks the daily upkeep of a town in a world that holds just this one: contentment, beggars,
 * hiring, the shortage report and the order of its kontors. Most tests set a few fields of town 0
 * and call a single step, while the last two run the whole DailyUpdate. Hiring also reads the
 * global worker demand queue, and contentment reads the global game settings.
 */
#include <gtest/gtest.h>

#include "commands/GameSettings.h"
#include "world/Kontor.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/WorldTestSupport.h"

namespace {

class TownDailyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorldSingletons(1300u * 93440u + 100u * 256u);
        ASSERT_TRUE(g_World.CreateTowns(1));
    }
};

TEST_F(TownDailyTest, ClosedMarketKeepsSatisfactionAt40) {
    CTown& town = g_World.towns[0];
    // A closed market overrides the gradual movement: even -30 jumps to 40 in one call, and value
    // and target agree for all four classes.
    town.satisfaction[0] = -30;
    town.UpdateSatisfaction();
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(town.satisfaction[c], 40);
        EXPECT_EQ(town.satisfactionTarget[c], 40);
    }
}

TEST_F(TownDailyTest, EmptyTownGetsTheFullBonus) {
    CTown& town = g_World.towns[0];
    town.buildingFlags = TB_MARKET_OPEN;
    town.SetTaxRate(0);
    town.UpdateSatisfaction();
    EXPECT_EQ(town.satisfactionTarget[CLASS_RICH], -13 + 40 + 9);
    EXPECT_EQ(town.satisfactionTarget[CLASS_POOR], -27 + 40 + 9);
    // The target is 36, but contentment moves only 2 in one update at this level.
    EXPECT_EQ(town.satisfaction[CLASS_RICH], 2);
}

// The game's needs of the citizens set their base contentment and how fast it moves.
TEST_F(TownDailyTest, TheCitizensLevelOfTheGameSettings) {
    struct Case {
        uint8_t level;
        int16_t richTarget, poorTarget, risen;
    };
    const Case cases[] = {{0, -7 + 49, -20 + 49, 3},
                          {1, -13 + 49, -27 + 49, 2},
                          {2, -20 + 49, -32 + 49, 1},
                          {3, -13 + 49, -27 + 49, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.level));
        g_GameSettings.detail3 = c.level;
        CTown& town = g_World.towns[0];
        town.buildingFlags = TB_MARKET_OPEN;
        town.SetTaxRate(0);
        for (int16_t& s : town.satisfaction)
            s = 0;
        town.UpdateSatisfaction();
        EXPECT_EQ(town.satisfactionTarget[CLASS_RICH], c.richTarget);
        EXPECT_EQ(town.satisfactionTarget[CLASS_POOR], c.poorTarget);
        EXPECT_EQ(town.satisfaction[CLASS_RICH], c.risen);
        // Above twice its target it falls by the level's fall.
        town.satisfaction[CLASS_RICH] = 2 * c.richTarget + 10;
        town.UpdateSatisfaction();
        // At level 2 the rich target is 29, so the value starts at 68 and drops to 66. At the
        // other levels it loses 1.
        EXPECT_EQ(town.satisfaction[CLASS_RICH], 2 * c.richTarget + 10 - (c.level == 2 ? 2 : 1));
    }
    // The settings are global, so the changed level would otherwise carry over into later tests.
    g_GameSettings.Reset();
}

TEST_F(TownDailyTest, FeastInTheFutureDoesNotWrap) {
    CTown& town = g_World.towns[0];
    town.buildingFlags = TB_MARKET_OPEN;
    town.population = 100;
    town.classes[CLASS_POOR] = 100;
    town.SetTaxRate(0);
    town.UpdateSatisfaction();
    const int16_t plain = town.satisfactionTarget[CLASS_POOR];
    // A feast dated after the current tick must count as no feast. A feast at the current tick
    // adds 4 to the target.
    town.lastFeastTick = g_World.tick + 5000;
    town.UpdateSatisfaction();
    EXPECT_EQ(town.satisfactionTarget[CLASS_POOR], plain);
    town.lastFeastTick = g_World.tick;
    town.UpdateSatisfaction();
    EXPECT_EQ(town.satisfactionTarget[CLASS_POOR], plain + 4);
}

TEST_F(TownDailyTest, BeggarsAboveTheLimitLeaveButOneStays) {
    CTown& town = g_World.towns[0];
    town.classes[CLASS_POOR] = 450;
    town.classes[CLASS_BEGGARS] = 30;
    town.slots[BUSINESS_ARMOURY].workers = 10;
    // The classes were set by hand, so the population is recounted to 480 first. UpdateBeggars
    // then lowers it together with the class: 29 beggars leave and 451 people remain.
    town.RecountPopulation();
    town.UpdateBeggars();
    EXPECT_EQ(town.classes[CLASS_BEGGARS], 1);
    EXPECT_EQ(town.population, 451);
}

TEST_F(TownDailyTest, FourBeggarsAreNotHired) {
    CTown& town = g_World.towns[0];
    town.buildingFlags = TB_CHURCH;
    town.classes[CLASS_BEGGARS] = 4;
    town.housing[CLASS_POOR] = 1000;
    g_workerDemandQueue.Clear();
    g_workerDemandQueue.Push(BUSINESS_SAWMILL, 5);
    town.HireWorkers();
    EXPECT_EQ(town.slots[BUSINESS_SAWMILL].workers, 0);
    // The request pushed above is still queued after the refused call, so it isn't pushed again.
    // Each worker turns four beggars into poor citizens: 5 workers move 20 people, leaving 80 of
    // 100.
    town.classes[CLASS_BEGGARS] = 100;
    town.HireWorkers();
    EXPECT_EQ(town.slots[BUSINESS_SAWMILL].workers, 5);
    EXPECT_EQ(town.classes[CLASS_BEGGARS], 80);
    EXPECT_EQ(town.classes[CLASS_POOR], 20);
}

TEST_F(TownDailyTest, ShortageReport) {
    CTown& town = g_World.towns[0];
    town.ComputeThresholds(true);
    for (int g = 0; g < kGoodCount; ++g)
        town.goods.stock[g] = 100000;
    // The good's number sits from bit 18 upwards. 0x7C0000 is 31 << 18, the value for no shortage;
    // a real shortage also sets bit 17, as below.
    EXPECT_EQ(town.ComputeShortageReport(), 0x7C0000u);
    town.goods.stock[GOOD_FISH] = 0;
    town.goods.stock[GOOD_GRAIN] = 0;
    // Grain weighs 14 in all, fish 12: grain scores lower.
    EXPECT_EQ(town.ComputeShortageReport(), 0x20000u | (GOOD_GRAIN << 18));
}

TEST_F(TownDailyTest, KontorChainRotatesEveryDay) {
    g_World.AddMerchant(0, 1, 0, 0);
    g_World.AddMerchant(0, 1, 0, 0);
    g_World.AddMerchant(0, 1, 0, 0);
    CKontor* c = g_World.GetOrCreateKontor(0, 0, true);
    CKontor* b = g_World.GetOrCreateKontor(1, 0, true);
    CKontor* a = g_World.GetOrCreateKontor(2, 0, true);
    ASSERT_TRUE(a && b && c);
    CTown& town = g_World.towns[0];
    // A new kontor goes to the head of the chain, so it reads a, b, c. The daily update moves the
    // last one to the front: c, a, b, with 0xFFFF ending the chain.
    ASSERT_EQ(town.kontorChainHead, g_World.GetKontorIndex(a));
    town.DailyUpdate(g_World.dayOfYear);
    EXPECT_EQ(town.kontorChainHead, g_World.GetKontorIndex(c));
    EXPECT_EQ(c->nextInTown, g_World.GetKontorIndex(a));
    EXPECT_EQ(a->nextInTown, g_World.GetKontorIndex(b));
    EXPECT_EQ(b->nextInTown, 0xFFFF);
}

TEST_F(TownDailyTest, DailyUpdateOfAnEmptyTownRuns) {
    CTown& town = g_World.towns[0];
    town.buildingFlags = TB_MARKET_OPEN;
    town.treasury = 2000000;
    town.DailyUpdate(g_World.dayOfYear);
    EXPECT_LE(town.treasury, 1000000);
    // A minimum of 10000 shows that DailyUpdate computes the real thresholds, not the placeholder
    // 1.
    EXPECT_GE(town.thresholds[GOOD_GRAIN][0], 10000);
}

} // namespace
