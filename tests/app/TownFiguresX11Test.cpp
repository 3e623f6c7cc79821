// The real program in a real window: the home town's streets are alive. Two pictures of the
// town view 400 ms apart differ in many small spots (the townsfolk walking, birds gliding),
// while the town itself stays put.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/ProgramSaves.h"

namespace {

using namespace program_test;

constexpr int32_t kViewLeft = 0, kViewTop = 40, kViewRight = 510, kViewBottom = 600;

class TownFiguresX11 : public SavingProgramTest {
protected:
    void SetUp() override { PrepareGameFolder(Maps::OwnFolder); }
    void TearDown() override {
        ShowLogIfFailed("townfigures.log");
        // The grabs kept for a look at the running town.
        KeepGrabs("TOWNFIGURES_GRABS");
    }
};

struct Spots {
    int32_t spots = 0;
    int32_t changedBlocks = 0;
    int32_t blocks = 0;
};

// Blocks of 6 x 6 pixels that changed, grouped into spots of touching blocks.
Spots ChangedSpots(const Picture& a, const Picture& b) {
    constexpr int32_t kBlock = 6;
    const int32_t cols = (kViewRight - kViewLeft) / kBlock, rows = (kViewBottom - kViewTop) / kBlock;
    std::vector<uint8_t> changed(static_cast<size_t>(cols * rows), 0);
    Spots s;
    s.blocks = cols * rows;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            bool differs = false;
            for (int32_t y = 0; y < kBlock && !differs; ++y)
                for (int32_t x = 0; x < kBlock && !differs; ++x) {
                    const int32_t px = kViewLeft + c * kBlock + x, py = kViewTop + r * kBlock + y;
                    differs = a.At(px, py) != b.At(px, py);
                }
            changed[static_cast<size_t>(r * cols + c)] = differs;
            s.changedBlocks += differs;
        }
    // Flood the touching changed blocks into spots.
    std::vector<int32_t> stack;
    for (int32_t i = 0; i < cols * rows; ++i) {
        if (changed[static_cast<size_t>(i)] != 1) continue;
        ++s.spots;
        stack.push_back(i);
        changed[static_cast<size_t>(i)] = 2;
        while (!stack.empty()) {
            const int32_t k = stack.back();
            stack.pop_back();
            const int32_t r = k / cols, c = k % cols;
            for (int32_t dr = -1; dr <= 1; ++dr)
                for (int32_t dc = -1; dc <= 1; ++dc) {
                    const int32_t nr = r + dr, nc = c + dc;
                    if (nr < 0 || nc < 0 || nr >= rows || nc >= cols) continue;
                    uint8_t& m = changed[static_cast<size_t>(nr * cols + nc)];
                    if (m == 1) {
                        m = 2;
                        stack.push_back(nr * cols + nc);
                    }
                }
        }
    }
    return s;
}

TEST_F(TownFiguresX11, TheHomeTownsStreetsMoveInManySmallSpots) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    Picture town, first, second;
    ASSERT_NO_FATAL_FAILURE(StartNewGame(town, "townfigures.log"));
    Pause(2000);
    ASSERT_TRUE(Grab(first));
    Pause(400);
    ASSERT_TRUE(Grab(second));
    const Spots s = ChangedSpots(first, second);
    // Many figures moved, each a small spot; the town around them stayed.
    EXPECT_GE(s.spots, 8) << program.Describe();
    EXPECT_LT(s.changedBlocks * 100 / s.blocks, 25) << "most of the view changed: not figures";
    EXPECT_LT(s.changedBlocks, s.spots * 40) << "the spots are figure-sized";
}

} // namespace
