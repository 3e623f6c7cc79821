#pragma once
// The screen that stands in for the hub while the game runs in fast forward: the whole sea
// as one picture with markers for the towns and the local player's ships at sea, and a box
// with the date and the cash. It keeps the lockstep game running and ends when the time
// flow is no longer fast or the player asks to stop.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/2DAnimation.h"
#include "2DLib/Screen.h"

inline constexpr int32_t kOverviewScreenId = 7;
inline constexpr double kSeaWidth = 2400.0;
inline constexpr double kSeaHeight = 1800.0;
inline constexpr int32_t kTownMarkersWide = 29957;
inline constexpr int32_t kTownMarkers = 29973;
inline constexpr int32_t kStatusBoxTexture = 29974;
// The layout of the wide displays.
inline constexpr int32_t kWideOverviewLayout = 2;
// Size of a ship marker on the screen when the sea chart has no picture of the ship.
inline constexpr int32_t kShipMarkerSize = 6;

// "." before every group of three digits from the right; a leading "-" stays in front.
std::string GroupThousands(int32_t value);

// The overview's chart. Its picture is drawn for one layout's size; it is stretched over the
// area it is given, so that at any display size it lies where the markers are placed.
class COverviewChart : public C2DAnimation {
public:
    using C2DAnimation::Draw;
    void SetShownSize(int32_t width, int32_t height) {
        m_shownWidth = width;
        m_shownHeight = height;
    }
    int32_t GetShownWidth() const { return m_shownWidth; }
    int32_t GetShownHeight() const { return m_shownHeight; }
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;

private:
    int32_t m_shownWidth = 0;
    int32_t m_shownHeight = 0;
};

class CShipOverviewScreen : public CScreen {
public:
    struct Marker {
        uint8_t kind = 0; // ship type 0..3
        int32_t x = 0;
        int32_t y = 0;
        uint8_t frame = 0;
    };

    CShipOverviewScreen() = default;
    ~CShipOverviewScreen() override = default;

    using CScreen::Draw;
    CString GetClassName() const override { return CString("CScreen"); }
    // The screen section of "Screen%u", then "AnimBGID" and "FontID".
    bool Load(const char* file, int32_t number) override;
    void OnMouseEvent(POINT pt, int32_t code) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    // Keeps the game going: change marks cleared, one lockstep step, the children.
    void Update() override;
    // -1 to go on, -3 to end the modal run.
    int32_t GetModalResult() override;

    // Before each modal run.
    void Initialise();
    // At layout changes and the end of a game.
    void Release();

    // The markers of the local merchant's ships at sea; a convoy member stands at its leader.
    void RebuildMarkers();
    const std::vector<Marker>& GetMarkers() const { return m_markers; }
    // Where a position on the sea is shown, on the chart as with the markers.
    POINT ToScreen(double seaX, double seaY) const;
    const COverviewChart& GetChart() const { return m_background; }
    bool IsStopRequested() const { return m_stop != 0; }
    const std::string& GetDateText() const { return m_dateText; }
    // Where the date starts: in the middle of the status box.
    POINT DateAt() const;
    const std::string& GetCashText() const { return m_cashText; }

private:
    void InvalidateMarkers();
    void InvalidateStatusBox();
    // The marker's area on the screen: its ship picture centred on its position.
    RECT MarkerRect(const Marker& m) const;

    COverviewChart m_background;
    int32_t m_font = 0;
    int32_t m_layout = 0;
    int32_t m_stop = 0;
    double m_scaleX = 0.0;
    double m_scaleY = 0.0;
    std::vector<Marker> m_markers;
    std::string m_dateText;
    uint32_t m_dateTick = 0xFFFFFFFFu;
    std::string m_cashText;
    int32_t m_cash = 0;
    bool m_cashShown = false;
};
