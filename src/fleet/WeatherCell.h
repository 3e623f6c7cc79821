#pragma once
// One storm or calm area on the sea, shown on the maps through a weather pseudo-ship.
#include <cstdint>

constexpr uint32_t WEATHER_CELL_COUNT = 16;
constexpr uint32_t WEATHER_CELL_SAVE_SIZE = 12;

enum WeatherKind : uint16_t {
    WEATHER_STORM = 0, // damages by 1/64 and holds ships back
    WEATHER_CALM = 1,  // only holds ships back
    WEATHER_GALE = 2,  // damages by 1/32, does not hold back
    WEATHER_UNSET = 255,
};

struct WeatherCell {
    uint16_t ship = 0xFFFF; // at or above the ship capacity: the cell is free
    uint16_t lifetime = 0;
    int16_t x = 0;
    int16_t y = 0;
    uint16_t kind = WEATHER_UNSET;
    uint16_t fade = 0; // what the navigation map counts down; never saved state that matters

    // Free again; the centre is left as it was.
    void Reset() {
        ship = 0xFFFF;
        lifetime = 0;
        kind = WEATHER_UNSET;
        fade = 0;
    }
    bool IsFree(uint16_t shipCapacity) const { return ship >= shipCapacity; }
};
static_assert(sizeof(WeatherCell) == 12);
