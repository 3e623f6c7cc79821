// Two game years for each of six seeds: at every day end save, load and save give the same
// bytes, and the game reloaded at every day end runs on as the one never saved.
#include <gtest/gtest.h>

#include <vector>

#include "commands/SaveCompare.h"
#include "commands/StandardGameFixture.h"

namespace {

constexpr uint32_t kDays = 2 * DAYS_PER_YEAR;

class LongRoundTripTest : public StandardGameTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(LongRoundTripTest, EveryDayEndOfTwoYearsLoadsAsSavedAndPlaysOnAlike) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_TRUE(StartStandardGame(map, GetParam()));
    std::vector<uint64_t> straight;
    for (uint32_t day = 0; day < kDays; ++day) {
        RunStandardDay();
        straight.push_back(Digest(Image()));
    }
    TearDown();
    SetUp();
    ASSERT_TRUE(StartStandardGame(map, GetParam()));
    for (uint32_t day = 0; day < kDays; ++day) {
        RunStandardDay();
        const std::vector<uint8_t> image = Image();
        ASSERT_EQ(Digest(image), straight[day]) << "the reloaded game went its own way by day " << day;
        const GameParts parts = Parts();
        ASSERT_TRUE(Reload(image)) << "day " << day;
        ASSERT_TRUE(Image() == image)
            << "save, load and save differ on day " << day << ": " << DescribeDifference(Parts(), parts);
    }
}

INSTANTIATE_TEST_SUITE_P(SixSeeds, LongRoundTripTest,
                         ::testing::Values(31u, 7u, 1999u, 4242u, 80000u, 123456u));

} // namespace
