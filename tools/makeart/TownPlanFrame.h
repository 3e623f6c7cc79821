// A town-square plan as the town maps read it (iso/towns/stadtplatzNN.tow), and where it lays
// its coast and its roads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace townplan {

constexpr int kPlanHalf = 31; // the town's ground: |u|, |v| <= 31

struct Plan {
    int width = 0, height = 0;
    std::vector<uint8_t> cells;
    int marketX = 0, marketY = 0;
};

bool ReadPlan(const std::filesystem::path& path, Plan& plan);

// The plan byte at (u, v) from its centre (u up-right, v up-left), or -1 off the grid.
int PlanByteAt(const Plan& plan, int u, int v);

// How a plan lies in its diagonal axes, read from its cells: the coast's side, the last row
// before the water, the main road's two lanes, the cross road's two and the lanes where its left
// end turns down to the grid's lower edge. The town maps are laid out in the frame's axes (a, b):
// for a town whose water lies beyond v, a = u and b = v; a plan mirrored across the screen has
// its water beyond u and swaps them.
struct PlanFrame {
    bool coastRight = false;
    int waterB = 0;
    int mainLaneA = 0;
    int crossLaneB = 0;
    int leftRoadA = 0;

    // A grid step (direction 32, 96, 160, 224) of the frame's axes: the mirror swaps the
    // up-right and up-left steps and the down-right and down-left ones.
    int Dir(int d) const;
};

// False when the plan has no water on either side or no road to its landward or right edge.
bool ReadPlanFrame(const Plan& plan, PlanFrame& frame);

} // namespace townplan
