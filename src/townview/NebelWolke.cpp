/*
 * Drifts fog clouds along x over the scene, with positions in 16.16 fixed point. Load adds a set
 * to a shared list, Place gives the cloud a random one, and Update moves it by the elapsed time.
 * It redraws only when a whole pixel has been passed, and beyond the right border the cloud starts
 * again at the left.
 */
#include "townview/NebelWolke.h"

#include "townview/CreatureAnimation.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"

CCreatureVarsList CNebelWolke::s_sets;

bool CNebelWolke::Load(const char* fileName) {
    CCreatureVars loaded;
    // Fog adds its light to the scene.
    const bool ok = LoadCreatureAnimation(*this, fileName, loaded, 0x3000000u);
    if (!loaded.IsLoaded()) return false;
    const uint32_t n = s_sets.AddSet();
    *s_sets.Get(n - 1) = loaded;
    variant = static_cast<uint8_t>(n - 1);
    return ok;
}

void CNebelWolke::Place(int32_t px, int32_t py, uint8_t d, int16_t ownIndex, uint32_t) {
    const uint32_t count = s_sets.Count();
    variant = count ? static_cast<uint8_t>(static_cast<uint32_t>(ViewRandom().Next()) % count) : 0;
    // The random fraction lets clouds cross their pixels at different moments.
    x = px * 65536 + ViewRandom().Next() % 65536;
    y = py * 65536;
    direction = d;
    index = ownIndex;
    Invalidate();
}

bool CNebelWolke::Update() {
    CCreatureVars* set = GetAnimSet();
    if (!g_pLightningView || !set) return true;
    const uint32_t e = g_pLightningView->GetFigureElapsed();
    const int32_t before = IntX();
    RECT old;
    GetCreatureBounds(old, set, *this);
    // Speed 100 over an elapsed 50 gives 32768, half a pixel; the fraction stays in x.
    x += static_cast<int32_t>(static_cast<uint32_t>(set->speed * 65536u * e) / 10000u);
    if (IntX() == before) return true;
    InvalidateCreature(&old, set, *this);
    if (IntX() > g_pLightningView->SceneWidth()) {
        // Back in on the left, its right edge at the scene's border.
        const CreatureFrame* f = set->frames.empty() || set->frames[0].empty() ? nullptr : &set->frames[0][0];
        x = -(f ? f->w : 0) * 65536;
        Invalidate();
    }
    return true;
}

void CNebelWolke::DrawInCell(uint8_t) {
    DrawCreatureFrame(GetAnimSet(), *this);
}
