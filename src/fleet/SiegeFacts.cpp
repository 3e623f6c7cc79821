#include "fleet/SiegeFacts.h"

#include <algorithm>

#include "fleet/PrinceRelations.h"

SiegeFacts ReadSiegeFacts(const CPrinceRelations& relations) {
    SiegeFacts f;
    f.besieged = relations.IsUnderSiege();
    return f;
}

uint32_t RansomDemand(int32_t richCitizens, uint32_t approachTime, uint32_t town) {
    const uint32_t p = static_cast<uint32_t>(std::clamp(richCitizens, 0, 10000));
    if (p == 0) return 0;
    return 10 * p + (approachTime * (town + 1)) % (5 * p);
}
