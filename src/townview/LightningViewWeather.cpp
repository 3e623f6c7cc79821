// The shown town's light and weather: a tint over the scene for the night, rain and fog,
// reached in gentle steps that sweep down the view; the particles are figures.
#include <algorithm>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/TextureList.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/MusicChoice.h"
#include "townview/IsoBuildings.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "townview/SchneeFlocke.h"
#include "townview/WaterSurface.h"
#include "world/World.h"

namespace {

// A plain function, so that it can be handed to TownAtmosphere::SetTargets as its source of random
// numbers; it draws from the same generator as the particles.
int32_t NextRandom() {
    return ViewRandom().Next();
}

} // namespace

bool CLightningView::IsRainShown() const {
    return IsTownShown() && (m_weather & kWeatherRain) && (m_particleCount & 2);
}

// Does nothing while both values are unchanged, so a repeated call costs nothing and does not
// start the change again; the immediate flag is then ignored too. Both members are stored first
// because UpdateAtmosphere reads them instead of taking arguments.
void CLightningView::ShowWeather(uint8_t weather, uint32_t state, bool immediate) {
    if (weather == m_weather && state == m_stateWord) return;
    m_weather = weather;
    m_stateWord = state;
    UpdateAtmosphere(immediate);
}

void CLightningView::ResetAtmosphere() {
    ShowFogClouds(false);
    m_colours = AtmosphereColours{};
    m_atmoMode = ATMO_CLEAR;
    m_atmoRain = false;
    // -1 means that no sweep is running; from 0 on, the value is the height in pixels that has
    // already been invalidated.
    m_sweepDone = -1;
}

// Only sets the goal: the mode, the particle count and the target colours. Unless the change is
// immediate, StepAtmosphere then walks the current colours towards the targets over many frames.
void CLightningView::UpdateAtmosphere(bool immediate) {
    if (!m_weatherShown) return;
    const int32_t mode = TownAtmosphere::ModeOf(IsTownShown(), m_weather, m_stateWord);
    const bool rain = (m_weather & kWeatherRain) != 0;
    // Rain and snow share one mode, so a change from one to the other leaves the mode equal; the
    // separate rain flag catches it.
    if (mode != m_atmoMode || (mode == ATMO_RAIN_SNOW && rain != m_atmoRain)) {
        m_atmoMode = mode;
        m_atmoRain = rain;
        // Without trimming, surplus particles stay in the pool and on screen; the lower count only
        // stops new ones from being placed.
        SetWeatherParticles(TownAtmosphere::ParticlesOf(mode), false);
        // Each town has its own banks of fog.
        m_fogVariant = static_cast<uint32_t>(m_location < 0 ? 0 : m_location & 0xFF);
        TownAtmosphere::SetTargets(m_colours, mode, (m_weather & kWeatherSnow) != 0, NextRandom);
        if (mode == ATMO_FOG) ShowFogClouds(true);
        // An immediate change takes the target colours and redraws everything, so the clouds can
        // go at once. Otherwise they stay until StepAtmosphere finds that the fog's tint has
        // reached its target.
        if (immediate) {
            TownAtmosphere::JumpToTargets(m_colours);
            Redraw(true);
            if (mode != ATMO_FOG) ShowFogClouds(false);
        }
        // The town's ambience follows its weather; a battle keeps its own.
        if (g_pGameScreen && IsTownShown()) g_pGameScreen->SwitchMusic(kMusicSituationTown, false, true);
    }
}

// Alternates between two jobs. While a sweep runs, it invalidates the next band and returns; with
// no sweep running, it takes one colour step and starts a new sweep. A step's colours thus get the
// whole height of the view before the next step changes them.
void CLightningView::StepAtmosphere(uint32_t now) {
    if (!m_weatherShown || GetHeight() <= 0) return;
    const int32_t h = GetHeight();
    if (m_sweepDone >= 0) {
        // The band below the last one, in whole tenths of the view, at most a tenth a frame.
        const int32_t tenths = std::clamp(static_cast<int32_t>((now - m_sweepStart) / 20), 1, 10);
        // The sweep takes about 200 ms, but a late frame may not jump ahead. With a height of 600,
        // 50 ms after the start gives 2 tenths or 120, yet from 0 the band ends at 60; the next
        // frame goes on from there.
        const int32_t bottom = std::min(h, std::min(tenths * h / 10, m_sweepDone + (h + 9) / 10));
        if (bottom > m_sweepDone)
            InvalidateSceneRect(RECT{GetX(), GetY() + m_sweepDone, GetX() + GetWidth(), GetY() + bottom});
        m_sweepDone = bottom >= h ? -1 : bottom;
        // The fog lifted: its clouds go once the colours are there.
        if (m_sweepDone < 0 && m_atmoMode != ATMO_FOG && m_colours.current[2] == m_colours.target[2])
            ShowFogClouds(false);
        return;
    }
    bool differs = false;
    for (int32_t k = 0; k < 3; ++k)
        differs = differs || m_colours.current[k] != m_colours.target[k];
    // The signed difference keeps the comparison right when the millisecond counter wraps round.
    // Once the colours match their targets, no sweep is started and nothing is redrawn.
    if (!differs || static_cast<int32_t>(now - m_nextTintStep) < 0) return;
    m_nextTintStep = now + 200;
    TownAtmosphere::StepColours(m_colours);
    m_sweepDone = 0;
    m_sweepStart = now;
}

// Sets how many particles may fall, from 0 to 50, and fills the pool up to that number. With trim
// it also deletes the surplus objects and resets the target used for scrolling; without trim the
// pool only grows.
void CLightningView::SetWeatherParticles(int32_t count, int32_t trim) {
    const int32_t n = std::clamp(count, 0, 50);
    m_particleCount = n;
    if (trim) m_weatherTarget = n;
    // The town's weather says which falls, as it says which tint lies over the scene.
    const bool snow = (m_weather & kWeatherSnow) != 0;
    // The interval shrinks as the count grows: 50 flakes give 180 ms between new ones, 50 drops
    // give 50 ms. A count of zero must not reach the division, and its interval of 0 switches the
    // timed spawning off.
    if (n > 0) {
        // Snow drifts down slowly and needs fewer new flakes than rain needs drops.
        m_weatherInterval = static_cast<uint32_t>((snow ? 9000 : 2500) / n);
        while (static_cast<int32_t>(m_weatherPool.size()) < n)
            m_weatherPool.push_back(snow ? static_cast<CCreature*>(new CSchneeFlocke())
                                         : new CRegenTropfen());
    } else {
        m_weatherInterval = 0;
    }
    if (!trim) return;
    // Placed particles fill the pool from the front, so taking from the back removes the unplaced
    // ones first. One that has an index is taken out of m_figures before the delete, or that list
    // would keep a pointer to a freed object.
    while (static_cast<int32_t>(m_weatherPool.size()) > n) {
        CCreature* f = m_weatherPool.back();
        m_weatherPool.pop_back();
        if (f->index) m_figures.Remove(static_cast<uint16_t>(f->index));
        delete f;
    }
    // Some placed particles may just have been deleted, so the number in use must not exceed what
    // is left in the pool.
    m_weatherPlaced = std::min(m_weatherPlaced, n);
}

// Places up to count particles at random points of a screen rectangle. The first m_weatherPlaced
// pool entries are in use, and the next entry supplies the new particle; the total stops at
// m_particleCount whatever the caller asks for. A count of zero or less places nothing.
void CLightningView::SpawnWeatherInRect(const RECT& rect, int32_t count) {
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    // An empty rectangle would also make the modulo by w or h below divide by zero.
    if (w <= 0 || h <= 0) return;
    const bool snow = (m_weather & kWeatherSnow) != 0;
    const uint8_t type = snow ? 29 : 33;
    CViewRandom& rnd = ViewRandom();
    const RECT v = GetVisibleScreenRect();
    for (int32_t k = 0; k < count && m_weatherPlaced < m_particleCount; ++k) {
        const size_t at = static_cast<size_t>(m_weatherPlaced);
        if (at >= m_weatherPool.size()) m_weatherPool.push_back(nullptr);
        // The reference is bound after push_back, which may move the pool's storage. Through it, a
        // newly made object lands in the pool itself.
        CCreature*& slot = m_weatherPool[at];
        // The entry may be empty or left from the other kind of weather; either way it is replaced
        // by an object of the type that falls now.
        if (!slot || slot->GetType() != type) {
            delete slot;
            slot = snow ? static_cast<CCreature*>(new CSchneeFlocke()) : new CRegenTropfen();
        }
        // The rectangle is in screen coordinates and figures are placed without the offset, so it
        // is taken off here and added again for the edge test below.
        const int32_t x = rect.left + rnd.Next() % w - FigureOffsetX();
        const int32_t y = rect.top + rnd.Next() % h - FigureOffsetY();
        // The fall speed in the high byte, the drift with the wind below it.
        const int32_t speed = 41 + rnd.Next() % 20;
        const int32_t drift = snow ? rnd.Next() % 60 - 30 : rnd.Next() % 10 - 15;
        // The cast through int8_t and uint8_t keeps a negative drift inside its own byte, so that
        // its sign does not spill into the speed. Speed 50 with drift -10 gives 0x32F60000.
        const uint32_t parameter = uint32_t(speed) << 24 | uint32_t(uint8_t(int8_t(drift))) << 16;
        CCreature* f = SpawnCreature(x, y, type, parameter, 0, 0, slot);
        // The placed count has not been raised yet, so the same pool entry is used at the next
        // attempt.
        if (!f) return;
        // Wholly in sight on the side it came in from: one at an edge is pushed inwards.
        POINT p;
        f->GetPosition(p);
        if (const CreatureFrame* fr = f->GetFrame(0)) {
            const int32_t left = p.x + fr->dx + FigureOffsetX(), top = p.y + fr->dy + FigureOffsetY();
            int32_t mx = 0, my = 0;
            // With a view from 0 to 800, a frame 10 wide at 795 ends at 805 and moves by -5. The
            // max matters for a frame wider than the view: it keeps the left edge in sight and
            // lets the right one hang over.
            if (left < v.left)
                mx = v.left - left;
            else if (left + fr->w > v.right)
                mx = std::max<int32_t>(v.right - (left + fr->w), v.left - left);
            if (top < v.top)
                my = v.top - top;
            else if (top + fr->h > v.bottom)
                my = std::max<int32_t>(v.bottom - (top + fr->h), v.top - top);
            if (mx || my) f->SetPosition(p.x + mx, p.y + my, 0);
        }
        ++m_weatherPlaced;
    }
}

// Adds particles for two reasons: at once for ground that a scroll brought into sight, and one
// beat at a time as the clock runs. Both stop at m_particleCount.
void CLightningView::SpawnWeatherStep(uint32_t now) {
    const int32_t moveX = m_sceneX - m_weatherSceneX, moveY = m_sceneY - m_weatherSceneY;
    // Stored before the early return, so that scrolling done while no weather is shown does not
    // later count as one big jump.
    m_weatherSceneX = m_sceneX;
    m_weatherSceneY = m_sceneY;
    if (!m_weatherShown || m_weatherPlaced >= m_particleCount) return;
    const RECT v = GetVisibleScreenRect();
    const int32_t w = v.right - v.left, h = v.bottom - v.top;
    const bool scrolled = moveX != 0 || moveY != 0;
    // m_weatherTarget holds the number placed when the view last stood still, so a scroll makes up
    // what has been lost since, or adds a fifth if that is more. Target 40, placed 30 and a limit
    // of 50 give max(10, 6) = 10 new ones.
    if (scrolled) {
        // What came into sight gets its share of particles at once, so that the sky does not
        // open empty where the scroll showed new ground.
        const int32_t d = std::min(std::max(m_weatherTarget - m_weatherPlaced, m_weatherPlaced / 5),
                                   m_particleCount - m_weatherPlaced);
        const int32_t ax = std::abs(moveX), ay = std::abs(moveY);
        // After a scroll of a whole view or more nothing seen before is left, and the strips below
        // would no longer fit inside the view.
        if (ax >= w || ay >= h) {
            SpawnWeatherInRect(v, d);
        } else {
            // A scroll uncovers an L shape. This strip takes the full width at the bottom or top,
            // and the side strip gets only the height that remains, so the corner is not filled
            // twice.
            const RECT across = moveY > 0 ? RECT{v.left, v.bottom - ay, v.right, v.bottom}
                                          : RECT{v.left, v.top, v.right, v.top + ay};
            const int32_t top = moveY > 0 ? v.top : v.top + ay, bottom = moveY > 0 ? v.bottom - ay : v.bottom;
            const RECT side =
                moveX > 0 ? RECT{v.right - ax, top, v.right, bottom} : RECT{v.left, top, v.left + ax, bottom};
            // The new particles are shared out by area. In a view of 800 by 600 scrolled by 20 and
            // 10, the areas are 8000 and 11800, so of 10 particles 4 go across and 6, with the
            // rounding, to the side. The 64-bit type keeps the products from overflowing.
            const int64_t acrossArea = int64_t(w) * ay, sideArea = int64_t(ax) * (h - ay);
            const int32_t inAcross = acrossArea + sideArea > 0
                                         ? static_cast<int32_t>(d * acrossArea / (acrossArea + sideArea))
                                         : 0;
            SpawnWeatherInRect(across, inAcross);
            SpawnWeatherInRect(side, d - inAcross);
        }
    }
    if (static_cast<int32_t>(now - m_nextWeatherSpawn) >= 0 && m_weatherInterval > 0) {
        // The next beat comes after three quarters to just under five quarters of the interval, so
        // that particles do not fall in step. An interval of 180 gives 135 to 224 ms. The test for
        // 0 above guards the modulo.
        m_nextWeatherSpawn = now + m_weatherInterval * 3 / 4 +
                             static_cast<uint32_t>(ViewRandom().Next()) % m_weatherInterval / 2;
        const RECT topLine{v.left, v.top, v.right, v.top + 1};
        SpawnWeatherInRect(topLine, 1);
        // Rain gets up to three drops a beat: one at the top, one anywhere in the view and one in
        // its lower right quarter. Snow gets only the flake at the top.
        if (!(m_weather & kWeatherSnow)) {
            SpawnWeatherInRect(v, 1);
            SpawnWeatherInRect(RECT{v.left + w / 2, v.top + h / 2, v.right, v.bottom}, 1);
        }
    }
    // During a scroll the old target is kept, so the next frames of the same scroll still know how
    // many to restore.
    if (!scrolled) m_weatherTarget = m_weatherPlaced;
}

int32_t CLightningView::LightLayerAlpha() const {
    if (!IsAtmosphereTinted()) return 0;
    // The light layer's alpha is the high byte of the second colour.
    int32_t a = static_cast<int32_t>(m_colours.current[1] >> 24);
    // A building being placed keeps the lights low, so that its preview reads.
    if (m_placeLet) a = a * 3 / 7;
    return a;
}

void CLightningView::DrawLightLayer(int32_t ox, int32_t oy) {
    const int32_t a = LightLayerAlpha();
    if (m_cols <= 0 || !IsAtmosphereTinted()) return;
    const int32_t vc = VisibleCols(), vr = VisibleRows();
    // Objects that stand below the view can reach up into it, so extra rows are drawn, as many as
    // the tallest one spans and two more.
    const int32_t extra = m_tallest / std::max(m_downY, 1) + 2;
    // Every building part's lit windows (and the water's glints) in the light-layer colour.
    const uint32_t blend = ryn_SetBlendMode(RYN_BLEND_NORMAL);
    // The layer keeps its colour, but its alpha is replaced by the one worked out above. The
    // setter returns the previous colour, which is put back after the loop.
    const uint32_t colour =
        ryn_SetConstantColor((m_colours.current[1] & 0x00FFFFFFu) | static_cast<uint32_t>(a) << 24);
    for (int32_t j = -1; j < vr + extra; ++j)
        for (int32_t i = -1; i <= vc; ++i) {
            const int32_t c = m_scrollCol + i, r = m_scrollRow + j;
            const IsoCell* cell = Cell(1, c, r);
            if (!cell || cell->let == 0 || cell->part == 255 || a <= 0) continue;
            CIsoObject* o = GetObject(cell->let);
            if (!o) continue;
            int32_t x, y;
            GetTileViewPos(i, j, x, y);
            // The cell must be set before its strip is drawn. Row 2, column 5 on a map 100 wide
            // gives 205 * 4 = 820.
            CWaterSurface::SetDrawnCell(static_cast<uint32_t>(r * m_cols + c) * 4u);
            o->DrawStripMasked(x + ox, y + oy, cell->part);
        }
    ryn_SetConstantColor(colour);
    ryn_SetBlendMode(blend);
    // The guns' flags keep their owner's colour in the dark (with the animated layer).
    if (a > 0 && m_options[2]) {
        // The flags are drawn through the figures' own offset, which goes back to zero afterwards
        // so that later figures are not shifted.
        m_figureDrawX = ox;
        m_figureDrawY = oy;
        for (CDefenceGun* gun : CDefenceGun::All())
            gun->DrawLitFlag(a);
        m_figureDrawX = m_figureDrawY = 0;
    }
}

// Returns false, with nothing drawn and no drawing state changed, when there is no usable fog
// texture.
bool CLightningView::DrawFogTexture(int32_t left, int32_t top) {
    if (m_fogTexCnt <= 0) return false;
    const CPackedTexture* t = g_TextureList.FindTexture(m_fogTexBase + m_fogVariant % m_fogTexCnt);
    if (!t || !t->texture || t->rects.empty()) return false;
    const TextureRect& r = t->rects[0];
    // Stretched fourfold and tiled from the scene's origin, so that the banks stay with the town
    // as it scrolls.
    const int32_t size = 4 * std::max(r.width, 1), sizeY = 4 * std::max(r.height, 1);
    // The second modulo makes the remainder positive when the scene position is negative: -10 with
    // a size of 256 gives 246, so the first tile starts 246 left of the edge and leaves no gap.
    const int32_t x0 = left - ((m_sceneX % size) + size) % size;
    const int32_t y0 = top - ((m_sceneY % sizeY) + sizeY) % sizeY;
    const uint32_t blend = ryn_SetBlendMode(RYN_BLEND_NORMAL);
    const uint32_t colour = ryn_SetConstantColor(m_colours.current[0]);
    const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(t->texture));
    for (int32_t y = y0; y < top + GetHeight(); y += sizeY)
        for (int32_t x = x0; x < left + GetWidth(); x += size)
            ryn_StretchBitmapRect(r.x, r.y, r.width, r.height, x, y, size, sizeY);
    ryn_SetRenderSource(previous);
    ryn_SetConstantColor(colour);
    ryn_SetBlendMode(blend);
    return true;
}

namespace {

// Also the wait between two attempts of an idle glint to appear.
constexpr uint32_t kSparkleStepMs = 100;
constexpr uint32_t kOpenWaterType = 14;

// The glints draw from a generator of their own, so that they leave the weather's draws alone.
uint32_t SparkleRandom() {
    // The state lives on between calls and must not be zero: shifts and exclusive-ors of zero give
    // zero again.
    static uint32_t state = 0x2545F491u;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// The sparkle texture's frames (its pieces), or null.
const CPackedTexture* SparkleTexture(int32_t id) {
    // Callers read the first piece without a check, so a texture with no pieces counts as missing.
    const CPackedTexture* t = id ? g_TextureList.FindTexture(id) : nullptr;
    return t && t->texture && !t->rects.empty() ? t : nullptr;
}

} // namespace

// Runs a fixed set of glints, each with its own timer. Frame 255 marks an idle one, which looks
// for a place; the others show their frames in turn and become idle again. Their positions are
// scene coordinates, so a glint stays on its water as the view scrolls.
void CLightningView::UpdateWaterSparkles(uint32_t now) {
    const CPackedTexture* t = SparkleTexture(m_waterSparkleTex);
    if (!t || m_cols <= 0 || !m_options[3]) return;
    const int32_t frames = static_cast<int32_t>(t->rects.size());
    const TextureRect& size = t->rects[0];
    auto rectOf = [&](const Sparkle& s) {
        const int32_t l = s.x - m_sceneX + GetX(), top = s.y - m_sceneY + GetY();
        return RECT{l, top, l + size.width, top + size.height};
    };
    for (Sparkle& s : m_sparkles) {
        if (static_cast<int32_t>(now - s.next) < 0) continue;
        // The timer is set before the search, so a try that hits land waits a full step. The less
        // open water is in sight, the fewer glints appear.
        s.next = now + kSparkleStepMs;
        if (s.frame == 255) {
            // A random point in sight: a glint only where it is open water.
            const int32_t x = m_sceneX + static_cast<int32_t>(SparkleRandom() %
                                                              static_cast<uint32_t>(std::max(GetWidth(), 1)));
            const int32_t y =
                m_sceneY +
                static_cast<int32_t>(SparkleRandom() % static_cast<uint32_t>(std::max(GetHeight(), 1)));
            int32_t c, r;
            if (!ScreenToTile(x, y, c, r)) continue;
            const IsoCell* cell = Cell(0, c, r);
            const CIsoObject* o = cell ? GetObject(cell->let) : nullptr;
            if (!o || o->GetTypeCode() != kOpenWaterType) continue;
            s.x = x;
            s.y = y;
            s.frame = 0;
            InvalidateSceneRect(rectOf(s));
            continue;
        }
        // Invalidated before the frame changes, so that the last frame is wiped as well when the
        // glint turns idle.
        InvalidateSceneRect(rectOf(s));
        if (++s.frame >= frames) s.frame = 255;
    }
}

void CLightningView::DrawWaterSparkles(int32_t ox, int32_t oy) const {
    const CPackedTexture* t = SparkleTexture(m_waterSparkleTex);
    if (!t || !m_options[3]) return;
    const uint32_t colour = ryn_SetConstantColor(0xafffffff);
    const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(t->texture));
    for (const Sparkle& s : m_sparkles) {
        // Idle glints are skipped, and so is a frame beyond the texture's pieces, which would read
        // past the end of the list.
        if (s.frame == 255 || s.frame >= t->rects.size()) continue;
        const TextureRect& r = t->rects[s.frame];
        ryn_DrawBitmapRect(r.x, r.y, s.x - m_sceneX + GetX() + ox, s.y - m_sceneY + GetY() + oy, r.width,
                           r.height);
    }
    ryn_SetRenderSource(previous);
    ryn_SetConstantColor(colour);
}
