/*
 * Drives a besieging army's trebuchet and ram along a road to the town, lets them attack, and
 * brings them home or wrecks them. Each Update advances the animation, hands the elapsed time to
 * Pass through RunPasses, then copies the engine's health from the army for smoke and fire. The
 * army is looked up by town number and holds the cell bits that keep engines from overlapping, so
 * an engine that ends must give its block back. Pass works on x, y and phase in place, and
 * RunPasses afterwards replays the change as one scene move.
 */
#include "townview/SiegeEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "2DLib/FrameClock.h"
#include "fleet/PrinceRelations.h"
#include "fleet/Siege.h"
#include "seabattle/HarbourScene.h"
#include "townview/CreatureAnimation.h"
#include "townview/CreatureArray.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "townview/SiegeScene.h"
#include "townview/SiegeShot.h"
#include "townview/SiegeSoldier.h"
#include "townview/SingleAnim.h"
#include "world/Town.h"
#include "world/World.h"

CCreatureVarsList CBlide::s_sets;
CCreatureVarsList CRammbock::s_sets;

namespace {

constexpr int kEffectType = 18;
constexpr uint32_t kSmokeCloud = 0xB0023, kSmokePuff = 0x160024, kRamDust = 0x80020, kFire = 0x1600B0;
constexpr int32_t kCrashSound = 60030, kTrebuchetSound = 61030, kRamSound = 61050;
constexpr uint8_t kRoll = 2, kThrow = 15, kCollapse = 145, kCollapsed = 177;
constexpr uint8_t kGateObject = 47;

int32_t Rand() {
    return ViewRandom().Next();
}

// Null stands for no siege as well as for an army that is no longer active. Both Update methods
// then return false, which ends the engine.
CFuerst* ArmyOf(uint8_t town) {
    if (!g_World.princeRelations || town >= g_World.townCount) return nullptr;
    CFuerst* a = g_World.princeRelations[town].GetSiege();
    return a && a->IsActive() ? a : nullptr;
}

// Narrower than Withdraws: the ram uses this test and keeps battering while attackTimer runs,
// whereas the trebuchet already goes home.
bool Retreats(const CFuerst& a) {
    return a.retreatTimer != 0;
}

// The army gives up or counts its assault: engines stop throwing and go home.
bool Withdraws(const CFuerst& a) {
    return a.retreatTimer != 0 || a.attackTimer != 0;
}

// Directions are a circle of 256, and the signed byte difference picks the shorter way round. From
// 224 to 32 by 32 the difference is 64, so the result is 0 first and 32 on the next call.
uint8_t TurnTowards(uint8_t from, uint8_t to, uint8_t by) {
    const int8_t diff = static_cast<int8_t>(static_cast<uint8_t>(to - from));
    if (std::abs(diff) <= by) return to;
    return static_cast<uint8_t>(from + (diff > 0 ? by : -by));
}

// Facing towards a point by the sector rule (vertical scaled to the ground).
uint8_t FacingTowards(int32_t dx, int32_t dy) {
    // 0 is up, 64 right, 128 down and 192 left. The factor 0.414 is the tangent of 22.5 degrees,
    // which makes eight equal sectors: dx 100, dy 20 scales to ay 30, and 30000 < 41400 gives 64.
    // The 64-bit values keep the products from overflowing.
    const int64_t ax = std::abs(dx), ay = std::abs(int64_t(dy) * 34 / 22);
    if (ay * 1000 < ax * 414) return dx >= 0 ? 64 : 192;
    if (ax * 1000 < ay * 414) return dy > 0 ? 128 : 0;
    if (dx >= 0) return dy > 0 ? 96 : 32;
    return dy > 0 ? 160 : 224;
}

// Offsets towards the middle of a building when aiming at its cell pixel.
void CorrectTowardsMiddle(int32_t& dx, int32_t& dy) {
    // The sideways pull stops at zero and cannot change sides: dx 10, dy 5 becomes dx 0, dy -12.
    if (std::abs(dy) < std::abs(dx)) {
        dy -= 17;
        dx += dx > 0 ? -std::min(17, dx) : std::min(17, -dx);
    } else if (dy > 11) {
        dy -= 22;
    }
}

bool CellOf(int32_t px, int32_t py, int32_t& c, int32_t& r) {
    return g_pLightningView && g_pLightningView->ScreenToTile(px, py, c, r);
}

} // namespace

// ---- shared rules ----

std::vector<TrackPoint> BuildTrack(const CLightningView& view, uint32_t track) {
    // The second edge line runs the opposite way, so point i is paired with the point as far from
    // the other end. (100,50) and (140,70) give the middle (120,71), with 11 pixels added
    // downwards. An unknown track gives an empty list, which makes Update end the engine.
    std::vector<TrackPoint> out;
    const auto& one = view.NodeList(1);
    const auto& two = view.NodeList(2);
    if (track >= one.size()) return out;
    const auto& a = one[track];
    // A road without its second edge line (or with one of another length) is driven along
    // its first.
    const bool paired = track < two.size() && two[track].size() == a.size();
    for (size_t i = 0; i < a.size(); ++i) {
        const int32_t x1 = a[i][0], y1 = a[i][1];
        int32_t x2 = x1, y2 = y1;
        if (paired) {
            const auto& b = two[track][a.size() - 1 - i];
            x2 = b[0], y2 = b[1];
        }
        out.push_back(TrackPoint{(x1 + x2) / 2, (y1 + y2 + 22) / 2});
    }
    return out;
}

// Only the four diagonals occur while driving. Equal x counts as right and equal y as down, so a
// waypoint at the engine's own position gives 96.
uint8_t HeadingTowards(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    if (toX < fromX) return toY < fromY ? 224 : 160;
    return toY < fromY ? 32 : 96;
}

bool EngineSmokes(uint32_t health) {
    // True up to a health of 43690, two thirds of full.
    return health * 3 < 131072;
}

uint8_t EngineFireLevel(uint32_t health) {
    // The early return keeps the subtraction at 1 or more: 21845 gives level 1, 10000 gives 2 and
    // 0 gives 3.
    if (health * 3 >= 65536) return 0;
    return static_cast<uint8_t>(3 - health * 9 / 65536);
}

// ---- engine base ----

void CSiegeEngine::DrawInCell(uint8_t linkSlot) {
    // While catchUp is positive the engine is not shown, but the rest of the cell's chain must
    // still be drawn, or the figures linked behind it would vanish as well.
    if (catchUp <= 0) {
        CCreatureVars* set = GetAnimSet();
        if (set && set->partsFlag)
            DrawCreaturePart(set, *this, linkSlot);
        else
            DrawCreatureFrame(set, *this);
    }
    DrawNextInCell(linkSlot);
}

void CSiegeEngine::DrawOverlayInCell(uint8_t linkSlot) {
    if (catchUp <= 0) DrawCreatureOverlay(GetAnimSet(), *this);
    DrawNextOverlayInCell(linkSlot);
}

void CSiegeEngine::RemoveFromScene() {
    // After an engine has ended by itself blockCol is -1, so this clears nothing a second time and
    // leaves alone bits that another figure may have set there since.
    MarkBlock(blockCol, blockRow, false);
    RemoveFire();
    BeginCreatureMove(GetAnimSet(), *this, nullptr);
    if (g_pLightningView) g_pLightningView->Siege().Engines().Forget(this);
}

void CSiegeEngine::PlaceOnTrack(uint32_t parameter, uint32_t speed) {
    // The low byte is the town and the next one the track: 0x0203 means town 3, track 2.
    town = static_cast<uint8_t>(parameter & 0xFF);
    track = static_cast<uint8_t>((parameter >> 8) & 0xFF);
    if (g_pLightningView) points = BuildTrack(*g_pLightningView, track);
    CCreatureVars* set = GetAnimSet();
    const uint8_t p = StartSequence(set, kRoll);
    phase = p == 255 ? 0 : p;
    nextStep = 0;
    state = 0;
    trackPoint = 1;
    if (!points.empty()) x = points[0].x << 16, y = points[0].y << 16;
    speed = std::max<uint32_t>(speed, 1);
    // A step is the time for about 17 by 11 pixels. At speed 100 it lasts 2404 ms, with stepX 463
    // and stepY 299 in 16.16 pixels per millisecond. The speed is raised to at least 1 first
    // because it divides.
    stepDuration = static_cast<uint16_t>(std::min<uint32_t>(240416 / speed, 0xFFFF));
    stepElapsed = 0;
    const int32_t sx = static_cast<int32_t>(speed * 2896 / 625),
                  sy = static_cast<int32_t>(speed * 31856 / 10625);
    stepX = sx, stepY = sy;
    // The step sizes have to be set before this call, which only gives them their signs. The start
    // is point 0, so the first goal is point 1.
    if (points.size() > 1) SetWaypoint(points[1].x, points[1].y);
    direction = heading;
    catchUp = 0;
    health = 65535;
    nextSmoke = 0xFFFFFFFFu;
    fire = 0;
    fireLevel = 0;
    AllocLinksForSet(set);
    EndCreatureMove(set, *this, nullptr);
    int32_t c = -1, r = -1;
    if (CellOf(IntX(), IntY(), c, r)) {
        blockCol = c, blockRow = r;
        MarkBlock(c, r, true);
    }
}

void CSiegeEngine::PlaceEngine(uint32_t variants, int16_t ownIndex, uint32_t parameter) {
    // The lower bound of 1 keeps the remainder defined when no sets are loaded; a missing set then
    // drives at speed 100.
    variant = static_cast<uint8_t>(static_cast<uint32_t>(Rand()) % std::max<uint32_t>(variants, 1));
    index = ownIndex;
    const CCreatureVars* set = GetAnimSet();
    PlaceOnTrack(parameter, set ? set->speed : 100);
}

// Lets the engine into a new cell if its four-cell block fits there. On false nx and ny are put
// back to the current position, so callers can store them either way. A move within the same pixel
// or cell passes at once, and so does a point that has no cell, which leaves the marks where they
// were.
bool CSiegeEngine::MoveBlock(int32_t& nx, int32_t& ny) {
    int32_t c, r;
    if ((nx >> 16) == IntX() && (ny >> 16) == IntY()) return true;
    if (!CellOf(nx >> 16, ny >> 16, c, r) || (c == blockCol && r == blockRow)) return true;
    // The engine's own marks are lifted before the test because the old and new blocks can
    // overlap, and it would otherwise block itself. If the new place is taken they are set again.
    MarkBlock(blockCol, blockRow, false);
    if (BlockFree(c, r)) {
        MarkBlock(c, r, true);
        blockCol = c, blockRow = r;
        return true;
    }
    MarkBlock(blockCol, blockRow, true);
    nx = x, ny = y;
    return false;
}

// Works from the current x and y, so a caller that has just reached a waypoint must store that
// position first. Negative coordinates become 0 because wayX and wayY are unsigned.
void CSiegeEngine::SetWaypoint(int32_t wx, int32_t wy) {
    wayX = static_cast<uint16_t>(std::max(wx, 0));
    wayY = static_cast<uint16_t>(std::max(wy, 0));
    heading = HeadingTowards(IntX(), IntY(), wayX, wayY);
    // Headings 32 and 96 go right, 96 and 160 go down; 224 therefore makes both steps negative.
    stepX = (heading == 32 || heading == 96) ? std::abs(stepX) : -std::abs(stepX);
    stepY = (heading == 96 || heading == 160) ? std::abs(stepY) : -std::abs(stepY);
}

// Passed means reached or overrun on both axes, each judged by the sign of its step. One axis may
// overrun while the other catches up, which is why Pass then snaps the position to the waypoint.
bool CSiegeEngine::WaypointPassed(int32_t px, int32_t py) const {
    const bool pastX = stepX >= 0 ? (px >> 16) >= wayX : (px >> 16) <= wayX;
    const bool pastY = stepY >= 0 ? (py >> 16) >= wayY : (py >> 16) <= wayY;
    return pastX && pastY;
}

namespace {
// The four cells of an engine's block from its cell.
int32_t BlockCells(int32_t col, int32_t row, int32_t out[4][2]) {
    if (!g_pLightningView) return 0;
    int32_t c = col, r = row;
    out[0][0] = c, out[0][1] = r;
    // From the engine's cell the block goes up left, then right, then up left again, which makes a
    // diamond of two by two cells.
    const uint32_t steps[3] = {224, 64, 224};
    for (int i = 0; i < 3; ++i) {
        g_pLightningView->StepTile(c, r, steps[i]);
        out[i + 1][0] = c, out[i + 1][1] = r;
    }
    return 4;
}
} // namespace

void CSiegeEngine::MarkBlock(int32_t col, int32_t row, bool set) {
    CFuerst* army = ArmyOf(town);
    // A negative column means that no block is held; code that gives a block up for good sets
    // blockCol to -1.
    if (!army || col < 0) return;
    int32_t cells[4][2];
    const int32_t n = BlockCells(col, row, cells);
    for (int32_t i = 0; i < n; ++i) {
        const auto c = static_cast<int16_t>(cells[i][0]), r = static_cast<int16_t>(cells[i][1]);
        if (set)
            army->SetCellBits(c, r, BlockBit());
        else
            army->ClearCellBits(c, r, BlockBit());
    }
}

bool CSiegeEngine::BlockFree(int32_t col, int32_t row) const {
    CFuerst* army = ArmyOf(town);
    if (!army) return true;
    int32_t cells[4][2];
    const int32_t n = BlockCells(col, row, cells);
    for (int32_t i = 0; i < n; ++i)
        if (army->CellAtLeast(static_cast<int16_t>(cells[i][0]), static_cast<int16_t>(cells[i][1]), 1))
            return false;
    return true;
}

void CSiegeEngine::TurnHome(uint8_t newState) {
    // State 3 drives back along the track, starting with the point before the current one. State 4
    // first returns to the place where the trebuchet left the road.
    if (newState == 3) {
        if (trackPoint > 0) --trackPoint;
        if (trackPoint < points.size()) SetWaypoint(points[trackPoint].x, points[trackPoint].y);
    } else {
        SetWaypoint(savedX, savedY);
    }
    state = newState;
    // Turning round mirrors the step: with 500 of 2404 ms done it continues at 1904, so the way
    // back to the last step boundary takes the same 500 ms.
    if (stepElapsed < stepDuration) stepElapsed = static_cast<uint16_t>(stepDuration - stepElapsed);
}

void CSiegeEngine::RemoveFire() {
    // The fire is held as a handle and looked up again, since the figure may be gone by now; then
    // only the fields are reset.
    if (fire && g_pLightningView) {
        if (CCreature* f = FigureOfHandle(g_pLightningView->Creatures(), fire, kEffectType))
            g_pLightningView->Creatures().Remove(static_cast<uint32_t>(f->index));
    }
    fire = 0;
    fireLevel = 0;
}

// The lifetime goes into bits 16 to 23. It fits that byte for any health at which EngineSmokes is
// true: 43690 gives 25 + 229 = 254 and 0 gives 25. Full health would give 369 and spill into the
// next byte.
uint32_t SmokePuffOf(uint16_t health) {
    // The puff lives longer the less the engine is hurt.
    return (kSmokePuff & ~0xFF0000u) | (25u + uint32_t(health) * 345 / 65536) << 16;
}

void CSiegeEngine::SmokeAndFire() {
    CLightningView* v = g_pLightningView;
    if (!v) return;
    const uint32_t now = g_FrameClock.frameTime;
    if (EngineSmokes(health)) {
        // 0xFFFFFFFF means that no puff is due. Replacing it with the current time makes the first
        // puff appear at once.
        if (nextSmoke == 0xFFFFFFFFu) nextSmoke = now;
        if (static_cast<int32_t>(now - nextSmoke) >= 0) {
            // These are 1/256 pixels, so the factor 256 below brings them to 16.16: 2560 is 10
            // pixels and 1656 about 6.5.
            const int32_t ox = Rand() % 5120 - 2560, oy = Rand() % 3312 - 1656;
            CCreature* puff = SpawnEffect(x + ox * 256, y + oy * 256, SmokePuffOf(health), 32);
            if (auto* s = dynamic_cast<CSingleAnim*>(puff)) {
                uint8_t d = 0, strength = 0;
                g_HarbourScene.GetWind(d, strength);
                s->vx = (SiegeSin(d) * strength + 500) / 1000;
                s->vy = (500 - SiegeCos(d) * strength) / 1000;
            }
            lastSmoke = now;
            // Puffs come faster as health falls: about 999 ms apart at 43690 and 200 ms at 0.
            nextSmoke = now + 200 + uint32_t(health) * 1200 / 65536;
        }
    } else {
        nextSmoke = 0xFFFFFFFFu;
    }
    const uint8_t level = EngineFireLevel(health);
    // Each level is a different effect kind, so a change removes the old flame before a new one is
    // spawned. This has to come before the return for level 0, or a repaired engine would go on
    // burning.
    if (level != fireLevel) RemoveFire();
    if (level == 0) return;
    CCreature* f = fire ? FigureOfHandle(v->Creatures(), fire, kEffectType) : nullptr;
    if (!f) {
        f = SpawnEffect(x, y, kFire + level * 256u, 32);
        fire = f && f->index > 0 ? FigureHandle(*f) : 0;
        fireLevel = fire ? level : 0;
    }
    // The flame is a separate figure and has to be moved along in every frame, 22 pixels above the
    // engine's point.
    if (f) f->SetPosition(IntX(), IntY() - 22, f->direction);
}

void CSiegeEngine::Burst() {
    CLightningView* v = g_pLightningView;
    if (!v) return;
    for (int i = 0; i < 5; ++i)
        v->SpawnCreature(x, y, kSplinterType, 0, Rand() & 0xFF);
    PlaySiegeSound(IntX(), IntY(), kCrashSound);
    RemoveFire();
    SpawnEffect(x, y, kSmokeCloud, 32);
}

void CSiegeEngine::Wreck(uint8_t kind) {
    if (!g_pLightningView) return;
    if (auto* w = dynamic_cast<CSingleAnim*>(SpawnEffect(x, y, kind, direction)))
        w->SetDurationDelta(2000, -128);
}

void CSiegeEngine::Moved(int32_t nx, int32_t ny, uint8_t nphase, uint8_t ndirection) {
    // When pixel, phase and direction stay the same, only the fractions are stored and the scene
    // is not touched.
    if ((nx >> 16) == IntX() && (ny >> 16) == IntY() && nphase == phase && ndirection == direction) {
        x = nx, y = ny;
        return;
    }
    RECT old;
    // The old place must be released while the figure still holds its old values, so the new ones
    // are stored between the two calls.
    BeginCreatureMove(GetAnimSet(), *this, &old);
    x = nx, y = ny, phase = nphase, direction = ndirection;
    EndCreatureMove(GetAnimSet(), *this, &old);
}

// Runs pass once with the frame's budget, or up to 255 times while catchUp lasts. With a
// stepDuration of 2404 and a catchUp of 6000 the passes get 2404 plus the budget, 2404 and 1192,
// and then the loop ends. A pass can end it early through stop, or end the engine by returning
// false.
template <class Fn>
bool CSiegeEngine::RunPasses(uint8_t newPhase, int32_t budget, bool turnWhileThrowing, Fn pass) {
    // The passes change the figure in place; it is moved through the move protocol once after.
    const int32_t ox = x, oy = y;
    const uint8_t op = phase, od = direction;
    phase = newPhase;
    const bool caughtUp = catchUp <= 0;
    // An engine making up for the time before the view came is moved a step of it a pass.
    const int32_t passes = caughtUp ? 1 : 255;
    bool alive = true, stop = false;
    for (int32_t i = 0; i < passes && alive && !stop; ++i) {
        const bool catching = catchUp > 0;
        if (i > 0 && !catching) break;
        int32_t b = i == 0 ? budget : 0;
        if (catching) {
            const int32_t spend = std::min<int32_t>(catchUp, std::max<int32_t>(stepDuration, 1));
            catchUp -= spend;
            b += spend;
        }
        alive = pass(b, catching, passes, stop);
    }
    // An engine that was catching up takes its heading at once. Otherwise it turns by 32 at most,
    // and only when the phase changed or, if allowed, during a throw.
    uint8_t nd = direction;
    if (!caughtUp)
        nd = heading;
    else if (phase != op || (turnWhileThrowing && Playing() == kThrow))
        nd = TurnTowards(direction, heading, 32);
    const int32_t nx = x, ny = y;
    const uint8_t nphase = phase;
    // The old values go back in so that Moved can compare with them and release the right place.
    x = ox, y = oy, phase = op, direction = od;
    Moved(nx, ny, nphase, nd);
    return alive;
}

// ---- trebuchet ----

bool CBlide::Load(const char* fileName) {
    return LoadVariantSet(*this, s_sets, variant, fileName);
}

// The given position is ignored; the track in the parameter decides where the trebuchet starts.
void CBlide::Place(int32_t, int32_t, uint8_t, int16_t ownIndex, uint32_t parameter) {
    PlaceEngine(s_sets.Count(), ownIndex, parameter);
    throwCountdown = 0;
    target = nullptr;
    collapseStarted = 0;
}

bool CBlide::Aimable() const {
    const CFuerst* a = ArmyOf(town);
    return a && !Withdraws(*a);
}

// Picks what to hit, in this order: the chosen gate building, the nearest living guard of units 1
// to 3, a unit 0 guard once the gate is open, and last the army's assault cell. Kind 4 means a
// place rather than a figure, and then who stays null. False means that there is nothing to aim
// at.
bool CBlide::TargetPosition(int32_t fromX, int32_t fromY, int32_t& tx, int32_t& ty, uint8_t& kind,
                            CCreature** who) const {
    CFuerst* a = ArmyOf(town);
    CLightningView* v = g_pLightningView;
    kind = 4;
    if (who) *who = nullptr;
    if (!a || !v) return false;
    const int32_t ox = v->GetOriginCol(), oy = v->GetOriginRow();
    const CTown* t = g_World.GetTown(town);
    const auto& list = a->GateDefences();
    int32_t c = -1, r = -1;
    bool gate = false;
    if (t && !list.empty()) {
        // The index is clamped to the last entry, as the list may be shorter than targetDefence
        // expects.
        const auto& d = list[std::min<size_t>(a->targetDefence, list.size() - 1)];
        if (d.entry < t->buildingCount) {
            c = t->buildings[d.entry].x + ox, r = t->buildings[d.entry].y + oy;
            gate = true;
        }
    }
    if (!gate) {
        // The nearest defender: the guard's shooters, then its swordsmen once the gate is taken.
        CSiegeScene& scene = v->Siege();
        CSoldierCreature* nearest = nullptr;
        int32_t best = INT32_MAX;
        const auto look = [&](uint8_t unit) {
            for (CSoldierCreature* s : scene.GuardList(unit)) {
                if (!s || s->dying) continue;
                const int32_t d = SoldierDist(s->IntX() - fromX, s->IntY() - fromY);
                if (d < best) best = d, nearest = s;
            }
        };
        for (uint8_t unit = 1; unit <= 3; ++unit)
            look(unit);
        if (!nearest && a->gateOpen) look(0);
        if (nearest) {
            tx = nearest->IntX(), ty = nearest->IntY();
            kind = nearest->GetUnitKind();
            if (who) *who = nearest;
            return true;
        }
        if (a->assaultCol == SIEGE_NO_CELL) return false;
        c = a->assaultCol + ox, r = a->assaultRow + oy;
    }
    v->TileToScreen(c, r, tx, ty);
    // A guard has already returned its own position above; a building's cell pixel is shifted
    // towards its middle, while an assault cell behind an open gate is aimed at as it is.
    if (gate || !a->gateOpen) {
        int32_t dx = tx - fromX, dy = ty - fromY;
        CorrectTowardsMiddle(dx, dy);
        tx = fromX + dx, ty = fromY + dy;
    }
    return true;
}

// Gives the ground distance from a pixel, or 0x7FFFFFFF when there is no target or the place is
// unfit. That large value fails every range test in Pass without a separate check.
int32_t CBlide::DistanceToTargets(int32_t px, int32_t py) const {
    CLightningView* v = g_pLightningView;
    int32_t c, r;
    if (!v || !v->ScreenToTile(px, py, c, r) || c < 0 || r < 0 || c >= v->GetCols() || r >= v->GetRows())
        return 0x7FFFFFFF;
    if (v->UpperKind(c, r) != 0) return 0x7FFFFFFF;
    if (r >= 2 && v->UpperKind(c, r - 2) != 0) return 0x7FFFFFFF;
    if (r >= 1) {
        // Rows are staggered, so the upper neighbours depend on whether the row is even. Cell
        // (5,4) looks at (4,3) and (5,3), cell (5,3) at (5,2) and (6,2); the cell two rows up is
        // tested above.
        const int32_t lc = (r % 2 == 0) ? c - 1 : c;
        if (v->UpperKind(lc, r - 1) != 0 || v->UpperKind(lc + 1, r - 1) != 0) return 0x7FFFFFFF;
    }
    int32_t tx, ty;
    uint8_t kind;
    if (!TargetPosition(px, py, tx, ty, kind)) return 0x7FFFFFFF;
    const double dx = tx - px, dy = (ty - py) * 34.0 / 22.0;
    return static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
}

// Checks the next two cells along the heading and stops with false at the map's edge.
bool CBlide::AtWall() const {
    CLightningView* v = g_pLightningView;
    int32_t c, r;
    if (!v || !CellOf(IntX(), IntY(), c, r)) return false;
    for (int i = 0; i < 2; ++i) {
        if (!v->StepTile(c, r, heading) || c < 0 || r < 0 || c >= v->GetCols() || r >= v->GetRows())
            return false;
        const uint8_t upper = v->UpperKind(c, r);
        if (upper == kGateObject || v->GroundKind(c, r) == 24 || (upper == 0 && v->IsWalkableMark(c, r)))
            return true;
    }
    return false;
}

bool CBlide::ChooseTarget() {
    int32_t tx, ty;
    uint8_t kind;
    CCreature* who = nullptr;
    const CCreatureVars* set = GetAnimSet();
    if (!Aimable() || !TargetPosition(IntX(), IntY(), tx, ty, kind, &who)) {
        // With nothing to aim at, the heading returns to the waypoint, because an earlier target
        // may have turned it away.
        if (!points.empty() && trackPoint < points.size())
            heading = HeadingTowards(IntX(), IntY(), wayX, wayY);
        QueueSequence(kRoll);
        return false;
    }
    // The engine itself stands in for a target that is a place, so a null target means that none
    // has been chosen yet. Kind is stored with 128 added, which OnFrameEvent masks off again.
    target = who ? who : this;
    targetKind = static_cast<uint8_t>(kind + 128);
    targetX = static_cast<int16_t>(tx);
    targetY = static_cast<int16_t>(ty);
    heading = FacingTowards(tx - IntX(), ty - IntY());
    if (Playing() != kThrow) {
        // StartSequence gives 255 when the set lacks the sequence; the current phase is then kept.
        const uint8_t p = StartSequence(set, kThrow);
        if (p != 255) phase = p;
    }
    QueueSequence(kThrow);
    return true;
}

// At the end of a throw the target is picked anew, so a fallen guard is replaced before the next
// shot. If the army withdraws, the engine is destroyed or no target remains, it rolls again and
// turns home by way of state 3 from the road or state 4 from its firing place.
uint8_t CBlide::ChooseNextSequence(const CCreatureVars*) {
    if (currentCode == kThrow) {
        CFuerst* a = ArmyOf(town);
        if (a && !Withdraws(*a) && !destroyed) {
            int32_t tx, ty;
            uint8_t kind;
            CCreature* who = nullptr;
            if (TargetPosition(IntX(), IntY(), tx, ty, kind, &who)) {
                target = who ? who : this;
                targetKind = static_cast<uint8_t>(kind + 128);
                targetX = static_cast<int16_t>(tx), targetY = static_cast<int16_t>(ty);
                heading = FacingTowards(tx - IntX(), ty - IntY());
                return QueueSequence(kThrow);
            }
        }
        QueueSequence(kRoll);
        if (state == 0 || state == 2) TurnHome(state == 0 ? 3 : 4);
        return queuedCode;
    }
    return queuedCode;
}

// Returns the phase to show, which may be the one before p. With release 8 and hold 3, phase 9 is
// turned back to 8 three times and let through the fourth time, with the sound. Without a class
// block release is 255, and 256 never matches, so nothing is held.
uint8_t CBlide::OnFrameEvent(uint8_t p) {
    if (Playing() != kThrow) return p;
    const CCreatureVars* set = GetAnimSet();
    const uint32_t release = set && !set->classBlock.empty() ? set->classBlock[0] & 0xFF : 255;
    const uint32_t hold = set && set->classBlock.size() > 1 ? set->classBlock[1] & 0xFF : 0;
    if (p == release + 1) {
        // As the foot soldiers hold their aim: loaded with the hold count, the phase before
        // shown again until the count falls from 1 to 0; a hold of 0 never lets fly.
        if (throwCountdown == 0) {
            throwCountdown = static_cast<uint8_t>(hold);
            return static_cast<uint8_t>(p - 1);
        }
        if (--throwCountdown != 0) return static_cast<uint8_t>(p - 1);
        PlaySiegeSound(IntX(), IntY(), kTrebuchetSound);
    }
    if (p == 17 && g_pLightningView) {
        int32_t c, r;
        if (CellOf(targetX, targetY, c, r) && c >= 0 && r >= 0) {
            const CFuerst* a = ArmyOf(town);
            // A swordsman in the street, or a place when there is no gate to hit, lies low; the
            // gate and the shooters on the wall stand high.
            const uint8_t kind = targetKind & 127;
            const bool low = kind == UNIT_SWORDSMAN || (kind == 4 && (!a || a->GateDefences().empty()));
            // The shot's parameter packs column, row and heights, with the cell limited to a byte
            // each: column 40, row 70 and a low target give 0x28466004.
            const uint32_t heights = low ? 0x6004 : 0x603E;
            const uint32_t parameter =
                uint32_t(std::min(c, 255)) << 24 | uint32_t(std::min(r, 255)) << 16 | heights;
            if (auto* s =
                    dynamic_cast<CSchuss*>(g_pLightningView->SpawnCreature(x, y, kShotType, parameter, 3)))
                s->town = town;
        }
    }
    return p;
}

// Tests whether the trebuchet can set up beside the road. The firing cell is two steps from the
// given one in direction dir, and twelve cells around it must be on the map, unmarked by the army
// and of fitting ground. fc and fr are written before that test, so they count only when the
// result is true.
bool CBlide::CanDeploy(int32_t col, int32_t row, uint8_t dir, int32_t& fc, int32_t& fr) const {
    CLightningView* v = g_pLightningView;
    CFuerst* a = ArmyOf(town);
    if (!v || !a) return false;
    dir &= 0xE0;
    int32_t c = col, r = row;
    if (!v->StepTile(c, r, dir) || !v->StepTile(c, r, dir)) return false;
    fc = c, fr = r;
    const uint32_t corner = dir == 32 ? 96 : dir == 224 ? 160 : dir == 96 ? 128 : 160;
    if (!v->StepTile(c, r, corner)) return false;
    // Directions 96 and 224 scan four rows of three cells, 32 and 160 three rows of four. The
    // inner step goes up left and the outer one up right.
    const bool tall = (dir & 64) != 0;
    const int32_t rows = tall ? 4 : 3, cols = tall ? 3 : 4;
    for (int32_t i = 0; i < rows; ++i) {
        int32_t rc = c, rr = r;
        for (int32_t j = 0; j < cols; ++j) {
            if (rc < 0 || rr < 0 || rc >= v->GetCols() || rr >= v->GetRows()) return false;
            if (a->CellAtLeast(static_cast<int16_t>(rc), static_cast<int16_t>(rr), 1)) return false;
            const uint8_t upper = v->UpperKind(rc, rr);
            if (v->GroundKind(rc, rr) != 40 || (upper != 0 && upper != 48 && upper != 49)) return false;
            v->StepTile(rc, rr, 224);
        }
        v->StepTile(c, r, 32);
    }
    return true;
}

bool CBlide::Update() {
    CFuerst* army = ArmyOf(town);
    CCreatureVars* set = GetAnimSet();
    if (!army || !set || points.size() < 2) return false;
    // The cap keeps a long frame from carrying the engine far past a waypoint in one pass.
    const int32_t budget =
        static_cast<int32_t>(std::min<uint32_t>(g_pLightningView->GetFigureElapsed(), 500));
    uint8_t np = phase;
    // A trebuchet that is set up and idle keeps its phase, so its wheels do not turn on the spot.
    if (!(state == 2 && Playing() == kRoll)) {
        const uint8_t p = Advance(set, *this);
        if (p != phase) np = OnFrameEvent(p);
    }
    // The first frame bursts and starts the collapse; later ones only advance it. The wreck
    // replaces the engine when the collapsed sequence is reached, or on the second frame if the
    // set has no collapse.
    if (destroyed) {
        if (!collapseStarted) {
            collapseStarted = 1;
            Burst();
            const uint8_t p = StartSequence(set, kCollapse);
            if (p != 255) np = p;
        } else if (currentCode == kCollapsed || FindSequence(set, kCollapse) == 255) {
            Wreck(193);
            MarkBlock(blockCol, blockRow, false);
            blockCol = -1;
            return false;
        }
        Moved(x, y, np, direction);
        return true;
    }
    const bool alive = RunPasses(np, budget, true, [&](int32_t b, bool catching, int32_t passes, bool& stop) {
        return Pass(*army, set, b, catching, passes, stop);
    });
    if (!alive) return false;
    health = static_cast<uint16_t>(std::min<uint32_t>(army->attackers[SIEGE_ENGINES] & 0xFFFF, 65535));
    SmokeAndFire();
    return true;
}

// The states are 0 on the road out, 1 driving to the firing place, 2 set up, 4 returning to the
// road and 3 driving home. The new position is worked out in nx and ny and stored once MoveBlock
// has had its say.
bool CBlide::Pass(CFuerst& army, const CCreatureVars* set, int32_t budget, bool catching, int32_t passes,
                  bool& stop) {
    // A withdrawal breaks off even a running throw. State 1 also leads to 4, since the engine has
    // left the road by then.
    if (Withdraws(army) && state <= 2 && !catching) {
        if (Playing() != kRoll) {
            const uint8_t p = StartSequence(set, kRoll);
            if (p != 255) phase = p;
        }
        QueueSequence(kRoll);
        TurnHome(state == 0 ? 3 : 4);
    }
    int32_t nx = x, ny = y;
    bool stands = false;
    const bool throwing = Playing() == kThrow;
    if (!throwing && state == 0 && AtWall()) {
        // A trebuchet on a road through the wall throws from before the gate.
        if (target == nullptr || Aimable()) ChooseTarget();
        stands = true;
    } else if (!throwing && state != 2 && !WaypointPassed(x, y)) {
        stepElapsed = static_cast<uint16_t>(std::min<int32_t>(stepElapsed + budget, 0xFFFF));
        // A firing place is looked for once per finished step rather than in every frame: 2300 ms
        // done plus a budget of 200 against a duration of 2404 gives one search and leaves 96.
        while (stepElapsed >= stepDuration) {
            stepElapsed = static_cast<uint16_t>(stepElapsed - stepDuration);
            int32_t c, r;
            if (state != 0 || !CellOf(IntX(), IntY(), c, r)) continue;
            const bool near =
                DistanceToTargets(IntX(), IntY()) <= 420 ||
                (army.assaultCol != SIEGE_NO_CELL && army.DistanceTo(int16_t(c), int16_t(r)) < 20);
            if (!near) continue;
            int32_t fc, fr;
            // The side at heading + 64 is tried first, then the other.
            if (CanDeploy(c, r, uint8_t(heading + 64), fc, fr) ||
                CanDeploy(c, r, uint8_t(heading - 64), fc, fr)) {
                // Remembered for state 4, which drives back to exactly this point of the road.
                savedX = static_cast<uint16_t>(IntX()), savedY = static_cast<uint16_t>(IntY());
                firingCol = static_cast<uint8_t>(std::min(fc, 255)),
                firingRow = static_cast<uint8_t>(std::min(fr, 255));
                int32_t wx, wy;
                g_pLightningView->TileToScreen(fc, fr, wx, wy);
                state = 1;
                SetWaypoint(wx, wy);
                break;
            }
        }
        // Uses the steps as they are now: if a firing place was just found, SetWaypoint has
        // already turned them towards it.
        nx += budget * stepX;
        ny += budget * stepY;
    }
    if (!throwing && state != 2 && WaypointPassed(nx, ny)) {
        nx = wayX << 16, ny = wayY << 16;
        switch (state) {
        case 0:
            if (trackPoint + 1u < points.size()) {
                ++trackPoint;
                // SetWaypoint needs the position at the waypoint, but MoveBlock below compares
                // with the old one, so x and y are changed only for the call.
                const int32_t px = x, py = y;
                x = nx, y = ny;
                SetWaypoint(points[trackPoint].x, points[trackPoint].y);
                x = px, y = py;
            } else {
                // The end of the track: it throws from there.
                x = nx, y = ny;
                if (target == nullptr) ChooseTarget();
                stands = true;
            }
            break;
        case 1:
            state = 2;
            catchUp = 0;
            x = nx, y = ny;
            if (Aimable()) ChooseTarget();
            break;
        case 4:
            state = 3;
            x = nx, y = ny;
            if (trackPoint < points.size()) SetWaypoint(points[trackPoint].x, points[trackPoint].y);
            break;
        case 3:
            // Point 0 is the start of the road, so the engine is home. It gives up its block and
            // fire and reports to the engine list before false ends it.
            if (trackPoint == 0) {
                x = nx, y = ny;
                MarkBlock(blockCol, blockRow, false);
                blockCol = -1;
                RemoveFire();
                if (g_pLightningView) g_pLightningView->Siege().Engines().EngineHome(this);
                return false;
            }
            --trackPoint;
            x = nx, y = ny;
            SetWaypoint(points[trackPoint].x, points[trackPoint].y);
            break;
        default:
            break;
        }
    } else if (state == 2 && Playing() != kThrow && Aimable()) {
        ChooseTarget();
    }
    // The block follows the engine's cell while it rolls.
    if (!MoveBlock(nx, ny)) {
        // Held up on its way: it throws from where it stands when the target is in reach.
        if (Aimable() && !catching && Playing() != kThrow) {
            const int32_t d = DistanceToTargets(IntX(), IntY());
            // The reach here is 840, twice the 420 at which it starts to look for a firing place.
            if (d > 0 && d <= 840) ChooseTarget();
        }
        // Behind a ram still on its way it waits unseen; else it shows itself where it is held.
        const CRammbock* ram = g_pLightningView ? g_pLightningView->Siege().Engines().Ram() : nullptr;
        if (!ram || ram->catchUp <= 0) catchUp = std::min<int32_t>(catchUp, int32_t(stepDuration) * passes);
        stop = true;
    }
    x = nx, y = ny;
    // Set up (or throwing) where its way brought it: nothing is left to make up.
    if (catching && (stands || state == 2 || Playing() == kThrow)) {
        catchUp = 0;
        stop = true;
    }
    return true;
}

// ---- ram ----

bool CRammbock::Load(const char* fileName) {
    return LoadVariantSet(*this, s_sets, variant, fileName);
}

void CRammbock::Place(int32_t, int32_t, uint8_t, int16_t ownIndex, uint32_t parameter) {
    PlaceEngine(s_sets.Count(), ownIndex, parameter);
    returning = 0;
}

int32_t CRammbock::Col() const {
    // A negative column stands for no cell; Pass then skips the comparison with the march.
    int32_t c = -1, r;
    CellOf(IntX(), IntY(), c, r);
    return c;
}

int32_t CRammbock::Row() const {
    int32_t c, r = -1;
    CellOf(IntX(), IntY(), c, r);
    return r;
}

// Looks at exactly the second cell ahead, so the ram halts with one cell between its own and the
// gate's. The gate must also lie within 10 of the army's goal by DistanceTo.
bool CRammbock::GateAhead() const {
    CLightningView* v = g_pLightningView;
    CFuerst* a = ArmyOf(town);
    int32_t c, r;
    if (!v || !a || !CellOf(IntX(), IntY(), c, r)) return false;
    if (!v->StepTile(c, r, heading) || !v->StepTile(c, r, heading)) return false;
    if (c < 0 || r < 0 || c >= v->GetCols() || r >= v->GetRows()) return false;
    return v->UpperKind(c, r) == kGateObject &&
           a->DistanceTo(static_cast<int16_t>(c), static_cast<int16_t>(r)) < 10;
}

// Each stroke decides about the next: the ram goes on until the army is gone or retreats or the
// gate is open. The returning flag keeps TurnHome from running twice, which would skip a track
// point.
uint8_t CRammbock::ChooseNextSequence(const CCreatureVars*) {
    if (currentCode == kThrow) {
        CFuerst* a = ArmyOf(town);
        if (!a || Retreats(*a) || a->gateOpen) {
            if (!returning) {
                returning = 1;
                TurnHome(3);
            }
            return QueueSequence(kRoll);
        }
        return QueueSequence(kThrow);
    }
    return queuedCode;
}

bool CRammbock::Pass(CFuerst& army, const CCreatureVars* set, int32_t budget, bool catching, bool& stop) {
    // A ram in mid-stroke is left alone here; ChooseNextSequence turns it home when the stroke is
    // over.
    if (!returning && (Retreats(army) || army.gateOpen) && !catching && Playing() != kThrow) {
        returning = 1;
        TurnHome(3);
    }
    int32_t nx = x, ny = y;
    bool go = Playing() != kThrow;
    if (go && !returning) {
        if (GateAhead()) {
            go = false;
            if (!Retreats(army) && !army.gateOpen) {
                const uint8_t s = StartSequence(set, kThrow);
                if (s != 255) phase = s;
            }
        } else if (army.marchDuration != 0 && army.campCol != SIEGE_NO_CELL) {
            // It keeps pace with the army's march.
            const int32_t ox = g_pLightningView->GetOriginCol(), oy = g_pLightningView->GetOriginRow();
            const int32_t camp = army.DistanceTo(static_cast<int16_t>(army.campCol + ox),
                                                 static_cast<int16_t>(army.campRow + oy));
            const int32_t c = Col(), r = Row();
            // The ram waits while it is closer than the army's share of the way: with camp 40,
            // marchTimer 250 and marchDuration 1000 the limit is 10, and at a distance of 9 it
            // stands.
            if (c >= 0 && army.DistanceTo(static_cast<int16_t>(c), static_cast<int16_t>(r)) <
                              camp * army.marchTimer / army.marchDuration)
                go = false;
        }
    }
    if (go && !WaypointPassed(x, y)) {
        nx += budget * stepX;
        ny += budget * stepY;
    }
    if (go && WaypointPassed(nx, ny)) {
        nx = wayX << 16, ny = wayY << 16;
        // The waypoint becomes the position while the next one is set, and the old position
        // returns before MoveBlock, which has to see the cell change.
        const int32_t px = x, py = y;
        x = nx, y = ny;
        if (!returning) {
            if (trackPoint + 1u < points.size()) {
                ++trackPoint;
                SetWaypoint(points[trackPoint].x, points[trackPoint].y);
            } else {
                go = false; // its way is at an end
            }
        } else {
            if (trackPoint == 0) {
                MarkBlock(blockCol, blockRow, false);
                blockCol = -1;
                RemoveFire();
                g_pLightningView->Siege().Engines().EngineHome(this);
                return false;
            }
            --trackPoint;
            SetWaypoint(points[trackPoint].x, points[trackPoint].y);
        }
        x = px, y = py;
    }
    if (!MoveBlock(nx, ny)) {
        // Held up while making up its way: it shows itself where it is held.
        if (catching) catchUp = 0;
        stop = true;
    }
    x = nx, y = ny;
    // Standing where the army's march has brought it, or at the gate: nothing is left to make up.
    if (catching && !go) {
        catchUp = 0;
        stop = true;
    }
    return true;
}

bool CRammbock::Update() {
    CFuerst* army = ArmyOf(town);
    CCreatureVars* set = GetAnimSet();
    if (!army || !set || points.size() < 2) return false;
    // The budget is capped at 1000 ms here, twice the trebuchet's limit.
    const int32_t budget =
        static_cast<int32_t>(std::min<uint32_t>(g_pLightningView->GetFigureElapsed(), 1000));
    const uint8_t p = Advance(set, *this);
    // The sound and dust belong to the moment phase 6 is entered; without the test for a change
    // they would repeat in every frame that shows it.
    if (p != phase && p == 6 && Playing() == kThrow) {
        PlaySiegeSound(IntX(), IntY(), kRamSound);
        const bool west = direction >= 160;
        // Puts the dust at the ram's head: direction 96 gives 26 right and 5 down, 224 gives 26
        // left and 27 up.
        const int32_t dx = west ? -26 : 26, dy = (direction == 96 || direction == 160) ? 5 : -27;
        SpawnEffect(x + (dx << 16), y + (dy << 16), kRamDust, 32);
    }
    // The ram has no collapse sequence, so cloud, wreck, splinters and removal all happen in one
    // frame.
    if (destroyed) {
        SpawnEffect(x, y, kSmokeCloud, 32);
        Wreck(194);
        for (int i = 0; i < 5; ++i)
            g_pLightningView->SpawnCreature(x, y, kSplinterType, 0, Rand() & 0xFF);
        PlaySiegeSound(IntX(), IntY(), kCrashSound);
        MarkBlock(blockCol, blockRow, false);
        blockCol = -1;
        RemoveFire();
        return false;
    }
    const bool alive = RunPasses(p, budget, false, [&](int32_t b, bool catching, int32_t, bool& stop) {
        return Pass(*army, set, b, catching, stop);
    });
    if (!alive) return false;
    health = static_cast<uint16_t>(std::min<uint32_t>(army->ramHealth, 65535));
    SmokeAndFire();
    return true;
}
