// The multiplayer screen's pages with real sessions on 127.0.0.1: the choice page, the LAN
// search, joining a found game, the waiting client and its lobby; the host lobby's start
// button and slots; the IP-address dialog; the texts for the matchmaking program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FrontEndTestSupport.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/RynFont.h"
#include "app/IpAddressScreen.h"
#include "app/MainMenuScreen.h"
#include "app/MessageBoxScreen.h"
#include "app/MultiplayerScreen.h"
#include "app/SoundSystem.h"
#include "commands/LobbyRoster.h"
#include "commands/MapDefinition.h"
#include "commands/SessionTestSupport.h"
#include "commands/TransportTestSupport.h"
#include "gamescreen/WindowNotices.h"
#include "Matcher.h"
#include "seabattle/HarbourScene.h"
#include "support/LayoutCheck.h"
#include "world/Merchant.h"
#include "world/NameLists.h"

namespace {

class MultiplayerPagesTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        if (HasFatalFailure()) return;
        // The merchant choice's own layout and its scroll bar.
        for (const char* file : {"mplayer.ini", "parchment.ini"})
            std::filesystem::create_symlink(std::filesystem::path(KORVADINE_DATA_DIR) / "scripts" / file,
                                            std::filesystem::path("scripts") / file);
        g_LobbyRoster.Reset();
        ASSERT_TRUE(newGame->Load("./scripts/options.ini", 0));
        ASSERT_TRUE(screen.Load("./scripts/options.ini", 0));
        // The lobby's pictures, as the main menu's activation loads them.
        g_TextureList.Load("./scripts/options.ini", kScreenIdLobby);
        g_pMultiplayerScreen = &screen;
        SetViewNotify(&notices);
        screen.Reset(0, 8, 0);
        g_pMessageBoxScreen = &box;
        g_Session.searchTargets = "127.255.255.255";
    }
    void TearDown() override {
        host.Shutdown();
        g_Session.Reset();
        g_NameLists.Reset();
        SetViewNotify(nullptr);
        g_pMultiplayerScreen = nullptr;
        g_pMessageBoxScreen = nullptr;
        g_FrameState.quitting = false;
        g_LobbyRoster.Reset();
        FrontEndTest::TearDown();
    }
    void StartHost() {
        host.gamePort = FreeUdpPort();
        host.searchPort = FreeUdpPort();
        g_Session.searchPort = host.searchPort;
        const CMapDefinition map = SmallMap();
        host.SetMapDefinition(&map);
        ASSERT_EQ(host.Host(8, true, "Hanse host", false), 1u);
    }
    bool StepUntil(const std::function<bool()>& done, uint32_t ms = 5000) {
        return WaitFor(
            [&] {
                g_FrameClock.SetManualTime(g_FrameClock.frameTime + 20);
                screen.GetModalResult();
                return done();
            },
            ms);
    }
    // The screen as a player sees it; with MULTIPLAYER_SHOTS set, kept there as a PNG.
    void Shot(const char* name) { Shot(name, screen); }
    void Shot(const char* name, CScreen& shown) {
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_SetClipRect(0, 0, 800, 600);
        ryn_ClearBuffer(RYN_CLEAR_COLOUR, 0xFF000000, 1.0f);
        shown.Update();
        shown.Draw(RYN_BACK_BUFFER);
        const char* dir = std::getenv("MULTIPLAYER_SHOTS");
        if (!dir) return;
        ryn_SetRenderSource(RYN_BACK_BUFFER);
        ryn_SetRenderDest(RYN_FRONT_BUFFER);
        ryn_Blt_RC(0);
        ASSERT_EQ(ryn_GrabScreen(2, 0), 1);
        for (const auto& f : std::filesystem::directory_iterator("grabs"))
            std::filesystem::copy_file(f.path(), std::string(dir) + "/" + name + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove_all("grabs");
    }

    // The hotseat lobby of a new game, its first seat the player named, of town 0.
    void OpenHotseatLobby(const char* firstName, const char* familyName) {
        newGame->Setup(LOBBY_KIND_HOTSEAT);
        ASSERT_NE(newGame->GetMapDefinition(), nullptr);
        screen.SetConnectionKind(LOBBY_KIND_HOTSEAT);
        screen.ShowLobbyPage();
        screen.SetPage(LOBBY_PAGE_HOTSEAT);
        screen.GetSlot(0).state = LOBBY_TAKEN | LOBBY_MARKED;
        screen.GetFirstNameBox().SetText(firstName);
        screen.GetFamilyNameBox().SetText(familyName);
        screen.SetCurrentHomeTown(0);
        ASSERT_TRUE(screen.ApplyPlayerDetails(0));
    }

    // The name lists the merchants' rows read.
    static void LoadNames() {
        namespace fs = std::filesystem;
        for (const char* file : {"NamenMaenner.txt", "NamenFrauen.txt", "NamenFamilien.txt",
                                 "NamenSchiffe_eng.txt", "NamenStaedte_eng.txt", "Namen_eng.ini"})
            fs::create_symlink(fs::path(KORVADINE_DATA_DIR) / "scripts" / file, fs::path("scripts") / file);
        g_NameLists.Reset();
        g_NameLists.LoadAll();
        for (uint32_t m = 0; m < g_World.merchantCount; ++m) {
            g_World.merchants[m].firstName = static_cast<uint8_t>(m % 40);
            g_World.merchants[m].familyName = static_cast<uint8_t>(m % 60);
        }
    }

    CMultiplayerScreen screen;
    CMessageBoxScreen box;
    CWindowNotices notices;
    CSession host;
};

TEST_F(MultiplayerPagesTest, ChoiceSearchJoinWaitAndTheClientLobby) {
    ASSERT_NO_FATAL_FAILURE(StartHost());
    Shot("choice");
    // Nothing to do before a connection is chosen.
    EXPECT_FALSE(screen.GetActionButton(0).IsEnabled());
    Click(screen.GetConnectionButton(LOBBY_KIND_NETWORK));
    screen.GetModalResult();
    EXPECT_EQ(screen.GetConnectionKind(), LOBBY_KIND_NETWORK);
    EXPECT_TRUE(screen.GetActionButton(0).IsEnabled());
    EXPECT_TRUE(screen.GetActionButton(1).IsEnabled());
    Shot("choice-network");

    Click(screen.GetActionButton(1));
    screen.GetModalResult();
    ASSERT_EQ(screen.GetPage(), LOBBY_PAGE_SEARCH);
    ASSERT_TRUE(StepUntil([&] { return screen.GetFoundCount() == 1; }));
    EXPECT_FALSE(screen.GetStartButton().IsEnabled());
    screen.SelectGame(0);
    screen.GetModalResult();
    EXPECT_TRUE(screen.GetStartButton().IsEnabled());
    Shot("search");

    Click(screen.GetStartButton());
    screen.GetModalResult();
    EXPECT_EQ(g_Session.localPlayerId, 1);
    EXPECT_EQ(screen.GetLocalId(), 1);
    // The host's map and settings arrive; then the lobby shows.
    ASSERT_TRUE(StepUntil([&] { return !screen.IsWaiting(); }));
    EXPECT_EQ(screen.GetPage(), LOBBY_PAGE_CLIENT);
    EXPECT_TRUE(screen.GetFirstNameBox().IsVisible());
    EXPECT_FALSE(screen.GetStartButton().IsEnabled()); // "Ready" waits for the details
    ASSERT_NE(g_Session.GetMapDefinition(), nullptr);
    EXPECT_EQ(g_Session.GetMapDefinition()->count, 3u);

    // Details without a home town are refused; with one they fill the own slot.
    g_FrameState.quitting = true; // the message box returns at once
    screen.GetFirstNameBox().SetText("Anna");
    screen.GetFamilyNameBox().SetText("Kruse");
    Click(screen.GetUseButton());
    screen.GetModalResult();
    EXPECT_EQ(box.GetLine1(), "Please enter your name first");
    EXPECT_EQ(screen.GetSlot(1).filled, 0);
    screen.SetCurrentHomeTown(1);
    Click(screen.GetUseButton());
    screen.GetModalResult();
    EXPECT_EQ(screen.GetSlot(1).filled, 1);
    EXPECT_EQ(screen.GetSlot(1).displayName, "A. Kruse");
    EXPECT_TRUE(screen.GetStartButton().IsEnabled());
    Shot("client-lobby");

    // The host ends the game: the client hears of it and is back on the choice page.
    host.Shutdown();
    ASSERT_TRUE(StepUntil([&] { return screen.GetPage() == LOBBY_PAGE_CHOICE; }, 15000));
}

TEST_F(MultiplayerPagesTest, AnAddressFromTheCommandLineIsJoinedAtOnce) {
    ASSERT_NO_FATAL_FAILURE(StartHost());
    screen.Reset(2, 8, Loopback());
    // The game port is the session's setting (read by the reset); the command line gives only
    // the address.
    g_Session.gamePort = host.gamePort;
    g_Session.searchTargets = "127.255.255.255";
    ASSERT_TRUE(StepUntil([&] { return screen.GetPage() == LOBBY_PAGE_CLIENT && !screen.IsWaiting(); }));
    EXPECT_EQ(screen.GetLocalId(), 1);
    EXPECT_EQ(screen.GetConnectionKind(), LOBBY_KIND_INTERNET);
    EXPECT_TRUE(screen.IsMatchmaking());
}

TEST_F(MultiplayerPagesTest, TheHostLobbyStartsOnlyWhenEveryOpenSlotIsReady) {
    g_Session.gamePort = FreeUdpPort();
    g_Session.searchPort = FreeUdpPort();
    const CMapDefinition map = SmallMap();
    g_Session.SetMapDefinition(&map);
    ASSERT_EQ(g_Session.Host(8, true, "Host", false), 1u);
    screen.SetConnectionKind(LOBBY_KIND_NETWORK);
    screen.ShowLobbyPage();
    screen.GetFirstNameBox().SetText("Hinrik");
    screen.GetFamilyNameBox().SetText("Vos");
    screen.SetCurrentHomeTown(0);
    screen.StoreSlotDetails(0);
    screen.UpdateStartButton();
    EXPECT_FALSE(screen.GetStartButton().IsEnabled());
    Shot("host-lobby");

    // Closing every empty slot lets the host start alone.
    for (uint32_t k = 1; k < LOBBY_SLOTS; ++k) {
        ASSERT_TRUE(screen.GetCloseSlotButton(k).IsEnabled()) << k;
        Click(screen.GetCloseSlotButton(k));
        screen.GetModalResult();
        ASSERT_TRUE(StepUntil([&] { return screen.GetSlot(k).IsClosed(); })) << k;
    }
    screen.Update();
    EXPECT_TRUE(screen.GetStartButton().IsEnabled());
    EXPECT_TRUE(WaitFor([] { return g_Session.GetPlaceState(3) == PLACE_CLOSED; }));
    // Opening one again keeps the start back until a player there is ready.
    Click(screen.GetOpenSlotButton(3));
    screen.GetModalResult();
    ASSERT_TRUE(StepUntil([&] { return !screen.GetSlot(3).IsClosed(); }));
    EXPECT_FALSE(screen.GetStartButton().IsEnabled());
    EXPECT_TRUE(WaitFor([] { return g_Session.GetPlaceState(3) == PLACE_OPEN; }));
}

// Run for a matchmaking program, the host tells its window the joined count each time the
// transport accepts a client, and the lobby's chat shows what the window got as system lines;
// run for none, nothing is sent and the chat stays the players'.
TEST_F(MultiplayerPagesTest, TheMatchmakingHostReportsEachAcceptedClientInTheChat) {
    for (const bool matchmaking : {true, false}) {
        SCOPED_TRACE(matchmaking);
        g_Session.Reset();
        g_LobbyRoster.Reset();
        matcher::Clear();
        g_Session.gamePort = FreeUdpPort();
        g_Session.searchPort = FreeUdpPort();
        const CMapDefinition map = SmallMap();
        g_Session.SetMapDefinition(&map);
        ASSERT_EQ(g_Session.Host(8, true, "Host", false), 1u);
        screen.SetConnectionKind(LOBBY_KIND_NETWORK);
        screen.ShowLobbyPage();
        screen.SetMatchmaking(matchmaking);
        std::vector<std::unique_ptr<RawPeer>> peers;
        for (uint32_t place = 1; place <= 2; ++place) {
            peers.push_back(std::make_unique<RawPeer>());
            ASSERT_TRUE(peers.back()->Connect(g_Session.gamePort));
            ASSERT_EQ(peers.back()->SendCommands(Login("")), NET_OK);
            ASSERT_TRUE(StepUntil([place] { return g_Session.GetPlaceState(place) > PLACE_OPEN; }));
            screen.GetModalResult();
        }
        std::vector<std::string> system;
        for (const LobbyChatLine& line : screen.GetChatLines())
            if (line.sender == LOBBY_SYSTEM_LINE) system.push_back(line.text);
        if (matchmaking)
            EXPECT_EQ(system, (std::vector<std::string>{"Players in the game: 2", "Players in the game: 3"}));
        else
            EXPECT_TRUE(system.empty());
        screen.SetMatchmaking(false);
        g_Session.Disconnect();
    }
}

TEST(MatcherTextTest, TheLobbyShowsWhatTheWindowWouldTellThePlayer) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"STRT", "The game has been created."},
        {"JOIN", "You are in the lobby."},
        {"ACT1", "Players in the game: 1"},
        {"ACT12", "Players in the game: 12"},
        {"MAX6", "Places open: 6"},
        {"EXIT", "You have left the lobby."},
        {"EXIT1", "You have left the game."},
        {"QUIT", "The game has ended."},
        {"ACT", ""},
        {"ACTx", ""},
        {"INFO\\z\\fKorvadine", ""},
        {"HELLO", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMultiplayerScreen::MatcherNotice(c.text), c.shown) << c.text;
}

// On the search page the three connections stay as pictures at their places that cannot be
// pressed, with their captions, the chosen one's lit. Back on the choice page they are buttons
// again.
TEST_F(MultiplayerPagesTest, TheSearchPageShowsTheConnectionsWithTheChosenOneLit) {
    Click(screen.GetConnectionButton(LOBBY_KIND_NETWORK));
    screen.GetModalResult();
    Click(screen.GetActionButton(1));
    screen.GetModalResult();
    ASSERT_EQ(screen.GetPage(), LOBBY_PAGE_SEARCH);
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    ryn_SetClipRect(0, 0, 800, 600);
    ryn_ClearBuffer(RYN_CLEAR_COLOUR, 0xFF000000, 1.0f);
    screen.Update();
    screen.Draw(RYN_BACK_BUFFER);
    // Pixels of the lit caption's orange (0xF16800, anti-aliased edges allowed).
    const auto litPixels = [](const CImageButton& b) {
        RynLockInfo info{};
        if (!ryn_LockTexture(RYN_BACK_BUFFER, &info) || !info.pixels) return -1;
        int32_t lit = 0;
        for (int32_t y = b.GetY(); y < b.GetY() + b.GetHeight() && y < info.height; ++y)
            for (int32_t x = b.GetX(); x < b.GetX() + b.GetWidth() && x < info.width; ++x) {
                const uint32_t p = info.pixels[size_t(y) * (info.pitch / 4) + size_t(x)];
                lit += (p >> 16 & 255) > 0xD8 && (p >> 8 & 255) > 0x50 && (p >> 8 & 255) < 0x80 &&
                       (p & 255) < 0x30;
            }
        ryn_UnlockTexture(RYN_BACK_BUFFER);
        return lit;
    };
    for (int32_t k = 0; k < 3; ++k) {
        CImageButton& b = screen.GetConnectionButton(k);
        SCOPED_TRACE(k);
        EXPECT_TRUE(b.IsVisible());
        EXPECT_FALSE(b.IsEnabled());
        EXPECT_EQ(litPixels(b) > 0, k == LOBBY_KIND_NETWORK);
    }
    Shot("search-connections");
    Click(screen.GetBackButton());
    screen.GetModalResult();
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(screen.GetConnectionButton(k).IsEnabled()) << k;
        EXPECT_FALSE(screen.GetConnectionButton(k).GetTextPtr().IsEmpty()) << k;
    }
}

// More games than the list's 13 rows: its bar scrolls down to the last ones, which can then be
// pointed at and chosen.
TEST_F(MultiplayerPagesTest, TheFoundGamesScrollAndTheLastCanBeChosen) {
    Click(screen.GetConnectionButton(LOBBY_KIND_NETWORK));
    screen.GetModalResult();
    Click(screen.GetActionButton(1));
    screen.GetModalResult();
    ASSERT_EQ(screen.GetPage(), LOBBY_PAGE_SEARCH);
    std::vector<NetGameInfo> games(20);
    for (size_t i = 0; i < games.size(); ++i)
        std::snprintf(games[i].name, sizeof games[i].name, "Game %02zu", i);
    screen.TakeFoundGames(games);
    CScrollList& list = screen.GetSearchList();
    EXPECT_TRUE(list.IsShown());
    const int32_t rowHeight = GetFont(2)->GetHeight();
    const int32_t x = screen.GetX() + 450, top = screen.GetY() + 260 + rowHeight / 2;
    EXPECT_EQ(screen.SearchRowAt(x, top), 0);
    EXPECT_EQ(screen.SearchRowAt(x, top + 13 * rowHeight), -1) << "a 14th row is not shown";
    CQ9Scrollbar& bar = list.GetScrollbar();
    bar.SetPosition(bar.GetContent());
    screen.FollowListBars();
    EXPECT_EQ(list.GetFirstRow(), 7);
    EXPECT_EQ(screen.SearchRowAt(x, top), 7);
    EXPECT_EQ(screen.SearchRowAt(x, top + 12 * rowHeight), 19);
    screen.OnMouseEvent(POINT{x, top + 12 * rowHeight}, -2);
    EXPECT_EQ(screen.GetSelectedGame(), 19);
    Shot("search-scrolled");
    // Leaving the page takes the bar with it.
    Click(screen.GetBackButton());
    screen.GetModalResult();
    EXPECT_FALSE(bar.IsVisible());
}

// The chat follows new lines while it shows the last one; its bar scrolls back to the first
// lines, and a new line then leaves the view where the player put it.
TEST_F(MultiplayerPagesTest, TheChatFollowsNewLinesAndScrollsBack) {
    g_Session.gamePort = FreeUdpPort();
    g_Session.searchPort = FreeUdpPort();
    const CMapDefinition map = SmallMap();
    g_Session.SetMapDefinition(&map);
    ASSERT_EQ(g_Session.Host(8, true, "Host", false), 1u);
    screen.SetConnectionKind(LOBBY_KIND_NETWORK);
    screen.ShowLobbyPage();
    for (int i = 0; i < 30; ++i)
        g_LobbyRoster.AddSystemLine("line " + std::to_string(i));
    CScrollList& list = screen.GetChatList();
    ASSERT_TRUE(list.IsShown());
    const int32_t visible = list.GetScrollbar().GetPageInSteps();
    ASSERT_GT(visible, 0);
    ASSERT_LT(visible, 30);
    EXPECT_EQ(screen.GetChatFirstVisible(), 30 - visible);
    screen.FollowListBars();
    EXPECT_EQ(screen.GetChatFirstVisible(), 30 - visible);
    list.GetScrollbar().SetPosition(0);
    screen.FollowListBars();
    EXPECT_EQ(screen.GetChatFirstVisible(), 0);
    g_LobbyRoster.AddSystemLine("one more");
    screen.FollowListBars();
    EXPECT_EQ(screen.GetChatFirstVisible(), 0);
    Shot("chat-scrolled");
}

TEST_F(MultiplayerPagesTest, ClosingAClientsSlotDropsItsConnection) {
    g_Session.gamePort = FreeUdpPort();
    g_Session.searchPort = FreeUdpPort();
    const CMapDefinition map = SmallMap();
    g_Session.SetMapDefinition(&map);
    ASSERT_EQ(g_Session.Host(8, true, "Host", false), 1u);
    screen.SetConnectionKind(LOBBY_KIND_NETWORK);
    screen.ShowLobbyPage();
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(g_Session.gamePort));
    ASSERT_EQ(peer.SendCommands(Login("")), NET_OK);
    ASSERT_TRUE(HasType(peer.ReceiveUntil(MSG_MAP_ENTRY), MSG_MAP_ENTRY));
    ASSERT_TRUE(StepUntil([] { return g_Session.GetPlaceState(1) == PLACE_IN_GAME; }));
    Click(screen.GetCloseSlotButton(1));
    screen.GetModalResult();
    EXPECT_TRUE(StepUntil([] { return g_Session.GetPlaceState(1) == PLACE_CLOSED; }));
    EXPECT_TRUE(WaitFor([&] {
        peer.Receive(20);
        return peer.lost;
    }));
}

TEST_F(MultiplayerPagesTest, TheMerchantChoicePreselectsAPlayersFreeMerchantAndGreysTakenOnes) {
    BuildSessionWorld(25);
    for (uint32_t m = 0; m < 25; ++m)
        g_World.merchants[m].aiKind = m < 20 ? 5 : 1; // the towns' own traders, then the computer's
    g_World.merchants[22].aiKind = 0x8001;            // players' merchants of the save
    g_World.merchants[23].aiKind = 0x8001;
    g_Session.flags = SESSION_NET_HOST;
    screen.SetLocalId(0);
    screen.BuildFreeMerchants();
    ASSERT_EQ(screen.FindFreeMerchant(20), 0);
    screen.GetSlot(1).merchant = 22; // another player plays it
    CMerchantChoiceScreen& choice = screen.GetMerchantChoice();
    choice.Open(-1);
    choice.Update();
    EXPECT_EQ(choice.GetSelection(), screen.FindFreeMerchant(23));
    EXPECT_EQ(choice.GetModalResult(), -1);
    EXPECT_TRUE(choice.GetOkButton().IsEnabled());

    // The taken merchant's row can be neither hovered nor chosen.
    const int32_t takenRow = screen.FindFreeMerchant(22);
    int32_t takenY = -1, firstY = -1;
    for (int32_t y = 181; y < 430 && (takenY < 0 || firstY < 0); ++y) {
        if (choice.RowAt(300, y) == takenRow && takenY < 0) takenY = y + 1;
        if (choice.RowAt(300, y) == 0 && firstY < 0) firstY = y + 1;
    }
    ASSERT_GT(takenY, 0);
    // Clicks arrive as the window's button-down and button-up messages.
    const auto clickAt = [&choice](int32_t y) {
        choice.OnLButtonDown(0, 300, y);
        choice.OnLButtonUp(0, 300, y);
    };
    clickAt(takenY);
    EXPECT_EQ(choice.GetSelection(), screen.FindFreeMerchant(23));
    EXPECT_EQ(choice.GetHover(), -1);
    // A double click on a free row confirms it at once.
    clickAt(firstY);
    EXPECT_EQ(choice.GetModalResult(), -1);
    g_FrameClock.SetManualTime(g_FrameClock.frameTime + 100);
    clickAt(firstY);
    EXPECT_EQ(choice.GetSelection(), 0);
    EXPECT_EQ(choice.GetModalResult(), -3);
    Shot("merchant-choice", choice);
}

// The players may take every merchant but the towns' own traders (AI kind bit 2), wherever
// their index lies.
TEST_F(MultiplayerPagesTest, TheFreeMerchantsAreAllButTheTownsTraders) {
    BuildSessionWorld(30);
    const uint16_t kinds[30] = {5, 7, 5, 1, 1, 0x8001, 1, 5, 1,      1, 1, 1, 1, 1, 1,
                                1, 1, 1, 1, 1, 5,      7, 1, 0x8001, 1, 1, 1, 1, 4, 0};
    for (uint32_t m = 0; m < 30; ++m)
        g_World.merchants[m].aiKind = kinds[m];
    const std::vector<int32_t> expected = {3,  4,  5,  6,  8,  9,  10, 11, 12, 13, 14, 15,
                                           16, 17, 18, 19, 22, 23, 24, 25, 26, 27, 29};
    g_Session.flags = SESSION_NET_HOST;
    screen.SetLocalId(0);
    screen.BuildFreeMerchants();
    std::vector<int32_t> listed;
    for (uint32_t i = 0; i < g_LobbyRoster.GetFreeMerchantCount(); ++i)
        listed.push_back(g_LobbyRoster.GetFreeMerchant(static_cast<int32_t>(i)));
    EXPECT_EQ(listed, expected);
}

// More merchants than rows: the list scrolls, the first player's merchant of the save is
// preselected and scrolled into view, and each row names the merchant with his title.
TEST_F(MultiplayerPagesTest, TheMerchantChoiceScrollsThroughEveryMerchant) {
    BuildSessionWorld(70);
    LoadNames();
    for (uint32_t m = 0; m < 70; ++m)
        g_World.merchants[m].aiKind = 1;
    g_World.merchants[60].aiKind = 0x8001;
    g_Session.flags = SESSION_NET_HOST;
    screen.SetLocalId(0);
    screen.BuildFreeMerchants();
    CMerchantChoiceScreen& choice = screen.GetMerchantChoice();
    choice.Open(-1);
    const int32_t entries = choice.GetEntries(), rows = choice.VisibleRows();
    ASSERT_GT(entries, rows);
    EXPECT_EQ(rows, 250 / GetFont(2)->GetHeight());
    EXPECT_TRUE(choice.GetList().IsShown());
    choice.Update();
    const int32_t chosen = screen.FindFreeMerchant(60);
    EXPECT_EQ(choice.GetSelection(), chosen);
    EXPECT_EQ(choice.GetFirstRow(), std::min(chosen, entries - rows));
    // The row under the mouse counts from the first row shown.
    EXPECT_EQ(choice.RowAt(300, 181), choice.GetFirstRow());

    // Back to the top through the bar, and the rows follow.
    choice.GetList().GetScrollbar().SetPosition(0);
    EXPECT_EQ(choice.GetModalResult(), -1);
    EXPECT_EQ(choice.GetFirstRow(), 0);
    EXPECT_EQ(choice.RowAt(300, 181), 0);

    TextRecorder recorder;
    choice.Draw(RYN_BACK_BUFFER);
    const CMerchant& first = g_World.merchants[screen.GetFreeMerchant(0)];
    const std::string name = std::string(first.GetCareerTitle()) + " " +
                             g_NameLists.GetFirstName(first.firstName)[0] + ". " +
                             g_NameLists.GetFamilyName(first.familyName);
    const int32_t listBottom = 180 + rows * GetFont(2)->GetHeight();
    bool named = false;
    for (const DrawnText& t : recorder.Texts()) {
        named |= t.text == name;
        EXPECT_FALSE(t.box.top >= listBottom && t.box.top < 540) << "\"" << t.text << "\" below the list";
    }
    EXPECT_TRUE(named) << name;
}

// The dialog at every display size: its buttons at its bottom corners, every text inside it
// and none over another or under a button.
TEST_F(MultiplayerPagesTest, TheMerchantChoiceReadsAtEverySize) {
    BuildSessionWorld(70);
    LoadNames();
    g_Session.flags = SESSION_NET_HOST;
    screen.SetLocalId(0);
    screen.BuildFreeMerchants();
    CMerchantChoiceScreen& choice = screen.GetMerchantChoice();
    for (const auto& [w, h] : kLayoutSizes) {
        SetDisplaySize(w, h);
        ASSERT_TRUE(choice.Load("./scripts/options.ini", 0));
        choice.Open(3);
        choice.Update();
        const Point3 at{choice.GetX(), choice.GetY(), 0};
        EXPECT_EQ(at.x, (w - 800) / 2);
        EXPECT_EQ(at.y, (h - 600) / 2);
        const auto box = [&at](const CDrawable& d) {
            return RynRect{at.x + d.GetX(), at.y + d.GetY(), at.x + d.GetX() + d.GetWidth(),
                           at.y + d.GetY() + d.GetHeight()};
        };
        CImageButton& ok = choice.GetOkButton();
        CImageButton& cancel = choice.GetCancelButton();
        EXPECT_EQ(ok.GetX(), 800 - ok.GetWidth() - 50);
        EXPECT_EQ(ok.GetY(), 550);
        EXPECT_EQ(cancel.GetX(), 50);
        EXPECT_EQ(cancel.GetY(), 550);
        TextRecorder recorder;
        choice.Draw(RYN_BACK_BUFFER);
        const RynRect dialog{at.x, at.y, at.x + 800, at.y + 600};
        const std::vector<std::string> faults =
            LayoutFaults(recorder.Texts(),
                         {{"the dialog", dialog},
                          {"OK", box(ok)},
                          {"Cancel", box(cancel)},
                          {"the scroll bar", box(choice.GetList().GetScrollbar())}},
                         w, h);
        EXPECT_TRUE(faults.empty()) << w << "x" << h << LayoutReport(faults);
    }
    SetDisplaySize(800, 600);
}

TEST_F(MultiplayerPagesTest, TakingOverAMerchantFillsTheSlotOnceOnly) {
    BuildSessionWorld(25);
    screen.SetLocalId(0);
    g_Session.SendCommand(MakeTakeOverMerchantCommand(1, 21));
    g_Session.SendCommand(MakeTakeOverMerchantCommand(2, 21)); // too late: slot 1 has it
    g_Session.RunLockstep(0);
    EXPECT_EQ(screen.GetSlot(1).merchant, 21);
    EXPECT_EQ(screen.GetSlot(1).filled, 1);
    EXPECT_EQ(screen.GetSlot(2).merchant, LOBBY_NO_MERCHANT);
    EXPECT_EQ(g_Session.GetPlayerMerchant(1), 21);
    EXPECT_EQ(g_Session.GetPlayerMerchant(2), -1);
    // Another choice of the same slot hands the first merchant back to the computer.
    g_Session.SendCommand(MakeTakeOverMerchantCommand(1, 23));
    g_Session.RunLockstep(0);
    EXPECT_EQ(screen.GetSlot(1).merchant, 23);
    EXPECT_EQ(g_World.merchants[23].aiKind, 0);
    EXPECT_EQ(g_World.merchants[21].aiKind, 0x8001);
}

// A trader chosen from the "Trader list" of a loaded game: the lobby command that hands him to a
// slot shows his names, gender and home town in the panel of the machine whose slot it is; a
// command for another machine's slot leaves this panel as it was.
TEST_F(MultiplayerPagesTest, ATakenOverMerchantsDetailsFillTheOwnPanelOnly) {
    BuildSessionWorld(25);
    LoadNames();
    screen.SetLoadedGame(true);
    screen.BuildFreeMerchants();
    screen.SetConnectionKind(LOBBY_KIND_NETWORK);
    screen.ShowLobbyPage();
    screen.SetLocalId(1);
    screen.SetCurrentHomeTown(0);
    CMerchant& own = g_World.merchants[21];
    own.homeTown = 2;
    own.male = false;
    g_World.merchants[23].homeTown = 1;
    const std::string first = g_NameLists.GetFirstName(own.firstName);
    const std::string family = g_NameLists.GetFamilyName(own.familyName);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(family.empty());

    g_Session.SendCommand(MakeTakeOverMerchantCommand(2, 23));
    g_Session.RunLockstep(0);
    EXPECT_EQ(screen.GetSlot(2).merchant, 23);
    EXPECT_EQ(screen.GetFirstNameBox().GetText(), "") << "another player's trader came into this panel";
    EXPECT_EQ(screen.GetCurrentHomeTown(), 0);

    g_Session.SendCommand(MakeTakeOverMerchantCommand(1, 21));
    g_Session.RunLockstep(0);
    EXPECT_EQ(screen.GetSlot(1).homeTown, 2);
    EXPECT_EQ(screen.GetFirstNameBox().GetText(), first.c_str());
    EXPECT_EQ(screen.GetFamilyNameBox().GetText(), family.c_str());
    EXPECT_EQ(screen.GetCurrentHomeTown(), 2);
    EXPECT_EQ(screen.GetGender(), 0);
    // The home-town button names his town.
    ASSERT_NE(screen.GetTownName(2), screen.GetTownName(0));
    screen.Update();
    EXPECT_EQ(screen.GetHomeTownButton().GetTextPtr().GetString(), screen.GetTownName(2));
}

TEST_F(MultiplayerPagesTest, PlayersAtOneMachineStartAHotseatGame) {
    ASSERT_NO_FATAL_FAILURE(OpenHotseatLobby("Hinrik", "Vos"));
    screen.Update();
    Shot("hotseat-lobby");

    // The second seat: chosen by its row's button, then filled with its own details.
    ASSERT_TRUE(screen.GetOpenSlotButton(1).IsEnabled());
    Click(screen.GetOpenSlotButton(1));
    screen.GetModalResult();
    EXPECT_EQ(screen.GetFirstNameBox().GetText(), "");
    screen.GetFirstNameBox().SetText("Anna");
    screen.GetFamilyNameBox().SetText("Kruse");
    screen.SetCurrentHomeTown(2);
    Click(screen.GetUseButton());
    screen.GetModalResult();
    EXPECT_EQ(screen.GetSlot(1).filled, 1);
    EXPECT_EQ(screen.GetSlot(1).homeTown, 2);
    EXPECT_EQ(screen.GetSlot(0).displayName, "H. Vos");

    screen.Update();
    ASSERT_TRUE(screen.GetStartButton().IsEnabled());
    Click(screen.GetStartButton());
    EXPECT_EQ(screen.GetModalResult(), -3);
    EXPECT_NE(g_Session.flags & SESSION_HOTSEAT, 0u);
    uint32_t humans = 0;
    for (uint32_t m = 0; m < g_World.merchantCount; ++m)
        humans += g_World.merchants[m].aiKind == 0;
    EXPECT_EQ(humans, 2u);
}

// The players' start fades the lobby's music out and shows the loading picture while their
// world is made; the screen is back on its first page for the next visit.
TEST_F(MultiplayerPagesTest, TheHotseatStartFadesTheMusicAndShowsTheLoadingPicture) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::filesystem::create_directories("musik");
    std::filesystem::copy_file(std::filesystem::path(KORVADINE_GAME_DIR) / "musik" / "Streams" / "stadt3.wav",
                               "musik/lobby.wav");
    CSoundSystem sound;
    sound.Startup();
    ASSERT_NE(sound.GetDriver(), nullptr);
    sound.PlayMusic("musik/lobby.wav", 100, true, true, true);
    ASSERT_TRUE(sound.IsMusicPlaying());
    g_pSoundSystem = &sound;
    CLoadSaveScreen loadSave;
    ASSERT_TRUE(PrepareLoadingPicture(loadSave));
    ASSERT_NO_FATAL_FAILURE(OpenHotseatLobby("Hinrik", "Vos"));
    screen.GetModalResult();
    screen.Update();
    ASSERT_TRUE(screen.GetStartButton().IsEnabled());
    Click(screen.GetStartButton());
    EXPECT_EQ(screen.GetModalResult(), -3);
    g_pSoundSystem = nullptr;
    g_pLoadSaveScreen = nullptr;
    EXPECT_TRUE(sound.IsFadeWorkerRunning() || !sound.IsMusicPlaying()) << "the lobby's music plays on";
    EXPECT_GT(LoadingPictureCover(loadSave), 0) << "no loading picture was shown";
    EXPECT_EQ(screen.GetPage(), LOBBY_PAGE_CHOICE);
    EXPECT_NE(g_Session.flags & SESSION_HOTSEAT, 0u);
    sound.Shutdown();
}

// A player who types the next player's details and only then chooses the free seat keeps
// what he typed for that seat; the first seat keeps its own player.
TEST_F(MultiplayerPagesTest, DetailsTypedBeforeASeatIsChosenGoToThatSeat) {
    ASSERT_NO_FATAL_FAILURE(OpenHotseatLobby("Greta", "Lindqvist"));

    screen.GetFirstNameBox().SetText("Hans");
    screen.GetFamilyNameBox().SetText("Mertens");
    screen.SetCurrentHomeTown(2);
    screen.Update();
    ASSERT_TRUE(screen.GetOpenSlotButton(1).IsEnabled());
    Click(screen.GetOpenSlotButton(1));
    screen.GetModalResult();
    EXPECT_EQ(screen.GetFirstNameBox().GetText(), "Hans");
    EXPECT_EQ(screen.GetFamilyNameBox().GetText(), "Mertens");
    Click(screen.GetUseButton());
    screen.GetModalResult();
    EXPECT_EQ(screen.GetSlot(1).displayName, "H. Mertens");
    EXPECT_EQ(screen.GetSlot(1).homeTown, 2);
    EXPECT_EQ(screen.GetSlot(0).displayName, "G. Lindqvist");
    EXPECT_EQ(screen.GetSlot(0).homeTown, 0);

    // Back on the first seat its own details show; a seat chosen without typing starts empty.
    screen.Update();
    ASSERT_TRUE(screen.GetOpenSlotButton(0).IsEnabled());
    Click(screen.GetOpenSlotButton(0));
    screen.GetModalResult();
    EXPECT_EQ(screen.GetFamilyNameBox().GetText(), "Lindqvist");
    screen.Update();
    ASSERT_TRUE(screen.GetOpenSlotButton(2).IsEnabled());
    Click(screen.GetOpenSlotButton(2));
    screen.GetModalResult();
    EXPECT_EQ(screen.GetFirstNameBox().GetText(), "");
    EXPECT_EQ(screen.GetFamilyNameBox().GetText(), "");

    screen.Update();
    Click(screen.GetStartButton());
    ASSERT_EQ(screen.GetModalResult(), -3);
    std::vector<std::string> players;
    for (uint32_t m = 0; m < g_World.merchantCount; ++m)
        if (g_World.merchants[m].aiKind == 0)
            players.push_back(std::string(g_World.merchants[m].firstNameText) + " " +
                              g_World.merchants[m].familyNameText);
    EXPECT_EQ(players, (std::vector<std::string>{"Greta Lindqvist", "Hans Mertens"}));
}

TEST_F(MultiplayerPagesTest, BackInTheHostLobbyAsksOnlyWhenOthersAreThere) {
    g_Session.gamePort = FreeUdpPort();
    g_Session.searchPort = FreeUdpPort();
    const CMapDefinition map = SmallMap();
    g_Session.SetMapDefinition(&map);
    ASSERT_EQ(g_Session.Host(8, true, "Host", false), 1u);
    screen.SetConnectionKind(LOBBY_KIND_NETWORK);
    screen.ShowLobbyPage();
    screen.GetSlot(2).filled = 1; // a player joined there
    g_FrameState.quitting = true; // the question is answered "No" at once
    Click(screen.GetBackButton());
    screen.GetModalResult();
    EXPECT_EQ(box.GetLine1(), "Do you really want to");
    EXPECT_EQ(screen.GetPage(), LOBBY_PAGE_HOST);
    EXPECT_TRUE(g_Session.IsNetworked());

    screen.GetSlot(2).filled = 0;
    box.SetMessage("", "", kMessageBoxOk);
    // The settings offered again are left with "Back": the game ends.
    Click(newGame->GetBackButton());
    Click(screen.GetBackButton());
    screen.GetModalResult();
    EXPECT_EQ(box.GetLine1(), "");
    EXPECT_EQ(screen.GetPage(), LOBBY_PAGE_CHOICE);
    EXPECT_FALSE(g_Session.IsNetworked());
}

// The host of a new game changes its settings with "Back": the new-game screen comes again
// with his details, and confirmed it hosts the game anew with the lobby kept for him.
TEST_F(MultiplayerPagesTest, BackInTheHostLobbyCreatesTheGameAnew) {
    g_Session.gamePort = FreeUdpPort();
    g_Session.searchPort = FreeUdpPort();
    newGame->Setup(LOBBY_KIND_NETWORK);
    newGame->SetNames("Hans", "Berg");
    Click(screen.GetConnectionButton(LOBBY_KIND_NETWORK));
    screen.GetModalResult();
    Click(newGame->GetOkButton());
    Click(screen.GetActionButton(0));
    screen.GetModalResult();
    ASSERT_EQ(screen.GetPage(), LOBBY_PAGE_HOST);
    ASSERT_TRUE(g_Session.IsNetworked());
    EXPECT_EQ(screen.GetSlot(0).displayName, "H. Berg");

    // He changes his name in the lobby; the settings come again with it.
    screen.GetFirstNameBox().SetText("Jan");
    screen.SetCurrentHomeTown(2);
    Click(screen.GetUseButton());
    screen.GetModalResult();
    ASSERT_EQ(screen.GetSlot(0).displayName, "J. Berg");
    newGame->SetNames("Other", "Name");
    Click(newGame->GetOkButton());
    Click(screen.GetBackButton());
    screen.GetModalResult();
    EXPECT_EQ(newGame->GetFirstName(), "Jan");
    EXPECT_EQ(newGame->GetHomeTown(), 2);
    EXPECT_EQ(screen.GetPage(), LOBBY_PAGE_HOST);
    EXPECT_TRUE(g_Session.IsNetworked());
    EXPECT_EQ(screen.GetSlot(0).displayName, "J. Berg");
    EXPECT_EQ(screen.GetSlot(0).ready, 1);

    Click(newGame->GetBackButton());
    Click(screen.GetBackButton());
    screen.GetModalResult();
    EXPECT_EQ(screen.GetPage(), LOBBY_PAGE_CHOICE);
    EXPECT_FALSE(g_Session.IsNetworked());
}

// A saved hotseat game seats the save's players in merchant order; a seat can be deleted, its
// merchant going back to the computer, and the players go on with their own merchants.
TEST_F(MultiplayerPagesTest, ALoadedHotseatGameSeatsTheSavesPlayers) {
    BuildSessionWorld(30);
    LoadNames();
    for (uint32_t m = 0; m < 30; ++m)
        g_World.merchants[m].aiKind = 1;
    for (uint32_t m : {22u, 25u, 27u})
        g_World.merchants[m].aiKind = 0x8001;
    g_Session.flags = SESSION_HOTSEAT;
    screen.SetConnectionKind(LOBBY_KIND_HOTSEAT);
    screen.SetLoadedGame(true);
    screen.BuildFreeMerchants();
    screen.OpenLoadedHotseatLobby();
    screen.Update();
    ASSERT_EQ(screen.GetPage(), LOBBY_PAGE_HOTSEAT);
    const int32_t seated[] = {22, 25, 27, LOBBY_NO_MERCHANT};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(screen.GetSlot(i).merchant, seated[i]) << i;
        EXPECT_EQ(screen.GetSlot(i).filled, i < 3 ? 1 : 0) << i;
    }
    EXPECT_EQ(screen.GetEditedSeat(), 0u);
    EXPECT_EQ(g_World.merchants[22].aiKind, 0);
    EXPECT_TRUE(screen.GetTraderListButton().IsVisible());
    EXPECT_FALSE(screen.GetUseButton().IsVisible());
    ASSERT_TRUE(screen.GetDeleteButton().IsVisible());

    // The third seat is chosen and deleted.
    Click(screen.GetOpenSlotButton(2));
    screen.GetModalResult();
    EXPECT_EQ(screen.GetFamilyNameBox().GetText(), screen.GetSlot(2).familyName.c_str());
    ASSERT_TRUE(screen.GetDeleteButton().IsEnabled());
    Click(box.GetFirstButton()); // "Yes"
    Click(screen.GetDeleteButton());
    screen.GetModalResult();
    EXPECT_EQ(box.GetLine1(), "Should the player really");
    EXPECT_EQ(screen.GetSlot(2).filled, 0);
    EXPECT_EQ(screen.GetSlot(2).merchant, LOBBY_NO_MERCHANT);
    EXPECT_EQ(g_World.merchants[27].aiKind & 1, 1) << "the computer plays the deleted seat's merchant";
    EXPECT_EQ(screen.GetEditedSeat(), 0u);

    // An empty seat of a saved game asks for its merchant; cancelled, the first seat stays edited.
    screen.Update();
    Click(screen.GetMerchantChoice().GetCancelButton());
    Click(screen.GetOpenSlotButton(3));
    screen.GetModalResult();
    EXPECT_EQ(screen.GetEditedSeat(), 0u);
    EXPECT_EQ(screen.GetSlot(3).filled, 0);

    screen.Update();
    // The harbour of a town shown before the game.
    g_HarbourScene.town = 3;
    Click(screen.GetStartButton());
    EXPECT_EQ(screen.GetModalResult(), -3);
    EXPECT_EQ(g_HarbourScene.town, HARBOUR_NO_TOWN) << "the harbour still shows the town of before";
    EXPECT_EQ(screen.GetPage(), LOBBY_PAGE_CHOICE);
    EXPECT_NE(g_Session.flags & SESSION_HOTSEAT, 0u);
    EXPECT_EQ(g_Session.hotseatClock, 1u);
    EXPECT_EQ(g_World.merchants[22].aiKind, 0);
    EXPECT_EQ(g_World.merchants[25].aiKind, 0);
    EXPECT_NE(g_World.merchants[27].aiKind, 0);
    EXPECT_TRUE(g_Session.localMerchantIndex == 22 || g_Session.localMerchantIndex == 25);
}

TEST(IpAddressTest, OnlyFourNumbersOfAByteAreAnAddress) {
    struct Case {
        const char* text;
        uint32_t address;
    };
    const Case cases[] = {
        {"192.168.0.1", 192u | (168u << 8) | (0u << 16) | (1u << 24)},
        {"127.0.0.1", 0x0100007Fu},
        {"0.0.0.0", 0},
        {"256.1.1.1", 0},
        {"1.2.3", 0},
        {"1.2.3.4.5", 0},
        {"a.b.c.d", 0},
        {"1..2.3", 0},
        {"1.2.3.4 ", 0},
        {"0001.2.3.4", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseIpAddress(c.text), c.address) << c.text;
}

TEST_F(MultiplayerPagesTest, TheIpDialogRefusesWhatIsNoAddress) {
    CIpAddressScreen& dialog = screen.GetIpScreen();
    dialog.SetTitle("Servers IP-address");
    g_FrameState.quitting = true;
    dialog.GetAddressBox().SetText("1.2.3");
    Click(dialog.GetOkButton());
    EXPECT_EQ(dialog.GetModalResult(), -1);
    EXPECT_EQ(box.GetLine1(), "IP-address");
    EXPECT_EQ(box.GetLine2(), "Invalid");
    dialog.GetAddressBox().SetText("10.0.0.7");
    Click(dialog.GetOkButton());
    EXPECT_EQ(dialog.GetModalResult(), -3);
    EXPECT_EQ(dialog.GetAddress(), 10u | (7u << 24));
    g_FrameState.quitting = false;
    Shot("ip-address", dialog);
}

TEST(MatcherTextTest, WordsNumbersAndTheDescription) {
    EXPECT_EQ(CMultiplayerScreen::MakeMatcherText("ACT", 7), "ACT7");
    EXPECT_EQ(CMultiplayerScreen::MakeMatcherText("MAX", 3), "MAX3");
    EXPECT_EQ(CMultiplayerScreen::MakeMatcherText("EXIT", 0xFFFF), "EXIT");
    const std::string info = CMultiplayerScreen::MakeInfoText(false, "AVeryLongMapNameIndeed");
    EXPECT_NE(info.find(":  AVeryLongMapNam\\n"), std::string::npos) << info;
    EXPECT_EQ(info.rfind("INFO\\z\\f", 0), 0u);
    EXPECT_NE(CMultiplayerScreen::MakeInfoText(false, "").find("Standard Map"), std::string::npos);
    EXPECT_NE(CMultiplayerScreen::MakeInfoText(true, "x").find("( geladenes Spiel )"), std::string::npos);
    // The goal's value follows its name, in the words of the new-game screen.
    struct Goal {
        uint8_t kind, value;
        const char* text;
    };
    for (const Goal& g : {Goal{2, 1, "Lord Mayor\\n   2 years\\n"},
                          Goal{6, 17, "\\n   100,000 inhabitants\\n"}, Goal{0, 14, "none\\n   \\n"}}) {
        g_GameSettings.goalKind = g.kind;
        g_GameSettings.goalValue = g.value;
        const std::string text = CMultiplayerScreen::MakeInfoText(false, "");
        EXPECT_NE(text.find(g.text), std::string::npos) << text;
    }
    g_GameSettings.Reset();
}

} // namespace
