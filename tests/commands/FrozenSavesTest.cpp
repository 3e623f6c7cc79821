// Saves kept from earlier builds of the game: every build must still load them and play a month
// on. The corpus is made by the disabled test below (run with --gtest_also_run_disabled_tests)
// and is never remade when the layout changes: the loader keeps reading the old versions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Rand.h"
#include "commands/ByteStream.h"
#include "commands/StatHistory.h"
#include "commands/SaveCompare.h"
#include "commands/StandardGameFixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(KORVADINE_FIXTURES) / "saves";

class FrozenSavesTest : public StandardGameTest {};

TEST_F(FrozenSavesTest, EveryKeptSaveLoadsAndPlaysAMonth) {
    ASSERT_TRUE(dataLoaded);
    std::vector<fs::path> saves;
    for (const fs::directory_entry& e : fs::directory_iterator(kCorpus))
        if (e.path().extension() == ".kvd") saves.push_back(e.path());
    std::sort(saves.begin(), saves.end());
    ASSERT_FALSE(saves.empty());
    for (const fs::path& save : saves) {
        SCOPED_TRACE(save.filename().string());
        std::vector<uint8_t> image;
        ASSERT_TRUE(ReadPackedFile(save.string(), kMaxGameStateImageSize, image, nullptr));
        // A save from before the generator was kept leaves it as it stands.
        crt::srand(777);
        const int expected = crt::rand();
        crt::srand(777);
        ASSERT_TRUE(Reload(image));
        const uint32_t version = image.size() >= 4 ? uint32_t(image[2] | image[3] << 8) : 0;
        if (version < SAVE_VERSION_GENERATOR) {
            EXPECT_EQ(crt::rand(), expected);
        }
        const uint32_t start = g_World.tick;
        for (uint32_t day = 0; day < 30; ++day)
            RunStandardDay();
        EXPECT_EQ(g_World.tick, start + 30 * TICKS_PER_DAY);
        EXPECT_EQ(g_World.townCount, map.count);
        // What a month made of the old game saves and loads as the running game.
        const std::vector<uint8_t> now = Image();
        ASSERT_TRUE(Reload(now));
        EXPECT_TRUE(Image() == now);
    }
}

// A kept save of this version, loaded, is written again as the very bytes the build that made it
// wrote, its statistics too: so the way a save is written may change, the bytes may not. The
// ten-year game of the benchmarks, kept at an older version, is held to its own first save.
TEST_F(FrozenSavesTest, AKeptSaveOfThisVersionIsWrittenAgainAsItsOwnBytes) {
    ASSERT_TRUE(dataLoaded);
    std::vector<fs::path> saves;
    for (const fs::directory_entry& e : fs::directory_iterator(kCorpus))
        if (e.path().extension() == ".kvd" &&
            e.path().filename().string().starts_with("v" + std::to_string(SAVE_VERSION) + "-"))
            saves.push_back(e.path());
    std::sort(saves.begin(), saves.end());
    ASSERT_FALSE(saves.empty());
    saves.push_back(fs::path(KORVADINE_BENCH_SAVES) / "TenYears.kvd");
    for (const fs::path& save : saves) {
        SCOPED_TRACE(save.filename().string());
        std::vector<uint8_t> image;
        ASSERT_TRUE(ReadPackedFile(save.string(), kMaxGameStateImageSize, image, nullptr));
        ASSERT_TRUE(Reload(image));
        // A save of an older version is first brought to this one, as a load and a save do.
        const uint32_t version = image.size() >= 4 ? uint32_t(image[2] | image[3] << 8) : 0;
        if (version != SAVE_VERSION) {
            image = Image();
            ASSERT_TRUE(Reload(image));
        }
        std::vector<uint8_t> again = Image();
        // The settings record tells who saves and when, which differs here: past it, all alike.
        ASSERT_EQ(again.size(), image.size());
        const size_t settingsEnd = 4 + GAME_SETTINGS_SIZE;
        ASSERT_GT(image.size(), settingsEnd);
        std::copy(image.begin(), image.begin() + settingsEnd, again.begin());
        EXPECT_TRUE(again == image) << FirstDifference(again, image);
        fs::path statFile = save;
        statFile.replace_extension(".kvs");
        std::vector<uint8_t> stats;
        if (!ReadPackedFile(statFile.string(), kMaxStatImageSize, stats, nullptr)) continue;
        ByteReader in(stats.data(), stats.size());
        CStatHistory history;
        ASSERT_TRUE(history.Load(in));
        ByteWriter out;
        history.Save(out);
        EXPECT_TRUE(out.Data() == stats) << FirstDifference(out.Data(), stats);
    }
}

// Games of three seeds saved at several days after the hand-over.
TEST_F(FrozenSavesTest, DISABLED_MakeCorpus) {
    ASSERT_TRUE(dataLoaded);
    const struct {
        uint32_t seed;
        std::vector<uint32_t> days;
    } games[] = {{31, {0, 400}}, {4242, {120}}, {7, {700}}};
    fs::create_directories(kCorpus);
    for (const auto& game : games) {
        TearDown();
        SetUp();
        ASSERT_TRUE(StartStandardGame(map, game.seed));
        uint32_t day = 0;
        for (uint32_t at : game.days) {
            for (; day < at; ++day)
                RunStandardDay();
            const std::string name = "v" + std::to_string(SAVE_VERSION) + "-seed" +
                                     std::to_string(game.seed) + "-day" + std::to_string(at) + ".kvd";
            ASSERT_TRUE(WritePackedFile((kCorpus / name).string(), Image()));
        }
    }
}

} // namespace
