/*
 * Fades an overlay in and out over the wall strips, with one pulse shared by the class. DrawStrip
 * registers each strip while the pulse is on and blends it by AlphaAt. StepPulse sweeps the
 * registered list, invalidating a few strips at a time, and starts the next phase once the list is
 * through and the time is up. The list holds view positions, so the drawing origin must be set
 * before drawing and any scroll passed to StepPulse.
 */
#include "townview/Mauer.h"

#include <algorithm>

#include "2DLib/GraphicsBinding.h"
#include "townview/LightningView.h"

bool CMauer::ReadBlock(const uint8_t*& p, const uint8_t* end, CIsoGraphic& g) {
    if (end - p < 4) return false;
    const int32_t type = static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                              uint32_t(p[3]) << 24);
    // The wall has no animation channels: only its overlays are read.
    if (type != 3) return false;
    // The pointer moves on only for an accepted type; a refused block leaves it where it was.
    p += 4;
    CAnimFrameSet overlay;
    if (!overlay.Read(p, end, g.mainTexture, g.snow)) return false;
    const int32_t variant = overlay.header.empty() ? 0 : overlay.header[0];
    // The block has been read in full by now, so an overlay for an unknown variant is passed over
    // without failing the load.
    if (variant < 0 || variant >= kWinterVariants) return true;
    m_overlays[variant] = overlay.texture;
    if (variant == 0 && !m_current) m_current = overlay.texture;
    return true;
}

bool CMauer::Load(const char* fileName) {
    // Cleared before the base class loads, since clearing afterwards would wipe what ReadBlock has
    // stored.
    std::fill(std::begin(m_overlays), std::end(m_overlays), 0u);
    m_current = 0;
    return CIsoScenery::Load(fileName);
}

void CMauer::SelectWinterVariant(int32_t index) {
    CIsoScenery::SelectWinterVariant(index);
    // Like the wall's own look, a variant without an overlay shows the nearest one below.
    m_current = 0;
    for (int32_t v = std::min(index, kWinterVariants - 1); v >= 0 && !m_current; --v)
        m_current = m_overlays[v];
}

void CMauer::ReleaseGraphic() {
    CIsoScenery::ReleaseGraphic();
    std::fill(std::begin(m_overlays), std::end(m_overlays), 0u);
    m_current = 0;
    ResetPulse();
    s_enabled = false;
}

void CMauer::ResetPulse() {
    s_phase = s_previous = 6;
    s_strips.clear();
    s_strips.shrink_to_fit();
    s_cursor = 0;
    s_listReset = true;
}

void CMauer::SetPulseEnabled(bool on) {
    // Switching to the same state must not restart a running pulse.
    if (on == s_enabled) return;
    s_enabled = on;
    ResetPulse();
}

void CMauer::Register(CMauer* object, int32_t x, int32_t y, int32_t strip) {
    // The view draws every frame; a strip already in the list stays where it is, so the
    // list keeps the drawing order of the first pass.
    for (auto it = s_strips.rbegin(); it != s_strips.rend(); ++it)
        if (it->x == x && it->y == y && it->strip == strip && it->object == object) return;
    if (s_strips.size() == s_strips.capacity()) s_strips.reserve(s_strips.size() + 20);
    s_strips.push_back(Entry{x, y, strip, object});
}

void CMauer::Update(int32_t x, int32_t y, int32_t strip) {
    if (!s_enabled || !m_current) return;
    Register(this, x, y, strip);
}

void CMauer::StepPulse(int32_t dx, int32_t dy, uint32_t now) {
    if (!s_enabled) return;
    if (dx != 0 || dy != 0) {
        // Stored positions follow the scroll, so the running sweep still hits its strips; the list
        // is built afresh at the next phase.
        for (Entry& e : s_strips) {
            e.x -= dx;
            e.y -= dy;
        }
        s_listReset = true;
    }
    if (s_cursor < s_strips.size()) {
        // With many strips the spacing would round to nothing: at least a millisecond apart.
        const uint32_t per = std::max<uint32_t>(kPhaseTime / static_cast<uint32_t>(s_strips.size()), 1u);
        // 50 strips give 142 / 50 = 2 ms each. After 16 ms, 8 would be due, but 3 is the limit for
        // one frame.
        const uint32_t k = std::min<uint32_t>((now - s_lastSweep) / per, kStripsPerFrame);
        // The sweep time is left alone, so short frames add up until a strip is due.
        if (k == 0) return;
        for (uint32_t n = 0; n < k && s_cursor < s_strips.size(); ++n, ++s_cursor) {
            const Entry& e = s_strips[s_cursor];
            const CIsoGraphic* g = e.object ? e.object->GetGraphic() : nullptr;
            if (!g || !g_pLightningView || e.strip < 0 || static_cast<size_t>(e.strip) >= g->strips.size())
                continue;
            int32_t r[4];
            g->GetStripRect(e.x, e.y, e.strip, r);
            g_pLightningView->InvalidateBackgroundRect(RECT{r[0], r[1], r[2], r[3]});
        }
        s_lastSweep = now;
        return;
    }
    // A new phase waits for both the end of the sweep and its own time.
    if (static_cast<int32_t>(now - s_nextPhase) < 0) return;
    s_cursor = 0;
    if (s_listReset) {
        s_listReset = false;
        s_strips.clear();
    }
    s_previous = s_phase;
    s_phase = static_cast<uint8_t>(s_phase + 1 >= kPhases ? 0 : s_phase + 1);
    s_lastSweep = now;
    s_nextPhase = now + kPhaseTime;
}

uint8_t CMauer::AlphaAt(int32_t x, int32_t y) {
    // Strips from the cursor on have not been swept yet and keep the previous phase. The search
    // stops at the first entry further down, so it relies on a list ordered by rising y.
    for (size_t i = s_cursor; i < s_strips.size() && s_strips[i].y <= y; ++i)
        if (s_strips[i].x == x && s_strips[i].y == y) return kAlpha[s_previous];
    return kAlpha[s_phase];
}

void CMauer::DrawStrip(int32_t x, int32_t y, int32_t i) {
    const CIsoGraphic& g = m_graphic;
    if (i < 0 || static_cast<size_t>(i) >= g.strips.size() || !g.texture) return;
    const int32_t vx = x - s_originX, vy = y - s_originY;
    Update(vx, vy, i);
    const uint8_t d = s_enabled ? AlphaAt(vx, vy) : 255;
    if (d == 255 || !m_current) {
        CIsoScenery::DrawStrip(x, y, i);
        return;
    }
    // At 0 the overlay is opaque and the wall beneath need not be drawn. At 180 the wall is drawn
    // first and the overlay gets alpha 75.
    if (d != 0) CIsoScenery::DrawStrip(x, y, i);
    const IsoRect& s = g.strips[static_cast<size_t>(i)];
    const int32_t left = i < g.tilesW ? x : x + s.w;
    const uint32_t colour = ryn_SetConstantColor(0x00FFFFFFu | static_cast<uint32_t>(255 - d) << 24);
    const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(m_current));
    ryn_DrawBitmapRect(s.x, s.y, left, y - s.h, s.w, s.h);
    ryn_SetRenderSource(previous);
    ryn_SetConstantColor(colour);
}
