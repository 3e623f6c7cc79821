#pragma once
// The real-window walks at a desktop size players use: a display of that size of the walk's own,
// which also keeps its screen in a file (read without moving the pointer, so that what the
// pointer rests on stays shown), and the program started as scripts/run.sh starts it there, its
// window taking the desktop's size as the game starts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/OwnDisplay.h"
#include "support/ProgramSaves.h"

namespace program_test {

// The hub at any size: the view (and the chart over it) left of the 280-pixel column, below the
// 36-pixel top bar. On a display the column is whole on, the taller sea map above the rail moves
// the rail and the side menus down.
inline constexpr int32_t kHubColumn = 280, kHubTop = 36;
inline constexpr int32_t kTallHub = 674, kTallHubDrop = 74;

class DesktopWalkTest : public SavingProgramTest {
protected:
    // The walk's display of `width` x `height` with its screen file, and the game folder; false
    // (the walk skips) without either.
    bool OpenDesktop(int32_t width, int32_t height) {
        desktop = std::make_unique<OwnDisplay>(width, height, "screen");
        if (!desktop->Ok()) {
            desktop.reset();
            return false;
        }
        PrepareGameFolder(Maps::Linked);
        if (IsSkipped()) return false;
        gameWidth = width;
        gameHeight = height;
        return true;
    }

    // What scripts/run.sh does on a first start: the display test writes the options' size, and
    // the build whose display mode fits the desktop best is started. Empty when the test wrote
    // nothing.
    std::string DesktopBuild() {
        const std::string tool = "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ./displaytest";
        (void)std::system((tool + " >/dev/null 2>&1").c_str());
        if (!std::filesystem::exists("registry.ini")) return "";
        std::string build = Capture(tool + " --best-variant 2>/dev/null");
        while (!build.empty() && (build.back() == '\n' || build.back() == ' '))
            build.pop_back();
        return build.empty() || !std::filesystem::exists(build) ? "korvadine3" : build;
    }

    // Waits for the window to take the desktop's size.
    void WaitForGameSize() {
        int32_t left = 0, top = 0, w = 0, h = 0;
        for (int32_t i = 0; i < 40 && !(WindowGeometry(left, top, w, h) && w == gameWidth); ++i) {
            Pause(500);
            FindWindow();
        }
        ASSERT_EQ(w, gameWidth);
        ASSERT_EQ(h, gameHeight);
    }

    // The newest save loaded from the main menu at the desktop's size; event videos are off
    // unless the walk set its options.
    void LoadAtDesktopSize(const char* log) {
        const std::string build = DesktopBuild();
        ASSERT_FALSE(build.empty()) << "the display test wrote no results";
        PlayWithoutEventVideosByDefault();
        Picture loaded;
        ASSERT_NO_FATAL_FAILURE(LoadFirstSave(log, loaded, {"/nointro"}, build));
        Pause(2000);
        ASSERT_NO_FATAL_FAILURE(WaitForGameSize());
    }

    // A new game from the main menu at the desktop's size; `hub` is its first picture.
    void NewGameAtDesktopSize(const char* log, Picture& hub) {
        const std::string build = DesktopBuild();
        ASSERT_FALSE(build.empty()) << "the display test wrote no results";
        PlayWithoutEventVideosByDefault();
        ASSERT_NO_FATAL_FAILURE(Launch(log, {"/nointro"}, build));
        ASSERT_NO_FATAL_FAILURE(NewGameFromMenu(hub));
        ASSERT_NO_FATAL_FAILURE(WaitForGameSize());
    }

    // The display's screen as it is now, cut to the window: the pointer stays where it is.
    bool ReadWindow(Picture& p) {
        int32_t left = 0, top = 0, w = 0, h = 0;
        Picture screen;
        if (!WindowGeometry(left, top, w, h) || !ReadScreenFile("screen", screen)) return false;
        p.width = w;
        p.height = h;
        p.pixels.assign(static_cast<size_t>(w) * h, 0);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (x + left < screen.width && y + top < screen.height)
                    p.pixels[static_cast<size_t>(y) * w + x] = screen.At(x + left, y + top);
        return true;
    }

    // The hub's view at this size: its right and bottom edges and its middle.
    int32_t ViewRight() const { return gameWidth - kHubColumn; }
    std::pair<int32_t, int32_t> ViewMiddle() const { return {ViewRight() / 2, (kHubTop + gameHeight) / 2}; }
    // How far the side menus and the rail stand below where the 800 x 600 hub has them.
    int32_t MenuDrop() const { return gameHeight >= kTallHub ? kTallHubDrop : 0; }
    // A point of the 800 x 600 hub's column, at this size.
    std::pair<int32_t, int32_t> Column(int32_t x, int32_t y) const {
        return {x + gameWidth - kWidth, y + MenuDrop()};
    }

    std::unique_ptr<OwnDisplay> desktop;
};

} // namespace program_test
