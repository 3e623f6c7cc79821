// The townsfolk of the shown town: how many walk its streets, arrive and leave on its roads,
// play as children, run as rats in the plague, and where the juggler, the criers and the
// officials stand. The view decides numbers and places from the world's figures; the figures
// themselves are made by SpawnCreature, and a figure that could not be made is simply not
// counted, so the next step asks again.
#include <algorithm>

#include "2DLib/FrameClock.h"
#include "fleet/PrinceRelations.h"
#include "townview/IsoBuildings.h"
#include "townview/LightningView.h"
#include "townview/PathCreature.h"
#include "townview/TownPopulation.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// Children per 10000 citizens of each class (rich, wealthy, poor, beggars): the town record
// keeps no factors of its own.
constexpr int32_t kChildrenRates[4] = {300, 500, 800, 400};

int32_t RandomBelow(int32_t n) {
    return n > 0 ? ViewRandom().Next() % n : 0;
}

int RandomDiagonal() {
    static const int kDiagonals[4] = {32, 96, 160, 224};
    return kDiagonals[RandomBelow(4)];
}

using WalkerList = CLightningView::PathWalkerList;

void AddInTown(WalkerList& l, CCreature* f) {
    l.walkers.insert(l.walkers.begin() + l.start, f);
    ++l.start;
}

void AddArriving(WalkerList& l, CCreature* f) {
    l.walkers.insert(l.walkers.begin() + l.start + l.onPath, f);
    ++l.onPath;
}

void AddLeaving(WalkerList& l, CCreature* f) {
    l.walkers.push_back(f);
    ++l.queued;
}

} // namespace

size_t CLightningView::CountWalkers(int32_t kind, int32_t range) const {
    if (kind < 0 || kind >= kCitizenKinds || range < 0 || range > 2) return 0;
    const PathWalkerList& l = m_pathWalkers[static_cast<size_t>(kind)];
    return range == 0 ? l.start : range == 1 ? l.onPath : l.queued;
}

bool CLightningView::TownUnderSiege() const {
    const uint8_t town = GetTownIndex();
    return IsTownShown() && g_World.princeRelations && town < g_World.townCount &&
           g_World.princeRelations[town].IsUnderSiege();
}

void CLightningView::StartQueuedPathWalkers() {
    // The queued walkers join the ones on the roads, and every walker on a road turns round
    // and hurries back the way it came.
    for (PathWalkerList& l : m_pathWalkers) {
        l.onPath = static_cast<uint16_t>(l.onPath + l.queued);
        l.queued = 0;
        const auto from = l.walkers.begin() + l.start;
        const std::vector<CCreature*> onPath(from, from + l.onPath);
        for (CCreature* f : onPath)
            if (auto* w = dynamic_cast<CPathCreature*>(f)) w->AdvanceOnPath(w->GetAnimSet());
    }
}

void CLightningView::RemoveQueuedPathWalkers() {
    for (PathWalkerList& l : m_pathWalkers) {
        const auto from = l.walkers.begin() + l.start + l.onPath;
        const std::vector<CCreature*> leaving(from, from + l.queued);
        // Each removal takes its figure out of the walker lists.
        for (CCreature* f : leaving)
            m_figures.Remove(static_cast<uint16_t>(f->index));
    }
}

void CLightningView::DropPopulation() {
    for (WalkerKind& k : m_walkers)
        k = WalkerKind{};
    for (PathWalkerList& l : m_pathWalkers)
        l = PathWalkerList{};
    m_children.clear();
    m_rats = 0;
    m_nextPopulationStep = m_nextOfficial = 0;
}

void CLightningView::CellFigurePos(int32_t column, int32_t row, int32_t& x, int32_t& y) const {
    TileToScreen(column, row, x, y);
    x <<= 16;
    y <<= 16;
}

bool CLightningView::CanEnterTile(int32_t c, int32_t r, uint8_t walker) const {
    const IsoCell* ground = Cell(0, c, r);
    const IsoCell* building = Cell(1, c, r);
    if (!ground || !building) return false;
    if (building->let != 0) return false;
    const CIsoObject* o = GetObject(ground->let);
    const uint8_t type = o ? o->GetTypeCode() : 0;
    // Figures stand only on the ground they walk on (streets, shores, wall bases); meadow
    // (type 40) is for carts and animals only.
    if (type == 16 || type == 23 || type == 24) return true;
    return walker != 255 && type == 40;
}

bool CLightningView::FindSpawnPoint(int32_t& column, int32_t& row, int32_t list, bool away, bool walker) {
    if (list < 0 || list > 4 || m_cols <= 0 || !IsTownShown()) return false;
    const CTown& town = g_World.towns[m_location & 0x7F];
    auto fits = [&](int32_t c, int32_t r) {
        const int32_t px = c - m_originCol, py = r - m_originRow;
        // Outside the plot grid counts as outside the wall.
        const bool inside = town.plotMap.IsInGrid(px, py) &&
                            (town.plotMap.cells[static_cast<size_t>(town.plotMap.CellIndex(px, py))] & 0x80);
        if (inside != (list == 1)) return false;
        if (!CanEnterTile(c, r, walker ? 255 : 0)) return false;
        // The last column's odd rows have their middle on the scene's right edge: a figure
        // there would stand off the map.
        int32_t x, y;
        TileToScreen(c, r, x, y);
        if (x >= SceneWidth()) return false;
        if (away) {
            const bool outX = x < m_sceneX - 50 || x > m_sceneX + GetWidth() + 50;
            const bool outY = y < m_sceneY - 50 || y > m_sceneY + GetHeight() + 50;
            if (!outX && !outY) return false;
        }
        return true;
    };
    for (int32_t k = 0; k < 200; ++k) {
        const int32_t c = RandomBelow(m_cols), r = RandomBelow(m_rows);
        if (fits(c, r)) {
            column = c;
            row = r;
            return true;
        }
    }
    const auto& points = m_spawns[static_cast<size_t>(list)];
    if (points.empty()) return false;
    const size_t start = static_cast<size_t>(RandomBelow(static_cast<int32_t>(points.size())));
    for (size_t k = 0; k < points.size(); ++k) {
        const auto& p = points[(start + k) % points.size()];
        if (fits(p[0], p[1])) {
            column = p[0];
            row = p[1];
            return true;
        }
    }
    return false;
}

void CLightningView::PopulateTown() {
    DropPopulation();
    if (!IsTownShown()) return;
    if (!TownPopulation::HasWalkingData(m_nodes[1].size(), m_nodes[2].size(), m_spawns[1].size())) return;
    const CTown& town = g_World.towns[m_location & 0x7F];
    auto place = [&](int type, uint32_t parameter, int direction, bool away) -> CCreature* {
        int32_t c, r;
        if (!FindSpawnPoint(c, r, 1, away, true)) return nullptr;
        int32_t x, y;
        CellFigurePos(c, r, x, y);
        return SpawnCreature(x, y, type, parameter, direction);
    };
    for (int32_t k = 0; k < kCitizenKinds; ++k) {
        const int32_t n = TownPopulation::WalkersAtEntry(town.classes[TownPopulation::ClassOfKind(k)]);
        for (int32_t i = 0; i < n; ++i)
            if (CCreature* f = place(kCitizenCreature[k], 0, RandomDiagonal(), false))
                AddInTown(m_pathWalkers[static_cast<size_t>(k)], f);
    }
    const int32_t children = TownPopulation::ChildrenTarget(town.classes, kChildrenRates, town.flags, false);
    for (int32_t i = 0; i < children; ++i)
        if (CCreature* f = place(3, 0, RandomDiagonal(), false)) m_children.push_back(f);
    const int32_t rats = TownPopulation::RatTarget(town.population, town.flags);
    for (int32_t i = 0; i < rats; ++i)
        place(26, 0, RandomDiagonal(), false);
    // The roads are filled as if the town had been shown for a while: the population steps
    // of that while are run now, and each traveller is put as far along as it would have walked.
    const uint32_t now = g_FrameClock.frameTotal;
    const uint32_t steps = RoadFillSteps();
    const uint32_t from = now - steps * kPopulationStepMs;
    for (int32_t k = 0; k < kCitizenKinds; ++k) {
        const int32_t cls = TownPopulation::ClassOfKind(k);
        WalkerKind& w = m_walkers[static_cast<size_t>(k)];
        w.nextArrival = from + TownPopulation::ArrivalInterval(town.classesYesterday[cls], town.classes[cls]);
        w.nextDeparture =
            from + TownPopulation::DepartureInterval(town.classesYesterday[cls], town.classes[cls]);
        w.nextOther =
            from + TownPopulation::OtherWayFirstInterval(town.classesYesterday[cls], town.classes[cls]);
    }
    std::vector<CCreature*> onRoad;
    for (uint32_t s = 1; s <= steps; ++s) {
        const size_t before = onRoad.size();
        StepTravellers(from + s * kPopulationStepMs, &onRoad);
        for (size_t i = before; i < onRoad.size(); ++i)
            if (auto* w = dynamic_cast<CPathCreature*>(onRoad[i]))
                if (steps > s) w->SkipAlongPath(w->GetAnimSet(), steps - s);
    }
    m_nextPopulationStep = now + kPopulationStepMs;
}

uint32_t CLightningView::RoadFillSteps() const {
    uint32_t steps = 0;
    for (size_t road = 0; road < 3 && road < m_forwardPaths.size(); ++road) {
        const NodePath& path = m_forwardPaths[road];
        uint32_t n = 0;
        while (n + 1 < path.size() && n < 254) {
            int32_t c, r;
            ScreenToTile(path[n][0], path[n][1], c, r);
            if (UpperKind(c, r) == 47) break;
            ++n;
        }
        steps = std::max(steps, n);
    }
    return steps;
}

void CLightningView::PlaceTownFixtures() {
    if (!IsTownShown()) return;
    if (!m_spawns[2].empty()) {
        const auto& p =
            m_spawns[2][static_cast<size_t>(RandomBelow(static_cast<int32_t>(m_spawns[2].size())))];
        int32_t x, y;
        CellFigurePos(p[0], p[1], x, y);
        SpawnCreature(x, y, 6, 0, 96);
    }
    // A crier beside every market stand: 8 pixels towards it, facing it.
    for (const auto& p : m_spawns[3]) {
        for (uint32_t d : {32u, 96u, 160u, 224u}) {
            int32_t c = p[0], r = p[1];
            if (!StepTile(c, r, d)) continue;
            const IsoCell* cell = Cell(1, c, r);
            const CIsoObject* o = cell ? GetObject(cell->let) : nullptr;
            if (!o || o->GetTypeCode() != 6) continue;
            int32_t x, y;
            TileToScreen(p[0], p[1], x, y);
            const int32_t dx = (d == 32 || d == 96) ? 8 : -8, dy = (d == 96 || d == 160) ? 4 : -4;
            SpawnCreature((x + dx) << 16, (y + dy - 5) << 16, 5, 0, static_cast<int>(d));
            break;
        }
    }
    m_nextOfficial = g_FrameClock.frameTotal + static_cast<uint32_t>((RandomBelow(60000) + 60000) / 2);
    if (m_nextOfficial == 0) m_nextOfficial = 1;
}

void CLightningView::SpawnOfficial() {
    if (!IsTownShown() || m_nextOfficial == 0) return;
    const CTown& town = g_World.towns[m_location & 0x7F];
    if (static_cast<int32_t>(g_FrameClock.frameTotal - m_nextOfficial) < 0) return;
    if ((town.flags & kCrisisSiege) || m_nodes[3].empty() || m_nodes[3][0].empty()) return;
    m_nextOfficial = 0;
    const auto& start = m_nodes[3][0][0];
    int32_t x, y;
    CellFigurePos(start[0], start[1], x, y);
    // The official turns to the map's facing when he arrives at his place.
    const uint8_t facing = TownPopulation::OfficialDirection(GetLocationMapNumber(m_location));
    SpawnCreature(x, y, 7, facing, facing);
}

void CLightningView::StepTravellers(uint32_t now, std::vector<CCreature*>* onRoad) {
    const CTown& town = g_World.towns[m_location & 0x7F];
    const bool besieged = (town.flags & kCrisisSiege) != 0;
    // Travellers on the three roads (the centre lines from the map's edge into town).
    auto roadStart = [&](int32_t road, int32_t& x, int32_t& y) {
        const auto& path = m_nodes[1][static_cast<size_t>(road)];
        if (path.empty()) return false;
        // Node points are scene pixels.
        x = path.front()[0] << 16;
        y = path.front()[1] << 16;
        return true;
    };
    for (int32_t k = 0; k < kCitizenKinds; ++k) {
        const int32_t cls = TownPopulation::ClassOfKind(k);
        WalkerKind& w = m_walkers[static_cast<size_t>(k)];
        const int32_t prev = town.classesYesterday[cls], cur = town.classes[cls];
        if (static_cast<int32_t>(now - w.nextArrival) >= 0) {
            w.nextArrival = now + TownPopulation::ArrivalInterval(prev, cur);
            const int32_t road = RandomBelow(3);
            int32_t x, y;
            if (!besieged && roadStart(road, x, y))
                if (CCreature* f = SpawnCreature(x, y, kCitizenCreature[k],
                                                 0x10000u + static_cast<uint32_t>(road), 96)) {
                    AddArriving(m_pathWalkers[static_cast<size_t>(k)], f);
                    if (onRoad) onRoad->push_back(f);
                }
            break;
        }
    }
    for (int32_t k = 0; k < kCitizenKinds; ++k) {
        const int32_t cls = TownPopulation::ClassOfKind(k);
        WalkerKind& w = m_walkers[static_cast<size_t>(k)];
        if (static_cast<int32_t>(now - w.nextDeparture) < 0) continue;
        w.nextDeparture =
            now + TownPopulation::DepartureInterval(town.classesYesterday[cls], town.classes[cls]);
        PathWalkerList& l = m_pathWalkers[static_cast<size_t>(k)];
        if (l.start) {
            CCreature* f = l.walkers.front();
            l.walkers.erase(l.walkers.begin());
            --l.start;
            AddLeaving(l, f);
        }
    }
    for (int32_t k = 0; k < kCitizenKinds; ++k) {
        const int32_t cls = TownPopulation::ClassOfKind(k);
        WalkerKind& w = m_walkers[static_cast<size_t>(k)];
        if (static_cast<int32_t>(now - w.nextOther) < 0) continue;
        w.nextOther =
            now + TownPopulation::OtherWayNextInterval(town.classesYesterday[cls], town.classes[cls]);
        const int32_t road = RandomBelow(3);
        int32_t x, y;
        if (roadStart(road, x, y))
            if (CCreature* f =
                    SpawnCreature(x, y, kCitizenCreature[k], 0x20000u + static_cast<uint32_t>(road), 96)) {
                AddLeaving(m_pathWalkers[static_cast<size_t>(k)], f);
                if (onRoad) onRoad->push_back(f);
            }
        break;
    }
}

void CLightningView::PopulationStep() {
    if (!IsTownShown()) return;
    const uint32_t now = g_FrameClock.frameTotal;
    if (m_nextPopulationStep == 0 || static_cast<int32_t>(now - m_nextPopulationStep) < 0) return;
    m_nextPopulationStep = now + kPopulationStepMs;
    if (!TownPopulation::HasWalkingData(m_nodes[1].size(), m_nodes[2].size(), m_spawns[1].size())) return;
    const CTown& town = g_World.towns[m_location & 0x7F];
    const bool besieged = (town.flags & kCrisisSiege) != 0;
    StepTravellers(now, nullptr);
    // The streets: one more walker where too few are shown.
    const int32_t divisor = TownPopulation::StreetDivisor(town.flags, besieged, false);
    auto addAway = [&](int type, int direction) -> CCreature* {
        int32_t c, r;
        if (!FindSpawnPoint(c, r, 1, true, true)) return nullptr;
        int32_t x, y;
        CellFigurePos(c, r, x, y);
        return SpawnCreature(x, y, type, 0, direction);
    };
    // Surplus figures leave only out of sight.
    auto outOfSight = [&](const CCreature* f) { return !IsNearView(f->IntX(), f->IntY()); };
    // The removal takes the figure out of every list of the view.
    auto dismiss = [&](CCreature* f) { m_figures.Remove(static_cast<uint16_t>(f->index)); };
    for (int32_t k = 0; k < kCitizenKinds; ++k) {
        PathWalkerList& l = m_pathWalkers[static_cast<size_t>(k)];
        const int32_t pop = town.classes[TownPopulation::ClassOfKind(k)];
        const int32_t change = TownPopulation::StreetChange(static_cast<int32_t>(l.start), pop, divisor);
        if (change > 0) {
            if (CCreature* f = addAway(kCitizenCreature[k], RandomDiagonal())) AddInTown(l, f);
        } else if (change < 0) {
            // The in-town range keeps its figures in the order they came: the first out of
            // sight has been in town longest.
            for (size_t i = 0; i < l.start; ++i)
                if (outOfSight(l.walkers[i])) {
                    dismiss(l.walkers[i]);
                    break;
                }
        }
    }
    const int32_t children =
        TownPopulation::ChildrenTarget(town.classes, kChildrenRates, town.flags, besieged);
    if (static_cast<int32_t>(m_children.size()) < children) {
        if (CCreature* f = addAway(3, RandomDiagonal())) m_children.push_back(f);
    } else if (static_cast<int32_t>(m_children.size()) > children) {
        const auto it = std::find_if(m_children.begin(), m_children.end(), outOfSight);
        if (it != m_children.end()) dismiss(*it);
    }
    if (m_rats < TownPopulation::RatTarget(town.population, town.flags)) {
        int32_t c, r;
        if (FindSpawnPoint(c, r, 1, true, false)) {
            int32_t x, y;
            CellFigurePos(c, r, x, y);
            SpawnCreature(x, y, 26, 0, RandomDiagonal());
        }
    }
}
