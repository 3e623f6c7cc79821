/*
 * Keeps the scene's background in a texture used as a ring in both axes, so that scrolling moves
 * the origin (m_ox, m_oy) instead of the pixels. Changes and newly exposed strips collect in
 * m_rects, in texture coordinates. Drawing runs from BeginRender through DrawWrapped to EndRender,
 * copying to the screen from BeginCompose through ComposeRect to EndCompose. m_busy is 1 in the
 * first pass and 2 in the second, which keeps them from nesting and makes calls outside their pass
 * do nothing.
 */
#include "townview/SceneBackground.h"

#include <algorithm>
#include <cstdlib>

#include "2DLib/GraphicsBinding.h"

namespace {
// The % operator keeps the sign of v, so a negative remainder is lifted by n: Wrap(-3, 10) gives
// 7. n must be above 0, which the callers check first.
int32_t Wrap(int32_t v, int32_t n) {
    v %= n;
    return v < 0 ? v + n : v;
}
} // namespace

CScrollingSceneBackground::~CScrollingSceneBackground() {
    ReleaseTexture();
    if (m_clipper) ryn_FreeClipper(m_clipper);
}

void CScrollingSceneBackground::ReleaseTexture() {
    if (m_texture) ryn_FreeMemoryTexture(m_texture);
    m_texture = 0;
}

bool CScrollingSceneBackground::HasTexture() {
    if (m_w <= 0 || m_h <= 0) return false;
    RynTextureInfo info{};
    if (m_texture && ryn_GetTextureInfo(m_texture, &info) && info.width == m_w && info.height == m_h)
        return true;
    // The library was started again meanwhile (or never had it): a new texture, drawn whole.
    m_texture = ryn_CreateMemoryTexture(m_w, m_h, 0);
    if (!m_clipper) m_clipper = ryn_CreateClipper();
    if (!m_texture || !m_clipper) {
        m_texture = 0;
        return false;
    }
    // A new texture holds nothing of the scene, so this blackens it, marks all of it dirty and
    // puts the origin back to 0.
    Clear();
    return true;
}

void CScrollingSceneBackground::SetSize(int32_t w, int32_t h, int32_t x, int32_t y) {
    CSceneBackground::SetSize(w, h, x, y);
    // The same size keeps the texture and its content, while the base class has already taken the
    // new position. Otherwise HasTexture creates the new texture when a pass next needs it.
    if (w == m_w && h == m_h) return;
    ReleaseTexture();
    m_w = w > 0 ? w : 0;
    m_h = h > 0 ? h : 0;
    InvalidateAll();
}

void CScrollingSceneBackground::Clear() {
    InvalidateAll();
    // The layer is marked dirty even when the fill has to be left out.
    if (!m_texture || m_busy) return;
    const int32_t dest = ryn_SetRenderDest(static_cast<int32_t>(m_texture));
    const uint32_t colour = ryn_SetConstantColor(0xFF000000u);
    const uint32_t blend = ryn_SetBlendMode(RYN_BLEND_NORMAL);
    ryn_FillSolidRect(0, 0, m_w, m_h);
    ryn_SetBlendMode(blend);
    ryn_SetConstantColor(colour);
    ryn_SetRenderDest(dest);
}

bool CScrollingSceneBackground::BeginRender() {
    // HasTexture must run before m_rects is read below: when it makes a new texture, it replaces
    // the list with one rectangle for the whole layer.
    if (m_busy || !m_dirty || !HasTexture()) return false;
    // Drawing is held to the dirty rectangles: the layer's clipper holds them, and the
    // library clips drawing into a texture as well in the layer mode.
    const uint32_t previous = ryn_SetActiveClipper(m_clipper);
    ryn_ResetClipper();
    // The library takes edges, not sizes: x 10 with width 30 becomes 10 to 40.
    for (const LayerRect& r : m_rects)
        ryn_AddClipRect_4i(r.x, r.y, r.x + r.w, r.y + r.h);
    m_savedClipper = previous;
    m_savedSource = ryn_SetRenderSource(0);
    m_savedDest = ryn_SetRenderDest(static_cast<int32_t>(m_texture));
    m_savedMode = ryn_Set2dClippingMode(RYN_CLIP_LAYER);
    RynRect clip{};
    ryn_GetClipRect_r(&clip);
    m_savedClip[0] = clip.left, m_savedClip[1] = clip.top, m_savedClip[2] = clip.right,
    m_savedClip[3] = clip.bottom;
    ryn_SetClipRect(0, 0, m_w, m_h);
    m_busy = 1;
    return true;
}

void CScrollingSceneBackground::DrawWrapped(const WrappedDraw& draw) {
    if (m_busy != 1) return;
    // View pixel (vx, vy) lies at ((vx + ox) mod W, (vy + oy) mod H): each quadrant around the
    // wrap point takes the view drawn at its own corner.
    struct Piece {
        int32_t left, top, right, bottom, x, y;
    };
    // With m_w = 100 and m_ox = 30, view column 70 is stored at texture column 0. The left pieces
    // therefore draw the view from x = 30 - 100 = -70, the right ones from 30. With an origin of 0
    // the left or top pieces are empty and skipped.
    const Piece pieces[4] = {{0, 0, m_ox, m_oy, m_ox - m_w, m_oy - m_h},
                             {m_ox, 0, m_w, m_oy, m_ox, m_oy - m_h},
                             {0, m_oy, m_ox, m_h, m_ox - m_w, m_oy},
                             {m_ox, m_oy, m_w, m_h, m_ox, m_oy}};
    std::vector<LayerRect> within;
    for (const Piece& p : pieces) {
        if (p.left >= p.right || p.top >= p.bottom) continue;
        // Only the dirty rectangles pass the layer's clipper: a quadrant none of them meets
        // draws nothing, and the parts meeting none of them need not be sent at all.
        within.clear();
        // The bounds start inside out, so the first rectangle that meets the piece sets all four.
        int32_t left = p.right, top = p.bottom, right = p.left, bottom = p.top;
        for (const LayerRect& r : m_rects) {
            const int32_t l = std::max(r.x, p.left), t = std::max(r.y, p.top);
            const int32_t rr = std::min(r.x + r.w, p.right), b = std::min(r.y + r.h, p.bottom);
            if (l >= rr || t >= b) continue;
            within.push_back({l, t, rr - l, b - t});
            left = std::min(left, l), top = std::min(top, t);
            right = std::max(right, rr), bottom = std::max(bottom, b);
        }
        if (within.empty()) continue;
        ryn_SetClipRect(left, top, right, bottom);
        // The list is cleared for the next piece, so draw must not hold on to its address.
        draw(p.x, p.y, &within);
    }
    ryn_SetClipRect(0, 0, m_w, m_h);
}

void CScrollingSceneBackground::EndRender() {
    if (m_busy != 1) return;
    // State goes back in the reverse order of BeginRender. The clip rectangle was read with the
    // layer's destination and mode in force, so it is restored before they change.
    ryn_SetClipRect(m_savedClip[0], m_savedClip[1], m_savedClip[2], m_savedClip[3]);
    ryn_Set2dClippingMode(m_savedMode);
    ryn_SetRenderDest(m_savedDest);
    ryn_SetRenderSource(m_savedSource);
    ryn_SetActiveClipper(m_savedClipper);
    m_busy = 0;
}

bool CScrollingSceneBackground::BeginCompose(int32_t dest) {
    // Testing m_texture first keeps a compose from creating the layer's first texture; HasTexture
    // may still replace one that no longer fits.
    if (m_busy || !m_texture || !HasTexture()) return false;
    m_savedSource = ryn_SetRenderSource(static_cast<int32_t>(m_texture));
    m_savedDest = ryn_SetRenderDest(dest);
    m_savedColour = ryn_SetConstantColor(0xFFFFFFFFu);
    m_busy = 2;
    return true;
}

void CScrollingSceneBackground::ComposeRect(int32_t dx, int32_t dy, int32_t vx, int32_t vy, int32_t w,
                                            int32_t h) {
    if (m_busy != 2) return;
    // The first piece starts the view rectangle; the others continue it to the right and below.
    const std::vector<LayerRect> pieces = ComposePieces(LayerRect{vx, vy, w, h});
    // A piece sharing the first one's x or y stays in its column or row; the others move on by its
    // size. If the first is 10 wide, the piece wrapped to texture column 0 is drawn at dx + 10.
    for (const LayerRect& p : pieces)
        ryn_DrawBitmapRect(p.x, p.y, dx + (p.x == pieces[0].x ? 0 : pieces[0].w),
                           dy + (p.y == pieces[0].y ? 0 : pieces[0].h), p.w, p.h);
}

void CScrollingSceneBackground::EndCompose() {
    if (m_busy != 2) return;
    ryn_SetConstantColor(m_savedColour);
    ryn_SetRenderDest(m_savedDest);
    ryn_SetRenderSource(m_savedSource);
    m_busy = 0;
}

void CScrollingSceneBackground::InvalidateAll() {
    m_rects.clear();
    // With everything to be redrawn, no stored pixel depends on the old origin.
    m_ox = m_oy = 0;
    if (m_w > 0 && m_h > 0) m_rects.push_back({0, 0, m_w, m_h});
    m_dirty = true;
}

// Expects x and y already wrapped into the layer. At m_w = 100, x = 90 and w = 30 give 20 columns
// at 0 and 10 at 90; a rectangle crossing both edges ends up as four.
void CScrollingSceneBackground::AddSplit(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (x + w > m_w) {
        AddSplit(0, y, x + w - m_w, h);
        w = m_w - x;
    }
    if (y + h > m_h) {
        AddSplit(x, 0, w, y + h - m_h);
        h = m_h - y;
    }
    if (w >= 0 && h >= 0) m_rects.push_back({x, y, w, h});
}

void CScrollingSceneBackground::InvalidateViewRect(const LayerRect& r) {
    if (m_w <= 0 || m_h <= 0) return;
    AddSplit(Wrap(r.x + m_ox, m_w), Wrap(r.y + m_oy, m_h), r.w, r.h);
    m_dirty = true;
}

void CScrollingSceneBackground::Scroll(int32_t dx, int32_t dy) {
    if (m_w <= 0 || m_h <= 0 || (dx == 0 && dy == 0)) return;
    // The limit also keeps each exposed strip narrower than the layer: at a width of 90, a move by
    // 60 still scrolls and one by 61 redraws everything.
    if (std::abs(dx) > 2 * m_w / 3 || std::abs(dy) > 2 * m_h / 3) {
        InvalidateAll();
        return;
    }
    m_ox = Wrap(m_ox + dx, m_w);
    m_oy = Wrap(m_oy + dy, m_h);
    // A positive dx exposes the view's right edge. At m_w = 100, going from origin 30 to 50 marks
    // columns 30 to 49, which held the old left edge and now stand for view columns 80 to 99.
    // Rectangles collected earlier stay valid, as the texture itself does not move.
    if (dx > 0) AddSplit(Wrap(m_ox + m_w - dx, m_w), 0, dx, m_h);
    if (dx < 0) AddSplit(m_ox, 0, -dx, m_h);
    // These strips span the full width starting at the origin, so AddSplit cuts them at the wrap
    // point.
    if (dy > 0) AddSplit(m_ox, Wrap(m_oy + m_h - dy, m_h), m_w, dy);
    if (dy < 0) AddSplit(m_ox, m_oy, m_w, -dy);
    m_dirty = true;
}

// The piece with the view rectangle's own corner must come first, since ComposeRect places the
// others by it. The rectangle may not exceed the layer, as each axis wraps only once here.
std::vector<LayerRect> CScrollingSceneBackground::ComposePieces(const LayerRect& r) const {
    std::vector<LayerRect> out;
    if (m_w <= 0 || m_h <= 0) return out;
    const int32_t sx = Wrap(r.x + m_ox, m_w), sy = Wrap(r.y + m_oy, m_h);
    const int32_t w1 = sx + r.w > m_w ? m_w - sx : r.w;
    const int32_t h1 = sy + r.h > m_h ? m_h - sy : r.h;
    out.push_back({sx, sy, w1, h1});
    if (w1 < r.w) out.push_back({0, sy, r.w - w1, h1});
    if (h1 < r.h) out.push_back({sx, 0, w1, r.h - h1});
    if (w1 < r.w && h1 < r.h) out.push_back({0, 0, r.w - w1, r.h - h1});
    return out;
}
