/*
 * Keeps one byte per tile, row after row, and m_any as a quick answer to whether one of them is
 * set. SetSize must come first: until then the grid has no tiles and marking does nothing. Marks
 * gather through Mark, MarkAll and Spread, Rects turns them into rectangles to draw, and they stay
 * until Clear or a change of size.
 */
#include "townview/DirtyTiles.h"

#include <algorithm>

void CDirtyTiles::SetSize(int32_t width, int32_t height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    // Rounded up so that a partial tile at the edge counts: a width of 200 gives (200 + 63) / 64 =
    // 4 columns.
    m_cols = (width + kTile - 1) / kTile;
    m_rows = (height + kTile - 1) / kTile;
    m_marks.assign(static_cast<size_t>(m_cols) * static_cast<size_t>(m_rows), 0);
    MarkAll();
}

void CDirtyTiles::Mark(const RECT& r) {
    const int32_t left = std::max<int32_t>(r.left, 0), top = std::max<int32_t>(r.top, 0);
    const int32_t right = std::min<int32_t>(r.right, m_width), bottom = std::min<int32_t>(r.bottom, m_height);
    if (left >= right || top >= bottom) return;
    // Right and bottom are exclusive, hence the - 1: a span from 0 to 64 touches only tile 0, one
    // from 60 to 130 touches tiles 0 to 2.
    for (int32_t ty = top / kTile; ty <= (bottom - 1) / kTile; ++ty)
        std::fill_n(m_marks.begin() + static_cast<ptrdiff_t>(ty) * m_cols + left / kTile,
                    (right - 1) / kTile - left / kTile + 1, uint8_t{1});
    m_any = true;
}

void CDirtyTiles::MarkAll() {
    std::fill(m_marks.begin(), m_marks.end(), uint8_t{1});
    m_any = !m_marks.empty();
}

void CDirtyTiles::Clear() {
    std::fill(m_marks.begin(), m_marks.end(), uint8_t{0});
    m_any = false;
}

bool CDirtyTiles::IsMarked(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return false;
    return m_marks[static_cast<size_t>(y / kTile) * static_cast<size_t>(m_cols) +
                   static_cast<size_t>(x / kTile)] != 0;
}

void CDirtyTiles::Spread(int32_t dx, int32_t dy) {
    if (!m_any || (dx == 0 && dy == 0)) return;
    // The marks are copied out first; marking while walking the grid would move fresh marks again.
    std::vector<RECT> marked;
    Rects(marked);
    for (const RECT& r : marked)
        Mark(RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy});
}

void CDirtyTiles::Rects(std::vector<RECT>& out) const {
    out.clear();
    if (!m_any) return;
    // The rectangles still growing downwards, by their run of columns.
    struct Open {
        int32_t from, to, top;
        bool continued;
    };
    std::vector<Open> open, next;
    auto close = [&](const Open& o, int32_t bottomRow) {
        out.push_back(RECT{o.from * kTile, o.top * kTile, std::min(o.to * kTile, m_width),
                           std::min(bottomRow * kTile, m_height)});
    };
    // The extra row past the last holds no runs, so it closes whatever is still open.
    for (int32_t ty = 0; ty <= m_rows; ++ty) {
        next.clear();
        for (Open& o : open)
            o.continued = false;
        for (int32_t tx = 0; ty < m_rows && tx < m_cols;) {
            if (!m_marks[static_cast<size_t>(ty) * m_cols + tx]) {
                ++tx;
                continue;
            }
            const int32_t from = tx;
            while (tx < m_cols && m_marks[static_cast<size_t>(ty) * m_cols + tx])
                ++tx;
            // Only a run with exactly the same columns lets a rectangle grow; a run one tile
            // shorter closes it and starts another.
            const auto same = std::find_if(open.begin(), open.end(),
                                           [&](const Open& o) { return o.from == from && o.to == tx; });
            if (same != open.end()) {
                same->continued = true;
                next.push_back(*same);
            } else {
                next.push_back(Open{from, tx, ty, true});
            }
        }
        for (const Open& o : open)
            if (!o.continued) close(o, ty);
        open.swap(next);
    }
}
