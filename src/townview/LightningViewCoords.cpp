// Map cells, view tiles, scene pixels and screen pixels; scrolling; picking.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "townview/IsoBuildings.h"
#include "townview/LightningView.h"

// Arithmetic on a staggered tile grid: odd rows lie shifted right of even ones, so a diagonal step
// changes the column or not by the row's parity. The scroll turns map cells into view tiles;
// ScrollTo and ScrollStep change its row in twos, so a view row and its map row share their
// parity. Both refresh the scene origin after a change, since scene pixels are measured from it. A
// pick runs the other way: pointer to view tile, tile to map cell, then pixel tests on nearby
// building strips.
const IsoCell* CLightningView::Cell(int32_t layer, int32_t column, int32_t row) const {
    if (layer < 0 || layer > 1 || column < 0 || row < 0 || column >= m_cols || row >= m_rows) return nullptr;
    const std::vector<IsoCell>& l = m_layers[layer];
    const size_t i = static_cast<size_t>(row) * static_cast<size_t>(m_cols) + static_cast<size_t>(column);
    return i < l.size() ? &l[i] : nullptr;
}

IsoCell* CLightningView::MutableCell(int32_t layer, int32_t column, int32_t row) {
    return const_cast<IsoCell*>(Cell(layer, column, row));
}

// Answers 255 when the cell is off the map or has no entry in m_creatures.
uint8_t CLightningView::OwnerAt(int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= m_cols || row >= m_rows) return 255;
    const size_t i = static_cast<size_t>(row) * static_cast<size_t>(m_cols) + static_cast<size_t>(column);
    return i < m_creatures.size() ? m_creatures[i].owner : 255;
}

CIsoObject* CLightningView::GetObject(uint16_t let) const {
    return let < m_objects.size() ? m_objects[let] : nullptr;
}

// Searches layer 1 before layer 0, from north to south, and returns the first cell holding the
// type, which need not be the building's anchor. On failure column and row are left untouched.
bool CLightningView::FindBuildingCell(uint32_t type, int32_t& column, int32_t& row) const {
    for (int32_t layer : {1, 0})
        for (int32_t r = 0; r < m_rows; ++r)
            for (int32_t c = 0; c < m_cols; ++c) {
                const IsoCell* cell = Cell(layer, c, r);
                const CIsoObject* o = cell && cell->let ? GetObject(cell->let) : nullptr;
                if (o && o->GetTypeCode() == type) {
                    column = c;
                    row = r;
                    return true;
                }
            }
    return false;
}

int32_t CLightningView::VisibleCols() const {
    return VisibleColsFor(GetWidth());
}

int32_t CLightningView::VisibleRows() const {
    return VisibleRowsFor(GetHeight());
}

int32_t CLightningView::VisibleColsFor(int32_t width) const {
    // A partly visible column counts as a whole one: with m_downX 32, m_tileW 64 and width 640,
    // 672 / 64 = 10.5 gives 11.
    return static_cast<int32_t>(std::ceil(static_cast<float>(m_downX + width) / static_cast<float>(m_tileW)));
}

int32_t CLightningView::VisibleRowsFor(int32_t height) const {
    return static_cast<int32_t>(
        std::ceil(2.0f * static_cast<float>(m_downY + height) / static_cast<float>(m_tileH + 1)));
}

// Directions divide a full turn into 256, clockwise from 0 for north. The step is made even when
// it leaves the map, and false reports that, so callers that must stay inside work on copies. An
// unknown direction stays put.
bool CLightningView::StepTile(int32_t& c, int32_t& r, uint32_t direction) const {
    const bool odd = (r & 1) != 0;
    switch (direction) {
    case 0:
        r -= 2;
        break;
    case 32:
        // From (4, 3) northeast leads to (5, 2), and from there to (5, 1): the column grows on
        // leaving an odd row.
        c += odd ? 1 : 0;
        r -= 1;
        break;
    case 64:
        c += 1;
        break;
    case 96:
        c += odd ? 1 : 0;
        r += 1;
        break;
    case 128:
        r += 2;
        break;
    case 160:
        c -= odd ? 0 : 1;
        r += 1;
        break;
    case 192:
        c -= 1;
        break;
    case 224:
        c -= odd ? 0 : 1;
        r -= 1;
        break;
    default:
        break;
    }
    // The unsigned casts turn negative values into huge ones, so one comparison tests both ends.
    return static_cast<uint32_t>(c) < static_cast<uint32_t>(m_cols) &&
           static_cast<uint32_t>(r) < static_cast<uint32_t>(m_rows);
}

// Gives scene pixels, independent of the scroll. Less m_sceneX and m_sceneY, plus the view's
// position, x lies m_downX right of the x GetTileViewPos gives for the same cell.
void CLightningView::TileToScreen(int32_t c, int32_t r, int32_t& x, int32_t& y) const {
    if (r & 1) {
        x = (c + 1) * m_tileW;
        y = m_tileH + (m_tileH + 1) * (r / 2);
    } else {
        x = m_downX + m_tileW * c;
        y = (m_tileH + 1) * (r / 2) + m_tileH - m_downY;
    }
}

void CLightningView::GetTileViewPos(int32_t c, int32_t r, int32_t& x, int32_t& y) const {
    // r / 2 rounds towards zero; rows above the view (negative) keep the stagger.
    const int32_t half = r >= 0 ? r / 2 : -((-r + 1) / 2);
    // Row -1 has half -1 and so y 0 within the view; plain division would give half 0 and put it
    // on top of row 1.
    if (r & 1) {
        x = m_tileW * c + GetX();
        y = half * (m_tileH + 1) + m_tileH + 1 + GetY();
    } else {
        x = m_downX + (c - 1) * m_tileW + GetX();
        y = (m_tileH + 1) * half + m_downY + GetY();
    }
}

uint8_t CLightningView::DetectCode(int32_t px, int32_t py) const {
    // The tile's diamond within its box (the one-pixel border excluded); the corners belong to
    // the four diagonal neighbours.
    const double w = m_tileW, h = m_tileH + 1;
    const double x = px - 1 + 0.5, y = py - 1 + 0.5;
    const double dx = (x - w / 2) / (w / 2), dy = (y - h / 2) / (h / 2);
    if (std::fabs(dx) + std::fabs(dy) <= 1.0) return 255;
    if (dy < 0) return dx < 0 ? 224 : 32;
    return dx < 0 ? 160 : 96;
}

// Cuts the plane into boxes around the even rows' diamonds; a point in a box corner belongs to an
// odd row. With tiles 64 wide and m_tileH 31, (70, 35) falls in the box of (1, 2), near its upper
// left corner, and code 224 moves it to (0, 1). A point outside still yields a nearby tile, with
// false.
bool CLightningView::ScreenToTile(int32_t x, int32_t y, int32_t& column, int32_t& row) const {
    const int32_t sw = m_cols * m_tileW;
    const int32_t sh = (m_rows / 2) * (m_tileH + 1);
    bool inside = true;
    if (x < 0 || x >= sw) {
        x = x < 0 ? 0 : std::max(sw - 1, 0);
        inside = false;
    }
    if (y < 0) {
        y = 0;
        inside = false;
    } else if (y >= sh) {
        y = std::max(sh - 1, 0);
        inside = false;
    }
    const int32_t b = y / (m_tileH + 1);
    row = 2 * b;
    column = x / m_tileW;
    // The added ones make up for the border pixel DetectCode subtracts.
    const uint8_t code = DetectCode(x - column * m_tileW + 1, y - b * (m_tileH + 1) + 1);
    if (code > 224) return inside;
    int32_t c = column, r = row;
    if (StepTile(c, r, code)) {
        column = c;
        row = r;
        return inside;
    }
    column = std::clamp(c, 0, std::max(m_cols - 1, 0));
    row = std::clamp(r, 0, std::max(m_rows - 1, 0));
    return false;
}

void CLightningView::UpdateSceneOrigin() {
    m_sceneX = (m_scrollCol + 1) * m_tileW - m_downX;
    m_sceneY = (m_scrollRow / 2) * (m_tileH + 1) + m_tileH - m_downY;
}

void CLightningView::ClampScroll(int32_t& a, int32_t& b, int32_t cols, int32_t rows, int32_t vc, int32_t vr) {
    // The lower bound comes after the upper one, so a map smaller than the view ends at 0 instead
    // of a negative scroll.
    if (a >= cols - vc) a = cols - vc;
    if (a < 0) a = 0;
    if (b >= rows - vr - 1) b = rows - vr;
    if (b < 0) b = 0;
    // Clearing the low bit keeps the row even; an odd limit such as 79 becomes 78.
    b &= ~1;
}

bool CLightningView::ScrollTo(int32_t a, int32_t b) {
    ClampScroll(a, b, m_cols, m_rows, VisibleCols(), VisibleRows());
    if (a == m_scrollCol && b == m_scrollRow) return false;
    m_scrollCol = a;
    m_scrollRow = b;
    // The previous scroll stays: the next frame moves what is kept by the difference, and the
    // picture on the screen with it.
    UpdateSceneOrigin();
    return true;
}

void CLightningView::CenterOnTile(int32_t c, int32_t r) {
    ScrollTo(c - VisibleCols() / 2, r - VisibleRows() / 2);
    m_centreCol = c;
    m_centreRow = r;
    // The scroll is stored after clamping, so near the map's edge it differs from the one that
    // would centre the tile.
    m_centredCol = m_scrollCol;
    m_centredRow = m_scrollRow;
}

bool CLightningView::ScrollStep(uint32_t direction) {
    const int32_t vc = VisibleCols(), vr = VisibleRows();
    bool moved = false;
    switch (direction) {
    case 0:
        if (m_scrollRow >= 2) m_scrollRow -= 2, moved = true;
        break;
    case 64:
        if (m_scrollCol < m_cols - vc) ++m_scrollCol, moved = true;
        break;
    case 128:
        // Stops at the same last even row as ClampScroll: with 100 rows and 20 visible, 78 still
        // steps to 80, and 80 stays.
        if (m_scrollRow < m_rows - vr - 1) m_scrollRow += 2, moved = true;
        break;
    case 192:
        if (m_scrollCol > 0) --m_scrollCol, moved = true;
        break;
    default:
        break;
    }
    if (moved) UpdateSceneOrigin();
    return moved;
}

// Moves c and r to the cell of part w - 1, where the two runs of parts meet. Cells with part 255
// belong to a building but have no strip, so the walk first goes south until it finds one.
void CLightningView::GetBuildingAnchor(int32_t& c, int32_t& r, int32_t layer) const {
    for (int32_t guard = 0; guard < 64; ++guard) {
        const IsoCell* cell = Cell(layer, c, r);
        if (!cell || cell->part != 255 || cell->let == 0) break;
        int32_t nc = c, nr = r;
        if (!StepTile(nc, nr, 128)) return;
        c = nc;
        r = nr;
    }
    const IsoCell* cell = Cell(layer, c, r);
    const CIsoObject* o = cell ? GetObject(cell->let) : nullptr;
    if (!o || cell->part == 255) return;
    const int32_t w = o->GetTilesW(), p = cell->part;
    // With w = 3, part 0 takes two steps southeast and part 4 two steps southwest, both ending at
    // part 2.
    if (p < w - 1)
        for (int32_t s = 0; s < w - p - 1; ++s)
            StepTile(c, r, 96);
    else if (p >= w)
        for (int32_t s = 0; s < p - w + 1; ++s)
            StepTile(c, r, 160);
}

bool CLightningView::HitPart(const IsoCell& cell, int32_t c, int32_t r, int32_t x, int32_t y) const {
    if (cell.let == 0 || cell.part == 255) return false;
    const CIsoObject* o = GetObject(cell.let);
    const CIsoGraphic* g = o ? o->GetGraphic() : nullptr;
    if (!g || o->GetTypeCode() == 20 || cell.part >= g->strips.size()) return false;
    int32_t tx, ty;
    GetTileViewPos(c - m_scrollCol, r - m_scrollRow, tx, ty);
    const IsoRect& s = g->strips[cell.part];
    // Parts from tilesW on are drawn one strip width further right, so the test must shift as the
    // drawing does.
    const int32_t left = cell.part < g->tilesW ? tx : tx + s.w;
    const int32_t top = ty - s.h;
    if (x < left || x >= left + s.w || y < top || y >= ty) return false;
    // A building being raised shows only its lower part.
    if (const auto* b = dynamic_cast<const CIsoBuilding*>(o); b && b->done != b->total) {
        const int32_t cut = g->sprite[3] - b->GetBuiltHeight();
        if (y - top < cut) return false;
    }
    // Transparent pixels do not count as a hit, so a building behind can still be picked through
    // them.
    return o->IsStripPixelOpaque(cell.part, x - left, y - top);
}

int32_t CLightningView::PickBuilding(int32_t x, int32_t y, int32_t& column, int32_t& row) const {
    column = row = 0;
    if (m_cols <= 0) return 0;
    int32_t vc, vr;
    // The shift puts the left edge of view tile (0, 0) at x 0, as ScreenToTile expects. Its result
    // is ignored, so a point outside picks from the clamped tile.
    ScreenToTile(x + m_tileW - GetX() - m_downX, y + m_tileH - GetY() - m_downY, vc, vr);
    int32_t tx, ty;
    GetTileViewPos(vc, vr, tx, ty);
    // Starting toward the half of the tile the point is in, then alternating sides, keeps the
    // zigzag south under the point.
    const uint32_t first = x < m_downX + tx ? 160 : 96;
    const uint32_t second = first == 160 ? 96 : 160;
    int32_t c = vc + m_scrollCol, r = vr + m_scrollRow;
    column = c;
    row = r;
    int32_t layer = 0;
    const IsoCell* start = Cell(1, c, r);
    if (start && start->let != 0) layer = 1;
    int32_t t = 0;
    if (start && start->overhang)
        t = 2 * start->overhang;
    else {
        int32_t nc = c, nr = r;
        if (StepTile(nc, nr, first))
            if (const IsoCell* n = Cell(1, nc, nr); n && n->overhang) t = 2 * n->overhang + 1;
    }
    // Tall parts further south whose upper ends reach the point are found by walking south.
    t = std::max(t, 2);
    int32_t wc = c, wr = r;
    for (int32_t i = 0; i < t + 2; ++i) {
        // A later hit replaces an earlier one, because rows further south are drawn over those
        // behind. Steps past the map's edge do no harm here, as Cell then gives null.
        if (const IsoCell* cell = Cell(1, wc, wr); cell && HitPart(*cell, wc, wr, x, y)) {
            column = wc;
            row = wr;
            layer = 1;
        }
        StepTile(wc, wr, (i & 1) ? second : first);
    }
    // A building being drawn over the point from a neighbouring column.
    for (int32_t dc = -1; dc <= 1; dc += 2) {
        int32_t nc = c + dc, nr = r;
        // Two rows at a time keeps the parity and thus the same column; a hit counts if it lies
        // south of the one already found.
        for (int32_t i = 0; i < t + 2; i += 2, nr += 2)
            if (const IsoCell* cell = Cell(1, nc, nr); cell && HitPart(*cell, nc, nr, x, y) && nr > row) {
                column = nc;
                row = nr;
                layer = 1;
            }
    }
    if (layer == 1) {
        const IsoCell* cell = Cell(1, column, row);
        if (!cell || cell->let == 0) layer = 0;
    }
    return layer;
}
