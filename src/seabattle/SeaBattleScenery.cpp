// Battle scenery that is game state: the wind and the two obstacle tables.
#include <cstdlib>

#include "Rand.h"
#include "seabattle/BattleMath.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShipActor.h"
#include "world/ViewNotify.h"

namespace {
// Each pair is a and b of an ObstacleEntry; AddObstacleObjects makes the box a + b half tiles on a
// side, so {6, 4} gives a square of ten.
const uint16_t kDamagingSizes[5][2] = {{2, 2}, {3, 2}, {4, 4}, {6, 4}, {6, 5}};
const uint16_t kSlowingSizes[3][2] = {{4, 4}, {4, 4}, {6, 4}};

// Two rows are as high as one column is wide, so 8 columns and 16 rows are the same distance. An
// entry at column 100 blocks 108 and lets 109 through; column 0xFFFF marks an unused entry, which
// blocks nothing.
bool TooClose(const ObstacleEntry& e, uint32_t c, uint32_t row) {
    return e.column != 0xFFFF && std::abs(static_cast<int32_t>(c) - e.column) <= 8 &&
           std::abs(static_cast<int32_t>(row) - e.row) <= 16;
}
} // namespace

// Turns a staggered grid cell into a box; odd rows lie half a tile to the right, hence the row &
// 1. Column 10, row 21 with a = b = 4 gives X = 21 and, in half tiles, x from 18 to 26 and y from
// 14 to 22.
void CSeaBattle::AddObstacleObjects(const ObstacleEntry& e, uint16_t index, bool damaging) {
    const int32_t o = BATTLE_HALF_TILE;
    const int32_t X = 2 * e.column + (e.row & 1);
    const int32_t xl = o * (X - e.a + 1), yl = o * (e.row - e.a - e.b + 1), xh = o * (X + e.b + 1),
                  yh = o * (e.row + 1);
    auto c = [](int32_t v) { return static_cast<int16_t>(v); };
    addObjectToColl(damaging ? COLL_DAMAGING : COLL_SLOWING, index, c(xl), c(yl), c(xh), c(yh));
    addObjectToColl(damaging ? COLL_DAMAGING_MARGIN : COLL_SLOWING_MARGIN, index, c(xl - 200), c(yl - 200),
                    c(xh + 200), c(yh + 200));
}

// Damaging obstacles come first because the slowing ones are tested against them. Rejected tries
// use up random numbers too, so changing the order of draws or tests changes the layout that a
// given random state yields.
void CSeaBattle::GenerateObstacles() {
    auto inActorRange = [&](uint32_t c, uint32_t row) {
        for (uint32_t i = 0; i < rangeObject.size(); ++i) {
            const uint16_t obj = rangeObject[i];
            if (obj == SCENE_NONE || !actors[i]) continue;
            const int32_t xlo = xEnds[2 * obj], xhi = xEnds[2 * obj + 1], ylo = yEnds[2 * obj],
                          yhi = yEnds[2 * obj + 1];
            // Dividing by 34 across and 17 down turns battle units into grid cells: a box from x =
            // 360 to 700 covers columns 10 to 20.
            if (xlo / 34 <= static_cast<int32_t>(c) && static_cast<int32_t>(c) <= xhi / 34 &&
                ylo / 17 <= static_cast<int32_t>(row) && static_cast<int32_t>(row) <= yhi / 17)
                return true;
        }
        return false;
    };
    auto layout = [&](ObstacleEntry* table, int32_t t, const uint16_t(*sizes)[2], uint32_t sizeCount,
                      bool damaging) {
        int32_t i = 0;
        uint32_t fails = 0;
        while (i < t && i < 64) {
            const uint16_t* s = sizes[NextRandom() % sizeCount];
            const uint32_t a = s[0], b = s[1];
            // Keeps the cell clear of the edges for its size: a = 6, b = 4 allows columns 3 to 253
            // and, on the next line, rows 8 to 451.
            const uint32_t c = NextRandom() % (256 - a / 2 - b / 2) + a / 2;
            const uint32_t row = NextRandom() % (452 - (a - 1) - (b - 1)) + (a - 1) + (b - 1);
            bool reject = inActorRange(c, row);
            for (int32_t j = 0; j < i && !reject; ++j)
                reject = TooClose(table[j], c, row);
            // All 64 entries can be read here, since the damaging table is complete and its tail
            // reset. The loop above stops at i because later entries still hold their former
            // contents.
            if (!damaging)
                for (int32_t j = 0; j < 64 && !reject; ++j)
                    reject = TooClose(damagingObstacles[j], c, row);
            if (reject) {
                // After 256 rejections in a row the wanted count drops by one, so a crowded sea
                // ends with fewer obstacles and the loop cannot run for ever.
                if (++fails >= 256) {
                    --t;
                    fails = 0;
                }
                continue;
            }
            table[i] = ObstacleEntry{static_cast<uint16_t>(c), static_cast<uint16_t>(row),
                                     static_cast<uint16_t>(a), static_cast<uint16_t>(b)};
            if (IsShown())
                ViewNotify().PlaceBattleObject(table[i].column, table[i].row, table[i].a, table[i].b,
                                               !damaging);
            AddObstacleObjects(table[i], static_cast<uint16_t>(i), damaging);
            fails = 0;
            ++i;
        }
        for (int32_t j = i; j < 64; ++j)
            table[j] = ObstacleEntry{};
    };
    // Lies between 0 and 192 and clusters round 96, which the next lines turn into none: sums from
    // 64 to 128 give 0, 50 gives 14, 130 gives 2, and either end gives 64.
    const int32_t n = static_cast<int32_t>(NextRandom() % 65 + NextRandom() % 65 + NextRandom() % 65);
    int32_t t = n >= 96 ? n - 128 : 64 - n;
    if (t < 0) t = 0;
    layout(damagingObstacles, t, kDamagingSizes, 5, true);
    const int32_t m = static_cast<int32_t>(NextRandom() % 25 + NextRandom() % 25 + NextRandom() % 25);
    // Folded at the middle with a floor of 12: m = 36 gives 12, m = 35 gives 13, and 0 or 72 gives
    // 48.
    const int32_t u = m >= 36 ? m - 24 : 48 - m;
    layout(slowingObstacles, u, kSlowingSizes, 3, false);
}

// Tests the ship's centre against the tilted figure inside the collision box, then the five edges
// of its hull outline. With the centre inside, the result is true but no normal is set, so a
// caller must look at gotNormal before using normal.
bool CSeaBattle::ObstacleHit(uint16_t object, uint16_t actor, uint8_t* normal, bool* gotNormal) {
    if (gotNormal) *gotNormal = false;
    const CShipActor* A = GetActor(actor);
    if (!A || object >= collCapacity || collOwner[object] >= 64) return false;
    const ObstacleEntry& e =
        (collKind[object] == COLL_DAMAGING ? damagingObstacles : slowingObstacles)[collOwner[object]];
    const int32_t a = e.a, b = e.b;
    if (a + b == 0) return false;
    const int32_t xl = xEnds[2 * object], xh = xEnds[2 * object + 1], yl = yEnds[2 * object],
                  yh = yEnds[2 * object + 1];
    // The corners divide the box sides by b and a and sit 8 units inside. A box from 0 to 160 with
    // a = 6, b = 4 gives left (8, 64), top (64, 8), right (152, 96), bottom (96, 152).
    const int32_t px[4] = {xl + 8, xl + (xh - xl) * b / (a + b), xh - 8,
                           xl + (xh - xl) * a / (a + b)}; // L T R B
    const int32_t py[4] = {yl + (yh - yl) * b / (a + b), yl + 8, yl + (yh - yl) * a / (a + b), yh - 8};
    const int32_t sx = A->motion.IntX(), sy = A->motion.IntY();
    // The sides run at 45 degrees, so inside is a range of x + y and of x - y: in the example
    // above, 72 to 248 and -56 to 56.
    if (sx - sy >= px[0] - py[0] && sx + sy >= px[0] + py[0] && sx + sy <= px[2] + py[2] &&
        sx - sy <= px[2] - py[2])
        return true;
    int32_t vx[5], vy[5];
    HullOutline(actor, vx, vy);
    // The first crossing found supplies the normal, so this order of edges, with the closing edge
    // from 4 to 0 first, is part of the result.
    for (int k : {4, 0, 1, 2, 3}) {
        const int kn = (k + 1) % 5;
        for (int j = 0; j < 4; ++j) {
            const int jn = (j + 1) % 4;
            const int32_t dAx = vx[kn] - vx[k], dAy = vy[kn] - vy[k];
            const int64_t q1x = px[j] - vx[k], q1y = py[j] - vy[k], q2x = px[jn] - vx[k],
                          q2y = py[jn] - vy[k];
            // num1 / den1 tells how far along obstacle side j the hull edge's line cuts it, num2 /
            // den2 how far along the hull edge. With positive denominators both can be checked for
            // 0 to 1 without dividing.
            int64_t num1 = dAx * q1y - dAy * q1x, den1 = dAx * (q1y - q2y) - dAy * (q1x - q2x);
            if (den1 < 0) {
                num1 = -num1;
                den1 = -den1;
            }
            if (num1 < 0 || num1 > den1) continue;
            const int64_t eBx = q2x - q1x, eBy = q2y - q1y;
            int64_t num2 = q1x * eBy - q1y * eBx, den2 = dAx * eBy - dAy * eBx;
            if (den2 < 0) {
                num2 = -num2;
                den2 = -den2;
            }
            if (num2 < 0 || num2 > den2) continue;
            // Outward direction of side j in heading bytes, with 0 up and 64 right: the side from
            // left to top gives 224, the next ones 32, 96 and 160.
            if (normal) *normal = static_cast<uint8_t>(64 * j - 32);
            if (gotNormal) *gotNormal = normal != nullptr;
            return true;
        }
    }
    return false;
}

void CSeaBattle::AdvanceWind() {
    // One number serves the whole step: the low byte decides the turn, the next byte whether the
    // strength moves, the third which way. The number of draws is therefore the same whatever the
    // wind does.
    const uint32_t r = NextRandom();
    const uint32_t d = (r >> 16) & 0xFF;
    // RunSteps lets one fast step stand for 16 ticks, so the chance rises from 1 in 256 to 1 in
    // 16.
    const uint32_t mask = fastMode ? 15 : 255;
    // Kept before either changes, so that a turn alone also sets the clouds drifting anew.
    const uint8_t oldDirection = windDirection, oldStrength = windStrength;
    if ((r & mask) == 0)
        windDirection = static_cast<uint8_t>(windDirection + 8);
    else if ((r & mask) == 1)
        windDirection = static_cast<uint8_t>(windDirection - 8);
    if (((r >> 8) & mask) == 0) {
        // Pulls the strength one step towards a random mean. From 4, d % 10 = 9 gives 7 and a rise
        // to 5, while 0 gives 3 and a fall to 3. At 10 it cannot rise, at 2 it cannot fall.
        const uint32_t g = (d % 10 + windStrength + 2) / 2;
        if (g > windStrength)
            ++windStrength;
        else if (g < windStrength)
            --windStrength;
    }
    // Clouds take the new wind only where the battle is drawn, and never in fast mode.
    if (fastMode || !IsShown() || (oldDirection == windDirection && oldStrength == windStrength)) return;
    int32_t vx, vy;
    CloudVelocity(vx, vy);
    const uint32_t n = IsTownBattle() ? 56 : 224;
    const uint16_t wrapW = IsTownBattle() ? 4552 : 8904, wrapH = IsTownBattle() ? 4042 : 7884;
    for (uint32_t i = 0; i < n; ++i)
        if (overlaySprites[i]) ViewNotify().SetCloud(overlaySprites[i], vx, vy, wrapW, wrapH);
}

// Shows the stored tables without drawing random numbers, so the game state stays as it is.
void CSeaBattle::PlaceObstaclesInView() {
    for (uint32_t i = 0; i < 64; ++i) {
        const ObstacleEntry& d = damagingObstacles[i];
        if (d.column != 0xFFFF) ViewNotify().PlaceBattleObject(d.column, d.row, d.a, d.b, false);
        const ObstacleEntry& s = slowingObstacles[i];
        if (s.column != 0xFFFF) ViewNotify().PlaceBattleObject(s.column, s.row, s.a, s.b, true);
    }
}

void CSeaBattle::CloudVelocity(int32_t& vx, int32_t& vy) const {
    const int64_t s = windStrength;
    vx = static_cast<int32_t>((s * battle::Sin(windDirection) * 54) >> 16);
    vy = static_cast<int32_t>((-594 * s * battle::Cos(windDirection) / 17) >> 16);
}

// Spreads one cloud per cell over a grid of 8 by 7 in a town battle and 16 by 14 otherwise. Filled
// slots are skipped, so a second call just closes gaps.
void CSeaBattle::CreateOverlaySprites() {
    const uint32_t n = IsTownBattle() ? 56 : 224, k = IsTownBattle() ? 8 : 16;
    const uint16_t wrapW = IsTownBattle() ? 4552 : 8904, wrapH = IsTownBattle() ? 4042 : 7884;
    int32_t vx, vy;
    CloudVelocity(vx, vy);
    for (uint32_t i = 0; i < n; ++i) {
        if (overlaySprites[i]) continue;
        // The view's clouds use the C library's numbers: they are this machine's alone.
        const int32_t y = crt::rand() % 281 + static_cast<int32_t>(i / k) * 563 + 141;
        const int32_t x = crt::rand() % 278 + static_cast<int32_t>(i % k) * 556 + 139;
        // The halves are added, not or-ed, so a negative vx borrows from the upper half: vy = 2,
        // vx = -3 packs to 0x0001FFFD.
        const uint32_t packed = static_cast<uint32_t>(vy) * 65536u + static_cast<uint32_t>(vx);
        overlaySprites[i] = ViewNotify().SpawnBattleFigure(x << 16, y << 16, 20, packed, 0);
        if (overlaySprites[i]) ViewNotify().SetCloud(overlaySprites[i], vx, vy, wrapW, wrapH);
    }
}

// Two full passes, black and then white, keep a dark shape from being drawn over a white one.
void CSeaBattle::DrawOverlaySprites() {
    for (uint32_t i = 0; i < 224; ++i) {
        const uint32_t alpha = 50 - (i % 8) * 25 / 16;
        if (overlaySprites[i]) ViewNotify().DrawCloud(overlaySprites[i], true, alpha << 24);
    }
    for (uint32_t i = 0; i < 224; ++i) {
        const uint32_t alpha = 128 - 4 * (i % 8);
        if (overlaySprites[i]) ViewNotify().DrawCloud(overlaySprites[i], false, alpha << 24 | 0xFFFFFFu);
    }
}

void CSeaBattle::ReleaseOverlaySprites() {
    for (uint32_t& c : overlaySprites) {
        if (c) ViewNotify().ReleaseBattleFigure(c);
        c = 0;
    }
}
