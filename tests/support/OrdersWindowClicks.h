#pragma once
// Where the convoy walk presses the route editor's orders window at 800 x 600: beer's action
// button and price box (beer's row, the fourth), "Max" and the close button on the bottom line. The window
// takes its width from its chart and its buttons, so a layout test opens it as the game does and checks that
// these points hit the buttons.
#include <cstdint>

namespace orders_window {
inline constexpr int32_t kBeerActionX = 290, kBeerPriceX = 560, kBeerY = 146;
inline constexpr int32_t kMaxX = 400, kCloseX = 553, kBottomY = 576;
} // namespace orders_window
