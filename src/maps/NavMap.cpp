/*
 * Sets up the sea chart window, holds its scroll position and works out each frame which parts of
 * it must be drawn again. Update drives the frame: it marks last frame's rectangles again, reads
 * selection and input, scrolls, and then refreshes hover, ships, harbour counts and arrows from
 * the new position. m_scrollX and m_scrollY are the shared state behind this, turned into screen
 * points by ToWindow and back by ToMap. Redraw requests go to g_ScreenList, and partial ones are
 * also kept in m_dirtyRects for the next Update. Until LoadSettings has run there are no sprites
 * and no chart size to clamp the scrolling to.
 */
#include "maps/NavMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "fleet/SeaNavigation.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "app/SoundSystem.h"
#include "gamescreen/GameScreen.h"
#include "maps/NavMapShared.h"
#include "maps/SeaMap.h"
#include "sidemenus/SideMenu_Ship.h"
#include "townview/LightningView.h"

using namespace navmap;

namespace {
constexpr const char* kSoundFile = "./scripts/sound.ini";
}

// Runs before any settings are loaded, so ReleaseResources must also work on animations and lists
// that are still empty.
CNavMap::CNavMap() {
    // One slot per ship, indexed by ship number; later ships need ResizeShipRouteCache before
    // their route can be kept.
    m_routeCache.resize(g_FleetManager.GetShipCount());
    for (int32_t i = 0; i < 8; ++i) {
        char label[8];
        std::snprintf(label, sizeof label, "%i", i + 1);
        m_waypointLabels[i] = label;
    }
    ReleaseResources();
}

CNavMap::~CNavMap() {
    ReleaseResources();
    // The list's reference taken by the settings goes with the map.
    UnloadTextures();
}

// Stops the animations, empties the lists and puts the view back to its starting place, then
// leaves the input and selection state to ResetState. The textures stay loaded; the destructor
// gives them back separately.
void CNavMap::ReleaseResources() {
    m_scrollX = 810;
    m_scrollY = 950;
    for (C2DAnimation* a : {&m_anim16, &m_anim17, &m_destination})
        a->Start(false, false);
    for (auto* group : {&m_animA[0], &m_animA[1], &m_animC[0], &m_animC[1], &m_animC[2], &m_anim19[0],
                        &m_anim19[1], &m_anim19[2]})
        group->Start(false, false);
    for (C2DAnimation& a : m_animB)
        a.Start(false, false);
    for (C2DAnimation& a : m_animD)
        a.Start(false, false);
    for (C2DAnimation& a : m_wanderer)
        a.Start(false, false);
    m_battleMarkers.clear();
    m_townSingleShips.clear();
    m_townConvoyShips.clear();
    m_eventMarkers.clear();
    m_previewRoute.reset();
    // Only the routes go, not the slots, because the vector's size must keep matching the ship
    // numbers used as indices.
    for (auto& r : m_routeCache)
        r.reset();
    m_dirtyRects.clear();
    m_notes.clear();
    for (WeatherView& w : m_weather)
        w = WeatherView{};
    m_bobOffset = 10;
    m_fadeAlpha = 0;
    m_fadeStep = 30;
    m_nextFadeTime = 0;
    // A value the change count does not normally have, so the next Update takes the selection as
    // changed and redraws the window.
    m_lastSelectionStamp = 0xFFFFFFFF;
    m_visibleShips.clear();
    ResetState();
}

void CNavMap::ResetState() {
    Enable(true);
    // A left edge of -1 means that no band is being drawn; Update tests just that field.
    m_selectionRect = RECT{-1, -1, -1, -1};
    m_leftHeld = m_waypointMode = m_inputEnabled = m_redrawAll = false;
    m_pressSeen = 0;
    m_draggingRoute = m_rubberBand = m_tooltipShown = m_routeShown = m_bobActive = false;
    m_scrollBlitValid = m_backgroundValid = true;
    // Starting from the present time keeps the first scroll step small, since ScrollStep measures
    // from m_lastUpdateTime.
    m_lastReplanTime = m_lastUpdateTime = g_FrameClock.frameTime;
    m_scrollPeriod = 1500;
    m_travelDays = -1;
    m_dragPoint = RoutePoint{-1, -1};
    m_via = RoutePoint{0, 0};
    m_lastPlanPos = RoutePoint{0, 0};
    m_routeBudget = 0;
    m_routeColour = kRouteColour;
    m_waypoints.clear();
    m_eventMarkers.clear();
    m_dirtyRects.clear();
    m_notes.clear();
    m_routeStart = false;
    m_battleMarkers.clear();
    m_nextBobTime = 0;
    m_hoverShip = 0xFFFF;
    m_soundKind1 = MapSoundSlot{};
    for (auto& slots : m_soundSlots)
        slots.clear();
    m_sightingLock = false;
}

// Reads textures, animations, sounds and bob values from one settings file; n picks the "Navmap"
// section, so 0 reads "Navmap0". A null file is treated as an empty path.
bool CNavMap::LoadSettings(const char* file, uint32_t n) {
    const char* f = file ? file : "";
    m_texturesLoaded = g_TextureList.Load(f, kNavTextureOwner);
    char section[32];
    std::snprintf(section, sizeof section, "Navmap%u", n);
    // The file holds texture numbers, not names. A missing key gives number 0, and the pointer
    // found may be null, which is why users of these fields test them first.
    auto tex = [&](const char* sec, const char* key) {
        return g_TextureList.FindTexture(g_IniCache.GetInt(sec, key, 0, f));
    };
    m_background = tex(section, "BGTexID");
    m_dragPointTexture = tex(section, "DragPointID");
    m_townButtons = tex(section, "ButtonID");
    // A path under five characters ends the load here with false. The texture flag and the three
    // section textures are set by then, so UnloadTextures still has its say in the destructor.
    if (std::char_traits<char>::length(f) < 5) return false;
    m_stormTextureId = g_IniCache.GetInt("Wetter", "SturmID", 0, f);
    m_icebergTextureId = g_IniCache.GetInt("Wetter", "EisbergID", 0, f);
    m_calmTextureId = g_IniCache.GetInt("Wetter", "FlauteID", 0, f);
    m_stormShadow = tex("Wetter", "SturmschattenID");
    m_eventIcons = tex("Ereignis", "EreignisID");
    m_missingGoods = tex("Ereignis", "WareFehltID");
    m_flag = tex("Navmap0", "MarkerID");
    // The index is the ship type that GetShipFrame looks up, so these four numbers must stay in
    // step with CShip's type.
    m_shipSprites[2] = tex("Kogge", "Kogge0ID");
    m_shipSprites[3] = tex("Holk", "Holk0ID");
    m_shipSprites[0] = tex("Schnigge", "Schnigge0ID");
    m_shipSprites[1] = tex("Kraier", "Kraier0ID");

    m_animA[0].Load(f, 0);
    m_animA[0].SetPosition(200, 200, 100);
    m_animA[0].CopyTo(m_animA[1]);
    m_animB[0].Load(f, 2);
    for (int32_t i = 1; i < 10; ++i)
        m_animB[0].CopyTo(m_animB[i]);
    for (int32_t i = 0; i < 4; ++i)
        m_animD[i].Load(f, 3 + i);
    m_animC[0].Load(f, 7);
    m_animC[0].CopyTo(m_animC[1]);
    m_animC[0].CopyTo(m_animC[2]);
    for (int32_t i = 0; i < 8; ++i)
        m_wanderer[i].Load(f, 8 + i);
    m_anim16.Load(f, 16);
    m_anim17.Load(f, 17);
    m_destination.Load(f, 18);
    m_anim19[0].Load(f, 19);
    m_anim19[0].CopyTo(m_anim19[1]);
    m_anim19[0].CopyTo(m_anim19[2]);

    m_panDistance = g_IniCache.GetInt(section, "PanDist", 0, f);
    m_volumeDistance = g_IniCache.GetInt(section, "VolDist", 0, f);
    // The calm and iceberg loops (3100, 3200) are the weather lists' own variants.
    for (int32_t list : {1000, 2000, 3000, 3100, 3200, 4000, 5000})
        if (g_pSoundSystem) g_pSoundSystem->LoadSoundList(kSoundFile, list);
    // Both values are cut to 16 bits: a negative entry turns large, -1 becoming 65535.
    m_bobHeight = static_cast<uint16_t>(g_IniCache.GetInt(section, "WippHoehe", 0, f));
    m_bobPeriod = static_cast<uint16_t>(g_IniCache.GetInt(section, "WippGeschwindigkeit", 0, f));
    return true;
}

// The flag makes a second call do nothing, so the list's reference is not given back twice.
bool CNavMap::UnloadTextures() {
    if (m_texturesLoaded) g_TextureList.Unload("./scripts/scrollmaps.ini", kNavTextureOwner);
    m_texturesLoaded = false;
    return true;
}

// With scroll (810, 950) and the window's top at 40, screen point (100, 140) is chart point (910,
// 1050). ToWindow is the exact reverse; both take GetY() into account but not GetX(), so they must
// be changed together.
RoutePoint CNavMap::ToMap(int32_t x, int32_t y) const {
    return RoutePoint{static_cast<int16_t>(m_scrollX + x), static_cast<int16_t>(y - GetY() + m_scrollY)};
}

POINT CNavMap::ToWindow(int32_t mapX, int32_t mapY) const {
    return POINT{mapX - m_scrollX, mapY - m_scrollY + GetY()};
}

// The far corner is built from the already truncated near corner, which keeps the rectangle the
// same size while scrolling. Scroll 810 gives x0 = 87; a window 800 wide adds 86.67, so x1 = 173,
// and the width stays 86 at every position.
void CNavMap::TellSeaMap() const {
    if (!g_pSeaMap) return;
    const int32_t x0 = static_cast<int32_t>(m_scrollX / kSeaMapScaleX);
    const int32_t y0 = static_cast<int32_t>(m_scrollY / kSeaMapScaleY);
    const int32_t x1 = static_cast<int32_t>(GetWidth() / kSeaMapScaleX + x0);
    const int32_t y1 = static_cast<int32_t>(GetHeight() / kSeaMapScaleY + y0);
    g_pSeaMap->SetViewRect(x0, y0, x1, y1);
}

// The view is held inside the chart: on a 2400 wide chart with an 800 wide window, x = 100 gives
// scroll 0 instead of -300, and x = 2300 gives 1600 instead of 1900. The outer max wins when the
// chart is smaller than the window, so the view then starts at 0. Without a background nothing is
// clamped.
void CNavMap::CenterOn(int32_t x, int32_t y) {
    int32_t sx = static_cast<int16_t>(x) - GetWidth() / 2;
    int32_t sy = static_cast<int16_t>(y) - GetHeight() / 2;
    if (m_background && !m_background->rects.empty()) {
        sx = std::max(0, std::min(sx, m_background->rects[0].width - GetWidth()));
        sy = std::max(0, std::min(sy, m_background->rects[0].height - GetHeight()));
    }
    m_scrollX = static_cast<int16_t>(sx);
    m_scrollY = static_cast<int16_t>(sy);
    TellSeaMap();
    InvalidateView();
    // The picture on the screen belongs to the old place, so the next scroll must not shift it;
    // Update then redraws in full and sets the flag again.
    m_scrollBlitValid = false;
}

// Hands CenterOn the present centre, which changes the position only where the clamp now demands
// it, for instance after the window's size has changed.
void CNavMap::Recenter() {
    CenterOn(m_scrollX + GetWidth() / 2, m_scrollY + GetHeight() / 2);
}

// The redraw is only noted here and carried out by the next Update. A ship number beyond the cache
// still asks for it.
void CNavMap::DropShipRoute(uint16_t ship) {
    m_redrawAll = true;
    if (ship < m_routeCache.size()) m_routeCache[ship].reset();
}

// Grows only; a smaller count leaves the cached routes alone.
void CNavMap::ResizeShipRouteCache(uint32_t count) {
    if (count > m_routeCache.size()) m_routeCache.resize(count);
}

void CNavMap::ClearKontorTowns() {
    std::fill(std::begin(m_townHasKontor), std::end(m_townHasKontor), uint8_t{0});
}

// Also gives both ship count tables their full size. Without a valid local merchant every town
// stays marked as having no kontor.
void CNavMap::InitKontorTowns() {
    m_townSingleShips.assign(kNavMapTowns, 0);
    m_townConvoyShips.assign(kNavMapTowns, 0);
    ClearKontorTowns();
    if (!IsLocalMerchantValid()) return;
    g_Session.MarkKontorTowns(m_townHasKontor, kNavMapTowns);
}

// Call it after the town count has risen: with 25 towns it clears entry 24, the newest one. A
// count of 0 or above the table size changes nothing.
void CNavMap::GrowTownTables() {
    // The tables hold every town slot already; a new town starts with cleared entries.
    const uint32_t last = TownCount();
    if (last == 0 || last > kNavMapTowns) return;
    if (m_townSingleShips.size() < kNavMapTowns) m_townSingleShips.resize(kNavMapTowns, 0);
    if (m_townConvoyShips.size() < kNavMapTowns) m_townConvoyShips.resize(kNavMapTowns, 0);
    m_townSingleShips[last - 1] = m_townConvoyShips[last - 1] = 0;
    m_townHasKontor[last - 1] = 0;
}

void CNavMap::InvalidateView() {
    m_viewInvalidated = true;
    RECT r{GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()};
    g_ScreenList.InvalidateRect(r);
}

void CNavMap::AddDirtyRect(const RECT& rect) {
    m_dirtyRects.push_back(rect);
}

// The clipped rectangle is recorded so that the next Update marks it once more, which wipes what
// was drawn there if it has since moved. A rectangle wholly outside the window is dropped and not
// recorded.
void CNavMap::InvalidateMapRect(RECT r) {
    r.left = std::max<LONG>(r.left, GetX());
    r.top = std::max<LONG>(r.top, GetY());
    r.right = std::min<LONG>(r.right, GetX() + GetWidth());
    r.bottom = std::min<LONG>(r.bottom, GetY() + GetHeight());
    if (IsRectEmpty(r)) return;
    g_ScreenList.InvalidateRect(r);
    AddDirtyRect(r);
}

void CNavMap::AddToRedrawRegion(const Point3& origin) {
    // The whole window once a frame; partial requests come through the screen list.
    if (m_fullRedrawCount == 0) CDrawable::AddToRedrawRegion(origin);
}

void CNavMap::GetTooltipText(CString& out, int32_t) const {
    out = m_tooltipText.c_str();
}

// Falls back to the ship itself when it has no convoy or the convoy's leader does not exist. An
// unknown ship number also comes back unchanged, so callers still have to check the result.
uint16_t CNavMap::Representative(uint16_t ship) {
    const CShip* s = Ship(ship);
    if (!s) return ship;
    const CConvoy* c = Convoy(s->convoy);
    return c && Ship(c->leader) ? c->leader : ship;
}

// Hiding takes the view frame off the sea map. Showing centres on a town, restarts the wandering
// animation and asks for a full redraw. Both ways clear the key table, or an arrow key still
// marked as down would scroll the chart when it opens.
bool CNavMap::SetVisible(bool visible) {
    m_hoverTown = m_pressedTown = kNoHoverTown;
    // Read before the base class changes it, so that showing an already visible chart does not
    // start the music again.
    const bool was = IsVisible();
    if (!visible) {
        const bool result = CDrawable::SetVisible(false);
        if (g_pSeaMap) g_pSeaMap->ClearViewRect();
        std::fill(std::begin(g_KeyTable), std::end(g_KeyTable), 0);
        return result;
    }
    // Opening the chart switches the hub to the sea music.
    if (!was && g_pGameScreen) g_pGameScreen->SwitchMusic(kMusicSituationSea, true, false);
    const bool result = CDrawable::SetVisible(true);
    uint8_t town = g_pLightningView ? g_pLightningView->GetTownIndex() : kNoHoverTown;
    // Without a town in the town view the chart opens over the player's home town.
    if (!Site(town) && IsLocalMerchantValid()) town = g_World.GetMerchant(LocalMerchant())->homeTown;
    // If neither town has a site, the view stays where it was last scrolled.
    if (const TownMapInfo* site = Site(town)) CenterOn(site->approachX, site->approachY);
    for (C2DAnimation& a : m_wanderer)
        a.Start(false, false);
    // The middle of the 2400 x 1800 chart. All eight wanderer animations were stopped just before,
    // so that only the first one runs from here.
    m_wandererX = 1200.0f;
    m_wandererY = 900.0f;
    m_wandererSwitch = g_FrameClock.frameTime;
    m_wanderer[0].Start(true, true);
    PlaceAnimation(m_wanderer[0], 1200, 900);
    std::fill(std::begin(g_KeyTable), std::end(g_KeyTable), 0);
    m_backgroundValid = false;
    InvalidateView();
    TellSeaMap();
    if (m_background && m_background->texture) ryn_PrefetchTexture(m_background->texture);
    if (g_pGameScreen) g_pGameScreen->ShowSeaMap();
    return result;
}

// Narrowed to 16 bits, so it starts again at 0 after 65535; Update compares the full count
// instead.
uint16_t CNavMap::SelectionChangeCount() const {
    return g_pSideMenuShip ? static_cast<uint16_t>(g_pSideMenuShip->GetChangeCount()) : 0;
}

// Either output may be null when the caller wants only the other, and neither is written on
// failure. The frame is checked against the loaded rectangles, so a missing texture or an odd
// heading gives false.
bool CNavMap::GetShipFrame(uint8_t type, int32_t frame, uint32_t* handle, TextureRect* rect) const {
    if (type > 3) return false;
    const CPackedTexture* t = m_shipSprites[type];
    if (!t || !t->texture || frame < 0 || frame >= static_cast<int32_t>(t->rects.size())) return false;
    if (handle) *handle = t->texture;
    if (rect) *rect = t->rects[frame];
    return true;
}

// The ship's heading is the frame number, and the sprite is centred on the ship's chart point. The
// right edge is left plus width, so odd sizes lose no pixel: centre 100 and width 25 give 88 to
// 113. The result is not clipped to the window.
bool CNavMap::ShipSpriteRect(uint16_t ship, RECT& out) const {
    const CShip* s = g_FleetManager.GetShip(ship);
    TextureRect r{};
    if (!s || !GetShipFrame(s->type, s->heading, nullptr, &r)) return false;
    const POINT c = ToWindow(s->MapX(), s->MapY());
    out = RECT{c.x - r.width / 2, c.y - r.height / 2, c.x - r.width / 2 + r.width,
               c.y - r.height / 2 + r.height};
    return true;
}

// First gathers candidates, then marks their sprites for redraw and files them by chart height. A
// convoy's leader can be listed more than once, as each own ship at sea in the convoy adds it.
void CNavMap::BuildVisibleShipList() {
    std::vector<uint16_t> candidates;
    TextureRect box{0, 0, 0, 0};
    // One frame of ship type 0 serves as the size of every ship in the overlap test; the exact
    // sprite rectangle is worked out later for the redraw.
    GetShipFrame(0, 0, nullptr, &box);
    const RECT win{GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()};
    auto overlaps = [&](uint16_t index) {
        const CShip* s = g_FleetManager.GetShip(index);
        if (!s) return false;
        const POINT c = ToWindow(s->MapX(), s->MapY());
        const int32_t l = c.x - box.width / 2, t = c.y - box.height / 2;
        // The comparisons are strict, so a box that merely touches the window's edge does not
        // count as visible.
        return l < win.right && t < win.bottom && t + box.height > win.top && l + box.width > win.left;
    };
    for (uint16_t own : OwnShips()) {
        const CShip* s = Ship(own);
        if (!AtSea(s)) continue;
        // Foreign ships get onto the chart only through the sighted list of an own ship at sea, so
        // with the whole fleet in harbour none are shown.
        for (uint16_t linked : s->sighted) {
            const CShip* l = Ship(linked);
            if (l &&
                (l->state == SHIP_AT_SEA || l->state == SHIP_PIRATE || l->state == SHIP_MISSION_AT_SEA) &&
                overlaps(linked))
                candidates.push_back(linked);
        }
        const uint16_t rep = Representative(own);
        if (overlaps(rep)) candidates.push_back(rep);
    }
    // Emptied before the visibility test, so that a hidden chart has no visible ships.
    m_visibleShips.clear();
    if (!IsVisible()) return;
    for (uint16_t c : candidates) {
        RECT r;
        if (ShipSpriteRect(c, r)) {
            r = RECT{std::max<LONG>(r.left - 5, win.left), std::max<LONG>(r.top - 5, win.top),
                     std::min<LONG>(r.right + 5, win.right), std::min<LONG>(r.bottom + 5, win.bottom)};
            if (!IsRectEmpty(r)) {
                g_ScreenList.InvalidateRect(r);
                AddDirtyRect(r);
                PlayMapSound(4, c, r.left, r.top, 0);
            }
        }
        // The ship needs no null check, since overlaps let only existing ships through. The list
        // stays sorted by rising chart y: a ship at 400 goes between those at 300 and 500, and one
        // with an equal y goes after those already there.
        const int32_t y = g_FleetManager.GetShip(c)->MapY();
        auto at = std::find_if(m_visibleShips.begin(), m_visibleShips.end(),
                               [y](uint16_t v) { return g_FleetManager.GetShip(v)->MapY() > y; });
        m_visibleShips.insert(at, c);
    }
}

// Only moves the scroll position; Update compares it with the old one and sees to the redraw and
// the sea map.
void CNavMap::ScrollStep() {
    const uint32_t now = g_FrameClock.frameTime;
    const float elapsed = static_cast<float>(now - m_lastUpdateTime);
    // Speed follows elapsed time, not frame count: with a period of 1500, a frame of 20 moves
    // about 32 pixels across and 24 down. The limit of 128 keeps a long pause from throwing the
    // view far across the chart.
    const int32_t stepX =
        std::min(128, static_cast<int32_t>(elapsed / static_cast<float>(m_scrollPeriod) * 2400.0f));
    const int32_t stepY =
        std::min(128, static_cast<int32_t>(elapsed / static_cast<float>(m_scrollPeriod) * 1800.0f));
    // Any nonzero entry counts as pressed, then bit 0 takes the value of bit 1. An entry of 1
    // scrolls for one frame and becomes 0, while 3 stays 3 and goes on scrolling.
    auto key = [](int32_t vk) {
        uint8_t& v = g_KeyTable[vk & 0xff];
        const bool on = v != 0;
        v = static_cast<uint8_t>((v & ~1u) | ((v >> 1) & 1u));
        return on;
    };
    int32_t dx = 0, dy = 0;
    if (key(VK_RIGHT)) dx += stepX;
    if (key(VK_LEFT)) dx -= stepX;
    if (key(VK_UP)) dy -= stepY;
    if (key(VK_DOWN)) dy += stepY;
    // The pointer at the screen's border scrolls only when the keys give no movement, which
    // includes opposite keys cancelling out. The borders are those of the active screen, not of
    // this window.
    if (dx == 0 && dy == 0) {
        const CScreen* screen = g_ScreenList.GetActiveScreen();
        const int32_t sw = screen ? screen->GetWidth() : 0, sh = screen ? screen->GetHeight() : 0;
        const POINT p = g_MousePos;
        if (sw > 0 && sh > 0 && IsMouseInWindow()) {
            if (p.x >= sw - 1) dx += stepX;
            if (p.x <= 1) dx -= stepX;
            if (p.y <= 1) dy -= stepY;
            if (p.y >= sh - 1) dy += stepY;
        }
    }
    int32_t nx = m_scrollX + dx, ny = m_scrollY + dy;
    if (m_background && !m_background->rects.empty()) {
        nx = std::max(0, std::min(nx, m_background->rects[0].width - GetWidth()));
        ny = std::max(0, std::min(ny, m_background->rects[0].height - GetHeight()));
    }
    m_scrollX = static_cast<int16_t>(nx);
    m_scrollY = static_cast<int16_t>(ny);
}

// The order matters: scrolling comes before the steps that turn chart points into screen
// rectangles, as those would otherwise mark the places of the last frame.
void CNavMap::Update() {
    CDrawable::Update();
    m_tooltipShown = false;
    UpdateSoundPositions();
    m_scrolledX = false;

    // These were recorded by the last frame. Marking them again removes pictures that have moved
    // or vanished, and the swap keeps them in m_marksBeforeScroll while a fresh list is gathered.
    for (const RECT& r : m_dirtyRects)
        g_ScreenList.InvalidateRect(r);
    m_marksBeforeScroll.swap(m_dirtyRects);
    m_dirtyRects.clear();

    const uint16_t* sel = nullptr;
    const uint16_t count = g_pSideMenuShip ? g_pSideMenuShip->GetSelection(&sel, nullptr, false) : 0;
    const uint32_t stamp = g_pSideMenuShip ? g_pSideMenuShip->GetChangeCount() : 0;
    if (stamp != m_lastSelectionStamp) {
        InvalidateView();
        m_lastSelectionStamp = stamp;
    }
    // One full redraw after the last ship is deselected takes the drawn routes away.
    if (count == 0 && m_routeShown) {
        InvalidateView();
        m_routeShown = false;
    }
    m_inputEnabled = !CParchmentBase::IsAnyOpen() && !g_TextInputActive;
    const POINT mouse = g_MousePos;
    // Kept from before the input steps, which may change the position and the route colour.
    const int16_t oldX = m_scrollX, oldY = m_scrollY;
    const uint32_t oldColour = m_routeColour;
    if (m_inputEnabled && !m_seaMapPressed) {
        UpdateRouteHover(mouse);
        UpdateWaypointMode();
        if (IsVisible()) ScrollStep();
        UpdateTravelTimeTooltip(mouse);
        UpdateShipTooltip(mouse);
    } else {
        // The keys are dealt with even while a parchment or text input has the input, so that
        // their presses do not scroll the chart afterwards.
        for (int32_t vk : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN})
            ConsumeKeyPress(vk);
        m_hoverTown = kNoHoverTown;
    }
    const int32_t dx = m_scrollX - oldX, dy = m_scrollY - oldY;
    if (dx != 0 || dy != 0) {
        // The picture is shifted only if the route colour is unchanged and the last picture fits;
        // otherwise ScrollBackground is not even called. If it answers false, the whole window is
        // drawn again.
        if (oldColour != m_routeColour || !m_scrollBlitValid || !ScrollBackground(dx, dy)) InvalidateView();
        m_scrolledX = dx != 0;
        m_scrollBlitValid = true;
        TellSeaMap();
        if (m_leftHeld && m_selectionRect.left != -1) UpdateRubberBand();
    }
    if (m_selectionRect.left != -1) UpdateRubberBand();

    const bool inside = mouse.x >= GetX() && mouse.x <= GetX() + GetWidth() && mouse.y >= GetY() &&
                        mouse.y <= GetY() + GetHeight();
    if (inside && !m_rubberBand && !m_draggingRoute && m_inputEnabled) {
        const RoutePoint m = ToMap(mouse.x, mouse.y);
        const uint8_t town = FindTownAtPosition(m, &m_clickPoint);
        // The attack town goes before an ordinary one, and 40 stands for no town here, while
        // hiding the chart or blocking its input sets kNoHoverTown.
        const uint8_t hover = OnAttackTown(m_clickPoint) ? kAttackTownHover : town < TownCount() ? town : 40;
        if (hover != m_hoverTown) {
            // On leaving a town hover is 40, so the symbol redrawn is that of the town just left;
            // on entering from open sea it is the new town's.
            const uint8_t which = hover < 40 ? hover : m_hoverTown;
            if (const TownMapInfo* site = HoverSite(which)) {
                const POINT p = ToWindow(site->symbolX, site->symbolY);
                InvalidateMapRect(RECT{p.x, p.y, p.x + 26, p.y + 26});
            }
            m_hoverTown = hover;
        }
    }
    RefreshTownEventIcons();
    RefreshHarbourIcons();
    BuildVisibleShipList();
    // While a route is dragged it is planned again at most once per 100 units of frame time, not
    // every frame.
    if (m_draggingRoute && g_FrameClock.frameTime - m_lastReplanTime >= 100) {
        UpdateRouteDrag();
        m_lastReplanTime = g_FrameClock.frameTime;
    }
    UpdateAmbientAnimations();
    UpdateWeatherCells();

    // Harbour counts.
    std::vector<uint8_t> single(kNavMapTowns, 0), convoy(kNavMapTowns, 0);
    // Counted afresh each frame from the player's ships in harbour, with convoy ships kept apart
    // from single ones.
    for (uint16_t own : OwnShips()) {
        const CShip* s = Ship(own);
        if (!InTown(s) || s->currentTown >= kNavMapTowns) continue;
        (Convoy(s->convoy) ? convoy : single)[s->currentTown] += 1;
    }
    // ReleaseResources empties these tables, so they must regain their full size before they are
    // indexed below.
    m_townSingleShips.resize(kNavMapTowns, 0);
    m_townConvoyShips.resize(kNavMapTowns, 0);
    for (uint32_t t = 0; t < TownCount(); ++t) {
        // Only a changed town is redrawn. If one of three single ships joins a convoy there, the
        // counts go from 3 and 0 to 2 and 1, and its harbour box is marked.
        if (single[t] == m_townSingleShips[t] && convoy[t] == m_townConvoyShips[t]) continue;
        m_townSingleShips[t] = single[t];
        m_townConvoyShips[t] = convoy[t];
        if (const TownMapInfo* site = Site(t)) {
            const POINT p = ToWindow(site->landedShipX, site->landedShipY);
            InvalidateMapRect(RECT{p.x, p.y, p.x + 55, p.y + 25});
        }
    }
    for (const EventMarker& m : m_eventMarkers) {
        RECT r;
        if (ShipSpriteRect(m.ship, r))
            InvalidateMapRect(RECT{r.left - 20, r.top - 20, r.right + 20, r.bottom + 20});
    }
    // Checked this late so that a request made by a step above is still met in the same frame.
    if (m_redrawAll) {
        InvalidateView();
        m_redrawAll = false;
    }
    // Must come after ScrollStep, which would otherwise measure no elapsed time and never move.
    m_lastUpdateTime = g_FrameClock.frameTime;

    const CPackedTexture* arrow = g_TextureList.FindTexture(kArrowTexture);
    // Without a loaded arrow texture a size of 14 x 12 is assumed, so the rectangles below never
    // collapse.
    const int32_t aw = arrow && !arrow->rects.empty() ? arrow->rects[0].width : 14;
    const int32_t ah = arrow && !arrow->rects.empty() ? arrow->rects[0].height : 12;
    // The selection arrow bobs while something is selected.
    m_bobActive = count != 0;
    if (!m_bobActive) m_bobOffset = 10;
    if (m_bobActive && m_nextBobTime < g_FrameClock.frameTime) {
        // The offset moves one pixel per period between 0 and m_bobHeight. With a height of 12 it
        // goes from 10 to 11 and 12, then turns and runs down to 0. A slow frame still makes one
        // step only.
        if (m_bobDown) {
            if (--m_bobOffset <= 0) m_bobDown = false;
        } else if (++m_bobOffset >= m_bobHeight) {
            m_bobDown = true;
        }
        m_nextBobTime = g_FrameClock.frameTime + m_bobPeriod;
        for (uint16_t i = 0; i < count; ++i) {
            RECT r;
            if (!ShipSpriteRect(Representative(sel[i]), r)) continue;
            const int32_t cx = (r.left + r.right) / 2;
            // The rectangle leaves 5 pixels around the arrow and adds the bob height below, so the
            // arrow's last position is covered too.
            const int32_t top = r.top - m_bobOffset - ah - 5;
            InvalidateMapRect(RECT{cx - (aw + 10) / 2, top, cx + (aw + 10) / 2, top + ah + 10 + m_bobHeight});
        }
    }
    // The arrow of a ship the player aimed at fades in and out once.
    if (Ship(m_hoverShip)) {
        RECT r;
        if (ShipSpriteRect(m_hoverShip, r)) {
            const int32_t cx = (r.left + r.right) / 2;
            const int32_t left = cx - (aw + 4) / 2, top = r.top - ah - 2;
            InvalidateMapRect(RECT{left, top, left + aw + 4, top + ah + 4});
        }
        if (m_nextFadeTime < g_FrameClock.frameTotal) {
            // Steps are at least 35 apart once running: a due time of 5000 met at 5016 moves to
            // 5035. After a long gap it jumps to the present time, so missed steps are not made
            // up.
            m_nextFadeTime = std::max(m_nextFadeTime + 35, g_FrameClock.frameTotal);
            // The end of the pulse clears the ship, which switches this whole block off until
            // another ship is set.
            if (PulseStep(m_fadeAlpha, m_fadeStep)) m_hoverShip = 0xFFFF;
        }
    }
}
