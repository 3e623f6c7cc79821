// A ship under way: planning its route, leaving port, one sailing step per tick, its course,
// speed and travel times.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "fleet/SeaRoute.h"
#include "fleet/Ship.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {
// Harbours with one of these bits are passed over by SailToNearestTown. The same four bits are
// named kTownBlockaded, kTownBoycott, kTownPirateAttack and kTownFrozen in ShipsInPort.cpp, so
// both sets must change together.
constexpr uint32_t kFlagsClosedHarbour = 0x200 | 0x400 | 0x800 | 0x4000000;
constexpr uint8_t kInterruptSeaTarget = 8;
// Positions are 16.16 fixed point, with the map coordinate in the high half. SetCourse rounds its
// velocities for a start at exactly this fraction.
constexpr int32_t kFractionHalf = 0x7FFF;

bool IsTown(uint32_t town) {
    return town < g_World.GetTownCount();
}

int32_t WithFraction(int32_t pos, int32_t fraction) {
    return static_cast<int32_t>((static_cast<uint32_t>(pos) & 0xFFFF0000u) | static_cast<uint32_t>(fraction));
}

int32_t FromMap(int16_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(v)) << 16);
}

const CMerchant* OwnerOf(const CShip& s) {
    return g_World.GetMerchant(s.owner);
}

} // namespace

uint32_t RouteLength(const SeaRoute* route) {
    if (!route) return 0;
    uint32_t length = 0;
    for (size_t i = 1; i < route->points.size(); ++i) {
        const uint32_t dx = static_cast<uint32_t>(std::abs(route->points[i].x - route->points[i - 1].x));
        const uint32_t dy = static_cast<uint32_t>(std::abs(route->points[i].y - route->points[i - 1].y));
        // Approximates the leg's straight length in sixteenths of a map unit without a square
        // root: dx 30 and dy 40 give 16 * 40 + 7 * 30 = 850, against 800 for the exact 50.
        length += 16 * std::max(dx, dy) + 7 * std::min(dx, dy);
    }
    return length;
}

int32_t RouteTravelDays(const SeaRoute* route) {
    if (!route) return 0;
    if (route->points.size() < 2) return 1;
    const int32_t l = static_cast<int32_t>(RouteLength(route));
    // Works in 1/256 days. The 288 adds one day and an eighth, so even a zero length gives 1; a
    // length of 8320 gives 512 + 288 = 800, and 800 >> 8 is 3.
    return ((l * 32 / 520) + 288) >> 8;
}

// A full load takes off 614/4096, about 15 percent. Condition gives its full factor of 256 from
// about 70 percent of maxCondition and its lowest, 204, at about 30 percent and below. With a base
// speed of 400, a full load and half condition, s is 340, c is 230 and the result is 340 * 230 >>
// 10 = 76.
uint32_t CShip::Speed() const {
    const int32_t l = capacity != 0 ? static_cast<int32_t>(int64_t{614} * load / capacity) : 0;
    const uint32_t b = g_ShipBaseSpeed[type & 3];
    const uint32_t s = (static_cast<uint32_t>(4096 - l) * b) >> 12;
    uint32_t c = maxCondition > 0
                     ? 130u * static_cast<uint32_t>(condition) / static_cast<uint32_t>(maxCondition) + 165u
                     : 165u;
    c = std::clamp<uint32_t>(c, 204, 256);
    return (s * c) >> 10;
}

uint32_t CShip::TravelTime(const SeaRoute* r) const {
    if (!r) return 0;
    const uint32_t speed = Speed();
    // The result is in ticks. RouteLength already carries a factor of 16, so times 8 makes 128 per
    // map unit, the same scale SetCourse uses: 100 straight units at speed 80 take 1600 * 8 / 80 =
    // 160.
    return speed ? RouteLength(r) * 8 / speed : 0;
}

int32_t CShip::TravelDaysTo(uint8_t town) const {
    int32_t v = g_World.GetTownDistance(currentTown, town) * 16;
    if ((type & 3) != 0) v = v * 635 / g_ShipBaseSpeed[type & 3];
    // Rounds up to whole days, with 1 as the least: a distance of 40 for type 0 gives 640, and
    // (640 + 255) >> 8 is 3.
    return v > 0 ? (v + 255) >> 8 : 1;
}

// Replaces the current route with one to a town's anchor, or to x and y when the town index is out
// of range. The ship is left at rest with routeIndex 0; SailTick sets the first velocity once it
// finds the ship on waypoint 0, so the route has to start in the ship's own map cell.
void CShip::PlanRoute(uint8_t town, int16_t x, int16_t y, uint16_t shipIndex) {
    RoutePoint ends[2] = {{MapX(), MapY()}, {x, y}};
    if (IsTown(town)) {
        GetTownAnchor(town, ends[1].x, ends[1].y);
        destinationTown = town;
    } else {
        destinationTown = TOWN_NONE;
    }
    posX = WithFraction(posX, kFractionHalf);
    posY = WithFraction(posY, kFractionHalf);
    routeIndex = 0;
    detourIndex = 0;
    velocity[0] = velocity[1] = 0;
    FreeRouteQuietly();
    SeaRoute* found = nullptr;
    const uint8_t owned = g_SeaNavigation ? g_SeaNavigation->FindRoute(ends, 2, found) : 0;
    if (found) {
        // The ship holds a handle into the shared route table, not the pointer. ownsRoute records
        // what FindRoute returned about ownership, which CopyRouteFrom relies on.
        route = g_FleetManager.routes.Add(found);
        ownsRoute = owned;
    }
    arrivalTick = g_World.tick + TravelTime(GetRoute());
    ViewNotify().ShipRouteDropped(shipIndex);
}

void CShip::SetOut() {
    lastTown = currentTown;
    velocity[0] = velocity[1] = 0;
    int16_t ax, ay;
    GetTownAnchor(currentTown, ax, ay);
    posX = FromMap(ax);
    posY = FromMap(ay);
    // A route planned earlier is kept together with its arrivalTick; only a ship without one gets
    // both here.
    if (!route && g_SeaNavigation) {
        RoutePoint ends[2] = {{ax, ay}, {}};
        GetTownAnchor(destinationTown, ends[1].x, ends[1].y);
        SeaRoute* found = nullptr;
        const uint8_t owned = g_SeaNavigation->FindRoute(ends, 2, found);
        if (found) {
            route = g_FleetManager.routes.Add(found);
            ownsRoute = owned;
        }
        arrivalTick = g_World.tick + TravelTime(GetRoute());
    }
    routeIndex = 0;
    detourIndex = 0;
    // Turns a heading below 8 by half of an eight-step circle, so 6 becomes 2. Headings of 8 and
    // above belong to the sixteen-step scale of SetCourse and are replaced by 2.
    heading = heading >= 8 ? 2 : static_cast<uint8_t>((heading + 4) % 8);
}

void CShip::SetCourse(int32_t speed, int16_t tx, int16_t ty) {
    const int32_t dx = tx - MapX();
    const int32_t dy = ty - MapY();
    if (speed <= 0) speed = 1;
    const double dist = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    // The number of ticks for the leg, one more than the whole part of 128 * dist / speed: 100
    // units at speed 80 give 161.
    const int32_t n = 1 - static_cast<int32_t>(std::trunc(-128.0 * dist / speed));
    auto component = [n](int32_t d) -> int32_t {
        if (d == 0) return 0;
        // The rounding makes n steps end inside the target cell when the fraction starts at
        // 0x7FFF. For d = 100 and n = 161 the step is 40909, and 161 steps plus 0x7FFF come to 100
        // cells and a fraction of 65516. Going down, the smaller offset keeps the sum from
        // slipping below the cell.
        const int64_t num = d > 0 ? int64_t{d} * 65536 + 0x8000 : int64_t{d} * 65536 - 0x7FFF;
        return static_cast<int32_t>(num / n);
    };
    const int32_t vx = component(dx);
    const int32_t vy = component(dy);
    velocity[0] = vx;
    velocity[1] = vy;

    // Each quadrant covers five of the sixteen headings and shares its end ones with its
    // neighbours. The ratio of the smaller to the larger component, cut at about 0.196 and 0.589,
    // picks the step: pure +x gives 9, equal positive components give 9 + 2 = 11.
    int32_t base;
    int64_t p, q;
    if (vx > 0 && vy > 0) {
        base = 9, p = vx, q = vy;
    } else if (vx > 0) {
        base = 5, p = -int64_t{vy}, q = vx;
    } else if (vy > 0) {
        base = 13, p = vy, q = -int64_t{vx};
    } else {
        base = 1, p = -int64_t{vx}, q = -int64_t{vy};
    }
    int32_t m;
    if (p > q)
        m = q * 65536 <= p * 12868 ? 0 : q * 65536 <= p * 38604 ? 1 : 2;
    else
        m = p * 65536 <= q * 12868 ? 4 : p * 65536 <= q * 38604 ? 3 : 2;
    heading = static_cast<uint8_t>((base + m) % 16);
}

// Returns true while the ship stays at sea. False means either that condition has run out or that
// the ship has reached a town, to dock or to attack.
bool CShip::SailTick(uint16_t shipIndex) {
    const uint32_t tick = g_World.tick;
    // The owner is looked up only where it matters: this runs for every ship at sea every tick.
    if (tick % 4 == 0 && OwnerOf(*this)) condition -= 1;
    if (condition <= 0) return false;

    const SeaRoute* r = g_FleetManager.routes.Get(route);
    if (!r) {
        const CMerchant* m = OwnerOf(*this);
        if (m && m->aiKind != 0) {
            privateer = 0;
            // Spreads the work over time: each ship gets one turn in 64 ticks, ship 70 when tick %
            // 64 is 6. The new course goes out as a command instead of being planned here.
            if (g_Session.localPlayerId == 0 && ((shipIndex ^ tick) % 64) == 0) {
                const uint8_t target = IsTown(destinationTown) ? destinationTown : m->homeTown;
                int16_t ax, ay;
                GetTownAnchor(target, ax, ay);
                GameCommand c;
                c.type = CMD_SAIL_SHIP;
                c.params[0] = shipIndex;
                c.params[1] = target;
                c.params[2] = static_cast<uint32_t>(static_cast<uint16_t>(ax));
                c.params[3] = static_cast<uint32_t>(static_cast<uint16_t>(ay));
                g_Session.SendCommand(c);
            }
        }
        return true;
    }

    const int32_t oldX = MapX(), oldY = MapY();
    posX += velocity[0];
    posY += velocity[1];
    if (MapX() != oldX || MapY() != oldY) changeMarks |= SHIPCHG_POSITION;

    const int32_t count = r->Count();
    if (routeIndex >= count) return true;
    if (detourIndex != 0 && detourIndex < count) {
        const RoutePoint d = r->points[detourIndex];
        if (std::abs(d.x - MapX()) > 72 || std::abs(d.y - MapY()) > 72) detourIndex = 0;
    }
    const RoutePoint target = r->points[routeIndex];
    // Only an exact match of the map cell counts as reaching a waypoint, which is why SetCourse
    // has to land in it.
    if (MapX() != target.x || MapY() != target.y) return true;

    ++routeIndex;
    if (routeIndex < count) {
        // Must come before SetCourse, whose rounding assumes this fraction; leftover fractions
        // could make the ship miss the next waypoint's cell.
        posX = WithFraction(posX, kFractionHalf);
        posY = WithFraction(posY, kFractionHalf);
        const int32_t s = static_cast<int32_t>(Speed());
        SetCourse(s, r->points[routeIndex].x, r->points[routeIndex].y);
        const int32_t shown = s * 64 / 115 + 4;
        // Marks the speed only when the shown value moves to another group of 16: 68 to 79 goes
        // unmarked, 79 to 80 is marked.
        if ((shown ^ currentSpeed) & ~0xF) changeMarks |= SHIPCHG_SPEED;
        currentSpeed = shown;
        return true;
    }

    changeMarks |= SHIPCHG_SPEED;
    velocity[0] = velocity[1] = 0;
    currentSpeed = 0;
    RoutePoint anchor{};
    const uint8_t t = FindTownAtPosition(RoutePoint{MapX(), MapY()}, &anchor);
    if (t < MAX_TOWNS) {
        changeMarks |= SHIPCHG_ROUTE | SHIPCHG_STATE;
        if (privateer) {
            if (count > 1) {
                state = SHIP_ATTACKING;
                currentTown = t;
                return false;
            }
            currentTown = destinationTown = TOWN_NONE;
            return true;
        }
        int16_t ax, ay;
        GetTownAnchor(t, ax, ay);
        posX = FromMap(ax);
        posY = FromMap(ay);
        currentTown = t;
        return false;
    }
    // The route ended on open water. The ship stays at sea without a route, and an owner with
    // aiKind 0 is asked for a new order.
    FreeRouteQuietly();
    arrivalTick = 0;
    changeMarks |= SHIPCHG_ROUTE;
    const CMerchant* m = OwnerOf(*this);
    if (m && m->aiKind == 0)
        g_Session.RequestInterruption(owner, 0, static_cast<uint16_t>(MapX()), static_cast<uint16_t>(MapY()),
                                      kInterruptSeaTarget, shipIndex);
    return true;
}

void CShip::ClearRoute(uint16_t shipIndex) {
    (void)shipIndex;
    FreeRouteQuietly();
    routeIndex = 0;
    detourIndex = 0;
}

// Brings the ship to a full stop, while ClearRoute leaves position, velocity and destination
// alone. The change marks are set even when there was no route.
void CShip::ResetRoute(uint16_t shipIndex) {
    (void)shipIndex;
    if (route) {
        FreeRouteQuietly();
        arrivalTick = 0;
    }
    changeMarks |= 0xA8;
    posX = WithFraction(posX, 0);
    posY = WithFraction(posY, 0);
    velocity[0] = velocity[1] = 0;
    currentSpeed = 0;
    routeIndex = 0;
    detourIndex = 0;
    destinationTown = currentTown;
}

void CShip::ResetToTownAnchor() {
    uint8_t t = 0;
    if (IsTown(currentTown))
        t = currentTown;
    else if (IsTown(lastTown))
        t = lastTown;
    else if (IsTown(destinationTown))
        t = destinationTown;
    int16_t ax, ay;
    GetTownAnchor(t, ax, ay);
    posX = FromMap(ax);
    posY = FromMap(ay);
    changeMarks |= SHIPCHG_POSITION;
}

void CShip::CopyRouteFrom(const CShip& other) {
    if (route || !other.route) return;
    const SeaRoute* r = other.GetRoute();
    if (!r) return;
    posX = other.posX;
    posY = other.posY;
    velocity[0] = other.velocity[0];
    velocity[1] = other.velocity[1];
    currentSpeed = other.currentSpeed;
    routeIndex = other.routeIndex;
    detourIndex = other.detourIndex;
    // An owned route is duplicated so that two ships never own the same object; one that is not
    // owned is shared, and neither ship owns it.
    if (other.ownsRoute) {
        route = g_FleetManager.routes.Add(new SeaRoute(*r));
        ownsRoute = 1;
    } else {
        route = g_FleetManager.routes.Add(const_cast<SeaRoute*>(r));
        ownsRoute = 0;
    }
}

void CShip::SailToNearestTown(uint16_t shipIndex, uint8_t town) {
    bool large = (type & 3) >= 2;
    if (const CConvoy* c = g_FleetManager.GetConvoy(convoy)) large = large || (c->shipTypes & 2);
    const uint32_t count = g_World.GetTownCount();
    uint8_t best = 0;
    uint32_t bestDistance = 0xFFFFFFFFu;
    for (uint32_t t = 0; t < count; ++t) {
        if (t == town) continue;
        const CTown* tt = g_World.GetTown(t);
        if (!tt || (tt->flags & kFlagsClosedHarbour)) continue;
        // Large ships, and convoys whose shipTypes has bit 2, also skip towns with flag 0x1, the
        // river flag of ShipsInPort.cpp.
        if (large && (tt->flags & 0x1)) continue;
        const uint32_t d = g_World.GetTownDistance(town, t);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<uint8_t>(t);
        }
    }
    PlanRoute(best, 0, 0, shipIndex);
}
