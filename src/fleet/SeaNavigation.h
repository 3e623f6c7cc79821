#pragma once
// The sea navigation data: a coarse byte grid of water and land, a set of navigation points
// in the grid and the precomputed shortest paths between every pair of them. Answers
// whether a map point is water, whether a straight line runs over water, which town's
// harbour a map point lies in, and finds ships' routes (SeaRoute.cpp). One object for the
// program, created when a game is set up or loaded.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "fleet/SeaRoute.h"

// A grid cell is 3.536 map units wide; cell (0, 0) begins at map point (68, 68).
constexpr int32_t NAV_CELL_SIZE_MILLI = 3536;
constexpr int32_t NAV_MAP_ORIGIN = 68;
// Result of FindTownAtPosition when no harbour holds the point.
constexpr uint8_t NAV_NO_TOWN = 40;

inline int32_t MapToCell(int32_t p) {
    return ((p - NAV_MAP_ORIGIN) * 1000 + NAV_CELL_SIZE_MILLI / 2) / NAV_CELL_SIZE_MILLI;
}
inline int32_t CellToMap(int32_t c) {
    return (c * NAV_CELL_SIZE_MILLI + 500) / 1000 + NAV_MAP_ORIGIN;
}

struct NavCell {
    int16_t x = 0;
    int16_t y = 0;
    bool operator==(const NavCell&) const = default;
};

// One slot of the pair table: the shortest path from point i to point j.
struct NavPair {
    int32_t pathLength = 0;
    int16_t nextHop = 0; // the point after i on that path; j when i and j are neighbours
};

// A thin land feature the grid is too coarse to show: a segment no straight line may cross.
struct NavWall {
    int16_t at;   // x of a vertical wall, y of a horizontal one
    int16_t from; // span along the other axis, both ends included
    int16_t to;
};
extern const NavWall g_NavVerticalWalls[15];
extern const NavWall g_NavHorizontalWalls[13];

// True when the straight line between cells P and Q runs over water and crosses no wall.
// Cells outside the grid count as land.
bool IsSeaLineClear(const uint8_t* grid, int32_t width, int32_t height, NavCell p, NavCell q);
// Lines found clear so far (a statistic; routes are found on several threads at once).
extern std::atomic<uint32_t> g_SeaLinesClear;

// The first town, in index order, whose harbour box holds the point (or whose anchor it is);
// its anchor goes to `anchor`. NAV_NO_TOWN, with the point itself in `anchor`, when none.
uint8_t FindTownAtPosition(RoutePoint point, RoutePoint* anchor);
// The local merchant's known pirates' nest: true with its anchor when its harbour box holds
// the point; otherwise false with the point itself.
bool HitTestKnownNest(RoutePoint point, RoutePoint* out);

class CSeaNavigation {
public:
    CSeaNavigation();
    virtual ~CSeaNavigation();
    CSeaNavigation(const CSeaNavigation&) = delete;
    CSeaNavigation& operator=(const CSeaNavigation&) = delete;

    // Reads the grid, the navigation points and the pair table named in the scroll-map ini.
    // False on a missing key or file, or on a file shorter than its header promises; the
    // data held before are then unchanged.
    bool Load();
    // Takes the three files' bytes; the same checks as Load. Used by Load and by tools.
    bool LoadFromBytes(const std::vector<uint8_t>& gridFile, const std::vector<uint8_t>& pointFile,
                       const std::vector<uint8_t>& pairFile);
    void Clear();
    void ClearTownRoutes();

    // q is a map point minus (68, 68).
    bool IsWater(int32_t qx, int32_t qy) const;
    bool IsWaterCell(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < gridWidth && y < gridHeight && grid[size_t(y) * gridWidth + x] == 0;
    }
    // Moves the cell to the nearest water cell within the radius; false when there is none.
    bool SnapToWater(NavCell& cell, uint8_t radius) const;
    bool IsLineClear(NavCell p, NavCell q) const {
        return IsSeaLineClear(grid.data(), gridWidth, gridHeight, p, q);
    }
    // Whether a click (already shifted by the map's scroll offset) lies on the part of a
    // route still ahead of the ship.
    static bool HitTestRoute(const RoutePoint* points, int32_t count, int32_t clickX, int32_t clickY,
                             int32_t firstIndex, int32_t shipX, int32_t shipY);

    // Route finding (SeaRoute.cpp). `route` receives a route or null; the result is 1 when
    // the caller owns it (and deletes it), 0 when it is a shared town-pair route or none.
    uint8_t FindRoute(const RoutePoint* in, int32_t count, SeaRoute*& route);
    uint8_t ComputeRoute(const RoutePoint* in, int32_t count, SeaRoute*& route);
    // The town-pair routes and cruising points of the world's towns: taken from the route file
    // of the data set when it was made for this chart, else found here.
    void BuildTownRoutes();
    // The route file: the routes between every two town slots and each slot's cruising
    // points, found on this chart, with the chart's digest. Reading takes a file only when
    // it is whole and sound; false leaves no file in use.
    void MakeTownRouteFile(std::vector<uint8_t>& out);
    bool ReadTownRouteFile(const std::vector<uint8_t>& bytes);
    // What the routes depend on: the three navigation files and the towns' harbours.
    uint64_t ChartDigest() const;
    bool UsesTownRouteFile() const { return prebuiltDigest != 0 && prebuiltDigest == ChartDigest(); }
    void AddTownRoutes(uint8_t letter);
    void BuildCruisingPoints(uint8_t town);
    bool DetourAroundPoint(SeaRoute*& route, RoutePoint centre, RoutePoint ship, uint16_t exitIndex,
                           uint16_t routeIndex, uint8_t owned);
    // The town nearest to a map point by sea route; 0 when no route was found.
    uint8_t FindNearestTownByRoute(RoutePoint from);
    static void RoundCorner(RoutePoint a, RoutePoint b, RoutePoint c, uint8_t flag,
                            std::vector<RoutePoint>& out);
    // The navigation point pair through which cells A and B are joined best; (0, 0) when
    // either sees no navigation point.
    void FindBestNavPointPair(NavCell a, NavCell b, int16_t& first, int16_t& second) const;
    // A navigation point the cell sees in a straight line over water, and how far it is.
    struct NavSight {
        int16_t point;
        int32_t distance;
    };
    // The navigation points the cell sees, farthest first (a newer point after points of the
    // same distance). Kept per cell while the chart is loaded: ships plan from the same
    // harbours and cruising cells again and again, and each list walks a line to every point.
    std::shared_ptr<const std::vector<NavSight>> VisibleFrom(NavCell from) const;

    const SeaRoute* GetTownRoute(uint32_t from, uint32_t to) const;
    const NavPair& Pair(int32_t i, int32_t j) const { return pairTable[size_t(i) * navCount + j]; }

    // Fields.
    std::vector<NavPair> pairTable; // navCount rows of navCount slots
    std::vector<NavCell> navPoints;
    std::vector<std::unique_ptr<SeaRoute>> townRoutes; // [a * townRouteCount + b]
    std::vector<uint8_t> grid;                         // row after row; 0 = water
    int16_t gridWidth = 0;
    int16_t gridHeight = 0;
    int16_t navCount = 0;
    int16_t townRouteCount = 0;
    std::vector<uint32_t> cruiseCounts;             // per town
    std::vector<std::vector<NavCell>> cruisePoints; // per town, grid cells
    uint8_t loaded = 0;
    uint64_t filesDigest = 0; // of the navigation files' bytes
    // The route file's routes ([from slot * TOWN_SLOTS + to slot]) and cruising points (per
    // slot), and the digest of the chart it was made for; 0 when there is none.
    std::vector<std::vector<RoutePoint>> prebuiltRoutes;
    std::vector<std::vector<NavCell>> prebuiltCruise;
    uint64_t prebuiltDigest = 0;

private:
    void ForgetSights();
    // Route finding runs on several threads while the town routes are made.
    mutable std::mutex sightLock;
    mutable std::unordered_map<uint32_t, std::shared_ptr<const std::vector<NavSight>>> sights;

    uint8_t BuildRoute(const RoutePoint* in, int32_t count, SeaRoute*& route);
    // Appends navigation points i, the hops towards j, and j (when `withLast`), in map units.
    void AppendNavPath(int16_t i, int16_t j, std::vector<RoutePoint>& out) const;
    SeaRoute* ComputeTownRoute(uint8_t fromLetter, uint8_t toLetter);
    // The cells the cruising points are chosen from, and the search over them.
    std::vector<NavCell> CruiseSamples() const;
    void BuildCruisingPoints(uint8_t town, const std::vector<NavCell>& samples);
    std::vector<NavCell> CruisingPointsAt(RoutePoint anchor, const std::vector<NavCell>& samples);
    // A town-pair route and a town's cruising points as the route file holds them.
    SeaRoute* FileRoute(uint8_t fromLetter, uint8_t toLetter) const;
    void FileCruisingPoints(uint8_t town);
};

extern CSeaNavigation* g_SeaNavigation;
// Creates the object when there is none yet; returns it.
CSeaNavigation* CreateSeaNavigation();
// The object with the chart's files read (they are read once); null when it cannot be made.
CSeaNavigation* LoadSeaNavigation();
void ResetSeaNavigation();
