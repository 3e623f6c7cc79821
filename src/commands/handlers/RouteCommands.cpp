// The automatic trade route commands. Stops and ships are addressed by index; every index is
// checked against the route store and the fleet before anything changes.
#include "commands/handlers/RouteCommands.h"

#include <algorithm>

#include "commands/handlers/HandlerSupport.h"
#include "commands/handlers/ConvoyCommands.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

using handlers::Fleet;
using handlers::ForEachConvoyMember;
using handlers::IsTown;

namespace {
// Stopping clears both bits together and leaves the rest of routeFlags alone, while StartRoute
// overwrites the whole byte with SHIPROUTE_ACTIVE.
constexpr uint8_t kRouteBits = SHIPROUTE_ACTIVE | SHIPROUTE_SUSPENDED;
constexpr uint16_t kHarbourTicks = 64;

// A stop of some ring: in the pool and not on its free list.
bool IsLiveStop(uint32_t stop) {
    // The range test has to come first: without it index 65536 would narrow to 0 and pass for the
    // first stop.
    return stop < g_RouteStore.stopCount && !g_RouteStore.IsFree(static_cast<uint16_t>(stop));
}

bool HasCaptain(const CShip& s) {
    return Fleet().GetPerson(s.captain) != nullptr;
}

void StopAutomation(CShip& s) {
    s.changeMarks |= SHIPCHG_STOPPED;
    s.routeFlags = static_cast<uint8_t>(s.routeFlags & ~kRouteBits);
}

// The ship a route command acts on: a convoy member stands for its convoy's leader. SHIP_NONE
// when the ship, or its convoy's leader, is not a live record.
uint16_t RouteShip(uint32_t ship) {
    if (!IsLiveShip(ship)) return SHIP_NONE;
    const uint16_t convoy = Fleet().ships[ship].convoy;
    // A ship whose convoy index is not live counts as sailing alone.
    if (!IsLiveConvoy(convoy)) return static_cast<uint16_t>(ship);
    const uint16_t leader = Fleet().convoys[convoy].leader;
    return IsLiveShip(leader) ? leader : SHIP_NONE;
}

// Unlinks `index` from a chain of ships or convoys linked through `next`; false when absent.
template <typename Record> bool Unlink(uint16_t& head, uint16_t index, Record* records, uint16_t count) {
    // `link` points at the field that holds the current index, so removing the head and removing a
    // later record are the same assignment. An index of `count` or more ends the chain, and the
    // guard ends the walk if the chain loops. The removed record keeps its old `next`, which the
    // caller must overwrite when it links the record elsewhere.
    uint16_t* link = &head;
    for (uint32_t guard = 0; *link < count && guard <= count; ++guard) {
        if (*link == index) {
            *link = records[index].next;
            return true;
        }
        link = &records[*link].next;
    }
    return false;
}

// Tries the stops of the ship's ring from its current one until one has something to do there.
// The ship ends on that stop; when none has, it is back on the stop it started from.
bool FindUsableStop(CShip& s) {
    CRouteStore& store = g_RouteStore;
    // The cargo marks stay set for the whole search and are cleared once below, so the loop must
    // leave through break, not return.
    s.MarkConvoyCargo();
    // At least the current stop is tested. In a ring A, B, C entered at B, the order is B, C, A;
    // if all three fail, the third step forward lands on B again.
    const uint32_t ring = std::max<uint32_t>(1, store.CountRing(s.routeStop));
    bool found = false;
    for (uint32_t k = 0; k < ring; ++k) {
        if (store.IsStopUsable(s)) {
            found = true;
            break;
        }
        const uint16_t next = store.stops[s.routeStop].next;
        if (next >= store.stopCount) break;
        s.routeStop = next;
    }
    s.ClearCargoMarks();
    s.RecalcLoad();
    return found;
}

// Expects the index RouteShip resolved, so a convoy is started through its leader. What happens
// next depends on the ship's state: at sea it gets a new course, on its way out of harbour it
// turns back or sails on, in port its waiting time ends, and when parked it rejoins the active
// chain.
void StartRoute(uint16_t index) {
    CFleetManager& fm = Fleet();
    CShip& s = fm.ships[index];
    CConvoy* c = IsLiveConvoy(s.convoy) ? &fm.convoys[s.convoy] : nullptr;
    // A lone ship without a captain is left exactly as it was, whereas a convoy leader without one
    // has its automation stopped below.
    if (!c && !HasCaptain(s)) return;
    if (s.privateer) return;
    if (!IsLiveStop(s.routeStop) || (c && !HasCaptain(s))) {
        StopAutomation(s);
        return;
    }
    // With nothing to do at any stop the route flags stay unchanged, so a route that was not
    // running does not become active.
    if (!FindUsableStop(s)) return;
    // Read only after the search, which may have moved the ship on to another stop.
    const uint8_t stopTown = g_RouteStore.stops[s.routeStop].town;

    if (s.state == SHIP_AT_SEA) {
        s.changeMarks |= SHIPCHG_STOPPED;
        s.routeFlags = SHIPROUTE_ACTIVE;
        if (IsTown(stopTown)) s.PlanRoute(stopTown, 0, 0, index);
        return;
    }
    if (s.state == SHIP_HARBOUR_OUT) {
        if (IsTown(s.currentTown)) {
            CTown& town = *g_World.GetTown(s.currentTown);
            // A ship in the town's hire gives up the post as it departs; otherwise the town would
            // still name it and hold a wage for it.
            if (town.hiredShip == index) {
                town.hiredShip = SHIP_NONE;
                town.hiredShipWage = 0;
            }
        }
        s.changeMarks |= SHIPCHG_STOPPED | SHIPCHG_STATE;
        s.lastTown = s.currentTown;
        s.routeFlags = SHIPROUTE_ACTIVE;
        s.destinationTown = stopTown;
        // When the stop is the town being left, the ship turns round and the harbour passage is
        // mirrored: 20 ticks on the way out become a counter of 44 on the way in, and 64 or more
        // become 0. For another town the counter runs on unchanged.
        if (stopTown == s.currentTown) {
            s.state = SHIP_ENTERING;
            s.stateCounter =
                static_cast<uint16_t>(s.stateCounter >= kHarbourTicks ? 0 : kHarbourTicks - s.stateCounter);
        } else {
            s.state = SHIP_LEAVING;
        }
        return;
    }
    // A ship unable to sail keeps its old flags, but it stays on the stop the search chose.
    if (!s.CanSail()) return;
    s.changeMarks |= SHIPCHG_STOPPED;
    s.routeFlags = SHIPROUTE_ACTIVE;
    // This relies on the order of the state values: those below SHIP_LEAVING are taken as lying in
    // port, here and in StopRoute.
    if (s.state < SHIP_LEAVING) {
        if (!c) {
            s.stateCounter = 0;
        } else {
            // The convoy has a counter of its own beside those of its members, so both kinds are
            // reset.
            c->stateCounter = 0;
            ForEachConvoyMember(*c, [](CShip& m) { m.stateCounter = 0; });
        }
    } else if (s.state == SHIP_PARKED) {
        CTown* town =
            IsTown(c ? c->town : s.currentTown) ? g_World.GetTown(c ? c->town : s.currentTown) : nullptr;
        if (!town) return;
        if (c) {
            const uint16_t ci = s.convoy;
            // Unlink must run before `next` is reused, because it reads that field to close the
            // gap. If the convoy is not in the town's parked chain, it is not pushed on the active
            // one, since a single `next` cannot serve two chains.
            if (!Unlink(town->parkedConvoys, ci, fm.convoys.get(), fm.convoyCapacity)) return;
            c->next = fm.activeConvoysHead;
            fm.activeConvoysHead = ci;
            c->state = SHIP_IDLE;
            ForEachConvoyMember(*c, [](CShip& m) {
                m.changeMarks |= SHIPCHG_CONDITION;
                m.state = SHIP_IDLE;
            });
            // A lone ship anchors on its next tick; the convoy skips that state, so its leader
            // is anchored in the harbour scene here.
            ViewNotify().ShipAnchored(c->leader);
        } else {
            // A lone parked ship is taken from the town's repair chain, not from a chain of parked
            // ships, and moves to the head of the port ships.
            if (!Unlink(town->repairChain, index, fm.ships.get(), fm.shipCapacity)) return;
            s.next = fm.portShipsHead;
            fm.portShipsHead = index;
            s.state = SHIP_ANCHORING;
            s.stateCounter = 0;
        }
    }
}

// Ends the automation without breaking off a voyage: in port the destination is set back to the
// present town, while a ship already leaving or at sea keeps the one it has.
void StopRoute(uint16_t index) {
    CFleetManager& fm = Fleet();
    CShip& s = fm.ships[index];
    if (IsLiveConvoy(s.convoy)) {
        CConvoy& c = fm.convoys[s.convoy];
        if (c.state < SHIP_LEAVING) c.toTown = static_cast<uint8_t>(c.town);
        ForEachConvoyMember(c, [&c](CShip& m) {
            // Members belonging to another owner keep their route flags, yet their destination is
            // still reset with the convoy's.
            if (m.owner == c.owner) StopAutomation(m);
            if (m.state < SHIP_LEAVING) m.destinationTown = m.currentTown;
        });
        return;
    }
    StopAutomation(s);
    if (s.state < SHIP_LEAVING) s.destinationTown = s.currentTown;
}
} // namespace

// Makes the order name each good once. The first occurrence of a valid good keeps its place, and
// duplicates or out-of-range entries are replaced by the missing goods in ascending order. With
// four goods, 2 2 9 0 becomes 2 1 3 0.
void RepairRouteOrder(uint8_t order[ROUTE_ORDER_POSITIONS]) {
    bool present[ROUTE_GOODS] = {};
    bool keep[ROUTE_ORDER_POSITIONS] = {};
    for (uint32_t i = 0; i < ROUTE_ORDER_POSITIONS; ++i)
        if (order[i] < ROUTE_GOODS && !present[order[i]]) present[order[i]] = keep[i] = true;
    uint32_t missing = 0;
    for (uint32_t i = 0; i < ROUTE_ORDER_POSITIONS; ++i) {
        if (keep[i]) continue;
        while (missing < ROUTE_GOODS && present[missing])
            ++missing;
        if (missing >= ROUTE_GOODS) break; // cannot happen: as many gaps as missing goods
        order[i] = static_cast<uint8_t>(missing);
        present[missing] = true;
    }
}

void ExecuteRouteStartStop(GameCommand& command) {
    const uint16_t ship = RouteShip(command.params[0]);
    if (ship == SHIP_NONE) return;
    if (command.params[1] != 0)
        StartRoute(ship);
    else
        StopRoute(ship);
}

void ExecuteRouteGoodOrder(GameCommand& command) {
    // Four 16-bit fields share the space of the first two parameters, bytes 4 to 11; price and
    // amount follow as whole parameters.
    const uint16_t stopIndex = command.GetU16(4);
    const uint16_t merchant = command.GetU16(6);
    const uint16_t good = command.GetU16(8);
    const uint16_t position = command.GetU16(10);
    if (!IsLiveStop(stopIndex) || good >= ROUTE_GOODS || merchant >= g_World.merchantCount) return;
    AutoRouteStop& stop = g_RouteStore.stops[stopIndex];
    const int32_t price = static_cast<int32_t>(command.params[2]);
    stop.price[good] = price;
    stop.amount[good] = static_cast<int32_t>(command.params[3]);
    // A price of 0 clears the stop's price but leaves the merchant's remembered one untouched.
    if (price != 0) {
        // The merchant's remembered prices, which the route parchment offers again: a purchase
        // (negative price) in the first entry, a sale in the second; the amount is not kept.
        CMerchant& m = *g_World.GetMerchant(merchant);
        // Widening to 64 bits before negating keeps the lowest 32-bit value from overflowing. A
        // price of -40000 gives 40000 and is stored as 32767 in the first entry.
        const int64_t magnitude = price < 0 ? -static_cast<int64_t>(price) : price;
        m.tradePriceA[good][price < 0 ? 0 : 1] =
            static_cast<int16_t>(std::min<int64_t>(magnitude, INT16_MAX));
    }
    // A position outside the order changes only price and amount; the order is then merely
    // repaired.
    if (position < ROUTE_ORDER_POSITIONS) {
        uint8_t* order = stop.order;
        uint8_t* at = std::find(order, order + ROUTE_ORDER_POSITIONS, static_cast<uint8_t>(good));
        // If the good is missing, the order is damaged: it is reset to ascending goods and the
        // requested position is not applied.
        if (at == order + ROUTE_ORDER_POSITIONS) {
            for (uint32_t i = 0; i < ROUTE_ORDER_POSITIONS; ++i)
                order[i] = static_cast<uint8_t>(i);
            return;
        }
        // The goods in between shift by one place to close the gap. From 0 1 2 3 4, moving good 1
        // to position 3 gives 0 2 3 1 4, and moving good 3 to position 1 gives 0 3 1 2 4.
        const uint32_t from = static_cast<uint32_t>(at - order);
        if (from < position)
            std::rotate(order + from, order + from + 1, order + position + 1);
        else if (from > position)
            std::rotate(order + position, order + from, order + from + 1);
    }
    RepairRouteOrder(stop.order);
}

// One command covers three edits: with the insert flag a new stop follows the given one, with an
// invalid town the stop is removed, and otherwise the stop changes its town.
void ExecuteRouteStopEdit(GameCommand& command) {
    const uint32_t stopIndex = command.params[0];
    const bool insert = command.params[1] != 0;
    const uint32_t town = command.params[2];
    const uint32_t ship = command.params[3];
    if (!IsLiveStop(stopIndex)) return;
    CRouteStore& store = g_RouteStore;
    const uint16_t stop = static_cast<uint16_t>(stopIndex);

    if (insert) {
        if (!IsTown(town)) return;
        const uint16_t added = store.AllocStop(); // may move the pool: index it afresh below
        if (added == ROUTE_STOP_NONE) return;
        store.stops[added].town = static_cast<uint8_t>(town);
        store.stops[added].flags = 0;
        // The new stop takes over the old link before that link is overwritten, or the rest of the
        // ring would be lost. A ring of one stop, which points at itself, becomes a proper ring of
        // two.
        store.stops[added].next = store.stops[stop].next;
        store.stops[stop].next = added;
        ViewNotify().ShipRouteEdited();
        return;
    }
    if (!IsTown(town)) {
        const uint16_t successor = store.stops[stop].next;
        const bool hasOther = successor != stop && successor < store.stopCount;
        // The first-stop mark passes to the successor, so the ring does not lose its beginning.
        if (hasOther && (store.stops[stop].flags & ROUTESTOP_FIRST))
            store.stops[successor].flags |= ROUTESTOP_FIRST;
        // Ships are relinked while the slot is still in use, before RemoveStop gives it up; a
        // ring's last stop leaves them with ROUTE_STOP_NONE.
        Fleet().RelinkRouteStop(stop, hasOther ? successor : ROUTE_STOP_NONE);
        store.RemoveStop(stop);
        ViewNotify().ShipRouteEdited();
        return;
    }
    AutoRouteStop& s = store.stops[stop];
    if (s.town == town) return;
    s.town = static_cast<uint8_t>(town);
    // Only the first-stop mark survives a change of town; the other flags are dropped.
    s.flags &= ROUTESTOP_FIRST;
    CShip* onStop = IsLiveShip(ship) ? &Fleet().ships[ship] : nullptr;
    // The automation halts only if the ship named in the command is currently on this very stop.
    if (onStop && onStop->routeStop == stop) {
        onStop->changeMarks |= SHIPCHG_STATE;
        onStop->routeFlags = static_cast<uint8_t>(onStop->routeFlags & ~kRouteBits);
        if (onStop->state > SHIP_CONVOY_WAITING) onStop->ResetRoute(static_cast<uint16_t>(ship));
    }
    // Orders stay only where the owner has a kontor to trade through.
    const bool keepOrders = onStop && onStop->owner < g_World.merchantCount &&
                            g_World.GetOrCreateKontor(onStop->owner, town, false) != nullptr;
    // Without a live ship in the command there is no owner to check, so the prices are cleared
    // then too. Amounts and the order of goods remain.
    if (!keepOrders) std::fill(std::begin(s.price), std::end(s.price), 0);
    ViewNotify().ShipRouteEdited();
}

void ExecuteRouteMoveStop(GameCommand& command) {
    const uint16_t ship = RouteShip(command.params[0]);
    const uint32_t a = command.params[1];
    const uint32_t b = command.params[2];
    if (ship == SHIP_NONE || a >= g_RouteStore.stopCount || b >= g_RouteStore.stopCount) return;
    CShip& s = Fleet().ships[ship];
    if (!IsLiveStop(s.routeStop)) return;
    // MoveStop works on a copy of the ship's stop, which is written back afterwards because the
    // edit may change it.
    uint16_t head = s.routeStop;
    g_RouteStore.MoveStop(head, static_cast<uint16_t>(a), static_cast<uint16_t>(b), command.params[3] != 0);
    s.routeStop = head;
    if (!IsLiveStop(s.routeStop)) StopAutomation(s);
    ViewNotify().ShipRouteEdited();
}

void ExecuteRouteCreate(GameCommand& command) {
    const uint32_t shipIndex = command.params[0];
    const uint32_t town = command.params[1];
    const uint32_t count = command.params[2];
    if (!IsLiveShip(shipIndex) || !IsTown(town) || count == 0 || count > ROUTE_CREATE_MAX_STOPS) return;
    const uint16_t ship = RouteShip(shipIndex);
    // A convoy member may not replace the route of a leader that belongs to someone else.
    if (ship == SHIP_NONE || Fleet().ships[ship].owner != Fleet().ships[shipIndex].owner) return;

    CRouteStore& store = g_RouteStore;
    // The old ring is freed first, so its slots can serve the new one. Clearing routeStop before
    // allocating means a full pool leaves the ship without a route instead of pointing at a freed
    // stop.
    if (IsLiveStop(Fleet().ships[ship].routeStop)) store.FreeRoute(Fleet().ships[ship].routeStop, true);
    Fleet().ships[ship].routeStop = ROUTE_STOP_NONE;

    const uint16_t first = store.AllocStop();
    if (first == ROUTE_STOP_NONE) return;
    store.stops[first].town = static_cast<uint8_t>(town);
    store.stops[first].flags = ROUTESTOP_FIRST;
    uint16_t last = first;
    for (uint32_t i = 1; i < count; ++i) {
        const uint16_t added = store.AllocStop();
        if (added == ROUTE_STOP_NONE) break; // the pool is full: a shorter ring
        store.stops[added].town = static_cast<uint8_t>(town);
        store.stops[added].flags = 0;
        store.stops[last].next = added;
        last = added;
    }
    // Closing the ring comes last, after however many stops could be allocated; a single stop ends
    // up pointing at itself.
    store.stops[last].next = first;
    Fleet().ships[ship].routeStop = first;
    ViewNotify().ShipRouteEdited();
}

void ExecuteRouteStopFlags(GameCommand& command) {
    const uint32_t stop = command.params[0];
    if (!IsLiveStop(stop)) return;
    AutoRouteStop& s = g_RouteStore.stops[stop];
    uint8_t flags = command.GetByte(8);
    // Bit 1 is accepted only for a Hanseatic town. Elsewhere it is replaced by ROUTESTOP_SKIP, so
    // 5 becomes 4 plus the skip flag; with no valid town it is just removed.
    if (flags & 1) {
        if (!IsTown(s.town)) {
            flags = static_cast<uint8_t>(flags & ~1);
        } else if (!(g_World.GetTown(s.town)->flags & TOWN_HANSEATIC)) {
            flags = static_cast<uint8_t>((flags & ~1) | ROUTESTOP_SKIP);
        }
    }
    // The whole byte is replaced, so a sender changing one bit must pass along the others it wants
    // kept.
    s.flags = flags;
    ViewNotify().ShipRouteEdited();
}

GameCommand MakeRouteStartStopCommand(uint32_t ship, bool start) {
    return command_detail::Make(CMD_ROUTE_START_STOP, ship, start ? 1u : 0u);
}

GameCommand MakeRouteGoodOrderCommand(uint16_t stop, uint16_t merchant, uint16_t good, uint16_t position,
                                      int32_t priceLimit, int32_t amount) {
    // The two zeros only reserve the bytes the four SetU16 calls fill. A negative price, meaning a
    // purchase, survives the unsigned cast because the handler casts it back.
    GameCommand c = command_detail::Make(CMD_ROUTE_GOOD_ORDER, 0, 0, static_cast<uint32_t>(priceLimit),
                                         static_cast<uint32_t>(amount));
    c.SetU16(4, stop);
    c.SetU16(6, merchant);
    c.SetU16(8, good);
    c.SetU16(10, position);
    return c;
}

// Passing an invalid town without `insert` asks for removal. The ship matters only when the town
// changes.
GameCommand MakeRouteStopEditCommand(uint32_t stop, bool insert, uint32_t town, uint32_t ship) {
    return command_detail::Make(CMD_ROUTE_STOP_EDIT, stop, insert ? 1u : 0u, town, ship);
}

GameCommand MakeRouteMoveStopCommand(uint32_t ship, uint32_t stop, uint32_t after, bool makeFirst) {
    return command_detail::Make(CMD_ROUTE_EDIT, ship, stop, after, makeFirst ? 1u : 0u);
}

// The handler ignores a request for 0 stops or for more than ROUTE_CREATE_MAX_STOPS.
GameCommand MakeRouteCreateCommand(uint32_t ship, uint32_t town, uint32_t stops) {
    return command_detail::Make(CMD_ROUTE_CREATE, ship, town, stops);
}

GameCommand MakeRouteStopFlagsCommand(uint32_t stop, uint8_t flags) {
    return command_detail::Make(CMD_ROUTE_STOP_FLAGS, stop, flags);
}
