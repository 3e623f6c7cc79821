/*
 * Drifts clouds in 16.16 fixed point and marks the scene areas they leave and enter. Load adds one
 * animation set to a list shared by all clouds, and Place picks among those sets by detail level
 * and unpacks the wind from its parameter. Update then steers the velocity towards that wind,
 * moves the cloud and wraps it, while DrawOverlayInCell draws the shadow from the cloud's own
 * frame.
 */
#include "townview/Wolke.h"

#include <cstdlib>

#include "app/ConfigFile.h"
#include "app/OptionsScreen.h"
#include "townview/CreatureAnimation.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"

CCreatureVarsList CWolke::s_sets;

namespace {

int32_t Rand() {
    return ViewRandom().Next();
}

} // namespace

int32_t CWolke::DetailLevel() {
    return g_pOptionsScreen ? g_pOptionsScreen->GetOption(OPT_DETAILS) : 3;
}

bool CWolke::Load(const char* fileName) {
    CCreatureVars loaded;
    const bool ok = LoadCreatureAnimation(*this, fileName, loaded, 0);
    // Reading into a local first means a failed load adds no empty set to the shared list.
    if (!loaded.IsLoaded()) return false;
    const uint32_t n = s_sets.AddSet();
    *s_sets.Get(n - 1) = loaded;
    variant = static_cast<uint8_t>(n - 1);
    return ok;
}

void CWolke::Place(int32_t px, int32_t py, uint8_t d, int16_t ownIndex, uint32_t parameter) {
    // Kind 1 serves the lowest detail, 2 the first level, 3 every level above the lowest.
    const int32_t level = DetailLevel();
    variant = 0;
    uint32_t matches = 0;
    for (uint32_t i = 0; i < s_sets.Count(); ++i) {
        const int32_t kind = s_sets.Get(i)->parameter;
        const bool fits = level == 0 ? kind == 1 : level == 1 ? (kind == 2 || kind == 3) : kind == 3;
        // The k-th fitting set replaces the choice with a chance of 1 in k, so three fitting sets
        // end up equally likely in one pass. If none fits, set 0 stays.
        if (fits && static_cast<uint32_t>(Rand()) % ++matches == 0) variant = static_cast<uint8_t>(i);
    }
    x = px << 16;
    y = py << 16;
    direction = d;
    index = ownIndex;
    // Two 16-bit speeds share the parameter: 0x00640032 gives baseX 50 and baseY 100.
    baseX = static_cast<int16_t>(parameter & 0xFFFF);
    baseY = static_cast<int32_t>(parameter) / 65536;
    vx = baseX + Rand() % 64 - 32;
    vy = baseY + Rand() % 44 - 22;
    RECT r;
    GetCreatureRects(&r, nullptr, GetAnimSet(), *this);
    if (g_pLightningView) g_pLightningView->InvalidateSceneRect(r);
}

RECT CWolke::ShadowRect() {
    RECT r;
    GetCreatureRects(&r, nullptr, GetAnimSet(), *this);
    return RECT{r.left + 30, r.top + 150, r.right + 30, r.bottom + 150};
}

bool CWolke::Update() {
    if (!g_pLightningView) return true;
    const int32_t e = static_cast<int32_t>(g_pLightningView->GetFigureElapsed());
    // A speed this far from the base means the wind has changed, so a new one is drawn at once
    // instead of blended.
    if (std::abs(vx - baseX) > 32 || std::abs(vy - baseY) > 22) {
        vx = baseX + Rand() % 64 - 32;
        vy = baseY + Rand() % 44 - 22;
    } else {
        // The longer the elapsed time, the more the base outweighs the old speed; the cap keeps
        // the old weight from going negative. With baseX 100, vx 80 and w 2000, the result lies
        // between 77 and 90.
        const int32_t w = e < 10000 ? e : 10000;
        vx = (w * baseX + vx * (10000 - w) + (w ? Rand() % (64 * w) : 0) - 32 * w) / 10000;
        vy = (w * baseY + vy * (10000 - w) + (w ? Rand() % (44 * w) : 0) - 22 * w) / 10000;
    }
    const int32_t f = e * 65536 / 10000;
    const int32_t ox = IntX(), oy = IntY();
    RECT oldFrame, oldShadow = ShadowRect();
    GetCreatureRects(&oldFrame, nullptr, GetAnimSet(), *this);
    x += vx * f;
    y += vy * f;
    // Movement below one pixel needs no redraw; the fraction stays in x and y and adds up.
    if (IntX() == ox && IntY() == oy) return true;
    bool wrapped = false;
    if (wrapW) {
        if (IntX() > wrapW) x -= wrapW << 16, wrapped = true;
        if (IntX() < 0) x += wrapW << 16, wrapped = true;
    }
    if (wrapH) {
        if (IntY() > wrapH) y -= wrapH << 16, wrapped = true;
        if (IntY() < 0) y += wrapH << 16, wrapped = true;
    }
    RECT frame, shadow = ShadowRect();
    GetCreatureRects(&frame, nullptr, GetAnimSet(), *this);
    const bool shadows = DetailLevel() >= 2;
    // After a wrap the old and new places lie at opposite edges, and their union would redraw
    // almost the whole extent.
    if (!wrapped) {
        g_pLightningView->InvalidateSceneRect(UnionRect(oldFrame, frame));
        if (shadows) g_pLightningView->InvalidateSceneRect(UnionRect(oldShadow, shadow));
    } else {
        g_pLightningView->InvalidateSceneRect(oldFrame);
        g_pLightningView->InvalidateSceneRect(frame);
        if (shadows) {
            g_pLightningView->InvalidateSceneRect(oldShadow);
            g_pLightningView->InvalidateSceneRect(shadow);
        }
    }
    return true;
}

void CWolke::DrawOverlayInCell(uint8_t) {
    if (DetailLevel() < 2) return;
    CCreatureVars* set = GetAnimSet();
    CreatureFrame* f = const_cast<CreatureFrame*>(CurrentFrame(set, *this));
    if (!f) return;
    // The frame belongs to a set shared with other clouds, so its offsets are shifted for this one
    // draw and then put back. The 30 and 150 must match ShadowRect, or the wrong area is redrawn.
    const CreatureFrame keep = *f;
    f->dx = static_cast<int16_t>(f->dx + 30);
    f->dy = static_cast<int16_t>(f->dy + 150);
    DrawCreatureFrame(set, *this);
    *f = keep;
}
