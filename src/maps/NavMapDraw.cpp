// The navigation map's picture: the chart, routes, towns, icons, ships, markers and weather,
// in layers from the bottom up.
#include <algorithm>
#include <array>
#include <cstdio>

#include "2DLib/ClipTo.h"
#include "2DLib/DisplaySetup.h"
#include "Rand.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/RynFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "fleet/SeaNavigation.h"
#include "maps/NavMap.h"
#include "maps/NavMapShared.h"
#include "sidemenus/SideMenu_Ship.h"
#include "world/NameLists.h"

using namespace navmap;

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
// Half transparent, to soften the two edge lines beside each route line.
constexpr uint32_t kRouteEdge = 0x80315A8C;
// Measured in drawn lines, of which each route segment takes three: 66 segments make 198 and stay
// under it, 67 make 201.
constexpr int32_t kRouteBudgetLimit = 200;
// A town button's box on the chart.
constexpr int32_t kTownButtonSize = 22;
// The chart's names, and the smaller size of the same letters for a name crowded at an edge.
constexpr int32_t kTownNameFont = 3;
constexpr int32_t kTownNameSmallFont = 0;

// Draws nothing when GetFont gives no font, and FontTextWidth then returns 0, so callers need no
// check of their own.
void DrawFontText(int32_t font, int32_t x, int32_t y, const char* text, int32_t mode) {
    if (CRynFont* f = GetFont(font)) f->DrawText(RYN_BACK_BUFFER, x, y, text, mode);
}

int32_t FontTextWidth(int32_t font, const char* text) {
    CRynFont* f = GetFont(font);
    return f ? f->GetTextWidth(text) : 0;
}
} // namespace

// Draws one frame of a packed texture in the current constant colour. A missing texture or a frame
// out of range draws nothing, which lets callers pass frame numbers unchecked; the render source
// is put back afterwards.
void CNavMap::DrawPiece(const CPackedTexture* texture, int32_t frame, int32_t x, int32_t y) const {
    if (!texture || !texture->texture || frame < 0 || frame >= static_cast<int32_t>(texture->rects.size()))
        return;
    const TextureRect& r = texture->rects[frame];
    const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(texture->texture));
    ryn_DrawBitmapRect(r.x, r.y, x, y, r.width, r.height);
    ryn_SetRenderSource(previous);
}

// Paints the whole map in one pass under a clipper of its own. The order of the calls is the order
// of the layers, and the destination, colour and clipper that it changes are restored at the end.
void CNavMap::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    (void)z;
    const RECT win{GetX() + x, GetY() + y, GetX() + x + GetWidth(), GetY() + y + GetHeight()};
    if (!IsVisible() || GetWidth() <= 0 || GetHeight() <= 0) return;
    if (!ryn_IsRectInClippingRegion_4i(win.left, win.top, win.right, win.bottom)) return;
    // Cleared after the early returns, so a call that paints nothing leaves the flag as it was.
    m_viewInvalidated = false;

    const uint32_t clipper = ryn_GetRectClipper();
    // Starting from a copy of the caller's region keeps the map within whatever the caller had
    // already clipped; without one, the window itself is the start.
    const uint32_t previousClipper = ryn_SetActiveClipper(clipper);
    if (previousClipper)
        ryn_CopyClipper(clipper, previousClipper);
    else
        ryn_AddClipRect_4i(win.left, win.top, win.right, win.bottom);
    // Nothing of the map reaches beyond its window: the band above it, the column right of it;
    // nor under the open parchments, which are drawn over it later in the frame.
    constexpr int32_t kFar = 32767;
    ryn_SubClipRect_4i(0, 0, kFar, win.top);
    ryn_SubClipRect_4i(win.right, 0, kFar, kFar);
    ryn_SubClipRect_4i(0, win.bottom, kFar, kFar);
    ryn_SubClipRect_4i(-kFar, 0, win.left, kFar);
    CParchmentBase::ClipAllOpen();

    // The clip rectangle too, whichever clipping mode the library is in.
    const ClipTo windowClip(win.left, win.top, win.right, win.bottom);

    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previousColour = ryn_SetConstantColor(kWhite);
    if (m_background) {
        const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(m_background->texture));
        ryn_DrawBitmapRect(m_scrollX, m_scrollY, win.left, win.top, GetWidth(), GetHeight());
        ryn_SetRenderSource(previous);
    }
    if (m_draggingRoute && m_dragPointTexture && !m_dragPointTexture->rects.empty()) {
        // Alpha 0x64 is 100 of 255, so the dragged point shows at about two fifths of full
        // strength.
        ryn_SetConstantColor(0x64FFFFFF);
        const TextureRect& r = m_dragPointTexture->rects[0];
        const POINT p = ToWindow(m_dragPoint.x, m_dragPoint.y);
        DrawPiece(m_dragPointTexture, 0, p.x - r.width / 2, p.y - r.height / 2);
        ryn_SetConstantColor(kWhite);
    }
    for (C2DAnimation& a : m_animB)
        if (a.IsRunning()) a.Draw(dest);
    for (C2DAnimation& a : m_animC)
        if (a.IsRunning()) a.Draw(dest);
    DrawSelectedRoutes(x, y);
    ryn_SetConstantColor(kWhite);
    if (m_destination.IsRunning()) m_destination.Draw(dest);
    DrawTownButtons();
    ryn_SetConstantColor(kWhite);
    if (const CPackedTexture* battle = g_TextureList.FindTexture(kBattleMarkerTexture);
        battle && !battle->rects.empty())
        for (const BattleMarker& m : m_battleMarkers) {
            const POINT p = ToWindow(m.x, m.y);
            DrawPiece(battle, 0, p.x - battle->rects[0].width / 2, p.y - battle->rects[0].height / 2);
        }
    ryn_SetConstantColor(kWhite);
    DrawTownEventIcons();
    DrawHarbourShips();
    // A left edge of -1 means that there is no selection frame.
    if (m_selectionRect.left != -1) {
        ryn_SetConstantColor(0xFF646464);
        const uint32_t blend = ryn_SetBlendMode(3);
        const int32_t l = m_selectionRect.left - m_scrollX, r = m_selectionRect.right - m_scrollX;
        const int32_t t = m_selectionRect.top - m_scrollY, b = m_selectionRect.bottom - m_scrollY;
        DrawLine2D(l, t, l, b);
        DrawLine2D(r, t, r, b);
        DrawLine2D(l, t, r, t);
        DrawLine2D(l, b, r, b);
        ryn_SetBlendMode(blend);
    }
    ryn_SetConstantColor(kWhite);
    const CPackedTexture* marker = g_TextureList.FindTexture(kWaypointTexture);
    // While the destination animation runs it stands for the last waypoint, so one marker fewer is
    // drawn. m_waypointLabels must have an entry for each marker shown.
    const int32_t shown = static_cast<int32_t>(m_waypoints.size()) - (m_destination.IsRunning() ? 1 : 0);
    for (int32_t i = 0; i < shown; ++i) {
        const POINT p = ToWindow(m_waypoints[i].x - 9, m_waypoints[i].y - 9);
        if (marker && marker->rects.size() > 7) DrawPiece(marker, 7, p.x, p.y);
        DrawFontText(0, p.x + 5, p.y - 5, m_waypointLabels[i].c_str(), 3);
    }
    // Icebergs go beneath the ships; the later call with false puts storms and calms above them.
    DrawWeather(true);
    DrawEventMarkers();
    DrawShips();
    // The names above the ships: a ship lying off a town would hide its name under its flag.
    DrawTownNames();
    ryn_SetConstantColor(kWhite);
    for (C2DAnimation& a : m_animA)
        if (a.IsRunning()) a.Draw(dest);
    for (C2DAnimation& a : m_anim19)
        if (a.IsRunning()) a.Draw(dest);
    for (C2DAnimation& a : m_animD)
        if (a.IsRunning()) a.Draw(dest);
    // At most one heading is drawn, the first one running.
    for (C2DAnimation& a : m_wanderer)
        if (a.IsRunning()) {
            a.Draw(dest);
            break;
        }
    if (m_anim16.IsRunning()) m_anim16.Draw(dest);
    if (m_anim17.IsRunning()) m_anim17.Draw(dest);
    DrawWeather(false);

    ryn_SetConstantColor(previousColour);
    if (previousDest) ryn_SetRenderDest(previousDest);
    // The previous clipper is made active again before the map's own is freed, so that the active
    // one is not a freed one.
    ryn_SetActiveClipper(previousClipper);
    ryn_FreeRectClipper(clipper);
}

// Turns a route into the points of its drawn line: both ends as they are and every corner between
// them rounded. Two points stay a straight line, and an empty route gives an empty drawing.
void CNavMap::BuildRouteDrawing(const SeaRoute& route, CachedRoute& out) const {
    out.points.clear();
    // Room for the many points that rounding yields; the surplus is given back at the end because
    // the drawing stays in the cache.
    out.points.reserve(1000);
    if (route.points.empty()) return;
    out.points.push_back(route.points[0]);
    if (route.points.size() == 2) {
        out.points.push_back(route.points[1]);
        return;
    }
    for (size_t i = 1; i + 1 < route.points.size(); ++i)
        CSeaNavigation::RoundCorner(route.points[i - 1], route.points[i], route.points[i + 1], 0, out.points);
    out.points.push_back(route.points.back());
    out.points.shrink_to_fit();
}

// Draws the route of each selected own ship that is not lost. A drawing is made at first need,
// kept in m_routeCache under the ship's index, and reused on later frames.
void CNavMap::DrawSelectedRoutes(int32_t ox, int32_t oy) {
    const uint16_t* sel = nullptr;
    const uint16_t count = g_pSideMenuShip ? g_pSideMenuShip->GetSelection(&sel, nullptr, false) : 0;
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t index = Representative(sel[i]);
        const CShip* s = Ship(index);
        if (!IsOwn(s) || s->state == SHIP_LOST) continue;
        m_routeShown = true;
        const SeaRoute* route = s->GetRoute();
        if (!route || route->points.size() < 2) continue;
        // The cache grows to the highest ship index met; entries in between stay null until their
        // ship is drawn.
        if (index >= m_routeCache.size()) m_routeCache.resize(index + 1u);
        if (!m_routeCache[index]) {
            auto drawing = std::make_unique<CachedRoute>();
            // m_routeBudget still holds the line count of the route drawn before this one. If that
            // reached 200, the new route is cached with its plain corners instead of rounded ones.
            if (m_routeBudget < kRouteBudgetLimit)
                BuildRouteDrawing(*route, *drawing);
            else
                drawing->points = route->points;
            m_routeCache[index] = std::move(drawing);
        }
        m_routeBudget = 0;
        // While a route is being dragged, the preview takes the place of the cached drawing.
        const CachedRoute& drawn = m_draggingRoute && m_previewRoute ? *m_previewRoute : *m_routeCache[index];
        for (size_t k = 0; k + 1 < drawn.points.size(); ++k) {
            const POINT a = ToWindow(drawn.points[k].x, drawn.points[k].y);
            const POINT b = ToWindow(drawn.points[k + 1].x, drawn.points[k + 1].y);
            const int32_t ax = a.x + ox, ay = a.y + oy, bx = b.x + ox, by = b.y + oy;
            ryn_SetConstantColor(m_routeColour);
            DrawLine2D(ax, ay, bx, by);
            ryn_SetConstantColor(kRouteEdge);
            // The edge lines are shifted across the line's main direction. From (0,0) to (40,10)
            // the line is mostly level, so they lie a pixel above and below; a steep or exactly
            // diagonal line gets them left and right.
            if (std::abs(by - ay) < std::abs(bx - ax)) {
                DrawLine2D(ax, ay + 1, bx, by + 1);
                DrawLine2D(ax, ay - 1, bx, by - 1);
            } else {
                DrawLine2D(ax + 1, ay, bx + 1, by);
                DrawLine2D(ax - 1, ay, bx - 1, by);
            }
            m_routeBudget += 3;
        }
    }
}

void CNavMap::DrawTownButtons() {
    const CMerchant* me = IsLocalMerchantValid() ? g_World.GetMerchant(LocalMerchant()) : nullptr;
    for (uint32_t t = 0; t < TownCount(); ++t) {
        const TownMapInfo* site = Site(t);
        if (!site) continue;
        // The picture set is 1 for the local merchant's home town, 2 for a town marked in
        // m_townHasKontor and 0 for the rest. Home comes first, and the test against kNavMapTowns
        // guards the array index.
        const int32_t style = me && me->homeTown == t ? 1 : (t < kNavMapTowns && m_townHasKontor[t]) ? 2 : 0;
        // Each set has three frames: normal, hovered, pressed. A hovered home town is frame 4, a
        // pressed town of set 2 is frame 8, and pressed wins over hovered.
        const int32_t frame = 3 * style + (t == m_pressedTown ? 2 : t == m_hoverTown ? 1 : 0);
        const POINT p = ToWindow(site->symbolX, site->symbolY);
        DrawPiece(m_townButtons, frame, p.x, p.y);
    }
    // The town under attack that the player came to relieve: its own button, in black.
    if (const TownMapInfo* attack = AttackSite()) {
        // Uses the home town's set, frames 3 to 5, and recognises its state by kAttackTownHover
        // instead of a town index.
        const int32_t frame = m_pressedTown == kAttackTownHover ? 5 : m_hoverTown == kAttackTownHover ? 4 : 3;
        const POINT p = ToWindow(attack->symbolX, attack->symbolY);
        const uint32_t previous = ryn_SetConstantColor(kBlack);
        DrawPiece(m_townButtons, frame, p.x, p.y);
        ryn_SetConstantColor(previous);
    }
}

namespace {
bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
// Shared edges count as inside, so a name flush with the window's border is not treated as cut.
bool Inside(const RECT& a, const RECT& win) {
    return a.left >= win.left && a.right <= win.right && a.top >= win.top && a.bottom <= win.bottom;
}
} // namespace

// Works out where the town data put a name for the given scroll, without regard to other names or
// the window. Returns false and leaves out untouched if the font, the site or the name is missing.
bool CNavMap::TownNameAt(uint32_t t, int32_t scrollX, int32_t scrollY, TownNamePlace& out) const {
    CRynFont* font = GetFont(kTownNameFont);
    const TownMapInfo* site = Site(t);
    const char* name = t < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[t] : nullptr;
    if (!font || !site || !name) return false;
    // The town data write the letter in either case.
    const char align = static_cast<char>(site->nameAlign | 0x20);
    out.font = kTownNameFont;
    out.mode = align == 'l' ? RYN_TEXT_LEFT : align == 'r' ? RYN_TEXT_RIGHT : RYN_TEXT_CENTRE;
    out.at = POINT{site->nameX - scrollX, site->nameY - scrollY + GetY()};
    const int32_t width = font->GetTextWidth(name), height = font->GetHeight();
    // The anchor is the left end, the right end or the middle of the text, as the mode says.
    // Centred at 300 with a width of 51, the text starts at 275 and the box spans 274 to 327.
    const int32_t left = out.mode == RYN_TEXT_LEFT    ? out.at.x
                         : out.mode == RYN_TEXT_RIGHT ? out.at.x - width
                                                      : out.at.x - width / 2;
    // The black outline reaches a pixel beyond the letters on every side.
    out.box = RECT{left - 1, out.at.y - 1, left + width + 1, out.at.y + height + 1};
    return true;
}

// Lays out all names for a given scroll. held is set to 1 for each name that was moved or hidden
// and stays 0 for one left where the data put it. It changes nothing in the map, so it can also be
// asked about an earlier scroll.
void CNavMap::PlaceTownNames(int32_t scrollX, int32_t scrollY, std::vector<TownNamePlace>& places,
                             std::vector<uint8_t>& held) const {
    const uint32_t towns = TownCount();
    places.assign(towns, TownNamePlace{});
    held.assign(towns, 0);
    const RECT win{GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()};
    std::vector<uint8_t> named(towns, 0);
    std::vector<RECT> buttons;
    std::vector<RECT> ownButton(towns);
    for (uint32_t t = 0; t < towns; ++t) {
        const TownMapInfo* site = Site(t);
        if (!site) continue;
        ownButton[t] = RECT{site->symbolX - scrollX, site->symbolY - scrollY + GetY(),
                            site->symbolX - scrollX + kTownButtonSize,
                            site->symbolY - scrollY + GetY() + kTownButtonSize};
        // Buttons out of view are no obstacle, since every candidate place lies inside the window.
        if (Overlap(ownButton[t], win)) buttons.push_back(ownButton[t]);
        named[t] = TownNameAt(t, scrollX, scrollY, places[t]);
    }
    // A name stays where the town data put it unless its town shows and the window's edge cuts
    // it there; what those names ink inside the window, the moved ones keep clear of.
    const std::vector<TownNamePlace> own = places;
    const uint32_t none = UINT32_MAX;
    std::vector<std::pair<uint32_t, RECT>> taken;
    std::vector<uint32_t> moving;
    for (uint32_t t = 0; t < towns; ++t) {
        if (!named[t]) continue;
        const RECT& box = places[t].box;
        // Three cases: a name cut off while its button shows must move; any other name that is
        // partly in view takes up its visible part; a name wholly outside is ignored. none tags
        // the visible ends of names whose button is out of view.
        const bool shows = Overlap(ownButton[t], win);
        if (shows && !Inside(box, win))
            moving.push_back(t);
        else if (Overlap(box, win))
            taken.emplace_back(shows ? t : none,
                               RECT{std::max(box.left, win.left), std::max(box.top, win.top),
                                    std::min(box.right, win.right), std::min(box.bottom, win.bottom)});
    }
    if (moving.empty()) return;
    CRynFont* const fonts[2] = {GetFont(kTownNameFont), GetFont(kTownNameSmallFont)};
    // The places a name may move to around its button in either size, nearest to the button
    // first, then nearest to where the data put it; made once a town and size.
    std::vector<std::array<std::vector<RECT>, 2>> around(towns);
    // Builds and sorts the candidates on first use and hands back the stored list later.
    // Neighbours that are asked to make room go through here too.
    const auto tries = [&](uint32_t t, int32_t size) -> const std::vector<RECT>& {
        std::vector<RECT>& list = around[t][static_cast<size_t>(size)];
        if (!list.empty() || !fonts[size]) return list;
        const RECT& button = ownButton[t];
        const RECT& home = own[t].box;
        // Two more than the text each way, for the pixel of outline on every side, as in
        // TownNameAt.
        const int32_t width = fonts[size]->GetTextWidth(g_NameLists.townNameOf[t]) + 2;
        const int32_t height = fonts[size]->GetHeight() + 2;
        // A name larger than the window has no whole place, and the clamping in add needs this
        // check to have passed.
        if (width > win.right - win.left || height > win.bottom - win.top) return list;
        // The distance that the data leave between button and letters. With the button ending at
        // 122 and left-aligned text at 128 it is 6, so side is 5 and the box starts at 127, just
        // as at home.
        const int32_t gap = own[t].mode == RYN_TEXT_LEFT    ? home.left + 1 - button.right
                            : own[t].mode == RYN_TEXT_RIGHT ? button.left - (home.right - 1)
                                                            : 4;
        const int32_t side = std::max(1, gap - 1);
        const int32_t bl = button.left, br = button.right, bt = button.top, bb = button.bottom;
        const int32_t middleX = (bl + br) / 2 - width / 2, middleY = (bt + bb) / 2 - height / 2;
        const auto add = [&](int32_t left, int32_t top) {
            // Slid in from the window's edge.
            left = std::max<int32_t>(win.left, std::min<int32_t>(left, win.right - width));
            top = std::max<int32_t>(win.top, std::min<int32_t>(top, win.bottom - height));
            list.push_back(RECT{left, top, left + width, top + height});
        };
        // First the home place, slid into the window. Right-aligned names keep their right edge
        // and all keep their middle height, so the smaller font sits well there too.
        add(own[t].mode == RYN_TEXT_RIGHT ? home.right - width : home.left,
            home.top + (home.bottom - home.top - height) / 2);
        // To the right and left of the button, in steps of half a name's height, up to two heights
        // up or down.
        for (const int32_t rows : {0, -1, 1, -2, 2, -3, 3, -4, 4}) {
            add(br + side, middleY + rows * height / 2);
            add(bl - side - width, middleY + rows * height / 2);
        }
        // Below and above the button, at four distances half a height apart and shifted sideways
        // by up to one and a half widths in quarters.
        for (const int32_t step : {0, 1, 2, 3})
            for (int32_t quarter = -6; quarter <= 6; ++quarter) {
                add(middleX + quarter * width / 4, bb + 1 + step * height / 2);
                add(middleX + quarter * width / 4, bt - height - 1 - step * height / 2);
            }
        // A pixel of distance from the button weighs as much as eight pixels away from home. A box
        // 5 pixels to the right whose centre moved 12 sideways costs 8 * 5 + 24 / 2 = 52.
        const auto cost = [&](const RECT& r) {
            const int32_t dx = std::max({0, bl - r.right, r.left - br});
            const int32_t dy = std::max({0, bt - r.bottom, r.top - bb});
            const int32_t mx = (r.left + r.right) - (home.left + home.right);
            const int32_t my = (r.top + r.bottom) - (home.top + home.bottom);
            return 8 * std::max(dx, dy) + (std::abs(mx) + std::abs(my)) / 2;
        };
        // Stable, so places of equal cost keep the order in which they were added and the result
        // is the same on each run.
        std::stable_sort(list.begin(), list.end(),
                         [&](const RECT& a, const RECT& b) { return cost(a) < cost(b); });
        return list;
    };
    // The first such place where the name is whole, off every button (unless let over the
    // neighbours') and clear of the names taken (but for the cut ends of names whose towns lie
    // out of view, when those may yield).
    const auto placeOne = [&](uint32_t t, bool overButtons, bool endsYield) {
        for (int32_t size = 0; size < 2; ++size)
            for (const RECT& box : tries(t, size)) {
                // The name's own button stays uncovered even when overButtons is set.
                bool clear = !Overlap(box, ownButton[t]);
                for (size_t b = 0; clear && !overButtons && b < buttons.size(); ++b)
                    clear = !Overlap(box, buttons[b]);
                for (size_t n = 0; clear && n < taken.size(); ++n)
                    clear = (endsYield && taken[n].first == none) || !Overlap(box, taken[n].second);
                if (!clear) continue;
                TownNamePlace& p = places[t];
                p.box = box;
                p.mode = RYN_TEXT_LEFT;
                p.font = size == 0 ? kTownNameFont : kTownNameSmallFont;
                // The box was searched by its left edge, so the text is now left-aligned whatever
                // the data said, one pixel in from the outline.
                p.at = POINT{box.left + 1, box.top + 1};
                held[t] = 1;
                return true;
            }
        return false;
    };
    // Towns are handled in index order, and a name placed early is an obstacle to those after it.
    for (const uint32_t t : moving) {
        bool done = placeOne(t, false, false);
        // Notes whether the box is already in taken, so that it is not entered twice further down.
        bool counted = done;
        if (done) taken.emplace_back(t, places[t].box);
        // Crowded by neighbours: a neighbour's name whose town shows may make room, where it
        // finds a clear place of its own as well.
        const RECT near{ownButton[t].left - 160, ownButton[t].top - 80, ownButton[t].right + 160,
                        ownButton[t].bottom + 80};
        for (size_t n = 0; !done && n < taken.size(); ++n) {
            // A copy, because the erase below moves the entries of taken.
            const auto [other, box] = taken[n];
            if (other == none || !Overlap(box, near)) continue;
            const TownNamePlace before = places[other];
            const uint8_t heldBefore = held[other];
            taken.erase(taken.begin() + static_cast<std::ptrdiff_t>(n));
            // With the neighbour's box lifted out, this name is placed first and the neighbour
            // second. The exchange stands only if both find a clear place.
            if (placeOne(t, false, false)) {
                taken.emplace_back(t, places[t].box);
                if (placeOne(other, false, false)) {
                    done = counted = true;
                    taken.emplace_back(other, places[other].box);
                    break;
                }
                taken.pop_back();
            }
            // Undoes the failed exchange completely. Putting the neighbour back at index n keeps
            // the list in order, so the loop goes on with the next entry.
            places[t] = own[t];
            held[t] = 0;
            places[other] = before;
            held[other] = heldBefore;
            taken.insert(taken.begin() + static_cast<std::ptrdiff_t>(n), std::pair{other, box});
        }
        // Then the cut end of a name whose town is out of view gives way, and is not written.
        if (!done && placeOne(t, false, true)) {
            done = true;
            for (size_t n = 0; n < taken.size();)
                if (taken[n].first == none && Overlap(taken[n].second, places[t].box)) {
                    // An entry tagged none does not say which town it belongs to, so its owner is
                    // found again by overlap among the names whose buttons are out of view.
                    for (uint32_t o = 0; o < towns; ++o)
                        if (named[o] && !places[o].hidden && !Overlap(ownButton[o], win) &&
                            Overlap(places[o].box, taken[n].second)) {
                            places[o].hidden = true;
                            // Marked as held although it is not drawn, so that
                            // InvalidateHeldTownNames also repaints where it was.
                            held[o] = 1;
                        }
                    taken.erase(taken.begin() + static_cast<std::ptrdiff_t>(n));
                } else {
                    ++n;
                }
        }
        if (done) {
            if (!counted) taken.emplace_back(t, places[t].box);
            continue;
        }
        // Where even that fails, a neighbour's button is covered rather than the name cut.
        if (!placeOne(t, true, false)) places[t] = own[t];
        // Entered either way, so later names keep clear of it.
        taken.emplace_back(t, places[t].box);
    }
}

// One name's place depends on all the others, so the whole layout is worked out. The result tells
// whether the name was moved or hidden; out is filled in both cases, unless t is out of range.
bool CNavMap::PlaceTownName(uint32_t t, int32_t scrollX, int32_t scrollY, TownNamePlace& out) const {
    std::vector<TownNamePlace> places;
    std::vector<uint8_t> held;
    PlaceTownNames(scrollX, scrollY, places, held);
    if (t >= places.size()) return false;
    out = places[t];
    return held[t] != 0;
}

// Call it once m_scrollX and m_scrollY hold the new scroll, passing the old one. It compares both
// layouts and repaints the names that did not simply move with the chart.
void CNavMap::InvalidateHeldTownNames(int32_t oldScrollX, int32_t oldScrollY) {
    const int32_t dx = m_scrollX - oldScrollX, dy = m_scrollY - oldScrollY;
    std::vector<TownNamePlace> before, now;
    std::vector<uint8_t> heldBefore, heldNow;
    PlaceTownNames(oldScrollX, oldScrollY, before, heldBefore);
    PlaceTownNames(m_scrollX, m_scrollY, now, heldNow);
    for (size_t t = 0; t < now.size(); ++t) {
        // A name that stands at its own place before and after moved with the chart.
        if (!heldBefore[t] && !heldNow[t]) continue;
        const RECT& b = before[t].box;
        // The old letters have travelled with the chart. After a scroll from 100 to 110, a name
        // that stood at 50 has left its traces at 40.
        InvalidateMapRect(RECT{b.left - dx, b.top - dy, b.right - dx, b.bottom - dy});
        InvalidateMapRect(now[t].box);
    }
}

void CNavMap::DrawTownNames() {
    std::vector<TownNamePlace> places;
    std::vector<uint8_t> held;
    PlaceTownNames(m_scrollX, m_scrollY, places, held);
    for (uint32_t t = 0; t < places.size(); ++t) {
        const char* name = t < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[t] : nullptr;
        CRynFont* font = GetFont(places[t].font);
        if (!name || !Site(t) || !font || places[t].hidden) continue;
        const POINT p = places[t].at;
        ryn_SetConstantColor(kBlack);
        // Four black copies on the diagonals form the outline; the coloured text must come last to
        // lie on top.
        for (auto [dx, dy] : {std::pair{-1, -1}, {1, 1}, {-1, 1}, {1, -1}})
            font->DrawText(RYN_BACK_BUFFER, p.x + dx, p.y + dy, name, places[t].mode);
        ryn_SetConstantColor(0xFFFFE288);
        font->DrawText(RYN_BACK_BUFFER, p.x, p.y, name, places[t].mode);
    }
}

void CNavMap::DrawTownEventIcons() {
    ryn_SetConstantColor(kWhite);
    for (uint32_t t = 0; t < TownCount(); ++t) {
        const TownMapInfo* site = Site(t);
        if (!site) continue;
        const uint32_t flags = g_World.knowledge.GetKnownTownFlags(t);
        const POINT p = ToWindow(site->eventSymbolX, site->eventSymbolY);
        // The first place shows a single icon, the earliest match in this chain. The second place,
        // 20 pixels to the right, is decided on its own below.
        if (flags & 0x1000)
            DrawPiece(m_eventIcons, 6, p.x, p.y);
        else if (MissingGood(flags) >= 0)
            DrawPiece(m_missingGoods, MissingGood(flags), p.x, p.y);
        else if (flags & 0x10000)
            DrawPiece(m_eventIcons, 5, p.x, p.y);
        int32_t second = -1;
        // Here too the first match wins: flags 0x210 contain both 0x200 and 0x10 and give icon 12,
        // not 8.
        if (flags & 0x200)
            second = 12;
        else if (flags & 0x4000000)
            second = 14;
        else if (flags & 0x400)
            second = 13;
        else if (flags & 0x10)
            second = 8;
        else if (flags & 0x8000)
            second = 11;
        else if (flags & 0x8)
            second = 10;
        else if (flags & 0x800)
            second = 9;
        if (second >= 0) DrawPiece(m_eventIcons, second, p.x + 20, p.y);
    }
}

// Gathers per town what lies in harbour, then draws icons, counts and marks. In presence and
// convoyMark, 1 stands for the local merchant, 2 for another human merchant and 3 for the rest.
void CNavMap::DrawHarbourShips() {
    const uint32_t towns = TownCount();
    std::vector<uint8_t> presence(towns, 0), largest(towns, 0), convoyMark(towns, 0);
    std::vector<int32_t> own(towns, 0), ownConvoy(towns, 0);
    for (uint16_t index : OwnShips()) {
        const CShip* s = Ship(index);
        if (!InTown(s)) continue;
        const uint8_t t = s->currentTown;
        own[t] += 1;
        presence[t] = 1;
        // The harbour icon shows the highest ship type among the player's own ships there.
        largest[t] = std::max(largest[t], s->type);
        if (const CConvoy* c = Convoy(s->convoy)) {
            ownConvoy[t] += 1;
            if (IsOwn(Ship(c->leader))) convoyMark[t] = 1;
        }
    }
    const CPackedTexture* harbour = g_TextureList.FindTexture(kHarbourIconTexture);
    ryn_SetConstantColor(kWhite);
    // Must run before the next loop, which also fills presence for other merchants' ships; the
    // harbour icon is meant for own ships.
    for (uint32_t t = 0; t < towns; ++t)
        if (presence[t])
            if (const TownMapInfo* site = Site(t)) {
                const POINT p = ToWindow(site->landedShipX, site->landedShipY);
                DrawPiece(harbour, largest[t], p.x, p.y);
            }
    for (uint16_t i = 0; i < g_FleetManager.GetShipCount(); ++i) {
        const CShip* s = Ship(i);
        if (!s || s->owner == LocalMerchant() || !InTown(s) || s->owner >= g_World.merchantCount) continue;
        const uint8_t t = s->currentTown;
        // Others' ships are shown just in towns where the player has a ship or a kontor.
        if (!presence[t] && !HasKontor(t)) continue;
        const uint8_t byMerchant = IsHumanMerchant(s->owner) ? 2 : 3;
        const CConvoy* c = Convoy(s->convoy);
        // Each ship overwrites the mark left by earlier ones, so the last in fleet order decides.
        // A convoy led by an own ship counts as own, and one of the private kind is marked like a
        // single ship.
        if (!c) {
            presence[t] = byMerchant;
        } else if (IsOwn(Ship(c->leader))) {
            convoyMark[t] = 1;
        } else if (c->kind & CONVOY_KIND_PRIVATE) {
            presence[t] = byMerchant;
        } else {
            const CShip* leader = Ship(c->leader);
            convoyMark[t] = leader && IsHumanMerchant(leader->owner) ? 2 : 3;
        }
    }
    ryn_SetConstantColor(kBlack);
    for (uint32_t t = 0; t < towns; ++t) {
        const TownMapInfo* site = Site(t);
        if (!site) continue;
        const POINT p = ToWindow(site->landedShipX, site->landedShipY);
        char text[8];
        if (own[t] != 0) {
            // Capped at 9 so that the count stays one digit wide beside the icon.
            std::snprintf(text, sizeof text, "%i", std::min(own[t], 9));
            DrawFontText(0, p.x + 10, p.y + 4, text, RYN_TEXT_LEFT);
        }
        if (ownConvoy[t] != 0 && harbour && !harbour->rects.empty()) {
            std::snprintf(text, sizeof text, "%i", std::min(ownConvoy[t], 9));
            // Measured first so that the number ends 10 pixels before the icon's right edge.
            const int32_t w = FontTextWidth(0, text);
            DrawFontText(0, p.x + harbour->rects[0].width - w - 10, p.y + 4, text, RYN_TEXT_LEFT);
        }
    }
    ryn_SetConstantColor(kWhite);
    for (uint32_t t = 0; t < towns; ++t) {
        const TownMapInfo* site = Site(t);
        if (!site) continue;
        const POINT p = ToWindow(site->eventSymbolX, site->eventSymbolY);
        // A value of 1 draws nothing here, since own ships already have the harbour icon. These
        // marks form a second row, 20 pixels below the event icons.
        if (presence[t] == 2) DrawPiece(m_eventIcons, 4, p.x, p.y + 20);
        if (presence[t] == 3) DrawPiece(m_eventIcons, 3, p.x, p.y + 20);
        if (convoyMark[t] == 2) DrawPiece(m_eventIcons, 1, p.x + 20, p.y + 20);
        if (convoyMark[t] == 3) DrawPiece(m_eventIcons, 0, p.x + 20, p.y + 20);
    }
}

// Writes the convoy's ship count on the flag, and nothing for a ship without a convoy. The
// constant colour is left at ink, so callers set theirs again before drawing on.
void CNavMap::DrawConvoyCount(const CShip& s, int32_t fx, int32_t sy, uint32_t ink) const {
    const CConvoy* cv = Convoy(s.convoy);
    if (!cv) return;
    char text[8];
    std::snprintf(text, sizeof text, "%u", std::min<uint32_t>(cv->CountShips(), 999));
    ryn_SetConstantColor(ink);
    DrawFontText(0, fx + 7, sy + 3, text, RYN_TEXT_CENTRE);
}

// Compares through Representative, so a selected ship also counts as selected under the index that
// stands for it.
bool CNavMap::IsSelected(uint16_t ship) const {
    const uint16_t* sel = nullptr;
    const uint16_t count = g_pSideMenuShip ? g_pSideMenuShip->GetSelection(&sel, nullptr, false) : 0;
    for (uint16_t i = 0; i < count; ++i)
        if (Representative(sel[i]) == ship) return true;
    return false;
}

// The arrow sits above the sprite, lifted by the bob of the selection.
void CNavMap::DrawSelectionArrow(const CPackedTexture* arrow, uint16_t ship, uint32_t colour) const {
    RECT r;
    if (!arrow || arrow->rects.empty() || !IsSelected(ship) || !ShipSpriteRect(ship, r)) return;
    const TextureRect& ar = arrow->rects[0];
    ryn_SetConstantColor(colour);
    DrawPiece(arrow, 0, (r.left + r.right) / 2 - ar.width / 2, r.top - m_bobOffset - ar.height);
}

// The first matching case wins. Black covers pirates, ships without a valid owner and other
// merchants' privateers; a mission at sea is yellow, computer merchants white, other humans red.
// What is left stays blue, so the player's own privateer is blue too.
uint32_t CNavMap::ShipColour(const CShip& s, uint32_t* text) const {
    uint32_t colour = 0xFF0000FF, ink = kWhite;
    const bool merchant = s.owner < g_World.merchantCount;
    if (s.state == SHIP_PIRATE || !merchant || (s.owner != LocalMerchant() && s.privateer)) {
        colour = kBlack;
    } else if (s.state == SHIP_MISSION_AT_SEA) {
        colour = 0xFFFFFF00;
        ink = kBlack;
    } else if (s.owner != LocalMerchant() && !IsHumanMerchant(s.owner)) {
        colour = kWhite;
        ink = kBlack;
    } else if (s.owner != LocalMerchant()) {
        colour = 0xFFFF0000;
    }
    if (text) *text = ink;
    return colour;
}

void CNavMap::DrawShips() {
    const CPackedTexture* arrow = g_TextureList.FindTexture(kArrowTexture);
    for (uint16_t index : m_visibleShips) {
        const CShip* s = g_FleetManager.GetShip(index);
        uint32_t handle = 0;
        TextureRect r{};
        if (!s || !GetShipFrame(s->type, s->heading, &handle, &r)) continue;
        const POINT c = ToWindow(s->MapX(), s->MapY());
        const int32_t sx = c.x - r.width / 2, sy = c.y - r.height / 2;
        uint32_t ink = kWhite;
        const uint32_t colour = ShipColour(*s, &ink);
        int32_t fx = sx;
        if (m_flag && !m_flag->rects.empty()) {
            const int32_t fw = m_flag->rects[0].width;
            // Blue is the sign of an own ship here, so changing that colour in ShipColour moves
            // the flags. Own flags sit at the sprite's left edge, others end at its right: a 40
            // pixel sprite with a 12 pixel flag puts it at sx + 28.
            fx = colour == 0xFF0000FF ? sx : sx + r.width - fw;
            ryn_SetConstantColor(colour);
            DrawPiece(m_flag, 0, fx, sy);
            DrawConvoyCount(*s, fx, sy, ink);
            if (s->owner == LocalMerchant()) {
                if (s->routeFlags & 1)
                    ryn_SetConstantColor(0xFFC8C800);
                else
                    ryn_SetConstantColor(kBlack);
                // A bar across the flag with a margin of 3 pixels on each side. Yellow for the
                // route flag takes precedence over black for a privateer.
                if ((s->routeFlags & 1) || s->privateer) ryn_FillSolidRect(fx + 3, sy + 3, fw - 6, 2);
            }
        }
        ryn_SetConstantColor(kWhite);
        const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(handle));
        ryn_DrawBitmapRect(r.x, r.y, sx, sy, r.width, r.height);
        ryn_SetRenderSource(previous);
    }
    // Arrows come in a second pass so that no ship drawn later can cover them.
    if (!arrow || arrow->rects.empty()) return;
    const TextureRect& ar = arrow->rects[0];
    for (uint16_t index : m_visibleShips) {
        const CShip* s = g_FleetManager.GetShip(index);
        RECT r;
        if (!s || !ShipSpriteRect(index, r)) continue;
        const int32_t cx = (r.left + r.right) / 2;
        DrawSelectionArrow(arrow, index, ShipColour(*s, nullptr));
        // Another merchant's ship under the pointer gets a grey arrow whose alpha is m_fadeAlpha.
        // It does not bob.
        if (s->owner != LocalMerchant() && index == m_hoverShip) {
            ryn_SetConstantColor(static_cast<uint32_t>(m_fadeAlpha) << 24 | 0x808080);
            DrawPiece(arrow, 0, cx - ar.width / 2, r.top - ar.height);
        }
    }
    ryn_SetConstantColor(kWhite);
}

// Draws marked ships with falling opacity and drops markers that are finished. Each ship is drawn
// with the present alpha before the fade is moved on.
void CNavMap::DrawEventMarkers() {
    const uint32_t now = g_World.tick;
    for (size_t i = 0; i < m_eventMarkers.size();) {
        EventMarker& m = m_eventMarkers[i];
        const CShip* s = g_FleetManager.GetShip(m.ship);
        const uint32_t alpha = static_cast<uint32_t>(std::clamp(m.alpha, 0.0f, 255.0f)) << 24;
        uint32_t handle = 0;
        TextureRect r{};
        if (s && GetShipFrame(s->type, s->heading, &handle, &r)) {
            const POINT c = ToWindow(s->MapX(), s->MapY());
            const int32_t sx = c.x - r.width / 2, sy = c.y - r.height / 2;
            uint32_t ink = kWhite;
            const uint32_t colour = ShipColour(*s, &ink) & 0xFFFFFF;
            if (m_flag && !m_flag->rects.empty()) {
                // The alpha was masked off above, so blue is compared here without its top byte,
                // unlike in DrawShips.
                const int32_t fx = colour == 0x0000FF ? sx : sx + r.width - m_flag->rects[0].width;
                ryn_SetConstantColor(alpha | colour);
                DrawPiece(m_flag, 0, fx, sy);
                DrawConvoyCount(*s, fx, sy, (ink & 0xFFFFFF) | alpha);
            }
            ryn_SetConstantColor(alpha | 0xFFFFFF);
            const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(handle));
            ryn_DrawBitmapRect(r.x, r.y, sx, sy, r.width, r.height);
            ryn_SetRenderSource(previous);
        }
        // 255 steps over 10 ticks, kept in floating point so the fade runs evenly.
        m.alpha += static_cast<float>(now - m.tick) / 10.0f * -255.0f;
        m.tick = now;
        // A marker ends when its ship is gone, has reached its destination town or has faded out.
        // After an erase the next marker stands at index i, so i is not raised.
        if (!s || (s->currentTown == s->destinationTown && s->currentTown < TownCount()) || m.alpha < 0.0f)
            m_eventMarkers.erase(m_eventMarkers.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    // Second pass: a marked ship that is still selected keeps its arrow, fading with the marker.
    const CPackedTexture* arrow = g_TextureList.FindTexture(kArrowTexture);
    for (const EventMarker& m : m_eventMarkers) {
        const CShip* s = g_FleetManager.GetShip(m.ship);
        if (!s || s->state > 16) continue;
        const uint32_t alpha = static_cast<uint32_t>(std::clamp(m.alpha, 0.0f, 255.0f)) << 24;
        DrawSelectionArrow(arrow, m.ship, alpha | (ShipColour(*s, nullptr) & 0xFFFFFF));
    }
    ryn_SetConstantColor(kWhite);
}

// Lets the frame wander up and down instead of running in a circle. Direction and pace have
// separate timers, flipTime and stepTime, both kept in the cell.
void CNavMap::AdvanceWeatherCell(WeatherView& cell) {
    const uint32_t now = g_FrameClock.frameTime;
    if (cell.flipTime < now) {
        // One draw sets both the direction and how long it lasts. A storm with 48 frames of 100 ms
        // keeps it for at most 1200 ms: up to 600 when growing, longer when shrinking.
        const double r = crt::rand() / 32767.0;
        cell.flipTime = now + static_cast<uint32_t>(cell.frameDelay * cell.frameCount * r / 4);
        cell.growing = r <= 0.5;
    }
    // The ends overrule the random direction: the first frame has to grow and the last has to
    // shrink, which keeps the steps below in range.
    if (cell.frame == 0) cell.growing = 1;
    if (cell.frameCount > 0 && cell.frame >= cell.frameCount - 1) {
        cell.growing = 0;
        cell.frame = static_cast<uint8_t>(cell.frameCount - 1);
    }
    if (cell.stepTime < now) {
        if (cell.growing && cell.frame < cell.frameCount)
            ++cell.frame;
        else if (!cell.growing && cell.frame > 0)
            --cell.frame;
        cell.stepTime = now + cell.frameDelay;
    }
}

// Draw calls this twice, once for icebergs and once for the other kinds.
void CNavMap::DrawWeather(bool icebergs) {
    for (WeatherView& cell : m_weather) {
        if (cell.kind >= 16) continue;
        // Runs in both passes for every used cell, but the first pass has already moved stepTime
        // on, so the frame does not advance twice at the same frame time.
        AdvanceWeatherCell(cell);
        if ((cell.kind == 2) != icebergs) continue;
        const int32_t id = cell.kind == 0   ? m_stormTextureId
                           : cell.kind == 1 ? m_calmTextureId
                                            : m_icebergTextureId;
        const CPackedTexture* t = g_TextureList.FindTexture(id);
        if (!t || cell.frame >= t->rects.size()) continue;
        const TextureRect& r = t->rects[cell.frame];
        const POINT p = ToWindow(cell.x, cell.y);
        const int32_t x = p.x - r.width / 2, y = p.y - r.height / 2;
        // The shadow lies 30 pixels below the cloud, undoing the lift from UpdateWeatherCells, and
        // so falls around the cell's own point.
        if (cell.kind == 0 && m_stormShadow) {
            ryn_SetConstantColor(0x78FFFFFF);
            DrawPiece(m_stormShadow, 0, x, y + 30);
        }
        ryn_SetConstantColor(kWhite);
        DrawPiece(t, cell.frame, x, y);
    }
}
