/*
 * Holds the rules as plain functions of the values passed in, with no access to the view or the
 * world. The two steppers, for the marker and the field, keep their state in the caller's struct
 * and return whether it changed.
 */
#include "townview/BuildingEffects.h"

#include <algorithm>

namespace BuildingEffects {

int32_t WaterSurfaceWinterIndex(int32_t w, bool l1, int32_t month) {
    // Stages 0 and 1 without a special case map to themselves, and 4 and 5 map to 3. Only stage 2
    // with the variant looks at the month.
    if (w == 6) return l1 ? 2 : 1;
    if (w == 2) return l1 ? (month < 6 ? 3 : 1) : 0;
    if (w == 3) return l1 ? 3 : 2;
    if (w <= 1) return std::max(w, 0);
    return 3;
}

int32_t WallStripSpacing(int32_t strips) {
    // Past 142 strips the spacing would be 0; one a millisecond at the most.
    return strips > 0 ? std::max(kWallPhaseMs / strips, 1) : kWallPhaseMs;
}

int32_t WallStripsDue(int32_t strips, uint32_t elapsed) {
    // Ten strips are spaced 14 ms apart, so 30 ms make two due.
    const int32_t k = static_cast<int32_t>(elapsed / static_cast<uint32_t>(WallStripSpacing(strips)));
    return std::min(k, 3);
}

int32_t RepairActivityFrame(int32_t value, int32_t frames) {
    if (value < 16) return 0;
    // A value of 16 gives frame 1 and 28 gives frame 3; without any frames the result is 0.
    return std::min((value - 10) / 6, std::max(frames, 0));
}

void GatePartProgress(int32_t part, int32_t done, int32_t total, int32_t& partDone, int32_t& partTotal) {
    // At 70 of 100, parts 0 and 2 stand complete at 50 of 50 while part 1 is at 20 of 50.
    const int32_t half = total / 2;
    partTotal = half;
    if (part == 1)
        partDone = done < half ? 0 : done - half;
    else
        partDone = std::min(done, half);
}

void TargetMarker::Show(uint32_t now) {
    state = 0;
    alpha = 255; // the first step wraps it to 29
    next = now + 20;
}

// The alpha runs 29, 59, 89, 119, 149, 179 and back down to 29, where the marker hides.
bool TargetMarker::Step(uint32_t now) {
    if (state == 255 || static_cast<int32_t>(now - next) < 0) return false;
    if (state == 0) {
        alpha = static_cast<uint8_t>(alpha + 30);
        if (alpha >= 160) state = 1;
    } else {
        alpha = static_cast<uint8_t>(alpha - 30);
        if (alpha <= 30) state = 255;
    }
    next = now + 20;
    return true;
}

bool StepLoopingField(FieldState& f, bool working, uint32_t tick, uint32_t growthDays, int32_t stages) {
    if (!working || stages <= 0) {
        const bool changed = f.stage != -1;
        f.stage = -1;
        return changed;
    }
    // A bare field skips the wait and takes stage 0 at once. After that each stage lasts
    // growthDays times 256 ticks, and 0 days count as one.
    if (f.stage != -1 && static_cast<int32_t>(tick - f.nextTick) < 0) return false;
    f.stage = static_cast<int8_t>(f.stage + 1 >= stages ? 0 : f.stage + 1);
    f.nextTick = tick + std::max<uint32_t>(growthDays, 1) * 256;
    return true;
}

} // namespace BuildingEffects
