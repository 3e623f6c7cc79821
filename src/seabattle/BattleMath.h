#pragma once
// The integer geometry every sea battle shares: byte angles (256 to the turn, 0 toward smaller
// y, 64 toward larger x), table sines in 16.16, the angle of a vector from an arctangent table,
// integer square roots and the battle's own random generator. All of it is integer so that
// every machine of a lockstep game computes the same battle.
#include <cstdint>

namespace battle {

// 65536 * sin(i * 2pi / 256), rounded, for i = 0..64.
extern const int32_t kQuarterSine[65];
// atan(i / 64) * 128 / pi, rounded, for i = 0..64.
extern const uint8_t kArcTangent[65];

// The 16.16 sine of an angle byte.
int32_t Sin(uint8_t angle);
inline int32_t Cos(uint8_t angle) {
    return Sin(static_cast<uint8_t>(angle + 64));
}

// The angle byte of the vector (dx, dy).
uint8_t AngleTo(int32_t dx, int32_t dy);

// The arctangent, as an angle 0..64, of a non-negative ratio given in 16.16.
uint8_t ArcTangentOfRatio(int32_t ratio);

// The integer part of the square root.
uint32_t ISqrt(uint64_t value);

// One step of the battle generator: x <- ror32(x * 3141592653 + 2718281827, 1); the new
// state is the value drawn.
uint32_t NextRandom(uint32_t& state);

// Arithmetic shift of a signed value, spelled out so intent is plain at the call sites.
constexpr int32_t Sar(int32_t v, int s) {
    return v >> s;
}

} // namespace battle
