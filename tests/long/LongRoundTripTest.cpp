// Two game years for each of six seeds, their sea battles advancing on the game's time: at every
// day end save, load into a fresh world and save give the same bytes, and the game reloaded at
// every day end runs on as the one never saved. A game saved to its files at every day end (as
// the player or the autosave saves it) stays byte for byte the game never saved, and every one
// of those saves loads back.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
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

// The seed whose day 447 once wrote a save with a sea battle's side beyond the map's edge.
TEST_F(StandardGameTest, TwoYearsSavedToFilesAtEveryDayEndPlayAsNeverSavedAndLoadBack) {
    constexpr uint32_t kSeed = 80000;
    ASSERT_TRUE(dataLoaded);
    char pattern[] = "/tmp/korvadine-daily-saves-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    const std::filesystem::path folder = made;
    ASSERT_TRUE(StartStandardGame(map, kSeed));
    std::vector<uint64_t> straight;
    for (uint32_t day = 0; day < kDays; ++day) {
        RunStandardDay(AdvanceWithBattleClock);
        straight.push_back(Digest(Image()));
    }
    TearDown();
    SetUp();
    ASSERT_TRUE(StartStandardGame(map, kSeed));
    const ClockSpeeds speeds{};
    for (uint32_t day = 0; day < kDays; ++day) {
        RunStandardDay(AdvanceWithBattleClock);
        {
            ScopedWorkingFolder saves(folder);
            ASSERT_TRUE(saves.ok);
            ASSERT_TRUE(WriteSaveGame("Daily", speeds)) << "day " << day;
        }
        const std::vector<uint8_t> image = Image();
        ASSERT_EQ(Digest(image), straight[day]) << "the game saved every day went its own way by day " << day;
        const GameParts parts = Parts();
        std::vector<uint32_t> players;
        for (uint32_t m = 0; m < g_World.merchantCount; ++m)
            if (g_World.merchants[m].aiKind == 0) players.push_back(m);
        ClearForFreshWorld();
        ClockSpeeds read{};
        {
            ScopedWorkingFolder saves(folder);
            ASSERT_TRUE(LoadSaveGame("Daily", 0, GAMEKIND_SINGLE, read)) << "the save of day " << day;
        }
        // The loader gives the players' merchants to the computer until their players take them
        // over; here the player goes on at once.
        for (uint32_t m : players)
            g_World.merchants[m].aiKind = 0;
        ASSERT_TRUE(Image() == image)
            << "the save of day " << day << " loads otherwise: " << DescribeDifference(Parts(), parts);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

INSTANTIATE_TEST_SUITE_P(SixSeeds, LongRoundTripTest,
                         ::testing::Values(31u, 7u, 1999u, 4242u, 80000u, 123456u));

} // namespace
