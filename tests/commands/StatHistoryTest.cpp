/*
 * Drives the global g_StatHistory over a small world with three merchants by moving the clock one
 * day at a time and calling DailyUpdate directly. The world itself does not run, so figures a test
 * sets stay as set until the history gathers them. The tests follow those figures into the daily,
 * weekly, monthly and yearly chains, through the averaging of town snapshots, and out and back
 * through Save, Load and the last-won file. World and history are shared by the tests, so both are
 * emptied after each one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "commands/ByteStream.h"
#include "commands/SaveTestSupport.h"
#include "commands/StatHistory.h"
#include "support/TempDir.h"

namespace {

class StatHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The first argument or the second must leave merchants 0, 1 and 2 in place: the tests
        // count one history node per merchant.
        BuildSaveWorld(3, 3);
        // Start on 1 January of a year.
        g_World.tick = g_World.startTick = 1300u * TICKS_PER_YEAR;
        // The date fields are derived from the tick, so they must be refreshed after the tick is
        // set by hand.
        g_World.UpdateDate();
    }
    void TearDown() override {
        g_World.Reset(0);
        g_StatHistory.Clear();
    }
    // The day change as the clock runs it.
    void NextDay() {
        // The date moves before the history is updated, because DailyUpdate closes a month by the
        // new date. With the order turned round, a month would close one day late.
        g_World.tick += TICKS_PER_DAY;
        g_World.UpdateDate();
        g_StatHistory.DailyUpdate();
    }
    // The whole history as saved bytes, which lets a test compare two states without looking at
    // single fields.
    std::vector<uint8_t> Image() {
        ByteWriter out;
        g_StatHistory.Save(out);
        return out.Data();
    }
};

TEST_F(StatHistoryTest, DailyChainKeepsThirtyTwoAndPositionsWrap) {
    for (int d = 0; d < 40; ++d)
        NextDay();
    // Forty days overfill the daily chain, which stops at 32 records, while the node's ring
    // position goes on and wraps: 40 % 32 = 8. The day counter does not wrap here. Day 40 from 1
    // January falls in February, so one month has been closed.
    EXPECT_EQ(g_StatHistory.daily.size(), STAT_DAILY_KEPT);
    ASSERT_EQ(g_StatHistory.nodes.size(), 3u);
    EXPECT_EQ(g_StatHistory.nodes.front().merchant, 0);
    EXPECT_EQ(g_StatHistory.nodes.front().dayPosition, 40 % 32);
    EXPECT_EQ(g_StatHistory.dayCounter, 40);
    EXPECT_EQ(g_StatHistory.weekly.size(), g_StatHistory.weeksRecorded);
    EXPECT_EQ(g_StatHistory.monthly.size(), 1u);
}

TEST_F(StatHistoryTest, MerchantsExcludedFromStatisticsGetNoNode) {
    // A merchant with kind 5 is passed over, so two of the three get a node.
    g_World.merchants[1].aiKind = 4 | 1;
    NextDay();
    ASSERT_EQ(g_StatHistory.nodes.size(), 2u);
    EXPECT_EQ(g_StatHistory.FindNode(1), nullptr);
    EXPECT_NE(g_StatHistory.FindNode(2), nullptr);
    g_StatHistory.RemoveNode(2);
    EXPECT_EQ(g_StatHistory.FindNode(2), nullptr);
    // A node added again goes to the front of the list, and asking a second time returns that same
    // node instead of a duplicate.
    CStatHistoryNode* added = g_StatHistory.GetOrAddNode(2);
    EXPECT_EQ(added, &g_StatHistory.nodes.front());
    EXPECT_EQ(g_StatHistory.GetOrAddNode(2), added);
}

TEST_F(StatHistoryTest, MonthlyRecordAveragesValuesAndSumsCounters) {
    // Run to 1 February, then through February with known figures each day.
    while (!(g_World.month == 1 && g_World.day == 1))
        NextDay();
    // Months count from 0, so month 1 is February and month 2 is March.
    CMerchant& m = g_World.merchants[0];
    int64_t cashSum = 0;
    for (int d = 1; d <= 28; ++d) {
        m.cash = 1000 * d;
        cashSum += m.cash;
        m.totalSales = 10;
        m.totalWages = 3;
        m.loanDebt = 2 * d;
        g_World.tick += TICKS_PER_DAY;
        g_World.UpdateDate();
        // The figures are set before the day change that gathers them. Sales and wages must be set
        // anew in each round since gathering empties them. The last round leaves its update out,
        // so that the date can be checked before the month closes.
        if (d < 28) g_StatHistory.DailyUpdate();
    }
    // The day change into 1 March gathers the last February figures and closes the month.
    ASSERT_EQ(g_World.month, 2);
    ASSERT_EQ(g_World.day, 1);
    // The day that gathers on 1 March holds the figures set for 28 February.
    g_StatHistory.DailyUpdate();
    const CStatHistoryNode* node = g_StatHistory.FindNode(0);
    ASSERT_NE(node, nullptr);
    // The cash is the mean of 1000 to 28000, which is 406000 / 28 = 14500, and the debt the mean
    // of 2 to 56, which is 29. Sales and wages are summed instead: 28 * 10 = 280 and 28 * 3 = 84.
    const MerchantStatRecord& month = node->monthly[node->monthPosition];
    // The 28 daily records gathered on 2 February .. 1 March hold the cash of days 1..28.
    EXPECT_NEAR(month.cash, static_cast<float>(cashSum) / 28.0f, 1.0f);
    EXPECT_FLOAT_EQ(month.counter4, 280.0f);
    EXPECT_EQ(month.counter1, 84);
    EXPECT_NEAR(month.counter3, 29.0f, 0.01f);
    // The day's counters were handed to the history, the debt stays the merchant's.
    EXPECT_EQ(m.totalSales, 0);
    EXPECT_EQ(m.loanDebt, 56);
    EXPECT_EQ(g_StatHistory.monthly.size(), 2u);
    EXPECT_EQ(g_StatHistory.monthPassed, 1);
}

TEST_F(StatHistoryTest, TownSnapshotAveragesAndCollectsFlagsAndEvents) {
    // The middle snapshot has one town where the others have two, so the average can cover just
    // the one town that all three share.
    std::deque<TownStatSnapshot> chain(3);
    for (int i = 0; i < 3; ++i) {
        chain[i].towns.resize(i == 1 ? 1 : 2);
        TownStatEntry& e = chain[i].towns[0];
        e.stock[5] = -3 * (i + 1); // -3, -6, -9
        e.population[1] = 10u * static_cast<uint32_t>(i + 1);
        e.values[0] = static_cast<uint16_t>(-2 * (i + 1));
        e.eventCounter = static_cast<uint32_t>(i + 1);
        e.flags = i == 0 ? 0x2u | 0x40u : (i == 1 ? 0x04000000u | 0x8u : 0x4u);
    }
    TownStatSnapshot avg;
    avg.Average(chain, 7);
    ASSERT_EQ(avg.towns.size(), 1u);
    const TownStatEntry& e = avg.towns[0];
    // Stock, population and values are averaged, (-3 - 6 - 9) / 3 = -6, while the event counter is
    // summed, 1 + 2 + 3 = 6. Of the flags set along the chain 0x40 and 0x8 come through, and 0x2,
    // 0x4 and 0x04000000 do not.
    EXPECT_EQ(e.stock[5], -6);
    EXPECT_EQ(e.population[1], 20u);
    EXPECT_EQ(static_cast<int16_t>(e.values[0]), -4);
    EXPECT_EQ(e.eventCounter, 6u);
    EXPECT_EQ(e.flags, 0x48u);
}

TEST_F(StatHistoryTest, SnapshotTakesTownsAndKontorsAndClearsArrivals) {
    CTown& town = g_World.towns[0];
    town.goods.produced[2] = 50;
    town.goods.demand[2] = 7;
    town.consumedToday[2] = 3;
    town.arrivals = 9;
    CKontor* k = g_World.GetOrCreateKontor(0, 0, false);
    ASSERT_NE(k, nullptr);
    k->goods.produced[2] = 5;
    k->goods.demand[2] = 1;
    NextDay();
    const TownStatEntry& e = g_StatHistory.daily.front().towns[0];
    // Town and kontor are added together: 50 + 5 produced, and 7 of town demand, 3 consumed today
    // and 1 of kontor demand make 11. The arrivals move into the snapshot and start again from
    // zero.
    EXPECT_EQ(e.production[2], 55);
    EXPECT_EQ(e.consumption[2], 11);
    EXPECT_EQ(e.eventCounter, 9u);
    EXPECT_EQ(town.arrivals, 0);
}

TEST_F(StatHistoryTest, SaveLoadRoundTripAndSize) {
    for (int d = 0; d < 400; ++d)
        NextDay();
    EXPECT_EQ(g_StatHistory.yearly.size(), 1u);
    EXPECT_EQ(g_StatHistory.nodes.front().yearly.size(), 1u);
    std::vector<uint8_t> image = Image();
    EXPECT_EQ(image.size(), g_StatHistory.GetSaveSize());
    // Cleared first, so that whatever the second image holds must have come from Load.
    g_StatHistory.Clear();
    ByteReader in(image.data(), image.size());
    ASSERT_TRUE(g_StatHistory.Load(in));
    EXPECT_EQ(Image(), image);
    EXPECT_EQ(g_StatHistory.CountYearSnapshots(), 1);
}

TEST_F(StatHistoryTest, ForeignFileEmptiesAndDamagedFileIsRefused) {
    for (int d = 0; d < 10; ++d)
        NextDay();
    std::vector<uint8_t> image = Image();
    // Truncated anywhere: refused, history unchanged.
    for (size_t cut : {size_t{2}, size_t{10}, size_t{17}, image.size() / 3, image.size() - 1}) {
        ByteReader in(image.data(), cut);
        EXPECT_FALSE(g_StatHistory.Load(in)) << cut;
        EXPECT_EQ(Image(), image);
    }
    // A snapshot claiming more towns than a world has.
    std::vector<uint8_t> hostile = image;
    hostile[17] = 0xFF;
    ByteReader bad(hostile.data(), hostile.size());
    EXPECT_FALSE(g_StatHistory.Load(bad));
    EXPECT_EQ(Image(), image);
    // Another first word: an empty history.
    std::vector<uint8_t> foreign = image;
    // This case comes last because it succeeds and wipes the history that the refusals above are
    // compared with.
    foreign[0] ^= 1;
    ByteReader other(foreign.data(), foreign.size());
    EXPECT_TRUE(g_StatHistory.Load(other));
    EXPECT_TRUE(g_StatHistory.daily.empty());
    EXPECT_TRUE(g_StatHistory.nodes.empty());
}

TEST_F(StatHistoryTest, LastWonFileRoundTrip) {
    TempDir dir;
    for (int d = 0; d < 5; ++d)
        NextDay();
    // Set after the last daily update: the merchant's record carries 4242, while the node's newest
    // daily record still has the 5000 gathered the day before.
    g_World.merchants[0].cash = 4242;
    ASSERT_TRUE(WriteLastWon(0));
    LastWonRecord record;
    ASSERT_TRUE(ReadLastWon(record));
    EXPECT_EQ(record.ticksPlayed, 5 * TICKS_PER_DAY);
    ByteWriter merchant;
    g_World.merchants[0].Save(merchant);
    EXPECT_EQ(record.merchantRecord, merchant.Data());
    ASSERT_TRUE(record.hasNode);
    EXPECT_EQ(record.node.merchant, 0);
    EXPECT_FLOAT_EQ(record.node.daily[record.node.dayPosition].cash, 5000.0f);

    // Without a node, and a merchant that does not exist.
    g_StatHistory.RemoveNode(1);
    ASSERT_TRUE(WriteLastWon(1));
    ASSERT_TRUE(ReadLastWon(record));
    // The same record object is read into again, so reading must also take back the node flag left
    // by the first file.
    EXPECT_FALSE(record.hasNode);
    EXPECT_FALSE(WriteLastWon(99));
    std::filesystem::remove(LAST_WON_FILE);
    EXPECT_FALSE(ReadLastWon(record));
}

} // namespace
