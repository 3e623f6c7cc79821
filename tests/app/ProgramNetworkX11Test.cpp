// Two real programs side by side on one display play a network game on 127.0.0.1: the host
// starts from the command line ("/server"), the guest joins by address ("/ip:"), both fill
// their slots in the lobby, the guest declares ready and the host starts. A save the host asks
// for is written by both machines, and their worlds, read back through the core library, are
// the same. A guest killed in the middle leaves the host playing. Two players at one machine
// start a hotseat game from the main menu's "Multiplayer". Saved games of both kinds go on from
// their lobbies, each seat choosing its merchant.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/GameSettings.h"
#include "commands/SaveCompare.h"
#include "commands/SaveGame.h"
#include "commands/StatHistory.h"
#include "commands/TransportTestSupport.h"
#include "support/PreparedWorld.h"
#include "support/ProgramProcess.h"
#include "world/NameLists.h"
#include "world/World.h"

namespace {

namespace fs = std::filesystem;
using namespace program_test;

// The lobby at 800 x 600: the name boxes, "Use", and the start (host) or ready (guest) button.
constexpr int32_t kFirstNameX = 220, kFirstNameY = 406;
constexpr int32_t kFamilyNameX = 220, kFamilyNameY = 431;
constexpr int32_t kUseX = 190, kUseY = 560;
constexpr int32_t kStartX = 646, kStartY = 560;
constexpr int32_t kHomeTownX = 184, kHomeTownY = 507;
// The close arrow of slot i stands at (381, 112 + 28 i), its row's band from y 99 + 28 i.
constexpr int32_t kCloseSlotX = 381, kCloseSlotY = 112, kSlotStep = 28;
constexpr int32_t kSlotRowLeft = 367, kSlotRowTop = 99, kSlotRowRight = 772;
// A Hanseatic town's marker on the chart of home towns of the standard map.
constexpr int32_t kGuestTownX = 484, kGuestTownY = 255; // Visby
// The main menu's "Multiplayer", and on the multiplayer screen "Hotseat" and "Create game".
constexpr int32_t kMenuMultiplayerX = 200, kMenuMultiplayerY = 278;
constexpr int32_t kHotseatX = 146, kHotseatY = 330;
// "Network" stands below "Hotseat": the buttons are 32 pixels high and 6 apart.
constexpr int32_t kNetworkX = kHotseatX, kNetworkY = kHotseatY + 38;
constexpr int32_t kCreateX = 470, kCreateY = 129;
// The new-game screen's Start, which the host passes before his lobby.
constexpr int32_t kNewGameStartX = 634, kNewGameStartY = 556;
// The multiplayer screen's "Load game"; the load screen's newest save and its load button.
constexpr int32_t kLoadX = 470, kLoadY = 205;
constexpr int32_t kFirstSaveX = 520, kFirstSaveY = 144, kLoadButtonX = 660, kLoadButtonY = 541;
// The merchant choice screen: its first row and its OK button.
constexpr int32_t kFirstRowX = 300, kFirstRowY = 186, kChoiceOkX = 686, kChoiceOkY = 566;
// The mark of a player's merchant in a loaded game that nobody has taken over yet.
constexpr uint16_t kAiKindTakenOver = 0x8001;
// The guest's window stands beside the host's.
constexpr int32_t kGuestLeft = 1000;

// The host's lobby: the line above the rows that says what keeps Start grey, in dark ink, and
// the Start button's face.
constexpr int32_t kHintLeft = 367, kHintTop = 58, kHintRight = 772, kHintBottom = 96;
constexpr int32_t kStartFaceLeft = 582, kStartFaceTop = 544, kStartFaceRight = 710, kStartFaceBottom = 576;

// The merchant choice screen's list, and the colour of its chosen row: a choice is open while
// some of its letters show in that colour.
constexpr int32_t kChoiceLeft = 145, kChoiceTop = 180, kChoiceRight = 635, kChoiceBottom = 430;
constexpr uint32_t kChosenRowColour = 0xD34000;

int32_t PixelsNear(const Picture& p, uint32_t colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    auto near = [](uint32_t a, uint32_t b, int32_t shift) {
        const int32_t d = static_cast<int32_t>(a >> shift & 0xFF) - static_cast<int32_t>(b >> shift & 0xFF);
        return d > -24 && d < 24;
    };
    int32_t n = 0;
    for (int32_t y = y0; y < y1 && y < p.height; ++y)
        for (int32_t x = x0; x < x1 && x < p.width; ++x) {
            const uint32_t c = p.At(x, y);
            n += near(c, colour, 16) && near(c, colour, 8) && near(c, colour, 0) ? 1 : 0;
        }
    return n;
}
// The dark ink of the Start hint above the lobby's rows.
int32_t HintInk(const Picture& p) {
    return PixelsNear(p, 0x000000, kHintLeft, kHintTop, kHintRight, kHintBottom);
}
bool ChoiceOpen(const Picture& p) {
    return PixelsNear(p, kChosenRowColour, kChoiceLeft, kChoiceTop, kChoiceRight, kChoiceBottom) > 20;
}

// The test's working folder for a while.
class InFolder {
public:
    explicit InFolder(const fs::path& folder) : m_back(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() {
        std::error_code ec;
        fs::current_path(m_back, ec);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path m_back;
};

class ProgramNetworkX11 : public ProgramTest {
protected:
    void SetUp() override {
        host.folder = fs::absolute("host");
        guest.folder = fs::absolute("guest");
        for (ProgramSeat* m : {&host, &guest}) {
            fs::create_directories(m->folder);
            PrepareGameFolder(Maps::Linked, m->folder);
            if (IsSkipped()) return;
        }
        // Both machines use ports of this test only and search nowhere but on this machine.
        const uint32_t gamePort = FreeUdpPort(), searchPort = FreeUdpPort();
        for (ProgramSeat* m : {&host, &guest}) {
            const fs::path ini = m->folder / "scripts.ini";
            std::ifstream in(kGameDir + "/scripts.ini");
            std::stringstream original;
            original << in.rdbuf();
            std::string text = original.str();
            const size_t at = text.find("[NETWORK]");
            if (at != std::string::npos) {
                const size_t next = text.find("\n[", at + 1);
                text.erase(at, next == std::string::npos ? std::string::npos : next + 1 - at);
            }
            fs::remove(ini);
            std::ofstream out(ini);
            out << text << "\n[NETWORK]\nGamePort=" << gamePort << "\nSearchPort=" << searchPort
                << "\nSearchAddresses=127.255.255.255\n";
        }
    }
    void TearDown() override {
        host.program.Kill();
        guest.program.Kill();
        g_World.Reset(0);
        g_StatHistory.Clear();
        g_GameSettings.Reset();
        // With NETWORK_SHOTS set, the machines' screen pictures are kept there.
        if (const char* keep = std::getenv("NETWORK_SHOTS"))
            for (ProgramSeat* m : {&host, &guest}) {
                std::error_code ec;
                fs::copy(m->folder / "grabs", fs::path(keep) / m->folder.filename(),
                         fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
            }
        if (HasFailure())
            for (ProgramSeat* m : {&host, &guest})
                std::fprintf(stderr, "--- %s\n%s\n", m->folder.c_str(),
                             Capture("cat " + (m->folder / "program.log").string() + " 2>/dev/null").c_str());
    }

    // The helpers drive the machine they are given.
    void Start(ProgramSeat& m, const std::vector<std::string>& args, int32_t left) {
        seat = &m;
        std::vector<std::string> all = {"/nointro", "/norescheck"};
        all.insert(all.end(), args.begin(), args.end());
        ASSERT_NO_FATAL_FAILURE(Launch("program.log", all));
        if (left) {
            Xdo("windowmove " + m.window + " " + std::to_string(left) + " 0");
            Pause(500);
        }
    }
    void Click(ProgramSeat& m, int32_t x, int32_t y) {
        seat = &m;
        ClickAt(x, y);
    }
    void Type(ProgramSeat& m, int32_t x, int32_t y, const std::string& text) {
        Click(m, x, y);
        Pause(500);
        Xdo("windowfocus " + m.window);
        for (int32_t i = 0; i < 20; ++i)
            Xdo("key BackSpace");
        Xdo("type --delay 120 '" + text + "'");
        Pause(300);
    }
    void Press(ProgramSeat& m, const std::string& key) {
        seat = &m;
        Key(key);
    }
    bool Shot(ProgramSeat& m, Picture& picture) {
        seat = &m;
        return Grab(picture);
    }
    template <typename Changed>
    bool ClickUntil(ProgramSeat& m, int32_t x, int32_t y, Picture& after, Changed changed) {
        seat = &m;
        return ProgramTest::ClickUntil(x, y, after, changed);
    }
    template <typename Done> bool WaitUntil(ProgramSeat& m, Picture& now, Done done, int32_t seconds) {
        seat = &m;
        return WaitForScreen(now, done, seconds);
    }
    // The world a machine saved, record by record, read in its own folder.
    static bool ReadWorld(const fs::path& folder, const std::string& name, GameParts& parts, uint8_t& kind) {
        const fs::path previous = fs::current_path();
        fs::current_path(folder);
        bool ok = false;
        for (uint8_t k : {GAMEKIND_NETWORK_B, GAMEKIND_NETWORK_A}) {
            g_World.Reset(0);
            g_StatHistory.Clear();
            g_GameSettings.Reset();
            ClockSpeeds speeds{};
            if (LoadSaveGame(name.c_str(), 0, k, speeds)) {
                kind = k;
                parts = Parts();
                ok = true;
                break;
            }
        }
        fs::current_path(previous);
        return ok;
    }

    // Types a player's names into the lobby shown as `before` and chooses Visby on the chart of
    // home towns; `named` is the lobby afterwards.
    void EnterDetails(ProgramSeat& m, const Picture& before, Picture& named) {
        Type(m, kFirstNameX, kFirstNameY, "Anna");
        Type(m, kFamilyNameX, kFamilyNameY, "Kruse");
        Picture typed, chart;
        ASSERT_TRUE(Shot(m, typed));
        EXPECT_GT(typed.PercentDifferentIn(before, 110, 390, 330, 450), 0) << "the names were not typed";
        ASSERT_TRUE(ClickUntil(m, kHomeTownX, kHomeTownY, chart,
                               [&](const Picture& p) { return p.PercentDifferent(typed) > 30; }))
            << "the chart of home towns did not open: " << m.program.Describe();
        ASSERT_TRUE(ClickUntil(m, kGuestTownX, kGuestTownY, named,
                               [&](const Picture& p) { return p.PercentDifferent(chart) > 30; }))
            << "no home town was chosen: " << m.program.Describe();
    }

    // The host from the command line: the new game's settings, then his lobby, his row filled
    // with the command line's name.
    void OpenHostLobby() {
        ASSERT_NO_FATAL_FAILURE(Start(host, {"/server", "/name:Hans Berg", "/players:2"}, 0));
        Picture settings, lobby;
        ASSERT_TRUE(Shot(host, settings)) << "no picture of the host";
        ASSERT_TRUE(ClickUntil(host, kNewGameStartX, kNewGameStartY, lobby,
                               [&](const Picture& p) { return p.PercentDifferent(settings) > 20; }))
            << "the host lobby did not open: " << host.program.Describe();
        Pause(1000);
        Click(host, kUseX, kUseY);
        Pause(1500);
    }
    // A machine has left its lobby for the game: the hub's top bar stands over the corner.
    static auto InGame(const Picture& before) {
        return [&before](const Picture& p) { return p.PercentDifferentIn(before, 0, 0, 130, 30) > 50; };
    }

    // The host closes the lobby's slots from `first` on, each until its row says so.
    void CloseSlotsFrom(int32_t first) {
        for (int32_t i = first; i < 8; ++i) {
            Picture before, closed;
            ASSERT_TRUE(Shot(host, before));
            const int32_t top = kSlotRowTop + kSlotStep * i;
            ASSERT_TRUE(ClickUntil(host, kCloseSlotX, kCloseSlotY + kSlotStep * i, closed,
                                   [&](const Picture& p) {
                                       return p.PercentDifferentIn(before, kSlotRowLeft, top, kSlotRowRight,
                                                                   top + kSlotStep) > 1;
                                   }))
                << "slot " << i << " did not close: " << host.program.Describe();
        }
    }

    bool SaveOnHost(const std::string& name, fs::path& found) {
        seat = &host;
        return SaveThroughOptions(name, found);
    }
    bool FindSave(ProgramSeat& m, const std::string& name, fs::path& found) {
        seat = &m;
        return ProgramTest::FindSave(name, found);
    }

    // From the main menu to a running hotseat game of two: the first seat takes the new-game
    // settings' player, the second is Anna Kruse of Visby. `game` is the first picture of it.
    // A hotseat game of two started, its first turn saved as `name`, the program ended.
    void PlayHotseatAndSave(const char* name, fs::path& save) {
        Picture game;
        ASSERT_NO_FATAL_FAILURE(StartHotseatGame(game));
        Pause(5000);
        // The first player's turn opens with its parchment; Escape closes it.
        Press(host, "Escape");
        Pause(1500);
        ASSERT_TRUE(SaveOnHost(name, save)) << "no save was written";
        host.program.Signal(SIGTERM);
        host.program.WaitExit(60000);
    }
    // The host's hotseat save read into this process's world.
    bool LoadHotseatSave(const char* name) const {
        const fs::path previous = fs::current_path();
        fs::current_path(host.folder);
        g_World.Reset(0);
        g_GameSettings.Reset();
        ClockSpeeds speeds{};
        const bool loaded = LoadSaveGame(name, 0, GAMEKIND_HOTSEAT, speeds);
        fs::current_path(previous);
        return loaded;
    }

    // On the host: a list's row, then the button that takes it, until the screen is no longer
    // `before`.
    bool TakeRow(int32_t rowX, int32_t rowY, int32_t buttonX, int32_t buttonY, const Picture& before,
                 Picture& after) {
        Click(host, rowX, rowY);
        Pause(1000);
        return ClickUntil(host, buttonX, buttonY, after,
                          [&](const Picture& p) { return p.PercentDifferent(before) > 5; });
    }

    // From the main menu to the multiplayer screen with the connection button at (x, y) chosen
    // (`chosen`): its games are offered.
    void ChooseConnection(int32_t x, int32_t y, Picture& chosen) {
        ASSERT_NO_FATAL_FAILURE(Start(host, {}, 0));
        Picture menu, lobbyChoice;
        ASSERT_TRUE(Shot(host, menu)) << "no picture";
        ASSERT_TRUE(ClickUntil(host, kMenuMultiplayerX, kMenuMultiplayerY, lobbyChoice,
                               [&](const Picture& p) { return p.PercentDifferent(menu) > 30; }))
            << "the multiplayer screen did not open: " << host.program.Describe();
        ASSERT_TRUE(ClickUntil(
            host, x, y, chosen,
            [&](const Picture& p) { return p.PercentDifferentIn(lobbyChoice, 406, 113, 534, 145) > 10; }))
            << "the connection at " << x << "," << y
            << " did not offer its games: " << host.program.Describe();
    }
    void ChooseHotseat(Picture& hotseat) { ChooseConnection(kHotseatX, kHotseatY, hotseat); }

    // "Load game" on the choice page shown as `chosen`, then the newest save of the multiplayer
    // folder: `next` is the screen that follows the load screen.
    void LoadNewestMultiplayerSave(const Picture& chosen, Picture& next) {
        Picture saves;
        // The list of saves stands where the choice page has its action buttons and empty parchment.
        ASSERT_TRUE(ClickUntil(
            host, kLoadX, kLoadY, saves,
            [&](const Picture& p) { return p.PercentDifferentIn(chosen, 420, 130, 728, 510) > 5; }))
            << "\"Load game\" showed no saves: " << host.program.Describe();
        ASSERT_TRUE(TakeRow(kFirstSaveX, kFirstSaveY, kLoadButtonX, kLoadButtonY, saves, next))
            << "the saved game did not load: " << host.program.Describe();
    }

    void StartHotseatGame(Picture& game) {
        Picture hotseat, settings, lobby, chosen, named;
        ASSERT_NO_FATAL_FAILURE(ChooseHotseat(hotseat));
        ASSERT_TRUE(ClickUntil(host, kCreateX, kCreateY, settings,
                               [&](const Picture& p) { return p.PercentDifferent(hotseat) > 10; }))
            << "the new game's settings did not open: " << host.program.Describe();
        ASSERT_TRUE(ClickUntil(host, kNewGameStartX, kNewGameStartY, lobby,
                               [&](const Picture& p) { return p.PercentDifferent(settings) > 10; }))
            << "the hotseat lobby did not open: " << host.program.Describe();
        Pause(1000);
        // The first seat takes the settings' player; the second is chosen, named and placed.
        Click(host, kUseX, kUseY);
        Pause(1500);
        ASSERT_TRUE(
            ClickUntil(host, kCloseSlotX, kCloseSlotY + kSlotStep, chosen,
                       [&](const Picture& p) { return p.PercentDifferentIn(lobby, 120, 395, 320, 445) > 1; }))
            << "the second seat was not chosen: " << host.program.Describe();
        ASSERT_NO_FATAL_FAILURE(EnterDetails(host, chosen, named));
        Picture filled;
        ASSERT_TRUE(
            ClickUntil(host, kUseX, kUseY, filled,
                       [&](const Picture& p) { return p.PercentDifferentIn(named, 395, 128, 770, 152) > 3; }))
            << "the second seat was not filled: " << host.program.Describe();
        ASSERT_TRUE(
            ClickUntil(host, kStartX, kStartY, game,
                       [&](const Picture& p) { return p.PercentDifferentIn(filled, 0, 0, 130, 30) > 50; }))
            << "the hotseat game did not start: " << host.program.Describe();
    }

    ProgramSeat host, guest;
};

TEST_F(ProgramNetworkX11, HostAndGuestMeetInTheLobbyPlayTheSameWorldAndTheHostOutlivesTheGuest) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    ASSERT_NO_FATAL_FAILURE(OpenHostLobby());
    // Two players: the host closes the slots from the third on.
    ASSERT_NO_FATAL_FAILURE(CloseSlotsFrom(2));

    // The guest joins by address and lands in his lobby once the host's world has arrived.
    ASSERT_NO_FATAL_FAILURE(Start(guest, {"/ip:127.0.0.1"}, kGuestLeft));
    Picture first, joined;
    ASSERT_TRUE(Shot(guest, first)) << "no picture of the guest";
    Pause(5000);
    ASSERT_FALSE(guest.program.Poll()) << guest.program.Describe();
    ASSERT_TRUE(Shot(guest, joined));
    Picture named, ready;
    ASSERT_NO_FATAL_FAILURE(EnterDetails(guest, joined, named));
    ASSERT_TRUE(
        ClickUntil(guest, kUseX, kUseY, ready,
                   [&](const Picture& p) { return p.PercentDifferentIn(named, 582, 544, 710, 576) > 10; }))
        << "the guest's slot did not fill and \"Ready\" stayed grey: " << guest.program.Describe();
    Pause(1000);
    Click(guest, kStartX, kStartY);
    Pause(3000);

    // The host starts; both machines leave their lobbies for the game.
    Picture hostLobby, hostGame, guestGame;
    ASSERT_TRUE(Shot(host, hostLobby));
    ASSERT_TRUE(ClickUntil(host, kStartX, kStartY, hostGame, InGame(hostLobby)))
        << "the host's game did not start: " << host.program.Describe();
    Picture guestLobby = ready;
    ASSERT_TRUE(WaitUntil(guest, guestGame, InGame(guestLobby), 60))
        << "the guest's game did not start: " << guest.program.Describe();

    // Days later the host saves: both machines write the save at the same point of the game.
    Pause(15000);
    ASSERT_FALSE(host.program.Poll()) << host.program.Describe();
    ASSERT_FALSE(guest.program.Poll()) << guest.program.Describe();
    fs::path hostSave, guestSave, aloneSave;
    ASSERT_TRUE(SaveOnHost("Netz", hostSave)) << "the host wrote no save";
    for (int32_t s = 0; s < 40 && !FindSave(guest, "Netz", guestSave); ++s)
        Pause(500);
    ASSERT_TRUE(FindSave(guest, "Netz", guestSave)) << "the guest wrote no save";

    // The guest's program dies; the host plays on and saves alone, later in the game.
    Pause(2000);
    guest.program.Kill();
    Pause(15000);
    ASSERT_FALSE(host.program.Poll()) << "the host ended with the guest: " << host.program.Describe();
    ASSERT_TRUE(SaveOnHost("Allein", aloneSave)) << "the host stopped answering";
    host.program.Signal(SIGTERM);
    host.program.WaitExit(60000);

    GameParts alone;
    uint8_t aloneKind = GAMEKIND_NONE;
    ASSERT_TRUE(ReadWorld(host.folder, "Allein", alone, aloneKind)) << aloneSave;
    const uint32_t aloneTick = g_World.tick;
    GameParts hostWorld, guestWorld;
    uint8_t hostKind = GAMEKIND_NONE, guestKind = GAMEKIND_NONE;
    ASSERT_TRUE(ReadWorld(host.folder, "Netz", hostWorld, hostKind)) << hostSave;
    ASSERT_TRUE(ReadWorld(guest.folder, "Netz", guestWorld, guestKind)) << guestSave;
    EXPECT_EQ(hostKind, guestKind);
    EXPECT_GT(aloneTick, g_World.tick) << "the host's game stood still after the guest had gone";
    // A loaded game hands the players' merchants to the computer until someone takes them.
    uint32_t humans = 0;
    for (uint32_t m = 0; m < g_World.merchantCount; ++m)
        humans += g_World.merchants[m].aiKind == 0 || g_World.merchants[m].aiKind == kAiKindTakenOver;
    EXPECT_EQ(humans, 2u) << "both players have their merchants";
    ASSERT_EQ(hostWorld.world.size(), guestWorld.world.size());
    EXPECT_TRUE(hostWorld.world == guestWorld.world)
        << "the machines saved different worlds: " << DescribeDifference(hostWorld, guestWorld);
}

// The host's Start in his lobby, two programs on 127.0.0.1: grey, with a line above the rows
// saying why, while a row is open or a joined player is not ready, and a press on it does
// nothing; once the guest is ready and the host has closed the free rows it turns bright, the
// line goes, and Start takes both machines into the game.
TEST_F(ProgramNetworkX11, TheHostsStartWaitsForTheClosedRowsAndTheReadyGuestAndSaysWhy) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    ASSERT_NO_FATAL_FAILURE(OpenHostLobby());
    // Start pressed while grey: the lobby stays.
    const auto pressedInVain = [&](const char* when) {
        Picture before, after;
        ASSERT_TRUE(Shot(host, before));
        Click(host, kStartX, kStartY);
        Pause(3000);
        ASSERT_TRUE(Shot(host, after));
        EXPECT_FALSE(InGame(before)(after)) << "a grey Start started the game " << when;
        EXPECT_GT(HintInk(after), 40) << "no hint on the host's lobby " << when;
    };
    ASSERT_NO_FATAL_FAILURE(pressedInVain("with the free rows open"));

    // The guest joins by address; his row is filled but not ready: the hint names him too.
    Picture alone;
    ASSERT_TRUE(Shot(host, alone));
    ASSERT_NO_FATAL_FAILURE(Start(guest, {"/ip:127.0.0.1"}, kGuestLeft));
    Pause(5000);
    ASSERT_FALSE(guest.program.Poll()) << guest.program.Describe();
    Picture joined, named, filled;
    ASSERT_TRUE(Shot(guest, joined));
    ASSERT_NO_FATAL_FAILURE(EnterDetails(guest, joined, named));
    ASSERT_TRUE(
        ClickUntil(guest, kUseX, kUseY, filled,
                   [&](const Picture& p) { return p.PercentDifferentIn(named, 582, 544, 710, 576) > 10; }))
        << "the guest's slot did not fill and \"Ready\" stayed grey: " << guest.program.Describe();
    Picture waiting;
    ASSERT_TRUE(WaitUntil(
        host, waiting,
        [&](const Picture& p) {
            return p.PercentDifferentIn(alone, kHintLeft, kHintTop, kHintRight, kHintBottom) > 1;
        },
        30))
        << "the host's hint did not name the guest's row: " << host.program.Describe();
    ASSERT_NO_FATAL_FAILURE(pressedInVain("with the guest not ready"));

    // The guest is ready: the hint keeps only the free rows.
    Pause(1000);
    Click(guest, kStartX, kStartY);
    Picture ready;
    ASSERT_TRUE(WaitUntil(
        host, ready,
        [&](const Picture& p) {
            return p.PercentDifferentIn(waiting, kHintLeft, kHintTop, kHintRight, kHintBottom) > 1;
        },
        30))
        << "the host's hint did not follow the guest's \"Ready\": " << host.program.Describe();
    ASSERT_NO_FATAL_FAILURE(pressedInVain("with the free rows open and everyone ready"));

    // The host closes the free rows: Start turns bright and the hint goes.
    Picture grey;
    ASSERT_TRUE(Shot(host, grey));
    ASSERT_NO_FATAL_FAILURE(CloseSlotsFrom(2));
    Picture bright;
    ASSERT_TRUE(Shot(host, bright));
    EXPECT_GT(
        bright.PercentDifferentIn(grey, kStartFaceLeft, kStartFaceTop, kStartFaceRight, kStartFaceBottom), 10)
        << "Start did not change from grey";
    EXPECT_LT(HintInk(bright), HintInk(grey) / 4) << "the hint stayed with Start open";

    // Start takes both into the game.
    Picture hostGame, guestGame;
    ASSERT_TRUE(ClickUntil(host, kStartX, kStartY, hostGame, InGame(bright)))
        << "the host's game did not start: " << host.program.Describe();
    ASSERT_TRUE(WaitUntil(guest, guestGame, InGame(filled), 60))
        << "the guest's game did not start: " << guest.program.Describe();
}

TEST_F(ProgramNetworkX11, TwoPlayersAtOneMachineStartAHotseatGameFromItsLobby) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    fs::path save;
    ASSERT_NO_FATAL_FAILURE(PlayHotseatAndSave("Tisch", save));
    ASSERT_TRUE(LoadHotseatSave("Tisch")) << save;
    EXPECT_EQ(g_GameSettings.gameKind, GAMEKIND_HOTSEAT);
    uint32_t humans = 0;
    for (uint32_t m = 0; m < g_World.merchantCount; ++m)
        humans += g_World.merchants[m].aiKind == 0 || g_World.merchants[m].aiKind == kAiKindTakenOver;
    EXPECT_EQ(humans, 2u) << "both seats have their merchants";
}

// A saved hotseat game goes on from the multiplayer screen's "Load game": its players take the
// seats, and the first seat's "Trader list" lets him choose another merchant of the saved world,
// whom he then plays.
TEST_F(ProgramNetworkX11, ALoadedHotseatGameLetsASeatChooseItsMerchant) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    fs::path save;
    ASSERT_NO_FATAL_FAILURE(PlayHotseatAndSave("Tisch", save));
    // The first merchant a player may choose in the saved world (the first that is not a town's
    // own trader, AI kind bit 2), and who plays him there.
    uint32_t firstChoice = 0xFFFF;
    const auto readKind = [&](const char* name, uint16_t& kind) {
        const bool loaded = LoadHotseatSave(name);
        if (loaded && firstChoice == 0xFFFF)
            for (uint32_t m = 0; m < g_World.merchantCount && firstChoice == 0xFFFF; ++m)
                if ((g_World.merchants[m].aiKind & 4) == 0) firstChoice = m;
        if (loaded && firstChoice < g_World.merchantCount) kind = g_World.merchants[firstChoice].aiKind;
        return loaded;
    };
    uint16_t before = 0xFFFF;
    ASSERT_TRUE(readKind("Tisch", before)) << save;
    ASSERT_NE(before, kAiKindTakenOver) << "the first merchant to choose was a player's already";

    // Started again: Multiplayer, Hotseat, Load game, the save, and the lobby with its seats.
    Picture hotseat, lobby, merchants, chosen, resumed;
    ASSERT_NO_FATAL_FAILURE(ChooseHotseat(hotseat));
    ASSERT_NO_FATAL_FAILURE(LoadNewestMultiplayerSave(hotseat, lobby));
    Pause(1500);
    ASSERT_TRUE(Shot(host, lobby));

    // "Trader list": the merchants of the saved world; the first row is chosen.
    ASSERT_TRUE(ClickUntil(host, kUseX, kUseY, merchants,
                           [&](const Picture& p) { return p.PercentDifferent(lobby) > 5; }))
        << "\"Trader list\" opened no merchant choice: " << host.program.Describe();
    ASSERT_TRUE(TakeRow(kFirstRowX, kFirstRowY, kChoiceOkX, kChoiceOkY, merchants, chosen))
        << "the merchant choice did not close: " << host.program.Describe();
    Pause(1000);
    ASSERT_TRUE(Shot(host, chosen));
    EXPECT_GT(chosen.PercentDifferentIn(lobby, 395, 100, 770, 128), 1)
        << "the first seat's row kept its merchant";
    ASSERT_TRUE(
        ClickUntil(host, kStartX, kStartY, resumed,
                   [&](const Picture& p) { return p.PercentDifferentIn(chosen, 0, 0, 130, 30) > 50; }))
        << "the saved hotseat game did not go on: " << host.program.Describe();
    Pause(5000);
    Press(host, "Escape");
    Pause(1500);
    ASSERT_TRUE(SaveOnHost("Weiter", save)) << "no save of the game gone on";
    host.program.Signal(SIGTERM);
    host.program.WaitExit(60000);
    uint16_t after = 0xFFFF;
    ASSERT_TRUE(readKind("Weiter", after)) << save;
    EXPECT_EQ(after, kAiKindTakenOver) << "the chosen merchant is not a player's";
}

// Each player's turn of a hotseat game is his own: the turn of the first seat and then, after
// the next-player button, the second's show different places in the top bar, and a save made
// in each turn names that turn's player's home town.
TEST_F(ProgramNetworkX11, EachHotseatTurnShowsItsOwnPlayersTown) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    Picture game;
    ASSERT_NO_FATAL_FAILURE(StartHotseatGame(game));
    // Both seats' turns come on the first day; the first opens with its parchment.
    Pause(5000);
    Picture first, second;
    ASSERT_TRUE(Shot(host, first));
    Press(host, "Escape"); // the turn's parchment
    Pause(1500);
    fs::path save;
    ASSERT_TRUE(SaveOnHost("ZugEins", save)) << "no save in the first turn";
    // The next-player button stands where fast forward stands in other games.
    constexpr int32_t kNextPlayerX = 612, kNextPlayerY = 228;
    // The top bar's caption "<first> <family> in <town>" between the population and the ships.
    constexpr int32_t kCaptionX0 = 120, kCaptionX1 = 420, kCaptionY1 = 28;
    ASSERT_TRUE(ClickUntil(host, kNextPlayerX, kNextPlayerY, second,
                           [&](const Picture& p) {
                               return p.PercentDifferentIn(first, kCaptionX0, 0, kCaptionX1, kCaptionY1) > 1;
                           }))
        << "the second player's turn did not name another player and town: " << host.program.Describe();
    Pause(1000);
    Press(host, "Escape"); // the second turn's parchment
    Pause(1500);
    ASSERT_TRUE(SaveOnHost("ZugZwei", save)) << "no save in the second turn";
    host.program.Signal(SIGTERM);
    host.program.WaitExit(60000);

    const fs::path previous = fs::current_path();
    fs::current_path(host.folder);
    GameSettings one, two;
    const bool read = ReadSaveGameHeader("ZugEins", one, GAMEKIND_HOTSEAT) &&
                      ReadSaveGameHeader("ZugZwei", two, GAMEKIND_HOTSEAT);
    fs::current_path(previous);
    ASSERT_TRUE(read);
    const std::string town1(one.homeTownName, strnlen(one.homeTownName, sizeof one.homeTownName));
    const std::string town2(two.homeTownName, strnlen(two.homeTownName, sizeof two.homeTownName));
    EXPECT_NE(town1, town2) << "both turns were played as the merchant of " << town1;
    EXPECT_TRUE(town1 == "Visby" || town2 == "Visby") << town1 << " / " << town2;
}

// A network game of two seats, prepared through the core library and saved in the multiplayer
// folder, goes on from the multiplayer screen's "Network" and "Load game": the host takes the
// merchant the choice offers him and waits in his lobby; a guest who joins by address chooses
// one of the saved world's merchants, and the "Trader list" of his lobby opens the choice again
// on the saved merchants, where he takes a computer trader instead. The game then runs with the
// guest as that trader: the host's save marks him as a player's merchant.
TEST_F(ProgramNetworkX11, ALoadedNetworkGamesTraderListLetsTheGuestChooseAnotherMerchant) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    {
        InFolder in(host.folder);
        PreparedWorld world;
        ASSERT_NO_FATAL_FAILURE(world.Start(1, 2));
        ASSERT_NO_FATAL_FAILURE(world.Save("Zweier", GAMEKIND_NETWORK_A));
    }
    // Who played whom in the save: the players' merchants read as left by their players.
    ASSERT_TRUE(LoadHotseatSave("Zweier"));
    std::vector<uint16_t> before(g_World.merchantCount);
    for (uint32_t m = 0; m < g_World.merchantCount; ++m)
        before[m] = g_World.merchants[m].aiKind;
    ASSERT_EQ(std::count(before.begin(), before.end(), kAiKindTakenOver), 2) << "the save has not two seats";
    // The players' merchants keep the names their players gave them: the lobby shows these.
    for (uint32_t m = 0; m < g_World.merchantCount; ++m)
        if (before[m] == kAiKindTakenOver) {
            const char* first = g_NameLists.GetFirstName(g_World.merchants[m].firstName);
            const char* family = g_NameLists.GetFamilyName(g_World.merchants[m].familyName);
            EXPECT_TRUE(first && *first && family && *family) << "merchant " << m << " has no name";
        }

    // The host: Network, Load game, the save; the merchant choice offers him his own.
    Picture network, hostChoice, hostLobby;
    ASSERT_NO_FATAL_FAILURE(ChooseConnection(kNetworkX, kNetworkY, network));
    ASSERT_NO_FATAL_FAILURE(LoadNewestMultiplayerSave(network, hostChoice));
    ASSERT_TRUE(WaitUntil(host, hostChoice, ChoiceOpen, 30)) << "the host was offered no merchant";
    ASSERT_TRUE(
        ClickUntil(host, kChoiceOkX, kChoiceOkY, hostLobby, [](const Picture& p) { return !ChoiceOpen(p); }))
        << "the host's merchant choice did not close: " << host.program.Describe();
    Pause(1500);
    // Two players: the host closes the slots from the third on.
    ASSERT_NO_FATAL_FAILURE(CloseSlotsFrom(2));

    // The guest joins by address; once the saved game has arrived he is offered its merchants.
    ASSERT_NO_FATAL_FAILURE(Start(guest, {"/ip:127.0.0.1"}, kGuestLeft));
    Picture guestChoice, guestLobby, traders, chosen;
    ASSERT_TRUE(WaitUntil(guest, guestChoice, ChoiceOpen, 90))
        << "the guest was offered no merchant: " << guest.program.Describe();
    ASSERT_TRUE(ClickUntil(guest, kChoiceOkX, kChoiceOkY, guestLobby,
                           [](const Picture& p) { return !ChoiceOpen(p); }))
        << "the guest's merchant choice did not close: " << guest.program.Describe();
    Pause(1500);
    ASSERT_TRUE(Shot(guest, guestLobby));
    // "Trader list" (where "Use" stands in a new game's lobby) opens the choice again; its first
    // row is a computer trader's.
    ASSERT_TRUE(ClickUntil(guest, kUseX, kUseY, traders, ChoiceOpen))
        << "\"Trader list\" opened no merchant choice: " << guest.program.Describe();
    Picture picked;
    ASSERT_TRUE(ClickUntil(guest, kFirstRowX, kFirstRowY, picked,
                           [&](const Picture& p) {
                               return p.PercentDifferentIn(traders, kChoiceLeft, kFirstRowY - 6, kChoiceRight,
                                                           kFirstRowY + 6) > 1;
                           }))
        << "the first trader was not chosen: " << guest.program.Describe();
    ASSERT_TRUE(
        ClickUntil(guest, kChoiceOkX, kChoiceOkY, chosen, [](const Picture& p) { return !ChoiceOpen(p); }))
        << "the guest's second choice did not close: " << guest.program.Describe();
    Pause(1500);
    ASSERT_TRUE(Shot(guest, chosen));
    // The guest's row (slot 1) names the trader now.
    const int32_t guestRow = kSlotRowTop + kSlotStep;
    EXPECT_GT(chosen.PercentDifferentIn(guestLobby, 395, guestRow, kSlotRowRight, guestRow + kSlotStep), 1)
        << "the guest's row kept its merchant";
    // So do his own details: the first name box shows the trader's name.
    EXPECT_GT(chosen.PercentDifferentIn(guestLobby, 120, 397, 220, 418), 1)
        << "the guest's panel kept the details of his first merchant";

    // Ready ("ready" at the end of his row), and the host starts: both machines leave their
    // lobbies for the game.
    Picture ready;
    ASSERT_TRUE(ClickUntil(guest, kStartX, kStartY, ready,
                           [&](const Picture& p) {
                               return p.PercentDifferentIn(chosen, 700, guestRow, kSlotRowRight,
                                                           guestRow + kSlotStep) > 1;
                           }))
        << "the guest was not ready: " << guest.program.Describe();
    Picture hostReady, hostGame, guestGame;
    ASSERT_TRUE(Shot(host, hostReady));
    ASSERT_TRUE(ClickUntil(host, kStartX, kStartY, hostGame, InGame(hostReady)))
        << "the host's game did not start: " << host.program.Describe();
    ASSERT_TRUE(WaitUntil(guest, guestGame, InGame(ready), 60))
        << "the guest's game did not start: " << guest.program.Describe();
    Pause(5000);
    fs::path save;
    ASSERT_TRUE(SaveOnHost("Weiter", save)) << "the host wrote no save";
    host.program.Signal(SIGTERM);
    host.program.WaitExit(60000);
    guest.program.Kill();

    // Exactly one computer trader of the save is a player's now: the guest's choice.
    ASSERT_TRUE(LoadHotseatSave("Weiter")) << save;
    ASSERT_EQ(g_World.merchantCount, before.size());
    std::vector<uint32_t> takenOver;
    for (uint32_t m = 0; m < g_World.merchantCount; ++m)
        if (before[m] != kAiKindTakenOver && g_World.merchants[m].aiKind == kAiKindTakenOver)
            takenOver.push_back(m);
    EXPECT_EQ(takenOver.size(), 1u) << "the guest does not play the trader of his second choice";
}

} // namespace
