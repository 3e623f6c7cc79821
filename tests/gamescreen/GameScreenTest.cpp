#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2DLib/ScreenTestSupport.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/QuorlenEditBox.h"
#include "app/Variant.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "gamescreen/DialogBackground.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/TradeParchment.h"
#include "gamescreen/WindowNotices.h"
#include "maps/NavMap.h"
#include "maps/SeaMap.h"
#include "seabattle/BattleTable.h"
#include "sidemenus/ShipList.h"
#include "sidemenus/SideMenuBase.h"
#include "sidemenus/SideMenu_Kontor.h"
#include "sidemenus/SideMenu_Ship.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"
#include "events/MessageQueue.h"
#include "world/MerchantWorldSupport.h"

__attribute__((weak)) extern const VariantSize g_VariantMode1 = {1920, 1200};

namespace {

// ---- money display ----

TEST(GameScreenMoneyTest, StepsConvergeExactly) {
    struct Case {
        int32_t from, to;
    };
    const Case cases[] = {{0, 1000000}, {0, 5}, {1000, 0}, {0, -123456}, {-2147483647, 2147483647}, {7, -7}};
    for (const Case& c : cases) {
        int32_t v = c.from;
        const uint32_t counted = CountMoneySteps(c.from, c.to);
        uint32_t steps = 0;
        while (v != c.to && steps < 1000) {
            const int32_t next = StepMoney(v, c.to);
            // Every step moves at least 8 units unless it lands on the target.
            if (next != c.to) {
                EXPECT_GE(std::llabs(int64_t{next} - v), 8) << c.from << "->" << c.to;
            }
            EXPECT_TRUE(c.to > c.from ? next > v : next < v);
            v = next;
            ++steps;
        }
        EXPECT_EQ(v, c.to) << c.from << "->" << c.to;
        EXPECT_EQ(steps, counted) << c.from << "->" << c.to;
    }
    EXPECT_EQ(StepMoney(0, 1000000), 100007);
    EXPECT_EQ(StepMoney(0, 5), 5);
    EXPECT_EQ(StepMoney(1000, 0), 1000 - 107);
    // 12345 rounds up to the next power of ten.
    EXPECT_EQ(StepMoney(0, -123456), -100007);
    EXPECT_EQ(StepMoney(42, 42), 42);
    EXPECT_EQ(CountMoneySteps(42, 42), 0u);
}

TEST(GameScreenMoneyTest, FormatsThousandsGroups) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1.000"},
        {-100, "-100"},
        {-100000, "-100.000"},
        {1234567, "1.234.567"},
        {-2147483647 - 1, "-2.147.483.648"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatMoney(value), text) << value;
}

// ---- date and clock ----

TEST(GameScreenDateTest, FormatsDayMonthYear) {
    const uint32_t start = GetTickFromDate(1, 0, 1300);
    EXPECT_EQ(FormatDate(start), "1.Jan 1300");
    EXPECT_EQ(FormatDate(start + 255), "1.Jan 1300");
    EXPECT_EQ(FormatDate(start + 256), "2.Jan 1300");
    EXPECT_EQ(FormatDate(GetTickFromDate(31, 11, 1345) + 100), "31.Dec 1345");
    EXPECT_EQ(FormatDate(GetTickFromDate(1, 2, 1400)), "1.Mar 1400");
}

TEST(GameScreenDateTest, ClockFramesAndDayChange) {
    // Eight frames: 32 ticks each; set 1 has 5 frames.
    struct Case {
        uint32_t tick, last;
        bool played;
        int32_t shown;
        bool set1Playing;
        bool play;
        int32_t start, duration;
        bool show;
        int32_t frame;
    };
    const Case cases[] = {
        {256 + 8, 256 + 7, false, 7, false, true, 4 * 8 / 32, (32 - 8) * 200 / 32, false, 0},
        {256 + 8, 256 + 7, true, 0, false, false, 0, 0, false, 0}, // already played, t <= T
        {256 + 100, 256 + 99, true, 2, false, false, 0, 0, true, 3},
        {256 + 100, 256 + 99, true, 3, false, false, 0, 0, false, 0}, // frame already shown
        {256 + 100, 256 + 99, true, 3, true, false, 0, 0, true, 3},   // set 1 still playing
        {100, 600, true, 0, false, false, 0, 0, false, 0},            // the tick went back
    };
    for (const Case& c : cases) {
        const ClockStep s = DecideClockStep(c.tick, c.last, 32, c.played, 5, c.shown, c.set1Playing);
        EXPECT_EQ(s.playDayChange, c.play) << c.tick;
        EXPECT_EQ(s.showFrame, c.show) << c.tick;
        if (c.play) {
            EXPECT_EQ(s.startFrame, c.start);
            EXPECT_EQ(s.durationMs, c.duration);
        }
        if (c.show) {
            EXPECT_EQ(s.frame, c.frame);
        }
    }
}

TEST(GameScreenDateTest, SpeedNames) {
    EXPECT_EQ(FindGameSpeed(3515), 5);
    EXPECT_EQ(FindGameSpeed(468), 0);
    EXPECT_EQ(FindGameSpeed(234), 2);
    EXPECT_EQ(FindGameSpeed(78), 4);
    EXPECT_EQ(FindGameSpeed(25), -1);
}

// ---- news ----

TEST(GameScreenNewsTest, StackPushesOutOldestAndAges) {
    CNewsStack s;
    for (int32_t i = 0; i < 6; ++i)
        s.Push("line" + std::to_string(i), 50 + i, 1000 + i, false, 600);
    ASSERT_EQ(s.GetCount(), 5);
    EXPECT_EQ(s.GetLine(0).text, "line1");
    EXPECT_EQ(s.GetLine(4).text, "line5");
    EXPECT_EQ(s.GetLine(4).expiry, 1005 + kNewsShowMs);
    // The extent of the line that was first before the push.
    EXPECT_EQ(s.GetFirstRight(), 50);

    s.Age(1001 + kNewsShowMs); // line1 expires at 1001 + 12000, not earlier
    EXPECT_EQ(s.GetCount(), 5);
    s.Age(1002 + kNewsShowMs);
    EXPECT_EQ(s.GetCount(), 4);
    EXPECT_EQ(s.GetLine(0).text, "line2");
    EXPECT_FALSE(s.GetLine(4).visible);
    s.ShiftTimes(500);
    EXPECT_EQ(s.GetLine(0).expiry, 1002 + kNewsShowMs + 500);
    s.RemoveNewest();
    EXPECT_EQ(s.GetCount(), 3);
    s.Clear();
    s.RemoveNewest();
    EXPECT_EQ(s.GetCount(), 0);
}

TEST(GameScreenNewsTest, RightAlignedLinesKeepRightEdge) {
    CNewsStack s;
    for (int32_t i = 0; i < 6; ++i)
        s.Push(std::string(i + 1, 'x'), 20 + 10 * i, 0, true, 400);
    for (int32_t i = 0; i < s.GetCount(); ++i)
        EXPECT_EQ(s.GetLine(i).x + s.GetLine(i).width, 400);
}

TEST(GameScreenNewsTest, EventAndLetterLinesOfOneRowNeverOverlap) {
    const TextMeasure tenPerChar = [](const std::string& t) { return static_cast<int32_t>(t.size()) * 10; };
    struct Case {
        const char* left;
        const char* right;
        int32_t view;
        const char* shownLeft;
        const char* shownRight;
    };
    const Case cases[] = {
        // Room for both: nothing changes (10 n + 16 on each side).
        {"abcdefghij", "klmnopqrst", 232, "abcdefghij", "klmnopqrst"},
        // One pixel short: the right line fits its half of 116 pixels, the left one is cut to the rest.
        {"abcdefghij", "klmnopqrst", 231, "abcdef...", "klmnopqrst"},
        // A short line stays whole and the long one takes the rest of the row.
        {"ab", "a very long letter notice", 200, "ab", "a very long..."},
        {"a very long event news line", "ab", 200, "a very long...", "ab"},
        // Both longer than their halves: each is cut to its half.
        {"abcdefghijklmnop", "qrstuvwxyzabcdef", 200, "abcde...", "qrstu..."},
        // A line alone in its row keeps its whole text.
        {"a long event news line", "", 100, "a long event news line", ""},
        {"", "a long letter notice", 100, "", "a long letter notice"},
        // No room for even "...": the row shows nothing on that side.
        {"abcdef", "ghijkl", 60, "", ""},
    };
    for (const Case& c : cases) {
        const NewsRow row = FitNewsRow(c.left, c.right, c.view, tenPerChar);
        EXPECT_EQ(row.left, c.shownLeft) << c.left << " | " << c.right << " in " << c.view;
        EXPECT_EQ(row.right, c.shownRight) << c.left << " | " << c.right << " in " << c.view;
        if (!row.left.empty() && !row.right.empty()) {
            EXPECT_LE(tenPerChar(row.left) + tenPerChar(row.right) + 2 * kNewsMargin, c.view) << c.view;
        }
    }
}

TEST(GameScreenNewsTest, WrapCutsAtBlanksAndAlwaysEnds) {
    const TextMeasure tenPerChar = [](const std::string& t) { return static_cast<int32_t>(t.size()) * 10; };
    // Width 116: a line fits when 10 n + 16 < 116, so at most 9 characters.
    EXPECT_EQ(WrapNewsText("short", 116, tenPerChar), std::vector<std::string>{"short"});
    EXPECT_EQ(WrapNewsText("abcdefghijklmno", 116, tenPerChar),
              (std::vector<std::string>{"abcdefghi", "jklmno"}));
    EXPECT_EQ(WrapNewsText("abc defgh ijkl", 116, tenPerChar),
              (std::vector<std::string>{"abc", " defgh", " ijkl"}));
    // No room at all: nothing is posted.
    EXPECT_TRUE(WrapNewsText("text", 16, tenPerChar).empty());
    EXPECT_TRUE(WrapNewsText("text", -5, tenPerChar).empty());
    // Glyphs wider than the view: one character a line, and the loop ends.
    const TextMeasure huge = [](const std::string& t) { return static_cast<int32_t>(t.size()) * 1000; };
    for (int32_t w : {17, 30, 200, 999}) {
        const std::vector<std::string> lines = WrapNewsText("a b c", w, huge);
        ASSERT_EQ(lines.size(), 5u) << w;
        for (const std::string& l : lines)
            EXPECT_EQ(l.size(), 1u);
        std::string joined;
        for (const std::string& l : lines)
            joined += l;
        EXPECT_EQ(joined, "a b c");
    }
}

TEST(GameScreenNewsTest, RemoteTextLosesEscapes) {
    EXPECT_EQ(StripMarkup("\f1_hi\n\tthere"), " 1_hi  there");
    EXPECT_EQ(StripMarkup("plain \xE4"), "plain \xE4");
}

TEST(GameScreenChatTest, PiecesOfFourteen) {
    EXPECT_EQ(SplitChatPieces(""), std::vector<std::string>{""});
    EXPECT_EQ(SplitChatPieces("1234567890123"), std::vector<std::string>{"1234567890123"});
    EXPECT_EQ(SplitChatPieces("12345678901234"), (std::vector<std::string>{"12345678901234", ""}));
    EXPECT_EQ(SplitChatPieces("123456789012345"), (std::vector<std::string>{"12345678901234", "5"}));
}

// ---- the hub with its objects ----

class GameScreenHubTest : public ScreenSystemTest {
protected:
    void SetUp() override {
        ScreenSystemTest::SetUp();
        SetUpMerchantWorld(4);
        merchant = g_World.AddMerchant(0, 0, 0, 0);
        g_World.AddMerchant(1, 0, 0, 0);
        g_FleetManager.Reset(0, 0);
        g_Session.Reset();
        g_Session.localPlayerId = 0;
        g_Session.localMerchantIndex = merchant;
        g_GameSettings = GameSettings{};
        g_BattleTable.shownBattle = BATTLE_NONE;
        g_TextInputActive = false;
        TempDir::Write("scripts/screengame.ini", "[Gamescreen0]\nMoneyUpdateMS=50\nTopFontID=0\n"
                                                 "TownMapSize=120 90\n[SCREEN0]\nSize=800 600\n");
        hub = new CGameScreen();
        g_pGameScreen = hub;
    }
    void TearDown() override {
        delete hub;
        g_pGameScreen = nullptr;
        g_Session.Reset();
        ResetParchments();
        ScreenSystemTest::TearDown();
    }
    std::vector<GameCommand> Outgoing() const {
        return std::vector<GameCommand>(g_Session.outgoing.commands,
                                        g_Session.outgoing.commands + g_Session.outgoing.count);
    }
    uint16_t MakeOwnShip(uint8_t town) {
        uint16_t index = 0;
        CShip* s = g_FleetManager.CreateShip(index, town, SHIPKIND_IN_PORT);
        s->owner = static_cast<uint8_t>(merchant);
        s->posX = (300 + index) << 16;
        s->posY = 200 << 16;
        return index;
    }

    CGameScreen* hub = nullptr;
    uint16_t merchant = 0;
};

bool AllInGameGlobals(bool set) {
    const bool values[] = {
        g_pLightningView != nullptr, g_pSeaMap != nullptr,          g_pTownMap != nullptr,
        g_pNavMap != nullptr,        g_pShipList != nullptr,        g_pSideMenuShip != nullptr,
        g_pClose2DOffs != nullptr,   g_pDialogParchment != nullptr, g_pTradeParchment != nullptr};
    for (bool v : values)
        if (v != set) return false;
    return true;
}

TEST_F(GameScreenHubTest, CreateAndDestroySetAndClearEveryGlobal) {
    // The shared looks of the side menus and the dialogs, to see them loaded and dropped.
    TempDir::Write("scripts/sidemenu.ini", "[MENUBASE0]\nScrollMS=250\n");
    TempDir::Write("scripts/parchment.ini", "[DialogBG0]\nTileSize=16\nAlphaPixels=3\n");
    ASSERT_TRUE(AllInGameGlobals(false));
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(CreateGameObjects("./scripts/screengame.ini", 0));
        EXPECT_TRUE(AllInGameGlobals(true));
        EXPECT_EQ(g_MenuBase.scrollMs, 250);
        EXPECT_EQ(g_DialogStyle.tileSize, 16);
        EXPECT_EQ(g_DialogStyle.alphaPixels, 3);
        EXPECT_GE(hub->FindChild(&g_MenuBase.strip), 0);
        // The side-menu area lies below the horizontal bar, wherever the layout puts it.
        C2DAnimation& bar = hub->GetFramePiece(kHorizontalRechtsBalken);
        bar.SetPosition(0, 77 + round, 0);
        hub->ArrangeForResolution();
        EXPECT_EQ(g_MenuBase.rawY, 77 + round + bar.GetHeight());
        EXPECT_EQ(g_MenuBase.rawX, bar.GetX());
        EXPECT_EQ(g_MenuBase.rawY, bar.GetY() + bar.GetHeight());
        EXPECT_EQ(g_MenuBase.areaWidth, bar.GetWidth());
        EXPECT_GE(hub->FindChild(g_pLightningView), 0);
        EXPECT_GE(hub->FindChild(g_pNavMap), 0);
        EXPECT_FALSE(g_pNavMap->IsVisible());
        EXPECT_EQ(hub->GetMode(), kHubModeNone);
        EXPECT_EQ(g_pLightningView->GetWidth(), hub->GetFramePiece(kVertikalRechtsBalken).GetX());
        ASSERT_TRUE(hub->DestroyObjects());
        EXPECT_TRUE(AllInGameGlobals(false));
        EXPECT_EQ(g_MenuBase.scrollMs, 0);
        EXPECT_EQ(g_MenuBase.current, nullptr);
        EXPECT_EQ(g_MenuBase.areaWidth, 0);
        EXPECT_EQ(g_DialogStyle.tileSize, 0);
        EXPECT_EQ(g_DialogStyle.background, nullptr);
        EXPECT_EQ(hub->GetChildCount(), 0);
        for (CPackedTexture* icon : g_HubIcons)
            EXPECT_EQ(icon, nullptr);
    }
}

class BareParchment : public CParchmentBase {
public:
    BareParchment() : CParchmentBase("BareParchment") {}
    bool Load(const char*, int32_t) override { return true; }
    bool Save(const char*) override { return true; }
    void Clip() override {}
};

TEST_F(GameScreenHubTest, ParchmentsReachTheHubAndTheViewsUnderThem) {
    ASSERT_TRUE(CreateGameObjects("./scripts/screengame.ini", 0));
    EXPECT_EQ(g_Parchments.services.mainScreen, hub);
    ASSERT_NE(g_Parchments.services.redrawLightningView, nullptr);
    ASSERT_NE(g_Parchments.services.invalidateNavMapBackground, nullptr);
    ASSERT_GT(g_pLightningView->GetWidth(), 0);
    BareParchment p;
    p.SetPosition(Point3{100, 100, 0});
    p.SetSize(200, 100, 0);
    p.Open();
    g_pLightningView->ClearDirty();
    g_pNavMap->SetFullRefresh(false);
    // Closing lets the town view redraw whole and the sea map repaint its background.
    p.Close();
    EXPECT_TRUE(g_pLightningView->IsDirty());
    EXPECT_TRUE(g_pNavMap->IsFullRefresh());
    ASSERT_TRUE(hub->DestroyObjects());
    EXPECT_EQ(g_Parchments.services.mainScreen, nullptr);
    EXPECT_EQ(g_Parchments.services.redrawLightningView, nullptr);
    EXPECT_EQ(g_Parchments.services.invalidateNavMapBackground, nullptr);
    // Without the views a parchment still closes.
    p.Open();
    p.Close();
    EXPECT_FALSE(p.IsOpen());
}

TEST_F(GameScreenHubTest, HotseatShowsNextPlayerInsteadOfFastForward) {
    for (uint8_t kind : {GAMEKIND_HOTSEAT, GAMEKIND_SINGLE}) {
        g_GameSettings.gameKind = kind;
        ASSERT_TRUE(hub->CreateObjects("./scripts/screengame.ini", 0));
        EXPECT_EQ(hub->FindChild(&hub->GetButton(kBtnNextPlayer)) >= 0, kind == GAMEKIND_HOTSEAT);
        EXPECT_EQ(hub->FindChild(&hub->GetButton(kBtnFastForward)) >= 0, kind != GAMEKIND_HOTSEAT);
        hub->DestroyObjects();
    }
}

TEST_F(GameScreenHubTest, LayoutPerScreenWidth) {
    ASSERT_TRUE(hub->CreateObjects("./scripts/screengame.ini", 0));
    struct Case {
        int32_t w, h, layout, left;
    };
    const Case cases[] = {{800, 600, 0, kObenLinks800},
                          {1024, 768, 1, kObenLinks1024},
                          {g_VariantMode1.width, g_VariantMode1.height, 2, kObenLinks1280},
                          {1280, 1024, 2, kObenLinks1280},
                          // Between the layouts: the next wider one's pieces, and the overview whose
                          // chart is shrunk to the display.
                          {1100, 700, 2, kObenLinks1280},
                          {900, 700, 1, kObenLinks1024}};
    for (const Case& c : cases) {
        SetAppliedModeSize(c.w, c.h);
        hub->ArrangeForResolution();
        EXPECT_EQ(hub->GetOverviewLayout(), c.layout) << c.w;
        for (int32_t piece : {kObenLinks800, kObenLinks1024, kObenLinks1280})
            EXPECT_EQ(hub->FindChild(&hub->GetFramePiece(piece)) >= 0, piece == c.left)
                << c.w << " " << piece;
        // The bars are always placed.
        EXPECT_GE(hub->FindChild(&hub->GetFramePiece(kObenRechts)), 0);
        EXPECT_EQ(g_pLightningView->GetHeight(), c.h - hub->GetFramePiece(kObenLinks800).GetHeight());
    }
}

TEST_F(GameScreenHubTest, MoneyDisplayFollowsCash) {
    ASSERT_TRUE(hub->CreateObjects("./scripts/screengame.ini", 0));
    g_World.GetMerchant(merchant)->cash = 1000000;
    hub->UpdateMoney();
    EXPECT_EQ(hub->GetDisplayedMoney(), 100007);
    EXPECT_EQ(hub->GetMoneyText(), "100.007");
    for (int i = 0; i < 100 && hub->GetDisplayedMoney() != 1000000; ++i) {
        g_FrameClock.frameTotal += 50;
        hub->UpdateMoney();
    }
    EXPECT_EQ(hub->GetMoneyText(), "1.000.000");
    g_World.GetMerchant(merchant)->cash = -5;
    hub->UpdateMoney();
    EXPECT_EQ(hub->GetDisplayedMoney(), 1000000 - 100007);
    g_FrameClock.frameTotal += 100000; // a long pause catches up in one frame
    hub->UpdateMoney();
    EXPECT_EQ(hub->GetDisplayedMoney(), -5);
}

TEST_F(GameScreenHubTest, DateChangesWithTheDay) {
    ASSERT_TRUE(hub->CreateObjects("./scripts/screengame.ini", 0));
    g_World.tick = GetTickFromDate(3, 3, 1350) + 10;
    hub->UpdateDate();
    EXPECT_EQ(hub->GetDateText(), "3.Apr 1350");
    g_World.tick += 200;
    hub->UpdateDate();
    EXPECT_EQ(hub->GetDateText(), "3.Apr 1350");
    g_World.tick += 100;
    hub->UpdateDate();
    EXPECT_EQ(hub->GetDateText(), "4.Apr 1350");
    // A load of an earlier game moves the tick back.
    g_World.tick = GetTickFromDate(1, 0, 1300);
    hub->UpdateDate();
    EXPECT_EQ(hub->GetDateText(), "1.Jan 1300");
}

TEST_F(GameScreenHubTest, NewsFollowTheViewWidth) {
    ASSERT_TRUE(hub->CreateObjects("./scripts/screengame.ini", 0));
    g_pLightningView->SetSize(600, 400, 0);
    hub->PostWrappedNews("first");
    EXPECT_EQ(hub->GetEventNews().GetCount(), 1);
    for (int i = 0; i < 7; ++i)
        hub->AddNewsLine("letter");
    EXPECT_EQ(hub->GetLetterNews().GetCount(), 5);
    hub->RemoveNewsLine();
    EXPECT_EQ(hub->GetLetterNews().GetCount(), 4);
    g_pLightningView->SetSize(10, 10, 0); // narrower than the margin: nothing fits
    hub->PostWrappedNews("no room");
    EXPECT_EQ(hub->GetEventNews().GetCount(), 1);
    hub->DestroyObjects();
    hub->PostWrappedNews("no view");
    EXPECT_EQ(hub->GetEventNews().GetCount(), 0);
}

TEST_F(GameScreenHubTest, ALetterToThePlayerShowsInTheLetterNews) {
    ASSERT_TRUE(hub->CreateObjects("./scripts/screengame.ini", 0));
    g_pLightningView->SetSize(600, 400, 0);
    CWindowNotices notices;
    SetViewNotify(&notices);
    const uint8_t options[8] = {};
    g_MessageQueue.SetLetterOptions(options, merchant, 0x3F);
    PlayerMessage letter;
    letter.type = BRIEFSINN_HANSETAG;
    letter.subject = 0;
    g_MessageQueue.Post(static_cast<int32_t>(merchant), letter);
    // A letter of the other player gives no notice here.
    g_MessageQueue.Post(static_cast<int32_t>(merchant + 1), letter);
    SetViewNotify(nullptr);
    EXPECT_EQ(hub->GetLetterNews().GetCount(), 1);
    g_MessageQueue.Clear();
}

TEST_F(GameScreenHubTest, ChatAndPlayerListRequest) {
    ASSERT_TRUE(hub->CreateObjects("./scripts/screengame.ini", 0));
    g_Session.localPlayerId = 3;
    struct Case {
        const char* text;
        std::vector<uint32_t> types;
    };
    const Case cases[] = {
        {"12345678901234", {MSG_CHAT_PIECE, MSG_CHAT_PIECE}},
        {"1234567890123", {MSG_CHAT_PIECE}},
        {"#Players", {MSG_INFO_REQUEST, MSG_CHAT_PIECE}},
        {"", {}},
    };
    for (const Case& c : cases) {
        g_Session.outgoing.Init();
        hub->OnKey(VK_RETURN, 0, 0);
        ASSERT_TRUE(hub->IsChatLineOpen());
        hub->SetChatText(c.text);
        hub->OnKey(VK_RETURN, 0, 0);
        EXPECT_FALSE(hub->IsChatLineOpen());
        const std::vector<GameCommand> out = Outgoing();
        ASSERT_EQ(out.size(), c.types.size()) << c.text;
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(out[i].type, c.types[i]);
        for (const GameCommand& cmd : out) {
            if (cmd.type == MSG_INFO_REQUEST) {
                EXPECT_EQ(cmd.params[0], 3u);
            }
            if (cmd.type != MSG_CHAT_PIECE) continue;
            EXPECT_EQ(cmd.GetByte(4), 3);
            EXPECT_EQ(cmd.GetByte(5), merchant);
        }
        if (std::string(c.text) == "12345678901234") {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out[0]) + 6, 14), "12345678901234");
            EXPECT_EQ(out[1].GetByte(6), 0);
        }
    }
    // No chat line while an edit box has the focus.
    g_TextInputActive = true;
    hub->OnKey(VK_RETURN, 0, 0);
    EXPECT_FALSE(hub->IsChatLineOpen());
}

TEST_F(GameScreenHubTest, SpeedKeysOnlyOnTheHost) {
    struct Case {
        int32_t key, player;
        bool editFocus, battle;
        int64_t step; // -1: nothing posted
        uint32_t interruption = 0;
    };
    const Case cases[] = {
        {VK_ADD, 0, false, false, SPEED_FASTER},
        {VK_SUBTRACT, 0, false, false, SPEED_SLOWER},
        {VK_PAUSE, 0, false, false, SPEED_TOGGLE},
        {VK_ADD, 2, false, false, -1},
        {VK_ADD, 0, true, false, -1},
        {VK_PAUSE, 0, true, false, SPEED_TOGGLE},
        {VK_ADD, 0, false, true, -1},
        // While a multiplayer interruption runs none of the three keys changes the speed.
        {VK_ADD, 0, false, false, -1, 1},
        {VK_SUBTRACT, 0, false, false, -1, 1},
        {VK_PAUSE, 0, false, false, -1, 1},
    };
    for (const Case& c : cases) {
        g_Session.outgoing.Init();
        g_Session.localPlayerId = c.player;
        g_Session.interruption = c.interruption;
        g_TextInputActive = c.editFocus;
        g_BattleTable.shownBattle = c.battle ? 0 : BATTLE_NONE;
        hub->OnKey(static_cast<UINT>(c.key), 0, 0);
        const std::vector<GameCommand> out = Outgoing();
        if (c.step < 0) {
            EXPECT_TRUE(out.empty()) << c.key;
        } else {
            ASSERT_EQ(out.size(), 1u) << c.key;
            EXPECT_EQ(out[0].type, MSG_SPEED_STEP);
            EXPECT_EQ(out[0].params[0], static_cast<uint32_t>(c.step));
        }
    }
    g_Session.interruption = 0;
    g_BattleTable.shownBattle = BATTLE_NONE;
}

TEST_F(GameScreenHubTest, ShipGroupsStoreSelectAndShow) {
    ASSERT_TRUE(hub->CreateObjects("./scripts/screengame.ini", 0));
    const uint16_t a = MakeOwnShip(0), b = MakeOwnShip(1), c = MakeOwnShip(2);
    const uint16_t group[] = {a, b, c};
    g_pSideMenuShip->SetSelection(ShipSelection{3, group, kSelectShip});

    // Control + 4 stores the selection as group 4.
    g_KeyTable[VK_CONTROL] = 3;
    hub->OnKey('4', 0, 0);
    EXPECT_EQ(g_KeyTable[VK_CONTROL], 0);
    const uint16_t* stored = nullptr;
    bool convoy = true;
    ASSERT_EQ(g_World.GetMerchant(merchant)->GetShipGroupList(4, &stored, &convoy), 3);
    EXPECT_FALSE(convoy);

    // The first press selects the group, the second shows its middle ship.
    const uint16_t other[] = {c};
    g_pSideMenuShip->SetSelection(ShipSelection{1, other, kSelectShip});
    const int32_t before = g_pNavMap->GetCentreX();
    hub->OnKey('4', 0, 0);
    const uint16_t* shown = nullptr;
    ASSERT_EQ(g_pSideMenuShip->GetSelection(&shown, nullptr, true), 3);
    EXPECT_EQ(shown[0], a);
    EXPECT_EQ(g_pNavMap->GetCentreX(), before);
    // The second press shows the middle ship: lying in port, in its town on the town view...
    g_pNavMap->SetVisible(false);
    hub->OnKey('4', 0, 0);
    EXPECT_EQ(g_pLightningView->GetLocation(), 1);
    EXPECT_TRUE(g_pLightningView->IsVisible());
    // ...and while the sea chart is shown, there: the chart scrolls to hold its point.
    g_pNavMap->SetVisible(true);
    hub->OnKey('4', 0, 0);
    const CShip* middle = g_FleetManager.GetShip(b);
    EXPECT_LE(g_pNavMap->GetScrollX(), middle->MapX());
    EXPECT_LT(middle->MapX(), g_pNavMap->GetScrollX() + std::max(g_pNavMap->GetWidth(), 1));

    // An empty group, or a digit while a parchment is open or an edit box has the focus, does nothing.
    g_pSideMenuShip->SetSelection(ShipSelection{1, other, kSelectShip});
    hub->OnKey('7', 0, 0);
    g_TextInputActive = true;
    hub->OnKey('4', 0, 0);
    EXPECT_EQ(g_pSideMenuShip->GetSelection(&shown, nullptr, true), 1);
}

// A building's menu that takes the area from the ship menu and then closes with no menu asked
// for brings back the ships shown before; the ship menu closing on its own forgets them.
TEST_F(GameScreenHubTest, AClosedBuildingMenuBringsBackTheShipsShownBefore) {
    ASSERT_TRUE(hub->CreateObjects("./scripts/screengame.ini", 0));
    const auto roll = [](CMenuBase& menu, int32_t state) {
        for (int32_t i = 0; i < 400 && menu.GetMenuState() != state; ++i) {
            g_FrameClock.frameTime += 20;
            if (CMenuBase* current = CMenuBase::GetCurrent()) current->Update();
        }
        return menu.GetMenuState() == state;
    };
    const uint16_t a = MakeOwnShip(0), b = MakeOwnShip(0);
    const uint16_t shown[] = {a, b};
    g_pSideMenuShip->SetSelection(ShipSelection{2, shown, kSelectGroup});
    ASSERT_TRUE(roll(*g_pSideMenuShip, kMenuOpen));
    CSideMenu_Kontor& kontor = *g_pSideMenu_Kontor;
    CMenuBase::Request(&kontor, 0);
    ASSERT_TRUE(roll(kontor, kMenuOpen));
    CMenuBase::Request(nullptr, 0);
    ASSERT_TRUE(roll(*g_pSideMenuShip, kMenuOpen)) << "the ship menu comes back";
    const uint16_t* ids = nullptr;
    ASSERT_EQ(g_pSideMenuShip->GetSelection(&ids, nullptr, true), 2);
    EXPECT_EQ(std::vector<uint16_t>(ids, ids + 2), (std::vector<uint16_t>{std::min(a, b), std::max(a, b)}));
    EXPECT_EQ(g_pSideMenuShip->GetShownView(), SHIPVIEW_GROUP);

    // Closed by itself, the ship menu stays away after the next building's menu.
    g_pSideMenuShip->ClearSelection();
    ASSERT_TRUE(roll(*g_pSideMenuShip, kMenuClosed));
    CMenuBase::Request(&kontor, 0);
    ASSERT_TRUE(roll(kontor, kMenuOpen));
    CMenuBase::Request(nullptr, 0);
    ASSERT_TRUE(roll(kontor, kMenuClosed));
    for (int32_t i = 0; i < 50; ++i) {
        g_FrameClock.frameTime += 20;
        if (CMenuBase* current = CMenuBase::GetCurrent()) current->Update();
    }
    EXPECT_EQ(g_pSideMenuShip->GetSelection(&ids, nullptr, true), 0);
}

// The own ships and convoys cycled in the merchant's ship order, from the one the ship side
// menu shows, wrapping round; Tab does it at sea or in the shown town.
TEST_F(GameScreenHubTest, ShipAndConvoyCyclingFollowsTheShipOrder) {
    ASSERT_TRUE(hub->CreateObjects("./scripts/screengame.ini", 0));
    CFleetManager& fm = g_FleetManager;
    // In order: a in port 0, b in port 1, c at sea, d and d2 a convoy in port 1, g a convoy of
    // one at sea, e and e2 a convoy at sea.
    const uint16_t a = MakeOwnShip(0), b = MakeOwnShip(1), c = MakeOwnShip(2), d = MakeOwnShip(1),
                   d2 = MakeOwnShip(1), g = MakeOwnShip(2), e = MakeOwnShip(2), e2 = MakeOwnShip(2);
    const uint16_t order[] = {a, b, c, d, d2, g, e, e2};
    g_World.GetMerchant(merchant)->firstShip = a;
    for (size_t i = 0; i < std::size(order); ++i)
        fm.ships[order[i]].nextOfOwner = i + 1 < std::size(order) ? order[i + 1] : SHIP_NONE;
    // A convoy outside the lists, its ships chained behind the leader.
    auto convoy = [&fm](std::vector<uint16_t> ships) {
        for (uint16_t m : ships)
            fm.UnlinkFromPortList(m);
        for (size_t i = 0; i < ships.size(); ++i)
            fm.ships[ships[i]].next = i + 1 < ships.size() ? ships[i + 1] : SHIP_NONE;
        uint16_t outside = CONVOY_NONE;
        ASSERT_NE(fm.CreateConvoy(outside, ships[0]), nullptr);
        for (uint16_t m : ships)
            fm.ships[m].convoy = fm.ships[ships[0]].convoy;
    };

    convoy({d, d2});
    convoy({g});
    convoy({e, e2});
    for (uint16_t s : {c, g, e, e2})
        fm.ships[s].state = SHIP_AT_SEA;

    enum Op { InPort, AtSea, AtSeaWithLeaders, ConvoyInPort, ConvoyAtSea };
    struct Case {
        Op op;
        bool backwards;
        uint16_t town;
        uint16_t shown; // SHIP_NONE: nothing selected
        uint16_t expected;
    } cases[] = {
        {InPort, false, 0xFFFF, SHIP_NONE, a},
        {InPort, false, 0xFFFF, a, b},
        {InPort, false, 0xFFFF, b, a}, // ships in convoys are left out without a town
        {InPort, true, 0xFFFF, a, b},
        {InPort, false, 1, b, d}, // in a town every ship lying there counts
        {InPort, true, 1, b, d2},
        {InPort, false, 1, c, d}, // from a shown ship of another kind too
        {AtSea, false, 0xFFFF, SHIP_NONE, c},
        {AtSea, true, 0xFFFF, c, c}, // the only one
        {AtSeaWithLeaders, false, 0xFFFF, c, g},
        {AtSeaWithLeaders, true, 0xFFFF, c, e},
        {AtSeaWithLeaders, false, 0xFFFF, g, e},
        {ConvoyInPort, false, 0xFFFF, SHIP_NONE, d},
        {ConvoyAtSea, false, 0xFFFF, g, e},
        {ConvoyAtSea, true, 0xFFFF, e2, g}, // from a convoy's member its leader counts
        {ConvoyAtSea, false, 0xFFFF, e2, g},
    };
    for (const Case& k : cases) {
        if (k.shown == SHIP_NONE)
            g_pSideMenuShip->SetSelection(ShipSelection{});
        else
            g_pSideMenuShip->SetSelection(ShipSelection{1, &k.shown, kSelectShip});
        switch (k.op) {
        case InPort:
            hub->NextShipInPort(k.backwards, k.town);
            break;
        case AtSea:
            hub->NextShipAtSea(false, k.backwards);
            break;
        case AtSeaWithLeaders:
            hub->NextShipAtSea(true, k.backwards);
            break;
        case ConvoyInPort:
            hub->NextConvoyInPort(k.backwards);
            break;
        case ConvoyAtSea:
            hub->NextConvoyAtSea(k.backwards);
            break;
        }
        const uint16_t* shown = nullptr;
        uint8_t flags = 0;
        // A convoy is shown with its members, its leader first.
        const uint16_t count = g_pSideMenuShip->GetSelection(&shown, &flags, true);
        const bool convoy = k.op == ConvoyInPort || k.op == ConvoyAtSea;
        ASSERT_TRUE(convoy ? count >= 1 : count == 1) << int(k.op) << " from " << k.shown;
        EXPECT_EQ(shown[0], k.expected)
            << int(k.op) << (k.backwards ? " backwards" : "") << " from " << k.shown;
        EXPECT_EQ(flags, convoy ? kSelectConvoy : kSelectShip) << int(k.op);
    }

    // Tab: with the sea chart, the ships at sea and the convoy leaders; in a shown town, the
    // ships lying there.
    ASSERT_NE(g_pLightningView, nullptr);
    g_pLightningView->SetVisible(false);
    g_pSideMenuShip->SetSelection(ShipSelection{1, &c, kSelectShip});
    hub->OnKey(VK_TAB, 0, 0);
    const uint16_t* shown = nullptr;
    ASSERT_EQ(g_pSideMenuShip->GetSelection(&shown, nullptr, true), 1);
    EXPECT_EQ(shown[0], g);
    TownMapFile map;
    map.cols = map.rows = 4;
    map.ground.assign(16, IsoCell{});
    map.build.assign(16, IsoCell{});
    g_pLightningView->SetMap(map, 1);
    g_pLightningView->SetVisible(true);
    g_pSideMenuShip->SetSelection(ShipSelection{1, &d, kSelectShip});
    hub->OnKey(VK_TAB, 0, 0);
    ASSERT_EQ(g_pSideMenuShip->GetSelection(&shown, nullptr, true), 1);
    EXPECT_EQ(shown[0], d2);

    // The four buttons of the sea chart, each with its own kind.
    hub->ShowSeaMap();
    struct Press {
        int32_t button;
        uint16_t expected;
    } presses[] = {{kBtnShipsAnchor, a}, {kBtnShipsSea, c}, {kBtnConvoysAnchor, d}, {kBtnConvoysSea, g}};
    for (const Press& p : presses) {
        g_pSideMenuShip->SetSelection(ShipSelection{});
        CQuorlenButton& button = hub->GetButton(p.button);
        button.SetVisible(true);
        button.Enable(true);
        if (!button.IsMouseOver()) button.MouseEnter(0);
        button.ButtonDown(1);
        button.OnMouseEvent(POINT{5, 5}, kMouseLeftDown);
        button.ButtonUp(-2);
        button.OnMouseEvent(POINT{5, 5}, kMouseLeftUp);
        hub->GameTick();
        ASSERT_GE(g_pSideMenuShip->GetSelection(&shown, nullptr, true), 1) << p.button;
        EXPECT_EQ(shown[0], p.expected) << p.button;
    }

    // No candidate: the selection stays.
    g_World.GetMerchant(merchant)->firstShip = SHIP_NONE;
    hub->NextConvoyInPort(false);
    ASSERT_EQ(g_pSideMenuShip->GetSelection(&shown, nullptr, true), 1);
    EXPECT_EQ(shown[0], g);
}

// The next kontor town, in the merchant's kontor order, wrapping round; the kontor menu comes
// up there on the page that was checked.
TEST_F(GameScreenHubTest, NextKontorTownKeepsTheKontorPage) {
    ASSERT_TRUE(hub->CreateObjects("./scripts/screengame.ini", 0));
    CLightningView* view = g_pLightningView;
    CSideMenu_Kontor* menu = g_pSideMenu_Kontor;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(menu, nullptr);
    ASSERT_GT(menu->GetButtonCount(), 2);
    // A new kontor heads the merchant's chain: the order is 3, 2, 0.
    for (uint8_t town : {0, 2, 3})
        ASSERT_NE(g_World.GetOrCreateKontor(merchant, town, true), nullptr);
    TownMapFile map;
    map.cols = map.rows = 4;
    map.ground.assign(16, IsoCell{});
    map.build.assign(16, IsoCell{});
    struct Case {
        uint8_t from;
        bool backwards;
        uint8_t expected;
    } cases[] = {{2, false, 0}, {0, false, 3}, {3, true, 0}, {0, true, 2},
                 {1, false, 3}, {1, true, 0}}; // from a town without a kontor: the first or last
    for (const Case& c : cases) {
        view->SetMap(map, c.from);
        for (int32_t i = 0; i < menu->GetButtonCount(); ++i)
            menu->GetButton(i).SetChecked(i == 2);
        view->GoToNextKontor(c.backwards);
        EXPECT_EQ(view->GetTownIndex(), c.expected) << int(c.from) << (c.backwards ? " backwards" : "");
        EXPECT_EQ(CMenuBase::GetRequested(), menu);
        for (int32_t i = 0; i < menu->GetButtonCount(); ++i)
            EXPECT_EQ(menu->GetButton(i).IsChecked(), i == 2) << "button " << i;
        EXPECT_EQ(menu->GetActiveButton(), kNoActiveButton);
    }
    // Without a kontor nothing happens.
    g_World.GetMerchant(merchant)->kontorHead = 0xFFFF;
    view->SetMap(map, 1);
    view->GoToNextKontor(false);
    EXPECT_EQ(view->GetTownIndex(), 1);
}

TEST_F(GameScreenHubTest, EscapeRequestsOptionsAndModesSwitchButtons) {
    ASSERT_TRUE(hub->CreateObjects("./scripts/screengame.ini", 0));
    hub->OnKey(VK_ESCAPE, 0, 0);
    EXPECT_TRUE(hub->IsOptionsRequested());

    g_GameSettings.gameKind = GAMEKIND_HOTSEAT;
    hub->ShowTown(0x81);
    EXPECT_EQ(hub->GetMode(), kHubModeTown);
    EXPECT_EQ(hub->GetPlace(), 1);
    EXPECT_FALSE(hub->GetButton(kBtnFastForward).IsEnabled());
    EXPECT_TRUE(hub->GetButton(kBtnNextPlayer).IsVisible());
    hub->ShowSeaBattle(0xFFFF);
    EXPECT_EQ(hub->GetMode(), kHubModeBattle);
    EXPECT_FALSE(hub->GetButton(kBtnTownSea).IsEnabled());
    EXPECT_TRUE(hub->GetButton(kBtnBoard).IsVisible());
    EXPECT_FALSE(hub->GetButton(kBtnEndBattle).IsVisible());
    g_GameSettings.gameKind = GAMEKIND_SINGLE;
    hub->ShowSeaMap();
    EXPECT_EQ(hub->GetMode(), kHubModeSeaMap);
    EXPECT_TRUE(hub->GetButton(kBtnFastForward).IsEnabled());
    EXPECT_FALSE(hub->GetButton(kBtnBoard).IsVisible());
}

} // namespace
