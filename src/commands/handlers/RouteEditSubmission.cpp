// The pending route edit becomes commands at the end of a lockstep step.
#include "commands/handlers/RouteEditSubmission.h"

#include <mutex>

#include "commands/CommandBlock.h"
#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "fleet/Convoy.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
constexpr uint32_t kTownNoLargeShips = 0x1;
constexpr uint8_t kDroppedStop = ROUTE_TOWN_UNUSED;

// Stops of the edit up to the one that ends it.
uint32_t PendingLength(const PendingRouteEdit& edit) {
    for (uint32_t i = 0; i < edit.stops.size(); ++i)
        if (edit.stops[i].next == 0) return i + 1;
    return static_cast<uint32_t>(edit.stops.size());
}

// Stops in the ring from `start`; 0 when it is longer than `most` or leaves the stop array.
uint32_t CountRingUpTo(uint16_t start, uint32_t most) {
    uint32_t n = 0;
    uint16_t s = start;
    do {
        if (s >= g_RouteStore.stopCount || ++n > most) return 0;
        s = g_RouteStore.stops[s].next;
    } while (s != start);
    return n;
}

bool OutgoingFull(CSession& session) {
    std::lock_guard<std::mutex> lock(session.outgoingLock);
    return session.outgoing.count >= BLOCK_COMMANDS;
}

// Posts unless the outgoing block is full; false means: stop and try again next step.
bool Post(CSession& session, const GameCommand& command) {
    if (OutgoingFull(session)) return false;
    return session.SendCommand(command);
}

GameCommand MakeRouteCommand(uint32_t type, uint32_t a, uint32_t b, uint32_t c = 0, uint32_t d = 0) {
    return command_detail::Make(type, a, b, c, d);
}

void Finish(PendingRouteEdit& edit) {
    edit.FreeBuffer();
    edit.ship = ROUTE_EDIT_NO_SHIP;
}

void SubmitOverNetwork(PendingRouteEdit& edit, CSession& session, CShip& lead, uint32_t owner,
                       uint32_t length, uint32_t valid, uint8_t firstTown) {
    if (lead.routeFlags == SHIPROUTE_ACTIVE &&
        !Post(session, MakeRouteCommand(CMD_ROUTE_START_STOP, edit.ship, 0)))
        return;

    const uint16_t start = lead.routeStop;
    if (CountRingUpTo(start, valid) != valid) {
        if (edit.createPosted) {
            // The create is on its way through the stream; a second one would rebuild the ring
            // under the differences sent meanwhile.
            if (++edit.waitedSteps > ROUTE_EDIT_CREATE_WAIT_STEPS) Finish(edit);
            return;
        }
        if (Post(session, MakeRouteCommand(CMD_ROUTE_CREATE, edit.ship, firstTown, valid))) {
            edit.createPosted = true;
            edit.waitedSteps = 0;
        }
        return;
    }

    uint16_t r = start;
    for (uint32_t i = 0; i < length; ++i) {
        const AutoRouteStop& want = edit.stops[i];
        if (want.town == kDroppedStop) continue;
        const AutoRouteStop& have = g_RouteStore.stops[r];
        // A new town resets the stop's flags and limits, so everything is sent again for it.
        const bool retarget = have.town != want.town;
        if (retarget && !Post(session, MakeRouteCommand(CMD_ROUTE_STOP_EDIT, r, 0, want.town, edit.ship)))
            return;
        if ((retarget || have.flags != want.flags) &&
            !Post(session, MakeRouteCommand(CMD_ROUTE_STOP_FLAGS, r, want.flags)))
            return;
        for (uint32_t p = 0; p < ROUTE_GOODS; ++p) {
            const uint32_t g = want.order[p];
            if (g >= ROUTE_GOODS) continue;
            if (!retarget && have.order[p] == g && have.price[g] == want.price[g] &&
                have.amount[g] == want.amount[g])
                continue;
            // The good-order command sets the price from C and the amount from D.
            const GameCommand order =
                MakeRouteCommand(CMD_ROUTE_GOOD_ORDER, r | (owner << 16), g | (p << 16),
                                 static_cast<uint32_t>(want.price[g]), static_cast<uint32_t>(want.amount[g]));
            if (!Post(session, order)) return;
        }
        r = have.next;
    }
    Finish(edit);
}

void SubmitLocally(PendingRouteEdit& edit, CShip& lead, uint32_t length, uint32_t valid, uint8_t firstTown) {
    lead.routeFlags = 0;
    GameCommand create = MakeRouteCommand(CMD_ROUTE_CREATE, edit.ship, firstTown, valid);
    create.Execute();
    // Copy only into a ring of exactly the valid stops; anything else would wrap round and
    // overwrite stops already written.
    const uint16_t start = lead.routeStop;
    if (CountRingUpTo(start, valid) != valid) {
        Finish(edit);
        return;
    }
    uint16_t r = start;
    for (uint32_t i = 0; i < length; ++i) {
        const AutoRouteStop& want = edit.stops[i];
        if (want.town == kDroppedStop) continue;
        AutoRouteStop& stop = g_RouteStore.stops[r];
        stop.town = want.town;
        stop.flags = want.flags;
        for (uint32_t p = 0; p < ROUTE_GOODS; ++p) {
            stop.order[p] = want.order[p];
            stop.price[p] = want.price[p];
            stop.amount[p] = want.amount[p];
        }
        r = stop.next;
    }
    Finish(edit);
}
} // namespace

void PendingRouteEdit::Set(const AutoRouteStop* first, uint32_t count, uint32_t shipIndex) {
    stops.clear();
    if (first && count) stops.assign(first, first + count);
    ship = shipIndex;
    createPosted = false;
    waitedSteps = 0;
}

void PendingRouteEdit::FreeBuffer() {
    std::vector<AutoRouteStop>().swap(stops);
    createPosted = false;
    waitedSteps = 0;
}

void SubmitRouteEdit(PendingRouteEdit& edit, CSession& session) {
    if (!edit.IsPending()) return;
    const uint16_t shipCount = g_FleetManager.GetShipCount();
    if (edit.ship >= shipCount) {
        edit.FreeBuffer();
        return;
    }
    CShip& ship = g_FleetManager.ships[edit.ship];
    const uint32_t owner = ship.owner;
    if (owner >= g_World.merchantCount) {
        // A ship without a merchant has no route to edit.
        edit.FreeBuffer();
        return;
    }

    // The route belongs to the convoy's leader, and the convoy's largest ship decides which
    // harbours it can enter.
    uint16_t decider = static_cast<uint16_t>(edit.ship);
    bool large = ship.type >= 2;
    if (const CConvoy* c = g_FleetManager.GetConvoy(ship.convoy)) {
        if (c->leader < shipCount) decider = c->leader;
        large = false;
        uint32_t steps = 0;
        for (uint16_t s = c->firstShip; s < shipCount && steps <= shipCount;
             s = g_FleetManager.ships[s].next, ++steps)
            if (g_FleetManager.ships[s].type >= 2) large = true;
    }
    CShip& lead = g_FleetManager.ships[decider];

    const uint32_t length = PendingLength(edit);
    uint32_t valid = 0;
    uint8_t firstTown = kDroppedStop;
    for (uint32_t i = 0; i < length; ++i) {
        AutoRouteStop& stop = edit.stops[i];
        const CTown* t = g_World.GetTown(stop.town);
        if (!t || (large && (t->flags & kTownNoLargeShips))) {
            stop.town = kDroppedStop;
            continue;
        }
        // Without a kontor there is nothing to move between ship and kontor.
        if (!g_World.GetOrCreateKontor(owner, stop.town, false))
            for (uint32_t g = 0; g < ROUTE_GOODS; ++g)
                if (stop.price[g] == 0) stop.amount[g] = 0;
        if (valid == 0) firstTown = stop.town;
        ++valid;
    }
    if (valid == 0) {
        edit.FreeBuffer();
        return;
    }

    if (session.IsNetworked())
        SubmitOverNetwork(edit, session, lead, owner, length, valid, firstTown);
    else
        SubmitLocally(edit, lead, length, valid, firstTown);
}
