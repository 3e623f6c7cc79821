// The multiplayer screen's pages: layout, the choice page, the LAN search, joining, the waiting
// client, the host, client and hotseat lobbies, and the game start.
#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstring>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "Rand.h"
#include "Time.h"
#include "app/CreditsScreen.h"
#include "app/HomeTownScreen.h"
#include "app/InterfaceTexts.h"
#include "app/LoadSaveScreen.h"
#include "app/MessageBoxScreen.h"
#include "app/MultiplayerScreen.h"
#include "app/NewGameScreen.h"
#include "app/NewGameSettings.h"
#include "app/SoundSystem.h"
#include "commands/GameSettings.h"
#include "commands/MapDefinition.h"
#include "commands/NewGameSetup.h"
#include "commands/handlers/SetupCommands.h"
#include "commands/Session.h"
#include "fleet/SeaNavigation.h"
#include "seabattle/HarbourScene.h"
#include "townview/LightningView.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

namespace {
constexpr int32_t kButtonSection = 4;
constexpr int32_t kOpenSlotSection = 8;
constexpr int32_t kCloseSlotSection = 7;
constexpr int32_t kNameBoxSection = 0;
constexpr int32_t kNameFrameAnim = 33;
constexpr int32_t kLobbyNameWidth = 100;
constexpr int32_t kPanelFont = 2;
constexpr int32_t kHeadingFont = 4;
constexpr int32_t kTitleFont = 5;
constexpr int32_t kListFont = 2;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kOrange = 0xFFF16800u;
constexpr uint32_t kGrey = 0xFF404040u;
constexpr uint32_t kSelected = 0xFFD34000u;
constexpr uint32_t kPanelBand = 0xB4000000u;
// Text straight on the page's parchment.
constexpr uint32_t kInk = 0xFF2A1A08u;
constexpr int32_t kSearchLeft = 405;
constexpr int32_t kSearchRight = 705;
constexpr int32_t kSearchTop = 260;
constexpr int32_t kSearchRows = 13;
// The found games' scroll bar stands right of the player counts, inside the list's band.
constexpr int32_t kSearchBarRight = kSearchRight + 45;
constexpr const char* kScrollbarFile = "./scripts/parchment.ini";
constexpr int32_t kScrollbarSection = 1;
constexpr uint32_t kStayMs = 300;
constexpr uint16_t kTownTraderKind = 4;
const char* const kConnectionNames[3] = {"Hotseat", "Network", "Internet"};
const char* const kActionNames[3] = {"Create game", "Join game", "Load game"};
const char* const kCapitalNames[3] = {"high", "average", "low"};
const char* const kNeedsNames[3] = {"low", "normal", "high"};

void PauseMs(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint32_t Now() {
    return static_cast<uint32_t>(g_FrameClock.frameTotal);
}

void Step() {
    g_Session.RunLockstep(Now());
}

// A bound on the steps that run what a new world posted in its lead days (52 commands a step).
constexpr uint32_t kMaxLeadBacklogSteps = 10000;

int32_t FontHeight(int32_t font) {
    const CRynFont* f = GetFont(font);
    return f ? f->GetHeight() : 14;
}

void Text(int32_t dest, int32_t x, int32_t y, const char* text, int32_t font, int32_t mode, uint32_t colour) {
    const CRynFont* f = GetFont(font);
    if (!f || !text) return;
    const uint32_t previous = ryn_SetConstantColor(colour);
    f->DrawText(dest, x, y, text, mode);
    ryn_SetConstantColor(previous);
}

// The lobby's music fades out and the loading picture stands while the game is made.
void ShowGameLoading() {
    if (g_pSoundSystem) g_pSoundSystem->FadeOutMusic();
    if (g_pLoadSaveScreen) g_pLoadSaveScreen->ShowLoadingPicture(0);
}

// The game opens in the local merchant's home town, where the town view exists already (else
// the session loop enters it once the in-game objects are made).
void EnterLocalHomeTown() {
    const CMerchant* merchant = g_World.GetMerchant(g_Session.localMerchantIndex);
    if (g_pLightningView && merchant && merchant->homeTown < g_World.townCount)
        g_pLightningView->EnterTown(merchant->homeTown, false, false, true, true);
}

void Band(int32_t dest, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) {
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previous = ryn_SetConstantColor(colour);
    ryn_FillSolidRect(left, top, right - left, bottom - top);
    ryn_SetConstantColor(previous);
    ryn_SetRenderDest(previousDest);
}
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
    m_loaded = true;
    ReturnToChoicePage();
    return ok;
}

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

void CMultiplayerScreen::UpdateSlotButtons() {
    const bool lobby =
        m_page == LOBBY_PAGE_HOST || m_page == LOBBY_PAGE_CLIENT || m_page == LOBBY_PAGE_HOTSEAT;
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i) {
        const LobbySlot& s = GetSlot(i);
        bool usable = lobby && !m_waiting;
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
    if (!g_pMessageBoxScreen) return true;
    g_pMessageBoxScreen->SetMessage(line1, line2, kMessageBoxYesNo);
    return g_pMessageBoxScreen->DoModal() == -3;
}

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
    own.homeTown = static_cast<uint8_t>(std::clamp(m_homeTown, 0, 255));
    own.state = LOBBY_TAKEN;
    if (m_connectionKind == LOBBY_KIND_HOTSEAT) {
        OpenHotseatLobby();
        return -1;
    }
    HostNewGame();
    return -1;
}

void CMultiplayerScreen::OpenHotseatLobby() {
    ShowLobbyPage();
    m_page = LOBBY_PAGE_HOTSEAT;
    GetSlot(0).state = LOBBY_TAKEN | LOBBY_MARKED;
    for (uint32_t i = 1; i < LOBBY_SLOTS; ++i)
        GetSlot(i).state = LOBBY_OPEN;
    m_start.SetText("Start");
    m_start.Enable(true);
    ShowPlayerControls(true);
    m_delete.SetVisible(true);
    m_delete.Enable(false);
    StoreSlotDetails(0);
    GetSlot(0).filled = 1;
    GetSlot(0).ready = 1;
    InvalidateAll();
}

void CMultiplayerScreen::OpenLoadedHotseatLobby() {
    ShowLobbyPage();
    m_page = LOBBY_PAGE_HOTSEAT;
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i) {
        LobbySlot& slot = GetSlot(i);
        slot.state = LOBBY_OPEN;
        slot.filled = slot.ready = 0;
    }
    m_start.SetText("Start");
    m_start.Enable(true);
    ShowPlayerControls(true);
    m_delete.SetVisible(true);
    m_delete.Enable(false);
    // The save's players take the seats in merchant order, as many as there are seats.
    int32_t next = 0;
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i) {
        const int32_t count = static_cast<int32_t>(g_LobbyRoster.GetFreeMerchantCount());
        while (next < count) {
            const CMerchant* m = g_World.GetMerchant(static_cast<uint32_t>(GetFreeMerchant(next)));
            if (m && IsSavedPlayersMerchant(m->aiKind)) break;
            ++next;
        }
        if (next >= count) break;
        const int32_t merchant = GetFreeMerchant(next++);
        FillSlotFromMerchant(i, merchant);
        GetSlot(i).state = LOBBY_TAKEN;
        g_Session.SendCommand(MakeTakeOverMerchantCommand(i, static_cast<uint32_t>(merchant)));
    }
    Step();
    GetSlot(0).state |= LOBBY_MARKED;
    SetLocalId(0);
    TakeSlotDetails(0);
    InvalidateAll();
}

bool CMultiplayerScreen::HostNewGame() {
    TakeNewGameDetails();
    const std::string name = MakeGameName(g_pNewGameScreen->GetFirstName(), g_pNewGameScreen->GetSurname());
    g_Session.SetMapDefinition(g_pNewGameScreen->GetMapDefinition());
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
    SendToMatcher(0xFFFF, false, "STRT");
    SendToMatcher(0xFFFF, false, MakeInfoText(false, g_pNewGameScreen->GetMapName()).c_str());
    SendToMatcher(0xFFFF, false, "JOIN");
    SendToMatcher(1, false, "ACT");
    m_reportedJoined = 1;
    return true;
}

// ---- saved games ----

void CMultiplayerScreen::BuildFreeMerchants() {
    // A player may take any merchant but the towns' own traders (AI kind bit 2).
    std::vector<uint16_t> merchants;
    for (uint32_t m = 0; m < g_World.merchantCount && merchants.size() < 100; ++m)
        if ((g_World.merchants[m].aiKind & kTownTraderKind) == 0)
            merchants.push_back(static_cast<uint16_t>(m));
    SetFreeMerchants(merchants);
}

int32_t CMultiplayerScreen::ChooseMerchant(int32_t selection) {
    m_merchantChoice.Open(selection);
    if (RunInstead(m_merchantChoice) != -3) return -1;
    return GetFreeMerchant(m_merchantChoice.GetSelection());
}

void CMultiplayerScreen::FillSlotFromMerchant(uint32_t slot, int32_t merchant) {
    if (merchant < 0 || !g_World.GetMerchant(static_cast<uint32_t>(merchant)) || slot >= LOBBY_SLOTS) return;
    g_LobbyRoster.FillSlotFromMerchant(slot, merchant);
    TakeSlotDetails(slot);
    InvalidateSlotRow(slot);
}

void CMultiplayerScreen::OnMerchantTaken(uint32_t slot) {
    // Another machine's player keeps his details to himself: this panel is for the slot
    // edited here.
    if (slot >= LOBBY_SLOTS || !g_LobbyRoster.IsLocalSlot(slot) || !GetSlot(slot).filled) return;
    TakeSlotDetails(slot);
    RedrawGenderButtons();
}

int32_t CMultiplayerScreen::LoadGame() {
    m_selectedGame = m_hoverGame = -1;
    SetSessionKind();
    if (!g_pLoadSaveScreen) return -1;
    g_pLoadSaveScreen->Prepare(false, true, m_connectionKind);
    if (RunInstead(*g_pLoadSaveScreen) != -3) return -1;
    const bool hotseat = m_connectionKind == LOBBY_KIND_HOTSEAT;
    // A network game is offered to the others as the file's bytes.
    if (!hotseat && g_Session.gameStateImage.empty()) return -1;
    SetSessionKind();
    g_GameSettings.gameKind = static_cast<uint8_t>(m_connectionKind);
    SetLoadedGame(true);
    BuildFreeMerchants();
    if (hotseat) {
        OpenLoadedHotseatLobby();
        return -1;
    }
    ShowLobbyPage();
    SetLoadedGame(true);
    GetSlot(0).filled = GetSlot(0).ready = 0;
    const int32_t merchant = ChooseMerchant();
    if (merchant < 0) {
        FailToChoice(-1);
        return -1;
    }
    FillSlotFromMerchant(0, merchant);
    const std::string name = MakeGameName(GetSlot(0).firstName, GetSlot(0).familyName);
    g_Session.SetMapDefinition(nullptr);
    const uint32_t r = g_Session.Host(SESSION_PLACES, true, name.c_str(), false);
    if (r != 1) {
        FailToChoice(static_cast<int32_t>(r));
        return -1;
    }
    GetSlot(0).ready = 1;
    m_start.Enable(false);
    ShowPlayerControls(true);
    g_Session.SendCommand(MakeTakeOverMerchantCommand(0, static_cast<uint32_t>(merchant)));
    Step();
    g_Session.AnnounceLobbyState();
    SendToMatcher(0xFFFF, false, "STRT");
    SendToMatcher(0xFFFF, false, MakeInfoText(true, "").c_str());
    SendToMatcher(0xFFFF, false, "JOIN");
    SendToMatcher(1, false, "ACT");
    m_reportedJoined = 1;
    return -1;
}

bool CMultiplayerScreen::TakeMerchantAfterJoin() {
    BuildFreeMerchants();
    m_use.SetVisible(false);
    m_homeTownButton.Enable(false);
    m_male.SetVisible(false);
    m_female.SetVisible(false);
    g_Session.SendCommand(MakeAnnounceMessage(TRANSPORT_VERSION));
    PauseMs(kStayMs);
    Step();
    const int32_t own = GetLocalId();
    // Until he has a merchant or gives up: another player may take the one chosen first.
    for (;;) {
        const int32_t merchant = ChooseMerchant();
        if (merchant < 0) {
            if (own > 0) g_Session.SendCommand(MakeLobbyLeaveCommand(static_cast<uint32_t>(own)));
            PauseMs(kStayMs);
            Step();
            SendToMatcher(0xFFFF, false, "EXIT");
            FailToChoice(-1);
            return false;
        }
        g_Session.SendCommand(
            MakeTakeOverMerchantCommand(static_cast<uint32_t>(own), static_cast<uint32_t>(merchant)));
        for (int32_t i = 0; i < 100 && GetSlot(static_cast<uint32_t>(own)).merchant != merchant; ++i) {
            PauseMs(10);
            Step();
            if (!g_Session.IsNetworked()) {
                SendToMatcher(0xFFFF, false, "EXIT");
                FailToChoice(28);
                return false;
            }
        }
        // Someone else took that merchant first: choose again.
        if (GetSlot(static_cast<uint32_t>(own)).merchant == merchant) break;
    }
    LobbySlot& slot = GetSlot(static_cast<uint32_t>(own));
    FillSlotFromMerchant(static_cast<uint32_t>(own), slot.merchant);
    slot.ready = 0;
    m_start.Enable(true);
    g_Session.AnnounceLobbyState();
    SendToMatcher(0xFFFF, false, "JOIN");
    return true;
}

// ---- search and joining ----

void CMultiplayerScreen::ShowSearchPage() {
    // The connection buttons stay as pictures that cannot be pressed, the chosen one checked
    // with its caption lit, the others' in the grey of a button that is off.
    for (int32_t i = 0; i < 3; ++i) {
        m_action[i].SetVisible(false);
        m_connection[i].SetVisible(true);
        m_connection[i].SetChecked(i == m_connectionKind);
        m_connection[i].Enable(false);
        m_connection[i].SetTextColors(kButtonTextNormal, kButtonTextHover,
                                      i == m_connectionKind ? kOrange : kButtonTextDisabled);
    }
    m_search.SetVisible(true);
    m_search.Enable(true);
    PlaceButtons(1);
    m_start.SetText("Join");
    m_start.Enable(false);
    const uint32_t r = g_Session.StartClient();
    if (r != 1) {
        FailToChoice(static_cast<int32_t>(r));
        return;
    }
    m_found.clear();
    m_page = LOBBY_PAGE_SEARCH;
    m_homeTown = LOBBY_NO_TOWN;
    m_selectedGame = m_hoverGame = -1;
    m_selectedName.clear();
    SetUpSearchList();
    InvalidateAll();
}

void CMultiplayerScreen::SetUpSearchList() {
    const int32_t rowHeight = FontHeight(kListFont);
    CQ9Scrollbar& bar = m_searchList.GetScrollbar();
    m_searchList.Reset();
    bar.Setup(RECT{kSearchLeft, kSearchTop, kSearchBarRight, kSearchTop + kSearchRows * rowHeight},
              std::max<int32_t>(static_cast<int32_t>(m_found.size()), 1) * rowHeight, rowHeight, this);
    bar.SetPosition(0);
    bar.SetVisible(false);
    m_searchList.SetRowCount(static_cast<int32_t>(m_found.size()));
}

void CMultiplayerScreen::FollowListBars() {
    if (m_page == LOBBY_PAGE_SEARCH && m_searchList.Update()) InvalidateAll();
    if ((m_page == LOBBY_PAGE_HOST || m_page == LOBBY_PAGE_CLIENT) && m_chatList.IsShown() &&
        m_chatList.Update()) {
        m_chatFirst = m_chatList.GetFirstRow();
        InvalidateAll();
    }
}

int32_t CMultiplayerScreen::SearchRowAt(int32_t x, int32_t y) const {
    const int32_t rowHeight = FontHeight(kListFont);
    const int32_t first = m_searchList.GetFirstRow();
    const int32_t rows = std::min<int32_t>(static_cast<int32_t>(m_found.size()) - first, kSearchRows);
    x -= m_pos.x;
    y -= m_pos.y;
    if (rowHeight <= 0 || x < kSearchLeft || x >= kSearchRight || y < kSearchTop ||
        y >= kSearchTop + rows * rowHeight)
        return -1;
    return first + (y - kSearchTop) / rowHeight;
}

void CMultiplayerScreen::RefreshFoundGames() {
    std::vector<NetGameInfo> found;
    const int32_t count = g_Session.GetSearchCount();
    for (int32_t i = 0; i < count; ++i) {
        NetGameInfo info;
        if (g_Session.GetSearchResult(i, info)) found.push_back(info);
    }
    TakeFoundGames(std::move(found));
}

void CMultiplayerScreen::TakeFoundGames(std::vector<NetGameInfo> found) {
    const bool changed = found.size() != m_found.size();
    m_found = std::move(found);
    if (!changed) return;
    m_searchList.SetRowCount(static_cast<int32_t>(m_found.size()));
    // The selected game is found again by its name, from the last entry down.
    m_selectedGame = -1;
    for (int32_t i = static_cast<int32_t>(m_found.size()); i-- > 0;) {
        if (!m_selectedName.empty() && m_selectedName == m_found[static_cast<size_t>(i)].name) {
            m_selectedGame = i;
            break;
        }
    }
    InvalidateAll();
}

void CMultiplayerScreen::SelectGame(int32_t row) {
    if (row < 0 || row >= static_cast<int32_t>(m_found.size())) return;
    m_selectedGame = row;
    m_selectedName = m_found[static_cast<size_t>(row)].name;
    InvalidateAll();
}

int32_t CMultiplayerScreen::StepSearchPage() {
    if (ConsumeKeyPress(VK_ESCAPE) || m_back.WasClicked()) {
        g_Session.flags = 0;
        ReturnToChoicePage();
        return -1;
    }
    RefreshFoundGames();
    const bool free = m_selectedGame >= 0 && m_found[static_cast<size_t>(m_selectedGame)].HasFreePlace();
    m_start.Enable(free);
    if ((m_start.WasClicked() || m_doubleClick) && free) {
        m_doubleClick = false;
        const NetGameInfo game = m_found[static_cast<size_t>(m_selectedGame)];
        SetLoadedGame(game.loadedGame != 0);
        if (JoinHost(game.address, game.port, true)) {
            m_maxPlayers = std::clamp<int32_t>(game.places, 1, static_cast<int32_t>(LOBBY_SLOTS));
            g_GameSettings.ReadStored(game.settings, SAVE_VERSION);
        }
        return -1;
    }
    if (++m_frameCount % 32 == 0) InvalidateAll();
    if (m_search.WasClicked()) g_Session.SearchNow();
    return -1;
}

bool CMultiplayerScreen::JoinHost(uint32_t address, uint32_t port, bool clientStarted) {
    SetGameDataComplete(false);
    if (!clientStarted) {
        SetLoadedGame(false);
        const uint32_t r = g_Session.StartClient();
        if (r != 1) {
            FailToChoice(static_cast<int32_t>(r));
            m_matchmaking = false;
            return false;
        }
    }
    const uint32_t r = g_Session.Join(address, port);
    if (r != 0) {
        const bool full = g_Session.joinHostAnswered;
        SendToMatcher(0xFFFF, false, "EXIT");
        // The choice page comes back whole: every connection can be chosen again.
        m_matchmaking = false;
        FailToChoice(static_cast<int32_t>(20 + r));
        m_joinProblem = JoinProblemText(r, full, address);
        InvalidateAll();
        return false;
    }
    if (!g_Session.IsNetworked()) {
        // Refused at once (the answer's message was shown) or lost.
        if (m_page != LOBBY_PAGE_CHOICE) FailToChoice(-1);
        return false;
    }
    if (m_connectionKind < 0) m_connectionKind = LOBBY_KIND_INTERNET;
    ShowClientLobby();
    SetLocalId(g_Session.localPlayerId);
    BeginWaiting();
    Step();
    return true;
}

void CMultiplayerScreen::ShowClientLobby() {
    SetUpChatList();
    ClearRoster();
    m_homeTown = LOBBY_NO_TOWN;
    m_firstName.SetText(m_givenFirstName.c_str());
    m_familyName.SetText(m_givenFamilyName.c_str());
    m_gender = 1;
    for (int32_t i = 0; i < 3; ++i) {
        m_action[i].SetVisible(false);
        m_connection[i].SetVisible(false);
    }
    m_search.SetVisible(false);
    m_page = LOBBY_PAGE_CLIENT;
    PlaceButtons(2);
    ShowPlayerControls(true);
    m_start.SetText("Ready");
    m_start.Enable(false);
    InvalidateAll();
}

void CMultiplayerScreen::BeginWaiting() {
    m_waiting = true;
    ShowPlayerControls(false);
    m_back.SetVisible(false);
    m_start.SetVisible(false);
    m_search.SetVisible(false);
    InvalidateAll();
}

void CMultiplayerScreen::StepWaiting() {
    if (!IsGameDataComplete()) {
        if (!g_Session.IsNetworked()) {
            m_waiting = false;
            m_back.SetVisible(true);
            const uint32_t reason = g_Session.GetEndReason();
            SendToMatcher(0xFFFF, false, "EXIT");
            FailToChoice(reason ? static_cast<int32_t>(reason) : 28);
        }
        return;
    }
    m_waiting = false;
    m_back.SetVisible(true);
    m_start.SetVisible(true);
    ShowPlayerControls(true);
    if (IsLoadedGame()) {
        TakeMerchantAfterJoin();
    } else {
        // The others' lobby entries come when every machine re-sends its state.
        g_Session.SendCommand(MakeAnnounceMessage(TRANSPORT_VERSION));
    }
    InvalidateAll();
}

// ---- lobbies ----

void CMultiplayerScreen::ShowLobbyPage() {
    SetUpChatList();
    SetLocalId(0);
    ClearRoster();
    LobbySlot& own = GetSlot(0);
    own.state = LOBBY_TAKEN;
    own.filled = own.ready = 1;
    for (int32_t i = 0; i < 3; ++i) {
        m_action[i].SetVisible(false);
        m_connection[i].SetVisible(false);
    }
    m_waiting = false;
    m_search.SetVisible(false);
    PlaceButtons(2);
    m_page = LOBBY_PAGE_HOST;
    ShowPlayerControls(true);
    m_start.SetText("Start");
    m_start.Enable(false);
    InvalidateAll();
}

void CMultiplayerScreen::StoreSlotDetails(uint32_t slot) {
    if (slot >= LOBBY_SLOTS) return;
    LobbySlot& s = GetSlot(slot);
    const std::string first = m_firstName.GetText().GetString();
    const std::string family = m_familyName.GetText().GetString();
    s.displayName = first.empty() ? family : std::string(1, first[0]) + ". " + family;
    s.firstName = first;
    s.familyName = family;
    s.gender = static_cast<uint8_t>(m_gender);
    s.homeTown = static_cast<uint8_t>(std::clamp(m_homeTown, 0, 255));
    InvalidateSlotRow(slot);
}

bool CMultiplayerScreen::ApplyPlayerDetails(uint32_t slot) {
    if (slot >= LOBBY_SLOTS) return false;
    const std::string first = m_firstName.GetText().GetString();
    const std::string family = m_familyName.GetText().GetString();
    if (m_page == LOBBY_PAGE_HOTSEAT && slot != 0 && first.empty() && family.empty()) {
        GetSlot(slot).filled = 0;
        GetSlot(slot).homeTown = LOBBY_NO_TOWN;
        InvalidateSlotRow(slot);
    }
    if (first.empty() || family.empty() || m_homeTown == LOBBY_NO_TOWN) return false;
    StoreSlotDetails(slot);
    GetSlot(slot).filled = 1;
    return true;
}

void CMultiplayerScreen::ChooseHomeTown() {
    if (!g_pHometownScreen || !g_pNewGameScreen) return;
    g_pHometownScreen->PlaceTownLabels(true);
    if (RunInstead(*g_pHometownScreen) == -3) m_homeTown = g_pNewGameScreen->GetHomeTown();
    InvalidateAll();
}

void CMultiplayerScreen::OnGenderClick() {
    if (m_female.WasClicked())
        SetGender(0);
    else if (m_male.WasClicked())
        SetGender(1);
}

void CMultiplayerScreen::SetGender(int32_t gender) {
    m_gender = gender ? 1 : 0;
    // Only the other gender's button can be pressed.
    m_male.Enable(m_male.IsVisible() && m_gender == 0);
    m_female.Enable(m_female.IsVisible() && m_gender == 1);
    InvalidatePlayerPanel();
}

bool CMultiplayerScreen::HasUntakenDetails(uint32_t slot) const {
    if (slot >= LOBBY_SLOTS) return false;
    const LobbySlot& s = GetSlot(slot);
    const std::string first = m_firstName.GetText().GetString();
    const std::string family = m_familyName.GetText().GetString();
    if (!s.filled) return !first.empty() || !family.empty();
    return first != s.firstName || family != s.familyName;
}

void CMultiplayerScreen::SendChatInput() {
    const std::string text = m_chatInput.GetText().GetString();
    if (text.empty()) return;
    if (m_history[0] != text) {
        for (int32_t i = 9; i > 0; --i)
            m_history[i] = m_history[i - 1];
        m_history[0] = text;
    }
    m_historyCursor = -1;
    const int32_t own = GetLocalId();
    if (own < 0) return;
    const std::string line = GetChatPrefix(static_cast<uint32_t>(own)) + text;
    g_Session.SendLobbyText(line.c_str(), static_cast<uint32_t>(own));
    m_chatInput.SetText("");
}

int32_t CMultiplayerScreen::StepHostLobby() {
    ReportJoinedCount();
    if (++m_frameCount > 200) {
        m_frameCount = 0;
        g_Session.SendCommand(MakePasswordPieceMessage(0, "", true));
    }
    for (uint32_t k = 1; k < LOBBY_SLOTS; ++k) {
        const bool open = m_openSlot[k].WasClicked();
        const bool close = m_closeSlot[k].WasClicked();
        if (!open && !close) continue;
        const uint8_t mask = open ? GetSlotMask() | (1u << k) : GetSlotMask() & ~(1u << k);
        uint32_t n = 0;
        for (uint32_t b = 0; b < LOBBY_SLOTS; ++b)
            n += (mask >> b) & 1u;
        SendToMatcher(n, false, "MAX");
        g_Session.SendCommand(MakeLobbySlotsCommand(mask, 0));
        Step();
        if (close) PauseMs(200);
        // Closing a place drops a client connected there; opening offers it again.
        g_Session.ClosePlace(k, open);
        Step();
        UpdateStartButton();
    }
    if (ConsumeKeyPress(VK_ESCAPE) || m_back.WasClicked()) {
        bool others = false;
        for (uint32_t i = 1; i < LOBBY_SLOTS; ++i)
            others |=
                !GetSlot(i).IsClosed() && ((GetSlot(i).state & 0x7F) == LOBBY_TAKEN || GetSlot(i).filled);
        if (others && !Confirm("Do you really want to", "end the game?")) return -1;
        if (IsLoadedGame()) {
            EndHostedGame();
            ReturnToChoicePage();
            return -1;
        }
        // A new game's host changes its settings by creating it anew.
        GetSlot(0).ready = 0;
        EndHostedGame();
        Step();
        PauseMs(200);
        if (RunNewGameAgain() != -3) {
            EndHostedGame();
            ReturnToChoicePage();
            return -1;
        }
        SetSessionKind();
        HostNewGame();
        return -1;
    }
    OnGenderClick();
    if (IsLoadedGame() && m_traderList.WasClicked()) ChooseOwnMerchant();
    if (m_use.WasClicked()) {
        ApplyPlayerDetails(0);
        GetSlot(0).homeTown = static_cast<uint8_t>(std::clamp(m_homeTown, 0, 255));
        GetSlot(0).ready = 1;
        UpdateStartButton();
        g_Session.AnnounceLobbyState();
    }
    if (m_homeTownButton.WasClicked()) ChooseHomeTown();
    if (m_start.WasClicked() && m_start.IsEnabled()) {
        if (IsLoadedGame()) {
            // The saved world runs on: every machine starts it, speeds as they were.
            g_Session.SendCommand(MakeStartRunningMessage());
            g_Session.SendCommand(MakeTimeFlowMessage(0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0xFFFFFFFFu));
        } else {
            // Every machine creates its player's merchant; the host then posts the start.
            const CMapDefinition* map = g_pNewGameScreen ? g_pNewGameScreen->GetMapDefinition() : nullptr;
            StartNetworkGame(map, g_GameSettings, timeGetTime());
        }
        m_start.Enable(false);
    }
    return -1;
}

void CMultiplayerScreen::EndHostedGame() {
    g_Session.SendCommand(MakeLobbySlotsCommand(1, 1));
    PauseMs(150);
    Step();
    PauseMs(150);
    ClearChatLines();
    g_Session.ResetGameState();
    SetLocalId(-1);
    SendToMatcher(0xFFFF, false, "QUIT");
    SendToMatcher(0xFFFF, false, "EXIT");
    g_Session.password.clear();
}

int32_t CMultiplayerScreen::StepClientLobby() {
    if (++m_frameCount > 200) {
        m_frameCount = 0;
        g_Session.SendCommand(MakePasswordPieceMessage(0, "", true));
    }
    if (!g_Session.IsNetworked()) {
        const uint32_t reason = g_Session.GetEndReason();
        SendToMatcher(0xFFFF, false, "EXIT");
        g_Session.password.clear();
        FailToChoice(reason ? static_cast<int32_t>(reason) : 28);
        return -1;
    }
    const int32_t own = GetLocalId();
    if (ConsumeKeyPress(VK_ESCAPE) || m_back.WasClicked()) {
        if (own > 0) g_Session.SendCommand(MakeLobbyLeaveCommand(static_cast<uint32_t>(own)));
        PauseMs(kStayMs);
        Step();
        SendToMatcher(0xFFFF, false, "EXIT");
        g_Session.flags = 0;
        ReturnToChoicePage();
        g_Session.password.clear();
        m_matchmaking = false;
        return -1;
    }
    if (own < 0 || own >= static_cast<int32_t>(LOBBY_SLOTS)) return -1;
    LobbySlot& slot = GetSlot(static_cast<uint32_t>(own));
    if (m_use.WasClicked()) {
        if (ApplyPlayerDetails(static_cast<uint32_t>(own))) {
            m_start.Enable(true);
            slot.ready = 0;
            g_Session.AnnounceLobbyState();
        } else {
            ShowNetworkError(31);
        }
    }
    if (m_start.WasClicked() && slot.filled) {
        slot.ready = slot.ready ? 0 : 1;
        InvalidateSlotRow(static_cast<uint32_t>(own));
        g_Session.AnnounceLobbyState();
    }
    if (IsLoadedGame() && m_traderList.WasClicked()) ChooseOwnMerchant();
    m_start.Enable(slot.filled != 0);
    OnGenderClick();
    if (m_homeTownButton.WasClicked()) ChooseHomeTown();
    return -1;
}

uint32_t CMultiplayerScreen::GetEditedSeat() const {
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i)
        if (GetSlot(i).state & LOBBY_MARKED) return i;
    return 0;
}

uint32_t CMultiplayerScreen::CountTakenSeats() const {
    uint32_t taken = 0;
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i)
        taken += (GetSlot(i).state & LOBBY_TAKEN) ? 1 : 0;
    return taken;
}

void CMultiplayerScreen::MoveEditedSeat(uint32_t from, uint32_t to) {
    if (from >= LOBBY_SLOTS || to >= LOBBY_SLOTS) return;
    GetSlot(from).state &= static_cast<uint8_t>(~LOBBY_MARKED);
    GetSlot(to).state |= LOBBY_MARKED;
    SetLocalId(static_cast<int32_t>(to));
    InvalidateSlotRow(from);
    InvalidateSlotRow(to);
}

void CMultiplayerScreen::TakeSlotDetails(uint32_t slot) {
    if (slot >= LOBBY_SLOTS) return;
    const LobbySlot& s = GetSlot(slot);
    m_firstName.SetText(s.firstName.c_str());
    m_familyName.SetText(s.familyName.c_str());
    SetGender(s.gender);
    // A loaded world has its own towns; a new game those of its map.
    const uint32_t towns = IsLoadedGame() ? g_World.townCount
                           : g_pNewGameScreen && g_pNewGameScreen->GetMapDefinition()
                               ? g_pNewGameScreen->GetMapDefinition()->count
                               : LOBBY_NO_TOWN;
    if (s.homeTown < towns) m_homeTown = s.homeTown;
    InvalidatePlayerPanel();
}

void CMultiplayerScreen::StepHotseatSeats() {
    uint32_t edited = GetEditedSeat();
    for (uint32_t k = 0; k < LOBBY_SLOTS; ++k) {
        if (!m_openSlot[k].WasClicked() || k == edited) continue;
        // Names typed but not yet taken with "Use" were meant for the seat chosen now: an
        // empty seat keeps them in the boxes instead of losing them.
        const bool typed = HasUntakenDetails(edited);
        const uint32_t previous = edited;
        LobbySlot& s = GetSlot(k);
        m_delete.Enable(!(IsLoadedGame() && !s.filled) && CountTakenSeats() > 1);
        MoveEditedSeat(previous, k);
        edited = k;
        if (IsLoadedGame() && !s.filled) {
            const int32_t merchant = ChooseMerchant(FindFreeMerchant(s.merchant));
            if (merchant < 0) {
                MoveEditedSeat(k, previous);
                break;
            }
            g_Session.SendCommand(MakeTakeOverMerchantCommand(k, static_cast<uint32_t>(merchant)));
            Step();
            FillSlotFromMerchant(k, merchant);
            s.state = LOBBY_TAKEN | LOBBY_MARKED;
        }
        if (s.filled) {
            TakeSlotDetails(k);
        } else if (!typed) {
            m_firstName.SetText("");
            m_familyName.SetText("");
        }
        m_delete.Enable(s.filled && CountTakenSeats() > 1);
        InvalidateAll();
    }
}

void CMultiplayerScreen::DeleteEditedSeat() {
    const uint32_t edited = GetEditedSeat();
    LobbySlot& s = GetSlot(edited);
    if (!s.filled || !Confirm(g_LobbyTexts[LOBBY_DELETE_PLAYER_1], g_LobbyTexts[LOBBY_DELETE_PLAYER_2]))
        return;
    s.filled = s.ready = 0;
    s.state = LOBBY_OPEN | LOBBY_MARKED;
    s.homeTown = LOBBY_NO_TOWN;
    if (IsLoadedGame()) {
        // The merchant goes back to the computer.
        if (CMerchant* m = s.merchant >= 0 ? g_World.GetMerchant(static_cast<uint32_t>(s.merchant)) : nullptr)
            m->aiKind |= 1;
        s.merchant = LOBBY_NO_MERCHANT;
        g_Session.SetPlayerMerchant(edited, LOBBY_NO_MERCHANT);
    }
    InvalidateSlotRow(edited);
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i) {
        if (!(GetSlot(i).state & LOBBY_TAKEN)) continue;
        MoveEditedSeat(edited, i);
        TakeSlotDetails(i);
        break;
    }
    m_delete.Enable(CountTakenSeats() > 1);
    InvalidateAll();
}

int32_t CMultiplayerScreen::StepHotseatLobby() {
    {
        const LobbySlot& edited = GetSlot(GetEditedSeat());
        m_delete.Enable(CountTakenSeats() > 1 && edited.filled);
    }
    StepHotseatSeats();
    const uint32_t edited = GetEditedSeat();
    if (m_use.WasClicked() && ApplyPlayerDetails(edited)) GetSlot(edited).state |= LOBBY_TAKEN;
    if (IsLoadedGame() && m_traderList.WasClicked()) {
        LobbySlot& s = GetSlot(edited);
        const int32_t merchant = ChooseMerchant(FindFreeMerchant(s.merchant));
        if (merchant >= 0) {
            g_Session.SendCommand(MakeTakeOverMerchantCommand(edited, static_cast<uint32_t>(merchant)));
            Step();
            FillSlotFromMerchant(edited, merchant);
            s.state |= LOBBY_TAKEN;
        }
    }
    if (ConsumeKeyPress(VK_ESCAPE) || m_back.WasClicked()) {
        if (IsLoadedGame()) {
            // Loading the game made them; a new visit loads or sets up its own.
            ResetSeaNavigation();
            AfterGameLeft();
            g_Session.flags = 0;
            ReturnToChoicePage();
            return -1;
        }
        if (RunNewGameAgain() != -3) {
            g_Session.flags = 0;
            ReturnToChoicePage();
            return -1;
        }
        SetSessionKind();
        TakeNewGameDetails();
        LobbySlot& own = GetSlot(0);
        own.gender = static_cast<uint8_t>(m_gender);
        own.homeTown = static_cast<uint8_t>(std::clamp(m_homeTown, 0, 255));
        OpenHotseatLobby();
        return -1;
    }
    OnGenderClick();
    if (m_homeTownButton.WasClicked()) ChooseHomeTown();
    if (m_delete.WasClicked() && m_delete.IsEnabled()) DeleteEditedSeat();
    uint32_t seats = 0;
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i)
        seats += GetSlot(i).filled ? 1 : 0;
    m_start.Enable(seats > 0);
    if (m_start.WasClicked() && seats > 0) StartHotseatGame();
    return -1;
}

int32_t CMultiplayerScreen::RunNewGameAgain() {
    if (!g_pNewGameScreen) return -2;
    const LobbySlot& own = GetSlot(0);
    g_pNewGameScreen->SetNames(own.firstName.c_str(), own.familyName.c_str());
    // The new-game screen counts 0 as male; the lobby 1.
    g_pNewGameScreen->Settings().sex = own.gender ? 0 : 1;
    if (own.homeTown != LOBBY_NO_TOWN) g_pNewGameScreen->SetHomeTown(own.homeTown);
    g_pNewGameScreen->UpdateButtons();
    g_pNewGameScreen->Setup(m_connectionKind);
    return RunInstead(*g_pNewGameScreen);
}

void CMultiplayerScreen::ChooseOwnMerchant() {
    const int32_t own = GetLocalId();
    if (own < 0 || own >= static_cast<int32_t>(LOBBY_SLOTS)) return;
    const int32_t merchant = ChooseMerchant(FindFreeMerchant(GetSlot(static_cast<uint32_t>(own)).merchant));
    if (merchant >= 0)
        g_Session.SendCommand(
            MakeTakeOverMerchantCommand(static_cast<uint32_t>(own), static_cast<uint32_t>(merchant)));
}

void CMultiplayerScreen::StartHotseatGame() {
    char gameName[20] = {};
    std::snprintf(gameName, sizeof gameName, "%s", "ZOLVAR");
    uint32_t seats = 0;
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i)
        seats += GetSlot(i).filled ? 1 : 0;
    if (IsLoadedGame()) {
        StartLoadedHotseatGame(gameName);
        return;
    }
    ShowGameLoading();
    g_Session.Host(seats, false, gameName, true);
    const CMapDefinition* map = g_pNewGameScreen ? g_pNewGameScreen->GetMapDefinition() : nullptr;
    g_HarbourScene.Reset();
    if (!StartNetworkGame(map, g_GameSettings, timeGetTime())) return;
    Step();
    // What the world posted in its lead days runs before the seats' merchants are made, so
    // that each seat's merchant and names take effect in the step after they are posted.
    for (uint32_t steps = 0; g_Session.OutgoingCount() > 0 && steps < kMaxLeadBacklogSteps; ++steps)
        Step();
    const NewGameSettings* s = g_pNewGameScreen ? &g_pNewGameScreen->Settings() : nullptr;
    const uint8_t ships = s && s->details[7] == 1 ? 2 : 1;
    // Each seat's merchant in seat order; each becomes the local merchant as it is made, so its
    // names follow at once.
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i) {
        const LobbySlot& seat = GetSlot(i);
        if (!seat.filled) continue;
        const int32_t day = crt::rand() % 365;
        const int32_t value = crt::rand();
        g_Session.SendCommand(MakeCreatePlayerMerchantCommand(
            static_cast<uint32_t>(g_Session.localPlayerId), static_cast<uint8_t>(g_GameSettings.difficulty),
            seat.homeTown, static_cast<uint8_t>(s ? s->details[6] - 1 : 0), ships, seat.gender,
            static_cast<uint16_t>(day), static_cast<uint16_t>(value),
            static_cast<uint8_t>(s ? s->details[1] - 1 : 0)));
        Step();
        std::vector<GameCommand> pieces;
        BuildNamePieces(CMD_FIRST_NAME_PIECE, g_Session.localMerchantIndex, seat.firstName.c_str(), pieces);
        BuildNamePieces(CMD_FAMILY_NAME_PIECE, g_Session.localMerchantIndex, seat.familyName.c_str(), pieces);
        for (const GameCommand& c : pieces)
            g_Session.SendCommand(c);
        Step();
    }
    g_Session.SendCommand(MakeStartHotseatMessage());
    Step();
    g_Session.SendCommand(MakeTimeFlowMessage(125, 25, 0, 0xFFFFFFFFu));
    Step();
    BeginHotseatPlay();
}

void CMultiplayerScreen::BeginHotseatPlay() {
    // The harbour of the town shown before belongs to no seat's game.
    g_HarbourScene.SetTown(HARBOUR_NO_TOWN, 0);
    EnterLocalHomeTown();
    m_gameStarted = true;
    // The next visit of the lobby starts clean.
    ReturnToChoicePage();
}

void CMultiplayerScreen::StartLoadedHotseatGame(const char* gameName) {
    // Every seat's merchant is a player's again; the first seat's plays first.
    uint32_t seats = 0;
    uint16_t first = SESSION_MERCHANT_NONE;
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i) {
        const LobbySlot& seat = GetSlot(i);
        CMerchant* m = seat.filled && seat.merchant >= 0
                           ? g_World.GetMerchant(static_cast<uint32_t>(seat.merchant))
                           : nullptr;
        if (!m) continue;
        m->aiKind = 0;
        if (first == SESSION_MERCHANT_NONE) first = static_cast<uint16_t>(seat.merchant);
        ++seats;
    }
    if (first == SESSION_MERCHANT_NONE) return;
    ShowGameLoading();
    g_Session.localMerchantIndex = first;
    g_Session.Host(seats, false, gameName, true);
    g_Session.localMerchantIndex = first;
    g_Session.SendCommand(MakeStartHotseatMessage());
    Step();
    g_Session.SendCommand(MakeTimeFlowMessage(125, 25, 0, 0xFFFFFFFFu));
    Step();
    BeginHotseatPlay();
}

void CMultiplayerScreen::StartGame() {
    ShowGameLoading();
    g_GameSettings.gameKind = static_cast<uint8_t>(std::clamp(m_connectionKind, 1, 2));
    // A new world: the harbour forgets the berths of the last game (a loaded one did on loading).
    if (!IsLoadedGame()) g_HarbourScene.Reset();
    // This machine's merchant exists now: it takes the names its player entered.
    const int32_t own = GetLocalId();
    const uint16_t merchant = g_Session.localMerchantIndex;
    if (!IsLoadedGame() && own >= 0 && own < static_cast<int32_t>(LOBBY_SLOTS) &&
        merchant < g_World.merchantCount) {
        const LobbySlot& s = GetSlot(static_cast<uint32_t>(own));
        std::vector<GameCommand> pieces;
        BuildNamePieces(CMD_FIRST_NAME_PIECE, merchant, s.firstName.c_str(), pieces);
        BuildNamePieces(CMD_FAMILY_NAME_PIECE, merchant, s.familyName.c_str(), pieces);
        for (const GameCommand& c : pieces)
            g_Session.SendCommand(c);
    }
    m_gameStarted = true;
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
        CQuorlenEditBox* next = m_firstName.HasFocus()    ? &m_familyName
                                : m_familyName.HasFocus() ? &m_chatInput
                                                          : &m_firstName;
        if (next->IsVisible()) SetFocusChild(next);
    }
}

void CMultiplayerScreen::OnMouseEvent(POINT pt, int32_t code) {
    CFrontEndScreen::OnMouseEvent(pt, code);
    const uint32_t now = Now();
    m_doubleClick = false;
    if (m_page != LOBBY_PAGE_SEARCH) return;
    const int32_t row = SearchRowAt(pt.x, pt.y);
    // Both clicks of a double click must land on the same game.
    m_doubleClick = code == -2 && m_clicks.Press(row, now);
    if (row != m_hoverGame) {
        m_hoverGame = row;
        InvalidateAll();
    }
    if (row >= 0 && code == -2)
        SelectGame(row);
    else if (row < 0)
        m_doubleClick = false;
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

std::string JoinProblemText(uint32_t joinResult, bool gameAnswered, uint32_t address) {
    if (joinResult != 4) return {};
    char text[96];
    const unsigned a = address & 0xFF, b = (address >> 8) & 0xFF, c = (address >> 16) & 0xFF, d = address >> 24;
    if (gameAnswered)
        std::snprintf(text, sizeof text, "The game at %u.%u.%u.%u has no place left.", a, b, c, d);
    else
        std::snprintf(text, sizeof text, "No game is hosted at %u.%u.%u.%u yet.", a, b, c, d);
    return text;
}

std::vector<GameDescriptionLine> DescribeGame(const GameSettings& s) {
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
    std::erase_if(lines, [](const GameDescriptionLine& l) { return l.label.empty() && l.value.empty(); });
    return lines;
}

void CMultiplayerScreen::DrawDescription(int32_t dest, int32_t ox, int32_t oy, const uint8_t* settingsBytes) {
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

void CMultiplayerScreen::DrawSearchPage(int32_t dest, int32_t ox, int32_t oy) {
    const int32_t rowHeight = FontHeight(kListFont);
    DrawPageTitle(dest, ox, oy);
    Band(dest, ox + 20, oy + 100, ox + 350, oy + 300, kPanelBand);
    if (m_selectedGame >= 0 && m_selectedGame < static_cast<int32_t>(m_found.size()))
        DrawDescription(dest, ox, oy, m_found[static_cast<size_t>(m_selectedGame)].settings);
    else
        Text(dest, ox + 185, oy + 190, "Select a game from the list.", kPanelFont, RYN_TEXT_CENTRE, kWhite);
    Text(dest, ox + 555, oy + 205, "Games found", kHeadingFont, RYN_TEXT_CENTRE, kInk);
    Band(dest, ox + kSearchLeft - 5, oy + kSearchTop - 3, ox + kSearchBarRight + 2,
         oy + kSearchTop + kSearchRows * rowHeight + 3, 0xFF000000u);
    Text(dest, ox + 425, oy + 235, "Name", kPanelFont, RYN_TEXT_LEFT, kInk);
    Text(dest, ox + 725, oy + 235, "Player", kPanelFont, RYN_TEXT_RIGHT, kInk);
    const size_t first = static_cast<size_t>(std::max(0, m_searchList.GetFirstRow()));
    for (size_t i = first; i < m_found.size() && static_cast<int32_t>(i - first) < kSearchRows; ++i) {
        const NetGameInfo& g = m_found[i];
        const int32_t y = oy + kSearchTop + static_cast<int32_t>(i - first) * rowHeight;
        const uint32_t colour = static_cast<int32_t>(i) == m_selectedGame ? kSelected
                                : static_cast<int32_t>(i) == m_hoverGame  ? kOrange
                                                                          : kWhite;
        std::string name = g.name;
        if (g.loadedGame) name += " (loaded)";
        Text(dest, ox + kSearchLeft + 20, y, name.c_str(), kListFont, RYN_TEXT_LEFT, colour);
        char count[16];
        std::snprintf(count, sizeof count, "%i / %i", g.joined, g.places);
        Text(dest, ox + 725, y, count, kListFont, RYN_TEXT_RIGHT, colour);
    }
    if (m_found.empty())
        Text(dest, ox + 555, oy + kSearchTop + rowHeight * 5, "(no network games found)", kListFont,
             RYN_TEXT_CENTRE, 0xFFA0A0A0u);
}

void CMultiplayerScreen::DrawPlayerPanel(int32_t dest, int32_t ox, int32_t oy) {
    Band(dest, ox + 20, oy + 100, ox + 350, oy + 580, kPanelBand);
    DrawDescription(dest, ox, oy, nullptr);
    const uint32_t address = g_Session.GetIPAddress();
    if (address != 0) {
        char line[48];
        std::snprintf(line, sizeof line, "IP address:  %u.%u.%u.%u", address & 0xFF, (address >> 8) & 0xFF,
                      (address >> 16) & 0xFF, address >> 24);
        Text(dest, ox + 185, oy + 330, line, kPanelFont, RYN_TEXT_CENTRE, kWhite);
    }
    if (!m_firstName.IsVisible()) return;
    Text(dest, ox + 185, oy + 365, "Your details", kHeadingFont, RYN_TEXT_CENTRE, kWhite);
    Text(dest, ox + 112, m_firstName.GetY() + oy + 3, "First name", kPanelFont, RYN_TEXT_RIGHT, kWhite);
    Text(dest, ox + 112, m_familyName.GetY() + oy + 3, "Name", kPanelFont, RYN_TEXT_RIGHT, kWhite);
    Text(dest, ox + 112, m_male.GetY() + oy + 4, "Gender", kPanelFont, RYN_TEXT_RIGHT, kWhite);
    Text(dest, ox + m_homeTownButton.GetX() + m_homeTownButton.GetWidth() / 2, m_male.GetY() + oy + 4,
         m_gender ? "male" : "female", kPanelFont, RYN_TEXT_CENTRE, kOrange);
    Text(dest, ox + 112, m_homeTownButton.GetY() + oy + 8, "Home town", kPanelFont, RYN_TEXT_RIGHT, kWhite);
}
