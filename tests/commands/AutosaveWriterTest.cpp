#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "commands/SaveGame.h"
#include "commands/SaveTestSupport.h"
#include "commands/SaveWriter.h"
#include "commands/Session.h"
#include "support/TempDir.h"
#include "world/ViewNotify.h"

namespace {

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Failed-save notices and the thread each was given on.
class SaveNotices : public CViewNotify {
public:
    void SaveFailed(const char* name) override {
        names.emplace_back(name);
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> names;
    std::vector<std::thread::id> threads;
};

class AutosaveWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Session.Reset();
        BuildSaveWorld();
        SetViewNotify(&notices);
    }
    void TearDown() override {
        g_Session.Reset();
        g_Session.autosaveInBackground = 0;
        SetViewNotify(nullptr);
        g_World.Reset(0);
        g_StatHistory.Clear();
        g_GameSettings.Reset();
    }

    // Runs the automatic save command of the lockstep, as every machine does.
    void Autosave(const char* name) {
        g_Session.SendCommand(MakeSaveMessage(-1, name));
        // A command posted in one step runs in the next.
        g_Session.RunLockstep(1000);
        g_Session.RunLockstep(2000);
    }
    std::vector<uint8_t> Bytes(const char* name, const char* extension) {
        return FileBytes(GetSavePath(g_GameSettings.gameKind, name, extension));
    }

    TempDir dir;
    SaveNotices notices;
    ClockSpeeds speeds{300, 3, 200};
};

// Polling never waits, and it is what hands a failure over while the game runs.
TEST_F(AutosaveWriterTest, PollingHandsOverTheFailureOnceTheWriteHasEnded) {
    SaveSnapshot snapshot;
    ASSERT_TRUE(TakeSaveSnapshot("AUTO", speeds, snapshot));
    snapshot.statPath.clear(); // no file to go to: the write fails
    CSaveWriter writer;
    writer.Write("AUTO", std::move(snapshot));
    std::vector<std::string> failed;
    while (writer.Busy()) {
        writer.Poll(failed);
        std::this_thread::yield();
    }
    writer.Poll(failed);
    EXPECT_EQ(failed, std::vector<std::string>{"AUTO"});
}

// Saves handed over faster than they are written: the last one handed over is the one that
// stands at the end, never an older one written after it.
TEST_F(AutosaveWriterTest, SavesHandedOverWhileOneIsWrittenEndWithTheNewest) {
    CSaveWriter writer;
    for (uint32_t cash : {100u, 200u, 300u, 400u}) {
        g_World.merchants[0].cash = cash;
        SaveSnapshot snapshot;
        ASSERT_TRUE(TakeSaveSnapshot("AUTO", speeds, snapshot));
        writer.Write("AUTO", std::move(snapshot));
    }
    std::vector<std::string> failed;
    writer.Finish(failed);
    EXPECT_TRUE(failed.empty());
    EXPECT_FALSE(writer.Busy());
    g_World.merchants[0].cash = 0;
    ClockSpeeds read;
    ASSERT_TRUE(LoadSaveGame("AUTO", 0, g_GameSettings.gameKind, read));
    EXPECT_EQ(g_World.merchants[0].cash, 400u);
}

} // namespace
