/*
 * Checks a market's price curve from both sides: what a town pays for goods, what it charges, the
 * stock at which a given price is reached, and the amounts worth moving between two towns. The
 * curve is a factor that falls as stock climbs through four thresholds, multiplied by a base value
 * for the good, and is flat above the last threshold. The tests build towns by hand, set stock
 * directly and compare results with factors worked out on paper. World singletons and g_priceTable
 * are shared, so they are reset before each test.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/WorldTestSupport.h"

namespace {

// A town whose market trades, with the same thresholds for every good.
CTown MakeMarketTown(int32_t t0, int32_t t1, int32_t t2, int32_t t3) {
    CTown town;
    // Without this flag the town does not trade and its prices come out as 0, whatever its stock.
    town.buildingFlags = TB_MARKET_OPEN;
    for (auto& t : town.thresholds) {
        t[0] = t0;
        t[1] = t1;
        t[2] = t2;
        t[3] = t3;
    }
    return town;
}

class PriceTableTest : public ::testing::Test {
protected:
    // One test changes the table's level and another creates towns in g_World, so both are put
    // back before the next test runs.
    void SetUp() override {
        ResetWorldSingletons();
        g_priceTable.Reset();
    }
};

TEST_F(PriceTableTest, ClosedMarketNeitherBuysNorSells) {
    CTown town = MakeMarketTown(10000, 20000, 30000, 40000);
    town.buildingFlags = 0;
    town.goods.stock[GOOD_GRAIN] = 50000;
    EXPECT_EQ(g_priceTable.GetSaleRevenue(GOOD_GRAIN, town, 2000), 0);
    EXPECT_EQ(GetPurchasePrice(GOOD_GRAIN, town, 2000), 0);
    // With the market closed the purchase inverse answers with the town's present stock, while the
    // sale inverse answers 0 for a positive price.
    EXPECT_EQ(GetStockAtPurchasePrice(GOOD_GRAIN, town, 100.0f, 0), 50000);
    EXPECT_EQ(g_priceTable.GetStockAtSalePrice(GOOD_GRAIN, town, 100.0f), 0);
    // The largest int32_t stands for no limit: a seller asking nothing is satisfied at any stock.
    EXPECT_EQ(g_priceTable.GetStockAtSalePrice(GOOD_GRAIN, town, 0.0f), 2147483647);
}

TEST_F(PriceTableTest, PurchaseBelowOneSaleUnitAndShortfallPenalty) {
    CTown town = MakeMarketTown(10000, 20000, 30000, 40000);
    // One short of the 2000 that make a sale unit of grain, so nothing can be bought, although the
    // stock is not empty.
    town.goods.stock[GOOD_GRAIN] = 1999;
    EXPECT_EQ(GetPurchasePrice(GOOD_GRAIN, town, 2000), 0);
    town.goods.stock[GOOD_GRAIN] = 2000;
    // Integral of P from 0 to 2000 (4.0 falling to 3.5) plus 1000 missing units at 4.0.
    const float integral = 2000.0f * ((0.0f + 2000.0f) * (-2.5f / 10000.0f) / 2.0f + 4.0f);
    // The integral is 2000 * 3.75 = 7500 and the missing units add 4000; 11500 * 0.055 = 632.5 is
    // cut to 632. The comparison below is exact, so a change in the order of the float operations
    // on either side can break it.
    const int32_t expected = static_cast<int32_t>((1000.0f * 4.0f + integral) * 0.055f);
    EXPECT_EQ(GetPurchasePrice(GOOD_GRAIN, town, 3000), expected);
    // Repeats the sum from plain numbers, so that a slip in the formula above would show.
    EXPECT_NEAR(expected, (4000 + 7500) * 0.055, 1.0);
}

TEST_F(PriceTableTest, FlatPricesAboveTheTopThreshold) {
    CTown town = MakeMarketTown(1000, 2000, 3000, 4000);
    // Selling 1000 ends at 11000 and buying 1000 ends at 9000. Both stay above the last threshold
    // of 4000, so one factor holds for the whole amount: 1100 * 0.5 = 550 for a sale and 1100 *
    // 0.6 = 660 for a purchase.
    town.goods.stock[GOOD_WINE] = 10000;
    town.markedGood = GOOD_WINE; // no mark-up on the flat path
    EXPECT_EQ(g_priceTable.GetSaleRevenue(GOOD_WINE, town, 1000),
              static_cast<int32_t>(1000.0f * 1.1f * 0.5f));
    EXPECT_EQ(GetPurchasePrice(GOOD_WINE, town, 1000), static_cast<int32_t>(1000.0f * 1.1f * 0.6f));
}

TEST_F(PriceTableTest, MarkedGoodCostsFifteenPercentMore) {
    CTown plain = MakeMarketTown(1000, 2000, 3000, 4000);
    // Buying 2000 takes the stock from 3000 down to 1000, which lies below the flat part, so the
    // mark-up applies.
    plain.goods.stock[GOOD_WINE] = 3000;
    CTown marked = plain;
    marked.markedGood = GOOD_WINE;
    const int32_t a = GetPurchasePrice(GOOD_WINE, plain, 2000);
    const int32_t b = GetPurchasePrice(GOOD_WINE, marked, 2000);
    EXPECT_GT(a, 0);
    // Both prices are cut to whole numbers, so the ratio can only be held to within 1.
    EXPECT_NEAR(b, a * 1.15, 1.0);
}

TEST_F(PriceTableTest, SaleIntoNegativeStockIsPartlyUnpaidAndNeverNegative) {
    CTown town = MakeMarketTown(10000, 20000, 30000, 40000);
    town.goods.stock[GOOD_TIMBER] = -500;
    // 400 units only lift the stock from -500 to -100, so none of them is paid for.
    EXPECT_EQ(g_priceTable.GetSaleRevenue(GOOD_TIMBER, town, 400), 0);
    // The first 500 units fill the hole unpaid and the other 1000 are paid as if sold into an
    // empty stock, which the last check compares.
    const int32_t partly = g_priceTable.GetSaleRevenue(GOOD_TIMBER, town, 1500);
    town.goods.stock[GOOD_TIMBER] = 0;
    EXPECT_EQ(partly, g_priceTable.GetSaleRevenue(GOOD_TIMBER, town, 1000));
}

TEST_F(PriceTableTest, SaleFactorBandsAndInverse) {
    CTown town = MakeMarketTown(10000, 20000, 30000, 40000);
    const float saleUnitValue = 0.055f * 2000.0f;
    struct Case {
        float factor;
        int32_t expected;
    };
    // Factor 2.0 belongs to an empty stock, 1.4 to the first threshold and 1.0 to the second. At
    // 0.5, the flat factor, or below, any stock will do; above 2.0 none does.
    const Case cases[] = {
        {0.5f, 2147483647}, {0.4f, 2147483647}, {2.0f, 0}, {2.5f, 0}, {1.4f, 10000}, {1.0f, 20000},
    };
    for (const Case& c : cases) {
        // The inverse works with an offset of 0.9 on the price, so factor 1.4 is asked for as 1.4
        // * 110 + 0.9 = 154.9 and must give 10000.
        const float price = c.factor * saleUnitValue + 0.9f;
        const int32_t got = g_priceTable.GetStockAtSalePrice(GOOD_GRAIN, town, price);
        EXPECT_NEAR(got, c.expected, c.expected == 2147483647 ? 0 : 2) << c.factor;
    }
    // In the middle of the top band: halfway between 0 and t0.
    EXPECT_NEAR(g_priceTable.GetStockAtSalePrice(GOOD_GRAIN, town, 1.7f * saleUnitValue + 0.9f), 5000, 2);
}

TEST_F(PriceTableTest, PurchaseInverseMatchesTheCurve) {
    CTown town = MakeMarketTown(1000, 2000, 3000, 4000);
    // Wine is priced here per 200 units, where grain used 2000, so a factor of 1 is worth 220.
    const float unitValue = 1.1f * 200.0f;
    EXPECT_EQ(GetStockAtPurchasePrice(GOOD_WINE, town, 0.6f * unitValue - 0.9f, 0), 2147483647);
    EXPECT_EQ(GetStockAtPurchasePrice(GOOD_WINE, town, 4.0f * unitValue - 0.9f + 1.0f, 0), 0);
    // The factor is 1.5 at stock 1000 and 1.0 at 2000, so 1.25 lies halfway, at 1500.
    EXPECT_NEAR(GetStockAtPurchasePrice(GOOD_WINE, town, 1.25f * unitValue - 0.9f, 0), 1500, 2);
    // A buyer's reduction makes the price look higher, so the stock found is lower.
    EXPECT_LT(GetStockAtPurchasePrice(GOOD_WINE, town, 1.25f * unitValue - 0.9f, 200),
              GetStockAtPurchasePrice(GOOD_WINE, town, 1.25f * unitValue - 0.9f, 0));
}

TEST_F(PriceTableTest, SetLevelChoosesTheTopSaleFactor) {
    // Levels above 2 get the same factor as level 2.
    const struct {
        uint8_t level;
        float top;
    } cases[] = {{0, 2.2f}, {1, 2.0f}, {2, 1.8f}, {5, 1.8f}};
    for (const auto& c : cases) {
        g_priceTable.SetLevel(c.level);
        EXPECT_EQ(g_priceTable.GetTopSaleFactor(), c.top);
    }
}

TEST_F(PriceTableTest, UnitPriceQueryChangesNothingButTheSimulationClamps) {
    CTown town = MakeMarketTown(1000, 2000, 3000, 4000);
    town.goods.stock[GOOD_BEER] = -300;
    // A stock below zero is priced like an empty one, at factor 4.0. The query has to come before
    // TakeUnitPrice, which sets the stock to 0 and would hide whether the query had changed it.
    EXPECT_EQ(GetUnitPrice(town, GOOD_BEER), 0.174f * 4.0f);
    EXPECT_EQ(town.goods.stock[GOOD_BEER], -300);
    EXPECT_EQ(TakeUnitPrice(town, GOOD_BEER), 0.174f * 4.0f);
    EXPECT_EQ(town.goods.stock[GOOD_BEER], 0);
    town.goods.stock[GOOD_BEER] = 2000;
    EXPECT_EQ(GetUnitPrice(town, GOOD_BEER), 0.174f * 1.0f);
}

TEST_F(PriceTableTest, StockBandPosition) {
    CTown town = MakeMarketTown(1000, 2000, 3000, 4000);
    // Up to the last threshold the whole part is the band and the fraction the way through it:
    // 1500 is halfway from 1000 to 2000, so 1.5.
    const struct {
        int32_t stock;
        float position;
    } cases[] = {{500, 0.5f}, {1500, 1.5f}, {2500, 2.5f}, {3500, 3.5f}, {8000, 5.0f}};
    for (const auto& c : cases) {
        town.goods.stock[GOOD_SALT] = c.stock;
        EXPECT_FLOAT_EQ(GetStockBandPosition(GOOD_SALT, town), c.position) << c.stock;
    }
}

TEST_F(PriceTableTest, AffordableAmount) {
    CTown town = MakeMarketTown(10000, 20000, 30000, 40000);
    town.goods.stock[GOOD_GRAIN] = 30000;
    int32_t price = 5, amount = 10000;
    // Price and amount are both read and written: with no budget the starting 5 and 10000 must be
    // replaced by 0.
    GetAffordableAmount(GOOD_GRAIN, town, 0, price, amount);
    EXPECT_EQ(price, 0);
    EXPECT_EQ(amount, 0);

    amount = 20000;
    price = GetPurchasePrice(GOOD_GRAIN, town, amount);
    // Half the full price forces the amount down from 20000.
    const int32_t budget = price / 2;
    GetAffordableAmount(GOOD_GRAIN, town, budget, price, amount);
    EXPECT_GT(amount, 0);
    EXPECT_EQ(amount % 2000, 0);
    EXPECT_LE(price, budget);
    EXPECT_EQ(price, GetPurchasePrice(GOOD_GRAIN, town, amount));
    // Together with the check that the price is within the budget, this shows the amount is the
    // largest that fits: one more sale unit of 2000 would reach the budget or pass it.
    EXPECT_GE(GetPurchasePrice(GOOD_GRAIN, town, amount + 2000), budget);
}

TEST_F(PriceTableTest, TransferAmounts) {
    CTown source = MakeMarketTown(10000, 20000, 30000, 40000);
    CTown dest = MakeMarketTown(10000, 20000, 30000, 40000);
    source.goods.stock[GOOD_GRAIN] = 14000; // below the middle of t0 and t1: nothing to spare
    dest.goods.stock[GOOD_GRAIN] = 0;
    EXPECT_EQ(GetTransferAmount(source, dest, GOOD_GRAIN, 3), 0);
    // Starts away from 0 so that the check below proves the call wrote it.
    float gap = 1.0f;
    EXPECT_EQ(g_priceTable.GetProfitableTransferAmount(source, dest, GOOD_GRAIN, 3, gap), 0);
    EXPECT_EQ(gap, 0.0f);

    // A full source and an empty destination: the destination's need up to t1 is the cap.
    source.goods.stock[GOOD_GRAIN] = 60000;
    EXPECT_EQ(GetTransferAmount(source, dest, GOOD_GRAIN, 0), 20000);
    EXPECT_EQ(g_priceTable.GetProfitableTransferAmount(source, dest, GOOD_GRAIN, 0, gap), 20000);
    EXPECT_GT(gap, 0.0f);

    // A destination stocked above t1 wants nothing.
    dest.goods.stock[GOOD_GRAIN] = 25000;
    EXPECT_EQ(GetTransferAmount(source, dest, GOOD_GRAIN, 0), 0);
    // Goods under way count toward the destination's stock, daily use against it.
    dest.goods.stock[GOOD_GRAIN] = 0;
    dest.incoming[GOOD_GRAIN] = 25000;
    EXPECT_EQ(GetProjectedStock(dest, GOOD_GRAIN, 2), 25000);
    // Two days of use take 25000 - 2 * 5000 = 15000; ten days would take it to -25000, which is
    // held at 0.
    dest.consumedToday[GOOD_GRAIN] = 5000;
    EXPECT_EQ(GetProjectedStock(dest, GOOD_GRAIN, 2), 15000);
    EXPECT_EQ(GetProjectedStock(dest, GOOD_GRAIN, 10), 0);
}

// Trade choices skip the transfers of a side without a surplus, so that test has to agree with
// the amount itself: no surplus, no amount and no gap; a surplus, the amount is worked out.
TEST_F(PriceTableTest, ASourceWithoutSurplusCarriesNothing) {
    CTown dest = MakeMarketTown(10000, 20000, 30000, 40000);
    dest.goods.stock[GOOD_GRAIN] = 0;
    struct Case {
        int32_t stock;
        bool surplus;
    };
    // The middle of t0 and t1 is 15000; a stock just at it still has nothing to spare.
    for (const Case c : {Case{-5000, false}, Case{0, false}, Case{14999, false}, Case{15000, false},
                         Case{15001, true}, Case{25000, true}, Case{60000, true}}) {
        SCOPED_TRACE(c.stock);
        CTown source = MakeMarketTown(10000, 20000, 30000, 40000);
        source.goods.stock[GOOD_GRAIN] = c.stock;
        EXPECT_EQ(CPriceTable::HasTransferSurplus(source, GOOD_GRAIN), c.surplus);
        float gap = 1.0f;
        const int32_t amount = g_priceTable.GetProfitableTransferAmount(source, dest, GOOD_GRAIN, 0, gap);
        if (!c.surplus) {
            EXPECT_EQ(amount, 0);
            EXPECT_EQ(gap, 0.0f);
        } else {
            EXPECT_GT(amount, 0);
        }
    }
    // kGoodCount is one past the last good, and an index out of range has to answer false.
    EXPECT_FALSE(CPriceTable::HasTransferSurplus(dest, static_cast<uint32_t>(kGoodCount)));
}

TEST_F(PriceTableTest, CoincidingThresholdsDoNotDivideByZero) {
    // With every threshold at 0 the bands have no width, so a slope worked out over one would
    // divide by zero. A stock of 5000 lies above them all and gets the flat factors: 1000 * 0.055
    // * 0.5 = 27.5, cut to 27.
    CTown town = MakeMarketTown(0, 0, 0, 0);
    town.goods.stock[GOOD_GRAIN] = 5000;
    EXPECT_EQ(g_priceTable.GetSaleRevenue(GOOD_GRAIN, town, 1000),
              static_cast<int32_t>(1000.0f * 0.055f * 0.5f));
    EXPECT_EQ(GetPurchasePrice(GOOD_GRAIN, town, 2000), static_cast<int32_t>(2000.0f * 0.055f * 0.6f));
    float gap = 0.0f;
    // The calls that follow have no expected values; they only have to return when the bands have
    // no width.
    CTown empty = MakeMarketTown(0, 0, 0, 0);
    (void)GetTransferAmount(town, empty, GOOD_GRAIN, 1);
    (void)g_priceTable.GetProfitableTransferAmount(town, empty, GOOD_GRAIN, 1, gap);
    (void)GetStockBandPosition(GOOD_GRAIN, town);
}

TEST_F(PriceTableTest, IndexFormsReadTheWorldsTowns) {
    // Only indices 0 and 1 exist afterwards, so 7 and 9 below name no town and must give 0. The
    // test stops here on failure because the next line writes to towns[1].
    ASSERT_TRUE(g_World.CreateTowns(2));
    g_World.towns[1] = MakeMarketTown(1000, 2000, 3000, 4000);
    g_World.towns[1].goods.stock[GOOD_WINE] = 10000;
    EXPECT_EQ(GetPurchasePrice(GOOD_WINE, 1, 1000), GetPurchasePrice(GOOD_WINE, g_World.towns[1], 1000));
    EXPECT_EQ(GetPurchasePrice(GOOD_WINE, 7, 1000), 0);
    EXPECT_EQ(g_priceTable.GetSaleRevenue(GOOD_WINE, 9, 1000), 0);
}

} // namespace
