// Route finding on the navigation data: straight lines where the sea allows, otherwise a
// detour over the navigation points along their precomputed shortest path, with the corners
// rounded; the shared town-pair routes, the cruising points of ownerless ships and the
// detours around storms.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "commands/ByteStream.h"
#include "fleet/SeaNavigation.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace {
constexpr uint8_t kRouteSnapRadius = 50;
// Less than half the 16-cell spacing of CruiseSamples, so two samples are not moved onto the same
// water cell.
constexpr uint8_t kCruiseSnapRadius = 7;
// Only spares reallocations while a route grows. It is no limit, and NewRoute gives the surplus
// back.
constexpr size_t kRouteReserve = 1000;
// In map units: a rounded corner begins and ends at most this far from the corner point.
constexpr float kMaxCornerRadius = 10.0f;
constexpr size_t kMaxKeptSights = 4096;
constexpr float kPi = 3.14159265358979323846f;
// Offsets from the storm's centre in map units, an eighth of a turn apart in index order, so 7 and
// 0 are neighbours too. DetourAroundPoint counts its way round by index and relies on this order.
constexpr RoutePoint kStormRing[8] = {{0, -40}, {26, -26}, {40, 0},  {26, 26},
                                      {0, 40},  {-26, 26}, {-40, 0}, {-26, -26}};

struct Rect {
    int32_t x1, y1, x2, y2;
};
// Water a cruising ship has no business in: river mouths and the chart's far corner.
constexpr Rect kNoCruiseZones[3] = {{442, 1521, 658, 1691}, {2265, 147, 2332, 453}, {1497, 1263, 1578, 1444}};

NavCell ToCell(RoutePoint p) {
    return {int16_t(MapToCell(p.x)), int16_t(MapToCell(p.y))};
}
// Going to a cell and back is lossy: map x 101 becomes cell 9, which comes back as 100. Routes
// therefore keep the given end points and use cells only for looking at the chart.
RoutePoint ToMap(NavCell c) {
    return {int16_t(CellToMap(c.x)), int16_t(CellToMap(c.y))};
}

// A letter past the slots, such as the 255 WorldTownLetter can return, gives a default point
// instead of a read past the table.
RoutePoint TownAnchor(uint8_t letter) {
    if (letter >= TOWN_SLOTS) return {};
    const TownMapInfo& info = townMapInfoTable[letter];
    return {int16_t(info.approachX), int16_t(info.approachY)};
}

uint8_t WorldTownLetter(uint32_t town) {
    return town < MAX_TOWNS ? g_World.townLetters[town] : uint8_t(255);
}

// Sailing effort of a route: straight and diagonal parts weighted like the cruising search.
int64_t RouteMeasure(const SeaRoute& route) {
    // A diagonal step costs 29 + 12 = 41, close to 29 times the square root of 2. A leg of (30,
    // 40) counts 29 * 40 + 12 * 30 = 1520. The sum is comparable only with other sums made here
    // and with the limits in CruisingPointsAt.
    int64_t sum = 0;
    for (int32_t k = 1; k < route.Count(); ++k) {
        const int32_t dx = std::abs(route.points[k].x - route.points[k - 1].x);
        const int32_t dy = std::abs(route.points[k].y - route.points[k - 1].y);
        sum += 29 * std::max(dx, dy) + 12 * std::min(dx, dy);
    }
    return sum;
}

void DropRepeats(std::vector<RoutePoint>& points) {
    // Removes only repeats that follow each other; a route may still come back to an earlier
    // point.
    points.erase(std::unique(points.begin(), points.end()), points.end());
}

// Takes the points over. The caller owns the result, which is null when memory for the route
// object runs out.
SeaRoute* NewRoute(std::vector<RoutePoint>&& points) {
    SeaRoute* route = new (std::nothrow) SeaRoute;
    if (!route) return nullptr;
    points.shrink_to_fit();
    route->points = std::move(points);
    return route;
}

// Nearest and second nearest ring point (earlier index first on equal distances).
void NearestRingPoints(RoutePoint centre, RoutePoint p, int32_t& first, int32_t& second) {
    // Squared distances order the points just as true ones would, so no root is needed.
    int64_t d[8];
    for (int32_t k = 0; k < 8; ++k) {
        const int64_t dx = centre.x + kStormRing[k].x - p.x, dy = centre.y + kStormRing[k].y - p.y;
        d[k] = dx * dx + dy * dy;
    }
    first = 0;
    for (int32_t k = 1; k < 8; ++k)
        if (d[k] < d[first]) first = k;
    // Must start on a point other than the first: starting on the nearest one, no later distance
    // could be smaller and both results would be the same point.
    second = first == 0 ? 1 : 0;
    for (int32_t k = 0; k < 8; ++k)
        if (k != first && d[k] < d[second]) second = k;
}

bool IsPair(int32_t a, int32_t b, int32_t pa, int32_t pb) {
    return a == pa && b == pb;
}
// Neighbours in rising order at the seam, where the ring numbers jump from 7 back to 0 and a plain
// comparison of indexes would order them wrongly.
bool IsWrapPair(int32_t a, int32_t b) {
    return IsPair(a, b, 6, 7) || IsPair(a, b, 7, 0) || IsPair(a, b, 0, 1);
}
} // namespace

// Works on one corner B between the legs from A and to C. It either keeps B or puts two points in
// its place, one on each leg at distance r from B. Points are only appended, so the caller adds
// the route's two ends itself.
void CSeaNavigation::RoundCorner(RoutePoint a, RoutePoint b, RoutePoint c, uint8_t flag,
                                 std::vector<RoutePoint>& out) {
    // Half legs: as r never exceeds the shorter half, the cuts of two corners sharing a leg cannot
    // pass each other at its middle.
    const float ux = float(b.x - a.x) / 2.0f, uy = float(b.y - a.y) / 2.0f;
    const float wx = float(c.x - b.x) / 2.0f, wy = float(c.y - b.y) / 2.0f;
    const float lu = std::sqrt(ux * ux + uy * uy), lw = std::sqrt(wx * wx + wy * wy);
    // Stays 0 when A or C coincides with B, so a leg without length skips the divisions below and
    // ends in the branch that keeps B.
    float t = 0.0f;
    if (lu > 0.0f && lw > 0.0f) {
        // Float rounding can push the quotient just past 1, where acos would return NaN.
        const float au = std::acos(std::clamp(ux / lu, -1.0f, 1.0f)) * 180.0f / kPi;
        const float aw = std::acos(std::clamp(wx / lw, -1.0f, 1.0f)) * 180.0f / kPi;
        t = 180.0f - au - aw;
    }
    if (std::fabs(t) < 0.5f) {
        if (flag == 0) out.push_back(a);
        out.push_back(b);
        return;
    }
    const float r = std::min(std::min(lu, lw) * std::fabs(t) / 180.0f, kMaxCornerRadius);
    // The point at distance r from B along the half-leg v, towards `towards`.
    auto cut = [&](float vx, float vy, RoutePoint towards) {
        float dx, dy;
        if (vx == 0.0f) {
            dx = 0.0f;
            dy = r;
        } else {
            // Solves dx * dx + dy * dy = r * r with dy / dx = m. For r = 5 and a half-leg of (3,
            // 4), m is 1.333, dx is 3 and dy is 4. A vertical leg has no slope and is handled
            // above.
            const float m = vy / vx;
            dx = std::sqrt(r * r / (m * m + 1.0f));
            // Can fall slightly below zero through rounding on a level leg, hence the test before
            // the root.
            const float rest = r * r - dx * dx;
            dy = rest < 0.0f ? 0.0f : std::sqrt(rest);
        }
        // The root loses the sign, so the direction comes from comparing the leg's other end with
        // B.
        const float fx = towards.x <= b.x ? float(b.x) - dx : float(b.x) + dx;
        const float fy = towards.y <= b.y ? float(b.y) - dy : float(b.y) + dy;
        return RoutePoint{int16_t(std::trunc(fx + 0.5f)), int16_t(std::trunc(fy + 0.5f))};
    };
    const RoutePoint f1 = cut(ux, uy, a);
    const RoutePoint f2 = cut(wx, wy, c);
    out.push_back(f1);
    // A very small r rounds both cuts to the same map point, which is then entered once.
    if (!(f2 == f1)) out.push_back(f2);
}

// The lock is held for the lookup and for the insertion, not while the lines are walked, so
// threads do not wait for each other's searches. Two threads may find the same list at once; the
// lists are equal, so either will do. Shared ownership keeps a list alive for its reader even when
// the store is emptied meanwhile.
std::shared_ptr<const std::vector<CSeaNavigation::NavSight>> CSeaNavigation::VisibleFrom(NavCell from) const {
    // x in the upper half, y in the lower: cell (3, 5) gives 0x00030005. The step through uint16_t
    // keeps the sign bits of a negative y out of the x half.
    const uint32_t key = uint32_t(uint16_t(from.x)) << 16 | uint16_t(from.y);
    {
        const std::lock_guard<std::mutex> hold(sightLock);
        const auto found = sights.find(key);
        if (found != sights.end()) return found->second;
    }
    auto list = std::make_shared<std::vector<NavSight>>();
    list->reserve(size_t(navCount));
    for (int16_t v = 0; v < navCount; ++v) {
        const NavCell p = navPoints[size_t(v)];
        if (!IsLineClear(from, p)) continue;
        const double dx = from.x - p.x, dy = from.y - p.y;
        // Rounded to whole cells. FindBestNavPointPair adds it directly to the table's path
        // lengths, so both must count in the same unit.
        list->push_back({v, int32_t(std::trunc(std::sqrt(dx * dx + dy * dy) + 0.5))});
    }
    // Falling distance; a newer record goes after records of the same distance.
    std::stable_sort(list->begin(), list->end(),
                     [](const NavSight& l, const NavSight& r) { return l.distance > r.distance; });
    const std::lock_guard<std::mutex> hold(sightLock);
    // A bound on what is kept; the lists are found again as they are needed.
    if (sights.size() >= kMaxKeptSights) sights.clear();
    // Leaves an entry alone that another thread has put in since the lookup.
    sights.emplace(key, list);
    return list;
}

// The kept lists hold only for the grid and the navigation points they were found on, so a change
// of either calls for this. A search still holding a list keeps its own reference.
void CSeaNavigation::ForgetSights() {
    const std::lock_guard<std::mutex> hold(sightLock);
    sights.clear();
}

// Tries every point A sees with every point B sees and takes the smallest sum of the leg from A,
// the table's path and the leg to B. The result depends on the two cells and the chart alone.
void CSeaNavigation::FindBestNavPointPair(NavCell a, NavCell b, int16_t& first, int16_t& second) const {
    first = 0;
    second = 0;
    const auto keptA = VisibleFrom(a);
    const auto keptB = VisibleFrom(b);
    const std::vector<NavSight>& fromA = *keptA;
    const std::vector<NavSight>& fromB = *keptB;
    if (fromA.empty() || fromB.empty()) return;
    bool any = false;
    int64_t bestTotal = 0;
    int32_t bestPath = 0;
    for (const NavSight& ra : fromA) {
        for (const NavSight& rb : fromB) {
            const int32_t path = Pair(ra.point, rb.point).pathLength;
            const int64_t total = int64_t(ra.distance) + rb.distance + path;
            // On equal totals the shorter table path wins: 5 + 7 + 40 and 10 + 12 + 30 both make
            // 52, and the second is taken. When the paths are equal too, the later pair wins, so
            // the order of the lists from VisibleFrom affects which route is found.
            if (!any || total < bestTotal || (total == bestTotal && path <= bestPath)) {
                any = true;
                bestTotal = total;
                bestPath = path;
                first = ra.point;
                second = rb.point;
            }
        }
    }
}

// The table holds only the first hop for each pair, so the path is read by asking again from each
// point reached. With nextHop 5 for (2, 9) and 9 for (5, 9), the points 2, 5 and 9 are appended.
// When i equals j, that one point is appended.
void CSeaNavigation::AppendNavPath(int16_t i, int16_t j, std::vector<RoutePoint>& out) const {
    int16_t h = i;
    out.push_back(ToMap(navPoints[size_t(h)]));
    // A table whose hops do not lead to j must not hold the route finder: at most navCount
    // hops, and a hop outside the table ends the walk at j.
    for (int32_t steps = 0; h != j && steps < navCount; ++steps) {
        const int16_t next = Pair(h, j).nextHop;
        if (next < 0 || next >= navCount) break;
        h = next;
        out.push_back(ToMap(navPoints[size_t(h)]));
    }
    // Reached with h short of j only when the walk was broken off; the path then still ends where
    // the caller expects.
    if (h != j) out.push_back(ToMap(navPoints[size_t(j)]));
}

// Two points that both lie in towns' harbours are answered from the town-pair table; everything
// else is built anew. The result tells who owns the route, so a caller must test it before
// deleting.
uint8_t CSeaNavigation::FindRoute(const RoutePoint* in, int32_t count, SeaRoute*& route) {
    route = nullptr;
    if (!in || count < 2) return 0;
    if (count == 2) {
        const uint8_t ts = FindTownAtPosition(in[0], nullptr);
        const uint8_t te = FindTownAtPosition(in[1], nullptr);
        if (ts != NAV_NO_TOWN && te != NAV_NO_TOWN && ts < townRouteCount && te < townRouteCount) {
            SeaRoute* shared = townRoutes[size_t(ts) * townRouteCount + te].get();
            // An empty slot is a final answer for the pair; no new search is tried.
            if (!shared || shared->Empty()) return 0;
            // Such a route ends where the stored one ends, wherever in the harbour the wanted end
            // lies.
            if (shared->points[0] == in[0]) {
                route = shared;
                return 0;
            }
            // The shared route stays as it is for every other ship: a start elsewhere in the
            // harbour gets its own copy.
            SeaRoute* copy = new (std::nothrow) SeaRoute(*shared);
            if (!copy) return 0;
            copy->points[0] = in[0];
            route = copy;
            return 1;
        }
    }
    return BuildRoute(in, count, route);
}

// Passes the town-pair table by. The table is filled through this method on several threads, so a
// look into slots that others are writing must not happen here.
uint8_t CSeaNavigation::ComputeRoute(const RoutePoint* in, int32_t count, SeaRoute*& route) {
    route = nullptr;
    if (!in || count < 2) return 0;
    return BuildRoute(in, count, route);
}

// Gives either a new route the caller owns, with 1, or null with 0. Two points are joined
// directly; with more, the points are stops and each leg between them is joined the same way
// before the corners are rounded.
uint8_t CSeaNavigation::BuildRoute(const RoutePoint* in, int32_t count, SeaRoute*& route) {
    route = nullptr;
    if (grid.empty()) return 0;
    std::vector<RoutePoint> points;
    points.reserve(kRouteReserve);

    if (count == 2) {
        const RoutePoint s = in[0], e = in[1];
        NavCell cs = ToCell(s), ce = ToCell(e);
        // Moves only the cells used for looking at the chart. The route itself still begins at s
        // and ends at e, even when these lie on land, as a harbour point may.
        if (!SnapToWater(cs, kRouteSnapRadius) || !SnapToWater(ce, kRouteSnapRadius)) return 0;
        if (IsLineClear(cs, ce)) {
            points.push_back(s);
            points.push_back(e);
        } else {
            if (navCount <= 0) return 0;
            int16_t i, j;
            FindBestNavPointPair(cs, ce, i, j);
            std::vector<RoutePoint> chain;
            chain.push_back(s);
            AppendNavPath(i, j, chain);
            chain.push_back(e);
            // Corners are taken from the untouched chain, not from the points already cut, so
            // rounding one corner does not shift the next.
            points.push_back(s);
            for (size_t k = 1; k + 1 < chain.size(); ++k)
                RoundCorner(chain[k - 1], chain[k], chain[k + 1], 0, points);
            points.push_back(e);
        }
    } else {
        std::vector<RoutePoint> work;
        work.push_back(in[0]);
        for (int32_t m = 0; m + 1 < count; ++m) {
            NavCell a = ToCell(in[m]), b = ToCell(in[m + 1]);
            // One stop without water in reach gives up the whole route; no partial route is
            // returned.
            if (!SnapToWater(a, kRouteSnapRadius) || !SnapToWater(b, kRouteSnapRadius)) return 0;
            if (!IsLineClear(a, b)) {
                if (navCount <= 0) return 0;
                int16_t i, j;
                FindBestNavPointPair(a, b, i, j);
                // Navigation points go between the two stops of a blocked leg; a clear leg adds
                // only its end stop.
                AppendNavPath(i, j, work);
            }
            work.push_back(in[m + 1]);
        }
        RoutePoint a = work[0];
        points.push_back(a);
        size_t k = 1;
        // Repeated stops are passed over so that a, b and c always differ from their neighbours
        // and each corner has two real legs.
        while (k < work.size() && work[k] == a)
            ++k;
        if (k < work.size()) {
            RoutePoint b = work[k];
            for (++k; k < work.size(); ++k) {
                const RoutePoint c = work[k];
                if (c == b) continue;
                RoundCorner(a, b, c, 1, points);
                a = b;
                b = c;
            }
        }
        // The last point gets no corner. When all stops coincide it equals the first, and
        // DropRepeats leaves a route of one point.
        points.push_back(work.back());
    }

    DropRepeats(points);
    route = NewRoute(std::move(points));
    return route ? 1 : 0;
}

SeaRoute* CSeaNavigation::ComputeTownRoute(uint8_t fromLetter, uint8_t toLetter) {
    const RoutePoint ends[2] = {TownAnchor(fromLetter), TownAnchor(toLetter)};
    SeaRoute* route = nullptr;
    ComputeRoute(ends, 2, route);
    return route;
}

namespace {
// Runs work(0) .. work(count - 1) on worker threads and the calling one. The items must be
// independent: each writes only its own result, so the order they run in changes nothing.
template <typename Work> void RunIndependent(uint32_t count, Work&& work) {
    // The calling thread counts as one, so three items on a larger machine start two workers.
    // hardware_concurrency may return 0 for unknown, which is raised to 1.
    const uint32_t threads =
        std::min<uint32_t>({count, std::max(1u, std::thread::hardware_concurrency()), 16u});
    // Each fetch_add hands out an index once, which is all the threads need to agree on. Relaxed
    // order is enough, because the joins below make the results visible to the caller.
    std::atomic<uint32_t> next{0};
    auto drain = [&] {
        for (uint32_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
             i = next.fetch_add(1, std::memory_order_relaxed))
            work(i);
    };
    std::vector<std::thread> workers;
    for (uint32_t t = 1; t < threads; ++t) {
        try {
            workers.emplace_back(drain);
        } catch (const std::system_error&) {
            break; // no more threads: the ones there are finish the work
        }
    }
    drain();
    // The workers use `next` and `work` by reference, so they must all have ended before this
    // returns.
    for (std::thread& w : workers)
        w.join();
}
} // namespace

void CSeaNavigation::BuildTownRoutes() {
    ClearTownRoutes();
    const uint32_t n = std::min<uint32_t>(g_World.townCount, MAX_TOWNS);
    // Sized before any thread starts, so that each item only fills its own slot and the table
    // never moves under the others.
    townRoutes.resize(size_t(n) * n);
    townRouteCount = int16_t(n);
    cruiseCounts.assign(n, 0);
    cruisePoints.assign(n, {});
    // The digest ties the file to the chart and harbours it was made on; with any other chart the
    // routes are found afresh.
    if (UsesTownRouteFile()) {
        // Found when the data set was made, on this very chart.
        for (uint32_t i = 0; i < n * n; ++i)
            townRoutes[i].reset(FileRoute(WorldTownLetter(i / n), WorldTownLetter(i % n)));
        for (uint32_t t = 0; t < n; ++t)
            FileCruisingPoints(uint8_t(t));
        return;
    }
    // Each route and each town's cruising points depend on the chart and the towns alone; a
    // load waits for the whole table, so they are found side by side.
    RunIndependent(n * n, [&](uint32_t i) {
        // Row is the start, column the end: with three towns, item 5 is the route from town 1 to
        // town 2.
        townRoutes[i].reset(ComputeTownRoute(WorldTownLetter(i / n), WorldTownLetter(i % n)));
    });
    // Comes after the routes are complete, since the cruising search calls FindRoute, which may
    // read the table. The samples are the same for all towns and are only read by the threads.
    const std::vector<NavCell> samples = CruiseSamples();
    RunIndependent(n, [&](uint32_t t) { BuildCruisingPoints(uint8_t(t), samples); });
}

namespace {
constexpr uint32_t kRouteFileMagic = 0x4652544Bu; // "KTRF"
constexpr uint16_t kRouteFileVersion = 1;
// Far beyond any route or cruising list the chart gives; a larger count is a damaged file.
constexpr uint16_t kMaxFilePoints = 16384;

// A list of points (map points or grid cells): its count, then x and y of each.
template <class Point> void PutPoints(ByteWriter& w, const std::vector<Point>& points) {
    // The count is capped at what GetPoints accepts, so a list written here does not make the file
    // unreadable.
    const size_t count = std::min<size_t>(points.size(), kMaxFilePoints);
    w.Put(uint16_t(count));
    for (size_t k = 0; k < count; ++k) {
        w.Put(points[k].x);
        w.Put(points[k].y);
    }
}

// The count is checked against the bytes left, four per point, before any memory is taken, so a
// damaged count cannot cause a huge allocation.
template <class Point> bool GetPoints(ByteReader& r, std::vector<Point>& points) {
    const uint16_t count = r.Read<uint16_t>();
    if (count > kMaxFilePoints || r.Remaining() < size_t(count) * 4) return false;
    points.resize(count);
    for (Point& p : points) {
        p.x = r.Read<int16_t>();
        p.y = r.Read<int16_t>();
    }
    return r.Ok();
}
} // namespace

// Goes by town slots, not by the towns of the current world, so one file serves every choice of
// towns on this chart. ReadTownRouteFile reads the parts in exactly this order; a change of layout
// has to be made in both and calls for a new version number.
void CSeaNavigation::MakeTownRouteFile(std::vector<uint8_t>& out) {
    constexpr uint32_t n = TOWN_SLOTS;
    std::vector<std::unique_ptr<SeaRoute>> routes(size_t(n) * n);
    RunIndependent(n * n,
                   [&](uint32_t i) { routes[i].reset(ComputeTownRoute(uint8_t(i / n), uint8_t(i % n))); });
    std::vector<std::vector<NavCell>> cruise(n);
    const std::vector<NavCell> samples = CruiseSamples();
    if (!grid.empty())
        RunIndependent(n, [&](uint32_t t) { cruise[t] = CruisingPointsAt(TownAnchor(uint8_t(t)), samples); });
    ByteWriter w;
    w.Put(kRouteFileMagic);
    w.Put(kRouteFileVersion);
    w.Put(ChartDigest());
    w.Put(uint16_t(n));
    // A pair without a route is written as an empty list, which FileRoute turns back into null.
    for (const std::unique_ptr<SeaRoute>& r : routes)
        PutPoints(w, r ? r->points : std::vector<RoutePoint>{});
    for (const std::vector<NavCell>& cells : cruise)
        PutPoints(w, cells);
    out = std::move(w.Data());
}

// Whatever was in use is dropped first, and the new lists are filled in locals and moved in only
// at the end, so a failure halfway leaves nothing behind. Whether the file fits the current chart
// is not decided here but by UsesTownRouteFile.
bool CSeaNavigation::ReadTownRouteFile(const std::vector<uint8_t>& bytes) {
    prebuiltRoutes.clear();
    prebuiltCruise.clear();
    prebuiltDigest = 0;
    ByteReader r(bytes.data(), bytes.size());
    if (r.Read<uint32_t>() != kRouteFileMagic || r.Read<uint16_t>() != kRouteFileVersion) return false;
    const uint64_t digest = r.Read<uint64_t>();
    // A digest of 0 is refused because that value marks the absence of a file.
    if (r.Read<uint16_t>() != TOWN_SLOTS || digest == 0) return false;
    std::vector<std::vector<RoutePoint>> routes(size_t(TOWN_SLOTS) * TOWN_SLOTS);
    for (std::vector<RoutePoint>& points : routes)
        if (!GetPoints(r, points)) return false;
    std::vector<std::vector<NavCell>> cruise(TOWN_SLOTS);
    // Checked against the loaded grid, so the chart must be read before this file; with an empty
    // grid any cruising cell makes it fail.
    for (std::vector<NavCell>& cells : cruise) {
        if (!GetPoints(r, cells)) return false;
        // A cruising point is a grid cell ships are sent to.
        for (const NavCell& c : cells)
            if (c.x < 0 || c.y < 0 || c.x >= gridWidth || c.y >= gridHeight) return false;
    }
    // Bytes left over mean the file is not what its header says, so they count as damage too.
    if (!r.Ok() || r.Remaining() != 0) return false;
    prebuiltRoutes = std::move(routes);
    prebuiltCruise = std::move(cruise);
    prebuiltDigest = digest;
    return true;
}

// Enlarges the table by one row and one column for a town that gets the next index. The routes
// already found are kept and not searched again. With a full table nothing happens.
void CSeaNavigation::AddTownRoutes(uint8_t letter) {
    const uint32_t old = uint32_t(townRouteCount);
    if (old >= MAX_TOWNS) return;
    const uint32_t n = old + 1;
    std::vector<std::unique_ptr<SeaRoute>> table(size_t(n) * n);
    // The row length changes, so entries change place: growing from three towns to four, route (2,
    // 1) goes from slot 7 to slot 9. Only the pointers move, so ships that follow a shared route
    // keep a valid one.
    for (uint32_t a = 0; a < old; ++a)
        for (uint32_t b = 0; b < old; ++b)
            table[size_t(a) * n + b] = std::move(townRoutes[size_t(a) * old + b]);
    // The new town's letter comes from the parameter, so the routes do not depend on its entry in
    // g_World.
    auto letterOf = [&](uint32_t town) { return town == n - 1 ? letter : WorldTownLetter(town); };
    const bool file = UsesTownRouteFile();
    auto route = [&](uint8_t from, uint8_t to) {
        return file ? FileRoute(from, to) : ComputeTownRoute(from, to);
    };
    for (uint32_t a = 0; a + 1 < n; ++a)
        table[size_t(a) * n + n - 1].reset(route(letterOf(a), letter));
    // This row also holds the route from the new town to itself, which the column above leaves
    // out.
    for (uint32_t b = 0; b < n; ++b)
        table[size_t(n - 1) * n + b].reset(route(letter, letterOf(b)));
    townRoutes.swap(table);
    townRouteCount = int16_t(n);
    cruiseCounts.resize(n, 0);
    cruisePoints.resize(n);
    // Unlike the routes, the cruising points take the letter from g_World.townLetters, so the new
    // town must be entered there before this is called.
    if (file) {
        FileCruisingPoints(uint8_t(n - 1));
        return;
    }
    const std::vector<NavCell> samples = CruiseSamples();
    for (uint32_t t = old; t < n; ++t)
        BuildCruisingPoints(uint8_t(t), samples);
}

// Returns a copy the caller owns. Call it only while UsesTownRouteFile holds, as prebuiltRoutes is
// empty when no file is in use.
SeaRoute* CSeaNavigation::FileRoute(uint8_t fromLetter, uint8_t toLetter) const {
    if (fromLetter >= TOWN_SLOTS || toLetter >= TOWN_SLOTS) return nullptr;
    const std::vector<RoutePoint>& points = prebuiltRoutes[size_t(fromLetter) * TOWN_SLOTS + toLetter];
    return points.empty() ? nullptr : new (std::nothrow) SeaRoute{points};
}

void CSeaNavigation::FileCruisingPoints(uint8_t town) {
    const uint8_t letter = WorldTownLetter(town);
    if (town >= cruisePoints.size() || town >= cruiseCounts.size() || letter >= TOWN_SLOTS) return;
    cruisePoints[town] = prebuiltCruise[letter];
    cruiseCounts[town] = uint32_t(cruisePoints[town].size());
}

// The order of the samples carries over to the cruising points, so changing the loops changes the
// lists found.
std::vector<NavCell> CSeaNavigation::CruiseSamples() const {
    // Every 16th cell each way, moved to water; the ring search looks at them again and again.
    std::vector<NavCell> samples;
    for (int32_t cx = 0; cx < gridWidth; cx += 16)
        for (int32_t cy = 0; cy < gridHeight; cy += 16) {
            NavCell cell{int16_t(cx), int16_t(cy)};
            if (SnapToWater(cell, kCruiseSnapRadius)) samples.push_back(cell);
        }
    return samples;
}

void CSeaNavigation::BuildCruisingPoints(uint8_t town) {
    BuildCruisingPoints(town, CruiseSamples());
}

// Count and list are cleared first and set together, so they agree even when there is no chart to
// search.
void CSeaNavigation::BuildCruisingPoints(uint8_t town, const std::vector<NavCell>& samples) {
    if (town >= cruiseCounts.size() || town >= cruisePoints.size()) return;
    cruiseCounts[town] = 0;
    cruisePoints[town].clear();
    if (grid.empty()) return;
    cruisePoints[town] = CruisingPointsAt(TownAnchor(WorldTownLetter(town)), samples);
    cruiseCounts[town] = uint32_t(cruisePoints[town].size());
}

// Searches outward in rings round the anchor. A sample whose route is short enough for the current
// limit is accepted; the others wait in `rejected` and are tried again as the limit rises. Ten is
// the least aimed for, not a maximum: a ring once begun is searched to its end.
std::vector<NavCell> CSeaNavigation::CruisingPointsAt(RoutePoint anchor,
                                                      const std::vector<NavCell>& samples) {

    struct Rejected {
        NavCell cell;
        int64_t measure;
    };
    std::vector<NavCell> accepted;
    std::vector<Rejected> rejected;
    // The first limit stands for about 206 units of straight sailing (6000 / 29) against a ring of
    // 200. Later rings add 25 units and about 26 units of sailing, so places reached only by a
    // long way round have to wait.
    int64_t inner = 0, outer = 200, limit = 6000;
    // Beyond this no sample of the grid can lie in the ring any more.
    const int64_t reachX =
        std::max<int64_t>(std::abs(anchor.x - NAV_MAP_ORIGIN), std::abs(CellToMap(gridWidth) - anchor.x));
    const int64_t reachY =
        std::max<int64_t>(std::abs(anchor.y - NAV_MAP_ORIGIN), std::abs(CellToMap(gridHeight) - anchor.y));
    // Square of the distance to the farthest corner of the grid; the loop ends once the ring has
    // passed it, even with fewer than ten points.
    const int64_t reach2 = reachX * reachX + reachY * reachY;

    while (accepted.size() < 10) {
        // A sample with measure 7000 fails the limits 6000 and 6750 and is accepted here at the
        // start of the third pass, when the limit is 7500. Its route is not searched again.
        for (auto it = rejected.begin(); it != rejected.end();) {
            if (it->measure < limit) {
                accepted.push_back(it->cell);
                it = rejected.erase(it);
            } else {
                ++it;
            }
        }
        if (accepted.size() >= 10) break;
        // A chart with too little water: every sample has been looked at, so take what there is.
        if (inner * inner > reach2) {
            for (const Rejected& r : rejected)
                accepted.push_back(r.cell);
            break;
        }
        for (const NavCell cell : samples) {
            const RoutePoint q = ToMap(cell);
            const int64_t dx = q.x - anchor.x, dy = q.y - anchor.y;
            const int64_t d2 = dx * dx + dy * dy;
            // Open at the inner edge and closed at the outer, so neighbouring rings share no
            // sample. One exactly at the anchor lies in no ring.
            if (!(inner * inner < d2 && d2 <= outer * outer)) continue;
            bool excluded = false;
            for (const Rect& r : kNoCruiseZones)
                if (r.x1 < q.x && q.x < r.x2 && r.y1 < q.y && q.y < r.y2) excluded = true;
            for (const TownMapInfo& info : townMapInfoTable)
                if (info.HarbourBoxHolds(q.x, q.y) || (q.x == info.approachX && q.y == info.approachY))
                    excluded = true;
            // Excluded samples, and those without a route, do not enter `rejected`, so the rising
            // limit cannot bring them back.
            if (excluded) continue;
            const RoutePoint ends[2] = {q, anchor};
            SeaRoute* route = nullptr;
            const uint8_t owned = FindRoute(ends, 2, route);
            if (!route) continue;
            const int64_t measure = RouteMeasure(*route);
            // The measure must be taken before this, as an owned route is gone afterwards.
            if (owned) delete route;
            if (measure < limit)
                accepted.push_back(cell);
            else
                rejected.push_back({cell, measure});
        }
        inner = outer;
        outer += 25;
        limit += 750;
    }
    return accepted;
}

// Puts the ship's position into its route and, where the ring round the centre is open, leads it
// along ring points to the route point at exitIndex. True also when no way round was used and only
// the position was added. After success the route belongs to the caller, whatever `owned` was.
bool CSeaNavigation::DetourAroundPoint(SeaRoute*& route, RoutePoint centre, RoutePoint ship,
                                       uint16_t exitIndex, uint16_t routeIndex, uint8_t owned) {
    if (!route) return false;
    const int32_t count = route->Count();
    if (routeIndex > exitIndex || exitIndex >= count) return false;

    int32_t k1, k2, m1, m2;
    NearestRingPoints(centre, ship, k1, k2);
    NearestRingPoints(centre, route->points[exitIndex], m1, m2);
    // Orders two neighbouring points so that eS follows eF round the ring: 3 and 2 become eF = 2,
    // eS = 3, and 0 and 7 become eF = 7, eS = 0. A forward walk starts at eS, a backward one at
    // eF.
    int32_t eF = k1, eS = k2;
    if ((k1 > k2 && k2 != 0 && k1 != 7) || IsWrapPair(k2, k1)) {
        eF = k2;
        eS = k1;
    }
    // The opposite order to the entry: for 5 and 6, xS = 5 and xF = 6. A forward walk ends at xS,
    // a backward one at xF.
    int32_t xF = m1, xS = m2;
    if ((m1 < m2 && m2 != 7 && m1 != 0) || IsWrapPair(m1, m2)) {
        xF = m2;
        xS = m1;
    }

    std::vector<RoutePoint> way;
    bool detour = false;
    // Entry and exit that meet on the ring need no way round.
    if (!(eF == xS || eS == xF)) {
        // Unrolls the ring so that each walk is a plain count. With entry 2 and 3 and exit 5 and
        // 6, xF becomes -2: forward visits 3, 4, 5 and backward 2, 1, 0, -1, -2.
        if (eF < xF || eF == 0) xF -= 8;
        if (eS > xS || xS == 0) xS += 8;
        auto ringPoint = [&](int32_t k) {
            // Brings unrolled numbers back to 0..7. The remainder of a negative number is negative
            // in C++, so 8 is added: -2 gives 6.
            const RoutePoint o = kStormRing[((k % 8) + 8) % 8];
            return RoutePoint{int16_t(centre.x + o.x), int16_t(centre.y + o.y)};
        };
        // One ring point on land closes the whole direction; the other one is then tried.
        auto open = [&](int32_t from, int32_t n, int32_t step) {
            for (int32_t s = 0; s < n; ++s) {
                const RoutePoint p = ringPoint(from + s * step);
                if (!IsWater(p.x - NAV_MAP_ORIGIN, p.y - NAV_MAP_ORIGIN)) return false;
            }
            return true;
        };
        const int32_t forwardCount = eS > xS ? 0 : xS - eS + 1;
        const int32_t backwardCount = xF > eF ? 0 : eF - xF + 1;
        const bool forwardFirst = forwardCount <= backwardCount;
        for (int32_t attempt = 0; attempt < 2 && !detour; ++attempt) {
            // The first attempt takes the direction with fewer points, forward when both are
            // equal.
            const bool forward = (attempt == 0) == forwardFirst;
            const int32_t n = forward ? forwardCount : backwardCount;
            const int32_t from = forward ? eS : eF;
            const int32_t step = forward ? 1 : -1;
            if (!open(from, n, step)) continue;
            for (int32_t s = 0; s < n; ++s)
                way.push_back(ringPoint(from + s * step));
            detour = true;
        }
    }

    std::vector<RoutePoint> points;
    points.reserve(size_t(count) + 9);
    // Points before routeIndex stay, so the ship's position takes exactly that index in the new
    // route.
    points.insert(points.end(), route->points.begin(), route->points.begin() + routeIndex);
    points.push_back(ship);
    if (detour) {
        points.insert(points.end(), way.begin(), way.end());
        // Drops the points the detour replaces: with ten points, routeIndex 3 and exitIndex 6, the
        // result is 0 to 2, the ship, the ring points, then 6 to 9.
        points.insert(points.end(), route->points.begin() + exitIndex, route->points.end());
    } else {
        points.insert(points.end(), route->points.begin() + routeIndex, route->points.end());
    }
    // A shared town-pair route is never changed: the ship gets its own.
    if (owned) {
        route->points = std::move(points);
    } else {
        SeaRoute* own = NewRoute(std::move(points));
        // The caller's route has not been touched at this point, so it goes on with the old one.
        if (!own) return false;
        route = own;
    }
    return true;
}

uint8_t CSeaNavigation::FindNearestTownByRoute(RoutePoint from) {
    const uint32_t n = std::min<uint32_t>(g_World.townCount, MAX_TOWNS);
    uint8_t best = 0;
    int64_t bestMeasure = INT64_MAX;
    for (uint32_t t = 0; t < n; ++t) {
        const RoutePoint ends[2] = {from, TownAnchor(WorldTownLetter(t))};
        SeaRoute* route = nullptr;
        const uint8_t owned = FindRoute(ends, 2, route);
        if (!route) continue;
        const int64_t measure = RouteMeasure(*route);
        if (owned) delete route;
        // On equal measures the town with the lower index stays.
        if (measure < bestMeasure) {
            bestMeasure = measure;
            best = uint8_t(t);
        }
    }
    return best;
}
