#pragma once
// What the real-window walks of a sea battle look for and press: the battle's box and its
// "Steer manually", the sea of the battle view, the hub's battle row.
#include <cstdint>

#include "support/ProgramProcess.h"

namespace program_test {

inline constexpr int32_t kSteerX = 241, kSteerY = 389;             // the battle box's one button
inline constexpr int32_t kResultCloseX = 383, kResultCloseY = 373; // the result box's close button
// The hub's battle row: "Select all" first, then board, plunder, flee and strike sails.
inline constexpr int32_t kSelectAllX = 567, kSelectAllY = 227;
inline constexpr int32_t kBattleButtonsX0 = 590, kBattleButtonsY0 = 212, kBattleButtonsX1 = 750,
                         kBattleButtonsY1 = 244;

// The share of the rectangle's sampled pixels whose colour `is` accepts, in percent.
template <typename Colour>
int32_t PercentOf(const Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Colour is) {
    int32_t n = 0, hits = 0;
    for (int32_t y = y0; y < y1 && y < p.height; y += 2)
        for (int32_t x = x0; x < x1 && x < p.width; x += 2) {
            const uint32_t c = p.pixels[size_t(y) * p.width + x];
            ++n;
            hits += is((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF) ? 1 : 0;
        }
    return n ? hits * 100 / n : 0;
}

// Sea: blue and green well above red.
inline int32_t PercentSea(const Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return PercentOf(p, x0, y0, x1, y1,
                     [](int32_t r, int32_t g, int32_t b) { return b > r + 30 && g > r + 20; });
}

// The battle's box: light parchment, red well above blue, over most of its middle.
inline bool BattleBoxShown(const Picture& p) {
    return PercentOf(p, 90, 200, 430, 430, [](int32_t r, int32_t g, int32_t b) {
               return r > 200 && g > 180 && b > 140 && r > b + 20;
           }) > 80;
}

} // namespace program_test
