#pragma once
// The weapons smithy: ship's weapons bought from the smithy into the trading office and sold
// back at half the price (page 0); hand weapons bought from the market, and for the town's Lord
// Mayor the hand weapon the smith makes first (page 1).
#include <cstdint>

#include "2DLib/2DAnimation.h"
#include "2DLib/QuorlenButton.h"
#include "2DLib/TextEntry.h"
#include "buildings/BuildingScreen.h"

struct GoodsBlock;

inline constexpr int32_t kSmithyShipRows = 7;
inline constexpr int32_t kSmithyHandRows = 4;
// The interior pictures and sound of the smithy.
inline constexpr int16_t kSmithyInteriorSet = 9;
// Command 87's good that takes the priority away.
inline constexpr uint32_t kNoSmithyPriority = 275;

class CSmithyParchment : public CBuildingScreen {
public:
    CSmithyParchment();
    ~CSmithyParchment() override;

    bool Load(const char* file, int32_t number) override;
    void Open() override;
    void Close() override;
    void ShowPage(int32_t page) override;
    void ReleaseControls();

    // The hand weapon's price of row 0..3 on the tick in the town: changes by day.
    static int32_t HandWeaponPrice(uint32_t row, uint32_t tick, uint32_t town);
    // The production-stop message of the lowest stop bit, nullptr for none.
    static const char* StopMessage(uint8_t flags);
    // Pieces of ship weapon 0..5 or cutlasses (6) in a goods block.
    static int32_t ShipWeaponStock(const GoodsBlock& goods, uint32_t item);
    bool IsMayor() const;

    CQuorlenButton& GetBuyButton(int32_t i) { return m_buy[i]; }
    CQuorlenButton& GetSellButton(int32_t i) { return m_sell[i]; }
    CQuorlenButton& GetPriorityButton(int32_t i) { return m_priority[i]; }
    uint8_t GetPriorityIndex() const { return m_priorityIndex; }
    int32_t GetSmithyStock(int32_t i) const { return m_smithyStock[i]; }
    int32_t GetOfficeStock(int32_t i) const { return m_officeStock[i]; }

protected:
    void DrawPage(int32_t dest, int32_t x, int32_t y) override;
    void HandlePage() override;
    void CloseWidgets() override;

private:
    void RemovePageControls();
    void ReadStocks();
    void Redraw();

    CQuorlenButton m_buy[kSmithyShipRows], m_sell[kSmithyShipRows], m_priority[kSmithyHandRows];
    // Marks the Lord Mayor's priority weapon beside its check button.
    C2DAnimation m_priorityMarker;
    void PlaceMarker();

public:
    const C2DAnimation& GetPriorityMarker() const { return m_priorityMarker; }

private:
    CTextEntry m_priorityEntries[kSmithyHandRows];
    int32_t m_weaponsTexture = 0;
    int32_t m_smithyStock[kSmithyShipRows] = {};
    int32_t m_officeStock[kSmithyShipRows] = {};
    uint8_t m_priorityIndex = 255;
    uint8_t m_shownStopFlags = 0;
};

extern CSmithyParchment* g_pSmithyParchment;
