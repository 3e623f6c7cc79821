#pragma once
// The small rules of the town's special buildings and scenery: the winter texture of the
// harbour water, the quay walls' pulse, the repair dock's activity, the gate's halves, the
// gun's target marker and the farms' fields.
#include <cstdint>

namespace BuildingEffects {

// The winter table index of a type-20 water surface for the town's winter stage (0..6).
int32_t WaterSurfaceWinterIndex(int32_t stage, bool hasVariant1, int32_t month);

// The quay walls' pulse: alpha by phase (phase 6 plain), and the milliseconds between the
// redraws of the registered strips within one 142-ms phase (at least 1).
inline constexpr uint8_t kWallAlpha[14] = {0, 30, 70, 140, 180, 230, 255, 240, 230, 180, 140, 100, 60, 30};
inline constexpr int32_t kWallPhaseMs = 142;
int32_t WallStripSpacing(int32_t strips);
// Strips to redraw after `elapsed` ms of the sweep: at most 3 a frame.
int32_t WallStripsDue(int32_t strips, uint32_t elapsed);

// The repair dock's activity frame (0 none) for the first value of the dock's production
// slot, limited to the frames the activity clip has.
int32_t RepairActivityFrame(int32_t value, int32_t frames);

// The share of a gate part (0..2) of the gate's construction: parts 0 and 2 rise in the first
// half of the building time, part 1 in the second.
void GatePartProgress(int32_t part, int32_t done, int32_t total, int32_t& partDone, int32_t& partTotal);

// The gun's target marker: rises by 30 every 20 ms from 29 and falls back; hidden at 255.
struct TargetMarker {
    uint8_t alpha = 0;
    uint8_t state = 255; // 255 hidden, 0 rising, 1 falling
    uint32_t next = 0;
    void Show(uint32_t now);
    // One step when due; true when the marker changed.
    bool Step(uint32_t now);
    bool IsShown() const { return state != 255; }
};

// A field's stage (-1 bare) after the world tick reached `nextTick`: the next stage, back to
// the first after the last; a stopped business leaves the field bare.
struct FieldState {
    int8_t stage = -1;
    uint32_t nextTick = 0;
};
// Fields of an alternative farm look (no workers): one stage per growth period while working.
bool StepLoopingField(FieldState& f, bool working, uint32_t tick, uint32_t growthDays, int32_t stages);

} // namespace BuildingEffects
