// The shown town's light and weather: a tint over the scene for the night, rain and fog,
// reached in gentle steps that sweep down the view; the particles are figures.
#include <algorithm>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/MusicChoice.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "world/World.h"

namespace {

int32_t NextRandom() {
    return ViewRandom().Next();
}

} // namespace

bool CLightningView::IsRainShown() const {
    return IsTownShown() && (m_weather & kWeatherRain) && (m_particleCount & 2);
}

void CLightningView::ShowWeather(uint8_t weather, uint32_t state, bool immediate) {
    if (weather == m_weather && state == m_stateWord) return;
    m_weather = weather;
    m_stateWord = state;
    UpdateAtmosphere(immediate);
}

void CLightningView::ResetAtmosphere() {
    m_colours = AtmosphereColours{};
    m_atmoMode = ATMO_CLEAR;
    m_atmoRain = false;
    m_sweepDone = -1;
}

void CLightningView::UpdateAtmosphere(bool immediate) {
    if (!m_weatherShown) return;
    const int32_t mode = TownAtmosphere::ModeOf(IsTownShown(), m_weather, m_stateWord);
    const bool rain = (m_weather & kWeatherRain) != 0;
    if (mode != m_atmoMode || (mode == ATMO_RAIN_SNOW && rain != m_atmoRain)) {
        m_atmoMode = mode;
        m_atmoRain = rain;
        SetWeatherParticles(TownAtmosphere::ParticlesOf(mode), false);
        TownAtmosphere::SetTargets(m_colours, mode, (m_weather & kWeatherSnow) != 0, NextRandom);
        if (immediate) {
            TownAtmosphere::JumpToTargets(m_colours);
            Redraw(true);
        }
        // The town's ambience follows its weather; a battle keeps its own.
        if (g_pGameScreen && IsTownShown()) g_pGameScreen->SwitchMusic(kMusicSituationTown, false, true);
    }
}

void CLightningView::StepAtmosphere(uint32_t now) {
    if (!m_weatherShown || GetHeight() <= 0) return;
    const int32_t h = GetHeight();
    if (m_sweepDone >= 0) {
        // The band below the last one, in whole tenths of the view, at most a tenth a frame.
        const int32_t tenths = std::clamp(static_cast<int32_t>((now - m_sweepStart) / 20), 1, 10);
        const int32_t bottom = std::min(h, std::min(tenths * h / 10, m_sweepDone + (h + 9) / 10));
        if (bottom > m_sweepDone)
            InvalidateSceneRect(RECT{GetX(), GetY() + m_sweepDone, GetX() + GetWidth(), GetY() + bottom});
        m_sweepDone = bottom >= h ? -1 : bottom;
        return;
    }
    bool differs = false;
    for (int32_t k = 0; k < 3; ++k)
        differs = differs || m_colours.current[k] != m_colours.target[k];
    if (!differs || static_cast<int32_t>(now - m_nextTintStep) < 0) return;
    m_nextTintStep = now + 200;
    TownAtmosphere::StepColours(m_colours);
    m_sweepDone = 0;
    m_sweepStart = now;
}

int32_t CLightningView::LightLayerAlpha() const {
    if (!IsAtmosphereTinted()) return 0;
    int32_t a = static_cast<int32_t>(m_colours.current[1] >> 24);
    // A building being placed keeps the lights low, so that its preview reads.
    if (m_placeLet) a = a * 3 / 7;
    return a;
}

void CLightningView::DrawLightLayer(int32_t ox, int32_t oy) {
    const int32_t a = LightLayerAlpha();
    if (m_cols <= 0 || !IsAtmosphereTinted()) return;
    const int32_t vc = VisibleCols(), vr = VisibleRows();
    const int32_t extra = m_tallest / std::max(m_downY, 1) + 2;
    for (int32_t j = -1; j < vr + extra; ++j)
        for (int32_t i = -1; i <= vc; ++i) {
            const IsoCell* cell = Cell(1, m_scrollCol + i, m_scrollRow + j);
            if (!cell || cell->let == 0 || cell->part == 255) continue;
            CIsoObject* o = GetObject(cell->let);
            const CIsoGraphic* g = o ? o->GetGraphic() : nullptr;
            if (!g || !IsLitAtNight(o->GetTypeCode()) || o->GetBuildPhase() != 0) continue;
            if (cell->part >= g->strips.size()) continue;
            int32_t x, y;
            GetTileViewPos(i, j, x, y);
            if (a >= 128 && g->fogMask) {
                // The windows: the mask added over the dark.
                const uint32_t blend = ryn_SetBlendMode(RYN_BLEND_ADD);
                const uint32_t colour =
                    ryn_SetConstantColor(0x00FFFFFFu | static_cast<uint32_t>(2 * a - 255) << 24);
                const IsoRect& s = g->strips[cell->part];
                const int32_t left = (cell->part < g->tilesW ? x : x + s.w) + ox;
                const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(g->fogMask));
                ryn_DrawBitmapRect(s.x, s.y, left, y + oy - s.h, s.w, s.h);
                ryn_SetRenderSource(previous);
                ryn_SetConstantColor(colour);
                ryn_SetBlendMode(blend);
            }
            o->DrawLitPlayers(x + ox, y + oy, cell->part, a);
        }
}
