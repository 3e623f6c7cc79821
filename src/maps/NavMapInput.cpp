// The navigation map's mouse: picking ships by click, rubber band or Ctrl, aiming at foreign
// ships, grabbing a route to drag a via point, the harbour icons and battle markers, entering
// towns, and the hover feedback of routes and travel times.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/ScreenList.h"
#include "buildings/TownInfoDialog.h"
#include "commands/handlers/ShipCommands.h"
#include "fleet/SeaNavigation.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/TradeParchment.h"
#include "maps/NavMap.h"
#include "maps/NavMapShared.h"
#include "seabattle/BattleTable.h"
#include "sidemenus/ShipList.h"
#include "sidemenus/SideMenu_Ship.h"
#include "townview/LightningView.h"
#include "world/NameLists.h"

using namespace navmap;

namespace {

// Sets the pointer to null first, so a caller with no side menu gets a count of 0 and no stale
// array. Callers may index the array only below the returned count.
uint16_t ReadSelection(const uint16_t** ships) {
    *ships = nullptr;
    return g_pSideMenuShip ? g_pSideMenuShip->GetSelection(ships, nullptr, false) : 0;
}

// An empty vector goes out as count 0 with a null pointer, which is how the callers here clear the
// selection.
void Select(const std::vector<uint16_t>& ships, uint8_t kind) {
    if (!g_pSideMenuShip) return;
    g_pSideMenuShip->SetSelection(
        ShipSelection{static_cast<uint16_t>(ships.size()), ships.empty() ? nullptr : ships.data(), kind});
}

// With kind 1 the value field carries the number of ships; ClickHarbourShips fills the same
// structure with kind 2 and puts the town there instead.
void ShowShipList(const std::vector<uint16_t>& ships) {
    if (!g_pShipList) return;
    ShipListSelection list;
    list.kind = 1;
    list.value = static_cast<uint16_t>(ships.size());
    list.localPlayer = LocalMerchant();
    list.ships = ships;
    // The first of the hit ships is shown in the side menu at once.
    list.forward = 1;
    g_pShipList->ShowShips(list);
}

// Decides which sighted ships a left click or the rubber band may pick up. Null gives false, so
// callers can pass the result of Ship() unchecked.
bool IsLinkedState(const CShip* s) {
    return s && (s->state == SHIP_AT_SEA || s->state == SHIP_PIRATE || s->state == SHIP_MISSION_AT_SEA);
}

} // namespace

// Hit test on the drawn picture instead of a box. The frame is centred on the ship's map position,
// so for a frame 40 wide and a ship at x 500 the left edge is 480, and map x 490 becomes frame
// column 10. Column 0 and row 0 count as a miss.
bool CNavMap::IsOpaqueShipPixel(uint16_t ship, int32_t mapX, int32_t mapY) const {
    const CShip* s = Ship(ship);
    uint32_t handle = 0;
    TextureRect r{};
    if (!s || !GetShipFrame(s->type, s->heading, &handle, &r)) return false;
    const int32_t x = mapX - (s->MapX() - r.width / 2);
    const int32_t y = mapY - (s->MapY() - r.height / 2);
    if (x <= 0 || y <= 0 || x >= r.width || y >= r.height) return false;
    RynLockInfo info{};
    if (!ryn_LockTexture(static_cast<int32_t>(handle), &info) || !info.pixels) return false;
    const int32_t tx = r.x + x, ty = r.y + y;
    bool opaque = false;
    // The texel must lie inside the atlas the library gave us.
    if (tx >= 0 && ty >= 0 && tx < info.width && ty < info.height) {
        // The pitch counts bytes, so the row offset is added to a byte pointer before the cast
        // back to 32-bit texels. Alpha sits in the top byte, and any value above zero counts as
        // part of the ship.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(
            reinterpret_cast<const uint8_t*>(info.pixels) + static_cast<size_t>(ty) * info.pitch);
        opaque = (row[tx] >> 24) != 0;
    }
    // Reached for a texel outside the atlas too, so the lock is released whether or not a pixel
    // was read.
    ryn_UnlockTexture(static_cast<int32_t>(handle));
    return opaque;
}

// Hands the screen from the map to the town view. It also clears the band and the held button
// itself, because the left release in OnMouseEvent returns straight after this call and skips its
// own cleanup.
void CNavMap::EnterTown(uint8_t town) {
    m_hoverTown = kNoHoverTown;
    if (g_pLightningView) g_pLightningView->EnterTown(town, false, true, true, true);
    SetVisible(false);
    Enable(false);
    if (g_pLightningView) {
        g_pLightningView->SetVisible(true);
        g_pLightningView->Enable(true);
    }
    if (g_pGameScreen) g_pGameScreen->ShowTown(town);
    // A left edge of -1 means that no band exists. The route grab, the route hover and
    // UpdateRubberBand all test for exactly this value.
    m_selectionRect = RECT{-1, -1, -1, -1};
    m_leftHeld = m_rubberBand = false;
}

// Runs in a fixed order: pair releases with presses, handle the right release, update the pressed
// town, then start a route drag or a band on left down, and finally resolve the left release.
// Window coordinates in pt are turned into map coordinates once, in m.
void CNavMap::OnMouseEvent(POINT pt, int32_t code) {
    if (!IsVisible()) return;
    CDrawable::OnMouseEvent(pt, code);
    const uint16_t* sel = nullptr;
    const uint16_t count = ReadSelection(&sel);
    bool anyOwn = false;
    for (uint16_t i = 0; i < count; ++i)
        anyOwn |= IsOwn(Ship(sel[i]));
    const RoutePoint m = ToMap(pt.x, pt.y);
    const bool inside =
        pt.x >= GetX() && pt.x <= GetX() + GetWidth() && pt.y >= GetY() && pt.y <= GetY() + GetHeight();
    // Comes before the press is recorded, so a button pressed while input is off leaves no bit
    // behind and its later release is ignored.
    if (!m_inputEnabled) return;
    // A release belongs to the window that took its press: one whose press closed a parchment
    // above the map must not select or send on the map.
    if (code == kMouseLeftDown) {
        // Bit 1 stands for the left button and bit 2 for the right, so both can be down at once
        // without disturbing each other.
        m_pressSeen |= 1;
        // A new press ends the wait for the release of a drag that ButtonUp already finished;
        // otherwise the next ordinary click would be swallowed.
        if (!m_draggingRoute) m_dragEndedByRelease = false;
    }
    if (code == kMouseRightDown) m_pressSeen |= 2;
    if (code == kMouseLeftUp || code == kMouseRightUp) {
        const uint8_t bit = code == kMouseLeftUp ? 1 : 2;
        const bool seen = (m_pressSeen & bit) != 0;
        // Uses up the press, so a second release without a new press does nothing. With both
        // buttons down the value is 3, and a left release leaves 2, so the right one is still
        // awaited.
        m_pressSeen &= static_cast<uint8_t>(~bit);
        if (!seen) return;
    }

    if (code == kMouseRightUp) {
        // An attack has priority. Only when ClickShip sent none does the click count as a map
        // click for the selected ships, or, with nothing selected, as a request to trade in a town
        // with a kontor.
        if (!ClickShip(pt, kMouseRightUp, false)) {
            if (count != 0) {
                HandleMapClick(pt);
            } else {
                const uint8_t town = FindTownAtPosition(m, &m_clickPoint);
                if (town < TownCount() && HasKontor(town) && g_pTradeParchment)
                    g_pTradeParchment->Open(2, LocalMerchant(), town);
            }
        }
    }
    // Any code other than a press clears the pressed town. The symbol under the pointer is then
    // invalidated for presses and releases alike, so its picture can follow the change.
    m_pressedTown = (code == kMouseLeftDown || code == kMouseRightDown) ? m_hoverTown : kNoHoverTown;
    if (const TownMapInfo* site = HoverSite(m_hoverTown)) {
        const POINT p = ToWindow(site->symbolX, site->symbolY);
        InvalidateMapRect(RECT{p.x, p.y, p.x + 26, p.y + 26});
    }

    if (code == kMouseLeftDown && !m_waypointMode) {
        const CShip* s = count == 1 ? Ship(sel[0]) : nullptr;
        const SeaRoute* route = s ? s->GetRoute() : nullptr;
        // A grab needs exactly one selected ship, which must be own and moving, and a pointer on
        // its route but not on the ship itself. The test for -1 keeps a band that is already open
        // from turning into a route drag when it crosses the route.
        if (s && anyOwn && s->currentSpeed != 0 && route && m_selectionRect.left == -1 && !m_draggingRoute &&
            !IsOpaqueShipPixel(sel[0], m.x, m.y) &&
            CSeaNavigation::HitTestRoute(route->points.data(), route->Count(), m.x, m.y, s->routeIndex,
                                         s->MapX(), s->MapY())) {
            // The flag must be up before the call, because UpdateRouteDrag previews while it is
            // set and sends or discards the result when it is not.
            m_draggingRoute = true;
            UpdateRouteDrag();
        }
        if (!m_draggingRoute) {
            UpdateRubberBand();
            // Written for repeated left-down events while the button is held: the first one fixes
            // the press point and later ones are measured against it.
            if (!m_leftHeld) m_pressPoint = m;
            const int32_t dx = m_pressPoint.x - m.x, dy = m_pressPoint.y - m.y;
            // Up to 20 map pixels of movement still count as a click. An offset of 12 and 16 gives
            // 144 + 256 = 400 and stays a click, while 13 and 16 gives 425 and becomes a band.
            // Moving back does not undo this before the release.
            if (dx * dx + dy * dy > 400) m_rubberBand = true;
            m_leftHeld = true;
        }
    }

    if (code == kMouseLeftUp) {
        // Reads and clears the mark left by ButtonUp. The drag has already been concluded there,
        // so this release must not also select a ship or open a town.
        const bool ended = m_dragEndedByRelease;
        m_dragEndedByRelease = false;
        if (m_draggingRoute) {
            m_draggingRoute = false;
            UpdateRouteDrag();
            return;
        }
        if (ended) return;
        const uint8_t hit = FindTownAtPosition(m, &m_clickPoint);
        const bool onAttack = OnAttackTown(m_clickPoint);
        // The attack town wins over whatever town was hit; 40 stands for no town in the tests that
        // follow.
        const uint8_t town = onAttack            ? g_World.GetMerchant(LocalMerchant())->GetAttackTown()
                             : hit < TownCount() ? hit
                                                 : 40;
        bool handled = false;
        if (inside && !m_rubberBand) {
            // The last argument tells ClickShip that a town was hit, so that a click on a town
            // which misses every ship leaves the selection alone.
            handled = ClickShip(pt, kMouseLeftUp, town < 40);
        } else if (!inside && town >= 40 && count != 0) {
            // Letting go outside the map without a band and without a town under the pointer
            // empties the selection. If a band was open, SelectShipsInRubberBand sets a new one
            // further down.
            Select({}, kSelectGroup);
        }
        if (m_waypointMode) return;
        InvalidateView();
        // The pirates' nest the player knows of: what guards its port.
        if (inside && !m_rubberBand && town >= 40 && g_pTownInfoDialog && HitTestKnownNest(m, nullptr)) {
            if (const CMerchant* me = g_World.GetMerchant(g_Session.localMerchantIndex))
                g_pTownInfoDialog->OpenTown(me->knownNestSite, true);
        }
        if (inside && !m_rubberBand && town < 40) {
            // Own presence, by a kontor or by an own ship lying there that is not lost, leads into
            // the town; otherwise only the information dialog opens. A click on the attack symbol
            // never enters, whatever the player has there.
            bool ownThere = !onAttack && HasKontor(town);
            for (uint16_t own : OwnShips()) {
                const CShip* s = Ship(own);
                ownThere |= !onAttack && s && s->currentTown == town && s->state != SHIP_LOST;
            }
            if (ownThere) {
                EnterTown(town);
                return;
            }
            // The attack town tells of the attack, not of the town.
            if (g_pTownInfoDialog) g_pTownInfoDialog->OpenTown(town, onAttack);
        }
        if (!handled) handled = ClickBattleMarker(pt);
        // The band must be evaluated before its rectangle is reset. The UpdateRubberBand call in
        // between invalidates the frame's edges while they are still known, so the drawn frame
        // disappears.
        if (m_rubberBand) SelectShipsInRubberBand();
        UpdateRubberBand();
        m_selectionRect = RECT{-1, -1, -1, -1};
        if (!m_waypointMode && inside && !handled) ClickHarbourShips(pt);
        m_leftHeld = m_rubberBand = false;
    }
}

// Returns true when the click was used up by a ship. For the right button that means an attack was
// ordered; for the left button it means at least one ship was hit.
bool CNavMap::ClickShip(POINT p, int32_t code, bool townHit) {
    const RoutePoint m = ToMap(p.x, p.y);
    const uint16_t* sel = nullptr;
    const uint16_t count = ReadSelection(&sel);
    if (code == kMouseRightUp) {
        const CShip* chosen = count == 1 ? Ship(sel[0]) : nullptr;
        if (!IsOwn(chosen)) return false;
        for (uint16_t linked : chosen->sighted) {
            const CShip* l = Ship(linked);
            if (!l) continue;
            // The pointer is tested against the ship that stands for the target's convoy, since
            // that is the picture to aim at, but the command carries the sighted ship itself.
            const uint16_t target = Representative(linked);
            const CShip* t = Ship(target);
            if (!t) continue;
            // A pirate or a privateer can be attacked by any own ship. An ordinary ship at sea is
            // a target only if the attacking ship is a privateer.
            const bool aim =
                (t->state == SHIP_AT_SEA && chosen->privateer) || t->state == SHIP_PIRATE || t->privateer;
            if (aim && IsOpaqueShipPixel(target, m.x, m.y)) {
                g_Session.SendCommand(MakeAttackShipCommand(sel[0], linked));
                m_hoverShip = linked;
                m_fadeAlpha = 0;
                m_fadeStep = 30;
                return true;
            }
        }
        return false;
    }
    if (code != kMouseLeftUp) return false;
    if (m_waypointMode) {
        // Starts from the own ships already selected and drops foreign ones, so the flipped
        // selection holds own ships only. With 5 and 9 selected, a click on 9 leaves 5, and a
        // click on 12 gives 5, 9 and 12.
        std::vector<uint16_t> list;
        for (uint16_t i = 0; i < count; ++i)
            if (IsOwn(Ship(sel[i]))) list.push_back(sel[i]);
        // Every ship under the pointer flips once: a convoy's members all stand for its leader,
        // which would otherwise flip back and forth with them.
        std::vector<uint16_t> flipped;
        for (uint16_t own : OwnShips()) {
            const uint16_t rep = Representative(own);
            if (std::find(flipped.begin(), flipped.end(), rep) != flipped.end()) continue;
            if (!AtSea(Ship(rep)) || !IsOpaqueShipPixel(rep, m.x, m.y)) continue;
            flipped.push_back(rep);
            auto at = std::find(list.begin(), list.end(), rep);
            if (at != list.end())
                list.erase(at);
            else
                list.push_back(rep);
        }
        const bool hit = !flipped.empty();
        if (!list.empty()) {
            Select(list, kSelectGroup);
        } else {
            if (count != 0) Select({}, kSelectGroup);
            m_bobOffset = 10;
        }
        return hit;
    }
    std::vector<uint16_t> hits;
    // Several own ships may have sighted the same vessel, and convoy members share one
    // representative, so duplicates are kept out. Without this a single ship could look like
    // several and open the list.
    auto add = [&hits](uint16_t ship) {
        if (std::find(hits.begin(), hits.end(), ship) == hits.end()) hits.push_back(ship);
    };
    // Candidates are the own ships at sea and whatever those have sighted. A foreign ship that no
    // own ship at sea has sighted cannot be picked here.
    for (uint16_t own : OwnShips()) {
        const CShip* s = Ship(own);
        if (!AtSea(s)) continue;
        for (uint16_t linked : s->sighted) {
            const CShip* l = Ship(linked);
            if (!IsLinkedState(l)) continue;
            if (IsOpaqueShipPixel(linked, m.x, m.y) || IsOpaqueShipPixel(Representative(linked), m.x, m.y))
                add(linked);
        }
        const uint16_t rep = Representative(own);
        if (IsOpaqueShipPixel(rep, m.x, m.y)) add(rep);
    }
    // Overlapping ships go to the list for the player to choose from, a single hit is selected
    // directly, and a miss clears the selection unless a town was hit.
    if (hits.size() > 1) {
        ShowShipList(hits);
    } else if (hits.size() == 1) {
        const CShip* s = Ship(hits[0]);
        Select(hits, s && Convoy(s->convoy) ? kSelectConvoy : kSelectShip);
        PlayMapSound(1, hits[0], s ? s->MapX() : 0, s ? s->MapY() : 0, 0);
    } else if (!townHit) {
        Select({}, 0);
        m_bobOffset = 10;
    }
    return !hits.empty();
}

// The comparison is strict, so a marker reacts to offsets from -19 to 19 in both directions. Where
// markers overlap, the first one in the list wins.
bool CNavMap::ClickBattleMarker(POINT p) {
    const RoutePoint m = ToMap(p.x, p.y);
    for (const BattleMarker& b : m_battleMarkers)
        if (std::abs(b.x - m.x) < 20 && std::abs(b.y - m.y) < 20) {
            g_BattleTable.ShowBattleInfo(static_cast<uint8_t>(b.id));
            return true;
        }
    return false;
}

bool CNavMap::ClickHarbourShips(POINT p) {
    if (!IsLocalMerchantValid()) return false;
    const RoutePoint m = ToMap(p.x, p.y);
    for (uint32_t t = 0; t < TownCount(); ++t) {
        // The icon's box is 55 by 25 with its borders excluded: an icon at x 100 reacts from 101
        // to 154.
        const TownMapInfo* site = Site(t);
        if (!site || !(site->landedShipX < m.x && m.x < site->landedShipX + 55 && site->landedShipY < m.y &&
                       m.y < site->landedShipY + 25))
            continue;
        std::vector<uint16_t> there;
        for (uint16_t own : OwnShips())
            if (const CShip* s = Ship(own); s && s->currentTown == t && s->state < 4) there.push_back(own);
        // Several ships open the list for this town and a single one is selected at once. An icon
        // with no own ship behind it still counts as hit, so the search stops at the first
        // matching town.
        if (there.size() > 1 && g_pShipList) {
            ShipListSelection list;
            list.kind = 2;
            list.value = static_cast<uint16_t>(t);
            list.localPlayer = LocalMerchant();
            list.ships = there;
            g_pShipList->ShowShips(list);
        } else if (there.size() == 1) {
            Select(there, kSelectShip);
        }
        return true;
    }
    return false;
}

// Invalidates the old frame, moves the rectangle to the mouse and invalidates the new frame. The
// first call after a reset sets the anchor and an empty rectangle. Vertical values still contain
// the window's top offset, which SelectShipsInRubberBand takes off.
void CNavMap::UpdateRubberBand() {
    auto edges = [this](const RECT& r) {
        if (r.left == -1) return;
        const int32_t l = r.left - m_scrollX, t = r.top - m_scrollY, rr = r.right - m_scrollX,
                      b = r.bottom - m_scrollY;
        // Only four strips, each three pixels thick, are redrawn instead of the whole interior,
        // which keeps a large band cheap.
        InvalidateMapRect(RECT{l - 1, t - 1, l + 2, b + 2});
        InvalidateMapRect(RECT{rr - 1, t - 1, rr + 2, b + 2});
        InvalidateMapRect(RECT{l - 1, t - 1, rr + 2, t + 2});
        InvalidateMapRect(RECT{l - 1, b - 1, rr + 2, b + 2});
    };
    edges(m_selectionRect);
    POINT p = g_MousePos;
    p.x = std::min<LONG>(p.x, GetWidth() - 1);
    p.y = std::max<LONG>(p.y, GetY());
    const int32_t px = m_scrollX + p.x, py = m_scrollY + p.y;
    if (m_selectionRect.left == -1) {
        m_selectionAnchor = RoutePoint{static_cast<int16_t>(px), static_cast<int16_t>(py)};
        m_selectionRect = RECT{px, py, px, py};
    }
    // Taking the minimum and maximum against the anchor lets the band be drawn in any direction:
    // anchor 500 and pointer 300 give left 300 and right 500. The limits keep it on the 2400 by
    // 1800 chart, and the lower limit of 0 also keeps an open band from reaching the -1 that means
    // none.
    m_selectionRect.left = std::max<LONG>(0, std::min<LONG>(m_selectionAnchor.x, px));
    m_selectionRect.right = std::min<LONG>(2399, std::max<LONG>(m_selectionAnchor.x, px));
    m_selectionRect.top = std::max<LONG>(GetY(), std::min<LONG>(m_selectionAnchor.y, py));
    m_selectionRect.bottom = std::min<LONG>(GetY() + 1799, std::max<LONG>(m_selectionAnchor.y, py));
    edges(m_selectionRect);
}

void CNavMap::SelectShipsInRubberBand() {
    const RECT r{m_selectionRect.left, m_selectionRect.top - GetY(), m_selectionRect.right,
                 m_selectionRect.bottom - GetY()};
    TextureRect box{0, 0, 0, 0};
    // The frame of type 0 and heading 0 sets the margin for all own ships; sighted ships get a
    // fixed 20 pixels.
    GetShipFrame(0, 0, nullptr, &box);
    std::vector<uint16_t> ships;
    auto within = [](const CShip* s, const RECT& rr, int32_t gx, int32_t gy) {
        return s->MapX() >= rr.left - gx && s->MapX() <= rr.right + gx && s->MapY() >= rr.top - gy &&
               s->MapY() <= rr.bottom + gy;
    };
    for (uint16_t own : OwnShips()) {
        const CShip* s = Ship(own);
        if (!AtSea(s)) continue;
        for (uint16_t linked : s->sighted) {
            const CShip* l = Ship(linked);
            if (IsLinkedState(l) && within(l, r, 20, 20) &&
                std::find(ships.begin(), ships.end(), linked) == ships.end())
                ships.push_back(linked);
        }
        // Own ships go to the front and sighted ones to the back, so the list starts with an own
        // ship if there is one. If own ship 3 has sighted 12 and own ship 7 follows, the result is
        // 7, 3, 12.
        if (within(s, r, box.width / 2, box.height / 2) &&
            std::find(ships.begin(), ships.end(), own) == ships.end())
            ships.insert(ships.begin(), own);
    }
    const uint16_t* sel = nullptr;
    if (ships.size() != ReadSelection(&sel)) InvalidateView();
    if (ships.size() > 1) {
        const CShip* first = Ship(ships[0]);
        // A group is selected directly only if every ship in it belongs to the first one's convoy.
        // A single ship of another convoy, or one without any, leads to the list instead.
        bool oneConvoy = first && Convoy(first->convoy);
        for (uint16_t s : ships)
            oneConvoy = oneConvoy && Ship(s)->convoy == first->convoy;
        if (oneConvoy)
            Select(ships, kSelectConvoy);
        else
            ShowShipList(ships);
    } else if (ships.size() == 1) {
        Select(ships, kSelectShip);
    } else {
        Select({}, 0);
    }
}

// A released latch ends a route drag as its release would, also when no release event follows
// (the map hidden or the press taken away mid-drag).
bool CNavMap::ButtonUp(int32_t) {
    CDrawable::ButtonUp(0);
    if (m_draggingRoute) {
        m_draggingRoute = false;
        // Tells OnMouseEvent to ignore the left release if one does follow. The drag flag has to
        // fall before UpdateRouteDrag, which would otherwise go on previewing.
        m_dragEndedByRelease = true;
        UpdateRouteDrag();
    }
    return true;
}

// Has two roles, chosen by the drag flag. While it is set, the via point is placed and a route
// through it previewed; once it is cleared, the last via point is sent and all drag state is
// reset.
void CNavMap::UpdateRouteDrag() {
    const uint16_t* sel = nullptr;
    const uint16_t count = ReadSelection(&sel);
    const CShip* s = count >= 1 ? Ship(sel[0]) : nullptr;
    if (!m_draggingRoute) {
        const SeaRoute* route = s ? s->GetRoute() : nullptr;
        // A via point of 0, 0 means that no usable one was found, and then nothing is sent and the
        // ship keeps its course.
        if (IsOwn(s) && route && route->Count() > 0 && s->currentSpeed != 0 && m_via.x != 0 && m_via.y != 0) {
            const RoutePoint end = route->points.back();
            // The new course runs from the ship's present position through the via point to the
            // old end, as points 0, 1 and 2 in that order, followed by a closing command with -1
            // and no point.
            g_Session.SendCommand(MakeShipWaypointCommand(sel[0], 0, s->MapX(), s->MapY()));
            g_Session.SendCommand(MakeShipWaypointCommand(sel[0], 1, m_via.x, m_via.y));
            g_Session.SendCommand(MakeShipWaypointCommand(sel[0], 2, end.x, end.y));
            g_Session.SendCommand(MakeShipWaypointCommand(sel[0], -1));
        }
        m_previewRoute.reset();
        m_dragPoint = RoutePoint{-1, -1};
        m_via = RoutePoint{0, 0};
        return;
    }
    if (!s || !g_SeaNavigation) return;
    const POINT p = g_MousePos;
    const RoutePoint m = ToMap(p.x, p.y);
    const uint8_t largest = LargestConvoyType(sel[0]);
    // The largest ship type in the convoy decides. On a spot it cannot reach, the previous via
    // point and preview stay, so a release there still sends the last good one.
    if (!IsReachableForType(p.x, p.y, largest)) return;
    // The navigation grid starts 68 pixels in from the chart's edge on both axes, so map
    // coordinates are shifted before the lookup.
    auto water = [](RoutePoint q) { return g_SeaNavigation->IsWater(q.x - 68, q.y - 68); };
    // The grabbed spot is fixed once per drag and serves as the centre for the limit below. If it
    // lies on land, growing squares of up to 9 pixels are searched; water only 3 pixels to the
    // left is found at r = 3.
    if (m_dragPoint.x == -1) {
        m_dragPoint = m;
        if (!water(m)) {
            bool found = false;
            for (int32_t r = 1; r <= 9 && !found; ++r)
                for (int32_t dx = -r; dx <= r && !found; ++dx)
                    for (int32_t dy = -r; dy <= r && !found; ++dy) {
                        const RoutePoint q{static_cast<int16_t>(m.x + dx), static_cast<int16_t>(m.y + dy)};
                        if (water(q)) {
                            m_dragPoint = q;
                            found = true;
                        }
                    }
            if (!found) {
                // Back to unset, so the next call tries again from the pointer's new place.
                m_dragPoint = RoutePoint{-1, -1};
                return;
            }
        }
    }
    RoutePoint c = m;
    const int32_t ddx = m.x - m_dragPoint.x, ddy = m.y - m_dragPoint.y;
    // The via point may lie at most 50 pixels from the grabbed spot. Beyond that, or on land, the
    // line towards the pointer is walked from 50 inwards to the first water. Grabbed at 100, 100
    // with the pointer at 160, 180, the distance is 100, and k = 50 gives 130, 140.
    if (ddx * ddx + ddy * ddy > 2500 || !water(m)) {
        const double d = std::sqrt(double(ddx) * ddx + double(ddy) * ddy);
        bool found = false;
        for (int32_t k = 50; k >= 0 && !found; --k) {
            // Works on absolute offsets and puts the sign back afterwards, so rounding is the same
            // in all directions. A distance of zero yields the grabbed spot itself and avoids the
            // division.
            const int32_t ox = d > 0 ? static_cast<int32_t>(k * std::abs(ddx) / d + 0.5) : 0;
            const int32_t oy = d > 0 ? static_cast<int32_t>(k * std::abs(ddy) / d + 0.5) : 0;
            const RoutePoint q{static_cast<int16_t>(m_dragPoint.x + (ddx < 0 ? -ox : ox)),
                               static_cast<int16_t>(m_dragPoint.y + (ddy < 0 ? -oy : oy))};
            const POINT w = ToWindow(q.x, q.y);
            if (!IsReachableForType(w.x, w.y, largest)) return;
            if (water(q)) {
                c = q;
                found = true;
            }
        }
        if (!found) return;
    }
    m_via = RoutePoint{0, 0};
    if (!water(c)) return;
    const SeaRoute* route = s->GetRoute();
    m_previewRoute.reset();
    if (route && route->Count() > 0) {
        const RoutePoint points[3] = {RoutePoint{s->MapX(), s->MapY()}, c, route->points.back()};
        SeaRoute* planned = nullptr;
        const uint8_t owned = g_SeaNavigation->FindRoute(points, 3, planned);
        if (planned) {
            m_previewRoute = std::make_unique<CachedRoute>();
            m_previewRoute->points = planned->points;
            // The return value of FindRoute says whether the caller must delete the route. Its
            // points are copied into the preview first, so the preview does not depend on it.
            if (owned) delete planned;
        }
    }
    m_via = c;
    InvalidateView();
}

// Works only with exactly one selected ship. The colour is set back first and raised again if the
// route is hit, using the same hit test as the grab in OnMouseEvent.
void CNavMap::UpdateRouteHover(POINT p) {
    const uint16_t* sel = nullptr;
    if (ReadSelection(&sel) != 1) return;
    const uint32_t before = m_routeColour;
    m_routeColour = kRouteColour;
    const bool inside =
        p.x >= GetX() && p.x <= GetX() + GetWidth() && p.y >= GetY() && p.y <= GetY() + GetHeight();
    const CShip* s = Ship(sel[0]);
    const SeaRoute* route = s ? s->GetRoute() : nullptr;
    if (inside && s && route && s->currentSpeed != 0 && !m_draggingRoute && m_selectionRect.left == -1) {
        const RoutePoint m = ToMap(p.x, p.y);
        if (!IsOpaqueShipPixel(sel[0], m.x, m.y) &&
            CSeaNavigation::HitTestRoute(route->points.data(), route->Count(), m.x, m.y, s->routeIndex,
                                         s->MapX(), s->MapY()))
            m_routeColour = kRouteHoverColour;
    }
    // Leaving the map cancels the drag. The state is cleared here by hand, because UpdateRouteDrag
    // with the flag down would send the via point as a new course.
    if (!inside && m_draggingRoute) {
        m_draggingRoute = false;
        m_dragPoint = RoutePoint{-1, -1};
        m_previewRoute.reset();
        m_via = RoutePoint{0, 0};
    }
    if (m_routeColour != before) InvalidateView();
}

void CNavMap::UpdateTravelTimeTooltip(POINT p) {
    const uint16_t* sel = nullptr;
    const CShip* s = ReadSelection(&sel) == 1 ? Ship(sel[0]) : nullptr;
    if (!IsOwn(s)) {
        m_tooltipShown = false;
        return;
    }
    auto reset = [this] {
        // Acts only if a time was being shown, so moving across open sea does not report a changed
        // tooltip on every call.
        if (m_travelDays != -1) {
            m_travelDays = -1;
            m_tooltipShown = false;
            m_tooltipText.clear();
            SetTooltipChanged(true);
        }
    };
    const bool inside =
        p.x >= GetX() && p.x <= GetX() + GetWidth() && p.y >= GetY() && p.y <= GetY() + GetHeight();
    if (!inside) {
        reset();
        return;
    }
    const RoutePoint m = ToMap(p.x, p.y);
    const uint8_t t = FindTownAtPosition(m, &m_clickPoint);
    if ((s->state != SHIP_AT_SEA && s->state != SHIP_IDLE) || t >= TownCount()) {
        reset();
        return;
    }
    if (!IsReachableForType(p.x, p.y, LargestConvoyType(sel[0]))) return;
    if (t == s->destinationTown) {
        if (s->currentTown == t) {
            m_travelDays = -1;
            m_tooltipShown = false;
            return;
        }
        // A day has 256 ticks, and clearing the low eight bits goes back to the start of today. At
        // tick 1000 that is 768, and an arrival at 1500 gives 732 / 256 = 2 days. An arrival
        // already past gives 0 instead of wrapping the unsigned difference.
        const uint32_t day = g_World.tick & ~0xFFu;
        m_travelDays = s->arrivalTick > day ? static_cast<int32_t>((s->arrivalTick - day) / 256) : 0;
    } else {
        const int32_t dx = s->MapX() - m_lastPlanPos.x, dy = s->MapY() - m_lastPlanPos.y;
        // Planning a route is left out while the ship is within 50 pixels of where the last plan
        // was made and a time is known; the stored number of days is then used again.
        if (dx * dx + dy * dy > 2500 || m_travelDays == -1) {
            if (!g_SeaNavigation) return;
            const RoutePoint points[2] = {RoutePoint{s->MapX(), s->MapY()}, m_clickPoint};
            SeaRoute* route = nullptr;
            const uint8_t owned = g_SeaNavigation->FindRoute(points, 2, route);
            m_travelDays = static_cast<int32_t>(s->TravelTime(route) / 256);
            m_lastPlanPos = RoutePoint{s->MapX(), s->MapY()};
            if (owned) delete route;
        }
    }
    char text[64];
    if (m_travelDays == 1)
        std::snprintf(text, sizeof text, "Travelling time: one day");
    else
        std::snprintf(text, sizeof text, "Travelling time: %i days", m_travelDays);
    if (m_tooltipText != text) SetTooltipChanged(true);
    m_tooltipText = text;
    m_tooltipShown = true;
}

// A ship on the chart says whose it is; a pirate also says how it is attacked, which a right
// click on it does only for the one selected ship that has sighted it.
void CNavMap::UpdateShipTooltip(POINT p) {
    const bool inside =
        p.x >= GetX() && p.x <= GetX() + GetWidth() && p.y >= GetY() && p.y <= GetY() + GetHeight();
    const RoutePoint m = ToMap(p.x, p.y);
    const CShip* hit = nullptr;
    uint16_t hitIndex = SHIP_NONE;
    // The list is drawn in order, so the last ship hit lies on top.
    if (inside)
        for (uint16_t index : m_visibleShips)
            if (IsOpaqueShipPixel(index, m.x, m.y)) {
                // Each later hit overwrites the earlier one, so the loop must run to its end.
                hit = Ship(index);
                hitIndex = index;
            }
    if (!hit) {
        // Clears the tooltip only if this method set it, so a travelling time shown by
        // UpdateTravelTimeTooltip survives when no ship is under the pointer.
        if (m_shipTooltip) {
            m_shipTooltip = false;
            m_tooltipShown = false;
            m_tooltipText.clear();
            SetTooltipChanged(true);
        }
        return;
    }
    const uint16_t* sel = nullptr;
    const CShip* chosen = ReadSelection(&sel) == 1 ? Ship(sel[0]) : nullptr;
    std::string text;
    // Must come before the branches that look up an owner: it catches every owner number outside
    // the merchant table, so GetMerchant below gets a number within it.
    if (hit->state == SHIP_PIRATE || hit->owner >= g_World.merchantCount || hit->privateer) {
        const PersonRecord* captain = g_FleetManager.GetPerson(hit->captain);
        text = captain ? std::string("Pirate ") + g_NameLists.GetFirstName(captain->firstName) + " " +
                             g_NameLists.GetFamilyName(captain->familyName)
                       : std::string("Pirate ship");
        bool aimable = false;
        // Sighted ships are compared through their representatives, because a convoy is hit by its
        // leader's picture, just as in the right click of ClickShip.
        if (IsOwn(chosen))
            for (uint16_t linked : chosen->sighted)
                aimable |= Ship(linked) && Representative(linked) == hitIndex;
        text += aimable ? ": right-click to attack with your selected ship"
                        : ": select the ship of yours that has sighted it, then right-click here to attack";
    } else if (IsOwn(hit)) {
        text = hit->name;
    } else {
        const CMerchant* owner = g_World.GetMerchant(hit->owner);
        text = std::string(hit->name) + " of " + g_NameLists.GetFirstName(owner->firstName) + " " +
               g_NameLists.GetFamilyName(owner->familyName);
    }
    // Compared before the assignment, so the change is reported only when the words differ.
    if (m_tooltipText != text) SetTooltipChanged(true);
    m_tooltipText = text;
    m_tooltipShown = true;
    m_shipTooltip = true;
}
