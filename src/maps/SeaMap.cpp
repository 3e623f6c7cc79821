/*
 * Keeps lists of chart marks, paints them over a background texture and turns clicks on the chart
 * into navigation map moves, town visits and ship orders. Map positions become chart pixels in
 * FromMap, and Invalidate adds the window position and the picture corner to get screen
 * rectangles. Update rebuilds the ship marks and reports changed areas, while Draw paints from the
 * lists and also counts the flashes down. Town markers and m_ownShips share the town number as
 * index, and m_dots runs parallel to m_dotShips, so such pairs must change together. Marker
 * positions are computed with the scale of that moment, so Load has to come before
 * InitTownMarkers.
 */
#include "maps/SeaMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ScreenList.h"
#include "buildings/TownInfoDialog.h"
#include "commands/Session.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/TradeParchment.h"
#include "maps/NavMap.h"
#include "maps/NavMapShared.h"
#include "sidemenus/SideMenu_Ship.h"
#include "townview/LightningView.h"

using namespace navmap;

namespace {

// Fills the diamond row by row, each row 2 * half + 1 pixels wide. Radius 3 gives widths 1, 3, 5,
// 7, 5, 3, 1.
void Diamond(int32_t x, int32_t y, int32_t radius) {
    for (int32_t row = -radius; row <= radius; ++row) {
        const int32_t half = radius - std::abs(row);
        ryn_FillSolidRect(x - half, y + row, 2 * half + 1, 1);
    }
}

// With radius 4 this runs one pixel outside a filled diamond of radius 3, which is how Draw frames
// a town.
void DiamondOutline(int32_t x, int32_t y, int32_t r) {
    DrawLine2D(x - r, y, x, y - r);
    DrawLine2D(x, y - r, x + r, y);
    DrawLine2D(x + r, y, x, y + r);
    DrawLine2D(x, y + r, x - r, y);
}

// Every mode other than normal counts as fast here, TIME_FLOW_BATTLE included.
bool IsFastTime() {
    return g_Session.GetTimeMode() != TIME_FLOW_NORMAL;
}
} // namespace

CSeaMap::CSeaMap() {
    Release();
}

CSeaMap::~CSeaMap() {
    Release();
}

// Adding 0.5 before the cast rounds non-negative values to the nearest pixel: at a scale of 20,
// map 390 gives 19.5 + 0.5 = 20. The cast cuts toward zero, so slightly negative values end at 0.
// Neither scale may be zero.
SeaMapPoint CSeaMap::FromMap(int32_t x, int32_t y) const {
    return SeaMapPoint{static_cast<int16_t>(x / m_scaleX + 0.5), static_cast<int16_t>(y / m_scaleY + 0.5)};
}

// Brings the object back to its starting state; constructor and destructor share it. The texture
// handle is zeroed after freeing, so a second call does not free it again.
void CSeaMap::Release() {
    Init();
    Enable(true);
    if (m_background) ryn_FreeMemoryTexture(m_background);
    m_background = 0;
    m_pictureW = m_pictureH = 0;
    m_scaleX = kSeaMapScaleX;
    m_scaleY = kSeaMapScaleY;
    m_pictureX = 7;
    m_pictureY = 8;
    FreeMarkers();
    m_pressed = m_viewShown = m_selectionShown = false;
    m_view = RECT{0, 0, 0, 0};
    m_blink = 0;
    m_blinkStep = 30;
    m_blinkClock = 0;
    // 255 stands for no town. Setting both fields alike keeps Update from seeing a hover change.
    m_hoveredTown = m_hoveredDrawn = 255;
}

// Reads the section "SEAMAP" plus number, for instance SEAMAP2. Without a BGTexFile entry it
// returns before anything is changed, so a picture loaded earlier stays in use.
bool CSeaMap::Load(const char* file, int32_t section) {
    char key[32];
    std::snprintf(key, sizeof key, "SEAMAP%d", section);
    char name[4096] = {};
    g_IniCache.GetString(key, "BGTexFile", "", name, sizeof name, file ? file : "");
    if (!name[0]) return false;
    if (m_background) ryn_FreeMemoryTexture(m_background);
    m_background = LoadArchiveTexture(name, 3);
    RynTextureInfo info{};
    if (!m_background || !ryn_GetTextureInfo(m_background, &info)) {
        m_background = 0;
        return false;
    }
    m_pictureW = info.width;
    m_pictureH = info.height;
    // The chart's scale, the picture's corner in the window and what the window adds around
    // it (the hub's map borders fill that margin); a smaller picture names its own.
    char text[64] = {};
    // The defaults are set again first, or a section without a Scale entry would inherit the scale
    // of the one loaded before.
    m_scaleX = kSeaMapScaleX;
    m_scaleY = kSeaMapScaleY;
    g_IniCache.GetString(key, "Scale", "", text, sizeof text, file ? file : "");
    // Both numbers must parse and be positive, because FromMap divides by them. "20" alone or "0
    // 5" leaves the defaults in place.
    if (double sx = 0, sy = 0; std::sscanf(text, "%lf %lf", &sx, &sy) == 2 && sx > 0 && sy > 0) {
        m_scaleX = sx;
        m_scaleY = sy;
    }
    // These values survive wherever the text holds fewer numbers: a PictureAt of "5" gives px 5
    // and keeps py at 8.
    int32_t px = 7, py = 8, mw = 19, mh = 23;
    g_IniCache.GetString(key, "PictureAt", "7 8", text, sizeof text, file ? file : "");
    std::sscanf(text, "%i %i", &px, &py);
    g_IniCache.GetString(key, "Margin", "19 23", text, sizeof text, file ? file : "");
    std::sscanf(text, "%i %i", &mw, &mh);
    // This has to precede the clamps below, since std::clamp requires an upper bound that is not
    // under the lower one.
    mw = std::max(mw, 0);
    mh = std::max(mh, 0);
    // The corner may not exceed the margin, so the picture always fits in the window. With the
    // default 7 of 19, 7 pixels remain on the left and 12 on the right.
    m_pictureX = std::clamp(px, 0, mw);
    m_pictureY = std::clamp(py, 0, mh);
    SetSize(info.width + mw, info.height + mh, 0);
    return true;
}

void CSeaMap::FreeMarkers() {
    m_blueMarks.clear();
    // Draw looks up m_dotShips by the index of a dot, so these two lists are emptied together.
    m_dots.clear();
    m_dotShips.clear();
    m_townMarkers.clear();
    m_eventMarkers.clear();
    m_ownShips.clear();
}

// Builds one marker per town in town order. A town without a site still gets an entry, at 0, 0,
// because the position in the list is the town number used everywhere else.
void CSeaMap::InitTownMarkers() {
    m_townMarkers.clear();
    for (uint32_t t = 0; t < TownCount(); ++t) {
        const TownMapInfo* site = Site(t);
        SeaMapMarker m;
        if (site) {
            const SeaMapPoint p = FromMap(site->symbolX, site->symbolY);
            m.x = p.x;
            m.y = p.y;
        }
        m_townMarkers.push_back(m);
    }
    // The flags start at zero for as many towns as there are markers, so Update flashes every town
    // that holds an own ship unless SetVisible marks it first.
    m_ownShips.assign(m_townMarkers.size(), 0);
}

// Appends a marker for the last town and does nothing when the list already covers all towns. The
// list must be exactly one short beforehand, as the new marker's index has to equal the town
// number.
void CSeaMap::AddNewestTownMarker() {
    const uint32_t t = TownCount();
    if (t == 0 || m_townMarkers.size() >= t) return;
    SeaMapMarker m;
    if (const TownMapInfo* site = Site(t - 1)) {
        const SeaMapPoint p = FromMap(site->symbolX, site->symbolY);
        m.x = p.x;
        m.y = p.y;
    }
    m_townMarkers.push_back(m);
    m_ownShips.push_back(0);
}

// Takes picture coordinates. With the window at x 600 and the picture corner at 7, a left edge of
// 20 becomes screen x 627. This overload hides the base class's Invalidate, so repainting the
// whole window needs the qualified CDrawable::Invalidate.
void CSeaMap::Invalidate(int32_t l, int32_t t, int32_t r, int32_t b) {
    const int32_t ox = GetX() + m_pictureX, oy = GetY() + m_pictureY;
    RECT rect{ox + l, oy + t, ox + r, oy + b};
    if (!IsRectEmpty(rect)) g_ScreenList.InvalidateRect(rect);
}

// Events are dropped while the chart is hidden or time runs in another mode than normal. Two
// events that round to the same chart pixel share one flash, even if their map positions differ.
void CSeaMap::AddEventMarker(int32_t mapX, int32_t mapY) {
    if (!IsVisible() || IsFastTime()) return;
    const SeaMapPoint p = FromMap(mapX, mapY);
    for (const SeaMapMarker& m : m_eventMarkers)
        if (m.x == p.x && m.y == p.y) return;
    // The flash starts at 255 and loses 10 a drawing, so after 26 drawings it stands at -5 and
    // Update may remove it.
    m_eventMarkers.push_back(SeaMapMarker{p.x, p.y, 255, 1});
}

// The rectangle is in picture pixels, not map pixels. The old and the new place are both
// repainted, or the previous frame would stay on the chart.
void CSeaMap::SetViewRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Invalidate(m_view.left - 10, m_view.top - 10, m_view.right + 10, m_view.bottom + 10);
    m_view = RECT{left, top, right, bottom};
    Invalidate(left - 10, top - 10, right + 10, bottom + 10);
    m_viewShown = true;
}

void CSeaMap::ClearViewRect() {
    // The old area is reported before the rectangle is zeroed, as its position is lost afterwards.
    Invalidate(m_view.left - 10, m_view.top - 10, m_view.right + 10, m_view.bottom + 10);
    m_viewShown = true;
    m_view = RECT{0, 0, 0, 0};
}

// Writes the mark at a fixed index and fills a gap with points at 0, 0: index 5 on an empty list
// makes six entries. CollectMarks clears this list, so a mark set here lasts until the next Update
// at most.
void CSeaMap::AddBlueMark(int32_t index, int32_t mapX, int32_t mapY) {
    if (index < 0) return;
    if (static_cast<size_t>(index) >= m_blueMarks.size()) m_blueMarks.resize(static_cast<size_t>(index) + 1);
    const SeaMapPoint p = FromMap(mapX, mapY);
    m_blueMarks[static_cast<size_t>(index)] = p;
    Invalidate(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
}

// Restarts a flash that is still running at full brightness. Draw lowers the value and Update
// clears the flag once it is negative.
void CSeaMap::FlashTownMarker(uint32_t town) {
    if (town >= m_townMarkers.size()) return;
    SeaMapMarker& m = m_townMarkers[town];
    m.flashing = 1;
    m.value = 255;
    Invalidate(m.x - 2, m.y - 2, m.x + 3, m.y + 3);
}

// Rebuilds the ship marks from the current ship states. With invalidate set, the old places are
// reported before the lists are cleared, so a moving ship leaves no square behind.
void CSeaMap::CollectMarks(bool invalidate) {
    if (invalidate) {
        for (const SeaMapPoint& p : m_blueMarks)
            Invalidate(p.x - 5, p.y - 5, p.x + 5, p.y + 5);
        for (const SeaMapPoint& p : m_dots)
            Invalidate(p.x - 5, p.y - 5, p.x + 5, p.y + 5);
    }
    m_blueMarks.clear();
    m_dots.clear();
    m_dotShips.clear();
    // The lists are already empty here, so a hidden chart or one without a valid local merchant
    // keeps no stale marks.
    if (!IsLocalMerchantValid() || !IsVisible()) return;
    const std::vector<uint16_t> own = OwnShips();
    for (uint16_t i : own) {
        const CShip* s = Ship(i);
        if (!s || s->state != SHIP_AT_SEA) continue;
        // A ship sighted by two own ships enters the list twice, which merely paints the same
        // square again.
        for (uint16_t linked : s->sighted) {
            const CShip* l = Ship(linked);
            if (!l || (l->state != SHIP_PIRATE && l->state != SHIP_AT_SEA)) continue;
            // This cuts the fraction off where FromMap rounds: map 39 at a scale of 20 gives 1
            // here and 2 there.
            const SeaMapPoint p{static_cast<int16_t>(l->MapX() / m_scaleX),
                                static_cast<int16_t>(l->MapY() / m_scaleY)};
            m_dots.push_back(p);
            m_dotShips.push_back(linked);
            Invalidate(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
        }
    }
    const uint16_t* sel = nullptr;
    const uint16_t count = g_pSideMenuShip ? g_pSideMenuShip->GetSelection(&sel, nullptr, false) : 0;
    for (uint16_t i : own) {
        const CShip* s = Ship(i);
        if (!s) continue;
        // A lost ship is marked only while it is selected; ships at sea are marked in any case.
        const bool selected = sel && std::find(sel, sel + count, i) != sel + count;
        if (s->state == SHIP_AT_SEA || (s->state == SHIP_LOST && selected)) {
            const SeaMapPoint p = FromMap(s->MapX(), s->MapY());
            m_blueMarks.push_back(p);
            Invalidate(p.x - 3, p.y - 3, p.x + 4, p.y + 4);
        }
    }
}

uint8_t CSeaMap::KnownNestAt(POINT local) const {
    const CMerchant* me = g_Session.localMerchantIndex < g_World.merchantCount
                              ? g_World.GetMerchant(g_Session.localMerchantIndex)
                              : nullptr;
    // Returns 255 for no nest, both without a local merchant and when the stored site is not a
    // town slot. The check also guards the table index below.
    if (!me || me->knownNestSite >= TOWN_SLOTS) return 255;
    // Hit like a town's marker: the chart's harbour box is a pixel or two here.
    const TownMapInfo& site = townMapInfoTable[me->knownNestSite];
    const SeaMapPoint p = FromMap(site.symbolX, site.symbolY);
    return std::abs(p.x - local.x) < 4 && std::abs(p.y - local.y) < 4 ? me->knownNestSite : 255;
}

// Accepts 3 pixels to either side, a 7 by 7 square around the marker. Where squares overlap, the
// lower town number wins.
int32_t CSeaMap::HitTown(POINT local) const {
    for (size_t t = 0; t < m_townMarkers.size(); ++t)
        if (std::abs(m_townMarkers[t].x - local.x) < 4 && std::abs(m_townMarkers[t].y - local.y) < 4)
            return static_cast<int32_t>(t);
    return -1;
}

// The press lasts no longer than the latch: a chart centred by it may scroll again.
bool CSeaMap::ButtonUp(int32_t) {
    CDrawable::ButtonUp(0);
    // Clearing both flags keeps the chart and the navigation map agreed on whether the chart is
    // held.
    m_pressed = false;
    if (g_pNavMap) g_pNavMap->SetSeaMapPressed(false);
    return true;
}

// A town counts as the player's if it has a kontor of his or one of his ships lies there. Left
// press and release centre the navigation map except on such a town, which is entered on release.
// A right release passes an order to the navigation map or opens the trade parchment.
void CSeaMap::OnMouseEvent(POINT pt, int32_t code) {
    CDrawable::OnMouseEvent(pt, code);
    // The latch drops on every event and is set again only by a left press that centres the map.
    m_pressed = false;
    if (g_pNavMap) g_pNavMap->SetSeaMapPressed(false);
    const uint16_t* sel = nullptr;
    const uint16_t count = g_pSideMenuShip ? g_pSideMenuShip->GetSelection(&sel, nullptr, false) : 0;
    // An open parchment swallows the click, but only after the latch above has been released.
    if (CParchmentBase::IsAnyOpen()) return;
    bool anyOwn = false;
    for (uint16_t i = 0; i < count; ++i)
        anyOwn |= IsOwn(Ship(sel[i]));
    m_hoveredTown = 255;
    // From here on positions are in picture pixels, the same space as the markers.
    const POINT local{pt.x - GetX() - m_pictureX, pt.y - GetY() - m_pictureY};
    const int32_t town = HitTown(local);
    bool mine = false;
    if (town >= 0) {
        mine = HasKontor(static_cast<uint32_t>(town));
        for (uint16_t i : OwnShips())
            mine |= Ship(i) && Ship(i)->currentTown == town;
        // The highlight needs something to act on: a selected own ship that could be sent there,
        // or a town that can be entered.
        if (anyOwn || mine) m_hoveredTown = static_cast<uint8_t>(town);
    }
    // Swaps the town view for the navigation map if that is hidden, then centres it. Chart pixel
    // 100 at a scale of 20 centres on map 2000.
    auto centreNavMap = [&] {
        if (!g_pNavMap) return;
        CDrawable::Invalidate();
        if (!g_pNavMap->IsVisible()) {
            g_pNavMap->SetVisible(true);
            g_pNavMap->Enable(true);
            if (g_pLightningView) {
                g_pLightningView->SetVisible(false);
                g_pLightningView->Enable(false);
            }
        }
        // Showing the chart centres it on the town view's town: the clicked point comes after.
        g_pNavMap->CenterOn(static_cast<int32_t>(local.x * m_scaleX),
                            static_cast<int32_t>(local.y * m_scaleY));
    };
    if (code == kMouseLeftDown) {
        // A press on the player's own town waits for the release; centring now would bring up the
        // navigation map just before the town is entered.
        if (town >= 0 && mine) return;
        centreNavMap();
        m_pressed = true;
        if (g_pNavMap) g_pNavMap->SetSeaMapPressed(true);
    } else if (code == kMouseLeftUp) {
        if (town >= 0 && mine) {
            m_hoveredTown = 255;
            if (g_pLightningView) g_pLightningView->EnterTown(town, false, true, true, true);
            // The navigation map and the town view take turns: this is the reverse of the swap in
            // centreNavMap.
            if (g_pNavMap) {
                g_pNavMap->SetVisible(false);
                g_pNavMap->Enable(false);
            }
            if (g_pLightningView) {
                g_pLightningView->SetVisible(true);
                g_pLightningView->Enable(true);
            }
            if (g_pGameScreen) g_pGameScreen->ShowTown(static_cast<uint16_t>(town));
        } else {
            centreNavMap();
            // The pirates' nest the player knows of: what guards its port.
            if (town < 0 && g_pTownInfoDialog) {
                const uint8_t nest = KnownNestAt(local);
                if (nest != 255) g_pTownInfoDialog->OpenTown(nest, true);
            }
        }
    } else if (code == kMouseRightUp && g_pNavMap) {
        int32_t mx = static_cast<int32_t>(local.x * m_scaleX + 0.5);
        int32_t my = static_cast<int32_t>(local.y * m_scaleY + 0.5);
        const bool send = town >= 0 && anyOwn;
        // A ship order aims at the town's approach point instead of the clicked pixel, so any hit
        // on the marker leads to the same destination.
        if (send) {
            if (const TownMapInfo* site = Site(static_cast<uint32_t>(town))) {
                mx = site->approachX;
                my = site->approachY;
            }
            // The hover town must be set before HandleMapClick runs and is taken back right after
            // it, so that it holds for this one click.
            g_pNavMap->SetHoverTown(static_cast<uint8_t>(town));
        }
        // The click is handed on in window coordinates, hence the conversion from the map point.
        const POINT w = g_pNavMap->ToWindow(mx, my);
        g_pNavMap->HandleMapClick(w);
        if (send) {
            g_pNavMap->SetHoverTown(kNoHoverTown);
            FlashTownMarker(static_cast<uint32_t>(town));
        } else if (town >= 0 && !anyOwn && HasKontor(static_cast<uint32_t>(town)) && g_pTradeParchment) {
            // Reached with a right click on a town with a kontor while no own ship is selected.
            g_pTradeParchment->Open(kTradeMarketKontor, LocalMerchant(), town);
        }
    }
}

// Paints from back to front: picture, towns, sighted ships, own ships, selection, flashes, view
// frame. Whatever comes later covers what came before. The render destination, source and colour
// found on entry are saved for restoring.
void CSeaMap::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    (void)z;
    if (!IsVisible() || !m_background) return;
    const int32_t left = GetX() + x, top = GetY() + y;
    if (!ryn_IsRectInClippingRegion_4i(left, top, left + GetWidth(), top + GetHeight())) return;
    const int32_t ox = left + m_pictureX, oy = top + m_pictureY;
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previousColour = ryn_SetConstantColor(0xFFFFFFFF);
    const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(m_background));
    ryn_DrawBitmapRect(0, 0, ox, oy, m_pictureW, m_pictureH);
    ryn_SetRenderSource(previousSource);
    const uint8_t* kontors = g_pNavMap ? g_pNavMap->GetKontorTowns() : nullptr;
    const bool navShown = g_pNavMap && g_pNavMap->IsVisible();
    const uint8_t shownTown = g_pLightningView ? g_pLightningView->GetTownIndex() : 255;
    for (size_t t = 0; t < m_townMarkers.size(); ++t) {
        const SeaMapMarker& m = m_townMarkers[t];
        // Later tests override earlier ones: dark red by default, blue for a town with a kontor,
        // yellow for the hovered town.
        uint32_t colour = 0xFFB40000;
        if (kontors && t < kNavMapTowns && kontors[t]) colour = 0xFF0000FF;
        if (t == m_hoveredTown) colour = 0xFFFFFF64;
        ryn_SetConstantColor(colour);
        Diamond(ox + m.x, oy + m.y, 3);
        if (t < m_ownShips.size() && m_ownShips[t]) {
            ryn_SetConstantColor(0xFFBFBFFF);
            DrawLine2D(ox + m.x, oy + m.y - 1, ox + m.x, oy + m.y + 1);
            DrawLine2D(ox + m.x - 1, oy + m.y, ox + m.x + 1, oy + m.y);
        }
        // The outline marks the town of the town view, so it is left out while the navigation map
        // is shown.
        if (!navShown && t == shownTown) {
            ryn_SetConstantColor(0xFFFFFFFF);
            DiamondOutline(ox + m.x, oy + m.y, 4);
        }
    }
    for (size_t i = 0; i < m_dots.size(); ++i) {
        const CShip* s = Ship(m_dotShips[i]);
        if (s) {
            // The order of these tests matters: a computer merchant's privateer turns black before
            // the test for white is reached, while the local player's own privateer stays blue.
            if (s->state == SHIP_PIRATE || (s->owner != LocalMerchant() && s->privateer))
                ryn_SetConstantColor(0xFF000000);
            else if (s->owner < g_World.merchantCount && !IsHumanMerchant(s->owner))
                ryn_SetConstantColor(0xFFFFFFFF);
            else if (s->owner != LocalMerchant())
                ryn_SetConstantColor(0xFFFF0000);
            else
                ryn_SetConstantColor(0xFF0000FF);
        }
        // The square covers x - 3 to x + 1, which lies inside the area CollectMarks reports.
        ryn_FillSolidRect(ox + m_dots[i].x - 3, oy + m_dots[i].y - 3, 5, 5);
    }
    // The player's own ships: blue.
    ryn_SetConstantColor(0xFF0000FF);
    for (const SeaMapPoint& p : m_blueMarks)
        ryn_FillSolidRect(ox + p.x - 3, oy + p.y - 3, 5, 5);
    // Attacking ships are missing from m_blueMarks, because CollectMarks takes in ships at sea and
    // selected lost ones, so they are looked up here and drawn as crossed lines.
    for (uint16_t i : OwnShips()) {
        const CShip* s = Ship(i);
        if (!s || s->state != SHIP_ATTACKING) continue;
        const SeaMapPoint p = FromMap(s->MapX(), s->MapY());
        const int32_t x0 = ox + p.x - 3, y0 = oy + p.y - 3;
        DrawLine2D(x0, y0, x0 + 4, y0 + 4);
        DrawLine2D(x0, y0 + 4, x0 + 4, y0);
        DrawLine2D(x0 + 1, y0 + 4, x0 + 3, y0 + 1);
        DrawLine2D(x0, y0 + 1, x0 + 3, y0 + 4);
    }
    const uint16_t* sel = nullptr;
    const uint16_t count = g_pSideMenuShip ? g_pSideMenuShip->GetSelection(&sel, nullptr, false) : 0;
    // Repeats the blink level in all three colour channels under an alpha of 0x80: level 0x40
    // gives 0x80404040.
    const uint32_t grey = 0x80000000u | uint32_t(m_blink) << 16 | uint32_t(m_blink) << 8 | m_blink;
    for (uint16_t i = 0; i < count; ++i) {
        const CShip* s = Ship(sel[i]);
        if (!IsOwn(s) || s->state > SHIP_ATTACKING || s->state == SHIP_EXPEDITION ||
            s->state == SHIP_BUILDING)
            continue;
        ryn_SetConstantColor(grey);
        // For a ship in a town the pulse is a diamond of radius 2, which leaves the rim of the
        // town's own radius 3 diamond visible.
        if (s->currentTown < m_townMarkers.size()) {
            const SeaMapMarker& m = m_townMarkers[s->currentTown];
            Diamond(ox + m.x, oy + m.y, 2);
        } else {
            const SeaMapPoint p = FromMap(s->MapX(), s->MapY());
            ryn_FillSolidRect(ox + p.x - 3, oy + p.y - 3, 5, 5);
        }
    }
    // The value is clamped because it can stand at -5 until Update removes the flash. Counting
    // down here ties the length of a flash to the number of drawings, not to time.
    auto flash = [&](SeaMapMarker& m) {
        const uint32_t v = static_cast<uint32_t>(std::clamp(m.value, 0, 255));
        ryn_SetConstantColor(0xFF000000u | v << 16 | v << 8 | v);
        Diamond(ox + m.x, oy + m.y, 2);
        m.value -= 10;
    };
    for (SeaMapMarker& m : m_townMarkers)
        if (m.flashing) flash(m);
    for (SeaMapMarker& m : m_eventMarkers)
        flash(m);
    if (m_viewShown && navShown) {
        ryn_SetConstantColor(0xFF646464);
        const uint32_t blend = ryn_SetBlendMode(3);
        const int32_t l = ox + m_view.left, t = oy + m_view.top, r = ox + m_view.right,
                      b = oy + m_view.bottom;
        DrawLine2D(l, t, r, t);
        DrawLine2D(r, t, r, b);
        DrawLine2D(r, b, l, b);
        DrawLine2D(l, b, l, t);
        ryn_SetBlendMode(blend);
    }
    ryn_SetConstantColor(previousColour);
    if (previousDest) ryn_SetRenderDest(previousDest);
}

void CSeaMap::AddToRedrawRegion(const Point3& origin) {
    if (m_fullRedrawCount == 0) CDrawable::AddToRedrawRegion(origin);
}

bool CSeaMap::SetVisible(bool visible) {
    if (visible) {
        // Towns with own ships are flagged before the chart appears. Otherwise the next Update
        // would take every one of them for an arrival and flash it.
        if (m_ownShips.size() < m_townMarkers.size()) m_ownShips.resize(m_townMarkers.size(), 0);
        for (uint16_t i : OwnShips())
            if (const CShip* s = Ship(i); s && s->state < 4 && s->currentTown < m_ownShips.size())
                m_ownShips[s->currentTown] = 1;
    }
    if (visible != IsVisible()) CDrawable::Invalidate();
    const bool result = CDrawable::SetVisible(visible);
    // This must follow the base call, as CollectMarks gathers nothing while IsVisible is false.
    if (visible) CollectMarks(false);
    return result;
}

// Compares the world with what was last shown and reports the differences as areas to repaint. It
// paints nothing itself.
void CSeaMap::Update() {
    if (g_pNavMap) g_pNavMap->UpdateWaypointMode();
    CollectMarks(true);
    const int32_t now = g_FrameClock.frameTotal;
    if (static_cast<int32_t>(m_blinkClock) < now) {
        // Steps the pulse once at most per call and does not catch up after a pause. Clock 100
        // with now 110 moves to 135; with now 500 it moves to 500.
        m_blinkClock = static_cast<uint32_t>(std::max<int32_t>(static_cast<int32_t>(m_blinkClock) + 35, now));
        PulseStep(m_blink, m_blinkStep);
    }
    for (SeaMapMarker& m : m_townMarkers) {
        if (m.flashing && m.value < 0) m.flashing = 0;
        // A running flash is reported on every update, since its value falls only when Draw runs.
        if (m.flashing) Invalidate(m.x - 2, m.y - 2, m.x + 3, m.y + 3);
    }
    for (const SeaMapMarker& m : m_eventMarkers)
        Invalidate(m.x - 2, m.y - 2, m.x + 3, m.y + 3);
    // Checking the front is enough: all event markers lose 10 together, so the oldest is the first
    // to turn negative. One is removed per update.
    if (!m_eventMarkers.empty() && m_eventMarkers.front().value < 0)
        m_eventMarkers.erase(m_eventMarkers.begin());
    std::vector<uint8_t> own(m_townMarkers.size(), 0);
    for (uint16_t i : OwnShips())
        if (const CShip* s = Ship(i); s && s->state < 4 && s->currentTown < own.size())
            own[s->currentTown] = 1;
    // The marker list may have grown since the last call, and the loop below indexes both lists by
    // town.
    m_ownShips.resize(own.size(), 0);
    for (size_t t = 0; t < own.size(); ++t) {
        if (own[t] == m_ownShips[t]) continue;
        const SeaMapMarker& m = m_townMarkers[t];
        // Reaches 4 pixels out so that the radius 4 outline is repainted along with the diamond.
        Invalidate(m.x - 4, m.y - 4, m.x + 5, m.y + 5);
        // An arrival flashes; when the last own ship leaves, the marker is just repainted.
        if (own[t]) FlashTownMarker(static_cast<uint32_t>(t));
        m_ownShips[t] = own[t];
    }
    const uint16_t* sel = nullptr;
    const uint16_t count = g_pSideMenuShip ? g_pSideMenuShip->GetSelection(&sel, nullptr, false) : 0;
    bool any = false;
    for (uint16_t i = 0; i < count; ++i) {
        const CShip* s = Ship(sel[i]);
        if (!IsOwn(s) || s->currentTown >= m_townMarkers.size()) continue;
        const SeaMapMarker& m = m_townMarkers[s->currentTown];
        Invalidate(m.x - 3, m.y - 3, m.x + 4, m.y + 4);
        any = true;
    }
    if (any)
        m_selectionShown = true;
    else if (m_selectionShown && count == 0) {
        // With the selection empty there is no ship left to tell which towns carried a pulse, so
        // every marker is repainted once.
        for (const SeaMapMarker& m : m_townMarkers)
            Invalidate(m.x - 4, m.y - 4, m.x + 5, m.y + 5);
        m_selectionShown = false;
    }
    const bool navShown = g_pNavMap && g_pNavMap->IsVisible();
    if (navShown != m_viewShown) {
        Invalidate(m_view.left - 2, m_view.top - 2, m_view.right + 2, m_view.bottom + 2);
        m_viewShown = navShown;
    }
    // Both the town losing the highlight and the one gaining it need a repaint, so m_hoveredDrawn
    // remembers what the last update showed.
    if (m_hoveredTown != m_hoveredDrawn) {
        for (uint8_t t : {m_hoveredTown, m_hoveredDrawn})
            if (t < m_townMarkers.size())
                Invalidate(m_townMarkers[t].x - 3, m_townMarkers[t].y - 3, m_townMarkers[t].x + 4,
                           m_townMarkers[t].y + 4);
        m_hoveredDrawn = m_hoveredTown;
    }
}
