// The real program in a real window on the X display: started as a player starts it, driven
// with xdotool, checked through the screen pictures it writes (Ctrl+S) and its exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stb_image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/ProgramProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace program_test;

class ProgramX11 : public ProgramTest {
protected:
    void SetUp() override {
        PrepareGameFolder(Maps::Left);
    }
    void TearDown() override {
        // What the program said helps when a step failed.
        ShowLogIfFailed("program.log");
    }

    static void ExpectShown(const Picture& p, const char* what) {
        EXPECT_EQ(p.width, kWidth) << what;
        EXPECT_EQ(p.height, kHeight) << what;
        // Not a blank or single-coloured screen.
        EXPECT_GT(p.DistinctColours(), 16) << what;
    }
};

TEST_F(ProgramX11, ShowsTheMainMenuAndQuitsFromIt) {
#if defined(__SANITIZE_ADDRESS__)
    // Under the sanitizer the menu often misses the Quit click in real time (two runs in three
    // on an idle machine); the plain build walks it.
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    ASSERT_NO_FATAL_FAILURE(Launch());
    Picture menu;
    ASSERT_TRUE(Grab(menu)) << "no screen picture";
    ExpectShown(menu, "main menu");

    // The menu's last entry ends the program.
    for (int32_t attempt = 0; attempt < 10 && !program.Poll(); ++attempt) {
        ClickAt(60, 424, 250 * (attempt + 1));
        program.WaitExit(3000);
    }
    if (!program.WaitExit(30000)) {
        program.Signal(SIGKILL);
        program.WaitExit(5000);
        FAIL() << "the program did not end after Quit";
    }
    EXPECT_TRUE(program.ExitedWithZero()) << program.Describe();
    EXPECT_TRUE(fs::exists("Q9.CFG"));
}

TEST_F(ProgramX11, NewGameRunsTheHubAndEndsCleanly) {
#if defined(__SANITIZE_ADDRESS__)
    // Its steps wait in real time for screens the sanitized program builds several times slower.
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    ASSERT_NO_FATAL_FAILURE(Launch());
    Picture menu, newGame, hub, later;
    ASSERT_TRUE(Grab(menu)) << "no screen picture";
    ExpectShown(menu, "main menu");

    // "New game" opens the settings page.
    ASSERT_TRUE(
        ClickUntil(240, 251, newGame, [&](const Picture& p) { return p.PercentDifferent(menu) > 30; }))
        << "the new-game screen did not open: " << program.Describe();
    ExpectShown(newGame, "new-game screen");
    // Its Start button enters the game: the hub draws its purse and day clock in the top bar,
    // over the corner of the settings page, and the main menu does not come back.
    const auto inGame = [&](const Picture& p) {
        return p.PercentDifferentIn(newGame, 0, 0, 130, 30) > 50 && p.PercentDifferent(menu) > 30;
    };
    ASSERT_TRUE(ClickUntil(634, 556, hub, inGame)) << "the game did not start: " << program.Describe();

    // The game runs on: the program keeps answering.
    Pause(5000);
    ASSERT_FALSE(program.Poll()) << program.Describe();
    ASSERT_TRUE(Grab(later)) << "the running game stopped answering";
    EXPECT_TRUE(inGame(later));

    // Closing the window in the middle of the game ends the program normally.
    program.Signal(SIGTERM);
    if (!program.WaitExit(60000)) {
        program.Signal(SIGKILL);
        program.WaitExit(5000);
        FAIL() << "the program did not end after the window was closed";
    }
    EXPECT_TRUE(program.ExitedWithZero()) << program.Describe();
}

} // namespace
