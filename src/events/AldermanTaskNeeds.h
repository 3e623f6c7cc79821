#pragma once
// The materials of an overland-route task: timber, bricks, iron goods and hemp, in this order,
// in trade units.
#include <cstdint>

class CEventQueue;

inline constexpr uint32_t kRouteMaterials = 4;
inline constexpr uint8_t kRouteMaterialGoods[kRouteMaterials] = {11, 19, 12, 17};
// What each stretch of a route uses of the four materials.
inline constexpr uint8_t kRouteStretchNeeds[kRouteMaterials] = {3, 4, 1, 2};

struct AldermanTaskNeeds {
    uint32_t total[kRouteMaterials] = {};
    uint32_t built[kRouteMaterials] = {};
    uint32_t delivered[kRouteMaterials] = {};
};

// All zeros for a slot that holds no route task, or one whose towns form no overland pair.
AldermanTaskNeeds GetAldermanTaskNeeds(const CEventQueue& queue, uint16_t slot);
