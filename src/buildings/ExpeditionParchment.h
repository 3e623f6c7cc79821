#pragma once
// The expedition screen: the gold an expedition takes, its orders and up to four goals chosen
// on the chart of the explored world. The sea chart opens it for one of the player's convoys;
// "let's go" sends the convoy off through commands 30 and 31.
#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenEditBox.h"
#include "buildings/BuildingScreen.h"

inline constexpr int32_t kExpeditionTextureOwner = 21000;
inline constexpr int32_t kExpeditionPlaces = 15;
inline constexpr int32_t kExpeditionChartWidth = 400;
inline constexpr int32_t kExpeditionChartHeight = 150;

struct ExpeditionGoal {
    int16_t x = -1, y = -1; // screen pixel on the chart, x -1 for an empty goal
    uint8_t place = 255;
    uint8_t orders = 0; // bit 0 buy the first offered good, bit 1 the second
};

class CExpeditionParchment : public CBuildingScreen {
public:
    CExpeditionParchment();
    ~CExpeditionParchment() override;

    bool Load(const char* file, int32_t number) override;
    void Open() override;
    void Close() override;
    void Update() override;
    void OnMouseEvent(POINT pt, int32_t code) override;
    void ReleaseControls();

    // The convoy the parchment is opened for.
    void SetConvoy(uint16_t convoy) { m_convoy = convoy; }
    uint16_t GetConvoy() const { return m_convoy; }

    // Chart pixel and chart point, on the whole (kind 0) or zoomed chart.
    static POINT PixelOfPoint(int32_t x, int32_t y, int32_t kind);
    static POINT PointOfPixel(int32_t x, int32_t y, int32_t kind);
    // The chart's top left corner on the screen.
    POINT ChartOrigin() const;
    void SetChartKind(int16_t kind) { m_chartKind = kind; }

    CQuorlenButton& GetGoButton() { return m_go; }
    CQuorlenButton& GetClearButton() { return m_clear; }
    CQuorlenButton& GetPlusButton() { return m_plus; }
    CQuorlenButton& GetMinusButton() { return m_minus; }
    CQuorlenButton& GetSlotButton(int32_t i) { return m_goalButtons[i & 3]; }
    CQuorlenButton& GetGoodsButton(int32_t i) { return m_goalButtons[4 + (i & 3)]; }
    CQuorlenButton& GetOrdersButton() { return m_orders; }
    CQuorlenButton& GetToggleButton(int32_t i) { return m_toggleButtons[i & 1]; }
    CNumericEditBox& GetGoldBox() { return m_gold; }
    const ExpeditionGoal& GetGoal(int32_t i) const { return m_goals[i & 3]; }
    int32_t GetOrdersMode() const { return m_mode; }
    int32_t GetChosenPlace() const { return m_chosenPlace; }
    POINT GetChosenPoint() const { return POINT{m_chosenX, m_chosenY}; }
    int32_t GetWeakShips() const { return m_weakShips; }
    bool IsPlaceVisible(int32_t i) const { return m_placeVisible[i % kExpeditionPlaces] != 0; }
    POINT GetPlaceMarker(int32_t i) const { return POINT{m_placeX[i % kExpeditionPlaces], m_placeY[i % kExpeditionPlaces]}; }
    int32_t GetToggle(int32_t i) const { return m_toggle[i & 1]; }

protected:
    void DrawPage(int32_t dest, int32_t x, int32_t y) override;
    void OpenWidgets() override;
    void CloseWidgets() override;

private:
    int32_t GoalStep() const;
    int32_t Width() const;
    int32_t Height() const;
    int32_t GoldOnBoard() const;
    int32_t GoldMaximum() const;
    void BuildChart();
    void RedrawChart();
    void Send();
    void DrawFrame(int32_t dest, int32_t x, int32_t y);
    void DrawChart(int32_t dest);
    void DrawTexts(int32_t dest, int32_t x, int32_t y);
    const char* PlaceLabel(uint8_t place, bool hasPoint) const;

    uint16_t m_convoy = 0xFFFF;
    int32_t m_lo = 12, m_re = 14, m_un = 15, m_title = 400, m_idBack = 21000, m_idFrame = 31002;
    uint32_t m_chart = 0;
    int16_t m_chartKind = 0;
    int32_t m_knownPlaces = 0;
    int16_t m_placeX[kExpeditionPlaces] = {};
    int16_t m_placeY[kExpeditionPlaces] = {};
    uint8_t m_placeVisible[kExpeditionPlaces] = {};
    uint8_t m_chosenPlace = 255;
    int16_t m_chosenX = -1, m_chosenY = -1;
    int32_t m_editedGoal = -1;
    uint8_t m_editing = 0;
    int32_t m_toggle[2] = {1, 1};
    uint8_t m_fresh = 1;
    ExpeditionGoal m_goals[4];
    int32_t m_mode = 0;
    int32_t m_weakShips = 0;
    bool m_shown = false;
    CQuorlenButton m_clear, m_go, m_plus, m_minus, m_orders;
    CQuorlenButton m_goalButtons[8];
    CQuorlenButton m_toggleButtons[2];
    CNumericEditBox m_gold;
};

extern CExpeditionParchment* g_pExpeditionParchment;
