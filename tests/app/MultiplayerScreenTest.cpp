// The multiplayer screen's roster: chat list, start button, slot mask and merchants, the
// network messages, leaving the lobby, and the lobby rows as drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "2DLib/WidgetTestSupport.h"
#include "app/MessageBoxScreen.h"
#include "app/MultiplayerScreen.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "gamescreen/WindowNotices.h"

namespace {

// Fixture for the checks that need no drawing: it publishes its own screen and notices through the
// globals, so code reaching for the global screen meets the same object the test inspects.
class MultiplayerScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Session.Reset();
        g_LobbyRoster.Reset();
        g_pMultiplayerScreen = &screen;
        SetViewNotify(&notices);
        screen.Reset(0, 8, 0);
    }
    // The globals must be cleared here because they point at members that die with the fixture.
    // The message box pointer and the quitting flag are set by just one test, but its box is a
    // local that is already gone by now, so the pointer may not survive into the next test.
    void TearDown() override {
        SetViewNotify(nullptr);
        g_pMultiplayerScreen = nullptr;
        g_LobbyRoster.Reset();
        g_pMessageBoxScreen = nullptr;
        g_FrameState.quitting = false;
        g_Session.Reset();
    }
    CWindowNotices notices;
    // Takes the two steps a chat line needs: the text goes into the sender's incoming buffer
    // first, then AddChatLine is told which slot's buffer to append.
    void AddLine(uint32_t slot, const std::string& text) {
        screen.GetIncomingChat(slot) = text;
        screen.AddChatLine(slot);
    }

    CMultiplayerScreen screen;
};

TEST_F(MultiplayerScreenTest, ChatKeepsAHundredLinesAndFollowsOnlyFromTheEnd) {
    // Without the chat font ten lines are visible.
    for (int32_t i = 0; i < 10; ++i)
        AddLine(1, "line " + std::to_string(i));
    EXPECT_EQ(screen.GetChatFirstVisible(), 0);
    AddLine(2, "line 10");
    EXPECT_EQ(screen.GetChatFirstVisible(), 1); // it showed the last line: it follows
    screen.ScrollChatTo(0);
    AddLine(2, "line 11");
    EXPECT_EQ(screen.GetChatFirstVisible(), 0); // scrolled back: it stays
    // Brings the total to 101 lines, numbered 0 to 100, which is one more than the list keeps.
    for (int32_t i = 12; i <= 100; ++i)
        AddLine(3, "line " + std::to_string(i));
    ASSERT_EQ(screen.GetChatLines().size(), LOBBY_CHAT_LINES_KEPT);
    EXPECT_EQ(screen.GetChatLines().front().text, "line 1"); // the 101st dropped the oldest
    EXPECT_EQ(screen.GetChatLines().back().text, "line 100");
    EXPECT_EQ(screen.GetChatLines().back().sender, 3);
    EXPECT_TRUE(screen.HasNewChatLine());
    screen.ScrollChatTo(90);
    AddLine(4, "line 101");
    EXPECT_EQ(screen.GetChatFirstVisible(), 90); // the oldest went, the view followed the end
    EXPECT_EQ(screen.GetChatLines()[90].text, "line 92");
    screen.AddChatLine(8); // no such sender
    EXPECT_EQ(screen.GetChatLines().back().text, "line 101");
}

TEST_F(MultiplayerScreenTest, ChatPrefixDropsTheInitial) {
    struct Case {
        const char* displayName;
        const char* prefix;
    };
    const Case cases[] = {
        {"A. Berg", "<Berg>   "},
        {"Bergmann", "<Bergmann>   "}, // no first name: the family name stays whole
        {"???", "<???"
                ">   "},
        {"", "<>   "},
    };
    for (const Case& c : cases) {
        screen.GetSlot(2).displayName = c.displayName;
        EXPECT_EQ(screen.GetChatPrefix(2), c.prefix) << c.displayName;
    }
}

TEST_F(MultiplayerScreenTest, RosterMaskAndMerchants) {
    EXPECT_EQ(screen.GetSlotMask(), 0xFF);
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i) {
        const LobbySlot& s = screen.GetSlot(i);
        EXPECT_EQ(s.displayName, "???");
        EXPECT_EQ(s.homeTown, LOBBY_NO_TOWN);
        EXPECT_EQ(s.merchant, LOBBY_NO_MERCHANT);
        EXPECT_EQ(s.state, LOBBY_OPEN);
    }
    // The mask has one bit per slot, and closed wins over marked: clearing bit 3 of 0xFF gives
    // 0xF7. Slot 5 is marked too, but taken, so its bit stays.
    screen.GetSlot(3).state = LOBBY_CLOSED | LOBBY_MARKED; // marked but closed
    screen.GetSlot(5).state = LOBBY_TAKEN | LOBBY_MARKED;
    EXPECT_EQ(screen.GetSlotMask(), 0xF7);

    // The list order matters, since some calls take a merchant number and others a position in
    // this list: 7 is at 0, 3 at 1 and 9 at 2.
    screen.SetFreeMerchants({7, 3, 9});
    screen.SetLocalId(1);
    screen.GetSlot(1).merchant = 3;
    screen.GetSlot(4).merchant = 9;
    EXPECT_FALSE(screen.IsMerchantFree(3));
    EXPECT_TRUE(screen.IsMerchantFree(7));
    // Merchant 9 is found at position 2 although slot 4 holds him: this lookup searches the list
    // and ignores who plays whom, unlike IsMerchantFree. A number not in the list gives -1.
    EXPECT_EQ(screen.FindFreeMerchant(9), 2);
    EXPECT_EQ(screen.FindFreeMerchant(4), -1);
    EXPECT_EQ(screen.GetFreeMerchant(0), 7);
    // Position 3 is one past the end of the three entries and yields the "no merchant" value.
    EXPECT_EQ(screen.GetFreeMerchant(3), LOBBY_NO_MERCHANT);
    EXPECT_TRUE(screen.IsMerchantSelectable(1));  // the local slot's own merchant
    EXPECT_FALSE(screen.IsMerchantSelectable(2)); // another slot plays him
    EXPECT_FALSE(screen.IsMerchantSelectable(-1));
}

TEST_F(MultiplayerScreenTest, StartButtonOnlyOnTheHost) {
    screen.SetLocalId(0);
    // Closing slots 2 to 7 leaves just slots 0 and 1 to decide the button. Closed slots need no
    // ready player, or the button could not become enabled below.
    for (uint32_t i = 2; i < LOBBY_SLOTS; ++i)
        screen.GetSlot(i).state = LOBBY_CLOSED;
    screen.GetSlot(0).ready = 1;
    screen.UpdateStartButton();
    EXPECT_FALSE(screen.GetStartButton().IsEnabled()); // slot 1 is open without a ready player
    screen.GetSlot(1).ready = 1;
    screen.UpdateStartButton();
    EXPECT_TRUE(screen.GetStartButton().IsEnabled());
    // The roster is now the same as in the first check, where the host's button was disabled. Only
    // the local id differs, so an unready slot does not disable the button for a client.
    screen.SetLocalId(1);
    screen.GetSlot(1).ready = 0;
    screen.UpdateStartButton();
    EXPECT_TRUE(screen.GetStartButton().IsEnabled());
}

TEST_F(MultiplayerScreenTest, NetworkErrorsShowTheirTextsAndOthersTheirCode) {
    CMessageBoxScreen box;
    g_pMessageBoxScreen = &box;
    g_FrameState.quitting = true; // the modal box returns at once
    struct Case {
        int32_t code;
        const char* line1;
        const char* line2;
    };
    // Codes without a text of their own fall back to the generic line plus the number, negative
    // ones included. One box serves all cases, so the order counts: code 20 follows 19, and its
    // empty lines show that the previous texts were replaced. Likewise, code 32 must clear the
    // second line left by -1.
    const Case cases[] = {
        {0, "The network could", "not be initialised!"},
        {500, "Error allocating", "memory!"},
        {24, "The server is not responding or", "no more places are available!"},
        {1, "Network problems!", "Code 1"},
        {19, "Network problems!", "Code 19"},
        {20, "", ""},
        {35, "Network problems!", "Code 35"},
        {36, "The server has a different", "Version of Korvadine III!"},
        {-1, "Network problems!", "Code -1"},
        {32, "The password you entered has not been recognised!", ""},
    };
    for (const Case& c : cases) {
        screen.ShowNetworkError(c.code);
        EXPECT_EQ(box.GetLine1(), c.line1) << c.code;
        EXPECT_EQ(box.GetLine2(), c.line2) << c.code;
        EXPECT_EQ(box.GetKind(), kMessageBoxOk);
    }
}

TEST_F(MultiplayerScreenTest, LeavingEndsTheWaitTheLobbyAndTheSession) {
    g_Session.Host(1, false, "", true);
    // Each value set from here on differs from the one expected after Leave, so a field that Leave
    // failed to reset would show up.
    screen.SetLocalId(2);
    screen.SetPage(LOBBY_PAGE_CLIENT);
    screen.SetConnectionKind(LOBBY_KIND_INTERNET);
    screen.SetWaiting(true);
    screen.GetSlot(2).filled = 1;
    AddLine(2, "bye");
    screen.Leave();
    EXPECT_FALSE(screen.IsWaiting());
    EXPECT_EQ(screen.GetPage(), LOBBY_PAGE_CHOICE);
    EXPECT_EQ(screen.GetConnectionKind(), LOBBY_KIND_NONE);
    EXPECT_EQ(screen.GetLocalId(), -1);
    EXPECT_EQ(screen.GetSlot(2).filled, 0);
    EXPECT_TRUE(screen.GetChatLines().empty());
    EXPECT_EQ(g_Session.flags, 0u);
}

TEST_F(MultiplayerScreenTest, ResetClosesNothingAndKeepsTheMatchmakingFlag) {
    // The 4 passed here does not shrink the roster: the maximum still reads 8 and the mask still
    // has all eight bits.
    screen.Reset(2, 4, 0x0100007F);
    EXPECT_EQ(screen.GetRequest(), 2);
    EXPECT_EQ(screen.GetHostAddress(), 0x0100007Fu);
    EXPECT_TRUE(screen.IsMatchmaking());
    // Back on the choice page every visit has eight usable slots.
    EXPECT_EQ(screen.GetMaxPlayers(), 8);
    EXPECT_EQ(screen.GetSlotMask(), 0xFF);
    // A later Reset with request 0 does not clear the matchmaking flag, so callers cannot rely on
    // Reset for that.
    screen.Reset(0, 8, 0);
    EXPECT_TRUE(screen.IsMatchmaking());
}

// ---- the lobby rows as drawn ----

class MultiplayerScreenDrawTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the set-up would carry on after a failed start.
        if (HasFatalFailure()) return;
        g_Session.Reset();
        g_LobbyRoster.Reset();
        screen.Reset(0, 8, 0);
    }
    void TearDown() override {
        g_LobbyRoster.Reset();
        g_Session.Reset();
        WidgetTest::TearDown();
    }
    // Pixels of the colour, give or take the blending's rounding.
    static int32_t CountPixels(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t rgb) {
        // Compares one colour channel, chosen by the shift, with a tolerance of 2: for 0x44 it
        // accepts 0x42 to 0x46.
        auto near = [](uint32_t a, uint32_t b, int32_t shift) {
            return std::abs(static_cast<int32_t>((a >> shift) & 0xFF) -
                            static_cast<int32_t>((b >> shift) & 0xFF)) <= 2;
        };
        int32_t n = 0;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x) {
                const uint32_t p = Pixel(RYN_BACK_BUFFER, x, y);
                // The top byte is not compared, so alpha has no influence. A pixel counts as 1
                // only if all three channels match.
                n += near(p, rgb, 0) && near(p, rgb, 8) && near(p, rgb, 16);
            }
        return n;
    }
    // Paints the buffer white first so that darkening by the screen can be measured. The previous
    // constant colour is restored before Draw, which would otherwise start with the white set for
    // the fill.
    void DrawOnWhite() {
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_SetClipRect(0, 0, 800, 600);
        ryn_Set2dClippingMode(RYN_CLIP_RECT);
        const uint32_t previous = ryn_SetConstantColor(0xFFFFFFFFu);
        ryn_FillSolidRect(0, 0, 800, 600);
        ryn_SetConstantColor(previous);
        screen.Draw(RYN_BACK_BUFFER);
    }
    // Rows are 28 pixels apart: slot 2 starts at 103 + 56 = 159. The tests scan from 4 above to 22
    // below, 26 rows in all, so neighbouring strips do not overlap.
    static int32_t RowY(int32_t slot) { return 103 + 28 * slot; }

    CMultiplayerScreen screen;
};

TEST_F(MultiplayerScreenDrawTest, RowsShowReadinessAndFreePlaces) {
    screen.SetPage(LOBBY_PAGE_HOST);
    screen.SetConnectionKind(LOBBY_KIND_NETWORK);
    screen.SetLocalId(0);
    LobbySlot& host = screen.GetSlot(0);
    host.displayName = "H. Host";
    host.filled = host.ready = 1;
    host.state = LOBBY_TAKEN | LOBBY_MARKED;
    screen.GetSlot(1).ready = 0;
    screen.GetSlot(2).state = LOBBY_CLOSED;
    screen.GetSlot(2).ready = 1; // a closed slot never shows "ready"
    DrawOnWhite();

    // The bands darken what lies under them.
    const uint32_t band = Pixel(RYN_BACK_BUFFER, 368, RowY(1) - 3) & 0xFFFFFF;
    EXPECT_LT(band & 0xFF, 0x80u);
    // x = 360 lies left of the band and must keep the white background, which shows that the
    // darkening at 368 comes from the band and not from the whole screen.
    EXPECT_EQ(Pixel(RYN_BACK_BUFFER, 360, RowY(1)) & 0xFFFFFF, 0xFFFFFFu);
    const uint32_t green = 0x44FF44;
    EXPECT_GT(CountPixels(700, RowY(0) - 4, 772, RowY(0) + 22, green), 0);
    EXPECT_EQ(CountPixels(700, RowY(1) - 4, 772, RowY(1) + 22, green), 0);
    EXPECT_EQ(CountPixels(700, RowY(2) - 4, 772, RowY(2) + 22, green), 0);
    // "--- available ---" and "--- not available ---" in white; the latter is wider.
    const int32_t open = CountPixels(400, RowY(1) - 4, 600, RowY(1) + 22, 0xFFFFFF);
    const int32_t closed = CountPixels(400, RowY(2) - 4, 600, RowY(2) + 22, 0xFFFFFF);
    EXPECT_GT(open, 0);
    EXPECT_GT(closed, open);
}

TEST_F(MultiplayerScreenDrawTest, OwnChatLinesStandOutInBlue) {
    screen.SetPage(LOBBY_PAGE_CLIENT);
    screen.SetConnectionKind(LOBBY_KIND_NETWORK);
    screen.SetLocalId(1);
    screen.GetIncomingChat(1) = "MMMM mine";
    screen.AddChatLine(1);
    screen.GetIncomingChat(3) = "MMMM theirs";
    screen.AddChatLine(3);
    DrawOnWhite();
    const int32_t rowHeight = GetFont(1)->GetHeight();
    // A height of zero would make both strips below empty, and the check that the second has no
    // blue would then prove nothing.
    ASSERT_GT(rowHeight, 0);
    EXPECT_GT(CountPixels(371, 334, 748, 334 + rowHeight, 0x0CA0FF), 0);
    // The second strip holds slot 3's line. The local id is 1, so this line must be white, without
    // any of the blue used for slot 1's.
    EXPECT_EQ(CountPixels(371, 334 + rowHeight, 748, 334 + 2 * rowHeight, 0x0CA0FF), 0);
    EXPECT_GT(CountPixels(371, 334 + rowHeight, 748, 334 + 2 * rowHeight, 0xFFFFFF), 0);
}

} // namespace

namespace {

// The description a lobby shows of its game: the town production follows the objective, and
// the goal's value has its own line only when a goal is set.
TEST(GameDescriptionTest, TheTownProductionIsNamedAfterTheObjective) {
    struct Case {
        uint8_t goalKind, production;
        std::vector<std::string> labels;
        const char* productionText;
    };
    const std::vector<std::string> plain = {
        "Starting year", "Level of difficulty", "Objective conditions", "Town production",
        "Game speed",    "Starting capital",    "Needs of the citizens"};
    std::vector<std::string> withGoal = plain;
    // Index 3 is directly after "Objective conditions", so the goal's unlabelled line pushes "Town
    // production" from 3 to 4.
    withGoal.insert(withGoal.begin() + 3, "");
    const Case cases[] = {{0, 1, plain, "realistic"}, {0, 0, plain, "random"}, {1, 1, withGoal, "realistic"}};
    for (const Case& c : cases) {
        GameSettings s;
        s.goalKind = c.goalKind;
        // The goal value is set in every case, even with goal kind 0, so it is the kind and not
        // the value that must decide whether the extra line appears.
        s.goalValue = 1;
        s.production = c.production;
        std::vector<std::string> labels;
        std::string production;
        for (const GameDescriptionLine& line : DescribeGame(s)) {
            labels.push_back(line.label);
            // Looked up by label because its position depends on the goal line.
            if (line.label == "Town production") production = line.value;
            // Comparing labels alone would accept a blank line here, so the unlabelled line is
            // also required to carry a value.
            if (line.label.empty()) {
                EXPECT_FALSE(line.value.empty());
            }
        }
        // The conversion to int makes a failure print the number; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(labels, c.labels) << int{c.goalKind};
        EXPECT_EQ(production, c.productionText) << int{c.production};
    }
}

} // namespace
