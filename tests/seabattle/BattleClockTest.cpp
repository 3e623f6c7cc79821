// The battle clock driven from game time: the steps of a day, and battles of a headless game
// that start, advance and end.
#include <gtest/gtest.h>

#include <set>

#include "commands/StandardGameFixture.h"
#include "seabattle/BattleTable.h"
#include "seabattle/SeaBattle.h"
#include "support/BattleClock.h"

namespace {

TEST(BattleClock, ADayOfTicksGivesTheBattlesADayOfSteps) {
    for (uint32_t day : {0u, 1u, 255u, 256u, 4096u, 16777214u}) {
        uint32_t steps = 0;
        for (uint32_t t = day * TICKS_PER_DAY; t < (day + 1) * TICKS_PER_DAY; ++t) {
            const uint32_t n = BattleStepsAfterTick(t);
            EXPECT_TRUE(n == 84 || n == 85) << "tick " << t;
            steps += n;
        }
        EXPECT_EQ(steps, BATTLE_STEPS_MAX) << "day " << day;
    }
}

class BattleClockGame : public StandardGameTest {};

TEST_F(BattleClockGame, BattlesOfAHeadlessGameAdvanceAndEnd) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_TRUE(StartStandardGame(map, 31));
    // A battle is known by its first ships; it has ended when no slot holds them any more.
    using Fight = std::pair<uint32_t, uint32_t>;
    std::set<Fight> started, running;
    for (uint32_t day = 0; day < 365; ++day) {
        RunStandardDay(AdvanceWithBattleClock);
        running.clear();
        for (uint8_t s = 0; s < g_BattleTable.slotsInUse; ++s)
            if (const CSeaBattle* b = g_BattleTable.GetBattle(s)) {
                const Fight f{b->firstShip[0], b->firstShip[1]};
                running.insert(f);
                started.insert(f);
            }
    }
    ASSERT_FALSE(started.empty()) << "no battle in a year";
    EXPECT_LT(running.size(), started.size()) << "no battle ended";
}

} // namespace
