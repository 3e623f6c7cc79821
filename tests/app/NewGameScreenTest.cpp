/*
 * Exercises the new game screen from its captions, arrows and name fields through to a started
 * single-player game. The fixtures drive a screen held by the shared front-end fixture: a test
 * calls Setup with a game kind, edits the settings or names, lets the screen refresh its buttons,
 * then clicks and reads GetModalResult. What the screen did is read back from global state,
 * chiefly g_Session with its outgoing command blocks, g_GameSettings and the config file on disk.
 * Because that state is shared, the fixture for full starts resets the world, events, fleets and
 * messages before and after each test.
 */
#include <gtest/gtest.h>

#include "seabattle/HarbourScene.h"

#include <algorithm>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "2DLib/FrameClock.h"
#include "FrontEndTestSupport.h"
#include "Profile.h"
#include "app/ConfigFile.h"
#include "app/LoadSaveScreen.h"
#include "commands/MapDefinition.h"
#include "commands/StatHistory.h"
#include "support/CaptionContrast.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

namespace {

// Modal results as the tests see them: -1 while the screen stays open, -2 when it is left by Back
// or Escape, -3 when OK or Start is accepted.
class NewGameScreenTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        // A failing ASSERT in the base SetUp only returns from that function, so it has to be
        // asked for here before newGame is used.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(newGame->Load("./scripts/options.ini", 0));
    }

    // Gives an empty string when the file does not exist, so a search for absent text also
    // succeeds when nothing was written at all.
    static std::string ReadConfig() {
        std::ifstream in("Q9.CFG", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Flattens the linked blocks into one vector in posting order, so tests can index commands
    // without knowing where a block ends. The commands are copies, and the session's own queue
    // stays as it was.
    static std::vector<GameCommand> Outgoing() {
        std::vector<GameCommand> out;
        for (CommandBlock* b = &g_Session.outgoing; b; b = b->next)
            for (uint32_t i = 0; i < b->count; ++i)
                out.push_back(b->commands[i]);
        return out;
    }

    // A map of `n` towns whose selectable slots are those in `selectable`, saved as maps/NAME.gmf.
    static void SaveMap(const char* name, uint32_t n, std::initializer_list<uint32_t> selectable) {
        CMapDefinition map;
        map.InitStandard(n);
        // Whatever flags InitStandard left are wiped first, so that exactly the listed slots end
        // up selectable.
        for (uint32_t i = 0; i < n; ++i)
            map.flags[i] = 0;
        for (uint32_t s : selectable)
            map.flags[s] = MAP_FLAG_SELECTABLE;
        // ASSERT_TRUE needs a function returning void, which is why this helper reports failure
        // through googletest and not through a return value.
        ASSERT_TRUE(map.Save(name));
    }
};

} // namespace

// A name travels in pieces with 12 bytes of text each. The position field tells where a piece's
// characters belong in the whole name: the second piece starts at 12, and the third at 23 because
// the second carries 11 characters.
TEST(NewGameStartCommands, NamePiecesCarryTwelveThenElevenCharactersAndAZero) {
    struct Case {
        const char* name;
        std::vector<uint16_t> positions;
        std::vector<std::string> texts; // the characters of each piece, up to its zero byte
        std::vector<int32_t> zeroAt;    // byte of the piece holding the zero, -1 for none
    };
    // The lengths sit on the edges. 16 characters split into 12 and 4, with the zero at byte 4 of
    // the second piece. 12 characters fill the first piece and leave no room for the zero, so an
    // empty second piece brings it. 11 characters fit together with their zero. 23 characters fill
    // both pieces (12 + 11), and a third piece holding only a zero still follows at position 23.
    const Case cases[] = {
        {"Abcdefghijklmnop", {0, 12}, {"Abcdefghijkl", "mnop"}, {-1, 4}},
        {"Abcdefghijkl", {0, 12}, {"Abcdefghijkl", ""}, {-1, 0}},
        {"Abcdefghijk", {0}, {"Abcdefghijk"}, {11}},
        {"", {0}, {""}, {0}},
        {"Abcdefghijklmnopqrstuvw", {0, 12, 23}, {"Abcdefghijkl", "mnopqrstuvw", ""}, {-1, 11, 0}},
    };
    for (const Case& c : cases) {
        std::vector<GameCommand> out;
        BuildNamePieces(CMD_FIRST_NAME_PIECE, 7, c.name, out);
        ASSERT_EQ(out.size(), c.positions.size()) << c.name;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].type, uint32_t(CMD_FIRST_NAME_PIECE));
            // Bytes 4 and 5 hold the merchant index passed to BuildNamePieces, bytes 6 and 7 the
            // position, and the text starts at byte 8.
            EXPECT_EQ(out[i].GetU16(4), 7) << c.name;
            EXPECT_EQ(out[i].GetU16(6), c.positions[i]) << c.name << " piece " << i;
            std::string text;
            // The bound of 12 ends the loop for a full piece, which has no zero byte of its own.
            for (uint32_t k = 0; k < 12 && out[i].GetByte(8 + k); ++k)
                text += static_cast<char>(out[i].GetByte(8 + k));
            EXPECT_EQ(text, c.texts[i]) << c.name << " piece " << i;
            if (c.zeroAt[i] >= 0) {
                EXPECT_EQ(out[i].GetByte(8 + uint32_t(c.zeroAt[i])), 0) << c.name;
            }
        }
    }
}

TEST(NewGameStartCommands, ClockStartsAtTheDayLengthOfTheSpeed) {
    // The speed numbers are not in order of pace: 0 to 4 get steadily faster, from 468 down to 78
    // ms per tick, while 5 is the slowest at 3515 ms.
    const uint32_t expected[6] = {468, 351, 234, 117, 78, 3515};
    for (int32_t speed = 0; speed < 6; ++speed)
        EXPECT_EQ(GetMsPerTickOfSpeed(speed), expected[speed]) << speed;
}

TEST_F(NewGameScreenTest, OkCaptionAndLobbyKindsReturnWithoutCreatingAGame) {
    // Kind 3 is the single-player game and captions the button Start. Kind 1 shows OK, and
    // accepting it only records the kind and returns, leaving the session flags and the outgoing
    // commands empty.
    newGame->Setup(3);
    EXPECT_STREQ(newGame->GetOkButton().GetTextPtr().GetString(), "Start");
    newGame->Setup(1);
    EXPECT_STREQ(newGame->GetOkButton().GetTextPtr().GetString(), "OK");
    newGame->SetNames("Jakob", "Behrens");
    // Update brings the OK button's enabled state into line with the names, so it has to run
    // between SetNames and the click.
    newGame->Update();
    ASSERT_TRUE(newGame->GetOkButton().IsEnabled());
    Click(newGame->GetOkButton());
    EXPECT_EQ(newGame->GetModalResult(), -3);
    EXPECT_EQ(g_Session.flags, 0u);
    EXPECT_TRUE(Outgoing().empty());
    EXPECT_EQ(g_GameSettings.gameKind, 1);
}

// Start and Back keep their white and orange captions on the dark command faces; the wide
// buttons keep their dark captions on the tan ones. Each reads in every state.
TEST_F(NewGameScreenTest, TheCaptionsReadOnTheirFacesInEveryState) {
    ASSERT_TRUE(g_TextureList.Load("./scripts/default.ini", 15000));
    newGame->Setup(3);
    for (CImageButton* b : {&newGame->GetOkButton(), &newGame->GetBackButton()}) {
        EXPECT_EQ(b->GetTextColor(), 0xFFFFFFFFu);
        // The colours are written as alpha, red, green, blue, so the leading FF makes both
        // captions opaque.
        EXPECT_EQ(b->GetHighlightColor(), 0xFFF16800u);
        ExpectCommandCaptionReadsInEveryState(*b);
    }
    for (CImageButton* b :
         {&newGame->GetWorldMapButton(), &newGame->GetHomeTownButton(), &newGame->GetDetailsButton()})
        ExpectCaptionReadsInEveryState(*b);
}

TEST_F(NewGameScreenTest, OkIsEnabledOnlyWhileBothNamesHoldText) {
    const struct {
        const char* first;
        const char* sur;
        bool enabled;
    } cases[] = {{"Jakob", "Behrens", true}, {"", "Behrens", false}, {"Jakob", "", false}, {"", "", false}};
    newGame->Setup(3);
    // Setup runs once for all rows, so the button has to switch both ways: it goes from enabled in
    // the first row to disabled in the second.
    for (const auto& c : cases) {
        newGame->SetNames(c.first, c.sur);
        newGame->Update();
        EXPECT_EQ(newGame->GetOkButton().IsEnabled(), c.enabled) << c.first << "/" << c.sur;
    }
}

TEST_F(NewGameScreenTest, BackSavesTheSettingsAndEscapeDoesNot) {
    newGame->Setup(3);
    newGame->SetNames("Hinrik", "Wessel");
    Click(newGame->GetBackButton());
    EXPECT_EQ(newGame->GetModalResult(), -2);
    EXPECT_NE(ReadConfig().find("VORNAME=Hinrik"), std::string::npos);

    // The file that Back wrote is removed, so anything found afterwards can only come from the
    // second visit to the screen.
    std::remove("Q9.CFG");
    newGame->Setup(3);
    newGame->SetNames("Other", "Name");
    Press(*newGame, VK_ESCAPE);
    EXPECT_EQ(newGame->GetModalResult(), -2);
    EXPECT_EQ(ReadConfig().find("Other"), std::string::npos);
}

TEST_F(NewGameScreenTest, EscapeInANameFieldKeepsTheScreenOpen) {
    newGame->Setup(3);
    // Focus decides what Escape does: without a focused name field the same key closes the screen
    // with -2, as the previous test shows.
    newGame->SetFocusChild(&newGame->GetFirstNameField());
    ASSERT_TRUE(newGame->GetFirstNameField().HasFocus());
    Press(*newGame, VK_ESCAPE);
    EXPECT_EQ(newGame->GetModalResult(), -1);
    // The press is used up: it cannot close the next screen.
    EXPECT_FALSE(ConsumeKeyPress(VK_ESCAPE));
}

TEST_F(NewGameScreenTest, ObjectiveNoneHidesTheDurationArrowsAndStoresGoalFourteen) {
    newGame->Setup(3);
    // The settings are taken by reference, so changes made by the screen, such as the duration
    // being cleared below, show up in s.
    NewGameSettings& s = newGame->Settings();
    s.objective = 0;
    s.duration = 5;
    // UpdateButtons does more than redraw here: with objective 0 it also sets the duration back
    // from 5 to 0, and the record filled afterwards depends on that.
    newGame->UpdateButtons();
    EXPECT_FALSE(newGame->GetArrow(ARROW_SHORTER).IsVisible());
    EXPECT_FALSE(newGame->GetArrow(ARROW_LONGER).IsVisible());
    EXPECT_EQ(s.duration, 0);
    GameSettings record;
    newGame->FillGameSettings(record);
    EXPECT_EQ(record.goalValue, 14);

    s.objective = 6;
    // The duration is set again because the previous UpdateButtons cleared it.
    s.duration = 1;
    newGame->UpdateButtons();
    EXPECT_TRUE(newGame->GetArrow(ARROW_LONGER).IsVisible());
    newGame->FillGameSettings(record);
    EXPECT_EQ(record.goalValue, 17);
    EXPECT_EQ(record.goalKind, 6);
}

TEST_F(NewGameScreenTest, TheRecordTakesEveryValueAtItsPlace) {
    newGame->Setup(3);
    NewGameSettings& s = newGame->Settings();
    s.startYear = 1370;
    s.gameSpeed = 5;
    s.objective = 2;
    s.duration = 9;
    s.difficulty = 3;
    const int32_t details[8] = {1, 2, 3, 1, 2, 3, 3, 1};
    std::memcpy(s.details, details, sizeof details);
    s.production = 0;
    s.homeTown = 4;
    g_GameSettings.options[6] = 1;
    GameSettings record;
    // The record starts with a wrong home town, so a value left unwritten by FillGameSettings
    // would show up as 99 in the encoded bytes.
    record.homeTown = 99;
    newGame->FillGameSettings(record);
    uint8_t b[GAME_SETTINGS_SIZE];
    record.Encode(b);
    // Offsets are those of the encoded record, not of the GameSettings struct. Numbers wider than
    // a byte are stored low byte first: 1370 is 0x055A, so offset 0 holds 0x5A and offset 1 holds
    // 0x05.
    const struct {
        uint32_t offset;
        uint8_t value;
    } bytes[] = {{0, 1370 & 0xFF}, {1, 1370 >> 8}, {4, 5},  {8, 9},  {9, 2},  {10, 1}, {11, 12},
                 {12, 1},          {13, 3},        {14, 3}, {15, 2}, {16, 0}, {17, 1}, {18, 0},
                 {19, 1},          {22, 2},        {23, 2}, {25, 0}, {30, 4}, {37, 1}};
    for (const auto& e : bytes)
        EXPECT_EQ(b[e.offset], e.value) << "offset " << e.offset;
    const CMapDefinition* map = newGame->GetMapDefinition();
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 39), GetMapTownName(*map, 4).c_str());
    // The town name starts at offset 39 and has 20 bytes, so offset 58 is its last one and stays
    // zero even for a name of 19 characters.
    EXPECT_EQ(b[58], 0);
}

TEST_F(NewGameScreenTest, AMapThatFailsToLoadFallsBackAndTheHomeTownMovesOnTheMap) {
    SaveMap("Small", 6, {0, 3});
    SaveMap("NoFirst", 6, {2, 4});
    // In the third row town 5 exists on the map of 6 but is not selectable, so the search steps
    // back over 4 and stops at 3. A home town of 9 lies past the count and is not searched from:
    // it becomes slot 0 or, where that is not selectable, the last slot that is.
    const struct {
        const char* mapName;
        int32_t homeBefore;
        uint32_t expectedCount;
        int32_t expectedHome;
    } cases[] = {
        {"Small", 9, 6, 0},     // past the count: slot 0, which is selectable
        {"NoFirst", 9, 6, 4},   // past the count, slot 0 not selectable: the last Hanseatic town
        {"Small", 5, 6, 3},     // the nearest selectable town before it
        {"Missing", 30, 24, 0}, // unreadable: the standard map
    };
    for (const auto& c : cases) {
        newGame->Setup(3);
        newGame->SetHomeTown(c.homeBefore);
        // A failed load is reported by the return value, and the caller picks the standard map
        // itself. The home town can only be fitted once one of the two maps is in place.
        if (!newGame->LoadMapDefinition(c.mapName)) {
            ASSERT_TRUE(newGame->LoadMapDefinition(kStandardMapName));
        }
        newGame->FitHomeTownToMap(true);
        ASSERT_NE(newGame->GetMapDefinition(), nullptr);
        EXPECT_EQ(newGame->GetMapDefinition()->count, c.expectedCount) << c.mapName;
        const CMapDefinition* map = newGame->GetMapDefinition();
        // This test does not set the flags of the standard map, so for its 24 towns the check is
        // that the chosen one is selectable, not which one it is.
        if (c.expectedCount == 24) {
            EXPECT_TRUE(map->flags[newGame->GetHomeTown()] & MAP_FLAG_SELECTABLE);
        } else {
            EXPECT_EQ(newGame->GetHomeTown(), c.expectedHome) << c.mapName;
        }
    }
}

TEST_F(NewGameScreenTest, ArrowsStepTheValuesAndStopAtTheirEnds) {
    newGame->Setup(3);
    NewGameSettings& s = newGame->Settings();
    s.gameSpeed = 0;
    s.difficulty = 0;
    // The settings were changed directly, so the arrows have to be told before their enabled state
    // means anything.
    newGame->UpdateButtons();
    EXPECT_FALSE(newGame->GetArrow(ARROW_EASIER).IsEnabled());

    // Slower goes from speed 0 to speed 5, the one with the longest tick, and that is the end of
    // the row, so the arrow is disabled afterwards.
    Click(newGame->GetArrow(ARROW_SLOWER));
    // The result is dropped on purpose: the call is made so that the screen acts on the click, and
    // the values are checked only after it.
    newGame->GetModalResult();
    EXPECT_EQ(s.gameSpeed, 5);
    EXPECT_FALSE(newGame->GetArrow(ARROW_SLOWER).IsEnabled());
    EXPECT_TRUE(newGame->GetArrow(ARROW_FASTER).IsEnabled());

    Click(newGame->GetArrow(ARROW_HARDER));
    newGame->GetModalResult();
    EXPECT_EQ(s.difficulty, 1);
    EXPECT_TRUE(newGame->GetArrow(ARROW_EASIER).IsEnabled());
    // A difficulty chosen by arrow leaves the caption plain; the marker appears only for details
    // set one by one.
    EXPECT_STREQ(newGame->GetDetailsButton().GetTextPtr().GetString(), "Details");

    Click(newGame->GetArrow(ARROW_FEMALE));
    newGame->GetModalResult();
    EXPECT_EQ(s.sex, 1);
    EXPECT_FALSE(newGame->GetArrow(ARROW_FEMALE).IsEnabled());
    EXPECT_TRUE(newGame->GetArrow(ARROW_MALE).IsEnabled());
}

TEST_F(NewGameScreenTest, SinglePlayerStartPostsTheMerchantTheClockAndTheNames) {
    newGame->Setup(3);
    NewGameSettings& s = newGame->Settings();
    s.difficulty = 2;
    s.homeTown = 5;
    s.sex = 1;
    s.gameSpeed = 5;
    const int32_t details[8] = {2, 3, 2, 2, 2, 2, 3, 1};
    std::memcpy(s.details, details, sizeof details);
    newGame->SetNames("Abcdefghijklmnop", "Wessel");
    // The session is hosted first, because the commands posted below are collected in its outgoing
    // blocks.
    g_Session.Host(1, false, "ZOLVAR", false);

    // Posts exactly two commands in this order, the merchant's creation and then the clock, and
    // leaves the session marked as running.
    newGame->PostMerchantAndClock();
    std::vector<GameCommand> out = Outgoing();
    ASSERT_EQ(out.size(), 2u);
    const GameCommand& merchant = out[0];
    EXPECT_EQ(merchant.type, uint32_t(CMD_CREATE_PLAYER_MERCHANT));
    EXPECT_EQ(merchant.params[0], 0u);
    const uint8_t expected[] = {2, 5, 2, 2, 0};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(merchant.GetByte(8 + i), expected[i]) << "byte " << 8 + i;
    EXPECT_EQ(merchant.GetByte(16), 2);
    EXPECT_TRUE(g_Session.flags & SESSION_RUNNING);
    EXPECT_EQ(out[1].type, uint32_t(MSG_TIME_FLOW));
    // Speed 5 was chosen above, so the clock command carries its 3515 ms per tick.
    EXPECT_EQ(out[1].params[0], 3515u);
    EXPECT_EQ(out[1].params[1], 2u);
    EXPECT_EQ(out[1].params[2], 0u);
    EXPECT_EQ(out[1].params[3], 0xFFFFFFFFu);

    // Reset drops the two commands already posted; otherwise the count below would be five instead
    // of three. The merchant index is then set by hand, since no creation command has been carried
    // out here, and it comes back in each name piece.
    g_Session.Reset();
    g_Session.localMerchantIndex = 12;
    newGame->PostNames();
    out = Outgoing();
    ASSERT_EQ(out.size(), 3u);
    // The first name has 16 characters and needs two pieces, at 0 and 12. The family name has 6
    // and fits into one, with its position counted from 0 again.
    const uint32_t types[] = {CMD_FIRST_NAME_PIECE, CMD_FIRST_NAME_PIECE, CMD_FAMILY_NAME_PIECE};
    const uint16_t positions[] = {0, 12, 0};
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].type, types[i]);
        EXPECT_EQ(out[i].GetU16(4), 12);
        EXPECT_EQ(out[i].GetU16(6), positions[i]);
    }
}

TEST_F(NewGameScreenTest, DetailsThatSumToFourteenGiveTraderWithAMarker) {
    // The details button opens this second screen, so it has to be loaded as well.
    ASSERT_TRUE(settings->Load("./scripts/options.ini", 0));
    newGame->Setup(3);
    g_ScreenList.PushScreen(newGame, 3);
    // These eight values add up to 14 and become difficulty 1. The marker in the caption tells
    // them apart from the same difficulty chosen by arrow, and the values themselves must come
    // back unchanged.
    const int32_t details[8] = {2, 2, 2, 2, 2, 1, 1, 2}; // sum 14
    std::memcpy(newGame->GetDetails(), details, sizeof details);
    // The details screen finds its OK clicked in its first frame.
    Click(newGame->GetDetailsButton());
    Click(settings->GetOkButton());
    // This one call opens the details screen, runs it until its OK is taken and comes back. The
    // new game screen is still open then (-1) and is again the only one in the list.
    EXPECT_EQ(newGame->GetModalResult(), -1);
    EXPECT_EQ(g_ScreenList.GetActiveScreen(), newGame);
    EXPECT_EQ(g_ScreenList.GetScreenCount(), 1);
    EXPECT_EQ(newGame->Settings().difficulty, 1);
    EXPECT_STREQ(newGame->GetDetailsButton().GetTextPtr().GetString(), "Details (*)");
    EXPECT_EQ(std::memcmp(newGame->GetDetails(), details, sizeof details), 0);
    EXPECT_TRUE(newGame->GetArrow(ARROW_EASIER).IsEnabled());
    // The list is global and would otherwise keep pointing at this test's screen after the test
    // has ended.
    g_ScreenList.RemoveScreen(newGame);
}

namespace {

// The whole single-player start on the real data set: the world is built, the local merchant
// created, the clock started and the names posted.
class NewGameStartTest : public NewGameScreenTest {
protected:
    void SetUp() override {
        NewGameScreenTest::SetUp();
        if (HasFatalFailure()) return;
        // The data is read relative to the working directory, so the directory is switched for
        // loading and then put back. The ini cache is cleared on both sides of the switch, so
        // nothing cached in one directory carries over to the other.
        const std::filesystem::path work = std::filesystem::current_path();
        std::filesystem::current_path(KORVADINE_DATA_DIR);
        g_IniCache.Clear();
        g_NameLists.Reset();
        g_NameLists.LoadAll();
        ResetSeaNavigation();
        const bool loaded = CreateSeaNavigation()->Load();
        g_IniCache.Clear();
        std::filesystem::current_path(work);
        // Checked only after the directory is restored: a failing ASSERT returns at once and would
        // leave the following tests running inside the data directory.
        ASSERT_TRUE(loaded);
        g_World.Reset(0);
        g_EventQueue.Clear();
        g_FleetManager.Reset();
        g_MessageQueue.Reset();
    }
    // googletest calls this even when SetUp failed fatally, so the globals are reset in that case
    // too. The base class comes last, after everything this class added is gone.
    void TearDown() override {
        ResetSeaNavigation();
        g_EventQueue.Clear();
        g_FleetManager.Reset();
        g_MessageQueue.Reset();
        g_World.Reset(0);
        g_NameLists.Reset();
        g_StatHistory.Clear();
        NewGameScreenTest::TearDown();
    }
};

} // namespace

TEST_F(NewGameStartTest, StartCreatesTheLocalMerchantAndPostsItsNames) {
    newGame->Setup(3);
    NewGameSettings& s = newGame->Settings();
    s.homeTown = 0;
    newGame->FitHomeTownToMap(false);
    // Fitting may move the town away from slot 0 if that is not selectable, so the final value is
    // read back and used in the checks below.
    const int32_t home = newGame->GetHomeTown();
    s.gameSpeed = 2;
    newGame->SetNames("Hinrik", "Castorp");
    newGame->Update();
    // A berth remembered from the last game.
    g_HarbourScene.shipOfSlot[3][0] = 7;
    Click(newGame->GetOkButton());
    // The whole start happens inside this call; the checks that follow look at the state it left
    // behind.
    EXPECT_EQ(newGame->GetModalResult(), -3);
    // 0xFFFF marks a berth without a ship.
    EXPECT_EQ(g_HarbourScene.shipOfSlot[3][0], 0xFFFF) << "the new game forgets the harbour's berths";

    EXPECT_EQ(g_GameSettings.gameKind, 3);
    EXPECT_TRUE(g_Session.flags & SESSION_SINGLE);
    EXPECT_TRUE(g_Session.flags & SESSION_RUNNING);
    // Speed 2 was chosen, which is 234 ms per tick.
    EXPECT_EQ(g_Session.normalMsPerTick, 234u);
    const uint16_t merchant = g_Session.localMerchantIndex;
    // This has to stop the test, because the index is used on the merchants array right after.
    ASSERT_NE(merchant, SESSION_MERCHANT_NONE);
    EXPECT_EQ(g_World.merchants[merchant].homeTown, home);
    // The standard map keeps no names of its own: the record takes the town's standard name.
    const char* standard = g_NameLists.GetTownLine(newGame->GetMapDefinition()->townRecord[home]);
    ASSERT_NE(standard, nullptr);
    // The name field holds 19 characters and a zero, so a longer standard name is compared only up
    // to there.
    EXPECT_STREQ(g_GameSettings.homeTownName, std::string(standard).substr(0, 19).c_str());

    // The merchant's creation prepared the merchants, which begins the game; the world's first
    // events (loan requests, weddings of computer merchants) post their own commands beside the
    // names.
    const std::vector<GameCommand> posted = Outgoing();
    EXPECT_TRUE(std::any_of(posted.begin(), posted.end(),
                            [](const GameCommand& c) { return c.type == uint32_t(CMD_PREPARE_MERCHANTS); }));
    // Picking out the name commands keeps their posting order, so the first name must still come
    // before the family name. Both names are shorter than 12 characters and take one piece each.
    std::vector<GameCommand> names;
    for (const GameCommand& c : posted)
        if (c.type == CMD_FIRST_NAME_PIECE || c.type == CMD_FAMILY_NAME_PIECE) names.push_back(c);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].type, uint32_t(CMD_FIRST_NAME_PIECE));
    EXPECT_EQ(names[1].type, uint32_t(CMD_FAMILY_NAME_PIECE));
    for (const GameCommand& c : names)
        EXPECT_EQ(c.GetU16(4), merchant);
    // The settings were remembered on the way.
    EXPECT_NE(ReadConfig().find("NAME=Castorp"), std::string::npos);
}

// The screen starts the game running itself: the first automatic save is due an interval after
// the start and is written into the single-player folder when the game has run that long.
TEST_F(NewGameStartTest, TheNewGameSavesItselfAutomaticallyAnIntervalAfterItsStart) {
    newGame->Setup(3);
    newGame->Settings().homeTown = 0;
    newGame->FitHomeTownToMap(false);
    newGame->SetNames("Hinrik", "Castorp");
    newGame->Update();
    // The interval and the frame time are both set before the click, because the start works out
    // the first due time from them: 20000 + 180000 = 200000.
    g_Session.SetAutosaveInterval(1); // three minutes
    g_FrameClock.frameTotal = 20000;
    Click(newGame->GetOkButton());
    ASSERT_EQ(newGame->GetModalResult(), -3);
    EXPECT_EQ(g_Session.nextAutosaveTime, 20000u + 180000u);
    const std::filesystem::path file = std::filesystem::path("Save") / "Ein" / "AUTO.kvd";
    // The last round also runs the session at exactly 200000, and still no file may appear: the
    // save happens only once the time is past the due time.
    for (uint32_t now : {100000u, 150000u, 199999u}) {
        g_Session.RunLockstep(now);
        g_Session.RunLockstep(now + 1);
    }
    // The automatic save is written beside the game: what was handed over is waited for.
    g_Session.FinishSaves();
    EXPECT_FALSE(std::filesystem::exists(file));
    g_Session.RunLockstep(200001);
    g_Session.RunLockstep(200002);
    g_Session.FinishSaves();
    EXPECT_TRUE(std::filesystem::exists(file));
    // The next interval counts from the moment of the save, 200001, and not from the time it had
    // been due.
    EXPECT_EQ(g_Session.nextAutosaveTime, 200001u + 180000u);
}

TEST_F(NewGameStartTest, StartShowsTheLoadingPictureFirst) {
    CLoadSaveScreen loadSave;
    ASSERT_TRUE(PrepareLoadingPicture(loadSave));
    newGame->Setup(3);
    newGame->SetNames("Hinrik", "Castorp");
    newGame->Update();
    Click(newGame->GetOkButton());
    EXPECT_EQ(newGame->GetModalResult(), -3);
    // The global pointer must not outlive the local loadSave. It is cleared before the ASSERTs
    // below, since a failing one would leave the function early.
    g_pLoadSaveScreen = nullptr;
    // The shown frame holds the loading text and picture where they stand, not only the
    // cleared colour.
    ASSERT_GT(loadSave.GetLoadingPicture().GetWidth(), 0);
    ASSERT_GT(loadSave.GetLoadingPicture().GetHeight(), 0);
    // The cover can only be above zero if the picture has a size, which the two checks before this
    // one make sure of.
    EXPECT_GT(LoadingPictureCover(loadSave), 0);
}
