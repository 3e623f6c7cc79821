#pragma once
// The table of running sea battles and the remembered sightings between convoys.
#include <cstdint>

class CBattleTable {
public:
    void Reset() {}
    // Counts down the remembered sightings; none are remembered yet.
    void CountDownRecentSights(uint32_t step);
};

extern CBattleTable g_BattleTable;
