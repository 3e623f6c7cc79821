#pragma once
// Walks a merchant's ships through the fleet's owner chain, at most once round the array so
// that a damaged chain cannot hang the caller.
#include <cstdint>

#include "fleet/FleetManager.h"
#include "fleet/Ship.h"

template <class F> void ForEachShipOfMerchant(uint16_t firstShip, F f) {
    const uint32_t limit = g_FleetManager.GetShipCount();
    uint32_t steps = 0;
    for (uint16_t s = firstShip; steps < limit; ++steps) {
        CShip* ship = g_FleetManager.GetShip(s);
        if (!ship) return;
        const uint16_t next = ship->nextOfOwner;
        if (f(s, *ship) == false) return;
        s = next;
    }
}
