#include "townview/SiegeSoldier.h"

#include <cmath>
#include <cstdlib>

#include "fleet/Siege.h"
#include "townview/CreatureAnimation.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "townview/SiegeScene.h"

CCreatureVarsList CSchwertkaempfer::s_sets;
CCreatureVarsList CSiegeTent::s_sets;

namespace {

constexpr uint8_t kSwordsmanBit = 2;
constexpr uint8_t kWalk = 2, kStand = 5;

bool LoadInto(CCreatureLoader& loader, CCreatureVarsList& sets, uint8_t& variant, const char* fileName) {
    CCreatureVars loaded;
    const bool ok = LoadCreatureAnimation(loader, fileName, loaded, 0);
    if (!loaded.IsLoaded()) return false;
    const uint32_t n = sets.AddSet();
    *sets.Get(n - 1) = loaded;
    variant = static_cast<uint8_t>(n - 1);
    return ok;
}

CFuerst* ShownArmy() {
    return g_pLightningView ? g_pLightningView->Siege().Army() : nullptr;
}

uint16_t DistanceOf(CFuerst& army, int32_t col, int32_t row) {
    if (col < 0 || row < 0 || col >= 0xFFFF || row >= 0xFFFF) return 0xFFFF;
    // Blocked cells answer half the blocked value, cells the flood never reaches the whole.
    const uint16_t v = army.GetDistance(static_cast<uint16_t>(col), static_cast<uint16_t>(row));
    return v == 0 || v >= 0x7FFF ? 0xFFFF : v;
}

} // namespace

// ---- swordsman ----

bool CSchwertkaempfer::Load(const char* fileName) {
    return LoadInto(*this, s_sets, variant, fileName);
}

void CSchwertkaempfer::Place(int32_t px, int32_t py, uint8_t dir, int16_t ownIndex, uint32_t parameter) {
    const uint32_t count = s_sets.Count();
    variant = count ? static_cast<uint8_t>(static_cast<uint32_t>(ViewRandom().Next()) % count) : 0;
    town = static_cast<uint8_t>(parameter & 0x7F);
    CCreatureVars* set = GetAnimSet();
    const uint8_t p = StartSequence(set, kStand);
    phase = p == 255 ? 0 : p;
    nextStep = 0;
    AllocLinksForSet(set);
    index = ownIndex;
    x = px, y = py;
    direction = dir;
    moving = 0;
    col = row = 0;
    if (g_pLightningView) g_pLightningView->ScreenToTile(px >> 16, py >> 16, col, row);
    targetCol = col, targetRow = row;
    if (CFuerst* army = ShownArmy()) army->SetCellBits(static_cast<int16_t>(col), static_cast<int16_t>(row), kSwordsmanBit);
    EndCreatureMove(set, *this, nullptr);
}

bool CSchwertkaempfer::ChooseStep(CFuerst& army) {
    if (!g_pLightningView) return false;
    uint16_t best = DistanceOf(army, col, row);
    bool found = false;
    for (uint32_t d = 0; d < 256; d += 32) {
        int32_t c = col, r = row;
        if (!g_pLightningView->StepTile(c, r, d)) continue;
        const uint16_t v = DistanceOf(army, c, r);
        if (v >= best) continue;
        // Another swordsman holds the cell.
        if (army.CellAtLeast(static_cast<int16_t>(c), static_cast<int16_t>(r), kSwordsmanBit)) continue;
        best = v;
        targetCol = c, targetRow = r;
        direction = static_cast<uint8_t>(d);
        found = true;
    }
    if (!found) return false;
    army.ClearCellBits(static_cast<int16_t>(col), static_cast<int16_t>(row), kSwordsmanBit);
    army.SetCellBits(static_cast<int16_t>(targetCol), static_cast<int16_t>(targetRow), kSwordsmanBit);
    int32_t tx, ty;
    g_pLightningView->TileToScreen(targetCol, targetRow, tx, ty);
    targetX = tx << 16, targetY = ty << 16;
    const CCreatureVars* set = GetAnimSet();
    const double speed = (set && set->speed ? set->speed : 200) * 5.0; // 16.16 pixels per ms
    const double dx = double(targetX - x), dy = double(targetY - y);
    const double len = std::sqrt(dx * dx + dy * dy);
    vx = len > 0 ? static_cast<int32_t>(dx / len * speed) : 0;
    vy = len > 0 ? static_cast<int32_t>(dy / len * speed) : 0;
    moving = 1;
    return true;
}

bool CSchwertkaempfer::Update() {
    CCreatureVars* set = GetAnimSet();
    CFuerst* army = ShownArmy();
    if (!set || !army || !g_pLightningView) return false;
    if (!moving && army->mapValid && ChooseStep(*army)) StartSequence(set, kWalk);
    int32_t nx = x, ny = y;
    if (moving) {
        const int32_t e = static_cast<int32_t>(g_pLightningView->GetFigureElapsed());
        nx += e * vx;
        ny += e * vy;
        const bool passedX = (vx >= 0) ? nx >= targetX : nx <= targetX;
        const bool passedY = (vy >= 0) ? ny >= targetY : ny <= targetY;
        if (passedX && passedY) {
            nx = targetX, ny = targetY;
            col = targetCol, row = targetRow;
            moving = 0;
            if (!ChooseStep(*army)) StartSequence(set, kStand);
        }
    }
    const uint8_t p = Advance(set, *this, nullptr);
    if ((nx >> 16) != IntX() || (ny >> 16) != IntY() || p != phase) {
        RECT old;
        BeginCreatureMove(set, *this, &old);
        x = nx, y = ny, phase = p;
        EndCreatureMove(set, *this, &old);
    } else {
        x = nx, y = ny;
    }
    return true;
}

void CSchwertkaempfer::RemoveFromScene() {
    if (CFuerst* army = ShownArmy()) {
        army->ClearCellBits(static_cast<int16_t>(col), static_cast<int16_t>(row), kSwordsmanBit);
        if (moving)
            army->ClearCellBits(static_cast<int16_t>(targetCol), static_cast<int16_t>(targetRow), kSwordsmanBit);
    }
    if (g_pLightningView) g_pLightningView->Siege().Forget(this);
    BeginCreatureMove(GetAnimSet(), *this, nullptr);
}

// ---- tent ----

bool CSiegeTent::Load(const char* fileName) {
    return LoadInto(*this, s_sets, variant, fileName);
}

void CSiegeTent::Place(int32_t px, int32_t py, uint8_t, int16_t ownIndex, uint32_t parameter) {
    const uint32_t count = s_sets.Count();
    variant = count ? static_cast<uint8_t>(parameter % count) : 0;
    CCreatureVars* set = GetAnimSet();
    const uint8_t p = StartSequence(set, kStand);
    phase = p == 255 ? 0 : p;
    nextStep = 0;
    AllocLinksForSet(set);
    index = ownIndex;
    x = px, y = py;
    direction = 0;
    EndCreatureMove(set, *this, nullptr);
}

bool CSiegeTent::Update() {
    CCreatureVars* set = GetAnimSet();
    if (!set) return false;
    const uint8_t p = Advance(set, *this, nullptr);
    if (p != phase) {
        RECT old;
        BeginCreatureMove(set, *this, &old);
        phase = p;
        EndCreatureMove(set, *this, &old);
    }
    return true;
}

void CSiegeTent::RemoveFromScene() {
    if (g_pLightningView) g_pLightningView->Siege().Forget(this);
    BeginCreatureMove(GetAnimSet(), *this, nullptr);
}
