/*
 * Holds the grid of a town square together with the sites placed on it, and answers where things
 * may be built. Load or LoadTownSquare fills the grid, MarkInsideWall then floods it from the
 * market square, and the queries and mask builders read the resulting bits in the cells. Cells lie
 * column by column (x * height + y), while the masks handed out lie row by row (x + y * width), so
 * an index into one must not be used on the other. Loading, resetting and flooding set `changed`,
 * and building a mask clears it.
 */
#include "world/PlotMap.h"
#include "world/PlotYards.h"

#include "2DLib/ArchiveFile.h"
#include "commands/ByteStream.h"
#include "world/PlotGeometry.h"

#include <cstdio>

namespace {
// Largest grid a save may hold; town squares are far smaller.
constexpr uint32_t kMaxPlotCells = 1u << 20;
// The record's fixed part and at least eight cells.
constexpr int32_t kMinTownSquareFile = 108;

// Writes x, then y, one byte each and without a count, so GetSites must be called with the same n
// in the same place. Single sites pass their address with n = 1.
void PutSites(ByteWriter& out, const PlotSite* sites, int n) {
    for (int i = 0; i < n; ++i) {
        out.Put(sites[i].x);
        out.Put(sites[i].y);
    }
}

void GetSites(ByteReader& in, PlotSite* sites, int n) {
    for (int i = 0; i < n; ++i) {
        in.Get(sites[i].x);
        in.Get(sites[i].y);
    }
}
} // namespace

CPlotMap::CPlotMap() = default;

// Drops the grid but leaves width and height as they were, so readers of cells must also check the
// index against cells.size().
void CPlotMap::Reset() {
    changed = 1;
    for (PlotSite& s : wallStageStart)
        s = PlotSite{};
    for (PlotSite& s : siteMarkers)
        s = PlotSite{};
    for (PlotSite& s : stallSites)
        s = PlotSite{};
    for (PlotSite& s : decorSites)
        s = PlotSite{};
    marketSquare = kontorSite = otherKontorSite = bathSearchStart = shipyardSite = repairDockSite =
        PlotSite{};
    FreeGrid();
}

// Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
void CPlotMap::FreeGrid() {
    std::vector<uint8_t>().swap(cells);
}

// The field order is the one Load expects for version 125 and later; a change here needs a new
// version branch there.
void CPlotMap::Save(ByteWriter& out) const {
    out.Put(static_cast<uint32_t>(width));
    out.Put(static_cast<uint32_t>(height));
    PutSites(out, wallStageStart, 4);
    PutSites(out, siteMarkers, 4);
    PutSites(out, stallSites, 8);
    PutSites(out, decorSites, 16);
    out.PutBytes(decorVariant, 16);
    PutSites(out, &marketSquare, 1);
    PutSites(out, &kontorSite, 1);
    PutSites(out, &otherKontorSite, 1);
    PutSites(out, &bathSearchStart, 1);
    PutSites(out, &shipyardSite, 1);
    PutSites(out, &repairDockSite, 1);
    // The grid must match the stated size; a map without grid writes no cells.
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    // After FreeGrid the stated size can differ from the empty grid. Filler of n bytes then keeps
    // the block as long as the header promises, since Load refuses a block with fewer than n bytes
    // left.
    if (n == cells.size())
        out.PutBytes(cells.data(), cells.size());
    else
        out.PutZeros(n);
}

// Reads into a temporary and moves it over this map only at the end, so a false return leaves the
// map as it was.
bool CPlotMap::Load(ByteReader& in, uint32_t version) {
    CPlotMap tmp;
    tmp.changed = 1;
    const uint32_t w = in.Read<uint32_t>();
    const uint32_t h = in.Read<uint32_t>();
    GetSites(in, tmp.wallStageStart, 4);
    GetSites(in, tmp.siteMarkers, 4);
    GetSites(in, tmp.stallSites, 8);
    // The older block is 12 bytes long: one pair of 2 bytes is used and the other 10 are skipped,
    // which keeps the reader aligned for the fields that follow.
    if (version < 105) {
        // The older site block: its first pair is the shipyard, which also served the repair dock.
        GetSites(in, &tmp.shipyardSite, 1);
        tmp.repairDockSite = tmp.shipyardSite;
        in.Skip(10);
    }
    // Version 125 and later hold 16 decor sites with 16 variants, version 124 holds 8 of both, and
    // earlier ones hold 8 sites without variants. What is not read keeps the value of a new map.
    if (version >= 125) {
        GetSites(in, tmp.decorSites, 16);
        in.GetBytes(tmp.decorVariant, 16);
    } else {
        GetSites(in, tmp.decorSites, 8);
        if (version == 124) in.GetBytes(tmp.decorVariant, 8);
    }
    GetSites(in, &tmp.marketSquare, 1);
    GetSites(in, &tmp.kontorSite, 1);
    GetSites(in, &tmp.otherKontorSite, 1);
    GetSites(in, &tmp.bathSearchStart, 1);
    if (version > 104) {
        GetSites(in, &tmp.shipyardSite, 1);
        GetSites(in, &tmp.repairDockSite, 1);
    }
    if (!in.Ok()) return false;
    // A stored size is bounded before anything is allocated for it.
    if (w > 0xFFFF || h > 0xFFFF) return false;
    const uint64_t n = static_cast<uint64_t>(w) * h;
    // The cell count is limited both by the cap of 1,048,576 and by the bytes really left. A size
    // of 2000 x 600 gives 1,200,000 and is refused before the resize.
    if (n > kMaxPlotCells || n > in.Remaining()) return false;
    tmp.width = static_cast<int32_t>(w);
    tmp.height = static_cast<int32_t>(h);
    if (n > 0) {
        tmp.cells.resize(static_cast<size_t>(n));
        in.GetBytes(tmp.cells.data(), tmp.cells.size());
    }
    if (!in.Ok()) return false;
    *this = std::move(tmp);
    return true;
}

// Only the upper bounds need a test because the coordinates are unsigned bytes. A site that Resize
// set to 255 counts as outside in any grid of at most 255 columns.
bool CPlotMap::IsWallStageStartInside(uint32_t stage) const {
    if (stage > 3) return false;
    return wallStageStart[stage].x < width && wallStageStart[stage].y < height;
}

// Roads are the cell values 128 to 131, and 128 and 129 among them are also paved: 130 raises only
// `roads`, 128 raises both.
void CPlotMap::CountRoads(uint16_t& roads, uint16_t& paved) const {
    uint32_t r = 0, p = 0;
    for (uint8_t c : cells) {
        if (!(c & 0x80)) continue;
        if (c < 132) ++r;
        if (c == 128 || c == 129) ++p;
    }
    roads = static_cast<uint16_t>(r);
    paved = static_cast<uint16_t>(p);
}

// Coordinates are unsigned, so a negative value converted by the caller becomes huge and fails the
// bounds test.
bool CPlotMap::IsInsideWall(uint32_t x, uint32_t y) const {
    if (x >= static_cast<uint32_t>(width) || y >= static_cast<uint32_t>(height)) return false;
    const size_t i = static_cast<size_t>(x) * static_cast<size_t>(height) + y;
    return i < cells.size() && (cells[i] & 0x80) != 0;
}

// Leaves the map without a grid and with zero width and height; the new size serves only as the
// bound for the sites. A site beyond it gets 255 in both coordinates, so Resize(0, 0) does this to
// all sites in the four arrays.
void CPlotMap::Resize(int32_t newWidth, int32_t newHeight) {
    FreeGrid();
    width = height = 0;
    auto clip = [&](uint8_t& x, uint8_t& y) {
        if (x >= newWidth || y >= newHeight) x = y = 255;
    };
    for (PlotSite& s : wallStageStart)
        clip(s.x, s.y);
    for (PlotSite& s : siteMarkers)
        clip(s.x, s.y);
    for (PlotSite& s : stallSites)
        clip(s.x, s.y);
    for (PlotSite& s : decorSites)
        clip(s.x, s.y);
    for (int i = 0; i < 12; i += 2)
        clip(decorVariant[i], decorVariant[i + 1]);
}

// The number is padded to two digits, so 7 opens stadtplatz07.tow. Square 00 is used only when
// that file does not open; one that opens but fails to load ends in the empty map below.
void CPlotMap::LoadTownSquare(uint32_t n) {
    char name[48];
    std::snprintf(name, sizeof name, "iso/towns/stadtplatz%.2u.tow", static_cast<unsigned>(n));
    CArchiveFile file;
    if (!file.Open(name, 0)) file.Open("iso/towns/stadtplatz00.tow", 0);
    const int32_t length = file.GetLength();
    // The fixed part takes 100 bytes: 8 for the size, 32 for the first three site lists, 32 for
    // the decor sites, 16 for the variants and 12 for the six single sites. The upper limit is
    // therefore the largest grid plus 100.
    if (length >= kMinTownSquareFile && static_cast<uint32_t>(length) <= kMaxPlotCells + 100) {
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        if (file.Read(bytes.data(), length) == length) {
            ByteReader in(bytes.data(), bytes.size());
            // Any version from 125 up selects the newest layout, so these files must follow what
            // Save writes.
            if (Load(in, 133)) return;
        }
    }
    Resize(0, 0);
}

// Both bits of 0x30 must be set; a cell with only 0x20 is not free in this sense.
bool CPlotMap::IsFieldFree(uint32_t x, uint32_t y) const {
    if (x >= static_cast<uint32_t>(width) || y >= static_cast<uint32_t>(height)) return false;
    const size_t i = static_cast<size_t>(x) * static_cast<size_t>(height) + y;
    return i < cells.size() && (cells[i] & 0x30) == 0x30;
}

// Share of free cells among the inside cells that are free or carry a built code or a code from 18
// to 30; other codes count on neither side. With 30 free and 10 built cells the result is 3000 /
// 40 = 75. Without any such ground it is 100, which also avoids dividing by zero.
uint32_t CPlotMap::GetFreePercent() const {
    uint32_t free = 0, ground = 0;
    for (uint8_t c : cells) {
        if (!(c & kPlotInside)) continue;
        if (c & kPlotFree) {
            ++free;
            ++ground;
        } else {
            const uint8_t code = c & 0x1F;
            if (code == kPlotCodeBuilt || (code >= 18 && code <= 30)) ++ground;
        }
    }
    return ground ? free * 100 / ground : 100;
}

// Recomputes the inside bit of the whole grid. If the market square lies outside the grid, it
// returns before clearing, so the previous marks survive.
void CPlotMap::MarkInsideWall() {
    if (!IsInGrid(marketSquare.x, marketSquare.y)) return;
    for (uint8_t& c : cells)
        c &= static_cast<uint8_t>(~kPlotInside);
    // Breadth-first from the market square; walls, wall paths and gate sites stop the flood.
    std::vector<int32_t> queue;
    // The reserve is only a starting size. The loop below walks by index because push_back may
    // move the queue's storage.
    queue.reserve(static_cast<size_t>(4 * (width + height)));
    const int32_t start = CellIndex(marketSquare.x, marketSquare.y);
    cells[static_cast<size_t>(start)] |= kPlotInside;
    queue.push_back(start);
    for (size_t head = 0; head < queue.size(); ++head) {
        // Undoes the column-wise index: with height 100, index 307 is x = 3, y = 7.
        const PlotCell c{queue[head] / height, queue[head] % height};
        // On the staggered grid the neighbours are diagonal: from (5, 4) they are (5, 3), (4, 3),
        // (5, 5) and (4, 5). They may fall outside, hence the test before indexing.
        const PlotCell next[4] = {PlotUpRight(c), PlotUpLeft(c), PlotDownRight(c), PlotDownLeft(c)};
        for (const PlotCell& n : next) {
            if (!IsInGrid(n.x, n.y)) continue;
            const int32_t i = CellIndex(n.x, n.y);
            uint8_t& cell = cells[static_cast<size_t>(i)];
            // The inside bit doubles as the visited mark, so a cell enters the queue at most once
            // and the flood ends.
            if (cell & kPlotInside) continue;
            // The code is compared only when the free bit is clear, so a free cell never stops the
            // flood, whatever its low bits hold.
            if (!(cell & kPlotFree)) {
                const uint8_t code = cell & 0x3F;
                if ((code >= 5 && code <= 10) || code == 12 || code == 13) continue;
            }
            cell |= kPlotInside;
            queue.push_back(i);
        }
    }
    changed = 1;
}

void CPlotMap::ClearMarks() {
    for (uint8_t& c : cells)
        c &= static_cast<uint8_t>(~kPlotMark);
}

namespace {
// The cell test of a build-cursor mask; false for types that have no mask.
bool MaskTest(uint32_t type, uint32_t insideOnly, uint32_t& mask, uint32_t& value) {
    switch (type) {
    case 45:
    case 52:
    case 53:
        // No test of their own: the type number serves as the mask.
        mask = type;
        value = insideOnly;
        return true;
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
        mask = value = insideOnly ? 0xB0u : 0x30u;
        return true;
    default:
        break;
    }
    // Comes after the switch on purpose: types 52 and 53 have been answered there and would
    // otherwise fall under the limit of 49.
    if (type == 0 || type == 2 || (type >= 21 && type <= 30) || type == 40 || type >= 49) return false;
    return GetPlotSearchTest(type, 0, insideOnly, mask, value);
}
} // namespace

// Types 1 and 46 have one fixed site, so only its footprint is marked, without looking at the
// cells. For other types each cell that passes the test is an anchor, and overlapping footprints
// merge. A type without a test yields an empty vector and leaves `changed` alone.
std::vector<uint8_t> CPlotMap::BuildPlacementMask(uint32_t type, uint32_t insideOnly) {
    if (type == 1 || type == 46) {
        changed = 0;
        std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        const PlotSite& site = type == 1 ? repairDockSite : shipyardSite;
        MarkFootprintInMask(out, site.x, site.y, GetTypeFootprintClass(type, YardOrientation(*this)));
        return out;
    }
    uint32_t mask = 0, value = 0;
    if (!MaskTest(type, insideOnly, mask, value)) return {};
    changed = 0;
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const uint32_t footprintClass = GetTypeFootprintClass(type, 0);
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y)
            if (IsInGrid(x, y) && (cells[static_cast<size_t>(CellIndex(x, y))] & mask) == value)
                MarkFootprintInMask(out, x, y, footprintClass);
    return out;
}

// Bit 0 allows footprint class 0 and bit 1 class 1, both only together with 0x80 and 0x20. A cell
// of 0xA3 marks both footprints.
std::vector<uint8_t> CPlotMap::BuildHousePlotMask() {
    changed = 0;
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y) {
            if (!IsInGrid(x, y)) continue;
            const uint8_t c = cells[static_cast<size_t>(CellIndex(x, y))];
            if ((c & 0xA1) == 0xA1) MarkFootprintInMask(out, x, y, 0);
            if ((c & 0xA2) == 0xA2) MarkFootprintInMask(out, x, y, 1);
        }
    return out;
}

std::vector<uint8_t> CPlotMap::BuildKontorSiteMask() {
    changed = 0;
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    MarkFootprintInMask(out, kontorSite.x, kontorSite.y, 3);
    return out;
}

// The anchor is the lowest cell: columns step up-right and rows up-left. A 2 x 2 footprint at (5,
// 4) covers (5, 4), (5, 3), (4, 3) and (5, 2). Cells beyond the edge are dropped singly and the
// rest is still marked.
void CPlotMap::MarkFootprintInMask(std::vector<uint8_t>& mask, int32_t x, int32_t y,
                                   uint32_t footprintClass) const {
    const PlotFootprint f = GetPlotFootprint(footprintClass);
    for (int32_t r = 0; r < f.rows; ++r)
        for (int32_t c = 0; c < f.cols; ++c) {
            const PlotCell p = PlotStep(x, y, c, r);
            if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) continue;
            // Row by row, unlike `cells`: in a grid 10 wide and 8 high, (5, 2) is entry 25 here
            // but 42 there.
            const size_t i = static_cast<size_t>(p.x) + static_cast<size_t>(p.y) * static_cast<size_t>(width);
            if (i < mask.size()) mask[i] = 1;
        }
}

// For types 21 to 30 the result is a bit set, 1 for footprint class 0 and 2 for class 1, so 0xA3
// gives 3. Other types give 0 or 1.
uint32_t CPlotMap::CanPlace(uint32_t type, uint32_t x, uint32_t y, uint32_t insideOnly) const {
    if (!IsInGrid(static_cast<int32_t>(x), static_cast<int32_t>(y))) return 0;
    const uint8_t c = cells[static_cast<size_t>(x) * static_cast<size_t>(height) + y];
    if (type >= 21 && type <= 30) return ((c & 0xA1) == 0xA1 ? 1u : 0u) | ((c & 0xA2) == 0xA2 ? 2u : 0u);
    const uint32_t k = GetTypeFootprintClass(type, 0);
    if (k > 5) return 0;
    // The class number selects the bit that must be set beside the flags: class 3 with insideOnly
    // needs 0x08 | 0xA0 = 0xA8.
    const uint32_t mask = (1u << k) | (insideOnly ? 0xA0u : 0x20u);
    return (c & mask) == mask ? 1u : 0u;
}
