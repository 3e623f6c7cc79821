// The engines and gate wings of the shown siege: which track each engine takes, how many the
// army's numbers call for, and what a landing missile claims.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "fleet/PrinceRelations.h"
#include "fleet/Siege.h"
#include "townview/CreatureArray.h"
#include "townview/GateFigure.h"
#include "townview/LightningView.h"
#include "townview/SiegeEngine.h"
#include "townview/SiegeScene.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// The army brings up to six trebuchets; they come one after another down its road.
constexpr size_t kMaxTrebuchets = 6;

bool IsTypeA(uint8_t type) {
    return type == 55 || type == 52;
}

// The gate's entry cell is its first tower: the arch stands a tower's width further along the
// wall, where the wings hang.
void ArchPixel(const CLightningView& view, const BuildingEntry& b, int32_t& px, int32_t& py) {
    int32_t c = b.x + view.GetOriginCol(), r = b.y + view.GetOriginRow();
    const uint32_t along = IsTypeA(b.type) ? 32 : 224;
    for (int i = 0; i < 3; ++i)
        view.StepTile(c, r, along);
    view.TileToScreen(c, r, px, py);
}

} // namespace

void CSiegeEngineScene::Enter(CFuerst* army, uint8_t town) {
    Leave(true);
    if (!army) return;
    m_army = army;
    m_town = town;
    // The ram sets out from the map's edge on the road the army came by, before the army's
    // figures take their cells.
    const uint32_t road = m_view.Siege().PathIndex();
    if (army->IsActive() && army->assaultCol != SIEGE_NO_CELL && army->retreatTimer == 0 &&
        army->ramHealth != 0 && road < m_view.NodeList(1).size())
        m_ram = dynamic_cast<CRammbock*>(m_view.SpawnCreature(0, 0, kRamType, m_town | road << 8, 0));
}

void CSiegeEngineScene::Show() {
    if (!m_army) return;
    if (m_ram) m_ram->catchUp = m_view.Siege().FigureMarchTime();
    SpawnGates();
    SpawnEngines();
}

void CSiegeEngineScene::Leave(bool removeFigures) {
    std::vector<CCreature*> figures = m_trebuchets;
    figures.insert(figures.end(), m_gates.begin(), m_gates.end());
    if (m_ram) figures.push_back(m_ram);
    m_trebuchets.clear();
    m_gates.clear();
    m_ram = nullptr;
    if (removeFigures)
        for (CCreature* f : figures)
            m_view.Creatures().Remove(static_cast<uint16_t>(f->index));
    m_army = nullptr;
    m_town = 255;
    m_gone = 0;
    m_destroyed = 0;
}

void CSiegeEngineScene::Forget(CCreature* figure) {
    // An engine broken in the fight while the army still counts it is not brought again.
    if (auto it = std::find(m_trebuchets.begin(), m_trebuchets.end(), figure); it != m_trebuchets.end()) {
        const auto* e = static_cast<CSiegeEngine*>(figure);
        if (e->destroyed && !e->lostByArmy) ++m_destroyed;
        // The last engine takes the free place; the guns' aim goes with it.
        const size_t place = static_cast<size_t>(it - m_trebuchets.begin()), last = m_trebuchets.size() - 1;
        *it = m_trebuchets.back();
        m_trebuchets.pop_back();
        if (m_army && m_army->nearestEngine == last) m_army->nearestEngine = static_cast<uint8_t>(place);
        CountFigures();
    }
    m_gates.erase(std::remove(m_gates.begin(), m_gates.end(), figure), m_gates.end());
    if (figure == m_ram) m_ram = nullptr;
}

void CSiegeEngineScene::EngineHome(CCreature* engine) {
    if (engine != m_ram) ++m_gone;
}

bool CSiegeViewMap::RamCell(uint16_t& col, uint16_t& row) const {
    int32_t c, r;
    if (!const_cast<CLightningView&>(m_view).Siege().Engines().RamCell(c, r)) return false;
    col = static_cast<uint16_t>(c), row = static_cast<uint16_t>(r);
    return true;
}

bool CSiegeEngineScene::RamCell(int32_t& col, int32_t& row) const {
    if (!m_ram) return false;
    col = m_ram->Col(), row = m_ram->Row();
    return col >= 0;
}

// One wing figure over each of the town's gates, shut at once when the view comes to a siege
// already under way.
void CSiegeEngineScene::SpawnGates() {
    const CTown* t = g_World.GetTown(m_town);
    if (!t || !m_army) return;
    for (uint8_t g = 0; g < 3; ++g) {
        const uint32_t e = m_army->gates[g];
        if (e >= t->buildingCount) continue;
        const BuildingEntry& b = t->buildings[e];
        int32_t px, py;
        ArchPixel(m_view, b, px, py);
        // A wing faces into town when the cell beside the gate lies inside the wall.
        const int32_t col = b.x + (IsTypeA(b.type) ? 1 : -1) + m_view.GetOriginCol(),
                      row = b.y + m_view.GetOriginRow();
        const bool inside = m_view.IsWalkableMark(col, row);
        const uint8_t dir = inside ? (IsTypeA(b.type) ? 224 : 32) : (IsTypeA(b.type) ? 96 : 160);
        // The gates are shut in the army's last stretch of the march; earlier they close. The
        // attacked one shows the army's blows as its strength wanes.
        const uint32_t parameter =
            m_town | (g == m_army->chosenGate ? 0xFF00u : 0u) | (m_army->marchTimer <= 511 ? 0xFF0000u : 0u);
        if (m_army->gateOpen && g == m_army->chosenGate) continue;
        if (CCreature* f = m_view.SpawnCreature(px << 16, py << 16, kGateFigureType, parameter, dir))
            m_gates.push_back(f);
    }
}

void CSiegeEngineScene::SpawnEngines() {
    CFuerst* a = m_army;
    if (!a || !a->IsActive() || a->retreatTimer != 0 || a->attackTimer != 0) return;
    const uint32_t tracks = static_cast<uint32_t>(std::min(m_view.NodeList(1).size(), size_t(255)));
    // While the ram is there the trebuchets follow it down the army's road, the next once the
    // one before has rolled clear of the camp's end of the road.
    const uint32_t units = Units(a->attackers[SIEGE_ENGINES]);
    const uint32_t lost = m_gone + m_destroyed;
    const size_t want = std::min<size_t>(units > lost ? units - lost : 0, kMaxTrebuchets);
    const uint32_t road = m_view.Siege().PathIndex();
    if (m_ram && m_trebuchets.size() < want && road < tracks && StartOfRoadClear())
        if (CCreature* f = m_view.SpawnCreature(0, 0, kTrebuchetType, m_town | road << 8, 0)) {
            static_cast<CSiegeEngine*>(f)->catchUp = m_view.Siege().FigureMarchTime();
            m_trebuchets.push_back(f);
        }
}

bool CSiegeEngineScene::StartOfRoadClear() const {
    int32_t cc, cr;
    if (!m_army || !m_view.Siege().CampCell(cc, cr)) return false;
    if (!m_army->IsActive()) return true;
    // Four lines of four cells, the first two rows below the camp point, each walking north-west
    // and each next one starting a step north-east of the one before.
    int32_t lc = cc, lr = cr + 2;
    for (int line = 0; line < 4; ++line) {
        int32_t c = lc, r = lr;
        for (int k = 0; k < 4; ++k) {
            if (m_army->CellAtLeast(static_cast<int16_t>(c), static_cast<int16_t>(r), 1)) return false;
            m_view.StepTile(c, r, 224);
        }
        m_view.StepTile(lc, lr, 32);
    }
    return true;
}

void CSiegeEngineScene::Step() {
    CFuerst* a = m_army;
    if (!a) return;
    // The army's lost engines break before the player's eyes.
    size_t standing = Standing();
    while (standing > 0 && EngineLostByArmy(standing)) {
        for (CCreature* f : m_trebuchets) {
            auto* e = static_cast<CSiegeEngine*>(f);
            if (e->destroyed) continue;
            e->destroyed = 1;
            e->lostByArmy = 1;
            --standing;
            break;
        }
    }
    SpawnEngines();
    CountFigures();
}

void CSiegeEngineScene::CountFigures() {
    if (!m_army) return;
    m_army->figuresShown[SIEGE_ENGINES] = static_cast<uint16_t>(m_trebuchets.size());
    m_army->figuresDying[SIEGE_ENGINES] = static_cast<uint16_t>(m_trebuchets.size() - Standing());
}

bool CSiegeEngineScene::EngineLostByArmy(size_t standing) const {
    return m_army && standing + m_gone + m_destroyed > Units(m_army->attackers[SIEGE_ENGINES]);
}

size_t CSiegeEngineScene::Standing() const {
    size_t standing = 0;
    for (CCreature* f : m_trebuchets)
        standing += static_cast<CSiegeEngine*>(f)->destroyed ? 0 : 1;
    return standing;
}

bool CSiegeEngineScene::StrikeEngine(CCreature* engine) {
    if (std::find(m_trebuchets.begin(), m_trebuchets.end(), engine) == m_trebuchets.end()) return false;
    auto* e = static_cast<CSiegeEngine*>(engine);
    if (e->destroyed || !EngineLostByArmy(Standing())) return false;
    e->destroyed = 1;
    e->lostByArmy = 1;
    CountFigures();
    return true;
}

bool CSiegeEngineScene::ClaimNearbyFigure(uint8_t town, int32_t x, int32_t y) {
    CSiegeScene& scene = m_view.Siege();
    if (!scene.Army() || town != scene.Town()) return false;
    if (scene.ClaimNearbyFigure(x, y)) return true;
    // An engine the army has lost breaks where a shot lands on it.
    CFuerst* a = m_army;
    if (!a || !a->mapValid || !EngineLostByArmy(Standing())) return false;
    for (CCreature* f : m_trebuchets) {
        auto* e = static_cast<CSiegeEngine*>(f);
        if (e->destroyed || std::abs(e->IntX() - x) + std::abs(e->IntY() - y) * 34 / 22 > 34) continue;
        e->destroyed = 1;
        e->lostByArmy = 1;
        CountFigures();
        return true;
    }
    return false;
}
