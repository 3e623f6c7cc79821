// The town wall on the plot map: tracing a stage's wall path into pieces and gates, and the fit
// bits on the outer side of a new gate.
#include "world/PlotGeometry.h"
#include "world/PlotMap.h"

namespace {
constexpr uint8_t kWallPathCell = 10;
constexpr uint8_t kGateSiteUpRight = 7;
constexpr uint8_t kGateSiteUpLeft = 8;
constexpr uint8_t kGateSiteDown = 9;
constexpr uint8_t kInsideMarginCell = 145;
constexpr uint8_t kOutsideMarginCell = 17;
constexpr uint8_t kWallKind = 54;
constexpr uint8_t kGateUpRightKind = 55;
constexpr uint8_t kGateUpLeftKind = 56;
constexpr uint32_t kMaxWallPieces = 4 * 512;

// The four double steps of a wall path, in the order the trace looks at them.
enum Direction : uint32_t { DIR_UP_LEFT = 0, DIR_DOWN_LEFT = 1, DIR_UP_RIGHT = 2, DIR_DOWN_RIGHT = 3 };
constexpr uint32_t kDirEnd = 4;
constexpr uint32_t kArrivalStart = 4;
constexpr int32_t kStepX[4] = {-1, -1, 1, 1};
constexpr int32_t kStepY[4] = {-2, 2, -2, 2};

// Shape of a wall piece by the way the path arrived (rows: the four directions, then the start)
// and the way it goes on (columns: the four directions, then the end of the path).
constexpr uint8_t kPieceVariant[5][5] = {
    {224, 0, 192, 224, 225}, // arrived going up-left
    {128, 32, 32, 192, 161}, // arrived going down-left
    {64, 32, 32, 0, 33},     // arrived going up-right
    {224, 64, 128, 224, 97}, // arrived going down-right
    {97, 33, 161, 225, 32},  // start of the path
};

// Fit-bit triples on the outer side of a gate: steps down-right, steps down-left, class.
struct GateFit {
    int8_t downRight;
    int8_t downLeft;
    uint8_t footprintClass;
};
constexpr GateFit kGateFits[4][8] = {
    {{-3, 2, 0}, {-3, -5, 0}, {-3, 1, 1}, {-3, -5, 1}, {-3, 2, 3}, {-3, -5, 3}, {-3, 4, 4}, {-3, -5, 4}},
    {{1, -3, 0}, {-5, -3, 0}, {2, -3, 1}, {-5, -3, 1}, {3, -3, 3}, {-5, -3, 3}, {3, -3, 4}, {-5, -3, 4}},
    {{3, -5, 0}, {3, 2, 0}, {4, -5, 1}, {4, 1, 1}, {5, -5, 3}, {5, 2, 3}, {5, -5, 4}, {5, 4, 4}},
    {{-5, 4, 0}, {1, 4, 0}, {-5, 3, 1}, {2, 3, 1}, {-5, 4, 3}, {3, 4, 3}, {-5, 6, 4}, {3, 6, 4}},
};
} // namespace

// ---- The piece list ----

void WallPieceList::Clear() {
    std::vector<WallPiece>().swap(pieces);
    count = gateCount = 0;
}

bool WallPieceList::Allocate(uint32_t n) {
    Clear();
    // No grid of the plot map needs more room than this; a larger request is refused.
    if (n > kMaxWallPieces) return false;
    pieces.assign(n, WallPiece{255, 255, 0, 0});
    return true;
}

bool WallPieceList::Add(uint8_t x, uint8_t y, uint8_t kind, uint8_t variant) {
    if (count >= pieces.size()) return false;
    pieces[count++] = WallPiece{x, y, kind, variant};
    if (kind != kWallKind) ++gateCount;
    return true;
}

// ---- Tracing ----

void CPlotMap::TraceWallStage(uint32_t stage, WallPieceList& list) {
    list.Clear();
    if (stage > 3) return;
    const PlotSite start = wallStageStart[stage];
    if (start.x == 255 || !IsInGrid(start.x, start.y)) return;
    auto cellAt = [&](int32_t x, int32_t y) -> uint8_t& {
        return cells[static_cast<size_t>(CellIndex(x, y))];
    };
    if (cellAt(start.x, start.y) != kWallPathCell) return;
    if (!list.Allocate(2u * static_cast<uint32_t>(width + height))) return;

    int32_t x = start.x, y = start.y;
    int32_t prevX = -1000, prevY = -1000; // no previous cell at the start
    uint32_t arrival = kArrivalStart;
    // The room bounds the walk, so a path that runs in a circle ends too.
    while (list.Add(static_cast<uint8_t>(x), static_cast<uint8_t>(y), kWallKind, 0)) {
        WallPiece& piece = list.pieces[list.count - 1];
        bool moved = false;
        for (uint32_t d = DIR_UP_LEFT; d <= DIR_DOWN_RIGHT && !moved; ++d) {
            const int32_t nx = x + kStepX[d], ny = y + kStepY[d];
            if (!IsInGrid(nx, ny) || (nx == prevX && ny == prevY)) continue;
            const uint8_t c = cellAt(nx, ny);
            if (c == kWallPathCell) {
                piece.variant = kPieceVariant[arrival][d];
                prevX = x, prevY = y;
                x = nx, y = ny;
                arrival = d;
                moved = true;
                break;
            }
            // A gate site: the gate spans three double steps, its anchor at the lower end.
            int32_t gateSteps = 0;
            uint8_t kind = 0;
            if (d == DIR_UP_LEFT && c == kGateSiteUpLeft)
                gateSteps = 1, kind = kGateUpLeftKind;
            else if (d == DIR_UP_RIGHT && c == kGateSiteUpRight)
                gateSteps = 1, kind = kGateUpRightKind;
            else if (d == DIR_DOWN_LEFT && c == kGateSiteDown)
                gateSteps = 3, kind = kGateUpRightKind;
            else if (d == DIR_DOWN_RIGHT && c == kGateSiteDown)
                gateSteps = 3, kind = kGateUpLeftKind;
            else
                continue;
            piece.variant = kPieceVariant[arrival][d];
            const int32_t gx = x + gateSteps * kStepX[d], gy = y + gateSteps * kStepY[d];
            const int32_t rx = x + 4 * kStepX[d], ry = y + 4 * kStepY[d];
            // A gate or a resumed path off the grid ends the trace: its cells cannot be kept.
            if (!IsInGrid(gx, gy)) return;
            if (!list.Add(static_cast<uint8_t>(gx), static_cast<uint8_t>(gy), kind,
                          kind == kGateUpLeftKind ? 224 : 32))
                return;
            if (!IsInGrid(rx, ry)) return;
            prevX = rx - kStepX[d], prevY = ry - kStepY[d];
            if (cellAt(rx, ry) != kWallPathCell) {
                cellAt(rx, ry) |= kPlotMark;
                if (IsInGrid(prevX, prevY)) cellAt(prevX, prevY) |= kPlotMark;
            }
            x = rx, y = ry;
            arrival = d;
            moved = true;
        }
        if (!moved) {
            piece.variant = kPieceVariant[arrival][kDirEnd];
            return;
        }
    }
}

// ---- Gate fit bits ----

bool CPlotMap::MarkOutsideFrom() {
    if (!IsInGrid(marketSquare.x, marketSquare.y)) return false;
    const int32_t market = CellIndex(marketSquare.x, marketSquare.y);
    const int32_t total = static_cast<int32_t>(cells.size());
    // The first inside margin cell met from the market square in the given direction; its outer
    // neighbour is the start.
    auto findStart = [&](int32_t step, int32_t& out) {
        for (int32_t i = market + step; i >= 0 && i < total; i += step) {
            if (cells[static_cast<size_t>(i)] != kInsideMarginCell) continue;
            const int32_t x = i / height, y = i % height;
            const PlotCell around[4] = {{x + 2, y + 2}, {x - 2, y - 2}, {x - 2, y + 2}, {x + 2, y - 2}};
            for (const PlotCell& p : around)
                if (IsInGrid(p.x, p.y) &&
                    cells[static_cast<size_t>(CellIndex(p.x, p.y))] == kOutsideMarginCell) {
                    out = CellIndex(p.x, p.y);
                    return true;
                }
            return false;
        }
        return false;
    };
    int32_t start = -1;
    if (!findStart(-1, start) && !findStart(1, start)) return false;

    std::vector<int32_t> queue{start};
    cells[static_cast<size_t>(start)] |= kPlotMark;
    for (size_t head = 0; head < queue.size(); ++head) {
        const int32_t i = queue[head];
        const int32_t x = i / height, y = i % height;
        const PlotCell next[4] = {PlotStep(x, y, 1, 0), PlotStep(x, y, 0, 1), PlotStep(x, y, 0, -1),
                                  PlotStep(x, y, -1, 0)};
        for (const PlotCell& p : next) {
            if (!IsInGrid(p.x, p.y)) continue;
            uint8_t& c = cells[static_cast<size_t>(CellIndex(p.x, p.y))];
            if (c & (kPlotMark | kPlotInside)) continue;
            const uint8_t code = c & 0x3F;
            c |= kPlotMark;
            // Wall, water and the like are marked as the outer edge but not crossed.
            if ((code >= 5 && code <= 10) || (code >= 12 && code <= 16)) continue;
            queue.push_back(CellIndex(p.x, p.y));
        }
    }
    return true;
}

void CPlotMap::SetGateFitBits(uint32_t ux, uint32_t uy, uint32_t kind) {
    const int32_t x = static_cast<int32_t>(ux), y = static_cast<int32_t>(uy);
    if (!IsInGrid(x, y) || (kind != kGateUpRightKind && kind != kGateUpLeftKind)) return;
    auto has = [&](int32_t cx, int32_t cy, uint8_t bit) {
        return IsInGrid(cx, cy) && (cells[static_cast<size_t>(CellIndex(cx, cy))] & bit) != 0;
    };
    const int32_t sideX = kind == kGateUpRightKind ? x + 1 : x - 1;
    const uint32_t first = kind == kGateUpRightKind ? 0 : 1;
    const uint32_t second = first + 2;
    uint32_t side = first;
    if (has(sideX, y, kPlotInside)) {
        side = first;
    } else if (has(x, y - 4, kPlotInside)) {
        side = second;
    } else {
        MarkOutsideFrom();
        if (has(sideX, y, kPlotMark))
            side = first;
        else if (has(x, y - 4, kPlotMark))
            side = second;
        ClearMarks();
    }
    for (const GateFit& f : kGateFits[side]) {
        const PlotCell p = PlotStep(x, y, -f.downLeft, -f.downRight);
        if (IsInGrid(p.x, p.y) && FitsFootprint(p.x, p.y, f.footprintClass))
            cells[static_cast<size_t>(CellIndex(p.x, p.y))] |= static_cast<uint8_t>(1u << f.footprintClass);
    }
}
