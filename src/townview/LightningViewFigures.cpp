// The town view's figures: spawning, the cell chains, the walking rules of cells, the drawing
// passes over the chains and picking.
#include <algorithm>

#include "2DLib/GraphicsBinding.h"
#include "app/OptionsScreen.h"
#include "commands/Session.h"
#include "townview/Bird.h"
#include "townview/Fahne.h"
#include "townview/Creature.h"
#include "townview/SchneeFlocke.h"
#include "townview/CreatureAnimation.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "townview/Stadttier.h"
#include "world/Kontor.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/World.h"

// Called with a figure whose run is over; the view then removes it, returns it to its pool or puts
// another in its place.
void CLightningView::CViewCreatures::OnCreatureFinished(CCreature* creature) {
    m_view->OnCreatureFinished(creature);
}

void CLightningView::CViewCreatures::OnCreatureRemoved(CCreature* creature) {
    m_view->ForgetFigure(creature);
}

// Places a figure on the map and gives it a slot in the array. Without a figure handed in it makes
// one of the type and deletes it again on failure; a figure handed in stays the caller's when null
// comes back. A slot of 0 asks for the first free one.
CCreature* CLightningView::SpawnCreature(int32_t x, int32_t y, int type, uint32_t parameter, int direction,
                                         int slot, CCreature* figure) {
    if (m_cols <= 0) return nullptr;
    // Remembered before figure is overwritten, since it decides who deletes the figure when a
    // later step fails.
    const bool made = figure == nullptr;
    if (!figure) figure = CreateCreature(type);
    if (!figure) return nullptr;
    // A class whose animation file did not load is never placed: its tables would be empty.
    CCreatureVars* set = figure->GetAnimSet();
    // Rain drops are lines and need no pictures.
    bool loaded = (set && set->IsLoaded()) || type == 33;
    // The templates are asked for a freshly made figure alone. One handed in has to answer for its
    // own set.
    if (!loaded && made) {
        // Classes with variants answer their set only once placed; any loaded template will do.
        for (CCreature* t : m_figures.templates)
            if (t->GetType() == static_cast<uint8_t>(type) && t->GetAnimSet() && t->GetAnimSet()->IsLoaded())
                loaded = true;
    }
    if (!loaded) {
        if (made) delete figure;
        return nullptr;
    }
    // The search begins at 1 because index 0 stands for no figure, both in the cell chains and in
    // the weather pool.
    const uint16_t index = slot == 0 ? m_figures.FindFreeSlot(1) : static_cast<uint16_t>(slot);
    if (index == 0) {
        if (made) delete figure;
        return nullptr;
    }
    // The slot is filled before Place runs: AddCreatureToCell finds a figure through its index, so
    // one that chains itself in while being placed must already be in the array.
    m_figures.SetSlot(figure, index);
    figure->Place(x, y, static_cast<uint8_t>(direction), static_cast<int16_t>(index), parameter);
    return figure;
}

// Decides what follows when a figure has ended. Weather particles go back to their pool, ambient
// animals and birds are replaced at the same position of their list, and whatever matches none of
// these is simply removed at the end.
void CLightningView::OnCreatureFinished(CCreature* figure) {
    if (!figure) return;
    const uint8_t type = figure->GetType();
    // A particle that fell out of sight goes back behind the placed ones, for the spawn step to
    // place again; one beyond what is to be shown is let go.
    if (type == 29 || type == 33) {
        // The pool is kept in two parts: the first m_weatherPlaced entries are on the map, the
        // rest are waiting. The pool holds on to its particles, so the figure is still used after
        // its removal from the array.
        const auto it = std::find(m_weatherPool.begin(), m_weatherPool.end(), figure);
        if (it != m_weatherPool.end()) {
            m_figures.Remove(static_cast<uint16_t>(figure->index));
            const int32_t at = static_cast<int32_t>(it - m_weatherPool.begin());
            if (at < m_weatherPlaced) {
                // Compared before the count drops. With 101 placed and a target of 100 the
                // particle is surplus and goes; with 100 placed it is kept for another turn.
                const bool surplus = m_weatherPlaced > m_weatherTarget;
                --m_weatherPlaced;
                // Swapping with the last placed entry keeps the placed part unbroken. With 5
                // placed and the finished one at 2, entries 2 and 4 change places and 4 remain
                // placed, so the particle is now the first waiting one.
                std::swap(m_weatherPool[static_cast<size_t>(at)],
                          m_weatherPool[static_cast<size_t>(m_weatherPlaced)]);
                if (surplus) {
                    // After the swap the surplus particle sits exactly at m_weatherPlaced. It
                    // leaves the pool before it is deleted, so that no dangling pointer stays
                    // behind.
                    m_weatherPool.erase(m_weatherPool.begin() + m_weatherPlaced);
                    delete figure;
                }
            }
            return;
        }
    }
    // A forest or town animal that left is replaced by one of its kind, out of sight if it can.
    if ((type == 16 || type == 17) && m_options[5]) {
        // With the option off this step is passed over and the animal is removed at the end
        // without a successor.
        std::vector<CCreature*>& kind = type == 16 ? m_forestAnimals : m_townAnimals;
        const auto it = std::find(kind.begin(), kind.end(), figure);
        if (it != kind.end()) {
            const size_t at = static_cast<size_t>(it - kind.begin());
            // The herd outside keeps its kind of beast; the town's animals come as they may.
            const auto* animal = dynamic_cast<const CAnimal*>(figure);
            // The variant is passed plus one, so that 0 can mean no fixed kind: variant 2 becomes
            // parameter 3. It is read here because the figure is not touched again after its
            // removal.
            const uint32_t parameter = type == 16 && animal ? animal->variant + 1u : 0u;
            m_figures.Remove(static_cast<uint16_t>(figure->index));
            CCreature* fresh = SpawnAmbientAnimal(type, true, parameter);
            // The second try drops the wish to be out of sight, so a view that covers the spawn
            // points does not thin out the herd.
            if (!fresh) fresh = SpawnAmbientAnimal(type, false, parameter);
            // The removal has already shortened the list, so the position is capped at its present
            // size. If both tries fail, the list stays one shorter.
            if (fresh) kind.insert(kind.begin() + static_cast<long>(std::min(at, kind.size())), fresh);
            return;
        }
    }
    // A bird that left is replaced by one out of sight, of its variant and height.
    auto bird = std::find(m_birds.begin(), m_birds.end(), figure);
    if (bird != m_birds.end()) {
        const auto* b = static_cast<CBird*>(figure);
        // Variant in the upper half, height in the lower: variant 2 at height 100 gives 2 * 65536
        // + 100 = 131172. Both must be read before the removal.
        const uint32_t parameter = uint32_t(b->variant) << 16 | b->height;
        const size_t at = static_cast<size_t>(bird - m_birds.begin());
        // Its removal takes it out of the birds; the new one takes its place among them.
        m_figures.Remove(static_cast<uint16_t>(figure->index));
        CViewRandom& rnd = ViewRandom();
        // At least 1 each, because both are used as divisors below.
        const int32_t w = std::max(SceneWidth(), 1), h = std::max(SceneHeight(), 1);
        int32_t x = rnd.Next() % w, y = rnd.Next() % h;
        const RECT v = GetVisibleScreenRect();
        const int32_t sx = x + FigureOffsetX(), sy = y + FigureOffsetY();
        // The random point is in scene coordinates and the view in screen coordinates, hence the
        // offsets. The margin of 50 keeps a bird from popping up right at the edge.
        if (sx > v.left - 50 && sx < v.right + 50 && sy > v.top - 50 && sy < v.bottom + 50) {
            // The middle of the scene's quarter away from the view.
            const int32_t cx = (v.left + v.right) / 2 - FigureOffsetX(),
                          cy = (v.top + v.bottom) / 2 - FigureOffsetY();
            // In a scene 4000 wide with the view's middle at 1000, the bird starts at 3000; with
            // the middle at 2500 it starts at 1000.
            x = cx < w / 2 ? w * 3 / 4 : w / 4;
            y = cy < h / 2 ? h * 3 / 4 : h / 4;
        }
        // The position is passed with 16 fraction bits. The direction is one of eight steps of 32
        // in a circle of 256: a random 9 gives 288, which the mask turns into 32.
        if (CCreature* fresh = SpawnCreature(x << 16, y << 16, 15, parameter, (rnd.Next() * 32) & 0xFF))
            m_birds.insert(m_birds.begin() + static_cast<long>(std::min(at, m_birds.size())), fresh);
        return;
    }
    m_figures.Remove(static_cast<uint16_t>(figure->index));
}

// Takes a figure out of everything the view keeps pointers in. A new list of figures has to be
// cleaned here too, or it would keep a pointer to a removed figure. The figure's index must still
// be its slot on entry, because the chains are undone by it.
void CLightningView::ForgetFigure(CCreature* figure) {
    // Out of every cell chain before it is gone: a chain through a freed slot would be read
    // through whatever figure takes the slot next.
    UnchainCreature(*figure);
    ForgetPathWalker(figure);
    RemoveAnimatedObject(figure);
    m_children.erase(std::remove(m_children.begin(), m_children.end(), figure), m_children.end());
    m_birds.erase(std::remove(m_birds.begin(), m_birds.end(), figure), m_birds.end());
    m_townAnimals.erase(std::remove(m_townAnimals.begin(), m_townAnimals.end(), figure), m_townAnimals.end());
    m_forestAnimals.erase(std::remove(m_forestAnimals.begin(), m_forestAnimals.end(), figure),
                          m_forestAnimals.end());
    m_fogClouds.erase(std::remove(m_fogClouds.begin(), m_fogClouds.end(), figure), m_fogClouds.end());
    // A wake is stored as a pair with its figure first, so the entry goes together with the
    // figure.
    m_wakes.erase(
        std::remove_if(m_wakes.begin(), m_wakes.end(), [&](const auto& w) { return w.first == figure; }),
        m_wakes.end());
    // The pool keeps its particles; one out of the array holds no slot any more.
    if (std::find(m_weatherPool.begin(), m_weatherPool.end(), figure) != m_weatherPool.end())
        figure->index = 0;
    // The counter of this type is kept by hand, so it has to follow each removal. The test stops
    // it from going below zero.
    if (figure->GetType() == 26 && m_rats > 0) --m_rats;
}

// Takes one link of a figure out of the chain it hangs in. chainedIn holds the cell's index for
// each link, or -1 for a link in no chain.
void CLightningView::UnchainLink(CCreature& figure, uint8_t slot) {
    if (slot >= figure.chainedIn.size()) return;
    const int32_t at = figure.chainedIn[slot];
    figure.chainedIn[slot] = -1;
    // A stored cell index beyond the present cell array is forgotten without any chain being
    // touched.
    if (at >= 0 && static_cast<size_t>(at) < m_creatures.size())
        ::RemoveCreatureFromCell(m_creatures[static_cast<size_t>(at)], static_cast<uint16_t>(figure.index),
                                 slot);
}

// A figure can hang in several cells at once, one for each link, so each link is undone
// separately.
void CLightningView::UnchainCreature(CCreature& figure) {
    for (size_t k = 0; k < figure.chainedIn.size(); ++k)
        if (figure.chainedIn[k] >= 0) UnchainLink(figure, static_cast<uint8_t>(k));
}

// Takes a figure out of the walkers of each path. Such a list has three parts in a row: those at
// the start, those on the path, and the queued ones, with their lengths in start, onPath and
// queued.
void CLightningView::ForgetPathWalker(CCreature* figure) {
    for (PathWalkerList& list : m_pathWalkers) {
        auto it = std::find(list.walkers.begin(), list.walkers.end(), figure);
        if (it == list.walkers.end()) continue;
        const size_t i = static_cast<size_t>(it - list.walkers.begin());
        // The position tells which count to lower. With start 2 and onPath 3, entry 1 belongs to
        // the start, entry 4 to the path and entry 5 to the queue. A wrong count would shift the
        // borders and move other walkers into another part.
        if (i < list.start) {
            --list.start;
        } else if (i < size_t(list.start) + list.onPath) {
            --list.onPath;
        } else if (list.queued) {
            --list.queued;
        }
        list.walkers.erase(it);
    }
}

// The cells lie row after row, so column 7 of row 3 on a map 100 wide is entry 307. Null comes
// back outside the map and also while the array is smaller than the map's measures.
CreatureCell* CLightningView::CreatureCellAt(int32_t c, int32_t r) {
    if (c < 0 || r < 0 || c >= m_cols || r >= m_rows) return nullptr;
    const size_t i = static_cast<size_t>(r) * static_cast<size_t>(m_cols) + static_cast<size_t>(c);
    return i < m_creatures.size() ? &m_creatures[i] : nullptr;
}

const CreatureCell* CLightningView::CreatureCellAt(int32_t c, int32_t r) const {
    return const_cast<CLightningView*>(this)->CreatureCellAt(c, r);
}

// Hangs one link of a figure into a cell's chain and records where, so that it can be found again
// after the figure has moved. A cell off the map, an empty slot in the array or a link the figure
// does not have leaves everything as it was.
void CLightningView::AddCreatureToCell(int32_t c, int32_t r, uint16_t index, uint8_t slot) {
    CreatureCell* cell = CreatureCellAt(c, r);
    CCreature* figure = m_figures.Get(index);
    if (!cell || !figure || slot >= figure->links.size()) return;
    // The record is fitted to the present number of links before it is read; new entries start as
    // not chained.
    figure->chainedIn.resize(figure->links.size(), -1);
    // A link is in one chain only: one still chained elsewhere leaves that chain first.
    if (figure->chainedIn[slot] >= 0) UnchainLink(*figure, slot);
    InsertCreatureInCell(*cell, index, slot);
    figure->chainedIn[slot] = r * m_cols + c;
}

void CLightningView::RemoveCreatureFromCell(int32_t c, int32_t r, uint16_t index, uint8_t slot) {
    // The link leaves the chain it is in, even when the figure's frame now stands elsewhere.
    CCreature* figure = m_figures.Get(index);
    if (figure && slot < figure->chainedIn.size() && figure->chainedIn[slot] >= 0) {
        UnchainLink(*figure, slot);
        return;
    }
    // Without a record for the link, the cell named by the caller is the one to search.
    if (CreatureCell* cell = CreatureCellAt(c, r)) ::RemoveCreatureFromCell(*cell, index, slot);
}

// Type code of the object on the lower layer, or 0 where there is no cell or no object.
// CanEnterTile accepts just a few of these codes as ground.
uint8_t CLightningView::GroundKind(int32_t c, int32_t r) const {
    const IsoCell* cell = Cell(0, c, r);
    const CIsoObject* o = cell ? GetObject(cell->let) : nullptr;
    return o ? o->GetTypeCode() : 0;
}

uint8_t CLightningView::UpperKind(int32_t c, int32_t r) const {
    const IsoCell* cell = Cell(1, c, r);
    const CIsoObject* o = cell ? GetObject(cell->let) : nullptr;
    const uint8_t t = o ? o->GetTypeCode() : 0;
    // The water's moving surface lies on the water; nothing stands there.
    return t == 20 ? 0 : t;
}

// Tells whether the town's plan marks a cell as inside. Where there is no plan to ask, each cell
// counts as marked, so walking is not blocked by a missing grid.
bool CLightningView::IsWalkableMark(int32_t c, int32_t r) const {
    if (!IsTownShown() || !g_World.towns) return true;
    const CPlotMap& plan = g_World.towns[m_location & 0x7F].plotMap;
    if (!plan.HasGrid()) return true;
    // The plan counts from the map's origin: with the origin at column 10, view column 14 is plan
    // column 4.
    const int32_t px = c - m_originCol, py = r - m_originRow;
    if (!plan.IsInGrid(px, py)) return false;
    return (plan.cells[static_cast<size_t>(plan.CellIndex(px, py))] & kPlotInside) != 0;
}

// A tile can be entered when nothing but types 48 or 49 stands on its upper layer, no other figure
// is chained to it, and its ground is one of four kinds. The walker's own links do not block it,
// since its ownIndex is passed in.
bool CLightningView::CanEnterTile(int32_t c, int32_t r, int32_t, uint16_t ownIndex) const {
    const uint8_t up = UpperKind(c, r);
    if (up != 0 && up != 48 && up != 49) return false;
    if (const CreatureCell* cell = CreatureCellAt(c, r)) {
        uint16_t i = cell->first;
        uint8_t slot = cell->link;
        // The count ends the walk even if a chain ran in a circle: indices have 16 bits, so a
        // proper chain cannot be longer.
        for (uint32_t guard = 0; i != 0 && guard < 65536; ++guard) {
            CCreature* f = m_figures.Get(i);
            if (!f) break;
            if (static_cast<uint16_t>(f->index) != ownIndex) return false;
            // The call also moves slot on to the link by which the next figure hangs in this cell,
            // so index and slot have to advance together.
            f = f->GetNextInCell(slot);
            i = f ? static_cast<uint16_t>(f->index) : 0;
        }
    }
    const uint8_t k = GroundKind(c, r);
    return k == 16 || k == 23 || k == 24 || k == 40;
}

RECT CLightningView::GetVisibleScreenRect() const {
    return RECT{GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()};
}

// The same margin of 50 as for returning birds. The far edges are exclusive: with a view from 0 to
// 800, -50 to 849 counts as near.
bool CLightningView::IsNearView(int32_t x, int32_t y) const {
    const RECT r = GetVisibleScreenRect();
    const int32_t sx = x + FigureOffsetX(), sy = y + FigureOffsetY();
    return sx >= r.left - 50 && sx < r.right + 50 && sy >= r.top - 50 && sy < r.bottom + 50;
}

// Derives the walking lines from the node paths and has to run again whenever those change. The
// forward and backward lists share their indices, so entry i is the same road in both directions.
void CLightningView::BuildWalkPaths() {
    m_forwardPaths.clear();
    m_backwardPaths.clear();
    const auto& one = m_nodes[1];
    const auto& two = m_nodes[2];
    for (size_t i = 0; i < one.size(); ++i) {
        NodePath path = one[i];
        // A road is the middle of its two edge lines; without the second its one line serves.
        if (i < two.size() && two[i].size() == one[i].size()) {
            const size_t n = one[i].size();
            for (size_t k = 0; k < n; ++k) {
                // The second edge line runs the opposite way, so its points are taken from the
                // end: with three points, the first pairs with the third. Edges at (10, 0) and
                // (20, 4) give the middle (15, 2).
                path[k][0] = (one[i][k][0] + two[i][n - 1 - k][0]) / 2;
                path[k][1] = (one[i][k][1] + two[i][n - 1 - k][1]) / 2;
            }
        }
        NodePath back(path.rbegin(), path.rend());
        m_forwardPaths.push_back(std::move(path));
        m_backwardPaths.push_back(std::move(back));
    }
    // One flag for each fishing path, all free again. The flags match m_nodes[4] by index, so they
    // are renewed together with it.
    m_fishingFree.assign(m_nodes[4].size(), 1);
}

namespace {
// How far above its building's cell a warning sign stands.
constexpr int32_t kWarningSignHeight = 40;
} // namespace

// Puts signs over the local merchant's workshops that lack an input. It finds his kontor in the
// shown town, takes each production slot of it, works out how short the inputs are, and then
// refreshes or spawns a sign on each building of that business.
void CLightningView::UpdateWarningSigns() {
    if (!IsTownShown() || !g_World.towns) return;
    const uint16_t local = g_Session.localMerchantIndex;
    const uint8_t town = static_cast<uint8_t>(m_location & 0x7F);
    CTown& t = g_World.towns[town];
    const CKontor* kontor = nullptr;
    uint32_t steps = 0;
    // An index at or past the capacity ends the chain. The step count ends the walk as well if the
    // links ran in a circle.
    for (uint16_t k = t.kontorChainHead; k < g_World.kontorCapacity && steps++ < g_World.kontorCapacity;) {
        const CKontor* candidate = g_World.GetKontor(k);
        if (!candidate) break;
        if (candidate->owner == local) {
            kontor = candidate;
            break;
        }
        k = candidate->nextInTown;
    }
    if (!kontor) return;
    steps = 0;
    for (uint32_t s = kontor->productionHead;
         s < g_World.productionSlotCapacity && steps++ < g_World.productionSlotCapacity;) {
        const ProductionSlot& slot = g_World.productionSlots[s];
        // Moved on before the first continue, so that a skipped slot cannot hold the loop in
        // place.
        s = slot.next;
        if (slot.business <= 3) continue;
        BusinessInfo info{};
        slot.GetInfo(info, kontor->goods);
        // The input shortest of its need sets the colour: red when nothing is left, yellow
        // when almost enough.
        int32_t strength = -1;
        for (int i = 0; i < 2; ++i) {
            const uint8_t in = info.inputs[i];
            // Input numbers from 24 up name no goods and must not reach the stock and demand
            // tables below.
            if (in >= 24 || !info.inputShort[i]) continue;
            const int64_t need = kontor->goods.demand[in], stock = std::max(kontor->goods.stock[in], 0);
            // A stock of 50 against a need of 200 gives 50 * 255 / 200 = 63. The product is formed
            // in 64 bits so that a large stock cannot overflow, and a need of zero counts as fully
            // supplied.
            const int32_t v =
                need > 0 ? static_cast<int32_t>(std::min<int64_t>(stock * 255 / need, 255)) : 255;
            strength = strength < 0 ? v : std::min(strength, v);
        }
        // Still -1 when neither input is short: such a business gets no sign and no refresh.
        if (strength < 0) continue;
        const size_t n = t.buildings.size();
        size_t walked = 0;
        for (uint32_t e = kontor->firstBusiness; e < n && walked++ < n; e = t.buildings[e].next) {
            const BuildingEntry& b = t.buildings[e];
            if (b.type != slot.business) continue;
            const int32_t c = b.x + m_originCol, r = b.y + m_originRow;
            // True means a sign already stands on this cell and has taken the new strength, so no
            // second one is spawned.
            if (CWarnZeichen::Refresh(c, r, static_cast<uint8_t>(strength))) continue;
            int32_t x, y;
            // The sign is told its cell through the parameter, column in the low half and row in
            // the high half. The strength does not fit in there, which is why a second refresh
            // follows the spawn.
            TileToScreen(c, r, x, y);
            // Above the roof of the building standing on that cell.
            if (SpawnCreature(x, y - kWarningSignHeight, 34,
                              static_cast<uint32_t>(c & 0xFFFF) | static_cast<uint32_t>(r) << 16, 0))
                CWarnZeichen::Refresh(c, r, static_cast<uint8_t>(strength));
        }
    }
}

// Spawns a fisherman at the given point if a free fishing path starts near it, otherwise gives
// null. The path is not marked as taken here.
CCreature* CLightningView::SpawnFisherman(int32_t x, int32_t y) {
    // About nine tiles: a house by the water reaches the paths that start off its shore.
    constexpr int64_t kFishingReach = 92251;
    for (size_t i = 0; i < m_nodes[4].size() && i < m_fishingFree.size(); ++i) {
        if (!m_fishingFree[i] || m_nodes[4][i].empty()) continue;
        const int64_t dx = m_nodes[4][i][0][0] - x, dy = m_nodes[4][i][0][1] - y;
        // The reach is a squared distance, about 303 pixels, which saves the root. The first path
        // that fits decides, and a failed spawn is not tried again with the next.
        if (dx * dx + dy * dy < kFishingReach) return SpawnCreature(x << 16, y << 16, 24, 0, 32);
    }
    return nullptr;
}

// The first path of the sixth node set holds the sites; those past kMaxCampSites are cut off.
CLightningView::NodePath CLightningView::CampSites() const {
    if (m_nodes[5].empty()) return {};
    const NodePath& sites = m_nodes[5][0];
    return NodePath(sites.begin(),
                    sites.begin() + static_cast<std::ptrdiff_t>(std::min(sites.size(), kMaxCampSites)));
}

// Reads the line from the first two points of that set's second path. Equal points give false, as
// they have no direction.
bool CLightningView::MarkerLine(std::array<int32_t, 2>& from, std::array<int32_t, 2>& to) const {
    if (m_nodes[5].size() < 2 || m_nodes[5][1].size() < 2) return false;
    from = m_nodes[5][1][0], to = m_nodes[5][1][1];
    return from != to;
}

// The one step that belongs to setting the nodes is rebuilding what is derived from them; without
// it the walking lines would still follow the old roads.
void CLightningView::SetNodePaths(const std::array<std::vector<NodePath>, 6>& nodes) {
    m_nodes = nodes;
    BuildWalkPaths();
}

// ---- drawing ----

void CLightningView::DrawFigureRow(int32_t r, int32_t c0, int32_t c1, bool overlay) {
    for (int32_t c = c0; c <= c1; ++c) {
        const CreatureCell* cell = CreatureCellAt(c, r);
        // An index of 0 marks an empty chain.
        if (!cell || !cell->first) continue;
        DrawCellChain(m_figures.Get(cell->first), cell->link, overlay);
    }
}

void CLightningView::DrawFigureOverlays() {
    const int32_t vc = VisibleCols(), vr = VisibleRows();
    // Rows and columns beyond the visible ones are included because a figure can reach into the
    // view from a cell outside it.
    for (int32_t j = -2; j < vr + 4; ++j)
        DrawFigureRow(m_scrollRow + j, m_scrollCol - 2, m_scrollCol + vc + 1, true);
    m_figures.MarkAllDirty();
    // These figures are drawn from their own list after the rows, each through its first link.
    for (CCreature* f : m_animatedObjects)
        f->DrawOverlayInCell(0);
}

// ---- picking ----

void CLightningView::PickStripCells(int32_t c0, int32_t r0,
                                    std::vector<std::pair<int32_t, int32_t>>& out) const {
    // A figure stands on the cell under its feet and reaches up: five strips running south from
    // the neighbours west to east of the point's cell, the middle ones longest, as tall as the
    // tallest figure the town's data holds.
    static constexpr uint8_t kStart[5] = {192, 224, 0, 32, 64};
    static constexpr int32_t kExtra[5] = {0, 1, 2, 1, 0};
    // The caller's list is replaced, not added to.
    out.clear();
    for (int32_t k = 0; k < 5; ++k) {
        int32_t c = c0, r = r0;
        StepTile(c, r, kStart[k]);
        // With a tallest strip of 3 the five strips have 4, 5, 6, 5 and 4 cells. Cells off the map
        // are listed too; PickCreature skips them when the lookup gives null.
        for (int32_t n = 0; n <= std::max(m_maxCreatureStrip, 0) + kExtra[k]; ++n) {
            out.emplace_back(c, r);
            StepTile(c, r, 128);
        }
    }
}

// Finds the frontmost figure with a solid pixel under a screen point, or null. It gathers the
// cells whose figures could reach the point, then tests each figure's frame rectangle and last its
// texture, so the costly lock is done for few.
CCreature* CLightningView::PickCreature(int32_t x, int32_t y) {
    const int32_t sx = x - FigureOffsetX(), sy = y - FigureOffsetY();
    int32_t c0, r0;
    ScreenToTile(sx, sy, c0, r0);
    CCreature* best = nullptr;
    int32_t bestRow = -1;
    std::vector<std::pair<int32_t, int32_t>> cells;
    PickStripCells(c0, r0, cells);
    for (const auto& [c, r] : cells) {
        const CreatureCell* cell = CreatureCellAt(c, r);
        if (!cell) continue;
        uint16_t i = cell->first;
        uint8_t slot = cell->link;
        for (uint32_t guard = 0; i != 0 && guard < 65536; ++guard) {
            CCreature* f = m_figures.Get(i);
            if (!f) break;
            // Kept because the next call overwrites slot, while the frame needed below belongs to
            // this figure's own link.
            const uint8_t mySlot = slot;
            CCreature* next = f->GetNextInCell(slot);
            i = next ? static_cast<uint16_t>(next->index) : 0;
            // A higher row lies further south and so in front. Within the same row a later hit
            // replaces an earlier one.
            if (!f->IsPickable() || r < bestRow) continue;
            const CreatureFrame* fr = f->GetFrame(mySlot);
            if (!fr) continue;
            POINT p;
            f->GetPosition(p);
            const int32_t left = p.x + fr->dx, top = p.y + fr->dy;
            if (sx < left || sy < top || sx >= left + fr->w || sy >= top + fr->h) continue;
            RynLockInfo info{};
            const uint32_t tex = f->GetTexture();
            bool opaque = false;
            if (tex && ryn_LockTexture(static_cast<int32_t>(tex), &info) && info.pixels) {
                // From the point inside the frame to the point in the texture: a frame at 100 in
                // the sheet, clicked 7 pixels from its left edge, reads column 107.
                const int32_t tx = fr->sx + sx - left, ty = fr->sy + sy - top;
                // The pitch is in bytes and a pixel takes four, hence the division. The top byte
                // is the opacity: from 0x40, a quarter, the pixel counts as hit, so faint edges
                // let the click through.
                if (tx < info.width && ty < info.height)
                    opaque = (info.pixels[static_cast<size_t>(ty) * static_cast<size_t>(info.pitch / 4) +
                                          static_cast<size_t>(tx)] >>
                              24) >= 0x40;
                ryn_UnlockTexture(static_cast<int32_t>(tex));
            }
            if (!opaque) continue;
            best = f;
            bestRow = r;
        }
    }
    return best;
}

// ---- objects beside the chains ----

void CLightningView::AddAnimatedObject(CCreature* figure) {
    if (figure &&
        std::find(m_animatedObjects.begin(), m_animatedObjects.end(), figure) == m_animatedObjects.end())
        m_animatedObjects.push_back(figure);
}

void CLightningView::RemoveAnimatedObject(CCreature* figure) {
    m_animatedObjects.erase(std::remove(m_animatedObjects.begin(), m_animatedObjects.end(), figure),
                            m_animatedObjects.end());
}

// Replaces the flock by up to 20 new birds at random places.
void CLightningView::SpawnAmbientBirds() {
    // Each removal takes its bird out of the list.
    const std::vector<CCreature*> old = m_birds;
    // The loop runs over a copy, as erasing from m_birds while walking it would break the
    // iteration.
    for (CCreature* b : old)
        m_figures.Remove(static_cast<uint16_t>(b->index));
    m_birds.clear();
    // Tested after the removal, so switching the detail off also clears the birds already there.
    if (!GetDetailFlag() || m_cols <= 0) return;
    CViewRandom& rnd = ViewRandom();
    const int32_t w = std::max(SceneWidth(), 1), h = std::max(SceneHeight(), 1);
    for (int32_t i = 0; i < 20; ++i) {
        const int32_t x = rnd.Next() % w, y = rnd.Next() % h;
        if (CCreature* b = SpawnCreature(x << 16, y << 16, 15, 0, (rnd.Next() * 32) & 0xFF))
            m_birds.push_back(b);
    }
    // Low birds first: the higher ones pass over them.
    for (size_t i = 0; i < m_birds.size(); ++i) {
        size_t low = i;
        for (size_t j = i + 1; j < m_birds.size(); ++j)
            if (static_cast<CBird*>(m_birds[j])->height < static_cast<CBird*>(m_birds[low])->height) low = j;
        std::swap(m_birds[i], m_birds[low]);
    }
}

// Spawns one animal at a spawn point: type 16 uses the first set of points, others the second. The
// caller has to enter the result in the matching list, because a finished animal is replaced only
// if it is found there.
CCreature* CLightningView::SpawnAmbientAnimal(int type, bool away, uint32_t parameter) {
    int32_t c, r;
    if (!FindSpawnPoint(c, r, type == 16 ? 0 : 1, away, false)) return nullptr;
    int32_t x, y;
    CellFigurePos(c, r, x, y);
    return SpawnCreature(x, y, type, parameter, (ViewRandom().Next() & 7) * 32);
}

// Starts the town's animals afresh: up to 10 of type 17 and 20 of type 16.
void CLightningView::SpawnTownAnimals() {
    for (std::vector<CCreature*>* kind : {&m_townAnimals, &m_forestAnimals}) {
        const std::vector<CCreature*> old = *kind;
        for (CCreature* f : old)
            m_figures.Remove(static_cast<uint16_t>(f->index));
        kind->clear();
    }
    // The old animals are gone by now, so a map that lacks one of the three sets of points ends up
    // with none.
    if (m_spawns[0].empty() || m_spawns[1].empty() || m_spawns[2].empty()) return;
    for (int32_t i = 0; i < 10; ++i)
        if (CCreature* f = SpawnAmbientAnimal(17, false)) m_townAnimals.push_back(f);
    for (int32_t i = 0; i < 20; ++i)
        if (CCreature* f = SpawnAmbientAnimal(16, false)) m_forestAnimals.push_back(f);
}

void CLightningView::RemoveAmbientFigures() {
    // Each removal takes its figure out of its list.
    for (std::vector<CCreature*>* kind : {&m_birds, &m_forestAnimals, &m_townAnimals}) {
        const std::vector<CCreature*> old = *kind;
        for (CCreature* f : old)
            m_figures.Remove(static_cast<uint16_t>(f->index));
        kind->clear();
    }
}

// Shows or removes the fog. Asking again while clouds are there changes nothing.
void CLightningView::ShowFogClouds(bool shown) {
    if (!shown) {
        const std::vector<CCreature*> clouds = m_fogClouds;
        for (CCreature* f : clouds)
            m_figures.Remove(static_cast<uint16_t>(f->index));
        m_fogClouds.clear();
        return;
    }
    const int32_t w = SceneWidth(), h = SceneHeight();
    if (!m_fogClouds.empty() || w <= 0 || h <= 0) return;
    // Fog needs a weather level of at least 3. Without an options screen the level counts as 2,
    // which gives no fog.
    if ((g_pOptionsScreen ? g_pOptionsScreen->GetOption(OPT_WEATHER) : 2) < 3) return;
    // Twenty rows of five, each cloud somewhere in its fifth of the width, shifted a tenth left.
    for (int32_t row = 0; row < 20; ++row)
        for (int32_t k = 0; k < 5; ++k) {
            // At width 1000 the third cloud of a row starts at 400, gains 0 to 199 and loses 100,
            // so it lies between 300 and 499.
            const int32_t x = k * w / 5 + ViewRandom().Next() % std::max(1, w / 5) - w / 10;
            // Fog clouds take whole pixels.
            if (CCreature* f = SpawnCreature(x, row * (h / 20), 28, 0, 0)) m_fogClouds.push_back(f);
        }
}

// Draws what floats above the town, from particles over fog to birds.
void CLightningView::DrawSkyFigures() {
    for (CCreature* f : m_weatherPool)
        if (f->index) f->DrawInCell(0);
    if (!m_fogClouds.empty()) {
        // The constant colour applies to later drawing as well, so the previous one is put back
        // after the clouds.
        const uint32_t previous = ryn_SetConstantColor(m_colours.current[2]);
        for (CCreature* f : m_fogClouds)
            f->DrawInCell(0);
        ryn_SetConstantColor(previous);
    }
    // The overlays of all birds come first, so that none of them covers a bird.
    for (CCreature* b : m_birds)
        b->DrawOverlayInCell(0);
    for (CCreature* b : m_birds)
        b->DrawInCell(0);
}

// ---- templates ----

void CLightningView::LoadCreatureTemplates() {
    // Old templates go first, so loading again does not double them.
    m_figures.Clear();
    for (const std::string& name : CreatureFileNames(m_creaturePath, m_creatureFormat)) {
        std::vector<uint8_t> bytes;
        if (!ReadIsoFile(name.c_str(), bytes)) continue;
        // The type comes from the file's own data. A type that yields no figure is skipped, and
        // the template is added before its pictures load, which is why SpawnCreature asks
        // IsLoaded.
        if (CCreature* t = CreateCreature(ReadLcrType(bytes.data(), bytes.size()))) {
            m_figures.AddTemplate(t);
            t->Load(name.c_str());
        }
    }
}
