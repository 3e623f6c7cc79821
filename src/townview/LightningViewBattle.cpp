// The town view as the stage of a shown sea battle: the open sea, the obstacles, and the
// player's clicks that select his ships, send them and name their targets.
#include <algorithm>
#include <vector>

#include "2DLib/ParchmentBase.h"
#include "commands/Session.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/MusicChoice.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "seabattle/HarbourScene.h"
#include "seabattle/BattleTable.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShipActor.h"
#include "seabattle/TownBattle.h"
#include "sidemenus/SideMenu_Ship.h"
#include "townview/Creature.h"
#include "townview/CreatureAnimation.h"
#include "townview/CreatureArray.h"
#include "townview/Kutsche.h"
#include "townview/IsoBuildings.h"
#include "townview/IsoObject.h"
#include "townview/HarbourView.h"
#include "townview/IsoShip.h"
#include "townview/LightningView.h"
#include "townview/SingleAnim.h"
#include "townview/TownMap.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
// The place code of the open sea: a battle place that names no town map.
constexpr int32_t kOpenSeaPlace = 254;
constexpr uint32_t kWaterType = 14, kRockType = 16, kBattleRockType = 18, kBattleShoalType = 19;

CSeaBattle* ShownBattle() {
    return g_BattleTable.GetBattle(g_BattleTable.shownBattle);
}

} // namespace

bool CLightningView::IsOpenSeaShown() const {
    return m_location == kOpenSeaPlace;
}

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
    const CShipScene* scene =
        IsSeaBattleShown() ? static_cast<const CShipScene*>(ShownBattle()) : &g_HarbourScene;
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
    const CShipActor* a =
        figures[static_cast<size_t>(std::find(ships.begin(), ships.end(), next) - ships.begin())];
    int32_t c = 0, r = 0;
    if (ScreenToTile(a->motion.IntX(), a->motion.IntY() * 22 / 34, c, r)) {
        CenterOnTile(c, r);
        Redraw(true);
    }
}

void CLightningView::EnterOpenSeaBattle(int32_t width, int32_t height) {
    Redraw(true);
    CSingleAnim::PrefetchBattleEffects();
    LeaveLocation();
    ClearScene();
    m_location = kOpenSeaPlace;
    if (g_pGameScreen) g_pGameScreen->SwitchMusic(kMusicSituationBattle, true, false);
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
    m_layoutChanged = true;
    LoadBackgroundTexture();
    if (g_pTownMap) g_pTownMap->Rebuild();
    UpdateAtmosphere(true);
    OfferBattleShips();
    Redraw(true);
}

namespace {

// The figures of the streets: citizens and their trades (0-7), the town's soldiers (8-11),
// animals and rats ashore (16, 17, 26), a siege's army (21, 22, 32, 35, 36), the fisherman, the
// gate and the coach. Ships, shots, splinters, birds, fish and the weather stay.
constexpr uint64_t kTownOnlyKinds = 0xFFFull | 1ull << 16 | 1ull << 17 | 1ull << 26 | 1ull << 21 |
                                    1ull << 22 | 1ull << 32 | 1ull << 35 | 1ull << 36 | 1ull << 24 |
                                    1ull << 25 | 1ull << CKutsche::kType;

bool IsTownOnlyCreatureKind(int32_t kind) {
    return kind >= 0 && kind < 64 && (kTownOnlyKinds >> kind & 1) != 0;
}

} // namespace

void CLightningView::OfferBattleShips() {
    if (const CSeaBattle* b = ShownBattle(); b && g_pSideMenuShip) {
        std::vector<uint16_t> ships;
        for (uint16_t n = 0; n < b->actorCount; ++n) {
            const CShipActor* a = b->GetActor(n);
            if (a && b->IsLocalActor(*a) && !a->IsOut())
                ships.push_back(static_cast<uint16_t>(a->motion.shipIndex));
        }
        // A lone ship is the player's to steer from the start; several are listed together
        // for him to choose from.
        if (ships.size() == 1)
            g_pSideMenuShip->SetSelection(ShipSelection{1, ships.data(), kSelectBattleSingle});
        else if (!ships.empty())
            g_pSideMenuShip->SetSelection(
                ShipSelection{static_cast<uint16_t>(ships.size()), ships.data(), kSelectGroup});
    }
    ResetAtmosphere();
    m_prevCol = m_scrollCol;
    m_prevRow = m_scrollRow;
    // No one walks the streets during a battle: their pictures need not stay decoded.
    ReleaseAnimSurfacesByKind(IsTownOnlyCreatureKind);
}

void CLightningView::EnterTownSeaBattle(uint8_t location) {
    Redraw(true);
    CSingleAnim::PrefetchBattleEffects();
    ConnectHarbourView();
    g_HarbourScene.SetTown(HARBOUR_NO_TOWN, 0);
    LeaveLocation();
    ClearScene();
    m_location = static_cast<int32_t>(location | 0x80);
    LoadTownMap();
    const uint16_t local = g_Session.localMerchantIndex;
    if (location < g_World.townCount) {
        const CTown& t = g_World.towns[location];
        m_style = static_cast<uint8_t>(t.region % 5);
        // The town places its buildings into the view that shows it: for that moment the view
        // names the town itself, then its water again.
        m_location = location;
        t.PlaceSceneObjects(local);
        m_location = static_cast<int32_t>(location | 0x80);
    } else {
        // A nest shows its huts, treasure house and towers on its own plan.
        const uint8_t ns = static_cast<uint8_t>(254 - location);
        if (const CPirateNest* nest =
                ns < PIRATE_NEST_SLOTS ? g_FleetManager.townAttacks[ns].get() : nullptr) {
            uint8_t region = 0;
            nest->PlaceInView(region);
            m_style = static_cast<uint8_t>(region % 5);
        }
    }
    LoadBackgroundTexture();
    if (g_pTownMap) {
        g_pTownMap->Rebuild();
        g_pTownMap->SetVisible(IsVisible());
    }
    // The view opens over the local player's ships.
    if (const CSeaBattle* b = ShownBattle()) {
        for (uint16_t n = 0; n < b->actorCount; ++n) {
            const CShipActor* a = b->GetActor(n);
            if (!a || !b->IsLocalActor(*a)) continue;
            int32_t c, r;
            ScreenToTile(a->motion.IntX(), a->motion.IntY() * 22 / 34, c, r);
            ScrollTo(c - VisibleCols() / 2, r - VisibleRows() / 2);
            break;
        }
    }
    UpdateSceneOrigin();
    m_layoutChanged = true;
    // A battle location has no harbour traffic.
    g_HarbourScene.SetTown(static_cast<uint16_t>(m_location & 0xFF), 0);
    UpdateAtmosphere(true);
    OfferBattleShips();
    Redraw(true);
}

void CLightningView::PlaceBattleObject(uint16_t column, uint16_t row, uint16_t a, uint16_t b, bool slowing) {
    // Rocks and sandbanks cell by cell; without them, land and shore stand in.
    const std::vector<uint16_t>& rock =
        !m_typeLists[kBattleRockType].empty() ? m_typeLists[kBattleRockType] : m_typeLists[kRockType];
    const std::vector<uint16_t>& sand =
        !m_typeLists[kBattleShoalType].empty() ? m_typeLists[kBattleShoalType] : m_typeLists[23];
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
            const size_t pick = (static_cast<size_t>(c) * 7 + static_cast<size_t>(r) * 3) % list.size();
            m_layers[0][static_cast<size_t>(r) * m_cols + c] = IsoCell{list[pick], 0, 0};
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
            if (x >= x0 && x <= x1 && y >= y0 && y <= y1)
                ships.push_back(static_cast<uint16_t>(a->motion.shipIndex));
        }
        SelectShips(ships);
        return;
    }
    // A ship of the battle: chosen with the left button, attacked with the right.
    if (CCreature* f = PickCreature(p.x, p.y))
        if (f->GetType() == 13 && b->FindActorOfCreature(static_cast<uint32_t>(f->index) | 13u << 24) &&
            OnShipFigureClick(f, code))
            return;
    int32_t c = 0, r = 0;
    const int32_t layer = m_cols > 0 ? PickBuilding(p.x, p.y, c, r) : -1;
    // A tower of a battle at a town or nest becomes the selected ships' target.
    if (b->IsTownBattle() && code == -3 && layer >= 0) {
        const IsoCell* cell = Cell(layer, c, r);
        if (cell && GetObject(cell->let)) {
            int32_t ac = c, ar = r;
            GetBuildingAnchor(ac, ar, layer);
            auto* town = static_cast<CShownSeaBattle*>(b);
            // The battle counts a nest's cells from the map's corner, a town's from its origin.
            const int32_t pc = town->IsNest() ? ac - m_originCol : ac - town->originCol;
            const int32_t pr = town->IsNest() ? ar - m_originRow : ar - town->originRow;
            for (uint8_t t = 0; t < TOWN_TOWERS; ++t) {
                if (town->towerHitPoints[t] == 0 || town->towerCol[t] != pc || town->towerRow[t] != pr)
                    continue;
                town->ClickTowerCell(town->IsNest() ? pc : ac, town->IsNest() ? pr : ar);
                if (auto* gun = dynamic_cast<CDefenceGun*>(GetObject(cell->let)))
                    gun->ShowTargetMarker(sx, sy);
                return;
            }
        }
    }
    // Elsewhere a left click lets the selection go.
    OnBuildingClick(c, r, layer, code);
}

void CLightningView::SteerBattleShips(POINT p, bool held) {
    CSeaBattle* b = ShownBattle();
    if (!b) return;
    // Battle units: the view's rows are 22 pixels for 34 of the battle's.
    const int32_t x = m_sceneX + std::min(p.x - GetX(), GetWidth() - 1);
    const int32_t y = (m_sceneY + std::max(p.y, GetY()) - GetY()) * m_tileW / std::max(m_tileH + 1, 1);
    b->SendShipsTo(x, y, held);
}
