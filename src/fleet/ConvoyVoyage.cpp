/*
 * Carries a convoy from leaving a harbour to entering the next one, with expeditions and automatic
 * trade routes as side paths. Members form a chain of ship indices that starts at firstShip and
 * runs through each ship's next. The leader alone holds the route and the course, and the others
 * copy its position at each sea step. Depart starts the voyage, SailStep moves it and passes it on
 * when the route ends, and RunRouteStop trades and picks the next leg. Ships, convoys, route stops
 * and events live in global managers, so changes here are seen by the whole game at once.
 */
#include "fleet/ConvoyVoyage.h"

#include <algorithm>
#include <vector>

#include "Rand.h"
#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "commands/handlers/ConvoyCommands.h"
#include "events/EventQueue.h"
#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "fleet/AutoRoute.h"
#include "fleet/Convoy.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaRoute.h"
#include "fleet/Ship.h"
#include "world/ExplorationMask.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {
// The navigation map drops its drawing of the leader's route where this machine's player owns it.
void DropLeaderRoute(const CConvoy& c, uint16_t leader) {
    if (c.owner == g_Session.localMerchantIndex) ViewNotify().ShipRouteDropped(leader);
}
} // namespace

namespace {
// A blockaded or frozen town holds back departures and turns arrivals away, while the boycott flag
// matters only to a leader whose automatic route is active. Privateers follow their own rules in
// SailStep.
constexpr uint32_t kTownBlockaded = 0x200;
constexpr uint32_t kTownBoycott = 0x400;
constexpr uint32_t kTownFrozen = 0x4000000;
constexpr uint16_t kKindAskAtClosedHarbour = 0x2;
constexpr uint16_t kKindUnescorted = 0x10;
constexpr int32_t kExpeditionAway = 30000;
constexpr int32_t kStakeThreshold = 40000;
constexpr int32_t kStakeMax = 100000;
constexpr int32_t kStakeFloor = 10000;
constexpr uint16_t kTradePointsPerExpedition = 51;
constexpr uint16_t kTradePointsMax = 51200;
// Half of 0x10000: positions keep the map cell in the upper 16 bits and the fraction in the lower
// 16.
constexpr int32_t kCellMiddle = 0x7FFF;

// Works by pointer distance, so c must be an element of the manager's convoy array and never a
// copy.
uint16_t IndexOf(const CConvoy& c) {
    return static_cast<uint16_t>(&c - g_FleetManager.convoys.get());
}

CShip* Ship(uint16_t index) {
    return g_FleetManager.GetShip(index);
}

CMerchant* Merchant(uint32_t owner) {
    return g_World.GetMerchant(owner);
}

// An owner without a merchant is neither human nor computer: this test and IsComputer both return
// false, and SailStep treats such a convoy as pirates.
bool IsHuman(uint32_t owner) {
    const CMerchant* m = Merchant(owner);
    return m && m->aiKind == 0;
}

bool IsComputer(uint32_t owner) {
    const CMerchant* m = Merchant(owner);
    return m && m->aiKind != 0;
}

CTown* Town(uint32_t town) {
    return town < g_World.GetTownCount() ? g_World.GetTown(town) : nullptr;
}

// Keeps the cell and replaces the fraction: 0x00051234 with 0x7FFF becomes 0x00057FFF. The
// fraction must lie within 0 to 0xFFFF, or it would spill into the cell bits.
int32_t WithFraction(int32_t v, int32_t fraction) {
    return static_cast<int32_t>((static_cast<uint32_t>(v) & 0xFFFF0000u) | static_cast<uint32_t>(fraction));
}

// Calls f(index, ship) for each member in chain order, bounded by the fleet's size.
template <class F> void ForMembers(const CConvoy& c, F f) {
    CFleetManager& fm = g_FleetManager;
    uint32_t guard = 0;
    // The link is read after f returns, so f must not rewrite next. The guard ends the walk even
    // if the chain has become a loop.
    for (uint16_t s = c.firstShip; s < fm.shipCapacity && guard++ <= fm.shipCapacity; s = fm.ships[s].next)
        f(s, fm.ships[s]);
}

void AskAtSea(const CShip& ship, uint8_t kind, uint16_t leader) {
    g_Session.RequestInterruption(ship.owner, 0, static_cast<uint16_t>(ship.MapX()),
                                  static_cast<uint16_t>(ship.MapY()), kind, leader);
}

void StopMembers(const CConvoy& c) {
    ForMembers(c, [](uint16_t, CShip& s) {
        s.velocity[0] = s.velocity[1] = 0;
        s.currentSpeed = 0;
        s.changeMarks |= SHIPCHG_SPEED;
    });
}

void EndLeaderRoute(CShip& leader, uint16_t index, uint8_t kind) {
    // Only the flags go. routeStop keeps its value, so the ring of stops stays attached to the
    // leader.
    leader.routeFlags = static_cast<uint8_t>(leader.routeFlags & ~(SHIPROUTE_ACTIVE | SHIPROUTE_SUSPENDED));
    leader.changeMarks |= SHIPCHG_STOPPED;
    g_Session.RequestInterruption(leader.owner, 0, 0, leader.currentTown, kind, index);
}

// Whether `stop` lies in the ring of `ringStop`.
bool InRing(uint16_t ringStop, uint16_t stop) {
    const CRouteStore& store = g_RouteStore;
    uint16_t s = ringStop;
    // Stops at an index outside the store, or after stopCount + 1 steps if the links never lead
    // back to ringStop.
    for (uint32_t k = 0; k <= store.stopCount && s < store.stopCount; ++k) {
        if (s == stop) return true;
        s = store.stops[s].next;
        if (s == ringStop) break;
    }
    return false;
}

// Whether the stop is worth calling at for this convoy: the owner's members in chain order
// try it; a member of another owner ends the walk as well (it decides for the convoy).
bool ConvoyWantsStop(const CConvoy& c, uint16_t leaderIndex, uint16_t stop) {
    // This is more than a query: members other than the leader lose their own route here, even if
    // the answer is false.
    CRouteStore& store = g_RouteStore;
    CShip* leader = Ship(leaderIndex);
    bool found = false;
    uint32_t guard = 0;
    for (uint16_t i = c.firstShip; i < g_FleetManager.shipCapacity && guard++ <= g_FleetManager.shipCapacity;
         i = g_FleetManager.ships[i].next) {
        CShip& m = g_FleetManager.ships[i];
        if (m.owner != c.owner) return true;
        if (i == leaderIndex) {
            // IsStopUsable gets only the ship, so the candidate stop is lent to it through
            // routeStop and the leader's own stop is put back afterwards.
            const uint16_t own = m.routeStop;
            m.routeStop = stop;
            found = store.IsStopUsable(m);
            m.routeStop = own;
        } else {
            // A member follows the leader's ring now: its own ring goes, unless it is the
            // leader's own.
            if (m.routeStop != ROUTE_STOP_NONE && !(leader && InRing(leader->routeStop, m.routeStop)))
                store.FreeRoute(m.routeStop, false);
            m.routeStop = stop;
            found = store.IsStopUsable(m);
            m.routeStop = ROUTE_STOP_NONE;
        }
        if (found) return true;
    }
    return false;
}

// The temporary stop's order amounts shrink by what a member moved, so that the members
// share the stop's amounts instead of each moving all of them.
void ChargeDoneAmounts(AutoRouteStop& q, const int32_t before[SHIP_GOODS], const CShip& m) {
    for (uint32_t g = 0; g < ROUTE_GOODS; ++g) {
        // Positive when goods came aboard, negative when they left. With a price above 0, an
        // amount of 100 and cargo falling from 80 to 50, moved is -30 and 70 remain for the next
        // member.
        const int32_t moved = m.cargo[g] - before[g];
        if (moved == 0) continue;
        int32_t& a = q.amount[g];
        if (q.price[g] > 0) {
            a = std::max(0, a - std::max(0, -moved));
        } else if (q.price[g] < 0) {
            a = std::max(0, a - std::max(0, moved));
        } else if (a > 0) {
            // Without a price, the sign of the amount gives the direction. The clamp at 0 keeps an
            // overshoot from turning the order round: -100 with 30 unloaded becomes -70, and with
            // 120 unloaded it becomes 0.
            a = std::max(0, a - std::max(0, moved));
        } else if (a < 0) {
            a = std::min(0, a + std::max(0, -moved));
        }
    }
}
} // namespace

// Returns true only if the convoy is now leaving. On false it is idle or, at a closed harbour,
// waiting.
bool CConvoy::Depart() {
    CConvoy& c = *this;
    CFleetManager& fm = g_FleetManager;
    CShip* leader = Ship(c.leader);
    if (!leader) {
        c.state = SHIP_IDLE;
        return false;
    }
    if (!leader->CanLeadConvoy() || !leader->CanSail()) {
        c.changeMarks |= 0x20;
        c.state = SHIP_IDLE;
        leader->destinationTown = leader->currentTown;
        leader->state = SHIP_IDLE;
        leader->changeMarks = 0xA0;
        return false;
    }
    // The leader's destination becomes the town it lies in and its route is dropped, so a later
    // attempt needs a newly planned route.
    if (const CTown* t = Town(c.town); t && (t->flags & (kTownBlockaded | kTownFrozen))) {
        c.changeMarks |= 0x20;
        c.state = SHIP_WAITING;
        c.stateCounter = 256;
        leader->destinationTown = static_cast<uint8_t>(c.town);
        leader->state = SHIP_WAITING;
        leader->changeMarks = 0xA0;
        leader->stateCounter = 256;
        leader->ClearRoute(c.leader);
        return false;
    }
    leader->destinationTown = c.toTown;
    leader->SetOut();
    DropLeaderRoute(c, c.leader);
    c.kind = static_cast<uint16_t>(c.kind & ~kKindUnescorted);
    std::vector<uint16_t> unfit;
    ForMembers(c, [&](uint16_t i, CShip& s) {
        // Returning before the booking below keeps the cargo of a ship that stays behind out of
        // the destination's incoming goods.
        if (!s.CanSail()) {
            unfit.push_back(i);
            return;
        }
        // Goods under way to the destination, as a single ship books them on leaving.
        if (CTown* to = Town(c.toTown))
            for (uint32_t g = 0; g < SHIP_GOODS; ++g) {
                to->incomingAll[g] += s.cargo[g];
                to->incoming[g] += s.cargo[g];
            }
        // One member of another owner is enough to clear this flag. At a closed harbour SailStep
        // then sends the convoy to the nearest town instead of asking the player.
        if (s.owner != c.owner) c.kind = static_cast<uint16_t>(c.kind & ~kKindAskAtClosedHarbour);
        s.state = SHIP_LEAVING;
        s.lastTown = static_cast<uint8_t>(c.town);
        s.destinationTown = c.toTown;
        s.changeMarks |= SHIPCHG_STATE;
        s.arrivalTick = leader->arrivalTick;
    });
    // Taken out after the walk, which must not follow a link that the removal rewrites.
    for (uint16_t i : unfit) {
        CShip& s = fm.ships[i];
        s.destinationTown = s.currentTown;
        s.changeMarks |= SHIPCHG_CONVOY;
        c.changeMarks |= 0x4020;
        fm.RemoveShipFromConvoy(i);
        s.state = SHIP_IDLE;
    }
    c.fromTown = static_cast<uint8_t>(c.town);
    // Comes after the removals, so that the speed is worked out for the ships that really sail.
    c.RecalcSpeed();
    c.state = SHIP_LEAVING;
    c.stateCounter = 1;
    return true;
}

// Returns true while the convoy remains at sea, and false once it has no leader or has passed to
// another stage such as entering, attacking or an expedition. A privateer before a frozen town
// gets countDown back instead.
bool CConvoy::SailStep(bool countDown) {
    CConvoy& c = *this;
    CFleetManager& fm = g_FleetManager;
    CShip* leader = Ship(c.leader);
    if (!leader) {
        c.leader = SHIP_NONE;
        return false;
    }
    const uint32_t tick = g_World.tick;
    // Wear depends on the owner: in 128 ticks a human's ship loses 32 points of condition, any
    // other ship 3, at ticks 40, 80 and 120 of the cycle.
    const int32_t every4 = tick % 4 == 0 ? 1 : 0;
    const uint32_t t128 = tick % 128;
    const int32_t sparse = (t128 == 40 || t128 == 80 || t128 == 120) ? 1 : 0;
    if (leader->condition <= 0) c.UpdateMembers();

    const int16_t oldX = leader->MapX(), oldY = leader->MapY();
    leader->posX += leader->velocity[0];
    leader->posY += leader->velocity[1];
    // Marked only when the map cell changes, not for movement within a cell.
    const uint16_t moved = (leader->MapX() != oldX || leader->MapY() != oldY) ? SHIPCHG_POSITION : 0;
    const int32_t px = leader->posX, py = leader->posY;

    // Points at the field that holds the current index, be it firstShip or a ship's next. A ship
    // is unlinked by one write through it, and link then stays put so that the successor is looked
    // at next.
    uint16_t* link = &c.firstShip;
    uint32_t guard = 0;
    while (*link < fm.shipCapacity && guard++ <= fm.shipCapacity) {
        const uint16_t i = *link;
        CShip& s = fm.ships[i];
        s.changeMarks |= moved;
        s.posX = px;
        s.posY = py;
        s.condition -= IsHuman(s.owner) ? every4 : sparse;
        if (s.condition < 1) {
            *link = s.next;
            // Must run while s.convoy still names the fleet, as it is reset a few lines below.
            if (c.IsActiveWarFleet(s.convoy))
                g_EventQueue.AddWarFleetEntry(
                    c.eventId, WarFleetEntry{2, s.owner, static_cast<int16_t>(s.nameIndex)}, true);
            if (c.leader == i) {
                fm.ClearShipLinks(i);
                c.leader = SHIP_NONE;
            }
            s.condition = 0;
            if (s.state != SHIP_PIRATE) s.state = SHIP_AT_SEA;
            s.changeMarks |= 0x160;
            s.convoy = SHIP_NONE;
            // Alone at sea without condition: the tick takes it as lost.
            s.next = fm.seaShipsHead;
            // next now serves the list of single ships at sea. This is possible only because the
            // convoy chain took over its old value when the ship was unlinked.
            fm.seaShipsHead = i;
            continue;
        }
        if (countDown) {
            const uint16_t before = static_cast<uint16_t>(s.morale);
            s.morale = static_cast<int16_t>(before - 1);
            // The low byte counts down and the high byte is the level. A low byte of 0 makes the
            // decrement borrow, as in 0x0300 to 0x02FF, so the level changes once in 256 steps.
            if ((before & 0xFF) == 0) {
                s.changeMarks |= SHIPCHG_MORALE;
                // Holds the level at -1: 0xFF00 falls to 0xFEFF, whose high byte is -2, and is set
                // to 0xFFFF. Morale thus never wraps round to large positive values.
                if (static_cast<int8_t>(static_cast<uint16_t>(s.morale) >> 8) < -1)
                    s.morale = static_cast<int16_t>((static_cast<uint16_t>(s.morale) & 0xFF) | 0xFF00);
            }
        }
        link = &s.next;
    }
    // Fetched again because the walk may have struck the leader from the convoy.
    leader = Ship(c.leader);
    if (!leader) return false;
    const uint16_t li = c.leader;

    const SeaRoute* route = leader->GetRoute();
    if (!route || route->points.empty()) {
        // A computer's convoy gets a new route from its last town. A human's stays where it is
        // until something gives it one.
        if (IsComputer(c.owner)) leader->SailToNearestTown(li, leader->lastTown);
        c.changeMarks |= 0x80;
        StopMembers(c);
        return true;
    }
    const int32_t count = static_cast<int32_t>(route->points.size());
    if (leader->routeIndex < count) {
        const RoutePoint p = route->points[leader->routeIndex];
        // A point counts as reached only when the leader's cell equals it exactly.
        if (leader->MapX() != p.x || leader->MapY() != p.y) return true;
        leader->velocity[0] = leader->velocity[1] = 0;
        // The next leg starts from the middle of the cell, so fractions left over from the last
        // leg do not add up. The other members take over this position at the next step.
        leader->posX = WithFraction(leader->posX, kCellMiddle);
        leader->posY = WithFraction(leader->posY, kCellMiddle);
        ++leader->routeIndex;
        if (leader->routeIndex < count) {
            c.RecalcSpeed();
            const RoutePoint n = route->points[leader->routeIndex];
            // The leader sails at the pace of the slowest member, as all ships share its position.
            leader->SetCourse(static_cast<int32_t>(c.slowestSpeed), n.x, n.y);
            // Multiplied before dividing to keep precision: a slowest speed of 230 gives 230 * 64
            // / 115 + 4 = 132.
            const int32_t shown = static_cast<int32_t>(c.slowestSpeed * 64u / 115u + 4u);
            fm.SetConvoyMotion(leader->arrivalTick, shown, IndexOf(c), leader->heading);
            return true;
        }
    }

    // The route has ended.
    const RoutePoint end = route->points.back();
    const int32_t found = TownAtPoint(end.x, end.y);
    CTown* town = found >= 0 ? Town(static_cast<uint32_t>(found)) : nullptr;
    const uint8_t t = town ? static_cast<uint8_t>(found) : TOWN_NONE;
    if (!Merchant(c.owner)) {
        leader->ClearRoute(li);
        leader->state = SHIP_PIRATE;
        c.state = SHIP_PIRATE;
        // Pirates that reach a town other than the one they came from report it through c.town and
        // return false. Otherwise they stay at sea with no town.
        if (town && t != c.fromTown) {
            c.town = t;
            return false;
        }
        c.town = TOWN_NONE;
        return true;
    }
    if (!town) {
        leader->ClearRoute(li);
        // Two bytes, low byte first: 0x34, 0x12 gives 0x1234. An expedition starts only if this is
        // below 0x7FFF and the leader has reached the strip at the map's edge.
        const uint16_t planned = static_cast<uint16_t>(c.expeditionData[0] | (c.expeditionData[1] << 8));
        if (planned < 0x7FFF && leader->MapX() < EXPEDITION_EDGE_X &&
            leader->MapY() > EXPEDITION_EDGE_Y_MIN && leader->MapY() < EXPEDITION_EDGE_Y_MAX) {
            c.StartExpedition();
            DropLeaderRoute(c, li);
            return false;
        }
        StopMembers(c);
        if (IsHuman(c.owner)) AskAtSea(*leader, VOYAGE_ASK_CLOSED_HARBOUR, li);
        DropLeaderRoute(c, li);
        return true;
    }

    leader->ClearRoute(li);
    fm.SetConvoyMotion(0, 0, IndexOf(c), leader->heading);
    if (leader->privateer) {
        if (town->flags & kTownFrozen) {
            if (IsHuman(c.owner)) AskAtSea(*leader, VOYAGE_ASK_CLOSED_HARBOUR, li);
            DropLeaderRoute(c, li);
            return countDown;
        }
        c.fromTown = t;
        c.state = SHIP_ATTACKING;
        c.toTown = TOWN_NONE;
        // The members copy this value below, so they have a current town during the attack only if
        // that town is blockaded.
        c.town = (town->flags & kTownBlockaded) ? t : TOWN_NONE;
        ForMembers(c, [&](uint16_t, CShip& s) {
            s.changeMarks |= 0x28;
            s.currentTown = static_cast<uint8_t>(c.town);
            s.destinationTown = TOWN_NONE;
            s.stateCounter = 0;
            s.state = SHIP_ATTACKING;
        });
        return false;
    }
    if ((town->flags & (kTownBlockaded | kTownFrozen)) ||
        ((town->flags & kTownBoycott) && (leader->routeFlags & SHIPROUTE_ACTIVE))) {
        if (IsHuman(c.owner) && (c.kind & kKindAskAtClosedHarbour)) {
            if (leader->routeFlags & SHIPROUTE_ACTIVE) g_RouteStore.SendShipToNextStop(*leader, li);
            // Still the same town after the route was moved on means there is nowhere else to go,
            // so the player is asked and the automatic route ends.
            if (leader->destinationTown == t) {
                AskAtSea(*leader, VOYAGE_ASK_CLOSED_HARBOUR, li);
                leader->routeFlags =
                    static_cast<uint8_t>(leader->routeFlags & ~(SHIPROUTE_ACTIVE | SHIPROUTE_SUSPENDED));
            }
        } else {
            leader->SailToNearestTown(li, t);
        }
        c.fromTown = t;
        // The turned-away convoy counts as coming from this town, although it never entered.
        ForMembers(c, [&](uint16_t, CShip& s) { s.lastTown = t; });
        c.town = TOWN_NONE;
        DropLeaderRoute(c, li);
        return true;
    }
    c.town = t;
    c.toTown = t;
    c.state = SHIP_ENTERING;
    c.stateCounter = 0;
    ForMembers(c, [&](uint16_t, CShip& s) {
        s.changeMarks |= 0x28;
        s.currentTown = t;
        s.destinationTown = t;
        s.stateCounter = 0;
        s.state = SHIP_ENTERING;
    });
    c.changeMarks |= 0x8;
    DropLeaderRoute(c, li);
    return false;
}

void CConvoy::StartExpedition() {
    CConvoy& c = *this;
    CFleetManager& fm = g_FleetManager;
    uint16_t slot = EVENT_NONE;
    if (ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_EXPEDITION, &slot)) {
        e->SetU16(8, IndexOf(c));
        e->SetU16(10, 0xFFFF);
        // The start tick travels with the event. ReturnExpedition needs such a tick to date the
        // losses.
        e->SetU32(12, g_World.tick);
    }
    c.state = SHIP_EXPEDITION;
    // Takes the leader out of the ordering by x while it is off the map; ReturnExpedition inserts
    // it again.
    if (c.leader < fm.shipCapacity) fm.ClearShipLinks(c.leader);
    ViewNotify().ShipMenuSelectionChanged();
    if (IsComputer(c.owner)) {
        CMerchant* m = Merchant(c.owner);
        // A quarter of the cash, at most 100000: 200000 gives 50000, and from 400000 on the cap
        // holds. At 40000 or less the stake is 10000 and the cash is left alone.
        if (m->cash > kStakeThreshold) {
            c.expeditionStake = std::min(m->cash >> 2, kStakeMax);
            m->cash -= c.expeditionStake;
        } else {
            c.expeditionStake = kStakeFloor;
        }
    }
    ForMembers(c, [](uint16_t, CShip& s) {
        // 30000 << 16 still fits in a signed 32-bit position.
        s.posX = kExpeditionAway << 16;
        s.posY = kExpeditionAway << 16;
        s.state = SHIP_EXPEDITION;
    });
}

// Sorts the ships into survivors and losses by condition, then either dissolves the convoy or
// sends it towards the town it left from.
void CConvoy::ReturnExpedition(uint32_t startTick) {
    CConvoy& c = *this;
    CFleetManager& fm = g_FleetManager;
    const uint32_t now = g_World.tick;
    CMerchant* owner = Merchant(c.owner);
    uint16_t keptCaptain = SHIP_NONE;
    uint16_t letters = 0;
    bool survivorSeen = false;

    uint16_t* link = &c.firstShip;
    uint32_t guard = 0;
    while (*link < fm.shipCapacity && guard++ <= fm.shipCapacity) {
        const uint16_t i = *link;
        CShip& s = fm.ships[i];
        if (s.condition > 0) {
            s.posX = EXPEDITION_RETURN_X << 16;
            s.posY = EXPEDITION_RETURN_Y << 16;
            s.state = SHIP_AT_SEA;
            s.privateer = 0;
            survivorSeen = true;
            link = &s.next;
            continue;
        }
        if (i == c.leader) {
            c.leader = SHIP_NONE;
            // The lost leader's first person is cut from the list and kept for a new leader. The
            // rest of the list stays with the ship.
            keptCaptain = s.captain;
            PersonRecord* p = fm.GetPerson(keptCaptain);
            s.captain = p ? p->next : SHIP_NONE;
            if (p) p->next = 0xFFFF;
        }
        *link = s.next;
        s.next = s.convoy = s.xPrev = s.xNext = SHIP_NONE;
        s.state = SHIP_LOST;
        if (IsHuman(c.owner)) {
            PlayerMessage letter;
            letter.type = BRIEFSINN_EXPEDITIONSVERLUST;
            letter.subject = owner->homeTown;
            // The day of the loss, spread over the voyage by the ship's index.
            const uint32_t lostTick =
                (letters == 0 && !survivorSeen)
                    ? now - TICKS_PER_DAY
                    : startTick + (uint32_t{i} + 10u) * (now - startTick) / (uint32_t{fm.shipCapacity} + 10u);
            ExpeditionLossLetter{s.nameIndex, s.type, lostTick}.WriteTo(letter);
            g_MessageQueue.Post(c.owner, letter);
            ++letters;
        }
    }
    if (letters)
        g_Session.RequestInterruption(c.owner, 0, 0, owner ? owner->homeTown : TOWN_NONE,
                                      VOYAGE_ASK_EXPEDITION_LOSSES, letters);
    // No survivor: the convoy is freed before the stake is paid back, so the stake is lost with
    // it. Nothing may touch c after FreeConvoy.
    if (c.firstShip >= fm.shipCapacity) {
        fm.ReleasePirate(keptCaptain);
        fm.FreeConvoy(IndexOf(c));
        return;
    }
    if (c.leader >= fm.shipCapacity) {
        c.UpdateMembers();
        // The kept captain moves to the new leader only if that ship has none; otherwise he is
        // released, so that he is not left without a ship.
        if (CShip* l = Ship(c.leader); l && !fm.GetPerson(l->captain))
            l->captain = keptCaptain;
        else
            fm.ReleasePirate(keptCaptain);
        c.kind = static_cast<uint16_t>(c.kind & ~kKindUnescorted);
    }
    c.state = SHIP_AT_SEA;
    c.expeditionIndex = 0xFFFF;
    if (owner) owner->cash += c.expeditionStake;
    c.expeditionStake = 0;
    const uint32_t towns = g_World.GetTownCount();
    // The remainder brings any stored value into the range of existing towns, and the zero check
    // avoids a division by zero.
    c.toTown = towns ? static_cast<uint8_t>(c.fromTown % towns) : TOWN_NONE;
    if (CShip* l = Ship(c.leader)) l->PlanRoute(c.toTown, 0, 0, c.leader);
    c.RecalcSpeed();
    // Inserted by x, so the return position must already be set, as the walk above has done.
    if (c.leader < fm.shipCapacity) fm.InsertShipByX(c.leader, SHIP_NONE);
    if (owner) {
        if (owner->aiKind == 0)
            g_Session.RequestInterruption(c.owner, 0, EXPEDITION_RETURN_X, EXPEDITION_RETURN_Y,
                                          VOYAGE_ASK_EXPEDITION_BACK, c.leader);
        // Added in 32 bits and capped before narrowing: 51180 + 51 = 51231 becomes 51200.
        owner->tradePoints = static_cast<uint16_t>(
            std::min<uint32_t>(uint32_t{owner->tradePoints} + kTradePointsPerExpedition, kTradePointsMax));
    }
}

// In the stop's town the convoy repairs or trades and then looks for the next stop with work.
// Elsewhere it first heads for the current stop, if that is still worth a call.
void CConvoy::RunRouteStop() {
    CConvoy& c = *this;
    CFleetManager& fm = g_FleetManager;
    CRouteStore& store = g_RouteStore;
    const uint16_t li = c.leader;
    CShip* leader = Ship(li);
    if (!leader) return;
    const uint16_t r = leader->routeStop;
    if (!store.GetStop(r)) return;
    const uint8_t stopTown = store.stops[r].town;
    int32_t wait = 64;

    if (c.town == stopTown && Town(stopTown)) {
        CTown& town = *Town(stopTown);
        if (store.stops[r].flags & ROUTESTOP_REPAIR) {
            if (town.buildingFlags & TB_REPAIR_DOCK) {
                ForMembers(c, [&](uint16_t, CShip& s) {
                    // One member below nine tenths of its condition sends the whole convoy: 89 of
                    // 100 does, 90 does not. The 64-bit products cannot overflow.
                    if (int64_t{s.condition} * 10 < int64_t{s.maxCondition} * 9) c.state = SHIP_TO_SHIPYARD;
                });
            } else {
                // Without a dock the repair order is removed from the route itself, so it is not
                // tried on later circuits either.
                store.stops[r].flags = static_cast<uint8_t>(store.stops[r].flags & ~ROUTESTOP_REPAIR);
            }
        }
        if (c.state == SHIP_TO_SHIPYARD) {
            if (town.StartShipRepair(li)) {
                // Leaves before any trade. The route is only suspended, and routeStop still names
                // this stop.
                leader->routeFlags = SHIPROUTE_SUSPENDED;
                return;
            }
            c.state = SHIP_IDLE;
        }
        // An arrival reports the circuit; trading again after a wait here does not.
        const bool arrived = leader->lastTown != stopTown;
        leader->lastTown = stopTown;
        const bool report = arrived && (store.stops[r].flags & ROUTESTOP_FIRST) != 0;
        const uint16_t q = store.AllocStop();
        CKontor* kontor = g_World.GetOrCreateKontor(c.owner, stopTown, true);
        int32_t collected = 0;
        if (q != ROUTE_STOP_NONE) {
            store.stops[q] = store.stops[r];
            // The copy is a ring of its own, so freeing it later leaves the real route alone. Its
            // amounts can shrink as members trade while the route keeps the full orders for the
            // next circuit.
            store.stops[q].next = q;
            store.stops[q].flags = 0;
            ForMembers(c, [&](uint16_t, CShip& m) {
                if (m.owner != c.owner) return;
                const uint16_t ownStop = m.routeStop;
                const uint16_t ownCaptain = m.captain;
                // A member without a captain borrows the leader's for the trade. Captain and stop
                // are put back right after, so that no two ships keep the same person.
                const bool lend = !fm.GetPerson(m.captain);
                if (lend) m.captain = leader->captain;
                m.routeStop = q;
                int32_t before[SHIP_GOODS];
                std::copy(m.cargo, m.cargo + SHIP_GOODS, before);
                store.TradeAtStop(m, kontor);
                ChargeDoneAmounts(store.stops[q], before, m);
                m.routeStop = ownStop;
                if (lend) m.captain = ownCaptain;
                if (report) {
                    collected += m.tradeBalance;
                    // Reset once it is summed, so the next report covers only the new circuit.
                    m.tradeBalance = 0;
                }
                // The lowest morale decides the stay: 300 gives 1280 - 300 = 980, while 512 or
                // more leaves it at 64.
                if (m.morale < 512) wait = std::max<int32_t>(wait, 1280 - m.morale);
            });
            store.FreeRoute(q, false);
        }
        if (report) {
            const PersonRecord* captain = fm.GetPerson(leader->captain);
            PlayerMessage letter;
            letter.type = BRIEFSINN_MELDUNG_AUTOHANDEL;
            letter.subject = leader->currentTown;
            letter.SetU16(8, static_cast<uint16_t>(leader->nameIndex | 0x8000));
            letter.SetU16(10, captain ? static_cast<uint16_t>(captain->firstName * 256 + captain->familyName)
                                      : 0);
            letter.SetU32(12, static_cast<uint32_t>(collected));
            g_MessageQueue.Post(c.owner, letter);
        }
    } else {
        if (!leader->CanSail()) {
            g_Session.RequestInterruption(leader->owner, 0, 0, leader->currentTown, VOYAGE_ASK_CANNOT_SAIL,
                                          li);
            return;
        }
        if (ConvoyWantsStop(c, li, r)) {
            leader->state = SHIP_WAITING;
            leader->stateCounter = 1;
            leader->destinationTown = stopTown;
            leader->tradeTown = stopTown;
            return;
        }
    }

    if (!leader->CanSail()) {
        EndLeaderRoute(*leader, li, VOYAGE_ASK_CANNOT_SAIL);
        return;
    }
    const uint16_t n = store.NextStopWithWork(r, [&](uint16_t stop) { return ConvoyWantsStop(c, li, stop); });
    if (n == ROUTE_STOP_NONE) {
        // No stop has work, so the route ends at the stop it had reached and can be taken up from
        // there.
        leader->routeStop = r;
        EndLeaderRoute(*leader, li, VOYAGE_ASK_ROUTE_EXHAUSTED);
        return;
    }
    leader->routeStop = n;
    const uint8_t t = store.stops[n].town;
    c.state = SHIP_WAITING;
    leader->state = SHIP_WAITING;
    leader->destinationTown = t;
    leader->tradeTown = t;
    if (n == r && c.town == t) {
        // Only this stop still has work: the convoy waits a day and trades here again, with no
        // report, as it made no circuit.
        leader->stateCounter = static_cast<uint16_t>(std::max<int32_t>(wait, kRouteRetryWait));
        leader->lastTown = t;
        c.toTown = t;
        return;
    }
    leader->stateCounter = static_cast<uint16_t>(wait);
    leader->PlanRoute(t, 0, 0, li);
}

void CConvoy::WaitStep() {
    CConvoy& c = *this;
    ForMembers(c, [](uint16_t, CShip& s) {
        if (s.state != SHIP_HARBOUR_OUT_MISSION) {
            s.changeMarks |= SHIPCHG_STATE;
            s.state = SHIP_HARBOUR_OUT_MISSION;
            s.stateCounter = 0;
        }
        // The counter rests at 32, so the speed is cleared and marked just once, on the 32nd step.
        if (s.stateCounter < 32 && ++s.stateCounter == 32) {
            s.changeMarks |= SHIPCHG_SPEED;
            s.currentSpeed = 0;
        }
    });
}

void CConvoy::ConsiderExpedition() {
    CConvoy& c = *this;
    CMerchant* m = Merchant(c.owner);
    if (!m || m->aiKind == 0) return;
    // Cleared before the further checks, so a computer's convoy never waits for an answer at a
    // closed harbour, whether or not an expedition follows.
    c.kind = static_cast<uint16_t>(c.kind & ~kKindAskAtClosedHarbour);
    if (g_World.startedWithDate || g_World.graceDays || g_Session.localPlayerId != 0 || !Ship(c.leader))
        return;
    bool fit = true;
    ForMembers(c, [&](uint16_t, CShip& s) {
        // At least 15/16 of full condition is needed, for example 150 of 160, and a load of at
        // most 5000. One unfit ship rules out the whole convoy.
        if (s.condition < s.maxCondition - (s.maxCondition >> 4) || s.load > 5000) fit = false;
    });
    if (!fit) return;
    const uint16_t ci = IndexOf(c);
    // Start and waypoints go out as commands instead of changing the convoy here. The random part
    // adds 0 to 31, so the last argument lies between 20 and 51.
    g_Session.SendCommand(
        MakeStartExpeditionCommand(0, ci, 0, static_cast<uint8_t>(20 + (crt::rand() & 31))));
    for (uint16_t slot = 0; slot < 4; ++slot) {
        int32_t x = -1, y = -1;
        Expedition::PickDestination(m->exploration, x, y, false, static_cast<uint8_t>(crt::rand()));
        g_Session.SendCommand(
            MakeExpeditionWaypointCommand(ci, slot, static_cast<uint16_t>(x), static_cast<uint16_t>(y), 3));
    }
}
