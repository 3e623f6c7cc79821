#pragma once
// Where a picture must be drawn again, kept as a grid of square tiles: a frame in which only a
// few figures moved redraws the tiles they touch, not the rectangle bounding all of them.
#include <cstdint>
#include <vector>

#include "Window.h"

class CDirtyTiles {
public:
    static constexpr int32_t kTile = 64;

    // The picture's size; a change of size marks it all.
    void SetSize(int32_t width, int32_t height);
    // Marks the tiles under r (picture coordinates, right and bottom exclusive).
    void Mark(const RECT& r);
    void MarkAll();
    void Clear();
    bool Any() const { return m_any; }
    bool IsMarked(int32_t x, int32_t y) const;
    // The marks moved by (dx, dy) pixels and kept where they were too: what was to be drawn
    // again before the picture moved is to be drawn both where it was and where it went.
    void Spread(int32_t dx, int32_t dy);
    // The marked area as rectangles in picture coordinates, runs of tiles joined along a row
    // and equal runs across rows, clipped to the picture.
    void Rects(std::vector<RECT>& out) const;

private:
    int32_t m_width = 0, m_height = 0, m_cols = 0, m_rows = 0;
    bool m_any = false;
    std::vector<uint8_t> m_marks;
};
