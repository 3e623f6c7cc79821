#pragma once
// The trade window: two sides of a trade next to each other (market, ship, convoy or kontor;
// or a ship's armament against its owner's kontor), goods by row, amounts in trade units,
// unit prices at the chosen quantity step, a price preview for the hovered button and the
// loads of both sides. Each click on a row button posts exactly one game command; the
// window never changes the game itself and re-reads both sides every frame, so what it
// shows follows the executed commands.
#include <cstdint>
#include <memory>
#include <string>

#include "2DLib/QuorlenButton.h"
#include "2DLib/TextEntry.h"
#include "commands/GameCommand.h"
#include "gamescreen/Chart.h"
#include "gamescreen/DialogBackground.h"

class CPackedTexture;
class CScreen;

// Which sides a trade shows (first index a, second index b of Open).
enum TradeKind : int32_t {
    kTradeShipKontor = 0,   // ship a and its owner's kontor in town b
    kTradeMarketShip = 1,   // market of town b and ship a
    kTradeMarketKontor = 2, // market of town b and the kontor of merchant a
    kTradeConvoyKontor = 3, // convoy a and its owner's kontor in town b
    kTradeMarketConvoy = 4, // market of town b and convoy a
    kTradeShipArmament = 5, // ship a's armament and its owner's kontor in town b
};

inline constexpr int32_t kTradeSteps = 4;
// The lowest a short view squeezes the goods rows to; the goods' names still read.
inline constexpr int32_t kTradeMinRowHeight = 16;
inline constexpr int32_t kTradeStepMax = 3;
inline constexpr int32_t kTradeAmountCount = 25; // 24 goods and the used hold in barrels
inline constexpr int32_t kTradeUsedHold = 24;
inline constexpr int32_t kTradePricedGoods = 20;
inline constexpr int32_t kTradeArmamentCount = 7; // cutlasses, then the six ship weapons
inline constexpr int32_t kTradeArmamentRows = 11; // four hand-weapon goods and seven items
inline constexpr int32_t kTradeBuyColumn = 2;
inline constexpr int32_t kTradeSellColumn = 3;
inline constexpr uint8_t kNoSpaceNone = 0;
inline constexpr uint8_t kNoSpaceLeft = 1;
inline constexpr uint8_t kNoSpaceRight = 2;

class CTradeParchment;

// A row's Buy or Sell button (or the loading arrows): its tooltip says what its figure is, or
// why the good cannot be traded at the chosen quantity.
class CTradeRowButton : public CQuorlenButton {
public:
    using CDrawable::GetTooltipText;
    void GetTooltipText(CString& out, int32_t stateIndex) const override;

    const CTradeParchment* owner = nullptr;
    int32_t row = 0;
    int32_t column = 0;
};

class CTradeParchment : public CDialogBG {
public:
    CTradeParchment();
    explicit CTradeParchment(const char* className);
    ~CTradeParchment() override;

    CString GetClassName() const override;
    // Section "Tradeparchment%u".
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return false; }
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void Update() override;
    void Close() override;
    void Clip() override { CutOpaqueRect(); }

    void Reset();
    void ClearAmounts();
    // Refused silently (and an open window closed) when the ship or convoy leader is not in
    // a trading state.
    void Open(int32_t kind, int32_t a, int32_t b);
    // The quantity step and the row buttons; posts at most the commands of this frame.
    void HandleInput();

    bool IsShowing() const { return HasTileMap(); }
    int32_t GetKind() const { return m_kind; }
    int32_t GetA() const { return m_a; }
    int32_t GetB() const { return m_b; }
    int32_t GetStep() const { return m_step; }
    int32_t GetLeftAmount(int32_t i) const { return Entry(m_left, i); }
    int32_t GetRightAmount(int32_t i) const { return Entry(m_right, i); }
    int32_t GetBuyPrice(int32_t good) const;
    int32_t GetSellPrice(int32_t good) const;
    int32_t GetAveragePrice(int32_t good) const;
    int32_t GetLeftArmament(int32_t i) const;
    int32_t GetRightArmament(int32_t i) const;
    int32_t GetLeftCapacity() const { return m_leftCapacity; }
    int32_t GetRightCapacity() const { return m_rightCapacity; }
    const std::string& GetLeftTitle() const { return m_leftTitle; }
    const std::string& GetRightTitle() const { return m_rightTitle; }
    const std::string& GetPreview() const { return m_preview; }
    bool IsUnaffordable() const { return m_unaffordable != 0; }
    uint8_t GetNoSpace() const { return m_noSpace; }
    int32_t GetHoverRow() const { return m_hoverRow; }
    int32_t GetHoverColumn() const { return m_hoverColumn; }
    // Column 2 or 3; null for another column or a row out of the chart.
    CQuorlenButton* GetRowButton(int32_t column, int32_t row) const;
    CQuorlenButton& GetQuantityButton(int32_t i) { return m_quantity[i]; }
    CQuorlenButton& GetCloseButton() { return m_close; }
    CChart& GetChart() { return m_chart; }
    // What a row button's figure is, or why its good cannot be traded (column 2 or 3).
    std::string RowButtonTip(int32_t row, int32_t column) const;
    // What the heading, the average-price column or the price preview under the point shows;
    // empty elsewhere (screen coordinates).
    std::string AreaTip(int32_t x, int32_t y) const;
    using CDrawable::GetTooltipText;
    void GetTooltipText(CString& out, int32_t stateIndex) const override;

private:
    static int32_t Entry(const int32_t* a, int32_t i) { return i >= 0 && i < kTradeAmountCount ? a[i] : 0; }
    bool IsMarketKind() const;
    CScreen* HubScreen() const;
    void RemoveControls(CScreen* screen);
    void SetRowCaptions();
    void EnableRows();
    void Hover();
    void Fade();
    void Preview();
    void MakeTitles();
    bool RefreshSides();
    bool RefreshShip(int32_t* side);
    bool RefreshConvoy(int32_t* side);
    bool RefreshKontor();
    bool RefreshMarket();
    bool RefreshArmament();
    void ComputeUnitPrices();
    void InvalidateTradeColumns();
    void SelectStep(int32_t step);
    // Amount and good of a row; the good is -1 for the armament rows of kind 5.
    int32_t GoodOfRow(int32_t row) const;
    // Fills the command for a click; false when the amount came out as 0.
    bool MakeTradeCommand(int32_t row, bool column2, GameCommand& command) const;
    int32_t FreeFass(const int32_t* side, int32_t capacity) const;

    CChart m_chart;
    std::unique_ptr<CTradeRowButton[]> m_rowButtons[2];
    int32_t m_rowButtonCount = 0;
    int32_t m_kind = -1;
    int32_t m_a = -1;
    int32_t m_b = -1;
    CQuorlenButton m_quantity[kTradeSteps];
    CTextEntry m_quantityEntry[kTradeSteps];
    int32_t m_step = 0;
    int32_t m_left[kTradeAmountCount] = {};
    int32_t m_right[kTradeAmountCount] = {};
    int32_t m_buy[kTradePricedGoods] = {};
    int32_t m_sell[kTradePricedGoods] = {};
    int32_t m_average[24] = {};
    int32_t m_leftArms[kTradeArmamentCount] = {};
    int32_t m_rightArms[kTradeArmamentCount] = {};
    std::string m_leftTitle;
    std::string m_rightTitle;
    std::string m_preview;
    int32_t m_centreX = 0;
    int32_t m_leftCapacity = 0;
    int32_t m_rightCapacity = 0;
    CQuorlenButton m_close;
    CPackedTexture* m_lastIcon = nullptr;
    CPackedTexture* m_fassIcon = nullptr;
    CPackedTexture* m_moneyIcon = nullptr;
    CPackedTexture* m_shipImage = nullptr;
    CPackedTexture* m_kontorImage = nullptr;
    CPackedTexture* m_marketImage = nullptr;
    int32_t m_titleY = 0;
    int32_t m_infoY = 0;
    int32_t m_infoXOffs = 0;
    int32_t m_quantitySpacing = 0;
    Point3 m_quantityPos{};
    Point3 m_chartPos{};
    Point3 m_pricePos{};
    Point3 m_closePos{};
    Point3 m_leftImgPos{};
    Point3 m_rightImgPos{};
    Point3 m_minSize{};
    // The rows' height as loaded, and how far a short view moved the parts below the chart up.
    int32_t m_loadedRowHeight = 0;
    int32_t m_lift = 0;
    uint8_t m_unaffordable = 0;
    uint8_t m_noSpace = kNoSpaceNone;
    uint8_t m_dirty = 0;
    int32_t m_hoverRow = -1;
    int32_t m_hoverColumn = -1;
    uint32_t m_previewColour = 0;
    uint32_t m_nextFade = 0;
    uint32_t m_lastFade = 0;
    int32_t m_textureList = 0;
    std::string m_textureFile;
    CScreen* m_hub = nullptr;
};

// The one instance, created by the hub with the in-game objects; null outside a game.
extern CTradeParchment* g_pTradeParchment;
