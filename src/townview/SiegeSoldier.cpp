/*
 * Gives siege soldiers their shared behaviour: placing, stepping from cell to cell, choosing
 * targets, drawing and leaving. The army (CFuerst) holds the distance field and the occupied-cell
 * bits that steer movement, while the scene holds the soldier lists and the two waiting lines on
 * the wall. A step marks its new cell in the army before the move begins, and removal clears the
 * marks again. Picture changes run between BeginCreatureMove and EndCreatureMove with the same
 * LinkOffsets, so cell links and redrawn areas agree. Army and scene can both be absent, and the
 * methods then fall back to neutral results.
 */
#include "townview/SiegeSoldier.h"

#include <algorithm>
#include <cstdlib>

#include "2DLib/FrameClock.h"
#include "fleet/PrinceRelations.h"
#include "fleet/Siege.h"
#include "2DLib/GraphicsBinding.h"
#include "app/SoundSystem.h"
#include "townview/CreatureAnimation.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "townview/SiegeEngine.h"
#include "townview/SiegeScene.h"
#include "townview/SingleAnim.h"
#include "world/Town.h"
#include "world/World.h"

using namespace SoldierSeq;

// ---- helpers ----

int32_t SoldierDist(int32_t dx, int32_t dy) {
    // The result is a squared distance, with the vertical stretched to ground scale: (30, 22)
    // gives 900 + 34 * 34 = 2056. It is worked out in 64 bits and capped, so far points compare as
    // very distant instead of wrapping.
    const int64_t sy = static_cast<int64_t>(dy) * 34 / 22;
    const int64_t d = static_cast<int64_t>(dx) * dx + sy * sy;
    return d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
}

// flat and steep are slopes in thousandths; 414 is about the tangent of 22.5 degrees and makes
// eight equal sectors. Scaled (100, 20) becomes (100, 30) and gives 64, since 30000 < 41400; (100,
// 44) becomes (100, 68) and gives 96. A zero vector ends at 224.
uint8_t FacingTowards(int32_t dx, int32_t dy, int32_t flat, int32_t steep, bool scaled) {
    const int64_t ay = std::llabs(scaled ? static_cast<int64_t>(dy) * 34 / 22 : dy), ax = std::llabs(dx);
    if (ay * 1000 < ax * flat) return dx > 0 ? 64 : 192;
    if (ax * 1000 < ay * steep) return dy > 0 ? 128 : 0;
    if (dx > 0) return dy > 0 ? 96 : 32;
    return dy > 0 ? 160 : 224;
}

bool IsBuildingKindAhead(int32_t col, int32_t row, uint8_t direction) {
    CLightningView* v = g_pLightningView;
    if (!v) return false;
    v->StepTile(col, row, direction & 0xE0);
    // For the directions 32 and 224 the cell tested is two steps away, for the others one. col and
    // row are copies, so the caller's cell does not move.
    if ((direction & 0xE0) == 32 || (direction & 0xE0) == 224) v->StepTile(col, row, direction & 0xE0);
    if (col < 0 || row < 0 || col >= v->GetCols() || row >= v->GetRows()) return false;
    const uint8_t k = v->UpperKind(col, row);
    return k == 41 || k == 46 || k == 47;
}

bool IsWalkableForSoldier(int32_t x, int32_t y) {
    CLightningView* v = g_pLightningView;
    int32_t c, r;
    if (!v || !v->ScreenToTile(x, y, c, r) || c < 0 || r < 0 || c >= v->GetCols() || r >= v->GetRows())
        return false;
    const uint8_t k = v->UpperKind(c, r), g = v->GroundKind(c, r);
    if (k == 41) return false;
    if (k == 47 && (g == 16 || g == 23 || g == 24)) return false;
    return true;
}

void PlaySoldierSound(int32_t group, int32_t x, int32_t y) {
    if (!g_pLightningView) return;
    const int32_t n = g_pSoundSystem ? g_pSoundSystem->GetSoundListSize(group) : 0;
    // With an empty or missing list the group number itself is played.
    g_pLightningView->PlayTileSound(x, y, group + (n > 0 ? ViewRandom().Next() % n : 0));
}

uint32_t HandleOf(CCreature* figure) {
    return figure ? FigureHandle(*figure) : 0;
}

CSoldierCreature* SoldierOf(uint32_t handle) {
    if (!g_pLightningView || !handle) return nullptr;
    // The cast turns a handle of any other type of figure into null, so callers only have to test
    // for null.
    return dynamic_cast<CSoldierCreature*>(FigureOfHandle(g_pLightningView->Creatures(), handle));
}

// Gives s its new number and pushes those behind it up just as far as needed. With rows 2, 3, 6
// and the first set to 3, the second becomes 4 and the 6 stays, because the gap absorbs the shift.
void RenumberWaitingLine(CSoldierCreature* s, uint8_t number) {
    if (!s || s->row == number) return;
    s->row = number;
    // The limit ends the walk should the links ever form a ring.
    for (int guard = 0; guard < 1000; ++guard) {
        CSoldierCreature* n = SoldierOf(s->nextInLine);
        ++number;
        if (!n || n->row >= number) return;
        n->row = number;
        s = n;
    }
}

// ---- the soldier's view of its army ----

CFuerst* CSoldierCreature::Army() const {
    // The town is checked against the count before it is used as an index. The army itself may be
    // null, so callers test the result.
    if (!g_World.princeRelations || town >= g_World.townCount) return nullptr;
    return g_World.princeRelations[town].GetSiege();
}

CSiegeScene* CSoldierCreature::Scene() const {
    if (!g_pLightningView) return nullptr;
    CSiegeScene& s = g_pLightningView->Siege();
    // Null unless the view is showing this soldier's own town, so lists and waiting lines are only
    // touched for the town on display.
    return s.IsShown() && s.Town() == town ? &s : nullptr;
}

bool CSoldierCreature::UnderSiege() const {
    return g_World.princeRelations && town < g_World.townCount &&
           g_World.princeRelations[town].IsUnderSiege();
}

uint16_t CSoldierCreature::Dist(int32_t col, int32_t r) const {
    CFuerst* a = Army();
    // 0xFFFF stands for no distance. Limiting the cell to 0xFFFE keeps the 16-bit casts below from
    // changing it.
    if (!a || col < 0 || r < 0 || col > 0xFFFE || r > 0xFFFE) return 0xFFFF;
    return a->GetDistance(static_cast<uint16_t>(col), static_cast<uint16_t>(r));
}

uint16_t CSoldierCreature::DistPlot(uint16_t col, uint16_t r) const {
    if (!g_pLightningView || col == SIEGE_NO_CELL) return 0xFFFF;
    // Plot cells count from the town's corner, so the view origin is added to get the view cells
    // that Dist expects.
    return Dist(col + g_pLightningView->GetOriginCol(), r + g_pLightningView->GetOriginRow());
}

bool CSoldierCreature::ArmyAt(uint16_t col, uint16_t r) const {
    CFuerst* a = Army();
    if (!a || !g_pLightningView || col == SIEGE_NO_CELL) return false;
    return a->sourceCol == col + g_pLightningView->GetOriginCol() &&
           a->sourceRow == r + g_pLightningView->GetOriginRow();
}

void CSoldierCreature::Cell(int32_t& col, int32_t& r) const {
    // Stays at -1, -1 without a view, which the bounds tests elsewhere reject.
    col = r = -1;
    if (g_pLightningView) g_pLightningView->ScreenToTile(IntX(), IntY(), col, r);
}

int32_t CSoldierCreature::ShownDx() const {
    // The random offset that loosens up a group is left out on the wall and for ladders, which
    // stand exactly on their point.
    return onWall || GetUnitKind() == UNIT_LADDER ? 0 : jitterX;
}

int32_t CSoldierCreature::ShownDy() const {
    if (onWall) return -57;
    return GetUnitKind() == UNIT_LADDER ? 0 : jitterY;
}

int32_t CSoldierCreature::AnchorDy() const {
    if (onWall) return 13;
    return GetUnitKind() == UNIT_LADDER ? 11 : 0;
}

CreatureOffsets CSoldierCreature::LinkOffsets() const {
    CreatureOffsets o;
    // Must be the same at the start and the end of a move. onWall, the unit kind and the jitter
    // feed it, so changing one of them between the two calls would unlink with other offsets than
    // were linked.
    o.frameDx = ShownDx(), o.frameDy = ShownDy();
    // The wall guard's overlay is drawn where it stands, not raised onto the wall.
    if (!onWall) o.overlayDx = o.frameDx, o.overlayDy = o.frameDy;
    o.anchorDy = AnchorDy();
    return o;
}

uint32_t CSoldierCreature::GetDepthKey() {
    // Adds the same anchor shift that LinkOffsets uses, so the drawing order fits the cell the
    // soldier is chained in.
    return GetDepthKeyOf(GetAnimSet(), *this) + static_cast<uint32_t>(AnchorDy());
}

// ---- placement and moves ----

void CSoldierCreature::PlaceSoldier(int32_t px, int32_t py, uint8_t dir, CCreatureVars* set, int16_t slot,
                                    uint8_t townIndex, uint8_t bits, bool wallLine, uint8_t key, bool spawn) {
    CLightningView* v = g_pLightningView;
    direction = dir;
    onWall = wallLine ? 1 : 0;
    x = px, y = py;
    index = slot;
    town = townIndex;
    sideKey = key;
    cellBits = bits;
    moveElapsed = 0;
    moveDuration = 0;
    nextStep = 0;
    const uint8_t p = StartSequence(set, Walk);
    phase = p == 255 ? 0 : p;
    targetCol = targetRow = 0;
    // The soldier's own cell becomes its target cell, which is the one ReleaseCells clears later.
    if (v) v->ScreenToTile(IntX(), IntY(), targetCol, targetRow);
    CFuerst* a = Army();
    if (a) a->SetCellBits(static_cast<int16_t>(targetCol), static_cast<int16_t>(targetRow), bits);
    if (onWall) {
        CSiegeScene* sc = Scene();
        if (UnderSiege() && a && v) {
            line = a->assaultRow != SIEGE_NO_CELL && a->assaultRow + v->GetOriginRow() < targetRow ? 1 : 0;
            const CTown* t = &g_World.towns[town];
            const bool gate56 = a->gates[a->chosenGate] < t->buildingCount &&
                                t->buildings[a->gates[a->chosenGate]].type == 56;
            direction = line ? (gate56 ? 96 : 160) : (gate56 ? 224 : 32);
        } else {
            line = 0;
            // Starts with a random diagonal and turns by 90 degrees until a building lies ahead;
            // the byte wraps, so 224 goes on to 32. After three misses the fourth diagonal is
            // taken untested.
            direction = static_cast<uint8_t>(32 + 64 * (ViewRandom().Next() & 3));
            for (int k = 0; k < 3 && !IsBuildingKindAhead(targetCol, targetRow, direction); ++k)
                direction = static_cast<uint8_t>(direction + 64);
        }
        placeInLine = 0;
        if (sc) {
            // The old head must be read before it is replaced. The newcomer enters at the front
            // with row 2, and the old head is pushed to 3 only if it stands at 2 or less.
            CSoldierCreature* old = SoldierOf(sc->lineHead[line]);
            nextInLine = sc->lineHead[line];
            sc->lineHead[line] = FigureHandle(*this);
            ++sc->lineCount[line];
            if (row != 2) {
                row = 2;
                if (old && old->row <= 2) RenumberWaitingLine(old, 3);
            }
        } else {
            row = 2;
        }
        lineDirection = direction;
    }
    // Copied only now, because the wall branch above may have turned the soldier.
    moveDirection = altDirection = direction;
    ResetWalk();
    // Offsets run from -3 to 3 across and -2 to 2 down, and the speed factor from 116 to 140, so
    // soldiers of one group do not move as one block.
    jitterX = static_cast<int16_t>(ViewRandom().Next() % 7 - 3);
    jitterY = static_cast<int16_t>(ViewRandom().Next() % 5 - 2);
    speedFactor = static_cast<uint8_t>(116 + ViewRandom().Next() % 25);
    effect = 0;
    spawnFlag = spawn ? 1 : 0;
    AllocLinksForSet(set);
    EndCreatureMove(set, *this, nullptr, LinkOffsets());
    // Registered last, when position, line and links are complete.
    if (CSiegeScene* sc = Scene()) sc->Register(this);
}

void CSoldierCreature::MoveToCell(int32_t col, int32_t r, const CCreatureVars* set) {
    int32_t cx = 0, cy = 0;
    if (g_pLightningView) g_pLightningView->TileToScreen(col, r, cx, cy);
    const int32_t dx = cx - IntX(), dy = cy - IntY();
    // Up to 3 pixels of sideways offset count as straight, so a soldier slightly off its cell's
    // centre does not face diagonally. This replaces a moveDirection set by the caller.
    if (dx > 3)
        moveDirection = dy > 3 ? 96 : dy < -3 ? 32 : 64;
    else if (dx < -3)
        moveDirection = dy > 3 ? 160 : dy < -3 ? 224 : 192;
    else
        moveDirection = dy > 0 ? 128 : 0;
    // A missing set or a speed of 0 falls back to 200, which also keeps the divisions below from
    // dividing by zero.
    const int32_t speed = set && set->speed ? static_cast<int32_t>(set->speed) : 200;
    moveDuration = (std::abs(dx) > 3 || std::abs(dy) > 3) ? 240416 / speed : 340000 / speed;
    // A very high speed would round the duration down to 0, and the steps divide by it.
    if (moveDuration < 1) moveDuration = 1;
    // 16.16 pixels per time unit, multiplied in 64 bits because a large offset times 65536
    // overflows 32. 34 pixels in 1202 units give 1853.
    stepX = static_cast<int32_t>(static_cast<int64_t>(dx) * 65536 / moveDuration);
    stepY = static_cast<int32_t>(static_cast<int64_t>(dy) * 65536 / moveDuration);
    moveElapsed = 0;
    targetCol = col, targetRow = r;
}

bool CSoldierCreature::HasSeq(const CCreatureVars* set, uint8_t code) const {
    return FindSequence(set, code) != 255;
}

uint8_t CSoldierCreature::Play(const CCreatureVars* set, uint8_t code) {
    const uint8_t p = StartSequence(set, code);
    // 255 means the set lacks the sequence; the phase then keeps its value and the caller is told.
    if (p != 255) phase = p;
    return p;
}

void CSoldierCreature::SetSequenceFromOutside(uint8_t code, int32_t dir) {
    CCreatureVars* set = GetAnimSet();
    RECT old;
    BeginCreatureMove(set, *this, &old, LinkOffsets());
    Play(set, code);
    // A negative dir keeps the present facing.
    if (dir >= 0) direction = moveDirection = static_cast<uint8_t>(dir);
    EndCreatureMove(set, *this, &old, LinkOffsets());
}

// ---- target choice ----

uint8_t CSoldierCreature::TakeTarget(CSoldierCreature*, uint32_t handle, int32_t tx, int32_t ty, uint8_t kind,
                                     bool forced) {
    // All limits here are squared distances, 122500 being 350 pixels. The result is 0 for out of
    // reach, 3 for turned towards the target but too far while the march timer runs, 1 for a
    // target far off or a shooter on the wall, and 4 for a near one. Unforced calls stop at 77214,
    // so 3 cannot come from them.
    const int32_t d = SoldierDist(tx - IntX(), ty - IntY());
    if (d > 77214 && !forced) return 0;
    moveDirection = FacingTowards(tx - IntX(), ty - IntY(), 414, 414, true);
    CFuerst* a = Army();
    if (d > 122500 && a && a->marchTimer != 0) return 3;
    target = handle;
    targetX = static_cast<int16_t>(tx), targetY = static_cast<int16_t>(ty);
    // The top bit marks a besieger's shot: kind 2 is stored as 130.
    targetKind = static_cast<uint8_t>(kind + (IsBesieger() ? 128 : 0));
    return d >= 91154 || onWall ? 1 : 4;
}

namespace {

// `best` goes in and out, so a chain of calls over several lists keeps the nearest of all, and a
// later list wins only when strictly nearer. Dying soldiers are passed over.
CSoldierCreature* Nearest(const std::vector<CSoldierCreature*>& list, int32_t x, int32_t y, int32_t& best) {
    CSoldierCreature* found = nullptr;
    for (CSoldierCreature* s : list) {
        if (!s || s->dying) continue;
        const int32_t d = SoldierDist(s->IntX() - x, s->IntY() - y);
        if (d < best) best = d, found = s;
    }
    return found;
}

} // namespace

uint8_t CSoldierCreature::ChooseTarget(bool forced) {
    CFuerst* a = Army();
    CSiegeScene* sc = Scene();
    CLightningView* v = g_pLightningView;
    if (!a || !sc || !v || a->retreatTimer != 0 || (IsGuard() && a->decided)) return 0;
    int32_t best = INT32_MAX;
    CSoldierCreature* t = nullptr;
    if (IsGuard()) {
        // The nearest of the army's shooters, whatever they carry; its swordsmen only when none.
        for (uint8_t k = 1; k <= 3; ++k)
            if (CSoldierCreature* n = Nearest(sc->ArmyList(k), IntX(), IntY(), best)) t = n;
        if (!t) t = Nearest(sc->ArmyList(0), IntX(), IntY(), best);
        // The choice is final: if the nearest soldier is out of reach the answer is 0, and the
        // engine below is not tried instead.
        if (t) return TakeTarget(t, FigureHandle(*t), t->IntX(), t->IntY(), t->GetUnitKind(), forced);
        // No soldier near: the army's engine, aimed at its middle.
        CSiegeEngine* e = sc->CurrentEngine();
        return e ? TakePosition(e->IntX(), e->IntY(), forced) : 0;
    }
    if (a->attackTimer != 0) return 0;
    const CTown& town0 = g_World.towns[town];
    if (forced && a->nextWaypoint != SIEGE_NO_WAYPOINT) {
        // Storming the breach: its cell, a little above the foot of the broken wall.
        const uint32_t e = a->WaypointAt(a->nextWaypoint).entry;
        // An entry that is no building of the town falls through to the ordinary choice.
        if (e < town0.buildingCount) {
            int32_t px, py;
            v->TileToScreen(town0.buildings[e].x + v->GetOriginCol(),
                            town0.buildings[e].y + v->GetOriginRow(), px, py);
            return TakeTarget(this, FigureHandle(*this), px, py - 22, 4, forced);
        }
    }
    for (uint8_t k = 1; k <= 3; ++k)
        if (CSoldierCreature* n = Nearest(sc->GuardList(k), IntX(), IntY(), best)) t = n;
    // Guards of list 0 count only once the gate is open and no shooter was found.
    if (!t && a->gateOpen) t = Nearest(sc->GuardList(0), IntX(), IntY(), best);
    if (t) return TakeTarget(t, FigureHandle(*t), t->IntX(), t->IntY(), t->GetUnitKind(), forced);
    // A position: the gate, else the assault point; aimed at the middle of the building.
    int32_t col, r;
    // A gate index beyond the building count means there is no gate, and the assault point is
    // used.
    const uint32_t g = a->gates[a->chosenGate];
    if (g < town0.buildingCount) {
        col = town0.buildings[g].x + v->GetOriginCol(), r = town0.buildings[g].y + v->GetOriginRow();
    } else if (!sc->ViewCell(a->assaultCol, a->assaultRow, col, r)) {
        return 0;
    }
    int32_t px, py;
    v->TileToScreen(col, r, px, py);
    return TakePosition(px, py, forced);
}

uint8_t CSoldierCreature::TakePosition(int32_t px, int32_t py, bool forced) {
    // Aimed at the middle of what stands there, not at its foot.
    int32_t dx = px - IntX(), dy = py - IntY();
    if (std::abs(dy) < std::abs(dx)) {
        dy -= 17;
        // The shortening is limited to dx itself, so the aim cannot cross to the other side. (40,
        // 10) becomes (23, -7), and a dx of -10 becomes 0.
        dx += dx > 0 ? -std::min(17, dx) : std::min(17, -dx);
    } else if (dy > 11) {
        dy -= 22;
    }
    // A position has no figure, so the soldier passes its own handle along with kind 4.
    return TakeTarget(this, FigureHandle(*this), IntX() + dx, IntY() + dy, 4, forced);
}

// ---- cells ----

bool CSoldierCreature::IsCellFreeForSoldier(int32_t col, int32_t r, uint8_t bits) {
    CFuerst* a = Army();
    if (a && a->CellAtLeast(static_cast<int16_t>(col), static_cast<int16_t>(r), bits)) return false;
    // From bits 2 upwards the army's marks alone decide, and the figures standing in the cell are
    // not looked at.
    if (bits >= 2 || !g_pLightningView) return true;
    const CreatureCell* cell = g_pLightningView->CreatureCellAt(col, r);
    if (!cell) return true;
    uint16_t i = cell->first;
    uint8_t slot = cell->link;
    // Walks the figures chained in the cell; index 0 ends the chain and the counter bounds it.
    // Each link names the next figure and the slot to go on with there.
    for (int guard = 0; i && guard < 256; ++guard) {
        CCreature* c = CreatureAt(i);
        if (!c) break;
        const uint8_t type = c->GetType();
        const bool soldierLike = (type >= 8 && type <= 11) || type == 18 || (type >= 21 && type <= 23) ||
                                 type == 32 || type == 35 || type == 36;
        // The types listed above may share a cell. Anything else blocks it, except the soldier
        // itself.
        if (!soldierLike && c != this) return false;
        if (slot >= c->links.size()) break;
        const CellLink l = c->links[slot];
        i = l.next, slot = l.slot;
    }
    return true;
}

bool CSoldierCreature::CheckStepTarget(int32_t col, int32_t r, uint8_t dir) {
    CLightningView* v = g_pLightningView;
    CFuerst* a = Army();
    if (!v || !a) return false;
    v->StepTile(col, r, dir & 0xE0);
    if (col < 0 || r < 0 || col >= v->GetCols() || r >= v->GetRows()) return false;
    const uint8_t k = v->UpperKind(col, r), g = v->GroundKind(col, r);
    if (k == 47) return g == 16 || g == 23 || g == 24;
    if (k != 0 && k != 48 && k != 49) return false;
    if (g == 16 || g == 23 || g == 40) return true;
    if (g != 24) return false;
    if (IsGuard()) return true;
    // Besiegers on ground 24 depend on the wanted radius. With the gate closed they must stay
    // outside it unless retreating. With the gate open a ring is barred: for R = 20 that is 21 to
    // 29, while 20 and 30 are allowed.
    const int d = a->DistanceTo(static_cast<int16_t>(col), static_cast<int16_t>(r));
    const int R = wantedRadius;
    if (!a->gateOpen) return d > R || a->retreatTimer != 0;
    return !(d > R && d < R + 10);
}

bool CSoldierCreature::ChooseStepByDistance(const CCreatureVars* set, uint16_t distStep, uint8_t bits,
                                            uint8_t arriveBits, uint16_t wantedDist) {
    // Tries the eight neighbours and takes the one with the lowest army distance, or the highest
    // for a guard leaving after the decision. On success the new cell is marked and the move
    // started; on false no cell was marked and the direction is unchanged.
    CFuerst* a = Army();
    CLightningView* v = g_pLightningView;
    if (!a || !v) return false;
    const int32_t col = targetCol, r0 = targetRow;
    int32_t cur = Dist(col, r0);
    if (cur == 0xFFFF) return false;
    const int R = wantedRadius;
    auto wallCell = [&](int32_t c, int32_t r) {
        // Cells outside the map count as wall.
        return c < 0 || r < 0 || c >= v->GetCols() || r >= v->GetRows() || v->GroundKind(c, r) == 24;
    };
    auto distOf = [&](int32_t c, int32_t r) {
        return a->DistanceTo(static_cast<int16_t>(c), static_cast<int16_t>(r));
    };
    // Held back before the wall.
    bool held = false;
    const int here = distOf(col, r0);
    if (!a->gateOpen) {
        // Raising the own value makes it worthwhile to leave the wall. With cur 10 raised to 12, a
        // free cell at 11 is better, while a wall cell at 11 counts as 12 below and is only a
        // sideways step.
        if (sideKey == 0 && wallCell(col, r0) && here <= R + 1) held = true, cur += 2;
    } else if (IsBesieger() && here > R && here < R + 10) {
        held = true;
        if (wallCell(col, r0)) cur += 2;
    }
    const bool awayFromArmy = IsGuard() && a->decided && v->IsWalkableMark(col, r0);
    int32_t best = awayFromArmy ? 0 : 0xFFFF;
    int32_t bestC = -1, bestR = -1;
    uint8_t bestDir = moveDirection, bestTurn = 0;
    // Fans out from the present heading: straight on, then 32 to each side, up to a full turn.
    // Later cells must be strictly better, so ties go to the smaller turn, and to the minus side
    // first. Turns 0 and 128 are the same on both sides and are tried once.
    for (int turn = 0; turn <= 128; turn += 32) {
        for (int side = 0; side < 2; ++side) {
            if (side == 1 && (turn == 0 || turn == 128)) continue;
            const uint8_t d =
                static_cast<uint8_t>(side == 0 ? moveDirection - turn : moveDirection + turn) & 0xE0;
            int32_t c = col, r = r0;
            v->StepTile(c, r, d);
            if (c < 0 || r < 0 || c >= v->GetCols() || r >= v->GetRows()) continue;
            int32_t val = Dist(c, r);
            if (val == 0xFFFF) continue;
            if (held && wallCell(c, r)) ++val;
            if (awayFromArmy) {
                // A blocked neighbour (a house) is no way out; it must not hide the free ones.
                if (val >= 0x7FFF || !v->IsWalkableMark(c, r) || !IsCellFreeForSoldier(c, r, arriveBits) ||
                    val <= best)
                    continue;
            } else {
                if (val >= best || val < distStep) continue;
                // Cells nearer than the wanted distance are refused, and one exactly at it is
                // taken only when coming from farther out.
                if (!(val > wantedDist || (val == wantedDist && val < cur))) continue;
                if (wallCell(c, r) && !a->gateOpen && sideKey != 1) {
                    const int dc = distOf(c, r);
                    // Straight on and on the minus side a wall cell exactly at the radius is
                    // refused; on the plus side it is allowed.
                    if (side == 0 ? dc <= R : dc < R) continue;
                }
                if (!IsCellFreeForSoldier(c, r, arriveBits)) continue;
            }
            best = val, bestC = c, bestR = r, bestDir = d, bestTurn = static_cast<uint8_t>(turn);
        }
    }
    if (bestC < 0) return false;
    if (awayFromArmy && best >= 0x7FFF) return false;
    const bool better = awayFromArmy ? best > cur : best < cur;
    // A step without gain is allowed only for turns up to 64 and at least two above distStep, so a
    // soldier does not turn back for nothing.
    const bool sideways = best == cur && bestTurn <= 64 && cur >= distStep + 2;
    if (!better && !sideways) return false;
    moveDirection = bestDir;
    // Marks the new cell while the old one stays marked. cellReserved records that two cells are
    // held during the step.
    a->SetCellBits(static_cast<int16_t>(bestC), static_cast<int16_t>(bestR), bits);
    cellReserved = 1;
    MoveToCell(bestC, bestR, set);
    return true;
}

bool CSoldierCreature::IsVisibleInView(bool check) {
    CLightningView* v = g_pLightningView;
    if (!v) return false;
    // The window test, with a margin of 50 pixels sideways and 100 up and down, runs only on
    // request. Drawing passes false and needs just the wall test below.
    if (check) {
        // Two rows of cells make up one tile height on screen, hence the halved row counts.
        const int32_t sx = v->GetScrollCol() * v->GetTileW(),
                      sy = (v->GetScrollRow() / 2) * (v->GetTileH() + 1);
        const int32_t w = v->VisibleCols() * v->GetTileW(), h = (v->VisibleRows() / 2) * (v->GetTileH() + 1);
        if (IntX() < sx - 50 || IntX() > sx + w + 50 || IntY() < sy - 100 || IntY() > sy + h + 100)
            return false;
    }
    if (!onWall) return true;
    int32_t c, r;
    if (lineDirection == 32 || lineDirection == 160) {
        // This test comes first because it fails outside the map, so c and r are known to be set
        // when StepTile uses them.
        if (!IsWalkableForSoldier(IntX() + 9, IntY() - 7)) return false;
        v->ScreenToTile(IntX() + 9, IntY() - 7, c, r);
        v->StepTile(c, r, 160);
    } else {
        if (!IsWalkableForSoldier(IntX() - 9, IntY() - 7)) return false;
        v->ScreenToTile(IntX() - 9, IntY() - 7, c, r);
        v->StepTile(c, r, 96);
    }
    int32_t px, py;
    v->TileToScreen(c, r, px, py);
    return IsWalkableForSoldier(px, py);
}

// ---- drawing ----

void CSoldierCreature::DrawSoldier(uint8_t linkSlot, CCreatureVars* set) {
    // While `effect` is set the soldier itself is not drawn, only the rest of its chain.
    if (IsVisibleInView(false) && !effect) {
        Shown sh(*this);
        int32_t previous = 0;
        // Only values between the ends are blended: 16384 gives alpha 128. 0 and 32768 or more
        // draw the soldier plainly.
        const bool faded = fade > 0 && fade < 32768;
        if (faded) previous = ryn_SetConstantColor(static_cast<uint32_t>(fade / 128) << 24 | 0xFFFFFFu);
        if (set && set->partsFlag)
            DrawCreaturePart(set, *this, linkSlot);
        else
            DrawCreatureFrame(set, *this);
        // The colour is global drawing state, so it must be put back before the next figure of the
        // chain is drawn.
        if (faded) ryn_SetConstantColor(static_cast<uint32_t>(previous));
    }
    DrawNextInCell(linkSlot);
}

void CSoldierCreature::DrawSoldierOverlay(uint8_t linkSlot, CCreatureVars* set) {
    if (IsVisibleInView(false) && !effect) {
        // The overlay is shifted by moving x and y for the one call, in 16.16, and moving them
        // back. On the wall there is no shift, as in LinkOffsets.
        const int32_t dx = onWall ? 0 : ShownDx() << 16, dy = onWall ? 0 : ShownDy() << 16;
        x += dx, y += dy;
        DrawCreatureOverlay(set, *this);
        x -= dx, y -= dy;
    }
    DrawNextOverlayInCell(linkSlot);
}

// ---- leaving ----

void CSoldierCreature::ReleaseCells() {
    CFuerst* a = Army();
    if (!a) return;
    a->ClearCellBits(static_cast<int16_t>(targetCol), static_cast<int16_t>(targetRow), cellBits);
    // In the middle of a step the soldier still holds the cell it is leaving, besides the target
    // cell, and both marks must go or the cell would stay blocked for others.
    if (cellReserved) {
        int32_t c, r;
        Cell(c, r);
        a->ClearCellBits(static_cast<int16_t>(c), static_cast<int16_t>(r), cellBits);
    }
}

void CSoldierCreature::RemoveFromScene() {
    // Must run while position and target cell still hold, as both are used to find the marks.
    ReleaseCells();
    if (g_pLightningView) {
        g_pLightningView->Siege().OnFigureRemoved(this, ListKind());
        // The low 16 bits of the handle are the figure's index. Clearing `effect` afterwards keeps
        // a second call from removing whatever has taken that index since.
        if (effect) g_pLightningView->Creatures().Remove(effect & 0xFFFF);
    }
    effect = 0;
    BeginCreatureMove(GetAnimSet(), *this, nullptr, LinkOffsets());
}

uint8_t CSoldierCreature::ChooseNextSequence(const CCreatureVars*) {
    const uint8_t s = currentCode;
    // Leaving a sequence other than the three walking ones drops the rest of a step, so no old
    // move time is carried into the queued sequence.
    if (s != Walk && s != HeldWalk && s != Forward) moveElapsed = moveDuration = 0;
    return queuedCode;
}
