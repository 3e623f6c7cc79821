#pragma once
// The navigation map: the scrolling sea chart of the in-game screen. It shows a part of the
// 2400 x 1800 chart with the towns, the player's ships and convoys, the foreign ships near them,
// the routes of the selected ships, weather, markers and small animations; the player selects
// ships on it, sends them, sets waypoints with Ctrl held, enters towns and opens their
// information. It changes the game only through game commands.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "2DLib/2DAnimation.h"
#include "2DLib/Drawable.h"
#include "2DLib/TextureList.h"
#include "fleet/SeaRoute.h"

class CPackedTexture;
struct CShip;

inline constexpr uint32_t kNavMapTowns = 40;
inline constexpr int32_t kChartWidth = 2400;
inline constexpr int32_t kChartHeight = 1800;
// Map pixels to one sea-map pixel: the chart shown at 260 x 227.
inline constexpr double kSeaMapScaleX = 9.23077;
inline constexpr double kSeaMapScaleY = 7.92952;
// Fixed textures of the chart's texture list.
inline constexpr int32_t kNavTextureOwner = 30000;
inline constexpr int32_t kHarbourIconTexture = 30010;
inline constexpr int32_t kWaypointTexture = 30033;
inline constexpr int32_t kBattleMarkerTexture = 30034;
inline constexpr int32_t kArrowTexture = 30039;
inline constexpr uint32_t kRouteColour = 0xFF687888;
inline constexpr uint32_t kRouteHoverColour = 0xFFA6B9C7;
inline constexpr uint8_t kNoHoverTown = 255;

// A ship's route as drawn: the corners rounded.
struct CachedRoute {
    std::vector<RoutePoint> points;
};

// One pending question or refusal of a sending (ships that cannot sail or must be asked).
struct SailNote {
    std::vector<uint16_t> ships;
    std::vector<uint16_t> codes;
    uint16_t type = 0;
    uint16_t key = 0;
    int16_t destX = -1;
    int16_t destY = -1;
};

struct WeatherView {
    uint32_t flipTime = 0;
    uint32_t stepTime = 0;
    uint8_t frameCount = 0;
    uint8_t frame = 0;
    uint8_t kind = 255; // 0 storm, 1 calm, 2 iceberg, 255 empty
    uint8_t frameDelay = 0;
    uint8_t growing = 0;
    int16_t x = 0;
    int16_t y = 0;
};

struct MapSoundSlot {
    void* sample = nullptr; // the sound library's sample handle
    int16_t x = 0;
    int16_t y = 0;
    uint16_t distance = 0;
    int16_t id = -1;
    uint32_t freeAt = 0;
};

class CNavMap : public CDrawable {
public:
    CNavMap();
    ~CNavMap() override;

    CString GetClassName() const override { return "CNavMap"; }
    bool Load(const char* file, int32_t section) override {
        return LoadSettings(file, static_cast<uint32_t>(section < 0 ? 0 : section));
    }
    bool Save(const char*) override { return false; }
    void OnMouseEvent(POINT pt, int32_t code) override;
    void OnKey(UINT, UINT, UINT) override {}
    bool ButtonUp(int32_t keep) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void AddToRedrawRegion(const Point3& origin) override;
    bool SetVisible(bool visible) override;
    void SetDirtyRect(const RECT&) override {}
    void Update() override;
    using CDrawable::GetTooltipText;
    void GetTooltipText(CString& out, int32_t stateIndex) const override;

    // ---- Life cycle and view (NavMap.cpp) ----
    bool LoadSettings(const char* file, uint32_t n);
    bool UnloadTextures();
    void ReleaseResources();
    void ResetState();
    void CenterOn(int32_t x, int32_t y);
    void Recenter();
    void DropShipRoute(uint16_t ship);
    void ResizeShipRouteCache(uint32_t count);
    void InitKontorTowns();
    void ClearKontorTowns();
    void GrowTownTables();
    const uint8_t* GetKontorTowns() const { return m_townHasKontor; }
    void InvalidateView();
    void InvalidateBackground() { m_backgroundValid = false; }
    bool IsFullRefresh() const { return !m_backgroundValid; }
    void SetFullRefresh(bool on) { m_backgroundValid = !on; }
    void AddDirtyRect(const RECT& rect);
    // Invalidates the rectangle (screen coordinates) clipped to the window, and records it.
    void InvalidateMapRect(RECT rect);
    int32_t GetCentreX() const { return m_scrollX + GetWidth() / 2; }
    int32_t GetCentreY() const { return m_scrollY + GetHeight() / 2; }
    int16_t GetScrollX() const { return m_scrollX; }
    int16_t GetScrollY() const { return m_scrollY; }
    // Map point of a window (screen) point and back.
    RoutePoint ToMap(int32_t x, int32_t y) const;
    POINT ToWindow(int32_t mapX, int32_t mapY) const;
    const std::vector<uint16_t>& GetVisibleShips() const { return m_visibleShips; }
    void BuildVisibleShipList();
    uint8_t GetHoverTown() const { return m_hoverTown; }
    void SetHoverTown(uint8_t town) { m_hoverTown = town; }
    int32_t GetBobOffset() const { return m_bobOffset; }
    bool IsWaypointMode() const { return m_waypointMode; }
    int32_t GetWaypointCount() const { return static_cast<int32_t>(m_waypoints.size()); }
    const std::string& GetWaypointLabel(int32_t i) const { return m_waypointLabels[i & 7]; }
    uint32_t GetRouteColour() const { return m_routeColour; }
    bool IsDraggingRoute() const { return m_draggingRoute; }
    const std::string& GetTooltip() const { return m_tooltipText; }
    int32_t GetTravelDays() const { return m_travelDays; }
    uint16_t GetHoverShip() const { return m_hoverShip; }
    uint8_t GetFadeAlpha() const { return m_fadeAlpha; }
    // The sea map's press flag: the navigation map does not react to the pointer while set.
    void SetSeaMapPressed(bool pressed) { m_seaMapPressed = pressed; }
    // The view told to the sea map, in sea-map pixels.
    void TellSeaMap() const;

    // ---- Sending (NavMapSend.cpp) ----
    bool HandleMapClick(POINT point);
    void UpdateWaypointMode();
    bool CheckDestinationTown(uint8_t town, bool startingRoute);
    bool IsReachableForType(int32_t x, int32_t y, uint8_t type) const;

    // ---- Sailing notes (NavMapNotes.cpp) ----
    void AddSailNote(uint16_t ship, uint16_t code, bool isConvoy);
    void AddRiverNote(uint16_t ship);
    void ShowNextNote();
    static void OnNoteAnswered(uint32_t map);
    // The answer to the first note as the parchment gives it (10 first button, 11 second, 0 closed).
    void AnswerNote(int32_t result);
    bool CheckShipsCanSail(uint16_t count, const uint16_t* ships, uint8_t town);
    const std::vector<SailNote>& GetNotes() const { return m_notes; }
    // The text, buttons, proportion and width of a note as it is shown.
    std::string BuildNoteText(const SailNote& note, std::vector<std::string>& buttons, float& ratio,
                              uint16_t& width) const;
    bool IsRouteStart() const { return m_routeStart; }

    // ---- Input (NavMapInput.cpp) ----
    bool ClickShip(POINT p, int32_t code, bool townHit);
    bool ClickBattleMarker(POINT p);
    bool ClickHarbourShips(POINT p);
    bool IsOpaqueShipPixel(uint16_t ship, int32_t mapX, int32_t mapY) const;
    void UpdateRubberBand();
    void SelectShipsInRubberBand();
    void UpdateRouteDrag();
    void UpdateTravelTimeTooltip(POINT p);
    // Names the ship under the pointer and, for a pirate, how to attack it.
    void UpdateShipTooltip(POINT p);
    void UpdateRouteHover(POINT p);

    // ---- Markers (NavMapMarkers.cpp) ----
    void AddEventMarker(uint16_t ship);
    void AddBattleMarker(int32_t id, int32_t x, int32_t y);
    void RemoveMarker(int32_t id);
    int32_t GetEventMarkerCount() const { return static_cast<int32_t>(m_eventMarkers.size()); }
    int32_t GetBattleMarkerCount() const { return static_cast<int32_t>(m_battleMarkers.size()); }
    void RefreshTownEventIcons();
    void RefreshHarbourIcons();
    bool SetTownIconTooltip(int32_t x, int32_t y, uint32_t code, uint8_t town);
    // True when the picture that stays in view was moved on the screen instead of drawn again.
    bool ScrollBackground(int32_t dx, int32_t dy);

    // ---- Ambience (NavMapAmbience.cpp) ----
    void UpdateAmbientAnimations();
    void UpdateWeatherCells();
    void UpdateSoundPositions();
    void PlayMapSound(int32_t kind, int32_t id, int32_t x, int32_t y, int32_t extra);
    void GetPanAndVolume(const MapSoundSlot& slot, int32_t& pan, int32_t& volume) const;
    bool IsSightingLocked() const { return m_sightingLock; }
    const WeatherView& GetWeatherCell(int32_t i) const { return m_weather[i & 15]; }

    // The ship that stands for a ship on the chart: its convoy's leader when it sails in one.
    static uint16_t Representative(uint16_t ship);
    // The frame of a ship sprite; false when the type or the frame has none.
    bool GetShipFrame(uint8_t type, int32_t frame, uint32_t* handle, TextureRect* rect) const;
    // The sprite rectangle of a ship on the screen.
    bool ShipSpriteRect(uint16_t ship, RECT& out) const;

private:
    friend class NavMapTestAccess;
    struct EventMarker {
        uint16_t ship;
        float alpha;
        uint32_t tick;
    };
    struct BattleMarker {
        int32_t x, y, id;
    };

    void DrawSelectedRoutes(int32_t ox, int32_t oy);
    void DrawTownButtons();
    void DrawTownNames();
    // Where town t's name is written with the view's corner at (scrollX, scrollY): its anchor,
    // alignment and font, and the box it inks (outline included) in screen coordinates. A town
    // whose button shows has its name moved inside the window; answers whether it was moved.
    struct TownNamePlace {
        POINT at{0, 0};
        int32_t mode = 0;
        RECT box{0, 0, 0, 0};
        int32_t font = 0;
        // The cut end of a name whose town is out of view, left out for a name moved over it.
        bool hidden = false;
    };
    bool PlaceTownName(uint32_t t, int32_t scrollX, int32_t scrollY, TownNamePlace& out) const;
    // Every town's name at once, so that the moved names keep clear of each other; held[t] is
    // set where town t's name was moved.
    void PlaceTownNames(int32_t scrollX, int32_t scrollY, std::vector<TownNamePlace>& places,
                        std::vector<uint8_t>& held) const;
    // The name's own place from the town data; false without a name or a font.
    bool TownNameAt(uint32_t t, int32_t scrollX, int32_t scrollY, TownNamePlace& out) const;
    // After a scroll: the names held inside the window do not move with the chart, so both their
    // old pixels (where the move carried them) and their new places are drawn again.
    void InvalidateHeldTownNames(int32_t oldScrollX, int32_t oldScrollY);
    void DrawTownEventIcons();
    void DrawHarbourShips();
    void DrawShips();
    void DrawEventMarkers();
    void DrawWeather(bool icebergs);
    void AdvanceWeatherCell(WeatherView& cell);
    void DrawPiece(const CPackedTexture* texture, int32_t frame, int32_t x, int32_t y) const;
    void BuildRouteDrawing(const SeaRoute& route, CachedRoute& out) const;
    uint32_t ShipColour(const CShip& ship, uint32_t* textColour) const;
    void DrawConvoyCount(const CShip& ship, int32_t flagX, int32_t spriteTop, uint32_t ink) const;
    bool IsSelected(uint16_t ship) const;
    void DrawSelectionArrow(const CPackedTexture* arrow, uint16_t ship, uint32_t colour) const;
    void ScrollStep();
    void EnterTown(uint8_t town);
    void SendAlongWaypoints();
    bool HeldByNote(uint16_t ship) const;
    void AddLeaveConvoyNotes(const std::vector<uint16_t>& leaders, bool fleetNotes);
    uint8_t LargestConvoyType(uint16_t ship) const;
    void StartDestinationMarker(int32_t mapX, int32_t mapY, bool loop);
    void TypeNewNotes(size_t first);
    void FinishNote(int32_t result, uint8_t town);
    void PlaceAnimation(C2DAnimation& anim, int32_t mapX, int32_t mapY);
    void TryStartGroup(C2DAnimation& anim, int32_t* pos, int32_t group);
    uint16_t SelectionChangeCount() const;

    // Settings.
    CPackedTexture* m_background = nullptr;
    CPackedTexture* m_dragPointTexture = nullptr;
    CPackedTexture* m_eventIcons = nullptr;
    CPackedTexture* m_missingGoods = nullptr;
    CPackedTexture* m_flag = nullptr;
    CPackedTexture* m_townButtons = nullptr;
    CPackedTexture* m_stormShadow = nullptr;
    CPackedTexture* m_shipSprites[4] = {};
    int32_t m_stormTextureId = 0;
    int32_t m_icebergTextureId = 0;
    int32_t m_calmTextureId = 0;
    int32_t m_panDistance = 0;
    int32_t m_volumeDistance = 0;
    uint16_t m_bobHeight = 0;
    uint16_t m_bobPeriod = 0;
    bool m_texturesLoaded = false;

    // Animations: ANIM0 x2 (A), ANIM2 x10 (B), ANIM3..6 (D), ANIM7 x3 (C), ANIM8..15 (wanderer),
    // ANIM16, ANIM17, ANIM18 (destination), ANIM19 x3.
    C2DAnimation m_animA[2];
    C2DAnimation m_animB[10];
    C2DAnimation m_animD[4];
    C2DAnimation m_animC[3];
    C2DAnimation m_wanderer[8];
    C2DAnimation m_anim16, m_anim17, m_destination;
    C2DAnimation m_anim19[3];
    int32_t m_posA[2][2] = {}, m_posB[10][2] = {}, m_posC[3][2] = {}, m_posD[4][2] = {};
    int32_t m_destinationPos[2] = {};
    float m_wandererX = 1200.0f, m_wandererY = 900.0f;
    uint32_t m_wandererSwitch = 0;

    // View.
    int16_t m_scrollX = 810;
    int16_t m_scrollY = 950;
    uint32_t m_lastUpdateTime = 0;
    uint32_t m_lastReplanTime = 0;
    int32_t m_scrollPeriod = 1500;
    bool m_scrolledX = false;
    bool m_scrollBlitValid = true;
    bool m_backgroundValid = true;
    bool m_redrawAll = false;
    bool m_inputEnabled = false;
    bool m_seaMapPressed = false;

    // Selection, band, drag.
    RECT m_selectionRect{-1, -1, -1, -1};
    RoutePoint m_selectionAnchor{};
    RoutePoint m_dragPoint{-1, -1};
    RoutePoint m_clickPoint{};
    RoutePoint m_pressPoint{};
    RoutePoint m_via{0, 0};
    RoutePoint m_lastPlanPos{0, 0};
    int32_t m_routeBudget = 0;
    std::unique_ptr<CachedRoute> m_previewRoute;
    std::vector<std::unique_ptr<CachedRoute>> m_routeCache;
    bool m_leftHeld = false;
    uint8_t m_pressSeen = 0; // bit 0 left, bit 1 right: the map took the press
    bool m_draggingRoute = false;
    bool m_dragEndedByRelease = false; // the latch release committed the drag before its -2 event
    bool m_rubberBand = false;
    bool m_routeShown = false;
    uint32_t m_routeColour = kRouteColour;
    uint16_t m_lastSelectionCount = 0xFFFF;
    uint32_t m_lastSelectionStamp = 0xFFFFFFFF;

    // Towns.
    std::vector<uint8_t> m_townSingleShips, m_townConvoyShips;
    uint8_t m_townHasKontor[kNavMapTowns] = {};
    std::vector<uint8_t> m_townKontorGrown;
    uint8_t m_hoverTown = kNoHoverTown;
    uint8_t m_pressedTown = kNoHoverTown;

    // Ships.
    std::vector<uint16_t> m_visibleShips;
    int32_t m_bobOffset = 10;
    bool m_bobActive = false;
    bool m_bobDown = false;
    uint32_t m_nextBobTime = 0;
    uint16_t m_hoverShip = 0xFFFF;
    int32_t m_nextFadeTime = 0;
    uint8_t m_fadeAlpha = 0;
    int8_t m_fadeStep = 30;

    // Waypoints.
    std::vector<RoutePoint> m_waypoints;
    std::string m_waypointLabels[8];
    bool m_waypointMode = false;

    // Markers, tooltips, dirty rectangles.
    std::vector<EventMarker> m_eventMarkers;
    std::vector<BattleMarker> m_battleMarkers;
    std::vector<RECT> m_dirtyRects;
    // The marks drawn again this frame at where they stood before a scroll moved the picture.
    std::vector<RECT> m_marksBeforeScroll;
    // The whole window was marked since it was last drawn.
    bool m_viewInvalidated = false;
    std::string m_tooltipText;
    bool m_tooltipShown = false;
    bool m_shipTooltip = false;
    int32_t m_lastToolGood = -1;
    int32_t m_travelDays = -1;

    // Notes.
    std::vector<SailNote> m_notes;
    bool m_routeStart = false;

    // Weather and sounds.
    WeatherView m_weather[16];
    MapSoundSlot m_soundKind1;
    std::vector<MapSoundSlot> m_soundSlots[3]; // kinds 2, 3, 4
    bool m_sightingLock = false;
};

extern CNavMap* g_pNavMap;
