// Path creatures: citizens on the town's roads.
#include "townview/PathCreature.h"

#include <algorithm>
#include <cstdlib>

#include "townview/IsoObject.h"
#include "townview/Kutsche.h"
#include "townview/LightningView.h"
#include "townview/SiegeScene.h"

namespace {

CLightningView* View() {
    return g_pLightningView;
}

int32_t Rand() {
    return ViewRandom().Next();
}

} // namespace

// The sidestep shrinks with the coach's distance: 8 up to 23, 5 at 38, 1 at 62 and nothing from 63
// on. A negative distance also gives none.
int32_t CPathCreature::CoachSideStep(int32_t distance) {
    if (distance < 0 || distance >= 68) return 0;
    return distance < 18 ? 8 : (68 - distance) / 6;
}

// State 1 walks a forward path and state 2 a backward one; state 0 is a citizen off the roads, who
// has no path.
const std::vector<std::array<int32_t, 2>>* CPathCreature::CurrentPath() const {
    CLightningView* v = View();
    if (!v || pathState == 0) return nullptr;
    const auto& table = pathState == 1 ? v->ForwardPaths() : v->BackwardPaths();
    return pathNumber < table.size() ? &table[pathNumber] : nullptr;
}

// While a corner is being rounded, its two points take the place of the path's own point. False
// means that there is nothing to walk to.
bool CPathCreature::Target(int32_t& tx, int32_t& ty) const {
    if (cornerState == 1) {
        tx = corner1[0], ty = corner1[1];
        return true;
    }
    if (cornerState == 2) {
        tx = corner2[0], ty = corner2[1];
        return true;
    }
    const auto* path = CurrentPath();
    if (!path || pointIndex >= path->size()) return false;
    tx = (*path)[pointIndex][0];
    ty = (*path)[pointIndex][1];
    return true;
}

// The parameter's upper half chooses the start: 0 wanders freely, 1 enters a road at its
// beginning, 2 sets out on the way back from a spot out of sight, and anything else is finished at
// once. The low byte is the road, so 0x00020001 asks for the way back on road 1.
void CPathCreature::PlaceOnPathOrFree(CCreatureVars* set, int32_t px, int32_t py, uint8_t d, int16_t ownIndex,
                                      uint32_t parameter) {
    index = ownIndex;
    direction = d;
    phase = StartSequence(set, 2);
    if (phase == 255) phase = 0;
    Init(0, true, false, false);
    x = px;
    y = py;
    pathState = 0;
    const uint32_t high = parameter >> 16;
    const uint32_t n = parameter & 0xFF;
    if (high == 1) {
        EnterPath(set, n, true);
    } else if (high == 2) {
        // An x of 5000 is a mark for EnterPath to choose the starting point itself. The wanted
        // road is tried first, then two others by number modulo 3. If none takes him, he is marked
        // as finished, and the first Walk returns false.
        x = 5000 << 16;
        bool entered = false;
        for (uint32_t k = 0; k < 3 && !entered; ++k)
            entered = EnterPath(set, k == 0 ? n : (n + k) % 3, false);
        if (!entered) {
            finishedOnPath = 1;
            pathState = 2;
            x = px;
        }
    } else if (high != 0) {
        finishedOnPath = 1;
        pathState = 2;
    }
    const uint8_t keepPhase = phase;
    // The road state chosen above is saved round PlaceWalker and put back, so that the general
    // placing cannot undo it.
    const uint8_t state = pathState, pi = pointIndex, cs = cornerState, lo = loose;
    PlaceWalker(x, y, direction, set, ownIndex);
    pathState = state, pointIndex = pi, cornerState = cs, loose = lo;
    phase = keepPhase;
    // A wanted direction that differs from the present one would make Walk begin with a turn.
    if (pathState != 0) wanted = direction;
}

// Puts the walker on road n in one of three ways: at the start of the forward path, at a hidden
// point of the backward path, or on the backward path from where he stands now. Returns false if
// no fitting point is found.
bool CPathCreature::EnterPath(CCreatureVars* set, uint32_t n, bool atStart) {
    CLightningView* v = View();
    // The number is checked against the forward paths only, but it also indexes the backward ones,
    // so both tables must have the same length.
    if (!v || v->ForwardPaths().empty() || n >= v->ForwardPaths().size()) return false;
    finishedOnPath = 0;
    sideX = sideY = 0;
    cornerState = 255;
    auto enter = [&] {
        loose = 1;
        hurry = 0;
        return true;
    };
    if (atStart) {
        const auto& path = v->ForwardPaths()[n];
        if (path.size() < 2) return false;
        x = path[0][0] << 16;
        y = path[0][1] << 16;
        direction = DirectionOf(path[1][0] - path[0][0], path[1][1] - path[0][1]);
        SetHeading(direction, set);
        pathNumber = static_cast<uint8_t>(n);
        // He stands on point 0, so point 1 is the first to walk to.
        pointIndex = 1;
        pathState = 1;
        return enter();
    }
    const auto& path = v->BackwardPaths()[n];
    if (path.size() < 2) return false;
    if ((x >> 16) == 5000) {
        // Takes the first point whose tile lacks the walkable mark. It starts at 1 because the
        // point before it gives the direction, and ends below 255 because the index is kept in a
        // byte. If that point is near the view the attempt fails, so that he does not appear in
        // plain sight.
        for (size_t i = 1; i < path.size() && i < 255; ++i) {
            int32_t c, r;
            v->ScreenToTile(path[i][0], path[i][1], c, r);
            if (v->IsWalkableMark(c, r)) continue;
            if (v->IsNearView(path[i][0], path[i][1])) return false;
            // He comes out of town: he stands on the point facing the way he came, out of
            // sight, and turns round on it for the road ahead.
            x = path[i][0] << 16;
            y = path[i][1] << 16;
            direction = DirectionOf(path[i - 1][0] - path[i][0], path[i - 1][1] - path[i][1]);
            SetHeading(direction, set);
            pathNumber = static_cast<uint8_t>(n);
            pointIndex = static_cast<uint8_t>(i);
            pathState = 2;
            return enter();
        }
        return false;
    }
    int32_t fc, fr;
    v->ScreenToTile(IntX(), IntY(), fc, fr);
    int32_t fx, fy;
    v->TileToScreen(fc, fr, fx, fy);
    // Searches from the far end, so that he joins the road as far along as he can. The window of
    // 170 by 110 is ten steps of 17 by 11.
    for (size_t i = path.size() - 1; i-- > 0;) {
        if (i >= 255) continue;
        const int32_t dxp = path[i][0] - IntX(), dyp = path[i][1] - IntY();
        if (std::abs(dxp) > 170 || std::abs(dyp) > 110) continue;
        int32_t pc, pr;
        v->ScreenToTile(path[i][0], path[i][1], pc, pr);
        // Already on the road's tile: he moves onto the point itself and heads for the one after
        // it.
        if (pc == fc && pr == fr) {
            x = path[i][0] << 16;
            y = path[i][1] << 16;
            if (i + 1 >= path.size()) return false;
            direction = DirectionOf(path[i + 1][0] - path[i][0], path[i + 1][1] - path[i][1]);
            SetHeading(direction, set);
            pathNumber = static_cast<uint8_t>(n);
            pointIndex = static_cast<uint8_t>(i + 1);
            pathState = 2;
            cornerState = 0;
            return enter();
        }
        int32_t px, py;
        v->TileToScreen(pc, pr, px, py);
        const int32_t dx = px - fx, dy = py - fy;
        // Only points straight along a tile diagonal qualify. An offset of 51 and 33 gives 561 on
        // both sides and means 3 steps; a zero offset is the walker's own tile.
        if (11 * std::abs(dx) != 17 * std::abs(dy) || dx == 0) continue;
        const int32_t steps = std::abs(dx) / 17;
        if (steps > 10) continue;
        // Directions run clockwise with 256 to the full circle: 32 is up and right, 96 down and
        // right, 160 down and left, 224 up and left.
        const uint8_t d = dy < 0 ? (dx > 0 ? 32 : 224) : (dx > 0 ? 96 : 160);
        int32_t c = fc, r = fr;
        bool open = true;
        // Each tile on the way must let him in; a single closed one rules this point out, and the
        // search goes on.
        for (int32_t s = 0; s < steps && open; ++s) {
            v->StepTile(c, r, d);
            open = CanEnterCell(c, r, index, true, false);
        }
        if (!open) continue;
        x = fx << 16;
        y = fy << 16;
        direction = d;
        SetHeading(d, set);
        pathNumber = static_cast<uint8_t>(n);
        pointIndex = static_cast<uint8_t>(i);
        pathState = 2;
        return enter();
    }
    return false;
}

void CPathCreature::ComputeSideSteps(const CCreatureVars*) {
    // Coaches share the roads with walkers; the nearest one on the same road pushes the
    // walker to the right of its way.
    sideX = sideY = 0;
    // Without a road or a coach there is nothing to avoid, and the sidestep stays zero.
    if (pathState == 0 || !CKutsche::Head()) return;
    const int32_t c = CoachSideStep(CKutsche::NearestOnRoad(IntX(), IntY(), pathNumber));
    if (c == 0) return;
    // Right of the direction: north-east walkers step south-east, and so on round.
    const uint8_t right = static_cast<uint8_t>(direction + 64);
    // Direction 32 has 96 on its right, which gives +1 in both x and y.
    const int32_t sx = (right > 0 && right < 128) ? 1 : (right > 128 ? -1 : 0);
    const int32_t sy = (right > 64 && right < 192) ? 1 : (right < 64 || right > 192 ? -1 : 0);
    sideX = sx * c;
    // The vertical part follows the tile's shape: a step of 8 across gives 11 * 8 / 17 = 5 down or
    // up.
    sideY = sy * (11 * c / 17);
}

// Moves a walker by one frame and returns false when his walk is over. Off the roads it hands over
// to WanderStep. On a road it first looks for a corner, then finishes any turn on the spot, and
// only then moves towards the target.
bool CPathCreature::Walk(CCreatureVars* set) {
    if (!KeepInScene()) return false;
    if (pathState == 0) return WanderStep(set);
    if (pathState == 2 && finishedOnPath) return false;
    CLightningView* v = View();
    const auto* path = CurrentPath();
    if (!v || !set || !path || path->empty()) return false;
    if (pointIndex >= path->size()) pointIndex = static_cast<uint8_t>(path->size() - 1);
    // Corner: a quarter turn left ahead is rounded through two tile centres.
    if (cornerState == 255) {
        cornerState = 0;
        // Direction and next leg are compared once for each point: 255 means not yet looked at,
        // and 0 that no corner is being rounded.
        if (pointIndex + 1u < path->size()) {
            const auto& a = (*path)[pointIndex];
            const auto& b = (*path)[pointIndex + 1];
            const uint8_t leg = DirectionOf(b[0] - a[0], b[1] - a[1]);
            if (leg == static_cast<uint8_t>(wanted - 64)) {
                int32_t c, r;
                v->ScreenToTile(a[0], a[1], c, r);
                int32_t c1 = c, r1 = r, c2 = c, r2 = r;
                // The first point is one tile before the corner and the second one tile after it,
                // so he cuts across. Coming along 96 with a leg of 32, he walks 64 between the
                // two.
                v->StepTile(c1, r1, static_cast<uint8_t>(wanted - 128));
                v->StepTile(c2, r2, leg);
                v->TileToScreen(c1, r1, corner1[0], corner1[1]);
                v->TileToScreen(c2, r2, corner2[0], corner2[1]);
                cornerState = 1;
            }
        }
    }
    // Citizens run while the town is besieged, and walk again once it is not.
    const bool siege = v->TownUnderSiege();
    if (!siege) hurry = 0;
    uint8_t p;
    {
        const CScopedPeriod pace(hurry ? set : nullptr, 3);
        p = Advance(set, *this);
    }
    if (direction != wanted) {
        // He turns one notch for each new animation phase and stays on his spot meanwhile. A
        // sequence other than walking, told by the low five bits, is replaced at once if the set
        // has a walking one.
        if (p != phase) {
            uint8_t d = direction;
            TurnToward(d, wanted, set->directions >= 8 ? 8 : set->directions);
            if ((currentCode & 31) != 2) {
                const uint8_t s = StartSequence(set, 2);
                if (s != 255) p = s;
            } else {
                QueueSequence(2);
            }
            MoveTo(x, y, d, p, set);
            SetHeading(direction, set);
        }
        return true;
    }
    // The old sidestep is taken off first, so that the way along the road is reckoned from its
    // middle line. The new sidestep is added only when he is moved; otherwise the steps would add
    // up from frame to frame.
    int32_t nx = x - (sideX << 16), ny = y - (sideY << 16);
    // Only the walking sequence covers ground; a hurried walker covers three times as much.
    if ((currentCode & 31) == 2) {
        const int32_t step = static_cast<int32_t>(v->GetFigureElapsed()) * (hurry ? 3 : 1);
        nx += step * vx;
        ny += step * vy;
    }
    ComputeSideSteps(set);
    if (((nx >> 16) != IntX() - sideX || (ny >> 16) != IntY() - sideY) && pathState == 1) {
        int32_t c, r;
        v->ScreenToTile(nx >> 16, ny >> 16, c, r);
        // Past the town's mark the next target he reaches is his last on this road.
        if (!v->IsWalkableMark(c, r)) finishedOnPath = 1;
        // The army's own road is no way into town.
        if (hurry && v->Siege().IsShown() && pathNumber == v->Siege().PathIndex()) return false;
    }
    int32_t tx, ty;
    if (!Target(tx, ty)) return false;
    // Passed the target along the velocity.
    const int64_t along = int64_t(tx - (nx >> 16)) * vx + int64_t(ty - (ny >> 16)) * vy;
    // The sum is positive while the target lies ahead and drops to zero or below once he is level
    // with it or past it. A target at (-2, 0) with a velocity to the right gives a negative sum.
    const bool reached = along <= 0;
    if (reached) {
        const bool last = cornerState == 0 && pointIndex + 1u >= path->size();
        if (last || finishedOnPath) {
            // A leaving walker is done here. An arriving one is put on the point and wanders
            // freely from the next step on.
            if (pathState == 2) return false;
            MoveTo(tx << 16, ty << 16, direction, p, set);
            pathState = 0;
            loose = 0;
            progress = segmentLength = 0;
            return true;
        }
        uint8_t next = wanted;
        if (cornerState == 1) {
            cornerState = 2;
            next = DirectionOf(corner2[0] - tx, corner2[1] - ty);
        } else {
            // The slanted piece between the corner points was already half the turn, so after it
            // only 32 more are needed, as from 64 to 32.
            const bool afterCorner = cornerState == 2;
            ++pointIndex;
            cornerState = 255;
            if (afterCorner)
                next = static_cast<uint8_t>(wanted - 32);
            else if (pointIndex < path->size())
                next = DirectionOf((*path)[pointIndex][0] - tx, (*path)[pointIndex][1] - ty);
        }
        wanted = next;
        // Setting him on the target itself keeps small overshoots from adding up. A new heading is
        // set now only if no turn is needed; otherwise the turn sets it.
        MoveTo((tx + sideX) << 16, (ty + sideY) << 16, direction, p, set);
        if (wanted == direction) SetHeading(direction, set);
        return true;
    }
    MoveTo(nx + (sideX << 16), ny + (sideY << 16), direction, p, set);
    return true;
}

// Makes the citizen hurry and, if he was leaving, turns him back towards the town on the same
// road.
void CPathCreature::AdvanceOnPath(CCreatureVars* set) {
    hurry = 1;
    if (pathState != 2) return;
    CLightningView* v = View();
    if (!v || pathNumber >= v->ForwardPaths().size()) return;
    const uint32_t count = static_cast<uint32_t>(v->ForwardPaths()[pathNumber].size());
    pathState = 1;
    // There is no point behind him to mirror, so he makes for the forward path's last point and
    // ends his walk there.
    if (pointIndex == 0) {
        finishedOnPath = 1;
        pointIndex = static_cast<uint8_t>(count ? count - 1 : 0);
        return;
    }
    // Relies on the forward path being the backward one reversed. With 10 points, a man heading
    // for backward point 3 has just passed point 2, which is forward point 7.
    pointIndex = static_cast<uint8_t>(count - pointIndex);
    const auto& p = v->ForwardPaths()[pathNumber];
    if (cornerState == 2 && pointIndex < p.size()) {
        corner1[0] = IntX(), corner1[1] = IntY();
        corner2[0] = p[pointIndex][0], corner2[1] = p[pointIndex][1];
        wanted = DirectionOf(corner2[0] - IntX(), corner2[1] - IntY());
    } else {
        // Outside a corner he gets one made up on the spot: a quarter turn left and a target one
        // step of 17 by 11 away. SetHeading has to come first, because the signs of vx and vy
        // choose the side.
        wanted = static_cast<uint8_t>(wanted - 64);
        SetHeading(wanted, set);
        corner1[0] = IntX(), corner1[1] = IntY();
        corner2[0] = IntX() + (vx > 0 ? 17 : -17);
        corner2[1] = IntY() + (vy > 0 ? 11 : -11);
        cornerState = 2;
    }
    if (pointIndex == 0) {
        finishedOnPath = 1;
        pathState = 2;
    }
}

// Moves the walker ahead along his road by up to the given number of points, without walking.
// Finished walkers and those rounding a corner are left alone.
void CPathCreature::SkipAlongPath(CCreatureVars* set, uint32_t points) {
    CLightningView* v = View();
    const auto* path = CurrentPath();
    if (!v || !set || !path || path->size() < 2 || finishedOnPath || cornerState == 1 || cornerState == 2)
        return;
    size_t to = pointIndex;
    for (uint32_t k = 0; k < points && to + 1 < path->size() && to < 254; ++k) {
        // An arrival leaves its road where the walk would (past the town's mark).
        int32_t c, r;
        v->ScreenToTile((*path)[to][0], (*path)[to][1], c, r);
        if (pathState == 1 && !v->IsWalkableMark(c, r)) break;
        ++to;
    }
    // He is set on the point before the new target: from index 2, skipping 3 puts him on point 4
    // with 5 ahead.
    if (to == pointIndex || to == 0) return;
    const auto& from = (*path)[to - 1];
    const auto& next = (*path)[to];
    const uint8_t d = DirectionOf(next[0] - from[0], next[1] - from[1]);
    pointIndex = static_cast<uint8_t>(to);
    // The new target has not been checked for a corner yet, so the next Walk has to look.
    cornerState = 255;
    sideX = sideY = 0;
    wanted = d;
    MoveTo(from[0] << 16, from[1] << 16, d, phase, set);
    SetHeading(d, set);
}

// Does the walk and watches for the step on which an arriving walker becomes free, state 1 before
// and 0 after. Only then is the list of his kind put right.
bool CPathCreature::RegisterLeaving(CCreatureVars* set) {
    const bool wasForwards = pathState == 1;
    const bool alive = Walk(set);
    if (!alive || !wasForwards || pathState != 0) return alive;
    const uint8_t t = GetType();
    // Type 4 uses list 0, types 0 to 2 use lists 1 to 3, and other types have none.
    const int32_t kind = t == 4 ? 0 : t <= 2 ? t + 1 : -1;
    if (kind < 0 || !View()) return alive;
    CLightningView::PathWalkerList& list = View()->PathWalkers(kind);
    // An arriving walker that has reached the end of its road is in town from now on.
    const size_t end = std::min(list.walkers.size(), size_t(list.start) + list.onPath);
    for (size_t i = list.start; i < end; ++i)
        if (list.walkers[i] == this) {
            // Walkers on the road form one run from start on. Swapping him to its front and moving
            // start past him keeps the run unbroken: start 4 with 3 on the road becomes start 5
            // with 2.
            std::swap(list.walkers[i], list.walkers[list.start]);
            ++list.start;
            if (list.onPath) --list.onPath;
            break;
        }
    return alive;
}

// On a road he keeps walking unless the way is blocked; off it he walks and now and then stops for
// another act.
uint8_t CPathCreature::ChooseNextSequence(const CCreatureVars*) {
    if (pathState != 0) {
        if (cornerState == 2) return queuedCode;
        bool onTarget = false;
        int32_t tx, ty;
        // Within the target's own tile the test for a free way is skipped, so he does not halt
        // just before reaching his point.
        if (View() && Target(tx, ty)) {
            int32_t a, b, c, d;
            View()->ScreenToTile(tx, ty, a, b);
            View()->ScreenToTile(IntX(), IntY(), c, d);
            onTarget = a == c && b == d;
        }
        if ((currentCode & 31) == 2 && !onTarget && !hurry && !IsWayFree(*this, *this, direction, true, true))
            return QueueSequence(131);
        return QueueSequence(2);
    }
    if (currentCode == 2) {
        // Three draws in 32 bring a pause, one for each act; otherwise the queued sequence stays.
        // After any pause he goes back to walking.
        switch (Rand() % 32) {
        case 0:
            return QueueSequence(131);
        case 1:
            return QueueSequence(132);
        case 2:
            return QueueSequence(5);
        default:
            return queuedCode;
        }
    }
    return QueueSequence(2);
}
