// Writes the town-square plans iso/towns/stadtplatzNN.tow: a harbour town on a 64 x 128 cell grid,
// its market square and public building sites inside a wall that meets the water on both ends,
// wider wall paths for the first two expansions with farmland between and beyond them, and free
// ground with its footprint fit bits. A fourth wall stage would leave no room for farms outside
// the wall on this grid; the plans have three.
//
// The plan is laid out in the grid's two diagonal axes: u counts up-right steps and v up-left
// steps from the grid's centre, so footprints and wall lines are plain rectangles and lines in
// (u, v). The water lies beyond v = 19. The town's ground is the diamond |u|, |v| <= 31; the
// grid's corners beyond it are open land the town never builds on (water beyond v = 19), over
// which the three roads run on to the grid's edge: the main road from the land, and the cross
// road both ways, its left end turning down at the grid's lower left corner. Every wall ring has
// a gate on each of them.
//
// Within that frame each town of the standard map has its own layout, made from its place on the
// chart and its sea side in scripts/StadtDaten.ini: the square's reach, where its church, town
// hall and halls stand, the outer ring's course. A town whose sea lies the other way has its
// whole plan mirrored across the screen (u and v swapped on the grid), its water beyond u = 19:
// every building keeps its own footprint, so a site that is not square is fitted again, turned,
// near its mirrored place.
//
// A pirates' nest has plans of its own, stadtplatz251..254.tow: the first plan turned half round.
// A nest's plan lies at the top-left corner of its battle area, and the ships come from the
// middle of the area, away from the land: turned, its quay and the two tower sites face them.
#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 128;
constexpr int kHalf = 31; // u and v run over -31..31
// The first wall's sides at u = -13 and 13, its landward line at v = -11.
constexpr int kFirstWallHalf = 13;
constexpr int kFirstWallDepth = 11;
// The cross road's lanes; its gates in the side lines span v = -1..4 with the passage on them.
constexpr int kCrossRoadV = 1;
// A mirrored plan's cross road runs two lanes lower: its right end leaves the grid at the top
// corner, where the mirrored grid's columns start one further in, and only there do both its
// lanes reach the map's edge.
constexpr int kMirroredCrossRoadV = -1;
// The lanes where the cross road's left end turns down to the grid's lower edge.
constexpr int kLeftRoadU = -63;
// A mirrored plan's lanes of that turn: the grid's right edge has no cell at u - v = -64.
constexpr int kMirroredLeftRoadU = -62;

// Ground codes of the plan.
enum : uint8_t {
    kRoad = 0,
    kGateRoad = 3,
    kSquare = 4,
    kWater = 6,
    kGateUpRight = 7,
    kGateUpLeft = 8,
    kGateDown = 9,
    kWallPath = 10,
    kBuilt = 11,
    kWallStop = 12,
    kFisher = 14,
    kMine = 15,
    kMargin = 17,
    kMonument = 19,
    kArmoury = 20,
    kLender = 21,
    kMarketHall = 22,
    kTavern = 23,
    kTradeOffice = 24,
    kChurch = 25,
    kGuildHall = 26,
    kTownHall = 27,
    kBombard = 28,
    kWeaponsmith = 29,
    kSiteMargin = 30,
    kFree = 0x20,
};

struct Cell {
    int x;
    int y;
};

Cell ToCell(int u, int v) {
    const int column = kWidth + u - v;
    const int row = kHeight / 2 - u - v;
    return {(column - (row & 1)) / 2, row};
}

// A block of the plan: `cols` cells along u by `rows` along v from its lowest corner (u, v).
struct Block {
    int u, v, cols, rows;
};

class Plan {
public:
    // A town's grid corners are open land on the landward side; a nest keeps the sea all round.
    // A mirrored plan lays the same frame out with u and v swapped on the grid.
    explicit Plan(bool turned = false, bool mirrored = false)
        : m_cells(kWidth * kHeight, kWater), m_turned(turned), m_mirrored(mirrored) {
        if (!turned)
            for (int x = 0; x < kWidth; ++x)
                for (int y = 0; y < kHeight; ++y) {
                    const int column = 2 * x + (y & 1);
                    const int waterward = mirrored ? (column - y) / 2 : (kHeight - column - y) / 2;
                    if (waterward <= 19) m_cells[x * kHeight + y] = kMargin;
                }
        for (int u = -kHalf; u <= kHalf; ++u)
            for (int v = -kHalf; v <= kHalf; ++v)
                Set(u, v, kFree);
    }

    // The cell of (u, v); a turned plan takes the cell opposite the centre, a mirrored one the
    // cell across the screen's middle.
    Cell At(int u, int v) const {
        return m_turned ? ToCell(-u, -v) : m_mirrored ? ToCell(v, u) : ToCell(u, v);
    }
    // The anchor of the block of `cols` by `rows` cells from (u, v): its lowest cell on the grid,
    // which the game's footprints start from.
    Cell Anchor(int u, int v, int cols, int rows) const {
        return m_turned ? At(u + cols - 1, v + rows - 1) : At(u, v);
    }
    Cell Anchor(const Block& b) const { return Anchor(b.u, b.v, b.cols, b.rows); }

    // Where a footprint of `cols` up-right by `rows` up-left grid cells goes that the layout puts
    // at (u, v). The mirror turns the grid's axes against the frame's, so a footprint that is not
    // square is turned back and fitted on free ground clear of the walls, as near its place as
    // it goes.
    Block Fit(int u, int v, int cols, int rows) const {
        if (!m_mirrored || cols == rows) return {u, v, cols, rows};
        const int u0 = u + (cols - rows) / 2, v0 = v + (rows - cols) / 2;
        for (int reach = 0; reach <= 8; ++reach)
            for (int dv = -reach; dv <= reach; ++dv)
                for (int du = -reach; du <= reach; ++du) {
                    if (std::max(std::abs(du), std::abs(dv)) != reach) continue;
                    const Block b{u0 + du, v0 + dv, rows, cols};
                    if (Clear(b)) return b;
                }
        std::fprintf(stderr, "makedata: no room for a %d x %d site near (%d, %d)\n", cols, rows, u, v);
        return {u0, v0, rows, cols};
    }

    void Set(int u, int v, uint8_t code) {
        const Cell c = At(u, v);
        if (c.x >= 0 && c.y >= 0 && c.x < kWidth && c.y < kHeight) m_cells[c.x * kHeight + c.y] = code;
    }
    uint8_t Get(int u, int v) const {
        const Cell c = At(u, v);
        if (c.x < 0 || c.y < 0 || c.x >= kWidth || c.y >= kHeight) return kWater;
        return m_cells[c.x * kHeight + c.y];
    }
    // Fills the block of `cols` up-right by `rows` up-left cells whose lowest corner is (u, v).
    void Fill(int u, int v, int cols, int rows, uint8_t code) {
        for (int a = 0; a < cols; ++a)
            for (int b = 0; b < rows; ++b)
                Set(u + a, v + b, code);
    }
    void Fill(const Block& b, uint8_t code) { Fill(b.u, b.v, b.cols, b.rows, code); }
    // A unique building's site: its code on the anchor, the rest of its footprint reserved.
    Cell Site(int u, int v, int rows, int cols, uint8_t code, uint8_t rest = kBuilt) {
        const Block b = Fit(u, v, cols, rows);
        Fill(b, rest);
        const Cell a = Anchor(b);
        m_cells[a.x * kHeight + a.y] = code;
        return a;
    }

    // A fitted block stands on free ground, its cells not beside a wall.
    bool Clear(const Block& b) const {
        auto wall = [&](int u, int v) {
            const uint8_t c = Get(u, v);
            return c == kWallPath || c == kWallStop || (c >= kGateUpRight && c <= kGateDown);
        };
        for (int a = 0; a < b.cols; ++a)
            for (int c = 0; c < b.rows; ++c) {
                const int u = b.u + a, v = b.v + c;
                if (Get(u, v) != kFree || wall(u + 1, v) || wall(u - 1, v) || wall(u, v + 1) ||
                    wall(u, v - 1))
                    return false;
            }
        return true;
    }

    std::vector<uint8_t> m_cells;
    bool m_turned;
    bool m_mirrored;
};

// The staggered-grid step also used by the game: right up-right and left up-left steps.
Cell Step(int x, int y, int right, int left) {
    const int column = 2 * x + (y & 1) + right - left;
    const int row = y - right - left;
    return {(column - (row & 1)) / 2, row};
}

bool InGrid(Cell c) {
    return c.x >= 0 && c.y >= 0 && c.x < kWidth && c.y < kHeight;
}

// Bit 7 on every cell the market square reaches without crossing a wall.
void MarkInside(std::vector<uint8_t>& cells, Cell market) {
    std::vector<int> queue{market.x * kHeight + market.y};
    cells[queue[0]] |= 0x80;
    for (size_t head = 0; head < queue.size(); ++head) {
        const Cell c{queue[head] / kHeight, queue[head] % kHeight};
        const Cell next[4] = {Step(c.x, c.y, 1, 0), Step(c.x, c.y, 0, 1), Step(c.x, c.y, 0, -1),
                              Step(c.x, c.y, -1, 0)};
        for (const Cell& n : next) {
            if (!InGrid(n)) continue;
            uint8_t& v = cells[n.x * kHeight + n.y];
            if (v & 0x80) continue;
            const uint8_t code = v & 0x3F;
            if (!(v & 0x20) && ((code >= 5 && code <= 10) || code == 12 || code == 13)) continue;
            v |= 0x80;
            queue.push_back(n.x * kHeight + n.y);
        }
    }
}

// Fit bit k of a free cell: the class-k footprint anchored there lies wholly on free ground.
void ComputeFitBits(std::vector<uint8_t>& cells) {
    const int rows[5] = {2, 3, 3, 4, 4};
    const int cols[5] = {3, 2, 4, 3, 5};
    for (int x = 0; x < kWidth; ++x)
        for (int y = 0; y < kHeight; ++y) {
            uint8_t& cell = cells[x * kHeight + y];
            if (!(cell & 0x20)) continue;
            for (int k = 0; k < 5; ++k) {
                bool fits = true;
                for (int r = 0; r < rows[k] && fits; ++r)
                    for (int c = 0; c < cols[k] && fits; ++c) {
                        const Cell p = Step(x, y, c, r);
                        fits = InGrid(p) && (cells[p.x * kHeight + p.y] & 0x20);
                    }
                if (fits) cell |= static_cast<uint8_t>(1 << k);
            }
        }
}

// One wall path: down the left line (u = -half) from the water, along the landward line
// (v = -depth), up the right line to the water again, with a gate site where each of the three
// roads passes. A gate spans six cells along its line, the road crossing its third and fourth;
// the trace meets a gate's site cell one double step ahead: the lowest cell on the landward and
// the right line, the fifth from the lowest on the left line, which it walks downwards. On a
// mirrored plan the landward line runs up-left on the grid and the right one up-right, so their
// gates' codes swap.
void WallPath(Plan& plan, int half, int depth, bool closedGate, int crossRoadV) {
    const uint8_t landward = plan.m_mirrored ? kGateUpLeft : kGateUpRight;
    const uint8_t right = plan.m_mirrored ? kGateUpRight : kGateUpLeft;
    for (int v = -depth; v <= 19; ++v) {
        plan.Set(-half, v, kWallPath);
        plan.Set(half, v, kWallPath);
    }
    for (int u = -half; u <= half; ++u)
        plan.Set(u, -depth, kWallPath);
    auto passage = [&](int along) -> uint8_t {
        return (along == 2 || along == 3) && !closedGate ? kGateRoad : kWallStop;
    };
    // The main road's gate from u = -3; the road crosses at u = -1 and 0.
    for (int along = 0; along < 6; ++along)
        plan.Set(-3 + along, -depth, along == 0 ? landward : passage(along));
    // The cross road's gates from v = -1 on both side lines.
    const int low = crossRoadV - 2;
    for (int along = 0; along < 6; ++along) {
        plan.Set(-half, low + along, along == 4 ? uint8_t{kGateDown} : passage(along));
        plan.Set(half, low + along, along == 0 ? right : passage(along));
    }
}

void Margins(Plan& plan, int half, int depth) {
    auto margin = [&](int u, int v) {
        if (plan.Get(u, v) == kFree) plan.Set(u, v, kMargin);
    };
    for (int v = -depth; v <= 19; ++v) {
        margin(-half + 1, v);
        margin(half - 1, v);
        margin(-half - 1, v);
        margin(half + 1, v);
    }
    for (int u = -half - 1; u <= half + 1; ++u) {
        margin(u, -depth + 1);
        margin(u, -depth - 1);
    }
}

// Where a town's buildings and walls stand within the common frame of roads, gates and water.
struct Layout {
    bool mirrored = false; // the whole plan across the screen: the water beyond u
    // The market square's reach beyond its middle ten columns, 0..2 on each side.
    int squareWest = 0, squareEast = 0;
    bool churchEast = false;
    bool hallRight = false; // the market hall right of the main road, the guild hall left
    bool hallsNearQuay = false;
    // The two outer rings: half-width and depth, odd so the trace meets every gate site.
    int half2 = 17, depth2 = 17;
    int half3 = 25, depth3 = 25;
};

// The third ring's shapes: as wide as deep, or wider and shallower. The second ring keeps one
// shape, and the third is never narrower than that: the farm ground beside the inner rings is
// what the first frame shows of the land outside the town, even in the smallest window.
constexpr int kRing3[2][2] = {{25, 25}, {27, 23}};

// Writes the plan of a layout; `sites` takes the cells of its church, town hall and market hall.
std::vector<uint8_t> MakePlan(unsigned number, const Layout& layout, bool turned = false,
                              std::vector<int>* sites = nullptr) {
    Plan plan(turned, layout.mirrored);
    const int h2 = layout.half2, d2 = layout.depth2, h3 = layout.half3, d3 = layout.depth3;
    const int leftRoadU = layout.mirrored ? kMirroredLeftRoadU : kLeftRoadU;
    const int crossRoadV = layout.mirrored ? kMirroredCrossRoadV : kCrossRoadV;

    // Water and quay.
    plan.Fill(-kHalf, 20, 2 * kHalf + 1, kHalf - 19, kWater);
    plan.Fill(-10, 16, 21, 4, kSquare);

    // Walls: stage 0 closes the town now; stages 1 and 2 are the expansions. The first wall's
    // sides stand wide enough for the houses a new town builds and room for more: the band
    // outside them is too narrow for a farm anyway.
    WallPath(plan, kFirstWallHalf, kFirstWallDepth, true, crossRoadV);
    WallPath(plan, h2, d2, false, crossRoadV);
    WallPath(plan, h3, d3, false, crossRoadV);

    // Roads: the main road from the grid's edge through its gates to the quay, and the cross
    // road, three lanes wide inside the first wall and two outside, from edge to edge through
    // the gates of the side lines. Off the grid a cell reads as water, which ends them.
    auto road = [&](int u, int v) {
        const uint8_t c = plan.Get(u, v);
        if (c == kFree || c == kMargin) plan.Set(u, v, kRoad);
    };
    for (int v = -2 * kHalf - 4; v <= 15; ++v)
        for (int u = -1; u <= 0; ++u)
            road(u, v);
    for (int u = leftRoadU; u <= 2 * kHalf + 4; ++u)
        for (int v = crossRoadV; v <= crossRoadV + (std::abs(u) < kFirstWallHalf ? 2 : 1); ++v)
            road(u, v);
    // The cross road's left end leaves the grid at its lower corner: it turns down there.
    for (int v = -2 * kHalf - 4; v <= crossRoadV + 1; ++v)
        for (int u = leftRoadU; u <= leftRoadU + 1; ++u)
            road(u, v);

    // The market square and its monument on the main road; the square reaches out on either
    // side by the town's own measure, the church and the town hall face each other across it.
    const int west = layout.squareWest, east = layout.squareEast;
    plan.Fill(-5 - west, 4, 10 + west + east, 6, kSquare);
    plan.Set(-1, 6, kMonument);
    const int westU = -9 - west, eastU = 5 + east;
    const Cell townHall = plan.Site(layout.churchEast ? westU : eastU, 4, 6, 4, kTownHall);
    const Cell church = plan.Site(layout.churchEast ? eastU : westU, 4, 6, 4, kChurch);
    // Between the square and the quay: the market hall and the guild hall on either side of the
    // main road, the tavern and the lender beside them, nearer the quay or the square.
    const int bigV = layout.hallsNearQuay ? 12 : 10, smallV = layout.hallsNearQuay ? 10 : 14;
    const Cell marketHall = plan.Site(layout.hallRight ? 2 : -4, bigV, 4, 3, kMarketHall);
    plan.Site(layout.hallRight ? -5 : 2, bigV, 3, 4, kGuildHall);
    plan.Site(-4, smallV, 2, 3, kTavern);
    plan.Site(2, smallV, 2, 3, kLender);
    plan.Site(6, -9, 4, 3, kArmoury);
    plan.Site(-9, -9, 2, 3, kWeaponsmith);
    plan.Site(2, -(kFirstWallDepth + d2) / 2 - 1, 2, 3, kTradeOffice);
    if (sites) *sites = {church.x, church.y, townHall.x, townHall.y, marketHall.x, marketHall.y};

    // Kontor sites, the shipyard and the repair dock on the quay. The yards keep their blocks on
    // a mirrored plan: the slipways face the water there across the other axis.
    const Block kontor = plan.Fit(-9, -5, 3, 4), otherKontor = plan.Fit(6, -5, 3, 4);
    plan.Fill(kontor, kBuilt);
    plan.Fill(otherKontor, kBuilt);
    const Block shipyard{-9, 16, 6, 4}, repair{3, 16, 6, 4};
    plan.Fill(shipyard, kBuilt);
    plan.Fill(repair, kBuilt);

    // Port bombards, fishermen and mines outside the town, in the bands between the rings.
    const int band23 = (h2 + h3) / 2, depth23 = (d2 + d3) / 2;
    plan.Site(-16, 18, 2, 2, kBombard, kSiteMargin);
    plan.Site(14, 18, 2, 2, kBombard, kSiteMargin);
    plan.Site(h3 + 2, 16, 2, 3, kFisher, kSiteMargin);
    plan.Site(-band23 - 1, 16, 2, 3, kFisher, kSiteMargin);
    plan.Site(band23 - 1, 16, 2, 3, kFisher, kSiteMargin);
    plan.Site(-band23, -depth23, 2, 2, kMine, kSiteMargin);
    plan.Site(band23 - 2, -depth23 + 2, 2, 2, kMine, kSiteMargin);

    Margins(plan, kFirstWallHalf, kFirstWallDepth);
    Margins(plan, h2, d2);
    Margins(plan, h3, d3);
    // Free ground beside the water is the beach the town view draws there: kept clear, so
    // that no farm or house is offered on the sand.
    std::vector<std::pair<int, int>> beach;
    for (int u = -kHalf; u <= kHalf; ++u)
        for (int v = -kHalf; v <= kHalf; ++v)
            if (plan.Get(u, v) == kFree && (plan.Get(u + 1, v) == kWater || plan.Get(u - 1, v) == kWater ||
                                            plan.Get(u, v + 1) == kWater || plan.Get(u, v - 1) == kWater))
                beach.push_back({u, v});
    for (const auto& [u, v] : beach)
        plan.Set(u, v, kMargin);

    std::vector<uint8_t> cells = plan.m_cells;
    const Cell market = plan.At(-1, 6);
    MarkInside(cells, market);
    ComputeFitBits(cells);

    std::vector<uint8_t> out;
    auto put32 = [&](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    auto cell = [&](Cell c) {
        out.push_back(static_cast<uint8_t>(c.x));
        out.push_back(static_cast<uint8_t>(c.y));
    };
    auto pair = [&](int u, int v) { cell(plan.At(u, v)); };
    auto none = [&](int n) {
        for (int i = 0; i < 2 * n; ++i)
            out.push_back(255);
    };
    put32(kWidth);
    put32(kHeight);
    // Wall stage starts: every path begins at the water on the left (on the right where the plan
    // is mirrored). A nest builds no wall.
    if (turned) {
        none(4);
    } else {
        pair(-kFirstWallHalf, 19);
        pair(-h2, 19);
        pair(-h3, 19);
        none(1);
    }
    // Site markers on the quay.
    pair(-3, 18);
    pair(2, 18);
    none(2);
    // Market stalls on the square's middle, clear of the main road.
    const int stalls[8][2] = {{-5, 4}, {-3, 4}, {2, 4}, {4, 4}, {-5, 8}, {-3, 9}, {2, 9}, {4, 8}};
    for (const auto& s : stalls)
        pair(s[0], s[1]);
    // Decor: trees along the roads outside the wall, in the bands between the rings.
    const int band12 = (kFirstWallHalf + h2) / 2, depth12 = (kFirstWallDepth + d2) / 2;
    const int decor[16][2] = {{-3, -depth12 + 1}, {2, -depth12 + 1}, {-3, -depth23 + 1}, {2, -depth23 + 1},
                              {-8, -depth12},     {7, -depth12},     {-band12, -8},      {band12, -8},
                              {-band12, -3},      {band12, -3},      {-band12, 8},       {band12, 8},
                              {-band23 + 1, -8},  {band23 - 2, -8},  {-band23 + 1, 4},   {band23 - 2, 4}};
    for (const auto& d : decor)
        pair(d[0], d[1]);
    for (int i = 0; i < 16; ++i)
        out.push_back(static_cast<uint8_t>((i + number) % 3));
    pair(-1, 6);                    // market square
    cell(plan.Anchor(kontor));      // the viewer's kontor
    cell(plan.Anchor(otherKontor)); // other kontors
    pair(4, -6);                    // bath search start
    cell(plan.Anchor(shipyard));    // shipyard
    cell(plan.Anchor(repair));      // repair dock
    out.insert(out.end(), cells.begin(), cells.end());
    return out;
}

// A town of the chart as the town data gives it: its symbol's place and the side its sea lies.
struct ChartTown {
    int x = 0, y = 0;
    int seaSide = 0;
};

// Reads [StadtN] sections of scripts/StadtDaten.ini; false when the file is missing.
bool ReadChartTowns(const fs::path& data, std::vector<ChartTown>& towns) {
    std::ifstream in(data / "scripts" / "StadtDaten.ini");
    if (!in) return false;
    std::string line;
    int slot = -1;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("[Stadt", 0) == 0) {
            slot = std::atoi(line.c_str() + 6);
            if (slot < 0 || slot > 255) slot = -1;
            if (slot >= 0 && static_cast<size_t>(slot) >= towns.size())
                towns.resize(static_cast<size_t>(slot) + 1);
            continue;
        }
        const size_t eq = line.find('=');
        if (slot < 0 || eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        ChartTown& t = towns[static_cast<size_t>(slot)];
        if (key == "StadtSymbolXPos")
            t.x = value;
        else if (key == "StadtSymbolYPos")
            t.y = value;
        else if (key == "AusrichtungDesMeeres")
            t.seaSide = value;
    }
    return true;
}

// The layout of a town from its place on the chart: its sea side mirrors the whole plan or not,
// and its position picks the square's reach, which side the church
// faces from, where the halls stand and the outer ring's shape. `salt` moves to the next
// layout when an earlier town already took the places of its church and halls.
Layout LayoutOf(const ChartTown& t, unsigned salt) {
    uint32_t h = static_cast<uint32_t>(t.x) * 2654435761u ^ static_cast<uint32_t>(t.y) * 40503u ^ salt * 97u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    Layout l;
    l.mirrored = t.seaSide >= 4;
    l.squareWest = static_cast<int>((h >> 12) % 3);
    l.squareEast = static_cast<int>((h >> 16) % 3);
    l.churchEast = (h >> 4) & 1;
    l.hallRight = (h >> 5) & 1;
    l.hallsNearQuay = (h >> 6) & 1;
    const int ring3 = static_cast<int>((h >> 9) & 1);
    l.half3 = kRing3[ring3][0];
    l.depth3 = kRing3[ring3][1];
    return l;
}

} // namespace

bool MakeTownSquares(const fs::path& data) {
    const fs::path folder = data / "iso" / "towns";
    std::error_code ec;
    fs::create_directories(folder, ec);
    auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) std::fprintf(stderr, "makedata: cannot write %s\n", (folder / name).c_str());
        return static_cast<bool>(out);
    };
    std::vector<ChartTown> towns;
    if (!ReadChartTowns(data, towns)) {
        std::fprintf(stderr, "makedata: cannot read %s\n", (data / "scripts" / "StadtDaten.ini").c_str());
        return false;
    }
    // Plan 00 is the fallback of every town; the standard maps use plans 0..19, plan n for the
    // town of slot n. No two of them put church, town hall and market hall in the same places.
    char name[32];
    std::vector<std::vector<int>> taken;
    for (unsigned n = 0; n < 20; ++n) {
        const ChartTown town = n < towns.size() ? towns[n] : ChartTown{};
        std::vector<uint8_t> bytes;
        for (unsigned salt = 0;; ++salt) {
            std::vector<int> sites;
            bytes = MakePlan(n, LayoutOf(town, salt), false, &sites);
            bool clash = false;
            for (const std::vector<int>& other : taken)
                clash = clash || other == sites;
            if (!clash) {
                taken.push_back(sites);
                break;
            }
        }
        std::snprintf(name, sizeof name, "stadtplatz%.2u.tow", n);
        if (!write(name, bytes)) return false;
    }
    for (unsigned n = 251; n <= 254; ++n) {
        std::snprintf(name, sizeof name, "stadtplatz%u.tow", n);
        if (!write(name, MakePlan(0, Layout{}, true))) return false;
    }
    return true;
}
