// Pirates at sea: their choice of a target and of a course, the nests' daily step and the
// raiders' homecoming, and the weather cells that damage, hold back and turn aside the ships
// near them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "commands/handlers/MilitaryCommands.h"
#include "commands/handlers/ShipCommands.h"
#include "fleet/Encounters.h"
#include "fleet/FleetManager.h"
#include "fleet/PirateNest.h"
#include "fleet/SeaNavigation.h"
#include "fleet/SeaRoute.h"
#include "seabattle/BattleTable.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace {
// Without a better target MovePirate sails to this point, and to kOtherCruisePoint when the
// fleet's x is already 978, so an idle fleet swings between the two.
constexpr RoutePoint kCruisePoint{978, 791};
constexpr RoutePoint kOtherCruisePoint{544, 872};
constexpr uint32_t kTownLeague = 0x40;
constexpr uint8_t kRouteSpawned = 0x80;  // a pirate made by the spawning command
constexpr uint8_t kRouteStarving = 0x40; // such a pirate sinks itself when it finds no room
constexpr int32_t kFitWeapons = 18;
constexpr uint16_t kHomeDelay = 1792;
constexpr int64_t kFreeRoomHalvedFrom = 60000;
constexpr int64_t kFreeRoomCap = 30000;
constexpr int64_t kNoRoomLeft = 2000;
constexpr uint32_t kLeagueTownsScanned = 16;
// A human merchant's ship is chased only once the pirates have waited this long.
constexpr uint16_t kHumanChaseDelay = 2304;
// Squared map distances: a pirate strikes within 20 units, and keeps its course while the course's
// end lies within 3 units of the target.
constexpr int64_t kStrikeRangeSq = 400;
constexpr int64_t kCourseHeldSq = 9;
// Three reaches work together: neighbours are sought in a box of 36 units each way, the weather
// strikes under 28 units (784 is 28 squared), and a route point counts as clear of it from 36
// units on (1296).
constexpr int32_t kStormReach = 36;
constexpr int64_t kStormHitSq = 784;
constexpr int64_t kDetourClearSq = 1296;
constexpr uint16_t kWeatherAge = 8;
constexpr uint16_t kFadeStep = 4;
constexpr uint16_t kMooredRepair = 1000;
constexpr uint8_t kDamageHeal = 4;
// Fleet sizes of a nest by its strength class.
constexpr uint32_t kNestFleetSize[4] = {4, 8, 16, 18};
constexpr uint32_t kNewShipArming = 4000;
// A pirate convoy whose new sighting the tick checks at once.
constexpr uint16_t kConvoySightingPending = 0x40;

CFleetManager& Fleet() {
    return g_FleetManager;
}

bool IsMerchantIndex(uint8_t m) {
    return m < g_World.merchantCount;
}

CMerchant* MerchantOf(uint8_t m) {
    return IsMerchantIndex(m) ? g_World.GetMerchant(m) : nullptr;
}

RoutePoint PositionOf(const CShip& s) {
    return {s.MapX(), s.MapY()};
}

// The differences are widened to 64 bits before they are squared, and the result stays squared, so
// callers compare it with squared limits.
int64_t DistanceSq(RoutePoint a, RoutePoint b) {
    const int64_t dx = int64_t{a.x} - b.x, dy = int64_t{a.y} - b.y;
    return dx * dx + dy * dy;
}

// A slot outside the table gives the cruise point, so callers get a usable map point without
// checking first.
RoutePoint ApproachOfSlot(uint32_t slot) {
    if (slot >= TOWN_SLOTS) return kCruisePoint;
    return {static_cast<int16_t>(townMapInfoTable[slot].approachX),
            static_cast<int16_t>(townMapInfoTable[slot].approachY)};
}

// Calls f(index, ship) for each ship of a chain linked through `next`, bounded by the fleet.
template <class F> void ForChain(uint16_t first, F f) {
    CFleetManager& fm = Fleet();
    // The count ends the walk even if the links form a ring.
    uint32_t guard = 0;
    for (uint16_t i = first; i < fm.shipCapacity && guard++ <= fm.shipCapacity;) {
        // The successor is read before the call, so f may unlink the ship or rewrite its next
        // field.
        const uint16_t next = fm.ships[i].next;
        f(i, fm.ships[i]);
        i = next;
    }
}

// The members of the ship's convoy, or the ship alone.
std::vector<uint16_t> SideOf(uint16_t ship) {
    CFleetManager& fm = Fleet();
    std::vector<uint16_t> side;
    if (const CConvoy* c = fm.GetConvoy(fm.ships[ship].convoy))
        ForChain(c->firstShip, [&](uint16_t i, CShip&) { side.push_back(i); });
    // A ship without a convoy, or one whose convoy has an empty chain, still counts as a side of
    // one; callers can rely on at least one entry.
    if (side.empty()) side.push_back(ship);
    return side;
}

uint32_t SlowestBattleSpeed(const std::vector<uint16_t>& side) {
    uint32_t slowest = 0xFFFFFFFFu;
    for (uint16_t i : side)
        slowest = std::min(slowest, CBattleTable::ComputeShipSpeed(i));
    return slowest;
}

// Whether a pirate leader other than the convoy's own lies exactly at the point.
bool OtherPirateAt(uint16_t ship, RoutePoint at, uint16_t exceptConvoy) {
    CFleetManager& fm = Fleet();
    for (uint16_t i = 0; i < fm.shipCapacity; ++i) {
        const CShip& s = fm.ships[i];
        // Pirates outside the x-sorted list are passed over, as are ships that belong to a
        // merchant.
        if (i == ship || s.state != SHIP_PIRATE || s.owner != MERCHANT_NONE || !fm.IsXLinked(i)) continue;
        if (exceptConvoy != CONVOY_NONE && s.convoy == exceptConvoy) continue;
        if (PositionOf(s) == at) return true;
    }
    return false;
}

// The storm's blow on a ship: every member of its convoy takes it (and keeps at least 1), a
// ship alone may sink from it.
void StormDamage(uint16_t ship, uint32_t shift) {
    CFleetManager& fm = Fleet();
    CShip& s = fm.ships[ship];
    if (CConvoy* c = fm.GetConvoy(s.convoy)) {
        c->changeMarks |= SHIPCHG_CONDITION;
        ForChain(c->firstShip, [&](uint16_t, CShip& m) {
            // The loss is a fraction of the full condition, not of what is left: with a maximum of
            // 3200, shift 6 takes 50 and shift 5 takes 100.
            m.condition -= m.maxCondition >> shift;
            if (m.condition < 1) m.condition = 1;
            m.changeMarks |= SHIPCHG_CONDITION;
        });
        return;
    }
    // There is no floor here, unlike in the convoy branch, so condition can reach zero or below.
    s.condition -= s.maxCondition >> shift;
    s.changeMarks |= SHIPCHG_CONDITION;
}

// Ticks of progress a velocity component can be taken back without leaving the map unit.
int64_t StepsWithinUnit(int32_t pos, int32_t v) {
    // Positions are fixed point: the map unit sits in the upper 16 bits and the progress within it
    // in the lower 16.
    const int64_t fraction = static_cast<uint32_t>(pos) & 0xFFFFu;
    // Moving up, the ship can go back as far as its fraction allows: a fraction of 12288 at
    // velocity 5000 gives 2 whole steps, which leaves 2288.
    if (v > 0) return fraction / v;
    // Moving down, going back raises the fraction, so the room is what remains up to 0xFFFF.
    if (v < 0) return (0xFFFF - fraction) / -int64_t{v};
    // A still axis sets no limit; the other axis decides in the caller's minimum.
    return INT64_MAX;
}

// The ship loses the progress it made within its current map unit; its convoy stays with it.
void HoldBack(uint16_t ship) {
    CFleetManager& fm = Fleet();
    CShip& s = fm.ships[ship];
    if (s.velocity[0] == 0 && s.velocity[1] == 0) return;
    // The same number of steps is taken back on both axes, the smaller of the two, so the ship
    // stays on its line of travel and leaves its map unit on neither axis.
    const int64_t k =
        std::min(StepsWithinUnit(s.posX, s.velocity[0]), StepsWithinUnit(s.posY, s.velocity[1]));
    s.posX = static_cast<int32_t>(s.posX - k * s.velocity[0]);
    s.posY = static_cast<int32_t>(s.posY - k * s.velocity[1]);
    if (const CConvoy* c = fm.GetConvoy(s.convoy))
        ForChain(c->firstShip, [&](uint16_t, CShip& m) {
            m.posX = s.posX;
            m.posY = s.posY;
        });
}
} // namespace

// ---- Targets ----

bool CFleetManager::FindPirateTarget(uint16_t leader) {
    if (leader >= shipCapacity) return false;
    CShip& L = ships[leader];
    // A target already held is kept while it is at sea, in sight and outside shelter, even if
    // another ship is now nearer; this spares the search and keeps the pirate from wavering.
    const uint16_t current = L.sighted[0];
    if (current < shipCapacity && current != leader) {
        const CShip& o = ships[current];
        if ((o.state == SHIP_AT_SEA || o.state == SHIP_AT_SEA_B) &&
            ShipDistanceSq(leader, current) < sightRangeSq && !IsInShelter(o.MapX(), o.MapY()))
            return true;
    }
    L.sighted[0] = SHIP_NONE;
    const int32_t x = L.MapX();
    uint16_t best = SHIP_NONE;
    // The search starts from the hunting range, while a held target is measured against the
    // sighting range above.
    int64_t bestSq = huntRangeSq;
    auto consider = [&](uint16_t i) {
        const CShip& o = ships[i];
        // Just weather and shelter are ruled out here; PirateChaseDecision judges the owner and
        // state of the ship named in sighted[0].
        if (o.state == SHIP_WEATHER) return;
        const int64_t d = ShipDistanceSq(leader, i);
        // The comparison is strict, so of two ships equally far away the first one found stays,
        // and the xPrev side is walked first.
        if (d >= bestSq || IsInShelter(o.MapX(), o.MapY())) return;
        best = i;
        bestSq = d;
    };
    // The list is sorted by x, so each walk can stop at the first ship beyond the sight box
    // instead of looking at the whole fleet.
    uint32_t guard = 0;
    for (uint16_t i = L.xPrev; i < shipCapacity && guard++ <= shipCapacity && ships[i].MapX() >= x - sightBox;
         i = ships[i].xPrev)
        consider(i);
    guard = 0;
    for (uint16_t i = L.xNext; i < shipCapacity && guard++ <= shipCapacity && ships[i].MapX() <= x + sightBox;
         i = ships[i].xNext)
        consider(i);
    if (best == SHIP_NONE) return false;
    L.sighted[0] = best;
    return true;
}

// Returns true when the pirate may strike now. False covers two cases: the target was dropped and
// sighted[0] cleared, or it is kept and the pirate waits or sails after it. A course newly planned
// towards the target is also noted in sighted[1], which MovePirate reads.
bool PirateChaseDecision(uint16_t ship) {
    CFleetManager& fm = Fleet();
    CShip* P = fm.GetShip(ship);
    if (!P) return false;
    P->sighted[1] = SHIP_NONE;
    auto drop = [&]() {
        P->sighted[0] = SHIP_NONE;
        return false;
    };
    const uint16_t t = P->sighted[0];
    // A pirate that has itself as target is treated like one without a target.
    const CShip* S = t != ship ? fm.GetShip(t) : nullptr;
    const CMerchant* m = S ? MerchantOf(S->owner) : nullptr;
    // Targets without a merchant owner are dropped, and so are ships of the merchant this pirate
    // ship was taken from.
    if (!m || S->owner == P->formerOwner || (S->state != SHIP_AT_SEA && S->state != SHIP_AT_SEA_B))
        return drop();
    if (m->aiKind != 0) {
        if (m->aiKind & 4) return drop();
    } else {
        // A human merchant is left alone until career stage and pirate level add up to 2: stage 0
        // at level 1 is spared, stage 1 at level 1 is not. A home town outside the table counts as
        // stage 0.
        const uint32_t stage = m->homeTown < MERCHANT_TOWNS ? m->careerStage[m->homeTown] : 0;
        if (stage + g_GameSettings.pirateLevel < 2) return drop();
    }
    // The target is kept but nothing is decided while the counter is above the limit, which is 0
    // for a computer merchant and 2304 for a human one.
    if (P->stateCounter > (m->aiKind == 0 ? kHumanChaseDelay : 0)) return false;
    // A ship taken from a merchant strikes at once, without the tests of speed, force, cargo and
    // distance below.
    if (IsMerchantIndex(P->formerOwner)) return true;

    // Both sides measured in the battle's own terms, so that the speeds compare.
    const std::vector<uint16_t> pirates = SideOf(ship), targets = SideOf(t);
    int64_t pirateForce = 0, targetForce = 0, targetLoad = 0;
    bool room = false;
    for (uint16_t i : pirates) {
        const CShip& s = fm.ships[i];
        // Pirates count the better of weapons and crew, plus the crew again: 20 weapons and 30 men
        // make 60, while the same ship on the target's side makes 50.
        pirateForce += std::max<int64_t>(s.weaponStrength, s.crew) + s.crew;
        // One ship with 2000 free is enough for the whole side; the room is not added up over the
        // convoy.
        if (int64_t{s.capacity} - s.fixedLoad - s.load >= kNoRoomLeft) room = true;
    }
    for (uint16_t i : targets) {
        const CShip& s = fm.ships[i];
        targetForce += int64_t{s.crew} + s.weaponStrength;
        targetLoad += s.load;
    }
    // The pirates' slowest ship needs 95 percent of the speed of the target's slowest: against
    // 100, a speed of 95 passes (1900 to 1900) and 94 fails.
    const bool fastEnough =
        uint64_t{SlowestBattleSpeed(pirates)} * 20 >= uint64_t{SlowestBattleSpeed(targets)} * 19;
    // Seven tenths of the target's force will do, so 70 against 100 still attacks. A target with
    // no cargo is dropped, as there is nothing to take.
    if (!fastEnough || pirateForce * 10 < targetForce * 7 || targetLoad <= 0 || !room) return drop();

    const RoutePoint at = PositionOf(*S);
    // Another pirate lying exactly on the target's point has got there first; members of the own
    // convoy do not count.
    if (OtherPirateAt(ship, at, P->convoy)) return drop();
    if (DistanceSq(PositionOf(*P), at) <= kStrikeRangeSq) {
        P->ResetRoute(ship);
        return true;
    }
    // Replanning is skipped while the present course ends close enough to the target, so a slowly
    // moving ship does not cause a new route on each call.
    if (const SeaRoute* r = P->GetRoute();
        r && !r->points.empty() && DistanceSq(r->points.back(), at) <= kCourseHeldSq)
        return false;
    P->PlanRoute(TOWN_NONE, at.x, at.y, ship);
    P = fm.GetShip(ship);
    P->sighted[1] = t;
    return false;
}

// ---- Course ----

bool CFleetManager::MovePirate(uint16_t& link) {
    // The index is copied because link may be the field that chains the convoys. On a homecoming
    // link is moved on to the next convoy and the result is true, so a caller walking the list
    // must not advance again; otherwise the result is false.
    const uint16_t ci = link;
    CConvoy* C = GetConvoy(ci);
    if (!C || C->leader >= shipCapacity) return false;
    const uint16_t li = C->leader;
    const uint8_t level = g_GameSettings.pirateLevel;

    bool home = false, spawned = false;
    int64_t F = 0, G = 0;
    uint32_t members = 0;
    ForChain(C->firstShip, [&](uint16_t, CShip& m) {
        ++members;
        // Low morale is lifted in its upper byte by level + 1: at level 1, 0x0100 becomes 0x0300.
        if ((m.morale >> 8) < 2) m.morale = static_cast<int16_t>(m.morale + ((level + 1) << 8));
        // Dividing before multiplying asks for about 80 percent condition: with a maximum of 800,
        // 640 gives 800 and passes, 639 gives 790 and fails.
        const bool fit = m.crew >= g_ShipMinCrew[m.type & 3] && m.condition / 8 * 10 >= m.maxCondition &&
                         m.weaponStrength >= kFitWeapons;
        // One unfit ship sends the whole convoy home, but a ship taken from a merchant is excused;
        // it turns the convoy home just by carrying cargo.
        if (!fit && !IsMerchantIndex(m.formerOwner)) {
            home = true;
        } else if (m.load > 0) {
            home = true;
        } else {
            // Only ships that are not themselves a reason to go home add to the sums, so G stays 0
            // for a lone ship with cargo.
            const int64_t free = int64_t{m.capacity} - m.fixedLoad;
            F += free;
            G += free - m.load;
        }
        if (m.routeFlags & kRouteSpawned) spawned = true;
    });
    // Half the free room, at most 30000: 50000 gives 25000 and 70000 gives 30000.
    F = F >= kFreeRoomHalvedFrom ? kFreeRoomCap : F / 2;
    if (F > G) home = true;
    CShip& L = ships[li];
    if (spawned) {
        // Ships made by SpawnPirate do not go home. Once G falls below 2000, as it does for a lone
        // one that has taken cargo, each member is left with a condition of 1.
        home = false;
        if ((L.routeFlags & kRouteStarving) && G < kNoRoomLeft)
            ForChain(C->firstShip, [](uint16_t, CShip& m) { m.condition = 1; });
    }

    const RoutePoint here = PositionOf(L);
    RoutePoint target = here.x == kCruisePoint.x ? kOtherCruisePoint : kCruisePoint;
    // This test comes before the one for home, so a large fleet raids even when some of its ships
    // are loaded or unfit.
    if (members > legacyAttackCount && members > 3) {
        // A strong fleet raids a League town's waters.
        const uint32_t n = ((L.captain & 0xFF) % 8 + g_World.dayOfYear / 4u + li % 2u) % 16u;
        // n runs from 0 to 15 and picks the n-th League town. Captain 10, day 41 and an odd leader
        // index give 2 + 10 + 1 = 13; with fewer than 14 League towns among those scanned, the
        // cruise point stays the target.
        const uint32_t towns = std::min<uint32_t>(g_World.GetTownCount(), kLeagueTownsScanned);
        uint32_t seen = 0;
        for (uint32_t t = 0; t < towns; ++t) {
            if (!(g_World.GetTown(t)->flags & kTownLeague)) continue;
            if (seen++ == n) {
                target = ApproachOfSlot(g_World.townLetters[t]);
                break;
            }
        }
        // A fleet already at its target is sent to a free nest site instead, so that it does not
        // plan a route to where it lies.
        if (target == here) target = ApproachOfSlot(CPirateNest::PickSite(g_World.tick % 64));
    } else if (home) {
        const uint8_t slot = L.GetAttackSlot();
        CPirateNest* nest = slot < PIRATE_NEST_SLOTS ? townAttacks[slot].get() : nullptr;
        // The added delay keeps PirateChaseDecision waiting before computer merchants' ships,
        // whose limit is 0; 1792 alone is still under the limit for human ones.
        L.stateCounter = static_cast<uint16_t>(L.stateCounter + kHomeDelay);
        if (nest && nest->site < TOWN_SLOTS) {
            const RoutePoint nestPoint = ApproachOfSlot(nest->site);
            if (here == nestPoint) {
                // The order matters: link takes the successor before C->next is cut, and
                // RaidReturned comes last because it frees the convoy record.
                link = C->next;
                C->next = CONVOY_NONE;
                ClearShipLinks(li);
                nest->RaidReturned(ci);
                return true;
            }
            target = nestPoint;
        }
    } else {
        // The ship noted by PirateChaseDecision is followed only on the open sea; once it is in a
        // town or in shelter the fleet goes back to cruising.
        const uint16_t seen = L.sighted[1];
        RoutePoint anchor;
        if (seen < shipCapacity && ships[seen].state == SHIP_AT_SEA &&
            FindTownAtPosition(PositionOf(ships[seen]), &anchor) == NAV_NO_TOWN &&
            !IsInShelter(ships[seen].MapX(), ships[seen].MapY())) {
            target = PositionOf(ships[seen]);
        } else if (const uint32_t towns = g_World.GetTownCount(); towns > 0) {
            CRandom random;
            // Seeding with the world's tick makes the choice repeatable: the same tick and the
            // same state give the same town and point.
            random.SetSeed(g_World.tick);
            const uint32_t town = L.targetTown < towns ? L.targetTown : random.NextBelow(towns);
            const CSeaNavigation* nav = g_SeaNavigation;
            if (nav && town < nav->cruisePoints.size() && !nav->cruisePoints[town].empty()) {
                const std::vector<NavCell>& points = nav->cruisePoints[town];
                const uint32_t count = static_cast<uint32_t>(points.size());
                // The search starts at a random point and goes round the list once, past those
                // equal to the present position. If none differs, the cruise point stays the
                // target.
                uint32_t k = random.NextBelow(count);
                for (uint32_t tries = 0; tries < count; ++tries, k = (k + 1) % count) {
                    const RoutePoint p{static_cast<int16_t>(CellToMap(points[k].x)),
                                       static_cast<int16_t>(CellToMap(points[k].y))};
                    if (p == here) continue;
                    target = p;
                    break;
                }
            }
        }
    }
    ships[li].PlanRoute(TOWN_NONE, target.x, target.y, li);
    return false;
}

// ---- A single pirate ----

uint16_t CFleetManager::SpawnPirate(uint16_t nearShip, uint16_t variant) {
    const CShip* near = GetShip(nearShip);
    if (near && near->state == SHIP_FREE) near = nullptr;
    const RoutePoint at = near ? PositionOf(*near) : kCruisePoint;
    // The variant gives the types 0, 1 and 3; type 2 does not come up.
    const uint32_t k = variant % 3u;
    uint8_t type = static_cast<uint8_t>(k == 2 ? 3 : k);
    // Big ships stay out of the sheltered waters.
    if (k == 2 && near && IsInShelter(at.x, at.y)) type = 1;

    uint16_t index = SHIP_NONE;
    CShip* s = CreateShip(index, 0, SHIPKIND_OWNERLESS);
    if (!s) return SHIP_NONE;
    if (const CTown* yard = g_World.GetTownCount() > 0 ? g_World.GetTown(0) : nullptr)
        yard->InitShipSize(*s, type);
    else
        s->type = type;
    s->condition = s->maxCondition;
    s->Extend(k == 2 ? 2 : 1);
    AssignShipName(*s);
    s->changeMarks |= SHIPCHG_NAME;
    s->crew = static_cast<uint16_t>(std::min<uint32_t>(s->MaxCrew(), 0xFFFF));
    s->captain = CreatePirate(1);
    // The captain's skill grows with the ship: 102, 153 or 204.
    if (PersonRecord* p = GetPerson(s->captain)) p->skillC = static_cast<uint8_t>(51 * k + 102);
    // The largest value stands for a budget without practical limit.
    uint32_t budget = 0xFFFFFFFFu;
    OutfitPirateShip(index, budget);
    s = &ships[index];
    s->RecalcLoad();

    // The pirate joins the first nest that exists; only when there is none is one founded, in the
    // last slot.
    uint32_t slot = 0;
    while (slot < PIRATE_NEST_SLOTS && !townAttacks[slot])
        ++slot;
    if (slot == PIRATE_NEST_SLOTS) {
        slot = PIRATE_NEST_SLOTS - 1;
        townAttacks[slot] = std::make_unique<CPirateNest>();
        const int32_t grain = g_World.GetTownCount() > 0 ? g_World.GetTown(0)->goods.stock[0] : 0;
        townAttacks[slot]->Setup(g_World.tick % TOWN_SLOTS, g_GameSettings.pirateLevel,
                                 static_cast<uint32_t>(grain) + g_World.tick);
    }
    // The nest's set-up may have grown the ship array.
    s = &ships[index];
    townAttacks[slot]->AppendToFleet(index);
    s->SetAttackSlot(static_cast<uint8_t>(slot));

    s->changeMarks |= SHIPCHG_POSITION;
    // The low half 0x7FFF puts the ship in the middle of its map unit: x 978 becomes 0x03D27FFF.
    // The unsigned casts keep a negative coordinate from spilling into other bits.
    s->posX = static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(at.x)) << 16) | 0x7FFF);
    s->posY = static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(at.y)) << 16) | 0x7FFF);
    s->state = SHIP_PIRATE;
    // At sea, in no town's harbour.
    s->currentTown = s->destinationTown = TOWN_NONE;
    s->sighted[0] = s->sighted[1] = near ? nearShip : SHIP_NONE;
    CConvoy* c = CreateConvoy(activeConvoysHead, index);
    if (c) {
        c->stateCounter = 0;
        c->kind |= kConvoySightingPending;
    }
    s = &ships[index];
    s->stateCounter = 0;
    // The ship joins the x-sorted list only now, since its place there depends on the position set
    // above.
    InsertShipByX(index, SHIP_NONE);
    s->routeFlags |= kRouteSpawned | kRouteStarving;
    return index;
}

// ---- The nests ----

uint8_t CPirateNest::PickSite(uint32_t seed) {
    bool taken[TOWN_SLOTS] = {};
    for (uint32_t s = 0; s < TOWN_SLOTS; ++s)
        taken[s] = townMapInfoTable[s].onRiver != 0;
    for (uint32_t t = 0; t < g_World.GetTownCount(); ++t)
        if (g_World.townLetters[t] < TOWN_SLOTS) taken[g_World.townLetters[t]] = true;
    for (const auto& nest : g_FleetManager.townAttacks)
        if (nest && nest->site < TOWN_SLOTS) taken[nest->site] = true;
    uint32_t free = 0;
    for (bool t : taken)
        free += t ? 0 : 1;
    if (free == 0) return 0;
    // The seed is reduced to the free sites: with 5 free and seed 17, n is 2 and the third free
    // site is taken.
    uint32_t n = seed % free;
    for (uint32_t s = 0; s < TOWN_SLOTS; ++s) {
        if (taken[s]) continue;
        if (n-- == 0) return static_cast<uint8_t>(s);
    }
    return 0;
}

uint32_t CPirateNest::NextFreeSite(uint32_t from) {
    // River sites are not ruled out here, unlike in PickSite.
    bool taken[TOWN_SLOTS] = {};
    for (uint32_t t = 0; t < g_World.GetTownCount(); ++t)
        if (g_World.townLetters[t] < TOWN_SLOTS) taken[g_World.townLetters[t]] = true;
    for (const auto& nest : g_FleetManager.townAttacks)
        if (nest && nest->site < TOWN_SLOTS) taken[nest->site] = true;
    for (uint32_t s = from; s < TOWN_SLOTS; ++s)
        if (!taken[s]) return s;
    for (uint32_t s = 0; s < TOWN_SLOTS; ++s)
        if (!taken[s]) return s;
    // The search ran from the given slot to the end and then from 0; TOWN_SLOTS tells the caller
    // that no site is free.
    return TOWN_SLOTS;
}

void CPirateNest::DailyUpdate(uint32_t slot) {
    CFleetManager& fm = g_FleetManager;
    if (finished == 1) {
        // A destroyed nest: what lies at home goes, what is still at sea sinks.
        std::vector<uint16_t> moored;
        ForChain(firstMoored, [&](uint16_t i, CShip&) { moored.push_back(i); });
        firstMoored = SHIP_NONE;
        for (uint16_t i : moored) {
            fm.ships[i].next = SHIP_NONE;
            fm.DeleteShip(i);
        }
        uint32_t guard = 0;
        for (uint16_t i = firstShip; i < fm.shipCapacity && guard++ <= fm.shipCapacity;
             i = fm.ships[i].nextOfOwner) {
            CShip& s = fm.ships[i];
            const CConvoy* c = fm.GetConvoy(s.convoy);
            bool listed = false;
            uint32_t g2 = 0;
            for (uint16_t a = fm.activeConvoysHead; c && a < fm.convoyCapacity && g2++ <= fm.convoyCapacity;
                 a = fm.convoys[a].next)
                if (a == s.convoy) listed = true;
            // Ships without a convoy and those in an active convoy lose all condition; a ship
            // whose convoy is not in the active list is left as it is.
            if (!c || listed) s.condition = 0;
        }
        // The slot is emptied only once the nest owns no ship, so a destroyed nest with ships left
        // lives on until a later day. The reset destroys this object, so nothing may touch its
        // members afterwards.
        if (firstShip >= fm.shipCapacity && slot < PIRATE_NEST_SLOTS) fm.townAttacks[slot].reset();
        return;
    }
    // P: the nest's own ships (not taken from a merchant); K: those with a captain.
    int32_t own = 0, captained = 0;
    uint32_t guard = 0;
    for (uint16_t i = firstShip; i < fm.shipCapacity && guard++ <= fm.shipCapacity;
         i = fm.ships[i].nextOfOwner) {
        CShip& s = fm.ships[i];
        s.SetAttackSlot(static_cast<uint8_t>(slot));
        if (!IsMerchantIndex(s.formerOwner)) ++own;
        if (fm.GetPerson(s.captain)) ++captained;
    }
    // Healing, repairs, building and new raids all wait until RaidReturned has cleared the convoy.
    if (fm.GetConvoy(convoy)) return; // the fleet is out raiding
    for (NestUnit& u : units)
        u.damage = u.damage > kDamageHeal ? static_cast<uint8_t>(u.damage - kDamageHeal) : 0;
    // The mask keeps the class within the four entries of kNestFleetSize.
    const uint8_t strength = strengthClass & 3;
    uint16_t chosen = SHIP_NONE;
    bool capturedReady = false;
    if (firstMoored >= fm.shipCapacity) {
        // Nobody at home: every fourth day a ship is built, ready for sea.
        if (g_World.dayOfYear % 4 == 0) {
            const uint16_t i = BuildShip(2, false, kNewShipArming);
            if (i != SHIP_NONE) {
                CShip& s = fm.ships[i];
                if (s.level < 2) s.Extend(static_cast<uint8_t>(2 - s.level));
                s.crew = static_cast<uint16_t>(std::min<uint32_t>(s.MaxCrew(), 0xFFFF));
                s.RecalcLoad();
                s.condition = s.maxCondition;
            }
        }
    } else {
        // The ships lying at the nest are mended a little every day; a mended captured ship
        // is sold off first, else the last mended ship with a captain leads a raid.
        ForChain(firstMoored, [&](uint16_t i, CShip& s) {
            // The gap is tested first so that the repair does not overshoot: at 1800 of 2500 the
            // gap is 700 and the ship is simply made whole.
            if (s.maxCondition - s.condition < kMooredRepair)
                s.condition = s.maxCondition;
            else
                s.condition += kMooredRepair;
            const bool taken = IsMerchantIndex(s.formerOwner);
            if (s.condition >= s.maxCondition) {
                if (taken) {
                    // A captured ship replaces an own one chosen earlier, and capturedReady then
                    // keeps later own ships from taking its place.
                    chosen = i;
                    capturedReady = true;
                } else if (!capturedReady && fm.GetPerson(s.captain)) {
                    chosen = i;
                }
            }
            // Each own ship at home is taken off the count, so after the walk own holds the own
            // ships that are not moored here.
            if (!taken) --own;
        });
    }
    // For class 0 the limit is 4 + 3, so the eighth such ship sets this off.
    if (static_cast<int32_t>(kNestFleetSize[strength]) + 3 < own) {
        // Too many ships at sea and at home: an idle one without captain is broken up.
        uint16_t* link = &firstMoored;
        guard = 0;
        while (*link < fm.shipCapacity && guard++ <= fm.shipCapacity) {
            CShip& s = fm.ships[*link];
            // The ship removed has no captain and was not captured, so it cannot be the one in
            // chosen.
            if (!fm.GetPerson(s.captain) && !IsMerchantIndex(s.formerOwner)) {
                const uint16_t gone = *link;
                *link = s.next;
                s.next = SHIP_NONE;
                fm.DeleteShip(gone);
                break;
            }
            // link points at the field that names the current ship, so the first ship is unlinked
            // in the same way as the others.
            link = &s.next;
        }
        // A negative count passes the own <= 0 test below, so a nest over its limit may raid
        // although ships are away.
        own = -1;
    }
    // A nest without any captain gets one on its first moored ship. As chosen is already settled,
    // that ship can lead a raid from the next day at the earliest.
    if (captained == 0 && firstMoored < fm.shipCapacity && !fm.GetPerson(fm.ships[firstMoored].captain))
        fm.ships[firstMoored].captain = fm.CreatePirate(1);
    // A raid needs all own ships at home, or a captured ship that is ready. Just the player with
    // id 0 sends the order, so several players do not send it twice. An own ship at class 2 gives
    // 320 and 3; a captured one gives 1 as the last value.
    if (chosen != SHIP_NONE && (own <= 0 || capturedReady) && g_Session.localPlayerId == 0 &&
        g_World.startedWithDate == 0)
        g_Session.SendCommand(
            MakeTownAttackOrderCommand(slot, static_cast<uint16_t>(100u * strength + 120u),
                                       static_cast<uint16_t>(capturedReady ? 1u : strength + 1u)));
}

void CPirateNest::RaidReturned(uint16_t ci) {
    CFleetManager& fm = g_FleetManager;
    CConvoy* c = fm.GetConvoy(ci);
    if (!c) return;
    // The members are gathered first because the loop below relinks each ship into the moored
    // chain.
    std::vector<uint16_t> members;
    ForChain(c->firstShip, [&](uint16_t i, CShip&) { members.push_back(i); });
    double plunder = 0;
    const uint16_t leader = c->leader;
    const bool leaderCaptained = leader < fm.shipCapacity && fm.GetPerson(fm.ships[leader].captain);
    for (uint16_t i : members) {
        CShip& s = fm.ships[i];
        // Experience for the raid's leader, once per captain who came home.
        if (fm.GetPerson(s.captain) && leaderCaptained && g_Session.localPlayerId == 0)
            g_Session.SendCommand(MakeCaptainExperienceCommand(leader, 50, 50));
        for (uint32_t g = 0; g < SHIP_GOODS; ++g) {
            // Plunder is valued at base prices, and the hold is emptied in the same step so that
            // the cargo cannot count again.
            plunder += static_cast<double>(s.cargo[g]) * GetBasePrice(g);
            s.cargo[g] = 0;
        }
        // A captured ship under half its condition becomes the nest's own, so DailyUpdate will
        // count it as such and not sell it off.
        if (s.condition < s.maxCondition / 2) s.formerOwner = MERCHANT_NONE;
        if (s.level < 2) s.Extend(1);
        // The ship leaves the x-sorted list before its position is overwritten, as the list relies
        // on x.
        fm.ClearShipLinks(i);
        s.convoy = SHIP_NONE;
        s.posX = s.posY = 0x7FFFFFFF;
        StopMoored(s, i);
        s.RecalcLoad();
        s.next = firstMoored;
        firstMoored = i;
    }
    // The record is emptied before it is freed, so it no longer names ships that now lie moored.
    c->firstShip = SHIP_NONE;
    c->leader = SHIP_NONE;
    fm.FreeConvoy(ci);
    // Clearing this tells DailyUpdate that the fleet is home.
    if (convoy == ci) convoy = SHIP_NONE;
    const int64_t gain = static_cast<int64_t>(plunder) / 1000;
    // Plunder worth 250000 adds 250 to the hoard, which stops at 65535 instead of wrapping round.
    hoard = static_cast<uint16_t>(std::min<int64_t>(int64_t{hoard} + std::max<int64_t>(gain, 0), 0xFFFF));
    AddHut();
}

// ---- Weather ----

void CFleetManager::AddWeatherCell(int32_t kind, int32_t lifetime, int32_t x, int32_t y) {
    // The first free cell is used; when all are taken, or no ship record can be had, the call
    // changes no cell.
    for (uint32_t n = 0; n < WEATHER_CELL_COUNT; ++n) {
        WeatherCell& cell = weatherCells[n];
        if (!cell.IsFree(shipCapacity)) continue;
        uint16_t index = SHIP_NONE;
        CShip* s = CreateShip(index, static_cast<uint8_t>(n), SHIPKIND_WEATHER);
        if (!s) return;
        // The command's values are bounded to what the record and the map hold.
        cell.kind = static_cast<uint16_t>(std::clamp<int32_t>(kind, 0, 0xFFFF));
        cell.lifetime = static_cast<uint16_t>(std::clamp<int32_t>(lifetime, 0, 0xFFFF));
        cell.fade = 0;
        cell.ship = index;
        // With 0x7FFF as the upper bound, the shift by 16 below still fits a signed 32-bit
        // position.
        cell.x = static_cast<int16_t>(std::clamp<int32_t>(x, 0, 0x7FFF));
        cell.y = static_cast<int16_t>(std::clamp<int32_t>(y, 0, 0x7FFF));
        s->posX = int32_t{cell.x} << 16;
        s->posY = int32_t{cell.y} << 16;
        InsertShipByX(index, SHIP_NONE);
        return;
    }
}

void CFleetManager::UpdateWeather() {
    for (uint32_t n = 0; n < WEATHER_CELL_COUNT; ++n) {
        WeatherCell& cell = weatherCells[n];
        if (cell.IsFree(shipCapacity)) continue;
        const uint16_t w = cell.ship;
        ships[w].state = SHIP_WEATHER;
        // A cell made while no ship was at sea found no list to join.
        if (!IsXLinked(w)) InsertShipByX(w, SHIP_NONE);
        const RoutePoint centre = PositionOf(ships[w]);

        // The neighbours are collected before any is treated, because HoldBack changes positions
        // while the walk relies on the order by x.
        std::vector<uint16_t> near;
        uint32_t guard = 0;
        for (uint16_t i = ships[w].xPrev;
             i < shipCapacity && guard++ <= shipCapacity && ships[i].MapX() >= centre.x - kStormReach;
             i = ships[i].xPrev)
            near.push_back(i);
        guard = 0;
        for (uint16_t i = ships[w].xNext;
             i < shipCapacity && guard++ <= shipCapacity && ships[i].MapX() <= centre.x + kStormReach;
             i = ships[i].xNext)
            near.push_back(i);
        for (uint16_t i : near) {
            CShip& s = ships[i];
            if (s.state == SHIP_WEATHER || std::abs(s.MapY() - centre.y) > kStormReach) continue;
            if (s.captain < pirateCapacity) AvoidStorm(s, i, centre.x, centre.y);
            // Steering away begins in the wider box, so a ship 30 units off may change course
            // without being hit.
            if (DistanceSq(PositionOf(ships[i]), centre) >= kStormHitSq) continue;
            switch (cell.kind) {
            case WEATHER_STORM:
                StormDamage(i, 6);
                HoldBack(i);
                break;
            case WEATHER_CALM:
                HoldBack(i);
                break;
            case WEATHER_GALE:
                StormDamage(i, 5);
                break;
            default:
                break;
            }
        }

        if (cell.fade > kFadeStep)
            cell.fade = static_cast<uint16_t>(cell.fade - kFadeStep);
        else
            cell.fade = 0;
        // Each pass uses up 8: a lifetime of 20 goes to 12, then to 4, and the third pass removes
        // the cell.
        if (cell.lifetime < kWeatherAge) {
            // The ship leaves the x-sorted list before its record goes to the free chain, where it
            // may be handed out again.
            ClearShipLinks(w);
            ships[w].state = SHIP_FREE;
            ships[w].next = freeShipHead;
            freeShipHead = w;
            cell.ship = SHIP_NONE;
        } else {
            cell.lifetime = static_cast<uint16_t>(cell.lifetime - kWeatherAge);
        }
    }
}

void CFleetManager::AvoidStorm(CShip& s, uint16_t index, int16_t x, int16_t y) {
    SeaRoute* route = s.GetRoute();
    if (!route || route->points.empty()) return;
    const uint32_t count = static_cast<uint32_t>(route->points.size());
    if (s.routeIndex >= count) return;
    const RoutePoint storm{x, y};
    // exit becomes the first route point ahead that is clear of the storm, where the detour can
    // rejoin the route.
    uint32_t exit = s.routeIndex;
    while (exit < count && DistanceSq(route->points[exit], storm) < kDetourClearSq)
        ++exit;
    // A route that ends within the storm's reach has no point to rejoin, so the ship holds its
    // course.
    if (exit >= count) return;
    if (s.detourIndex < count) {
        // If the last detour began at a point within this storm's box, it was made for this
        // weather, and a second one is not added on each pass.
        const RoutePoint d = route->points[s.detourIndex];
        if (std::abs(d.x - x) <= kStormReach && std::abs(d.y - y) <= kStormReach) return;
    }
    CSeaNavigation* nav = g_SeaNavigation;
    if (!nav) return;
    // The pointer is passed so that it can be exchanged; afterwards a different value means the
    // ship got a route of its own.
    SeaRoute* detour = route;
    if (!nav->DetourAroundPoint(detour, storm, PositionOf(s), static_cast<uint16_t>(exit), s.routeIndex,
                                s.ownsRoute))
        return;
    if (detour != route) {
        // The shared town-pair route stays as it was; the ship sails its own copy now.
        routes.Release(s.route, false);
        s.route = routes.Add(detour);
    }
    s.ownsRoute = 1;
    // The current index is remembered for the test above on the next pass.
    s.detourIndex = s.routeIndex;
    // The old velocity belonged to the old course. At zero it also makes HoldBack return at once
    // when UpdateWeather calls it next for this ship.
    s.velocity[0] = s.velocity[1] = 0;
    (void)index;
}
