/*
 * Clears the record of one siege, tells whether the army still lies before the town, and moves the
 * record to and from a saved game. Save and Load walk the same fields in the same order, with Load
 * filling in defaults for what older versions lack. Positions, gates and guns are not stored, so
 * RestoreAfterLoad has to run after Load, once the town exists, to derive them again.
 */
#include "fleet/Siege.h"

#include "commands/ByteStream.h"
#include "fleet/PrinceRelations.h"
#include "world/Town.h"
#include "world/World.h"

CFuerst::CFuerst() {
    Reset();
}

CFuerst::~CFuerst() {
    Reset();
}

// `town` is not touched, so the record still belongs to its town after Load has called this. The
// waypoint array may keep old entries, because SIEGE_NO_WAYPOINT marks the route as unused.
void CFuerst::Reset() {
    marchTimer = attackTimer = retreatTimer = 0;
    gateOpen = 0;
    for (int i = 0; i < 5; ++i) {
        attackers[i] = defenders[i] = 0;
        figuresShown[i] = figuresDying[i] = defendersDying[i] = 0;
    }
    gateHealth = ramHealth = initialAttack = initialDefence = 0;
    FreeViewState();
    FreeGateDefences();
    nextWaypoint = SIEGE_NO_WAYPOINT;
    nextSpawnMs = 0;
    viewBuilt = 0;
    decided = 0;
}

bool CFuerst::IsActive() const {
    // A running retreat overrides the count of swordsmen: with a retreatDuration of 100 the army
    // is active at timer 101 and no longer at 100.
    if (retreatTimer != 0) return retreatTimer > retreatDuration;
    return Units(attackers[SIEGE_SWORDSMEN]) > 0;
}

CTown* CFuerst::Town() const {
    return g_World.GetTown(town);
}

void CFuerst::FreeGateDefences() {
    gateDefences.clear();
    gateDefences.shrink_to_fit();
    gateDefenceArray = false;
}

void CFuerst::FreeViewState() {
    FreeFrontier();
    distance.clear();
    distance.shrink_to_fit();
    mapValid = 0;
}

uint32_t CFuerst::GetSaveSize() const {
    if (nextWaypoint == SIEGE_NO_WAYPOINT) return SIEGE_SAVE_BASE;
    // Must match what Save writes: each waypoint still ahead takes 2 + 2 + 4 bytes. With 10
    // waypoints and the next one 7, that is 82 + 24 = 106.
    return SIEGE_SAVE_BASE + 8u * (waypointCount - nextWaypoint);
}

void CFuerst::Save(ByteWriter& out) const {
    out.Put(ramHealth);
    out.Put(gateHealth);
    out.Put(initialAttack);
    out.Put(initialDefence);
    out.Put(startDay);
    out.Put(marchTimer);
    out.Put(marchDuration);
    out.Put(attackTimer);
    out.Put(attackDuration);
    out.Put(retreatTimer);
    out.Put(retreatDuration);
    out.Put(marchMark);
    out.Put(gateOpen);
    out.Put(chosenGate);
    out.Put(campCount);
    out.Put(princePresent);
    out.Put(pitchRemainder);
    out.Put(static_cast<uint8_t>(gateDefenceArray ? 1 : 0));
    for (int i = 0; i < 5; ++i) {
        out.Put(attackers[i]);
        out.Put(defenders[i]);
    }
    out.Put(waypointCount);
    out.Put(nextWaypoint);
    if (nextWaypoint == SIEGE_NO_WAYPOINT) return;
    for (uint32_t i = nextWaypoint; i < waypointCount; ++i) {
        out.Put(waypoints[i].mark);
        out.Put(uint16_t{0});
        out.Put(waypoints[i].entry);
    }
}

bool CFuerst::Load(ByteReader& in, uint32_t version, CPrinceRelations& relations) {
    Reset();
    in.Get(ramHealth);
    in.Get(gateHealth);
    in.Get(initialAttack);
    in.Get(initialDefence);
    if (version < 87) in.Get(relations.lastPlunderTick);
    in.Get(startDay);
    in.Get(marchTimer);
    in.Get(marchDuration);
    in.Get(attackTimer);
    in.Get(attackDuration);
    in.Get(retreatTimer);
    in.Get(retreatDuration);
    in.Get(marchMark);
    in.Get(gateOpen);
    in.Get(chosenGate);
    campCount = 2;
    if (version >= 75) in.Get(campCount);
    princePresent = 1;
    // Only version 86 holds goodwill and siegeDecision in this block. Earlier saves get fixed
    // values, and from 87 on this call leaves both alone.
    if (version < 86) {
        relations.goodwill = 0x3FFF;
        relations.siegeDecision = 2;
    } else {
        if (version == 86) {
            in.Get(relations.goodwill);
            in.Get(relations.siegeDecision);
        }
        in.Get(princePresent);
    }
    pitchRemainder = 255;
    if (version >= 96) in.Get(pitchRemainder);
    // Older saves: the list counts as made only when guns are left to collect on load.
    if (version >= SAVE_VERSION_SIEGE_GUN_LIST) gateDefenceArray = in.Read<uint8_t>() != 0;
    for (int i = 0; i < 5; ++i) {
        in.Get(attackers[i]);
        in.Get(defenders[i]);
    }
    in.Get(waypointCount);
    in.Get(nextWaypoint);
    if (!in.Ok()) return false;
    // Counts and indices address fixed arrays.
    if (waypointCount > SIEGE_MAX_WAYPOINTS || chosenGate > 2 || campCount == 0 || campCount > 6 ||
        (nextWaypoint != SIEGE_NO_WAYPOINT && nextWaypoint >= waypointCount)) {
        in.Fail();
        return false;
    }
    if (nextWaypoint != SIEGE_NO_WAYPOINT) {
        // Passed waypoints are not in the save, yet the rest go back to their old indices, so
        // nextWaypoint stays valid.
        for (uint32_t i = nextWaypoint; i < waypointCount; ++i) {
            in.Get(waypoints[i].mark);
            in.Skip(2);
            in.Get(waypoints[i].entry);
        }
    }
    return in.Ok();
}

void CFuerst::RestoreAfterLoad(const CPrinceRelations& relations) {
    CTown* t = Town();
    if (t && (retreatTimer != 0 || Units(attackers[SIEGE_SWORDSMEN]) > 0)) {
        if (t->GetExpansionStage() == 255) {
            assaultCol = SIEGE_NO_CELL;
        } else {
            FindGates(*t);
            ComputeGatePositions();
        }
        CollectGateDefences();
        SelectTargetDefence();
    }
    if (attackTimer == 0 && retreatTimer == 0) {
        // Before the final battle the gate keeps its saved state: broken by the ram or opened
        // for a sally, it stays open.
        decided = 0;
    } else {
        gateOpen = 1;
        // Fighting gives 1. In a retreat it is 0 once 7680 ticks have gone by since the last
        // plunder: after one at tick 1000, from tick 8680 on.
        decided = attackTimer == 0 && relations.lastPlunderTick + 7680 <= g_World.tick ? 0 : 1;
    }
    nearestEngine = 255;
}
