// The real program in a real window, on the display a player has, at the smallest game size and
// at the desktop's: in a new game the gear's options, the tavern and the chronicle are opened,
// and the X server's own screen shows each of them drawn whole inside the game's window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/ProgramSaves.h"
#include "support/TownViewBuildings.h"

namespace {

using namespace program_test;
namespace fs = std::filesystem;

// The hub's corner column and the clock in it (its picture at 248, 4 of the corner, 28 wide).
constexpr int32_t kColumnWidth = 280;
constexpr int32_t kClockX = 248 + 14, kClockY = 4 + 14;
// A building's screen, 425 x 510, centred on the view below the 36-pixel bar; its close cross.
constexpr int32_t kBuildingWidth = 425, kBuildingHeight = 510, kBarHeight = 36;
constexpr int32_t kCrossX = 457 - 47, kCrossY = 557 - 63;

class InGameScreensX11 : public SavingProgramTest {
protected:
    void TearDown() override {
        SavingProgramTest::TearDown();
        if (HasFailure()) std::fprintf(stderr, "%s\n", Capture("cat screens.log 2>/dev/null").c_str());
    }

    // The window's place and size on the display.
    bool Geometry(int32_t& width, int32_t& height) { return WindowGeometry(left, top, width, height); }
    // The display's picture as the X server holds it, a moment after the last action.
    void Screen(Picture& p) {
        Pause(1500);
        ASSERT_TRUE(ReadScreenFile("screen", p)) << "the X server kept no screen";
    }
    // Share in percent of the rectangle's points (window coordinates) that are pure black.
    int32_t PercentBlack(const Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        int32_t n = 0, black = 0;
        for (int32_t y = top + y0; y < top + y1 && y < p.height; y += 3)
            for (int32_t x = left + x0; x < left + x1 && x < p.width; x += 3) {
                ++n;
                if (p.At(x, y) == 0) ++black;
            }
        return n ? black * 100 / n : 100;
    }
    // Share in percent of the rectangle's points (window coordinates) that differ between two
    // pictures of the display.
    int32_t PercentChanged(const Picture& a, const Picture& b, int32_t x0, int32_t y0, int32_t x1,
                           int32_t y1) const {
        return a.PercentDifferentIn(b, left + x0, top + y0, left + x1, top + y1);
    }

    // One walk at the game size width x height, on a 1920 x 1200 display whose screen the X
    // server keeps in a file.
    void Walk(int32_t width, int32_t height) {
        OwnDisplay desktop(1920, 1200, "screen");
        if (!desktop.Ok()) GTEST_SKIP() << "no display of our own";
        PrepareGameFolder(Maps::OwnFolder);
        if (IsSkipped()) return;
        if (width > kWidth) {
            // What scripts/run.sh does on a first start: the display test writes the working
            // modes, and the options default to the desktop's size.
            (void)std::system("SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ./displaytest >/dev/null 2>&1");
            if (!fs::exists("registry.ini")) GTEST_SKIP() << "the display test wrote no results";
            ASSERT_NO_FATAL_FAILURE(Launch("screens.log", {"/nointro"}));
        } else {
            ASSERT_NO_FATAL_FAILURE(Launch("screens.log"));
        }
        Picture hub;
        ASSERT_NO_FATAL_FAILURE(NewGameFromMenu(hub));
        gameWidth = width;
        gameHeight = height;
        Pause(2000);
        Key("Pause");
        Pause(1000);
        ASSERT_NO_FATAL_FAILURE(SaveAs("Anfang"));
        SavedGame saved;
        ASSERT_EQ(ReadSave("Anfang", saved), "");
        std::vector<std::pair<int32_t, int32_t>> at;
        ASSERT_EQ(FindBuildings(static_cast<uint16_t>(saved.player), {kTavernType}, at, width, height), "");
        int32_t w = 0, h = 0;
        ASSERT_TRUE(Geometry(w, h));
        ASSERT_EQ(w, width) << "the game's window";
        ASSERT_EQ(h, height) << "the game's window";
        const int32_t viewRight = width - kColumnWidth;

        // The options fill the game's window, their picture scaled into it: the window keeps
        // its size and nothing of the picture's place is left black.
        Picture before, options;
        ASSERT_NO_FATAL_FAILURE(Screen(before));
        Key("Escape");
        Pause(2000);
        ASSERT_NO_FATAL_FAILURE(Screen(options));
        ASSERT_TRUE(Geometry(w, h));
        EXPECT_EQ(w, width) << "the window changed its size for the options";
        EXPECT_EQ(h, height) << "the window changed its size for the options";
        const auto [ox0, oy0] = InGameFrontEnd(0, 0);
        const auto [ox1, oy1] = InGameFrontEnd(kWidth, kHeight);
        EXPECT_LE(PercentBlack(options, ox0, oy0, ox1, oy1), 5)
            << "the options are not drawn over the window";
        EXPECT_GE(PercentChanged(options, before, ox0, oy0, ox1, oy1), 50) << "no options shown";
        Key("Escape");
        Pause(2500);

        // The tavern: its side menu in the column, its screen over the view, both whole.
        Picture game, tavern;
        ASSERT_NO_FATAL_FAILURE(Screen(game));
        ASSERT_TRUE(ClickUntil(at[0].first, at[0].second, tavern,
                               [&](const Picture&) {
                                   Picture now;
                                   return ReadScreenFile("screen", now) &&
                                          PercentChanged(now, game, viewRight, 260, width, height) > 20;
                               }))
            << "no tavern menu opened on a click at " << at[0].first << "," << at[0].second;
        Pause(3000);
        ASSERT_NO_FATAL_FAILURE(Screen(tavern));
        const int32_t sx = (viewRight - kBuildingWidth) / 2;
        const int32_t sy = kBarHeight + std::max(0, (height - kBarHeight - kBuildingHeight) / 2);
        EXPECT_GE(PercentChanged(tavern, game, sx, sy, sx + kBuildingWidth, sy + kBuildingHeight), 40)
            << "no tavern screen over the view";
        EXPECT_LE(PercentBlack(tavern, sx, sy, sx + kBuildingWidth, sy + kBuildingHeight), 5);
        EXPECT_LE(PercentBlack(tavern, viewRight, 260, width, height), 5)
            << "the side menu is not drawn whole";
        ClickAt(sx + kCrossX, sy + kCrossY);
        Pause(3000);

        // The chronicle from the clock: a parchment in the middle of the view, the column
        // beside it as it was.
        Picture quiet, chronicle;
        ASSERT_NO_FATAL_FAILURE(Screen(quiet));
        ClickAt(viewRight + kClockX, kClockY);
        Pause(2500);
        ASSERT_NO_FATAL_FAILURE(Screen(chronicle));
        const int32_t mx0 = viewRight * 3 / 8, my0 = height * 3 / 8, mx1 = viewRight * 5 / 8,
                      my1 = height * 5 / 8;
        EXPECT_GE(PercentChanged(chronicle, quiet, mx0, my0, mx1, my1), 40) << "no chronicle shown";
        EXPECT_LE(PercentBlack(chronicle, mx0, my0, mx1, my1), 5) << "the chronicle is not drawn whole";
        EXPECT_LE(PercentBlack(chronicle, viewRight, 0, width, height),
                  PercentBlack(quiet, viewRight, 0, width, height) + 1)
            << "the column is not drawn whole";
        KeepGrabs("SCREENS_GRABS");
        program.Kill();
    }

    int32_t left = 0, top = 0;
};

TEST_F(InGameScreensX11, AtTheSmallestSizeTheOptionsTavernAndChronicleShowWhole) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    Walk(kWidth, kHeight);
}

TEST_F(InGameScreensX11, AtTheDesktopsSizeTheOptionsTavernAndChronicleShowWhole) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    Walk(1920, 1200);
}

} // namespace
