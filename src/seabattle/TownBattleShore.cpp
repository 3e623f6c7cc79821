// The shore of a battle before a town or nest: the land grid, a ship pushed off the land, the
// fleets' first places, entering the view and the order to fire at a tower.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "2DLib/ArchiveFile.h"
#include "2DLib/FrameClock.h"
#include "Rand.h"
#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "seabattle/BattleMath.h"
#include "seabattle/BattleTable.h"
#include "seabattle/ShipActor.h"
#include "seabattle/TownBattle.h"
#include "world/PlotMap.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

using battle::Cos;
using battle::ISqrt;
using battle::Sin;

namespace townbattle {

// The town view's tiles: 34 pixels wide, rows 11 pixels apart, odd rows set off by half a tile.
constexpr int32_t kTileW = 34, kTileH = 21, kDownX = 17, kDownY = 11;

// From row 0 on, the centre of row r lies at y = 10 + 11r: row 2 gives 32 and row 3 gives 43. The
// halved row counts whole pairs of rows, 22 pixels each, and the parity picks the sideways offset.
void TileToScreen(int32_t c, int32_t r, int32_t& x, int32_t& y) {
    const int32_t half = r / 2;
    if (r & 1) {
        x = (c + 1) * kTileW;
        y = kTileH + (kTileH + 1) * half;
    } else {
        x = kDownX + kTileW * c;
        y = (kTileH + 1) * half + kTileH - kDownY;
    }
}

// Inverse of TileToScreen by search. The row estimate rounds down for y under 10 too, then four
// rows of three columns are measured. For (40, 25) tile (0, 1) has its centre at (34, 21), so it
// scores 11 * 6 + 17 * 4 = 134, less than its neighbours.
void ScreenToTile(int32_t x, int32_t y, int32_t& column, int32_t& row) {
    // The tile whose diamond holds the point: the nearest tile centre by the diamond's measure.
    const int32_t r0 = (y - 10) >= 0 ? (y - 10) / 11 : -((10 - y + 10) / 11);
    int64_t best = INT64_MAX;
    column = 0;
    row = 0;
    for (int32_t r = r0 - 1; r <= r0 + 2; ++r) {
        const int32_t cx = (r & 1) ? x / kTileW - 1 : (x - kDownX) / kTileW;
        for (int32_t c = cx - 1; c <= cx + 1; ++c) {
            int32_t px, py;
            TileToScreen(c, r, px, py);
            const int64_t d =
                11 * static_cast<int64_t>(std::abs(x - px)) + 17 * static_cast<int64_t>(std::abs(y - py));
            // The strict comparison leaves a point on a shared edge with the tile tried first, so
            // equal input gives an equal tile.
            if (d < best) {
                best = d;
                column = c;
                row = r;
            }
        }
    }
}

// Bits 6 and 7 play no part: 0x46 has bit 5 clear and reduces to 6, so it is water, while 0x26 has
// bit 5 set and is not.
bool IsWaterValue(uint8_t v) {
    if (v & 0x20) return false; // free building ground
    const uint8_t code = v & 0x3F;
    return code == 6 || code == 12 || code == 14 || code == 30;
}

// Compares on which side of each segment the other's ends lie. Touching ends and overlapping
// collinear segments count as crossing. The products are 64 bits wide so that large coordinates
// don't overflow.
bool SegmentsCross(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy, int32_t dx,
                   int32_t dy) {
    auto cross = [](int64_t px, int64_t py, int64_t qx, int64_t qy) { return px * qy - py * qx; };
    auto side = [&](int64_t ox, int64_t oy, int64_t px, int64_t py, int64_t qx, int64_t qy) {
        const int64_t v = cross(px - ox, py - oy, qx - ox, qy - oy);
        return v > 0 ? 1 : v < 0 ? -1 : 0;
    };
    auto onSeg = [](int64_t ox, int64_t oy, int64_t px, int64_t py, int64_t qx, int64_t qy) {
        return std::min(ox, px) <= qx && qx <= std::max(ox, px) && std::min(oy, py) <= qy &&
               qy <= std::max(oy, py);
    };
    const int d1 = side(cx, cy, dx, dy, ax, ay), d2 = side(cx, cy, dx, dy, bx, by);
    const int d3 = side(ax, ay, bx, by, cx, cy), d4 = side(ax, ay, bx, by, dx, dy);
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    // A side of 0 means only that the point is on the endless line, so the range test must still
    // place it between the ends.
    if (d1 == 0 && onSeg(cx, cy, dx, dy, ax, ay)) return true;
    if (d2 == 0 && onSeg(cx, cy, dx, dy, bx, by)) return true;
    if (d3 == 0 && onSeg(ax, ay, bx, by, cx, cy)) return true;
    if (d4 == 0 && onSeg(ax, ay, bx, by, dx, dy)) return true;
    return false;
}

// Leaves (0, 0) in the results on every failure, so a caller can't tell a missing or short file
// from a real origin of (0, 0).
void ReadTownMapOrigin(uint32_t mapNumber, int32_t& column, int32_t& row) {
    column = row = 0;
    char name[48];
    std::snprintf(name, sizeof name, "iso/towns/%u.twn", static_cast<unsigned>(mapNumber));
    CArchiveFile file;
    if (!file.Open(name, 0)) return;
    const int32_t length = file.GetLength();
    // Two bytes, the size, two layers of four bytes a cell, the start tile and the origin.
    uint8_t head[10];
    if (length < 10 || file.Read(head, 10) != 10) return;
    auto u32 = [](const uint8_t* p) {
        return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                    uint32_t(p[3]) << 24);
    };
    const int32_t cols = u32(head + 2), rows = u32(head + 6);
    // These limits also keep the offset below within 32 bits: 4096 * 4096 * 8 + 18 is 134217746,
    // which the cast for Seek can hold.
    if (cols <= 0 || rows <= 0 || cols > 4096 || rows > 4096) return;
    // A map of 10 by 20 cells has 1600 bytes of layers, so its origin starts at byte 1618 and the
    // file must have at least 1626.
    const int64_t at = 10 + int64_t{cols} * rows * 8 + 8;
    if (at + 8 > length) return;
    uint8_t origin[8];
    if (file.Seek(static_cast<int32_t>(at), 0) < 0 || file.Read(origin, 8) != 8) return;
    const int32_t c = u32(origin), r = u32(origin + 4);
    // An origin outside the map names no place of it.
    if (c < 0 || r < 0 || c >= cols || r >= rows) return;
    column = c;
    row = r;
}

// Towns get numbers from 128 up, the low seven bits of the region with the top bit set: region 5
// gives 133. Other locations count nests downwards, 254 being slot 0 and 253 slot 1. With no nest
// in the slot the answer is 254.
uint32_t BattleMapNumber(uint8_t location) {
    if (location < g_World.townCount) {
        const CTown* t = g_World.GetTown(location);
        return t ? ((t->region & 0x7Fu) | 0x80u) : 0x80u;
    }
    const uint8_t ns = static_cast<uint8_t>(254 - location);
    const CPirateNest* nest = ns < PIRATE_NEST_SLOTS ? g_FleetManager.townAttacks[ns].get() : nullptr;
    return nest ? nest->GetPlanNumber() : 254u;
}

} // namespace townbattle

using townbattle::ScreenToTile;
using townbattle::TileToScreen;

namespace {
// Single-shot figures over the towers: smoke puffs and the fire of a badly hit tower.
constexpr uint8_t kTowerEffectType = 18, kTowerEffectDirection = 32;
constexpr uint32_t kTowerSmokeKind = 36, kTowerFireKind = 176;
// Push weights around a ship's tile, by column offset -2..2 and row offset -4..4.
constexpr int32_t kPush[5][9] = {
    {0, 0, 0, 18, 20, 18, 0, 0, 0},      {0, 28, 43, 55, 60, 55, 43, 28, 0},
    {20, 40, 60, 80, 0, 80, 60, 40, 20}, {0, 28, 43, 55, 60, 55, 43, 28, 0},
    {0, 0, 0, 18, 20, 18, 0, 0, 0},
};
} // namespace

// Null when the town or nest no longer exists. The map stays owned by its town or nest, so the
// pointer must not be kept beyond that owner's life.
const CPlotMap* CShownSeaBattle::LocationPlotMap() const {
    if (!IsNest()) {
        const CTown* t = const_cast<CWorld&>(g_World).GetTown(location);
        return t ? &t->plotMap : nullptr;
    }
    const uint8_t ns = static_cast<uint8_t>(254 - location);
    const CPirateNest* nest = ns < PIRATE_NEST_SLOTS ? g_FleetManager.townAttacks[ns].get() : nullptr;
    return nest ? nest->plotMap.get() : nullptr;
}

// A town's cells are looked up after taking off the origin, a nest's directly. A missing map and
// cells outside it count as water, so nothing there can stop or push a ship.
bool CShownSeaBattle::IsWaterCell(int32_t col, int32_t row) const {
    const CPlotMap* map = LocationPlotMap();
    if (!map) return true;
    const int32_t c = IsNest() ? col : col - originCol, r = IsNest() ? row : row - originRow;
    if (c < 0 || r < 0 || c >= map->width || r >= map->height || !map->IsInGrid(c, r)) return true;
    return townbattle::IsWaterValue(map->cells[static_cast<size_t>(map->CellIndex(c, r))]);
}

void CShownSeaBattle::ToGridCell(int32_t x, int32_t y, int32_t& gx, int32_t& gy) {
    // A place beyond the top or left edge lies in the first cell, as one beyond the other edges
    // lies in the last.
    const int64_t a = static_cast<int64_t>(x) * 64 / TOWN_AREA_W,
                  b = static_cast<int64_t>(y) * 64 / TOWN_AREA_H;
    // The product is taken in 64 bits and before the division, so each cell is one 64th of the
    // area and no precision is lost early.
    gx = static_cast<int32_t>(std::clamp<int64_t>(a, 0, 63));
    gy = static_cast<int32_t>(std::clamp<int64_t>(b, 0, 63));
}

// Grid cells are stored column by column, nonzero for water. Outside the grid is water, which lets
// PushOffLand probe around a ship in an edge cell without a check of its own.
bool CShownSeaBattle::IsWaterGridCell(int32_t gx, int32_t gy) const {
    if (gx < 0 || gy < 0 || gx >= TOWN_GRID || gy >= TOWN_GRID) return true;
    return landGrid[gx * TOWN_GRID + gy] != 0;
}

// Starts with water everywhere and clears the cells in which the centre of a land tile falls.
// Ships' path grids are copied from this one, so it must be built before they are.
void CShownSeaBattle::BuildLandGrid() {
    std::fill(std::begin(landGrid), std::end(landGrid), uint8_t{1});
    const CPlotMap* map = LocationPlotMap();
    plotWidth = map ? static_cast<uint32_t>(std::max(map->width, 0)) : 0;
    plotHeight = map ? static_cast<uint32_t>(std::max(map->height, 0)) : 0;
    // The bounds start reversed so that a nest without land still gives a sound origin: 63 + 0 -
    // 63 is 0, and 2 * 63 - 126 is 0.
    int32_t minX = 63, maxX = 0, minY = 63, maxY = 0;
    const bool nest = IsNest();
    if (nest) originCol = originRow = 0;
    for (uint32_t col = 0; col < plotWidth; ++col)
        for (uint32_t row = 0; row < plotHeight; ++row) {
            if (IsWaterCell(static_cast<int32_t>(col), static_cast<int32_t>(row))) continue;
            int32_t px, py;
            TileToScreen(static_cast<int32_t>(col), static_cast<int32_t>(row), px, py);
            int32_t gx, gy;
            // The view shows heights at 11/17 of their battle length, so a tile's y is stretched
            // back before it is compared with ship positions: 32 becomes 49.
            ToGridCell(px, py * 17 / 11, gx, gy);
            landGrid[gx * TOWN_GRID + gy] = 0;
            minX = std::min(minX, gx), maxX = std::max(maxX, gx);
            minY = std::min(minY, gy), maxY = std::max(maxY, gy);
        }
    // The old area object goes first, so a second build doesn't leave two of them in the
    // collection.
    if (areaObject != SCENE_NONE) removeObjectFromColl(areaObject);
    areaObject = addObjectToColl(COLL_TOWN_AREA, 0, 0, 0, TOWN_AREA_W, TOWN_AREA_H);
    if (nest) {
        // Measures how far the land's middle lies from the grid's: land in columns 10 to 30 gives
        // 40 - 63 = -23, to the left. PlaceFormation takes its direction from this. IsWaterCell
        // doesn't apply it to a nest.
        originCol = minX + maxX - 63;
        originRow = 2 * (minY + maxY) - 126;
    }
}

// Works in battle coordinates, where the stretched tile is a diamond reaching 17 from its centre
// both ways. A ship whose centre is inside it touches at once; otherwise the hull's edges are
// tested against the diamond's.
bool CShownSeaBattle::HullTouchesTile(uint16_t actor, int32_t col, int32_t row) const {
    const CShipActor* a = GetActor(actor);
    if (!a) return false;
    if (col > static_cast<int32_t>(plotWidth) || row > static_cast<int32_t>(plotHeight)) return false;
    int32_t px, py;
    TileToScreen(col, row, px, py);
    py = py * 17 / 11;
    const int32_t dx = a->motion.IntX() - px, dy = a->motion.IntY() - py;
    if (std::abs(dx) + std::abs(dy) <= 17) return true;
    int32_t vx[5], vy[5];
    HullOutline(actor, vx, vy);
    const int32_t cx[4] = {px - 17, px, px + 17, px}, cy[4] = {py, py - 17, py, py + 17};
    for (int e = 0; e < 5; ++e) {
        // The first pass takes the closing edge from corner 4 to corner 0, the others the edges
        // from corner e - 1 to e.
        const int i = e == 0 ? 4 : e - 1, j = e == 0 ? 0 : e;
        for (int k = 0; k < 4; ++k)
            if (townbattle::SegmentsCross(vx[i], vy[i], vx[j], vy[j], cx[k], cy[k], cx[(k + 1) % 4],
                                          cy[(k + 1) % 4]))
                return true;
    }
    return false;
}

// Works in two stages: a coarse look at the nine grid cells around the ship, then the exact tiles.
// Most of the work is skipped for a ship at sea. The weighted land tiles give a direction towards
// the land, and the ship is moved the opposite way, turned aside and slowed.
void CShownSeaBattle::PushOffLand(uint16_t actor) {
    CShipActor* a = GetActor(actor);
    if (!a) return;
    CShipMotion& m = a->motion;
    int32_t gx, gy;
    ToGridCell(m.IntX(), m.IntY(), gx, gy);
    bool land = false;
    for (int32_t i = -1; i <= 1 && !land; ++i)
        for (int32_t j = -1; j <= 1 && !land; ++j)
            land = !IsWaterGridCell(gx + i, gy + j);
    if (!land) return;
    int32_t col, row;
    ScreenToTile(m.IntX(), m.IntY() * 11 / 17, col, row);
    int32_t sx = 0, sy = 0;
    bool touches = false;
    for (int32_t r = row - 4; r <= row + 4; ++r)
        for (int32_t c = col - 2; c <= col + 2; ++c) {
            // Each land tile pulls the sum towards itself, while the hull test only decides
            // whether there is a push at all. Land evenly spread on both sides cancels out and
            // gives no push.
            if (IsWaterCell(c, r)) continue;
            if (HullTouchesTile(actor, c, r)) touches = true;
            const int32_t w = kPush[c - col + 2][r - row + 4];
            if (c < col) sx -= w;
            if (c > col) sx += w;
            if (r < row) sy -= w;
            if (r > row) sy += w;
        }
    if (!touches || (sx == 0 && sy == 0)) return;
    // The two axes have divisors of their own, and half the divisor is added for rounding: an sx
    // of 224 becomes 256.
    sx = (sx * 256 + 112) / 224;
    sy = (sy * 256 + 172) / 344;
    const uint8_t angle = CShipMotion::AngleTo(sx, sy);
    const bool fast = fastMode != 0;
    // The fixed part moves even a ship that stands still: at speed 0 the factor is 2, or 8 in fast
    // mode. Push, turn and braking are all about four times as strong in fast mode and should be
    // changed together.
    const int64_t k = (static_cast<int64_t>(m.speed) / 16 + 8192) / (fast ? 1024 : 4096);
    // Angle 0 points up the screen and y grows downwards, so subtracting the sine and adding the
    // cosine moves the ship away from the land.
    m.x -= static_cast<int32_t>(Sin(angle) * k);
    m.y += static_cast<int32_t>(Cos(angle) * k);
    // Heading relative to the land. From 1 to 63 the land is ahead to the left and the ship turns
    // right; from 193 up it turns left. Dead ahead, abeam or astern the heading is kept.
    const uint8_t d = static_cast<uint8_t>(m.HeadingByte() - angle);
    const int32_t turn = fast ? 2 * 256 : 128;
    if (d >= 1 && d <= 63)
        m.heading = static_cast<uint16_t>(m.heading + turn);
    else if (d >= 193)
        m.heading = static_cast<uint16_t>(m.heading - turn);
    m.speed -= fast ? m.speed / 16 : m.speed / 64;
    if (IsShown()) ViewNotify().BattleSound(60080, m.IntX(), m.IntY() * 22 / 34);
}

// Sets the two sides facing each other across a centre moved towards open water, each in a
// near-square block. The origin must already be known, as the line between the fleets follows from
// it. Draws come from the battle's generator, so their number and order are part of the battle's
// course.
void CShownSeaBattle::PlaceFormation() {
    const int32_t dx = -2 * originCol, dy = -originRow;
    int32_t cx = TOWN_AREA_CX, cy = TOWN_AREA_CY;
    // Only the longer axis moves the centre. A dx of -40 gives (2176 + 220) / 2 = 1198, a dx of 40
    // gives (4352 - 220 + 2176) / 2 = 3154.
    if (std::abs(dx) > std::abs(dy))
        cx = dx < 0 ? (2176 + 11 * (-dx) / 2) / 2 : (4352 - 11 * dx / 2 + 2176) / 2;
    else
        cy = dy < 0 ? (1921 + 11 * (-dy) / 2) / 2 : (3842 - 11 * dy / 2 + 1921) / 2;
    const int32_t len =
        static_cast<int32_t>(ISqrt(static_cast<uint64_t>(int64_t{dx} * dx + int64_t{dy} * dy)));
    // A direction of length 256, so products are shifted down by 8 afterwards. Without any
    // direction the diagonal is used, 181 being about 256 divided by the root of 2.
    const int32_t ux = len ? dx * 256 / len : 181, uy = len ? dy * 256 / len : 181;
    for (uint8_t s = 0; s < 2; ++s) {
        const int32_t count = shipCount[s];
        if (!count) continue;
        const int32_t sign = s == 0 ? 1 : -1;
        // Ships per line, the root of the count rounded up: 9 ships give 3, 10 give 4. An empty
        // side has been skipped above, so count - 1 can't go below zero.
        const int32_t K = static_cast<int32_t>(ISqrt(static_cast<uint64_t>(count - 1))) + 1;
        int32_t line = 0;
        auto lineStart = [&](int32_t& x, int32_t& y) {
            const int32_t dist = 300 + 200 * line;
            x = cx + sign * ((dist * ux) >> 8);
            y = cy + sign * ((dist * uy) >> 8);
            // Moves the start back by half the line's width so that the line is centred; the shift
            // by 9 instead of 8 does the halving. With three ships that is 200, giving places at
            // -200, 0 and 200.
            if (K > 1) {
                x -= ((K - 1) * 200 * uy) >> 9;
                y += ((K - 1) * 200 * ux) >> 9;
            }
        };
        int32_t px, py;
        lineStart(px, py);
        int32_t j = 1;
        const uint16_t head = SideHead(s);
        std::vector<uint16_t> members;
        // The length test ends the walk even if the chain of slots should run in a circle.
        for (uint16_t n = head; n != SCENE_NONE && n < nextSlot.size() && members.size() < nextSlot.size();
             n = nextSlot[n])
            members.push_back(n);
        for (uint16_t n : members) {
            CShipActor* a = GetActor(n);
            if (!a) continue;
            const CShip* ship = a->Ship();
            const uint8_t heading = static_cast<uint8_t>(((ship ? ship->heading : 0) - 5) * 16);
            // A place on land is given up and the next one tried. After 4096 attempts the ship
            // keeps the last place, since Init has already run for it.
            for (int guard = 0; guard < 4096; ++guard) {
                const uint32_t r1 = NextRandom(), r2 = NextRandom();
                // Shifts the place by -64 to 63, scaled by the direction across the fleets' axis,
                // so the ships don't stand in exact rows.
                const int32_t x = px + ((static_cast<int32_t>(r1 & 127) - 64) * uy >> 8);
                const int32_t y = py - ((static_cast<int32_t>(r2 & 127) - 64) * ux >> 8);
                a->motion.Init(static_cast<int16_t>(x), static_cast<int16_t>(y), heading);
                int32_t col, row;
                ScreenToTile(x, y * 11 / 17, col, row);
                const bool onLand = !IsWaterCell(col, row);
                // The place advances after every attempt.
                if (j % K == 0) {
                    ++line;
                    lineStart(px, py);
                } else {
                    px += (200 * uy) >> 8;
                    py -= (200 * ux) >> 8;
                }
                // Only a ship that found water counts towards the line. If the last place of a
                // line is land, j stays put and the following attempts each start a further line.
                if (!onLand) {
                    ++j;
                    break;
                }
            }
            a->UpdateBoxes();
        }
    }
}

// A finished battle is only wound up. Otherwise the fleets are placed once, at the beginning, and
// the view opens if the local merchant takes part and commands the side himself.
void CShownSeaBattle::Show(bool begin) {
    if (over) {
        Finish(1);
        return;
    }
    outriggerLostCountdown = 0;
    if (!begin) return;
    PlaceFormation();
    for (uint8_t i = 0; i < participantCount; ++i) {
        if (sideOwner[i] != g_Session.localMerchantIndex) continue;
        // With the computer in command no view opens here; TakeCommand opens it later.
        if (computerControlled[participantSide[i] & 1]) break;
        g_BattleTable.shownBattle = static_cast<uint8_t>(slot);
        EnterView();
        CreateOverlaySprites();
        break;
    }
}

void CShownSeaBattle::EnterView() {
    // The tower fire of an earlier showing went with its scene.
    for (uint32_t& f : towerFire)
        f = 0;
    ViewNotify().EnterTownSeaBattle(location);
}

// Opens the view on this machine at once, while the change of command travels as a command;
// nothing here touches computerControlled.
void CShownSeaBattle::TakeCommand() {
    g_Session.SendCommand(command_detail::Make(CMD_BATTLE_COMMAND, slot, g_Session.localMerchantIndex, 0));
    g_BattleTable.shownBattle = static_cast<uint8_t>(slot);
    EnterView();
}

// Orders the selected ships to fire at the standing tower in the clicked cell. Towers are stored
// in the town's own cells, so a town's origin comes off first. A click elsewhere changes nothing.
void CShownSeaBattle::ClickTowerCell(int32_t col, int32_t row) {
    if (selection.empty()) return;
    if (!IsNest()) {
        col -= originCol;
        row -= originRow;
    }
    uint8_t t = TOWN_TOWERS;
    for (uint8_t i = 0; i < TOWN_TOWERS; ++i)
        if (towerHitPoints[i] != 0 && towerCol[i] == col && towerRow[i] == row) {
            t = i;
            break;
        }
    if (t == TOWN_TOWERS) return;
    resendSailOrder = 0;
    // One bit for each actor, 64 to a block: actor 70 is bit 6 of block 1.
    std::vector<uint64_t> masks((actorCount + 63) / 64 + 1, 0);
    for (const CShipActor* a : selection)
        if (a) masks[a->actorNo / 64] |= uint64_t{1} << (a->actorNo % 64);
    for (uint32_t block = 0; block < masks.size(); ++block) {
        if (!masks[block]) continue;
        // With 26 commands already waiting a block is left out, and its ships get no order from
        // this click.
        if (g_Session.OutgoingCount() >= 26) continue;
        // The low byte holds the battle's slot, the next the block and the upper half the target:
        // slot 3 with block 1 gives 0x0103 in the lower half.
        const uint32_t p1 = (slot & 0xFF) | ((block & 0xFF) << 8) | (uint32_t{TowerTarget(t)} << 16);
        g_Session.SendCommand(command_detail::Make(CMD_BATTLE_ATTACK, p1,
                                                   static_cast<uint32_t>(masks[block] >> 32),
                                                   static_cast<uint32_t>(masks[block])));
    }
}

void CShownSeaBattle::UpdateShownFrame() {
    UpdateTowerEffects();
    CSeaBattle::UpdateShownFrame();
}

void CShownSeaBattle::UpdateTowerEffects() {
    // Smoke and fire of the towers are figures of this machine's view only: they draw from the
    // process's generator, never from the battle's own.
    CViewNotify& view = ViewNotify();
    const uint32_t now = g_FrameClock.Now();
    // Smoke starts at two thirds of 196000 hit points and fire at one third. A tower that is gone,
    // or has no place, gives up its fire.
    for (uint8_t t = 0; t < TOWN_TOWERS; ++t) {
        const int32_t h = towerHitPoints[t];
        if (h == 0 || towerX[t] == -1) {
            if (towerFire[t]) view.ReleaseBattleFigure(towerFire[t]);
            towerFire[t] = 0;
            continue;
        }
        if (h > 130666) continue;
        // Weaker towers smoke faster: 98000 hit points give a wait of 800, 49000 one of 500.
        const uint32_t pace = 200 + static_cast<uint32_t>(static_cast<int64_t>(h) * 1200 / 196000);
        // The signed difference stays right when the clock's 32 bits wrap round.
        if (static_cast<int32_t>(now - nextSmokeTime[t]) > 0) {
            const int32_t x = towerX[t] + crt::rand() % 20 - 10;
            const int32_t y = (towerY[t] + crt::rand() % 20 - 10) * 11 / 17;
            // At the limit of 130666 this is 254, so within the smoke range the level fits its
            // byte.
            const uint32_t level = static_cast<uint32_t>(25 + static_cast<int64_t>(h) * 345 / 196000) & 0xFF;
            const uint32_t f = view.SpawnBattleFigure(x << 16, y << 16, kTowerEffectType,
                                                      kTowerSmokeKind | level << 16, kTowerEffectDirection);
            if (f) {
                const int32_t vx = (windStrength * Sin(windDirection) + 500) / 1000;
                // The cosine is subtracted because y grows downwards.
                const int32_t vy = (500 - windStrength * Cos(windDirection)) / 1000;
                view.SetEffectDrift(f, vx, vy);
            }
            nextSmokeTime[t] = now + pace;
        } else if (static_cast<int32_t>(nextSmokeTime[t] - (now + pace)) > 0) {
            // Brings a distant time forward once damage has shortened the pace, so the tower
            // needn't wait out the old interval.
            nextSmokeTime[t] = now + pace;
        }
        if (h >= 65334) continue;
        // Below 32667 hit points the variant is 2, from there to 65333 it is 1.
        const uint32_t variant = static_cast<uint32_t>(2 - 6 * static_cast<int64_t>(h) / 196000);
        // A burning fire is kept while it still has a frame and its variant fits; otherwise it is
        // released before the new one takes its handle.
        if (towerFire[t] && view.EffectFrame(towerFire[t]) >= 0 && towerFireVariant[t] == variant) continue;
        if (towerFire[t]) view.ReleaseBattleFigure(towerFire[t]);
        towerFire[t] =
            view.SpawnBattleFigure(towerX[t] << 16, (towerY[t] * 11 / 17) << 16, kTowerEffectType,
                                   variant << 8 | kTowerFireKind | 0x400000u, kTowerEffectDirection);
        towerFireVariant[t] = static_cast<uint8_t>(variant);
    }
}
