// The multiplayer screen's hotseat lobby: the seats of a new or saved game, and the start of the
// hotseat game.
#include "app/MultiplayerScreen.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "2DLib/ScreenList.h"
#include "Rand.h"
#include "Time.h"
#include "app/InterfaceTexts.h"
#include "app/MultiplayerPagesSupport.h"
#include "app/NewGameScreen.h"
#include "app/NewGameSettings.h"
#include "commands/GameSettings.h"
#include "commands/MapDefinition.h"
#include "commands/NewGameSetup.h"
#include "commands/Session.h"
#include "commands/handlers/SetupCommands.h"
#include "fleet/SeaNavigation.h"
#include "seabattle/HarbourScene.h"
#include "townview/LightningView.h"
#include "world/Merchant.h"
#include "world/World.h"

using namespace multiplayer_pages;

namespace {
// A bound on the steps that run what a new world posted in its lead days (52 commands a step).
constexpr uint32_t kMaxLeadBacklogSteps = 10000;

// The game opens in the local merchant's home town, where the town view exists already (else
// the session loop enters it once the in-game objects are made).
void EnterLocalHomeTown() {
    const CMerchant* merchant = g_World.GetMerchant(g_Session.localMerchantIndex);
    if (g_pLightningView && merchant && merchant->homeTown < g_World.townCount)
        g_pLightningView->EnterTown(merchant->homeTown, false, false, true, true);
}
} // namespace

// ---- hotseat lobby ----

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

// ---- the game start ----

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
