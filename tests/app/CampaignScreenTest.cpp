// The campaign and mission choices (lists read from the missions file, the double press, a
// start whose save cannot be loaded), the tutorial strip (window codes, layout, speech timing,
// buttons, paging and a chapter that cannot be loaded) and the credits' timeline.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ScreenList.h"
#include "2DLib/WidgetTestSupport.h"
#include "app/CampaignScreen.h"
#include "app/Application.h"
#include "app/CreditsScreen.h"
#include "app/InterfaceTexts.h"
#include "app/LoadSaveScreen.h"
#include "app/MissionScreen.h"
#include "app/TutorialWindow.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "commands/StandardGame.h"
#include "commands/handlers/ShipCommands.h"
#include "commands/handlers/TradeCommands.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "sidemenus/SideMenu_Ship.h"
#include "support/CaptionContrast.h"
#include "support/FrontEndTitle.h"
#include "support/LayoutCheck.h"
#include "gamescreen/GameScreen.h"
#include "maps/NavMap.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/TownMapInfo.h"
#include "world/Town.h"
#include "world/World.h"

namespace fs = std::filesystem;

namespace {

class ChoiceScreenTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        if (HasFatalFailure()) return;
        const fs::path data = KORVADINE_DATA_DIR;
        for (const char* file : {"options.ini", "parchment.ini", "buttons.ini", "loadsave.ini"})
            fs::copy_file(data / "scripts" / file, fs::path("scripts") / file);
        g_IniCache.Clear();
        g_GameSettings.Reset();
        g_Session.Reset();
    }
    void TearDown() override {
        delete g_pTutorialWindow;
        g_pTutorialWindow = nullptr;
        g_IniCache.Clear();
        g_GameSettings.Reset();
        g_Session.Reset();
        WidgetTest::TearDown();
    }
    static void WriteMissions(const std::string& text) {
        WriteFile("scripts/missions_eng.ini", text);
        g_IniCache.Clear();
    }
    // The mission screen on the tutorial's section, over the load screen that starts its games.
    static void OpenMissionScreen(CLoadSaveScreen& loadSave, CMissionScreen& screen) {
        loadSave.Load("./scripts/options.ini", 0);
        g_pLoadSaveScreen = &loadSave;
        screen.Load("./scripts/options.ini", 0);
        screen.Prepare(0);
    }
    // A press on a list row, as the screen receives it, then the frame's step.
    static int32_t PressRow(CQuestChoiceScreen& s, int32_t row) {
        const int32_t y = CQuestChoiceScreen::kListTop + row * s.GetRowHeight() + 1;
        s.OnMouse(kMouseMove, CQuestChoiceScreen::kListLeft + 5, y);
        s.OnMouse(kMouseLeftUp, CQuestChoiceScreen::kListLeft + 5, y);
        return s.GetModalResult();
    }
};

TEST_F(ChoiceScreenTest, CampaignCountGivesTheCampaignsAfterTheTutorialSection) {
    struct Case {
        const char* general;
        int32_t count;
    };
    const Case cases[] = {{"", 0},
                          {"CampaignCount=0\n", 0},
                          {"CampaignCount=1\n", 0},
                          {"CampaignCount=-3\n", 0},
                          {"CampaignCount=4\n", 3}};
    for (const Case& c : cases) {
        WriteMissions(std::string("[GENERAL]\n") + c.general +
                      "[Campaign_0]\nName=Tutorial\n[Campaign_1]\nName=First\nText=One\\nTwo\n"
                      "[Campaign_2]\nName=Second\n[Campaign_3]\nName=Third\nTexture=41001\n");
        CCampaignScreen screen;
        screen.Load("./scripts/options.ini", 0);
        screen.Prepare();
        ASSERT_EQ(screen.GetCampaignCount(), c.count) << c.general;
        if (c.count == 3) {
            EXPECT_EQ(screen.GetEntry(0).name, "First");
            EXPECT_EQ(screen.GetEntry(0).text, "One\nTwo");
            EXPECT_EQ(screen.GetEntry(1).text, "Default");
            EXPECT_EQ(screen.GetEntry(2).name, "Third");
            EXPECT_FALSE(screen.GetEntry(0).hasPicture);
        } else {
            // Nothing to start: Start stays on the screen.
            screen.GetStartButton().OnMouseEvent(POINT{0, 0}, kMouseLeftUp);
            EXPECT_EQ(screen.GetModalResult(), -1);
        }
        screen.Free();
    }
}

// "Campaign" and the tutorial's title stand on the frame's wood, clear of its lines.
TEST_F(ChoiceScreenTest, TheTitlesStandOnTheFramesWood) {
    WriteMissions("[GENERAL]\nCampaignCount=2\n[Campaign_0]\nName=Tutorial\n[Campaign_1]\nName=First\n");
    CCampaignScreen campaign;
    campaign.Load("./scripts/options.ini", 0);
    campaign.Prepare();
    campaign.SetVisible(true);
    CLoadSaveScreen loadSave;
    CMissionScreen tutorial;
    OpenMissionScreen(loadSave, tutorial);
    tutorial.SetVisible(true);
    const std::pair<CQuestChoiceScreen*, const char*> screens[] = {{&campaign, "Campaign"},
                                                                   {&tutorial, "Tutorial"}};
    for (const auto& [screen, title] : screens) {
        TextRecorder recorder;
        screen->Draw(RYN_BACK_BUFFER);
        const std::string fault = TitleOffTheWood(recorder.Texts(), title);
        EXPECT_TRUE(fault.empty()) << fault;
    }
    campaign.Free();
    g_pLoadSaveScreen = nullptr;
}

TEST_F(ChoiceScreenTest, TwoPressesWithinHalfASecondStartAndAFailedLoadStaysOnTheScreen) {
    WriteMissions("[GENERAL]\nCampaignCount=3\n[Campaign_1]\nName=A\n[Campaign_2]\nName=B\n");
    CLoadSaveScreen loadSave;
    loadSave.Load("./scripts/options.ini", 0);
    g_pLoadSaveScreen = &loadSave;
    CCampaignScreen screen;
    screen.Load("./scripts/options.ini", 0);
    screen.Prepare();
    g_ScreenList.PushScreen(&screen);
    const int32_t children = screen.GetChildCount();

    // First press selects row 1, a press 600 ms later is no double press.
    EXPECT_EQ(PressRow(screen, 1), -1);
    EXPECT_EQ(screen.GetSelected(), 1);
    g_FrameClock.frameTime += 600;
    EXPECT_EQ(PressRow(screen, 1), -1);
    EXPECT_FALSE(screen.IsDoubleClick());
    // Within 500 ms: a start, whose save "2" does not exist in the mission folder.
    g_FrameClock.frameTime += 200;
    EXPECT_EQ(PressRow(screen, 1), -1);
    EXPECT_EQ(screen.GetChildCount(), children) << "the loading picture stays behind";
    EXPECT_EQ(g_ScreenList.GetScreen(g_ScreenList.GetScreenCount() - 1), &screen);
    EXPECT_NE(g_GameSettings.gameKind, GAMEKIND_CAMPAIGN);

    // A truncated save fails just the same.
    WriteFile("MISSAV/2.kvd", "KVD");
    g_FrameClock.frameTime += 1000;
    screen.GetStartButton().MouseEnter(0);
    screen.GetStartButton().ButtonDown(1);
    screen.GetStartButton().OnMouseEvent(POINT{0, 0}, kMouseLeftDown);
    screen.GetStartButton().ButtonUp(-2);
    screen.GetStartButton().OnMouseEvent(POINT{0, 0}, kMouseLeftUp);
    EXPECT_EQ(screen.GetModalResult(), -1);
    EXPECT_EQ(screen.GetChildCount(), children);

    // A press on another row, then one on the first within 500 ms: no start, a new selection.
    g_FrameClock.frameTime += 1000;
    PressRow(screen, 1);
    g_FrameClock.frameTime += 100;
    EXPECT_EQ(PressRow(screen, 0), -1);
    EXPECT_EQ(screen.GetSelected(), 0);
    EXPECT_FALSE(screen.IsDoubleClick());

    g_ScreenList.RemoveScreen(&screen);
    screen.Free();
    g_pLoadSaveScreen = nullptr;
}

TEST_F(ChoiceScreenTest,
       MissionScreenKeepsItsSelectionForTheSameSectionAndLeavesNoTutorialAfterAFailedStart) {
    WriteMissions("[Campaign_0]\nName=Tutorial\nQuestCount=3\nQuestName_0=Q0\nQuestName_1=Q1\n"
                  "QuestText_1=a\\nb\nQuestName_2=Q2\n[Campaign_5]\nName=Other\nQuestCount=1\nQuestName_0=X\n"
                  "[Campaign_6]\nName=Empty\n");
    WriteFile("scripts/tutorial_eng.ini", "[GameTutorialBase]\nTutorialCount=3\n[GameTutorialBase1]\n"
                                          "SaveGame=Missing1\nWindowCnt=1\nWindowText0=Hello\n");
    CLoadSaveScreen loadSave;
    CMissionScreen screen;
    OpenMissionScreen(loadSave, screen);
    ASSERT_EQ(screen.GetQuestCount(), 3);
    EXPECT_EQ(screen.GetSectionTitle(), "Tutorial");
    EXPECT_EQ(screen.GetEntry(1).text, "a\nb");
    PressRow(screen, 1);
    EXPECT_EQ(screen.GetSelected(), 1);
    screen.Prepare(0);
    EXPECT_EQ(screen.GetSelected(), 1);
    screen.Prepare(5);
    EXPECT_EQ(screen.GetSelected(), 0);
    EXPECT_EQ(screen.GetQuestCount(), 1);
    screen.Prepare(6);
    EXPECT_EQ(screen.GetQuestCount(), 0);

    // Chapter 1's save is missing: the screen stays, and no tutorial is left running.
    screen.Prepare(0);
    PressRow(screen, 1);
    g_FrameClock.frameTime += 100;
    EXPECT_EQ(PressRow(screen, 1), -1);
    EXPECT_EQ(g_pTutorialWindow, nullptr);
    screen.Free();

    // Single-player missions among the quests: a section number that fits the game settings
    // makes a mission; a start without its prepared game stays here with no tutorial.
    WriteMissions("[Campaign_0]\nName=Tutorial\nQuestCount=5\nQuestName_0=Q0\nQuestName_1=M\n"
                  "QuestMission_1=104\nQuestMission_2=0\nQuestMission_3=256\nQuestMission_4=-1\n");
    CMissionScreen missions;
    missions.Load("./scripts/options.ini", 0);
    missions.Prepare(0);
    ASSERT_EQ(missions.GetQuestCount(), 5);
    const int32_t expected[] = {0, 104, 0, 0, 0};
    for (int32_t q = 0; q < 5; ++q)
        EXPECT_EQ(missions.GetQuestMission(q), expected[q]) << q;
    g_FrameClock.frameTime += 1000;
    PressRow(missions, 1);
    g_FrameClock.frameTime += 100;
    EXPECT_EQ(PressRow(missions, 1), -1);
    EXPECT_EQ(g_pTutorialWindow, nullptr);
    EXPECT_NE(g_GameSettings.byte20, 104);
    missions.Free();
    g_pLoadSaveScreen = nullptr;
}

TEST_F(ChoiceScreenTest, TheDeliveredCampaignsMatchTheirCatalogueSectionsAndSaves) {
    fs::remove("scripts/missions_eng.ini");
    fs::copy_file(fs::path(KORVADINE_DATA_DIR) / "scripts" / "missions_eng.ini", "scripts/missions_eng.ini");
    fs::copy_file(fs::path(KORVADINE_DATA_DIR) / "scripts" / "tutorial_eng.ini", "scripts/tutorial_eng.ini");
    g_IniCache.Clear();
    const fs::path saves = fs::path(KORVADINE_GAME_DIR) / ".." / "missiondata" / "MISSAV";
    const char* ini = "./scripts/missions_eng.ini";
    const int32_t campaigns = g_IniCache.GetInt("GENERAL", "CampaignCount", 0, ini) - 1;
    ASSERT_GE(campaigns, 1);
    char buffer[4096];
    for (int32_t n = 1; n <= campaigns; ++n) {
        // The screens' "Campaign_n" and the catalogue's "Kampagne n" name the same campaign.
        const std::string screenSection = "Campaign_" + std::to_string(n);
        const std::string catalogueSection = "Kampagne" + std::to_string(n);
        EXPECT_GT(g_IniCache.GetString(screenSection.c_str(), "Name", "", buffer, sizeof buffer, ini), 0u)
            << n;
        EXPECT_GT(
            g_IniCache.GetString(catalogueSection.c_str(), "IncludeGroup", "", buffer, sizeof buffer, ini),
            0u)
            << n;
        EXPECT_TRUE(fs::exists(saves / (std::to_string(n) + ".kvd"))) << n;
    }
    const int32_t chapters = g_IniCache.GetInt("GameTutorialBase", "TutorialCount", 0, kTutorialIni);
    // Section 0 lists the chapters first, then the single-player missions, each with its
    // catalogue section and prepared game.
    const int32_t quests = g_IniCache.GetInt("Campaign_0", "QuestCount", 0, ini);
    int32_t missions = 0;
    for (int32_t q = 0; q < quests; ++q) {
        const std::string key = "QuestMission_" + std::to_string(q);
        const int32_t m = g_IniCache.GetInt("Campaign_0", key.c_str(), 0, ini);
        EXPECT_EQ(m != 0, q >= chapters) << q;
        if (m == 0) continue;
        ++missions;
        EXPECT_GT(m, campaigns) << q;
        const std::string section = "Kampagne" + std::to_string(m);
        EXPECT_GT(g_IniCache.GetString(section.c_str(), "IncludeGroup", "", buffer, sizeof buffer, ini), 0u)
            << q;
        EXPECT_TRUE(fs::exists(saves / (std::to_string(m) + ".kvd"))) << q;
    }
    EXPECT_GE(missions, 5);
    for (int32_t c = 0; c < chapters; ++c) {
        const std::string name = CTutorialWindow::GetSaveGame(kTutorialIni, c);
        EXPECT_TRUE(fs::exists(saves / (name + ".kvd"))) << c;
        const std::string section = "GameTutorialBase" + std::to_string(c);
        EXPECT_GT(g_IniCache.GetInt(section.c_str(), "WindowCnt", 0, kTutorialIni), 0) << c;
        // A chapter's own mission is one of the catalogue's files, assembled.
        const int32_t mission = g_IniCache.GetInt(section.c_str(), "Mission", 0, kTutorialIni);
        if (mission == 0) continue;
        ASSERT_GT(
            g_IniCache.GetString("Missions", std::to_string(mission).c_str(), "", buffer, sizeof buffer, ini),
            0u)
            << c;
        EXPECT_TRUE(fs::exists(saves / ".." / "missions_addon" / buffer)) << c << " " << buffer;
    }
}

// The keys the tutorial's windows name do what the hub binds them to: F8 leaves the town for the
// sea chart, F5 only switches the small map beside the view.
TEST(TutorialTexts, TheKeysTheyNameOpenWhatTheySay) {
    g_IniCache.Clear();
    const std::string ini = std::string(KORVADINE_DATA_DIR) + "/scripts/tutorial_eng.ini";
    const int32_t chapters = g_IniCache.GetInt("GameTutorialBase", "TutorialCount", 0, ini.c_str());
    ASSERT_GT(chapters, 0);
    bool chartKeyNamed = false;
    for (int32_t c = 0; c < chapters; ++c) {
        const std::string section = "GameTutorialBase" + std::to_string(c);
        const int32_t windows = g_IniCache.GetInt(section.c_str(), "WindowCnt", 0, ini.c_str());
        for (int32_t w = 0; w < windows; ++w) {
            char buffer[2048] = {};
            g_IniCache.GetString(section.c_str(), ("WindowText" + std::to_string(w)).c_str(), "", buffer,
                                 sizeof buffer, ini.c_str());
            const std::string text = buffer;
            EXPECT_EQ(text.find("chart (or press F5)"), std::string::npos) << section << " " << w;
            if (text.find("sea chart (or press F8)") != std::string::npos) chartKeyNamed = true;
        }
    }
    EXPECT_TRUE(chartKeyNamed);
    g_IniCache.Clear();
}

// A tutorial chapter opens with the chart centred on the player's home town's event symbol,
// where the chapter's happenings are marked, not on the town's own symbol.
TEST_F(ChoiceScreenTest, AChapterStartsWithTheChartCentredOnTheHomeTownsEventSymbol) {
    const fs::path data = KORVADINE_DATA_DIR;
    for (const char* file : {"missions_eng.ini", "tutorial_eng.ini", "StadtDaten.ini"})
        fs::copy_file(data / "scripts" / file, fs::path("scripts") / file);
    g_IniCache.Clear();
    const std::string chapter = CTutorialWindow::GetSaveGame(kTutorialIni, 0);
    const fs::path saves = fs::path(KORVADINE_GAME_DIR) / ".." / "missiondata" / "MISSAV";
    fs::create_directories("MISSAV");
    for (const char* extension : {".kvd", ".kvs"})
        fs::copy_file(saves / (chapter + extension), fs::path("MISSAV") / (chapter + extension));
    WriteFile("scripts/screengame.ini", "[Gamescreen0]\nMoneyUpdateMS=50\nTopFontID=0\n"
                                        "TownMapSize=120 90\n[SCREEN0]\nSize=800 600\n");
    LoadTownMapInfoTable();
    CGameScreen hub;
    g_pGameScreen = &hub;
    CLoadSaveScreen loadSave;
    CMissionScreen screen;
    OpenMissionScreen(loadSave, screen);
    ASSERT_GT(screen.GetQuestCount(), 0);

    PressRow(screen, 0);
    g_FrameClock.frameTime += 100;
    const int32_t result = PressRow(screen, 0);
    EXPECT_EQ(result, -3) << "the chapter did not start";
    ASSERT_NE(g_pNavMap, nullptr);
    const CMerchant* player = g_World.GetMerchant(g_Session.localMerchantIndex);
    ASSERT_NE(player, nullptr);
    ASSERT_LT(player->homeTown, TOWN_SLOTS);
    const TownMapInfo& home = townMapInfoTable[player->homeTown];
    ASSERT_TRUE(home.eventSymbolX != home.symbolX || home.eventSymbolY != home.symbolY);
    EXPECT_EQ(g_pNavMap->GetCentreX(), home.eventSymbolX);
    EXPECT_EQ(g_pNavMap->GetCentreY(), home.eventSymbolY);

    hub.DestroyObjects();
    g_pGameScreen = nullptr;
    g_pLoadSaveScreen = nullptr;
    screen.Free();
    g_World.Reset(0);
    g_NameLists.Reset();
    ResetTownMapInfoTable();
}

// ---- the tutorial strip ----

TEST(TutorialWindowCodes, RectanglesAreMeasuredFromTheRightEdgeAndClamped) {
    struct Case {
        const char* code;
        bool parsed;
        int32_t width, height;
        RECT rect;
    };
    const Case cases[] = {
        {"rect 10,20,100,50", true, 800, 600, {689, 20, 789, 70}},
        {"RECT 10,20,100,50", true, 1920, 1200, {1809, 20, 1909, 70}},
        {"  Rect 0,0,2000,700", true, 800, 600, {0, 0, 799, 599}}, // left at 0, bottom on the last row
        {"rect 5", true, 800, 600, {794, 0, 794, 0}},
        {"arrow 1,2,3,4", false, 800, 600, {0, 0, 0, 0}},
        {"", false, 800, 600, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TutorialHighlight h;
        ASSERT_EQ(ParseWindowCode(c.code, h), c.parsed) << c.code;
        if (!c.parsed) continue;
        const RECT r = HighlightRect(h, c.width, c.height);
        EXPECT_EQ(r.left, c.rect.left) << c.code;
        EXPECT_EQ(r.top, c.rect.top) << c.code;
        EXPECT_EQ(r.right, c.rect.right) << c.code;
        EXPECT_EQ(r.bottom, c.rect.bottom) << c.code;
    }
}

class TutorialWindowTest : public ChoiceScreenTest {
protected:
    void SetUp() override {
        ChoiceScreenTest::SetUp();
        if (HasFatalFailure()) return;
        WriteFile(
            "scripts/tutorial_eng.ini",
            "[GameTutorialBase]\nFile=./scripts/buttons.ini\nUpButtonID=3\nDownButtonID=3\nLeftSpacing=12\n"
            "TopSpacing=8\nTutorialCount=2\nSpeechDelayMS=400\n"
            "[GameTutorialBase0]\nSaveGame=Missing0\nWindowCnt=3\nWindowText0=First\\nline\n"
            "WindowCode0=rect 10,20,100,50\nWindowText1=Second\nWindowMp3_1=speech.wav\nWindowText2=Third\n"
            "[GameTutorialBase1]\nSaveGame=../x\nWindowCnt=1\nWindowText0=Next chapter\n");
        g_IniCache.Clear();
        hub = new CGameScreen();
        g_pGameScreen = hub;
    }
    void TearDown() override {
        delete g_pTutorialWindow;
        g_pTutorialWindow = nullptr;
        delete hub;
        g_pGameScreen = nullptr;
        ChoiceScreenTest::TearDown();
    }
    CGameScreen* hub = nullptr;
};

TEST_F(TutorialWindowTest, LaysOutAlongTheBottomAtEverySizeAndSpeaksAfterItsDelay) {
    g_pTutorialWindow = new CTutorialWindow();
    CTutorialWindow& t = *g_pTutorialWindow;
    ASSERT_TRUE(t.Load(kTutorialIni, 0));
    EXPECT_EQ(t.GetWindowCount(), 3);
    EXPECT_EQ(t.GetPage(0).text, "First\nline");
    for (const auto& [w, h] : std::vector<std::pair<int32_t, int32_t>>{{800, 600}, {1920, 1200}}) {
        hub->SetSize(w, h, 0);
        t.Show();
        EXPECT_EQ(t.GetX(), 0);
        EXPECT_EQ(t.GetWidth(), w);
        EXPECT_EQ(t.GetY() + t.GetHeight(), h);
        EXPECT_GE(t.GetHeight(), 3 * t.GetNextButton().GetHeight());
        // Both buttons at the strip's right end, "previous" above "next", inside the strip.
        const int32_t bw = t.GetNextButton().GetWidth();
        EXPECT_EQ(t.GetNextButton().GetX(), w - bw * 5 / 4);
        EXPECT_LT(t.GetPreviousButton().GetY(), t.GetNextButton().GetY());
        EXPECT_GE(t.GetPreviousButton().GetY(), t.GetY());
        EXPECT_LE(t.GetNextButton().GetY() + t.GetNextButton().GetHeight(), h);
        // The last three children of the hub: strip, next, previous.
        const int32_t n = hub->GetChildCount();
        EXPECT_EQ(hub->GetChild(n - 3), &t);
        // The first window is spoken three delays after it is shown.
        EXPECT_EQ(t.GetSpeechStart(), g_FrameClock.frameTime + 1200);
    }
    // A later window one delay after paging; a re-layout keeps the speech time.
    t.NextWindow();
    EXPECT_EQ(t.GetCurrentWindow(), 1);
    EXPECT_EQ(t.GetSpeechStart(), g_FrameClock.frameTime + 400);
    g_FrameClock.frameTime += 100;
    t.Layout(false);
    EXPECT_EQ(t.GetSpeechStart(), g_FrameClock.frameTime + 300);
    t.Update();
    EXPECT_FALSE(t.IsSpeechStarted());
    g_FrameClock.frameTime += 300;
    t.Update();
    EXPECT_TRUE(t.IsSpeechStarted());
}

// A chapter's first window is shown before the hub takes the game's size: the strip follows
// the hub to the bottom of the window, so that its buttons stand where every later window has
// them.
TEST_F(TutorialWindowTest, TheStripFollowsTheHubToTheGamesSize) {
    g_pTutorialWindow = new CTutorialWindow();
    CTutorialWindow& t = *g_pTutorialWindow;
    ASSERT_TRUE(t.Load(kTutorialIni, 0));
    for (const auto& [w, h] : std::vector<std::pair<int32_t, int32_t>>{{1280, 720}, {1366, 768}, {1440, 900}}) {
        hub->SetSize(800, 600, 0);
        t.Show();
        hub->SetSize(w, h, 0);
        t.Update();
        EXPECT_EQ(t.GetWidth(), w);
        EXPECT_EQ(t.GetY() + t.GetHeight(), h) << w;
        const int32_t nextX = t.GetNextButton().GetX(), nextY = t.GetNextButton().GetY();
        t.NextWindow();
        EXPECT_EQ(t.GetNextButton().GetX(), nextX) << w;
        EXPECT_EQ(t.GetNextButton().GetY(), nextY) << w;
        t.PreviousWindow();
    }
}

// The second window's text runs taller than the buttons, the others take a line: every window
// stands in the same strip, so paging moves neither its edge nor its buttons.
TEST_F(TutorialWindowTest, EveryWindowOfAChapterStandsInTheSameStrip) {
    std::string tall;
    for (int32_t i = 0; i < 12; ++i)
        tall += "Buy cheap where a good is plentiful and sell dear where it is scarce. ";
    WriteFile("scripts/tutorial_eng.ini",
              "[GameTutorialBase]\nFile=./scripts/buttons.ini\nUpButtonID=3\nDownButtonID=3\nLeftSpacing=12\n"
              "TopSpacing=8\nTutorialCount=1\n[GameTutorialBase0]\nSaveGame=Missing0\nWindowCnt=3\n"
              "WindowText0=First\nWindowText1=" +
                  tall + "\nWindowText2=Third\n");
    g_IniCache.Clear();
    g_pTutorialWindow = new CTutorialWindow();
    CTutorialWindow& t = *g_pTutorialWindow;
    ASSERT_TRUE(t.Load(kTutorialIni, 0));
    hub->SetSize(1280, 720, 0);
    t.Show();
    const int32_t top = t.GetY(), height = t.GetHeight();
    const int32_t nextY = t.GetNextButton().GetY();
    while (t.GetCurrentWindow() < t.GetWindowCount() - 1) {
        t.NextWindow();
        EXPECT_EQ(t.GetY(), top) << "window " << t.GetCurrentWindow();
        EXPECT_EQ(t.GetHeight(), height) << "window " << t.GetCurrentWindow();
        EXPECT_EQ(t.GetNextButton().GetY(), nextY) << "window " << t.GetCurrentWindow();
        if (t.GetCurrentWindow() == 1) {
            EXPECT_GT(t.GetTextBlock().totalHeight, 3 * t.GetNextButton().GetHeight()) << "not tall enough";
            EXPECT_GE(height, t.GetTextBlock().totalHeight) << "the tall text does not fit its strip";
        }
    }
}

TEST(TutorialWindowWaits, AWindowWaitsForTheShipOrForACountedStep) {
    struct Case {
        const char* code;
        TutorialWait wait;
        int32_t step;
    };
    const Case cases[] = {
        {"ship", TutorialWait::Ship, 0},   {" Ship", TutorialWait::Ship, 0},
        {"step 3", TutorialWait::Step, 3}, {"STEP 12", TutorialWait::Step, 12},
        {"step 0", TutorialWait::None, 0}, {"step", TutorialWait::None, 0},
        {"step x", TutorialWait::None, 0}, {"", TutorialWait::None, 0},
        {"sail", TutorialWait::None, 0},
    };
    for (const Case& c : cases) {
        int32_t step = 0;
        EXPECT_EQ(ParseWindowWait(c.code, step), c.wait) << c.code;
        EXPECT_EQ(step, c.step) << c.code;
    }
}

TEST_F(TutorialWindowTest, ButtonsFollowThePageAndAChapterThatCannotLoadKeepsTheLastWindow) {
    g_pTutorialWindow = new CTutorialWindow();
    CTutorialWindow& t = *g_pTutorialWindow;
    ASSERT_TRUE(t.Load(kTutorialIni, 0));
    hub->SetSize(1024, 768, 0);
    t.Show();
    EXPECT_FALSE(t.GetPreviousButton().IsEnabled());
    EXPECT_TRUE(t.GetNextButton().IsEnabled());
    t.PreviousWindow();
    EXPECT_EQ(t.GetCurrentWindow(), 0);
    t.NextWindow();
    EXPECT_TRUE(t.GetPreviousButton().IsEnabled());
    t.NextWindow();
    EXPECT_EQ(t.GetCurrentWindow(), 2);
    // A further chapter exists, so "next" stays enabled at the last window.
    EXPECT_TRUE(t.GetNextButton().IsEnabled());
    // Its save name is no save name: nothing changes.
    t.NextWindow();
    EXPECT_EQ(t.GetChapter(), 0);
    EXPECT_EQ(t.GetCurrentWindow(), 2);
    EXPECT_EQ(t.GetWindowCount(), 3);
    // A chapter without windows does not load.
    EXPECT_FALSE(t.LoadChapter(kTutorialIni, 7));
    EXPECT_EQ(t.GetWindowCount(), 3);
}

// "Next" and "Previous" read on their faces in every state, with the data set's tutorial and
// its buttons.
TEST_F(TutorialWindowTest, TheButtonsCaptionsReadOnTheirFacesInEveryState) {
    fs::remove("scripts/tutorial_eng.ini");
    fs::copy_file(fs::path(KORVADINE_DATA_DIR) / "scripts" / "tutorial_eng.ini", "scripts/tutorial_eng.ini");
    g_IniCache.Clear();
    ASSERT_TRUE(CParchmentBase::LoadTextures());
    g_pTutorialWindow = new CTutorialWindow();
    CTutorialWindow& t = *g_pTutorialWindow;
    ASSERT_TRUE(t.Load(kTutorialIni, 0));
    ExpectCaptionReadsInEveryState(t.GetNextButton());
    ExpectCaptionReadsInEveryState(t.GetPreviousButton());
}

// The chapters' saves carry their own game speed; when the tutorial ends the player's own
// choice holds again.
TEST_F(TutorialWindowTest, TheEndOfTheTutorialGivesBackThePlayersGameSpeed) {
    g_GameSettings.gameSpeed = 3;
    auto* tutorial = new CTutorialWindow();
    g_GameSettings.gameSpeed = 0; // the chapter's save
    delete tutorial;
    EXPECT_EQ(g_GameSettings.gameSpeed, 3u);
}

TEST_F(TutorialWindowTest, TheHighlightPulsesBetweenAbout130And255) {
    g_pTutorialWindow = new CTutorialWindow();
    CTutorialWindow& t = *g_pTutorialWindow;
    ASSERT_TRUE(t.Load(kTutorialIni, 0));
    hub->SetSize(800, 600, 0);
    t.Show();
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < 12; ++i) {
        t.AnimateHighlights(0, false);
        seen.push_back(t.GetPage(0).highlight.brightness);
        // Not before its next step time.
        t.AnimateHighlights(0, false);
        EXPECT_EQ(t.GetPage(0).highlight.brightness, seen.back());
        g_FrameClock.frameTime += 75;
    }
    const std::vector<int32_t> expected = {230, 205, 180, 155, 130, 155, 180, 205, 230, 255, 230, 205};
    EXPECT_EQ(seen, expected);
}

// ---- the tutorial's chapters played ----

// A chapter started from the tutorial's choice screen in the game's data, its prepared game and
// its mission, with the hub and its menus made for it at a game's size; the game then runs by
// ticks as the lockstep runs it, the strip looking on every few ticks.
class TutorialChapterTest : public ChoiceScreenTest {
protected:
    void SetUp() override {
        ChoiceScreenTest::SetUp();
        if (HasFatalFailure()) return;
        const fs::path data = KORVADINE_DATA_DIR;
        WriteFile("scripts/screengame.ini", "[Gamescreen0]\nMoneyUpdateMS=50\nTopFontID=0\n"
                                            "TownMapSize=120 90\n[SCREEN0]\nSize=800 600\n");
        for (const auto& e : fs::directory_iterator(data / "scripts"))
            if (!fs::exists(fs::path("scripts") / e.path().filename()))
                fs::create_symlink(e.path(), fs::path("scripts") / e.path().filename());
        for (const auto& e : fs::directory_iterator(data))
            if (!fs::exists(e.path().filename())) fs::create_symlink(e.path(), e.path().filename());
        const fs::path missions = fs::path(KORVADINE_GAME_DIR) / ".." / "missiondata";
        for (const char* sub : {"missions_addon", "MISSAV"})
            fs::create_directory_symlink(missions / sub, sub);
        g_IniCache.Clear();
        LoadTownMapInfoTable();
        hub = new CGameScreen();
        g_pGameScreen = hub;
    }
    void TearDown() override {
        delete g_pTutorialWindow;
        g_pTutorialWindow = nullptr;
        hub->DestroyObjects();
        delete hub;
        g_pGameScreen = nullptr;
        g_pLoadSaveScreen = nullptr;
        screen.Free();
        ReleaseStandardGame();
        ChoiceScreenTest::TearDown();
    }

    // The chapter's quest chosen and started (a double press), the hub then at 1280 x 720.
    void StartChapter(int32_t chapter) {
        OpenMissionScreen(loadSave, screen);
        PressRow(screen, chapter);
        g_FrameClock.frameTime += 100;
        ASSERT_EQ(PressRow(screen, chapter), -3) << "chapter " << chapter << " did not start";
        ASSERT_NE(g_pTutorialWindow, nullptr);
        hub->SetSize(1280, 720, 0);
        Frame();
        place = Place();
        ASSERT_GT(Tutorial().GetMission(), 0) << "the chapter runs no mission of its own";
        ASSERT_NE(g_pSideMenuShip, nullptr) << "the hub made no ship menu";
    }
    CTutorialWindow& Tutorial() const { return *g_pTutorialWindow; }
    int32_t Shown() const { return Tutorial().GetCurrentWindow(); }
    bool NextEnabled() const { return Tutorial().GetNextButton().IsEnabled(); }
    void Frame() {
        g_FrameClock.frameTime += 20;
        Tutorial().Update();
    }
    // "Next" clicked as the hub routes a click, then the frame that sees it.
    void ClickNext() {
        CQuorlenButton& b = Tutorial().GetNextButton();
        if (!b.IsMouseOver()) b.MouseEnter(0);
        b.ButtonDown(1);
        b.OnMouseEvent(POINT{b.GetX() + 2, b.GetY() + 2}, kMouseLeftDown);
        b.ButtonUp(-2);
        b.OnMouseEvent(POINT{b.GetX() + 2, b.GetY() + 2}, kMouseLeftUp);
        Frame();
    }
    // The windows that ask nothing are read with "Next" up to the first that asks for a step.
    void ReadOnToTheStep(int32_t window) {
        while (Shown() < window) {
            ASSERT_TRUE(NextEnabled()) << "window " << Shown();
            const int32_t before = Shown();
            ClickNext();
            ASSERT_EQ(Shown(), before + 1);
            EXPECT_EQ(Place(), place) << "window " << Shown() << " stands elsewhere";
        }
        ASSERT_FALSE(NextEnabled()) << "window " << window << " asks for a step";
    }
    // The game runs by eight ticks at a time, at most `ticks`, until `done` says so after a step.
    template <typename Done> void PlayUntil(uint32_t ticks, Done done) {
        for (uint32_t t = 0; t < ticks; t += 8) {
            g_World.AdvanceToTick(g_World.tick + 8, 0);
            ExecutePostedCommands();
            Frame();
            if (done()) return;
        }
    }
    void Play(uint32_t ticks) {
        PlayUntil(ticks, [] { return false; });
    }
    // A window waiting for its step: neither "Next" nor days of play move it on.
    void ExpectItWaits(int32_t window) {
        ClickNext();
        EXPECT_EQ(Shown(), window) << "a grey \"Next\" paged on";
        Play(2 * TICKS_PER_DAY);
        EXPECT_EQ(Shown(), window) << "the strip went on with its step not done";
        EXPECT_FALSE(NextEnabled());
    }
    void Run(GameCommand c) { c.Execute(); }
    uint16_t ShipIndex() const { return g_World.merchants[g_Session.localMerchantIndex].firstShip; }
    CShip& Ship() const { return g_FleetManager.ships[ShipIndex()]; }
    // As a click on the ship in the harbour selects it.
    void SelectTheShip() {
        const uint16_t ship = ShipIndex();
        g_pSideMenuShip->SetSelection(ShipSelection{1, &ship, kSelectShip});
    }

    // The strip's rectangle and its "Next" button's place.
    struct StripPlace {
        int32_t x, y, width, height, nextX, nextY;
        bool operator==(const StripPlace&) const = default;
    };
    StripPlace Place() const {
        CTutorialWindow& t = Tutorial();
        const CQuorlenButton& next = t.GetNextButton();
        return {t.GetX(), t.GetY(), t.GetWidth(), t.GetHeight(), next.GetX(), next.GetY()};
    }

    CGameScreen* hub = nullptr;
    CLoadSaveScreen loadSave;
    CMissionScreen screen;
    StripPlace place{};
};

// The first chapter asks the player to select his ship and to buy: each of its windows stays,
// "Next" grey, until that is done in the game, and the strip then goes on by itself; a window
// read again after its step keeps "Next" open. Every window stands in the same strip.
TEST_F(TutorialChapterTest, TheMarketChapterWaitsForTheShipToBeSelectedAndForGoodsBought) {
    ASSERT_NO_FATAL_FAILURE(StartChapter(0));
    ASSERT_NO_FATAL_FAILURE(ReadOnToTheStep(3));
    ExpectItWaits(3);
    SelectTheShip();
    Frame();
    ASSERT_EQ(Shown(), 4) << "selecting the ship did not move the strip on";
    EXPECT_EQ(Place(), place);
    ExpectItWaits(4);

    // One trade unit of a good the home town holds, bought into the ship.
    const uint8_t town = Ship().currentTown;
    ASSERT_LT(town, g_World.townCount);
    uint32_t good = 0;
    while (good < 20 && g_World.towns[town].goods.stock[good] < 4 * GetSaleUnit(good))
        ++good;
    ASSERT_LT(good, 20u);
    const int32_t before = Ship().cargo[good];
    Run(MakeShipBuyCommand(GetSaleUnit(good), static_cast<uint16_t>(good), ShipIndex(), town));
    ASSERT_GT(Ship().cargo[good], before) << "the purchase was refused";
    Play(64);
    ASSERT_EQ(Shown(), 5) << "buying did not move the strip on";
    EXPECT_TRUE(NextEnabled());
    EXPECT_EQ(Place(), place);

    // Back to the buying window: its step is done, so it offers "Next" and stays.
    Tutorial().PreviousWindow();
    Play(64);
    EXPECT_EQ(Shown(), 4);
    EXPECT_TRUE(NextEnabled());
    ClickNext();
    EXPECT_EQ(Shown(), 5);
}

// The second chapter gives the ship wine to sell abroad and asks for the sailing, the arrival
// and the sale one window after another: none shows before its step is done.
TEST_F(TutorialChapterTest, TheSeaChapterWaitsForTheSailingTheArrivalAndTheSale) {
    ASSERT_NO_FATAL_FAILURE(StartChapter(1));
    const uint8_t home = g_World.merchants[g_Session.localMerchantIndex].homeTown;
    Play(16);
    ASSERT_GT(Ship().cargo[GOOD_WINE], 0) << "the chapter's wine is not aboard";
    ASSERT_NO_FATAL_FAILURE(ReadOnToTheStep(2));
    SelectTheShip();
    Frame();
    ASSERT_EQ(Shown(), 3);
    ExpectItWaits(3);

    // The nearest other town; the ship sails there.
    uint8_t target = 255;
    for (uint8_t t = 0; t < g_World.townCount; ++t)
        if (t != home &&
            (target == 255 || g_World.GetTownDistance(home, t) < g_World.GetTownDistance(home, target)))
            target = t;
    ASSERT_NE(target, 255);
    Run(MakeSailShipCommand(ShipIndex(), target));
    bool sailed = false, arrived = false;
    // In the town's harbour: neither leaving, nor entering, nor at sea.
    const auto inPort = [&] {
        const uint16_t state = Ship().state;
        return Ship().currentTown == target && state < SHIP_AT_SEA && state != SHIP_LEAVING &&
               state != SHIP_ENTERING;
    };
    PlayUntil(60 * TICKS_PER_DAY, [&] {
        if (Ship().currentTown != home || Ship().state != SHIP_IDLE) sailed = true;
        if (inPort()) arrived = true;
        // Each window only once its step was seen done in the game.
        EXPECT_TRUE(Shown() < 4 || sailed) << "the sailing window went on before the ship left";
        EXPECT_TRUE(Shown() < 5 || arrived) << "the arrival window went on before the ship arrived";
        EXPECT_EQ(Place(), place);
        return arrived;
    });
    Play(64);
    ASSERT_TRUE(arrived) << "the ship did not reach the town";
    ASSERT_EQ(Shown(), 5) << "the arrival did not move the strip on";
    ExpectItWaits(5);

    Run(MakeShipSellCommand(Ship().cargo[GOOD_WINE], GOOD_WINE, ShipIndex(), target));
    ASSERT_EQ(Ship().cargo[GOOD_WINE], 0) << "the sale was refused";
    Play(64);
    EXPECT_EQ(Shown(), 6) << "the sale did not move the strip on";
    EXPECT_TRUE(NextEnabled());
    EXPECT_EQ(Place(), place);
}

// ---- the credits ----

TEST(CreditsTimeline, EnsemblesFadeOnTheirTimesWithoutDividingByZeroFades) {
    CreditsEnsemble e;
    e.start = 500;
    e.fadeIn = 0;
    e.fadeInEnd = 500;
    e.fadeOutStart = 2500;
    e.fadeOut = 0;
    e.fadeOutEnd = 2500;
    AdvanceEnsemble(e, 400);
    EXPECT_EQ(e.alpha, 0);
    AdvanceEnsemble(e, 501);
    EXPECT_EQ(e.alpha, 255) << "shown at once at full strength";
    AdvanceEnsemble(e, 2500);
    EXPECT_EQ(e.alpha, 255);
    AdvanceEnsemble(e, 2501);
    EXPECT_EQ(e.state, kEnsembleDone);
    EXPECT_EQ(e.alpha, 0);

    CreditsEnsemble f;
    f.start = 0;
    f.fadeIn = 1000;
    f.fadeInEnd = 1000;
    f.fadeOutStart = 2000;
    f.fadeOut = 1000;
    f.fadeOutEnd = 3000;
    AdvanceEnsemble(f, 500);
    EXPECT_EQ(f.alpha, 128); // (500 - 1000) * 255 / 1000 + 255, truncated towards zero
    AdvanceEnsemble(f, 2500);
    EXPECT_EQ(f.alpha, 127);
}

TEST(CreditsText, EntriesGiveLinesTwentyPixelsApartWithTheirColours) {
    const std::vector<CreditsLine> lines = ParseCreditsText("1|C|400|100|\\CFF0000Title|Second");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Title");
    EXPECT_EQ(lines[0].colour, 0xFFFF0000u);
    EXPECT_EQ(lines[0].y, 110);
    EXPECT_EQ(lines[0].alignment, 3);
    EXPECT_EQ(lines[0].font, 1);
    EXPECT_EQ(lines[1].text, "Second");
    EXPECT_EQ(lines[1].colour, 0xFFFFFFFFu);
    EXPECT_EQ(lines[1].y, 130);
    // A short colour code and a bad font number are read safely.
    const std::vector<CreditsLine> odd = ParseCreditsText("99|r|5|5|\\C1|");
    ASSERT_EQ(odd.size(), 2u);
    EXPECT_EQ(odd[0].text, "");
    EXPECT_EQ(odd[0].font, 2);
    EXPECT_EQ(odd[0].alignment, 2);
    EXPECT_EQ(ParseCreditsText("|x|1|2|a")[0].font, 2);
}

class CreditsScreenTest : public ChoiceScreenTest {};

TEST_F(CreditsScreenTest, AtMostFiftyEnsemblesAndTheTimelineRepeats) {
    std::string ini = "[GENERAL]\nCount=60\nTotalTime=5000\n";
    for (int32_t i = 0; i < 60; ++i)
        ini += "[ENSEMBLE" + std::to_string(i) + "]\ntimes=100|0|3000|0\nTextCount=1\nText_0=2|L|10|10|x\n";
    WriteFile("scripts/credits_eng.ini", ini);
    g_IniCache.Clear();
    CCreditsScreen screen;
    screen.Load("./scripts/options.ini", 0);
    EXPECT_EQ(screen.GetEnsembles().size(), 50u);
    screen.Begin();
    // The timeline moves on every third step.
    for (int32_t step = 0; step < 9; ++step) {
        g_FrameClock.frameTime += 100;
        EXPECT_EQ(screen.GetModalResult(), -1);
    }
    EXPECT_EQ(screen.GetEnsembles()[0].state, kEnsembleShown);
    for (int32_t step = 0; step < 150; ++step) {
        g_FrameClock.frameTime += 100;
        screen.GetModalResult();
    }
    EXPECT_LT(screen.GetElapsed(), 5000);
    // Enter ends the credits as Escape does.
    KeyPressed(VK_RETURN);
    EXPECT_EQ(screen.GetModalResult(), -3);
    screen.Free();
}

// Every ensemble of the game's credits stands inside the page of the credits picture, within
// its frame, at every screen size; its texts and pictures keep clear of each other.
TEST_F(CreditsScreenTest, EveryEnsembleStaysOnThePageInsideTheFrame) {
    namespace fs = std::filesystem;
    fs::copy_file(fs::path(KORVADINE_DATA_DIR) / "scripts" / "credits_eng.ini", "scripts/credits_eng.ini",
                  fs::copy_options::overwrite_existing);
    g_IniCache.Clear();
    // The page of the picture: its dark frame is 20 pixels wide on every side.
    const RECT page{20, 20, 780, 580};
    for (const auto& [w, h] : kLayoutSizes) {
        const RynDisplayMode mode{w, h, 32};
        ASSERT_NE(ryn_InitScreen(nullptr, 0, "", &mode), 0u) << w;
        CCreditsScreen screen;
        screen.Load("./scripts/options.ini", 0);
        screen.Begin();
        ASSERT_FALSE(screen.GetEnsembles().empty());
        size_t pictures = 0;
        for (size_t n = 0; n < screen.GetEnsembles().size(); ++n) {
            const CreditsEnsemble& e = screen.GetEnsembles()[n];
            pictures += e.pictures.size();
            for (size_t i = 0; i < e.dirty.size(); ++i) {
                const RECT& r = e.dirty[i];
                EXPECT_TRUE(r.left >= page.left && r.top >= page.top && r.right <= page.right &&
                            r.bottom <= page.bottom)
                    << w << "x" << h << " ensemble " << n << " part " << i << " at " << r.left << "," << r.top
                    << "-" << r.right << "," << r.bottom;
                for (size_t j = i + 1; j < e.dirty.size(); ++j) {
                    const RECT& q = e.dirty[j];
                    EXPECT_TRUE(r.right <= q.left || q.right <= r.left || r.bottom <= q.top ||
                                q.bottom <= r.top)
                        << w << "x" << h << " ensemble " << n << ": parts " << i << " and " << j
                        << " overlap";
                }
            }
        }
        EXPECT_GT(pictures, 0u) << "the credits show their map";
        screen.Free();
    }
}

// The credits open with the game's name as its window caption gives it, and no other name of
// the game stands in them.
TEST_F(CreditsScreenTest, TheCreditsNameTheGameAsItsWindowDoes) {
    namespace fs = std::filesystem;
    fs::copy_file(fs::path(KORVADINE_DATA_DIR) / "scripts" / "credits_eng.ini", "scripts/credits_eng.ini",
                  fs::copy_options::overwrite_existing);
    g_IniCache.Clear();
    const RynDisplayMode mode{800, 600, 32};
    ASSERT_NE(ryn_InitScreen(nullptr, 0, "", &mode), 0u);
    CCreditsScreen screen;
    screen.Load("./scripts/options.ini", 0);
    screen.Begin();
    ASSERT_FALSE(screen.GetEnsembles().empty());
    const CreditsEnsemble& first = screen.GetEnsembles().front();
    ASSERT_FALSE(first.lines.empty());
    EXPECT_EQ(first.lines.front().text, kProgramTitle);
    for (const CreditsEnsemble& e : screen.GetEnsembles())
        for (const CreditsLine& line : e.lines)
            EXPECT_EQ(line.text.find("Hanseatic Trader"), std::string::npos) << line.text;
    screen.Free();
}

TEST(LobbyTexts, TheTableHoldsEveryEntryInOrder) {
    EXPECT_STREQ(g_LobbyTexts[LOBBY_NAME], "Name");
    EXPECT_STREQ(g_LobbyTexts[LOBBY_SLOT_FREE], "--- available ---");
    EXPECT_STREQ(g_LobbyTexts[LOBBY_WAIT_LOADED_2], "will be transmitted...");
    EXPECT_STREQ(g_LobbyTexts[LOBBY_NO_TCPIP_1], "There is no TCP/IP-");
    EXPECT_STREQ(g_LobbyTexts[LOBBY_DELETE_PLAYER_2], "be deleted?");
    for (int32_t i = 0; i < LOBBY_TEXT_COUNT; ++i)
        EXPECT_NE(g_LobbyTexts[i], nullptr) << i;
}

} // namespace
