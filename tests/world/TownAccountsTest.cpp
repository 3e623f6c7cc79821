/*
 * Checks a town's bookkeeping on bare CTown objects: bookings by account number, the tax rate, the
 * limits of the treasury and the change of month, with only the clock taken from the global world.
 */
#include <gtest/gtest.h>

#include "world/Town.h"
#include "world/WorldTestSupport.h"

namespace {

class TownAccountsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetWorldSingletons(1300u * 93440u); }
};

// The account number decides the direction: 7 pays out, 1 pays in, and 11 leaves the treasury
// alone.
TEST_F(TownAccountsTest, BookingsMoveTheTreasury) {
    CTown town;
    town.treasury = 1000;
    town.BookAmount(500, 7);
    EXPECT_EQ(town.treasury, 500);
    EXPECT_EQ(town.thisMonth[7], 500);
    town.BookAmount(300, 1);
    EXPECT_EQ(town.treasury, 800);
    town.BookAmount(300, 11);
    EXPECT_EQ(town.treasury, 800);
}

TEST_F(TownAccountsTest, ExtraTaxesSumOver84Days) {
    CTown town;
    town.SetTaxRate(12);
    town.BookAmount(100, 2);
    g_World.tick += 10 * 256;
    town.BookAmount(50, 2);
    EXPECT_EQ(town.incomeSum84, 150);
    // 90 more days put both earlier bookings outside the 84 days, so the sum starts again at 70.
    g_World.tick += 90 * 256;
    town.BookAmount(70, 2);
    EXPECT_EQ(town.incomeSum84, 70);
    EXPECT_EQ(town.GetTaxRate(), 12);
}

TEST_F(TownAccountsTest, TaxRateBounds) {
    CTown town;
    town.SetTaxRate(25);
    // 25 is not cut to the highest rate: the town ends at 10, although 20 is accepted.
    EXPECT_EQ(town.GetTaxRate(), 10);
    town.SetTaxRate(20);
    EXPECT_EQ(town.GetTaxRate(), 20);
}

TEST_F(TownAccountsTest, ClampTreasury) {
    CTown town;
    town.index = 3;
    town.consumedToday[GOOD_BEER] = 1030;
    g_World.dayOfYear = 0;
    town.treasury = 2000000;
    town.ClampTreasury();
    EXPECT_EQ(town.treasury, 1000000 - 150 - 6);
    town.population = 1600;
    town.treasury = -5;
    town.ClampTreasury();
    EXPECT_EQ(town.treasury, 48 + 100);
}

TEST_F(TownAccountsTest, CloseMonthRollsTheBook) {
    CTown town;
    town.thisMonth[4] = 9;
    town.CloseMonth();
    EXPECT_EQ(town.lastMonth[4], 9);
    EXPECT_EQ(town.thisMonth[4], 0);
}

} // namespace
