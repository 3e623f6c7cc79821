/*
 * Shifts the source rectangle of each water strip by an offset frame chosen from the cell number
 * plus a running phase. Loading ends in AfterLoad, which picks the day and ice textures and lets
 * CheckAnimation decide whether the waves run; phase stepping, cell counting and drawing all obey
 * that flag. AdvancePhase has to run before the cells' Update calls, since they invalidate their
 * strips only while its change mark is set. A new winter stage swaps textures and decides the flag
 * afresh.
 */
#include "townview/WaterSurface.h"

#include "2DLib/GraphicsBinding.h"

namespace {

bool ReadType(const uint8_t*& p, const uint8_t* end, int32_t& type) {
    if (end - p < 4) return false;
    type = static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
    p += 4;
    return true;
}

} // namespace

bool CWaterSurface::ReadBlock(const uint8_t*& p, const uint8_t* end, CIsoGraphic& g) {
    const uint8_t* at = p;
    int32_t type;
    if (!ReadType(p, end, type)) return false;
    if (type == 3) return m_offsets.Read(p, end, g.mainTexture, g.snow);
    if (type == 4) {
        CAnimFrameSet ice;
        if (!ice.Read(p, end, g.mainTexture, g.snow)) return false;
        m_winterTexture = ice.texture;
        return true;
    }
    // The base reader wants the block from its type word, so the four bytes just consumed are
    // handed back.
    p = at;
    return CIsoScenery::ReadBlock(p, end, g);
}

bool CWaterSurface::Load(const char* fileName) {
    m_offsets.Clear();
    m_winterTexture = 0;
    const bool ok = CIsoScenery::Load(fileName);
    AfterLoad();
    return ok;
}

void CWaterSurface::AfterLoad() {
    m_dayTexture = m_graphic.hasFrameSet0 ? m_graphic.frameSet0.texture : m_graphic.mainTexture;
    if (!m_dayTexture) m_dayTexture = m_graphic.mainTexture;
    if (!m_winterTexture) m_winterTexture = m_dayTexture;
    m_phase = 0;
    m_changed = false;
    m_nextPhase = 0;
    m_winterIndex = -1;
    CheckAnimation();
}

void CWaterSurface::ReleaseGraphic() {
    CIsoScenery::ReleaseGraphic();
    m_offsets.Clear();
    m_dayTexture = m_winterTexture = 0;
    // DrawFrom indexes the offset frames whenever this flag is set, so it must fall together with
    // the emptied list.
    m_enabled = false;
}

void CWaterSurface::CheckAnimation() {
    m_enabled = false;
    if (m_offsets.frames.empty() || !s_switch || !m_graphic.texture) return;
    RynTextureInfo info{};
    if (!ryn_GetTextureInfo(m_graphic.texture, &info)) return;
    const IsoRect& first = m_offsets.frames[0];
    m_enabled = info.width > first.w || info.height > first.h;
}

bool CWaterSurface::AdvancePhase(uint32_t now) {
    m_changed = false;
    // The signed difference survives the wrap of the 32-bit clock: with m_nextPhase at 0x10 and
    // now at 0xFFFFFFF0 it is -32, so the phase still waits.
    if (!m_enabled || static_cast<int32_t>(now - m_nextPhase) < 0) return false;
    const size_t count = m_offsets.frames.size();
    m_phase = static_cast<uint8_t>(m_phase + 1u >= count ? 0 : m_phase + 1);
    m_changed = true;
    const int32_t per = m_offsets.header.empty() ? 0 : m_offsets.header[0];
    // A file without a time per phase steps every 100 ms rather than every frame.
    m_nextPhase = now + static_cast<uint32_t>(per > 0 ? per : 100);
    return true;
}

uint16_t CWaterSurface::TakeDrawnCells() {
    const uint16_t n = m_drawn;
    m_drawn = 0;
    return n;
}

void CWaterSurface::Update(int32_t x, int32_t y, int32_t strip) {
    if (!m_enabled) return;
    if (m_drawn < 0xFFFF) ++m_drawn;
    if (m_changed) InvalidateStrip(strip, x, y);
}

// With 8 frames and phase 3, cells 0, 4 and 8 show frames 3, 7 and 3. An empty set gives 0 instead
// of dividing by zero.
uint32_t CWaterSurface::FrameFor(uint32_t cell) const {
    const uint32_t count = static_cast<uint32_t>(m_offsets.frames.size());
    return count ? (cell + m_phase) % count : 0;
}

void CWaterSurface::DrawStrip(int32_t x, int32_t y, int32_t i) {
    if (!m_enabled) {
        CIsoScenery::DrawStrip(x, y, i);
        return;
    }
    DrawFrom(m_graphic.texture, x, y, i);
}

void CWaterSurface::DrawStripMasked(int32_t x, int32_t y, int32_t i) {
    DrawFrom(m_graphic.fogMask, x, y, i);
}

void CWaterSurface::DrawFrom(uint32_t texture, int32_t x, int32_t y, int32_t i) const {
    const CIsoGraphic& g = m_graphic;
    if (i < 0 || static_cast<size_t>(i) >= g.strips.size() || !texture) return;
    const IsoRect& s = g.strips[static_cast<size_t>(i)];
    const IsoRect f = m_enabled ? m_offsets.frames[FrameFor(s_cell)] : IsoRect{};
    // Strips numbered below tilesW form the left half; the others stand one strip width further
    // right. y is the bottom edge, hence the y - s.h below.
    const int32_t left = i < g.tilesW ? x : x + s.w;
    const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(texture));
    ryn_DrawBitmapRect(s.x + f.x, s.y + f.y, left, y - s.h, s.w, s.h);
    ryn_SetRenderSource(previous);
}

// Turns the stage into an index of 0 to 3, so a table that is not empty needs four entries. With a
// texture in entry 1, stage 2 gives 3 in January and 1 in September; without one it gives 0.
void CWaterSurface::SelectWinterStage(int32_t w, int32_t month) {
    CIsoGraphic& g = m_graphic;
    if (g.winter.empty()) return;
    const bool l1 = g.winter[1] != 0;
    int32_t index;
    if (w == 6)
        index = l1 ? 2 : 1;
    else if (w == 2)
        index = !l1 ? 0 : month < 6 ? 3 : 1;
    else if (w == 3)
        index = l1 ? 3 : 2;
    else if (w == 0 || w == 1)
        index = w;
    else
        index = 3;
    m_winterIndex = index;
    const uint32_t t = g.winter[static_cast<size_t>(index)];
    g.texture = t ? t : g.winter[0];
    g.frameSet0.texture = index == 3 ? m_winterTexture : m_dayTexture;
    ReloadFogMask(g);
    // The new texture may differ in size from the old one, and the waves depend on that size.
    CheckAnimation();
}
