// The lobby commands as the multiplayer screen shows them: names and chat lines assembled from
// pieces, slots opened and closed, players leaving, the merchants of a loaded game, the host's
// start, and what arrives from a hostile or broken peer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2DLib/ScreenList.h"
#include "app/MessageBoxScreen.h"
#include "app/MultiplayerScreen.h"
#include "commands/SessionTestSupport.h"
#include "gamescreen/WindowNotices.h"

namespace {

class LobbyScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildSessionWorld(6);
        g_LobbyRoster.Reset();
        g_pMultiplayerScreen = &screen;
        SetViewNotify(&notices);
        screen.Reset(0, 8, 0);
    }
    void TearDown() override {
        SetViewNotify(nullptr);
        g_LobbyRoster.Reset();
        g_pMultiplayerScreen = nullptr;
        g_pMessageBoxScreen = nullptr;
        g_FrameState.quitting = false;
        g_Session.Reset();
    }

    static void Run(GameCommand c) { c.Execute(); }

    // The lobby of the machine with player id `id`. The session stays a local one, whose
    // lockstep runs the posted commands itself, unless a test makes it networked.
    void EnterLobby(int32_t id, int32_t page = LOBBY_PAGE_CLIENT) {
        screen.SetLocalId(id);
        screen.SetPage(page);
        screen.SetConnectionKind(LOBBY_KIND_NETWORK);
        g_Session.localPlayerId = id;
    }

    // A message box that answers at once, so that the modal error can be read afterwards.
    void UseMessageBox() {
        g_pMessageBoxScreen = &box;
        g_FrameState.quitting = true;
        box.SetMessage("before", "before", kMessageBoxYesNo);
    }

    static GameCommand NamePiece(uint8_t slot, uint8_t choice, uint8_t ready, uint8_t length,
                                 const char* chars) {
        return MakeLobbyEntryPieceCommand(slot, choice, ready, length, chars);
    }

    // Every field of the roster, for comparing before and after.
    std::string Roster() {
        std::string out;
        for (uint32_t i = 0; i < LOBBY_SLOTS; ++i) {
            const LobbySlot& s = screen.GetSlot(i);
            out += s.displayName + "|" + std::to_string(s.homeTown) + "," + std::to_string(s.gender) + "," +
                   std::to_string(s.merchant) + "," + std::to_string(s.filled) + "," +
                   std::to_string(s.ready) + "," + std::to_string(s.state) + "|" + screen.GetIncomingChat(i) +
                   ";";
        }
        return out + std::to_string(screen.GetChatLines().size());
    }

    CWindowNotices notices;
    CMultiplayerScreen screen;
    CMessageBoxScreen box;
};

TEST_F(LobbyScreenTest, NameIsCutAndAppendedAcrossPieces) {
    EnterLobby(2);
    // 0x85: home town 5 and the gender bit (male).
    Run(NamePiece(3, 0x85, 1, 0, "H. Albrechts"));
    Run(NamePiece(3, 0x85, 1, 12, "ohn"));
    const LobbySlot& s = screen.GetSlot(3);
    EXPECT_EQ(s.displayName, "H. Albrechtsohn");
    EXPECT_EQ(s.homeTown, 5);
    EXPECT_EQ(s.gender, 1);
    EXPECT_EQ(s.ready, 1);
    EXPECT_EQ(s.filled, 1);
    EXPECT_EQ(s.state, LOBBY_OPEN); // the entry says nothing about the slot's state

    struct Case {
        uint8_t length;
        const char* chars;
        const char* expected;
    };
    // A re-sent entry starts again at 0; an offset beyond the name appends at its end.
    const Case cases[] = {
        {0, "B. Kurz", "B. Kurz"},
        {3, "Lang", "B. Lang"},
        {200, "e", "B. Lange"},
        {8, "", "B. Lange"},
    };
    for (const Case& c : cases) {
        Run(NamePiece(3, 0x03, 0, c.length, c.chars));
        EXPECT_EQ(s.displayName, c.expected) << static_cast<int>(c.length);
        EXPECT_EQ(s.homeTown, 3);
        EXPECT_EQ(s.gender, 0);
        EXPECT_EQ(s.ready, 0);
    }
}

TEST_F(LobbyScreenTest, ChatLinesAreAssembledAndEndedByAShortPiece) {
    EnterLobby(1);
    // Lengths around the piece size: a multiple of 14 ends with an empty piece.
    for (size_t length : {0u, 1u, 13u, 14u, 15u, 28u, 30u}) {
        std::string text;
        for (size_t i = 0; i < length; ++i)
            text.push_back(static_cast<char>('a' + i % 26));
        const size_t before = screen.GetChatLines().size();
        g_Session.SendLobbyText(text.c_str(), 4);
        g_Session.RunLockstep(0);
        ASSERT_EQ(screen.GetChatLines().size(), before + 1) << length;
        EXPECT_EQ(screen.GetChatLines().back().text, text);
        EXPECT_EQ(screen.GetChatLines().back().sender, 4);
    }
    // Pieces of two senders interleave without mixing; a full piece alone ends nothing.
    Run(MakeLobbyTextPieceCommand(5, 0, "fifteen chars."));
    Run(MakeLobbyTextPieceCommand(6, 0, "other"));
    Run(MakeLobbyTextPieceCommand(5, 1, "!"));
    const auto& lines = screen.GetChatLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].text, "other");
    EXPECT_EQ(lines.back().text, "fifteen chars.!");
    EXPECT_EQ(lines.back().sender, 5);
    // A new line starts with piece 0, which cuts away the last one.
    Run(MakeLobbyTextPieceCommand(5, 0, "new"));
    EXPECT_EQ(lines.back().text, "new");
}

TEST_F(LobbyScreenTest, SlotIndicesOutOfRangeChangeNothing) {
    EnterLobby(0, LOBBY_PAGE_HOST);
    Run(NamePiece(1, 0x82, 1, 0, "A. Berg"));
    const std::string before = Roster();
    const GameCommand refused[] = {
        NamePiece(8, 0x82, 1, 0, "X. Eight"),
        NamePiece(255, 0x82, 1, 0, "X. Last"),
        MakeLobbyTextPieceCommand(8, 0, "hi"),
        MakeLobbyTextPieceCommand(200, 0, "hi"),
        MakeLobbyLeaveCommand(8),
        MakeLobbyLeaveCommand(0xFFFFFFFFu),
        MakeLobbyLeaveCommand(0x100), // only the low byte would be slot 0
    };
    for (const GameCommand& c : refused) {
        Run(c);
        EXPECT_EQ(Roster(), before) << c.type << " " << c.params[0];
    }
    EXPECT_EQ(screen.GetPage(), LOBBY_PAGE_HOST);
}

TEST_F(LobbyScreenTest, HostileBytesAreBlankedAndBounded) {
    EnterLobby(1);
    // Control characters (the text layout's escapes) never reach a name or a chat line.
    Run(NamePiece(2, 0, 0, 0, "\x1b\f1_A\n\tB\x7f"));
    EXPECT_EQ(screen.GetSlot(2).displayName, "  1_A  B ");
    Run(MakeLobbyTextPieceCommand(2, 0, "\f0_red\r"));
    EXPECT_EQ(screen.GetChatLines().back().text, " 0_red ");

    // Lengths and piece numbers that only ever grow cannot make the texts grow without bound.
    for (uint32_t i = 0; i < 300; ++i) {
        Run(NamePiece(3, 0, 0, 255, "ABCDEFGHIJKL"));
        Run(MakeLobbyTextPieceCommand(3, 255, "ABCDEFGHIJKLMN"));
    }
    EXPECT_EQ(screen.GetSlot(3).displayName.size(), LOBBY_NAME_MAX);
    EXPECT_EQ(screen.GetIncomingChat(3).size(), LOBBY_CHAT_LINE_MAX);
    Run(MakeLobbyTextPieceCommand(3, 255, "end"));
    EXPECT_EQ(screen.GetChatLines().back().text.size(), LOBBY_CHAT_LINE_MAX);

    // Bytes of a home town beyond the towns show as unknown rather than read past a table.
    Run(NamePiece(4, 0x7F, 0, 0, "Z. Far"));
    EXPECT_EQ(screen.GetSlot(4).homeTown, 0x7F);
    EXPECT_EQ(screen.GetTownName(screen.GetSlot(4).homeTown), "???");
}

TEST_F(LobbyScreenTest, OpeningAndClosingSlots) {
    EnterLobby(2);
    LobbySlot& taken = screen.GetSlot(5);
    taken.state = LOBBY_TAKEN;
    taken.filled = taken.ready = 1;
    taken.merchant = 3;
    LobbySlot& closed = screen.GetSlot(1);
    closed.state = LOBBY_CLOSED;
    closed.ready = 1;
    closed.merchant = 4;
    LobbySlot& open = screen.GetSlot(0);
    open.filled = open.ready = 1;
    Run(MakeLobbySlotsCommand(0x07, 0)); // slots 0, 1 and 2 (the own one) stay or become open

    EXPECT_EQ(open.state, LOBBY_OPEN);
    EXPECT_EQ(open.ready, 1); // already open: untouched
    EXPECT_EQ(closed.state, LOBBY_OPEN);
    EXPECT_EQ(closed.ready, 0);
    EXPECT_EQ(closed.merchant, LOBBY_NO_MERCHANT);
    for (uint32_t i = 3; i < LOBBY_SLOTS; ++i)
        EXPECT_EQ(screen.GetSlot(i).state, LOBBY_CLOSED) << i;
    EXPECT_EQ(taken.filled, 0);
    EXPECT_EQ(taken.ready, 0);
    EXPECT_EQ(taken.merchant, LOBBY_NO_MERCHANT);
    EXPECT_EQ(screen.GetSlotMask(), 0x07);
    EXPECT_EQ(screen.GetPage(), LOBBY_PAGE_CLIENT);
    EXPECT_EQ(g_Session.flags, SESSION_SINGLE);
}

TEST_F(LobbyScreenTest, ClosingTheOwnSlotLeavesWithTheModesText) {
    struct Case {
        uint32_t mode;
        const char* line1;
        const char* line2;
    };
    const Case cases[] = {
        {1, "The server has terminated", "the game."},
        {0, "The server is not responding", "your connection."},
        {7, "The server is not responding", "your connection."},
    };
    for (const Case& c : cases) {
        screen.Reset(0, 8, 0);
        EnterLobby(3);
        UseMessageBox();
        screen.SetWaiting(true);
        screen.SetGameDataComplete(false);
        Run(NamePiece(1, 0x82, 1, 0, "A. Berg"));
        Run(MakeLobbySlotsCommand(0xF7, c.mode)); // every slot but 3
        EXPECT_EQ(box.GetLine1(), c.line1) << c.mode;
        EXPECT_EQ(box.GetLine2(), c.line2) << c.mode;
        EXPECT_EQ(box.GetKind(), kMessageBoxOk);
        EXPECT_EQ(screen.GetPage(), LOBBY_PAGE_CHOICE);
        EXPECT_EQ(screen.GetLocalId(), -1);
        EXPECT_FALSE(screen.IsWaiting());
        EXPECT_TRUE(screen.IsGameDataComplete()); // a waiting client stops waiting
        EXPECT_EQ(g_Session.flags, 0u);
        EXPECT_EQ(screen.GetSlot(1).filled, 0); // the roster went with the lobby
    }
}

TEST_F(LobbyScreenTest, HostEndingTheGameDropsTheSessionOnlyWithModeOne) {
    for (uint32_t mode : {0u, 1u}) {
        screen.Reset(0, 8, 0);
        EnterLobby(0, LOBBY_PAGE_HOST);
        g_Session.flags = SESSION_NET_HOST;
        Run(MakeLobbySlotsCommand(0x01, mode));
        EXPECT_EQ(screen.GetSlotMask(), 0x01);
        EXPECT_EQ(screen.GetPage(), LOBBY_PAGE_HOST); // the host's own slot stays
        EXPECT_EQ(g_Session.flags, mode == 1 ? 0u : SESSION_NET_HOST) << mode;
    }
    // A local game is not ended by a stray mode-1 command.
    screen.Reset(0, 8, 0);
    EnterLobby(0, LOBBY_PAGE_HOTSEAT);
    g_Session.flags = SESSION_HOTSEAT;
    Run(MakeLobbySlotsCommand(0x01, 1));
    EXPECT_EQ(g_Session.flags, SESSION_HOTSEAT);
}

TEST_F(LobbyScreenTest, HostCanStartOnceEveryOpenSlotIsReady) {
    EnterLobby(0, LOBBY_PAGE_HOST);
    screen.GetSlot(0).state = LOBBY_TAKEN | LOBBY_MARKED;
    screen.GetSlot(0).ready = 1;
    Run(NamePiece(0, 0x82, 1, 0, "H. Host"));
    EXPECT_FALSE(screen.GetStartButton().IsEnabled()); // open slots without a player
    Run(NamePiece(2, 0x81, 1, 0, "C. Client"));
    Run(MakeLobbySlotsCommand(0x05, 0)); // the empty slots closed
    EXPECT_TRUE(screen.GetStartButton().IsEnabled());
    Run(NamePiece(2, 0x81, 0, 0, "C. Client")); // no longer ready
    EXPECT_FALSE(screen.GetStartButton().IsEnabled());
    Run(MakeLobbyLeaveCommand(2)); // he leaves: his slot is open and not ready
    EXPECT_FALSE(screen.GetStartButton().IsEnabled());
    Run(MakeLobbySlotsCommand(0x01, 0));
    EXPECT_TRUE(screen.GetStartButton().IsEnabled());

    // On a client the button is not the roster's to change.
    screen.Reset(0, 8, 0);
    EnterLobby(1);
    screen.GetStartButton().Enable(true);
    Run(NamePiece(2, 0x81, 0, 0, "C. Client"));
    EXPECT_TRUE(screen.GetStartButton().IsEnabled());
}

// The host is told what keeps Start grey: the free rows he closes by hand and the players not
// yet ready; nothing once Start can be pressed.
TEST_F(LobbyScreenTest, TheHostIsToldWhichRowsKeepStartGrey) {
    EnterLobby(0, LOBBY_PAGE_HOST);
    screen.GetSlot(0).state = LOBBY_TAKEN | LOBBY_MARKED;
    screen.GetSlot(0).ready = 1;
    Run(NamePiece(0, 0x82, 1, 0, "H. Host"));
    Run(MakeLobbySlotsCommand(0x0F, 0)); // rows 5 to 8 closed
    EXPECT_EQ(g_LobbyRoster.StartHint(),
              "Start: close the free rows 2, 3 and 4 (\"--- not available ---\").");
    Run(NamePiece(2, 0x81, 0, 0, "C. Client"));
    EXPECT_EQ(g_LobbyRoster.StartHint(),
              "Start: close the free rows 2 and 4 (\"--- not available ---\"), and wait until row 3 is ready.");
    Run(MakeLobbySlotsCommand(0x05, 0)); // the empty rows closed
    EXPECT_EQ(g_LobbyRoster.StartHint(), "Start: wait until row 3 is ready.");
    EXPECT_FALSE(screen.GetStartButton().IsEnabled());
    Run(NamePiece(2, 0x81, 1, 0, "C. Client"));
    EXPECT_TRUE(screen.GetStartButton().IsEnabled());
    EXPECT_EQ(g_LobbyRoster.StartHint(), "");
}

TEST_F(LobbyScreenTest, APlayerLeavingTheLobby) {
    struct Case {
        bool loaded;
        uint8_t expectedTown;
    };
    // "No town" is 40 in a new game and the world's town count in a loaded one.
    for (const Case& c : {Case{false, LOBBY_NO_TOWN}, Case{true, 3}}) {
        screen.Reset(0, 8, 0);
        EnterLobby(1);
        screen.SetLoadedGame(c.loaded);
        LobbySlot& other = screen.GetSlot(4);
        other.state = LOBBY_CLOSED;
        other.filled = other.ready = 1;
        other.merchant = 2;
        other.homeTown = 1;
        Run(MakeLobbyLeaveCommand(4));
        EXPECT_EQ(other.state, LOBBY_OPEN);
        EXPECT_EQ(other.filled, 0);
        EXPECT_EQ(other.ready, 0);
        EXPECT_EQ(other.merchant, LOBBY_NO_MERCHANT);
        EXPECT_EQ(other.homeTown, c.expectedTown);
        EXPECT_EQ(screen.GetPage(), LOBBY_PAGE_CLIENT);
        EXPECT_EQ(g_Session.flags, SESSION_SINGLE);
    }
    // The own slot: this machine leaves, without a message.
    UseMessageBox();
    Run(MakeLobbyLeaveCommand(1));
    EXPECT_EQ(screen.GetPage(), LOBBY_PAGE_CHOICE);
    EXPECT_EQ(screen.GetLocalId(), -1);
    EXPECT_EQ(g_Session.flags, 0u);
    EXPECT_EQ(box.GetLine1(), "before");
}

TEST_F(LobbyScreenTest, SlotMerchantsAreTakenOnlyByClients) {
    // Odd merchants as well as even ones; 0xFF for a slot without a merchant.
    const uint8_t merchants[8] = {SLOT_MERCHANT_NONE, 2, 1, 4, 0xFF, 3, 0xFF, 0xFF};
    for (int32_t id : {0, 1}) {
        screen.Reset(0, 8, 0);
        EnterLobby(id);
        for (uint32_t m = 0; m < g_World.merchantCount; ++m)
            g_World.merchants[m].aiKind = 7;
        screen.GetSlot(0).merchant = 5;
        Run(MakeSlotMerchantsCommand(merchants));
        const bool client = id != 0;
        EXPECT_EQ(screen.GetSlot(0).merchant, client ? LOBBY_NO_MERCHANT : 5) << id;
        EXPECT_EQ(screen.GetSlot(1).merchant, client ? 2 : LOBBY_NO_MERCHANT);
        EXPECT_EQ(screen.GetSlot(2).merchant, client ? 1 : LOBBY_NO_MERCHANT);
        EXPECT_EQ(screen.GetSlot(3).merchant, client ? 4 : LOBBY_NO_MERCHANT);
        EXPECT_EQ(screen.GetSlot(4).merchant, LOBBY_NO_MERCHANT);
        EXPECT_EQ(screen.GetSlot(5).merchant, client ? 3 : LOBBY_NO_MERCHANT);
        for (uint32_t m : {1u, 2u, 3u, 4u})
            EXPECT_EQ(g_World.merchants[m].aiKind, client ? 0 : 7) << id << " merchant " << m;
        EXPECT_EQ(g_World.merchants[0].aiKind, 7);
    }
    // A merchant that does not exist refuses the whole command.
    const uint8_t bad[8] = {2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 200};
    g_World.merchants[2].aiKind = 7;
    const std::string before = Roster();
    Run(MakeSlotMerchantsCommand(bad));
    EXPECT_EQ(Roster(), before);
    EXPECT_EQ(g_World.merchants[2].aiKind, 7);
}

// ---- the lobby state a machine announces ----

TEST_F(LobbyScreenTest, AnnouncedStateRebuildsTheEntryOnEveryMachine) {
    EnterLobby(0, LOBBY_PAGE_HOST);
    screen.GetSlot(6).state = LOBBY_CLOSED;
    LobbySlot& own = screen.GetSlot(0);
    own.displayName = "K. Wolkenstein-Oberhausen"; // 25 characters: three pieces
    own.homeTown = 9;
    own.gender = 0;
    own.ready = 1;
    own.filled = 1;
    ClearOutgoing();
    g_Session.SendCommand(MakeAnnounceMessage(133));
    g_Session.RunLockstep(0);
    std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(posted[0], MakeLobbySlotsCommand(0xBF, 0));
    for (uint32_t p = 1; p < 4; ++p) {
        EXPECT_EQ(posted[p].type, CMD_LOBBY_SLOT_NAME);
        EXPECT_EQ(posted[p].GetByte(4), 0);
        EXPECT_EQ(posted[p].GetByte(5), 9);
        EXPECT_EQ(posted[p].GetByte(6), 1);
        EXPECT_EQ(posted[p].GetByte(7), 12 * (p - 1));
    }

    // Another machine (here: the same roster forgotten) takes the entry from the pieces.
    own = LobbySlot{};
    g_Session.RunLockstep(0);
    EXPECT_EQ(own.displayName, "K. Wolkenstein-Oberhausen");
    EXPECT_EQ(own.homeTown, 9);
    EXPECT_EQ(own.gender, 0);
    EXPECT_EQ(own.ready, 1);
    EXPECT_EQ(own.filled, 1);
    EXPECT_EQ(screen.GetSlotMask(), 0xBF);
}

TEST_F(LobbyScreenTest, AnnouncedStateByKindOfGame) {
    // A name of exactly 12 characters ends with an empty piece.
    screen.GetSlot(2).displayName = "A. Bergmann1";
    screen.GetSlot(2).merchant = 4;
    screen.GetSlot(2).filled = 1;
    struct Case {
        uint32_t flags;
        int32_t id;
        bool loaded;
        std::vector<uint32_t> types;
    };
    const Case cases[] = {
        {SESSION_HOTSEAT, 0, false, {}},
        {SESSION_NET_OTHER, 2, false, {CMD_LOBBY_SLOT_NAME, CMD_LOBBY_SLOT_NAME}},
        {SESSION_NET_OTHER, 2, true, {CMD_TAKE_OVER_MERCHANT, CMD_LOBBY_SLOT_NAME, CMD_LOBBY_SLOT_NAME}},
        {SESSION_NET_OTHER, -1, false, {}}, // not in a lobby
        {SESSION_NET_OTHER, 3, false, {}},  // details not entered yet: nothing to show
    };
    for (const Case& c : cases) {
        ClearOutgoing();
        g_Session.flags = c.flags;
        g_Session.localPlayerId = c.id;
        screen.SetLocalId(c.id);
        screen.SetLoadedGame(c.loaded);
        g_Session.AnnounceLobbyState();
        std::vector<uint32_t> types;
        for (const GameCommand& cmd : Outgoing())
            types.push_back(cmd.type);
        EXPECT_EQ(types, c.types) << c.flags << " " << c.loaded;
        if (c.loaded && !types.empty()) {
            EXPECT_EQ(Outgoing()[0], MakeTakeOverMerchantCommand(2, 4));
        }
    }
}

} // namespace
