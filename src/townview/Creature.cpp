// The figure base: frames, rectangles, drawing, the move protocol and the cell chains.
#include "townview/Creature.h"

#include <algorithm>
#include <cstdio>

#include "2DLib/GraphicsBinding.h"
#include "townview/LightningView.h"

namespace {

// ox and oy are the view's offset, while dx and dy lead from the figure's position to the frame's
// top left corner. Right and bottom lie just outside the frame.
RECT FrameRect(const CreatureFrame& f, const CCreaturePlacement& pl, int32_t ox, int32_t oy) {
    RECT r;
    r.left = ox + pl.IntX() + f.dx;
    r.top = oy + pl.IntY() + f.dy;
    r.right = r.left + f.w;
    r.bottom = r.top + f.h;
    return r;
}

} // namespace

RECT UnionRect(const RECT& a, const RECT& b) {
    // A missing frame yields an empty rectangle at 0, 0; joining it blindly would stretch the
    // result to the origin.
    if (IsRectEmpty(a)) return b;
    if (IsRectEmpty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// ---- sets ----

void CCreatureVars::Release() {
    // The set object itself stays alive. With directions at 0 the frame lookups return null, so
    // figures still pointing at it draw nothing.
    parameter = type = 0;
    speed = 0;
    period = 1;
    directions = 0;
    frames.clear();
    overlay.clear();
    frameCounts.clear();
    parts.clear();
    sequences.clear();
    classBlock.clear();
    partsFlag = 0;
    texture = overlayTexture = 0;
    largestParts = 0;
}

// Returns the count after adding, which is the new set's index plus one.
uint32_t CCreatureVarsList::AddSet() {
    sets.push_back(new CCreatureVars());
    return Count();
}

// The list owns its sets, so pointers to them are dead after this.
void CCreatureVarsList::Clear() {
    for (CCreatureVars* s : sets)
        delete s;
    sets.clear();
}

// ---- links ----

void CCellLinks::AllocLinks(uint32_t count) {
    // A figure always keeps at least one link, even when it has no parts.
    const size_t n = std::max<uint32_t>(count, 1);
    chainedIn.resize(links.size(), -1);
    // A chained link is not forgotten: its chain goes through it.
    size_t keep = n;
    // Finds the highest chained link beyond the wanted size. With 2 wanted and link 4 still
    // chained, 5 links remain. Cutting it off would break the cell chain running through it.
    for (size_t i = n; i < chainedIn.size(); ++i)
        if (chainedIn[i] >= 0) keep = i + 1;
    links.resize(keep);
    chainedIn.resize(keep, -1);
    // Only links outside any chain are reset; the others still lead to the next figure.
    for (size_t i = 0; i < keep; ++i)
        if (chainedIn[i] < 0) links[i] = CellLink{};
}

void CCellLinks::AllocLinksForSet(const CCreatureVars* set) {
    // Room for the frame with the most parts, so a change of phase needs no new links.
    AllocLinks(set && set->partsFlag ? set->largestParts : 1);
}

// ---- frames ----

uint32_t DirectionIndex(uint8_t d, uint32_t n) {
    if (n == 0) return 0;
    // Rounds the 256 steps of a circle to the nearest of n directions. With n = 8, 32 gives 1, and
    // 250 rounds up to 8, which the mask turns back into 0. The mask requires n to be a power of
    // two.
    return ((static_cast<uint32_t>(d) * n + 128u) / 256u) & (n - 1u);
}

const CreatureFrame* CurrentFrame(const CCreatureVars* set, const CCreaturePlacement& pl) {
    // A released set or one with incomplete frame lists counts as having no frame. Callers take
    // null as nothing to draw, and a non-null result also proves that set is not null.
    if (!set || set->directions == 0 || set->frames.size() != set->directions) return nullptr;
    const uint32_t d = DirectionIndex(pl.direction, set->directions);
    const auto& list = set->frames[d];
    return pl.phase < list.size() ? &list[pl.phase] : nullptr;
}

const CreatureFrame* CurrentOverlay(const CCreatureVars* set, const CCreaturePlacement& pl) {
    // Overlays are optional, so their list is checked apart from the frames.
    if (!set || set->overlay.size() != set->directions || set->directions == 0) return nullptr;
    const uint32_t d = DirectionIndex(pl.direction, set->directions);
    const auto& list = set->overlay[d];
    return pl.phase < list.size() ? &list[pl.phase] : nullptr;
}

// Null also tells the callers that the figure is drawn as one piece.
const CreaturePartList* CurrentParts(const CCreatureVars* set, const CCreaturePlacement& pl) {
    if (!set || !set->partsFlag || set->parts.size() != set->directions || set->directions == 0)
        return nullptr;
    const uint32_t d = DirectionIndex(pl.direction, set->directions);
    const auto& list = set->parts[d];
    return pl.phase < list.size() ? &list[pl.phase] : nullptr;
}

bool GetCreatureRects(RECT* frameRect, RECT* overlayRect, const CCreatureVars* set,
                      const CCreaturePlacement& pl, const CreatureOffsets& offsets) {
    const int32_t ox = g_pLightningView ? g_pLightningView->FigureOffsetX() : 0;
    const int32_t oy = g_pLightningView ? g_pLightningView->FigureOffsetY() : 0;
    if (frameRect) {
        const CreatureFrame* f = CurrentFrame(set, pl);
        *frameRect = f ? FrameRect(*f, pl, ox + offsets.frameDx, oy + offsets.frameDy) : RECT{0, 0, 0, 0};
    }
    // Without overlays the result is true only if none was asked for, and overlayRect is not
    // written. Callers that pass one must initialise it or heed the result.
    if (!set || set->overlay.empty()) return overlayRect == nullptr;
    if (overlayRect) {
        const CreatureFrame* o = CurrentOverlay(set, pl);
        *overlayRect =
            o ? FrameRect(*o, pl, ox + offsets.overlayDx, oy + offsets.overlayDy) : RECT{0, 0, 0, 0};
    }
    return true;
}

namespace {
// Joins frame and overlay, so that one redraw covers the figure with its shadow.
void BoundsWith(RECT& out, const CCreatureVars* set, const CCreaturePlacement& pl,
                const CreatureOffsets& offsets) {
    RECT f{0, 0, 0, 0}, o{0, 0, 0, 0};
    if (GetCreatureRects(&f, &o, set, pl, offsets))
        out = UnionRect(f, o);
    else
        out = f;
}
} // namespace

void GetCreatureBounds(RECT& out, const CCreatureVars* set, const CCreaturePlacement& pl) {
    BoundsWith(out, set, pl, {});
}

void InvalidateCreature(const RECT* extra, const CCreatureVars* set, const CCreaturePlacement& pl) {
    RECT r;
    GetCreatureBounds(r, set, pl);
    // The extra rectangle lets a caller join the area a figure has just left with the one it now
    // takes.
    if (extra) r = UnionRect(r, *extra);
    if (g_pLightningView && !IsRectEmpty(r)) g_pLightningView->InvalidateSceneRect(r);
}

bool IsCreatureOnScreen(const CCreatureVars* set, const CCreaturePlacement& pl) {
    if (!g_pLightningView) return false;
    RECT r;
    GetCreatureBounds(r, set, pl);
    const RECT v = g_pLightningView->GetVisibleScreenRect();
    // The strict comparison means that merely touching the edge does not count, and an empty
    // rectangle is never on screen.
    return std::max(r.left, v.left) < std::min(r.right, v.right) &&
           std::max(r.top, v.top) < std::min(r.bottom, v.bottom);
}

void DrawCreatureFrame(const CCreatureVars* set, const CCreaturePlacement& pl) {
    const CreatureFrame* f = CurrentFrame(set, pl);
    if (!f || !set->texture || !g_pLightningView) return;
    // The render source is global drawing state, so the previous one is put back after the blit.
    const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(set->texture));
    ryn_DrawBitmapRect(f->sx, f->sy, g_pLightningView->FigureOffsetX() + pl.IntX() + f->dx,
                       g_pLightningView->FigureOffsetY() + pl.IntY() + f->dy, f->w, f->h);
    ryn_SetRenderSource(previous);
}

void DrawCreatureOverlay(const CCreatureVars* set, CCreaturePlacement& pl) {
    // A figure linked into several cells comes up once per link, but its overlay must be blended
    // only once. The flag drops after a real draw and stays set when the frame or texture is
    // missing.
    if (!pl.overlayPending) return;
    const CreatureFrame* f = CurrentOverlay(set, pl);
    if (!f || !set->overlayTexture || !g_pLightningView) return;
    const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(set->overlayTexture));
    ryn_DrawBitmapRect(f->sx, f->sy, g_pLightningView->FigureOffsetX() + pl.IntX() + f->dx,
                       g_pLightningView->FigureOffsetY() + pl.IntY() + f->dy, f->w, f->h);
    ryn_SetRenderSource(previous);
    pl.overlayPending = 0;
}

void DrawCreaturePart(const CCreatureVars* set, const CCreaturePlacement& pl, uint32_t part) {
    const CreaturePartList* list = CurrentParts(set, pl);
    // The parts list changes with phase and direction, so a link slot may lie beyond the current
    // one; such a part is skipped.
    if (!list || part >= list->parts.size() || !set->texture || !g_pLightningView) return;
    const CreatureFrame& f = list->parts[part];
    const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(set->texture));
    ryn_DrawBitmapRect(f.sx, f.sy, g_pLightningView->FigureOffsetX() + pl.IntX() + f.dx,
                       g_pLightningView->FigureOffsetY() + pl.IntY() + f.dy, f.w, f.h);
    ryn_SetRenderSource(previous);
}

// The key is the y of the figure's bottom edge, so figures lower on the screen sort later and
// cover those behind. With parts, the base part alone decides, which gives all parts of a figure
// the same key.
uint32_t GetDepthKeyOf(const CCreatureVars* set, const CCreaturePlacement& pl) {
    const CreaturePartList* list = CurrentParts(set, pl);
    if (list && list->base < list->parts.size()) {
        const CreatureFrame& b = list->parts[list->base];
        return static_cast<uint32_t>(pl.IntY() + b.dy + b.h);
    }
    const CreatureFrame* f = CurrentFrame(set, pl);
    if (!f) return static_cast<uint32_t>(pl.IntY());
    return static_cast<uint32_t>(pl.IntY() + f->dy + f->h);
}

int32_t GetHeightOf(const CCreatureVars* set) {
    if (!set || set->directions == 0 || set->frames.size() != set->directions) return 0;
    const uint32_t n = set->directions;
    // Uses the first frame of direction 32, or of 128 if that has none; with 8 directions these
    // are lists 1 and 4. The frame's top lies above the position, so dy is negated to give a
    // height.
    uint32_t d = ((32u * n + 128u) / 256u) & (n - 1u);
    if (set->frames[d].empty()) d = ((128u * n + 128u) / 256u) & (n - 1u);
    if (set->frames[d].empty()) return 0;
    return -set->frames[d][0].dy;
}

// ---- chains ----

namespace {

// The cell under the bottom centre of each part (one part: the frame itself).
template <class Fn>
void ForEachPartCell(const CCreatureVars* set, const CCreaturePlacement& pl, int32_t ax, int32_t ay, Fn fn) {
    // Linking and unlinking both use this walk, so they find the same cells as long as position,
    // phase, direction and anchor offset are the same.
    if (!g_pLightningView) return;
    const int32_t x = pl.IntX() + ax, y = pl.IntY() + ay;
    const CreaturePartList* list = CurrentParts(set, pl);
    if (list) {
        // Parts are visited from last to first; the slot passed on is the part's own index.
        for (size_t k = list->parts.size(); k-- > 0;) {
            const CreatureFrame& p = list->parts[k];
            int32_t c, r;
            g_pLightningView->ScreenToTile(x + p.dx + p.w / 2, y + p.dy + p.h, c, r);
            fn(c, r, static_cast<uint8_t>(k));
        }
        return;
    }
    const CreatureFrame* f = CurrentFrame(set, pl);
    if (!f) return;
    int32_t c, r;
    g_pLightningView->ScreenToTile(x + f->dx + f->w / 2, y + f->dy + f->h, c, r);
    fn(c, r, 0);
}

} // namespace

void LinkCreatureParts(const CCreatureVars* set, CMultiCreature& c, int32_t ax, int32_t ay) {
    // Links are allocated on first use. Slots beyond them are skipped instead of growing the
    // vector, which would move links that others may be reading.
    if (c.links.empty()) c.AllocLinksForSet(set);
    ForEachPartCell(set, c, ax, ay, [&](int32_t col, int32_t row, uint8_t slot) {
        if (slot < c.links.size())
            g_pLightningView->AddCreatureToCell(col, row, static_cast<uint16_t>(c.index), slot);
    });
}

// Must run before position, phase or direction change. Afterwards the walk would search the new
// cells and leave the old ones pointing at this figure.
void UnlinkCreatureParts(const CCreatureVars* set, CMultiCreature& c, int32_t ax, int32_t ay) {
    ForEachPartCell(set, c, ax, ay, [&](int32_t col, int32_t row, uint8_t slot) {
        if (slot < c.links.size())
            g_pLightningView->RemoveCreatureFromCell(col, row, static_cast<uint16_t>(c.index), slot);
    });
}

// First half of a move: note the old area, then leave the cells. The caller changes position,
// phase or direction only after this and finishes with EndCreatureMove, using the same offsets if
// the anchor has not moved.
void BeginCreatureMove(const CCreatureVars* set, CMultiCreature& c, RECT* rect, const CreatureOffsets& o) {
    RECT r;
    BoundsWith(r, set, c, o);
    // With rect the old area is handed back, to be joined with the new one in a single redraw;
    // without it the area is invalidated at once.
    if (rect)
        *rect = r;
    else if (g_pLightningView && !IsRectEmpty(r))
        g_pLightningView->InvalidateSceneRect(r);
    UnlinkCreatureParts(set, c, o.anchorDx, o.anchorDy);
}

void EndCreatureMove(const CCreatureVars* set, CMultiCreature& c, const RECT* rect,
                     const CreatureOffsets& o) {
    // The cells are found from the new position, so the figure must have its final state by now.
    LinkCreatureParts(set, c, o.anchorDx, o.anchorDy);
    RECT r;
    BoundsWith(r, set, c, o);
    if (rect) r = UnionRect(r, *rect);
    if (g_pLightningView && !IsRectEmpty(r)) g_pLightningView->InvalidateSceneRect(r);
}

CMultiCreature* CreatureAt(uint16_t index) {
    // Chains use index 0 as their end mark, so no chained figure can have it.
    return g_pLightningView ? g_pLightningView->Creatures().Get(index) : nullptr;
}

namespace {

// The pointer leads into the figure's vector and must not be kept across AllocLinks.
CellLink* LinkOf(uint16_t index, uint8_t slot) {
    CMultiCreature* c = CreatureAt(index);
    return c && slot < c->links.size() ? &c->links[slot] : nullptr;
}

} // namespace

// Whether the link (index, slot) is in the cell's chain already.
static bool IsInChain(const CreatureCell& cell, uint16_t index, uint8_t slot) {
    uint16_t cur = cell.first;
    uint8_t curSlot = cell.link;
    // The bound ends the search even in a chain that already loops.
    for (uint32_t steps = 0; cur != 0 && steps < kMaxChainSteps; ++steps) {
        if (cur == index && curSlot == slot) return true;
        const CellLink* l = LinkOf(cur, curSlot);
        if (!l) return false;
        cur = l->next;
        curSlot = l->slot;
    }
    return false;
}

void InsertCreatureInCell(CreatureCell& cell, uint16_t index, uint8_t slot) {
    CMultiCreature* fresh = CreatureAt(index);
    CellLink* own = LinkOf(index, slot);
    if (!fresh || !own) return;
    // Inserted twice, a link would point at itself or close the chain behind it.
    if (IsInChain(cell, index, slot)) return;
    if (cell.first == 0) {
        cell.first = index;
        cell.link = slot;
        *own = CellLink{};
        return;
    }
    // The chain runs from the smallest key to the largest, back to front. Among equal keys the
    // newcomer goes last: 120 put into 100, 120, 130 lands after the old 120.
    const uint32_t k = fresh->GetDepthKey();
    CMultiCreature* head = CreatureAt(cell.first);
    // A head that no longer resolves to a figure has no key to compare, so the new link goes in
    // front of it.
    if (!head || k < head->GetDepthKey()) {
        *own = CellLink{cell.first, cell.link, own->spare};
        cell.first = index;
        cell.link = slot;
        return;
    }
    uint16_t cur = cell.first;
    uint8_t curSlot = cell.link;
    // A chain is never longer than the figures there are; the bound guards a broken link.
    for (uint32_t guard = 0; guard < kMaxChainSteps; ++guard) {
        CellLink* l = LinkOf(cur, curSlot);
        if (!l) return;
        CMultiCreature* next = l->next ? CreatureAt(l->next) : nullptr;
        // The place is found when the next key is larger, the chain ends or the next figure does
        // not resolve. The new link takes over the rest of the chain before the predecessor is
        // pointed at it; the other way round the rest would be lost.
        if (!next || next->GetDepthKey() > k) {
            *own = CellLink{l->next, l->slot, own->spare};
            l->next = index;
            l->slot = slot;
            return;
        }
        cur = l->next;
        curSlot = l->slot;
    }
}

void RemoveCreatureFromCell(CreatureCell& cell, uint16_t index, uint8_t slot) {
    if (cell.first == 0) return;
    // Index and slot must both match, because one figure can have several parts in the same cell.
    if (cell.first == index && cell.link == slot) {
        CellLink* own = LinkOf(index, slot);
        // The successor is read before the link is cleared. If the figure is gone its successor is
        // unknown, and the cell ends up empty.
        cell.first = own ? own->next : 0;
        cell.link = own ? own->slot : 0;
        if (own) own->next = own->slot = 0;
        return;
    }
    uint16_t cur = cell.first;
    uint8_t curSlot = cell.link;
    for (uint32_t guard = 0; guard < kMaxChainSteps; ++guard) {
        CellLink* l = LinkOf(cur, curSlot);
        // A link that is not in the chain leaves it unchanged, so removing twice does no harm.
        if (!l || l->next == 0) return;
        if (l->next == index && l->slot == slot) {
            CellLink* own = LinkOf(index, slot);
            // The predecessor takes over the removed link's successor, which keeps the rest of the
            // chain attached.
            l->next = own ? own->next : 0;
            l->slot = own ? own->slot : 0;
            if (own) own->next = own->slot = 0;
            return;
        }
        cur = l->next;
        curSlot = l->slot;
    }
}

// ---- the creature base ----

bool CCreatureLoader::ReadClassBlock(LcrCursor& cursor, CCreatureVars& set) {
    uint32_t count = 0;
    // The block is a count followed by that many 32-bit values. The count is checked against the
    // remaining data before the vector grows, so a count of 5 needs 20 bytes left.
    if (!cursor.Read32(count) || count > cursor.Left() / 4) return false;
    set.classBlock.resize(count);
    for (uint32_t& v : set.classBlock)
        cursor.Read32(v);
    return true;
}

void CMultiCreature::ReleaseAnimSet() {
    // Empties the set but does not delete it, since other figures may use the same one.
    if (CCreatureVars* s = GetAnimSet()) s->Release();
}

void CMultiCreature::DrawInCell(uint8_t linkSlot) {
    CCreatureVars* set = GetAnimSet();
    if (set && set->partsFlag)
        DrawCreaturePart(set, *this, linkSlot);
    else
        DrawCreatureFrame(set, *this);
    // Drawing goes down the chain by each figure calling the next. An override that leaves this
    // out ends the cell's drawing at itself.
    DrawNextInCell(linkSlot);
}

void CMultiCreature::DrawOverlayInCell(uint8_t linkSlot) {
    // Overlays form a pass of their own with the same hand-over from figure to figure.
    DrawCreatureOverlay(GetAnimSet(), *this);
    DrawNextOverlayInCell(linkSlot);
}

bool LoadCreatureAnimation(CCreatureLoader& loader, const char* name, CCreatureVars& set, uint32_t extra);

bool CMultiCreature::Load(const char* fileName) {
    CCreatureVars* s = GetAnimSet();
    // The set must exist already; without one nothing is loaded and the result is false.
    return s && LoadCreatureAnimation(*this, fileName, *s, 0);
}

bool CMultiCreature::IsOnScreen() {
    return IsCreatureOnScreen(GetAnimSet(), *this);
}

void CMultiCreature::Invalidate() {
    InvalidateCreature(nullptr, GetAnimSet(), *this);
}

uint8_t CMultiCreature::GetType() {
    const CCreatureVars* s = GetAnimSet();
    // 255 marks a figure without a set; otherwise only the low byte of the type counts.
    return s ? static_cast<uint8_t>(s->type & 0xFF) : 255;
}

uint32_t CMultiCreature::GetTexture() {
    const CCreatureVars* s = GetAnimSet();
    return s ? s->texture : 0;
}

const CreatureFrame* CMultiCreature::GetFrame(uint8_t) {
    return CurrentFrame(GetAnimSet(), *this);
}

void CMultiCreature::GetPosition(POINT& out) {
    // Drops the 16-bit fraction and gives whole pixels.
    out.x = IntX();
    out.y = IntY();
}

uint32_t CMultiCreature::GetDepthKey() {
    return GetDepthKeyOf(GetAnimSet(), *this);
}

int32_t CMultiCreature::GetHeight() {
    return GetHeightOf(GetAnimSet());
}

// linkSlot goes in as this figure's slot and comes out as the slot of the next one, which may be a
// different part number. At the end of the chain it stays unchanged.
CMultiCreature* CMultiCreature::GetNextInCell(uint8_t& linkSlot) const {
    if (linkSlot >= links.size() || links[linkSlot].next == 0) return nullptr;
    const CellLink& l = links[linkSlot];
    linkSlot = l.slot;
    return CreatureAt(l.next);
}

bool CMultiCreature::HasNextInCell(uint8_t linkSlot) const {
    return linkSlot < links.size() && links[linkSlot].next != 0;
}

namespace {

// Steps left to the chain walk of the drawing pass under way.
uint32_t g_chainStepsLeft = kMaxChainSteps;
uint32_t g_cutChains = 0;

// The next figure of the chain being drawn; none at its end, and none (the link cut, the fault
// reported) when the walk has gone on longer than any chain can be.
CMultiCreature* NextToDraw(CMultiCreature& figure, uint8_t& linkSlot) {
    if (!figure.HasNextInCell(linkSlot)) return nullptr;
    // The budget is used up only if the chain has closed on itself. Clearing the link repairs the
    // chain for later passes, at the price of dropping whatever followed.
    if (g_chainStepsLeft == 0) {
        CellLink& l = figure.links[linkSlot];
        std::fprintf(stderr, "A figure chain loops through figure %d (link %u to %u); cut there\n",
                     static_cast<int32_t>(figure.index), static_cast<unsigned>(linkSlot),
                     static_cast<unsigned>(l.next));
        l = CellLink{};
        ++g_cutChains;
        return nullptr;
    }
    // Each hand-over costs one step, which also limits how deep the calls nest.
    --g_chainStepsLeft;
    return figure.GetNextInCell(linkSlot);
}

} // namespace

void CMultiCreature::DrawNextInCell(uint8_t linkSlot) {
    // NextToDraw has switched linkSlot to the next figure's slot before the call.
    if (CMultiCreature* next = NextToDraw(*this, linkSlot)) next->DrawInCell(linkSlot);
}

void CMultiCreature::DrawNextOverlayInCell(uint8_t linkSlot) {
    if (CMultiCreature* next = NextToDraw(*this, linkSlot)) next->DrawOverlayInCell(linkSlot);
}

// Entry point for drawing one cell, once for the frames and once for the overlays. Each call
// starts with a full budget, so a long chain in one cell does not shorten the next.
void DrawCellChain(CMultiCreature* head, uint8_t linkSlot, bool overlay) {
    if (!head) return;
    g_chainStepsLeft = kMaxChainSteps;
    if (overlay)
        head->DrawOverlayInCell(linkSlot);
    else
        head->DrawInCell(linkSlot);
    // Refilled afterwards as well, so a figure drawn directly does not start with the remainder.
    g_chainStepsLeft = kMaxChainSteps;
}

uint32_t CutChainCount() {
    return g_cutChains;
}
