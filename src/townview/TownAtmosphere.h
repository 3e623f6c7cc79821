#pragma once
// The light and weather of the shown town: which atmosphere a town's weather gives, the tint
// colours each atmosphere aims at, and the gentle steps from one to the next.
#include <cstdint>

enum AtmosphereMode : int32_t { ATMO_CLEAR = 0, ATMO_DARK = 1, ATMO_RAIN_SNOW = 2, ATMO_FOG = 3 };

// The town's weather byte: bit 0 fog, bit 1 rain, bit 2 snow; its state word bit 3: dark.
inline constexpr uint8_t kWeatherFog = 0x1, kWeatherRain = 0x2, kWeatherSnow = 0x4;
inline constexpr uint32_t kStateDark = 0x8;

// The three colours: the scene tint, the buildings' light layer, the fog clouds.
struct AtmosphereColours {
    uint32_t current[3] = {0x00ffffff, 0x00ffffff, 0x00ffffff};
    uint32_t target[3] = {0x00ffffff, 0x00ffffff, 0x00ffffff};
    int32_t step[3][4] = {}; // per channel a, r, g, b
};

namespace TownAtmosphere {

int32_t ModeOf(bool town, uint8_t weather, uint32_t state);
// Whether the world's clock stands in the night part of its day (the last 48 of its 256
// ticks): the town then shows dark.
bool IsNight(uint32_t tick);
// Weather particles of a mode: 50 while it rains or snows.
int32_t ParticlesOf(int32_t mode);
// Sets the targets of a mode (random draws from `next`, 0..32767) and the steps that bring
// all three colours there together, the scene tint moving by 2 per channel and step.
void SetTargets(AtmosphereColours& c, int32_t mode, bool snow, int32_t (*next)());
// One fade step; true while a colour still differs from its target.
bool StepColours(AtmosphereColours& c);
void JumpToTargets(AtmosphereColours& c);

} // namespace TownAtmosphere
