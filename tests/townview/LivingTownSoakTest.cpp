// The town view over a living world: a new standard game runs on day after day, in stretches
// at normal speed and bursts of fast-forward, while the view shows one town after another, its
// figures coming and going, drawn every other frame; after every frame each cell chain must be
// whole. Two game years in the plain build (about half a minute), sixty days under the sanitizer.
// Dummy video driver.
#include <gtest/gtest.h>

#include <string>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "support/CellChains.h"
#include "support/PreparedWorld.h"
#include "support/ShownTown.h"

namespace {

// The game time, and the frames between two changes of the town shown.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t kDays = 60, kTownFrames = 200;
#else
constexpr uint32_t kDays = 2 * DAYS_PER_YEAR, kTownFrames = 1500;
#endif

// Frames of a stretch at normal speed (eight ticks a frame, the clock's most), then of a burst
// of fast-forward (a day in about four frames).
constexpr uint32_t kNormalFrames = 500, kFastFrames = 40;

class LivingTownSoak : public ShownTownTest {
protected:
    void SetUp() override {
        ScreenSystemTest::SetUp();
        g_DisplaySettings.started = 1;
        OpenSingleArchive(KORVADINE_GAME_DIR "/q9arch0_eng.cpr");
        SetViewNotify(&notices);
        ASSERT_NO_FATAL_FAILURE(game.Start());
        g_Session.localMerchantIndex = static_cast<uint16_t>(game.player);
        ViewRandom().Seed(11);
        g_FrameClock.frameTime = 100000;
        ASSERT_NO_FATAL_FAILURE(OpenView(800));
        view->CDrawable::SetVisible(true);
    }

    program_test::PreparedWorld game;
};

TEST_F(LivingTownSoak, EveryCellChainStaysWholeWhileTownsAreShownFiguresComeAndGoAndTimeFlies) {
    const uint32_t end = g_World.tick + kDays * TICKS_PER_DAY;
    const uint8_t home = g_World.merchants[game.player].homeTown;
    uint32_t town = home;
    view->EnterTown(static_cast<int32_t>(town), true, false, true, false);
    const uint32_t cutBefore = CutChainCount();
    uint32_t shownMost = 0, towns = 1;
    for (uint32_t frame = 0; g_World.tick < end; ++frame) {
        const bool fast = frame % (kNormalFrames + kFastFrames) >= kNormalFrames;
        program_test::RunTicks(std::min<uint32_t>(fast ? 256 : 8, end - g_World.tick));
        g_FrameClock.frameTime += 40;
        g_FrameClock.frameTotal += 40;
        view->Update();
        if (frame % 2 == 0) view->Draw(RYN_BACK_BUFFER);
        const std::string broken = BrokenCellChain(*view);
        ASSERT_EQ(broken, "") << "frame " << frame << ", day " << g_World.tick / TICKS_PER_DAY << ", town "
                              << town;
        shownMost = std::max(shownMost, view->Creatures().used);
        if (frame % kTownFrames == kTownFrames - 1) {
            // Off to another town, and home again every other time; the details go off and on.
            view->LeaveLocation();
            town = towns % 2 ? (town + 7) % g_World.townCount : home;
            view->EnterTown(static_cast<int32_t>(town), true, false, true, false);
            uint8_t details[kViewDetailFlags] = {1, 1, 1, 1, 1, 1, 1};
            details[5] = towns % 3 != 0;
            view->ApplyOptions(details);
            ++towns;
        }
    }
    EXPECT_EQ(CutChainCount(), cutBefore) << "a chain looped";
    EXPECT_GT(shownMost, 50u);
    EXPECT_GT(towns, 2u);
}

} // namespace
