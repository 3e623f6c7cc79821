/*
 * Resets ship records, puts ships into towns, and writes and reads the records of a saved game.
 * Save and Load go through the same fields in the same order and GetSaveSize counts the same
 * bytes, so a changed field has to change in all three. The record holds only a handle to its
 * route, which Load rebuilds from stored points or from the anchors of two towns. The load figures
 * are not saved; Load has them counted again. ReplanAfterLoad works on a loaded record and keeps
 * its course or plans a new one.
 */
#include "fleet/Ship.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "commands/ByteStream.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "fleet/SeaRoute.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace {
// The sighting links of a merchant's ship are this machine's view, written for its player's
// charts; the pirates' links are their hunt's and part of the game.
bool HoldsViewSightings(const CShip& ship) {
    return ship.owner < g_World.merchantCount;
}
} // namespace

const uint8_t g_ShipMinCrew[4] = {5, 8, 10, 12};
const uint8_t g_ShipCrewAllowance[4] = {10, 16, 30, 24};
// Feeds MaxCrew and also the condition and capacity that Extend trades per level, so a change here
// moves all three.
const uint8_t g_ShipCrewPerLevel[4] = {3, 5, 8, 10};
const uint16_t g_ShipBaseSpeed[4] = {635, 693, 520, 578};

namespace {
// Two bits per slot group, group 0 lowest.
constexpr uint16_t Layout(uint16_t g0, uint16_t g1, uint16_t g2, uint16_t g3, uint16_t g4, uint16_t g5) {
    // Layout(1, 3, 1, 0, 0, 0) is 1 + 12 + 16 = 29. ApplyWeaponSlotLayout reads code 0 as no
    // slots, 1 as two small slots, and 2 or 3 as two pairs that can take large weapons.
    return static_cast<uint16_t>(g0 | g1 << 2 | g2 << 4 | g3 << 6 | g4 << 8 | g5 << 10);
}

constexpr uint32_t kVersionShortCargo = 121; // below: no attack slot, target town, reserved
constexpr uint32_t kVersionHoldBack = 131;
constexpr int32_t kMapMaxX = 2400;
constexpr int32_t kMapMaxY = 1800;
// A stored route longer than this cannot come from a map of our size.
constexpr uint16_t kMaxStoredRoutePoints = 16384;

void PutU16BigEndian(ByteWriter& out, uint16_t v) {
    out.Put(static_cast<uint8_t>(v >> 8));
    out.Put(static_cast<uint8_t>(v));
}
uint16_t GetU16BigEndian(ByteReader& in) {
    // The two reads stay separate statements: inside one expression their order would not be fixed
    // and the bytes could swap.
    const uint8_t hi = in.Read<uint8_t>();
    const uint8_t lo = in.Read<uint8_t>();
    return static_cast<uint16_t>(hi << 8 | lo);
}

bool IsTown(uint32_t town) {
    return town < g_World.GetTownCount();
}

int64_t FloorDiv(int64_t a, int64_t b) { // b > 0
    // Division in C++ cuts towards zero, so a negative quotient with a remainder is one too high:
    // -7 / 2 gives -3 and becomes -4.
    int64_t q = a / b;
    if ((a % b) != 0 && a < 0) --q;
    return q;
}
int64_t CeilDiv(int64_t a, int64_t b) { // b > 0
    return -FloorDiv(-a, b);
}

// The steps k at which the integer part of p + k * v equals t, as a range [lo, hi].
void StepsOnAxis(int64_t p, int64_t v, int64_t t, int64_t& lo, int64_t& hi) {
    // In 16.16 the integer part t covers a to a + 65535. With p = 0, v = 30000 and t = 1, the
    // steps are 3 to 4 (90000 and 120000). When a step jumps over t, lo ends up above hi.
    const int64_t a = t * 65536;
    if (v > 0) {
        lo = CeilDiv(a - p, v);
        hi = FloorDiv(a + 65535 - p, v);
    } else {
        // Moving backwards, the far edge of t is reached first, so the edges change places and the
        // divisor stays positive as FloorDiv needs. A v of 0 would divide by zero; the caller
        // rules it out.
        const int64_t w = -v;
        lo = CeilDiv(p - a - 65535, w);
        hi = FloorDiv(p - a, w);
    }
}
} // namespace

// Rows are ship types, columns levels 0 to 2. No group's code falls from one level to the next, so
// an extension only opens slots.
const uint16_t g_ShipSlotLayout[4][3] = {
    {Layout(0, 0, 0, 0, 0, 0), Layout(1, 1, 0, 0, 0, 0), Layout(1, 3, 1, 0, 0, 0)},
    {Layout(0, 0, 0, 0, 0, 0), Layout(1, 1, 0, 0, 0, 0), Layout(1, 3, 3, 0, 0, 0)},
    {Layout(0, 0, 3, 3, 0, 0), Layout(0, 3, 3, 3, 0, 0), Layout(1, 3, 3, 3, 3, 0)},
    {Layout(0, 3, 3, 3, 0, 0), Layout(1, 3, 3, 3, 3, 0), Layout(3, 3, 3, 3, 3, 3)},
};

void GetTownAnchor(uint32_t town, int16_t& x, int16_t& y) {
    x = y = 0;
    // A town out of range, or one whose letter has no map entry, leaves the anchor at (0, 0);
    // callers get no other sign of it.
    if (town >= MAX_TOWNS) return;
    const uint8_t letter = g_World.townLetters[town];
    if (letter >= TOWN_SLOTS) return;
    x = static_cast<int16_t>(townMapInfoTable[letter].approachX);
    y = static_cast<int16_t>(townMapInfoTable[letter].approachY);
}

int32_t TownAtPoint(int16_t x, int16_t y) {
    const uint8_t t = FindTownAtPosition(RoutePoint{x, y}, nullptr);
    return t < MAX_TOWNS ? t : -1;
}

void CShip::Init() {
    const uint8_t keepHoldBack = holdBack;
    // This also zeroes the route handle without releasing it, so a record that still holds a route
    // has to give it back first. Only holdBack survives.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    holdBack = keepHoldBack;
    owner = MERCHANT_NONE;
    nextOfOwner = next = convoy = xPrev = xNext = SHIP_NONE;
    destinationTown = 1;
    currentTown = TOWN_NONE;
    pursuitTarget = SHIP_NONE;
    changeMarks = SHIPCHG_ALL;
    morale = 1000;
    captain = SHIP_NONE;
    departureTick = builtTick = g_World.tick;
    sighted[0] = sighted[1] = SHIP_NONE;
    routeStop = SHIP_NONE;
    state = SHIP_FREE;
    // Zero would mean a mounted weapon of kind 0, so the slots are closed until
    // ApplyWeaponSlotLayout opens them.
    std::memset(weaponSlots, SLOT_ABSENT, sizeof weaponSlots);
    targetTown = TOWN_NONE;
    formerOwner = MERCHANT_NONE;
    nameIndex = SHIP_NONE;
}

void CShip::PlaceInTown(uint8_t town) {
    // The links are dropped without touching the neighbours, so the ship must already be out of
    // its convoy and the x list. next, nextOfOwner and state are left to the caller.
    convoy = xPrev = xNext = SHIP_NONE;
    int16_t x, y;
    GetTownAnchor(town, x, y);
    posX = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) << 16);
    posY = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
    FreeRouteQuietly(); // a record of a damaged save may still hold one
    arrivalTick = 0;
    velocity[0] = velocity[1] = 0;
    currentSpeed = 0;
    routeIndex = 0;
    ownsRoute = 0;
    lastTown = destinationTown = currentTown = town;
    changeMarks = SHIPCHG_ALL;
    pursuitTarget = SHIP_NONE;
    crew = 0;
    captain = SHIP_NONE;
    morale = 0;
    departureTick = g_World.tick;
    sighted[0] = sighted[1] = SHIP_NONE;
}

void CShip::SetFlags(uint16_t bits) {
    changeMarks |= bits;
    if (CConvoy* c = g_FleetManager.GetConvoy(convoy)) c->changeMarks |= bits;
}

uint16_t CShip::GetIndex() const {
    // Works only on a record inside the fleet's array; for a copy elsewhere the difference means
    // nothing.
    return static_cast<uint16_t>(this - g_FleetManager.ships.get());
}

int32_t CShip::DailyWageBill() const {
    if (const PersonRecord* p = g_FleetManager.GetPerson(captain)) return p->wage + 2 * crew;
    // Without a captain a manned ship pays a flat 2 on top: a crew of 10 costs 22, an empty ship
    // nothing.
    return 2 * crew + (crew ? 2 : 0);
}

uint8_t CShip::GetAttackSlot() const {
    const auto& slots = g_FleetManager.townAttacks;
    if (attackSlot < PIRATE_NEST_SLOTS && slots[attackSlot]) return attackSlot;
    for (uint8_t i = 0; i < PIRATE_NEST_SLOTS; ++i)
        if (slots[i]) return i;
    // With no attack in use the answer is still 0, so a caller has to check that the slot is
    // filled.
    return 0;
}

void CShip::SetAttackSlot(uint8_t slot) {
    if (slot < PIRATE_NEST_SLOTS && g_FleetManager.townAttacks[slot]) attackSlot = slot;
}

void CShip::SetTargetTown(uint8_t town) {
    // A merchant's ship ends up with TOWN_NONE whatever town is passed; only owners past the
    // merchants keep a target.
    targetTown = (IsTown(town) && owner >= g_World.merchantCount) ? town : TOWN_NONE;
}

SeaRoute* CShip::GetRoute() const {
    return g_FleetManager.routes.Get(route);
}

void CShip::FreeRouteQuietly() {
    // Release is told whether the ship owns the route, so the flag may be cleared only afterwards.
    if (route) g_FleetManager.routes.Release(route, ownsRoute != 0);
    route = 0;
    ownsRoute = 0;
}

size_t CShip::GetSaveSize() const {
    if (state >= SHIP_SHORT_FORM) return 5;
    // The fields after state up to the sighting links take 84 bytes, the tail from cargo to name
    // 286. A stored route adds 2 bytes for its count and 4 per point: three points make 86 + 12.
    size_t position = 84;
    const SeaRoute* r = GetRoute();
    if (r && (ownsRoute || !IsTown(lastTown) || !IsTown(destinationTown)))
        position = 86 + 4 * r->points.size();
    return 2 + position + 286;
}

void CShip::Save(ByteWriter& out) {
    out.Put(state);
    if (state >= SHIP_SHORT_FORM) {
        out.Put(next);
        out.Put(holdBack);
        return;
    }
    const SeaRoute* r = GetRoute();
    if (!r) ownsRoute = 0;
    uint8_t stored = 0;
    // A route between two towns that the ship does not own can be found again from its ends, so
    // its points stay out. If either end is no town they must be written.
    if (r) stored = (!IsTown(lastTown) || !IsTown(destinationTown)) ? 1 : ownsRoute;

    out.Put(nextOfOwner);
    out.Put(owner);
    out.Put(type);
    out.Put(level);
    out.Put(heading);
    PutU16BigEndian(out, detourIndex);
    out.Put(capacity);
    out.Put(maxCondition);
    out.Put(next);
    out.Put(convoy);
    out.Put(xPrev);
    out.Put(xNext);
    out.Put(condition);
    out.Put(posX);
    out.Put(posY);
    // Tells Load that a route existed even when no points follow, so that it looks one up between
    // the towns.
    out.Put(static_cast<uint32_t>(r ? 1 : 0));
    out.Put(velocity[0]);
    out.Put(velocity[1]);
    out.Put(currentSpeed);
    out.Put(routeIndex);
    out.Put(stored);
    out.Put(lastTown);
    out.Put(destinationTown);
    out.Put(currentTown);
    PutU16BigEndian(out, pursuitTarget);
    // The marks tell this machine's screens what to redraw; a saved game starts with all of them.
    out.Put(static_cast<uint16_t>(SHIPCHG_ALL));
    out.Put(morale);
    out.Put(crew);
    out.Put(captain);
    out.Put(departureTick);
    out.Put(arrivalTick);
    out.Put(builtTick);
    // A merchant's ship's links are what this machine's charts show of it: the save holds the
    // game, alike on every machine, so only the pirates' links (which their hunt reads) go in.
    const bool viewLinks = HoldsViewSightings(*this);
    out.Put(viewLinks ? SHIP_NONE : sighted[0]);
    out.Put(viewLinks ? SHIP_NONE : sighted[1]);
    if (stored) {
        out.Put(static_cast<uint16_t>(r->points.size()));
        for (const RoutePoint& p : r->points) {
            out.Put(p.x);
            out.Put(p.y);
        }
    }

    out.PutArray(cargo, std::size(cargo));
    out.PutArray(avgPrice, std::size(avgPrice));
    out.Put(cargoValue);
    out.Put(tradeBalance);
    out.Put(ownerStat);
    out.Put(loadRatioSum);
    out.Put(voyageCount);
    out.Put(routeStop);
    out.Put(routeFlags);
    out.Put(holdBack);
    out.Put(baseTown);
    out.Put(tradeTown);
    out.Put(stateCounter);
    out.PutBytes(weaponSlots, sizeof weaponSlots);
    out.Put(armedSailors);
    out.Put(extraLoadUnits);
    out.Put(ticker);
    out.Put(attackSlot);
    out.Put(targetTown);
    out.Put(reserved);
    out.Put(static_cast<uint8_t>(privateer ? 1 : 0));
    out.Put(formerOwner);
    PutU16BigEndian(out, nameIndex);
    out.PutBytes(name, sizeof name);
}

bool CShip::Load(ByteReader& in, uint32_t version) {
    // Cleared without a release: the record read into must not hold a live handle.
    route = 0;
    ownsRoute = 0;
    state = RenumberOldState(in.Read<uint16_t>(), version);
    if (state >= SHIP_SHORT_FORM) {
        in.Get(next);
        holdBack = version >= kVersionHoldBack ? in.Read<uint8_t>() : 0;
        owner = MERCHANT_NONE;
        nextOfOwner = SHIP_NONE;
        xPrev = xNext = SHIP_NONE;
        return in.Ok();
    }

    in.Get(nextOfOwner);
    in.Get(owner);
    in.Get(type);
    in.Get(level);
    in.Get(heading);
    detourIndex = GetU16BigEndian(in);
    in.Get(capacity);
    in.Get(maxCondition);
    in.Get(next);
    in.Get(convoy);
    in.Get(xPrev);
    in.Get(xNext);
    in.Get(condition);
    in.Get(posX);
    in.Get(posY);
    const uint32_t marker = in.Read<uint32_t>();
    in.Get(velocity[0]);
    in.Get(velocity[1]);
    in.Get(currentSpeed);
    in.Get(routeIndex);
    const uint8_t stored = in.Read<uint8_t>();
    in.Get(lastTown);
    in.Get(destinationTown);
    in.Get(currentTown);
    pursuitTarget = GetU16BigEndian(in);
    in.Get(changeMarks);
    in.Get(morale);
    in.Get(crew);
    in.Get(captain);
    in.Get(departureTick);
    in.Get(arrivalTick);
    in.Get(builtTick);
    in.Get(sighted[0]);
    in.Get(sighted[1]);
    // The owner, the towns and the stored flag steer what follows, so a short input has to stop
    // here.
    if (!in.Ok()) return false;
    // Older saves carry the saving machine's view; this machine's charts sight anew.
    if (HoldsViewSightings(*this)) sighted[0] = sighted[1] = SHIP_NONE;

    if (stored) {
        const uint16_t n = in.Read<uint16_t>();
        // Checked before the resize, so that a damaged count cannot claim memory the input does
        // not back: 3 points need 12 bytes remaining.
        if (!in.Ok() || n > kMaxStoredRoutePoints || in.Remaining() < size_t{4} * n) {
            in.Fail();
            return false;
        }
        auto r = new SeaRoute;
        r->points.resize(n);
        for (RoutePoint& p : r->points) {
            in.Get(p.x);
            in.Get(p.y);
        }
        route = g_FleetManager.routes.Add(r);
        ownsRoute = 1;
    } else if (marker != 0 && g_SeaNavigation && IsTown(lastTown) && IsTown(destinationTown)) {
        // The lookup needs the town letters in place, since the anchors come from them. If nothing
        // is found the handle stays 0 and ReplanAfterLoad leaves the ship alone.
        RoutePoint ends[2];
        GetTownAnchor(lastTown, ends[0].x, ends[0].y);
        GetTownAnchor(destinationTown, ends[1].x, ends[1].y);
        SeaRoute* found = nullptr;
        const uint8_t owned = g_SeaNavigation->FindRoute(ends, 2, found);
        if (found) {
            route = g_FleetManager.routes.Add(found);
            ownsRoute = owned;
        }
    }

    for (int32_t& c : cargo)
        in.Get(c);
    for (float& p : avgPrice)
        in.Get(p);
    in.Get(cargoValue);
    in.Get(tradeBalance);
    in.Get(ownerStat);
    in.Get(loadRatioSum);
    in.Get(voyageCount);
    in.Get(routeStop);
    in.Get(routeFlags);
    in.Get(holdBack);
    in.Get(baseTown);
    in.Get(tradeTown);
    in.Get(stateCounter);
    in.GetBytes(weaponSlots, sizeof weaponSlots);
    in.Get(armedSailors);
    in.Get(extraLoadUnits);
    in.Get(ticker);
    if (version < kVersionShortCargo) {
        attackSlot = 0;
        targetTown = TOWN_NONE;
        reserved = 0;
    } else {
        in.Get(attackSlot);
        in.Get(targetTown);
        in.Get(reserved);
    }
    privateer = in.Read<uint8_t>() ? 1 : 0;
    in.Get(formerOwner);
    nameIndex = GetU16BigEndian(in);
    in.GetBytes(name, sizeof name);
    name[SHIP_NAME_SIZE - 1] = 0; // a name from outside always ends
    if (!in.Ok()) return false;
    // A hold no ship could have is a damaged record: the towns add and take its goods in plain
    // sums. Far above the largest convoy's hold, far below where a town's sums overflow.
    constexpr int32_t kMostUnits = 1 << 26;
    // Even 24 goods at this limit add up to 1610612736, which still fits 32 bits. A route added
    // above stays in the table on failure, for the caller to drop.
    if (capacity < 0 || capacity > kMostUnits) return false;
    for (int32_t c : cargo)
        if (c < 0 || c > kMostUnits) return false;
    // A running game may hold part of a unit (and its own cargo value): the record stays as
    // saved, only the derived sums are counted again.
    RecountLoad();
    return true;
}

void CShip::ReplanAfterLoad(uint16_t index) {
    const SeaRoute* r = GetRoute();
    if (!r) return;
    const int32_t count = r->Count();
    // An index at or past the end has no next point to test, so the ship goes straight to a new
    // plan.
    if (routeIndex < count) {
        const RoutePoint t = r->points[routeIndex];
        const int64_t vx = velocity[0], vy = velocity[1];
        const int32_t ix = posX >> 16, iy = posY >> 16;
        bool onWay = false;
        if (vx != 0 && vy != 0) {
            const int64_t kx = (int64_t{t.x} * 65536 - posX) / vx;
            const int64_t ky = (int64_t{t.y} * 65536 - posY) / vy;
            // The ship must reach the point on both axes in the same step, so the ranges of steps
            // are intersected. From (0, 0) at one unit of x and half a unit of y per step, (4, 2)
            // is hit at step 4. For (4, 3) x allows only step 4 and y starts at 6, so the route is
            // planned anew.
            int64_t lo = std::max<int64_t>(0, std::min(kx, ky));
            int64_t hi = std::max(kx, ky) + 2;
            int64_t a, b;
            StepsOnAxis(posX, vx, t.x, a, b);
            lo = std::max(lo, a);
            hi = std::min(hi, b);
            StepsOnAxis(posY, vy, t.y, a, b);
            lo = std::max(lo, a);
            hi = std::min(hi, b);
            onWay = lo <= hi;
        } else if (vx != 0) {
            // Along one axis the other coordinate must already match and the point lie strictly
            // ahead; a moving ship that stands on it gets a new plan.
            onWay = iy == t.y && (vx > 0 ? t.x > ix : t.x < ix);
        } else if (vy != 0) {
            onWay = ix == t.x && (vy > 0 ? t.y > iy : t.y < iy);
        } else {
            onWay = ix == t.x && iy == t.y;
        }
        if (onWay) return;
    }
    // Copied by value before planning, so the target does not hang on the old route. An empty
    // route gives the ship's own position.
    const RoutePoint last = count > 0 ? r->points[count - 1] : RoutePoint{MapX(), MapY()};
    // As unsigned, a negative coordinate turns large (-1 is 65535), so one comparison catches both
    // sides of the map.
    if (static_cast<uint16_t>(MapX()) > kMapMaxX || static_cast<uint16_t>(MapY()) > kMapMaxY) {
        // The ship leaves the list at its old position and is put back after the move, because its
        // place there follows from x.
        g_FleetManager.ClearShipLinks(index);
        posX = 100 << 16;
        posY = 100 << 16;
        g_FleetManager.InsertShipByX(index, g_FleetManager.seaShipsHead);
    }
    if (IsTown(destinationTown))
        PlanRoute(destinationTown, 0, 0, index);
    else
        PlanRoute(TOWN_NONE, last.x, last.y, index);
}
