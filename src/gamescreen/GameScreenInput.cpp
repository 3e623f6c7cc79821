// The hub's keys, mouse routing, mode switches and ship groups.
#include <algorithm>
#include <vector>

#include "2DLib/ParchmentBase.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/ScreenList.h"
#include "app/VideoParchment.h"
#include "buildings/BuildingScreen.h"
#include "sidemenus/SideMenuBase.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "gamescreen/GameScreen.h"
#include "maps/NavMap.h"
#include "maps/SeaMap.h"
#include "seabattle/BattleTable.h"
#include "sidemenus/ShipList.h"
#include "sidemenus/SideMenu_Kontor.h"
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

// A shownBattle of 0xFF stands for no battle on screen; every other value counts as one being
// shown.
bool IsBattleShown() {
    return g_BattleTable.shownBattle != 0xFF;
}

} // namespace

// A long text goes out as several commands, one per piece, in the order SplitChatPieces returns
// them. Each carries the local player and merchant.
void CGameScreen::SendChat(const std::string& text) {
    const uint8_t player = static_cast<uint8_t>(g_Session.localPlayerId);
    const uint8_t merchant = static_cast<uint8_t>(g_Session.localMerchantIndex);
    for (const std::string& piece : SplitChatPieces(text)) {
        char chars[kChatPieceChars] = {};
        // std::string::copy writes no terminating zero. The zeroed array pads a shorter piece, but
        // a piece of exactly kChatPieceChars characters fills it to the end, so a reader has to go
        // by the length and not look for a zero.
        piece.copy(chars, kChatPieceChars);
        g_Session.SendCommand(MakeChatPieceMessage(player, merchant, chars));
    }
}

void CGameScreen::OpenChatLine() {
    m_chatLine.Open();
}

// Null is taken as an empty line, and text beyond kChatLineMax bytes is cut off.
void CGameScreen::SetChatText(const char* text) {
    std::string line = text ? text : "";
    if (line.size() > kChatLineMax) line.resize(kChatLineMax);
    m_chatLine.GetEditBox().SetText(line.c_str());
}

// The base class sees each key first. Of the character only the low byte is compared, and each
// branch returns, so the order of the tests decides: a running film on top takes Escape before the
// branch that closes parchments can.
void CGameScreen::OnKey(UINT character, UINT repeat, UINT flags) {
    CScreen::OnKey(character, repeat, flags);
    const int32_t key = static_cast<int32_t>(character & 0xff);

    // Escape or Space ends a running event film; its closing picture stays.
    if ((key == VK_ESCAPE || key == VK_SPACE) && g_pVideoParchment && g_pVideoParchment->IsPlaying() &&
        CParchmentBase::GetTopmost() == g_pVideoParchment) {
        g_KeyTable[key] = 0;
        g_pVideoParchment->SkipVideo();
        return;
    }
    if (key == VK_ESCAPE) {
        g_KeyTable[VK_ESCAPE] = 0;
        // The event window refuses to be closed by other parchments, but on top and with its
        // film over it is a news window like the others: Escape closes it as its close button does.
        if (g_pVideoParchment && g_pVideoParchment->IsShown() &&
            CParchmentBase::GetTopmost() == g_pVideoParchment) {
            g_pVideoParchment->Close();
            return;
        }
        // Escape closes one parchment per press, and only with none open does it raise the flag
        // for the options.
        if (CParchmentBase::IsAnyOpen())
            CParchmentBase::CloseTopmost();
        else
            m_openOptions = 1;
        return;
    }
    if (key >= '0' && key <= '9') {
        const uint32_t n = static_cast<uint32_t>(key - '0');
        // Control with a digit stores the menu's ships as that group, and the digit alone recalls
        // it. Control's table entry is cleared, so until the table marks it as down again the next
        // digit recalls. Storing works even while text is being typed or a parchment is open;
        // recalling does not.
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
            // The text is read before Close, so it cannot depend on what closing does to the edit
            // box. An empty line just closes.
            const std::string text = GetChatText();
            m_chatLine.Close();
            // The match is exact, including case. The request goes out in addition to the chat
            // text, not in place of it.
            if (text == "#Players")
                g_Session.SendCommand(MakeInfoRequestMessage(static_cast<uint32_t>(g_Session.localPlayerId)));
            if (!text.empty()) SendChat(text);
        } else if (!g_TextInputActive && !CParchmentBase::IsAnyOpen()) {
            OpenChatLine();
        }
        return;
    }
    // What Tab steps through depends on the view: with the town view open and the kontor menu
    // neither closed nor scrolling out, the next kontor; with a town index below 128, the ships in
    // that port; with a higher index, the view's own ship selection. Without the view it is the
    // ships at sea, convoys being represented by their leaders.
    if (key == VK_TAB) {
        const bool backwards = CyclesBackwards();
        CLightningView* view = g_pLightningView;
        if (view && view->IsVisible()) {
            const CMenuBase* kontorMenu = g_pSideMenu_Kontor;
            const bool kontorShown = kontorMenu && kontorMenu->IsVisible() &&
                                     kontorMenu->GetMenuState() != kMenuClosed &&
                                     kontorMenu->GetMenuState() != kMenuScrollingOut;
            if (kontorShown)
                view->GoToNextKontor(backwards);
            else if (view->GetTownIndex() < 128)
                NextShipInPort(backwards, view->GetTownIndex());
            else
                view->CycleShipSelection(backwards);
        } else {
            NextShipAtSea(true, backwards);
        }
        return;
    }
    if (key == VK_ADD || key == VK_SUBTRACT || key == VK_PAUSE) {
        // Plus and minus are also characters to type, so they are ignored during text input, while
        // Pause still works. Only player 0 may change the speed, and not during an interruption or
        // while a battle is shown.
        if ((!g_TextInputActive || key == VK_PAUSE) && g_Session.localPlayerId == 0 &&
            g_Session.interruption == 0 && !IsBattleShown()) {
            const uint32_t step = key == VK_PAUSE ? SPEED_TOGGLE
                                  : key == VK_ADD ? SPEED_FASTER
                                                  : SPEED_SLOWER;
            g_Session.SendCommand(MakeSpeedStepMessage(step));
        }
        return;
    }
}

// True when the point lies in the topmost parchment or in the current side menu, so that using the
// menu does not count as clicking beside the parchment. Right and bottom edges are exclusive: with
// left 100 and right 300, x = 299 is inside and 300 is not. With no parchment open the answer is
// false.
bool CGameScreen::IsClickInParchment(int32_t x, int32_t y) const {
    const CParchmentBase* screen = CParchmentBase::GetTopmost();
    if (!screen) return false;
    auto inside = [x, y](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    if (inside(screen->GetScreenRect())) return true;
    const CMenuBase* menu = CMenuBase::GetCurrent();
    return menu && inside(RECT{menu->GetX(), menu->GetY(), menu->GetX() + menu->GetWidth(),
                               menu->GetY() + menu->GetHeight()});
}

void CGameScreen::OnLButtonDown(UINT flags, int32_t x, int32_t y) {
    CParchmentBase* top = CParchmentBase::GetTopmost();
    // A parchment that cannot be closed swallows presses outside its rectangle. The base handler
    // is skipped for them, so the focus child is released and the button flags are reset here
    // before the refusing sound plays.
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
    // Taken before the base handler runs, because the click itself may open a parchment. Tested
    // afterwards, that new parchment would be closed by the very click that opened it.
    const bool wasOpen = CParchmentBase::IsAnyOpen();
    CScreen::OnLButtonUp(flags, x, y);
    if (wasOpen && !IsClickInParchment(x, y)) CParchmentBase::CloseTopmost();
}

void CGameScreen::OnRButtonUp(UINT flags, int32_t x, int32_t y) {
    // As with the left button, the state before the click counts, but here the position does not
    // matter.
    const bool wasOpen = CParchmentBase::IsAnyOpen();
    CScreen::OnRButtonUp(flags, x, y);
    if (wasOpen) CParchmentBase::CloseTopmost();
}

void CGameScreen::SelectShipsOfMenu(uint32_t group) {
    CMerchant* m = GetLocalMerchant();
    if (!g_pSideMenuShip || !m || group > kFallbackShipGroup) return;
    const uint16_t* ships = nullptr;
    uint8_t flags = 0;
    const uint16_t count = g_pSideMenuShip->GetSelection(&ships, &flags, true);
    // An empty selection leaves the stored group as it was.
    if (count == 0) return;
    // The menus' own group (the ships to come back to) stays on this machine.
    m->SetShipGroupList(group, count, ships, (flags & kSelectConvoy) != 0,
                        IsSharedGame() && group < kFallbackShipGroup);
}

// The first press of a digit selects the group in the ship menu; pressing it again while exactly
// these ships are shown moves the map to one of them. An empty group does nothing.
void CGameScreen::SelectShipGroup(uint32_t group) {
    CMerchant* m = GetLocalMerchant();
    if (!g_pSideMenuShip || !m || group > kFallbackShipGroup) return;
    const uint16_t* entries = nullptr;
    bool convoy = false;
    const uint16_t count = m->GetShipGroupList(group, &entries, &convoy);
    if (count == 0 || !entries) return;
    // An own copy keeps the list steady across the menu calls below.
    const std::vector<uint16_t> ships(entries, entries + count);

    uint8_t flags = 0;
    // A group stored as a convoy is selected as one only if its first ship still belongs to a
    // convoy and no battle is shown. Otherwise the same ships are selected with no flags.
    if (convoy && !IsBattleShown()) {
        const CShip* first = g_FleetManager.GetShip(ships[0]);
        if (first && first->convoy < g_FleetManager.convoyCapacity) flags = kSelectConvoy;
    }
    const uint16_t* shown = nullptr;
    uint8_t shownFlags = 0;
    const uint16_t shownCount = g_pSideMenuShip->GetSelection(&shown, &shownFlags, true);
    // Order counts: a stored 4, 7, 9 does not match a shown 7, 4, 9. The flags are not compared.
    const bool same = shownCount == ships.size() && shown && std::equal(ships.begin(), ships.end(), shown);
    if (!same) {
        g_pSideMenuShip->SetSelection(
            ShipSelection{static_cast<uint16_t>(ships.size()), ships.data(), flags});
        return;
    }
    // A second press shows the group's middle ship.
    ShowShipOnMap(ships[ships.size() / 2], 1);
}

namespace {

enum class CycleKind { ShipInPort, ShipAtSea, ConvoyInPort, ConvoyAtSea };

bool InPort(const CShip& s) {
    return s.state < 4;
}
bool AtSea(const CShip& s) {
    return s.state == SHIP_AT_SEA;
}
// A convoy index at or above the capacity means the ship sails alone.
bool InConvoy(const CShip& s) {
    return s.convoy < g_FleetManager.convoyCapacity;
}
bool LeadsConvoy(uint16_t index, const CShip& s) {
    const CConvoy* c = g_FleetManager.GetConvoy(s.convoy);
    return c && c->leader == index;
}

bool IsCycleCandidate(CycleKind kind, bool withLeaders, uint16_t town, uint16_t index) {
    const CShip* ship = g_FleetManager.GetShip(index);
    if (!ship) return false;
    const CShip& s = *ship;
    switch (kind) {
    case CycleKind::ShipInPort:
        if (!InPort(s)) return false;
        // With a valid town, every ship lying there counts, convoy members included. An index past
        // the last town, such as 0xFFFF, means any port, and then ships in convoys are left out.
        return town < g_World.GetTownCount() ? s.currentTown == town : !InConvoy(s);
    case CycleKind::ShipAtSea:
        // A convoy member is skipped at sea unless it is the leader and withLeaders is set, so a
        // convoy takes one step of the cycle and not one per ship.
        return AtSea(s) && (!InConvoy(s) || (withLeaders && LeadsConvoy(index, s)));
    case CycleKind::ConvoyInPort:
        return InConvoy(s) && LeadsConvoy(index, s) && InPort(s);
    case CycleKind::ConvoyAtSea:
        return InConvoy(s) && LeadsConvoy(index, s) && AtSea(s);
    }
    return false;
}

// The local merchant's ships in his ship order.
std::vector<uint16_t> OwnShipOrder() {
    std::vector<uint16_t> order;
    const uint16_t local = g_Session.localMerchantIndex;
    const CMerchant* m = local < g_World.merchantCount ? g_World.GetMerchant(local) : nullptr;
    if (!m) return order;
    CFleetManager& fm = g_FleetManager;
    // The owner's ships form a chain of indices that ends at the first one outside the capacity.
    // The size test stops the walk even if the links should run in a circle.
    for (uint16_t s = m->firstShip; s < fm.shipCapacity && order.size() < fm.shipCapacity;
         s = fm.ships[s].nextOfOwner)
        order.push_back(s);
    return order;
}

// Picks the next or previous ship of the given kind, shows it, selects it and closes the
// parchments. With no candidate nothing changes.
void CycleShips(CycleKind kind, bool withLeaders, bool backwards, uint16_t town) {
    if (!g_pSideMenuShip) return;
    std::vector<uint16_t> candidates;
    for (uint16_t s : OwnShipOrder())
        if (IsCycleCandidate(kind, withLeaders, town, s)) candidates.push_back(s);
    if (candidates.empty()) return;
    // The search runs over the full order, since the shown ship need not be a candidate itself.
    // With order 5, 8, 2, 9, candidates 5 and 9 and ship 8 shown, forwards finds 9 and backwards
    // finds 5.
    const std::vector<uint16_t> order = OwnShipOrder();
    const bool convoys = kind == CycleKind::ConvoyInPort || kind == CycleKind::ConvoyAtSea;

    // From the one ship the menu shows, when there is more than one to choose from.
    uint16_t chosen = SHIP_NONE;
    const uint16_t* shown = nullptr;
    if (g_pSideMenuShip->GetSelection(&shown, nullptr, true) == 1 && shown && candidates.size() > 1) {
        uint16_t from = shown[0];
        // Only leaders are candidates for convoys, so the search starts from the leader whichever
        // member is shown.
        if (convoys) {
            const CShip* s = g_FleetManager.GetShip(from);
            const CConvoy* c = s ? g_FleetManager.GetConvoy(s->convoy) : nullptr;
            if (c) from = c->leader;
        }
        const auto at = std::find(order.begin(), order.end(), from);
        if (at != order.end()) {
            if (!backwards) {
                for (auto i = at + 1; i != order.end() && chosen == SHIP_NONE; ++i)
                    if (IsCycleCandidate(kind, withLeaders, town, *i)) chosen = *i;
            } else {
                // The iterator is moved before it is read, which skips the shown ship and still
                // tests the first one in the order.
                for (auto i = at; i != order.begin() && chosen == SHIP_NONE;)
                    if (IsCycleCandidate(kind, withLeaders, town, *--i)) chosen = *i;
            }
        }
    }
    // Reached when nothing suitable lies beyond the shown ship, which wraps round to the other
    // end, or when the menu does not show exactly one ship.
    if (chosen == SHIP_NONE) chosen = backwards ? candidates.back() : candidates.front();

    const bool inPort = kind == CycleKind::ShipInPort || kind == CycleKind::ConvoyInPort;
    ShowShipOnMap(chosen, inPort ? 0 : 1);
    g_pSideMenuShip->SetSelection(ShipSelection{1, &chosen, convoys ? kSelectConvoy : kSelectShip});
    CParchmentBase::CloseAll(false);
}

} // namespace

bool CGameScreen::CyclesBackwards() {
    // The high bit of GetKeyState tells that Shift is held, the low bit that Caps Lock is switched
    // on. Either reverses the direction, and both together do not cancel out.
    return (GetKeyState(VK_SHIFT) & 0x8000) != 0 || (GetKeyState(VK_CAPITAL) & 1) != 0;
}

void CGameScreen::NextShipInPort(bool backwards, uint16_t town) {
    CycleShips(CycleKind::ShipInPort, false, backwards, town);
}

void CGameScreen::NextShipAtSea(bool withLeaders, bool backwards) {
    CycleShips(CycleKind::ShipAtSea, withLeaders, backwards, 0xFFFF);
}

void CGameScreen::NextConvoyInPort(bool backwards) {
    CycleShips(CycleKind::ConvoyInPort, false, backwards, 0xFFFF);
}

void CGameScreen::NextConvoyAtSea(bool backwards) {
    CycleShips(CycleKind::ConvoyAtSea, false, backwards, 0xFFFF);
}

// Works on the current m_mode. A mode switch therefore hides first, then changes m_mode, then
// shows; changed earlier, the old mode's widgets would stay on screen.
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
        // No real count is -1, so the stored values cannot pass for current ones after a switch.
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
    // Building is open to the town's lord mayor, or to anyone when one of the top three bits of
    // the low flag byte is set: 0x20 is enough, 0x1f is not.
    return town && (town->lordMayor == g_Session.localMerchantIndex || (town->flags & 0xe0) != 0);
}

} // namespace

void CGameScreen::ShowTown(uint16_t town) {
    // Bit 7 is dropped from the index, so 0x85 becomes town 5.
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
        // The population is reset and the place set before UpdateTownCounts, in both branches, so
        // the counts are taken for the new town.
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
    // Relies on m_place having been brought up to date above.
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
    // The quit button's enabled state doubles as a record of the nav map at the last call, because
    // it is set to the opposite below. Nav map hidden and button enabled means nothing has
    // changed; once the nav map opens, both are true and the buttons are set anew.
    if (m_mode == kHubModeSeaMap && navVisible != m_buttons[kBtnTownQuit].IsEnabled()) return;
    ShowModeWidgets(false);
    m_mode = kHubModeSeaMap;
    ShowModeWidgets(true);
    m_buttons[kBtnTownSea].Enable(!navVisible);
    m_buttons[kBtnTownQuit].Enable(!navVisible);
    // m_place is not touched here, so building refers to the place shown before the sea map.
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
    // While a battle is shown a further call has no effect, even with another place.
    if (m_mode == kHubModeBattle) return;
    ShowModeWidgets(false);
    m_mode = kHubModeBattle;
    ShowModeWidgets(true);
    // The town and sea button is disabled but, unlike the others, not hidden below. ShowTown and
    // ShowSeaMap enable these buttons again under their own conditions.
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
    // ShowTown and ShowSeaMap bring this button back in a hotseat game.
    if (g_GameSettings.gameKind == GAMEKIND_HOTSEAT) m_buttons[kBtnNextPlayer].SetVisible(false);
    Invalidate();
}
