// A save that cannot be written (a full disk, no access) is told to the player in the game's own
// message box; a save that worked shows nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "2DLib/ScreenList.h"
#include "app/MessageBoxScreen.h"
#include "commands/SaveTestSupport.h"
#include "commands/Session.h"
#include "gamescreen/WindowNotices.h"
#include "support/TempDir.h"

namespace {

class SaveNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildSaveWorld();
        g_Session.Reset();
        g_Session.Host(1, false, "", false);
        SetViewNotify(&notices);
        g_pMessageBoxScreen = &box;
        g_FrameState.quitting = true; // the modal box returns at once
    }
    void TearDown() override {
        SetViewNotify(nullptr);
        g_pMessageBoxScreen = nullptr;
        g_FrameState.quitting = false;
        g_Session.Reset();
        g_World.Reset(0);
        g_StatHistory.Clear();
        g_GameSettings.Reset();
    }

    // The save message as the save screen or the clock driver posts it, run by the lockstep.
    void Save(int32_t player, const char* name) {
        box.SetMessage("before", "before", kMessageBoxYesNo);
        g_Session.SendCommand(MakeSaveMessage(player, name));
        g_Session.RunLockstep(0);
        // An automatic save is written beside the game; its notice comes once it has ended.
        g_Session.FinishSaves();
    }

    TempDir dir;
    CWindowNotices notices;
    CMessageBoxScreen box;
};

TEST_F(SaveNoticeTest, AFailedSaveIsToldAndASavedOneIsNot) {
    Save(0, "Keep");
    ASSERT_TRUE(std::filesystem::exists("Save/Ein/Keep.kvd"));
    EXPECT_EQ(box.GetLine1(), "before");

    struct Case {
        int32_t player;
        const char* name;
        const char* blocked; // where the file would go: a folder, so nothing can be written
    };
    const Case cases[] = {
        {0, "Keep", "Save/Ein/Keep.kvd.tmp"},  // the player's own save, the game file
        {0, "Keep", "Save/Ein/Keep.kvs.tmp"},  // and its statistics file
        {-1, "AUTO", "Save/Ein/AUTO.kvd.tmp"}, // the automatic save
    };
    for (const Case& c : cases) {
        std::filesystem::create_directories(c.blocked);
        Save(c.player, c.name);
        EXPECT_EQ(box.GetLine1(), "The game has not been saved!") << c.blocked;
        EXPECT_EQ(box.GetLine2(), "The savegame '" + std::string(c.name) + "' was not written.") << c.blocked;
        EXPECT_EQ(box.GetKind(), kMessageBoxOk);
        std::filesystem::remove(c.blocked);
    }
    // Without a message box (headless) the failure stays a line on the terminal.
    g_pMessageBoxScreen = nullptr;
    std::filesystem::create_directories("Save/Ein/Keep.kvd.tmp");
    Save(0, "Keep");
    EXPECT_EQ(box.GetLine1(), "before");
}

} // namespace
