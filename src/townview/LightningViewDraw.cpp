// Painting the scene: the ground, then buildings row by row from north to south, then the
// placement preview and the drag rectangle. Only the invalid parts of the screen reach it.
#include <algorithm>
#include <typeinfo>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ScreenList.h"
#include "commands/Session.h"
#include "townview/Creature.h"
#include "townview/Fahne.h"
#include "townview/IsoBuildings.h"
#include "townview/IsoShip.h"
#include "townview/LightningView.h"
#include "seabattle/BattleTable.h"
#include "seabattle/SeaBattle.h"
#include "townview/SceneBackground.h"
#include "townview/Mauer.h"
#include "townview/WaterSurface.h"

bool CLightningView::InvalidateSceneRect(const RECT& r) {
    const int32_t left = std::max<int32_t>(r.left, GetX()), top = std::max<int32_t>(r.top, GetY());
    const int32_t right = std::min<int32_t>(r.right, GetX() + GetWidth());
    const int32_t bottom = std::min<int32_t>(r.bottom, GetY() + GetHeight());
    if (left >= right || top >= bottom) return false;
    // The tiles under it are marked, and the view's dirty rectangle (relative to the view)
    // grows to hold it; the screen adds the marked tiles to the redraw region wherever the
    // screen itself stands.
    RECT r2{left - GetX(), top - GetY(), right - GetX(), bottom - GetY()};
    MarkDirtyTiles(r2);
    if (IsDirty()) {
        RECT d;
        GetDirtyRect(d);
        r2 = RECT{std::min(r2.left, d.left), std::min(r2.top, d.top), std::max(r2.right, d.right),
                  std::max(r2.bottom, d.bottom)};
    }
    CDrawable::SetDirtyRect(r2);
    return true;
}

void CLightningView::MarkDirtyTiles(const RECT& r) {
    m_dirtyTiles.SetSize(GetWidth(), GetHeight());
    // The redraw region takes a dirty rectangle with a pixel more to the right and below.
    m_dirtyTiles.Mark(RECT{r.left, r.top, r.right + 1, r.bottom + 1});
}

void CLightningView::SetDirtyRect(const RECT& rect) {
    CDrawable::SetDirtyRect(rect);
    if (!IsRectEmpty(rect)) MarkDirtyTiles(rect);
}

void CLightningView::ClearDirty() {
    CDrawable::ClearDirty();
    m_dirtyTiles.Clear();
}

void CLightningView::AddToRedrawRegion(const Point3& origin) {
    if (m_shownCol != m_scrollCol || m_shownRow != m_scrollRow) MoveShownPicture(origin);
    if (GetFullRedrawCount() < kRedrawRegionCount || !IsDirty()) {
        CDrawable::AddToRedrawRegion(origin);
        return;
    }
    RECT d;
    GetDirtyRect(d);
    const int32_t left = origin.x + GetX(), top = origin.y + GetY();
    std::vector<RECT>& rects = m_redrawRects;
    m_dirtyTiles.Rects(rects);
    for (const RECT& t : rects) {
        const RynRect r{left + std::max<int32_t>(t.left, d.left), top + std::max<int32_t>(t.top, d.top),
                        left + std::min<int32_t>(t.right, d.right + 1),
                        top + std::min<int32_t>(t.bottom, d.bottom + 1)};
        if (r.left < r.right && r.top < r.bottom) ryn_AddClipRect_r(&r);
    }
}

bool CLightningView::InvalidateBackgroundRect(const RECT& r) {
    if (!InvalidateSceneRect(r)) return false;
    if (m_background) {
        const int32_t left = std::max<int32_t>(r.left, GetX()), top = std::max<int32_t>(r.top, GetY());
        const int32_t right = std::min<int32_t>(r.right, GetX() + GetWidth());
        const int32_t bottom = std::min<int32_t>(r.bottom, GetY() + GetHeight());
        m_background->InvalidateViewRect(LayerRect{left - GetX(), top - GetY(), right - left, bottom - top});
    }
    return true;
}

void CLightningView::Redraw(bool full) {
    m_prevCol = m_scrollCol;
    m_prevRow = m_scrollRow;
    if (!full) return;
    if (GetWidth() > 0 && GetHeight() > 0) Invalidate();
    if (m_background) m_background->InvalidateAll();
    m_layerCol = m_scrollCol;
    m_layerRow = m_scrollRow;
}

void CLightningView::ScrollGroundLayer() {
    if (m_layerCol == m_scrollCol && m_layerRow == m_scrollRow) return;
    const int32_t oldCol = m_layerCol, oldRow = m_layerRow;
    m_layerCol = m_scrollCol;
    m_layerRow = m_scrollRow;
    if (!m_background || !m_background->KeepsPicture()) return;
    // The part kept is right only while the ground it shows is as it was drawn.
    if (m_groundLook == 0 || m_placeLet || GroundLook(oldCol, oldRow, false) != m_groundLook) {
        m_background->InvalidateAll();
        m_groundLook = 0;
        return;
    }
    // How far a fixed cell moved on the screen.
    int32_t oldX, oldY, newX, newY;
    GetTileViewPos(-oldCol, -oldRow, oldX, oldY);
    GetTileViewPos(-m_scrollCol, -m_scrollRow, newX, newY);
    m_background->Scroll(oldX - newX, oldY - newY);
    m_groundLook = GroundLook(m_scrollCol, m_scrollRow, false);
}

void CLightningView::MoveShownPicture(const Point3& origin) {
    const int32_t col = m_shownCol, row = m_shownRow;
    m_shownCol = m_scrollCol;
    m_shownRow = m_scrollRow;
    const int32_t w = GetWidth(), h = GetHeight();
    // How far a fixed cell moved on the screen.
    int32_t oldX, oldY, newX, newY;
    GetTileViewPos(-col, -row, oldX, oldY);
    GetTileViewPos(-m_scrollCol, -m_scrollRow, newX, newY);
    const int32_t dx = newX - oldX, dy = newY - oldY;
    // What was marked before the scroll left its old pixels moved along: both are drawn again.
    RECT d{0, 0, 0, 0};
    if (IsDirty()) {
        GetDirtyRect(d);
        d = RECT{std::max<int32_t>(std::min<int32_t>(d.left, d.left + dx), 0),
                 std::max<int32_t>(std::min<int32_t>(d.top, d.top + dy), 0),
                 std::min<int32_t>(std::max<int32_t>(d.right, d.right + dx), w),
                 std::min<int32_t>(std::max<int32_t>(d.bottom, d.bottom + dy), h)};
        m_dirtyTiles.SetSize(w, h);
        m_dirtyTiles.Spread(dx, dy);
    }
    int64_t marked = 0;
    if (IsDirty()) {
        m_dirtyTiles.Rects(m_redrawRects);
        for (const RECT& t : m_redrawRects)
            marked += int64_t{t.right - t.left} * (t.bottom - t.top);
    }
    // Nothing worth moving when that and the strips that came into view are about all of it.
    const int64_t area = int64_t{w} * h;
    const int64_t kept = int64_t{std::max(w - std::abs(dx), 0)} * std::max(h - std::abs(dy), 0) - marked;
    // The building being placed and the drag outline stand still over the moving scene, and
    // open parchments are cut out of it.
    const bool movable = col >= 0 && row >= 0 && m_cols > 0 && kept * 10 > area && !m_placeLet &&
                         m_dragState == 0 && !CParchmentBase::IsAnyOpen();
    const int32_t left = origin.x + GetX(), top = origin.y + GetY();
    if (!movable || !g_ScreenList.MoveDrawnArea(this, RECT{left, top, left + w, top + h}, dx, dy)) {
        Invalidate();
        return;
    }
    if (IsDirty()) CDrawable::SetDirtyRect(d);
}

namespace {
using GroundKind = CIsoObject::GroundKind;

GroundKind GroundKindOf(const CIsoObject& o) {
    GroundKind k = o.CachedGroundKind();
    if (k != GroundKind::Unknown) return k;
    const std::type_info& kind = typeid(o);
    k = kind == typeid(CIsoScenery)     ? GroundKind::Scenery
        : kind == typeid(CShoreTile)    ? GroundKind::Shore
        : kind == typeid(CDenkmal)      ? GroundKind::Monument
        : kind == typeid(CWaterSurface) ? GroundKind::Water
        : kind == typeid(CMauer)        ? GroundKind::Wall
                                        : GroundKind::Other;
    o.CacheGroundKind(k);
    return k;
}

// Whether the ground part drawn at (sx, sy) meets one of `within`. Only the kinds whose strip
// is the one picture the draw puts there are judged; any other kind is taken as meeting.
bool GroundPartMeets(const CIsoObject& o, int32_t part, int32_t sx, int32_t sy,
                     const std::vector<LayerRect>& within) {
    if (GroundKindOf(o) == GroundKind::Other) return true;
    const CIsoGraphic* g = o.GetGraphic();
    if (!g || part < 0 || static_cast<size_t>(part) >= g->strips.size()) return false;
    const IsoRect& s = g->strips[static_cast<size_t>(part)];
    const int32_t left = part < g->tilesW ? sx : sx + s.w, top = sy - s.h;
    for (const LayerRect& r : within)
        if (left < r.x + r.w && r.x < left + s.w && top < r.y + r.h && r.y < sy) return true;
    return false;
}
} // namespace

void CLightningView::DrawPart(const IsoCell& cell, int32_t c, int32_t r, int32_t sx, int32_t sy,
                              int32_t layer, const std::vector<LayerRect>* within) {
    if (cell.let == 0 || cell.part == 255) return;
    CIsoObject* o = GetObject(cell.let);
    if (!o) return;
    // The cell's place in the waves is set as for a drawn part, so what follows sees the same.
    if (within && layer == 0 && !GroundPartMeets(*o, cell.part, sx, sy, *within)) {
        CWaterSurface::SetDrawnCell(static_cast<uint32_t>(r * m_cols + c) * 4u);
        return;
    }
    uint32_t colour = m_placeLet ? 0x69ffffff : 0xffffffff;
    // With the owners' highlight on, other owners' buildings are greyed.
    if (layer == 1 && m_ownerHighlight && o->IsDimmed() && OwnerAt(c, r) != g_Session.localMerchantIndex)
        colour = 0xA0A5A5A5;
    const uint32_t previous = ryn_SetConstantColor(colour);
    // Water surfaces run each cell's waves out of step with its neighbours'.
    CWaterSurface::SetDrawnCell(static_cast<uint32_t>(r * m_cols + c) * 4u);
    o->DrawStrip(sx, sy, cell.part);
    o->DrawPlayers(sx, sy, cell.part);
    ryn_SetConstantColor(previous);
}

bool CLightningView::DrawGroundWithin(int32_t ox, int32_t oy, const std::vector<LayerRect>& within) {
    if (m_groundReach.col != m_scrollCol || m_groundReach.row != m_scrollRow || m_tileW <= 0) return false;
    const int32_t vc = VisibleCols(), vr = VisibleRows();
    const int32_t reachW = m_groundReach.w, reachH = m_groundReach.h;
    auto floorDiv = [](int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    // The rows and columns as DrawLayer(0) visits them; a part's strip lies within
    // [sx, sx + reachW) x [sy - reachH, sy).
    for (int32_t j = -1; j < vr + 2; ++j) {
        const int32_t r = m_scrollRow + j;
        if (r < 0 || r >= m_rows) continue;
        int32_t x0, y0;
        GetTileViewPos(0, j, x0, y0);
        x0 += ox;
        const int32_t sy = y0 + oy;
        int32_t first = vc + 1, last = -2;
        for (const LayerRect& m : within) {
            if (m.y >= sy || m.y + m.h <= sy - reachH) continue;
            first = std::min(first, floorDiv(m.x - reachW - x0, m_tileW) + 1);
            last = std::max(last, floorDiv(m.x + m.w - 1 - x0, m_tileW));
        }
        for (int32_t i = std::max(first, -1); i <= std::min(last, vc); ++i) {
            const int32_t c = m_scrollCol + i;
            const IsoCell* cell = Cell(0, c, r);
            if (!cell || cell->let == 0 || cell->part == 255) continue;
            DrawPart(*cell, c, r, x0 + i * m_tileW, sy, 0, &within);
        }
    }
    // The waves' cell number as the whole walk leaves it: that of the last part it reaches.
    for (int32_t j = vr + 1; j >= -1; --j) {
        const int32_t r = m_scrollRow + j;
        if (r < 0 || r >= m_rows) continue;
        for (int32_t i = vc; i >= -1; --i) {
            const int32_t c = m_scrollCol + i;
            const IsoCell* cell = Cell(0, c, r);
            if (!cell || cell->let == 0 || cell->part == 255 || !GetObject(cell->let)) continue;
            CWaterSurface::SetDrawnCell(static_cast<uint32_t>(r * m_cols + c) * 4u);
            return true;
        }
    }
    return true;
}

void CLightningView::DrawLayer(int32_t layer, int32_t ox, int32_t oy, const std::vector<LayerRect>* within) {
    if (layer == 0 && within && DrawGroundWithin(ox, oy, *within)) return;
    const int32_t vc = VisibleCols(), vr = VisibleRows();
    // Tall parts standing below the view still reach into it.
    const int32_t extra = layer == 0 ? 2 : m_tallest / std::max(m_downY, 1) + 2;
    for (int32_t j = -1; j < vr + extra; ++j) {
        const int32_t r = m_scrollRow + j;
        if (r < 0 || r >= m_rows) continue;
        // Figures stand in the building layer: each cell's chain before its building part.
        if (layer == 1) DrawFigureRow(r, m_scrollCol - 2, m_scrollCol - 2, false);
        for (int32_t i = -1; i <= vc + 1; ++i) {
            const int32_t c = m_scrollCol + i;
            if (layer == 1) DrawFigureRow(r, c, c, false);
            if (i > vc) continue;
            const IsoCell* cell = Cell(layer, c, r);
            if (!cell || cell->let == 0 || cell->part == 255) continue;
            int32_t x, y;
            GetTileViewPos(i, j, x, y);
            DrawPart(*cell, c, r, x + ox, y + oy, layer, within);
        }
    }
}

uint64_t CLightningView::GroundLook(int32_t column, int32_t row, bool mark) {
    m_groundReach = GroundReach{};
    GroundReach reach{column, row, 0, 0};
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(static_cast<uint32_t>(m_winterStage));
    mix(m_backgroundTexture);
    mix(static_cast<uint32_t>(GetWidth()) << 16 ^ static_cast<uint32_t>(GetHeight()));
    const int32_t vc = VisibleCols(), vr = VisibleRows();
    // The cells DrawLayer(0) visits, in its order.
    for (int32_t j = -1; j < vr + 2; ++j)
        for (int32_t i = -1; i <= vc; ++i) {
            const IsoCell* cell = Cell(0, column + i, row + j);
            if (!cell || cell->let == 0 || cell->part == 255) {
                mix(0);
                continue;
            }
            CIsoObject* o = GetObject(cell->let);
            if (!o) {
                mix(1);
                continue;
            }
            const CIsoObject::GroundKind kind = GroundKindOf(*o);
            uint32_t look = 0;
            if (kind == CIsoObject::GroundKind::Water) {
                look = static_cast<const CWaterSurface*>(o)->Phase() + 1u;
            } else if (kind == CIsoObject::GroundKind::Wall) {
                // The pulse's sweep marks each strip it changes in the layer too.
                if (mark) {
                    int32_t x, y;
                    GetTileViewPos(i, j, x, y);
                    o->Update(x, y, cell->part);
                }
                look = static_cast<const CMauer*>(o)->CurrentOverlay();
            } else if (kind == CIsoObject::GroundKind::Other) {
                return 0; // buildings animate: no picture to keep
            }
            mix(reinterpret_cast<uintptr_t>(o));
            mix(static_cast<uint64_t>(cell->let) << 8 | cell->part);
            mix(o->GetTexture() ^ static_cast<uint64_t>(look) << 24);
            if (const CIsoGraphic* g = o->GetGraphic(); g && cell->part < g->strips.size()) {
                // A part right of the look's first row of tiles is drawn a strip's width on.
                const IsoRect& s = g->strips[cell->part];
                reach.w = std::max<int32_t>(reach.w, cell->part < g->tilesW ? s.w : 2 * s.w);
                reach.h = std::max<int32_t>(reach.h, s.h);
            }
        }
    m_groundReach = reach;
    return h ? h : 1;
}

bool CLightningView::RenderGroundLayer() {
    if (!m_background || !m_background->KeepsPicture()) return false;
    ScrollGroundLayer();
    const uint64_t look = m_placeLet ? 0 : GroundLook(m_scrollCol, m_scrollRow, true);
    if (look == 0 || look != m_groundLook) m_background->InvalidateAll();
    m_groundLook = look;
    if (look == 0) return false;
    if (m_background->BeginRender()) {
        // As drawn straight: the dark fill, then every ground part in white.
        const uint32_t colour = ryn_SetConstantColor(0xFF0C2830);
        ryn_FillSolidRect(0, 0, GetWidth(), GetHeight());
        ryn_SetConstantColor(0xFFFFFFFF);
        // The walls' strips were registered for the pulse by GroundLook above, so the parts
        // the dirty rectangles miss can be left out.
        m_background->DrawWrapped([this](int32_t px, int32_t py, const std::vector<LayerRect>* within) {
            CMauer::SetDrawOrigin(px - GetX(), py - GetY());
            DrawLayer(0, px - GetX(), py - GetY(), within);
            DrawBackgroundTexture(px, py);
        });
        ryn_SetConstantColor(colour);
        m_background->EndRender();
        m_background->ResetDirty();
    }
    return true;
}

void CLightningView::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    CDrawable::Draw(dest, x, y, z);
    if (!IsVisible() || GetWidth() <= 0 || GetHeight() <= 0) return;
    m_shownCol = m_scrollCol;
    m_shownRow = m_scrollRow;
    const RynRect rect{x + GetX(), y + GetY(), x + GetX() + GetWidth(), y + GetY() + GetHeight()};
    if (!ryn_IsRectInClippingRegion(&rect)) return;
    const CParchmentFreeClip underParchments(RECT{rect.left, rect.top, rect.right, rect.bottom});
    const int32_t previousDest = ryn_SetRenderDest(dest);
    // The view's own rectangle bounds the drawing, whatever the region allows beside it.
    RynRect clip{};
    ryn_GetClipRect_r(&clip);
    ryn_SetClipRect(std::max(clip.left, rect.left), std::max(clip.top, rect.top),
                    std::min(clip.right, rect.right), std::min(clip.bottom, rect.bottom));
    // The ground from the layer covers the view; drawn straight, it lies on a dark fill.
    const bool layered = m_cols > 0 && RenderGroundLayer() && m_background->BeginCompose(dest);
    if (layered) {
        m_background->ComposeRect(rect.left, rect.top, 0, 0, GetWidth(), GetHeight());
        m_background->EndCompose();
    }
    const uint32_t previousColour = ryn_SetConstantColor(0xFF0C2830);
    if (!layered) ryn_FillSolidRect(rect.left, rect.top, GetWidth(), GetHeight());
    ryn_SetConstantColor(0xFFFFFFFF);
    if (m_cols > 0) {
        CMauer::SetDrawOrigin(x, y);
        if (!layered) {
            if (m_background && m_background->BeginRender()) m_background->EndRender();
            DrawLayer(0, x, y);
            DrawBackgroundTexture(GetX() + x, GetY() + y);
            if (m_background) m_background->ResetDirty();
        }
        DrawWaterSparkles(x, y);
        m_figureDrawX = x;
        m_figureDrawY = y;
        // Shadows lie on the ground, under the buildings and the figures.
        DrawFigureOverlays();
        // The hulls lie in the water the ripples bend; the ships' strips are drawn over them.
        if (IsWaterEffectOn())
            for (CIsoShip* s = CIsoShip::Head(); s; s = s->next)
                s->DrawHull();
        // Figures of the ground and water layer (fish, prints in the snow) lie under the rest.
        for (CCreature* f : m_animatedObjects)
            f->DrawInCell(0);
        DrawLayer(1, x, y);
        // The water bends what lies under its moving blocks.
        if (IsWaterEffectOn() && !m_ripples.ActiveBlocks().empty()) {
            RynLockInfo info{};
            if (ryn_LockTexture(dest, &info)) {
                const int32_t area[4] = {std::max(clip.left, rect.left), std::max(clip.top, rect.top),
                                         std::min(clip.right, rect.right),
                                         std::min(clip.bottom, rect.bottom)};
                m_ripples.Render(reinterpret_cast<uint8_t*>(info.pixels), -rect.left, -rect.top, area,
                                 info.pitch);
                ryn_UnlockTexture(dest);
            }
        }
        CWarnZeichen::DrawAll();
        DrawSkyFigures();
        if (IsSeaBattleShown()) {
            g_BattleTable.GetBattle(g_BattleTable.shownBattle)->DrawOverlaySprites();
            for (const CDefenceGun* gun : CDefenceGun::All())
                gun->DrawTargetMarker(x, y);
        }
        for (CIsoShip* s = CIsoShip::Head(); s; s = s->next) {
            s->DrawNameLabel();
            s->DrawMarkers();
            s->DrawTrail();
        }
        m_figureDrawX = m_figureDrawY = 0;
    }
    // Night, rain and fog tint the scene.
    if (m_cols > 0 && (m_colours.current[0] >> 24) != 0) {
        // Fog hangs over the town in banks; night and rain darken it evenly.
        if (m_atmoMode != ATMO_FOG || !DrawFogTexture(rect.left, rect.top)) {
            const uint32_t blend = ryn_SetBlendMode(RYN_BLEND_MULTIPLY);
            ryn_SetConstantColor(m_colours.current[0]);
            ryn_FillSolidRect(rect.left, rect.top, GetWidth(), GetHeight());
            ryn_SetBlendMode(blend);
        }
        ryn_SetConstantColor(0xFFFFFFFF);
        DrawLightLayer(x, y);
    }
    if (!m_siteMask.empty()) DrawSiteMask(x, y);
    DrawSiteMarkers(x, y);
    // The building being placed, under the pointer, in its tint.
    if (m_placeLet && m_placeCol >= 0) {
        if (CIsoObject* o = GetObject(m_placeLet)) {
            int32_t px, py;
            GetTileViewPos(m_placeCol, m_placeRow, px, py);
            o->DrawTinted(px + x, py + y, m_placeTint);
        }
    }
    if (m_cols > 0) DrawBubbles(dest, x, y);
    if (m_dragState == 2) {
        const int32_t l = std::min(m_drag.left, m_drag.right) - m_sceneX + GetX() + x;
        const int32_t t = std::min(m_drag.top, m_drag.bottom) - m_sceneY + GetY() + y;
        const int32_t w = std::abs(m_drag.right - m_drag.left), h = std::abs(m_drag.bottom - m_drag.top);
        const uint32_t blend = ryn_SetBlendMode(RYN_BLEND_ADD);
        ryn_SetConstantColor(0xff646464);
        ryn_FillSolidRect(l, t, w, 1);
        ryn_FillSolidRect(l, t + h, w, 1);
        ryn_FillSolidRect(l, t, 1, h);
        ryn_FillSolidRect(l + w, t, 1, h + 1);
        ryn_SetBlendMode(blend);
    }
    ryn_SetConstantColor(previousColour);
    ryn_SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
    ryn_SetRenderDest(previousDest);
}

// The cells a building being placed may take glow green, each as its diamond.
void CLightningView::DrawSiteMask(int32_t ox, int32_t oy) {
    if (m_siteMaskWidth <= 0) return;
    const int32_t height = static_cast<int32_t>(m_siteMask.size()) / m_siteMaskWidth;
    const int32_t vc = VisibleCols(), vr = VisibleRows();
    const uint32_t blend = ryn_SetBlendMode(RYN_BLEND_ADD);
    ryn_SetConstantColor(0xFF1E4A14);
    const int32_t half = std::max(m_tileH / 2, 1);
    for (int32_t j = -1; j <= vr + 1; ++j) {
        const int32_t py = m_scrollRow + j - m_originRow;
        if (py < 0 || py >= height) continue;
        for (int32_t i = -1; i <= vc + 1; ++i) {
            const int32_t px = m_scrollCol + i - m_originCol;
            if (px < 0 || px >= m_siteMaskWidth) continue;
            if (!m_siteMask[static_cast<size_t>(px) +
                            static_cast<size_t>(py) * static_cast<size_t>(m_siteMaskWidth)])
                continue;
            int32_t x, y;
            GetTileViewPos(i, j, x, y);
            // The tile's drawing line is its bottom: the diamond stands above it, where the
            // cell's ground is drawn and where the pointer picks the cell.
            x += ox;
            y += oy - 2 * half;
            for (int32_t k = 0; k < 2 * half; ++k) {
                const int32_t d = k < half ? k : 2 * half - 1 - k;
                const int32_t w = std::max(m_tileW * (d + 1) / half - 2, 1);
                ryn_FillSolidRect(x + (m_tileW - w) / 2, y + k, w, 1);
            }
        }
    }
    ryn_SetBlendMode(blend);
    ryn_SetConstantColor(0xFFFFFFFF);
}
