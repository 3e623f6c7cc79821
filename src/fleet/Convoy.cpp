/*
 * Keeps one convoy's record in step with its member ships, which hang on firstShip through each
 * ship's next index in g_FleetManager. RecalcSpeed copies the leader's state and towns into the
 * record and then writes them back to the members, so both agree once it has run with a usable
 * leader; UpdateMembers picks a successor when the old leader can no longer serve. The mission
 * checks look the convoy's event up afresh through eventId, and Save and Load fix the byte layout
 * across format versions.
 */
#include "fleet/Convoy.h"

#include <cstring>

#include "commands/ByteStream.h"
#include "events/EventQueue.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "world/World.h"

namespace {
// Parameter offsets of the League's action events (boycott, blockade, war fleet).
constexpr size_t kActionTown = 20;
constexpr size_t kActionPhase = 21;
constexpr size_t kActionTarget = 22;
constexpr uint8_t kPhaseGathering = 2;
// Eight times the strength of the lightest weapon: what a war fleet asks of a ship.
constexpr int32_t kWarFleetStrength = 72;

// Null also when the slot holds an event of another type, so its parameters are not read with the
// wrong layout.
const ScheduledEvent* LiveEvent(uint16_t slot, uint16_t type) {
    const ScheduledEvent* e = g_EventQueue.GetEvent(slot);
    return e && e->type == type ? e : nullptr;
}

bool IsMissionEventType(uint16_t type) {
    return type == EREIGNIS_BOYKOTT || type == EREIGNIS_BLOCKADE || type == EREIGNIS_KRIEGSFLOTTE;
}

// Owner numbers from merchantCount upwards belong to no merchant; UpdateMembers handles them as
// pirates.
bool IsMerchant(uint32_t owner) {
    return owner < g_World.merchantCount;
}

bool ChainContains(uint16_t first, uint16_t ship) {
    const CFleetManager& fm = g_FleetManager;
    uint32_t guard = 0;
    for (uint16_t s = first; s < fm.shipCapacity && guard++ <= fm.shipCapacity; s = fm.ships[s].next)
        if (s == ship) return true;
    return false;
}
} // namespace

// The second test sees the result of the first, so their order matters: state 10 from version 111
// becomes 11 and then 12, while from version 112 it stays 10. The upper bound leaves 255 and
// 0xFFFF alone, which mark convoy records not in use.
uint16_t RenumberOldState(uint16_t state, uint32_t version) {
    if (version < 112 && state > 9 && state < 255) ++state;
    if (version < 113 && state > 10 && state < 255) ++state;
    return state;
}

void CConvoy::Init(uint16_t ship, uint16_t kindBits) {
    firstShip = ship;
    leader = ship;
    kind = kindBits;
    // RecalcSpeed needs the chain, leader and kind set above: it copies owner, towns and state
    // from the leader and may clear CONVOY_KIND_PRIVATE.
    RecalcSpeed();
    expeditionStake = 0;
    std::memset(expeditionData, 0xFF, sizeof expeditionData);
    std::memset(expeditionState, 0xFF, sizeof expeditionState);
    expeditionIndex = 0xFFFF;
    // A caller that binds the convoy to an event must set eventId after Init, or it is lost here.
    eventId = 0xFFFF;
    changeMarks |= 0x4401;
}

// The order and width of these writes are the file format, 58 bytes in all. The struct takes 60
// because of padding at its end, so it cannot be written as one block.
void CConvoy::Save(ByteWriter& out) const {
    out.Put(owner);
    out.Put(shipTypes);
    out.Put(eventId);
    out.Put(capacity);
    out.Put(next);
    out.Put(firstShip);
    out.Put(slowestSpeed);
    out.Put(leader);
    out.Put(state);
    out.Put(kind);
    out.Put(stateCounter);
    out.Put(changeMarks);
    out.Put(town);
    out.Put(fromTown);
    out.Put(toTown);
    out.Put(expeditionStake);
    out.PutBytes(expeditionData, sizeof expeditionData);
    out.PutBytes(expeditionState, sizeof expeditionState);
    out.Put(expeditionIndex);
}

bool CConvoy::Load(ByteReader& in, uint32_t version) {
    // Reading into a local copy keeps the record whole when the input ends early.
    CConvoy c;
    in.Get(c.owner);
    in.Get(c.shipTypes);
    in.Get(c.eventId);
    in.Get(c.capacity);
    in.Get(c.next);
    in.Get(c.firstShip);
    in.Get(c.slowestSpeed);
    in.Get(c.leader);
    c.state = RenumberOldState(in.Read<uint16_t>(), version);
    in.Get(c.kind);
    in.Get(c.stateCounter);
    in.Get(c.changeMarks);
    in.Get(c.town);
    in.Get(c.fromTown);
    in.Get(c.toTown);
    if (version < 115) {
        // The old layout kept the event behind the towns and had no expedition plan.
        in.Get(c.eventId);
        // The fields up to toTown take 32 bytes in both layouts; 2 for the event, these 6 and 4
        // for the stake make up the 44 of CONVOY_SAVE_SIZE_OLD.
        in.Skip(6);
        in.Get(c.expeditionStake);
        std::memset(c.expeditionData, 0xFF, sizeof c.expeditionData);
        std::memset(c.expeditionState, 0xFF, sizeof c.expeditionState);
        c.expeditionIndex = 0xFFFF;
    } else {
        in.Get(c.expeditionStake);
        in.GetBytes(c.expeditionData, sizeof c.expeditionData);
        in.GetBytes(c.expeditionState, sizeof c.expeditionState);
        in.Get(c.expeditionIndex);
    }
    if (!in.Ok()) return false;
    *this = c;
    return true;
}

uint32_t CConvoy::CountShips() const {
    uint32_t n = 0;
    // The walk is bounded by the ship count, so a damaged chain cannot loop for ever.
    for (uint16_t s = firstShip; s < g_FleetManager.shipCapacity && n <= g_FleetManager.shipCapacity;
         s = g_FleetManager.ships[s].next)
        ++n;
    // A chain that runs in a circle gives shipCapacity + 1, one more than an intact chain can
    // hold.
    return n;
}

bool CConvoy::IsEventTarget(uint16_t value) const {
    const ScheduledEvent* e = LiveEvent(eventId, EREIGNIS_KRIEGSFLOTTE);
    return e && e->U16(kActionTarget) == value;
}

bool CConvoy::IsActiveWarFleet(uint16_t value) const {
    const ScheduledEvent* e = LiveEvent(eventId, EREIGNIS_KRIEGSFLOTTE);
    return e && e->U16(kActionTarget) == value && e->U8(kActionPhase) >= WAR_FLEET_STATE_WITH_LIST;
}

// The ship has to lie in the town the event names; the convoy's own town only has to be a valid
// one.
bool CConvoy::MayJoinMission(uint16_t ship) const {
    const CFleetManager& fm = g_FleetManager;
    if (ship >= fm.shipCapacity || town >= g_World.GetTownCount()) return false;
    if (state != SHIP_HARBOUR_OUT_MISSION && state != SHIP_MISSION_TIMED) return false;
    const ScheduledEvent* e = g_EventQueue.GetEvent(eventId);
    if (!e || !IsMissionEventType(e->type)) return false;
    const CShip& s = fm.ships[ship];
    if (e->U8(kActionPhase) != kPhaseGathering || e->U8(kActionTown) != s.currentTown) return false;
    if (s.state != SHIP_IDLE && s.state != SHIP_WAITING) return false;
    // Weapons matter for a war fleet alone: strength 71 is refused there and 72 accepted, while a
    // boycott or blockade takes either.
    return e->type != EREIGNIS_KRIEGSFLOTTE || s.weaponStrength >= kWarFleetStrength;
}

// The first pass gathers types, the slowest speed and the leader's state; the second, run only
// with a usable leader, sums the capacity and imposes the convoy's state and towns on the members.
void CConvoy::RecalcSpeed() {
    shipTypes = 0;
    capacity = 0;
    slowestSpeed = 0xFFFFFFFFu;
    CFleetManager& fm = g_FleetManager;
    const uint16_t count = fm.shipCapacity;
    if (firstShip >= count) {
        leader = 0xFFFF;
        return;
    }
    bool found = false;
    // Pointing at the link instead of the ship lets the walk cut a member out, even the first one.
    uint16_t* link = &firstShip;
    uint32_t guard = 0;
    while (*link < count && guard++ <= count) {
        CShip& s = fm.ships[*link];
        shipTypes |= s.type;
        const uint32_t speed = s.Speed();
        if (speed < slowestSpeed) slowestSpeed = speed;
        if (*link == leader) {
            changeMarks |= 0x20;
            const uint16_t st = s.state;
            if (st <= 6 || st == 15 || st == 18 || st == 19 || st == 20 || st == 9 || st == 10 || st == 22) {
                state = st;
                found = true;
            } else if (st == 16) {
                state = 15;
                s.state = 15;
                s.changeMarks |= 0x20;
                found = true;
            } else if (st == 7 || st == 8 || st == 12 || st == 13 || st == 14) {
                // The ship cannot lend the convoy its state: found stays false, and the walk goes
                // on without a leader but still gathers types and speeds.
                state = 0;
                leader = 0xFFFF;
            } else if (st == 17) {
                state = 15;
                leader = 0xFFFF;
            } else if (st == 21) {
                *link = s.next;
                // The link already names the following ship, so stepping on here would skip one.
                continue;
            } else {
                *link = 0xFFFF; // 11 and above 22: the chain ends here
                break;
            }
            if (found) {
                owner = s.owner;
                town = s.currentTown;
                fromTown = s.lastTown;
                toTown = s.destinationTown;
                stateCounter = s.stateCounter;
            }
        }
        link = &s.next;
    }
    // With nothing to mirror, capacity stays 0, and owner and towns keep their previous values.
    if (!found) {
        leader = 0xFFFF;
        return;
    }
    guard = 0;
    for (uint16_t i = firstShip; i < count && guard++ <= count; i = fm.ships[i].next) {
        CShip& s = fm.ships[i];
        if (s.owner == owner)
            capacity += s.capacity;
        else
            kind &= static_cast<uint16_t>(~CONVOY_KIND_PRIVATE);
        if (s.currentTown != town) {
            s.currentTown = static_cast<uint8_t>(town);
            s.changeMarks |= 0x8;
        }
        // In state 1 the convoy takes the longest counter: with 256 on the leader and 512 on
        // another member it becomes 512, and the members keep their own. In other states the
        // members take over the convoy's counter.
        if (state == 1) {
            if (s.stateCounter > stateCounter) stateCounter = s.stateCounter;
        } else {
            s.stateCounter = stateCounter;
        }
        s.lastTown = fromTown;
        s.destinationTown = toTown;
        s.state = state;
    }
}

// A leader that is afloat, crewed and still in the chain is kept. Otherwise merchants and pirates
// follow different rules below, and false means that the convoy has no ship or its leader has no
// captain.
bool CConvoy::UpdateMembers() {
    CFleetManager& fm = g_FleetManager;
    const uint16_t count = fm.shipCapacity;
    if (firstShip >= count) {
        leader = 0xFFFF;
        return false;
    }
    const uint16_t old = leader;
    const bool oldValid = old < count;
    if (oldValid) {
        const CShip& l = fm.ships[old];
        if (l.condition > 0 && l.crew > 0 && ChainContains(firstShip, old)) return true;
    }
    // A leader at sea stood in the x-ordered list; its successor takes its place there.
    bool wasListed = false;
    uint16_t listNeighbour = SHIP_NONE;
    if (oldValid) {
        const CShip& l = fm.ships[old];
        if (l.state == SHIP_AT_SEA || l.state == SHIP_AT_SEA_B || l.state == SHIP_PIRATE) {
            wasListed = l.xPrev < count || l.xNext < count;
            // Read before the links are cleared, since InsertShipByX is given this neighbour
            // later.
            listNeighbour = l.xPrev < count ? l.xPrev : l.xNext;
            fm.ClearShipLinks(old);
        }
    }
    auto placeInList = [&](uint16_t ship) {
        if (wasListed && ship != old) fm.InsertShipByX(ship, listNeighbour);
    };
    uint32_t guard = 0;
    // Past the step limit this yields SHIP_NONE, which ends the loops below even in a circular
    // chain.
    auto next = [&](uint16_t s) { return ++guard <= count ? fm.ships[s].next : SHIP_NONE; };

    if (!IsMerchant(owner)) {
        // Pirates: whoever still floats takes command, with a captain if need be.
        uint16_t floating = SHIP_NONE;
        // The first ship afloat with a captain wins; without one, the first ship afloat is taken
        // and given a new captain.
        for (uint16_t s = firstShip; s < count; s = next(s)) {
            const CShip& sh = fm.ships[s];
            if (sh.condition <= 0) continue;
            if (fm.GetPerson(sh.captain)) {
                floating = s;
                break;
            }
            if (floating == SHIP_NONE) floating = s;
        }
        if (floating == SHIP_NONE) {
            leader = 0xFFFF;
            return false;
        }
        if (!fm.GetPerson(fm.ships[floating].captain)) fm.ships[floating].captain = fm.CreatePirate(1);
        leader = floating;
        kind &= static_cast<uint16_t>(~CONVOY_KIND_UNESCORTED);
        placeInList(floating);
        return true;
    }

    for (uint16_t s = firstShip; s < count; s = next(s)) {
        CShip& sh = fm.ships[s];
        if (s == old || sh.owner != owner || !sh.CanLeadConvoy()) continue;
        leader = s;
        if (oldValid) {
            CShip& o = fm.ships[old];
            // The new leader follows the old leader's trade route instead of its own.
            if (g_RouteStore.GetStop(sh.routeStop) && sh.routeStop != o.routeStop)
                g_RouteStore.FreeRoute(sh.routeStop, false);
            sh.routeStop = o.routeStop;
            // The route moves over instead of being shared, so that freeing it through one ship
            // cannot pull it from under the other.
            o.routeStop = SHIP_NONE;
            sh.state = static_cast<uint16_t>(sh.state | (o.state & 1));
        }
        placeInList(s);
        return true;
    }

    kind |= CONVOY_KIND_UNESCORTED;
    uint16_t ownShip = SHIP_NONE;
    // The search above may have used up the steps; without the reset this walk could end too
    // early.
    guard = 0;
    for (uint16_t s = firstShip; s < count; s = next(s)) {
        const CShip& sh = fm.ships[s];
        if (sh.owner != owner) continue;
        if (fm.GetPerson(sh.captain)) {
            leader = s;
            placeInList(s);
            return true;
        }
        if (ownShip == SHIP_NONE) ownShip = s;
    }
    if (ownShip != SHIP_NONE) {
        leader = ownShip;
        placeInList(ownShip);
        return false;
    }
    leader = firstShip;
    // No ship of the old owner is left in the chain, so the convoy passes to the owner of its
    // first ship.
    owner = fm.ships[firstShip].owner;
    changeMarks |= 0x400;
    return false;
}

// Relies on slowestSpeed as RecalcSpeed left it; the shift rounds down, so 7 gives 3.
void CConvoy::SetHarbourSpeed() {
    CFleetManager& fm = g_FleetManager;
    uint32_t guard = 0;
    for (uint16_t s = firstShip; s < fm.shipCapacity && guard++ <= fm.shipCapacity; s = fm.ships[s].next)
        fm.ships[s].currentSpeed = static_cast<int32_t>(slowestSpeed >> 1);
}
