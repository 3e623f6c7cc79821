/*
 * Sends a boat back and forth along a fishing path that it claims for itself when placed. Update
 * steers: the boat turns by quarters until it faces its heading, then rows to the next path point.
 * ChooseNextSequence handles casting, fishing, hauling in and stowing, and stowing starts the way
 * back. Both work on the same point and returning fields, where point is the target being rowed
 * to.
 */
#include "townview/FischerCr.h"

#include "2DLib/FrameClock.h"
#include "townview/CreatureAnimation.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "townview/RecordedSets.h"

CCreatureVarsList CFischerCr::s_sets;

namespace {

// Sequence codes: rowing, the two quarter turns and their last frames held, casting the net,
// fishing, hauling it in and stowing it.
constexpr uint8_t kRow = 2, kFish = 13, kHaul = 15;
constexpr uint8_t kTurnRight = 137, kTurnLeft = 138, kTurnRightDone = 169, kTurnLeftDone = 170;
constexpr uint8_t kCast = 140, kStow = 146;

const std::vector<std::array<int32_t, 2>>* FishingPath(uint8_t n) {
    return FigurePath(4, n);
}

} // namespace

// Squared distances in 64 bits are enough to rank the path starts: one (3, 4) away gives 25 and
// beats one (6, 0) away with 36. A tie keeps the lower index, and the search stops at 256 because
// the result is a byte.
uint8_t CFischerCr::NearestFreePath(int32_t x, int32_t y) {
    if (!g_pLightningView) return 0;
    const auto& paths = g_pLightningView->NodeList(4);
    const auto& free = g_pLightningView->FishingPathFree();
    int64_t best = -1;
    uint8_t found = 0;
    for (size_t i = 0; i < paths.size() && i < 256; ++i) {
        if (i >= free.size() || !free[i] || paths[i].empty()) continue;
        const int64_t ddx = paths[i][0][0] - x, ddy = paths[i][0][1] - y;
        const int64_t d = ddx * ddx + ddy * ddy;
        if (best < 0 || d < best) best = d, found = static_cast<uint8_t>(i);
    }
    return found;
}

const CPathFigure::Path* CFischerCr::WalkedPath() const {
    return FishingPath(path);
}

void CFischerCr::Place(int32_t px, int32_t py, uint8_t, int16_t ownIndex, uint32_t parameter) {
    const uint32_t count = s_sets.Count();
    // A variant the class has not loaded would never be drawn: a random one then.
    if (parameter != 0 && parameter < count)
        variant = static_cast<uint8_t>(parameter);
    else
        variant = count ? static_cast<uint8_t>(static_cast<uint32_t>(ViewRandom().Next()) % count) : 0;
    path = NearestFreePath(px >> 16, py >> 16);
    StartOnPath(kRow, ownIndex);
    // No other fisherman takes this path while the scene lives.
    if (g_pLightningView && path < g_pLightningView->FishingPathFree().size())
        g_pLightningView->FishingPathFree()[path] = 0;
}

bool CFischerCr::Update() {
    CCreatureVars* set = GetAnimSet();
    const auto* fp = FishingPath(path);
    if (!set || !fp || !g_pLightningView) return true;
    uint8_t p = Advance(set, *this, &counter);
    uint8_t d = direction;
    if (currentCode == kTurnRightDone || currentCode == kTurnLeftDone) {
        // The direction byte has 256 steps to the circle, so 64 is a quarter turn and the cast
        // wraps: 224 + 64 becomes 32.
        d = static_cast<uint8_t>(d + (currentCode == kTurnRightDone ? 64 : -64));
        const uint8_t s = StartSequence(set, kRow);
        if (s != 255) p = s;
    }
    int32_t nx = x, ny = y;
    if (currentCode == kRow) {
        if (d == heading) {
            if (Passed()) {
                const int32_t oldX = targetX << 16, oldY = targetY << 16;
                if (returning) {
                    if (point > 0) {
                        --point;
                    } else {
                        returning = 0;
                        point = 1;
                    }
                } else if (point + 1u >= fp->size()) {
                    const uint8_t s = StartSequence(set, kCast);
                    if (s != 255) p = s;
                } else {
                    ++point;
                }
                nx = oldX, ny = oldY;
                // When a cast has begun at the last point, the target stays as it is and kStow
                // later steps back from it.
                if (currentCode == kRow) {
                    x = nx, y = ny;
                    HeadFor(set);
                }
            } else {
                const int32_t e = static_cast<int32_t>(g_pLightningView->GetFigureElapsed());
                nx += e * dx;
                ny += e * dy;
            }
        } else {
            // The byte difference picks the side: from 32 to a heading of 96 it is 64, a right
            // turn; to 224 it is 192, a left turn. Facing straight back takes two turns.
            const uint8_t s =
                StartSequence(set, static_cast<uint8_t>(heading - d) >= 128 ? kTurnLeft : kTurnRight);
            if (s != 255) p = s;
        }
    }
    StepFigureTo(*this, set, nx, ny, p, d);
    return true;
}

uint8_t CFischerCr::ChooseNextSequence(const CCreatureVars* set) {
    switch (currentCode) {
    case kRow:
        // A cast on the way also ends the trip out, since kStow sets returning.
        if (!returning && point >= 2 && (ViewRandom().Next() & 15) == 0) return QueueSequence(kCast);
        return queuedCode;
    case kCast:
        wait = static_cast<uint8_t>(ViewRandom().Next() % 16 + 8);
        return QueueSequence(kFish);
    case kFish:
        // The test sees the value before the decrement, so a wait of 13 lasts thirteen calls.
        if (wait-- == 1) return QueueSequence(kHaul);
        return queuedCode;
    case kHaul:
        return QueueSequence(kStow);
    case kStow:
        returning = 1;
        // The point behind the boat becomes its target. The quarter turn queued here may go either
        // way; Update adds the turns still needed.
        if (point) --point;
        HeadFor(set);
        return QueueSequence(static_cast<uint8_t>(kTurnRight + (ViewRandom().Next() & 1)));
    default:
        return queuedCode;
    }
}
