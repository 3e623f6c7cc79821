#pragma once
// The in-game hub: the one screen on the stack while a game is played. It owns the top bar,
// the news lines and the mode buttons, creates every in-game window once per game and
// drives the lockstep game one step per frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "2DLib/2DAnimation.h"
#include "2DLib/AnimButton.h"
#include "2DLib/QuorlenButton.h"
#include "2DLib/Screen.h"
#include "2DLib/TextEntry.h"
#include "gamescreen/DynamicTextBox.h"
#include "gamescreen/MusicChoice.h"
#include "gamescreen/TextEntryParchment.h"
#include "gamescreen/WindowNotices.h"

class CMenuBase;
class CLightningView;

inline constexpr uint8_t kHubModeTown = 0;
inline constexpr uint8_t kHubModeSeaMap = 1;
inline constexpr uint8_t kHubModeBattle = 2;
inline constexpr uint8_t kHubModeNone = 255;
inline constexpr uint16_t kHubNoPlace = 0xFFFF;
// The top bar's paper ends this far short of the bar's right end.
inline constexpr int32_t kTopBarPaperInset = 10;

// Frame pieces.
enum HubFrame : int32_t {
    kObenRechts,
    kObenLinks800,
    kObenLinks1024,
    kObenLinks1280,
    kHorizontalRechtsBalken,
    kVertikalRechtsBalken,
    kRechtsUnten1024,
    kRechtsUnten1280,
    kLinkerRandKarte,
    kRechterRandKarte,
    kObererRandKarte,
    kUntererRandKarte,
    kHubFrameCount
};

// Buttons.
enum HubButton : int32_t {
    kBtnShipsAnchor,
    kBtnShipsSea,
    kBtnConvoysAnchor,
    kBtnConvoysSea,
    kBtnFastForward,
    kBtnOptions,
    kBtnNextPlayer,
    kBtnMessages,
    kBtnBuild,
    kBtnTownQuit,
    kBtnTownSea,
    kBtnShipList,
    kBtnCitizens,
    kBtnHouses,
    kBtnSelectAll,
    kBtnBoard,
    kBtnPlunder,
    kBtnFlee,
    kBtnGiveUp,
    kBtnEndBattle,
    kHubButtonCount
};

inline constexpr int32_t kNewsLines = 5;
inline constexpr uint32_t kNewsShowMs = 12000;
inline constexpr int32_t kNewsMargin = 16;
inline constexpr int32_t kChatPieceChars = 14;
inline constexpr size_t kChatLineMax = 255;
// The hub's pictures are the layout file's texture list of this number plus the screen's id:
// the front-end screens already use the low list numbers.
inline constexpr int32_t kHubTextureOwner = 1000;

// One stack of news lines over the town view; the newest is the last shown line.
class CNewsStack {
public:
    struct Line {
        std::string text;
        int32_t x = 0;
        int32_t width = 0;
        uint32_t expiry = 0;
        bool visible = false;
    };

    // `rightAligned` lines stand at the view's right edge.
    void Push(const std::string& text, int32_t width, uint32_t now, bool rightAligned, int32_t viewWidth);
    // Drops the oldest line once its time is over.
    void Age(uint32_t now);
    void RemoveNewest();
    void Clear();
    void ShiftTimes(int32_t delta);

    int32_t GetCount() const { return m_count; }
    const Line& GetLine(int32_t i) const { return m_lines[i]; }
    int32_t GetFirstLeft() const { return m_firstLeft; }
    int32_t GetFirstRight() const { return m_firstRight; }

private:
    void RememberFirst();

    Line m_lines[kNewsLines];
    int32_t m_count = 0;
    int32_t m_firstLeft = 0;
    int32_t m_firstRight = 0;
};

// Where the frame pieces go at one display size. Each width takes the pieces of the nearest
// layout at least as wide (800, 1024, the wide one above that); where a piece does not reach the
// display's edge, copies of it fill the rest (the top bar to the left, the piece below the side
// column downward).
struct HubPiecePlace {
    int32_t piece;
    int32_t x, y; // where it is drawn
};
struct HubLayout {
    int32_t topLeft = kObenLinks800;
    int32_t bottomRight = -1; // the compass panel below the side column, -1 without room for it whole
    int32_t overview = 0;     // layout of the ship overview screen that fits the display
    int32_t columnX = 0;      // left edge of the side column (the top-right corner)
    int32_t citizensX = 0;    // the citizens button in the top bar
    RECT townView{};          // the town view and the navigation map
    // Every frame piece of the top bar and the side column, in drawing order; a piece that
    // appears again is a copy of it.
    std::vector<HubPiecePlace> places;
};
struct HubPieceSize {
    int32_t width = 0, height = 0;
};
// `sizes` by HubFrame; `railY`: where the rail above the side menus stands, as loaded.
// The fast-forward overview's layout for a display: the smallest whose chart is at least as large,
// so the chart stretched over the display is only ever shrunk; the wide one beyond.
int32_t OverviewLayoutFor(int32_t width, int32_t height);
HubLayout ComputeHubLayout(int32_t width, int32_t height, const HubPieceSize (&sizes)[kHubFrameCount],
                           int32_t railY);

// Text width in pixels as the news font measures it.
using TextMeasure = std::function<int32_t(const std::string&)>;
// Cuts a text into news lines for a view `viewWidth` wide. Always ends: every line takes at
// least one character, and a view no wider than the margin takes no text at all.
std::vector<std::string> WrapNewsText(const std::string& text, int32_t viewWidth, const TextMeasure& measure);
// The event and the letter news line of one row as they are shown in a view `viewWidth` wide:
// when the two would overlap, a line longer than its half of the view is cut to the room the
// other leaves (at least that half) and ends in "...".
struct NewsRow {
    std::string left;
    std::string right;
};
NewsRow FitNewsRow(const std::string& left, const std::string& right, int32_t viewWidth,
                   const TextMeasure& measure);
// Text from other machines with every control character (the text layout's escapes) made a blank.
std::string StripMarkup(const std::string& text);

// One step of the money display from `displayed` toward `target`; stops at the target.
int32_t StepMoney(int32_t displayed, int32_t target);
// Steps the display needs from `displayed` until it reaches or passes `target`.
uint32_t CountMoneySteps(int32_t displayed, int32_t target);
// "%i" with a "." before every group of three digits from the right.
std::string FormatMoney(int32_t value);
// "%u.%s %u": day, month abbreviation, year of a tick.
std::string FormatDate(uint32_t tick);
// The speed index 0..5 whose day length gives `msPerTick`, or -1.
int32_t FindGameSpeed(uint32_t msPerTick);
extern const char* const kGameSpeedNames[6];

// What the day clock does for a tick.
struct ClockStep {
    bool playDayChange = false; // play set 1 once from startFrame over durationMs
    int32_t startFrame = 0;
    int32_t durationMs = 0;
    bool showFrame = false; // show still frame `frame` of set 0
    int32_t frame = 0;
};
ClockStep DecideClockStep(uint32_t tick, uint32_t lastTick, uint32_t ticksPerFrame, bool dayChangePlayed,
                          int32_t set1Frames, int32_t shownFrame, bool set1Playing);

// The chat pieces (session message 205) of a text: full pieces of 14 characters without a
// terminator, then the rest with one.
std::vector<std::string> SplitChatPieces(const std::string& text);

class CGameScreen : public CScreen {
public:
    CGameScreen();
    ~CGameScreen() override;

    using CScreen::Draw;
    CString GetClassName() const override { return "CGameScreen"; }
    void OnKey(UINT character, UINT repeat, UINT flags) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void AreasDrawnOverChildren(std::vector<RECT>& out) const override;
    void Update() override { GameTick(); }
    int32_t GetModalResult() override { return FrameStep(); }
    void OnLButtonDown(UINT flags, int32_t x, int32_t y) override;
    void OnLButtonUp(UINT flags, int32_t x, int32_t y) override;
    // A right-button release closes the topmost parchment.
    void OnRButtonUp(UINT flags, int32_t x, int32_t y) override;
    // Whether a left click lands in the topmost parchment or the shown side menu, where the
    // player works with it: such a click leaves the parchment open.
    bool IsClickInParchment(int32_t x, int32_t y) const;

    bool CreateObjects(const char* file, uint32_t index);
    // Makes the town view and its scene ahead of the other objects (CreateObjects takes them
    // over) and starts decoding what it will first show of `town`, so that the decode runs
    // while a new game plays its lead days or a load builds the hub.
    void PrepareTownView(uint32_t town);
    bool DestroyObjects();
    bool HasObjects() const { return m_created; }
    void ArrangeForResolution();
    void LayoutButtons();
    void ResetState();
    // Puts a side menu at the side-menu area's top-left corner and gives it the area's size.
    void PlaceSideMenu(CMenuBase& menu);

    // Frame.
    void GameTick();
    int32_t FrameStep();
    void DrawTopBar(int32_t dest, const Point3& origin);
    void PostWrappedNews(const char* text);
    void AddNewsLine(const char* text);
    void RemoveNewsLine();
    void FlashNewsButton();
    void ShiftNewsTimes(int32_t delta);
    void AnnounceGameSpeed();
    void UpdateMoney();
    void UpdateDate();
    void UpdateTownCounts();
    // Runs the options screen in place of the hub; true when the player left the game there.
    bool RunOptions();
    // Runs the fast-forward overview in place of the hub while the time flow is fast.
    void RunFastForward();
    // Runs the game-end screen at 800 x 600 and restores the display mode afterwards.
    void ShowGameEnd();
    bool IsGameEndPending() const;

    // Music and ambience: every frame, when the place changes (0 town, 1 sea map, 2 sea
    // battle), and the town's own title when a town is entered.
    void UpdateMusic();
    void SwitchMusic(int32_t situation, bool stopSamples, bool force);
    void PlayRegionMusic(uint32_t town);
    CMusicChoice& GetMusicChoice() { return m_musicChoice; }

    // Input and modes.
    void ShowTown(uint16_t town);
    void ShowSeaMap();
    void ShowSeaBattle(uint16_t place);
    // The battle buttons follow the shown battle's state word; their clicks become orders.
    void UpdateBattleButtons();
    void ShowModeWidgets(bool show);
    void SelectShipsOfMenu(uint32_t group);
    void SelectShipGroup(uint32_t group);
    // The next (with `backwards` the previous) own ship or convoy of a kind in the merchant's
    // ship order after the one the ship side menu shows, wrapping round: selected, shown on its
    // map and every parchment that agrees closed. Nothing without a candidate. `town` limits
    // the ships in port to those lying there (any town index above the towns: no limit, and
    // then ships in convoys are left out); `withLeaders` takes convoy leaders among ships at sea.
    void NextShipInPort(bool backwards, uint16_t town);
    void NextShipAtSea(bool withLeaders, bool backwards);
    void NextConvoyInPort(bool backwards);
    void NextConvoyAtSea(bool backwards);
    // Shift held or Caps Lock on: the cycling keys and buttons go backwards.
    static bool CyclesBackwards();
    // The chat line: the text entry along the bottom of the view, open while the player types.
    void OpenChatLine();
    bool IsChatLineOpen() const { return m_chatLine.IsVisible(); }
    void SetChatText(const char* text);
    std::string GetChatText() const { return m_chatLine.GetText().GetString(); }
    CTextEntryParchment& GetChatLine() { return m_chatLine; }
    // Posts the chat text as pieces of session message 205.
    static void SendChat(const std::string& text);

    // State.
    uint8_t GetMode() const { return m_mode; }
    uint16_t GetPlace() const { return m_place; }
    uint16_t GetPlaceMerchant() const { return m_placeMerchant; }
    const CNewsStack& GetEventNews() const { return m_eventNews; }
    const CNewsStack& GetLetterNews() const { return m_letterNews; }
    // The banner of line `line` of the event (0) or letter (1) news stack.
    const CDynamicTextBox& GetNewsBox(int32_t stack, int32_t line) const { return m_newsBoxes[stack][line]; }
    const std::string& GetMoneyText() const { return m_moneyText; }
    int32_t GetDisplayedMoney() const { return m_moneyDisplayed; }
    const std::string& GetDateText() const { return m_dateText; }
    bool IsOptionsRequested() const { return m_openOptions != 0; }
    uint32_t GetLastMsPerTick() const { return m_lastMsPerTick; }
    CQuorlenButton& GetButton(int32_t i) { return m_buttons[i]; }
    C2DAnimation& GetFramePiece(int32_t i) { return m_frame[i]; }
    CAnimButton* GetPurse() const { return m_purse; }
    CAnimButton* GetClock() const { return m_clock; }
    int32_t GetOverviewLayout() const { return m_overviewLayout; }
    // The layout of the current display size.
    const HubLayout& GetLayout() const { return m_layout; }
    // The town (or, in a hotseat game, the trader and the town) the top bar names; "" for none.
    std::string TopBarCaption() const;
    // The sea map's counts of the local ships and convoys in port and at sea, from the fleet.
    void RefreshFleetCounts();
    // The row of the top bar's texts.
    int32_t TopBarTextY() const;
    // Where the town view draws, in display coordinates.
    const RECT& GetTownViewRect() const { return m_layout.townView; }
    // Copies of frame pieces that fill a display larger than the pieces.
    int32_t GetFrameCopyCount() const { return static_cast<int32_t>(m_frameCopies.size()); }
    C2DAnimation& GetFrameCopy(int32_t i) { return *m_frameCopies[static_cast<size_t>(i)]; }
    // The texture list the hub holds while a game runs, or -1.
    int32_t GetTextureList() const { return m_textureList; }
    // Width of the top-left area at the current screen width: where the top-right piece begins.
    int32_t GetTopLeftWidth() const;
    // Where a child of the hub is drawn: its position plus the offset it came with.
    static Point3 ShownAt(const CDrawable& d);
    // Game-end request, set after an end video.
    void RequestGameEnd(bool won, uint8_t winner, bool leaveAfter, bool continueAfter);

private:
    // Whether a key that mirrors a button acts now: enabled button, key pressed; consumes it.
    bool FunctionKey(int32_t vk, int32_t button);
    bool GameEndStep();
    void TopBarButtons();
    HubLayout LayoutForDisplay() const;
    void DropFrameCopies();
    // The sea map and its borders for the display: 0 the full one, 1 the smaller one where the
    // side column is too short for the full one above the side menus.
    void UseSeaMapVariant(int32_t variant);
    void InvalidateText(int32_t x, int32_t y, const std::string& text, int32_t align);
    void PushNews(CNewsStack& stack, const std::string& text, bool rightAligned);
    int32_t NewsWidth(const std::string& text) const;
    // The rows of the news lines: a banner's height, or a text line's without the banner.
    int32_t NewsRowHeight() const;
    // Marks the rows of both stacks for redrawing (a line came, went or moved up).
    void InvalidateNews();
    // Draws one stack's banners, each joined to the line above it.
    void DrawNewsStack(int32_t stack, const Point3& origin, const std::string* texts, const int32_t* xs);
    int32_t ViewWidth() const;

    C2DAnimation m_frame[kHubFrameCount];
    int32_t m_frameIds[kHubFrameCount] = {};
    // The four map borders' animations around the smaller sea map, and the variant shown.
    int32_t m_shortBorderIds[4] = {};
    int32_t m_seaMapVariant = 0;
    std::vector<std::unique_ptr<C2DAnimation>> m_frameCopies;
    HubLayout m_layout;
    C2DAnimation m_newsFlash;
    CQuorlenButton m_buttons[kHubButtonCount];
    CTextEntry m_battleToggles[5];
    CAnimButton* m_purse = nullptr;
    CAnimButton* m_clock = nullptr;
    CNewsStack m_eventNews;
    CNewsStack m_letterNews;
    // The lines of both stacks: banners of the layout's first text box.
    CDynamicTextBox m_newsBoxes[2][kNewsLines];
    CMusicChoice m_musicChoice;
    CTextEntryParchment m_chatLine;

    uint8_t m_mode = kHubModeNone;
    uint16_t m_place = kHubNoPlace;
    uint16_t m_placeMerchant = kHubNoPlace;
    int32_t m_moneySeen = 0;
    int32_t m_moneyDisplayed = 0;
    std::string m_moneyText = "0";
    uint32_t m_moneyNextStep = 0;
    int32_t m_moneyUpdateMs = 0;
    std::string m_dateText;
    uint32_t m_lastTick = 0;
    uint32_t m_ticksPerClockFrame = 1;
    bool m_dayChangePlayed = true;
    int32_t m_topBarYSpacing = 0;
    int32_t m_topFont = 0;
    int32_t m_newsDurationMs = 0;
    uint32_t m_newsFlashEnd = 0;
    int32_t m_counts[4] = {-1, -1, -1, -1};
    std::string m_countTexts[4];
    int32_t m_population = 0;
    int32_t m_buildings = 0;
    std::string m_populationText = "0";
    std::string m_buildingText = "0";
    uint8_t m_openOptions = 0;
    uint8_t m_endWon = 0;
    uint8_t m_endWinner = 0;
    uint8_t m_leaveAfter = 0;
    uint8_t m_continueAfter = 0;
    uint8_t m_lostServer = 0;
    uint32_t m_lastMsPerTick = 0;
    int32_t m_overviewLayout = -1;
    int32_t m_textureList = -1;
    bool m_created = false;
    bool m_creating = false;
    CLightningView* m_preparedView = nullptr;
    bool m_ownsRunMenus = false;
    // The simulation reaches the windows through these while the hub exists.
    CWindowNotices m_notices;
    CString m_file;
};

extern CGameScreen* g_pGameScreen;
// The six buttons that parchments copy; "Close2DOffs"; the icon textures the lists draw.
extern CQuorlenButton g_DialogButtons[6];
extern int32_t* g_pClose2DOffs;
class CPackedTexture;
inline constexpr int32_t kHubIconCount = 8;
// War flag, convoy, pirate, offered, guild, extension, health, blocked.
extern CPackedTexture* g_HubIcons[kHubIconCount];

class CMerchant;
// The local player's merchant; null while it does not exist yet.
CMerchant* GetLocalMerchant();

// Creates the in-game objects on the global hub.
bool CreateGameObjects(const char* file, uint32_t index);
