// The real program: the save screen offers the newest save's name, and saving under it at once
// asks before the save is overwritten; a "No" leaves the file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ProgramSaves.h"

namespace {

namespace fs = std::filesystem;
using namespace program_test;

class SaveOverwriteX11 : public SavingProgramTest {
protected:
    void SetUp() override { PrepareGameFolder(Maps::Left); }
    void TearDown() override {
        ShowLogIfFailed("save.log");
        KeepGrabs("KORVADINE_KEEP_GRABS");
        SavingProgramTest::TearDown();
    }
};

TEST_F(SaveOverwriteX11, SavingUnderTheOfferedNameAsksFirst) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    ASSERT_NO_FATAL_FAILURE(StartPausedAndSave("save.log", "Anfang"));
    fs::path file;
    ASSERT_TRUE(FindSave("Anfang", file));
    const fs::file_time_type written = fs::last_write_time(file);

    // The options, then their save screen with the newest save's name in its field.
    Picture game, options, saving, asked;
    ASSERT_TRUE(Grab(game));
    ASSERT_TRUE(KeyUntil("Escape", options,
                         [&](const Picture& p) { return p.PercentDifferent(game) > kFrontEndChange; }))
        << program.Describe();
    const auto [saveX, saveY] = InGameFrontEnd(kOptionsSaveX, kOptionsSaveY);
    ASSERT_TRUE(ClickUntil(saveX, saveY, saving,
                           [&](const Picture& p) { return p.PercentDifferent(options) > kSaveScreenChange; }))
        << program.Describe();
    // Enter saves under the offered name: the question comes over the screen's middle.
    ASSERT_TRUE(KeyUntil("Return", asked,
                         [&](const Picture& p) {
                             return p.PercentDifferentIn(saving, 200, 220, 600, 380) > 10;
                         }))
        << "no question before the save was overwritten: " << program.Describe()
        << (fs::last_write_time(file) != written ? " (and the save was overwritten)" : "");
    // "No" (the box's right button) keeps the old save.
    const auto [noX, noY] = InGameFrontEnd(504, 356);
    ClickAt(noX, noY);
    Pause(3000);
    ASSERT_FALSE(program.Poll()) << program.Describe();
    EXPECT_EQ(fs::last_write_time(file), written);
    program.Kill();
}

} // namespace
