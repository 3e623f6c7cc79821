// The distance map the siege's figures walk by in the town view: one value per map cell,
// flooded lazily from the army's goal, and a byte grid of cells the figures occupy. View
// state only: it never decides anything the simulation keeps.
#include <algorithm>
#include <cmath>

#include "fleet/Siege.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {

constexpr uint16_t kBlocked = 0xFFFF;
// Real distances are capped here, so however long a way grows it cannot be mistaken for the
// blocked mark.
constexpr uint16_t kHighest = 0xFFFD;
// Added to cells that pass the loose test but fail the strict one, so the flood crosses them just
// when the way round is much longer.
constexpr uint16_t kPenalty = 256;

enum Dir : uint8_t { N = 0, NE = 32, E = 64, SE = 96, S = 128, SW = 160, W = 192, NW = 224 };
// Edge neighbours first, then corner neighbours, in the order the flood visits them.
constexpr uint8_t kEdge[4] = {NE, SE, SW, NW};
constexpr uint8_t kCorner[4] = {E, S, W, N};

// Odd rows lie half a cell to the right of even ones, so a diagonal step changes the column
// depending on the row it starts from. NE from (5,4) leads to (5,3), and NE again to (6,2). N and
// S skip a row to stay in the same column.
void Step(int32_t& col, int32_t& row, uint8_t dir) {
    const bool odd = (row & 1) != 0;
    switch (dir) {
    case N:
        row -= 2;
        break;
    case E:
        col += 1;
        break;
    case S:
        row += 2;
        break;
    case W:
        col -= 1;
        break;
    case NE:
        row -= 1;
        col += odd ? 1 : 0;
        break;
    case SE:
        row += 1;
        col += odd ? 1 : 0;
        break;
    case SW:
        row += 1;
        col -= odd ? 0 : 1;
        break;
    default:
        row -= 1;
        col -= odd ? 0 : 1;
        break;
    }
}

// A column is as wide as two row steps, hence the factor 2. From (0,0) to (3,4) this gives the
// root of 36 + 16, cut down to 7.
int IsoDistance(int32_t c1, int32_t r1, int32_t c2, int32_t r2) {
    const double dr = r1 - r2;
    const double dc = 2.0 * (c1 - c2);
    return static_cast<int>(std::sqrt(dr * dr + dc * dc));
}

uint16_t Capped(uint32_t v) {
    return static_cast<uint16_t>(std::min<uint32_t>(v, kHighest));
}

} // namespace

// The source is kept as a plain pointer, not owned, so it must outlive the attachment until
// DetachMap. The distance map stays empty here; BuildDistanceMap sizes it.
void CFuerst::AttachMap(const CSiegeMapSource* source) {
    DetachMap();
    if (!source) return;
    map = source;
    mapWidth = source->MapWidth();
    mapHeight = source->MapHeight();
    occupancy.assign(static_cast<size_t>(mapWidth) * mapHeight, 0);
}

void CFuerst::DetachMap() {
    FreeViewState();
    // No map, no source on it.
    sourceCol = sourceRow = SIEGE_NO_CELL;
    occupancy.clear();
    occupancy.shrink_to_fit();
    map = nullptr;
    mapWidth = mapHeight = 0;
}

// Takes signed 32-bit values so that a step over the left or upper edge is caught as negative,
// before a cast to uint16_t would turn it into a large index.
bool CFuerst::InMap(int32_t col, int32_t row) const {
    return map && col >= 0 && row >= 0 && col < mapWidth && row < mapHeight;
}

uint16_t CFuerst::CellValue(uint16_t col, uint16_t row) const {
    if (!InMap(col, row) || distance.empty()) return kBlocked;
    return distance[CellIndex(col, row)];
}

void CFuerst::ShowCampObjects(bool pitched) {
    ViewNotify().SiegeCampShown(town, pitched);
}

void CFuerst::ShowCampAt(uint16_t col, uint16_t row, bool pitched) {
    if (!mapValid) return;
    RebuildMapAt(col, row, false);
    ShowCampObjects(pitched);
}

// Takes plot cells and adds the origin to get view cells. The SIEGE_NO_CELL test has to come
// before the addition, which would turn the mark into an ordinary number.
void CFuerst::RebuildMapAt(uint16_t col, uint16_t row, bool searchFar) {
    if (!map || col == SIEGE_NO_CELL) return;
    BuildDistanceMap(static_cast<uint16_t>(col + map->OriginCol()),
                     static_cast<uint16_t>(row + map->OriginRow()), searchFar);
}

void CFuerst::AddSourceAt(uint16_t col, uint16_t row) {
    if (!map || col == SIEGE_NO_CELL || distance.empty()) return;
    AddDistanceSource(static_cast<uint16_t>(col + map->OriginCol()),
                      static_cast<uint16_t>(row + map->OriginRow()), false);
}

// The first call wipes the map and the other two add to it, so the order matters. Figures then
// head for whichever of the three cells is nearest.
void CFuerst::RebuildMapAtGate() {
    RebuildMapAt(gateCellACol, gateCellARow, false);
    AddSourceAt(gateCellBCol, gateCellBRow);
    AddSourceAt(besideGateCol, besideGateRow);
}

int CFuerst::RamDistance() const {
    uint16_t c, r;
    // Without a ram figure the answer serves the strict test of IsCellPassable: with the gate open
    // the far value bars nothing, with it shut 25 keeps the ground before the gate clear.
    if (!map || !map->RamCell(c, r)) return gateOpen ? 0xFFFF : 25;
    return DistanceTo(static_cast<int16_t>(c), static_cast<int16_t>(r));
}

int CFuerst::DistanceTo(int16_t col, int16_t row) const {
    const int32_t ac = assaultCol + (map ? map->OriginCol() : 0);
    const int32_t ar = assaultRow + (map ? map->OriginRow() : 0);
    return IsoDistance(ac, ar, col, row);
}

int CFuerst::DistanceToRam() const {
    uint16_t c, r;
    if (!map || !map->RamCell(c, r)) return 0xFFFF;
    return DistanceTo(static_cast<int16_t>(c), static_cast<int16_t>(r));
}

// The strict test adds one rule to the loose one: outside the wall, cells near the ram's way are
// refused. The two gate cells pass before anything else is looked at, even if an object stands
// there.
bool CFuerst::IsCellPassable(uint16_t col, uint16_t row, bool strict) const {
    if (!InMap(col, row)) return false;
    const int32_t ox = map->OriginCol(), oy = map->OriginRow();
    if ((col == gateCellACol + ox && row == gateCellARow + oy) ||
        (col == gateCellBCol + ox && row == gateCellBRow + oy))
        return true;
    const uint8_t g = map->GroundKind(col, row);
    const uint8_t b = map->ObjectKind(col, row);
    if (b == 47) {
        if (g != 16 && g != 23 && g != 24) return false;
        const CTown* t = Town();
        for (int i = 0; t && i < 3; ++i) {
            // This also skips SIEGE_NO_GATE, which is larger than any building count.
            if (gates[i] >= t->buildingCount) continue;
            const BuildingEntry& e = t->buildings[gates[i]];
            if (std::abs(e.x + ox - col) <= 2 && std::abs(e.y + oy - row) <= 4)
                return i == chosenGate ? gateOpen != 0 : false;
        }
        return true;
    }
    if (b != 0 && b != 48 && b != 49) return false;
    if (g == 16 || g == 23 || g == 40) return true;
    if (g != 24) return false;
    const CTown* t = Town();
    if (t && col >= ox && row >= oy && t->plotMap.IsInsideWall(col - ox, row - oy)) return true;
    if (!strict) return true;
    // Outside the wall the ram's way to the gate is kept clear.
    int ram = RamDistance();
    const int d = DistanceTo(static_cast<int16_t>(col), static_cast<int16_t>(row));
    // With the gate shut, the ground from the assault cell out to the ram, or to 25 at most, is
    // barred: for a ram at 10, distance 10 is refused and 11 allowed.
    if (!gateOpen) return d > std::min(ram, 25);
    // With the gate open just a band around the ram is barred: for a ram at 20, distances 16 to 24
    // are refused, 15 and 25 allowed.
    return !(ram - 5 < d && d < ram + 5);
}

// Only plants the goal; the flood itself advances later, as GetDistance asks for cells. Nodes left
// from an earlier flood are dropped first, since they would spread into the new map.
void CFuerst::BuildDistanceMap(uint16_t col, uint16_t row, bool searchFar) {
    if (!InMap(col, row)) return;
    distance.assign(static_cast<size_t>(mapWidth) * mapHeight, 0);
    mapValid = 0;
    FreeFrontier();
    sourceCol = col;
    sourceRow = row;
    Seed(col, row, searchFar);
    mapValid = 1;
}

void CFuerst::AddDistanceSource(uint16_t col, uint16_t row, bool searchFar) {
    if (!InMap(col, row) || distance.empty()) return;
    const uint16_t keepCol = sourceCol, keepRow = sourceRow;
    sourceCol = col;
    sourceRow = row;
    Seed(col, row, searchFar);
    sourceCol = keepCol;
    sourceRow = keepRow;
}

// Gives the goal the value 2, because 0 already means unreached. The strict test applies as long
// as a waypoint is still ahead.
void CFuerst::Seed(uint16_t col, uint16_t row, bool searchFar) {
    const bool strict = nextWaypoint != SIEGE_NO_WAYPOINT;
    frontierValue = 2;
    if (IsCellPassable(col, row, strict)) {
        Cell(col, row) = 2;
        PushFrontier(col, row);
        frontierDirty = 0;
        return;
    }
    // An impassable goal: the nearest passable cells along the four diagonals stand for it.
    static constexpr uint8_t kRays[4] = {NE, SE, SW, NW};
    bool done[4] = {};
    uint32_t found = 0xFFFF;
    const uint32_t limit = 2u * (mapWidth + mapHeight);
    for (uint32_t r = 1; r <= limit; ++r) {
        for (int k = 0; k < 4; ++k) {
            if (done[k]) continue;
            int32_t c = col, w = row;
            for (uint32_t s = 0; s < r; ++s)
                Step(c, w, kRays[k]);
            if (!InMap(c, w)) continue;
            const uint16_t cc = static_cast<uint16_t>(c), ww = static_cast<uint16_t>(w);
            if (IsCellPassable(cc, ww, strict)) {
                Cell(cc, ww) = 2;
                PushFrontier(cc, ww);
                done[k] = true;
                found = r;
            } else {
                Cell(cc, ww) = kBlocked;
                if (IsCellPassable(cc, ww, false)) done[k] = true;
            }
        }
        // Without searchFar the search ends after three steps along the diagonals. With it, one
        // more step is tried after the latest hit, and the search stops if that step finds
        // nothing.
        if (r > 2 && !searchFar) break;
        if (found < r) break;
        if (done[0] && done[1] && done[2] && done[3]) break;
    }
    frontierDirty = 0;
}

void CFuerst::FreeFrontier() {
    buckets[0].clear();
    buckets[1].clear();
    buckets[2].clear();
    buckets[3].clear();
}

void CFuerst::ClearDistanceMap() {
    std::fill(distance.begin(), distance.end(), 0);
    mapValid = 0;
}

// The cell must hold its value before this call, as the bucket is chosen from it. With
// frontierValue 10, values up to 10 go to bucket 0, 11 to bucket 1, 12 to bucket 2 and 13 or more
// to bucket 3.
void CFuerst::PushFrontier(uint16_t col, uint16_t row) {
    if (!InMap(col, row) || distance.empty()) return;
    const uint16_t v = Cell(col, row);
    if (v == kBlocked) return;
    size_t k = 3;
    if (v <= frontierValue)
        k = 0;
    else if (v == frontierValue + 1)
        k = 1;
    else if (v == frontierValue + 2)
        k = 2;
    buckets[k].push_back({col, row, 0});
    frontierDirty = 1;
}

// Takes a node from the lowest filled bucket. When that empties bucket 0, the others move down and
// frontierValue rises with them, so cells come out roughly in order of distance without a sorted
// queue.
bool CFuerst::PopFrontier(uint16_t& col, uint16_t& row) {
    for (;;) {
        size_t k = 0;
        while (k < 4 && buckets[k].empty())
            ++k;
        if (k == 4) return false;
        const FrontierNode node = buckets[k].front();
        buckets[k].pop_front();
        col = node.col;
        row = node.row;
        const bool e0 = buckets[0].empty(), e1 = buckets[1].empty(), e2 = buckets[2].empty();
        if (e0 && e1 && e2 && buckets[3].empty()) {
            frontierValue = static_cast<uint16_t>(frontierValue + 2);
        } else if (e0 && e1 && e2) {
            frontierValue = static_cast<uint16_t>(frontierValue + 2);
            std::swap(buckets[0], buckets[3]);
        } else if (e0 && e1) {
            frontierValue = static_cast<uint16_t>(frontierValue + 2);
            std::swap(buckets[0], buckets[2]);
            std::swap(buckets[1], buckets[3]);
        } else if (e0) {
            frontierValue = static_cast<uint16_t>(frontierValue + 1);
            std::swap(buckets[0], buckets[1]);
            std::swap(buckets[1], buckets[2]);
            std::swap(buckets[2], buckets[3]);
        } else if (Cell(col, row) != kBlocked && Cell(col, row) > frontierValue) {
            // Bucket 3 mixes all higher values, so after moving down it can bring nodes to the
            // front too early. Such a node goes back to the bucket that fits, which is not bucket
            // 0, so the loop comes to an end.
            PushFrontier(col, row);
            continue;
        }
        frontierDirty = 0;
        return true;
    }
}

void CFuerst::ExpandNext() {
    uint16_t col, row;
    if (!PopFrontier(col, row)) return;
    const uint16_t v = Cell(col, row);
    // BlockCell may have blocked the cell after it was queued; such a node is dropped and nothing
    // spreads from it.
    if (v != kBlocked) Relax(col, row, v);
}

// An edge step costs 2 and a corner step 3, about the ratio of their lengths. From a goal of 2,
// edge neighbours get 4 and corner neighbours 5; one that passes just the loose test gets 260 or
// 261.
void CFuerst::Relax(uint16_t col, uint16_t row, uint16_t v) {
    const bool strict = nextWaypoint != SIEGE_NO_WAYPOINT;
    for (uint32_t p = 0; p < 2; ++p) {
        const uint8_t* dirs = p == 0 ? kEdge : kCorner;
        for (int i = 0; i < 4; ++i) {
            int32_t c = col, r = row;
            Step(c, r, dirs[i]);
            if (!InMap(c, r)) continue;
            const uint16_t cc = static_cast<uint16_t>(c), rr = static_cast<uint16_t>(r);
            uint16_t& a = Cell(cc, rr);
            const uint16_t normal = Capped(v + p + 2u);
            const uint16_t penalised = Capped(v + p + 2u + kPenalty);
            if (a == 0) {
                if (IsCellPassable(cc, rr, strict)) {
                    a = normal;
                    PushFrontier(cc, rr);
                } else if (strict && IsCellPassable(cc, rr, false)) {
                    a = penalised;
                    PushFrontier(cc, rr);
                } else {
                    a = kBlocked;
                }
            } else if (a != kBlocked) {
                // A reached cell is lowered in place and not queued again. If its node is still
                // waiting, it spreads the lower value, because nodes carry coordinates and the
                // value is read when they are taken out.
                if (a > normal && IsCellPassable(cc, rr, strict))
                    a = normal;
                else if (strict && a > penalised && IsCellPassable(cc, rr, false))
                    a = penalised;
            }
        }
    }
}

// Runs the flood just far enough to reach the cell asked for, so the first query for a distant
// cell costs the most. If the frontier runs dry first, there is no way to it.
uint16_t CFuerst::GetDistance(uint16_t col, uint16_t row) {
    if (!mapValid || !InMap(col, row) || distance.empty()) return kBlocked;
    while (Cell(col, row) == 0) {
        if (buckets[0].empty() && buckets[1].empty() && buckets[2].empty() && buckets[3].empty())
            return kBlocked;
        ExpandNext();
    }
    // Halving turns the stored cost into edge steps: the goal itself reads 1, a stored 7 reads 3.
    // A blocked cell comes out as 0x7FFF, whereas an unreachable one gives 0xFFFF above.
    return static_cast<uint16_t>(Cell(col, row) >> 1);
}

// A neighbour depends on this cell if it holds exactly the old value plus the step cost: for an
// old value of 10, an edge neighbour at 12 or a corner neighbour at 13. Others got their value by
// another way.
void CFuerst::RepairNeighboursOf(uint16_t col, uint16_t row, uint16_t old, int depth) {
    if (old == 0 || old >= 0xFFFE) return;
    for (uint32_t p = 0; p < 2; ++p) {
        const uint8_t* dirs = p == 0 ? kEdge : kCorner;
        for (int i = 0; i < 4; ++i) {
            int32_t c = col, r = row;
            Step(c, r, dirs[i]);
            if (InMap(c, r) && Cell(static_cast<uint16_t>(c), static_cast<uint16_t>(r)) == old + 2 + p)
                RepairAt(static_cast<uint16_t>(c), static_cast<uint16_t>(r), depth + 1);
        }
    }
}

// Computes the cell anew from its cheapest reached neighbour: an edge neighbour at 8 and a corner
// neighbour at 6 give min(8, 7) + 2 = 9. With no such neighbour the cell falls back to unreached.
// An unchanged value ends the chain.
void CFuerst::RepairAt(uint16_t col, uint16_t row, int depth) {
    uint32_t m = UINT32_MAX;
    for (uint32_t q = 0; q < 2; ++q) {
        const uint8_t* nd = q == 0 ? kEdge : kCorner;
        for (int j = 0; j < 4; ++j) {
            int32_t nc = col, nr = row;
            Step(nc, nr, nd[j]);
            if (!InMap(nc, nr)) continue;
            const uint16_t nv = Cell(static_cast<uint16_t>(nc), static_cast<uint16_t>(nr));
            if (nv == 0 || nv == kBlocked) continue;
            m = std::min<uint32_t>(m, nv + q);
        }
    }
    const uint16_t old = Cell(col, row);
    if (m == UINT32_MAX) {
        if (old == 0 || old == kBlocked) return;
        Cell(col, row) = 0;
    } else {
        if (old == m + 2) return;
        Cell(col, row) = Capped(m + 2);
    }
    // Values only grow along a chain of dependants, so this ends; the bound guards the stack.
    if (depth < 20000) RepairNeighboursOf(col, row, old, depth);
}

void CFuerst::RepairCell(uint16_t col, uint16_t row) {
    if (!InMap(col, row) || distance.empty()) return;
    RepairAt(col, row, 0);
}

void CFuerst::BlockCell(uint16_t col, uint16_t row) {
    if (!InMap(col, row) || distance.empty()) return;
    // The old value is needed after the cell is overwritten, to find its dependants. The mark goes
    // in first so that RepairAt skips this cell when it looks for another way.
    const uint16_t old = Cell(col, row);
    Cell(col, row) = kBlocked;
    RepairNeighboursOf(col, row, old, 0);
}

// Compares the whole byte, so a high bit outweighs all lower ones together. Once the army is no
// longer active the cell counts as free, whatever bits remain in the grid.
bool CFuerst::CellAtLeast(int16_t col, int16_t row, uint8_t threshold) const {
    if (!IsActive() || occupancy.empty() || !InMap(col, row)) return false;
    return occupancy[CellIndex(static_cast<uint16_t>(col), static_cast<uint16_t>(row))] >= threshold;
}

void CFuerst::SetCellBits(int16_t col, int16_t row, uint8_t bits) {
    if (!IsActive() || occupancy.empty() || !InMap(col, row)) return;
    occupancy[CellIndex(static_cast<uint16_t>(col), static_cast<uint16_t>(row))] |= bits;
}

void CFuerst::ClearCellBits(int16_t col, int16_t row, uint8_t bits) {
    if (!IsActive() || occupancy.empty() || !InMap(col, row)) return;
    occupancy[CellIndex(static_cast<uint16_t>(col), static_cast<uint16_t>(row))] &=
        static_cast<uint8_t>(~bits);
}
