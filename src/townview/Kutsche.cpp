/*
 * Moves coaches along the town's three roads in step with their trip events. Place chooses the
 * look, the road and the way of travel and adds the coach to the shared list; SyncTripProgress
 * then sets each listed coach's share of the road and the time it was taken. From these two values
 * Update works out how far the coach should be, walks it through the road points and picks the
 * frame for driving or turning. Positions are 16.16 fixed point, and a coach in the scene must be
 * unlinked at its old position before it moves and linked again after.
 */
#include "townview/Kutsche.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "2DLib/FrameClock.h"
#include "commands/Session.h"
#include "events/EventQueue.h"
#include "townview/CreatureAnimation.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

CCreatureVarsList CKutsche::s_sets;
CKutsche* CKutsche::s_head = nullptr;

namespace {

// Trip event bytes: the destination town and the progress counter.
constexpr uint32_t kTripDestination = 9;
constexpr uint32_t kTripProgress = 22;
// While the game runs fast or a battle is shown, a tick lasts this long.
constexpr uint32_t kFastTickMs = 3375;
// One unit of travel (a horizontal pixel) moves 17 right and 11 down in 16.16.
constexpr int32_t kUnitX = 65536, kUnitY = 42406;

// A negative trip stands for a coach without a trip, as DropOwner leaves it.
const ScheduledEvent* TripEvent(int32_t trip) {
    if (trip < 0) return nullptr;
    return g_EventQueue.GetEvent(static_cast<uint32_t>(trip));
}

// Both lists need the same number of points per road, because RoadPoint pairs them; 255 is the
// limit since point numbers are kept in 8 bits.
bool HasRoads() {
    if (!g_pLightningView) return false;
    const auto& one = g_pLightningView->NodeList(1);
    const auto& two = g_pLightningView->NodeList(2);
    if (one.size() < 3 || two.size() < 3) return false;
    for (size_t r = 0; r < 3; ++r)
        if (one[r].size() < 2 || one[r].size() != two[r].size() || one[r].size() > 255) return false;
    return true;
}

int64_t Squared(int64_t x, int64_t y) {
    return x * x + y * y;
}

} // namespace

CKutsche::CKutsche() {
    moveChecker.Init(1, false, false, false);
}

CKutsche::~CKutsche() {
    // Walking the links themselves lets the head be removed like any other entry; a coach that was
    // never placed is simply not found.
    for (CKutsche** p = &s_head; *p; p = &(*p)->nextCoach)
        if (*p == this) {
            *p = nextCoach;
            break;
        }
}

bool CKutsche::Load(const char* fileName) {
    CCreatureVars loaded;
    const bool ok = LoadCreatureAnimation(*this, fileName, loaded, 0);
    // A set that counts as loaded is kept even if ok is false, and variant names it.
    if (!loaded.IsLoaded()) return false;
    const uint32_t n = s_sets.AddSet();
    *s_sets.Get(n - 1) = loaded;
    variant = static_cast<uint8_t>(n - 1);
    return ok;
}

uint32_t CKutsche::RoadPointCount(uint32_t r) {
    if (!HasRoads() || r > 2) return 0;
    return static_cast<uint32_t>(g_pLightningView->NodeList(1)[r].size());
}

// Gives the middle between the two node lists, which run in opposite directions: point 0 pairs
// with the last one. Shifting the sum by 15 halves it and makes it 16.16, so 100 and 110 give
// 105.0.
bool CKutsche::RoadPoint(uint32_t r, uint32_t i, int32_t& x, int32_t& y) {
    const uint32_t n = RoadPointCount(r);
    if (i >= n) return false;
    const auto& a = g_pLightningView->NodeList(1)[r][i];
    const auto& b = g_pLightningView->NodeList(2)[r][n - 1 - i];
    x = (a[0] + b[0]) << 15;
    y = (a[1] + b[1]) << 15;
    return true;
}

int32_t CKutsche::PX(uint32_t i) const {
    int32_t x = 0, y = 0;
    RoadPoint(road, i, x, y);
    return x >> 16;
}

int32_t CKutsche::PY(uint32_t i) const {
    int32_t x = 0, y = 0;
    RoadPoint(road, i, x, y);
    return y >> 16;
}

// Returns the road whose start lies opposite the longest side of the triangle of starts, so the
// other two are farthest apart. Starts at x 0, 50 and 100 on one line give road 1.
uint32_t CKutsche::MiddleRoad() {
    if (!HasRoads()) return 0;
    const auto& one = g_pLightningView->NodeList(1);
    const auto& A = one[0][0];
    const auto& B = one[1][0];
    const auto& C = one[2][0];
    const int64_t l = Squared(A[0] - B[0], A[1] - B[1]), e = Squared(A[0] - C[0], A[1] - C[1]);
    if (std::max(l, e) < Squared(B[0] - C[0], B[1] - C[1])) return 0;
    return l < e ? 1 : 2;
}

uint32_t CKutsche::ChooseRoad(bool arrive, int32_t towardsX, int32_t towardsY) {
    const uint32_t m = MiddleRoad();
    if (arrive || !HasRoads()) return m;
    auto scaled = [](int64_t x, int64_t y, int64_t& ox, int64_t& oy) {
        const double len = std::sqrt(static_cast<double>(Squared(x, y)));
        ox = len > 0 ? static_cast<int64_t>(x * 256 / len) : 0;
        oy = len > 0 ? static_cast<int64_t>(y * 256 / len) : 0;
    };
    int64_t ux, uy;
    scaled(towardsX, towardsY, ux, uy);
    const int32_t cx = g_pLightningView->SceneWidth() / 2, cy = g_pLightningView->SceneHeight() / 2;
    uint32_t best = m;
    int64_t bestValue = -1;
    for (uint32_t i = 0; i < 3; ++i) {
        if (i == m) continue;
        const auto& p = g_pLightningView->NodeList(1)[i][0];
        int64_t vx, vy;
        scaled(p[0] - cx, p[1] - cy, vx, vy);
        // Both vectors have length 256, so the sum is longest where they agree: about 512 squared
        // for the same direction, 0 for opposite ones. The start nearest in direction to the
        // destination wins.
        const int64_t value = Squared(ux + vx, uy + vy);
        if (value > bestValue) bestValue = value, best = i;
    }
    return best;
}

// Equal x counts as left and equal y as up, just as in HeadFor; SkipStraightRuns compares the
// results of both.
uint8_t CKutsche::LegDirection(uint32_t a, uint32_t b) const {
    const bool right = PX(a) < PX(b), down = PY(a) < PY(b);
    if (right) return down ? 96 : 32;
    return down ? 160 : 224;
}

uint8_t CKutsche::LegAfterNext() const {
    const int32_t beyond = nextPoint + Forward();
    // Past the end of the road there is no corner, so the present heading is returned.
    if (beyond < 0 || beyond >= pointCount) return heading;
    return LegDirection(nextPoint, static_cast<uint32_t>(beyond));
}

uint8_t CKutsche::LegBeforePrevious() const {
    const int32_t before = previousPoint - Forward();
    if (before < 0 || before >= pointCount) return heading;
    return LegDirection(static_cast<uint32_t>(before), previousPoint);
}

// Works from the coach's x and y, so they must hold the start of the leg. The velocity is for one
// horizontal pixel, whatever the true slope between the points.
void CKutsche::HeadFor() {
    const int32_t tx = PX(nextPoint), ty = PY(nextPoint);
    if (IntX() < tx) {
        velocityX = kUnitX;
        const bool up = IntY() >= ty;
        heading = up ? 32 : 96;
        velocityY = up ? -kUnitY : kUnitY;
    } else {
        velocityX = -kUnitX;
        const bool up = IntY() >= ty;
        heading = up ? 224 : 160;
        velocityY = up ? -kUnitY : kUnitY;
    }
}

void CKutsche::SkipStraightRuns() {
    // Passes over points without a change of heading, so that nextPoint is a real corner or an
    // end. The tests for the ends are needed to stop the loop, since LegAfterNext returns the
    // heading there.
    while (LegAfterNext() == heading && nextPoint != 0 && nextPoint + 1 != pointCount)
        nextPoint = static_cast<uint8_t>(nextPoint + Forward());
}

// The shift counts for linking alone and is taken back at once. Unlink and GetDepthKey must use
// the same shift to match.
void CKutsche::Link(const CCreatureVars* set) {
    y -= kDepthShift << 16;
    LinkCreatureParts(set, *this);
    y += kDepthShift << 16;
}

void CKutsche::Unlink(const CCreatureVars* set) {
    y -= kDepthShift << 16;
    UnlinkCreatureParts(set, *this);
    y += kDepthShift << 16;
}

uint32_t CKutsche::GetDepthKey() {
    return GetDepthKeyOf(GetAnimSet(), *this) - kDepthShift;
}

void CKutsche::RemoveFromScene() {
    const CCreatureVars* set = GetAnimSet();
    // Marked while the coach still has its parts in the scene; the list of coaches is left to the
    // destructor.
    InvalidateCreature(nullptr, set, *this);
    Unlink(set);
}

void CKutsche::Place(int32_t, int32_t, uint8_t, int16_t ownIndex, uint32_t parameter) {
    const uint32_t count = s_sets.Count();
    if (count) variant = static_cast<uint8_t>(static_cast<uint32_t>(ViewRandom().Next()) % count);
    trip = static_cast<int32_t>(parameter);
    const ScheduledEvent* e = TripEvent(trip);
    const uint8_t shown = g_pLightningView ? g_pLightningView->GetTownIndex() : 255;
    arriving = e && e->U8(kTripDestination) == shown ? 1 : 0;
    int32_t ux = 0, uy = 0;
    if (e && !arriving) {
        const CTown* from = g_World.GetTown(shown);
        const CTown* to = g_World.GetTown(e->U8(kTripDestination));
        if (from && to && from->letter < TOWN_SLOTS && to->letter < TOWN_SLOTS) {
            ux = townMapInfoTable[to->letter].approachX - townMapInfoTable[from->letter].approachX;
            uy = townMapInfoTable[to->letter].approachY - townMapInfoTable[from->letter].approachY;
        }
    }
    road = static_cast<uint8_t>(ChooseRoad(arriving != 0, ux, uy));
    pointCount = static_cast<uint8_t>(RoadPointCount(road));
    // Arriving coaches run from point 0 to the last point, leaving ones from the last point back
    // to 0.
    previousPoint = arriving || pointCount == 0 ? 0 : static_cast<uint8_t>(pointCount - 1);
    travelled = 0;
    roadLength = 0;
    // Counts horizontal pixels alone, the unit in which Update moves: x values of 0, 30 and 10
    // give 50.
    for (uint32_t i = 1; i < pointCount; ++i)
        roadLength += static_cast<uint32_t>(std::abs(PX(i) - PX(i - 1)));
    stamp = g_FrameClock.frameTime;
    progress = 0;
    RoadPoint(road, previousPoint, x, y);
    nextPoint = static_cast<uint8_t>(previousPoint + Forward());
    if (pointCount) HeadFor();
    direction = heading;
    if (pointCount) SkipStraightRuns();
    CCreatureVars* set = GetAnimSet();
    if (set)
        for (size_t i = 0; i < set->sequences.size() && i < 3; ++i) {
            // Sequences are found by number, not by position.
            const uint32_t number = set->sequences[i].number;
            if (number == 2) driveSeq = static_cast<uint8_t>(i);
            if (number == 9) turnRightSeq = static_cast<uint8_t>(i);
            if (number == 10) turnLeftSeq = static_cast<uint8_t>(i);
        }
    phase = driveSeq != 255 ? static_cast<uint8_t>(set->sequences[driveSeq].first) : 0;
    index = ownIndex;
    AllocLinksForSet(set);
    Link(set);
    InvalidateCreature(nullptr, set, *this);
    nextCoach = s_head;
    s_head = this;
    leave = 0;
}

bool CKutsche::Update() {
    if (leave) return false;
    if (!HasRoads() || pointCount < 2) return false;
    CCreatureVars* set = GetAnimSet();
    const uint32_t now = g_FrameClock.frameTime;
    const uint32_t e = now - stamp;
    const uint32_t tick =
        g_Session.GetTimeMode() == 0 && g_Session.normalMsPerTick ? g_Session.normalMsPerTick : kFastTickMs;
    const uint64_t f = roadLength;
    // One tick is worth 1/255 of the road and more waiting adds nothing. With length 5100, tick
    // 3375, progress 100 and 1350 elapsed, g is 8 + 2000 = 2008.
    uint64_t g = e > tick ? f / 255 : f * e / (255ull * tick);
    g += progress * f / 255;
    if (g >= f) {
        // The trip is over: the coach stays until it is out of sight.
        const RECT r = g_pLightningView->GetVisibleScreenRect();
        const int32_t sx = IntX() + g_pLightningView->FigureOffsetX();
        const int32_t sy = IntY() + g_pLightningView->FigureOffsetY();
        if (sx + 100 < r.left || sy + 100 < r.top || sx > r.right + 100 || sy > r.bottom + 100) return false;
        g = f;
    }
    // A lower value after a sync makes the coach wait rather than drive backwards.
    if (g <= travelled) return true;
    int32_t d = static_cast<int32_t>(g - travelled);
    travelled = static_cast<uint32_t>(g);
    workX = x, workY = y;
    int32_t wx = x, wy = y;
    while (d > 0) {
        wx += d * velocityX;
        wy += d * velocityY;
        const uint32_t t = nextPoint;
        const int32_t tx = PX(t);
        if ((velocityX > 0 && (wx >> 16) < tx) || (velocityX < 0 && (wx >> 16) > tx)) break;
        // Point 0 is the end for a leaving coach.
        if (t == 0) return false;
        int32_t sx, sy;
        RoadPoint(road, t, sx, sy);
        if (t + 1u == pointCount) {
            wx = sx, wy = sy;
            break;
        }
        // The overshoot is carried into the next leg, starting exactly at the corner: passing x
        // 200 by 6 leaves 6 pixels to go.
        d = std::abs((wx >> 16) - tx);
        wx = sx, wy = sy;
        previousPoint = static_cast<uint8_t>(t);
        nextPoint = static_cast<uint8_t>(t + Forward());
        // HeadFor reads x and y, so they hold the corner for a moment. They must be put back,
        // because the bounds and Unlink below need the position at which the coach is linked.
        const int32_t keepX = x, keepY = y;
        x = wx, y = wy;
        HeadFor();
        SkipStraightRuns();
        x = keepX, y = keepY;
        // An arriving coach on its last leg sends off the arrived ones that have lost their trip.
        if (arriving && nextPoint + 1u == pointCount)
            for (CKutsche* c = s_head; c; c = c->nextCoach)
                if (c != this && c->arriving && c->trip == -1) c->leave = 1;
    }
    workX = wx, workY = wy;
    // The frame: turning into a corner ahead, out of one behind, or driving with the wheels
    // turning once every 34 pixels.
    const int32_t ix = wx >> 16;
    const int32_t u = std::abs(PX(nextPoint) - ix), D = std::abs(PX(previousPoint) - ix);
    uint8_t p = phase, dir = heading;
    auto range = [&](uint8_t seq, uint32_t& first, uint32_t& last) {
        if (!set || seq >= set->sequences.size()) return false;
        first = set->sequences[seq].first & 0xFF, last = set->sequences[seq].last & 0xFF;
        return last >= first;
    };
    uint32_t first = 0, last = 0;
    const uint8_t after = LegAfterNext(), before = LegBeforePrevious();
    // The first half of the turn plays over the 17 pixels before the corner. The signed 8-bit
    // difference finds the side across the wrap: from 224 to 32 gives 64, a right turn. Frames 0
    // to 7 run from 0 to 3 here.
    if (u <= 17 && after != heading &&
        range(static_cast<int8_t>(after - heading) < 0 ? turnLeftSeq : turnRightSeq, first, last)) {
        const int32_t b = 17 - u;
        const uint32_t mid = first + (last - first) / 2;
        p = static_cast<uint8_t>(first + (mid - first + 1) * static_cast<uint32_t>(b) / 18);
    } else if (D <= 17 && before != heading &&
               range(static_cast<int8_t>(before - heading) < 0 ? turnRightSeq : turnLeftSeq, first, last)) {
        // The second half plays over the 17 pixels after the corner, frames 4 to 7 in the same
        // example, still with the direction of the old leg.
        const uint32_t start = first + (last - first) / 2 + 1;
        p = static_cast<uint8_t>(start + (last - start + 1) * static_cast<uint32_t>(D) / 18);
        dir = before;
    } else if (range(driveSeq, first, last)) {
        // The offset of 17 starts the wheel cycle where a turn ends: D 17 gives the first frame.
        p = static_cast<uint8_t>(first + static_cast<uint32_t>((D + 17) % 34) * (last - first + 1) / 34);
    }
    RECT old;
    GetCreatureBounds(old, set, *this);
    Unlink(set);
    x = wx, y = wy, phase = p, direction = dir;
    Link(set);
    InvalidateCreature(&old, set, *this);
    return true;
}

void CKutsche::SyncTripProgress() {
    const uint32_t now = g_FrameClock.frameTime;
    for (CKutsche* c = s_head; c; c = c->nextCoach) {
        const ScheduledEvent* e = TripEvent(c->trip);
        if (!e) {
            c->progress = 255;
        } else {
            const uint8_t v = e->U8(kTripProgress);
            // The counter runs against an arriving coach: 55 puts a leaving one at 55/255 of its
            // road and an arriving one at 200/255. Without an event the coach goes to the end.
            c->progress = c->arriving ? static_cast<uint8_t>(255 - v) : v;
        }
        c->stamp = now;
    }
}

void CKutsche::DropOwner(int32_t owner) {
    for (CKutsche* c = s_head; c; c = c->nextCoach)
        if (c->trip == owner) {
            c->trip = -1;
            // An arriving coach may stay until another arrival makes it leave.
            if (!c->arriving) c->leave = 1;
            return;
        }
}

uint16_t CKutsche::NearestOnRoad(int32_t px, int32_t py, uint32_t r) {
    uint32_t best = 65535;
    for (CKutsche* c = s_head; c; c = c->nextCoach) {
        if (c->road != r) continue;
        const uint32_t dx = static_cast<uint32_t>(std::abs(px - c->IntX()));
        // Scaling by 17/11 makes both distances equal along a road's slope: 34 across and 22 down
        // count as 34. With no coach on the road the result is 65535.
        const uint32_t dy = static_cast<uint32_t>(std::abs(py - c->IntY())) * 17 / 11;
        best = std::min(best, std::max(dx, dy));
    }
    return static_cast<uint16_t>(std::min<uint32_t>(best, 65535));
}
