#pragma once
// What the town gate and the siege answers read of a town's siege, in one place: the besiegers'
// record is the siege's own, and everything outside it asks through here.
#include <cstdint>

class CPrinceRelations;

struct SiegeFacts {
    bool besieged = false;
    // 0 until a ransom is accepted.
    uint32_t withdrawalTime = 0;
    // 0 while no surrender runs.
    uint32_t surrenderCountdown = 0;
    // 0 once the besiegers stand at the gate.
    uint32_t approachCountdown = 0;
    uint32_t approachTime = 0;
    bool gateOpen = false;
    bool surrendered = false;
    // Set: the prince's own army; clear: mercenaries.
    bool princeArmy = true;

    // Besieged and no ransom accepted yet.
    bool Undecided() const { return besieged && withdrawalTime == 0; }
};

SiegeFacts ReadSiegeFacts(const CPrinceRelations& relations);

// The ransom the besiegers of the town accept: ten times its rich citizens (at most 10000
// counted) and a share by the approach time. A town without rich citizens owes the ten-fold
// part alone, that is nothing.
uint32_t RansomDemand(int32_t richCitizens, uint32_t approachTime, uint32_t town);
