#include "sidemenus/SideMenu_Ship.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/Session.h"
#include "commands/handlers/ConvoyCommands.h"
#include "fleet/FleetManager.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/TradeParchment.h"
#include "world/NameLists.h"
#include "world/World.h"

namespace {
// A public convoy waits this many days for other merchants' ships.
constexpr uint32_t kPublicConvoyDays = 5;

const CShip* ShipAt(uint16_t index) {
    return IsLiveShip(index) ? g_FleetManager.GetShip(index) : nullptr;
}

const CConvoy* ConvoyAt(uint16_t index) {
    return IsLiveConvoy(index) ? g_FleetManager.GetConvoy(index) : nullptr;
}
} // namespace

uint16_t CSideMenu_Ship::GetSelection(const uint16_t** ships, uint8_t* flags, bool /*wholeConvoy*/) const {
    if (ships) *ships = m_ships.empty() ? nullptr : m_ships.data();
    if (flags) *flags = m_flags;
    return static_cast<uint16_t>(m_ships.size());
}

void CSideMenu_Ship::SetSelection(const ShipSelection& selection) {
    const uint32_t n = selection.ships ? std::min<uint32_t>(selection.count, kMaxSelectedShips) : 0;
    m_ships.assign(selection.ships, selection.ships + n);
    m_flags = selection.flags;
    ++m_changeCount;
    Invalidate();
}

void CSideMenu_Ship::OnShipRemoved(uint16_t ship, uint32_t) {
    if (std::find(m_ships.begin(), m_ships.end(), ship) == m_ships.end()) return;
    ClearSelection();
    Invalidate();
}

int32_t CSideMenu_Ship::GetView() const {
    if (m_ships.empty()) return -1;
    const bool group = (m_flags & kSelectGroup) != 0 || m_ships.size() >= 2;
    if (group && (m_flags & kSelectConvoy) == 0) return 0;
    const CShip* first = ShipAt(m_ships[0]);
    if (!first) return -1;
    const uint16_t local = g_Session.localMerchantIndex;
    const CConvoy* c = (m_flags & kSelectConvoy) ? ConvoyAt(first->convoy) : nullptr;
    if (!c) return first->owner == local ? 1 : 3;
    const CShip* leader = ShipAt(c->leader);
    return leader && leader->owner == local ? 2 : 4;
}

void CSideMenu_Ship::FormConvoy(bool isPublic, uint8_t town) {
    const int32_t view = GetView();
    if (view != 0 && view != 1) return;
    uint16_t leader = SHIP_NONE;
    if (view == 1) {
        leader = m_ships[0];
    } else {
        // The strongest ship fit to lead; on equal strength the one listed first.
        int32_t best = 0;
        for (uint16_t index : m_ships) {
            const CShip* s = ShipAt(index);
            if (!s || !s->CanLeadConvoy()) continue;
            if (leader == SHIP_NONE || s->weaponStrength > best) {
                leader = index;
                best = s->weaponStrength;
            }
        }
    }
    const CShip* lead = ShipAt(leader);
    if (!lead) return;
    g_Session.SendCommand(MakeFormConvoyCommand(leader, !isPublic, kPublicConvoyDays, town));
    if (isPublic && g_pDialogParchment) {
        const std::string name(lead->name, strnlen(lead->name, sizeof lead->name));
        const char* townName = town < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[town] : nullptr;
        char text[256];
        std::snprintf(text, sizeof text,
                      "\\f1_\n\nThe public convoy %s will be leaving in %u days with the destination %s.",
                      name.c_str(), kPublicConvoyDays, townName ? townName : "");
        ParchmentTextRequest request;
        request.text = text;
        request.ratio = 0.4f;
        g_pDialogParchment->ShowText(request);
    }
    if (view != 0) return;
    // The rest of the group joins the new convoy once it has been formed.
    for (uint16_t index : m_ships)
        if (index != leader) g_Session.SendCommand(MakeJoinConvoyCommand(index, leader));
}

void CSideMenu_Ship::JoinConvoy(uint16_t convoy) {
    const CConvoy* c = ConvoyAt(convoy);
    if (!c || !ShipAt(c->leader) || m_ships.empty()) return;
    const uint16_t leader = c->leader;
    if (m_flags & kSelectConvoy) {
        // A shown convoy's chosen ship is its leader until the menu's list picks another.
        const CShip* first = ShipAt(m_ships[0]);
        const CConvoy* shown = first ? ConvoyAt(first->convoy) : nullptr;
        const uint16_t chosen = shown ? shown->leader : m_ships[0];
        if (ShipAt(chosen)) g_Session.SendCommand(MakeJoinConvoyCommand(chosen, leader));
        return;
    }
    for (uint16_t index : m_ships)
        if (ShipAt(index)) g_Session.SendCommand(MakeJoinConvoyCommand(index, leader));
}

bool CSideMenu_Ship::OpenTradeInTown(uint8_t town) {
    const int32_t view = GetView();
    if ((view != 1 && view != 2) || !g_pTradeParchment) return false;
    const CShip* s = ShipAt(m_ships[0]);
    if (!s || s->currentTown != town) return false;
    if (view == 2)
        g_pTradeParchment->Open(kTradeMarketConvoy, s->convoy, town);
    else
        g_pTradeParchment->Open(kTradeMarketShip, m_ships[0], town);
    return true;
}
