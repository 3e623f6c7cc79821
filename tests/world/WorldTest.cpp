/*
 * Exercises the running world's root fields and its growing arrays of merchants, kontors and
 * production slots through the global g_World. Each test starts from a reset world with three
 * towns, adds merchants first and then the kontors that belong to them, and checks the chains and
 * free lists by index. News is checked by counting the letters in the global message queue, which
 * the same reset empties.
 */
#include <gtest/gtest.h>

#include <memory>

#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

namespace {

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 93440 ticks are one year, so this starts in year 1300; the product, 121472000, fits 32
        // bits. A start tick other than 0 also sets startedWithDate, which the news tests depend
        // on.
        ResetWorldSingletons(1300u * 93440u);
        ASSERT_TRUE(g_World.CreateTowns(3));
    }
};

// Spoils a few fields and expects the defaults back. The towns made by SetUp go as well. Days
// count from 1, but years from 0: tick 93440 is year 1.
TEST_F(WorldTest, ResetRestoresTheRoot) {
    g_World.alderman = 3;
    g_World.graceDays = 2;
    g_World.leagueSlots[4].a = 1;
    g_World.Reset(0);
    EXPECT_EQ(g_World.townCount, 0u);
    EXPECT_EQ(g_World.alderman, 255);
    EXPECT_EQ(g_World.graceDays, 90);
    EXPECT_EQ(g_World.leagueSlots[4].a, 255);
    EXPECT_EQ(g_World.startedWithDate, 0);
    EXPECT_EQ(g_World.day, 1);
    g_World.Reset(93440);
    EXPECT_EQ(g_World.startedWithDate, 1);
    EXPECT_EQ(g_World.year, 1);
}

TEST_F(WorldTest, AddMerchantSetsUpAndGrowsTheArray) {
    for (uint32_t i = 0; i < 46; ++i)
        ASSERT_EQ(g_World.AddMerchant(1, i == 0 ? 0 : 1, 7, 9), i);
    // Capacity runs ahead of the count: 46 merchants, 50 places. The references below are taken
    // after the last addition, because growing may move the array.
    EXPECT_EQ(g_World.merchantCapacity, 50);
    const CMerchant& human = g_World.merchants[0];
    EXPECT_EQ(human.cash, 1000000);
    EXPECT_EQ(human.homeTown, 1);
    EXPECT_EQ(human.residenceMask, 0u);
    EXPECT_EQ(human.firstShip, 0xFFFF);
    const CMerchant& trader = g_World.merchants[5];
    // One bit per town: home town 1 gives 1 << 1 = 2. The human starts with no bit set.
    EXPECT_EQ(trader.residenceMask, 2u);
    EXPECT_EQ(trader.aiBoldness, 7);
    EXPECT_EQ(trader.aiCaution, 9);
    EXPECT_FLOAT_EQ(trader.reputationFactor, 1.0f);
    // Only the human's move is news.
    EXPECT_EQ(CountLetters(14), 1u);
}

TEST_F(WorldTest, KontorIsFoundAgainAndChained) {
    g_World.AddMerchant(0, 1, 0, 0);
    g_World.AddMerchant(0, 1, 0, 0);
    // With false the call only searches, so a merchant without a kontor in that town gets null.
    EXPECT_EQ(g_World.GetOrCreateKontor(0, 1, false), nullptr);
    CKontor* a = g_World.GetOrCreateKontor(0, 1, true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(g_World.GetOrCreateKontor(0, 1, true), a);
    EXPECT_EQ(g_World.GetOrCreateKontor(0, 1, false), a);
    CKontor* b = g_World.GetOrCreateKontor(1, 1, true);
    CKontor* c = g_World.GetOrCreateKontor(0, 2, true);
    EXPECT_EQ(g_World.kontorCapacity, 64);
    // The newest kontor heads both of its chains: town 1 runs b, a and merchant 0 runs c, a.
    uint16_t ia = g_World.GetKontorIndex(a), ib = g_World.GetKontorIndex(b), ic = g_World.GetKontorIndex(c);
    EXPECT_EQ(g_World.towns[1].kontorChainHead, ib);
    EXPECT_EQ(b->nextInTown, ia);
    EXPECT_EQ(g_World.merchants[0].kontorHead, ic);
    EXPECT_EQ(c->nextOfMerchant, ia);
    EXPECT_EQ(a->owner, 0);
    EXPECT_EQ(a->town, 1);
    EXPECT_EQ(a->createdTick, static_cast<int32_t>(g_World.tick));
    // The first kontor of a merchant is ready; a second one is built first.
    EXPECT_EQ(a->storageCapacity, 50);
    EXPECT_EQ(c->storageCapacity, 0);
    EXPECT_EQ(c->constructionDaysLeft, 40);
    // Merchant 5 and town 3 lie beyond their counts of 2 and 3, so even a creating call returns
    // null. Index 64 is likewise the first one past the capacity.
    EXPECT_EQ(g_World.GetOrCreateKontor(5, 1, true), nullptr);
    EXPECT_EQ(g_World.GetOrCreateKontor(0, 3, true), nullptr);
    EXPECT_EQ(g_World.GetKontor(64), nullptr);
    // A kontor that is not an element of the world's array has no index and yields 0xFFFF.
    CKontor outside;
    EXPECT_EQ(g_World.GetKontorIndex(&outside), 0xFFFF);
}

TEST_F(WorldTest, SixtyFifthKontorGrowsTheArray) {
    for (uint32_t i = 0; i < 33; ++i)
        g_World.AddMerchant(0, 1, 0, 0);
    std::vector<uint16_t> indices;
    for (uint32_t i = 0; i < 65; ++i) {
        // The first 33 kontors go to town 0, one per merchant, and the other 32 to town 1. The
        // last, i = 64, belongs to merchant 31 in town 1.
        CKontor* k = g_World.GetOrCreateKontor(i % 33, i / 33, true);
        ASSERT_NE(k, nullptr);
        // Indices are kept instead of pointers, since they stay valid when the array grows from 64
        // to 96.
        indices.push_back(g_World.GetKontorIndex(k));
    }
    EXPECT_EQ(g_World.kontorCapacity, 96);
    EXPECT_EQ(indices[64], 64);
    for (uint32_t i = 0; i < 65; ++i) {
        EXPECT_EQ(g_World.kontors[indices[i]].owner, i % 33);
        // Searching again goes through the chains, so this shows that the links survived the
        // growth too.
        EXPECT_EQ(g_World.GetOrCreateKontor(i % 33, i / 33, false), &g_World.kontors[indices[i]]);
    }
}

TEST_F(WorldTest, NewKontorNewsFollowsTheRules) {
    for (int i = 0; i < 3; ++i)
        g_World.AddMerchant(0, 1, 0, 0);
    // Drops whatever adding the merchants posted, so that only kontor news is counted.
    g_MessageQueue.Reset();
    // Indices 0..2 lie below the merchant count: the start-up kontors come quietly.
    g_World.GetOrCreateKontor(0, 0, true);
    g_World.GetOrCreateKontor(1, 0, true);
    g_World.GetOrCreateKontor(2, 0, true);
    EXPECT_EQ(CountLetters(13), 0u);
    // This kontor gets index 3, which is no longer below the merchant count of 3, so it is
    // announced.
    g_World.GetOrCreateKontor(0, 1, true);
    ASSERT_EQ(CountLetters(13), 1u);
    const PostedMessage& news = g_MessageQueue.posted.back();
    EXPECT_EQ(news.recipient, MESSAGE_TO_NEWS);
    EXPECT_EQ(news.letter.subject, 1);
    // Words, as the chronicle reads them.
    EXPECT_EQ(news.letter.U16(8), 0);  // the merchant
    EXPECT_EQ(news.letter.U16(10), 2); // kontors of the merchant
    EXPECT_EQ(news.letter.U16(12), 1); // kontors in the town
}

TEST_F(WorldTest, HumanKontorIsQuietWhileStartedWithDate) {
    g_World.AddMerchant(0, 0, 0, 0);
    g_World.AddMerchant(0, 0, 0, 0);
    ASSERT_EQ(g_World.startedWithDate, 1);
    g_World.GetOrCreateKontor(0, 0, true);
    g_World.GetOrCreateKontor(0, 1, true);
    // Index 2 is already past the two merchants, so here only startedWithDate keeps the news back.
    g_World.GetOrCreateKontor(0, 2, true);
    EXPECT_EQ(CountLetters(13), 0u);
    g_World.startedWithDate = 0;
    g_World.GetOrCreateKontor(1, 1, true);
    g_World.GetOrCreateKontor(1, 2, true);
    EXPECT_EQ(CountLetters(13), 2u); // indices 3 and 4 lie past the merchant count
}

TEST_F(WorldTest, ProductionSlotsComeFromAFreeList) {
    uint16_t a = g_World.AllocProductionSlot();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(g_World.productionSlotCapacity, 128);
    EXPECT_EQ(g_World.productionSlots[a].next, 0xFFFF);
    uint16_t b = g_World.AllocProductionSlot();
    EXPECT_EQ(b, 1);
    g_World.FreeProductionSlot(a);
    // Were the slot put on the list twice, its next would point to itself; the checks below expect
    // 2, the old free head.
    g_World.FreeProductionSlot(a); // already free: nothing happens
    EXPECT_EQ(g_World.productionSlotFreeHead, a);
    EXPECT_EQ(g_World.productionSlots[a].next, 2);
    EXPECT_EQ(g_World.AllocProductionSlot(), a);
    // Slots 0 and 1 are in use again, so 126 more take 2 to 127 and empty the list. The next
    // request grows the array by 64 and returns 128.
    for (int i = 0; i < 126; ++i)
        g_World.AllocProductionSlot();
    EXPECT_EQ(g_World.AllocProductionSlot(), 128);
    EXPECT_EQ(g_World.productionSlotCapacity, 192);
}

TEST_F(WorldTest, FreedSlotSendsItsWorkersAway) {
    CTown& town = g_World.towns[2];
    town.classes[CLASS_RICH] = 10;
    town.classes[CLASS_WEALTHY] = 50;
    town.classes[CLASS_POOR] = 30;
    town.classes[CLASS_BEGGARS] = 5;
    uint16_t s = g_World.AllocProductionSlot();
    g_World.productionSlots[s].workers = 20;
    g_World.productionSlots[s].town = 2;
    g_World.FreeProductionSlot(s);
    // The 20 workers take 40 people with them: all 30 poor first, then 10 of the wealthy. Rich and
    // beggars stay, and the population is summed anew to 55.
    EXPECT_EQ(town.classes[CLASS_POOR], 0);
    EXPECT_EQ(town.classes[CLASS_WEALTHY], 40);
    EXPECT_EQ(town.population, 10 + 40 + 0 + 5);
}

TEST_F(WorldTest, KontorOwnersOfATown) {
    g_World.AddMerchant(0, 0, 0, 0); // the local player
    g_World.AddMerchant(0, 1, 0, 0);
    g_World.AddMerchant(0, 4, 0, 0); // hidden computer trader
    g_World.AddMerchant(0, 1, 0, 0);
    // The local player is left out of the list, as is the hidden trader, so only merchants 3 and 1
    // remain.
    g_Session.localMerchantIndex = 0;
    for (uint32_t m = 0; m < 4; ++m)
        g_World.GetOrCreateKontor(m, 1, true);
    g_World.GetOrCreateKontor(1, 1, false)->buildingCount = 3;
    g_World.GetOrCreateKontor(1, 1, false)->houseCount = 2;
    // The caller owns the returned array and frees it with delete[]. It holds the count, then the
    // owners, then one total per owner in the same order: merchant 3 has 0, merchant 1 has 3
    // buildings + 2 houses = 5.
    std::unique_ptr<uint16_t[]> list(g_World.ListKontorOwnersInTown(1));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list[0], 2);
    EXPECT_EQ(list[1], 3); // town chain order: newest first
    EXPECT_EQ(list[2], 1);
    EXPECT_EQ(list[3], 0);
    EXPECT_EQ(list[4], 5);
}

} // namespace
