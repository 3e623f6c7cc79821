// Placing buildings on the town square and giving ground back: footprints, cell tests, the plot
// search, occupation with the upkeep of the fit bits, release, and the site searches.
#include "world/PlotMap.h"
#include "world/PlotYards.h"

#include "world/ViewNotify.h"
#include "world/PlotGeometry.h"

#include <algorithm>

namespace {
// Rows step up-left and columns step up-right from the anchor. The index is the class number, and
// classes 0 to 4 must keep their places because fit bit k of a cell stands for entry k.
constexpr PlotFootprint kFootprints[16] = {{2, 3}, {3, 2}, {3, 4}, {4, 3}, {4, 5}, {1, 1}, {2, 2}, {4, 6},
                                           {2, 6}, {6, 2}, {6, 4}, {5, 5}, {3, 3}, {1, 1}, {1, 1}, {1, 1}};

// Footprint class of building types 0..56.
constexpr uint8_t kTypeClass[57] = {3, 7, 0, 0, 4, 0, 4, 4, 4, 4, 4, 4, 4,  4,  4, 4, 4, 4, 4,
                                    4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 10, 3, 2, 3, 0, 0,
                                    3, 0, 5, 3, 2, 2, 3, 6, 7, 6, 6, 6, 6,  6,  6, 8, 9, 8, 9};

// Anchors whose fit bit k may have become true next to a new class-c footprint: a steps down-right
// and b steps down-left of the new anchor, for every a of one list with every b of the other.
struct FitGroup {
    // Class of the footprint just placed; SetFitBitsAround skips groups of another class.
    uint8_t c;
    // Fit bit to try, which is also the class handed to FitsFootprint.
    uint8_t k;
    int8_t a[4];
    // Number of used entries in a. Zero is a real offset here, so the zero-filled tail cannot mark
    // the end.
    uint8_t na;
    int8_t b[4];
    uint8_t nb;
};

// The table only nominates anchors; FitsFootprint has the last word. In the first group a class-0
// building has 2 rows, so a = -2 and 2 put another class-0 plot flush against it, while -4 and 4
// leave two steps between them. Each is tried with b = -1, 0 and 1, which makes twelve anchors.
constexpr FitGroup kFitGroups[] = {
    {0, 0, {-4, -2, 2, 4}, 4, {-1, 0, 1}, 3},
    {0, 0, {-1, 0, 1}, 3, {-5, -3, 3, 5}, 4},
    {0, 1, {-4, -2, 3, 5}, 4, {-1, 0}, 2},
    {0, 1, {0, 1}, 2, {-5, -3, 2, 4}, 4},
    {0, 3, {-4, -2, 4, 6}, 4, {-1, 0, 1}, 3},
    {0, 3, {0, 2}, 2, {-5, -3, 3, 5}, 4},
    {0, 4, {-4, -2, 4, 6}, 4, {0, 2}, 2},
    {0, 4, {0, 2}, 2, {-5, -3, 5, 7}, 4},
    {1, 0, {-4, -2, 3, 5}, 4, {-1, 0}, 2},
    {1, 0, {-1, 0}, 2, {-4, -2, 3, 5}, 4},
    {1, 1, {-5, -3, 3, 5}, 4, {-1, 0, 1}, 3},
    {1, 1, {-1, 0, 1}, 3, {-4, -2, 2, 4}, 4},
    {1, 3, {-5, -3, 4, 6}, 4, {0, 1}, 2},
    {1, 3, {0, 1}, 2, {-4, -2, 3, 5}, 4},
    {1, 4, {-5, -3, 4, 6}, 4, {0, 1, 2, 3}, 4},
    {1, 4, {0, 1}, 2, {-4, -2, 5, 7}, 4},
    {2, 0, {-5, -3, 2, 4}, 4, {-1, 0}, 2},
    {2, 0, {-1, 0}, 2, {-4, 3, 5, 6}, 4},
    {2, 1, {-5, -3, 3, 5}, 4, {-2, 0}, 2},
    {2, 1, {0}, 1, {-6, -4, 2, 4}, 4},
    {2, 2, {-5, -3, 3, 5}, 4, {-2, 2}, 2},
    {2, 2, {-1, 0, 1}, 3, {-6, 6}, 2},
    {3, 0, {-6, -4, 2, 4}, 4, {0}, 1},
    {3, 0, {-2, 0}, 2, {-5, -3, 3, 5}, 4},
    {3, 1, {-6, -4, 3, 5}, 4, {-1, 0}, 2},
    {3, 1, {-1, 0}, 2, {-5, -3, 5, 7}, 4},
    {3, 3, {-6, 6}, 2, {-1, 0, 1}, 3},
    {3, 3, {-2, 2}, 2, {-5, -3, 3, 5}, 4},
    {3, 4, {-6, -4, 4, 6}, 4, {0, 1, 2}, 3},
    {3, 4, {-2, 0, 2}, 3, {-5, -3, 5, 7}, 4},
    {4, 0, {-6, -4, 2, 4}, 4, {-2, -1, 0}, 3},
    {4, 0, {-2, -1, 0}, 3, {-7, -5, 3, 5}, 4},
    {4, 1, {-6, -4, 3, 5}, 4, {-3, -2, -1, 0}, 4},
    {4, 1, {-1, 0}, 2, {-7, -5, 2, 4}, 4},
    {4, 3, {-6, -4, 4, 6}, 4, {-2, -1, 0}, 3},
    {4, 3, {-2, 0, 2}, 3, {-7, -5, 3, 5}, 4},
    {4, 4, {-6, -4, 4, 6}, 4, {-2, 0, 2}, 3},
    {4, 4, {-2, 0, 2}, 3, {-7, -5, 5, 7}, 4},
};

// Keeps the inside and mark bits and drops the ground code, so the cell starts without fit bits:
// 139 (inside, code 11) becomes 160. Fit bits have to be worked out afterwards, as RefitAround
// does.
uint8_t FreeGround(uint8_t cell) {
    return static_cast<uint8_t>((cell & (kPlotInside | kPlotMark)) | kPlotFree);
}
} // namespace

// An unknown class gives no rows, so loops over its footprint do nothing. FitsFootprint checks for
// that case itself, since an empty loop would otherwise report a fit.
PlotFootprint GetPlotFootprint(uint32_t footprintClass) {
    return footprintClass < 16 ? kFootprints[footprintClass] : PlotFootprint{0, 0};
}

// Orientation matters for two groups only: houses 21 to 30 swap 2 x 3 for 3 x 2, and types 1 and
// 46 swap 4 x 6 for 6 x 4. The result 255 lies beyond the footprint table, so GetPlotFootprint
// turns it into an empty footprint.
uint32_t GetTypeFootprintClass(uint32_t type, uint8_t orientation) {
    if (type > 56) return 255;
    if (type >= 21 && type <= 30 && orientation == kHouseTurned) return 1;
    if ((type == 1 || type == 46) && orientation == kYardTurned) return 10;
    return kTypeClass[type];
}

// The test is (cell & mask) == value on the anchor alone; a fit bit stands for the rest of the
// footprint. When the result is false, mask and value are left untouched.
bool GetPlotSearchTest(uint32_t type, uint8_t orientation, uint32_t insideOnly, uint32_t& mask,
                       uint32_t& value) {
    // The mask includes bit 5 and the codes used here are below 32, so free ground never matches,
    // whatever its fit bits. The inside and mark bits are ignored.
    auto code = [&](uint32_t c) {
        mask = 0x3F;
        value = c;
        return true;
    };
    switch (type) {
    case 3:
        return code(29);
    case 5:
        return code(14);
    case 31:
        return code(25);
    case 32:
        return code(27);
    case 33:
        return code(20);
    case 34:
        return code(26);
    case 35:
        return code(22);
    case 36:
        return code(23);
    case 37:
        return code(21);
    case 39:
        return code(24);
    case 47:
        return code(15);
    case 48:
        return code(28);
    case 40:
        mask = value = 0xA0;
        return true;
    case 55:
        // The full byte is compared, here and for type 56, so the cell must lie outside the wall
        // and carry no search mark.
        mask = 0xFF;
        value = 7;
        return true;
    case 56:
        mask = 0xFF;
        value = 8;
        return true;
    case 38:
    case 41:
    case 42:
    case 43:
    case 44:
        // These types need the inside bit even when insideOnly is 0. Types 42 and 43 have class 2,
        // giving 0xA4; types 38, 41 and 44 have class 3, giving 0xA8.
        mask = value = 0xA0u | (1u << kTypeClass[type]);
        return true;
    default:
        break;
    }
    if (type == 4 || (type >= 6 && type <= 20)) {
        // Bit 4 is the fit bit of class 4, the class of these types; insideOnly adds bit 7.
        mask = value = insideOnly ? 0xB0u : 0x30u;
        return true;
    }
    if (type >= 21 && type <= 30) {
        mask = value = orientation == kHouseTurned ? 0xA2u : 0xA1u;
        return true;
    }
    return false;
}

// Visits the start cell, then ring after ring outward, so the first cell accepted lies in the
// nearest ring that has one. Odd rows sit half a cell to the right, which is why ring d spans d
// columns but 2d rows and its sides touch every second row. The start may lie off the grid; cells
// outside it are skipped.
template <class Visit> bool CPlotMap::WalkRings(int32_t x, int32_t y, Visit&& visit) const {
    if (!HasGrid()) return false;
    if (IsInGrid(x, y) && visit(x, y, 0)) return true;
    for (int32_t d = 1;; ++d) {
        // Left column of the ring, with one more step left for an odd d from an even row. From (5,
        // 10) ring 1 visits (4, 9), (5, 9), (5, 11), (4, 11); from (5, 11) it visits (5, 10), (6,
        // 10), (6, 12), (5, 12).
        const int32_t x0 = x - d / 2 - ((d & 1) && !(y & 1) ? 1 : 0);
        // Once every side of the ring lies beyond the grid, so do all further rings.
        if (y - d < 0 && y + d >= height && x0 < 0 && x0 + d >= width) return false;
        // The four loops go clockwise from the upper left corner. Each leaves its end corner to
        // the next one, so no corner is visited twice.
        for (int32_t i = 0; i < d; ++i)
            if (IsInGrid(x0 + i, y - d) && visit(x0 + i, y - d, d)) return true;
        for (int32_t i = 0; i < d; ++i)
            if (IsInGrid(x0 + d, y - d + 2 * i) && visit(x0 + d, y - d + 2 * i, d)) return true;
        for (int32_t i = 0; i < d; ++i)
            if (IsInGrid(x0 + d - i, y + d) && visit(x0 + d - i, y + d, d)) return true;
        for (int32_t i = 0; i < d; ++i)
            if (IsInGrid(x0, y + d - 2 * i) && visit(x0, y + d - 2 * i, d)) return true;
    }
}

// x and y carry the start in and the result out, and keep their values when nothing is found. A
// coordinate beyond the map is replaced by that of the market square, separately for x and y.
bool CPlotMap::FindPlot(uint32_t& x, uint32_t& y, uint32_t type, uint8_t orientation,
                        uint32_t insideOnly) const {
    if (type > 56) return false;
    int32_t sx = x < static_cast<uint32_t>(width) ? static_cast<int32_t>(x) : marketSquare.x;
    int32_t sy = y < static_cast<uint32_t>(height) ? static_cast<int32_t>(y) : marketSquare.y;
    const PlotSite* fixed = type == 1    ? &repairDockSite
                            : type == 45 ? &marketSquare
                            : type == 46 ? &shipyardSite
                                         : nullptr;
    // Types with a stored site are answered without a search and without a look at what the cell
    // holds.
    if (fixed) {
        // An absent site is no plot.
        if (!IsInGrid(fixed->x, fixed->y)) return false;
        x = fixed->x;
        y = fixed->y;
        return true;
    }
    uint32_t mask = 0, value = 0;
    if (!GetPlotSearchTest(type, orientation, insideOnly, mask, value)) return false;
    int32_t fx = 0, fy = 0;
    const bool found = WalkRings(sx, sy, [&](int32_t cx, int32_t cy, int32_t) {
        if ((cells[static_cast<size_t>(CellIndex(cx, cy))] & mask) != value) return false;
        fx = cx;
        fy = cy;
        return true;
    });
    if (!found) return false;
    x = static_cast<uint32_t>(fx);
    y = static_cast<uint32_t>(fy);
    return true;
}

// Judges the anchor cell only, so it depends on fit bits that are up to date. Coordinates too
// large for int32_t turn negative and fail the grid check.
bool CPlotMap::CanPlaceType(uint32_t x, uint32_t y, uint32_t type, uint8_t orientation) const {
    if (!IsInGrid(static_cast<int32_t>(x), static_cast<int32_t>(y))) return false;
    const uint8_t c = cells[static_cast<size_t>(CellIndex(static_cast<int32_t>(x), static_cast<int32_t>(y)))];
    switch (type) {
    case 1:
        return x == repairDockSite.x && y == repairDockSite.y;
    case 46:
        return x == shipyardSite.x && y == shipyardSite.y;
    case 40:
        // 132 is the inside bit plus code 4, without a search mark.
        return c == 132;
    case 45:
        // The mask leaves out the mark bit; 0x93 is the inside bit plus code 19.
        return (c & 0xBF) == 0x93;
    case 47:
        // Needs free ground that carries the search mark, so the marks must have been set
        // beforehand, as MarkOutsideFrom does, and not yet cleared.
        return (c & 0x60) == 0x60;
    case 55:
    case 56:
        return false;
    default:
        break;
    }
    // The wall plays no part here: 0x30 outside and 0xB0 inside both pass.
    if (type == 4 || (type >= 6 && type <= 20)) return (c & 0x30) == 0x30;
    uint32_t mask = 0, value = 0;
    if (!GetPlotSearchTest(type, orientation, 0, mask, value)) return false;
    return (c & mask) == value;
}

// Reads the free bit of the cells themselves and not the fit bits, so the fit bits can be derived
// from it. The inside bit is not considered.
bool CPlotMap::FitsFootprint(int32_t x, int32_t y, uint32_t footprintClass) const {
    const PlotFootprint f = GetPlotFootprint(footprintClass);
    if (f.rows == 0) return false;
    for (int32_t r = 0; r < f.rows; ++r)
        for (int32_t c = 0; c < f.cols; ++c) {
            const PlotCell p = PlotStep(x, y, c, r);
            if (!IsInGrid(p.x, p.y) || !(cells[static_cast<size_t>(CellIndex(p.x, p.y))] & kPlotFree))
                return false;
        }
    return true;
}

bool CPlotMap::SetCode(int32_t x, int32_t y, uint8_t code) {
    if (!IsInGrid(x, y)) return false;
    uint8_t& c = cells[static_cast<size_t>(CellIndex(x, y))];
    // Only the inside bit survives; mark, free bit and fit bits go. 0xBF with code 11 becomes
    // 0x8B.
    c = static_cast<uint8_t>((c & kPlotInside) | code);
    return true;
}

void CPlotMap::SetFootprintBuilt(int32_t x, int32_t y, uint32_t footprintClass) {
    const PlotFootprint f = GetPlotFootprint(footprintClass);
    for (int32_t r = 0; r < f.rows; ++r)
        for (int32_t c = 0; c < f.cols; ++c) {
            const PlotCell p = PlotStep(x, y, c, r);
            SetCode(p.x, p.y, kPlotCodeBuilt);
        }
}

// An anchor that does not qualify makes this return silently with `changed` untouched. Otherwise
// the order matters: the footprint is closed, a second field may be reserved, roads are laid, and
// only then are fit bits raised on the ground that remains.
void CPlotMap::OccupyPlot(uint32_t ux, uint32_t uy, bool show, uint32_t type, uint8_t orientation) {
    const int32_t x = static_cast<int32_t>(ux), y = static_cast<int32_t>(uy);
    if (!IsInGrid(x, y) || type > 56) return;
    uint8_t& anchor = cells[static_cast<size_t>(CellIndex(x, y))];
    if (type == 45) {
        // Only the anchor is rewritten, to the inside bit plus code 11. It no longer reads as 19,
        // so a repeated call does nothing.
        if ((anchor & 0x3F) == 19) anchor = 139;
        return;
    }
    uint32_t footprintClass = GetTypeFootprintClass(type, orientation);
    uint32_t value;
    if (type == 5)
        value = 14;
    else if (type == 3)
        value = 29;
    else if (type <= 20)
        value = (1u << footprintClass) | 0x20u;
    else if (type <= 30)
        value = footprintClass == 1 ? 0xA2u : 0xA1u;
    else
        value = (1u << footprintClass) | 0xA0u;
    // All bits of value must be set; further bits are ignored. For an unturned house value is
    // 0xA1, so an anchor of 0xBF passes while 0x21 fails for want of the inside bit.
    if ((anchor & value) != value) return;

    SetFootprintBuilt(x, y, footprintClass);
    ClearFitBits(x, y, footprintClass);
    changed = 1;
    // The fisherman's house stands by the water and needs no roads.
    if (type == 5) return;
    // The field is taken before the road calls, so its cells already read as built when those run.
    const int32_t field = footprintClass == 4 ? ClaimAdjacentField(x, y) : -1;
    LayRoadsAlongFootprint(x, y, footprintClass, show);
    ConnectFootprintToRoad(x, y, footprintClass, show);
    // FitsFootprint judges the cells as they stand, so this waits for the roads.
    // RefreshLargeFitBits comes after it because it combines the class 0 and 1 bits set here.
    SetFitBitsAround(x, y, footprintClass);
    RefreshLargeFitBits(x);
    // The claimed field stays a plot for a second building of its kind.
    if (field >= 0) {
        // Only the anchor is reopened: 0x8B becomes 0xB0 and 0x0B becomes 0x30. The field's other
        // cells keep code 11, which the placement tests accept because they look at the anchor
        // alone.
        uint8_t& f = cells[static_cast<size_t>(field)];
        f = static_cast<uint8_t>((f & 0xB0) | 0x30);
    }
}

// Takes fit bit i from the anchors whose class-i footprint would share a cell with this one. For
// class 0 (2 x 3) against class 4 (4 x 5), a runs from -3 to 1 and b from -4 to 2, which makes 35
// anchors.
void CPlotMap::ClearFitBits(int32_t x, int32_t y, uint32_t footprintClass) {
    const PlotFootprint f = GetPlotFootprint(footprintClass);
    if (f.rows == 0) return;
    for (uint32_t i = 0; i <= 4; ++i) {
        const PlotFootprint g = kFootprints[i];
        const uint8_t bit = static_cast<uint8_t>(1u << i);
        for (int32_t a = -(g.rows - 1); a <= f.rows - 1; ++a)
            for (int32_t b = -(g.cols - 1); b <= f.cols - 1; ++b) {
                const PlotCell p = PlotStep(x, y, b, a);
                if (!IsInGrid(p.x, p.y)) continue;
                uint8_t& c = cells[static_cast<size_t>(CellIndex(p.x, p.y))];
                // On a cell that is not free the low bits belong to the ground code and must stay.
                if (c & kPlotFree) c = static_cast<uint8_t>(c & ~bit);
            }
    }
}

// Only adds bits; taking them away is left to ClearFitBits. Classes above 4 have no groups in the
// table, so nothing happens for them.
void CPlotMap::SetFitBitsAround(int32_t x, int32_t y, uint32_t footprintClass) {
    if (!IsInGrid(x, y)) return;
    const bool anchorInside = (cells[static_cast<size_t>(CellIndex(x, y))] & kPlotInside) != 0;
    for (const FitGroup& g : kFitGroups) {
        if (g.c != footprintClass) continue;
        for (uint8_t i = 0; i < g.na; ++i)
            for (uint8_t j = 0; j < g.nb; ++j) {
                // a steps down-right, b steps down-left.
                const PlotCell p = PlotStep(x, y, -g.b[j], -g.a[i]);
                if (!IsInGrid(p.x, p.y)) continue;
                uint8_t& c = cells[static_cast<size_t>(CellIndex(p.x, p.y))];
                // A building inside the wall raises no fit bits on anchors outside it; one outside
                // may raise them on either side.
                if (anchorInside && !(c & kPlotInside)) continue;
                // A fit implies that the anchor itself is free, so the bit cannot land in a ground
                // code.
                if (FitsFootprint(p.x, p.y, g.k)) c = static_cast<uint8_t>(c | (1u << g.k));
            }
    }
}

// Builds the larger shapes from pairs of smaller ones. The cell (cx - 1, cy - 2) lies two steps
// up-left, so two 2 x 3 plots join to 4 x 3, class 3, bit 0x08. The cell (cx + 1, cy - 2) lies two
// steps up-right, so two 3 x 2 plots join to 3 x 4, class 2, bit 0x04.
void CPlotMap::RefreshLargeFitBits(int32_t x) {
    // The limits keep cx - 1 and cx + 1 on the map, as starting cy at 2 does for cy - 2.
    const int32_t first = std::max(x - 7, 3);
    const int32_t last = std::min(x + 7, width - 5);
    for (int32_t cx = first; cx <= last; ++cx)
        for (int32_t cy = 2; cy < height; ++cy) {
            if (!IsInGrid(cx, cy)) continue;
            uint8_t& c = cells[static_cast<size_t>(CellIndex(cx, cy))];
            const uint8_t stacked = cells[static_cast<size_t>(CellIndex(cx - 1, cy - 2))];
            const uint8_t beside = cells[static_cast<size_t>(CellIndex(cx + 1, cy - 2))];
            if ((c & 0x21) == 0x21 && (stacked & 0x21) == 0x21) c |= 0x08;
            if ((c & 0x22) == 0x22 && (beside & 0x22) == 0x22) c |= 0x04;
        }
}

// Reserves the neighbouring class-4 field that would complete a 2 x 2 block of such fields. Its
// footprint is marked built, and the caller must reopen the returned anchor if the field is to be
// used.
int32_t CPlotMap::ClaimAdjacentField(int32_t x, int32_t y) {
    const int32_t p = y & 1;
    // Anchors of the eight surrounding fields, clockwise: even entries share a side with the new
    // building, odd ones touch a corner. p corrects for the shifted odd rows: five steps up-right
    // lead from (10, 20) to (12, 15) but from (10, 21) to (13, 16).
    const PlotCell n[8] = {{x + p + 2, y - 5}, {x + p + 4, y - 1}, {x + 2, y + 4}, {x + p - 1, y + 9},
                           {x + p - 3, y + 5}, {x + p - 5, y + 1}, {x - 2, y - 4}, {x + p, y - 9}};
    auto built = [&](int32_t i) {
        const PlotCell& c = n[i & 7];
        return IsInGrid(c.x, c.y) &&
               (cells[static_cast<size_t>(CellIndex(c.x, c.y))] & 0x3F) == kPlotCodeBuilt;
    };
    for (int32_t i = 0; i < 8; i += 2) {
        if (!IsInGrid(n[i].x, n[i].y)) continue;
        if ((cells[static_cast<size_t>(CellIndex(n[i].x, n[i].y))] & 0x30) != 0x30) continue;
        // The other two fields of a block must have built anchors. For i = 0 these are entries 7
        // and 6, or 1 and 2; built() wraps the index.
        if (!((built(i + 7) && built(i + 6)) || (built(i + 1) && built(i + 2)))) continue;
        SetFootprintBuilt(n[i].x, n[i].y, 4);
        ClearFitBits(n[i].x, n[i].y, 4);
        return CellIndex(n[i].x, n[i].y);
    }
    return -1;
}

// Closes a 2 x 2 block without testing the ground or laying roads, so the choice of site rests
// with the caller.
void CPlotMap::MarkBuiltCells(uint32_t x, uint32_t y) {
    SetFootprintBuilt(static_cast<int32_t>(x), static_cast<int32_t>(y), 6);
    ClearFitBits(static_cast<int32_t>(x), static_cast<int32_t>(y), 6);
    changed = 1;
}

void CPlotMap::MarkFootprintBuilt(uint32_t x, uint32_t y, uint32_t footprintClass) {
    SetFootprintBuilt(static_cast<int32_t>(x), static_cast<int32_t>(y), footprintClass);
    // Neighbouring plots must not keep fit bits that reach into the new building.
    ClearFitBits(static_cast<int32_t>(x), static_cast<int32_t>(y), footprintClass);
    changed = 1;
}

// Puts code 5 on a 2 x 2 block and changes no other cell, so the fit bits of neighbouring plots
// stay as they are.
void CPlotMap::MarkWallPieceCells(uint32_t x, uint32_t y) {
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c) {
            const PlotCell p = PlotStep(static_cast<int32_t>(x), static_cast<int32_t>(y), c, r);
            SetCode(p.x, p.y, 5);
        }
    changed = 1;
}

// Covers the same overlap window as ClearFitBits but sets the bits where the plot fits. The
// footprint must already be free ground, or plots reaching across it would fail the test.
void CPlotMap::RefitAround(int32_t x, int32_t y, uint32_t footprintClass) {
    const PlotFootprint f = GetPlotFootprint(footprintClass);
    for (uint32_t k = 0; k <= 4; ++k) {
        const PlotFootprint g = kFootprints[k];
        for (int32_t a = -(g.rows - 1); a <= f.rows - 1; ++a)
            for (int32_t b = -(g.cols - 1); b <= f.cols - 1; ++b) {
                const PlotCell p = PlotStep(x, y, b, a);
                if (IsInGrid(p.x, p.y) && FitsFootprint(p.x, p.y, k))
                    cells[static_cast<size_t>(CellIndex(p.x, p.y))] |= static_cast<uint8_t>(1u << k);
            }
    }
}

// The branches differ in the ground they put back: gates, wall pieces, sites with their own codes,
// and plain footprints that become free ground.
bool CPlotMap::ReleasePlot(uint32_t ux, uint32_t uy, uint32_t type, uint32_t variant) {
    const int32_t x = static_cast<int32_t>(ux), y = static_cast<int32_t>(uy);
    if (!HasGrid() || ux >= static_cast<uint32_t>(width) || uy >= static_cast<uint32_t>(height)) return true;
    auto freeCell = [&](PlotCell p) {
        if (!IsInGrid(p.x, p.y)) return false;
        uint8_t& c = cells[static_cast<size_t>(CellIndex(p.x, p.y))];
        c = FreeGround(c);
        return true;
    };
    auto freeMargin = [&](PlotCell p) {
        // Of the cells beside a gate or wall piece, only those with code 17 are given back; others
        // keep their ground.
        if (IsInGrid(p.x, p.y) && (cells[static_cast<size_t>(CellIndex(p.x, p.y))] & 0x3F) == 17)
            return freeCell(p);
        return false;
    };
    if (type == 52 || type == 55 || type == 53 || type == 56) {
        // A gate: two parallel lines of six cells: ground, square, gate road, gate road, square, ground.
        const bool upRight = type == 52 || type == 55;
        static constexpr uint8_t kLine[6] = {0, 4, 3, 3, 4, 0};
        for (int32_t line = 0; line < 2; ++line) {
            const PlotCell start = upRight ? PlotStep(x, y, 0, line) : PlotStep(x, y, line, 0);
            for (int32_t i = 0; i < 6; ++i) {
                const PlotCell p =
                    upRight ? PlotStep(start.x, start.y, i, 0) : PlotStep(start.x, start.y, 0, i);
                if (!IsInGrid(p.x, p.y)) continue;
                uint8_t& c = cells[static_cast<size_t>(CellIndex(p.x, p.y))];
                // A 0 in kLine stands for free ground, not for ground code 0.
                c = kLine[i] ? static_cast<uint8_t>((c & (kPlotInside | kPlotMark)) | kLine[i])
                             : FreeGround(c);
            }
            freeMargin(upRight ? PlotStep(start.x, start.y, -1, 0) : PlotStep(start.x, start.y, 0, -1));
            freeMargin(upRight ? PlotStep(start.x, start.y, 6, 0) : PlotStep(start.x, start.y, 0, 6));
        }
    } else if (type == 50 || type == 51 || type == 54) {
        // The whole gap is collected first, because RestoreWallCells has to look across all of its
        // cells.
        std::vector<PlotCell> freed;
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t c = 0; c < 2; ++c) {
                const PlotCell p = PlotStep(x, y, c, r);
                if (freeCell(p)) freed.push_back(p);
            }
        for (int32_t r = -1; r <= 2; ++r)
            for (int32_t c = -1; c <= 2; ++c) {
                if (r >= 0 && r <= 1 && c >= 0 && c <= 1) continue;
                const PlotCell p = PlotStep(x, y, c, r);
                if (freeMargin(p)) freed.push_back(p);
            }
        std::vector<int32_t> indices;
        for (const PlotCell& p : freed)
            indices.push_back(CellIndex(p.x, p.y));
        RestoreWallCells(indices);
    } else if (type == 5) {
        // Code 14 is what the plot search asks for with type 5, so the site can be found again.
        SetCode(x, y, 14);
        SetCode(x, y - 1, 30);
        SetCode(x, y - 2, 30);
        if (y & 1) {
            SetCode(x + 1, y - 1, 30);
            SetCode(x + 1, y - 2, 30);
            SetCode(x + 1, y - 3, 30);
        } else {
            SetCode(x, y - 3, 30);
            SetCode(x + 2, y - 2, 30);
            SetCode(x - 1, y - 1, 30);
        }
    } else if (type == 47 || type == 48 || type == 49) {
        // The plot search looks for 15 with type 47 and for 28 with type 48; a released type 49
        // therefore leaves a site for type 48.
        SetCode(x, y, type == 47 ? 15 : 28);
        SetCode(x, y - 1, 30);
        SetCode(x, y - 2, 30);
        SetCode((y & 1) ? x + 1 : x - 1, y - 1, 30);
    } else {
        // The yards stand as the town's water lies, whatever their entry says.
        const uint8_t orientation =
            type == 1 || type == 46 ? YardOrientation(*this) : static_cast<uint8_t>(variant);
        const uint32_t footprintClass = GetTypeFootprintClass(type, orientation);
        const PlotFootprint f = GetPlotFootprint(footprintClass);
        for (int32_t r = 0; r < f.rows; ++r)
            for (int32_t c = 0; c < f.cols; ++c)
                freeCell(PlotStep(x, y, c, r));
        // Runs after the loop has freed the last cell, since one cell still marked built would
        // deny the fit.
        RefitAround(x, y, footprintClass);
    }
    changed = 1;
    return true;
}

// Samples 31 cells on each edge and compares the counts. A tie, including no water at all, gives
// kYardPlain.
uint8_t YardOrientation(const CPlotMap& map) {
    // Water cells along the middle of the two far edges (u = 31 or v = 31 from the grid's
    // centre); the corners are left out, where the sea beyond one edge meets the other.
    constexpr int32_t kEdge = 31, kReach = 15, kWater = 6;
    auto water = [&](int32_t u, int32_t v) {
        // u steps up-right and v up-left, with column counted in half cells; taking off the
        // odd-row shift and halving gives x. With width 40 and height 80, u = 0 and v = 31 give
        // column 9, row 9 and x = 4.
        const int32_t column = map.width + u - v, row = map.height / 2 - u - v;
        const int32_t x = (column - (row & 1)) / 2;
        // Integer division rounds toward zero, so a column of -1 on an even row would otherwise
        // pass as x = 0.
        if (column < 0 || !map.IsInGrid(x, row)) return 0;
        const uint8_t c = map.cells[static_cast<size_t>(map.CellIndex(x, row))];
        return !(c & kPlotFree) && (c & 0x3F) == kWater ? 1 : 0;
    };
    int32_t upLeft = 0, upRight = 0;
    for (int32_t k = -kReach; k <= kReach; ++k) {
        upLeft += water(k, kEdge);
        upRight += water(kEdge, k);
    }
    return upRight > upLeft ? kYardTurned : kYardPlain;
}

// Closes the wall line where a removed piece stood: a freed cell gets code 13 when the first cells
// beyond the gap in both directions of one diagonal have it. In a run of wall, freed, freed, wall
// both freed cells are filled. A gap open at one end stays free ground.
void CPlotMap::RestoreWallCells(const std::vector<int32_t>& freed) {
    if (height <= 0) return;
    auto isFreed = [&](PlotCell p) {
        return IsInGrid(p.x, p.y) &&
               std::find(freed.begin(), freed.end(), CellIndex(p.x, p.y)) != freed.end();
    };
    auto isWall = [&](PlotCell p) {
        return IsInGrid(p.x, p.y) && (cells[static_cast<size_t>(CellIndex(p.x, p.y))] & 0x3F) == 13;
    };
    // Looks past the other freed cells of the gap to the first cell beyond them.
    auto beyond = [&](PlotCell p, int32_t right, int32_t left) {
        do
            p = PlotStep(p.x, p.y, right, left);
        while (isFreed(p));
        return p;
    };
    std::vector<int32_t> closing;
    for (int32_t i : freed) {
        if (i < 0 || static_cast<size_t>(i) >= cells.size()) continue;
        // Undoes CellIndex; the height check above keeps the division valid.
        const PlotCell p{i / height, i % height};
        const bool alongRight = isWall(beyond(p, 1, 0)) && isWall(beyond(p, -1, 0));
        const bool alongLeft = isWall(beyond(p, 0, 1)) && isWall(beyond(p, 0, -1));
        if (alongRight || alongLeft) closing.push_back(i);
    }
    for (int32_t i : closing)
        cells[static_cast<size_t>(i)] =
            static_cast<uint8_t>((cells[static_cast<size_t>(i)] & kPlotInside) | 13);
}

// Paves at most 16 cells per call, nearest rings around the market square first, so repeated calls
// work outward. Returns the number paved, which is 0 once none are left or when the square is
// absent.
uint32_t CPlotMap::PaveRoads(bool show) {
    if (!IsInGrid(marketSquare.x, marketSquare.y)) return 0;
    uint32_t paved = 0;
    WalkRings(marketSquare.x, marketSquare.y, [&](int32_t x, int32_t y, int32_t ring) {
        uint8_t& c = cells[static_cast<size_t>(CellIndex(x, y))];
        // Whole bytes are compared: only codes 2 and 3 inside the wall and without a search mark
        // qualify. They become code 1, still inside.
        if (c != 130 && c != 131) return false;
        c = 129;
        ++paved;
        if (show && ring > 0)
            ViewNotify().ShownBuildingPlaced(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 23,
                                             (x + 1) * (y + 1) - 1, 255);
        return paved >= 16;
    });
    if (paved) changed = 1;
    return paved;
}

// x and y give the start and receive the result; they keep their values when no cell qualifies.
void CPlotMap::FindLandingCell(uint32_t& x, uint32_t& y) const {
    const int32_t sx = x < static_cast<uint32_t>(width) ? static_cast<int32_t>(x) : marketSquare.x;
    const int32_t sy = y < static_cast<uint32_t>(height) ? static_cast<int32_t>(y) : marketSquare.y;
    auto square = [&](PlotCell p) {
        return IsInGrid(p.x, p.y) && cells[static_cast<size_t>(CellIndex(p.x, p.y))] == 132;
    };
    WalkRings(sx, sy, [&](int32_t cx, int32_t cy, int32_t) {
        const PlotCell c{cx, cy};
        if (!square(c)) return false;
        // A lone cell is not enough: both neighbours on one diagonal must hold 132 too, so the
        // result is the middle of three in a row.
        if (!((square(PlotUpLeft(c)) && square(PlotDownRight(c))) ||
              (square(PlotUpRight(c)) && square(PlotDownLeft(c)))))
            return false;
        x = static_cast<uint32_t>(cx);
        y = static_cast<uint32_t>(cy);
        return true;
    });
}

// Without a cell of code 15 the result stays at 255, 255 and variant 96. Distance is the squared
// difference of raw columns and rows, without correction for the shifted rows.
void CPlotMap::FindMineSite(uint32_t& x, uint32_t& y, uint32_t& variant) const {
    x = y = 255;
    variant = 96;
    int64_t best = -1;
    for (int32_t cx = 0; cx < width; ++cx)
        for (int32_t cy = 0; cy < height; ++cy) {
            if (!IsInGrid(cx, cy) || (cells[static_cast<size_t>(CellIndex(cx, cy))] & 0x3F) != 15) continue;
            const int64_t dx = cx - marketSquare.x, dy = cy - marketSquare.y;
            const int64_t d = dx * dx + dy * dy;
            // Among equally near sites the later cell wins.
            if (best >= 0 && d > best) continue;
            best = d;
            x = static_cast<uint32_t>(cx);
            y = static_cast<uint32_t>(cy);
        }
    if (best < 0) return;
    const int32_t nx = static_cast<int32_t>(x) + 1, ny = static_cast<int32_t>(y) - 2;
    // The cell two steps up-right of the site decides the variant: code 13 there gives 160, while
    // another code or a cell off the grid leaves 96.
    if (IsInGrid(nx, ny) && (cells[static_cast<size_t>(CellIndex(nx, ny))] & 0x3F) == 13) variant = 160;
}
