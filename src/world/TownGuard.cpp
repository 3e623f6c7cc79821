// The town guard's units: forming and disbanding them, and the town's expansion stage that
// bounds them.
#include <algorithm>

#include "world/Kontor.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/World.h"

uint8_t CTown::GetExpansionStage() const {
    // While the wall plan chain has an entry, the stage comes from owner markers: 1 only if its
    // head is below 254 and some defence entry carries 254. The step count ends the walk even if
    // the chain loops.
    if (wallPlanHead < buildingCount) {
        const uint8_t marker = buildings[wallPlanHead].owner;
        if (marker >= 254) return 0;
        for (uint32_t i = defencesHead, steps = 0; i < buildingCount && steps < buildingCount;
             i = buildings[i].next, ++steps)
            if (buildings[i].owner == 254) return 1;
        return 0;
    }
    // The highest stage is asked first, so the first start not inside decides; 255 means none
    // qualified.
    if (!plotMap.IsWallStageStartInside(2)) return 2;
    if (!plotMap.IsWallStageStartInside(1)) return 1;
    if (!plotMap.IsWallStageStartInside(0)) return 0;
    return 255;
}

namespace {
// Takes n people from the poor, then the wealthy, then the rich, each class keeping one.
void TakeFromClasses(CTown& t, int32_t n) {
    for (int c : {CLASS_POOR, CLASS_WEALTHY, CLASS_RICH}) {
        // A class holding 0 or 1 gives nothing. With 15 poor and n = 20, 14 come from the poor and
        // the other 6 are sought among the wealthy.
        const int32_t k = std::clamp(t.classes[c] - 1, 0, n);
        t.classes[c] -= k;
        n -= k;
    }
}
} // namespace

void CTown::FormGuardUnit(uint32_t type) {
    if (type >= 4) return;
    const uint32_t stage = GetExpansionStage();
    // Stages 0, 1 and 2 allow 10, 20 and 40 units of a type. Stage 255 shifts by 31, which
    // overflows to 0, so no unit can be formed.
    const uint32_t limit = static_cast<uint32_t>(10u << (stage % 32));
    if (static_cast<uint32_t>(guardUnits[type] + formedGuardUnits[type]) >= limit) return;
    if (flags & 0xE0) {
        uint32_t all = 0;
        for (int i = 0; i < 4; ++i)
            all += guardUnits[i] + formedGuardUnits[i];
        if (all >= guardLimit) return;
    }
    if (classes[CLASS_BEGGARS] < 20) return;
    const uint32_t weapon = GOOD_SWORD + type;
    GoodsBlock* source = &goods;
    if (IsLordMayorHuman()) {
        CKontor* k = g_World.GetOrCreateKontor(lordMayor, index, false);
        if (!k) return;
        source = &k->goods;
    }
    if (source->stock[weapon] < 50) return;
    // Every check has passed by here, so a refusal leaves stock, classes and workers untouched.
    source->stock[weapon] -= 50;
    slots[BUSINESS_ARMOURY].workers = static_cast<uint16_t>(slots[BUSINESS_ARMOURY].workers + 5);
    classes[CLASS_BEGGARS] -= 20;
    classes[CLASS_POOR] += 20;
    ++formedGuardUnits[type];
}

void CTown::DisbandGuardUnit(uint32_t type) {
    // Fewer than 5 workers would wrap the unsigned count in the subtraction below.
    if (type >= 4 || slots[BUSINESS_ARMOURY].workers <= 4) return;
    if (formedGuardUnits[type] > 0)
        --formedGuardUnits[type];
    else if (guardUnits[type] > 0)
        --guardUnits[type];
    else
        return;
    classes[CLASS_BEGGARS] += 20;
    TakeFromClasses(*this, 20);
    slots[BUSINESS_ARMOURY].workers = static_cast<uint16_t>(slots[BUSINESS_ARMOURY].workers - 5);
}
