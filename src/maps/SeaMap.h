#pragma once
// The sea map: the small overview of the whole sea beside the town view or the navigation map.
// It shows every town, the player's ships, ships sighted at sea, short flashes where something
// happened and the part the navigation map shows. A left click centres the navigation map
// there (or enters a town of the player's), a right click sends the selected ships.
#include <cstdint>
#include <vector>

#include "2DLib/Drawable.h"

struct SeaMapMarker {
    int16_t x = 0; // sea-map pixels relative to the window
    int16_t y = 0;
    int32_t value = -10; // grey level of a flash; counts down by 10 a drawing
    uint8_t flashing = 0;
};

struct SeaMapPoint {
    int16_t x = 0;
    int16_t y = 0;
};

class CSeaMap : public CDrawable {
public:
    CSeaMap();
    ~CSeaMap() override;
    CString GetClassName() const override { return "CSeaMap"; }
    bool Load(const char* file, int32_t section) override;
    bool Save(const char*) override { return false; }
    void OnMouseEvent(POINT pt, int32_t code) override;
    bool ButtonUp(int32_t keep) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void AddToRedrawRegion(const Point3& origin) override;
    bool SetVisible(bool visible) override;
    void SetDirtyRect(const RECT&) override {}
    void Update() override;

    void Release();
    void InitTownMarkers();
    void AddNewestTownMarker();
    void FreeMarkers();
    void AddEventMarker(int32_t mapX, int32_t mapY);
    void SetViewRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void ClearViewRect();
    void AddBlueMark(int32_t index, int32_t mapX, int32_t mapY);
    void FlashTownMarker(uint32_t town);

    uint32_t GetMarkerCount() const { return static_cast<uint32_t>(m_townMarkers.size()); }
    const std::vector<SeaMapMarker>& GetTownMarkers() const { return m_townMarkers; }
    const std::vector<SeaMapMarker>& GetEventMarkers() const { return m_eventMarkers; }
    const std::vector<SeaMapPoint>& GetBlueMarks() const { return m_blueMarks; }
    const std::vector<SeaMapPoint>& GetDots() const { return m_dots; }
    bool IsPressed() const { return m_pressed; }
    RECT GetViewRect() const { return m_view; }
    uint8_t GetHoveredTown() const { return m_hoveredTown; }
    // Sea-map point (relative to the window's picture) of a map point.
    SeaMapPoint FromMap(int32_t x, int32_t y) const;
    // Map pixels to one sea-map pixel, across and down, and the picture's corner in the window.
    double GetScaleX() const { return m_scaleX; }
    double GetScaleY() const { return m_scaleY; }
    int32_t GetPictureX() const { return m_pictureX; }
    int32_t GetPictureY() const { return m_pictureY; }

private:
    void Invalidate(int32_t l, int32_t t, int32_t r, int32_t b);
    void CollectMarks(bool invalidate);
    // The site of the pirates' nest the player knows of under the point, 255 for none.
    uint8_t KnownNestAt(POINT local) const;
    int32_t HitTown(POINT local) const;

    bool m_pressed = false;
    uint32_t m_background = 0;
    int32_t m_pictureW = 0;
    int32_t m_pictureH = 0;
    // Set by Release and Load.
    double m_scaleX = 1;
    double m_scaleY = 1;
    int32_t m_pictureX = 0;
    int32_t m_pictureY = 0;
    std::vector<SeaMapPoint> m_blueMarks;
    std::vector<SeaMapPoint> m_dots;
    std::vector<uint16_t> m_dotShips;
    RECT m_view{0, 0, 0, 0};
    bool m_viewShown = false;
    std::vector<SeaMapMarker> m_townMarkers;
    std::vector<SeaMapMarker> m_eventMarkers;
    std::vector<uint8_t> m_ownShips;
    uint32_t m_blinkClock = 0;
    uint8_t m_blink = 0;
    int8_t m_blinkStep = 30;
    bool m_selectionShown = false;
    uint8_t m_hoveredTown = 255;
    uint8_t m_hoveredDrawn = 255;
};

extern CSeaMap* g_pSeaMap;
