#include "townview/SceneBackground.h"

#include <cstdlib>

namespace {
int32_t Wrap(int32_t v, int32_t n) {
    v %= n;
    return v < 0 ? v + n : v;
}
} // namespace

CScrollingSceneBackground::~CScrollingSceneBackground() = default;

void CScrollingSceneBackground::SetSize(int32_t w, int32_t h, int32_t x, int32_t y) {
    CSceneBackground::SetSize(w, h, x, y);
    if (w == m_w && h == m_h) return;
    m_w = w > 0 ? w : 0;
    m_h = h > 0 ? h : 0;
    Clear();
}

void CScrollingSceneBackground::InvalidateAll() {
    m_rects.clear();
    m_ox = m_oy = 0;
    if (m_w > 0 && m_h > 0) m_rects.push_back({0, 0, m_w, m_h});
    m_dirty = true;
}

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
    if (std::abs(dx) > 2 * m_w / 3 || std::abs(dy) > 2 * m_h / 3) {
        InvalidateAll();
        return;
    }
    m_ox = Wrap(m_ox + dx, m_w);
    m_oy = Wrap(m_oy + dy, m_h);
    if (dx > 0) AddSplit(Wrap(m_ox + m_w - dx, m_w), 0, dx, m_h);
    if (dx < 0) AddSplit(m_ox, 0, -dx, m_h);
    if (dy > 0) AddSplit(m_ox, Wrap(m_oy + m_h - dy, m_h), m_w, dy);
    if (dy < 0) AddSplit(m_ox, m_oy, m_w, -dy);
    m_dirty = true;
}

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
