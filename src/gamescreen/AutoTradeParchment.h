#pragma once
// The parchment on which the player edits one stop of an automatic trade route: per trade good
// what is done with it (sell, buy, load from or unload into the kontor, nothing), how much, at
// what price limit, and in which order the goods are handled. It keeps no route data of its
// own: it copies the stop when it opens and posts every change at once as a route-good command,
// so every machine of a session changes the stop alike and a refused change leaves it as it is.
#include <cstdint>
#include <memory>
#include <string>

#include "2DLib/2DAnimation.h"
#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/ScrollButton.h"
#include "fleet/AutoRoute.h"
#include "gamescreen/Chart.h"
#include "gamescreen/DialogBackground.h"

class CScreen;

inline constexpr uint32_t AUTOTRADE_ROWS = 20;
// The stored magnitude that means "as much as possible" ("Max").
inline constexpr int32_t AUTOTRADE_MAX_UNITS = 1000000000;
// The amount box's own value of "Max".
inline constexpr int32_t AUTOTRADE_MAX_BOX = -1;
inline constexpr int32_t AUTOTRADE_PRICE_LIMIT = 10000;
inline constexpr int32_t AUTOTRADE_NO_ROW = -1;
// Drop targets outside the chart's rows.
inline constexpr int32_t AUTOTRADE_ABOVE_CHART = -2;
inline constexpr int32_t AUTOTRADE_BELOW_CHART = static_cast<int32_t>(AUTOTRADE_ROWS);
inline constexpr uint32_t AUTOTRADE_ACTIONS = 5;
inline constexpr uint32_t AUTOTRADE_NAME_COLOUR = 0xFF006700u;
inline constexpr uint32_t AUTOTRADE_TEXT_COLOUR = 0xFF000000u;

// What a stop does with a good; the order is the cycle's.
enum AutoTradeAction : uint8_t {
    AUTOTRADE_TO_KONTOR = 0,   // unload into the kontor: amount < 0, price 0
    AUTOTRADE_TO_TOWN = 1,     // sell to the town: amount > 0, price > 0 ("min")
    AUTOTRADE_FROM_KONTOR = 2, // load from the kontor: amount > 0, price 0
    AUTOTRADE_FROM_TOWN = 3,   // buy from the town: amount > 0, price < 0 ("max")
    AUTOTRADE_NOTHING = 4,
};

// The action a stop's (amount, price) pair of a good stands for.
uint8_t DecodeAutoTradeAction(int32_t amount, int32_t price);

// The controls of one chart row; they stay in their row and show the good standing there.
struct AutoTradeRowWidgets {
    CScrollButton drag;
    CQuorlenButton action[AUTOTRADE_ACTIONS];
    CQuorlenButton amountMinus;
    CQuorlenButton amountPlus;
    CQuorlenButton priceMinus;
    CQuorlenButton pricePlus;
    CNumericEditBox amountBox;
    CNumericEditBox priceBox;
};

// One good's controls as the player sees them.
struct AutoTradeRowState {
    uint8_t good = 0;
    uint8_t action = AUTOTRADE_NOTHING;
    int32_t amountBox = 0; // whole barrels or loads; AUTOTRADE_MAX_BOX for "Max"
    int32_t priceBox = 0;  // magnitude per barrel or load; 0 shows "-"
};

class CAutoTradeParchment : public CDialogBG {
public:
    CAutoTradeParchment();
    // The screen must not keep pointers to the row widgets.
    ~CAutoTradeParchment() override;

    CString GetClassName() const override;
    // Section "Autotradeparchment%u" with the chart and the row buttons of its "ChartFile";
    // false without a "ChartFile".
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return false; }
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void Update() override;
    // Ends a drag as a drop where it is.
    bool KillFocus() override;
    // Nothing is sent on closing.
    void Close() override;
    void Clip() override {}

    // Opens the stop for the ship (with convoy: the limits of the player's ships of its convoy).
    // False, and closed, when the stop or the ship does not exist.
    bool Open(uint16_t stop, uint16_t ship, bool convoy);
    bool IsOpenStop() const { return m_stop >= 0; }
    int32_t GetStop() const { return m_stop; }

    // Moves the good to the action after `from` and posts the change in the good's row.
    void StepAction(uint8_t from, uint8_t good);

    // The player's controls, by row.
    void ClickAction(int32_t row);
    void ClickColumnAction();
    void ClickAmountPlus(int32_t row);
    void ClickAmountMinus(int32_t row);
    void ClickPricePlus(int32_t row);
    void ClickPriceMinus(int32_t row);
    // A typed value; empty for a box the player cleared. Amount values are whole trade units
    // (AUTOTRADE_MAX_BOX for "Max").
    void TypeAmount(int32_t row, bool empty, int32_t value);
    void TypePrice(int32_t row, bool empty, int32_t value);
    void ClickMax();
    void ClickZero();
    void ClickUndo();
    bool ClickNext();
    bool ClickPrev();
    // Row reordering: press on a row's drag button, drop on a chart row (below 0: above the
    // chart, past the last row: below it, AUTOTRADE_NO_ROW: off the chart beside it).
    void BeginDrag(int32_t row);
    void Drop(int32_t targetRow);
    void HighlightRow(int32_t row);
    // Text colours of a row's widgets: the good's name and everything else.
    void SetRowColors(int32_t row, uint32_t nameColour, uint32_t colour);
    void InvalidateRow(int32_t row);
    // The chart row a drop at the display point goes to: a row, AUTOTRADE_ABOVE_CHART,
    // AUTOTRADE_BELOW_CHART, or AUTOTRADE_NO_ROW beside the chart.
    int32_t DropTargetAt(POINT pt) const;

    // Enable states of the row buttons (as the per-frame step sets them).
    bool IsAmountPlusEnabled(int32_t row) const;
    bool IsAmountMinusEnabled(int32_t row) const;
    bool IsPricePlusEnabled(int32_t row) const;
    bool IsPriceMinusEnabled(int32_t row) const;
    bool AreAmountWidgetsShown(int32_t row) const;
    bool ArePriceWidgetsShown(int32_t row) const;
    bool IsNextEnabled() const { return m_stepEnabled; }
    bool IsPrevEnabled() const { return m_stepEnabled; }

    const AutoTradeRowState* GetRow(int32_t row) const;
    // The row the good stands in, AUTOTRADE_NO_ROW when it is not shown.
    int32_t RowOfGood(uint8_t good) const;
    uint8_t GetColumnAction() const { return m_columnAction; }
    int32_t GetAmountLimit(uint8_t good) const;
    int32_t GetDraggedRow() const { return m_dragRow; }
    int32_t GetHighlightedRow() const { return m_highlightRow; }
    uint16_t GetMerchant() const { return m_merchant; }
    const char* GetChartFile() const { return m_chartFile.c_str(); }

    // The widgets (null before a load with a chart file).
    bool HasWidgets() const { return m_widgets != nullptr; }
    AutoTradeRowWidgets* GetRowWidgets(int32_t row) const;
    CChart& GetChart() { return m_chart; }
    CQuorlenButton& GetCloseButton() { return m_closeButton; }
    CQuorlenButton& GetPrevButton() { return m_prevButton; }
    CQuorlenButton& GetNextButton() { return m_nextButton; }
    CQuorlenButton& GetColumnButton(uint8_t action) { return m_columnButtons[action % AUTOTRADE_ACTIONS]; }
    CQuorlenButton& GetMaxButton() { return m_maxButton; }
    CQuorlenButton& GetZeroButton() { return m_zeroButton; }
    CQuorlenButton& GetUndoButton() { return m_undoButton; }
    C2DAnimation& GetLegend(int32_t i) { return m_legend[i & 1]; }
    uint32_t GetHighlightColour() const { return m_highlightColour; }

private:
    bool IsValidRow(int32_t row) const {
        return m_stop >= 0 && row >= 0 && row < static_cast<int32_t>(AUTOTRADE_ROWS);
    }
    bool HasKontor() const;
    // The remembered price of the merchant, bounded to what a price box can hold.
    int32_t RememberedPrice(uint8_t good, bool buy) const;
    // The row's amount in units, signed by its action.
    int32_t AmountUnits(const AutoTradeRowState& row) const;
    // The row's price, signed by its action.
    static int32_t SignedPrice(const AutoTradeRowState& row);
    void Post(int32_t row, int32_t amount, int32_t price);
    void PostRow(int32_t row);
    uint8_t NextAction(uint8_t from) const;
    CScreen* HubScreen() const;
    int32_t NeededWidth() const;
    // Fits the window's height to the screen's: the bottom line lifted, the paper below it trimmed.
    void FitHeight(int32_t screenHeight);
    // Widgets (AutoTradeParchmentWidgets.cpp).
    void LoadWidgets(const char* file, int32_t number);
    void PlaceWidgets();
    void RemoveWidgets();
    void SyncRow(int32_t row);
    void SyncRows();
    void ShowColumnButton();
    void EnableRowButtons();
    bool HandleRowButtons();
    bool HandleTypedValues();
    void HandleDrag();
    void HandleHover();
    POINT MousePos() const;

    std::string m_chartFile;
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
    int32_t m_fontId = 0;
    int32_t m_headlineFontId = 0;
    int32_t m_closeY = 0;
    int32_t m_prevCityX = 0;
    int32_t m_prevCityY = 0;
    // The layout's bottom-line rows; a short screen lifts them (FitHeight).
    int32_t m_fullCloseY = 0;
    int32_t m_fullPrevCityY = 0;
    int32_t m_legendRise = 30;
    int32_t m_width = 416;
    int32_t m_height = 576;

    int32_t m_stop = -1;
    uint16_t m_ship = 0;
    bool m_convoy = false;
    uint16_t m_merchant = 0;
    uint8_t m_town = ROUTE_TOWN_UNUSED;
    uint16_t m_nextStop = ROUTE_STOP_NONE;
    bool m_stepEnabled = false;
    int32_t m_barrelLimit = 0;
    int32_t m_loadLimit = 0;
    AutoTradeRowState m_rows[AUTOTRADE_ROWS];
    AutoTradeRowState m_snapshot[AUTOTRADE_ROWS];
    uint8_t m_columnAction = AUTOTRADE_NOTHING;
    int32_t m_dragRow = AUTOTRADE_NO_ROW;
    int32_t m_highlightRow = AUTOTRADE_NO_ROW;
    CScreen* m_screen = nullptr;

    CChart m_chart;
    std::unique_ptr<AutoTradeRowWidgets[]> m_widgets;
    CQuorlenButton m_closeButton;
    CQuorlenButton m_prevButton;
    CQuorlenButton m_nextButton;
    CQuorlenButton m_columnButtons[AUTOTRADE_ACTIONS];
    CQuorlenButton m_maxButton;
    CQuorlenButton m_zeroButton;
    CQuorlenButton m_undoButton;
    C2DAnimation m_legend[2];
    uint32_t m_highlightColour = 0xFFF16800u;
    int32_t m_dragTrack = 0;
};

extern CAutoTradeParchment* g_pAutoTradeParchment;
