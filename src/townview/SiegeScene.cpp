#include "townview/SiegeScene.h"

#include <algorithm>

#include "fleet/PrinceRelations.h"
#include "townview/Creature.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "world/Town.h"
#include "world/World.h"

// ---- the view's map ----

uint16_t CSiegeViewMap::MapWidth() const {
    return static_cast<uint16_t>(std::clamp(m_view.GetCols(), 0, 0xFFFE));
}
uint16_t CSiegeViewMap::MapHeight() const {
    return static_cast<uint16_t>(std::clamp(m_view.GetRows(), 0, 0xFFFE));
}
uint16_t CSiegeViewMap::OriginCol() const {
    return static_cast<uint16_t>(std::max(m_view.GetOriginCol(), 0));
}
uint16_t CSiegeViewMap::OriginRow() const {
    return static_cast<uint16_t>(std::max(m_view.GetOriginRow(), 0));
}
uint8_t CSiegeViewMap::GroundKind(uint16_t col, uint16_t row) const {
    return m_view.GroundKind(col, row);
}
uint8_t CSiegeViewMap::ObjectKind(uint16_t col, uint16_t row) const {
    return m_view.UpperKind(col, row);
}

// ---- the scene ----

namespace {

int32_t IsoSquared(int32_t c1, int32_t r1, int32_t c2, int32_t r2) {
    const int32_t dr = r1 - r2, dc = 2 * (c1 - c2);
    return dr * dr + dc * dc;
}

} // namespace

void CSiegeScene::Enter(uint8_t town) {
    Leave(true);
    if (!g_World.princeRelations || town >= g_World.townCount || m_view.GetCols() <= 0) return;
    CFuerst* army = g_World.princeRelations[town].GetSiege();
    if (!army || !army->IsActive()) return;
    m_army = army;
    m_town = town;
    army->AttachMap(&m_map);
    FindCampPoint();
    BuildMap();
    ShowCamp(true);
    SpawnSoldiers();
    m_engines.Enter(m_army, m_town);
}

void CSiegeScene::Leave(bool removeFigures) {
    if (!m_army) return;
    m_engines.Leave(removeFigures);
    // The figures let go of their cells while the army still holds its grid.
    std::vector<CCreature*> figures = m_soldiers;
    figures.insert(figures.end(), m_tents.begin(), m_tents.end());
    for (CCreature* f : figures)
        if (removeFigures) m_view.Creatures().Remove(static_cast<uint16_t>(f->index));
    m_soldiers.clear();
    m_tents.clear();
    m_army->DetachMap();
    m_army = nullptr;
    m_town = 255;
    m_campCol = m_campRow = -1;
}

bool CSiegeScene::CampCell(int32_t& col, int32_t& row) const {
    if (m_campCol < 0) return false;
    col = m_campCol, row = m_campRow;
    return true;
}

void CSiegeScene::Forget(CCreature* figure) {
    m_soldiers.erase(std::remove(m_soldiers.begin(), m_soldiers.end(), figure), m_soldiers.end());
    m_tents.erase(std::remove(m_tents.begin(), m_tents.end(), figure), m_tents.end());
}

// The army camps where the road nearest its assault point leaves the map; a town without
// one camps on the first road.
void CSiegeScene::FindCampPoint() {
    m_campCol = m_campRow = -1;
    const auto& roads = m_view.NodeList(1);
    const int32_t ox = m_view.GetOriginCol(), oy = m_view.GetOriginRow();
    const bool assault = m_army->assaultCol != SIEGE_NO_CELL;
    const int32_t ac = m_army->assaultCol + ox, ar = m_army->assaultRow + oy;
    int32_t best = INT32_MAX;
    for (const auto& path : roads) {
        if (path.empty()) continue;
        int32_t nearest = 0;
        if (assault) {
            nearest = INT32_MAX;
            for (const auto& p : path)
                nearest = std::min(nearest, IsoSquared(p[0], p[1], ac, ar));
        }
        if (nearest < best) {
            best = nearest;
            m_campCol = path.front()[0];
            m_campRow = path.front()[1];
        }
        if (!assault) break;
    }
    if (m_campCol < 0) {
        // No roads in the map: the army comes from the map's lower edge.
        m_campCol = m_view.GetCols() / 2;
        m_campRow = std::max(m_view.GetRows() - 3, 0);
    }
    // The simulation floods from the camp while it retreats.
    if (m_army->campCol == SIEGE_NO_CELL && m_campCol >= ox && m_campRow >= oy) {
        m_army->campCol = static_cast<uint16_t>(m_campCol - ox);
        m_army->campRow = static_cast<uint16_t>(m_campRow - oy);
    }
}

// The goal by phase: the camp while the army marches up or retreats, the gate while it lies
// before a closed gate, the assault point once the gate is open.
void CSiegeScene::BuildMap() {
    CFuerst& a = *m_army;
    const int32_t ox = m_view.GetOriginCol(), oy = m_view.GetOriginRow();
    auto view = [&](uint16_t c, uint16_t r, int32_t& vc, int32_t& vr) {
        if (c == SIEGE_NO_CELL) return false;
        vc = c + ox, vr = r + oy;
        return vc < m_view.GetCols() && vr < m_view.GetRows();
    };
    int32_t c = m_campCol, r = m_campRow;
    const bool towardsCamp =
        (a.marchTimer != 0 && a.marchMark < a.marchTimer) || a.retreatTimer != 0 || a.assaultCol == SIEGE_NO_CELL;
    if (!towardsCamp) {
        if (a.gateOpen) {
            view(a.assaultCol, a.assaultRow, c, r);
        } else if (view(a.gateCellACol, a.gateCellARow, c, r)) {
        } else {
            view(a.assaultCol, a.assaultRow, c, r);
        }
    }
    a.BuildDistanceMap(static_cast<uint16_t>(c), static_cast<uint16_t>(r), !towardsCamp);
    if (!towardsCamp && !a.gateOpen) {
        int32_t bc, br;
        if (view(a.gateCellBCol, a.gateCellBRow, bc, br))
            a.AddDistanceSource(static_cast<uint16_t>(bc), static_cast<uint16_t>(br), false);
        if (view(a.besideGateCol, a.besideGateRow, bc, br))
            a.AddDistanceSource(static_cast<uint16_t>(bc), static_cast<uint16_t>(br), false);
    }
}

void CSiegeScene::ShowCamp(bool pitched) {
    if (!m_army || m_campCol < 0) return;
    if (!pitched) {
        StrikeCamp();
        return;
    }
    // The tents stand in a row beside the road where the army came in, each on a cell the
    // soldiers leave alone.
    const uint32_t want = std::clamp<uint32_t>(m_army->campCount, 1, 6);
    int32_t c = m_campCol, r = m_campRow;
    for (int32_t k = 0; m_tents.size() < want && k < 40; ++k) {
        int32_t tc = c + (k % 2 ? -(k / 2 + 1) : (k / 2 + 1)) * 2, tr = r - 2;
        if (tc < 0 || tr < 0 || tc >= m_view.GetCols() || tr >= m_view.GetRows()) continue;
        if (m_view.UpperKind(tc, tr) != 0) continue;
        bool near = false;
        for (CCreature* t : m_tents) {
            int32_t oc, orow;
            m_view.ScreenToTile(t->IntX(), t->IntY(), oc, orow);
            near = near || (oc == tc && orow == tr);
        }
        if (near) continue;
        int32_t x, y;
        m_view.TileToScreen(tc, tr, x, y);
        if (CCreature* tent = m_view.SpawnCreature(x << 16, y << 16, kSiegeTentType,
                                                   static_cast<uint32_t>(m_tents.size()), 0)) {
            m_tents.push_back(tent);
            m_army->BlockCell(static_cast<uint16_t>(tc), static_cast<uint16_t>(tr));
        }
    }
}

void CSiegeScene::StrikeCamp() {
    std::vector<CCreature*> tents = m_tents;
    for (CCreature* t : tents)
        m_view.Creatures().Remove(static_cast<uint16_t>(t->index));
    m_tents.clear();
}

void CSiegeScene::SpawnSoldiers() {
    if (!m_army || m_campCol < 0) return;
    const uint32_t units = Units(m_army->attackers[SIEGE_SWORDSMEN]);
    const size_t want = std::min<uint32_t>(units, kSiegeMaxShown);
    // A spiral of cells round the camp's road end, the army spread over the free ones.
    int32_t c = m_campCol, r = m_campRow;
    int32_t size = 0, steps = 0;
    uint32_t dir = 0;
    for (int32_t guard = 0; m_soldiers.size() < want && guard < 4000; ++guard) {
        if (c >= 0 && r >= 0 && c < m_view.GetCols() && r < m_view.GetRows()) {
            const uint16_t v = m_army->GetDistance(static_cast<uint16_t>(c), static_cast<uint16_t>(r));
            if (v != 0 && v < 0x7FFF && !m_army->CellAtLeast(static_cast<int16_t>(c), static_cast<int16_t>(r), 2)) {
                int32_t x, y;
                m_view.TileToScreen(c, r, x, y);
                if (CCreature* s = m_view.SpawnCreature(x << 16, y << 16, kSiegeSwordsmanType,
                                                        0x20000u | m_town, 0))
                    m_soldiers.push_back(s);
            }
        }
        if (steps < size) {
            m_view.StepTile(c, r, dir);
            ++steps;
        } else if (dir < 192 && size != 0) {
            dir += 64;
            m_view.StepTile(c, r, dir);
            steps = 1;
        } else {
            dir = 192;
        }
        if (dir == 192 && steps == size) {
            m_view.StepTile(c, r, 160);
            dir = 0;
            ++size;
            steps = 0;
        }
    }
    m_army->figuresShown[SIEGE_SWORDSMEN] = static_cast<uint16_t>(m_soldiers.size());
}

void CSiegeScene::Step() {
    if (!m_army) return;
    if (!m_army->IsActive()) {
        // The army is gone: its figures leave with it.
        Leave(true);
        return;
    }
    // Fallen units take their figures with them.
    const size_t units = std::min<uint32_t>(Units(m_army->attackers[SIEGE_SWORDSMEN]), kSiegeMaxShown);
    while (m_soldiers.size() > units) {
        CCreature* s = m_soldiers.back();
        m_view.Creatures().Remove(static_cast<uint16_t>(s->index));
        Forget(s);
    }
    m_army->figuresShown[SIEGE_SWORDSMEN] = static_cast<uint16_t>(m_soldiers.size());
    m_engines.Step();
}
