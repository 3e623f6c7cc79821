#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Path.h"
#include "commands/SaveGame.h"
#include "commands/SaveTestSupport.h"
#include "commands/SaveWriter.h"
#include "commands/Session.h"
#include "commands/StatHistory.h"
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
        BuildSaveWorld();
        g_Session.Reset();
        // Commands run only in a session: the game is played on this machine alone.
        g_Session.Host(1, false, "", false);
        SetViewNotify(&notices);
    }
    void TearDown() override {
        g_Session.Reset();
        g_Session.autosaveInBackground = 1;
        SetViewNotify(nullptr);
        g_World.Reset(0);
        g_StatHistory.Clear();
        g_GameSettings.Reset();
    }

    // Runs the automatic save command of the lockstep, as every machine does; in a game played
    // alone it runs in the step it was posted before.
    void Autosave(const char* name) {
        g_Session.SendCommand(MakeSaveMessage(-1, name));
        g_Session.RunLockstep(1000);
    }
    // A save file as it stands on the disk.
    static std::string File(const char* name, const char* extension) {
        return plat::NativePath(GetSavePath(g_GameSettings.gameKind, name, extension));
    }
    std::vector<uint8_t> Bytes(const char* name, const char* extension) {
        return FileBytes(File(name, extension));
    }
    // Steps the lockstep, as the frames do, until the worker's save has been collected.
    void StepUntilWritten() {
        for (uint32_t now = 3000; g_Session.SavesPending(); now += 20) {
            g_Session.RunLockstep(now);
            std::this_thread::yield();
        }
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

// The files an automatic save writes on the worker are those the step wrote itself, and they
// hold the game as it stood when the save ran, however it went on while they were written.
TEST_F(AutosaveWriterTest, AnAutosaveWrittenBesideTheGameHoldsTheBytesOfOneWrittenInTheStep) {
    g_Session.autosaveInBackground = 0;
    Autosave("AUTO");
    ASSERT_FALSE(g_Session.SavesPending());
    const std::vector<uint8_t> game = Bytes("AUTO", ".kvd");
    const std::vector<uint8_t> stats = Bytes("AUTO", ".kvs");
    ASSERT_FALSE(game.empty());
    ASSERT_FALSE(stats.empty());
    std::filesystem::remove(File("AUTO", ".kvd"));
    std::filesystem::remove(File("AUTO", ".kvs"));

    g_Session.autosaveInBackground = 1;
    const int32_t cash = g_World.merchants[0].cash;
    Autosave("AUTO");
    // The game goes on before the worker is done.
    g_World.merchants[0].cash = cash + 777;
    g_Session.FinishSaves();
    EXPECT_EQ(Bytes("AUTO", ".kvd"), game);
    EXPECT_EQ(Bytes("AUTO", ".kvs"), stats);
    EXPECT_TRUE(notices.names.empty());
}

// An automatic save goes into the buffer the one before it used (and the first into one made
// ready when the game began running): it holds its own game's bytes only, nothing of the last.
TEST_F(AutosaveWriterTest, AnAutosaveIntoTheBufferOfTheOneBeforeHoldsOnlyItsOwnGame) {
    g_Session.MarkRunning(0);
    Autosave("AUTO");
    g_Session.FinishSaves();
    ASSERT_FALSE(Bytes("AUTO", ".kvd").empty());
    g_World.merchants[0].cash += 777;
    // A day more of statistics: the history's copy is made again over the one before.
    g_StatHistory.DailyUpdate();

    g_Session.autosaveInBackground = 0;
    Autosave("AUTO");
    const std::vector<uint8_t> game = Bytes("AUTO", ".kvd");
    const std::vector<uint8_t> stats = Bytes("AUTO", ".kvs");
    std::filesystem::remove(File("AUTO", ".kvd"));
    std::filesystem::remove(File("AUTO", ".kvs"));

    g_Session.autosaveInBackground = 1;
    Autosave("AUTO");
    g_Session.FinishSaves();
    EXPECT_EQ(Bytes("AUTO", ".kvd"), game);
    EXPECT_EQ(Bytes("AUTO", ".kvs"), stats);
    EXPECT_TRUE(notices.names.empty());
}

// A failed automatic save is told on the game's thread, by the step that finds it ended, and
// the save written before it stays whole.
TEST_F(AutosaveWriterTest, AFailedAutosaveOnTheWorkerIsToldInTheStepAndKeepsTheSaveBefore) {
    Autosave("AUTO");
    g_Session.FinishSaves();
    const std::vector<uint8_t> before = Bytes("AUTO", ".kvd");
    ASSERT_FALSE(before.empty());
    // A folder where the game file's temporary copy would go: nothing can be written.
    std::filesystem::create_directories(File("AUTO", ".kvd") + ".tmp");
    g_World.merchants[0].cash += 500;
    Autosave("AUTO");
    StepUntilWritten();
    ASSERT_EQ(notices.names, std::vector<std::string>{"AUTO"});
    EXPECT_EQ(notices.threads[0], std::this_thread::get_id());
    EXPECT_EQ(Bytes("AUTO", ".kvd"), before);
    // Told once only.
    g_Session.RunLockstep(90000);
    g_Session.FinishSaves();
    EXPECT_EQ(notices.names.size(), 1u);
}

// Whatever ends the game waits for the save being written: it is never left half-written, and
// a failure is still told before the game goes.
TEST_F(AutosaveWriterTest, LeavingTheGameFinishesTheAutosaveBeingWritten) {
    struct Case {
        const char* how;
        void (*leave)();
    };
    const Case cases[] = {
        {"a new game or a load clears the game", [] { g_Session.ResetGameState(); }},
        {"the session ends", [] { g_Session.Reset(); }},
        {"the player saves",
         [] {
             g_Session.SendCommand(MakeSaveMessage(0, "Mine"));
             g_Session.RunLockstep(5000);
         }},
    };
    int32_t cash = 4321;
    for (const Case& c : cases) {
        BuildSaveWorld();
        g_Session.Reset();
        g_Session.Host(1, false, "", false);
        ++cash;
        g_World.merchants[0].cash = cash;
        Autosave("AUTO");
        ASSERT_TRUE(g_Session.SavesPending()) << c.how;
        c.leave();
        EXPECT_FALSE(g_Session.SavesPending()) << c.how;
        // Clearing the game may have taken the merchants along.
        if (g_World.merchantCount > 0) g_World.merchants[0].cash = 0;
        ClockSpeeds read;
        ASSERT_TRUE(LoadSaveGame("AUTO", 0, g_GameSettings.gameKind, read)) << c.how;
        EXPECT_EQ(g_World.merchants[0].cash, cash) << c.how;
    }
    EXPECT_TRUE(notices.names.empty());
}

} // namespace
