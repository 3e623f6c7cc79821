// The town view's figures: spawning, the cell chains, the walking rules of cells, the drawing
// passes over the chains and picking.
#include <algorithm>

#include "2DLib/GraphicsBinding.h"
#include "townview/Creature.h"
#include "townview/CreatureAnimation.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "world/Town.h"
#include "world/World.h"

void CLightningView::CViewCreatures::OnCreatureFinished(CCreature* creature) {
    m_view->OnCreatureFinished(creature);
}

CCreature* CLightningView::SpawnCreature(int32_t x, int32_t y, int type, uint32_t parameter, int direction,
                                         int slot, CCreature* figure) {
    if (m_cols <= 0) return nullptr;
    const bool made = figure == nullptr;
    if (!figure) figure = CreateCreature(type);
    if (!figure) return nullptr;
    // A class whose animation file did not load is never placed: its tables would be empty.
    CCreatureVars* set = figure->GetAnimSet();
    bool loaded = set && set->IsLoaded();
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
    const uint16_t index = slot == 0 ? m_figures.FindFreeSlot(1) : static_cast<uint16_t>(slot);
    if (index == 0) {
        if (made) delete figure;
        return nullptr;
    }
    m_figures.SetSlot(figure, index);
    figure->Place(x, y, static_cast<uint8_t>(direction), static_cast<int16_t>(index), parameter);
    return figure;
}

void CLightningView::OnCreatureFinished(CCreature* figure) {
    if (!figure) return;
    ForgetPathWalker(figure);
    RemoveAnimatedObject(figure);
    m_figures.Remove(static_cast<uint16_t>(figure->index));
}

void CLightningView::ForgetPathWalker(CCreature* figure) {
    for (PathWalkerList& list : m_pathWalkers) {
        auto it = std::find(list.walkers.begin(), list.walkers.end(), figure);
        if (it == list.walkers.end()) continue;
        const size_t i = static_cast<size_t>(it - list.walkers.begin());
        if (i < list.start) {
            --list.start;
        } else if (list.onPath) {
            --list.onPath;
        }
        list.walkers.erase(it);
    }
}

CreatureCell* CLightningView::CreatureCellAt(int32_t c, int32_t r) {
    if (c < 0 || r < 0 || c >= m_cols || r >= m_rows) return nullptr;
    const size_t i = static_cast<size_t>(r) * static_cast<size_t>(m_cols) + static_cast<size_t>(c);
    return i < m_creatures.size() ? &m_creatures[i] : nullptr;
}

const CreatureCell* CLightningView::CreatureCellAt(int32_t c, int32_t r) const {
    return const_cast<CLightningView*>(this)->CreatureCellAt(c, r);
}

void CLightningView::AddCreatureToCell(int32_t c, int32_t r, uint16_t index, uint8_t slot) {
    if (CreatureCell* cell = CreatureCellAt(c, r)) InsertCreatureInCell(*cell, index, slot);
}

void CLightningView::RemoveCreatureFromCell(int32_t c, int32_t r, uint16_t index, uint8_t slot) {
    if (CreatureCell* cell = CreatureCellAt(c, r)) ::RemoveCreatureFromCell(*cell, index, slot);
}

uint8_t CLightningView::GroundKind(int32_t c, int32_t r) const {
    const IsoCell* cell = Cell(0, c, r);
    const CIsoObject* o = cell ? GetObject(cell->let) : nullptr;
    return o ? o->GetTypeCode() : 0;
}

uint8_t CLightningView::UpperKind(int32_t c, int32_t r) const {
    const IsoCell* cell = Cell(1, c, r);
    const CIsoObject* o = cell ? GetObject(cell->let) : nullptr;
    return o ? o->GetTypeCode() : 0;
}

bool CLightningView::IsWalkableMark(int32_t c, int32_t r) const {
    if (!IsTownShown() || !g_World.towns) return true;
    const CPlotMap& plan = g_World.towns[m_location & 0x7F].plotMap;
    if (!plan.HasGrid()) return true;
    const int32_t px = c - m_originCol, py = r - m_originRow;
    if (!plan.IsInGrid(px, py)) return false;
    return (plan.cells[static_cast<size_t>(plan.CellIndex(px, py))] & kPlotInside) != 0;
}

bool CLightningView::CanEnterTile(int32_t c, int32_t r, int32_t, uint16_t ownIndex) const {
    const uint8_t up = UpperKind(c, r);
    if (up != 0 && up != 48 && up != 49) return false;
    if (const CreatureCell* cell = CreatureCellAt(c, r)) {
        uint16_t i = cell->first;
        uint8_t slot = cell->link;
        for (uint32_t guard = 0; i != 0 && guard < 65536; ++guard) {
            CCreature* f = m_figures.Get(i);
            if (!f) break;
            if (static_cast<uint16_t>(f->index) != ownIndex) return false;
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
                path[k][0] = (one[i][k][0] + two[i][n - 1 - k][0]) / 2;
                path[k][1] = (one[i][k][1] + two[i][n - 1 - k][1]) / 2;
            }
        }
        NodePath back(path.rbegin(), path.rend());
        m_forwardPaths.push_back(std::move(path));
        m_backwardPaths.push_back(std::move(back));
    }
}

void CLightningView::SetNodePaths(const std::array<std::vector<NodePath>, 6>& nodes) {
    m_nodes = nodes;
    BuildWalkPaths();
}

// ---- drawing ----

void CLightningView::DrawFigureRow(int32_t r, int32_t c0, int32_t c1, bool overlay) {
    for (int32_t c = c0; c <= c1; ++c) {
        const CreatureCell* cell = CreatureCellAt(c, r);
        if (!cell || !cell->first) continue;
        if (CCreature* head = m_figures.Get(cell->first)) {
            if (overlay)
                head->DrawOverlayInCell(cell->link);
            else
                head->DrawInCell(cell->link);
        }
    }
}

void CLightningView::DrawFigureOverlays() {
    const int32_t vc = VisibleCols(), vr = VisibleRows();
    for (int32_t j = -2; j < vr + 4; ++j)
        DrawFigureRow(m_scrollRow + j, m_scrollCol - 2, m_scrollCol + vc + 1, true);
    m_figures.MarkAllDirty();
    for (CCreature* f : m_animatedObjects)
        f->DrawOverlayInCell(0);
}

// ---- picking ----

CCreature* CLightningView::PickCreature(int32_t x, int32_t y) {
    const int32_t sx = x - FigureOffsetX(), sy = y - FigureOffsetY();
    int32_t c0, r0;
    ScreenToTile(sx, sy, c0, r0);
    CCreature* best = nullptr;
    int32_t bestRow = -1;
    // A figure stands on the cell under its feet: the cells below the point and around it.
    for (int32_t dr = -2; dr <= 8; ++dr)
        for (int32_t dc = -1; dc <= 1; ++dc) {
            const int32_t c = c0 + dc, r = r0 + dr;
            const CreatureCell* cell = CreatureCellAt(c, r);
            if (!cell) continue;
            uint16_t i = cell->first;
            uint8_t slot = cell->link;
            for (uint32_t guard = 0; i != 0 && guard < 65536; ++guard) {
                CCreature* f = m_figures.Get(i);
                if (!f) break;
                const uint8_t mySlot = slot;
                CCreature* next = f->GetNextInCell(slot);
                i = next ? static_cast<uint16_t>(next->index) : 0;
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
                    const int32_t tx = fr->sx + sx - left, ty = fr->sy + sy - top;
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

void CLightningView::SetWeatherParticles(int32_t, int32_t) {
    // Snow flakes and rain drops are not drawn by this view yet.
}

void CLightningView::SpawnAmbientBirds() {
    // Birds are not drawn by this view yet.
}

// ---- templates ----

void CLightningView::LoadCreatureTemplates() {
    m_figures.Clear();
    // "files.lst" of the creature folder names the animation files, each ended by a zero byte.
    std::vector<uint8_t> list;
    if (!ReadIsoFile((m_creaturePath + "files.lst").c_str(), list)) return;
    size_t start = 0;
    for (size_t i = 0; i <= list.size(); ++i) {
        if (i < list.size() && list[i] != 0) continue;
        if (i > start) {
            const std::string name =
                m_creaturePath + std::string(reinterpret_cast<const char*>(&list[start]), i - start);
            std::vector<uint8_t> bytes;
            if (ReadIsoFile(name.c_str(), bytes)) {
                if (CCreature* t = CreateCreature(ReadLcrType(bytes.data(), bytes.size()))) {
                    m_figures.AddTemplate(t);
                    t->Load(name.c_str());
                }
            }
        }
        start = i + 1;
    }
}
