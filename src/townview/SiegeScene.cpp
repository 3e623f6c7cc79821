/*
 * Stages a siege in the town view by turning the army record's timers, cells and unit counts into
 * figures, tents, wall guards, gunfire and smoke. Enter attaches the view's map to the army, works
 * out the camp, road and rally cells and places everything for the current phase; Step then tops
 * up, thins out and fires, and Leave undoes it. The army record keeps its places relative to the
 * town's origin while the distance map works in view cells, so ViewCell stands between the two.
 * Single figures are kept as handles and looked up before use, but the per-kind lists hold raw
 * pointers, which OnFigureRemoved has to drop. Dying counts in the army record tie the shots that
 * claim figures to the slower thinning of groups that stay too large.
 */
#include "townview/SiegeScene.h"

#include <algorithm>
#include <cstdlib>

#include "2DLib/FrameClock.h"
#include "app/SoundSystem.h"
#include "fleet/PrinceRelations.h"
#include "seabattle/HarbourScene.h"
#include "townview/Creature.h"
#include "townview/CreatureArray.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "townview/SiegeShot.h"
#include "townview/SiegeSoldier.h"
#include "townview/SingleAnim.h"
#include "world/Town.h"
#include "world/World.h"

// ---- the view's map ----

uint16_t CSiegeViewMap::MapWidth() const {
    // The clamp keeps a negative count from wrapping to a huge width in the cast, and keeps the
    // result below 0xFFFF.
    return static_cast<uint16_t>(std::clamp(m_view.GetCols(), 0, 0xFFFE));
}
uint16_t CSiegeViewMap::MapHeight() const {
    return static_cast<uint16_t>(std::clamp(m_view.GetRows(), 0, 0xFFFE));
}
uint16_t CSiegeViewMap::OriginCol() const {
    // A negative origin is reported as 0, because the result is unsigned. ViewCell reads the
    // signed origin from the view instead, so the two differ for a negative origin.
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

constexpr uint8_t kPitch = 15;

// Squared distance in which a column counts as two rows, since cells are wider than they are high.
// One column and three rows apart give 4 + 9 = 13, while two columns alone give 16. Limits
// compared with the result must be squares too.
int32_t IsoSquared(int32_t c1, int32_t r1, int32_t c2, int32_t r2) {
    const int32_t dr = r1 - r2, dc = 2 * (c1 - c2);
    return dr * dr + dc * dc;
}

// Point between p and q, where g is a fraction with 65536 as one. The 64-bit g widens the product
// so it can't overflow. From 10 to 26 with g = 61440 (15/16) the result is 10 + 15 = 25.
int32_t Lerp(int32_t p, int32_t q, int64_t g) {
    return p + static_cast<int32_t>((q - p) * g / 65536);
}

// Creature types indexed by the unit kind 0 to 3 that also indexes attackers, guardUnits and the
// figure lists, so the order here must match theirs.
const int kSoldierTypes[4] = {kSiegeSwordsmanType, kSiegeArcherType, kSiegeCrossbowType, kSiegeMusketeerType};

} // namespace

// Converts a cell relative to the town's origin into a view cell. For SIEGE_NO_CELL the outputs
// stay untouched, which PlaceByPhase uses to keep its defaults. For a cell off the map they are
// overwritten although the result is false.
bool CSiegeScene::ViewCell(uint16_t col, uint16_t row, int32_t& vc, int32_t& vr) const {
    if (col == SIEGE_NO_CELL || row == SIEGE_NO_CELL) return false;
    vc = col + m_view.GetOriginCol(), vr = row + m_view.GetOriginRow();
    return vc >= 0 && vr >= 0 && vc < m_view.GetCols() && vr < m_view.GetRows();
}

void CSiegeScene::Enter(uint8_t town) {
    // Whatever was on show goes first, so entering the same town twice doesn't double its figures.
    Leave(true);
    if (!g_World.princeRelations || town >= g_World.townCount || m_view.GetCols() <= 0) return;
    // Without an active siege the town still gets its peacetime guards, and m_army stays null,
    // which sends Step to StepTownGuards.
    CFuerst* army = g_World.princeRelations[town].GetSiege();
    if (!army || !army->IsActive()) {
        ShowTownGuards(town);
        return;
    }
    m_guardTown = town;
    m_army = army;
    m_town = town;
    m_enteredTick = g_World.tick;
    // The order from here matters. The map must be attached before cells are tested or distances
    // built; the camp point sets m_pathIndex and m_campCol, which the camp positions, side points
    // and rally point read; the side points also need the tents' places. PlaceByPhase uses all of
    // these and sets m_figureMarchTime before the engines are shown.
    army->AttachMap(&m_map);
    m_view.StartQueuedPathWalkers();
    FindCampPoint();
    ChooseCampPositions();
    ChooseSidePoints();
    FindRallyPoint();
    m_engines.Enter(m_army, m_town);
    PlaceByPhase();
    m_engines.Show();
    // The guards who filed out of the gate stand in the order of their way back to it.
    if (m_army && m_army->assaultCol != SIEGE_NO_CELL) RebuildTownFiles();
}

// Compares pointers without touching the army itself, so it may be asked after the record was
// deleted. With no army set it is false.
bool CSiegeScene::ArmyGone() const {
    return m_army && (!g_World.princeRelations || m_town >= g_World.townCount ||
                      g_World.princeRelations[m_town].GetSiege() != m_army);
}

// Ends the showing of a siege or of peacetime guards. With removeFigures false the creatures stay
// in the view and just the scene's hold on them is dropped.
void CSiegeScene::Leave(bool removeFigures) {
    RemoveTownGuards(removeFigures);
    if (!m_army) return;
    // The game may have deleted the army in the tick before: its record is not touched then.
    CFuerst* const live = ArmyGone() ? nullptr : m_army;
    // From here m_army is null if the record is gone, so callbacks such as OnFigureRemoved, which
    // test it, don't write into freed memory while the figures are taken out.
    m_army = live;
    m_engines.Leave(removeFigures);
    if (removeFigures) RemoveDefenceFire();
    m_defenceFire = 0;
    m_defenceFireStage = 0;
    // The figures let go of their cells while the army still holds its grid.
    if (removeFigures) {
        // Soldiers() returns a copy, so removing a figure may shorten the lists without upsetting
        // this loop. The squires below are copied for the same reason.
        for (CSoldierCreature* s : Soldiers())
            m_view.Creatures().Remove(static_cast<uint16_t>(s->index));
        for (uint32_t h : {prince, ladders[0], ladders[1]})
            if (CSoldierCreature* s = SoldierOf(h))
                m_view.Creatures().Remove(static_cast<uint16_t>(s->index));
        for (uint32_t h : std::vector<uint32_t>(squires))
            if (CSoldierCreature* s = SoldierOf(h))
                m_view.Creatures().Remove(static_cast<uint16_t>(s->index));
        for (uint32_t h : roadGuards)
            if (CSoldierCreature* s = SoldierOf(h))
                m_view.Creatures().Remove(static_cast<uint16_t>(s->index));
        for (CCreature* t : Tents())
            m_view.Creatures().Remove(static_cast<uint16_t>(t->index));
        // Done while the army's map is still attached; DetachMap follows further down.
        if (live && live->IsActive()) m_view.RemoveQueuedPathWalkers();
    }
    for (auto& l : m_armyUnits)
        l.clear();
    for (auto& l : m_guardUnits)
        l.clear();
    m_tents.clear();
    squires.clear();
    lineHead[0] = lineHead[1] = 0;
    lineCount[0] = lineCount[1] = 0;
    ladders[0] = ladders[1] = prince = 0;
    for (uint32_t& h : roadGuards)
        h = 0;
    // The counts describe figures of this showing. Left standing, they would make the next Enter
    // believe that figures were still dying and hold back StepLosses and ClaimNearbyFigure.
    if (live) {
        for (int k = 0; k < 5; ++k)
            live->figuresShown[k] = live->figuresDying[k] = live->defendersDying[k] = 0;
        live->DetachMap();
    }
    m_army = nullptr;
    // 255 stands for no town. Callers that need the town after Leave must copy it first, as Step
    // does.
    m_town = 255;
    m_campCol = m_campRow = -1;
    m_campShown = 0;
    m_sideShown[0] = m_sideShown[1] = false;
    // An empty list makes DefencesOpenFire give every gun a fresh two-second wait at the next
    // siege.
    m_defenceShotMs.clear();
}

std::vector<CSoldierCreature*> CSiegeScene::Soldiers() const {
    std::vector<CSoldierCreature*> all;
    for (const auto& l : m_armyUnits)
        all.insert(all.end(), l.begin(), l.end());
    for (const auto& l : m_guardUnits)
        all.insert(all.end(), l.begin(), l.end());
    return all;
}

// False means that no camp point is set, and the outputs are then left as they were.
bool CSiegeScene::CampCell(int32_t& col, int32_t& row) const {
    if (m_campCol < 0) return false;
    col = m_campCol, row = m_campRow;
    return true;
}

// Handles whose creature is gone, or is no longer of the tent's type, are skipped, so the result
// can be shorter than m_tents.
std::vector<CCreature*> CSiegeScene::Tents() const {
    std::vector<CCreature*> out;
    for (uint32_t h : m_tents)
        if (CCreature* t = FigureOfHandle(m_view.Creatures(), h, kSingleAnimType)) out.push_back(t);
    return out;
}

// The units the army really has, not the figures shown. The mask keeps the index in the four
// kinds, so kind 5 reads as 1.
uint32_t CSiegeScene::ArmyStrength(uint8_t kind) const {
    return m_army ? Units(m_army->attackers[kind & 3]) : 0;
}

uint32_t CSiegeScene::GuardStrength(uint8_t kind) const {
    return m_town < g_World.townCount ? g_World.towns[m_town].guardUnits[kind & 3] : 0;
}

// Returns a reference so the caller can count up directly. Without an army it refers to a shared
// dummy, which spares the caller a null test but whose value means nothing.
uint16_t& CSiegeScene::ArmyDead(uint8_t kind) {
    static uint16_t none = 0;
    return m_army ? m_army->figuresDying[kind & 3] : none;
}

uint16_t& CSiegeScene::GuardDead(uint8_t kind) {
    static uint16_t none = 0;
    return m_army ? m_army->defendersDying[kind & 3] : none;
}

// Regrows the distance map from one of the two gate cells, side 0 for A and otherwise B. If the
// map already starts there nothing is done unless always is set. sourceCol and sourceRow are view
// cells, hence the comparison after ViewCell.
void CSiegeScene::GrowMapFromLadder(uint8_t side, bool always) {
    if (!m_army || !m_army->mapValid) return;
    CFuerst& a = *m_army;
    int32_t c, r;
    if (!ViewCell(side ? a.gateCellBCol : a.gateCellACol, side ? a.gateCellBRow : a.gateCellARow, c, r))
        return;
    if (!always && a.sourceCol == c && a.sourceRow == r) return;
    a.BuildDistanceMap(static_cast<uint16_t>(c), static_cast<uint16_t>(r), false);
    int32_t bc, br;
    // A second source beside the gate makes that cell a goal as well, so figures head for
    // whichever of the two is nearer.
    if (ViewCell(a.besideGateCol, a.besideGateRow, bc, br))
        a.AddDistanceSource(static_cast<uint16_t>(bc), static_cast<uint16_t>(br), false);
    // The new map knows nothing of the tents: they block their cells again.
    ShowCamp(true);
}

bool CSiegeScene::TownHasPitch() const {
    return m_town < g_World.townCount && g_World.towns[m_town].goods.stock[kPitch] > 0;
}

// The army camps at the map's edge where the first road passing its assault point comes in;
// with none, where it camped before.
void CSiegeScene::FindCampPoint() {
    const auto& roads = m_view.NodeList(1);
    const int32_t ox = m_view.GetOriginCol(), oy = m_view.GetOriginRow();
    bool found = false;
    if (m_army->assaultCol != SIEGE_NO_CELL) {
        // The assault point is brought into view cells, because the road points below are
        // converted to view cells too.
        const int32_t ac = m_army->assaultCol + ox, ar = m_army->assaultRow + oy;
        for (size_t i = 0; i < 3 && i < roads.size() && !found; ++i)
            for (const auto& p : roads[i]) {
                // Road points are scene pixels.
                int32_t pc, pr;
                m_view.ScreenToTile(p[0], p[1], pc, pr);
                // Less than 4 apart by IsoSquared: three rows (9) or one column and three rows
                // (13) count as passing the assault point, two columns (16) don't.
                if (IsoSquared(pc, pr, ac, ar) >= 16) continue;
                // The road's first point is its outer end, so the camp goes there and not where
                // the road met the assault point.
                m_view.ScreenToTile(roads[i].front()[0], roads[i].front()[1], m_campCol, m_campRow);
                m_pathIndex = static_cast<uint8_t>(i);
                found = true;
                break;
            }
    }
    if (!found && m_army->campCol != SIEGE_NO_CELL && m_army->campRow != SIEGE_NO_CELL) {
        m_campCol = m_army->campCol + ox, m_campRow = m_army->campRow + oy;
        // The road it came by then is the one that starts there (the scene may have shown
        // another town since).
        for (size_t i = 0; i < 3 && i < roads.size(); ++i) {
            // An empty road keeps -1 and so doesn't match a camp on the map. If no road matches,
            // m_pathIndex keeps its earlier value.
            int32_t c = -1, r = -1;
            if (!roads[i].empty()) m_view.ScreenToTile(roads[i].front()[0], roads[i].front()[1], c, r);
            if (c == m_campCol && r == m_campRow) {
                m_pathIndex = static_cast<uint8_t>(i);
                break;
            }
        }
    } else if (!found && !roads.empty() && !roads.front().empty()) {
        // A town without a wall ring, seen for the first time: the army comes by the first road.
        m_view.ScreenToTile(roads.front().front()[0], roads.front().front()[1], m_campCol, m_campRow);
        m_pathIndex = 0;
    } else if (!found) {
        // No roads in the map: the army comes from the map's lower edge.
        m_campCol = m_view.GetCols() / 2;
        m_campRow = std::max(m_view.GetRows() - 3, 0);
    }
    // The camp is remembered relative to the origin for the next visit. The stored fields are
    // unsigned, so a cell before the origin must not be written.
    if (m_campCol >= ox && m_campRow >= oy) {
        m_army->campCol = static_cast<uint16_t>(m_campCol - ox);
        m_army->campRow = static_cast<uint16_t>(m_campRow - oy);
    }
    // The camp's centre lies a little way in from the road's end, unless the map's camp sites
    // give it (ChooseCampPositions).
    int32_t cc = m_campCol, cr = m_campRow;
    // Up to four steps in direction 0, away from the map's lower edge. A step that would end above
    // row 2 is not taken, and the last good cell stays the centre.
    for (int k = 0; k < 4; ++k) {
        int32_t nc = cc, nr = cr;
        m_view.StepTile(nc, nr, 0);
        if (nr < 2) break;
        cc = nc, cr = nr;
    }
    if (cc >= ox && cr >= oy) {
        m_army->campCentreCol = static_cast<uint16_t>(cc - ox);
        m_army->campCentreRow = static_cast<uint16_t>(cr - oy);
    }
}

// The tents go to the map's camp sites: the one nearest the camp point and those close to it,
// as many as the army pitches; the guards on the other two roads get the site nearest their
// road's end.
void CSiegeScene::ChooseCampPositions() {
    m_campShown = 0;
    m_sideShown[0] = m_sideShown[1] = false;
    const CLightningView::NodePath sites = m_view.CampSites();
    // With no sites in the map the counts stay 0, and CampPlaces then makes up a row of tents of
    // its own.
    if (sites.empty() || m_campCol < 0) return;
    std::vector<std::array<int32_t, 2>> cells(sites.size());
    for (size_t i = 0; i < sites.size(); ++i)
        m_view.ScreenToTile(sites[i][0], sites[i][1], cells[i][0], cells[i][1]);
    // Index of the site closest to a cell; on a tie the earlier one wins. It reads cells[0]
    // without a test, so it relies on the return above for an empty list.
    auto nearest = [&](int32_t c, int32_t r) {
        size_t best = 0;
        for (size_t i = 1; i < cells.size(); ++i)
            if (IsoSquared(cells[i][0], cells[i][1], c, r) < IsoSquared(cells[best][0], cells[best][1], c, r))
                best = i;
        return best;
    };
    const size_t first = nearest(m_campCol, m_campRow);
    // At least one tent even for a campCount of 0, and at most six.
    const uint32_t want = std::clamp<uint32_t>(m_army->campCount, 1, 6);
    m_campPos[m_campShown++] = cells[first];
    // Further sites are taken in the map's order, not by nearness, if they lie less than 35 from
    // the first: 17 columns give 34 * 34 = 1156 and pass, 18 give 1296 and don't.
    for (size_t i = 0; i < cells.size() && m_campShown < want; ++i)
        if (cells[i] != cells[first] &&
            IsoSquared(cells[i][0], cells[i][1], cells[first][0], cells[first][1]) < 1225)
            m_campPos[m_campShown++] = cells[i];
    int32_t sc = 0, sr = 0;
    for (uint32_t i = 0; i < m_campShown; ++i)
        sc += m_campPos[i][0], sr += m_campPos[i][1];
    // The average of the chosen sites replaces the centre that FindCampPoint estimated. The first
    // site is always entered, so the divisor is at least 1.
    sc /= static_cast<int32_t>(m_campShown), sr /= static_cast<int32_t>(m_campShown);
    const int32_t ox = m_view.GetOriginCol(), oy = m_view.GetOriginRow();
    if (sc >= ox && sr >= oy) {
        m_army->campCentreCol = static_cast<uint16_t>(sc - ox);
        m_army->campCentreRow = static_cast<uint16_t>(sr - oy);
    }
    const auto& roads = m_view.NodeList(1);
    if (roads.size() < 3) return;
    for (int i = 0; i < 2; ++i) {
        // The two roads the army didn't take, in turn: with m_pathIndex 1 they are roads 2 and 0.
        // ChooseSidePoints uses the same formula, so i means the same road in both.
        const auto& path = roads[(m_pathIndex + 1 + i) % 3];
        if (path.empty()) continue;
        int32_t c, r;
        m_view.ScreenToTile(path.front()[0], path.front()[1], c, r);
        m_sidePos[i] = cells[nearest(c, r)];
        m_sideShown[i] = true;
    }
}

// Looks two steps ahead for ground kind 24, the paved ground. The cell is passed by value, so the
// caller's position doesn't move.
bool CSiegeScene::IsPlazaTwoStepsAway(int32_t col, int32_t row, uint8_t direction) const {
    for (int k = 0; k < 2; ++k)
        m_view.StepTile(col, row, direction);
    return col >= 0 && row >= 0 && col < m_view.GetCols() && row < m_view.GetRows() &&
           m_view.GroundKind(col, row) == 24;
}

// A storming army gathers where the map's marker line, walked from its first point, has
// crossed the first obstacle (the wall) and comes back to open ground; without a marker line,
// a few steps into the town beyond the assault point.
void CSiegeScene::FindRallyPoint() {
    CFuerst& a = *m_army;
    const int32_t ox = m_view.GetOriginCol(), oy = m_view.GetOriginRow();
    // Stricter than being on the map: the cell must not lie before the origin either, because the
    // origin is subtracted and the result stored unsigned.
    auto inside = [&](int32_t c, int32_t r) {
        return c >= ox && r >= oy && c < m_view.GetCols() && r < m_view.GetRows();
    };
    std::array<int32_t, 2> from{}, to{};
    if (m_view.MarkerLine(from, to)) {
        // The line is reduced to one of four diagonals by the sign of its pixel differences: right
        // and down is 96, right and up 32, left and down 160, left and up 224. Directions run
        // clockwise with 256 to the circle.
        const uint8_t d = to[0] > from[0] ? (to[1] > from[1] ? 96 : 32) : (to[1] > from[1] ? 160 : 224);
        int32_t c, r;
        m_view.ScreenToTile(from[0], from[1], c, r);
        bool found = inside(c, r);
        // Open ground first, then the obstacle; a walk that leaves the map finds nothing.
        auto passable = [&] {
            return a.IsCellPassable(static_cast<uint16_t>(c), static_cast<uint16_t>(r), false);
        };
        // Pass 0 walks on while the ground is passable, pass 1 while it is not, so the two
        // together stop on the first open cell behind the obstacle. The 400 steps bound each pass.
        for (int pass = 0; pass < 2 && found; ++pass)
            for (int k = 0; k < 400; ++k) {
                if (passable() != (pass == 0)) break;
                m_view.StepTile(c, r, d);
                if (!inside(c, r)) {
                    found = false;
                    break;
                }
            }
        if (found && passable()) {
            a.rallyCol = static_cast<uint16_t>(c - ox);
            a.rallyRow = static_cast<uint16_t>(r - oy);
            return;
        }
    }
    int32_t ac, ar;
    // A rally point already in the record is kept here, whereas one found along the marker line
    // replaces it.
    if (a.rallyCol != SIEGE_NO_CELL || !ViewCell(a.assaultCol, a.assaultRow, ac, ar)) return;
    // The mask rounds the direction down to one of eight, in steps of 32. The way from camp to
    // assault point is taken as the way into the town.
    const uint8_t d = FacingTowards(ac - m_campCol, ar - m_campRow, 414, 414, false) & 0xE0;
    int32_t c = ac, r = ar;
    // Up to six steps, ending early at the map's edge. If not even one could be made, no rally
    // point is set.
    for (int k = 0; k < 6; ++k) {
        int32_t nc = c, nr = r;
        m_view.StepTile(nc, nr, d);
        if (!inside(nc, nr)) break;
        c = nc, r = nr;
    }
    if (c != ac || r != ar) {
        a.rallyCol = static_cast<uint16_t>(c - ox);
        a.rallyRow = static_cast<uint16_t>(r - oy);
    }
}

// The road guards watch the other two roads: a pair across each road where it comes in until
// the army is near, then from the road's edge as far in along the paved ground as brings them
// no further from the pair's tent.
void CSiegeScene::ChooseSidePoints() {
    const auto& roads = m_view.NodeList(1);
    auto inMap = [&](int32_t c, int32_t r) {
        return c >= 0 && r >= 0 && c < m_view.GetCols() && r < m_view.GetRows();
    };
    for (int i = 0; i < 2; ++i) {
        const size_t p = (m_pathIndex + 1u + i) % 3;
        if (p >= roads.size() || roads[p].size() < 2) {
            // Slots 2i and 2i+1 are the pair for one road. A start column of -1 marks both as
            // unused, and PlaceArmyFigures skips them on that sign.
            slotStart[2 * i][0] = slotStart[2 * i + 1][0] = -1;
            continue;
        }
        // Road points are scene pixels, from the map's edge inwards.
        const auto& first = roads[p][0];
        const auto& second = roads[p][1];
        int32_t fc, fr;
        m_view.ScreenToTile(first[0], first[1], fc, fr);
        slotStart[2 * i][0] = fc, slotStart[2 * i][1] = fr;
        // Its mate stands across the road where the road's other edge line ends, at the map's
        // edge (that line runs from the town outwards; every road's first line ends in the
        // market, which is no place for the prince's men).
        const auto& edges = m_view.NodeList(2);
        // Without a second edge line for this road, the road's own last point serves as the mate's
        // place.
        const auto& across = p < edges.size() && !edges[p].empty() ? edges[p].back() : roads[p].back();
        m_view.ScreenToTile(across[0], across[1], slotStart[2 * i + 1][0], slotStart[2 * i + 1][1]);
        const bool right = second[0] > first[0], below = second[1] > first[1];
        const uint8_t d = right ? (below ? 96 : 32) : (below ? 160 : 224);
        slotDirection[i] = d;
        int32_t c = fc, r = fr;
        if (m_sideShown[i]) {
            const int32_t tc = m_sidePos[i][0], tr = m_sidePos[i][1];
            auto dist = [&](int32_t x, int32_t y) { return (x - tc) * (x - tc) + (y - tr) * (y - tr); };
            // The pair moves inwards while paved ground lies two steps ahead and the next step
            // brings them no further from their tent. An equal distance still counts as progress,
            // so the 400 is what bounds a long walk.
            for (int s = 0; s < 400 && IsPlazaTwoStepsAway(c, r, d); ++s) {
                int32_t nc = c, nr = r;
                m_view.StepTile(nc, nr, d);
                if (dist(nc, nr) > dist(c, r)) break;
                c = nc, r = nr;
            }
        } else {
            // No camp sites in the map: the pair goes five steps in.
            for (int s = 0; s < 5; ++s) {
                int32_t nc = c, nr = r;
                m_view.StepTile(nc, nr, d);
                if (!inMap(nc, nr)) break;
                c = nc, r = nr;
            }
        }
        slotEnd[2 * i][0] = c, slotEnd[2 * i][1] = r;
        // The mate stands one step to the left of the way in. The cast wraps the quarter turn: 32
        // - 64 becomes 224. The first man's cell must be stored before this step moves c and r.
        m_view.StepTile(c, r, static_cast<uint8_t>(d - 64));
        slotEnd[2 * i + 1][0] = c, slotEnd[2 * i + 1][1] = r;
    }
}

// Rebuilds the picture of a siege that may be at any stage. The army's timers select the phase,
// the phase selects where the distance map starts, and a fraction of the phase already passed
// selects the cell around which the figures are laid out.
void CSiegeScene::PlaceByPhase() {
    CFuerst& a = *m_army;
    const int32_t ox = m_view.GetOriginCol(), oy = m_view.GetOriginRow();
    int32_t campC = m_campCol, campR = m_campRow;
    int32_t centreC = a.campCentreCol + ox, centreR = a.campCentreRow + oy;
    // Defaults for missing points: the assault cell falls back to the camp and the rally cell to
    // the assault cell, since ViewCell leaves its outputs alone when no cell is set.
    int32_t assaultC = campC, assaultR = campR;
    const bool assault = ViewCell(a.assaultCol, a.assaultRow, assaultC, assaultR);
    int32_t rallyC = assaultC, rallyR = assaultR;
    ViewCell(a.rallyCol, a.rallyRow, rallyC, rallyR);
    auto build = [&](int32_t c, int32_t r, bool far) {
        a.BuildDistanceMap(static_cast<uint16_t>(c), static_cast<uint16_t>(r), far);
    };
    auto add = [&](uint16_t c, uint16_t r) {
        int32_t vc, vr;
        if (ViewCell(c, r, vc, vr))
            a.AddDistanceSource(static_cast<uint16_t>(vc), static_cast<uint16_t>(vr), false);
    };
    // Starts the map at gate cell A, or at the assault point if that is missing, then adds cell B
    // and the one beside the gate. Building must come first, because the other two are added to
    // the map it makes.
    auto buildAtGate = [&]() {
        int32_t gc, gr;
        if (ViewCell(a.gateCellACol, a.gateCellARow, gc, gr))
            build(gc, gr, false);
        else
            build(assaultC, assaultR, false);
        add(a.gateCellBCol, a.gateCellBRow);
        add(a.besideGateCol, a.besideGateRow);
    };
    // The cell of a waypoint's building; 0 when the army has none left.
    int32_t wpC = 0, wpR = 0;
    auto waypointCell = [&](uint8_t w, int32_t& c, int32_t& r) {
        const CTown& t = g_World.towns[m_town];
        // The record may name no waypoint, one past the end, or a building the town no longer has.
        // In these cases the result is false and the army heads for the gate.
        if (w == SIEGE_NO_WAYPOINT || w >= a.WaypointCount() || a.WaypointAt(w).entry >= t.buildingCount)
            return false;
        const BuildingEntry& b = t.buildings[a.WaypointAt(w).entry];
        return ViewCell(b.x, b.y, c, r);
    };
    int32_t placeC = campC, placeR = campR;
    int32_t defendC = assaultC, defendR = assaultR;
    bool showCamp = true, withSoldiers = true, defenders = false;
    // How long the engines have been on their way: they are brought to where that leaves them.
    const int64_t perTick = g_HarbourScene.MillisPerTick();
    // Game ticks become milliseconds, kept within what the 32-bit field can hold.
    auto marchTime = [&](int64_t ticks) {
        m_figureMarchTime = static_cast<int32_t>(std::clamp<int64_t>(ticks * perTick, 0, INT32_MAX));
    };
    m_figureMarchTime = 0;
    // marchTimer counts down, so duration less timer is the time already spent: with 1000 and 300
    // left, 700 ticks.
    if (a.marchTimer != 0) {
        marchTime(int64_t(a.marchDuration) - a.marchTimer);
        // Before the mark the army is still coming into camp. g runs from 0 at the start to 131072
        // at the mark: with duration 1000, mark 200 and timer 600 it is -400 * 131072 / 800 +
        // 131072 = 65536. Halfway the army is therefore at the camp's centre, and the tents stand
        // from then on.
        if (a.marchMark < a.marchTimer) {
            int64_t g =
                (int64_t(a.marchMark) - a.marchTimer) * 131072 / std::max(1, a.marchDuration - a.marchMark) +
                131072;
            // The army spreads out over the camp: its centre and the columns either side, and
            // the way on to the gate.
            build(centreC, centreR, false);
            for (int32_t side : {1, -1})
                if (centreC + side >= 0 && centreC + side < m_view.GetCols())
                    a.AddDistanceSource(static_cast<uint16_t>(centreC + side), static_cast<uint16_t>(centreR),
                                        false);
            add(a.besideGateCol, a.besideGateRow);
            showCamp = g >= 65536;
            g = std::clamp<int64_t>(g, 0, 65536);
            placeC = Lerp(campC, centreC, g), placeR = Lerp(campR, centreR, g);
        } else if (waypointCell(a.nextWaypoint, wpC, wpR)) {
            // Burning its way in: the army heads for the next building on its way.
            const int32_t mark = a.WaypointAt(a.nextWaypoint).mark;
            // The fraction of the way from the start to this waypoint's mark. With duration 1000,
            // mark 400 and timer 700 it is -300 * 65536 / 600 + 65536 = 32768, so the army is
            // placed halfway between camp and building.
            const int64_t g = std::clamp<int64_t>(
                (int64_t(mark) - a.marchTimer) * 65536 / std::max<int32_t>(1, a.marchDuration - mark) + 65536,
                0, 65536);
            build(wpC, wpR, true);
            add(a.besideGateCol, a.besideGateRow);
            placeC = Lerp(campC, wpC, g), placeR = Lerp(campR, wpR, g);
        } else {
            // The map has to be built before the next lines, because they aim at its source cell,
            // already in view cells.
            buildAtGate();
            // Held at 61440, or 15/16, so that the army stops just short of the gate.
            const int64_t g = std::min<int64_t>(
                65536 - int64_t(a.marchTimer) * 65536 / std::max<int32_t>(1, a.marchDuration), 61440);
            placeC = Lerp(campC, a.sourceCol, g), placeR = Lerp(campR, a.sourceRow, g);
        }
        defenders = assault;
    } else if (a.attackTimer != 0) {
        marchTime(a.attackTimer);
        // attackTimer counts down through two halves. In the first the army goes from the assault
        // point to the rally point, then it gathers there for 256 ticks, and in the second it goes
        // back out, so the map starts at the camp.
        const int32_t h = std::max(1, a.attackDuration / 2);
        if (a.attackTimer < h) {
            build(campC, campR, false);
            // Falling with the timer: at the half the army is at the rally point, near 0 it is at
            // the assault point.
            const int64_t g = int64_t(a.attackTimer) * 65536 / h;
            placeC = Lerp(assaultC, rallyC, g), placeR = Lerp(assaultR, rallyR, g);
        } else if (a.attackTimer > h + 256) {
            build(rallyC, rallyR, false);
            // With a duration of 2048 the half is 1024. At timer 1536 this is (2048 - 1536 - 256)
            // * 65536 / 1024 = 16384, a quarter of the way in.
            const int64_t g =
                std::clamp<int64_t>((int64_t(a.attackDuration) - a.attackTimer - 256) * 65536 / h, 0, 65536);
            placeC = Lerp(assaultC, rallyC, g), placeR = Lerp(assaultR, rallyR, g);
        } else {
            // Gathering at the rally point: the soldiers come in from there.
            build(rallyC, rallyR, false);
            placeC = rallyC, placeR = rallyR;
            // No soldiers are placed now, because SpawnReinforcements brings them in one by one
            // once the timer falls below half.
            withSoldiers = false;
        }
    } else if (a.retreatTimer != 0) {
        build(campC, campR, false);
        const int64_t g =
            (int64_t(a.retreatDuration) - a.retreatTimer) * 65536 / std::max<int32_t>(1, a.retreatDuration) +
            65536;
        const int64_t gc = std::clamp<int64_t>(g, 0, 65536);
        placeC = Lerp(assaultC, campC, gc);
        placeR = Lerp(assaultR, campR, gc);
        // The town's swordsmen follow the army out from beside the gate.
        int32_t bc, br;
        if (assault && ViewCell(a.besideGateCol, a.besideGateRow, bc, br)) {
            defenders = true;
            defendC = Lerp(bc, campC, gc), defendR = Lerp(br, campR, gc);
        }
    } else {
        // Neither marching, storming nor retreating: the army lies before the gate. Twice the
        // march's length puts the engines' time past the end of the march.
        marchTime(int64_t(a.marchDuration) * 2);
        if (a.gateOpen)
            build(assaultC, assaultR, false);
        else
            buildAtGate();
        placeC = Lerp(campC, assaultC, 61440), placeR = Lerp(campR, assaultR, 61440);
        defenders = assault;
    }
    // Order counts here. Building a map clears the blocked tent cells, so the camp comes after it
    // and before figures look for free cells. The town's men are placed before the army and so
    // have first pick.
    if (showCamp) ShowCamp(true);
    if (defenders) PlaceTownDefenders(defendC, defendR);
    PlaceArmyFigures(placeC, placeR, withSoldiers);
    if (a.IsActive()) SpawnGateGuards();
}

std::vector<std::array<int32_t, 2>> CSiegeScene::CampPlaces() const {
    // The tents stand on the map's camp sites chosen for the army and for the guards of the two
    // other roads; a map without camp sites gets a row of tents beside the road's end.
    std::vector<std::array<int32_t, 2>> places(m_campPos.begin(), m_campPos.begin() + m_campShown);
    for (int i = 0; i < 2; ++i)
        if (m_sideShown[i]) places.push_back(m_sidePos[i]);
    if (places.empty() && m_army) {
        const uint32_t want = std::clamp<uint32_t>(m_army->campCount, 1, 6);
        for (int32_t k = 0; places.size() < want && k < 40; ++k) {
            // Places alternate right and left of the road's end, two columns apart and two rows
            // up: k = 0, 1, 2, 3 give +2, -2, +4, -4. Cells off the map or already built on are
            // passed over, and 40 tries are the limit.
            const int32_t tc = m_campCol + (k % 2 ? -(k / 2 + 1) : (k / 2 + 1)) * 2, tr = m_campRow - 2;
            if (tc < 0 || tr < 0 || tc >= m_view.GetCols() || tr >= m_view.GetRows()) continue;
            if (m_view.UpperKind(tc, tr) != 0) continue;
            places.push_back({tc, tr});
        }
    }
    return places;
}

void CSiegeScene::BlockCampCells(const std::vector<std::array<int32_t, 2>>& places) {
    auto inMap = [&](int32_t c, int32_t r) {
        return c >= 0 && r >= 0 && c < m_view.GetCols() && r < m_view.GetRows();
    };
    for (const auto& p : places) {
        if (!inMap(p[0], p[1])) continue;
        m_army->BlockCell(static_cast<uint16_t>(p[0]), static_cast<uint16_t>(p[1]));
        // The three cells behind are those up and to the left, straight up, and up and to the
        // right. They are tested one by one, since a tent at the edge has some of them off the
        // map.
        for (uint8_t d : {224, 0, 32}) {
            int32_t bc = p[0], br = p[1];
            m_view.StepTile(bc, br, d);
            if (inMap(bc, br)) m_army->BlockCell(static_cast<uint16_t>(bc), static_cast<uint16_t>(br));
        }
    }
}

// May be called again and again: it blocks the cells anew each time but adds a tent only where
// none stands. GrowMapFromLadder depends on that after rebuilding the map.
void CSiegeScene::ShowCamp(bool pitched) {
    if (!m_army || m_campCol < 0) return;
    if (!pitched) {
        StrikeCamp();
        return;
    }
    const std::vector<std::array<int32_t, 2>> places = CampPlaces();
    // A tent covers its cell and the three behind it: the soldiers leave them alone.
    BlockCampCells(places);
    const std::vector<CCreature*> standing = Tents();
    // Pitched as the army comes in they rise slowly; a camp found standing is there at once.
    const bool rising = m_army->marchTimer != 0 && m_army->marchMark < m_army->marchTimer + 64;
    for (size_t i = 0; i < places.size(); ++i) {
        const int32_t tc = places[i][0], tr = places[i][1];
        if (tc < 0 || tr < 0 || tc >= m_view.GetCols() || tr >= m_view.GetRows()) continue;
        bool there = false;
        for (CCreature* t : standing) {
            int32_t oc, orow;
            m_view.ScreenToTile(t->IntX(), t->IntY(), oc, orow);
            there = there || (oc == tc && orow == tr);
        }
        if (there) continue;
        int32_t x, y;
        m_view.TileToScreen(tc, tr, x, y);
        // The look follows from the place in the list and campCount, so the same camp looks the
        // same when shown again. With campCount 3 the third tent has (2 + 3) % 4 = 1 and the
        // parameter 384 + 256 = 640.
        const uint32_t look = static_cast<uint32_t>((i + m_army->campCount) % 4);
        auto* tent = dynamic_cast<CSingleAnim*>(
            m_view.SpawnCreature(x << 16, y << 16, kSingleAnimType, 384u + 256u * look, 0));
        if (!tent || tent->index <= 0) continue;
        if (rising) tent->SetDurationDelta(0, 256);
        m_tents.push_back(FigureHandle(*tent));
    }
}

// The tents come down slowly and are the camp's no more; their cells stay clear of the way.
void CSiegeScene::StrikeCamp() {
    if (m_army && m_campCol >= 0) BlockCampCells(CampPlaces());
    for (CCreature* t : Tents())
        if (auto* tent = dynamic_cast<CSingleAnim*>(t)) tent->SetDurationDelta(0, -256);
    // With the handles dropped, the falling tents no longer count as standing, so a later
    // ShowCamp(true) would pitch new ones on their cells.
    m_tents.clear();
}

// Places a soldier at a cell's pixel position, in 1/65536 pixel. The result is null when the view
// makes no creature or one of another class. Listing the figure is Register's work, not done here.
CSoldierCreature* CSiegeScene::SpawnSoldier(int32_t col, int32_t row, int type, uint32_t parameter,
                                            uint8_t direction) {
    int32_t x, y;
    m_view.TileToScreen(col, row, x, y);
    return dynamic_cast<CSoldierCreature*>(
        m_view.SpawnCreature(x << 16, y << 16, type, parameter, direction));
}

// Moves one cell along a square spiral around the start. Each ring runs size steps in directions
// 0, 64, 128 and 192, and its last step is joined with a diagonal one (160) to the next ring. A
// ring thus yields 4 * size cells. Start with size, steps and dir all 0; false means that the
// search has passed ring 100.
bool CSiegeScene::SpiralNext(int32_t& c, int32_t& r, int32_t& size, int32_t& steps, uint32_t& dir) const {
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
    return size <= 100;
}

// Decides by side and phase whether a figure may start on a cell. Whether something already stands
// there is not looked at; callers test that with CanEnterTile and CellAtLeast.
bool CSiegeScene::CanPlaceFigure(int32_t col, int32_t row, bool nearGate, bool townFigure) {
    CFuerst& a = *m_army;
    if (!a.mapValid || col < 0 || row < 0 || col >= m_view.GetCols() || row >= m_view.GetRows()) return false;
    // Values of 0x7FFF and above are no distances. An army figure is refused all of them, because
    // it couldn't find its way from there; a town figure is refused 0x7FFF alone.
    const uint16_t v = a.GetDistance(static_cast<uint16_t>(col), static_cast<uint16_t>(row));
    const bool inside = m_view.IsWalkableMark(col, row);
    // The town's guards stand behind a closed gate, where the army's map does not reach.
    if (townFigure) return v != 0x7FFF && (a.gateOpen || inside);
    if (v == 0xFFFF || v >= 0x7FFF) return false;
    // In the final battle the army belongs inside the wall, before it outside. A town without an
    // assault point has no such division.
    if (a.attackTimer != 0) return a.assaultCol == SIEGE_NO_CELL || inside;
    if (inside && a.assaultCol != SIEGE_NO_CELL) return false;
    int32_t ac, ar;
    // With the map starting at the assault point a strip before it is kept free: nobody under 8,
    // and from 8 to 11 no swordsmen, who ask with nearGate. Once the gate is open swordsmen may
    // stand right up to it.
    if (ViewCell(a.assaultCol, a.assaultRow, ac, ar) && a.sourceCol == ac && a.sourceRow == ar) {
        if (a.gateOpen && nearGate) return true;
        if (v < 8) return false;
        if (v < 12 && nearGate) return false;
    }
    // At 25 or less the paved ground is kept clear; further off it may be used.
    if (a.DistanceTo(static_cast<int16_t>(col), static_cast<int16_t>(row)) > 25) return true;
    return m_view.GroundKind(col, row) != 24;
}

void CSiegeScene::PlaceArmyFigures(int32_t col, int32_t row, bool withSoldiers) {
    CFuerst& a = *m_army;
    const bool assault = a.assaultCol != SIEGE_NO_CELL;
    const uint32_t swordParam = m_town | 0x20000u;
    int placedLadders = 0;
    // With the march over and the gate still shut, the ladders stand at their gate cells from the
    // start. Both then count as placed even if a cell was missing, so the search below doesn't add
    // more.
    if (a.marchTimer == 0 && !a.gateOpen && assault) {
        int32_t c, r;
        if (ViewCell(a.gateCellACol, a.gateCellARow, c, r))
            if (CSoldierCreature* s = SpawnSoldier(c, r, kSiegeLadderType, m_town + 256u, a.gateDirection))
                ladders[0] = HandleOf(s);
        if (ViewCell(a.gateCellBCol, a.gateCellBRow, c, r))
            if (CSoldierCreature* s = SpawnSoldier(c, r, kSiegeLadderType, m_town + 384u, a.gateDirection))
                ladders[1] = HandleOf(s);
        placedLadders = 2;
    }
    int32_t c = col, r = row, size = 0, steps = 0;
    uint32_t dir = 0;
    const int squireCount = a.princePresent ? 2 : 0;
    // One spiral serves all kinds. Every attempt uses up a cell whether or not a figure fits, so
    // two figures don't share one, and the kinds take turns and mix instead of forming blocks.
    for (int guard = 0; guard < 100000; ++guard) {
        bool needed = false;
        auto tryPlace = [&](int type, uint32_t parameter, bool nearGate) -> CSoldierCreature* {
            needed = true;
            CSoldierCreature* s = nullptr;
            // The phase rules, the ground and the army's own marks must all allow the cell. The
            // mask on the random number leaves one of eight directions.
            if (CanPlaceFigure(c, r, nearGate, false) && m_view.CanEnterTile(c, r, 0) &&
                !a.CellAtLeast(static_cast<int16_t>(c), static_cast<int16_t>(r), 1))
                s = SpawnSoldier(c, r, type, parameter, static_cast<uint8_t>(ViewRandom().Next() & 0xE0));
            if (!SpiralNext(c, r, size, steps, dir)) needed = false;
            return s;
        };
        for (uint8_t k = 0; k < 4; ++k) {
            // The figures shown are capped by kind, however many units there are. The list grows
            // when a figure is registered, so a failed spawn is simply tried again at the next
            // cell.
            const uint32_t want = std::min<uint32_t>(Units(a.attackers[k]), kArmyFiguresAtMost[k]);
            if (withSoldiers && m_armyUnits[k].size() < want) {
                tryPlace(kSoldierTypes[k], k == 0 ? swordParam : m_town + 0u, k == 0);
            }
        }
        if (placedLadders < 2 && assault) {
            if (CSoldierCreature* s = tryPlace(kSiegeLadderType, m_town + 128u * placedLadders, false)) {
                ladders[placedLadders] = HandleOf(s);
                ++placedLadders;
            }
        }
        if (a.princePresent && !SoldierOf(prince)) {
            if (CSoldierCreature* s = tryPlace(kSiegePrinceType, m_town, false)) prince = HandleOf(s);
        } else if (a.princePresent && static_cast<int>(squires.size()) < squireCount) {
            // Squires come only once the prince stands, so they end up on cells after his and
            // close to him.
            if (CSoldierCreature* s = tryPlace(kSiegeSquireType, m_town, false))
                squires.push_back(HandleOf(s));
        }
        if (!needed || size > 100) break;
    }
    // Road guards on the other roads while the army lies there.
    if (a.retreatTimer == 0) {
        for (uint32_t i = 0; i < 4; ++i) {
            if (SoldierOf(roadGuards[i]) || slotStart[i][0] < 0) continue;
            // Until the mark the pair stands where the road enters the map, afterwards at its
            // inner post. With the march over the timer is 0 and the inner post applies.
            const int32_t* cell = a.marchMark < a.marchTimer ? slotStart[i] : slotEnd[i];
            if (CSoldierCreature* s = SpawnSoldier(cell[0], cell[1], kSiegeSwordsmanType,
                                                   m_town | (0x30000u + 0x10000u * i), slotDirection[i / 2]))
                roadGuards[i] = HandleOf(s);
        }
    }
    for (uint8_t k = 0; k < 4; ++k)
        a.figuresShown[k] = static_cast<uint16_t>(m_armyUnits[k].size());
}

void CSiegeScene::PlaceTownDefenders(int32_t col, int32_t row) {
    CFuerst& a = *m_army;
    // In the final battle no town swordsmen are placed. During a retreat they appear only from
    // 7040 ticks after the last plundering.
    if (a.attackTimer != 0) return;
    if (a.retreatTimer != 0 && g_World.tick < g_World.princeRelations[m_town].lastPlunderTick + 7040) return;
    const uint32_t want = std::min<uint32_t>(GuardStrength(0), kGuardFiguresAtMost);
    int32_t c = col, r = row, size = 0, steps = 0;
    uint32_t dir = 0;
    for (int guard = 0; guard < 100000 && m_guardUnits[0].size() < want; ++guard) {
        // The test asks for a mark of at least 2 here, where the army's figures are already turned
        // away by 1.
        if (CanPlaceFigure(c, r, true, true) && m_view.CanEnterTile(c, r, 0) &&
            !a.CellAtLeast(static_cast<int16_t>(c), static_cast<int16_t>(r), 2))
            SpawnSoldier(c, r, kSiegeSwordsmanType, m_town | 0x10000u,
                         static_cast<uint8_t>(ViewRandom().Next() & 0xE0));
        if (!SpiralNext(c, r, size, steps, dir)) break;
    }
}

// The town's archers, crossbowmen and musketeers file out onto the wall beside the gate.
void CSiegeScene::SpawnGateGuards() {
    CFuerst& a = *m_army;
    if (a.assaultCol == SIEGE_NO_CELL) return;
    int32_t missing[4] = {};
    int32_t c = 0;
    for (uint8_t k = 1; k <= 3; ++k) {
        // Figures still wanted for each shooting kind: the town's units up to the cap, less those
        // already shown. The maximum keeps a surplus from counting negative.
        missing[k] = std::max<int32_t>(0, std::min<int32_t>(GuardStrength(k), kGuardFiguresAtMost) -
                                              static_cast<int32_t>(m_guardUnits[k].size()));
        c += missing[k];
    }
    if (c < 1) return;
    const CTown& t = g_World.towns[m_town];
    // A gate of type 56 lies along the other diagonal, so the two files leave it in other
    // directions.
    const bool gate56 =
        a.gates[a.chosenGate] < t.buildingCount && t.buildings[a.gates[a.chosenGate]].type == 56;
    for (int file = 0; file < 2; ++file) {
        int32_t col, row;
        if (!ViewCell(file ? a.outsideGateBCol : a.outsideGateACol,
                      file ? a.outsideGateBRow : a.outsideGateARow, col, row))
            continue;
        uint8_t heading = file == 0 ? (gate56 ? 224 : 32) : (gate56 ? 96 : 160);
        // Three steps out of the gate, then one guard a step.
        const int n = (c + file) / 2;
        for (int step = 0, placed = 0; placed < n && step < 255; ++step) {
            // The file follows the wall: straight on while it continues, otherwise a quarter turn
            // to one side or the other. Where neither goes on the wall ends, and the file with it.
            if (!IsBuildingKindAhead(col, row, heading)) {
                if (IsBuildingKindAhead(col, row, static_cast<uint8_t>(heading + 64)))
                    heading = static_cast<uint8_t>(heading + 64);
                else if (IsBuildingKindAhead(col, row, static_cast<uint8_t>(heading - 64)))
                    heading = static_cast<uint8_t>(heading - 64);
                else
                    break;
            }
            m_view.StepTile(col, row, heading);
            if (step < 2) continue;
            ++placed;
            int32_t left = missing[1] + missing[2] + missing[3];
            if (left <= 0) break;
            // Draws a kind in proportion to what is missing. With 3, 2 and 1 missing the number is
            // 0 to 5: 0 to 2 give kind 1, 3 and 4 kind 2, and 5 kind 3. The count falls only when
            // the spawn worked.
            int32_t rnd = ViewRandom().Next() % left;
            uint8_t k = 1;
            if (rnd >= missing[1]) {
                rnd -= missing[1];
                k = rnd < missing[2] ? 2 : 3;
            }
            if (SpawnSoldier(col, row, kSoldierTypes[k], m_town | 0x10080u, heading)) --missing[k];
        }
    }
}

// Enters a figure in the list of its side and kind, once even if called twice. Kinds above 3 have
// no list, and swordsmen on a wall post are left out so they don't count as siege figures.
void CSiegeScene::Register(CSoldierCreature* figure) {
    const uint8_t k = figure->ListKind();
    if (k > 3) return;
    if (auto* w = dynamic_cast<CSchwertkaempfer*>(figure); w && w->wallPost) return;
    auto& list = figure->IsGuard() ? m_guardUnits[k] : m_armyUnits[k];
    if (std::find(list.begin(), list.end(), figure) == list.end()) list.push_back(figure);
    if (m_army && !figure->IsGuard()) m_army->figuresShown[k] = static_cast<uint16_t>(list.size());
}

// Must run before a figure's memory goes, because the lists hold bare pointers. It clears the
// handles too and takes the figure out of its wall line.
void CSiegeScene::OnFigureRemoved(CSoldierCreature* figure, uint8_t listKind) {
    const uint32_t h = FigureHandle(*figure);
    for (uint32_t& r : roadGuards)
        if (r == h) r = 0;
    for (uint32_t& l : ladders)
        if (l == h) l = 0;
    if (prince == h) prince = 0;
    squires.erase(std::remove(squires.begin(), squires.end(), h), squires.end());
    if (figure->onWall) {
        // The wall line closes behind it.
        for (int l = 0; l < 2; ++l) {
            // The head has no predecessor, so the line's start moves to the next man. For others
            // the chain is followed to the one pointing here. The limit of 1000 ends the walk even
            // if the links ran in a circle.
            if (lineHead[l] == h) {
                lineHead[l] = figure->nextInLine;
                if (lineCount[l]) --lineCount[l];
                continue;
            }
            CSoldierCreature* s = SoldierOf(lineHead[l]);
            for (int guard = 0; s && guard < 1000; ++guard) {
                if (s->nextInLine == h) {
                    s->nextInLine = figure->nextInLine;
                    if (lineCount[l]) --lineCount[l];
                    break;
                }
                s = SoldierOf(s->nextInLine);
            }
        }
    }
    if (listKind > 3) return;
    auto& townList = m_townGuards[listKind];
    townList.erase(std::remove(townList.begin(), townList.end(), figure), townList.end());
    for (int side = 0; side < 2; ++side) {
        auto& list = side == 0 ? m_armyUnits[listKind] : m_guardUnits[listKind];
        // The last entry fills the gap, so the order of these lists carries no meaning.
        auto it = std::find(list.begin(), list.end(), figure);
        if (it == list.end()) continue;
        *it = list.back();
        list.pop_back();
        // A figure marked as dying was counted once when it was claimed, and that count is given
        // back here. One that leaves for another reason doesn't touch it.
        if (figure->dying && m_army) {
            uint16_t& d = side == 0 ? m_army->figuresDying[listKind] : m_army->defendersDying[listKind];
            if (d) --d;
        }
        if (m_army && side == 0) m_army->figuresShown[listKind] = static_cast<uint16_t>(list.size());
    }
}

// Marks one figure near a pixel as dying and returns it, trying the town's side first. It takes
// the first that fits, not the nearest, and returns null if nobody is near or no group owes a
// loss.
CSoldierCreature* CSiegeScene::ClaimNearbyFigure(int32_t x, int32_t y) {
    if (!m_army || !m_army->mapValid) return nullptr;
    for (int side = 1; side >= 0; --side)
        for (uint8_t k = 0; k < 4; ++k) {
            auto& list = side ? m_guardUnits[k] : m_armyUnits[k];
            uint16_t& dead = side ? m_army->defendersDying[k] : m_army->figuresDying[k];
            const uint32_t units = side ? GuardStrength(k) : ArmyStrength(k);
            // Figures are claimed only for losses already suffered. With 10 figures, 8 units and 1
            // dying, 10 is above 9 and one is claimed; then 2 are dying and the group is even.
            if (list.size() <= units + dead) continue;
            for (CSoldierCreature* s : list) {
                if (s->dying) continue;
                // Vertical distance is stretched by 34/22 to match the tiles' shape. With 5 across
                // and 8 down the sum is 5 + 12 = 17 and hits; with 9 down it is 5 + 13 = 18 and
                // misses.
                if (std::abs(s->IntX() - x) + std::abs(s->IntY() - y) * 34 / 22 >= 18) continue;
                s->dying = 1;
                ++dead;
                return s;
            }
        }
    return nullptr;
}

void CSiegeScene::Step() {
    if (!m_army) {
        StepTownGuards();
        return;
    }
    if (ArmyGone() || !m_army->IsActive()) {
        // The army is gone: its figures leave with it.
        Leave(true);
        return;
    }
    // A view that fell more than a day behind the siege (the game ran on while it was not
    // stepped) is built anew; a view that keeps up only follows.
    if (g_World.tick > m_enteredTick + 256) {
        // Leave resets m_town, so it is copied first. The siege may have ended meanwhile, hence
        // the test of m_army after Enter.
        const uint8_t town = m_town;
        Leave(true);
        Enter(town);
        if (!m_army) return;
    }
    m_enteredTick = g_World.tick;
    // The engine is chosen before the guns fire, since DefencesOpenFire aims at the one picked
    // here.
    ChooseNearestEngine();
    if (m_army->attackTimer == 0 && m_army->retreatTimer == 0) StepGateGuards();
    if (m_army->attackTimer == 0 && m_army->retreatTimer == 0) DefencesOpenFire();
    SpawnReinforcements();
    SallyFromGate();
    StepLosses();
    DefenceSmokeAndFire();
    m_engines.Step();
}

void CSiegeScene::RemoveDefenceFire() {
    if (CCreature* f =
            m_defenceFire ? FigureOfHandle(m_view.Creatures(), m_defenceFire, kSingleAnimType) : nullptr)
        m_view.Creatures().Remove(static_cast<uint16_t>(f->index));
    m_defenceFire = 0;
    m_defenceFireStage = 0;
}

// The defence under the army's fire smokes once worn to two thirds and burns below a third,
// the fiercer the less is left of it.
void CSiegeScene::DefenceSmokeAndFire() {
    CFuerst& a = *m_army;
    const auto& list = a.GateDefences();
    const CTown& t = g_World.towns[m_town];
    if (a.targetDefence >= list.size() || list[a.targetDefence].entry >= t.buildingCount) {
        RemoveDefenceFire();
        return;
    }
    const BuildingEntry& b = t.buildings[list[a.targetDefence].entry];
    int32_t px, py;
    m_view.TileToScreen(b.x + m_view.GetOriginCol(), b.y + m_view.GetOriginRow(), px, py);
    // The low 16 bits are the part of its strength the defence has left, with 65536 as the whole.
    // 43691 is two thirds of that and 21846 one third.
    const uint32_t h = a.defenders[SIEGE_ENGINES] & 0xFFFF;
    const uint32_t now = g_FrameClock.frameTime;
    if (h < 43691) {
        // The weaker the defence, the denser the smoke: at half strength a puff comes every 600 +
        // 200 = 800 ms, near zero every 200 ms.
        const uint32_t wait = (h * 1200 >> 16) + 200;
        // The army's smoke clock starts afresh (at its far end) when a gun falls: the next one's
        // smoke then waits its own time.
        if (now >= a.nextSmokeMs) {
            a.lastSmokeMs = a.nextSmokeMs;
            a.nextSmokeMs = now + wait;
            // Up to 10 pixels sideways and 6.47 up or down (in 1/256 pixel).
            const int32_t ox = (static_cast<int32_t>(ViewRandom().Next() % 5120u) - 2560) * 256;
            const int32_t oy = (static_cast<int32_t>(ViewRandom().Next() % 3313u) - 1656) * 256;
            const uint32_t life = (h * 345 >> 16) + 25;
            if (auto* smoke = dynamic_cast<CSingleAnim*>(
                    SpawnEffect((px << 16) + ox, (py << 16) + oy, 0x24u | life << 16, 32))) {
                uint8_t d = 0, strength = 0;
                g_HarbourScene.GetWind(d, strength);
                // The wind's direction and strength give the drift, with 500 added to round the
                // division by 1000. The cosine is subtracted because screen y grows downwards.
                smoke->vx = (SiegeSin(d) * strength + 500) / 1000;
                smoke->vy = (500 - SiegeCos(d) * strength) / 1000;
            }
        } else if (now + wait < a.nextSmokeMs) {
            // Damage shortens the wait, so a puff planned under the longer one is brought forward.
            a.nextSmokeMs = now + wait;
        }
    }
    if (h >= 21846) {
        RemoveDefenceFire();
        return;
    }
    // Three stages of fire: 21845 gives 3 - 2 = 1, 10000 gives 3 - 1 = 2, and below 7282 it is 3.
    const uint8_t stage = static_cast<uint8_t>(3 - (h * 9 >> 16));
    CCreature* f =
        m_defenceFire ? FigureOfHandle(m_view.Creatures(), m_defenceFire, kSingleAnimType) : nullptr;
    // The stage is part of the effect's parameter, so a new stage needs a new effect in place of
    // the old one.
    if (f && m_defenceFireStage != stage) {
        RemoveDefenceFire();
        f = nullptr;
    }
    if (f) {
        f->SetPosition(px, py, f->direction);
        return;
    }
    f = SpawnEffect(px << 16, py << 16, 0x4000B0u + 256u * stage, 32);
    m_defenceFire = f && f->index > 0 ? FigureHandle(*f) : 0;
    // If no effect could be made, both values stay 0 and the next call tries again.
    m_defenceFireStage = m_defenceFire ? stage : 0;
}

// Guards come out of the gate while the town has more units than figures on the wall, one
// per file once the file's first guard has walked on from the gate.
void CSiegeScene::StepGateGuards() {
    CFuerst& a = *m_army;
    for (uint8_t k = 1; k <= 3; ++k)
        for (int file = 0; file < 2; ++file) {
            if (m_guardUnits[k].size() >= std::min<uint32_t>(GuardStrength(k), kGuardFiguresAtMost)) break;
            int32_t c, r;
            if (!ViewCell(file ? a.outsideGateBCol : a.outsideGateACol,
                          file ? a.outsideGateBRow : a.outsideGateARow, c, r))
                continue;
            // The head is the man nearest the gate. The next one waits until he has a place of at
            // least 1 and is no longer walking to place 1, so that they don't come out on top of
            // each other.
            if (const CSoldierCreature* head = SoldierOf(lineHead[file]))
                if (head->placeInLine < 1 ||
                    (head->placeInLine == 1 && head->currentCode == SoldierSeq::Walk))
                    continue;
            // A guard still standing in the gate keeps the next one back.
            if (a.CellAtLeast(static_cast<int16_t>(c), static_cast<int16_t>(r), 1)) continue;
            SpawnSoldier(c, r, kSoldierTypes[k], m_town | 0x10080u, file ? 160 : 32);
        }
}

// Follows the wall from a cell until it meets one of the two gate cells. On success file is the
// gate cell's index, steps the distance and firstStep the direction of the first step. A start on
// the gate cell itself gives 0 steps and leaves firstStep as the caller set it.
bool CSiegeScene::TraceToGate(int32_t col, int32_t row, uint8_t heading, int& file, uint32_t& steps,
                              uint8_t& firstStep) const {
    const CFuerst& a = *m_army;
    int32_t gc[2] = {-1, -1}, gr[2] = {-1, -1};
    ViewCell(a.outsideGateACol, a.outsideGateARow, gc[0], gr[0]);
    ViewCell(a.outsideGateBCol, a.outsideGateBRow, gc[1], gr[1]);
    int32_t c = col, r = row;
    // A wall line is no longer than the place counter goes.
    for (steps = 0; steps < 255; ++steps) {
        for (int f = 0; f < 2; ++f)
            if (c == gc[f] && r == gr[f]) {
                file = f;
                return true;
            }
        if (!IsBuildingKindAhead(c, r, heading)) {
            if (IsBuildingKindAhead(c, r, static_cast<uint8_t>(heading - 64)))
                heading = static_cast<uint8_t>(heading - 64);
            else if (IsBuildingKindAhead(c, r, static_cast<uint8_t>(heading + 64)))
                heading = static_cast<uint8_t>(heading + 64);
            else
                return false;
        }
        if (steps == 0) firstStep = heading;
        m_view.StepTile(c, r, heading);
    }
    return false;
}

// Sorts a guard into the file he can reach along the wall. On false with a figure given and an
// army present, the figure has been removed from the view and must not be used again.
bool CSiegeScene::QueueTownUnit(CSoldierCreature* figure, int32_t col, int32_t row, bool keepDirection) {
    if (!m_army || !figure) return false;
    const uint8_t stored = keepDirection ? figure->lineDirection : figure->direction;
    int file = 0;
    uint32_t steps = 0;
    // Preset for a guard already on the gate cell, where no step is traced: adding 128 again below
    // then gives back his stored direction.
    uint8_t first = static_cast<uint8_t>(stored + 128);
    if (!TraceToGate(col, row, stored, file, steps, first) &&
        !TraceToGate(col, row, static_cast<uint8_t>(stored + 128), file, steps, first)) {
        // Cut off from both gates: the guard leaves the wall.
        m_view.Creatures().Remove(static_cast<uint16_t>(figure->index));
        return false;
    }
    const uint32_t self = FigureHandle(*figure);
    figure->line = static_cast<uint8_t>(file);
    // The direction away from the gate, opposite to the first step towards it: 224 + 128 wraps to
    // 96.
    figure->lineDirection = static_cast<uint8_t>(first + 128);
    // The traced cell is the one the guard stands on or walks to: its place is counted there.
    figure->placeInLine = static_cast<uint8_t>(steps);
    // Into the file by place, the nearest the gate first.
    uint32_t* link = &lineHead[file];
    // Walks a pointer to the link itself, so the head needs no special case. Guards with an equal
    // place stay in front, which keeps the order in which they came.
    for (int guard = 0; guard < 1000; ++guard) {
        CSoldierCreature* s = SoldierOf(*link);
        if (!s || s->placeInLine > figure->placeInLine) break;
        link = &s->nextInLine;
    }
    // The guard must take over the old link before it is overwritten with his own handle, or the
    // rest of the line would be lost.
    figure->nextInLine = *link;
    *link = self;
    ++lineCount[file];
    figure->row = 0;
    RenumberWaitingLine(figure, 3);
    if (m_army->IsActive()) m_army->SetCellBits(static_cast<int16_t>(col), static_cast<int16_t>(row), 1);
    return true;
}

void CSiegeScene::RebuildTownFiles() {
    // The guards are gathered from both lines before anything changes, because queueing rewrites
    // the links this walk follows.
    std::vector<CSoldierCreature*> guards;
    for (int l = 0; l < 2; ++l) {
        CSoldierCreature* s = SoldierOf(lineHead[l]);
        for (int guard = 0; s && guard < 1000; ++guard) {
            guards.push_back(s);
            s = SoldierOf(s->nextInLine);
        }
        lineHead[l] = 0;
        lineCount[l] = 0;
    }
    for (CSoldierCreature* s : guards)
        s->nextInLine = 0;
    // Queued by the cell they are heading for and by their stored line direction, since the way
    // they happen to face may have nothing to do with the wall.
    for (CSoldierCreature* s : guards)
        QueueTownUnit(s, s->targetCol, s->targetRow, true);
}

// The gate's guns fire at the nearest besiegers within reach.
CSiegeEngine* CSiegeScene::CurrentEngine() const {
    if (!m_army) return nullptr;
    const auto& engines = const_cast<CSiegeEngineScene&>(m_engines).Trebuchets();
    // 255 means no engine. ChooseNearestEngine hands out indices below 255 only, so the mark can't
    // be mistaken for one.
    if (m_army->nearestEngine >= engines.size()) return nullptr;
    auto* e = static_cast<CSiegeEngine*>(engines[m_army->nearestEngine]);
    return e->destroyed ? nullptr : e;
}

// The engine aimed at stays while it stands; then the one nearest the assault point.
void CSiegeScene::ChooseNearestEngine() {
    CFuerst& a = *m_army;
    const auto& engines = m_engines.Trebuchets();
    if (engines.empty()) {
        a.nearestEngine = 255;
        return;
    }
    if (CurrentEngine()) return;
    a.nearestEngine = 255;
    int32_t c, r;
    if (!ViewCell(a.assaultCol, a.assaultRow, c, r)) return;
    int32_t ax, ay;
    m_view.TileToScreen(c, r, ax, ay);
    int64_t best = INT64_MAX;
    for (size_t i = 0; i < engines.size() && i < 255; ++i) {
        const auto* e = static_cast<const CSiegeEngine*>(engines[i]);
        if (e->destroyed) continue;
        // The height is scaled by 17/11, so 22 pixels down count like 34 across, and widened to 64
        // bits so the squares can't overflow.
        const int64_t dx = e->IntX() - ax, dy = int64_t(e->IntY() - ay) * 17 / 11;
        const int64_t d = dx * dx + dy * dy;
        // With equal distances the later engine wins.
        if (d <= best) best = d, a.nearestEngine = static_cast<uint8_t>(i);
    }
}

void CSiegeScene::DefencesOpenFire() {
    CFuerst& a = *m_army;
    const auto& list = a.GateDefences();
    const CTown& t = g_World.towns[m_town];
    const uint32_t now = g_FrameClock.frameTime;
    // Guns new to the list wait two seconds before the first shot; those already there keep their
    // clocks.
    m_defenceShotMs.resize(list.size(), now + 2000);
    const size_t standing = m_engines.Standing();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].entry >= t.buildingCount || t.buildings[list[i].entry].work != 0) continue;
        // The signed difference stays right when the millisecond counter wraps: now 5 and due
        // 0xFFFFFFF0 give 21, so the shot is due.
        if (static_cast<int32_t>(now - m_defenceShotMs[i]) < 0) continue;
        const BuildingEntry& b = t.buildings[list[i].entry];
        int32_t sx, sy;
        m_view.TileToScreen(b.x + m_view.GetOriginCol(), b.y + m_view.GetOriginRow(), sx, sy);
        sy -= 11;
        // The guns aim at the army's engine first, then at its shooters, then its swordsmen.
        if (CSiegeEngine* e = CurrentEngine(); e && standing > 0) {
            // 705600 is 840 squared. An engine beyond it doesn't hold the gun back, which goes on
            // to look for soldiers.
            if (SoldierDist(e->IntX() - sx, e->IntY() - sy) <= 705600) {
                FireDefenceAt(i, e->IntX(), e->IntY());
                continue;
            }
        }
        CSoldierCreature* best = nullptr;
        int32_t bestD = 705600;
        for (uint8_t k : {1, 2, 3})
            for (CSoldierCreature* s : m_armyUnits[k]) {
                if (s->dying) continue;
                const int32_t d = SoldierDist(s->IntX() - sx, s->IntY() - sy);
                if (d <= bestD) bestD = d, best = s;
            }
        // Swordsmen are considered only when no shooter is in reach, even if one of them stands
        // closer.
        if (!best)
            for (CSoldierCreature* s : m_armyUnits[0]) {
                if (s->dying) continue;
                const int32_t d = SoldierDist(s->IntX() - sx, s->IntY() - sy);
                if (d <= bestD) bestD = d, best = s;
            }
        // A shot costs the gun five seconds, set in FireDefenceAt; without a target it looks again
        // after half a second.
        if (best)
            FireDefenceAt(i, best->IntX(), best->IntY());
        else
            m_defenceShotMs[i] = now + 500;
    }
}

// In the second half of the final battle the army streams in at the rally point, a figure a
// second, until every unit it has is shown.
void CSiegeScene::SpawnReinforcements() {
    CFuerst& a = *m_army;
    // The timer counts down, so below half of the duration is the second half.
    if (a.attackTimer == 0 || a.attackTimer >= a.attackDuration / 2 || !a.mapValid) return;
    int32_t c, r;
    if (!ViewCell(a.rallyCol, a.rallyRow, c, r)) return;
    if (a.IsActive() && a.CellAtLeast(static_cast<int16_t>(c), static_cast<int16_t>(r), 1)) return;
    const uint32_t now = g_FrameClock.frameTime;
    // A spawn time more than a second ahead is drawn in to one second, so an old clock value can't
    // hold up the stream.
    if (static_cast<int32_t>(a.nextSpawnMs - now) > 1000) a.nextSpawnMs = now + 1000;
    if (static_cast<int32_t>(now - a.nextSpawnMs) < 0) return;
    a.nextSpawnMs = now + 1000;
    // One figure a call, the lowest kind first: archers follow once the swordsmen are complete.
    for (uint8_t k = 0; k < 4; ++k)
        if (m_armyUnits[k].size() < std::min<uint32_t>(ArmyStrength(k), kArmyFiguresAtMost[k])) {
            SpawnSoldier(c, r, kSoldierTypes[k], k == 0 ? (m_town | 0x20000u) : m_town,
                         static_cast<uint8_t>(ViewRandom().Next() & 0xE0));
            return;
        }
}

// While the gate stands open in the siege the town's swordsmen sally out at the assault point,
// as many as the town has.
void CSiegeScene::SallyFromGate() {
    CFuerst& a = *m_army;
    if (!a.mapValid || !a.gateOpen || a.retreatTimer != 0 || a.attackTimer != 0) return;
    int32_t c, r;
    if (!ViewCell(a.assaultCol, a.assaultRow, c, r)) return;
    // A marked assault cell holds the sally back only while the army has swordsmen left.
    if (ArmyStrength(0) > 0 && a.CellAtLeast(static_cast<int16_t>(c), static_cast<int16_t>(r), 1)) return;
    if (m_guardUnits[0].size() >= std::min<uint32_t>(GuardStrength(0), kGuardFiguresAtMost)) return;
    // One a frame: they file out of the gate.
    SpawnSoldier(c, r, kSiegeSwordsmanType, m_town | 0x10000u, a.gateDirection);
}

void CSiegeScene::FireDefenceAt(size_t listIndex, int32_t x, int32_t y) {
    CFuerst& a = *m_army;
    const CTown& t = g_World.towns[m_town];
    const BuildingEntry& b = t.buildings[a.GateDefences()[listIndex].entry];
    int32_t sx, sy;
    m_view.TileToScreen(b.x + m_view.GetOriginCol(), b.y + m_view.GetOriginRow(), sx, sy);
    const int32_t dx = x - sx, dy = y - sy + 11;
    // The shot starts at one of four corners of the gun: 26 to the right or left (26 - 52), and 6
    // below or 28 above (6 - 34), on the side of the target.
    int32_t mx = sx + 26, my = sy + 6;
    if (dx <= 0) mx -= 52;
    if (dy <= 0) my -= 34;
    const bool right = dx > 0;
    uint8_t d;
    // Rounds the line of fire to twelve directions. Steep shots lie 16 off the vertical, flat ones
    // 16 off the horizontal, the rest on the diagonal. With dx 100 and dy -30, 210 is below 300
    // and gives 48; with dy -60, 420 is not, and it gives 32.
    if (std::abs(dx) < std::abs(dy))
        d = dy <= 0 ? (right ? 16 : 240) : (right ? 112 : 144);
    else if (7 * std::abs(dy) < 3 * std::abs(dx))
        d = dy <= 0 ? (right ? 48 : 208) : (right ? 80 : 176);
    else
        d = dy <= 0 ? (right ? 32 : 224) : (right ? 96 : 160);
    static const int8_t fx[16] = {0, 7, 12, 16, 17, 16, 12, 7, 0, -7, -12, -16, -17, -16, -12, -7};
    static const int8_t fy[16] = {-16, -15, -12, -6, 0, 6, 12, 15, 16, 15, 12, 6, 0, -6, -12, -15};
    const int k = d >> 4;
    // The muzzle flash sits a little further out along the line of fire: d = 96 gives k = 6 and an
    // offset of 12 right and 12 down.
    SpawnEffect((mx + fx[k]) << 16, (my + fy[k]) << 16, 0x300025u, d);
    int32_t tc = 0, tr = 0;
    m_view.ScreenToTile(x, y, tc, tr);
    // The target cell is packed into the upper half, column in the top byte and row below it:
    // column 10 and row 20 give 0x0A14, so the whole is 0x0A143008.
    const uint32_t parameter =
        ((static_cast<uint32_t>(tc) * 256 + static_cast<uint32_t>(tr & 0xFF)) << 16) | 0x3008u;
    // The shot carries the town: where it lands, the siege of this town decides whom it hits.
    if (auto* shot =
            dynamic_cast<CSchuss*>(m_view.SpawnCreature(mx << 16, my << 16, kSiegeShotType, parameter, 3)))
        shot->town = m_town;
    const int32_t n = g_pSoundSystem ? g_pSoundSystem->GetSoundListSize(61020) : 0;
    // One of n sounds with consecutive numbers. The test for n also keeps the modulo from dividing
    // by zero.
    if (n > 0) m_view.PlayTileSound(mx, my, 61020 + ViewRandom().Next() % n);
    m_defenceShotMs[listIndex] = g_FrameClock.frameTime + 5000;
}

// A side that lost units loses figures: the shots claim them where they land; a group that
// stays too large for a while gives up its figure nearest an enemy.
void CSiegeScene::StepLosses() {
    const uint32_t now = g_FrameClock.frameTime;
    for (int side = 0; side < 2; ++side)
        for (uint8_t k = 0; k < 4; ++k) {
            auto& list = side ? m_guardUnits[k] : m_armyUnits[k];
            uint16_t& dead = side ? m_army->defendersDying[k] : m_army->figuresDying[k];
            const uint32_t units = side ? GuardStrength(k) : ArmyStrength(k);
            const uint32_t shownUnits =
                std::min<uint32_t>(units, side ? kGuardFiguresAtMost : kArmyFiguresAtMost[k]);
            // The group is in order when the figures not yet dying are no more than the units to
            // be shown. The waiting time then starts over.
            if (list.size() <= shownUnits + dead) {
                excessSince[side][k] = 0;
                continue;
            }
            // Zero means no surplus, so the lowest bit is set to keep a clock reading of 0 from
            // looking like it.
            if (excessSince[side][k] == 0) excessSince[side][k] = now | 1;
            // Small surpluses wait for a shot to claim them, larger ones don't: with 10 units and
            // none dying, 13 figures wait out the delay and 15 give one up at once.
            if (now - excessSince[side][k] < kSiegeLossDelayMs && list.size() <= shownUnits + dead + 4)
                continue;
            excessSince[side][k] = 0;
            const auto& enemies = side ? m_armyUnits : m_guardUnits;
            CSoldierCreature* pick = nullptr;
            int32_t best = INT32_MAX;
            for (CSoldierCreature* s : list) {
                if (s->dying) continue;
                // One below the starting value of best, so that a figure is picked even when there
                // is no enemy to measure against.
                int32_t near = INT32_MAX - 1;
                for (const auto& e : enemies)
                    for (CSoldierCreature* o : e)
                        near = std::min(near, SoldierDist(o->IntX() - s->IntX(), o->IntY() - s->IntY()));
                if (near < best) best = near, pick = s;
            }
            if (pick) {
                // The figure is only marked and counted here; OnFigureRemoved takes the count back
                // when it leaves. At most one per group goes in a call.
                pick->dying = 1;
                ++dead;
            }
        }
}
