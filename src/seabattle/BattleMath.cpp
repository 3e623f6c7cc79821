/*
 * Works out sines, angles, roots and random draws with integers, using two short tables. Sin
 * mirrors one stored quarter wave, and both angle functions look up ratios up to 1 and take the
 * reciprocal above that.
 */
#include "seabattle/BattleMath.h"

namespace battle {

const int32_t kQuarterSine[65] = {0,     1608,  3216,  4821,  6424,  8022,  9616,  11204, 12785, 14359, 15924,
                                  17479, 19024, 20557, 22078, 23586, 25080, 26558, 28020, 29466, 30893, 32303,
                                  33692, 35062, 36410, 37736, 39040, 40320, 41576, 42806, 44011, 45190, 46341,
                                  47464, 48559, 49624, 50660, 51665, 52639, 53581, 54491, 55368, 56212, 57022,
                                  57798, 58538, 59244, 59914, 60547, 61145, 61705, 62228, 62714, 63162, 63572,
                                  63944, 64277, 64571, 64827, 65043, 65220, 65358, 65457, 65516, 65536};

const uint8_t kArcTangent[65] = {0,  1,  1,  2,  3,  3,  4,  4,  5,  6,  6,  7,  8,  8,  9,  9,  10,
                                 11, 11, 12, 12, 13, 13, 14, 15, 15, 16, 16, 17, 17, 18, 18, 19, 19,
                                 20, 20, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 25, 26, 26, 27, 27,
                                 27, 28, 28, 29, 29, 29, 30, 30, 30, 31, 31, 31, 32, 32};

// Angle 96 reads entry 32 and angle 160 reads the same entry negated.
int32_t Sin(uint8_t a) {
    if (a <= 64) return kQuarterSine[a];
    if (a < 128) return kQuarterSine[128 - a];
    if (a <= 192) return -kQuarterSine[a - 128];
    return -kQuarterSine[256 - a];
}

uint8_t AngleTo(int32_t dx, int32_t dy) {
    // Halving both parts nearly keeps the direction, and with dx in this range the 16.16 ratio
    // fits 32 bits even for a dy of 1.
    while (dx < -32767 || dx > 32767) {
        dx >>= 1;
        dy >>= 1;
    }
    // The zero vector ends here too and yields 192.
    if (dy == 0) return dx >= 1 ? 64 : 192;
    const int32_t r = static_cast<int32_t>((static_cast<int64_t>(dx) * 65536) / dy);
    int32_t t;
    if (r >= 0 && r <= 65536) {
        t = kArcTangent[(r + 512) >> 10];
    } else if (r > 65536) {
        // A ratio of 2.0 (131072) reads entry 32, which is 19, and gives 64 - 19 = 45.
        t = 64 - kArcTangent[((1 << 30) / r + 128) >> 8];
    } else if (r >= -65536) {
        t = -kArcTangent[(512 - r) >> 10];
    } else {
        t = -(64 - kArcTangent[(128 - (1 << 30) / r) >> 8]);
    }
    return static_cast<uint8_t>(dy < 1 ? -t : -128 - t);
}

uint8_t ArcTangentOfRatio(int32_t r) {
    if (r <= 0) return 0;
    if (r <= 65536) return kArcTangent[(r + 512) >> 10];
    return static_cast<uint8_t>(64 - kArcTangent[((1 << 30) / r + 128) >> 8]);
}

// Newton's method from above, stopping once the estimate no longer falls: 10 goes through 5 to 3.
uint32_t ISqrt(uint64_t v) {
    if (v == 0) return 0;
    uint64_t x = v;
    uint64_t y = (x + 1) / 2;
    while (y < x) {
        x = y;
        y = (x + v / x) / 2;
    }
    return static_cast<uint32_t>(x);
}

uint32_t NextRandom(uint32_t& state) {
    const uint32_t x = state * 3141592653u + 2718281827u;
    state = (x >> 1) | (x << 31);
    return state;
}

} // namespace battle
