#pragma once
// Lookups the trade window shares between its files. Indices come from the windows that open
// it, so every lookup answers null for anything outside its table.
#include <cstdint>

#include "fleet/Convoy.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "world/World.h"

namespace trade_parchment {

// The ship while it can trade (lying in a town, not yet bound for the yard or at sea).
inline CShip* TradingShip(int32_t index) {
    if (index < 0 || index > 0xFFFF) return nullptr;
    CShip* s = g_FleetManager.GetShip(static_cast<uint16_t>(index));
    return s && s->state < SHIP_TO_SHIPYARD ? s : nullptr;
}

// The convoy's leader while it can trade.
inline CShip* ConvoyLeader(int32_t index) {
    if (index < 0 || index > 0xFFFF) return nullptr;
    const CConvoy* c = g_FleetManager.GetConvoy(static_cast<uint16_t>(index));
    return c ? TradingShip(c->leader) : nullptr;
}

// Never creates one: the window only shows kontors that exist.
inline CKontor* FindKontor(uint32_t merchant, uint32_t town) {
    return g_World.GetOrCreateKontor(merchant, town, false);
}

// The convoy's ships in chain order, at most as many as the ship array holds.
template <typename F> void ForEachMember(const CConvoy& c, F f) {
    const uint16_t count = g_FleetManager.GetShipCount();
    uint32_t guard = 0;
    for (uint16_t s = c.firstShip; s < count && guard++ <= count; s = g_FleetManager.ships[s].next)
        f(static_cast<const CShip&>(g_FleetManager.ships[s]));
}

} // namespace trade_parchment
