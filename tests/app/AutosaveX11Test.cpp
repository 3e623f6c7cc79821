// The real program in a real window, its options set to save every three minutes: a new game
// started from the main menu and left to run writes its automatic save into the single-player
// folder once three minutes have passed, not before, and the core library loads it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "support/ProgramSaves.h"

namespace {

using namespace program_test;

class AutosaveX11 : public SavingProgramTest {
protected:
    void SetUp() override {
        PrepareGameFolder(Maps::Linked);
        if (IsSkipped()) return;
        // Autosave every three minutes; the walk closes no window.
        PlayWithoutEventVideos("AUTOSAVE=1\n");
    }
    void TearDown() override {
        SavingProgramTest::TearDown();
        ShowLogIfFailed("autosave.log");
    }
};

TEST_F(AutosaveX11, ANewGameWritesItsAutomaticSaveOnceTheIntervalHasPassed) {
#if defined(__SANITIZE_ADDRESS__)
    // Its steps wait in real time for screens the sanitized program builds several times slower.
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    Picture hub;
    ASSERT_NO_FATAL_FAILURE(StartNewGame(hub, "autosave.log"));
    std::filesystem::path found;
    // Two and a half minutes in, nothing yet; within the next minute and a half the file.
    EXPECT_FALSE(WaitForSave("AUTO", found, 150)) << "saved before its time";
    ASSERT_TRUE(WaitForSave("AUTO", found, 90)) << "no automatic save: " << program.Describe();
    EXPECT_NE(found.string().find("Ein"), std::string::npos) << found;
    ASSERT_NO_FATAL_FAILURE(EndProgram());
    SavedGame save;
    ASSERT_EQ(ReadSave("AUTO", save), "");
    EXPECT_GT(save.tick, 0u);
}

} // namespace
