/*
 * Turns a town's weather and state into an atmosphere mode and fades three packed colours toward
 * that mode's targets. SetTargets draws the targets and fixes the step of each channel, so it must
 * run before StepColours, which is then repeated until it returns false. Both work on the caller's
 * AtmosphereColours, and JumpToTargets ends a fade at once.
 */
#include "townview/TownAtmosphere.h"

#include <algorithm>
#include <cstdlib>

namespace TownAtmosphere {

namespace {

// Channel 0 is the top byte: 0x12345678 gives 0x12 for channel 0 and 0x34 for channel 1.
int32_t Channel(uint32_t c, int32_t i) {
    return static_cast<int32_t>((c >> (24 - 8 * i)) & 0xFF);
}

uint32_t Pack(const int32_t v[4]) {
    uint32_t out = 0;
    for (int32_t i = 0; i < 4; ++i)
        out |= static_cast<uint32_t>(std::clamp(v[i], 0, 255)) << (24 - 8 * i);
    return out;
}

int32_t Random(int32_t (*next)(), int32_t n) {
    return n > 0 ? next() % n : 0;
}

} // namespace

// The order is the priority: rain or snow wins over dark, and dark over fog.
int32_t ModeOf(bool town, uint8_t weather, uint32_t state) {
    if (!town) return ATMO_CLEAR;
    if (weather & (kWeatherRain | kWeatherSnow)) return ATMO_RAIN_SNOW;
    if (state & kStateDark) return ATMO_DARK;
    if (weather & kWeatherFog) return ATMO_FOG;
    return ATMO_CLEAR;
}

int32_t ParticlesOf(int32_t mode) {
    return mode == ATMO_RAIN_SNOW ? 50 : 0;
}

bool IsNight(uint32_t tick) {
    return tick % 256 >= 208;
}

void SetTargets(AtmosphereColours& c, int32_t mode, bool snow, int32_t (*next)()) {
    int32_t tint[4] = {0, 255, 255, 255};
    switch (mode) {
    case ATMO_DARK:
        c.target[1] = 0xffffffff;
        c.target[2] = 0;
        // Alpha lands in 116 to 155 and, below, each colour channel in 61 to 70.
        tint[0] = 155 - Random(next, 40);
        for (int32_t i = 1; i < 4; ++i)
            tint[i] = 70 - Random(next, 10);
        c.target[0] = Pack(tint);
        break;
    case ATMO_RAIN_SNOW:
        c.target[1] = 0x00ffffff;
        c.target[2] = 0;
        if (snow) {
            c.target[0] = 0x00ffffff;
        } else {
            tint[0] = 155 - Random(next, 40);
            for (int32_t i = 1; i < 4; ++i)
                tint[i] = (150 - Random(next, 40)) - Random(next, 10);
            c.target[0] = Pack(tint);
        }
        break;
    case ATMO_FOG:
        // Starts the fade from transparent white, so that the fog does not come up through black.
        if (c.current[0] == 0) c.current[0] = 0x00ffffff;
        c.target[1] = c.target[2] = 0xffffffff;
        tint[0] = 185 - Random(next, 40);
        for (int32_t i = 1; i < 4; ++i)
            tint[i] = (255 - Random(next, 20)) - Random(next, 10);
        c.target[0] = Pack(tint);
        break;
    default:
        c.target[2] = 0;
        c.target[0] = 0x00ffffff;
        break;
    }
    // The scene tint moves by 2 per channel and step; the others keep pace with it.
    int32_t steps = 1;
    // Counts the steps the slowest scene tint channel needs at 2 each, rounded up. If alpha goes
    // from 0 to 150, that is 75 steps; another colour falling by 255 then moves 3 per step and has
    // 30 left for the final jump.
    for (int32_t i = 0; i < 4; ++i)
        steps = std::max(steps, (std::abs(Channel(c.target[0], i) - Channel(c.current[0], i)) + 1) / 2);
    for (int32_t k = 0; k < 3; ++k)
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t d = Channel(c.target[k], i) - Channel(c.current[k], i);
            const int32_t slow = d / steps != 0 ? d / steps : (d > 0 ? 1 : d < 0 ? -1 : 0);
            const int32_t fast = d > 0 ? 2 : d < 0 ? -2 : 0;
            c.step[k][i] = k == 0 ? fast : slow;
        }
}

bool StepColours(AtmosphereColours& c) {
    bool differs = false;
    for (int32_t k = 0; k < 3; ++k) {
        int32_t v[4];
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t cur = Channel(c.current[k], i), target = Channel(c.target[k], i);
            // From 0 to 3 at step 2 gives 2, then 4, held at 3. A zero step takes its target at
            // once.
            int32_t n = cur + c.step[k][i];
            // A step never passes its target.
            if ((c.step[k][i] > 0 && n > target) || (c.step[k][i] < 0 && n < target) || c.step[k][i] == 0)
                n = target;
            v[i] = n;
        }
        c.current[k] = Pack(v);
    }
    // The others keep pace with the scene tint and arrive with it.
    if (c.current[0] == c.target[0]) JumpToTargets(c);
    // Compared after the jump, so the step that completes the scene tint already returns false.
    for (int32_t k = 0; k < 3; ++k)
        differs = differs || c.current[k] != c.target[k];
    return differs;
}

void JumpToTargets(AtmosphereColours& c) {
    for (int32_t k = 0; k < 3; ++k)
        c.current[k] = c.target[k];
}

} // namespace TownAtmosphere
