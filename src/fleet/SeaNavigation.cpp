/*
 * Answers where ships can sail: whether a straight line between two chart cells is clear, which
 * water cell lies nearest, and which town, nest or route leg a point hits. The chart comes from
 * three data files that are checked before they replace the old one; a fourth file with ready town
 * routes is optional. One shared object is created on demand, filled through LoadSeaNavigation and
 * dropped by ResetSeaNavigation. Until a load succeeds its grid has no size, so IsWater and
 * SnapToWater return false.
 */
#include "fleet/SeaNavigation.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "2DLib/CurrentArchive.h"
#include "2DLib/IniCache.h"
#include "Archiver.h"
#include "commands/Session.h"
#include "world/Merchant.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

// Barriers that block a line in addition to the land cells. The first entry stands at x = 187 and
// runs from y = 357 to 471; in the horizontal table x and y change places. Both tables go into
// ChartDigest, so editing a wall changes the digest.
const NavWall g_NavVerticalWalls[15] = {
    {187, 357, 471}, {214, 0, 132},   {232, 316, 471}, {221, 200, 354}, {281, 249, 296},
    {282, 304, 319}, {308, 328, 471}, {322, 0, 274},   {350, 280, 289}, {406, 320, 471},
    {407, 168, 204}, {463, 153, 180}, {468, 0, 78},    {471, 187, 471}, {621, 22, 471},
};
const NavWall g_NavHorizontalWalls[13] = {
    {80, 0, 50},     {82, 167, 420},  {132, 0, 56},    {133, 472, 639}, {141, 452, 472},
    {202, 294, 387}, {234, 190, 248}, {271, 260, 291}, {274, 0, 49},    {285, 346, 355},
    {285, 236, 256}, {346, 0, 73},    {409, 107, 639},
};

std::atomic<uint32_t> g_SeaLinesClear{0};

namespace {
constexpr const char* kScrollMapsFile = "./scripts/scrollmaps.ini";
constexpr const char* kNavSection = "Navmap0";
constexpr uint32_t kNameBuffer = 4096;
constexpr size_t kPairRecordBytes = 6;

// The data files are little-endian; putting values together byte by byte also avoids unaligned
// reads.
uint16_t GetU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
int16_t GetI16(const uint8_t* p) {
    return static_cast<int16_t>(GetU16(p));
}
int32_t GetI32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}

// A whole data file from the current archive container, else from the plain files.
bool ReadDataFile(const char* name, std::vector<uint8_t>& out) {
    out.clear();
    uint32_t containers[2] = {GetCurrentArchive(), 0};
    for (uint32_t i = 0; i < 2; ++i) {
        // With no current archive the first pass already used container 0, so a second try would
        // only repeat it.
        if (i == 1 && containers[0] == 0) break;
        const void* data = nullptr;
        uint32_t size = 0;
        uint32_t mapping = arc_CreateMemMapped(containers[i], name, &data, &size);
        if (!mapping) continue;
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        // A mapping without data still counts as a file that was found: the result is true and out
        // stays empty.
        if (bytes) out.assign(bytes, bytes + size);
        arc_ReleaseMemMapped(containers[i], mapping);
        return true;
    }
    return false;
}

// True when the segment from Q to P meets the wall at x = at (y from..to), with the axes
// given as (along, across): a vertical wall tests along = x.
bool CrossesWall(int32_t pa, int32_t pc, int32_t qa, int32_t qc, const NavWall& wall) {
    // Strict comparisons, so a line that only touches the wall or ends on it goes on to the exact
    // test.
    if ((pa < wall.at && qa < wall.at) || (pa > wall.at && qa > wall.at)) return false;
    if (pc < wall.from && qc < wall.from) return false;
    if (pc > wall.to && qc > wall.to) return false;
    // Callers skip lines with equal along values, so d is not zero. It is made positive because
    // the comparisons below are multiplied by d instead of dividing, and a negative factor would
    // turn them round.
    int64_t d = pa - qa;
    int64_t n = int64_t(wall.at - qa) * (pc - qc);
    if (d < 0) {
        d = -d;
        n = -n;
    }
    // Half of d moves the crossing up by half a cell. From (185, 355) to (189, 358) the wall at x
    // = 187 is crossed at y = 356.5: d = 4, n = 6, crossing = 8, and (357 - 355) * 4 = 8 still
    // meets the wall's start.
    const int64_t crossing = n + d / 2;
    return int64_t(wall.from - qc) * d <= crossing && crossing <= int64_t(wall.to - qc) * d;
}
} // namespace

// Tests the walls first, then walks the grid from q towards p, one cell at a time along the longer
// axis. The two end cells are not tested for land, so neighbouring cells are stopped only by a
// wall.
bool IsSeaLineClear(const uint8_t* grid, int32_t width, int32_t height, NavCell p, NavCell q) {
    if (p == q) return true;
    if (p.x != q.x)
        for (const NavWall& wall : g_NavVerticalWalls)
            if (CrossesWall(p.x, p.y, q.x, q.y, wall)) return false;
    if (p.y != q.y)
        for (const NavWall& wall : g_NavHorizontalWalls)
            if (CrossesWall(p.y, p.x, q.y, q.x, wall)) return false;

    auto isLand = [&](int32_t x, int32_t y) {
        // Outside the grid, or without one, everything is land, so a line cannot leave the chart.
        if (!grid || x < 0 || y < 0 || x >= width || y >= height) return true;
        return grid[size_t(y) * width + x] != 0;
    };
    const int32_t adx = std::abs(p.x - q.x), ady = std::abs(p.y - q.y);
    const int32_t sx = p.x > q.x ? 1 : (p.x < q.x ? -1 : 0);
    const int32_t sy = p.y > q.y ? 1 : (p.y < q.y ? -1 : 0);
    const bool xLonger = adx >= ady;
    const int32_t longer = xLonger ? adx : ady, shorter = xLonger ? ady : adx;
    int32_t x = q.x, y = q.y;
    // Starts at half of the 2 * longer threshold, so the shorter axis steps when the line is
    // halfway to the next cell. From (0, 0) to (4, 2) the first step gives 4 + 4 = 8, which leaves
    // 0: an exact tie between (1, 0) and (1, 1).
    int32_t error = longer;
    for (int32_t step = 1; step < longer; ++step) {
        if (xLonger)
            x += sx;
        else
            y += sy;
        error += 2 * shorter;
        bool diagonal = false;
        if (error >= 2 * longer) {
            error -= 2 * longer;
            diagonal = true;
        }
        if (diagonal) {
            // Exactly between two cells: either one open lets the line through.
            const bool skipDiagonal = error == 0 && !isLand(x, y);
            if (xLonger)
                y += sy;
            else
                x += sx;
            // The side step has been made by now, so the walk continues from the right cell even
            // though that cell is not tested.
            if (skipDiagonal) continue;
        }
        if (isLand(x, y)) return false;
    }
    g_SeaLinesClear.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// Returns the index into townLetters, not the letter; the letter only selects the map entry. The
// first town whose harbour box or approach point matches wins, and anchor becomes its approach
// point. Without a match anchor is the point itself.
uint8_t FindTownAtPosition(RoutePoint point, RoutePoint* anchor) {
    const uint32_t towns = g_World.townCount < MAX_TOWNS ? g_World.townCount : MAX_TOWNS;
    for (uint32_t t = 0; t < towns; ++t) {
        const uint8_t letter = g_World.townLetters[t];
        if (letter >= TOWN_SLOTS) continue;
        const TownMapInfo& info = townMapInfoTable[letter];
        if (info.HarbourBoxHolds(point.x, point.y) ||
            (point.x == info.approachX && point.y == info.approachY)) {
            if (anchor) *anchor = {int16_t(info.approachX), int16_t(info.approachY)};
            return static_cast<uint8_t>(t);
        }
    }
    if (anchor) *anchor = point;
    return NAV_NO_TOWN;
}

bool HitTestKnownNest(RoutePoint point, RoutePoint* out) {
    // Set before any test, so the caller has a usable point on a false result too.
    if (out) *out = point;
    // Only while the local player is a merchant of this game.
    if (g_Session.localMerchantIndex >= g_World.merchantCount) return false;
    const CMerchant* merchant = g_World.GetMerchant(g_Session.localMerchantIndex);
    if (!merchant || merchant->knownNestSite >= TOWN_SLOTS) return false;
    const TownMapInfo& info = townMapInfoTable[merchant->knownNestSite];
    if (!info.HarbourBoxHolds(point.x, point.y)) return false;
    if (out) *out = {int16_t(info.approachX), int16_t(info.approachY)};
    return true;
}

CSeaNavigation::CSeaNavigation() {
    Clear();
}

CSeaNavigation::~CSeaNavigation() {
    Clear();
}

// The three chart files are required and a missing key or file ends the load with false. The route
// file is not: without it the load still succeeds.
bool CSeaNavigation::Load() {
    char names[3][kNameBuffer];
    const char* keys[3] = {"Navigationsmatrix", "Navigationsvektor", "Navpointmatrix"};
    std::vector<uint8_t> files[3];
    for (int i = 0; i < 3; ++i) {
        g_IniCache.GetString(kNavSection, keys[i], "", names[i], kNameBuffer, kScrollMapsFile);
        if (names[i][0] == '\0') return false;
        if (!ReadDataFile(names[i], files[i])) return false;
    }
    if (!LoadFromBytes(files[0], files[1], files[2])) return false;
    // The routes found when the data set was made; without them they are found at each start.
    g_IniCache.GetString(kNavSection, "Townroutes", "", names[0], kNameBuffer, kScrollMapsFile);
    std::vector<uint8_t> routes;
    if (names[0][0] == '\0' || !ReadDataFile(names[0], routes) || !ReadTownRouteFile(routes)) {
        // Whatever went wrong, the three prebuilt fields are emptied together, so none is left
        // without the others.
        prebuiltRoutes.clear();
        prebuiltCruise.clear();
        prebuiltDigest = 0;
    }
    return true;
}

uint64_t CSeaNavigation::ChartDigest() const {
    uint64_t h = filesDigest;
    auto mix = [&h](int64_t v) {
        // Feeds all eight bytes, lowest first. Each byte is mixed in before the multiplication, so
        // the order of the values matters as well.
        for (int k = 0; k < 8; ++k, v >>= 8)
            h = (h ^ uint8_t(v)) * 1099511628211ull;
    };
    for (const TownMapInfo& info : townMapInfoTable) {
        mix(info.symbolX);
        mix(info.symbolY);
        mix(info.approachX);
        mix(info.approachY);
    }
    for (const NavWall& wall : g_NavVerticalWalls)
        mix(int64_t(wall.at) << 32 | int64_t(wall.from) << 16 | wall.to);
    for (const NavWall& wall : g_NavHorizontalWalls)
        mix(int64_t(wall.at) << 32 | int64_t(wall.from) << 16 | wall.to);
    // 0 is what prebuiltDigest holds when there are no prebuilt routes, so a real digest must not
    // take that value.
    return h ? h : 1;
}

// The grid file holds width, height and one byte per cell; the point file holds a count, two bytes
// that are skipped, and x, y pairs; the pair file has no header. Three points need at least 4 + 12
// bytes of points and 9 * 6 = 54 bytes of pairs. Longer files are accepted.
bool CSeaNavigation::LoadFromBytes(const std::vector<uint8_t>& gridFile,
                                   const std::vector<uint8_t>& pointFile,
                                   const std::vector<uint8_t>& pairFile) {
    // Every count is checked against the bytes before anything is taken over.
    if (gridFile.size() < 4 || pointFile.size() < 4) return false;
    const uint32_t width = GetU16(gridFile.data()), height = GetU16(gridFile.data() + 2);
    // The sizes are kept as int16_t, so anything above 0x7FFF would turn negative.
    if (width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF) return false;
    const size_t cells = size_t(width) * height;
    if (gridFile.size() - 4 < cells) return false;
    const uint32_t count = GetU16(pointFile.data());
    if (count > 0x7FFF) return false;
    if (pointFile.size() - 4 < size_t(count) * 4) return false;
    if (pairFile.size() < size_t(count) * count * kPairRecordBytes) return false;

    uint64_t digest = 1469598103934665603ull;
    for (const std::vector<uint8_t>* file : {&gridFile, &pointFile, &pairFile}) {
        for (uint8_t b : *file)
            digest = (digest ^ b) * 1099511628211ull;
        digest = (digest ^ 0xFF) * 1099511628211ull; // where one file ends
    }

    // The new tables are built aside and swapped in at the end, so a refused file or a failed
    // allocation leaves the loaded chart as it was.
    std::vector<uint8_t> newGrid(gridFile.begin() + 4, gridFile.begin() + 4 + cells);
    std::vector<NavCell> newPoints(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = pointFile.data() + 4 + 4 * size_t(i);
        newPoints[i] = {GetI16(p), GetI16(p + 2)};
    }
    std::vector<NavPair> newPairs(size_t(count) * count);
    for (size_t k = 0; k < newPairs.size(); ++k) {
        // Records are packed to six bytes, so the fields are read by offset rather than by copying
        // whole structs.
        const uint8_t* p = pairFile.data() + kPairRecordBytes * k;
        newPairs[k] = {GetI32(p), GetI16(p + 4)};
    }

    ForgetSights();
    grid.swap(newGrid);
    navPoints.swap(newPoints);
    pairTable.swap(newPairs);
    gridWidth = static_cast<int16_t>(width);
    gridHeight = static_cast<int16_t>(height);
    navCount = static_cast<int16_t>(count);
    filesDigest = digest;
    loaded = 1;
    return true;
}

void CSeaNavigation::Clear() {
    ForgetSights();
    pairTable.clear();
    navPoints.clear();
    grid.clear();
    gridWidth = 0;
    gridHeight = 0;
    ClearTownRoutes();
    navCount = 0;
    loaded = 0;
    filesDigest = 0;
    prebuiltRoutes.clear();
    prebuiltCruise.clear();
    prebuiltDigest = 0;
}

void CSeaNavigation::ClearTownRoutes() {
    townRoutes.clear();
    cruiseCounts.clear();
    cruisePoints.clear();
    // With the count at 0 GetTownRoute refuses every index and does not reach into the emptied
    // table.
    townRouteCount = 0;
}

bool CSeaNavigation::IsWater(int32_t qx, int32_t qy) const {
    if (qx < 0 || qy < 0) return false;
    // Turns a position into the nearest cell: the cell size is in thousandths, and half a cell is
    // added before the division. A position 2.4 cells along falls in cell 2, one 2.6 along in cell
    // 3. The 64-bit type keeps the product from overflowing.
    const int64_t cx = (int64_t(qx) * 1000 + NAV_CELL_SIZE_MILLI / 2) / NAV_CELL_SIZE_MILLI;
    const int64_t cy = (int64_t(qy) * 1000 + NAV_CELL_SIZE_MILLI / 2) / NAV_CELL_SIZE_MILLI;
    if (cx >= gridWidth || cy >= gridHeight) return false;
    return grid[size_t(cy) * gridWidth + size_t(cx)] == 0;
}

// Searches square rings of growing size around the cell and takes the water cell with the smallest
// squared distance; on a tie the first one found stays. The cell is changed only on success.
bool CSeaNavigation::SnapToWater(NavCell& cell, uint8_t radius) const {
    if (cell.x < 0 || cell.y < 0 || cell.x >= gridWidth || cell.y >= gridHeight) return false;
    if (IsWaterCell(cell.x, cell.y)) return true;
    if (radius < 1) return false;
    int32_t best = INT32_MAX;
    NavCell found = cell;
    for (int32_t r = 1;; ++r) {
        for (int32_t i = -r; i <= r; ++i) {
            const bool edgeColumn = i == -r || i == r;
            // The two outer columns are walked in full, the others only at top and bottom, so each
            // ring visits just its border: 8 cells for r = 1.
            for (int32_t j = -r; j <= r; j += edgeColumn ? 1 : 2 * r) {
                const int32_t x = cell.x + i, y = cell.y + j;
                const int32_t d = i * i + j * j;
                if (d < best && IsWaterCell(x, y)) {
                    best = d;
                    found = {int16_t(x), int16_t(y)};
                }
            }
        }
        // The next ring comes no nearer than (r + 1) squared. A corner at r = 1 has distance 2,
        // not above 4, and ends the search; a corner at r = 3 has 18, above 16, so ring 4 may
        // still hold a nearer cell.
        if (best <= (r + 1) * (r + 1)) break;
        if (r + 1 > radius) break;
    }
    if (best == INT32_MAX) return false;
    cell = found;
    return true;
}

bool CSeaNavigation::HitTestRoute(const RoutePoint* points, int32_t count, int32_t clickX, int32_t clickY,
                                  int32_t firstIndex, int32_t shipX, int32_t shipY) {
    if (!points || firstIndex < 0 || firstIndex >= count) return false;
    for (int32_t k = firstIndex; k + 1 < count; ++k) {
        const RoutePoint p = points[k];
        const int32_t dx = points[k + 1].x - p.x, dy = points[k + 1].y - p.y;
        // A leg between two equal points has no direction and would put both fractions at 0.
        if (dx == 0 && dy == 0) continue;
        const float tx = dx != 0 ? float(clickX - p.x) / float(dx) : 0.0f;
        const float ty = dy != 0 ? float(clickY - p.y) / float(dy) : 0.0f;
        bool hit;
        // Measures along the longer axis, so the divisor is not zero and the 2-unit tolerance
        // applies across the leg. On a leg from (0, 0) to (10, 4) a click at (5, 4) hits, since
        // the line is at y = 2 there; (5, 5) misses.
        if (std::abs(dy) < std::abs(dx)) {
            const float along = float(p.y) + float(dy) * tx;
            hit = tx >= 0.0f && tx <= 1.0f && std::abs(clickY - int32_t(std::lround(along))) <= 2;
        } else {
            const float t = ty;
            const float along = float(p.x) + float(dx) * t;
            hit = t >= 0.0f && t <= 1.0f && std::abs(clickX - int32_t(std::lround(along))) <= 2;
        }
        if (!hit) continue;
        // On the leg being sailed, a click nearer to its start than the ship is lies on the part
        // already behind it. Later legs are still tried, as the route may cross itself.
        if (k == firstIndex) {
            const int64_t clickD =
                int64_t(clickX - p.x) * (clickX - p.x) + int64_t(clickY - p.y) * (clickY - p.y);
            const int64_t shipD = int64_t(shipX - p.x) * (shipX - p.x) + int64_t(shipY - p.y) * (shipY - p.y);
            if (clickD < shipD) continue;
        }
        return true;
    }
    return false;
}

const SeaRoute* CSeaNavigation::GetTownRoute(uint32_t from, uint32_t to) const {
    const uint32_t n = uint32_t(townRouteCount);
    if (from >= n || to >= n) return nullptr;
    // One row per starting town: with 10 towns, from 2 to 5 is entry 25. The table keeps
    // ownership, so the pointer must not be used after ClearTownRoutes.
    return townRoutes[size_t(from) * n + to].get();
}

CSeaNavigation* CreateSeaNavigation() {
    if (!g_SeaNavigation) g_SeaNavigation = new CSeaNavigation();
    return g_SeaNavigation;
}

// Returns the object even when loading failed, so callers must look at loaded. A failed load is
// tried again on the next call.
CSeaNavigation* LoadSeaNavigation() {
    CSeaNavigation* navigation = CreateSeaNavigation();
    if (navigation && !navigation->loaded) navigation->Load();
    return navigation;
}

void ResetSeaNavigation() {
    delete g_SeaNavigation;
    // Lets the next CreateSeaNavigation build a new object; pointers handed out earlier are no
    // longer valid.
    g_SeaNavigation = nullptr;
}
