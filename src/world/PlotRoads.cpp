// The road layer of the town square: a new building is joined to the road network by 2 x 2 road
// blocks along a shortest path, and lines of buildings get road stubs at their ends. Roads laid
// here are unpaved (code 2); the town's road works pave them later.
#include "world/PlotMap.h"

#include "world/ViewNotify.h"
#include "world/PlotGeometry.h"

#include <vector>

namespace {
// Nodes of one path search.
constexpr int32_t kPathNodes = 1000;

// Built cells in a row (classes 0..4) or column before a line of buildings gets a stub; 0 never.
constexpr int32_t kRowThreshold[5] = {1, 4, 0, 1, 3};
constexpr int32_t kColumnThreshold[5] = {4, 1, 0, 4, 1};
} // namespace

void CPlotMap::ShowRoads(bool show) const {
    // The view draws the ground from the map itself; it only has to draw again.
    if (show) ViewNotify().ShownTownChanged();
}

int32_t CPlotMap::FindPathToRoad(PlotPathNode* list, PlotPathNode* listEnd, PlotPathNode* bufferEnd) {
    if (!list || listEnd < list || bufferEnd < listEnd || height <= 0) return -1;
    int32_t count = static_cast<int32_t>(listEnd - list);
    const int32_t capacity = static_cast<int32_t>(bufferEnd - list);
    int32_t found = -1;
    bool full = false;
    for (int32_t head = 0; head < count && found < 0 && !full; ++head) {
        const int32_t cell = list[head].cell;
        if (cell < 0 || static_cast<size_t>(cell) >= cells.size()) continue;
        const PlotCell c{cell / height, cell % height};
        const PlotCell next[4] = {PlotUpRight(c), PlotUpLeft(c), PlotDownRight(c), PlotDownLeft(c)};
        for (const PlotCell& n : next) {
            if (!IsInGrid(n.x, n.y)) continue;
            const int32_t i = CellIndex(n.x, n.y);
            uint8_t& v = cells[static_cast<size_t>(i)];
            if ((v & 0x7F) <= 3) {
                found = head;
                break;
            }
            const bool freeGround = (v & 0x60) == 0x20;
            if (!freeGround && (v & 0x7F) != 4) continue;
            if (count >= capacity) {
                full = true;
                break;
            }
            if (freeGround) v |= kPlotMark;
            list[count++] = PlotPathNode{i, head};
        }
    }
    for (int32_t k = 0; k < count; ++k)
        if (list[k].cell >= 0 && static_cast<size_t>(list[k].cell) < cells.size())
            cells[static_cast<size_t>(list[k].cell)] &= static_cast<uint8_t>(~kPlotMark);
    return found;
}

void CPlotMap::LayRoadCell(int32_t cell) {
    if (cell < 0 || static_cast<size_t>(cell) >= cells.size() || height <= 0) return;
    const PlotCell c{cell / height, cell % height};
    const PlotCell anchors[4] = {c, PlotDownRight(c), {c.x, c.y + 2}, PlotDownLeft(c)};
    int32_t best = -1, bestScore = 0;
    for (int32_t b = 0; b < 4; ++b) {
        int32_t score = 0;
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t k = 0; k < 2; ++k) {
                const PlotCell p = PlotStep(anchors[b].x, anchors[b].y, k, r);
                if (p.x == c.x && p.y == c.y) continue;
                if (!IsInGrid(p.x, p.y)) {
                    score -= 5;
                    continue;
                }
                const uint8_t code = cells[static_cast<size_t>(CellIndex(p.x, p.y))] & 0x3F;
                score += code >= 32 ? 1 : code < 5 ? 3 : -5;
            }
        if (best < 0 || score > bestScore) {
            best = b;
            bestScore = score;
        }
    }
    const PlotCell a = anchors[best];
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t k = 0; k < 2; ++k) {
            const PlotCell p = PlotStep(a.x, a.y, k, r);
            if (!IsInGrid(p.x, p.y)) continue;
            uint8_t& v = cells[static_cast<size_t>(CellIndex(p.x, p.y))];
            if ((v & kPlotFree) || (v & 0x3F) == 4)
                v = static_cast<uint8_t>((v & (kPlotInside | kPlotMark)) | kPlotCodeNewRoad);
        }
    ClearFitBits(a.x, a.y, 6);
}

namespace {
// Lays road blocks on the nodes of a found path, from the node before the end back to the start,
// then on the end node.
template <class Lay> void LayPath(const std::vector<PlotPathNode>& nodes, int32_t found, Lay&& lay) {
    for (int32_t n = nodes[static_cast<size_t>(found)].parent, guard = 0; n >= 0 && guard < kPathNodes;
         n = nodes[static_cast<size_t>(n)].parent, ++guard)
        lay(nodes[static_cast<size_t>(n)].cell);
    lay(nodes[static_cast<size_t>(found)].cell);
}
} // namespace

void CPlotMap::ConnectCellToRoad(int32_t cell, bool show) {
    if (cell < 0 || static_cast<size_t>(cell) >= cells.size()) return;
    if (!(cells[static_cast<size_t>(cell)] & kPlotFree)) return;
    std::vector<PlotPathNode> nodes(kPathNodes);
    nodes[0] = PlotPathNode{cell, -1};
    const int32_t found = FindPathToRoad(nodes.data(), nodes.data() + 1, nodes.data() + nodes.size());
    if (found >= 0) LayPath(nodes, found, [&](int32_t c) { LayRoadCell(c); });
    uint8_t& v = cells[static_cast<size_t>(cell)];
    if (v & kPlotFree) v = static_cast<uint8_t>((v & kPlotInside) | kPlotCodeNewRoad);
    changed = 1;
    ShowRoads(show);
}

void CPlotMap::ConnectFootprintToRoad(int32_t x, int32_t y, uint32_t footprintClass, bool show) {
    if (footprintClass == 5) return;
    const PlotFootprint f = GetPlotFootprint(footprintClass);
    if (f.rows == 0) return;
    // The ring of cells around the footprint: up its left side, along its top, down its right
    // side and back along its bottom.
    std::vector<PlotCell> ring;
    PlotCell p = PlotDownLeft({x, y});
    for (int32_t i = 0; i < f.rows; ++i) {
        ring.push_back(p);
        p = PlotUpLeft(p);
    }
    p = {ring.back().x, ring.back().y - 2};
    for (int32_t i = 0; i < f.cols; ++i) {
        ring.push_back(p);
        p = PlotUpRight(p);
    }
    p = {ring.back().x + 1, ring.back().y};
    for (int32_t i = 0; i < f.rows; ++i) {
        ring.push_back(p);
        p = PlotDownRight(p);
    }
    p = {ring.back().x, ring.back().y + 2};
    for (int32_t i = 0; i < f.cols; ++i) {
        ring.push_back(p);
        p = PlotDownLeft(p);
    }
    std::vector<PlotPathNode> nodes(kPathNodes);
    int32_t count = 0;
    for (const PlotCell& c : ring) {
        if (!IsInGrid(c.x, c.y)) continue;
        const int32_t i = CellIndex(c.x, c.y);
        // Already beside a road or an open square.
        if ((cells[static_cast<size_t>(i)] & 0x7F) < 5) return;
        if (count < kPathNodes) nodes[static_cast<size_t>(count++)] = PlotPathNode{i, -1};
    }
    if (count == 0) return;
    const int32_t found = FindPathToRoad(nodes.data(), nodes.data() + count, nodes.data() + nodes.size());
    if (found < 0) return;
    LayPath(nodes, found, [&](int32_t c) { LayRoadCell(c); });
    changed = 1;
    ShowRoads(show);
}

void CPlotMap::LayRoadsAlongFootprint(int32_t x, int32_t y, uint32_t footprintClass, bool show) {
    if (footprintClass > 4) return;
    const PlotFootprint f = GetPlotFootprint(footprintClass);
    auto code = [&](PlotCell p) -> int32_t {
        return IsInGrid(p.x, p.y) ? cells[static_cast<size_t>(CellIndex(p.x, p.y))] : -1;
    };
    auto isFree = [&](PlotCell p) {
        const int32_t v = code(p);
        return v >= 0 && (v & kPlotFree);
    };
    // Follows a line outward from `from` while it passes built cells; returns where it stopped and
    // how many built cells it passed.
    auto follow = [&](PlotCell from, int32_t right, int32_t left, int32_t& built) {
        built = 0;
        PlotCell p = from;
        while (code(p) >= 0 && (code(p) & 0x3F) == kPlotCodeBuilt) {
            ++built;
            p = PlotStep(p.x, p.y, right, left);
        }
        return p;
    };
    auto stub = [&](PlotCell stop, int32_t right, int32_t left) {
        if (isFree(stop) && isFree(PlotStep(stop.x, stop.y, right, left)))
            ConnectCellToRoad(CellIndex(stop.x, stop.y), show);
    };
    auto lines = [&](int32_t count, int32_t length, int32_t threshold, bool rows) {
        if (threshold == 0) return;
        for (int32_t i = 0; i < count; ++i) {
            // Rows run up-right and stack up-left; columns run up-left and stack up-right.
            const PlotCell first = rows ? PlotStep(x, y, 0, i) : PlotStep(x, y, i, 0);
            const PlotCell last =
                rows ? PlotStep(first.x, first.y, length - 1, 0) : PlotStep(first.x, first.y, 0, length - 1);
            const int32_t outRight = rows ? 1 : 0, outLeft = rows ? 0 : 1;
            int32_t builtBefore = 0, builtAfter = 0;
            const PlotCell before =
                follow(PlotStep(first.x, first.y, -outRight, -outLeft), -outRight, -outLeft, builtBefore);
            const PlotCell after =
                follow(PlotStep(last.x, last.y, outRight, outLeft), outRight, outLeft, builtAfter);
            // The new building continues a line of buildings: both ends of the line get a stub.
            if (builtBefore + builtAfter < threshold) continue;
            stub(before, -outRight, -outLeft);
            stub(after, outRight, outLeft);
        }
    };
    lines(f.rows, f.cols, kRowThreshold[footprintClass], true);
    lines(f.cols, f.rows, kColumnThreshold[footprintClass], false);
}
