#pragma once
// The price model: what a town pays and asks for its goods as its stock moves through the four
// thresholds of each good, and the inverse questions (the stock at which a price is reached).
// All arithmetic is in 32-bit floats, money truncated toward zero.
#include <cstdint>

class CTown;

class CPriceTable {
public:
    CPriceTable() = default;

    // Top sale factor from the game's level: 2.2, 2.0, then 1.8.
    void SetLevel(uint8_t level);
    void Reset() { topSaleFactor = 2.0f; }
    float GetTopSaleFactor() const { return topSaleFactor; }

    // Money the town pays for n internal units sold to it.
    int32_t GetSaleRevenue(uint32_t good, uint32_t town, int32_t n) const;
    int32_t GetSaleRevenue(uint32_t good, const CTown& town, int32_t n) const;
    // The stock at which the sale price of one sale unit falls to `price`.
    int32_t GetStockAtSalePrice(uint32_t good, uint32_t town, float price) const;
    int32_t GetStockAtSalePrice(uint32_t good, const CTown& town, float price) const;
    // Units worth carrying from source to destination, with the profit gap per unit of base price.
    int32_t GetProfitableTransferAmount(uint32_t source, uint32_t destination, uint32_t good, int32_t days,
                                        float& gap) const;
    int32_t GetProfitableTransferAmount(const CTown& source, const CTown& destination, uint32_t good,
                                        int32_t days, float& gap) const;
    // Whether the source holds more of the good than it keeps: without that nothing is worth
    // carrying from it (the transfer amount is 0 and its gap 0).
    static bool HasTransferSurplus(const CTown& source, uint32_t good);

    // Sale factor S(x) and purchase factor P(x) of the town's thresholds of the good.
    float GetSaleFactor(const int32_t* t, float x) const;
    static float GetPurchaseFactor(const int32_t* t, float x);

    float topSaleFactor = 2.0f;
};

extern CPriceTable g_priceTable;

// Money a buyer pays for n internal units bought from the town.
int32_t GetPurchasePrice(uint32_t good, uint32_t town, int32_t n);
int32_t GetPurchasePrice(uint32_t good, const CTown& town, int32_t n);
// Purchase price of one internal unit at the current stock. A query: it changes nothing.
float GetUnitPrice(uint32_t town, uint32_t good);
float GetUnitPrice(const CTown& town, uint32_t good);
// The simulation's form: a stock below zero is set back to zero first.
float TakeUnitPrice(CTown& town, uint32_t good);
// Where the stock stands among the four thresholds (0..4 and beyond).
float GetStockBandPosition(uint32_t good, uint32_t town);
float GetStockBandPosition(uint32_t good, const CTown& town);
// The stock at which the purchase price of one sale unit rises to `price`; reduction in 2560ths.
int32_t GetStockAtPurchasePrice(uint32_t good, uint32_t town, float price, uint8_t reduction);
int32_t GetStockAtPurchasePrice(uint32_t good, const CTown& town, float price, uint8_t reduction);
// Units worth carrying from the source to the destination over `days` days.
int32_t GetTransferAmount(uint32_t source, uint32_t destination, uint32_t good, int32_t days);
int32_t GetTransferAmount(const CTown& source, const CTown& destination, uint32_t good, int32_t days);
// The largest amount, in whole sale units up to the requested amount, that the budget buys.
// On entry amount is the requested amount and price its purchase price (> 0).
void GetAffordableAmount(uint32_t good, uint32_t town, int32_t budget, int32_t& price, int32_t& amount);
void GetAffordableAmount(uint32_t good, const CTown& town, int32_t budget, int32_t& price, int32_t& amount);
// The destination's stock of the good projected `days` days ahead (not below 0).
int32_t GetProjectedStock(const CTown& destination, uint32_t good, int32_t days);
