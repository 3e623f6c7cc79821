// Convoys taken from the free list and given back, ships put into convoys and taken out,
// one-ship convoys, the League's mission fleets and the escort fees paid when a convoy breaks
// up at its destination. Every walk is bounded by the array sizes, so a damaged chain can
// neither loop nor lose a ship twice.
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/SessionLink.h"
#include "fleet/FleetManager.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {
constexpr uint32_t kTownSmallShipsOnly = 0x1;
constexpr uint32_t kTownOfTheLeague = 0x40;
// Marks a record that was used and given back, while kConvoyNeverUsed marks one that has been free
// since the array grew.
constexpr uint16_t kConvoyFree = 255;
constexpr uint16_t kConvoyNeverUsed = 0xFFFF;
// A ship leaves the harbour in this many ticks.
constexpr uint16_t kHarbourTicks = 64;
// Nine days: how long a timed mission fleet gathers.
constexpr uint16_t kTimedGathering = 2304;
// Parameter offset of the eight merchants a League action calls on.
constexpr size_t kCalledMerchants = 8;

// Town fields can hold values that name no town, so they are tested with this before GetTown is
// used on them.
bool IsTown(uint32_t town) {
    return town < g_World.GetTownCount();
}

CMerchant* Merchant(uint32_t index) {
    return g_World.GetMerchant(index);
}

bool IsHuman(const CMerchant* m) {
    return m && m->aiKind == 0;
}

// Rounds the square root down, settling one binary digit per step from the top. For 10, the bit 4
// fits and leaves 6 with r = 4; then 4 + 1 fits into 6, and r ends as 2 + 1 = 3.
uint32_t IntSqrt(uint32_t v) {
    uint32_t r = 0;
    for (uint32_t bit = 1u << 30; bit; bit >>= 2) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
    }
    return r;
}

// The fee one escorted merchant pays: w is the summed cargo value of his ships, r the
// distance factor of the voyage.
uint32_t EscortFee(uint32_t w, uint32_t r) {
    // Adding 99 rounds up to the next multiple of 10: w = 2500 and r = 63 give 50 * 63 = 3150,
    // then 3249 / 100 = 32 and a fee of 320.
    return (IntSqrt(w) * r + 99) / 100 * 10;
}

// One byte carries both name and gender: name 5 is sent as 5 for a man and as 133, with the top
// bit set, for a woman.
uint8_t LetterFirstName(const CMerchant& m) {
    return static_cast<uint8_t>(m.male ? m.firstName & 0x7F : m.firstName | 0x80);
}
} // namespace

// Makes sure that freeConvoyHead names a usable record. Growing moves the whole array, so pointers
// and references to convoys taken before the call are no longer valid after it.
bool CFleetManager::GrowConvoys() {
    if (freeConvoyHead < convoyCapacity) return true;
    // The limit keeps the capacity at or below 0xFFFE, so that 0xFFFF can never be the index of a
    // convoy.
    if (convoyCapacity > 0xFFFE - CONVOY_GROWTH) return false; // the index space is full
    const uint16_t newCapacity = static_cast<uint16_t>(convoyCapacity + CONVOY_GROWTH);
    std::unique_ptr<CConvoy[]> grown(new CConvoy[newCapacity]());
    if (convoyCapacity)
        std::memcpy(static_cast<void*>(grown.get()), convoys.get(), sizeof(CConvoy) * convoyCapacity);
    // The new records are chained in order, and the last one points at newCapacity, which is out
    // of range and so ends the free list. Growing from 32 to 64 links 32 to 63, with 64 as the end
    // mark.
    for (uint16_t i = convoyCapacity; i < newCapacity; ++i) {
        grown[i].next = static_cast<uint16_t>(i + 1);
        grown[i].firstShip = grown[i].leader = SHIP_NONE;
        grown[i].state = kConvoyNeverUsed;
    }
    freeConvoyHead = convoyCapacity;
    convoyCapacity = newCapacity;
    convoys = std::move(grown);
    return true;
}

// The ship must already be off its former list with its next link ended, because Init walks that
// link and would count the ships behind it as members. The caller chooses through head which list
// the convoy joins.
CConvoy* CFleetManager::CreateConvoy(uint16_t& head, uint16_t ship) {
    if (ship >= shipCapacity || !GrowConvoys()) return nullptr;
    const uint16_t index = freeConvoyHead;
    // Taken after GrowConvoys, which may have moved the array.
    CConvoy& c = convoys[index];
    freeConvoyHead = c.next;
    c.next = head;
    head = index;
    CShip& s = ships[ship];
    c.firstShip = ship;
    c.owner = s.owner;
    c.shipTypes = s.type;
    c.town = s.currentTown;
    c.fromTown = s.lastTown;
    c.toTown = s.destinationTown;
    c.capacity = s.capacity;
    c.changeMarks |= 0x400;
    s.convoy = index;
    c.Init(ship, CONVOY_KIND_PRIVATE);
    // Set after Init, which can overwrite both values through RecalcSpeed. The counter is one day
    // of 256 ticks.
    c.stateCounter = 256;
    c.state = s.state;
    return &c;
}

void CFleetManager::LaunchShip(uint16_t ship, bool stay, uint16_t waitDays, uint8_t town) {
    if (ship >= shipCapacity) return;
    CShip& s = ships[ship];
    if (!s.CanLeadConvoy() || (s.state != SHIP_IDLE && s.state != SHIP_WAITING) || !IsTown(s.currentTown) ||
        s.convoy < convoyCapacity)
        return;
    // The record is secured before the ship leaves the port list, so a failure leaves the ship
    // where it was.
    if (!GrowConvoys() || !RemoveFromList(portShipsHead, ship)) return;
    // Cut from the port list's chain, or the ships behind it would become members.
    s.next = SHIP_NONE;
    if (stay) {
        s.stateCounter = 0;
        s.destinationTown = s.currentTown;
    } else {
        s.destinationTown = town;
        // More days than the counter holds wait as long as it can.
        const uint32_t ticks = static_cast<uint32_t>(waitDays) * 256u;
        // 255 days make 65280 ticks and still fit; 256 days would make 65536 and are held at
        // 65535.
        s.stateCounter = static_cast<uint16_t>(ticks > 0xFFFF ? 0xFFFF : ticks);
    }
    s.changeMarks |= SHIPCHG_STATE;
    s.lastTown = s.currentTown;
    // State, counter and towns are set on the ship before Init, which copies them from there into
    // the convoy.
    s.state = SHIP_WAITING;
    const uint16_t index = freeConvoyHead;
    CConvoy& c = convoys[index];
    freeConvoyHead = c.next;
    c.next = activeConvoysHead;
    activeConvoysHead = index;
    s.convoy = index;
    // A destination equal to the present town counts as staying. A convoy that really travels gets
    // kind 0, which lets ships of other merchants join.
    const bool staysHere = stay || town == s.currentTown;
    c.Init(ship, staysHere ? CONVOY_KIND_STAY | CONVOY_KIND_PRIVATE : 0);
}

void CFleetManager::AddShipToConvoyOf(uint16_t member, uint16_t joiner) {
    if (member >= shipCapacity || joiner >= shipCapacity) return;
    const uint16_t ci = ships[member].convoy;
    CConvoy* c = GetConvoy(ci);
    if (!c) return;
    CShip& j = ships[joiner];
    if (c->kind & CONVOY_KIND_PRIVATE) {
        // The owner's ships enter a private convoy without a check of crew or hull. An open convoy
        // asks for the minimum crew and a fifth of the full condition: of 1000, 200 is enough and
        // 199 is not.
        if (j.owner != c->owner) return;
    } else if (j.crew < g_ShipMinCrew[j.type & 3] || j.condition * 5 < j.maxCondition) {
        return;
    }
    if (j.convoy < convoyCapacity || (c->kind & CONVOY_KIND_UNESCORTED)) return;
    // Types 2 and 3 are the large ships; the test of bit 2 further down picks out the same two for
    // a destination that takes small ships only.
    if ((c->kind & CONVOY_KIND_SMALL_ONLY) && j.type >= 2) return;
    if (j.currentTown != c->town) return;
    if ((j.type & 2) && IsTown(c->toTown) && (g_World.GetTown(c->toTown)->flags & kTownSmallShipsOnly))
        return;
    // A waiting ship must be ready no later than the convoy, so that joining does not cut its wait
    // short.
    if (!(j.state == SHIP_IDLE || (j.state == SHIP_WAITING && j.stateCounter <= c->stateCounter))) return;
    if (c->state == SHIP_HARBOUR_OUT_MISSION && !c->MayJoinMission(joiner)) return;
    // The last condition and the first change in one: each return up to here leaves ship and
    // convoy as they were.
    if (!RemoveFromList(portShipsHead, joiner)) return;

    // The joiner goes to the front of the chain, which does not alter who leads; the leader is
    // kept in its own field.
    j.next = c->firstShip;
    c->firstShip = joiner;
    j.changeMarks |= SHIPCHG_STATE | SHIPCHG_CONVOY;
    j.convoy = ci;
    // Members follow the leader, so the joiner gives up its own route.
    j.routeFlags &= static_cast<uint8_t>(~3u);
    j.ClearRoute(joiner);
    ViewNotify().ShipRouteDropped(joiner);
    ClearShipLinks(joiner);
    // Runs once the joiner is in the chain, so that its speed and capacity count and it takes over
    // the convoy's state and towns.
    c->RecalcSpeed();
    c->changeMarks = 0xFFFFFFFFu;
    if (c->state == SHIP_HARBOUR_OUT_MISSION || c->state == SHIP_MISSION_TIMED) {
        // RecalcSpeed may just have given the ship the convoy's counter; members of a mission
        // fleet stand at 0.
        j.stateCounter = 0;
        if (CMerchant* m = Merchant(j.owner)) m->GainReputationInHanseTowns();
        ScheduledEvent* e = g_EventQueue.GetEvent(c->eventId);
        if (e &&
            (e->type == EREIGNIS_BOYKOTT || e->type == EREIGNIS_BLOCKADE || e->type == EREIGNIS_KRIEGSFLOTTE))
            for (size_t i = 0; i < 8; ++i)
                if (e->U8(kCalledMerchants + i) == j.owner) {
                    // One ship strikes out one entry of its owner, who has then answered the call.
                    // The event type is tested first because the list sits at this offset in those
                    // three events.
                    e->SetU8(kCalledMerchants + i, 255);
                    break;
                }
    }
}

// Takes the ship out and files it where the convoy's state puts it: in port, on its way through
// the harbour or at sea. A leader that drops out at sea or in the harbour passage takes the whole
// convoy apart.
void CFleetManager::RemoveShipFromConvoy(uint16_t ship) {
    if (ship >= shipCapacity) return;
    CShip& s = ships[ship];
    const uint16_t ci = s.convoy;
    CConvoy* c = GetConvoy(ci);
    if (!c) return;
    const uint16_t cs = c->state;
    // In other states the ship stays a member, so callers have to check whether it really left.
    if (!(cs <= 5 || cs == SHIP_AT_SEA || cs == SHIP_PIRATE)) return;
    if (!RemoveFromList(c->firstShip, ship)) return; // not a member after all: nothing to undo
    s.changeMarks |= 0x1068;
    s.convoy = SHIP_NONE;
    if (!GetPerson(s.captain)) s.privateer = 0;

    const uint8_t t = static_cast<uint8_t>(c->town);
    const bool isLeader = ship == c->leader;
    // Puts the ship at the head of the port list, with all three of its towns set to the convoy's
    // town.
    auto toPort = [&](uint16_t st, uint16_t counter) {
        s.state = st;
        s.stateCounter = counter;
        s.lastTown = s.currentTown = s.destinationTown = t;
        s.next = portShipsHead;
        portShipsHead = ship;
    };
    bool breakUp = false;
    switch (cs) {
    case SHIP_IDLE:
    case SHIP_WAITING:
    case SHIP_TO_SHIPYARD:
        toPort(cs, 0);
        break;
    case SHIP_LEAVING:
    case SHIP_ENTERING:
        if (isLeader) {
            // The leader sails on alone; it stays in the port list like any ship in harbour.
            s.state = cs;
            s.lastTown = s.currentTown = t;
            s.destinationTown = c->toTown;
            s.next = portShipsHead;
            portShipsHead = ship;
            // The leader was the convoy's only ship with a course of its own, so the others are
            // released one by one at the end.
            breakUp = true;
        } else {
            // A member that turns back while leaving gets the rest of the 64 ticks: a counter of
            // 40 becomes 24, and 64 or more becomes 0. While entering, it simply keeps the
            // convoy's counter.
            uint16_t back = c->stateCounter;
            if (cs != SHIP_ENTERING)
                back = c->stateCounter >= kHarbourTicks ? 0 : kHarbourTicks - c->stateCounter;
            toPort(SHIP_ENTERING, back);
        }
        break;
    case SHIP_ANCHORING:
        toPort(SHIP_IDLE, 0);
        break;
    case SHIP_AT_SEA:
        if (isLeader) {
            breakUp = true;
        } else {
            // At sea the leader alone stands in the x-ordered list for the convoy, so a member has
            // to be entered there when it starts to sail by itself. It begins at rest, while a
            // leader keeps its motion.
            InsertShipByX(ship, c->leader);
            s.velocity[0] = s.velocity[1] = 0;
            s.currentSpeed = 0;
        }
        s.next = seaShipsHead;
        seaShipsHead = ship;
        s.state = SHIP_AT_SEA;
        s.currentTown = TOWN_NONE;
        break;
    default: // pirates at sea
        // The ship is already out of the chain, so if it was the leader, it fails the test there
        // and another one is chosen.
        c->UpdateMembers();
        break;
    }
    c->changeMarks |= 0x4000;
    if (!breakUp) return;
    uint32_t guard = 0;
    while (c->firstShip < shipCapacity && guard++ <= shipCapacity) {
        const uint16_t first = c->firstShip;
        // c->leader still names the ship that has gone, so these calls meet no leader and do not
        // start a break-up of their own. At sea it also serves as the neighbour beside which they
        // are entered.
        RemoveShipFromConvoy(first);
        if (c->firstShip == first) break; // a damaged member refused to leave
    }
}

// Releases the members, settles escort fees and reputation, and gives the record back. A private
// convoy, or one whose owner is no merchant, skips the settlement.
void CFleetManager::DissolveConvoy(uint16_t ci) {
    CConvoy* c = GetConvoy(ci);
    if (!c) return;
    // The ship side menu learns of removed convoys when the side menus come.
    if (c->state == SHIP_PARKED) {
        CTown* town = IsTown(c->town) ? g_World.GetTown(c->town) : nullptr;
        if (!town) return;
        uint16_t* link = &town->parkedConvoys;
        uint32_t guard = 0;
        while (*link < convoyCapacity && *link != ci && guard++ <= convoyCapacity)
            link = &convoys[*link].next;
        // A parked convoy missing from its town's chain is left untouched.
        if (*link != ci) return;
        *link = c->next;
        // Back on the active list and idle, the convoy can be taken apart like any other, and its
        // ships land in port.
        c->next = activeConvoysHead;
        activeConvoysHead = ci;
        c->state = SHIP_IDLE;
        c->stateCounter = 0;
        guard = 0;
        for (uint16_t s = c->firstShip; s < shipCapacity && guard++ <= shipCapacity; s = ships[s].next) {
            ships[s].changeMarks |= SHIPCHG_STATE;
            ships[s].state = SHIP_IDLE;
            ships[s].stateCounter = 0;
        }
    }

    // Removes members in chain order; `pick` sees each member that is still in the chain and
    // says whether to handle it. A member that refuses to leave stays for FreeConvoy.
    std::vector<uint8_t> stuck(shipCapacity, 0);
    // Starts again from the head each time, since a removal rewrites the chain and a leaving
    // leader can take the others with it. Members marked as stuck are passed over, or the loops
    // below would not end.
    auto firstMember = [&]() {
        uint32_t guard = 0;
        for (uint16_t s = c->firstShip; s < shipCapacity && guard++ <= shipCapacity; s = ships[s].next)
            if (!stuck[s]) return s;
        return SHIP_NONE;
    };
    auto removeMember = [&](uint16_t s) {
        RemoveShipFromConvoy(s);
        // Membership is read back from the ship, because RemoveShipFromConvoy reports no result.
        if (ships[s].convoy == ci) stuck[s] = 1;
    };

    CMerchant* owner = Merchant(c->owner);
    if (!owner || (c->kind & CONVOY_KIND_PRIVATE)) {
        for (uint16_t s = firstMember(); s != SHIP_NONE; s = firstMember())
            removeMember(s);
        FreeConvoy(ci);
        return;
    }

    // Kept for the letters, which are written after the members have left.
    const uint16_t leaderName = c->leader < shipCapacity ? ships[c->leader].nameIndex : 0xFFFF;
    const uint8_t town = static_cast<uint8_t>(c->town);
    // Fees fall due only at the destination and only after a real voyage; a convoy that breaks up
    // in the town it came from takes the other branch.
    if (IsTown(c->town) && c->toTown == c->town && c->fromTown != c->toTown) {
        const uint32_t from = IsTown(c->fromTown) ? c->fromTown : 0;
        // A distance of 200 gives 20 * 200 = 4000 and a factor of 63. If the origin is no valid
        // town, the distance is measured from town 0.
        const uint32_t r = IntSqrt(20u * g_World.GetTownDistance(from, c->town));
        uint32_t sum = 0;
        uint32_t escorted = 0;
        for (uint16_t s = firstMember(); s != SHIP_NONE; s = firstMember()) {
            const uint8_t p = ships[s].owner;
            CMerchant* payer = Merchant(p);
            // The owner's own ships pay nothing, and neither do ships without a merchant behind
            // them.
            if (p == c->owner || !payer) {
                removeMember(s);
                continue;
            }
            // All of p's ships are settled in one account.
            auto nextOfPayer = [&]() {
                uint32_t guard = 0;
                for (uint16_t x = c->firstShip; x < shipCapacity && guard++ <= shipCapacity;
                     x = ships[x].next)
                    if (!stuck[x] && ships[x].owner == p) return x;
                return SHIP_NONE;
            };
            uint32_t w = 0;
            for (uint16_t m = s; m != SHIP_NONE; m = nextOfPayer()) {
                const int32_t value = ships[m].cargoValue;
                // Each ship counts for at least 100, so an empty one is not escorted free. Cargoes
                // worth 60 and 2400 add up to 100 + 2400 = 2500, which at factor 63 costs 320.
                w += value >= 100 ? static_cast<uint32_t>(value) : 100u;
                ++escorted;
                removeMember(m);
            }
            if (w == 0) continue;
            const uint32_t fee = EscortFee(w, r);
            // The fee is taken in full without a look at the payer's cash, and the same amount
            // goes into the sum for the owner.
            payer->cash -= static_cast<int32_t>(fee);
            payer->totalMiscExpenses += static_cast<int32_t>(fee);
            sum += fee;
            if (IsHuman(payer)) {
                PlayerMessage letter;
                letter.type = BRIEFSINN_KONVOI_BEZAHLT;
                letter.subject = town;
                letter.SetU16(8, static_cast<uint16_t>(fee));
                letter.SetU16(10, leaderName);
                letter.SetU8(12, owner->male ? 1 : 0);
                letter.SetU8(13, IsTown(owner->homeTown) ? owner->careerStage[owner->homeTown] : 0);
                letter.SetU8(14, owner->familyName);
                letter.SetU8(15, LetterFirstName(*owner));
                g_MessageQueue.Post(p, letter);
            }
        }
        // Reputation depends on the number of foreign ships brought in, not on the number of
        // merchants or the fees.
        owner->ChangeReputationEverywhere(escorted, true);
        owner->cash += static_cast<int32_t>(sum);
        owner->totalPaymentsReceived += static_cast<int32_t>(sum);
        if (IsHuman(owner)) {
            PlayerMessage letter;
            letter.type = BRIEFSINN_KONVOI_PRAEMIE;
            letter.subject = town;
            letter.SetU16(8, static_cast<uint16_t>(sum));
            letter.SetU16(14, leaderName);
            g_MessageQueue.Post(c->owner, letter);
        }
    } else {
        // Broken up before the destination: no money changes hands, but the foreign ships are
        // counted for the owner's reputation, with false in place of true.
        uint32_t others = 0;
        for (uint16_t s = firstMember(); s != SHIP_NONE; s = firstMember()) {
            if (ships[s].owner != c->owner) ++others;
            removeMember(s);
        }
        owner->ChangeReputationEverywhere(others, false);
    }
    FreeConvoy(ci);
}

namespace {
// Unlinks a convoy from a list chained through the convoys' `next`; true when it was there.
bool RemoveConvoyFromList(uint16_t& head, uint16_t ci) {
    CFleetManager& fm = g_FleetManager;
    uint16_t* link = &head;
    uint32_t guard = 0;
    while (*link < fm.convoyCapacity && guard++ <= fm.convoyCapacity) {
        if (*link == ci) {
            *link = fm.convoys[ci].next;
            return true;
        }
        link = &fm.convoys[*link].next;
    }
    return false;
}
} // namespace

// Ships still in the chain are deleted along with the convoy; those that are to survive must be
// taken out first, as DissolveConvoy does.
void CFleetManager::FreeConvoy(uint16_t ci) {
    CConvoy* c = GetConvoy(ci);
    if (!c) return;
    // Collected first: deleting a member recomputes the convoy, which may cut the chain.
    std::vector<uint16_t> members;
    uint32_t guard = 0;
    for (uint16_t s = c->firstShip; s < shipCapacity && guard++ <= shipCapacity; s = ships[s].next)
        members.push_back(s);
    for (uint16_t s : members) {
        if (ships[s].convoy != ci) ships[s].convoy = ci; // so that the deletion unlinks it here
        DeleteShip(s);
    }
    c->firstShip = SHIP_NONE;
    c->leader = SHIP_NONE;
    // Has to come before next is reused for the free list, or a walk over the active convoys would
    // run on into free records.
    bool listed = RemoveConvoyFromList(activeConvoysHead, ci);
    // A parked convoy freed directly must not stay in its town's chain.
    if (!listed && IsTown(c->town)) RemoveConvoyFromList(g_World.GetTown(c->town)->parkedConvoys, ci);
    // A record already on the free list is not pushed again; a second entry would close the list
    // into a circle and hand the record out twice.
    guard = 0;
    bool isFree = false;
    for (uint16_t f = freeConvoyHead; f < convoyCapacity && guard++ <= convoyCapacity; f = convoys[f].next)
        if (f == ci) {
            isFree = true;
            break;
        }
    if (!isFree) {
        c->next = freeConvoyHead;
        freeConvoyHead = ci;
    }
    c->state = kConvoyFree;
}

// Takes the convoy off the active list but keeps its record and members, so the caller has to
// remember the index. ActivateConvoy or ReactivateConvoy brings it back. False means that it was
// not active.
bool CFleetManager::UnlinkConvoy(uint16_t ci) {
    CConvoy* c = GetConvoy(ci);
    if (!c || !RemoveConvoyFromList(activeConvoysHead, ci)) return false;
    c->next = 0xFFFF;
    if (c->leader < shipCapacity) {
        ClearShipLinks(c->leader);
        ViewNotify().ShipRouteDropped(c->leader);
    }
    return true;
}

void CFleetManager::ActivateConvoy(uint16_t ci, uint16_t state) {
    CConvoy* c = GetConvoy(ci);
    if (!c) return;
    // The convoy must not be on a list at this point: its next is overwritten, and one that is
    // already the head would point to itself.
    c->next = activeConvoysHead;
    activeConvoysHead = ci;
    c->state = state;
    c->stateCounter = 0;
    uint32_t guard = 0;
    for (uint16_t s = c->firstShip; s < shipCapacity && guard++ <= shipCapacity; s = ships[s].next) {
        ships[s].changeMarks |= SHIPCHG_STATE;
        ships[s].state = state;
        ships[s].stateCounter = 0;
    }
}

// The counterpart of UnlinkConvoy: state and counters stay as they are, and the leader, whose
// links were cleared there, goes back into the x-ordered list.
void CFleetManager::ReactivateConvoy(uint16_t ci) {
    CConvoy* c = GetConvoy(ci);
    if (!c) return;
    c->next = activeConvoysHead;
    activeConvoysHead = ci;
    if (c->leader >= shipCapacity) c->UpdateMembers();
    InsertShipByX(c->leader, SHIP_NONE);
}

void CFleetManager::SetConvoyMotion(uint32_t arrivalTick, int32_t speed, uint16_t ci, uint8_t heading) {
    const CConvoy* c = GetConvoy(ci);
    if (!c) return;
    uint32_t guard = 0;
    for (uint16_t s = c->firstShip; s < shipCapacity && guard++ <= shipCapacity; s = ships[s].next) {
        ships[s].currentSpeed = speed;
        ships[s].arrivalTick = arrivalTick;
        ships[s].heading = heading;
    }
}

// Counts the ships of the merchant that SessionLocalMerchant names, whoever owns the convoy; with
// none of them in it the result is 0.
int32_t CFleetManager::ConvoyFreeSpaceOfPlayer(uint16_t ci, uint32_t divisor) const {
    if (ci >= convoyCapacity) return 0;
    const uint32_t local = SessionLocalMerchant();
    int32_t sum = 0;
    uint32_t guard = 0;
    for (uint16_t s = convoys[ci].firstShip; s < shipCapacity && guard++ <= shipCapacity; s = ships[s].next)
        if (ships[s].owner == local) sum += static_cast<int32_t>(ships[s].FreeCargoSpace(divisor));
    return sum;
}

// The first element holds the count and the indices follow, so convoys 7 and 3 come back as 2, 7,
// 3 and an empty list as a single 0. The pointer is null when the result array cannot be
// allocated.
std::unique_ptr<uint16_t[]> CFleetManager::ListPlayerConvoys() const {
    std::vector<uint16_t> open;
    uint32_t guard = 0;
    for (uint16_t ci = activeConvoysHead; ci < convoyCapacity && guard++ <= convoyCapacity;
         ci = convoys[ci].next) {
        const CConvoy& c = convoys[ci];
        // The owner test leaves out pirates; convoys of all merchants are listed as long as others
        // may join them.
        if (c.owner < g_World.merchantCount && !(c.kind & (CONVOY_KIND_PRIVATE | CONVOY_KIND_UNLISTED)) &&
            (c.state < 4 || c.state == SHIP_AT_SEA))
            open.push_back(ci);
    }
    std::unique_ptr<uint16_t[]> out(new (std::nothrow) uint16_t[open.size() + 1]);
    if (!out) return out;
    out[0] = static_cast<uint16_t>(open.size());
    for (size_t i = 0; i < open.size(); ++i)
        out[i + 1] = open[i];
    return out;
}

uint32_t CFleetManager::CountConvoyShips(uint16_t ci) const {
    return ci < convoyCapacity ? convoys[ci].CountShips() : 0;
}

uint16_t CFleetManager::SpawnEventConvoy(uint8_t town, uint16_t eventId, uint8_t twoShips, uint8_t timed) {
    if (!GrowConvoys()) return CONVOY_NONE;
    const uint16_t ci = freeConvoyHead;
    freeConvoyHead = convoys[ci].next;
    // Detached from the free list, with an empty chain to which the loop below adds the ships.
    convoys[ci].next = convoys[ci].firstShip = SHIP_NONE;

    // The two computer merchants of League towns with the most ships in service.
    uint8_t first = 0, second = 0;
    uint16_t firstCount = 0, secondCount = 0;
    for (uint32_t i = 0; i < g_World.merchantCount; ++i) {
        const CMerchant* m = g_World.GetMerchant(i);
        if (!m || m->aiKind == 0 || !IsTown(m->homeTown)) continue;
        if (!(g_World.GetTown(m->homeTown)->flags & kTownOfTheLeague)) continue;
        // On a tie the later merchant moves ahead: ship counts of 3, 5 and 5 make the third first
        // and the second second. If no merchant qualifies, both stay at index 0.
        if (m->activeShips >= firstCount) {
            second = first;
            secondCount = firstCount;
            first = static_cast<uint8_t>(i);
            firstCount = m->activeShips;
        } else if (m->activeShips >= secondCount) {
            second = static_cast<uint8_t>(i);
            secondCount = m->activeShips;
        }
    }

    // A single ship starts at k = 1 and so comes from the merchant with the most ships. With two,
    // his is added last, stands at the head of the chain and becomes the leader in Init.
    const uint8_t contributors[2] = {second, first};
    const bool smallOnly = IsTown(town) && (g_World.GetTown(town)->flags & kTownSmallShipsOnly);
    const uint16_t state = timed ? SHIP_MISSION_TIMED : SHIP_HARBOUR_OUT_MISSION;
    for (uint32_t k = twoShips ? 0 : 1; k < 2; ++k) {
        const uint8_t owner = contributors[k];
        uint16_t index;
        CShip* s = CreateShip(index, town, SHIPKIND_OWNERLESS);
        // The fleet then sets up with the ships it already has.
        if (!s) break;
        const uint8_t type = smallOnly ? 1 : 2;
        const int32_t extra = smallOnly ? 5 : 8;
        if (IsTown(town)) {
            g_World.GetTown(town)->InitShipSize(*s, type);
        } else {
            s->type = type;
        }
        s->level = 2;
        // Hull strength is bought with cargo space: type 1 gains 14000 condition and loses 10000
        // capacity, type 2 gains 22400 and loses 16000.
        s->maxCondition += 2800 * extra;
        s->condition = s->maxCondition;
        s->capacity -= 2000 * extra;
        s->owner = owner;
        if (CMerchant* m = Merchant(owner)) {
            // The reputation gain follows the strengthened hull, so it comes after the condition
            // is raised.
            m->AddReputation(town, static_cast<float>(s->maxCondition));
            s->nextOfOwner = m->firstShip;
            m->firstShip = index;
        }
        AssignShipName(*s);
        s->changeMarks |= SHIPCHG_NAME;
        s->ApplyWeaponSlotLayout();
        s->crew = static_cast<uint16_t>(s->HireableSailors());
        s->armedSailors = s->crew;
        s->captain = CreatePirate(0);
        if (PersonRecord* p = GetPerson(s->captain)) p->ComputeWage();
        for (uint32_t pair = 0; pair < SHIP_WEAPON_SLOTS / 2; ++pair) {
            uint8_t* slot = s->weaponSlots + 2 * pair;
            // Slots are armed in pairs. Where both are empty, one large weapon fills them
            // together; an empty left slot beside a used right one gets weapon 0, and a pair whose
            // left slot is used stays as it is.
            if (slot[0] != SLOT_EMPTY) continue;
            if (slot[1] != SLOT_EMPTY) {
                slot[0] = 0;
            } else {
                slot[0] = 3;
                slot[1] = SLOT_LARGE_HALF;
            }
        }
        s->RecalcLoad();
        s->next = convoys[ci].firstShip;
        convoys[ci].firstShip = index;
        s->convoy = ci;
        s->state = state;
    }

    CConvoy& c = convoys[ci];
    c.Init(c.firstShip, CONVOY_KIND_MISSION);
    c.next = activeConvoysHead;
    activeConvoysHead = ci;
    // State and counter are set again here, on the record and then on each ship, because Init
    // takes them from what RecalcSpeed makes of the leader.
    c.state = state;
    c.stateCounter = 0;
    uint32_t guard = 0;
    for (uint16_t s = c.firstShip; s < shipCapacity && guard++ <= shipCapacity; s = ships[s].next) {
        ships[s].changeMarks |= SHIPCHG_STATE;
        ships[s].state = state;
        ships[s].stateCounter = 0;
    }
    // Init clears eventId, so the link to the event is made only now.
    c.eventId = eventId;
    // The gathering time runs on the convoy's record alone; the counters of its ships stay at 0.
    if (timed) c.stateCounter = kTimedGathering;
    return ci;
}

// Shifts the ships one map unit towards the town's sea side; the slot indexes townMapInfoTable.
void CFleetManager::NudgeConvoy(uint16_t ci, uint8_t townSlot) {
    const CConvoy* c = GetConvoy(ci);
    if (!c || townSlot >= TOWN_SLOTS) return;
    static const int8_t kStep[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    const uint8_t d = townMapInfoTable[townSlot].seaSide;
    // A sea side outside 0 to 7 falls back to a step of -1 in x. Side 3, for example, moves the
    // ships by +1 in both x and y.
    const int32_t dx = d < 8 ? kStep[d][0] : -1;
    const int32_t dy = d < 8 ? kStep[d][1] : 0;
    uint32_t guard = 0;
    for (uint16_t s = c->firstShip; s < shipCapacity && guard++ <= shipCapacity; s = ships[s].next) {
        // In 16.16 fixed point: one map unit is 0x10000.
        ships[s].posX =
            static_cast<int32_t>(static_cast<uint32_t>(ships[s].posX) + static_cast<uint32_t>(dx * 0x10000));
        // Adding as unsigned makes a negative step wrap to the right result: 0x50000 plus
        // 0xFFFF0000 gives 0x40000, without signed overflow at the edge of the range.
        ships[s].posY =
            static_cast<int32_t>(static_cast<uint32_t>(ships[s].posY) + static_cast<uint32_t>(dy * 0x10000));
    }
}
