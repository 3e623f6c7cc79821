/*
 * Checks how a trading centre's stocks and contracts change in its daily update, how it is saved
 * and loaded, and that the world clock runs that update. The fixture fixes the population at 8100
 * and the tick at 5000, and the expected stock changes and contract expiries rest on those two
 * numbers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "commands/ByteStream.h"
#include "world/Town.h"
#include "world/TradingCentre.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

namespace {

class TradingCentreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorldSingletons(5000);
        ASSERT_TRUE(g_World.CreateTowns(2));
        g_World.towns[0].population = 8000;
        g_World.towns[1].population = 100; // 8100 in all: sqrt is 90
    }
};

// Takings stop at zero: 500 less 600 gives 0, while 500 less 400 leaves 100. Stock on offer stops
// at 100000, so 99900 plus 600 does not reach 100500.
TEST_F(TradingCentreTest, StocksFollowWorldPopulation) {
    struct Case {
        uint8_t kind;
        int32_t buyGain;
        int32_t sellDrop;
    };
    // A village (kind 2) never offers goods, but its takings still fall.
    for (Case c : {Case{0, 600, 600}, Case{1, 400, 400}, Case{2, 0, 200}, Case{3, 0, 0}}) {
        TradingCentre centre;
        centre.kind = c.kind;
        centre.sellStock[0] = 500;
        centre.sellStock[1] = 10000;
        centre.DailyUpdate();
        EXPECT_EQ(centre.buyStock[0], c.buyGain) << int(c.kind);
        EXPECT_EQ(centre.buyStock[1], c.buyGain) << int(c.kind);
        EXPECT_EQ(centre.sellStock[0], c.sellDrop > 500 ? 0 : 500 - c.sellDrop) << int(c.kind);
        EXPECT_EQ(centre.sellStock[1], 10000 - c.sellDrop) << int(c.kind);
    }
    TradingCentre full;
    full.kind = 0;
    full.buyStock[0] = 99900;
    full.DailyUpdate();
    EXPECT_EQ(full.buyStock[0], 100000);
}

// The last field is the tick a contract runs to, and the current tick still counts: 5000 stays and
// 4999 goes. The third contract has time left but an amount of 0. The survivors keep their order.
TEST_F(TradingCentreTest, ExpiredAndEmptyContractsGo) {
    TradingCentre centre;
    centre.contracts = {
        {1, 0, 0, 5, 10, 5000}, {2, 0, 0, 5, 10, 4999}, {3, 0, 0, 0, 10, 9000}, {4, 0, 0, 1, 1, 6000}};
    centre.contractCount = 4;
    centre.DailyUpdate();
    ASSERT_EQ(centre.contractCount, 2);
    EXPECT_EQ(centre.contracts[0].merchant, 1);
    EXPECT_EQ(centre.contracts[1].merchant, 4);
}

TEST_F(TradingCentreTest, SaveAndOldVersion) {
    TradingCentre centre;
    centre.buyGoodA = 6;
    centre.discoveryTick = 77;
    centre.sellStock[1] = 3;
    centre.contracts = {{1, 2, 3, 4, 5, 6}};
    centre.contractCount = 1;
    ByteWriter out;
    centre.Save(out);
    ASSERT_EQ(out.Size(), centre.GetSaveSize());
    // 28 fixed bytes, 2 for the contract count and 16 for the one contract.
    ASSERT_EQ(out.Size(), 46u);
    TradingCentre loaded;
    ByteReader in(out.Data().data(), out.Size());
    ASSERT_TRUE(loaded.Load(in, SAVE_VERSION));
    ByteWriter again;
    loaded.Save(again);
    EXPECT_EQ(again.Data(), out.Data());

    TradingCentre old;
    // Version 113 ends after the fixed 28 bytes, so the count is not read and stays 0.
    ByteReader oldIn(out.Data().data(), 28);
    ASSERT_TRUE(old.Load(oldIn, 113));
    EXPECT_EQ(oldIn.Remaining(), 0u);
    EXPECT_EQ(old.contractCount, 0);
    EXPECT_EQ(old.sellStock[1], 3);

    // A contract count the stream cannot hold is refused.
    std::vector<uint8_t> bad = out.Data();
    // Byte 28 starts the count, which now claims at least 255 contracts where the bytes of one
    // follow. The refused load must leave the target at its defaults.
    bad[28] = 0xFF;
    TradingCentre target;
    ByteReader badIn(bad.data(), bad.size());
    EXPECT_FALSE(target.Load(badIn, SAVE_VERSION));
    EXPECT_EQ(target.buyGoodA, 255);
}

TEST_F(TradingCentreTest, ClockServesEveryUsedCentreOnceADay) {
    for (uint32_t t = 0; t < 2; ++t) {
        CTown& town = g_World.towns[t];
        // Puts all citizens in one class, so the class counts and the population both give 8100.
        town.classes[CLASS_POOR] = town.population;
    }
    for (TradingCentre& c : g_World.tradingCentres) {
        c = TradingCentre{};
        c.kind = 0;
        c.discoverer = 1;
        c.discoveryTick = 0;
    }
    // Tick 5000 lies in day 19, so the first run ends at 5120 and the second covers the full day
    // up to 5376.
    const uint32_t dayStart = (g_World.tick / TICKS_PER_DAY + 1) * TICKS_PER_DAY;
    g_World.AdvanceToTick(dayStart, 0);
    g_World.AdvanceToTick(dayStart + TICKS_PER_DAY, 0);
    for (uint32_t k = 0; k < TRADING_CENTRES_USED; ++k) {
        EXPECT_EQ(g_World.tradingCentres[k].buyStock[0], 600) << k; // one day at 8100 citizens
    }
    // The sixteenth record is held but never used.
    EXPECT_EQ(g_World.tradingCentres[TRADING_CENTRES_USED].buyStock[0], 0);
}

} // namespace
