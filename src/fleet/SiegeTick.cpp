// One tick of a siege: the march and its fires, both sides' fire, the pitch the town burns,
// and the decisions that end the fighting.
#include <algorithm>

#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "events/ScheduledEvent.h"
#include "fleet/PrinceRelations.h"
#include "fleet/Siege.h"
#include "world/Goods.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {

constexpr uint8_t kBombard = 50;
constexpr uint8_t kCannon = 51;
constexpr uint32_t kRamBlow = 23;
constexpr uint32_t kPitchShot = 40;
constexpr uint32_t kPitchShoot = 400;

// Fire of the ranged kinds 1..3 (row 0 unused).
struct Fire {
    uint32_t swordsmen, ranged, gate, bombard, engines, cannon;
};
constexpr Fire kFire[4] = {
    {0, 0, 0, 0, 0, 0},
    {24, 34, 2, 5, 7, 2},
    {32, 46, 2, 6, 9, 3},
    {36, 51, 2, 7, 10, 3},
};

uint32_t LessBy(uint32_t value, uint64_t amount) {
    return amount >= value ? 0 : static_cast<uint32_t>(value - amount);
}

} // namespace

bool CFuerst::TargetIsBombard() const {
    const CTown* t = Town();
    if (!t || targetDefence >= gateDefences.size()) return false;
    const uint32_t e = gateDefences[targetDefence].entry;
    return e < t->buildingCount && t->buildings[e].type == kBombard;
}

uint32_t CFuerst::IntactDefences() const {
    const CTown* t = Town();
    if (!t) return 0;
    uint32_t n = 0;
    for (const GateDefence& d : gateDefences)
        if (d.entry < t->buildingCount && t->buildings[d.entry].work == 0) ++n;
    return n;
}

uint32_t CFuerst::AttackStrength() const {
    return 72 * Units(attackers[0]) + 18 * Units(attackers[1]) + 24 * Units(attackers[2]) +
           27 * Units(attackers[3]) + 280 * Units(attackers[4]);
}

uint32_t CFuerst::DefenceStrength() const {
    uint32_t s = 72 * Units(defenders[0]) + 18 * Units(defenders[1]) + 24 * Units(defenders[2]) +
                 27 * Units(defenders[3]);
    const CTown* t = Town();
    if (!t) return s;
    for (const GateDefence& d : gateDefences)
        if (d.entry < t->buildingCount && t->buildings[d.entry].work == 0)
            s += t->buildings[d.entry].type == kBombard ? 432 : 1080;
    return s;
}

uint32_t CFuerst::GetRangedPitchUse() const {
    if (gateOpen || marchTimer) return 0;
    const uint32_t ranged = Units(defenders[1]) + Units(defenders[2]) + Units(defenders[3]);
    return std::min(Units(attackers[0]), ranged) * kPitchShot;
}

uint32_t CFuerst::GetPitchShootUse() const {
    if (ramHealth == 0 || gateOpen || marchTimer) return 0;
    const CTown* t = Town();
    if (!t || gates[chosenGate] >= t->buildingCount) return 0;
    const uint8_t type = t->buildings[gates[chosenGate]].type;
    return type == 52 || type == 53 ? kPitchShoot : 0;
}

void CFuerst::OpenGate() {
    gateHealth = 0;
    gateOpen = 1;
    if (mapValid) {
        RebuildMapAt(assaultCol, assaultRow, false);
        ShowCampObjects(true);
    }
}

void CFuerst::DamageGate(uint32_t amount) {
    if (amount < gateHealth)
        gateHealth -= amount;
    else
        OpenGate();
}

void CFuerst::DamageRam(uint32_t amount) {
    if (amount < ramHealth)
        ramHealth -= amount;
    else if (ramHealth != 0)
        ramHealth = 1;
}

void CFuerst::PostSiegeEnd(uint16_t a, uint16_t b, uint16_t passed) const {
    PlayerMessage letter;
    letter.type = BRIEFSINN_BELAGERUNGSENDE;
    letter.subject = town;
    letter.SetU16(8, static_cast<uint16_t>(g_World.tick / 256 - startDay + 1));
    letter.SetU16(10, a);
    letter.SetU16(12, b);
    letter.SetU16(14, passed);
    g_MessageQueue.Post(MESSAGE_TO_NEWS, letter);
}

// What one tick's fire of both sides comes to, before it is dealt out.
struct CFuerst::TickFire {
    uint32_t A[5] = {};      // the army's units by kind
    uint32_t D[4] = {};      // the town's units by kind
    uint32_t G = 0;          // the town's gate guns
    uint32_t SA = 0, SD = 0; // the ranged units of each side
    uint32_t nG = 0;         // the guns still standing
    uint64_t dmgA[5] = {}, dmgD[5] = {};
    // What was aimed at each side's ranged units as a whole.
    uint64_t poolA = 0, poolD = 0;
};

void CFuerst::Tick() {
    CTown* tp = Town();
    if (!tp) return;
    CTown& t = *tp;
    CPrinceRelations* relations = g_World.princeRelations ? &g_World.princeRelations[town] : nullptr;

    for (int k = 0; k < 4; ++k)
        defenders[k] = UnitValue(t.guardUnits[k], defenders[k]);

    if (!IsActive()) {
        TickAfterLeaving(t);
        return;
    }
    if (marchTimer != 0) {
        TickMarch(t);
        return;
    }
    if (attackTimer != 0) {
        TickFinalBattle(t, relations);
        return;
    }
    if (retreatTimer != 0) {
        --retreatTimer;
        if (retreatTimer == retreatDuration && mapValid) {
            RebuildMapAt(rallyCol, rallyRow, false);
            ShowCampObjects(false);
        }
    }

    TickFire f;
    for (int k = 0; k < 5; ++k)
        f.A[k] = Units(attackers[k]);
    for (int k = 0; k < 4; ++k)
        f.D[k] = Units(defenders[k]);
    f.G = Units(defenders[4]);
    f.SA = f.A[1] + f.A[2] + f.A[3];
    f.SD = f.D[1] + f.D[2] + f.D[3];
    f.nG = IntactDefences();
    if (!decided) {
        if (gateOpen) {
            if (f.A[0] > 0)
                f.dmgA[0] += 68ull * f.D[0];
            else if (f.SA > 0)
                f.poolA = 97ull * f.D[0];
            else
                f.dmgA[4] += 20ull * f.D[0];
        }
        if (retreatTimer != 0) {
            // Only the town's swordsmen still reach the ram as the army leaves.
            if (f.dmgA[4] > 0 && f.A[4] == 0 && ramHealth != 0)
                ramHealth = std::max<uint32_t>(LessBy(ramHealth, 14ull * f.D[0]), 1);
        } else {
            TownFires(t, f);
            ArmyFires(f);
        }
    }
    DealFire(t, f);
    RemoveFallenGuns(t);
    if (Units(defenders[0]) == 0 && Units(attackers[0]) == 0) {
        defenders[0] = UnitValue(1, defenders[0]);
        t.AddGuardUnit(0);
    }
    DecideFighting(t, relations);
}

// An army that has left: the retreat runs out and the town is free.
void CFuerst::TickAfterLeaving(CTown& t) {
    if (retreatTimer == 0 || --retreatTimer == 0) {
        FreeViewState();
        FreeGateDefences();
        for (int k = 0; k < 4; ++k)
            attackers[k] = 0;
        decided = 0;
        ViewNotify().SiegeCampStruck(town);
    }
    t.flags &= ~static_cast<uint32_t>(TOWN_BESIEGED_LAND);
}

// The march: the buildings on the route burn one after the other.
void CFuerst::TickMarch(CTown& t) {
    --marchTimer;
    if (mapValid) {
        if (marchTimer == (marchDuration + marchMark) / 2) {
            ShowCampObjects(true);
        } else if ((marchTimer == marchMark || marchTimer == 0) && assaultCol != SIEGE_NO_CELL) {
            if (nextWaypoint != SIEGE_NO_WAYPOINT && marchTimer == marchMark) {
                const uint32_t e = waypoints[nextWaypoint].entry;
                if (e < t.buildingCount) RebuildMapAt(t.buildings[e].x, t.buildings[e].y, true);
                AddSourceAt(besideGateCol, besideGateRow);
            } else {
                RebuildMapAtGate();
            }
            ShowCampObjects(true);
        } else if (marchTimer == 0) {
            ShowCampObjects(true);
        }
    }
    // A mark passed without its fire (two marks alike) burns on the next tick.
    if (nextWaypoint != SIEGE_NO_WAYPOINT && marchTimer <= waypoints[nextWaypoint].mark) {
        if (ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + 1, EREIGNIS_BELAGERUNGSFEUER)) {
            e->SetU16(8, static_cast<uint16_t>(waypoints[nextWaypoint].entry));
            e->SetU8(16, town);
            e->SetU8(17, 1);
        }
        ++nextWaypoint;
        if (nextWaypoint >= waypointCount) {
            nextWaypoint = SIEGE_NO_WAYPOINT;
            if (mapValid) {
                RebuildMapAtGate();
                ShowCampObjects(true);
            }
        } else if (mapValid) {
            const uint32_t e = waypoints[nextWaypoint].entry;
            if (e < t.buildingCount) RebuildMapAt(t.buildings[e].x, t.buildings[e].y, true);
            AddSourceAt(besideGateCol, besideGateRow);
            ShowCampObjects(true);
        }
    }
}

// The final battle: halfway through, the town is taken and plundered.
void CFuerst::TickFinalBattle(CTown& t, CPrinceRelations* relations) {
    --attackTimer;
    if (attackTimer == attackDuration / 2) {
        if (mapValid) {
            RebuildMapAt(campCol, campRow, false);
            ShowCampObjects(true);
        }
        t.flags &= ~static_cast<uint32_t>(TOWN_BESIEGED_LAND);
        uint32_t money = 0;
        uint16_t kontors = 0;
        if (relations) relations->PlunderTown(money, kontors, 0xFFFF);
        PostSiegeEnd(static_cast<uint16_t>(money), static_cast<uint16_t>(money >> 16), waypointCount);
        if (princePresent && relations) relations->AfterSiege(true);
    }
    if (attackTimer == 0) retreatTimer = static_cast<uint16_t>(2 * retreatDuration);
}

// The town's fire: the pitch it can pour, its ranged units and its gate guns.
void CFuerst::TownFires(CTown& t, TickFire& f) {
    const uint32_t* A = f.A;
    const uint32_t* D = f.D;
    uint32_t base = (!gateOpen && !marchTimer) ? std::min(f.SD, A[0]) * kPitchShot : 0;
    uint32_t shoot = GetPitchShootUse();
    int32_t& stock = t.goods.stock[GOOD_PITCH];
    const int64_t have = std::max(stock, 0);
    const uint32_t sum = pitchRemainder + base + shoot;
    int64_t units = sum / 256;
    if (have >= units) {
        pitchRemainder = static_cast<uint8_t>(sum % 256);
    } else {
        units = have;
        int64_t x = have * 256 - pitchRemainder + 255;
        const int64_t r = x % kPitchShot;
        pitchRemainder = static_cast<uint8_t>(255 - r);
        x -= r;
        if (x < shoot) x = shoot = 0;
        base = static_cast<uint32_t>(x - shoot);
    }
    stock -= static_cast<int32_t>(units);
    const uint32_t n = base / kPitchShot;

    uint32_t rest = f.SD;
    for (int k = 1; k <= 3; ++k) {
        const uint64_t shots = static_cast<uint64_t>(D[k]) * n;
        const uint32_t hits =
            shots == 0 ? 0 : static_cast<uint32_t>(std::min<uint64_t>((shots + rest / 2) / rest, D[k]));
        rest -= D[k];
        if (f.SA > 0) {
            f.dmgA[0] += 68ull * hits;
            f.poolA += static_cast<uint64_t>(D[k] - hits) * kFire[k].ranged;
        } else if (A[0] > 0) {
            f.dmgA[0] += 68ull * hits + static_cast<uint64_t>(D[k] - hits) * kFire[k].swordsmen;
        } else {
            f.dmgA[4] += static_cast<uint64_t>(D[k]) * kFire[k].engines;
        }
    }
    if (A[4] > 0)
        f.dmgA[4] += 23ull * f.nG;
    else if (f.SA > 0)
        f.poolA += 116ull * f.nG;
    else
        f.dmgA[0] += 82ull * f.nG;
    if (shoot != 0 && ramHealth != 0) ramHealth = ramHealth <= 27 ? 1 : ramHealth - 27;
}

// The army's fire: its swordsmen in the open gate, its ranged units, its engines and the ram.
// A blow that breaks the gate opens it at once for the fire that follows.
void CFuerst::ArmyFires(TickFire& f) {
    const uint32_t* A = f.A;
    if (gateOpen) {
        if (f.D[0] > 0) f.dmgD[0] += 68ull * A[0];
    } else if (f.SD > 0) {
        f.poolD = 68ull * std::min(f.SD, A[0]);
    }
    const bool bombard = TargetIsBombard();
    for (int k = 1; k <= 3; ++k) {
        if (f.SD > 0)
            f.poolD += static_cast<uint64_t>(A[k]) * kFire[k].ranged;
        else if (gateOpen)
            f.dmgD[0] += static_cast<uint64_t>(A[k]) * kFire[k].swordsmen;
        else if (gateDefenceArray)
            f.dmgD[4] += static_cast<uint64_t>(A[k]) * (bombard ? kFire[k].bombard : kFire[k].cannon);
        else if (!gateOpen)
            DamageGate(A[k] * kFire[k].gate);
    }
    if (f.G > 0)
        f.dmgD[4] += (bombard ? 12ull : 5ull) * A[4];
    else if (f.SD > 0)
        f.poolD += 87ull * A[4];
    else if (gateOpen)
        f.dmgD[0] += 61ull * A[4];
    else
        DamageGate(4 * A[4]);
    if (ramHealth > 0 && !gateOpen) DamageGate(kRamBlow);
}

// The ranged units of each side share what was aimed at them all; then both sides lose their
// units and the town its guards.
void CFuerst::DealFire(CTown& t, TickFire& f) {
    uint64_t sa = f.SA, sd = f.SD;
    for (int k = 1; k <= 3; ++k) {
        if (sa > 0) {
            const uint64_t share = f.A[k] * f.poolA / sa;
            f.dmgA[k] += share;
            f.poolA -= share;
            sa -= f.A[k];
        }
        if (sd > 0) {
            const uint64_t share = f.D[k] * f.poolD / sd;
            f.dmgD[k] += share;
            f.poolD -= share;
            sd -= f.D[k];
        }
    }
    for (int i = 0; i < 5; ++i) {
        attackers[i] = LessBy(attackers[i], f.dmgA[i]);
        defenders[i] = LessBy(defenders[i], f.dmgD[i]);
    }
    for (uint32_t i = 0; i < 4; ++i)
        if (Units(defenders[i]) < t.guardUnits[i]) t.LoseGuardUnit(i);
}

// Each fallen gun leaves the list and burns; the next is chosen, bombards first.
void CFuerst::RemoveFallenGuns(CTown& t) {
    while (gateDefences.size() > Units(defenders[4]) && !gateDefences.empty()) {
        const size_t target = targetDefence < gateDefences.size() ? targetDefence : 0;
        const uint32_t e = gateDefences[target].entry;
        if (e < t.buildingCount) {
            if (ScheduledEvent* ev = g_EventQueue.Schedule(g_World.tick + 1, EREIGNIS_TURMFEUER)) {
                ev->SetU16(8, 0xFFFF);
                ev->SetU16(10, 0);
                ev->SetU16(12, t.buildings[e].x);
                ev->SetU16(14, t.buildings[e].y);
                ev->SetU8(16, town);
                ev->SetU8(17, 1);
            }
        }
        // The rest keep the town's order, the order a loaded game collects them in.
        gateDefences.erase(gateDefences.begin() + static_cast<std::ptrdiff_t>(target));
        for (size_t i = target; i < gateDefences.size(); ++i)
            gateDefences[i].index = static_cast<uint8_t>(i);
        SelectTargetDefence();
        nextSmokeMs = 0xFFFFFFFFu;
        lastSmokeMs = 0;
    }
    defenders[4] = UnitValue(static_cast<uint32_t>(gateDefences.size()), defenders[4]);
}

void CFuerst::BeginFinalBattle() {
    attackTimer = attackDuration;
    decided = 1;
    if (mapValid) {
        RebuildMapAt(rallyCol, rallyRow, false);
        ShowCampObjects(true);
    }
    gateDefences.clear();
    defenders[4] = UnitValue(0, defenders[4]);
}

// How the fighting ends: the final battle, the army's retreat, the town's sally, the camp struck.
void CFuerst::DecideFighting(CTown& t, CPrinceRelations* relations) {
    const uint32_t sA = AttackStrength();
    const uint32_t sD = DefenceStrength();
    const uint32_t d0 = Units(defenders[0]);
    if (retreatTimer == 0 && gateOpen && (d0 == 0 || (decided && attackTimer == 0))) {
        BeginFinalBattle();
        return;
    }
    if (retreatTimer == 0 && (3ull * sA < sD || Units(attackers[0]) == 0)) {
        gateOpen = 1;
        t.flags &= ~static_cast<uint32_t>(TOWN_BESIEGED_LAND);
        retreatTimer = static_cast<uint16_t>(2 * retreatDuration);
        PostSiegeEnd(0xFFFF, 0xFFFF, waypointCount);
        for (int i = 0; i < 4; ++i)
            t.satisfaction[i] = static_cast<int16_t>(t.satisfaction[i] + 20);
        if (princePresent && relations) relations->AfterSiege(false);
        if (mapValid) {
            RebuildMapAt(campCol, campRow, false);
            ShowCampObjects(true);
        }
        gateDefences.clear();
        defenders[4] = UnitValue(0, defenders[4]);
        return;
    }
    if (!gateOpen && 72 * d0 == sD && sD > sA) {
        // Only swordsmen are left in the town, and they are the stronger: they sally.
        gateOpen = 1;
        if (mapValid) {
            RebuildMapAt(assaultCol, assaultRow, false);
            ShowCampObjects(true);
        }
        return;
    }
    // The map's source is a cell of the shown map, the camp a plot cell of the town.
    if (mapValid && map && retreatTimer != 0 && campCol != SIEGE_NO_CELL &&
        sourceCol == campCol + map->OriginCol() && sourceRow == campRow + map->OriginRow()) {
        bool allDying = true;
        for (int k = 0; k < 5; ++k)
            allDying = allDying && figuresShown[k] <= figuresDying[k];
        // The camp is struck only once the ram too is gone from the view (or broken).
        uint16_t ramCol, ramRow;
        if (allDying && !map->RamCell(ramCol, ramRow)) {
            RebuildMapAt(rallyCol, rallyRow, false);
            ShowCampObjects(false);
        }
        return;
    }
    if (!decided && sA > 2ull * sD && retreatTimer == 0 && attackTimer == 0 && gateOpen) BeginFinalBattle();
}
