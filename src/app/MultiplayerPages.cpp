// The multiplayer screen's pages: the layout of their controls, the frame step, the choice page,
// the keys, and the title and game description every page draws.
#include "app/MultiplayerScreen.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "app/CreditsScreen.h"
#include "app/InterfaceTexts.h"
#include "app/LoadSaveScreen.h"
#include "app/MessageBoxScreen.h"
#include "app/MultiplayerPagesSupport.h"
#include "app/NewGameScreen.h"
#include "app/NewGameSettings.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"

using namespace multiplayer_pages;

namespace {
constexpr int32_t kOpenSlotSection = 8;
constexpr int32_t kCloseSlotSection = 7;
constexpr int32_t kNameBoxSection = 0;
constexpr int32_t kNameFrameAnim = 33;
constexpr int32_t kLobbyNameWidth = 100;
constexpr int32_t kTitleFont = 5;
constexpr const char* kScrollbarFile = "./scripts/parchment.ini";
constexpr int32_t kScrollbarSection = 1;
// A button's index in this array becomes m_connectionKind when it is clicked, so the order has to
// follow the LOBBY_KIND values and the flag table in SetSessionKind.
const char* const kConnectionNames[3] = {"Hotseat", "Network", "Internet"};
const char* const kActionNames[3] = {"Create game", "Join game", "Load game"};
const char* const kCapitalNames[3] = {"high", "average", "low"};
const char* const kNeedsNames[3] = {"low", "normal", "high"};
} // namespace

// ---- layout ----

void CMultiplayerScreen::LayoutNameBox(CQuorlenEditBox& box, CTextEntry& entry, int32_t x, int32_t y) {
    box.Load(m_iniFile, kNameBoxSection);
    box.SetUserData(&entry);
    box.SetTextColor(kWhite);
    box.SetFont(kPanelFont);
    box.SetContent(&m_nameFrame);
    box.SetAllowedChars(kNameFieldChars);
    box.maxLength = kNameMaxChars;
    box.maxWidth = kLobbyNameWidth;
    box.widthFont = kPanelFont;
    box.widthLimit = true;
    box.SetPosition(x, y, 0);
}

// The base class loads first, because the code below copies m_back as the model for the other
// buttons and reads its height and m_iniFile. The returned value is the base load's.
bool CMultiplayerScreen::Load(const char* file, int32_t number) {
    const bool ok = CFrontEndScreen::Load(file, number);
    m_ipScreen.Load(file, number);
    m_merchantChoice.Load(file, number);
    m_nameFrame.Load(m_iniFile, kNameFrameAnim);
    m_chatFrame.Load(m_iniFile, kNameFrameAnim);
    m_searchList.GetScrollbar().Load(kScrollbarFile, kScrollbarSection);
    m_chatList.GetScrollbar().Load(kScrollbarFile, kScrollbarSection);

    CImageButton& model = m_back;
    for (int32_t i = 0; i < 3; ++i) {
        model.CopyTo(m_action[i]);
        m_action[i].SetText(kActionNames[i]);
        m_action[i].SetPosition(406, 113 + i * (model.GetHeight() + 6), 0);
        model.CopyTo(m_connection[i]);
        m_connection[i].SetText(kConnectionNames[i]);
        m_connection[i].SetType(kButtonCheck);
        // The three check buttons are stacked upwards from y 428. With a button height of 30 they
        // start at 428 - 108 = 320, then 356 and 392, so the last one ends 6 pixels above 428.
        m_connection[i].SetPosition(82, 428 - 3 * (model.GetHeight() + 6) + i * (model.GetHeight() + 6), 0);
    }
    model.CopyTo(m_search);
    m_search.SetText("Search");
    m_search.SetPosition(501, 160, 0);
    model.CopyTo(m_use);
    m_use.SetText("Use");
    m_use.SetPosition(190 - m_use.GetWidth() / 2, 544, 0);
    model.CopyTo(m_traderList);
    m_traderList.SetText(g_LobbyTexts[LOBBY_TRADER_LIST]);
    m_traderList.SetPosition(190 - m_traderList.GetWidth() / 2, 544, 0);
    model.CopyTo(m_delete);
    m_delete.SetText("Delete");
    m_delete.SetPosition(500, 370, 0);
    // Gets no text here; Update gives it the town's name. It has to be copied before the right
    // arrow is placed, since that arrow's position comes from this button's width.
    model.CopyTo(m_homeTownButton);
    // Two arrows with the gender's word between them, as on the new-game screen.
    m_male.Load(m_iniFile, kCloseSlotSection);
    m_female.Load(m_iniFile, kOpenSlotSection);
    m_male.SetPosition(120, 462, 0);
    m_female.SetPosition(120 + m_homeTownButton.GetWidth() - m_female.GetWidth(), 462, 0);
    m_homeTownButton.SetPosition(120, 462 + m_male.GetHeight() + 5, 0);
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i) {
        m_openSlot[i].Load(m_iniFile, kOpenSlotSection);
        m_closeSlot[i].Load(m_iniFile, kCloseSlotSection);
        // Both buttons of a slot share one position, so UpdateSlotButtons must not show them
        // together. The step of 28 is the spacing of the lobby's row bands.
        m_openSlot[i].SetPosition(369, 100 + 28 * static_cast<int32_t>(i), 0);
        m_closeSlot[i].SetPosition(369, 100 + 28 * static_cast<int32_t>(i), 0);
    }
    LayoutNameBox(m_firstName, m_firstNameEntry, 120, 395);
    LayoutNameBox(m_familyName, m_familyNameEntry, 120, 395 + m_firstName.GetHeight() + 3);
    m_chatInput.Load(m_iniFile, kNameBoxSection);
    m_chatInput.SetUserData(&m_chatEntry);
    m_chatInput.SetTextColor(kWhite);
    m_chatInput.SetFont(1);
    m_chatInput.SetAllowedChars(nullptr);
    m_chatInput.maxLength = 120;
    m_chatInput.maxWidth = 395;
    m_chatInput.widthFont = 1;
    m_chatInput.widthLimit = true;
    m_chatInput.SetSize(405, m_chatInput.GetHeight(), 0);
    m_chatInput.SetPosition(367, 508, 0);
    m_start.SetText("OK");

    for (CDrawable* d : {static_cast<CDrawable*>(&m_action[0]), static_cast<CDrawable*>(&m_action[1]),
                         static_cast<CDrawable*>(&m_action[2]), static_cast<CDrawable*>(&m_connection[0]),
                         static_cast<CDrawable*>(&m_connection[1]), static_cast<CDrawable*>(&m_connection[2]),
                         static_cast<CDrawable*>(&m_search), static_cast<CDrawable*>(&m_use),
                         static_cast<CDrawable*>(&m_traderList), static_cast<CDrawable*>(&m_delete),
                         static_cast<CDrawable*>(&m_homeTownButton), static_cast<CDrawable*>(&m_male),
                         static_cast<CDrawable*>(&m_female), static_cast<CDrawable*>(&m_firstName),
                         static_cast<CDrawable*>(&m_familyName), static_cast<CDrawable*>(&m_chatInput)})
        AddChild(d);
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i) {
        AddChild(&m_openSlot[i]);
        AddChild(&m_closeSlot[i]);
    }
    // Set before the call below, because ReturnToChoicePage leaves the buttons alone while
    // m_loaded is false. That guard lets Reset run before the controls have been loaded.
    m_loaded = true;
    ReturnToChoicePage();
    return ok;
}

// Layout 0 is the choice page: Back is centred under the action buttons and OK is hidden. Other
// values show both in the same two columns, at y 526 for layout 1 and y 544 otherwise. Whether OK
// is enabled is left to the callers.
void CMultiplayerScreen::PlaceButtons(int32_t layout) {
    if (layout == 0) {
        m_back.SetPosition(m_action[0].GetX() + (m_action[0].GetWidth() - m_back.GetWidth()) / 2, 544, 0);
        m_start.SetPosition(651, 526, 0);
        m_start.SetVisible(false);
    } else if (layout == 1) {
        m_start.SetPosition(582, 526, 0);
        m_back.SetPosition(418, 526, 0);
        m_start.SetVisible(true);
    } else {
        m_start.SetPosition(582, 544, 0);
        m_back.SetPosition(418, 544, 0);
        m_start.SetVisible(true);
    }
}

// Reads m_page, m_gender and the loaded-game state as they are at the call, so a caller that shows
// the controls has to set those first. With show false they make no difference, and
// ReturnToChoicePage can call it before it changes m_page.
void CMultiplayerScreen::ShowPlayerControls(bool show) {
    const bool newGame = !IsLoadedGame();
    for (CDrawable* d : {static_cast<CDrawable*>(&m_firstName), static_cast<CDrawable*>(&m_familyName),
                         static_cast<CDrawable*>(&m_homeTownButton)}) {
        d->SetVisible(show);
        d->Enable(show && newGame);
    }
    // A new game's players enter their details; a saved game's choose a merchant of it.
    m_use.SetVisible(show && newGame);
    m_use.Enable(show && newGame);
    m_traderList.SetVisible(show && !newGame);
    m_traderList.Enable(show && !newGame);
    if (!show || m_page != LOBBY_PAGE_HOTSEAT) m_delete.SetVisible(false);
    m_male.SetVisible(show && newGame);
    m_female.SetVisible(show && newGame);
    // The arrow that leads to the other gender is the one enabled: with m_gender 0, female, m_male
    // can be clicked; with 1 it is m_female.
    m_male.Enable(show && newGame && m_gender == 0);
    m_female.Enable(show && newGame && m_gender == 1);
    m_chatInput.SetVisible(show && m_page != LOBBY_PAGE_HOTSEAT);
    m_chatInput.Enable(show && m_page != LOBBY_PAGE_HOTSEAT);
    if (!show) {
        for (uint32_t i = 0; i < LOBBY_SLOTS; ++i) {
            m_openSlot[i].SetVisible(false);
            m_closeSlot[i].SetVisible(false);
        }
    }
}

// Runs at the end of each Update and works out the slot buttons afresh from the page, the waiting
// state and the slot. Visibility set elsewhere therefore lasts until the next Update.
void CMultiplayerScreen::UpdateSlotButtons() {
    const bool lobby =
        m_page == LOBBY_PAGE_HOST || m_page == LOBBY_PAGE_CLIENT || m_page == LOBBY_PAGE_HOTSEAT;
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i) {
        const LobbySlot& s = GetSlot(i);
        bool usable = lobby && !m_waiting;
        // Slot 0 is the host's own and gets no button. In an Internet game with m_maxPlayers 4,
        // slots 1 to 3 can be clicked while 4 to 7 show a disabled button.
        if (m_page == LOBBY_PAGE_HOST)
            usable = usable && i != 0 &&
                     (m_connectionKind != LOBBY_KIND_INTERNET || static_cast<int32_t>(i) < m_maxPlayers);
        else if (m_page == LOBBY_PAGE_CLIENT)
            usable = false;
        if (m_page == LOBBY_PAGE_HOTSEAT) {
            // The edited seat shows the close look; every other seat can be chosen for editing.
            const bool edited = (s.state & LOBBY_MARKED) != 0;
            m_closeSlot[i].SetVisible(edited);
            m_closeSlot[i].Enable(false);
            m_openSlot[i].SetVisible(!edited);
            m_openSlot[i].Enable(!edited);
            // Skips the rules below, which leave slot 0 without a button: in hotseat the first
            // seat can be edited like the others.
            continue;
        }
        const bool shown = lobby && !m_waiting;
        m_closeSlot[i].SetVisible(shown && i != 0 && !s.IsClosed());
        m_openSlot[i].SetVisible(shown && i != 0 && s.IsClosed());
        m_closeSlot[i].Enable(usable);
        m_openSlot[i].Enable(usable);
    }
}

// ---- the frame step ----

int32_t CMultiplayerScreen::GetModalResult() {
    // The session is stepped first and the matcher's texts become chat lines, then one page
    // function handles this frame's input. Waiting takes precedence over m_page, so no page's
    // buttons are handled meanwhile.
    Step();
    ShowMatcherTexts();
    int32_t result = -1;
    if (m_waiting) {
        StepWaiting();
    } else {
        switch (m_page) {
        case LOBBY_PAGE_CHOICE:
            result = StepChoicePage();
            break;
        case LOBBY_PAGE_SEARCH:
            result = StepSearchPage();
            break;
        case LOBBY_PAGE_CLIENT:
            result = StepClientLobby();
            break;
        case LOBBY_PAGE_HOST:
            result = StepHostLobby();
            break;
        case LOBBY_PAGE_HOTSEAT:
            result = StepHotseatLobby();
            break;
        default:
            break;
        }
    }
    FollowListBars();
    // Of a page step's results just -2, leaving the screen, is passed on. A started game is
    // reported through m_gameStarted instead, and leaving wins over starting.
    if (result == -2) return -2;
    return m_gameStarted ? -3 : -1;
}

void CMultiplayerScreen::Update() {
    CFrontEndScreen::Update();
    if (m_page != LOBBY_PAGE_CHOICE && !m_waiting) {
        const std::string caption = GetTownName(static_cast<uint32_t>(std::max(0, m_homeTown)));
        if (caption != m_homeTownButton.GetTextPtr().GetString()) m_homeTownButton.SetText(caption.c_str());
    }
    UpdateSlotButtons();
}

// A negative code means that there is nothing to tell the player, as when he cancels the choice of
// a merchant. The message comes last because its box blocks until it is closed, and by then the
// screen is already back on the choice page.
void CMultiplayerScreen::FailToChoice(int32_t code) {
    g_Session.Disconnect();
    ReturnToChoicePage();
    if (code >= 0) ShowNetworkError(code);
}

// ---- choice page ----

void CMultiplayerScreen::SetSessionKind() {
    static const uint32_t kFlags[3] = {SESSION_HOTSEAT, SESSION_NET_HOST, SESSION_NET_OTHER};
    if (m_connectionKind >= 0 && m_connectionKind < 3) {
        // A running transport keeps its own flag; only the kind of a local game is set here.
        if (!g_Session.HasWorker()) g_Session.flags = kFlags[m_connectionKind];
        g_GameSettings.gameKind = static_cast<uint8_t>(m_connectionKind);
    }
}

int32_t CMultiplayerScreen::RunInstead(CScreen& other) {
    // The other screen is pushed before this one is removed, so the swap does not leave the list
    // without a screen; the way back keeps the same order. The call blocks until the other screen
    // closes. Callers take -3 as accepted and other results as cancelled.
    g_ScreenList.PushScreen(&other, other.GetID());
    g_ScreenList.RemoveScreen(this);
    const int32_t result = other.RunModal();
    g_ScreenList.PushScreen(this, GetID());
    g_ScreenList.RemoveScreen(&other);
    return result;
}

int32_t CMultiplayerScreen::RunOver(CScreen& other) {
    // This screen stays below the other, so that the box shows over it.
    g_ScreenList.PushScreen(&other, other.GetID());
    const int32_t result = other.RunModal();
    g_ScreenList.RemoveScreen(&other);
    InvalidateAll();
    return result;
}

bool CMultiplayerScreen::Confirm(const char* line1, const char* line2) {
    // Without a message box the answer counts as yes, so the caller goes ahead unasked.
    if (!g_pMessageBoxScreen) return true;
    g_pMessageBoxScreen->SetMessage(line1, line2, kMessageBoxYesNo);
    return g_pMessageBoxScreen->DoModal() == -3;
}

// "Anna" and "Berg" give "A Berg". An empty first name leaves the leading space, and the whole is
// cut to 15 characters.
std::string CMultiplayerScreen::MakeGameName(const std::string& firstName, const std::string& familyName) {
    std::string name;
    if (!firstName.empty()) name.push_back(firstName[0]);
    name += " " + familyName;
    return name.substr(0, 15);
}

void CMultiplayerScreen::TakeNewGameDetails() {
    if (!g_pNewGameScreen) return;
    m_firstName.SetText(g_pNewGameScreen->GetFirstName().c_str());
    m_familyName.SetText(g_pNewGameScreen->GetSurname().c_str());
    // The new-game screen counts 0 as male; the lobby 1.
    m_gender = g_pNewGameScreen->Settings().sex == 0 ? 1 : 0;
    m_homeTown = g_pNewGameScreen->GetHomeTown();
}

int32_t CMultiplayerScreen::StepChoicePage() {
    if (m_request == 2) {
        m_request = 0;
        JoinHost(m_hostAddress, g_Session.gamePort, false);
        return -1;
    }
    if (m_request == 1) {
        // Hosting from the command line: the game's settings first, then the host lobby.
        m_request = 0;
        m_connectionKind = LOBBY_KIND_INTERNET;
        if (!g_pNewGameScreen) return -1;
        g_pNewGameScreen->Setup(LOBBY_KIND_INTERNET);
        if (RunInstead(*g_pNewGameScreen) != -3) {
            ReturnToChoicePage();
            return -1;
        }
        SetSessionKind();
        if (!HostNewGame()) {
            g_Session.password.clear();
            m_matchmaking = false;
        }
        return -1;
    }
    if (ConsumeKeyPress(VK_ESCAPE) || m_back.WasClicked()) {
        for (CImageButton& a : m_action)
            a.Enable(false);
        g_Session.flags = 0;
        return -2;
    }
    for (int32_t k = 0; k < 3; ++k) {
        if (!m_connection[k].WasClicked()) continue;
        m_connectionKind = k;
        m_joinProblem.clear();
        for (int32_t i = 0; i < 3; ++i) {
            m_connection[i].SetChecked(i == k);
            m_action[i].Enable(true);
        }
        if (k == LOBBY_KIND_HOTSEAT || m_matchmaking) m_action[1].Enable(false);
        InvalidateAll();
    }
    if (m_connectionKind < 0) return -1;
    if (m_action[0].WasClicked()) return CreateGame();
    if (m_action[2].WasClicked()) return LoadGame();
    if (m_action[1].WasClicked()) {
        SetSessionKind();
        if (m_connectionKind == LOBBY_KIND_NETWORK) {
            ShowSearchPage();
            return -1;
        }
        m_ipScreen.SetTitle("Servers IP-address");
        if (RunOver(m_ipScreen) == -3) JoinHost(m_ipScreen.GetAddress(), g_Session.gamePort, false);
        return -1;
    }
    return -1;
}

int32_t CMultiplayerScreen::CreateGame() {
    SetLoadedGame(false);
    g_Session.flags = 0;
    if (!g_pNewGameScreen) return -1;
    g_pNewGameScreen->Setup(m_connectionKind);
    if (RunInstead(*g_pNewGameScreen) != -3) return -1;
    SetSessionKind();
    TakeNewGameDetails();
    LobbySlot& own = GetSlot(0);
    own.gender = static_cast<uint8_t>(m_gender);
    // homeTown is a single byte: without the clamp -1 would be stored as 255 and 300 as 44. With
    // it they become 0 and 255.
    own.homeTown = static_cast<uint8_t>(std::clamp(m_homeTown, 0, 255));
    own.state = LOBBY_TAKEN;
    if (m_connectionKind == LOBBY_KIND_HOTSEAT) {
        OpenHotseatLobby();
        return -1;
    }
    HostNewGame();
    return -1;
}

// The caller has to make sure that g_pNewGameScreen exists. On false the error has been shown and
// the choice page is back, so callers have no page to restore.
bool CMultiplayerScreen::HostNewGame() {
    TakeNewGameDetails();
    const std::string name = MakeGameName(g_pNewGameScreen->GetFirstName(), g_pNewGameScreen->GetSurname());
    g_Session.SetMapDefinition(g_pNewGameScreen->GetMapDefinition());
    // 1 is success. Other results are error codes for FailToChoice, for example 500, which shows
    // "Error allocating memory!".
    const uint32_t r = g_Session.Host(SESSION_PLACES, true, name.c_str(), false);
    if (r != 1) {
        m_start.Enable(false);
        FailToChoice(static_cast<int32_t>(r));
        return false;
    }
    ShowLobbyPage();
    LobbySlot& own = GetSlot(0);
    own.gender = static_cast<uint8_t>(m_gender);
    own.state = LOBBY_TAKEN;
    StoreSlotDetails(0);
    own.filled = 1;
    own.ready = 1;
    ShowPlayerControls(true);
    g_Session.AnnounceLobbyState();
    InvalidateAll();
    // 0xFFFF stands for no number, so these texts go out bare, while the last call sends "ACT1":
    // one player so far, the host.
    SendToMatcher(0xFFFF, false, "STRT");
    SendToMatcher(0xFFFF, false, MakeInfoText(false, g_pNewGameScreen->GetMapName()).c_str());
    SendToMatcher(0xFFFF, false, "JOIN");
    SendToMatcher(1, false, "ACT");
    m_reportedJoined = 1;
    return true;
}

// ---- input ----

void CMultiplayerScreen::OnKey(UINT character, UINT repeat, UINT flags) {
    // The edit box may give up the focus on Return; the chat input keeps it.
    const bool chatFocused = m_chatInput.HasFocus() && m_chatInput.IsVisible();
    CFrontEndScreen::OnKey(character, repeat, flags);
    if (chatFocused) {
        if (!m_chatInput.HasFocus()) SetFocusChild(&m_chatInput);
        if (character == VK_RETURN) {
            SendChatInput();
        } else if (character == VK_UP) {
            // m_historyCursor is -1 while no old line is shown. Up moves to the next index,
            // stopping at 9 or before an empty entry. From -1, Up twice shows entries 0 and 1,
            // Down goes back to 0, and Down again empties the input.
            if (m_historyCursor < 9 && !m_history[m_historyCursor + 1].empty()) {
                ++m_historyCursor;
                m_chatInput.SetText(m_history[m_historyCursor].c_str());
            }
        } else if (character == VK_DOWN) {
            if (m_historyCursor < 1) {
                m_chatInput.SetText("");
                m_historyCursor = -1;
            } else {
                --m_historyCursor;
                m_chatInput.SetText(m_history[m_historyCursor].c_str());
            }
        }
    }
    if (character == VK_TAB) {
        // Tab goes from first name to family name, to chat and back to first name. A hidden target
        // gets no focus, so on the hotseat page, which has no chat input, Tab from the family name
        // changes nothing here.
        CQuorlenEditBox* next = m_firstName.HasFocus()    ? &m_familyName
                                : m_familyName.HasFocus() ? &m_chatInput
                                                          : &m_firstName;
        if (next->IsVisible()) SetFocusChild(next);
    }
}

// ---- drawing ----

void CMultiplayerScreen::DrawPageTitle(int32_t dest, int32_t ox, int32_t oy) {
    const CRynFont* font = GetFont(kTitleFont);
    const char* title = "Multiplayer mode";
    DrawShadowedText(dest, kTitleFont, ox + 576 - (font ? font->GetTextWidth(title) / 2 : 0), oy + 11, title);
}

void CMultiplayerScreen::DrawChoicePage(int32_t dest, int32_t ox, int32_t oy) {
    DrawPageTitle(dest, ox, oy);
    const int32_t cx = m_connection[0].GetX() + m_connection[0].GetWidth() / 2;
    Text(dest, ox + cx, oy + m_connection[0].GetY() - 26, "Choose connection", kHeadingFont, RYN_TEXT_CENTRE,
         kInk);
    if (m_connectionKind < 0)
        Text(dest, ox + 470, oy + 300, "Choose a connection first.", kPanelFont, RYN_TEXT_CENTRE, kInk);
    // Why the last join failed, until another connection is chosen.
    if (!m_joinProblem.empty())
        Text(dest, ox + 470, oy + 324, m_joinProblem.c_str(), kPanelFont, RYN_TEXT_CENTRE, kInk);
}

std::vector<GameDescriptionLine> DescribeGame(const GameSettings& s) {
    // The unlimited kind is tested before the table's bound, so it gets its own wording whatever
    // its value. Out-of-range difficulty, goal and speed values give empty text instead of reading
    // past their tables, while capital and needs use the last entry: 7 counts as 2.
    const char* goal = s.goalKind == GOAL_KIND_UNLIMITED ? "Hanse population"
                       : s.goalKind < kObjectiveCount    ? g_ObjectiveNames[s.goalKind]
                                                         : "";
    std::vector<GameDescriptionLine> lines = {
        {"Starting year", std::to_string(s.startYear)},
        {"Level of difficulty", s.difficulty < kDifficultyCount ? g_DifficultyNames[s.difficulty] : ""},
        {"Objective conditions", goal},
        {"", GoalValueText(s)},
        {"Town production", TownProductionText(s.production)},
        {"Game speed", s.gameSpeed < kGameSpeedCount ? g_GameSpeedNames[s.gameSpeed] : ""},
        {"Starting capital", kCapitalNames[std::min<uint32_t>(s.detail7, 2)]},
        {"Needs of the citizens", kNeedsNames[std::min<uint32_t>(s.detail3, 2)]},
    };
    // The goal's value has an empty label because it continues the line above. It is dropped when
    // it has no text either, so no blank row is drawn.
    std::erase_if(lines, [](const GameDescriptionLine& l) { return l.label.empty() && l.value.empty(); });
    return lines;
}

void CMultiplayerScreen::DrawDescription(int32_t dest, int32_t ox, int32_t oy, const uint8_t* settingsBytes) {
    // Works on a copy, so the bytes of another game are decoded without touching this machine's
    // settings. Null describes the current game.
    GameSettings s = g_GameSettings;
    if (settingsBytes) s.Decode(settingsBytes);
    const int32_t lh = FontHeight(kPanelFont) + 2;
    int32_t y = oy + 110;
    Text(dest, ox + 180, y, "Game description", kHeadingFont, RYN_TEXT_CENTRE, kWhite);
    y += FontHeight(kHeadingFont) + 6;
    for (const GameDescriptionLine& line : DescribeGame(s)) {
        Text(dest, ox + 175, y, line.label.c_str(), kPanelFont, RYN_TEXT_RIGHT, kWhite);
        Text(dest, ox + 185, y, line.value.c_str(), kPanelFont, RYN_TEXT_LEFT, kOrange);
        y += lh;
    }
}
