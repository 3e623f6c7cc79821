// The multiplayer screen with a saved game: its merchants offered to the players, the host's
// loading and a joining player's choice of merchant.
#include "app/MultiplayerScreen.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/LoadSaveScreen.h"
#include "app/MultiplayerPagesSupport.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "world/Merchant.h"
#include "world/World.h"

using namespace multiplayer_pages;

namespace {
constexpr uint16_t kTownTraderKind = 4;
} // namespace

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
