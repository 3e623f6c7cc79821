// The ten-year game the benchmarks measure: the standard game of seed 31 played headless for ten
// years and kept in bench/saves as a program save (the game file and its statistics). Made by
// the disabled test below (run with --gtest_also_run_disabled_tests) and remade only when the
// save layout changes; the enabled test checks that the kept save still loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/ByteStream.h"
#include "commands/SaveGame.h"
#include "commands/StandardGameFixture.h"
#include "commands/StatHistory.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBenchSaves = fs::path(KORVADINE_BENCH_SAVES);
constexpr uint32_t kYears = 10;

class BenchSaveTest : public StandardGameTest {};

TEST_F(BenchSaveTest, TheTenYearGameLoads) {
    ASSERT_TRUE(dataLoaded);
    std::vector<uint8_t> game, stats;
    ASSERT_TRUE(
        ReadPackedFile((kBenchSaves / "TenYears.kvd").string(), kMaxGameStateImageSize, game, nullptr));
    ASSERT_TRUE(ReadPackedFile((kBenchSaves / "TenYears.kvs").string(), kMaxStatImageSize, stats, nullptr));
    ClockSpeeds speeds;
    ASSERT_TRUE(ReadGameState(game.data(), game.size(), false, speeds));
    EXPECT_GE(g_World.tick, kYears * 365 * TICKS_PER_DAY);
    ByteReader in(stats.data(), stats.size());
    CStatHistory history;
    EXPECT_TRUE(history.Load(in));
}

TEST_F(BenchSaveTest, DISABLED_MakeTenYearSave) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_TRUE(StartStandardGame(map, 31));
    for (uint32_t day = 0; day < kYears * 365; ++day)
        RunStandardDay();
    ByteWriter game, stats;
    WriteGameState(game, ClockSpeeds{});
    g_StatHistory.Save(stats);
    ASSERT_TRUE(WritePackedFile((kBenchSaves / "TenYears.kvd").string(), game.Data()));
    ASSERT_TRUE(WritePackedFile((kBenchSaves / "TenYears.kvs").string(), stats.Data()));
}

} // namespace
