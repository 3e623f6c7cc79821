/*
 * Builds, resizes and draws a dialog's tiled background, held as one byte per tile that indexes
 * the rectangles of a packed texture. LoadStyle fills the shared g_DialogStyle first, because
 * BuildTileMap makes no map without its tile size. Random tile variants are chosen when the map is
 * built and not when it is drawn, so the picture stays the same from frame to frame. ResizeTileMap
 * keeps old tiles where it can, and Close frees the map. GetOpaqueRect yields the area that
 * CutOpaqueRect removes from the clipping.
 */
#include "gamescreen/DialogBackground.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/ScreenList.h"
#include "2DLib/FormatPositional.h"

// Forgets the texture pointers and sizes set by LoadStyle; the textures themselves are not
// released here.
void ResetDialogStyle() {
    g_DialogStyle = DialogStyle{};
}

namespace {

// The looks draw from a generator of their own: neither the simulation's nor the deciding
// machine's draws may depend on what a screen showed.
int32_t LookRandom(int32_t n) {
    // Advances a linear congruential generator whose unsigned arithmetic wraps by definition.
    // Fifteen of the upper bits are used, so the result is never negative and lies in 0 to n - 1;
    // n must be above zero.
    static uint32_t state = 12345;
    state = state * 1103515245u + 12345u;
    return static_cast<int32_t>((state >> 16) & 0x7FFF) % n;
}

const TextureRect* FirstRect(const CPackedTexture* t) {
    return t && !t->rects.empty() ? &t->rects[0] : nullptr;
}

// Leaves rect as it was when the texture is not found or has no rectangles.
CPackedTexture* LookUp(const char* section, const char* key, const char* file, TextureRect& rect) {
    CPackedTexture* t = g_TextureList.FindTexture(g_IniCache.GetInt(section, key, 0, file));
    if (const TextureRect* r = FirstRect(t)) rect = *r;
    return t;
}

// Code tables of the two styles: corners and edge ranges.
struct StyleCodes {
    uint8_t topLeft, topEdge, topRight, bottomLeft, bottomEdge, bottomRight;
};
// The first code of an edge range is followed by two variants, so style 0 uses 10 to 12 along the
// top, between corners 9 and 13. Left, right and inside codes are the same for both styles.
constexpr StyleCodes kCodes[2] = {{9, 10, 13, 20, 21, 24}, {4, 5, 8, 25, 26, 29}};
constexpr uint8_t kLeftEdge = 14;
constexpr uint8_t kRightEdge = 17;
constexpr uint8_t kInside = 30;

} // namespace

CDialogBG::CDialogBG() : CParchmentBase("CDialogBG") {}

CDialogBG::CDialogBG(const char* className) : CParchmentBase(className) {}

CString CDialogBG::GetClassName() const {
    return CParchmentBase::GetClassName();
}

// Changes the style for all dialogs at once. Maps already built keep their tile counts until they
// are built again or resized.
bool CDialogBG::LoadStyle(const char* file, int32_t number) {
    char section[32];
    FormatPositional(section, sizeof section, "DialogBG%u", static_cast<uint32_t>(number));
    DialogStyle& s = g_DialogStyle;
    s.background = LookUp(section, "TexID", file, s.backgroundRect);
    s.shadowRight = LookUp(section, "ShadowRightTexID", file, s.shadowRightRect);
    s.shadowBottom = LookUp(section, "ShadowBottomTexID", file, s.shadowBottomRect);
    s.drawing = LookUp(section, "DrawingTexID", file, s.drawingRect);
    s.alphaPixels = g_IniCache.GetInt(section, "AlphaPixels", 0, file);
    s.tileSize = g_IniCache.GetInt(section, "TileSize", 0, file);
    // A tile size from a file is a divisor: bounded so that a bad value cannot divide by 0.
    if (s.tileSize < 0 || s.tileSize > 1024) s.tileSize = 0;
    return true;
}

// Fills m_tileWidth bytes from row on, so the width must already be set and be at least 2. Inside
// tiles take one of nine codes, 30 to 38.
void CDialogBG::MakeMiddleRow(uint8_t* row) const {
    const int32_t w = m_tileWidth;
    row[0] = static_cast<uint8_t>(kLeftEdge + LookRandom(3));
    for (int32_t c = 1; c < w - 1; ++c)
        row[c] = static_cast<uint8_t>(kInside + LookRandom(9));
    row[w - 1] = static_cast<uint8_t>(kRightEdge + LookRandom(3));
}

void CDialogBG::BuildTileMap(int32_t width, int32_t height, uint8_t style) {
    if (style > kDialogStyleBordered) style = kDialogStyleBordered;
    if (HasTileMap()) {
        // With an unchanged style the existing map is adapted, which keeps its random tiles when a
        // dialog is laid out again.
        if (style == m_style) {
            ResizeTileMap(width, height);
            return;
        }
        FreeTileMap();
    }
    const int32_t t = g_DialogStyle.tileSize;
    // Partial tiles are dropped: at a tile size of 32, a width of 430 gives 13 columns, the same
    // as 416.
    const int32_t w = t > 0 ? width / t : 0;
    const int32_t h = t > 0 ? height / t : 0;
    m_style = style;
    // Maps below 2 x 2 have no middle and no edges; such a dialog has no background.
    if (w < 2 || h < 2) {
        m_tileWidth = m_tileHeight = 0;
        m_tiles.clear();
        return;
    }
    m_tileWidth = w;
    m_tileHeight = h;
    m_tiles.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    const StyleCodes& k = kCodes[style];
    uint8_t* top = m_tiles.data();
    uint8_t* bottom = m_tiles.data() + static_cast<size_t>(h - 1) * static_cast<size_t>(w);
    top[0] = k.topLeft;
    top[w - 1] = k.topRight;
    bottom[0] = k.bottomLeft;
    bottom[w - 1] = k.bottomRight;
    // Runs zero times for a map two tiles wide, which consists of corners and side edges only.
    for (int32_t c = 1; c < w - 1; ++c) {
        top[c] = static_cast<uint8_t>(k.topEdge + LookRandom(3));
        bottom[c] = static_cast<uint8_t>(k.bottomEdge + LookRandom(3));
    }
    for (int32_t r = 1; r < h - 1; ++r)
        MakeMiddleRow(m_tiles.data() + static_cast<size_t>(r) * static_cast<size_t>(w));
}

void CDialogBG::ResizeTileMap(int32_t width, int32_t height) {
    const int32_t t = g_DialogStyle.tileSize;
    if (!HasTileMap() || t <= 0) return;
    const int32_t a = width / t;
    const int32_t b = height / t;
    // Sizes are compared in tiles, so a change of a few pixels often leaves the map untouched.
    if (a == m_tileWidth && b == m_tileHeight) return;
    if (a != m_tileWidth || b < 2) {
        // The old rows cannot be kept at another width: build afresh.
        const uint8_t style = m_style;
        // Freeing resets m_style, hence the copy above. It also makes BuildTileMap start from
        // nothing instead of calling back into this method.
        FreeTileMap();
        BuildTileMap(width, height, style);
        return;
    }
    const int32_t w = m_tileWidth;
    const int32_t h = m_tileHeight;
    // Counts the rows kept from the top, leaving out the bottom row. Growing from 6 to 9 rows
    // keeps rows 0 to 4, moves row 5 to row 8 and makes rows 5 to 7 new; shrinking from 6 to 4
    // keeps rows 0 to 2 and moves row 5 to row 3.
    const int32_t keep = b < h ? b - 1 : h - 1;
    std::vector<uint8_t> tiles(static_cast<size_t>(w) * static_cast<size_t>(b), 0);
    const auto row = [w](std::vector<uint8_t>& v, int32_t r) {
        return v.data() + static_cast<size_t>(r) * static_cast<size_t>(w);
    };
    for (int32_t r = 0; r < keep; ++r)
        std::copy(row(m_tiles, r), row(m_tiles, r) + w, row(tiles, r));
    // The bottom row carries the lower corners and edge, so it moves to the new end whatever the
    // height.
    std::copy(row(m_tiles, h - 1), row(m_tiles, h - 1) + w, row(tiles, b - 1));
    m_tiles.swap(tiles);
    m_tileHeight = b;
    // Runs after the swap because it fills the new map; when shrinking there is nothing to fill.
    for (int32_t r = keep; r < b - 1; ++r)
        MakeMiddleRow(row(m_tiles, r));
}

void CDialogBG::FreeTileMap() {
    m_tiles.clear();
    m_tiles.shrink_to_fit();
    m_tileWidth = 0;
    m_tileHeight = 0;
    m_style = kDialogStylePlain;
}

// Gives 0 outside the map, so callers need no range check of their own.
uint8_t CDialogBG::GetTile(int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= m_tileWidth || row >= m_tileHeight) return 0;
    return m_tiles[static_cast<size_t>(row) * static_cast<size_t>(m_tileWidth) + static_cast<size_t>(column)];
}

int32_t CDialogBG::SidePieceWidth() const {
    if (m_style != kDialogStyleBordered) return 0;
    const TextureRect* r = FirstRect(g_DialogStyle.background);
    return r ? r->width : 0;
}

void CDialogBG::DrawBackground(const Point3& origin) {
    CPackedTexture* bg = g_DialogStyle.background;
    if (!bg || !bg->texture) return;
    const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(bg->texture));
    const int32_t count = static_cast<int32_t>(bg->rects.size());
    TextureRect last{0, 0, 0, 0};
    // An index past the texture's rectangles repeats the last valid one, or an empty rectangle if
    // there was none yet. The returned reference always points to the same variable and changes
    // with the next call, which is why the corner pieces below are copied.
    const auto piece = [&](int32_t index) -> const TextureRect& {
        if (index < count) last = bg->rects[static_cast<size_t>(index)];
        return last;
    };
    const int32_t x = origin.x;
    const int32_t y = origin.y;
    const int32_t W = m_size.x;
    const int32_t H = m_size.y;
    int32_t startX = x;
    // The bordered style places pieces 0 and 2 at the left and 1 and 3 at the right, aligned to
    // the dialog's pixel size, and starts the tiles to the right of the left pieces.
    if (m_style == kDialogStyleBordered) {
        const TextureRect p0 = piece(0);
        ryn_DrawBitmapRect(p0.x, p0.y, x, y, p0.width, p0.height);
        const TextureRect p2 = piece(2);
        ryn_DrawBitmapRect(p2.x, p2.y, x, y + H - p2.height, p2.width, p2.height);
        const TextureRect p1 = piece(1);
        ryn_DrawBitmapRect(p1.x, p1.y, x + W - p1.width, y, p1.width, p1.height);
        const TextureRect p3 = piece(3);
        ryn_DrawBitmapRect(p3.x, p3.y, x + W - p3.width, y + H - p3.height, p3.width, p3.height);
        startX = x + p3.width;
    }
    const int32_t t = g_DialogStyle.tileSize;
    for (int32_t r = 0; r < m_tileHeight; ++r)
        for (int32_t c = 0; c < m_tileWidth; ++c) {
            const TextureRect& s = piece(GetTile(c, r));
            ryn_DrawBitmapRect(s.x, s.y, startX + c * t, y + r * t, t, t);
        }
    // Puts back the render source that was active on entry, so that later drawing by the caller is
    // not affected.
    ryn_SetRenderSource(previous);
}

// The right and bottom strips are placed back from their edges by their own size, so they end
// exactly at right and bottom. A missing texture is skipped without affecting the others.
void CDialogBG::DrawShadow(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const DialogStyle& s = g_DialogStyle;
    const auto blit = [](CPackedTexture* tex, const TextureRect& r, int32_t x, int32_t y) {
        if (!tex || !tex->texture) return;
        const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(tex->texture));
        ryn_DrawBitmapRect(r.x, r.y, x, y, r.width, r.height);
        ryn_SetRenderSource(previous);
    };
    blit(s.drawing, s.drawingRect, left, top);
    blit(s.shadowRight, s.shadowRightRect, right - s.shadowRightRect.width, top);
    blit(s.shadowBottom, s.shadowBottomRect, left, bottom - s.shadowBottomRect.height);
}

RECT CDialogBG::GetOpaqueRect() const {
    // Leaves out the translucent rim, at the top only half as deep. With 8 alpha pixels and no
    // side pieces, a 416 by 192 dialog at (100, 50) gives left 108, top 54, right 508 and bottom
    // 234.
    const int32_t a = g_DialogStyle.alphaPixels;
    const int32_t s = SidePieceWidth();
    return RECT{m_pos.x + a + s, m_pos.y + a / 2, m_pos.x + m_size.x - a - s, m_pos.y + m_size.y - a};
}

// Out of the active clipper only: the view drawing under the dialog holds a copy of its own,
// so the dialog itself, drawn later in the frame, still covers its rectangle.
void CDialogBG::CutOpaqueRect() const {
    const RECT r = GetOpaqueRect();
    // A dialog smaller than its rims yields an empty or inverted rectangle, which must not reach
    // the clipper.
    if (IsRectEmpty(r)) return;
    ryn_SubClipRect_4i(r.left, r.top, r.right, r.bottom);
}

// Frees the map too, so the next BuildTileMap draws new random tiles.
void CDialogBG::Close() {
    CParchmentBase::Close();
    FreeTileMap();
}
