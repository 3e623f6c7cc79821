#pragma once
// The real-window tests that walk into a building of the home town: a click on the building
// opens its side menu, the menu's rows open the building's screen over the view, and every press
// waits for the screen to answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/PreparedWorld.h"
#include "support/ProgramSaves.h"

namespace program_test {

// The side menus' area below the hub's town map (800 x 600).
inline constexpr int32_t kMenuLeft = 544, kMenuTop = 260, kMenuRight = 800, kMenuBottom = 600;
// A line through the left ends of the side menu's row buttons.
inline constexpr int32_t kRowEdgeX = 600;
// A building's screen over the 800 x 600 view, and the cross that closes it.
inline constexpr int32_t kScreenLeft = 47, kScreenTop = 63, kScreenRight = 472, kScreenBottom = 573;
inline constexpr int32_t kCloseX = 457, kCloseY = 557;
// The screens' confirm button ("Take out", "Offer loan", "Deliver donation") and its face.
inline constexpr int32_t kConfirmX = 260, kConfirmY = 545;
inline constexpr int32_t kConfirmLeft = 175, kConfirmTop = 533, kConfirmRight = 343, kConfirmBottom = 557;

// The middles of the side menu's row buttons, top to bottom, from `fromY` on: runs darker than
// the parchment along the line through their left ends.
inline std::vector<int32_t> MenuRows(const Picture& p, int32_t fromY = kMenuTop + 60) {
    std::vector<int32_t> rows;
    auto dark = [&](int32_t y) {
        const uint32_t c = p.At(kRowEdgeX, y);
        return ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) < 3 * 190;
    };
    for (int32_t y = fromY, start = -1; y < kMenuBottom - 4; ++y) {
        if (dark(y) && start < 0) start = y;
        if (!dark(y) && start >= 0) {
            if (y - start >= 12) rows.push_back((start + y) / 2);
            start = -1;
        }
    }
    return rows;
}

// The line height of an interface font of the data set (its glyph cell's height); 0 when the
// font list cannot be read.
inline int32_t FontLineHeight(int32_t font) {
    std::ifstream in(std::string(KORVADINE_DATA_DIR) + "/scripts/fonts.ini");
    const std::string section = "[Font" + std::to_string(font) + "]";
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '[') inside = line.rfind(section, 0) == 0;
        int32_t width = 0, height = 0;
        if (inside && std::sscanf(line.c_str(), "Params=%d %d", &width, &height) == 2) return height;
    }
    return 0;
}

class BuildingWalkTest : public SavingProgramTest {
protected:
    // `log` is the program's log, shown when the test fails; the screen pictures are kept in the
    // folder the environment variable `grabs` names, when it is set.
    BuildingWalkTest(const char* log, const char* grabs) : m_log(log), m_grabs(grabs) {}

    void SetUp() override { PrepareGameFolder(Maps::OwnFolder); }
    void TearDown() override {
        SavingProgramTest::TearDown();
        ResetCore();
        ShowLogIfFailed(m_log);
        KeepGrabs(m_grabs);
    }
    const char* Log() const { return m_log; }

    // Presses a button and waits for the screen to answer within the rectangle (all of it unless
    // given).
    void Press(int32_t x, int32_t y, const char* what, int32_t x0 = 0, int32_t y0 = 0, int32_t x1 = kWidth,
               int32_t y1 = kHeight) {
        Picture before, after;
        ASSERT_TRUE(Grab(before));
        ASSERT_TRUE(ClickUntil(
            x, y, after, [&](const Picture& p) { return p.PercentDifferentIn(before, x0, y0, x1, y1) > 1; }))
            << "nothing answered a click on " << what << " at " << x << "," << y;
    }

    // Clicks the building and waits for its side menu to replace what the column showed.
    void OpenMenu(const std::pair<int32_t, int32_t>& at, const char* what) {
        Picture before, open;
        ASSERT_TRUE(Grab(before));
        ASSERT_TRUE(ClickUntil(at.first, at.second, open,
                               [&](const Picture& p) {
                                   return p.PercentDifferentIn(before, kMenuLeft, kMenuTop, kMenuRight,
                                                               kMenuBottom) > 20;
                               }))
            << "no side menu opened on a click on the " << what << " at " << at.first << "," << at.second;
    }

    // Loads the newest save from the main menu, stops the game's clock, so that nobody comes or
    // goes while the walk looks, and opens the side menu of the building at `at`; `rows` are the
    // middles of the menu's rows.
    void LoadPausedIntoMenu(const std::pair<int32_t, int32_t>& at, const char* what,
                            std::vector<int32_t>& rows) {
        Picture loaded, menu;
        ASSERT_NO_FATAL_FAILURE(LoadFirstSave(m_log, loaded));
        Pause(1000);
        Key("Pause");
        Pause(1000);
        ASSERT_NO_FATAL_FAILURE(OpenMenu(at, what));
        ASSERT_TRUE(Grab(menu));
        rows = MenuRows(menu, kMenuTop + 20);
    }

    // Turns the mouse wheel `notches` times towards the end over the point, until the screen
    // changes within the rectangle; false when it never does.
    bool WheelDownUntilChanged(int32_t x, int32_t y, int32_t notches, int32_t x0, int32_t y0, int32_t x1,
                               int32_t y1) {
        Picture before, after;
        if (!Grab(before)) return false;
        for (int32_t attempt = 0; attempt < 4 && !program.Poll(); ++attempt) {
            MoveTo(x - 2, y);
            Pause(150);
            MoveTo(x, y);
            Pause(300);
            for (int32_t i = 0; i < notches; ++i)
                Xdo("click 5 sleep 0.15");
            for (int32_t look = 0; look < 6; ++look) {
                Pause(750);
                if (!Grab(after)) return false;
                if (after.PercentDifferentIn(before, x0, y0, x1, y1) > 1) return true;
            }
        }
        return false;
    }

private:
    const char* m_log;
    const char* m_grabs;
};

} // namespace program_test
