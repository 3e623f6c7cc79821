/*
 * Checks how production slots and town businesses gain, lose and use workers, and how their goods
 * reach a town's stock. The fixture sets the world to a fixed tick, empties the global worker
 * demand queue and creates one town, so queue counts and class sizes start from a known state.
 * Requests for hands end up in that shared queue, dismissed hands move between the town's classes,
 * and daily runs write stock. The last test widens the world to two towns because its order
 * depends on world consumption.
 */
#include <gtest/gtest.h>

#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/WorldTestSupport.h"

namespace {

class ProductionSlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 93440 is 365 days of 256 ticks, so the clock starts exactly on a year boundary.
        ResetWorldSingletons(1300u * 93440u);
        g_workerDemandQueue.Clear();
        ASSERT_TRUE(g_World.CreateTowns(1));
    }
};

TEST_F(ProductionSlotTest, BaseRateByBuildingCount) {
    const struct {
        uint32_t buildings;
        // Expected output for a base of 1000: no bonus up to two buildings, 3 % from three, 6 % at
        // six and 10 % at nine. Twenty buildings earn no more than nine.
        uint32_t rate;
    } cases[] = {{1, 1000}, {2, 1000}, {3, 1030}, {5, 1030}, {6, 1060}, {9, 1100}, {20, 1100}};
    for (const auto& c : cases)
        EXPECT_EQ(ProductionSlot::ComputeRate(1000, c.buildings), c.rate) << c.buildings;
}

TEST_F(ProductionSlotTest, QueueLimits) {
    for (int i = 0; i < 63; ++i)
        g_workerDemandQueue.Push(1, 40);
    EXPECT_EQ(g_workerDemandQueue.count, 63u);
    // The queue is full at 63 entries, so this push is dropped. The total proves it: 63 entries of
    // 40, each cut to 12, make 756, with nothing of the 5 added.
    EXPECT_EQ(g_workerDemandQueue.Push(2, 5), 63u);
    EXPECT_EQ(g_workerDemandQueue.GetTotal(), 63u * 12u);
    g_workerDemandQueue.Clear();
    // A request for zero hands still writes its id into entry 0, while the returned number stays
    // 0.
    EXPECT_EQ(g_workerDemandQueue.Push(7, 0), 0u);
    EXPECT_EQ(g_workerDemandQueue.ids[0], 7);
}

TEST_F(ProductionSlotTest, WorkerRequestFollowsStaffing) {
    ProductionSlot slot{};
    slot.Init(0, BUSINESS_SAWMILL, 1);
    slot.staffing = 0.5f;
    slot.SetCapacities(1, 1, 1);
    slot.QueueWorkerDemand(5);
    ASSERT_EQ(g_workerDemandQueue.count, 1u);
    // The slot's request carries the bitwise complement of the number passed in, so 5 is queued as
    // -6.
    EXPECT_EQ(g_workerDemandQueue.ids[0], ~5);
    EXPECT_EQ(g_workerDemandQueue.counts[0], 12); // 15 wanted, capped per request
    g_workerDemandQueue.Clear();
    // With fewer places than the cap of 12, the places decide the size of the request.
    slot.placesNow = 10;
    slot.QueueWorkerDemand(5);
    EXPECT_EQ(g_workerDemandQueue.counts[0], 10);
}

TEST_F(ProductionSlotTest, IdleSlotProducesNothing) {
    ProductionSlot slot{};
    slot.Init(0, BUSINESS_SAWMILL, 2);
    slot.rate = 1000;
    GoodsBlock goods;
    goods.Clear();
    // Collects one bit per business that produced. It must stay 0 while the slot has no workers,
    // even though its rate is set.
    int32_t mask = 0;
    float avg[kGoodCount] = {};
    slot.RunDaily(goods, avg, mask);
    EXPECT_EQ(goods.stock[GOOD_TIMBER], 0);
    EXPECT_EQ(mask, 0);
    slot.workers = 10;
    slot.RunDaily(goods, avg, mask);
    EXPECT_GT(goods.stock[GOOD_TIMBER], 0);
    EXPECT_EQ(mask, 1 << BUSINESS_SAWMILL);
}

TEST_F(ProductionSlotTest, DismissedHouseholdsBecomeBeggars) {
    CTown& town = g_World.towns[0];
    town.classes[CLASS_POOR] = 1000;
    town.classes[CLASS_WEALTHY] = 1;
    town.classes[CLASS_RICH] = 1;
    uint16_t workers = 10;
    ProductionSlot::DismissWorkers(town, workers, 5, false);
    EXPECT_EQ(workers, 5);
    // Each dismissed worker stands for a household of four, so five dismissals move 20 people from
    // the poor to the beggars.
    EXPECT_EQ(town.classes[CLASS_POOR], 980);
    EXPECT_EQ(town.classes[CLASS_BEGGARS], 20);
    // Without whole, one worker always stays.
    ProductionSlot::DismissWorkers(town, workers, 50, false);
    EXPECT_EQ(workers, 1);
}

TEST_F(ProductionSlotTest, TownSawmillTakesThenQueues) {
    CTown& town = g_World.towns[0];
    // The thresholds must exist before the daily run, which compares the timber stock with t0 to
    // decide how many workers to ask for.
    town.ComputeThresholds(true);
    TownBusiness& mill = town.slots[BUSINESS_SAWMILL];
    mill.workers = 20;
    mill.rate = 1000;
    town.satisfaction[CLASS_POOR] = 10;
    town.classes[CLASS_BEGGARS] = 40; // ten households
    town.classes[CLASS_POOR] = 100;
    // Stock below t0: the mill wants W + 16 = 36, so e = 16; it takes 10 and queues 6.
    mill.RunDaily(town);
    EXPECT_EQ(mill.workers, 30);
    ASSERT_EQ(g_workerDemandQueue.count, 1u);
    EXPECT_EQ(g_workerDemandQueue.counts[0], 6);
    EXPECT_EQ(town.classes[CLASS_BEGGARS], 0);
}

TEST_F(ProductionSlotTest, IdleTownBusinessAsksForNothing) {
    CTown& town = g_World.towns[0];
    for (uint32_t b = 5; b < 21; ++b)
        town.slots[b].RunDaily(town);
    EXPECT_EQ(g_workerDemandQueue.count, 0u);
}

TEST_F(ProductionSlotTest, ReleaseKeepsWorkersInReserve) {
    CTown& town = g_World.towns[0];
    TownBusiness& b = town.slots[BUSINESS_BREWERY];
    b.workers = 60;
    b.ReleaseWorkers(town, 10);
    // Released workers are moved, not lost: 50 at work and 10 in reserve still make 60.
    EXPECT_EQ(b.workers, 50);
    EXPECT_EQ(b.reserve, 10);
}

TEST_F(ProductionSlotTest, GuardUpkeepAboveTreasuryDisbandsOnTheFifthDay) {
    CTown& town = g_World.towns[0];
    town.lordMayor = 255;
    town.guardUnits[0] = 3;
    town.slots[BUSINESS_ARMOURY].workers = 15;
    town.classes[CLASS_POOR] = 200;
    town.classes[CLASS_BEGGARS] = 0;
    town.population = 10000; // keeps the guard from shrinking on its own
    town.treasury = -1000000;
    g_World.tick = 1300u * 93440u + 256u; // not a seventh day
    for (int day = 1; day <= 4; ++day) {
        town.slots[BUSINESS_ARMOURY].GuardUpkeep(town);
        EXPECT_EQ(town.guardUnits[0], 3) << day;
    }
    town.slots[BUSINESS_ARMOURY].GuardUpkeep(town);
    EXPECT_EQ(town.guardUnits[0], 2);
    // Five calls book 99 each, so the day on which a unit disbands is still charged in full.
    EXPECT_EQ(town.thisMonth[5], 5 * 99);
}

TEST_F(ProductionSlotTest, ProductionOrderDelivery) {
    ASSERT_TRUE(g_World.CreateTowns(2));
    for (uint32_t t = 0; t < 2; ++t) {
        g_World.towns[t].consumedToday[GOOD_WINE] = 51200;
        g_World.towns[t].index = static_cast<uint8_t>(t);
    }
    CTown& town = g_World.towns[0];
    town.ComputeThresholds(true);
    ProductionOrder o;
    o.Init();
    o.Set(14, 0, BUSINESS_VINEYARD);
    o.DailyUpdate();
    // World use sums both towns, 2 x 51200. At efficiency 14 of 1024 that delivers 1400, which
    // lands in the stock of town 0.
    EXPECT_EQ(o.worldUse, 102400);
    EXPECT_EQ(o.efficiency, 14);
    EXPECT_EQ(o.delivered, 102400 * 14 / 1024);
    EXPECT_EQ(town.goods.stock[GOOD_WINE], o.delivered);
    EXPECT_EQ(o.GetEffectiveAmount(), 102400 * 14 / 1024);
}

} // namespace
