// The load and save screen on the real singletons, in a temporary working folder: listing,
// saving through the session, deleting and loading a saved game.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "2DLib/IniCache.h"
#include "2DLib/WidgetTestSupport.h"
#include "seabattle/HarbourScene.h"
#include "app/LoadSaveScreen.h"
#include "commands/SaveGame.h"
#include "commands/SaveTestSupport.h"
#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "world/MissionCatalogue.h"
#include "world/NameLists.h"
#include "world/ViewNotify.h"
#include "world/TownMapInfo.h"
#include "support/CaptionContrast.h"
#include "support/FrontEndTitle.h"

namespace {
namespace fs = std::filesystem;

class LoadSaveScreenTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        if (HasFatalFailure()) return;
        const fs::path data = KORVADINE_DATA_DIR;
        for (const char* file : {"options.ini", "parchment.ini", "loadsave.ini"})
            fs::create_symlink(data / "scripts" / file, fs::path("scripts") / file);
        ResetWorldSingletons();
        g_GameSettings.Reset();
        g_StatHistory.Clear();
        g_MissionCatalogue.Clear();
        screen = new CLoadSaveScreen();
        g_pLoadSaveScreen = screen;
        ASSERT_TRUE(screen->Load("./scripts/options.ini", 0));
    }
    void TearDown() override {
        delete screen;
        g_pLoadSaveScreen = nullptr;
        g_World.Reset(0);
        g_Session.Reset();
        g_StatHistory.Clear();
        g_MissionCatalogue.Clear();
        g_GameSettings.Reset();
        WidgetTest::TearDown();
    }

    // A save file of `name` in a folder, written at `seconds` after a fixed moment.
    static void PlaceFile(const std::string& folder, const std::string& name, int64_t seconds) {
        fs::create_directories(folder);
        const fs::path path = fs::path(folder) / (name + ".kvd");
        std::ofstream(path, std::ios::binary) << "x";
        // One moment for every file, so equal offsets give exactly equal times.
        static const auto base =
            std::chrono::time_point_cast<std::chrono::seconds>(fs::file_time_type::clock::now()) -
            std::chrono::hours(24 * 30);
        fs::last_write_time(path, base + std::chrono::seconds(seconds));
    }

    // Twenty computer traders, then the merchants the players ran (aiKind 0).
    static void BuildGame(uint32_t players) {
        BuildSaveWorld(4, 0);
        for (uint32_t m = 0; m < 20; ++m)
            g_World.AddMerchant(static_cast<uint8_t>(m % 4), 1, 2, 3);
        for (uint32_t p = 0; p < players; ++p)
            g_World.AddMerchant(static_cast<uint8_t>(1 + p), 0, 2, 3);
        g_Session.localMerchantIndex = 20;
        g_World.merchants[20].cash = 123456;
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (int32_t i = 0; i < screen->GetRowCount(); ++i)
            out.push_back(screen->GetSaveName(i));
        return out;
    }

    void ClickRow(int32_t row) { ClickAt(500, screen->GetListTop() + row * screen->GetRowHeight() + 1); }
    // As the window delivers it: a move there, the press and the release.
    void ClickAt(int32_t x, int32_t y) {
        screen->OnMouseMove(0, x, y);
        screen->OnLButtonDown(0, x, y);
        screen->OnLButtonUp(0, x, y);
    }

    static void Click(CDrawable& b) {
        if (!b.IsMouseOver()) b.MouseEnter(0);
        b.ButtonDown(1);
        b.OnMouseEvent(POINT{b.GetX() + 2, b.GetY() + 2}, kMouseLeftDown);
        b.ButtonUp(-2);
        b.OnMouseEvent(POINT{b.GetX() + 2, b.GetY() + 2}, kMouseLeftUp);
    }

    CLoadSaveScreen* screen = nullptr;
};

TEST_F(LoadSaveScreenTest, ListsNewestFirstWithShortTitlesAndTheirDates) {
    // Equal times keep the folder's (name) order; a 13-character title is not shown.
    PlaceFile("Save/Ein", "Old", 10);
    PlaceFile("Save/Ein", "Newest", 300);
    PlaceFile("Save/Ein", "TieB", 200);
    PlaceFile("Save/Ein", "TieA", 200);
    ASSERT_EQ(fs::last_write_time("Save/Ein/TieA.kvd"), fs::last_write_time("Save/Ein/TieB.kvd"));
    PlaceFile("Save/Ein", "ThirteenChars", 400);
    PlaceFile("Save/Ein", "TwelveChars1", 5);
    PlaceFile("Save/Kam", "Campaign", 50);
    std::ofstream("Save/Ein/Other.kvs") << "x";

    screen->Prepare(false, false, 0);
    EXPECT_EQ(screen->GetKind(), GAMEKIND_SINGLE);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Newest", "TieA", "TieB", "Old", "TwelveChars1"}));

    // The date text is the file's local write time.
    const auto written = fs::last_write_time("Save/Ein/Newest.kvd");
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    std::tm local{};
    localtime_r(&t, &local);
    char expected[32];
    std::strftime(expected, sizeof expected, "%d. %m.    %H:%M", &local);
    EXPECT_EQ(screen->GetSaveDate(0), expected);

    // The campaign tab lists its own folder.
    Click(screen->GetTabButton(2));
    EXPECT_EQ(screen->GetModalResult(), -1);
    EXPECT_EQ(screen->GetTab(), 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Campaign"}));

    // Saving for the single-player folder starts with the newest save's name.
    screen->Prepare(true, false, 0);
    EXPECT_EQ(std::string(screen->GetNameField().GetText().GetString()), "Newest");
}

// The game kinds' captions read on their tabs in every state: the current kind keeps the
// pressed look, the other lights up under the mouse.
TEST_F(LoadSaveScreenTest, TheGameKindsReadOnTheirTabsInEveryState) {
    // The start-up's list holds the interface sheet of the tabs' faces.
    ASSERT_TRUE(g_TextureList.Load("./scripts/default.ini", 15000));
    screen->Prepare(false, false, 0);
    for (const int32_t tab : {0, 2})
        ExpectCaptionReadsInEveryState(screen->GetTabButton(tab));
}

// Each kind of game's tab caption stands within its tab's face.
TEST_F(LoadSaveScreenTest, TheTabCaptionsFitTheirFaces) {
    screen->Prepare(false, false, 0);
    for (const int32_t tab : {0, 2}) {
        CImageButton& b = screen->GetTabButton(tab);
        const CRynFont* font = GetFont(b.GetFontId());
        ASSERT_NE(font, nullptr);
        EXPECT_LE(font->GetTextWidth(b.GetTextPtr().GetString()), b.GetWidth() - 8) << b.GetTextPtr().GetString();
    }
}

// Load, Back and Delete keep their white and orange captions on the dark command faces, which
// read in every state, saving as well as loading.
TEST_F(LoadSaveScreenTest, TheCommandCaptionsReadOnTheirFacesInEveryState) {
    ASSERT_TRUE(g_TextureList.Load("./scripts/default.ini", 15000));
    for (const bool saving : {false, true}) {
        SCOPED_TRACE(saving ? "saving" : "loading");
        screen->Prepare(saving, false, 0);
        for (CImageButton* b :
             {&screen->GetActionButton(), &screen->GetBackButton(), &screen->GetDeleteButton()}) {
            EXPECT_EQ(b->GetTextColor(), 0xFFFFFFFFu);
            EXPECT_EQ(b->GetHighlightColor(), 0xFFF16800u);
            ExpectCommandCaptionReadsInEveryState(*b);
        }
    }
}

TEST_F(LoadSaveScreenTest, EmptyFoldersSayWhyAndOfferNothing) {
    struct Case {
        bool saving, multiplayer;
        uint8_t runningKind;
        const char* line;
    };
    const Case cases[] = {
        {false, false, GAMEKIND_SINGLE, "(no single player savegames found)"},
        {false, true, GAMEKIND_SINGLE, "(no multiplayer savegames found)"},
        {true, false, GAMEKIND_CAMPAIGN, "(no campaign savegames found)"},
        {true, false, GAMEKIND_SINGLE, "(no single player savegames found)"},
        {true, true, GAMEKIND_HOTSEAT, ""},
    };
    for (const Case& c : cases) {
        g_GameSettings.gameKind = c.runningKind;
        screen->Prepare(c.saving, c.multiplayer, 0);
        EXPECT_EQ(screen->GetRowCount(), 0);
        EXPECT_STREQ(screen->GetEmptyListLine(), c.line) << c.saving << c.multiplayer;
        EXPECT_EQ(screen->GetModalResult(), -1);
        EXPECT_FALSE(screen->GetDeleteButton().IsVisible());
        // Nothing to load and, with an empty name field, nothing to save.
        EXPECT_FALSE(screen->GetActionButton().IsEnabled());
    }
    // The campaign's save folder is chosen when saving a campaign.
    g_GameSettings.gameKind = GAMEKIND_CAMPAIGN;
    screen->Prepare(true, false, 0);
    EXPECT_EQ(screen->GetKind(), GAMEKIND_CAMPAIGN);
}

TEST_F(LoadSaveScreenTest, SavesATypedNameThroughTheSessionAndRefusesBadOnes) {
    BuildGame(1);
    g_Session.Host(1, false, "T", false);
    screen->Prepare(true, false, 0);

    // Names that cannot name a save are never queued; the screen stays.
    for (const char* bad : {"..", ""}) {
        screen->GetNameField().SetText(bad);
        // Enter ends the field's editing; the next frame finds it focused again.
        screen->SetFocusChild(&screen->GetNameField());
        EXPECT_EQ(screen->GetModalResult(), -1);
        ASSERT_TRUE(screen->GetNameField().HasFocus());
        Press(*screen, VK_RETURN);
        EXPECT_FALSE(screen->IsDone()) << bad;
    }
    EXPECT_EQ(screen->GetModalResult(), -1);

    screen->GetNameField().SetText("Harbour");
    EXPECT_EQ(screen->GetModalResult(), -1); // the frame that enables Save
    Click(screen->GetActionButton());
    EXPECT_EQ(screen->GetModalResult(), -3);
    g_Session.RunLockstep(1000);
    g_Session.RunLockstep(2000);
    EXPECT_TRUE(fs::exists("Save/Ein/Harbour.kvd"));
    EXPECT_TRUE(fs::exists("Save/Ein/Harbour.kvs"));

    // Overwriting asks first; without a yes the save is not queued and the list stays.
    screen->Prepare(true, false, 0);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Harbour"}));
    screen->GetNameField().SetText("Harbour");
    EXPECT_EQ(screen->GetModalResult(), -1);
    Click(screen->GetActionButton());
    EXPECT_EQ(screen->GetModalResult(), -1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Harbour"}));
    EXPECT_EQ(screen->GetSaveName(screen->GetRowCount()), "");
}

// A save the player made is confirmed once it is written; the automatic ones pass unsaid.
TEST_F(LoadSaveScreenTest, TheWrittenSaveIsConfirmedToThePlayer) {
    struct Saves : CViewNotify {
        std::vector<std::string> told;
        void GameSaved(const char* name) override { told.push_back(name); }
    } saves;
    SetViewNotify(&saves);
    BuildGame(1);
    g_Session.Host(1, false, "T", false);
    screen->Prepare(true, false, 0);
    screen->GetNameField().SetText("Harbour");
    EXPECT_EQ(screen->GetModalResult(), -1);
    Click(screen->GetActionButton());
    EXPECT_EQ(screen->GetModalResult(), -3);
    EXPECT_TRUE(saves.told.empty()) << "told before it was written";
    g_Session.RunLockstep(1000);
    g_Session.RunLockstep(2000);
    ASSERT_TRUE(fs::exists("Save/Ein/Harbour.kvd"));
    EXPECT_EQ(saves.told, std::vector<std::string>{"Harbour"});
    g_Session.SendCommand(MakeSaveMessage(-1, "AUTO"));
    g_Session.RunLockstep(3000);
    g_Session.RunLockstep(4000);
    EXPECT_EQ(saves.told, std::vector<std::string>{"Harbour"});
    SetViewNotify(nullptr);
}

TEST_F(LoadSaveScreenTest, DeletingRemovesBothFilesAndKeepsRowsThatStay) {
    PlaceFile("Save/Ein", "Alpha", 30);
    PlaceFile("Save/Ein", "Beta", 20);
    PlaceFile("Save/Ein", "Gamma", 10);
    std::ofstream("Save/Ein/Beta.kvs") << "x";
    screen->Prepare(false, false, 0);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));

    EXPECT_TRUE(screen->DeleteSave(1));
    EXPECT_FALSE(fs::exists("Save/Ein/Beta.kvd"));
    EXPECT_FALSE(fs::exists("Save/Ein/Beta.kvs"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Gamma"}));
    EXPECT_EQ(screen->GetSaveName(screen->GetRowCount()), "");

    // A game file that cannot be removed (here a non-empty folder of its name) keeps its row.
    fs::remove("Save/Ein/Gamma.kvd");
    fs::create_directories("Save/Ein/Gamma.kvd/inside");
    EXPECT_FALSE(screen->DeleteSave(1));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Gamma"}));
    EXPECT_FALSE(screen->DeleteSave(2));
    EXPECT_FALSE(screen->DeleteSave(-1));

    // The Delete button asks; with no answer of yes nothing goes.
    ClickRow(0);
    EXPECT_EQ(screen->GetSelectedRow(), 0);
    EXPECT_TRUE(screen->GetDeleteButton().IsVisible());
    Click(screen->GetDeleteButton());
    EXPECT_EQ(screen->GetModalResult(), -1);
    EXPECT_TRUE(fs::exists("Save/Ein/Alpha.kvd"));
    EXPECT_EQ(screen->GetRowCount(), 2);
}

TEST_F(LoadSaveScreenTest, SelectionReadsTheHeaderAndDoubleClickNeedsHalfASecond) {
    BuildGame(1);
    g_GameSettings.startYear = 1333;
    g_GameSettings.difficulty = 2;
    // The player's home town as the game's lists name it goes into the description.
    const uint8_t home = g_World.merchants[20].homeTown;
    ASSERT_LT(home, NAME_TOWN_SLOTS);
    g_NameLists.townNameOf[home] = "Visby";
    const ClockSpeeds speeds;
    ASSERT_TRUE(WriteSaveGame("Described", speeds));
    g_NameLists.townNameOf[home] = nullptr;
    g_GameSettings.Reset();
    screen->Prepare(false, false, 0);
    ASSERT_EQ(screen->GetRowCount(), 1);
    EXPECT_EQ(screen->GetDescription().startYear, 1300u);

    // Hovering follows the mouse over the rows only.
    screen->OnMouseMove(0, 500, screen->GetListTop() + 1);
    EXPECT_EQ(screen->GetHoverRow(), 0);
    screen->OnMouseMove(0, 500, screen->GetListTop() + screen->GetRowHeight() + 1);
    EXPECT_EQ(screen->GetHoverRow(), -1);

    g_FrameClock.frameTime = 10000;
    ClickRow(0);
    EXPECT_EQ(screen->GetSelectedRow(), 0);
    EXPECT_EQ(screen->GetDescription().startYear, 1333u);
    EXPECT_EQ(screen->GetDescription().difficulty, 2);
    EXPECT_STREQ(screen->GetDescription().homeTownName, "Visby");
    // Too late for a double click: the row is only selected again.
    g_FrameClock.frameTime = 10501;
    ClickRow(0);
    EXPECT_EQ(screen->GetChosenRow(), -1);
    // A press held down while the mouse moves a little on the row is no double-click.
    g_FrameClock.frameTime = 12000;
    const int32_t y = screen->GetListTop() + 1;
    screen->OnMouseMove(0, 500, y);
    screen->OnLButtonDown(0, 500, y);
    for (int32_t step = 1; step <= 10; ++step) {
        g_FrameClock.frameTime = 12000 + static_cast<uint32_t>(step) * 30;
        screen->OnMouseMove(MK_LBUTTON, 500 + step % 3, y + step % 2);
    }
    screen->OnLButtonUp(0, 502, y);
    EXPECT_EQ(screen->GetChosenRow(), -1);
    EXPECT_EQ(screen->GetSelectedRow(), 0);
    // Two real clicks within the time are.
    g_FrameClock.frameTime = 20000;
    ClickRow(0);
    g_FrameClock.frameTime = 20400;
    ClickRow(0);
    EXPECT_EQ(screen->GetChosenRow(), 0);

    // A click outside the list and the buttons clears the selection.
    ClickAt(5, 5);
    EXPECT_EQ(screen->GetSelectedRow(), -1);
    EXPECT_FALSE(screen->GetDeleteButton().IsVisible());
}

// The description belongs to the save chosen: one whose settings cannot be read shows none,
// not the date and town of the save chosen before.
TEST_F(LoadSaveScreenTest, AnUnreadableSaveShowsNoDescriptionOfTheSaveBefore) {
    BuildGame(1);
    g_World.SetDate(261, 1345); // 19 Sep
    const ClockSpeeds speeds;
    ASSERT_TRUE(WriteSaveGame("Good", speeds));
    PlaceFile("Save/Ein", "Unreadable", 10);
    g_GameSettings.Reset();
    screen->Activate();
    screen->Prepare(false, false, 0);
    const std::vector<std::string> names = Names();
    const auto row = [&](const char* name) {
        return static_cast<int32_t>(std::find(names.begin(), names.end(), name) - names.begin());
    };
    ASSERT_LT(row("Good"), screen->GetRowCount());
    ASSERT_LT(row("Unreadable"), screen->GetRowCount());
    const auto drawn = [&](const std::string& text) {
        TextRecorder recorder;
        screen->Draw(RYN_BACK_BUFFER);
        for (const DrawnText& t : recorder.Texts())
            if (t.text == text) return true;
        return false;
    };
    g_FrameClock.frameTime = 10000;
    ClickRow(row("Good"));
    EXPECT_TRUE(drawn("19. 9. 1345"));
    g_FrameClock.frameTime = 20000;
    ClickRow(row("Unreadable"));
    EXPECT_EQ(screen->GetSelectedRow(), row("Unreadable"));
    EXPECT_FALSE(drawn("19. 9. 1345"));
    EXPECT_FALSE(drawn("Date of game"));
    screen->Deactivate();
}

// A save's town production is named from what its settings hold: a random production is saved
// as 0, the towns' own as 1.
TEST_F(LoadSaveScreenTest, TheDescriptionNamesTheTownProductionOfEverySave) {
    BuildGame(1);
    const ClockSpeeds speeds;
    g_GameSettings.production = 0;
    ASSERT_TRUE(WriteSaveGame("Zufall", speeds));
    g_GameSettings.production = 1;
    ASSERT_TRUE(WriteSaveGame("Eigen", speeds));
    g_GameSettings.Reset();
    screen->Prepare(false, false, 0);
    ASSERT_EQ(screen->GetRowCount(), 2);
    std::vector<std::string> words;
    for (int32_t row = 0; row < 2; ++row) {
        g_FrameClock.frameTime = 10000 + static_cast<uint32_t>(row) * 2000;
        ClickRow(row);
        ASSERT_EQ(screen->GetSelectedRow(), row);
        words.push_back(screen->GetSaveName(row) + " " +
                        TownProductionText(screen->GetDescription().production));
    }
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (std::vector<std::string>{"Eigen realistic", "Zufall random"}));
    // The older code for random reads the same; nothing else is named.
    EXPECT_STREQ(TownProductionText(2), "random");
    EXPECT_STREQ(TownProductionText(3), "");
}

TEST_F(LoadSaveScreenTest, LoadsASaveAndHandsTheGameToItsPlayer) {
    BuildGame(1);
    const ClockSpeeds speeds;
    ASSERT_TRUE(WriteSaveGame("Voyage", speeds));
    const std::vector<uint8_t> saved = WorldBytes();
    ResetWorldSingletons();
    g_GameSettings.Reset();

    screen->Prepare(false, false, 0);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Voyage"}));
    ClickRow(0);
    // A berth remembered from the game that ran before.
    g_HarbourScene.shipOfSlot[3][0] = 7;
    Click(screen->GetActionButton());
    EXPECT_EQ(screen->GetModalResult(), -3);
    EXPECT_EQ(g_HarbourScene.shipOfSlot[3][0], 0xFFFF) << "the loaded game forgets the harbour's berths";

    EXPECT_EQ(g_World.merchantCount, 21);
    EXPECT_EQ(g_Session.localMerchantIndex, 20);
    EXPECT_EQ(g_World.merchants[20].aiKind, 0);
    EXPECT_EQ(g_World.merchants[20].cash, 123456);
    EXPECT_EQ(g_GameSettings.gameKind, GAMEKIND_SINGLE);
    EXPECT_NE(g_Session.flags & SESSION_RUNNING, 0u);
    EXPECT_NE(g_Session.flags & SESSION_SINGLE, 0u);
    // The world is the one saved, apart from the player's merchant being taken over.
    g_World.merchants[20].aiKind = 0;
    EXPECT_EQ(WorldBytes(), saved);
}

// A program that loads a save before it ever set up a game reads the towns' data then: where
// each town's ships wait before its harbour (and a nest at a free site lies) is not in the save.
TEST_F(LoadSaveScreenTest, LoadingReadsTheTownsPlacesOnTheChart) {
    fs::create_symlink(fs::path(KORVADINE_DATA_DIR) / "scripts" / "StadtDaten.ini",
                       fs::path("scripts") / "StadtDaten.ini");
    BuildGame(1);
    const ClockSpeeds speeds;
    ASSERT_TRUE(WriteSaveGame("Voyage", speeds));
    ResetWorldSingletons();
    g_NameLists.Reset();
    ResetTownMapInfoTable();
    g_IniCache.Clear();

    screen->Prepare(false, false, 0);
    ClickRow(0);
    Click(screen->GetActionButton());
    ASSERT_EQ(screen->GetModalResult(), -3);
    EXPECT_EQ(townMapInfoTable[0].approachX, 934);
    EXPECT_EQ(townMapInfoTable[0].approachY, 1284);
    g_NameLists.Reset();
    ResetTownMapInfoTable();
}

TEST_F(LoadSaveScreenTest, PlayerCountOfAMultiplayerSaveComesFromItsFormerPlayers) {
    struct Case {
        uint32_t players;
        uint32_t flag;
    };
    for (const Case c : {Case{1, SESSION_SINGLE}, Case{3, SESSION_HOTSEAT}}) {
        BuildGame(c.players);
        g_GameSettings.gameKind = GAMEKIND_HOTSEAT;
        const ClockSpeeds speeds;
        ASSERT_TRUE(WriteSaveGame("Hotseat", speeds));
        ResetWorldSingletons();
        g_GameSettings.Reset();
        screen->Prepare(false, true, 0);
        ASSERT_TRUE(screen->LoadGame("Hotseat", GAMEKIND_HOTSEAT)) << c.players;
        EXPECT_NE(g_Session.flags & c.flag, 0u) << c.players;
        EXPECT_EQ(g_GameSettings.gameKind, GAMEKIND_HOTSEAT);
    }
}

TEST_F(LoadSaveScreenTest, DamagedOrMissingSavesAreRefusedAndTheScreenStays) {
    BuildGame(1);
    const ClockSpeeds speeds;
    ASSERT_TRUE(WriteSaveGame("Good", speeds));
    std::ofstream("Save/Ein/Broken.kvd", std::ios::binary) << "not a save game";
    ResetWorldSingletons();
    g_GameSettings.Reset();

    EXPECT_FALSE(screen->LoadGame("Missing", GAMEKIND_SINGLE));
    EXPECT_FALSE(screen->LoadGame("../Good", GAMEKIND_SINGLE));
    EXPECT_EQ(g_World.merchantCount, 0);

    screen->Prepare(false, false, 0);
    const std::vector<std::string> names = Names();
    const auto broken = std::find(names.begin(), names.end(), "Broken") - names.begin();
    ASSERT_LT(broken, static_cast<long>(names.size()));
    ClickRow(static_cast<int32_t>(broken));
    Click(screen->GetActionButton());
    EXPECT_EQ(screen->GetModalResult(), -1);
    EXPECT_EQ(screen->GetChosenRow(), -1);
    EXPECT_EQ(screen->FindChild(&screen->GetLoadingPicture()), -1);
    EXPECT_EQ(g_World.merchantCount, 0);
}

// A save of which only the header survived is listed, marked as damaged, and not loaded: the
// running game, its settings among it, stays as it was.
TEST_F(LoadSaveScreenTest, TheListMarksSavesWhoseBodyIsCut) {
    BuildGame(1);
    const ClockSpeeds speeds;
    ASSERT_TRUE(WriteSaveGame("Good", speeds));
    fs::copy_file("Save/Ein/Good.kvd", "Save/Ein/Cut.kvd");
    fs::copy_file("Save/Ein/Good.kvs", "Save/Ein/Cut.kvs");
    fs::resize_file("Save/Ein/Cut.kvd", 80);
    g_GameSettings.Reset();
    g_GameSettings.startYear = 1234;

    screen->Prepare(false, false, 0);
    const std::vector<std::string> names = Names();
    const auto cut = std::find(names.begin(), names.end(), "Cut") - names.begin();
    const auto good = std::find(names.begin(), names.end(), "Good") - names.begin();
    ASSERT_LT(cut, static_cast<long>(names.size()));
    ASSERT_LT(good, static_cast<long>(names.size()));
    EXPECT_TRUE(screen->IsDamagedSave(static_cast<int32_t>(cut)));
    EXPECT_FALSE(screen->IsDamagedSave(static_cast<int32_t>(good)));
    EXPECT_FALSE(screen->LoadGame("Cut", GAMEKIND_SINGLE));
    EXPECT_EQ(g_GameSettings.startYear, 1234u);
    // The save list is not checked: a damaged save may be saved over.
    screen->Prepare(true, false, 0);
    for (int32_t row = 0; row < screen->GetRowCount(); ++row)
        EXPECT_FALSE(screen->IsDamagedSave(row));
}

} // namespace

// Shown through the screen list as the program shows it: the page, the dark panels behind the
// description and the list, and the saves' names in white on the list's panel.
TEST_F(LoadSaveScreenTest, FramesShowThePagePanelsAndRows) {
    PlaceFile("save/ein", "Lubeck", 10);
    ryn_Set2dClippingMode(RYN_CLIP_NONE);
    for (int32_t target : {RYN_BACK_BUFFER, RYN_FRONT_BUFFER}) {
        ryn_SetRenderDest(target);
        ryn_ClearBuffer(RYN_CLEAR_COLOUR, 0xff000000u, 1.0f);
    }
    ryn_SetRenderDest(RYN_BACK_BUFFER);
    screen->Activate();
    screen->Prepare(false, false, 0);
    ASSERT_EQ(screen->GetRowCount(), 1);
    g_ScreenList.Frame();

    auto rgb = [](int32_t x, int32_t y) { return Pixel(RYN_FRONT_BUFFER, x, y) & 0xffffff; };
    auto brightness = [&](int32_t x, int32_t y) {
        const uint32_t p = rgb(x, y);
        return static_cast<int32_t>(((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff));
    };
    int32_t black = 0;
    for (int32_t y = 5; y < 600; y += 10)
        for (int32_t x = 5; x < 800; x += 10)
            black += rgb(x, y) == 0;
    EXPECT_LT(black, 100) << "the page covers the screen";
    // The panels are darker than the page around them.
    EXPECT_LT(brightness(200, 300) + 150, brightness(400, 300)) << "description panel";
    EXPECT_LT(brightness(700, 480) + 150, brightness(400, 480)) << "list panel";
    // The row's name: near-white pixels where the first row is written.
    int32_t white = 0;
    for (int32_t y = screen->GetListTop(); y < screen->GetListTop() + screen->GetRowHeight(); ++y)
        for (int32_t x = 428; x < 428 + 155; ++x)
            white += brightness(x, y) > 700;
    EXPECT_GT(white, 10) << "the save's name in white";
    screen->Deactivate();
}

// "Load game" and "Save game" stand on the frame's wood, clear of its lines.
TEST_F(LoadSaveScreenTest, TheTitlesStandOnTheFramesWood) {
    for (const bool saving : {false, true}) {
        screen->Activate();
        screen->Prepare(saving, false, 0);
        TextRecorder recorder;
        screen->Draw(RYN_BACK_BUFFER);
        const std::string fault = TitleOffTheWood(recorder.Texts(), saving ? "Save game" : "Load game");
        EXPECT_TRUE(fault.empty()) << fault;
        screen->Deactivate();
    }
}

// A load or a delete right after an automatic save was handed to the worker waits for it: the
// load reads the game that save holds, never a pair of files half replaced, and the deleted save
// does not come back when the worker ends.
TEST_F(LoadSaveScreenTest, ALoadOrDeleteRightAfterAnAutosaveWaitsForItsFiles) {
    for (const bool load : {true, false}) {
        BuildGame(1);
        g_Session.Reset();
        g_Session.Host(1, false, "", false);
        g_World.merchants[20].cash = 9876;
        g_Session.SendCommand(MakeSaveMessage(-1, "AUTO"));
        g_Session.RunLockstep(1000);
        ASSERT_TRUE(g_Session.SavesPending()) << load;
        g_World.merchants[20].cash = 0;
        if (load) {
            screen->Prepare(false, false, 0);
            ASSERT_TRUE(screen->LoadGame("AUTO", GAMEKIND_SINGLE));
            EXPECT_EQ(g_World.merchants[20].cash, 9876);
        } else {
            // The row as the list shows it while the worker writes over an older pair.
            PlaceFile("Save/Ein", "AUTO", 0);
            screen->Prepare(false, false, 0);
            ASSERT_EQ(Names(), std::vector<std::string>{"AUTO"});
            ASSERT_TRUE(screen->DeleteSave(0));
            EXPECT_FALSE(fs::exists("Save/Ein/AUTO.kvd"));
            EXPECT_FALSE(fs::exists("Save/Ein/AUTO.kvs"));
        }
        EXPECT_FALSE(g_Session.SavesPending()) << load;
    }
}

// A loaded game of any kind runs from its loading: the first automatic save is due an interval
// later and goes into the folder of the game's kind.
TEST_F(LoadSaveScreenTest, ALoadedGameOfEveryKindSavesItselfAutomaticallyAnIntervalAfterLoading) {
    const struct {
        uint8_t kind;
        const char* folder;
    } cases[] = {{GAMEKIND_SINGLE, "Save/Ein"},
                 {GAMEKIND_HOTSEAT, "Save/Mehr"},
                 {GAMEKIND_MISSION, "MISSAV"},
                 {GAMEKIND_CAMPAIGN, "Save/Kam"}};
    for (const auto& c : cases) {
        BuildGame(1);
        g_GameSettings.gameKind = c.kind;
        const ClockSpeeds speeds;
        ASSERT_TRUE(WriteSaveGame("Voyage", speeds)) << c.folder;
        ResetWorldSingletons();
        g_GameSettings.Reset();
        // The session ran a game before: its autosave time is long past.
        g_Session.Reset();
        g_Session.nextAutosaveTime = 1000;
        g_Session.SetAutosaveInterval(1); // three minutes
        g_FrameClock.frameTotal = 50000;
        screen->Prepare(false, false, 0);
        ASSERT_TRUE(screen->LoadGame("Voyage", c.kind)) << c.folder;
        EXPECT_EQ(g_Session.nextAutosaveTime, 50000u + 180000u) << c.folder;
        g_Session.clockRunning = 1;
        const fs::path file = fs::path(c.folder) / "AUTO.kvd";
        g_Session.RunLockstep(60000);
        g_Session.RunLockstep(229999);
        g_Session.RunLockstep(230000);
        // The automatic save is written beside the game: what was handed over is waited for.
        g_Session.FinishSaves();
        EXPECT_FALSE(fs::exists(file)) << c.folder;
        g_Session.RunLockstep(230001);
        g_Session.RunLockstep(230002);
        g_Session.FinishSaves();
        EXPECT_TRUE(fs::exists(file)) << c.folder;
    }
}
