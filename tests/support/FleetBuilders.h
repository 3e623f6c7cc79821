#pragma once
// Ships and convoys put straight into the fleet for the command and screen tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fleet/FleetManager.h"

// A ship in the town's port, fit to sail and to lead a convoy.
inline uint16_t MakePortShip(uint8_t owner, uint8_t town, bool captain = true) {
    CFleetManager& fm = g_FleetManager;
    uint16_t i;
    fm.CreateShip(i, town, SHIPKIND_IN_PORT);
    CShip& s = fm.ships[i];
    s.owner = owner;
    s.type = 1;
    s.capacity = 20000;
    s.maxCondition = s.condition = 1000;
    s.crew = 30;
    s.morale = 1000;
    s.weaponStrength = 80;
    s.captain = captain ? fm.CreatePirate(0) : SHIP_NONE;
    s.lastTown = s.destinationTown = s.currentTown = town;
    return i;
}

// A convoy lying in the town made of the given ships, the first its leader. The members leave
// the port list first: the convoy walks its chain when it is set up.
inline uint16_t MakePortConvoy(const std::vector<uint16_t>& ships, uint8_t town, uint16_t kind = 0) {
    CFleetManager& fm = g_FleetManager;
    EXPECT_TRUE(fm.GrowConvoys());
    const uint16_t ci = fm.freeConvoyHead;
    CConvoy& c = fm.convoys[ci];
    fm.freeConvoyHead = c.next;
    for (size_t k = 0; k < ships.size(); ++k) {
        fm.UnlinkFromPortList(ships[k]);
        fm.ships[ships[k]].next = k + 1 < ships.size() ? ships[k + 1] : SHIP_NONE;
        fm.ships[ships[k]].convoy = ci;
    }
    c.owner = fm.ships[ships.front()].owner;
    c.town = town;
    c.state = 0;
    c.Init(ships.front(), kind);
    c.leader = ships.front();
    return ci;
}
