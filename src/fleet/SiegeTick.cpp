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

void CFuerst::Tick() {
    CTown* tp = Town();
    if (!tp) return;
    CTown& t = *tp;
    CWorld& w = g_World;
    CPrinceRelations* relations = w.princeRelations ? &w.princeRelations[town] : nullptr;

    for (int k = 0; k < 4; ++k)
        defenders[k] = UnitValue(t.guardUnits[k], defenders[k]);

    // An army that has left: the retreat runs out and the town is free.
    if (!IsActive()) {
        if (retreatTimer == 0 || --retreatTimer == 0) {
            FreeViewState();
            FreeGateDefences();
            for (int k = 0; k < 4; ++k)
                attackers[k] = 0;
            decided = 0;
            ViewNotify().SiegeCampStruck(town);
        }
        t.flags &= ~static_cast<uint32_t>(TOWN_BESIEGED_LAND);
        return;
    }

    // The march: the buildings on the route burn one after the other.
    if (marchTimer != 0) {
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
            if (ScheduledEvent* e = g_EventQueue.Schedule(w.tick + 1, EREIGNIS_BELAGERUNGSFEUER)) {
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
        return;
    }

    // The final battle: halfway through, the town is taken and plundered.
    if (attackTimer != 0) {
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
        return;
    }

    if (retreatTimer != 0) {
        --retreatTimer;
        if (retreatTimer == retreatDuration && mapValid) {
            RebuildMapAt(rallyCol, rallyRow, false);
            ShowCampObjects(false);
        }
    }

    // Fire of both sides.
    const uint32_t A[5] = {Units(attackers[0]), Units(attackers[1]), Units(attackers[2]), Units(attackers[3]),
                           Units(attackers[4])};
    const uint32_t D[4] = {Units(defenders[0]), Units(defenders[1]), Units(defenders[2]),
                           Units(defenders[3])};
    const uint32_t G = Units(defenders[4]);
    const uint32_t SA = A[1] + A[2] + A[3];
    const uint32_t SD = D[1] + D[2] + D[3];
    const uint32_t nG = IntactDefences();
    uint64_t dmgA[5] = {}, dmgD[5] = {}, poolA = 0, poolD = 0;
    if (!decided) {
        if (gateOpen) {
            if (A[0] > 0)
                dmgA[0] += 68ull * D[0];
            else if (SA > 0)
                poolA = 97ull * D[0];
            else
                dmgA[4] += 20ull * D[0];
        }
        if (retreatTimer != 0) {
            // Only the town's swordsmen still reach the ram as the army leaves.
            if (dmgA[4] > 0 && A[4] == 0 && ramHealth != 0)
                ramHealth = std::max<uint32_t>(LessBy(ramHealth, 14ull * D[0]), 1);
        } else {
            // The pitch the town can pour on the army.
            uint32_t base = (!gateOpen && !marchTimer) ? std::min(SD, A[0]) * kPitchShot : 0;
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

            uint32_t rest = SD;
            for (int k = 1; k <= 3; ++k) {
                const uint64_t shots = static_cast<uint64_t>(D[k]) * n;
                const uint32_t hits =
                    shots == 0 ? 0
                               : static_cast<uint32_t>(std::min<uint64_t>((shots + rest / 2) / rest, D[k]));
                rest -= D[k];
                if (SA > 0) {
                    dmgA[0] += 68ull * hits;
                    poolA += static_cast<uint64_t>(D[k] - hits) * kFire[k].ranged;
                } else if (A[0] > 0) {
                    dmgA[0] += 68ull * hits + static_cast<uint64_t>(D[k] - hits) * kFire[k].swordsmen;
                } else {
                    dmgA[4] += static_cast<uint64_t>(D[k]) * kFire[k].engines;
                }
            }
            if (A[4] > 0)
                dmgA[4] += 23ull * nG;
            else if (SA > 0)
                poolA += 116ull * nG;
            else
                dmgA[0] += 82ull * nG;
            if (shoot != 0 && ramHealth != 0) ramHealth = ramHealth <= 27 ? 1 : ramHealth - 27;

            if (gateOpen) {
                if (D[0] > 0) dmgD[0] += 68ull * A[0];
            } else if (SD > 0) {
                poolD = 68ull * std::min(SD, A[0]);
            }
            const bool bombard = TargetIsBombard();
            for (int k = 1; k <= 3; ++k) {
                if (SD > 0)
                    poolD += static_cast<uint64_t>(A[k]) * kFire[k].ranged;
                else if (gateOpen)
                    dmgD[0] += static_cast<uint64_t>(A[k]) * kFire[k].swordsmen;
                else if (gateDefenceArray)
                    dmgD[4] += static_cast<uint64_t>(A[k]) * (bombard ? kFire[k].bombard : kFire[k].cannon);
                else if (!gateOpen)
                    DamageGate(A[k] * kFire[k].gate);
            }
            if (G > 0)
                dmgD[4] += (bombard ? 12ull : 5ull) * A[4];
            else if (SD > 0)
                poolD += 87ull * A[4];
            else if (gateOpen)
                dmgD[0] += 61ull * A[4];
            else
                DamageGate(4 * A[4]);
            if (ramHealth > 0 && !gateOpen) DamageGate(kRamBlow);
        }
    }

    // The ranged units of each side share what was aimed at them all.
    uint64_t sa = SA, sd = SD;
    for (int k = 1; k <= 3; ++k) {
        if (sa > 0) {
            const uint64_t share = A[k] * poolA / sa;
            dmgA[k] += share;
            poolA -= share;
            sa -= A[k];
        }
        if (sd > 0) {
            const uint64_t share = D[k] * poolD / sd;
            dmgD[k] += share;
            poolD -= share;
            sd -= D[k];
        }
    }
    for (int i = 0; i < 5; ++i) {
        attackers[i] = LessBy(attackers[i], dmgA[i]);
        defenders[i] = LessBy(defenders[i], dmgD[i]);
    }
    for (uint32_t i = 0; i < 4; ++i)
        if (Units(defenders[i]) < t.guardUnits[i]) t.LoseGuardUnit(i);

    // Each fallen gun leaves the list and burns; the next is chosen, bombards first.
    while (gateDefences.size() > Units(defenders[4]) && !gateDefences.empty()) {
        const size_t target = targetDefence < gateDefences.size() ? targetDefence : 0;
        const uint32_t e = gateDefences[target].entry;
        if (e < t.buildingCount) {
            if (ScheduledEvent* ev = g_EventQueue.Schedule(w.tick + 1, EREIGNIS_TURMFEUER)) {
                ev->SetU16(8, 0xFFFF);
                ev->SetU16(10, 0);
                ev->SetU16(12, t.buildings[e].x);
                ev->SetU16(14, t.buildings[e].y);
                ev->SetU8(16, town);
                ev->SetU8(17, 1);
            }
        }
        gateDefences[target].nextShotMs = gateDefences.back().nextShotMs;
        gateDefences[target].entry = gateDefences.back().entry;
        gateDefences.pop_back();
        SelectTargetDefence();
        nextSmokeMs = 0xFFFFFFFFu;
        lastSmokeMs = 0;
    }
    defenders[4] = UnitValue(static_cast<uint32_t>(gateDefences.size()), defenders[4]);

    if (Units(defenders[0]) == 0 && Units(attackers[0]) == 0) {
        defenders[0] = UnitValue(1, defenders[0]);
        t.AddGuardUnit(0);
    }

    // How the fighting ends.
    const uint32_t sA = AttackStrength();
    const uint32_t sD = DefenceStrength();
    const uint32_t d0 = Units(defenders[0]);
    auto beginBattle = [&]() {
        attackTimer = attackDuration;
        decided = 1;
        if (mapValid) {
            RebuildMapAt(rallyCol, rallyRow, false);
            ShowCampObjects(true);
        }
        gateDefences.clear();
        defenders[4] = UnitValue(0, defenders[4]);
    };
    if (retreatTimer == 0 && gateOpen && (d0 == 0 || (decided && attackTimer == 0))) {
        beginBattle();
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
    if (!decided && sA > 2ull * sD && retreatTimer == 0 && attackTimer == 0 && gateOpen) beginBattle();
}
