// The lobby roster without any window: the lobby commands change it on every machine and tell
// the view what changed through the view notices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/LobbyRoster.h"
#include "commands/SessionTestSupport.h"
#include "world/ViewNotify.h"

namespace {

// Records every lobby notice as a short word.
class RecordingNotices : public CViewNotify {
public:
    // The argument becomes part of the word, so comparing one vector checks which notices came, in
    // which order and for which slot or code.
    void LobbySlotChanged(uint32_t slot) override { seen.push_back("slot" + std::to_string(slot)); }
    void LobbyPlayerPanelChanged() override { seen.push_back("panel"); }
    void LobbyRosterChanged() override { seen.push_back("roster"); }
    void LobbyChatLineAdded(bool dropped) override { seen.push_back(dropped ? "chat-" : "chat"); }
    void LobbyLeft(int32_t code) override { seen.push_back("left" + std::to_string(code)); }
    std::vector<std::string> seen;
};

class LobbyRosterTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildSessionWorld(6);
        // The roster is a global that outlives each test, so both ends of the fixture clear it;
        // otherwise names and chat lines would leak into the next test.
        g_LobbyRoster.Reset();
        SetViewNotify(&notices);
    }
    void TearDown() override {
        // The view pointer goes first because notices dies with the fixture, and a notice sent
        // afterwards would reach a destroyed object.
        SetViewNotify(nullptr);
        g_LobbyRoster.Reset();
        g_Session.Reset();
    }
    static void Run(GameCommand c) { c.Execute(); }

    RecordingNotices notices;
};

TEST_F(LobbyRosterTest, CommandsChangeTheRosterAndTellTheView) {
    g_LobbyRoster.SetLocalId(2);
    Run(MakeLobbyEntryPieceCommand(2, 0x85, 1, 0, "H. Own"));
    Run(MakeLobbyEntryPieceCommand(3, 0x01, 0, 0, "B. Other"));
    EXPECT_EQ(g_LobbyRoster.GetSlot(2).displayName, "H. Own");
    // Slot 3 was given 0x01 as its second argument and reads back town 1.
    EXPECT_EQ(g_LobbyRoster.GetSlot(3).homeTown, 1);
    // Only the own slot's first data changes the player panel.
    EXPECT_EQ(notices.seen, (std::vector<std::string>{"panel", "slot2", "roster", "slot3", "roster"}));

    notices.seen.clear();
    Run(MakeLobbyLeaveCommand(3));
    EXPECT_EQ(g_LobbyRoster.GetSlot(3).filled, 0);
    Run(MakeLobbyLeaveCommand(2)); // the own slot: this machine leaves without a message
    // Leaving the own slot yields neither a slot nor a roster notice. The dash is a minus sign:
    // the code is -1.
    EXPECT_EQ(notices.seen, (std::vector<std::string>{"slot3", "roster", "left-1"}));
}

TEST_F(LobbyRosterTest, LosingTheOwnPlaceLeavesWithTheModesCode) {
    for (const auto& [mode, code] : {std::pair{1u, 30}, std::pair{0u, 34}}) {
        g_LobbyRoster.Reset();
        g_LobbyRoster.SetLocalId(3);
        notices.seen.clear();
        // 0xF7 is 1111 0111 in binary, so bit 3, the local id set above, is the only one clear.
        // Mode 1 must then give code 30 and mode 0 code 34.
        Run(MakeLobbySlotsCommand(0xF7, mode)); // every slot but 3
        EXPECT_TRUE(g_LobbyRoster.IsGameDataComplete()) << mode;
        // This must stop the test, since back() on an empty vector is undefined.
        ASSERT_FALSE(notices.seen.empty());
        EXPECT_EQ(notices.seen.back(), "left" + std::to_string(code));
    }
}

TEST_F(LobbyRosterTest, ChatKeepsTheLastHundredLines) {
    // With 100 lines kept, this sends "0" to "101": "0" and "1" fall out, leaving "2" in front and
    // "101" at the back.
    for (uint32_t i = 0; i < LOBBY_CHAT_LINES_KEPT + 2; ++i)
        Run(MakeLobbyTextPieceCommand(1, 0, std::to_string(i).c_str()));
    const auto& lines = g_LobbyRoster.GetChatLines();
    ASSERT_EQ(lines.size(), LOBBY_CHAT_LINES_KEPT);
    EXPECT_EQ(lines.front().text, "2");
    EXPECT_EQ(lines.back().text, std::to_string(LOBBY_CHAT_LINES_KEPT + 1));
    // Index 99 is the hundredth notice: that line still fitted, so nothing was dropped. The last
    // one pushed an old line out.
    EXPECT_EQ(notices.seen[LOBBY_CHAT_LINES_KEPT - 1], "chat");
    EXPECT_EQ(notices.seen.back(), "chat-");
}

TEST_F(LobbyRosterTest, WithoutAViewTheRosterStillFollowsTheCommands) {
    SetViewNotify(nullptr);
    Run(MakeLobbyEntryPieceCommand(1, 0x82, 1, 0, "A. Berg"));
    Run(MakeLobbyTextPieceCommand(1, 0, "hi"));
    EXPECT_EQ(g_LobbyRoster.GetSlot(1).displayName, "A. Berg");
    EXPECT_EQ(g_LobbyRoster.GetChatLines().back().text, "hi");
    // The recorder still exists but is no longer registered, so an empty list shows that nothing
    // reached it.
    EXPECT_TRUE(notices.seen.empty());
}

} // namespace
