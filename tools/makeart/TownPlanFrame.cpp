/*
 * Loads a plan's bytes, then finds its coast and roads by sampling cells in diagonal axes.
 * ReadPlanFrame settles the coast's side first, because each later scan reads through the axes
 * that choice selects.
 */
#include "TownPlanFrame.h"

#include <fstream>
#include <iterator>

namespace townplan {

bool ReadPlan(const std::filesystem::path& path, Plan& plan) {
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // A file that cannot be opened leaves b empty and fails here too; past this check the fixed
    // header offsets are in range.
    if (b.size() < 100) return false;
    auto u32 = [&](size_t o) {
        return uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24;
    };
    plan.width = int(u32(0));
    plan.height = int(u32(4));
    if (plan.width <= 0 || plan.height <= 0 || size_t(plan.width) * size_t(plan.height) + 100 > b.size())
        return false;
    plan.marketX = b[88];
    plan.marketY = b[89];
    plan.cells.assign(b.begin() + 100, b.begin() + 100 + plan.width * plan.height);
    return true;
}

int PlanByteAt(const Plan& plan, int u, int v) {
    const int column = plan.width + u - v, row = plan.height / 2 - u - v;
    // Odd rows are staggered by one half-column: with a 64 x 128 plan, (1, 0) gives column 65, row
    // 63 and x 32.
    const int x = (column - (row & 1)) / 2;
    if (column < 0 || row < 0 || x >= plan.width || row >= plan.height) return -1;
    return plan.cells[size_t(x) * plan.height + row];
}

int PlanFrame::Dir(int d) const {
    if (!coastRight) return d;
    switch (d) {
    case 32:
        return 224;
    case 224:
        return 32;
    case 96:
        return 160;
    case 160:
        return 96;
    default:
        return d;
    }
}

bool ReadPlanFrame(const Plan& plan, PlanFrame& f) {
    // The ground code at (a, b) of the frame; free ground and cells off the grid read -1.
    auto code = [&](int a, int b) {
        const int v = f.coastRight ? PlanByteAt(plan, b, a) : PlanByteAt(plan, a, b);
        // The top two bits are dropped, so 0x46 reads as 6, while 0x26 reads as -1.
        return v < 0 || (v & 0x20) ? -1 : v & 0x3F;
    };
    constexpr int kWater = 6, kRoad = 0;
    f.coastRight = false;
    if (code(0, kPlanHalf) != kWater) {
        f.coastRight = true;
        if (code(0, kPlanHalf) != kWater) return false;
    }
    f.waterB = kPlanHalf;
    // With water at b = 25 to 31 this stops at 24.
    while (f.waterB > -kPlanHalf && code(0, f.waterB) == kWater)
        --f.waterB;
    auto first = [&](auto road, int& at) {
        for (at = -3 * kPlanHalf; at <= kPlanHalf; ++at)
            if (road(at)) return true;
        return false;
    };
    // The order matters: the last scan runs along the crossLaneB found just before it.
    return first([&](int a) { return code(a, -kPlanHalf) == kRoad; }, f.mainLaneA) &&
           first([&](int b) { return code(kPlanHalf, b) == kRoad; }, f.crossLaneB) &&
           first([&](int a) { return code(a, f.crossLaneB) == kRoad; }, f.leftRoadA);
}

} // namespace townplan
