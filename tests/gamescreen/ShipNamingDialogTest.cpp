/*
 * Checks the dialog that names a new ship: the name it proposes, the commands it posts and the
 * question it asks. A test makes ships, opens the dialog for one of them, clicks a button and
 * calls Update, which handles the click and closes the dialog. The result is read from the
 * session's outgoing commands, where a long name is spread over several of them. PostedName joins
 * those pieces again, so a test can compare whole names.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FleetParchmentSupport.h"
#include "commands/GameSettings.h"
#include "commands/handlers/ShipCommands.h"
#include "gamescreen/ShipNamingDialog.h"

namespace {

class ShipNamingDialogTest : public FleetParchmentTest {
protected:
    void SetUp() override {
        FleetParchmentTest::SetUp();
        if (HasFatalFailure()) return;
        g_GameSettings.gameKind = GAMEKIND_NETWORK_A;
        dialog = std::make_unique<CShipNamingDialog>();
        ASSERT_TRUE(dialog->Load("./scripts/parchment.ini", 0));
    }
    void TearDown() override {
        // The dialog goes before the base class takes down the hub and the parchment state it was
        // opened on.
        dialog.reset();
        g_GameSettings = GameSettings{};
        FleetParchmentTest::TearDown();
    }
    // The name the 45/46 commands of a ship spell, in order.
    static std::string PostedName(const std::vector<GameCommand>& posted, uint16_t ship) {
        // The characters of a piece start at byte 4 and the last parameter carries the ship. Zero
        // bytes are filling and are left out, and other commands, such as the time-flow message,
        // are passed over.
        std::string name;
        for (const GameCommand& c : posted) {
            if (c.type != CMD_NAME_SHIP && c.type != CMD_EXTEND_SHIP_NAME) continue;
            EXPECT_EQ(c.params[3], ship);
            for (uint32_t k = 0; k < SHIP_NAME_PIECE; ++k)
                if (const uint8_t ch = c.GetByte(4 + k)) name += static_cast<char>(ch);
        }
        return name;
    }
    std::unique_ptr<CShipNamingDialog> dialog;
};

TEST_F(ShipNamingDialogTest, ProposesTheFirstNameNoCountedShipBears) {
    struct Case {
        const char* own;
        std::vector<std::pair<const char*, uint16_t>> others;
        const char* expected;
    } cases[] = {
        {"Hansa", {}, "Hansa"},
        {"Hansa", {{"Hansa", SHIP_IDLE}, {"Hansa 2", SHIP_AT_SEA}}, "Hansa 3"},
        // A later clash sends the scan back to the first ship.
        {"Hansa", {{"Hansa 2", SHIP_IDLE}, {"Hansa", SHIP_IDLE}}, "Hansa 3"},
        {"Hansa", {{"Hansa", SHIP_BUILDING}, {"Hansa", SHIP_LOST}, {"Hansa", SHIP_WEATHER}}, "Hansa"},
        {"Hansa", {{"Hansa", SHIP_BUILDING}, {"Hansa", SHIP_PARKED}}, "Hansa 2"},
        // Byte-wise: case and a trailing blank make another name.
        {"Hansa", {{"hansa", SHIP_IDLE}, {"Hansa ", SHIP_IDLE}}, "Hansa"},
    };
    for (const Case& c : cases) {
        // Ships of the previous case would still count as bearers of their names.
        g_FleetManager.Reset();
        const uint16_t own = MakeShip(0, 1, c.own);
        for (const auto& [name, state] : c.others)
            Ship(MakeShip(1, 0, name)).state = state;
        // The ship's own name is no clash, so a lone "Hansa" keeps it. With "Hansa 2" and then
        // "Hansa" among the others, the second ship raises the proposal to "Hansa 2", which the
        // first ship already bears. A single pass would miss that; starting over gives "Hansa 3".
        // Ships being built, lost or in SHIP_WEATHER do not count, while parked ones do.
        EXPECT_EQ(CShipNamingDialog::ProposeName(own), c.expected) << c.expected;
    }
}

TEST_F(ShipNamingDialogTest, CloseButtonPostsTheProposalNotTheEditedText) {
    const uint16_t own = MakeShip(0, 1, "Hansa");
    MakeShip(1, 0, "Hansa");
    dialog->Open(own);
    ASSERT_TRUE(dialog->IsOpen());
    EXPECT_STREQ(dialog->GetEditBox().GetText(), "Hansa 2");
    // The typed text must have no effect here: the close button stands for accepting the proposal.
    dialog->GetEditBox().SetText("Typed");
    Click(dialog->GetCloseButton());
    dialog->Update();
    EXPECT_FALSE(dialog->IsOpen());
    const std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, uint32_t(CMD_NAME_SHIP));
    EXPECT_EQ(PostedName(posted, own), "Hansa 2");
    EXPECT_EQ(hub.FindChild(&dialog->GetEditBox()), -1);
}

TEST_F(ShipNamingDialogTest, NameButtonSplitsTheTypedNameIntoPiecesOfTwelve) {
    const uint16_t own = MakeShip(0, 1, "Hansa");
    struct Case {
        std::string typed;
        std::vector<uint32_t> types;
    } cases[] = {
        {"Short", {CMD_NAME_SHIP}},
        {"ABCDEFGHIJKL", {CMD_NAME_SHIP}},
        {"ABCDEFGHIJKLM", {CMD_NAME_SHIP, CMD_EXTEND_SHIP_NAME}},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcd", {CMD_NAME_SHIP, CMD_EXTEND_SHIP_NAME, CMD_EXTEND_SHIP_NAME}},
    };
    for (const Case& c : cases) {
        // Commands of the previous case are still queued and would be counted again.
        ClearOutgoing();
        dialog->Open(own);
        dialog->GetEditBox().SetText(c.typed.c_str());
        Click(dialog->GetNameButton());
        dialog->Update();
        EXPECT_EQ(dialog->GetName(), c.typed);
        const std::vector<GameCommand> posted = Outgoing();
        ASSERT_EQ(posted.size(), c.types.size()) << c.typed;
        for (size_t i = 0; i < posted.size(); ++i)
            EXPECT_EQ(posted[i].type, c.types[i]) << c.typed << " " << i;
        // Thirty characters travel as 12 + 12 + 6, and thirteen as 12 + 1. Exactly twelve need no
        // second command.
        EXPECT_EQ(PostedName(posted, own), c.typed);
        // The first piece is zero-filled after a short name.
        if (c.typed.size() < SHIP_NAME_PIECE) {
            EXPECT_EQ(posted[0].GetByte(static_cast<uint32_t>(4 + c.typed.size())), 0);
        }
    }
}

TEST_F(ShipNamingDialogTest, TimeFlowMessageOnlyInSinglePlayerKindsAndNameOnlyWithLocalMerchant) {
    const uint16_t own = MakeShip(0, 1, "Hansa");
    struct Case {
        uint8_t kind;
        uint16_t local;
        size_t names;
        bool timeFlow;
    } cases[] = {
        {GAMEKIND_HOTSEAT, 0, 1, false}, {GAMEKIND_NETWORK_B, 0, 1, false}, {GAMEKIND_SINGLE, 0, 1, true},
        {GAMEKIND_CAMPAIGN, 0, 1, true}, {GAMEKIND_SINGLE, 5, 0, true},
    };
    for (const Case& c : cases) {
        ClearOutgoing();
        g_GameSettings.gameKind = c.kind;
        // With local index 5 no name is posted, yet the single-player kind still sends its
        // time-flow message, so the two conditions are independent.
        g_Session.localMerchantIndex = c.local;
        dialog->Open(own);
        Click(dialog->GetCloseButton());
        dialog->Update();
        const std::vector<GameCommand> posted = Outgoing();
        ASSERT_EQ(posted.size(), c.names + (c.timeFlow ? 1 : 0)) << int(c.kind);
        if (c.timeFlow) {
            // The time-flow message comes after the name, hence the look at the last command.
            const GameCommand& last = posted.back();
            EXPECT_EQ(last.type, uint32_t(MSG_TIME_FLOW));
            for (uint32_t p : last.params)
                EXPECT_EQ(p, 0xFFFFFFFFu);
        }
    }
}

TEST_F(ShipNamingDialogTest, QuestionFollowsTheShipType) {
    EXPECT_STREQ(CShipNamingDialog::QuestionFor(0),
                 "\\c\\f1_By what name do you want your new snaikka to be known as?");
    EXPECT_STREQ(CShipNamingDialog::QuestionFor(3),
                 "\\c\\f1_By what name do you want your new hulk to be known as?");
    // Types 0 to 3 have a question; a type past them gives an empty text, not a null pointer.
    EXPECT_STREQ(CShipNamingDialog::QuestionFor(4), "");
}

} // namespace
