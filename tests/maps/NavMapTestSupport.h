#pragma once
// A chart for the map tests: the project's own town sites and navigation grid, a world of
// twelve towns, the local player as merchant 0 with a rival, the ship side menu's selection,
// and the commands the map posts read back from the session's outgoing block.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "2DLib/IniCache.h"
#include "commands/GameCommand.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "maps/NavMap.h"
#include "sidemenus/SideMenu_Ship.h"
#include "support/FleetBuilders.h"
#include "world/MerchantWorldSupport.h"
#include "world/TownMapInfo.h"

// Reaches the map's inner state where a test must set it up.
class NavMapTestAccess {
public:
    static void SetDragging(CNavMap& m, bool on) { m.m_draggingRoute = on; }
    static void SetWaypointMode(CNavMap& m, bool on) { m.m_waypointMode = on; }
    static const std::vector<RoutePoint>& Waypoints(const CNavMap& m) { return m.m_waypoints; }
    static void SetScroll(CNavMap& m, int16_t x, int16_t y) {
        m.m_scrollX = x;
        m.m_scrollY = y;
    }
    static void SetBackground(CNavMap& m, CPackedTexture* t) { m.m_background = t; }
    static const CPackedTexture* Background(const CNavMap& m) { return m.m_background; }
    static const CPackedTexture* TownButtons(const CNavMap& m) { return m.m_townButtons; }
    static const CPackedTexture* Flag(const CNavMap& m) { return m.m_flag; }
    static const CPackedTexture* EventIcons(const CNavMap& m) { return m.m_eventIcons; }
    static const CPackedTexture* Sprite(const CNavMap& m, int32_t type) { return m.m_shipSprites[type]; }
    static void SetLastUpdate(CNavMap& m, uint32_t t) { m.m_lastUpdateTime = t; }
    static void SetDistances(CNavMap& m, int32_t pan, int32_t volume) {
        m.m_panDistance = pan;
        m.m_volumeDistance = volume;
    }
    static void DrawEventMarkers(CNavMap& m) { m.DrawEventMarkers(); }
    static void DrawTownNames(CNavMap& m) { m.DrawTownNames(); }
    // Whether town t's name is held inside the window away from its own place just now.
    static bool NameHeld(const CNavMap& m, uint32_t t) {
        CNavMap::TownNamePlace place;
        return m.PlaceTownName(t, m.m_scrollX, m.m_scrollY, place);
    }
    static bool RubberBand(const CNavMap& m) { return m.m_rubberBand; }
    // Which ambient animation of a group (0 A, 2 C, 3 D) runs, with its map position; -1 none.
    static int32_t RunningInGroup(CNavMap& m, int32_t group, int32_t* x, int32_t* y) {
        C2DAnimation* anims = group == 0 ? m.m_animA : group == 2 ? m.m_animC : m.m_animD;
        int32_t(*pos)[2] = group == 0 ? m.m_posA : group == 2 ? m.m_posC : m.m_posD;
        const int32_t n = group == 0 ? 2 : group == 2 ? 3 : 4;
        for (int32_t i = 0; i < n; ++i)
            if (anims[i].IsRunning()) {
                if (x) *x = pos[i][0];
                if (y) *y = pos[i][1];
                return i;
            }
        return -1;
    }
    static float MarkerAlpha(const CNavMap& m, size_t i) { return m.m_eventMarkers[i].alpha; }
    static void SetHoverShip(CNavMap& m, uint16_t ship) { m.m_hoverShip = ship; }
    static const std::vector<RECT>& DirtyRects(const CNavMap& m) { return m.m_dirtyRects; }
};

class ChartWorld {
public:
    static constexpr uint32_t kTowns = 12;
    static constexpr int32_t kTop = 36; // the window below the hub's top bar

    ChartWorld() {
        namespace fs = std::filesystem;
        const fs::path data = KORVADINE_DATA_DIR;
        SetUpMerchantWorld(kTowns);
        fs::create_directories("scripts");
        fs::copy_file(data / "scripts" / "StadtDaten.ini", "scripts/StadtDaten.ini");
        fs::copy_file(data / "scripts" / "scrollmaps.ini", "scripts/scrollmaps.ini");
        fs::copy(data / "navigation", "navigation", fs::copy_options::recursive);
        // The world's set-up may have looked for the town data before they were there.
        g_IniCache.Clear();
        LoadTownMapInfoTable();
        for (uint32_t t = 0; t < kTowns; ++t)
            g_World.townLetters[t] = static_cast<uint8_t>(t);
        ResetSeaNavigation();
        CreateSeaNavigation();
        g_SeaNavigation->Load();
        g_FleetManager.Reset(0, 0);
        me = g_World.AddMerchant(0, 0, 0, 0);
        rival = g_World.AddMerchant(1, 1, 0, 0);
        g_Session.Reset();
        g_Session.localPlayerId = 0;
        g_Session.localMerchantIndex = me;
        g_GameSettings = GameSettings{};
        g_GameSettings.gameKind = GAMEKIND_SINGLE;
        menu = new CSideMenu_Ship();
        g_pSideMenuShip = menu;
        map = new CNavMap();
        g_pNavMap = map;
        map->SetPosition(0, kTop, 0);
        map->SetSize(520, 564, 0);
        NavMapTestAccess::SetScroll(*map, 700, 1000);
    }
    ~ChartWorld() {
        delete map;
        g_pNavMap = nullptr;
        delete menu;
        g_pSideMenuShip = nullptr;
        g_FleetManager.Reset(0, 0);
        ResetSeaNavigation();
        ResetTownMapInfoTable();
        g_Session.Reset();
        g_GameSettings = GameSettings{};
    }

    // An own ship lying in the town, fit to sail, listed in the local merchant's chain.
    uint16_t OwnShip(uint8_t town, uint8_t type = 1, uint8_t owner = 0xFF) {
        const uint8_t o = owner == 0xFF ? static_cast<uint8_t>(me) : owner;
        const uint16_t s = MakePortShip(o, town);
        CShip& ship = g_FleetManager.ships[s];
        ship.type = type;
        ship.state = SHIP_IDLE;
        ship.posX = townMapInfoTable[town].approachX << 16;
        ship.posY = townMapInfoTable[town].approachY << 16;
        CMerchant* m = g_World.GetMerchant(o);
        ship.nextOfOwner = m->firstShip;
        m->firstShip = s;
        std::snprintf(ship.name, sizeof ship.name, "Ship%u", s);
        return s;
    }
    // Puts the ship at sea at the map point, heading east, in the given state.
    static void PutAtSea(uint16_t s, RoutePoint at, uint16_t state = SHIP_AT_SEA) {
        CShip& ship = g_FleetManager.ships[s];
        ship.state = state;
        ship.currentTown = TOWN_NONE;
        ship.heading = 9;
        ship.posX = at.x << 16;
        ship.posY = at.y << 16;
    }
    static void Select(std::vector<uint16_t> ships, uint8_t kind = kSelectShip) {
        g_pSideMenuShip->SetSelection(ShipSelection{static_cast<uint16_t>(ships.size()), ships.data(), kind});
    }
    // The window point of a map point.
    POINT At(int32_t x, int32_t y) const { return map->ToWindow(x, y); }
    POINT AtTown(uint8_t town) const {
        return At(townMapInfoTable[town].symbolX + 11, townMapInfoTable[town].symbolY + 11);
    }
    static RoutePoint Anchor(uint8_t town) {
        return RoutePoint{static_cast<int16_t>(townMapInfoTable[town].approachX),
                          static_cast<int16_t>(townMapInfoTable[town].approachY)};
    }
    // The first open-water point (no harbour) on a line eastward from (x, y).
    static RoutePoint WaterEastOf(int32_t x, int32_t y) {
        for (int32_t d = 0; d < 600; ++d) {
            const RoutePoint p{static_cast<int16_t>(x + d), static_cast<int16_t>(y)};
            if (g_SeaNavigation->IsWater(p.x - 68, p.y - 68) &&
                FindTownAtPosition(p, nullptr) == NAV_NO_TOWN &&
                g_SeaNavigation->IsWater(p.x - 68 + 40, p.y - 68))
                return p;
        }
        return RoutePoint{-1, -1};
    }
    // Every command posted since the last call.
    static std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const CommandBlock* b = &g_Session.outgoing; b; b = b->next)
            for (uint16_t i = 0; i < b->count; ++i)
                out.push_back(b->commands[i]);
        g_Session.outgoing.FreeChain();
        g_Session.outgoing.Init();
        return out;
    }
    static GameCommand Cmd(uint32_t type, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
        return command_detail::Make(type, a, b, c, d);
    }

    TempDir dir;
    uint16_t me = 0;
    uint16_t rival = 0;
    CSideMenu_Ship* menu = nullptr;
    CNavMap* map = nullptr;
};
