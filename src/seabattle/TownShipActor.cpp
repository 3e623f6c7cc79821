/*
 * Steers and fights a single ship before a town or nest. Each tick either follows an ordered
 * course, looks for a target, closes in on one or flees, then moves the ship and lets it aim. The
 * way round land comes from a grid of distances to the goal, built from the battle's land grid and
 * turned into penalties for each direction in motion.blocked, which must be marked before the
 * motion step. Target choice draws from the battle's shared generator, so the order of ticks and
 * draws matters.
 */
#include "seabattle/TownShipActor.h"

#include <algorithm>
#include <cstring>

#include "fleet/FleetManager.h"
#include "seabattle/BattleMath.h"
#include "seabattle/TownBattle.h"

using battle::ISqrt;
using battle::Sin;

namespace {

// Neighbours by direction byte 0, 32, ..., 224.
constexpr int8_t kRingCol[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int8_t kRingRow[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Cells at distance 2 by direction byte 0, 16, ..., 240.
constexpr int8_t kRing2Col[16] = {0, 1, 2, 2, 2, 2, 2, 1, 0, -1, -2, -2, -2, -2, -2, -1};
constexpr int8_t kRing2Row[16] = {-2, -2, -2, -1, 0, 1, 2, 2, 2, 2, 2, 1, 0, -1, -2, -2};
// Staying below 255 keeps the longest way apart from the 255 that MarkPath uses for cells outside
// the grid.
constexpr uint8_t kPathMax = 254;

bool Inside(int32_t c, int32_t r) {
    return c >= 0 && c < TOWN_GRID && r >= 0 && r < TOWN_GRID;
}
// Directions wrap round the byte, so -16 means 240. Values are only raised, so a weaker mark can't
// weaken a stronger one, whatever the order.
void Raise(uint8_t* blocked, int32_t from, int32_t to, uint8_t least) {
    for (int32_t h = from; h <= to; ++h) {
        uint8_t& b = blocked[static_cast<uint8_t>(h)];
        if (b < least) b = least;
    }
}

} // namespace

CShownShipActor::CShownShipActor(uint32_t shipIndex, CShownSeaBattle* b, uint16_t no, uint8_t s)
    : CShipActor(shipIndex, b, b, no, s) {
    motion.openSeaMap = 0;
}

// The constructor accepts no other kind of battle, which is what makes the downcast valid.
CShownSeaBattle* CShownShipActor::Town() const {
    return static_cast<CShownSeaBattle*>(battle);
}

// Searches rings of growing distance, counted in columns plus rows, in a fixed order, so that
// equal grids give the same cell. If there is no water the arguments stay as they were, and the
// caller must test the cell again.
void CShownShipActor::NearestWater(uint16_t& column, uint16_t& row) const {
    const int32_t c0 = column, r0 = row;
    if (Inside(c0, r0) && pathGrid[c0 * TOWN_GRID + r0] != PATH_LAND) return;
    // The farthest corner is 2 * (TOWN_GRID - 1) steps away, so the last ring still reaches it
    // from any cell of the grid.
    for (int32_t k = 1; k < 2 * TOWN_GRID; ++k) {
        // Clockwise from just east of north.
        for (int32_t q = 0; q < 4; ++q) {
            // Each side of ring k has k cells. Ring 1 is east, south, west, north; ring 2 begins
            // with (1, -1) and (2, 0).
            for (int32_t i = 0; i < k; ++i) {
                int32_t a, b;
                switch (q) {
                case 0:
                    a = 1 + i, b = -(k - 1 - i);
                    break;
                case 1:
                    a = k - 1 - i, b = 1 + i;
                    break;
                case 2:
                    a = -1 - i, b = k - 1 - i;
                    break;
                default:
                    a = -(k - 1 - i), b = -1 - i;
                    break;
                }
                const int32_t c = c0 + a, r = r0 + b;
                if (Inside(c, r) && pathGrid[c * TOWN_GRID + r] != PATH_LAND) {
                    column = static_cast<uint16_t>(c);
                    row = static_cast<uint16_t>(r);
                    return;
                }
            }
        }
    }
}

// Spreads outwards from the goal, so each cell ends up with its distance to it and one grid serves
// wherever the ship is. The goal counts 1, a straight step 2 and a diagonal one 3: the goal's
// neighbours get 3 and 4. A goal on land is first moved to the nearest water.
void CShownShipActor::BuildPathGrid(int16_t goalX, int16_t goalY) {
    const CShownSeaBattle* b = Town();
    for (int32_t i = 0; i < TOWN_GRID * TOWN_GRID; ++i)
        pathGrid[i] = b->landGrid[i] ? PATH_UNREACHED : PATH_LAND;
    int32_t gx, gy;
    CShownSeaBattle::ToGridCell(goalX, goalY, gx, gy);
    uint16_t c = static_cast<uint16_t>(gx), r = static_cast<uint16_t>(gy);
    NearestWater(c, r);
    if (pathGrid[c * TOWN_GRID + r] == PATH_LAND) return; // no water at all
    pathGrid[c * TOWN_GRID + r] = 1;
    // One list for each distance, worked through in rising order, takes the place of a sorted
    // queue.
    std::vector<uint16_t> buckets[256];
    buckets[1].push_back(static_cast<uint16_t>(c * TOWN_GRID + r));
    static constexpr int8_t kDc[8] = {0, 1, 0, -1, 1, 1, -1, -1};
    static constexpr int8_t kDr[8] = {-1, 0, 1, 0, -1, 1, 1, -1};
    int32_t empty = 0;
    // A step adds at most 3, so after three empty lists in a row nothing further can follow.
    for (int32_t v = 1; v < 256 && empty < 3; ++v) {
        if (buckets[v].empty()) {
            ++empty;
            continue;
        }
        empty = 0;
        // The size is read anew each time because cells at the top value are added to the very
        // list being walked. For the same reason the cell is copied, not held by reference.
        for (size_t i = 0; i < buckets[v].size(); ++i) {
            const uint16_t cell = buckets[v][i];
            const int32_t cc = cell / TOWN_GRID, cr = cell % TOWN_GRID;
            const int32_t here = pathGrid[cell];
            for (int32_t n = 0; n < 8; ++n) {
                const int32_t nc = cc + kDc[n], nr = cr + kDr[n];
                if (!Inside(nc, nr)) continue;
                uint8_t& to = pathGrid[nc * TOWN_GRID + nr];
                if (to == PATH_LAND) continue;
                // A long way stops at the top value rather than wrapping round to a short one.
                const uint8_t value =
                    static_cast<uint8_t>(std::min<int32_t>(here + (n < 4 ? 2 : 3), kPathMax));
                // Only a real improvement is listed, which ends the spread. A cell may still stand
                // in an earlier and a later list; the later entry reads the lower value and
                // changes nothing.
                if (to > value) {
                    to = value;
                    buckets[value].push_back(static_cast<uint16_t>(nc * TOWN_GRID + nr));
                }
            }
        }
    }
}

// Turns the grid around the ship into penalties for directions. The grid is rebuilt only when the
// goal enters another cell. It is also built when there is none yet, even without a goal, because
// the land marks are needed in any case.
void CShownShipActor::MarkPath() {
    const bool fleeing = (flags & ACTOR_FLEEING) != 0;
    const bool hasGoal = motion.goalX != -1;
    if ((!fleeing && hasGoal) || pathGoalCol == -1) {
        int32_t gx, gy;
        CShownSeaBattle::ToGridCell(motion.goalX, motion.goalY, gx, gy);
        if (gx != pathGoalCol || gy != pathGoalRow) {
            pathGoalCol = static_cast<int16_t>(gx);
            pathGoalRow = static_cast<int16_t>(gy);
            BuildPathGrid(motion.goalX, motion.goalY);
        }
    }
    int32_t sc, sr;
    CShownSeaBattle::ToGridCell(motion.IntX(), motion.IntY(), sc, sr);
    const uint8_t own = pathGrid[sc * TOWN_GRID + sr];
    // A ship whose own cell counts as land takes 255, so reachable water beside it looks like
    // progress.
    const int32_t v = own == PATH_LAND ? 255 : own;
    for (int32_t e = 0; e < 8; ++e) {
        const int32_t nc = sc + kRingCol[e], nr = sr + kRingRow[e];
        const bool inside = Inside(nc, nr);
        const int32_t c = inside ? pathGrid[nc * TOWN_GRID + nr] : 255;
        const int32_t h = 32 * e;
        if (inside && c == PATH_LAND) {
            // Land in the next cell closes 31 steps to either side with 192, well above the 128
            // from which Tick takes in sail.
            for (int32_t k = h - 31; k <= h + 31; ++k)
                motion.blocked[static_cast<uint8_t>(k)] = 192;
            continue;
        }
        // In flight or without a goal only land matters, since the distances may belong to an
        // older goal.
        if (fleeing || !hasGoal) continue;
        // With 7 in the ship's own cell, a neighbour of 7 or more costs 64, one of 6 costs 16 and
        // one of 5 is free.
        if (c >= v) Raise(motion.blocked, h - 16, h + 16, 64);
        if (v == c + 1) Raise(motion.blocked, h - 16, h + 16, 16);
    }
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t nc = sc + kRing2Col[i], nr = sr + kRing2Row[i];
        if (!Inside(nc, nr) || pathGrid[nc * TOWN_GRID + nr] != PATH_LAND) continue;
        const int32_t h = 16 * i;
        // Land two cells away only discourages. For direction 64, 49 to 79 get at least 64, while
        // 1 to 48 and 80 to 127 get at least 16.
        Raise(motion.blocked, h - 15, h + 15, 64);
        Raise(motion.blocked, h + 16, h + 63, 16);
        Raise(motion.blocked, h - 63, h - 16, 16);
    }
}

// Draws an enemy at random in proportion to its weight; attackers also count the standing towers.
// Nothing happens while the start delay runs.
void CShownShipActor::ChooseTarget() {
    CShownSeaBattle* b = Town();
    if (startDelay != 0 || !b) return;
    const bool attacker = !IsDefender();
    const uint16_t head = b->SideHead(EnemySide());
    int64_t W = 0;
    for (uint16_t n = head; n != SCENE_NONE && n < b->nextSlot.size(); n = b->nextSlot[n])
        if (const CShipActor* e = b->GetActor(n); e && !e->IsOut()) W += e->TargetWeight();
    if (attacker)
        for (uint8_t t = 0; t < TOWN_TOWERS; ++t)
            if (b->towerHitPoints[t] > 0) W += 13107200 / b->towerHitPoints[t];
    // Draws from 1 to W. With weights 30 and 70, a draw of 30 takes the first ship and 31 the
    // second. With no weight at all the generator isn't touched.
    int64_t r = W > 0 ? static_cast<int64_t>(b->NextRandom() % static_cast<uint64_t>(W)) + 1 : 0;
    for (uint16_t n = head; n != SCENE_NONE && n < b->nextSlot.size(); n = b->nextSlot[n]) {
        const CShipActor* e = b->GetActor(n);
        if (!e || e->IsOut()) continue;
        r -= e->TargetWeight();
        if (r < 1) {
            target = e->actorNo;
            return;
        }
    }
    if (attacker)
        for (uint8_t t = 0; t < TOWN_TOWERS; ++t)
            if (b->towerHitPoints[t] > 0) {
                target = TowerTarget(t);
                return;
            }
    target = 0xFFFF;
}

// Sets or clears the fleeing flag of a computer's ship. A defender stays if it matches the fire
// power of either side or is within 200 of its side's centre on both axes. An attacker weighs
// fire, boarding and its own condition.
void CShownShipActor::TownFleeDecision() {
    CShownSeaBattle* b = Town();
    const CShip* ship = Ship();
    if (!ship) return;
    const int32_t x = motion.IntX(), y = motion.IntY();
    if (IsDefender()) {
        const int64_t fv = FightingValue();
        const bool strong = fv >= static_cast<int64_t>(b->sideFirePower[1]) ||
                            fv >= static_cast<int64_t>(b->sideFirePower[0]);
        const bool home = std::abs(static_cast<int64_t>(b->sideCentreX[1]) - x) <= 200 &&
                          std::abs(static_cast<int64_t>(b->sideCentreY[1]) - y) <= 200;
        if (strong || home)
            flags &= ~ACTOR_FLEEING;
        else
            flags |= ACTOR_FLEEING;
        return;
    }
    const uint32_t M = static_cast<uint32_t>(std::max(ship->maxCondition, 0));
    // The condition below which an attacker flees, held between a quarter and two thirds of its
    // maximum. For a maximum of 3000, an enemy strength of 2 gives 280, raised to 750, and a
    // strength of 10 gives 1400 unchanged.
    uint32_t L = 140u * b->sideMaxStrength[1];
    if (2 * M < 3 * L) L = 2 * M / 3;
    if (4 * L < M) L = M >> 2;
    // An undamaged attacker fights on until some ship of its side flees. From then on
    // sideZeroFleeing makes the undamaged ones weigh the odds too.
    if (static_cast<uint32_t>(ship->condition) == startCondition && b->sideZeroFleeing == 0) {
        flags &= ~ACTOR_FLEEING;
        return;
    }
    const uint64_t c = b->sideCourage[0];
    const uint64_t FP0 = b->sideFirePower[0], FP1 = b->sideFirePower[1];
    const int64_t BO0 = b->sideMaxBoarding[0], CR1 = b->sideMaxCrew[1];
    const int64_t ci = static_cast<int64_t>(c);
    // Being weaker in both fire and boarding is enough, and so is being far weaker in one. With a
    // courage of 2, fire powers of 100 against 900 give 800 < 900, so the ship flees.
    const bool flee = (FP0 * c < FP1 && BO0 * ci < CR1 * 2) || FP0 * c * 4 < FP1 || BO0 * ci * 3 < CR1 ||
                      static_cast<uint32_t>(std::max(ship->condition, 0)) < L ||
                      (ship->weaponStrength == 0 && ship->crew < CR1 * 2);
    if (flee) {
        flags |= ACTOR_FLEEING;
        b->sideZeroFleeing = 1;
    } else {
        flags &= ~ACTOR_FLEEING;
    }
}

// StartTick comes first and may end the tick, as may a held grapple. Flight is decided before
// targets are looked at, because the flag picks the branch below.
void CShownShipActor::Tick(uint8_t wind) {
    CShownSeaBattle* b = Town();
    CShip* ship = Ship();
    if (!b || !ship) return;
    // The slow-down waits until the wreck lies at its sinking heading, alike on every machine.
    if (!StartTick(wind, true, TOWN_AREA_W, TOWN_AREA_H)) return;
    const int32_t x = motion.IntX(), y = motion.IntY();
    const uint8_t own = OwnSide();
    if ((flags & ACTOR_GRAPPLED) && HoldGrapple(target < b->actorCount ? ActorAt(target) : nullptr)) return;
    const bool computer = IsComputer();
    // A player's ship without a target sails as ordered. Once the battle is over it takes the
    // branch without a target below instead.
    if (!b->over && !computer && target == 0xFFFF && !(flags & ACTOR_FLEEING)) {
        FollowOrderedCourse();
        return;
    }
    if (startDelay == 0 && computer) TownFleeDecision();
    if (IsDefender() && (flags & ACTOR_FLEEING)) {
        bool standing = false;
        for (uint8_t t = 0; t < TOWN_TOWERS; ++t)
            standing = standing || b->towerHitPoints[t] != 0;
        // Defenders flee only while a tower stands; with the last one gone they go back to
        // fighting.
        if (!standing) flags &= ~ACTOR_FLEEING;
    }
    // No target.
    if (!(flags & ACTOR_FLEEING) && target == 0xFFFF) {
        // Tells MarkPath there is no goal, so only land is marked. A target chosen here is first
        // acted on in the next tick.
        motion.goalX = -1;
        if (computer) {
            ChooseTarget();
            MarkPath();
        }
        MotionStep(computer ? 1 : 0, true);
        UpdateBoxes();
        return;
    }
    if (!(flags & ACTOR_FLEEING)) {
        // Uses the goal left by the previous tick, as the new one is set further down.
        MarkPath();
        const uint8_t tower = TowerOfTarget(target);
        CShipActor* T = tower == 255 && target < b->actorCount ? ActorAt(target) : nullptr;
        bool drop;
        if (tower != 255) {
            // The range is tested first, so the hit points are never read beyond the towers.
            drop = tower >= TOWN_TOWERS || b->towerHitPoints[tower] == 0;
        } else {
            drop = !T || T->IsOut();
            // Only a computer's ship gives up a target on its own side; a player's order to follow
            // a friend stands.
            if (!drop && computer) drop = b->participantSide[T->side] == own || HeldByWeakerShip(*T);
        }
        if (drop) {
            DropTarget(computer);
            return;
        }
        int32_t dx, dy;
        bool enemyTarget, engage;
        if (tower != 255) {
            // If the tower's cell is land, BuildPathGrid leads the ship to the nearest water
            // instead.
            motion.goalX = b->towerX[tower];
            motion.goalY = b->towerY[tower];
            dx = b->towerX[tower] - x;
            dy = b->towerY[tower] - y;
            enemyTarget = true;
            engage = false;
        } else {
            motion.goalX = static_cast<int16_t>(T->motion.IntX());
            motion.goalY = static_cast<int16_t>(T->motion.IntY());
            int64_t third;
            PredictOffset(*T, dx, dy, third);
            enemyTarget = b->participantSide[T->side] != own;
            engage = enemyTarget && CanEngage(*T, 0);
        }
        const int64_t d2 = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
        if (enemyTarget) BlockBorders(x, y, dx, dy, engage, TOWN_AREA_W - 400, TOWN_AREA_H - 400);
        const bool close = tower == 255 && closeRange;
        // Squared distances: 300 and 360 at close range, otherwise about 451 and 480. Beyond the
        // second one the keep-distance flag is dropped again.
        const int64_t nearD = close ? 90000 : 203400, farD = close ? 129600 : 230400;
        NearTarget(d2, nearD, enemyTarget);
        // Near enough, the ship stops approaching and turns its side to the target, unless it can
        // engage an enemy ship.
        if (d2 < farD && (flags & ACTOR_KEEP_DISTANCE) && (tower != 255 || !engage)) {
            motion.goalX = -1;
            TurnToBroadside(dx, dy);
            if (sailDelay == 0) {
                const uint8_t h = motion.HeadingByte();
                // One free direction among the heading and its two neighbours is enough to set
                // more sail; otherwise sail is taken in.
                const bool open = motion.blocked[h] < 129 ||
                                  motion.blocked[static_cast<uint8_t>(h + 1)] < 129 ||
                                  motion.blocked[static_cast<uint8_t>(h - 1)] < 129;
                SailStep(open ? (motion.sails < 4 ? 1 : 0) : (motion.sails > 0 ? -1 : 0));
            }
            MotionStep(0, true);
        } else {
            flags &= ~ACTOR_KEEP_DISTANCE;
            // Only a value above 128 costs sail, so the milder marks of 16 and 64 affect the
            // choice of direction but not the speed here.
            if (sailDelay == 0 && motion.blocked[motion.HeadingByte()] > 128 && motion.sails > 0)
                SailStep(-1);
            MotionStep(1, true);
        }
    } else {
        MarkPath();
        int64_t dx, dy;
        // Defenders run to the centre of their own side, attackers away from it. An attacker with
        // x or y under 400 heads away from the middle of the area instead.
        if (IsDefender()) {
            dx = static_cast<int64_t>(b->sideCentreX[1]) - x;
            dy = static_cast<int64_t>(b->sideCentreY[1]) - y;
        } else if (x < 400 || y < 400) {
            dx = x - TOWN_AREA_CX;
            dy = y - TOWN_AREA_CY;
        } else {
            dx = x - static_cast<int64_t>(b->sideCentreX[1]);
            dy = y - static_cast<int64_t>(b->sideCentreY[1]);
        }
        FlightOffset(x, y, dx, dy);
        // The goal is stored in 16 bits, so a distant one is cut to the range rather than wrapped
        // to the opposite side.
        motion.goalX = static_cast<int16_t>(std::clamp<int64_t>(x + dx, INT16_MIN, INT16_MAX));
        motion.goalY = static_cast<int16_t>(std::clamp<int64_t>(y + dy, INT16_MIN, INT16_MAX));
        MotionStep(1, true);
    }
    UpdateBoxes();
    if (target != 0xFFFF || computer) AimAndFire(0);
}

// Finds the nearest candidate for each broadside, then fires the loaded ones. With anyTarget set,
// a ship that found nothing in its beam windows gets a second, wider search.
void CShownShipActor::AimAndFire(uint8_t anyTarget) {
    CShownSeaBattle* b = Town();
    const CShip* ship = Ship();
    if (!b || !ship || ship->weaponStrength == 0) return;
    if (IsOut() || (flags & (ACTOR_GRAPPLED | ACTOR_SURRENDERED))) return;
    if (reload[0] && reload[1]) return;
    const uint8_t own = OwnSide(), enemy = EnemySide();
    const bool computer = IsComputer(), attacker = !IsDefender();
    const uint8_t hb = motion.HeadingByte();
    const int32_t x = motion.IntX(), y = motion.IntY();
    // Squared distances a candidate must beat, passed through FriendArcLimits before the search.
    // Each tower picked lowers its side's limit, so a later one must be nearer.
    int64_t lim[2] = {INT32_MAX, INT32_MAX}; // port, starboard
    FriendArcLimits(lim);
    // Per broadside the nearest candidate: a ship (with its predicted offset) or a tower.
    struct Pick {
        CShipActor* ship = nullptr;
        int tower = -1;
        int32_t aimX = 0, aimY = 0;
    } pick[2];
    auto walkEnemies = [&](auto&& fn) {
        for (uint16_t n = b->SideHead(enemy); n != SCENE_NONE && n < b->nextSlot.size(); n = b->nextSlot[n])
            if (CShipActor* e = b->GetActor(n); e && !e->IsOut()) fn(*e);
    };
    // Before a town every enemy ship counts, surrendered or grappled or not.
    walkEnemies([&](CShipActor& e) {
        // A player's ship aims only at its own target, a computer's at whatever enemy lies in the
        // window.
        if (!anyTarget && ((!computer && e.actorNo != target) || CanEngage(e, 1))) return;
        int32_t dx, dy;
        const int s = ShipInWindow(e, lim, dx, dy);
        if (s >= 0) pick[s] = {&e, -1, x + dx, y + dy};
    });
    // Towers, for the attackers: straight at them, in the narrow beam windows.
    for (uint8_t t = 0; attacker && t < TOWN_TOWERS; ++t) {
        if (b->towerHitPoints[t] <= 0) continue;
        if (!(computer || anyTarget || target == TowerTarget(t))) continue;
        const int32_t dx = b->towerX[t] - x, dy = b->towerY[t] - y;
        const int64_t d2 = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
        const uint8_t rel = static_cast<uint8_t>(CShipMotion::AngleTo(dx, dy) - hb);
        // Measured from the heading, 64 is square to starboard and 192 to port, each with 8 steps
        // of play. With a heading of 32, a tower at bearing 96 gives 64, so starboard.
        const int s = rel >= 56 && rel <= 72 ? 1 : rel >= 184 && rel <= 200 ? 0 : -1;
        if (s < 0 || d2 > 230400 || d2 >= lim[s]) continue;
        lim[s] = d2;
        pick[s] = {nullptr, t, b->towerX[t], b->towerY[t]};
    }
    bool found = false, fired = false;
    for (uint8_t s = 0; s < 2; ++s) {
        const Pick& p = pick[s];
        if (!p.ship && p.tower < 0) continue;
        // Set even while that side reloads, so a target already in the window prevents the wider
        // search below.
        found = true;
        if (reload[s]) continue;
        if (!b->fastMode) {
            FireBroadside(s, static_cast<int16_t>(p.aimX), static_cast<int16_t>(p.aimY));
            fired = true;
            continue;
        }
        uint8_t count = 0;
        // In fast mode no shots fly: the damage for the distance is worked out and applied at
        // once, and the reload time is set here.
        const uint32_t damage =
            BroadsideDamage(s, static_cast<uint16_t>(ISqrt(static_cast<uint64_t>(lim[s]))), &count, nullptr);
        if (count == 0) continue;
        // Ordinary hits stop counting at 127, while a hit on a surrendered ship writes 255, which
        // they can't reach.
        if (b->hitCount[own] < 127) ++b->hitCount[own];
        // Cut to the signed range first, as a larger unsigned value would turn negative and not
        // count as damage.
        const int32_t hit = static_cast<int32_t>(std::min<uint32_t>(damage, INT32_MAX));
        if (p.ship) {
            if (p.ship->flags & ACTOR_SURRENDERED) b->hitCount[own] = 255;
            p.ship->TakeDamage(hit, -1, 3);
        } else {
            b->DamageTower(static_cast<uint8_t>(p.tower), hit);
        }
        if (b->pirateSides == own + 1) b->RaiseCaptureLevel(14);
        reload[s] = 150;
    }
    if (!anyTarget || found || fired || b->fastMode) return;
    // Anything at all, nearest per broadside, towers included for the attackers.
    Pick any[2];
    // Takes any bearing: less than half a turn clockwise from the heading is starboard, the rest
    // port. The limits still apply.
    auto consider = [&](int32_t tx, int32_t ty, CShipActor* e, int tower) {
        const int32_t dx = tx - x, dy = ty - y;
        const int64_t d2 = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
        const int s = static_cast<uint8_t>(CShipMotion::AngleTo(dx, dy) - hb) < 128 ? 1 : 0;
        if (d2 >= lim[s]) return;
        lim[s] = d2;
        any[s] = {e, tower, tx, ty};
    };
    walkEnemies([&](CShipActor& e) { consider(e.motion.IntX(), e.motion.IntY(), &e, -1); });
    for (uint8_t t = 0; attacker && t < TOWN_TOWERS; ++t)
        if (b->towerHitPoints[t] > 0) consider(b->towerX[t], b->towerY[t], nullptr, t);
    bool have[2];
    for (uint8_t s = 0; s < 2; ++s)
        have[s] = (any[s].ship || any[s].tower >= 0) && reload[s] == 0;
    if (!have[0] && !have[1]) return;
    // With both sides loaded the nearer target wins, and starboard if they are equally far. Only
    // one broadside is fired.
    const uint8_t s = have[0] && have[1] ? (lim[1] <= lim[0] ? 1 : 0) : have[1] ? 1 : 0;
    FireBroadside(s, static_cast<int16_t>(any[s].aimX), static_cast<int16_t>(any[s].aimY));
}
