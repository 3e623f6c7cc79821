/*
 * Checks the conversion between ticks and dates and the work the world clock hands out as it
 * advances. A day has 256 ticks and a year 365 days, or 93440 ticks, with no leap years. Merchants
 * and towns each have their own tick within the day, so the tests step the clock and watch a field
 * that the daily update changes. The world is global, so each test that uses it resets it first.
 */
#include <gtest/gtest.h>

#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

namespace {

struct DateCase {
    uint32_t tick;
    uint8_t day;
    uint8_t month;
    uint16_t year;
};

// Day and month count from 1, the year from 0. Day index 58 is 28 February and 59 is 1 March, and
// 333 is 30 November, since 304 days come before that month.
TEST(WorldClockTest, DateFromTick) {
    const DateCase cases[] = {
        {0, 1, 1, 0},
        {255, 1, 1, 0},
        {256, 2, 1, 0},
        {31 * 256, 1, 2, 0},
        {58 * 256, 28, 2, 0},
        {59 * 256, 1, 3, 0},
        {364 * 256 + 255, 31, 12, 0},
        {93440, 1, 1, 1},
        {1300u * 93440u + 333u * 256u, 30, 11, 1300},
    };
    for (const DateCase& c : cases) {
        GameDate d = GetDateFromTick(c.tick);
        EXPECT_EQ(d.day, c.day) << c.tick;
        EXPECT_EQ(d.month, c.month) << c.tick;
        EXPECT_EQ(d.year, c.year) << c.tick;
    }
}

// The month passed in counts from 0 and the day from 1, with day 0 taken as 1. Month 12 gives the
// first day of the next year, and the day passed with it is dropped.
TEST(WorldClockTest, TickFromDateClampsDayAndWrapsMonth) {
    const uint32_t y = 1300;
    const uint32_t yearStart = y * 93440u;
    EXPECT_EQ(GetTickFromDate(31, 1, y), yearStart + (31 + 27) * 256u); // 31 February -> 28 February
    EXPECT_EQ(GetTickFromDate(0, 0, y), yearStart);
    EXPECT_EQ(GetTickFromDate(1, 0, y), yearStart);
    EXPECT_EQ(GetTickFromDate(12, 0, y), yearStart + 11 * 256u);
    EXPECT_EQ(GetTickFromDate(5, 12, y), (y + 1) * 93440u);
    EXPECT_EQ(GetTickFromDate(31, 11, y), yearStart + 364 * 256u);
}

// The ticks jump forward and back across years, so a date that was only ever moved forward would
// fail. The world's month counts from 0, hence the + 1.
TEST(WorldClockTest, UpdateDateFollowsTickBothWays) {
    ResetWorldSingletons();
    for (uint32_t tick : {0u, 400u * 256u, 100u * 256u + 7u, 93439u, 5u * 93440u + 200u * 256u, 31u * 256u}) {
        g_World.tick = tick;
        g_World.UpdateDate();
        GameDate d = GetDateFromTick(tick);
        EXPECT_EQ(g_World.day, d.day);
        EXPECT_EQ(g_World.month + 1, d.month);
        EXPECT_EQ(g_World.year, d.year);
        EXPECT_EQ(g_World.dayOfYear, (tick / 256) % 365);
    }
}

// The year is capped at 2200 and the day wraps at 365: 400 becomes 35, which is 5 February once
// the 31 days of January are taken off.
TEST(WorldClockTest, SetDateLimitsYearAndDay) {
    ResetWorldSingletons();
    g_World.SetDate(400, 3000);
    EXPECT_EQ(g_World.tick, (2200u * 365u + 35u) * 256u);
    EXPECT_EQ(g_World.year, 2200);
    EXPECT_EQ(g_World.dayOfYear, 35);
    EXPECT_EQ(g_World.month, 1);
    EXPECT_EQ(g_World.day, 5);
}

// A world whose merchants carry a sailor draw of 0, so each daily update shows as +1.
void MakeWorld(uint32_t towns, uint32_t merchants) {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ResetWorldSingletons();
    ASSERT_TRUE(g_World.CreateTowns(towns));
    for (uint32_t i = 0; i < merchants; ++i) {
        ASSERT_EQ(g_World.AddMerchant(static_cast<uint8_t>(i % (towns ? towns : 1)), 1, 0, 0), i);
        g_World.merchants[i].sailorDraw = 0;
    }
}

TEST(WorldClockTest, EveryMerchantIsServedOnceADayOnItsOwnTick) {
    MakeWorld(2, 70);
    // Start a day later so the first tick of the run is tick 1 of a day.
    g_World.tick = 256;
    g_World.UpdateDate();
    for (uint32_t b = 1; b < 256; ++b) {
        g_World.AdvanceToTick(256 + b, 0);
        for (uint32_t i = 0; i < 70; ++i) {
            // The first 32 merchants come every 8 ticks from tick 1, the next 32 from tick 6:
            // merchant 31 is due at 249, 32 at 6 and 63 at 254. From 64 on there is no slot, and
            // 1000 stands for a tick the day does not reach.
            uint32_t due = i < 32 ? i * 8 + 1 : (i < 64 ? (i - 32) * 8 + 6 : 1000);
            EXPECT_EQ(g_World.merchants[i].sailorDraw, b >= due ? 1 : 0) << "merchant " << i << " tick " << b;
        }
    }
    g_World.AdvanceToTick(2 * 256 + 255, 0);
    for (uint32_t i = 0; i < 64; ++i)
        EXPECT_EQ(g_World.merchants[i].sailorDraw, 2) << i;
    for (uint32_t i = 64; i < 70; ++i)
        EXPECT_EQ(g_World.merchants[i].sailorDraw, 0) << i;
}

TEST(WorldClockTest, TownsAreServedOnTheirTicks) {
    MakeWorld(40, 0);
    // January: each town's update sets its winter flag, so the flag shows when it ran.
    g_World.tick = 1300u * 93440u + 10u * 256u;
    g_World.UpdateDate();
    uint32_t base = g_World.tick;
    // Cleared last, so that a set flag can only come from an update in the run below.
    for (uint32_t t = 0; t < 40; ++t)
        g_World.towns[t].flags = 0;
    for (uint32_t b = 1; b < 256; ++b) {
        g_World.AdvanceToTick(base + b, 0);
        for (uint32_t t = 0; t < 40; ++t) {
            // Town 31 is due at 255, the last tick of the day, and town 32 already at 3.
            uint32_t due = t < 32 ? t * 8 + 7 : (t - 32) * 8 + 3;
            EXPECT_EQ((g_World.towns[t].flags & TOWN_WINTER) != 0, b >= due) << "town " << t << " tick " << b;
        }
    }
}

TEST(WorldClockTest, CashIsCappedAfterARun) {
    MakeWorld(1, 2);
    g_World.merchants[0].cash = 2000000000;
    g_World.merchants[1].cash = -5;
    g_World.AdvanceToTick(0, 0); // already at the target: only the cap runs
    EXPECT_EQ(g_World.merchants[0].cash, 999999999);
    EXPECT_EQ(g_World.merchants[1].cash, -5);
}

// The second argument has to match the session's time mode. On a mismatch neither the ticks nor
// the closing cash cap run, so the large sum stays until the matching call.
TEST(WorldClockTest, StaleModeStopsBeforeTheFirstTick) {
    MakeWorld(1, 1);
    g_World.merchants[0].cash = 2000000000;
    g_Session.timeMode = 2;
    g_World.AdvanceToTick(100, 3);
    EXPECT_EQ(g_World.tick, 0u);
    EXPECT_EQ(g_World.merchants[0].cash, 2000000000);
    g_World.AdvanceToTick(100, 2);
    EXPECT_EQ(g_World.tick, 100u);
    EXPECT_EQ(g_World.merchants[0].cash, 999999999);
}

TEST(WorldClockTest, DayChangeCountsDownGraceDaysAndWeeklyTaxIsBooked) {
    MakeWorld(1, 0);
    CTown& town = g_World.towns[0];
    town.classes[CLASS_RICH] = 100;
    town.classes[CLASS_WEALTHY] = 200;
    town.classes[CLASS_POOR] = 300;
    // Beggars pay nothing; the expected sum leaves these 1000 out.
    town.classes[CLASS_BEGGARS] = 1000;
    town.taxRate = 10;
    town.treasury = 0;
    town.thisMonth[1] = 0;
    // Tick 1792 starts a week; stop just before the town's own update so only the pass has run.
    g_World.tick = 1791;
    g_World.UpdateDate();
    g_World.graceDays = 5;
    // 1792 is 7 * 256, the first tick of day 7, and weeks start on multiples of seven days.
    g_World.AdvanceToTick(1792, 0);
    EXPECT_EQ(g_World.graceDays, 4);
    // (100 * 3 + 200 * 2 + 300) * 10 * 10 / 100
    EXPECT_EQ(town.thisMonth[1], 1000);
    EXPECT_EQ(town.treasury, 1000);
    // A day that starts no week books no tax.
    g_World.AdvanceToTick(1792 + 256, 0);
    EXPECT_EQ(town.thisMonth[1], 1000);
}

// Gives the day of the town's last update. On the town's own tick the update still counts as to
// come, so town 0 reports day 9 at tick 7 and day 10 from tick 8 on.
TEST(WorldClockTest, TownUpdateDay) {
    ResetWorldSingletons();
    g_World.tick = 10 * 256 + 7; // town 0's tick has come; town 1's (15) has not
    EXPECT_EQ(g_World.GetTownUpdateDay(0, 10), 9u);
    g_World.tick = 10 * 256 + 8;
    EXPECT_EQ(g_World.GetTownUpdateDay(0, 10), 10u);
    EXPECT_EQ(g_World.GetTownUpdateDay(1, 10), 9u);
    EXPECT_EQ(g_World.GetTownUpdateDay(32, 10), 10u); // its tick is 3
}

} // namespace

namespace {

TEST(WorldClockTest, KontorIsBuiltThroughTheTownsDays) {
    ResetWorldSingletons();
    ASSERT_TRUE(g_World.CreateTowns(2));
    g_World.AddMerchant(0, 0, 0, 0);
    g_World.GetOrCreateKontor(0, 0, true);
    CKontor* second = g_World.GetOrCreateKontor(0, 1, true);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->constructionDaysLeft, 40);
    // Town 1 is due at tick 15 of each day, so days 0 to 39 bring the 40 updates the building
    // needs.
    g_World.AdvanceToTick(39 * 256 + 255, 0);
    EXPECT_EQ(second->constructionDaysLeft, 0);
    EXPECT_EQ(second->storageCapacity, 50);
    EXPECT_EQ(CountLetters(96), 1u);
    // Ten more days must not report the finished kontor again.
    g_World.AdvanceToTick(50 * 256, 0);
    EXPECT_EQ(CountLetters(96), 1u);
}

} // namespace
