// The hub's keys, mouse routing, mode switches and ship groups.
#include <algorithm>
#include <vector>

#include "2DLib/ParchmentBase.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/ScreenList.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "gamescreen/GameScreen.h"
#include "maps/NavMap.h"
#include "maps/SeaMap.h"
#include "seabattle/BattleTable.h"
#include "sidemenus/ShipList.h"
#include "sidemenus/SideMenu_Ship.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"
#include "fleet/FleetManager.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

bool IsSharedGame() {
    return (g_Session.flags & SESSION_NETWORKED) != 0;
}

bool IsBattleShown() {
    return g_BattleTable.shownBattle != 0xFF;
}

} // namespace

void CGameScreen::SendChat(const std::string& text) {
    const uint8_t player = static_cast<uint8_t>(g_Session.localPlayerId);
    const uint8_t merchant = static_cast<uint8_t>(g_Session.localMerchantIndex);
    for (const std::string& piece : SplitChatPieces(text)) {
        char chars[kChatPieceChars] = {};
        piece.copy(chars, kChatPieceChars);
        g_Session.SendCommand(MakeChatPieceMessage(player, merchant, chars));
    }
}

void CGameScreen::OpenChatLine() {
    m_chatLine.Open();
}

void CGameScreen::SetChatText(const char* text) {
    std::string line = text ? text : "";
    if (line.size() > kChatLineMax) line.resize(kChatLineMax);
    m_chatLine.GetEditBox().SetText(line.c_str());
}

void CGameScreen::OnKey(UINT character, UINT repeat, UINT flags) {
    CScreen::OnKey(character, repeat, flags);
    const int32_t key = static_cast<int32_t>(character & 0xff);

    if (key == VK_ESCAPE) {
        g_KeyTable[VK_ESCAPE] = 0;
        if (CParchmentBase::IsAnyOpen())
            CParchmentBase::CloseTopmost();
        else
            m_openOptions = 1;
        return;
    }
    if (key >= '0' && key <= '9') {
        const uint32_t n = static_cast<uint32_t>(key - '0');
        if (g_KeyTable[VK_CONTROL] != 0) {
            g_KeyTable[VK_CONTROL] = 0;
            SelectShipsOfMenu(n);
        } else if (!g_TextInputActive && !CParchmentBase::IsAnyOpen()) {
            SelectShipGroup(n);
        }
        return;
    }
    if (key == VK_RETURN) {
        // The press is used up here: the chat line's edit box would otherwise still see it and
        // give up the keyboard at the next key.
        g_KeyTable[VK_RETURN] &= static_cast<uint8_t>(~1u);
        if (m_chatLine.IsVisible()) {
            const std::string text = GetChatText();
            m_chatLine.Close();
            if (text == "#Players")
                g_Session.SendCommand(MakeInfoRequestMessage(static_cast<uint32_t>(g_Session.localPlayerId)));
            if (!text.empty()) SendChat(text);
        } else if (!g_TextInputActive && !CParchmentBase::IsAnyOpen()) {
            OpenChatLine();
        }
        return;
    }
    if (key == VK_ADD || key == VK_SUBTRACT || key == VK_PAUSE) {
        if ((!g_TextInputActive || key == VK_PAUSE) && g_Session.localPlayerId == 0 && !IsBattleShown()) {
            const uint32_t step = key == VK_PAUSE ? SPEED_TOGGLE
                                  : key == VK_ADD ? SPEED_FASTER
                                                  : SPEED_SLOWER;
            g_Session.SendCommand(MakeSpeedStepMessage(step));
        }
        return;
    }
}

void CGameScreen::OnLButtonDown(UINT flags, int32_t x, int32_t y) {
    CParchmentBase* top = CParchmentBase::GetTopmost();
    if (top && !top->CanClose()) {
        const RECT r = top->GetScreenRect();
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) {
            if (CDrawable* focus = GetFocusChild()) focus->ButtonUp(0);
            ShowTooltip(false);
            m_leftDown = m_anyButtonDown = false;
            CParchmentBase::PlayRefuseSound();
            return;
        }
    }
    CScreen::OnLButtonDown(flags, x, y);
}

void CGameScreen::OnLButtonUp(UINT flags, int32_t x, int32_t y) {
    const bool wasOpen = CParchmentBase::IsAnyOpen();
    CScreen::OnLButtonUp(flags, x, y);
    if (wasOpen) CParchmentBase::CloseTopmost();
}

void CGameScreen::SelectShipsOfMenu(uint32_t group) {
    CMerchant* m = GetLocalMerchant();
    if (!g_pSideMenuShip || !m || group >= 10) return;
    const uint16_t* ships = nullptr;
    uint8_t flags = 0;
    const uint16_t count = g_pSideMenuShip->GetSelection(&ships, &flags, true);
    if (count == 0) return;
    m->SetShipGroupList(group, count, ships, (flags & kSelectConvoy) != 0, IsSharedGame());
}

void CGameScreen::SelectShipGroup(uint32_t group) {
    CMerchant* m = GetLocalMerchant();
    if (!g_pSideMenuShip || !m || group >= 10) return;
    const uint16_t* entries = nullptr;
    bool convoy = false;
    const uint16_t count = m->GetShipGroupList(group, &entries, &convoy);
    if (count == 0 || !entries) return;
    const std::vector<uint16_t> ships(entries, entries + count);

    uint8_t flags = 0;
    if (convoy && !IsBattleShown()) {
        const CShip* first = g_FleetManager.GetShip(ships[0]);
        if (first && first->convoy < g_FleetManager.convoyCapacity) flags = kSelectConvoy;
    }
    const uint16_t* shown = nullptr;
    uint8_t shownFlags = 0;
    const uint16_t shownCount = g_pSideMenuShip->GetSelection(&shown, &shownFlags, true);
    const bool same = shownCount == ships.size() && shown && std::equal(ships.begin(), ships.end(), shown);
    if (!same) {
        g_pSideMenuShip->SetSelection(
            ShipSelection{static_cast<uint16_t>(ships.size()), ships.data(), flags});
        return;
    }
    // A second press shows the group's middle ship.
    ShowShipOnMap(ships[ships.size() / 2], 1);
}

void CGameScreen::ShowModeWidgets(bool show) {
    switch (m_mode) {
    case kHubModeTown:
        m_buttons[kBtnHouses].SetVisible(show);
        m_buttons[kBtnCitizens].SetVisible(show);
        if (g_pTownMap) g_pTownMap->SetVisible(show);
        break;
    case kHubModeSeaMap:
        for (int32_t b = kBtnShipsAnchor; b <= kBtnConvoysSea; ++b)
            m_buttons[b].SetVisible(show);
        if (g_pSeaMap) g_pSeaMap->SetVisible(show);
        for (int32_t& c : m_counts)
            c = -1;
        break;
    case kHubModeBattle:
        if (g_pTownMap) g_pTownMap->SetVisible(show);
        break;
    default:
        break;
    }
    Invalidate();
}

namespace {

bool TownAllowsBuilding(uint16_t place) {
    CTown* town = place < g_World.GetTownCount() ? g_World.GetTown(place) : nullptr;
    return town && (town->lordMayor == g_Session.localMerchantIndex || (town->flags & 0xe0) != 0);
}

} // namespace

void CGameScreen::ShowTown(uint16_t town) {
    town = static_cast<uint16_t>(town & ~0x80u);
    const uint16_t merchant = g_Session.localMerchantIndex;
    if (m_mode != kHubModeTown) {
        ShowModeWidgets(false);
        m_place = town;
        m_placeMerchant = merchant;
        m_population = -1;
        m_mode = kHubModeTown;
        UpdateTownCounts();
        ShowModeWidgets(true);
    } else if (town != m_place || merchant != m_placeMerchant) {
        m_population = -1;
        m_place = town;
        m_placeMerchant = merchant;
        UpdateTownCounts();
        Invalidate();
    }
    const uint8_t kind = g_GameSettings.gameKind;
    m_buttons[kBtnMessages].Enable(true);
    m_buttons[kBtnShipList].Enable(true);
    m_buttons[kBtnTownSea].Enable(true);
    m_buttons[kBtnFastForward].Enable(kind >= GAMEKIND_SINGLE && kind != GAMEKIND_NONE);
    m_buttons[kBtnBuild].Enable(TownAllowsBuilding(m_place));
    m_buttons[kBtnTownQuit].Enable(true);
    for (int32_t b :
         {kBtnHouses, kBtnCitizens, kBtnBuild, kBtnFastForward, kBtnTownQuit, kBtnShipList, kBtnMessages})
        m_buttons[b].SetVisible(true);
    for (int32_t b = kBtnSelectAll; b <= kBtnEndBattle; ++b)
        m_buttons[b].SetVisible(false);
    if (kind == GAMEKIND_HOTSEAT) m_buttons[kBtnNextPlayer].SetVisible(true);
}

void CGameScreen::ShowSeaMap() {
    const bool navVisible = g_pNavMap && g_pNavMap->IsVisible();
    if (m_mode == kHubModeSeaMap && navVisible != m_buttons[kBtnTownQuit].IsEnabled()) return;
    ShowModeWidgets(false);
    m_mode = kHubModeSeaMap;
    ShowModeWidgets(true);
    m_buttons[kBtnTownSea].Enable(!navVisible);
    m_buttons[kBtnTownQuit].Enable(!navVisible);
    m_buttons[kBtnBuild].Enable(TownAllowsBuilding(m_place) && !navVisible);
    m_buttons[kBtnShipList].Enable(true);
    m_buttons[kBtnMessages].Enable(true);
    const uint8_t kind = g_GameSettings.gameKind;
    m_buttons[kBtnFastForward].Enable(kind >= GAMEKIND_SINGLE && kind != GAMEKIND_NONE);
    for (int32_t b : {kBtnBuild, kBtnFastForward, kBtnTownQuit, kBtnShipList, kBtnMessages})
        m_buttons[b].SetVisible(true);
    if (kind == GAMEKIND_HOTSEAT) m_buttons[kBtnNextPlayer].SetVisible(true);
    for (int32_t b = kBtnSelectAll; b <= kBtnEndBattle; ++b)
        m_buttons[b].SetVisible(false);
}

void CGameScreen::ShowSeaBattle(uint16_t place) {
    if (m_mode == kHubModeBattle) return;
    ShowModeWidgets(false);
    m_mode = kHubModeBattle;
    ShowModeWidgets(true);
    for (int32_t b : {kBtnTownSea, kBtnBuild, kBtnFastForward, kBtnMessages, kBtnTownQuit, kBtnShipList})
        m_buttons[b].Enable(false);
    for (int32_t b : {kBtnBuild, kBtnFastForward, kBtnMessages, kBtnTownQuit, kBtnShipList})
        m_buttons[b].SetVisible(false);
    for (int32_t b = kBtnSelectAll; b <= kBtnGiveUp; ++b)
        m_buttons[b].SetVisible(true);
    m_buttons[kBtnEndBattle].SetVisible(false);
    m_buttons[kBtnEndBattle].SetChecked(false);
    m_place = place;
    m_newsFlash.Start(false, false);
    m_newsFlash.SetVisible(false);
    if (g_GameSettings.gameKind == GAMEKIND_HOTSEAT) m_buttons[kBtnNextPlayer].SetVisible(false);
    Invalidate();
}
