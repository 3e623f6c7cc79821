#pragma once
// Shared by the siege scene tests: the fixture town's gates.
#include <cstdint>

#include "fleet/Siege.h"
#include "world/Town.h"

// The first of the town's gate entries (types 52, 53, 55, 56), or UINT32_MAX without one.
inline uint32_t FirstGateEntry(const CTown& t) {
    for (uint32_t i = 0; i < t.buildingCount; ++i)
        if (t.buildings[i].type == 52 || t.buildings[i].type == 53 || t.buildings[i].type == 55 ||
            t.buildings[i].type == 56)
            return i;
    return UINT32_MAX;
}

// The army attacks the town's first gate: false (nothing changed) when the town has none.
inline bool AttackFirstGate(CFuerst& s, const CTown& t) {
    const uint32_t gate = FirstGateEntry(t);
    if (gate == UINT32_MAX) return false;
    s.gates[0] = gate;
    s.chosenGate = 0;
    s.ComputeGatePositions();
    return true;
}
