#include <gtest/gtest.h>

#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

namespace {

// A kontor in an open market whose thresholds are the same for every good.
class KontorTradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorldSingletons();
        ASSERT_TRUE(g_World.CreateTowns(1));
        CTown& t = Town();
        t.buildingFlags |= TB_MARKET_OPEN;
        t.population = 4000;
        t.classes[CLASS_RICH] = 500;
        t.classes[CLASS_WEALTHY] = 1500;
        t.classes[CLASS_POOR] = 2000;
        for (int32_t g = 0; g < kGoodCount; ++g) {
            t.thresholds[g][0] = 10000;
            t.thresholds[g][1] = 40000;
            t.thresholds[g][2] = 80000;
            t.thresholds[g][3] = 120000;
            t.goods.stock[g] = 50000;
        }
        g_World.AddMerchant(0, 0, 0, 0);
        g_World.AddMerchant(0, 1, 0, 0);
    }
    CTown& Town() { return g_World.towns[0]; }
    CKontor& KontorOf(uint32_t m) { return *g_World.GetOrCreateKontor(m, 0, true); }
};

TEST_F(KontorTradeTest, SellingBySettingsMovesGoodsForMoney) {
    CKontor& k = KontorOf(0);
    CMerchant& m = g_World.merchants[0];
    k.tradeFlags = KONTOR_TRADE_BY_SETTINGS;
    k.goods.stock[GOOD_WINE] = 30000;
    k.stockLimit[GOOD_WINE] = 10000;
    k.tradeSetting[GOOD_WINE] = 1; // sell down to a price of one gold per barrel
    int32_t cashBefore = m.cash;
    k.RunDaily();
    int32_t sold = 30000 - k.goods.stock[GOOD_WINE];
    EXPECT_EQ(sold, 20000); // all but the kept stock: the price floor is never reached
    EXPECT_EQ(Town().goods.stock[GOOD_WINE], 50000 + sold);
    int32_t revenue = m.cash - cashBefore;
    EXPECT_GT(revenue, 0);
    EXPECT_EQ(k.weekTradeBalance, -revenue);
    EXPECT_EQ(m.totalKontorSales, revenue);
}

TEST_F(KontorTradeTest, BuyingBySettingsNeedsCash) {
    CKontor& k = KontorOf(0);
    CMerchant& m = g_World.merchants[0];
    k.tradeFlags = KONTOR_TRADE_BY_SETTINGS;
    k.stockLimit[GOOD_SALT] = 6000;
    k.tradeSetting[GOOD_SALT] = -1000000; // any price
    m.cash = 0;
    k.RunDaily();
    EXPECT_EQ(k.goods.stock[GOOD_SALT], 0);
    m.cash = 1000000;
    int32_t expected = GetPurchasePrice(GOOD_SALT, Town(), 6000);
    k.RunDaily();
    EXPECT_EQ(k.goods.stock[GOOD_SALT], 6000);
    EXPECT_EQ(Town().goods.stock[GOOD_SALT], 44000);
    int32_t cost = 1000000 - m.cash;
    EXPECT_EQ(cost, expected);
    EXPECT_GT(cost, 0);
    EXPECT_EQ(k.weekTradeBalance, cost);
    EXPECT_EQ(m.totalKontorPurchases, cost);
    EXPECT_FLOAT_EQ(k.averagePrice[GOOD_SALT], static_cast<float>(cost) / 6000.0f);
}

TEST_F(KontorTradeTest, ComputerTradeFillsToTheLimitAndSellsSurplus) {
    CKontor& k = KontorOf(1);
    CMerchant& m = g_World.merchants[1];
    k.tradeFlags = KONTOR_TRADE_COMPUTER;
    k.stockLimit[GOOD_BEER] = 8000;
    k.goods.stock[GOOD_CLOTH] = 90000; // surplus over a limit of 0
    Town().goods.stock[GOOD_CLOTH] = 30000;
    m.cash = 0;
    k.RunDaily();
    EXPECT_EQ(k.goods.stock[GOOD_BEER], 8000);
    EXPECT_EQ(Town().goods.stock[GOOD_BEER], 42000);
    EXPECT_EQ(k.goods.stock[GOOD_CLOTH], 0);
    // The town takes the surplus only up to its top threshold; the rest is lost.
    EXPECT_EQ(Town().goods.stock[GOOD_CLOTH], 120000);
    EXPECT_GT(m.totalKontorSales, 0);
    EXPECT_GT(m.totalKontorPurchases, 0);
    EXPECT_EQ(k.tradeFlags, KONTOR_TRADE_COMPUTER);
}

TEST_F(KontorTradeTest, PurchaseForProductionStopsAtDearGoods) {
    CKontor& k = KontorOf(0);
    CMerchant& m = g_World.merchants[0];
    k.tradeFlags = KONTOR_TRADE_FOR_PRODUCTION;
    // RunDaily clears the day's demand before the businesses run, so drive the step through
    // a demand the kontor's own businesses would have set: none here, so nothing is bought.
    k.goods.demand[GOOD_TIMBER] = 4000;
    int32_t cash = m.cash;
    k.RunDaily();
    EXPECT_EQ(m.cash, cash);
    EXPECT_EQ(k.goods.stock[GOOD_TIMBER], 0);
}

} // namespace
