// The hub with the project's own layout and string table: the mouse resting on a button long
// enough brings up its tooltip at the pointer, and the chat line is a text entry along the
// bottom of the view that shows what is typed and posts it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "2DLib/FrameClock.h"
#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScreenTestSupport.h"
#include "2DLib/StringTable.h"
#include "2DLib/TextureList.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "gamescreen/GameScreen.h"
#include "seabattle/BattleTable.h"
#include "townview/LightningView.h"
#include "world/MerchantWorldSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kTooltipsOption = 6;

class GameScreenHoverAndChatTest : public ScreenSystemTest {
protected:
    void SetUp() override {
        ScreenSystemTest::SetUp();
        SetUpMerchantWorld(4);
        merchant = g_World.AddMerchant(0, 0, 0, 0);
        g_FleetManager.Reset(0, 0);
        g_Session.Reset();
        g_Session.localPlayerId = 0;
        g_Session.localMerchantIndex = merchant;
        g_GameSettings = GameSettings{};
        g_GameSettings.gameKind = GAMEKIND_SINGLE;
        g_GameSettings.options[kTooltipsOption] = 1;
        g_BattleTable.shownBattle = BATTLE_NONE;
        const fs::path data = KORVADINE_DATA_DIR;
        fs::create_directories("scripts");
        for (const char* file : {"screengame.ini", "default.ini", "options.ini", "texts.ini", "fonts.ini"})
            fs::copy_file(data / "scripts" / file, fs::path("scripts") / file);
        fs::copy(data / "gfx", "gfx", fs::copy_options::recursive);
        // The tooltips are measured and drawn in the interface fonts.
        fs::create_directory_symlink(data / "fonts", "fonts");
        for (int32_t i = 0; i < kFontCount; ++i)
            ASSERT_TRUE(g_Fonts[i].Load("./scripts/fonts.ini", i)) << i;
        hub = new CGameScreen();
        g_pGameScreen = hub;
    }
    void TearDown() override {
        delete hub;
        g_pGameScreen = nullptr;
        g_Session.Reset();
        g_GameSettings = GameSettings{};
        ResetParchments();
        for (CRynFont& f : g_Fonts)
            f.Free();
        g_TextureList.FreeAll();
        ScreenSystemTest::TearDown();
    }
    // As the window reports a move: the pointer's place, then the message.
    void MoveMouse(int32_t x, int32_t y) {
        g_MousePos = POINT{x, y};
        hub->OnMouseMove(0, x, y);
    }
    // Frames pass with the mouse still.
    void Wait(int32_t ms) {
        for (int32_t t = 0; t < ms; t += 50) {
            g_FrameClock.frameDelta = 50;
            g_FrameClock.frameTotal += 50;
            hub->Update();
        }
    }

    CGameScreen* hub = nullptr;
    uint16_t merchant = 0;
};

// Delivers a key press the way the window layer does, with the character typed.
class KeyWindow : public CWnd {
public:
    explicit KeyWindow(CDrawable& target) : m_target(target) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN)
            m_target.OnKey(static_cast<UINT>(wParam), 1, static_cast<UINT>(lParam >> 16));
        return 0;
    }

private:
    CDrawable& m_target;
};

// As the window layer has it: the key table marks the key pressed and held, then released.
void Press(CDrawable& target, int32_t vk, uint8_t character) {
    KeyPressed(vk);
    KeyWindow window(target);
    MSG msg{};
    msg.hwnd = &window;
    msg.message = WM_KEYDOWN;
    msg.wParam = static_cast<WPARAM>(vk);
    msg.character = character;
    DispatchMessage(&msg);
    KeyReleased(vk);
}

void Type(CDrawable& target, const char* text) {
    for (const char* p = text; *p; ++p) {
        const uint8_t c = static_cast<uint8_t>(*p);
        const int32_t vk = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
        Press(target, vk, c);
    }
}

} // namespace

TEST_F(GameScreenHoverAndChatTest, EveryHubButtonOfTheLayoutHasATextInTheStringTable) {
    std::set<std::string> texts;
    for (int32_t id = 200; id <= 219; ++id) {
        const std::string section = "Button" + std::to_string(id);
        const int32_t tip = g_IniCache.GetInt(section.c_str(), "ToolTip", -1, "./scripts/screengame.ini");
        ASSERT_NE(tip, -1) << section;
        CString text;
        EXPECT_TRUE(LoadTableString(static_cast<uint32_t>(tip), text)) << section;
        EXPECT_FALSE(text.IsEmpty()) << section;
        texts.insert(text.GetString());
    }
    // Each button says what it is.
    EXPECT_EQ(texts.size(), 20u);
}

TEST_F(GameScreenHoverAndChatTest, RestingOnAButtonShowsItsTooltipAndMovingAwayHidesIt) {
    for (const auto& [w, h] : {std::pair{800, 600}, std::pair{1024, 768}}) {
        ASSERT_TRUE(hub->CreateObjects("./scripts/screengame.ini", 0));
        SetAppliedModeSize(w, h);
        hub->SetSize(w, h, 0);
        hub->ArrangeForResolution();
        struct Case {
            CDrawable* target;
            const char* text;
        };
        // The purse opens the statistics and the clock the chronicle: each says so.
        const Case cases[] = {{&hub->GetButton(kBtnOptions), "Options"},
                              {&hub->GetButton(kBtnMessages), "Messages"},
                              {&hub->GetButton(kBtnShipList), "Ship list"},
                              {hub->GetPurse(), "Statistics"},
                              {hub->GetClock(), "Chronicle"}};
        for (const Case& c : cases) {
            ASSERT_NE(c.target, nullptr) << c.text;
            CDrawable& b = *c.target;
            ASSERT_GE(hub->FindChild(&b), 0) << c.text;
            ASSERT_TRUE(b.IsVisible()) << c.text;
            const Point3 at = CGameScreen::ShownAt(b);
            const int32_t x = at.x + b.GetWidth() / 2, y = at.y + b.GetHeight() / 2;
            MoveMouse(x, y);
            Wait(100);
            EXPECT_FALSE(hub->IsTooltipShown()) << c.text << " too soon";
            Wait(400);
            ASSERT_TRUE(hub->IsTooltipShown()) << c.text << " at " << w;
            EXPECT_STREQ(hub->GetTooltipString().GetString(), c.text);
            RECT r{};
            hub->GetTooltipRect(r);
            EXPECT_GT(r.right - r.left, 0) << c.text;
            EXPECT_GE(r.left, 0) << c.text;
            EXPECT_LE(r.right, w) << c.text;

            // Drawn on top of the screen (the test's back buffer has the first mode's size): the
            // tooltip's box changes the pixels under it.
            if (w == 800) {
                std::vector<uint32_t> before;
                for (int32_t py = r.top; py < r.bottom; ++py)
                    for (int32_t px = r.left; px < r.right; ++px)
                        before.push_back(Pixel(RYN_BACK_BUFFER, px, py));
                ryn_SetActiveClipper(0);
                ryn_SetClipRect(0, 0, w, h);
                hub->DrawTooltip(RYN_BACK_BUFFER);
                size_t changed = 0, i = 0;
                for (int32_t py = r.top; py < r.bottom; ++py)
                    for (int32_t px = r.left; px < r.right; ++px)
                        changed += Pixel(RYN_BACK_BUFFER, px, py) != before[i++];
                EXPECT_GT(changed, before.size() / 4) << c.text;
            }

            // Off the button, over the empty view: gone.
            MoveMouse(5, h - 5);
            Wait(100);
            EXPECT_FALSE(hub->IsTooltipShown()) << c.text;
        }
        ASSERT_TRUE(hub->DestroyObjects());
    }
}

TEST_F(GameScreenHoverAndChatTest, TheChatLineShowsWhatIsTypedAndPostsItOnEnter) {
    ASSERT_TRUE(hub->CreateObjects("./scripts/screengame.ini", 0));
    g_ScreenList.PushScreen(hub, hub->GetID());
    hub->ArrangeForResolution();
    g_Session.localPlayerId = 2;
    g_Session.outgoing.Init();

    Press(*hub, VK_RETURN, '\r');
    ASSERT_TRUE(hub->IsChatLineOpen());
    CQuorlenEditBox& edit = hub->GetChatLine().GetEditBox();
    // Along the bottom of the view, over its whole width, holding the keyboard.
    EXPECT_GE(hub->FindChild(&edit), 0);
    EXPECT_TRUE(edit.IsVisible());
    EXPECT_TRUE(edit.HasFocus());
    EXPECT_EQ(edit.GetX(), 0);
    EXPECT_EQ(edit.GetY() + edit.GetHeight(), 600);
    EXPECT_EQ(edit.GetHeight(), kTextEntryHeight);
    EXPECT_EQ(edit.GetWidth(), g_pLightningView->GetWidth());

    // A key that types nothing (Shift) keeps the keyboard with the line.
    Press(*hub, VK_SHIFT, 0);
    EXPECT_TRUE(edit.HasFocus());
    Type(*hub, "Hello Visby 1370!^");
    // The caret is no chat character.
    EXPECT_EQ(hub->GetChatText(), "Hello Visby 1370!");
    Press(*hub, VK_BACK, 8);
    EXPECT_EQ(hub->GetChatText(), "Hello Visby 1370");

    // Drawn: the line's band at the bottom shows the entry's background and light text.
    ryn_SetActiveClipper(0);
    ryn_SetClipRect(0, 0, 800, 600);
    hub->Draw(RYN_BACK_BUFFER);
    int32_t light = 0;
    for (int32_t y = 600 - kTextEntryHeight; y < 600; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            const uint32_t p = Pixel(RYN_BACK_BUFFER, x, y);
            if (((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0) ++light;
        }
    EXPECT_GT(light, 20);
    g_Fonts[edit.GetFont()].Free();

    // Enter closes the line and posts the text in pieces of fourteen characters.
    Press(*hub, VK_RETURN, '\r');
    EXPECT_FALSE(hub->IsChatLineOpen());
    EXPECT_LT(hub->FindChild(&edit), 0);
    ASSERT_EQ(g_Session.outgoing.count, 2u);
    std::string posted;
    for (uint32_t i = 0; i < g_Session.outgoing.count; ++i) {
        const GameCommand& cmd = g_Session.outgoing.commands[i];
        EXPECT_EQ(cmd.type, MSG_CHAT_PIECE);
        EXPECT_EQ(cmd.GetByte(4), 2);
        for (int32_t k = 0; k < kChatPieceChars && cmd.GetByte(6 + k) != 0; ++k)
            posted += static_cast<char>(cmd.GetByte(6 + k));
    }
    EXPECT_EQ(posted, "Hello Visby 1370");

    // Opened again, the line starts empty; Escape closes it without posting.
    g_Session.outgoing.Init();
    Press(*hub, VK_RETURN, '\r');
    ASSERT_TRUE(hub->IsChatLineOpen());
    EXPECT_EQ(hub->GetChatText(), "");
    Type(*hub, "gone");
    Press(*hub, VK_ESCAPE, 27);
    EXPECT_FALSE(hub->IsChatLineOpen());
    EXPECT_EQ(g_Session.outgoing.count, 0u);
    g_ScreenList.RemoveScreen(hub);
    ASSERT_TRUE(hub->DestroyObjects());
}
