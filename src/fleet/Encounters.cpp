// Encounters at sea: the proximity questions on the x-order list, the sighting of ships by the
// players' ships, pursuit, the start of a battle between two convoys, the harbour and blockade
// battles, and the settlement of a battle's outcome for a convoy.
#include "fleet/Encounters.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "events/ScheduledEvent.h"
#include "events/WorldEvents.h"
#include "fleet/AutoRoute.h"
#include "fleet/Convoy.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "seabattle/BattleTable.h"
#include "seabattle/SeaBattle.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

// Sixteen courses, about 10 units long each, so that courses can be compared without trigonometry.
// Opposite courses lie eight entries apart: 1 is {-10, 0} and 9 is {10, 0}. Readers mask the index
// with 15.
const int8_t g_HeadingVector[16][2] = {{-9, 4}, {-10, 0}, {-9, -4}, {-7, -7}, {-4, -9}, {0, -10},
                                       {4, -9}, {7, -7},  {9, -4},  {10, 0},  {9, 4},   {7, 7},
                                       {4, 9},  {0, 10},  {-4, 9},  {-7, 7}};

// Bounds are in whole map units, the scale of MapX and MapY, and a ship on the border counts as
// inside.
const ShelterZone g_ShelterZones[3] = {
    {442, 1521, 658, 1691}, {2265, 147, 2332, 453}, {1497, 1263, 1578, 1444}};

namespace {
// While this is false AfterTimeStep returns at once, so the sighting links keep whatever they last
// held.
bool g_seaChartsOpen = false;

// Offsets of the event fields the fleet reads and writes.
constexpr size_t kBlockadeTown = 20;
// The war-fleet and the blockade settlement both write their progress here, so the offset has to
// fit both event types.
constexpr size_t kEventPhase = 21;
// Written as 16 bits, so it also covers byte 23.
constexpr size_t kEventTarget = 22;
constexpr size_t kWarFleetResult = 14;
constexpr uint16_t kConvoyStateBlockade = 9;
constexpr uint16_t kConvoyStateAtSea = 15;
constexpr uint16_t kTownBlockadeFlags = 0x600;

// The result can be null for an index that names no merchant, such as the owner of a pirate ship;
// callers test it.
CMerchant* MerchantOf(uint16_t index) {
    return g_World.GetMerchant(index);
}

// An index without a merchant counts as not human, so ownerless ships fall on the same side as
// computer merchants.
bool IsHuman(uint16_t merchant) {
    const CMerchant* m = MerchantOf(merchant);
    return m && m->aiKind == 0;
}

// An ownerless ship gives back the trade route it may have carried.
void FreeRouteStopOf(CShip& s) {
    // The index is reset even when no stop was found, so that a second call for the same ship
    // cannot free a stop that has since gone to another route.
    if (g_RouteStore.GetStop(s.routeStop)) g_RouteStore.FreeRoute(s.routeStop, true);
    s.routeStop = SHIP_NONE;
}

// Also used to ask whether a ship's town field names a town at all.
bool IsTownIndex(uint32_t town) {
    return town < g_World.GetTownCount();
}

// The live event of the slot when it has the type.
ScheduledEvent* LiveEvent(uint16_t slot, uint16_t type) {
    // A convoy stores just a slot number. The type is compared before any field is touched,
    // because the same offsets mean something else in an event of another type.
    ScheduledEvent* e = g_EventQueue.GetEvent(slot);
    return e && e->type == type ? e : nullptr;
}

// Letter 84 to the merchant who sank a pirate with a captain, and the news of it.
void PostPirateKill(uint8_t to, const PersonRecord& captain, uint16_t captainIndex, uint16_t ship) {
    // The captain comes as a record and not through the ship, so a caller that has already deleted
    // the ship can pass a copy.
    const CMerchant* m = MerchantOf(to);
    if (!m) return;
    PlayerMessage letter;
    letter.type = BRIEFSINN_PIRATENKILL;
    letter.subject = g_World.aldermanSeatTown;
    letter.SetU8(8, captain.firstName);
    letter.SetU8(9, captain.familyName);
    letter.SetU16(10, captainIndex);
    letter.SetU16(12, ship);
    g_MessageQueue.Post(to, letter);
}

void PostPirateKillNews(uint8_t o, const PersonRecord& captain) {
    if (const CMerchant* m = MerchantOf(o)) PostPirateFoughtNews(*m, captain.firstName, captain.familyName);
}
} // namespace

// The career stage is kept per town. A home town outside the table is sent as 0 instead of being
// used as an index.
void PostPirateFoughtNews(const CMerchant& m, uint8_t captainFirstName, uint8_t captainFamilyName) {
    PlayerMessage news;
    news.type = BRIEFSINN_SEESCHLACHTINFO;
    news.subject = m.homeTown;
    news.SetU8(8, m.male);
    news.SetU8(9, m.GetRank());
    news.SetU8(10, m.homeTown < MERCHANT_TOWNS ? m.careerStage[m.homeTown] : 0);
    news.SetU8(11, m.firstName);
    news.SetU8(12, m.familyName);
    news.SetU8(13, captainFirstName);
    news.SetU8(14, captainFamilyName);
    g_MessageQueue.Post(MESSAGE_TO_NEWS, news);
}

void SetSeaChartsOpen(bool open) {
    g_seaChartsOpen = open;
}

bool SeaChartsOpen() {
    return g_seaChartsOpen;
}

// Positions are 16.16 fixed point, so a squared distance has 32 fractional bits, which the shift
// drops. With dx = 20 map units (1310720) and dy = 0 the result is 400. An unknown ship is given
// the largest distance, so tests for nearness fail.
int64_t ShipDistanceSq(uint16_t a, uint16_t b) {
    const CShip* sa = g_FleetManager.GetShip(a);
    const CShip* sb = g_FleetManager.GetShip(b);
    if (!sa || !sb) return INT64_MAX;
    const int64_t dx = static_cast<int64_t>(sb->posX) - sa->posX;
    const int64_t dy = static_cast<int64_t>(sb->posY) - sa->posY;
    return (dx * dx + dy * dy) >> 32;
}

// ---- The x-order list ----

void CFleetManager::ResortShip(uint16_t ship) {
    // Restores ascending map x around one ship by swapping it with its neighbours. At equal x the
    // ship goes in front, which is why the test towards the front is strict and the one towards
    // the back is not.
    if (ship >= shipCapacity) return;
    CShip& s = ships[ship];
    const int32_t x = s.MapX();
    // Nearly always the ship is still in place between neighbours that name it back; this runs
    // for every moving ship every tick, so that case is settled before the walk.
    {
        const CShip* all = ships.get();
        const uint16_t p = s.xPrev, n = s.xNext;
        if ((p >= shipCapacity || (all[p].xNext == ship && all[p].MapX() < x)) &&
            (n >= shipCapacity || (all[n].xPrev == ship && all[n].MapX() >= x)))
            return;
    }
    // One counter serves both walks, so a list damaged into a ring ends the loops instead of
    // hanging the tick.
    uint32_t guard = 0;
    while (s.xPrev < shipCapacity && guard++ <= shipCapacity) {
        const uint16_t p = s.xPrev;
        CShip& ps = ships[p];
        if (ps.xNext != ship) {
            // A neighbour that does not name us back is not ours to move past.
            s.xPrev = SHIP_NONE;
            break;
        }
        if (ps.MapX() < x) break;
        // One swap towards the front: the order pp, p, ship, n becomes pp, ship, p, n. The outer
        // neighbours are relinked only where they exist; an index beyond the capacity marks the
        // end of the list.
        const uint16_t pp = ps.xPrev, n = s.xNext;
        if (pp < shipCapacity) ships[pp].xNext = ship;
        if (n < shipCapacity) ships[n].xPrev = p;
        s.xPrev = pp;
        s.xNext = p;
        ps.xPrev = ship;
        ps.xNext = n;
    }
    // If the first walk moved the ship, its new follower has an x at least as large and this loop
    // stops at once. It does work when the ship has gained x.
    while (s.xNext < shipCapacity && guard++ <= 2u * shipCapacity) {
        const uint16_t n = s.xNext;
        CShip& ns = ships[n];
        if (ns.xPrev != ship) {
            s.xNext = SHIP_NONE;
            break;
        }
        if (ns.MapX() >= x) break;
        // The mirror of the swap above: p, ship, n, nn becomes p, n, ship, nn.
        const uint16_t p = s.xPrev, nn = ns.xNext;
        if (p < shipCapacity) ships[p].xNext = n;
        if (nn < shipCapacity) ships[nn].xPrev = ship;
        ns.xPrev = p;
        ns.xNext = ship;
        s.xPrev = n;
        s.xNext = nn;
    }
}

bool CFleetManager::IsInShelter(int16_t x, int16_t y) {
    for (const ShelterZone& z : g_ShelterZones)
        if (x >= z.x0 && x <= z.x1 && y >= z.y0 && y <= z.y1) return true;
    return false;
}

bool CFleetManager::IsWithinSight(uint16_t a, uint16_t b) const {
    // The limit itself is out of sight, matching ApproachTarget, which gives up at a distance
    // equal to sightRangeSq.
    return ShipDistanceSq(a, b) < sightRangeSq;
}

void CFleetManager::ClearSightingOf(uint16_t ship) {
    // Without a valid local merchant there is no player whose charts could hold the ship.
    const uint16_t local = g_Session.localMerchantIndex;
    if (local >= g_World.merchantCount) return;
    for (uint16_t i = 0; i < shipCapacity; ++i) {
        CShip& s = ships[i];
        if (s.owner != local || s.state == SHIP_FREE) continue;
        // A ship stands in at most one of the two links, because UpdateSighting skips those
        // already linked. Clearing the first may leave a gap in front of the second; the next
        // UpdateSighting closes it.
        if (s.sighted[0] == ship)
            s.sighted[0] = SHIP_NONE;
        else if (s.sighted[1] == ship)
            s.sighted[1] = SHIP_NONE;
    }
}

// ---- Sighting ----
// The links are this machine's view for its player's charts: they are written only here and by
// the clearing above, and nothing the simulation decides reads a merchant ship's links.

void CFleetManager::AfterTimeStep() {
    if (!g_seaChartsOpen) return;
    const uint16_t local = g_Session.localMerchantIndex;
    for (uint16_t mi = 0; mi < g_World.merchantCount; ++mi) {
        // Without bit 2 of the session flags just the local merchant is handled. With it the other
        // human merchants' ships are updated as well, but the notify flag stays off for them.
        if (!(g_Session.flags & 2) && mi != local) continue;
        const CMerchant* m = MerchantOf(mi);
        if (!m || m->aiKind != 0) continue;
        const bool notify = mi == local && m->letterOptions[3] != 0;
        uint32_t guard = 0;
        for (uint16_t si = m->firstShip; si < shipCapacity && guard++ <= shipCapacity;
             si = ships[si].nextOfOwner) {
            CShip& s = ships[si];
            const CConvoy* c = GetConvoy(s.convoy);
            // A member sailing behind another ship does not search for itself. Under a leader of
            // the same owner its links are emptied, since the leader carries the sighting; under a
            // foreign leader it gets a copy of the leader's links, refreshed just before.
            if (c && c->leader != si && c->leader < shipCapacity) {
                if (c->owner != s.owner) {
                    UpdateSighting(c->leader, notify);
                    s.sighted[0] = ships[c->leader].sighted[0];
                    s.sighted[1] = ships[c->leader].sighted[1];
                } else {
                    s.sighted[0] = s.sighted[1] = SHIP_NONE;
                }
            } else if (s.state == SHIP_AT_SEA) {
                // Reached by leaders and by ships without a convoy. Outside SHIP_AT_SEA they see
                // nothing and their links are emptied.
                UpdateSighting(si, notify);
            } else {
                s.sighted[0] = s.sighted[1] = SHIP_NONE;
            }
        }
    }
}

void CFleetManager::UpdateSighting(uint16_t ship, bool notify) {
    if (ship >= shipCapacity) return;
    CShip& S = ships[ship];
    // Links that survive the first pass are marked kept and valued INT64_MAX, so no newcomer can
    // outbid them. Empty places hold INT64_MIN, which any candidate beats.
    bool kept[2] = {false, false};
    int64_t value[2] = {INT64_MIN, INT64_MIN};
    for (int k = 0; k < 2; ++k) {
        const uint16_t o = S.sighted[k];
        if (o >= shipCapacity) {
            S.sighted[k] = SHIP_NONE;
            continue;
        }
        const CShip& O = ships[o];
        // A pirate whose counter is running cannot be seen. ApplyBattleResult sets the counter to
        // 2560, so a pirate convoy drops off the charts after a fight.
        if (O.state == SHIP_PIRATE && O.stateCounter != 0) {
            S.sighted[k] = SHIP_NONE;
            ViewNotify().ShipLostFromSight(o);
        } else if ((O.state == SHIP_AT_SEA || O.state == SHIP_PIRATE) && IsXLinked(o) &&
                   IsWithinSight(ship, o)) {
            kept[k] = true;
            value[k] = INT64_MAX;
        } else {
            S.sighted[k] = SHIP_NONE;
            // A ship that went into another state, into a battle for example, is dropped without
            // this notice; the notice is for ships still sailing but out of range or out of the
            // x-order.
            if (O.state == SHIP_AT_SEA || O.state == SHIP_PIRATE) ViewNotify().ShipLostFromSight(o);
        }
    }
    // Moves a lone surviving link to the front. The search below relies on this: when the first
    // link is not kept, the second is not kept either.
    if (!kept[0] && kept[1]) {
        S.sighted[0] = S.sighted[1];
        S.sighted[1] = SHIP_NONE;
        kept[0] = true;
        kept[1] = false;
        value[0] = value[1];
        value[1] = INT64_MIN;
    }
    // With both links kept there is nothing to fill, so the search, including its weather reports,
    // is skipped.
    if (!(kept[0] && kept[1])) {
        // Candidates come from a square reaching sightBox to each side: the walks below limit x
        // and the lambda limits y. The exact distance is asked when the link is checked again on
        // the next call.
        const int32_t sx = S.MapX(), sy = S.MapY();
        const int32_t box = sightBox;
        auto consider = [&](uint16_t oi) {
            const CShip& O = ships[oi];
            // Ships of the same owner are never linked or reported by the search.
            if (O.owner == S.owner) return;
            const int32_t oy = O.MapY();
            if (oy < sy - box || oy > sy + box) return;
            if (O.state == SHIP_WEATHER) {
                // Weather is only reported to the charts.
                ViewNotify().ShipSighted(oi, O.MapX(), O.MapY(), notify);
                return;
            }
            if (S.sighted[0] == oi || S.sighted[1] == oi) return;
            // Pirates go before merchant ships: they take a place that is not kept, whatever
            // course value stands in it. A third pirate finds both places kept but is still
            // reported to the charts.
            if (O.state == SHIP_PIRATE && O.stateCounter == 0) {
                if (!kept[0]) {
                    // The first link is not kept, so neither is the second: the old first moves down.
                    S.sighted[1] = S.sighted[0];
                    value[1] = value[0];
                    S.sighted[0] = oi;
                    value[0] = INT64_MAX;
                    kept[0] = true;
                } else if (!kept[1]) {
                    S.sighted[1] = oi;
                    value[1] = INT64_MAX;
                    kept[1] = true;
                }
                ViewNotify().ShipSighted(oi, O.MapX(), oy, notify);
            } else if (O.state == SHIP_AT_SEA) {
                // Scores how fast the two ships close: r is the way to the other ship, v the
                // difference of the courses. Head on with r = (30, 0) and courses 9 and 1, v is
                // (20, 0) and t = 2500 - 900 = 1600. Sailing apart, v is (-20, 0) and t = 100 -
                // 900 = -800. On equal courses t is 0.
                const int64_t rx = static_cast<int64_t>(O.MapX()) - sx, ry = static_cast<int64_t>(oy) - sy;
                const int64_t vx = g_HeadingVector[S.heading & 15][0] - g_HeadingVector[O.heading & 15][0];
                const int64_t vy = g_HeadingVector[S.heading & 15][1] - g_HeadingVector[O.heading & 15][1];
                const int64_t t = (rx + vx) * (rx + vx) + (ry + vy) * (ry + vy) - (rx * rx + ry * ry);
                // A candidate first has to beat the second link, then the two are swapped if it
                // beats the first as well. Equal values leave the earlier find in place.
                if (t > value[1]) {
                    S.sighted[1] = oi;
                    value[1] = t;
                    if (value[1] > value[0]) {
                        std::swap(S.sighted[0], S.sighted[1]);
                        std::swap(value[0], value[1]);
                    }
                }
            }
        };
        uint32_t guard = 0;
        // The list is ordered by x, so the walk can stop at the first ship beyond the box instead
        // of looking at the whole fleet.
        for (uint16_t oi = S.xPrev;
             oi < shipCapacity && ships[oi].MapX() >= sx - box && guard++ <= shipCapacity;
             oi = ships[oi].xPrev)
            consider(oi);
        guard = 0;
        for (uint16_t oi = S.xNext;
             oi < shipCapacity && ships[oi].MapX() <= sx + box && guard++ <= shipCapacity;
             oi = ships[oi].xNext)
            consider(oi);
    }
    // A privateer's links are reported on each update, including those merely kept from before.
    if (S.privateer)
        for (uint16_t link : S.sighted)
            if (link < shipCapacity)
                ViewNotify().ShipSighted(link, ships[link].MapX(), ships[link].MapY(), notify);
    for (uint16_t& link : S.sighted)
        if (link < shipCapacity && ships[link].state == SHIP_WEATHER) link = SHIP_NONE;
}

// ---- Pursuit and engagement ----

bool CFleetManager::ApproachTarget(uint16_t ship) {
    // Returns true only when a battle has started. The other ways out either drop the target or
    // leave the chase running for the next call.
    if (ship >= shipCapacity) return false;
    CShip& P = ships[ship];
    const uint16_t t = P.pursuitTarget;
    // The pursuer must itself be in one of the three sailing states; a ship that has entered a
    // harbour or a battle forgets its target here.
    if (t >= shipCapacity ||
        (P.state != SHIP_AT_SEA && P.state != SHIP_AT_SEA_B && P.state != SHIP_MISSION_AT_SEA)) {
        P.pursuitTarget = SHIP_NONE;
        return false;
    }
    const CShip& T = ships[t];
    if (P.privateer) {
        // A target that has reached a town is out of reach. The route is cleared too, because it
        // was planned towards that ship.
        if (IsTownIndex(T.currentTown)) {
            P.pursuitTarget = SHIP_NONE;
            P.ClearRoute(ship);
            return false;
        }
        if (T.state != SHIP_AT_SEA && T.state != SHIP_AT_SEA_B && T.state != SHIP_PIRATE) {
            P.pursuitTarget = SHIP_NONE;
            return false;
        }
    } else if (!(T.state == SHIP_PIRATE || (T.privateer && T.state == SHIP_AT_SEA))) {
        // A pursuer that is no privateer may hunt just pirates and privateers at sea.
        P.pursuitTarget = SHIP_NONE;
        return false;
    }
    // An ownerless convoy keeps the state SHIP_PIRATE during a battle, so the state alone does not
    // show that it is engaged. Its missing place in the x-order does; without this test it could
    // be drawn into a second battle.
    if (T.state == SHIP_PIRATE && !IsXLinked(t)) {
        P.pursuitTarget = SHIP_NONE;
        return false;
    }
    const int64_t d2 = ShipDistanceSq(ship, t);
    if (d2 >= sightRangeSq) {
        // A ship on a mission keeps its target when it loses sight of it and can take up the chase
        // again.
        if (P.state != SHIP_MISSION_AT_SEA) P.pursuitTarget = SHIP_NONE;
        return false;
    }
    // 400 is 20 map units squared. The target is forgotten before the attempt, so when no battle
    // can be started the chase is over as well.
    if (d2 < 400) {
        P.pursuitTarget = SHIP_NONE;
        return EngageConvoys(ship, t);
    }
    // Ships whose type has low bits 2 or 3 break off inside a shelter zone. This comes after the
    // contact test, so a pursuer already within 20 units still engages there.
    if ((P.type & 3) >= 2 && IsInShelter(P.MapX(), P.MapY())) {
        P.pursuitTarget = SHIP_NONE;
        P.ClearRoute(ship);
        return false;
    }
    // The course is renewed on every eighth tick and aims ahead of the target by four times its
    // velocity. A target at x = 100 with velocity 0x8000, half a unit, is steered for at x = 102.
    // The sum is made in 64 bits before it is cut down to map units.
    if ((g_World.tick & 7) == 0) {
        const int16_t x = static_cast<int16_t>((static_cast<int64_t>(T.posX) + 4LL * T.velocity[0]) >> 16);
        const int16_t y = static_cast<int16_t>((static_cast<int64_t>(T.posY) + 4LL * T.velocity[1]) >> 16);
        P.PlanRoute(TOWN_NONE, x, y, ship);
    }
    return false;
}

namespace {
// Takes the convoy out of the active list; false when it was not there.
bool RemoveActiveConvoy(CFleetManager& fm, uint16_t convoy) {
    return fm.RemoveConvoyFromChain(fm.activeConvoysHead, convoy);
}

void PushActiveConvoy(CFleetManager& fm, uint16_t convoy) {
    if (convoy >= fm.convoyCapacity) return;
    // Taking the convoy out first makes a repeated push harmless. Otherwise a convoy already at
    // the head would get itself as next and close the list into a ring.
    RemoveActiveConvoy(fm, convoy);
    fm.convoys[convoy].next = fm.activeConvoysHead;
    fm.activeConvoysHead = convoy;
}

// The witnesses of a privateer's attack that the local player can count: his ships' sightings.
uint32_t CountWitnesses(CFleetManager& fm, uint16_t a) {
    const uint16_t local = g_Session.localMerchantIndex;
    const CShip& A = fm.ships[a];
    auto sizeOf = [&](const CShip& s) {
        // A lone ship counts as one, and so does a convoy that reports no ships.
        const CConvoy* c = fm.GetConvoy(s.convoy);
        return c ? std::max<uint32_t>(1, c->CountShips()) : 1u;
    };
    uint32_t count = 0;
    // For the local player's own attack this adds up the ships that his fleet has linked and that
    // are in sight of the attacker. A convoy of 3 linked by two of his ships counts 6, since there
    // is no check for repeats.
    if (A.owner == local) {
        for (uint16_t i = 0; i < fm.shipCapacity; ++i) {
            const CShip& s = fm.ships[i];
            if (s.owner != local || s.state == SHIP_FREE) continue;
            for (uint16_t o : s.sighted)
                if (o < fm.shipCapacity && fm.IsWithinSight(a, o)) count += sizeOf(fm.ships[o]);
        }
    } else {
        // For somebody else's attack the witnesses are the local player's ships that have the
        // attacker linked, counted with their convoys.
        for (uint16_t i = 0; i < fm.shipCapacity; ++i) {
            const CShip& s = fm.ships[i];
            if (s.owner != local || s.state == SHIP_FREE) continue;
            if (s.sighted[0] == a || s.sighted[1] == a) count += sizeOf(s);
        }
    }
    return count;
}
} // namespace

// Puts one side of a new battle into a convoy outside every list, in the fighting state.
static void PrepareBattleSide(CFleetManager& fm, uint16_t ship) {
    CShip& s = fm.ships[ship];
    CConvoy* c = fm.GetConvoy(s.convoy);
    const bool merchant = s.owner < g_World.merchantCount;
    if (!c) {
        // A ship without a convoy gets one made for the battle. The local variable serves as the
        // list head, so the new record does not enter the active list.
        fm.DetachShip(ship);
        uint16_t outside = CONVOY_NONE;
        c = fm.CreateConvoy(outside, ship);
        if (!c) return;
        c->next = CONVOY_NONE;
        if (merchant) {
            // Bit 0x10 makes ApplyBattleResult dissolve this convoy afterwards and send a
            // surviving ship back to sea alone. Bit 0x20, for a privateer, lasts until that
            // settlement.
            c->kind |= 0x12;
            if (s.privateer) c->kind |= 0x20;
            c->state = SHIP_ATTACKING;
            s.state = SHIP_ATTACKING;
        } else {
            c->state = SHIP_PIRATE;
        }
        return;
    }
    const uint16_t ci = s.convoy;
    RemoveActiveConvoy(fm, ci);
    if (c->leader < fm.shipCapacity) fm.ClearShipLinks(c->leader);
    uint32_t guard = 0;
    for (uint16_t m = c->firstShip; m < fm.shipCapacity && guard++ <= fm.shipCapacity; m = fm.ships[m].next)
        fm.ClearShipLinks(m);
    // Ownerless convoys stop here and keep their state; leaving the active list and the x-order is
    // all that marks them as fighting.
    if (!merchant) return;
    c->changeMarks |= 0x20;
    c->state = SHIP_ATTACKING;
    guard = 0;
    for (uint16_t m = c->firstShip; m < fm.shipCapacity && guard++ <= fm.shipCapacity; m = fm.ships[m].next) {
        CShip& ms = fm.ships[m];
        ms.changeMarks |= SHIPCHG_STATE;
        ms.state = SHIP_ATTACKING;
        ms.sighted[0] = ms.sighted[1] = SHIP_NONE;
        // Members normally follow their leader without a route of their own. The copy lets a
        // survivor sail on if the convoy is dissolved; if it holds together, ApplyBattleResult
        // clears the copies again.
        if (m != c->leader && c->leader < fm.shipCapacity) ms.CopyRouteFrom(fm.ships[c->leader]);
    }
    if (c->leader < fm.shipCapacity && fm.ships[c->leader].privateer) c->kind |= 0x20;
}

bool CFleetManager::EngageConvoys(uint16_t attacker, uint16_t target) {
    if (attacker >= shipCapacity || target >= shipCapacity || attacker == target) return false;
    // The battle slot is taken before any ship is touched, so a full table ends the call with both
    // sides unchanged.
    const uint8_t slot = g_BattleTable.CreateBattle();
    CSeaBattle* battle = g_BattleTable.GetBattle(slot);
    if (!battle) return false;
    const CShip& A = ships[attacker];
    const CShip& B = ships[target];
    const uint16_t local = g_Session.localMerchantIndex;
    // Witnesses matter when a merchant's privateer, not on a mission, attacks a merchant ship that
    // is no privateer. The count has to be made before the sides are prepared, because that
    // empties the sighting links it reads.
    if (A.owner < g_World.merchantCount && A.privateer && A.state != SHIP_MISSION_AT_SEA &&
        B.owner < g_World.merchantCount && !B.privateer && local < g_World.merchantCount) {
        // A witness count is this machine's view; it reaches every machine only as a command.
        const uint32_t witnesses = CountWitnesses(*this, attacker);
        if (witnesses > 0)
            g_Session.SendCommand(
                command_detail::Make(CMD_BATTLE_CAPTURE_CHANCE, slot, std::min(witnesses, 0xFFFFu)));
    }
    ClearShipLinks(attacker);
    ClearShipLinks(target);
    PrepareBattleSide(*this, attacker);
    PrepareBattleSide(*this, target);
    ClearShipLinks(attacker);
    ClearShipLinks(target);
    battle->Start(attacker, target, 0, 0);
    return true;
}

// Sends a ship lying in a blockaded town against the blockading fleet. It needs both the town's
// blockade event and a convoy in blockade state there; if either is absent nothing has been
// changed yet.
bool CFleetManager::JoinBlockadeBattle(uint16_t ship) {
    if (ship >= shipCapacity) return false;
    CShip& S = ships[ship];
    const uint8_t town = S.currentTown;
    bool eventFound = false;
    uint32_t guard = 0;
    for (uint16_t e = g_EventQueue.GetHead();
         e < g_EventQueue.GetCapacity() && guard++ <= g_EventQueue.GetCapacity();
         e = g_EventQueue.GetEvent(e)->next) {
        const ScheduledEvent* ev = g_EventQueue.GetEvent(e);
        if (ev->type == EREIGNIS_BLOCKADE && ev->U8(kBlockadeTown) == town) {
            eventFound = true;
            break;
        }
    }
    if (!eventFound) return false;
    uint16_t fleet = CONVOY_NONE;
    guard = 0;
    // The loop does not stop at a match, so with several fleets before the town the last one in
    // the list is fought.
    for (uint16_t c = activeConvoysHead; c < convoyCapacity && guard++ <= convoyCapacity; c = convoys[c].next)
        if (convoys[c].state == kConvoyStateBlockade && convoys[c].town == town) fleet = c;
    if (fleet == CONVOY_NONE || convoys[fleet].leader >= shipCapacity) return false;
    // From here on the fleet is outside the active list, so each failing way out below has to push
    // it back.
    RemoveActiveConvoy(*this, fleet);
    const uint8_t slot = g_BattleTable.CreateBattle();
    CSeaBattle* battle = g_BattleTable.GetBattle(slot);
    if (!battle) {
        PushActiveConvoy(*this, fleet);
        return false;
    }
    if (!GetConvoy(S.convoy)) {
        // The ship leaves the harbour's list to fight; the settlement puts it back at sea.
        UnlinkFromPortList(ship);
        ClearShipLinks(ship);
        S.state = SHIP_ATTACKING;
        uint16_t outside = CONVOY_NONE;
        CConvoy* c = CreateConvoy(outside, ship);
        if (!c) {
            // Undoes the steps in full: the battle slot is released, the fleet becomes active
            // again and the ship returns to the harbour's list as idle.
            g_BattleTable.DestroyBattle(slot);
            PushActiveConvoy(*this, fleet);
            S.state = SHIP_IDLE;
            S.next = portShipsHead;
            portShipsHead = ship;
            return false;
        }
        c->next = CONVOY_NONE;
        c->Init(ship, 0x10);
    }
    battle->Start(ship, convoys[fleet].leader, 0, 0);
    return true;
}

bool CFleetManager::PirateAttack(uint16_t pirateConvoy) {
    CConvoy* C = GetConvoy(pirateConvoy);
    if (!C || C->leader >= shipCapacity) return false;
    const uint16_t l = C->leader;
    // The victim is the leader's first sighted ship, so the links must be read before they are
    // emptied below.
    const uint16_t t = ships[l].sighted[0];
    if (t >= shipCapacity || t == l || ships[t].state == SHIP_FREE) return false;
    // The slot is taken before either side is changed, so that a full table leaves both as they were.
    const uint8_t slot = g_BattleTable.CreateBattle();
    CSeaBattle* battle = g_BattleTable.GetBattle(slot);
    if (!battle) return false;
    CShip& L = ships[l];
    ClearShipLinks(l);
    // Takes the pirate off the local player's links as well, so that his charts do not keep
    // pointing at a ship that is now in battle.
    ClearSightingOf(l);
    C->state = SHIP_ATTACKING;
    uint32_t guard = 0;
    for (uint16_t m = C->firstShip; m < shipCapacity && guard++ <= shipCapacity; m = ships[m].next)
        ships[m].heading = L.heading;
    L.sighted[0] = L.sighted[1] = SHIP_NONE;

    CShip& T = ships[t];
    const bool merchant = T.owner < g_World.merchantCount;
    uint16_t dIndex = T.convoy;
    CConvoy* D = GetConvoy(dIndex);
    // A target in a convoy brings the whole convoy into the battle: members take the target's
    // heading and the leader's route, and the convoy leaves the active list.
    if (D) {
        guard = 0;
        for (uint16_t m = D->firstShip; m < shipCapacity && guard++ <= shipCapacity; m = ships[m].next) {
            CShip& ms = ships[m];
            ms.heading = T.heading;
            ms.state = merchant ? SHIP_ATTACKING : SHIP_PIRATE;
            ms.changeMarks = SHIPCHG_ALL;
            if (m != D->leader && D->leader < shipCapacity) ms.CopyRouteFrom(ships[D->leader]);
        }
        RemoveActiveConvoy(*this, dIndex);
        if (D->leader < shipCapacity) ClearShipLinks(D->leader);
        if (!merchant) {
            D->state = SHIP_PIRATE;
            if (D->leader < shipCapacity) ClearSightingOf(D->leader);
        } else {
            D->state = SHIP_ATTACKING;
        }
    } else {
        // A single target must leave its present lists before it is given a convoy of its own.
        DetachShip(t);
        T.state = merchant ? SHIP_ATTACKING : SHIP_PIRATE;
        if (!merchant) ClearSightingOf(t);
        T.changeMarks = SHIPCHG_ALL;
        uint16_t outside = CONVOY_NONE;
        D = CreateConvoy(outside, t);
        C = GetConvoy(pirateConvoy); // the array may have grown
        if (!D) {
            // No record for the target: the pirates go back to their course, nobody is lost.
            g_BattleTable.DestroyBattle(slot);
            ReleaseShipAtSea(t);
            C->state = SHIP_PIRATE;
            // The leader lost its place in the x-order when the attack began and would stay
            // invisible to the searches without this.
            InsertShipByX(l, SHIP_NONE);
            return false;
        }
        dIndex = T.convoy;
        D->next = CONVOY_NONE;
        D->owner = T.owner;
        D->capacity = 0;
        D->state = SHIP_ATTACKING;
        // Includes bit 0x10, so ApplyBattleResult will break this one-ship convoy up again.
        D->kind = 0x12;
        D->stateCounter = 0;
        D->changeMarks = 0xFFFFFFFFu;
        D->town = T.lastTown;
        D->fromTown = T.currentTown;
        D->toTown = T.destinationTown;
    }
    ClearShipLinks(l);
    if (D->leader < shipCapacity) ClearShipLinks(D->leader);
    battle->Start(l, D->leader < shipCapacity ? D->leader : t, 0, 0);
    return true;
}

// Prepares one side only. It takes no battle slot and starts nothing; that is left to the caller.
void TakeIntoBattle(uint16_t ship) {
    CFleetManager& fm = g_FleetManager;
    if (ship >= fm.shipCapacity || fm.ships[ship].state == SHIP_FREE) return;
    fm.ClearShipLinks(ship);
    PrepareBattleSide(fm, ship);
    fm.ClearShipLinks(ship);
}

// Brings the town's hired ship into a harbour battle and returns the index of the convoy made for
// it, or CONVOY_NONE when the town has no such ship.
uint16_t CFleetManager::JoinHarbourBattle(uint8_t town) {
    if (!IsTownIndex(town)) return CONVOY_NONE;
    CTown* t = g_World.GetTown(town);
    if (!t) return CONVOY_NONE;
    const uint16_t h = t->hiredShip;
    if (h >= shipCapacity || ships[h].state == SHIP_FREE) return CONVOY_NONE;
    // The town gives up the ship here, so a second call finds none and cannot send the same ship
    // twice.
    t->hiredShip = SHIP_NONE;
    UnlinkFromPortList(h);
    CShip& H = ships[h];
    H.heading = 0;
    H.ClearRoute(h);
    H.pursuitTarget = SHIP_NONE;
    H.changeMarks = SHIPCHG_ALL;
    H.sighted[0] = H.sighted[1] = SHIP_NONE;
    H.velocity[0] = H.velocity[1] = 0;
    H.currentSpeed = 0;
    H.routeIndex = 0;
    H.lastTown = H.destinationTown = town;
    H.currentTown = TOWN_NONE;
    H.arrivalTick = 0;
    // The ship fights empty. RecalcLoad further down then works out the load from the cleared
    // hold.
    std::memset(H.cargo, 0, sizeof H.cargo);
    std::memset(H.avgPrice, 0, sizeof H.avgPrice);
    H.cargoValue = 0;
    H.load = 0;
    H.state = SHIP_ATTACKING;
    H.stateCounter = 0;
    H.tradeTown = town;
    H.privateer = 0;
    H.formerOwner = MERCHANT_NONE;
    H.RecalcLoad();
    uint16_t outside = CONVOY_NONE;
    CConvoy* c = CreateConvoy(outside, h);
    if (!c) return CONVOY_NONE;
    c->next = CONVOY_NONE;
    c->kind |= 0x10;
    return H.convoy;
}

// ---- Battle results ----

void CFleetManager::ApplyBattleResult(uint16_t convoy, bool defeated, uint8_t o) {
    // Settles one side of a finished battle. A convoy that holds together drops its sunk ships and
    // returns to the active list; a defeated one is dissolved ship by ship. The merchant o, if
    // there is one, gets the credit for the sinkings.
    CConvoy* C = GetConvoy(convoy);
    // A state of 0xFFFF is what remains of a record that was wiped with 0xFF bytes on release.
    if (!C || C->state == SHIP_FREE || C->state == 0xFFFF) return;
    C->kind &= static_cast<uint16_t>(~0x20);
    const bool ownerless = C->owner >= g_World.merchantCount;
    // Kept aside because the convoy may be freed before the political points are settled at the
    // end.
    const uint8_t convoyOwner = C->owner;
    CMerchant* om = MerchantOf(o);
    uint16_t warFleet = 0xFFFF; // the war-fleet event whose list records the losses
    if (ownerless) {
        // For pirates the caller's verdict is ignored; what UpdateMembers returns decides.
        defeated = !C->UpdateMembers();
        C->state = SHIP_PIRATE;
        C->stateCounter = 2560; // ten days before they look for targets again
    } else {
        // Here defeated means that the convoy is to be dissolved, not that its ships are lost. A
        // convoy made for a single ship goes that way even after a victory, and the survivor sails
        // on alone.
        if (C->kind & 0x10) defeated = true;
        if (!C->UpdateMembers()) defeated = true;
        if (C->kind & 0x10) defeated = true;
        ScheduledEvent* ev = LiveEvent(C->eventId, EREIGNIS_KRIEGSFLOTTE);
        if (ev && C->IsActiveWarFleet(convoy)) {
            C->state = SHIP_MISSION_AT_SEA;
            if (defeated) {
                // A defeat writes result 3 over whatever stood there. Otherwise result 2 is set
                // only if the opponent was no merchant and no result was recorded yet. Both cases
                // move the event to phase 10.
                ev->SetU8(kEventPhase, 10);
                ev->SetU8(kWarFleetResult, 3);
            } else {
                if (!om && ev->U8(kWarFleetResult) == 0) ev->SetU8(kWarFleetResult, 2);
                ev->SetU8(kEventPhase, 10);
            }
            warFleet = C->eventId;
        } else {
            C->state = kConvoyStateAtSea;
        }
    }

    uint32_t lost = 0;
    if (!defeated) {
        C->town = TOWN_NONE;
        if (ownerless) {
            bool leaderLost = false;
            uint32_t survivors = 0;
            uint32_t guard = 0;
            uint16_t m = C->firstShip;
            while (m < shipCapacity && guard++ <= shipCapacity) {
                CShip& s = ships[m];
                // Read in advance, because a sunk ship is unlinked and deleted before the loop
                // moves on.
                const uint16_t nextShip = s.next;
                s.changeMarks = SHIPCHG_ALL;
                s.currentTown = TOWN_NONE;
                s.routeFlags &= static_cast<uint8_t>(~3);
                FreeRouteStopOf(s);
                if (s.condition < 1) {
                    // The task check needs the ship's record, so it comes before the deletion.
                    CheckAldermanTaskConvoy(m, o);
                    const PersonRecord* cap = GetPerson(s.captain);
                    const bool hadCaptain = cap != nullptr;
                    // A copy, since the letter and the news are posted after the ship is gone.
                    const PersonRecord captain = hadCaptain ? *cap : PersonRecord{};
                    const uint16_t captainIndex = s.captain;
                    if (m == C->leader) {
                        leaderLost = true;
                        C->leader = SHIP_NONE;
                    }
                    RemoveFromList(C->firstShip, m);
                    s.convoy = CONVOY_NONE;
                    s.ClearRoute(m);
                    DeleteShip(m);
                    if (om) {
                        om->DecreaseStanding(hadCaptain);
                        if (hadCaptain) {
                            PostPirateKill(o, captain, captainIndex, m);
                            PostPirateKillNews(o, captain);
                        }
                    }
                    ++lost;
                } else {
                    // Only the leader keeps a route; the others follow it.
                    if (m != C->leader) s.ClearRoute(m);
                    s.state = SHIP_PIRATE;
                    s.RecalcLoad();
                    ++survivors;
                }
                m = nextShip;
            }
            C->kind |= 2;
            // With nobody left the record is freed, and the null pointer keeps the code below from
            // putting it back into the active list.
            if (survivors == 0) {
                FreeConvoy(convoy);
                C = nullptr;
            } else if (leaderLost) {
                C->UpdateMembers();
            }
        } else {
            bool leaderLost = false;
            uint32_t guard = 0;
            uint16_t m = C->firstShip;
            while (m < shipCapacity && guard++ <= shipCapacity) {
                CShip& s = ships[m];
                const uint16_t nextShip = s.next;
                s.currentTown = TOWN_NONE;
                s.changeMarks = SHIPCHG_ALL;
                if (s.condition < 1) {
                    s.ClearRoute(m);
                    // Each sunk ship of a war fleet is entered in the event with owner and name
                    // while its record still exists.
                    if (warFleet != 0xFFFF)
                        g_EventQueue.AddWarFleetEntry(
                            warFleet, WarFleetEntry{0, s.owner, static_cast<int16_t>(s.nameIndex)}, true);
                    if (m == C->leader) {
                        leaderLost = true;
                        C->leader = SHIP_NONE;
                    }
                    RemoveFromList(C->firstShip, m);
                    s.convoy = CONVOY_NONE;
                    s.sighted[0] = s.sighted[1] = SHIP_NONE;
                    s.state = SHIP_LOST;
                    if (!IsHuman(s.owner)) DeleteShip(m); // a human merchant keeps the wreck
                    ++lost;
                } else {
                    if (m != C->leader) s.ClearRoute(m);
                    s.state = C->state;
                    s.RecalcLoad();
                    // Survivors take the speed of the slowest ship so that the convoy stays
                    // together.
                    s.currentSpeed = static_cast<int32_t>(C->slowestSpeed);
                }
                m = nextShip;
            }
            if (leaderLost) C->UpdateMembers();
        }
        if (C) {
            PushActiveConvoy(*this, convoy);
            C->changeMarks = 0xFFFFFFFFu;
            // Only the leader stands in the x-order for the convoy, so only it is put back.
            if (C->leader < shipCapacity) InsertShipByX(C->leader, SHIP_NONE);
        }
    } else {
        const uint16_t cstate = C->state;
        CMerchant* owner = MerchantOf(C->owner);
        uint32_t guard = 0;
        // Takes ships off the front until the list is empty. The head moves on before the ship's
        // next field is reused for the list of ships at sea.
        while (C->firstShip < shipCapacity && guard++ <= shipCapacity) {
            const uint16_t m = C->firstShip;
            CShip& s = ships[m];
            C->firstShip = s.next;
            s.next = SHIP_NONE;
            s.changeMarks = SHIPCHG_ALL;
            s.convoy = CONVOY_NONE;
            const bool memberOwnerless = s.owner >= g_World.merchantCount;
            if (s.condition > 0) {
                // The stake goes back once, with the first surviving ship of the convoy's owner,
                // and is then zeroed. A stake of 5000 with three survivors pays 5000, not 15000.
                if (C->expeditionStake > 0 && owner && s.owner == C->owner) {
                    owner->cash += C->expeditionStake;
                    C->expeditionStake = 0;
                }
                s.state = cstate;
                InsertShipByX(m, SHIP_NONE);
                s.RecalcLoad();
                s.currentTown = TOWN_NONE;
                s.next = seaShipsHead;
                seaShipsHead = m;
                // Without a captain a ship cannot stay a privateer.
                if (!GetPerson(s.captain) && s.privateer) {
                    s.privateer = 0;
                    s.changeMarks |= SHIPCHG_ENTERING;
                }
                if (!memberOwnerless) {
                    const CMerchant* sm = MerchantOf(s.owner);
                    // A computer merchant's ship with no destination is sent home. Clearing the
                    // old route makes the next test plan a new one.
                    if (sm && sm->aiKind != 0 && !IsTownIndex(s.destinationTown)) {
                        s.destinationTown = s.baseTown = sm->homeTown;
                        s.ClearRoute(m);
                    }
                    if (!s.HasRoute()) {
                        if (IsTownIndex(s.destinationTown))
                            s.PlanRoute(s.destinationTown, 0, 0, m);
                        else
                            s.currentSpeed = 0;
                    } else {
                        // A ship that still has a route gets its own speed back in place of the
                        // convoy's: a Speed() of 230 gives 230 * 64 / 115 + 4 = 132.
                        s.currentSpeed = static_cast<int32_t>(s.Speed() * 64 / 115 + 4);
                    }
                } else {
                    s.routeFlags &= static_cast<uint8_t>(~3);
                    FreeRouteStopOf(s);
                }
            } else {
                const PersonRecord* cap = GetPerson(s.captain);
                const bool hadCaptain = cap != nullptr;
                // The captain is read through a pointer to the live record here, so the letter has
                // to go out before the ship is deleted below.
                if (om && memberOwnerless) {
                    om->DecreaseStanding(hadCaptain);
                    if (hadCaptain) PostPirateKill(o, *cap, s.captain, m);
                }
                CheckAldermanTaskConvoy(m, o);
                s.xPrev = s.xNext = SHIP_NONE;
                const CMerchant* sm = MerchantOf(s.owner);
                // Wrecks of human merchants stay as SHIP_LOST; ships of computer merchants and
                // ownerless ships are deleted.
                if (memberOwnerless || (sm && sm->aiKind != 0))
                    DeleteShip(m);
                else
                    s.state = SHIP_LOST;
                ++lost;
            }
        }
        C->leader = SHIP_NONE;
        FreeConvoy(convoy);
        C = nullptr;
    }

    // One political point per sunk ship moves from loser to winner, held between 0 and 250. With 5
    // ships lost, a loser on 3 ends at 0 and a winner on 248 ends at 250.
    if (lost > 0) {
        if (CMerchant* co = MerchantOf(convoyOwner))
            co->politicalPoints =
                static_cast<uint8_t>(co->politicalPoints > lost ? co->politicalPoints - lost : 0);
        if (om) {
            om->politicalPoints = static_cast<uint8_t>(std::min<uint32_t>(250, om->politicalPoints + lost));
            if (ownerless) om->DecreaseStanding(false);
            SumCargoBoundForTowns();
        }
    }
}

// Settles a blockade battle for the blockading fleet. A convoy without a live blockade event is
// left alone.
void CFleetManager::UpdateConvoyEventAfterBattle(uint16_t convoy, bool blockadeBeaten) {
    CConvoy* C = GetConvoy(convoy);
    if (!C) return;
    ScheduledEvent* ev = LiveEvent(C->eventId, EREIGNIS_BLOCKADE);
    if (!ev) return;
    bool kept = true;
    if (blockadeBeaten) {
        // A beaten blockade moves its event on, empties its target and lifts the town's blockade
        // flags; the surviving ships then go into harbour one by one.
        ev->SetU8(kEventPhase, 5);
        ev->SetU16(kEventTarget, 0xFFFF);
        if (CTown* t = IsTownIndex(ev->U8(kBlockadeTown)) ? g_World.GetTown(ev->U8(kBlockadeTown)) : nullptr)
            t->flags &= ~static_cast<uint32_t>(kTownBlockadeFlags);
        kept = false;
    }
    uint32_t guard = 0;
    // Points at the field holding the current ship's index, either the list head or the previous
    // ship's next. With ships 4, 7, 9 and 7 sunk, 4's next becomes 9 and the pointer stays put. It
    // advances only past ships that remain.
    uint16_t* link = &C->firstShip;
    while (*link < shipCapacity && guard++ <= shipCapacity) {
        const uint16_t m = *link;
        CShip& s = ships[m];
        if (s.condition <= 0) {
            *link = s.next;
            s.convoy = CONVOY_NONE;
            s.state = SHIP_LOST;
            // The link was already moved past this ship, so its next field is free to chain it
            // into the other list.
            s.next = seaShipsHead;
            seaShipsHead = m;
        } else if (kept) {
            s.state = SHIP_HARBOUR_OUT_MISSION;
            s.stateCounter = 32;
            link = &s.next;
        } else {
            *link = s.next;
            s.convoy = CONVOY_NONE;
            s.state = SHIP_ENTERING;
            s.stateCounter = 0;
            s.next = portShipsHead;
            portShipsHead = m;
        }
    }
    if (C->firstShip < shipCapacity) {
        // Sunk ships had their convoy field cleared above, so a lost leader no longer matches and
        // the first remaining ship takes over.
        if (C->leader >= shipCapacity || ships[C->leader].convoy != convoy) C->leader = C->firstShip;
        PushActiveConvoy(*this, convoy);
        C->state = kConvoyStateBlockade;
    } else {
        ViewNotify().ConvoyRemoved(convoy);
        // The record must leave the active list before the wipe destroys its next field. The wipe
        // also leaves the state 0xFFFF that ApplyBattleResult treats as no convoy.
        RemoveActiveConvoy(*this, convoy);
        std::memset(static_cast<void*>(C), 0xFF, sizeof *C);
        C->next = freeConvoyHead;
        freeConvoyHead = convoy;
    }
}

// Schedules a charge against the convoy's owner; a convoy without a merchant owner gets none.
void CFleetManager::ScheduleConvoyEvent(uint16_t convoy, uint8_t x, uint16_t y, uint8_t k) {
    const CConvoy* C = GetConvoy(convoy);
    if (!C) return;
    const CMerchant* owner = MerchantOf(C->owner);
    if (!owner) return;
    // Due 1280 ticks from now plus the convoy index, so charges raised in the same tick for
    // different convoys fall on different ticks. Convoy 7 at tick 10000 gives 11287.
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + convoy + 1280, EREIGNIS_ANKLAGE);
    if (!e) return;
    e->SetU8(8, C->owner);
    // The value of k decides where x goes: above 12 into byte 9 with 255 beside it, otherwise into
    // byte 10 after the owner's home town.
    if (k > 12) {
        e->SetU8(9, x);
        e->SetU8(10, 255);
    } else {
        e->SetU8(9, owner->homeTown);
        e->SetU8(10, x);
    }
    e->SetU8(11, owner->homeTown);
    e->SetU32(12, g_World.tick);
    e->SetU8(16, k);
    e->SetU8(17, 0);
    e->SetU16(18, y);
    e->SetU16(20, 0);
    // The event is named after the leader, or after the first ship if there is no leader. A convoy
    // with neither sends name 0.
    uint16_t nameShip = C->leader < shipCapacity ? C->leader : C->firstShip;
    e->SetU16(22, nameShip < shipCapacity ? ships[nameShip].nameIndex : 0);
}
