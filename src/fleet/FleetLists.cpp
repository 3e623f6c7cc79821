// Read-mostly queries of the fleet: the ships a building offers its services to, sums over a
// merchant's fleet, the hub's counts, and the goods under way to each town.
#include <algorithm>
#include <new>

#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "world/Merchant.h"
#include "world/MerchantShips.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
constexpr uint8_t kRouteActive = 0x1;
constexpr uint16_t kConvoyAllOneOwner = 0x2;
constexpr uint32_t kResidenceTowns = 32; // one bit per town in the residence mask
constexpr int32_t kArmedOrRoom = 10;

// The values arrive as the plain mode number of ListShipsOfMerchantInTown. LIST_RESIDENT has no
// case in the switch there: it is first turned into LIST_SINGLE_FREE or into a number that matches
// nothing.
enum ListMode : uint32_t {
    LIST_IDLE_FREE = 0,
    LIST_DAMAGED = 1,
    LIST_EXTENDABLE = 2,
    LIST_WITHOUT_CAPTAIN = 3,
    LIST_SMALL_TYPES = 4,
    LIST_CAPTAIN_CANDIDATES = 5,
    LIST_RESIDENT = 6,
    LIST_SINGLE_FREE = 7,
    LIST_ARMED_OR_ROOM = 8,
    LIST_CONVOY_LEADERS = 9,
};

// Walks a chain through the owner link, at most once round the array.
template <class F> void ForEachInOwnerChain(uint16_t first, F f) {
    CFleetManager& fm = g_FleetManager;
    uint32_t steps = 0;
    // An index from shipCapacity up ends the chain, 0xFFFF included. The step count ends a chain
    // that runs in a circle. The next link is read after the callback returns, so a callback must
    // leave nextOfOwner alone.
    for (uint16_t s = first; s < fm.shipCapacity && steps++ < fm.shipCapacity; s = fm.ships[s].nextOfOwner)
        f(s, fm.ships[s]);
}

template <class F> void ForEachMember(const CConvoy& c, F f) {
    CFleetManager& fm = g_FleetManager;
    uint32_t steps = 0;
    for (uint16_t s = c.firstShip; s < fm.shipCapacity && steps++ < fm.shipCapacity; s = fm.ships[s].next)
        f(s, fm.ships[s]);
}

bool HasCaptain(const CShip& s) {
    return g_FleetManager.GetPerson(s.captain) != nullptr;
}

// Carries more than a few hand weapons, or has room left.
bool ArmedOrRoom(CShip& s) {
    for (uint32_t g = 20; g < SHIP_GOODS; ++g)
        if (s.cargo[g] > kArmedOrRoom) return true;
    return s.RecalcLoad() > kArmedOrRoom;
}
} // namespace

// Averages the strongest ship of each merchant, so the size of a fleet has no weight. With best
// ships of 40 and 15 and a third merchant without ships, the result is 55 / 2 = 27; with no ships
// at all it is 0.
int32_t CFleetManager::GetReferenceStrength() const {
    const CWorld& w = g_World;
    int64_t sum = 0;
    int64_t owners = 0;
    for (uint32_t m = 0; m < w.merchantCount; ++m) {
        // Minus one marks a merchant without ships, so an owner whose best ship has strength 0
        // still counts in the average.
        int32_t best = -1;
        ForEachShipOfMerchant(w.merchants[m].firstShip, [&](uint16_t, const CShip& ship) {
            best = std::max(best, ship.weaponStrength);
            return true;
        });
        if (best < 0) continue;
        sum += best;
        ++owners;
    }
    return owners ? static_cast<int32_t>(sum / owners) : 0;
}

// The caller owns the array: element 0 holds the count and the ships follow from element 1. Null
// means a bad merchant number or no memory, while a request that finds nothing gives a count of 0.
std::unique_ptr<uint16_t[]> CFleetManager::ListShipsOfMerchantInTown(uint8_t merchant, uint8_t town,
                                                                     uint32_t mode, int32_t value) {
    if (merchant >= g_World.merchantCount) return nullptr;
    std::unique_ptr<uint16_t[]> list(new (std::nothrow) uint16_t[size_t{shipCapacity} + 1]);
    if (!list) return nullptr;
    uint32_t n = 0;
    auto add = [&](uint16_t ship) {
        // Some modes add convoy members through their leader, so the bound keeps the writes inside
        // the array even if damaged chains reach a ship twice.
        if (n < shipCapacity) list[++n] = ship;
    };
    const CMerchant* m = g_World.GetMerchant(merchant);
    if (mode == LIST_RESIDENT) {
        // The range test stands first because shifting a 32-bit value by 32 or more is undefined.
        // A town without a residence gets a mode that no case handles, hence an empty list and not
        // null.
        if (town >= kResidenceTowns || !(m->residenceMask & (1u << town)))
            mode = ~0u;
        else
            mode = LIST_SINGLE_FREE;
    }
    ForEachInOwnerChain(m->firstShip, [&](uint16_t i, CShip& s) {
        if (s.currentTown != town) return;
        const bool idle = s.state == SHIP_IDLE || s.state == SHIP_WAITING;
        const bool free = !(s.routeFlags & kRouteActive);
        CConvoy* c = GetConvoy(s.convoy);
        const bool single = c == nullptr;
        const bool leader = c && c->leader == i;
        switch (mode) {
        case LIST_IDLE_FREE:
            if (idle && free) add(i);
            break;
        case LIST_DAMAGED:
            if (!free) break;
            if (single) {
                if (idle && s.condition < s.maxCondition) add(i);
            } else if (leader && (c->kind & kConvoyAllOneOwner) &&
                       (c->state == SHIP_IDLE || c->state == SHIP_WAITING)) {
                bool damaged = false;
                ForEachMember(*c, [&](uint16_t, const CShip& mship) {
                    damaged = damaged || mship.condition < mship.maxCondition;
                });
                if (damaged) add(i); // the leader stands for the convoy
            }
            break;
        case LIST_EXTENDABLE:
            if (single && idle && s.level < 2 && free) add(i);
            break;
        case LIST_WITHOUT_CAPTAIN:
            if (!idle) break;
            if (single) {
                if (!HasCaptain(s)) add(i);
            } else if (leader && free) {
                // Convoys can hold ships of several merchants, so members are filtered by owner,
                // and each one without a captain is listed itself.
                ForEachMember(*c, [&](uint16_t mi, const CShip& mship) {
                    if (mship.owner == merchant && !HasCaptain(mship)) add(mi);
                });
            }
            break;
        case LIST_SMALL_TYPES:
            if (idle && (s.type & 3) < 2) add(i);
            break;
        case LIST_CAPTAIN_CANDIDATES:
            // A quarter of the maximum is not enough: with maxCondition 100 the ship needs at
            // least 26.
            if (single && !HasCaptain(s) && s.condition > (s.maxCondition >> 2) && idle) add(i);
            break;
        case LIST_SINGLE_FREE:
            if (single && free && idle) add(i);
            break;
        case LIST_ARMED_OR_ROOM:
            if (!idle || !free) break;
            if (single) {
                if (ArmedOrRoom(s)) add(i);
            } else if (leader && ArmedOrRoom(s)) {
                // The leader's cargo alone has decided; the merchant's other ships in the convoy
                // are listed untested.
                ForEachMember(*c, [&](uint16_t mi, const CShip& mship) {
                    if (mship.owner == merchant) add(mi);
                });
            }
            break;
        case LIST_CONVOY_LEADERS:
            // Here value is the least weapon strength wanted; the other modes ignore it.
            if (single && idle && s.CanLeadConvoy() && s.weaponStrength >= value) add(i);
            break;
        default:
            break;
        }
    });
    list[0] = static_cast<uint16_t>(n);
    return list;
}

void CFleetManager::SumCargoBoundForTowns() {
    const uint32_t towns = g_World.GetTownCount();
    // The totals are rebuilt from zero, so the call can be repeated without counting cargo twice.
    for (uint32_t t = 0; t < towns; ++t)
        std::fill(std::begin(g_World.GetTown(t)->incoming), std::end(g_World.GetTown(t)->incoming), 0);
    auto addCargo = [&](uint32_t town, const CShip& s) {
        if (town >= towns) return;
        CTown* t = g_World.GetTown(town);
        for (uint32_t g = 0; g < SHIP_GOODS; ++g)
            t->incoming[g] += s.cargo[g];
    };
    uint32_t steps = 0;
    for (uint16_t s = seaShipsHead; s < shipCapacity && steps++ < shipCapacity; s = ships[s].next)
        addCargo(ships[s].destinationTown, ships[s]);
    steps = 0;
    for (uint16_t c = activeConvoysHead; c < convoyCapacity && steps++ < convoyCapacity;
         c = convoys[c].next) {
        const CConvoy& cv = convoys[c];
        if (cv.state != SHIP_AT_SEA || cv.toTown >= towns) continue;
        ForEachMember(cv, [&](uint16_t, const CShip& s) { addCargo(cv.toTown, s); });
    }
}

// Works on a chain held by the owner link. Ships being built or lost count in no figure, and an
// empty chain gives four zeros.
void CFleetManager::SumShipChain(uint16_t first, int32_t& captained, int32_t& loadPercent,
                                 int32_t& conditionPercent, int32_t& crew) const {
    captained = loadPercent = conditionPercent = crew = 0;
    int32_t walked = 0;
    int64_t load = 0, condition = 0, maxCondition = 0;
    ForEachInOwnerChain(first, [&](uint16_t, const CShip& s) {
        if (s.state == SHIP_BUILDING || s.state == SHIP_LOST) return;
        ++walked;
        if (HasCaptain(s)) ++captained;
        crew += s.crew;
        // Ships that never sailed add 0 but stay in the divisor. A ship with a ratio sum of 1.5
        // over 2 voyages gives 75; with a second ship that never sailed, loadPercent is 75 / 2 =
        // 37.
        if (s.voyageCount > 0)
            load += static_cast<int32_t>(s.loadRatioSum * 100.0f / static_cast<float>(s.voyageCount));
        if (s.condition > 0) {
            condition += s.condition;
            maxCondition += s.maxCondition;
        }
    });
    if (walked == 0) return;
    loadPercent = static_cast<int32_t>(load / walked);
    // A condition of 300 out of 400 gives 300 / 4 = 75. Below a maximum of 100 the divisor is 0
    // and the percentage is reported as 0.
    const int64_t divisor = maxCondition / 100;
    conditionPercent = divisor != 0 ? static_cast<int32_t>(condition / divisor) : 0;
}

int32_t CFleetManager::CountAttackingShips() const {
    int32_t n = 0;
    for (const auto& nest : townAttacks)
        if (nest) ForEachInOwnerChain(nest->firstShip, [&](uint16_t, const CShip&) { ++n; });
    return n;
}

void CFleetManager::CountFleetTotals(int32_t captained[2], int32_t shipsOut[2]) const {
    captained[0] = captained[1] = shipsOut[0] = shipsOut[1] = 0;
    for (int32_t m = static_cast<int32_t>(g_World.merchantCount) - 1; m >= 0; --m) {
        const CMerchant* merchant = g_World.GetMerchant(static_cast<uint32_t>(m));
        if (!merchant) continue;
        // Slot 0 collects the merchants whose aiKind is 0, slot 1 all others.
        const uint32_t k = merchant->aiKind != 0 ? 1 : 0;
        ForEachInOwnerChain(merchant->firstShip, [&](uint16_t, const CShip& s) {
            if (s.state == SHIP_LOST) return;
            ++shipsOut[k];
            if (HasCaptain(s)) ++captained[k];
        });
    }
}

void CFleetManager::CountMerchantFleet(uint8_t merchant) {
    // Zeroed before the check, so a bad merchant number leaves zeros and not the counts of the
    // last call.
    localShipsInPort = localShipsAtSea = localConvoysInPort = localConvoysAtSea = 0;
    if (merchant >= g_World.merchantCount) return;
    ForEachInOwnerChain(g_World.GetMerchant(merchant)->firstShip, [&](uint16_t i, const CShip& s) {
        const CConvoy* c = GetConvoy(s.convoy);
        if (!c) {
            // The comparison rests on the numeric order of the states, as does the convoy test
            // below, so a new state must be placed with that in mind. Ships in states that match
            // neither branch are not counted.
            if (s.state <= SHIP_TO_SHIPYARD || s.state == SHIP_HARBOUR_OUT ||
                s.state == SHIP_HARBOUR_OUT_MISSION)
                ++localShipsInPort;
            else if (s.state == SHIP_AT_SEA)
                ++localShipsAtSea;
        } else if (c->leader == i) {
            // A convoy counts once, for the merchant who owns its leader; its ships are not
            // counted singly.
            if (c->state < SHIP_ANCHORING)
                ++localConvoysInPort;
            else if (c->state == SHIP_AT_SEA)
                ++localConvoysAtSea;
        }
    });
}

int32_t CFleetManager::CountPortShipsInTown(uint8_t town) const {
    int32_t n = 0;
    uint32_t steps = 0;
    for (uint16_t s = portShipsHead; s < shipCapacity && steps++ < shipCapacity; s = ships[s].next)
        if (ships[s].currentTown == town) ++n;
    return n;
}
