#include <gtest/gtest.h>

#include <vector>

#include "commands/ByteStream.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

namespace {

CKontor MakeBusyKontor() {
    CKontor k;
    k.owner = 2;
    k.goods.stock[5] = 4000;
    k.goods.history[3][7] = 9;
    k.goods.handWeapons = 11;
    k.createdTick = 4321;
    k.nextOfMerchant = 7;
    k.town = 3;
    k.guards = 2;
    k.nextInTown = 0xFFFF;
    k.productionHead = 12;
    k.buildingCount = 4;
    k.houseCount = 1;
    k.tenants[2] = 80;
    k.housePlaces[1] = 140;
    k.rentLevel[0] = 4;
    k.rentLevel[3] = 1;
    k.tradeFlags = 3;
    k.administrator = 0xFFFF;
    k.tradeSetting[6] = -55;
    k.stockLimit[23] = 100;
    k.averagePrice[1] = 0.75f;
    k.sellMask = 0x800001;
    k.weekTradeBalance = -600;
    k.lastWeekAdministratorCosts = 70;
    k.lastWeekOther = 3;
    k.staffCount = 5;
    k.deliveryCapacity = 9;
    k.extraStoredUnits = 2000;
    return k;
}

std::vector<uint8_t> SaveOf(const CKontor& k) {
    ByteWriter out;
    k.Save(out);
    return out.Data();
}

TEST(KontorTest, ResetForConstruction) {
    CKontor k;
    EXPECT_EQ(k.owner, 0xFFFF);
    EXPECT_EQ(k.storageCapacity, 50);
    EXPECT_EQ(k.rentLevel[3], 2);
    k.Reset(true);
    EXPECT_EQ(k.storageCapacity, 0);
    EXPECT_EQ(k.capacityUnderConstruction, 50);
    EXPECT_EQ(k.constructionDaysLeft, 40);
}

TEST(KontorTest, SaveLoadSaveIsIdentical) {
    CKontor k = MakeBusyKontor();
    std::vector<uint8_t> first = SaveOf(k);
    ASSERT_EQ(first.size(), 1100u);
    EXPECT_EQ(k.GetSaveSize(), 1100u);
    CKontor loaded;
    ByteReader in(first.data(), first.size());
    ASSERT_TRUE(loaded.Load(in, SAVE_VERSION));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(SaveOf(loaded), first);

    CKontor free;
    free.nextOfMerchant = 9;
    free.nextInTown = 0xFFFF;
    std::vector<uint8_t> freeBytes = SaveOf(free);
    ASSERT_EQ(freeBytes.size(), 6u);
    CKontor loadedFree = MakeBusyKontor();
    ByteReader freeIn(freeBytes.data(), freeBytes.size());
    ASSERT_TRUE(loadedFree.Load(freeIn, SAVE_VERSION));
    EXPECT_EQ(loadedFree.owner, 0xFFFF);
    EXPECT_EQ(loadedFree.nextOfMerchant, 9);
}

TEST(KontorTest, TruncatedRecordFailsAndChangesNothing) {
    std::vector<uint8_t> bytes = SaveOf(MakeBusyKontor());
    for (size_t cut : {size_t{1}, size_t{300}, size_t{745}, bytes.size() - 1}) {
        CKontor target;
        std::vector<uint8_t> before = SaveOf(target);
        ByteReader in(bytes.data(), cut);
        EXPECT_FALSE(target.Load(in, SAVE_VERSION)) << cut;
        EXPECT_EQ(SaveOf(target), before) << cut;
    }
}

TEST(KontorTest, OldVersionsLackLaterFields) {
    CKontor k = MakeBusyKontor();
    std::vector<uint8_t> full = SaveOf(k);
    // Version 101: no rent levels (4 at 736), no sell mask (4 at 1040), no administrator pair
    // (8 at 1068), no extra stored units (4 at 1096); the goods block of version 101 is whole.
    std::vector<uint8_t> old;
    auto take = [&](size_t from, size_t to) {
        old.insert(old.end(), full.begin() + from, full.begin() + to);
    };
    take(0, 736);
    take(740, 1040);
    take(1044, 1068);
    take(1076, 1096);
    CKontor loaded;
    ByteReader in(old.data(), old.size());
    ASSERT_TRUE(loaded.Load(in, 101));
    EXPECT_EQ(in.Remaining(), 0u);
    for (uint8_t level : loaded.rentLevel)
        EXPECT_EQ(level, 2);
    EXPECT_EQ(loaded.sellMask, 0u);
    EXPECT_EQ(loaded.lastWeekAdministratorCosts, 0);
    EXPECT_EQ(loaded.extraStoredUnits, 0);
    EXPECT_EQ(loaded.lastWeekOther, 3);
    EXPECT_EQ(loaded.deliveryCapacity, 9);
    EXPECT_EQ(loaded.tradeFlags, 3);
}

TEST(KontorTest, StockWithAveragePrice) {
    CKontor k;
    k.AddStock(1, 0, 5.0f);
    EXPECT_EQ(k.goods.stock[1], 0);
    k.AddStock(1, 100, 2.0f);
    EXPECT_EQ(k.goods.stock[1], 100);
    EXPECT_FLOAT_EQ(k.averagePrice[1], 2.0f);
    k.AddStock(1, 300, 4.0f);
    EXPECT_FLOAT_EQ(k.averagePrice[1], 3.5f);
    k.AddStockAveraging(1, 100, 1000);
    EXPECT_EQ(k.goods.stock[1], 500);
    EXPECT_FLOAT_EQ(k.averagePrice[1], (1000.0f + 400.0f * 3.5f) / 500.0f);
    int32_t prices[kGoodCount];
    k.averagePrice[GOOD_BEER] = 0.1234f;
    k.averagePrice[GOOD_SWORD] = 1.26f;
    k.GetAveragePrices(prices);
    EXPECT_EQ(prices[GOOD_BEER], 25);  // 24.68 per barrel
    EXPECT_EQ(prices[GOOD_SWORD], 13); // 12.6 per ten
    EXPECT_EQ(prices[1], static_cast<int32_t>(k.averagePrice[1] * 2000.0f + 0.5f));
}

TEST(KontorTest, SellableStockNeedsAnAdministrator) {
    CKontor k;
    k.goods.stock[4] = 1000;
    k.stockLimit[4] = 300;
    k.sellMask = 1u << 4;
    EXPECT_EQ(k.GetSellableStock(4), 1000);
    k.administrator = 3;
    EXPECT_EQ(k.GetSellableStock(4), 700);
    k.stockLimit[4] = 5000;
    EXPECT_EQ(k.GetSellableStock(4), 0);
}

TEST(KontorTest, MaterialComesFromStock) {
    CKontor k;
    k.goods.stock[GOOD_TIMBER] = 5000;
    int32_t need = 3000;
    k.WithdrawMaterial(GOOD_TIMBER, need);
    EXPECT_EQ(need, 0);
    EXPECT_EQ(k.goods.stock[GOOD_TIMBER], 2000);
    need = 7000;
    k.WithdrawMaterial(GOOD_TIMBER, need);
    EXPECT_EQ(need, 5000);
    EXPECT_EQ(k.goods.stock[GOOD_TIMBER], 0);
}

class KontorDayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorldSingletons();
        ASSERT_TRUE(g_World.CreateTowns(1));
        g_World.AddMerchant(0, 0, 0, 0);
        kontor = g_World.GetOrCreateKontor(0, 0, true);
        ASSERT_NE(kontor, nullptr);
    }
    CMerchant& Owner() { return g_World.merchants[0]; }
    CKontor* kontor = nullptr;
};

TEST_F(KontorDayTest, StoragePastCapacityCostsAGoldAPerLoad) {
    kontor->goods.stock[GOOD_TIMBER] = 120000;
    kontor->RunDaily();
    EXPECT_EQ(Owner().weeklyStorageCosts, 10);
    EXPECT_EQ(Owner().totalStorageCosts, 10);
}

TEST_F(KontorDayTest, RentGuardsAndHumanLosesComputerTrade) {
    kontor->tenants[0] = 80;
    kontor->rentLevel[0] = 4;
    kontor->tenants[2] = 100;
    kontor->rentLevel[2] = 0;
    kontor->guards = 3;
    kontor->tradeFlags = KONTOR_TRADE_COMPUTER;
    kontor->RunDaily();
    int32_t rent = (166 * 274 * 80 + 15000) >> 15;
    EXPECT_EQ(Owner().weeklyRentIncome, rent);
    EXPECT_EQ(kontor->weekRentIncome, rent);
    EXPECT_EQ(Owner().weeklyWages, 30);
    EXPECT_EQ(kontor->weekGuardCosts, 30);
    EXPECT_EQ(kontor->staffCount, 3);
    EXPECT_EQ(kontor->tradeFlags, 0);
    EXPECT_EQ(kontor->deliveryCapacity, 2);
}

TEST_F(KontorDayTest, ConstructionEndsOnceWithALetter) {
    kontor->Reset(true);
    kontor->owner = 0;
    kontor->town = 0;
    kontor->constructionDaysLeft = 2;
    kontor->RunDaily();
    EXPECT_EQ(kontor->storageCapacity, 0);
    kontor->RunDaily();
    EXPECT_EQ(kontor->storageCapacity, 50);
    EXPECT_EQ(kontor->capacityUnderConstruction, 0);
    kontor->RunDaily();
    EXPECT_EQ(kontor->storageCapacity, 50);
    EXPECT_EQ(CountLetters(96), 1u);
}

TEST_F(KontorDayTest, DailyCostsAndWeeklyClosing) {
    CTown& town = g_World.towns[0];
    town.tradeTax = 7;
    town.treasury = 0;
    town.thisMonth[0] = 0;
    kontor->buildingCount = 2;
    kontor->houseCount = 1;
    kontor->goods.shortage = 0x00000001;
    kontor->PayDailyCosts();
    kontor->PayDailyCosts();
    EXPECT_EQ(Owner().weeklyKontorCosts, 56);
    EXPECT_EQ(Owner().weeklyHouseCosts, 14);
    EXPECT_EQ(kontor->weekRunningCosts, 56);
    kontor->weekRentIncome = 9;
    kontor->CloseWeek();
    EXPECT_EQ(kontor->lastWeekRunningCosts, 56);
    EXPECT_EQ(kontor->lastWeekRentIncome, 9);
    EXPECT_EQ(kontor->weekRunningCosts, 0);
    EXPECT_EQ(kontor->weekRentIncome, 0);
    EXPECT_EQ(town.thisMonth[0], 28);
    EXPECT_EQ(town.treasury, 28);
    EXPECT_EQ(kontor->goods.shortage, 0x00010000u);
}

TEST_F(KontorDayTest, StoredGoodsLostWhenFull) {
    kontor->goods.stock[GOOD_TIMBER] = 100000; // exactly the capacity of 50 loads
    kontor->LoseStoredGoods();
    int32_t total = 0;
    for (int32_t s : kontor->goods.stock)
        total += s;
    // 200 units spread over the three largest stocks: only timber has any, and 200 units
    // make no whole load of it, so nothing is lost.
    EXPECT_EQ(total, 100000);
    EXPECT_EQ(CountLetters(117), 0u);
    // Just below capacity the loss jumps to 400,000 units, spread over the three largest stocks.
    kontor->goods.stock[GOOD_BEER] = 4000;
    kontor->goods.stock[GOOD_SALT] = 5000;
    kontor->goods.stock[GOOD_TIMBER] = 90000;
    kontor->goods.stock[GOOD_WINE] = 200;
    kontor->LoseStoredGoods();
    EXPECT_EQ(CountLetters(117), 1u);
    EXPECT_EQ(kontor->goods.stock[GOOD_BEER], 0);
    EXPECT_EQ(kontor->goods.stock[GOOD_SALT], 0);
    EXPECT_EQ(kontor->goods.stock[GOOD_TIMBER], 0);
    EXPECT_EQ(kontor->goods.stock[GOOD_WINE], 200);
}

} // namespace
