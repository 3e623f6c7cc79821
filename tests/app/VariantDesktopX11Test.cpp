// The program as the launcher starts it on desktops of the sizes its builds are made for: the
// display test picks the build whose display mode 1 fits the desktop best. One window of that
// size, made at the start, shows everything: the first menu drawn scaled and centred in it, the
// new game, the menu again after the player quits the game, and a game loaded from there; the
// X server's own screen shows what the window holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/OwnDisplay.h"
#include "support/ProgramSaves.h"

namespace {

namespace fs = std::filesystem;
using namespace program_test;

// The main menu's "Load game"; the load screen's newest save and its load button; in the running
// game the options' "Quit" and the question's "Yes" (800 x 600).
constexpr int32_t kMenuLoadX = 207, kMenuLoadY = 317;
constexpr int32_t kFirstSaveX = 520, kFirstSaveY = 144, kLoadButtonX = 660, kLoadButtonY = 541;
constexpr int32_t kOptionsQuitX = 400, kOptionsQuitY = 546, kYesX = 296, kYesY = 356;

class VariantDesktopX11 : public SavingProgramTest {
protected:
    void TearDown() override {
        ShowLogIfFailed("program.log");
        // With VARIANT_SHOTS set, the screen pictures are kept there.
        KeepGrabs("VARIANT_SHOTS");
        SavingProgramTest::TearDown();
    }

    // The window is the one the program made first, at its place and size.
    void ExpectTheSameWindow(const char* when) {
        int32_t left = 0, top = 0, w = 0, h = 0;
        ASSERT_TRUE(WindowGeometry(left, top, w, h));
        EXPECT_EQ(window, firstWindow) << "another window " << when;
        EXPECT_EQ(w, windowWidth) << when;
        EXPECT_EQ(h, windowHeight) << when;
        EXPECT_EQ(left, windowLeft) << "the window moved " << when;
        EXPECT_EQ(top, windowTop) << "the window moved " << when;
    }
    // The front end's 800 x 600 picture `shown` is what the display holds in the window, scaled
    // and centred; what lies beside it is black.
    void ExpectScaledAndCentred(const Picture& shown, const char* when) {
        Pause(1500);
        Picture screen;
        ASSERT_TRUE(ReadScreenFile("screen", screen)) << "the X server kept no screen";
        const auto near = [](uint32_t a, uint32_t b) {
            for (int32_t shift : {0, 8, 16}) {
                const int32_t d =
                    static_cast<int32_t>(a >> shift & 0xFF) - static_cast<int32_t>(b >> shift & 0xFF);
                if (d < -48 || d > 48) return false;
            }
            return true;
        };
        int32_t samples = 0, same = 0;
        for (int32_t y = 10; y < kHeight; y += 20)
            for (int32_t x = 10; x < kWidth; x += 20) {
                const auto [wx, wy] = FrontEnd(x, y);
                const int32_t sx = windowLeft + wx, sy = windowTop + wy;
                if (sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height) continue;
                ++samples;
                same += near(screen.At(sx, sy), shown.At(x, y)) ? 1 : 0;
            }
        EXPECT_GE(same * 100, samples * 80)
            << "the window does not show the front end scaled and centred " << when;
        const auto [x0, y0] = FrontEnd(0, 0);
        int32_t beside = 0, black = 0;
        for (int32_t y = 0; y < windowHeight; y += 7)
            for (int32_t x = 0; x < windowWidth; x += 7) {
                if (x >= x0 - 2 && x < windowWidth - x0 + 2 && y >= y0 - 2 && y < windowHeight - y0 + 2)
                    continue;
                ++beside;
                black += screen.At(windowLeft + x, windowTop + y) == 0 ? 1 : 0;
            }
        EXPECT_GE(black * 100, beside * 95) << "the margins beside the front end are not black " << when;
    }

    // What scripts/run.sh does, on a desktop of the size given, then a new game.
    void StartsAtTheDesktopSize(int32_t width, int32_t height) {
        OwnDisplay desktop(width, height, "screen");
        if (!desktop.Ok()) GTEST_SKIP() << "no display of our own";
        // The standard map, so that the new game has a world to save and load.
        PrepareGameFolder(Maps::Linked);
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
        ASSERT_TRUE(WindowGeometry(windowLeft, windowTop, windowWidth, windowHeight));
        firstWindow = window;
        EXPECT_EQ(windowWidth, width) << "the main menu's window";
        EXPECT_EQ(windowHeight, height) << "the main menu's window";
        ASSERT_NO_FATAL_FAILURE(ExpectScaledAndCentred(menu, "at the first menu"));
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
        ASSERT_NO_FATAL_FAILURE(ExpectTheSameWindow("after New game"));

        // Saved, then quit through the options: the menu comes back in the same window.
        gameWidth = width;
        gameHeight = height;
        Pause(2000);
        Key("Pause");
        Pause(1000);
        ASSERT_NO_FATAL_FAILURE(SaveAs("Fenster"));
        Picture game, options, asked, again;
        ASSERT_TRUE(Grab(game));
        ASSERT_TRUE(KeyUntil("Escape", options, [&](const Picture& p) {
            return p.PercentDifferent(game) > kFrontEndChange;
        })) << program.Describe();
        const auto [quitX, quitY] = InGameFrontEnd(kOptionsQuitX, kOptionsQuitY);
        ASSERT_TRUE(ClickUntil(
            quitX, quitY, asked,
            [&](const Picture& p) { return p.PercentDifferentIn(options, 200, 220, 600, 380) > 10; }))
            << "no question before quitting: " << program.Describe();
        const auto [yesX, yesY] = InGameFrontEnd(kYesX, kYesY);
        ASSERT_TRUE(
            ClickUntil(yesX, yesY, again,
                       [&](const Picture& p) { return p.width == kWidth && p.PercentDifferent(menu) < 30; }))
            << "the main menu did not come back: " << program.Describe();
        ASSERT_NO_FATAL_FAILURE(ExpectTheSameWindow("at the menu after the game"));
        ASSERT_NO_FATAL_FAILURE(ExpectScaledAndCentred(again, "at the menu after the game"));

        // The save loaded from that menu plays in the same window again.
        Picture saves, loaded;
        const auto [loadX, loadY] = FrontEnd(kMenuLoadX, kMenuLoadY);
        ASSERT_TRUE(
            ClickUntil(loadX, loadY, saves, [&](const Picture& p) { return p.PercentDifferent(again) > 30; }))
            << "the load screen did not open: " << program.Describe();
        const auto [rowX, rowY] = FrontEnd(kFirstSaveX, kFirstSaveY);
        ClickAt(rowX, rowY);
        Pause(1000);
        const auto [buttonX, buttonY] = FrontEnd(kLoadButtonX, kLoadButtonY);
        ASSERT_TRUE(ClickUntil(buttonX, buttonY, loaded, [&](const Picture& p) { return p.width == width; }))
            << "the save was not loaded: " << program.Describe();
        EXPECT_EQ(loaded.height, height);
        ASSERT_NO_FATAL_FAILURE(ExpectTheSameWindow("after Load game"));
        program.Kill();
    }

    std::string firstWindow;
    int32_t windowLeft = 0, windowTop = 0, windowWidth = 0, windowHeight = 0;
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
