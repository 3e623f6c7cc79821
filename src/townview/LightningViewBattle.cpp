// The town view as the stage of a shown sea battle: the open sea, the obstacles, and the
// player's clicks that select his ships, send them and name their targets.
#include <algorithm>
#include <vector>

#include "2DLib/ParchmentBase.h"
#include "commands/Session.h"
#include "fleet/Ship.h"
#include "seabattle/HarbourScene.h"
#include "seabattle/BattleTable.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShipActor.h"
#include "sidemenus/SideMenu_Ship.h"
#include "townview/Creature.h"
#include "townview/CreatureArray.h"
#include "townview/IsoObject.h"
#include "townview/IsoShip.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"

namespace {
// The place code of the open sea: a battle place that names no town map.
constexpr int32_t kOpenSeaPlace = 254;
constexpr uint32_t kWaterType = 14, kRockType = 16;

CSeaBattle* ShownBattle() {
    return g_BattleTable.GetBattle(g_BattleTable.shownBattle);
}

void SelectShips(const std::vector<uint16_t>& ships) {
    if (!g_pSideMenuShip) return;
    if (ships.empty()) {
        g_pSideMenuShip->SetSelection(ShipSelection{});
        return;
    }
    const uint8_t flags = ships.size() == 1 ? g_pSideMenuShip->GetSelectionKindFor(ships[0]) : 0;
    g_pSideMenuShip->SetSelection(ShipSelection{static_cast<uint16_t>(ships.size()), ships.data(), flags});
}
} // namespace

bool CLightningView::IsSeaBattleShown() const {
    return m_location >= 128 && m_location != kViewNoTown && ShownBattle() != nullptr;
}

uint16_t NextShipInCycle(const std::vector<uint16_t>& ships, uint16_t current, bool backwards) {
    if (ships.empty()) return 0xFFFF;
    const auto at = std::find(ships.begin(), ships.end(), current);
    if (at == ships.end()) return backwards ? ships.back() : ships.front();
    if (backwards) return at == ships.begin() ? ships.back() : *(at - 1);
    return at + 1 == ships.end() ? ships.front() : *(at + 1);
}

void CLightningView::CycleShipSelection(bool backwards) {
    if (CParchmentBase::IsAnyOpen() || !g_pSideMenuShip) return;
    const CShipScene* scene = IsSeaBattleShown() ? static_cast<const CShipScene*>(ShownBattle()) : &g_HarbourScene;
    if (!scene) return;
    std::vector<uint16_t> ships;
    std::vector<const CShipActor*> figures;
    for (const auto& a : scene->actors) {
        const CShip* s = a && !a->IsOut() ? a->Ship() : nullptr;
        if (!s || s->owner != g_Session.localMerchantIndex || !(s->state < 4 || s->state == SHIP_ATTACKING))
            continue;
        ships.push_back(static_cast<uint16_t>(a->motion.shipIndex));
        figures.push_back(a.get());
    }
    const uint16_t* shown = nullptr;
    const uint16_t count = g_pSideMenuShip->GetSelection(&shown, nullptr, false);
    const uint16_t next = NextShipInCycle(ships, count && shown ? shown[0] : 0xFFFF, backwards);
    if (next == 0xFFFF) return;
    SelectShips({next});
    const CShipActor* a = figures[static_cast<size_t>(std::find(ships.begin(), ships.end(), next) - ships.begin())];
    int32_t c = 0, r = 0;
    if (ScreenToTile(a->motion.IntX(), a->motion.IntY() * 22 / 34, c, r)) {
        CenterOnTile(c, r);
        Redraw(true);
    }
}

void CLightningView::EnterOpenSeaBattle(int32_t width, int32_t height) {
    Redraw(true);
    LeaveLocation();
    ClearScene();
    m_location = kOpenSeaPlace;
    const int32_t cols = std::max(width / std::max(m_tileW, 1), VisibleCols() + 1);
    const int32_t rows = std::max(height * 2 / std::max(m_tileH + 1, 1), VisibleRows() + 2);
    MakeEmptyMap(cols, rows);
    const std::vector<uint16_t>& water = m_typeLists[kWaterType];
    if (!water.empty()) {
        CViewRandom& rnd = ViewRandom();
        for (IsoCell& c : m_layers[0])
            c = IsoCell{water[static_cast<size_t>(rnd.Next()) % water.size()], 0, 0};
    }
    m_startCol = cols / 2;
    m_startRow = rows / 2;
    m_originCol = m_originRow = 0;
    m_scrollCol = -1;
    // The player's side lies on the first half of the sea: start where his ships are.
    int32_t startX = m_startCol * m_tileW, startY = m_startRow * (m_tileH + 1) / 2;
    if (const CSeaBattle* b = ShownBattle()) {
        for (uint16_t n = 0; n < b->actorCount; ++n) {
            const CShipActor* a = b->GetActor(n);
            if (!a || !b->IsLocalActor(*a)) continue;
            startX = a->motion.IntX();
            startY = a->motion.IntY() * 22 / 34;
            break;
        }
    }
    int32_t c, r;
    ScreenToTile(startX, startY, c, r);
    ScrollTo(c - VisibleCols() / 2, r - VisibleRows() / 2);
    UpdateSceneOrigin();
    m_prevCol = m_scrollCol;
    m_prevRow = m_scrollRow;
    m_layoutChanged = true;
    if (g_pTownMap) g_pTownMap->Rebuild();
    UpdateAtmosphere(true);
    Redraw(true);
}

void CLightningView::PlaceBattleObject(uint16_t column, uint16_t row, uint16_t a, uint16_t b, bool slowing) {
    const std::vector<uint16_t>& rock = m_typeLists[kRockType];
    const std::vector<uint16_t>& sand = m_typeLists[23];
    const std::vector<uint16_t>& list = slowing && !sand.empty() ? sand : rock;
    if (list.empty()) return;
    // The cells of an a x b parallelogram whose lowest cell is (column, row): a steps go up to
    // the left, b steps up to the right.
    for (uint16_t i = 0; i < a; ++i) {
        int32_t c0 = column, r0 = row;
        for (uint16_t k = 0; k < i; ++k)
            StepTile(c0, r0, 224);
        for (uint16_t j = 0; j < b; ++j) {
            int32_t c = c0, r = r0;
            for (uint16_t k = 0; k < j; ++k)
                StepTile(c, r, 32);
            if (c < 0 || r < 0 || c >= m_cols || r >= m_rows) continue;
            m_layers[0][static_cast<size_t>(r) * m_cols + c] = IsoCell{list[(i + j) % list.size()], 0, 0};
        }
    }
    Redraw(true);
}

void CLightningView::OnBattleClick(int32_t sx, int32_t sy, POINT p, int32_t code, bool dragged) {
    CSeaBattle* b = ShownBattle();
    if (!b) return;
    if (dragged) {
        // The own ships inside the rectangle become the selection.
        const int32_t x0 = std::min(m_drag.left, m_drag.right), x1 = std::max(m_drag.left, m_drag.right);
        const int32_t y0 = std::min(m_drag.top, m_drag.bottom), y1 = std::max(m_drag.top, m_drag.bottom);
        std::vector<uint16_t> ships;
        for (uint16_t n = 0; n < b->actorCount; ++n) {
            const CShipActor* a = b->GetActor(n);
            if (!a || !b->IsLocalActor(*a) || a->IsOut()) continue;
            const int32_t x = a->motion.IntX(), y = a->motion.IntY() * 22 / 34;
            if (x >= x0 && x <= x1 && y >= y0 && y <= y1) ships.push_back(static_cast<uint16_t>(a->motion.shipIndex));
        }
        SelectShips(ships);
        return;
    }
    if (code == -3) {
        SelectShips({});
        return;
    }
    if (CCreature* f = PickCreature(p.x, p.y)) {
        if (f->GetType() == 13) {
            const uint32_t handle = static_cast<uint32_t>(f->index) | 13u << 24;
            if (const CShipActor* a = b->FindActorOfCreature(handle)) {
                if (b->IsLocalActor(*a)) {
                    std::vector<uint16_t> ships{static_cast<uint16_t>(a->motion.shipIndex)};
                    SelectShips(ships);
                } else {
                    b->AttackShipOfCreature(handle);
                }
                return;
            }
        }
    }
    // Open water: the selected ships sail there.
    b->SendShipsTo(sx, sy * 34 / 22, true);
}
