#include "fleet/SiegeFacts.h"

#include <algorithm>

#include "fleet/PrinceRelations.h"
#include "fleet/Siege.h"

SiegeFacts ReadSiegeFacts(const CPrinceRelations& relations) {
    SiegeFacts f;
    f.besieged = relations.IsUnderSiege();
    const CFuerst* army = relations.GetSiege();
    if (!army) return f;
    // A retreat starts when the ransom is accepted, or once the siege is decided otherwise.
    f.withdrawalTime = army->retreatTimer;
    f.approachCountdown = army->marchTimer;
    f.approachTime = army->marchDuration;
    f.gateOpen = army->gateOpen != 0;
    // The gate opened without a sally: the town gave itself up or the army broke through.
    f.surrendered = army->gateOpen != 0 && army->attackTimer == 0 && army->retreatTimer == 0;
    f.surrenderCountdown = f.surrendered ? 1 : 0;
    f.princeArmy = army->princePresent != 0;
    return f;
}

uint32_t RansomDemand(int32_t richCitizens, uint32_t approachTime, uint32_t town) {
    const uint32_t p = static_cast<uint32_t>(std::clamp(richCitizens, 0, 10000));
    if (p == 0) return 0;
    return 10 * p + (approachTime * (town + 1)) % (5 * p);
}
