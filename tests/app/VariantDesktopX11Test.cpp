// The program as the launcher starts it on desktops of the sizes its builds are made for: the
// display test picks the build whose display mode 1 fits the desktop best; its window has that
// size from the first menu on, and a new game keeps it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/OwnDisplay.h"
#include "support/ProgramSaves.h"

namespace {

namespace fs = std::filesystem;
using namespace program_test;

class VariantDesktopX11 : public SavingProgramTest {
protected:
    void TearDown() override { ShowLogIfFailed("program.log"); }

    // What scripts/run.sh does, on a desktop of the size given, then a new game.
    void StartsAtTheDesktopSize(int32_t width, int32_t height) {
        OwnDisplay desktop(width, height);
        if (!desktop.Ok()) GTEST_SKIP() << "no display of our own";
        PrepareGameFolder(Maps::Left);
        if (IsSkipped()) return;
        const std::string tool = "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy " + kGameDir + "/displaytest";
        (void)std::system((tool + " >/dev/null 2>&1").c_str());
        ASSERT_TRUE(fs::exists("registry.ini")) << "the display test wrote no results";
        std::string build = Capture(tool + " --best-variant 2>/dev/null");
        while (!build.empty() && (build.back() == '\n' || build.back() == ' '))
            build.pop_back();
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        ASSERT_EQ(build, "korvadine3_" + size);

        ASSERT_NO_FATAL_FAILURE(Launch("program.log", {"/nointro"}, build));
        // The first menu already shows in a window of the game's size, its 800 x 600 picture
        // scaled into it.
        Picture menu;
        ASSERT_TRUE(Grab(menu));
        EXPECT_EQ(menu.width, kWidth);
        EXPECT_EQ(menu.height, kHeight);
        int32_t menuLeft = 0, menuTop = 0, menuWidth = 0, menuHeight = 0;
        ASSERT_TRUE(WindowGeometry(menuLeft, menuTop, menuWidth, menuHeight));
        EXPECT_EQ(menuWidth, width) << "the main menu's window";
        EXPECT_EQ(menuHeight, height) << "the main menu's window";
        Picture hub;
        ASSERT_NO_FATAL_FAILURE(NewGameFromMenu(hub));
        // The options chose mode 1, which the display test found to work.
        if (hub.width != width) {
            Pause(2000);
            ASSERT_TRUE(Grab(hub));
        }
        EXPECT_EQ(hub.width, width);
        EXPECT_EQ(hub.height, height);
        const std::string geometry = Capture("xdotool getwindowgeometry " + window);
        EXPECT_NE(geometry.find("Geometry: " + size), std::string::npos) << geometry;
        // Nor did it move: the game took over the menu's window as it stood.
        int32_t left = 0, top = 0, w = 0, h = 0;
        ASSERT_TRUE(WindowGeometry(left, top, w, h));
        EXPECT_EQ(left, menuLeft);
        EXPECT_EQ(top, menuTop);
        program.Kill();
    }
};

TEST_F(VariantDesktopX11, The1366x768BuildOpensItsGameAtThatSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    StartsAtTheDesktopSize(1366, 768);
}

TEST_F(VariantDesktopX11, The1600x900BuildOpensItsGameAtThatSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    StartsAtTheDesktopSize(1600, 900);
}

} // namespace
