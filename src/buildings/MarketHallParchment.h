#pragma once
// The market hall: stock, production and consumption of the town's goods. It only reads.
#include "buildings/BuildingScreen.h"
#include "world/Goods.h"

class CTown;

class CMarketHallParchment : public CBuildingScreen {
public:
    CMarketHallParchment();

    void Open() override;

    // The three columns of a page for a town; answers whether any value differs from those
    // given in.
    static bool ComputeColumns(int32_t page, const CTown& town, int32_t a[kTradeGoodCount],
                               int32_t b[kTradeGoodCount], int32_t c[kTradeGoodCount]);
    // Page 1 shows a town's production of 0 where the town has a producer of the good.
    static bool HasProducer(const CTown& town, uint32_t good);

    const int32_t* GetColumn(int32_t i) const { return i == 0 ? m_a : i == 1 ? m_b : m_c; }

protected:
    void DrawPage(int32_t dest, int32_t x, int32_t y) override;
    void HandlePage() override;

private:
    int32_t m_a[kTradeGoodCount] = {};
    int32_t m_b[kTradeGoodCount] = {};
    int32_t m_c[kTradeGoodCount] = {};
};

extern CMarketHallParchment* g_pMarketHallParchment;
