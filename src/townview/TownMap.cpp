/*
 * Draws the small map of the shown place and scrolls the main view when it is clicked. Rebuild
 * turns the view's cells into a pixel map and a texture, shrunk if the window is smaller, and
 * SetSiteOverlay makes a second texture of the same size for marks. PlaceOrigin centres the map,
 * and UpdateFrame derives the view's outline from that origin, so it has to follow. Update keeps
 * the outline and the blinking ship marks current, and Draw lays map, marks, outline and ships
 * over each other. Scaling goes through m_mapW and m_mapH, the size after shrinking.
 */
#include "townview/TownMap.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ScreenList.h"
#include "commands/Session.h"
#include "townview/IsoObject.h"
#include "townview/IsoShip.h"
#include "townview/LightningView.h"
#include "world/Merchant.h"
#include "world/World.h"

CTownMap::~CTownMap() {
    Release();
}

// Takes the window size from the numbered section. An unreadable, negative or over 4096 value
// leaves the present size, and the load still succeeds.
bool CTownMap::Load(const char* file, int32_t number) {
    char section[32];
    std::snprintf(section, sizeof section, "Gamescreen%d", number);
    char buffer[64];
    g_IniCache.GetString(section, "TownMapSize", "0 0", buffer, sizeof buffer, file);
    int32_t w = 0, h = 0;
    if (std::sscanf(buffer, "%i %i", &w, &h) == 2 && w >= 0 && h >= 0 && w <= 4096 && h <= 4096)
        SetSize(w, h, 0);
    m_loaded = true;
    return true;
}

// Also resets the blink state, so a map loaded later starts again from black.
void CTownMap::Release() {
    if (m_texture) ryn_FreeMemoryTexture(m_texture);
    m_texture = 0;
    FreeOverlay();
    m_pixels.clear();
    m_mapW = m_mapH = m_cols = m_rows = 0;
    m_pressed = false;
    m_loaded = false;
    m_nextBlink = 0;
    m_blinkGrey = 0;
    m_blinkStep = 30;
}

// Gives a square of 3 by 3 pixels around the figure's cell, or an empty rectangle while there is
// no map, which callers test for.
void CTownMap::GetMarkerRect(const CCreature& figure, RECT& out) const {
    out = RECT{0, 0, 0, 0};
    if (!g_pLightningView || m_mapW <= 0 || m_mapH <= 0) return;
    int32_t c, r, x, y;
    g_pLightningView->ScreenToTile(figure.IntX(), figure.IntY(), c, r);
    MapPixel(c, r, x, y);
    out = RECT{x - 1, y - 1, x + 2, y + 2};
}

void CTownMap::InvalidateMarker(const RECT& rect) {
    if (!IsVisible() || IsRectEmpty(rect)) return;
    // The dirty rectangle is the map's own, from its top left corner.
    const RECT local{rect.left - GetX(), rect.top - GetY(), rect.right - GetX(), rect.bottom - GetY()};
    RECT dirty;
    GetDirtyRect(dirty);
    SetDirtyRect(UnionRect(dirty, local));
}

// keep set to true tells the caller to leave the pixel from the layer below; the returned 0 is
// then no colour. The owner matters only for the building types near the end, and townShown only
// for types 18 and 19.
uint32_t CTownMap::CellColor(uint32_t type, uint8_t owner, bool townShown, bool& keep) {
    keep = false;
    switch (type) {
    case 14:
        return 0xFF226192;
    case 15:
        keep = true;
        return 0;
    case 16:
    case 23:
    case 24:
        return 0xFFAB9F8C;
    case 18:
        return townShown ? 0xFF226192 : 0xFF828282;
    case 19:
        return townShown ? 0xFF226192 : 0xFFFFFF00;
    case 20:
        return 0xFF1C5D19;
    case 44:
        return 0xFF0A0099;
    case 45:
        return 0xFF930012;
    default:
        break;
    }
    if (type <= 11 || type == 21 || type == 22 || type == 27 || type == 41 || (type >= 46 && type <= 49) ||
        type == 55 || type == 82)
        return 0xFF004841;
    if (type == 42 || type == 51 || type == 80 || type == 81 || (type >= 83 && type <= 105)) {
        // An owner outside the merchant table gets a neutral colour, and this test must come
        // before the table is indexed.
        if (owner >= g_World.merchantCount || !g_World.merchants) return 0xFF39342D;
        if (owner == g_Session.localMerchantIndex) return 0xFF0A0099;
        // Players' merchants have no trader kind; every computer trader has one.
        return g_World.merchants[owner].aiKind != 0 ? 0xFFFFFFFF : 0xFF93000A;
    }
    return 0xFF5A832D;
}

void CTownMap::Rebuild() {
    const CLightningView* view = g_pLightningView;
    if (m_texture) ryn_FreeMemoryTexture(m_texture);
    m_texture = 0;
    m_pixels.clear();
    m_mapW = m_mapH = 0;
    // With no usable view the map stays empty, and the zero sizes set above make the marker and
    // mouse code return early.
    if (!view || view->GetCols() <= 0 || view->GetRows() < 2) {
        FreeOverlay();
        Invalidate();
        return;
    }
    // The site marks stay over a map of the same town redrawn; another map drops them.
    if (m_cols != view->GetCols() || m_rows != view->GetRows()) FreeOverlay();
    m_cols = view->GetCols();
    m_rows = view->GetRows();
    // Each cell is two pixels wide and odd rows shift right by one, hence the extra pixel. With 3
    // columns w is 7: even rows fill 0 to 5 and leave 6 over, odd rows fill 1 to 6 and leave 0
    // over.
    const int32_t w = 2 * m_cols + 1, h = m_rows;
    std::vector<uint32_t> map(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF000000);
    const bool townShown = view->IsTownShown();
    // Layer 1 is written after layer 0 and overwrites it where it has an object with a colour of
    // its own.
    for (int32_t layer = 0; layer < 2; ++layer) {
        // The ground's picture lies toned over the ground, under the buildings.
        if (layer == 1 && view->GetBackgroundTexture())
            LayTonedGround(view->GetBackgroundTexture(), map, w, h);
        for (int32_t r = 0; r < m_rows; ++r)
            for (int32_t c = 0; c < m_cols; ++c) {
                const IsoCell* cell = view->Cell(layer, c, r);
                const CIsoObject* o = cell ? view->GetObject(cell->let) : nullptr;
                // A water surface over the water keeps the water's colour.
                if (!o || (layer == 1 && o->GetTypeCode() == 20)) continue;
                bool keep = false;
                const uint32_t colour = CellColor(o->GetTypeCode(), view->OwnerAt(c, r), townShown, keep);
                if (keep) continue;
                const int32_t x = 2 * c + (r & 1);
                uint32_t* row = &map[static_cast<size_t>(r) * static_cast<size_t>(w)];
                row[x] = row[x + 1] = colour;
                // The spare pixel of the row takes its nearest cell's colour.
                if ((r & 1) && c == 0) row[0] = colour;
                if (!(r & 1) && c == m_cols - 1) row[w - 1] = colour;
            }
    }
    // A map larger than the window is shrunk to the window.
    m_mapW = w;
    m_mapH = h;
    // Each side is limited by itself, so a map too large in only one direction changes its
    // proportions.
    if (GetWidth() > 0 && GetHeight() > 0 && (w > GetWidth() || h > GetHeight())) {
        m_mapW = std::min(w, GetWidth());
        m_mapH = std::min(h, GetHeight());
    }
    // MakeTexture reads m_mapW and m_mapH, so they must be set before this. It may also swap the
    // shrunk pixels into map, and m_pixels then keeps that smaller picture.
    m_texture = MakeTexture(map, w, h);
    m_pixels = std::move(map);
    PlaceOrigin();
    UpdateFrame();
    Invalidate();
}

namespace {

// Lifts dark values to about 90, keeps the middle and pulls bright ones down to about 168:
// the ground's picture in muted tones.
constexpr std::array<uint8_t, 256> kToneRamp = [] {
    std::array<uint8_t, 256> ramp{};
    // Some values: 0 becomes 93, 92 becomes 86, 120 stays 120, 153 becomes 164 and 255 becomes
    // 172.
    for (int32_t i = 0; i < 256; ++i)
        ramp[static_cast<size_t>(i)] = static_cast<uint8_t>(i < 93    ? 93 - i / 13
                                                            : i < 153 ? i
                                                                      : i / 13 + 153);
    return ramp;
}();

// Copies from the vector into the texture when into is true and the other way otherwise. pixels
// must hold w times h entries; only the area both share is copied.
bool CopyPixels(uint32_t texture, std::vector<uint32_t>& pixels, int32_t w, int32_t h, bool into) {
    RynLockInfo info{};
    if (!texture || !ryn_LockTexture(static_cast<int32_t>(texture), &info) || !info.pixels) return false;
    const int32_t n = std::min(w, info.width);
    for (int32_t y = 0; y < h && y < info.height; ++y) {
        // The pitch is in bytes and a texel has four, so rows are found by pitch / 4, which may
        // exceed the width.
        uint32_t* texels = info.pixels + static_cast<size_t>(y) * static_cast<size_t>(info.pitch / 4);
        uint32_t* row = &pixels[static_cast<size_t>(y) * static_cast<size_t>(w)];
        if (into)
            std::copy_n(row, n, texels);
        else
            std::copy_n(texels, n, row);
    }
    ryn_UnlockTexture(static_cast<int32_t>(texture));
    return true;
}

} // namespace

// Stretches the ground picture to map size, tones it, draws it over a texture copy of the map and
// reads the result back into map. If a texture cannot be made or filled, map stays as it was.
void CTownMap::LayTonedGround(uint32_t ground, std::vector<uint32_t>& map, int32_t w, int32_t h) {
    RynTextureInfo info{};
    if (!ryn_GetTextureInfo(ground, &info) || info.width <= 0 || info.height <= 0) return;
    const uint32_t toned = ryn_CreateMemoryTexture(w, h, 1 | RYN_TEX_ALPHA);
    const uint32_t base = ryn_CreateMemoryTexture(w, h, 1 | RYN_TEX_ALPHA);
    if (toned && base && CopyPixels(base, map, w, h, true)) {
        const int32_t previousDest = ryn_SetRenderDest(static_cast<int32_t>(toned));
        const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(ground));
        const uint32_t previousBlend = ryn_SetBlendMode(RYN_BLEND_NORMAL);
        const uint32_t previousColour = ryn_SetConstantColor(0xFFFFFFFF);
        const int32_t previousClip = ryn_Set2dClippingMode(RYN_CLIP_NONE);
        ryn_StretchBitmapRect(0, 0, info.width, info.height, 0, 0, w, h);
        // Every byte of the picture, its alpha too, through the ramp.
        RynLockInfo lock{};
        if (ryn_LockTexture(static_cast<int32_t>(toned), &lock) && lock.pixels) {
            for (int32_t y = 0; y < lock.height; ++y) {
                uint32_t* row = lock.pixels + static_cast<size_t>(y) * static_cast<size_t>(lock.pitch / 4);
                for (int32_t x = 0; x < lock.width; ++x) {
                    const uint32_t p = row[x];
                    // Alpha goes through the ramp as well: 255 becomes 172, so even opaque ground
                    // lets the map colours below show through.
                    row[x] = uint32_t(kToneRamp[p >> 24]) << 24 |
                             uint32_t(kToneRamp[(p >> 16) & 0xFF]) << 16 |
                             uint32_t(kToneRamp[(p >> 8) & 0xFF]) << 8 | kToneRamp[p & 0xFF];
                }
            }
            // The lock has to end before the texture can serve as the source of the next drawing.
            ryn_UnlockTexture(static_cast<int32_t>(toned));
            ryn_SetRenderDest(static_cast<int32_t>(base));
            ryn_SetRenderSource(static_cast<int32_t>(toned));
            ryn_DrawBitmapRect(0, 0, 0, 0, w, h);
            CopyPixels(base, map, w, h, false);
        }
        // The render state is global, so what was set above is put back for whoever draws next.
        ryn_Set2dClippingMode(previousClip);
        ryn_SetConstantColor(previousColour);
        ryn_SetBlendMode(previousBlend);
        ryn_SetRenderSource(previousSource);
        ryn_SetRenderDest(previousDest);
    }
    if (toned) ryn_FreeMemoryTexture(toned);
    if (base) ryn_FreeMemoryTexture(base);
}

// Shrinks by picking one source pixel for each target pixel, without blending: with h 100 and
// m_mapH 50, row 10 comes from row 20. The caller's vector is replaced by the shrunk one. The
// caller owns the returned texture and must free it.
uint32_t CTownMap::MakeTexture(std::vector<uint32_t>& map, int32_t w, int32_t h) const {
    if (m_mapW != w || m_mapH != h) {
        std::vector<uint32_t> small(static_cast<size_t>(m_mapW) * static_cast<size_t>(m_mapH));
        for (int32_t y = 0; y < m_mapH; ++y)
            for (int32_t x = 0; x < m_mapW; ++x)
                small[static_cast<size_t>(y) * m_mapW + x] =
                    map[static_cast<size_t>(y * h / m_mapH) * w + static_cast<size_t>(x * w / m_mapW)];
        map.swap(small);
    }
    const uint32_t texture = ryn_CreateMemoryTexture(m_mapW, m_mapH, 1 | RYN_TEX_ALPHA);
    RynLockInfo info{};
    if (texture && ryn_LockTexture(static_cast<int32_t>(texture), &info) && info.pixels) {
        for (int32_t y = 0; y < m_mapH && y < info.height; ++y)
            std::copy_n(&map[static_cast<size_t>(y) * m_mapW], std::min(m_mapW, info.width),
                        info.pixels + static_cast<size_t>(y) * static_cast<size_t>(info.pitch / 4));
        ryn_UnlockTexture(static_cast<int32_t>(texture));
    }
    return texture;
}

void CTownMap::FreeOverlay() {
    if (m_overlay) ryn_FreeMemoryTexture(m_overlay);
    m_overlay = 0;
    m_overlayPixels.clear();
}

// The mask is stored row by row, with its first cell at originCol, originRow of the map. An empty
// mask just removes the present marks.
void CTownMap::SetSiteOverlay(const std::vector<uint8_t>& mask, int32_t width, int32_t originCol,
                              int32_t originRow, uint32_t colour) {
    // Asked for before the early return, so that removing marks is redrawn too.
    Invalidate();
    FreeOverlay();
    if (mask.empty() || width <= 0 || m_cols <= 0 || m_rows < 2 || m_mapW <= 0) return;
    const int32_t w = 2 * m_cols + 1, h = m_rows;
    // Zero is fully transparent, so cells outside the mask leave the map visible.
    std::vector<uint32_t> overlay(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    // Whole rows only: 25 entries at width 10 give 2 rows, and the last 5 are ignored.
    const int32_t height = static_cast<int32_t>(mask.size()) / width;
    for (int32_t py = 0; py < height; ++py)
        for (int32_t px = 0; px < width; ++px) {
            if (!mask[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)])
                continue;
            const int32_t c = px + originCol, r = py + originRow;
            // A mask may reach over the map's edge; those cells are dropped rather than written
            // outside the row.
            if (c < 0 || r < 0 || c >= m_cols || r >= m_rows) continue;
            const int32_t x = 2 * c + (r & 1);
            uint32_t* row = &overlay[static_cast<size_t>(r) * static_cast<size_t>(w)];
            row[x] = row[x + 1] = colour;
        }
    m_overlay = MakeTexture(overlay, w, h);
    m_overlayPixels = std::move(overlay);
}

// Centres a map smaller than the window: 141 pixels in a width of 200 start 29 from the left. The
// origin includes the window's own position, so it must be renewed after every move.
void CTownMap::PlaceOrigin() {
    m_originX = GetX() + (m_mapW < GetWidth() ? (GetWidth() - m_mapW) / 2 : 0);
    m_originY = GetY() + (m_mapH < GetHeight() ? (GetHeight() - m_mapH) / 2 : 0);
}

bool CTownMap::SetPosition(int32_t x, int32_t y, int32_t z) {
    const bool result = CDrawable::SetPosition(x, y, z);
    PlaceOrigin();
    UpdateFrame();
    return result;
}

bool CTownMap::SetVisible(bool visible) {
    if (visible) Invalidate();
    return CDrawable::SetVisible(visible);
}

// Gives a position that includes the map's origin. An odd row is first moved to the next even one,
// so row 5 counts as 6. The max calls keep the divisors above zero when no map is loaded.
void CTownMap::MapPixel(int32_t c, int32_t r, int32_t& x, int32_t& y) const {
    if (r & 1) ++r;
    const int32_t w = 2 * std::max(m_cols, 1) + 1;
    x = m_mapW * (2 * c) / w + m_originX + 1;
    y = r * m_mapH / std::max(m_rows - 1, 1) + m_originY + 1;
}

void CTownMap::UpdateFrame() {
    const CLightningView* view = g_pLightningView;
    // The formulas below divide by m_rows - 1, so fewer than two rows give an empty frame.
    if (!view || m_cols <= 0 || m_rows < 2) {
        m_frame = RECT{0, 0, 0, 0};
        return;
    }
    const int32_t w = 2 * m_cols + 1;
    const RECT old = m_frame;
    // Columns count double because a cell is two pixels wide: with 100 columns and an unshrunk
    // width of 201, scroll column 10 lies 20 pixels from the origin.
    m_frame.left = view->GetScrollCol() * m_mapW * 2 / w + m_originX;
    m_frame.top = view->GetScrollRow() * m_mapH / (m_rows - 1) + m_originY;
    m_frame.right = m_frame.left + view->VisibleCols() * m_mapW * 2 / w;
    m_frame.bottom = m_frame.top + (view->VisibleRows() - 1) * m_mapH / (m_rows - 1);
    // Right and bottom are the last pixels drawn, not one past them, hence the - 1 at the map's
    // edge.
    m_frame.right = std::min<int32_t>(m_frame.right, m_originX + m_mapW - 1);
    m_frame.bottom = std::min<int32_t>(m_frame.bottom, m_originY + m_mapH - 1);
    // Update calls this on each pass, so a redraw is asked for only when the top left corner has
    // moved.
    if (old.left != m_frame.left || old.top != m_frame.top) Invalidate();
}

void CTownMap::Update() {
    UpdateFrame();
    // The selected ships' marks blink.
    const uint32_t now = g_FrameClock.frameTime;
    // The signed difference stays correct when the frame clock wraps around.
    if (static_cast<int32_t>(now - m_nextBlink) < 0) return;
    // Steps follow a 35 tick rhythm: due at 1000 and reached at 1010, the next is due at 1035.
    // After a long gap the rhythm restarts from now instead of catching up on the missed steps.
    m_nextBlink = std::max(m_nextBlink + 35, now);
    const int32_t grey = m_blinkGrey + m_blinkStep;
    // The grey runs 0, 30 and so on to 240, then 270 is held at 255 and the step turns negative;
    // on the way down 15 is followed by 0 and it turns again.
    if (grey >= 256 || grey < 0) m_blinkStep = -m_blinkStep;
    m_blinkGrey = static_cast<uint8_t>(std::clamp(grey, 0, 255));
    for (const CIsoShip* s = CIsoShip::Head(); s; s = s->next)
        if (s->selection) {
            RECT r;
            GetMarkerRect(*s, r);
            InvalidateMarker(r);
        }
}

void CTownMap::OnMouseEvent(POINT pt, int32_t code) {
    CDrawable::OnMouseEvent(pt, code);
    // The base class has had the event already, but an open parchment keeps the click from
    // scrolling the view.
    if (CParchmentBase::IsAnyOpen()) return;
    if (code == -2) {
        m_pressed = false;
        return;
    }
    if (code != 1 || !g_pLightningView || m_mapW <= 0 || m_mapH <= 0 || m_rows < 2) return;
    // The reverse of the frame's scaling: with 100 columns at full width 201, a click 100 pixels
    // in gives column 50. Half the visible cells are then subtracted, so the clicked place comes
    // to the middle.
    const int32_t column = ((pt.x - m_originX) / 2) * (2 * m_cols + 1) / m_mapW;
    const int32_t row = (pt.y - m_originY) * (m_rows - 1) / m_mapH;
    g_pLightningView->ScrollTo(column - g_pLightningView->VisibleCols() / 2,
                               row - g_pLightningView->VisibleRows() / 2);
    m_pressed = true;
    // Moves the outline at once instead of waiting for the next Update.
    UpdateFrame();
}

void CTownMap::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    CDrawable::Draw(dest, x, y, z);
    if (!IsVisible() || !m_texture) return;
    const RynRect rect{x + GetX(), y + GetY(), x + GetX() + GetWidth(), y + GetY() + GetHeight()};
    // The early returns stand before the first change of render state, so they have nothing to
    // restore.
    if (!ryn_IsRectInClippingRegion(&rect)) return;
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(m_texture));
    const uint32_t previousColour = ryn_SetConstantColor(0xFFFFFFFF);
    ryn_DrawBitmapRect(0, 0, x + m_originX, y + m_originY, m_mapW, m_mapH);
    if (m_overlay) {
        ryn_SetRenderSource(static_cast<int32_t>(m_overlay));
        ryn_DrawBitmapRect(0, 0, x + m_originX, y + m_originY, m_mapW, m_mapH);
    }
    if (m_frame.right > m_frame.left) {
        // Added to the map instead of painted over it, the grey outline brightens whatever lies
        // below.
        const uint32_t blend = ryn_SetBlendMode(RYN_BLEND_ADD);
        ryn_SetConstantColor(0xFF646464);
        const int32_t l = x + m_frame.left, t = y + m_frame.top, w = m_frame.right - m_frame.left,
                      h = m_frame.bottom - m_frame.top;
        ryn_FillSolidRect(l, t, w, 1);
        // One pixel longer than the top line, to fill the corner where it meets the right edge.
        ryn_FillSolidRect(l, t + h, w + 1, 1);
        ryn_FillSolidRect(l, t, 1, h);
        ryn_FillSolidRect(l + w, t, 1, h);
        ryn_SetBlendMode(blend);
    }
    // The ships of the shown place as small squares in their colour; the selected ones blink.
    for (const CIsoShip* s = CIsoShip::Head(); s; s = s->next) {
        RECT r;
        GetMarkerRect(*s, r);
        if (IsRectEmpty(r)) continue;
        ryn_SetConstantColor(s->nameColour);
        ryn_FillSolidRect(x + r.left, y + r.top, r.right - r.left, r.bottom - r.top);
        if (s->selection) {
            // The multiplication puts the grey into all three colour channels: 30 gives
            // 0x801E1E1E. At half alpha the ship's own colour stays visible beneath.
            ryn_SetConstantColor(0x80000000u | uint32_t(m_blinkGrey) * 0x010101u);
            ryn_FillSolidRect(x + r.left, y + r.top, r.right - r.left, r.bottom - r.top);
        }
    }
    ryn_SetConstantColor(previousColour);
    ryn_SetRenderSource(previousSource);
    ryn_SetRenderDest(previousDest);
}
