// The debug window of the real program: started with "/debug" it stands beside the game, lists
// the event queue and forces a fire into the home town, which the saved game then holds.
// Without "/debug" no second window appears.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "commands/GameSettings.h"
#include "commands/SaveGame.h"
#include "commands/StatHistory.h"
#include "debug/DebugCommands.h"
#include "debug/DebugWnd.h"
#include "events/EventQueue.h"
#include "support/ProgramSaves.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace {

namespace fs = std::filesystem;
using namespace program_test;

// Where the debug window is put for the test: clear of the game's centred window.
constexpr int32_t kDebugWindowX = 1370;

// The index of an entry in its popup.
uint32_t EntryIndex(uint32_t popup, uint32_t id) {
    for (uint32_t e = 0; e < g_DebugPopups[popup].count; ++e)
        if (g_DebugPopups[popup].entries[e].id == id) return e;
    return 0;
}

class DebugWindowX11 : public SavingProgramTest {
protected:
    void SetUp() override {
        PrepareGameFolder(Maps::Linked);
    }
    void TearDown() override {
        program.Kill();
        g_World.Reset(0);
        g_EventQueue.Clear();
        g_StatHistory.Clear();
        g_GameSettings.Reset();
        if (HasFailure())
            std::fprintf(stderr, "--- program.log\n%s\n", Capture("cat program.log 2>/dev/null").c_str());
    }

    std::string FindDebugWindow(int32_t seconds) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            std::string found = Capture("xdotool search --all --pid " + std::to_string(program.Pid()) +
                                        " --name '" + kDebugWindowTitle + "' 2>/dev/null");
            // The last window found, as the main window is taken.
            const size_t last = found.find_last_not_of("\n ");
            if (last != std::string::npos) {
                const size_t start = found.find_last_of('\n', last);
                return found.substr(start == std::string::npos ? 0 : start + 1,
                                    last + 1 - (start == std::string::npos ? 0 : start + 1));
            }
            if (Clock::now() >= end) return "";
            Pause(200);
        }
    }

    // Puts the debug window clear of the game's window, finding it again until the move shows:
    // its first paint may give it a new X window.
    bool MoveDebugAside() {
        for (int32_t attempt = 0; attempt < 20; ++attempt) {
            debug = FindDebugWindow(5);
            if (debug.empty()) return false;
            Xdo("windowmove " + debug + " " + std::to_string(kDebugWindowX) + " 0");
            Pause(300);
            if (Capture("xdotool getwindowgeometry " + debug + " 2>/dev/null")
                    .find("Position: " + std::to_string(kDebugWindowX) + ",0") != std::string::npos)
                return true;
        }
        return false;
    }

    // The game's window may cover the debug window once the hub runs: raised first.
    void DebugClick(int32_t x, int32_t y) const {
        Xdo("windowraise " + debug);
        Xdo("mousemove --window " + debug + " " + std::to_string(x) + " " + std::to_string(y));
        Pause(200);
        Xdo("mousedown 1 sleep 0.25 mouseup 1");
        Pause(400);
    }
    void DebugMenu(uint32_t popup, uint32_t id) const {
        const DebugRect title = GetDebugMenuTitleRect(popup);
        DebugClick(title.CentreX(), title.CentreY());
        const DebugRect entry = GetDebugMenuEntryRect(popup, EntryIndex(popup, id));
        DebugClick(entry.left + 20, entry.CentreY());
    }
    // The debug window's own picture (Ctrl+S over it).
    bool GrabDebug(Picture& picture) {
        for (int32_t attempt = 0; attempt < 20; ++attempt) {
            char name[48];
            std::snprintf(name, sizeof name, "grabs/debug%04d.png", debugGrabs);
            Xdo("windowraise " + debug);
            Xdo("mousemove --window " + debug + " 300 600");
            Xdo("windowfocus " + debug);
            Xdo("keydown ctrl keydown s sleep 0.3 keyup s keyup ctrl");
            for (int32_t i = 0; i < 20; ++i) {
                Pause(100);
                if (fs::exists(name)) {
                    Pause(300);
                    if (LoadPicture(name, picture)) {
                        ++debugGrabs;
                        return true;
                    }
                }
            }
        }
        return false;
    }

    std::string debug;
    int32_t debugGrabs = 0;
};

TEST_F(DebugWindowX11, ForcesAFireIntoTheHomeTownsQueue) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    ASSERT_NO_FATAL_FAILURE(Launch("program.log", {"/nointro", "/norescheck", "/DEBUG"}));
    ASSERT_FALSE(FindDebugWindow(30).empty()) << "no debug window: " << program.Describe();
    Pause(1000);
    ASSERT_TRUE(MoveDebugAside()) << "the debug window could not be moved";
    Xdo("windowraise " + window);

    Picture hub;
    ASSERT_NO_FATAL_FAILURE(NewGameFromMenu(hub));
    Pause(2000);
    // The hub may have made the game window larger: the debug window goes back beside it.
    ASSERT_TRUE(MoveDebugAside());

    // "Ereignisse": the game's periodic events are listed as rows of text.
    DebugMenu(2, ID_DEBUG_EVENTS);
    Picture events;
    ASSERT_TRUE(GrabDebug(events)) << "no picture of the debug window " << debug << ": "
                                   << Capture("xdotool getwindowgeometry " + debug + " 2>&1; ls grabs 2>&1");
    int32_t rowsWithText = 0;
    for (int32_t y = kDebugMenuBarHeight + 30; y < kDebugMenuBarHeight + 30 + 17 * 10 && y < events.height;
         ++y) {
        bool dark = false;
        for (int32_t x = 3; x < 400 && x < events.width; ++x)
            if ((events.At(x, y) & 0xFF) < 0x60) dark = true;
        rowsWithText += dark ? 1 : 0;
    }
    EXPECT_GT(rowsWithText, 20) << "the event listing shows no rows";

    // The home town (the only town of a new merchant's choice), then "Feuer".
    DebugMenu(3, ID_DEBUG_TOWN);
    // "OK" of the town choice: the dialog's first button.
    const int32_t rows = 1;
    const int32_t dialogBottom = kDebugMenuBarHeight + 30 + 30 + 18 * rows + 40;
    DebugClick(40 + 8 + 45, dialogBottom - 19);
    DebugMenu(3, ID_DEBUG_FIRE);
    Pause(1500);

    // Saved from the hub: Escape, "Save game", a name, Enter.
    Xdo("windowraise " + window);
    ASSERT_NO_FATAL_FAILURE(SaveAs("Feuer"));
    Pause(500);
    program.Kill();

    g_World.Reset(0);
    g_StatHistory.Clear();
    g_GameSettings.Reset();
    ClockSpeeds speeds;
    ASSERT_TRUE(LoadSaveGame("Feuer", 0, GAMEKIND_SINGLE, speeds));
    uint32_t home = 255;
    for (uint32_t m = kFirstPlayerMerchant; m < g_World.merchantCount; ++m) {
        const uint16_t kind = g_World.merchants[m].aiKind;
        if (kind != 0 && (kind & 0x8000) != 0) {
            home = g_World.merchants[m].homeTown;
            break;
        }
    }
    ASSERT_LT(home, g_World.townCount) << "no player's merchant in the save";
    bool fire = false;
    uint16_t slot = g_EventQueue.GetHead();
    for (uint32_t n = 0; slot < g_EventQueue.GetCapacity() && n < g_EventQueue.GetCapacity(); ++n) {
        const ScheduledEvent& e = *g_EventQueue.GetEvent(slot);
        if (e.type == EREIGNIS_FEUERINDERSTADT && e.U8(18) == home) fire = true;
        slot = e.next;
    }
    EXPECT_TRUE(fire) << "no fire for the home town " << home << " in the saved queue";
}

TEST_F(DebugWindowX11, NoSecondWindowWithoutTheSwitch) {
    ASSERT_NO_FATAL_FAILURE(Launch("program.log"));
    Pause(2000);
    EXPECT_TRUE(FindDebugWindow(1).empty());
}

} // namespace
