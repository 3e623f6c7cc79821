#pragma once
// Steps on the staggered town-square grid. A cell is addressed by (x, y); odd rows are shifted
// half a cell to the right, so the four neighbours of a cell are its diagonal ones. In half-cell
// screen columns (2x + y's parity) an up-right step is (+1, -1) and an up-left step (-1, -1),
// which lets several steps be taken at once without walking them.
#include <cstdint>

struct PlotCell {
    int32_t x;
    int32_t y;
};

// The cell reached by `right` up-right steps and `left` up-left steps (negative: the opposite ways).
inline PlotCell PlotStep(int32_t x, int32_t y, int32_t right, int32_t left) {
    const int32_t column = 2 * x + (y & 1) + right - left;
    const int32_t row = y - right - left;
    return {(column - (row & 1)) / 2, row};
}

inline PlotCell PlotUpRight(PlotCell c) {
    return PlotStep(c.x, c.y, 1, 0);
}
inline PlotCell PlotUpLeft(PlotCell c) {
    return PlotStep(c.x, c.y, 0, 1);
}
inline PlotCell PlotDownRight(PlotCell c) {
    return PlotStep(c.x, c.y, 0, -1);
}
inline PlotCell PlotDownLeft(PlotCell c) {
    return PlotStep(c.x, c.y, -1, 0);
}
