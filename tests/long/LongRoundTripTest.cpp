// Two game years for each of six seeds, their sea battles advancing on the game's time: at every
// day end save, load into a fresh world and save give the same bytes, and the game reloaded at
// every day end runs on as the one never saved.
#include <gtest/gtest.h>

#include <vector>

#include "commands/SaveCompare.h"
#include "commands/StandardGameFixture.h"
#include "support/BattleClock.h"

namespace {

constexpr uint32_t kDays = 2 * DAYS_PER_YEAR;

class LongRoundTripTest : public StandardGameTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(LongRoundTripTest, EveryDayEndOfTwoYearsLoadsAsSavedAndPlaysOnAlike) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_TRUE(StartStandardGame(map, GetParam()));
    std::vector<uint64_t> straight;
    for (uint32_t day = 0; day < kDays; ++day) {
        RunStandardDay(AdvanceWithBattleClock);
        straight.push_back(Digest(Image()));
    }
    TearDown();
    SetUp();
    ASSERT_TRUE(StartStandardGame(map, GetParam()));
    for (uint32_t day = 0; day < kDays; ++day) {
        RunStandardDay(AdvanceWithBattleClock);
        const std::vector<uint8_t> image = Image();
        ASSERT_EQ(Digest(image), straight[day]) << "the reloaded game went its own way by day " << day;
        const GameParts parts = Parts();
        ASSERT_TRUE(ReloadIntoFreshWorld(image)) << "day " << day;
        ASSERT_TRUE(Image() == image)
            << "save, load and save differ on day " << day << ": " << DescribeDifference(Parts(), parts);
    }
}

INSTANTIATE_TEST_SUITE_P(SixSeeds, LongRoundTripTest,
                         ::testing::Values(31u, 7u, 1999u, 4242u, 80000u, 123456u));

} // namespace
