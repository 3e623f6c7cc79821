#pragma once
// A ship's route: a polyline of map points from its position to its target. Routes of the
// town-pair table are shared by every ship that sails between those towns; every other route
// belongs to the ship that asked for it.
#include <cstdint>
#include <vector>

struct RoutePoint {
    int16_t x = 0;
    int16_t y = 0;
    bool operator==(const RoutePoint&) const = default;
};

struct SeaRoute {
    std::vector<RoutePoint> points; // map units
    int32_t Count() const { return static_cast<int32_t>(points.size()); }
    bool Empty() const { return points.empty(); }
};
